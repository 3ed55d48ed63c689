// The PMC area image: the area list filtered by "pmcinfo.txt", the area
// table, lookups both ways, the per-pass refresh and the word and bit writes
// that change the image and the PMC together (seen in the PMC's write log).
#include "datafunc/pmc_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/data_notes.h"
#include "base/signals.h"
#include "datafunc/var_names.h"
#include "datafunc_fixture.h"

namespace {

// The size of the DIO image, 0 before it is built.
std::int32_t pmc_dio_size() { return pmc_image.dio != nullptr ? pmc_image.size : 0; }

// Every helper works on the one global image, so a test builds it with image_with or
// image_without_member before it asks for a pointer. Faults set by inject stay in force until
// pmc_clear_faults, so a test that needs a read fault and then a write fault clears in between.
class PmcImageTest : public DataFuncTest {
 protected:
  // The container goes in before build_image, because the build takes the list of ranges from this
  // member. Ranges land in the image in the order of the lines, which is what the offsets in the
  // tests rely on.
  static void image_with(const std::string& pmcinfo) {
    install_container(ContainerBuilder().member("PMCINFO.TXT", pmcinfo).bytes());
    build_image();
  }
  // A container that lacks the member is a different case from one whose member is empty. Without
  // the member every area is mirrored, while an empty member gives a table with no rows.
  static void image_without_member() {
    install_container(ContainerBuilder().member("OTHER.TXT", "x").bytes());
    build_image();
  }
  // EXPECT_GT notes a failed lookup but does not stop the test, so an address outside the mirrored
  // ranges comes back as a null pointer. Callers pass only addresses that their own PMCINFO text
  // covers.
  static std::uint8_t* image_at(int area, int address) {
    std::uint8_t* p = nullptr;
    EXPECT_GT(
        pmc_image_ptr(static_cast<std::int16_t>(area), static_cast<std::uint16_t>(address), &p), 0);
    return p;
  }
  // One byte is enough for the bit writers. A word write needs a location of at least two bytes,
  // so the word tests build their own.
  static SignalLocation at(std::uint8_t* p) { return SignalLocation::memory(p, 1); }
  // The fault sits on a single address, but a transfer of several bytes that touches this address
  // fails as a whole. SnapshotRefreshesEveryRangeOncePerCall uses that to make a four-byte range
  // fail through R101 alone.
  static void inject(int area, std::uint32_t address, bool reads, bool writes) {
    tovi_sim::PmcFault f;
    f.area = area;
    f.first = f.last = address;
    f.reads = reads;
    f.writes = writes;
    f.code = 3;
    tovi_sim::pmc_inject(f);
  }
};

// The offset is the place of the range's first byte in the image. Ranges are packed without gaps,
// so it equals the sum of the lengths of the rows before it.
struct RowExpect {
  int area;
  int attr;
  int first;
  int length;
  int offset;
};

// With a count of 0 the loop does not touch the table pointer, which is null when there is no PMC.
// The copy keeps the table's order, so comparing two vectors also checks the order of the rows.
std::vector<RowExpect> rows() {
  std::vector<RowExpect> out;
  const PmcAreaRow* t = get_pmc_area_table();
  for (int i = 0; i < get_pmc_area_count(); ++i) {
    out.push_back({t[i].area, t[i].attr, t[i].first, t[i].length, t[i].offset});
  }
  return out;
}

bool operator==(const RowExpect& a, const RowExpect& b) {
  return a.area == b.area && a.attr == b.attr && a.first == b.first && a.length == b.length &&
         a.offset == b.offset;
}

void PrintTo(const RowExpect& r, std::ostream* os) {
  *os << "{area " << r.area << " attr " << r.attr << " first " << r.first << " length " << r.length
      << " offset " << r.offset << "}";
}

// ---- the table ---------------------------------------------------------------------

TEST_F(PmcImageTest, WithoutTheMemberEveryAreaIsMirrored) {
  image_without_member();
  const auto& sizes = tovi_sim::kPmcDefaultSizes;
  std::vector<RowExpect> want;
  // The running offset ends as the sum of all area sizes, and the same variable then serves as the
  // expected size of the whole image.
  int offset = 0;
  for (int a = 0; a < tovi_sim::kPmcAreas; ++a) {
    const int attr = a == kAreaF || a == kAreaX ? 1 : 0;  // written only by the CNC / machine
    want.push_back({a, attr, 0, static_cast<int>(sizes[a]), offset});
    offset += static_cast<int>(sizes[a]);
  }
  EXPECT_EQ(rows(), want);
  EXPECT_EQ(pmc_dio_size(), offset);
  ASSERT_NE(get_pmc_dio_area(), nullptr);
  ASSERT_NE(get_pmc_work_area(), nullptr);
}

// The name becomes the suffix of the test's name, so it may hold only letters and digits and must
// differ from case to case.
struct FilterCase {
  const char* name;
  const char* member;
  std::vector<RowExpect> rows;
};

class PmcInfoFilterTest : public PmcImageTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PmcInfoFilterTest, MemberChoosesTheRanges) {
  image_with(GetParam().member);
  EXPECT_EQ(rows(), GetParam().rows);
}

// Both addresses of a line are inclusive: "X 0 10" mirrors 11 bytes, so the next X range starts at
// offset 11. R holds addresses up to 7999 here, so "R 100 50000" is cut to 7999 - 100 + 1 = 7900
// bytes. A lower-case letter, or a line with one address only, gives no row.
INSTANTIATE_TEST_SUITE_P(
    Members, PmcInfoFilterTest,
    ::testing::Values(
        FilterCase{"LastAddressIsCutToTheArea", "R 100 50000\n", {{kAreaR, 0, 100, 7900, 0}}},
        FilterCase{"TwoRangesOfOneArea",
                   "X 0 10\nX 20 30\n",
                   {{kAreaX, 1, 0, 11, 0}, {kAreaX, 1, 20, 11, 11}}},
        FilterCase{"LinesThatMatchNoAreaAreSkipped",
                   "Q 0 10\nx 0 10\nG 2000 2100\nD 50\n\nD 1 1\n",
                   {{kAreaD, 0, 1, 1, 0}}},
        FilterCase{"ReversedRangeIsDropped", "D 50 40\nD 40 50\n", {{kAreaD, 0, 40, 11, 0}}},
        // An address past the 16-bit field is a bad line, never its low bits
        // (65636 is not R100).
        FilterCase{"AddressPastSixteenBitsIsRefused",
                   "R 65636 65640\nR 100 65640\nD 40 50\n",
                   {{kAreaD, 0, 40, 11, 0}}},
        FilterCase{"OrderOfTheLinesIsKept",
                   "D 0 9\nG 5 5\r\nD 100 100\n",
                   {{kAreaD, 0, 0, 10, 0}, {kAreaG, 0, 5, 1, 10}, {kAreaD, 0, 100, 1, 11}}},
        FilterCase{"EmptyMemberMirrorsNothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the filter does not mirror as a line asks is named for the host, one
// note a line: an address past 16 bits, a range no area holds, a range cut
// at its area's end, a range that ends before it starts. Lines it mirrors
// whole give no note.
TEST_F(PmcImageTest, LinesNotMirroredAsWrittenAreNotedForTheHost) {
  // The notes are global, so they are cleared first to make the count of four exact, and cleared
  // again at the end so that later tests do not see them.
  data_notes_reset();
  image_with("R 65636 65640\nQ 0 10\nR 100 50000\nD 40 50\nR 7999 7999\nD 50 40\n");
  EXPECT_EQ(rows(), (std::vector<RowExpect>{
                        {kAreaR, 0, 100, 7900, 0}, {kAreaD, 0, 40, 11, 7900}, {kAreaR, 0, 7999, 1, 7911}}));
  ASSERT_EQ(QvDataNoteCount, 4u);
  EXPECT_STREQ(QvDataNoteText[0], "pmcinfo.txt line 1: an address does not fit 0 to 65535; the line is skipped");
  EXPECT_STREQ(QvDataNoteText[1], "pmcinfo.txt line 2: no PMC area Q holds address 0; the line is skipped");
  EXPECT_STREQ(QvDataNoteText[2],
               "pmcinfo.txt line 3: the PMC area R ends at 7999; the range is mirrored up to there");
  EXPECT_STREQ(QvDataNoteText[3], "pmcinfo.txt line 6: the last address lies below the first; the line is skipped");
  data_notes_reset();
}

TEST_F(PmcImageTest, LongLinesAreReadInPieces) {
  // A line longer than 23 characters: its rest is read as a line of its own.
  image_with("R 10 20                          D 5 6\n");
  // The second piece begins with blanks instead of an area letter, so the "D 5 6" in it gives no
  // row and only the R range of 11 bytes is left.
  EXPECT_EQ(rows(), (std::vector<RowExpect>{{kAreaR, 0, 10, 11, 0}}));
}

TEST_F(PmcImageTest, ManyLinesStopAtTheListSize) {
  std::string member;
  // Each line asks for a single byte, so the image size must equal the number of rows kept. That
  // shows that the lines beyond the limit take up no room in the image either.
  for (int i = 0; i < 300; ++i) member += "D " + std::to_string(i) + " " + std::to_string(i) + "\n";
  image_with(member);
  EXPECT_EQ(get_pmc_area_count(), kPmcInfoRowsMax);
  EXPECT_EQ(pmc_dio_size(), kPmcInfoRowsMax);
}

TEST_F(PmcImageTest, NoPmcGivesNoTableAndNoImage) {
  // The unit is removed before the build, so the missing member cannot bring in any default area.
  ASSERT_TRUE(tovi_sim::pmc_remove_unit(1));
  image_without_member();
  EXPECT_EQ(get_pmc_area_count(), 0);
  EXPECT_EQ(get_pmc_area_table(), nullptr);
  EXPECT_EQ(get_pmc_dio_area(), nullptr);
  EXPECT_EQ(get_pmc_work_area(), nullptr);
  std::uint8_t* p = nullptr;
  EXPECT_EQ(pmc_image_ptr(kAreaR, 0, &p), 0);
  // A null table with a count of 0 is answered with 1, which sets it apart from the 0 of a refresh
  // that ran.
  EXPECT_EQ(pmc_range_snapshot(get_pmc_area_table(), get_pmc_area_count()), 1);
}

TEST_F(PmcImageTest, AnAreaOfFullLengthKeepsItsLengthWithinSixteenBits) {
  tovi_sim::PmcUnitSpec spec;
  // With all other sizes at zero only D can give a row, which shows that an area of size zero is
  // left out of the table.
  spec.sizes.fill(0);
  spec.sizes[kAreaD] = tovi_sim::kPmcMaxAreaSize;
  ASSERT_TRUE(tovi_sim::pmc_define_unit(1, spec));
  image_without_member();
  EXPECT_EQ(rows(), (std::vector<RowExpect>{{kAreaD, 0, 0, 0xFFFF, 0}}));
}

// Each creator runs in a child process, because its failure stops the program and would take the
// other tests down with it.
TEST_F(PmcImageTest, AllocationFailuresStopWithTheirMessages) {
  struct Case {
    void (*create)();
    const char* text;
  };
  for (const Case& c : {Case{CreatPMC_DIOArea, "The DIO area for PMC was not allocated.\n"},
                        Case{CreatPMC_WorkArea, "The work area for PMC was not allocated.\n"}}) {
    image_without_member();
    qvtest::in_child([&c] {
      // The allocator is made to fail inside the task, right before the creator runs, so the
      // building of the image before it still gets its memory.
      tovi_sim::start_task(1, [&c] {
        tovi_sim::fail_allocations_after(0);
        c.create();
      });
      tovi_sim::run_until(
          [&c] { return tovi_sim::console_text().find(c.text) != std::string::npos; }, 2000);
      // Calling rfind with position 0 tests whether the console text starts with the message, so
      // nothing may be printed ahead of it.
      EXPECT_EQ(tovi_sim::console_text().rfind(c.text, 0), 0u) << tovi_sim::console_text();
    });
  }
}

// ---- lookups ---------------------------------------------------------------------------

TEST_F(PmcImageTest, LookupsGoBothWays) {
  // The image is laid out as R100 to R199 at bytes 0 to 99, X0 to X10 at 100 to 110 and X20 to X30
  // at 111 to 121. X25 is therefore byte 100 + 11 + 5 = 116, with 30 - 25 + 1 = 6 bytes left in
  // its range.
  image_with("R 100 199\nX 0 10\nX 20 30\n");
  std::uint8_t* image = get_pmc_dio_area();
  std::uint8_t* p = nullptr;
  EXPECT_EQ(pmc_image_ptr(kAreaX, 25, &p), 6);  // X25..X30 left
  EXPECT_EQ(p, image + 100 + 11 + 5);
  EXPECT_EQ(pmc_image_ptr(kAreaR, 100, &p), 100);
  EXPECT_EQ(p, image);
  // A lookup that fails returns 0 and leaves the caller's pointer as it was. X15 lies in the gap
  // between the two X ranges, R200 is one past the end of its range, and D is not mirrored at all.
  std::uint8_t* untouched = image;
  EXPECT_EQ(pmc_image_ptr(kAreaX, 15, &untouched), 0);
  EXPECT_EQ(untouched, image);
  EXPECT_EQ(pmc_image_ptr(kAreaR, 200, &untouched), 0);
  EXPECT_EQ(pmc_image_ptr(kAreaD, 0, &untouched), 0);

  std::int16_t area = -1;
  std::uint16_t address = 0;
  // Byte 111 is the first of the second X range, so the way back has to pick the right row of the
  // two for X and give 20, not 11.
  ASSERT_EQ(image_ptr_to_pmc_addr(image + 111, &area, &address), 0);
  EXPECT_EQ(area, kAreaX);
  EXPECT_EQ(address, 20);
  ASSERT_EQ(image_ptr_to_pmc_addr(image + 99, &area, &address), 0);
  EXPECT_EQ(area, kAreaR);
  EXPECT_EQ(address, 199);
  EXPECT_EQ(image_ptr_to_pmc_addr(image + pmc_dio_size(), &area, &address), -1);
  EXPECT_EQ(image_ptr_to_pmc_addr(image - 1, &area, &address), -1);
  std::uint8_t elsewhere = 0;
  EXPECT_EQ(image_ptr_to_pmc_addr(&elsewhere, &area, &address), -1);

  // A pointer outside the image gets the same flag as the X range, 1, so a caller that writes only
  // where the flag is 0 leaves foreign memory alone.
  EXPECT_EQ(pmc_image_area_flag(image), 0);
  EXPECT_EQ(pmc_image_area_flag(image + 100), 1);
  EXPECT_EQ(pmc_image_area_flag(&elsewhere), 1);
}

// ---- the refresh -------------------------------------------------------------------------

TEST_F(PmcImageTest, SnapshotRefreshesEveryRangeOncePerCall) {
  image_with("R 100 103\nX 5 5\n");
  tovi_sim::pmc_set_long(1, kAreaR, 100, 0x44332211);
  tovi_sim::pmc_set_byte(1, kAreaX, 5, 0x5A);
  ASSERT_EQ(pmc_range_snapshot(get_pmc_area_table(), get_pmc_area_count()), 0);
  const std::uint8_t* image = get_pmc_dio_area();
  // The long is stored low byte first, so 0x44332211 shows as 0x11, 0x22, 0x33, 0x44 in the image,
  // followed directly by X5.
  EXPECT_EQ(std::vector<int>(image, image + 5), (std::vector<int>{0x11, 0x22, 0x33, 0x44, 0x5A}));
  // A range whose read fails is zeroed; the others are refreshed.
  inject(kAreaR, 101, true, false);
  tovi_sim::pmc_set_byte(1, kAreaX, 5, 0x01);
  ASSERT_EQ(pmc_range_snapshot(get_pmc_area_table(), get_pmc_area_count()), 0);
  // Only R101 is faulty, yet all four R bytes become 0, since the range is read as one block. The
  // call still returns 0, so the return value does not tell that a range failed.
  EXPECT_EQ(std::vector<int>(image, image + 5), (std::vector<int>{0, 0, 0, 0, 0x01}));
  EXPECT_TRUE(writes().empty());
}

// ---- writes --------------------------------------------------------------------------

TEST_F(PmcImageTest, BitWriteThroughTheImageChangesImageAndPmcOnce) {
  image_with("R 0 99\nX 0 9\n");
  std::uint8_t* p = image_at(kAreaR, 10);
  const SignalLocation loc = at(p);
  tovi_sim::pmc_set_byte(1, kAreaR, 10, 0x01);  // the image has not seen it yet
  EXPECT_EQ(write_var_bit(kVarMemory, 3, kVarBitSet, &loc), 0);
  // The image still held 0 for this byte while the PMC held 0x01. A result of 0x09 rather than
  // 0x08 proves that the bit is merged into the byte read from the PMC, so a change made since the
  // last refresh is not lost.
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 10), 0x09);
  EXPECT_EQ(*p, 0x09);
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_EQ(writes()[0].area, kAreaR);
  EXPECT_EQ(writes()[0].address, 10u);
  EXPECT_EQ(writes()[0].value, 0x09u);

  // Nothing to change: nothing written, and the writer answers -1.
  EXPECT_EQ(pmc_image_write_bit(p, 3, kVarBitSet), 1);
  EXPECT_EQ(write_var_bit(kVarMemory, 3, kVarBitSet, &loc), -1);
  EXPECT_EQ(writes().size(), 1u);

  EXPECT_EQ(write_var_bit(kVarMemory, 0, kVarBitInvert, &loc), 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 10), 0x08);
  // Inverted logic swaps set and reset and refuses invert.
  EXPECT_EQ(write_var_bit(kVarMemory | kVarInverted, 3, kVarBitSet, &loc), 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 10), 0x00);
  EXPECT_EQ(write_var_bit(kVarMemory | kVarInverted, 3, kVarBitInvert, &loc), -1);
  // The three writes are the set, the invert and the inverted set that cleared bit 3. The calls
  // that were refused, or that had nothing to change, added none.
  EXPECT_EQ(writes().size(), 3u);
}

TEST_F(PmcImageTest, BitWritesAreRefusedWhereTheImageMustNotWrite) {
  image_with("R 0 99\nX 0 9\n");
  const SignalLocation x = at(image_at(kAreaX, 2));
  // X is mirrored with attribute 1, so the image may be read there but not written.
  EXPECT_EQ(write_var_bit(kVarMemory, 0, kVarBitSet, &x), -1);
  const SignalLocation r = at(image_at(kAreaR, 2));
  // The image location covers one byte, so only bits 0 to 7 are accepted and a higher number does
  // not carry on into the next byte.
  for (int bit : {-1, 8, 31}) EXPECT_EQ(write_var_bit(kVarMemory, bit, kVarBitSet, &r), -1);
  EXPECT_EQ(write_var_bit(kVarMemory, 0, 7, &r), -1);
  EXPECT_EQ(write_var_bit(kVarNone, 0, kVarBitSet, &r), -1);
  EXPECT_EQ(write_var_bit(kVarPmc, 0, kVarBitSet, &r), -1);  // kind and location disagree
  EXPECT_EQ(write_var_bit(kVarMemory, 0, kVarBitSet, nullptr), -1);
  EXPECT_TRUE(writes().empty());

  // A failed read or write is a failure; the next refresh corrects the image.
  inject(kAreaR, 2, true, false);
  EXPECT_EQ(write_var_bit(kVarMemory, 0, kVarBitSet, &r), -1);
  // The read fault has to go first. The writer reads the byte before it writes, so with that fault
  // still set the write would not be reached.
  tovi_sim::pmc_clear_faults();
  inject(kAreaR, 2, false, true);
  EXPECT_EQ(write_var_bit(kVarMemory, 0, kVarBitSet, &r), -1);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 2), 0);
}

// No image is needed here, as the location names the PMC address itself. Unlike a write through
// the image, asking for a state the bit already has counts as success and returns 0.
TEST_F(PmcImageTest, BitWritesOfAPmcAddressWriteOnlyAChange) {
  tovi_sim::pmc_set_byte(1, kAreaD, 7, 0x80);
  const SignalLocation d7 = SignalLocation::pmc_at(pmc_addr_pack(kAreaD, 7));
  EXPECT_EQ(write_var_bit(kVarPmc, 7, kVarBitSet, &d7), 0);  // already set
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(write_var_bit(kVarPmc, 0, kVarBitSet, &d7), 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaD, 7), 0x81);
  EXPECT_EQ(writes().size(), 1u);
  // Inverted logic turns the set into a reset: 0x81 loses bit 7 and becomes 0x01.
  EXPECT_EQ(write_var_bit(kVarPmc | kVarInverted, 7, kVarBitSet, &d7), 0);  // clears
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaD, 7), 0x01);
  EXPECT_EQ(write_var_bit(kVarPmc, 9, kVarBitSet, &d7), -1);
  inject(kAreaD, 7, false, true);
  EXPECT_EQ(write_var_bit(kVarPmc, 1, kVarBitSet, &d7), -1);
  tovi_sim::pmc_clear_faults();
  inject(kAreaD, 7, true, false);
  EXPECT_EQ(write_var_bit(kVarPmc, 1, kVarBitSet, &d7), -1);
}

// The byte is a local variable outside the image, so the writer changes memory alone and the PMC's
// log stays empty. Setting bit 1 makes 0x10 into 0x12, and the inverted set of bit 4 then leaves
// 0x02.
TEST_F(PmcImageTest, BitWritesOfOtherVariablesChangeMemory) {
  std::uint8_t byte = 0x10;
  const SignalLocation loc = SignalLocation::memory(&byte, 1);
  EXPECT_EQ(write_var_bit(kVarMemory, 1, kVarBitSet, &loc), 0);
  EXPECT_EQ(byte, 0x12);
  EXPECT_EQ(write_var_bit(kVarMemory, 1, kVarBitSet, &loc), 0);  // unchanged: still 0
  EXPECT_EQ(write_var_bit(kVarMemory | kVarInverted, 4, kVarBitSet, &loc), 0);
  EXPECT_EQ(byte, 0x02);
  // A location of length 0 holds no byte to change, so the write is refused although its pointer
  // is valid.
  const SignalLocation empty = SignalLocation::memory(&byte, 0);
  EXPECT_EQ(write_var_bit(kVarMemory, 1, kVarBitSet, &empty), -1);
  EXPECT_TRUE(writes().empty());
}

TEST_F(PmcImageTest, WordWritesReachImageAndPmc) {
  image_with("R 0 9\nF 0 9\n");
  std::uint8_t* p = image_at(kAreaR, 4);
  const SignalLocation r4 = SignalLocation::memory(p, 6);
  // The low byte goes to the lower address: R4 gets 0x34 and R5 gets 0x12. The PMC is written byte
  // by byte, which is why the log holds two entries for one word.
  EXPECT_EQ(write_var_word(kVarMemory, 0x1234, &r4), 0);
  EXPECT_EQ(p[0], 0x34);
  EXPECT_EQ(p[1], 0x12);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 4), 0x1234);
  EXPECT_EQ(writes().size(), 2u);  // two bytes
  // The last byte of a range holds no word; F is not written through the image.
  EXPECT_EQ(pmc_image_write_word(image_at(kAreaR, 9), 1), -1);
  EXPECT_EQ(pmc_image_write_word(image_at(kAreaF, 0), 1), -1);
  inject(kAreaR, 0, false, true);
  EXPECT_EQ(pmc_image_write_word(image_at(kAreaR, 0), 1), -1);
  EXPECT_EQ(writes().size(), 2u);

  const SignalLocation d = SignalLocation::pmc_at(pmc_addr_pack(kAreaD, 20));
  // A negative value keeps its low 16 bits, so -2 arrives as 0xFFFE.
  EXPECT_EQ(write_var_word(kVarPmc, -2, &d), 0);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 20), 0xFFFE);
  const SignalLocation far = SignalLocation::pmc_at(pmc_addr_pack(kAreaD, 60000));
  EXPECT_EQ(write_var_word(kVarPmc, 1, &far), -1);

  std::uint8_t mem[3] = {};
  // The location starts at an odd offset in the array, so the word has no alignment to count on.
  const SignalLocation m = SignalLocation::memory(mem + 1, 2);
  EXPECT_EQ(write_var_word(kVarMemory, 0x0102, &m), 0);
  EXPECT_EQ(mem[1], 0x02);
  EXPECT_EQ(mem[2], 0x01);
  // A word needs two bytes, and the last byte of the array on its own is refused instead of being
  // written past its end.
  const SignalLocation one = SignalLocation::memory(mem + 2, 1);
  EXPECT_EQ(write_var_word(kVarMemory, 1, &one), -1);
  EXPECT_EQ(write_var_word(kVarNone, 1, &m), -1);
}

}  // namespace
