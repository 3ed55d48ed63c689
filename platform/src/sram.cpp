// sram.cpp - the battery-backed section: the runtime's memory, mapped from a
// host file so that every write is in the file the moment it is made, as the
// controller's battery-backed memory keeps it; a run that is killed or
// crashes loses nothing, and the next run powers on with it. One run at a
// time holds the file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim.h"
#include "tools/host_files.h"

namespace tovi {
namespace {

bool fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

std::size_t page_size() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// The bytes a mapping of size bytes takes: whole pages.
std::size_t mapped_length(std::size_t size) {
  const std::size_t page = page_size();
  return (size + page - 1) / page * page;
}

// The section's file, open while the section is mapped: its lock lasts as
// long as this descriptor.
int section_fd = -1;

// The process that holds the lock of the file open on fd, from the
// system's list of locks; 0 when it is not found there.
long lock_holder(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  char file_id[64];
  std::snprintf(file_id, sizeof file_id, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a waiter's line has
    // "->" after its number.
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, id;
    fields >> number >> kind >> mode >> access >> pid >> id;
    if (kind == "FLOCK" && id == file_id) {
      return std::strtol(pid.c_str(), nullptr, 10);
    }
  }
  return 0;
}

// Makes the section's file whole under a temporary name, with the section's
// present bytes (zeros at power-on), and renames it into place unless a file
// appeared there meanwhile (*taken then): a run killed while it makes the
// file leaves no file, never a short one. The temporary is locked while it
// is made, so that a later run tells one left by a killed run from one
// being made.
bool make_section_file(const std::string& path, const unsigned char* section, std::size_t size,
                       bool* taken, std::string* error) {
  qvfile::OutputFile out;
  if (!out.open(path, error)) return false;
  const int lock = ::open(out.temp_path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  const bool made =
      out.write(section, size, error) && out.sync(error) && out.commit_new(taken, error);
  if (lock >= 0) ::close(lock);
  return made;
}

// Removes the temporaries of the section's file that runs killed while they
// made it left beside it (".NAME.XXXXXXXX.tmp", the names qvfile gives): a
// temporary that no run holds locked.
void remove_left_temporaries(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return;
  while (const dirent* e = ::readdir(folder)) {
    const std::string name = e->d_name;
    if (!qvfile::is_temp_name(name, prefix)) continue;
    const std::string temp = (slash == std::string::npos ? "" : dir) + name;
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(temp.c_str());
    }
    ::close(fd);
  }
  ::closedir(folder);
}

// Opens the section's file for reading and writing, made as above when there
// is none, and locks it for this run. Never through a link; -1 with a reason
// for anything but a regular file of exactly size bytes with one name, or a
// file another run holds.
int open_section_file(const std::string& path, const unsigned char* section, std::size_t size,
                      std::string* error) {
  int fd = -1;
  // A second try only when another run made the file between our look and
  // our rename.
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) break;
    if (errno != ENOENT) {
      fail(error, path + (errno == ELOOP ? ": exists and is not a regular file (a link)"
                                         : ": cannot open: " + std::string(std::strerror(errno))));
      return -1;
    }
    bool taken = false;
    std::string why;
    if (!make_section_file(path, section, size, &taken, &why) && !taken) {
        fail(error, why);
      return -1;
    }
  }
  if (fd < 0) {
    fail(error, path + ": cannot open: " + std::strerror(errno));
    return -1;
  }
  struct stat st;
  std::string why;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = path + ": exists and is not a regular file";
  } else if (st.st_nlink > 1) {
    why = path + ": exists and is not a regular file (it has another name, a hard link)";
  } else if (static_cast<std::uint64_t>(st.st_size) != size) {
    why = path + ": " + std::to_string(st.st_size) + " bytes, the battery-backed section holds " +
          std::to_string(size);
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const long holder = errno == EWOULDBLOCK ? lock_holder(fd) : 0;
    why = path + ": in use by another run" +
          (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string());
  } else if (const int r = ::posix_fallocate(fd, 0, static_cast<off_t>(size)); r != 0) {
    // Blocks for every byte now: a write through the map into a hole that
    // the disk cannot fill would end the process on a bus error.
    why = path + ": cannot give the file its " + std::to_string(size) +
          " bytes on the disk: " + std::strerror(r);
  }
  if (!why.empty()) {
    ::close(fd);
    fail(error, why);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace
}  // namespace tovi

namespace tovi_sim {

void sram_attach(void* section, std::size_t size) {
  sram_unmap();
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.files.sram = static_cast<unsigned char*>(section);
  s.files.sram_size = section != nullptr ? size : 0;
}

bool sram_map(const std::string& path, std::string* error) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  unsigned char* section = s.files.sram;
  const std::size_t size = s.files.sram_size;
  if (section == nullptr) return tovi::fail(error, "no battery-backed section is attached");
  if (s.files.sram_mapped) return tovi::fail(error, "the battery-backed section is mapped already");
  if (reinterpret_cast<std::uintptr_t>(section) % tovi::page_size() != 0) {
    return tovi::fail(error, "the battery-backed section does not start at a page of memory");
  }
  tovi::remove_left_temporaries(path);
  const int fd = tovi::open_section_file(path, section, size, error);
  if (fd < 0) return false;
  // The pages of the section become the file's: its bytes replace the
  // section's, and every write from now on lands in the file.
  void* mapped = ::mmap(section, tovi::mapped_length(size), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_FIXED, fd, 0);
  if (mapped == MAP_FAILED) {
    const int why = errno;
    ::close(fd);
    return tovi::fail(error, path + ": cannot map: " + std::strerror(why));
  }
  tovi::section_fd = fd;
  s.files.sram_mapped = true;
  return true;
}

void sram_unmap() {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  if (!s.files.sram_mapped) return;
  unsigned char* section = s.files.sram;
  const std::size_t length = tovi::mapped_length(s.files.sram_size);
  std::vector<unsigned char> bytes(section, section + s.files.sram_size);
  ::msync(section, length, MS_SYNC);
  // Private memory again, holding what the section held.
  void* fresh = ::mmap(section, length, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (fresh != MAP_FAILED) std::memcpy(section, bytes.data(), bytes.size());
  if (tovi::section_fd >= 0) ::close(tovi::section_fd);  // and the run's lock goes
  tovi::section_fd = -1;
  s.files.sram_mapped = false;
}

}  // namespace tovi_sim
