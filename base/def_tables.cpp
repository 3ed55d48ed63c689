// def_tables.cpp - the per-screen definition tables and the CNC
// screen-number conversion table.
#include "base/def_tables.h"

GconvScrnNoRow* gconvscrnno_tbl = nullptr;
