// PMC units, range transfers with the transfer block, the area list, the
// write log, failure injection, ladder callbacks and PMC address texts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Tests the simulated PMC from two sides: f_pmc_ calls, as a runtime makes them, and tovi_sim
// calls that define units, set memory, inject faults and read the log as the driver. A transfer
// passes a byte block with an 8-byte header in front of the data, and goes to whichever unit is
// selected. The fixture resets the simulation before each test that uses it, and those tests then
// start on unit 1. The constants are area codes, which also index the per-area sizes and
// attributes.
constexpr int kG = 0, kF = 1, kY = 2, kX = 3, kR = 5, kD = 9;

// A transfer block with room for 24 data bytes, filled with a marker.
struct Block {
  // 8 header bytes and 24 data bytes. A transfer longer than that would run past the array, so the
  // ranges used here stay within it.
  std::array<unsigned char, 32> bytes;
  Block() { bytes.fill(0xEE); }
  void* data() { return bytes.data(); }
  // Puts the low byte first whatever the host's byte order. The result is signed, so the bytes FF
  // FF read as -1.
  std::int16_t i16(int off) const {
    return static_cast<std::int16_t>(bytes[off] | bytes[off + 1] << 8);
  }
  // Addresses need this form: 65535 would come out of i16 as -1.
  std::uint16_t u16(int off) const { return static_cast<std::uint16_t>(i16(off)); }
  // Takes an int, so signed codes and unsigned addresses both fit, and stores only the low 16
  // bits: 0xABCD becomes CD, then AB.
  void put16(int off, int v) {
    bytes[off] = static_cast<unsigned char>(v);
    bytes[off + 1] = static_cast<unsigned char>(v >> 8);
  }
  // Lays out area, type, first and last address at offsets 0, 2, 4 and 6. Data starts at offset 8
  // and keeps the 0xEE marker until a test fills it, so a write from an unfilled block stores
  // 0xEE.
  static Block header(int area, int type, int first, int last) {
    Block b;
    b.put16(0, area);
    b.put16(2, type);
    b.put16(4, first);
    b.put16(6, last);
    return b;
  }
};

// Uses no fake env, since these calls report failure by their return code and f_pmc_getdtailerr
// rather than through an env block.
class PmcTest : public ::testing::Test {
 protected:
  void SetUp() override { tovi_sim::reset(); }
  // The length is given apart from the range, so that a test can make the two disagree. The casts
  // let a table of plain ints carry codes such as -1 into the call unchanged.
  static std::int16_t read(int area, int type, int first, int last, int length, Block* b) {
    return f_pmc_rdpmcrng(static_cast<std::int16_t>(area), static_cast<std::int16_t>(type),
                          static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last),
                          static_cast<std::uint16_t>(length), b->data());
  }
};

TEST_F(PmcTest, UnitSelectionChangesWhichMemoryTransfersReach) {
  ASSERT_TRUE(tovi_sim::pmc_define_unit(2, {}));
  tovi_sim::PmcUnitSpec dcs;
  dcs.type = 77;
  ASSERT_TRUE(tovi_sim::pmc_define_unit(9, dcs));
  // Only unit 2 gets 0x5A at R200, so the byte that comes back tells which unit answered.
  ASSERT_TRUE(tovi_sim::pmc_set_byte(2, kR, 200, 0x5A));

  std::int32_t unit = 0;
  ASSERT_EQ(f_pmc_get_current_pmc_unit(&unit), 0);
  EXPECT_EQ(unit, 1) << "unit 1 is current at power-on";
  Block b;
  // The length is 8 header bytes plus one data byte.
  ASSERT_EQ(read(kR, 0, 200, 200, 9, &b), 0);
  EXPECT_EQ(b.bytes[8], 0);

  ASSERT_EQ(f_pmc_select_pmc_unit(2), 0);
  ASSERT_EQ(read(kR, 0, 200, 200, 9, &b), 0);
  EXPECT_EQ(b.bytes[8], 0x5A);
  ASSERT_EQ(f_pmc_get_current_pmc_unit(&unit), 0);
  EXPECT_EQ(unit, 2);

  // Numbers that are no unit, or a unit that is not fitted, leave the selection.
  for (std::int32_t bad : {0, 3, 6, 10, -1}) EXPECT_EQ(f_pmc_select_pmc_unit(bad), 1) << bad;
  // The five refused selections must leave unit 2 current, not fall back to unit 1.
  EXPECT_EQ(tovi_sim::pmc_current_unit(), 2);

  std::int32_t count = 0;
  ASSERT_EQ(f_pmc_get_number_of_pmc(&count), 0);
  EXPECT_EQ(count, 3);
  // -5 marks slots that were not written. Units 1, 2 and 9 fill three of them, and the fourth must
  // keep its mark.
  std::int32_t types[4] = {-5, -5, -5, -5};
  // The count carries the capacity in and the number of filled slots out, so it is set again
  // before the next call.
  count = 4;
  ASSERT_EQ(f_pmc_get_pmc_unit_types(types, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(types[0], 1) << "the type defaults to the unit number";
  EXPECT_EQ(types[1], 2);
  EXPECT_EQ(types[2], 77);
  EXPECT_EQ(types[3], -5);
  count = 1;
  ASSERT_EQ(f_pmc_get_pmc_unit_types(types, &count), 0);
  EXPECT_EQ(count, 1) << "never more slots than the caller offers";

  // Without the current unit every transfer answers "no PMC".
  ASSERT_TRUE(tovi_sim::pmc_remove_unit(2));
  // Unit 1 still exists, yet the read is not passed on to it: the selection stays on the removed
  // unit 2 and the calls answer 1.
  EXPECT_EQ(read(kR, 0, 200, 200, 9, &b), 1);
  Block w = Block::header(kR, 0, 200, 200);
  EXPECT_EQ(f_pmc_wrpmcrng(9, w.data()), 1);
  EXPECT_EQ(f_pmc_rdpmcinfo(-1, b.data()), 1);
}

TEST_F(PmcTest, TransferChecksGiveTheirCodes) {
  tovi_sim::PmcUnitSpec spec;
  spec.sizes[kY] = 0;  // no Y area on this unit
  ASSERT_TRUE(tovi_sim::pmc_define_unit(1, spec));
  const std::uint32_t r_size = tovi_sim::kPmcDefaultSizes[kR];
  const int r_last = static_cast<int>(r_size) - 1;
  // Each row goes through both a read and a write. In this table 2 goes with a length that does
  // not suit the range or item size, 3 with the address range and 4 with the area or data type.
  // The length needed is 8 + last - first + 1, so bytes 10 to 11 need 10 and a length of 9 gives
  // 2.
  struct Case {
    const char* what;
    int area, type, first, last, length;
    std::int16_t code;
  } cases[] = {
      {"one byte, exact block", kR, 0, 10, 10, 9, 0},
      {"block longer than its data", kR, 0, 10, 10, 28, 0},
      {"block one byte short", kR, 0, 10, 11, 9, 2},
      {"header only", kR, 0, 10, 10, 8, 2},
      {"one word", kR, 1, 10, 11, 10, 0},
      {"word range of odd length", kR, 1, 10, 12, 11, 2},
      {"one long", kD, 2, 0, 3, 12, 0},
      {"long block short", kD, 2, 0, 3, 11, 2},
      {"two longs in 24 data bytes", kD, 2, 0, 7, 32, 0},
      {"last byte of the area", kR, 0, r_last, r_last, 9, 0},
      {"past the area", kR, 0, r_last, r_last + 1, 10, 3},
      {"word across the end", kR, 1, r_last, r_last + 1, 10, 3},
      {"first after last", kR, 0, 11, 10, 9, 3},
      {"data type 3", kR, 3, 10, 10, 9, 4},
      {"data type -1", kR, -1, 10, 10, 9, 4},
      {"area code 14", 14, 0, 0, 0, 9, 4},
      {"area code -1", -1, 0, 0, 0, 9, 4},
      {"area missing on the unit", kY, 0, 0, 0, 9, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Block r;
    EXPECT_EQ(read(c.area, c.type, c.first, c.last, c.length, &r), c.code);
    if (c.code != 0) {
      // A fresh block is nothing but markers, so equality also shows that the header was not
      // filled in.
      EXPECT_EQ(r.bytes, Block().bytes) << "a failed read leaves the block";
    }
    Block w = Block::header(c.area, c.type, c.first, c.last);
    // A successful write logs one entry for each item in the range, whatever the block's length:
    // the 28-byte block with one byte adds one entry, and the longs at 0 to 7 add two. That makes
    // 7 entries for the table.
    EXPECT_EQ(f_pmc_wrpmcrng(static_cast<std::uint16_t>(c.length), w.data()), c.code);
  }
  Block w = Block::header(kR, 0, 0, 0);
  // With fewer than 8 bytes the range itself cannot be read, so this is refused for its length
  // although the header in memory is valid.
  EXPECT_EQ(f_pmc_wrpmcrng(7, w.data()), 2) << "no room for the header";
  EXPECT_EQ(f_pmc_rdpmcrng(kR, 0, 0, 0, 9, nullptr), 5);
  EXPECT_EQ(f_pmc_wrpmcrng(9, nullptr), 5);
  // Only the successful writes of the table reached the memory and the log.
  EXPECT_EQ(tovi_sim::pmc_write_log().size(), 1u + 1u + 1u + 1u + 2u + 1u);
}

TEST_F(PmcTest, WordsAndLongsAreLittleEndianInAddressOrder) {
  // Addresses 200 to 203 hold two words, so the length is 8 + 4 = 12.
  Block w = Block::header(kR, 1, 200, 203);
  w.put16(8, 0x1234);
  w.put16(10, 0xABCD);
  ASSERT_EQ(f_pmc_wrpmcrng(12, w.data()), 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kR, 200), 0x34);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kR, 201), 0x12);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kR, 202), 0xABCD);
  // The bytes in address order are 34 12 CD AB. Read as one long with the lowest byte first they
  // give 0xABCD1234.
  EXPECT_EQ(tovi_sim::pmc_get_long(1, kR, 200), 0xABCD1234u);

  ASSERT_TRUE(tovi_sim::pmc_set_long(1, kD, 40, 0x89ABCDEFu));
  Block r;
  ASSERT_EQ(read(kD, 2, 40, 43, 12, &r), 0);
  // A read fills in the header as well: the markers there are replaced by the area, type and range
  // of the call.
  EXPECT_EQ(r.i16(0), kD);
  EXPECT_EQ(r.i16(2), 2);
  EXPECT_EQ(r.u16(4), 40);
  EXPECT_EQ(r.u16(6), 43);
  EXPECT_EQ(r.bytes[8], 0xEF);
  EXPECT_EQ(r.bytes[11], 0x89);
  EXPECT_EQ(r.bytes[12], 0xEE) << "nothing past the data";
  // The same four bytes, EF CD AB 89, now taken as two words. The long's low half comes first.
  ASSERT_EQ(read(kD, 1, 40, 43, 12, &r), 0);
  EXPECT_EQ(r.u16(8), 0xCDEF);
  EXPECT_EQ(r.u16(10), 0x89AB);

  // Addresses are unsigned 16-bit: an area of 64 KiB is reachable to its end.
  tovi_sim::PmcUnitSpec big;
  big.sizes[kD] = tovi_sim::kPmcMaxAreaSize;
  ASSERT_TRUE(tovi_sim::pmc_define_unit(1, big));
  // The last word of the area, at 65534 and 65535. An address handled as signed 16-bit would turn
  // 65534 into -2 and fail here.
  ASSERT_TRUE(tovi_sim::pmc_set_word(1, kD, 65534, 0xBEEF));
  ASSERT_EQ(read(kD, 1, 65534, 65535, 10, &r), 0);
  EXPECT_EQ(r.u16(8), 0xBEEF);
  // One byte more would lie at address 65536, which a 16-bit address cannot reach, so the
  // definition is refused and a reason given.
  big.sizes[kD] = tovi_sim::kPmcMaxAreaSize + 1;
  std::string why;
  EXPECT_FALSE(tovi_sim::pmc_define_unit(1, big, &why));
  EXPECT_NE(why.find("larger than"), std::string::npos) << why;
}

TEST_F(PmcTest, WriteLogHasOneEntryPerItem) {
  // A known start value lets the loop below expect the same tick in each entry.
  tovi_sim::set_clock(5000);
  ASSERT_TRUE(tovi_sim::pmc_define_unit(2, {}));
  Block words = Block::header(kR, 1, 100, 103);
  words.put16(8, 7);
  words.put16(10, 0xFFFF);
  ASSERT_EQ(f_pmc_wrpmcrng(12, words.data()), 0);
  tovi_sim::pmc_set_byte(1, kR, 300, 1);  // the driver's writes are not the runtime's
  ASSERT_EQ(f_pmc_select_pmc_unit(2), 0);
  Block bytes = Block::header(kG, 0, 4, 5);
  bytes.bytes[8] = 0x80;
  bytes.bytes[9] = 0x01;
  ASSERT_EQ(f_pmc_wrpmcrng(10, bytes.data()), 0);
  // Two bytes need a length of 10. The refused write must leave no entry, so the log stays at
  // four.
  Block bad = Block::header(kG, 0, 4, 5);
  ASSERT_EQ(f_pmc_wrpmcrng(9, bad.data()), 2);

  const std::vector<tovi_sim::PmcWrite> log = tovi_sim::pmc_write_log();
  ASSERT_EQ(log.size(), 4u);
  // One row for each expected entry, in call order. The second word is logged at 102, since a word
  // item moves the address on by two.
  const struct {
    int unit, area;
    std::uint32_t address;
    int type;
    std::uint32_t value;
  } want[] = {{1, kR, 100, 1, 7}, {1, kR, 102, 1, 0xFFFF}, {2, kG, 4, 0, 0x80}, {2, kG, 5, 0, 1}};
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].tick, 5000u);
    EXPECT_EQ(log[i].unit, want[i].unit);
    EXPECT_EQ(log[i].area, want[i].area);
    EXPECT_EQ(log[i].address, want[i].address);
    EXPECT_EQ(log[i].data_type, want[i].type);
    EXPECT_EQ(log[i].value, want[i].value);
  }
  // The text leaves out the unit when it is 1 and puts "2:" in front for unit 2, as PMC address
  // texts do.
  EXPECT_EQ(tovi_sim::describe_pmc_write(log[1]), "tick 5000 R102 word 65535");
  EXPECT_EQ(tovi_sim::describe_pmc_write(log[2]), "tick 5000 2:G4 byte 128");
  tovi_sim::pmc_clear_write_log();
  EXPECT_TRUE(tovi_sim::pmc_write_log().empty());
}

TEST_F(PmcTest, InjectedFaultsAnswerForTheirRangeAndRunOut) {
  // Fields not set here keep their defaults: this fault still applies to writes and has no limit
  // on calls, so it answers until the faults are cleared.
  tovi_sim::PmcFault wr;
  wr.area = kR;
  wr.first = 100;
  wr.last = 199;
  wr.reads = false;
  wr.code = 3;
  wr.detail = 42;
  tovi_sim::pmc_inject(wr);
  Block r;
  // Works out the length from the range, as 8 plus the number of bytes: 199 to 205 gives 15. The
  // data is left at 0xEE, so a write that got through would show in memory.
  const auto write_r = [](int first, int last) {
    Block w = Block::header(kR, 0, first, last);
    return f_pmc_wrpmcrng(static_cast<std::uint16_t>(8 + last - first + 1), w.data());
  };
  // One shared byte is enough to meet the fault's range of 100 to 199. The two writes that pass,
  // at 200 and at 90 to 99, stop just outside it.
  EXPECT_EQ(write_r(150, 150), 3);
  EXPECT_EQ(write_r(90, 100), 3) << "a range touching the fault's first byte";
  EXPECT_EQ(write_r(199, 205), 3);
  EXPECT_EQ(write_r(200, 200), 0);
  EXPECT_EQ(write_r(90, 99), 0);
  EXPECT_EQ(read(kR, 0, 150, 150, 9, &r), 0) << "a write fault leaves reads";
  std::int16_t detail[2] = {0, 0};
  ASSERT_EQ(f_pmc_getdtailerr(detail), 0);
  EXPECT_EQ(detail[0], 3) << "the last failure stays after successful calls";
  EXPECT_EQ(detail[1], 42);
  // Still 0, not 0xEE: a write answered by a fault stores nothing.
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kR, 150), 0);

  // Busy for two calls.
  tovi_sim::pmc_clear_faults();
  // No code is set, so the default answer of -1 applies, and reads are covered without being asked
  // for.
  tovi_sim::PmcFault busy;
  busy.area = kX;
  busy.calls = 2;
  tovi_sim::pmc_inject(busy);
  EXPECT_EQ(read(kX, 0, 0, 0, 9, &r), -1);
  EXPECT_EQ(read(kX, 0, 0, 0, 9, &r), -1);
  EXPECT_EQ(read(kX, 0, 0, 0, 9, &r), 0);

  // Busy for five ticks: a polling loop gets through once they have passed.
  busy.calls = 0;
  // With calls at 0 the number of answers is unlimited and only the ticks end the fault.
  busy.ticks = 5;
  tovi_sim::pmc_inject(busy);
  // Nothing in the loop advances the clock, so the polling calls themselves must move it. The cap
  // of 100000 keeps a fault that never ends from hanging the test.
  const std::uint32_t start = tovi_sim::clock();
  int calls = 0;
  while (read(kX, 0, 0, 0, 9, &r) == -1 && calls < 100000) ++calls;
  EXPECT_EQ(tovi_sim::clock() - start, 5u);
  // More than 256 busy answers within five ticks show that a tick takes many calls, not one.
  EXPECT_GT(calls, 4 * 64);

  // A fault on another unit leaves unit 1 alone.
  tovi_sim::PmcFault other;
  other.unit = 2;
  other.area = kX;
  tovi_sim::pmc_inject(other);
  EXPECT_EQ(read(kX, 0, 0, 0, 9, &r), 0);
}

TEST_F(PmcTest, AFaultOfAnyAreaMeetsOnlyTheNthReadAfterItsSkip) {
  tovi_sim::PmcFault nth;
  nth.area = tovi_sim::kPmcAnyArea;
  nth.writes = false;
  // The skip lets two matching calls through and calls = 1 ends the fault after one answer, so
  // only the third read meets it. The G and R reads use up the skip together, as it is not counted
  // per area.
  nth.skip = 2;
  nth.calls = 1;
  tovi_sim::pmc_inject(nth);
  const std::uint64_t before = tovi_sim::pmc_read_count();
  Block r;
  Block w = Block::header(kD, 0, 0, 0);
  EXPECT_EQ(read(kG, 0, 0, 0, 9, &r), 0);
  EXPECT_EQ(f_pmc_wrpmcrng(9, w.data()), 0) << "writes are neither met nor skipped";
  EXPECT_EQ(read(kR, 0, 7, 7, 9, &r), 0);
  EXPECT_EQ(read(kD, 0, 4, 4, 9, &r), -1) << "the third read, of any area, is busy";
  EXPECT_EQ(read(kD, 0, 4, 4, 9, &r), 0) << "one call answered: the fault ends";
  EXPECT_EQ(read(kR, 0, 9000, 9000, 9, &r), 3) << "past the area: the transfer's own check";
  // The five are G, R, the busy D, the D that succeeds and the R past its area. Failed reads
  // count; the write does not.
  EXPECT_EQ(tovi_sim::pmc_read_count() - before, 5u) << "every read call counts";
}

TEST_F(PmcTest, LadderReactsToAWriteWithinTheNextTick) {
  int scans = 0;
  // Ladder: F10.1 follows G10.1.
  const int id = tovi_sim::pmc_add_ladder([&scans] {
    ++scans;
    // Copies the bit in both directions of change, so F10.1 also falls when G10.1 does.
    tovi_sim::pmc_set_bit(1, kF, 10, 1, tovi_sim::pmc_get_bit(1, kG, 10, 1));
  });
  tovi_sim::advance(3);
  EXPECT_EQ(scans, 4) << "once at the current tick, then once a tick";
  Block r;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(read(kG, 0, 10, 10, 9, &r), 0);
  EXPECT_EQ(scans, 4) << "calls within a tick do not scan again";

  Block w = Block::header(kG, 0, 10, 10);
  // 0x02 is bit 1, the bit the ladder copies.
  w.bytes[8] = 0x02;
  ASSERT_EQ(f_pmc_wrpmcrng(9, w.data()), 0);
  // Until the next scan F still shows the old state, so code that waits for an answer must let a
  // tick pass.
  EXPECT_FALSE(tovi_sim::pmc_get_bit(1, kF, 10, 1)) << "the ladder has not scanned since";
  tovi_sim::advance(1);
  ASSERT_EQ(read(kF, 0, 10, 10, 9, &r), 0);
  EXPECT_EQ(r.bytes[8], 0x02);

  tovi_sim::pmc_remove_ladder(id);
  tovi_sim::advance(2);
  // The four scans from before plus one from advance(1). The two ticks after the removal add none.
  EXPECT_EQ(scans, 5);
}

TEST_F(PmcTest, AreaListDescribesTheCurrentUnit) {
  // Room for the 2-byte count and 64 rows of 6 bytes: 2 + 64 * 6 = 386.
  std::array<unsigned char, 386> info{};
  ASSERT_EQ(f_pmc_rdpmcinfo(-1, info.data()), 0);
  ASSERT_EQ(info[0] | info[1] << 8, 14);
  for (int a = 0; a < 14; ++a) {
    // A row holds the area letter, an attribute byte, then the first and last address as
    // little-endian words.
    const unsigned char* row = info.data() + 2 + 6 * a;
    SCOPED_TRACE(tovi_sim::kPmcAreaLetters[a]);
    EXPECT_EQ(row[0], tovi_sim::kPmcAreaLetters[a]);
    EXPECT_EQ(row[1], a == kF || a == kX ? 0x80 : 0);
    EXPECT_EQ(row[2] | row[3] << 8, 0);
    // The list gives the last valid address, not the size, hence the 1 taken off.
    EXPECT_EQ(row[4] | row[5] << 8, static_cast<int>(tovi_sim::kPmcDefaultSizes[a]) - 1);
  }

  tovi_sim::PmcUnitSpec spec;
  spec.sizes[kG] = 0;
  spec.sizes[kR] = 16;
  spec.attributes[kR] = 0x81;
  ASSERT_TRUE(tovi_sim::pmc_define_unit(3, spec));
  ASSERT_EQ(f_pmc_select_pmc_unit(3), 0);
  info.fill(0);
  ASSERT_EQ(f_pmc_rdpmcinfo(-1, info.data()), 0);
  // 14 areas less the one of size 0. The rows close up, so F moves into the first place, and a
  // row's position cannot be used as an area code.
  EXPECT_EQ(info[0], 13);
  EXPECT_EQ(info[2], 'F') << "a missing area is left out";
  info.fill(0);
  // Asking for one area gives a list with a single row. It starts at offset 2, so info[6] is the
  // low byte of the last address: 16 - 1 = 15.
  ASSERT_EQ(f_pmc_rdpmcinfo(kR, info.data()), 0);
  EXPECT_EQ(info[0], 1);
  EXPECT_EQ(info[2], 'R');
  EXPECT_EQ(info[3], 0x81);
  EXPECT_EQ(info[6], 15);
  // An area of size 0, a code past the last one and -2 are refused alike. Of the negative numbers
  // used here, only -1 asks for the whole list.
  EXPECT_EQ(f_pmc_rdpmcinfo(kG, info.data()), 4);
  EXPECT_EQ(f_pmc_rdpmcinfo(14, info.data()), 4);
  EXPECT_EQ(f_pmc_rdpmcinfo(-2, info.data()), 4);
}

TEST(PmcAddressText, ParsesUnitAreaByteAndBit) {
  // A bit of -1 means the text named none, and a text without a unit means unit 1. Unit 9 is
  // accepted although nothing in this test defines it, so parsing checks the form and the number
  // ranges, not what is fitted.
  const struct {
    const char* text;
    int unit, area;
    std::uint32_t byte;
    int bit;
  } good[] = {
      {"G100.1", 1, kG, 100, 1}, {"R200", 1, kR, 200, -1}, {"2:D10", 2, kD, 10, -1},
      {"x5.7", 1, kX, 5, 7},     {"9:Z0.0", 9, 13, 0, 0},  {"E65535", 1, 12, 65535, -1},
      {"1:Y007", 1, kY, 7, -1},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    tovi_sim::PmcAddress a;
    ASSERT_TRUE(tovi_sim::parse_pmc_address(c.text, &a));
    EXPECT_EQ(a.unit, c.unit);
    EXPECT_EQ(a.area, c.area);
    EXPECT_EQ(a.byte, c.byte);
    EXPECT_EQ(a.bit, c.bit);
  }
  // Several of these are just past a limit: bit 8 after 7, and byte 65536 after 65535. Others have
  // parts left over or absent, such as "G1." and "G1.1.1"; a blank is not skipped either.
  for (const char* bad : {"", "G", "Q1", "G1.8", "G1.", "G1.12", "6:G1", "0:G1", "G65536", "G1x",
                          "2:", " G1", "G-1", "G1.1.1", "22:G1", "G 1"}) {
    tovi_sim::PmcAddress a;
    std::string why;
    EXPECT_FALSE(tovi_sim::parse_pmc_address(bad, &a, &why)) << bad;
    EXPECT_NE(why.find("not a PMC address"), std::string::npos) << bad;
  }
  EXPECT_EQ(tovi_sim::format_pmc_address({1, kG, 100, 1}), "G100.1");
  EXPECT_EQ(tovi_sim::format_pmc_address({2, kD, 10, -1}), "2:D10");
}

TEST_F(PmcTest, DriverAccessKeepsOtherBitsAndRefusesItemsPastTheArea) {
  tovi_sim::pmc_set_byte(1, kY, 0, 0xF0);
  ASSERT_TRUE(tovi_sim::pmc_set_bit(1, kY, 0, 0, true));
  ASSERT_TRUE(tovi_sim::pmc_set_bit(1, kY, 0, 7, false));
  // 0xF0 with bit 0 set is 0xF1, and clearing bit 7 leaves 0x71. The other six bits stay as they
  // were.
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kY, 0), 0x71);
  EXPECT_FALSE(tovi_sim::pmc_set_bit(1, kY, 0, 8, true));

  const std::uint32_t last = tovi_sim::kPmcDefaultSizes[kY] - 1;
  EXPECT_TRUE(tovi_sim::pmc_set_byte(1, kY, last, 1));
  // A word at the last byte, or a long two bytes before it, would need address last + 1. The whole
  // item has to fit, not just its first byte.
  EXPECT_FALSE(tovi_sim::pmc_set_word(1, kY, last, 1));
  EXPECT_FALSE(tovi_sim::pmc_set_long(1, kY, last - 2, 1));
  EXPECT_FALSE(tovi_sim::pmc_set_byte(2, kY, 0, 1)) << "no unit 2";
  // 99 shows that a refused read still writes its output, setting it to 0.
  std::uint32_t v = 99;
  EXPECT_FALSE(tovi_sim::pmc_read({1, kY, last, -1}, tovi_sim::PmcWidth::kWord, &v));
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(tovi_sim::pmc_read({1, kY, 0, -1}, tovi_sim::PmcWidth::kBit, &v))
      << "a bit read needs a bit";
}

}  // namespace
