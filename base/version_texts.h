// version_texts.h - the version text of the driver and the edition text of
// the screen data, which the background task writes; the QV functions
// "GetDrvVersion" and "GetQVinfo" and the power-on sequence read them.
#ifndef QV_BASE_VERSION_TEXTS_H
#define QV_BASE_VERSION_TEXTS_H

#include <cstddef>

#include "base/export.h"

// Version text of the driver.
const char* GetDrvVersion();

// Edition text of the screen data, written by the background task (empty
// until then; not terminated when it fills the 16 bytes).
constexpr std::size_t kQvEditionSize = 16;
extern "C" QV_EXPORT char QVEdition[kQvEditionSize];
// A copy of QVEdition that ends within its 16 bytes.
const char* edition_text();

// The edition text and its copy emptied.
void version_texts_reset();

#endif
