// scenario.cpp - scenario reader, the step and expectation registries, and the
// steps themselves.
#include "host/scenario.h"

#include <algorithm>
#include <set>

#include "host/registry.h"

namespace qvsim {
namespace {

// ---- steps ---------------------------------------------------------------------

// wait: N - run N ticks.
class WaitStep : public Step {
 public:
  explicit WaitStep(std::uint32_t ticks) : ticks_(ticks) {}
  StepOutcome run(RunContext& ctx) override { return ctx.run_for(ticks_); }
  std::string describe() const override { return "wait " + std::to_string(ticks_); }
  // The sum is 64-bit, so a long wait cannot wrap it and slip past the budget comparison in
  // check_scenario.
  std::uint64_t ends_at(std::uint64_t at, const RunLimits&) const override { return at + ticks_; }

 private:
  std::uint32_t ticks_;
};

std::unique_ptr<Step> parse_wait(const YAML::Node& v) {
  const std::uint32_t ticks = read_u32(v, "wait");
  // Refuses the upper half of the 32-bit range: 2147483647 passes, 2147483648 throws. Whether the
  // wait fits the budget is left to check_scenario.
  if (ticks > 0x7FFFFFFFu) throw InputFault(v, "wait: at most 2147483647 ticks");
  return std::make_unique<WaitStep>(ticks);
}

// at: TICK - run until the clock reaches TICK.
class AtStep : public Step {
 public:
  explicit AtStep(std::uint32_t tick) : tick_(tick) {}
  StepOutcome run(RunContext& ctx) override { return ctx.run_to(tick_); }
  std::string describe() const override { return "at " + std::to_string(tick_); }
  // A tick the budget cannot reach (one before the start tick is first
  // read after a wrap of the clock) would only end the run as failed.
  std::string check_input(const RunLimits& limits) const override {
    // The distance is taken modulo 2^32, so a tick just before the start becomes a huge number
    // instead of a negative one. With start 1000, tick 1250 is 250 ticks away, while tick 999 is
    // 4294967295 away and fails the comparison below. A distance equal to the budget is accepted.
    const std::uint32_t ticks = ticks_until(limits.start_tick, tick_);
    if (ticks <= limits.budget) return {};
    return "at: tick " + std::to_string(tick_) + " is " + std::to_string(ticks) +
           " ticks after the start tick " + std::to_string(limits.start_tick) +
           ", beyond the tick budget of " + std::to_string(limits.budget);
  }
  std::uint64_t ends_at(std::uint64_t at, const RunLimits& limits) const override {
    // A moment already passed ends the step at once, so the result never falls below `at`. With
    // start 1000, "at 1250" is 250 ticks in; after a wait of 400 the step still ends at 400, not
    // at 250.
    return std::max<std::uint64_t>(at, ticks_until(limits.start_tick, tick_));
  }

 private:
  std::uint32_t tick_;
};

std::unique_ptr<Step> parse_at(const YAML::Node& v) {
  return std::make_unique<AtStep>(read_u32(v, "at"));
}

// idle: - run until the runtime waits for the operator: it has read the keys
// or the touch panel in each of kIdleWindows windows in a row.
class IdleStep : public Step {
 public:
  StepOutcome run(RunContext& ctx) override {
    // The header has no increment because the body sets the count, which can go back to 0. The
    // loop has two exits: enough windows in a row, or a run_for that does not succeed. The second
    // one stops a scenario whose runtime never reads its input.
    for (int windows = 0; windows < kIdleWindows;) {
      // Sampled before the window runs, so the comparison below sees just the reads made inside
      // this window. One read is enough to count it.
      const std::uint64_t reads = ctx.input_reads();
      StepOutcome outcome = ctx.run_for(kIdleWindowTicks);
      if (!outcome.is_ok()) {
        // Only the text gets a prefix; the outcome's kind stays as run_for set it.
        outcome.message = "the runtime did not come to wait for the operator: " + outcome.message;
        return outcome;
      }
      // A window without a read discards the streak. Two windows with reads, one without and then
      // five with reads make 8 windows, or 200 ticks.
      windows = ctx.input_reads() != reads ? windows + 1 : 0;
    }
    return StepOutcome::ok();
  }
  std::string describe() const override { return "idle"; }
  std::uint64_t ends_at(std::uint64_t at, const RunLimits&) const override {
    // This is the least the step can take, 25 * 5 = 125 ticks, and a real run may need more. The
    // first factor is widened so that the product is computed in 64 bits.
    return at + std::uint64_t{kIdleWindowTicks} * kIdleWindows;
  }
};

std::unique_ptr<Step> parse_idle(const YAML::Node& v) {
  // "- idle:" with nothing after it arrives as a null node, as does the default node that
  // idle_scenario passes in. A map with entries is refused, so settings the step would ignore are
  // not silently accepted.
  if (!v.IsNull() && !(v.IsMap() && v.size() == 0))
    throw InputFault(v, "idle: expected nothing or {}");
  return std::make_unique<IdleStep>();
}

// expect: {FIELD: VALUE, ...} - every expectation holds at this moment.
class ExpectStep : public Step {
 public:
  explicit ExpectStep(std::vector<std::unique_ptr<Expectation>> e) : expectations_(std::move(e)) {}
  StepOutcome run(RunContext& ctx) override {
    // Checks in the order the entries were parsed and stops at the first that fails, so the
    // message names one expectation even when several do not hold.
    for (const auto& e : expectations_) {
      std::string found;
      if (!e->check(ctx, &found)) {
        return StepOutcome::expectation_failed(e->describe() + ": " + found);
      }
    }
    return StepOutcome::ok();
  }
  std::string check_input(const RunLimits& limits) const override {
    for (const auto& e : expectations_) {
      const std::string why = e->check_input(limits);
      if (!why.empty()) return why;
    }
    return {};
  }
  bool reads_console_line(const std::string& line) const override {
    return std::any_of(expectations_.begin(), expectations_.end(),
                       [&line](const auto& e) { return e->reads_console_line(line); });
  }
  std::string describe() const override {
    std::string text = "expect";
    for (const auto& e : expectations_) {
      text += ' ';
      text += e->describe();
    }
    return text;
  }

 private:
  std::vector<std::unique_ptr<Expectation>> expectations_;
};

std::unique_ptr<Step> parse_expect(const YAML::Node& v) {
  // An empty map is refused because a step without expectations would succeed without checking
  // anything.
  if (!v.IsMap() || v.size() == 0) {
    throw InputFault(v, "expect: expected a map of expectations, e.g. {console: \"text\"}");
  }
  std::vector<std::unique_ptr<Expectation>> expectations;
  std::set<std::string> seen;
  for (const auto& entry : v) {
    const std::string field = key_text(entry.first);
    const auto parser = expectation_parsers().find(field);
    if (parser == expectation_parsers().end()) {
      throw InputFault(entry.first, "unknown expectation \"" + field + "\"");
    }
    // insert reports false for a name already in the set. The lookup comes first, so an unknown
    // name is reported as unknown even when it is repeated.
    if (!seen.insert(field).second) throw InputFault(entry.first, field + " is given twice");
    expectations.push_back(read_entry(entry.first, entry.second, parser->second));
  }
  return std::make_unique<ExpectStep>(std::move(expectations));
}

// ---- expectations ------------------------------------------------------------------

// What a console expectation that failed could not look at: the lines
// written before the tail the simulated controller keeps.
std::string dropped_note(const RunContext& ctx) {
  // Returns an empty text when nothing was dropped, which lets callers append the note
  // unconditionally.
  const std::uint64_t dropped = ctx.console_dropped();
  if (dropped == 0) return {};
  return "; the " + std::to_string(dropped) +
         " lines before those are no longer kept in memory and cannot be checked (they are in "
         "console.txt)";
}

// console: TEXT - a line of the console contains TEXT.
class ConsoleExpectation : public Expectation {
 public:
  explicit ConsoleExpectation(std::string text) : text_(std::move(text)) {}
  bool check(const RunContext& ctx, std::string* found) const override {
    // Searches all lines still kept, not just those written since the previous step, so an old
    // line can satisfy a later expectation. *found is written only on failure.
    const std::vector<std::string> lines = ctx.console_lines();
    for (const std::string& line : lines) {
      if (line.find(text_) != std::string::npos) return true;
    }
    *found = (lines.empty() ? "the console is empty"
                            : "no console line contains it (" + std::to_string(lines.size()) +
                                  " lines, the last " + quoted(lines.back(), kShownBytes) + ")") +
             dropped_note(ctx);
    return false;
  }
  std::string describe() const override { return "console " + quoted(text_, kShownBytes); }
  bool reads_console_line(const std::string& line) const override {
    // Must stay the same case-sensitive substring test as in check, so that both agree on which
    // lines count.
    return line.find(text_) != std::string::npos;
  }

 private:
  std::string text_;
};

std::unique_ptr<Expectation> parse_console(const YAML::Node& v) {
  return std::make_unique<ConsoleExpectation>(read_text(v, "console"));
}

// console_sequence: [TEXT, ...] - console lines contain the texts in this
// order, each in a line after the line of the text before it.
class ConsoleSequenceExpectation : public Expectation {
 public:
  explicit ConsoleSequenceExpectation(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  bool check(const RunContext& ctx, std::string* found) const override {
    const std::vector<std::string> lines = ctx.console_lines();
    // Each text takes the earliest line that matches, which leaves the most lines for the texts
    // after it. For START, END over the lines "boot", "START", "END", START matches index 1, next
    // becomes 2, and END matches index 2. One line can't serve two texts.
    std::size_t next = 0;  // first line still open for the next text
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      std::size_t at = next;
      while (at < lines.size() && lines[at].find(texts_[i]) == std::string::npos) ++at;
      if (at == lines.size()) {
        *found = "text #" + std::to_string(i + 1) + " " + quoted(texts_[i], kShownBytes) +
                 (i == 0 ? std::string(" is in no line")
                         : " is in no line after " + quoted(texts_[i - 1], kShownBytes) +
                               " (line " + std::to_string(next) + ")") +
                 " of " + std::to_string(lines.size()) + dropped_note(ctx);
        return false;
      }
      next = at + 1;
    }
    return true;
  }
  std::string describe() const override {
    // front() needs at least one text; parse_console_sequence ensures that by refusing an empty
    // list.
    return "console_sequence of " + std::to_string(texts_.size()) + " texts from " +
           quoted(texts_.front(), kShownBytes);
  }
  bool reads_console_line(const std::string& line) const override {
    // Order plays no part here: a line counts as soon as it holds one of the texts.
    return std::any_of(texts_.begin(), texts_.end(),
                       [&line](const std::string& t) { return line.find(t) != std::string::npos; });
  }

 private:
  std::vector<std::string> texts_;
};

std::unique_ptr<Expectation> parse_console_sequence(const YAML::Node& v) {
  if (!v.IsSequence() || v.size() == 0) {
    throw InputFault(v, "console_sequence: expected a list of texts, e.g. [\"START\", \"END\"]");
  }
  std::vector<std::string> texts;
  for (const YAML::Node& item : v) texts.push_back(read_text(item, "console_sequence"));
  return std::make_unique<ConsoleSequenceExpectation>(std::move(texts));
}

// ---- reader --------------------------------------------------------------------------

ScenarioStep read_step(const YAML::Node& item) {
  // Requiring exactly one key also makes the dereference of begin() below valid.
  if (!item.IsMap() || item.size() != 1) {
    throw InputFault(item, "a step is a map of one key, e.g. \"- wait: 125\"");
  }
  const auto entry = *item.begin();
  const std::string name = key_text(entry.first);
  const auto parser = step_parsers().find(name);
  if (parser == step_parsers().end()) {
    throw InputFault(entry.first, "unknown step \"" + name + "\"");
  }
  // Keeps the line of the key, which check_scenario puts into its errors.
  return {line_of(entry.first), read_entry(entry.first, entry.second, parser->second)};
}

void read_scenario(const YAML::Node& root, Scenario* out) {
  // Filled locally and moved to *out at the end, so a fault thrown midway leaves the caller's
  // scenario untouched.
  Scenario s;
  std::set<std::string> seen;
  for (const auto& entry : root) {
    const std::string key = key_text(entry.first);
    if (!seen.insert(key).second) throw InputFault(entry.first, key + " is given twice");
    if (key == "ticks") {
      // The range check runs before the cast, so the value always fits 32 bits. Without this key
      // the default budget stays.
      s.ticks = read_entry(entry.first, entry.second, [](const YAML::Node& v) {
        return static_cast<std::uint32_t>(read_range(v, "ticks", 1, kMaxTickBudget));
      });
    } else if (key == "steps") {
      // A bare "steps:" is allowed and gives an empty list; the sequence check below would refuse
      // the null node.
      if (entry.second.IsNull()) continue;
      if (!entry.second.IsSequence()) throw InputFault(entry.second, "steps: expected a list");
      for (const YAML::Node& item : entry.second) s.steps.push_back(read_step(item));
    } else {
      throw InputFault(entry.first, "unknown scenario setting \"" + key + "\" (ticks, steps)");
    }
  }
  *out = std::move(s);
}

}  // namespace

const std::map<std::string, StepParser>& step_parsers() { return registry().steps; }

const std::map<std::string, ExpectationParser>& expectation_parsers() {
  return registry().expectations;
}

void add_core_steps(Registry& r) {
  // insert does not replace rows, so a name already registered keeps its earlier parser.
  r.steps.insert(
      {{"wait", parse_wait}, {"at", parse_at}, {"idle", parse_idle}, {"expect", parse_expect}});
  r.expectations.insert({{"console", parse_console}, {"console_sequence", parse_console_sequence}});
}

bool load_scenario(const std::string& path, Scenario* out, InputError* error) {
  return read_guarded(
      path, error, [&] { return load_map_file(path); },
      [&](const YAML::Node& n) { read_scenario(n, out); });
}

// Shares read_scenario with load_scenario; the two differ only in where the root node comes from
// and in the name used for errors.
bool parse_scenario(const std::string& text, const std::string& name, Scenario* out,
                    InputError* error) {
  return read_guarded(
      name, error, [&] { return load_map_text(text); },
      [&](const YAML::Node& n) { read_scenario(n, out); });
}

// Unsigned subtraction gives the right count across a wrap: from 4294967290 to 5 is 11 ticks.
// Equal ticks give 0, not a full turn of the clock.
std::uint32_t ticks_until(std::uint32_t start, std::uint32_t tick) { return tick - start; }

TickPlan plan_run(std::uint64_t used, std::uint32_t budget, std::uint64_t target) {
  // The guard keeps the subtraction from underflowing once the budget is used up.
  const std::uint64_t left = used >= budget ? 0 : budget - used;
  const std::uint64_t distance = target > used ? target - used : 0;
  // Landing exactly on the budget does not exceed it. With 900 of 1000 ticks used, target 1200
  // gives {100, true}, target 1000 gives {100, false} and target 500 gives {0, false}. Both casts
  // are lossless, since left is at most budget and distance is at most left when it is returned.
  if (distance > left) return {static_cast<std::uint32_t>(left), true};
  return {static_cast<std::uint32_t>(distance), false};
}

TickPlan plan_ticks(std::uint32_t start, std::uint32_t budget, std::uint32_t now,
                    std::uint32_t target) {
  // Clock values can't be compared directly after a wrap, so both are first turned into distances
  // from start. With start 4294967290, now 4 and target 14, used is 10 and the target is 20, which
  // leaves 10 ticks to run.
  return plan_run(ticks_until(start, now), budget, ticks_until(start, target));
}

bool check_scenario(const Scenario& s, const std::string& name, const RunLimits& limits,
                    InputError* error) {
  std::uint64_t at = 0;  // ticks from the start when the step begins, at the earliest
  for (const ScenarioStep& step : s.steps) {
    std::string why = step.step->check_input(limits);
    const std::uint64_t end = step.step->ends_at(at, limits);
    // The step's own complaint takes precedence over the budget message. With a budget of 300,
    // "wait 200" ends at 200 and a following idle at 325, so idle is reported. The ends are lower
    // bounds, so a scenario that passes can still run out of ticks. The budget comes from limits;
    // s.ticks is not read here.
    if (why.empty() && end > limits.budget) {
      why = step.step->describe() + ": the steps up to here take at least " + std::to_string(end) +
            " ticks, beyond the tick budget of " + std::to_string(limits.budget);
    }
    if (!why.empty()) {
      *error = {name, step.line, why};
      return false;
    }
    at = end;
  }
  return true;
}

Scenario idle_scenario(const std::string& shot) {
  Scenario s;
  s.steps.push_back({0, parse_idle(YAML::Node())});
  // "shot" is not among the rows add_core_steps adds, so it must be registered before this call;
  // otherwise at() throws std::out_of_range.
  s.steps.push_back({0, step_parsers().at("shot")(YAML::Node(shot))});
  return s;
}

}  // namespace qvsim
