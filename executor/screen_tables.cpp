// screen_tables.cpp - the loaded-screen name table and the popup pages.
#include "executor/screen_tables.h"

std::int32_t Max_Op_Sc = 0;
std::int32_t op_scrn = 0;
char (*scrn_name)[kScreenNameSize] = nullptr;
std::int16_t open_sc_btm = 0;
std::uint8_t popup_page_saved[kPopupPages] = {kPopupPageNone, kPopupPageNone, kPopupPageNone};

const char* scrn_name_at(int index) {
  if (scrn_name == nullptr || index < 0 || index >= Max_Op_Sc || index >= open_sc_btm) {
    return nullptr;
  }
  return scrn_name[index];
}
