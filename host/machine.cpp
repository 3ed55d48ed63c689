// machine.cpp - reads machine files through a table of known keys.
#include "host/machine.h"

#include "host/registry.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace qvsim {
namespace {

void read_start_tick(const YAML::Node& v, Machine* m) { m->start_tick = read_u32(v, "start_tick"); }

void read_epoch(const YAML::Node& v, Machine* m) { m->epoch = read_i64(v, "epoch"); }

void read_hidden_functions(const YAML::Node& v, Machine* m) {
  if (!v.IsSequence()) throw InputFault(v, "hidden_functions: expected a list of function names");
  m->hidden_functions.clear();
  for (const YAML::Node& item : v) {
    const std::string name = read_text(item, "hidden_functions");
    const auto& known = optional_functions();
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      std::string list;
      for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
      throw InputFault(item, "hidden_functions: \"" + name +
                                 "\" is not an optional platform function (" + list + ")");
    }
    m->hidden_functions.push_back(name);
  }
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
                         {"hidden_functions", read_hidden_functions}});
}

const std::vector<std::string>& optional_functions() {
  static const std::vector<std::string> names = {"f_crt_chgdspsize", "f_os_getmemstatus",
                                                 "f_cnc_rdalmmsg3"};
  return names;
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
