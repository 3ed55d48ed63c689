// gconv_table.cpp - the CNC screen-number conversion table.
#include "base/def_tables.h"
#include "base/upper_services.h"
#include "executor/gconv_table_internal.h"

void gconvscrnno_init(std::int32_t rows) {
  if (gconvscrnno_tbl == nullptr || rows <= 0) return;
  gconvscrnno_tbl[0].zero = 0;
  gconvscrnno_tbl[0].letter = 0;
  gconvscrnno_tbl[0].number = 0;
  for (std::int32_t i = 0; i < rows; ++i) {
    gconvscrnno_tbl[i].cnc_scrn_no = -1;
    gconvscrnno_tbl[i].scrn_index = -1;
  }
}
