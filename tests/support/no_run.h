// no_run.h - a run context for checking host steps and expectations against
// the simulated controller without running a runtime.
#ifndef QV_TESTS_SUPPORT_NO_RUN_H
#define QV_TESTS_SUPPORT_NO_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/scenario.h"
#include "tovi_sim.h"

// The clock is the simulated controller's; runs end at once, the console is empty.
class NoRun : public qvsim::RunContext {
 public:
  std::uint32_t clock() const override { return tovi_sim::clock(); }
  qvsim::StepOutcome run_to(std::uint32_t) override { return qvsim::StepOutcome::ok(); }
  std::vector<std::string> console_lines() const override { return {}; }
};

#endif
