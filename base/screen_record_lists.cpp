// screen_record_lists.cpp - the record lists of each loaded screen and the
// text-message table of the operated screen.
#include "base/screen_record_lists.h"

#include "base/alloc.h"
#include "base/screen_index.h"

CrtRecordLists** screen_record_lists = nullptr;
int screen_record_slots = 0;

FtTable* cur_ft_table() {
  if (screen_record_lists == nullptr || op_scrn < 0 || op_scrn >= screen_record_slots) {
    return nullptr;
  }
  CrtRecordLists* l = screen_record_lists[op_scrn];
  return l != nullptr && l->ft_cap > 0 ? &l->ft : nullptr;
}

void screen_record_lists_reset() {
  free_and_clear(screen_record_lists);
  screen_record_slots = 0;
}
