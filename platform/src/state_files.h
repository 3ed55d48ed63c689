// state_files.h - the simulated controller's state of one family: memory-card drives A: and B:,
// battery-backed section.
#ifndef QV_PLATFORM_STATE_FILES_H
#define QV_PLATFORM_STATE_FILES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr int kDriveCount = 2;  // A: and B:

struct DriveState {
  std::string folder;  // host folder; empty: no card
  bool inserted = true;
  bool write_protected = false;
  bool mounted = false;
  std::int64_t space = -1;                 // bytes that may still be written; -1: no limit
  std::deque<std::int16_t> mount_answers;  // next answers; the last one repeats
};

// One task's search of f__dos_findfirst: the find records still to give.
struct FindSearch {
  std::vector<std::array<unsigned char, 48>> records;
  std::size_t next = 0;
};

struct FilesState {
  std::array<DriveState, kDriveCount> drives;
  int info_drive = 1;                  // the drive f_aux_file_memcinfo reports: the last mounted
  std::map<int, FindSearch> searches;  // by task number
  unsigned char* sram = nullptr;       // battery-backed section
  std::size_t sram_size = 0;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
