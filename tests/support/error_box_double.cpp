// error_box_double.cpp - the error box as the tests of the base services and
// the controller data functions see it: its lines printed on the console, one a line, and no wait
// for OK (the box itself is tested with the executor).
#include <cstdio>

#include "base/error_box.h"
#include "tovi.h"

extern "C" int __wrap__Z14show_error_boxv() {
  const int n = errbox_lines.count < kErrBoxLineCount ? errbox_lines.count : kErrBoxLineCount;
  for (int i = 0; i < n; ++i) f_printf("%.26s\n", errbox_lines.line[i]);
  return 0;
}
