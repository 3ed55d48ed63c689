// mdi_keys.h - MDI keys, soft keys, the user screens registered with the CNC
// and the hand-over of the display to the CNC screens.
#ifndef QV_BASE_MDI_KEYS_H
#define QV_BASE_MDI_KEYS_H

#include <cstdint>

#include "base/env_settings.h"
#include "base/export.h"

// The user screens read from the environment settings: their count
// (user_scrn_count, env_settings.h) and their codes (count + 1 entries, the
// last one spare; null before the settings are read).
extern std::int32_t* user_scrn_codes;

// Number of CNC paths that answer a parameter read, counted at power-on.
extern std::int32_t cnc_path_count;

// Byte 0: 1 while the runtime owns display and keys, 0 while they are handed
// to the CNC; byte 1 is cleared at power-on.
extern "C" QV_EXPORT std::uint8_t dramQvStatus[4];
// 1 while a CNC screen is shown at the runtime's request.
extern "C" QV_EXPORT std::int32_t ncscrn;

// A pending request to show a CNC screen, 0 none: low byte the function key
// 232 to 239, high byte the path or 255. Screen data writes it as the word
// variable "ZELE_SOFT".
extern std::int16_t cncscrn_request;

// Key codes with a role of their own in lists, boxes and pads.
enum MdiKeyCode : std::int16_t {
  kMdiKeyDelete = 8,
  kMdiKeyEnter = 13,  // INPUT
  kMdiKeyDown = 138,
  kMdiKeyUp = 139,
  kMdiKeyPageDown = 142,
  kMdiKeyPageUp = 143,
  kMdiKeyClear = 149,  // closes the error box; KEYCLR of the pads
};

// The next key: the kept key first, else injected when it is not 0, else a
// key from the platform; 0 when none.
std::int16_t ZELE_getkey(std::int16_t injected);
// 1 when a key is waiting, else 0.
std::uint8_t ZELE_kbhit(std::uint8_t peek_only);

// Takes display and keys back from the CNC screens (after waiting while the
// automatic screen change is busy).
void ZELE_mdi_disable2();
// Registers the soft-key label of every user screen (names: count rows of 64
// bytes, not read; labels: count rows of 64 bytes).
void ZELE_setuserskey(std::int32_t count, const std::int32_t* codes, const char* names,
                      const char* labels);
// Registers the user screens with the CNC on every path.
void ZELE_setuserscrn(std::int32_t count, std::int32_t* codes);

// Leaves graphics (f_crt_closegr); its result.
int ZELE_closegr();

#endif
