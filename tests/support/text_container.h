// text_container.h - screen data for the host's runs, as text members: the
// files of a fixture folder by their stored names, packed into a container
// file.
#ifndef QV_TESTS_SUPPORT_TEXT_CONTAINER_H
#define QV_TESTS_SUPPORT_TEXT_CONTAINER_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/qvcontainer.h"
#include "tools/subprocess.h"

namespace qvtest {

using TextMembers = std::map<std::string, std::string>;

// The files of a folder, by their stored (upper-case) member names.
inline TextMembers folder_members(const std::filesystem::path& dir) {
  TextMembers members;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name;
    std::string why;
    EXPECT_TRUE(qvcontainer::normalize_name(entry.path().filename().string(), &name, &why));
    members[name] = slurp(entry.path());
  }
  return members;
}

// Packs the members into a container written to path; the path as text.
inline std::string write_container(const TextMembers& members, const std::filesystem::path& path) {
  qvcontainer::Container c;
  for (const auto& [name, text] : members) {
    qvcontainer::Member m;
    m.name = name;
    m.data.assign(text.begin(), text.end());
    c.members.push_back(std::move(m));
  }
  const std::vector<std::uint8_t> bytes = qvcontainer::build(c);
  write_bytes(path, std::string(bytes.begin(), bytes.end()));
  return path.string();
}

}  // namespace qvtest

#endif
