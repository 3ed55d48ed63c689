// The cursor focus of a screen group: the cursor keys move it along the
// switches' neighbour numbers or the members' step values (with the row wrap
// of a grid of part numbers), past blocked switches; the first key of a
// group without a focus, a focus request by cursor order, the automatic move
// after an input and the keys that start an input on the focused switch.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "base/alloc.h"
#include "base/env_settings.h"
#include "base/helpers.h"
#include "base/mdi_keys.h"
#include "base/screen_group_rows.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "executor/cursor_focus_internal.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "support/screen_fixture.h"

namespace {

constexpr int kAreaR = 5;

// Step values of a member for the keys 139, 138, 137, 136 and its automatic
// move code.
struct Links {
  std::int16_t up, down, left, right, auto_move;
};

class CursorFocusTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    pmc_image_use();
    ASSERT_EQ(scrn_name_register("MAIN"), 0);
    ASSERT_EQ(scrn_name_register("SUB"), 1);
    copy_text(group_.name, sizeof group_.name, "MAIN");
    members_[0] = {0, 0, 0};
    members_[1] = {1, 1, 0};
    group_.members = members_;
    group_.member_count = 2;
    copy_text(sub_.name, sizeof sub_.name, "SUB");
    group_.sub_count[0] = 1;
    group_.sub[0] = &sub_;
    screen_grp_tbl = &group_;
    screen_grp_cnt = 1;
    screen_grp_work = &work_;
    cur_group_set("MAIN", 2);
    focus_flags = 0;
    focus_request = {};
    auto_move_none = 0;
    deferred_key = 0;
    key_state = kKeyActNow;
  }
  void TearDown() override {
    cur_group_set("", 0);
    screen_grp_tbl = kept_tbl_;
    screen_grp_cnt = kept_cnt_;
    screen_grp_work = kept_work_;
    loop_records_reset();
    auto_move_none = 0;
    deferred_key = 0;
    key_state = 0;
    intenv_opt = {};
    ScreenTablesTest::TearDown();
  }

  // The switches of a screen: one per part number, in a row of 40 x 20 dot
  // rectangles (released with the screen tables).
  TouchSwitch* switches(int screen, std::initializer_list<int> parts) {
    const auto n = static_cast<int>(parts.size());
    auto* sw = static_cast<TouchSwitch*>(checked_calloc(static_cast<std::size_t>(n), sizeof(TouchSwitch)));
    int i = 0;
    for (int part : parts) {
      TouchSwitch& s = sw[i];
      s.type = kTswKeyIn;
      s.part_number = static_cast<std::int16_t>(part);
      s.x1 = static_cast<std::int16_t>(10 + 50 * i);
      s.y1 = static_cast<std::int16_t>(10 + 30 * screen);
      s.x2 = static_cast<std::int16_t>(s.x1 + 40);
      s.y2 = static_cast<std::int16_t>(s.y1 + 20);
      s.watch = static_cast<std::int16_t>(i);
      s.auto_move = -1;
      copy_text(s.interlock_name, sizeof s.interlock_name, "NULL");
      copy_text(s.second_name, sizeof s.second_name, "NULL");
      copy_text(s.block1.text, sizeof s.block1.text, "NULL");
      copy_text(s.block2.text, sizeof s.block2.text, "NULL");
      ++i;
    }
    tsw_list[screen] = {static_cast<std::int16_t>(n), sw, 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
    return sw;
  }
  static void set_links(std::int16_t* links, Links l) {
    links[0] = l.up;
    links[1] = l.down;
    links[2] = l.left;
    links[3] = l.right;
    links[4] = l.auto_move;
  }
  // The switch of a screen with a part number.
  static TouchSwitch* part(int screen, int number) {
    for (int i = 0; i < tsw_list[screen].switch_count; ++i) {
      if (tsw_list[screen].switches[i].part_number == number) return &tsw_list[screen].switches[i];
    }
    return nullptr;
  }
  void focus_on(int screen, int number) {
    TouchSwitch* sw = part(screen, number);
    ASSERT_NE(sw, nullptr) << number;
    focus_take("MAIN", sw, screen);
  }
  // A switch interlocked by R byte.bit, which is on.
  static void block(TouchSwitch* sw, int byte, int bit) {
    copy_text(sw->interlock_name, sizeof sw->interlock_name,
              ("PC_BR[" + std::to_string(byte) + "]").c_str());
    sw->interlock_bit = static_cast<std::int16_t>(bit);
    set_r(byte, bit, true);
  }

  ScreenGroup* kept_tbl_ = screen_grp_tbl;
  std::int16_t kept_cnt_ = screen_grp_cnt;
  GroupCursor* kept_work_ = screen_grp_work;
  ScreenGroup group_{};
  ScreenGroupMember members_[2]{};
  SubScreenEntry sub_{};
  GroupCursor work_{};
};

struct WrapCase {
  const char* name;
  Links links;
  int from;
  std::int16_t key;
  int to;
};

// Part numbers 11 to 13 and 21 to 23 on one member, with the first focus
// byte set. A step past the end of a row or column goes to the other end of
// the neighbouring one, the one at the step of the key at right angles
// (139 and 137, 138 and 136); a step of 1 does not wrap and goes on to the
// smallest part number of the next member that has one (here the same).
const WrapCase kWrapCases[] = {
    {"RowsDownFromTheLastColumn", {-10, 10, 1, -1, 0}, 23, kKeyDown, 12},
    {"RowsUpFromTheFirstColumn", {-10, 10, 1, -1, 0}, 11, kKeyUp, 22},
    {"RowsStepOneDoesNotWrap", {-10, 10, 1, -1, 0}, 13, kKeyLeft, 11},
    {"ColumnsLeftFromTheLastRow", {1, -1, 10, -10, 0}, 21, kKeyLeft, 12},
    {"ColumnsRightFromTheFirstRow", {1, -1, 10, -10, 0}, 12, kKeyRight, 21},
    {"ColumnsWithinTheGrid", {1, -1, 10, -10, 0}, 12, kKeyLeft, 22},
};

class RowWrapTest : public CursorFocusTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(RowWrapTest, MovesToTheNeighbouringRowOrColumn) {
  const WrapCase& c = GetParam();
  group_.member_count = 1;
  cur_group_set("MAIN", 1);
  switches(0, {11, 12, 13, 21, 22, 23});
  set_links(group_.links, c.links);
  fld_focus[0][0] = 1;
  focus_on(0, c.from);
  EXPECT_EQ(move_cursor(c.key), static_cast<std::int16_t>(c.key | kKeyRoutedAsTouch));
  EXPECT_EQ(group_.focus.part, c.to);
  EXPECT_EQ(group_.saved_focus.part, c.from);
  const TouchSwitch* to = part(0, c.to);
  EXPECT_EQ(touch_point.x, (to->x1 + to->x2) / 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowWrapTest, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Explicit neighbours win over the steps; a switch with only its key-139
// neighbour keeps the focus on every other key.
TEST_F(CursorFocusTest, ExplicitNeighboursAndTheirAbsence) {
  TouchSwitch* sw = switches(0, {1, 2, 3});
  set_links(group_.links, {-1, 1, -1, 1, 0});
  sw[0].neighbours[0] = 3;  // 139 from part 1 goes to part 3
  focus_on(0, 1);
  EXPECT_EQ(move_cursor(kKeyLeft), kKeyLeft);
  EXPECT_EQ(group_.focus.part, 1);
  EXPECT_EQ(move_cursor(kKeyUp), static_cast<std::int16_t>(kKeyUp | kKeyRoutedAsTouch));
  EXPECT_EQ(group_.focus.part, 3);
  // Without neighbours the steps decide.
  EXPECT_EQ(move_cursor(kKeyLeft), static_cast<std::int16_t>(kKeyLeft | kKeyRoutedAsTouch));
  EXPECT_EQ(group_.focus.part, 2);
}

// A blocked neighbour passes the focus on to its own neighbour in the same
// direction; a ring of blocked switches leaves the focus where it was.
TEST_F(CursorFocusTest, BlockedSwitchesArePassedOver) {
  TouchSwitch* sw = switches(0, {1, 2, 3, 4});
  sw[0].neighbours[3] = 2;  // 136: 1 -> 2 -> 3
  sw[1].neighbours[3] = 3;
  block(&sw[1], 10, 0);
  focus_on(0, 1);
  EXPECT_EQ(move_cursor(kKeyRight), static_cast<std::int16_t>(kKeyRight | kKeyRoutedAsTouch));
  EXPECT_EQ(group_.focus.part, 3);
  // 3 -> 4 -> 3 with 4 blocked, and 3 blocked now too: the ring ends at 3.
  sw[2].neighbours[3] = 4;
  sw[3].neighbours[3] = 3;
  block(&sw[3], 10, 1);
  focus_on(0, 1);
  sw[0].neighbours[3] = 4;
  block(&sw[2], 10, 2);
  EXPECT_EQ(move_cursor(kKeyRight), static_cast<std::int16_t>(kKeyRight | kKeyRoutedAsTouch));
  EXPECT_EQ(group_.focus.part, 1);
}

// The first cursor key of a group without a focus takes the smallest part
// number of the lowest member position that has part numbers.
TEST_F(CursorFocusTest, WithoutAFocusTheFirstKeyTakesTheSmallestPartNumber) {
  switches(0, {0, 0});
  switches(1, {7, 5, 9});
  set_links(sub_.links, {-1, 1, -1, 1, 0});
  EXPECT_EQ(move_cursor(kKeyDown), static_cast<std::int16_t>(kKeyDown | kKeyRoutedAsTouch));
  EXPECT_EQ(group_.focus.part, 5);
  EXPECT_EQ(group_.focus.member_pos, 1);
  EXPECT_EQ(group_.focus.screen, 1);
  // From there the member's own steps move it.
  EXPECT_EQ(move_cursor(kKeyDown), static_cast<std::int16_t>(kKeyDown | kKeyRoutedAsTouch));
  EXPECT_EQ(group_.focus.part, 7);
}

// A request by cursor order 0 gives a group without a focus the smallest
// cursor order over all members; with a focus it changes nothing.
TEST_F(CursorFocusTest, AFocusRequestByCursorOrder) {
  TouchSwitch* a = switches(0, {1, 2});
  TouchSwitch* b = switches(1, {3, 4});
  a[0].cursor_order = 5;
  a[1].cursor_order = 0;
  b[0].cursor_order = 3;
  b[1].cursor_order = 3;
  focus_request = {0, 0, 0, 0};
  focus_request_apply();
  EXPECT_EQ(group_.focus.part, 3);
  EXPECT_EQ(group_.focus.member_pos, 1);
  EXPECT_EQ(focus_cursor_order, 3);
  focus_request_apply();
  EXPECT_EQ(group_.focus.part, 3);
  // A named order moves an existing focus.
  focus_request.number = 5;
  focus_request_apply();
  EXPECT_EQ(group_.focus.part, 1);
}

// The automatic move after an input: the switch's code, else the member's.
TEST_F(CursorFocusTest, TheAutomaticMoveAfterAnInput) {
  TouchSwitch* sw = switches(0, {1, 2, 3});
  set_links(group_.links, {-1, 1, -1, 1, 0});
  struct Case {
    std::int16_t code;    // of the switch on part 2
    std::int16_t member;  // the member's automatic-move code
    int result;
    int to;
    std::int32_t none;  // auto_move_none after it (starting at 7)
  } const cases[] = {
      {3, 0, 1, 1, 0},  // as key 137: one step back
      {1, 0, 1, 3, 0},  // as key 136
      {5, 0, 0, 2, 1},
      {0, 0, 0, 2, 1},
      {0, 5, 0, 2, 7},  // a member code of 5 moves nothing and sets nothing
      {0, 4, 1, 1, 0},  // the member's code: as key 139
  };
  for (const auto& c : cases) {
    sw[1].auto_move = c.code;
    group_.links[4] = c.member;
    focus_on(0, 2);
    auto_move_none = 7;
    EXPECT_EQ(cursor_auto_move("MAIN"), c.result) << c.code << " " << c.member;
    EXPECT_EQ(group_.focus.part, c.to) << c.code << " " << c.member;
    EXPECT_EQ(auto_move_none, c.none) << c.code << " " << c.member;
  }
}

// With start key 300 on a data-input focus a digit starts the input and
// becomes its first character; a letter does not. A blocked switch swallows
// the key.
TEST_F(CursorFocusTest, AKeyStartsAnInputOnTheFocusedSwitch) {
  TouchSwitch* sw = switches(0, {1});
  sw[0].type = kTswDataInput;
  intenv_opt.opt7 = 300;
  focus_on(0, 1);
  touch_point = {};
  EXPECT_EQ(key_route('5'), static_cast<std::int16_t>('5' | kKeyStartInput));
  EXPECT_EQ(deferred_key, '5');
  EXPECT_EQ(touch_point.x, (sw[0].x1 + sw[0].x2) / 2);
  deferred_key = 0;
  EXPECT_EQ(key_route('A'), 'A');
  EXPECT_EQ(deferred_key, 0);
  copy_text(sw[0].second_name, sizeof sw[0].second_name, "rdpmc(5,11,0)");
  sw[0].second_bit = 0;
  tovi_sim::pmc_set_bit(1, kAreaR, 11, 0, true);
  EXPECT_EQ(key_route('5'), 0);
  EXPECT_EQ(deferred_key, 0);
}

}  // namespace
