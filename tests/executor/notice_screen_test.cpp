// Tests of the licence notice screen: the key sequence that opens it, and the
// export of the notice onto the memory card with its confirmation text.
#include "executor/notice_screen_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/env_settings.h"
#include "executor/task_entry.h"
#include "support/container_builder.h"
#include "support/runtime_reset.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int16_t kTrigger = 0x4A;

// gplicense points at a block the fixture owns, so a test can set the key and read the counters
// directly. The block asks for five presses, and the tests below pin the window to 375 ticks from
// the first one.
class NoticeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_container_layer();
    std::memset(_env, 0, sizeof _env);
    tovi_sim::set_env(_env, sizeof _env);
    sliinit(0);
    block_ = GpLicenseBlock{};
    block_.trigger_key = static_cast<std::int16_t>(0x100 | kTrigger);  // low byte compared
    block_.presses_needed = 5;
    block_.text_x = 24;
    block_.text_y = 400;
    block_.text_color = 7;
    block_.back_color = 0;
    gplicense = &block_;
    // The clock starts above 0 because window_start uses 0 for no open window.
    tovi_sim::set_clock(1000);
  }
  void TearDown() override {
    // The block is a member of the fixture, so the global has to let go of it before the fixture
    // is destroyed.
    gplicense = nullptr;
    reset_container_layer();
  }

  // One key read by the screen loop, `ticks` after the previous one.
  int press(std::int16_t key, std::uint32_t ticks = 10) {
    // The clock moves before the key arrives: with the default 10 ticks the first press after
    // SetUp falls at 1010 and the fifth at 1050, 40 ticks later.
    tovi_sim::advance(ticks);
    block_.last_key = key;
    const int result = notice_key_detect();
    EXPECT_EQ(block_.last_key, 0) << "the key is consumed";
    return result;
  }
  // Results of n presses of the trigger key, `ticks` apart.
  std::vector<int> presses(int n, std::uint32_t ticks = 10) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(press(kTrigger, ticks));
    return out;
  }

  GpLicenseBlock block_{};
};

TEST_F(NoticeScreenTest, FifthPressWithinTheWindowTriggers) {
  EXPECT_EQ(presses(5), (std::vector<int>{0, 0, 0, 0, 1}));
  EXPECT_EQ(block_.triggered, 1);
  EXPECT_EQ(block_.press_count, 0);
  EXPECT_EQ(block_.window_start, 0);
  // The count starts again from 0.
  block_.triggered = 0;
  EXPECT_EQ(presses(5), (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST_F(NoticeScreenTest, AnotherKeyResetsTheCount) {
  EXPECT_EQ(presses(3), (std::vector<int>{0, 0, 0}));
  // 0x41 differs from 0x4A in the low byte, so it counts as another key and drops the three
  // presses at once.
  EXPECT_EQ(press(0x41), 0);
  EXPECT_EQ(block_.press_count, 0);
  EXPECT_EQ(block_.window_start, 0);
  // The next trigger press opens a new window: five more are needed.
  EXPECT_EQ(presses(5), (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST_F(NoticeScreenTest, LatePressIsNotCountedAndOpensNoWindow) {
  EXPECT_EQ(presses(4, 90), (std::vector<int>{0, 0, 0, 0}));  // 270 ticks after the first
  EXPECT_EQ(press(kTrigger, 106), 0);                          // 376 ticks: too late
  EXPECT_EQ(block_.press_count, 0);
  EXPECT_EQ(block_.window_start, 0);
  EXPECT_EQ(block_.triggered, 0);
  // Had the late press opened a window, the fourth of these presses would already trigger.
  EXPECT_EQ(presses(5), (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST_F(NoticeScreenTest, PressAtTheLastTickOfTheWindowCounts) {
  // The fourth press comes 3 ticks after the first, and 3 + 372 = 375. With the 376 of the test
  // above this fixes the limit to the tick.
  EXPECT_EQ(presses(4, 1), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(press(kTrigger, 372), 1);  // 375 ticks after the first press
}

TEST_F(NoticeScreenTest, PressAtClockZeroOpensAWindow) {
  // press() would advance the clock first, so the key is delivered by hand to be read at exactly
  // 0. The start kept must still be nonzero, since 0 means no window; four more presses then
  // complete the five.
  tovi_sim::set_clock(0);
  block_.last_key = kTrigger;
  EXPECT_EQ(notice_key_detect(), 0);
  EXPECT_NE(block_.window_start, 0);
  EXPECT_EQ(presses(4), (std::vector<int>{0, 0, 0, 1}));
}

class NoticeExportTest : public NoticeScreenTest {
 protected:
  void SetUp() override {
    // The base SetUp resets the container layer, so the container is installed after it.
    NoticeScreenTest::SetUp();
    install_container(ContainerBuilder().member("MITL.TXT", "notice line 1\nline 2\n").bytes());
    fs::create_directories(card());
    tovi_sim::set_drive('B', card().string());
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    // texts() is compared as a whole, so the log must hold nothing from before the export.
    tovi_sim::clear_text_log();
  }
  fs::path card() const { return root_ / "B"; }
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& d : tovi_sim::text_log()) {
      out.push_back(std::to_string(d.x) + "," + std::to_string(d.y) + ":" + d.bytes);
    }
    return out;
  }

  qvtest::ScratchDir root_;
};

TEST_F(NoticeExportTest, WritesTheNoticeAndConfirmsIt) {
  EXPECT_EQ(notice_text_export(), 0);
  EXPECT_EQ(qvtest::slurp(card() / "MITL.txt"), "notice line 1\nline 2\n");
  // The position is text_x and text_y of the licence block.
  EXPECT_EQ(texts(), (std::vector<std::string>{"24,400:It has been output normally."}));
}

TEST_F(NoticeExportTest, ExistingFileFailsAndIsKept) {
  qvtest::write_bytes(card() / "MITL.txt", "older");
  tovi_sim::console_clear();
  EXPECT_EQ(notice_text_export(), 1);
  EXPECT_EQ(qvtest::slurp(card() / "MITL.txt"), "older");
  // A refused export reports on the console and draws nothing on the screen.
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(tovi_sim::console_text(), "The file (MITL.txt) to be output has already existed.\n");
}

}  // namespace
