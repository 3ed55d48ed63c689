// family_cnc_state.cpp - the running state of the CNC paths and the answers
// injected into CNC calls, in the cnc machine key and the cnc steps and
// expectations.
//
// Machine key (inside cnc:; an entry without path holds for every path):
//   cnc:
//     state:
//       - {position: absolute, axis: 1, value: 12500}   # also machine, relative, distance
//       - {run: acts, value: 1200, path: 2}   # acts, actf, seqnum, program, main_program
//       - {load: 0, axis: 1, value: 3641}     # load kind 0..2 of an axis
//       - {adcnv: 1, number: 5, value: -40}   # A/D type 0..9, number 0..255
//       - {gcode: 1, code: G17, flag: 0x80, block: 1}   # type 0..199, block 0..2 (default 1)
//       - {command: 0, address: X, value: 123, decimals: 1, flag: 0x30, block: 1}  # type 0..29
//     answers:                       # calls that answer a code instead
//       - {call: absolute, code: 5, path: 1, calls: 1, skip: 0, ticks: 0, detail: 0}
//   Answer calls: absolute, machine, relative, distance, acts, actf, rdseqnum,
//   rdprgnum, loadtorq, adcnv, rdgcode, rdcommand, statinfo, sysinfo, alarm2.
//   calls, ticks: how long the answer lasts (0: no limit); skip: calls it lets
//   pass first.
// Steps (path defaults to 1): the state entries, and
//   - cnc: {answer: {call: acts, code: -1, calls: 3}}
// Expectation: cnc: with a state entry's form - the CNC holds it now.
#include "host/family_cnc_state.h"

#include <cstdio>
#include <map>

#include "host/yaml_read.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

using tovi_sim::CncPosition;
using tovi_sim::CncRunValue;

// Serves both directions: read_name turns the file's word into the enum value and name_of turns it
// back for messages. The map is built on the first call and kept.
const std::map<std::string, CncPosition>& position_names() {
  static const std::map<std::string, CncPosition> names = {{"absolute", CncPosition::kAbsolute},
                                                           {"machine", CncPosition::kMachine},
                                                           {"relative", CncPosition::kRelative},
                                                           {"distance", CncPosition::kDistance}};
  return names;
}

// A word added here is at once accepted by the parser, listed in its error message and used in
// descriptions.
const std::map<std::string, CncRunValue>& run_names() {
  static const std::map<std::string, CncRunValue> names = {
      {"acts", CncRunValue::kSpindleSpeed},
      {"actf", CncRunValue::kFeed},
      {"seqnum", CncRunValue::kSequence},
      {"program", CncRunValue::kProgram},
      {"main_program", CncRunValue::kMainProgram}};
  return names;
}

// The match is exact, so case matters. On a miss the error lists the map's keys, which std::map
// yields in alphabetical order: absolute, distance, machine, relative.
template <typename T>
T read_name(const YAML::Node& v, const std::string& what, const std::map<std::string, T>& names) {
  const std::string text = read_text(v, what);
  const auto it = names.find(text);
  if (it == names.end()) {
    std::string known;
    for (const auto& [name, value] : names) known += (known.empty() ? "" : ", ") + name;
    throw InputFault(v, what + ": expected one of " + known + ", got " + excerpt(text));
  }
  return it->second;
}

// Searches the map by value. The "?" is a fallback for a value without a name; StateTarget gets
// its values from these same maps, and its defaults are in them too.
template <typename T>
std::string name_of(T value, const std::map<std::string, T>& names) {
  for (const auto& [name, v] : names) {
    if (v == value) return name;
  }
  return "?";
}

// Narrowing to 16 unsigned bits first stops sign extension: a flag stored as -32768 prints as
// 0x8000, not 0xFFFF8000. At most four digits follow the prefix, so the buffer is ample.
std::string hex(std::int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(static_cast<std::uint16_t>(v)));
  return buf;
}

// ---- running-state items ------------------------------------------------------------------

struct StateTarget {
  // Selects which of the fields below carry meaning; the others keep their defaults. The switches
  // in this struct handle kCommand in their default branch, so a new kind without its own case
  // would be treated as a command.
  enum class Kind { kPosition, kRun, kLoad, kAdcnv, kGcode, kCommand } kind = Kind::kPosition;
  int path = 1;  // 0: every path (machine file)
  CncPosition position = CncPosition::kAbsolute;
  CncRunValue run = CncRunValue::kSpindleSpeed;
  int number = 0;  // load kind, A/D type, G code or command type
  int axis = 0;    // position and load axis, A/D number
  int block = 1;
  // Kept at 32 bits for every kind. Load and A/D values are limited to 16 bits while parsing and
  // narrowed when they are set or compared.
  std::int32_t value = 0;
  tovi_sim::CncGcode gcode;
  tovi_sim::CncCommand command;

  // Used for descriptions and inside error messages. The path is named only above 1, so both path
  // 1 and the every-path value 0 are left out: load 0 of axis 1 on path 2 reads "load 0 axis 1
  // path 2 = 3641".
  std::string text() const {
    const std::string on = path > 1 ? " path " + std::to_string(path) : "";
    switch (kind) {
      case Kind::kPosition:
        return name_of(position, position_names()) + " axis " + std::to_string(axis) + on +
               " = " + std::to_string(value);
      case Kind::kRun:
        return name_of(run, run_names()) + on + " = " + std::to_string(value);
      case Kind::kLoad:
        return "load " + std::to_string(number) + " axis " + std::to_string(axis) + on + " = " +
               std::to_string(value);
      case Kind::kAdcnv:
        return "adcnv " + std::to_string(number) + " number " + std::to_string(axis) + on +
               " = " + std::to_string(value);
      case Kind::kGcode:
        return "gcode " + std::to_string(number) + " block " + std::to_string(block) + on +
               " = \"" + gcode.code + "\" flag " + hex(gcode.flag);
      default:
        return "command " + std::to_string(number) + " block " + std::to_string(block) + on +
               " = " + command_text(command);
    }
  }

  // "X123 decimals 1 flag 0x30" (the type's own letter when none is given).
  std::string command_text(const tovi_sim::CncCommand& c) const {
    // std::string(1, ...) turns the letter into a string, so that + joins text. The fallback
    // letter depends on this target's number, so c must be a command of that same type.
    return std::string(1, c.address != 0 ? c.address : tovi_sim::cnc_command_letter(number)) +
           std::to_string(c.value) + " decimals " + std::to_string(c.decimals) + " flag " +
           hex(c.flag);
  }

  // Empty when the machine set up has the path and axis, else why not.
  std::string check() const {
    if (path > tovi_sim::cnc_path_count()) return "cnc: no path " + std::to_string(path);
    // Only these two kinds use the axis field as an axis. For adcnv it holds the A/D number, which
    // must not be compared with the axis count.
    if (kind != Kind::kPosition && kind != Kind::kLoad) return {};
    // Path 0 walks over all paths of the machine, any other path only over itself. With path 0 and
    // axis 5, a machine whose path 1 has 5 axes and path 2 has 4 is reported for path 2.
    for (int p = path == 0 ? 1 : path; p <= (path == 0 ? tovi_sim::cnc_path_count() : path); ++p) {
      if (axis > tovi_sim::cnc_axes(p)) {
        return "cnc: " + text() + ": path " + std::to_string(p) + " has " +
               std::to_string(tovi_sim::cnc_axes(p)) + " axes";
      }
    }
    return {};
  }

  // Passes on the simulator's own verdict: StateStep turns false into a failed run, while the
  // machine set-up ignores it.
  bool apply() const {
    switch (kind) {
      case Kind::kPosition:
        return tovi_sim::cnc_set_position(path, position, axis, value);
      case Kind::kRun:
        return tovi_sim::cnc_set_run_value(path, run, value);
      case Kind::kLoad:
        // The parser has already held the value to -32768..32767, so this narrowing, like the one
        // for adcnv, changes nothing.
        return tovi_sim::cnc_set_load(path, number, axis, static_cast<std::int16_t>(value));
      case Kind::kAdcnv:
        return tovi_sim::cnc_set_adcnv(path, number, axis, static_cast<std::int16_t>(value));
      case Kind::kGcode:
        return tovi_sim::cnc_set_gcode(path, number, block, gcode);
      default:
        return tovi_sim::cnc_set_command(path, number, block, command);
    }
  }

  // True when the CNC holds the item now; else *found says what it holds.
  bool holds(std::string* found) const {
    // One comparison for every kind: now is the optional value read back, want the value of the
    // entry and shown the text for a mismatch. A missing value is reported as a missing path. The
    // types compared differ by kind, hence the auto parameters.
    const auto same = [&](auto now, auto want, const std::string& shown) {
      if (!now) {
        *found = "no path " + std::to_string(path);
        return false;
      }
      if (*now == want) return true;
      *found = "it holds " + shown;
      return false;
    };
    switch (kind) {
      case Kind::kPosition: {
        const auto now = tovi_sim::cnc_position(path, position, axis);
        // The shown text is built before same() looks at now, so it needs its own test before the
        // dereference. The other cases do likewise.
        return same(now, value, now ? std::to_string(*now) : "");
      }
      case Kind::kRun: {
        const auto now = tovi_sim::cnc_run_value(path, run);
        return same(now, value, now ? std::to_string(*now) : "");
      }
      case Kind::kLoad: {
        const auto now = tovi_sim::cnc_load(path, number, axis);
        // Narrowed just as apply() does it, so that an entry used as a step and then as an
        // expectation compares alike.
        return same(now, static_cast<std::int16_t>(value), now ? std::to_string(*now) : "");
      }
      case Kind::kAdcnv: {
        const auto now = tovi_sim::cnc_adcnv(path, number, axis);
        return same(now, static_cast<std::int16_t>(value), now ? std::to_string(*now) : "");
      }
      case Kind::kGcode: {
        const auto now = tovi_sim::cnc_gcode(path, number, block);
        return same(now, gcode, now ? "\"" + now->code + "\" flag " + hex(now->flag) : "");
      }
      default: {
        const auto now = tovi_sim::cnc_command(path, number, block);
        // command_text puts in the type's own letter when the held address is 0, so a mismatch
        // always shows a letter as it does in text().
        return same(now, command, now ? command_text(*now) : "");
      }
    }
  }
};

// Used to count the kinds in an entry and to recognise one in is_cnc_state_target. A new kind also
// needs its name in the field list of read_state_target and a branch in the chain there.
constexpr const char* kStateKinds[] = {"position", "run", "load", "adcnv", "gcode", "command"};
constexpr char kStateExample[] = "{position: absolute, axis: 1, value: 1250}";

// Reads one entry for the machine key, the steps and the expectations. The caller gives the
// highest path allowed and the path meant when none is written: 0 for the machine key, 1 for steps
// and expectations.
StateTarget read_state_target(const YAML::Node& v, const std::string& what, int paths,
                              int default_path) {
  check_fields(v, what,
               {"position", "run", "load", "adcnv", "gcode", "command", "axis", "number", "value",
                "block", "code", "flag", "address", "decimals", "path"},
               kStateExample);
  StateTarget t;
  int kinds = 0;
  // A node tests true when its key is present, whatever its value, so "load: 0" counts as a kind.
  for (const char* k : kStateKinds) kinds += v[k] ? 1 : 0;
  if (kinds != 1) {
    throw InputFault(v, what + ": give one of position, run, load, adcnv, gcode and command");
  }
  // An explicit path starts at 1, so 0 can come only from the caller's default. For steps and
  // expectations the limit is the simulator's maximum, and check() later compares the path with
  // the machine's real count.
  t.path = v["path"] ? static_cast<int>(read_range(v["path"], what + " path", 1, paths))
                     : default_path;
  // Returns the node, so that a required key can be tested and read in one expression.
  const auto need = [&](const char* key) {
    if (!v[key]) throw InputFault(v, what + ": " + key + " is missing");
    return v[key];
  };
  // check_fields accepts the fields of all kinds together; this narrows them to those of the kind
  // chosen. For example, {run: acts, value: 1200, axis: 1} is refused because of axis. The path is
  // not in the list, as every kind may have one.
  const auto allow_only = [&](std::initializer_list<const char*> allowed) {
    for (const char* key : {"axis", "number", "value", "block", "code", "flag", "address",
                            "decimals"}) {
      bool ok = false;
      // Building a string makes this a comparison of text; two bare char pointers would compare
      // addresses.
      for (const char* a : allowed) ok = ok || std::string(a) == key;
      if (!ok && v[key]) throw InputFault(v[key], what + ": " + key + " does not belong here");
    }
  };
  // For the kinds that are stored in 16 bits. An out-of-range number is refused here instead of
  // being cut short by the cast in apply().
  const auto value16 = [&] {
    return static_cast<std::int32_t>(read_range(need("value"), what + " value", -32768, 32767));
  };
  const auto block = [&] {
    return v["block"] ? static_cast<int>(read_range(v["block"], what + " block", 0,
                                                    tovi_sim::kCncBlocks - 1))
                      : 1;
  };
  // Takes the flag as an unsigned bit pattern and keeps the bits in a signed field: 0x8000 becomes
  // -32768, and hex() turns it back. A missing flag becomes 0, in expectations as well, where 0 is
  // then part of the value wanted.
  const auto flag = [&] {
    return v["flag"] ? static_cast<std::int16_t>(static_cast<std::uint16_t>(
                           read_range(v["flag"], what + " flag", 0, 0xFFFF)))
                     : std::int16_t{0};
  };
  // Exactly one kind key is present at this point, so the order of the branches does not matter
  // and the last else can only be command.
  if (v["position"]) {
    allow_only({"axis", "value"});
    t.kind = StateTarget::Kind::kPosition;
    t.position = read_name(v["position"], what + " position", position_names());
    // This bound is the simulator's maximum. Whether the path really has the axis is tested in
    // check(), when the machine is known.
    t.axis = static_cast<int>(read_range(need("axis"), what + " axis", 1, tovi_sim::kCncMaxAxes));
    t.value = read_i32(need("value"), what + " value");
  } else if (v["run"]) {
    allow_only({"value"});
    t.kind = StateTarget::Kind::kRun;
    t.run = read_name(v["run"], what + " run", run_names());
    t.value = read_i32(need("value"), what + " value");
  } else if (v["load"]) {
    allow_only({"axis", "value"});
    t.kind = StateTarget::Kind::kLoad;
    t.number = static_cast<int>(read_range(v["load"], what + " load", 0, tovi_sim::kCncLoadKinds - 1));
    t.axis = static_cast<int>(read_range(need("axis"), what + " axis", 1, tovi_sim::kCncMaxAxes));
    t.value = value16();
  } else if (v["adcnv"]) {
    allow_only({"number", "value"});
    t.kind = StateTarget::Kind::kAdcnv;
    t.number =
        static_cast<int>(read_range(v["adcnv"], what + " adcnv", 0, tovi_sim::kCncAdcnvTypes - 1));
    // The A/D number shares the axis field; the A/D type is in number.
    t.axis = static_cast<int>(
        read_range(need("number"), what + " number", 0, tovi_sim::kCncAdcnvNumbers - 1));
    t.value = value16();
  } else if (v["gcode"]) {
    allow_only({"block", "code", "flag"});
    t.kind = StateTarget::Kind::kGcode;
    t.number =
        static_cast<int>(read_range(v["gcode"], what + " gcode", 0, tovi_sim::kCncGcodeTypes - 1));
    t.block = block();
    t.gcode.code = read_text(need("code"), what + " code");
    if (t.gcode.code.size() > 7) throw InputFault(v["code"], what + " code: at most 7 characters");
    t.gcode.flag = flag();
  } else {
    allow_only({"block", "address", "value", "decimals", "flag"});
    t.kind = StateTarget::Kind::kCommand;
    t.number = static_cast<int>(
        read_range(v["command"], what + " command", 0, tovi_sim::kCncCommandTypes - 1));
    t.block = block();
    if (v["address"]) {
      const std::string a = read_text(v["address"], what + " address");
      // Accepts one visible ASCII character, so a space is refused. A byte beyond ASCII fails
      // whether char is signed or not: it is either negative or above 0x7E.
      if (a.size() != 1 || a[0] < 0x21 || a[0] > 0x7E) {
        throw InputFault(v["address"], what + " address: one letter");
      }
      t.command.address = a[0];
    }
    t.command.value = read_i32(need("value"), what + " value");
    t.command.decimals = v["decimals"] ? read_i32(v["decimals"], what + " decimals") : 0;
    t.command.flag = flag();
  }
  return t;
}

// ---- answers -------------------------------------------------------------------------------

tovi_sim::CncCallFault read_answer(const YAML::Node& v, const std::string& what, int paths) {
  check_fields(v, what, {"call", "code", "path", "calls", "skip", "ticks", "detail"},
               "{call: absolute, code: 5, calls: 1}");
  // Optional keys that are absent leave the defaults of CncCallFault in place.
  tovi_sim::CncCallFault f;
  if (!v["call"]) throw InputFault(v, what + ": call is missing");
  f.call = read_text(v["call"], what + " call");
  // The simulator is asked for the names it knows, so a misspelt call fails while parsing instead
  // of becoming an answer that no call ever takes.
  if (!tovi_sim::cnc_fault_call_known(f.call)) {
    throw InputFault(v["call"], what + " call: no simulated CNC call " + excerpt(f.call));
  }
  if (!v["code"]) throw InputFault(v, what + ": code is missing");
  f.code = static_cast<std::int16_t>(read_range(v["code"], what + " code", -32768, 32767));
  // The range above includes 0, so it has to be refused separately.
  if (f.code == 0) throw InputFault(v["code"], what + " code: 0 is no failure");
  if (v["path"]) f.path = static_cast<int>(read_range(v["path"], what + " path", 1, paths));
  if (v["calls"]) f.calls = read_u32(v["calls"], what + " calls");
  if (v["skip"]) f.skip = read_u32(v["skip"], what + " skip");
  if (v["ticks"]) f.ticks = read_u32(v["ticks"], what + " ticks");
  if (v["detail"]) {
    f.detail = static_cast<std::int16_t>(read_range(v["detail"], what + " detail", -32768, 32767));
  }
  return f;
}

// Leaves out a path or call count of 0, and does not mention skip, ticks or detail. Calls acts
// with code -1 and 3 calls give "answer acts -1 calls 3".
std::string answer_text(const tovi_sim::CncCallFault& f) {
  std::string t = "answer " + f.call + " " + std::to_string(f.code);
  if (f.path != 0) t += " path " + std::to_string(f.path);
  if (f.calls != 0) t += " calls " + std::to_string(f.calls);
  return t;
}

// ---- steps and expectations -------------------------------------------------------------------

class StateStep : public Step {
 public:
  explicit StateStep(StateTarget t) : t_(std::move(t)) {}
  StepOutcome run(RunContext&) override {
    if (!t_.apply()) return StepOutcome::run_failed("cnc: " + t_.text() + ": no such path");
    return StepOutcome::ok();
  }
  std::string describe() const override { return "cnc " + t_.text(); }
  // Finds a path or axis the machine lacks and explains it in full, whereas run() has only the
  // setter's true or false to go by.
  std::string check_input(const RunLimits&) const override { return t_.check(); }

 private:
  StateTarget t_;
};

// Injects a copy of the stored answer and reports success at once; the effect shows in later CNC
// calls, not in this step.
class AnswerStep : public Step {
 public:
  explicit AnswerStep(tovi_sim::CncCallFault f) : f_(std::move(f)) {}
  StepOutcome run(RunContext&) override {
    tovi_sim::cnc_inject_call(f_);
    return StepOutcome::ok();
  }
  std::string describe() const override { return "cnc " + answer_text(f_); }
  std::string check_input(const RunLimits&) const override {
    // An answer with path 0 passes, as 0 is not above any count; the parser itself accepts only 1
    // and up for a written path.
    if (f_.path > tovi_sim::cnc_path_count()) return "cnc: no path " + std::to_string(f_.path);
    return {};
  }

 private:
  tovi_sim::CncCallFault f_;
};

// Uses the same StateTarget as StateStep, so the form that sets an item also checks it. It only
// reads the CNC through holds().
class StateExpectation : public Expectation {
 public:
  explicit StateExpectation(StateTarget t) : t_(std::move(t)) {}
  bool check(const RunContext&, std::string* found) const override { return t_.holds(found); }
  std::string describe() const override { return "cnc " + t_.text(); }
  std::string check_input(const RunLimits&) const override { return t_.check(); }

 private:
  StateTarget t_;
};

}  // namespace

// Parses both lists completely before adding one set-up action, so an error in any entry means
// that nothing is queued.
void read_cnc_state_keys(const YAML::Node& cnc, int paths, Machine* m) {
  std::vector<StateTarget> items;
  if (const YAML::Node list = cnc["state"]) {
    if (!list.IsSequence()) throw InputFault(list, "cnc state: expected a list of entries");
    // The default path 0 makes an entry without a path hold for every path.
    for (const YAML::Node& e : list) items.push_back(read_state_target(e, "cnc state", paths, 0));
  }
  std::vector<tovi_sim::CncCallFault> answers;
  if (const YAML::Node list = cnc["answers"]) {
    if (!list.IsSequence()) throw InputFault(list, "cnc answers: expected a list of entries");
    for (const YAML::Node& e : list) answers.push_back(read_answer(e, "cnc answers", paths));
  }
  // Axes are known once the cnc key's own setup has run: a position or load
  // of an axis a path lacks is kept but never reported.
  if (items.empty() && answers.empty()) return;
  // Both lists are captured by value, as the action outlives this call. States are set first, in
  // file order, and the answers are injected after them.
  m->setup.push_back([items, answers] {
    for (const StateTarget& t : items) t.apply();
    for (const auto& f : answers) tovi_sim::cnc_inject_call(f);
  });
}

// The map test comes first because looking up a key in a scalar node is an error in yaml-cpp. An
// answer counts as a target too, although parse_cnc_state_expectation refuses it with a message of
// its own.
bool is_cnc_state_target(const YAML::Node& v) {
  if (!v.IsMap()) return false;
  if (v["answer"]) return true;
  for (const char* k : kStateKinds) {
    if (v[k]) return true;
  }
  return false;
}

std::unique_ptr<Step> parse_cnc_state_step(const YAML::Node& v) {
  if (v["answer"]) {
    // Only the answer key is allowed at this level; a path belongs inside the answer's own map.
    check_fields(v, "cnc", {"answer"}, "{answer: {call: acts, code: 5}}");
    return std::make_unique<AnswerStep>(
        read_answer(v["answer"], "cnc answer", tovi_sim::kCncMaxPaths));
  }
  // The parser knows only the simulator's maximum number of paths, so a path this machine lacks
  // gets through here and is caught by check_input.
  return std::make_unique<StateStep>(read_state_target(v, "cnc", tovi_sim::kCncMaxPaths, 1));
}

std::unique_ptr<Expectation> parse_cnc_state_expectation(const YAML::Node& v) {
  // Tested before the state entry is read, which would otherwise complain about answer as an
  // unknown field.
  if (v["answer"]) throw InputFault(v, "cnc: an answer is a step, not an expectation");
  return std::make_unique<StateExpectation>(
      read_state_target(v, "cnc", tovi_sim::kCncMaxPaths, 1));
}

}  // namespace qvsim
