// error_box_double.cpp - the error box as the tests of the base services and
// the controller data functions see it: its lines printed on the console, one a line, and no wait
// for OK (the box itself is tested with the executor); the text box likewise.
#include <cstdio>

#include "base/error_box.h"
#include "script/runners.h"
#include "tovi.h"

// As the box: nothing shows while an mruby script runs.
extern "C" int __wrap__Z14show_error_boxv() {
  if (script_running()) return 1;
  const int n = errbox_lines.count < kErrBoxLineCount ? errbox_lines.count : kErrBoxLineCount;
  for (int i = 0; i < n; ++i) f_printf("%.26s\n", errbox_lines.line[i]);
  return 0;
}

// The text box the same way: its text printed, no wait for OK.
extern "C" void __wrap__Z13show_text_boxPKci(const char* text, int /*language*/) {
  f_printf("%s\n", text != nullptr ? text : "");
}
extern "C" void __wrap__Z18show_text_box_langPKPKci(const char* const* pairs, int index) {
  f_printf("%s\n", pairs[2 * index] != nullptr ? pairs[2 * index] : "");
}
