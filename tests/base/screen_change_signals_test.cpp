// Tests of the screen-change signals against the simulated PMC: the inhibit
// threshold, the automatic-change handshake and its words, shown by PMC
// memory and the write log.
#include "base/screen_change_signals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "base/screen_lists.h"
#include "base/sram.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaR = 5;
constexpr int kAreaD = 9;

// Request R10.0, acknowledge R10.1, key mode R11.2, ready R11.3, requested
// numbers from D100, responses from D200; action information mode R12.0 and
// touch R12.1; inhibit byte R13.
class ScreenChangeTest : public ::testing::Test {
 protected:
  // Each signal is given as area, address and bit; the inhibit signal has a threshold in place of
  // the bit. The last two words are cleared because together they hide the request and acknowledge
  // bits.
  void SetUp() override {
    tovi_sim::reset();
    dramAutoChgCntl.enabled = 1;
    autochg_sig[kAutoChgRequest] = {kAreaR, 10, 0};
    autochg_sig[kAutoChgAck] = {kAreaR, 10, 1};
    autochg_sig[kAutoChgScreenNo] = {kAreaD, 100, 0};
    autochg_sig[kAutoChgResponse] = {kAreaD, 200, 0};
    autochg_sig[kAutoChgKeyMode] = {kAreaR, 11, 2};
    autochg_sig[kAutoChgReady] = {kAreaR, 11, 3};
    action_info_sig[kActionInfoMode] = {kAreaR, 12, 0};
    action_info_sig[kActionInfoTouch] = {kAreaR, 12, 1};
    scrn_inhibit_sig = {kAreaR, 13, 5};
    Qvprmcntl[kQvprmSwitchWalk] = 0;
    ctrlnum_info[kCtrlNumTestRunning] = 0;
  }
  // The signal tables are globals that outlive the fixture, so they go back to "not configured";
  // otherwise a later test in the same program would meet these addresses.
  void TearDown() override {
    dramAutoChgCntl.enabled = 0;
    for (int i = 0; i < kAutoChgSignals; ++i) autochg_sig[i] = {kPmcSignalNone, 0, 0};
    action_info_sig[0] = action_info_sig[1] = {kPmcSignalNone, 0, 0};
    scrn_inhibit_sig = {kPmcSignalNone, 0, 0};
    Qvprmcntl[kQvprmSwitchWalk] = 0;
    ctrlnum_info[kCtrlNumTestRunning] = 0;
    tovi_sim::reset();
  }
  // Puts a byte into PMC memory directly, without an entry in the write log. A failed ASSERT here
  // leaves only this helper, and the calling test goes on.
  static void set(int area, int address, std::uint8_t value) {
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, area, static_cast<std::uint32_t>(address), value));
  }
  // Makes reads of one byte address fail with code 3 while writes still pass, so a write made
  // after a failed read would show in the log.
  static void fail_reads(int area, int address) {
    tovi_sim::PmcFault f;
    f.area = area;
    f.first = f.last = static_cast<std::uint32_t>(address);
    f.writes = false;
    f.code = 3;
    tovi_sim::pmc_inject(f);
  }
  // Returns a copy, so a log taken earlier doesn't grow; call it again to see later writes.
  static std::vector<tovi_sim::PmcWrite> writes() { return tovi_sim::pmc_write_log(); }
};

// ---- inhibit threshold ----------------------------------------------------------------

struct InhibitRow {
  // Zero or more inhibits when the byte is above the threshold, a negative one when the byte is
  // below its magnitude. The magnitude is cut to 8 bits first: 300 acts as 44, and -257 acts as
  // "below 1".
  std::int32_t threshold;
  std::uint8_t byte;
  int inhibited;
};

// GoogleTest prints this for a failing row. The byte is widened to int because a stream would show
// a uint8_t as a character.
std::ostream& operator<<(std::ostream& os, const InhibitRow& r) {
  return os << "threshold " << r.threshold << " byte " << int{r.byte};
}

class InhibitTest : public ScreenChangeTest, public ::testing::WithParamInterface<InhibitRow> {
 protected:
  void SetUp() override { ScreenChangeTest::SetUp(); }
};

TEST_P(InhibitTest, ComparesTheByteWithTheThreshold) {
  const InhibitRow& r = GetParam();
  // Only the threshold changes; area and address stay at R13 from SetUp().
  scrn_inhibit_sig.threshold = r.threshold;
  set(kAreaR, 13, r.byte);
  EXPECT_EQ(scrn_change_inhibited(), r.inhibited);
}

// Both sides are strict, so a byte equal to the threshold never inhibits: 5 against 5 and 5
// against -5 give 0. For INT32_MIN the low byte of the magnitude is 0 and no byte is below it; one
// higher, the low byte is 255, so byte 0 inhibits.
INSTANTIATE_TEST_SUITE_P(Rows, InhibitTest,
                         ::testing::Values(InhibitRow{5, 6, 1}, InhibitRow{5, 5, 0},
                                           InhibitRow{-5, 4, 1}, InhibitRow{-5, 5, 0},
                                           InhibitRow{0, 1, 1}, InhibitRow{0, 255, 1},
                                           InhibitRow{0, 0, 0}, InhibitRow{-1, 0, 1},
                                           // only the low 8 bits of the threshold count
                                           InhibitRow{300, 45, 1}, InhibitRow{300, 44, 0},
                                           InhibitRow{200, 201, 1},
                                           // the lowest threshold: -t has low byte 0
                                           InhibitRow{INT32_MIN, 0, 0},
                                           InhibitRow{INT32_MIN + 1, 0, 1},
                                           InhibitRow{-257, 0, 1}, InhibitRow{-257, 1, 0}));

TEST_F(ScreenChangeTest, InhibitIsOffUnconfiguredOrUnreadable) {
  set(kAreaR, 13, 200);
  // 200 is above the threshold 5, which proves the signal works before the fault; the zeros after
  // it then come from the failed read and the missing type.
  ASSERT_EQ(scrn_change_inhibited(), 1);
  fail_reads(kAreaR, 13);
  EXPECT_EQ(scrn_change_inhibited(), 0);
  scrn_inhibit_sig.type = kPmcSignalNone;
  EXPECT_EQ(scrn_change_inhibited(), 0);
}

// ---- bits of the action information window --------------------------------------------------

TEST_F(ScreenChangeTest, ActionInfoSignalsReadTheirBits) {
  set(kAreaR, 12, 0x02);
  // The byte 0x02 has just bit 1 set, the touch bit; 0x01 below has just the mode bit. Each read
  // must pick its own bit out of the shared byte.
  EXPECT_EQ(action_info_touch_signal(), 1);
  EXPECT_EQ(action_info_mode_signal(), 0);
  set(kAreaR, 12, 0x01);
  EXPECT_EQ(action_info_touch_signal(), 0);
  EXPECT_EQ(action_info_mode_signal(), 1);
  // Not subject to the automatic change being on.
  dramAutoChgCntl.enabled = 0;
  EXPECT_EQ(action_info_mode_signal(), 1);
  fail_reads(kAreaR, 12);
  EXPECT_EQ(action_info_mode_signal(), 0);
  // Without the fault R12 reads as 0x01 again, so the 0 below can come only from the missing type.
  tovi_sim::pmc_clear_faults();
  action_info_sig[kActionInfoMode].type = kPmcSignalNone;
  EXPECT_EQ(action_info_mode_signal(), 0);
}

// ---- automatic change: handshake bits ---------------------------------------------------------

TEST_F(ScreenChangeTest, RequestAcknowledgeAndKeyModeReadTheirBits) {
  set(kAreaR, 10, 0x01);
  set(kAreaR, 11, 0x04);
  // R10 is 0x01, so bit 0 (request) is on and bit 1 (acknowledge) is off; R11 is 0x04, which is
  // bit 2, the key mode.
  EXPECT_EQ(autochg_req_signal(), 1);
  EXPECT_EQ(autochg_ack_signal(), 0);
  EXPECT_EQ(autochg_key_mode_signal(), 1);
  fail_reads(kAreaR, 10);
  EXPECT_EQ(autochg_req_signal(), 0);
}

TEST_F(ScreenChangeTest, BlockedKeysHideRequestAndAcknowledge) {
  set(kAreaR, 10, 0x03);
  // Both words must be nonzero to block. R10 holds 0x03, so both bits are on in the PMC and a 0
  // can only come from the blocking.
  Qvprmcntl[kQvprmSwitchWalk] = 1;
  ctrlnum_info[kCtrlNumTestRunning] = 1;
  EXPECT_EQ(autochg_req_signal(), 0);
  EXPECT_EQ(autochg_ack_signal(), 0);
  // Either half alone does not block.
  Qvprmcntl[kQvprmSwitchWalk] = 0;
  EXPECT_EQ(autochg_req_signal(), 1);
  Qvprmcntl[kQvprmSwitchWalk] = 1;
  ctrlnum_info[kCtrlNumTestRunning] = 0;
  EXPECT_EQ(autochg_ack_signal(), 1);
}

TEST_F(ScreenChangeTest, AcknowledgeToggleInvertsOnlyItsBit) {
  set(kAreaR, 10, 0xF1);
  autochg_ack_toggle();
  // Bit 1 is flipped by reading the byte, inverting 0x02 and writing the whole byte back: 0xF1
  // becomes 0xF3, and the next call restores 0xF1. The other seven bits must survive because other
  // signals share the byte.
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 10), 0xF3);
  autochg_ack_toggle();
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 10), 0xF1);
  const auto log = writes();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].address, 10u);
  EXPECT_EQ(log[0].value, 0xF3u);
  fail_reads(kAreaR, 10);
  // With the byte unknown there is nothing right to write back, so the toggle gives up and the log
  // stays at two entries.
  autochg_ack_toggle();
  EXPECT_EQ(writes().size(), 2u);
}

TEST_F(ScreenChangeTest, AutomaticChangeOffAnswersZeroAndWritesNothing) {
  dramAutoChgCntl.enabled = 0;
  set(kAreaR, 10, 0x03);
  set(kAreaR, 11, 0x04);
  // The PMC holds live values for the bits and the requested number, so the zeros below are due to
  // the switch and not to empty memory.
  ASSERT_TRUE(tovi_sim::pmc_set_word(1, kAreaD, 100, 1234));
  EXPECT_EQ(autochg_req_signal(), 0);
  EXPECT_EQ(autochg_ack_signal(), 0);
  EXPECT_EQ(autochg_key_mode_signal(), 0);
  autochg_ack_toggle();
  AutoChgRequest rec{};
  // Starts nonzero to show that the number is set to 0 even when nothing is read; callers don't
  // have to preset it.
  std::uint16_t number = 77;
  autochg_read_screen_no(&number, &rec);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(rec.requested[0], 0);
  EXPECT_TRUE(writes().empty());
}

// ---- automatic change: requested and response words
// ------------------------------------------------

TEST_F(ScreenChangeTest, ReadsOneRequestedWordOrEleven) {
  for (int i = 0; i < kAutoChgPositions; ++i) {
    // Words take two bytes each, so position i lies at D100 + 2 * i: position 0 at D100 and
    // position 10 at D120.
    ASSERT_TRUE(
        tovi_sim::pmc_set_word(1, kAreaD, 100 + 2 * i, static_cast<std::uint16_t>(1000 + i)));
  }
  AutoChgRequest rec{};
  // The filler shows which entries get written: in one-number mode entry 1 must still hold 0xEEEE.
  for (auto& w : rec.requested) w = 0xEEEE;
  std::uint16_t number = 0;
  autochg_read_screen_no(&number, &rec);
  EXPECT_EQ(number, 1000);
  EXPECT_EQ(rec.requested[0], 1000);
  EXPECT_EQ(rec.requested[1], 0xEEEE);

  // The flag in the record chooses the mode. All eleven words are then stored, and the number
  // returned is still that of position 0.
  rec.autochg_flags = kAutoChgElevenNumbers;
  autochg_read_screen_no(&number, &rec);
  EXPECT_EQ(number, 1000);
  for (int i = 0; i < kAutoChgPositions; ++i) EXPECT_EQ(rec.requested[i], 1000 + i) << i;
}

TEST_F(ScreenChangeTest, UnreadableRequestedWordGivesNumberZeroAndKeepsTheRecord) {
  fail_reads(kAreaD, 100);
  AutoChgRequest rec{};
  // A failed read reports number 0 but leaves the last requested number in the record, so the two
  // outputs differ on purpose here.
  rec.requested[0] = 55;
  std::uint16_t number = 77;
  autochg_read_screen_no(&number, &rec);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(rec.requested[0], 55);
}

TEST_F(ScreenChangeTest, ResponseZeroAtPositionZeroClearsAllElevenWordsInElevenMode) {
  for (int i = 0; i < kAutoChgPositions; ++i) {
    ASSERT_TRUE(tovi_sim::pmc_set_word(1, kAreaD, 200 + 2 * i, 0xFFFF));
  }
  AutoChgRequest rec{};
  rec.autochg_flags = kAutoChgElevenNumbers;
  // Zero at position 0 is the special case: in eleven mode it clears every response word, one
  // write each, from D200 to D220.
  autochg_write_screen_no(0, 0, &rec);
  for (int i = 0; i < kAutoChgPositions; ++i) {
    EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 200 + 2 * i), 0) << i;
  }
  EXPECT_EQ(writes().size(), 11u);

  tovi_sim::pmc_clear_write_log();
  // A nonzero response at position 0 touches only its own word, even in eleven mode.
  autochg_write_screen_no(5, 0, &rec);
  const auto log = writes();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].address, 200u);
  EXPECT_EQ(log[0].data_type, 1);
  EXPECT_EQ(log[0].value, 5u);
}

TEST_F(ScreenChangeTest, ResponseGoesToTheWordOfItsPosition) {
  AutoChgRequest rec{};
  // Position 3 lies at D200 + 2 * 3 = D206, and -2 is stored as its low 16 bits, 0xFFFE.
  autochg_write_screen_no(-2, 3, &rec);
  autochg_write_screen_no(0, 0, &rec);  // one-number mode: the first word only
  const auto log = writes();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].address, 206u);
  EXPECT_EQ(log[0].value, 0xFFFEu);
  EXPECT_EQ(log[1].address, 200u);
  autochg_sig[kAutoChgResponse].type = kPmcSignalNone;
  autochg_write_screen_no(1, 0, &rec);
  EXPECT_EQ(writes().size(), 2u);
}

// A word area whose words would leave the PMC's byte addresses (the settings
// reader refuses such addresses; the exported control record may still hold
// one): nothing is read or written and no address sum is formed.
TEST_F(ScreenChangeTest, WordAreasLeavingThePmcAreNeitherReadNorWritten) {
  // The whole area must fit, not just its start. A word at 65535 also needs byte 65536, and eleven
  // words from 65530 run to byte 65551. Near the top of int32, adding 2 * i would overflow, so the
  // range has to be checked before the sum.
  const struct {
    std::int32_t address;
    std::uint8_t flags;
  } cases[] = {
      {2147483647, 0}, {2147483646, kAutoChgElevenNumbers},
      {65535, 0},      {65530, kAutoChgElevenNumbers},
      {-2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    autochg_sig[kAutoChgScreenNo].address = c.address;
    AutoChgRequest rec{};
    rec.autochg_flags = c.flags;
    rec.requested[0] = 55;
    std::uint16_t number = 77;
    autochg_read_screen_no(&number, &rec);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(rec.requested[0], 55);
  }
  AutoChgRequest rec{};
  rec.autochg_flags = kAutoChgElevenNumbers;
  for (std::int32_t address : {2147483647, 65535, -2}) {
    SCOPED_TRACE(address);
    autochg_sig[kAutoChgResponse].address = address;
    // The first call is the one that clears all eleven words, the second writes the last position,
    // 20 bytes on. Neither may write even a part that would fit.
    autochg_write_screen_no(0, 0, &rec);
    autochg_write_screen_no(9, 10, &rec);
  }
  EXPECT_TRUE(writes().empty());
}

}  // namespace
