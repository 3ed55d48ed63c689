// data_field.cpp - data display fields: the text of a value, the change test,
// drawing one field, reading fields through their QV functions and the
// refresh pass over the operated screen's fields.
#include "parts/data_field.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/numbers.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "base/touch_queue.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/reader_frame.h"
#include "datafunc/var_names.h"
#include "parts/field_lines.h"
#include "parts/pmc_texts.h"
#include "parts/text_cells.h"
#include "parts/text_message_internal.h"
#include "tovi.h"

char field_text[kFieldTextSize];
std::uint8_t direct_read_mode = 0;
KeyinHold keyin_hold = {};

namespace {

// The layout requests of the text reader of the field being drawn.
std::uint16_t layout_flags() { return static_cast<std::uint16_t>(text_layout_flags); }

// Bits of DataField::attr.
constexpr std::uint8_t kAttrPadBlank = 0x01;
constexpr std::uint8_t kAttrLeft = 0x02;
constexpr std::uint8_t kAttrFillShown = 0x20;

// Display formats.
constexpr std::uint8_t kFormatDecimal = 0;
constexpr std::uint8_t kFormatBinary = 1;
constexpr std::uint8_t kFormatHex = 2;
constexpr std::uint8_t kFormatNibbles = 3;
constexpr std::uint8_t kFormatChar = 4;
constexpr std::uint8_t kFormatFloat = 5;

// Data types.
constexpr std::uint8_t kTypeNone = 0;
constexpr std::uint8_t kTypeScaled = 7;
constexpr std::uint8_t kTypeText = 8;
constexpr std::uint8_t kTypeLines = 11;
constexpr std::uint8_t kTypeDouble7 = 12;
constexpr std::uint8_t kTypeDouble14 = 13;

constexpr std::int32_t kScaledMax = 2147483647;
constexpr char kFormFeed = '\x0C';

// A key field whose reader reads through an indirect block.
bool indirect_key_source(const DataField* f, const void* args) {
  if ((f->reader != FKfunc && f->reader != FKfuncDouble) || args == nullptr) return false;
  return qvfunc_row_has(qvfunc_row_of(static_cast<const FkParamRow*>(args)->function),
                        kQvIndirectReader);
}

// A scrolled string field (source: its parameter row) whose scroll request
// waits.
bool scroll_requested(const DataField* f, const void* source) {
  const auto* param = static_cast<const FieldParamRow*>(source);
  return (f->attr2 & kFieldScrolled) != 0 && param != nullptr && param->scroll != nullptr &&
         param->scroll->pending != 0;
}

// A field's value, taken once per draw by its data type.
struct FieldValue {
  std::int64_t i = 0;  // types 1 to 7, 9, 10
  double d = 0.0;      // types 12, 13
  const char* text = nullptr;
  // 0 or more: text holds that many 16-bit character codes of the CNC.
  int code_count = -1;
};

// What a field's kept text holds (DataField::kept_text_owned).
constexpr std::uint8_t kKeptText = 1;
constexpr std::uint8_t kKeptCodes = 2;
constexpr std::uint8_t kKeptConverted = 5;
// Most 16-bit codes a CNC text of a field holds.
constexpr int kCncTextCodes = 2048;

// The codes of a CNC text handed in as a field's text: as many as the reader
// reported in cnvncmsg, else up to the first 0 code.
int cnc_code_count(const char* text) {
  if (text == nullptr) return 0;
  if (cnvncmsg.field_value > 0) {
    return cnvncmsg.field_value < kCncTextCodes ? cnvncmsg.field_value : kCncTextCodes;
  }
  int n = 0;
  std::uint16_t c = 0;
  while (n < kCncTextCodes && (std::memcpy(&c, text + 2 * n, sizeof c), c != 0)) ++n;
  return n;
}

// The bytes of a text as kept: codes, or the characters with their end.
std::size_t text_bytes(const FieldValue& v) {
  const char* text = v.text != nullptr ? v.text : "";
  if (v.code_count >= 0) return 2 * static_cast<std::size_t>(v.code_count);
  return std::strlen(text) + 1;
}

bool is_text_type(int type) { return type == kTypeNone || type == kTypeText || type == kTypeLines; }
bool is_double_type(int type) { return type == kTypeDouble7 || type == kTypeDouble14; }

// Shown as blanks: hidden by the screen, or no value from the reader.
bool shows_blank(const DataField* f) { return (f->attr & kFieldHidden) != 0 || f->no_value != 0; }

// Memory of a field-buffer slot or a value handed in as a text.
const char* cell_text(const DataField* f, const void* value) {
  if (!direct_read_mode) return static_cast<const char*>(value);
  const auto* buffer = static_cast<const VarBuffer*>(f->value_cell);
  return buffer != nullptr ? buffer->data : nullptr;
}

// The value by data type: read from the field's own location in direct mode,
// else from the value handed in.
FieldValue fetch_value(const DataField* f, const void* value) {
  FieldValue v;
  const int type = f->data_type;
  if (type == kTypeText || type == kTypeLines || type == kTypeNone) {
    v.text = cell_text(f, value);
    return v;
  }
  if (direct_read_mode) {
    const std::uint8_t kind = static_cast<std::uint8_t>(signal_kind(f->var_kind));
    switch (type) {
      case 1:
      case 3:
        v.i = read_signal_word(kind, &f->var);
        break;
      case 2:
      case 4:
        v.i = static_cast<std::uint16_t>(read_signal_word(kind, &f->var));
        break;
      case 5:
        v.i = read_signal_long(kind, &f->var);
        break;
      case 6:
        v.i = static_cast<std::uint32_t>(read_signal_long(kind, &f->var));
        break;
      case 9:
        v.i = static_cast<std::int8_t>(read_signal(kind, &f->var));
        break;
      case 10:
        v.i = read_signal(kind, &f->var);
        break;
      case kTypeScaled: {
        // A double variable, shown scaled to the field's decimals.
        double d = 0.0;
        if (f->var.mem != nullptr && f->var.mem_size >= sizeof d) {
          std::memcpy(&d, f->var.mem, sizeof d);
        }
        // Counted from the value's decimal digits: 2.3 with 2 decimals is 230.
        std::int64_t s = 0;
        const int places = f->decimals > 0 ? f->decimals : 0;
        v.i = decimal_units(d, places, kScaledMax, &s) ? s : kScaledMax;
        break;
      }
      default:
        break;
    }
    return v;
  }
  if (value == nullptr) return v;
  switch (type) {
    case 1:
      v.i = *static_cast<const std::int16_t*>(value);
      break;
    case 2:
      v.i = *static_cast<const std::uint16_t*>(value);
      break;
    case 3:
    case 5:
    case kTypeScaled:
      v.i = *static_cast<const std::int32_t*>(value);
      break;
    case 4:
    case 6:
      v.i = *static_cast<const std::uint32_t*>(value);
      break;
    case 9:
      v.i = *static_cast<const std::int8_t*>(value);
      break;
    case 10:
      v.i = *static_cast<const std::uint8_t*>(value);
      break;
    case kTypeDouble7:
    case kTypeDouble14:
      std::memcpy(&v.d, value, sizeof v.d);
      break;
    default:
      break;
  }
  return v;
}

// Characters that fit the field: its bytes per character by character kind.
int field_width(const DataField* f) {
  int w = f->size;
  if (f->char_kind == 1 || f->char_kind == 2) w = f->size / 2;
  if (f->char_kind == 3) w = f->size / 3;
  return w < kFieldTextSize - 1 ? w : kFieldTextSize - 1;
}

char fill_char(const DataField* f) { return f->char_kind == 3 ? '.' : '*'; }

void text_repeat(char c, int n) {
  std::memset(field_text, c, static_cast<std::size_t>(n));
  field_text[n] = '\0';
}

// Lays body (with a minus in front when negative) into w positions: fill
// when it does not fit; right-aligned with the pad (zeros after the sign,
// blanks before it) or left-aligned with blanks behind.
void layout(const DataField* f, const char* body, bool negative, char pad, int w) {
  const int len = static_cast<int>(std::strlen(body));
  const int total = len + (negative ? 1 : 0);
  if (total > w) {
    text_repeat(fill_char(f), w);
    return;
  }
  char* out = field_text;
  const int room = w - total;
  if ((f->attr & kAttrLeft) != 0) {
    if (negative) *out++ = '-';
    std::memcpy(out, body, static_cast<std::size_t>(len));
    out += len;
    std::memset(out, ' ', static_cast<std::size_t>(room));
    out += room;
  } else if (pad == '0') {
    if (negative) *out++ = '-';
    std::memset(out, '0', static_cast<std::size_t>(room));
    out += room;
    std::memcpy(out, body, static_cast<std::size_t>(len));
    out += len;
  } else {
    std::memset(out, ' ', static_cast<std::size_t>(room));
    out += room;
    if (negative) *out++ = '-';
    std::memcpy(out, body, static_cast<std::size_t>(len));
    out += len;
  }
  *out = '\0';
}

// Decimals as the formats use them: -1 none, else at most the width.
int clamp_decimals(int decimals, int w) {
  if (decimals < 0) return -1;
  return decimals < w ? decimals : w;
}

// Integer digits of m with a point d digits from the right (d -1: none);
// one "0" goes in front of the point when it fits w with the sign.
void integer_body(std::uint64_t m, int d, bool negative, int w, char* body, std::size_t size) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(m));
  if (d < 0) {
    std::snprintf(body, size, "%s", digits);
    return;
  }
  const int n = static_cast<int>(std::strlen(digits));
  if (n > d) {
    std::snprintf(body, size, "%.*s.%s", n - d, digits, digits + (n - d));
    return;
  }
  // Fraction only: zeros up to the point.
  const int len = 1 + d;  // "." and d digits
  const bool lead_zero = w > len + (negative ? 1 : 0);
  std::size_t k = 0;
  if (lead_zero) body[k++] = '0';
  body[k++] = '.';
  for (int i = 0; i < d - n && k + 1 < size; ++i) body[k++] = '0';
  std::snprintf(body + k, size - k, "%s", digits);
}

// Digits of the low bits of v, from the top bit: "0"/"1" (bits) or the
// nibbles as 0x30 + nibble.
void bits_body(std::uint64_t v, int bits, bool nibbles, char* body) {
  int k = 0;
  if (nibbles) {
    for (int s = bits - 4; s >= 0; s -= 4) body[k++] = static_cast<char>('0' + ((v >> s) & 0xF));
  } else {
    for (int s = bits - 1; s >= 0; --s) body[k++] = ((v >> s) & 1) != 0 ? '1' : '0';
  }
  body[k] = '\0';
}

// Bits of a type's raw value: 16 for 1 and 2, 8 for 9 and 10, else 32.
int type_bits(int type) {
  if (type == 1 || type == 2) return 16;
  if (type == 9 || type == 10) return 8;
  return 32;
}

// "%.7g" / "%.14g" of a magnitude, trailing zeros of the fraction dropped
// (also in front of the exponent), the exponent letter upper-case unless the
// character kind is 0.
void float_body(const DataField* f, double m, char* body, std::size_t size) {
  char raw[64];
  std::snprintf(raw, sizeof raw, f->data_type == kTypeDouble7 ? "%.7g" : "%.14g", m);
  char* e = std::strchr(raw, 'e');
  char mant[64];
  char expo[64] = "";
  const std::size_t mlen = e != nullptr ? static_cast<std::size_t>(e - raw) : std::strlen(raw);
  std::memcpy(mant, raw, mlen);
  mant[mlen] = '\0';
  if (e != nullptr) std::snprintf(expo, sizeof expo, "%s", e);
  if (std::strchr(mant, '.') != nullptr) {
    std::size_t n = std::strlen(mant);
    while (n > 0 && mant[n - 1] == '0') mant[--n] = '\0';
    if (n > 0 && mant[n - 1] == '.') mant[--n] = '\0';
  }
  if (expo[0] == 'e' && f->char_kind != 0) expo[0] = 'E';
  std::snprintf(body, size, "%s%s", mant, expo);
}

// The text of v in field_text by the field's format (decimal, binary, hex,
// nibbles, characters, float), with its sign, pad and width.
void value_text(const DataField* f, const FieldValue& v, int w) {
  int type = f->data_type;
  int format = f->option;
  if (type == kTypeScaled) {
    type = 5;
    format = kFormatDecimal;
  }
  const char pad = (f->attr & (kAttrPadBlank | kAttrLeft)) != 0 ? ' ' : '0';
  const int d = clamp_decimals(f->decimals, w);
  char body[kFieldTextSize + 64];
  const bool is_double = is_double_type(type);
  // Integer view of a double for the bit formats: clamped, NaN 0.
  std::int64_t iv = v.i;
  if (is_double) {
    iv = std::isnan(v.d)               ? 0
         : v.d >= 2147483647.0         ? 2147483647
         : v.d <= -2147483648.0        ? -2147483648LL
                                       : static_cast<std::int64_t>(v.d);
  }
  switch (format) {
    case kFormatDecimal: {
      if (is_double) {
        const double x = v.d;
        if (!std::isfinite(x)) {
          text_repeat(fill_char(f), w);
          return;
        }
        const bool negative = x < 0;
        const double m = std::fabs(x);
        if (m != 0 && w < (negative ? 1 : 0) + std::log10(m)) {
          text_repeat(fill_char(f), w);
          return;
        }
        std::snprintf(body, sizeof body, "%.*f", d < 0 ? 0 : d, m);
        // A value that prints as zero shows no sign.
        const bool zero = std::strspn(body, "0.") == std::strlen(body);
        layout(f, body, negative && !zero, pad, w);
        return;
      }
      const bool negative = iv < 0;
      const std::uint64_t m = negative ? static_cast<std::uint64_t>(-iv) : static_cast<std::uint64_t>(iv);
      integer_body(m, d, negative, w, body, sizeof body);
      layout(f, body, negative, pad, w);
      return;
    }
    case kFormatBinary: {
      if (type == 0 || is_double || type > 13) {
        text_repeat(' ', w);
        if (w > 0) field_text[w - 1] = 'E';
        return;
      }
      bits_body(static_cast<std::uint64_t>(iv), type_bits(type), false, body);
      const int n = static_cast<int>(std::strlen(body));
      layout(f, n > w ? body + (n - w) : body, false, ' ', w);
      return;
    }
    case kFormatHex: {
      const std::uint32_t u = type == 1    ? static_cast<std::uint16_t>(iv)
                              : type == 9 ? static_cast<std::uint8_t>(iv)
                                          : static_cast<std::uint32_t>(iv);
      std::snprintf(body, sizeof body, "%X", u);
      layout(f, body, false, pad, w);
      return;
    }
    case kFormatNibbles:
      bits_body(static_cast<std::uint64_t>(iv), type_bits(type), true, body);
      layout(f, body, false, pad, w);
      return;
    case kFormatChar: {
      const std::int64_t c = iv;
      body[0] = c >= 0 && c <= 9 ? static_cast<char>('0' + c) : static_cast<char>(c & 0xFF);
      body[1] = '\0';
      if (body[0] == '\0') body[0] = ' ';
      layout(f, body, false, ' ', w);
      return;
    }
    case kFormatFloat: {
      if (!is_double || !std::isfinite(v.d)) {
        text_repeat(fill_char(f), w);
        return;
      }
      const bool negative = std::signbit(v.d) && v.d != 0;
      float_body(f, std::fabs(v.d), body, sizeof body);
      layout(f, body, negative, pad, w);
      return;
    }
    default:
      text_repeat(fill_char(f), w);
      return;
  }
}

// The text of a text value: the whole text when it fits, fill otherwise;
// "-" in every position under the layout flag 0x200.
void text_value_text(const DataField* f, const char* text, int w) {
  if ((layout_flags() & kLayoutDashes) != 0) {
    text_repeat('-', w);
    return;
  }
  layout(f, text != nullptr ? text : "", false, ' ', w);
}

int number_text_of(const DataField* f, const FieldValue& v) {
  if (f->data_type == kTypeNone) return -1;
  const int w = field_width(f);
  if (shows_blank(f)) {
    text_repeat(' ', w);
    return 0;
  }
  const bool fill = qvfunc_err_flag != 0 || (f->attr & kAttrFillShown) != 0 ||
                    (f->attr2 & kFieldReadFailed) != 0 || keyin_active_for_field(f) != 0 ||
                    f->data_type == kTypeLines || f->data_type > kTypeDouble14;
  if (fill) {
    if ((f->attr2 & kFieldKeyinLinked) == 0 || f->data_type != kTypeText) {
      text_repeat(fill_char(f), w);
      return 0;
    }
    // The keyed characters as fill characters, blanks up to the field's
    // width (the characters of its kind that its size holds).
    const char* text = v.text != nullptr ? v.text : "";
    int n = static_cast<int>(std::strlen(text));
    if (n > w) n = w;
    std::memset(field_text, fill_char(f), static_cast<std::size_t>(n));
    std::memset(field_text + n, ' ', static_cast<std::size_t>(w - n));
    field_text[w] = '\0';
    return 0;
  }
  if (f->data_type == kTypeText) {
    text_value_text(f, v.text, w);
  } else {
    value_text(f, v, w);
  }
  return 0;
}

// ---- change test ----

std::uint64_t value_bits(const DataField* f, const FieldValue& v) {
  if (is_double_type(f->data_type)) {
    std::uint64_t b;
    std::memcpy(&b, &v.d, sizeof b);
    return b;
  }
  return static_cast<std::uint64_t>(v.i);
}

bool value_changed_of(const DataField* f, const FieldValue& v) {
  const std::uint8_t blank = shows_blank(f) ? 1 : 0;
  if ((f->attr & kFieldDecimalsSet) != 0 && f->decimals != f->kept_decimals) return true;
  if (blank != f->kept_blank) return true;
  if (blank != 0) return false;
  if (is_text_type(f->data_type)) {
    if (f->kept_text_owned == 0 || f->kept_text == nullptr) return true;
    const char* text = v.text != nullptr ? v.text : "";
    if (v.code_count >= 0) {
      const std::size_t bytes = text_bytes(v);
      return f->kept_text_owned != kKeptCodes || f->kept_text_size != bytes ||
             std::memcmp(text, f->kept_text, bytes) != 0;
    }
    return f->kept_text_owned == kKeptCodes || std::strcmp(text, f->kept_text) != 0;
  }
  return f->kept_value_set == 0 || f->kept_value != value_bits(f, v);
}

void remember_value_of(DataField* f, const FieldValue& v) {
  f->kept_blank = shows_blank(f) ? 1 : 0;
  if ((f->attr & kFieldDecimalsSet) != 0) f->kept_decimals = f->decimals;
  if (!is_text_type(f->data_type)) {
    f->kept_value = value_bits(f, v);
    f->kept_value_set = 1;
    return;
  }
  const char* text = v.text != nullptr ? v.text : "";
  const std::size_t need = text_bytes(v);
  const bool codes = v.code_count >= 0;
  // A code text keeps a block of its exact length: the length is its count.
  if (f->kept_text_owned == 0 || f->kept_text == nullptr || f->kept_text_size < need ||
      (codes && f->kept_text_size != need)) {
    // A longer text takes a larger buffer; without memory nothing is kept
    // and the field counts as changed on every pass.
    if (f->kept_text_owned != 0) f_free(f->kept_text);
    f->kept_text = nullptr;
    f->kept_text_owned = 0;
    f->kept_text_size = 0;
    if (need > 0xFFFF) return;
    auto* block = static_cast<char*>(heap_malloc(need > 0 ? need : 1));
    if (block == nullptr) return;
    f->kept_text = block;
    f->kept_text_size = static_cast<std::uint16_t>(need);
  }
  f->kept_text_owned = codes                      ? kKeptCodes
                       : cnvncmsg.str_mode == 3 ? kKeptConverted
                                                  : kKeptText;
  std::memcpy(f->kept_text, text, need);
}

// ---- drawing ----

void draw_field_text(DataField* f, int y) {
  TextItem item{};
  item.kind = f->char_kind;
  item.x = f->x;
  item.y = screen_coord(y);
  item.text = field_text;
  item.color = f->color;
  item.back_color = f->back_color;
  if ((layout_flags() & kLayoutSwapColours) != 0) {
    item.color = f->back_color;
    item.back_color = f->color;
  } else {
    f->saved_back_color = f->back_color;
  }
  // A switched text, or the text of a key-in field while no input switch
  // has the key-in line, is in the screen data's own character code.
  if ((f->attr2 & kFieldSwitchedText) != 0 ||
      ((f->attr2 & kFieldKeyinLinked) != 0 && (keyin_link == nullptr || keyin_link->active != 1))) {
    msg_conv_mode2 = 1;
  }
  draw_text_item(&item);
}

// Draws a value already taken (the change test decides first unless the
// field is forced).
void draw_value(DataField* f, const FieldValue& v) {
  if (qvfunc_err_flag == 1) {
    // The read failed: fill characters instead of a value that is no longer
    // current, and the field drawn again at its next pass.
    f->redraw = 1;
    if (number_text_of(f, v) == 0) draw_field_text(f, f->y);
    return;
  }
  if (f->redraw == 0) {
    const bool drawn_before = DynFlg != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc &&
                              DynFlg[op_scrn] != 0;
    bool remember = true;
    if (drawn_before && (f->attr2 & kFieldRedrawForced) == 0) {
      if ((f->attr2 & kFieldSkipRedraw) != 0) {
        f->attr2 = static_cast<std::uint8_t>(f->attr2 & ~kFieldSkipRedraw);
        return;
      }
      if (!value_changed_of(f, v)) {
        if (f->linked != nullptr && f->linked->redraw == 1) {
          f->linked->redraw = 0;
          f->force_draw = 1;
          f->back_color = static_cast<std::uint8_t>(f->saved_back_color);
          remember = false;
        } else if (f->force_draw == 0) {
          return;
        } else {
          f->back_color = static_cast<std::uint8_t>(f->saved_back_color);
        }
      }
    }
    if (remember) {
      f->attr2 = static_cast<std::uint8_t>(f->attr2 & ~kFieldRedrawForced);
      remember_value_of(f, v);
    }
  } else {
    --f->redraw;
    // What is drawn is what the next change test compares with.
    f->attr2 = static_cast<std::uint8_t>(f->attr2 & ~kFieldRedrawForced);
    remember_value_of(f, v);
  }
  if (v.code_count >= 0) {
    std::uint16_t codes[kCncTextCodes];
    if (v.code_count > 0) std::memcpy(codes, v.text, text_bytes(v));
    draw_cnc_text_field(f, codes, v.code_count);
  } else if (f->data_type == kTypeLines) {
    draw_string_field(f, v.text, nullptr, nullptr);
  } else if (f->data_type == kTypeText &&
             (v.text != nullptr && v.text[0] == kFormFeed && v.text[1] == '\0')) {
    // A lone form feed leaves the screen as it is.
  } else if (f->data_type == kTypeText && f->char_kind == -1 &&
             (v.text == nullptr || v.text[0] == '\0')) {
    // Nothing while the text is empty.
  } else if (number_text_of(f, v) == 0) {
    draw_field_text(f, f->y);
  }
  f->force_draw = 0;
}

}  // namespace

// ---- interfaces ----

int number_text(DataField* field, const void* value, const void* /*source*/) {
  return number_text_of(field, fetch_value(field, value));
}

int value_changed(DataField* field, const void* value) {
  return value_changed_of(field, fetch_value(field, value)) ? 1 : 0;
}

void remember_value(DataField* field, const void* value) {
  remember_value_of(field, fetch_value(field, value));
}

void draw_data_field(DataField* field, const void* value, const void* /*source*/) {
  if (field == nullptr) return;
  draw_value(field, fetch_value(field, value));
}

int draw_string_field(DataField* f, const char* text, const void* /*source*/, FieldScroll* scroll) {
  const int w = field_width(f);
  const int lines = f->row_count > 0 ? f->row_count : 1;
  const std::uint16_t flags = layout_flags();
  const int room = field_program_room();
  const char* p = text != nullptr ? text : "";
  const char* start = p;
  int y = f->y;
  int counted = 0;
  const std::int16_t step = cell_height(f->char_kind);
  char body[kFieldTextSize];
  for (int line = 0; line < lines || scroll != nullptr; ++line) {
    if (scroll != nullptr && *p == '\0') break;
    if (scroll != nullptr && counted == scroll->first_line) {
      scroll->position = static_cast<std::int32_t>(p - start);
    }
    const char* next = p;
    body[0] = '\0';
    if (*p != '\0') field_line(p, w, flags, room, body, &next);
    if (scroll != nullptr) {
      ++counted;
      p = next;
      continue;
    }
    if (shows_blank(f)) {
      text_repeat(' ', w);
    } else if ((flags & kLayoutDashes) != 0) {
      text_repeat('-', w);
    } else {
      if ((f->attr & kAttrFillShown) != 0 &&
          qvfunc_row_has(qvfunc_row_of(f->reader), kQvMaskedText)) {
        // A masked text: each of its characters shown as "*".
        std::memset(body, '*', std::strlen(body));
      }
      layout(f, body, false, ' ', w);
    }
    const int selected = line + 1 - text_selected_lines.first;
    if (text_selected_lines.first > 0 && selected >= 0 && selected < text_selected_lines.count) {
      // A list's selection: the line in swapped colours.
      const std::int16_t kept = text_layout_flags;
      text_layout_flags = static_cast<std::int16_t>(kept | kLayoutSwapColours);
      draw_field_text(f, y);
      text_layout_flags = kept;
    } else {
      draw_field_text(f, y);
    }
    p = next;
    y += step;
  }
  if (scroll != nullptr) {
    scroll->line_count = counted;
    const int per_page = scroll->lines_per_page > 0 ? scroll->lines_per_page : 1;
    scroll->page_count = (counted + per_page - 1) / per_page;
  }
  return 0;
}

void data_field_read(DataField* f, void* args) {
  if (f == nullptr || f->reader == nullptr) return;
  const QvFuncRow* row = qvfunc_row_of(f->reader);
  if (keyin_hold.active != 0 && !qvfunc_row_has(row, kQvAlwaysRead)) {
    if (f_clock() - keyin_hold.tick < kKeyinHoldTicks) {
      // The kept value stays on the field until the write has settled.
      if (f->field_class != kFieldReadDrawn) return;
      if (is_text_type(f->data_type) && f->kept_text_owned == 0) return;
      FieldValue v;
      v.text = f->kept_text;
      if (is_text_type(f->data_type) && f->kept_text_owned == kKeptCodes) {
        cnvncmsg.str_mode = 2;
        v.code_count = f->kept_text_size / 2;
      } else if (is_text_type(f->data_type) && f->kept_text_owned == kKeptConverted) {
        f_crt_setmode(kCrtModeDefault);
        cnvncmsg.str_mode = 3;
      }
      v.i = static_cast<std::int64_t>(f->kept_value);
      std::memcpy(&v.d, &f->kept_value, sizeof v.d);
      draw_value(f, v);
      return;
    }
    keyin_hold.active = 0;
  }
  if (text_read_window != 0 && qvfunc_row_has(row, kQvWindowedTextReader) &&
      !scroll_requested(f, args)) {
    // Alarm and operator-message texts are read once a window, unless the
    // field waits to be scrolled.
    return;
  }
  if (indirect_key_source(f, args)) {
    // Read only while the indirect functions are enabled, and then drawn on
    // every pass: the indirection itself may point elsewhere.
    if (indirect_enabled() == 0) return;
    f->redraw = 1;
  }
  const QvArgKind kind = row != nullptr ? row->arg_kind : QvArgKind::kRecord;
  const int type = f->data_type;
  FieldValue v;
  if (type == kTypeNone) {
    qvfunc_call(f->reader, kind, args, 0);
    return;
  }
  if (type == kTypeScaled && row != nullptr) {
    // The readers whose value comes with its own decimals: the call text is
    // rebuilt from the field's argument block and read by field_read_call.
    if (row->facts.rebuilt_argc == 0) return;
    char text[kRebuiltCallSize];
    field_call_rebuild(*row, static_cast<const QvFuncArgs*>(args), text, sizeof text);
    const bool vacant_blank = (Qvprmcntl[kQvprmStartupTrace] & kQvprmBlankUnsetValue) != 0;
    if (vacant_blank) f->no_value = 0;
    std::int32_t value = 0;
    std::int16_t decimals = f->decimals;
    int error = 0;
    field_read_call(text, &value, &decimals, &error);
    if (error != 0) {
      if ((f->attr2 & kFieldReadFailed) == 0) {
        f->attr2 = static_cast<std::uint8_t>(f->attr2 | kFieldReadFailed | kFieldRedrawForced);
      }
      v.i = kScaledMax;
    } else {
      if (vacant_blank && macro_pair_is_vacant(value, decimals)) f->no_value = 1;
      const int places = f->decimals < 0 ? 0 : f->decimals;
      const int own = decimals < 0 ? 0 : decimals;
      std::int64_t s = 0;
      if (!rescale_decimals(value, own, places, kScaledMax, &s)) {
        v.i = kScaledMax;
        if ((f->attr2 & kFieldReadFailed) == 0) {
          f->attr2 = static_cast<std::uint8_t>(f->attr2 | kFieldReadFailed | kFieldRedrawForced);
        }
      } else {
        v.i = s;
        if ((f->attr2 & kFieldReadFailed) != 0) {
          f->attr2 = static_cast<std::uint8_t>((f->attr2 & ~kFieldReadFailed) | kFieldRedrawForced);
        }
      }
    }
  } else {
    QvResult r;
    if (row != nullptr && row->facts.text_read != nullptr &&
        (type == kTypeText || type == kTypeLines)) {
      // A text field of a row with a text adapter reads through the adapter
      // (an array element: its PMC bytes).
      r.text = row->facts.text_read(static_cast<const QvFuncArgs*>(args));
    } else {
      r = qvfunc_call(f->reader, kind, args, 0);
    }
    const bool real = row == nullptr ? is_double_type(type) : row->result_kind == kQvResultDouble;
    if (type == kTypeText || type == kTypeLines) {
      v.text = r.text != nullptr ? r.text : "";
      if (cnvncmsg.str_mode == 2 && r.text != nullptr) v.code_count = cnc_code_count(r.text);
      // A scrolled string field shows its text from its first shown line.
      auto* param = static_cast<FieldParamRow*>(args);
      if (type == kTypeLines && (f->attr2 & kFieldScrolled) != 0 && param != nullptr &&
          param->scroll != nullptr && cnvncmsg.str_mode == 0) {
        v.text = scroll_field_text(f, param->scroll, v.text);
      }
    } else if (is_double_type(type)) {
      v.d = real ? r.real : static_cast<double>(r.value);
    } else {
      std::int64_t x = r.value;
      if (real) {
        x = std::isnan(r.real) ? 0
            : r.real >= 2147483647.0 ? 2147483647
            : r.real <= -2147483648.0 ? -2147483648LL
                                      : static_cast<std::int64_t>(r.real);
      }
      // The value as the field's type holds it.
      switch (type) {
        case 1:
          x = static_cast<std::int16_t>(x);
          break;
        case 2:
          x = static_cast<std::uint16_t>(x);
          break;
        case 3:
        case 5:
        case kTypeScaled:
          x = static_cast<std::int32_t>(x);
          break;
        case 4:
        case 6:
          x = static_cast<std::uint32_t>(x);
          break;
        case 9:
          x = static_cast<std::int8_t>(x);
          break;
        case 10:
          x = static_cast<std::uint8_t>(x);
          break;
        default:
          break;
      }
      v.i = x;
    }
  }
  if (f->field_class == kFieldReadDrawn) draw_value(f, v);
  msg_conv_mode2 = 0;
}

void refresh_data_fields() {
  FieldCtx* ctx = operated_field_ctx();
  if (ctx == nullptr || ctx->fields == nullptr) return;
  void** params = ScreenList != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc
                      ? ScreenList[op_scrn].field_params
                      : nullptr;
  for (int i = 0; ctx->fields[i].value_cell != nullptr; ++i) {
    if (touch_pending_check(&touch_poll) != 0) break;
    DataField* f = &ctx->fields[i];
    bool inhibited = false;
    if (f->enable.flags != 0) {
      inhibited = signal_is_on(&f->enable, nullptr) != 0;
      const std::uint8_t now = inhibited ? 1 : 0;
      if (now != f->inhibit_last) {
        f->inhibit_last = now;
        if (now == 0 && f->redraw < 255) ++f->redraw;
      }
    }
    cur_data_field = f;
    if (!inhibited) {
      void* source = params != nullptr ? params[i] : nullptr;
      if ((f->field_class == kFieldRead || f->field_class == kFieldReadDrawn) &&
          f->reader != nullptr) {
        data_field_read(f, source);
        if (cnvncmsg.str_mode == 3) {
          f_crt_setmode(kCrtModeDefault);
          f_crt_setmode(static_cast<std::uint16_t>(cnvncmsg.crt_char_mode));
        }
        // The CNC-text modes hold for one field only.
        cnvncmsg.str_mode = 0;
        cnvncmsg.field_value = 0;
      } else {
        direct_read_mode = 1;
        draw_data_field(f, f->value_cell, source);
        direct_read_mode = 0;
      }
    }
    qvfunc_err_flag = 0;
    text_layout_flags = 0;
    text_selected_lines = {0, 0};
  }
  cur_data_field = nullptr;
}

void data_field_reset() {
  field_text[0] = '\0';
  direct_read_mode = 0;
  keyin_hold = {};
}
