// sram.cpp - the battery-backed section: the runtime's memory, mapped from a
// host file so that every write is in the file the moment it is made, as the
// controller's battery-backed memory keeps it; a run that is killed or
// crashes loses nothing, and the next run powers on with it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim.h"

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

// Writes all n bytes at the file's start; false on an error.
bool write_all(int fd, const unsigned char* bytes, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::pwrite(fd, bytes + done, n - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Opens the section's file for reading and writing, made with the section's
// present bytes (zeros at power-on) when there is none. Never through a
// link; -1 with a reason for anything but a regular file of exactly size
// bytes with one name.
int open_section_file(const std::string& path, const unsigned char* section, std::size_t size,
                      std::string* error) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (!write_all(fd, section, size) || ::fsync(fd) != 0) {
      const std::string why = path + ": cannot write: " + std::strerror(errno);
      ::close(fd);
      ::unlink(path.c_str());
      fail(error, why);
      return -1;
    }
    return fd;
  }
  if (errno != EEXIST) {
    fail(error, path + ": cannot create: " + std::strerror(errno));
    return -1;
  }
  fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail(error, path + (errno == ELOOP ? ": exists and is not a regular file (a link)"
                                       : ": cannot open: " + std::string(std::strerror(errno))));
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
  const int fd = tovi::open_section_file(path, section, size, error);
  if (fd < 0) return false;
  // The pages of the section become the file's: its bytes replace the
  // section's, and every write from now on lands in the file.
  void* mapped = ::mmap(section, tovi::mapped_length(size), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_FIXED, fd, 0);
  const int why = errno;
  ::close(fd);
  if (mapped == MAP_FAILED) {
    return tovi::fail(error, path + ": cannot map: " + std::strerror(why));
  }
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
  s.files.sram_mapped = false;
}

}  // namespace tovi_sim
