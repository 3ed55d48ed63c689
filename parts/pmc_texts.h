// pmc_texts.h - PMC texts, the image lamp and small QV functions of parts.
#ifndef QV_PARTS_PMC_TEXTS_H
#define QV_PARTS_PMC_TEXTS_H

#include <cstdint>

#include "datafunc/qvfunc_table.h"

struct PmcStringDesc;  // a PMC string input field (key-in)

// Value sources of "FM" and "FS" fields: one refresh pass; the empty text.
QvResult qv_imglamp(void* part, int task_index);
QvResult qv_rdpmcstring(void* part, int task_index);

// Writes the n bytes into the PMC from the descriptor's address, then zero
// bytes up to its length: 0, 1 when n exceeds the length (nothing written), 2
// when a write failed.
int pmc_write_string(const PmcStringDesc* desc, const char* bytes, int n);

#endif
