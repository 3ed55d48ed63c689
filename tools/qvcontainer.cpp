// qvcontainer.cpp - builds, parses, packs and unpacks screen-data containers.
#include "tools/qvcontainer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include "tools/host_files.h"
#include "tools/host_process.h"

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

constexpr std::size_t kCopyPiece = 64 * 1024;
constexpr std::uint64_t kMaxContainerSize = 0xFFFFFFFFu;

// The header and directory of a container whose members follow the
// directory one after another in entry order: sets each entry's offset.
// Throws std::length_error when the format cannot hold it.
std::vector<std::uint8_t> lay_out_directory(const std::uint8_t (&header_free)[14],
                                            std::vector<Entry>& entries) {
  if (entries.size() > kMaxMembers) {
    throw std::length_error("qvcontainer: more than 32767 members");
  }
  std::vector<std::uint8_t> head(kHeaderSize + kEntrySize * entries.size(), 0);
  std::memcpy(head.data(), header_free, sizeof header_free);
  put_u16(head.data() + 14, static_cast<std::uint16_t>(entries.size()));
  std::uint64_t offset = head.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& entry = entries[i];
    if (entry.name.size() >= kNameFieldSize) {
      throw std::length_error("qvcontainer: member name longer than 15 bytes: " +
                              shown(entry.name));
    }
    if (offset + entry.size > kMaxContainerSize) {
      throw std::length_error("qvcontainer: container past 4 GiB");
    }
    entry.offset = static_cast<std::uint32_t>(offset);
    std::uint8_t* e = head.data() + kHeaderSize + kEntrySize * i;
    std::memcpy(e, entry.name.data(), entry.name.size());  // the rest of the field stays NUL
    put_u32(e + 16, entry.offset);
    put_u32(e + 20, entry.size);
    std::memcpy(e + 24, entry.header_free, sizeof entry.header_free);
    offset += entry.size;
  }
  return head;
}

// An open file descriptor, closed at the end of its scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Copies n bytes from offset of fd to out, a piece at a time; `what` names
// the source in errors.
bool copy_range(int fd, std::uint64_t offset, std::uint64_t n, qvfile::OutputFile& out,
                const std::string& what, std::string* error) {
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(n, kCopyPiece)));
  while (n > 0) {
    const auto len = static_cast<std::size_t>(std::min<std::uint64_t>(n, piece.size()));
    if (!qvfile::read_at(fd, offset, piece.data(), len)) {
      return fail(error, what + ": read error or early end of the file");
    }
    if (!out.write(piece.data(), len, error)) return false;
    offset += len;
    n -= len;
  }
  return true;
}

// A container file: its size, and its directory read and checked.
class InputFile {
 public:
  bool open(const std::string& path, std::string* error) {
    path_ = path;
    fd_ = qvfile::open_regular(path, true, &size_, error);
    return fd_.get() >= 0;
  }
  bool read_directory(std::vector<Entry>* out, std::string* error) {
    std::uint8_t header[kHeaderSize] = {};
    int count = 0;
    std::string why;
    if (size_ >= kHeaderSize && !qvfile::read_at(fd_.get(), 0, header, kHeaderSize)) {
      return fail(error, path_ + ": read error");
    }
    if (!parse_header(header, size_, &count, &why)) return fail(error, path_ + ": " + why);
    std::vector<std::uint8_t> entries(kEntrySize * static_cast<std::size_t>(count));
    if (!qvfile::read_at(fd_.get(), kHeaderSize, entries.data(), entries.size())) {
      return fail(error, path_ + ": read error");
    }
    if (!parse_directory(entries.data(), count, size_, out, &why)) {
      return fail(error, path_ + ": " + why);
    }
    return true;
  }
  bool copy(std::uint64_t offset, std::uint64_t n, qvfile::OutputFile& out,
            std::string* error) const {
    return copy_range(fd_.get(), offset, n, out, path_, error);
  }

 private:
  std::string path_;
  Fd fd_;
  std::uint64_t size_ = 0;
};

// A file of the folder being packed.
struct FolderFile {
  std::string name;  // upper-cased member name
  std::string path;
  std::uint64_t size = 0;
};

// Every regular file directly in dir, sorted by member name; a file
// equivalent to skip is left out.
bool list_folder(const std::string& dir, const std::string& skip, std::vector<FolderFile>* out,
                 std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail(error, dir + ": not a folder");
  fs::directory_iterator it(dir, ec);
  if (ec) return fail(error, dir + ": cannot read: " + ec.message());

  std::map<std::string, FolderFile> files;  // by upper-cased name, sorted by bytes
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
    const std::uint64_t size = it->file_size(ec);
    if (ec) return fail(error, shown_path + ": " + ec.message());
    auto [pos, fresh] = files.emplace(upper, FolderFile{upper, path.string(), size});
    if (!fresh) {
      return fail(error, shown_path + ": upper-cased name " + upper + " is also that of " +
                             shown(pos->second.path));
    }
    if (files.size() > kMaxMembers) {
      return fail(error, dir + ": more than " + std::to_string(kMaxMembers) + " members");
    }
    total += size;
  }
  if (kHeaderSize + kEntrySize * files.size() + total > kMaxContainerSize) {
    return fail(error, dir + ": members do not fit in a 4 GiB container");
  }
  out->clear();
  for (auto& [name, file] : files) out->push_back(std::move(file));
  return true;
}

// Appends the bytes of a file being packed; it must still be the regular
// file of the size it was listed with.
bool copy_file(const FolderFile& f, qvfile::OutputFile& out, std::string* error) {
  std::uint64_t size = 0;
  const Fd fd(qvfile::open_regular(f.path, false, &size, error));
  if (fd.get() < 0) return false;
  if (size != f.size) return fail(error, shown(f.path) + ": changed while it was packed");
  if (!copy_range(fd.get(), 0, size, out, shown(f.path), error)) return false;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != size) {
    return fail(error, shown(f.path) + ": changed while it was packed");
  }
  return true;
}

// The whole bytes of a file being packed; it must still be the regular file
// of the size it was listed with.
bool read_file(const FolderFile& f, std::vector<std::uint8_t>* out, std::string* error) {
  std::uint64_t size = 0;
  const Fd fd(qvfile::open_regular(f.path, false, &size, error));
  if (fd.get() < 0) return false;
  if (size != f.size) return fail(error, shown(f.path) + ": changed while it was packed");
  out->resize(static_cast<std::size_t>(size));
  if (!qvfile::read_at(fd.get(), 0, out->data(), out->size())) {
    return fail(error, shown(f.path) + ": cannot read");
  }
  return true;
}

// "entry I (NAME, offset O, size S)".
std::string entry_shown(const std::vector<Entry>& entries, std::size_t i) {
  const Entry& e = entries[i];
  return "entry " + std::to_string(i) + " (" + shown(e.name) + ", offset " +
         std::to_string(e.offset) + ", size " + std::to_string(e.size) + ")";
}

// Members hold bytes of their own: no member with bytes overlaps the header and
// directory or another member. Entries are taken in order of offset, so the
// first overlap found is that of the lowest bytes two ranges share.
bool check_no_overlap(const std::vector<Entry>& entries, std::string* error) {
  std::vector<std::size_t> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].size != 0) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].offset < entries[b].offset;
  });
  const std::uint64_t directory_end = kHeaderSize + kEntrySize * entries.size();
  std::uint64_t end = directory_end;  // the end of the bytes taken so far
  std::size_t owner = entries.size();  // whose bytes end there; none: the directory
  for (const std::size_t i : order) {
    const Entry& e = entries[i];
    if (e.offset < end) {
      if (owner == entries.size()) {
        return fail(error, entry_shown(entries, i) + " overlaps the directory (bytes 0 to " +
                               std::to_string(directory_end - 1) + ")");
      }
      const std::size_t first = std::min(owner, i);
      const std::size_t second = std::max(owner, i);
      return fail(error, entry_shown(entries, first) + " and " + entry_shown(entries, second) +
                             " overlap");
    }
    end = std::uint64_t{e.offset} + e.size;
    owner = i;
  }
  return true;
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
  std::vector<Entry> entries;
  entries.reserve(c.members.size());
  for (const Member& m : c.members) {
    Entry e{m.name, 0, 0, {}};
    if (m.data.size() > kMaxContainerSize) {
      throw std::length_error("qvcontainer: container past 4 GiB");
    }
    e.size = static_cast<std::uint32_t>(m.data.size());
    std::memcpy(e.header_free, m.header_free, sizeof e.header_free);
    entries.push_back(std::move(e));
  }
  std::vector<std::uint8_t> out = lay_out_directory(c.header_free, entries);
  for (const Member& m : c.members) out.insert(out.end(), m.data.begin(), m.data.end());
  return out;
}

bool parse_header(const std::uint8_t* header, std::uint64_t size, int* count, std::string* error) {
  if (size < kHeaderSize) {
    return fail(error, "short header: " + std::to_string(size) +
                           " bytes, a container has at least " + std::to_string(kHeaderSize));
  }
  const int n = get_i16(header + 14);
  if (n < 0) return fail(error, "negative entry count " + std::to_string(n));
  const std::uint64_t dir_end = kHeaderSize + kEntrySize * static_cast<std::uint64_t>(n);
  if (dir_end > size) {
    return fail(error, "directory of " + std::to_string(n) + " entries ends at byte " +
                           std::to_string(dir_end) + ", past the end of the container (" +
                           std::to_string(size) + " bytes)");
  }
  *count = n;
  return true;
}

bool parse_directory(const std::uint8_t* entries, int count, std::uint64_t size,
                     std::vector<Entry>* out, std::string* error) {
  std::vector<Entry> list;
  list.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* e = entries + kEntrySize * static_cast<std::size_t>(i);
    const void* nul = std::memchr(e, 0, kNameFieldSize);
    if (!nul) {
      return fail(error, "entry " + std::to_string(i) + ": name has no NUL in its 16 bytes");
    }
    Entry entry;
    entry.name.assign(reinterpret_cast<const char*>(e), static_cast<const std::uint8_t*>(nul) - e);
    entry.offset = get_u32(e + 16);
    entry.size = get_u32(e + 20);
    std::memcpy(entry.header_free, e + 24, sizeof entry.header_free);
    if (static_cast<std::uint64_t>(entry.offset) + entry.size > size) {
      return fail(error, "entry " + std::to_string(i) + " (" + shown(entry.name) + "): offset " +
                             std::to_string(entry.offset) + " + size " +
                             std::to_string(entry.size) + " lies past the end of the container (" +
                             std::to_string(size) + " bytes)");
    }
    list.push_back(std::move(entry));
  }
  if (!check_no_overlap(list, error)) return false;
  *out = std::move(list);
  return true;
}

bool parse(const std::vector<std::uint8_t>& bytes, Container* out, std::string* error) {
  int count = 0;
  std::vector<Entry> entries;
  if (!parse_header(bytes.data(), bytes.size(), &count, error) ||
      !parse_directory(bytes.data() + kHeaderSize, count, bytes.size(), &entries, error)) {
    return false;
  }
  Container c;
  std::memcpy(c.header_free, bytes.data(), sizeof c.header_free);
  c.members.reserve(entries.size());
  for (const Entry& e : entries) {
    Member m;
    m.name = e.name;
    m.offset = e.offset;
    std::memcpy(m.header_free, e.header_free, sizeof m.header_free);
    m.data.assign(bytes.begin() + e.offset, bytes.begin() + e.offset + e.size);
    c.members.push_back(std::move(m));
  }
  *out = std::move(c);
  return true;
}

std::string listing(const std::vector<Entry>& entries) {
  std::string out = kListingHeading;
  for (const Entry& e : entries) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%-15s %10u %10u\n", shown(e.name).substr(0, 60).c_str(),
                  e.offset, e.size);
    out += buf;
  }
  return out;
}

std::string listing(const Container& c) {
  std::vector<Entry> entries;
  for (const Member& m : c.members) {
    entries.push_back({m.name, m.offset, static_cast<std::uint32_t>(m.data.size()), {}});
  }
  return listing(entries);
}

bool safe_file_name(const std::string& name) {
  if (name.empty() || name.size() >= kNameFieldSize || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return printable(c) && c != '/' && c != '\\'; });
}

bool pack_folder(const std::string& dir, const std::string& out, std::string* error) {
  std::vector<FolderFile> files;
  if (!list_folder(dir, out, &files, error)) return false;
  std::vector<Entry> entries;
  for (const FolderFile& f : files) {
    entries.push_back({f.name, 0, static_cast<std::uint32_t>(f.size), {}});
  }
  const Container fresh;  // the header qvpack writes
  const std::vector<std::uint8_t> head = lay_out_directory(fresh.header_free, entries);
  qvfile::OutputFile output;
  if (!output.open(out, error) || !output.write(head.data(), head.size(), error)) return false;
  for (const FolderFile& f : files) {
    if (!copy_file(f, output, error)) return false;
  }
  return output.commit(error);
}

bool pack_folder(const std::string& dir, const std::string& out, const MemberFilter& filter,
                 std::string* error) {
  std::vector<FolderFile> files;
  if (!list_folder(dir, out, &files, error)) return false;
  std::vector<std::vector<std::uint8_t>> data(files.size());
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!read_file(files[i], &data[i], error) || !filter(files[i].name, &data[i], error)) {
      return false;
    }
    if (data[i].size() > kMaxContainerSize) {
      return fail(error, files[i].name + ": does not fit in a 4 GiB container");
    }
    entries.push_back({files[i].name, 0, static_cast<std::uint32_t>(data[i].size()), {}});
  }
  const Container fresh;  // the header qvpack writes
  const std::vector<std::uint8_t> head = lay_out_directory(fresh.header_free, entries);
  qvfile::OutputFile output;
  if (!output.open(out, error) || !output.write(head.data(), head.size(), error)) return false;
  for (const std::vector<std::uint8_t>& d : data) {
    if (!output.write(d.data(), d.size(), error)) return false;
  }
  return output.commit(error);
}

bool read_directory(const std::string& path, std::vector<Entry>* out, std::string* error) {
  InputFile in;
  return in.open(path, error) && in.read_directory(out, error);
}

bool extract(const std::string& path, const std::string& dir, std::string* error) {
  InputFile in;
  std::vector<Entry> entries;
  if (!in.open(path, error) || !in.read_directory(&entries, error)) return false;
  std::map<std::string, int> seen;
  for (const Entry& e : entries) {
    if (!safe_file_name(e.name)) {
      return fail(error, "member \"" + shown(e.name) + "\": not a safe file name");
    }
    if (++seen[e.name] > 1) return fail(error, "two members named " + e.name);
    // Never write through a link or over a folder that happens to carry the name.
    if (!qvfile::replaceable((fs::path(dir) / e.name).string(), error)) return false;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) return fail(error, dir + ": cannot create the folder");
  // The members are written into a folder of temporaries inside dir and
  // moved to their names only when every one is written, so an extract that
  // fails on any member leaves the files of dir as they were.
  std::string stage_name = (fs::path(dir) / ".qvpack-XXXXXX").string();
  int held = -1;
  {
    const qvfile::EndingSignalsDeferred deferred;
    if (::mkdtemp(stage_name.data()) == nullptr) {
      return fail(error, dir + ": cannot create a folder for the members (" +
                             std::strerror(errno) + ")");
    }
    held = qvfile::hold_temporary(stage_name, true);
  }
  const fs::path stage(stage_name);
  const auto failed = [&] {
    fs::remove_all(stage, ec);
    qvfile::release_temporary(held);
    return false;
  };
  for (const Entry& e : entries) {
    qvfile::OutputFile output;
    if (!output.open((stage / e.name).string(), error) ||
        !in.copy(e.offset, e.size, output, error) || !output.commit(error)) {
      return failed();
    }
  }
  for (const Entry& e : entries) {
    const fs::path target = fs::path(dir) / e.name;
    fs::rename(stage / e.name, target, ec);
    if (ec) {
      fail(error, target.string() + ": cannot replace it (" + ec.message() + ")");
      return failed();
    }
  }
  fs::remove(stage, ec);
  qvfile::release_temporary(held);
  return true;
}

}  // namespace qvcontainer
