// Screen groups at run time: lookups by name with their answers for unknown
// names, sub-screen lists and cursor links, member exchanges and their
// revert on entry, the ready signal of the screen shown, member turns and
// the focus key.
#include "executor/group_lookup_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/def_tables.h"
#include "base/text_conv.h"
#include "executor/group_run_internal.h"
#include "executor/screen_loop_internal.h"
#include "loaders/screen_groups.h"
#include "support/screen_fixture.h"

namespace {

// MAIN (screens MAIN, SUBA, SUBB) with sub-screen lists 0 {SUBX} and
// 1 {SUBB, POP}; POP with one member.
constexpr char kScreenInf[] =
    "2\n"
    "MAIN NULL 0 NULL\n"
    "3\n"
    "MAIN.crt 0 0\n"
    "SUBA.crt 1 0\n"
    "SUBB 0 0\n"
    "POP NULL 3 NULL\n"
    "1\n"
    "POP.crt 0 0\n"
    "MAIN NULL 0 1 2 0 0 0 0 0 0 0 0 1 2 3 4 5\n"
    "SUBX 0 NULL 0 NULL 0 11 12 13 14 15\n"
    "SUBB 0 NULL 0 NULL 0 21 22 23 24 25\n"
    "POP 0 NULL 0 NULL 0 31 32 33 34 35\n"
    "POP NULL 0 0 0 0 0 0 0 0 0 0 0 6 7 8 9 10\n";

constexpr std::int16_t kMain = 0;
constexpr std::int16_t kSubA = 1;
constexpr std::int16_t kSubB = 2;
constexpr std::int16_t kPop = 3;

class GroupLookupTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    QVOutside_MajorVer = 2;
    QVOutside_MinorVer = 7;
    install_container(ContainerBuilder().member("SCREEN.INF", kScreenInf).bytes());
    ASSERT_EQ(screen_inf_read(), 0);
    ASSERT_EQ(open_sc_btm, 4);
  }
  void TearDown() override {
    text_conv_reset();
    base_grp_name[0] = '\0';
    focus_held = 0;
    screen_group_rows_reset();
    ScreenTablesTest::TearDown();
  }
  static std::vector<int> shown(const char* group) {
    std::vector<int> out;
    for (int pos = 0; pos < scrn_grp_member_count(group); ++pos) {
      out.push_back(scrn_grp_member(group, pos));
    }
    return out;
  }
  static std::vector<int> links(const std::int16_t* l) {
    return l == nullptr ? std::vector<int>{} : std::vector<int>(l, l + 5);
  }
};

TEST_F(GroupLookupTest, LookupsByNameAndTheirAnswersForUnknownNames) {
  EXPECT_EQ(scrn_grp_index("pop"), 1);
  EXPECT_EQ(scrn_grp_index("NOSUCH"), 0);  // the first row
  EXPECT_EQ(scrn_grp_member_count("Main"), 3);
  EXPECT_EQ(scrn_grp_member_count("NOSUCH"), 0);
  EXPECT_EQ(shown("MAIN"), (std::vector<int>{kMain, kSubA, kSubB}));
  EXPECT_EQ(scrn_grp_member("MAIN", 3), 0);
  EXPECT_EQ(scrn_grp_member("MAIN", -1), 0);
  EXPECT_EQ(scrn_grp_display_bit("POP"), 3);
  EXPECT_EQ(scrn_grp_display_bit("NOSUCH"), 0);
  std::int16_t row = -1;
  EXPECT_EQ(scrn_grp_members("POP", &row), screen_grp_tbl[1].members);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(scrn_grp_members("NOSUCH", &row), nullptr);
  EXPECT_EQ(row, 2);  // the row count
  EXPECT_EQ(scrn_grp_cursor(1), &screen_grp_tbl[1].focus);
  EXPECT_EQ(scrn_grp_cursor(2), nullptr);
  EXPECT_EQ(scrn_grp_saved_cursor(-1), nullptr);
}

TEST_F(GroupLookupTest, SubScreenListsAndCursorLinks) {
  EXPECT_EQ(subscrn_list_pos("MAIN", "subx"), 1);
  EXPECT_EQ(subscrn_list_pos("MAIN", "POP"), 2);
  EXPECT_EQ(subscrn_list_pos("MAIN", "NONE"), -1);
  EXPECT_EQ(subscrn_list_pos("POP", "SUBX"), -1);  // one member: no list searched
  EXPECT_EQ(subscrn_list_pos("NOSUCH", "SUBX"), -1);
  EXPECT_EQ(subscrn_entry_index("POP", 0, 1), 1);
  EXPECT_EQ(subscrn_entry_index("pop", 0, 1), -1);  // exact names
  EXPECT_EQ(subscrn_entry_index("POP", 0, 10), -1);

  EXPECT_EQ(links(scrn_grp_cursor_links(0, 0)), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(links(scrn_grp_cursor_links(1, 1)), (std::vector<int>{6, 7, 8, 9, 10}));
  EXPECT_EQ(links(scrn_grp_cursor_links(0, 2)), (std::vector<int>{21, 22, 23, 24, 25}));
  EXPECT_EQ(links(scrn_grp_cursor_links(0, 1)), std::vector<int>{});  // SUBA is in no list
  EXPECT_EQ(links(scrn_grp_cursor_links(0, -1)), std::vector<int>{});
}

// A member exchanged with keep-off 0 shows the new screen after the group
// is entered again; with keep-off 1 the configured screen returns, unless
// the position is exchangeable (its configured screen changed too).
TEST_F(GroupLookupTest, ExchangesAndTheirRevertOnEntry) {
  scrn_grp_member_exchange("MAIN", kSubB, kPop, 0);  // position 2, not exchangeable
  EXPECT_EQ(shown("MAIN"), (std::vector<int>{kMain, kSubA, kPop}));
  scrn_grp_members_revert("MAIN");
  EXPECT_EQ(shown("MAIN"), (std::vector<int>{kMain, kSubA, kPop}));
  scrn_grp_members_revert("MAIN");
  EXPECT_EQ(shown("MAIN"), (std::vector<int>{kMain, kSubA, kSubB}));

  scrn_grp_member_exchange("MAIN", kSubB, kPop, 1);
  scrn_grp_members_revert("MAIN");
  EXPECT_EQ(shown("MAIN"), (std::vector<int>{kMain, kSubA, kSubB}));

  scrn_grp_member_exchange("MAIN", kSubA, kPop, 1);  // position 1 is exchangeable
  scrn_grp_members_revert("MAIN");
  EXPECT_EQ(shown("MAIN"), (std::vector<int>{kMain, kPop, kSubB}));

  scrn_grp_member_exchange("MAIN", kSubA, kMain, 0);  // nobody shows SUBA now
  EXPECT_EQ(shown("MAIN"), (std::vector<int>{kMain, kPop, kSubB}));
  EXPECT_EQ(scrn_grp_member_pos("MAIN", 3, kPop), 1);
  EXPECT_EQ(scrn_grp_member_pos("MAIN", 1, kPop), -1);
  EXPECT_EQ(scrn_grp_member_pos("MAIN", 9, kSubB), 2);
}

// The ready signal of the first row in row order that names the screen,
// either as its group or as one of its sub-screen entries.
TEST_F(GroupLookupTest, ReadySignalOfTheScreenShown) {
  std::uint8_t byte = 0;
  const SignalLocation at = SignalLocation::memory(&byte, 1);
  screen_grp_tbl[0].ready = GroupSignal{1, at, 2};
  screen_grp_tbl[0].sub[1][1].ready = GroupSignal{1, at, 5};  // POP in MAIN's list
  screen_grp_tbl[1].ready = GroupSignal{1, at, 6};            // the group POP
  scrn_ready_select("MAIN");
  EXPECT_EQ(scrn_ready.kind, 1);
  EXPECT_EQ(scrn_ready.mask, 4);
  scrn_ready_select("POP");
  EXPECT_EQ(scrn_ready.mask, 1 << 5);
  scrn_ready_select("SUBA");
  EXPECT_EQ(scrn_ready.kind, 0);
  EXPECT_EQ(scrn_ready.mask, 0);
  screen_grp_tbl[0].ready.bit = 16;  // no such bit: never ready-checked
  scrn_ready_select("MAIN");
  EXPECT_EQ(scrn_ready.mask, 0);
}

TEST_F(GroupLookupTest, MemberTurnsCountPositionsInTurn) {
  grp_member_turn_reset(3);
  EXPECT_EQ(grp_member_turns.current, -2);
  EXPECT_EQ(grp_member_turns.loading, -1);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    grp_member_turns.operating = 5;
    grp_member_turn_next();
    EXPECT_EQ(grp_member_turns.operating, -1);
    seen.push_back(grp_member_turns.current);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(GroupLookupTest, DynamicFlagsOfTheBaseGroupAndTheRedraw) {
  for (int s = 0; s < kScreens; ++s) DynFlg[s] = 1;
  scrn_grp_dyn_clear();  // no base group yet
  EXPECT_EQ(DynFlg[kMain], 1);
  std::snprintf(base_grp_name, sizeof base_grp_name, "main");
  scrn_grp_dyn_clear();
  EXPECT_EQ(std::vector<int>(DynFlg, DynFlg + kScreens), (std::vector<int>{0, 0, 0, 1}));

  op_scrn = kPop;
  DynFlg[kMain] = 1;
  // The redraw covers MAIN's clock: the clock row asks for its drawing.
  ASSERT_NE(sw_time, nullptr);
  ASSERT_NE(screen_tbl, nullptr);
  sw_time[kMain] = kClockTime;
  screen_tbl[kMain].redraw_request = 0;
  scrn_grp_redraw("MAIN");  // screens without parts are drawn and stay not live
  EXPECT_EQ(DynFlg[kMain], 0);
  EXPECT_EQ(op_scrn, kPop);
  EXPECT_EQ(screen_tbl[kMain].redraw_request, 1);
  sw_time[kMain] = kClockNone;
  screen_tbl[kMain].redraw_request = 0;
}

// The focus key is the watch index of the switch that holds the key-in
// focus on the focused member screen, while the loop says a switch holds it.
TEST_F(GroupLookupTest, FocusKeyOfTheFocusedSwitch) {
  TouchSwitch switches[2] = {};
  switches[1].watch = 7;
  tsw_list[kSubA].switch_count = 2;
  tsw_list[kSubA].switches = switches;
  screen_grp_tbl[0].focus.screen = kSubA;
  fld_tsw_idx[kSubA] = 1;
  EXPECT_EQ(focus_switch_key(), -1);
  focus_held = 1;
  EXPECT_EQ(focus_switch_key(), 7);
  fld_tsw_idx[kSubA] = 2;  // no such switch
  EXPECT_EQ(focus_switch_key(), -1);
  tsw_list[kSubA] = TswListRow{};
}

}  // namespace
