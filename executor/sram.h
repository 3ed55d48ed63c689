// sram.h - the parameter control block kept over power cycles.
#ifndef QV_EXECUTOR_SRAM_H
#define QV_EXECUTOR_SRAM_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

constexpr std::size_t kQvprmcntlSize = 4098;
// Byte of Qvprmcntl that switches the container index on (nonzero).
constexpr std::size_t kQvprmContainerIndex = 37;

// Parameter control block; bytes 32 to 43 hold the settings of "qvprm.ini".
extern "C" QV_EXPORT std::uint8_t Qvprmcntl[kQvprmcntlSize];

#endif
