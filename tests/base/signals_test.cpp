// Tests of signal references and PMC access against the simulated PMC: signal
// reads of both kinds with inversion and read errors, bit operations shown by
// the PMC's write log, the MDI/touch signal and the PMC area image refresh.
#include "base/signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/call_layer.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Area codes by place in the letter order that AreaLettersByCode checks.
constexpr int kAreaG = 0;
constexpr int kAreaR = 5;
constexpr int kAreaD = 9;

// Counts the PMC range calls in the simulator's call trace, writes as well as reads. An
// f_pmc_getdtailerr entry sets the count back to 0, so what remains is the number since the last
// mark(). The name is all that follows the first blank of a line.
int pmc_reads_since_mark() {
  int n = 0;
  for (const std::string& line : tovi_sim::last_calls()) {
    const std::string name = line.substr(line.find(' ') + 1);
    if (name == "f_pmc_getdtailerr") n = 0;
    if (name == "f_pmc_rdpmcrng" || name == "f_pmc_wrpmcrng") ++n;
  }
  return n;
}

// Leaves a recognisable entry in the call trace; the detail it fetches is not used. If the code
// under test made the same call, the count would start again there.
void mark() {
  std::int16_t detail[2];
  f_pmc_getdtailerr(detail);
}

// Makes one byte address fail with the given code. Reads and writes are chosen apart, because a
// bit operation does both and each half needs its own failure test.
void inject(int area, std::uint32_t address, bool reads, bool writes, std::int16_t code) {
  tovi_sim::PmcFault f;
  f.area = area;
  f.first = f.last = address;
  f.reads = reads;
  f.writes = writes;
  f.code = code;
  tovi_sim::pmc_inject(f);
}

class SignalsTest : public ::testing::Test {
 protected:
  // The last result and the touch state are globals, so each test starts from known values
  // whatever ran before it.
  void SetUp() override {
    tovi_sim::reset();
    pmc_last_result = 0;
    MDITouchSignal = {kPmcSignalNone, 0, 0};
    MDITouchtime = 0;
  }
  void TearDown() override {
    MDITouchSignal = {kPmcSignalNone, 0, 0};
    tovi_sim::reset();
  }
  static std::vector<tovi_sim::PmcWrite> writes() { return tovi_sim::pmc_write_log(); }
};

// The type may carry a PMC unit in its thousands: 2009 is area 9 (D) on unit 2, while a plain 9
// leaves the unit out.
SignalLocation pmc_loc(int type, int address) {
  return SignalLocation::pmc_at(pmc_addr_pack(type, address));
}

// ---- signal bytes -----------------------------------------------------------------

struct ReadRow {
  const char* what;
  // The low two bits are the kind, 1 for memory and 2 for PMC; bit 2 (value 4) asks for inversion.
  // So 5 is inverted memory and 6 is an inverted PMC byte.
  std::uint8_t flags;
  bool pmc;            // location R10 (else a one-byte variable holding 0x5A)
  std::uint8_t value;  // PMC byte R10
  bool fail;           // the PMC read fails
  std::uint8_t expected;
};

// Lets GoogleTest name the failing row by its text.
std::ostream& operator<<(std::ostream& os, const ReadRow& r) { return os << r.what; }

class ReadSignalTest : public SignalsTest, public ::testing::WithParamInterface<ReadRow> {
 protected:
  void SetUp() override { SignalsTest::SetUp(); }
};

TEST_P(ReadSignalTest, GivesTheByteInvertedOnRequest) {
  const ReadRow& r = GetParam();
  // Differs from the PMC values in the rows, so a result shows which source was read.
  std::uint8_t variable = 0x5A;
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 10, r.value));
  if (r.fail) inject(kAreaR, 10, true, true, 3);
  const SignalLocation loc = r.pmc ? pmc_loc(kAreaR, 10) : SignalLocation::memory(&variable, 1);
  // Both entries must agree on every row, the failing ones included.
  EXPECT_EQ(read_signal(r.flags, &loc), r.expected);
  EXPECT_EQ(read_signal_byte(r.flags, &loc), r.expected);
}

// Inversion applies only to a byte that was really read: 0x5A gives 0xA5 and 0x00 gives 0xFF. A
// failed read or a bad kind gives 0 even with the invert bit, since a complemented 0 would look
// like a signal with all bits on.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadSignalTest,
    ::testing::Values(ReadRow{"memory", 1, false, 0, false, 0x5A},
                      ReadRow{"memory inverted", 5, false, 0, false, 0xA5},
                      ReadRow{"pmc", 2, true, 0x01, false, 0x01},
                      ReadRow{"pmc inverted", 6, true, 0x01, false, 0xFE},
                      ReadRow{"pmc inverted zero", 6, true, 0x00, false, 0xFF},
                      ReadRow{"pmc error", 2, true, 0x01, true, 0},
                      ReadRow{"pmc error inverted", 6, true, 0x01, true, 0},
                      ReadRow{"kind 0", 0, true, 0x01, false, 0},
                      ReadRow{"kind 0 inverted", 4, true, 0x01, false, 0},
                      ReadRow{"kind 3", 7, true, 0x01, false, 0},
                      // A kind that does not match what the location holds reads nothing.
                      ReadRow{"pmc kind on a variable", 2, false, 0, false, 0},
                      ReadRow{"memory kind on a pmc address", 1, true, 0x01, false, 0}));

TEST_F(SignalsTest, SignalOnMasksTheByteAndFlagsZeroReadsNothing) {
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 10, 0x01));
  SignalRef ref{pmc_loc(kAreaR, 10), 0, 0x01};
  // Nonzero at the start, so the 0 expected below shows that the output is written even when
  // nothing is read.
  std::uint8_t out = 0xEE;
  mark();
  EXPECT_EQ(signal_is_on(&ref, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(pmc_reads_since_mark(), 0);

  ref.flags = kSignalPmc;
  EXPECT_EQ(signal_is_on(&ref, &out), 1);
  // The output is the byte after inversion and masking. With inversion, 0x01 becomes 0xFE, and the
  // mask 0x01 leaves 0.
  EXPECT_EQ(out, 0x01);
  // Inverted: off while the bit is set, on while it is clear.
  ref.flags = kSignalPmc | kSignalInvert;
  EXPECT_EQ(signal_is_on(&ref, &out), 0);
  EXPECT_EQ(out, 0);
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 10, 0x00));
  // The byte 0x00 inverts to 0xFF and the mask leaves 1. The output pointer may be null when only
  // the answer matters.
  EXPECT_EQ(signal_is_on(&ref, nullptr), 1);
  // A failed read is off whatever the mask and the invert bit.
  inject(kAreaR, 10, true, false, -1);
  // The widest mask would catch any bit if the 0 of the failed read were inverted to 0xFF.
  ref.mask = 0xFF;
  EXPECT_EQ(signal_is_on(&ref, &out), 0);
  EXPECT_EQ(out, 0);
}

// ---- words and longs ------------------------------------------------------------------

// Both entries of the word (long) reader are one operation: for every case
// they give the same signed value, 0x8001 included.
TEST_F(SignalsTest, WordAndLongEntriesGiveTheSameSignedValueNeverInverted) {
  // A variable at an odd address is read byte for byte.
  alignas(4) std::uint8_t area[8] = {0, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0, 0};
  // Bytes 0xFE 0xFF, low byte first, make 0xFFFE, which is -2 as a signed word. The long starts
  // one byte later: FF 00 00 80 makes 0x800000FF.
  const SignalLocation mem_word = SignalLocation::memory(area + 1, 2);
  const SignalLocation mem_long = SignalLocation::memory(area + 2, 4);
  const SignalLocation mem_small = SignalLocation::memory(area, 1);  // too small: 0

  // PMC words and longs, on unit 2 through the thousands of the type.
  ASSERT_TRUE(tovi_sim::pmc_define_unit(2, {}));
  ASSERT_TRUE(tovi_sim::pmc_set_word(2, kAreaD, 300, 0x8001));
  ASSERT_TRUE(tovi_sim::pmc_set_word(2, kAreaD, 302, 0x7FFF));
  ASSERT_TRUE(tovi_sim::pmc_set_long(2, kAreaD, 400, 0xFFFFFFF0u));
  const SignalLocation pmc_word = pmc_loc(2000 + kAreaD, 300);
  const SignalLocation pmc_word2 = pmc_loc(2000 + kAreaD, 302);
  const SignalLocation pmc_long = pmc_loc(2000 + kAreaD, 400);

  struct WordCase {
    const char* what;
    std::uint8_t flags;
    const SignalLocation* location;
    std::int16_t expected;
  };
  // If inversion were applied, 0xFFFE would come out as 1 and 0x8001 as 0x7FFE. The expected
  // values are the plain words: 0x8001 is -32767.
  const WordCase words[] = {
      {"memory 0xFFFE, invert ignored", kSignalMemory | kSignalInvert, &mem_word, -2},
      {"memory too small", kSignalMemory, &mem_small, 0},
      {"PMC 0x8001", kSignalPmc, &pmc_word, static_cast<std::int16_t>(0x8001)},
      {"PMC 0x8001, invert ignored", kSignalPmc | kSignalInvert, &pmc_word, -32767},
      {"PMC 0x7FFF", kSignalPmc, &pmc_word2, 0x7FFF},
      {"kind 0", 0, &pmc_word, 0},
      {"kind 3", 3, &pmc_word, 0},
  };
  for (const WordCase& c : words) {
    EXPECT_EQ(read_signal_word(c.flags, c.location), c.expected) << c.what;
    EXPECT_EQ(get_signal_word(c.flags, c.location), c.expected) << c.what;
  }

  struct LongCase {
    const char* what;
    std::uint8_t flags;
    const SignalLocation* location;
    std::int32_t expected;
  };
  // The two-byte variable is too small for a long and gives 0, so no bytes past its end are read.
  const LongCase longs[] = {
      {"memory 0x800000FF", kSignalMemory, &mem_long, static_cast<std::int32_t>(0x800000FFu)},
      {"memory too small", kSignalMemory, &mem_word, 0},
      {"PMC 0xFFFFFFF0, invert ignored", kSignalPmc | kSignalInvert, &pmc_long, -16},
      {"kind 3", 3, &pmc_long, 0},
  };
  for (const LongCase& c : longs) {
    EXPECT_EQ(read_signal_long(c.flags, c.location), c.expected) << c.what;
    EXPECT_EQ(get_signal_long(c.flags, c.location), c.expected) << c.what;
  }
  // The reads above went to unit 2, and each access must leave unit 1 selected again for other
  // callers.
  EXPECT_EQ(tovi_sim::pmc_current_unit(), 1);

  // A PMC read error gives 0 through both entries.
  inject(kAreaD, 300, true, false, 3);
  EXPECT_EQ(read_signal_word(kSignalPmc, &pmc_word), 0);
  EXPECT_EQ(get_signal_word(kSignalPmc, &pmc_word), 0);
}

// ---- comparing references ----------------------------------------------------------------

TEST_F(SignalsTest, ReferencesDifferByKindAndLocationNotByInversion) {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  const SignalLocation la = SignalLocation::memory(&a, 1);
  const SignalLocation lb = SignalLocation::memory(&b, 1);
  const SignalLocation p1 = pmc_loc(kAreaR, 10);
  const SignalLocation p2 = pmc_loc(kAreaR, 11);
  const SignalLocation p3 = pmc_loc(1000 + kAreaR, 10);
  // Flags 1 and 5 differ only in the invert bit and name the same variable, so the references
  // count as equal.
  EXPECT_EQ(signal_ref_differs(1, &la, 5, &la), 0);
  EXPECT_EQ(signal_ref_differs(1, &la, 1, &lb), 1);
  EXPECT_EQ(signal_ref_differs(2, &p1, 6, &p1), 0);
  EXPECT_EQ(signal_ref_differs(2, &p1, 2, &p2), 1);
  // Type 1005 and type 5 compare as different although area and address agree; the unit digits are
  // part of the location.
  EXPECT_EQ(signal_ref_differs(2, &p1, 2, &p3), 1);
  EXPECT_EQ(signal_ref_differs(1, &la, 2, &p1), 1);
  // Two references with flags 0 are equal wherever they point. Kind 0 with the invert bit set
  // differs from flags 0, and kind 3 differs even from itself.
  EXPECT_EQ(signal_ref_differs(0, &la, 0, &p1), 0);
  EXPECT_EQ(signal_ref_differs(4, &la, 0, &la), 1);
  EXPECT_EQ(signal_ref_differs(3, &la, 3, &la), 1);
  EXPECT_EQ(signal_kind(6), 2);
}

TEST_F(SignalsTest, AreaLettersByCode) {
  // The letters of the areas in code order; lower case and other letters
  // name no area.
  const char letters[] = "GFYXARTKCDMNEZ";
  // The index in the string is the expected code, for example 5 for 'R'. The loop stops at the
  // terminator, so the character 0 is checked on its own below; a search that counted the
  // terminator would return 14 for it.
  for (int code = 0; letters[code] != '\0'; ++code) {
    EXPECT_EQ(pmc_letter_to_type(letters[code]), code) << letters[code];
  }
  EXPECT_EQ(pmc_letter_to_type('g'), -1);
  EXPECT_EQ(pmc_letter_to_type('Q'), -1);
  EXPECT_EQ(pmc_letter_to_type(0), -1);
}

// ---- bit operations, shown by the write log ---------------------------------------------------

TEST_F(SignalsTest, BitSetAndClearWriteTheByteBackEvenWhenUnchanged) {
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 100, 0x01));
  const PmcSignalDesc bit3{kAreaR, 100, 3};
  EXPECT_EQ(pmc_bit_test(&bit3), 0);
  EXPECT_EQ(pmc_bit_set(&bit3), 1);
  EXPECT_EQ(pmc_bit_test(&bit3), 1);
  // The bit is on already, yet the byte is written again. The log shows 0x09 twice (0x01 plus bit
  // 3, 0x08) and then 0x01 after the clear.
  EXPECT_EQ(pmc_bit_set(&bit3), 1);
  EXPECT_EQ(pmc_bit_clear(&bit3), 1);
  const auto log = writes();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& w : log) {
    EXPECT_EQ(w.area, kAreaR);
    EXPECT_EQ(w.address, 100u);
    EXPECT_EQ(w.data_type, 0);
  }
  EXPECT_EQ(log[0].value, 0x09u);
  EXPECT_EQ(log[1].value, 0x09u);
  EXPECT_EQ(log[2].value, 0x01u);
  EXPECT_EQ(pmc_last_result, 0);
}

TEST_F(SignalsTest, NotConfiguredBitsAnswerAtOnce) {
  const PmcSignalDesc none{kPmcSignalNone, 100, 3};
  // A stale code from an earlier call; it must be gone after these calls, though none of them
  // reaches the PMC.
  pmc_last_result = 7;
  mark();
  // Setting or clearing a bit that is not configured counts as done, so callers need no check of
  // their own; reading it gives 0.
  EXPECT_EQ(pmc_bit_set(&none), 1);
  EXPECT_EQ(pmc_bit_clear(&none), 1);
  EXPECT_EQ(pmc_bit_test(&none), 0);
  EXPECT_EQ(pmc_read_word(&none), 0);
  pmc_write_word(&none, 5);
  EXPECT_EQ(pmc_last_result, 0);
  EXPECT_EQ(pmc_reads_since_mark(), 0);
}

// A type code past 16 bits (from a settings file) names no PMC area: the
// signal is not configured, never cut onto area 9 of unit 0.
TEST_F(SignalsTest, ATypeCodePastSixteenBitsIsNoSignal) {
  // Both values have 9 in their low 16 bits, so a cast to 16 bits would turn either into area D
  // and write to D200.
  for (const std::int32_t type : {65536 + kAreaD, -65536 + kAreaD}) {
    SCOPED_TRACE(type);
    const PmcSignalDesc word{type, 200, 0};
    mark();
    pmc_write_word(&word, 5);
    EXPECT_EQ(pmc_bit_set(&word), 1);
    EXPECT_EQ(pmc_bit_test(&word), 0);
    EXPECT_EQ(pmc_read_word(&word), 0);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(pmc_reads_since_mark(), 0);
  }
}

TEST_F(SignalsTest, BitOperationsFailOnPmcErrorsAndKeepTheCode) {
  const PmcSignalDesc bit{kAreaR, 100, 0};
  // Only reads fail here. The set needs the old byte first, so it returns 0 without writing, and
  // the test answers 0 as for a bit that is off; the kept code -1 tells the two apart.
  inject(kAreaR, 100, true, false, -1);
  EXPECT_EQ(pmc_bit_set(&bit), 0);
  EXPECT_EQ(pmc_bit_test(&bit), 0);
  EXPECT_EQ(pmc_last_result, -1);
  EXPECT_TRUE(writes().empty());
  tovi_sim::pmc_clear_faults();
  // Now the read passes and the write-back fails. The result is 0 with code 3, and the refused
  // write is not in the log.
  inject(kAreaR, 100, false, true, 3);
  EXPECT_EQ(pmc_bit_clear(&bit), 0);
  EXPECT_EQ(pmc_last_result, 3);
  EXPECT_TRUE(writes().empty());
}

TEST_F(SignalsTest, BitOfAnotherUnitIsWrittenThereAndTheUnitRestored) {
  ASSERT_TRUE(tovi_sim::pmc_define_unit(2, {}));
  // Type 2005 is area R on unit 2, and bit 7 of an empty byte gives 0x80. The same address on unit
  // 1 must stay 0.
  const PmcSignalDesc bit{2000 + kAreaR, 50, 7};
  EXPECT_EQ(pmc_bit_set(&bit), 1);
  EXPECT_EQ(tovi_sim::pmc_get_byte(2, kAreaR, 50), 0x80);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 50), 0x00);
  const auto log = writes();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].unit, 2);
  EXPECT_EQ(tovi_sim::pmc_current_unit(), 1);
}

TEST_F(SignalsTest, WordWriteKeepsTheLow16BitsAndReadsBack) {
  const PmcSignalDesc word{kAreaD, 200, 0};
  // 0x12345 does not fit in a word; the upper part is dropped and 0x2345 is written.
  pmc_write_word(&word, 0x12345);
  const auto log = writes();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].data_type, 1);
  EXPECT_EQ(log[0].address, 200u);
  EXPECT_EQ(log[0].value, 0x2345u);
  EXPECT_EQ(pmc_read_word(&word), 0x2345);
  inject(kAreaD, 200, true, true, 3);
  EXPECT_EQ(pmc_read_word(&word), 0);
  EXPECT_EQ(pmc_last_result, 3);
  // The write returns nothing, so pmc_last_result is the only sign that it failed.
  pmc_write_word(&word, 1);
  EXPECT_EQ(pmc_last_result, 3);
  EXPECT_EQ(writes().size(), 1u);
}

TEST_F(SignalsTest, KeepEntriesKeepTheirResult) {
  PmcBlock<1> blk{};
  // R ends at 7999, so address 8000 is refused with 3. The code is both returned and kept in
  // pmc_last_result.
  EXPECT_EQ(pmc_read_keep(kAreaR, kPmcDataByte, 8000, 8000, kPmcBlockByteLength, &blk), 3);
  EXPECT_EQ(pmc_last_result, 3);
  // The head names area, data type, first and last address. The good write that follows replaces
  // the kept 3 by 0.
  blk.head = {kAreaR, 0, 10, 10};
  EXPECT_EQ(pmc_write_keep(kPmcBlockByteLength, &blk), 0);
  EXPECT_EQ(pmc_last_result, 0);
}

// ---- the MDI/touch signal
// ------------------------------------------------------------------------

TEST_F(SignalsTest, MdiTouchSignalSetsAndClearsTheBitAndNotesTheTime) {
  MDITouchSignal = {kAreaG, 5, 2};
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaG, 5, 0x81));
  mdi_touch_signal(1);
  // Bit 2 is 0x04, so 0x81 becomes 0x85 and the other bits stay as they were.
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaG, 5), 0x85);
  // The time noted is the clock at the moment of switching on. The comparison relies on the
  // simulated clock standing still between the two calls.
  EXPECT_EQ(static_cast<std::uint32_t>(MDITouchtime), f_clock());
  mdi_touch_signal(0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaG, 5), 0x81);
  EXPECT_EQ(MDITouchtime, 0);
  EXPECT_EQ(writes().size(), 2u);
}

TEST_F(SignalsTest, MdiTouchSignalWithBit8WritesTheByteUnchanged) {
  // Bit 8 would be 0x100, which is outside the byte. The byte 0x42 is therefore written back as it
  // was, and the time is noted all the same.
  MDITouchSignal = {kAreaG, 5, 8};
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaG, 5, 0x42));
  mdi_touch_signal(1);
  const auto log = writes();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].value, 0x42u);
  EXPECT_NE(MDITouchtime, 0);
}

TEST_F(SignalsTest, MdiTouchSignalAtClockZeroIsStillNotedAsOn) {
  // A noted time of 0 means "off", so a touch at clock 0 is noted as 1.
  tovi_sim::set_clock(0);
  MDITouchSignal = {kAreaG, 5, 0};
  mdi_touch_signal(1);
  EXPECT_EQ(MDITouchtime, 1);
}

TEST_F(SignalsTest, MdiTouchSignalDoesNothingUnconfiguredOrUnreadable) {
  mark();
  mdi_touch_signal(1);
  EXPECT_EQ(pmc_reads_since_mark(), 0);
  MDITouchSignal = {kAreaG, 5, 0};
  // The signal is configured now, but its byte can't be read: nothing is written back, and the
  // time stays 0 so that the signal doesn't count as on.
  inject(kAreaG, 5, true, false, -1);
  mdi_touch_signal(1);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(MDITouchtime, 0);
}

// ---- PMC area image
// ---------------------------------------------------------------------------------

TEST_F(SignalsTest, ImageRefreshStopsAtARowOfLengthZero) {
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 20 + i, 0x10 + i));
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaD, 0, 0x77));
  // A row holds the first address in its third field, then the byte count, then the offset in the
  // image. The first copies R20 to R23 to offset 0. The count 0 in the second ends the list, so
  // the third is not reached although it is valid.
  const PmcAreaRow rows[3] = {{kAreaR, 0, 20, 4, 0}, {kAreaD, 0, 0, 0, 4}, {kAreaD, 0, 0, 2, 4}};
  std::array<std::uint8_t, 6> image;
  // Filler that can't be mistaken for PMC data: bytes 4 and 5 must still hold it, so no row after
  // the end mark was copied or zeroed.
  image.fill(0xEE);
  std::array<std::uint8_t, 6 + 8> work{};
  EXPECT_EQ(pmc_rows_refresh(rows, 3, work.data(), image.data()), 1);
  EXPECT_EQ(image, (std::array<std::uint8_t, 6>{0x10, 0x11, 0x12, 0x13, 0xEE, 0xEE}));
}

TEST_F(SignalsTest, ImageRowThatCannotBeReadIsZeroedAndTheNextIsDone) {
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaD, 1, 0x77));
  // One bad byte inside R20 to R23 fails the whole row, so all four of its image bytes become 0
  // and no stale value remains.
  inject(kAreaR, 21, true, false, 3);
  const PmcAreaRow rows[2] = {{kAreaR, 0, 20, 4, 0}, {kAreaD, 0, 0, 2, 4}};
  std::array<std::uint8_t, 6> image;
  image.fill(0xEE);
  std::array<std::uint8_t, 6 + 8> work{};
  // The result 0 reports that some row failed, yet the second row is still copied: D0 is 0 and D1
  // is 0x77, at offsets 4 and 5.
  EXPECT_EQ(pmc_rows_refresh(rows, 2, work.data(), image.data()), 0);
  EXPECT_EQ(image, (std::array<std::uint8_t, 6>{0, 0, 0, 0, 0x00, 0x77}));
  // With no row list there is nothing to refresh, and that counts as success whatever the row
  // count says.
  EXPECT_EQ(pmc_rows_refresh(nullptr, 2, work.data(), image.data()), 1);
}

}  // namespace
