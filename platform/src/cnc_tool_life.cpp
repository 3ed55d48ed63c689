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

constexpr int kRangeHead = 8;

#define QV_LIFE_ENTER(name, kind, ...)                                                  \
  tovi::Sim& s = tovi::sim();                                                           \
  s.sync_point(name, kind);                                                             \
  std::lock_guard lk(s.mu);                                                             \
  if (const std::int16_t entry_code = tovi::cnc_enter_locked(s, name, {__VA_ARGS__})) return entry_code; \
  tovi::CncPath& p = tovi::cnc_current_locked(s)

// The groups first..last of a range buffer whose entries take `entry`
// bytes; 0 with the groups, else the code.
std::int16_t range_check(const CncPath& p, int first, int last, int length, int entry) {
  if (first < 1 || last < first || last > static_cast<int>(p.data.life_groups.size())) return kCncNumber;
  if (length < kRangeHead + (last - first + 1) * entry) return kCncLength;
  return kCncOk;
}

// A range write: the head's groups, then `apply` on each group with its
// entry.
template <typename Apply>
std::int16_t write_range(const char* name, std::int16_t length, const void* buffer, int entry, Apply apply) {
  QV_LIFE_ENTER(name, CallKind::kPlain, buffer);
  const auto* b = static_cast<const unsigned char*>(buffer);
  if (length < kRangeHead) return cnc_finish_locked(s, kCncLength);
  const int first = cnc_load_i16(b);
  const int last = cnc_load_i16(b + 4);
  if (const std::int16_t code = range_check(p, first, last, length, entry)) return cnc_finish_locked(s, code);
  for (int g = first; g <= last; ++g) {
    if (const std::int16_t code = apply(b + kRangeHead + (g - first) * entry)) {
      return cnc_finish_locked(s, code);
    }
  }
  for (int g = first; g <= last; ++g) apply(b + kRangeHead + (g - first) * entry, &p.data.life_groups[g - 1]);
  return kCncOk;
}

// A range read: the head, then `fill` for each group's entry.
template <typename Fill>
std::int16_t read_range(const char* name, std::int16_t first, std::int16_t last, std::int16_t length,
                        void* buffer, int entry, Fill fill) {
  QV_LIFE_ENTER(name, CallKind::kPolling, buffer);
  if (const std::int16_t code = range_check(p, first, last, length, entry)) return cnc_finish_locked(s, code);
  auto* b = static_cast<unsigned char*>(buffer);
  std::memset(b, 0, static_cast<std::size_t>(kRangeHead));
  store_u16(b, static_cast<std::uint16_t>(first));
  store_u16(b + 4, static_cast<std::uint16_t>(last));
  for (int g = first; g <= last; ++g) fill(b + kRangeHead + (g - first) * entry, p.data.life_groups[g - 1]);
  return kCncOk;
}

bool count_type_ok(std::int32_t t) { return t == 0 || t == 1; }

void put_i32(unsigned char* p, std::int32_t v) { store_u32(p, static_cast<std::uint32_t>(v)); }

// The group and tool order of a tool data record; null when either does
// not exist.
CncLifeTool* life_tool(CncPath& p, int group, int order) {
  auto& groups = p.data.life_groups;
  if (group < 1 || group > static_cast<int>(groups.size())) return nullptr;
  auto& tools = groups[group - 1].tools;
  if (order < 1 || order > static_cast<int>(tools.size())) return nullptr;
  return &tools[order - 1];
}

// The limit record {i16 0, i16 0, i16 limit}.
std::int16_t read_limit(const char* name, void* rec6, std::int16_t tovi_sim::CncLifeUse::*limit) {
  QV_LIFE_ENTER(name, CallKind::kPolling, rec6);
  auto* r = static_cast<unsigned char*>(rec6);
  std::memset(r, 0, 6);
  store_u16(r + 4, static_cast<std::uint16_t>(p.tool.life_use.*limit));
  return kCncOk;
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;
using tovi_sim::CncLifeGroup;
using tovi_sim::CncLifeTool;

extern "C" std::int16_t f_cnc_rdusegrpid(void* rec16) {
  QV_LIFE_ENTER("f_cnc_rdusegrpid", CallKind::kPolling, rec16);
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
                            const bool used = g.in_use >= 1 && g.in_use <= static_cast<int>(g.tools.size());
                            tovi::put_i32(e, used ? g.tools[static_cast<std::size_t>(g.in_use - 1)].number : 0);
                          });
}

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
  return tovi::write_range("f_cnc_wrgrpinfo2", length, buffer, 4,
                           [](const unsigned char* e, CncLifeGroup* g = nullptr) -> std::int16_t {
                             const std::int32_t life = tovi::cnc_load_i32(e);
                             if (life < 0) return tovi::kCncData;
                             if (g != nullptr) g->life = life;
                             return tovi::kCncOk;
                           });
}

extern "C" std::int16_t f_cnc_wrgrpinfo3(std::int16_t length, const void* buffer) {
  return tovi::write_range("f_cnc_wrgrpinfo3", length, buffer, 4,
                           [](const unsigned char* e, CncLifeGroup* g = nullptr) -> std::int16_t {
                             const std::int32_t type = tovi::cnc_load_i32(e);
                             if (!tovi::count_type_ok(type)) return tovi::kCncData;
                             if (g != nullptr) g->count_type = type;
                             return tovi::kCncOk;
                           });
}

extern "C" std::int16_t f_cnc_rd1tlifedat2(std::int16_t group, std::int16_t order, void* rec24) {
  QV_LIFE_ENTER("f_cnc_rd1tlifedat2", CallKind::kPolling, rec24);
  const CncLifeTool* t = tovi::life_tool(p, group, order);
  if (t == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  auto* r = static_cast<unsigned char*>(rec24);
  std::memset(r, 0, 24);
  tovi::store_u16(r, static_cast<std::uint16_t>(group));
  tovi::put_i32(r + 4, order);
  tovi::put_i32(r + 8, t->number);
  tovi::put_i32(r + 12, t->length1);
  tovi::put_i32(r + 16, t->radius1);
  tovi::put_i32(r + 20, t->info1);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rd2tlifedata(std::int16_t group, std::int16_t order, void* rec20) {
  QV_LIFE_ENTER("f_cnc_rd2tlifedata", CallKind::kPolling, rec20);
  const CncLifeTool* t = tovi::life_tool(p, group, order);
  if (t == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  auto* r = static_cast<unsigned char*>(rec20);
  tovi::store_u16(r, static_cast<std::uint16_t>(group));
  tovi::store_u16(r + 2, static_cast<std::uint16_t>(order));
  tovi::put_i32(r + 4, t->number);
  tovi::put_i32(r + 8, t->length2);
  tovi::put_i32(r + 12, t->radius2);
  tovi::put_i32(r + 16, t->info2);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_wr1tlifedat2(const void* rec24) {
  QV_LIFE_ENTER("f_cnc_wr1tlifedat2", CallKind::kPlain, rec24);
  const auto* r = static_cast<const unsigned char*>(rec24);
  CncLifeTool* t = tovi::life_tool(p, tovi::cnc_load_i16(r), tovi::cnc_load_i32(r + 4));
  if (t == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  t->number = tovi::cnc_load_i32(r + 8);
  t->length1 = tovi::cnc_load_i32(r + 12);
  t->radius1 = tovi::cnc_load_i32(r + 16);
  t->info1 = tovi::cnc_load_i32(r + 20);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_wr2tlifedata(const void* rec20) {
  QV_LIFE_ENTER("f_cnc_wr2tlifedata", CallKind::kPlain, rec20);
  const auto* r = static_cast<const unsigned char*>(rec20);
  CncLifeTool* t = tovi::life_tool(p, tovi::cnc_load_i16(r), tovi::cnc_load_i16(r + 2));
  if (t == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  t->number = tovi::cnc_load_i32(r + 4);
  t->length2 = tovi::cnc_load_i32(r + 8);
  t->radius2 = tovi::cnc_load_i32(r + 12);
  t->info2 = tovi::cnc_load_i32(r + 16);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_deltlifegrp(std::int16_t group) {
  QV_LIFE_ENTER("f_cnc_deltlifegrp", CallKind::kPlain, &group);
  auto& groups = p.data.life_groups;
  if (group < 1 || group > static_cast<int>(groups.size())) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  groups[group - 1] = CncLifeGroup{};
  return tovi::kCncOk;
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

bool cnc_set_life_use(int path, const CncLifeUse& use) {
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
  return p == nullptr ? CncLifeUse{} : p->tool.life_use;
}

}  // namespace tovi_sim
