// qvcontainer.cpp - builds, parses, packs and unpacks screen-data containers.
#include "tools/qvcontainer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace qvcontainer {
namespace {

void put_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int16_t get_i16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

bool printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// A name as it may be shown in a message: non-printable bytes as \xNN.
std::string shown(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (printable(c)) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool normalize_name(const std::string& name, std::string* upper, std::string* error) {
  if (name.empty()) return fail(error, "empty member name");
  if (name.size() > kMaxNameLength) {
    return fail(error, "name has " + std::to_string(name.size()) + " characters, at most " +
                           std::to_string(kMaxNameLength) + " fit");
  }
  std::string up;
  for (unsigned char c : name) {
    if (!printable(c)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "character 0x%02X is not printable ASCII", c);
      return fail(error, buf);
    }
    if (c == '/' || c == '\\') return fail(error, "name contains a path separator");
    up += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (up == "." || up == "..") return fail(error, "\"" + up + "\" is not a member name");
  if (upper) *upper = up;
  return true;
}

std::vector<std::uint8_t> build(const Container& c) {
  if (c.members.size() > kMaxMembers) {
    throw std::length_error("qvcontainer: more than 32767 members");
  }
  std::uint64_t total = kHeaderSize + kEntrySize * c.members.size();
  for (const Member& m : c.members) {
    if (m.name.size() >= kNameFieldSize) {
      throw std::length_error("qvcontainer: member name longer than 15 bytes: " + shown(m.name));
    }
    total += m.data.size();
  }
  if (total > 0xFFFFFFFFu) throw std::length_error("qvcontainer: container past 4 GiB");

  std::vector<std::uint8_t> out(static_cast<std::size_t>(total), 0);
  std::memcpy(out.data(), c.header_free, sizeof c.header_free);
  put_u16(out.data() + 14, static_cast<std::uint16_t>(c.members.size()));
  std::size_t offset = kHeaderSize + kEntrySize * c.members.size();
  for (std::size_t i = 0; i < c.members.size(); ++i) {
    const Member& m = c.members[i];
    std::uint8_t* e = out.data() + kHeaderSize + kEntrySize * i;
    std::memcpy(e, m.name.data(), m.name.size());  // the rest of the field stays NUL
    put_u32(e + 16, static_cast<std::uint32_t>(offset));
    put_u32(e + 20, static_cast<std::uint32_t>(m.data.size()));
    std::memcpy(e + 24, m.header_free, sizeof m.header_free);
    if (!m.data.empty()) std::memcpy(out.data() + offset, m.data.data(), m.data.size());
    offset += m.data.size();
  }
  return out;
}

bool parse(const std::vector<std::uint8_t>& bytes, Container* out, std::string* error) {
  const std::uint64_t size = bytes.size();
  if (size < kHeaderSize) {
    return fail(error, "short header: " + std::to_string(size) +
                           " bytes, a container has at least " + std::to_string(kHeaderSize));
  }
  const int count = get_i16(bytes.data() + 14);
  if (count < 0) return fail(error, "negative entry count " + std::to_string(count));
  const std::uint64_t dir_end = kHeaderSize + kEntrySize * static_cast<std::uint64_t>(count);
  if (dir_end > size) {
    return fail(error, "directory of " + std::to_string(count) + " entries ends at byte " +
                           std::to_string(dir_end) + ", past the end of the container (" +
                           std::to_string(size) + " bytes)");
  }
  Container c;
  std::memcpy(c.header_free, bytes.data(), sizeof c.header_free);
  c.members.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* e = bytes.data() + kHeaderSize + kEntrySize * i;
    const void* nul = std::memchr(e, 0, kNameFieldSize);
    if (!nul) {
      return fail(error, "entry " + std::to_string(i) + ": name has no NUL in its 16 bytes");
    }
    Member m;
    m.name.assign(reinterpret_cast<const char*>(e), static_cast<const std::uint8_t*>(nul) - e);
    m.offset = get_u32(e + 16);
    const std::uint32_t msize = get_u32(e + 20);
    std::memcpy(m.header_free, e + 24, sizeof m.header_free);
    if (static_cast<std::uint64_t>(m.offset) + msize > size) {
      return fail(error, "entry " + std::to_string(i) + " (" + shown(m.name) + "): offset " +
                             std::to_string(m.offset) + " + size " + std::to_string(msize) +
                             " lies past the end of the container (" + std::to_string(size) +
                             " bytes)");
    }
    m.data.assign(bytes.begin() + m.offset, bytes.begin() + m.offset + msize);
    c.members.push_back(std::move(m));
  }
  *out = std::move(c);
  return true;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>* out, std::string* error,
               std::uint64_t max_size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, path + ": cannot open: " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 0) return fail(error, path + ": cannot read");
  if (static_cast<std::uint64_t>(end) > max_size) {
    return fail(error, path + ": file too large (" + std::to_string(end) + " bytes)");
  }
  in.seekg(0, std::ios::beg);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(end));
  if (!data.empty()) in.read(reinterpret_cast<char*>(data.data()), end);
  if (!in || in.gcount() != end) return fail(error, path + ": read error");
  *out = std::move(data);
  return true;
}

bool write_file_atomic(const std::string& path, const std::vector<std::uint8_t>& bytes,
                       std::string* error) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return fail(error, tmp + ": cannot create: " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return fail(error, tmp + ": write error");
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return fail(error, path + ": cannot write: " + ec.message());
  }
  return true;
}

bool read_folder(const std::string& dir, Container* out, std::string* error,
                 const std::string& skip) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail(error, dir + ": not a folder");
  fs::directory_iterator it(dir, ec);
  if (ec) return fail(error, dir + ": cannot read: " + ec.message());

  std::map<std::string, std::string> files;  // upper-cased name -> path, sorted by bytes
  std::uint64_t total = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(error, dir + ": cannot read: " + ec.message());
    const fs::path path = it->path();
    const std::string shown_path = shown(path.string());
    const fs::file_status st = it->symlink_status(ec);
    if (ec) return fail(error, shown_path + ": " + ec.message());
    if (fs::is_symlink(st)) return fail(error, shown_path + ": a link is not a member");
    if (fs::is_directory(st)) return fail(error, shown_path + ": a sub-folder is not a member");
    if (!fs::is_regular_file(st)) return fail(error, shown_path + ": not a regular file");
    if (!skip.empty() && fs::equivalent(path, skip, ec)) continue;

    std::string upper, why;
    if (!normalize_name(path.filename().string(), &upper, &why)) {
      return fail(error, shown_path + ": " + why);
    }
    auto [pos, fresh] = files.emplace(upper, path.string());
    if (!fresh) {
      return fail(error, shown_path + ": upper-cased name " + upper + " is also that of " +
                             shown(pos->second));
    }
    if (files.size() > kMaxMembers) {
      return fail(error, dir + ": more than " + std::to_string(kMaxMembers) + " members");
    }
    total += fs::file_size(path, ec);
  }
  if (kHeaderSize + kEntrySize * files.size() + total > 0xFFFFFFFFu) {
    return fail(error, dir + ": members do not fit in a 4 GiB container");
  }

  Container c;
  for (const auto& [upper, path] : files) {
    Member m;
    m.name = upper;
    if (!read_file(path, &m.data, error)) return false;
    c.members.push_back(std::move(m));
  }
  *out = std::move(c);
  return true;
}

bool safe_file_name(const std::string& name) {
  if (name.empty() || name.size() >= kNameFieldSize || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return printable(c) && c != '/' && c != '\\'; });
}

bool write_folder(const Container& c, const std::string& dir, std::string* error) {
  std::map<std::string, int> seen;
  for (const Member& m : c.members) {
    if (!safe_file_name(m.name)) {
      return fail(error, "member \"" + shown(m.name) + "\": not a safe file name");
    }
    if (++seen[m.name] > 1) return fail(error, "two members named " + m.name);
  }
  std::error_code ec;
  for (const Member& m : c.members) {
    // Never write through a link or over a folder that happens to carry the name.
    const fs::path path = fs::path(dir) / m.name;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
      return fail(error, path.string() + ": exists and is not a regular file");
    }
  }
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) return fail(error, dir + ": cannot create the folder");
  for (const Member& m : c.members) {
    const std::string path = (fs::path(dir) / m.name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail(error, path + ": cannot create: " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(m.data.data()),
              static_cast<std::streamsize>(m.data.size()));
    out.close();
    if (!out) return fail(error, path + ": write error");
  }
  return true;
}

std::string listing(const Container& c) {
  std::string out;
  for (const Member& m : c.members) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%-15s %10u %10zu\n", shown(m.name).substr(0, 60).c_str(),
                  m.offset, m.data.size());
    out += buf;
  }
  return out;
}

}  // namespace qvcontainer
