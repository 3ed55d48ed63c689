// container_builder.h - screen-data containers built inside a test.
//
//   auto bytes = ContainerBuilder().member("SCREEN2.INF", "2\n...").member("A.TXT", "x").bytes();
//   install_container(bytes);  // the F-ROM file "QVF0QVDT.MEM"
//
// Names are stored as given (upper case is the caller's business), members
// in the order added. Link the test with qvcontainer and tovi.
#ifndef QV_TESTS_SUPPORT_CONTAINER_BUILDER_H
#define QV_TESTS_SUPPORT_CONTAINER_BUILDER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/qvcontainer.h"
#include "tovi_sim.h"

class ContainerBuilder {
 public:
  ContainerBuilder& member(std::string name, std::string_view data) {
    return member(std::move(name), std::vector<std::uint8_t>(data.begin(), data.end()));
  }
  ContainerBuilder& member(std::string name, std::vector<std::uint8_t> data) {
    qvcontainer::Member m;
    m.name = std::move(name);
    m.data = std::move(data);
    container_.members.push_back(std::move(m));
    return *this;
  }
  std::vector<std::uint8_t> bytes() const { return qvcontainer::build(container_); }

 private:
  qvcontainer::Container container_;
};

// Registers bytes as an F-ROM file (by default the screen-data container).
inline void install_container(const std::vector<std::uint8_t>& bytes,
                              const std::string& name = "QVF0QVDT.MEM") {
  tovi_sim::from_add_file(name, bytes.data(), bytes.size());
}

// Raw container bytes for malformed cases: a header with the given entry
// count followed by the given directory and member bytes.
inline std::vector<std::uint8_t> raw_container(std::int16_t count,
                                               const std::vector<std::uint8_t>& rest = {}) {
  std::vector<std::uint8_t> out(16, 0);
  const auto c = static_cast<std::uint16_t>(count);
  out[14] = static_cast<std::uint8_t>(c & 0xFF);
  out[15] = static_cast<std::uint8_t>(c >> 8);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// One 32-byte directory entry.
inline std::vector<std::uint8_t> raw_entry(const std::string& name, std::uint32_t offset,
                                           std::uint32_t size) {
  std::vector<std::uint8_t> e(32, 0);
  for (std::size_t i = 0; i < name.size() && i < 15; ++i) e[i] = static_cast<std::uint8_t>(name[i]);
  for (int i = 0; i < 4; ++i) {
    e[16 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    e[20 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  return e;
}

#endif
