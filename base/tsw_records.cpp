// tsw_records.cpp - the touch-switch rows of the screens and the exported
// language word of the list and combo boxes.
#include "base/tsw_records.h"

#include "base/alloc.h"
#include "tovi.h"

std::int16_t ListBox_Lang = 0;
TswListRow* tsw_list = nullptr;

void tsw_records_reset() {
  if (tsw_list != nullptr) f_free(tsw_list);
  tsw_list = nullptr;
  ListBox_Lang = 0;
}
