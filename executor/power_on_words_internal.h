// power_on_words_internal.h - the words that the power-on sequence of task 1
// decides for the rest of the runtime: the words the application's other
// tasks exchange with it, the screen geometry, the CNC identity, the
// automatic screen-change control it sets up, and its count of the CNC paths.
#ifndef QV_EXECUTOR_POWER_ON_WORDS_INTERNAL_H
#define QV_EXECUTOR_POWER_ON_WORDS_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "base/autochg.h"
#include "base/export.h"
#include "base/loop_records.h"
#include "executor/screen_tables_internal.h"

// ---- display ----

// 1 when the 640 x 480 layout is shown on a 1024 x 768 unit.
extern std::int16_t vga_on_xga;
// 1 on a unit whose type masked with 0x8A21 is 0x8020: the runtime polls
// whether its user screen is shown.
extern std::uint8_t user_scrn_polled;
// 1 when bit 0 of f_crt_pcinfo was set at power-on.
extern std::uint8_t pcinfo_watch;
// The touch-panel information byte (bit 0: press feedback); null before
// power-on sets it.
extern std::uint8_t* touch_panel_info;

// The software information byte (bit 5: the CNC function keys are always
// taken); null before power-on sets it.
extern std::uint8_t* software_info;

// ---- words of the application's other tasks ----

// Status of the background task: status 0 not ready yet, 1 ready, any other
// value an error code; then two error words.
struct Back1Status {
  std::int32_t status;
  std::int32_t error1;
  std::int32_t error2;
};
static_assert(sizeof(Back1Status) == 12);
constexpr std::int32_t kBack1NotReady = 0;
constexpr std::int32_t kBack1Ready = 1;
constexpr std::int32_t kBack1OldData = 200;    // screen data of the former edition
constexpr std::int32_t kBack1NewerData = 201;  // screen data of a newer edition
constexpr std::int32_t kBack1NewerData2 = 202;
// Written by the background task; initially {0, 0, -2}.
extern "C" QV_EXPORT volatile Back1Status Back1Stat;
// Copies the three words of Back1Stat into *out.
void GetBack1Error(Back1Status* out);
// Set to 1 by another task once the battery-backed memory is usable; the
// runtime resets it to 0 once its script data is loaded.
extern "C" QV_EXPORT volatile std::uint8_t drmReqInitSram;
// Status word of task 3, printed by the start-up trace.
extern "C" QV_EXPORT volatile std::int32_t drmTask3Stat;
// Version text of the driver the screen data need, written by the background
// task ("00.0" until then). The edition text of the screen data, QVEdition,
// is in base/version_texts.h, where the QV functions read it.
constexpr std::size_t kQvDriverVerSize = 8;
extern "C" QV_EXPORT char QVDriver_Ver[kQvDriverVerSize];

// ---- words set at power-on ----

// 0 until the main loop runs its first screen group.
extern "C" QV_EXPORT std::int32_t init_scrn;
// 1 on a CNC model whose information byte 0x500400 reads 17.
extern "C" QV_EXPORT std::int32_t CncModel;
// CNC series from the system information (30 + d for the series 30, 31, 32
// and 35, 1 and 2 for two smaller series, 0 for any other) and the model
// number.
extern "C" QV_EXPORT std::int32_t CNCSeries;
extern "C" QV_EXPORT std::int32_t CNCModelNumber;
// 1 once the power-on sequence is done and the main loop begins.
extern "C" QV_EXPORT std::int32_t mainTaskInitEnd;
// Byte 3: CNC parameter 9920.
extern "C" QV_EXPORT std::uint8_t MyPageNumber[4];
constexpr int kMyPageNumberByte = 3;

// The two machine-type characters of the system information.
extern char cnc_mt_type[3];
// opmsg_number_limit, prog_no_width and prog_no_8digit are declared in
// base/loop_records.h.
// The start-up screen-group name.
extern char startup_name[kScreenNameSize];
// The user screens' group names and soft-key labels (user_scrn_count rows of
// 64 bytes each; null before the settings are read).
extern char* user_scrn_names;
extern char* user_scrn_labels;

// ---- CNC paths ----

// Counts the CNC paths: from path 1 up to the platform's path count, the
// first path whose parameter 0 cannot be read ends the count. The path that
// was current is selected again. 0 when the path count cannot be read.
std::int32_t count_cnc_paths();

// The words power-on sets back at their load values and the user-screen
// texts freed.
void power_on_words_reset();

#endif
