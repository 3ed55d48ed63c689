// standins.h - the stand-ins of the application's other tasks: the words they
// write into the runtime's exports, and when.
//
// Machine file (every key optional; the defaults make power-on succeed):
//
//   standins:
//     background:            # Back1Stat and the texts of the background task
//       status: 1            # 0 not ready, 1 ready, other values an error code
//       error1: 0
//       error2: 0
//       after: 0             # ticks after start; 0 = before task 1 runs
//       edition: "Ver5.0"    # QVEdition (at most 15 characters)
//       driver_version: "05.1"   # QVDriver_Ver (at most 7 characters)
//       data_version: "2.8"  # QVOutside_MajorVer and QVOutside_MinorVer
//     task3:
//       status: 0            # drmTask3Stat
//       sram_ready: true     # drmReqInitSram becomes 1
//       after: 0
//       debug_handshake: true  # answers the debug settings handshake
//                            # (ScriptTask1Debug -> ScriptTask3Debug) once a
//                            # tick while a start-up script is configured; a
//                            # semaphore wait then never counts as a deadlock
//                            # and ends at the tick budget instead
//     timer:
//       startup_script: -1   # the start-up script number of drmTimerSetting
//       link_table: true     # the script link table is provided
//     autochg:
//       busy: 0              # the busy byte of dramAutoChgCntl
//       release_after: 10    # ticks after start at which busy returns to 0
//     blink: true            # the blink-signal record is provided (pBlnkSig)
//     message_logs:          # the writer of the message logs (LogBlock)
//       - log: 0             # log 0 to 3
//         signals: "R420"    # first PMC byte of the message bits
//         bits: 8            # bit n raises message first_message + n
//         first_message: 1
//         numbering: 1       # 1: numbers from 1; 0: numbers from 0
//         blocks: 1          # ring of 300 x blocks entries
//     log_date_format: {codes: [1, 3, 4, 5, 7, 8], separators: "// ::"}
//                            # LogDateFormat, the date layout of the history
//                            # texts (six field codes, up to six separators)
//       Once a tick each writer appends an entry {start time, 0, message}
//       for a bit that came on and stamps the end time of the newest active
//       entry of a message whose bit went off; a full ring drops its oldest
//       entry. A log the writer has not set up yet (a new battery-backed
//       section) starts empty.
//     mruby_memory_cap: 16777216  # live bytes each mruby interpreter may hold
//                            # (mrbMemoryCap; 4 KiB to 4 GiB - 1, default 16 MiB;
//                            # an interpreter needs about 100 KiB to open)
//
// The F-ROM writer is played by the scenario step `from_write: N`: it asks
// the runtime to stop for a write of new screen data (byte 0 of FROMWriteData
// becomes 1); once the runtime answers that it stopped (byte 1 becomes 1) the
// write takes N ticks (default 10), then byte 0 becomes 2 (done).
//
// A word given with `after` above 0 arrives through the simulation's clock;
// the runtime's waits for it poll without pause and let time pass only while
// they make no other platform call, so such a word does not arrive while the
// start-up trace is on (the waits print on every pass).
#ifndef QV_HOST_STANDINS_H
#define QV_HOST_STANDINS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvsim {

struct StandinSettings {
  struct Background {
    std::int32_t status = 1;
    std::int32_t error1 = 0;
    std::int32_t error2 = 0;
    std::uint32_t after = 0;
    std::optional<std::string> edition;
    std::optional<std::string> driver_version;
    std::optional<std::int32_t> data_major;
    std::optional<std::int32_t> data_minor;
  } background;
  struct Task3 {
    std::int32_t status = 0;
    bool sram_ready = true;
    std::uint32_t after = 0;
    bool debug_handshake = true;
  } task3;
  struct Timer {
    std::int16_t startup_script = -1;
    bool link_table = true;
  } timer;
  struct AutoChg {
    std::uint8_t busy = 0;
    std::optional<std::uint32_t> release_after;
  } autochg;
  bool blink = true;
  struct MessageLog {
    int log = 0;
    std::string signals;
    int bits = 8;
    int first_message = 1;
    int numbering = 1;
    int blocks = 1;
  };
  std::vector<MessageLog> message_logs;
  struct DateFormat {
    std::uint8_t codes[6] = {};
    char separators[6] = {};
  };
  std::optional<DateFormat> log_date_format;
  std::optional<std::uint32_t> mruby_memory_cap;  // the runtime's default when not given
};

// Sizes of the texts of the background task (with their NUL).
constexpr std::size_t kStandinEditionSize = 16;
constexpr std::size_t kStandinDriverVersionSize = 8;

// Finds an export of the runtime; null when it has none.
using ExportLookup = void* (*)(void* library, const char* name);

// Writes the words the stand-ins give at start and schedules the later ones.
// Words the runtime does not export are left out. Call before task 1 starts.
void start_standins(const StandinSettings& s, void* library, ExportLookup lookup);

// Ticks the F-ROM writer takes by default once the runtime has stopped.
constexpr std::uint32_t kFromWriteDefaultTicks = 10;
// The F-ROM writer's request (see above); false when the runtime has no
// FROMWriteData.
bool request_from_write(std::uint32_t write_ticks);

}  // namespace qvsim

#endif
