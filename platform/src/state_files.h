// state_files.h - the simulated controller's state of one family: memory-card drives A: and B:,
// battery-backed section.
#ifndef QV_PLATFORM_STATE_FILES_H
#define QV_PLATFORM_STATE_FILES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host_fd.h"
#include "tovi_sim/files.h"

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr int kDriveCount = 2;  // A: and B:

// A host file or folder: its device and inode numbers.
using HostKey = std::pair<std::uint64_t, std::uint64_t>;

// A file of the card with open descriptors: how many, and a descriptor of
// the platform's own, so that a file removed while open is still measured.
struct OpenCardFile {
  int count = 0;
  Fd fd;
};

// What the card's files and folders hold, kept as they change (card_space.cpp).
struct CardCount {
  bool known = false;          // false: counted afresh when next needed
  std::int64_t clusters = 0;   // clusters held by files and folders
  HostKey root{};              // the card's root folder
  std::uint64_t walks = 0;     // times the card was walked to count it
  std::map<HostKey, std::int64_t> folder_slots;  // directory entries of each folder
  std::map<HostKey, OpenCardFile> open;          // files with open descriptors
  // Files whose descriptor was dropped without a close; a descriptor may be
  // dropped with or without the controller's lock held, so these have a lock
  // of their own and are given back when the count is next used.
  std::mutex dropped_mu;
  std::vector<HostKey> dropped;
};

struct DriveState {
  std::string folder;  // host folder; empty: no card
  bool inserted = true;
  bool write_protected = false;
  bool mounted = false;
  std::int64_t space = -1;                 // bytes that may still be written; -1: no limit
  std::int64_t size = tovi_sim::kCardSizeDefault;    // bytes the card holds
  CardCount count;                         // clusters its files and folders hold
  std::deque<std::int16_t> mount_answers;  // next answers; the last one repeats
};

// One f__dos_findfirst: what it looks for and the entries it found, in the
// order they are handed out. The position of a search lives in the caller's
// find record, which names its search by number, so that searches do not
// disturb one another.
struct FindSearch {
  int drive = 0;
  std::vector<std::string> parts;  // folder and pattern, from the drive's root
  unsigned attributes = 0;
  const void* record = nullptr;    // the caller's find record it started in
  std::uint64_t used = 0;          // when it last handed out an entry
  bool finished = false;           // its last entry was handed out
  bool cut = false;                // more entries follow those listed
  std::vector<std::array<unsigned char, 48>> records;  // empty: listed again when continued
};

struct FilesState {
  std::array<DriveState, kDriveCount> drives;
  int info_drive = 1;                  // the drive f_aux_file_memcinfo reports: the last mounted
  std::map<std::uint32_t, FindSearch> searches;  // by search number, oldest first
  std::uint32_t last_search = 0;                 // number of the newest search
  std::uint64_t search_uses = 0;                 // entries handed out so far
  unsigned char* sram = nullptr;       // battery-backed section
  std::size_t sram_size = 0;
  bool sram_mapped = false;            // its pages are those of its file
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
