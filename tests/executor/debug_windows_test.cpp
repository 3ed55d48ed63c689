// The debugger windows: paging by key with wrap-around, the result of the
// CONT. key, the screen put back; the step window that first asks for the
// control bits to be cleared and then ends on a touch of CONTINUE; an
// answer of the PMC that ends a window at once.
#include "executor/debug_windows_internal.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/signals.h"
#include "support/in_child.h"
#include "support/popup_fixture.h"
#include "support/wait_watch.h"

namespace {

using qvtest::in_child;

// The windows in the small layout: 552 x 336 centred on 640 x 480.
constexpr int kWinX = 44;
constexpr int kWinY = 72;

bool window_shown() { return tovi_sim::pixel(0, kWinX + 5, kWinY + 5) == 200 + kStdWhite; }

class DebugWindowsTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    for (int p = 0; p < 3; ++p) {
      pages_[p].count = 1;
      std::snprintf(pages_[p].lines[0], kDebugLineSize, "page %d", p);
    }
  }
  DebugPage pages_[3] = {};
};

// Page up on page 0 shows page 2; key 149 continues.
TEST_F(DebugWindowsTest, PagesWrapAndClearKeyContinues) {
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    static std::int16_t page = 0;
    static DebugCtlSignal a = {-1, 0, 0x60};
    static DebugPage* pages = pages_;
    PopupRun run("debugger window",
                 [] { return show_debugger_window(kDebugByKeys, &a, nullptr, &page, 3, pages); });
    ASSERT_TRUE(run.until(window_shown, 100, "shown") && run.still_open(5));
    EXPECT_FALSE(tovi_sim::find_text("page 0").empty());
    tovi_sim::press_key(143);
    ASSERT_TRUE(run.until([] { return page == 2; }, 50, "page 2"));
    ASSERT_TRUE(run.until([] { return !tovi_sim::find_text("page 2").empty(); }, 50, "page drawn"));
    tovi_sim::press_key(149);
    ASSERT_TRUE(run.finish(100));
    EXPECT_EQ(run.result(), kDebugContinue);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(pixels_differing(before, page0()), 0);
  });
}

// Control bit 0x20 of X100 set at opening: a box asks to clear it; the window
// opens once it is clear, and CONTINUE ends it with 149 x 256.
TEST_F(DebugWindowsTest, StepWindowWaitsForTheControlBits) {
  in_child([&] {
    tovi_sim::pmc_set_byte(1, tovi_sim::pmc_area_code('X'), 100, 0x20);
    static std::int16_t page = 0;
    static DebugCtlSignal a = {3, 100, 0x60};
    static DebugPage* pages = pages_;
    PopupRun run("step window", [] {
      return show_debug_step_window(kDebugByTouch | kDebugByPmc, &a, &page, 1, pages);
    });
    ASSERT_TRUE(run.until([] { return !tovi_sim::find_text("X100.2-.6 to 0, then").empty(); }, 100,
                          "the request to clear the bits"));
    EXPECT_TRUE(run.still_open(5));  // the box has passed its drain
    EXPECT_FALSE(window_shown());
    tovi_sim::pmc_set_byte(1, tovi_sim::pmc_area_code('X'), 100, 0);
    tovi_sim::press_key(149);
    ASSERT_TRUE(run.until(window_shown, 300, "shown") && run.still_open(5));
    tovi_sim::touch(kWinX + (552 - 96) / 2 + 48, kWinY + 336 - 64 + 24);  // CONTINUE
    tovi_sim::release();
    ASSERT_TRUE(run.finish(100));
    EXPECT_EQ(run.result(), 149 * 256);
  });
}

// An answer of the PMC ends either window at once, its bit still on: the
// ladder may hold the bit until the stop is no longer shown, which happens
// only after the window has closed.
TEST_F(DebugWindowsTest, APmcAnswerEndsTheWindowWithItsBitStillOn) {
  for (const bool step : {false, true}) {
    SCOPED_TRACE(step ? "step window" : "debugger window");
    in_child([&] {
      static bool step_window = step;
      static std::int16_t page = 0;
      static DebugCtlSignal a = {3, 100, 0x1C};
      static DebugPage* pages = pages_;
      PopupRun run("window", [] {
        return step_window ? show_debug_step_window(kDebugByPmc, &a, &page, 1, pages)
                           : show_debugger_window(kDebugByPmc, &a, nullptr, &page, 1, pages);
      });
      ASSERT_TRUE(run.until(window_shown, 100, "shown") && run.still_open(5));
      tovi_sim::pmc_set_byte(1, tovi_sim::pmc_area_code('X'), 100, 0x08);
      ASSERT_TRUE(run.finish(5));
      EXPECT_EQ(run.result(), 0x08);
      EXPECT_FALSE(window_shown());
    });
  }
}

// Every wait of a window driven by the PMC and by touch lets the clock run:
// the box asking for the control bits, the time before it asks again, the
// wait for the bits that turned the page, the window waiting for a button,
// and the wait for the finger that pressed one (with the MDI/touch signal
// configured on R220.0, a PMC write at each touch read).
TEST_F(DebugWindowsTest, ItsWaitsLetTheClockRun) {
  in_child([&] {
    const int x = tovi_sim::pmc_area_code('X');
    MDITouchSignal = {5, 220, 0};
    tovi_sim::pmc_set_byte(1, x, 100, 0x20);
    static std::int16_t page = 0;
    static DebugCtlSignal a = {3, 100, 0x60};
    static DebugPage* pages = pages_;
    PopupRun run("step window", [] {
      return show_debug_step_window(kDebugByTouch | kDebugByPmc, &a, &page, 2, pages);
    });
    ASSERT_TRUE(run.until([] { return !tovi_sim::find_text("X100.2-.6 to 0, then").empty(); }, 100,
                          "the request to clear the bits"));
    qvtest::expect_waits_each_tick();  // the box
    tovi_sim::press_key(149);
    ASSERT_EQ(tovi_sim::run_for(5), tovi_sim::RunStatus::kConditionHeld);
    qvtest::expect_waits_each_tick(60);  // before the next box
    tovi_sim::pmc_set_byte(1, x, 100, 0);
    ASSERT_TRUE(run.until(window_shown, 100, "shown"));
    qvtest::expect_waits_each_tick();  // for a button
    tovi_sim::pmc_set_byte(1, x, 100, 0x20);  // the next page
    ASSERT_TRUE(run.until([] { return page == 1; }, 50, "page 1"));
    qvtest::expect_waits_each_tick();  // for the bits to clear
    tovi_sim::pmc_set_byte(1, x, 100, 0);
    ASSERT_TRUE(run.until([] { return !tovi_sim::find_text("page 1").empty(); }, 50, "drawn"));
    tovi_sim::touch(kWinX + (552 - 96) / 2 + 48, kWinY + 336 - 64 + 24);  // CONTINUE
    ASSERT_EQ(tovi_sim::run_for(5), tovi_sim::RunStatus::kConditionHeld);
    qvtest::expect_waits_each_tick();  // for the finger
    tovi_sim::release();
    ASSERT_TRUE(run.finish(50));
    EXPECT_EQ(run.result(), 149 * 256);
  });
}

}  // namespace
