// Scenario tests of bytecode and mruby scripts: quvane-sim runs the runtime as
// it ships on the demo's screen data with a script member, a FuncList member
// and switches on MAIN that run scripts through the QV function "script".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/demo_scenario.h"
#include "support/printed_text.h"
#include "tools/qvscript.h"
#include "test_paths.h"

namespace {

class ScriptScenario : public qvtest::DemoScenario {
 protected:
  // The demo's members with script 1 replaced by the program; the switch of
  // MAIN (580..635, 400..459) runs it.
  qvtest::ProcessResult run_script(const std::string& program, const std::string& scenario) {
    std::vector<std::uint8_t> code;
    std::string error;
    EXPECT_TRUE(qvscript::assemble(program, &code, &error)) << error;
    const std::vector<std::uint8_t> member = qvscript::build_member({{1, code}});
    return run(scenario, {{"QVSCRIPT.DAT", std::string(member.begin(), member.end())}});
  }

  // The demo's mruby scripts 1002 to 1005 (the start-up script 1004, its
  // timer handler 1002, MAIN's switches "script(1005)" at (20..139,
  // 220..279) and "script(1003)" at (160..279, 220..279)), with `switched`
  // as script 1005 when given.
  qvtest::ProcessResult run_ruby(const std::string& scenario, const char* switched = nullptr,
                                 const std::string& machine = DEMO_MACHINE) {
    const std::string member = qvtest::ruby_script_member(
        QV_RUBY_IMAGE_DIR, {{1002, "1002"},
                            {1003, "1003"},
                            {1004, "1004"},
                            {1005, switched != nullptr ? switched : "1005"}});
    return run(scenario, {{"QVSCRIPT.DAT", member}}, machine);
  }

  // The demo's mruby scripts with `startup` (an image file) as the start-up
  // script 1004.
  qvtest::ProcessResult run_startup(const std::string& startup, const std::string& scenario) {
    std::vector<qvscript::Entry> entries;
    for (const int number : {1002, 1003, 1004, 1005}) {
      const std::string image =
          number == 1004 ? qvtest::slurp(startup)
                         : qvtest::slurp(std::string(QV_RUBY_IMAGE_DIR) + "/" +
                                         std::to_string(number) + ".mrb");
      EXPECT_FALSE(image.empty()) << number;
      entries.push_back({static_cast<std::uint16_t>(number),
                         std::vector<std::uint8_t>(image.begin(), image.end())});
    }
    const std::vector<std::uint8_t> member = qvscript::build_member(entries);
    return run(scenario, {{"QVSCRIPT.DAT", std::string(member.begin(), member.end())}});
  }

  // Taps MAIN's switch of `switched` (as script 1005) on a machine allowing
  // one second of host CPU time without a wait, and expects the run to end
  // on that limit, naming the script at the source line where it spins.
  qvtest::ProcessResult run_until_cpu_limit(const char* switched, int line) {
    const std::filesystem::path machine = dir_ / "machine.yaml";
    qvtest::write_bytes(machine, qvtest::slurp(DEMO_MACHINE) + "\nspin_cpu_limit: 1\n");
    const qvtest::ProcessResult r = run_ruby(
        "ticks: 400000\n"
        "steps:\n"
        "  - wait: 300\n"
        "  - tap: {x: 80, y: 250}\n"
        "  - idle:\n",
        switched, machine.string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("spin: task 1 used 1 s of host CPU time without a wait"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(" in script 1005 (Ruby) at line " + std::to_string(line) + "\n"),
              std::string::npos)
        << r.err;
    return r;
  }
};

// Programs of the random program generator (tests/mruby/programs), each
// compiled by our mrbc -g and run as the demo's start-up script: the first
// run of the freshly opened interpreter prints on the console what CRuby
// printed for the program, and power-on goes on to the start-up group. The
// sample takes programs that end on a return at the top level (from a
// block, through ensure clauses, from a proc called in a method) and a few
// that do not; programs that end on an exception are left out (their box
// would hold power-on).
TEST_F(ScriptScenario, GeneratedProgramsAsTheStartUpScriptPrintAsCRubyPrints) {
  constexpr int kReturning = 8;
  constexpr int kOthers = 3;
  const std::filesystem::path programs = dir_ / "programs";
  std::filesystem::create_directories(programs);
  const std::string generate = std::string(QV_RUBY) + " " + QV_PROGRAM_GENERATOR +
                               " --seed 78 --first 0 --count 60 --out " + programs.string();
  ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
  int returning = 0, others = 0;
  for (int n = 0; n < 60 && (returning < kReturning || others < kOthers); ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "p%05d", n);
    const std::filesystem::path source = programs / (std::string(name) + ".rb");
    const std::string want = qvtest::slurp(programs / (std::string(name) + ".want"));
    if (want.find("!uncaught") != std::string::npos) continue;
    const bool top_return = qvtest::slurp(source).find("\np :never\n") != std::string::npos;
    if (top_return ? returning >= kReturning : others >= kOthers) continue;
    (top_return ? returning : others) += 1;
    SCOPED_TRACE(source.string());
    const std::filesystem::path image = programs / (std::string(name) + ".mrb");
    const std::string mrbc =
        std::string(QV_MRBC_PROGRAM) + " -g -o" + image.string() + " " + source.string();
    ASSERT_EQ(std::system(mrbc.c_str()), 0) << mrbc;
    const qvtest::ProcessResult r = run_startup(image.string(),
                                                "ticks: 2000\n"
                                                "steps:\n"
                                                "  - wait: 300\n"
                                                "  - expect: {text: \"QUVANE DEMO - MAIN\"}\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qvtest::printed_text(console()), want);
  }
  EXPECT_EQ(returning, kReturning);
  EXPECT_EQ(others, kOthers);
}

TEST_F(ScriptScenario, ASwitchRunsAScriptThatWritesAMacroVariable) {
  // #500 := #501 x #502 + 0.5
  const qvtest::ProcessResult r = run_script(
      "push $500\npush $501\nmul $502\nadd 0.5\nassign\nend\n",
      "ticks: 1000\n"
      "steps:\n"
      "  - cnc: {macro: 501, value: 6}\n"
      "  - cnc: {macro: 502, value: 7}\n"
      "  - wait: 300\n"
      "  - tap: {x: 600, y: 430}\n"
      "  - wait: 20\n"
      "  - expect: {cnc: {macro: 500, value: 42.5}}\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

// The run loop reads the clock at every taken jump, so a script that never
// ends lets time move: the run ends at its tick budget, naming the script
// and the offset of its jump, and lists the last platform calls.
TEST_F(ScriptScenario, ALoopingScriptRunsIntoTheTickBudget) {
  const qvtest::ProcessResult r = run_script(
      "top: push 1\nend\njump @top\n",
      "ticks: 600\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 600, y: 430}\n"
      "  - idle:\n");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("tick budget of 600 exceeded"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" in script 1 (bytecode) at offset 3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("f_clock"), std::string::npos) << r.err;
}

// A bytecode script that ends on an error shows its box and, like a Ruby
// exception, leaves one line on stderr naming it.
TEST_F(ScriptScenario, ABytecodeErrorIsLoggedOnStderr) {
  const qvtest::ProcessResult r = run_script(
      "push 1\ndiv 0\n",
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 600, y: 430}\n"
      "  - wait: 20\n"
      "  - expect: {text: \"do not divide by zero.\"}\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(": script error: script[1] at offset "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(": do not divide by zero."), std::string::npos) << r.err;
}

// A push on a full value stack shows the push's box ("Stack Overflow." with
// the count) and then the run's ("Stack overflow."): each leaves its line on
// stderr, at the offset of the 21st push.
TEST_F(ScriptScenario, AFullValueStackLogsBothBoxesOnStderr) {
  std::string program;
  for (int i = 0; i < 21; ++i) program += "push 1\n";
  program += "end\n";
  const qvtest::ProcessResult r = run_script(program,
                                             "ticks: 1000\n"
                                             "steps:\n"
                                             "  - wait: 300\n"
                                             "  - tap: {x: 600, y: 430}\n"
                                             "  - wait: 20\n"
                                             "  - expect: {text: \"Stack Overflow.\"}\n"
                                             "  - tap: {x: 320, y: 280}\n"
                                             "  - wait: 20\n"
                                             "  - expect: {text: \"Stack overflow.\"}\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::size_t push = r.err.find(
      ": script error: script[1] at offset 40: Stack Overflow. Stack Count: 20\n");
  const std::size_t run = r.err.find(": script error: script[1] at offset 40: Stack overflow.\n");
  ASSERT_NE(push, std::string::npos) << r.err;
  ASSERT_NE(run, std::string::npos) << r.err;
  EXPECT_LT(push, run);
}

// A number that "QVScript.Dat" does not hold shows "Cannot find script." and
// writes its line without an offset: MAIN's switches of bytecode script 1
// and of Ruby script 1005, with a member that holds bytecode script 2 alone.
TEST_F(ScriptScenario, ANumberTheScriptMemberDoesNotHoldIsLoggedOnStderr) {
  std::vector<std::uint8_t> code;
  std::string error;
  ASSERT_TRUE(qvscript::assemble("end\n", &code, &error)) << error;
  const std::vector<std::uint8_t> member = qvscript::build_member({{2, code}});
  const qvtest::ProcessResult r =
      run("ticks: 1000\n"
          "steps:\n"
          "  - wait: 300\n"
          "  - tap: {x: 600, y: 430}\n"
          "  - wait: 20\n"
          "  - expect: {text: \"script[1]\"}\n"
          "  - tap: {x: 320, y: 280}\n"
          "  - wait: 20\n"
          "  - tap: {x: 80, y: 250}\n"
          "  - wait: 20\n",
          {{"QVSCRIPT.DAT", std::string(member.begin(), member.end())}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(": script error: script[1]: Cannot find script.\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(": script error: scriptNo[5]: Cannot find script.\n"), std::string::npos)
      << r.err;
}

// Without "QVScript.Dat" no script runs: the start-up script that the
// machine names (1004) does not run, MAIN's script switch does nothing, and
// stderr says why: the member is missing, once at start-up and once however
// often the switch is touched.
TEST_F(ScriptScenario, ScriptCallsWithoutTheScriptMemberAreNamedOnceOnStderr) {
  const qvtest::ProcessResult r = run(
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 600, y: 430}\n"
      "  - wait: 20\n"
      "  - tap: {x: 600, y: 430}\n"
      "  - wait: 20\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string line =
      ": script error: script(1) called, but the screen data has no \"QVScript.Dat\": no script "
      "runs\n";
  const std::size_t first = r.err.find(line);
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << r.err;
  const std::string start_up =
      ": script error: script(1004) called at start-up, but the screen data has no "
      "\"QVScript.Dat\": no script runs\n";
  EXPECT_NE(r.err.find(start_up), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Cannot find script"), std::string::npos) << r.err;
}

// The start-up script registers its timer handler, which counts in D110
// every 800 ms; MAIN's Ruby switch writes a word and a bit; a script that
// raises shows its box, and the screens go on once it is closed.
TEST_F(ScriptScenario, RubyScriptsRunFromTheStartUpTimersAndSwitches) {
  const qvtest::ProcessResult r = run_ruby(
      "ticks: 1500\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - expect: {console: \"demo start-up script\"}\n"
      "  - expect: {pmc: {address: \"D108\", word: 1000}}\n"
      "  - wait: 200\n"
      "  - expect:\n"
      "      pmc_written: [{address: \"D110\", word: 1}, {address: \"D110\", word: 2}]\n"
      "  - tap: {x: 80, y: 250}\n"
      "  - wait: 10\n"
      "  - expect:\n"
      "      pmc: [{address: \"D106\", word: 4660}, {address: \"R116.0\", value: 1}]\n"
      "  - tap: {x: 220, y: 250}\n"
      "  - wait: 50\n"
      "  - expect: {text: \"scriptNo[3]\"}\n"
      "  - expect: {text: \"mruby Script Error\"}\n"
      "  - tap: {x: 320, y: 280}\n"
      "  - wait: 20\n"
      "  - pmc: {address: \"R116\", byte: 0}\n"
      "  - tap: {x: 80, y: 250}\n"
      "  - wait: 10\n"
      "  - expect: {pmc: {address: \"R116.0\", value: 1}}\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

// The interpreter's fetch hook reads the clock, so a Ruby script that never
// ends lets time move too: the run ends at its tick budget, naming the script
// and a line of its loop.
TEST_F(ScriptScenario, ALoopingRubyScriptRunsIntoTheTickBudget) {
  const qvtest::ProcessResult r = run_ruby(
      "ticks: 600\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 80, y: 250}\n"
      "  - idle:\n",
      "forever");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("tick budget of 600 exceeded"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" in script 1005 (Ruby) at line 4\n"), std::string::npos)
      << r.err;  // the loop's line
  EXPECT_NE(r.err.find("f_clock"), std::string::npos) << r.err;
  // The budget and the clock in the same terms; the spin's clock reads given
  // once each with their count, never as a run of identical lines.
  EXPECT_NE(r.err.find("tick budget of 600 exceeded at tick 1600, 600 ticks after the start tick "
                       "1000"),
            std::string::npos)
      << r.err;
  const std::vector<std::string> lines = qvtest::lines_of(r.err);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i], lines[i - 1]) << r.err;
  EXPECT_NE(r.err.find(" f_clock ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" times)\n"), std::string::npos) << r.err;
}

// A scenario whose steps all pass while task 1 is still inside a script
// that never ends ran on a screen that takes no touch or key: the run fails
// naming the script, its kind and line, with the screen of that moment;
// the same scenario without the tap passes, and one whose expectation fails
// names the script too.
TEST_F(ScriptScenario, ARunEndingInsideAScriptThatNeverEndsFails) {
  const std::string scenario =
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 80, y: 250}\n"
      "  - wait: 200\n"
      "  - expect: {pmc: {address: \"D108\", word: 1000}}\n";
  qvtest::ProcessResult r = run_ruby(scenario, "forever");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("quvane-sim: run failed: the run ended at tick "), std::string::npos)
      << r.err;
  // The loop's line.
  EXPECT_NE(r.err.find(" with task 1 inside script 1005 (Ruby) at line 4, so the screen takes no "
                       "touch or key\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("failed.png"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("all expectations held"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(out() / "failed.png"));

  r = run_ruby(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - wait: 210\n"
      "  - expect: {pmc: {address: \"D108\", word: 1000}}\n",
      "forever");
  EXPECT_EQ(r.status, 0) << r.err;

  // An expectation that fails names the script still running beside it.
  std::string failing = scenario;
  failing.replace(failing.find("word: 1000"), 10, "word: 1");
  r = run_ruby(failing, "forever");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("quvane-sim: expectation failed: step #4"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("quvane-sim: the run ended at tick "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" with task 1 inside script 1005 (Ruby) at line "), std::string::npos)
      << r.err;
}

// A script whose call shows a text box waits for its OK: the screen takes a
// touch or key meanwhile (the OK ends the script), so a run that ends there
// names the script as waiting and passes.
TEST_F(ScriptScenario, ARunEndingWhileAScriptsTextBoxWaitsForItsOkPasses) {
  const std::string steps =
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 80, y: 250}\n"
      "  - wait: 100\n"
      "  - expect: {text: \"The file name is not specified.\"}\n"
      "  - expect: {pmc: {address: \"R116.0\", value: 0}}\n";
  qvtest::ProcessResult r = run_ruby(steps, "text_box");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(" with task 1 in script 1005 (Ruby) at line 4, waiting for the OK of a "
                       "box\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("all expectations held"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(out() / "failed.png"));
  // A tap on its OK (its text at 304,266) answers the box; the script goes
  // on and ends.
  r = run_ruby(steps +
                   "  - tap: {x: 318, y: 274}\n"
                   "  - wait: 50\n"
                   "  - expect: {pmc: {address: \"R116.0\", value: 1}}\n",
               "text_box");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("with task 1 in script"), std::string::npos) << r.err;
}

// A loop of plain Ruby reads the clock every 1024 instructions, and each read
// moves time by the polling rule only: with no wait, the run ends on the
// host CPU limit, naming the loop's line.
TEST_F(ScriptScenario, APlainRubyLoopEndsOnTheHostCpuLimit) { run_until_cpu_limit("forever", 4); }

// A loop of heavy methods reads the clock so seldom that time hardly moves:
// the run ends when task 1 has used the machine file's host CPU time without
// a wait, naming the spin by its last platform calls.
TEST_F(ScriptScenario, AHeavyRubyLoopEndsOnTheHostCpuLimit) {
  const qvtest::ProcessResult r = run_until_cpu_limit("heavy", 4);
  EXPECT_NE(r.err.find("f_clock"), std::string::npos) << r.err;
}

// A script that prints 12 MiB leaves console.txt at its bound: the last
// 4 MiB printed, from a line's start, ending with the script's last line;
// stdout is bounded the same way.
TEST_F(ScriptScenario, AScriptPrintingMegabytesLeavesTheConsoleFileAtItsBound) {
  const qvtest::ProcessResult r = run_ruby(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 80, y: 250}\n"
      "  - wait: 200\n"
      "  - expect: {console: \"printed to the end\"}\n",
      "printer");
  EXPECT_EQ(r.status, 0) << r.err;
  // stdout keeps the first and the last 4 MiB and says how much it left out.
  EXPECT_LE(r.out.size(), (std::size_t{8} << 20) + 4096);
  EXPECT_NE(r.out.find("bytes of the console left out here"), std::string::npos);
  EXPECT_NE(r.out.find("printed to the end"), std::string::npos);
  const std::string console = qvtest::slurp(out() / "console.txt");
  EXPECT_LE(console.size(), std::size_t{4} << 20);
  EXPECT_GT(console.size(), (std::size_t{4} << 20) - 65536 - 64);
  EXPECT_TRUE(console.ends_with(std::string(65535, 'p') + "\nprinted to the end\n"));
  EXPECT_EQ(console.find('p'), 0u);  // from a line's start
}

// One long call inside the interpreter (String#index over megabytes), begun
// within the run's first thousand fetches, makes neither a fetch nor a
// platform call: task 1's CPU time is watched from outside the task, and the
// run ends on the limit while the call still runs, naming the script and the
// line of the call.
TEST_F(ScriptScenario, OneLongCallEndsOnTheHostCpuLimit) { run_until_cpu_limit("long_call", 5); }

}  // namespace
