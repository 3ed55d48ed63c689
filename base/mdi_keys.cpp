// mdi_keys.cpp - MDI keys, soft keys, user screens and the CNC screen
// hand-over.
#include "base/mdi_keys.h"

#include "tovi.h"

std::int32_t* user_scrn_codes = nullptr;
std::int32_t cnc_path_count = 0;
std::uint8_t dramQvStatus[4] = {};
std::int32_t ncscrn = 0;
std::int16_t cncscrn_request = 0;

int ZELE_closegr() { return f_crt_closegr(); }
