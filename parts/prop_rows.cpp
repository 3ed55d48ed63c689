// prop_rows.cpp - property values, colour texts and property rows.
#include "parts/prop_rows_internal.h"

#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/def_tables.h"
#include "base/line_scan.h"
#include "base/screen_index.h"
#include "tovi.h"

namespace {

// Decodes property changes into PropValues records, converts colours between "@RRGGBB" texts and
// palette indices, and keeps the list of changed parts of each screen in prop_chg_crt.
// prop_values_fill writes only the fields its code names and ORs into range_flags, so a record has
// to go through prop_values_reset before its first fill. Rows are handed around as 1-based indices
// with 0 for none, which lets the result of prop_row_find feed prop_row_get directly. Row texts
// belong to the row, while the texts in a filled PropValues stay the caller's.
constexpr int kPaletteSize = 256;
constexpr char kColorTextMark = '@';
constexpr int kColorHexDigits = 6;

// Colour flags of the classes that have any.
struct ClassColorFlags {
  std::uint8_t part_class;
  std::uint8_t flags;
};
// Each flags byte is a union of the kFlags bits: 0x42 for class 32 is kFlagsFirstAndThird with
// kFlagsBaseBack. A class without an entry gets 0.
constexpr ClassColorFlags kClassColorFlags[] = {
    {5, 0x01}, {6, 0x04}, {11, 0x01}, {12, 0x01}, {13, 0x01}, {19, 0x08}, {32, 0x42}, {33, 0xC0},
};

// Red and green levels 0..7 and blue levels 0..3 as 8-bit channels: the
// level's bits repeated through the byte.
int palette_level3(int level) { return (level << 5) | (level << 2) | (level >> 1); }
int palette_level2(int level) { return level * 0x55; }

// An index holds its levels as rrrgggbb. 146 is 100 100 10 in binary, so levels 4, 4 and 2 become
// the channels 0x92, 0x92 and 0xAA.
int palette_red(int i) { return palette_level3((i >> 5) & 7); }
int palette_green(int i) { return palette_level3((i >> 2) & 7); }
int palette_blue(int i) { return palette_level2(i & 3); }

void prop_text_free(char** text) {
  if (*text != nullptr) f_free(*text);
  *text = nullptr;
}

// The decimal value of a nibble code with the given bit set.
std::uint8_t prop_nibble(const char* text) {
  std::int64_t v = 0;
  LineScan scan(text);
  if (!scan.number(&v)) v = 0;
  // Bit 7 keeps a given zero (0x80) apart from a field never set (0); a text "5" is stored as
  // 0x85.
  return static_cast<std::uint8_t>((v & 0x7F) | kPropNibbleGiven);
}

double prop_decimal(const char* text) { return text != nullptr ? std::strtod(text, nullptr) : 0.0; }

}  // namespace

// ---- property values ----

void prop_values_reset(PropValues* v, int free_texts) {
  // The texts go before the memset, which wipes the pointers. Pass 0 for a record filled by
  // prop_values_fill, since its texts are borrowed.
  if (free_texts != 0) {
    f_free(const_cast<char*>(v->text2));
    f_free(const_cast<char*>(v->text1));
    f_free(const_cast<char*>(v->item_text));
  }
  std::memset(v, 0, sizeof(*v));
  v->text2 = nullptr;
  v->text1 = nullptr;
  v->item_text = nullptr;
  v->item_value = -1;
  v->delete_index = -1;
}

void prop_values_fill(int form, int code, const char* text, std::int32_t value, PropValues* v) {
  const bool label = form == kPropFormLabel;
  switch (code) {
    case kPropText2:
      v->text2 = text;
      if (label) v->text1 = text;
      return;
    case kPropText1:
      v->text1 = text;
      return;
    case kPropTexts:
      v->text2 = text;
      v->text1 = text;
      return;
    case kPropColorFirst:
      color_text(prop_color_slot(v, kPropColorFirst), text);
      if (label) color_text(prop_color_slot(v, kPropTextColor1), text);
      return;
    case kPropTextColors:
      color_text(prop_color_slot(v, kPropColorFirst), text);
      color_text(prop_color_slot(v, kPropTextColor1), text);
      return;
    case kPropMaximum:
      v->maximum = prop_decimal(text);
      // The flag is set even when the text is null or not a number and the limit reads as 0.0, so
      // a limit of zero still counts as given.
      v->range_flags |= kPropMaxGiven;
      return;
    case kPropMinimum:
      v->minimum = prop_decimal(text);
      v->range_flags |= kPropMinGiven;
      return;
    case kPropNibble41:
      v->nibble41 = prop_nibble(text);
      return;
    case kPropDisplayOff:
      v->nibble42 = prop_nibble(text);
      return;
    case kPropAddItem:
      v->item_text = text;
      v->item_value = value;
      return;
    case kPropDeleteItem:
      v->delete_index = value;
      return;
    default:
      // Takes code 12 and codes 14 to 24; 11 and 13 have their own cases. The bounds keep the slot
      // index within 0 to 13.
      if (code > kPropColorFirst && code <= kPropColorLast)
        color_text(prop_color_slot(v, code), text);
      return;
  }
}

// ---- colours ----

void color_text(char* out, const char* six) {
  out[0] = kColorTextMark;
  int i = 0;
  for (; six != nullptr && i < kColorHexDigits && six[i] != '\0'; ++i) out[1 + i] = six[i];
  // A short or null text is padded with NULs, but the mark is already written, so the slot still
  // counts as given.
  for (; i < kColorHexDigits; ++i) out[1 + i] = '\0';
  out[kColorTextSize - 1] = '\0';
}

int color_text_to_index(const char* text) {
  if (text == nullptr || text[0] == '\0') return -1;
  return color_text_index(text + 1);
}

int color_text_index(const char* hex) {
  std::uint64_t v = 0;
  LineScan scan(hex);
  if (!scan.hex(&v)) v = 0;
  const int r = static_cast<int>((v >> 16) & 0xFF);
  const int g = static_cast<int>((v >> 8) & 0xFF);
  const int b = static_cast<int>(v & 0xFF);
  int best = 0;
  int best_distance = -1;
  for (int i = 0; i < kPaletteSize; ++i) {
    const int d = std::abs(r - palette_red(i)) + std::abs(g - palette_green(i)) +
                  std::abs(b - palette_blue(i));
    // The strict comparison keeps the lowest index on a tie. For 808080, levels 4, 4 and 2 differ
    // by 18, 18 and 42, so index 146 wins with distance 78.
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

std::uint32_t palette_rgb(int index) {
  // Out-of-range indices wrap here, 256 to 0 and -1 to 255, whereas color_index_to_text rejects
  // them.
  const int i = index & 0xFF;
  return static_cast<std::uint32_t>(palette_red(i) | palette_green(i) << 8 | palette_blue(i) << 16);
}

void color_index_to_text(int index, char* out) {
  std::memset(out, 0, kColorTextSize);
  // The cleared buffer is an empty text, which color_text_to_index answers with -1.
  if (index < 0 || index >= kPaletteSize) return;
  static const char kHex[] = "0123456789ABCDEF";
  const int channels[3] = {palette_red(index), palette_green(index), palette_blue(index)};
  out[0] = kColorTextMark;
  for (int c = 0; c < 3; ++c) {
    out[1 + 2 * c] = kHex[channels[c] >> 4];
    out[2 + 2 * c] = kHex[channels[c] & 0xF];
  }
}

int part_class_color_flags(const PartId* id) {
  if (id == nullptr) return 0;
  for (const ClassColorFlags& row : kClassColorFlags) {
    if (row.part_class == id->part_class) return row.flags;
  }
  return 0;
}

// ---- property rows ----

void prop_row_find(std::int32_t screen, const PartId* id, std::uint16_t* out) {
  *out = 0;
  screen_index_check("prop_chg_crt", screen);
  const PropRowList& list = prop_chg_crt[screen];
  for (int i = 0; i < list.count; ++i) {
    if (part_id_equal(&list.rows[i].id, id) != 0) {
      *out = static_cast<std::uint16_t>(i + 1);
      return;
    }
  }
}

int prop_row_append(PropRowList* list, const PartId* id) {
  if (list == nullptr || id == nullptr) return -1;
  // Indices are 16-bit, so one more row would wrap the count to 0.
  if (list->count == UINT16_MAX) return -2;
  const std::size_t n = static_cast<std::size_t>(list->count) + 1;
  auto* rows = static_cast<PropRow*>(heap_calloc(n, sizeof(PropRow)));
  if (rows == nullptr) return -2;
  if (list->rows != nullptr) {
    // Text pointers move to the new array with their rows, so only the old array is freed. Indices
    // stay valid after an append, but any PropRow pointer taken earlier does not.
    std::memcpy(rows, list->rows, (n - 1) * sizeof(PropRow));
    f_free(list->rows);
  }
  rows[n - 1].id = *id;
  list->rows = rows;
  list->count = static_cast<std::uint16_t>(n);
  return static_cast<int>(n);
}

int prop_row_get(std::uint16_t index, std::int32_t screen, const PartId* id, std::uint16_t* out) {
  if (index != 0) {
    *out = index;
    return 0;
  }
  screen_index_check("prop_chg_crt", screen);
  const int r = prop_row_append(&prop_chg_crt[screen], id);
  // Both append failures become -11, and *out is left as it was.
  if (r < 0) return -11;
  *out = static_cast<std::uint16_t>(r);
  return 0;
}

int prop_row_find_or_add(std::int32_t screen, const PartId* id, std::uint16_t* out) {
  if (id == nullptr) return -1;
  prop_row_find(screen, id, out);
  if (*out != 0) return 0;
  return prop_row_get(0, screen, id, out);
}

int prop_row_changed(const PropRow* row) {
  return row != nullptr && (row->id.flags & kPartChanged) != 0 ? 1 : 0;
}

void prop_row_set_changed(PropRow* row) {
  if (row != nullptr) row->id.flags |= kPartChanged;
}

void prop_row_clear_changed(PropRow* row) {
  if (row != nullptr) row->id.flags &= static_cast<std::uint8_t>(~kPartChanged);
}

void prop_row_reset(PropRow* row, int free_texts) {
  // With 0 the memset drops the text pointers unfreed, so they must be held elsewhere by then.
  if (free_texts != 0) {
    prop_text_free(&row->prev_text2);
    prop_text_free(&row->prev_text1);
    prop_text_free(&row->text2);
    prop_text_free(&row->text1);
    prop_text_free(&row->item_text);
  }
  std::memset(row, 0, sizeof(*row));
}

int free_prop_rows(PropRowList* list) {
  if (list == nullptr) return 0;
  // Row texts are reachable only through the array, so they are freed first. The list ends empty
  // and can be appended to or freed again.
  for (int i = 0; i < list->count; ++i) prop_row_reset(&list->rows[i], 1);
  if (list->rows != nullptr) f_free(list->rows);
  list->rows = nullptr;
  list->count = 0;
  return 0;
}
