// cnc_store.cpp - the program store, operator messages, parameter and setting
// information, manual overlap amounts and figure settings of each CNC path.
//
// Reads are polling calls; searches and deletes are plain calls. Injected
// faults are checked after the arguments (tovi_sim/cnc_store.h names what
// each fault kind meets).
#include <algorithm>
#include <cstring>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncData;

// Answered by f_cnc_search and f_cnc_delete when the current path does not hold the program.
constexpr std::int16_t kCncBadProgram = 5;
// Three i16 fields (number, type, text length) take 6 bytes, 255 bytes of text follow, and the
// last byte stays 0 as terminator: 6 + 255 + 1 = 262.
constexpr int kOpMsgRecord = 262;
constexpr int kOpMsgMaxText = 255;
constexpr int kOpMsgTypes = 5;
// An i32 head leaves 768 bytes, room for 192 i32 values. The overlap array must not outgrow that,
// since f_cnc_rdmovrlap writes all of it.
constexpr int kOverlapLength = 772;
constexpr int kFigureDefault = 3;
// This bit and kInfoPerAxis are added to the item's type number in the attribute that read_info
// gives.
constexpr std::int16_t kInfoReal = 0x1000;
constexpr std::int16_t kInfoPerAxis = 0x80;
// The largest i32, so that 0 to this number spans every program number from 0 up when f_cnc_delall
// checks faults and logs.
constexpr std::int32_t kAnyNumberLast = 0x7FFFFFFF;

void put_i16(unsigned char* p, std::int16_t v) { store_u16(p, static_cast<std::uint16_t>(v)); }
void put_i32(unsigned char* p, std::int32_t v) { store_u32(p, static_cast<std::uint32_t>(v)); }

// Returns 0, or the code of an injected fault on the data, already finished with its detail, so
// callers return it directly. The caller must hold s.mu.
std::int16_t fault_on(Sim& s, CncData data, std::int64_t first, std::int64_t last, bool write) {
  std::int16_t detail = 0;
  const std::int16_t code = cnc_injected_locked(s, data, first, last, write, &detail);
  return code != kCncOk ? cnc_finish_locked(s, code, detail) : kCncOk;
}

// Fills {i16 number, i16 rows, i16 next} and then {i16 number, i16 attribute} for each row, so rec
// must hold 6 + 4 * count bytes. The first number must exist; after it the rows follow the items
// present, gaps and all. With items 10, 12 and 20, a read from 10 with count 2 gives rows 10 and
// 12 and next 20; with count 3 next is -1.
std::int16_t read_info(const char* call, CncData table, std::int16_t number, std::int16_t count,
                       void* rec) {
  Sim& s = sim();
  s.sync_point(call, CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return cnc_finish_locked(s, kCncData);
  if (count < 1) return cnc_finish_locked(s, kCncLength);
  const auto& items = cnc_current_locked(s).tables[static_cast<int>(table)];
  auto it = items.lower_bound(number);
  if (it == items.end() || it->first != number) return cnc_finish_locked(s, kCncNumber);
  // Only the starting number is checked for faults, not the rows that follow it.
  if (const std::int16_t code = fault_on(s, table, number, number, false)) return code;
  auto* p = static_cast<unsigned char*>(rec);
  put_i16(p, number);
  std::int16_t rows = 0;
  for (; it != items.end() && rows < count; ++it, ++rows) {
    const tovi_sim::CncItem& item = it->second;
    std::int16_t attr = static_cast<std::int16_t>(item.type);
    if (item.per_axis) attr = static_cast<std::int16_t>(attr | kInfoPerAxis);
    // A real item keeps its type number in the attribute and gets this bit as well; a per-axis one
    // can carry both bits.
    if (item.type == tovi_sim::CncType::kReal) attr = static_cast<std::int16_t>(attr | kInfoReal);
    put_i16(p + 6 + 4 * rows, static_cast<std::int16_t>(it->first));
    put_i16(p + 8 + 4 * rows, attr);
  }
  // Rows and next are known only after the loop: it then stands on the first item that did not
  // fit, or at the end.
  put_i16(p + 2, rows);
  put_i16(p + 4, static_cast<std::int16_t>(it != items.end() ? it->first : -1));
  return kCncOk;
}

}  // namespace
}  // namespace tovi

// ---- f_ functions ----------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;
using tovi_sim::CncData;

// Makes a program of the current path the running and main one. Existence is checked before
// faults, so a missing number answers kCncBadProgram even with a fault injected, and either
// failure leaves the store as it was.
extern "C" std::int16_t f_cnc_search(std::int32_t program) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_search", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi_sim::CncPrograms& p = tovi::cnc_current_locked(s).store.programs;
  if (p.programs.count(program) == 0) return tovi::cnc_finish_locked(s, tovi::kCncBadProgram);
  // The last argument marks a write: a search counts as one because it changes the path's running
  // state.
  if (const std::int16_t code = tovi::fault_on(s, CncData::kProgram, program, program, true)) {
    return code;
  }
  p.running = program;
  p.main = program;
  // Sequence number and executing text belong to the program that ran before. Once reset,
  // f_cnc_rdseqnum reads 0 and f_cnc_rdexecprog gives length 0 and block number 0.
  p.sequence = 0;
  p.executing.clear();
  tovi::cnc_log_write_locked(s, "f_cnc_search", program, program);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_delete(std::int32_t program) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_delete", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi_sim::CncPrograms& p = tovi::cnc_current_locked(s).store.programs;
  if (p.programs.count(program) == 0) return tovi::cnc_finish_locked(s, tovi::kCncBadProgram);
  if (const std::int16_t code = tovi::fault_on(s, CncData::kProgram, program, program, true)) {
    return code;
  }
  // Only the entry in the program list goes. The running and main numbers and the executing text
  // stay, even when they belong to this program.
  p.programs.erase(program);
  tovi::cnc_log_write_locked(s, "f_cnc_delete", program, program);
  return tovi::kCncOk;
}

// Clears the current path's program list and, as f_cnc_delete does, leaves its running state
// alone. Nothing is looked up first, so an empty list succeeds too and is logged.
extern "C" std::int16_t f_cnc_delall() {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_delall", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code =
          tovi::fault_on(s, CncData::kProgram, 0, tovi::kAnyNumberLast, true)) {
    return code;
  }
  tovi::cnc_current_locked(s).store.programs.programs.clear();
  tovi::cnc_log_write_locked(s, "f_cnc_delall", 0, tovi::kAnyNumberLast);
  return tovi::kCncOk;
}

// The executing blocks' text, cut to *length bytes (no terminator is added
// past them); *length gets the bytes copied, *block_number 1 with a text.
extern "C" std::int16_t f_cnc_rdexecprog(std::uint16_t* length, std::int16_t* block_number,
                                         char* text) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdexecprog", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (length == nullptr || block_number == nullptr || text == nullptr) {
    return tovi::cnc_finish_locked(s, tovi::kCncData);
  }
  if (const std::int16_t code = tovi::fault_on(s, CncData::kProgram, 0, 0, false)) return code;
  const std::string& exec = tovi::cnc_current_locked(s).store.programs.executing;
  // *length is the room on entry and is overwritten only at the end. With 25 bytes of text, a
  // length of 10 copies 10 bytes, and a length of 40 copies 25 and comes back as 25.
  const std::size_t n = std::min<std::size_t>(exec.size(), *length);
  std::memcpy(text, exec.data(), n);
  // The terminator is written only if it fits inside the room given; at n == *length it would land
  // one byte past it.
  if (n < *length) text[n] = '\0';
  *length = static_cast<std::uint16_t>(n);
  *block_number = static_cast<std::int16_t>(exec.empty() ? 0 : 1);
  return tovi::kCncOk;
}

// Gives the current path's messages of one type, or of all types for -1, in stored order. count is
// only read: the number found is not given back, so callers tell unused records by their number of
// -1.
extern "C" std::int16_t f_cnc_rdopmsg3(std::int16_t type, void* count, void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdopmsg3", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (count == nullptr || rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (type < -1 || type >= tovi::kOpMsgTypes) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  const std::int16_t wanted = tovi::cnc_load_i16(static_cast<const unsigned char*>(count));
  if (wanted < 1) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  // Type -1 meets faults on the whole range 0 to 4, a single type only on itself.
  const std::int64_t first = type < 0 ? 0 : type;
  const std::int64_t last = type < 0 ? tovi::kOpMsgTypes - 1 : type;
  if (const std::int16_t code = tovi::fault_on(s, CncData::kMessage, first, last, false)) {
    return code;
  }
  auto* p = static_cast<unsigned char*>(rec);
  // The caller's buffer must hold all the records it asked for: 3 of them are 786 bytes. The zeros
  // also terminate each text.
  std::memset(p, 0, static_cast<std::size_t>(wanted) * tovi::kOpMsgRecord);
  int filled = 0;
  for (const tovi_sim::CncOpMessage& m : tovi::cnc_current_locked(s).store.messages) {
    // Tested before a record is written, so messages beyond the wanted count are left out.
    if (filled == wanted) break;
    if (type >= 0 && m.type != type) continue;
    unsigned char* r = p + filled * tovi::kOpMsgRecord;
    const std::size_t n = std::min<std::size_t>(m.text.size(), tovi::kOpMsgMaxText);
    tovi::put_i16(r, m.number);
    tovi::put_i16(r + 2, m.type);
    tovi::put_i16(r + 4, static_cast<std::int16_t>(n));
    std::memcpy(r + 6, m.text.data(), n);
    ++filled;
  }
  // With 3 wanted and 1 found, records 1 and 2 start with -1, in the place of the message number.
  for (int i = filled; i < wanted; ++i) tovi::put_i16(p + i * tovi::kOpMsgRecord, -1);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rdparainfo(std::int16_t number, std::int16_t count, void* rec) {
  return tovi::read_info("f_cnc_rdparainfo", CncData::kParameter, number, count, rec);
}

extern "C" std::int16_t f_cnc_rdsetinfo(std::int16_t number, std::int16_t count, void* rec) {
  return tovi::read_info("f_cnc_rdsetinfo", CncData::kSetting, number, count, rec);
}

// Reads the overlap amounts of all axes at once, which is why -1 is the only axis accepted. After
// an i32 0 come the values in the order cnc_set_overlap indexes them: the axes of unit 0, then
// those of unit 1.
extern "C" std::int16_t f_cnc_rdmovrlap(std::int16_t axis, std::int16_t length, void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdmovrlap", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (axis != -1) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  if (length < tovi::kOverlapLength) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  if (const std::int16_t code = tovi::fault_on(s, CncData::kOverlap, 0, 0, false)) return code;
  auto* p = static_cast<unsigned char*>(rec);
  tovi::put_i32(p, 0);
  const auto& values = tovi::cnc_current_locked(s).store.overlap;
  for (std::size_t i = 0; i < values.size(); ++i) tovi::put_i32(p + 4 + 4 * i, values[i]);
  return tovi::kCncOk;
}

// Gives two rows of kCncFigureEntries i16 figures and their number in count, which is output only;
// first and second must each have room for a full row. Kind -3 on a path with 2 axes answers
// kCncAttrib.
extern "C" std::int16_t f_cnc_getfigure(std::int16_t kind, void* count, void* first,
                                        void* second) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_getfigure", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (count == nullptr || first == nullptr || second == nullptr) {
    return tovi::cnc_finish_locked(s, tovi::kCncData);
  }
  if (const std::int16_t code = tovi::fault_on(s, CncData::kFigure, kind, kind, false)) {
    return code;
  }
  // A position figure (kind -axis) exists only for the path's axes.
  if (kind < 0 && -kind > tovi::cnc_current_locked(s).axes) {
    return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  }
  const auto& figures = tovi::cnc_current_locked(s).store.figures;
  const auto it = figures.find(kind);
  tovi_sim::CncFigure f;
  // A kind without its own setting reads 3 in every entry; a setting replaces both rows as a
  // whole.
  f.first.fill(tovi::kFigureDefault);
  f.second.fill(tovi::kFigureDefault);
  if (it != figures.end()) f = it->second;
  tovi::put_i16(static_cast<unsigned char*>(count), tovi_sim::kCncFigureEntries);
  for (int i = 0; i < tovi_sim::kCncFigureEntries; ++i) {
    tovi::put_i16(static_cast<unsigned char*>(first) + 2 * i, f.first[i]);
    tovi::put_i16(static_cast<unsigned char*>(second) + 2 * i, f.second[i]);
  }
  return tovi::kCncOk;
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {
namespace {

// Applies fn to the store of path (every path for 0); false without such a path.
template <typename Fn>
bool on_stores(int path, Fn&& fn) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  if (path == 0) {
    bool all = true;
    // fn stands before && so that it runs on every path. The other way round, the first false
    // would keep the remaining paths from being changed.
    for (auto& p : s.cnc.paths) all = fn(p.store) && all;
    return all;
  }
  tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  return p != nullptr && fn(p->store);
}

}  // namespace

bool cnc_set_programs(int path, const CncPrograms& programs) {
  return on_stores(path, [&](tovi::CncStore& st) {
    // Replaces the whole program state, so running, main and sequence numbers and the executing
    // text change along with the list.
    st.programs = programs;
    return true;
  });
}

std::optional<CncPrograms> cnc_programs(int path) {
  std::optional<CncPrograms> out;
  // Path 0 is refused because on_stores would visit every path and leave the last one's programs
  // in out. The other getters below do the same.
  if (path == 0) return out;
  on_stores(path, [&](tovi::CncStore& st) {
    out = st.programs;
    return true;
  });
  return out;
}

bool cnc_set_messages(int path, const std::vector<CncOpMessage>& messages) {
  // All messages are checked before any path is touched, so a refused list changes nothing. The
  // text limit is what one f_cnc_rdopmsg3 record can hold.
  for (const CncOpMessage& m : messages) {
    if (m.type < 0 || m.type >= tovi::kOpMsgTypes || m.text.size() > tovi::kOpMsgMaxText) {
      return false;
    }
  }
  return on_stores(path, [&](tovi::CncStore& st) {
    st.messages = messages;
    return true;
  });
}

// An empty list can mean path 0, no such path, or a path without messages.
std::vector<CncOpMessage> cnc_messages(int path) {
  std::vector<CncOpMessage> out;
  if (path == 0) return out;
  on_stores(path, [&](tovi::CncStore& st) {
    out = st.messages;
    return true;
  });
  return out;
}

bool cnc_set_overlap(int path, int unit, int axis, std::int32_t value) {
  if (unit < 0 || unit > 1 || axis < 1 || axis > kCncOverlapAxes) return false;
  return on_stores(path, [&](tovi::CncStore& st) {
    // The units lie one after the other, each with kCncOverlapAxes values: unit 0, axis 1 is index
    // 0, and unit 1, axis 1 is index kCncOverlapAxes.
    st.overlap[static_cast<std::size_t>(unit * kCncOverlapAxes + axis - 1)] = value;
    return true;
  });
}

std::optional<std::int32_t> cnc_overlap(int path, int unit, int axis) {
  std::optional<std::int32_t> out;
  if (path == 0 || unit < 0 || unit > 1 || axis < 1 || axis > kCncOverlapAxes) return out;
  on_stores(path, [&](tovi::CncStore& st) {
    out = st.overlap[static_cast<std::size_t>(unit * kCncOverlapAxes + axis - 1)];
    return true;
  });
  return out;
}

// The kind is stored unchecked; f_cnc_getfigure compares a negative one with the path's axes when
// it reads.
bool cnc_set_figure(int path, int kind, const CncFigure& figure) {
  return on_stores(path, [&](tovi::CncStore& st) {
    st.figures[kind] = figure;
    return true;
  });
}

}  // namespace tovi_sim
