// input_pad_internal.h - the numeric input pads: their keys, layouts and
// placement, the texts of the value they show, the editor of a real number,
// and the data input that runs them over a touched data-input switch.
//
// The big pad (the ten-key pad) opens centred with a caption area for the
// field's name, old value and new value; the small pad opens beside the
// field. Both are popups: the area under them is saved and put back.
#ifndef QV_EXECUTOR_INPUT_PAD_INTERNAL_H
#define QV_EXECUTOR_INPUT_PAD_INTERNAL_H

#include <cstdint>

#include "base/decimal.h"
#include "base/executor_services.h"
#include "executor/popup_draw_internal.h"

struct TouchSwitch;
struct QvFuncRow;

// Pad key numbers: 1..9 the digits, 10 the digit 0.
enum PadKey : int {
  kPadKeyNone = 0,
  kPadKeyZero = 10,
  kPadKeyClear = 11,   // MDI key 8
  kPadKeyCancel = 12,  // MDI key 149
  kPadKeyInput = 13,
  kPadKeyMinus = 14,
  kPadKeyPoint = 15,
};
constexpr int kPadKeyCount = 15;

// ---- keys, layouts and placement ----

// The small pad's layouts.
enum PadLayout : int { kPadLayoutInteger = 0, kPadLayoutReal = 1, kPadLayoutLarge = 2 };

// The 15 keys of the big pad (in the current screen layout) and of a small
// pad layout, in key-number order, relative to the pad's corner.
const PopupButton* pad_big_keys();
const PopupButton* pad_small_keys(PadLayout layout);
// Sets the label of key 15 of both pads: "." (kPadPointDot), "./e"
// (kPadPointExponent) or none.
enum PadPointLabel : int { kPadPointNone = 0, kPadPointDot = 1, kPadPointExponent = 2 };
void pad_point_label_set(PadPointLabel label);
// The big pad's captions.
extern const char* const pad_caption_name;
extern const char* const pad_caption_old;
extern const char* const pad_caption_new;

// Sets the labels of both pads' keys and their captions (power-on, after the
// standard colours).
void pad_labels_init();
// The small pad's labels (called by pad_labels_init).
void small_pad_labels_init();

// A waiting MDI key as a pad key: 8 -> 11, 13 -> 13, "-" -> 14, "." -> 15
// (0 unless decimal points are allowed), "0" -> 10, "1".."9" -> 1..9, 149 ->
// 12; any other key is read and gives 0, as does no key.
int pad_key_poll(int decimal_allowed);
// The same mapping for a character handed in ("-", ".", "0".."9").
int pad_char_key(int character, int decimal_allowed);
// Reads one touch: the number of the first of count keys whose inner 85 %
// (key 12: the whole key) holds it, edges excluded; 0 for none.
int pad_key_hit(int pad_x, int pad_y, int count, const PopupButton* keys);
// The small pad's corner beside a field: for the real types, and for the
// others.
void pad_place(int x, int y, int width, int height, std::int16_t* out_x, std::int16_t* out_y);
void pad_place_small(int x, int y, int width, int height, std::int16_t* out_x,
                     std::int16_t* out_y);
// Moves the view origin so that the centred big pad shows its corner at
// (x, y); a negative coordinate leaves that axis at 0.
void pad_view_origin_set(int x, int y);
// The enter arrow on key 13 of the small pad.
void pad_enter_glyph_draw(int pad_x, int pad_y, PadLayout layout);

// ---- the data input's records ----

// Bits of PadField::flags.
constexpr std::uint8_t kPadUnknown = 0x01;  // the present value is unknown: "********"
constexpr std::uint8_t kPadEcho = 0x02;
constexpr std::uint8_t kPadVacant = 0x04;       // the present value is empty: not drawn
constexpr std::uint8_t kPadPlainTitle = 0x08;   // the title is the switch's label

// The description of a touched data-input switch.
struct PadDesc {
  const char* label;
  std::int16_t decimals;  // -1 none
  const char* reader;
  const char* writer;
  const QvFuncRow* reader_row;  // the rows of the reader and the writer (null none)
  const QvFuncRow* writer_row;
  double lower;
  double upper;
  std::uint8_t pad_kind;  // 1 small pad, 0 and 2 big pad
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;
  std::int16_t height;
  std::uint8_t data_type;
  const char* interlock;  // a call text, "NULL" none
  std::int16_t interlock_bit;
  std::int16_t label_text;  // multi-language text number, -1 none
  std::uint8_t mode;        // 2 echo
  std::uint8_t format;      // 5: exponent form for the real types
};

// What a data input hands to its pad.
struct PadField {
  const char* title;
  std::int32_t present;
  std::int32_t value;
  double present_real;
  double value_real;
  // The real entry as the decimal of its digits (value_real is the nearest
  // real to it): what an integer or pair writer gets.
  Decimal value_exact;
  bool value_has_exact;
  double lower;
  double upper;
  std::int16_t decimals;
  std::uint8_t data_type;
  const char* interlock;
  std::int16_t interlock_bit;
  std::uint8_t edited;  // 1 once a digit was typed (or no digit is required)
  std::uint8_t flags;   // kPadUnknown, kPadEcho, kPadVacant, kPadPlainTitle
  std::uint8_t format;
};

// Data types of the fields that take a real number.
constexpr std::uint8_t kPadTypeFloat = 12;
constexpr std::uint8_t kPadTypeDouble = 13;
inline bool pad_real_type(std::uint8_t type) {
  return type == kPadTypeFloat || type == kPadTypeDouble;
}

// ---- value texts ----

// The text of a real number being typed.
constexpr int kPadEntryDigits = 24;
constexpr int kPadEntryExpDigits = 3;
struct PadRealEntry {
  char sign[2];
  std::uint8_t sign_toggle;
  char digits[kPadEntryDigits];
  std::int16_t point_pos;  // index of "." in digits, 0 none
  std::int16_t exp_pos;    // index of "e" in digits, 0 none
  char exp_sign[2];
  std::int16_t exp_sign_pos;
  char exp_digits[kPadEntryExpDigits + 1];
};
// The entry and what its editor keeps beside it for one opening.
struct PadRealRun {
  PadRealEntry entry;
  std::int16_t chars;
  std::int16_t digit_count;
  std::int16_t exp_count;
  bool error;
  bool redraw;
  bool done;
  int result;  // -1 after KEYCLR, else 0
};
constexpr int kPadEntryCharsMax = 22;

// The entry text: sign, digits, exponent sign and digits.
void pad_entry_text(const PadRealEntry& e, char* out, int out_size);
// Clears the run's entry (digit text "0"), its counts and error; redraw.
void pad_real_entry_reset(PadRealRun* run);

// Value texts, drawn right-aligned in the pad's value box at (x, y) and
// centred in height: 0, or -1 when the text did not fit (shown as "e") or
// is not shown ("********", flag 1; flag 2 shows it too but answers 0);
// flag 4 leaves the 22-character signed and entry texts undrawn.
int pad_text_unsigned12(int x, int y, int height, std::uint32_t value, int decimals, int color,
                        int back, int flags);
int pad_text_unsigned22(int x, int y, int height, std::uint32_t value, int decimals, int color,
                        int back, int flags);
int pad_text_signed12(int x, int y, int height, std::int32_t value, int decimals, int color,
                      int back, int flags);
int pad_text_signed22(int x, int y, int height, std::int32_t value, int decimals, int color,
                      int back, int flags);
int pad_text_real(int x, int y, int height, double value, int data_type, int format, int color,
                  int back, int flags);
int pad_text_entry12(int x, int y, int height, const PadRealEntry& entry, int color, int back,
                     int flags);
int pad_text_entry22(int x, int y, int height, const PadRealEntry& entry, int color, int back,
                     int flags);

// The texts alone (out at least kPadTextSize bytes).
constexpr int kPadTextSize = 400;
void pad_format_unsigned(std::uint32_t value, int decimals, char* out);
void pad_format_signed(std::int32_t value, int decimals, char* out);
void pad_format_real(double value, int data_type, int format, char* out);

// Applies one pad key to a real-number entry; on an accepted INPUT the
// field's value_real takes the number.
void pad_real_entry_key(int key, PadField* field, PadRealRun* run);

// ---- integer entry ----

// The entry of an integer field in one opening of a pad.
struct PadIntRun {
  std::int32_t entry;
  bool negative;
  bool point;
  std::int16_t entered;  // decimals typed after the point, -1 no decimal part
  std::int16_t field_decimals;
  std::int16_t digit_count;
  bool free_decimals;  // a point may be typed into a field with fixed decimals
  bool error;
  bool overflow;
  bool done;
  bool redraw;
  int result;  // -1 after KEYCLR, else 0
};
// The start of an entry for the field and the caller's decimal count.
void pad_int_entry_start(const PadField& field, std::int16_t decimals, bool free_decimals,
                         PadIntRun* run);
// Applies one pad key; *decimals is the caller's decimal count (INPUT of a
// data type 7 field without fixed decimals gives back those typed).
void pad_int_entry_key(int key, PadField* field, std::int16_t* decimals, PadIntRun* run);

// ---- pads and data input ----

// Runs the small pad with its corner at (x, y), or the big pad: 0 after
// INPUT took a value, -1 KEYCLR, 1 interlock or screen change.
std::int16_t pad_small_run(int x, int y, PadField* field, std::int16_t* decimals);
std::int16_t pad_big_run(int x, int y, PadField* field, std::int16_t* decimals);

// The data inputs over a described switch, with the small and the big pad:
// 0 or the write call's code; -1 when the screen is not ready, memory ran
// out or the value cannot be written; the pad's 1 or -1 without INPUT.
std::int16_t input_field_value(const PadDesc* d);
std::int16_t input_field_value_big(const PadDesc* d);

// Describes data-input switch index of the operated screen for the pads: 0,
// or -1 when the screen has no field linked to it.
int tsw_pad_info(int index, PadDesc* d);

// The pad labels cleared until power-on sets them.
void input_pad_reset();

#endif
