// keyin_internal.h - the key-in line: the MDI key dispatch of the screen
// loop, the text the operator keys for the focused input field, its INPUT
// with the value checks and the write-back through the field's writer.
#ifndef QV_EXECUTOR_KEYIN_INTERNAL_H
#define QV_EXECUTOR_KEYIN_INTERNAL_H

#include <cstdint>

#include "base/decimal.h"
#include "base/executor_services.h"
#include "base/keyin_records.h"

struct TouchSwitch;
struct QvFuncRow;

// Display formats of a linked field (KeyInLink::format).
constexpr std::uint8_t kKeyInDecimal = 0;
constexpr std::uint8_t kKeyInBinary = 1;
constexpr std::uint8_t kKeyInHex = 2;
constexpr std::uint8_t kKeyInBcd = 3;
constexpr std::uint8_t kKeyInFloat = 5;

// Results of the value checks (the code is shown in the key-in line).
constexpr int kKeyInOk = 0;
constexpr int kKeyInIndic = 1;  // "E-INDIC" (limit check: 1 "E-LIMIT")
constexpr int kKeyInRange = 2;  // "E-RANGE" (limit check: 2 "E-TYPE")
constexpr int kKeyInUnnum = 3;  // "E-UNNUM" (limit check: 3 "E-INDIC")

// SHIFT and the shift state while it waits for its character.
constexpr std::int16_t kKeyShift = 159;
constexpr std::uint8_t kKeyInShifted = 0xFE;
// The adding INPUT.
constexpr std::int16_t kKeyInputAdd = 148;

// 1 after key 8 removed a character or CAN cleared text; the screen loop
// clears it once a pass.
extern std::int32_t keyin_deleted;
extern std::uint8_t keyin_shift;

// ---- key dispatch ----

// Reads and routes one MDI key (key: a key to take instead of the
// platform's): 0 used up or ignored, a CNC function key, or the key with the
// routing bit 0x2000 or 0x4000.
std::int16_t mdi_key_dispatch(std::int16_t key);
// In list-box key mode: the press key, a list key, or 0.
std::int16_t press_key_read();
// 1 for the navigation keys (8, 136-139, 142, 143, 149, 150, 154, 240-249,
// 254, 255).
int is_nav_key(std::int16_t key);

// ---- the key-in line ----

// Edits the key-in line with one key.
void keyin_edit(std::int16_t key);
// Shows a message (an error code, the protect message) in the key-in line.
void keyin_show_text(const char* text);
// 0 free, -1 when the PMC bit of the byte variable name locks key-in or
// cannot be read ("E-KIND", "E-READ" shown).
int keyin_lock_check(const char* name, int bit);
// Draws width blanks where the key-in field is.
void keyin_field_blank(std::int16_t width);
// Redraws the key-in field from its text while it holds text.
void keyin_field_redraw();

// ---- INPUT ----

// INPUT on the linked field: mode 0 writes the keyed value, mode 1 adds it
// to the present one.
void keyin_input(std::int16_t mode);
// The write through the link's writer call text: 0 written or nothing to
// write, 1 refused (code shown), -1 no memory or the screen is in
// preparation, else the write call's error code.
std::int16_t keyin_write_back(std::int16_t mode);
// The keyed text as a value of the linked field's format (in units of the
// field's last decimal): 0, or kKeyInIndic, kKeyInRange, kKeyInUnnum with
// the code shown. *decimals gets the decimals keyed (may be null).
int keyin_parse_value(const char* text, double* value, std::int16_t* decimals);
// 1 when the text fails the syntax check of the format and data type.
int keyin_syntax_bad(const char* text, int format, int data_type);
// -1 when anything after an optional sign is not a digit; else 1 for "-",
// 2 for "+", 0 without sign.
int keyin_sign_digits(const char* text);
// 0, or 1 "E-LIMIT", 2 "E-TYPE", 3 "E-INDIC" (shown).
int keyin_limit_check(double value);
// Replaces the key-in text by its negated value.
void keyin_negate();
// The present PMC value of the linked direct field.
double keyin_read_pmc_value();

// A number keyed or summed: exact as a decimal whenever the decimal type
// holds it (every number a 32-bit field takes does), and the real nearest
// to it for what only a real holds (1e300 on a real field).
struct KeyedValue {
  double real = 0;
  Decimal exact;
  bool has_exact = false;
};
// The keyed value from its decimal, the real divided from its digits.
KeyedValue keyed_of(Decimal d);
// The value of a key-in text as INPUT takes it on the linked field, added
// to base exactly and checked against the field's limits: 0 with *value,
// else the refusal (its code shown).
int keyin_value_checked(const char* text, const KeyedValue& base, KeyedValue* value);

// Tests of a field's reader and writer rows (null: the call text names no
// row), shared by the key-in line and the input pads.
// A reader whose value comes with its own decimal count (a script reader
// only for data type 7).
bool scaled_reader(const QvFuncRow* reader, int type);
// A writer that writes even an unchanged value.
bool forced_writer(const QvFuncRow* writer);
// A call that runs a script.
bool script_call(const QvFuncRow* row);
// The reader of a direct PMC text field whose parameters are its FS
// record's row, not an argument record.
bool fs_field_reader(const QvFuncRow* row);
// A real value for a writer other than a PMC real writer: the {value,
// decimals} pair for the pair writers (macro, indexed and script writers,
// whose slots take the decimals), else the value's decimal cut toward zero
// to the field's decimals (-1 counted as 0) with those decimals; false when
// that does not fit 32 bits (nothing is written then).
bool real_as_integer(const QvFuncRow* writer, const KeyedValue& v, std::int16_t field_decimals,
                     std::int32_t* value, std::int16_t* decimals);

// Unlinks the key-in line from its input switch (the line is emptied when
// it showed the link's input).
void keyin_link_clear();
// Links the key-in line to the input switch.
void keyin_link_set(const TouchSwitch* sw);

// ---- behind the hook record ----
// Each answers the call of its name without the prefix (base/executor_services.h,
// base/console.h; the comments are there).
void exec_keyin_reset();

// No key-in character deleted and no shift.
void keyin_line_reset();

#endif
