// simulator_doc_test.cpp - the machine-file examples of docs/simulator.md
// (blocks marked ```yaml machine-example) are read and set up as written,
// and the macro-variable example gives the controller the values the
// document says.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/machine.h"
#include "tools/subprocess.h"
#include "tovi_sim.h"
#include "test_paths.h"

namespace {

struct Block {
  int line = 0;  // of the opening fence
  std::string text;
};

std::vector<Block> machine_examples() {
  std::vector<Block> blocks;
  std::istringstream in(qvtest::slurp(SIMULATOR_DOC));
  Block* open = nullptr;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.rfind("```", 0) == 0) {
      if (open != nullptr) {
        open = nullptr;
      } else if (line == "```yaml machine-example") {
        blocks.push_back({n, ""});
        open = &blocks.back();
      }
      continue;
    }
    if (open != nullptr) open->text += line + "\n";
  }
  return blocks;
}

TEST(SimulatorDoc, MachineExamplesReadAndSetUpTheValuesTheDocumentGives) {
  const std::vector<Block> blocks = machine_examples();
  ASSERT_FALSE(blocks.empty());
  for (const Block& b : blocks) {
    SCOPED_TRACE("docs/simulator.md line " + std::to_string(b.line));
    tovi_sim::reset();
    qvsim::Machine m;
    qvsim::InputError e;
    ASSERT_TRUE(qvsim::parse_machine(b.text, "example.yaml", &m, &e)) << e.text();
    qvsim::apply_machine(m);
  }
  // The macro-variable example: #500 12.5, #501 vacant, #502 -3 on path 1,
  // #1000 not a variable of the CNC, P-code variable 10100 50.
  EXPECT_EQ(tovi_sim::cnc_macro(1, 500), 12.5);
  ASSERT_TRUE(tovi_sim::cnc_macro(1, 501).has_value());
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 501)));
  EXPECT_EQ(tovi_sim::cnc_macro(1, 502), -3.0);
  EXPECT_FALSE(tovi_sim::cnc_macro(1, 1000).has_value());
  const std::optional<tovi_sim::CncPcode> pcode = tovi_sim::cnc_pcode(1, 10100);
  ASSERT_TRUE(pcode.has_value());
  EXPECT_EQ(pcode->mantissa, 50);
  tovi_sim::reset();
}

}  // namespace
