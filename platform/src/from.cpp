// from.cpp - the F-ROM: named files held in memory at fixed addresses.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "sim.h"
#include "tovi_sim/from.h"
#include "tools/host_files.h"

namespace tovi {
namespace {

// F-ROM names are short; a longer name is never found.
constexpr std::size_t kMaxFromName = 64;

void add_file(Sim& s, const std::string& key, std::unique_ptr<unsigned char[]> bytes,
              std::uint32_t size) {
  std::lock_guard lk(s.mu);
  Sim::FromFile& file = s.from_files[key];
  // The old bytes may still be mapped by the runtime: keep them.
  if (file.bytes) s.from_retired.push_back(std::move(file.bytes));
  file.bytes = std::move(bytes);
  file.size = size;
}

}  // namespace
}  // namespace tovi

// Result: 0 and info filled, or -1 (no such file, or a null argument) with
// info untouched.
extern "C" int f_aux_from_rdqvdatainfo(const char* name, tovi_from_info* info) {
  tovi::Sim& s = tovi::sim();
  s.sync_point("f_aux_from_rdqvdatainfo", tovi::CallKind::kPlain);
  std::string key;
  if (name == nullptr || info == nullptr || !tovi::upper_name(name, tovi::kMaxFromName, &key)) {
    return -1;
  }
  std::lock_guard lk(s.mu);
  auto it = s.from_files.find(key);
  if (it == s.from_files.end()) return -1;
  info->data = it->second.bytes.get();
  info->size = it->second.size;
  return 0;
}

namespace tovi_sim {

void from_add_file(const std::string& name, const void* data, std::size_t size) {
  std::string key;
  if (!tovi::upper_name(name.c_str(), tovi::kMaxFromName, &key) || size > UINT32_MAX) {
    throw std::invalid_argument("from_add_file: bad F-ROM file " + name);
  }
  // One byte more than needed: an empty file still has an address.
  auto bytes = std::make_unique<unsigned char[]>(size + 1);
  if (size != 0) std::memcpy(bytes.get(), data, size);
  tovi::add_file(tovi::sim(), key, std::move(bytes), static_cast<std::uint32_t>(size));
}

void from_drop_replaced() {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.from_retired.clear();
}

void set_from_size(std::uint64_t bytes) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.from_size = bytes;
}

bool from_map_host_file(const std::string& name, const std::string& host_path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  std::string key;
  if (!tovi::upper_name(name.c_str(), tovi::kMaxFromName, &key)) {
    return fail("F-ROM name too long: " + name);
  }
  std::uint64_t capacity;
  {
    tovi::Sim& s = tovi::sim();
    std::lock_guard lk(s.mu);
    capacity = s.from_size;
  }
  // A FIFO or device at the path is refused, never waited on.
  std::uint64_t size = 0;
  std::string why;
  const int fd = qvfile::open_regular(host_path, true, &size, &why);
  if (fd < 0) return fail(why);
  if (size > capacity) {
    ::close(fd);
    return fail(host_path + ": " + std::to_string(size) + " bytes, more than the F-ROM holds (" +
                std::to_string(capacity) + " bytes)");
  }
  // Read once, straight into the bytes the F-ROM keeps (one byte more: an
  // empty file still has an address).
  auto bytes = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(size) + 1);
  const bool read = qvfile::read_at(fd, 0, bytes.get(), static_cast<std::size_t>(size));
  ::close(fd);
  if (!read) return fail(host_path + ": cannot read");
  tovi::add_file(tovi::sim(), key, std::move(bytes), static_cast<std::uint32_t>(size));
  return true;
}

}  // namespace tovi_sim
