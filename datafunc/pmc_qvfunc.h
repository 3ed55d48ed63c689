// pmc_qvfunc.h - the PMC QV functions that the executor calls directly.
#ifndef QV_DATAFUNC_PMC_QVFUNC_H
#define QV_DATAFUNC_PMC_QVFUNC_H

#include <cstdint>

#include "datafunc/qvfunc_table.h"

// "rdpmc": a PMC byte, word or long {type code, byte address, data type 0 / 1
// / 2, unit}; a failure sets qvfunc_err_flag.
std::int32_t qv_rdpmc(const QvFuncArgs* args);
// "wrpmc" of value with the field's arguments while the key-in write flag is
// set (a failure shows no error box and sets no flag): 0 ok, else the code.
int qv_wrpmc_keyin(const QvFuncArgs* args, std::int32_t value);
// "rdpmcreal": a PMC floating value {type code, address, data type 4 / 5,
// unit}; 0 on failure.
double qv_rdpmcreal(const QvFuncArgs* args);

#endif
