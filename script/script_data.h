// script_data.h - the script data member and the script number lists.
#ifndef QV_SCRIPT_SCRIPT_DATA_H
#define QV_SCRIPT_SCRIPT_DATA_H

#include <cstdint>

#include "base/export.h"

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

extern "C" QV_EXPORT ScriptNumberLists SNumberList;

// List numbers of script_lists_load.
constexpr int kRbScriptList = 0;  // "RBScript.lst"
constexpr int kTmScriptList = 1;  // "TMScript.lst"

// Caches the data of every mruby script of "QVScript.Dat": 0, or -1 on a
// short read or a failed seek.
int script_cache_load();
// Reads a script number list into SNumberList: 0; 9999 when its count is 0;
// -2 when the member cannot be read; -9 for another list number.
int script_lists_load(int list);
// The cached image of that number, or null.
const ScriptCacheNode* script_cache_find(std::uint32_t number);
// The number when the list holds it; 9999 when not, when the list is empty
// or when number is 1000 or more; -9 for another list number.
int script_list_find(int list, int number);

#endif
