// screen_index.cpp - the index of the operated screen and the cache bytes.
#include "base/screen_index.h"

#include <cstdio>
#include <cstdlib>

#include "base/startup_config.h"

std::int32_t op_scrn = 0;
std::uint8_t* Cache = nullptr;

void screen_index_reset() {
  op_scrn = 0;
  Cache = nullptr;
}

void screen_index_check(const char* table, std::int32_t index) {
  if (index >= 0 && index < Max_Op_Sc) return;
  std::fprintf(stderr, "quvane: screen index %d outside %s (%d rows)\n", static_cast<int>(index),
               table, static_cast<int>(Max_Op_Sc));
  std::abort();
}
