// cnc_tool_life.cpp - the CNC's tool life groups beside the single reads of
// cnc_tools.cpp: the groups in use and the limits, group range reads and
// writes, the tool data of a group's tool order, and group deletion
// (records in tovi.h).
//
// Every call checks its pointers, then the faults injected by call name,
// then its arguments.
#include <cstring>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncLifeGroup;
using tovi_sim::CncLifeTool;

// The head is i16 first at byte 0 and i16 last at byte 4. The two bytes after each are zeroed by
// reads and ignored by writes.
constexpr int kRangeHead = 8;

// The groups first..last of a range buffer whose entries take `entry`
// bytes; 0 with the groups, else the code.
std::int16_t range_check(const CncPath& p, int first, int last, int length, int entry) {
  // Groups count from 1, and the upper limit is the groups the path holds, not
  // life_use.max_groups. The codes are plain: the caller finishes the call.
  if (first < 1 || last < first || last > static_cast<int>(p.data.life_groups.size())) return kCncNumber;
  // Groups 2 to 4 with 12-byte entries need 8 + 3 * 12 = 44 bytes.
  if (length < kRangeHead + (last - first + 1) * entry) return kCncLength;
  return kCncOk;
}

// A range write: the head's groups, then `apply` on each group with its
// entry.
template <typename Apply>
std::int16_t write_range(const char* name, std::int16_t length, const void* buffer, int entry, Apply apply) {
  // The macro supplies s and p, which the rest of the function uses; the pointer it is given is
  // the one it checks.
  QV_CNC_PATH_CALL(name, CallKind::kPlain, buffer);
  const auto* b = static_cast<const unsigned char*>(buffer);
  // The head must be known to be there before first and last are read from it. range_check can
  // test the full length only once it has both.
  if (length < kRangeHead) return cnc_finish_locked(s, kCncLength);
  const int first = cnc_load_i16(b);
  const int last = cnc_load_i16(b + 4);
  if (const std::int16_t code = range_check(p, first, last, length, entry)) return cnc_finish_locked(s, code);
  for (int g = first; g <= last; ++g) {
    // Called with the entry alone, apply only checks it. This relies on Apply being the lambda's
    // own type, which keeps the default null group; a std::function would lose it.
    if (const std::int16_t code = apply(b + kRangeHead + (g - first) * entry)) {
      return cnc_finish_locked(s, code);
    }
  }
  // Every entry has passed by now, so the result is not looked at again. Merging the two loops
  // would leave the earlier groups changed when a later entry is bad.
  for (int g = first; g <= last; ++g) apply(b + kRangeHead + (g - first) * entry, &p.data.life_groups[g - 1]);
  // The log keeps the entries as they came, without the head, whose range is passed as first and
  // last.
  cnc_log_write_locked(s, name, first, last,
                       cnc_record_bytes(b + kRangeHead, static_cast<std::size_t>(last - first + 1) * entry));
  return kCncOk;
}

// A range read: the head, then `fill` for each group's entry.
template <typename Fill>
std::int16_t read_range(const char* name, std::int16_t first, std::int16_t last, std::int16_t length,
                        void* buffer, int entry, Fill fill) {
  QV_CNC_PATH_CALL(name, CallKind::kPolling, buffer);
  if (const std::int16_t code = range_check(p, first, last, length, entry)) return cnc_finish_locked(s, code);
  auto* b = static_cast<unsigned char*>(buffer);
  // Only the head is cleared, so fill must write every byte of its entry, or the caller's old
  // bytes show through.
  std::memset(b, 0, static_cast<std::size_t>(kRangeHead));
  store_u16(b, static_cast<std::uint16_t>(first));
  store_u16(b + 4, static_cast<std::uint16_t>(last));
  for (int g = first; g <= last; ++g) fill(b + kRangeHead + (g - first) * entry, p.data.life_groups[g - 1]);
  return kCncOk;
}

// The two count types a group can have; both writes that set the type check it here.
bool count_type_ok(std::int32_t t) { return t == 0 || t == 1; }

void put_i32(unsigned char* p, std::int32_t v) { store_u32(p, static_cast<std::uint32_t>(v)); }

// The group and tool order of a tool data record; null when either does
// not exist.
CncLifeTool* life_tool(CncPath& p, int group, int order) {
  // Both numbers count from 1, and order is the tool's place in the group, not its tool number.
  // The pointer leads into the path's own vector, so it holds only under the lock and while the
  // tools are not resized.
  auto& groups = p.data.life_groups;
  if (group < 1 || group > static_cast<int>(groups.size())) return nullptr;
  auto& tools = groups[group - 1].tools;
  if (order < 1 || order > static_cast<int>(tools.size())) return nullptr;
  return &tools[order - 1];
}

// The two records of a group's tool: {i16 group, 2 bytes, i32 order, i32
// number, then the first length and radius offsets and information} and
// {i16 group, i16 order, i32 number, then the second ones}.
struct ToolDataForm {
  // Also the number of bytes cleared on a read and logged on a write, so it must match the
  // offsets: four i32 from number_at on end exactly here.
  int size;
  bool wide_order;  // the order as i32 at 4, else as i16 at 2
  int number_at;    // the number, then length, radius, information
  // Member pointers let one read and one write serve both records. The tool number has none
  // because both records share the same field, so a write of either record changes it.
  std::int32_t CncLifeTool::*length;
  std::int32_t CncLifeTool::*radius;
  std::int32_t CncLifeTool::*info;
};
// Number at 8, length at 12, radius at 16 and information at 20 end at byte 24.
constexpr ToolDataForm kFirstData{24, true, 8, &CncLifeTool::length1, &CncLifeTool::radius1, &CncLifeTool::info1};
// The order moves into bytes 2 and 3, so the number starts at 4 and the record ends at byte 20.
constexpr ToolDataForm kSecondData{20, false, 4, &CncLifeTool::length2, &CncLifeTool::radius2, &CncLifeTool::info2};

std::int16_t read_tool_data(const char* name, const ToolDataForm& f, std::int16_t group, std::int16_t order,
                            void* rec) {
  QV_CNC_PATH_CALL(name, CallKind::kPolling, rec);
  const CncLifeTool* t = life_tool(p, group, order);
  if (t == nullptr) return cnc_finish_locked(s, kCncNumber);
  auto* r = static_cast<unsigned char*>(rec);
  // Bytes 2 and 3 of the wide form are not written below and read as 0.
  std::memset(r, 0, static_cast<std::size_t>(f.size));
  store_u16(r, static_cast<std::uint16_t>(group));
  if (f.wide_order) {
    put_i32(r + 4, order);
  } else {
    store_u16(r + 2, static_cast<std::uint16_t>(order));
  }
  put_i32(r + f.number_at, t->number);
  put_i32(r + f.number_at + 4, t->*f.length);
  put_i32(r + f.number_at + 8, t->*f.radius);
  put_i32(r + f.number_at + 12, t->*f.info);
  return kCncOk;
}

std::int16_t write_tool_data(const char* name, const ToolDataForm& f, const void* rec) {
  QV_CNC_PATH_CALL(name, CallKind::kPlain, rec);
  const auto* r = static_cast<const unsigned char*>(rec);
  // The group is an i16 at 0 in both forms; only the place and width of the order differ.
  const int order = f.wide_order ? cnc_load_i32(r + 4) : cnc_load_i16(r + 2);
  CncLifeTool* t = life_tool(p, cnc_load_i16(r), order);
  // A write changes a tool that exists and adds none. It leaves here before the first field is
  // set, so a refused record changes nothing.
  if (t == nullptr) return cnc_finish_locked(s, kCncNumber);
  t->number = cnc_load_i32(r + f.number_at);
  t->*f.length = cnc_load_i32(r + f.number_at + 4);
  t->*f.radius = cnc_load_i32(r + f.number_at + 8);
  t->*f.info = cnc_load_i32(r + f.number_at + 12);
  // The log's range is the group, twice; the order is found only in the logged bytes.
  cnc_log_write_locked(s, name, cnc_load_i16(r), cnc_load_i16(r),
                       cnc_record_bytes(r, static_cast<std::size_t>(f.size)));
  return kCncOk;
}

// The limit record {i16 0, i16 0, i16 limit}.
std::int16_t read_limit(const char* name, void* rec6, std::int16_t tovi_sim::CncLifeUse::*limit) {
  QV_CNC_PATH_CALL(name, CallKind::kPolling, rec6);
  auto* r = static_cast<unsigned char*>(rec6);
  std::memset(r, 0, 6);
  // The member pointer picks the limit, so f_cnc_rdmaxgrp and f_cnc_rdmaxtool differ only in that
  // argument.
  store_u16(r + 4, static_cast<std::uint16_t>(p.tool.life_use.*limit));
  return kCncOk;
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;
using tovi_sim::CncLifeGroup;
using tovi_sim::CncLifeTool;

// Gives the group numbers as three i32: next at 4, use at 8 and selected at 12, after 4 bytes of
// 0. The caller's record must hold 16 bytes.
extern "C" std::int16_t f_cnc_rdusegrpid(void* rec16) {
  QV_CNC_PATH_CALL("f_cnc_rdusegrpid", CallKind::kPolling, rec16);
  auto* r = static_cast<unsigned char*>(rec16);
  std::memset(r, 0, 16);
  tovi::put_i32(r + 4, p.tool.life_use.next);
  tovi::put_i32(r + 8, p.tool.life_use.use);
  tovi::put_i32(r + 12, p.tool.life_use.selected);
  return tovi::kCncOk;
}


extern "C" std::int16_t f_cnc_rdmaxgrp(void* rec6) {
  return tovi::read_limit("f_cnc_rdmaxgrp", rec6, &tovi_sim::CncLifeUse::max_groups);
}

extern "C" std::int16_t f_cnc_rdmaxtool(void* rec6) {
  return tovi::read_limit("f_cnc_rdmaxtool", rec6, &tovi_sim::CncLifeUse::max_tools);
}

extern "C" std::int16_t f_cnc_rdusetlno(std::int16_t first, std::int16_t last, std::int16_t length, void* buffer) {
  return tovi::read_range("f_cnc_rdusetlno", first, last, length, buffer, 4,
                          [](unsigned char* e, const CncLifeGroup& g) {
                            // in_use is a place in the tool order, counted from 1. In a group of 3
                            // tools, 2 gives the second tool's number, while 0 or 4 gives 0
                            // instead of reading outside the vector.
                            const bool used = g.in_use >= 1 && g.in_use <= static_cast<int>(g.tools.size());
                            tovi::put_i32(e, used ? g.tools[static_cast<std::size_t>(g.in_use - 1)].number : 0);
                          });
}

// Each 12-byte entry holds the number of tools, the life and the count, all i32. f_cnc_wrcountr
// takes entries of the same size, with the count in the same place.
extern "C" std::int16_t f_cnc_rdtoolrng(std::int16_t first, std::int16_t last, std::int16_t length, void* buffer) {
  return tovi::read_range("f_cnc_rdtoolrng", first, last, length, buffer, 12,
                          [](unsigned char* e, const CncLifeGroup& g) {
                            tovi::put_i32(e, static_cast<std::int32_t>(g.tools.size()));
                            tovi::put_i32(e + 4, g.life);
                            tovi::put_i32(e + 8, g.count);
                          });
}

// The writes check every entry first (apply without a group) and change
// the groups only when all are good.
extern "C" std::int16_t f_cnc_wrcountr(std::int16_t length, const void* buffer) {
  // Only the count at byte 8 is used. The 8 bytes before it are neither checked nor stored, though
  // they go into the log with the entry.
  return tovi::write_range("f_cnc_wrcountr", length, buffer, 12,
                           [](const unsigned char* e, CncLifeGroup* g = nullptr) -> std::int16_t {
                             const std::int32_t count = tovi::cnc_load_i32(e + 8);
                             if (count < 0) return tovi::kCncData;
                             if (g != nullptr) g->count = count;
                             return tovi::kCncOk;
                           });
}


extern "C" std::int16_t f_cnc_wrgrpinfo(std::int16_t length, const void* buffer) {
  return tovi::write_range("f_cnc_wrgrpinfo", length, buffer, 16,
                           [](const unsigned char* e, CncLifeGroup* g = nullptr) -> std::int16_t {
                             const std::int32_t life = tovi::cnc_load_i32(e + 4);
                             const std::int32_t count = tovi::cnc_load_i32(e + 8);
                             const std::int32_t type = tovi::cnc_load_i32(e + 12);
                             // All three are tested before any is stored. With groups 1 to 3 sent
                             // and a type of 2 in the last entry, none of the three groups
                             // changes.
                             if (life < 0 || count < 0 || !tovi::count_type_ok(type)) return tovi::kCncData;
                             if (g != nullptr) {
                               g->life = life;
                               g->count = count;
                               g->count_type = type;
                             }
                             return tovi::kCncOk;
                           });
}

extern "C" std::int16_t f_cnc_wrgrpinfo2(std::int16_t length, const void* buffer) {
  // The entry is the life alone, 4 bytes, so count and count type keep their values;
  // f_cnc_wrgrpinfo sets all three.
  return tovi::write_range("f_cnc_wrgrpinfo2", length, buffer, 4,
                           [](const unsigned char* e, CncLifeGroup* g = nullptr) -> std::int16_t {
                             const std::int32_t life = tovi::cnc_load_i32(e);
                             if (life < 0) return tovi::kCncData;
                             if (g != nullptr) g->life = life;
                             return tovi::kCncOk;
                           });
}

extern "C" std::int16_t f_cnc_wrgrpinfo3(std::int16_t length, const void* buffer) {
  // The entry is the count type alone; life and count stay.
  return tovi::write_range("f_cnc_wrgrpinfo3", length, buffer, 4,
                           [](const unsigned char* e, CncLifeGroup* g = nullptr) -> std::int16_t {
                             const std::int32_t type = tovi::cnc_load_i32(e);
                             if (!tovi::count_type_ok(type)) return tovi::kCncData;
                             if (g != nullptr) g->count_type = type;
                             return tovi::kCncOk;
                           });
}

extern "C" std::int16_t f_cnc_rd1tlifedat2(std::int16_t group, std::int16_t order, void* rec24) {
  return tovi::read_tool_data("f_cnc_rd1tlifedat2", tovi::kFirstData, group, order, rec24);
}

extern "C" std::int16_t f_cnc_rd2tlifedata(std::int16_t group, std::int16_t order, void* rec20) {
  return tovi::read_tool_data("f_cnc_rd2tlifedata", tovi::kSecondData, group, order, rec20);
}

// Group and order come from the record itself, so a record filled by f_cnc_rd1tlifedat2 can be
// changed and written back as it is.
extern "C" std::int16_t f_cnc_wr1tlifedat2(const void* rec24) {
  return tovi::write_tool_data("f_cnc_wr1tlifedat2", tovi::kFirstData, rec24);
}

extern "C" std::int16_t f_cnc_wr2tlifedata(const void* rec20) {
  return tovi::write_tool_data("f_cnc_wr2tlifedata", tovi::kSecondData, rec20);
}

extern "C" std::int16_t f_cnc_deltlifegrp(std::int16_t group) {
  // There is no record to check, so the address of the parameter fills the macro's pointer
  // argument; it cannot be null.
  QV_CNC_PATH_CALL("f_cnc_deltlifegrp", CallKind::kPlain, &group);
  auto& groups = p.data.life_groups;
  if (group < 1 || group > static_cast<int>(groups.size())) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  // The group is emptied in place. Erasing it would move every later group down by one, so group 5
  // would answer as 4, and would lower the limit that range_check uses. Deleting an empty group
  // succeeds and is logged again.
  groups[group - 1] = CncLifeGroup{};
  tovi::cnc_log_write_locked(s, "f_cnc_deltlifegrp", group, group);
  return tovi::kCncOk;
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

bool cnc_set_life_use(int path, const CncLifeUse& use) {
  // Only the two limits are checked; the next, use and selected groups are stored as given.
  if (use.max_groups < 0 || use.max_tools < 0) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.tool.life_use = use;
    return true;
  });
}

CncLifeUse cnc_life_use(int path) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  // A missing path and one that holds only defaults give the same answer. The copy is made while
  // the lock is still held.
  return p == nullptr ? CncLifeUse{} : p->tool.life_use;
}

}  // namespace tovi_sim
