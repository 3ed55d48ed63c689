// card_space.h - the room on a memory card: the clusters its files and
// folders hold, counted as a FAT card counts them and kept as they change.
//
// A cluster is 512 bytes. A file holds the clusters its bytes need (an empty
// file none); a folder holds the clusters its directory entries need, at
// least one: 32 bytes an entry, its own "." and ".." included, and a name
// that is no upper-case 8.3 name takes one more entry for every 13
// characters. The root folder lies outside the clusters, as on a FAT16 card,
// and holds at most 512 entries. A file removed while a descriptor has it
// open holds its clusters until its last descriptor is closed. Links are no
// files of a FAT card: they hold nothing.
//
// The card is walked (at any depth, one host descriptor at a time) when the
// count is first needed after power-on or after the card is set, inserted or
// given another size; from then on every change the platform or the driver
// makes keeps the count, and mounting does not walk it again. Every function
// is called with the controller's lock held.
#ifndef QV_PLATFORM_CARD_SPACE_H
#define QV_PLATFORM_CARD_SPACE_H

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "state_files.h"

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr std::int64_t kClusterBytes = 512;
constexpr std::int64_t kRootEntries = 512;

// Whole clusters that bytes take.
std::int64_t clusters_of(std::int64_t bytes);
// Directory entries a name takes in its folder.
std::int64_t entry_slots(std::string_view name);

// Clusters of the card that nothing holds (the card counted when unknown).
std::int64_t card_free_clusters_locked(DriveState& d);
// The card is counted afresh when the count is next needed.
void card_forget_locked(DriveState& d);

// Room for a new entry `name` in the folder dirfd, and for a new folder's
// first cluster when `folder`: 0 with the room taken, or kErrNoSpace when the
// card or its root has none (nothing taken).
std::uint16_t card_add_entry_locked(DriveState& d, int dirfd, std::string_view name, bool folder);
// The same without a check, for an entry that the driver made whatever the
// room (nothing while the card is not counted).
void card_entry_added_locked(DriveState& d, int dirfd, std::string_view name, bool folder);
// A folder was made at name in dirfd (after card_add_entry_locked).
void card_folder_made_locked(DriveState& d, int dirfd, const std::string& name);
// The entry name left the folder dirfd (removed, or renamed away).
void card_drop_entry_locked(DriveState& d, int dirfd, std::string_view name);
// The file or empty folder st was removed: its clusters are free again, a
// file's once no descriptor has it open.
void card_release_locked(DriveState& d, const struct stat& st);
// A file's size changed from `before` to `after` bytes.
void card_resized_locked(DriveState& d, std::int64_t before, std::int64_t after);
// A descriptor of a card file was opened / is about to be closed.
void card_opened_locked(DriveState& d, int fd);
void card_closing_locked(DriveState& d, int fd);
// A descriptor of a card file is dropped without a close, with or without
// the controller's lock held: the count closes it when next used.
void card_dropped(DriveState& d, int fd);

}  // namespace tovi

#pragma GCC visibility pop

#endif
