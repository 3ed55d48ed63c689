// sram.cpp - the battery-backed section: the runtime's memory, loaded from and
// saved to a host file so that it survives a simulated power cycle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    return true;  // a first power-on: the section stays as it is
  }
  std::string why;
  std::uint64_t file_size = 0;
  const int fd = qvfile::open_regular(path, true, &file_size, &why);
  if (fd < 0) return tovi::fail(error, why);
  std::vector<unsigned char> bytes;
  if (file_size != size) {
    why = path + ": " + std::to_string(file_size) + " bytes, the battery-backed section holds " +
          std::to_string(size);
  } else {
    bytes.resize(size);
    if (!qvfile::read_at(fd, 0, bytes.data(), size)) why = path + ": cannot read";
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
  // Written beside the file and renamed onto it once on disk: a failed save
  // leaves the section of the last good save.
  qvfile::OutputFile out;
  return out.open(path, error) && out.write(bytes.data(), bytes.size(), error) && out.sync(error) &&
         out.commit(error);
}

}  // namespace tovi_sim
