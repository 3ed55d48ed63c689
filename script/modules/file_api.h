// file_api.h - the search paths of WrpFileApi's _dos_findfirst, one per
// interpreter, exported for the application's other tasks.
#ifndef QV_SCRIPT_MODULES_FILE_API_H
#define QV_SCRIPT_MODULES_FILE_API_H

#include <cstddef>

#include "base/export.h"

constexpr std::size_t kFindFileNameSize = 64;

// The pattern of the last _dos_findfirst of interpreter index 0, 2 and 1;
// empty while no search is in progress.
extern "C" QV_EXPORT char findFileNameTask1[kFindFileNameSize];
extern "C" QV_EXPORT char findFileNameTask2[kFindFileNameSize];
extern "C" QV_EXPORT char findFileNameTask3[kFindFileNameSize];

// No file search under way on any interpreter.
void file_api_reset();

#endif
