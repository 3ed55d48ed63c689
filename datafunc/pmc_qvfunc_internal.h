// pmc_qvfunc_internal.h - the PMC QV functions that the executor calls directly.
#ifndef QV_DATAFUNC_PMC_QVFUNC_INTERNAL_H
#define QV_DATAFUNC_PMC_QVFUNC_INTERNAL_H

#include <cstdint>

#include "datafunc/qvfunc_table.h"

// 1 while the MDI key-in writes a value through "wrpmc": a failing write then
// shows no box and leaves qvfunc_err_flag alone.
extern std::int32_t keyin_write_flag;

// "wrpmc" of value with the field's arguments while the key-in write flag is
// set (a failure shows no error box and sets no flag): 0 ok, else the code.
int qv_wrpmc_keyin(const QvFuncArgs* args, std::int32_t value);

#endif
