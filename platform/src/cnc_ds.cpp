// cnc_ds.cpp - the data server's files: folder listings, the current
// folder, making and removing folders, removing, renaming and copying
// files, and the device information (records in tovi.h).
//
// Every call checks its pointers, then the faults injected by call name,
// then its arguments. Paths are resolved inside the server's own tree:
// nothing here reaches a host file.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncDsFile;

// Keeps a tree of folders and files in memory and lets callers list and change it. Folders are a
// set of full path texts ending in a slash, files a map keyed by full path texts without one. The
// f_ calls turn a path into components with resolve, test them against the set and the map, and
// only then change the tree and log the write. The changing calls keep two rules the helpers lean
// on: the parent folder of an entry is present, and the current folder's text starts and ends with
// a slash.
constexpr std::size_t kPathMax = 255;
constexpr std::size_t kNameMax = 32;
constexpr std::size_t kCommentMax = 127;
constexpr int kRequestText = 256;
constexpr int kEntrySize = 184;

// A resolved path: its components from the root.
using Parts = std::vector<std::string>;

bool valid_name(std::string_view n) {
  if (n.empty() || n.size() > kNameMax || n == "." || n == "..") return false;
  return std::none_of(n.begin(), n.end(), [](char c) {
    // Without the cast, a byte of 0x80 or more would be negative where char is signed, and be
    // refused as a control character.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '\\' || c == '/';
  });
}

// Gives the key form of ds.folders: no components give "/", and A, B give "/A/B/".
std::string folder_text(const Parts& parts) {
  std::string out = "/";
  for (const std::string& p : parts) out += p + "/";
  return out;
}

// Gives the key form of ds.files, "/A/B" for A, B. The root would come out as an empty text, so
// callers rule it out first.
std::string file_text(const Parts& parts) {
  std::string out = folder_text(parts);
  out.pop_back();
  return out;
}

// The path resolved against the current folder; nullopt for a name that is
// not valid, a step above the root or a result longer than 255 characters.
std::optional<Parts> resolve(const CncDataServer& ds, std::string_view path) {
  Parts parts;
  if (path.empty() || path.front() != '/') {
    std::string_view cur = ds.current;
    cur.remove_prefix(1);
    while (!cur.empty()) {
      const std::size_t slash = cur.find('/');
      parts.emplace_back(cur.substr(0, slash));
      // The closing slash of ds.current is what ends this loop: without it find gives npos, slash
      // + 1 wraps to 0 and nothing more is removed.
      cur.remove_prefix(slash + 1);
    }
  }
  std::size_t at = 0;
  while (at <= path.size()) {
    // The cap lets the last step end with the text; at then becomes size + 1 and the loop stops.
    // Empty steps are skipped, so "/A//B/" gives A, B.
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string_view step = path.substr(at, slash - at);
    at = slash + 1;
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    if (!valid_name(step)) return std::nullopt;
    parts.emplace_back(step);
  }
  // folder_text adds a closing slash that the limit does not count, hence the + 1.
  if (folder_text(parts).size() > kPathMax + 1) return std::nullopt;
  return parts;
}

// "a/b": b alone when it starts from the root or a is empty.
std::string join(const char* a, const char* b) {
  const std::string_view x(a);
  const std::string_view y(b);
  if (y.empty()) return std::string(x);
  // A rooted b replaces a entirely, while "/A" and "B" give "/A/B". With a empty, b stays relative
  // and resolve places it under the current folder.
  if (x.empty() || y.front() == '/') return std::string(y);
  return std::string(x) + "/" + std::string(y);
}

bool is_folder(const CncDataServer& ds, const Parts& parts) { return ds.folders.contains(folder_text(parts)); }
bool is_file(const CncDataServer& ds, const Parts& parts) {
  return !parts.empty() && ds.files.contains(file_text(parts));
}
// The root has no parent and gives false, which is what refuses making it or copying or renaming
// onto it.
bool parent_exists(const CncDataServer& ds, Parts parts) {
  if (parts.empty()) return false;
  parts.pop_back();
  return is_folder(ds, parts);
}

// The last component of a path inside folder `dir` when it lies directly
// in it.
std::optional<std::string> child_of(const std::string& dir, const std::string& path) {
  // Takes both key forms: with dir "/A/", "/A/B/" and "/A/B" give B, while "/A/B/C" gives nothing
  // because a slash remains. The size test keeps a folder out of its own listing and leaves rest
  // non-empty for back().
  if (!path.starts_with(dir) || path.size() == dir.size()) return std::nullopt;
  std::string rest = path.substr(dir.size());
  if (rest.back() == '/') rest.pop_back();
  if (rest.find('/') != std::string::npos) return std::nullopt;
  return rest;
}

// '*' any run of characters, '?' one character; "" matches everything.
bool matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return true;
  // star is the latest '*' met and mark the end of the run it covers so far; on a mismatch the run
  // grows by one and matching resumes after the star. For "*B" and "ABB" the star first takes "A",
  // the last letter is then left over, and the retry ends with the star holding "AB".
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

struct Listed {
  bool folder = false;
  std::string name;
  // Points into ds.files, null for a folder, so a Listed is good only under the lock and until the
  // map changes.
  const CncDsFile* file = nullptr;
};

// The entries of a folder, folders first, each by name.
std::vector<Listed> entries_of(const CncDataServer& ds, const std::string& dir) {
  std::vector<Listed> out;
  for (const std::string& f : ds.folders) {
    if (const auto name = child_of(dir, f)) out.push_back({true, *name, nullptr});
  }
  for (const auto& [path, file] : ds.files) {
    if (const auto name = child_of(dir, path)) out.push_back({false, *name, &file});
  }
  return out;
}

// Writes no terminator: the caller must have zeroed the field, and the last byte is left alone so
// that it stays zero.
void put_text(unsigned char* at, std::size_t room, const std::string& text) {
  std::memcpy(at, text.data(), std::min(text.size(), room - 1));
}

// Byte layout: folder flag at 0, five stamp values from 2, size at 12, name at 20, comment from 56
// to the end at 184. For a folder the stamp, size and comment stay zero.
void put_entry(unsigned char* e, const Listed& l) {
  std::memset(e, 0, kEntrySize);
  store_u16(e, l.folder ? 1 : 0);
  if (l.file != nullptr) {
    for (int i = 0; i < 5; ++i) store_u16(e + 2 + 2 * i, static_cast<std::uint16_t>(l.file->stamp[static_cast<std::size_t>(i)]));
    store_u32(e + 12, static_cast<std::uint32_t>(std::min<std::size_t>(l.file->data.size(), INT32_MAX)));
    put_text(e + 56, 128, l.file->comment);
  }
  put_text(e + 20, 36, l.name);
}

std::int16_t finish(Sim& s, std::int16_t code) { return cnc_finish_locked(s, code); }

}  // namespace
}  // namespace tovi

using tovi::CallKind;

// Filters the entries first and cuts the page out of the result, so first counts matching entries,
// from 0. entries184 is left out of the opening pointer check because room 0 may ask for the total
// alone.
extern "C" std::int16_t f_cnc_rddsfile(const char* path, const void* request272, void* head276, void* entries184) {
  QV_CNC_CALL("f_cnc_rddsfile", CallKind::kPolling, path, request272, head276);
  tovi::CncDataServer& ds = s.cnc.ds;
  const auto* req = static_cast<const unsigned char*>(request272);
  const std::int32_t first = tovi::cnc_load_i32(req + 256);
  const std::int32_t kind = tovi::cnc_load_i32(req + 260);
  const std::int16_t room = tovi::cnc_load_i16(req + 264);
  if (kind < 0 || kind > 2) return tovi::finish(s, tovi::kCncAttrib);
  if (first < 0 || room < 0) return tovi::finish(s, tovi::kCncLength);
  if (room > 0 && entries184 == nullptr) return tovi::finish(s, tovi::kCncData);
  const auto parts = tovi::resolve(ds, path);
  if (!parts || !tovi::is_folder(ds, *parts)) return tovi::finish(s, tovi::kCncData);
  const std::string dir = tovi::folder_text(*parts);
  // Reads at most 255 bytes, so a pattern without a terminator cannot run on into the numbers that
  // start at byte 256.
  const std::string pattern(reinterpret_cast<const char*>(req), strnlen(reinterpret_cast<const char*>(req), tovi::kRequestText - 1));
  std::vector<tovi::Listed> listed;
  for (tovi::Listed& l : tovi::entries_of(ds, dir)) {
    // Kind 1 keeps files only, kind 2 folders only, kind 0 both.
    if ((kind == 1 && l.folder) || (kind == 2 && !l.folder) || !tovi::matches(pattern, l.name)) continue;
    listed.push_back(std::move(l));
  }
  const std::int32_t total = static_cast<std::int32_t>(listed.size());
  // A first past the end gives no entries, not an error. With 10 matches and room 5, first 8
  // delivers 2 and the flag at the start of the head is 0; first 2 delivers 5 and the flag is 1,
  // as 7 < 10.
  const std::int32_t from = std::min(first, total);
  const std::int32_t delivered = std::min<std::int32_t>(room, total - from);
  auto* head = static_cast<unsigned char*>(head276);
  std::memset(head, 0, 276);
  tovi::store_u16(head, from + delivered < total ? 1 : 0);
  tovi::store_u32(head + 4, static_cast<std::uint32_t>(total));
  // Only the count in the head goes through claimed_count; the loop below writes delivered entries
  // whatever it returns.
  tovi::store_u32(head + 8, static_cast<std::uint32_t>(tovi::claimed_count(s.services, "f_cnc_rddsfile", delivered)));
  tovi::put_text(head + 20, 256, dir);
  auto* out = static_cast<unsigned char*>(entries184);
  for (std::int32_t i = 0; i < delivered; ++i) {
    tovi::put_entry(out + i * tovi::kEntrySize, listed[static_cast<std::size_t>(from + i)]);
  }
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rddsdir(const char* path, std::int16_t* entries, char* folder256) {
  QV_CNC_CALL("f_cnc_rddsdir", CallKind::kPolling, path, entries, folder256);
  tovi::CncDataServer& ds = s.cnc.ds;
  const auto parts = tovi::resolve(ds, path);
  if (!parts || !tovi::is_folder(ds, *parts)) return tovi::finish(s, tovi::kCncData);
  // The resolved text is returned, so a relative or dotted path comes back in full from the root.
  const std::string dir = tovi::folder_text(*parts);
  *entries = static_cast<std::int16_t>(std::min<std::size_t>(tovi::entries_of(ds, dir).size(), INT16_MAX));
  std::memset(folder256, 0, 256);
  tovi::put_text(reinterpret_cast<unsigned char*>(folder256), 256, dir);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_dschdir(const char* folder, const char* name, void* request272, void* head276,
                                      void* entry184) {
  QV_CNC_CALL("f_cnc_dschdir", CallKind::kPlain, folder, name, request272, head276, entry184);
  tovi::CncDataServer& ds = s.cnc.ds;
  const auto parts = tovi::resolve(ds, tovi::join(folder, name));
  if (!parts || !tovi::is_folder(ds, *parts)) return tovi::finish(s, tovi::kCncData);
  // Stored in folder_text form and not as the caller wrote it, since resolve needs both slashes.
  ds.current = tovi::folder_text(*parts);
  tovi::cnc_log_write_locked(s, "f_cnc_dschdir", ds.current);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_dsmkdir(const char* folder, const char* name) {
  QV_CNC_CALL("f_cnc_dsmkdir", CallKind::kPlain, folder, name);
  tovi::CncDataServer& ds = s.cnc.ds;
  const auto parts = tovi::resolve(ds, tovi::join(folder, name));
  // Makes one level only: a missing parent is refused, and so is a name already held by a folder
  // or a file.
  if (!parts || !tovi::parent_exists(ds, *parts) || tovi::is_folder(ds, *parts) || tovi::is_file(ds, *parts)) {
    return tovi::finish(s, tovi::kCncData);
  }
  ds.folders.insert(tovi::folder_text(*parts));
  tovi::cnc_log_write_locked(s, "f_cnc_dsmkdir", tovi::folder_text(*parts));
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_dsrmdir(const char* folder, const char* name) {
  QV_CNC_CALL("f_cnc_dsrmdir", CallKind::kPlain, folder, name);
  tovi::CncDataServer& ds = s.cnc.ds;
  const auto parts = tovi::resolve(ds, tovi::join(folder, name));
  if (!parts || parts->empty() || !tovi::is_folder(ds, *parts)) return tovi::finish(s, tovi::kCncData);
  const std::string dir = tovi::folder_text(*parts);
  // Looking at direct children is enough, as nothing deeper can exist without them. The closing
  // slash of dir keeps a current folder "/AB/" from counting as inside "/A/".
  if (!tovi::entries_of(ds, dir).empty() || ds.current.starts_with(dir)) return tovi::finish(s, tovi::kCncData);
  ds.folders.erase(dir);
  tovi::cnc_log_write_locked(s, "f_cnc_dsrmdir", dir);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_dsremove(const char* folder, const char* name) {
  QV_CNC_CALL("f_cnc_dsremove", CallKind::kPlain, folder, name);
  tovi::CncDataServer& ds = s.cnc.ds;
  const auto parts = tovi::resolve(ds, tovi::join(folder, name));
  if (!parts || !tovi::is_file(ds, *parts)) return tovi::finish(s, tovi::kCncData);
  ds.files.erase(tovi::file_text(*parts));
  tovi::cnc_log_write_locked(s, "f_cnc_dsremove", tovi::file_text(*parts));
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rddsdevinfo(std::int16_t kind, std::int32_t information[4]) {
  QV_CNC_CALL("f_cnc_rddsdevinfo", CallKind::kPolling, information);
  tovi::CncDataServer& ds = s.cnc.ds;
  if (kind != 0) return tovi::finish(s, tovi::kCncAttrib);
  std::int64_t used = 0;
  // Each file is rounded up to whole KiB on its own: 1 and 1024 bytes count as 1, 1025 as 2, an
  // empty file as 0.
  for (const auto& [path, file] : ds.files) used += (static_cast<std::int64_t>(file.data.size()) + 1023) / 1024;
  used = std::min<std::int64_t>(used, INT32_MAX);
  information[0] = ds.capacity;
  information[1] = static_cast<std::int32_t>(used);
  // The files may take more than the capacity, and the free space is then 0 instead of negative.
  information[2] = static_cast<std::int32_t>(std::max<std::int64_t>(ds.capacity - used, 0));
  information[3] = static_cast<std::int32_t>(std::min<std::size_t>(ds.files.size(), INT32_MAX));
  return tovi::kCncOk;
}

// Both names start from the same folder, so a rename can also move an entry elsewhere. The target
// must be free, which refuses an entry's own name too. A file is re-keyed alone, while a folder
// takes everything below it along.
extern "C" std::int16_t f_cnc_dsrename(const char* folder, const char* from, const char* to) {
  QV_CNC_CALL("f_cnc_dsrename", CallKind::kPlain, folder, from, to);
  tovi::CncDataServer& ds = s.cnc.ds;
  const auto a = tovi::resolve(ds, tovi::join(folder, from));
  const auto b = tovi::resolve(ds, tovi::join(folder, to));
  if (!a || !b || a->empty() || !tovi::parent_exists(ds, *b) || tovi::is_folder(ds, *b) || tovi::is_file(ds, *b)) {
    return tovi::finish(s, tovi::kCncData);
  }
  if (tovi::is_file(ds, *a)) {
    // Extracting the node lets the key change without copying the contents; the insert cannot
    // collide, as b was found free.
    auto node = ds.files.extract(tovi::file_text(*a));
    node.key() = tovi::file_text(*b);
    ds.files.insert(std::move(node));
    tovi::cnc_log_write_locked(s, "f_cnc_dsrename", tovi::file_text(*a));
    tovi::cnc_log_write_locked(s, "f_cnc_dsrename", tovi::file_text(*b));
    return tovi::kCncOk;
  }
  const std::string old_dir = tovi::folder_text(*a);
  const std::string new_dir = tovi::folder_text(*b);
  // A source that is neither file nor folder ends here. A folder cannot move into itself, as "/A/"
  // to "/A/B/", and may not hold the current folder, or ds.current would name a folder that is
  // gone. new_dir has at most 254 characters, which leaves one for a file name.
  if (!tovi::is_folder(ds, *a) || new_dir.starts_with(old_dir) || ds.current.starts_with(old_dir) ||
      new_dir.size() + 1 > tovi::kPathMax) {
    return tovi::finish(s, tovi::kCncData);
  }
  // Every folder and file below keeps its place under the new name; a path
  // that would grow past the limit refuses the whole rename.
  const auto moved = [&](const std::string& p) { return new_dir + p.substr(old_dir.size()); };
  // Both length checks run before anything changes, so a refusal leaves the tree as it was.
  // Renaming "/A/" to "/C/D/" turns "/A/X/F" into "/C/D/X/F".
  for (const std::string& f : ds.folders) {
    if (f.starts_with(old_dir) && moved(f).size() > tovi::kPathMax + 1) return tovi::finish(s, tovi::kCncData);
  }
  for (const auto& [p, file] : ds.files) {
    if (p.starts_with(old_dir) && moved(p).size() > tovi::kPathMax) return tovi::finish(s, tovi::kCncData);
  }
  std::set<std::string> folders;
  for (const std::string& f : ds.folders) folders.insert(f.starts_with(old_dir) ? moved(f) : f);
  std::map<std::string, tovi_sim::CncDsFile> files;
  // The contents leave ds.files here, so nothing may return before the new map takes its place.
  for (auto& [p, file] : ds.files) files.emplace(p.starts_with(old_dir) ? moved(p) : p, std::move(file));
  ds.folders = std::move(folders);
  ds.files = std::move(files);
  tovi::cnc_log_write_locked(s, "f_cnc_dsrename", old_dir);
  tovi::cnc_log_write_locked(s, "f_cnc_dsrename", new_dir);
  return tovi::kCncOk;
}

// Both paths resolve against the current folder. An existing target is refused, not overwritten,
// and the copy keeps the stamp and comment.
extern "C" std::int16_t f_cnc_dscopyfile(const char* from, const char* to) {
  QV_CNC_CALL("f_cnc_dscopyfile", CallKind::kPlain, from, to);
  tovi::CncDataServer& ds = s.cnc.ds;
  const auto a = tovi::resolve(ds, from);
  const auto b = tovi::resolve(ds, to);
  if (!a || !b || !tovi::is_file(ds, *a) || !tovi::parent_exists(ds, *b) || tovi::is_folder(ds, *b) ||
      tovi::is_file(ds, *b)) {
    return tovi::finish(s, tovi::kCncData);
  }
  const tovi_sim::CncDsFile copy = ds.files.at(tovi::file_text(*a));
  ds.files.emplace(tovi::file_text(*b), copy);
  tovi::cnc_log_write_locked(s, "f_cnc_dscopyfile", tovi::file_text(*b));
  return tovi::kCncOk;
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

void cnc_ds_reset() {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.cnc.ds = tovi::CncDataServer();
}

// Adds the missing levels in turn: "/A/B/" inserts "/A/", then "/A/B/". Levels already there are
// no error.
bool cnc_ds_add_folder(const std::string& path) {
  if (!path.starts_with("/") || !path.ends_with("/")) return false;
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const auto parts = tovi::resolve(s.cnc.ds, path);
  if (!parts) return false;
  tovi::Parts walk;
  for (const std::string& p : *parts) {
    walk.push_back(p);
    // The parents of a file are in the set already, so this refusal comes before any new folder is
    // added.
    if (tovi::is_file(s.cnc.ds, walk)) return false;
    s.cnc.ds.folders.insert(tovi::folder_text(walk));
  }
  return true;
}

bool cnc_ds_set_file(const std::string& path, const CncDsFile& file) {
  // The path must start from the root, so the current folder has no say. A comment of 127
  // characters still fits the 128-byte field of put_entry with its closing zero.
  if (!path.starts_with("/") || path.ends_with("/") || file.comment.size() > tovi::kCommentMax) return false;
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const auto parts = tovi::resolve(s.cnc.ds, path);
  if (!parts || !tovi::parent_exists(s.cnc.ds, *parts) || tovi::is_folder(s.cnc.ds, *parts)) return false;
  s.cnc.ds.files[tovi::file_text(*parts)] = file;
  return true;
}

// Looks the text up without resolve, so only the exact key, such as "/A/F", is found. The copy
// returned stays valid once the lock is released.
std::optional<CncDsFile> cnc_ds_file(const std::string& path) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const auto it = s.cnc.ds.files.find(path);
  if (it == s.cnc.ds.files.end()) return std::nullopt;
  return it->second;
}

// An exact lookup too: "/A/" can be found, "/A" cannot.
bool cnc_ds_folder_exists(const std::string& path) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.cnc.ds.folders.contains(path);
}

std::string cnc_ds_current() {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.cnc.ds.current;
}

bool cnc_ds_set_capacity(std::int32_t kib) {
  if (kib < 0) return false;
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.cnc.ds.capacity = kib;
  return true;
}

}  // namespace tovi_sim
