// data_field.h - data display and input fields: their refresh, the input
// cursor among them and the key-in text of a string input field.
#ifndef QV_PARTS_DATA_FIELD_H
#define QV_PARTS_DATA_FIELD_H

#include <cstdint>

#include "base/data_field_record.h"

struct FieldCtx;

// The text of the field being drawn (number_text fills it).
constexpr int kFieldTextSize = 512;
extern char field_text[kFieldTextSize];

// cur_data_field, the field being refreshed, is a record of base/data_field_record.h.
// On while the refresh draws a field that is read from its own location.
extern std::uint8_t direct_read_mode;

// The key-in write-back: while active, fields read through functions keep
// showing their last value for 32 ticks from tick.
struct KeyinHold {
  std::uint8_t active;
  std::uint32_t tick;
};
extern KeyinHold keyin_hold;
// Ticks after a key-in write during which a field shows its kept value.
constexpr std::uint32_t kKeyinHoldTicks = 32;

// Layout requests of the text readers for string fields (text_layout_flags;
// the colour swap and the dashes are declared with it).
constexpr std::uint16_t kLayoutProgramLine = 0x02;       // a program number "O" starts a line
constexpr std::uint16_t kLayoutLineFeedEnds = 0x04;      // the rest of a too long line is dropped
constexpr std::uint16_t kLayoutKeepRest = 0x01;          // suspends the drop of 0x04
constexpr std::uint16_t kLayoutBackslashN = 0x08;        // the two characters "\n" end a line
constexpr std::uint16_t kLayoutLineFeedSemicolon = 0x10; // a line feed ends a line, shown as ";"
constexpr std::uint16_t kLayoutProgramNext = 0x20;       // a program number moves to the next line
constexpr std::uint16_t kLayoutTwoPart = 0x40;
constexpr std::uint16_t kLayoutNarrowDashes = 0x80;
constexpr std::uint16_t kLayoutWordBreak = 0x400;

// Counting form of a string field: the lines and pages of a text and where
// a line begins, nothing drawn.
struct FieldScroll {
  std::int32_t first_line;      // in: the line whose position is wanted
  std::int32_t lines_per_page;  // in
  std::int32_t line_count;      // out
  std::int32_t page_count;      // out
  std::int32_t position;        // out: text offset of first_line
};

// The text of the field's value (value: the value handed in, read through
// the field's own location in direct_read_mode) in field_text: -1 for data
// type 0, else 0. Texts are handed in as the text itself, numbers by the
// address of a value of the type's width.
int number_text(DataField* field, const void* value, const void* source);
// 1 when the value, the shown-blank state or watched decimals differ from
// what the field kept at its last draw.
int value_changed(DataField* field, const void* value);
// Keeps the value, the shown-blank state and the decimals.
void remember_value(DataField* field, const void* value);
// Draws a multi-line text over the field's lines; with scroll only counts.
int draw_string_field(DataField* field, const char* text, const void* source, FieldScroll* scroll);

// Draws count 16-bit character codes of the CNC over the field's lines (one
// line for data type 8): a line ends at a line feed, at a backslash followed
// by code 0x0F8E, at min(size, 128) codes, or before a two-position code
// that would take its last position; right-aligned unless attribute bit 1.
void draw_cnc_text_field(DataField* field, const std::uint16_t* codes, int count);

// Redraws one data field with its current value (value: the value cell or
// value read; source: the field's source, null for none).
void draw_data_field(DataField* field, const void* value, const void* source);
// Refreshes every data field of the operated screen; stops early when a touch
// waits.
void refresh_data_fields();
// Reads a field of class 2 or 3 through its QV function (argument block
// args) and draws it when its class is 3.
void data_field_read(DataField* field, void* args);

// The current field context.
FieldCtx* get_cur_field_ctx();
// Makes the screen's ".crt" lists current for the part code (its charts and
// meters and its field context).
void scrn_lists_select(std::int32_t screen);
// Saves the cursor of the current context, makes ctx current and restores its
// cursor: 0, or -1 on a shortage.
int field_cursor_select(FieldCtx* ctx);
// Unlinks and frees the saved-cursor node of ctx.
void field_cursor_forget(FieldCtx* ctx);
// Points the saved cursor of old_ctx at new_ctx and makes new_ctx current.
void field_cursor_rebind(FieldCtx* old_ctx, FieldCtx* new_ctx);
// The input field under the cursor of the current context (null: none).
DataField* field_cursor_field();
// Frees every saved-cursor node (end of a group run).
void field_cursor_free_all();
// Input cursor moves of the cursor keys 136 to 139.
void mdi_cursor_next();
void mdi_cursor_prev();
void field_cursor_next();
void field_cursor_prev();

// 1 while a key-in field is being edited.
std::uint8_t keyin_edit_state();
// Begins the key-in text of the string input field under the cursor.
void keyin_begin_field();
// Colour, character kind and position of the field that shows the key-in
// text (the ".crt" reader sets them when a kept screen is shown again).
void set_keyin_field_attr(int color, int char_kind, int x, int y);
// Ends it and gives the field its own value source back.
void keyin_end_field();
// QV function run before a screen is drawn: mode 1 clips to the whole
// screen; begins an edited key-in again; initialises the text console. 0.
int QV_defcrt(const std::int16_t* mode);

// No field text, no direct read and no key-in value held.
void data_field_reset();

// No cursor saved for any field context (field_cursor.cpp).
void field_cursor_reset();

// No field showing the key-in text (keyin_field.cpp).
void keyin_field_reset();

#endif
