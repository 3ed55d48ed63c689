// Console error output, the video-mode switch and the fatal, warning and
// reload screens.
//
// The screens that wait run on a lockstep task 1; those that never return
// (and the waits that end) run in a child process each, so that the task
// thread they leave behind dies with the child.
#include "executor/fatal_internal.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/call_layer.h"
#include "base/env_settings.h"
#include "base/loop_records.h"
#include "base/mdi_keys.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "executor/action_info_internal.h"
#include "executor/crtconv_names_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "support/in_child.h"
#include "support/wait_watch.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using tovi_sim::DisplayOwner;
using tovi_sim::RunStatus;

// The same version is typed out again inside the expected start-up texts and the two memory-screen
// tails, so a change here has to be made there too or those cases fail.
constexpr char kVersion[] = "RK64-09.7";
// Closing lines shared by the fatal and the reload text; the memory screens word their return hint
// differently and do not use it.
constexpr char kSoftKeyPrompt[] =
    "Push Soft-KEY displayed as \"QUVANE\" or \"KAVRO\" of the SYSTEM screen\n"
    "to return to this screen.\n";

// The runtime's words back to their power-on values.
void reset_runtime() {
  // The error printers leave graphics only while this is 0, so a 1 left by an earlier case would
  // hide the mode switch that the console cases count.
  console_mode = 0;
  vga_on_xga = 0;
  user_scrn_polled = 0;
  pcinfo_watch = 0;
  touch_panel_info = nullptr;
  user_scrn_count = 0;
  // With no list and a count of 0 the fatal screen registers the error screen alone; cases that
  // need user screens set both words themselves.
  user_scrn_codes = nullptr;
  cnc_path_count = 0;
  screen_tables_reset();
  // The names and cache bytes are the cases' own.
  scrn_name = nullptr;
  Cache = nullptr;
  screen_index_reset();
  startup_config_reset();
  crtconv_names = {nullptr, nullptr, 0};
  switch_walk = {-1, 0, 0, 0, 0, 0, 0};
  std::fill(std::begin(ctrlnum_info), std::end(ctrlnum_info), 0);
  std::fill(std::begin(Qvprmcntl), std::end(Qvprmcntl), 0);
  // No output signal is configured, so press feedback writes nothing to the PMC until a case names
  // one.
  intenv_sig3 = {kPmcSignalNone, 0, 0};
  // Drops the bindings of the optional functions, so that one bound as missing while it was hidden
  // is looked up afresh by the next case.
  call_layer_unbind();
}

// A CNC of n paths, each answering parameter 0.
void cnc_with_paths(int n) {
  // A failed ASSERT in a helper leaves only the helper; the calling test carries on with the paths
  // half set up.
  ASSERT_TRUE(tovi_sim::cnc_set_paths(n));
  tovi_sim::CncItem p0;
  p0.number = 0;
  p0.values = {0};
  // Path 0 defines the item for all paths at once, which is why a CNC of 2 paths is later counted
  // as 2.
  ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, p0));
}

// Counts since the last reset or clear_draw_log, by exact name and whatever the arguments were.
int draw_calls(const std::string& name) {
  const auto log = tovi_sim::draw_log();
  return static_cast<int>(
      std::count_if(log.begin(), log.end(), [&](const auto& c) { return c.call == name; }));
}

// The whole record has to match, arguments included: "setuserscrn 1" does not count a record for
// another path.
int input_records(const std::string& text) {
  const auto log = tovi_sim::input_log();
  return static_cast<int>(
      std::count_if(log.begin(), log.end(), [&](const auto& r) { return r.text == text; }));
}

// Searches everything printed so far, so once true it stays true while the text only grows; that
// makes it fit as a run_until condition.
bool console_has(const std::string& text) {
  return tovi_sim::console_text().find(text) != std::string::npos;
}

// Compares only the end of the newest entry, so whatever stands before the name is ignored. For a
// 10-character entry and the 7-character "f_getch" the comparison starts at position 3. The length
// test comes first because the subtraction is unsigned and would wrap for a shorter entry, and
// compare would then throw.
bool last_call_is(const std::string& name) {
  const auto calls = tovi_sim::last_calls();
  if (calls.empty()) return false;
  const std::string& last = calls.back();
  return last.size() >= name.size() &&
         last.compare(last.size() - name.size(), name.size(), name) == 0;
}

class FatalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    reset_runtime();
  }
  void TearDown() override { tovi_sim::reset(); }

  // What the body changes in the simulator, the runtime words or static variables stays in the
  // child; the parent and the cases after it don't see it.
  static void in_child(const std::function<void()>& body) { qvtest::in_child(body); }
};

// ---- helpers of the screens ------------------------------------------------------------

TEST_F(FatalTest, PathCountEndsAtTheFirstPathWithoutParameterZero) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(3));
  tovi_sim::CncItem p0;
  p0.number = 0;
  p0.values = {0};
  // Paths 1 and 3 answer and path 2 does not. The count goes upwards and stops at the gap, so it
  // is 1 even though path 3 would answer.
  ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 1, p0));
  ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 3, p0));
  // A path other than 1 is selected first, otherwise a count that forgot to restore the selection
  // could go unnoticed.
  ASSERT_EQ(f_cnc_setpath(3), 0);
  EXPECT_EQ(count_cnc_paths(), 1);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 3);  // selected again
}

TEST_F(FatalTest, ScreenNamesAndTheirConversion) {
  char names[3][kScreenNameSize] = {"MAIN", "SUB", "UNUSED"};
  scrn_name = names;
  Max_Op_Sc = 3;
  // The table has three rows but two are in use. Index 2 is therefore refused although its row
  // holds a name: the limit is open_sc_btm, not Max_Op_Sc.
  open_sc_btm = 2;
  EXPECT_STREQ(scrn_name_at(1), "SUB");
  EXPECT_EQ(scrn_name_at(2), nullptr);  // beyond the rows in use
  EXPECT_EQ(scrn_name_at(-1), nullptr);

  // Writable arrays, because the conversion lists hold char pointers and a string literal does not
  // convert to one.
  char internal[] = "MAIN";
  char shown[] = "Main screen";
  char* first[] = {internal};
  char* second[] = {shown};
  // Direction 0 searches the first list and answers from the second; direction 1 goes the other
  // way.
  crtconv_names = {first, second, 1};
  // Eight bytes leave room for seven characters and the terminator, so the 11 characters of "Main
  // screen" come out as "Main sc" and the lookup still reports success.
  char out[8] = "x";
  EXPECT_EQ(crtconv_lookup(0, "MAIN", out, sizeof out), 1);
  EXPECT_STREQ(out, "Main sc");  // cut to the buffer
  EXPECT_EQ(crtconv_lookup(1, "Main screen", out, sizeof out), 1);
  EXPECT_STREQ(out, "MAIN");
  // The buffer still holds "MAIN" from the lookup before, so the empty result shows that a miss
  // clears it.
  EXPECT_EQ(crtconv_lookup(0, "main", out, sizeof out), 0);  // case counts
  EXPECT_STREQ(out, "");
  // "MAIN" exists, but in the first list only; direction 1 searches the second and misses.
  EXPECT_EQ(crtconv_lookup(1, "MAIN", out, sizeof out), 0);
}

// ---- console output -----------------------------------------------------------------

TEST_F(FatalTest, TwoErrPrintsLeaveGraphicsOnce) {
  // The first print finds console_mode at 0, closes graphics, switches the video mode and sets the
  // word to 1. The two prints after it find 1 and only print, hence one switch for three lines.
  err_print("first\n");
  err_print("second 100%d\n");  // printed as it is
  errprint2(7);
  EXPECT_EQ(tovi_sim::console_text(), "first\nsecond 100%d\nerrprint2 7\n");
  EXPECT_EQ(console_mode, 1);
  EXPECT_EQ(draw_calls("_setvideomode"), 1);
  EXPECT_EQ(tovi_sim::video_mode(), tovi_sim::kVideoConsole);
  EXPECT_EQ(input_records("closegr"), 1);

  // Graphics opened again later do not reset console_mode: no new switch.
  tovi_sim::clear_draw_log();
  set_video_mode(kVideoModeGraphics);
  err_print("third\n");
  // The single switch counted is the explicit one to graphics just above. It left console_mode at
  // 1, so the print took the console for granted and the mode stays graphics.
  EXPECT_EQ(draw_calls("_setvideomode"), 1);
  EXPECT_EQ(tovi_sim::video_mode(), tovi_sim::kVideoGraphics);
}

// errprint2 leaves graphics by itself when it is the first to print, and does not depend on an
// earlier err_print.
TEST_F(FatalTest, Errprint2PrintsTheNumberInDecimalAfterLeavingGraphics) {
  errprint2(-5);
  EXPECT_EQ(tovi_sim::console_text(), "errprint2 -5\n");
  EXPECT_EQ(draw_calls("_setvideomode"), 1);
  EXPECT_EQ(input_records("closegr"), 1);
}

struct LangCase {
  // When false the parameter is left undefined, so reading it fails; the value is then unused.
  bool defined;
  std::int32_t value;
  const char* printed;
};

// Found by GoogleTest through the parameter's type; without it a failing case would be shown as
// raw bytes.
void PrintTo(const LangCase& c, std::ostream* os) {
  *os << (c.defined ? "value " + std::to_string(c.value) : std::string("no parameter"));
}

class LangTest : public FatalTest, public ::testing::WithParamInterface<LangCase> {};

// Only the value 1 selects the first text. 0, 2 and a failed read all give the second, and the
// result is 0 whichever text is printed.
TEST_P(LangTest, ParameterThirtyTwoEightyOneChoosesTheLanguage) {
  if (GetParam().defined) {
    tovi_sim::CncItem p;
    p.number = 3281;
    p.values = {GetParam().value};
    ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, p));
  }
  EXPECT_EQ(err_print_lang("jp\n", "en\n"), 0);
  EXPECT_EQ(tovi_sim::console_text(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Values, LangTest,
                         ::testing::Values(LangCase{true, 1, "jp\n"}, LangCase{true, 0, "en\n"},
                                           LangCase{true, 2, "en\n"},
                                           LangCase{false, 0, "en\n"}));  // read error

// ---- video modes and popup pages ------------------------------------------------------

TEST_F(FatalTest, VgaOnXgaChangesTheDisplaySizeBeforeEveryModeChange) {
  tovi_sim::set_unit_type(tovi_sim::kUnitXga);
  vga_on_xga = 1;
  set_video_mode(kVideoModeGraphics);
  set_video_mode(kVideoModeConsole);
  // Both kinds of call go into one list in log order, since counting them separately would not
  // show that the size change comes before the mode change.
  std::vector<std::string> calls;
  for (const auto& c : tovi_sim::draw_log()) {
    // at() throws on a record without arguments, which fails the case instead of reading past the
    // end.
    if (c.call == "crt_chgdspsize") calls.push_back(c.call + " " + std::to_string(c.args.at(0)));
    if (c.call == "_setvideomode") calls.push_back(c.call + " " + std::to_string(c.args.at(0)));
  }
  // 257 and -1 are the graphics and console modes as the platform receives them; the size argument
  // is 1 for both.
  EXPECT_EQ(calls, (std::vector<std::string>{"crt_chgdspsize 1", "_setvideomode 257",
                                             "crt_chgdspsize 1", "_setvideomode -1"}));

  // Without the flag, or with the optional function missing, only the mode.
  tovi_sim::clear_draw_log();
  vga_on_xga = 0;
  set_video_mode(kVideoModeGraphics);
  EXPECT_EQ(draw_calls("crt_chgdspsize"), 0);
  vga_on_xga = 1;
  tovi_sim::hide_function("f_crt_chgdspsize", true);
  // Needed after hiding: the mode changes above have already bound the function, and the kept
  // binding would still reach it.
  call_layer_unbind();
  set_video_mode(kVideoModeGraphics);
  EXPECT_EQ(draw_calls("crt_chgdspsize"), 0);
  // One mode change without the flag and one with the function missing; neither condition stops
  // the switch itself.
  EXPECT_EQ(draw_calls("_setvideomode"), 2);
}

struct PagesCase {
  // Becomes part of the test's name, so it has to be unique within its table and hold only
  // letters, digits or underscores.
  const char* name;
  std::int16_t mode;
  bool polled;
  bool watch;
  std::uint16_t pcinfo;
  // Sets the start-up trace word to the value that skips the page query; page 2 then counts as not
  // available even in graphics mode.
  bool no_page_query;
  std::uint8_t page1, page2;
};

void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

class VideoPagesTest : public FatalTest, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(VideoPagesTest, PageStatesFollowTheMode) {
  const PagesCase& c = GetParam();
  user_scrn_polled = c.polled ? 1 : 0;
  pcinfo_watch = c.watch ? 1 : 0;
  tovi_sim::set_pcinfo(c.pcinfo);
  if (c.no_page_query) Qvprmcntl[kQvprmStartupTrace] = kStartupTraceNoPageQuery;
  // All three start as saved, a state no row expects, so each value checked afterwards was written
  // by the mode change and not left over.
  popup_page_saved[0] = popup_page_saved[1] = popup_page_saved[2] = kPopupPageSaved;
  set_video_mode(c.mode);
  EXPECT_EQ(popup_page_saved[0], c.page1);
  EXPECT_EQ(popup_page_saved[1], c.page2);
  EXPECT_EQ(popup_page_saved[2], kPopupPageNone);  // page 3 is never used
}

constexpr std::uint8_t F = kPopupPageFree;
constexpr std::uint8_t N = kPopupPageNone;
// Page 1 comes out free in every row. Unpolled, page 2 is free in mode 257 unless the query is
// skipped, and absent in mode -1. Polled, the PC information decides: 0x08 or 0x80 alone takes the
// page, 0x01 does not, and with watching off even 0x88 leaves it free.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoPagesTest,
    ::testing::Values(PagesCase{"Graphics", 257, false, false, 0, false, F, F},
                      PagesCase{"Console", -1, false, false, 0, false, F, N},
                      PagesCase{"QuerySkipped", 257, false, false, 0, true, F, N},
                      PagesCase{"PolledPage2Taken", -1, true, true, 0x08, false, F, N},
                      PagesCase{"PolledPage2TakenHigh", -1, true, true, 0x80, false, F, N},
                      PagesCase{"PolledNotWatched", -1, true, false, 0x88, false, F, F},
                      PagesCase{"PolledOtherBits", -1, true, true, 0x01, false, F, F}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- error soft key ----------------------------------------------------------------------

struct SoftKeyCase {
  std::uint16_t unit;
  int key;
};

void PrintTo(const SoftKeyCase& c, std::ostream* os) { *os << "unit " << c.unit; }

class ErrorSoftKeyTest : public FatalTest, public ::testing::WithParamInterface<SoftKeyCase> {};

TEST_P(ErrorSoftKeyTest, KeyNumberFollowsTheUnitAndOnlyPathOneReachesThePlatform) {
  tovi_sim::set_unit_type(GetParam().unit);
  // Called with 2, yet a single key and a single record arrive, as calls for a path other than 1
  // do not get through to the platform.
  error_softkey_set(2);
  const auto keys = tovi_sim::soft_keys();
  // An ASSERT, because the first element is read right after it.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].group, 3);
  EXPECT_EQ(keys[0].key, GetParam().key);
  EXPECT_EQ(keys[0].screen, 50);
  EXPECT_EQ(keys[0].text, "QUVANE");
  EXPECT_EQ(input_records("setuserskey 3 1 " + std::to_string(GetParam().key) + " 50"), 1);
  // The call that is not passed on must not be reported as an error either.
  EXPECT_EQ(tovi_sim::console_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Units, ErrorSoftKeyTest,
                         ::testing::Values(SoftKeyCase{tovi_sim::kUnitVga, 41},
                                           SoftKeyCase{tovi_sim::kUnitXga, 49}));

// ---- press feedback ----------------------------------------------------------------------

class TouchFeedbackTest : public FatalTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: it clears the panel pointer and the signal, and would undo the
    // lines below if it ran after them.
    FatalTest::SetUp();
    touch_panel_info = &panel_;
    // A bit the feedback does not own. It has to survive, so on gives 0x40 | 0x01 = 0x41 and not
    // 0x01.
    panel_ = 0x40;
    intenv_sig3 = {0, 10, 2};  // G10.2
  }
  // A running total since the last reset, so the cases expect sums and not the writes of a single
  // call.
  static int writes() { return static_cast<int>(tovi_sim::pmc_write_log().size()); }
  std::uint8_t panel_ = 0;
};

TEST_F(TouchFeedbackTest, OnSetsThePanelBitAndTheSignalOffClearsTheSignal) {
  touch_feedback_on();
  EXPECT_EQ(panel_, 0x41);
  EXPECT_TRUE(tovi_sim::pmc_get_bit(1, 0, 10, 2));
  touch_feedback_off();
  EXPECT_FALSE(tovi_sim::pmc_get_bit(1, 0, 10, 2));
  EXPECT_EQ(panel_, 0x41);  // off leaves the panel byte
  EXPECT_EQ(writes(), 2);

  // Not configured: the panel byte only.
  intenv_sig3.type = kPmcSignalNone;
  // Cleared so that the 1 expected below can come only from the on call; the total of 2 writes
  // staying put shows that neither call touched the signal.
  panel_ = 0;
  touch_feedback_on();
  touch_feedback_off();
  EXPECT_EQ(panel_, 1);
  EXPECT_EQ(writes(), 2);
}

TEST_F(TouchFeedbackTest, NothingWhileTheSwitchWalkHasFoundMoreThanOneSwitch) {
  Qvprmcntl[kQvprmSwitchWalk] = 1;
  ctrlnum_info[kCtrlNumTestRunning] = 1;
  // With the walk enabled and the test running, a found count of 2 suppresses the panel bit and
  // the signal together. A count of 1 lets both through, as the second half checks.
  switch_walk.found = 2;
  touch_feedback_on();
  EXPECT_EQ(panel_, 0x40);
  EXPECT_EQ(writes(), 0);

  switch_walk.found = 1;
  touch_feedback_on();
  EXPECT_EQ(panel_, 0x41);
  EXPECT_EQ(writes(), 1);
}

// ---- start-up warning -------------------------------------------------------------------------

struct StartupCase {
  const char* name;
  int kind;
  bool loaded_screen;  // a screen is operated and has a partner in CRTCONV
  bool by_key;
  const char* text;
  // Has a default so that the rows not concerned with it can leave it out.
  bool empty_name = false;  // a screen is operated, its name still empty
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class StartupScreenTest : public FatalTest, public ::testing::WithParamInterface<StartupCase> {
 protected:
  // Members and not locals, because the runtime keeps pointers to them while the screen runs.
  // "MAIN" leads to "Main screen" through the two lists, and that shown name is what the expected
  // text contains.
  char names_[1][kScreenNameSize] = {"MAIN"};
  char internal_[5] = "MAIN";
  char shown_[12] = "Main screen";
  char* first_[1] = {internal_};
  char* second_[1] = {shown_};
};

TEST_P(StartupScreenTest, PrintsAndReturnsAtTheFirstTouchOrKey) {
  const StartupCase& c = GetParam();
  if (c.loaded_screen || c.empty_name) {
    // The table still counts one operated screen, so this tests the empty name itself; the text
    // has to fall back to "Start-up".
    if (c.empty_name) names_[0][0] = '\0';
    scrn_name = names_;
    Max_Op_Sc = 1;
    open_sc_btm = 1;
    crtconv_names = {first_, second_, 1};
  }
  in_child([&] {
    // Static so that the task's lambda can set it without a capture and it outlives this body.
    // Only children write it, so each case starts with false.
    static std::atomic<bool> returned{false};
    const int kind = c.kind;
    tovi_sim::start_task(1, [kind] {
      startup_error_screen(kind);
      returned = true;
    });
    // Every kind ends with a line holding these words, so the text can be compared as a whole once
    // they appear.
    ASSERT_EQ(tovi_sim::run_until([] { return console_has("to continue"); }, 50),
              RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::console_text(), c.text);
    // Thirty ticks without input; the task must still be waiting afterwards.
    EXPECT_EQ(tovi_sim::run_for(30), RunStatus::kConditionHeld);
    EXPECT_FALSE(returned);  // waits for the operator
    if (c.by_key) {
      tovi_sim::press_key('A');
    } else {
      tovi_sim::touch(20, 30);
    }
    // Task 1 ends with the call.
    EXPECT_EQ(tovi_sim::run_until([] { return returned.load(); }, 5), RunStatus::kTaskEnded);
    EXPECT_TRUE(returned);
    // Unlike the fatal screens, this one does not hand the display to the CNC when it is answered.
    EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kUser);
  });
}

// Kind -1 prints the prompt alone, 0 puts a warning line before it and 1 an error line. Both lines
// name the same screen as the prompt.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StartupScreenTest,
    ::testing::Values(
        StartupCase{"PromptOnly", -1, false, false,
                    "\nTouch the screen or push any key to continue the \"Start-up\".\n"},
        StartupCase{"PromptOnlyKey", -1, false, true,
                    "\nTouch the screen or push any key to continue the \"Start-up\".\n"},
        StartupCase{"Warning", 0, true, false,
                    "\nWarning is detected in \"Main screen\" with QV driver:RK64-09.7"
                    "\nTouch the screen or push any key to continue the \"Main screen\".\n"},
        StartupCase{"Error", 1, false, true,
                    "\nError is detected in \"Start-up\" with QV driver:RK64-09.7"
                    "\nTouch the screen or push any key to continue the \"Start-up\".\n"},
        // Power-on fails before the screen table has a name: as with none.
        StartupCase{"ErrorBeforeTheScreenHasAName", 1, false, true,
                    "\nError is detected in \"Start-up\" with QV driver:RK64-09.7"
                    "\nTouch the screen or push any key to continue the \"Start-up\".\n",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// A warning that returns, once answered, opens the screens' graphics again,
// sets console_mode back to 0 and asks the screen loop for a whole redraw;
// during power-on, before the main loop first opened graphics, it leaves
// the console as it is.
struct AnsweredCase {
  const char* name;
  std::function<void()> warning;
  bool graphics_open;  // the main loop opened graphics before the warning
};

void PrintTo(const AnsweredCase& c, std::ostream* os) { *os << c.name; }

class AnsweredWarningTest : public FatalTest,
                            public ::testing::WithParamInterface<AnsweredCase> {};

TEST_P(AnsweredWarningTest, BringsTheScreensGraphicsBackOnlyWhereTheyWereOpen) {
  const AnsweredCase& c = GetParam();
  in_child([&] {
    static std::atomic<bool> returned{false};
    // The word the warning goes by when it decides whether there are graphics to bring back; the
    // branch below puts the platform into the matching state.
    main_gr_ready = c.graphics_open ? 1 : 0;
    if (c.graphics_open) {
      ASSERT_EQ(f_crt_opengr(), 0);
      set_video_mode(kVideoModeGraphics);
    }
    // Removes the record of the opening just above, so the one "opengr" expected at the end is the
    // one made after the answer.
    tovi_sim::clear_input_log();
    // The task gets its own copy of the function, independent of this body's variables.
    const std::function<void()> warning = c.warning;
    tovi_sim::start_task(1, [warning] {
      warning();
      returned = true;
    });
    // No input yet: the warning has to be on the console and waiting before the key is pressed.
    ASSERT_EQ(tovi_sim::run_for(30), RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::video_mode(), tovi_sim::kVideoConsole);
    EXPECT_EQ(console_mode, 1);
    tovi_sim::press_key('A');
    EXPECT_EQ(tovi_sim::run_until([] { return returned.load(); }, 5), RunStatus::kTaskEnded);
    EXPECT_EQ(tovi_sim::video_mode(),
              c.graphics_open ? tovi_sim::kVideoGraphics : tovi_sim::kVideoConsole);
    // Back to 0 along with the graphics, otherwise the next error print would take the console as
    // already shown and skip the switch. Where no graphics were open it stays 1.
    EXPECT_EQ(console_mode, c.graphics_open ? 0 : 1);
    EXPECT_EQ(screen_redraw_whole, c.graphics_open ? kRedrawPictureBack : 0);
    EXPECT_EQ(input_records("opengr"), c.graphics_open ? 1 : 0);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, AnsweredWarningTest,
    ::testing::Values(
        AnsweredCase{"IllegalData", [] { illegal_data_warning("MAIN.def", 5); }, true},
        AnsweredCase{"IllegalDataAtPowerOn", [] { illegal_data_warning("MAIN.def", 5); },
                     false},
        AnsweredCase{"StartUpWarning", [] { startup_error_screen(kStartupWarning); }, true},
        AnsweredCase{"StartUpError", [] { startup_error_screen(kStartupError); }, true},
        AnsweredCase{"PromptOnly", [] { startup_error_screen(kStartupPromptOnly); }, true},
        AnsweredCase{"PromptOnlyAtPowerOn", [] { startup_error_screen(kStartupPromptOnly); },
                     false},
        // A message of the running screens: its line, then the prompt waits.
        AnsweredCase{"RunningScreensMessage",
                     [] {
                       // err_print goes first, as it is what switches to the console. The text
                       // check runs on task 1 after the answer, so it also shows that answering
                       // prints nothing more.
                       err_print("SYMBOL read err  8\n");
                       console_message_answer();
                       EXPECT_EQ(tovi_sim::console_text(),
                                 "SYMBOL read err  8\nPlease hit any place or key.\n");
                     },
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the screens that never return --------------------------------------------------------------

std::string fatal_text() {
  // Compared as a whole and not searched for, so an extra or repeated line fails the case.
  return std::string("\nError is detected in \"Start-up\" with QV driver:") + kVersion +
         "\nTouch any place the screen to return to the CNC screen.\n" + kSoftKeyPrompt;
}

TEST_F(FatalTest, FatalScreenBeforeTheUserScreenTableRegistersTheErrorScreenOnEachPath) {
  cnc_with_paths(2);
  in_child([] {
    tovi_sim::start_task(1, [] { fatal_error_screen(); });
    // The soft key marks the end of the screen's set-up: text, user screen list and path selection
    // are expected to be complete by then.
    ASSERT_EQ(tovi_sim::run_until([] { return !tovi_sim::soft_keys().empty(); }, 200),
              RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::console_text(), fatal_text());
    EXPECT_EQ(cnc_path_count, 2);
    // Has to stop the body here, since the next line reads through the pointer.
    ASSERT_NE(user_scrn_codes, nullptr);
    EXPECT_EQ(user_scrn_codes[0], kErrorUserScreen);
    EXPECT_EQ(tovi_sim::user_screens(), std::vector<std::int32_t>{kErrorUserScreen});
    EXPECT_EQ(input_records("setuserscrn 1"), 1);  // path 1 only reaches the platform
    // The key number for a VGA unit, which is what the simulator stands for when no unit type is
    // set.
    EXPECT_EQ(tovi_sim::soft_keys().at(0).key, 41);
    EXPECT_EQ(tovi_sim::crt_switch(), 0);
    EXPECT_EQ(tovi_sim::video_mode(), tovi_sim::kVideoConsole);
    // The registration goes over both paths and has to come back to path 1.
    EXPECT_EQ(tovi_sim::cnc_current_path(), 1);

    // Touches and keys hand the display to the CNC screen; the soft key
    // brings the operator back to the text.
    EXPECT_EQ(tovi_sim::run_for(20), RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kUser);
    tovi_sim::touch(100, 100);
    EXPECT_EQ(
        tovi_sim::run_until([] { return tovi_sim::display_owner() == DisplayOwner::kCnc; }, 20),
        RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::current_screen(), kFatalCncScreen);
    // The screen waits for the finger to lift after a hand-over, so without this the key further
    // down would not be taken.
    tovi_sim::release();
    EXPECT_EQ(tovi_sim::run_for(30), RunStatus::kConditionHeld);
    // Selects the registered error screen, as the operator's soft key would; the display then
    // belongs to the user side again and the wait for a touch or key starts over.
    ASSERT_TRUE(tovi_sim::select_user_screen(kErrorUserScreen));
    EXPECT_EQ(tovi_sim::run_for(20), RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kUser);
    tovi_sim::press_key(tovi_sim::kKeyInput);
    EXPECT_EQ(
        tovi_sim::run_until([] { return tovi_sim::display_owner() == DisplayOwner::kCnc; }, 20),
        RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::console_text(), fatal_text());  // nothing more printed
  });
}

TEST_F(FatalTest, FatalScreenAddsTheErrorScreenAfterTheUserScreens) {
  cnc_with_paths(1);
  // Two codes in use, as the count says, and a closing 0. Static because the runtime holds the
  // pointer and the body below captures nothing.
  static std::int32_t codes[3] = {0x1203, 0x0105, 0};
  user_scrn_count = 2;
  user_scrn_codes = codes;
  cnc_path_count = 1;
  in_child([] {
    tovi_sim::start_task(1, [] { reload_done_screen(); });
    ASSERT_EQ(tovi_sim::run_until([] { return !tovi_sim::soft_keys().empty(); }, 200),
              RunStatus::kConditionHeld);
    // The user screens keep their order and the error screen follows. Its code 0x3203 has 0x32 =
    // 50 in the high byte and 3 in the low one, the screen and group found on the soft key. The
    // literals below are split after escapes such as \x81, because a following B or C would be
    // read as part of the hex number.
    EXPECT_EQ(tovi_sim::user_screens(), (std::vector<std::int32_t>{0x1203, 0x0105, 0x3203}));
    // "Push any MDI key to switch to the CNC screen ..." in Japanese first.
    EXPECT_EQ(tovi_sim::console_text(),
              std::string("\x82\xA2\x82\xB8\x82\xEA\x82\xA9\x82\xCCMDI\x83L\x81[\x82\xF0\x89\x9F"
                          "\x82\xB7\x82\xB1\x82\xC6\x82\xC5"
                          "CNC\x89\xE6\x96\xCA\x82\xC9\x90\xD8\x82\xE8\x91\xD6\x82\xED\x82\xE8\x82"
                          "\xDC\x82\xB7\x81"
                          "B\n"
                          "\x82\xB1\x82\xCC\x89\xE6\x96\xCA\x82\xC9\x96\xDF\x82\xE9\x82\xC9\x82"
                          "\xCDSYSTEM\x89\xE6\x96\xCA\x82\xCC\x81uQUVANE\x81v\x82\xA9\x81uKAVRO"
                          "\x81v\x82\xAA\x95\x5C\x8E\xA6\x82\xB3\x82\xEA\x82\xBD\n"
                          "\x83\x5C\x83t\x83g\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD"
                          "\x82\xBE\x82\xB3\x82\xA2\x81"
                          "B\n"
                          "Push any MDI key to switch to CNC screen\n") +
                  kSoftKeyPrompt);
  });
}

// Every wait of the screen lets the clock run: for a touch or a key, for the
// CNC screen to report itself, and for the finger to lift.
TEST_F(FatalTest, FatalScreenReportsACncScreenThatNeverShows) {
  cnc_with_paths(1);
  // The display request goes out but no report comes back, which sends the screen into its timed
  // wait and the error line after it.
  tovi_sim::set_cnc_screen_never_reports(true);
  in_child([] {
    tovi_sim::start_task(1, [] { fatal_error_screen(); });
    ASSERT_EQ(tovi_sim::run_until([] { return !tovi_sim::soft_keys().empty(); }, 200),
              RunStatus::kConditionHeld);
    qvtest::expect_waits_each_tick();  // for a touch or a key
    tovi_sim::touch(100, 100);
    // Two ticks let the task take the touch and reach the next wait before that one is examined.
    ASSERT_EQ(tovi_sim::run_for(2), RunStatus::kConditionHeld);
    qvtest::expect_waits_each_tick();  // for the CNC screen's report
    // The limit of 700 ticks has to stay above the screen's own waiting time, or the line would
    // not be seen.
    EXPECT_EQ(tovi_sim::run_until([] { return console_has("crt_cncscrn"); }, 700),
              RunStatus::kConditionHeld);
    const std::string once = fatal_text() + "crt_cncscrn : 1, Errno : 0\n";
    EXPECT_EQ(tovi_sim::console_text(), once);
    // The finger is still down, so the task now stands in the wait for its release.
    ASSERT_EQ(tovi_sim::run_for(10), RunStatus::kConditionHeld);
    qvtest::expect_waits_each_tick();  // for the finger
    tovi_sim::release();
    // Back on the error text, a key hands over the same way.
    ASSERT_TRUE(tovi_sim::select_user_screen(kErrorUserScreen));
    ASSERT_EQ(tovi_sim::run_for(20), RunStatus::kConditionHeld);
    qvtest::expect_waits_each_tick();  // for the next touch or key
    tovi_sim::press_key('A');
    // Waits for any change to the text, since the line expected next is already in it once and
    // searching for it would succeed at once.
    EXPECT_EQ(tovi_sim::run_until([once] { return tovi_sim::console_text() != once; }, 700),
              RunStatus::kConditionHeld);
    // One more copy of the line for the second attempt: a failed hand-over is reported once each
    // time and does not end the screen.
    EXPECT_EQ(tovi_sim::console_text(), once + "crt_cncscrn : 1, Errno : 0\n");
  });
}

struct ZeroKeyCase {
  const char* name;
  bool memory_screen;
  // The expected outcome: the memory screen takes a read of 0 as a key, the fatal screen ignores
  // it and goes on waiting.
  bool hands_over;
};

void PrintTo(const ZeroKeyCase& c, std::ostream* os) { *os << c.name; }

class ZeroKeyTest : public FatalTest, public ::testing::WithParamInterface<ZeroKeyCase> {};

// A key that is gone when it is taken reads 0: the driver takes it first,
// while task 1 stands at its f_getch after f_kbhit saw the key.
TEST_P(ZeroKeyTest, AKeyReadingZeroEndsOnlyTheMemoryScreensWait) {
  cnc_with_paths(1);
  const bool memory = GetParam().memory_screen;
  const bool hands_over = GetParam().hands_over;
  in_child([memory, hands_over] {
    tovi_sim::start_task(1, [memory] {
      if (memory)
        memory_fatal_screen(kFatalMemory, "");
      else
        fatal_error_screen();
    });
    ASSERT_EQ(tovi_sim::run_until([] { return !tovi_sim::soft_keys().empty(); }, 200),
              RunStatus::kConditionHeld);
    tovi_sim::press_key('A');
    // The call is logged but the key not yet taken, which is the only moment at which the driver
    // can get in first.
    ASSERT_EQ(tovi_sim::run_until([] { return last_call_is("f_getch"); }, 5),
              RunStatus::kConditionHeld);
    // Reading 'A' here proves that the key was still there and that task 1 will find none.
    EXPECT_EQ(f_getch(), 'A');
    EXPECT_EQ(tovi_sim::run_for(30), RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::display_owner(), hands_over ? DisplayOwner::kCnc : DisplayOwner::kUser);
  });
}

INSTANTIATE_TEST_SUITE_P(Screens, ZeroKeyTest,
                         ::testing::Values(ZeroKeyCase{"Fatal", false, false},
                                           ZeroKeyCase{"Memory", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MemoryCase {
  const char* name;
  int kind;
  // Printed unchanged for kind 3, so it brings its own line end; kind 2 drops it, and kind 1 has a
  // fixed sentence instead.
  const char* detail;
  // Selects the wording of the lines after the message, not the message itself.
  std::uint16_t unit;
  const char* text;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class MemoryScreenTest : public FatalTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryScreenTest, ConsoleTextByKindAndUnit) {
  const MemoryCase& c = GetParam();
  // Two paths, although one user screen is expected below and path 1 has to be selected again at
  // the end.
  cnc_with_paths(2);
  tovi_sim::set_unit_type(c.unit);
  in_child([&c] {
    tovi_sim::start_task(1, [&c] { memory_fatal_screen(c.kind, c.detail); });
    ASSERT_EQ(tovi_sim::run_until([] { return !tovi_sim::soft_keys().empty(); }, 200),
              RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::console_text(), c.text);
    EXPECT_EQ(tovi_sim::user_screens(), std::vector<std::int32_t>{kErrorUserScreen});
    EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
    tovi_sim::touch(5, 5);
    EXPECT_EQ(
        tovi_sim::run_until([] { return tovi_sim::display_owner() == DisplayOwner::kCnc; }, 20),
        RunStatus::kConditionHeld);
  });
}

// Macros and not constants, because only literals join at compile time into the single string each
// row needs.
#define QV_VGA_TAIL                                                              \
  "\nTouch any place on this screen to switch to the NC screen.\n"               \
  "If you want to return to this screen again, push the soft key displayed as\n" \
  "\"QUVANE\" in the SYSTEM screen.\n"                                           \
  "QV Driver:RK64-09.7\n"
// Differs from the other tail in wording and in the blank line before the driver version, so the
// two cannot share their text.
#define QV_XGA_TAIL                                                               \
  "\nTouch any place on the screen to escape to the NC screen.\n"                 \
  "If you want to return to this screen, push the Soft-KEY as \"QUVANE\" of the " \
  "SYSTEM screen.\n\n"                                                            \
  "QV Driver:RK64-09.7\n"

// Kind 2 stands for the kinds without a message of their own: the heading is followed directly by
// the tail.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MemoryScreenTest,
    ::testing::Values(
        MemoryCase{
            "Shortage", 1, "", tovi_sim::kUnitVga,
            "** FATAL ERROR OCCURRED IN QUVANE. **\n\n"
            "The D-RAM capacity is insufficient to acquire a new memory block.\n" QV_VGA_TAIL},
        MemoryCase{"ScriptErrorLargeUnit", 3, "RuntimeError: boom\n", tovi_sim::kUnitXga,
                   "** FATAL ERROR OCCURRED IN QUVANE. **\n\nRuntimeError: boom\n" QV_XGA_TAIL},
        MemoryCase{"OtherKind", 2, "not shown", tovi_sim::kUnitVga,
                   "** FATAL ERROR OCCURRED IN QUVANE. **\n" QV_VGA_TAIL}),
    [](const auto& info) { return std::string(info.param.name); });

// The registration copies the list through checked allocation: a heap that
// stays exhausted must not bring the screen back in a loop.
TEST_F(FatalTest, MemoryScreenMeetingAShortageItselfShowsItsTextOnce) {
  cnc_with_paths(1);
  // One user screen, so that the registration has a list to copy and really asks for memory.
  static std::int32_t codes[2] = {0x1203, 0};
  user_scrn_count = 1;
  user_scrn_codes = codes;
  in_child([] {
    // From here on each checked allocation fails. It is set inside the child, so the parent's heap
    // is not affected.
    tovi_sim::fail_allocations_after(0);
    tovi_sim::start_task(1, [] { memory_fatal_screen(kFatalMemory, ""); });
    // Waits for the last line of the text and not for the soft key as the other cases do, because
    // the registration has no memory for its copy of the list.
    ASSERT_EQ(tovi_sim::run_until([] { return console_has("QV Driver:"); }, 200),
              RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::run_for(20), RunStatus::kConditionHeld);
    const std::string text = tovi_sim::console_text();
    // The first and the last position are equal when the heading is there once; a second showing
    // would move the last one further on.
    EXPECT_EQ(text.find("FATAL ERROR"), text.rfind("FATAL ERROR"));
    // Even with the heap exhausted, the operator must still be able to reach the CNC screen.
    tovi_sim::touch(5, 5);
    EXPECT_EQ(
        tovi_sim::run_until([] { return tovi_sim::display_owner() == DisplayOwner::kCnc; }, 20),
        RunStatus::kConditionHeld);
  });
}

}  // namespace
