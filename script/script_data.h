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

#include "base/export.h"
#include "base/heap_containers.h"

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
// Reads a script number list into SNumberList: 0; 9999 when its count is 0
// or negative; -2 when the member cannot be read or a line is longer than
// 100 characters; -9 for another list number.
int script_lists_load(int list);
// The number when the list holds it; 9999 when not, when the list is empty
// or when number is 1000 or more; -9 for another list number.
int script_list_find(int list, int number);

// ---- object ids and text ids ----

// The value text of the entry name (name_length characters) in the section of
// the object number of "Obid%04X.lst", else "Objectid.lst": copied into value
// without a terminator, cut to value_size - 1 characters (the caller passes a
// zeroed buffer). 0 (also when no entry matches); -2 no member or a line too
// long; -9 no name or no buffer; -1 when the member ends inside the section.
int objectid_list_read(int object, const char* name, std::size_t name_length, char* value,
                       std::size_t value_size, int channel);
// Text ids: a new text of kTextIdSize bytes ("textid not found" when the id
// has no line), from "MLT00001.txt", or with current_language set from the
// current language's file; free it with script_text_free.
constexpr std::size_t kTextIdSize = 129;
char* textid_find(const char* id, int current_language, int channel);
// The text of LangCaption: textid_find when the id is given, the flag is 0
// or 1 and multi-language texts are on; else a new text " ".
char* lang_caption(const char* id, int current_language, int channel);
void script_text_free(char* text);

// ---- the member itself ----

// "QVScript.Dat" on an archive channel (scripts use their task index):
// script_file_open gives 0, or -1 with the channel closed; script_file_read
// copies up to count bytes from the read position and gives the count
// copied; script_file_seek moves the read position to an offset from the
// member's start: 0, or nonzero with the position unchanged;
// script_file_read_data gives the member's own bytes at the read position
// and moves past length of them, or null when fewer are left (valid until
// the channel is opened again or closed).
int script_file_open(int channel);
std::int32_t script_file_read(void* buffer, std::int32_t count, int channel);
int script_file_seek(std::int32_t offset, int channel);
const std::uint8_t* script_file_read_data(std::uint32_t length, int channel);
void script_file_close(int channel);

// Opens a member of the screen-data container on the channel: true, or
// false with the channel closed.
bool script_member_open(const char* member, int channel);

// Outcome of a lookup by number.
enum class ScriptFind { kFound, kNoMember, kEmpty, kNotFound, kDamaged };
// Looks script number up in "QVScript.Dat" on the archive channel and copies
// its data into *data: the member is opened and closed here. kDamaged when
// the entry's data does not lie inside the member.
ScriptFind script_data_find(int number, int channel, HeapVector<std::uint8_t>* data);
// 0 when an entry of that number exists, 3 otherwise.
int script_file_find(int number, int channel);

// A script was called while the screen data has no "QVScript.Dat" (no
// script work was made at power-on, so no script runs): the text goes to the
// host's log, once a power-on.
void script_member_missing_report(const char* text);

// The script number lists and the cached images freed.
void script_data_reset();

#endif
