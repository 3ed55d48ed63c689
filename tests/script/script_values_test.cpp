// Script variables by number: system variables, the work block, macro and
// P-code variables with their path prefix, the conversions with their range
// box, the string slots as handles and the text reads and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/keyin_records.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "script/msgbox.h"
#include "script/script_qvfuncs.h"
#include "script_fixture.h"

namespace {

using ScriptValuesTest = ScriptTest;

std::uint64_t bits_of(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST_F(ScriptValuesTest, SystemVariablesReadTheirSourcesAndRefuseWrites) {
  set_field_input_char(-5);
  set_field_input_ulong(4000000000u);
  set_field_input_double(1.25);
  msgbox_answer_set(2);
  parm_.flags = 0x8000 | 11;
  parm_.detail = -9;
  EXPECT_EQ(var(990000001), -5.0);
  EXPECT_EQ(var(990000006), 4000000000.0);
  EXPECT_EQ(var(990000007), 1.25);
  EXPECT_EQ(var(990000008), 2.0);
  EXPECT_EQ(var(990000015), 11.0);  // bit 15 cleared
  EXPECT_EQ(var(990000019), -9.0);
  EXPECT_EQ(bits_of(var(990000011)), 0x7FFFFFFFFFFFFFFFull);
  EXPECT_EQ(var(990000013), 33.0);
  for (std::uint32_t n : {990000001u, 990000007u, 990000010u, 990000016u, 990000021u}) {
    EXPECT_EQ(script_var_write(n, 1.0, 0), kVarReadOnly) << n;
  }
  EXPECT_EQ(script_var_write(990000008, 1.0, 0), kVarWriteFailed);
  EXPECT_EQ(script_var_write(990000050, 1.0, 0), kVarWriteFailed);  // no such variable
  EXPECT_EQ(script_var_write(990000099, 2.5, 0), kVarOk);
  EXPECT_EQ(var(990000099), 2.5);
}

TEST_F(ScriptValuesTest, ResultRefusesNanUnlessTheSettingAllowsIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(script_var_write(kVarResult, nan, 0), kVarNanResult);
  EXPECT_EQ(script_var_write(kVarResult, HUGE_VAL, 0), kVarOk);
  Qvprmcntl[kQvprmStartupTrace] = kQvprmBlankUnsetValue;
  EXPECT_EQ(script_var_write(kVarResult, nan, 0), kVarOk);
  EXPECT_TRUE(std::isnan(script_result_value));
}

TEST_F(ScriptValuesTest, FlagsWordZeroClearsTheErrorFields) {
  parm_ = {0x800B, 12, 34, 56, 78, 0, 0};
  EXPECT_EQ(script_var_write(990000015, 0.0, 0), kVarOk);
  EXPECT_EQ(parm_.flags, 0);
  EXPECT_EQ(parm_.script_number, -1);
  EXPECT_EQ(parm_.function_number, 0);
  EXPECT_EQ(parm_.return_code, 0);
  EXPECT_EQ(parm_.detail, 0);
  EXPECT_EQ(script_var_write(990000015, 7.9, 0), kVarOk);
  EXPECT_EQ(parm_.flags, 7);
}

TEST_F(ScriptValuesTest, WorkBlockElementsAndTheirConversions) {
  struct Case {
    std::uint32_t number;
    double written;
    double read;
  };
  for (const Case& c : {Case{990000100, 300, 44}, Case{990000200, 70000, 4464},
                        Case{990000400, -1, 255}, Case{990000500, -1, 65535},
                        Case{990000600, -1, 4294967295.0}, Case{990000305, -7.9, -7},
                        Case{990000709, 0.125, 0.125}, Case{990000110, 5, 0}}) {
    EXPECT_EQ(script_var_write(c.number, c.written, 0), kVarOk) << c.number;
    EXPECT_EQ(var(c.number), c.read) << c.number;
  }
  work_.args[13] = 77;
  EXPECT_EQ(var(990000813), 77.0);
  EXPECT_EQ(var(990000814), 0.0);
  EXPECT_EQ(script_var_write(990000813, 1, 0), kVarWriteFailed);
}

TEST_F(ScriptValuesTest, MissingWorkBlockReadsZeroAndIgnoresWrites) {
  script_work_set(nullptr, 0);
  EXPECT_EQ(script_var_write(990000700, 3.0, 0), kVarOk);
  EXPECT_EQ(var(990000700), 0.0);
}

TEST_F(ScriptValuesTest, RangeErrorsOnOtherTaskIndexesGoToComParm) {
  ScriptWork other{};
  script_work_set(&other, 1);
  script_current_number_set(1005, 1);
  tovi_sim::console_clear();
  EXPECT_EQ(script_var_write(990000600, 5e9, 1), kVarOk);
  EXPECT_EQ(other.ulval[0], 0u);
  EXPECT_EQ(parm_.script_number, 5);
  EXPECT_EQ(parm_.flags, 15);
  EXPECT_EQ(parm_.detail, 990000600);
  EXPECT_TRUE(shown().empty());
}

TEST_F(ScriptValuesTest, ConversionsTruncateAndCheckTheirRanges) {
  tovi_sim::console_clear();
  EXPECT_EQ(script_to_int32(-2.9, 101, 0), -2);
  EXPECT_EQ(script_to_uint32(-1.0, 101, 0), 0xFFFFFFFFu);
  EXPECT_EQ(script_to_uint32(std::numeric_limits<double>::quiet_NaN(), 101, 0), 0u);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(script_to_int32(HUGE_VAL, 101, 0), 0);
  EXPECT_EQ(script_to_uint32(-HUGE_VAL, 201, 0), 0u);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[0] OTHER[101]", "Out-range at source value",
                                               "inf.", "script[0] OTHER[201]",
                                               "Out-range at source value", "-inf"}));
}

TEST_F(ScriptValuesTest, MacroVariablesReadVacantAsZeroOrAsThePattern) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 12.5));
  EXPECT_EQ(var(100), 12.5);
  EXPECT_EQ(var(101), 0.0);  // vacant
  Qvprmcntl[kQvprmStartupTrace] = kQvprmBlankUnsetValue;
  EXPECT_EQ(bits_of(var(101)), ~0ull);
}

TEST_F(ScriptValuesTest, PathPrefixSelectsThePathForTheAccessOnly) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  tovi_sim::cnc_set_macro_numbers(0, {{100, 199}});
  EXPECT_EQ(script_var_write(20000100, 9.0, 0), kVarOk);
  EXPECT_EQ(tovi_sim::cnc_macro(2, 100), 9.0);
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 100)));
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  EXPECT_EQ(var(20000100), 9.0);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
}

// A path prefix naming a path the CNC does not have fails the access: no
// variable of the current path is read or written in its place (99... numbers
// that name no system variable read as path 99).
TEST_F(ScriptValuesTest, PathPrefixOfAMissingPathFailsTheAccess) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 4.0));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 9, 6.0));
  tovi_sim::console_clear();
  EXPECT_EQ(script_var_write(30000100, 9.0, 0), kVarWriteFailed);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[0]", "Error detect in #[30000100",
                                               "Error code=11"}));
  for (const std::uint32_t number : {30000100u, 990000009u}) {
    SCOPED_TRACE(number);
    double v = 1.0;
    EXPECT_EQ(script_var_read(number, &v, 0), kVarOk);
    EXPECT_EQ(v, 0.0);
    // Task index 1 keeps the platform's code.
    EXPECT_EQ(script_var_read(number, &v, 1), kVarOk);
    EXPECT_EQ(script_var_error, 11);
    EXPECT_EQ(parm_.return_code, 11);
    EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  }
  EXPECT_EQ(tovi_sim::cnc_macro(1, 100), 4.0);
  EXPECT_EQ(tovi_sim::cnc_macro(1, 9), 6.0);
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(2, 100)));
}

TEST_F(ScriptValuesTest, PcodeVariablesGoThroughTheirOwnCalls) {
  tovi_sim::cnc_set_pcode_numbers(0, {{10000, 10010}});
  EXPECT_EQ(script_var_write(10001, 2.5, 0), kVarOk);
  const auto p = tovi_sim::cnc_pcode(1, 10001);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->mantissa, 25);
  EXPECT_EQ(p->decimals, 1);
  EXPECT_EQ(var(10001), 2.5);
}

TEST_F(ScriptValuesTest, FailedMacroAccessesShowTheirBoxesOrRecordOnOtherIndexes) {
  script_current_number_set(12, 0);
  tovi_sim::console_clear();
  EXPECT_EQ(script_var_write(5000, 1.0, 0), kVarWriteFailed);
  double v = 1.0;
  EXPECT_EQ(script_var_read(5000, &v, 0), kVarOk);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[12]", "Cannot set a data", " in #[5000].",
                                               "script[12]", "Cannot be read", " at #[5000]."}));
  script_current_number_set(1003, 1);
  tovi_sim::console_clear();
  EXPECT_EQ(script_var_read(5000, &v, 1), kVarReadFailed);
  EXPECT_EQ(parm_.script_number, 3);
  EXPECT_EQ(parm_.detail, 5000);
  EXPECT_EQ(parm_.return_code, 3);
  EXPECT_EQ(script_var_error, 3);
  EXPECT_TRUE(shown().empty());
}

// A failed macro write on task index 0: three lines by the platform's code;
// on task index 1 only ComParm's detail and return code.
TEST_F(ScriptValuesTest, FailedMacroWritesShowTheLinesOfTheirCode) {
  script_current_number_set(1021, 0);
  const struct {
    std::uint32_t number;
    double value;
    std::int16_t injected;  // 0: none
    const char* line2;
    const char* line3;
  } cases[] = {
      {5000, 1.0, 0, "Cannot set a data", " in #[5000]."},  // 3: no such variable
      {100, std::numeric_limits<double>::quiet_NaN(), 0, "Cannot set data", " in #[100]."},  // 5
      {150, 1.0, 6, "Error detect in #[150]", "Error code=6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    tovi_sim::cnc_clear_faults();
    if (c.injected != 0) {
      tovi_sim::CncFault f;
      f.data = tovi_sim::CncData::kMacro;
      f.first = f.last = static_cast<std::int32_t>(c.number);
      f.reads = false;
      f.code = c.injected;
      tovi_sim::cnc_inject(f);
    }
    tovi_sim::console_clear();
    EXPECT_EQ(script_var_write(c.number, c.value, 0), kVarWriteFailed);
    EXPECT_EQ(shown(), (std::vector<std::string>{"script[21]", c.line2, c.line3}));
    tovi_sim::console_clear();
    parm_ = {};
    EXPECT_EQ(script_var_write(c.number, c.value, 1), kVarWriteFailed);
    EXPECT_EQ(parm_.detail, static_cast<std::int32_t>(c.number));
    EXPECT_NE(parm_.return_code, 0);
    EXPECT_TRUE(shown().empty());
  }
  tovi_sim::cnc_clear_faults();
}

TEST_F(ScriptValuesTest, StringVariablesHoldHandlesNeverAddresses) {
  script_strings_alloc();
  ASSERT_EQ(SetMacroValueStr(990000903, "hello", 0), kVarOk);
  const std::int32_t handle = work_.str_results[3];
  EXPECT_EQ(script_string_slot_of(handle), 3);
  const char* text = nullptr;
  EXPECT_EQ(macro_var_read_str(990000903, &text, 0), kVarOk);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "hello");
  // A string variable written with a handle copies that slot's text.
  EXPECT_EQ(script_var_write(990000905, handle, 0), kVarOk);
  EXPECT_EQ(macro_var_read_str(990000905, &text, 0), kVarOk);
  EXPECT_STREQ(text, "hello");
  // Any other number is not a text: the write fails, nothing is read from it.
  EXPECT_EQ(script_var_write(990000906, 12345678.0, 0), kVarWriteFailed);
  EXPECT_EQ(work_.str_results[6], 0);
  // Long texts are cut to 255 characters.
  const std::string long_text(400, 'x');
  ASSERT_EQ(SetMacroValueStr(990000900, long_text.c_str(), 0), kVarOk);
  EXPECT_EQ(macro_var_read_str(990000900, &text, 0), kVarOk);
  EXPECT_EQ(std::strlen(text), 255u);
}

TEST_F(ScriptValuesTest, TextWritesRefuseReadOnlyAndMacroVariables) {
  script_current_number_set(4, 0);
  tovi_sim::console_clear();
  EXPECT_EQ(SetMacroValueStr(990000010, "a", 0), kVarReadOnly);
  EXPECT_EQ(SetMacroValueStr(990000050, "a", 0), kVarWriteFailed);
  EXPECT_EQ(SetMacroValueStr(990000910, "a", 0), kVarOk);  // beyond the slots: nothing
  EXPECT_EQ(SetMacroValueStr(100, "a", 0), kVarWriteFailed);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[4]", "Cannot set data", " in #[100]."}));
  const char* text = "x";
  EXPECT_EQ(macro_var_read_str(990000700, &text, 0), kVarOk);
  EXPECT_EQ(text, nullptr);
}

TEST_F(ScriptValuesTest, RdstrReadsPmcBytesIntoTheReadSlot) {
  constexpr int kR = 5;
  for (int i = 0; i < 3; ++i) tovi_sim::pmc_set_byte(1, kR, 300 + i, "AB\0"[i]);
  tovi_sim::console_clear();
  QvFuncArgs args{};
  std::int32_t a[] = {100 + kR, 300, 0, 3, 99, 0, 0};
  std::memcpy(args.arg, a, sizeof a);
  QvResult r = qv_rdstr(&args, 0);
  EXPECT_EQ(script_string_slot_of(static_cast<double>(r.value)), kScriptStringRdstr);
  ASSERT_NE(r.text, nullptr);
  EXPECT_STREQ(r.text, "AB");
  EXPECT_TRUE(shown().empty());
  args.arg[3] = 0;  // length 0: code 101, the empty text
  r = qv_rdstr(&args, 0);
  EXPECT_STREQ(r.text, "");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Ret=101 rdstr", "[105_300_0_0_0]", ""}));
}

// PMC texts are checked against the PMC area as wrpmcb checks a byte: a
// unit with an area no transfer block holds gives 4, bytes beyond the
// 16-bit addresses 3; nothing is read from or written to the signals a
// wrapped address or unit would reach (G200, D100, R300).
TEST_F(ScriptValuesTest, PmcTextsBeyondThePmcAreaAreRefusedNotWrapped) {
  constexpr int kG = 0;
  constexpr int kR = 5;
  constexpr int kD = 9;
  script_strings_alloc();
  ASSERT_EQ(SetMacroValueStr(990000900, "Hi", 0), kVarOk);
  tovi_sim::pmc_set_byte(1, kD, 100, 'A');
  const struct {
    bool write;
    std::int32_t kind, start, offset, length, path;
    const char* line1;
  } cases[] = {
      {true, 100 + kG, 65736, 0, 2, 0, "Ret=3 wrstr"},   // G200
      {true, 100 + kR, 300, 0, 2, 8192, "Ret=4 wrstr"},  // unit 8192: R300 of this unit
      {true, 100 + kR, 65535, 0, 2, 0, "Ret=3 wrstr"},   // runs past the last address
      {false, 100 + kD, 65636, 0, 1, 0, "Ret=3 rdstr"},  // D100
      {false, 100 + kD, 100, 65536, 1, 0, "Ret=3 rdstr"},
      {false, 100 + kD, 100, 0, 1, 8192, "Ret=4 rdstr"},
      {false, 100 + kD, 65535, 0, 2, 0, "Ret=3 rdstr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.start << "+" << c.offset << " unit " << c.path);
    tovi_sim::console_clear();
    tovi_sim::pmc_clear_write_log();
    QvFuncArgs args{};
    if (c.write) {
      const std::int32_t w[] = {c.kind, c.start, 0, c.length, 0, 99, 0, c.path};
      std::memcpy(args.arg, w, sizeof w);
      wrstr_from_script(&args, 0);
    } else {
      const std::int32_t r[] = {c.kind, c.start, c.offset, c.length, 99, 0, c.path};
      std::memcpy(args.arg, r, sizeof r);
      const QvResult text = qv_rdstr(&args, 0);
      ASSERT_NE(text.text, nullptr);
      EXPECT_STREQ(text.text, "");
    }
    EXPECT_TRUE(tovi_sim::pmc_write_log().empty());
    const auto lines = shown();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.line1);
  }
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kG, 200), 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kR, 300), 0);
}

// PMC texts whose addresses or unit lie past what a PMC block carries: 3 for
// bytes beyond the 16-bit addresses (never wrapped onto others), 4 for a
// path that no type code holds; nothing is read or written.
TEST_F(ScriptValuesTest, PmcTextsPastTheBlockLimitsAreRefused) {
  constexpr int kR = 5;
  script_strings_alloc();
  ASSERT_EQ(SetMacroValueStr(990000900, "Hi!", 0), kVarOk);
  const struct {
    std::int32_t start, offset, length, path;
    int code;
  } cases[] = {
      {2147483647, 1, 2, 0, 3},   // the first address past the 32-bit range
      {2147483646, 0, 3, 0, 3},   // the last one past it
      {65535, 0, 2, 0, 3},        // the last one past the 16-bit addresses
      {300, 0, 2, 2147484, 4},    // path x 1000 past the 32-bit range
      {300, 0, 2, 40, 4},         // a type code past 16 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "+" << c.offset << " path " << c.path);
    tovi_sim::pmc_clear_write_log();
    tovi_sim::console_clear();
    QvFuncArgs args{};
    const std::int32_t r[] = {100 + kR, c.start, c.offset, c.length, 99, 0, c.path};
    std::memcpy(args.arg, r, sizeof r);
    const QvResult text = qv_rdstr(&args, 0);
    ASSERT_NE(text.text, nullptr);
    EXPECT_STREQ(text.text, "");
    const std::int32_t w[] = {100 + kR, c.start, 0, c.length, 0, 99, 0, c.path};
    args = {};
    std::memcpy(args.arg, w, sizeof w);
    wrstr_from_script(&args, 0);
    EXPECT_TRUE(tovi_sim::pmc_write_log().empty());
    const auto lines = shown();
    const std::string code = "Ret=" + std::to_string(c.code);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), code + " rdstr"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), code + " wrstr"), 1);
  }
}

TEST_F(ScriptValuesTest, WrstrWritesAStringVariableOnlyFromScripts) {
  constexpr int kR = 5;
  script_strings_alloc();
  ASSERT_EQ(SetMacroValueStr(990000900, "Hi!", 0), kVarOk);
  QvFuncArgs args{};
  std::int32_t a[] = {100 + kR, 310, 0, 2, 0, 99, 0, 0};
  std::memcpy(args.arg, a, sizeof a);
  tovi_sim::pmc_set_byte(1, kR, 312, 0x55);
  tovi_sim::console_clear();
  wrstr_from_script(&args, 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kR, 310), 'H');
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kR, 311), 'i');
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kR, 312), 0);  // the text is longer: one 0 byte more
  EXPECT_TRUE(shown().empty());
  qv_wrstr(&args, 0);  // from screen data, a string variable is refused
  EXPECT_EQ(shown(), (std::vector<std::string>{"Ret=120 wrstr", "[105_310_0_2_0_0]", ""}));
}

TEST_F(ScriptValuesTest, PcodeTextsTakeOneCharacterAVariable) {
  tovi_sim::cnc_set_pcode_numbers(0, {{10000, 10010}});
  script_strings_alloc();
  ASSERT_EQ(SetMacroValueStr(990000900, "Hi!", 0), kVarOk);
  QvFuncArgs args{};
  const std::int32_t w[] = {300, 10000, 0, 2, 0, 99, 0, 0};
  std::memcpy(args.arg, w, sizeof w);
  tovi_sim::console_clear();
  wrstr_from_script(&args, 0);
  // Two characters, then one 0 value: the text is longer than the length.
  EXPECT_EQ(var(10000), 'H');
  EXPECT_EQ(var(10001), 'i');
  EXPECT_EQ(var(10002), 0.0);
  // A value of 256 or more reads as a blank; a 0 value ends the text.
  for (const auto& [number, value] :
       {std::pair{10004u, 65.0}, {10005u, 300.0}, {10006u, 66.0}, {10007u, 0.0}, {10008u, 67.0}}) {
    ASSERT_EQ(script_var_write(number, value, 0), kVarOk);
  }
  const std::int32_t r[] = {300, 10003, 1, 5, 99, 0, 0};
  std::memcpy(args.arg, r, sizeof r);
  const QvResult text = qv_rdstr(&args, 0);
  ASSERT_NE(text.text, nullptr);
  EXPECT_STREQ(text.text, "A B");
  EXPECT_TRUE(shown().empty());
}

// A P-code text on another path: the path is selected for the access only,
// and the current one comes back when the access fails too.
TEST_F(ScriptValuesTest, PcodeTextsOnAPathLeaveTheCurrentPath) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  tovi_sim::cnc_set_pcode_numbers(0, {{10000, 10010}});
  script_strings_alloc();
  ASSERT_EQ(SetMacroValueStr(990000900, "Hi", 0), kVarOk);
  const struct {
    std::int32_t start, path;
    int code;  // of both calls, shown in their boxes
  } cases[] = {
      {10000, 2, 0},
      {20000, 2, 3},   // no such variables
      {10000, 5, 11},  // no such path: path 1 is not touched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " path " << c.path);
    tovi_sim::console_clear();
    QvFuncArgs args{};
    const std::int32_t w[] = {300, c.start, 0, 2, 0, 99, 0, c.path};
    std::memcpy(args.arg, w, sizeof w);
    wrstr_from_script(&args, 0);
    EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
    const std::int32_t r[] = {300, c.start, 0, 2, 99, 0, c.path};
    args = {};
    std::memcpy(args.arg, r, sizeof r);
    qv_rdstr(&args, 0);
    EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
    const auto lines = shown();
    if (c.code == 0) {
      EXPECT_TRUE(lines.empty());
    } else {
      const std::string code = "Ret=" + std::to_string(c.code);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), code + " wrstr"), 1);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), code + " rdstr"), 1);
    }
  }
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10000), tovi_sim::CncPcode{});  // still vacant
}

TEST_F(ScriptValuesTest, GetmacvalReadsAndSetmacvalRowDoesNothing) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 110, -3.5));
  QvFuncArgs args{};
  args.arg[0] = 110;
  EXPECT_EQ(qv_getmacval(&args, 0).real, -3.5);
  args.arg[1] = 9;
  EXPECT_EQ(qv_setmacval(&args, 0).value, 0);
  EXPECT_EQ(var(110), -3.5);
}

// rdstr and wrstr with the key-in line (kind or source 400): its text is
// read from an offset and written from or into a string variable; codes go to
// the result word R600 on task index 0 and to ComParm on task index 1.
class KeyInStringsTest : public ScriptTest {
 protected:
  static constexpr int kR = 5;
  static constexpr std::uint32_t kCodeWord = 600;

  void SetUp() override {
    ScriptTest::SetUp();
    std::memcpy(keyed_, "ABCDE", 6);
    script_strings_alloc();
    ASSERT_EQ(SetMacroValueStr(990000900, "Hi!", 0), kVarOk);
    ASSERT_EQ(SetMacroValueStr(990000901, "0123456789", 0), kVarOk);
  }
  void TearDown() override {
    crsp = nullptr;
    crss = 0;
    kidx = 0;
    ScriptTest::TearDown();
  }
  // A key-in line of 8 characters holding "ABCDE", or none.
  void key_in(bool present) {
    crsp = present ? keyed_ : nullptr;
    crss = present ? 8 : 0;
    kidx = present ? 5 : 0;
  }
  // The code the call delivered on task index 0 or 1.
  int code(int task) {
    return task == 0 ? static_cast<std::int16_t>(tovi_sim::pmc_get_word(1, kR, kCodeWord))
                     : parm_.return_code;
  }
  // The text in R700 on, up to its first 0 byte (at most 6).
  static std::string pmc_text() {
    std::string t;
    for (std::uint32_t i = 0; i < 6; ++i) {
      const auto c = static_cast<char>(tovi_sim::pmc_get_byte(1, kR, 700 + i));
      if (c == '\0') break;
      t += c;
    }
    return t;
  }

  char keyed_[16] = {};
};

TEST_F(KeyInStringsTest, RdstrReadsTheKeyInLineFromItsOffset) {
  struct Case {
    int offset, length, task;
    bool present;
    const char* text;
    int code;
  };
  for (const Case& c : {Case{1, 3, 0, true, "BCD", 0}, Case{3, 10, 0, true, "DE", 0},
                        Case{5, 2, 0, true, "", 0}, Case{-1, 2, 0, true, "", 0},
                        Case{0, 2, 0, false, "", 103}, Case{0, 2, 1, true, "", 100}}) {
    key_in(c.present);
    tovi_sim::pmc_set_word(1, kR, kCodeWord, 0x7777);
    parm_.return_code = 0x777;
    QvFuncArgs args{};
    const std::int32_t a[] = {400, 0, c.offset, c.length, kR, static_cast<std::int32_t>(kCodeWord), 0};
    std::memcpy(args.arg, a, sizeof a);
    const QvResult r = qv_rdstr(&args, c.task);
    ASSERT_NE(r.text, nullptr);
    EXPECT_STREQ(r.text, c.text) << c.offset << " " << c.task;
    EXPECT_EQ(code(c.task), c.code) << c.offset << " " << c.task;
  }
  EXPECT_STREQ(keyed_, "ABCDE");  // reads leave the line as it was
}

TEST_F(KeyInStringsTest, WrstrWritesIntoAndFromTheKeyInLine) {
  struct Case {
    int kind, source, length, task;
    bool present;
    int code;
    const char* line;  // the key-in line after the call
    const char* pmc;   // R700.. after the call
  };
  for (const Case& c : {Case{400, 0, 0, 0, true, 0, "Hi!", ""},
                        Case{400, 1, 0, 0, true, 0, "01234567", ""},  // cut to its size
                        Case{100 + kR, 400, 5, 0, true, 0, "ABCDE", "ABCDE"},
                        Case{100 + kR, 400, 3, 0, true, 0, "ABCDE", "ABC"},
                        Case{400, 400, 0, 0, true, 104, "ABCDE", ""},
                        Case{100 + kR, 400, 5, 0, false, 103, nullptr, ""},
                        Case{400, 0, 0, 0, false, 103, nullptr, ""},
                        Case{100 + kR, 400, 5, 1, true, 105, "ABCDE", ""},
                        Case{400, 0, 0, 1, true, 105, "ABCDE", ""}}) {
    std::memcpy(keyed_, "ABCDE\0\0\0", 9);
    key_in(c.present);
    for (std::uint32_t i = 0; i < 6; ++i) tovi_sim::pmc_set_byte(1, kR, 700 + i, 0);
    tovi_sim::pmc_set_word(1, kR, kCodeWord, 0x7777);
    parm_.return_code = 0x777;
    script_work_set(&work_, c.task);
    QvFuncArgs args{};
    const std::int32_t a[] = {c.kind, 700, 0, c.length, c.source, kR,
                              static_cast<std::int32_t>(kCodeWord), 0};
    std::memcpy(args.arg, a, sizeof a);
    wrstr_from_script(&args, c.task);
    const std::string where = std::to_string(c.kind) + "/" + std::to_string(c.source);
    EXPECT_EQ(code(c.task), c.code) << where;
    if (c.line != nullptr) {
      EXPECT_STREQ(crsp, c.line) << where;
      EXPECT_EQ(kidx, static_cast<std::int32_t>(std::strlen(c.line))) << where;
    }
    EXPECT_EQ(pmc_text(), c.pmc) << where;
  }
}

TEST_F(ScriptValuesTest, RangeErrorsOfWorkVariablesNameTheirElement) {
  tovi_sim::console_clear();
  EXPECT_EQ(script_var_write(990000603, 5e9, 0), kVarOk);
  EXPECT_EQ(work_.ulval[3], 0u);
  EXPECT_EQ(script_var_write(990000101, -3e9, 0), kVarOk);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[0] ULVAL[3]", "Out-range at source value",
                                               "5000000000", "script[0] BVAL[1]",
                                               "Out-range at source value", "-3000000000."}));
}

// A field backed by a script: its result read in the field's decimals (cut,
// or rounded when the settings ask), and a keyed-in value handed to the
// script through the seven input variables.
TEST_F(ScriptValuesTest, ScriptFieldsReadTheResultAndHandOverTheKeyedValue) {
  // Result := first argument / 100.
  install_script("push $990000000\npush $990000801\ndiv 100\nassign\n");
  const struct {
    const char* text;
    bool round;
    std::int32_t value;
  } reads[] = {{"script(7,0,125)", false, 12},
               {"script(7,0,125)", true, 13},
               {"script(7,0,-125)", false, -12},
               {"script(7,0,-125)", true, -13}};
  for (const auto& c : reads) {
    SCOPED_TRACE(testing::Message() << c.text << " round " << c.round);
    Qvprmcntl[kQvprmStartupTrace] = c.round ? 0x10 : 0;
    std::int32_t value = 0;
    std::int16_t decimals = 1;
    int error = 5;
    field_read_call(c.text, &value, &decimals, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(decimals, 1);
  }
  EXPECT_TRUE(shown().empty());

  install_script("end\n");
  const double nan_bits = [] {
    const std::uint64_t b = ~std::uint64_t{0};
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
  }();
  const struct {
    std::int32_t value;
    std::int16_t decimals;
    std::uint8_t setting;
    double i8, i16, i32, u8, u16, u32, real;
  } writes[] = {
      {1234, 2, 0, 12, 12, 12, 12, 12, 12, 12.34},
      {-300, 0, 0, -44, -300, -300, 212, 65236, 4294966996.0, -300},
      {-2599, 1, 0, -3, -259, -259, 253, 65277, 4294967037.0, -259.9},
      {0, -1, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, -1, 0x40, 0, 0, 0, 0, 0, 0, nan_bits},
      {5, -1, 0x40, 5, 5, 5, 5, 5, 5, 5},
  };
  for (const auto& c : writes) {
    SCOPED_TRACE(testing::Message() << c.value << " decimals " << c.decimals << " setting "
                                    << int{c.setting});
    Qvprmcntl[kQvprmStartupTrace] = c.setting;
    set_field_input_double(99);
    int error = 0;
    field_write_call("script(7,0)", c.value, c.decimals, &error);
    EXPECT_EQ(error, 0);
    const double expected[] = {c.i8, c.i16, c.i32, c.u8, c.u16, c.u32};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(var(990000001 + i), expected[i]) << 990000001 + i;
    EXPECT_EQ(bits_of(var(990000007)), bits_of(c.real));
  }
  EXPECT_TRUE(shown().empty());
}

}  // namespace
