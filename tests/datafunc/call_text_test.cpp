// Call texts: parsing both forms, evaluation with the error codes and the
// error flag, the real-valued variants, the value hand-over and the bracket
// form of the traces.
#include "datafunc/call_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/version_texts.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc_fixture.h"

namespace {

using CallTextTest = DataFuncTest;

// What one parse leaves behind. The result is the number of slots filled, or a negative code when
// the text is refused.
struct Parsed {
  int result;
  QvFunc function;
  std::vector<std::int32_t> slots;  // all 15
  bool argument_box;
};

// Clears the console first, so argument_box reflects this call alone. The record starts zeroed, so
// slots the text doesn't reach compare as 0. A smaller max lets a test limit how many slots may be
// filled.
Parsed parse(const char* text, int max = kQvFuncArgCount) {
  tovi_sim::console_clear();
  Parsed p{};
  QvFuncArgs args{};
  std::uint8_t flag = 0;
  p.result = call_text_parse(text, &p.function, &args, max, &flag);
  p.slots.assign(args.arg, args.arg + kQvFuncArgCount);
  p.argument_box = tovi_sim::console_text().find("QVfunc argument is wrong") != std::string::npos;
  return p;
}

// Pads the expected values with zeros to the full record, so a comparison also catches a parser
// that writes past the arguments it counted.
std::vector<std::int32_t> slots(std::vector<std::int32_t> first) {
  first.resize(kQvFuncArgCount, 0);
  return first;
}

// Reads the double that lies across slots i and i + 1. The bytes are copied because a 32-bit slot
// needn't be aligned for a double. i may be at most 13 in a 15-slot record.
double slot_double(const std::vector<std::int32_t>& s, int i) {
  double d = 0;
  std::memcpy(&d, &s[i], sizeof d);
  return d;
}

// ---- the plain form ------------------------------------------------------------------

struct ParseCase {
  const char* text;
  // A count of slots, or -2 for a text that is refused.
  int result;
  std::vector<std::int32_t> first_slots;
  bool argument_box;
};

class ParseTest : public CallTextTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseTest, TextGivesItsSlots) {
  const ParseCase& c = GetParam();
  const Parsed p = parse(c.text);
  EXPECT_EQ(p.result, c.result);
  // A refused text promises nothing about its slots, so the rows with -2 leave first_slots empty
  // and only the code and the box are checked.
  if (c.result >= 0) {
    EXPECT_EQ(p.slots, slots(c.first_slots));
  }
  EXPECT_EQ(p.argument_box, c.argument_box);
}

// An empty last argument isn't counted: "(,,)" has three empty fields but gives 2, and "()" gives
// 0. A field without digits still takes its slot as 0, and digits stop at the first other
// character, so " -12abc " is -12. Cases are named by position, so "case7" is "rdpmc(,,)" and a
// row inserted above it shifts the later names.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTest,
    ::testing::Values(
        ParseCase{"rdpmc", 0, {}, false},  // no parentheses: no record
        ParseCase{"rdpmc(9,100,0)", 3, {9, 100, 0}, false},
        ParseCase{"rdpmc(9,100)", 2, {9, 100}, false},  // one fewer than the row's count
        ParseCase{"rdpmc(9)", 1, {9}, true},            // the call still goes on
        ParseCase{"rdpmc()", 0, {}, true}, ParseCase{"rdpmc(x,100,0)", 3, {0, 100, 0}, false},
        ParseCase{"rdpmc( -12abc , +7 ,0)", 3, {-12, 7, 0}, false},
        ParseCase{"rdpmc(,,)", 2, {0, 0}, false}, ParseCase{"rdpmc(1,2,3))", 3, {1, 2, 3}, false},
        ParseCase{"rdpmc(-2147483648,2147483647,0)", 3, {INT_MIN, INT_MAX, 0}, false},
        ParseCase{"rdpmc(9,100,0", -2, {}, false},  // no ")"
        ParseCase{"rdpmc(9,", -2, {}, false},
        ParseCase{"rdpmc(2147483648,1,1)", -2, {}, false},  // does not fit 32 bits
        ParseCase{"rdpmc(-2147483649,1,1)", -2, {}, false},
        ParseCase{"rdpmc(99999999999999999999999999,1,1)", -2, {}, false},
        ParseCase{"idxwrval(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15)",
                  15,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                  false},
        ParseCase{"idxwrval(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)", -2, {}, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(CallTextTest, ParseFindsTheFunctionAndItsFlag) {
  QvFunc f = nullptr;
  QvFuncArgs args{};
  std::uint8_t flag = 9;
  EXPECT_EQ(call_text_parse_args("rdpmc(1,2,3)", &f, &args), 3);
  EXPECT_EQ(f, qv_rdpmc);
  // An unknown name parses; its function stops the runtime when called.
  EXPECT_EQ(call_text_parse("nosuch(1)", &f, &args, kQvFuncArgCount, &flag), 1);
  EXPECT_EQ(f, illegal_qvfunc);
  EXPECT_STREQ(illegal_func_name, "nosuch");
  // A name of 32 or more characters is cut to 31.
  const std::string long_text = std::string(40, 'q') + "(1)";
  EXPECT_EQ(call_text_parse(long_text.c_str(), &f, &args, kQvFuncArgCount, &flag), 1);
  EXPECT_EQ(std::string(illegal_func_name), std::string(31, 'q'));
  // A null text parses as 0 slots here, while call_text_exec reports it as -1.
  EXPECT_EQ(call_text_parse(nullptr, &f, &args, kQvFuncArgCount, &flag), 0);
}

TEST_F(CallTextTest, ArgumentBoxShowsTheStartOfTheText) {
  parse("rdpmacro(1)");  // two arguments expected: one given is enough
  EXPECT_TRUE(tovi_sim::console_text().empty());
  // One argument of three is two short, which brings up the box; a single missing argument is
  // tolerated.
  parse("rdmacro(12345678)");  // 3 expected
  EXPECT_EQ(shown(), (std::vector<std::string>{"QVfunc argument is wrong", "rdmacro(12345678)"}));
  const std::string text = "idxwrval(1111111111,1222222222,3)";
  parse(text.c_str());
  EXPECT_EQ(shown().at(1), text.substr(0, 26));
}

TEST_F(CallTextTest, RealWriterTakesTwoSlotsForItsValue) {
  const Parsed p = parse("wrpmcreal(9,100,5,1.5,0)");
  // Five arguments give 6 slots: the value 1.5 fills slots 3 and 4, which moves the last argument
  // to slot 5.
  EXPECT_EQ(p.result, 6);
  EXPECT_EQ(p.slots[0], 9);
  EXPECT_EQ(p.slots[2], 5);
  EXPECT_EQ(slot_double(p.slots, 3), 1.5);
  EXPECT_EQ(p.slots[5], 0);
  EXPECT_FALSE(p.argument_box);
  // Both slots must fit within the maximum.
  const Parsed q = parse("wrpmcreal(9,100,5,1.5)", 4);
  EXPECT_EQ(q.result, 4);
  EXPECT_EQ(q.slots[3], 1);  // read as an integer
  EXPECT_EQ(q.slots[4], 0);

  std::int32_t s[kQvFuncArgCount] = {};
  // Returns 1 when it has stored a double, and 0 when the name or the slot index isn't the one
  // that takes a real value. The number ends at the comma, so -2.25e3 is read as -2250.
  EXPECT_EQ(parse_real_write_value("wrpmcreal", 3, "-2.25e3,0)", s), 1);
  double d = 0;
  std::memcpy(&d, &s[3], sizeof d);
  EXPECT_EQ(d, -2250.0);
  EXPECT_EQ(parse_real_write_value("wrpmcreal", 2, "1.5", s), 0);
  EXPECT_EQ(parse_real_write_value("wrpmc", 3, "1.5", s), 0);
  std::int32_t z[kQvFuncArgCount] = {};
  // Text that is no number still counts as handled and stores 0.0, whose bits are zero in both
  // slots.
  EXPECT_EQ(parse_real_write_value("wrpmcreal", 3, "abc", z), 1);
  EXPECT_EQ(z[3], 0);
  EXPECT_EQ(z[4], 0);
}

// ---- the raw form --------------------------------------------------------------------

TEST_F(CallTextTest, RawFormPassesTheArgumentTextUnparsed) {
  QvFunc f = nullptr;
  char raw[kRawArgMax + 1];
  // The result is the length of the raw text, 9 for "some text", not a count of arguments.
  EXPECT_EQ(call_text_split("usr_abc(some text)", &f, raw), 9);
  EXPECT_STREQ(raw, "some text");
  EXPECT_EQ(f, illegal_qvfunc);
  EXPECT_EQ(call_text_split("usr_abc()", &f, raw), 0);
  EXPECT_STREQ(raw, "");
  EXPECT_EQ(call_text_split("usr_abc", &f, raw), 0);
  EXPECT_EQ(call_text_split("str_msghis(1_a.txt", &f, raw), -2);
  const std::string eighty(80, 'x');
  EXPECT_EQ(call_text_split(("histOpButton(" + eighty + ")").c_str(), &f, raw), 80);
  EXPECT_EQ(std::string(raw), eighty);
  // One character more is refused with -2 instead of being shortened to fit, and the buffer still
  // ends at 80 characters.
  EXPECT_EQ(call_text_split(("histOpButton(" + eighty + "x)").c_str(), &f, raw), -2);
  EXPECT_EQ(std::strlen(raw), 80u);
}

TEST_F(CallTextTest, RawCallWithoutItsBracketFails) {
  int error = 0;
  EXPECT_EQ(call_text_exec("histOpButton(1_2", &error), -2);
  EXPECT_EQ(error, -2);
}

// ---- evaluation ----------------------------------------------------------------------

TEST_F(CallTextTest, ExecReturnsTheResultAndLeavesTheErrorOnSuccess) {
  int error = 0;
  EXPECT_EQ(call_text_exec("dum_func", &error), 0);
  EXPECT_EQ(call_text_exec("qv_posabs", &error), 0);
  // The cast compares the 16 bits as unsigned; 0xF0E8 is 61672, which a signed 16-bit value would
  // show as negative.
  EXPECT_EQ(static_cast<std::uint16_t>(cncscrn_request), 0xF0E8);
  EXPECT_EQ(error, 0);
  EXPECT_STREQ(call_text_eval("GetDrvVersion", &error).text, qv_GetDrvVersion(nullptr, 0).text);
  EXPECT_EQ(call_text_exec("GetDrvVersion", &error), 0);  // a text is no number
  EXPECT_EQ(error, 0);
}

// The version rows read base's texts: the driver's constant and the edition
// text another task writes, which ends within its 16 bytes.
TEST_F(CallTextTest, VersionRowsReadTheTextsOfBase) {
  int error = 0;
  EXPECT_STREQ(call_text_eval("GetDrvVersion", &error).text, "RK64-09.7");
  // Fills the whole buffer with no terminator, so the reader has to stop at kQvEditionSize by
  // itself.
  std::memset(QVEdition, 'E', kQvEditionSize);  // written by another task, unterminated
  EXPECT_EQ(std::string(qv_GetQVinfo(nullptr, 0).text), std::string(kQvEditionSize, 'E'));
  // Seven bytes are the six characters and their terminator, which hides the E's left behind it.
  std::memcpy(QVEdition, "Ver5.0", 7);
  EXPECT_STREQ(call_text_eval("GetQVinfo", &error).text, "Ver5.0");
  EXPECT_EQ(error, 0);
  // QVEdition is global, so it is cleared for the tests that run afterwards.
  std::memset(QVEdition, 0, kQvEditionSize);
}

TEST_F(CallTextTest, FailuresComeBackAsCodes) {
  int error = 0;
  EXPECT_EQ(call_text_exec("rdpmc(9,100,0", &error), -2);
  EXPECT_EQ(error, -2);
  EXPECT_TRUE(tovi_sim::console_text().empty());  // nothing was called

  // Success leaves the error variable as it was, so it is reset here to keep the earlier -2 from
  // passing for a new code.
  error = 0;
  EXPECT_EQ(call_text_exec(nullptr, &error), -1);
  EXPECT_EQ(error, -1);
}

TEST_F(CallTextTest, RealReaderThroughAPlainTextGivesOneOrZero) {
  // Lays the double out as two PMC longs, the low half at D100 and the high half at D104.
  const auto put = [](double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    tovi_sim::pmc_set_long(1, kAreaD, 100, static_cast<std::uint32_t>(bits));
    tovi_sim::pmc_set_long(1, kAreaD, 104, static_cast<std::uint32_t>(bits >> 32));
  };
  int error = 0;
  put(2.5);
  // The real value is reduced to whether it is nonzero: 2.5 gives 1, not 2.
  EXPECT_EQ(call_text_exec("rdpmcreal(9,100,5)", &error), 1);
  put(0.0);
  EXPECT_EQ(call_text_exec("rdpmcreal(9,100,5)", &error), 0);
  put(std::nan(""));  // a NaN counts as nonzero
  EXPECT_EQ(call_text_exec("rdpmcreal(9,100,5)", &error), 1);
  EXPECT_EQ(error, 0);
  // A failed read gives 0.
  EXPECT_EQ(call_text_exec("rdpmcreal(9,100,6)", &error), 0);
  // The result 0 also stands for a stored 0.0, so only the error code tells a failed read apart.
  EXPECT_EQ(error, -3);
}

TEST_F(CallTextTest, RealVariantsRefuseOtherFunctions) {
  int error = 0;
  // A marker value: a refused read must leave it untouched. The call returns 0 even then, so
  // callers have to look at the error.
  double value = 5.0;
  EXPECT_EQ(call_text_read_real("rdpmc(9,100,1)", &value, &error), 0);
  EXPECT_EQ(error, -4);
  EXPECT_EQ(value, 5.0);
  error = 0;
  call_text_write_real("wrpmc(9,100,1,0)", 1.0, &error);
  EXPECT_EQ(error, -4);
  error = 0;
  call_text_write_real("wrpmcreal(9,100,5", 1.0, &error);
  EXPECT_EQ(error, -2);
  // Neither a trace nor a PMC write shows that the refusals came before the function was called.
  EXPECT_TRUE(tovi_sim::console_text().empty());
  EXPECT_TRUE(tovi_sim::pmc_write_log().empty());

  // The right function is called with the value in slots 3 and 4.
  error = 0;
  // The first 0 after the 5 only holds the place of slots 3 and 4; 2.5 replaces it before the
  // call. The read below finds that value at D100.
  call_text_write_real("wrpmcreal(9,100,5,0,0)", 2.5, &error);
  EXPECT_EQ(error, 0);
  error = 0;
  EXPECT_EQ(call_text_read_real("rdpmcreal(9,100,5)", &value, &error), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(value, 2.5);
  call_text_write_real("wrpmcreal(9,100,6,0,0)", 2.5, &error);
  EXPECT_EQ(error, -3);
  EXPECT_EQ(shown(), (std::vector<std::string>{"wrpmcreal[9_100_6", "      _2.5_0]",
                                               "  Return Value= 101"}));
}

TEST_F(CallTextTest, CallWithValueParsesAndCalls) {
  int error = 0;
  EXPECT_EQ(call_text_call_with_value("setproperty(5)", &error, 77), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(call_text_call_with_value("rdpmc(1,2", &error, 77), -2);
  EXPECT_EQ(error, -2);
  // The record filled from the text reaches the function even without
  // arguments.
  tovi_sim::console_clear();
  // The return is 0 although the function's own trace reports 3.
  EXPECT_EQ(call_text_call_with_value("wrpmacro", &error, 77), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"wrpmacro[0_", "   0_0]", "  Return Value= 3"}));
}

// ---- the bracket form ------------------------------------------------------------------

TEST_F(CallTextTest, JoinBuildsTheBracketForm) {
  char out[64];
  const std::int32_t v[] = {9, 100, 0};
  EXPECT_EQ(func_args_join("rdpmc", 3, v, out, sizeof out), 0);
  EXPECT_STREQ(out, "rdpmc[9_100_0]");
  EXPECT_EQ(func_args_join("rdpmc", 0, v, out, sizeof out), 101);
  EXPECT_STREQ(out, "rdpmc[]");
  // A count of 16 exceeds the record and is refused before v is read, which holds only three
  // numbers.
  EXPECT_EQ(func_args_join("rdpmc", 16, v, out, sizeof out), 101);
  EXPECT_STREQ(out, "rdpmc[]");
  const std::int32_t w[] = {INT_MIN, -1};
  EXPECT_EQ(func_args_join("f", 2, w, out, sizeof out), 0);
  EXPECT_STREQ(out, "f[-2147483648_-1]");
  char small[8];
  // Eight bytes hold "rdpmc[9" and the terminator. The result is 0 despite the cut, so it doesn't
  // tell the caller that text is missing.
  EXPECT_EQ(func_args_join("rdpmc", 3, v, small, sizeof small), 0);
  EXPECT_STREQ(small, "rdpmc[9");
}

TEST_F(CallTextTest, SplitReadsTheBracketForm) {
  char name[kBracketNameMax + 1];
  std::int32_t v[kQvFuncArgCount] = {};
  int n = -1;
  EXPECT_EQ(func_args_split("rdpmc[9_100_0]", name, &n, v), 0);
  EXPECT_STREQ(name, "rdpmc");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(v[1], 100);
  EXPECT_EQ(func_args_split("rdpmc[9_100", name, &n, v), 101);
  EXPECT_EQ(func_args_split("", name, &n, v), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(func_args_split("rdpmc[]", name, &n, v), 0);
  EXPECT_EQ(n, 1);  // "[" is followed by an (empty) number
  // Seventeen numbers fill the 15 slots and the rest are dropped without an error, which keeps v
  // within its bounds.
  EXPECT_EQ(func_args_split("f[1_2_3_4_5_6_7_8_9_10_11_12_13_14_15_16_17]", name, &n, v), 0);
  EXPECT_EQ(n, 15);
  const std::string long_name(40, 'n');
  EXPECT_EQ(func_args_split((long_name + "[1]").c_str(), name, &n, v), 0);
  // Names are cut to 30 characters here, one fewer than in the parser of the plain form. The scan
  // still goes on to the bracket, so the number after it is counted.
  EXPECT_EQ(std::string(name), std::string(30, 'n'));
  EXPECT_EQ(n, 1);
  // The scan ends at position 80.
  const std::string far = "f[" + std::string(80, '1') + "]";
  // The closing bracket stands at index 82, past the end of the scan, so the text counts as
  // unclosed.
  EXPECT_EQ(func_args_split(far.c_str(), name, &n, v), 101);
  // A number that doesn't fit 32 bits gives the same code as a missing bracket.
  EXPECT_EQ(func_args_split("f[99999999999]", name, &n, v), 101);
}

}  // namespace
