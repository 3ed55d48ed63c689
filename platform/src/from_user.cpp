// from_user.cpp - the F-ROM's user files: listed, inspected and read one
// open file at a time. The screen-data container is not among them.
#include <algorithm>
#include <cstring>

#include "sim.h"

namespace tovi {
namespace {

constexpr std::int32_t kFail = -1;
constexpr std::size_t kEntry = 32;
constexpr std::size_t kEntryName = 16;

// The sync point and an injected fault (lock taken by the caller).
std::int32_t injected(Sim& s, const char* name) { return call_fault(s.services, s.elapsed, name); }

int find_file(const Sim& s, const char* name) {
  if (name == nullptr) return -1;
  const auto& files = s.services.from_files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const FromUserFile* open_file(const Sim& s) {
  return s.services.from_open < 0 ? nullptr
                                  : &s.services.from_files[static_cast<std::size_t>(s.services.from_open)];
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

#define QV_FROM_CALL(name)                                              \
  Sim& s = tovi::sim();                                                 \
  s.sync_point(name, CallKind::kPlain);                                 \
  std::lock_guard lk(s.mu);                                             \
  if (const std::int32_t injected = tovi::injected(s, name)) return injected

// Opens a user file for reading (mode "r" or "rb").
extern "C" int32_t f_aux_from_open(const char* name, const char* mode) {
  QV_FROM_CALL("f_aux_from_open");
  const int i = tovi::find_file(s, name);
  if (i < 0 || mode == nullptr || mode[0] != 'r') return tovi::kFail;
  s.services.from_open = i;
  s.services.from_pos = 0;
  return 0;
}

extern "C" int32_t f_aux_from_close(void) {
  QV_FROM_CALL("f_aux_from_close");
  if (s.services.from_open < 0) return tovi::kFail;
  s.services.from_open = -1;
  return 0;
}

// Selects the F-ROM area by name: "USER" (or an empty name) is the only one.
extern "C" int32_t f_aux_from_select(const char* name) {
  QV_FROM_CALL("f_aux_from_select");
  if (name == nullptr || (name[0] != '\0' && std::strcmp(name, "USER") != 0)) return tovi::kFail;
  return 0;
}

// Moves the read position of the open file (origin 0 start, 1 here, 2 end).
extern "C" int32_t f_aux_from_moveptr(int32_t offset, int32_t origin) {
  QV_FROM_CALL("f_aux_from_moveptr");
  const tovi::FromUserFile* f = tovi::open_file(s);
  if (f == nullptr || origin < 0 || origin > 2) return tovi::kFail;
  const std::int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<std::int64_t>(s.services.from_pos)
                                                          : static_cast<std::int64_t>(f->content.size());
  const std::int64_t to = base + offset;
  if (to < 0 || to > static_cast<std::int64_t>(f->content.size())) return tovi::kFail;
  s.services.from_pos = static_cast<std::size_t>(to);
  return 0;
}

// n bytes of the open file: 0, or -1 when fewer were left (those are given).
extern "C" int32_t f_aux_from_read(char* buffer, int32_t n) {
  QV_FROM_CALL("f_aux_from_read");
  const tovi::FromUserFile* f = tovi::open_file(s);
  if (f == nullptr || n < 0 || (n > 0 && buffer == nullptr)) return tovi::kFail;
  const std::size_t left = f->content.size() - s.services.from_pos;
  const std::size_t k = std::min(left, static_cast<std::size_t>(n));
  std::memcpy(buffer, f->content.data() + s.services.from_pos, k);
  s.services.from_pos += k;
  return k == static_cast<std::size_t>(n) ? 0 : tovi::kFail;
}

extern "C" int32_t f_aux_from_getdir(void* entries, int32_t* count) {
  QV_FROM_CALL("f_aux_from_getdir");
  if (count == nullptr) return 2;
  const auto& files = s.services.from_files;
  if (entries == nullptr) {
    *count = static_cast<std::int32_t>(files.size());
    return 0;
  }
  const std::size_t n = std::min(files.size(), static_cast<std::size_t>(std::max(*count, 0)));
  auto* out = static_cast<unsigned char*>(entries);
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char* e = out + i * tovi::kEntry;
    std::memset(e, 0, tovi::kEntry);
    std::memcpy(e, files[i].name.data(), std::min(files[i].name.size(), tovi::kEntryName - 1));
    const std::uint32_t size = static_cast<std::uint32_t>(files[i].content.size());
    const std::uint32_t attribute = static_cast<std::uint32_t>(files[i].attribute);
    for (int b = 0; b < 4; ++b) {
      e[16 + b] = static_cast<unsigned char>(size >> (8 * b));
      e[20 + b] = static_cast<unsigned char>(attribute >> (8 * b));
    }
  }
  *count = tovi::claimed_count(s.services, "f_aux_from_getdir", static_cast<std::int32_t>(n));
  return 0;
}

extern "C" int32_t f_aux_from_getinfo(const char* name) {
  QV_FROM_CALL("f_aux_from_getinfo");
  const int i = tovi::find_file(s, name);
  if (i < 0) return tovi::kFail;
  return static_cast<std::int32_t>(s.services.from_files[static_cast<std::size_t>(i)].content.size());
}

extern "C" int32_t f_aux_from_getc(void) {
  QV_FROM_CALL("f_aux_from_getc");
  const tovi::FromUserFile* f = tovi::open_file(s);
  if (f == nullptr || s.services.from_pos >= f->content.size()) return tovi::kFail;
  return static_cast<unsigned char>(f->content[s.services.from_pos++]);
}

// A line of the open file (its '\n' kept), at most n - 1 bytes, ended by a
// zero byte: 0, or -1 at the end of the file.
extern "C" int32_t f_aux_from_gets(char* buffer, int32_t n) {
  QV_FROM_CALL("f_aux_from_gets");
  const tovi::FromUserFile* f = tovi::open_file(s);
  if (f == nullptr || buffer == nullptr || n < 1 || s.services.from_pos >= f->content.size()) {
    return tovi::kFail;
  }
  std::size_t k = 0;
  while (k + 1 < static_cast<std::size_t>(n) && s.services.from_pos < f->content.size()) {
    const char c = f->content[s.services.from_pos++];
    buffer[k++] = c;
    if (c == '\n') break;
  }
  buffer[k] = '\0';
  return 0;
}

#undef QV_FROM_CALL

namespace tovi_sim {

void from_add_user_file(const std::string& name, const std::string& content,
                        std::int32_t attribute) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  for (auto& f : s.services.from_files) {
    if (f.name == name) {
      f.content = content;
      f.attribute = attribute;
      return;
    }
  }
  s.services.from_files.push_back({name, content, attribute});
}

}  // namespace tovi_sim
