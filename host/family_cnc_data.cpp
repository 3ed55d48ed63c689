// family_cnc_data.cpp - machine-file keys, scenario steps and expectations of
// the CNC's data beside its parameters and variables, and CNC fault injection.
//
// Machine key (inside cnc:, beside the keys of family_cnc.cpp):
//   cnc:
//     tool_offset_count: 64    # tool offsets 1..64 (default 64), types 0..3
//     work_offset_count: 6     # work offsets 0..6 (default 6)
//     pitch_count: 1024        # pitch error numbers 0..1023 (default 1024)
//     spindle_count: 2         # spindles 1..8 (default 1)
//     tool_count: 64           # tool management records 1..64 (default 64)
//     tool_life:               # life groups 1.. of each path, in order (default none);
//                              # a group without path is on every path
//       - {life: 100, count: 7, tools: [{number: 12, length1: 3, radius1: 4}], path: 1,
//          in_use: 1, count_type: 0}   # the order of the tool in use (0 none); 0 uses, 1 minutes
//     data:                    # values, each a target as in the steps (no path: every path)
//       - {tool_offset: 1, type: 0, value: 1500}
//       - {axis_data: absolute, axis: 2, value: -12000}
//     faults:                  # a call on data of that kind and number answers code
//       - {data: parameter, first: 6301, last: 6301, code: 5, path: 0, reads: true,
//          writes: true, calls: 0, ticks: 0, skip: 0, detail: 0}
//   Fault data kinds: parameter, setting, diagnosis, macro, pcode, tool_offset,
//   work_offset, axis_data, pitch, spindle, tool_life, tool, program_info, clock,
//   program, message, overlap, figure, alarm, directory (tovi_sim/cnc_data.h and cnc_store.h say
//   what each meets); code -1 is busy.
// Targets of data:, of cnc steps (the machine sets the value now; path
// defaults to 1) and of cnc expectations (the CNC holds it now):
//   {axis_data: absolute|relative|machine|distance|skip|srvdelay|accdecdly, axis: N, value: V}
//   {tool_offset: N, type: T, value: V}          {work_offset: N, axis: A, value: V}
//   {pitch: N, value: V}                          {spindle: N, field: load|speed, value: V}
//   {life_group: G, field: life|count, value: V}
//   {life_group: G, tool: I, field: number|length1|length2|radius1|radius2|info1|info2, value: V}
//   {tool: T, item: I, value: V}                  (items as tovi_sim::cnc_tool_item_place)
//   {clock: year|month|day|hour|minute|second, value: V}
//   {program_info: registered|unregistered|used|free, value: V}
// Steps only: {fault: {...}} injects a fault as in faults:; {faults: clear}
// removes every fault injected.
#include "host/family_cnc_data.h"

#include <cstdio>
#include <limits>
#include <map>
#include <set>

#include "tovi_sim.h"

namespace qvsim {
namespace {

using tovi_sim::CncData;

// The limits are kept as 64-bit values because a target's value travels as int64 until its setter
// narrows it, so the range check happens before any bits can be lost.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

// One value of the CNC's data on a path.
struct DataTarget {
  std::string name;  // e.g. "tool_offset 3 type 1"
  int path = 1;      // 0 (machine file): every path
  std::int64_t value = 0;
  // Both functions take the path as an argument rather than reading the field above, so set_target
  // can run one target over several paths. set returns false when the value is refused; get
  // returns nothing when the path has no such item.
  std::function<bool(int path, std::int64_t v)> set;
  std::function<std::optional<std::int64_t>(int path)> get;

  // Used in step descriptions and messages. The path is named from 2 upward, so a target on path 1
  // and one meant for every path both read like "tool_offset 3 type 1 = 1500".
  std::string text() const {
    return name + (path > 1 ? " path " + std::to_string(path) : "") + " = " + std::to_string(value);
  }
};

// Brings the simulator's optional integers of different widths to the one type that
// DataTarget::get returns. An empty optional stays empty, so a missing item is not mistaken for
// the value 0.
template <typename T>
std::optional<std::int64_t> widen(const std::optional<T>& v) {
  if (!v) return std::nullopt;
  return static_cast<std::int64_t>(*v);
}

// The table is built on the first call and handed out by reference afterwards. Its keys are the
// words accepted in the input, and pick lists them in map order, that is alphabetically, when a
// word is unknown.
const std::map<std::string, tovi_sim::CncAxisData>& axis_kinds() {
  using K = tovi_sim::CncAxisData;
  static const std::map<std::string, K> kinds = {
      {"absolute", K::kAbsolute},    {"relative", K::kRelative}, {"machine", K::kMachine},
      {"distance", K::kDistance},    {"skip", K::kSkip},         {"srvdelay", K::kServoDelay},
      {"accdecdly", K::kAccDecDelay}};
  return kinds;
}

// Maps an input word to a pointer to member, so the same lookup serves to read and to write the
// field. Life group targets and the tools list of tool_life share this table; a field added here
// must also go into the check_fields list in read_life_groups.
const std::map<std::string, std::int32_t tovi_sim::CncLifeTool::*>& life_tool_fields() {
  using T = tovi_sim::CncLifeTool;
  static const std::map<std::string, std::int32_t T::*> fields = {
      {"number", &T::number},   {"length1", &T::length1}, {"length2", &T::length2},
      {"radius1", &T::radius1}, {"radius2", &T::radius2}, {"info1", &T::info1},
      {"info2", &T::info2}};
  return fields;
}

// Pointers to members again, so that one clock target can change a single field and leave the
// others as they are.
const std::map<std::string, int tovi_sim::CncClock::*>& clock_fields() {
  using C = tovi_sim::CncClock;
  static const std::map<std::string, int C::*> fields = {
      {"year", &C::year}, {"month", &C::month},   {"day", &C::day},
      {"hour", &C::hour}, {"minute", &C::minute}, {"second", &C::second}};
  return fields;
}

// The words for a fault's data key. They overlap with the target kinds but are a separate set:
// parameter or macro can carry a fault here, yet neither is a kind that read_data_target takes.
const std::map<std::string, CncData>& fault_kinds() {
  static const std::map<std::string, CncData> kinds = {{"parameter", CncData::kParameter},
                                                       {"setting", CncData::kSetting},
                                                       {"diagnosis", CncData::kDiagnosis},
                                                       {"macro", CncData::kMacro},
                                                       {"pcode", CncData::kPcode},
                                                       {"tool_offset", CncData::kToolOffset},
                                                       {"work_offset", CncData::kWorkOffset},
                                                       {"axis_data", CncData::kAxisData},
                                                       {"pitch", CncData::kPitch},
                                                       {"spindle", CncData::kSpindle},
                                                       {"tool_life", CncData::kToolLife},
                                                       {"tool", CncData::kToolManagement},
                                                       {"program_info", CncData::kProgramInfo},
                                                       {"clock", CncData::kClock},
                                                       {"program", CncData::kProgram},
                                                       {"message", CncData::kMessage},
                                                       {"overlap", CncData::kOverlap},
                                                       {"figure", CncData::kFigure},
                                                       {"alarm", CncData::kAlarm},
                                                       {"directory", CncData::kDirectory}};
  return kinds;
}

// Looks up a word in a name table and returns a copy of the mapped value, so a temporary map may
// be passed, as the load/speed and life/count choices do. An unknown word throws an InputFault
// that lists the accepted ones.
template <typename Map>
typename Map::mapped_type pick(const Map& names, const YAML::Node& v, const std::string& what) {
  const std::string name = read_text(v, what);
  const auto it = names.find(name);
  if (it == names.end()) {
    std::string known;
    for (const auto& [n, value] : names) known += (known.empty() ? "" : ", ") + n;
    throw InputFault(v, what + ": one of " + known);
  }
  return it->second;
}

// For numbers an entry cannot do without: a missing node gets its own message before the range is
// looked at. Optional numbers are tested by the caller first, as with the type of a tool offset,
// which falls back to 0.
int read_number(const YAML::Node& v, const std::string& what, int min, int max) {
  if (!v) throw InputFault(v, what + " is missing");
  return static_cast<int>(read_range(v, what, min, max));
}

// The life groups of a path changed by f (false when f refuses).
bool change_life(int path, const std::function<bool(std::vector<tovi_sim::CncLifeGroup>&)>& f) {
  // The simulator takes the groups of a path as a whole list, so a single change is made on a
  // local copy and the full list is written back. When f returns false the write is skipped and
  // the path keeps its groups untouched.
  std::vector<tovi_sim::CncLifeGroup> groups = tovi_sim::cnc_life_groups(path);
  return f(groups) && tovi_sim::cnc_set_life_groups(path, groups);
}

// The target of a data entry, step or expectation (value and path read too).
DataTarget read_data_target(const YAML::Node& v, const std::string& what, int default_path) {
  check_fields(v, what,
               {"axis_data", "tool_offset", "work_offset", "pitch", "spindle", "life_group", "tool",
                "clock", "program_info", "axis", "type", "field", "item", "value", "path"},
               "{tool_offset: 1, type: 0, value: 1500}");
  // The kind branches below fill in the name, the setter and getter, the extra keys allowed and,
  // where the item is narrower than 32 bits, the value range. Those last two are applied after the
  // branches, so a new kind needs to set them but not check them.
  DataTarget t;
  // An explicit path starts at 1, so 0 can come in through default_path alone; the machine file
  // passes 0 for every path, steps and expectations pass 1. The upper limit is the simulator's
  // maximum, and the machine's own path count is checked by the callers.
  t.path = v["path"]
               ? static_cast<int>(read_range(v["path"], what + " path", 1, tovi_sim::kCncMaxPaths))
               : default_path;
  std::set<std::string> takes;  // the extra keys the kind takes
  // The full 32-bit range holds unless a branch narrows it. The setters rely on these limits: they
  // cast the value to the item's type, and the cast keeps the number because a value outside the
  // range has been rejected by then.
  std::int64_t min = kI32Min;
  std::int64_t max = kI32Max;
  if (v["axis_data"]) {
    const auto kind = pick(axis_kinds(), v["axis_data"], what + " axis_data");
    // The number limits in these branches are the simulator's maxima, not what the configured
    // machine has. Whether the item exists there is found out later, through the result of set or
    // get.
    const int axis = read_number(v["axis"], what + " axis", 1, tovi_sim::kCncMaxAxes);
    takes = {"axis"};
    t.name = "axis_data " + read_text(v["axis_data"], what) + " axis " + std::to_string(axis);
    // Captures are by value, here and in the other branches, because the target is stored in a
    // step, an expectation or a setup entry and outlives this call.
    t.set = [=](int p, std::int64_t x) {
      return tovi_sim::cnc_set_axis_value(kind, p, axis, static_cast<std::int32_t>(x));
    };
    t.get = [=](int p) { return widen(tovi_sim::cnc_axis_value(kind, p, axis)); };
  } else if (v["tool_offset"]) {
    const int n = read_number(v["tool_offset"], what + " tool_offset", 1, tovi_sim::kCncMaxOffsets);
    const int type = v["type"] ? read_number(v["type"], what + " type", 0, 3) : 0;
    takes = {"type"};
    t.name = "tool_offset " + std::to_string(n) + " type " + std::to_string(type);
    t.set = [=](int p, std::int64_t x) {
      return tovi_sim::cnc_set_tool_offset(p, n, type, static_cast<std::int32_t>(x));
    };
    t.get = [=](int p) { return widen(tovi_sim::cnc_tool_offset(p, n, type)); };
  } else if (v["work_offset"]) {
    const int n = read_number(v["work_offset"], what + " work_offset", 0, tovi_sim::kCncMaxOffsets);
    const int axis = read_number(v["axis"], what + " axis", 1, tovi_sim::kCncMaxAxes);
    takes = {"axis"};
    t.name = "work_offset " + std::to_string(n) + " axis " + std::to_string(axis);
    t.set = [=](int p, std::int64_t x) {
      return tovi_sim::cnc_set_work_offset(p, n, axis, static_cast<std::int32_t>(x));
    };
    t.get = [=](int p) { return widen(tovi_sim::cnc_work_offset(p, n, axis)); };
  } else if (v["pitch"]) {
    const int n = read_number(v["pitch"], what + " pitch", 0, 32766);
    // A pitch error value is stored in a signed byte, so 127 is accepted and 128 is refused as
    // input; cast to int8 without this limit, 128 would turn into -128.
    min = -128;
    max = 127;
    t.name = "pitch " + std::to_string(n);
    t.set = [=](int p, std::int64_t x) {
      return tovi_sim::cnc_set_pitch(p, n, static_cast<std::int8_t>(x));
    };
    t.get = [=](int p) { return widen(tovi_sim::cnc_pitch(p, n)); };
  } else if (v["spindle"]) {
    const int n = read_number(v["spindle"], what + " spindle", 1, tovi_sim::kCncMaxSpindles);
    const bool load = pick(std::map<std::string, bool>{{"load", true}, {"speed", false}},
                           v["field"], what + " field");
    takes = {"field"};
    // Load is a 16-bit value and speed a 32-bit one, so only load narrows the range. A load of
    // 40000 is rejected here, where the cast in the setter would otherwise have made it -25536.
    if (load) {
      min = -32768;
      max = 32767;
    }
    t.name = "spindle " + std::to_string(n) + (load ? " load" : " speed");
    t.set = [=](int p, std::int64_t x) {
      return load ? tovi_sim::cnc_set_spindle_load(p, n, static_cast<std::int16_t>(x))
                  : tovi_sim::cnc_set_spindle_speed(p, n, static_cast<std::int32_t>(x));
    };
    t.get = [=](int p) {
      return load ? widen(tovi_sim::cnc_spindle_load(p, n))
                  : widen(tovi_sim::cnc_spindle_speed(p, n));
    };
  } else if (v["life_group"]) {
    // This branch has to come before the one for tool, because {life_group: 2, tool: 1, ...}
    // carries both keys. There tool is the order of a tool within the group, not a tool management
    // record.
    const int g = read_number(v["life_group"], what + " life_group", 1, 32767);
    takes = {"field", "tool"};
    if (v["tool"]) {
      const int i = read_number(v["tool"], what + " tool", 1, 32767);
      const auto field = pick(life_tool_fields(), v["field"], what + " field");
      t.name = "life_group " + std::to_string(g) + " tool " + std::to_string(i) + " " +
               read_text(v["field"], what);
      t.set = [=](int p, std::int64_t x) {
        return change_life(p, [&](auto& groups) {
          // Group and tool numbers count from 1 while the vectors count from 0. With two groups, g
          // = 2 reads groups[1] and g = 3 is refused. The group is tested first, since the tool
          // test already indexes into it. The inner lambda may capture by reference because
          // change_life runs it before returning.
          if (g > static_cast<int>(groups.size()) ||
              i > static_cast<int>(groups[g - 1].tools.size())) {
            return false;
          }
          groups[g - 1].tools[i - 1].*field = static_cast<std::int32_t>(x);
          return true;
        });
      };
      t.get = [=](int p) -> std::optional<std::int64_t> {
        const auto groups = tovi_sim::cnc_life_groups(p);
        // The same bounds as in the setter, but an absent group or tool gives no value instead of
        // a refusal. The list is fetched anew on each call, so the answer follows changes made
        // since the target was read.
        if (g > static_cast<int>(groups.size()) ||
            i > static_cast<int>(groups[g - 1].tools.size())) {
          return std::nullopt;
        }
        return groups[g - 1].tools[i - 1].*field;
      };
    } else {
      // Without a tool key the target is the group itself, and the field words are life and count
      // instead of those of a tool.
      const bool life = pick(std::map<std::string, bool>{{"life", true}, {"count", false}},
                             v["field"], what + " field");
      t.name = "life_group " + std::to_string(g) + (life ? " life" : " count");
      t.set = [=](int p, std::int64_t x) {
        return change_life(p, [&](auto& groups) {
          if (g > static_cast<int>(groups.size())) return false;
          (life ? groups[g - 1].life : groups[g - 1].count) = static_cast<std::int32_t>(x);
          return true;
        });
      };
      t.get = [=](int p) -> std::optional<std::int64_t> {
        const auto groups = tovi_sim::cnc_life_groups(p);
        if (g > static_cast<int>(groups.size())) return std::nullopt;
        return life ? groups[g - 1].life : groups[g - 1].count;
      };
    }
  } else if (v["tool"]) {
    const int n = read_number(v["tool"], what + " tool", 1, tovi_sim::kCncMaxTools);
    const int item = read_number(v["item"], what + " item", 1, 61);
    // The item number must lie in 1..61 and also have a place in the record; numbers in that range
    // without a place are reported as unknown items. The place also supplies the width and sign
    // used for the limits.
    const auto place = tovi_sim::cnc_tool_item_place(item);
    if (!place) throw InputFault(v["item"], what + ": no tool item " + std::to_string(item));
    takes = {"item"};
    // Limits follow from the width in bytes. One signed byte gives -(1 << 7) = -128 to (1 << 7) -
    // 1 = 127; two unsigned bytes give 0 to (1 << 16) - 1 = 65535. Items of four bytes keep the
    // 32-bit range, which the setter's cast also uses.
    if (place->width < 4) {
      min = place->is_signed ? -(std::int64_t{1} << (8 * place->width - 1)) : 0;
      max = (std::int64_t{1} << (8 * place->width - (place->is_signed ? 1 : 0))) - 1;
    }
    t.name = "tool " + std::to_string(n) + " item " + std::to_string(item);
    t.set = [=](int p, std::int64_t x) {
      return tovi_sim::cnc_set_tool_item(p, n, item, static_cast<std::int32_t>(x));
    };
    t.get = [=](int p) { return widen(tovi_sim::cnc_tool_item(p, n, item)); };
  } else if (v["clock"]) {
    const auto field = pick(clock_fields(), v["clock"], what + " clock");
    t.name = "clock " + read_text(v["clock"], what);
    // The path is ignored because the clock is read and set without one. The current clock is
    // fetched and one field replaced, so several entries in a row, say hour then minute, build on
    // each other. The date as a whole is left to cnc_set_clock to accept or refuse.
    t.set = [=](int, std::int64_t x) {
      tovi_sim::CncClock c = tovi_sim::cnc_clock();
      c.*field = static_cast<int>(x);
      return tovi_sim::cnc_set_clock(c);
    };
    t.get = [=](int) -> std::optional<std::int64_t> { return tovi_sim::cnc_clock().*field; };
  } else if (v["program_info"]) {
    using P = tovi_sim::CncProgramInfo;
    const std::string field = read_text(v["program_info"], what + " program_info");
    if (field != "registered" && field != "unregistered" && field != "used" && field != "free") {
      throw InputFault(v["program_info"],
                       what + " program_info: one of registered, unregistered, used, free");
    }
    // The two program counts are 16-bit and are cast to that in the setter; used and free keep the
    // 32-bit range.
    if (field == "registered" || field == "unregistered") {
      min = -32768;
      max = 32767;
    }
    // Selects the member by its word for the getter. Words other than the first three fall through
    // to free, which holds because the list check above has let no fifth word pass.
    const auto ref = [field](P& info) -> std::int64_t {
      if (field == "registered") return info.registered;
      if (field == "unregistered") return info.unregistered;
      return field == "used" ? info.used : info.free;
    };
    t.name = "program_info " + field;
    t.set = [=](int p, std::int64_t x) {
      // The info is written as a whole, so the present one is read first and one member replaced;
      // the other three keep their values. For a path above the machine's count the setter is not
      // called and the target counts as refused.
      P info = tovi_sim::cnc_program_info(p);
      if (field == "registered") info.registered = static_cast<std::int16_t>(x);
      if (field == "unregistered") info.unregistered = static_cast<std::int16_t>(x);
      if (field == "used") info.used = static_cast<std::int32_t>(x);
      if (field == "free") info.free = static_cast<std::int32_t>(x);
      return p <= tovi_sim::cnc_path_count() && tovi_sim::cnc_set_program_info(p, info);
    };
    t.get = [=](int p) -> std::optional<std::int64_t> {
      // cnc_program_info returns a plain struct with no way to say that the path is absent, so the
      // path count is compared here to give "no such item" instead of a number.
      if (p > tovi_sim::cnc_path_count()) return std::nullopt;
      P info = tovi_sim::cnc_program_info(p);
      return ref(info);
    };
  } else {
    throw InputFault(v, what +
                            ": give one of axis_data, tool_offset, work_offset, pitch, "
                            "spindle, life_group, tool, clock and program_info");
  }
  // Rejects keys that belong to another kind: {pitch: 5, axis: 1, value: 2} fails with "no axis
  // here". The exception for tool is needed because it is a kind as well as an extra key: in
  // {tool: 5, item: 1, value: 0} it names the target and is not in takes.
  for (const char* extra : {"axis", "type", "field", "item", "tool"}) {
    if (v[extra] && takes.count(extra) == 0 &&
        !(std::string(extra) == "tool" && v["tool"] && !v["life_group"])) {
      throw InputFault(v[extra], what + " " + t.name + ": no " + extra + " here");
    }
  }
  // The value comes last because its limits depend on the kind. Expectations go through the same
  // check, so an expected value the item could not hold is an input error rather than a failed
  // comparison.
  if (!v["value"]) throw InputFault(v, what + ": value is missing");
  t.value = read_range(v["value"], what + " value", min, max);
  return t;
}

// Shared by the machine file's faults list and the fault step. Only data is required; a key left
// out keeps the default of CncFault, apart from last.
tovi_sim::CncFault read_fault(const YAML::Node& v, const std::string& what) {
  check_fields(v, what,
               {"data", "first", "last", "code", "path", "reads", "writes", "calls", "ticks",
                "skip", "detail"},
               "{data: parameter, first: 6301, code: 5}");
  if (!v["data"]) throw InputFault(v, what + ": data is missing");
  tovi_sim::CncFault f;
  f.data = pick(fault_kinds(), v["data"], what + " data");
  if (v["first"]) f.first = read_i32(v["first"], what + " first");
  // With first alone the fault covers that one number: first: 6301 gives 6301 to 6301. With
  // neither key both defaults stay. The order test below runs on the resulting pair, so a last
  // given alone is compared with the default first.
  f.last = v["last"] ? read_i32(v["last"], what + " last") : v["first"] ? f.first : f.last;
  if (f.first > f.last) throw InputFault(v, what + ": first above last");
  if (v["code"])
    f.code = static_cast<std::int16_t>(read_range(v["code"], what + " code", -32768, 32767));
  if (v["path"])
    f.path = static_cast<int>(read_range(v["path"], what + " path", 0, tovi_sim::kCncMaxPaths));
  if (v["reads"]) f.reads = read_bool(v["reads"], what + " reads");
  if (v["writes"]) f.writes = read_bool(v["writes"], what + " writes");
  if (v["calls"]) f.calls = read_u32(v["calls"], what + " calls");
  if (v["ticks"]) f.ticks = read_u32(v["ticks"], what + " ticks");
  if (v["skip"]) f.skip = read_u32(v["skip"], what + " skip");
  if (v["detail"]) {
    f.detail = static_cast<std::int16_t>(read_range(v["detail"], what + " detail", -32768, 32767));
  }
  return f;
}

// Life groups, each for one path or (without path) for every path.
using PathGroups = std::vector<std::pair<int, tovi_sim::CncLifeGroup>>;

// Reads the list without touching the simulator. Path 0 in a pair stands for every path, whether
// it was written out or the key was missing; the groups stay in file order because that order
// later gives them their numbers.
PathGroups read_life_groups(const YAML::Node& list, int paths) {
  const std::string what = "cnc tool_life";
  if (!list.IsSequence()) throw InputFault(list, what + ": expected a list of groups");
  PathGroups groups;
  for (const YAML::Node& g : list) {
    check_fields(g, what, {"life", "count", "tools", "path", "in_use", "count_type"},
                 "{life: 100, count: 0, tools: []}");
    tovi_sim::CncLifeGroup group;
    if (g["life"]) group.life = read_i32(g["life"], what + " life");
    if (g["count"]) group.count = read_i32(g["count"], what + " count");
    if (g["count_type"]) group.count_type = static_cast<std::int32_t>(read_range(g["count_type"], what + " count_type", 0, 1));
    const int path =
        g["path"] ? static_cast<int>(read_range(g["path"], what + " path", 0, paths)) : 0;
    if (const YAML::Node tools = g["tools"]) {
      if (!tools.IsSequence()) throw InputFault(tools, what + " tools: expected a list");
      for (const YAML::Node& t : tools) {
        check_fields(t, what + " tool",
                     {"number", "length1", "length2", "radius1", "radius2", "info1", "info2"},
                     "{number: 12, length1: 3}");
        tovi_sim::CncLifeTool tool;
        // Going over the shared field table keeps the words here equal to those of life group
        // targets. Fields not given keep the defaults of CncLifeTool.
        for (const auto& [name, field] : life_tool_fields()) {
          if (t[name]) tool.*field = read_i32(t[name], what + " tool " + name);
        }
        group.tools.push_back(tool);
      }
    }
    // Read after the tools because their number is the upper limit: with two tools, in_use may be
    // 0, 1 or 2, and without tools just 0.
    if (g["in_use"]) {
      group.in_use = static_cast<std::int32_t>(
          read_range(g["in_use"], what + " in_use", 0, static_cast<std::int64_t>(group.tools.size())));
    }
    groups.emplace_back(path, std::move(group));
  }
  return groups;
}

// Sets a target on its path (every path for 0); false when one refuses.
bool set_target(const DataTarget& t) {
  if (t.path != 0) return t.set(t.path, t.value);
  bool ok = true;
  // The setter stands to the left of && so that it runs on each path even after one has refused.
  // With the operands swapped, a refusal on path 1 would leave the later paths unset.
  for (int p = 1; p <= tovi_sim::cnc_path_count(); ++p) ok = t.set(p, t.value) && ok;
  return ok;
}

// Asks the configured machine whether the target exists, and returns an empty string when it does.
// It expects a path of 1 or more, which holds for steps and expectations since their default is 1;
// the path count is tested first so that the message names the real cause.
std::string check_data_target(const DataTarget& t) {
  if (t.path > tovi_sim::cnc_path_count()) return "cnc: no path " + std::to_string(t.path);
  if (!t.get(t.path)) return "cnc: no " + t.name + " on path " + std::to_string(t.path);
  return {};
}

// Writes the value when the step runs. The input check proves that the item can be read, not that
// the value will be taken, so a refusal by the setter still has to be reported as a failed run.
class CncDataStep : public Step {
 public:
  explicit CncDataStep(DataTarget t) : t_(std::move(t)) {}
  StepOutcome run(RunContext&) override {
    if (!set_target(t_)) return StepOutcome::run_failed("cnc: " + t_.text() + ": refused");
    return StepOutcome::ok();
  }
  std::string describe() const override { return "cnc " + t_.text(); }
  std::string check_input(const RunLimits&) const override { return check_data_target(t_); }

 private:
  DataTarget t_;
};

// Holds its own copy of the fault, already validated by read_fault, and injects it when the step
// runs, adding to whatever was injected before.
class CncFaultStep : public Step {
 public:
  explicit CncFaultStep(tovi_sim::CncFault f) : f_(f) {}
  StepOutcome run(RunContext&) override {
    tovi_sim::cnc_inject(f_);
    return StepOutcome::ok();
  }
  std::string describe() const override { return "cnc fault " + std::to_string(f_.code); }

 private:
  tovi_sim::CncFault f_;
};

// Clears all injected faults, including those from the machine file, not just the ones that
// earlier steps added.
class CncClearFaultsStep : public Step {
 public:
  StepOutcome run(RunContext&) override {
    tovi_sim::cnc_clear_faults();
    return StepOutcome::ok();
  }
  std::string describe() const override { return "cnc faults cleared"; }
};

// Compares the value at the moment of the check; equality is exact, with no tolerance. An item
// that has vanished since the input check, such as a life group, is reported as missing and not as
// a wrong value.
class CncDataExpectation : public Expectation {
 public:
  explicit CncDataExpectation(DataTarget t) : t_(std::move(t)) {}
  bool check(const RunContext&, std::string* found) const override {
    const auto now = t_.get(t_.path);
    if (!now) {
      *found = "no such item";
      return false;
    }
    if (*now == t_.value) return true;
    *found = "it holds " + std::to_string(*now);
    return false;
  }
  std::string describe() const override { return "cnc " + t_.text(); }
  std::string check_input(const RunLimits&) const override { return check_data_target(t_); }

 private:
  DataTarget t_;
};

}  // namespace

// Input is validated here, but the simulator is changed only by the functions queued in m->setup.
// The queue order is counts, life groups, data, faults, and it matters: a life_group entry in data
// is refused when its group does not exist yet.
void read_cnc_data(const YAML::Node& v, int paths, Machine* m) {
  struct Count {
    const char* key;
    int min, max;
    bool (*set)(int, int);
  };
  // One row per count key: its limits and the simulator function that applies it. A key missing
  // from the file queues nothing, so the simulator's own default stays.
  static const Count kCounts[] = {
      {"tool_offset_count", 0, tovi_sim::kCncMaxOffsets, tovi_sim::cnc_set_tool_offset_count},
      {"work_offset_count", 0, tovi_sim::kCncMaxOffsets, tovi_sim::cnc_set_work_offset_count},
      {"pitch_count", 0, 32767, tovi_sim::cnc_set_pitch_count},
      {"spindle_count", 1, tovi_sim::kCncMaxSpindles, tovi_sim::cnc_set_spindles},
      {"tool_count", 0, tovi_sim::kCncMaxTools, tovi_sim::cnc_set_tool_count}};
  for (const Count& c : kCounts) {
    if (!v[c.key]) continue;
    const int n = static_cast<int>(read_range(v[c.key], std::string("cnc ") + c.key, c.min, c.max));
    // The function pointer and the number are copied into the closure, which runs after this loop
    // has ended.
    m->setup.push_back([set = c.set, n] { set(0, n); });
  }
  if (const YAML::Node life = v["tool_life"]) {
    const PathGroups groups = read_life_groups(life, paths);
    m->setup.push_back([groups] {
      // Groups are dealt out per path and numbered by their position there. Given A without path,
      // B for path 1 and C for path 2, path 1 gets A, B and path 2 gets A, C, so group 2 means B
      // on one and C on the other.
      for (int p = 1; p <= tovi_sim::cnc_path_count(); ++p) {
        std::vector<tovi_sim::CncLifeGroup> of_path;
        for (const auto& [path, group] : groups) {
          if (path == 0 || path == p) of_path.push_back(group);
        }
        tovi_sim::cnc_set_life_groups(p, of_path);
      }
    });
  }
  if (const YAML::Node data = v["data"]) {
    if (!data.IsSequence()) throw InputFault(data, "cnc data: expected a list of targets");
    for (const YAML::Node& e : data) {
      // Default path 0 makes an entry without a path apply to every path. An explicit path passed
      // the simulator's maximum in read_data_target and is now held against the number of paths of
      // this machine.
      DataTarget t = read_data_target(e, "cnc data", 0);
      if (t.path > paths) throw InputFault(e, "cnc data: no path " + std::to_string(t.path));
      m->setup.push_back([t] {
        // A refusal at setup is printed and the remaining entries still run, unlike in a step,
        // where it fails the run.
        if (!set_target(t))
          std::fprintf(stderr, "machine file: cnc data %s: refused\n", t.text().c_str());
      });
    }
  }
  if (const YAML::Node faults = v["faults"]) {
    if (!faults.IsSequence()) throw InputFault(faults, "cnc faults: expected a list of faults");
    for (const YAML::Node& e : faults) {
      const tovi_sim::CncFault f = read_fault(e, "cnc faults");
      m->setup.push_back([f] { tovi_sim::cnc_inject(f); });
    }
  }
}

// Tells from the keys alone whether a map belongs to this parser; the values are not looked at.
// The list has to match the kinds of read_data_target plus the two fault keys. Extra keys such as
// axis or value are left out because they do not identify a target by themselves.
bool is_cnc_data_target(const YAML::Node& v) {
  if (!v.IsMap()) return false;
  for (const char* key : {"axis_data", "tool_offset", "work_offset", "pitch", "spindle",
                          "life_group", "tool", "clock", "program_info", "fault", "faults"}) {
    if (v[key]) return true;
  }
  return false;
}

// The two fault forms are singled out first, since read_data_target knows neither key. What
// remains is taken as a data target on path 1 unless it names another.
std::unique_ptr<Step> parse_cnc_data_step(const YAML::Node& v) {
  if (v["faults"]) {
    check_fields(v, "cnc", {"faults"}, "{faults: clear}");
    if (read_text(v["faults"], "cnc faults") != "clear") {
      throw InputFault(v["faults"], "cnc faults: only \"clear\"");
    }
    return std::make_unique<CncClearFaultsStep>();
  }
  if (v["fault"]) {
    check_fields(v, "cnc", {"fault"}, "{fault: {data: parameter, first: 6301, code: 5}}");
    return std::make_unique<CncFaultStep>(read_fault(v["fault"], "cnc fault"));
  }
  return std::make_unique<CncDataStep>(read_data_target(v, "cnc", 1));
}

// Both fault keys are recognised by is_cnc_data_target, so they can arrive here too; they get a
// message of their own because faults can be set and cleared but not compared with a value.
std::unique_ptr<Expectation> parse_cnc_data_expectation(const YAML::Node& v) {
  if (v["fault"]) throw InputFault(v["fault"], "cnc: a fault is a step, not an expectation");
  if (v["faults"]) throw InputFault(v["faults"], "cnc: faults is a machine key or step");
  return std::make_unique<CncDataExpectation>(read_data_target(v, "cnc", 1));
}

}  // namespace qvsim
