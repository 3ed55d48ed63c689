// power_on.h - the words the power-on sequence decides for the rest of the
// runtime, the automatic screen-change control it sets up, and its count of
// the CNC paths.
#ifndef QV_EXECUTOR_POWER_ON_H
#define QV_EXECUTOR_POWER_ON_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"
#include "base/signals.h"

// ---- automatic screen change ----

// Rows of AutoChgCntl::sig, in this order.
enum AutoChgSignal : int {
  kAutoChgRequest = 0,   // request bit
  kAutoChgAck = 1,       // acknowledge bit
  kAutoChgScreenNo = 2,  // requested screen number word(s) (type and address)
  kAutoChgResponse = 3,  // response word(s) (type and address)
  kAutoChgKeyMode = 4,   // key-mode bit
  kAutoChgReady = 5,     // ready bit
};
constexpr int kAutoChgSignals = 6;

// The exported automatic-screen-change control (84 bytes).
struct AutoChgCntl {
  std::uint8_t enabled;  // 1 while automatic screen change is on
  std::uint8_t pad1[3];
  PmcSignalDesc sig[kAutoChgSignals];  // filled by the settings reader
  std::uint8_t handshake;              // while 1, ZELE_mdi_disable2 waits for busy to be 0
  std::uint8_t busy;                   // written by another task
  std::uint8_t pad2[2];
  std::int32_t user_screen;  // the user-screen number offered to that task
};
static_assert(sizeof(AutoChgCntl) == 84);
static_assert(offsetof(AutoChgCntl, sig) == 4);
static_assert(offsetof(AutoChgCntl, handshake) == 76);
static_assert(offsetof(AutoChgCntl, busy) == 77);
static_assert(offsetof(AutoChgCntl, user_screen) == 80);

extern "C" QV_EXPORT AutoChgCntl dramAutoChgCntl;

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

// ---- CNC paths ----

// Counts the CNC paths: from path 1 up to the platform's path count, the
// first path whose parameter 0 cannot be read ends the count. The path that
// was current is selected again. 0 when the path count cannot be read.
std::int32_t count_cnc_paths();

#endif
