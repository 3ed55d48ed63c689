// The bytecode interpreter: programs in assembly text run from "QVScript.Dat"
// with given variables and FuncList rows; the variables, the stack top, the
// code that ended the run and the box lines it showed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "base/script_status.h"
#include "datafunc/qvfunc_rows.h"
#include "script/runners.h"
#include "script/script_qvfuncs.h"
#include "script_fixture.h"
#include "support/in_child.h"
#include "test_paths.h"
#include "tools/subprocess.h"

namespace {

// ---- FuncList rows of the cases ----

// Arguments in order: 100 a0 + 10 a1 + a2.
QvResult fn_digits(void* args, int) {
  // The weights make argument order visible: CallArgumentOrder pushes 1 and 2 and gives 3 as the
  // call's operand, so 123 shows that pushed values come first and the operand last. A reversed
  // order would give 321.
  const auto* a = static_cast<const QvFuncArgs*>(args);
  return QvResult{100 * a->arg[0] + 10 * a->arg[1] + a->arg[2], 0.0, nullptr};
}
// Product of two double arguments.
QvResult fn_dmul(void* args, int) {
  // The argument area is read as consecutive doubles, not as words, which holds only for a row
  // marked double, as 0x11 is. The product goes into the second member of the result, matched by
  // that row's result kind 10; 1.5 and 4 give 6.
  const auto* d = static_cast<const double*>(args);
  return QvResult{0, d[0] * d[1], nullptr};
}
// Ignores its arguments, so one function serves rows that differ in argument count or result kind,
// and 42 on the stack shows that the call was made.
QvResult fn_answer(void*, int) { return QvResult{42, 0.0, nullptr}; }
// 0x1FFFF is 131071, one bit wider than 16 bits, so each narrowing leaves a different value: 255
// as an unsigned byte, -1 as a signed 16-bit number and 131071 unchanged in 32 bits.
QvResult fn_wide(void*, int) { return QvResult{0x1FFFF, 0.0, nullptr}; }
// Sum of the 20 words of the argument area.
QvResult fn_sum20(void* args, int) {
  // Reads the full argument area, so the row that uses it must supply all kQvsCallArgsMax words;
  // row 0x15 does, with 20.
  const auto* w = static_cast<const std::int32_t*>(args);
  // The sum is 64 bits wide, so twenty 32-bit words cannot overflow it.
  std::int64_t s = 0;
  for (int i = 0; i < kQvsCallArgsMax; ++i) s += w[i];
  return QvResult{s, 0.0, nullptr};
}
// The task index it was given.
QvResult fn_task(void*, int second) { return QvResult{100 + second, 0.0, nullptr}; }
// A PMC real writer's words as digits: 100000 w5 + 10000 w0 + 1000 w1 + 100 w2
// + 10 times the double in words 3 and 4.
QvResult fn_real_words(void* args, int) {
  // The words around the double keep their own decimal places: 1, 2, 3, the double 4.5 and then 6
  // give 600000 + 10000 + 2000 + 300 + 45 = 612345. A double written one word off would disturb
  // several digits.
  const auto* w = static_cast<const std::int32_t*>(args);
  double d = 0.0;
  // Copied byte by byte because the double lies across two 32-bit words, where reading it through
  // a cast pointer would break the aliasing rules and could be misaligned.
  std::memcpy(&d, &w[3], sizeof d);
  return QvResult{100000 * w[5] + 10000 * w[0] + 1000 * w[1] + 100 * w[2] +
                      static_cast<std::int64_t>(d * 10),
                  0.0, nullptr};
}

// Each row starts with the code that a call instruction names, then the function, its argument
// count, the result kind and the mark for double arguments. Rows sharing a function differ in the
// one fact under test: 0x16 to 0x18 change the result kind of fn_wide, and 0x12 asks for 25
// arguments, more than the 20 a call can carry. The cases below depend on these codes and counts,
// so a changed row changes their expected results.
FuncLinkRow test_rows[] = {
    {0x10, fn_digits, 3, 6, 0, 0},      {0x11, fn_dmul, 2, 10, 1, 0},
    {0x12, fn_answer, 25, 6, 0, 0},     {0x13, fn_answer, 0, 6, 0, 0},
    {0x14, qv_setmacval, 2, 6, 1, 0, kQvScriptVarWriter},
    {0x15, fn_sum20, 20, 6, 0, 0},
    {0x16, fn_wide, 1, 1, 0, 0},        {0x17, fn_wide, 1, 4, 0, 0},
    {0x18, fn_wide, 1, 5, 0, 0},        {0x19, fn_answer, 1, 77, 0, 0},
    {0x1A, fn_task, 1, 6, 0, 1},        {0x1B, fn_answer, 1, 9, 0, 0},
    {0x1C, fn_wide, 1, 99, 0, 0},       {0x1D, fn_answer, 2, 6, 0, 0},
    // Rows a call treats apart by their facts.
    {0x1E, fn_real_words, 5, 6, 0, 0, kQvRealWriter},
    {0x1F, fn_task, 1, 7, 0, 0, kQvStringReader},
    {0x20, fn_task, 1, 7, 0, 0},
    {0x21, fn_digits, 3, 6, 1, 0, kQvStringWriter},
};

// Builds a double from an exact bit pattern, needed for NaN results whose sign and payload matter.
// The two multiplication cases expect patterns that differ in the sign bit alone, which no decimal
// literal could express.
double bits(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// ---- the table ----

struct Case {
  // Also becomes the name of the generated test, so it must be unique in the table and hold
  // nothing but letters, digits and underscores.
  const char* name;
  std::string program;
  // Written through script_var_write on task index 0 before the run, in list order; a write that
  // is refused ends the case at once.
  std::vector<std::pair<std::uint32_t, double>> before;  // script variables
  // Compared with ==, so a NaN cannot be expected here. AssignNanResult expects 0.0 instead,
  // because the refused assignment leaves that value in the variable.
  std::vector<std::pair<std::uint32_t, double>> after;
  // An expected 0.0 is different from none: the first requires an entry on the stack whose value
  // is zero.
  std::optional<double> top;  // none: the stack is empty
  // What qvs_last_code gives after the run. It is separate from the return value of
  // run_qv_bytecode, which is 0 for the whole table, failing programs included.
  int code;
  // The exact lines in order; an empty list means that nothing may be shown. Box and code vary
  // independently: OrOutOfRange shows a box with code 0, while AssignArgument gives code 6 without
  // a box.
  std::vector<std::string> box;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Failure messages then print the case's name instead of a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs each case in the script fixture with test_rows in place as the FuncList, so the call codes
// in the programs resolve to the functions above.
class BytecodeTableTest : public ScriptTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    // The base set-up comes first, so the table and count assigned next are the ones in force when
    // the program runs.
    ScriptTest::SetUp();
    funclist_tbl = test_rows;
    // Taken from the array itself, so an added row is found without a second edit; the two globals
    // must describe the same array.
    funclist_count = static_cast<std::int16_t>(std::size(test_rows));
  }
};

TEST_P(BytecodeTableTest, RunGivesItsVariablesTopCodeAndBox) {
  const Case& c = GetParam();
  install_script(c.program);
  for (const auto& [number, value] : c.before) ASSERT_EQ(script_var_write(number, value, 0), 0);
  // Cleared after the starting variables are written, so lines shown by those writes cannot be
  // counted as the program's.
  tovi_sim::console_clear();
  EXPECT_EQ(run_qv_bytecode(7, 0), 0);
  EXPECT_EQ(qvs_last_code(0), c.code);
  EXPECT_EQ(shown(), c.box);
  for (const auto& [number, value] : c.after) EXPECT_EQ(var(number), value) << number;
  if (!c.top) {
    EXPECT_EQ(qvs_stack_depth(0), 0);
  } else {
    // Stops the case on an empty stack, because the next step reads the top entry.
    ASSERT_GT(qvs_stack_depth(0), 0);
    double top = 0.0;
    // An entry can refer to a variable instead of holding a number, so its value is fetched after
    // the run. In AssignVariable the pushed reference reads 7.25, the value just assigned through
    // it.
    ASSERT_EQ(qvs_entry_get(qvs_stack_top(0), &top, 0), 0);
    if (std::isnan(*c.top)) {
      // NaN is unequal even to itself, so the bytes are compared; this also tells a NaN with its
      // sign bit set from one without.
      EXPECT_EQ(std::memcmp(&top, &*c.top, sizeof top), 0) << top;
    } else {
      // Plain equality is exact, with no tolerance, but it does not tell 0.0 from -0.0.
      EXPECT_EQ(top, *c.top);
    }
  }
}

constexpr double kNan7F = std::numeric_limits<double>::quiet_NaN();

// Fills the stack to its limit of 20. It must be defined before kCases, which copies it during
// initialization in order of definition. Each line is seven characters long, which
// CallTwentyArguments relies on: erasing seven leaves 19 pushes, and the call's operand is the
// twentieth argument.
const std::string kTwentyPushes = [] {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "push 1\n";
  return s;
}();

const Case kCases[] = {
    // Stack and statement ends.
    {"PushSub", "push 5\nsub 3\n", {}, {}, 2.0, 0, {}},
    {"StatementEndEmpties", "push 5\nsub 3\nend2\n", {}, {}, std::nullopt, 0, {}},
    {"OneByteEnds", "push 1\nend\npush 2\nend3\npush 3\n", {}, {}, 3.0, 0, {}},
    {"ClearOpcode", "push 1\npush 2\nclear 0\n", {}, {}, std::nullopt, 0, {}},
    {"TwentiethPushFits", kTwentyPushes, {}, {}, 1.0, 0, {}},
    {"TwentyFirstPushOverflows", kTwentyPushes + "push 9\n", {}, {}, 1.0, 2,
     {"script[7]", " Stack Overflow.", " Stack Count: 20", "script[7]", "Stack overflow."}},
    {"SizeZeroPopsOperand", "push 5\npush 3\nsub\n", {}, {}, 2.0, 0, {}},
    {"EmptyStack", "add\n", {}, {}, std::nullopt, 1, {"script[7]", " Stack empty."}},
    {"NopOfSizeZeroPops", "nop\n", {}, {}, std::nullopt, 1, {"script[7]", " Stack empty."}},
    {"PushOfSizeZeroTakesValue", "push $990000700\npush\n", {{990000700, 4.5}}, {}, 4.5, 0, {}},
    // Arithmetic.
    {"Mul", "push 6\nmul 7\n", {}, {}, 42.0, 0, {}},
    {"Div", "push 7\ndiv 2\n", {}, {}, 3.5, 0, {}},
    {"DivByZeroOnEmptyStack", "div 0\n", {}, {}, std::nullopt, 8,
     {"script[7]", "do not divide by zero."}},
    {"DivByMinusZero", "push 1\ndiv -0.0\n", {}, {}, 1.0, 8, {"script[7]", "do not divide by zero."}},
    {"ModKeepsSignOfTop", "push -7\nmod 3\n", {}, {}, -1.0, 0, {}},
    {"ModByZero", "push 7\nmod 0\n", {}, {}, 7.0, 8, {"script[7]", "do not divide by zero."}},
    {"MulNanSameSigns", "push $990000011\nmul 2\n", {}, {}, bits(0x7FFFFFFFFFFFFFFFull), 0, {}},
    {"MulNanOppositeSigns", "push $990000011\nmul -2\n", {}, {}, bits(~0ull), 0, {}},
    {"Or", "push 12\nor 3\n", {}, {}, 15.0, 0, {}},
    {"And", "push 12\nand 6\n", {}, {}, 4.0, 0, {}},
    {"Xor", "push 12\nxor 6\n", {}, {}, 10.0, 0, {}},
    {"OrOutOfRange", "push 1\nor 3000000000\n", {}, {}, 1.0, 0,
     {"script[7] OTHER[106]", "Out-range at source value", "3000000000."}},
    {"PushNot", "pushnot 0\npushnot 5\n", {}, {}, 0.0, 0, {}},
    {"PushNotNan", "pushnot $990000011\n", {}, {}, 0.0, 0, {}},
    {"LogicalAnd", "push 2\nland 0\n", {}, {}, 0.0, 0, {}},
    {"LogicalOr", "push 0\nlor 3\n", {}, {}, 1.0, 0, {}},
    // Comparisons.
    {"EqSameNanBits", "push $990000011\neq $990000011\n", {}, {}, 1.0, 0, {}},
    {"NeNan", "push $990000011\nne 1\n", {}, {}, 1.0, 0, {}},
    {"GtNan", "push $990000011\ngt 1\n", {}, {}, 0.0, 0, {}},
    {"LtNan", "push 1\nlt $990000011\n", {}, {}, 0.0, 0, {}},
    {"GeNan", "push $990000011\nge 1\n", {}, {}, 0.0, 0, {}},
    {"LeNan", "push $990000011\nle 1\n", {}, {}, 0.0, 0, {}},
    {"GeEqual", "push 3\nge 3\n", {}, {}, 1.0, 0, {}},
    {"LeLess", "push 4\nle 3\n", {}, {}, 0.0, 0, {}},
    {"EqZeroSigns", "push 0\neq -0.0\n", {}, {}, 0.0, 0, {}},
    // Shifts by variable kind.
    {"ShrUnsignedLogical", "push $990000600\nshr 31\n", {{990000600, 2147483648.0}}, {}, 1.0, 0, {}},
    {"ShrSignedArithmetic", "push $990000300\nshr 31\n", {{990000300, -2147483648.0}}, {}, -1.0, 0,
     {}},
    {"ShlSigned", "push $990000300\nshl 31\n", {{990000300, 1}}, {}, -2147483648.0, 0, {}},
    {"ShlUnsigned", "push $990000500\nshl 31\n", {{990000500, 1}}, {}, 2147483648.0, 0, {}},
    {"ShiftCountMasked", "push 1\nshl 33\n", {}, {}, 2.0, 0, {}},
    {"ShrInputU32", "push $990000006\nshr 1\n", {}, {}, 0.0, 0, {}},
    // Scale bytes and variable operands.
    {"ScaleNegative", ".byte 0xC2 0xD2 0x04 0x92\n", {}, {}, -12.34, 0, {}},
    {"ScalePositive", ".byte 0xC2 0xD2 0x04 0x12\n", {}, {}, 12.34, 0, {}},
    {"ScaleVariable", "push 1\nadd $990000700\n", {{990000700, 2.5}}, {}, 3.5, 0, {}},
    {"ScaleVariableWithExponent", "push 1\n.byte 0xC8 0x1A 0x04 0x01\n", {{105, 8.0}}, {}, 9.0, 0,
     {}},
    // Writes.
    {"AssignImmediate", "push 1\nassign 9\n", {}, {}, 9.0, 0, {}},
    {"AssignVariable", "push $990000701\nassign 7.25\n", {}, {{990000701, 7.25}}, 7.25, 0, {}},
    {"AssignReadOnly", "push $990000010\nassign 1\n", {}, {}, 3.141592653589793, 7,
     {"script[7]", "Cannot write data."}},
    {"AssignArgument", "push $990000800\nassign 1\n", {}, {}, 0.0, 6, {}},
    {"AssignNanResult", "push $990000000\nassign $990000011\n", {}, {{990000000, 0.0}}, 0.0, 10,
     {"script[7]", "Cannot display value."}},
    {"AssignInfinityResult", "push $990000000\nassign $990000012\n", {},
     {{990000000, HUGE_VAL}}, HUGE_VAL, 0, {}},
    {"StoreIndirect", "push 990000702\nstorei 4\n", {}, {{990000702, 4.0}}, 990000702.0, 0, {}},
    {"StoreIndirectThroughReference", "push $990000703\nstorei 5\n", {},
     {{990000703, 5.0}}, 5.0, 0, {}},
    {"BvalLowBits", "push $990000100\nassign 300\n", {}, {{990000100, 44.0}}, 44.0, 0, {}},
    {"UbvalMinusOne", "push $990000400\nassign -1\n", {}, {{990000400, 255.0}}, 255.0, 0, {}},
    {"UlvalOutOfRange", "push $990000600\npush 2500000000\nmul 2\nassign\n", {}, {{990000600, 0.0}}, 0.0, 0,
     {"script[7] ULVAL[0]", "Out-range at source value", "5000000000"}},
    {"LvalOutOfRange", "push $990000302\npush 3000000000\nmul -1\nassign\n", {}, {{990000302, 0.0}}, 0.0, 0,
     {"script[7] LVAL[2]", "Out-range at source value", "-3000000000."}},
    {"ElementBeyondTen", "push $990000110\nassign 5\n", {}, {{990000110, 0.0}}, 0.0, 0, {}},
    {"ComParmFlagsClearErrors", "push $990000015\nassign 0\n", {}, {{990000016, -1.0}}, 0.0, 0, {}},
    // Jumps.
    {"Jump", "jump @skip\npush 1\nskip: push 2\n", {}, {}, 2.0, 0, {}},
    {"JumpToEnd", "jump @end\npush 1\n", {}, {}, std::nullopt, 0, {}},
    {"JumpPastEnd", "jump 200\npush 1\n", {}, {}, std::nullopt, 0, {}},
    {"JumpNegative", "jump -1\npush 1\n", {}, {}, std::nullopt, 3, {"script[7]", "Script data error."}},
    {"JumpIfZeroTaken", "push 0\njz @skip\npush 1\nskip: add 5\n", {}, {}, 5.0, 0, {}},
    {"JumpIfZeroNotTaken", "push 2\njz @skip\npush 1\nskip: add 5\n", {}, {}, 6.0, 0, {}},
    {"CountingLoop",
     "top: push $990000700\npush $990000700\nadd 1\nassign\nend\n"
     "push $990000700\nlt 10\njz @done\nend\njump @top\ndone: end\n",
     {}, {{990000700, 10.0}}, std::nullopt, 0, {}},
    // Truncated and damaged code.
    {"TruncatedOperand", "push 1\n.byte 0x48 0x05\n", {}, {}, 1.0, 3, {"script[7]", "Script data error."}},
    {"TruncatedCall", "push 1\n.byte 0x18 0x00 0x10\n", {}, {}, 1.0, 3,
     {"script[7]", "Script data error."}},
    {"MissingScaleByte", "push 1\n.byte 0xA8 0x05\n", {}, {}, 1.0, 3,
     {"script[7]", "Script data error."}},
    {"UnusedOpcodes", "push 1\nop0 1\nop1 1\nop3 1\nop29 1\n", {}, {}, 1.0, 0, {}},
    // Calls by FuncList code.
    {"CallArgumentOrder", "push 1\npush 2\ncall 0x10 3\n", {}, {}, 123.0, 0, {}},
    {"CallDoubles", "push 1.5\ncall 0x11 4\n", {}, {}, 6.0, 0, {}},
    {"CallUnknown", "call 0x99 1\n", {}, {}, std::nullopt, 4, {"script[7]", "Unknown function."}},
    {"CallTooManyArguments", "push 1\ncall 0x12 1\n", {}, {}, 1.0, 9,
     {"script[7]", "QVfunc argument is wrong"}},
    {"CallWithoutArgumentsReadsNoOperand", "call.1 0x13 5\n", {}, {}, 42.0, 0, {}},
    {"CallTwentyArguments", std::string(kTwentyPushes).erase(0, 7) + "call 0x15 1\n", {},
     {}, 20.0, 0, {}},
    {"CallStackRunsEmpty", "call 0x10 3\n", {}, {}, std::nullopt, 1, {"script[7]", " Stack empty."}},
    {"CallResultU8", "call 0x16 0\n", {}, {}, 255.0, 0, {}},
    {"CallResultI16", "call 0x17 0\n", {}, {}, -1.0, 0, {}},
    {"CallResultU32", "call 0x18 0\n", {}, {}, 131071.0, 0, {}},
    {"CallResultOtherKind", "call 0x19 0\n", {}, {}, 0.0, 0, {}},
    {"CallResultNone", "call 0x1B 0\n", {}, {}, 0.0, 0, {}},
    {"CallResultNoTask", "call 0x1C 0\n", {}, {}, 131071.0, 0, {}},
    {"CallTaskIndex", "call 0x1A 0\n", {}, {}, 100.0, 0, {}},
    {"CallArgumentOutOfRange", "push 2000000000\nmul -2\ncall 0x1D 1\n", {}, {}, 42.0, 0,
     {"script[7] OTHER[102]", "Out-range at source value", "-4000000000"}},
    {"SetmacvalWrites", "push 990000703\ncall 0x14 6.5\n", {}, {{990000703, 6.5}}, 0.0, 0, {}},
    {"SetmacvalReadOnlyGivesCode", "push 990000010\ncall 0x14 1\n", {}, {}, 7.0, 0, {}},
    {"SetmacvalEmptyStack", "call 0x14 1\n", {}, {}, std::nullopt, 1, {"script[7]", " Stack empty."}},
    {"SetmacvalMacro", "push 105\ncall 0x14 2.5\n", {}, {{105, 2.5}}, 0.0, 0, {}},
    // A real writer takes argument 4 as a double in two words; a string reader
    // is the one text row called; a string row takes words even when its
    // arguments are marked double.
    {"CallRealWriterTakesADoubleWord", "push 1\npush 2\npush 3\npush 4.5\ncall 0x1E 6\n", {}, {},
     612345.0, 0, {}},
    {"CallStringReaderGivesItsText", "call 0x1F 0\n", {}, {}, 100.0, 0, {}},
    {"CallOtherTextRowIsNotCalled", "call 0x20 0\n", {}, {}, 0.0, 0, {}},
    {"CallStringRowTakesWords", "push 1\npush 2\ncall 0x21 3\n", {}, {}, 123.0, 0, {}},
    // Macro variables.
    {"MacroReadWrite", "push $101\nassign 2.5\nadd $101\n", {}, {{101, 2.5}}, 5.0, 0, {}},
    {"MacroMissingReadsZero", "push 1\nadd $5000\n", {}, {}, 1.0, 0,
     {"script[7]", "Cannot be read", " at #[5000]."}},
    {"MacroVacantReadsZero", "push 1\nadd $102\n", {}, {}, 1.0, 0, {}},
};

// The generator replaces the numeric suffix with the case's name, so one program can be picked by
// a test filter, and inserting a case does not rename the others.
INSTANTIATE_TEST_SUITE_P(Programs, BytecodeTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the run around the loop ----

using BytecodeRunTest = ScriptTest;

// Three failures that come before any instruction runs, each with its own box. All return -1,
// whereas a script that is found and then fails while running returns 0.
TEST_F(BytecodeRunTest, MissingScriptsShowTheirBoxes) {
  tovi_sim::console_clear();
  EXPECT_EQ(run_qv_bytecode(7, 0), -1);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[7]", "  File open error."}));

  // The member now exists but has no entries; this is the one box of the three that adds a line
  // with the script number.
  install_member(qvscript::build_member({}));
  EXPECT_EQ(run_qv_bytecode(7, 0), -1);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[7]", " Cannot find script.", " script No:7"}));

  // An entry exists under number 8 while 7 is requested, so the lookup goes through the headers
  // without a match.
  install_script("push 1\n", 8);
  EXPECT_EQ(run_qv_bytecode(7, 0), -1);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[7]", " Cannot find script."}));
}

// The two loops of docs/scripts.md, "The stack and jz", run as written: the
// one without statement ends stops on the full stack with DVAL[0] at 9, the
// other counts to 30.
std::string doc_example(const std::string& name) {
  const std::string doc = qvtest::slurp(SCRIPTS_DOC);
  // The newline belongs to the search text, so a name that is just the beginning of a longer one
  // does not match.
  const std::string fence = "```text example=" + name + "\n";
  const std::size_t from = doc.find(fence);
  // An absent example gives an empty string, which the caller must check; an empty program would
  // otherwise be run in its place.
  if (from == std::string::npos) return "";
  const std::size_t start = from + fence.size();
  // Takes the text up to the closing fence, keeping the last line's newline. Without a closing
  // fence the length becomes very large and substr stops at the end of the document.
  return doc.substr(start, doc.find("```", start) - start);
}

TEST_F(BytecodeRunTest, TheJzLoopsOfTheScriptsDocumentRunAsItSays) {
  const std::string overflow = doc_example("jz-overflow");
  ASSERT_FALSE(overflow.empty());
  install_script(overflow);
  EXPECT_EQ(run_qv_bytecode(7, 0), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[7]", " Stack Overflow.", " Stack Count: 20",
                                                "script[7]", "Stack overflow."}));
  // The overflow cuts the loop short, but assignments made before it remain in the variable.
  EXPECT_EQ(var(990000700), 9.0);

  const std::string loop = doc_example("jz-loop");
  ASSERT_FALSE(loop.empty());
  // The first loop leaves the stack full and the variable at 9. Both are reset here, or the second
  // loop would overflow at its first push and count from the wrong number.
  qvs_stack_set_depth(0, 0);
  ASSERT_EQ(script_var_write(990000700, 0.0, 0), 0);
  tovi_sim::console_clear();
  install_script(loop);
  EXPECT_EQ(run_qv_bytecode(7, 0), 0);
  // The streamed front() is evaluated only when the check fails, which means the list has at least
  // one line.
  EXPECT_TRUE(shown().empty()) << shown().front();
  EXPECT_EQ(var(990000700), 30.0);
  EXPECT_EQ(qvs_stack_depth(0), 0);
}

// Every failed or refused run also leaves one line for the host's log, on
// every task index: the script, the offset of the instruction that failed
// and the box's text.
TEST_F(BytecodeRunTest, FailuresLeaveTheirLineForTheHostsLog) {
  // The offset counts bytes from the start of the script: "push 1" takes two, so the instruction
  // after it is at offset 2. The text drops the leading space that the box has before "Stack
  // empty."
  const struct {
    const char* program;
    int task_index;
    const char* text;
  } cases[] = {
      {"push 1\ndiv 0\n", 0, "script[7] at offset 2: do not divide by zero."},
      {"push 1\njump -1\n", 0, "script[7] at offset 2: Script data error."},
      {"add\n", 1, "script[7] at offset 0: Stack empty."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    install_script(c.program);
    // The counter carries on from run to run, so the checks compare it with its value just before
    // each one.
    const std::uint32_t before = QvScriptErrorCount;
    run_qv_bytecode(7, c.task_index);
    EXPECT_EQ(QvScriptErrorCount, before + 1);
    EXPECT_STREQ(QvScriptErrorText, c.text);
  }
  install_script("push 1\n", 8);
  const std::uint32_t before = QvScriptErrorCount;
  EXPECT_EQ(run_qv_bytecode(7, 0), -1);
  EXPECT_EQ(QvScriptErrorCount, before + 1);
  // A script that is not found has no failing instruction, so its line carries no offset.
  EXPECT_STREQ(QvScriptErrorText, "script[7]: Cannot find script.");
  install_script("push 1\n");
  EXPECT_EQ(run_qv_bytecode(7, 0), 0);
  EXPECT_EQ(QvScriptErrorCount, before + 1);  // a run that ends well adds none
}

// The number becomes current once the walk of the headers is done, a script
// that is not found included; a run that cannot walk leaves it.
TEST_F(BytecodeRunTest, AScriptNotFoundLeavesItsNumberCurrent) {
  for (const int task_index : {0, 1}) {
    SCOPED_TRACE(task_index);
    // 3 differs from the requested 7, so a number left alone can be told from one that was set.
    script_current_number_set(3, task_index);
    // The container holds some other member, so the script file itself is absent and there are no
    // headers to walk.
    install_container(ContainerBuilder().member("OTHER.DAT", "x").bytes());
    EXPECT_EQ(run_qv_bytecode(7, task_index), -1);
    EXPECT_EQ(script_current_number(task_index), 3) << "no member";
    install_member(qvscript::build_member({}));
    EXPECT_EQ(run_qv_bytecode(7, task_index), -1);
    EXPECT_EQ(script_current_number(task_index), 3) << "no entries";
    // With an entry for script 8 the walk can finish; it finds no 7, yet 7 becomes the current
    // number.
    install_script("push 8\n", 8);
    EXPECT_EQ(run_qv_bytecode(7, task_index), -1);
    EXPECT_EQ(script_current_number(task_index), 7) << "not found";
    script_current_number_set(0, task_index);
  }
}

// mod takes the remainder of the runtime's own routine on task index 0 and
// the platform's fmod on the others.
TEST_F(BytecodeRunTest, ModCallsThePlatformOffTaskIndexZero) {
  // The remainder keeps the sign of the dividend: -7.5 is -3 times 2 with -1.5 left over. Both
  // routines must agree on this value, so the recorded platform calls are what tells them apart.
  install_script("push -7.5\nmod 2\n");
  for (const int task_index : {0, 1}) {
    SCOPED_TRACE(task_index);
    // Each task index has a stack of its own, which has to exist before the top entry is read.
    qvs_stack_alloc(task_index);
    EXPECT_EQ(run_qv_bytecode(7, task_index), 0);
    double top = 0.0;
    ASSERT_NE(qvs_stack_top(task_index), nullptr);
    EXPECT_EQ(qvs_entry_get(qvs_stack_top(task_index), &top, task_index), 0);
    EXPECT_DOUBLE_EQ(top, -1.5);
    // Task index 0 runs first: no f_fmod before task index 1's run.
    bool platform_fmod = false;
    for (const std::string& call : tovi_sim::last_calls()) {
      // The space in front is part of the match, so a longer function name that ends in the same
      // letters does not count.
      platform_fmod = platform_fmod || call.ends_with(" f_fmod");
    }
    EXPECT_EQ(platform_fmod, task_index != 0);
    qvs_stack_set_depth(0, task_index);
  }
}

// Off task index 0 a failure is recorded in the fixture's parm_ fields and no box is shown. A
// script not found leaves flags 12 with the requested number; a division by zero leaves 8, the
// same number as its code in the table above.
TEST_F(BytecodeRunTest, OtherTaskIndexesRecordInComParm) {
  install_script("push 8\n", 8);
  EXPECT_EQ(run_qv_bytecode(7, 1), -1);
  EXPECT_EQ(parm_.script_number, 7);
  EXPECT_EQ(parm_.flags, 12);

  install_script("div 0\n");
  EXPECT_EQ(run_qv_bytecode(7, 1), 0);
  EXPECT_EQ(parm_.flags, 8);
  EXPECT_TRUE(shown().empty());
}

// The entry is found, so the run returns 0 and the damage appears as a data error code with its
// box, unlike a missing script, which returns -1.
TEST_F(BytecodeRunTest, DataOutsideTheMemberIsADataError) {
  // One entry whose length runs past the member's end.
  std::vector<std::uint8_t> member = qvscript::build_member({{7, {0x02, 0x22, 0x01}}});
  member[8] = 0x40;  // length 0x40 instead of 3
  install_member(member);
  EXPECT_EQ(run_qv_bytecode(7, 0), 0);
  EXPECT_EQ(qvs_last_code(0), kQvsDataError);
  EXPECT_EQ(shown(), (std::vector<std::string>{"script[7]", "Script data error."}));
}

// arg[0] selects the script. Its own arguments follow one place later than their numbers: arg[2]
// becomes argument 1, read as $990000801, and arg[3] becomes argument 2. The program stores 30 +
// 12 in $990000000, which qv_script returns as 42.
TEST_F(BytecodeRunTest, QvFunctionScriptRunsWithArgumentsAndReturnsTheResult) {
  install_script("push $990000000\npush $990000801\nadd $990000802\nassign\n");
  QvFuncArgs args{};
  args.arg[0] = 7;
  args.arg[2] = 30;
  args.arg[3] = 12;
  EXPECT_EQ(qv_script(&args, 0).value, 42);
  EXPECT_EQ(work_.args[1], 30);
  EXPECT_EQ(script_current_number(0), 7);
}

TEST_F(BytecodeRunTest, AScriptCalledFromARunningScriptLeavesTheCallerAsItWas) {
  // Makes qv_script callable from a script under code 0x1E with one argument, the number of the
  // script to run. It replaces the usual table for this test.
  FuncLinkRow rows[] = {{0x1E, qv_script, 1, 6, 0, 0}};
  funclist_tbl = rows;
  funclist_count = 1;
  std::vector<std::uint8_t> outer, inner;
  std::string error;
  ASSERT_TRUE(qvscript::assemble("push 5\ncall 0x1E 8\nadd\n", &outer, &error)) << error;
  // The inner script deliberately leaves entries on its stack and sets its result to 37, so
  // anything that leaks into the caller would show.
  ASSERT_TRUE(qvscript::assemble("push 9\npush $990000000\nassign 37\n", &inner, &error)) << error;
  // Both scripts have to be in the same member, since the inner one is looked up while the outer
  // one is still running.
  install_member(qvscript::build_member({{7, outer}, {8, inner}}));
  script_current_number_set(7, 0);
  EXPECT_EQ(run_qv_bytecode(7, 0), 0);
  EXPECT_EQ(qvs_last_code(0), 0);
  EXPECT_TRUE(shown().empty());
  // A depth of 1 shows that the caller kept its 5 and that none of the inner script's entries were
  // left behind.
  ASSERT_EQ(qvs_stack_depth(0), 1);
  double top = 0.0;
  ASSERT_EQ(qvs_entry_get(qvs_stack_top(0), &top, 0), 0);
  EXPECT_EQ(top, 42.0);  // 5 + the inner script's result
  // The inner run worked under number 8, so finding 7 here means that the caller's number was put
  // back.
  EXPECT_EQ(script_current_number(0), 7);
}

// A script that calls itself: #500 counts the runs that started, #501 those
// that went on after their call returned. The run past the eighth is
// refused with the stack-overflow box; the eight below it finish.
TEST_F(BytecodeRunTest, AScriptThatCallsItselfStopsAtTheNestingLimit) {
  FuncLinkRow rows[] = {{0x1E, qv_script, 1, 6, 0, 0}};
  funclist_tbl = rows;
  funclist_count = 1;
  // The counters are macro variables, which the nested runs share; starting from zero makes the
  // final values equal to the number of runs.
  tovi_sim::cnc_set_macro(1, 500, 0.0);
  tovi_sim::cnc_set_macro(1, 501, 0.0);
  install_script(
      "push $500\npush $500\nadd 1\nassign\nend\n"
      "call 0x1E 7\nend\n"
      "push $501\npush $501\nadd 1\nassign\nend\n");
  qvtest::in_child([&] {
    EXPECT_EQ(run_qv_bytecode(7, 0), 0);
    // The ninth run is refused before its first statement, so #500 stops at 8. The refusal does
    // not end its caller, and all eight runs go on to raise #501.
    EXPECT_EQ(tovi_sim::cnc_macro(1, 500), std::optional<double>(8.0));
    EXPECT_EQ(tovi_sim::cnc_macro(1, 501), std::optional<double>(8.0));
    EXPECT_EQ(shown(), (std::vector<std::string>{"script[7]", "Stack overflow."}));
    EXPECT_EQ(qvs_last_code(0), 0);  // the outermost run ended normally
  });
}

TEST_F(BytecodeRunTest, StringSlotResultIsClearedBeforeARun) {
  script_strings_alloc();
  ASSERT_EQ(SetMacroValueStr(990000900, "abc", 0), 0);
  // Makes the result a handle to string slot 0. The script below writes no result, so the zeros
  // checked afterwards can come only from the clearing before the run.
  script_result_value = script_string_handle(0);
  install_script("push 1\n");
  run_qv_bytecode(7, 0);
  EXPECT_EQ(script_result_value, 0.0);
  EXPECT_EQ(work_.str_results[0], 0);
}

TEST_F(BytecodeRunTest, LoopingScriptReachesTheTickBudget) {
  // The end in each pass empties the stack; without it the loop would stop with a stack overflow
  // after twenty pushes instead of running on.
  install_script("top: push 1\nend\njump @top\n");
  qvtest::in_child([] {
    tovi_sim::start_task(1, [] { run_qv_bytecode(7, 0); });
    // The condition is constantly false, so the wait cannot succeed early. Using up the budget of
    // 50 is the expected outcome and shows that the looping script does not keep the simulation
    // from advancing.
    EXPECT_EQ(tovi_sim::run_until([] { return false; }, 50), tovi_sim::RunStatus::kBudgetExceeded);
  });
}

}  // namespace
