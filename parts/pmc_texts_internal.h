// pmc_texts_internal.h - PMC texts, the image lamp and small QV functions of parts.
#ifndef QV_PARTS_PMC_TEXTS_INTERNAL_H
#define QV_PARTS_PMC_TEXTS_INTERNAL_H

#include <cstdint>

#include "datafunc/qvfunc_rows.h"

struct PmcStringDesc;  // a PMC string input field (key-in)

// qv_imglamp and qv_rdpmcstring (datafunc/qvfunc_rows.h): the value sources of
// "FM" and "FS" fields, one refresh pass; the empty text.

// Writes the n bytes into the PMC from the descriptor's address, then zero
// bytes up to its length: 0, 1 when n exceeds the length (nothing written), 2
// when a write failed.
int pmc_write_string(const PmcStringDesc* desc, const char* bytes, int n);

#endif
