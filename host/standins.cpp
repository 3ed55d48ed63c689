// standins.cpp - the stand-ins of the application's other tasks write their
// words into the runtime's exports: at start, or as events of the simulated
// clock.
#include "host/standins.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "tovi_sim.h"

namespace qvsim {
namespace {

// The head of the runtime's timer setting: the start-up script number, then
// the script link table (a native pointer, aligned).
struct TimerSettingHead {
  std::int16_t startup_script;
  const void* link_table;
};

// Byte of dramAutoChgCntl that another task sets while it is busy.
constexpr std::size_t kAutoChgBusyOffset = 77;

// The blink-signal record the blink provider drives: five settings, five
// states.
struct BlinkRecord {
  std::int32_t setting[5];
  std::uint16_t state[5];
};
BlinkRecord blink_record;

// The blink provider: state i is 0 and 1 in turn, setting i ticks each
// while the setting is above 0, else 0. It looks again at the next turn of a
// blinking state, or at the next tick while nothing blinks.
void blink_watch() {
  const std::uint32_t now = tovi_sim::clock();
  std::uint32_t next = now + 1;
  bool blinking = false;
  for (int i = 0; i < 5; ++i) {
    const auto setting = static_cast<volatile std::int32_t&>(blink_record.setting[i]);
    if (setting <= 0) {
      blink_record.state[i] = 0;
      continue;
    }
    const auto period = static_cast<std::uint32_t>(setting);
    blink_record.state[i] = static_cast<std::uint16_t>((now / period) & 1);
    const std::uint32_t turn = (now / period + 1) * period;
    if (!blinking || turn < next) next = turn;
    blinking = true;
  }
  tovi_sim::schedule(next, blink_watch);
}

// A script link table without rows: its first row's function is null.
alignas(8) std::uint8_t empty_link_table[64];

// The runtime's F-ROM write handshake: byte 0 the writer's request and
// answer, byte 1 the runtime's "stopped"; null when it has none.
volatile std::uint8_t* from_write_data = nullptr;
constexpr std::uint8_t kFromWriteAsked = 1;
constexpr std::uint8_t kFromWriteDone = 2;

// Looks once a tick whether the runtime has stopped; then writes for
// write_ticks and reports the write done.
void from_write_watch(std::uint32_t write_ticks) {
  if (from_write_data[1] == 1) {
    tovi_sim::schedule(tovi_sim::clock() + write_ticks,
                       [] { from_write_data[0] = kFromWriteDone; });
    return;
  }
  tovi_sim::schedule(tovi_sim::clock() + 1, [write_ticks] { from_write_watch(write_ticks); });
}

// Task 3's side of the debug settings handshake: while the runtime reads
// its settings (ScriptTask1Debug 1) task 3 keeps away from its table and
// says so (ScriptTask3Debug 1); when the runtime is done it answers 0.
// Looks once a tick.
void debug_handshake_watch(volatile std::uint8_t* task1, volatile std::uint8_t* task3) {
  if (*task1 == 1 && *task3 != 1) *task3 = 1;
  if (*task1 == 0 && *task3 == 1) *task3 = 0;
  tovi_sim::schedule(tovi_sim::clock() + 1, [task1, task3] { debug_handshake_watch(task1, task3); });
}

void put_i32(void* at, std::int32_t v) { std::memcpy(at, &v, sizeof v); }

void put_text(void* at, std::size_t size, const std::string& text) {
  auto* out = static_cast<char*>(at);
  const std::size_t n = std::min(text.size(), size - 1);
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), n);
}

// Runs fn at start (after == 0) or `after` ticks later.
void at_time(std::uint32_t after, std::function<void()> fn) {
  if (after == 0) {
    fn();
  } else {
    tovi_sim::schedule(tovi_sim::clock() + after, std::move(fn));
  }
}

// ---- the writer of the message logs ----

constexpr std::size_t kLogBlockBytes = 3628;
constexpr std::size_t kLogRingOffset = 28;
constexpr std::size_t kLogEntryBytes = 12;
constexpr int kLogRingEntries = 300;
// Marker of a log the writer has set up, in the bytes reserved for it.
constexpr char kLogMarker[] = "QVSIMLOG";

template <typename T>
T get_at(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void set_at(std::uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

struct LogWriter {
  StandinSettings::MessageLog cfg;
  tovi_sim::PmcAddress first;
  std::uint8_t* block = nullptr;      // the log's block in LogBlock
  std::int32_t* mg_blocks = nullptr;  // its LogBlockMg row's block count
  std::int32_t* changed = nullptr;    // its LogBlockData change word
  std::vector<bool> was_on;
};

// The controller's clock as the logs keep it: an unsigned 32-bit count of
// seconds (1970 to 2106).
std::uint32_t wall_time() {
  return static_cast<std::uint32_t>(tovi_sim::epoch() + tovi_sim::clock() / 125);
}

void log_append(LogWriter& w, int ring, std::uint16_t message) {
  std::uint8_t* b = w.block;
  std::int16_t oldest = get_at<std::int16_t>(b + 12);
  std::int16_t newest = get_at<std::int16_t>(b + 14);
  if (newest < 0) {
    oldest = 0;
    newest = 0;
  } else {
    newest = static_cast<std::int16_t>((newest + 1) % ring);
    if (newest == oldest) oldest = static_cast<std::int16_t>((oldest + 1) % ring);
  }
  std::uint8_t* e = b + kLogRingOffset + kLogEntryBytes * static_cast<std::size_t>(newest);
  set_at<std::uint32_t>(e, wall_time());
  set_at<std::uint32_t>(e + 4, 0);
  set_at<std::uint16_t>(e + 8, message);
  set_at<std::int16_t>(b + 12, oldest);
  set_at<std::int16_t>(b + 14, newest);
}

void log_end(LogWriter& w, int ring, std::uint16_t message) {
  std::uint8_t* b = w.block;
  const std::int16_t oldest = get_at<std::int16_t>(b + 12);
  std::int16_t j = get_at<std::int16_t>(b + 14);
  for (int n = 0; j >= 0 && n < ring; ++n) {
    std::uint8_t* e = b + kLogRingOffset + kLogEntryBytes * static_cast<std::size_t>(j);
    if (get_at<std::uint32_t>(e + 4) == 0 && get_at<std::uint16_t>(e + 8) == message) {
      set_at<std::uint32_t>(e + 4, wall_time());
      return;
    }
    if (j == oldest) return;
    j = static_cast<std::int16_t>(j == 0 ? ring - 1 : j - 1);
  }
}

void log_scan(LogWriter& w) {
  const int ring = kLogRingEntries * w.cfg.blocks;
  *w.mg_blocks = w.cfg.blocks;
  if (std::memcmp(w.block, kLogMarker, sizeof kLogMarker - 1) != 0) {
    std::memset(w.block, 0, kLogRingOffset);
    std::memcpy(w.block, kLogMarker, sizeof kLogMarker - 1);
    w.block[10] = static_cast<std::uint8_t>(w.cfg.numbering);
    set_at<std::int16_t>(w.block + 14, -1);
    set_at<std::uint32_t>(w.block + 16, wall_time());
  }
  bool wrote = false;
  for (int bit = 0; bit < w.cfg.bits; ++bit) {
    const bool on = tovi_sim::pmc_get_bit(w.first.unit, w.first.area,
                                          w.first.byte + static_cast<std::uint32_t>(bit / 8),
                                          bit % 8);
    if (on == w.was_on[static_cast<std::size_t>(bit)]) continue;
    w.was_on[static_cast<std::size_t>(bit)] = on;
    const auto message = static_cast<std::uint16_t>(w.cfg.first_message + bit);
    if (on) {
      log_append(w, ring, message);
    } else {
      log_end(w, ring, message);
    }
    wrote = true;
  }
  if (wrote) *w.changed = 1;
}

void start_log_writers(const std::vector<StandinSettings::MessageLog>& logs,
                       const std::function<void*(const char*)>& find) {
  auto* block = static_cast<std::uint8_t*>(find("LogBlock"));
  auto* mg = static_cast<std::uint8_t*>(find("LogBlockMg"));
  auto* data = static_cast<std::uint8_t*>(find("LogBlockData"));
  if (block == nullptr || mg == nullptr || data == nullptr) return;
  for (const StandinSettings::MessageLog& cfg : logs) {
    auto w = std::make_shared<LogWriter>();
    w->cfg = cfg;
    if (!tovi_sim::parse_pmc_address(cfg.signals, &w->first)) continue;
    w->block = block + kLogBlockBytes * static_cast<std::size_t>(cfg.log);
    w->mg_blocks = reinterpret_cast<std::int32_t*>(mg + 12 * static_cast<std::size_t>(cfg.log));
    w->changed = reinterpret_cast<std::int32_t*>(data + 4 * static_cast<std::size_t>(cfg.log));
    w->was_on.assign(static_cast<std::size_t>(cfg.bits), false);
    tovi_sim::pmc_add_ladder([w] { log_scan(*w); });
  }
}

}  // namespace

void start_standins(const StandinSettings& s, void* library, ExportLookup lookup) {
  const auto find = [&](const char* name) { return lookup(library, name); };

  // The background task: its texts first, then the status with its error
  // words (the status word last).
  const StandinSettings::Background& bg = s.background;
  if (void* p = find("QVEdition"); p && bg.edition) put_text(p, kStandinEditionSize, *bg.edition);
  if (void* p = find("QVDriver_Ver"); p && bg.driver_version) {
    put_text(p, kStandinDriverVersionSize, *bg.driver_version);
  }
  if (void* p = find("QVOutside_MajorVer"); p && bg.data_major) put_i32(p, *bg.data_major);
  if (void* p = find("QVOutside_MinorVer"); p && bg.data_minor) put_i32(p, *bg.data_minor);
  if (auto* p = static_cast<std::uint8_t*>(find("Back1Stat"))) {
    at_time(bg.after, [p, bg] {
      put_i32(p + 4, bg.error1);
      put_i32(p + 8, bg.error2);
      put_i32(p, bg.status);
    });
  }

  // Task 3: its status word and the battery-backed memory handshake.
  if (void* p = find("drmTask3Stat")) put_i32(p, s.task3.status);
  if (auto* p = static_cast<std::uint8_t*>(find("drmReqInitSram")); p && s.task3.sram_ready) {
    at_time(s.task3.after, [p] { *static_cast<volatile std::uint8_t*>(p) = 1; });
  }

  // Task 3's debug settings handshake, which the runtime makes only with a
  // start-up script.
  auto* task1_debug = static_cast<volatile std::uint8_t*>(find("ScriptTask1Debug"));
  auto* task3_debug = static_cast<volatile std::uint8_t*>(find("ScriptTask3Debug"));
  if (task1_debug != nullptr && task3_debug != nullptr && s.task3.debug_handshake &&
      s.timer.startup_script != -1) {
    debug_handshake_watch(task1_debug, task3_debug);
  }

  // The owner of the timer setting.
  if (auto* t = static_cast<TimerSettingHead*>(find("drmTimerSetting"))) {
    t->startup_script = s.timer.startup_script;
    t->link_table = s.timer.link_table ? empty_link_table : nullptr;
  }

  // The automatic-change task's busy byte.
  if (auto* p = static_cast<std::uint8_t*>(find("dramAutoChgCntl"))) {
    std::uint8_t* busy = p + kAutoChgBusyOffset;
    *busy = s.autochg.busy;
    if (s.autochg.release_after) {
      tovi_sim::schedule(tovi_sim::clock() + *s.autochg.release_after,
                         [busy] { *static_cast<volatile std::uint8_t*>(busy) = 0; });
    }
  }

  // The F-ROM writer (its request comes from the scenario).
  from_write_data = static_cast<volatile std::uint8_t*>(find("FROMWriteData"));

  // The machine's memory for each mruby interpreter.
  if (auto* p = static_cast<std::uint32_t*>(find("mrbMemoryCap")); p && s.mruby_memory_cap) {
    *p = *s.mruby_memory_cap;
  }

  // The writers of the message logs and their date layout.
  start_log_writers(s.message_logs, find);
  if (auto* p = static_cast<std::uint8_t*>(find("LogDateFormat")); p && s.log_date_format) {
    std::memcpy(p, s.log_date_format->codes, 6);
    std::memcpy(p + 6, s.log_date_format->separators, 6);
  }

  // The blink provider.
  if (auto* p = static_cast<void**>(find("pBlnkSig")); p && s.blink) {
    blink_record = {};
    *p = &blink_record;
    blink_watch();
  }
}

bool request_from_write(std::uint32_t write_ticks) {
  if (from_write_data == nullptr) return false;
  from_write_data[0] = kFromWriteAsked;
  from_write_watch(write_ticks);
  return true;
}

}  // namespace qvsim
