// Buttons and lamps on a screen run by the screen operation loop: a tap on a
// switch changes its PMC bit, and the button or lamp bound to that bit is
// drawn in its new state within two ticks; parts whose bits did not change
// are not drawn again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "parts/button_lamp.h"
#include "support/disp_parts.h"
#include "support/in_child.h"
#include "support/loop_fixture.h"

namespace {

using tovi_sim::RunStatus;

constexpr int kAreaR = 5;
constexpr std::uint32_t kRedrawTicks = 2;

constexpr char kPmcInfo[] = "R 0 1999\n";
constexpr char kScreenInf[] =
    "1\n"
    "MAIN PC_BR[110] 0 NULL\n1\nMAIN.crt 0 0\n"
    "MAIN NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
// A momentary switch setting R100.0 at (20..139, 400..459) and an alternate
// switch inverting R100.1 at (160..279, 400..459).
constexpr char kMainDef[] =
    "QV2 0\n5 0 2\nD1 MAIN\nD2 MAINDATA\n"
    "K1 0 2 NULL 0 PC_BR[100] 0 1 -1 20 400 139 459 0\n"
    "K1 2 2 NULL 0 PC_BR[100] 1 2 -1 160 400 279 459 1\n";

class ButtonLoopTest : public ScreenLoopFixture {
 protected:
  void SetUp() override {
    ScreenLoopFixture::SetUp();
    load_screens(kPmcInfo, kScreenInf, {{"MAIN", kMainDef}});
    op_scrn = scrn_name_index("MAIN");
    // The button stands on the momentary switch, the lamp beside the
    // alternate one; a third part watches a bit no switch writes. MAIN's
    // parts are kept in the cache, so the group set-up draws these.
    parts_.add("B", 0, qvtest::pmc_signal(kAreaR, 100),
               {qvtest::kOnWhileBit0, qvtest::kOffOtherwise}, 20, 400, 120, 60);
    parts_.add("L", 0, qvtest::pmc_signal(kAreaR, 100),
               {{kCondTestBit, kCondOnSet | 0x02, 2, 0}, qvtest::kOffOtherwise}, 300, 400);
    parts_.add("X", 0, qvtest::pmc_signal(kAreaR, 101));
    disp_parts_list[op_scrn] = parts_.list();
    Cache[op_scrn] = 1;
    McdFlg[op_scrn] = 1;
    edges_ = static_cast<PartEdge*>(f_calloc(qvtest::DispParts::kMax, sizeof(PartEdge)));
    disp_parts_edge_p[op_scrn] = edges_;
    qvtest::call_log_clear();
  }
  void TearDown() override {
    disp_parts_list[scrn_name_index("MAIN")] = DispPartsList{};
    ScreenLoopFixture::TearDown();
  }

  // Runs until the drawing named appears in the call log (at most max
  // ticks); the ticks it took.
  static std::uint32_t ticks_until_drawn(const std::string& name, std::uint32_t max) {
    const std::uint32_t start = tovi_sim::clock();
    const auto drawn = [&name] {
      const auto& log = qvtest::call_log();
      return std::find(log.begin(), log.end(), name) != log.end();
    };
    EXPECT_EQ(tovi_sim::run_until(drawn, max), RunStatus::kConditionHeld) << name;
    return tovi_sim::clock() - start;
  }

  qvtest::DispParts parts_;
  PartEdge* edges_ = nullptr;
};

TEST_F(ButtonLoopTest, TappedSwitchRedrawsThePartsOfItsBitWithinTwoTicks) {
  qvtest::in_child([this] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    // The first drawing shows every part once, released.
    EXPECT_EQ(qvtest::call_log(), (std::vector<std::string>{"B off", "L off", "X off"}));

    // Pressing the momentary switch sets R100.0: the button is drawn pressed
    // and stays so while the finger rests.
    qvtest::call_log_clear();
    tovi_sim::touch(80, 430);
    EXPECT_LE(ticks_until_drawn("B on", 10), 10u);
    ASSERT_TRUE(tovi_sim::pmc_get_bit(1, kAreaR, 100, 0));
    ASSERT_EQ(tovi_sim::run_for(10), RunStatus::kConditionHeld);
    EXPECT_EQ(qvtest::call_log(), std::vector<std::string>{"B on"});

    // Released: the bit goes off and the button is drawn released within two
    // ticks of it.
    qvtest::call_log_clear();
    tovi_sim::release();
    ASSERT_EQ(tovi_sim::run_until([] { return !tovi_sim::pmc_get_bit(1, kAreaR, 100, 0); }, 10),
              RunStatus::kConditionHeld);
    EXPECT_LE(ticks_until_drawn("B off", kRedrawTicks), kRedrawTicks);

    // A tap on the alternate switch inverts R100.1: the lamp follows within
    // two ticks of the write and the other parts are not drawn again.
    qvtest::call_log_clear();
    tovi_sim::touch(200, 430);
    ASSERT_EQ(tovi_sim::run_until([] { return tovi_sim::pmc_get_bit(1, kAreaR, 100, 1); }, 10),
              RunStatus::kConditionHeld);
    EXPECT_LE(ticks_until_drawn("L on", kRedrawTicks), kRedrawTicks);
    tovi_sim::release();
    ASSERT_EQ(tovi_sim::run_for(10), RunStatus::kConditionHeld);
    EXPECT_EQ(qvtest::call_log(), std::vector<std::string>{"L on"});
    EXPECT_EQ(*exit, -100);  // the group runs on
  });
}

}  // namespace
