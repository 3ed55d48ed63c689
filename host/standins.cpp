// standins.cpp - the stand-ins of the application's other tasks write their
// words into the runtime's exports: at start, or as events of the simulated
// clock.
#include "host/standins.h"

#include <algorithm>
#include <cstring>
#include <functional>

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
