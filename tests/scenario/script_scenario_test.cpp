// Scenario tests of bytecode scripts: quvane-sim runs the runtime as it ships
// on the demo's screen data with a script member, a FuncList member and a
// switch on MAIN that runs a script through the QV function "script".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/demo_scenario.h"
#include "tools/qvscript.h"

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
};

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
// ends lets time move: the run ends at its tick budget, and the last platform
// calls it lists name the spin.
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
  EXPECT_NE(r.err.find("f_clock"), std::string::npos) << r.err;
}

}  // namespace
