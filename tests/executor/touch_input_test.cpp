// Touch input: the ring read by the runtime (a resting finger, a release
// kept for the next reader), the scaled layout's coordinates, the pacing of
// the touch check of redraw loops, the key slots and the pressed states.
#include "executor/touch_input_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/env_settings.h"
#include "base/screen_group_rows.h"
#include "base/text_conv.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "executor/power_on_words_internal.h"
#include "executor/touch_ring_internal.h"
#include "executor/touch_switches_internal.h"
#include "loaders/def_reader.h"
#include "loaders/screen_groups.h"
#include "support/screen_fixture.h"

namespace {

constexpr std::int32_t kOff = 0x7fff;

class TouchRingTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    tovi_sim::release();
    touch_ring_empty();
  }
  void TearDown() override {
    touch_ring_empty();
    vga_on_xga = 0;
    loop_records_reset();
    ScreenTablesTest::TearDown();
  }
  // The filling task's part: an entry at the write index, which moves on.
  static void put(std::uint32_t state, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t w = drmTplQue.write;
    drmTplQue.entry[w] = {state, x, y};
    drmTplQue.write = (w + 1) % kTplQueueEntries;
  }
};

TEST_F(TouchRingTest, ARestingFingerIsReportedAgainAndAReleaseCanWait) {
  drmTplQue.read = 15;
  drmTplQue.write = 15;
  put(1, 40, 50);  // entry 15, the write index wraps to 0
  TouchPoint p = {};
  EXPECT_EQ(read_touch(&p, 0), 1);
  EXPECT_EQ(drmTplQue.read, 0u);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 50);
  // Empty ring: the finger still rests.
  p = {};
  EXPECT_EQ(read_touch(&p, 0), 1);
  EXPECT_EQ(p.x, 40);

  put(0, 40, 50);
  p = {-1, -1};
  EXPECT_EQ(read_touch(&p, 1), 0);  // held: the release stays for the next reader
  EXPECT_EQ(drmTplQue.read, 0u);
  EXPECT_EQ(p.x, -1);  // a release leaves the point alone
  EXPECT_EQ(read_touch(&p, 0), 0);
  EXPECT_EQ(drmTplQue.read, 1u);

  touch_ring_empty();
  EXPECT_EQ(drmTplQue.read, 0u);
  EXPECT_EQ(drmTplQue.write, 0u);
  EXPECT_EQ(read_touch(&p, 0), 0);
}

struct ScaleCase {
  std::uint32_t device;
  std::int32_t x;  // device used as x
  std::int32_t y;  // device used as y
};

TEST_F(TouchRingTest, TheScaledLayoutMapsItsMarginsOutsideEverySwitch) {
  vga_on_xga = 1;
  const ScaleCase cases[] = {{32, 0, 5},    {991, 639, kOff}, {992, kOff, kOff}, {31, kOff, 4},
                             {24, kOff, 0}, {743, 474, 479},  {744, 474, kOff},  {0, kOff, kOff}};
  for (const ScaleCase& c : cases) {
    put(1, c.device, c.device);
    TouchPoint p = {};
    ASSERT_EQ(read_touch(&p, 0), 1);
    EXPECT_EQ(p.x, c.x) << c.device;
    EXPECT_EQ(p.y, c.y) << c.device;
  }
  // A unit that converts itself: positions pass unchanged.
  tovi_sim::set_pcinfo(0x80);
  put(1, 992, 744);
  TouchPoint p = {};
  read_touch(&p, 0);
  EXPECT_EQ(p.x, 992);
  EXPECT_EQ(p.y, 744);
  tovi_sim::set_pcinfo(0);
}

TEST_F(TouchRingTest, ThePollLooksAtTheRingEveryThirteenTicks) {
  touch_poll.mode = kTouchPollArm;
  EXPECT_EQ(touch_pending_check(&touch_poll), 0);
  EXPECT_EQ(touch_poll.mode, kTouchPollIdle);
  EXPECT_EQ(touch_pending_check(&touch_poll), 0);  // idle: never interrupts
  touch_poll.mode = kTouchPollActive;
  const std::uint32_t armed = touch_poll.tick;
  put(1, 10, 10);
  tovi_sim::set_clock(armed + 12);
  EXPECT_EQ(touch_pending_check(&touch_poll), 0);  // the old answer
  tovi_sim::set_clock(armed + 13);
  EXPECT_EQ(touch_pending_check(&touch_poll), 1);
  // A loop that was cut short reports so, and the next arm finds the touch.
  EXPECT_EQ(touch_poll_finish(&touch_poll, 1, 3), 1);
  EXPECT_EQ(touch_poll.pass_result, kTouchPassBroken);
  touch_poll.mode = kTouchPollArm;
  EXPECT_EQ(touch_pending_check(&touch_poll), 1);
}

// ---- key slots and pressed states ----

// Group G: screen A, then screen B at position 1; both bind key 136 (cursor
// right), A first; B binds 240 too.
constexpr char kScreenInf[] =
    "1\n"
    "A NULL 0 NULL\n2\nA.crt 0 0\nB.crt 0 0\n"
    "A NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
constexpr char kDefA[] =
    "QV2 0\n5 0 3\nD1 A\nD2 ADATA\n"
    "K1 0 2 NULL 0 PC_BR[1] 0 1 136 10 10 21 31 0\n"
    "K1 0 17 NULL 0 PC_BR[2] 0 1 1 0 0 0 0 -1 1 -1 100 100 139 139 1\n"
    "K1 0 2 NULL 0 PC_BR[1] 1 1 136 50 50 60 60 2\n";
constexpr char kDefB[] =
    "QV2 0\n5 0 2\nD1 B\nD2 BDATA\n"
    "K1 0 2 NULL 0 PC_BR[3] 0 1 136 200 200 300 300 0\n"
    "K1 0 2 NULL 0 PC_BR[3] 1 1 240 -5 -5 0 0 1\n";

class KeySlotTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    QVOutside_MajorVer = 2;
    QVOutside_MinorVer = 7;
    install_container(ContainerBuilder()
                          .member("pmcinfo.txt", "R 0 1999\n")
                          .member("SCREEN.INF", kScreenInf)
                          .member("A.DEF", kDefA)
                          .member("B.DEF", kDefB)
                          .bytes());
    CreatPMCAreaTable();
    CreatPMC_WorkArea();
    CreatPMC_DIOArea();
    ASSERT_EQ(screen_inf_read(), 0);
    SWwatch = watch_;
    for (const char* name : {"A", "B"}) {
      op_scrn = scrn_name_index(name);
      ASSERT_EQ(intdefmk((std::string(name) + ".def").c_str()), 0);
    }
    op_scrn = 0;
  }
  void TearDown() override {
    intenv_opt.opt9 = 0;
    SWwatch = nullptr;  // the fixture's own bytes
    touch_input_reset();
    text_conv_reset();
    screen_group_rows_reset();
    ScreenTablesTest::TearDown();
  }
  static bool bound(std::int16_t key, int x, int y, int pos) {
    TouchPoint c = {};
    std::int16_t p = -1;
    if (key_slot_binding(key_slot_of(key), &c, &p) == 0) return false;
    return c.x == x && c.y == y && p == pos;
  }
  std::uint8_t watch_[kScreens * 100] = {};
};

TEST_F(KeySlotTest, TheFirstSwitchMetKeepsAKeyAndTypeOneHasNoSoftKeys) {
  key_table_build("A", 2);
  EXPECT_TRUE(bound(136, 15, 20, 0));  // centre of the first switch of A
  EXPECT_TRUE(bound(240, -2, -2, 1));  // rounded towards zero
  EXPECT_EQ(key_slot_of(240), 1);
  intenv_opt.opt9 = 1;
  EXPECT_EQ(key_slot_of(240), -1);
  EXPECT_EQ(key_slot_of(136), 12);
  intenv_opt.opt9 = 3;
  EXPECT_EQ(key_slot_of(168), 51);
  intenv_opt.opt9 = 0;

  // Position 1 bound again after its screen changed; position 0 never is.
  key_table_update_pos("A", "B", 1);
  EXPECT_TRUE(bound(136, 15, 20, 0));
  EXPECT_TRUE(bound(240, -2, -2, 1));
  key_table_update_pos("A", "A", 0);
  EXPECT_TRUE(bound(136, 15, 20, 0));
}

TEST_F(KeySlotTest, PressedStatesFollowTheKindOfTheSwitch) {
  TouchSwitch* sw = tsw_cur_switches();
  // An alternate switch left on shows on when its screen is loaded again.
  sw[0].kind = kTswAlternateOne;
  sw[0].state = 1;
  swwatch_init(sw, tsw_cur_switch_count());
  EXPECT_EQ(watch_[0], 1);
  EXPECT_EQ(watch_[1], 1);  // the radio button is on at load
  EXPECT_EQ(pressed_switch, -1);

  tsw_toggle(&sw[0]);
  EXPECT_EQ(sw[0].state, 0);
  EXPECT_EQ(watch_[0], 0);
  // A momentary switch: pressed, then released.
  pressed_switch = 2;
  tsw_toggle_pressed(sw);
  EXPECT_EQ(watch_[2], 1);
  tsw_release_pressed(sw);
  EXPECT_EQ(watch_[2], 0);
  EXPECT_EQ(pressed_switch, -1);
  // A momentary radio button is not released by the release.
  pressed_switch = 1;
  tsw_release_pressed(sw);
  EXPECT_EQ(pressed_switch, 1);
  EXPECT_EQ(watch_[1], 1);
  radio_watch_clear(&sw[1]);
  EXPECT_EQ(watch_[1], 0);
}

// A switch without a watch index is left alone by the toggle: neither its
// state nor any watch byte changes, whatever its kind.
TEST_F(KeySlotTest, ASwitchWithoutAWatchIndexIsLeftAlone) {
  TouchSwitch* sw = tsw_cur_switches();
  swwatch_init(sw, tsw_cur_switch_count());
  const std::vector<std::uint8_t> before(std::begin(watch_), std::end(watch_));
  for (const std::int16_t kind : {kTswMomentary, kTswAlternateTwo, kTswAlternateOne}) {
    for (const std::int16_t state : {0, 1}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " state " + std::to_string(state));
      sw[0].watch = -1;
      sw[0].kind = kind;
      sw[0].state = state;
      tsw_toggle(&sw[0]);
      EXPECT_EQ(sw[0].state, state);
      pressed_switch = 0;
      tsw_toggle_pressed(sw);
      EXPECT_EQ(sw[0].state, state);
      EXPECT_EQ(std::vector<std::uint8_t>(std::begin(watch_), std::end(watch_)), before);
    }
  }
}

}  // namespace

namespace {

// ---- lines of the part action information window ----

class InfoLinesTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    info_line_count = 0;
  }
  void TearDown() override {
    info_line_count = 0;
    std::memset(info_lines, 0, sizeof info_lines);
    SWwatch = nullptr;  // a case may lend bytes of its own
    touch_input_reset();
    ScreenTablesTest::TearDown();
  }
};

TEST_F(InfoLinesTest, LongTextsWrapAndAFullWindowShowsTheOverflow) {
  const int width = ScreenCol - 4;  // 76
  const std::string text(static_cast<std::size_t>(width * 2 + width / 2), 'x');
  info_line_add(text.c_str());
  EXPECT_EQ(info_line_count, 3);
  EXPECT_EQ(std::strlen(info_lines[0]), static_cast<std::size_t>(width));
  EXPECT_EQ(std::strlen(info_lines[2]), static_cast<std::size_t>(width / 2));
  info_line_count = 20;
  info_line_add("more");
  EXPECT_EQ(info_line_count, 20);
  EXPECT_STREQ(info_lines[20], "The number of maximum messages was exceeded.");
  EXPECT_STREQ(path_prefix_text(3), "3:");
  EXPECT_STREQ(path_prefix_text(0), "");
  EXPECT_STREQ(path_prefix_text(10), "");
}

TEST_F(InfoLinesTest, SignalsAreNamedByPathAreaAndAddress) {
  std::int16_t path = -1;
  char letter = 0;
  std::uint16_t address = 0;
  signal_notation(kSignalPmc, &path, &letter, &address,
                  SignalLocation::pmc_at(pmc_addr_pack(2005, 17)));
  EXPECT_EQ(path, 2);
  EXPECT_EQ(letter, 'R');
  EXPECT_EQ(address, 17);
  signal_notation(kSignalPmc, &path, &letter, &address,
                  SignalLocation::pmc_at(pmc_addr_pack(2020, 17)));
  EXPECT_EQ(path, 0);
  EXPECT_EQ(letter, 'z');
  // A watch byte names its watch index.
  std::uint8_t watch[kScreens * 100] = {};
  SWwatch = watch;
  signal_notation(kSignalMemory, &path, &letter, &address,
                  SignalLocation::memory(&watch[100 + 7], 1));
  EXPECT_EQ(letter, 'v');
  EXPECT_EQ(address, 7);
  // A byte of the PMC image names its area and address.
  install_container(ContainerBuilder().member("pmcinfo.txt", "X 0 127\nR 0 1999\n").bytes());
  CreatPMCAreaTable();
  CreatPMC_WorkArea();
  CreatPMC_DIOArea();
  SignalLocation at;
  const std::uint8_t kind = resolve_byte_var("PC_BR[12]", &at);
  signal_notation(kind, &path, &letter, &address, at);
  EXPECT_EQ(letter, 'R');
  EXPECT_EQ(address, 12);
}

}  // namespace
