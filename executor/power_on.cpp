// power_on.cpp - words of the power-on sequence and the path count.
#include "executor/power_on.h"

#include "base/call_layer.h"

std::int16_t vga_on_xga = 0;
std::uint8_t user_scrn_polled = 0;
std::uint8_t pcinfo_watch = 0;
std::uint8_t* touch_panel_info = nullptr;

std::int32_t count_cnc_paths() {
  int current = 0;
  int max_path = 0;
  if (call_cnc_getpath(&current, &max_path) != 0) return 0;
  std::int32_t count = 0;
  for (int path = 1; path <= max_path; ++path) {
    call_cnc_setpath(path);
    // Parameter 0 as one byte: {number, axis, data}.
    std::uint8_t rec[5] = {};
    if (rdparam_retry(0, 0, sizeof rec, rec) != 0) break;
    count = path;
  }
  call_cnc_setpath(current);
  return count;
}
