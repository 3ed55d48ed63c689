// cnc_tools.cpp - the CNC's tool life groups and tool management records (records in
// tovi_sim/cnc_data.h).
//
// Checks in this order: 5 a null record or count, 2 a count that is not
// positive, the numbers (3) and item (4), injected faults.
#include <algorithm>
#include <cstring>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncData;
using tovi_sim::CncLifeGroup;
using tovi_sim::CncLifeTool;

// Fills the 8-byte answer shared by the tool life reads: `a` at offset 0, `b` at 2 and the 32-bit
// datum at 4. Both numbers are cut to 16 bits.
void put_life(void* rec, int a, int b, std::int32_t datum) {
  auto* p = static_cast<unsigned char*>(rec);
  store_u16(p, static_cast<std::uint16_t>(a));
  store_u16(p + 2, static_cast<std::uint16_t>(b));
  store_u32(p + 4, static_cast<std::uint32_t>(datum));
}

// A read of a life group's datum (b unused: 0) or of a tool of a group.
std::int16_t read_life(const char* call, std::int16_t group, std::int16_t tool, bool of_tool,
                       std::int32_t (*pick)(const CncLifeGroup&, const CncLifeTool*), void* rec) {
  // Common body of the group and tool reads. The callers differ in the call name, in whether a
  // tool is addressed, and in `pick`, a plain function pointer, so the lambdas passed for it
  // cannot capture anything.
  Sim& s = sim();
  s.sync_point(call, CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return cnc_finish_locked(s, kCncData);
  // A reference into the path's data, so it must not be used once the lock is released.
  const auto& groups = cnc_current_locked(s).data.life_groups;
  if (group < 1 || group > static_cast<int>(groups.size())) return cnc_finish_locked(s, kCncNumber);
  const CncLifeGroup& g = groups[group - 1];
  // `tool` is the position within the group, counted from 1, and not the tool's number. For group
  // reads it is not checked.
  if (of_tool && (tool < 1 || tool > static_cast<int>(g.tools.size()))) {
    return cnc_finish_locked(s, kCncNumber);
  }
  // Faults are looked up by group number, for tool reads too. The code is returned directly,
  // without another pass through cnc_finish_locked, and `rec` stays untouched.
  const std::int16_t code = cnc_fault_locked(s, CncData::kToolLife, group, group, false);
  if (code != kCncOk) return code;
  // `pick` receives a null tool for group reads, so a group lambda must not use its second
  // argument. For tool 2 of group 3 it gets tools[1], and the record carries a = 3 and b = 2.
  put_life(rec, group, of_tool ? tool : 0, pick(g, of_tool ? &g.tools[tool - 1] : nullptr));
  return kCncOk;
}

// Widens an item to 32 bits according to its place. A byte 0xFF becomes -1 when signed and 255
// when not; the two bytes FE FF become -2 or 65534.
std::int32_t load_item(const unsigned char* p, const tovi_sim::CncToolItemPlace& at) {
  switch (at.width) {
    case 1:
      return at.is_signed ? static_cast<std::int8_t>(p[0]) : p[0];
    case 2: {
      const std::uint16_t v = static_cast<std::uint16_t>(p[0] | p[1] << 8);
      return at.is_signed ? static_cast<std::int16_t>(v) : v;
    }
    // Every other width is read as four bytes, and is_signed plays no part there.
    default:
      return static_cast<std::int32_t>(load_u32(p));
  }
}

// Counterpart of load_item. It keeps the low bytes without a range check: 300 in a one-byte item
// is stored as 44, and 70000 in a two-byte item as 4464. Signedness does not matter for storing.
void store_item(unsigned char* p, const tovi_sim::CncToolItemPlace& at, std::int32_t v) {
  switch (at.width) {
    case 1:
      p[0] = static_cast<unsigned char>(v);
      break;
    case 2:
      store_u16(p, static_cast<std::uint16_t>(v));
      break;
    default:
      store_u32(p, static_cast<std::uint32_t>(v));
      break;
  }
}

}  // namespace
}  // namespace tovi

// ---- f_ functions: tool life ------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;
using tovi_sim::CncData;
using tovi_sim::CncLifeGroup;
using tovi_sim::CncLifeTool;

// Reads the number of groups. No group is addressed, so both numbers in the record and in the
// fault lookup are 0. A path without groups answers 0 and not an error.
extern "C" std::int16_t f_cnc_rdngrp(void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdngrp", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kToolLife, 0, 0, false);
  if (code != tovi::kCncOk) return code;
  tovi::put_life(rec, 0, 0,
                 static_cast<std::int32_t>(tovi::cnc_current_locked(s).data.life_groups.size()));
  return tovi::kCncOk;
}

// Number of tools in group `a`. The tool argument is a dummy 0, which read_life ignores because
// of_tool is false.
extern "C" std::int16_t f_cnc_rdntool(std::int16_t a, void* rec) {
  return tovi::read_life(
      "f_cnc_rdntool", a, 0, false,
      [](const CncLifeGroup& g, const CncLifeTool*) {
        return static_cast<std::int32_t>(g.tools.size());
      },
      rec);
}
// This read and the next return a datum of the group itself, so `b` in the answer is 0.
extern "C" std::int16_t f_cnc_rdlife(std::int16_t a, void* rec) {
  return tovi::read_life(
      "f_cnc_rdlife", a, 0, false, [](const CncLifeGroup& g, const CncLifeTool*) { return g.life; },
      rec);
}
extern "C" std::int16_t f_cnc_rdcount(std::int16_t a, void* rec) {
  return tovi::read_life(
      "f_cnc_rdcount", a, 0, false,
      [](const CncLifeGroup& g, const CncLifeTool*) { return g.count; }, rec);
}
// Turns a position in a group into a tool number. With of_tool true, read_life has checked the
// position, so `t` is not null here; the same holds for the tool reads that follow.
extern "C" std::int16_t f_cnc_toolnum(std::int16_t a, std::int16_t b, void* rec) {
  return tovi::read_life(
      "f_cnc_toolnum", a, b, true,
      [](const CncLifeGroup&, const CncLifeTool* t) { return t->number; }, rec);
}
extern "C" std::int16_t f_cnc_t1info(std::int16_t a, std::int16_t b, void* rec) {
  return tovi::read_life(
      "f_cnc_t1info", a, b, true,
      [](const CncLifeGroup&, const CncLifeTool* t) { return t->info1; }, rec);
}
extern "C" std::int16_t f_cnc_t2info(std::int16_t a, std::int16_t b, void* rec) {
  return tovi::read_life(
      "f_cnc_t2info", a, b, true,
      [](const CncLifeGroup&, const CncLifeTool* t) { return t->info2; }, rec);
}
// The length and radius reads pass the stored integer on as it is, without scaling.
extern "C" std::int16_t f_cnc_rd1length(std::int16_t a, std::int16_t b, void* rec) {
  return tovi::read_life(
      "f_cnc_rd1length", a, b, true,
      [](const CncLifeGroup&, const CncLifeTool* t) { return t->length1; }, rec);
}
extern "C" std::int16_t f_cnc_rd2length(std::int16_t a, std::int16_t b, void* rec) {
  return tovi::read_life(
      "f_cnc_rd2length", a, b, true,
      [](const CncLifeGroup&, const CncLifeTool* t) { return t->length2; }, rec);
}
extern "C" std::int16_t f_cnc_rd1radius(std::int16_t a, std::int16_t b, void* rec) {
  return tovi::read_life(
      "f_cnc_rd1radius", a, b, true,
      [](const CncLifeGroup&, const CncLifeTool* t) { return t->radius1; }, rec);
}
extern "C" std::int16_t f_cnc_rd2radius(std::int16_t a, std::int16_t b, void* rec) {
  return tovi::read_life(
      "f_cnc_rd2radius", a, b, true,
      [](const CncLifeGroup&, const CncLifeTool* t) { return t->radius2; }, rec);
}

// The first group that holds tool a.
extern "C" std::int16_t f_cnc_rdgrpid(std::int16_t a, void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdgrpid", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  const auto& groups = tovi::cnc_current_locked(s).data.life_groups;
  // Holds the group number counted from 1, so 0 can mean "not found yet" and also end the outer
  // loop.
  int found = 0;
  for (std::size_t g = 0; g < groups.size() && found == 0; ++g) {
    for (const CncLifeTool& t : groups[g].tools) {
      // The inner loop runs on after a match, but a second match in the same group gives the same
      // number. A tool listed in groups 2 and 5 therefore answers 2.
      if (t.number == a) found = static_cast<int>(g) + 1;
    }
  }
  // An unknown tool is answered before faults are looked at, so an injected fault shows only for a
  // tool that is in some group.
  if (found == 0) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  // The fault is keyed by the tool number here, not by the group as in read_life.
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kToolLife, a, a, false);
  if (code != tovi::kCncOk) return code;
  // The searched tool goes in the first field and the group found is the datum.
  tovi::put_life(rec, a, 0, found);
  return tovi::kCncOk;
}

// ---- f_ functions: tool management ---------------------------------------------------

extern "C" std::int16_t f_cnc_rdtool_f2(std::int16_t first, std::int16_t* count, void* records) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdtool_f2", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (count == nullptr || records == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (*count <= 0) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  const auto& tools = tovi::cnc_current_locked(s).data.tools;
  const int n = static_cast<int>(tools.size());
  if (first < 1 || first > n) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  // Shortens the run at the end of the table: with 20 tools, first 18 and count 10 it reads
  // min(10, 3) = 3. The check of `first` above guarantees at least one record.
  const int read = std::min<int>(*count, n - first + 1);
  // Looked up for the records really read, so a fault on a number past the table does not count.
  // On a fault neither the buffer nor *count changes.
  const std::int16_t code =
      tovi::cnc_fault_locked(s, CncData::kToolManagement, first, first + read - 1, false);
  if (code != tovi::kCncOk) return code;
  auto* p = static_cast<unsigned char*>(records);
  for (int i = 0; i < read; ++i) {
    std::memcpy(p + i * tovi_sim::kCncToolRecordSize, tools[first - 1 + i].data(),
                tovi_sim::kCncToolRecordSize);
  }
  *count = static_cast<std::int16_t>(read);
  return tovi::kCncOk;
}

// Changes one item of a tool's record. The input holds the item number at offset 0 and the value
// from offset 4; the two bytes between them are not read.
extern "C" std::int16_t f_cnc_wrtool2(std::int16_t tool, const void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_wrtool2", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  auto& tools = tovi::cnc_current_locked(s).data.tools;
  if (tool < 1 || tool > static_cast<int>(tools.size())) {
    return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  }
  const auto* p = static_cast<const unsigned char*>(rec);
  const auto place = tovi_sim::cnc_tool_item_place(tovi::cnc_load_i16(p));
  // The item number decides offset and width, so an unknown one must be refused before anything is
  // loaded or stored.
  if (!place) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kToolManagement, tool, tool, true);
  if (code != tovi::kCncOk) return code;
  // The value is read at the item's own width, so for a one-byte item only the byte at offset 4
  // counts. Storing it at the same width then loses nothing.
  const std::int32_t value = tovi::load_item(p + 4, *place);
  tovi::store_item(tools[tool - 1].data() + place->offset, *place, value);
  tovi::cnc_log_write_locked(s, "f_cnc_wrtool2", tool, tool, {tovi::cnc_load_i16(p), value});
  return tovi::kCncOk;
}

// Clears a run of tools and reports in *count how many were cleared, which is fewer than asked
// when the run passes the end of the table.
extern "C" std::int16_t f_cnc_deltool(std::int16_t a, std::int16_t* count) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_deltool", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (count == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (*count <= 0) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  auto& tools = tovi::cnc_current_locked(s).data.tools;
  const int n = static_cast<int>(tools.size());
  if (a < 1 || a > n) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  const int cleared = std::min<int>(*count, n - a + 1);
  const std::int16_t code =
      tovi::cnc_fault_locked(s, CncData::kToolManagement, a, a + cleared - 1, true);
  if (code != tovi::kCncOk) return code;
  // The records are zeroed in place and not removed, so the tools behind them keep their numbers
  // and the table its size.
  for (int i = 0; i < cleared; ++i) tools[a - 1 + i].fill(0);
  tovi::cnc_log_write_locked(s, "f_cnc_deltool", a, a + cleared - 1);
  *count = static_cast<std::int16_t>(cleared);
  return tovi::kCncOk;
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

bool cnc_set_life_groups(int path, const std::vector<CncLifeGroup>& groups) {
  // Group numbers are passed as signed 16-bit values, so a group beyond 32767 could not be
  // addressed by the reads.
  if (groups.size() > 32767) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.data.life_groups = groups;
    return true;
  });
}

// Returns a copy taken under the lock. An unknown path gives an empty list, the same answer as a
// path without groups.
std::vector<CncLifeGroup> cnc_life_groups(int path) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  return p == nullptr ? std::vector<CncLifeGroup>{} : p->data.life_groups;
}

// Maps an item number to its offset, width and signedness within a tool record. Item numbers do
// not follow the byte order: items 60 and 61 lie at 32 and 34, ahead of item 12 at 36. load_item
// and store_item rely on these places, so a change here moves the data for reads and writes alike.
std::optional<CncToolItemPlace> cnc_tool_item_place(int item) {
  static constexpr int kShortItems[7] = {36, 38, 40, 42, 44, 46, 48};
  if (item >= 1 && item <= 4) return CncToolItemPlace{4 * (item - 1), 4, true};
  // Item 5 is at 16 and item 6 at 17, one unsigned byte each, which leaves 18 free for the
  // two-byte item 7.
  if (item == 5 || item == 6) return CncToolItemPlace{16 + item - 5, 1, false};
  if (item == 7) return CncToolItemPlace{18, 2, false};
  if (item == 8 || item == 9) return CncToolItemPlace{20 + 2 * (item - 8), 2, true};
  if (item == 10 || item == 11) return CncToolItemPlace{24 + 4 * (item - 10), 4, true};
  if (item >= 12 && item <= 18) return CncToolItemPlace{kShortItems[item - 12], 2, true};
  if (item == 19) return CncToolItemPlace{50, 1, false};
  // Forty 4-byte items: item 20 is at 60 and item 59 at 60 + 4 * 39 = 216, so the last one ends at
  // byte 220. No item reaches bytes 51 to 59.
  if (item >= 20 && item <= 59) return CncToolItemPlace{60 + 4 * (item - 20), 4, true};
  if (item == 60 || item == 61) return CncToolItemPlace{32 + 2 * (item - 60), 2, true};
  return std::nullopt;
}

// Growing adds zeroed records and keeps the existing ones; shrinking discards the records above
// the new count. The size set here is the upper limit for tool numbers in the f_ calls.
bool cnc_set_tool_count(int path, int count) {
  if (count < 0 || count > kCncMaxTools) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.data.tools.resize(static_cast<std::size_t>(count), tovi::CncToolRecord{});
    return true;
  });
}

// 0 stands for an unknown path as well as for an empty table.
int cnc_tool_count(int path) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  return p == nullptr ? 0 : static_cast<int>(p->data.tools.size());
}

// The item is checked first, as it does not depend on the path. The value is cut to the item's
// width, so reading it back can give a different number, and the change is not written to the log.
bool cnc_set_tool_item(int path, int tool, int item, std::int32_t value) {
  const auto place = cnc_tool_item_place(item);
  if (!place) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (tool < 1 || tool > static_cast<int>(p.data.tools.size())) return false;
    tovi::store_item(p.data.tools[tool - 1].data() + place->offset, *place, value);
    return true;
  });
}

// No value means an unknown item, path or tool, so a stored 0 can be told from a failed read.
std::optional<std::int32_t> cnc_tool_item(int path, int tool, int item) {
  const auto place = cnc_tool_item_place(item);
  if (!place) return std::nullopt;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr || tool < 1 || tool > static_cast<int>(p->data.tools.size())) {
    return std::nullopt;
  }
  return tovi::load_item(p->data.tools[tool - 1].data() + place->offset, *place);
}

}  // namespace tovi_sim
