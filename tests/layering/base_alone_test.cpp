// base_alone_test.cpp - the foundation linked alone (no executor, parts,
// scripts or data functions): the calls into the executor answer with the
// hook record's safe defaults, the queries of the switch, focus and key-in
// records answer "none" while there are no records, and a hook installed in
// the record is the one called until the record is reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/console.h"
#include "base/executor_services.h"
#include "base/focus_records.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/touch_queue.h"
#include "base/tsw_records.h"
#include "support/console_printed.h"
#include "tovi_sim.h"

namespace {

class BaseAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    executor_hooks_reset();
  }
  void TearDown() override { executor_hooks_reset(); }
};

// Console text is printed as it is; the language pair prints the English text.
TEST_F(BaseAlone, ConsoleTextIsPrinted) {
  err_print("first\n");
  EXPECT_EQ(err_print_lang("\x93\xfa", "second\n"), 0);
  show_text_box("third", 1);
  EXPECT_EQ(qvtest::console_printed(), "first\nsecond\nthird");
}

// Every query answers "none", every request is refused, and the boxes and
// windows end at once.
TEST_F(BaseAlone, QueriesAnswerNone) {
  EXPECT_EQ(show_error_box(), 0);
  EXPECT_EQ(scrn_name_index("MAIN"), -1);
  EXPECT_EQ(scrn_name_register("MAIN"), -1);
  EXPECT_EQ(scrn_name_at(0), nullptr);
  EXPECT_EQ(autochg_scrn_index(1), -1);
  EXPECT_EQ(cur_group_shown_screen(0), -1);
  EXPECT_EQ(screen_change_check(0, 0, 0), 0);
  EXPECT_EQ(touch_waiting(), 0);
  EXPECT_EQ(popup_closed_get(), 0);
  EXPECT_EQ(tsw_rect_has_cursor(0, 0, 1, 1), -1);
  EXPECT_EQ(checkbox_state_by_rect(0, 0, 0, 1, 1), 1);
  EXPECT_EQ(group_focus(-1, nullptr), nullptr);
  EXPECT_STREQ(keyin_buffer_text(), "");
  std::int16_t x = 1, y = 1, width = 1, height = 1;
  popup_rect(0, &x, &y, &width, &height);
  EXPECT_EQ(x | y | width | height, 0);
  EXPECT_EQ(scrn_ready.kind, 0);
  const ProgPdfTurns turns = progpdf_turns();
  EXPECT_EQ(turns.refreshing, -1);
  EXPECT_EQ(turns.chosen, -1);
}

// A stop screen never returns: without the executor it ends the process.
TEST_F(BaseAlone, StopScreensEndTheProcess) {
  EXPECT_DEATH(fatal_error_screen(), "");
  EXPECT_DEATH(memory_fatal_screen(kFatalMemory, ""), "");
  EXPECT_DEATH(shape_data_error(1, 0, 0), "");
}

int boxes_shown = 0;

// The record's hook is called until the record is reset.
TEST_F(BaseAlone, InstalledHookIsCalled) {
  boxes_shown = 0;
  executor_hooks.show_error_box = [] {
    ++boxes_shown;
    return 7;
  };
  EXPECT_EQ(show_error_box(), 7);
  EXPECT_EQ(boxes_shown, 1);
  executor_hooks_reset();
  EXPECT_EQ(show_error_box(), 0);
  EXPECT_EQ(boxes_shown, 1);
}

}  // namespace
