// tsw_records.cpp - the touch-switch rows of the screens and the exported
// language word of the list and combo boxes.
#include "base/tsw_records.h"

std::int16_t ListBox_Lang = 0;
TswListRow* tsw_list = nullptr;
