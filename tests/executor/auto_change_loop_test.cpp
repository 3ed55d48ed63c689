// Automatic screen changes served by the running operation loop in the
// eleven-number mode: a request that keeps the main screen exchanges the
// sub-screen of a member position inside the running group and answers the
// PMC with the numbers of the screens shown.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "base/autochg.h"
#include "base/env_settings.h"
#include "base/error_box.h"
#include "base/startup_config.h"
#include "executor/group_lookup_internal.h"
#include "executor/power_on_words_internal.h"
#include "support/in_child.h"
#include "support/loop_fixture.h"
#include "tovi_sim.h"

namespace {

using tovi_sim::RunStatus;

constexpr int kAreaR = 5;
constexpr char kPmcInfo[] = "R 0 1999\n";

// MAIN shows MAIN and SUBA; position 1 may take SUBA or SUBX. SUBX has a
// group of its own so that it is a known screen from the start.
constexpr char kScreenInf[] =
    "2\n"
    "MAIN PC_BR[110] 0 NULL\n2\nMAIN.crt 0 0\nSUBA.crt 1 0\n"
    "SUBX NULL 0 NULL\n1\nSUBX.crt 0 0\n"
    "MAIN NULL 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "SUBA 0 NULL 0 NULL 0 0 0 0 0 0\n"
    "SUBX 0 NULL 0 NULL 0 0 0 0 0 0\n"
    "SUBX NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

constexpr char kMainDef[] = "QV2 0\n0 0 0\nD1 MAIN\nD2 MAINDATA\n";
constexpr char kSubADef[] = "QV2 0\n0 0 0\nD1 SUBA\nD2 SUBADATA\n";
constexpr char kSubXDef[] = "QV2 0\n0 0 0\nD1 SUBX\nD2 SUBXDATA\n";

// Numbers: MAIN 100, SUBA 101, SUBX 103 (sub-screens: the eleven-number
// mode).
const AutoChgRow kRows[] = {
    {"MAIN", kAutoChgMain, 100, 0, 0, 639, 479},
    {"SUBA", kAutoChgSub, 101, 0, 0, 0, 0},
    {"SUBX", kAutoChgSub, 103, 0, 0, 0, 0},
};

class AutoChangeLoopTest : public ScreenLoopFixture {
 protected:
  void SetUp() override {
    ScreenLoopFixture::SetUp();
    load_screens(kPmcInfo, kScreenInf,
                 {{"MAIN", kMainDef}, {"SUBA", kSubADef}, {"SUBX", kSubXDef}});
    autochg_tbl = rows_;
    autochg_cnt = 3;
    autochg_req = {};
    autochg_req.autochg_flags = kAutoChgElevenNumbers;
    dramAutoChgCntl.enabled = 1;
    autochg_sig[kAutoChgScreenNo] = {kAreaR, 200, 0};
    autochg_sig[kAutoChgResponse] = {kAreaR, 230, 0};
    autochg_sig[kAutoChgRequest] = {kAreaR, 210, 0};
    autochg_sig[kAutoChgAck] = {kAreaR, 210, 1};
    autochg_sig[kAutoChgKeyMode] = {kPmcSignalNone, 0, 0};
    autochg_sig[kAutoChgReady] = {kAreaR, 210, 3};
    init_scrn = 1;  // the screens are up: boxes are drawn
  }
  void TearDown() override {
    init_scrn = 0;
    for (PmcSignalDesc& s : dramAutoChgCntl.sig) s = {kPmcSignalNone, 0, 0};
    dramAutoChgCntl.enabled = 0;
    autochg_tbl = nullptr;
    autochg_cnt = 0;
    autochg_req = {};
    ScreenLoopFixture::TearDown();
  }

  AutoChgRow rows_[3] = {kRows[0], kRows[1], kRows[2]};
};

TEST_F(AutoChangeLoopTest, ARequestKeepingTheMainScreenExchangesASubScreenInTheRunningGroup) {
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(10), RunStatus::kConditionHeld);

    tovi_sim::pmc_set_word(1, kAreaR, 200, 100);
    tovi_sim::pmc_set_word(1, kAreaR, 202, 103);
    tovi_sim::pmc_set_bit(1, kAreaR, 210, 0, true);
    ASSERT_EQ(tovi_sim::run_for(20), RunStatus::kConditionHeld);

    EXPECT_EQ(scrn_grp_member("MAIN", 1), scrn_name_index("SUBX"));
    EXPECT_EQ(*exit, -100);  // the group runs on
    EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 232), 103);
    EXPECT_TRUE(tovi_sim::pmc_get_bit(1, kAreaR, 210, 1));   // acknowledged
    EXPECT_FALSE(tovi_sim::pmc_get_bit(1, kAreaR, 210, 3));  // not refused

    // A sub-screen that position 1 may not take is refused: an error box
    // waits for OK, then the ready bit goes up, the request is acknowledged
    // and nothing changes.
    tovi_sim::pmc_set_word(1, kAreaR, 202, 100);
    tovi_sim::pmc_set_bit(1, kAreaR, 210, 0, false);
    ASSERT_EQ(tovi_sim::run_for(20), RunStatus::kConditionHeld);
    EXPECT_STREQ(errbox_lines.line[0], "This subscreen doesn't");
    EXPECT_STREQ(errbox_lines.line[3], "(No.00100)");
    EXPECT_FALSE(tovi_sim::pmc_get_bit(1, kAreaR, 210, 3));
    tovi_sim::press_key(149);
    ASSERT_EQ(tovi_sim::run_for(20), RunStatus::kConditionHeld);
    EXPECT_EQ(scrn_grp_member("MAIN", 1), scrn_name_index("SUBX"));
    EXPECT_TRUE(tovi_sim::pmc_get_bit(1, kAreaR, 210, 3));
    EXPECT_FALSE(tovi_sim::pmc_get_bit(1, kAreaR, 210, 1));
    EXPECT_EQ(*exit, -100);
  });
}

}  // namespace
