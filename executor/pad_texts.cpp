// pad_texts.cpp - the value texts of the input pads and the editors of the
// numbers typed on them: the text of a real number, and the integer entry
// with its decimal places.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/env_settings.h"
#include "base/heap_containers.h"
#include "executor/input_pad_internal.h"
#include "executor/loop_flags_internal.h"

namespace {

// Turns numbers into the texts shown on the input pads and edits the numbers typed there key by
// key. The drawing functions format a value into a local buffer, then text_draw right-aligns it in
// the cells of a TextStyle. Two editors keep their state in a run structure owned by the caller:
// the real one collects characters and converts them at the input key, the integer one builds a
// scaled 32-bit number digit by digit. A run has to be started or reset before its first key. The
// end of an entry shows in done, a cancelled one also in result.
constexpr int kCell = 8;
constexpr int kCellLarge = 16;
constexpr int kLimit12 = 12;
constexpr int kLimit22 = 22;
constexpr int kRealEntryMaxWidth = 23;
constexpr int kFlagUnknown = 1;
constexpr int kFlagEcho = 2;
constexpr int kFlagVacant = 4;
// Decimal places a value text can show (10^18 still fits 64 bits).
constexpr int kDecimalsMax = 18;
constexpr char kHidden[] = "********";

bool large_layout() { return intenv_opt.opt2 == 1; }

// 10^19 is the last power that fits 64 bits, so callers cap n at kDecimalsMax and handle negative
// decimals before they come here.
std::uint64_t pow10u(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// "%llu" of n with its first character replaced by ".": the decimals of a
// value text after its integer part.
void append_fraction(std::uint64_t rest, std::uint64_t div, char* out) {
  char frac[32];
  // Adding div puts a 1 in front and so keeps the leading zeros of rest: 5 with div 100 prints
  // 105, which becomes ".05".
  std::snprintf(frac, sizeof frac, "%llu", static_cast<unsigned long long>(rest + div));
  frac[0] = '.';
  std::strcat(out, frac);
}

// Cuts the zeros at the end of a number with a point, and a point left bare.
void cut_zeros(HeapString& s) {
  // Without a point the last zeros carry value: 100 stays 100, while 2.500 becomes 2.5 and 3.000
  // becomes 3.
  if (s.find('.') == HeapString::npos) return;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
}

// The choice matters in the large layout only: kPopup goes through popup_text with its large
// cells, kSmallWithLarge through popup_text_small. In the normal layout both use popup_text.
enum class Drawn { kPopup, kSmallWithLarge };

// limit is the longest text drawn as it stands. cells and cells_large are the columns for right
// alignment in the normal and the large layout, cell_large the column width in dots of the latter.
// vacant_undrawn leaves the place untouched when the vacant flag is set.
struct TextStyle {
  int limit;
  int cells;
  int cells_large;
  int cell_large;
  Drawn drawn;
  bool vacant_undrawn;
};
constexpr TextStyle kUnsigned12{kLimit12, 12, 12, kCellLarge, Drawn::kPopup, false};
constexpr TextStyle kUnsigned22{kLimit22, 22, 12, kCellLarge, Drawn::kPopup, false};
constexpr TextStyle kSigned12{kLimit12, 12, 12, kCellLarge, Drawn::kPopup, false};
constexpr TextStyle kSigned22{kLimit22, 22, 12, kCellLarge, Drawn::kPopup, true};
constexpr TextStyle kReal{kLimit22, 22, 22, kCell, Drawn::kSmallWithLarge, false};
constexpr TextStyle kEntry12{kLimit22, 22, kRealEntryMaxWidth, kCell, Drawn::kSmallWithLarge,
                             false};
constexpr TextStyle kEntry22{kLimit22, 22, 22, kCell, Drawn::kSmallWithLarge, true};

// Draws text right-aligned in the style's cells: 0, or -1 when it did not
// fit or is hidden.
int text_draw(const TextStyle& s, int x, int y, int height, const char* text, int color,
              int back, int flags) {
  int result = 0;
  // The length is tested before the flags, so a text over the limit shows "e" and gives -1 even if
  // it would have been hidden.
  if (static_cast<int>(std::strlen(text)) > s.limit) {
    text = "e";
    result = -1;
  } else if ((flags & (kFlagUnknown | kFlagEcho)) != 0) {
    text = kHidden;
    // Both flags show the asterisks, but echo counts as success and wins when both are set.
    result = (flags & kFlagEcho) != 0 ? 0 : -1;
  } else if (s.vacant_undrawn && (flags & kFlagVacant) != 0) {
    return 0;
  }
  const bool large = large_layout();
  const int n = large ? s.cells_large : s.cells;
  const int w = large ? s.cell_large : kCell;
  // "-0.05" in 12 cells of 8 dots starts (12 - 5) * 8 = 56 dots right of x. The width handed on is
  // 0, so the popup functions centre vertically only and keep this x.
  const int tx = x + (n - static_cast<int>(std::strlen(text))) * w;
  if (large && s.drawn == Drawn::kSmallWithLarge) {
    popup_text_small(tx, y, 0, height, text, color, back);
  } else {
    popup_text(tx, y, 0, height, text, color, back);
  }
  return result;
}

int draw_entry(const TextStyle& s, int x, int y, int height, const PadRealEntry& e, int color,
               int back, int flags) {
  char text[kPadTextSize];
  pad_entry_text(e, text, sizeof text);
  return text_draw(s, x, y, height, text, color, back, flags);
}

}  // namespace

// ---- value texts ----

void pad_format_unsigned(std::uint32_t value, int decimals, char* out) {
  if (decimals < 0) {
    std::snprintf(out, kPadTextSize, "%lu", static_cast<unsigned long>(value));
    return;
  }
  // 1234 with 2 decimals has div 100: the quotient gives "12" and the remainder 34 gives ".34".
  const std::uint64_t div = pow10u(std::min(decimals, kDecimalsMax));
  std::snprintf(out, kPadTextSize, "%llu", static_cast<unsigned long long>(value / div));
  append_fraction(value % div, div, out);
}

void pad_format_signed(std::int32_t value, int decimals, char* out) {
  if (decimals < 0) {
    std::snprintf(out, kPadTextSize, "%ld", static_cast<long>(value));
    return;
  }
  // -2147483648 has no positive counterpart in 32 bits, so the value is widened before it is
  // negated.
  const std::int64_t v = value;
  const auto div = static_cast<std::int64_t>(pow10u(std::min(decimals, kDecimalsMax)));
  const auto magnitude = static_cast<std::uint64_t>(v < 0 ? -v : v);
  // The quotient loses the sign when it is 0: -5 with 2 decimals divides to 0, so "-0" is written
  // by hand and the text becomes "-0.05".
  if (v / div == 0 && decimals > 0 && v < 0) {
    std::strcpy(out, "-0");
  } else {
    std::snprintf(out, kPadTextSize, "%lld", static_cast<long long>(v / div));
  }
  append_fraction(magnitude % static_cast<std::uint64_t>(div), static_cast<std::uint64_t>(div),
                  out);
}

void pad_format_real(double value, int data_type, int format, char* out) {
  const bool single = data_type == kPadTypeFloat;
  // Format 0 is fixed point and format 5 the shorter of fixed and exponent form, both with more
  // digits for a double than for a float. Other formats give an empty text.
  const char* pattern = format == 0 ? (single ? "%2.7f" : "%2.14f")
                        : format == 5 ? (single ? "%.7g" : "%.14g")
                                      : nullptr;
  if (pattern == nullptr) {
    out[0] = '\0';
    return;
  }
  // The first call only measures. A large double in fixed point runs to hundreds of characters, so
  // it is built on the heap and cut to the size of out at the end.
  HeapString s(static_cast<std::size_t>(std::snprintf(nullptr, 0, pattern, value)), '\0');
  std::snprintf(s.data(), s.size() + 1, pattern, value);
  const std::size_t e = s.find('e');
  if (e == HeapString::npos) {
    cut_zeros(s);
  } else {
    // Only the mantissa may lose zeros: in 1e+20 the last zero belongs to the exponent.
    HeapString mantissa = s.substr(0, e);
    cut_zeros(mantissa);
    s = mantissa + s.substr(e);
  }
  // A text this long is shown as "e" anyway.
  if (s.size() >= static_cast<std::size_t>(kPadTextSize)) s.resize(kPadTextSize - 1);
  std::strcpy(out, s.c_str());
}

int pad_text_unsigned12(int x, int y, int height, std::uint32_t value, int decimals, int color,
                        int back, int flags) {
  char text[kPadTextSize];
  pad_format_unsigned(value, decimals, text);
  return text_draw(kUnsigned12, x, y, height, text, color, back, flags);
}

int pad_text_unsigned22(int x, int y, int height, std::uint32_t value, int decimals, int color,
                        int back, int flags) {
  char text[kPadTextSize];
  pad_format_unsigned(value, decimals, text);
  return text_draw(kUnsigned22, x, y, height, text, color, back, flags);
}

int pad_text_signed12(int x, int y, int height, std::int32_t value, int decimals, int color,
                      int back, int flags) {
  char text[kPadTextSize];
  pad_format_signed(value, decimals, text);
  return text_draw(kSigned12, x, y, height, text, color, back, flags);
}

int pad_text_signed22(int x, int y, int height, std::int32_t value, int decimals, int color,
                      int back, int flags) {
  char text[kPadTextSize];
  pad_format_signed(value, decimals, text);
  return text_draw(kSigned22, x, y, height, text, color, back, flags);
}

int pad_text_real(int x, int y, int height, double value, int data_type, int format, int color,
                  int back, int flags) {
  char text[kPadTextSize];
  pad_format_real(value, data_type, format, text);
  return text_draw(kReal, x, y, height, text, color, back, flags);
}

int pad_text_entry12(int x, int y, int height, const PadRealEntry& entry, int color, int back,
                     int flags) {
  return draw_entry(kEntry12, x, y, height, entry, color, back, flags);
}

int pad_text_entry22(int x, int y, int height, const PadRealEntry& entry, int color, int back,
                     int flags) {
  return draw_entry(kEntry22, x, y, height, entry, color, back, flags);
}

// ---- real-number entry ----

void pad_entry_text(const PadRealEntry& e, char* out, int out_size) {
  // The precisions bound each read, so a part filled to its last place needs no terminating zero.
  std::snprintf(out, static_cast<std::size_t>(out_size), "%.1s%.*s%.1s%.*s", e.sign,
                kPadEntryDigits - 1, e.digits, e.exp_sign, kPadEntryExpDigits, e.exp_digits);
}

// done and result are left alone, so a caller can set them before or after. digits starts as "0"
// while digit_count is 0: an empty entry reads as 0, and the first digit typed overwrites that
// zero.
void pad_real_entry_reset(PadRealRun* run) {
  run->digit_count = 0;
  run->exp_count = 0;
  run->chars = 0;
  run->error = false;
  run->redraw = true;
  run->entry = PadRealEntry{};
  run->entry.digits[0] = '0';
}

namespace {

// Once exp_pos is set, digits go to the exponent, before that to the mantissa. A digit after a
// refused entry starts a new one. At kPadEntryCharsMax the digit is dropped, though the field
// still counts as edited.
void real_digit(int key, PadField* field, PadRealRun* run) {
  PadRealEntry& e = run->entry;
  const char ch = key == kPadKeyZero ? '0' : static_cast<char>('0' + key);
  field->edited = 1;
  if (run->error) pad_real_entry_reset(run);
  if (run->chars < kPadEntryCharsMax) {
    const bool exponent = e.exp_pos != 0;
    if (exponent && e.exp_sign[0] == '\0') {
      e.exp_sign[0] = e.sign_toggle == 0 ? '+' : '-';
      ++run->chars;
      e.exp_sign_pos = run->digit_count;
      e.sign_toggle ^= 1;
    }
    if (exponent) {
      // Further exponent digits are dropped, which keeps the write inside exp_digits.
      if (run->exp_count < kPadEntryExpDigits) {
        e.exp_digits[run->exp_count++] = ch;
        ++run->chars;
      }
    } else {
      e.digits[run->digit_count++] = ch;
      ++run->chars;
    }
  }
  run->redraw = true;
}

// The range of a real field: no test while a limit keeps its default.
bool real_in_range(const PadField& f, double v) {
  const bool single = f.data_type == kPadTypeFloat;
  if (!pad_real_type(f.data_type)) return true;
  const double lo = single ? -1e7 : -1e10;
  const double hi = single ? 1e7 : 1e10;
  // Either limit at its default switches off the whole test, the other limit included.
  if (f.lower == lo || f.upper == hi) return true;
  return f.lower <= v && v <= f.upper;
}

void real_input(PadField* field, PadRealRun* run) {
  char text[kPadTextSize];
  pad_entry_text(run->entry, text, sizeof text);
  // strtod reads as far as the text makes sense, so "12e" gives 12. An exponent too large for a
  // double gives infinity, which the next test refuses.
  const double v = std::strtod(text, nullptr);
  if (!std::isfinite(v) || !real_in_range(*field, v)) {
    // The refused entry stays in the run, and the next digit, sign or point key sees the error and
    // resets it first.
    run->error = true;
    run->redraw = true;
    return;
  }
  field->value_real = v;
  // The decimal of the digits typed (2.299999999999999999 is no 2.3); an
  // entry the decimal reader does not take ("12e") is the real read.
  field->value_has_exact = decimal_parse(text, true, &field->value_exact) == DecimalParse::kOk ||
                           decimal_from_double(v, &field->value_exact);
  pad_real_entry_reset(run);
  run->done = true;
  run->redraw = true;
  input_done = 1;
  auto_move_none = 1;
}

void real_sign(PadField* field, PadRealRun* run) {
  PadRealEntry& e = run->entry;
  if (run->error) pad_real_entry_reset(run);
  if (run->chars >= kPadEntryCharsMax) return;
  if (field->format == 5 && e.exp_pos != 0) {
    e.exp_sign[0] = e.sign_toggle == 0 ? '+' : '-';
    ++run->chars;
    e.exp_sign_pos = run->digit_count;
  } else if (e.sign_toggle == 0) {
    e.sign[0] = '-';
    ++run->chars;
  } else {
    e.sign[0] = '\0';
  }
  e.sign_toggle ^= 1;
  run->redraw = true;
}

// In format 5 the key serves twice: 12, point, 5, point gives "12.5e". A digit has to come first,
// which also keeps point_pos and exp_pos above 0, the value that means not typed yet.
void real_point(PadField* field, PadRealRun* run) {
  PadRealEntry& e = run->entry;
  if (run->error) pad_real_entry_reset(run);
  if (run->chars < kPadEntryCharsMax && run->digit_count != 0) {
    char add = '\0';
    if (e.point_pos == 0) {
      add = '.';
      e.point_pos = run->digit_count;
    } else if (field->format == 5 && e.exp_pos == 0) {
      add = 'e';
      e.exp_pos = run->digit_count;
    }
    if (add != '\0') {
      e.digits[run->digit_count++] = add;
      ++run->chars;
    }
  }
  run->redraw = true;
}

}  // namespace

void pad_real_entry_key(int key, PadField* field, PadRealRun* run) {
  if (key >= 1 && key <= kPadKeyZero) {
    real_digit(key, field, run);
    return;
  }
  switch (key) {
    case kPadKeyClear:
      pad_real_entry_reset(run);
      break;
    // Cancel leaves the field's stored value as it was and, unlike an accepted entry, does not set
    // input_done.
    case kPadKeyCancel:
      pad_real_entry_reset(run);
      run->done = true;
      run->result = -1;
      auto_move_none = 1;
      break;
    case kPadKeyInput:
      real_input(field, run);
      break;
    case kPadKeyMinus:
      real_sign(field, run);
      break;
    case kPadKeyPoint:
      real_point(field, run);
      break;
    default:
      break;
  }
}

// ---- integer entry ----

namespace {

// The signed range is used symmetrically, with -2147483647 as its lowest value.
constexpr std::int64_t kSignedMax = 2147483647;
constexpr std::int64_t kUnsignedMax = 4294967295;
constexpr int kDigitsMax = 10;
constexpr std::uint8_t kTypeUnsigned32 = 6;
constexpr std::uint8_t kTypeMacro = 7;

// True where the user types the decimals with the point key. In other fields the digits are
// already scaled: 1234 with 2 decimals means 12.34.
bool point_typed_type(const PadField& f, std::int16_t decimals, const PadIntRun& run) {
  return (f.data_type == kTypeMacro && decimals != -1) || run.free_decimals;
}

// Where the point is typed, entered goes back to its starting value. In other fields it holds the
// field's fixed decimals and must survive the clearing.
void int_clear(const PadField& f, std::int16_t decimals, PadIntRun* run) {
  run->entry = 0;
  run->overflow = false;
  run->point = false;
  if (f.data_type == kTypeMacro || run->free_decimals) run->entered = decimals == 0 ? -1 : 0;
  run->negative = false;
  run->digit_count = 0;
  run->error = false;
  run->redraw = true;
}

// The entry as typed, unsigned for a positive entry of data type 6.
std::int64_t typed(const PadField& f, const PadIntRun& run) {
  // An unsigned entry shares the signed 32-bit member: 4000000000 is held as -294967296, and this
  // cast brings it back.
  if (f.data_type == kTypeUnsigned32 && !run.negative) {
    return static_cast<std::uint32_t>(run.entry);
  }
  return run.entry;
}

void int_digit(int key, PadField* f, std::int16_t decimals, PadIntRun* run) {
  f->edited = 1;
  if (run->error) int_clear(*f, decimals, run);
  // As many decimals as the field has are typed already, so a further digit is ignored.
  if (point_typed_type(*f, decimals, *run) && run->entered >= f->decimals) return;
  const int digit = key == kPadKeyZero ? 0 : key;
  // Leading zeros are not counted, so they use up none of the ten digits.
  if (key == kPadKeyZero && run->digit_count == 0) return;
  const std::int64_t base = typed(*f, *run);
  // The digit moves the number away from zero: -12 followed by 3 gives -120 - 3 = -123.
  const std::int64_t next = run->negative ? base * 10 - digit : base * 10 + digit;
  const std::int64_t hi = f->data_type == kTypeUnsigned32 ? kUnsignedMax : kSignedMax;
  // A digit that would leave the range is ignored and the entry stays: 214748364 followed by 8
  // would pass the signed limit.
  if (next < -kSignedMax || next > hi || run->digit_count >= kDigitsMax) return;
  run->entry = static_cast<std::int32_t>(static_cast<std::uint32_t>(next));
  if (run->point) ++run->entered;
  ++run->digit_count;
  run->redraw = true;
}

// The entry (its digits with the decimals typed) rescaled to the field's
// decimals, further digits cut: exact in integers.
long double int_value(const PadField& f, std::int16_t decimals, const PadIntRun& run) {
  // 1.5 is held as 15 with one decimal typed; for a field with 3 decimals it becomes 1500.
  const Decimal e{typed(f, run), run.entered > 0 ? run.entered : 0};
  const int to = decimals == -1 ? 0 : run.field_decimals;
  Decimal v;
  // Beyond the decimals kept: more than any 32-bit field holds.
  constexpr std::int64_t kBeyond = 1000000000000000000;
  // The bounds are tested before units is narrowed to 64 bits. 1e30 lies outside every range
  // int_input accepts, so such an entry is refused there.
  if (to < 0 || !decimal_rescale(e, to, DecimalRounding::kCut, &v) || v.units > kBeyond ||
      v.units < -kBeyond) {
    return 1e30L;
  }
  return static_cast<long double>(static_cast<std::int64_t>(v.units));
}

void int_input(PadField* f, std::int16_t* decimals, PadIntRun* run) {
  if (run->entered == -1) run->entered = 0;
  if (run->overflow) {
    int_clear(*f, *decimals, run);
    return;
  }
  const long double v = int_value(*f, *decimals, *run);
  // The value must lie within the limits and fit the field's 32 bits.
  const long double hi = f->data_type == kTypeUnsigned32 ? kUnsignedMax : kSignedMax;
  const bool fits = v >= -static_cast<long double>(kSignedMax) && v <= hi;
  if (!fits || v < f->lower || v > f->upper) {
    run->error = true;
    run->redraw = true;
    return;
  }
  // Here the entry keeps the decimals typed: 12.34 stores 1234 and hands 2 back through decimals.
  if (f->data_type == kTypeMacro && *decimals == -1) {
    f->value = run->entry;
    *decimals = run->entered;
  } else {
    f->value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
  }
  run->done = true;
  input_done = 1;
  auto_move_none = 1;
  run->redraw = true;
}

}  // namespace

// entered counts the decimals of the entry, with -1 for none, and field_decimals is the scale
// int_value converts to. Both depend on whether the point is typed or the decimals are fixed.
void pad_int_entry_start(const PadField& field, std::int16_t decimals, bool free_decimals,
                         PadIntRun* run) {
  *run = PadIntRun{};
  run->free_decimals = free_decimals;
  if (field.data_type == kTypeMacro || free_decimals) {
    if (decimals == 0) {
      run->entered = -1;
      run->field_decimals = 0;
    } else if (decimals == -1) {
      run->entered = 0;
      run->field_decimals = 0;
    } else {
      run->entered = 0;
      run->field_decimals = field.decimals;
    }
  } else if (field.decimals != -1 && field.decimals != 0) {
    // With equal counts int_value has nothing to rescale, so the digits typed are stored as they
    // are.
    run->entered = field.decimals;
    run->field_decimals = field.decimals;
  } else {
    run->entered = -1;
    run->field_decimals = 0;
  }
  run->redraw = true;
}

void pad_int_entry_key(int key, PadField* field, std::int16_t* decimals, PadIntRun* run) {
  if (key >= 1 && key <= kPadKeyZero) {
    int_digit(key, field, *decimals, run);
    return;
  }
  switch (key) {
    case kPadKeyClear:
      int_clear(*field, *decimals, run);
      break;
    case kPadKeyCancel:
      run->result = -1;
      // Cancel puts the present value back, and decimals still at -1 take the field's own count.
      field->value = field->present;
      run->done = true;
      if (*decimals == -1) *decimals = field->decimals;
      auto_move_none = 1;
      run->redraw = true;
      break;
    case kPadKeyInput:
      int_input(field, decimals, run);
      break;
    case kPadKeyMinus:
      if (run->error) int_clear(*field, *decimals, run);
      // Type 6 has no negative values, so minus does no more than clear a refused entry.
      if (field->data_type == kTypeUnsigned32) break;
      // negative is kept apart because an entry of 0 carries no sign: minus followed by 5 has to
      // give -5.
      run->entry = static_cast<std::int32_t>(-static_cast<std::int64_t>(run->entry));
      run->negative = !run->negative;
      run->redraw = true;
      break;
    case kPadKeyPoint:
      // After ten digits no decimal could follow, so the point is ignored.
      if (run->digit_count > 9) break;
      if (run->error) int_clear(*field, *decimals, run);
      if ((field->data_type == kTypeMacro && !run->point) || run->free_decimals) {
        run->point = true;
        run->redraw = true;
        // int_digit drops zeros while digit_count is 0, so a leading point counts as two digits.
        // Point, 0, 5 then gives entry 5 with entered 2, which is 0.05.
        if (run->digit_count == 0) run->digit_count = 2;
        if (run->entered == -1) run->entered = 0;
      }
      break;
    default:
      break;
  }
}
