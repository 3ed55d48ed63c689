// tsw_records.cpp - the exported language word of the list and combo boxes.
#include "base/tsw_records.h"

std::int16_t ListBox_Lang = 0;
