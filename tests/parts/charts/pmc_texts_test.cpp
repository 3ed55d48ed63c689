// Texts in PMC bytes: the key-in text written into a PMC area, texts and bit
// lists read out of the PMC, and the path switch.
#include "parts/parts_qvfuncs.h"
#include "parts/pmc_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mlt_lang.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "support/runtime_reset.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaR = 5;

class PmcTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int a = 0; a < 64; ++a) tovi_sim::pmc_set_byte(1, kAreaR, 400 + a, 0);
    saved_code_ = ChCode;
  }
  void TearDown() override {
    ChCode = saved_code_;
    tovi_sim::cnc_set_paths(1);
  }
  static void bytes(int address, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      tovi_sim::pmc_set_byte(1, kAreaR, address + static_cast<int>(i),
                             static_cast<std::uint8_t>(values[i]));
    }
  }
  static std::string rdpmcs(int address, int length) {
    QvFuncArgs a{};
    a.arg[0] = kAreaR;
    a.arg[1] = address;
    a.arg[2] = length;
    return qv_rdpmcs(&a, 0).text;
  }
  std::uint8_t saved_code_ = 0;
};

TEST_F(PmcTextsTest, WrittenTextFillsItsAreaWithZeroBytes) {
  bytes(400, {9, 9, 9, 9, 9});
  const PmcStringDesc desc{4, kAreaR, 400};
  EXPECT_EQ(pmc_write_string(&desc, "AB", 2), 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 400), 'A');
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 401), 'B');
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 402), 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 403), 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 404), 9);  // past the area
  // Too long: nothing written.
  EXPECT_EQ(pmc_write_string(&desc, "ABCDE", 5), 1);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 400), 'A');
  // A write the PMC refuses.
  const PmcStringDesc outside{4, kAreaR, 0xFFFE};
  EXPECT_EQ(pmc_write_string(&outside, "AB", 2), 2);
}

TEST_F(PmcTextsTest, TextReadStopsAtZeroLengthOr255Bytes) {
  bytes(400, {'H', 'E', 'L', 'L', 'O', 0, 'X'});
  ChCode = 0;
  EXPECT_EQ(rdpmcs(400, 10), "HELLO");
  EXPECT_EQ(rdpmcs(400, 3), "HEL");
  EXPECT_EQ(rdpmcs(400, 0), "");
  for (int a = 0; a < 300; ++a) tovi_sim::pmc_set_byte(1, kAreaR, 1000 + a, 'Z');
  EXPECT_EQ(rdpmcs(1000, 300).size(), 255u);
}

TEST_F(PmcTextsTest, TwoByteCodesCarryTheirSecondByte) {
  bytes(400, {'A', 0x05, 0x00, 'B', 0});
  ChCode = 2;
  QvFuncArgs a{};
  a.arg[0] = kAreaR;
  a.arg[1] = 400;
  a.arg[2] = 10;
  const char* text = qv_rdpmcs(&a, 0).text;
  EXPECT_EQ(text[0], 'A');
  EXPECT_EQ(text[1], 0x05);
  EXPECT_EQ(text[2], 0x00);
  EXPECT_EQ(text[3], 'B');
  // A pair that does not fit the length ends the text.
  a.arg[2] = 2;
  EXPECT_STREQ(qv_rdpmcs(&a, 0).text, "A");
}

TEST_F(PmcTextsTest, BitListGivesThePositionsOfTheSetBits) {
  bytes(400, {0x18, 0x10});
  std::int32_t out[8] = {};
  int found = 0;
  ASSERT_EQ(pmc_bit_list(kAreaR, 400, 3, 10, 8, out, &found), 1);
  EXPECT_EQ(std::vector<int>(out, out + found), (std::vector<int>{0, 1, 9}));
  ASSERT_EQ(pmc_bit_list(kAreaR, 400, 3, 10, 1, out, &found), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(pmc_bit_list(kAreaR, 0xFFFF, 0, 16, 8, out, &found), 0);
}

// A range longer than one transfer block is read whole: the set bits of
// every piece count, also on both sides of a piece's edge (R1255 / R1256).
TEST_F(PmcTextsTest, BitRangesLongerThanATransferBlockAreReadWhole) {
  struct Bit {
    int address;
    int bit;
  } const set[] = {{1000, 4}, {1255, 7}, {1256, 0}, {1300, 2}, {1300, 3}};
  std::vector<std::uint8_t> kept;
  for (int a = 1000; a <= 1300; ++a) {
    kept.push_back(tovi_sim::pmc_get_byte(1, kAreaR, a));
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, a, 0));
  }
  for (const Bit& b : set) {
    const std::uint8_t was = tovi_sim::pmc_get_byte(1, kAreaR, b.address);
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, b.address,
                                       static_cast<std::uint8_t>(was | (1 << b.bit))));
  }
  std::int32_t out[8] = {};
  int found = 0;
  // 2400 bits from R1000.3 (301 bytes): R1300.3 is the first bit past it.
  EXPECT_EQ(pmc_bit_list(kAreaR, 1000, 3, 2400, 8, out, &found), 1);
  EXPECT_EQ(std::vector<int>(out, out + found), (std::vector<int>{1, 2044, 2045, 2399}));
  EXPECT_EQ(pmc_bit_list(kAreaR, 1000, 3, 2400, 2, out, &found), 1);
  EXPECT_EQ(std::vector<int>(out, out + found), (std::vector<int>{1, 2044}));
  for (int a = 1000; a <= 1300; ++a) tovi_sim::pmc_set_byte(1, kAreaR, a, kept[a - 1000]);
}

TEST_F(PmcTextsTest, SwpathReadsAndSwitchesTheCncPath) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  QvFuncArgs a{};
  EXPECT_EQ(qv_swpath(&a, 0).value, 1);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  a.arg[1] = 2;
  EXPECT_EQ(qv_swpath(&a, 0).value, 1);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 2);
  a.arg[0] = 7;
  EXPECT_EQ(qv_swpath(&a, 0).value, 0);
}

// A path or unit that cannot be selected fails the call (the failure value
// and the trace) and leaves the current one as it was.
TEST_F(PmcTextsTest, SwpathToAPathOrUnitThatCannotBeSelectedFails) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  struct Case {
    std::int32_t kind, value;
  };
  for (const Case c : {Case{0, 9}, Case{0, -1}, Case{0, 65537}, Case{1, 7}}) {
    SCOPED_TRACE(testing::Message() << c.kind << "," << c.value);
    QvFuncArgs a{};
    a.arg[0] = c.kind;
    a.arg[1] = c.value;
    qvfunc_err_flag = 0;
    EXPECT_EQ(qv_swpath(&a, 0).value, -2147483647);
    EXPECT_EQ(qvfunc_err_flag, 1);
    EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
    std::int32_t unit = 0;
    ASSERT_EQ(f_pmc_get_current_pmc_unit(&unit), 0);
    EXPECT_EQ(unit, 1);
  }
  qvfunc_err_flag = 0;
}

TEST_F(PmcTextsTest, ProjectSettingsAnswerEmpty) {
  EXPECT_STREQ(qv_rdprojsetting(nullptr, 0).text, "");
  EXPECT_EQ(qv_wrprojsetting(nullptr, 0).value, 0);
}

}  // namespace
