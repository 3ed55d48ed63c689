// The built-in QV functions: the clock, sleeping (with the handler pool
// given free for the wait), the error number and the math functions, whose
// errors the platform keeps in the executor's block of task 1.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/call_layer.h"
#include "base/semaphores.h"
#include "datafunc/qvfunc_rows.h"
#include "executor/task_entry.h"
#include "script/builtins.h"
#include "script/handlers.h"
#include "script/script_qvfuncs.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Every test starts from a reset simulator with the error number at zero. The helpers pack
// arguments the way the built-ins receive them, and errors are read back through the script's own
// errno function.
class BuiltinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    // The platform stores the errors of its math functions in task 1's block.
    tovi_sim::set_env(_env, sizeof _env);
    // The error number outlives the call that set it, so it is cleared on both sides of a test; a
    // leftover 33 would fail the first row of the math table.
    script_errno_set(0);
  }
  void TearDown() override {
    script_errno_set(0);
    tovi_sim::reset();
  }

  // An argument record of doubles (two words each, low word first).
  static QvFuncArgs doubles(std::vector<double> xs) {
    // Words that no value fills stay zero. Each double takes two words, so the record needs room
    // for twice as many words as there are values.
    QvFuncArgs a = {};
    for (std::size_t i = 0; i < xs.size(); ++i) {
      // For example, 1.0 has the bits 0x3FF0000000000000, which gives arg[0] = 0 and arg[1] =
      // 0x3FF00000.
      const auto bits = std::bit_cast<std::uint64_t>(xs[i]);
      a.arg[2 * i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
      a.arg[2 * i + 1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
    }
    return a;
  }
  static QvFuncArgs words(std::int32_t v) {
    QvFuncArgs a = {};
    a.arg[0] = v;
    return a;
  }
  static std::int64_t errno_now() { return qv_errno(nullptr, 0).value; }
};

struct MathCase {
  const char* what;
  QvFunc function;
  std::vector<double> args;
  double result;
  std::int64_t error;  // errno afterwards
};

TEST_F(BuiltinTest, MathFunctionsGiveTheLibraryResultAndKeepItsErrorNumber) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The order of the rows matters, because the expected error carries over: 33 from the square
  // root of -1 stays through the good fabs call, and 34 from log 0 then replaces it for all later
  // rows.
  const MathCase cases[] = {
      {"sqrt 2", qv_sqrt, {2.0}, std::sqrt(2.0), 0},
      {"sqrt -1: domain error", qv_sqrt, {-1.0}, std::nan(""), 33},
      {"the error stays after a good call", qv_fabs, {-3.0}, 3.0, 33},
      {"log 0: range error", qv_log, {0.0}, -kInf, 34},
      {"pow", qv_pow, {2.0, 10.0}, 1024.0, 34},
      {"atan2", qv_atan2, {1.0, 1.0}, std::atan2(1.0, 1.0), 34},
      {"frexp mantissa of 8", qv_frexp_mantissa, {8.0}, 0.5, 34},
      {"modf decimal of -2.5", qv_modf_decimal, {-2.5}, -0.5, 34},
      {"modf integer of -2.5", qv_modf_integer, {-2.5}, -2.0, 34},
      {"ldexp", qv_ldexp, {3.0, 2.0}, 12.0, 34},
      {"floor", qv_floor, {-1.5}, -2.0, 34},
  };
  for (const MathCase& c : cases) {
    QvFuncArgs a = doubles(c.args);
    const double r = c.function(&a, 0).real;
    // A NaN compares unequal even to itself, so it needs its own check.
    if (std::isnan(c.result)) {
      EXPECT_TRUE(std::isnan(r)) << c.what;
    } else {
      EXPECT_DOUBLE_EQ(r, c.result) << c.what;
    }
    EXPECT_EQ(errno_now(), c.error) << c.what;
  }
}

TEST_F(BuiltinTest, FmodAndLdexpHaveTheirOwnErrorResults) {
  QvFuncArgs by_zero = doubles({1.0, 0.0});
  const double r = qv_fmod(&by_zero, 0).real;
  // The bits are compared because NaNs never compare equal, and because this exact pattern is part
  // of the expected result.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r), 0x7FFFFFFFFFFFFFFFull);
  EXPECT_EQ(errno_now(), 33);

  // The error number is not cleared by a call: until a script clears it,
  // fmod keeps answering with the NaN.
  QvFuncArgs seven = doubles({7.0, 3.0});
  EXPECT_EQ(std::bit_cast<std::uint64_t>(qv_fmod(&seven, 0).real), 0x7FFFFFFFFFFFFFFFull);
  // The bytecode's remainder has no such rule.
  EXPECT_DOUBLE_EQ(script_fmod(7.0, 3.0, 0), 1.0);
  EXPECT_DOUBLE_EQ(script_fmod(7.0, 3.0, 1), 1.0);
  QvFuncArgs zero = words(0);
  qv_seterrno(&zero, 0);
  EXPECT_DOUBLE_EQ(qv_fmod(&seven, 0).real, 1.0);

  // 3e9 is beyond the largest 32-bit integer, 2147483647. The expected answer is an infinity with
  // the sign of the first argument, and a range error.
  QvFuncArgs huge = doubles({-2.0, 3e9});
  EXPECT_EQ(qv_ldexp(&huge, 0).real, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(errno_now(), 34);
  // An exponent too far below zero also gives infinity, even though the first argument is zero.
  QvFuncArgs huge_up = doubles({0.0, -3e9});
  EXPECT_EQ(qv_ldexp(&huge_up, 0).real, std::numeric_limits<double>::infinity());

  // 8 is 0.5 times 2 to the power 4; the mantissa half of this split is checked in the table of
  // math cases.
  QvFuncArgs eight = doubles({8.0});
  EXPECT_EQ(qv_frexp_exponent(&eight, 0).value, 4);
}

// The name of the last platform call.
std::string last_call() {
  const std::vector<std::string> calls = tovi_sim::last_calls();
  // A log entry has the function name after its first space. Without a space, find gives npos, and
  // adding 1 wraps to 0, so the whole entry is returned.
  return calls.empty() ? "" : calls.back().substr(calls.back().find(' ') + 1);
}

TEST_F(BuiltinTest, MathRowsCallThePlatformsFunctions) {
  struct Row {
    QvFunc function;
    const char* call;
  };
  const Row rows[] = {
      {qv_acos, "f_acos"},   {qv_asin, "f_asin"},   {qv_atan, "f_atan"},
      {qv_ceil, "f_ceil"},   {qv_cos, "f_cos"},     {qv_cosh, "f_cosh"},
      {qv_exp, "f_exp"},     {qv_fabs, "f_fabs"},   {qv_floor, "f_floor"},
      {qv_log, "f_log"},     {qv_log10, "f_log10"}, {qv_sin, "f_sin"},
      {qv_sinh, "f_sinh"},   {qv_sqrt, "f_sqrt"},   {qv_tan, "f_tan"},
      {qv_tanh, "f_tanh"},   {qv_atan2, "f_atan2"}, {qv_pow, "f_pow"},
      {qv_fmod, "f_fmod"},   {qv_ldexp, "f_ldexp"}, {qv_frexp_mantissa, "f_frexp"},
      {qv_frexp_exponent, "f_frexp"}, {qv_modf_integer, "f_modf"},
      {qv_modf_decimal, "f_modf"},
  };
  for (const Row& r : rows) {
    // One pair of arguments serves all rows: 0.5 lies in the domain of acos, asin and log, and
    // functions of one argument use just the first value.
    QvFuncArgs a = doubles({0.5, 2.0});
    r.function(&a, 0);
    EXPECT_EQ(last_call(), r.call);
  }
}

TEST_F(BuiltinTest, TheBytecodeRemainderCallsThePlatformOffTaskIndexZero) {
  // Task index 0 keeps its own routine: no platform call.
  tovi_sim::reset();
  // The remainder takes the sign of the dividend: -7 is -2 times 3, less 1.
  EXPECT_DOUBLE_EQ(script_fmod(-7.0, 3.0, 0), -1.0);
  EXPECT_TRUE(tovi_sim::last_calls().empty());
  EXPECT_DOUBLE_EQ(script_fmod(-7.0, 3.0, 1), -1.0);
  EXPECT_EQ(last_call(), "f_fmod");
  EXPECT_DOUBLE_EQ(script_fmod(7.5, -2.0, 2), 1.5);
  EXPECT_EQ(last_call(), "f_fmod");
}

TEST_F(BuiltinTest, IsnanKnowsBothNansAndTheVacantMacroPattern) {
  // In order: a NaN with the sign bit set, the usual quiet NaN, positive infinity and 1.0.
  // Infinity shares the NaNs' exponent bits but must not count as one.
  const std::uint64_t patterns[] = {0xFFFFFFFFFFFFFFFFull, 0x7FF8000000000000ull,
                                    0x7FF0000000000000ull, 0x3FF0000000000000ull};
  const std::int64_t expected[] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    QvFuncArgs a = doubles({std::bit_cast<double>(patterns[i])});
    EXPECT_EQ(qv_isnan(&a, 0).value, expected[i]) << std::hex << patterns[i];
  }
  EXPECT_TRUE(macro_is_vacant(std::bit_cast<double>(patterns[0])));
  EXPECT_EQ(double_class(std::bit_cast<double>(patterns[0])), kDoubleNegativeNan);
  EXPECT_EQ(double_class(std::bit_cast<double>(patterns[2])), kDoubleInfinity);
}

TEST_F(BuiltinTest, SeterrnoSetsTheWordThatErrnoReads) {
  // The value is wider than 16 bits on purpose, so that the full word and its low half, 0x2345,
  // can be told apart.
  QvFuncArgs a = words(0x12345);
  qv_seterrno(&a, 0);
  EXPECT_EQ(errno_now(), 0x12345);
  // A math call reads the task's 16-bit word back.
  QvFuncArgs one = doubles({1.0});
  qv_fabs(&one, 0);
  EXPECT_EQ(errno_now(), 0x2345);
}

TEST_F(BuiltinTest, ClockAndSleepCountInTicksOfEightMilliseconds) {
  tovi_sim::set_clock(1000);
  EXPECT_EQ(qv_clock(nullptr, 0).value, 8000);
  struct SleepCase {
    std::int32_t ms;
    std::uint32_t ticks;
  };
  // Times that are not whole ticks round up: 9 ms needs 2 ticks and 1 ms needs 1, while 800 ms is
  // exactly 100.
  for (const SleepCase c : {SleepCase{9, 2}, SleepCase{8, 1}, SleepCase{1, 1}, SleepCase{800, 100}}) {
    const std::uint32_t before = tovi_sim::clock();
    QvFuncArgs a = words(c.ms);
    qv_sleep(&a, 0);
    EXPECT_EQ(tovi_sim::clock() - before, c.ticks) << c.ms << " ms";
  }
}

TEST_F(BuiltinTest, SleepGivesTheHandlerPoolFreeWhileItWaits) {
  tovi_sim::make_semaphore(kHandlerSemaphore, 1);
  sem255_lock(0);
  sem255_lock(0);
  // -2 is no possible count, so it would show that the scheduled callback never ran.
  int count_during_wait = -2;
  // The sleep of 40 ms lasts 5 ticks, so a callback 2 ticks ahead runs in the middle of it.
  tovi_sim::schedule(tovi_sim::clock() + 2, [&] {
    count_during_wait = tovi_sim::semaphore_count(kHandlerSemaphore);
  });
  QvFuncArgs a = words(40);
  EXPECT_EQ(qv_sleep(&a, 0).value, 0);
  EXPECT_EQ(count_during_wait, 1) << "free for the other tasks";
  EXPECT_EQ(tovi_sim::semaphore_count(kHandlerSemaphore), 0) << "taken again";
  EXPECT_EQ(sem255_count(0), 2) << "the nesting count is kept";
  sem255_unlock(0);
  sem255_unlock(0);
  EXPECT_EQ(tovi_sim::semaphore_count(kHandlerSemaphore), 1);

  // Without the lock the pool is left alone.
  tovi_sim::semaphore_log_clear();
  qv_sleep(&a, 0);
  EXPECT_TRUE(tovi_sim::semaphore_log().empty());
}

}  // namespace
