// Streams in the tasks' _env blocks, the console and formatted output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "fake_env.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Checks the simulated standard I/O through f_ calls and compares what reaches the console, which
// tovi_sim keeps as text. Open streams live in slots of the calling task's env block, and the
// first three slots serve as its input, output and error streams, so the order of opens decides
// which is which. The helper opens those three, and many of the tests start from it. Errors are
// read back from the same block, and a test that needs proof of a new one clears or presets the
// number first.
class StdioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    env_.install();
  }
  // What sliinit does: the task's three standard streams on the console.
  void open_standard_streams() {
    // The order matters, because the first free slot is taken: this stream becomes standard input
    // and the next two output and error. A failed ASSERT below leaves only this helper, not the
    // test that called it.
    in_ = f_fopen("CON", "r");
    out_ = f_fopen("con", "r+");
    err_ = f_fopen("Con", "r+");
    ASSERT_NE(in_, nullptr);
    ASSERT_NE(out_, nullptr);
    ASSERT_NE(err_, nullptr);
  }

  // Blocks count from 0 and tasks from 1: task 1 uses block 0 and task 4 block 3.
  FakeEnv env_;
  TOVI_FILE* in_ = nullptr;
  TOVI_FILE* out_ = nullptr;
  TOVI_FILE* err_ = nullptr;
};

TEST_F(StdioTest, OpensFillTheSlotsInOrderAndBecomeTheStandardStreams) {
  open_standard_streams();
  EXPECT_NE(env_.slot(0, 0), 0u);
  EXPECT_NE(env_.slot(0, 1), 0u);
  EXPECT_NE(env_.slot(0, 2), 0u);
  EXPECT_NE(env_.slot(0, 0), env_.slot(0, 1));
  EXPECT_NE(env_.slot(0, 1), env_.slot(0, 2));
  EXPECT_EQ(f_stdin(), in_);
  EXPECT_EQ(f_stdout(), out_);
  EXPECT_EQ(f_stderr(), err_);
  for (int b = 1; b < tovi_sim::kEnvBlocks; ++b) EXPECT_EQ(env_.slot(b, 0), 0u) << "block " << b;

  // The result is the number of characters written: "x=5" and the newline make 4.
  EXPECT_EQ(f_printf("x=%d\n", 5), 4);
  EXPECT_EQ(f_fputs("e", f_stderr()), 0);
  EXPECT_EQ(f_fputc('!', out_), '!');
  EXPECT_EQ(f_fwrite("ab", 1, 2, out_), 2u);
  // Output and error streams end up in one text in call order, and f_fputs adds no newline of its
  // own.
  EXPECT_EQ(tovi_sim::console_text(), "x=5\ne!ab");

  // Standard input is opened for reading only.
  EXPECT_EQ(f_fputc('?', in_), EOF);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrBadStream);

  // The slots after the standard ones fill up; then no free slot is left.
  for (int k = 3; k < tovi_sim::kEnvStreamSlots; ++k) {
    ASSERT_NE(f_fopen("CON", "r+"), nullptr) << "slot " << k;
  }
  // Finds the last slot by stepping from the first one: (number of slots - 1) times the slot size.
  // A value there shows that the opens used the slots up to the end without leaving a gap.
  const unsigned char* last = env_.block(0) + tovi_sim::kEnvStreamSlotOffset[0] +
                              (tovi_sim::kEnvStreamSlots - 1) * tovi_sim::kEnvStreamSlotSize;
  EXPECT_NE(last[0], 0);
  EXPECT_EQ(f_fopen("CON", "r+"), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrTooManyFiles);
  EXPECT_EQ(tovi_sim::console_text(), "x=5\ne!ab");
}

TEST_F(StdioTest, OutputToAFreeStdoutSlotIsDroppedUntilAStreamFillsIt) {
  open_standard_streams();
  ASSERT_EQ(f_fclose(out_), 0);
  // Closing empties this slot alone. f_stdout goes by the slot, so it gives null although the two
  // other streams are still open.
  EXPECT_EQ(env_.slot(0, 1), 0u);
  EXPECT_NE(env_.slot(0, 0), 0u);
  EXPECT_EQ(f_stdout(), nullptr);

  EXPECT_LT(f_printf("lost %d\n", 1), 0);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrBadStream);
  // Cleared so that the later check shows f_puts or f_putchar stored the number, not the f_printf
  // above.
  env_.clear_error(0);
  EXPECT_EQ(f_puts("lost"), EOF);
  EXPECT_EQ(f_putchar('x'), EOF);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrBadStream);
  EXPECT_EQ(tovi_sim::console_text(), "");

  // A closed stream is refused, not followed.
  env_.clear_error(0);
  // out_ now points to a closed stream. It has to be recognised as such before its contents are
  // used.
  EXPECT_EQ(f_fclose(out_), EOF);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrBadStream);

  // The next open takes the first free slot: standard output again.
  TOVI_FILE* again = f_fopen("CON", "r+");
  ASSERT_NE(again, nullptr);
  // Standard output is whatever stream sits in the second slot, so a new open there takes over the
  // role.
  EXPECT_EQ(f_stdout(), again);
  EXPECT_EQ(f_puts("back"), 0);
  EXPECT_EQ(tovi_sim::console_text(), "back\n");
}

TEST_F(StdioTest, ClearedSlotWordsAreFreeAgain) {
  // A second set-up clears the slot words without closing the streams.
  open_standard_streams();
  for (int k = 0; k < 3; ++k) {
    // Sets the slot's four bytes to zero directly, with no f_fclose. The slot word alone decides
    // whether a slot is free, so the second set-up gets the same three places.
    unsigned char* word = env_.block(0) + tovi_sim::kEnvStreamSlotOffset[k];
    word[0] = word[1] = word[2] = word[3] = 0;
  }
  EXPECT_EQ(f_stdout(), nullptr);
  open_standard_streams();
  EXPECT_EQ(f_stdout(), out_);
  EXPECT_EQ(f_printf("again\n"), 6);
  EXPECT_EQ(tovi_sim::console_text(), "again\n");
}

TEST_F(StdioTest, FailedOpensStoreTheirErrorNumberAndTakeNoSlot) {
  struct Case {
    const char* name;
    const char* mode;
    std::uint16_t error;
  };
  // Each row fails for one reason: an unknown device or file gives one error number, a bad mode or
  // a null argument the other. The loop clears the number each time, so a row cannot pass on the
  // error of the row before.
  const Case cases[] = {
      {"A:\\DATA.TXT", "r", tovi_sim::kErrNoEntry},  // no drive attached
      {"CONX", "r", tovi_sim::kErrNoEntry},         {"CON", "x", tovi_sim::kErrInvalid},
      {"CON", "rw", tovi_sim::kErrInvalid},         {"CON", "", tovi_sim::kErrInvalid},
      {nullptr, "r", tovi_sim::kErrInvalid},        {"CON", nullptr, tovi_sim::kErrInvalid},
  };
  for (const Case& c : cases) {
    env_.clear_error(0);
    EXPECT_EQ(f_fopen(c.name, c.mode), nullptr) << (c.name ? c.name : "null");
    EXPECT_EQ(env_.error(0), c.error) << (c.name ? c.name : "null");
    EXPECT_EQ(env_.slot(0, 0), 0u);
  }
}

TEST_F(StdioTest, MathFunctionsStoreDomainAndRangeErrorsAndKeepTheNumberOtherwise) {
  // The last two cases write these through captured references, so they have to outlive the table.
  double whole = 0;
  int exponent = 0;
  struct Case {
    const char* what;
    std::function<double()> call;
    std::uint16_t error;  // 0: the number before the call stays
  };
  // Domain errors come from arguments with no real result: 1.0 / 3.0 is not a whole number, so -8
  // cannot be raised to it. Range errors come from results too large for a double, and from log 0,
  // which is minus infinity.
  const Case cases[] = {
      {"sqrt -1", [] { return f_sqrt(-1.0); }, tovi_sim::kErrDomain},
      {"acos 2", [] { return f_acos(2.0); }, tovi_sim::kErrDomain},
      {"fmod 1, 0", [] { return f_fmod(1.0, 0.0); }, tovi_sim::kErrDomain},
      {"log -1", [] { return f_log(-1.0); }, tovi_sim::kErrDomain},
      {"pow -8, 1/3", [] { return f_pow(-8.0, 1.0 / 3.0); }, tovi_sim::kErrDomain},
      {"exp 1000", [] { return f_exp(1000.0); }, tovi_sim::kErrRange},
      {"cosh 1000", [] { return f_cosh(1000.0); }, tovi_sim::kErrRange},
      {"pow 10, 400", [] { return f_pow(10.0, 400.0); }, tovi_sim::kErrRange},
      {"log 0", [] { return f_log(0.0); }, tovi_sim::kErrRange},
      {"ldexp 1, 5000", [] { return f_ldexp(1.0, 5000); }, tovi_sim::kErrRange},
      {"sqrt 4", [] { return f_sqrt(4.0); }, 0},
      {"atan2 1, 0", [] { return f_atan2(1.0, 0.0); }, 0},
      {"frexp 8", [&] { return f_frexp(8.0, &exponent); }, 0},
      {"modf -2.5", [&] { return f_modf(-2.5, &whole); }, 0},
  };
  constexpr std::uint16_t kEarlier = 7;  // a number an earlier call left
  for (const Case& c : cases) {
    // Stores 7 as a little-endian word before each call. A successful call must leave it, since a
    // program may look at the number only after several calls.
    env_.block(0)[0] = kEarlier;
    env_.block(0)[1] = 0;
    c.call();
    EXPECT_EQ(env_.error(0), c.error != 0 ? c.error : kEarlier) << c.what;
  }
  // 8 is 0.5 * 2^4: the fraction lies from 0.5 up to, but not including, 1.
  EXPECT_DOUBLE_EQ(f_frexp(8.0, &exponent), 0.5);
  EXPECT_EQ(exponent, 4);
  // Both parts take the sign of the argument: -2.5 splits into -2 and -0.5.
  EXPECT_DOUBLE_EQ(f_modf(-2.5, &whole), -0.5);
  EXPECT_DOUBLE_EQ(whole, -2.0);
  EXPECT_DOUBLE_EQ(f_atan2(1.0, 0.0), std::atan2(1.0, 0.0));
  EXPECT_DOUBLE_EQ(f_frexp(8.0, nullptr), 0.5);
}

TEST_F(StdioTest, StandardFunctionsActForTheCallingTask) {
  // The opens and the f_printf run as task 4, so they use block 3 without the calls naming a task.
  tovi_sim::start_task(4, [] {
    f_fopen("CON", "r");
    f_fopen("CON", "r+");
    f_fopen("CON", "r+");
    f_printf("task %d\n", 4);
    f_rettask();  // the idle point
  });
  // Confirms the task got as far as f_rettask, so its opens and output are done before they are
  // checked.
  ASSERT_TRUE(tovi_sim::task_idle(4));
  EXPECT_NE(env_.slot(3, 0), 0u);
  EXPECT_NE(env_.slot(3, 1), 0u);
  EXPECT_NE(env_.slot(3, 2), 0u);
  EXPECT_EQ(env_.slot(0, 0), 0u);
  EXPECT_EQ(tovi_sim::console_text(), "task 4\n");

  // This thread is task 1: its block has no streams yet.
  EXPECT_EQ(f_stdout(), nullptr);
  EXPECT_LT(f_printf("dropped"), 0);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrBadStream);
  // The failure is stored for task 1 only; the block of task 4 is not touched.
  EXPECT_EQ(env_.error(3), 0);
  EXPECT_NE(f_fopen("CON", "r"), nullptr);
  EXPECT_NE(env_.slot(0, 0), 0u);
  EXPECT_EQ(tovi_sim::console_text(), "task 4\n");
}

TEST(StdioNoEnvTest, WithoutEnvTheStandardStreamsAreTheConsole) {
  // There is no fixture here, so the test resets the simulation itself and installs no env. In the
  // StdioTest cases an empty output slot drops the text; without an env it goes to the console.
  tovi_sim::reset();
  EXPECT_EQ(f_printf("a%s", "b"), 2);
  EXPECT_EQ(f_puts("c"), 0);
  EXPECT_EQ(f_putchar('d'), 'd');
  EXPECT_EQ(f_fprintf(f_stderr(), "e%d", 1), 2);
  EXPECT_EQ(f_fclose(f_stdout()), 0);  // stays open
  EXPECT_EQ(f_puts("f"), 0);
  // f_puts adds a newline after "c" and "f" and the other calls add none, which explains where the
  // lines break.
  EXPECT_EQ(tovi_sim::console_text(), "abc\nde1f\n");
  TOVI_FILE* con = f_fopen("CON", "w");
  ASSERT_NE(con, nullptr);
  EXPECT_EQ(f_fputs("g", con), 0);
  EXPECT_EQ(f_fclose(con), 0);
  EXPECT_EQ(tovi_sim::console_text(), "abc\nde1f\ng");
}

TEST_F(StdioTest, ReadingTheConsoleFindsItsEnd) {
  open_standard_streams();
  // Text put in beforehand shows that f_fgets leaves the buffer alone when it finds the end at
  // once.
  char buf[8] = "keep";
  // The end is only known after a read has met it, so this is 0 on a console with nothing to read.
  EXPECT_EQ(f_feof(in_), 0);
  EXPECT_EQ(f_fgetc(in_), EOF);
  EXPECT_NE(f_feof(in_), 0);
  EXPECT_EQ(f_fgets(buf, sizeof buf, in_), nullptr);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(f_fread(buf, 1, sizeof buf, in_), 0u);
  // A successful seek takes the end mark back. An origin of 7 is none of the SEEK_ values and is
  // refused.
  EXPECT_EQ(f_fseek(in_, 0, SEEK_SET), 0);
  EXPECT_EQ(f_feof(in_), 0);
  EXPECT_EQ(f_fseek(in_, 0, 7), -1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrInvalid);
}

TEST_F(StdioTest, ConsoleKeepsBytesSplitsLinesAndEchoes) {
  open_standard_streams();
  std::string echoed;
  tovi_sim::set_console_echo([&](const char* p, std::size_t n) { echoed.append(p, n); });
  const std::string longer(700, 'z');  // past any small formatting buffer
  f_printf("a\r\nb\n%s\n\x1b[2J", longer.c_str());
  EXPECT_EQ(echoed, tovi_sim::console_text());
  // The carriage return before a newline is not part of the line, and the last piece counts as a
  // line without a newline. The escape sequence is kept as plain bytes and does not clear the
  // console.
  EXPECT_EQ(tovi_sim::console_lines(), (std::vector<std::string>{"a", "b", longer, "\x1b[2J"}));
  tovi_sim::console_clear();
  EXPECT_EQ(tovi_sim::console_text(), "");
  EXPECT_TRUE(tovi_sim::console_lines().empty());
}

TEST_F(StdioTest, ConsoleKeepsABoundedTailFromALineStartAndEchoesEverything) {
  open_standard_streams();
  std::string echoed;
  tovi_sim::set_console_echo([&](const char* p, std::size_t n) { echoed.append(p, n); });
  tovi_sim::set_console_kept(64);
  std::string all;
  for (int i = 0; i < 100; ++i) {
    const std::string line = "line " + std::to_string(i) + "\n";
    f_printf("%s", line.c_str());
    all += line;
  }
  EXPECT_EQ(echoed, all);
  const std::string kept = tovi_sim::console_text();
  EXPECT_LE(kept.size(), 96u);  // trimmed to 64 bytes once half as much again piles up
  // What is kept must be the exact end of the output, with no gap where the trimming cut.
  EXPECT_EQ(all.substr(all.size() - kept.size()), kept);
  // rfind with position 0 can match only at the very start, so this is a test for the prefix.
  EXPECT_EQ(kept.rfind("line ", 0), 0u) << "starts at a line: " << kept;
  const std::uint64_t dropped = tovi_sim::console_dropped_lines();
  // Dropped and kept lines add up to the 100 written, so trimming neither loses nor counts a line
  // twice.
  EXPECT_EQ(dropped + tovi_sim::console_lines().size(), 100u);
  EXPECT_EQ(tovi_sim::console_lines().back(), "line 99");

  // A line longer than the tail is cut; what stays is its end.
  f_printf("%s", std::string(200, 'x').c_str());
  // The 200 bytes arrive in one call and pass the limit, so the text is cut to 64, here in the
  // middle of a line.
  EXPECT_EQ(tovi_sim::console_text(), std::string(64, 'x'));
  // The 100 finished lines are gone and counted. The cut line has no newline yet and is not.
  EXPECT_EQ(tovi_sim::console_dropped_lines(), 100u);
  tovi_sim::console_clear();
  EXPECT_EQ(tovi_sim::console_dropped_lines(), 0u);
}

// Runs of attribute escapes are kept when they change the attributes and
// dropped when they leave them as they were; other escapes are always kept.
TEST_F(StdioTest, ConsoleDropsAttributeRunsThatChangeNothing) {
  open_standard_streams();
  struct Case {
    std::vector<std::string> writes;  // one f_printf each, on a fresh console
    std::string kept;
  };
  // A run of five escapes. Runs are judged as a whole by the attributes they lead to, not escape
  // by escape.
  const std::string reset = "\x1b[0m\x1b[37m\x1b(4\x1b[27m\x1b[25m";
  // In the second case a reset and then red come between x and y. The colour ends as it began, so
  // both escapes go. In the first, the opening run is kept because nothing was set before it, and
  // the later ones change nothing. The last case splits one escape over two writes.
  const std::vector<Case> cases = {
      {{reset, "a", reset, "b", reset}, reset + "ab"},
      {{"\x1b[31m", "x", "\x1b[0m", "\x1b[31m", "y"}, "\x1b[31mxy"},
      {{"\x1b[31m", "x", "\x1b[32m", "y"}, "\x1b[31mx\x1b[32my"},
      {{"\x1b[7m", "\x1b[27m", "z"}, "z"},
      {{"\x1b[1;30m", "b", "\x1b[1;30m", "\x1b[0m"}, "\x1b[1;30mb\x1b[0m"},
      {{"\x1b[>5h", "\x1b[>5h"}, "\x1b[>5h\x1b[>5h"},
      {{reset, reset, reset, "\x1b[>5h", reset, reset}, reset + "\x1b[>5h"},
      {{"\x1b[2J", "\x1b[0m", "\x1b[2J"}, "\x1b[2J\x1b[2J"},
      {{"\x1b[31mx\x1b[0m\x1b[31my"}, "\x1b[31mxy"},
      {{"\x1b[", "31m"}, "\x1b[31m"},
  };
  for (const Case& c : cases) {
    // Clearing must forget the attributes too: the second case ends in red and the third opens
    // with red, which would be dropped if the old state were remembered.
    tovi_sim::console_clear();
    std::string echoed;
    tovi_sim::set_console_echo([&](const char* p, std::size_t n) { echoed.append(p, n); });
    std::string all;
    for (const std::string& w : c.writes) {
      f_printf("%s", w.c_str());
      all += w;
    }
    EXPECT_EQ(tovi_sim::console_text(), c.kept) << testing::PrintToString(all);
    // The echo gets a waiting run only once the next byte decides it.
    EXPECT_EQ(echoed, c.kept.substr(0, echoed.size())) << testing::PrintToString(all);
  }
  // The echo refers to a string local to the last round of the loop, so it is taken off before
  // anything else prints.
  tovi_sim::set_console_echo(nullptr);
}

}  // namespace
