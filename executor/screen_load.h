// screen_load.h - loading the member screens of a group.
#ifndef QV_EXECUTOR_SCREEN_LOAD_H
#define QV_EXECUTOR_SCREEN_LOAD_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// Control-number information of the screen being loaded (filled by the
// ".crt" loader).
constexpr std::size_t kCtrlNumInfoSize = 32;
extern "C" QV_EXPORT std::uint8_t ctrlnum_info[kCtrlNumInfoSize];
// Byte of ctrlnum_info set while the switch walk of the part action
// information runs.
constexpr std::size_t kCtrlNumTestRunning = 30;

#endif
