// script_data.h - the script data member "QVScript.Dat", the start-up cache of
// the mruby images and the script number lists.
//
// "QVScript.Dat" (little-endian): u16 count, then per entry a 10-byte header
// {u16 number, u32 data offset, u32 data length} followed by the data; the
// next header lies at data offset + data length.
#ifndef QV_SCRIPT_SCRIPT_DATA_H
#define QV_SCRIPT_SCRIPT_DATA_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/export.h"

constexpr char kScriptDataMember[] = "QVScript.Dat";
constexpr std::size_t kScriptHeaderSize = 10;
// Lookups by number stop after this many headers.
constexpr int kScriptLookupHeaders = 1000;

// The two script number lists (numbers minus 1000). Zeroed at power-on
// before the lists are read.
struct ScriptNumberLists {
  std::uint16_t rb_count;
  std::uint16_t tm_count;
  std::uint16_t* rb_numbers;
  std::uint16_t* tm_numbers;
};

// A cached mruby image: a copy of the entry's data and its length.
struct ScriptCacheNode {
  std::uint32_t number;
  std::uint8_t* image;
  std::uint32_t length;
  ScriptCacheNode* next;
};

extern "C" {
QV_EXPORT extern ScriptNumberLists SNumberList;
// The cached images in the order of the member.
QV_EXPORT extern ScriptCacheNode* g_pScriptCacheList;
}

// List numbers of script_lists_load.
constexpr int kRbScriptList = 0;  // "RBScript.lst"
constexpr int kTmScriptList = 1;  // "TMScript.lst"

// Caches the data of every mruby script of "QVScript.Dat": 0, or -1 on a
// short read, a failed seek or a length past the member's end. A missing
// member leaves the cache empty (0).
int script_cache_load();
// The cached image of that number, or null.
const ScriptCacheNode* script_cache_find(std::uint32_t number);
// Reads a script number list into SNumberList: 0; 9999 when its count is 0;
// -2 when the member cannot be read or a line is longer than 100
// characters; -9 for another list number.
int script_lists_load(int list);
// The number when the list holds it; 9999 when not, when the list is empty
// or when number is 1000 or more; -9 for another list number.
int script_list_find(int list, int number);

// ---- the member itself ----

// Outcome of a lookup by number.
enum class ScriptFind { kFound, kNoMember, kEmpty, kNotFound, kDamaged };
// Looks script number up in "QVScript.Dat" on the archive channel and copies
// its data into *data: the member is opened and closed here. kDamaged when
// the entry's data does not lie inside the member.
ScriptFind script_data_find(int number, int channel, std::vector<std::uint8_t>* data);
// 0 when an entry of that number exists, 3 otherwise.
int script_file_find(int number, int channel);

#endif
