// host_inputs_fuzz.cpp - fuzz target of quvane-sim's readers of machine files
// and scenarios: the input holds a machine file, then (after
// kMemberSeparator) a scenario. A machine file read without error is set up
// on a fresh controller; a scenario read without error is checked against it
// and every step is described.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/machine.h"
#include "host/scenario.h"
#include "tovi_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = qvfuzz::split_members(data, size);
  qvfuzz::fresh_controller();
  qvsim::Machine machine;
  qvsim::InputError error;
  if (qvsim::parse_machine(std::string(parts[0]), "m.yaml", &machine, &error)) {
    qvsim::apply_machine(machine);
  } else {
    qvfuzz::check(error.text().find('\n') == std::string::npos, "a machine error is one line");
  }
  if (parts.size() < 2) return 0;
  qvsim::Scenario scenario;
  if (!qvsim::parse_scenario(std::string(parts[1]), "s.yaml", &scenario, &error)) {
    qvfuzz::check(error.text().find('\n') == std::string::npos, "a scenario error is one line");
    return 0;
  }
  const qvsim::RunLimits limits{tovi_sim::clock(), scenario.ticks, tovi_sim::screen_width(),
                                tovi_sim::screen_height(), "B"};
  if (!qvsim::check_scenario(scenario, "s.yaml", limits, &error)) {
    qvfuzz::check(error.text().find('\n') == std::string::npos, "a check error is one line");
  }
  for (const qvsim::ScenarioStep& s : scenario.steps) {
    qvfuzz::check(!s.step->describe().empty(), "every step describes itself");
    s.step->reads_console_line(std::string(parts[1]));
  }
  return 0;
}
