// The running state of the simulated CNC's paths as the runtime reads it:
// each read sees the current path, checks its arguments and answers an
// injected code for its own call only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "tovi.h"
#include "tovi_sim.h"

namespace {

using tovi_sim::CncPosition;
using tovi_sim::CncRunValue;

// Each test starts from a freshly reset simulator with two paths, path 1 being current until a
// test calls f_cnc_setpath. Path 2 gets two axes, which makes axis 3 out of range there.
class CncStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
    ASSERT_TRUE(tovi_sim::cnc_set_axes(2, 2));
  }
  // The records are plain byte buffers, so fields are copied out with memcpy; that needs no
  // alignment at the offset and breaks no aliasing rule.
  static std::int32_t i32(const unsigned char* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static std::int16_t i16(const unsigned char* p) {
    std::int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  // Queues one answer for the named call: with calls = 1 the first matching call uses it up. A
  // path number ties the answer to that path; 0 leaves the path open.
  static void fail(const char* call, std::int16_t code, int path = 0) {
    tovi_sim::CncCallFault f;
    f.call = call;
    f.code = code;
    f.path = path;
    f.calls = 1;
    tovi_sim::cnc_inject_call(f);
  }
};

TEST_F(CncStateTest, ReadsSeeTheCurrentPath) {
  ASSERT_TRUE(tovi_sim::cnc_set_position(1, CncPosition::kMachine, 2, 10));
  ASSERT_TRUE(tovi_sim::cnc_set_position(2, CncPosition::kMachine, 2, 20));
  // Path 0 stores the value for both paths, which is why the program number read later on path 2
  // is 7.
  ASSERT_TRUE(tovi_sim::cnc_set_run_value(0, CncRunValue::kProgram, 7));
  ASSERT_TRUE(tovi_sim::cnc_set_run_value(2, CncRunValue::kMainProgram, 9));
  unsigned char rec[12] = {};
  ASSERT_EQ(f_cnc_machine(2, 8, rec), 0);
  EXPECT_EQ(i16(rec), 2);
  EXPECT_EQ(i32(rec + 4), 10);
  ASSERT_EQ(f_cnc_setpath(2), 0);
  ASSERT_EQ(f_cnc_machine(2, 8, rec), 0);
  EXPECT_EQ(i32(rec + 4), 20);
  EXPECT_EQ(f_cnc_machine(3, 8, rec), 4) << "path 2 has two axes";
  ASSERT_EQ(f_cnc_rdprgnum(rec), 0);
  EXPECT_EQ(i32(rec + 4), 7);
  EXPECT_EQ(i32(rec + 8), 9);
}

TEST_F(CncStateTest, ArgumentsAreCheckedBeforeInjectedAnswers) {
  unsigned char rec[12] = {};
  std::int16_t n = 1;
  fail("adcnv", 6);
  // The queued 6 must survive both refused calls. Only the first call with valid arguments takes
  // it, and the same call repeated then succeeds.
  EXPECT_EQ(f_cnc_adcnv(10, 0, rec), 4);
  EXPECT_EQ(f_cnc_adcnv(0, 256, rec), 3);
  EXPECT_EQ(f_cnc_adcnv(0, 255, rec), 6);
  EXPECT_EQ(f_cnc_adcnv(0, 255, rec), 0);
  EXPECT_EQ(f_cnc_loadtorq(0, 1, 5, rec), 2);
  EXPECT_EQ(f_cnc_loadtorq(3, 1, 6, rec), 4);
  EXPECT_EQ(f_cnc_rdgcode(0, 3, &n, rec), 4);
  // The count goes in as well as out, so asking for zero records is refused with 2.
  n = 0;
  EXPECT_EQ(f_cnc_rdgcode(0, 1, &n, rec), 2);
  EXPECT_EQ(f_cnc_rdcommand(0, 1, nullptr, rec), 5);
  EXPECT_EQ(f_cnc_acts(nullptr), 5);
}

TEST_F(CncStateTest, StatusSystemAndAlarmReadsAnswerTheirOwnInjectedCodes) {
  unsigned char rec[18] = {};
  std::int32_t word = 0;
  fail("statinfo", 7);
  // This answer waits while path 1 is current: the first alarm2 read returns 0 without using it
  // up, and the read after the switch to path 2 gets the -1.
  fail("alarm2", -1, 2);
  EXPECT_EQ(f_cnc_sysinfo(rec), 0);
  EXPECT_EQ(f_cnc_alarm2(&word), 0) << "the answer is for path 2";
  EXPECT_EQ(f_cnc_statinfo(rec), 7);
  EXPECT_EQ(f_cnc_statinfo(rec), 0);
  ASSERT_EQ(f_cnc_setpath(2), 0);
  EXPECT_EQ(f_cnc_alarm2(&word), -1);
  fail("sysinfo", 3);
  EXPECT_EQ(f_cnc_sysinfo(rec), 3);
  tovi_sim::cnc_clear_faults();
  // The previous sysinfo answer was used up by its call, so a second one is queued and cleared
  // unused; only this one shows that clearing works.
  fail("sysinfo", 3);
  tovi_sim::cnc_clear_faults();
  EXPECT_EQ(f_cnc_sysinfo(rec), 0) << "cleared with the other CNC faults";
}

TEST_F(CncStateTest, ModalRecordsCarryTextFlagAndValue) {
  ASSERT_TRUE(tovi_sim::cnc_set_gcode(1, 5, 0, {0x80, "G94"}));
  EXPECT_FALSE(tovi_sim::cnc_set_gcode(1, 5, 0, {0, "G1234567"})) << "at most 7 characters";
  ASSERT_TRUE(tovi_sim::cnc_set_command(1, 27, 2, {0, 0x10, -5, 2}));
  unsigned char rec[12];
  // With the marker in place, the string comparison on "G94" holds only if the read itself writes
  // the terminating zero.
  std::memset(rec, 0xEE, sizeof rec);
  // Four records are offered but one comes back, and n is lowered to 1; the 12-byte buffer has
  // room for no more. The command read below reuses that 1 as its own count.
  std::int16_t n = 4;
  ASSERT_EQ(f_cnc_rdgcode(5, 0, &n, rec), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(i16(rec), 5);
  EXPECT_EQ(i16(rec + 2), 0x80);
  EXPECT_STREQ(reinterpret_cast<const char*>(rec + 4), "G94");
  ASSERT_EQ(f_cnc_rdcommand(27, 2, &n, rec), 0);
  // The command was set with 0 as its first member, and the record shows '#' in that place.
  EXPECT_EQ(rec[0], '#');
  EXPECT_EQ(i16(rec + 2), 0x10);
  EXPECT_EQ(i32(rec + 4), -5);
  EXPECT_EQ(i32(rec + 8), 2);
}

}  // namespace
