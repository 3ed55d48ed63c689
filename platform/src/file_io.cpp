// file_io.cpp - low-level files of drives A: and B: by descriptor, their
// folders (make, remove, current directory), the current drive, free space
// and temporary names. Names are confined to their drive as the streams'
// names are (drive.cpp).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "stream.h"

namespace tovi {
namespace {

using tovi_sim::kErrAccess;
using tovi_sim::kErrInvalid;

// The low two bits hold one of three values, not two separate flags, so 3 is no valid access and
// open_locked refuses it. The flags from kAppend on are single bits that may be combined with an
// access.
constexpr int kRead = 0;
constexpr int kWrite = 1;
constexpr int kReadWrite = 2;
constexpr int kAccessMask = 3;
constexpr int kAppend = 8;
constexpr int kCreate = 256;
constexpr int kTruncate = 512;
constexpr int kExclusive = 1024;
constexpr int kFirstDescriptor = 3;
constexpr std::size_t kMaxDescriptors = 20;
constexpr std::uint16_t kErrBadDescriptor = 9;
constexpr std::uint16_t kErrTooMany = 24;
constexpr std::uint32_t kSectorBytes = 512;
constexpr std::uint32_t kMaxTmpNames = 99999;

// A failure of a call that answers -1: the error number for the task.
int fail(Sim& s, std::uint16_t error) {
  // Needs s.mu held, as the _locked setter says; calls that have already unlocked go through
  // set_errno instead.
  s.set_errno_locked(error);
  return -1;
}

// Enters a call: the sync point, then (lock taken by the caller) an
// injected fault answers as the call's failure.
std::uint16_t injected(Sim& s, const char* name) {
  return static_cast<std::uint16_t>(call_fault(s.services, s.elapsed, name));
}

// Hands out a shared reference, so a device stays alive through a transfer made without the lock
// even if another task closes the descriptor meanwhile. A descriptor opened for the other
// direction gets the same error as an unknown one. *error is written only on failure.
std::shared_ptr<StreamDevice> descriptor_locked(Sim& s, int fd, bool write, std::uint16_t* error) {
  const auto it = s.services.descriptors.find(fd);
  if (it == s.services.descriptors.end() || !(write ? it->second.writable : it->second.readable)) {
    *error = kErrBadDescriptor;
    return nullptr;
  }
  return it->second.device;
}

// The arguments and the table limit are checked before open_drive_file, so a call refused for want
// of a descriptor never creates or truncates a file. Example: flags 769 = 512 + 256 + 1 asks for
// write access with create and truncate.
int open_locked(Sim& s, const char* path, int flags) {
  if (path == nullptr) return fail(s, kErrInvalid);
  const int access = flags & kAccessMask;
  if (access != kRead && access != kWrite && access != kReadWrite) return fail(s, kErrInvalid);
  if (s.services.descriptors.size() >= kMaxDescriptors) return fail(s, kErrTooMany);
  OpenMode mode;
  mode.read = access != kWrite;
  mode.write = access != kRead;
  mode.append = (flags & kAppend) != 0;
  mode.create = (flags & kCreate) != 0;
  mode.truncate = (flags & kTruncate) != 0;
  // Exclusive counts only together with create; kExclusive alone is dropped.
  mode.exclusive = mode.create && (flags & kExclusive) != 0;
  // Preset, so a failed open that leaves the error alone still reports one.
  std::uint16_t error = kErrAccess;
  std::unique_ptr<StreamDevice> device = open_drive_file(s, path, mode, &error);
  if (device == nullptr) return fail(s, error);
  // The lowest free number is taken: with 3 and 5 open the next is 4. As fewer than 20 entries
  // exist here, the result is at most 22.
  int fd = kFirstDescriptor;
  while (s.services.descriptors.count(fd) != 0) ++fd;
  // The access is recorded beside the device because descriptor_locked decides from it whether a
  // read or write may go on.
  s.services.descriptors[fd] = {std::move(device), mode.read, mode.write};
  return fd;
}

// A missing block gives null rather than null plus an offset, so callers can test the result.
unsigned char* env_at(Sim& s, std::size_t offset) {
  unsigned char* block = s.env_block_locked();
  return block == nullptr ? nullptr : block + offset;
}

// The calling task's current drive, 0 (A:) or 1 (B:).
int current_drive_locked(Sim& s) {
  const unsigned char* at = env_at(s, tovi_sim::kEnvCurrentDriveOffset);
  // Anything but B or b, a missing block included, counts as A:.
  return at != nullptr && (at[0] == 'B' || at[0] == 'b') ? 1 : 0;
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

// Must come first in a function that returns int or long: it declares s and lk for the rest of the
// body and answers an injected fault with -1. The lock is a unique_lock so that calls can release
// it before they use the device.
#define QV_FILE_CALL(name)                                                \
  Sim& s = tovi::sim();                                                   \
  s.sync_point(name, CallKind::kPlain);                                   \
  std::unique_lock lk(s.mu);                                              \
  if (const std::uint16_t injected = tovi::injected(s, name)) return tovi::fail(s, injected)

extern "C" int f_open(const char* path, int flags, int /*mode*/) {
  QV_FILE_CALL("f_open");
  return tovi::open_locked(s, path, flags);
}

extern "C" int f_creat(const char* path, int /*mode*/) {
  QV_FILE_CALL("f_creat");
  return tovi::open_locked(s, path, tovi::kWrite | tovi::kCreate | tovi::kTruncate);
}

// The entry leaves the table before the device is closed, so the number is free again even when
// the close fails and -1 is returned.
extern "C" int f_close(int fd) {
  QV_FILE_CALL("f_close");
  const auto it = s.services.descriptors.find(fd);
  if (it == s.services.descriptors.end()) return tovi::fail(s, tovi::kErrBadDescriptor);
  std::shared_ptr<tovi::StreamDevice> device = std::move(it->second.device);
  s.services.descriptors.erase(it);
  lk.unlock();
  std::uint16_t error = 0;
  if (device->close(&error) != 0) {
    s.set_errno(error);
    return -1;
  }
  return 0;
}

extern "C" int f_read(int fd, void* buf, unsigned count) {
  QV_FILE_CALL("f_read");
  std::uint16_t error = 0;
  std::shared_ptr<tovi::StreamDevice> device = tovi::descriptor_locked(s, fd, false, &error);
  if (device == nullptr) return tovi::fail(s, error);
  // A null buffer is accepted for a count of 0, which then answers 0 without touching the device.
  if (count > 0 && buf == nullptr) return tovi::fail(s, tovi_sim::kErrInvalid);
  lk.unlock();
  // Capped so that the byte count fits the int result; a count of 0x80000000 would otherwise come
  // back negative.
  const std::size_t n = std::min<std::size_t>(count, 0x7FFFFFFF);
  const std::size_t got = n == 0 ? 0 : device->read(buf, n, &error);
  // An error wins over bytes already read, unlike in f_write.
  if (error != 0) {
    s.set_errno(error);
    return -1;
  }
  return static_cast<int>(got);
}

extern "C" int f_write(int fd, const void* buf, unsigned count) {
  QV_FILE_CALL("f_write");
  std::uint16_t error = 0;
  std::shared_ptr<tovi::StreamDevice> device = tovi::descriptor_locked(s, fd, true, &error);
  if (device == nullptr) return tovi::fail(s, error);
  if (count > 0 && buf == nullptr) return tovi::fail(s, tovi_sim::kErrInvalid);
  lk.unlock();
  const std::size_t n = std::min<std::size_t>(count, 0x7FFFFFFF);
  const std::size_t put = n == 0 ? 0 : device->write(buf, n, &error);
  // After a partial write the count put is returned and the error number is not set; only a write
  // that put nothing fails.
  if (error != 0 && put == 0) {
    s.set_errno(error);
    return -1;
  }
  return static_cast<int>(put);
}

// Works on a descriptor of either access, so it looks in the table itself instead of using
// descriptor_locked.
extern "C" long f_lseek(int fd, long offset, int origin) {
  QV_FILE_CALL("f_lseek");
  std::uint16_t error = 0;
  const auto it = s.services.descriptors.find(fd);
  if (it == s.services.descriptors.end()) return tovi::fail(s, tovi::kErrBadDescriptor);
  if (origin < 0 || origin > 2) return tovi::fail(s, tovi_sim::kErrInvalid);
  std::shared_ptr<tovi::StreamDevice> device = it->second.device;
  lk.unlock();
  if (device->seek(offset, origin, &error) != 0) {
    s.set_errno(error);
    return -1;
  }
  // The answer is the position the device reports after the move, not one computed from offset and
  // origin.
  const long pos = device->tell(&error);
  if (pos < 0) s.set_errno(error);
  return pos;
}

extern "C" long f_tell(int fd) {
  QV_FILE_CALL("f_tell");
  std::uint16_t error = 0;
  const auto it = s.services.descriptors.find(fd);
  if (it == s.services.descriptors.end()) return tovi::fail(s, tovi::kErrBadDescriptor);
  std::shared_ptr<tovi::StreamDevice> device = it->second.device;
  lk.unlock();
  const long pos = device->tell(&error);
  if (pos < 0) s.set_errno(error);
  return pos;
}

extern "C" int f_mkdir(const char* path) {
  QV_FILE_CALL("f_mkdir");
  int drive = 0;
  std::string folder;
  // drive and folder are filled because the helper needs somewhere to put them; only the error
  // matters here.
  const std::uint16_t error = tovi::drive_folder_locked(s, path, tovi::FolderOp::kMake, &drive, &folder);
  return error == 0 ? 0 : tovi::fail(s, error);
}

extern "C" int f_rmdir(const char* path) {
  QV_FILE_CALL("f_rmdir");
  int drive = 0;
  std::string folder;
  const std::uint16_t error = tovi::drive_folder_locked(s, path, tovi::FolderOp::kRemove, &drive, &folder);
  return error == 0 ? 0 : tovi::fail(s, error);
}

// The named folder becomes its drive's current directory in the task's block.
extern "C" int f_chdir(const char* path) {
  QV_FILE_CALL("f_chdir");
  int drive = 0;
  std::string folder;
  const std::uint16_t error = tovi::drive_folder_locked(s, path, tovi::FolderOp::kCheck, &drive, &folder);
  if (error != 0) return tovi::fail(s, error);
  // An empty folder stands for the root, stored as a single backslash.
  if (folder.empty()) folder = "\\";
  // The name must be shorter than the slot, so that a zero byte still follows it.
  if (folder.size() >= tovi_sim::kEnvCurrentDirSize) return tovi::fail(s, tovi_sim::kErrInvalid);
  // Each drive has its own slot, B: right after A:, so changing the directory of B: does not
  // change the current drive.
  unsigned char* at = tovi::env_at(s, tovi_sim::kEnvCurrentDirOffset +
                                          static_cast<std::size_t>(drive) * tovi_sim::kEnvCurrentDirSize);
  if (at == nullptr) return tovi::fail(s, tovi_sim::kErrInvalid);
  // Clearing the whole slot ends the new name and removes the tail of a longer old one.
  std::memset(at, 0, tovi_sim::kEnvCurrentDirSize);
  std::memcpy(at, folder.data(), folder.size());
  return 0;
}

extern "C" char* f_getcwd(char* buf, int size) {
  Sim& s = tovi::sim();
  s.sync_point("f_getcwd", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::uint16_t injected = tovi::injected(s, "f_getcwd")) {
    s.set_errno_locked(injected);
    return nullptr;
  }
  const int drive = tovi::current_drive_locked(s);
  const unsigned char* at = tovi::env_at(s, tovi_sim::kEnvCurrentDirOffset +
                                                static_cast<std::size_t>(drive) * tovi_sim::kEnvCurrentDirSize);
  // The length is bounded by the slot, so a name that fills it without a zero byte is not read
  // past its end.
  std::string dir = at == nullptr ? "" : std::string(reinterpret_cast<const char*>(at),
                                                     strnlen(reinterpret_cast<const char*>(at), tovi_sim::kEnvCurrentDirSize));
  // The result has a separator after the colon even when the slot is empty or holds a relative
  // name.
  if (dir.empty() || (dir[0] != '\\' && dir[0] != '/')) dir.insert(0, "\\");
  const std::string cwd = std::string(1, static_cast<char>('A' + drive)) + ":" + dir;
  // size must include the zero byte: the root of A: is three characters and needs 4. A null buf is
  // refused, not replaced by an allocated one.
  if (buf == nullptr || size < 1 || cwd.size() + 1 > static_cast<std::size_t>(size)) {
    s.set_errno_locked(tovi_sim::kErrInvalid);
    return nullptr;
  }
  std::memcpy(buf, cwd.c_str(), cwd.size() + 1);
  return buf;
}

// Drives count from 1 here but from 0 in the helpers: 2 becomes index 1 and is stored as 'B'.
extern "C" int f__chdrive(int drive) {
  QV_FILE_CALL("f__chdrive");
  if (drive < 1 || drive > 2 || !tovi::drive_present_locked(s, drive - 1)) {
    return tovi::fail(s, tovi_sim::kErrAccess);
  }
  unsigned char* at = tovi::env_at(s, tovi_sim::kEnvCurrentDriveOffset);
  if (at == nullptr) return tovi::fail(s, tovi_sim::kErrInvalid);
  at[0] = static_cast<unsigned char>('A' + drive - 1);
  at[1] = ':';
  return 0;
}

// Takes no injected fault and leaves the error number alone.
extern "C" int f__getdrive(void) {
  Sim& s = tovi::sim();
  s.sync_point("f__getdrive", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  return tovi::current_drive_locked(s) + 1;
}

// Returns the error number itself, not -1, and also sets it for the task. df is written only once
// all checks have passed.
extern "C" unsigned f__dos_getdiskfree(unsigned drive, tovi_diskfree* df) {
  Sim& s = tovi::sim();
  s.sync_point("f__dos_getdiskfree", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::uint16_t injected = tovi::injected(s, "f__dos_getdiskfree")) {
    s.set_errno_locked(injected);
    return injected;
  }
  if (df == nullptr || drive > 2) {
    s.set_errno_locked(tovi_sim::kErrInvalid);
    return tovi_sim::kErrInvalid;
  }
  // Drive 0 means the current one; 1 and 2 map to indexes 0 and 1.
  const int d = drive == 0 ? tovi::current_drive_locked(s) : static_cast<int>(drive) - 1;
  if (!tovi::drive_present_locked(s, d)) {
    s.set_errno_locked(tovi_sim::kErrNotInserted);
    return tovi_sim::kErrNotInserted;
  }
  // A cluster is one sector of 512 bytes. Part of a sector is dropped, so 1300 bytes give 2, and
  // huge sizes stop at UINT32_MAX instead of wrapping.
  const auto clusters = [](std::int64_t bytes) {
    return static_cast<std::uint32_t>(
        std::min<std::int64_t>(bytes / tovi::kSectorBytes, UINT32_MAX));
  };
  df->total_clusters = clusters(tovi::drive_size_locked(s, d));
  df->avail_clusters = clusters(tovi::drive_space_locked(s, d));
  df->sectors_per_cluster = 1;
  df->bytes_per_sector = tovi::kSectorBytes;
  return 0;
}

// "TMPnnnnn.$$$": the first number whose name no file of the current
// directory has.
extern "C" char* f_tmpnam(char* buf) {
  Sim& s = tovi::sim();
  s.sync_point("f_tmpnam", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::uint16_t injected = tovi::injected(s, "f_tmpnam")) {
    s.set_errno_locked(injected);
    return nullptr;
  }
  if (buf == nullptr) {
    s.set_errno_locked(tovi_sim::kErrInvalid);
    return nullptr;
  }
  // The counter is kept between calls, so a number once tried is not offered again even if no file
  // was made with it. When it reaches the limit, further calls fail at once.
  while (s.services.tmp_counter < tovi::kMaxTmpNames) {
    char name[TOVI_L_TMPNAM];
    // Incremented before use: a counter of 41 gives TMP00042.$$$. The limit keeps the number to
    // five digits.
    std::snprintf(name, sizeof name, "TMP%05u.$$$", static_cast<unsigned>(++s.services.tmp_counter));
    if (tovi::drive_name_free_locked(s, name)) {
      std::memcpy(buf, name, std::strlen(name) + 1);
      return buf;
    }
  }
  s.set_errno_locked(tovi_sim::kErrExists);
  return nullptr;
}

#undef QV_FILE_CALL
