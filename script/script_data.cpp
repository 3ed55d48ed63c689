// script_data.cpp - "QVScript.Dat" lookups, the start-up cache of mruby images
// and the script number lists "RBScript.lst" and "TMScript.lst".
#include "script/script_data.h"

#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/byte_order.h"
#include "base/heap_containers.h"
#include "base/line_scan.h"
#include "base/script_status.h"
#include "tovi.h"

ScriptNumberLists SNumberList = {};
ScriptCacheNode* g_pScriptCacheList = nullptr;

namespace {

constexpr int kCacheChannel = 0;
constexpr int kListChannel = 0;
constexpr int kListFieldsPerLine = 20;
constexpr int kListFieldWidth = 5;
constexpr int kListFieldDigits = 4;
constexpr int kListLineMax = 100;
constexpr int kListEndOfLine = 9999;
constexpr int kListNotFound = 9999;
constexpr char kRbListMember[] = "RBScript.lst";
constexpr char kTmListMember[] = "TMScript.lst";

// Set once a call without "QVScript.Dat" was reported.
bool member_missing_reported = false;

struct ScriptHeader {
  std::uint16_t number;
  std::uint32_t offset;
  std::uint32_t length;
};

bool script_read_count(int channel, std::uint16_t* count) {
  std::uint8_t b[2];
  if (script_file_read(b, 2, channel) != 2) return false;
  *count = le_u16(b);
  return true;
}

bool script_read_header(int channel, ScriptHeader* h) {
  std::uint8_t b[kScriptHeaderSize];
  if (script_file_read(b, kScriptHeaderSize, channel) !=
      static_cast<std::int32_t>(kScriptHeaderSize)) {
    return false;
  }
  h->number = le_u16(b);
  h->offset = le_u32(b + 2);
  h->length = le_u32(b + 6);
  return true;
}

// True when the data of h lies inside the member and starts at or after
// `from`, the end of its header: every step of a walk then moves forward,
// so a walk ends and no byte of the member is copied twice.
bool script_entry_placed(const ScriptHeader& h, std::uint32_t from, int channel) {
  const std::uint64_t size = static_cast<std::uint64_t>(archive_member_size(channel));
  return h.offset >= from && static_cast<std::uint64_t>(h.offset) + h.length <= size;
}

// Seeks to the header after h and moves *at there: false when h is not
// placed forward inside the member (or past the signed 32-bit range of the
// archive).
bool script_seek_next(const ScriptHeader& h, int channel, std::uint32_t* at) {
  const std::uint64_t next = static_cast<std::uint64_t>(h.offset) + h.length;
  if (!script_entry_placed(h, *at, channel) || next > 0x7FFFFFFF) return false;
  if (script_file_seek(static_cast<std::int32_t>(next), channel) != 0) return false;
  *at = static_cast<std::uint32_t>(next);
  return true;
}

// The data of h in the member's bytes, or null when it is not placed
// forward inside the member.
const std::uint8_t* script_entry_data(const ScriptHeader& h, std::uint32_t from, int channel) {
  if (!script_entry_placed(h, from, channel) ||
      script_file_seek(static_cast<std::int32_t>(h.offset), channel) != 0) {
    return nullptr;
  }
  return script_file_read_data(h.length, channel);
}

// Walks every header of the member open on channel 0 and caches the mruby
// entries at the end of the list: 0, or -1.
int cache_walk() {
  ScriptCacheNode** tail = &g_pScriptCacheList;
  while (*tail != nullptr) tail = &(*tail)->next;
  std::uint16_t count = 0;
  if (!script_read_count(kCacheChannel, &count)) return -1;
  std::uint32_t at = 2;  // the end of the header just read
  for (std::uint16_t i = 0; i < count; ++i) {
    ScriptHeader h;
    if (!script_read_header(kCacheChannel, &h)) return -1;
    at += kScriptHeaderSize;
    if (h.number >= 1000) {
      const std::uint8_t* data = script_entry_data(h, at, kCacheChannel);
      if (data == nullptr) return -1;
      auto* node = static_cast<ScriptCacheNode*>(checked_calloc(1, sizeof(ScriptCacheNode)));
      node->number = h.number;
      node->length = h.length;
      node->image = static_cast<std::uint8_t*>(checked_malloc(h.length > 0 ? h.length : 1));
      std::memcpy(node->image, data, h.length);
      *tail = node;
      tail = &node->next;
    }
    if (!script_seek_next(h, kCacheChannel, &at)) return -1;
  }
  return 0;
}

const char* list_member(int list) {
  if (list == kRbScriptList) return kRbListMember;
  if (list == kTmScriptList) return kTmListMember;
  return nullptr;
}

// Reads one list line of up to 20 five-character fields into numbers (at
// most room of them): the count stored; a field of 9999 ends the line.
int list_parse_line(const char* line, std::uint16_t* numbers, int room) {
  const std::size_t len = std::strlen(line);
  int stored = 0;
  for (int f = 0; f < kListFieldsPerLine && stored < room; ++f) {
    const std::size_t at = static_cast<std::size_t>(f) * kListFieldWidth;
    if (at >= len) break;
    char digits[kListFieldDigits + 1] = {};
    std::memcpy(digits, line + at, len - at < kListFieldDigits ? len - at : kListFieldDigits);
    const int n = std::atoi(digits);
    if (n == kListEndOfLine) break;
    numbers[stored++] = static_cast<std::uint16_t>(n);
  }
  return stored;
}

}  // namespace

bool script_member_open(const char* member, int channel) {
  if (archive_open_member(ZelDatFile, member, channel) == kArchiveOk) return true;
  // A failed open leaves the container of the channel open: close it too.
  archive_close(channel);
  return false;
}

// ---- the script data member on a channel ----

int script_file_open(int channel) {
  return script_member_open(kScriptDataMember, channel) ? 0 : -1;
}

std::int32_t script_file_read(void* buffer, std::int32_t count, int channel) {
  return archive_read(buffer, count, channel);
}

int script_file_seek(std::int32_t offset, int channel) {
  return archive_seek(offset, 0, channel);
}

const std::uint8_t* script_file_read_data(std::uint32_t length, int channel) {
  const std::uint8_t* data = archive_cur_ptr(channel);
  if (data == nullptr || length > 0x7FFFFFFF) return nullptr;
  // Moving past the data refuses a length that runs past the member's end.
  if (archive_seek(static_cast<std::int32_t>(length), 1, channel) != 0) return nullptr;
  return data;
}

void script_file_close(int channel) { archive_close(channel); }

// ---- lookups ----

ScriptFind script_data_find(int number, int channel, HeapVector<std::uint8_t>* data) {
  if (script_file_open(channel) != 0) return ScriptFind::kNoMember;
  ScriptFind result = ScriptFind::kNotFound;
  std::uint16_t count = 0;
  if (!script_read_count(channel, &count) || count == 0) {
    result = ScriptFind::kEmpty;
  } else {
    const int walk = count < kScriptLookupHeaders ? count : kScriptLookupHeaders;
    std::uint32_t at = 2;  // the end of the header just read
    for (int i = 0; i < walk; ++i) {
      ScriptHeader h;
      if (!script_read_header(channel, &h)) break;
      at += kScriptHeaderSize;
      if (h.number == number) {
        // The bytes are copied out before the close: a member inflated by
        // the decompression hook lives in the channel's buffer, which the
        // next open on the channel (a nested run) replaces.
        const std::uint8_t* in_place = script_entry_data(h, at, channel);
        result = ScriptFind::kDamaged;
        if (in_place != nullptr) {
          data->assign(in_place, in_place + h.length);
          result = ScriptFind::kFound;
        }
        break;
      }
      if (!script_seek_next(h, channel, &at)) break;
    }
  }
  script_file_close(channel);
  return result;
}

int script_file_find(int number, int channel) {
  HeapVector<std::uint8_t> data;
  return script_data_find(number, channel, &data) == ScriptFind::kFound ? 0 : 3;
}

// ---- start-up cache ----

int script_cache_load() {
  if (script_file_open(kCacheChannel) != 0) return 0;
  const int result = cache_walk();
  script_file_close(kCacheChannel);
  return result;
}

const ScriptCacheNode* script_cache_find(std::uint32_t number) {
  for (const ScriptCacheNode* n = g_pScriptCacheList; n != nullptr; n = n->next) {
    if (n->number == number) return n;
  }
  return nullptr;
}

// ---- script number lists ----

int script_lists_load(int list) {
  const char* member = list_member(list);
  if (member == nullptr) return -9;
  if (!script_member_open(member, kListChannel)) return -2;
  char line[kListLineMax + 2];
  // The count is read whole (a number too wide for int is not its low bits).
  std::int64_t wide = 0;
  if (archive_read_line(line, sizeof line, kListChannel) == 0 && !LineScan(line).number(&wide)) wide = 0;
  // A negative count reads as an empty list.
  if (wide < 0) wide = 0;
  if (wide == 0 || wide > 0xFFFF) {
    archive_close(kListChannel);
    return wide == 0 ? kListNotFound : -2;
  }
  const int count = static_cast<int>(wide);
  auto* numbers = static_cast<std::uint16_t*>(checked_calloc(static_cast<std::size_t>(count),
                                                             sizeof(std::uint16_t)));
  std::uint16_t& stored_count = list == kRbScriptList ? SNumberList.rb_count : SNumberList.tm_count;
  (list == kRbScriptList ? SNumberList.rb_numbers : SNumberList.tm_numbers) = numbers;
  stored_count = static_cast<std::uint16_t>(count);
  int result = 0;
  int stored = 0;
  const int lines = (count + kListFieldsPerLine - 1) / kListFieldsPerLine;
  for (int i = 0; i < lines; ++i) {
    if (archive_read_line(line, sizeof line, kListChannel) != 0) break;
    const std::size_t len = std::strlen(line);
    const bool ended = len > 0 && line[len - 1] == '\n';
    if (len - (ended ? 1 : 0) > static_cast<std::size_t>(kListLineMax)) {
      result = -2;
      break;
    }
    if (ended) line[len - 1] = '\0';
    stored += list_parse_line(line, numbers + stored, count - stored);
  }
  archive_close(kListChannel);
  return result;
}

int script_list_find(int list, int number) {
  if (list != kRbScriptList && list != kTmScriptList) return -9;
  if (number >= 1000) return kListNotFound;
  const bool rb = list == kRbScriptList;
  const std::uint16_t count = rb ? SNumberList.rb_count : SNumberList.tm_count;
  const std::uint16_t* numbers = rb ? SNumberList.rb_numbers : SNumberList.tm_numbers;
  if (numbers == nullptr) return kListNotFound;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (numbers[i] == number) return number;
  }
  return kListNotFound;
}

void script_member_missing_report(const char* text) {
  if (member_missing_reported) return;
  member_missing_reported = true;
  script_error_report(text);
}

void script_data_reset() {
  member_missing_reported = false;
  free_and_clear(SNumberList.rb_numbers, SNumberList.tm_numbers);
  SNumberList = {};
  while (ScriptCacheNode* node = g_pScriptCacheList) {
    g_pScriptCacheList = node->next;
    f_free(node->image);
    f_free(node);
  }
}
