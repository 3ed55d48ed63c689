// cnc_tool_mng.cpp - the CNC's tool management beside the record reads of
// cnc_tools.cpp: registering and writing whole tool records, magazine
// assignments, tool geometry and extended geometry sizes, and the free pot
// search (records in tovi.h).
//
// Every call checks its pointers, then the faults injected by call name,
// then its arguments.
#include <algorithm>
#include <cstring>

#include "cnc.h"

namespace tovi {
namespace {

// Record sizes in bytes, also used as the stride between records in the caller's buffers. A
// magazine record is three 16-bit numbers (magazine, pot, tool), and a pot record is the first two
// of them.
constexpr int kMagazineRecord = 6;
constexpr int kPotRecord = 4;
constexpr int kGeometryRecord = 5;
// Four 32-bit values at offsets 0, 4, 8 and 12, then raw bytes from 16 and the name from 19. The
// reader and the writer below both use these offsets and must change together.
constexpr int kSizeRecord = 28;

// Low byte first, read byte by byte so the buffer needs no alignment: 0x34 0x12 gives 0x1234.
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Magazines and pots count from 1, so a path with 0 magazines or 0 pots has no valid pot at all.
// The limits are read from `t` at the time of the call.
bool pot_exists(const CncToolExtra& t, int magazine, int pot) {
  return magazine >= 1 && magazine <= t.magazines && pot >= 1 && pot <= t.pots;
}

// A pot's change in the write log, numbered magazine x 1000 + pot, with the
// tool it holds now.
void log_pot_write(Sim& s, const char* name, int magazine, int pot, int tool) {
  // Magazine 2, pot 15 is logged as 2015, given as both ends of the range because one pot is one
  // entry.
  const std::int64_t number = std::int64_t{magazine} * 1000 + pot;
  cnc_log_write_locked(s, name, number, number, {tool});
}

// How many of *count records from number first a table of n numbers takes
// (0 with *code set when none).
int run_length(int first, const std::int16_t* count, int n, std::int16_t* code) {
  *code = kCncOk;
  // The count is judged before the number, so a count of 0 with a bad number answers kCncLength.
  if (*count <= 0) {
    *code = kCncLength;
    return 0;
  }
  // With an empty table (n is 0) no first number passes, so the answer is kCncNumber and never an
  // empty success.
  if (first < 1 || first > n) {
    *code = kCncNumber;
    return 0;
  }
  // A run past the end is cut, not refused: with n 10, first 8 and count 5 it takes min(5, 3) = 3
  // records.
  return std::min<int>(*count, n - first + 1);
}

// Magazine records one by one: `step` handles record k and answers a code;
// the run stops at the first failure and *count tells the records handled.
template <typename Step>
std::int16_t magazine_run(Sim& s, std::int16_t* count, Step step) {
  // Here *count keeps the caller's value; past this point it is overwritten, with 0 if the very
  // first record fails.
  if (*count <= 0) return cnc_finish_locked(s, kCncLength);
  // `done` is both the index of the next record and the number that succeeded. If the third of
  // five records fails, steps 0 and 1 stay applied, *count becomes 2 and the failing step's code
  // is returned. There is no rollback.
  int done = 0;
  std::int16_t code = kCncOk;
  while (done < *count && (code = step(done)) == kCncOk) ++done;
  *count = static_cast<std::int16_t>(done);
  return cnc_finish_locked(s, code);
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

// Copies a run of whole records over consecutive tools. The macro supplies `s` and the path `p`
// used below. A run beyond the table is shortened and the number really written comes back in
// *count.
extern "C" std::int16_t f_cnc_regtool_f2(std::int16_t first, std::int16_t* count, const void* records) {
  QV_CNC_PATH_CALL("f_cnc_regtool_f2", CallKind::kPlain, count, records);
  std::int16_t code = 0;
  const int n = tovi::run_length(first, count, static_cast<int>(p.data.tools.size()), &code);
  if (code != tovi::kCncOk) return tovi::cnc_finish_locked(s, code);
  const auto* r = static_cast<const unsigned char*>(records);
  // Tool numbers start at 1 and the vector at 0, so record i lands in tools[first - 1 + i].
  for (int i = 0; i < n; ++i) {
    std::memcpy(p.data.tools[first - 1 + i].data(), r + i * tovi_sim::kCncToolRecordSize,
                tovi_sim::kCncToolRecordSize);
  }
  // The log covers the shortened run, so its range and bytes match what was stored and not what
  // the caller asked for.
  tovi::cnc_log_write_locked(s, "f_cnc_regtool_f2", first, first + n - 1,
                             tovi::cnc_record_bytes(r, static_cast<std::size_t>(n) * tovi_sim::kCncToolRecordSize));
  *count = static_cast<std::int16_t>(n);
  return tovi::kCncOk;
}

// Writes a single whole record. Without a count there is nothing to shorten, so a tool number
// outside the table is refused.
extern "C" std::int16_t f_cnc_wrtool_f2(std::int16_t tool, const void* record) {
  QV_CNC_PATH_CALL("f_cnc_wrtool_f2", CallKind::kPlain, record);
  if (tool < 1 || tool > static_cast<int>(p.data.tools.size())) {
    return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  }
  std::memcpy(p.data.tools[tool - 1].data(), record, tovi_sim::kCncToolRecordSize);
  tovi::cnc_log_write_locked(s, "f_cnc_wrtool_f2", tool, tool,
                             tovi::cnc_record_bytes(record, tovi_sim::kCncToolRecordSize));
  return tovi::kCncOk;
}

// Assigns tools to pots, each record naming its own pot, so the pots need not be consecutive.
// Because magazine_run stops at the first bad record, earlier assignments remain in force.
extern "C" std::int16_t f_cnc_regmagazine(std::int16_t* count, const void* records6) {
  QV_CNC_PATH_CALL("f_cnc_regmagazine", CallKind::kPlain, count, records6);
  const auto* r = static_cast<const unsigned char*>(records6);
  const int tools = static_cast<int>(p.data.tools.size());
  return tovi::magazine_run(s, count, [&](int k) {
    const unsigned char* e = r + k * tovi::kMagazineRecord;
    const int tool = tovi::u16(e + 4);
    // Checked before the map is touched, so a refused record changes nothing and is not logged.
    // Tool 0 passes on purpose, as it means an empty pot.
    if (!tovi::pot_exists(p.tool, tovi::u16(e), tovi::u16(e + 2)) || tool > tools) return tovi::kCncNumber;
    // An empty pot is one without an entry in pot_tools. Storing 0 instead would make
    // f_cnc_btlfpotsrh, which tests with contains(), take the pot for occupied.
    if (tool == 0) {
      p.tool.pot_tools.erase({tovi::u16(e), tovi::u16(e + 2)});
    } else {
      p.tool.pot_tools[{tovi::u16(e), tovi::u16(e + 2)}] = tool;
    }
    // Logged per record inside the step, so after an early stop the log holds just the records
    // that were applied.
    tovi::log_pot_write(s, "f_cnc_regmagazine", tovi::u16(e), tovi::u16(e + 2), tool);
    return tovi::kCncOk;
  });
}

// Empties the pots named by 4-byte records. Erasing a missing key does nothing, so clearing a pot
// that is already empty succeeds and is still logged, with tool 0.
extern "C" std::int16_t f_cnc_delmagazine(std::int16_t* count, const void* records4) {
  QV_CNC_PATH_CALL("f_cnc_delmagazine", CallKind::kPlain, count, records4);
  const auto* r = static_cast<const unsigned char*>(records4);
  return tovi::magazine_run(s, count, [&](int k) {
    const unsigned char* e = r + k * tovi::kPotRecord;
    if (!tovi::pot_exists(p.tool, tovi::u16(e), tovi::u16(e + 2))) return tovi::kCncNumber;
    p.tool.pot_tools.erase({tovi::u16(e), tovi::u16(e + 2)});
    tovi::log_pot_write(s, "f_cnc_delmagazine", tovi::u16(e), tovi::u16(e + 2), 0);
    return tovi::kCncOk;
  });
}

// The buffer works in both directions: the caller fills magazine and pot in each record, and the
// call fills in the tool. Records from the first bad one onwards keep their contents.
extern "C" std::int16_t f_cnc_rdmagazine(std::int16_t* count, void* records6) {
  QV_CNC_PATH_CALL("f_cnc_rdmagazine", CallKind::kPolling, count, records6);
  auto* r = static_cast<unsigned char*>(records6);
  return tovi::magazine_run(s, count, [&](int k) {
    unsigned char* e = r + k * tovi::kMagazineRecord;
    const int magazine = tovi::u16(e);
    const int pot = tovi::u16(e + 2);
    if (!tovi::pot_exists(p.tool, magazine, pot)) return tovi::kCncNumber;
    const auto it = p.tool.pot_tools.find({magazine, pot});
    // Only the tool field at offset 4 is written; a pot without an entry reads as tool 0.
    tovi::store_u16(e + 4, static_cast<std::uint16_t>(it == p.tool.pot_tools.end() ? 0 : it->second));
    return tovi::kCncOk;
  });
}

extern "C" std::int16_t f_cnc_wrmagazine(std::int16_t magazine, std::int16_t pot, std::int16_t tool) {
  // The call has no pointer argument, so the address of a parameter, which cannot be null, stands
  // in for the macro's pointer check.
  QV_CNC_PATH_CALL("f_cnc_wrmagazine", CallKind::kPlain, &magazine);
  // The arguments are signed here, so a negative tool has to be refused explicitly; in
  // f_cnc_regmagazine the number is unsigned and cannot be negative.
  if (!tovi::pot_exists(p.tool, magazine, pot) || tool < 0 ||
      tool > static_cast<int>(p.data.tools.size())) {
    return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  }
  if (tool == 0) {
    p.tool.pot_tools.erase({magazine, pot});
  } else {
    p.tool.pot_tools[{magazine, pot}] = tool;
  }
  tovi::log_pot_write(s, "f_cnc_wrmagazine", magazine, pot, tool);
  return tovi::kCncOk;
}

// Writes geometry for consecutive tools. The run is limited by the size of the tool table,
// although the geometry itself is kept in a separate map.
extern "C" std::int16_t f_cnc_wrtoolgeom_tlm(std::int16_t first, std::int16_t* count, const void* records5) {
  QV_CNC_PATH_CALL("f_cnc_wrtoolgeom_tlm", CallKind::kPlain, count, records5);
  std::int16_t code = 0;
  const int n = tovi::run_length(first, count, static_cast<int>(p.data.tools.size()), &code);
  if (code != tovi::kCncOk) return tovi::cnc_finish_locked(s, code);
  const auto* r = static_cast<const unsigned char*>(records5);
  for (int i = 0; i < n; ++i) {
    tovi_sim::CncToolGeometry g{};
    std::memcpy(g.data(), r + i * tovi::kGeometryRecord, g.size());
    // The map is keyed by the tool number itself, so there is no minus 1 here, unlike the indexing
    // of the tools vector.
    p.tool.geometry[first + i] = g;
  }
  tovi::cnc_log_write_locked(s, "f_cnc_wrtoolgeom_tlm", first, first + n - 1,
                             tovi::cnc_record_bytes(r, static_cast<std::size_t>(n) * tovi::kGeometryRecord));
  *count = static_cast<std::int16_t>(n);
  return tovi::kCncOk;
}

// Reads the geometry back in the layout f_cnc_wrtoolgeom_tlm takes, with the same shortening of
// the run.
extern "C" std::int16_t f_cnc_rdtoolgeom_tlm(std::int16_t first, std::int16_t* count, void* records5) {
  QV_CNC_PATH_CALL("f_cnc_rdtoolgeom_tlm", CallKind::kPolling, count, records5);
  std::int16_t code = 0;
  const int n = tovi::run_length(first, count, static_cast<int>(p.data.tools.size()), &code);
  if (code != tovi::kCncOk) return tovi::cnc_finish_locked(s, code);
  auto* r = static_cast<unsigned char*>(records5);
  for (int i = 0; i < n; ++i) {
    const auto it = p.tool.geometry.find(first + i);
    // A tool whose geometry was never set reads as zeros and is no error. Using find() keeps the
    // read from adding entries to the map.
    const tovi_sim::CncToolGeometry g = it == p.tool.geometry.end() ? tovi_sim::CncToolGeometry{} : it->second;
    std::memcpy(r + i * tovi::kGeometryRecord, g.data(), g.size());
  }
  *count = static_cast<std::int16_t>(n);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rdtlgeomsize_ext(std::int16_t kind, std::int16_t first, std::int16_t* count,
                                               void* records28) {
  QV_CNC_PATH_CALL("f_cnc_rdtlgeomsize_ext", CallKind::kPolling, count, records28);
  // Kind 0 is the one kind accepted, and it is checked before count and number.
  if (kind != 0) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  std::int16_t code = 0;
  // The limit is the size table's own length, which is set apart from the number of tools.
  const int n = tovi::run_length(first, count, static_cast<int>(p.tool.sizes.size()), &code);
  if (code != tovi::kCncOk) return tovi::cnc_finish_locked(s, code);
  auto* r = static_cast<unsigned char*>(records28);
  for (int i = 0; i < n; ++i) {
    const tovi_sim::CncGeometrySize& z = p.tool.sizes[static_cast<std::size_t>(first - 1 + i)];
    unsigned char* e = r + i * tovi::kSizeRecord;
    for (int v = 0; v < 4; ++v) tovi::store_u32(e + 4 * v, static_cast<std::uint32_t>(z.values[static_cast<std::size_t>(v)]));
    std::memcpy(e + 16, z.bytes.data(), z.bytes.size());
    // The name is copied at its fixed size, and no terminator is added.
    std::memcpy(e + 19, z.name.data(), z.name.size());
  }
  *count = static_cast<std::int16_t>(n);
  return tovi::kCncOk;
}

// Mode 0 writes the entire entry; mode 1 writes the four values and leaves the stored bytes and
// name as they were.
extern "C" std::int16_t f_cnc_wrtlgeomsize_ext(std::int16_t kind, std::int16_t first, std::int16_t mode,
                                               std::int16_t* count, const void* records28) {
  QV_CNC_PATH_CALL("f_cnc_wrtlgeomsize_ext", CallKind::kPlain, count, records28);
  if (kind != 0 || mode < 0 || mode > 1) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  std::int16_t code = 0;
  const int n = tovi::run_length(first, count, static_cast<int>(p.tool.sizes.size()), &code);
  if (code != tovi::kCncOk) return tovi::cnc_finish_locked(s, code);
  const auto* r = static_cast<const unsigned char*>(records28);
  for (int i = 0; i < n; ++i) {
    tovi_sim::CncGeometrySize& z = p.tool.sizes[static_cast<std::size_t>(first - 1 + i)];
    const unsigned char* e = r + i * tovi::kSizeRecord;
    for (int v = 0; v < 4; ++v) z.values[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(tovi::load_u32(e + 4 * v));
    if (mode == 0) {
      std::memcpy(z.bytes.data(), e + 16, z.bytes.size());
      std::memcpy(z.name.data(), e + 19, z.name.size());
    }
  }
  // The full 28 bytes of each record are logged in both modes, so in mode 1 the log also shows
  // bytes and names that were not stored.
  tovi::cnc_log_write_locked(s, "f_cnc_wrtlgeomsize_ext", first, first + n - 1,
                             tovi::cnc_record_bytes(r, static_cast<std::size_t>(n) * tovi::kSizeRecord));
  *count = static_cast<std::int16_t>(n);
  return tovi::kCncOk;
}

// Finds the lowest run of `pots` neighbouring free pots at or after `first`. The search stays in
// one magazine and does not wrap round to pots below `first`.
extern "C" std::int16_t f_cnc_btlfpotsrh(std::int16_t magazine, std::int16_t first, std::int16_t pots,
                                         std::int16_t* pot) {
  QV_CNC_PATH_CALL("f_cnc_btlfpotsrh", CallKind::kPolling, pot);
  if (!tovi::pot_exists(p.tool, magazine, first)) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  if (pots < 1) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  int run = 0;
  for (int at = first; at <= p.tool.pots; ++at) {
    // `run` counts the free pots ending at `at`, and an occupied pot resets it. With first 1, pots
    // 3 and only pot 2 occupied it goes 1, 0, 1, 2, 3; the run is complete at pot 5, and 5 - 3 + 1
    // answers pot 3.
    run = p.tool.pot_tools.contains({magazine, at}) ? 0 : run + 1;
    if (run == pots) {
      *pot = static_cast<std::int16_t>(at - pots + 1);
      return tovi::kCncOk;
    }
  }
  // No run was long enough before the last pot; *pot is left unwritten.
  return tovi::cnc_finish_locked(s, tovi::kCncData);
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

// Resizes the magazines. Zero is allowed for either number and leaves the path without pots.
bool cnc_set_magazines(int path, int magazines, int pots) {
  if (magazines < 0 || magazines > kCncMaxMagazines || pots < 0 || pots > kCncMaxPots) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.tool.magazines = magazines;
    p.tool.pots = pots;
    // Must follow the two assignments, since pot_exists reads the new limits. Going from 4
    // magazines to 2 drops the entries of magazines 3 and 4, and they do not return if the number
    // grows again.
    std::erase_if(p.tool.pot_tools, [&](const auto& e) { return !tovi::pot_exists(p.tool, e.first.first, e.first.second); });
    return true;
  });
}

// The tool is held against kCncMaxTools and not against the path's present tool table, which the
// f_ calls use. Tool 0 empties the pot, and nothing goes to the write log.
bool cnc_set_pot_tool(int path, int magazine, int pot, int tool) {
  if (tool < 0 || tool > kCncMaxTools) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (!tovi::pot_exists(p.tool, magazine, pot)) return false;
    if (tool == 0) {
      p.tool.pot_tools.erase({magazine, pot});
    } else {
      p.tool.pot_tools[{magazine, pot}] = tool;
    }
    return true;
  });
}

// Tells two cases apart: no value for an unknown path or pot, and 0 for a pot that exists but is
// empty.
std::optional<int> cnc_pot_tool(int path, int magazine, int pot) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr || !tovi::pot_exists(p->tool, magazine, pot)) return std::nullopt;
  const auto it = p->tool.pot_tools.find({magazine, pot});
  return it == p->tool.pot_tools.end() ? 0 : it->second;
}

bool cnc_set_tool_geometry(int path, int tool, const CncToolGeometry& geometry) {
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (tool < 1 || tool > static_cast<int>(p.data.tools.size())) return false;
    p.tool.geometry[tool] = geometry;
    return true;
  });
}

// An existing tool without stored geometry answers zeros; no value means that the path or the tool
// does not exist.
std::optional<CncToolGeometry> cnc_tool_geometry(int path, int tool) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr || tool < 1 || tool > static_cast<int>(p->data.tools.size())) return std::nullopt;
  const auto it = p->tool.geometry.find(tool);
  return it == p->tool.geometry.end() ? CncToolGeometry{} : it->second;
}

// Shrinking cuts entries from the end, while the lower numbers keep their contents. The count set
// here bounds the numbers that both f_ size calls accept.
bool cnc_set_geometry_size_count(int path, int count) {
  if (count < 0 || count > kCncMaxGeometrySizes) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.tool.sizes.resize(static_cast<std::size_t>(count));
    return true;
  });
}

bool cnc_set_geometry_size(int path, int number, const CncGeometrySize& size) {
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (number < 1 || number > static_cast<int>(p.tool.sizes.size())) return false;
    p.tool.sizes[static_cast<std::size_t>(number - 1)] = size;
    return true;
  });
}

// Returns a copy made under the lock, so the caller can keep it while the table changes.
std::optional<CncGeometrySize> cnc_geometry_size(int path, int number) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr || number < 1 || number > static_cast<int>(p->tool.sizes.size())) return std::nullopt;
  return p->tool.sizes[static_cast<std::size_t>(number - 1)];
}

}  // namespace tovi_sim
