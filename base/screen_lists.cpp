// screen_lists.cpp - the per-screen rows of the ".crt" reader and the words
// of the screen being loaded.
#include "base/screen_lists.h"

ScreenListRow* ScreenList = nullptr;
std::int16_t* scrn_bakcol = nullptr;
DataField* load_field_recs = nullptr;
std::uint8_t ctrlnum_info[kCtrlNumInfoSize] = {};
