// var_names.cpp - resolving the variable names of the screen data.
#include "datafunc/var_names.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/console.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/mdi_keys.h"
#include "base/noact_table.h"
#include "base/signals.h"
#include "datafunc/pmc_image.h"
#include "tovi.h"

std::uint8_t blink_state0 = 0;

namespace {

constexpr std::size_t kNameSize = 32;  // a name is cut to 31 characters
constexpr std::uint32_t kWordBytes = 2;
constexpr std::uint32_t kLongBytes = 4;
constexpr std::uint32_t kDoubleBytes = 8;
constexpr std::int64_t kPmcAddressMax = 0xFFFF;

constexpr char kTypeError[] = "PMC type error. : ";
constexpr char kNumberError[] = "PMC number error. : ";
// Platform code of a PMC transfer outside the area.
constexpr int kPmcRangeCode = 3;

// The user variables and the soft-key word that only screen data uses.
std::uint8_t bval[kBvalBytes];
std::uint8_t wval[kWvalBytes];
std::uint8_t lval[kLvalBytes];
std::uint8_t fval[kFvalBytes];
std::int16_t softkey_word = 0;

// The watch buffer of the executor and the word that holds the screen index.
std::uint8_t* swwatch_buffer = nullptr;
std::int32_t swwatch_screens = 0;
const std::int32_t* swwatch_screen = nullptr;

VarBuffer cpval_slots[kCpvalBuffers];
VarBuffer mfld_slots[kMfldBuffers];
VarBuffer ifld_slots[kIfldBuffers];

// The field buffers by name.
struct BufferSlots {
  const char* name;
  VarBuffer* slots;
  int count;
};
const BufferSlots kBufferSlots[] = {{"CPVAL", cpval_slots, kCpvalBuffers},
                                    {"mfld", mfld_slots, kMfldBuffers},
                                    {"ifld", ifld_slots, kIfldBuffers}};

// A name with its index cut off: the text before "[" and the number after it
// (0 without brackets or digits).
struct VarName {
  char name[kNameSize];
  std::int64_t n = 0;
};

VarName split_name(const char* text) {
  VarName v;
  const char* open = std::strchr(text, '[');
  const std::size_t len =
      open != nullptr ? static_cast<std::size_t>(open - text) : std::strlen(text);
  const std::size_t kept = len < kNameSize - 1 ? len : kNameSize - 1;
  std::memcpy(v.name, text, kept);
  v.name[kept] = '\0';
  if (open != nullptr && !LineScan(open + 1).number(&v.n)) v.n = 0;
  return v;
}

bool starts_with(const char* text, std::string_view prefix) {
  return std::string_view(text).substr(0, prefix.size()) == prefix;
}

// A named area of the runtime: its bytes, or none.
struct Area {
  std::uint8_t* base = nullptr;
  std::uint32_t size = 0;
};

// The location of width bytes at offset n of an area; none when they do not
// all lie inside it.
SignalLocation area_location(Area area, std::int64_t n, std::uint32_t width) {
  if (area.base == nullptr || n < 0 || width > area.size || n > area.size - width) {
    return SignalLocation{};
  }
  return SignalLocation::memory(area.base + n, area.size - static_cast<std::uint32_t>(n));
}

Area swwatch_row() {
  if (swwatch_buffer == nullptr || swwatch_screen == nullptr) return Area{};
  const std::int32_t screen = *swwatch_screen;
  if (screen < 0 || screen >= swwatch_screens) return Area{};
  return Area{swwatch_buffer + static_cast<std::size_t>(screen) * kSwWatchBytes, kSwWatchBytes};
}

// One row of a table of named areas.
struct NamedArea {
  const char* name;
  Area (*area)();
};

const NamedArea kByteAreas[] = {
    {"SWwatch", swwatch_row},
    {"GetILStatus",
     [] {
       return Area{noact_tbl.state, noact_tbl.slot_count};
     }},
    {"BVAL",
     [] {
       return Area{bval, kBvalBytes};
     }},
};
const NamedArea kWordAreas[] = {
    {"SOFTKEY",
     [] {
       return Area{reinterpret_cast<std::uint8_t*>(&softkey_word), kWordBytes};
     }},
    {"ZELE_SOFT",
     [] {
       return Area{reinterpret_cast<std::uint8_t*>(&cncscrn_request), kWordBytes};
     }},
    {"WVAL",
     [] {
       return Area{wval, kWvalBytes};
     }},
};
const NamedArea kLongAreas[] = {
    {"LVAL",
     [] {
       return Area{lval, kLvalBytes};
     }},
};

template <std::size_t N>
SignalLocation table_location(const NamedArea (&table)[N], const VarName& v, std::uint32_t width) {
  for (const NamedArea& row : table) {
    if (std::strcmp(row.name, v.name) == 0) return area_location(row.area(), v.n, width);
  }
  return SignalLocation{};
}

// ---- PMC names ----

[[noreturn]] void pmc_name_fatal(const char* text, const char* name, std::int64_t n) {
  char line[kNameSize + 32];
  std::snprintf(line, sizeof line, "%s[%lld]\n", name, static_cast<long long>(n));
  err_print(text);
  err_print(line);
  fatal_error_screen();
}

// True when a row of the image mirrors the area.
bool area_mirrored(int area) {
  const PmcAreaRow* rows = get_pmc_area_table();
  for (int i = 0; rows != nullptr && i < get_pmc_area_count(); ++i) {
    if (rows[i].area == area) return true;
  }
  return false;
}

// The image bytes of width bytes at n of a "PC_" name; stops the runtime
// when the image does not mirror them all in one range.
SignalLocation image_location(const char* name, std::int64_t n, std::uint32_t width) {
  const int area = pmc_letter_index(name);
  if (area < 0 || !area_mirrored(area)) pmc_name_fatal(kTypeError, name, n);
  std::uint8_t* p = nullptr;
  std::int32_t left = 0;
  if (n >= 0 && n <= kPmcAddressMax) {
    left = pmc_image_ptr(static_cast<std::int16_t>(area), static_cast<std::uint16_t>(n), &p);
  }
  if (left < static_cast<std::int32_t>(width)) pmc_name_fatal(kNumberError, name, n);
  return SignalLocation::memory(p, static_cast<std::uint32_t>(left));
}

// The location of a name of a width: the image for names with the PMC
// prefix, else the first named area of the table with the name.
template <std::size_t N>
SignalLocation find_location(const char* text, std::string_view pmc_prefix,
                             const NamedArea (&table)[N], std::uint32_t width) {
  if (text == nullptr) return SignalLocation{};
  VarName v = split_name(text);
  if (starts_with(v.name, pmc_prefix)) return image_location(v.name, v.n, width);
  return table_location(table, v, width);
}

SignalLocation find_byte_location(const char* text) {
  if (text == nullptr) return SignalLocation{};
  VarName v = split_name(text);
  if (starts_with(v.name, "PC_B")) {
    if (v.name[4] != '\0') char_to_upper(&v.name[4]);
    return image_location(v.name, v.n, 1);
  }
  // The blink state is one byte; its index is ignored.
  if (std::strcmp(v.name, "BSignal") == 0) return SignalLocation::memory(&blink_state0, 1);
  return table_location(kByteAreas, v, 1);
}

bool inverted_letter(char c) { return is_lower_alpha(static_cast<unsigned char>(c)) != 0; }

// Kind and location of a path-form name of a size (nothing when the name
// is not of that form).
std::uint8_t resolve_path_name(const char* name, int size, SignalLocation* location) {
  PmcAddr a{};
  if (parse_path_pmc_name(name, size, &a) != 0) {
    *location = SignalLocation{};
    return kVarNone;
  }
  *location = SignalLocation::pmc_at(a);
  const bool inverted = size == 0 && starts_with(name + 1, "PC_") && inverted_letter(name[5]);
  return static_cast<std::uint8_t>(kVarPmc | (inverted ? kVarInverted : 0));
}

std::uint8_t resolve_memory(SignalLocation found, SignalLocation* location) {
  if (found.tag == SignalLocation::Tag::kNone) {
    *location = SignalLocation{};
    return kVarNone;
  }
  *location = found;
  return kVarMemory;
}

// A word or long name: the path form, or the image and named areas.
template <std::size_t N>
std::uint8_t resolve_wide(const char* name, int size, std::string_view pmc_prefix,
                          const NamedArea (&table)[N], std::uint32_t width,
                          SignalLocation* location) {
  if (name == nullptr) return kVarNone;
  if (is_path_pmc_name(name) != 0) return resolve_path_name(name, size, location);
  return resolve_memory(find_location(name, pmc_prefix, table, width), location);
}

VarBuffer* buffer_slot(const VarName& v) {
  for (const BufferSlots& s : kBufferSlots) {
    if (std::strcmp(s.name, v.name) != 0) continue;
    return v.n >= 0 && v.n < s.count ? &s.slots[v.n] : nullptr;
  }
  return nullptr;
}

// The slot at address cell, or null when cell is no field-buffer slot.
VarBuffer* slot_at(const void* cell) {
  for (const BufferSlots& s : kBufferSlots) {
    for (int i = 0; i < s.count; ++i) {
      if (cell == &s.slots[i]) return &s.slots[i];
    }
  }
  return nullptr;
}

}  // namespace

// ---- resolvers -----------------------------------------------------------------------

std::uint8_t resolve_byte_var(const char* name, SignalLocation* location) {
  if (name == nullptr) return kVarNone;
  if (is_path_pmc_name(name) != 0) return resolve_path_name(name, 0, location);
  const std::uint8_t kind = resolve_memory(find_byte_location(name), location);
  if (kind == kVarNone) return kind;
  const bool inverted = starts_with(name, "PC_") && inverted_letter(name[4]);
  return static_cast<std::uint8_t>(kind | (inverted ? kVarInverted : 0));
}

std::uint8_t resolve_noact_var(long slot, SignalLocation* location) {
  char name[32];
  std::snprintf(name, sizeof name, "GetILStatus[%ld]", slot);
  return resolve_byte_var(name, location);
}

std::uint8_t resolve_word_var(const char* name, SignalLocation* location) {
  return resolve_wide(name, 1, "PC_W", kWordAreas, kWordBytes, location);
}

std::uint8_t resolve_long_var(const char* name, SignalLocation* location) {
  return resolve_wide(name, 2, "PC_L", kLongAreas, kLongBytes, location);
}

std::uint8_t* find_byte_var(const char* name) {
  if (name == nullptr || is_path_pmc_name(name) != 0) return nullptr;
  return find_byte_location(name).mem;
}

std::uint8_t* find_word_var(const char* name) {
  if (name == nullptr || is_path_pmc_name(name) != 0) return nullptr;
  return find_location(name, "PC_W", kWordAreas, kWordBytes).mem;
}

std::uint8_t* find_long_var(const char* name) {
  if (name == nullptr || is_path_pmc_name(name) != 0) return nullptr;
  return find_location(name, "PC_L", kLongAreas, kLongBytes).mem;
}

std::uint8_t* find_fval_var(const char* name) {
  if (name == nullptr) return nullptr;
  const VarName v = split_name(name);
  if (std::strcmp(v.name, "FVAL") != 0) return nullptr;
  return area_location(Area{fval, kFvalBytes}, v.n, kDoubleBytes).mem;
}

// ---- field buffers ---------------------------------------------------------------------

VarBuffer* alloc_var_buffer(const char* name, std::size_t size) {
  if (name == nullptr) return nullptr;
  VarBuffer* slot = buffer_slot(split_name(name));
  if (slot == nullptr) return nullptr;
  if (slot->data == nullptr || slot->size < size) {
    auto* data = static_cast<char*>(heap_malloc(size > 0 ? size : 1));
    if (data == nullptr) return nullptr;
    if (slot->data != nullptr) f_free(slot->data);
    slot->data = data;
    slot->size = size > 0 ? size : 1;
  }
  std::memset(slot->data, 0, size);
  return slot;
}

void free_var_buffers() {
  for (const BufferSlots& s : kBufferSlots) {
    for (int i = 0; i < s.count; ++i) {
      if (s.slots[i].data != nullptr) f_free(s.slots[i].data);
      s.slots[i] = VarBuffer{};
    }
  }
}

void var_buffer_set_text(const void* cell, std::size_t limit, const char* text) {
  VarBuffer* slot = slot_at(cell);
  if (slot == nullptr || slot->data == nullptr) return;
  copy_text(slot->data, limit < slot->size ? limit : slot->size, text);
}

void set_swwatch_addr(std::uint8_t* buffer, std::int32_t screens,
                      const std::int32_t* current_screen) {
  swwatch_buffer = buffer;
  swwatch_screens = buffer != nullptr && screens > 0 ? screens : 0;
  swwatch_screen = current_screen;
}

// ---- PMC names -------------------------------------------------------------------------

int parse_path_pmc_name(const char* name, int size, PmcAddr* out) {
  static constexpr std::string_view kPrefixes[] = {"PC_B", "PC_W", "PC_L"};
  static constexpr int kWidths[] = {1, 2, 4};
  static constexpr int kBlockLengths[] = {kPmcBlockByteLength, kPmcBlockWordLength,
                                          kPmcBlockLongLength};
  if (name == nullptr || is_path_pmc_name(name) == 0 || size < 0 || size > 2) return -1;
  if (!starts_with(name + 1, kPrefixes[size])) return -1;
  // The caller's text is kept: the letter is taken upper-cased from a copy.
  VarName v = split_name(name);
  if (size == 0 && v.name[5] != '\0') char_to_upper(&v.name[5]);
  const int area = pmc_letter_to_type(static_cast<unsigned char>(v.name[5]));
  const char* open = name + 6;
  if (area < 0 || v.name[6] != '\0' || *open != '[' || std::strchr(open, ']') == nullptr) {
    return -1;
  }
  const int type = (name[0] - '0') * kPmcUnitFactor + area;
  const int width = kWidths[size];
  if (v.n < 0 || v.n > kPmcAddressMax - (width - 1)) pmc_name_fatal(kNumberError, v.name, v.n);
  const int first = static_cast<int>(v.n);
  PmcBlock<4> block{};
  const int rc =
      call_pmc_rdpmcrng(type, size, first, first + width - 1, kBlockLengths[size], &block);
  if (rc != 0) pmc_name_fatal(rc == kPmcRangeCode ? kNumberError : kTypeError, v.name, v.n);
  *out = pmc_addr_pack(type, first);
  return 0;
}

int is_path_pmc_name(const char* name) {
  return name != nullptr && name[0] >= '1' && name[0] <= '9' ? 1 : 0;
}

int pmc_letter_index(const char* name) {
  if (name == nullptr || std::strlen(name) < 5) return -1;
  return pmc_letter_to_type(static_cast<unsigned char>(name[4]));
}

void var_names_reset() {
  blink_state0 = 0;
  std::memset(bval, 0, sizeof bval);
  std::memset(wval, 0, sizeof wval);
  std::memset(lval, 0, sizeof lval);
  std::memset(fval, 0, sizeof fval);
  softkey_word = 0;
  swwatch_buffer = nullptr;
  swwatch_screens = 0;
  swwatch_screen = nullptr;
  free_var_buffers();
}
