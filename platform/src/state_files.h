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

#include "tovi_sim/files.h"

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr int kDriveCount = 2;  // A: and B:

struct DriveState {
  std::string folder;  // host folder; empty: no card
  bool inserted = true;
  bool write_protected = false;
  bool mounted = false;
  std::int64_t space = -1;                 // bytes that may still be written; -1: no limit
  std::int64_t size = tovi_sim::kCardSizeDefault;    // bytes the card holds
  std::int64_t used = -1;                  // bytes its files take; -1: to be counted
  std::deque<std::int16_t> mount_answers;  // next answers; the last one repeats
};

// The entries one f__dos_findfirst found, in the order they are handed out.
// The position of a search lives in the caller's find record, which names
// its search by number, so that searches do not disturb one another.
struct FindSearch {
  std::vector<std::array<unsigned char, 48>> records;
};

struct FilesState {
  std::array<DriveState, kDriveCount> drives;
  int info_drive = 1;                  // the drive f_aux_file_memcinfo reports: the last mounted
  std::map<std::uint32_t, FindSearch> searches;  // by search number, oldest first
  std::uint32_t last_search = 0;                 // number of the newest search
  unsigned char* sram = nullptr;       // battery-backed section
  std::size_t sram_size = 0;
  bool sram_mapped = false;            // its pages are those of its file
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
