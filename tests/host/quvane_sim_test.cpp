// Scenario tests: quvane-sim run as a process on the packed minimal fixture,
// with the stand-in runtime of fake_runtime.cpp (known console output) or the
// real one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/printed_text.h"
#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;
using qvtest::lines_of;
using qvtest::ProcessResult;
using qvtest::ScratchDir;
using qvtest::slurp;
using qvtest::write_bytes;

namespace {

struct Invocation {
  std::optional<std::string> machine = {};            // machine file text, none when empty
  std::optional<std::string> scenario = {};           // scenario file text, none when empty
  std::optional<std::string> data = MINIMAL_FIXTURE;  // --data, left out when empty
  std::string lib = FAKE_LIB_DIR;                     // --lib, left out when empty
  std::vector<std::string> extra_args = {};
  std::vector<std::string> env = {};  // "NAME=value" for the child
};

// A bad input: exit 2 with one line, nothing run, no output folder.
struct BadCase {
  // Shown by SCOPED_TRACE when a check fails, to tell the cases of one table apart.
  const char* what;
  Invocation run;
  std::string error;  // the whole line after "quvane-sim: "
};

// gtest builds a new fixture object, and with it a new dir_, for each test. Within one test the
// folder stays, so a test that runs the host twice must remove or overwrite what would blur the
// second result.
class QuvaneSim : public ::testing::Test {
 protected:
  // Turns an Invocation into a command line and waits for the process to end. A machine or
  // scenario that is set but empty still gives a file and its option; only an unset one leaves the
  // option out. Data and lib are left out when they are empty.
  ProcessResult run(const Invocation& r) {
    std::vector<std::string> argv{QUVANE_SIM, "--out", out().string()};
    if (r.data && !r.data->empty()) argv.insert(argv.end(), {"--data", *r.data});
    if (!r.lib.empty()) argv.insert(argv.end(), {"--lib", r.lib});
    if (r.machine) {
      write_bytes(dir_ / "m.yaml", *r.machine);
      argv.insert(argv.end(), {"--machine", (dir_ / "m.yaml").string()});
    }
    if (r.scenario) {
      write_bytes(dir_ / "s.yaml", *r.scenario);
      argv.insert(argv.end(), {"--scenario", (dir_ / "s.yaml").string()});
    }
    // These come last so that they can repeat an option set above: a case that passes a second
    // --out gets its error for that path, not for out().
    argv.insert(argv.end(), r.extra_args.begin(), r.extra_args.end());
    ProcessResult result = qvtest::run_process(argv, r.env, 60);
    // An EXPECT and not an ASSERT, since gtest's ASSERT macros return without a value and this
    // method has to return the result.
    EXPECT_FALSE(result.timed_out);
    return result;
  }
  // Compares the whole of stderr, so a second line or a missing line end fails as well. The last
  // check needs out() to be absent beforehand, so callers must not create that folder or let an
  // earlier run of the same test make it.
  void expect_bad_input(const BadCase& c) {
    SCOPED_TRACE(c.what);
    const ProcessResult r = run(c.run);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quvane-sim: " + c.error + "\n");
    EXPECT_FALSE(fs::exists(out()));
  }
  fs::path out() const { return dir_ / "out"; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Compares whole lines, so "tick 4" is not found in a line "tick 4294967200", as a plain search
  // in the text would do.
  static bool has_line(const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Gives an empty string for a text without lines, so that a comparison fails with a message
  // where back() on an empty vector would be undefined.
  static std::string last_line(const std::string& text) {
    const auto lines = lines_of(text);
    return lines.empty() ? "" : lines.back();
  }

  ScratchDir dir_;
};

TEST_F(QuvaneSim, BadInputsExitTwoWithOneLineAndRunNothing) {
  // The messages carry full paths, and the scratch folder is known only at run time, so the
  // expected texts are put together from it.
  const std::string d = dir_.path().string();
  const BadCase cases[] = {
      {"misspelt machine key",
       {.machine = "epoch: 1\nstrat_tick: 5\n"},
       d + "/m.yaml:2: unknown machine setting \"strat_tick\""},
      {"machine value of the wrong type",
       {.machine = "start_tick: soon\n"},
       d + "/m.yaml:1: start_tick: expected a number from 0 to 4294967295, got \"soon\""},
      {"machine file of two documents",
       {.machine = "epoch: 1\n---\nepoch: 2\n"},
       d + "/m.yaml:2: a second YAML document begins here (\"---\"): the file holds one map of "
           "settings"},
      {"unknown step",
       {.scenario = "steps:\n  - wait: 1\n  - wiat: 5\n"},
       d + "/s.yaml:3: unknown step \"wiat\""},
      {"step value of the wrong type",
       {.scenario = "steps:\n  - expect: {console: [x]}\n"},
       d + "/s.yaml:2: console: expected a text"},
      {"missing machine file",
       {.extra_args = {"--machine", d + "/none.yaml"}},
       d + "/none.yaml: cannot open the file"},
      {"missing drive folder",
       {.extra_args = {"--drive-a", d + "/card"}},
       d + "/card: not a folder"},
      {"no --data", {.data = ""}, "--data FILE.MEM is required (see --help)"},
      {"unknown argument",
       {.extra_args = {"--sceanrio", "x"}},
       "unknown argument \"--sceanrio\" (see --help)"},
      {"option without its value", {.extra_args = {"--scenario"}}, "--scenario needs a value"},
  };
  // The cases run in one folder and overwrite each other's m.yaml and s.yaml. A file left by an
  // earlier case has no effect, because run() passes only the options its own case sets.
  for (const BadCase& c : cases) expect_bad_input(c);
}

// These inputs read well as YAML or arguments but do not fit a file on disk, the simulated machine
// or the tick budget. For the `at` case the default start tick is 1000, so tick 1101 is 101 ticks
// on and one more than the budget of 100.
TEST_F(QuvaneSim, BadFilesAndWhatTheMachineCannotRunExitTwoBeforeTheRun) {
  const std::string d = dir_.path().string();
  const BadCase cases[] = {
      {"--data that is not a regular file", {.data = d + "/fifo"}, d + "/fifo: not a regular file"},
      {"--data that is no container",
       {.data = d + "/text.MEM"},
       d + "/text.MEM: directory of 17989 entries ends at byte 575664, past the end of the "
           "container (20 bytes)"},
      // The runtime would take the entry as no member; the host refuses it.
      {"--data with an entry past its end",
       {.data = d + "/past.MEM"},
       d + "/past.MEM: entry 0 (A): offset 48 + size 5 lies past the end of the container (50 "
           "bytes)"},
      {"--data shorter than a container's header",
       {.data = d + "/short.MEM"},
       d + "/short.MEM: short header: 5 bytes, a container has at least 16"},
      {"--data larger than the F-ROM",
       {.machine = "from_size: 1024\n", .data = d + "/big.MEM"},
       d + "/big.MEM: 2000 bytes, more than the F-ROM holds (1024 bytes)"},
      {"--sram in a folder that does not exist",
       {.extra_args = {"--sram", d + "/none/sram.bin"}},
       d + "/none/sram.bin: the folder " + d + "/none does not exist"},
      {"--out folder that cannot be made",
       {.machine = "", .extra_args = {"--out", d + "/m.yaml/out"}},
       d + "/m.yaml/out: cannot create the output folder"},
      {"at: past the budget",
       {.scenario = "ticks: 100\nsteps:\n  - at: 1101\n"},
       d + "/s.yaml:3: at: tick 1101 is 101 ticks after the start tick 1000, beyond the tick "
           "budget of 100"},
      {"cnc item the machine removed",
       {.machine = "cnc: {parameters: [{number: 9920, remove: true}]}\n",
        .scenario = "steps:\n  - cnc: {param: 9920, value: 1}\n"},
       d + "/s.yaml:2: cnc: no param 9920 on path 1"},
  };
  // Nothing ever writes to this pipe, so an ordinary open for reading would block. The host has to
  // look at the kind of the file first, or the run hits its time limit.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  // Bytes 14 and 15, "EF", are read as the entry count, low byte first: 0x4645 = 17989. At 32
  // bytes an entry after a header of 16, the directory would end at 16 + 17989 * 32 = 575664, the
  // number in the expected message.
  write_bytes(dir_ / "text.MEM", "0123456789ABCDEFGHIJ");
  // Five bytes are fewer than the 16 of the header, so there is no entry count to read.
  write_bytes(dir_ / "short.MEM", "QVPAC");
  // The length 17 is needed: without it the string would stop at the first zero byte. It covers
  // the 16 header bytes, with the count 1 at byte 14, and the entry's name "A" at byte 16.
  std::string past("QVPACK\0\0\0\0\0\0\0\0\x01\0A", 17);
  // Fills up the one directory entry: 16 bytes of header and 32 of entry make 48, which is also
  // where the member's data would begin.
  past.resize(48, '\0');
  past[32] = 48;  // offset 48, size 5: three bytes past the end
  past[36] = 5;
  // The two bytes added here make the file 50 bytes long, while the entry claims 48 + 5 = 53.
  write_bytes(dir_ / "past.MEM", past + "xy");
  // A count of zero gives a directory that ends at byte 16, within the file. What is left to
  // refuse is the size, against the 1024 bytes the machine file sets.
  write_bytes(dir_ / "big.MEM", std::string(2000, '\0'));  // no members, 1984 free bytes
  for (const BadCase& c : cases) expect_bad_input(c);
}

// Whatever a scenario holds, the run is refused before it starts with one
// short line naming the file, the line and the value.
TEST_F(QuvaneSim, ScenarioValuesThatCouldOnlyFailLaterExitTwoWithOneShortLine) {
  // Expected texts below quote the folder itself only where a case needs it, as the folder of
  // drive B does; the others use the prefix built from it.
  const std::string d = dir_.path().string();
  // Every case here is reported against the scenario file, even where the limit comes from the
  // machine, such as the screen size of another unit type. Only the line and the message differ.
  const std::string s = d + "/s.yaml:";
  // Far longer than the 40 characters a message quotes, so the cases that use it show that the
  // value is cut and marked with "..." after the closing quote.
  const std::string many(1000, 'A');
  const BadCase cases[] = {
      {"a tap beside the screen",
       {.scenario = "steps:\n  - tap: {x: 640, y: 10}\n"},
       s + "2: tap: (640, 10) lies outside the screen of 640 x 480"},
      {"a touch below the screen of the 1024 x 768 unit",
       {.machine = "unit_type: 0x35\n", .scenario = "steps:\n  - touch: {x: 10, y: 768}\n"},
       s + "2: touch: (10, 768) lies outside the screen of 1024 x 768"},
      {"a screenshot in another folder",
       {.scenario = "steps:\n  - shot: \"../x.png\"\n"},
       s + "2: shot: \"../x.png\" is not a file name of at most 64 letters, digits, '.', '-' "
           "and '_' ending in .png (e.g. screen.png)"},
      {"a card file outside its drive",
       {.scenario = "steps:\n  - card_file: {drive: B, name: \"..\\\\x.txt\", content: a}\n",
        .extra_args = {"--drive-b", d}},
       s + "2: card_file name: \"..\\\\x.txt\" is no file name on the card (one without "
           "\"..\", a drive, wildcards or the characters < > : \" |)"},
      {"a card file on a drive without a folder",
       {.scenario = "steps:\n  - card_file: {drive: A, name: IN.TXT, content: a}\n"},
       s + "2: card_file: drive A: has no folder (give --drive-a)"},
      {"a budget no run reaches in reasonable time",
       {.scenario = "ticks: 4000000000\nsteps:\n  - wait: 1\n"},
       s + "1: ticks: expected 1 to 450000, got 4000000000"},
      {"waits that add up beyond the budget",
       {.scenario = "ticks: 100\nsteps:\n  - wait: 50\n  - tap: {x: 1, y: 1, hold: 20}\n"
                    "  - wait: 31\n"},
       s + "5: wait 31: the steps up to here take at least 101 ticks, beyond the tick budget "
           "of 100"},
      {"a PMC address the machine does not have",
       {.scenario = "steps:\n  - pmc: {address: R9000, value: 1}\n"},
       s + "2: pmc: R9000 is not in the simulated PMC"},
      {"a long value",
       {.scenario = "steps:\n  - fkey: " + many + "\n"},
       s + "2: fkey: unknown function key \"" + many.substr(0, 40) +
           "\"... (POS, PROG, OFS, SYSTEM, MESSAGE, GRAPH, CUSTOM, CUSTOM2 or 0..7)"},
      {"a value of several lines",
       {.scenario = "steps:\n  - key: \"a\\nb\\x1b[2J\"\n"},
       s + "2: key: unknown key \"a\\nb\\x1B[2J\" (one character, a code 1 to 255, DELETE, "
           "EOB, INPUT, RIGHT, LEFT, DOWN, UP, PAGEDOWN, PAGEUP, ADDINPUT, CAN, SHIFT, SOFTLEFT, "
           "SOFTRIGHT, SOFT1..SOFT10)"},
      {"a long key",
       {.scenario = "steps:\n  - " + many + ": 1\n"},
       s + "2: a key must be a plain name of at most 40 printable characters, got \"" +
           many.substr(0, 40) + "\"..."},
      {"lists nested beyond reason",
       {.scenario = "steps:\n  - wait: " + std::string(600, '[') + "\n"},
       s + "2: lists and maps nested more than 500 deep"},
  };
  // Expects the same strict form as the other tables: no stdout, one line on stderr, and no output
  // folder. A value with a line break or an escape character must therefore come out escaped, or
  // the one line would break.
  for (const BadCase& c : cases) expect_bad_input(c);
}

// Both files are needed before anything can run. The default of the other option stays in place in
// each case, so only the path under test is missing.
TEST_F(QuvaneSim, MissingContainerOrLibrariesExitTwo) {
  const std::string d = dir_.path().string();
  const struct {
    Invocation run;
    // The path that has to appear in the error. For the library case it is a file inside the
    // folder given, which shows that the message names the library and not just the folder.
    std::string named;
  } cases[] = {
      {{.data = d + "/none.MEM"}, d + "/none.MEM"},
      {{.lib = d + "/nolib"}, d + "/nolib/libzel1.so"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run(c.run);
    EXPECT_EQ(r.status, 2);
    // Only the number of lines, the prefix and the path are checked here, so the words of the
    // reason may change without breaking the test. expect_bad_input would need the full text.
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
    // rfind with position 0 can match at the start only, so this asks whether the line begins with
    // the prefix.
    EXPECT_EQ(r.err.rfind("quvane-sim: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out()));
  }
}

TEST_F(QuvaneSim, ScenarioThatHoldsExitsZeroAndKeepsTheConsole) {
  const ProcessResult r = run({.machine = "start_tick: 5000\n"
                                          "hidden_functions: [f_os_getmemstatus]\n",
                               .scenario = "ticks: 1000\n"
                                           "steps:\n"
                                           "  - wait: 10\n"
                                           "  - expect: {console: \"fake task 1 at tick 5000\"}\n"
                                           "  - expect:\n"
                                           "      console: \"container 50 bytes, 1 members\"\n"
                                           "  - expect: {console: \"getmemstatus hidden\"}\n"
                                           "  - expect: {console: \"semaphore 128 taken\"}\n"
                                           "  - at: 5350\n"
                                           "  - expect: {console: \"tick 5300\"}\n"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The seven steps are the two that move the clock and five expectations. The run ends where `at`
  // put the clock, since expectations take no ticks.
  EXPECT_EQ(r.err, "quvane-sim: 7 steps, all expectations held, tick 5350\n");
  EXPECT_TRUE(has_line(r.out, "tick 5100")) << r.out;
  // The run stops at tick 5350, before the runtime gets to print this line.
  EXPECT_FALSE(has_line(r.out, "tick 5400")) << r.out;
  // The two are equal because this runtime mode prints plain text. With escapes or Shift-JIS in
  // the output they differ, as a later test shows.
  EXPECT_EQ(slurp(out() / "console.txt"), r.out);
}

// The screens an earlier run saved never stay beside a run that did not
// save them: the failed step's screen beside a run that held, the screen
// of a run without a scenario beside one that failed before saving it.
TEST_F(QuvaneSim, StaleScreensAreRemovedWhenARunStarts) {
  // The host makes this folder itself when it is absent; here it is made first, so that files of a
  // supposed earlier run can lie in it.
  fs::create_directories(out());
  const std::string stale = "an earlier run's screen";
  write_bytes(out() / "failed.png", stale);
  write_bytes(out() / "other.png", stale);
  // This run holds and takes no screenshot, so nothing would overwrite failed.png. It can only be
  // gone because the host removed it.
  ProcessResult r = run({.scenario = "steps:\n  - wait: 10\n"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(out() / "failed.png"));
  EXPECT_EQ(slurp(out() / "other.png"), stale);  // not a name this run saves

  // The stand-in runtime never reads the keys: the idle run fails.
  write_bytes(out() / "screen.png", stale);
  // The idle step uses up the 300 ticks and fails, so the shot after it is not taken. Since the
  // scenario names screen.png, the old file must be gone all the same, or it would pass for the
  // screen of this run.
  r = run({.scenario = "ticks: 300\nsteps:\n  - idle:\n  - shot: screen.png\n"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(fs::exists(out() / "screen.png"));
  // A PNG file starts with the byte 0x89 and then the letters "PNG", so the check skips the first
  // byte.
  EXPECT_EQ(slurp(out() / "failed.png").substr(1, 3), "PNG");
}

// The temporaries a killed run left of the files a run writes are removed
// when the next one starts; files of other names or forms stay.
TEST_F(QuvaneSim, TemporariesAKilledRunLeftAreRemovedWhenARunStarts) {
  fs::create_directories(out());
  // The form is a dot, the name of a file the host writes, a dot, eight lower-case letters or
  // digits, and ".tmp". The last name counts although this run does not fail and writes no
  // failed.png.
  const std::vector<std::string> left = {".console.txt.abcd1234.tmp", ".texts.txt.zz99zz99.tmp",
                                         ".draws.txt.00000000.tmp", ".failed.png.a1b2c3d4.tmp"};
  // Each name misses the form in one point: a file the host does not write, five characters in
  // place of eight, and capital letters.
  const std::vector<std::string> kept = {".notes.txt.abcd1234.tmp", ".console.txt.short.tmp",
                                         ".console.txt.ABCD1234.tmp"};
  for (const std::string& name : left) write_bytes(out() / name, "left");
  for (const std::string& name : kept) write_bytes(out() / name, "kept");
  const ProcessResult r = run({.scenario = "steps:\n  - wait: 10\n"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& name : left) EXPECT_FALSE(fs::exists(out() / name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(slurp(out() / name), "kept") << name;
}

// The clock stays where the failed step found it: 1000 + 10 = 1010. The wait of 500 after it is
// not run, though the closing line counts it among the 4 steps.
TEST_F(QuvaneSim, FailedExpectationExitsOneNamingTheStep) {
  const ProcessResult r = run({.scenario = "steps:\n"
                                           "  - wait: 10\n"
                                           "  - expect: {console: \"fake task 1\"}\n"
                                           "  - expect: {console: \"never printed\"}\n"
                                           "  - wait: 500\n"});
  EXPECT_EQ(r.status, 1);
  const auto lines = lines_of(r.err);
  // Exactly three lines: the reason, where the screen was saved, and the summary. A longer log
  // here would mean that the host went on after the failure.
  ASSERT_EQ(lines.size(), 3u) << r.err;
  EXPECT_EQ(lines[0],
            "quvane-sim: expectation failed: step #3 (line 4, expect console \"never "
            "printed\"): console \"never printed\": no console line contains it (4 lines, the "
            "last \"semaphore 128 taken\")");
  EXPECT_EQ(lines[1],
            "quvane-sim: the screen at that moment is in " + (out() / "failed.png").string());
  EXPECT_EQ(lines[2], "quvane-sim: step #3 of 4 failed, tick 1010");
  // The logs are written for a failed run too, so that the cause can be looked up in them.
  EXPECT_TRUE(fs::exists(out() / "console.txt"));
  EXPECT_EQ(slurp(out() / "failed.png").substr(1, 3), "PNG");
}

// The stand-in runtime never reads the keys: it never waits for the operator.
TEST_F(QuvaneSim, BudgetExceededExitsOneWithTheLastCalls) {
  // The budget counts from the start tick for the whole run, not for each step. The wait takes 50
  // of the 300 ticks, so idle has 250 left and fails at tick 1300.
  const ProcessResult r = run({.scenario = "ticks: 300\n"
                                           "steps:\n"
                                           "  - wait: 50\n"
                                           "  - idle:\n"});
  EXPECT_EQ(r.status, 1);
  const auto lines = lines_of(r.err);
  // The list of last calls has no fixed length, so the lines are only bounded from below; the
  // first two and the last are then checked by place.
  ASSERT_GE(lines.size(), 3u) << r.err;
  EXPECT_EQ(lines[0],
            "quvane-sim: run failed: step #2 (line 4, idle): the runtime did not come to wait for "
            "the operator: tick budget of 300 exceeded at tick 1300, 300 ticks after the start tick "
            "1000");
  EXPECT_EQ(lines[1], "quvane-sim: last platform calls:");
  EXPECT_NE(r.err.find("f_os_wait_tim"), std::string::npos) << r.err;
  EXPECT_EQ(last_line(r.err), "quvane-sim: step #2 of 2 failed, tick 1300");
}

// The host names the task and the semaphore it waits on. Without that the wait step would give no
// hint why the runtime stands still.
TEST_F(QuvaneSim, DeadlockFailsTheRun) {
  const ProcessResult r =
      run({.scenario = "steps:\n  - wait: 10\n", .env = {"QV_FAKE_TASK1=deadlock"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("quvane-sim: run failed: step #1 (line 2, wait 10): deadlock: task 1 waits "
                       "on semaphore 7"),
            std::string::npos)
      << r.err;
}

TEST_F(QuvaneSim, ClockRunsAcrossTheWrap) {
  // Ticks are 32 bits wide, so 4294967200 + 96 wraps to 0, and 100 ticks after the start the clock
  // shows 4. Tick 150 is thus 246 ticks ahead of the start. Tick 100 has then already passed; the
  // second step must not wait for the clock to come round again.
  const ProcessResult r = run(
      {.machine = "start_tick: 4294967200\n", .scenario = "steps:\n  - at: 150\n  - at: 100\n"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r.out, "tick 4")) << r.out;
  EXPECT_TRUE(has_line(r.out, "tick 104")) << r.out;
  // Still 150: an `at` for a passed tick neither moves the clock back nor fails.
  EXPECT_EQ(last_line(r.err), "quvane-sim: 2 steps, all expectations held, tick 150");
}

// The end of task 1 is reported but is no failure. The clock has to run on without it, or the wait
// of 300 ticks could not end at 1300.
TEST_F(QuvaneSim, TimeMovesOnAfterTaskOneReturns) {
  const ProcessResult r =
      run({.scenario = "steps:\n  - wait: 300\n", .env = {"QV_FAKE_TASK1=return"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quvane-sim: task 1 returned at tick 1000\n"
            "quvane-sim: 1 step, all expectations held, tick 1300\n");
}

// Without a scenario the runtime powers on and runs until it reads the keys
// for a second; the screen is saved.
TEST_F(QuvaneSim, NoScenarioRunsUntilTheRuntimeWaitsForTheOperatorAndSavesTheScreen) {
  // A tick is 8 ms, as the key repeat test below also shows, so a second is 125 ticks and the run
  // ends at 1000 + 125 = 1125.
  ProcessResult r = run({.env = {"QV_FAKE_TASK1=input"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quvane-sim: the runtime waits for the operator at tick 1125; the screen is in " +
                (out() / "screen.png").string() +
                ", the console, PMC writes, texts and graphics calls in console.txt, "
                "pmc-writes.txt, texts.txt and draws.txt beside it\n");
  EXPECT_EQ(slurp(out() / "screen.png").substr(1, 3), "PNG");
  EXPECT_TRUE(fs::exists(out() / "console.txt"));

  // A runtime that never reads them runs out of the default budget.
  fs::remove_all(out());
  // With no scenario to set it the budget is 10000 ticks, which from start tick 1000 runs out at
  // tick 11000.
  r = run({});
  EXPECT_EQ(r.status, 1);
  const auto lines = lines_of(r.err);
  ASSERT_GE(lines.size(), 3u) << r.err;
  EXPECT_EQ(lines[0],
            "quvane-sim: run failed: the runtime did not come to wait for the operator: tick "
            "budget of 10000 exceeded at tick 11000, 10000 ticks after the start tick 1000");
  // A run without a scenario has no steps to count, so its output ends with the screen's path and
  // not with a "step #" line.
  EXPECT_EQ(last_line(r.err),
            "quvane-sim: the screen at that moment is in " + (out() / "failed.png").string());
  EXPECT_FALSE(fs::exists(out() / "screen.png"));
  EXPECT_TRUE(fs::exists(out() / "failed.png"));
}

// The stand-in runtime in "warning" mode shows the start-up warning screen
// and waits for a touch or a key.
TEST_F(QuvaneSim, ARunEndingOnTheWarningScreenExitsThreeUnlessAnExpectationLooksAtIt) {
  ProcessResult r = run({.scenario = "steps:\n  - wait: 20\n", .env = {"QV_FAKE_TASK1=warning"}});
  // The one step held, yet the status is 3 and not 0: a caller that looks only at the status must
  // not take a runtime stopped on a warning for a good run.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err,
            "quvane-sim: 1 step, all expectations held, tick 1020\n"
            "quvane-sim: the runtime ended on its warning screen, which no expectation looked "
            "at:\n"
            "  Warning is detected in \"Start-up\" with QV driver:FAKE-1.0\n"
            "  Touch the screen or push any key to continue the \"Start-up\".\n");

  // An expectation on a line of the screen: the scenario meant it.
  r = run({.scenario = "steps:\n  - wait: 20\n  - expect: {console: \"QV driver:FAKE\"}\n",
           .env = {"QV_FAKE_TASK1=warning"}});
  // Matching a part of one warning line is enough to count as having looked at the screen.
  EXPECT_EQ(r.status, 0) << r.err;

  // A touch goes on past the screen; nothing waits on it at the end.
  r = run({.scenario = "steps:\n  - wait: 20\n  - tap: {x: 10, y: 10}\n  - wait: 5\n",
           .env = {"QV_FAKE_TASK1=warning"}});
  // This scenario has no expectation at all. It exits 0 because the tap closed the warning, so
  // nothing is left to report at the end.
  EXPECT_EQ(r.status, 0) << r.err;
  // The tick is that of the tap, 1000 + 20, which shows that the touch and not the following wait
  // let the runtime go on.
  EXPECT_TRUE(has_line(r.out, "continued at 1020")) << r.out;

  // Without a scenario the run stops at the screen, which waits for the operator.
  r = run({.env = {"QV_FAKE_TASK1=warning"}});
  // Status 3 takes the place of the 0 that a run without a scenario gives when the runtime waits
  // on any other screen.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("the runtime ended on its warning screen"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(out() / "screen.png"));
}

// Texts the runtime draws or prints in Shift-JIS are UTF-8 in the logs, on
// stdout and for the expectations; escapes stay in console.txt only.
TEST_F(QuvaneSim, ShiftJisTextsAreUtf8InTheLogsOnStdoutAndForExpectations) {
  // The expectations are written in UTF-8 and compared after conversion. A full-width character
  // takes 16 dots, so the second one of a text drawn at x 100 is found at 100 + 16 = 116.
  const ProcessResult r =
      run({.scenario = "steps:\n"
                       "  - wait: 10\n"
                       "  - expect: {text: \"\uFF2F\uFF2B\"}\n"
                       "  - expect: {text: {text: \"\uFF2B\", x: 116, y: 200}}\n"
                       "  - expect: {text: \"K\u00C4\"}\n"
                       "  - expect: {console: \"\u30C6\u30B9\u30C8\"}\n",
           .env = {"QV_FAKE_TASK1=texts"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r.out, "\u30C6\u30B9\u30C8 done")) << r.out;
  // stdout may be a terminal, where the runtime's escapes would change colours or the cursor.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  // The last line, unfinished, ends on stdout before the host's own lines.
  EXPECT_TRUE(r.out.ends_with(" done\nwaiting\n")) << r.out;
  // In the file the unfinished line keeps its escape and gets no line end; only stdout has one
  // added.
  EXPECT_TRUE(slurp(out() / "console.txt").ends_with(" done\n\x1b[>5hwaiting"));
  // The file holds the bytes as the runtime printed them: 83 65, 83 58 and 83 67 are the Shift-JIS
  // codes of the three katakana that the stdout check above expects in UTF-8.
  EXPECT_NE(
      slurp(out() / "console.txt").find("\x1b[>5h\x1b[31m\x83\x65\x83\x58\x83\x67\x1b[0m done\n"),
      std::string::npos);
  const std::string texts = slurp(out() / "texts.txt");
  // The search starts at the space before x, so the column in front of it is left open. The same
  // holds for the two checks below.
  EXPECT_NE(texts.find(" 100 200 7 0 \uFF2F\uFF2B\n"), std::string::npos) << texts;
  EXPECT_NE(texts.find(" 100 220 7 -1 K\u00C4 L\n"), std::string::npos) << texts;
  const std::string draws = slurp(out() / "draws.txt");
  // Unlike texts.txt, draws.txt names the call and puts the text in quotes.
  EXPECT_NE(draws.find(" gr_dispstr 100 200 7 0 \"\uFF2F\uFF2B\"\n"), std::string::npos) << draws;
}

TEST_F(QuvaneSim, DrawsKeepsTheLastHundredThousandCalls) {
  // The runtime makes more calls than the log keeps, so both the count and the last entry matter:
  // the count shows the limit, the last entry that the oldest calls were dropped and not the
  // newest.
  const ProcessResult r =
      run({.scenario = "steps:\n  - wait: 1\n", .env = {"QV_FAKE_TASK1=draws"}});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(slurp(out() / "draws.txt"));
  ASSERT_EQ(lines.size(), 100000u);
  // The last call moved to 149999 % 640.
  EXPECT_EQ(lines.back().substr(lines.back().find(' ')), " _moveto 239 0");
}

// Texts of 1000 characters: texts.txt and draws.txt keep the newest entries
// that fit in 16 MiB, after a first line that counts the older ones left out.
TEST_F(QuvaneSim, TextsAndDrawsKeepTheirNewestSixteenMebibytes) {
  // 20000 texts of 1000 characters are about 20 million bytes, more than the 16777216 that a log
  // keeps, so both files have to drop entries.
  const ProcessResult r =
      run({.scenario = "steps:\n  - wait: 1\n", .env = {"QV_FAKE_TASK1=long_texts"}});
  EXPECT_EQ(r.status, 0) << r.err;
  // draws.txt also logs the video mode set before the texts.
  for (const auto& [file, entries] : {std::pair{"texts.txt", 20000}, std::pair{"draws.txt", 20001}}) {
    SCOPED_TRACE(file);
    const std::string text = slurp(out() / file);
    const auto lines = lines_of(text);
    ASSERT_GT(lines.size(), 2u);
    // The notice line and its line end come on top of the limit, so they are taken off before the
    // size is compared.
    const std::size_t notice = lines.front().size() + 1;
    EXPECT_LE(text.size() - notice, std::size_t{16} << 20);
    // The lower bound shows that no more was dropped than needed. An entry is its 1000 characters
    // and a few columns, under 1100 bytes, so a larger gap would have had room for another one.
    EXPECT_GT(text.size() - notice, (std::size_t{16} << 20) - 1100);
    // Entries left out and entries kept must add up to all that were logged. If 16000 of 20000
    // were kept, the file would have 16001 lines and the notice would have to say 4000.
    EXPECT_EQ(lines.front(), "quvane-sim: " + std::to_string(entries - static_cast<int>(lines.size() - 1)) +
                                 " older entries left out here (" + file +
                                 " keeps its last 16777216 bytes)");
    // Texts are numbered from 0, so 19999 is the last of 20000 and must have survived.
    EXPECT_NE(lines.back().find("19999xxx"), std::string::npos) << lines.back().substr(0, 40);
  }
}

TEST_F(QuvaneSim, ShotWritesTheVisualPageAndPixelsAreChecked) {
  // The runtime fills a square whose last column and row are 19, so the pixels on either side of
  // that edge differ. The last step expects the colour outside the square on purpose: it fails
  // after the shot, which shows that the picture of an earlier step is kept.
  const char* scenario =
      "steps:\n"
      "  - wait: 10\n"
      "  - expect: {pixel: {x: 10, y: 10, color: 12}}\n"
      "  - expect: {pixel: {x: 19, y: 19, color: 12}}\n"
      "  - expect: {pixel: {x: 20, y: 19, color: 0}}\n"
      "  - shot: screen.png\n"
      "  - expect: {pixel: {x: 20, y: 20, color: 12}}\n";
  const ProcessResult r =
      run({.machine = "unit_type: 0x35\n", .scenario = scenario, .env = {"QV_FAKE_TASK1=draw"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has_line(r.out, "drawn on unit 0x0035")) << r.out;
  EXPECT_NE(r.err.find("quvane-sim: expectation failed: step #6 (line 7, expect pixel (20, 20) "
                       "color 12): pixel (20, 20) color 12: color 0\n"),
            std::string::npos)
      << r.err;
  // An 8-bit palette PNG of the 1024 x 768 unit.
  const std::string png = slurp(out() / "screen.png");
  // 33 bytes are the 8 of the signature and the whole IHDR chunk: 4 length, 4 type, 13 data and 4
  // checksum. The checks below read within them.
  ASSERT_GE(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // PNG stores its numbers with the high byte first. The casts matter where char is signed: a byte
  // such as 0x80 would otherwise spread its sign over the higher bits.
  const auto u32 = [&png](std::size_t at) {
    return static_cast<unsigned char>(png[at]) << 24 |
           static_cast<unsigned char>(png[at + 1]) << 16 |
           static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
  };
  // Width and height are the first two fields of IHDR, after 8 bytes of signature and 8 of chunk
  // length and type. Depth and colour type follow at 24 and 25.
  EXPECT_EQ(u32(16), 1024);
  EXPECT_EQ(u32(20), 768);
  EXPECT_EQ(png[24], 8) << "bit depth";
  EXPECT_EQ(png[25], 3) << "palette colour type";
}

TEST_F(QuvaneSim, PixelOnTheConsoleFailsAndShotFailureStopsTheRun) {
  // Colour 0 is what an empty screen would give, so this expectation would hold by accident if the
  // host compared pixels while the text console is shown.
  ProcessResult r = run({.scenario = "steps:\n  - expect: {pixel: {x: 0, y: 0, color: 0}}\n"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("pixel (0, 0) color 0: no graphics shown (the text console is)\n"),
            std::string::npos)
      << r.err;

  fs::create_directories(out() / "taken.png");  // a folder where the file should go
  // A shot that cannot be written fails the run, status 1, and is reported as a failed run, not as
  // a failed expectation. The reason after the colon is left open here.
  r = run({.scenario = "steps:\n  - shot: taken.png\n"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("quvane-sim: run failed: step #1 (line 2, shot taken.png): screenshot not "
                       "written: "),
            std::string::npos)
      << r.err;
}

TEST_F(QuvaneSim, BatteryBackedSectionAndCardFilesOutliveTheRun) {
  const std::string sram = path("sram.bin");
  fs::create_directories(dir_.path() / "card");
  const Invocation files{.scenario =
                             "steps:\n"
                             "  - wait: 10\n"
                             "  - expect: {file: {drive: B, name: run.txt, content: "
                             "\"run 1\\n\"}}\n",
                         .extra_args = {"--sram", sram, "--drive-b", path("card")},
                         .env = {"QV_FAKE_TASK1=files"}};
  ProcessResult r = run(files);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r.out, "power-on 1")) << r.out;
  // The file did not exist before; the first run makes it at the full size of the section.
  ASSERT_EQ(fs::file_size(sram), 19884u);

  // Saved even when a step fails; the next power-on counts on from it.
  r = run(files);
  // The scenario still asks for "run 1", while the second power-on writes "run 2", which is 6
  // bytes with the line end. The step fails, and the count has to be saved nevertheless for the
  // next run to print 3.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("file B:run.txt content \"run 1\\n\": it holds 6 bytes: \"run 2\\n\""),
            std::string::npos)
      << r.err;
  // A copy, so that the change of machine and scenario leaves `files` as it was for the last case.
  Invocation protect = files;
  protect.machine = "drives: {B: {write_protected: true}}\n";
  protect.scenario = "steps:\n  - wait: 10\n";
  r = run(protect);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r.out, "power-on 3")) << r.out;
  EXPECT_TRUE(has_line(r.out, "B:\\RUN.TXT refused, error 13")) << r.out;
  // The card still holds what the second run wrote: the refused write neither changed nor emptied
  // the file. The name differs in case from the scenario's run.txt, which finds it all the same.
  EXPECT_EQ(slurp(dir_.path() / "card" / "RUN.TXT"), "run 2\n");

  // A file of another size is no battery-backed section: nothing runs.
  write_bytes(dir_.path() / "short.bin", "1234");
  Invocation bad = files;
  bad.extra_args = {"--sram", path("short.bin"), "--drive-b", path("card")};
  r = run(bad);
  // Status 2, because the size can be told before the runtime starts. Loading a file of another
  // size would give the runtime a section with bytes missing or left over.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quvane-sim: " + path("short.bin") +
                       ": 4 bytes, the battery-backed section holds 19884\n");
}

// The stand-in runtime in "input" mode prints what it takes, once a tick.
TEST_F(QuvaneSim, KeysTouchesAndTheDisplayHandOverReachTheRuntime) {
  // The clock can be followed step by step. The key goes down at 1010 and is held to 1055, the tap
  // lasts to 1058, and two ticks later, at 1060, the function key hands the display to the CNC.
  // INPUT and the second tap fall in the time the CNC has it. At 1089 the display comes back, and
  // at 1091 the "7" is pressed.
  const char* scenario =
      "ticks: 3000\n"
      "steps:\n"
      "  - wait: 10\n"
      "  - key: {key: DOWN, hold: 45}\n"
      "  - tap: {x: 100, y: 200, hold: 3}\n"
      "  - wait: 2\n"
      "  - fkey: SYSTEM\n"
      "  - wait: 5\n"
      "  - expect: {display_owner: cnc, current_screen: 0x103}\n"
      "  - key: INPUT\n"
      "  - tap: {x: 5, y: 6}\n"
      "  - wait: 20\n"
      "  - cnc_screen_done: 0x3203\n"
      "  - wait: 2\n"
      "  - expect: {display_owner: user, current_screen: 0x3203}\n"
      "  - key: \"7\"\n"
      "  - wait: 2\n";
  // With 8 ms a tick, 256 ms are 32 ticks and 32 ms are 4: the held key comes at 1010, again at
  // 1042, and then at 1046, 1050 and 1054. The next would be 1058, after its release.
  const ProcessResult r = run({.machine = "key_repeat: {delay_ms: 256, interval_ms: 32}\n",
                               .scenario = scenario,
                               .env = {"QV_FAKE_TASK1=input"}});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> taken;
  for (const std::string& line : lines_of(r.out)) {
    if (line.rfind("fake", 0) != 0 && line.rfind("container", 0) != 0 &&
        line.rfind("f_os", 0) != 0 && line.rfind("semaphore", 0) != 0) {
      taken.push_back(line);
    }
  }
  // The list is compared as a whole, so input that should have been held back would show up as an
  // extra line. The INPUT key and the touch at 5,6 are missing because the CNC had the display
  // then. The last entry, 55, is the character code of "7".
  EXPECT_EQ(taken, (std::vector<std::string>{
                       "key 138 at 1010", "key 138 at 1042", "key 138 at 1046", "key 138 at 1050",
                       "key 138 at 1054", "touch 1 100,200 at 1055", "touch 0 100,200 at 1058",
                       "fkey 235 at 1060", "cnc screen shown at 1060", "back on 0x3203 at 1089",
                       "key 55 at 1091"}))
      << r.out;
}

TEST_F(QuvaneSim, CncScreenThatNeverReportsTimesOutAndTheOperatorComesBack) {
  // The function key at tick 1010 asks for a screen that does not report, and the runtime gives up
  // at 1636. The wait of 700 ends at 1710, where cnc_screen_done without a value brings the
  // operator back to 0x1203. The second round names a screen of its own choice.
  const char* scenario =
      "steps:\n"
      "  - wait: 10\n"
      "  - fkey: 3\n"
      "  - wait: 700\n"
      "  - expect: {console: \"cnc screen timed out at 1636\"}\n"
      "  - cnc_screen_done:\n"
      "  - wait: 1\n"
      "  - expect: {console: \"back on 0x1203 at 1710\"}\n"
      "  - fkey: 3\n"
      "  - wait: 1\n"
      "  - cnc_screen_done: 0x4403\n";
  const ProcessResult r = run({.machine = "cnc_screen_never_reports: true\n",
                               .scenario = scenario,
                               .env = {"QV_FAKE_TASK1=input"}});
  // The timeout itself is no failure, since the scenario expects it. The run fails at step 10,
  // whose screen number is not one of the two the runtime registered; the message lists those.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("quvane-sim: run failed: step #10 (line 11, cnc_screen_done 0x4403): user "
                       "screen 0x4403 is not registered (0x1203 0x3203)"),
            std::string::npos)
      << r.err << r.out;
}

TEST_F(QuvaneSim, HelpExitsZeroAndABatteryFileThatCannotBeMadeExitsTwo) {
  // run() still passes --data, --lib and --out, so this also shows that --help is answered without
  // starting a run.
  ProcessResult r = run({.extra_args = {"--help"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: quvane-sim --data FILE.MEM", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");

  // The folder exists, but nothing can be created in it: found before the run.
  r = run({.scenario = "steps:\n  - wait: 10\n", .extra_args = {"--sram", "/proc/self/sram.bin"}});
  // Status 2 and no output folder: the host tries the file at the start. Found only when saving,
  // it would cost the whole run and the count in the section.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("quvane-sim: /proc/self/sram.bin: cannot create: ", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(QuvaneSim, OutputFilesNeverWriteThroughWhatLiesAtTheirNames) {
  // Each link below points to this file. A host that wrote through a link would change its
  // content, which the test compares at the end.
  write_bytes(dir_ / "victim", "old");
  fs::create_directories(out());
  fs::create_symlink(dir_ / "victim", out() / "console.txt");
  ProcessResult r = run({.scenario = "steps:\n  - wait: 1\n"});
  // The names of the logs are known from the start, so a link there is refused before the run with
  // status 2. A link at the name of a screenshot shows only when the step writes it, so the next
  // run ends with status 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quvane-sim: " + (out() / "console.txt").string() +
                       ": exists and is not a regular file (a link)\n");

  fs::remove(out() / "console.txt");
  fs::create_symlink(dir_ / "victim", out() / "screen.png");
  r = run({.scenario = "steps:\n  - wait: 1\n  - shot: screen.png\n"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("screenshot not written: " + (out() / "screen.png").string() +
                       ": exists and is not a regular file (a link)"),
            std::string::npos)
      << r.err;

  fs::create_symlink(dir_ / "victim", dir_ / "sram.bin");
  r = run({.extra_args = {"--sram", path("sram.bin")}});
  // The battery-backed section is read at the start and so is checked there, like the logs.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "quvane-sim: " + path("sram.bin") + ": exists and is not a regular file (a link)\n");

  EXPECT_EQ(slurp(dir_ / "victim"), "old");
  // console.txt of the second run, and no temporary left behind.
  std::vector<std::string> names;
  // filename() leaves out the folder, and the sort below is needed because a directory is listed
  // in no fixed order.
  for (const auto& e : fs::directory_iterator(out())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  // screen.png is still the link itself, and failed.png comes from the shot that could not be
  // written. The third run was refused and added nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"console.txt", "draws.txt", "failed.png",
                                             "pmc-writes.txt", "screen.png", "texts.txt"}));
  // symlink_status looks at the entry itself. is_regular_file on the path alone would follow a
  // link and be true for one that points to the victim.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out() / "console.txt")));
}

// Each run log is written on its own: one that cannot be written (a folder at
// its name) is named, and those after it are written all the same.
TEST_F(QuvaneSim, EachRunLogIsWrittenAndNamedOnItsOwn) {
  // Both names have at least one log that is written after them, so a host that stopped at the
  // first error would leave a gap the inner loop finds.
  for (const char* blocked : {"pmc-writes.txt", "texts.txt"}) {
    SCOPED_TRACE(blocked);
    // Without this the logs of the first round would still lie there and satisfy the checks of the
    // second.
    fs::remove_all(out());
    fs::create_directories(out() / blocked);
    const ProcessResult r = run({.scenario = "steps:\n  - wait: 1\n"});
    // The scenario held, but a log that is missing still makes the run fail.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.err, "quvane-sim: " + (out() / blocked).string() +
                                    ": exists and is not a regular file (a folder)"))
        << r.err;
    for (const char* log : {"pmc-writes.txt", "texts.txt", "draws.txt"}) {
      if (std::string(log) == blocked) continue;
      EXPECT_TRUE(fs::is_regular_file(out() / log)) << log;
    }
  }
}

TEST_F(QuvaneSim, RealRuntimePowersTheDemoOnWithoutAMachineFile) {
  const ProcessResult r = run({.scenario = "steps:\n"
                                           "  - wait: 300\n"
                                           // The console escape of the last power-on step.
                                           "  - expect: {console: \"\\e[>5h\"}\n",
                               .data = DEMO_CONTAINER,
                               .lib = ""});
  EXPECT_EQ(r.status, 0) << r.err;
  // The last power-on step, the main loop's graphics set-up and the start-up
  // group's screen clear each start the text console; the group's redraws
  // then only reset the console attributes. stdout shows none of it.
  const std::string console = slurp(out() / "console.txt");
  // The escape is 5 bytes long, ESC and "[>5h", so three of them make up the first 15 bytes.
  EXPECT_EQ(console.substr(0, 15), "\x1b[>5h\x1b[>5h\x1b[>5h");
  // Nothing remains once the escapes are taken out, so the start printed no warning or error text.
  EXPECT_EQ(qvtest::printed_text(console), "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(last_line(r.err), "quvane-sim: 2 steps, all expectations held, tick 1300");
}

// The error box of a script that raised names only its number: the run's
// log on stderr names the exception's class, message and script line.
TEST_F(QuvaneSim, RealRuntimeLogsTheExceptionOfAFailingScript) {
  // The idle step comes first because the tap needs a screen that is up and reads touches. The
  // expectation then looks for the title of the error box, so the scenario holds although the
  // script failed.
  const ProcessResult r = run({.scenario = "steps:\n"
                                           "  - idle:\n"
                                           "  - tap: {x: 220, y: 250}\n"  // script(1003)
                                           "  - wait: 50\n"
                                           "  - expect: {text: \"mruby Script Error\"}\n",
                               .data = DEMO_CONTAINER,
                               .lib = "",
                               .extra_args = {"--machine", DEMO_MACHINE}});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.err);
  const auto logged = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("mruby script error: ") != std::string::npos;
  });
  ASSERT_NE(logged, lines.end()) << r.err;
  // The line begins with the program's name and a tick that may vary, so the comparison starts at
  // ": mruby". The start of the line is checked on its own below.
  EXPECT_EQ(logged->substr(logged->find(": mruby")),
            ": mruby script error: 1003.rb:3: the demo's failing script (ArgumentError)");
  EXPECT_EQ(logged->rfind("quvane-sim: tick ", 0), 0u) << *logged;
  // The box can stay on the screen for many ticks, but the exception must be logged once, not each
  // time the screen is drawn.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("mruby script") != l.npos; }),
            1);
}

// A bad line of a screen member stops the runtime on its warning, which
// waits for the operator: the run fails with or without a scenario, so that
// a check of the screen data cannot pass over it.
TEST_F(QuvaneSim, RealRuntimeStoppedOnABadMemberLineExitsThree) {
  // Works on a copy, since the demo's members are shared with other tests and must stay as they
  // are.
  const fs::path members = dir_ / "members";
  fs::copy(DEMO_MEMBERS, members);
  std::string def = slurp(members / "MAIN.def");
  const std::size_t at = def.find("D12 3 0 496 12 255 2");
  // Stops with a clear failure if the demo's line has changed. Without it replace() would throw
  // for a position of npos.
  ASSERT_NE(at, std::string::npos);
  // 20 is the length of the whole text searched for, so the fields after the bad number go too and
  // the line ends at "4x96", the form the console shows below.
  def.replace(at, 20, "D12 3 0 4x96");
  write_bytes(members / "MAIN.def", def);
  const std::string data = path("BAD.MEM");
  const ProcessResult packed =
      qvtest::run_process({QVPACK_PATH, "pack", members.string(), "-o", data});
  // A failure to pack must end the test here; the runs below would otherwise fail for want of a
  // container and say nothing about the bad line.
  ASSERT_EQ(packed.status, 0) << packed.err;

  // The host indents the lines it quotes from the warning screen by two spaces; the console itself
  // has the line without them, as the last check shows.
  const std::string warning = "  WARNING : Illegal data (F-name:MAIN.def Line:5).";
  for (const bool scenario : {false, true}) {
    SCOPED_TRACE(scenario ? "with a scenario" : "without one");
    Invocation inv{.data = data, .lib = "", .extra_args = {"--machine", DEMO_MACHINE}};
    // The scenario only waits and has no expectation, so nothing in it looks at the warning and
    // the status stays 3.
    if (scenario) inv.scenario = "steps:\n  - wait: 400\n";
    const ProcessResult r = run(inv);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("the runtime ended on its warning screen, which no expectation looked "
                         "at:\n"),
              std::string::npos)
        << r.err;
    // The line that names the member and its line number comes last, where someone reading only
    // the end of the log sees it.
    EXPECT_EQ(last_line(r.err), warning) << r.err;
    // The console as docs/screen-data.md (section 7.5) shows it: the bad
    // line, the prompt, then the line that names the fault.
    const std::vector<std::string> printed = lines_of(qvtest::printed_text(slurp(out() / "console.txt")));
    const auto bad = std::find(printed.begin(), printed.end(), "D12 3 0 4x96");
    ASSERT_NE(bad, printed.end()) << qvtest::printed_text(slurp(out() / "console.txt"));
    // The two lines after the bad one are read through the iterator, so there must be at least
    // three from it to the end.
    ASSERT_GE(printed.end() - bad, 3);
    EXPECT_EQ(bad[1], "Please hit any place or key.");
    EXPECT_EQ(bad[2], "WARNING : Illegal data (F-name:MAIN.def Line:5).");
  }
}

}  // namespace
