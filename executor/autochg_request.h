// autochg_request.h - automatic screen-change requests of the PMC.
#ifndef QV_EXECUTOR_AUTOCHG_REQUEST_H
#define QV_EXECUTOR_AUTOCHG_REQUEST_H

#include <cstdint>

// Positions of a request: 0 the main screen, 1 to 10 the sub-screens of
// member positions 1 to 10.
constexpr int kAutoChgPositions = 11;
constexpr int kAutoChgNameSize = 9;
// Bit of AutoChgRequest::autochg_flags: requests carry eleven numbers.
constexpr std::uint8_t kAutoChgElevenNumbers = 0x01;

struct AutoChgRequest {
  std::uint16_t requested[kAutoChgPositions];  // numbers read from the PMC
  std::int16_t response[kAutoChgPositions];    // numbers written back
  char names[kAutoChgPositions][kAutoChgNameSize];
  std::uint8_t unused;
  std::uint8_t autochg_flags;  // bit 0 eleven-number mode; bits 1, 2 the group run's
};

// The request record of the automatic screen change.
extern AutoChgRequest autochg_req;

// The popup window of a screen's row of "AUTOCHG.TXT": x, y, width and
// height; all 0 when no row has that name.
void autochg_popup_rect(const char* name, std::int16_t* x, std::int16_t* y, std::int16_t* width,
                        std::int16_t* height);

#endif
