// sram.h - the parameter control block kept over power cycles.
#ifndef QV_EXECUTOR_SRAM_H
#define QV_EXECUTOR_SRAM_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

constexpr std::size_t kQvprmcntlSize = 4098;
// Byte of Qvprmcntl that switches the container index on (nonzero).
constexpr std::size_t kQvprmContainerIndex = 37;
// Byte of Qvprmcntl that enables the switch walk of the part action
// information (key 5 of "qvprm.ini"); keys are blocked while the walk runs.
constexpr std::size_t kQvprmSwitchWalk = 36;
// Byte of Qvprmcntl with the start-up trace flags: bit 0 trace wanted, bit 1
// trace on, bit 3 no query of the video pages.
constexpr std::size_t kQvprmStartupTrace = 41;
constexpr std::uint8_t kStartupTraceNoPageQuery = 0x08;

// Parameter control block; bytes 32 to 43 hold the settings of "qvprm.ini".
extern "C" QV_EXPORT std::uint8_t Qvprmcntl[kQvprmcntlSize];

#endif
