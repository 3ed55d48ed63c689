// screen_tables.cpp - the loaded-screen name table and the popup pages.
#include "executor/screen_tables.h"

#include <cstring>

#include "base/alloc.h"
#include "base/helpers.h"
#include "base/startup_config.h"

std::int32_t op_scrn = 0;
char (*scrn_name)[kScreenNameSize] = nullptr;
std::int16_t open_sc_btm = 0;
std::uint8_t* Cache = nullptr;
std::uint8_t popup_page_saved[kPopupPages] = {kPopupPageNone, kPopupPageNone, kPopupPageNone};

std::uint8_t* DynFlg = nullptr;
std::int32_t* ScreenFlg = nullptr;
FieldPartRec** key_limit = nullptr;
std::int16_t* fld_tsw_idx = nullptr;
std::uint8_t (*fld_focus)[2] = nullptr;
std::uint8_t* CanRlsMem = nullptr;
char ent_CRT[kGroupNameSize] = {};
const char* pre_CRT = "";
std::int16_t popup_member_scrn[kPopupLevels][kPopupLevelMembers] = {
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
std::int16_t popup_member_cnt[kPopupLevels] = {};

void fld_tables_alloc(int n) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  fld_tsw_idx = static_cast<std::int16_t*>(checked_calloc(count, sizeof *fld_tsw_idx));
  fld_focus = static_cast<std::uint8_t(*)[2]>(checked_calloc(count, sizeof *fld_focus));
  CanRlsMem = static_cast<std::uint8_t*>(checked_calloc(count, sizeof *CanRlsMem));
}

const char* scrn_name_at(int index) {
  if (scrn_name == nullptr || index < 0 || index >= Max_Op_Sc || index >= open_sc_btm) {
    return nullptr;
  }
  return scrn_name[index];
}

std::int16_t scrn_name_index(const char* name) {
  if (scrn_name == nullptr || name == nullptr) return -1;
  for (int i = 0; i < Max_Op_Sc; ++i) {
    if (text_equal_nocase(scrn_name[i], name, kScreenNameSize)) return static_cast<std::int16_t>(i);
  }
  return -1;
}

std::int16_t scrn_name_register(const char* name) {
  if (scrn_name == nullptr || name == nullptr || open_sc_btm < 0 || open_sc_btm >= Max_Op_Sc) {
    return -1;
  }
  const std::int16_t index = open_sc_btm;
  char* row = scrn_name[index];
  std::memset(row, 0, kScreenNameSize);
  copy_text(row, kScreenNameKept + 1, name);
  ++open_sc_btm;
  if (Cache != nullptr) {
    const Screen2Row* cached = screen2_find(row);
    Cache[index] = cached != nullptr ? static_cast<std::uint8_t>(cached->cache) : 1;
  }
  return index;
}
