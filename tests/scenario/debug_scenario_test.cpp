// Scenario tests of the script debugger: quvane-sim runs the runtime as it
// ships on the demo's screen data with "QVDEBUG.TXT" on drive B:; the switch
// of MAIN (580..635, 400..459) runs the script under test. Stops show their
// page in the debugger windows (the text log), keys step on, the PMC command
// word stops debugging, and stops without a window become trace files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/demo_scenario.h"
#include "tools/qvscript.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// Version, command word R300; task 1: start word R310, one row over the
// whole of script 1; task 3: none.
constexpr char kBytecodeSettings[] =
    "2 0 0 0 0 0 0 0\n5 300\n5 310 0\n0 1\n1 0 ffff 0 0\n-1 0 0\n-1 0 0\n";
// Two statements: UBVAL[0] := 5 ending at offset 9, UBVAL[1] := 6 ending at 0x13.
constexpr char kTwoStatements[] =
    "push $990000400\npush 5\nassign\nend\npush $990000401\npush 6\nassign\nend\n";
// Debugging on, MAIN's script switch runs its script, which stops.
constexpr char kRunToAStop[] =
    "ticks: 3000\n"
    "steps:\n"
    "  - wait: 300\n"
    "  - pmc: {address: \"R310\", byte: 1}\n"
    "  - tap: {x: 600, y: 430}\n"
    "  - wait: 30\n";
// Bytecode script 1 stopped at offset 9, the first statement's end.
constexpr char kFirstStop[] = "  - expect: {text: \"QVS#:001(0009:1    ) TIME#00:00:10 (\"}\n";

class DebugScenario : public qvtest::DemoScenario {
 protected:
  void settings(const std::string& text) {
    fs::create_directories(card());
    qvtest::write_bytes(card() / "QVDEBUG.TXT", text);
  }

  // The script data member: bytecode script 1 and, when given, the mruby
  // script 1005 compiled with debugging information from "1005.rb".
  std::string scripts(const std::string& program, const std::string& ruby = "") {
    std::vector<std::uint8_t> code;
    std::string error;
    EXPECT_TRUE(qvscript::assemble(program, &code, &error)) << error;
    std::vector<qvscript::Entry> entries = {{1, code}};
    if (!ruby.empty()) {
      const fs::path src = dir_.path() / "1005.rb";
      const fs::path img = dir_.path() / "1005.mrb";
      qvtest::write_bytes(src, ruby);
      const qvtest::ProcessResult r =
          qvtest::run_process({QV_MRBC, "-g", "-o", img.string(), src.string()}, {}, 60);
      EXPECT_EQ(r.status, 0) << r.err;
      const std::string bytes = qvtest::slurp(img);
      entries.push_back({1005, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    const std::vector<std::uint8_t> member = qvscript::build_member(entries);
    return std::string(member.begin(), member.end());
  }

  // The texts drawn, one a line, as "x y text".
  std::string texts() const { return qvtest::slurp(out() / "texts.txt"); }
};

// A break row stops the script at every statement end inside it: the step
// window shows the page of the first stop; CAN goes on to the next statement
// end, then to the end of the script.
TEST_F(DebugScenario, ABytecodeScriptStopsAtItsBreakRowAndAKeyStepsOn) {
  settings(kBytecodeSettings);
  const qvtest::ProcessResult r = run(
      std::string(kRunToAStop) + kFirstStop +
      "  - expect: {text: \"[0]  5:  +0:    0:    +0:         0:         +0:  "
      "0.000000000e+00\"}\n"
      "  - expect: {pmc: {address: \"R311\", byte: 3}}\n"
      "  - key: CAN\n"
      "  - wait: 30\n"
      "  - expect: {text: \"[1]  6:  +0:    0:    +0:         0:         +0:  "
      "0.000000000e+00\"}\n"
      "  - expect: {text: \"STEP#(0013) <0009<0000<0000<0000<0000<0000<0000<0000<0000<0000\"}\n"
      "  - key: CAN\n"
      "  - wait: 30\n"
      "  - expect: {text: \"STEP#(FFFF) <0013<0009<0000<0000<0000<0000<0000<0000<0000<0000\"}\n"
      "  - key: CAN\n"
      "  - wait: 30\n"
      "  - expect: {pmc: {address: \"R311\", byte: 1}}\n",
      {{"QVSCRIPT.DAT", scripts(kTwoStatements)}});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
}

// An mruby script with a break row on its first line and line stepping on:
// the window shows the watch expressions' values (a String as it is, an
// error as its inspect text, cut to the window's width with "~"); "1" steps
// to the next line, where the values have changed.
TEST_F(DebugScenario, ARubyScriptStopsAtItsLineShowsAWatchAndStepsByKey) {
  settings(
      "2 0 0 0 0 0 0 0\n5 300\n5 310 1\n0 1\n1005 1 1 0 0\n-1 0 0\n"
      "$count $count.to_s*3 undefined_name - - - - - - -\n-1 0 0\n");
  std::string main_def = qvtest::demo_member("MAIN.def");
  main_def.replace(main_def.find("script(1)"), 9, "script(1005)");
  const qvtest::ProcessResult r = run(
      std::string(kRunToAStop) +
      "  - expect: {text: \"RBS#:005(0001:1    ) TIME#00:00:10 (\"}\n"
      "  - expect: {text: \"$count  :nil                       \"}\n"
      "  - expect: {text: \"$count.~:                          \"}\n"
      "  - expect: {text: \"undefin~:undefined method 'undefin~\"}\n"
      "  - key: \"1\"\n"
      "  - wait: 30\n"
      "  - expect: {text: \"$count  :7                         \"}\n"
      "  - expect: {text: \"$count.~:777                       \"}\n"
      "  - key: CAN\n"
      "  - wait: 30\n"
      "  - key: CAN\n"
      "  - wait: 30\n"
      "  - expect: {pmc: {address: \"R311\", byte: 1}}\n",
      {{"QVSCRIPT.DAT", scripts(kTwoStatements, "$count = 7\n$count += 10\n$count += 100\n")},
       {"MAIN.DEF", main_def}});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
}

// A run that ends while a script waits in the debugger window passes: the
// window takes keys (a key steps on), so the screen is no dead screen; the
// script is named as waiting there.
TEST_F(DebugScenario, ARunEndingInTheDebuggerWindowNamesTheScriptAndPasses) {
  settings("2 0 0 0 0 0 0 0\n5 300\n5 310 1\n0 1\n1005 1 1 0 0\n-1 0 0\n$count - - - - - - - - -\n-1 0 0\n");
  std::string main_def = qvtest::demo_member("MAIN.def");
  main_def.replace(main_def.find("script(1)"), 9, "script(1005)");
  const qvtest::ProcessResult r =
      run(std::string(kRunToAStop) + "  - expect: {text: \"RBS#:005(0001:1    ) TIME#00:00:10 (\"}\n",
          {{"QVSCRIPT.DAT", scripts(kTwoStatements, "$count = 7\n$count += 10\n")}, {"MAIN.DEF", main_def}});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.err.find(" with task 1 in script 1005 (Ruby) at line "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(", waiting in the debugger window\n"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out() / "failed.png"));
}

// The ladder answers the window with a bit of the start word and holds it
// until the stop is no longer shown (R311.1): the answer ends the window at
// once and the script goes on while the bit is still on. Bit 3 runs the
// script on to its end, bit 2 writes the stop's page as a trace file and
// goes on to the next statement; the window of the next stop then asks for
// the bit to be cleared first.
TEST_F(DebugScenario, AnAnswerOfTheLadderEndsTheWindowWhileItsBitIsHeld) {
  const struct {
    const char* what;
    int start_word;
    std::string then;
  } cases[] = {
      {"run on", 0x09, ""},
      {"trace", 0x05, "  - expect: {file: {drive: B, name: QVS001.000, exists: true}}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings(kBytecodeSettings);
    const qvtest::ProcessResult r = run(
        std::string(kRunToAStop) + kFirstStop +
        "  - expect: {pmc: {address: \"R311\", byte: 3}}\n"
        "  - pmc: {address: \"R310\", byte: " +
            std::to_string(c.start_word) +
            "}\n"
            "  - wait: 10\n" +
            c.then + "  - expect: {text: \"R310.2-.6 to 0, then\"}\n",
        {{"QVSCRIPT.DAT", scripts(kTwoStatements)}});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
  }
}

// Bit 1 of the command word stops all debugging (answered in the byte
// after it); the script then runs through without a stop.
TEST_F(DebugScenario, ThePmcCommandWordStopsDebugging) {
  settings(kBytecodeSettings);
  const qvtest::ProcessResult r = run(
      "ticks: 3000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - pmc: {address: \"R310\", byte: 1}\n"
      "  - pmc: {address: \"R300\", byte: 2}\n"
      "  - wait: 10\n"
      "  - expect: {pmc: {address: \"R301\", byte: 2}}\n"
      "  - tap: {x: 600, y: 430}\n"
      "  - wait: 30\n"
      "  - expect: {pmc: {address: \"R311\", byte: 0}}\n",
      {{"QVSCRIPT.DAT", scripts("push $500\npush 42\nassign\nend\n")}});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(texts().find("QVS#"), std::string::npos);
}

// Bit 1 of the start word: no window, every stop is a trace file on drive
// B: named by the script number and the table's base-36 counter.
TEST_F(DebugScenario, StopsWithoutAWindowAreWrittenAsTraceFiles) {
  settings(kBytecodeSettings);
  const qvtest::ProcessResult r = run(
      "ticks: 3000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - pmc: {address: \"R310\", byte: 3}\n"
      "  - tap: {x: 600, y: 430}\n"
      "  - wait: 30\n"
      "  - expect: {file: {drive: B, name: QVS001.002, exists: true}}\n",
      {{"QVSCRIPT.DAT", scripts(kTwoStatements)}});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(qvtest::slurp(card() / "QVS001.001"),
            "QVS#:001(0013:1    ) TIME#00:00:10 (0min 0.00sec)\n"
            "ARG[0]:+0          ARG[2]:+0          ARG[4]:+0         \n"
            "ARG[1]:+0          ARG[3]:+0          READ# :+0         \n"
            "IN#  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            " UBVAL:BVAL:UWVAL:WVAL  : ULVAL    : LVAL      : DVAL\n"
            "[0]  5:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "[1]  6:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "[2]  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "[3]  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "[4]  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "[5]  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "[6]  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "[7]  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "[8]  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "[9]  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00\n"
            "STEP#(0013) <0009<0000<0000<0000<0000<0000<0000<0000<0000<0000\n"
            "  <0000<0000<0000<0000<0000<0000<0000<0000<0000<0000<0000<0000\n"
            "TIMER#0:0         #1:-1     #2:0      #3:0     \n"
            "     #4:0         #5:12801  #6:0     \n"
            "RET#:  0.00000000e+00 DISP_VAL#:  0.000000000e+00\n");
}

// A start-up script with debugging configured: the settings read waits for
// task 3's answer (the host's stand-in), the start-up script is armed and
// its stops, before the graphics are up, become trace files; power-on goes
// on to the first screen.
TEST_F(DebugScenario, PowerOnWithAStartUpScriptAndDebuggingCompletes) {
  settings(kBytecodeSettings);
  const fs::path machine = dir_.path() / "machine.yaml";
  qvtest::write_bytes(machine,
                      "epoch: 1797206400\n"
                      "pmc:\n  values:\n"
                      "    - {address: \"R110\", byte: 0xFF}\n"
                      "    - {address: \"R310\", byte: 1}\n"
                      "standins:\n"
                      "  background: {edition: \"Ver5.0\", driver_version: \"09.7\", "
                      "data_version: \"2.8\"}\n"
                      "  timer: {startup_script: 1}\n");
  const qvtest::ProcessResult r = run(
      "ticks: 3000\n"
      "steps:\n"
      "  - idle:\n"
      "  - expect: {display_owner: user, text: \"2026/12/14 00:00\"}\n"
      "  - expect: {file: {drive: B, name: QVS001.000, exists: true}}\n"
      "  - expect: {file: {drive: B, name: QVS001.002, exists: true}}\n",
      {{"QVSCRIPT.DAT", scripts(kTwoStatements)}}, machine.string());
  EXPECT_EQ(r.status, 0) << r.err << r.out;
}

}  // namespace
