// The error box and the boxes built on it: waiting for OK by key and by
// touch, the drain of a touch left from before, a box over a popup (two
// saved levels put back in turn), the abort by a pending screen change, the
// background-task box, the text box's lines, the ready check, and the lines
// that go to the console before the first screen is up.
#include "executor/message_box_internal.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error_box.h"
#include "base/signals.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/var_names.h"
#include "executor/group_lookup_internal.h"
#include "support/in_child.h"
#include "support/popup_fixture.h"
#include "support/wait_watch.h"

namespace {

using qvtest::expect_stop_screen;
using qvtest::in_child;

// The error box in the small layout: 248 x 158 centred on 640 x 480, its OK
// button at (74, 88) inside it.
constexpr int kBoxX = 196;
constexpr int kBoxY = 161;
constexpr int kOkX = kBoxX + 74 + 50;  // the button's middle
constexpr int kOkY = kBoxY + 88 + 25;

// The OK button is drawn last: the box is up and waits.
bool box_shown() {
  return tovi_sim::pixel(0, kBoxX + 74 + 5, kBoxY + 88 + 5) == 200 + kStdGreen &&
         tovi_sim::pixel(0, kBoxX + 5, kBoxY + 5) == 200 + kStdWhite;
}
// The box is up and has passed its drain step.
bool box_waiting(PopupRun& run) { return run.until(box_shown, 100, "shown") && run.still_open(5); }
bool text_at(const std::string& text, int x, int y) {
  for (const tovi_sim::TextHit& hit : tovi_sim::find_text(text)) {
    if (hit.page == 0 && hit.x == x && hit.y == y) return true;
  }
  return false;
}

class MessageBoxTest : public PopupTest {};

// The box shows its lines, waits for OK, and closes on the pass after key
// 149; the screen under it comes back.
TEST_F(MessageBoxTest, ErrorBoxWaitsForOkKey) {
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    PopupRun run("error box", [] { return show_error_lines("Line one", "Line two"); });
    ASSERT_TRUE(box_waiting(run));
    EXPECT_TRUE(text_at("Line one", kBoxX + 20, kBoxY + 20));
    EXPECT_TRUE(text_at("Line two", kBoxX + 20, kBoxY + 36));
    EXPECT_TRUE(run.still_open(100));
    tovi_sim::press_key(149);
    ASSERT_TRUE(run.finish(50));
    EXPECT_EQ(run.result(), 0);
    EXPECT_EQ(pixels_differing(before, page0()), 0);
    EXPECT_EQ(popup_page_saved[0], kPopupPageFree);
  });
}

// A touch on OK shows the button pressed; the release closes the box.
TEST_F(MessageBoxTest, ErrorBoxClosesAfterTouchOnOk) {
  in_child([&] {
    PopupRun run("error box", [] { return show_error_lines("Touch OK"); });
    ASSERT_TRUE(box_waiting(run));
    tovi_sim::touch(kOkX, kOkY);
    ASSERT_TRUE(run.until(
        [] { return tovi_sim::pixel(0, kBoxX + 74 + 5, kBoxY + 88 + 5) == 200 + kStdLightGrey; },
        50, "OK drawn pressed"));
    EXPECT_TRUE(run.still_open(20));
    tovi_sim::release();
    ASSERT_TRUE(run.finish(50));
    EXPECT_EQ(run.result(), 0);
  });
}

// A finger still resting on OK when the box opens does not close it.
TEST_F(MessageBoxTest, TouchLeftFromBeforeIsDrained) {
  in_child([&] {
    tovi_sim::touch(kOkX, kOkY);
    PopupRun run("error box", [] { return show_error_lines("Drained"); });
    ASSERT_TRUE(box_waiting(run));
    EXPECT_TRUE(run.still_open(20));
    tovi_sim::release();
    EXPECT_TRUE(run.still_open(50));
    tovi_sim::press_key(149);
    ASSERT_TRUE(run.finish(50));
  });
}

// With the MDI/touch signal configured (R220.0) each touch read reports the
// panel as used, a PMC write: the box still waits with the clock running,
// while it drains a finger left on OK from before and while a new finger
// rests on OK.
TEST_F(MessageBoxTest, TheBoxWaitsWithTheClockRunning) {
  in_child([&] {
    constexpr int kAreaR = 5;
    MDITouchSignal = {kAreaR, 220, 0};
    tovi_sim::touch(kOkX, kOkY);
    PopupRun run("error box", [] { return show_error_lines("Waiting"); });
    ASSERT_TRUE(run.until(box_shown, 100, "shown"));
    qvtest::expect_waits_each_tick();
    EXPECT_TRUE(tovi_sim::pmc_get_bit(1, kAreaR, 220, 0));
    tovi_sim::release();
    qvtest::expect_waits_each_tick();
    tovi_sim::touch(kOkX, kOkY);
    qvtest::expect_waits_each_tick();
    tovi_sim::release();
    ASSERT_TRUE(run.finish(20));
    EXPECT_EQ(run.result(), 0);
  });
}

// A box over a popup: the popup's area on page 1, the box's on page 2; the
// box puts the popup back, the popup the screen.
TEST_F(MessageBoxTest, BoxOverAPopupRestoresBothLevels) {
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    static std::atomic<bool> box_closed{false};
    static std::atomic<bool> go_on{false};
    PopupRun run("box over a popup", [] {
      const PopupBack under = popup_back_save(100, 100, 440, 280, popup_back_saves);
      f__setcolor(50);
      f__rectangle(TOVI_GFILLINTERIOR, 100, 100, 539, 379);
      const int r = show_error_lines("Over a popup");
      box_closed = true;
      while (!go_on) f_os_wait_tim(0);
      popup_back_restore(under);
      return r;
    });
    ASSERT_TRUE(box_waiting(run));
    EXPECT_EQ(popup_page_saved[0], kPopupPageSaved);
    EXPECT_EQ(popup_page_saved[1], kPopupPageSaved);
    tovi_sim::press_key(149);
    ASSERT_TRUE(run.until([] { return box_closed.load(); }, 50, "box closed"));
    EXPECT_EQ(popup_page_saved[1], kPopupPageFree);
    for (int y = 100; y < 380; y += 3) {
      for (int x = 100; x < 540; x += 3) ASSERT_EQ(tovi_sim::pixel(0, x, y), 50) << x << "," << y;
    }
    go_on = true;
    ASSERT_TRUE(run.finish(50));
    EXPECT_EQ(pixels_differing(before, page0()), 0);
    EXPECT_EQ(popup_page_saved[0], kPopupPageFree);
  });
}

// A pending screen change ends the box with its code; the box stays drawn
// for the new screen to cover, its page is free again.
TEST_F(MessageBoxTest, AbortedByAScreenChange) {
  in_child([&] {
    PopupRun run("error box", [] { return show_error_lines("Aborted"); });
    ASSERT_TRUE(box_waiting(run));
    tovi_sim::request_cnc_screen();
    ASSERT_TRUE(run.finish(50));
    EXPECT_EQ(run.result(), 2);
    EXPECT_TRUE(box_shown());
    EXPECT_EQ(popup_page_saved[0], kPopupPageFree);
  });
}

// The background-task box: its three lines; key 149 comes through the pad's
// key poll.
TEST_F(MessageBoxTest, TaskErrorBox) {
  in_child([&] {
    PopupRun run("task error box", [] {
      show_task_error_box(5, -3, 70000);
      return 0;
    });
    ASSERT_TRUE(box_waiting(run));
    EXPECT_TRUE(text_at("BACK1 TASK Error(5)", kBoxX + 20, kBoxY + 20));
    EXPECT_TRUE(text_at("  Detail = -3", kBoxX + 20, kBoxY + 36));
    EXPECT_TRUE(text_at("  Number = 70000", kBoxX + 20, kBoxY + 52));
    EXPECT_TRUE(run.still_open(30));
    tovi_sim::press_key(149);
    ASSERT_TRUE(run.finish(50));
  });
}

// The ready check: only the index-addressed reads wait for a ready screen.
TEST_F(MessageBoxTest, ScreenReadyCheck) {
  static std::uint8_t ready_byte = 0;
  scrn_ready = ReadySignal{};
  EXPECT_EQ(screen_ready_check(qvfunc_row_named("idrdmac(1,2)")), 0);  // no ready signal
  scrn_ready.kind = kVarMemory;
  scrn_ready.location = SignalLocation::memory(&ready_byte, 1);
  scrn_ready.mask = 0x04;
  ready_byte = 0x04;
  EXPECT_EQ(screen_ready_check(qvfunc_row_named("idrdmac(1,2)")), 0);
  ready_byte = 0;
  EXPECT_EQ(screen_ready_check(qvfunc_row_named("rdpmacro(1,2,3)")), 0);
  in_child([&] {
    PopupRun run("ready check", [] { return screen_ready_check(qvfunc_row_named("idrdpmcb(1)")); });
    ASSERT_TRUE(box_waiting(run));
    EXPECT_TRUE(text_at("Screen is in preparation.", kBoxX + 20, kBoxY + 20));
    EXPECT_TRUE(text_at("Please wait a little", kBoxX + 20, kBoxY + 36));
    tovi_sim::press_key(149);
    ASSERT_TRUE(run.finish(50));
    EXPECT_EQ(run.result(), 1);
  });
  scrn_ready = ReadySignal{};
}

// Before the first screen the lines go to the console and the runtime stops.
TEST_F(MessageBoxTest, BeforeTheFirstScreenLinesGoToTheConsole) {
  init_scrn = 0;
  expect_stop_screen([] { show_error_lines("First", "Second"); }, {"First\nSecond\n\n"});
}

// Text box lines: a full line of 36 bytes before a line feed is followed by an
// empty line; a double-byte character at bytes 36 and 37 moves to the next
// line; at most 14 lines.
TEST_F(MessageBoxTest, TextBoxLines) {
  init_scrn = 0;
  const std::string full(36, 'A');
  expect_stop_screen([full] { show_text_box((full + "\nB").c_str(), 0); }, {full + "\n\nB\n\n"});
  const std::string cut = std::string(35, 'C') + "\x82\xa0" + "D";
  expect_stop_screen([cut] { show_text_box(cut.c_str(), 0); },
                     {std::string(35, 'C') + "\n\x82\xa0" + "D\n\n"});
  std::string many;
  for (int i = 0; i < 20; ++i) many += "L" + std::to_string(i) + "\n";
  expect_stop_screen([many] { show_text_box(many.c_str(), 0); }, {"L12\nL13\n\n"});
}

}  // namespace
