// cnc_core.cpp - CNC paths, system information, status, the error detail,
// the write log, and the failure injection the CNC data families share.
//
// Reads are polling calls (a busy loop repeats them); path selection is a
// plain call.
#include <algorithm>
#include <cstring>
#include <string>

#include "cnc.h"

namespace tovi {

using tovi_sim::CncData;

// A new path starts with the default macro and P-code number ranges, so each path that
// cnc_set_paths adds has them before any factory items go on top.
CncPath::CncPath()
    : macro_numbers(tovi_sim::cnc_default_macro_numbers()),
      pcode_numbers(tovi_sim::cnc_default_pcode_numbers()) {}

// Turns a 1-based path number into its entry: with two paths, 1 and 2 give entries 0 and 1, while
// 0, 3 and negative numbers give null. Callers for which 0 means every path must handle it before
// they call. s.mu has to be held, and the pointer must not be kept past the lock because
// cnc_set_paths can resize the container.
CncPath* cnc_path_locked(Sim& s, int path) {
  if (path < 1 || path > static_cast<int>(s.cnc.paths.size())) return nullptr;
  return &s.cnc.paths[path - 1];
}

// No range check here: f_cnc_setpath and cnc_set_paths keep s.cnc.current between 1 and the number
// of paths, and any new code that changes either must do the same.
CncPath& cnc_current_locked(Sim& s) { return s.cnc.paths[s.cnc.current - 1]; }

// Looks for an injected fault on the numbers first to last of one data family, without recording
// it as the last failure. Use cnc_fault_locked when the failure should also reach
// f_cnc_getdtailerr.
std::int16_t cnc_injected_locked(Sim& s, CncData data, std::int64_t first, std::int64_t last,
                                 bool write, std::int16_t* detail) {
  // A fault for path 0 fits whichever path is current. The ranges only need to share one number: a
  // fault on 5 to 8 meets an access to 1 to 5, but not one to 9 to 12.
  const auto meets = [&](const tovi_sim::CncFault& f) {
    return f.data == data && (f.path == 0 || f.path == s.cnc.current) && first <= f.last &&
           last >= f.first;
  };
  return take_fault(s.cnc.faults, s.elapsed, write, meets, detail);
}

// The usual form for the data calls: the detail found with the fault is recorded along with its
// code. Without a fault the record of the last failure stays as it was.
std::int16_t cnc_fault_locked(Sim& s, CncData data, std::int64_t first, std::int64_t last,
                              bool write) {
  std::int16_t detail = 0;
  const std::int16_t code = cnc_injected_locked(s, data, first, last, write, &detail);
  return code == kCncOk ? kCncOk : cnc_finish_locked(s, code, detail);
}

// Failing CNC calls return through here, so that the code and its detail land in s.cnc.detail,
// from which f_cnc_getdtailerr answers. A call that returns an error code directly leaves the
// previous failure in place.
std::int16_t cnc_finish_locked(Sim& s, std::int16_t code, std::int16_t detail) {
  return keep_failure(s.cnc.detail, code, detail);
}

// Common entry check for a call with several pointers. One null pointer ends it with kCncData
// before the injected call fault is looked up, so a null pointer wins over a fault set for the
// same name.
std::int16_t cnc_enter_locked(Sim& s, const char* name, std::initializer_list<const void*> pointers) {
  for (const void* p : pointers) {
    if (p == nullptr) return cnc_finish_locked(s, kCncData);
  }
  return cnc_finish_locked(s, call_fault(s.services, s.elapsed, name));
}

namespace {

// The bytes an entry of the write log holds.
std::size_t cnc_write_bytes(const tovi_sim::CncWrite& w) {
  // Counts string lengths and the values at eight bytes each, not what the containers have
  // allocated. The same formula must be used when adding and removing an entry, or write_log_bytes
  // drifts from the log.
  return sizeof w + w.function.size() + w.name.size() + w.values.size() * sizeof(std::int64_t);
}

}  // namespace

// Appends a write and keeps the log within both an entry limit and a byte limit. The newest entry
// is always kept, even if it alone is over the byte limit. Callers log only after the write has
// been done, since the entry takes the current tick and path.
void cnc_log_write_locked(Sim& s, const char* function, std::int64_t first, std::int64_t last,
                          std::string_view name, std::vector<std::int64_t> values) {
  auto& log = s.cnc.write_log;
  std::size_t& bytes = s.cnc.write_log_bytes;
  log.push_back({s.clock, function, s.cnc.current, first, last, std::string(name), std::move(values)});
  bytes += cnc_write_bytes(log.back());
  if (log.size() <= kCncWriteLogLimit && bytes <= kCncWriteLogBytes) return;
  // The oldest entries go; the first entry counts them.
  tovi_sim::CncWrite dropped{0, tovi_sim::kCncWritesDropped, 0, 0, 0, {}, {}};
  // An earlier marker is taken off first and its count carried on, so the log never holds more
  // than one marker and the marker is not counted as a lost write.
  if (log.front().function == tovi_sim::kCncWritesDropped) {
    dropped.tick = log.front().tick;
    dropped.first = log.front().first;
    bytes -= cnc_write_bytes(log.front());
    log.pop_front();
  }
  const std::size_t marker = cnc_write_bytes(dropped);
  // The marker's own slot and bytes are reserved while dropping. With a limit of N and no marker
  // yet, entry N+1 drops two entries, leaving N-1 plus the marker; each further small write then
  // drops one.
  while (log.size() > 1 && (log.size() + 1 > kCncWriteLogLimit || bytes + marker > kCncWriteLogBytes)) {
    dropped.tick = log.front().tick;
    ++dropped.first;
    bytes -= cnc_write_bytes(log.front());
    log.pop_front();
  }
  // first and last both carry the running count of dropped writes, and tick is that of the latest
  // one dropped.
  dropped.last = dropped.first;
  bytes += cnc_write_bytes(dropped);
  log.push_front(std::move(dropped));
}

// Gives one 64-bit value of 0 to 255 for each byte, so a raw record fits the values of a log
// entry. The braces choose the iterator range constructor, as pointers do not convert to integers.
std::vector<std::int64_t> cnc_record_bytes(const void* record, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(record);
  return {p, p + size};
}

// True if every number from first to last lies in some range; an empty request (first above last)
// is true. For ranges 10-20 and 1-12, a request for 5-15 moves next to 13, then to 21, and
// succeeds. For 1-4 and 6-9, a request for 3-7 stops at 5 and fails.
bool cnc_numbers_exist(const std::vector<tovi_sim::CncRange>& ranges, std::int64_t first,
                       std::int64_t last) {
  // Ranges may overlap or touch: walk from first through whichever range
  // holds the next number.
  std::int64_t next = first;
  bool moved = true;
  // Each move takes next past the end of a range, so it only grows, and a pass that finds no range
  // holding it ends the walk.
  while (next <= last && moved) {
    moved = false;
    for (const auto& r : ranges) {
      if (r.first <= next && next <= r.last) {
        // Widened before adding 1 so that a range ending at the largest 32-bit number does not
        // overflow.
        next = static_cast<std::int64_t>(r.last) + 1;
        moved = true;
      }
    }
  }
  return next > last;
}

std::int32_t cnc_load_i32(const unsigned char* p) { return static_cast<std::int32_t>(load_u32(p)); }

// Low byte first: the bytes FE FF make 0xFFFE, which the cast turns into -2.
std::int16_t cnc_load_i16(const unsigned char* p) {
  return static_cast<std::int16_t>(p[0] | p[1] << 8);
}

namespace {

// A text field of a record: cut or padded with blanks.
void put_text(unsigned char* p, std::size_t width, const std::string& text) {
  for (std::size_t i = 0; i < width; ++i) {
    p[i] = static_cast<unsigned char>(i < text.size() ? text[i] : ' ');
  }
}

void put_i16(unsigned char* p, std::int16_t v) { store_u16(p, static_cast<std::uint16_t>(v)); }

}  // namespace
}  // namespace tovi

// ---- f_ functions ----------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;

// Fails only on a null pointer, and writes neither output in that case. The sync point is passed
// before s.mu is taken, so the thread does not hold the lock there.
extern "C" std::int16_t f_cnc_getpath(std::int16_t* path, std::int16_t* max_path) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_getpath", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (path == nullptr || max_path == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  *path = static_cast<std::int16_t>(s.cnc.current);
  *max_path = static_cast<std::int16_t>(s.cnc.paths.size());
  return tovi::kCncOk;
}

// The selection belongs to the whole simulator, not to a thread or caller, so it changes which
// path all later current-path calls use. A bad number leaves it unchanged.
extern "C" std::int16_t f_cnc_setpath(std::int16_t path) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_setpath", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (tovi::cnc_path_locked(s, path) == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncPath);
  s.cnc.current = path;
  return tovi::kCncOk;
}

// 18 bytes: i16 additional info, i16 max axes, char cnc_type[2], char
// mt_type[2], char series[4], char version[4], char axes[2].
extern "C" std::int16_t f_cnc_sysinfo(void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_sysinfo", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (const std::int16_t code = tovi::cnc_call_fault_locked(s, "sysinfo")) return code;
  const tovi_sim::CncSysInfo& info = s.cnc.sysinfo;
  auto* p = static_cast<unsigned char*>(rec);
  tovi::put_i16(p, info.addinfo);
  tovi::put_i16(p + 2, info.max_axes);
  tovi::put_text(p + 4, 2, info.cnc_type);
  tovi::put_text(p + 6, 2, info.mt_type);
  tovi::put_text(p + 8, 4, info.series);
  tovi::put_text(p + 12, 4, info.version);
  // The axis count goes out as two ASCII digits, so 3 becomes "03"; the clamp keeps both
  // characters digits.
  const int axes = std::clamp(tovi::cnc_current_locked(s).axes, 0, 99);
  p[16] = static_cast<unsigned char>('0' + axes / 10);
  p[17] = static_cast<unsigned char>('0' + axes % 10);
  return tovi::kCncOk;
}

// 264 bytes: ten i16 words (the high byte of word 9 is the model number),
// 4 bytes 0, then fifteen records of 16 bytes, all 0.
extern "C" std::int16_t f_cnc_sysinfo_ex(void* rec264) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_sysinfo_ex", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  // Here the injected fault comes before the null check, the reverse of f_cnc_sysinfo, and is
  // looked up in s.services under the full function name.
  if (const std::int16_t code = tovi::call_fault(s.services, s.elapsed, "f_cnc_sysinfo_ex")) {
    return tovi::cnc_finish_locked(s, code);
  }
  if (rec264 == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  auto* p = static_cast<unsigned char*>(rec264);
  std::memset(p, 0, 264);
  const tovi_sim::CncSysInfo& info = s.cnc.sysinfo;
  for (int i = 0; i < 10; ++i) tovi::put_i16(p + 2 * i, info.ex_words[i]);
  // Has to follow the loop: byte 19 is the high half of the word at offset 18, which the loop has
  // just written from ex_words[9].
  p[19] = info.model;
  return tovi::kCncOk;
}

// 18 bytes: the nine words of the current path's status.
extern "C" std::int16_t f_cnc_statinfo(void* rec18) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_statinfo", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec18 == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (const std::int16_t code = tovi::cnc_call_fault_locked(s, "statinfo")) return code;
  const tovi_sim::CncStatus& st = tovi::cnc_current_locked(s).status;
  // The order of this array is the layout of the record, one word every two bytes; reordering it
  // changes what callers read.
  const std::int16_t words[9] = {st.handle_retrace, st.tm_mode,   st.mode,  st.run, st.motion,
                                 st.mstb,           st.emergency, st.alarm, st.edit};
  auto* p = static_cast<unsigned char*>(rec18);
  for (int i = 0; i < 9; ++i) tovi::put_i16(p + 2 * i, words[i]);
  return tovi::kCncOk;
}

// The alarm word of the current path's status record, as alarm bits.
extern "C" std::int16_t f_cnc_alarm2(std::int32_t* status) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_alarm2", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (status == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (const std::int16_t code = tovi::cnc_call_fault_locked(s, "alarm2")) return code;
  *status = static_cast<std::uint16_t>(tovi::cnc_current_locked(s).status.alarm);
  return tovi::kCncOk;
}

// {code, detail} of the last CNC call that failed ({0, 0} before any).
extern "C" std::int16_t f_cnc_getdtailerr(std::int16_t detail[2]) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_getdtailerr", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  // The injected code is returned without cnc_finish_locked, so a failure of this call does not
  // overwrite the detail that the caller wants to read.
  if (const std::int16_t code = tovi::call_fault(s.services, s.elapsed, "f_cnc_getdtailerr")) {
    return code;
  }
  return tovi::report_failure(s.cnc.detail, detail);
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

// Shrinking discards the highest paths with all their data. Growing adds fresh paths and leaves
// the existing ones alone.
bool cnc_set_paths(int count, std::string* error) {
  if (count < 1 || count > kCncMaxPaths) {
    if (error) *error = "paths: 1 to " + std::to_string(kCncMaxPaths);
    return false;
  }
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const std::size_t before = s.cnc.paths.size();
  s.cnc.paths.resize(static_cast<std::size_t>(count));
  // Only paths from the old size upward get factory items; after shrinking the loop does not run.
  if (s.cnc.factory_items) {
    for (std::size_t i = before; i < s.cnc.paths.size(); ++i) {
      tovi::cnc_add_factory_items_locked(s.cnc.paths[i]);
    }
  }
  // Keeps the current path valid: with path 3 selected, going down to two paths selects path 1,
  // not 2.
  if (s.cnc.current > count) s.cnc.current = 1;
  return true;
}

// Switching on fills all present paths and makes cnc_set_paths fill later ones. Switching off
// affects later paths only and removes nothing.
void cnc_use_factory_items(bool on) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.cnc.factory_items = on;
  if (!on) return;
  for (tovi::CncPath& p : s.cnc.paths) tovi::cnc_add_factory_items_locked(p);
}

// Path 0 sets every path. Only the count changes: values stored for axes above it stay and show
// again if the count is raised.
bool cnc_set_axes(int path, int axes, std::string* error) {
  if (axes < 1 || axes > kCncMaxAxes) {
    if (error) *error = "axes: 1 to " + std::to_string(kCncMaxAxes);
    return false;
  }
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  if (path == 0) {
    for (auto& p : s.cnc.paths) p.axes = axes;
    return true;
  }
  tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr) {
    if (error) *error = "no path " + std::to_string(path);
    return false;
  }
  p->axes = axes;
  return true;
}

int cnc_path_count() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return static_cast<int>(s.cnc.paths.size());
}

int cnc_current_path() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.cnc.current;
}

// 0 means that there is no such path, since cnc_set_axes accepts no count below 1.
int cnc_axes(int path) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  return p ? p->axes : 0;
}

// Texts are stored at any length; f_cnc_sysinfo cuts them to their fields.
void cnc_set_sysinfo(const CncSysInfo& info) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.cnc.sysinfo = info;
}

CncSysInfo cnc_sysinfo() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.cnc.sysinfo;
}

bool cnc_set_status(int path, const CncStatus& status) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  if (path == 0) {
    for (auto& p : s.cnc.paths) p.status = status;
    return true;
  }
  tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr) return false;
  p->status = status;
  return true;
}

// A missing path gives a default status, which looks the same as a path whose status is at its
// defaults.
CncStatus cnc_status(int path) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  return p ? p->status : CncStatus{};
}

void cnc_inject(const CncFault& fault) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::add_fault(s.cnc.faults, fault, s.elapsed);
}

// Clears both the faults set on data numbers and those set on calls by name. Faults held in
// s.services, which f_cnc_sysinfo_ex also asks, are not touched.
void cnc_clear_faults() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.cnc.faults.clear();
  s.cnc.call_faults.clear();
}

// Returns a copy made under the lock, so the caller can walk it while calls go on logging.
std::vector<CncWrite> cnc_write_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return {s.cnc.write_log.begin(), s.cnc.write_log.end()};
}

void cnc_clear_write_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.cnc.write_log.clear();
  // The byte total must be reset with the log, or later writes would be dropped against a stale
  // sum.
  s.cnc.write_log_bytes = 0;
}

std::string describe_cnc_write(const CncWrite& w) {
  // The marker has no path or values of its own, so only its tick and count are shown.
  if (w.function == kCncWritesDropped) {
    return "tick " + std::to_string(w.tick) + " " + w.function + " " + std::to_string(w.first);
  }
  std::string what = w.name;
  if (what.empty()) {
    what = std::to_string(w.first);
    if (w.last != w.first) what += ".." + std::to_string(w.last);
  }
  std::string values;
  // The test is on the text built so far, so only the first value gets the equals sign: a tool
  // offset write reads "tick 12 path 1 f_cnc_wrtofs 3 = 1 250".
  for (const std::int64_t v : w.values) values += (values.empty() ? " = " : " ") + std::to_string(v);
  return "tick " + std::to_string(w.tick) + " path " + std::to_string(w.path) + " " + w.function +
         " " + what + values;
}

}  // namespace tovi_sim
