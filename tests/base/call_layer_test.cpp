// Tests of the platform call layer against the simulated controller: 16-bit
// narrowing and sign extension, PMC unit selection around a transfer, the
// busy retry of parameter reads, the CNC screen hand-over, the optional
// functions bound by name, and the macro value conversions.
#include "base/call_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "support/in_child.h"
#include "support/task_run.h"
#include "support/wait_watch.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Names of the platform calls made since the last mark(), oldest first. The
// mark is a platform call that the call layer never makes.
class CallTrace {
 public:
  void mark() {
    std::int16_t detail[2];
    f_pmc_getdtailerr(detail);
  }
  std::vector<std::string> since() const {
    const std::vector<std::string> calls = tovi_sim::last_calls();
    std::vector<std::string> names;
    for (const std::string& line : calls) {
      const std::string name = line.substr(line.find(' ') + 1);
      if (name == kMark) {
        names.clear();
      } else {
        names.push_back(name);
      }
    }
    return names;
  }

 private:
  static constexpr const char* kMark = "f_pmc_getdtailerr";
};

int count_of(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

class CallLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    call_layer_unbind();
  }
  void TearDown() override {
    call_layer_unbind();
    tovi_sim::reset();
  }
  CallTrace trace_;
};

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// ---- macro value pairs ------------------------------------------------------------

struct PairToDoubleRow {
  std::int32_t value;
  std::int16_t decimals;
  double expected;
};

std::ostream& operator<<(std::ostream& os, const PairToDoubleRow& r) {
  return os << "{" << r.value << ", " << r.decimals << "}";
}

class PairToDoubleTest : public ::testing::TestWithParam<PairToDoubleRow> {};

// Bit for bit: the nearest double to the decimal value, also where a
// product with 10^-d (or a division in steps) would miss it.
TEST_P(PairToDoubleTest, GivesTheDoubleBitForBit) {
  const PairToDoubleRow& r = GetParam();
  EXPECT_EQ(bits(macro_pair_to_double(r.value, r.decimals)), bits(r.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PairToDoubleTest,
    ::testing::Values(PairToDoubleRow{12345, 3, 12.345}, PairToDoubleRow{5, -2, 500.0},
                      PairToDoubleRow{0, -1, std::bit_cast<double>(~std::uint64_t{0})},
                      PairToDoubleRow{5, -1, 50.0}, PairToDoubleRow{0, 0, 0.0},
                      PairToDoubleRow{-7, 0, -7.0}, PairToDoubleRow{150000000, 8, 1.5},
                      PairToDoubleRow{-500000000, 9, -0.5},
                      PairToDoubleRow{1, 11, 1e-11}, PairToDoubleRow{1, 16, 1e-16},
                      PairToDoubleRow{1, 17, 1e-17}, PairToDoubleRow{1, 9, 1e-9},
                      PairToDoubleRow{100000000, 5, 1000.0}, PairToDoubleRow{999000000, 7, 99.9},
                      PairToDoubleRow{-999000000, 7, -99.9}, PairToDoubleRow{123, 40, 123e-40},
                      PairToDoubleRow{200000000, -1, 2e9},
                      PairToDoubleRow{214748364, -128, 2.14748364e136}));

// A value keyed as a decimal becomes the pair of the key-in and is written
// as the double of that pair: it must be the double of the typed text.
TEST(MacroPairRoundTrip, TypedDecimalsComeBackAsTheirOwnDouble) {
  std::vector<std::string> typed;
  for (int i = 1; i <= 10000; ++i) typed.push_back(std::to_string(i));
  for (int i = 1; i <= 20000; ++i) typed.push_back(std::to_string(i / 10) + "." + std::to_string(i % 10));
  for (const char* t : {"99.9", "0.001", "-0.3", "123.456", "0.1", "2.675", "999999.999", "1e-7"}) {
    typed.push_back(t);
  }
  int off = 0;
  for (const std::string& t : typed) {
    const double d = std::strtod(t.c_str(), nullptr);
    std::int32_t value = 0;
    std::int16_t decimals = 0;
    macro_double_to_pair(d, &value, &decimals);
    const double back = macro_pair_to_double(value, decimals);
    if (bits(back) != bits(d) && ++off <= 5) ADD_FAILURE() << t << " comes back as " << back;
  }
  EXPECT_EQ(off, 0);
}

struct DoubleToPairRow {
  double d;
  std::int32_t value;
  std::int16_t decimals;
};

std::ostream& operator<<(std::ostream& os, const DoubleToPairRow& r) {
  return os << r.d << " -> {" << r.value << ", " << r.decimals << "}";
}

class DoubleToPairTest : public ::testing::TestWithParam<DoubleToPairRow> {};

TEST_P(DoubleToPairTest, NormalisesToTheLargestMantissaBelowTenToTheNine) {
  const DoubleToPairRow& r = GetParam();
  std::int32_t value = 99;
  std::int16_t decimals = 99;
  macro_double_to_pair(r.d, &value, &decimals);
  EXPECT_EQ(value, r.value);
  EXPECT_EQ(decimals, r.decimals);
}

constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Rows, DoubleToPairTest,
    ::testing::Values(
        DoubleToPairRow{0.0, 0, 0}, DoubleToPairRow{-0.0, 0, 0},
        DoubleToPairRow{std::bit_cast<double>(~std::uint64_t{0}), 0, -1},
        DoubleToPairRow{123.456, 123456000, 6}, DoubleToPairRow{-0.5, -500000000, 9},
        DoubleToPairRow{1.5, 150000000, 8}, DoubleToPairRow{0.1, 100000000, 9},
        DoubleToPairRow{500.0, 500000000, 6},
        // Around 10^9: the largest mantissa stays below it, rounding may reach it.
        DoubleToPairRow{1e9, 100000000, -1}, DoubleToPairRow{999999999.4, 999999999, 0},
        DoubleToPairRow{999999999.6, 1000000000, 0}, DoubleToPairRow{-999999999.6, -1000000000, 0},
        // Half away from zero.
        DoubleToPairRow{123456789.5, 123456790, 0}, DoubleToPairRow{-123456789.5, -123456790, 0},
        DoubleToPairRow{12345678901.0, 123456789, -2},
        // Each quotient is taken from the value as it came in, with the stepped
        // divisor: repeated division by ten would give 744469322.
        DoubleToPairRow{7.444693215e+19, 744469321, -11},
        // The decimals end at -128 and 127.
        DoubleToPairRow{5e136, 500000000, -128}, DoubleToPairRow{1e138, kMax32, -128},
        DoubleToPairRow{-1e138, kMin32, -128}, DoubleToPairRow{kInf, kMax32, -128},
        DoubleToPairRow{-kInf, kMin32, -128}, DoubleToPairRow{1e-300, 0, 127},
        // A not-a-number other than the vacant one is never a CNC value.
        DoubleToPairRow{std::numeric_limits<double>::quiet_NaN(), 0, 0}));

// ---- narrowing and sign extension ---------------------------------------------------

TEST_F(CallLayerTest, ArgumentsPastSixteenBitsAreRefusedAndCodesComeBackSigned) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  tovi_sim::CncItem item;
  item.number = 5;
  item.type = tovi_sim::CncType::kByte;
  item.values = {42};
  ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, item));

  // A path no 16-bit word holds is refused with the CNC's number code, never
  // taken as the path it would wrap onto (0x10002 onto 2); a path the CNC
  // lacks gives its path code.
  for (const int path : {0x10002, 65537, -32769}) {
    EXPECT_EQ(call_cnc_setpath(path), 3) << path;
    EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  }
  EXPECT_EQ(call_cnc_setpath(2), 0);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 2);
  int current = 0;
  int count = 0;
  EXPECT_EQ(call_cnc_getpath(&current, &count), 0);
  EXPECT_EQ(current, 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(call_cnc_setpath(5), 11);

  // Parameter 0x10005 is no parameter: refused with the CNC's number code
  // (an axis too), a length past 16 bits with its length code, never taken
  // as parameter 5; nothing is asked of the CNC.
  std::array<std::uint8_t, 8> rec{};
  EXPECT_EQ(call_cnc_rdparam(0x10005, 0, 5, rec.data()), kCncNumberCode);
  EXPECT_EQ(call_cnc_rdparam(5, -0x10000, 5, rec.data()), kCncNumberCode);
  EXPECT_EQ(call_cnc_rdparam(5, 0, 0x10005, rec.data()), kCncLengthCode);
  EXPECT_EQ(call_cnc_wrtofs(0x10003, 0, 8, 1), kCncNumberCode);
  EXPECT_EQ(call_cnc_wrpmacro(500, 1, 0x10002), kCncNumberCode);
  EXPECT_EQ(call_cnc_wrmacror2(500, 0, 1, 0x10002), kCncNumberCode);
  EXPECT_EQ(rec[4], 0);
  EXPECT_TRUE(tovi_sim::cnc_write_log().empty());
  EXPECT_EQ(call_cnc_rdparam(5, 0, 5, rec.data()), 0);
  EXPECT_EQ(rec[4], 42);

  // A PMC transfer whose type code or addresses no block holds is refused
  // before a unit is selected; a write block's head is filled only for
  // one that fits.
  PmcBlock<4> block{};
  EXPECT_EQ(call_pmc_rdpmcrng(0x10009, 0, 100, 100, 9, &block), kPmcTypeCode);
  EXPECT_EQ(call_pmc_rdpmcrng(9, 0, 0x10064, 0x10064, 9, &block), kPmcAddressCode);
  EXPECT_EQ(call_pmc_rdpmcrng(9, 0, 100, 100, 0x10009, &block), kCncLengthCode);
  EXPECT_EQ(pmc_block_head(&block.head, 0x10009, 0, 100, 100), kPmcTypeCode);
  EXPECT_EQ(pmc_block_head(&block.head, 9, 0, -1, 0), kPmcAddressCode);
  EXPECT_EQ(pmc_block_head(&block.head, 9, 0, 0xFFFF, 0x10000), kPmcAddressCode);
  EXPECT_EQ(block.head.type, 0);
  EXPECT_EQ(pmc_block_head(&block.head, 2009, 1, 100, 101), 0);
  EXPECT_EQ(block.head.type, 2009);
  EXPECT_EQ(block.head.first, 100);
  EXPECT_EQ(block.head.last, 101);

  // A busy answer is -1, not 65535.
  tovi_sim::CncFault busy;
  busy.first = busy.last = 5;
  tovi_sim::cnc_inject(busy);
  EXPECT_EQ(call_cnc_rdparam(5, 0, 5, rec.data()), -1);
}

struct ExecProgRow {
  int length_in;
  int block_in;
  int length_out;
  int block_out;
};

class ExecProgCellTest : public ::testing::TestWithParam<ExecProgRow> {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    // A failing read leaves both cells as they were.
    tovi_sim::CncFault fault;
    fault.data = tovi_sim::CncData::kProgram;
    fault.code = 1;
    tovi_sim::cnc_inject(fault);
  }
};

// The two cells go through 16 bits: the length comes back 0..65535, the
// block number sign-extended.
TEST_P(ExecProgCellTest, CellsAreSixteenBitsWide) {
  const ExecProgRow& r = GetParam();
  int length = r.length_in;
  int block = r.block_in;
  char text[8] = {};
  call_cnc_rdexecprog(&length, &block, text);
  EXPECT_EQ(length, r.length_out);
  EXPECT_EQ(block, r.block_out);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExecProgCellTest,
                         ::testing::Values(ExecProgRow{6144, 3, 6144, 3},
                                           ExecProgRow{40000, 40000, 40000, -25536},
                                           ExecProgRow{70000, -1, 4464, -1},
                                           ExecProgRow{-1, 65535, 65535, -1}));

// ---- PMC unit selection -----------------------------------------------------------

class PmcUnitTest : public CallLayerTest {
 protected:
  void SetUp() override {
    CallLayerTest::SetUp();
    ASSERT_TRUE(tovi_sim::pmc_define_unit(2, {}));
    ASSERT_TRUE(tovi_sim::pmc_set_byte(2, 9, 10, 0x5A));
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, 9, 10, 0x11));
  }
  static PmcBlock<1> byte_block(int type, int address, std::uint8_t value) {
    PmcBlock<1> b{};
    b.head = {static_cast<std::int16_t>(type), 0, static_cast<std::uint16_t>(address),
              static_cast<std::uint16_t>(address)};
    b.data[0] = value;
    return b;
  }
};

TEST_F(PmcUnitTest, ReadOfType2009SelectsUnit2AndRestoresUnit1) {
  PmcBlock<1> blk{};
  trace_.mark();
  ASSERT_EQ(call_pmc_rdpmcrng(2009, kPmcDataByte, 10, 10, kPmcBlockByteLength, &blk), 0);
  EXPECT_EQ(blk.data[0], 0x5A);
  EXPECT_EQ(blk.head.type, 2009);
  EXPECT_EQ(tovi_sim::pmc_current_unit(), 1);
  EXPECT_EQ(trace_.since(),
            (std::vector<std::string>{"f_pmc_get_current_pmc_unit", "f_pmc_select_pmc_unit",
                                      "f_pmc_rdpmcrng", "f_pmc_select_pmc_unit"}));
}

TEST_F(PmcUnitTest, ReadOnTheCurrentUnitSelectsNothing) {
  ASSERT_EQ(f_pmc_select_pmc_unit(2), 0);
  PmcBlock<1> blk{};
  trace_.mark();
  ASSERT_EQ(call_pmc_rdpmcrng(2009, kPmcDataByte, 10, 10, kPmcBlockByteLength, &blk), 0);
  EXPECT_EQ(blk.data[0], 0x5A);
  EXPECT_EQ(blk.head.type, 2009);
  EXPECT_EQ(tovi_sim::pmc_current_unit(), 2);
  EXPECT_EQ(trace_.since(),
            (std::vector<std::string>{"f_pmc_get_current_pmc_unit", "f_pmc_rdpmcrng"}));
}

TEST_F(PmcUnitTest, FailedReadLeavesTheBlockTypeAsThePlatformLeftIt) {
  PmcBlock<1> blk{};
  blk.head.type = 77;
  // D of a unit holds bytes 0-9999.
  EXPECT_EQ(call_pmc_rdpmcrng(2009, kPmcDataByte, 10000, 10000, kPmcBlockByteLength, &blk), 3);
  EXPECT_EQ(blk.head.type, 77);
  EXPECT_EQ(tovi_sim::pmc_current_unit(), 1);
}

struct WriteTypeRow {
  int type;
  int address;
  int code;        // of the write
  int unit;        // unit written (0: nothing written)
  int unit_calls;  // get and select calls around the transfer
};

std::ostream& operator<<(std::ostream& os, const WriteTypeRow& r) { return os << r.type; }

class PmcWriteTypeTest : public PmcUnitTest, public ::testing::WithParamInterface<WriteTypeRow> {
 protected:
  void SetUp() override { PmcUnitTest::SetUp(); }
};

// The block's type reads as the caller wrote it after every write; types
// below 1000 make no unit calls.
TEST_P(PmcWriteTypeTest, BlockTypeIsKeptAndUnitsRestored) {
  const WriteTypeRow& r = GetParam();
  PmcBlock<1> blk = byte_block(r.type, r.address, 0xC3);
  tovi_sim::pmc_clear_write_log();
  trace_.mark();
  EXPECT_EQ(call_pmc_wrpmcrng(kPmcBlockByteLength, &blk), r.code);
  EXPECT_EQ(blk.head.type, r.type);
  EXPECT_EQ(tovi_sim::pmc_current_unit(), 1);
  const auto names = trace_.since();
  EXPECT_EQ(
      count_of(names, "f_pmc_get_current_pmc_unit") + count_of(names, "f_pmc_select_pmc_unit"),
      r.unit_calls);
  const auto log = tovi_sim::pmc_write_log();
  if (r.unit == 0) {
    EXPECT_TRUE(log.empty());
  } else {
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].unit, r.unit);
    EXPECT_EQ(log[0].area, r.type % 1000);
    EXPECT_EQ(log[0].address, static_cast<std::uint32_t>(r.address));
    EXPECT_EQ(log[0].value, 0xC3u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PmcWriteTypeTest,
    ::testing::Values(WriteTypeRow{5, 20, 0, 1, 0}, WriteTypeRow{1005, 20, 0, 1, 1},
                      WriteTypeRow{2005, 20, 0, 2, 3}, WriteTypeRow{999, 20, 4, 0, 0},
                      WriteTypeRow{-1, 20, 4, 0, 0},
                      // Z of a unit holds bytes 0-99
                      WriteTypeRow{1013, 100, 3, 0, 1}, WriteTypeRow{2013, 100, 3, 0, 3},
                      // no unit 3: the selection fails and nothing is written
                      WriteTypeRow{3005, 20, 1, 0, 2}));

TEST_F(PmcUnitTest, ReadOfAUnitThatCannotBeSelectedFails) {
  PmcBlock<1> blk{};
  EXPECT_EQ(call_pmc_rdpmcrng(3009, kPmcDataByte, 10, 10, kPmcBlockByteLength, &blk), 1);
  EXPECT_EQ(blk.data[0], 0);  // unit 1 holds 0x11 there: not read
  EXPECT_EQ(tovi_sim::pmc_current_unit(), 1);
}

TEST_F(PmcUnitTest, ReadsBelow1000SelectNothing) {
  for (int type : {9, -1, 999}) {
    PmcBlock<1> blk{};
    trace_.mark();
    call_pmc_rdpmcrng(type, kPmcDataByte, 10, 10, kPmcBlockByteLength, &blk);
    const auto names = trace_.since();
    EXPECT_EQ(names, std::vector<std::string>{"f_pmc_rdpmcrng"}) << type;
  }
}

// ---- parameter reads while the CNC is busy --------------------------------------------

class RdparamRetryTest : public CallLayerTest {
 protected:
  void SetUp() override {
    CallLayerTest::SetUp();
    tovi_sim::CncItem item;
    item.number = 1020;
    item.type = tovi_sim::CncType::kWord;
    item.values = {-300};
    ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, item));
  }
  static void inject_busy(std::uint32_t ticks) {
    tovi_sim::CncFault busy;
    busy.first = busy.last = 1020;
    busy.ticks = ticks;
    tovi_sim::cnc_inject(busy);
  }
};

TEST_F(RdparamRetryTest, RetriesUntilTheCncAnswers) {
  inject_busy(100);
  const std::uint32_t start = tovi_sim::clock();
  std::array<std::uint8_t, 8> rec{};
  EXPECT_EQ(rdparam_retry(1020, 0, 6, rec.data()), 0);
  std::int16_t v;
  std::memcpy(&v, rec.data() + 4, sizeof v);
  EXPECT_EQ(v, -300);
  EXPECT_GE(tovi_sim::clock() - start, 100u);
  EXPECT_LE(tovi_sim::clock() - start, 102u);
}

TEST_F(RdparamRetryTest, GivesUpBusyAfter125Ticks) {
  inject_busy(0);
  const std::uint32_t start = tovi_sim::clock();
  std::array<std::uint8_t, 8> rec{};
  EXPECT_EQ(rdparam_retry(1020, 0, 6, rec.data()), -1);
  EXPECT_GT(tovi_sim::clock() - start, kRdparamRetryTicks);
  EXPECT_LE(tovi_sim::clock() - start, kRdparamRetryTicks + 2);
}

// A try after a busy answer comes after a zero-tick wait: the clock runs.
TEST_F(RdparamRetryTest, ATryAfterABusyAnswerWaitsFirst) {
  inject_busy(60);
  qvtest::in_child([] {
    TaskRun run("parameter read", [] {
      std::array<std::uint8_t, 8> rec{};
      return rdparam_retry(1020, 0, 6, rec.data());
    });
    qvtest::expect_waits_each_tick();
    ASSERT_TRUE(run.finish(40));
    EXPECT_EQ(run.result(), 0);
  });
}

TEST_F(RdparamRetryTest, OtherErrorsAreNotRetried) {
  std::array<std::uint8_t, 8> rec{};
  trace_.mark();
  EXPECT_EQ(rdparam_retry(4321, 0, 6, rec.data()), 3);
  EXPECT_EQ(count_of(trace_.since(), "f_cnc_rdparam"), 1);
}

// ---- typed parameter readers ------------------------------------------------------------

class ParamRecordTest : public CallLayerTest {
 protected:
  void SetUp() override {
    CallLayerTest::SetUp();
    define(8650, tovi_sim::CncType::kByte, 0x21);
    define(6310, tovi_sim::CncType::kWord, -300);
  }
  static void define(int number, tovi_sim::CncType type, std::int32_t value) {
    tovi_sim::CncItem item;
    item.number = number;
    item.type = type;
    item.values = {value};
    ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, item));
  }
};

TEST_F(ParamRecordTest, ReadsTheItemOfItsWidthAndLeavesTheValueOnAnError) {
  std::uint8_t byte = 0;
  std::int16_t word = 0;
  EXPECT_EQ(cnc_param_byte(8650, &byte), 0);
  EXPECT_EQ(byte, 0x21);
  EXPECT_EQ(cnc_param_word(6310, &word), 0);
  EXPECT_EQ(word, -300);

  byte = 7;
  word = 7;
  EXPECT_EQ(cnc_param_byte(4321, &byte), 3);
  EXPECT_EQ(cnc_param_word(4321, &word), 3);
  EXPECT_EQ(byte, 7);
  EXPECT_EQ(word, 7);
}

TEST_F(ParamRecordTest, WritesAByteRecordTheControllerReadsBack) {
  trace_.mark();
  EXPECT_EQ(cnc_param_byte_write(8650, 0x67), 0);
  EXPECT_EQ(count_of(trace_.since(), "f_cnc_wrparam"), 1);
  std::array<std::uint8_t, kCncByteRecord> rec{};
  ASSERT_EQ(f_cnc_rdparam(8650, 0, kCncByteRecord, rec.data()), 0);
  EXPECT_EQ(rec[kCncRecordData], 0x67);
  EXPECT_EQ(cnc_param_byte_write(4321, 1), 3) << "a missing number is the platform's error";
}

TEST_F(ParamRecordTest, RetryVariantWaitsOutABusyCnc) {
  tovi_sim::CncFault busy;
  busy.first = busy.last = 8650;
  busy.ticks = 40;
  tovi_sim::cnc_inject(busy);
  std::uint8_t byte = 0;
  EXPECT_EQ(cnc_param_byte(8650, &byte), -1) << "the plain reader does not wait";
  EXPECT_EQ(cnc_param_byte_retry(8650, &byte), 0);
  EXPECT_EQ(byte, 0x21);
}

// ---- CNC screen hand-over --------------------------------------------------------------

constexpr std::int32_t kPosScreen = tovi_sim::cnc_screen_code(1, 0);

TEST_F(CallLayerTest, CncScreenShownGivesZeroAfterEightTicks) {
  const std::uint32_t start = tovi_sim::clock();
  EXPECT_EQ(call_crt_cncscrn(kPosScreen), 0);
  EXPECT_EQ(tovi_sim::display_owner(), tovi_sim::DisplayOwner::kCnc);
  EXPECT_GE(tovi_sim::clock() - start, static_cast<std::uint32_t>(kCncScreenSettleTicks));
  EXPECT_LE(tovi_sim::clock() - start, static_cast<std::uint32_t>(kCncScreenSettleTicks) + 1);
}

// A new-screen report pending before the hand-over is dropped first, so it
// cannot pass for the CNC screen's.
TEST_F(CallLayerTest, CncScreenThatNeverReportsTimesOutAfter625TicksPlusEight) {
  std::int32_t codes[1] = {0x0100};
  ASSERT_EQ(call_crt_setuserscrn(1, 1, codes), 0);
  ASSERT_TRUE(tovi_sim::select_user_screen(0x0100));
  ASSERT_TRUE(tovi_sim::new_screen_pending());
  tovi_sim::set_cnc_screen_never_reports(true);
  const std::uint32_t start = tovi_sim::clock();
  EXPECT_EQ(call_crt_cncscrn(kPosScreen), 1);
  const std::uint32_t elapsed = tovi_sim::clock() - start;
  EXPECT_GE(elapsed, kCncScreenTimeoutTicks + 1 + kCncScreenSettleTicks);
  EXPECT_LE(elapsed, kCncScreenTimeoutTicks + 2 + kCncScreenSettleTicks);
}

// The hand-over waits for the CNC screen's report with the clock running.
TEST_F(CallLayerTest, CncScreenReportIsAwaitedWithTheClockRunning) {
  tovi_sim::set_cnc_screen_never_reports(true);
  qvtest::in_child([] {
    TaskRun run("CNC screen", [] { return call_crt_cncscrn(kPosScreen); });
    qvtest::expect_waits_each_tick();
    ASSERT_TRUE(run.finish(kCncScreenTimeoutTicks + kCncScreenSettleTicks));
    EXPECT_EQ(run.result(), 1);
  });
}

// The wrappers whose callers pass numbers the runtime computes refuse one
// past 16 bits too, before the platform is called, never passing it on cut
// onto another type, parameter, group or count.
TEST_F(CallLayerTest, OtherArgumentsPastSixteenBitsAreRefusedBeforeThePlatformCall) {
  std::array<std::uint8_t, 512> recs{};
  std::int16_t count = 1;
  PmcInfoList info{};
  std::int32_t codes[1] = {0x0100};
  static const std::int32_t label[12] = {};
  const tovi_userskey def{1, -1, 3, 0, label};
  const struct {
    const char* call;
    std::function<int()> run;
    int code;
  } cases[] = {
      {"f_pmc_rdpmcinfo", [&] { return call_pmc_rdpmcinfo(-0x10000 + 9, &info); }, kPmcTypeCode},
      {"f_cnc_rdalmmsg3", [&] { return call_cnc_rdalmmsg3(0x10000, &count, recs.data()); },
       kCncNumberCode},
      {"f_cnc_wrparam", [&] { return cnc_param_byte_write(0x10005, 1); }, kCncNumberCode},
      {"f_crt_setuserskey", [&] { return call_crt_setuserskey(1, 0x10000, 1, &def); },
       kCncNumberCode},
      {"f_crt_setuserscrn", [&] { return call_crt_setuserscrn(1, 0x10001, codes); },
       kCncNumberCode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    trace_.mark();
    EXPECT_EQ(c.run(), c.code);
    EXPECT_EQ(count_of(trace_.since(), c.call), 0);
  }
}

// ---- user screens, soft keys and information bytes ----------------------------------------

TEST_F(CallLayerTest, UserScreenListIsRegisteredOnlyWhenEnabledAndComesBackUnchanged) {
  std::int32_t codes[3] = {0x0100, 0x0201, 0x0302};
  EXPECT_EQ(call_crt_setuserscrn(2, 3, codes), 0);
  EXPECT_TRUE(tovi_sim::user_screens().empty());
  EXPECT_EQ(call_crt_setuserscrn(1, 3, codes), 0);
  EXPECT_EQ(tovi_sim::user_screens(), (std::vector<std::int32_t>{0x0100, 0x0201, 0x0302}));
  EXPECT_EQ(codes[0], 0x0100);
  EXPECT_EQ(codes[1], 0x0201);
  EXPECT_EQ(codes[2], 0x0302);
}

TEST_F(CallLayerTest, SoftKeyIsSetOnlyWhenEnabled) {
  static const std::int32_t label[12] = {'A', 'B', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' '};
  tovi_userskey def{1, -1, 3, 0, label};
  trace_.mark();
  EXPECT_EQ(call_crt_setuserskey(0, 0, 1, &def), 0);
  EXPECT_EQ(count_of(trace_.since(), "f_crt_setuserskey"), 0);
  EXPECT_EQ(call_crt_setuserskey(1, 0, 1, &def), 0);
  EXPECT_EQ(count_of(trace_.since(), "f_crt_setuserskey"), 1);
}

TEST_F(CallLayerTest, InformationBytesNeedNoPlatformCall) {
  trace_.mark();
  std::uint8_t* model = call_get_info_addr(kInfoCncModel, 0);
  std::uint8_t* touch = call_get_info_addr(kInfoTouchPanel, 0);
  std::uint8_t* software = call_get_info_addr(kInfoSoftware, 0);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(touch, nullptr);
  ASSERT_NE(software, nullptr);
  EXPECT_EQ(*model, 17);
  EXPECT_EQ(*touch, 0);
  EXPECT_EQ(*software, 32);
  EXPECT_EQ(call_get_info_addr(0x500401, 0), nullptr);
  // Readers may write their byte; it stays one byte.
  *touch |= 1;
  EXPECT_EQ(*call_get_info_addr(kInfoTouchPanel, 0), 1);
  *touch = 0;
  EXPECT_EQ(call_gr_mode_notify(1), 0);
  EXPECT_EQ(call_user_scrn_state(), 0);
  EXPECT_EQ(call_archive_open_hook(), 0);
  EXPECT_TRUE(trace_.since().empty());
}

// ---- optional functions bound by name -----------------------------------------------------

TEST_F(CallLayerTest, AlarmsUseTheNewCallWhenThePlatformOffersIt) {
  std::int16_t count = 4;
  std::vector<std::uint8_t> recs(4 * kAlarmMsg3Size);
  trace_.mark();
  EXPECT_EQ(call_cnc_rdalmmsg3(-1, &count, recs.data()), 0);
  auto names = trace_.since();
  EXPECT_EQ(count_of(names, "f_os_loadlib"), 1);
  EXPECT_EQ(count_of(names, "f_os_freelib"), 1);
  EXPECT_EQ(count_of(names, "f_cnc_rdalmmsg3"), 1);
  EXPECT_EQ(count_of(names, "f_cnc_rdalmmsg2"), 0);
  // Bound once: the next call looks nothing up.
  trace_.mark();
  count = 4;
  call_cnc_rdalmmsg3(-1, &count, recs.data());
  names = trace_.since();
  EXPECT_EQ(names, std::vector<std::string>{"f_cnc_rdalmmsg3"});
}

TEST_F(CallLayerTest, HiddenAlarmCallFallsBackAndIsLookedUpAgainNextTime) {
  tovi_sim::hide_function("f_cnc_rdalmmsg3", true);
  std::int16_t count = 4;
  std::vector<std::uint8_t> recs(4 * kAlarmMsg3Size, 0xEE);
  trace_.mark();
  EXPECT_EQ(call_cnc_rdalmmsg3(-1, &count, recs.data()), 0);
  auto names = trace_.since();
  EXPECT_EQ(count_of(names, "f_cnc_rdalmmsg3"), 0);
  EXPECT_EQ(count_of(names, "f_cnc_rdalmmsg2"), 1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(std::all_of(recs.begin(), recs.end(), [](std::uint8_t b) { return b == 0xEE; }));

  tovi_sim::hide_function("f_cnc_rdalmmsg3", false);
  trace_.mark();
  count = 4;
  call_cnc_rdalmmsg3(-1, &count, recs.data());
  names = trace_.since();
  EXPECT_EQ(count_of(names, "f_os_getproc"), 1);
  EXPECT_EQ(count_of(names, "f_cnc_rdalmmsg3"), 1);
  EXPECT_EQ(count_of(names, "f_cnc_rdalmmsg2"), 0);
}

TEST_F(CallLayerTest, MissingDisplaySizeAndMemoryStatusGiveZeroWithoutACall) {
  tovi_sim::hide_function("f_crt_chgdspsize", true);
  tovi_sim::hide_function("f_os_getmemstatus", true);
  trace_.mark();
  EXPECT_EQ(call_crt_chgdspsize(1), 0);
  EXPECT_EQ(call_os_getmemstatus(0), 0);
  auto names = trace_.since();
  EXPECT_EQ(count_of(names, "f_crt_chgdspsize"), 0);
  EXPECT_EQ(count_of(names, "f_os_getmemstatus"), 0);
  EXPECT_EQ(count_of(names, "f_os_getproc"), 2);

  tovi_sim::hide_function("f_crt_chgdspsize", false);
  tovi_sim::hide_function("f_os_getmemstatus", false);
  trace_.mark();
  call_crt_chgdspsize(1);
  call_os_getmemstatus(0);
  names = trace_.since();
  EXPECT_EQ(count_of(names, "f_crt_chgdspsize"), 1);
  EXPECT_EQ(count_of(names, "f_os_getmemstatus"), 1);
}

struct AlarmCopyRow {
  std::int16_t length;
  int copied;  // text bytes taken from the old record
};

class AlarmCopyTest : public ::testing::TestWithParam<AlarmCopyRow> {};

// The five numbers are copied, and the message length's worth of text up to
// the 64 bytes the older record holds; the rest of the text stays.
TEST_P(AlarmCopyTest, CopiesNumbersAndTheMessageLengthsWorthOfText) {
  const AlarmCopyRow& r = GetParam();
  std::array<std::uint8_t, kAlarmMsg2Size> old{};
  const std::int32_t number = 1234;
  const std::int16_t type = 2;
  const std::int16_t axis = 3;
  std::memcpy(old.data(), &number, 4);
  std::memcpy(old.data() + 4, &type, 2);
  std::memcpy(old.data() + 6, &axis, 2);
  std::memcpy(old.data() + kAlarmMsgLengthOffset, &r.length, 2);
  for (std::size_t i = kAlarmMsgHeader; i < kAlarmMsg2Size; ++i) old[i] = 'a';
  std::array<std::uint8_t, kAlarmMsg3Size> rec;
  rec.fill('x');
  alarm_msg2_to_msg3(old.data(), rec.data());
  EXPECT_EQ(std::memcmp(rec.data(), old.data(), kAlarmMsgHeader), 0);
  for (std::size_t i = kAlarmMsgHeader; i < kAlarmMsg3Size; ++i) {
    const bool taken = i < kAlarmMsgHeader + static_cast<std::size_t>(r.copied);
    ASSERT_EQ(rec[i], taken ? 'a' : 'x') << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, AlarmCopyTest,
                         ::testing::Values(AlarmCopyRow{5, 5}, AlarmCopyRow{0, 0},
                                           AlarmCopyRow{64, 64}, AlarmCopyRow{200, 64},
                                           AlarmCopyRow{-3, 0}));

// ---- custom macro variables -------------------------------------------------------------------

TEST_F(CallLayerTest, MacroReadFillsValueAndDecimalsOnly) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 1.5));
  MacroRecord rec{0x1111, 0x2222, 7, 7};
  EXPECT_EQ(call_cnc_rdmacror2(100, 10, &rec), 0);
  EXPECT_EQ(rec.number, 0x1111);
  EXPECT_EQ(rec.reserved, 0x2222);
  EXPECT_EQ(rec.value, 150000000);
  EXPECT_EQ(rec.decimals, 8);

  EXPECT_EQ(call_cnc_rdmacror2(101, 10, &rec), 0);  // vacant
  EXPECT_EQ(rec.value, 0);
  EXPECT_EQ(rec.decimals, -1);

  rec.value = 9;
  rec.decimals = 9;
  EXPECT_EQ(call_cnc_rdmacror2(99, 10, &rec), 3);  // no such variable
  EXPECT_EQ(rec.value, 9);
  EXPECT_EQ(rec.decimals, 9);
}

TEST_F(CallLayerTest, MacroWriteConvertsThePair) {
  EXPECT_EQ(call_cnc_wrmacror2(500, 10, 12345, 3), 0);
  EXPECT_EQ(bits(*tovi_sim::cnc_macro(1, 500)), bits(12.345));
  EXPECT_EQ(call_cnc_wrmacror2(501, 10, 5, -2), 0);
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 501), 500.0);
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 502, 3.0));
  EXPECT_EQ(call_cnc_wrmacror2(502, 10, 0, -1), 0);
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 502)));
}

// A value keyed into a real field, written and read back in the CNC (a
// macro variable and a P-code variable), is the decimal the operator typed.
TEST_F(CallLayerTest, KeyedValuesLandInTheCncAsTyped) {
  for (const double typed : {1000.0, 99.9, 0.3, 2.675, 123.456, -7.1}) {
    std::int32_t value = 0;
    std::int16_t decimals = 0;
    macro_double_to_pair(typed, &value, &decimals);
    ASSERT_EQ(call_cnc_wrmacror2(510, 10, value, decimals), 0);
    EXPECT_EQ(bits(*tovi_sim::cnc_macro(1, 510)), bits(typed)) << typed;
    MacroRecord rec{};
    ASSERT_EQ(call_cnc_rdmacror2(510, 10, &rec), 0);
    EXPECT_EQ(bits(macro_pair_to_double(rec.value, rec.decimals)), bits(typed)) << typed;

    const double written = macro_pair_to_double(value, decimals);
    std::int32_t count = 1;
    ASSERT_EQ(f_cnc_wrpmacror2(10000, &count, 0, &written), 0);
    double read = 0;
    count = 1;
    ASSERT_EQ(f_cnc_rdpmacror2(10000, &count, 0, &read), 0);
    EXPECT_EQ(bits(read), bits(typed)) << typed;
  }
}

TEST_F(CallLayerTest, MacroRangeFillsItemsAndNumbers) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 1.5));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 102, -2.0));
  std::array<std::uint8_t, 8 + 3 * 8> rec;
  rec.fill(0xEE);
  ASSERT_EQ(call_cnc_rdmacror2_range(100, 0, static_cast<int>(rec.size()), rec.data()), 0);
  std::int16_t first;
  std::int16_t last;
  std::memcpy(&first, rec.data(), 2);
  std::memcpy(&last, rec.data() + 4, 2);
  EXPECT_EQ(first, 100);
  EXPECT_EQ(last, 102);
  // Bytes 2-3 and 6-7 of the header and 6-7 of each item are the caller's.
  EXPECT_EQ(rec[2], 0xEE);
  EXPECT_EQ(rec[7], 0xEE);
  const std::array<std::pair<std::int32_t, std::int16_t>, 3> want = {
      {{150000000, 8}, {0, -1}, {-200000000, 8}}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::uint8_t* item = rec.data() + 8 + 8 * i;
    std::int32_t value;
    std::int16_t decimals;
    std::memcpy(&value, item, 4);
    std::memcpy(&decimals, item + 4, 2);
    EXPECT_EQ(value, want[i].first) << i;
    EXPECT_EQ(decimals, want[i].second) << i;
    EXPECT_EQ(item[6], 0xEE) << i;
    EXPECT_EQ(item[7], 0xEE) << i;
  }
}

TEST_F(CallLayerTest, MacroRangeOfLength8ReadsNothingAndKeepsTheNumbers) {
  std::array<std::uint8_t, 8> rec;
  rec.fill(0xEE);
  call_cnc_rdmacror2_range(100, 0, 8, rec.data());
  EXPECT_TRUE(std::all_of(rec.begin(), rec.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

}  // namespace
