// card_space.cpp - the room on a memory card, counted as a FAT card counts it.
#include "card_space.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "text_draw.h"
#include "tovi_sim.h"

namespace tovi {
namespace {

constexpr std::int64_t kEntryBytes = 32;
constexpr std::int64_t kLongNamePiece = 13;  // characters of a name in one more entry
constexpr std::int64_t kFolderOwnSlots = 2;  // "." and ".."
constexpr std::size_t kShortStem = 8;
constexpr std::size_t kShortExtension = 3;

HostKey key_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool key_of_fd(int fd, HostKey* key) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  *key = key_of(st);
  return true;
}

// A regular file of the card (a file with a second name is a link).
bool card_file(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

std::int64_t folder_clusters(std::int64_t slots, bool root) {
  return root ? 0 : std::max<std::int64_t>(1, clusters_of(slots * kEntryBytes));
}

// An upper-case 8.3 name, which one entry holds.
bool short_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (stem.empty() || stem.size() > kShortStem || ext.size() > kShortExtension) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (const std::string_view part : {stem, ext}) {
    for (const char c : part) {
      if ((c >= 'a' && c <= 'z') || c == ' ' || c == '.' || std::string_view("+,;=[]").find(c) != std::string_view::npos) {
        return false;
      }
    }
  }
  return true;
}

// Characters of a name, a Shift-JIS pair being one.
std::int64_t name_characters(std::string_view name) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < name.size(); ++i, ++n) {
    const auto c = static_cast<std::uint8_t>(name[i]);
    if (i + 1 < name.size() && is_sjis_lead(c) && is_sjis_trail(static_cast<std::uint8_t>(name[i + 1]))) ++i;
  }
  return n;
}

// One descriptor of the file `key` is closed: the last one gives back the
// clusters of a file whose name was removed.
void close_key_locked(DriveState& d, const HostKey& key) {
  CardCount& c = d.count;
  const auto it = c.open.find(key);
  if (it == c.open.end() || --it->second.count > 0) return;
  struct stat st;
  if (c.known && ::fstat(it->second.fd.get(), &st) == 0 && st.st_nlink == 0) {
    c.clusters -= clusters_of(st.st_size);
  }
  c.open.erase(it);
}

// Closes in the count the descriptors dropped without a close.
void settle_dropped_locked(DriveState& d) {
  std::vector<HostKey> dropped;
  {
    std::lock_guard lk(d.count.dropped_mu);
    dropped.swap(d.count.dropped);
  }
  for (const HostKey& key : dropped) close_key_locked(d, key);
}

// Walks the card from its root, keeping one host descriptor open: a folder's
// entries are read, then its subfolders are entered one by one and left
// through their "..".
void count_card_locked(DriveState& d) {
  CardCount& c = d.count;
  c.known = true;
  ++c.walks;
  c.clusters = 0;
  c.folder_slots.clear();
  Fd cur(::open(d.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!cur.ok()) return;
  struct Level {
    HostKey key;
    std::vector<std::string> folders;
    std::size_t next = 0;
  };
  std::vector<Level> stack;
  // Counts the folder cur: its entries, its files and its own clusters.
  auto enter = [&](bool root) {
    Level level;
    key_of_fd(cur.get(), &level.key);
    std::int64_t slots = root ? 0 : kFolderOwnSlots;
    const int copy = ::dup(cur.get());
    DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (dir == nullptr && copy >= 0) ::close(copy);
    if (dir != nullptr) {
      ::rewinddir(dir);
      while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        struct stat st;
        if (::fstatat(cur.get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
          level.folders.emplace_back(name);
        } else if (card_file(st)) {
          c.clusters += clusters_of(st.st_size);
        } else {
          continue;
        }
        slots += entry_slots(name);
      }
      ::closedir(dir);
    }
    c.folder_slots[level.key] = slots;
    c.clusters += folder_clusters(slots, root);
    if (root) c.root = level.key;
    stack.push_back(std::move(level));
  };
  enter(true);
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next < top.folders.size()) {
      const std::string& name = top.folders[top.next++];
      Fd sub(::openat(cur.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!sub.ok()) continue;
      cur = std::move(sub);
      enter(false);
      continue;
    }
    stack.pop_back();
    if (stack.empty()) break;
    // Back to the parent; a folder moved away meanwhile ends the walk.
    Fd up(::openat(cur.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    HostKey key;
    if (!up.ok() || !key_of_fd(up.get(), &key) || key != stack.back().key) break;
    cur = std::move(up);
  }
  // Files removed while open still hold their clusters.
  settle_dropped_locked(d);
  for (const auto& [key, file] : c.open) {
    struct stat st;
    if (::fstat(file.fd.get(), &st) == 0 && st.st_nlink == 0) c.clusters += clusters_of(st.st_size);
  }
}

// The entries of the folder dirfd, null when the count does not hold it:
// before a change (`before`) the card is then counted afresh, after one the
// count is left to be taken afresh (it would hold the change already).
std::int64_t* folder_slots_locked(DriveState& d, int dirfd, bool before, bool* root) {
  HostKey key;
  if (!key_of_fd(dirfd, &key)) return nullptr;
  CardCount& c = d.count;
  if (!c.known) count_card_locked(d);
  auto it = c.folder_slots.find(key);
  if (it == c.folder_slots.end() && before) {
    count_card_locked(d);
    it = c.folder_slots.find(key);
  }
  if (it == c.folder_slots.end()) {
    if (!before) card_forget_locked(d);
    return nullptr;
  }
  *root = key == c.root;
  return &it->second;
}

// Takes the room of a new entry `name` (and of a new folder's first cluster)
// in the folder dirfd; with `checked`, a card or root without that room
// refuses it (kErrNoSpace, nothing taken).
std::uint16_t add_entry_locked(DriveState& d, int dirfd, std::string_view name, bool folder,
                               bool checked) {
  bool root = false;
  std::int64_t* slots = folder_slots_locked(d, dirfd, true, &root);
  if (slots == nullptr) return 0;
  const std::int64_t after = *slots + entry_slots(name);
  const std::int64_t need =
      folder_clusters(after, root) - folder_clusters(*slots, root) + (folder ? 1 : 0);
  if (checked && ((root && after > kRootEntries) || need > card_free_clusters_locked(d))) {
    return tovi_sim::kErrNoSpace;
  }
  *slots = after;
  d.count.clusters += need;
  return 0;
}

}  // namespace

std::int64_t clusters_of(std::int64_t bytes) {
  return bytes <= 0 ? 0 : bytes / kClusterBytes + (bytes % kClusterBytes != 0 ? 1 : 0);
}

std::int64_t entry_slots(std::string_view name) {
  if (short_name(name)) return 1;
  return 1 + (name_characters(name) + kLongNamePiece - 1) / kLongNamePiece;
}

std::int64_t card_free_clusters_locked(DriveState& d) {
  settle_dropped_locked(d);
  if (!d.count.known) count_card_locked(d);
  const std::int64_t size = d.size / kClusterBytes;
  return std::clamp<std::int64_t>(size - d.count.clusters, 0, size);
}

void card_forget_locked(DriveState& d) { d.count.known = false; }

std::uint16_t card_add_entry_locked(DriveState& d, int dirfd, std::string_view name, bool folder) {
  return add_entry_locked(d, dirfd, name, folder, true);
}

void card_entry_added_locked(DriveState& d, int dirfd, std::string_view name, bool folder) {
  if (d.count.known) add_entry_locked(d, dirfd, name, folder, false);
}

void card_folder_made_locked(DriveState& d, int dirfd, const std::string& name) {
  struct stat st;
  if (!d.count.known || ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  d.count.folder_slots[key_of(st)] = kFolderOwnSlots;
}

void card_drop_entry_locked(DriveState& d, int dirfd, std::string_view name) {
  if (!d.count.known) return;
  bool root = false;
  std::int64_t* slots = folder_slots_locked(d, dirfd, false, &root);
  if (slots == nullptr) return;
  const std::int64_t after = std::max<std::int64_t>(root ? 0 : kFolderOwnSlots, *slots - entry_slots(name));
  d.count.clusters += folder_clusters(after, root) - folder_clusters(*slots, root);
  *slots = after;
}

void card_release_locked(DriveState& d, const struct stat& st) {
  settle_dropped_locked(d);
  CardCount& c = d.count;
  if (!c.known) return;
  if (S_ISDIR(st.st_mode)) {
    const auto it = c.folder_slots.find(key_of(st));
    if (it == c.folder_slots.end()) {
      card_forget_locked(d);
      return;
    }
    c.clusters -= folder_clusters(it->second, false);
    c.folder_slots.erase(it);
  } else if (!card_file(st)) {
    // A link lost a name: another name of its file may now be a file of the card.
    card_forget_locked(d);
  } else if (c.open.count(key_of(st)) == 0) {
    c.clusters -= clusters_of(st.st_size);
  }
}

void card_resized_locked(DriveState& d, std::int64_t before, std::int64_t after) {
  if (d.count.known) d.count.clusters += clusters_of(after) - clusters_of(before);
}

void card_opened_locked(DriveState& d, int fd) {
  settle_dropped_locked(d);
  HostKey key;
  if (!key_of_fd(fd, &key)) return;
  OpenCardFile& file = d.count.open[key];
  if (file.count++ == 0) file.fd = Fd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

void card_closing_locked(DriveState& d, int fd) {
  HostKey key;
  if (key_of_fd(fd, &key)) close_key_locked(d, key);
}

void card_dropped(DriveState& d, int fd) {
  HostKey key;
  if (!key_of_fd(fd, &key)) return;
  std::lock_guard lk(d.count.dropped_mu);
  d.count.dropped.push_back(key);
}

}  // namespace tovi
