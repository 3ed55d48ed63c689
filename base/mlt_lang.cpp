// mlt_lang.cpp - multi-language texts of the screen data.
#include "base/mlt_lang.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/text_conv.h"
#include "tovi.h"

// Reads a table of languages from the management member, keeps the index table and text members of
// one language in memory, and finds texts in them. ReadMltLngMg has to succeed before a switch can
// load anything, because each load takes its member names and sizes from that table. A switch
// picks a language by CNC parameter or PMC byte, frees the former language and loads the new one.
// A text then takes two steps: mlt_text_index gives its offset, and mlt_text_lookup splits the
// entry there into lines. The line texts point into the loaded members, so they end with the next
// switch or reset.
std::uint8_t MltLangFlag = 0;
std::int16_t NowIdx = -1;
std::uint8_t ChCode = 0;
MltLngMgHdr* pMltLngMg = nullptr;

namespace {

// The memfile functions work on this channel too, so no load may run while a member is being read
// through them.
constexpr int kChannel = 0;
constexpr int kLineSize = 128;  // line buffer of the management member
constexpr int kReadError = 3;
// mlt_text_index gives this when it has no entry for a number, and the index table can hold it as
// well; parse_entry refuses it in both cases.
constexpr std::uint16_t kNoEntry = 0xFFFF;

// Text entries: a second byte 0xFF marks a count of lines; 0x0C after a
// line's position introduces its colour digit and one more byte.
constexpr std::uint8_t kMultiLineMark = 0xFF;
constexpr std::uint8_t kColourMark = 0x0C;

// A loaded text member.
struct TextSlot {
  // The range of text numbers is inclusive at both ends and compared as signed 16-bit values.
  std::int16_t first = 0;
  std::int16_t last = 0;
  std::uint8_t* data = nullptr;  // null ends the slot list
  std::uint32_t size = 0;
};

// The current language's index table and text members.
struct LoadedLang {
  std::uint8_t* index = nullptr;  // index_count 16-bit little-endian entries
  std::int32_t index_count = 0;
  std::array<TextSlot, kMltTextSlots> slots{};
};
LoadedLang loaded;

constexpr char kEmptyText[] = "";

// The common guard of the accessors: without a table, or with a language out of range, it gives
// null and they answer 0 or an empty text.
const MltLngRow* row_at(int lang) {
  if (pMltLngMg == nullptr || lang < 0 || lang >= pMltLngMg->lang_count) return nullptr;
  return &pMltLngMg->rows[lang];
}

const MltLngFileRow* file_at(int lang, int file) {
  const MltLngRow* row = row_at(lang);
  if (row == nullptr || file < 0 || file >= row->file_count) return nullptr;
  return &row->files[file];
}

// ---- the management member ----

void free_header(MltLngMgHdr* hdr) {
  if (hdr == nullptr) return;
  if (hdr->rows != nullptr) {
    // Also used on a table whose reading stopped midway: the rows were allocated zeroed, so a
    // language not reached has null files.
    for (int i = 0; i < hdr->lang_count; ++i) f_free(hdr->rows[i].files);
    f_free(hdr->rows);
  }
  f_free(hdr);
}

bool read_line(char (&line)[kLineSize]) {
  return archive_read_line(line, kLineSize, kChannel) == 0;
}

// A counted allocation of rows from the member: a negative count is none.
std::int16_t count_or_zero(std::int16_t n) { return n < 0 ? 0 : n; }

// Line 1 of a language: the quoted name anywhere in the line, then
// "%ld %hd %hd %hd %ld %s %c" over the line with the quoted part blanked. A
// field that is not there ends the scan (it and the later fields keep 0).
bool scan_language_line(char* line, MltLngRow* row) {
  // Example: "English" 100 0 2 1 0 EN J gives the name English, param_no 100, line1_word 0,
  // select_value 2, file_count 1, line1_long 0, code EN and charset J.
  char* open = std::strchr(line, '"');
  char* close = open != nullptr ? std::strchr(open + 1, '"') : nullptr;
  if (close == nullptr) return false;
  *close = '\0';
  copy_text(row->name, sizeof row->name, open + 1);
  // The blanks also replace the NUL just put on the closing quote. With it left in place the scan
  // would end there and lose the fields behind the name.
  std::fill(open, close + 1, ' ');

  LineScan scan(line);
  char letter[2] = {};
  scan.number_narrowed(&row->param_no);
  scan.number_narrowed(&row->line1_word);
  scan.number_narrowed(&row->select_value);
  scan.number_narrowed(&row->file_count);
  scan.number_narrowed(&row->line1_long);
  scan.word(row->code, sizeof row->code);
  scan.word(letter, sizeof letter);  // "%c": the first character of the next word
  // With no letter on the line this is 0, which mlt_charset_code takes as Japanese.
  row->charset = letter[0];
  return true;
}

// The lines of one language (row zeroed).
int read_language(MltLngRow* row) {
  char line[kLineSize];
  if (!read_line(line) || !scan_language_line(line, row)) return kReadError;

  if (!read_line(line)) return kReadError;
  LineScan scan(line);
  scan.word(row->index_name, sizeof row->index_name);
  scan.number_narrowed(&row->index_count);
  scan.number_narrowed(&row->line2_word);
  // Made non-negative here because mlt_index_load derives the byte length of the index table from
  // it.
  row->index_count = count_or_zero(row->index_count);

  // The count came from the language's first line. It must be clamped before the cast to size_t,
  // where a negative value would become a huge allocation.
  row->file_count = count_or_zero(row->file_count);
  row->files = static_cast<MltLngFileRow*>(
      checked_calloc(static_cast<std::size_t>(row->file_count), sizeof(MltLngFileRow)));
  for (int k = 0; k < row->file_count; ++k) {
    // The rows allocated so far stay attached to the language; ReadMltLngMg releases them with the
    // whole table.
    if (!read_line(line)) return kReadError;
    MltLngFileRow& f = row->files[k];
    LineScan fs(line);
    fs.word(f.name, sizeof f.name);
    fs.number_narrowed(&f.size);
    fs.number_narrowed(&f.first_id);
    fs.number_narrowed(&f.last_id);
  }
  return 0;
}

// The whole member from the open channel into hdr (zeroed).
int read_member(MltLngMgHdr* hdr) {
  char line[kLineSize];
  if (!read_line(line)) return kReadError;
  LineScan scan(line);
  scan.number_narrowed(&hdr->lang_count);
  scan.number_narrowed(&hdr->select_source);
  scan.number_narrowed(&hdr->pmc_type);
  scan.number_narrowed(&hdr->pmc_address);
  hdr->lang_count = count_or_zero(hdr->lang_count);
  hdr->rows = static_cast<MltLngRow*>(
      checked_calloc(static_cast<std::size_t>(hdr->lang_count), sizeof(MltLngRow)));
  for (int i = 0; i < hdr->lang_count; ++i) {
    const int r = read_language(&hdr->rows[i]);
    if (r != 0) return r;
  }
  return 0;
}

// ---- loading ----

// Opens a member of the screen data on the channel; on failure the channel
// is closed and the archive code given.
std::int16_t open_member(const char* name) {
  const std::int16_t r = archive_open_member(ZelDatFile, name, kChannel);
  if (r != kArchiveOk) archive_close(kChannel);
  return r;
}

// The character set's code and text mode, and the CNC language.
void set_charset(int lang) {
  // The language is passed in because NowIdx still holds the former one while a load runs.
  ChCode = static_cast<std::uint8_t>(mlt_charset_code(lang));
  f_crt_setmode(kCrtModeDefault);
  cnvncmsg.crt_char_mode = kCrtModeDefault;
  // Only these three character sets have a text mode of their own; the others stay in the default
  // mode.
  switch (ChCode) {
    case kChCodeSimplifiedChinese:
      cnvncmsg.crt_char_mode = kCrtModeCharsetC;
      break;
    case kChCodeRussian:
      cnvncmsg.crt_char_mode = kCrtModeCharsetR;
      break;
    case kChCodeTurkish:
      cnvncmsg.crt_char_mode = kCrtModeCharsetT;
      break;
    default:
      break;
  }
  f_crt_setmode(static_cast<std::uint16_t>(cnvncmsg.crt_char_mode));
  std::uint8_t buffer[kCncLangBufferSize] = {};
  cnc_lang_mode_select(buffer);
}

// Gives 1 when one language replaced another, 0 when the language was current already or is the
// first one loaded, and -1 when a load failed. From NowIdx -1, a switch to 2 gives 0; a switch
// from 2 to 0 then gives 1.
int switch_to(int lang) {
  if (NowIdx != -1 && lang == NowIdx) return 0;
  if (NowIdx != -1) {
    mlt_index_free();
    mlt_texts_free();
  }
  if (mlt_index_load(lang) != 0 || mlt_texts_load(lang) != 0) {
    // Nothing of the new language stays: texts are not found until a later
    // switch succeeds.
    mlt_index_free();
    mlt_texts_free();
    return -1;
  }
  const std::int16_t old = NowIdx;
  // Set only after both loads succeeded, so that a new index never stands for a half-loaded
  // language.
  NowIdx = static_cast<std::int16_t>(lang);
  return old != -1 ? 1 : 0;
}

// ---- texts ----

const TextSlot* find_slot(int n) {
  // The number is cut to 16 bits and read as signed, to match the ranges: 0x8005 is searched as
  // -32763. When ranges overlap, the first slot wins.
  const auto id = static_cast<std::int16_t>(n);
  for (const TextSlot& s : loaded.slots) {
    if (s.data == nullptr) break;
    if (id >= s.first && id <= s.last) return &s;
  }
  return nullptr;
}

// The lines of the entry at offset of text n, every byte inside its member;
// -1 when the entry is not there whole or has more lines than fit.
int parse_entry(int n, std::uint16_t offset, MltTextLine* lines) {
  const TextSlot* slot = find_slot(n);
  if (slot == nullptr || offset == kNoEntry || offset >= slot->size) return -1;
  const std::uint8_t* d = slot->data;
  const std::uint32_t size = slot->size;
  std::uint32_t pos = offset;
  int count = 1;
  // In an entry without a count this byte is the high byte of x, so such an entry cannot start at
  // an x from -256 to -1.
  if (pos + 1 < size && d[pos + 1] == kMultiLineMark) {
    count = d[pos];
    pos += 2;
  }
  // An entry of no line gives the one empty line too, so that out[0] always
  // holds a line for the callers that take the first.
  if (count == 0 || count > std::min(ScreenRow, kMltTextLinesMax)) return -1;
  // Example: an entry at offset 10 starts with 2 and 0xFF, so two lines follow from 12. The first
  // has x at 12, y at 14 and its text at 16; if that is "AB", its NUL is at 18 and the second line
  // starts at 19. With a colour mark at 16, the digit is at 17, the byte at 18 is skipped and the
  // text starts at 19.
  for (int i = 0; i < count; ++i) {
    std::uint32_t text = pos + 4;
    // This one check also covers the four position bytes before the text, which are read next.
    if (text >= size) return -1;
    MltTextLine& line = lines[i];
    line.x = le_i16(d + pos);
    line.y = le_i16(d + pos + 2);
    // 255 remains when the line has no colour mark.
    line.colour = 255;
    if (d[text] == kColourMark) {
      if (pos + 5 >= size) return -1;
      line.colour = static_cast<std::uint8_t>(d[pos + 5] - '0');
      text = pos + 7;
      if (text >= size) return -1;
    }
    // The NUL has to lie inside the member, since callers get the text as a C string without a
    // length.
    const void* end = std::memchr(d + text, 0, size - text);
    if (end == nullptr) return -1;
    line.text = reinterpret_cast<const char*>(d + text);
    pos = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(end) - d) + 1;
  }
  return count;
}

}  // namespace

// ---- reading and switching ----

int ReadMltLngMg() {
  const std::int16_t open = open_member(kMltLngMgMember);
  if (open != kArchiveOk) return open;
  auto* hdr = static_cast<MltLngMgHdr*>(checked_calloc(1, sizeof(MltLngMgHdr)));
  // The new table is built beside the old one, which is replaced only after a complete read. A
  // failure therefore leaves pMltLngMg as it was.
  const int r = read_member(hdr);
  archive_close(kChannel);
  if (r != 0) {
    free_header(hdr);
    return r;
  }
  free_header(pMltLngMg);
  pMltLngMg = hdr;
  return 0;
}

void set_mlt_lang_flag(int flag) { MltLangFlag = static_cast<std::uint8_t>(flag); }

int mlt_lang_switch_param() { return switch_to(mlt_lang_index_by_param()); }

int mlt_lang_switch_pmc() { return switch_to(mlt_lang_index_by_pmc()); }

int mlt_lang_index_by_pmc() {
  const int count = mlt_lang_count();
  // A count of 0 also covers the missing table, so pMltLngMg can be used below without a test.
  if (count == 0) return 0;
  PmcBlock<1> blk{};
  // When the PMC read fails the value stays 0, and a language with select value 0 is chosen as if
  // the byte held it.
  int value = 0;
  if (call_pmc_rdpmcrng(pMltLngMg->pmc_type, kPmcDataByte, pMltLngMg->pmc_address,
                        pMltLngMg->pmc_address, kPmcBlockByteLength, &blk) == 0) {
    value = blk.data[0];
  }
  int fallback = 0;
  // The first equal select value wins; a row with -1 serves when none is equal. With select values
  // 0, -1 and 5, a byte of 5 gives language 2 and a byte of 7 gives language 1.
  for (int i = 0; i < count; ++i) {
    const std::int16_t v = pMltLngMg->rows[i].select_value;
    if (v == value) return i;
    if (v == -1) fallback = i;
  }
  return fallback;
}

int mlt_lang_index_by_param() {
  const int count = mlt_lang_count();
  int fallback = 0;
  // Each language names its own parameter, so one is read per row until a value matches; the order
  // of the rows is their priority.
  for (int i = 0; i < count; ++i) {
    const MltLngRow& row = pMltLngMg->rows[i];
    if (row.param_no == -1) {
      fallback = i;
      continue;
    }
    std::uint8_t value = 0;  // 0 when the parameter cannot be read
    cnc_param_byte_retry(row.param_no, &value);
    if (row.select_value == value) return i;
  }
  return fallback;
}

// Finds the row marked -1 in the field that belongs to the selection source, without reading the
// CNC or the PMC. Language 0 serves when no row is marked or the source is neither of the two.
int mlt_default_lang_index() {
  const int count = mlt_lang_count();
  const int source = mlt_get_select_source();
  for (int i = 0; i < count; ++i) {
    const MltLngRow& row = pMltLngMg->rows[i];
    if (source == kMltSelectByParam && row.param_no == -1) return i;
    if (source == kMltSelectByPmc && row.select_value == -1) return i;
  }
  return 0;
}

int mlt_current_lang_index() { return NowIdx == -1 ? mlt_default_lang_index() : NowIdx; }

// Exactly 1 turns the current language on; with any other flag value, items use language 0.
int mlt_item_lang_index() { return MltLangFlag == 1 ? mlt_current_lang_index() : 0; }

int mlt_index_load(int lang) {
  mlt_index_free();
  const MltLngRow* row = row_at(lang);
  if (row == nullptr) return kReadError;
  const std::int16_t open = open_member(row->index_name);
  if (open != kArchiveOk) return open;
  // Two bytes an entry: 300 entries need 600 bytes.
  const std::int32_t bytes = 2 * std::int32_t{row->index_count};
  auto* table = static_cast<std::uint8_t*>(checked_malloc(static_cast<std::size_t>(bytes)));
  int result = 0;
  // A table shorter than the management member announced is dropped whole, since lookups are
  // checked against index_count alone.
  if (archive_read(table, bytes, kChannel) < bytes) {
    f_free(table);
    result = kReadError;
  } else {
    loaded.index = table;
    loaded.index_count = row->index_count;
  }
  archive_close(kChannel);
  // Part of the index load, so loading an index without switch_to changes the text mode as well.
  set_charset(lang);
  return result;
}

int mlt_texts_load(int lang) {
  mlt_texts_free();
  const MltLngRow* row = row_at(lang);
  if (row == nullptr) return kReadError;
  // Files beyond the slot count are not loaded, and their texts are not found.
  const int files = std::min<int>(row->file_count, kMltTextSlots);
  for (int k = 0; k < files; ++k) {
    const MltLngFileRow& f = row->files[k];
    const std::int16_t open = open_member(f.name);
    if (open != kArchiveOk) {
      // All or nothing: the members loaded before this one are released too. open_member has
      // already closed the channel.
      mlt_texts_free();
      return open;
    }
    TextSlot& slot = loaded.slots[static_cast<std::size_t>(k)];
    slot.first = f.first_id;
    slot.last = f.last_id;
    if (f.size == 0) continue;
    auto* data = static_cast<std::uint8_t*>(checked_malloc(f.size));
    if (archive_read(data, f.size, kChannel) < f.size) {
      f_free(data);
      archive_close(kChannel);
      mlt_texts_free();
      return kReadError;
    }
    // Set only after the full read, so a slot never points to a partly filled buffer.
    slot.data = data;
    slot.size = f.size;
  }
  archive_close(kChannel);
  return 0;
}

// Clearing the pointer and count makes a repeated call harmless, which the loads and switch_to
// rely on when they free again.
void mlt_index_free() {
  if (loaded.index != nullptr) f_free(loaded.index);
  loaded.index = nullptr;
  loaded.index_count = 0;
}

void mlt_texts_free() {
  for (TextSlot& slot : loaded.slots) {
    if (slot.data != nullptr) f_free(slot.data);
    slot = TextSlot{};
  }
}

// ---- texts ----

std::uint16_t mlt_text_index(int n) {
  if (loaded.index == nullptr || loaded.index_count <= 0) return kNoEntry;
  const auto number = static_cast<std::uint16_t>(n);
  // Every number with bit 15 set shares entry 0, while find_slot still picks the member by the
  // negative number.
  const std::int32_t entry = (number & 0x8000) != 0 ? 0 : number;
  if (entry >= loaded.index_count) return kNoEntry;
  // Entry 5 is at bytes 10 and 11; the bytes 0x34 0x12 give the offset 0x1234.
  return le_u16(loaded.index + 2 * entry);
}

const std::uint8_t* mlt_text_slot(int n) {
  const TextSlot* slot = find_slot(n);
  return slot != nullptr ? slot->data : nullptr;
}

int mlt_text_lookup(int n, std::uint16_t offset, MltTextLine* out) {
  // Parsed into a local array first, because parse_entry may have filled some lines before it
  // meets a broken one.
  std::array<MltTextLine, kMltTextLinesMax> lines{};
  const int count = parse_entry(n, offset, lines.data());
  // A text that cannot be found becomes one empty line at position 0, 0, so the result is at least
  // 1.
  if (count < 0) {
    out[0].x = 0;
    out[0].y = 0;
    out[0].text = kEmptyText;
    return 1;
  }
  std::copy_n(lines.begin(), count, out);
  return count;
}

// ---- accessors ----

int mlt_charset_code(int lang) {
  const MltLngRow* row = row_at(lang);
  // A missing language gives 0, whereas an unknown letter in an existing row gives Japanese.
  if (row == nullptr) return 0;
  switch (row->charset) {
    case 'C':
      return kChCodeSimplifiedChinese;
    case 'F':
      return kChCodeKavro;
    case 'R':
      return kChCodeRussian;
    case 'T':
      return kChCodeTurkish;
    case 'E':
      return kChCodeCentralEurope;
    default:
      return kChCodeJapanese;
  }
}

const char* mlt_charset_name() {
  // Follows the last index load, not a language passed in.
  switch (ChCode) {
    case kChCodeSimplifiedChinese:
      return "Simplified Chinese";
    case kChCodeKavro:
      return "KAVRO";
    case kChCodeRussian:
      return "Russian";
    case kChCodeTurkish:
      return "Turkish";
    case kChCodeCentralEurope:
      return "Central Europe";
    default:
      return "Japanese";
  }
}

void mlt_get_lang_code(int lang, char* out) {
  const MltLngRow* row = row_at(lang);
  // The caller's buffer must hold kMltLangCodeMax + 1 bytes; the name getters below need their own
  // maximum plus one in the same way.
  copy_text(out, kMltLangCodeMax + 1, row != nullptr ? row->code : "");
}

int mlt_get_select_source() { return pMltLngMg != nullptr ? pMltLngMg->select_source : 0; }

int mlt_lang_count() { return pMltLngMg != nullptr ? pMltLngMg->lang_count : 0; }

int mlt_pmc_type() { return pMltLngMg != nullptr ? pMltLngMg->pmc_type : 0; }

std::int32_t mlt_pmc_address() { return pMltLngMg != nullptr ? pMltLngMg->pmc_address : 0; }

std::int32_t mlt_param_no(int lang) {
  const MltLngRow* row = row_at(lang);
  return row != nullptr ? row->param_no : 0;
}

// 0 is also a real select value, so the result alone does not show that the language exists.
int mlt_select_value(int lang) {
  const MltLngRow* row = row_at(lang);
  return row != nullptr ? row->select_value : 0;
}

int mlt_file_count(int lang) {
  const MltLngRow* row = row_at(lang);
  return row != nullptr ? row->file_count : 0;
}

int mlt_index_count(int lang) {
  const MltLngRow* row = row_at(lang);
  return row != nullptr ? row->index_count : 0;
}

void mlt_index_name_get(int lang, char* out) {
  const MltLngRow* row = row_at(lang);
  copy_text(out, kMltIndexNameMax + 1, row != nullptr ? row->index_name : "");
}

void mlt_file_name_get(int lang, int file, char* out) {
  const MltLngFileRow* f = file_at(lang, file);
  copy_text(out, kMltFileNameMax + 1, f != nullptr ? f->name : "");
}

unsigned mlt_file_size(int lang, int file) {
  const MltLngFileRow* f = file_at(lang, file);
  return f != nullptr ? f->size : 0;
}

int mlt_file_first_id(int lang, int file) {
  const MltLngFileRow* f = file_at(lang, file);
  return f != nullptr ? f->first_id : 0;
}

int mlt_file_last_id(int lang, int file) {
  const MltLngFileRow* f = file_at(lang, file);
  return f != nullptr ? f->last_id : 0;
}

void mlt_lang_reset() {
  mlt_index_free();
  mlt_texts_free();
  free_header(pMltLngMg);
  pMltLngMg = nullptr;
  // Without this, switch_to would take the former language as still current and return before
  // loading it again.
  NowIdx = -1;
  MltLangFlag = 0;
  ChCode = 0;
}
