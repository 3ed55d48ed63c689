// scenario.h - scenarios: a tick budget and a list of timed steps.
//
//   ticks: 2000            # budget of the whole run (default 10000)
//   steps:
//     - wait: 125          # run 125 ticks
//     - at: 2250           # run until the clock reaches tick 2250
//     - expect: {console: "READY"}
//
// Each step is a map of one key. The key names a parser in the step registry
// (step_parsers); `expect` takes a map whose keys name parsers in the
// expectation registry (expectation_parsers). A new step or expectation is one
// parser function and one row in its table; the step it makes acts on the
// simulation only through RunContext.
#ifndef QV_HOST_SCENARIO_H
#define QV_HOST_SCENARIO_H

#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/yaml_read.h"

namespace qvsim {

constexpr std::uint32_t kDefaultTickBudget = 10000;

// How a step ended.
struct StepOutcome {
  enum class Kind { kOk, kExpectationFailed, kRunFailed };
  Kind kind = Kind::kOk;
  std::string message;  // what went wrong

  static StepOutcome ok() { return {}; }
  static StepOutcome expectation_failed(std::string m) {
    return {Kind::kExpectationFailed, std::move(m)};
  }
  static StepOutcome run_failed(std::string m) { return {Kind::kRunFailed, std::move(m)}; }
  bool is_ok() const { return kind == Kind::kOk; }
};

// What steps may do to the simulation; the runner implements it.
class RunContext {
 public:
  virtual ~RunContext() = default;
  virtual std::uint32_t clock() const = 0;
  // Lets the simulation run until the clock reaches tick (wrap-aware: a tick
  // up to 2^31 behind the clock counts as reached) within the tick budget.
  virtual StepOutcome run_to(std::uint32_t tick) = 0;
  // Lines of the console text so far.
  virtual std::vector<std::string> console_lines() const = 0;
  // Folder for the files a step writes (screenshots).
  virtual std::string out_dir() const { return "."; }
};

class Expectation {
 public:
  virtual ~Expectation() = default;
  // True when it holds now; otherwise *found says what was seen instead.
  virtual bool check(const RunContext& ctx, std::string* found) const = 0;
  // What is expected, e.g. console "READY".
  virtual std::string describe() const = 0;
};

// A text in double quotes for describe() and *found: quotes and backslashes
// escaped, a line break as \n, other control bytes and bytes from 0x7F on as
// \xHH; a text longer than max_shown bytes is cut there and followed by "...".
std::string quoted(std::string_view text, std::size_t max_shown = std::string_view::npos);

class Step {
 public:
  virtual ~Step() = default;
  virtual StepOutcome run(RunContext& ctx) = 0;
  // The step as written, e.g. wait 125.
  virtual std::string describe() const = 0;
};

struct ScenarioStep {
  int line = 0;  // where the step is written
  std::unique_ptr<Step> step;
};

struct Scenario {
  std::uint32_t ticks = kDefaultTickBudget;
  std::vector<ScenarioStep> steps;
};

// Parsers get the value of their key and throw InputFault when it is wrong.
using StepParser = std::function<std::unique_ptr<Step>(const YAML::Node& value)>;
using ExpectationParser = std::function<std::unique_ptr<Expectation>(const YAML::Node& value)>;
const std::map<std::string, StepParser>& step_parsers();
const std::map<std::string, ExpectationParser>& expectation_parsers();

// Reads a scenario file; false with the error otherwise.
bool load_scenario(const std::string& path, Scenario* out, InputError* error);
// Same, from text (tests); name stands for the file in errors.
bool parse_scenario(const std::string& text, const std::string& name, Scenario* out,
                    InputError* error);

// Budget arithmetic of run_to: from the clock now towards target, with a
// budget of `budget` ticks counted from tick `start`: how many ticks to run,
// and whether reaching target would pass the budget (then run is what is left).
struct TickPlan {
  std::uint32_t run = 0;
  bool exceeds = false;
};
TickPlan plan_ticks(std::uint32_t start, std::uint32_t budget, std::uint32_t now,
                    std::uint32_t target);

}  // namespace qvsim

#endif
