// screen_tables.cpp - the loaded-screen name table, the popup stack and the
// state dump of its bookkeeping.
#include "executor/fatal_internal.h"
#include "executor/screen_tables_internal.h"

#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/console.h"
#include "base/def_tables.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/noact_lists.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"
#include "executor/err_format_internal.h"
#include "executor/gconv_table_internal.h"
#include "loaders/crt_reader.h"
#include "loaders/def_reader.h"
#include "parts/charts.h"
#include "parts/data_field.h"
#include "parts/meters.h"
#include "parts/part_id.h"
#include "tovi.h"

// Holds the names of the current, previous and next screens and the stack of open popups, and can
// dump both for a fatal error. Opening a popup saves the pixels beneath it, on a spare display
// page or else in a heap image, then records its members and raises PopUpCntr. Closing lowers the
// counter first, puts the pixels back and points func_top at the group that was covered. PopUpCntr
// is therefore both the number of open popups and the index of the next free level.
std::uint8_t popup_page_saved[kPopupPages] = {kPopupPageNone, kPopupPageNone, kPopupPageNone};

// One byte per screen, allocated by fld_tables_alloc and freed by screen_tables_reset.
std::uint8_t* CanRlsMem = nullptr;
char ent_CRT[kGroupNameSize] = {};
char next_CRT[kGroupNameSize] = {};
// A pointer, not a buffer: it starts at a string literal and must not be written through.
const char* pre_CRT = "";
char prev_CRT_name[kGroupNameSize] = {};
// After a popup closes this points into popup_levels, so opening another popup on that level
// changes the text behind it.
const char* func_top = nullptr;
char base_grp_name[kBaseGroupNameSize] = {};
std::uint8_t popup_target = 0;
std::int32_t keyin_unlinked = 0;
std::int16_t popup_focus_levels = 0;
// -1 marks an unused place; popup_open and popup_close_top keep the tail filled with it.
std::int16_t popup_member_scrn[kPopupLevels][kPopupLevelMembers] = {
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
std::int16_t popup_member_cnt[kPopupLevels] = {};
PopupLevel popup_levels[kPopupLevels] = {};

namespace {

constexpr std::uint8_t kDumpFill = 0xFF;

// Offsets of the state dump in QVRsvLong.
constexpr int kDumpMarkAt = 0;
constexpr int kDumpMaxOpScAt = 2;
constexpr int kDumpOpenScBtmAt = 4;
constexpr int kDumpPopUpCntrAt = 6;
constexpr int kDumpOpScrnAt = 8;
// Three 2-byte counts from 12 end at 18, and 3 times 11 members of 2 bytes end at 84. The names
// then follow 17 bytes apart, so a change to the level or member count shifts everything after it.
constexpr int kDumpCountsAt = 12;
constexpr int kDumpMembersAt = 18;
constexpr int kDumpPreCrtAt = 84;
constexpr int kDumpEntCrtAt = 101;
constexpr int kDumpNextCrtAt = 118;
constexpr int kDumpFuncTopAt = 135;
constexpr int kDumpScreenNameAt = 152;
static_assert(kDumpScreenNameAt + kScreenNameSize == kScrnMemDumpSize);
static_assert(kScrnMemDumpSize <= kQvRsvLongSize);

// Copies at most size - 1 characters and zero-fills the rest of the field.
void copy_name_field(char* out, std::size_t size, const char* name) {
  std::memset(out, 0, size);
  copy_text(out, size, name);
}


// ---- state dump ----

void dump_write() {
  // The whole area is filled first, so bytes past the dump, and the screen name field when op_scrn
  // is not valid, read 0xFF.
  std::memset(QVRsvLong, kDumpFill, kQvRsvLongSize);
  std::uint8_t* d = QVRsvLong;
  le_put_u16(d + kDumpMarkAt, 1);
  le_put_i16(d + kDumpMaxOpScAt, Max_Op_Sc);
  le_put_i16(d + kDumpOpenScBtmAt, open_sc_btm);
  le_put_i16(d + kDumpPopUpCntrAt, PopUpCntr);
  le_put_i32(d + kDumpOpScrnAt, op_scrn);
  for (int level = 0; level < kPopupLevels; ++level) {
    le_put_i16(d + kDumpCountsAt + 2 * level, popup_member_cnt[level]);
    for (int k = 0; k < kPopupLevelMembers; ++k) {
      // Members lie level by level: level 1, member 2 goes to 18 + 2 * (11 + 2) = 44.
      le_put_i16(d + kDumpMembersAt + 2 * (level * kPopupLevelMembers + k),
                 popup_member_scrn[level][k]);
    }
  }
  auto name_at = [d](int offset, const char* name) {
    copy_name_field(reinterpret_cast<char*>(d + offset), kScreenNameSize, name);
  };
  name_at(kDumpPreCrtAt, pre_CRT);
  name_at(kDumpEntCrtAt, ent_CRT);
  name_at(kDumpNextCrtAt, next_CRT);
  name_at(kDumpFuncTopAt, func_top);
  if (scrn_open_index_valid(op_scrn)) name_at(kDumpScreenNameAt, scrn_name[op_scrn]);
}

void dump_print() {
  exec_err_print(
      "\x89\xE6\x96\xCA\x83\x66\x81\x5B\x83\x5E\x82\xCC\x83\x81\x83\x82\x83\x8A\x81\x5B\x82\xF0"
      "\x89\xF0\x95\xFA\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
      "\x82\xF1\x81\x42\n");
  exec_err_print(
      "\x88\xC8\x89\xBA\x82\xCC\x8F\xEE\x95\xF1\x82\xF0\x8B\x4C\x98\x5E\x82\xB5\x82\xC4\x81\x41"
      "\x83\x54\x81\x5B\x83\x72\x83\x58\x96\x94\x82\xCD\x92\x53\x93\x96\x95\x94\x8F\x90\x82\xC9"
      "\x98\x41\x97\x8D\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42\n");
  exec_err_print("The memory of the screen data cannot be liberated.\n");
  exec_err_print(
      "Please record the following information, and contact service or the charge section.\n");
  exec_err_print("\n");
  err_printf("Max_Op_Sc   : %d\n", Max_Op_Sc);
  err_printf("open_sc_btm : %d\n", open_sc_btm);
  err_printf("PopUpCntr   : %d\n", PopUpCntr);
  err_printf("op_scrn     : %d\n", static_cast<int>(op_scrn));
  for (int level = 0; level < kPopupLevels; ++level) {
    char line[128];
    // n is the write position for the next piece. The longest line, a count and 11 members all at
    // -32768, takes 87 characters and fits the buffer.
    int n = std::snprintf(line, sizeof line, "%d : ", popup_member_cnt[level]);
    for (int k = 0; k < kPopupLevelMembers; ++k) {
      n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%d ",
                         popup_member_scrn[level][k]);
    }
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "\n");
    exec_err_print(line);
  }
  char name[kScreenNameSize];
  auto print_name = [&name](const char* label, const char* value) {
    copy_name_field(name, sizeof name, value);
    err_printf("%s: %s\n", label, name);
  };
  print_name("pre_CRT     ", pre_CRT);
  print_name("ent_CRT     ", ent_CRT);
  print_name("next_CRT    ", next_CRT);
  print_name("func_top    ", func_top);
  if (scrn_open_index_valid(op_scrn)) print_name("op_scrn     ", scrn_name[op_scrn]);
}

}  // namespace

// ---- names ----

void screen_tables_reset() {
  screen_loads_free();
  // Also clears func_top, the popup counter and the saved-page states, which is why they are not
  // reset below.
  popup_stack_reset();
  focus_records_reset();
  free_and_clear(CanRlsMem);
  ent_CRT[0] = '\0';
  next_CRT[0] = '\0';
  pre_CRT = "";
  prev_CRT_name[0] = '\0';
  base_grp_name[0] = '\0';
  popup_target = 0;
  keyin_unlinked = 0;
  popup_focus_levels = 0;
}

void popup_stack_reset() {
  for (int level = 0; level < kPopupLevels; ++level) {
    for (PopupImageSlot& slot : popup_levels[level].slots) {
      // Images must be freed before the level is overwritten with an empty one, which would lose
      // their pointers.
      if (slot.image != nullptr) f_free(slot.image);
    }
    popup_levels[level] = PopupLevel{};
    popup_member_cnt[level] = 0;
    for (std::int16_t& m : popup_member_scrn[level]) m = -1;
  }
  // The pages become none, not free, so popup_page_save refuses them until they are marked free
  // elsewhere; popups then fall back to heap images.
  for (std::uint8_t& p : popup_page_saved) p = kPopupPageNone;
  PopUpCntr = 0;
  // May point at a level name that was just emptied.
  func_top = nullptr;
  popup_stack = {};
}

void fld_tables_alloc(int n) {
  // A negative n counts as zero. The tables are indexed by screen number, and earlier ones are not
  // freed here.
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  fld_tsw_idx = static_cast<std::int16_t*>(checked_calloc(count, sizeof *fld_tsw_idx));
  fld_focus = static_cast<std::uint8_t(*)[2]>(checked_calloc(count, sizeof *fld_focus));
  CanRlsMem = static_cast<std::uint8_t*>(checked_calloc(count, sizeof *CanRlsMem));
}

// ---- popups ----

int popup_page_save(int x, int y, int width, int height, int level) {
  // A page goes from free to saved here and back to free in popup_page_put_back. Any other state
  // is refused, so a saved background is not overwritten.
  if (level < 0 || level >= kPopupPages || popup_page_saved[level] != kPopupPageFree) return -1;
  // Level n is kept on page n + 1, since page 0 is the one being drawn on. The copy goes to the
  // active page, so page 0 is made active again right after it.
  f__setactivepage(static_cast<std::int16_t>(level + 1));
  f_gr_bitblt2(0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
               static_cast<std::int16_t>(x + width - 1), static_cast<std::int16_t>(y + height - 1),
               static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  f__setactivepage(0);
  popup_page_saved[level] = kPopupPageSaved;
  return 0;
}

int popup_page_restore(const char* name, int level) {
  if (level < 0 || level >= kPopupPages || popup_page_saved[level] != kPopupPageSaved) return -1;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  // The rectangle is looked up again by the popup's name, so it has to match the one given to
  // popup_open.
  autochg_popup_rect(name, &x, &y, &width, &height);
  return popup_page_put_back(x, y, width, height, level);
}

int popup_page_put_back(int x, int y, int width, int height, int level) {
  if (level < 0 || level >= kPopupPages || popup_page_saved[level] != kPopupPageSaved) return -1;
  // Corners are inclusive: x 100 with width 50 ends at 149.
  f_gr_bitblt2(static_cast<std::int16_t>(level + 1), static_cast<std::int16_t>(x),
               static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + width - 1),
               static_cast<std::int16_t>(y + height - 1), static_cast<std::int16_t>(x),
               static_cast<std::int16_t>(y));
  popup_page_saved[level] = kPopupPageFree;
  return 0;
}

int popup_image_save(int x, int y, int width, int height, int slot) {
  // Works on level PopUpCntr, so popup_open must call it before raising the counter. Failure is 1
  // here, not -1 as in the page functions.
  if (PopUpCntr < 0 || PopUpCntr >= kPopupLevels || slot < 0 || slot >= kPopupImageSlots) {
    return 1;
  }
  PopupImageSlot& s = popup_levels[PopUpCntr].slots[slot];
  const auto x1 = static_cast<std::int16_t>(x);
  const auto y1 = static_cast<std::int16_t>(y);
  const auto x2 = static_cast<std::int16_t>(x + width - 1);
  const auto y2 = static_cast<std::int16_t>(y + height - 1);
  const std::int32_t size = f__imagesize(x1, y1, x2, y2);
  void* image = size > 0 ? heap_malloc(static_cast<std::size_t>(size)) : nullptr;
  if (image == nullptr) return 1;
  f__getimage(x1, y1, x2, y2, image);
  // The older image is released only once the new one is taken, so a failed allocation leaves the
  // slot as it was.
  if (s.image != nullptr) f_free(s.image);
  s = PopupImageSlot{x1, y1, image};
  return 0;
}

void popup_image_restore(int slot) {
  // Uses the same index as the save, which holds because popup_close_top lowers PopUpCntr before
  // calling.
  if (PopUpCntr < 0 || PopUpCntr >= kPopupLevels || slot < 0 || slot >= kPopupImageSlots) return;
  PopupImageSlot& s = popup_levels[PopUpCntr].slots[slot];
  if (s.image == nullptr) return;
  f__putimage(s.x, s.y, s.image, TOVI_GPSET);
  f_free(s.image);
  s.image = nullptr;
}

int popup_open(const char* group_under, const std::int16_t* members, int count, int x, int y,
               int width, int height) {
  const int n = PopUpCntr;
  if (n < 0 || n >= kPopupMax || count < 0 || count > kPopupLevelMembers) return -1;
  // The heap image is tried only when the page save fails. If both fail, the popup is refused
  // before any level record changes.
  if (popup_page_save(x, y, width, height, n) != 0 &&
      popup_image_save(x, y, width, height, 0) != 0) {
    return -1;
  }
  // Stores the group being covered, not the popup itself; closing hands this name to func_top.
  copy_name_field(popup_levels[n].name, kPopupLevelNameSize, group_under);
  for (int k = 0; k < kPopupLevelMembers; ++k) {
    popup_member_scrn[n][k] = k < count ? members[k] : -1;
  }
  popup_member_cnt[n] = static_cast<std::int16_t>(count);
  PopUpCntr = static_cast<std::int16_t>(n + 1);
  return 0;
}

int popup_close_top(const char* popup_name) {
  if (PopUpCntr <= 0 || PopUpCntr > kPopupMax) return -1;
  // With two popups open the counter goes from 2 to 1, and level 1 is the one cleared and
  // restored.
  const int n = --PopUpCntr;
  for (std::int16_t& s : popup_member_scrn[n]) s = -1;
  popup_member_cnt[n] = 0;
  // A level whose background was not saved on a page makes the page restore fail, and its heap
  // image in slot 0 is used instead.
  if (popup_page_restore(popup_name, n) != 0) popup_image_restore(0);
  func_top = popup_levels[n].name;
  popup_closed_set(1);
  return 0;
}

void scrn_mem_release_report() {
  // The state is stored before anything is printed and before the fatal error screen is entered.
  dump_write();
  dump_print();
  exec_fatal_error_screen();
}
