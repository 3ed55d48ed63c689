// sram.cpp - the battery-backed section: the runtime's memory, loaded from and
// saved to a host file so that it survives a simulated power cycle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// Reads exactly n bytes; false on an error or an early end.
bool read_all(int fd, unsigned char* buf, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd, buf + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool write_all(int fd, const unsigned char* buf, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::write(fd, buf + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace
}  // namespace tovi

namespace tovi_sim {

void sram_attach(void* section, std::size_t size) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.files.sram = static_cast<unsigned char*>(section);
  s.files.sram_size = section != nullptr ? size : 0;
}

bool sram_load(const std::string& path, std::string* error) {
  tovi::Sim& s = tovi::sim();
  unsigned char* section;
  std::size_t size;
  {
    std::lock_guard lk(s.mu);
    section = s.files.sram;
    size = s.files.sram_size;
  }
  if (section == nullptr) return tovi::fail(error, "no battery-backed section is attached");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // a first power-on: the section stays as it is
    return tovi::fail(error, path + ": " + std::strerror(errno));
  }
  struct stat st;
  std::vector<unsigned char> bytes;
  std::string why;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = path + ": not a file";
  } else if (static_cast<std::uint64_t>(st.st_size) != size) {
    why = path + ": " + std::to_string(st.st_size) + " bytes, the battery-backed section holds " +
          std::to_string(size);
  } else {
    bytes.resize(size);
    if (!tovi::read_all(fd, bytes.data(), size)) why = path + ": cannot read";
  }
  ::close(fd);
  if (!why.empty()) return tovi::fail(error, why);
  std::lock_guard lk(s.mu);
  if (s.files.sram != section || s.files.sram_size != size) {
    return tovi::fail(error, "the battery-backed section changed while it was loaded");
  }
  std::memcpy(section, bytes.data(), size);
  return true;
}

bool sram_save(const std::string& path, std::string* error) {
  tovi::Sim& s = tovi::sim();
  std::vector<unsigned char> bytes;
  {
    std::lock_guard lk(s.mu);
    if (s.files.sram == nullptr) return tovi::fail(error, "no battery-backed section is attached");
    bytes.assign(s.files.sram, s.files.sram + s.files.sram_size);
  }
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return tovi::fail(error, temp + ": " + std::strerror(errno));
  bool ok = tovi::write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  const int saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  const std::string why = path + ": " + std::strerror(ok ? errno : saved);
  ::unlink(temp.c_str());
  return tovi::fail(error, why);
}

}  // namespace tovi_sim
