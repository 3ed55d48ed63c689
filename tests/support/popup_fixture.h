// popup_fixture.h - a screen in graphics mode for the tests of the popups: a
// striped picture on the visible page to compare before and after a popup,
// standard colours that differ from the stripes, the touch ring connected,
// and a run of a popup on task 1 within a tick budget.
#ifndef QV_TESTS_SUPPORT_POPUP_FIXTURE_H
#define QV_TESTS_SUPPORT_POPUP_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/colors.h"
#include "base/env_settings.h"
#include "base/graphics.h"
#include "executor/popup_draw_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_ring_internal.h"
#include "support/task_run.h"
#include "tovi.h"
#include "tovi_sim.h"

class PopupTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  void SetUp() override {
    tovi_sim::reset();
    drmTplQue = {};
    ASSERT_TRUE(tovi_sim::set_touch_ring(&drmTplQue));
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    ScreenWidth = kWidth;
    ScreenHeight = kHeight;
    intenv_opt.opt2 = 0;
    for (int i = 0; i < kStdColorCount; ++i) std_color[i] = static_cast<std::int16_t>(200 + i);
    for (std::uint8_t& p : popup_page_saved) p = kPopupPageFree;
    back_restore_clock = 0;
    init_scrn = 1;
    paint_stripes();
  }
  void TearDown() override {
    init_scrn = 0;
    popup_stack_reset();
    // No touch stays in the ring for the tests that follow.
    tovi_sim::set_touch_ring(nullptr);
    touch_ring_empty();
  }

  // Vertical and horizontal stripes of colours 1 to 12 over page 0, so that
  // a piece put back at a wrong place shows.
  static void paint_stripes() {
    for (int x = 0; x < kWidth; x += 7) {
      f__setcolor(static_cast<std::int16_t>(1 + x % 12));
      f__rectangle(TOVI_GFILLINTERIOR, static_cast<std::int16_t>(x), 0,
                   static_cast<std::int16_t>(x + 6), kHeight - 1);
    }
    for (int y = 0; y < kHeight; y += 11) {
      f__setcolor(static_cast<std::int16_t>(20 + y % 9));
      f__rectangle(TOVI_GFILLINTERIOR, 0, static_cast<std::int16_t>(y), kWidth - 1,
                   static_cast<std::int16_t>(y + 2));
    }
  }
  // Every pixel of the visible page.
  static std::vector<std::uint8_t> page0() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        pixels[static_cast<std::size_t>(y) * kWidth + x] =
            static_cast<std::uint8_t>(tovi_sim::pixel(0, x, y));
      }
    }
    return pixels;
  }
  // Pixels that differ between two pictures.
  static int pixels_differing(const std::vector<std::uint8_t>& a,
                              const std::vector<std::uint8_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
  }
};

// A popup's loop run on task 1.
using PopupRun = TaskRun;

#endif
