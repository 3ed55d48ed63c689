// data_field_record.cpp - the data field being refreshed.
#include "base/data_field_record.h"

DataField* cur_data_field = nullptr;

void data_field_record_reset() { cur_data_field = nullptr; }
