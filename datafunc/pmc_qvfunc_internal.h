// pmc_qvfunc_internal.h - the PMC QV functions that the executor calls directly.
#ifndef QV_DATAFUNC_PMC_QVFUNC_INTERNAL_H
#define QV_DATAFUNC_PMC_QVFUNC_INTERNAL_H

#include <cstdint>

#include "datafunc/pmc_qvfunc.h"
#include "datafunc/qvfunc_table.h"

// 1 while the MDI key-in writes a value through qv_wrpmc: a failing write then
// shows no box and leaves qvfunc_err_flag alone.
extern std::int32_t keyin_write_flag;
// No key-in write noted.
void pmc_qvfunc_reset();

// qv_wrpmc_keyin, which sets it around its write, is declared in
// datafunc/pmc_qvfunc.h.

#endif
