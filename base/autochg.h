// autochg.h - the records of the automatic screen change: the exported
// control record whose signals the settings fill, and the request record of
// the PMC's screen-change requests.
#ifndef QV_BASE_AUTOCHG_H
#define QV_BASE_AUTOCHG_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"
#include "base/signals.h"

// ---- control record ----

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

// Every signal starts not configured (type -1); the power-on sequence turns
// the control on when the signals are configured.
extern "C" QV_EXPORT AutoChgCntl dramAutoChgCntl;

// ---- request record ----

// Positions of a request: 0 the main screen, 1 to 10 the sub-screens of
// member positions 1 to 10.
constexpr int kAutoChgPositions = 11;
constexpr int kAutoChgNameSize = 9;
// Bits of AutoChgRequest::autochg_flags: requests carry eleven numbers; the
// request came from the QV function "swscreen"; the request was refused.
constexpr std::uint8_t kAutoChgElevenNumbers = 0x01;
constexpr std::uint8_t kAutoChgByFunction = 0x02;
constexpr std::uint8_t kAutoChgRefused = 0x04;

struct AutoChgRequest {
  std::uint16_t requested[kAutoChgPositions];  // numbers read from the PMC
  std::int16_t response[kAutoChgPositions];    // numbers written back
  char names[kAutoChgPositions][kAutoChgNameSize];
  std::uint8_t unused;
  std::uint8_t autochg_flags;  // bit 0 eleven-number mode; bits 1, 2 the group run's
};

// The request record of the automatic screen change; "AUTOCHG.TXT" sets its
// eleven-number bit at power-on.
extern AutoChgRequest autochg_req;

// No automatic change under way and no request.
void autochg_reset();

#endif
