// drive.cpp - files on the drives A: and B: (memory cards), each a host folder.
//
// A name becomes a list of components from its drive's root: the drive letter
// (else the task's current drive), then the drive's current directory unless
// the name starts at the root, then the name's own components. Every name
// stays inside its drive's folder: ".." and other all-dot components, names
// that start at a root without naming their drive, other drive letters and
// characters no file name holds are refused before the host is asked; the
// folders on the way are opened one by one with O_NOFOLLOW and no symbolic
// link is ever followed or touched. The drives are FAT drives, which have no
// links: a file with a second hard link is refused as a symbolic link is, so
// a link planted in a folder never carries a read or write outside it. Names match host entries without regard
// to ASCII case; a Shift-JIS second byte is never taken for a separator.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "card_space.h"
#include "host_fd.h"
#include "sim.h"
#include "stream.h"
#include "text_draw.h"
#include "tovi_sim/card_count.h"

static_assert(sizeof(tovi_find) == 48, "find record layout");
static_assert(offsetof(tovi_find, attrib) == 21 && offsetof(tovi_find, wr_time) == 22 &&
                  offsetof(tovi_find, wr_date) == 26 && offsetof(tovi_find, size) == 30 &&
                  offsetof(tovi_find, name) == 34,
              "find record layout");

namespace tovi {
namespace {

using tovi_sim::kErrAccess;
using tovi_sim::kErrNoEntry;
using tovi_sim::kErrNoSpace;

constexpr std::size_t kMaxNameText = 260;  // longest name accepted, in bytes
constexpr std::size_t kMaxComponent = 255;
constexpr std::size_t kMaxFound = 4096;  // entries one listing of a search holds at most
constexpr std::size_t kFindNameMax = 12;
constexpr unsigned char kAttrSubdir = TOVI_A_SUBDIR;
constexpr unsigned char kAttrArchive = TOVI_A_ARCH;

int drive_index(char letter) {
  switch (letter) {
    case 'A':
    case 'a':
      return 0;
    case 'B':
    case 'b':
      return 1;
    default:
      return -1;
  }
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

bool sjis_pair(unsigned char lead, unsigned char trail) {
  return is_sjis_lead(lead) && is_sjis_trail(trail);
}

// Appends the components of text ('\\' or '/' between them) to *parts.
// Empty and "." components add nothing. False for a component that cannot
// stay on its drive or name a file: all dots (".."), control characters,
// < > : " |, wildcards unless allowed, more than kMaxComponent bytes.
bool add_components(std::string_view text, bool wildcards, std::vector<std::string>* parts) {
  std::string comp;
  auto end_component = [&] {
    if (comp.empty() || comp == ".") {
      comp.clear();
      return true;
    }
    if (comp.find_first_not_of('.') == std::string::npos) return false;
    if (comp.size() > kMaxComponent) return false;
    parts->push_back(std::move(comp));
    comp.clear();
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (i + 1 < text.size() && sjis_pair(c, static_cast<unsigned char>(text[i + 1]))) {
      comp += text[i];
      comp += text[++i];
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!end_component()) return false;
      continue;
    }
    if (c < 0x20 || c == 0x7F || std::strchr("<>:\"|", c) != nullptr) return false;
    if ((c == '*' || c == '?') && !wildcards) return false;
    comp += static_cast<char>(c);
  }
  return end_component();
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// A name of the runtime as components from its drive's root.
struct DrivePath {
  int drive = 0;
  std::vector<std::string> parts;  // the last one names the file (or a pattern)
};

// The calling task's current drive: bytes "A:" of its block; A: without a
// block or before its set-up, -1 for a drive that is no card drive.
int current_drive(const unsigned char* block) {
  if (block == nullptr) return 0;
  const char letter = static_cast<char>(block[tovi_sim::kEnvCurrentDriveOffset]);
  return letter == '\0' ? 0 : drive_index(letter);
}

std::string_view current_dir(const unsigned char* block, int drive) {
  if (block == nullptr) return {};
  const char* text = reinterpret_cast<const char*>(block + tovi_sim::kEnvCurrentDirOffset +
                                                   drive * tovi_sim::kEnvCurrentDirSize);
  return {text, strnlen(text, tovi_sim::kEnvCurrentDirSize)};
}

// Parses a name for the calling task (its block is read: lock held). False
// with kErrAccess for a name that is refused.
bool parse_name_locked(Sim& s, const char* name, bool pattern, DrivePath* out,
                       std::uint16_t* error) {
  *error = kErrAccess;
  const std::size_t len = strnlen(name, kMaxNameText + 1);
  if (len > kMaxNameText) return false;
  std::string_view text(name, len);
  const unsigned char* block = s.env_block_locked();
  int drive;
  if (text.size() >= 2 && text[1] == ':') {
    drive = drive_index(text[0]);
    text.remove_prefix(2);
  } else {
    // A root without its drive looks like a host path: refused.
    if (!text.empty() && (text[0] == '\\' || text[0] == '/')) return false;
    drive = current_drive(block);
  }
  if (drive < 0) return false;
  std::vector<std::string> parts;
  if (text.empty() || (text[0] != '\\' && text[0] != '/')) {
    if (!add_components(current_dir(block, drive), false, &parts)) return false;
  }
  if (!add_components(text, pattern, &parts) || parts.empty()) return false;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (has_wildcard(parts[i])) return false;
  }
  out->drive = drive;
  out->parts = std::move(parts);
  return true;
}

// A card is in its drive while the drive is inserted and its host folder is
// there: a folder removed during a run is a card taken out.
bool card_present(const DriveState& d) {
  struct stat st;
  return d.inserted && !d.folder.empty() && ::stat(d.folder.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

// Finds comp in the folder dirfd: the entry of that exact name, else the
// first (in byte order) equal to it without regard to case. Links are not
// followed: *st describes the entry itself.
bool find_entry(int dirfd, const std::string& comp, std::string* name, struct stat* st) {
  if (::fstatat(dirfd, comp.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0) {
    *name = comp;
    return true;
  }
  if (errno != ENOENT) return false;
  const int copy = ::dup(dirfd);
  if (copy < 0) return false;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return false;
  }
  ::rewinddir(dir);  // the copy shares its position with dirfd
  std::string best;
  bool found = false;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view entry(e->d_name);
    if (same_name(entry, comp) && (!found || entry < best)) {
      best = entry;
      found = true;
    }
  }
  ::closedir(dir);
  if (!found || ::fstatat(dirfd, best.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  *name = best;
  return true;
}

// Where the last component of a path lives on the host: its open folder, its
// host name (an existing entry's, else the name as given) and, when it
// exists, the entry's status.
struct HostPath {
  Fd dir;
  std::string leaf;
  bool exists = false;
  struct stat st {};
};

// A symbolic link, or a file that has another name (a hard link) somewhere.
bool is_link(const struct stat& st) {
  return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1);
}

// What a link at the end of a path means to the caller.
enum class LeafLink {
  kRefused,   // any link is refused
  kReplaced,  // a file with a second hard link is taken: the caller renames a new file over it
  kTaken,     // any entry is taken as a name in use (a rename's target, never opened)
};

// Walks parts below root, one folder at a time; make_dirs makes missing
// folders on the way. Errors: kErrNoEntry for a missing folder or a file in
// the way, kErrAccess for a link anywhere (but at the end as `leaf` says).
// made(dirfd, name, done) is told of every folder made, before it is made
// and once it is.
bool resolve(const std::string& root, const std::vector<std::string>& parts, bool make_dirs,
             HostPath* out, std::uint16_t* error, LeafLink leaf = LeafLink::kRefused,
             const std::function<void(int, const std::string&, bool)>& made = {}) {
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) {
    *error = kErrNoEntry;
    return false;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string name;
    struct stat st;
    if (!find_entry(dir.get(), parts[i], &name, &st)) {
      if (make_dirs && made) made(dir.get(), parts[i], false);
      if (!make_dirs || ::mkdirat(dir.get(), parts[i].c_str(), 0777) != 0) {
        *error = kErrNoEntry;
        return false;
      }
      name = parts[i];
      if (made) made(dir.get(), name, true);
    } else if (S_ISLNK(st.st_mode)) {
      *error = kErrAccess;
      return false;
    } else if (!S_ISDIR(st.st_mode)) {
      *error = kErrNoEntry;
      return false;
    }
    Fd next(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.ok()) {
      *error = errno == ELOOP ? kErrAccess : kErrNoEntry;
      return false;
    }
    dir = std::move(next);
  }
  out->exists = find_entry(dir.get(), parts.back(), &out->leaf, &out->st);
  if (!out->exists) out->leaf = parts.back();
  const bool refused = leaf == LeafLink::kRefused    ? is_link(out->st)
                       : leaf == LeafLink::kReplaced ? S_ISLNK(out->st.st_mode)
                                                     : false;
  if (out->exists && refused) {
    *error = kErrAccess;
    return false;
  }
  out->dir = std::move(dir);
  return true;
}

// Opens a regular file (made when flags say so) without following a link;
// -1 with errno otherwise. A file with a second hard link is refused before
// anything is written (O_TRUNC is applied only once the file is checked).
int open_regular(int dirfd, const std::string& leaf, int flags, mode_t mode) {
  Fd fd(::openat(dirfd, leaf.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                 mode));
  if (!fd.ok()) return -1;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || is_link(st)) {
    errno = EACCES;
    return -1;
  }
  if ((flags & O_TRUNC) != 0 && ::ftruncate(fd.get(), 0) != 0) return -1;
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd.release();
}

// Bytes that may still be written to the card: its free clusters, or less
// when a full card is injected sooner.
std::int64_t card_room_locked(DriveState& d) {
  const std::int64_t free = card_free_clusters_locked(d) * kClusterBytes;
  return d.space >= 0 ? std::min(d.space, free) : free;
}

// A file of a drive, read and written straight through (nothing is buffered,
// so the host folder shows every byte written at once). The card has its
// size: a write that would grow the file past the clusters still free writes
// what fits and fails as a full card does, and a seek past the card fails.
// The file holds its clusters while the descriptor is open, even when its
// name is removed.
class DriveFile final : public StreamDevice {
 public:
  // Called with the controller's lock held.
  DriveFile(Sim& sim, int drive, int fd, bool append)
      : sim_(sim), drive_(drive), fd_(fd), append_(append) {
    card_opened_locked(sim_.files.drives[drive_], fd_);
  }
  // A file dropped without a close gives its place in the count back as a
  // close does (the controller's lock may be held here, so it is queued).
  ~DriveFile() override {
    if (fd_ < 0) return;
    card_dropped(sim_.files.drives[drive_], fd_);
    ::close(fd_);
  }

  std::size_t read(void* buf, std::size_t n, std::uint16_t* error) override {
    ssize_t got;
    do {
      got = ::read(fd_, buf, n);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      *error = kErrAccess;
      return 0;
    }
    return static_cast<std::size_t>(got);
  }

  std::size_t write(const void* buf, std::size_t n, std::uint16_t* error) override {
    std::int64_t at = 0;
    std::int64_t end = 0;
    if (!place(&at, &end)) {
      *error = kErrAccess;
      return 0;
    }
    const std::size_t allowed = reserve(n, at, end);
    std::size_t done = 0;
    int why = 0;
    while (done < allowed) {
      const ssize_t put = ::write(fd_, static_cast<const char*>(buf) + done, allowed - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        // A file past the host's file-size limit (EFBIG) has no room left,
        // as on a full card.
        why = put < 0 && errno != EFBIG ? errno : ENOSPC;
        break;
      }
      done += static_cast<std::size_t>(put);
    }
    settle(allowed - done, end, done == 0 ? end : std::max(end, at + static_cast<std::int64_t>(done)));
    if (done < n) *error = done < allowed && why != ENOSPC ? kErrAccess : kErrNoSpace;
    return done;
  }

  int seek(long offset, int whence, std::uint16_t* error) override {
    std::int64_t at = 0;
    std::int64_t end = 0;
    if (!place(&at, &end)) {
      *error = tovi_sim::kErrInvalid;
      return -1;
    }
    const std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? at : end;
    std::int64_t card_size;
    {
      std::lock_guard lk(sim_.mu);
      card_size = sim_.files.drives[drive_].size;
    }
    std::int64_t target = 0;
    if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) ||
        __builtin_add_overflow(base, static_cast<std::int64_t>(offset), &target) || target < 0 ||
        target > card_size || ::lseek(fd_, static_cast<off_t>(target), SEEK_SET) < 0) {
      *error = tovi_sim::kErrInvalid;
      return -1;
    }
    return 0;
  }

  long tell(std::uint16_t* error) override {
    const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0) *error = tovi_sim::kErrInvalid;
    return pos < 0 ? -1 : static_cast<long>(pos);
  }

  int flush(std::uint16_t*) override { return 0; }

  int close(std::uint16_t* error) override {
    {
      std::lock_guard lk(sim_.mu);
      card_closing_locked(sim_.files.drives[drive_], fd_);
    }
    const int result = ::close(std::exchange(fd_, -1));
    if (result != 0) *error = kErrAccess;
    return result == 0 ? 0 : -1;
  }

 private:
  // Where the next write lands and where the file ends now.
  bool place(std::int64_t* at, std::int64_t* end) const {
    struct stat st;
    const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0 || ::fstat(fd_, &st) != 0) return false;
    *end = st.st_size;
    *at = append_ ? *end : pos;
    return true;
  }
  // The bytes of n that may be written at `at` of a file ending at `end`:
  // within the bytes still allowed to be written and within the clusters
  // still free; they are taken from the allowance.
  std::size_t reserve(std::size_t n, std::int64_t at, std::int64_t end) {
    std::lock_guard lk(sim_.mu);
    DriveState& d = sim_.files.drives[drive_];
    std::size_t allowed = n;
    // The file may grow up to the end of the clusters still free.
    const std::int64_t limit = (clusters_of(end) + card_free_clusters_locked(d)) * kClusterBytes;
    std::int64_t last = 0;
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()) ||
        __builtin_add_overflow(at, static_cast<std::int64_t>(n), &last) || last > limit) {
      allowed = static_cast<std::size_t>(std::max<std::int64_t>(0, limit - at));
    }
    if (d.space >= 0) allowed = std::min(allowed, static_cast<std::size_t>(d.space));
    if (d.space >= 0) d.space -= static_cast<std::int64_t>(allowed);
    return allowed;
  }
  // Gives back the allowance of bytes not written; the file grew from `end`
  // to `grown_to` bytes.
  void settle(std::size_t unused, std::int64_t end, std::int64_t grown_to) {
    std::lock_guard lk(sim_.mu);
    DriveState& d = sim_.files.drives[drive_];
    if (d.space >= 0) d.space += static_cast<std::int64_t>(unused);
    card_resized_locked(d, end, grown_to);
  }

  Sim& sim_;
  int drive_;
  int fd_;
  bool append_;
};

// A name of the runtime resolved on a card that is present, for an operation
// that writes when `writes`.
bool resolve_name_locked(Sim& s, const char* name, bool writes, DrivePath* p, HostPath* h,
                         std::uint16_t* error, LeafLink leaf = LeafLink::kRefused) {
  if (!parse_name_locked(s, name, false, p, error)) return false;
  const DriveState& d = s.files.drives[p->drive];
  if (!card_present(d)) {
    *error = kErrNoEntry;
    return false;
  }
  if (writes && d.write_protected) {
    *error = kErrAccess;
    return false;
  }
  return resolve(d.folder, p->parts, false, h, error, leaf);
}

// Removes a file's name; a file with a second hard link loses only this name
// (its bytes elsewhere are never touched), so that a whole-file write can
// put its new file in the place of a planted link.
bool remove_locked(Sim& s, const char* name, std::uint16_t* error) {
  DrivePath p;
  HostPath h;
  if (!resolve_name_locked(s, name, true, &p, &h, error, LeafLink::kReplaced)) return false;
  if (!h.exists) {
    *error = kErrNoEntry;
    return false;
  }
  if (!S_ISREG(h.st.st_mode)) {
    *error = kErrAccess;
    return false;
  }
  if (::unlinkat(h.dir.get(), h.leaf.c_str(), 0) != 0) {
    *error = errno == ENOENT ? kErrNoEntry : kErrAccess;
    return false;
  }
  DriveState& d = s.files.drives[p.drive];
  card_drop_entry_locked(d, h.dir.get(), h.leaf);
  card_release_locked(d, h.st);
  return true;
}

bool rename_locked(Sim& s, const char* from, const char* to, std::uint16_t* error) {
  DrivePath pf;
  DrivePath pt;
  HostPath hf;
  HostPath ht;
  if (!parse_name_locked(s, from, false, &pf, error) ||
      !parse_name_locked(s, to, false, &pt, error)) {
    return false;
  }
  if (pf.drive != pt.drive) {
    *error = tovi_sim::kErrCrossDrive;
    return false;
  }
  if (!resolve_name_locked(s, from, true, &pf, &hf, error) ||
      !resolve_name_locked(s, to, true, &pt, &ht, error, LeafLink::kTaken)) {
    return false;
  }
  if (!hf.exists) {
    *error = kErrNoEntry;
    return false;
  }
  if (ht.exists) {
    *error = tovi_sim::kErrExists;
    return false;
  }
  DriveState& d = s.files.drives[pf.drive];
  if ((*error = card_add_entry_locked(d, ht.dir.get(), ht.leaf, false)) != 0) return false;
  int result =
      ::renameat2(hf.dir.get(), hf.leaf.c_str(), ht.dir.get(), ht.leaf.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the no-replace flag: the target was checked above.
    result = ::renameat(hf.dir.get(), hf.leaf.c_str(), ht.dir.get(), ht.leaf.c_str());
  }
  if (result != 0) {
    *error = errno == EEXIST   ? tovi_sim::kErrExists
             : errno == ENOENT ? std::uint16_t{kErrNoEntry}
                               : std::uint16_t{kErrAccess};
    card_forget_locked(d);
    return false;
  }
  card_drop_entry_locked(d, hf.dir.get(), hf.leaf);
  return true;
}

// ---- searches ----------------------------------------------------------------------

bool wildcard_match(std::string_view pat, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || ascii_upper(pat[p]) == ascii_upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// As the controller matches: "NAME.*" also finds "NAME" without an extension.
bool name_matches(std::string_view pat, std::string_view name) {
  if (wildcard_match(pat, name)) return true;
  return pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos &&
         wildcard_match(pat.substr(0, pat.size() - 2), name);
}

std::array<unsigned char, 48> find_record(const std::string& name, const struct stat& st) {
  std::array<unsigned char, 48> rec{};
  rec[21] = S_ISDIR(st.st_mode) ? kAttrSubdir : kAttrArchive;
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  std::uint32_t time = 0;
  std::uint32_t date = 0;
  if (::gmtime_r(&t, &tm) != nullptr) {
    const int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
    time = static_cast<std::uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    date = static_cast<std::uint32_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  }
  const std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  store_u32(&rec[22], time);
  store_u32(&rec[26], date);
  store_u32(&rec[30], static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX)));
  std::memcpy(&rec[34], name.data(), std::min(name.size(), kFindNameMax));
  return rec;
}

// The find records of the entries that match the last component of p, in
// name order: the first kMaxFound of those whose names come after `after`
// (every name comes after ""); out->cut tells that more follow them.
std::uint16_t list_matches_locked(Sim& s, const DrivePath& p, unsigned attributes,
                                  const std::string& after, FindSearch* out) {
  const DriveState& d = s.files.drives[p.drive];
  if (!card_present(d)) return kErrNoEntry;
  HostPath h;
  std::uint16_t error = kErrNoEntry;
  if (!resolve(d.folder, p.parts, false, &h, &error)) return error;
  const int copy = ::dup(h.dir.get());
  DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
  if (dir == nullptr) {
    if (copy >= 0) ::close(copy);
    return kErrNoEntry;
  }
  ::rewinddir(dir);
  // A heap whose top is the last name kept: beyond kMaxFound it goes.
  std::vector<std::pair<std::string, std::array<unsigned char, 48>>> found;
  const auto by_name = [](const auto& a, const auto& b) { return a.first < b.first; };
  out->cut = false;
  const std::string& pattern = p.parts.back();
  while (const dirent* e = ::readdir(dir)) {
    const std::string name(e->d_name);
    if (name == "." || name == ".." || name.size() > kFindNameMax) continue;
    if (name <= after || !name_matches(pattern, name)) continue;
    struct stat st;
    if (::fstatat(h.dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool listed = (S_ISREG(st.st_mode) && !is_link(st)) ||
                        (S_ISDIR(st.st_mode) && (attributes & kAttrSubdir));
    if (!listed) continue;
    if (found.size() == kMaxFound) {
      out->cut = true;
      if (name > found.front().first) continue;
      std::pop_heap(found.begin(), found.end(), by_name);
      found.pop_back();
    }
    found.emplace_back(name, find_record(name, st));
    std::push_heap(found.begin(), found.end(), by_name);
  }
  ::closedir(dir);
  std::sort_heap(found.begin(), found.end(), by_name);
  for (auto& f : found) out->records.push_back(f.second);
  return found.empty() ? kErrNoEntry : 0;
}

// Bytes 0 to 20 of a find record belong to the platform: the number of its
// search, the index of the next entry and a check word over both and the
// name handed out, so that a record the caller zeroed or filled otherwise
// continues no search.
constexpr std::size_t kFindSearchAt = 0;
constexpr std::size_t kFindNextAt = 4;
constexpr std::size_t kFindCheckAt = 8;
constexpr std::size_t kFindNameAt = 34;
constexpr std::uint32_t kFindCheck = 0x51564653;  // "QVFS"
// Searches kept at once. A search started in a find record ends the one
// that record held, so a search lives as long as its caller's record is used
// for it. A search that handed out its last entry, one that handed out the
// last of a listing cut at kMaxFound, and beyond kMaxListed searches the
// least recently used ones, keep only what they look for, and list their
// folder again when continued (from the name their caller's record holds).
// Only beyond kMaxSearches, far more records than the runtime keeps, does a
// search end: a finished one first, then the least recently used one.
constexpr std::size_t kMaxListed = 64;
constexpr std::size_t kMaxSearches = 16384;

std::uint32_t find_check(std::uint32_t search, std::uint32_t next, const unsigned char* bytes) {
  std::uint32_t name = 2166136261u;  // FNV-1a over the name field
  for (std::size_t i = kFindNameAt; i < sizeof(tovi_find); ++i) name = (name ^ bytes[i]) * 16777619u;
  return kFindCheck ^ search ^ (next * 0x9E3779B9u) ^ name;
}

// Hands out entry `next` of search `number` into find: 0, or 2 at the end of
// the search (find then holds zeros and an empty name, and the search ends).
int hand_out_locked(Sim& s, std::uint32_t number, std::uint32_t next, tovi_find* find) {
  auto* bytes = reinterpret_cast<unsigned char*>(find);
  auto& searches = s.files.searches;
  const auto it = searches.find(number);
  if (it == searches.end() || next >= it->second.records.size()) {
    if (it != searches.end()) searches.erase(it);
    std::memset(bytes, 0, sizeof(tovi_find));
    s.set_errno_locked(kErrNoEntry);
    return kErrNoEntry;
  }
  std::memcpy(bytes, it->second.records[next].data(), sizeof(tovi_find));
  store_u32(bytes + kFindSearchAt, number);
  store_u32(bytes + kFindNextAt, next + 1);
  store_u32(bytes + kFindCheckAt, find_check(number, next + 1, bytes));
  it->second.used = ++s.files.search_uses;
  if (next + 1 == it->second.records.size()) {
    // Nothing is left to hand out: the entries go, and a copy of an earlier
    // record lists the folder again. A cut listing goes on with the names
    // after this one.
    it->second.finished = !it->second.cut;
    it->second.records = {};
  }
  return 0;
}

// Which searches may be taken: any, those with their entries listed, or
// finished ones.
enum class Taken { kAny, kListed, kFinished };

// The least recently used search but `keep` of those `taken` names, or the end.
std::map<std::uint32_t, FindSearch>::iterator least_used_locked(Sim& s, std::uint32_t keep,
                                                                Taken taken) {
  auto& searches = s.files.searches;
  auto oldest = searches.end();
  for (auto it = searches.begin(); it != searches.end(); ++it) {
    const FindSearch& search = it->second;
    if (it->first == keep || (taken == Taken::kListed && search.records.empty()) ||
        (taken == Taken::kFinished && !search.finished)) {
      continue;
    }
    if (oldest == searches.end() || it->second.used < oldest->second.used) oldest = it;
  }
  return oldest;
}

// Keeps the searches within their bounds, search `keep` untouched.
void trim_searches_locked(Sim& s, std::uint32_t keep) {
  auto& searches = s.files.searches;
  std::size_t listed = 0;
  for (const auto& [number, search] : searches) listed += search.records.empty() ? 0 : 1;
  for (; listed > kMaxListed; --listed) {
    const auto it = least_used_locked(s, keep, Taken::kListed);
    if (it == searches.end()) break;
    it->second.records = {};
  }
  while (searches.size() > kMaxSearches) {
    auto it = searches.end();
    for (const Taken taken : {Taken::kFinished, Taken::kAny}) {
      if (it == searches.end()) it = least_used_locked(s, keep, taken);
    }
    if (it == searches.end()) break;
    searches.erase(it);
  }
}

// Lists a search's folder again from the first entry after the name its
// caller's record holds, which is the next one handed out.
bool relist_locked(Sim& s, std::uint32_t number, const tovi_find* find, std::uint32_t* next) {
  FindSearch& search = s.files.searches.at(number);
  DrivePath p;
  p.drive = search.drive;
  p.parts = search.parts;
  const auto* bytes = reinterpret_cast<const unsigned char*>(find);
  const std::string last(reinterpret_cast<const char*>(bytes + kFindNameAt),
                         strnlen(reinterpret_cast<const char*>(bytes + kFindNameAt), kFindNameMax));
  FindSearch listed;
  if (list_matches_locked(s, p, search.attributes, last, &listed) != 0) return false;
  search.records = std::move(listed.records);
  search.cut = listed.cut;
  search.finished = false;
  *next = 0;
  trim_searches_locked(s, number);
  return true;
}

// The next entry of the search that find continues.
int next_match_locked(Sim& s, tovi_find* find) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(find);
  std::uint32_t number = load_u32(bytes + kFindSearchAt);
  std::uint32_t next = load_u32(bytes + kFindNextAt);
  if (number == 0 || load_u32(bytes + kFindCheckAt) != find_check(number, next, bytes)) number = 0;
  const auto it = s.files.searches.find(number);
  if (it != s.files.searches.end() && it->second.records.empty() &&
      !relist_locked(s, number, find, &next)) {
    // The folder is gone or holds no match now: the search ends.
    s.files.searches.erase(it);
    number = 0;
  }
  return hand_out_locked(s, number, next, find);
}

// Keeps a new search started in the record find and hands out its first entry.
int start_search_locked(Sim& s, FindSearch search, tovi_find* find) {
  auto& searches = s.files.searches;
  std::erase_if(searches, [find](const auto& entry) { return entry.second.record == find; });
  std::uint32_t number = ++s.files.last_search;
  if (number == 0) number = ++s.files.last_search;  // 0 names no search
  searches.erase(number);
  search.record = find;
  search.used = ++s.files.search_uses;
  searches.emplace(number, std::move(search));
  trim_searches_locked(s, number);
  return hand_out_locked(s, number, 0, find);
}

DriveState& drive_locked(Sim& s, char letter) {
  const int i = drive_index(letter);
  if (i < 0) throw std::invalid_argument(std::string("no drive ") + letter + ": (A or B)");
  return s.files.drives[i];
}

}  // namespace

bool drive_name_free_locked(Sim& s, const char* name) {
  DrivePath p;
  HostPath h;
  std::uint16_t error = 0;
  if (!resolve_name_locked(s, name, false, &p, &h, &error, LeafLink::kTaken)) return error == kErrNoEntry;
  return !h.exists;
}

std::unique_ptr<StreamDevice> open_drive_file(Sim& s, const char* name, const OpenMode& mode,
                                              std::uint16_t* error) {
  DrivePath p;
  HostPath h;
  // A new file made exclusively finds any entry at its name in use, a link too.
  const LeafLink leaf = mode.exclusive ? LeafLink::kTaken : LeafLink::kRefused;
  if (!resolve_name_locked(s, name, mode.write, &p, &h, error, leaf)) return nullptr;
  if (h.exists && mode.exclusive) {
    *error = tovi_sim::kErrExists;
    return nullptr;
  }
  if (!h.exists && !mode.create) {
    *error = kErrNoEntry;
    return nullptr;
  }
  if (h.exists && !S_ISREG(h.st.st_mode)) {
    *error = kErrAccess;
    return nullptr;
  }
  DriveState& d = s.files.drives[p.drive];
  // A new file takes its entry in its folder first: a full folder or root
  // refuses it as a full card does.
  if (!h.exists && (*error = card_add_entry_locked(d, h.dir.get(), h.leaf, false)) != 0) {
    return nullptr;
  }
  int flags = mode.read && mode.write ? O_RDWR : mode.write ? O_WRONLY : O_RDONLY;
  if (mode.create) flags |= O_CREAT;
  if (mode.truncate) flags |= O_TRUNC;
  if (mode.append) flags |= O_APPEND;
  if (mode.exclusive) flags |= O_EXCL;
  const int fd = open_regular(h.dir.get(), h.leaf, flags, 0666);
  if (fd < 0) {
    *error = errno == ENOENT   ? std::uint16_t{kErrNoEntry}
             : errno == EEXIST ? tovi_sim::kErrExists
             : errno == ENOSPC ? std::uint16_t{kErrNoSpace}
                               : std::uint16_t{kErrAccess};
    if (!h.exists) card_forget_locked(d);
    return nullptr;
  }
  if (h.exists && mode.truncate) card_resized_locked(d, h.st.st_size, 0);
  return std::make_unique<DriveFile>(s, p.drive, fd, mode.append);
}

std::uint16_t drive_folder_locked(Sim& s, const char* name, FolderOp op, int* drive,
                                  std::string* path) {
  std::uint16_t error = kErrAccess;
  DrivePath p;
  if (op == FolderOp::kCheck && name != nullptr) {
    // A drive's root: "A:", "A:\\" (the root alone has no components).
    const std::size_t len = strnlen(name, 4);
    if (len >= 2 && name[1] == ':' &&
        (len == 2 || (len == 3 && (name[2] == '\\' || name[2] == '/')))) {
      const int d = drive_index(name[0]);
      if (d < 0) return kErrAccess;
      if (!card_present(s.files.drives[d])) return kErrNoEntry;
      *drive = d;
      path->clear();
      return 0;
    }
  }
  if (name == nullptr || !parse_name_locked(s, name, false, &p, &error)) return error;
  DriveState& d = s.files.drives[p.drive];
  if (!card_present(d)) return kErrNoEntry;
  if (op != FolderOp::kCheck && d.write_protected) return kErrAccess;
  HostPath h;
  // A link at the name of a new folder is a name in use.
  const LeafLink leaf = op == FolderOp::kMake ? LeafLink::kTaken : LeafLink::kRefused;
  if (!resolve(d.folder, p.parts, false, &h, &error, leaf)) return error;
  switch (op) {
    case FolderOp::kMake:
      if (h.exists) return tovi_sim::kErrExists;
      if (const std::uint16_t full = card_add_entry_locked(d, h.dir.get(), h.leaf, true)) {
        return full;
      }
      if (::mkdirat(h.dir.get(), h.leaf.c_str(), 0777) != 0) {
        card_forget_locked(d);
        return kErrAccess;
      }
      card_folder_made_locked(d, h.dir.get(), h.leaf);
      break;
    case FolderOp::kRemove:
      if (!h.exists) return kErrNoEntry;
      if (!S_ISDIR(h.st.st_mode)) return kErrAccess;
      if (::unlinkat(h.dir.get(), h.leaf.c_str(), AT_REMOVEDIR) != 0) return kErrAccess;
      card_drop_entry_locked(d, h.dir.get(), h.leaf);
      card_release_locked(d, h.st);
      break;
    case FolderOp::kCheck:
      if (!h.exists || !S_ISDIR(h.st.st_mode)) return kErrNoEntry;
      break;
  }
  *drive = p.drive;
  path->clear();
  for (const std::string& part : p.parts) *path += "\\" + part;
  return 0;
}

bool drive_present_locked(Sim& s, int drive) {
  return drive >= 0 && drive < kDriveCount && card_present(s.files.drives[drive]);
}

std::int64_t drive_space_locked(Sim& s, int drive) {
  return card_room_locked(s.files.drives[drive]);
}

std::int64_t drive_size_locked(Sim& s, int drive) { return s.files.drives[drive].size; }

}  // namespace tovi

// ---- f_ functions ------------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;

extern "C" int f_remove(const char* path) {
  Sim& s = tovi::sim();
  s.sync_point("f_remove", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  std::uint16_t error = tovi_sim::kErrInvalid;
  if (path == nullptr || !tovi::remove_locked(s, path, &error)) {
    s.set_errno_locked(error);
    return -1;
  }
  return 0;
}

extern "C" int f_rename(const char* old_path, const char* new_path) {
  Sim& s = tovi::sim();
  s.sync_point("f_rename", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  std::uint16_t error = tovi_sim::kErrInvalid;
  if (old_path == nullptr || new_path == nullptr ||
      !tovi::rename_locked(s, old_path, new_path, &error)) {
    s.set_errno_locked(error);
    return -1;
  }
  return 0;
}

extern "C" int16_t f_aux_file_mount(char drive) {
  Sim& s = tovi::sim();
  s.sync_point("f_aux_file_mount", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  const int i = tovi::drive_index(drive);
  if (i < 0) {
    s.set_errno_locked(tovi_sim::kErrDriveName);
    return tovi_sim::kErrDriveName;
  }
  tovi::DriveState& d = s.files.drives[i];
  std::int16_t answer = tovi::card_present(d) ? 0 : tovi_sim::kMountNoCard;
  if (!d.mount_answers.empty()) {
    answer = d.mount_answers.front();
    if (d.mount_answers.size() > 1) d.mount_answers.pop_front();
  }
  s.files.info_drive = i;
  if (answer == 0) {
    // The count is kept as files change: mounting does not walk the card again.
    d.mounted = true;
  } else {
    s.set_errno_locked(static_cast<std::uint16_t>(answer));
  }
  return answer;
}

extern "C" int16_t f_aux_file_unmount(char drive) {
  Sim& s = tovi::sim();
  s.sync_point("f_aux_file_unmount", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  const int i = tovi::drive_index(drive);
  if (i < 0) {
    s.set_errno_locked(tovi_sim::kErrDriveName);
    return tovi_sim::kErrDriveName;
  }
  s.files.drives[i].mounted = false;
  return 0;
}

extern "C" int16_t f_aux_file_memcinfo(uint32_t* info) {
  Sim& s = tovi::sim();
  s.sync_point("f_aux_file_memcinfo", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (info == nullptr) {
    s.set_errno_locked(tovi_sim::kErrInvalid);
    return tovi_sim::kErrInvalid;
  }
  const tovi::DriveState& d = s.files.drives[s.files.info_drive];
  if (!tovi::card_present(d)) {
    s.set_errno_locked(tovi_sim::kErrNotInserted);
    return tovi_sim::kMountNoCard;
  }
  *info = d.write_protected ? 2u : 0u;
  return 0;
}

extern "C" int f__dos_findfirst(const char* path, unsigned attributes, tovi_find* find) {
  Sim& s = tovi::sim();
  s.sync_point("f__dos_findfirst", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (path == nullptr || find == nullptr) {
    s.set_errno_locked(tovi_sim::kErrInvalid);
    return tovi_sim::kErrInvalid;
  }
  tovi::DrivePath p;
  tovi::FindSearch search;
  std::uint16_t error = tovi_sim::kErrAccess;
  if (tovi::parse_name_locked(s, path, true, &p, &error)) {
    error = tovi::list_matches_locked(s, p, attributes, "", &search);
  }
  search.drive = p.drive;
  search.parts = std::move(p.parts);
  search.attributes = attributes;
  if (error != 0) {
    // The record no longer holds the search it held.
    std::erase_if(s.files.searches, [find](const auto& entry) { return entry.second.record == find; });
    std::memset(find, 0, sizeof(tovi_find));
    s.set_errno_locked(error);
    return error;
  }
  return tovi::start_search_locked(s, std::move(search), find);
}

extern "C" int f__dos_findnext(tovi_find* find) {
  Sim& s = tovi::sim();
  s.sync_point("f__dos_findnext", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (find == nullptr) {
    s.set_errno_locked(tovi_sim::kErrInvalid);
    return tovi_sim::kErrInvalid;
  }
  return tovi::next_match_locked(s, find);
}

// ---- control interface --------------------------------------------------------------

namespace tovi_sim {

namespace {

// The folder of a drive and the components of a name from its root.
bool driver_path(char drive, const std::string& name, std::string* folder,
                 std::vector<std::string>* parts) {
  if (tovi::drive_index(drive) < 0 || !drive_file_name_ok(name)) return false;
  tovi::add_components(name, false, parts);
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  *folder = tovi::drive_locked(s, drive).folder;
  return !folder->empty();
}

constexpr int kTempAttempts = 64;
constexpr char kTempChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempSuffixLength = 8;

bool write_all(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Puts content at leaf in the folder dirfd: written to a temporary of a fresh
// unique name there (".LEAF.XXXXXXXX.tmp", made with O_EXCL, no link
// followed), then renamed onto leaf. A link planted at leaf is replaced,
// never written through; on a failure leaf stays as it was. "" or the reason.
std::string replace_file_at(int dirfd, const std::string& leaf, const std::string& content) {
  std::random_device seed;
  std::mt19937_64 random(static_cast<std::uint64_t>(seed()) << 32 ^ seed());
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string temp = "." + leaf + ".";
    for (std::size_t i = 0; i < kTempSuffixLength; ++i) {
      temp += kTempChars[random() % (sizeof kTempChars - 1)];
    }
    temp += ".tmp";
    tovi::Fd fd(
        ::openat(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.ok()) {
      if (errno == EEXIST) continue;
      return std::strerror(errno);
    }
    std::string why;
    if (!write_all(fd.get(), content)) why = std::string("cannot write: ") + std::strerror(errno);
    if (why.empty() && ::close(fd.release()) != 0) why = std::strerror(errno);
    if (why.empty() && ::renameat(dirfd, temp.c_str(), dirfd, leaf.c_str()) != 0) {
      why = std::strerror(errno);
    }
    if (!why.empty()) ::unlinkat(dirfd, temp.c_str(), 0);
    return why;
  }
  return "no free temporary name";
}

}  // namespace

bool drive_file_name_ok(const std::string& name) {
  std::vector<std::string> parts;
  return name.find('\0') == std::string::npos && name.size() <= tovi::kMaxNameText &&
         tovi::add_components(name, false, &parts) && !parts.empty();
}

void set_drive(char drive, const std::string& dir) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::DriveState& d = tovi::drive_locked(s, drive);
  if (d.folder != dir) d.count.open.clear();
  d.folder = dir;
  tovi::card_forget_locked(d);
}

void set_card_inserted(char drive, bool inserted) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::DriveState& d = tovi::drive_locked(s, drive);
  d.inserted = inserted;
  tovi::card_forget_locked(d);  // the card put back may hold other files
}

void set_mount_answers(char drive, std::vector<std::int16_t> answers) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::drive_locked(s, drive).mount_answers.assign(answers.begin(), answers.end());
}

void set_write_protected(char drive, bool on) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::drive_locked(s, drive).write_protected = on;
}

void set_card_space(char drive, std::int64_t bytes) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::drive_locked(s, drive).space = bytes < 0 ? -1 : bytes;
}

void set_card_size(char drive, std::int64_t bytes) {
  if (bytes <= 0) throw std::invalid_argument("a card size must be above 0");
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::DriveState& d = tovi::drive_locked(s, drive);
  // Another size is another card: its files are counted afresh.
  if (d.size != bytes) tovi::card_forget_locked(d);
  d.size = bytes;
}

std::int64_t card_size(char drive) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return tovi::drive_locked(s, drive).size;
}

std::int64_t card_space(char drive) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return tovi::drive_locked(s, drive).space;
}

std::uint64_t card_walks(char drive) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return tovi::drive_locked(s, drive).count.walks;
}

bool drive_mounted(char drive) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return tovi::drive_locked(s, drive).mounted;
}

bool read_drive_file(char drive, const std::string& name, std::string* content,
                     std::size_t max_bytes) {
  std::string folder;
  std::vector<std::string> parts;
  if (!driver_path(drive, name, &folder, &parts)) return false;
  tovi::HostPath h;
  std::uint16_t error;
  if (!tovi::resolve(folder, parts, false, &h, &error) || !h.exists) return false;
  tovi::Fd fd(tovi::open_regular(h.dir.get(), h.leaf, O_RDONLY, 0));
  if (!fd.ok()) return false;
  std::string bytes;
  char buf[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > max_bytes) return false;
    bytes.append(buf, static_cast<std::size_t>(got));
  }
  *content = std::move(bytes);
  return true;
}

bool write_drive_file(char drive, const std::string& name, const std::string& content,
                      std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = std::string(1, drive) + ":" + name + ": " + why;
    return false;
  };
  std::string folder;
  std::vector<std::string> parts;
  if (tovi::drive_index(drive) < 0) return fail("no such drive (A or B)");
  if (!driver_path(drive, name, &folder, &parts)) {
    return fail(folder.empty() && !parts.empty() ? "the drive has no folder" : "bad file name");
  }
  // The card's count follows the folders made and the file put in place.
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::DriveState& d = tovi::drive_locked(s, drive);
  tovi::HostPath h;
  std::uint16_t code;
  // An entry is counted before it is made: a walk that counting may need
  // then finds the card without it.
  bool making = false;
  const auto made = [&d, &making](int dirfd, const std::string& name, bool done) {
    making = true;
    if (done) {
      tovi::card_folder_made_locked(d, dirfd, name);
    } else {
      tovi::card_entry_added_locked(d, dirfd, name, true);
    }
  };
  if (!tovi::resolve(folder, parts, true, &h, &code, tovi::LeafLink::kReplaced, made)) {
    if (making) tovi::card_forget_locked(d);
    return fail(code == kErrAccess ? "a link is in the way" : "a folder cannot be made");
  }
  if (h.exists && !S_ISREG(h.st.st_mode)) return fail("not a file");
  if (!h.exists) tovi::card_entry_added_locked(d, h.dir.get(), h.leaf, false);
  const std::string why = replace_file_at(h.dir.get(), h.leaf, content);
  if (!why.empty()) {
    if (!h.exists) tovi::card_drop_entry_locked(d, h.dir.get(), h.leaf);
    return fail(why);
  }
  if (h.exists) tovi::card_release_locked(d, h.st);
  tovi::card_resized_locked(d, 0, static_cast<std::int64_t>(content.size()));
  return true;
}

}  // namespace tovi_sim
