// touch_input.cpp - touch input and the screen-name conversion.
#include "executor/touch_input.h"

#include <cstring>

#include "base/helpers.h"
#include "executor/action_info_internal.h"

std::uint8_t* SWwatch = nullptr;

int crtconv_lookup(int direction, const char* name, char* out, std::size_t out_size) {
  if (out_size > 0) out[0] = '\0';
  const CrtConvNames& c = crtconv_names;
  if (name == nullptr || c.first == nullptr || c.second == nullptr) return 0;
  char* const* from = direction == 0 ? c.first : c.second;
  char* const* to = direction == 0 ? c.second : c.first;
  for (int i = 0; i < c.count; ++i) {
    if (from[i] == nullptr || std::strcmp(from[i], name) != 0) continue;
    copy_text(out, out_size, to[i]);
    return 1;
  }
  return 0;
}
