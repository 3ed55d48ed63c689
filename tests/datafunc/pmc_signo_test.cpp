// Sequential signal numbers: the conversions both ways over the range
// table, the kind codes of indirect blocks, and the rewriting of bracket-form
// call texts.
#include "datafunc/pmc_signo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "datafunc_fixture.h"

namespace {

// One row per lookup. rc is 0 when the address has a number and 100 when it has none. In a row
// with 100, seq and number are filler zeros that the test never reads.
struct AddrCase {
  std::int32_t area, byte, bit;
  int rc;
  std::int32_t seq, number;
};

class SignoAddrTest : public ::testing::TestWithParam<AddrCase> {};

// Every range of the table at its first and last byte, the word area's even
// rule, and bytes between and beyond the ranges.
TEST_P(SignoAddrTest, ByteAndBitGiveTheNumberAndBack) {
  const AddrCase& c = GetParam();
  std::int32_t seq = -7;
  std::int32_t number = -7;
  ASSERT_EQ(pmc_addr_to_signo(c.area, c.byte, c.bit, &seq, &number), c.rc);
  // A rejected address has no number to turn back, so only its return code is checked.
  if (c.rc != 0) return;
  EXPECT_EQ(seq, c.seq);
  EXPECT_EQ(number, c.number);
  std::int32_t area = -1;
  std::int32_t byte = -1;
  std::int32_t bit = -1;
  // The way back starts from the values just returned, not from the row. It must reach the
  // original area even where seq differs from it, as with area 5, byte 9020, which becomes 13, 33
  // and has to come back as area 5.
  ASSERT_EQ(signo_to_pmc_addr(seq, number, &area, &byte, &bit), 0);
  EXPECT_EQ(area, c.area);
  EXPECT_EQ(byte, c.byte);
  EXPECT_EQ(bit, c.bit);
}

// Bits are numbered from 1, eight to a byte, so area 3, byte 12, bit 3 gives 12 * 8 + 3 + 1 = 100.
// Later ranges of an area start again at their own base: byte 200 of area 3 gives 10001. Area 9
// counts words instead, so byte 100 gives 100 / 2 + 1 = 51, while odd byte 101 or a bit other than
// 0 gives 100. Byte 8500 of area 5 lies in a gap, and area 6 has no range at all.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SignoAddrTest,
    ::testing::Values(AddrCase{3, 12, 3, 0, 3, 100}, AddrCase{3, 0, 0, 0, 3, 1},
                      AddrCase{3, 127, 7, 0, 3, 1024}, AddrCase{3, 200, 0, 0, 3, 10001},
                      AddrCase{3, 1127, 7, 0, 3, 81024}, AddrCase{3, 128, 0, 100, 0, 0},
                      AddrCase{1, 767, 7, 0, 1, 6144}, AddrCase{1, 3000, 1, 0, 1, 30002},
                      AddrCase{2, 327, 7, 0, 2, 11024}, AddrCase{0, 2767, 7, 0, 0, 26144},
                      AddrCase{9, 100, 0, 0, 9, 51}, AddrCase{9, 101, 0, 100, 0, 0},
                      AddrCase{9, 100, 1, 100, 0, 0}, AddrCase{9, 9998, 0, 0, 9, 5000},
                      AddrCase{5, 7999, 7, 0, 5, 64000}, AddrCase{5, 9020, 0, 0, 13, 33},
                      AddrCase{5, 9008, 0, 0, 14, 1}, AddrCase{5, 8500, 0, 100, 0, 0},
                      AddrCase{12, 0, 0, 0, 12, 1}, AddrCase{4, 249, 7, 0, 4, 2000},
                      AddrCase{4, 9249, 7, 0, 15, 2000}, AddrCase{7, 919, 7, 0, 16, 160},
                      AddrCase{6, 0, 0, 100, 0, 0}, AddrCase{3, -1, 0, 100, 0, 0}));

// Number 1025 is one past byte 127, bit 7 of area 3, and 0 is below the first number, since
// numbering starts at 1.
TEST(SignoTest, NumbersOutsideEveryRangeHaveNoAddress) {
  std::int32_t area = -1;
  std::int32_t byte = -1;
  std::int32_t bit = -1;
  EXPECT_EQ(signo_to_pmc_addr(3, 1025, &area, &byte, &bit), 100);
  EXPECT_EQ(signo_to_pmc_addr(9, 0, &area, &byte, &bit), 100);
  EXPECT_EQ(signo_to_pmc_addr(6, 1, &area, &byte, &bit), 100);
  EXPECT_EQ(area, -1);  // untouched
}

TEST(SignoTest, LettersGiveTheAreaText) {
  const char* text = "";
  std::int32_t number = 0;
  ASSERT_EQ(pmc_letter_to_signo('X', 12, 3, &text, &number), 0);
  EXPECT_STREQ(text, "%I");
  EXPECT_EQ(number, 100);
  ASSERT_EQ(pmc_letter_to_signo('D', 100, 0, &text, &number), 0);
  EXPECT_STREQ(text, "%R");
  EXPECT_EQ(number, 51);
  ASSERT_EQ(pmc_letter_to_signo('R', 9020, 0, &text, &number), 0);
  EXPECT_STREQ(text, "%S");
  // No number: the outputs stay.
  text = "kept";
  // These fail for different reasons: an odd byte in the word area, two characters that are no
  // area letter, and a lower-case x, which shows that letters are matched by case.
  EXPECT_EQ(pmc_letter_to_signo('D', 101, 0, &text, &number), 100);
  EXPECT_EQ(pmc_letter_to_signo('*', 0, 0, &text, &number), 100);
  EXPECT_EQ(pmc_letter_to_signo('Z', 0, 0, &text, &number), 100);
  EXPECT_EQ(pmc_letter_to_signo('x', 12, 3, &text, &number), 100);
  EXPECT_STREQ(text, "kept");
}

// Both calls rewrite code and address in place, so each reverse call takes its input from the call
// before it. A kind code carries no bit, so a byte maps to the number of its bit 0: byte 12 gives
// 12 * 8 + 1 = 97.
TEST(SignoTest, KindCodesConvertBothWays) {
  std::int32_t code = 109;
  std::int32_t address = 100;
  ASSERT_EQ(kind_code_to_signo(&code, &address), 0);
  EXPECT_EQ(code, 109);
  EXPECT_EQ(address, 51);
  ASSERT_EQ(kind_code_from_signo(&code, &address), 0);
  EXPECT_EQ(code, 109);
  EXPECT_EQ(address, 100);

  code = 103;  // X12 -> %I 97
  address = 12;
  ASSERT_EQ(kind_code_to_signo(&code, &address), 0);
  EXPECT_EQ(address, 97);
  ASSERT_EQ(kind_code_from_signo(&code, &address), 0);
  EXPECT_EQ(address, 12);

  // Macro kinds are left alone.
  code = 209;
  address = 5;
  EXPECT_EQ(kind_code_to_signo(&code, &address), 0);
  EXPECT_EQ(kind_code_from_signo(&code, &address), 0);
  EXPECT_EQ(code, 209);
  EXPECT_EQ(address, 5);

  // A, K and the system relays have no kind-code numbers.
  for (auto [c, a] :
       {std::pair{104, 0}, std::pair{107, 0}, std::pair{105, 9020}, std::pair{109, 101}}) {
    // The calls write through their pointers, so they get copies; c and a stay as given for the
    // comparison and the failure message.
    std::int32_t cc = c;
    std::int32_t aa = a;
    EXPECT_EQ(kind_code_to_signo(&cc, &aa), 100) << c << " " << a;
    EXPECT_EQ(cc, c);
  }
  // Bit-only sequential areas and numbers that name a bit.
  for (auto [c, n] : {std::pair{104, 1}, std::pair{107, 1}, std::pair{113, 1}, std::pair{116, 1},
                      std::pair{103, 2}, std::pair{103, 5000}}) {
    // Number 2 is bit 1 of byte 0. Only a number that falls on bit 0 can become a byte address,
    // which is why 97 converts and 2 does not.
    std::int32_t cc = c;
    std::int32_t nn = n;
    EXPECT_EQ(kind_code_from_signo(&cc, &nn), 100) << c << " " << n;
  }
}

TEST(SignoTest, BlockConversions) {
  EXPECT_EQ(signo_area_of(9, 100), 9);
  // Failure is -1 rather than 0 because 0 is itself a valid area.
  EXPECT_EQ(signo_area_of(9, 101), -1);
  EXPECT_EQ(signo_area_of(5, 100), 5);
  EXPECT_EQ(signo_area_of(6, 0), -1);

  std::int32_t area = 9;
  std::int32_t number = 51;
  ASSERT_EQ(signo_to_pmc_byte(&area, &number), 0);
  EXPECT_EQ(area, 9);
  EXPECT_EQ(number, 100);
  area = 3;
  number = 100;  // X12.3: a bit, no byte
  // 100 - 1 = 99 = 12 * 8 + 3, so a bit is left over and the byte form refuses it with 102. The
  // number must survive the refusal, as the bit form below converts the same variables.
  EXPECT_EQ(signo_to_pmc_byte(&area, &number), 102);
  EXPECT_EQ(number, 100);
  std::int32_t bit = -1;
  ASSERT_EQ(signo_to_pmc_bit(&area, &number, &bit), 0);
  EXPECT_EQ(area, 3);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(bit, 3);
  area = 3;
  number = 2000;
  // A number outside the ranges also gives 102 here, whereas signo_to_pmc_addr reports 100 for
  // such a number.
  EXPECT_EQ(signo_to_pmc_bit(&area, &number, &bit), 102);

  int sizes[4] = {1, 2, 1, 4};
  word_area_even_sizes(5, 100, 4, sizes);  // not the word area
  EXPECT_EQ(sizes[0], 1);
  // In area 9 the sizes of 1 are raised to 2, and the sizes that are already even stay. The call
  // before it, with area 5, must leave the array alone or this check would prove nothing.
  word_area_even_sizes(9, 100, 4, sizes);
  EXPECT_EQ(sizes[0], 2);
  EXPECT_EQ(sizes[1], 2);
  EXPECT_EQ(sizes[2], 2);
  EXPECT_EQ(sizes[3], 4);
}

// When rc is not 0, out is the function name with empty brackets, not the input text.
struct ConvertCase {
  const char* text;
  int rc;
  const char* out;
};

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, CallTextsAreRewritten) {
  const ConvertCase& c = GetParam();
  // The converter is given no buffer size, so the caller has to supply kConvertedCallSize bytes.
  char out[kConvertedCallSize];
  // The filler makes a missing terminator show up in the comparison, which runs for failed
  // conversions too.
  std::memset(out, 'z', sizeof out);
  EXPECT_EQ(convert_func_pmc_args(c.text, out), c.rc);
  EXPECT_STREQ(out, c.out);
}

// Which arguments form an address depends on the function name: settimer has two pairs, and
// getpath has none and passes through. Where a bit argument exists it is folded into the number
// and becomes 0: 3_12_3 gives 100_0, and bit 11 gives 97 + 11 = 108. The third argument of rdpmc
// is no bit and stays. Area 99 keeps its value. An address without a number gives 100; too few
// arguments or a missing closing bracket gives 101.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertTest,
    ::testing::Values(
        ConvertCase{"rdpmc[3_12_0]", 0, "rdpmc[3_97_0]"},
        ConvertCase{"rdpmcb[3_12_3]", 0, "rdpmcb[3_100_0]"},
        ConvertCase{"wrpmcb[3_12_11_1]", 0, "wrpmcb[3_108_0_1]"},
        ConvertCase{"idrdpmc[109_100]", 0, "idrdpmc[109_51]"},
        ConvertCase{"wrtofs[1_2_3_99_0]", 0, "wrtofs[1_2_3_99_0]"},
        ConvertCase{"wrtofs[1_2_3_4_10]", 100, "wrtofs[]"},
        ConvertCase{"wrtofs[1_2_3_5_9020]", 100, "wrtofs[]"},
        ConvertCase{"wrtofs[1_2_3_9_100]", 0, "wrtofs[1_2_3_9_51]"},
        ConvertCase{"rdpmc[9_101_1]", 100, "rdpmc[]"}, ConvertCase{"rdpmc[3_12]", 101, "rdpmc[]"},
        ConvertCase{"rdpmc[3_12_0", 101, "rdpmc[]"}, ConvertCase{"getpath[1]", 0, "getpath[1]"},
        ConvertCase{"settimer[0_3_12_9_100]", 0, "settimer[0_3_97_9_51]"},
        ConvertCase{"copyval[109_100_0_0_0_103_12_0_0_0_9_200]", 0,
                    "copyval[109_51_0_0_0_103_97_0_0_0_9_101]"},
        // The field with its bit offset, the operand and the result word.
        ConvertCase{"wrpmcbr[3_10_4_8_1_1_3_12_9_500]", 0, "wrpmcbr[3_85_0_8_1_1_3_97_9_251]"},
        ConvertCase{"rdpmcbr[3_10_4_8_1_1_3_12_99_0]", 0, "rdpmcbr[3_85_0_8_1_1_3_97_99_0]"},
        ConvertCase{"rdpmcbr[3_10_4_8_1_1]", 101, "rdpmcbr[]"},
        ConvertCase{"idxrdvalbr2[109_0_109_2_0_0_0_0_0_0_0_0_9_500]", 0,
                    "idxrdvalbr2[109_1_109_2_0_0_0_0_0_0_0_0_9_251]"}));

TEST(SignoTest, TraceTextsConvertInPlace) {
  char text[kConvertedCallSize] = "idwrpmc[109_100]";
  EXPECT_EQ(convert_trace_text(text, sizeof text), 0);
  EXPECT_STREQ(text, "idwrpmc[109_51]");
  std::strcpy(text, "idwrpmc[109_101]");
  // Unlike convert_func_pmc_args, which leaves empty brackets on failure, this call keeps the
  // original text.
  EXPECT_EQ(convert_trace_text(text, sizeof text), 100);
  EXPECT_STREQ(text, "idwrpmc[109_101]");
  char short_text[10] = "rdpmc[9_]";  // too few arguments
  // Too few arguments give 100 here, not the 101 of convert_func_pmc_args.
  EXPECT_EQ(convert_trace_text(short_text, sizeof short_text), 100);
  EXPECT_STREQ(short_text, "rdpmc[9_]");
  // A longer result is cut to the buffer.
  char tight[14] = "rdpmc[3_99_0]";
  // Byte 99 becomes 99 * 8 + 1 = 793, so the result needs 14 characters plus the terminator. The
  // 14-byte buffer holds 13, so the closing bracket is lost, yet the call still returns 0.
  EXPECT_EQ(convert_trace_text(tight, sizeof tight), 0);
  EXPECT_STREQ(tight, "rdpmc[3_793_0");
}

}  // namespace
