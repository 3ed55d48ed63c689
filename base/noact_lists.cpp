// noact_lists.cpp - the dynamic no-action slots of each screen.
//
// A dynamic slot of the no-action table (a negative area type in its member)
// follows its PMC byte while a screen that uses it is shown. The readers of a
// screen's ".crt" data collect such slots in the table's collecting list,
// the ".mcd" loader gives the screen a list of its own and merges them in,
// and the refresh pass reads their bytes again (noact_scrn_read).
#include "base/noact_lists.h"

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/noact_table.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "tovi.h"

namespace {

SigIndexList* collecting_list() {
  return noact_tbl.table != nullptr ? &noact_tbl.table->collect : nullptr;
}

SigIndexList* screen_list(std::int32_t screen) {
  screen_index_check("ScreenList", screen);
  return &ScreenList[screen].noact_signals;
}

// Frees the items; count and capacity 0.
void list_clear(SigIndexList* list) {
  if (list->items != nullptr) f_free(list->items);
  *list = SigIndexList{};
}

// Room for n slots, count 0: 0, or -1 when no memory.
int list_alloc(SigIndexList* list, int n) {
  list_clear(list);
  if (n <= 0) return 0;
  const int capacity = n > INT16_MAX ? INT16_MAX : n;
  auto* items = static_cast<std::uint16_t*>(
      heap_calloc(static_cast<std::size_t>(capacity), sizeof(std::uint16_t)));
  if (items == nullptr) return -1;
  list->items = items;
  list->capacity = static_cast<std::int16_t>(capacity);
  return 0;
}

// Appends a slot below the slot count unless it is there already: 0, or -1
// when the list is full.
int list_add(SigIndexList* list, int slot) {
  if (slot < 0 || slot >= noact_tbl.slot_count) return 0;
  for (int i = 0; i < list->count; ++i) {
    if (list->items[i] == slot) return 0;
  }
  if (list->items == nullptr || list->count >= list->capacity) return -1;
  list->items[list->count++] = static_cast<std::uint16_t>(slot);
  return 0;
}

// The PMC byte of a dynamic slot: from the PMC area image when the slot is
// mirrored there, else read from the PMC (its result kept in *read_result).
bool slot_value(const NoActRow& row, std::int32_t* read_result, std::uint8_t* value) {
  if (row.image != nullptr) {
    *value = *row.image;
    return true;
  }
  PmcBlock<4> block{};
  *read_result = call_pmc_rdpmcrng(row.area_type, row.data_type, row.address, row.address,
                                   kPmcBlockByteLength, &block);
  if (*read_result != 0) return false;
  *value = block.data[0];
  return true;
}

}  // namespace

int noact_slot_dynamic(int slot) {
  if (noact_tbl.table == nullptr || slot < 0 || slot >= noact_tbl.slot_count) return 0;
  return noact_tbl.table->rows[slot] != nullptr ? 1 : 0;
}

int noact_cur_alloc(int n) {
  SigIndexList* list = collecting_list();
  return list != nullptr ? list_alloc(list, n) : 0;
}

int noact_cur_add(int slot) {
  SigIndexList* list = collecting_list();
  if (list == nullptr || list->items == nullptr) return 0;
  return list_add(list, slot);
}

std::int16_t noact_cur_count() {
  const SigIndexList* list = collecting_list();
  return list != nullptr ? list->count : 0;
}

void noact_cur_clear() {
  SigIndexList* list = collecting_list();
  if (list != nullptr) list_clear(list);
}

int AllocNoDynCheckTbl(std::int32_t screen, int n) {
  if (n <= 0) return 0;
  return list_alloc(screen_list(screen), n);
}

int noact_scrn_add(std::int32_t screen, int slot) {
  SigIndexList* list = screen_list(screen);
  return list->items != nullptr ? list_add(list, slot) : 0;
}

int noact_scrn_merge(std::int32_t screen) {
  const SigIndexList* from = collecting_list();
  if (from == nullptr) return 0;
  for (int i = 0; i < from->count; ++i) {
    if (noact_scrn_add(screen, from->items[i]) != 0) return -1;
  }
  return 0;
}

void noact_scrn_shrink(std::int32_t screen) {
  SigIndexList* list = screen_list(screen);
  if (list->items == nullptr || list->count >= list->capacity) return;
  list->items = static_cast<std::uint16_t*>(
      checked_realloc(list->items, static_cast<std::size_t>(list->count) * sizeof(std::uint16_t)));
  list->capacity = list->count;
}

void noact_scrn_free(std::int32_t screen) { list_clear(screen_list(screen)); }

void noact_scrn_read(std::int32_t screen) {
  const SigIndexList* list = screen_list(screen);
  if (list->items == nullptr || noact_tbl.table == nullptr) return;
  // A failed PMC read keeps the state bytes of the image slots after it
  // until a later PMC read succeeds.
  std::int32_t read_result = 0;
  for (int i = 0; i < list->count; ++i) {
    const int slot = list->items[i];
    if (slot >= noact_tbl.slot_count) continue;
    const NoActRow* row = noact_tbl.table->rows[slot];
    if (row == nullptr) continue;
    std::uint8_t value = 0;
    const bool got = slot_value(*row, &read_result, &value);
    if (read_result != 0 || !got) continue;
    noact_tbl.state[slot] = row->invert != 0 ? static_cast<std::uint8_t>(~value) : value;
  }
}
