// host_files.cpp - output files written to a unique temporary and renamed
// into place.
#include "tools/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#include "tools/host_process.h"

namespace qvfile {
namespace {

// Reads inputs through a checked descriptor, and builds outputs in a temporary that takes the
// final name by rename. Input goes from open_regular, which yields descriptor and length, to
// read_at; read_regular chains the two. An OutputFile starts with open, collects bytes in buffer_
// through write, and ends with commit, commit_new or discard. An fd_ of -1 means closed, and an
// empty temp_ means no temporary is left to rename or remove. A failed write or rename goes
// through fail, which discards the output, so the object must be opened again before more writes.
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kNameAttempts = 64;
constexpr char kNameChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 8;
constexpr char kTempEnd[] = ".tmp";

// ".NAME.XXXXXXXX.tmp" in the folder of path.
std::string temp_name(const std::string& path, std::mt19937_64& random) {
  // dir keeps its slash, so the temporary lies beside the target and rename stays within one
  // folder: "out/a.bin" gives "out/.a.bin.k3x9q0ab.tmp", and a bare "a.bin" gives an empty dir.
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    suffix += kNameChars[random() % (sizeof kNameChars - 1)];
  }
  return dir + "." + base + "." + suffix + kTempEnd;
}

bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, data, n);
    if (put < 0 && errno == EINTR) continue;
    // A short write only advances data; a result of 0 counts as failure, since retrying it could
    // loop forever.
    if (put <= 0) return false;
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

int open_regular(const std::string& path, bool follow, std::uint64_t* size, std::string* error) {
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (error) *error = path + ": cannot open: " + std::strerror(errno);
    return -1;
  }
  struct stat st;
  // fstat asks about the descriptor already open, so the file checked is the file read even if the
  // name changes meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = path + ": not a regular file";
    return -1;
  }
  *size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

bool read_at(int fd, std::uint64_t offset, void* buf, std::size_t n) {
  auto* p = static_cast<unsigned char*>(buf);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool read_regular(const std::string& path, std::uint64_t max_size, std::vector<unsigned char>* out,
                  std::string* error) {
  std::uint64_t size = 0;
  const int fd = open_regular(path, true, &size, error);
  if (fd < 0) return false;
  // The length is compared before the resize, so an oversized file costs no memory.
  bool ok = size <= max_size;
  if (!ok) {
    if (error) *error = path + ": too large (" + std::to_string(size) + " bytes)";
  } else {
    out->resize(static_cast<std::size_t>(size));
    ok = read_at(fd, 0, out->data(), out->size());
    if (!ok && error) *error = path + ": cannot read";
  }
  ::close(fd);
  return ok;
}

bool replaceable(const std::string& path, std::string* error) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    // A missing folder gives ENOENT too and passes here; creating the temporary then reports it.
    if (errno == ENOENT) return true;
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  if (error) {
    *error = path + ": exists and is not a regular file" +
             (S_ISLNK(st.st_mode)   ? " (a link)"
              : S_ISDIR(st.st_mode) ? " (a folder)"
                                    : "");
  }
  return false;
}

bool is_temp_name(const std::string& name, const std::string& prefix) {
  const std::size_t end = sizeof kTempEnd - 1;
  // The exact length comes first, so the three parts cannot overlap: prefix ".a.bin." needs 7 + 8
  // + 4 = 19 characters.
  if (name.size() != prefix.size() + kSuffixLength + end || !name.starts_with(prefix) ||
      !name.ends_with(kTempEnd)) {
    return false;
  }
  const std::string_view suffix = std::string_view(name).substr(prefix.size(), kSuffixLength);
  return suffix.find_first_not_of(kNameChars) == std::string_view::npos;
}

OutputFile::~OutputFile() { discard(); }

// Callers build why, with its strerror text, before the call, because the close and unlink in
// discard may change errno.
bool OutputFile::fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  discard();
  return false;
}

bool OutputFile::open(const std::string& path, std::string* error) {
  discard();
  if (path.empty() || path.back() == '/') {
    if (error) *error = "\"" + path + "\": not a file name";
    return false;
  }
  if (!replaceable(path, error)) return false;
  std::random_device seed;
  std::mt19937_64 random(static_cast<std::uint64_t>(seed()) << 32 ^ seed());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = temp_name(path, random);
    const EndingSignalsDeferred deferred;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      path_ = path;
      temp_ = temp;
      held_ = hold_temporary(temp, false);
      buffer_.reserve(kBufferSize);
      return true;
    }
    // Only a name already taken is worth another random suffix; other errors end the attempts at
    // once.
    if (errno != EEXIST) {
      if (error) *error = path + ": cannot create: " + std::strerror(errno);
      return false;
    }
  }
  if (error) *error = path + ": cannot create: no free temporary name";
  return false;
}

bool OutputFile::flush(std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "no output file is open";
    return false;
  }
  if (!buffer_.empty() && !write_all(fd_, buffer_.data(), buffer_.size())) {
    return fail(error, path_ + ": write error: " + std::strerror(errno));
  }
  buffer_.clear();
  return true;
}

bool OutputFile::write(const void* data, std::size_t n, std::string* error) {
  if (fd_ < 0) return flush(error);
  const char* bytes = static_cast<const char*>(data);
  // With 60000 bytes buffered, 10000 more would pass 65536, so the buffer goes out first and the
  // new bytes start an empty one. A block of 65536 or more is then written directly, after the
  // older bytes, which keeps the order.
  if (buffer_.size() + n > kBufferSize) {
    if (!flush(error)) return false;
    if (n >= kBufferSize) {
      if (!write_all(fd_, bytes, n)) {
        return fail(error, path_ + ": write error: " + std::strerror(errno));
      }
      return true;
    }
  }
  buffer_.insert(buffer_.end(), bytes, bytes + n);
  return true;
}

bool OutputFile::sync(std::string* error) {
  if (!flush(error)) return false;
  // The flush above must come first, as fsync knows nothing of bytes still in buffer_. A rename
  // made later is not covered by this call.
  if (::fsync(fd_) != 0) return fail(error, path_ + ": cannot store: " + std::strerror(errno));
  return true;
}

bool OutputFile::place(std::string* error) {
  if (!flush(error)) return false;
  if (temp_.empty()) return true;
  std::string why;
  // Checked again because something else may have taken the name since open.
  if (!replaceable(path_, &why)) return fail(error, why);
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    return fail(error, path_ + ": cannot write: " + std::strerror(errno));
  }
  forget_temp();
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (!flush(error)) return false;
  const int fd = fd_;
  // Cleared before the close so that discard, reached through fail, cannot close the same number
  // twice.
  fd_ = -1;
  std::string why;
  if (::close(fd) != 0) {
    why = path_ + ": write error: " + std::strerror(errno);
  } else if (temp_.empty()) {
    return true;  // placed already
  } else if (!replaceable(path_, &why)) {
    // The name was taken by a link or folder since open: never replace those.
  } else if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    why = path_ + ": cannot write: " + std::strerror(errno);
  } else {
    forget_temp();
    return true;
  }
  return fail(error, why);
}

bool OutputFile::commit_new(bool* taken, std::string* error) {
  *taken = false;
  if (temp_.empty()) return fail(error, path_ + ": placed already");
  if (!flush(error)) return false;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail(error, path_ + ": write error: " + std::strerror(errno));
  // A regular file at the name passes the check in open and is only refused here, with EEXIST.
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
    forget_temp();
    return true;
  }
  *taken = errno == EEXIST;
  return fail(error, path_ + (*taken ? ": exists already" : ": cannot write: " +
                                                                std::string(std::strerror(errno))));
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Unlinked while still held, so a signal arriving before forget_temp still finds it in the
  // table. After place, temp_ is empty and the file at path_ stays.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  forget_temp();
  buffer_.clear();
}

void OutputFile::forget_temp() {
  release_temporary(held_);
  held_ = -1;
  temp_.clear();
}

bool write_file(const std::string& path, const void* data, std::size_t n, std::string* error) {
  OutputFile out;
  return out.open(path, error) && out.write(data, n, error) && out.commit(error);
}

}  // namespace qvfile
