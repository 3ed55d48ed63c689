// clock_text_fixture.h - the controller's clock at 2021-02-08 09:05:00 and no
// date order set, for the tests of the clock texts and of the screen clock.
#ifndef QV_TESTS_BASE_CLOCK_TEXT_FIXTURE_H
#define QV_TESTS_BASE_CLOCK_TEXT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/clock_text.h"
#include "base/sram.h"
#include "tovi_sim.h"

class ClockTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    std::memset(QV_dateformat, 0, kQvDateFormatSize);
    // 2021-02-08 09:05:00 on the controller's clock.
    tovi_sim::set_epoch(1612775100);
    tovi_sim::set_clock(0);
  }
  void TearDown() override { std::memset(QV_dateformat, 0, kQvDateFormatSize); }

  static std::string now(int kind) {
    char text[kClockTextSize];
    clock_text_now(text, sizeof text, kind);
    return text;
  }
};

#endif
