// error_box_double.cpp - the error box as the tests that read boxes from the
// console see it: its lines printed on the console, one a line, and no wait
// for OK (the box itself is tested with the executor); the text box likewise.
// Both are hooks of the executor's record, installed before the first case
// (after the program's other hooks) and taken back after the last.
#include <gtest/gtest.h>

#include "base/error_box.h"
#include "base/executor_services.h"
#include "support/test_floor.h"
#include "tovi.h"
#if QV_TEST_FLOOR >= QV_FLOOR_SCRIPT
#include "script/runners.h"
#endif

namespace {

// As the box: nothing shows while an mruby script runs (a program without the
// scripts runs none).
int printed_error_box() {
#if QV_TEST_FLOOR >= QV_FLOOR_SCRIPT
  if (script_running()) return 1;
#endif
  const int n = errbox_lines.count < kErrBoxLineCount ? errbox_lines.count : kErrBoxLineCount;
  for (int i = 0; i < n; ++i) f_printf("%.26s\n", errbox_lines.line[i]);
  return 0;
}

// The text box the same way: its text printed, no wait for OK.
void printed_text_box(const char* text, int /*language*/) {
  f_printf("%s\n", text != nullptr ? text : "");
}

class PrintedBoxes : public testing::Environment {
 public:
  void SetUp() override {
    saved_ = executor_hooks;
    executor_hooks.show_error_box = printed_error_box;
    executor_hooks.show_text_box = printed_text_box;
  }
  void TearDown() override {
    executor_hooks.show_error_box = saved_.show_error_box;
    executor_hooks.show_text_box = saved_.show_text_box;
  }

 private:
  ExecutorHooks saved_{};
};

testing::Environment* const printed_boxes = testing::AddGlobalTestEnvironment(new PrintedBoxes);

}  // namespace
