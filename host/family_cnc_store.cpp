// family_cnc_store.cpp - machine-file keys, scenario steps and expectations
// of the CNC's program store, operator messages, manual overlap amounts,
// figure settings. They are entries of the `cnc` key, step and expectation (family_cnc.cpp hands them over).
//
// Machine keys (under cnc:; path: 1..n, default every path):
//   programs: [{number: 1234, comment: "(FIRST)", text: "O1234;", path: 1}]
//   executing: {program: 1234, main: 1234, sequence: 10, text: "N10 G01 X1.;", path: 1}
//   messages: [{number: 2001, type: 0, text: "DOOR OPEN", path: 1}]   # operator messages
//   overlap: [{axis: 1, unit: 0, value: 100, path: 1}]               # manual overlap amounts
//   figures: [{kind: -1, first: 3, second: 4, path: 1}]              # decimal places by kind
//   Faults on this data (kinds program, message, overlap, figure) are injected
//   through the cnc faults of family_cnc_data.cpp (see tovi_sim/cnc_store.h
//   for what each meets).
// Steps (cnc:):
//   - cnc: {program: 1234, comment: "(X)", text: "O1234;", path: 1}   # add or replace
//   - cnc: {program: 1234, remove: true}
//   - cnc: {messages: [{number: 2001, type: 0, text: "DOOR OPEN"}], path: 1}
//   - cnc: {overlap: {axis: 1, unit: 0, value: 5}, path: 1}
// Expectations (cnc:):
//   - cnc: {program: 1234, exists: false}   # or true (the default)
//   - cnc: {main_program: 1234, path: 1}
#include <memory>
#include <string>
#include <tuple>

#include "host/registry.h"
#include "host/yaml_read.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

// Gives 0 when the entry has no path, and on_path later takes 0 as every path; a written 0 means
// the same. The upper bound is the simulator's maximum, not the path count of the machine being
// set up, because that count is only asked for when the setup actions run.
int read_store_path(const YAML::Node& v, const std::string& what) {
  return v ? static_cast<int>(read_range(v, what + " path", 0, tovi_sim::kCncMaxPaths)) : 0;
}

// Shared by the machine key and the step. Fields left out keep the defaults of CncOpMessage. The
// text limit counts bytes, not characters, so text with multi-byte characters reaches 255 sooner
// than its length suggests.
tovi_sim::CncOpMessage read_message(const YAML::Node& e, const std::string& what) {
  check_fields(e, what, {"number", "type", "text", "path"}, "{number: 2001, type: 0, text: T}");
  tovi_sim::CncOpMessage m;
  if (e["number"]) m.number = static_cast<std::int16_t>(read_range(e["number"], what + " number", 0, 9999));
  if (e["type"]) m.type = static_cast<std::int16_t>(read_range(e["type"], what + " type", 0, 4));
  if (e["text"]) m.text = read_text(e["text"], what + " text");
  if (m.text.size() > 255) throw InputFault(e["text"], what + ": text of at most 255 bytes");
  return m;
}

// Applies fn to the paths a `path:` names (0: every path).
template <typename Fn>
void on_path(int path, Fn&& fn) {
  // A single path goes straight to fn without a look at the path count. For 0 the count is asked
  // for at the time of the call, so this belongs inside setup actions, not in the parsing code:
  // with two paths configured, fn runs for 1 and then 2.
  if (path != 0) {
    fn(path);
    return;
  }
  for (int p = 1; p <= tovi_sim::cnc_path_count(); ++p) fn(p);
}

// ---- steps and expectations ----------------------------------------------------------------

class StoreStep : public Step {
 public:
  // run does the work and returns an empty string on success or the reason for a failure. It is
  // called long after parsing, so it must own copies of what it uses; text is what describe shows
  // after "cnc ".
  StoreStep(std::function<std::string()> run, std::string text)
      : run_(std::move(run)), text_(std::move(text)) {}
  StepOutcome run(RunContext&) override {
    const std::string why = run_();
    // A reason such as "no path 3" is reported as "cnc: no path 3".
    return why.empty() ? StepOutcome::ok() : StepOutcome::run_failed("cnc: " + why);
  }
  std::string describe() const override { return "cnc " + text_; }

 private:
  std::function<std::string()> run_;
  std::string text_;
};

// Counterpart of StoreStep for checks: the callable returns whether the expectation holds and,
// when it does not, writes what it saw to found. It reads the simulator's state on each call, so
// the answer follows changes made during the run.
class StoreExpectation : public Expectation {
 public:
  StoreExpectation(std::function<bool(std::string*)> check, std::string text)
      : check_(std::move(check)), text_(std::move(text)) {}
  bool check(const RunContext&, std::string* found) const override { return check_(found); }
  std::string describe() const override { return "cnc " + text_; }

 private:
  std::function<bool(std::string*)> check_;
  std::string text_;
};

}  // namespace

// Looks only for the keys that pick an item. Qualifiers such as comment, remove, exists or path do
// not count, so a map holding nothing else is not claimed here. One list serves steps and
// expectations; each parser then checks the fields against its own, narrower list. A new kind of
// item needs its key here as well as in its parser.
bool is_cnc_store_entry(const YAML::Node& v) {
  for (const char* key :
       {"program", "messages", "overlap", "main_program"}) {
    if (v[key]) return true;
  }
  return false;
}

// Works in two phases: each section is read and checked in full while the YAML is at hand, then a
// setup action holding copies of the values is queued to change the simulator. A bad value
// therefore throws before its section has queued anything. Actions are queued in the order of the
// blocks below, whatever the order of keys in the file.
void read_cnc_store(const YAML::Node& v, Machine* m) {
  if (const YAML::Node list = v["programs"]) {
    // Each item is the path (0 for all), then the program number with its contents.
    std::vector<std::pair<int, std::pair<std::int32_t, tovi_sim::CncProgram>>> programs;
    for (const YAML::Node& e : list) {
      check_fields(e, "cnc programs", {"number", "comment", "text", "path"},
                   "{number: 1234, comment: \"(X)\", text: \"O1234;\"}");
      if (!e["number"]) throw InputFault(e, "cnc programs: number is missing");
      tovi_sim::CncProgram p;
      if (e["comment"]) p.comment = read_text(e["comment"], "cnc programs comment");
      if (e["text"]) p.text = read_text(e["text"], "cnc programs text");
      programs.push_back({read_store_path(e["path"], "cnc programs"),
                          {read_i32(e["number"], "cnc programs number"), p}});
    }
    m->setup.push_back([programs] {
      for (const auto& item : programs) {
        const auto& entry = item.second;
        on_path(item.first, [&](int p) {
          // The path's whole store is read, changed and written back, so programs already there
          // and the running state survive; a path without a store starts from an empty one.
          // Assigning by number makes the later entry win: with 1234 given first for all paths and
          // again for path 2, path 2 ends with the second text and the others keep the first.
          auto store = tovi_sim::cnc_programs(p).value_or(tovi_sim::CncPrograms{});
          store.programs[entry.first] = entry.second;
          tovi_sim::cnc_set_programs(p, store);
        });
      }
    });
  }
  if (const YAML::Node e = v["executing"]) {
    check_fields(e, "cnc executing", {"program", "main", "sequence", "text", "path"},
                 "{program: 1234, main: 1234, sequence: 10}");
    const int path = read_store_path(e["path"], "cnc executing");
    const std::int32_t program = e["program"] ? read_i32(e["program"], "cnc executing program") : 0;
    // The main program defaults to the executing one, so {program: 1234} sets both to 1234, while
    // {program: 20, main: 10} keeps them apart. Without either, both are 0. No check is made that
    // these numbers are among the stored programs.
    const std::int32_t main = e["main"] ? read_i32(e["main"], "cnc executing main") : program;
    const std::int32_t sequence = e["sequence"] ? read_i32(e["sequence"], "cnc executing sequence") : 0;
    const std::string text = e["text"] ? read_text(e["text"], "cnc executing text") : "";
    m->setup.push_back([=] {
      on_path(path, [&](int p) {
        auto store = tovi_sim::cnc_programs(p).value_or(tovi_sim::CncPrograms{});
        // All four values are written, including the defaults of fields left out, but the program
        // list in the same store is kept. This is why the action loads the store first instead of
        // building a new one.
        store.running = program;
        store.main = main;
        store.sequence = sequence;
        store.executing = text;
        tovi_sim::cnc_set_programs(p, store);
      });
    });
  }
  if (const YAML::Node list = v["messages"]) {
    std::vector<std::pair<int, tovi_sim::CncOpMessage>> messages;
    for (const YAML::Node& e : list) {
      messages.push_back({read_store_path(e["path"], "cnc messages"), read_message(e, "cnc messages")});
    }
    m->setup.push_back([messages] {
      for (const auto& item : messages) {
        const tovi_sim::CncOpMessage& msg = item.second;
        on_path(item.first, [&](int p) {
          // Adds to the messages the path already has, in file order, and keeps entries with equal
          // numbers side by side. The messages step differs: it replaces the whole list.
          auto all = tovi_sim::cnc_messages(p);
          all.push_back(msg);
          tovi_sim::cnc_set_messages(p, all);
        });
      }
    });
  }
  if (const YAML::Node list = v["overlap"]) {
    struct Overlap {
      // The initializer below fills these by position, with unit ahead of axis although the file
      // form puts axis first. All three are int, so a swapped order would still compile.
      int path, unit, axis;
      std::int32_t value;
    };
    std::vector<Overlap> amounts;
    for (const YAML::Node& e : list) {
      check_fields(e, "cnc overlap", {"axis", "unit", "value", "path"}, "{axis: 1, unit: 0, value: 5}");
      amounts.push_back({read_store_path(e["path"], "cnc overlap"),
                         e["unit"] ? static_cast<int>(read_range(e["unit"], "cnc overlap unit", 0, 1)) : 0,
                         static_cast<int>(read_range(e["axis"], "cnc overlap axis", 1, tovi_sim::kCncOverlapAxes)),
                         read_i32(e["value"], "cnc overlap value")});
    }
    m->setup.push_back([amounts] {
      for (const Overlap& o : amounts) {
        on_path(o.path, [&](int p) { tovi_sim::cnc_set_overlap(p, o.unit, o.axis, o.value); });
      }
    });
  }
  if (const YAML::Node list = v["figures"]) {
    std::vector<std::tuple<int, int, tovi_sim::CncFigure>> figures;
    for (const YAML::Node& e : list) {
      check_fields(e, "cnc figures", {"kind", "first", "second", "path"}, "{kind: -1, first: 3, second: 4}");
      tovi_sim::CncFigure f;
      // One number from the file fills the whole array, so an entry cannot give single elements
      // different figures. When second is left out it takes the value just stored in first:
      // {first: 3} gives 3 in both arrays, {first: 3, second: 4} gives 3 and 4. The filling of
      // first must therefore stay ahead of second.
      f.first.fill(static_cast<std::int16_t>(read_range(e["first"], "cnc figures first", 0, 9)));
      f.second.fill(static_cast<std::int16_t>(
          e["second"] ? read_range(e["second"], "cnc figures second", 0, 9) : f.first[0]));
      // The kind may be negative, as in -1; its range is that of a signed 16-bit number.
      figures.emplace_back(read_store_path(e["path"], "cnc figures"),
                           static_cast<int>(read_range(e["kind"], "cnc figures kind", -32768, 32767)), f);
    }
    m->setup.push_back([figures] {
      for (const auto& figure : figures) {
        const int kind = std::get<1>(figure);
        const tovi_sim::CncFigure& f = std::get<2>(figure);
        on_path(std::get<0>(figure), [&](int p) { tovi_sim::cnc_set_figure(p, kind, f); });
      }
    });
  }
}

// Picks the action by the first key present, in the order program, messages, overlap. Values are
// checked at parse time, but whether the path exists is only known when the step runs, and then a
// missing one fails the step.
std::unique_ptr<Step> parse_cnc_store_step(const YAML::Node& v) {
  check_fields(v, "cnc",
               {"program", "comment", "text", "remove", "messages", "overlap", "path"},
               "{program: 1234, text: \"O1234;\"}");
  // Unlike the machine keys, a step acts on one path: a missing path means 1, and 0 is out of
  // range.
  const int path = v["path"] ? static_cast<int>(read_range(v["path"], "cnc path", 1, tovi_sim::kCncMaxPaths)) : 1;
  if (v["program"]) {
    const std::int32_t number = read_i32(v["program"], "cnc program");
    const bool remove = v["remove"] && read_bool(v["remove"], "cnc remove");
    // Starts from an empty program, not the stored one, so replacing 1234 with only a comment does
    // not carry over its old text.
    tovi_sim::CncProgram p;
    if (v["comment"]) p.comment = read_text(v["comment"], "cnc comment");
    if (v["text"]) p.text = read_text(v["text"], "cnc text");
    return std::make_unique<StoreStep>(
        [=]() -> std::string {
          // Loaded when the step runs, so changes made to the store since the start are kept. A
          // missing path is an error here, where the setup action would begin with an empty store.
          auto store = tovi_sim::cnc_programs(path);
          if (!store) return "no path " + std::to_string(path);
          if (remove) {
            // Erasing a number that is not stored does nothing, and the step still succeeds.
            store->programs.erase(number);
          } else {
            store->programs[number] = p;
          }
          tovi_sim::cnc_set_programs(path, *store);
          return {};
        },
        "program " + std::to_string(number) + (remove ? " removed" : ""));
  }
  if (const YAML::Node list = v["messages"]) {
    // The list becomes the path's complete set of messages, so an empty list clears them.
    std::vector<tovi_sim::CncOpMessage> messages;
    for (const YAML::Node& e : list) messages.push_back(read_message(e, "cnc messages"));
    return std::make_unique<StoreStep>(
        [=]() -> std::string {
          return tovi_sim::cnc_set_messages(path, messages) ? "" : "no path " + std::to_string(path);
        },
        std::to_string(messages.size()) + " operator messages");
  }
  if (const YAML::Node o = v["overlap"]) {
    check_fields(o, "cnc overlap", {"axis", "unit", "value"}, "{axis: 1, unit: 0, value: 5}");
    const int unit = o["unit"] ? static_cast<int>(read_range(o["unit"], "cnc overlap unit", 0, 1)) : 0;
    const int axis = static_cast<int>(read_range(o["axis"], "cnc overlap axis", 1, tovi_sim::kCncOverlapAxes));
    const std::int32_t value = read_i32(o["value"], "cnc overlap value");
    return std::make_unique<StoreStep>(
        [=]() -> std::string {
          return tovi_sim::cnc_set_overlap(path, unit, axis, value) ? "" : "no path " + std::to_string(path);
        },
        "overlap axis " + std::to_string(axis) + " = " + std::to_string(value));
  }
  // Reached when the map has none of the three keys, for example only a path.
  throw InputFault(v, "cnc: give program, messages or overlap");
}

// Builds the check from main_program if it is given, otherwise from program. As in the step, the
// path defaults to 1.
std::unique_ptr<Expectation> parse_cnc_store_expectation(const YAML::Node& v) {
  check_fields(v, "cnc", {"program", "exists", "main_program", "path"}, "{program: 1234, exists: false}");
  const int path = v["path"] ? static_cast<int>(read_range(v["path"], "cnc path", 1, tovi_sim::kCncMaxPaths)) : 1;
  if (v["main_program"]) {
    const std::int32_t main = read_i32(v["main_program"], "cnc main_program");
    return std::make_unique<StoreExpectation>(
        [=](std::string* found) {
          const auto store = tovi_sim::cnc_programs(path);
          // A path without a store counts as having main program 0.
          const std::int32_t now = store ? store->main : 0;
          if (now != main) *found = "main program " + std::to_string(now);
          return now == main;
        },
        "main program " + std::to_string(main));
  }
  if (!v["program"]) throw InputFault(v, "cnc: give program or main_program");
  const std::int32_t number = read_i32(v["program"], "cnc program");
  // The presence test comes first so that a missing exists means true and read_bool is only called
  // on a node that is there.
  const bool exists = !v["exists"] || read_bool(v["exists"], "cnc exists");
  return std::make_unique<StoreExpectation>(
      [=](std::string* found) {
        const auto store = tovi_sim::cnc_programs(path);
        // A missing path counts as not having the program, so exists: false holds there too.
        const bool now = store && store->programs.count(number) != 0;
        if (now != exists) *found = now ? "it exists" : "no such program";
        return now == exists;
      },
      "program " + std::to_string(number) + (exists ? " exists" : " does not exist"));
}

}  // namespace qvsim
