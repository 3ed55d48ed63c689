// MDI keys, function keys, the touch panel and its ring, and the display
// owner of the simulated controller. The test thread plays task 1 out of
// lockstep and moves time with advance(); one case runs a lockstep task 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tovi.h"
#include "tovi_sim.h"

namespace {

using tovi_sim::DisplayOwner;

// The two codes that register_user_screens() hands to the controller. select_user_screen() refuses
// a code outside the registered list, so a test that brings the user screens back by code has to
// register these first.
constexpr std::int32_t kUserScreen = 0x1203;
constexpr std::int32_t kOtherUserScreen = 0x3203;

// Gives a test a freshly reset simulator and a time origin. The test's own thread makes the
// platform calls, so time moves through advance(), a run of 64 polls or a call that waits, and
// now() tells how many ticks that took.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    start_ = tovi_sim::clock();
  }
  std::uint32_t now() const { return tovi_sim::clock() - start_; }

  // Reads every waiting key once a tick for the given ticks, as a screen loop
  // does: {tick since start, code} per key read.
  std::vector<std::pair<std::uint32_t, int>> read_keys_for(std::uint32_t ticks) {
    // Keys are read before the clock moves, so a key pressed just before the call is stamped 0.
    // The inner loop empties the queue in each tick, which keeps a repeat from being held back by
    // an unread key.
    std::vector<std::pair<std::uint32_t, int>> got;
    for (std::uint32_t i = 0; i < ticks; ++i) {
      while (f_kbhit() != 0) got.emplace_back(now(), f_getch());
      tovi_sim::advance(1);
    }
    return got;
  }

  // The whole record text has to match, not a part of it, so these tests depend on the exact
  // wording of the simulator's log.
  static bool logged(const std::string& text) {
    const auto log = tovi_sim::input_log();
    return std::any_of(log.begin(), log.end(),
                       [&](const tovi_sim::InputRecord& r) { return r.text == text; });
  }

  // The runtime registers its user screens at power-on.
  static void register_user_screens() {
    std::int32_t codes[] = {kUserScreen, kOtherUserScreen};
    // An ASSERT in a helper leaves only the helper. If registration fails, the failure is recorded
    // but the calling test carries on.
    ASSERT_EQ(f_crt_setuserscrn(2, codes), 0);
  }

  // The clock's value at reset. press_key_at() and schedule() take absolute ticks, so tests pass
  // start_ plus an offset to them.
  std::uint32_t start_ = 0;
};

// ---- keys ------------------------------------------------------------------------------

TEST_F(InputTest, HeldKeyIsDeliveredAtPressAndThenAtTheRepeatTicks) {
  // A tick is 8 ms here: a 256 ms delay is 32 ticks and a 32 ms interval is 4. A repeat comes only
  // while the key is still down, so a hold of 32 misses the repeat at tick 32 and a hold of 33
  // gets it. With 100 and 50 ms, 12.5 and 6.25 ticks round up to 13 and 7, giving 13, 20 and 27;
  // the next, 34, is past the hold of 30.
  struct Case {
    const char* what;
    int delay_ms, interval_ms;  // 0: f_aux_mdi_repeat never called
    std::uint32_t hold;
    std::vector<std::uint32_t> ticks;  // when getch returns the key
  };
  const Case cases[] = {
      {"no repeat set: one delivery however long", 0, 0, 100, {0}},
      {"single press", 256, 32, 1, {0}},
      {"released at the repeat delay", 256, 32, 32, {0}},
      {"held past the delay", 256, 32, 33, {0, 32}},
      {"held longer: every interval", 256, 32, 45, {0, 32, 36, 40, 44}},
      {"milliseconds round up to ticks", 100, 50, 30, {0, 13, 20, 27}},
      {"a zero interval switches repeat off", 256, 0, 100, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called by hand for each case, since gtest runs it once per test. It clears the repeat
    // setting of the case before, which the case without a repeat depends on, and moves start_ to
    // the new origin.
    SetUp();
    // Both values must be 0 to skip the call. The last case has a delay with a zero interval and
    // still makes it.
    if (c.delay_ms != 0 || c.interval_ms != 0) {
      ASSERT_EQ(f_aux_mdi_repeat(static_cast<std::int16_t>(c.delay_ms),
                                 static_cast<std::int16_t>(c.interval_ms)),
                0);
    }
    ASSERT_TRUE(tovi_sim::press_key(tovi_sim::kKeyDown, c.hold));
    std::vector<std::pair<std::uint32_t, int>> want;
    for (std::uint32_t t : c.ticks) want.emplace_back(t, tovi_sim::kKeyDown);
    EXPECT_EQ(read_keys_for(120), want);
  }
}

TEST_F(InputTest, KeyHeldAndPressScheduledForALaterTick) {
  f_aux_mdi_repeat(256, 32);
  // Pressed at tick 5 and held for 40 ticks, the key is down through tick 44 and up at 45. Repeats
  // fall due from tick 37 on, but the first press was never read, so the queue still has a single
  // 'A'.
  ASSERT_TRUE(tovi_sim::press_key_at(start_ + 5, 'A', 40));
  EXPECT_EQ(tovi_sim::key_held(), 0);
  tovi_sim::advance(5);
  EXPECT_EQ(tovi_sim::key_held(), 'A');
  tovi_sim::advance(39);
  EXPECT_EQ(tovi_sim::key_held(), 'A');
  tovi_sim::advance(1);
  EXPECT_EQ(tovi_sim::key_held(), 0);
  EXPECT_EQ(tovi_sim::keys_queued(), (std::vector<std::uint16_t>{'A'}))
      << "the repeat at tick 37 waits behind the unread press";

  // Key codes run from 1 to 255. Zero cannot be a key because f_getch() returns it for an empty
  // queue.
  EXPECT_FALSE(tovi_sim::press_key(0, 1));
  EXPECT_FALSE(tovi_sim::press_key(256, 1));
}

TEST_F(InputTest, ANewPressEndsTheHoldOfTheKeyBefore) {
  f_aux_mdi_repeat(256, 32);
  // Alone, this hold of 100 ticks would repeat from tick 32. The press at tick 10 ends it, and
  // that key's own hold of one tick is too short to repeat.
  tovi_sim::press_key(tovi_sim::kKeyUp, 100);
  tovi_sim::press_key_at(start_ + 10, tovi_sim::kKeyInput, 1);
  const std::vector<std::pair<std::uint32_t, int>> want = {{0, tovi_sim::kKeyUp},
                                                           {10, tovi_sim::kKeyInput}};
  EXPECT_EQ(read_keys_for(100), want);
}

TEST_F(InputTest, EmptyReadsAreZeroPollsAndOnlyReadsThatTakeAKeyPassNoTime) {
  EXPECT_EQ(f_kbhit(), 0);
  EXPECT_EQ(f_getch(), 0);
  EXPECT_EQ(f_crt_readfkey(), 0);
  // 64 polls in a row make a tick; the three above count.
  for (int i = 0; i < 60; ++i) f_getch();
  EXPECT_EQ(now(), 0u);
  f_kbhit();
  EXPECT_EQ(now(), 1u);

  tovi_sim::press_key('1');
  tovi_sim::press_key('2');
  // Both loops stop one poll short of a tick. Had taking '1' not restarted the count, they would
  // together pass 64 and the clock would read 2.
  for (int i = 0; i < 63; ++i) f_kbhit();
  EXPECT_EQ(f_getch(), '1');  // a plain call: the poll count starts again
  for (int i = 0; i < 63; ++i) f_kbhit();
  EXPECT_EQ(now(), 1u);
  EXPECT_EQ(f_getch(), '2');
  EXPECT_EQ(f_getch(), 0);
}

// Every read of the keys, the function keys or the touch panel is counted:
// a runtime that keeps reading them waits for the operator.
TEST_F(InputTest, ReadsOfKeysAndTouchPanelAreCounted) {
  EXPECT_EQ(tovi_sim::input_reads(), 0u);
  f_kbhit();
  f_getch();
  f_crt_readfkey();
  f_aux_tpl_read(nullptr);
  EXPECT_EQ(tovi_sim::input_reads(), 4u);
  // Waiting and reading the clock are platform calls too, but they leave the count of input reads
  // at 4.
  f_os_wait_tim(1);
  f_clock();
  EXPECT_EQ(tovi_sim::input_reads(), 4u);
}

TEST_F(InputTest, ClearBufferDropsQueuedKeysButAHeldKeyGoesOnRepeating) {
  f_aux_mdi_repeat(256, 32);
  tovi_sim::press_key('X');
  tovi_sim::press_key('Y');
  // This press also ends the hold of 'Y'. Clearing empties the queue but leaves the held key's
  // timing alone, so its repeats still come at ticks 32 and 36; the one due at tick 40 falls on
  // the release.
  tovi_sim::press_key(tovi_sim::kKeyRight, 40);
  EXPECT_EQ(f_aux_mdi_clrbuf(), 0);
  EXPECT_EQ(f_kbhit(), 0);
  EXPECT_EQ(f_getch(), 0);
  const std::vector<std::pair<std::uint32_t, int>> want = {{32, tovi_sim::kKeyRight},
                                                           {36, tovi_sim::kKeyRight}};
  EXPECT_EQ(read_keys_for(50), want);
}

TEST_F(InputTest, AFullBufferDropsFurtherKeys) {
  // The <= makes one press more than the buffer holds. The newest key is dropped and the oldest
  // stays at the front.
  for (std::size_t i = 0; i <= tovi_sim::kKeyBufferSize; ++i) {
    tovi_sim::press_key(static_cast<std::uint16_t>('a' + i % 26));
  }
  EXPECT_EQ(tovi_sim::keys_queued().size(), tovi_sim::kKeyBufferSize);
  EXPECT_EQ(tovi_sim::keys_queued().front(), 'a');
  EXPECT_TRUE(logged("key 103 dropped"));  // the 33rd key, 'a' + 32 % 26
}

TEST_F(InputTest, MdiPutcQueuesAKeyOrPressesACncFunctionKey) {
  EXPECT_EQ(f_aux_mdi_putc('Q'), 0);
  EXPECT_EQ(f_getch(), 'Q');

  // The low byte is a letter that picks the function. The current screen then reads as path 1 in
  // the high byte and the function index in the low byte, so index 1 gives 0x101.
  EXPECT_EQ(f_aux_mdi_putc(0x4074), 0);  // 't': PROG, function index 1
  EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kCnc);
  EXPECT_EQ(f_crt_getcurscrn(), 0x101);
  EXPECT_EQ(f_crt_isnewscrn(), 1);
  // f_crt_isnewscrn() answers once per change: reading the 1 clears it.
  EXPECT_EQ(f_crt_isnewscrn(), 0);

  // From here the screen still changes, to 0x107, but the change is not reported.
  tovi_sim::set_cnc_screen_never_reports(true);
  EXPECT_EQ(f_aux_mdi_putc(0x4068), 0);  // 'h': CUSTOM2, index 7
  EXPECT_EQ(f_crt_getcurscrn(), 0x107);
  EXPECT_EQ(f_crt_isnewscrn(), 0);

  f_aux_mdi_putc(0x4041);  // 'A' is no function key: only logged
  EXPECT_EQ(f_crt_getcurscrn(), 0x107);
  EXPECT_EQ(tovi_sim::mdi_putc_log(), (std::vector<std::int16_t>{'Q', 0x4074, 0x4068, 0x4041}));
}

TEST_F(InputTest, FunctionKeysReachReadfkeyOnlyWhileTheUserScreensOwnTheDisplay) {
  // Indexes 0 to 7 are accepted. f_crt_readfkey() returns 232 plus the index, in the order
  // pressed, so 3 and then 0 read as 235 and then 232.
  EXPECT_TRUE(tovi_sim::function_key(3));
  EXPECT_TRUE(tovi_sim::function_key(0));
  EXPECT_FALSE(tovi_sim::function_key(8));
  EXPECT_FALSE(tovi_sim::function_key(-1));
  EXPECT_EQ(f_crt_readfkey(), 235);
  EXPECT_EQ(f_crt_readfkey(), 232);
  EXPECT_EQ(f_crt_readfkey(), 0);
  EXPECT_EQ(f_crt_isnewscrn(), 0) << "the runtime decides what a function key does";

  // Handing the display over reports no new screen by itself, so the 1 read at the end comes from
  // the function key.
  f_crt_setswt(64);
  EXPECT_TRUE(tovi_sim::function_key(4));  // the CNC switches to MESSAGE
  EXPECT_EQ(f_crt_readfkey(), 0);
  EXPECT_EQ(f_crt_getcurscrn(), 0x104);
  EXPECT_EQ(f_crt_isnewscrn(), 1);
}

// ---- display owner -------------------------------------------------------------------------

TEST_F(InputTest, CncScreenReportsOnceAndTakesKeysUntilTheOperatorComesBack) {
  register_user_screens();
  EXPECT_EQ(f_crt_cncscrn(0x103), 0);
  EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kCnc);
  EXPECT_EQ(f_crt_getcurscrn(), 0x103);
  EXPECT_EQ(f_crt_isnewscrn(), 1);
  EXPECT_EQ(f_crt_isnewscrn(), 0);

  tovi_sim::press_key(tovi_sim::kKeyInput);
  // The report of 0x103 has already been read, so the next 1 from f_crt_isnewscrn() can only stem
  // from this key.
  tovi_sim::function_key(2);
  EXPECT_EQ(f_kbhit(), 0);
  EXPECT_EQ(f_getch(), 0);
  EXPECT_TRUE(logged("key 13 -> cnc"));
  EXPECT_EQ(f_crt_isnewscrn(), 1) << "the function key changed the CNC's screen";

  EXPECT_FALSE(tovi_sim::select_user_screen(0x4403)) << "not registered";
  EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kCnc);
  EXPECT_TRUE(tovi_sim::select_user_screen(kOtherUserScreen));
  EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kUser);
  EXPECT_EQ(f_crt_getcurscrn(), kOtherUserScreen);
  EXPECT_EQ(f_crt_isnewscrn(), 1);
  EXPECT_EQ(f_crt_isnewscrn(), 0);
  EXPECT_EQ(f_getch(), 0) << "keys the CNC took stay with it";
  tovi_sim::press_key('7');
  EXPECT_EQ(f_getch(), '7');
}

TEST_F(InputTest, SwitchValuesMoveDisplayAndKeys) {
  register_user_screens();
  EXPECT_EQ(f_crt_setswt(64), 0);
  EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kCnc);
  EXPECT_FALSE(tovi_sim::keys_to_user());
  EXPECT_EQ(f_crt_isnewscrn(), 0) << "handing over reports nothing";

  // This value gives the keys back without the display. A key pressed now still doesn't reach
  // f_kbhit(), because delivery also needs the user screens to own the display.
  EXPECT_EQ(f_crt_setswt(25), 0);
  EXPECT_TRUE(tovi_sim::keys_to_user());
  EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kCnc) << "the CNC screen stays";
  tovi_sim::press_key('1');
  EXPECT_EQ(f_kbhit(), 0);

  tovi_sim::select_user_screen(kUserScreen);
  EXPECT_EQ(f_crt_setswt(0), 0);
  EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kUser);
  EXPECT_EQ(tovi_sim::crt_switch(), 0);
  // Reading '2' first also shows that the '1' pressed under the CNC screen was not kept for the
  // user screens.
  tovi_sim::press_key('2');
  EXPECT_EQ(f_getch(), '2');
}

TEST_F(InputTest, CncScreenCodes) {
  struct Case {
    std::int32_t code;
    std::int16_t result;
  };
  // The high byte is the path and the low byte the function, so 0x0F07 is path 15, function 7. A
  // refused code returns 3, leaves the display with the user screens and reports nothing.
  const Case cases[] = {
      {0x103, 0},                            // path 1, SYSTEM
      {0x0F07, 0},                           // path 15, the last function
      {0x0002, 0},                           // path 0 and 0xF0.. stand for the current path
      {0xF000, 0}, {0xFF05, 0}, {0x108, 3},  // no function 8
      {0x1000, 3},                           // no path 16
      {0xEF00, 3}, {-1, 3},     {0x10000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetUp();
    EXPECT_EQ(f_crt_cncscrn(c.code), c.result);
    EXPECT_EQ(tovi_sim::display_owner(), c.result == 0 ? DisplayOwner::kCnc : DisplayOwner::kUser);
    EXPECT_EQ(f_crt_isnewscrn(), c.result == 0 ? 1 : 0);
  }
}

TEST_F(InputTest, CncScreenThatNeverReports) {
  tovi_sim::set_cnc_screen_never_reports(true);
  // The call succeeds and the display moves at once; only the report is missing. Code that waits
  // for f_crt_isnewscrn() alone would wait for good.
  EXPECT_EQ(f_crt_cncscrn(0x103), 0);
  EXPECT_EQ(tovi_sim::display_owner(), DisplayOwner::kCnc);
  EXPECT_EQ(f_crt_isnewscrn(), 0);
}

TEST_F(InputTest, OpengrWaitsTickByTickUntilTheOperatorSelectsAUserScreen) {
  register_user_screens();
  EXPECT_EQ(f_crt_opengr(), 0);
  EXPECT_TRUE(tovi_sim::graphics_open());
  EXPECT_EQ(f_crt_closegr(), 0);
  EXPECT_EQ(f_crt_closegr(), 0) << "closing twice is fine";
  EXPECT_FALSE(tovi_sim::graphics_open());

  f_crt_cncscrn(0x103);
  // Scheduled before the call because f_crt_opengr() blocks this very thread. It moves the clock
  // itself while it waits, which lets the event at tick 7 run and end the wait.
  tovi_sim::schedule(start_ + 7, [] { tovi_sim::select_user_screen(kUserScreen); });
  EXPECT_EQ(f_crt_opengr(), 0);
  EXPECT_EQ(now(), 7u);
  EXPECT_TRUE(tovi_sim::graphics_open());
  EXPECT_TRUE(tovi_sim::failure().empty());
}

TEST_F(InputTest, OpengrThatNothingCanEndIsADeadlock) {
  f_crt_setswt(64);
  // Nothing is scheduled and no driver runs beside this thread, so the wait can't end. The call
  // gives up with -1 and records the failure instead of hanging.
  EXPECT_EQ(f_crt_opengr(), -1);
  EXPECT_EQ(tovi_sim::failure(), "deadlock: task 1 waits in f_crt_opengr for the user screens");
  EXPECT_FALSE(tovi_sim::graphics_open());
}

TEST_F(InputTest, LockstepTaskWaitingInOpengrLeavesTheRunToTheDriver) {
  register_user_screens();
  bool opened = false;
  std::uint32_t opened_at = 0;
  tovi_sim::start_task(1, [&] {
    f_crt_setswt(64);
    f_crt_opengr();
    opened_at = f_clock();
    // Set last, so that once the driver sees it, opened_at has been written. The endless wait
    // after it parks the task instead of ending it.
    opened = true;
    f_os_wait_tim(-1);
  });
  // Unlike the case above, this wait is no deadlock: the driver can still select a screen between
  // runs, so the 30 ticks pass normally. After the selection the task gets through without using
  // another tick.
  EXPECT_EQ(tovi_sim::run_for(30), tovi_sim::RunStatus::kConditionHeld);
  EXPECT_FALSE(opened);
  EXPECT_EQ(now(), 30u);
  ASSERT_TRUE(tovi_sim::select_user_screen(kUserScreen));
  EXPECT_EQ(tovi_sim::run_until([&] { return opened; }, 10), tovi_sim::RunStatus::kConditionHeld);
  EXPECT_EQ(opened_at, start_ + 30);
}

TEST_F(InputTest, ScreenControlRecordsAndOneShotAnswers) {
  EXPECT_EQ(f_crt_scrchginf(), 0);
  tovi_sim::request_cnc_screen();
  // The request is cleared by being read, so the second call returns 0.
  EXPECT_EQ(f_crt_scrchginf(), 1);
  EXPECT_EQ(f_crt_scrchginf(), 0);

  EXPECT_EQ(f_crt_pcinfo(), 0);
  tovi_sim::set_pcinfo(0x81);
  EXPECT_EQ(f_crt_pcinfo(), 0x81);

  EXPECT_EQ(tovi_sim::crt_mode(), -1);
  EXPECT_EQ(f_crt_setmode(0xF000), 0);
  EXPECT_EQ(tovi_sim::crt_mode(), 0xF000);
  EXPECT_EQ(f_crt_setpalette(-1, 1), 0);
  EXPECT_EQ(f_aux_mdi_altmatrix(1, 8192, 128), 0);
  EXPECT_EQ(f_aux_tpl_invalskey(1), 0);
  EXPECT_TRUE(logged("setpalette -1 1"));
  EXPECT_TRUE(logged("altmatrix 1 8192 128"));
  EXPECT_TRUE(logged("invalskey 1"));

  // A negative count, or a null list with a count above 0, is refused with 2. A count of 0 needs
  // no list and empties the registration, after which 0x0100 can no longer be selected.
  std::int32_t codes[] = {0x0100, 0x3203, 0x0105};
  EXPECT_EQ(f_crt_setuserscrn(-1, codes), 2);
  EXPECT_EQ(f_crt_setuserscrn(1, nullptr), 2);
  EXPECT_EQ(f_crt_setuserscrn(3, codes), 0);
  EXPECT_EQ(tovi_sim::user_screens(), (std::vector<std::int32_t>{0x0100, 0x3203, 0x0105}));
  EXPECT_EQ(f_crt_setuserscrn(0, nullptr), 0);
  EXPECT_TRUE(tovi_sim::user_screens().empty());
  EXPECT_FALSE(tovi_sim::select_user_screen(0x0100));
}

TEST_F(InputTest, SoftKeyLabelsAreRecordedByGroupAndKey) {
  std::int32_t label[12];
  // Labels are 12 cells padded with spaces. The recorded text leaves the padding out and splits a
  // two-byte cell high byte first, so 0x8250 becomes \x82\x50, while the label keeps all 12 cells.
  std::fill(std::begin(label), std::end(label), 32);
  label[0] = 'Q';
  label[1] = 'V';
  label[2] = 0x8250;  // Shift-JIS full-width '1'
  const tovi_userskey def{41, -1, 50, 0, label};
  EXPECT_EQ(f_crt_setuserskey(3, 1, &def), 0);
  label[0] = 'R';
  const tovi_userskey again{41, -1, 50, 0, label};
  EXPECT_EQ(f_crt_setuserskey(3, 1, &again), 0);  // same key: replaced
  const tovi_userskey other{2, -1, 1, 0, label};
  EXPECT_EQ(f_crt_setuserskey(0, 1, &other), 0);

  const auto keys = tovi_sim::soft_keys();
  // Three calls leave two entries because group 3, key 41 was set twice. They come back ordered by
  // group, not by time of the call.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].group, 0);
  EXPECT_EQ(keys[1].group, 3);
  EXPECT_EQ(keys[1].key, 41);
  EXPECT_EQ(keys[1].screen, 50);
  EXPECT_EQ(keys[1].text, "RV\x82\x50");
  EXPECT_EQ(keys[1].label.size(), 12u);

  struct Bad {
    std::int16_t group, mode;
    const tovi_userskey* def;
  };
  // Each bad call breaks one rule: group 0 to 7, mode not 0, a definition present, key not 0. A
  // refusal returns 3 and adds no entry.
  const tovi_userskey key0{0, -1, 1, 0, label};
  for (const Bad& b :
       {Bad{8, 1, &def}, Bad{-1, 1, &def}, Bad{3, 0, &def}, Bad{3, 1, nullptr}, Bad{3, 1, &key0}}) {
    EXPECT_EQ(f_crt_setuserskey(b.group, b.mode, b.def), 3);
  }
  EXPECT_EQ(tovi_sim::soft_keys().size(), 2u);
}

// ---- touch panel and ring -----------------------------------------------------------------

// drmTplQue as the runtime lays it out.
struct Ring {
  // Word 0 is the read index and word 1 the write index; 16 entries of three words (state, x, y)
  // follow, which makes 50 words. Entry 15 starts at word 47. Equal indexes mean empty, so one
  // slot has to stay free and the ring holds 15 entries.
  alignas(4) std::array<std::uint32_t, 50> words{};
  std::uint32_t read() const { return words[0]; }
  std::uint32_t write() const { return words[1]; }
  std::array<std::uint32_t, 3> entry(int n) const {
    return {words[2 + 3 * n], words[3 + 3 * n], words[4 + 3 * n]};
  }
  // The runtime takes every entry there is.
  std::vector<std::array<std::uint32_t, 3>> take_all() {
    std::vector<std::array<std::uint32_t, 3>> got;
    while (words[0] != words[1]) {
      got.push_back(entry(static_cast<int>(words[0])));
      words[0] = (words[0] + 1) % 16;
    }
    return got;
  }
};
// The simulator writes into this memory, so the layout here must have exactly the size it expects.
static_assert(sizeof(Ring) == tovi_sim::kTouchRingBytes);

class TouchTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // The simulator writes straight into ring_, which starts zeroed and so empty. Registration
    // comes after the reset in InputTest::SetUp().
    ASSERT_TRUE(tovi_sim::set_touch_ring(ring_.words.data()));
  }
  Ring ring_;
};

TEST_F(TouchTest, TapWritesAPressAndAReleaseEntry) {
  tovi_sim::touch(100, 200);
  tovi_tpl_report rep{};
  EXPECT_NE(f_aux_tpl_read(&rep), 0);
  EXPECT_EQ(rep.state, 1);
  EXPECT_EQ(rep.x, 100);
  EXPECT_EQ(rep.y, 200);
  EXPECT_NE(f_aux_tpl_read(nullptr), 0);
  // A move is written as another entry with state 1, so this tap takes three entries. The release
  // has no position of its own and carries the last one, 110,205.
  tovi_sim::touch(110, 205);  // the finger moves
  tovi_sim::release();
  EXPECT_EQ(f_aux_tpl_read(&rep), 0);
  EXPECT_EQ(rep.state, 0);
  tovi_sim::release();  // no finger: nothing

  EXPECT_EQ(ring_.read(), 0u);
  EXPECT_EQ(ring_.write(), 3u);
  EXPECT_EQ(ring_.entry(0), (std::array<std::uint32_t, 3>{1, 100, 200}));
  EXPECT_EQ(ring_.entry(1), (std::array<std::uint32_t, 3>{1, 110, 205}));
  EXPECT_EQ(ring_.entry(2), (std::array<std::uint32_t, 3>{0, 110, 205}));
}

TEST_F(TouchTest, UnreadEntriesAreNeverOverwrittenAndTheBacklogFollowsAsRoomAppears) {
  for (int i = 0; i < 10; ++i) {  // 20 entries, the ring holds 15
    tovi_sim::touch(i, 1000 + i);
    tovi_sim::release();
  }
  EXPECT_EQ(ring_.write(), 15u);
  EXPECT_EQ(tovi_sim::touch_backlog(), 5u);
  tovi_sim::advance(3);
  EXPECT_EQ(ring_.write(), 15u) << "no room yet";

  auto got = ring_.take_all();
  EXPECT_EQ(got.size(), 15u);
  // The reader stopped at index 15, so the five waiting entries go to slots 15, 0, 1, 2 and 3, and
  // the write index ends at 4.
  tovi_sim::advance(1);  // the stand-in finds the room at the next tick
  EXPECT_EQ(tovi_sim::touch_backlog(), 0u);
  EXPECT_EQ(ring_.write(), 4u) << "wrapped past entry 15";
  for (const auto& e : ring_.take_all()) got.push_back(e);
  ASSERT_EQ(got.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    // Even entries are presses and odd ones releases, two per tap: entry 15, the first from the
    // backlog, is the release of tap 7 and reads {0, 7, 1007}.
    const std::array<std::uint32_t, 3> want{i % 2 == 0 ? 1u : 0u, std::uint32_t(i / 2),
                                            std::uint32_t(1000 + i / 2)};
    EXPECT_EQ(got[i], want) << "entry " << i;
  }
}

TEST_F(TouchTest, TheRuntimeEmptiesTheRingBySettingBothIndexesToZero) {
  for (int i = 0; i < 3; ++i) tovi_sim::touch(i, i);
  EXPECT_EQ(ring_.write(), 3u);
  // The next entry lands in slot 0, so the simulator has to take its position from the ring's own
  // indexes at each write.
  ring_.words[0] = ring_.words[1] = 0;
  tovi_sim::release();
  EXPECT_EQ(ring_.write(), 1u);
  EXPECT_EQ(ring_.entry(0), (std::array<std::uint32_t, 3>{0, 2, 2}));
}

TEST_F(TouchTest, TouchesGoToTheCncWhileItOwnsTheDisplay) {
  register_user_screens();
  f_crt_cncscrn(0x103);
  tovi_sim::touch(5, 6);
  EXPECT_EQ(f_aux_tpl_read(nullptr), 0);
  tovi_sim::release();
  EXPECT_EQ(ring_.write(), 0u);
  EXPECT_TRUE(logged("touch 5,6 -> cnc"));
  EXPECT_TRUE(logged("release 5,6 -> cnc"));

  // A press the ring got keeps its release: written once the display is back.
  tovi_sim::select_user_screen(kUserScreen);
  tovi_sim::touch(7, 8);
  // The ring already has the press at 7,8. Its release is held back while the CNC owns the
  // display, even as ticks pass, and is written as soon as a user screen is selected, without
  // another tick. The reader thus gets the end of the touch it saw begin.
  f_crt_setswt(64);
  EXPECT_EQ(f_aux_tpl_read(nullptr), 0);
  tovi_sim::release();
  tovi_sim::advance(2);
  EXPECT_EQ(ring_.write(), 1u);
  tovi_sim::select_user_screen(kUserScreen);
  EXPECT_EQ(ring_.write(), 2u);
  EXPECT_EQ(ring_.entry(1), (std::array<std::uint32_t, 3>{0, 7, 8}));
}

TEST_F(TouchTest, RingMustBeWordAligned) {
  // The four spare bytes keep the offset address inside the array with room for a whole ring, so
  // misalignment is the only ground for refusal.
  alignas(4) unsigned char bytes[tovi_sim::kTouchRingBytes + 4] = {};
  EXPECT_FALSE(tovi_sim::set_touch_ring(bytes + 2));
  EXPECT_TRUE(tovi_sim::set_touch_ring(nullptr));
  tovi_sim::touch(1, 1);  // no ring: kept in the backlog
  EXPECT_EQ(tovi_sim::touch_backlog(), 1u);
  EXPECT_EQ(ring_.write(), 0u);
}

}  // namespace
