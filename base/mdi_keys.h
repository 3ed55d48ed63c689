// mdi_keys.h - MDI keys, soft keys, the user screens registered with the CNC
// and the hand-over of the display to the CNC screens.
#ifndef QV_BASE_MDI_KEYS_H
#define QV_BASE_MDI_KEYS_H

#include <cstdint>

// The user screens read from the environment settings: their count and their
// codes (count + 1 entries, the last one spare; null before the settings are
// read).
extern std::int32_t user_scrn_count;
extern std::int32_t* user_scrn_codes;

// Number of CNC paths that answer a parameter read, counted at power-on.
extern std::int32_t cnc_path_count;

// Leaves graphics (f_crt_closegr); its result.
int ZELE_closegr();

#endif
