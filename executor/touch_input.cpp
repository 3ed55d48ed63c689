// touch_input.cpp - touch input and the screen-name conversion.
#include "executor/touch_input.h"

#include <cstdio>
#include <cstring>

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
    if (out_size > 0) std::snprintf(out, out_size, "%s", to[i] != nullptr ? to[i] : "");
    return 1;
  }
  return 0;
}
