// The PMC QV functions called through their call texts: the value read, the
// PMC after a write (every byte that changed is one the write log names), the
// error trace of each failure, and the image kept current on unit 1.
#include "datafunc/pmc_qvfunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "datafunc/pmc_qvfunc_internal.h"
#include "datafunc/reader_frame.h"
#include "datafunc_fixture.h"

namespace {

constexpr int kAreaY = 2;

// Every byte of unit 1, by (area, address).
using PmcBytes = std::vector<std::vector<std::uint8_t>>;

// The copy covers all areas, not just those a call names, so a write that strays into another area
// shows up too.
PmcBytes pmc_bytes() {
  PmcBytes out(tovi_sim::kPmcAreas);
  for (int a = 0; a < tovi_sim::kPmcAreas; ++a) {
    const std::uint32_t n = tovi_sim::pmc_area_size(1, a);
    for (std::uint32_t i = 0; i < n; ++i) out[a].push_back(tovi_sim::pmc_get_byte(1, a, i));
  }
  return out;
}

// The write log without its ticks: "D200 word 1234".
std::vector<std::string> written() {
  std::vector<std::string> out;
  for (const tovi_sim::PmcWrite& w : tovi_sim::pmc_write_log()) {
    const std::string d = tovi_sim::describe_pmc_write(w);
    // The cut is made after the first blank at index 5 or later, which drops the tick at the front
    // and leaves texts such as "D200 word 1234" that do not depend on the time.
    out.push_back(d.substr(d.find(' ', 5) + 1));
  }
  return out;
}

class PmcQvFuncTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    preset();
  }
  // The flags are globals that outlive a test. A caller name left switched on by one test would
  // change the traces that later tests expect, so both go back to 0 before the base class cleans
  // up.
  void TearDown() override {
    keyin_write_flag = 0;
    qvfunc_caller_named = 0;
    DataFuncTest::TearDown();
  }

  // The expected numbers of the tables below come from these bytes. D100 to D103 hold FE FF 34 12,
  // so the word at D100 is -2 and the one at D102 is 0x1234. X10 and X11 together read as the word
  // 0xC95A. Clearing the log makes it start with the first write of the test itself.
  static void preset() {
    tovi_sim::pmc_set_long(1, kAreaD, 100, 0x1234FFFEu);
    tovi_sim::pmc_set_byte(1, kAreaX, 10, 0x5A);
    tovi_sim::pmc_set_byte(1, kAreaX, 11, 0xC9);
    tovi_sim::pmc_set_byte(1, kAreaR, 11, 0x0F);
    tovi_sim::pmc_set_byte(1, kAreaR, 20, 0xF0);
    tovi_sim::pmc_clear_write_log();
  }

  static void inject(int area, std::int16_t code) {
    tovi_sim::PmcFault f;
    f.area = area;
    f.code = code;
    tovi_sim::pmc_inject(f);
  }

  // The PMC after a call equals the PMC before it with the logged writes
  // applied: nothing else was touched.
  static void expect_only_logged_writes(const PmcBytes& before) {
    PmcBytes want = before;
    for (const tovi_sim::PmcWrite& w : tovi_sim::pmc_write_log()) {
      ASSERT_EQ(w.unit, 1);
      const int n = 1 << w.data_type;
      for (int i = 0; i < n; ++i) {
        want[w.area].at(w.address + i) = static_cast<std::uint8_t>(w.value >> (8 * i));
      }
    }
    EXPECT_TRUE(pmc_bytes() == want) << "bytes outside the logged writes changed";
  }
};

// The result alone does not tell success from failure: wrpmcbr gives 1 both for a comparison that
// holds and for some failures. The error field is what tells the two apart.
struct CallCase {
  const char* text;
  std::int64_t result;
  int error;  // 0, or -3 when the function reported a failure
  std::vector<std::string> trace;
  std::vector<std::string> writes;
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.text; }

class PmcCallTest : public PmcQvFuncTest, public ::testing::WithParamInterface<CallCase> {};

// One run checks the result, the error, the console and the write log, and only then compares the
// PMC's bytes, which catches a write that the log does not explain.
TEST_P(PmcCallTest, CallTextReadsWritesAndTraces) {
  const CallCase& c = GetParam();
  const PmcBytes before = pmc_bytes();
  int error = 0;
  EXPECT_EQ(call_text_exec(c.text, &error), c.result);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(qvfunc_err_flag, 0);  // taken by the evaluator
  EXPECT_EQ(shown(), c.trace);
  EXPECT_EQ(written(), c.writes);
  expect_only_logged_writes(before);
}

using Lines = std::vector<std::string>;
const Lines kNone{};

// The arguments are type code, address, data type or bit, and unit. A type code may carry the unit
// as thousands, so 1009 is D on unit 1, but a unit given both ways fails with 4. Bits count on
// from the address: bit 11 of X10 is bit 3 of X11, which is 1 in 0xC9. A failed rdpmcb gives
// -32767 even with inverted logic, so a failure does not turn into a bit value.
INSTANTIATE_TEST_SUITE_P(
    Reads, PmcCallTest,
    ::testing::Values(
        CallCase{"rdpmc(9,100,0)", -2, 0, kNone, kNone},
        CallCase{"rdpmc(9,100,1)", -2, 0, kNone, kNone},
        CallCase{"rdpmc(9,100,2)", 0x1234FFFE, 0, kNone, kNone},
        CallCase{"rdpmc(9,102,1,1)", 0x1234, 0, kNone, kNone},
        CallCase{"rdpmc(1009,102,1)", 0x1234, 0, kNone, kNone},
        CallCase{"rdpmc(1009,100,1,2)", 0, -3, {"rdpmc[1009_100_1_2]", "  Return Value= 4"}, kNone},
        CallCase{"rdpmc(9,100,3)", 0, -3, {"rdpmc[9_100_3_0]", "  Return Value= 4"}, kNone},
        CallCase{"rdpmc(9,9999,1)", 0, -3, {"rdpmc[9_9999_1_0]", "  Return Value= 3"}, kNone},
        CallCase{"rdpmc(9,65535,2)", 0, -3, {"rdpmc[9_65535_2_0]", "  Return Value= 3"}, kNone},
        CallCase{"rdpmc(9,-1,0)", 0, -3, {"rdpmc[9_-1_0_0]", "  Return Value= 3"}, kNone},
        CallCase{"rdpmc(14,0,0)", 0, -3, {"rdpmc[14_0_0_0]", "  Return Value= 4"}, kNone},
        CallCase{"rdpmcb(3,10,11)", 1, 0, kNone, kNone},
        CallCase{"rdpmcb(3,10,11,0,1)", 0, 0, kNone, kNone},
        CallCase{"rdpmcb(3,10,3)", 1, 0, kNone, kNone},
        CallCase{"rdpmcb(3,10,2)", 0, 0, kNone, kNone},
        CallCase{"rdpmcb(3,10,-1)", -32767, -3, {"Ret=3 rdpmcb", "[3_10_-1_0]", ""}, kNone},
        CallCase{"rdpmcb(3,10,-1,0,1)", -32767, -3, {"Ret=3 rdpmcb", "[3_10_-1_0]", ""}, kNone},
        CallCase{"rdpmcb(1003,10,0,1)", -32767, -3, {"Ret=4 rdpmcb", "[1003_10_0_1]", ""}, kNone},
        CallCase{"rdpmcb(3,127,8)", -32767, -3, {"Ret=3 rdpmcb", "[3_127_8_0]", ""}, kNone}));

// The fourth argument of wrpmcb resets the bit with 0, sets it with 1 and inverts it with 2; 3 is
// refused with code 4. Bit 11 of R10 is bit 3 of R11, so inverting it makes 0x0F into 7. Inverted
// logic in the sixth argument turns the reset of bit 3 into a set. Resetting a bit that is already
// 0 still writes the byte, as "R10 byte 0" shows.
INSTANTIATE_TEST_SUITE_P(
    Writes, PmcCallTest,
    ::testing::Values(CallCase{"wrpmc(9,200,1,1234)", 0, 0, kNone, {"D200 word 1234"}},
                      CallCase{"wrpmc(9,200,0,-1)", 0, 0, kNone, {"D200 byte 255"}},
                      CallCase{"wrpmc(9,200,2,70000)", 0, 0, kNone, {"D200 long 70000"}},
                      CallCase{"wrpmc(9,200,1,5,1)", 0, 0, kNone, {"D200 word 5"}},
                      CallCase{"wrpmc(9,200,5,1)",
                               4,
                               -3,
                               {"wrpmc[9_200_5", "      _1_0]", "  Return Value= 4"},
                               kNone},
                      CallCase{"wrpmc(9,9999,1,1)",
                               3,
                               -3,
                               {"wrpmc[9_9999_1", "      _1_0]", "  Return Value= 3"},
                               kNone},
                      CallCase{"wrpmc(9,65535,1,7)",
                               3,
                               -3,
                               {"wrpmc[9_65535_1", "      _7_0]", "  Return Value= 3"},
                               kNone},
                      // A type code beyond the 16-bit block is no area (it would wrap to D).
                      CallCase{"wrpmc(65545,100,0,1)",
                               4,
                               -3,
                               {"wrpmc[65545_100_0", "      _1_0]", "  Return Value= 4"},
                               kNone},
                      CallCase{"wrpmc(1009,200,1,5,2)",
                               4,
                               -3,
                               {"wrpmc[1009_200_1", "      _5_2]", "  Return Value= 4"},
                               kNone},
                      CallCase{"wrpmcb(5,10,3,1)", 0, 0, kNone, {"R10 byte 8"}},
                      CallCase{"wrpmcb(5,10,11,2)", 0, 0, kNone, {"R11 byte 7"}},
                      CallCase{"wrpmcb(5,10,3,0,0,1)", 0, 0, kNone, {"R10 byte 8"}},
                      CallCase{"wrpmcb(5,10,3,0)", 0, 0, kNone, {"R10 byte 0"}},
                      CallCase{"wrpmcb(5,10,-1,1)",
                               3,
                               -3,
                               {"wrpmcb[5_10_-1", "       _1_0]", "  Return Value= 3"},
                               kNone},
                      CallCase{"wrpmcb(5,10,0,3)",
                               4,
                               -3,
                               {"wrpmcb[5_10_0", "       _3_0]", "  Return Value= 4"},
                               kNone},
                      CallCase{"wrpmcb(5,65535,8,1)",
                               3,
                               -3,
                               {"wrpmcb[5_65535_8", "       _1_0]", "  Return Value= 3"},
                               kNone},
                      CallCase{"wrpmcb(2009,10,0,1,2)",
                               4,
                               -3,
                               {"wrpmcb[2009_10_0", "       _1_2]", "  Return Value= 4"},
                               kNone}));

// The arguments start with area, address, first bit, length, operand and operation. For the first
// case the word is 0xC95A and its bits 4 to 11 are 0x95; plus 1 gives 0x96, and put back the word
// is 0xC96A, so X10 becomes 106 and X11 is written as 201 again. Operations from 101 on take the
// operand from the PMC: 0x5A plus the -2 at D100 is 0x58. Type 99 in the ninth argument means that
// no result word is named. A trace line holds 26 characters and the rest moves to the next.
INSTANTIATE_TEST_SUITE_P(
    BitFields, PmcCallTest,
    ::testing::Values(
        // X10.4-X11.3 (0x95) plus 1, the other bits of both bytes kept.
        CallCase{"wrpmcbr(3,10,4,8,1,1,0,0,99,0)", 0, 0, kNone, {"X10 byte 106", "X11 byte 201"}},
        CallCase{"wrpmcbr(3,10,4,8,0,13,0,0,99,0)", 0, 0, kNone, kNone},
        CallCase{"wrpmcbr(3,10,4,8,0,4,0,0,99,0)", 0, 0, kNone, kNone},
        CallCase{
            "wrpmcbr(9,300,0,16,4660,0,0,0,99,0)", 0, 0, kNone, {"D300 byte 52", "D301 byte 18"}},
        CallCase{"wrpmcbr(5,20,0,4,5,9,0,0,99,0)", 0, 0, kNone, {"R20 byte 250"}},
        CallCase{"wrpmcbr(3,10,0,8,90,15,0,0,99,0)", 1, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,10,4,8,150,17,0,0,99,0)", 1, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,10,4,8,149,17,0,0,99,0)", 0, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,10,4,8,0,0,0,0,99,0)", 0x95, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,11,0,8,1,11,0,0,99,0)", 0x93, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,11,0,8,1,12,0,0,99,0)", 0xE4, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,10,0,8,0,101,9,100,99,0)", 0x58, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,10,0,8,0,0,0,0,99,0,0,2)", 0xA5, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,10,0,8,0,101,9,100,99,0,0,1)", 0x5B, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,10,0,32,0,0,0,0,99,0)", 0xC95A, 0, kNone, kNone},
        CallCase{"rdpmcbr(3,10,0,0,0,0,0,0,99,0)", 0, 0, kNone, kNone},
        // Failures: the code goes into the result word when one is named.
        CallCase{"wrpmcbr(3,10,-1,8,0,0,0,0,9,500)", 0, -3, kNone, {"D500 word 130"}},
        CallCase{"rdpmcbr(3,10,0,8,0,0,0,0,9,500)", 0x5A, 0, kNone, {"D500 word 0"}},
        CallCase{"wrpmcbr(3,10,0,33,0,0,0,0,99,0)",
                 1,
                 -3,
                 {"Ret=131 wrpmcbr", "[3_10_0_33_0_0_0_0_99_0]", ""},
                 kNone},
        CallCase{"wrpmcbr(3,10,0,8,0,21,0,0,99,0)",
                 1,
                 -3,
                 {"Ret=132 wrpmcbr", "[3_10_0_8_0_21_0_0_99_0]", ""},
                 kNone},
        CallCase{"wrpmcbr(3,10,0,8,0,201,0,0,99,0)",
                 1,
                 -3,
                 {"Ret=132 wrpmcbr", "[3_10_0_8_0_201_0_0_99_0]", ""},
                 kNone},
        CallCase{"wrpmcbr(3,10,0,8,32,13,0,0,99,0)",
                 1,
                 -3,
                 {"Ret=133 wrpmcbr", "[3_10_0_8_32_13_0_0_99_0]", ""},
                 kNone},
        CallCase{"rdpmcbr(3,127,4,8,0,0,0,0,99,0)",
                 0,
                 -3,
                 {"Ret=134 rdpmcbr", "[3_127_4_8_0_0_0_0_99_0]", ""},
                 kNone},
        CallCase{"rdpmcbr(3,10,0,8,0,101,3,200,99,0)",
                 0,
                 -3,
                 {"Ret=135 rdpmcbr", "[3_10_0_8_0_101_3_200_99_0", "]"},
                 kNone},
        // The field's bytes may not pass the last 16-bit byte address.
        CallCase{"wrpmcbr(9,65535,8,8,0,0,0,0,99,0)",
                 1,
                 -3,
                 {"Ret=130 wrpmcbr", "[9_65535_8_8_0_0_0_0_99_0]", ""},
                 kNone},
        CallCase{"wrpmcbr(9,-1,0,8,0,0,0,0,99,0)",
                 1,
                 -3,
                 {"Ret=130 wrpmcbr", "[9_-1_0_8_0_0_0_0_99_0]", ""},
                 kNone},
        CallCase{"wrpmcbr(3,10,262137,8,0,0,0,0,99,0)",
                 1,
                 -3,
                 {"Ret=130 wrpmcbr", "[3_10_262137_8_0_0_0_0_99_", "0]"},
                 kNone}));

// The same fault is met by two readers that treat code -1 differently: rdpmc fails quietly with
// the value 0, while rdpmcb shows the code and gives its failure value. The error is set back to 0
// in between, so the second check cannot pass on the result of the first call.
TEST_F(PmcQvFuncTest, BusyPmcReadShowsNoBoxButRdpmcbDoes) {
  inject(kAreaD, -1);
  int error = 0;
  EXPECT_EQ(call_text_exec("rdpmc(9,100,1)", &error), 0);
  EXPECT_EQ(error, -3);
  EXPECT_TRUE(shown().empty());
  error = 0;
  EXPECT_EQ(call_text_exec("rdpmcb(9,100,1)", &error), -32767);
  EXPECT_EQ(error, -3);
  EXPECT_EQ(shown(), (Lines{"Ret=-1 rdpmcb", "[9_100_1_0]", ""}));
}

TEST_F(PmcQvFuncTest, FailedWritesOfTheBitWriterLeaveThePmc) {
  // The read of the byte fails: nothing is written.
  inject(kAreaR, 3);
  // A bit can only be changed by reading its byte and writing it back, so after a failed read
  // there is no byte to write. The code of the read, 3, becomes the result.
  int error = 0;
  EXPECT_EQ(call_text_exec("wrpmcb(5,10,3,1)", &error), 3);
  EXPECT_EQ(error, -3);
  EXPECT_TRUE(written().empty());
  // The field reads, the merge read of its bytes fails: the code, nothing
  // written.
  tovi_sim::pmc_clear_faults();
  tovi_sim::console_clear();
  tovi_sim::PmcFault f;
  f.area = kAreaR;
  f.code = 3;
  f.writes = false;
  // Skipping one access lets the read of the field through and fails the second read, the one that
  // fetches the bytes to merge into. Writes are left working, so an empty log shows that the
  // function itself stopped.
  f.skip = 1;
  tovi_sim::pmc_inject(f);
  EXPECT_EQ(call_text_exec("wrpmcbr(5,20,0,4,5,9,0,0,99,0)", &error), 1);
  EXPECT_TRUE(written().empty());
  EXPECT_EQ(shown(), (Lines{"Ret=3 wrpmcbr", "[5_20_0_4_5_9_0_0_99_0]", ""}));
}

TEST_F(PmcQvFuncTest, RealValuesAreWrittenAndReadBack) {
  int error = 0;
  // The real value travels beside the call text and takes the place of the 0 in the text's fourth
  // argument. Data type 4 stores four bytes, as the log shows with a single long.
  call_text_write_real("wrpmcreal(9,400,4,0,0)", 1.5, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(written(), (Lines{"D400 long 1069547520"}));  // 0x3FC00000
  double value = 0;
  EXPECT_EQ(call_text_read_real("rdpmcreal(9,400,4)", &value, &error), 0);
  EXPECT_EQ(value, 1.5);
  // Here the value stands in the call text itself. Data type 5 needs eight bytes, so D408 to D415
  // are used, clear of the value written at D400.
  EXPECT_EQ(call_text_exec("wrpmcreal(9,408,5,-2.25,0)", &error), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(call_text_read_real("rdpmcreal(9,408,5,1)", &value, &error), 0);
  EXPECT_EQ(value, -2.25);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(shown().empty());
}

struct RealFailCase {
  const char* text;
  double value;  // for the writer
  Lines trace;
};

class RealFailTest : public PmcQvFuncTest, public ::testing::WithParamInterface<RealFailCase> {};

// The start of the call text picks the direction, and the value field matters only for the
// writers. Comparing the bytes as well as the log shows that no part of a value was stored before
// the failure was found.
TEST_P(RealFailTest, FailuresShowTheirTraceAndWriteNothing) {
  const RealFailCase& c = GetParam();
  const PmcBytes before = pmc_bytes();
  int error = 0;
  if (std::strncmp(c.text, "wr", 2) == 0) {
    call_text_write_real(c.text, c.value, &error);
  } else {
    // The 7.0 is there to be overwritten: a reader that left its output alone on failure would be
    // caught by the check for 0.0.
    double value = 7.0;
    EXPECT_EQ(call_text_read_real(c.text, &value, &error), 0);
    EXPECT_EQ(value, 0.0);
  }
  EXPECT_EQ(error, -3);
  EXPECT_EQ(shown(), c.trace);
  EXPECT_TRUE(written().empty());
  EXPECT_TRUE(pmc_bytes() == before);
}

// Code 102 stands for a value the type cannot hold: 1e39 is beyond a four-byte real, and infinity
// and NaN are refused even for the eight-byte one. Code 101 is a data type other than 4 or 5, and
// 100 a unit given both in the type code and as an argument. Eight bytes from D9996 would run to
// D10003, past the end of the area, which gives 3 with nothing written.
INSTANTIATE_TEST_SUITE_P(
    Reals, RealFailTest,
    ::testing::Values(
        RealFailCase{"wrpmcreal(9,400,4,0,0)",
                     1e39,
                     {"wrpmcreal[9_400_4", "      _1e+39_0]", "  Return Value= 102"}},
        RealFailCase{"wrpmcreal(9,400,5,0,0)",
                     INFINITY,
                     {"wrpmcreal[9_400_5", "      _inf_0]", "  Return Value= 102"}},
        RealFailCase{"wrpmcreal(9,400,5,0,0)",
                     NAN,
                     {"wrpmcreal[9_400_5", "      _nan_0]", "  Return Value= 102"}},
        RealFailCase{"wrpmcreal(1009,400,5,0,2)",
                     1.0,
                     {"wrpmcreal[1009_400_5", "      _1_2]", "  Return Value= 100"}},
        RealFailCase{"wrpmcreal(9,400,3,0,0)",
                     1.0,
                     {"wrpmcreal[9_400_3", "      _1_0]", "  Return Value= 101"}},
        RealFailCase{"wrpmcreal(9,9996,5,0,0)",
                     1.0,
                     {"wrpmcreal[9_9996_5", "      _1_0]", "  Return Value= 3"}},
        RealFailCase{"wrpmcreal(9,65532,5,0,0)",
                     1.0,
                     {"wrpmcreal[9_65532_5", "      _1_0]", "  Return Value= 3"}},
        RealFailCase{
            "rdpmcreal(1009,400,4,2)", 0, {"rdpmcreal[1009_400_4_2]", "  Return Value= 100"}},
        RealFailCase{"rdpmcreal(9,400,6)", 0, {"rdpmcreal[9_400_6_0]", "  Return Value= 101"}},
        // The trace shows the type code with the unit added.
        RealFailCase{
            "rdpmcreal(9,9999,4,1)", 0, {"rdpmcreal[1009_9999_4_1]", "  Return Value= 3"}}));

TEST_F(PmcQvFuncTest, WritesOnUnitOneKeepTheImageCurrent) {
  // D takes image bytes 0 to 101 and R follows directly at 102. The D range ends in the middle of
  // the long that is written at D100 below, so a copy without a limit would run into R0 and R1.
  install_container(ContainerBuilder().member("PMCINFO.TXT", "D 0 101\nR 0 30\n").bytes());
  build_image();
  // Unit 2 has to exist for the write to it to succeed; otherwise an unchanged image would prove
  // nothing.
  ASSERT_TRUE(tovi_sim::pmc_define_unit(2, tovi_sim::PmcUnitSpec{}));
  const auto image = [](int area, int address) {
    std::uint8_t* p = nullptr;
    EXPECT_GT(
        pmc_image_ptr(static_cast<std::int16_t>(area), static_cast<std::uint16_t>(address), &p), 0);
    return p;
  };
  int error = 0;
  call_text_exec("wrpmc(9,100,1,4660)", &error);
  EXPECT_EQ(image(kAreaD, 100)[0], 0x34);
  EXPECT_EQ(image(kAreaD, 100)[1], 0x12);
  // A long at the end of the range: the image takes its two bytes, the next
  // range keeps its own.
  image(kAreaR, 0)[0] = 0x77;
  call_text_exec("wrpmc(9,100,2,-1)", &error);
  // The long -1 covers D100 to D103 in the PMC, but only D100 and D101 are mirrored. The 0x77 was
  // put straight into the image as a marker, and finding it again shows that the copy stopped at
  // the end of the range.
  EXPECT_EQ(image(kAreaD, 101)[0], 0xFF);
  EXPECT_EQ(image(kAreaR, 0)[0], 0x77);
  // Another unit, or a type code with a unit: the image stays.
  call_text_exec("wrpmc(9,100,1,1,2)", &error);
  call_text_exec("wrpmc(1009,100,1,1)", &error);
  // The image keeps 0xFF although D100 on unit 1 is now 1. The call with type code 1009 did reach
  // the PMC but left the image to the next refresh.
  EXPECT_EQ(image(kAreaD, 100)[0], 0xFF);
  EXPECT_EQ(tovi_sim::pmc_get_word(2, kAreaD, 100), 1);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 100), 1);
  // Bit 12 counted from R10 is bit 4 of R11, so 0x0F becomes 0x1F. The image has to follow in the
  // byte that was really changed, not in the one the call names.
  call_text_exec("wrpmcb(5,10,12,1)", &error);
  EXPECT_EQ(image(kAreaR, 11)[0], 0x1F);
  // The field is the upper half of R20, bits 4 to 7. Putting 3 there turns 0xF0 into 0x30.
  call_text_exec("wrpmcbr(5,20,4,4,3,0,0,0,99,0)", &error);
  EXPECT_EQ(image(kAreaR, 20)[0], 0x30);
  EXPECT_EQ(error, 0);
}

// The argument block holds type code, address, data type and unit in slots 0 to 3, while the value
// comes as a parameter of its own. A failure is told by the return value alone, so neither the
// console nor the error flag may show a trace of it.
TEST_F(PmcQvFuncTest, KeyInWriteShowsNoBoxAndSetsNoFlag) {
  QvFuncArgs args{};
  args.arg[0] = 9;
  args.arg[1] = 200;
  args.arg[2] = 1;
  EXPECT_EQ(qv_wrpmc_keyin(&args, 321), 0);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 200), 321);
  args.arg[2] = 7;
  EXPECT_EQ(qv_wrpmc_keyin(&args, 1), 4);
  args.arg[2] = 1;
  args.arg[3] = 2;  // the unit: no such unit
  EXPECT_NE(qv_wrpmc_keyin(&args, 1), 0);
  EXPECT_EQ(qvfunc_err_flag, 0);
  EXPECT_TRUE(shown().empty());
  // The flag must be back at 0 after the failed calls as well. If it stayed set, the plain wrpmc
  // call below would fail without its box.
  EXPECT_EQ(keyin_write_flag, 0);
  // Without the key-in, the same failure shows its box.
  EXPECT_EQ(wrpmc(9, 200, 7, 1, 0), 4);
  EXPECT_EQ(qvfunc_err_flag, 1);
  EXPECT_EQ(shown().size(), 3u);
}

// When a caller's name is set, the readers put it in the trace in place of their own. rdpmc
// replaces its whole first line, while rdpmcb swaps only the function name and still lists its own
// arguments on the second line. The flag stays set for all four calls, so the last two show that
// the writers ignore it.
TEST_F(PmcQvFuncTest, CallingIndirectFunctionNamesTheTrace) {
  qvfunc_caller_named = 1;
  std::strcpy(qvfunc_caller_name, "idrdpmc[109_100]");
  EXPECT_EQ(rdpmc(9, 100, 3, 0), 0);
  EXPECT_EQ(shown(), (Lines{"idrdpmc[109_100]", "  Return Value= 4"}));
  tovi_sim::console_clear();
  EXPECT_EQ(rdpmcb(9, 100, -1, 0), -32767);
  EXPECT_EQ(shown(), (Lines{"Ret=3 idrdpmc[109_100]", "[9_100_-1_0]", ""}));
  tovi_sim::console_clear();
  // The writers keep their own texts.
  EXPECT_EQ(wrpmc(9, 100, 3, 5, 0), 4);
  EXPECT_EQ(shown().at(0), "wrpmc[9_100_3");
  tovi_sim::console_clear();
  EXPECT_EQ(wrpmcb(9, 100, -1, 1, 0), 3);
  EXPECT_EQ(shown().at(0), "wrpmcb[9_100_-1");
}

// The result word would need D9999 and D10000, and the area ends at D9999, so code 131 cannot be
// delivered. The failure of that delivery is shown first, then the trace of the original failure,
// and the call gives 1 as it does when no result word is named.
TEST_F(PmcQvFuncTest, UndeliverableResultWordShowsTheTraceAfterTheNotification) {
  int error = 0;
  EXPECT_EQ(call_text_exec("wrpmcbr(3,10,0,33,0,0,0,0,9,9999)", &error), 1);
  EXPECT_EQ(error, -3);
  const Lines lines = shown();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "QVFunc Result notification");
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"Ret=131 wrpmcbr", "[3_10_0_33_0_0_0_0_9_9999]", ""}));
  EXPECT_TRUE(written().empty());
}

// A result word beyond what the PMC transfer carries is not delivered, and
// no other word is written in its place.
TEST_F(PmcQvFuncTest, ResultWordOutsideTheAddressesIsNotWrapped) {
  // Each text has one value that 16 bits cannot carry. 65545 is 65536 + 9 and would wrap to area
  // D, 66036 is 65536 + 500 and would wrap to D500, and a word at 65535 needs a byte at 65536. The
  // empty log shows that D500 was not written in their place.
  for (const char* text :
       {"wrpmcbr(3,10,0,33,0,0,0,0,65545,500)", "wrpmcbr(3,10,0,33,0,0,0,0,9,66036)",
        "wrpmcbr(3,10,0,33,0,0,0,0,9,65535)"}) {
    tovi_sim::console_clear();
    int error = 0;
    EXPECT_EQ(call_text_exec(text, &error), 1) << text;
    EXPECT_TRUE(written().empty()) << text;
    ASSERT_EQ(shown().size(), 6u) << text;
    EXPECT_EQ(shown()[0], "QVFunc Result notification");
    EXPECT_EQ(shown()[3], "Ret=131 wrpmcbr");
  }
}

TEST_F(PmcQvFuncTest, BitRangeReader) {
  tovi_sim::pmc_set_byte(1, kAreaY, 0, 0xC0);
  tovi_sim::pmc_set_byte(1, kAreaY, 1, 0x03);
  // The reader sets the error on success too; starting from -1 makes the check for 0 mean
  // something.
  int error = -1;
  // Y0 and Y1 read as the word 0x03C0, whose bits 6 to 9 are all 1, so the field joins the top of
  // one byte to the bottom of the next.
  EXPECT_EQ(pmc_read_bit_range(kAreaY, 0, 6, 4, &error), 0xFu);
  EXPECT_EQ(error, 0);
  // The reader's own codes are 120 for the first bit and 121 for the length. wrpmcbr reports the
  // same two mistakes as 130 and 131, so the numbers tell which level refused. A length of 0 is no
  // mistake and gives 0 with no error.
  EXPECT_EQ(pmc_read_bit_range(kAreaY, 0, 0x3FFF9, 4, &error), 0u);
  EXPECT_EQ(error, 120);
  EXPECT_EQ(pmc_read_bit_range(kAreaY, 0, 0, 33, &error), 0u);
  EXPECT_EQ(error, 121);
  EXPECT_EQ(pmc_read_bit_range(kAreaY, 0, 0, 0, &error), 0u);
  EXPECT_EQ(error, 0);
  // 32 bits from offset 4 span five bytes.
  tovi_sim::pmc_set_long(1, kAreaD, 0, 0x87654321u);
  tovi_sim::pmc_set_byte(1, kAreaD, 4, 0x09);
  // The five bytes form 0x0987654321, and dropping the lowest four bits leaves 0x98765432. A
  // reader that fetched only four bytes would lose the 9 at the top.
  EXPECT_EQ(pmc_read_bit_range(kAreaD, 0, 4, 32, &error), 0x98765432u);
  // Sixteen bits from byte 65535 need a byte beyond the last 16-bit address. The call fails with 3
  // and does not wrap round to D0.
  EXPECT_EQ(pmc_read_bit_range(kAreaD, 65535, 0, 16, &error), 0u);
  EXPECT_EQ(error, 3);
  EXPECT_TRUE(shown().empty());
}

// The first two lines are shown as they are given and the code is put behind the fixed text of the
// third, with its sign kept.
TEST_F(PmcQvFuncTest, ThreeLineTrace) {
  show_trace3("Graph value error.", "rdpmc[9_0_1]", -8);
  EXPECT_EQ(shown(), (Lines{"Graph value error.", "rdpmc[9_0_1]", "  Return Value= -8"}));
}

}  // namespace
