// machine_fixture.h - machine files, steps and expectations of the host's
// families run against a fresh simulated controller.
#ifndef QV_TESTS_HOST_MACHINE_FIXTURE_H
#define QV_TESTS_HOST_MACHINE_FIXTURE_H

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <memory>
#include <string>

#include "host/machine.h"
#include "host/scenario.h"
#include "tovi_sim.h"

namespace qvtest {

// Loads a machine file and runs its set-up on a fresh controller.
inline void set_up(const std::string& text) {
  tovi_sim::reset();
  qvsim::Machine m;
  qvsim::InputError e;
  ASSERT_TRUE(qvsim::parse_machine(text, "m.yaml", &m, &e)) << e.text();
  for (const auto& action : m.setup) action();
}

inline std::unique_ptr<qvsim::Step> step(const std::string& name, const std::string& yaml) {
  return qvsim::step_parsers().at(name)(YAML::Load(yaml));
}

inline std::unique_ptr<qvsim::Expectation> expect(const std::string& name,
                                                  const std::string& yaml) {
  return qvsim::expectation_parsers().at(name)(YAML::Load(yaml));
}

// A machine file that is refused, with the line and a part of the error.
struct BadInput {
  const char* text;
  int line;
  const char* error;
};

inline void expect_refused(const BadInput& c) {
  SCOPED_TRACE(c.text);
  qvsim::Machine m;
  qvsim::InputError e;
  ASSERT_FALSE(qvsim::parse_machine(c.text, "m.yaml", &m, &e));
  EXPECT_EQ(e.line, c.line) << e.text();
  EXPECT_NE(e.what.find(c.error), std::string::npos) << e.text();
}

}  // namespace qvtest

#endif
