// scenario.h - scenarios: a tick budget and a list of timed steps.
//
//   ticks: 2000            # budget of the whole run (default 10000)
//   steps:
//     - wait: 125          # run 125 ticks
//     - at: 2250           # run until the clock reaches tick 2250
//     - idle:              # run until the runtime waits for the operator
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
// The largest budget: about an hour of the controller's time, which the
// simulation runs within minutes.
constexpr std::uint32_t kMaxTickBudget = 450000;
// The idle step: the runtime has read the keys or the touch panel in each of
// kIdleWindows windows of kIdleWindowTicks ticks in a row (one second).
constexpr std::uint32_t kIdleWindowTicks = 25;
constexpr int kIdleWindows = 5;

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

// The last press a key step made: the key and the ticks of its press and
// of its release.
struct KeyStroke {
  std::uint16_t code = 0;  // 0: none yet
  std::uint32_t press = 0;
  std::uint32_t release = 0;
};

// What steps may do to the simulation; the runner implements it.
class RunContext {
 public:
  virtual ~RunContext() = default;
  virtual std::uint32_t clock() const = 0;
  // Lets the simulation run until the clock reaches tick within the tick
  // budget. The tick is taken as the first moment from the start of the run
  // when the clock reads it (the clock may wrap on the way); a moment
  // already passed is reached.
  virtual StepOutcome run_to(std::uint32_t tick) = 0;
  // Lets the simulation run for ticks more, within the budget.
  virtual StepOutcome run_for(std::uint32_t ticks) { return run_to(clock() + ticks); }
  // Lines of the console text kept in memory (its tail; see console_dropped).
  virtual std::vector<std::string> console_lines() const = 0;
  // Lines of the console text no longer kept in memory (console.txt has them).
  virtual std::uint64_t console_dropped() const { return 0; }
  // Folder for the files a step writes (screenshots).
  virtual std::string out_dir() const { return "."; }
  // How often the runtime has read the keys or the touch panel so far.
  virtual std::uint64_t input_reads() const { return 0; }
  // The last press of a key step of this run, kept for the next; null when
  // the context keeps none.
  virtual KeyStroke* last_key_stroke() { return nullptr; }
};

// What a step may check before anything runs, with the simulated controller
// set up as the machine file says: the clock at the start, the budget, the
// unit's screen (0 x 0: not known) and the card drives that have a folder.
struct RunLimits {
  std::uint32_t start_tick = 0;
  std::uint32_t budget = 0;
  int screen_width = 0;
  int screen_height = 0;
  std::string drive_folders = "";  // "A", "B", "AB" or ""
};

class Expectation {
 public:
  virtual ~Expectation() = default;
  // True when it holds now; otherwise *found says what was seen instead.
  virtual bool check(const RunContext& ctx, std::string* found) const = 0;
  // What is expected, e.g. console "READY".
  virtual std::string describe() const = 0;
  // Before the run: empty when it can be checked, else why not (bad input).
  virtual std::string check_input(const RunLimits&) const { return {}; }
  // True when it looks for its text in console lines and this line holds it.
  virtual bool reads_console_line(const std::string&) const { return false; }
};

class Step {
 public:
  virtual ~Step() = default;
  virtual StepOutcome run(RunContext& ctx) = 0;
  // The step as written, e.g. wait 125.
  virtual std::string describe() const = 0;
  // Before the run: empty when the step can run, else why not (bad input).
  virtual std::string check_input(const RunLimits&) const { return {}; }
  // The ticks from the start of the run when the step ends at the earliest,
  // when it starts `at` ticks from the start.
  virtual std::uint64_t ends_at(std::uint64_t at, const RunLimits&) const { return at; }
  // True when the step has an expectation that reads_console_line.
  virtual bool reads_console_line(const std::string&) const { return false; }
  // The name of the file the step writes in the --out folder; empty for none.
  virtual std::string out_file() const { return {}; }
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

// Checks every step of a scenario before the run, and that the steps fit
// the budget; false with the first problem as "file:line: what".
bool check_scenario(const Scenario& s, const std::string& name, const RunLimits& limits,
                    InputError* error);

// The scenario of a run without one: power on, run until the runtime waits
// for the operator, and save the screen as `shot`.
Scenario idle_scenario(const std::string& shot);

// Budget arithmetic of run_to: with a budget of `budget` ticks counted from
// tick `start`, from the clock now towards target (its first moment from
// start): how many ticks to run, and whether reaching target would pass the
// budget (then run is what is left). plan_run does the same on ticks counted
// from the start (`used` so far, `target` to reach), which never wrap.
struct TickPlan {
  std::uint32_t run = 0;
  bool exceeds = false;
};
TickPlan plan_ticks(std::uint32_t start, std::uint32_t budget, std::uint32_t now,
                    std::uint32_t target);
TickPlan plan_run(std::uint64_t used, std::uint32_t budget, std::uint64_t target);
// Ticks from start until the clock first reads tick.
std::uint32_t ticks_until(std::uint32_t start, std::uint32_t tick);

}  // namespace qvsim

#endif
