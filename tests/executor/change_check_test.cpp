// The screen-change checks against the simulated controller: what
// screen_change_check reports to each kind of caller and in which order, and
// the new-alarm check over the CNC paths.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/mdi_keys.h"
#include "base/mlt_lang.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "executor/change_check_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_tables_internal.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

class ChangeChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    tovi_sim::cnc_use_factory_items(true);
    ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, alarm_setting(0)));
    cnc_path_count = 1;
    // Nothing else reports: no switch walk, no polled user screen, no
    // language switch.
    Qvprmcntl[kQvprmSwitchWalk] = 0;
    Qvprmcntl[kQvprmNoAlarm] = 0;
    ctrlnum_info[kCtrlNumTestRunning] = 0;
    user_scrn_polled = 0;
    pcinfo_watch = 0;
    saved_mlt_flag_ = MltLangFlag;
    MltLangFlag = 0;
  }
  // Parameter 3111 of every path: bit 7 turns the alarm check off.
  static tovi_sim::CncItem alarm_setting(std::int32_t value) {
    tovi_sim::CncItem item;
    item.number = 3111;
    item.type = tovi_sim::CncType::kByte;
    item.values = {value};
    item.min = -128;
    item.max = 255;
    return item;
  }
  void TearDown() override {
    FROMWriteData[0] = 0;
    FROMWriteData[1] = 0;
    Qvprmcntl[kQvprmSwitchWalk] = 0;
    Qvprmcntl[kQvprmNoAlarm] = 0;
    ctrlnum_info[kCtrlNumTestRunning] = 0;
    pcinfo_watch = 0;
    cnc_path_count = 0;
    popup_stack_reset();
    MltLangFlag = saved_mlt_flag_;
    tovi_sim::reset();
  }
  std::uint8_t saved_mlt_flag_ = 0;
  static void alarm(int path, std::int16_t bits) {
    tovi_sim::CncStatus st = tovi_sim::cnc_status(path);
    st.alarm = bits;
    ASSERT_TRUE(tovi_sim::cnc_set_status(path, st));
  }
  static constexpr std::size_t kQvprmNoAlarm = 35;
};

TEST_F(ChangeChecks, EachKindOfCallerSeesOnlyItsOwnReports) {
  FROMWriteData[0] = 1;
  EXPECT_EQ(screen_change_check(kCheckUserScreen, 0, 0), kChangeNone);
  EXPECT_EQ(screen_change_check(kCheckCncReport, 0, 0), kChangeNone);
  EXPECT_EQ(screen_change_check(kCheckFull, 0, 0), kChangeFromWrite);

  // The CNC's request for its screen comes before the F-ROM request, once.
  tovi_sim::request_cnc_screen();
  EXPECT_EQ(screen_change_check(kCheckFull, 0, 0), kChangeCncScreen);
  EXPECT_EQ(screen_change_check(kCheckFull, 0, 0), kChangeFromWrite);

  // The CNC screen bits of f_crt_pcinfo, for the CNC-report check too.
  pcinfo_watch = 1;
  FROMWriteData[0] = 0;
  tovi_sim::set_pcinfo(0x20);
  EXPECT_EQ(screen_change_check(kCheckCncReport, 0, 0), kChangeCncScreen);
  tovi_sim::set_pcinfo(0x80 | 0x08);
  EXPECT_EQ(screen_change_check(kCheckCncReport, 0, 0), kChangeNone);
  tovi_sim::set_pcinfo(0x80 | 0x10);
  EXPECT_EQ(screen_change_check(kCheckCncReport, 0, 0), kChangeCncScreen);
}

TEST_F(ChangeChecks, NothingIsReportedWhileTheSwitchWalkRuns) {
  FROMWriteData[0] = 1;
  Qvprmcntl[kQvprmSwitchWalk] = 1;
  ctrlnum_info[kCtrlNumTestRunning] = 1;
  popup_page_saved[1] = kPopupPageSaved;
  EXPECT_EQ(screen_change_check(kCheckFull, 2, 0), kChangeNone);
  EXPECT_EQ(popup_page_saved[1], kPopupPageSaved);
}

TEST_F(ChangeChecks, AReportGivesUpTheSavedPageOfItsSlot) {
  FROMWriteData[0] = 1;
  for (std::uint8_t& page : popup_page_saved) page = kPopupPageSaved;
  EXPECT_EQ(screen_change_check(kCheckFull, 2, 0), kChangeFromWrite);
  EXPECT_EQ(popup_page_saved[0], kPopupPageSaved);
  EXPECT_EQ(popup_page_saved[1], kPopupPageFree);
  EXPECT_EQ(popup_page_saved[2], kPopupPageSaved);
  EXPECT_EQ(screen_change_check(kCheckFull, 0, 0), kChangeFromWrite);
  EXPECT_EQ(popup_page_saved[0], kPopupPageSaved);
}

TEST_F(ChangeChecks, ANewAlarmOnAnyPathIsReportedOnce) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  cnc_path_count = 2;
  EXPECT_EQ(alarm_screen_check(), 0);
  alarm(2, 1);
  EXPECT_EQ(alarm_screen_check(), 1);
  EXPECT_EQ(alarm_screen_check(), 0);
  // The current path is selected again after the walk.
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  // An alarm that clears is no new alarm; one that comes back is.
  alarm(2, 0);
  EXPECT_EQ(alarm_screen_check(), 0);
  alarm(2, 4);
  EXPECT_EQ(alarm_screen_check(), 1);
}

TEST_F(ChangeChecks, TheAlarmCheckIsOffByParameterOrSetting) {
  alarm(1, 1);
  ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, alarm_setting(-128)));
  EXPECT_EQ(alarm_screen_check(), 0);
  ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, alarm_setting(0)));
  Qvprmcntl[kQvprmNoAlarm] = 1;
  EXPECT_EQ(alarm_screen_check(), 0);
  Qvprmcntl[kQvprmNoAlarm] = 0;
  EXPECT_EQ(alarm_screen_check(), 1);
}

}  // namespace
