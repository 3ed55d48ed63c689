// state_files.h - the simulated controller's state of one family: memory-card drives A: and B:, battery-backed section.
#ifndef QV_PLATFORM_STATE_FILES_H
#define QV_PLATFORM_STATE_FILES_H

#pragma GCC visibility push(hidden)

namespace tovi {

struct FilesState {};

}  // namespace tovi

#pragma GCC visibility pop

#endif
