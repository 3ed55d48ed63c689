// data_field.cpp - the data field being refreshed.
#include "base/data_field.h"

DataField* cur_data_field = nullptr;
