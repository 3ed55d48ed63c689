// machine.cpp - reads machine files through a table of known keys, and sets the
// simulated controller up from one.
#include "host/machine.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "host/registry.h"

namespace qvsim {
namespace {

constexpr std::int64_t kMinHeapSize = 1 << 20;                // 1 MiB
constexpr std::int64_t kMaxHeapSize = std::int64_t{1} << 32;  // 4 GiB
constexpr std::int64_t kMinFromSize = 1 << 10;                // 1 KiB
constexpr std::int64_t kMaxSpinCpuLimit = 86400;              // a day
// The wall clock stays within the years 1900 to 9999 however far the tick
// clock runs (2^32 ticks are 34359738 seconds).
constexpr std::int64_t kMinEpoch = -2208988800;              // 1900-01-01 00:00:00
constexpr std::int64_t kMaxEpoch = 253402300799 - 34359738;  // 9999-12-31 23:59:59 less that

void read_start_tick(const YAML::Node& v, Machine* m) { m->start_tick = read_u32(v, "start_tick"); }

void read_epoch(const YAML::Node& v, Machine* m) {
  m->epoch = read_range(v, "epoch", kMinEpoch, kMaxEpoch);
}

void read_hidden_functions(const YAML::Node& v, Machine* m) {
  if (!v.IsSequence()) throw InputFault(v, "hidden_functions: expected a list of function names");
  m->hidden_functions.clear();
  for (const YAML::Node& item : v) {
    const std::string name = read_text(item, "hidden_functions");
    const auto& known = optional_functions();
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      std::string list;
      for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
      throw InputFault(item, "hidden_functions: " + excerpt(name) +
                                 " is not an optional platform function (" + list + ")");
    }
    m->hidden_functions.push_back(name);
  }
}
// heap_size: bytes the simulated heap may hold (a controller's memory).
void read_heap_size(const YAML::Node& v, Machine* m) {
  const auto bytes =
      static_cast<std::size_t>(read_range(v, "heap_size", kMinHeapSize, kMaxHeapSize));
  m->setup.push_back([bytes] { tovi_sim::set_heap_size(bytes); });
}

// from_size: bytes the F-ROM holds, the largest screen-data container it takes.
void read_from_size(const YAML::Node& v, Machine* m) {
  const auto bytes = static_cast<std::uint64_t>(
      read_range(v, "from_size", kMinFromSize, static_cast<std::int64_t>(tovi_sim::kMaxFromSize)));
  m->setup.push_back([bytes] { tovi_sim::set_from_size(bytes); });
}

// spin_cpu_limit: seconds of host CPU time task 1 may use without a wait
// before the run stops as a spin (0: no limit).
void read_spin_cpu_limit(const YAML::Node& v, Machine* m) {
  const auto seconds =
      static_cast<std::uint32_t>(read_range(v, "spin_cpu_limit", 0, kMaxSpinCpuLimit));
  m->setup.push_back([seconds] { tovi_sim::set_spin_cpu_limit(seconds); });
}

void read_machine(const YAML::Node& root, Machine* out) {
  Machine m;
  std::set<std::string> seen;
  for (const auto& entry : root) {
    const std::string key = key_text(entry.first);
    const auto& readers = registry().machine_keys;
    const auto reader = readers.find(key);
    if (reader == readers.end()) {
      throw InputFault(entry.first, "unknown machine setting \"" + key + "\"");
    }
    if (!seen.insert(key).second) throw InputFault(entry.first, key + " is given twice");
    read_entry(entry.first, entry.second, [&](const YAML::Node& v) { reader->second(v, &m); });
  }
  *out = std::move(m);
}

}  // namespace

void add_core_machine_keys(Registry& r) {
  r.machine_keys.insert({{"start_tick", read_start_tick},
                         {"epoch", read_epoch},
                         {"hidden_functions", read_hidden_functions},
                         {"heap_size", read_heap_size},
                         {"from_size", read_from_size},
                         {"spin_cpu_limit", read_spin_cpu_limit}});
}

const std::vector<std::string>& optional_functions() {
  static const std::vector<std::string> names = {"f_crt_chgdspsize", "f_os_getmemstatus",
                                                 "f_cnc_rdalmmsg3"};
  return names;
}

void apply_machine(const Machine& m) {
  // A working controller: every number the runtime reads answers with its
  // factory value unless the machine file sets or removes it.
  tovi_sim::cnc_use_factory_items(true);
  tovi_sim::set_clock(m.start_tick);
  if (m.epoch) tovi_sim::set_epoch(*m.epoch);
  for (const std::string& name : m.hidden_functions) tovi_sim::hide_function(name, true);
  for (const auto& action : m.setup) action();
}

bool load_machine(const std::string& path, Machine* out, InputError* error) {
  return read_guarded(
      path, error, [&] { return load_map_file(path); },
      [&](const YAML::Node& n) { read_machine(n, out); });
}

bool parse_machine(const std::string& text, const std::string& name, Machine* out,
                   InputError* error) {
  return read_guarded(
      name, error, [&] { return load_map_text(text); },
      [&](const YAML::Node& n) { read_machine(n, out); });
}

}  // namespace qvsim
