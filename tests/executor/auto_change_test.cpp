// Automatic screen changes: requested CNC screen numbers resolved into
// groups and sub-screens, their checks against the screen groups, the
// application of sub-screen exchanges, the conversion table from CNC screen
// numbers, the popup decision and leaving the popups, and the CNC state that
// holds the function keys off.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/autochg.h"
#include "base/env_settings.h"
#include "base/error_box.h"
#include "base/helpers.h"
#include "base/text_conv.h"
#include "executor/autochg_requests_internal.h"
#include "executor/change_steps_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/group_run_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_tables_internal.h"
#include "loaders/screen_groups.h"
#include "script/runners.h"
#include "support/screen_fixture.h"
#include "tovi_sim.h"

namespace {

// MAIN shows MAIN, SUBA and SUBB; position 1 may take SUBX or SUBA, position
// 2 SUBB or SUBX. POP is a popup group of one screen.
constexpr char kScreenInf[] =
    "2\n"
    "MAIN NULL 0 NULL\n"
    "3\n"
    "MAIN.crt 0 0\n"
    "SUBA.crt 1 0\n"
    "SUBB.crt 1 0\n"
    "POP NULL 0 NULL\n"
    "1\n"
    "POP.crt 0 0\n"
    "MAIN NULL 0 2 2 0 0 0 0 0 0 0 0 1 2 3 4 5\n"
    "SUBX 0 NULL 0 NULL 0 0 0 0 0 0\n"
    "SUBA 0 NULL 0 NULL 0 0 0 0 0 0\n"
    "SUBB 0 NULL 0 NULL 0 0 0 0 0 0\n"
    "SUBX 0 NULL 0 NULL 0 0 0 0 0 0\n"
    "POP NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

// Kinds: MAIN 0, POP 1, sub-screens 2 (which turns the eleven-number mode
// on). L00, LAB and M7 are registered screens without a group.
constexpr char kAutoChg[] =
    "9\n"
    "MAIN 100 0 0 0 639 479\n"
    "SUBA 101 2 0 0 0 0\n"
    "SUBB 102 2 0 0 0 0\n"
    "SUBX 103 2 0 0 0 0\n"
    "POP 200 1 100 50 199 99\n"
    "L00 300 0 0 0 0 0\n"
    "LAB 301 0 0 0 0 0\n"
    "M7 -2 0 0 0 0 0\n"
    "NOWHERE 400 0 0 0 0 0\n";

// The ready bit of the automatic change: R30.2.
constexpr int kAreaR = 5;
constexpr int kReadyByte = 30;
constexpr int kReadyBit = 2;

class AutoChangeTest : public ScreenTablesTest {
 protected:
  // Exactly the screens that get a name: MAIN, SUBA, SUBB, SUBX and POP from the groups, and L00,
  // LAB and M7 registered in SetUp. NOWHERE stays unregistered. A test that registers one more
  // screen needs a larger value, since both arrays below take their size from it.
  static constexpr int kScreens = 8;

  void SetUp() override {
    // Calls the ArchiveTest step directly and not that of ScreenTablesTest, because the tables are
    // set on this fixture's own arrays in the next line.
    ArchiveTest::SetUp();
    screen_tables_use(names8_, cache8_, kScreens);
    QVOutside_MajorVer = 2;
    QVOutside_MinorVer = 7;
    install_container(ContainerBuilder()
                          .member("SCREEN.INF", kScreenInf)
                          .member("AUTOCHG.TXT", kAutoChg)
                          .bytes());
    ASSERT_EQ(screen_inf_read(), 0);
    ASSERT_EQ(autochg_read(), 0);
    // NOWHERE is left out on purpose of this list: it is the row of AUTOCHG.TXT that has a number
    // but no screen.
    for (const char* name : {"L00", "LAB", "M7"}) scrn_name_register(name);
    dramAutoChgCntl.enabled = 1;
    autochg_sig[kAutoChgReady] = {kAreaR, kReadyByte, kReadyBit};
    autochg_req = {};
    autochg_req.autochg_flags = kAutoChgElevenNumbers;
    errbox_lines.count = 0;
    // Stands for a running script. A refused request then leaves its text in errbox_lines for
    // boxes() and the test goes on without a key press.
    ScriptType = 1;
  }
  // Puts back the globals the tests change, among them return_pending, which popups_exit can leave
  // set. The screen tables are released here because names8_ and cache8_ are members of the
  // fixture and are gone once it is destroyed.
  void TearDown() override {
    ScriptType = 0;
    text_conv_reset();
    dramAutoChgCntl.enabled = 0;
    autochg_sig[kAutoChgReady] = {kPmcSignalNone, 0, 0};
    autochg_req = {};
    base_grp_name[0] = '\0';
    return_pending = 0;
    screen_group_rows_reset();
    screen_tables_release();
    ArchiveTest::TearDown();
  }

  // Writes every position, with 0 for those not listed, so no number of an earlier request stays
  // behind: after {100, 103, 103}, a request {200} leaves 200 followed by zeros.
  void request(std::vector<std::uint16_t> numbers) {
    for (int i = 0; i < kAutoChgPositions; ++i) {
      autochg_req.requested[i] = i < static_cast<int>(numbers.size()) ? numbers[i] : 0;
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& n : autochg_req.names) out.emplace_back(n);
    return out;
  }
  // The lines of the error box asked for since the last call (while a
  // script runs the box itself shows nothing and does not wait).
  static std::string boxes() {
    std::string out;
    for (int i = 0; i < errbox_lines.count; ++i) out += std::string(errbox_lines.line[i]) + "\n";
    // Emptying the count makes the next call report only what came after this one, so a test can
    // check several boxes in turn.
    errbox_lines.count = 0;
    return out;
  }
  static bool ready_bit() { return tovi_sim::pmc_get_bit(1, kAreaR, kReadyByte, kReadyBit); }

  std::uint8_t cache8_[kScreens];
  char names8_[kScreens][kScreenNameSize];
};

// ---- resolving requested numbers ----

struct ResolveRow {
  const char* what;
  std::uint8_t flags;
  const char* current;
  std::vector<std::uint16_t> numbers;
  // In the eleven-number mode bit n stands for position n, so 0x6 means that positions 1 and 2
  // change and the main screen stays.
  std::int32_t result;
  std::vector<std::string> names;  // positions 0 to 3
};

// Traced for {100, 103, 0} with POP shown: 100 is MAIN, another group, which sets bit 0; 103 is
// SUBX at position 1, which sets bit 1; 0 asks for nothing, so the result is 0x3. With MAIN shown,
// bit 0 is set only if no sub-screen is asked for, and the row with "main" shows that the group
// name is compared without regard to case.
TEST_F(AutoChangeTest, ResolveTurnsNumbersIntoNamesAndThePositionsToChange) {
  const std::uint8_t eleven = kAutoChgElevenNumbers;
  const ResolveRow rows[] = {
      {"single mode: the main number only", 0, "MAIN", {200, 101}, 1, {"POP", "", "", ""}},
      {"single mode: number 0 changes nothing", 0, "MAIN", {0}, 0, {"", "", "", ""}},
      {"eleven: another group and its sub-screens",
       eleven,
       "POP",
       {100, 103, 0},
       0x3,
       {"MAIN", "SUBX", "", ""}},
      {"eleven: the group shown needs no main change",
       eleven,
       "main",
       {100, 0, 103},
       0x4,
       {"MAIN", "", "SUBX", ""}},
      {"eleven: the group shown alone stays a change",
       eleven,
       "MAIN",
       {100},
       0x1,
       {"MAIN", "", "", ""}},
      {"eleven: main number 0 keeps the current group",
       eleven,
       "MAIN",
       {0, 101},
       0x2,
       {"MAIN", "SUBA", "", ""}},
      {"eleven: above 65500 counts as no request",
       eleven,
       "MAIN",
       {65501, 65535, 102},
       0x4,
       {"MAIN", "", "SUBB", ""}},
      {"eleven: positions past the group are dropped",
       eleven,
       "MAIN",
       {200, 101, 102},
       0x1,
       {"POP", "", "", ""}},
  };
  for (const ResolveRow& row : rows) {
    // Clears the names left by the row before; the flags go with them and are set again from the
    // row, ahead of the numbers.
    autochg_req = {};
    autochg_req.autochg_flags = row.flags;
    request(row.numbers);
    EXPECT_EQ(autochg_resolve(row.current, &autochg_req, 1), row.result) << row.what;
    const std::vector<std::string> got = names();
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4), row.names) << row.what;
    for (int i = 4; i < kAutoChgPositions; ++i) EXPECT_EQ(autochg_req.requested[i], 0) << row.what;
  }
  // Checked once after the loop, this covers all rows: dropped positions and numbers above 65500
  // are no errors and raise neither a box nor the ready bit.
  EXPECT_EQ(boxes(), "");
  EXPECT_FALSE(ready_bit());
}

TEST_F(AutoChangeTest, AnUnknownNumberRaisesTheReadyBitAndIsShownOnlyWhenAsked) {
  request({100, 555});
  // The last argument governs the box alone: with 0 the unknown 555 still gives kAutoChgUnknown
  // and the ready bit, but no text.
  EXPECT_EQ(static_cast<std::uint32_t>(autochg_resolve("MAIN", &autochg_req, 0)), kAutoChgUnknown);
  EXPECT_TRUE(ready_bit());
  EXPECT_EQ(boxes(), "");

  EXPECT_EQ(static_cast<std::uint32_t>(autochg_resolve("MAIN", &autochg_req, 1)), kAutoChgUnknown);
  EXPECT_EQ(boxes(), "Auto change QV screen\nnumber not found.\n(No.00555)\n");

  // The bit is still up from the calls above; it is lowered so that the next check shows
  // autochg_resolve_one raising it by itself.
  tovi_sim::pmc_set_bit(1, kAreaR, kReadyByte, kReadyBit, false);
  EXPECT_EQ(autochg_resolve_one(7, &autochg_req, 1), 0);
  EXPECT_TRUE(ready_bit());
  EXPECT_EQ(boxes(), "Auto change screen number\nnot found.\n(No.00007)\n");

  // A leftover sub-screen name is planted to show that a single-number change clears the other
  // positions as well as filling position 0.
  strcpy(autochg_req.names[3], "SUBB");
  EXPECT_EQ(autochg_resolve_one(200, &autochg_req, 1), 1);
  EXPECT_EQ(names()[0], "POP");
  EXPECT_EQ(names()[3], "");
  EXPECT_EQ(autochg_req.response[0], 200);
}

// ---- checking and applying a request ----

TEST_F(AutoChangeTest, ValidateAcceptsListedSubScreensAndDropsThoseAlreadyShown) {
  request({100, 103, 102});
  // MAIN is the group shown, so bit 0 is absent and only positions 1 and 2 are left to check.
  ASSERT_EQ(autochg_resolve("MAIN", &autochg_req, 1), 0x6);
  EXPECT_EQ(autochg_validate(&autochg_req, 1, 1), 0);
  EXPECT_STREQ(func_top, "MAIN");
  // SUBB is shown at position 2 already: dropped.
  EXPECT_EQ(names()[2], "");
  EXPECT_EQ(autochg_req.requested[2], 0);
  EXPECT_EQ(names()[1], "SUBX");

  // Only position 1 still has a request after the check, so SUBX replaces SUBA there and SUBB
  // stays where it was.
  ASSERT_EQ(autochg_members_apply(&autochg_req, 0), 0);
  EXPECT_EQ(scrn_grp_member("MAIN", 1), scrn_name_index("SUBX"));
  EXPECT_EQ(scrn_grp_member("MAIN", 2), scrn_name_index("SUBB"));
  EXPECT_EQ(boxes(), "");
}

TEST_F(AutoChangeTest, ValidateRefusesForeignAndDoubledSubScreens) {
  // SUBB is no entry of position 1's list.
  request({100, 102});
  // The check takes its names from the request, so the numbers have to be resolved first.
  autochg_resolve("MAIN", &autochg_req, 1);
  EXPECT_EQ(autochg_validate(&autochg_req, 0, 1), -2);
  EXPECT_EQ(boxes(),
            "This subscreen doesn't\nbelong to the subscreen\nconfiguration group.\n(No.00102)\n");

  // SUBX asked for at both positions: refused, with the first number.
  request({100, 103, 103});
  // SUBX is on the lists of both positions, so the refusal can only come from its being asked for
  // twice.
  autochg_resolve("MAIN", &autochg_req, 1);
  EXPECT_EQ(autochg_validate(&autochg_req, 0, 1), -2);
  EXPECT_EQ(boxes(), "Auto change number Error.\nsame screens.(In command)\n(No.00103)\n");
  // Nothing was exchanged.
  EXPECT_EQ(scrn_grp_member("MAIN", 1), scrn_name_index("SUBA"));
}

// The answer is 0 for a main screen, 1 for a popup, -2 for a sub-screen and -1 for an unknown
// name. Case matters here, unlike in autochg_resolve: "main" is unknown.
TEST_F(AutoChangeTest, MainScreenCheckAnswersTheKindAndNamesTheScreenInItsBox) {
  const struct {
    const char* screen;
    int result;
  } rows[] = {{"MAIN", 0}, {"POP", 1}, {"SUBA", -2}, {"main", -1}, {"NONE", -1}};
  for (const auto& row : rows)
    EXPECT_EQ(main_screen_check(row.screen, 0), row.result) << row.screen;
  EXPECT_EQ(boxes(), "");
  EXPECT_EQ(main_screen_check("SUBA", 1), -2);
  EXPECT_EQ(boxes(), "This screen is not main\nscreen.\nInternal name:SUBA\n");
}

// ---- the conversion table ----

TEST_F(AutoChangeTest, ConversionTableGivesNumbersIndexesAndTheLetterNames) {
  gconv_table_build();
  const struct {
    // Rows keep the order of AUTOCHG.TXT, so row 4 is POP, its fifth entry.
    int row;
    // Set only for a name made of a letter and digits: L00 gives 'L' with number 0 and M7 gives
    // 'M' with 7, while LAB has no digits and gives 0 for both.
    char letter;
    std::int16_t number;
    std::int16_t cnc;
    const char* screen;  // null: not registered
  } rows[] = {
      {0, 0, 0, 100, "MAIN"}, {4, 0, 0, 200, "POP"}, {5, 'L', 0, 300, "L00"},
      {6, 0, 0, 301, "LAB"},  {7, 'M', 7, -2, "M7"}, {8, 0, 0, 400, nullptr},
  };
  for (const auto& r : rows) {
    const GconvScrnNoRow& g = gconvscrnno_tbl[r.row];
    EXPECT_EQ(g.letter, r.letter) << r.row;
    EXPECT_EQ(g.number, r.number) << r.row;
    EXPECT_EQ(g.cnc_scrn_no, r.cnc) << r.row;
    EXPECT_EQ(g.scrn_index, r.screen != nullptr ? scrn_name_index(r.screen) : -1) << r.row;
  }
  // The table ends at Max_Op_Sc + 1 rows; the CNC screen number leads back
  // to the screen.
  EXPECT_EQ(conv_screen_no(200), scrn_name_index("POP"));
  // The two lookups report a miss differently: conv_screen_no gives 0xFFFF and autochg_scrn_index
  // gives -1, the latter also for 400, which is in the table but has no registered screen.
  EXPECT_EQ(conv_screen_no(999), 0xFFFF);
  EXPECT_EQ(autochg_scrn_index(300), scrn_name_index("L00"));
  EXPECT_EQ(autochg_scrn_index(400), -1);
  EXPECT_EQ(autochg_scrn_index(999), -1);
}

// ---- popups ----

struct DecideRow {
  const char* what;
  int open_popups;
  const char* current;
  const char* requested;
  int result;
  // Set to 1 only when the requested screen is to open as a popup; a main screen, a popup already
  // on top and a refused third one give 0.
  std::uint8_t popup;
  // The decision itself can change the stack: a main screen requested over a popup brings the
  // count from 1 to 0 before anything is opened.
  int popups_after;
};

TEST_F(AutoChangeTest, PopupDecisionByTheRequestedKindAndTheOpenLevels) {
  const DecideRow rows[] = {
      {"a popup over a main screen", 0, "MAIN", "POP", kPopupOpens, 1, 0},
      {"a main screen with no popup", 0, "MAIN", "MAIN", kPopupOpens, 0, 0},
      {"a main screen over a popup closes it", 1, "POP", "MAIN", kPopupOpens, 0, 0},
      {"the popup already on top", 1, "pop", "POP", kPopupAlreadyUp, 0, 1},
      {"a second popup", 1, "MAIN", "POP", kPopupOpens, 1, 1},
      {"two open: the top one", 2, "POP", "POP", kPopupAlreadyUp, 0, 2},
      {"two open: no third", 2, "MAIN", "POP", kPopupNoThird, 0, 2},
  };
  for (const DecideRow& row : rows) {
    // Rows leave their levels open, so each one starts again from an empty stack and builds the
    // depth it needs.
    popup_stack_reset();
    for (int i = 0; i < row.open_popups; ++i) {
      const std::int16_t members[] = {0};
      ASSERT_EQ(popup_open(i == 0 ? "MAIN" : "POP", members, 1, 0, 0, 10, 10), 0);
    }
    // 9 is neither of the two answers, so the check also shows that the flag is written when
    // nothing opens.
    std::uint8_t popup = 9;
    EXPECT_EQ(popup_open_decide(row.current, row.requested, &popup), row.result) << row.what;
    EXPECT_EQ(popup, row.popup) << row.what;
    EXPECT_EQ(PopUpCntr, row.popups_after) << row.what;
  }
}

TEST_F(AutoChangeTest, LeavingThePopupsReturnsToTheBaseOrLeavesTheChoiceOpen) {
  const std::int16_t members[] = {0};
  ASSERT_EQ(popup_open("MAIN", members, 1, 0, 0, 10, 10), 0);
  // The base name is made to differ from the group the popup was opened over, so the MAIN expected
  // below must come from the popup level.
  copy_text(base_grp_name, sizeof base_grp_name, "POP");
  popup_target = 1;
  focus_word_stack_open();
  popups_exit(1);
  EXPECT_EQ(PopUpCntr, 0);
  EXPECT_EQ(popup_target, 0);
  EXPECT_STREQ(base_grp_name, "MAIN");
  EXPECT_STREQ(func_top, "MAIN");
  EXPECT_EQ(focus_word_state.opening, 0);
  EXPECT_EQ(return_pending, 0);

  // Without a destination: the next group run chooses, and the response
  // words are answered with 0.
  autochg_sig[kAutoChgResponse] = {kAreaR, 40, 0};
  // The signal word, the response words and func_top get known values first, so that zeros and an
  // untouched null pointer afterwards are results of the call.
  tovi_sim::pmc_set_word(1, kAreaR, 40, 100);
  for (std::int16_t& w : autochg_req.response) w = 7;
  func_top = nullptr;
  popups_exit(0);
  EXPECT_EQ(return_pending, 1);
  EXPECT_EQ(func_top, nullptr);
  for (std::int16_t w : autochg_req.response) EXPECT_EQ(w, 0);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 40), 0);
  // TearDown resets only the ready signal, so this one has to be taken back here.
  autochg_sig[kAutoChgResponse] = {kPmcSignalNone, 0, 0};
}

// With range 0 the codes 232 to 239 end the popups; range 14 adds 240 to 253, so 254 is the first
// one out. Only the low byte counts: 0x01E8 has the low byte 232 and ends them, while -1 has 255
// and does not.
TEST_F(AutoChangeTest, CncFunctionKeysEndThePopupsWithinTheirRange) {
  const struct {
    std::int16_t code;
    int range;
    int result;
  } rows[] = {{231, 0, 0},  {232, 0, 1},  {239, 0, 1},    {240, 0, 0},
              {253, 14, 1}, {254, 14, 0}, {0x01E8, 0, 1}, {-1, 14, 0}};
  for (const auto& row : rows) {
    // A hit sets the flag, which would otherwise carry over into the next row.
    return_pending = 0;
    EXPECT_EQ(cnc_key_ends_popups(row.code, row.range), row.result) << row.code;
    EXPECT_EQ(return_pending, row.result) << row.code;
  }
}

TEST_F(AutoChangeTest, TheCncEditStateHoldsTheFunctionKeysUnlessTheSoftwareTakesThem) {
  std::uint8_t info = 0;
  // Points at a local variable, so it must be null again before the test returns.
  software_info = &info;
  // Starts from the simulator's present status so that the edit state is the only field that
  // changes.
  tovi_sim::CncStatus st = tovi_sim::cnc_status(1);
  EXPECT_EQ(softkey_cnc_blocked(), 0);
  st.edit = 1;
  tovi_sim::cnc_set_status(0, st);
  EXPECT_EQ(softkey_cnc_blocked(), 1);
  // With this bit set the keys are free although the edit state is still 1.
  info = 0x20;
  EXPECT_EQ(softkey_cnc_blocked(), 0);
  st.edit = 0;
  tovi_sim::cnc_set_status(0, st);
  software_info = nullptr;
}

}  // namespace
