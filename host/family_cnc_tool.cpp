// family_cnc_tool.cpp - machine-file keys of the CNC's tool magazines, tool
// geometry, extended geometry sizes and tool life use (path 1), and of the
// data server's files.
//
// Machine keys:
//   cnc_tool_mng:                                     # path 1
//     magazines: {count: 2, pots: 24}                 # the default
//     pots: [{magazine: 1, pot: 1, tool: 5}]          # tools in pots
//     geometry: [{tool: 3, bytes: [1, 200, 3, 4, 255]}]
//     geometry_sizes: 16                              # numbers 1..16 (the default)
//     sizes: [{number: 2, values: [10, -20, 30, -40], bytes: [1, -2, 127], name: "ABCDEFGHI"}]
//     life_use: {next: 2, use: 1, selected: 3, max_groups: 128, max_tools: 16}
//   data_server:
//     folders: ["/NC/SUB/"]                           # made with their parents
//     files:                                          # its folder is made too
//       - {path: "/NC/O0001", text: "O0001\nM30\n", comment: "FIRST", stamp: [2026, 12, 15, 10, 30]}
//     capacity: 1048576                               # KiB
//   Faults of these calls: call_faults (family_services.cpp) with the
//   f_cnc_ names of tovi.h.
#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "host/registry.h"
#include "host/yaml_read.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

// N and T come from the target array, which sets the longest list accepted. A shorter list changes
// only the leading elements, so the caller must have initialised the rest: [1, 200] into five
// zeroed bytes gives 1, 200, 0, 0, 0. The caller must also pass a min and max that fit T, because
// the cast narrows without a further check.
template <std::size_t N, typename T>
void read_numbers(const YAML::Node& v, const std::string& what, std::int64_t min, std::int64_t max,
                  std::array<T, N>* out) {
  if (!v.IsSequence() || v.size() > N) {
    throw InputFault(v, what + ": a list of at most " + std::to_string(N) + " numbers");
  }
  for (std::size_t i = 0; i < v.size(); ++i) (*out)[i] = static_cast<T>(read_range(v[i], what, min, max));
}

// Guards the loops below: iterating a scalar node visits nothing, so a mistyped value would
// otherwise pass as an empty list. It returns the node it was given by reference, so the argument
// must be a named node that outlives the loop, not a temporary.
const YAML::Node& list_of(const YAML::Node& v, const std::string& what) {
  if (!v.IsSequence()) throw InputFault(v, what + ": expected a list");
  return v;
}

// Reads the whole key before queuing one setup action. The counts are read ahead of the entries
// they limit: magazines before pots, geometry_sizes before sizes. Keep that order, since the
// ranges checked for the entries use those values.
void read_tool_mng(const YAML::Node& v, Machine* m) {
  const std::string what = "cnc_tool_mng";
  check_fields(v, what, {"magazines", "pots", "geometry", "geometry_sizes", "sizes", "life_use"},
               "{magazines: {count: 2, pots: 24}, pots: [...]}");
  // The defaults stand for whichever count is left out, and they also limit the pots entries when
  // there is no magazines map.
  int magazines = tovi_sim::kCncDefaultMagazines;
  int pots = tovi_sim::kCncDefaultPots;
  if (const YAML::Node mg = v["magazines"]) {
    check_fields(mg, what + " magazines", {"count", "pots"}, "{count: 2, pots: 24}");
    if (mg["count"]) magazines = static_cast<int>(read_range(mg["count"], what + " magazines count", 0, tovi_sim::kCncMaxMagazines));
    if (mg["pots"]) pots = static_cast<int>(read_range(mg["pots"], what + " magazines pots", 0, tovi_sim::kCncMaxPots));
  }
  struct Pot {
    int magazine, pot, tool;
  };
  std::vector<Pot> in_pots;
  if (const YAML::Node list = v["pots"]) {
    for (const YAML::Node& e : list_of(list, what + " pots")) {
      check_fields(e, what + " pots", {"magazine", "pot", "tool"}, "{magazine: 1, pot: 1, tool: 5}");
      Pot p{};
      // Limited by this machine's own counts, not the simulator's maximum: with count: 2, magazine
      // 3 is refused. A count of 0 leaves no valid number, so no pots entry can be given.
      p.magazine = static_cast<int>(read_range(e["magazine"], what + " pots magazine", 1, magazines));
      p.pot = static_cast<int>(read_range(e["pot"], what + " pots pot", 1, pots));
      p.tool = static_cast<int>(read_range(e["tool"], what + " pots tool", 0, tovi_sim::kCncMaxTools));
      in_pots.push_back(p);
    }
  }
  std::vector<std::pair<int, tovi_sim::CncToolGeometry>> geometry;
  if (const YAML::Node list = v["geometry"]) {
    for (const YAML::Node& e : list_of(list, what + " geometry")) {
      check_fields(e, what + " geometry", {"tool", "bytes"}, "{tool: 3, bytes: [1, 2, 3, 4, 5]}");
      // Zeroed first, so bytes missing from a short list, or from an entry without bytes, are 0.
      tovi_sim::CncToolGeometry g{};
      if (e["bytes"]) read_numbers(e["bytes"], what + " geometry bytes", 0, 255, &g);
      geometry.emplace_back(static_cast<int>(read_range(e["tool"], what + " geometry tool", 1, tovi_sim::kCncMaxTools)), g);
    }
  }
  int size_count = tovi_sim::kCncDefaultGeometrySizes;
  if (v["geometry_sizes"]) {
    size_count = static_cast<int>(read_range(v["geometry_sizes"], what + " geometry_sizes", 0, tovi_sim::kCncMaxGeometrySizes));
  }
  std::vector<std::pair<int, tovi_sim::CncGeometrySize>> sizes;
  if (const YAML::Node list = v["sizes"]) {
    for (const YAML::Node& e : list_of(list, what + " sizes")) {
      check_fields(e, what + " sizes", {"number", "values", "bytes", "name"}, "{number: 1, values: [1, 2, 3, 4]}");
      tovi_sim::CncGeometrySize z;
      if (e["values"]) read_numbers(e["values"], what + " sizes values", INT32_MIN, INT32_MAX, &z.values);
      // These bytes are signed, -128 to 127, while the geometry bytes above are 0 to 255.
      if (e["bytes"]) read_numbers(e["bytes"], what + " sizes bytes", -128, 127, &z.bytes);
      if (e["name"]) {
        const std::string name = read_text(e["name"], what + " sizes name");
        // The limit is the size of the array itself, so the longest name fills it and leaves no
        // room for an ending zero. Code that reads the name must go by the array's size. A shorter
        // name leaves the remaining elements at their defaults.
        if (name.size() > z.name.size()) throw InputFault(e["name"], what + " sizes name: at most 9 characters");
        for (std::size_t i = 0; i < name.size(); ++i) z.name[i] = static_cast<std::int8_t>(name[i]);
      }
      // Checked against the count chosen above: with geometry_sizes: 4, number 5 is refused even
      // though the simulator could hold more.
      sizes.emplace_back(static_cast<int>(read_range(e["number"], what + " sizes number", 1, size_count)), z);
    }
  }
  // Fields not given keep the defaults of CncLifeUse. The two maximums are stored in 16 bits,
  // hence their tighter range.
  tovi_sim::CncLifeUse use;
  if (const YAML::Node u = v["life_use"]) {
    check_fields(u, what + " life_use", {"next", "use", "selected", "max_groups", "max_tools"}, "{next: 2, use: 1}");
    if (u["next"]) use.next = read_i32(u["next"], what + " life_use next");
    if (u["use"]) use.use = read_i32(u["use"], what + " life_use use");
    if (u["selected"]) use.selected = read_i32(u["selected"], what + " life_use selected");
    if (u["max_groups"]) use.max_groups = static_cast<std::int16_t>(read_range(u["max_groups"], what + " life_use max_groups", 0, INT16_MAX));
    if (u["max_tools"]) use.max_tools = static_cast<std::int16_t>(read_range(u["max_tools"], what + " life_use max_tools", 0, INT16_MAX));
  }
  // Everything is captured by copy because the action runs after this function has returned. It
  // applies to path 1 and also runs for sections left out, setting their defaults. Counts are set
  // before the pots and sizes that depend on them, and entries follow file order.
  m->setup.push_back([=] {
    tovi_sim::cnc_set_magazines(1, magazines, pots);
    for (const Pot& p : in_pots) tovi_sim::cnc_set_pot_tool(1, p.magazine, p.pot, p.tool);
    for (const auto& [tool, g] : geometry) tovi_sim::cnc_set_tool_geometry(1, tool, g);
    tovi_sim::cnc_set_geometry_size_count(1, size_count);
    for (const auto& [number, z] : sizes) tovi_sim::cnc_set_geometry_size(1, number, z);
    tovi_sim::cnc_set_life_use(1, use);
  });
}

// A data-server path from the root: names of 1 to 32 characters without
// '\\' or control characters, not "." or "..", at most 255 characters.
std::string ds_path(const YAML::Node& v, const std::string& what) {
  std::string p = read_text(v, what);
  // The lone root "/" passes: it meets these tests and the loop then has no name to look at. A
  // trailing slash is accepted too, and the callers use it to tell folders from files.
  bool good = !p.empty() && p.front() == '/' && p.size() <= 255 && p.find("//") == std::string::npos;
  // Walks the names between slashes, starting after the first one. For "/NC/O0001" it takes "NC"
  // from 1 to 3, then "O0001" from 4 to 9, where min turns the failed search into the end of the
  // text. For "/NC/" it stops after "NC", so the trailing slash yields no empty name.
  for (std::size_t at = 1; good && at < p.size();) {
    const std::size_t end = std::min(p.find('/', at), p.size());
    const std::string name = p.substr(at, end - at);
    good = !name.empty() && name.size() <= 32 && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(), [](char c) {
             // Without the cast, bytes from 0x80 up would be negative where char is signed, and
             // would be refused as control characters.
             return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\';
           });
    at = end + 1;
  }
  if (!good) throw InputFault(v, what + ": a path \"/NAME/...\" of at most 255 characters, names of 1 to 32");
  return p;
}

// Collects folders and files first and leaves all changes to one setup action, so a bad path
// anywhere in the key throws before any of it is queued.
void read_data_server(const YAML::Node& v, Machine* m) {
  const std::string what = "data_server";
  check_fields(v, what, {"folders", "files", "capacity"}, "{folders: [...], files: [...]}");
  std::vector<std::string> folders;
  if (const YAML::Node list = v["folders"]) {
    for (const YAML::Node& e : list_of(list, what + " folders")) {
      std::string p = ds_path(e, what + " folders");
      // back() needs a non-empty string, which ds_path has already ensured.
      if (p.back() != '/') throw InputFault(e, what + " folders: a folder path ends with '/'");
      folders.push_back(std::move(p));
    }
  }
  std::vector<std::pair<std::string, tovi_sim::CncDsFile>> files;
  if (const YAML::Node list = v["files"]) {
    for (const YAML::Node& e : list_of(list, what + " files")) {
      check_fields(e, what + " files", {"path", "text", "comment", "stamp"}, "{path: P, text: T}");
      if (!e["path"]) throw InputFault(e, what + " files: path is missing");
      std::string p = ds_path(e["path"], what + " files path");
      if (p.back() == '/') throw InputFault(e["path"], what + " files path: a file, not a folder");
      tovi_sim::CncDsFile f;
      if (e["text"]) f.data = read_text(e["text"], what + " files text");
      if (e["comment"]) f.comment = read_text(e["comment"], what + " files comment");
      if (f.comment.size() > 127) throw InputFault(e["comment"], what + " files comment: at most 127 characters");
      // Each number is only held to 0..9999; months, days or hours get no range of their own. A
      // short list leaves the later parts at their defaults.
      if (e["stamp"]) read_numbers(e["stamp"], what + " files stamp", 0, 9999, &f.stamp);
      files.emplace_back(std::move(p), std::move(f));
    }
  }
  const std::int32_t capacity = v["capacity"] ? static_cast<std::int32_t>(read_range(v["capacity"], what + " capacity", 0, INT32_MAX))
                                              : tovi_sim::kCncDsCapacity;
  m->setup.push_back([=] {
    for (const std::string& f : folders) tovi_sim::cnc_ds_add_folder(f);
    for (const auto& [p, f] : files) {
      // Cuts after the last slash, so "/NC/O0001" gives the folder "/NC/" and "/A" gives "/". The
      // folder is added before its file, which lets a file be listed without naming its folder
      // under folders.
      tovi_sim::cnc_ds_add_folder(p.substr(0, p.rfind('/') + 1));
      tovi_sim::cnc_ds_set_file(p, f);
    }
    tovi_sim::cnc_ds_set_capacity(capacity);
  });
}

}  // namespace

// Adds machine keys only; this family has no steps or expectations. Assignment replaces a reader
// already registered under the same key.
void register_cnc_tool(Registry& r) {
  r.machine_keys["cnc_tool_mng"] = read_tool_mng;
  r.machine_keys["data_server"] = read_data_server;
}

}  // namespace qvsim
