// parts_services.h - what the base services call in the parts and display:
// declared here, defined in parts/.
//
// The screen-definition loaders build display lists whose entries name the
// graphic commands, stamp part identifiers, size fields and messages in the
// character cells of their text kinds, draw a part member once, and hand a
// loaded screen to the part drawing; the release of a screen frees its
// property rows. They reach the parts and display only through these
// declarations, so that no base file includes a header of parts/.
#ifndef QV_BASE_PARTS_SERVICES_H
#define QV_BASE_PARTS_SERVICES_H

#include <cstdint>

#include "base/drawing_records.h"
#include "base/func_link.h"
#include "base/part_records.h"

struct DataField;
struct FieldCtx;

// ---- graphic commands of the display lists ----

// Attribute commands.
int qv_ltype(void* argument);     // line type 1 to 5 (value table {1, 2, 3, 4, 5})
int qv_lcolr(void* argument);     // line colour (value table lcolr_map)
int qv_usrltype(void* argument);  // user line style: the 16-bit mask at the argument
int qv_pstyl(void* argument);     // paint style 0 to 3
int qv_ptype(void* argument);     // paint pattern 0 to 15
int ip_usrptype(void* argument);  // user fill pattern of that number
int qv_pcolr(void* argument);     // paint colour (value table pcolr_map)
int qv_msize(void* argument);
int qv_mdir(void* argument);
int qv_mcolr(void* argument);
int qv_ccolr(void* argument);
int qv_cset(void* argument);
int qv_catr(void* argument);
// Attribute commands whose argument is a ChgColorRow: its colour for the
// current colour set, through the line / paint colour map.
int lcolr_cset_cmd(void* argument);
int pcolr_cset_cmd(void* argument);

// Drawing commands (coordinates of the records move by the drawing origin).
int qv_line(void* argument);
int qv_arc(void* argument);
int qv_pie(void* argument);
int qv_arc2(void* argument);
int qv_pie2(void* argument);
int qv_circl(void* argument);
int qv_circl2(void* argument);
int qv_fcircl(void* argument);
int qv_fcircl2(void* argument);
int qv_fpie(void* argument);
int qv_fpie2(void* argument);
int qv_fpolygon(void* argument);
int qv_paint(void* argument);
int paint_cset_cmd(void* argument);  // qv_paint with a colour number of the colour set
int qv_mtext(void* argument);
int qv_str(void* argument);
int text_cset_cmd(void* argument);  // qv_str with colour numbers of the colour set
int mlt_text_cmd(void* argument);   // multi-language text of an "Sl" record
int mlt_text_cset_cmd(void* argument);
int qv_image(void* argument);
int fill_triangle_cmd(void* argument);
int field_colour_cmd(void* argument);  // colours of a data field ("Z", "Zd")
int draw_none(void* argument);         // draws nothing ("N")

// ---- running display lists and their colours ----

// Calls every entry's handler in entry order (texts and colours go to the
// text hooks; negative colours mean none; mode 1 forces the hooks); the last
// handler's result.
int run_display_list(DisplayList* list, const char* text1, const char* text2, int color1,
                     int color2, int mode);
// The origin that every graphic command adds to its coordinates.
void set_draw_origin(std::int16_t x, std::int16_t y);
// The colour that the list builders put in place of a colour -1.
std::int16_t dl_default_color();
void set_dl_default_color(std::int16_t color);
// The row of a colour number; a number outside "CHGCOLOR.TXT" gives a row
// of the builders' default colour.
const ChgColorRow* chgcolor_row(int number);

// A colour text: "@" and six hexadecimal digits with its terminator.
constexpr int kColorTextSize = 8;
// "@%02X%02X%02X" of the palette colour of an index into 8 bytes; an index
// below 0 or above 255 gives eight zero bytes.
void color_index_to_text(int index, char* out);
// The name under which the symbol readers know it.
inline constexpr void (*color_to_hex_text)(int, char*) = color_index_to_text;
// Replaces the colours of the list's entries by the given colour texts (an
// empty text changes nothing) and its texts by text: 0, -1 for a null list.
// The text is borrowed (a property row's copy): a text entry keeps its own
// text in its spare word until restore_patched_texts gives it back before
// the rows are freed.
int patch_display_list_colors(int color_flags, DisplayList* list, const char* text, const char* c1,
                              const char* c2, const char* c3, const char* c4, const char* c5);

// ---- part identifiers ----

// 0, or -1 when id or text is null, the text is not exactly six digits or its
// class is outside 1 to 37: sets class, number and flags 0, then the sub-kind
// unless negative.
int parse_part_id(PartId* id, const char* text, int subkind);
// Writes role & 15 into the low four bits of the flags (255 keeps them).
void part_id_set_role(PartId* id, int role);
// Writes the sub-kind & 7 into bits 4 to 6 of the flags (255 keeps them);
// the flags byte (0 for null).
int part_id_set_subkind(PartId* id, int subkind);
// Bits 4 to 6 of the flags (0 for null).
int part_id_subkind(const PartId* id);
// 1 when a is of class 11 and a and b have the same class and number.
int is_same_tqvinput(const PartId* a, const PartId* b);

// ---- property rows ----

// 1 when the part must be redrawn (its row, 1-based, is flagged changed - the
// flag is then cleared - or every part is to be redrawn); row 0 asks whether
// every part is to be redrawn.
int take_part_redraw(const PartId* id, std::uint16_t row);

// Frees every row with its texts and the row array; count 0. 0.
int free_prop_rows(PropRowList* list);
// Gives every text entry of the screen's static drawing that a text property
// replaced its own text back; called before the screen's property rows, which
// own the replacement texts, are freed.
void restore_patched_texts(std::int32_t screen);

// ---- property changes and getters of the script modules ----

// A change from task index 0 is applied at once (apply_property_change),
// one from another index is queued (set_property_request).
int property_set_choice(std::int32_t screen, const char* part_id, std::int32_t code,
                        const char* value_text, std::int32_t value, int task_index);
// The state of a switch-backed part (codes 101 check box, 102 radio group -
// the part id text may be "RadioGroup" and the group number -, 103 list or
// combo selection) as an allocated block of words: {code} an error (or 0,
// no radio on), {1, value}, or {n, i1 .. in} the selected items. Never null.
std::int32_t* get_property_value(std::int32_t screen, const char* part_id, std::int32_t code);
// The text of item k of a list or combo box (code 104): "000" and the text,
// or "-" and the error code as two digits. Never null.
char* get_property_str(std::int32_t screen, const char* part_id, std::int32_t code,
                       std::int32_t item);
// Frees a block or text of the getters (nothing for null).
void free_property_result(void* result);

// ---- text cells and date texts ----

// Character cell width and height in dots of a text kind (0 to 4; any other
// kind as kind 0), by the display layout flag of the environment settings.
std::int16_t cell_width(int kind);
std::int16_t cell_height(int kind);
// A date and time text of time by six field codes and separators; at most
// size bytes are written (not terminated when it fills them).
void date_time_text(char* out, const std::uint8_t codes[6], const char separators[6], int size,
                    std::int32_t time);
// Seconds from earlier to later, or 3600000 when the duration reaches 1000
// hours; keeps the hours, minutes and seconds for elapsed_time_text.
std::int32_t elapsed_time(std::int32_t later, std::int32_t earlier);
// The text of the last elapsed time by three field codes and separators.
void elapsed_time_text(char* out, const std::uint8_t codes[3], const char separators[3], int size);

// ---- screen drawing, field cursor and key-in field ----
// The ".crt" reader makes a loaded screen's fields current and draws its
// parts; the release of its lists drops the saved cursor.

// For each display-list group of the context redraws the part runs whose
// property rows are flagged; mode 1 or 2 redraws every run, mode 2 first
// draws the entries before the first run. 0.
int redraw_changed_parts(int mode, std::int32_t screen, FieldCtx* ctx);
// The current field context.
FieldCtx* get_cur_field_ctx();
// Saves the cursor of the current context, makes ctx current and restores its
// cursor: 0, or -1 on a shortage.
int field_cursor_select(FieldCtx* ctx);
// Unlinks and frees the saved-cursor node of ctx.
void field_cursor_forget(FieldCtx* ctx);
// Points the saved cursor of old_ctx at new_ctx and makes new_ctx current.
void field_cursor_rebind(FieldCtx* old_ctx, FieldCtx* new_ctx);
// 1 while a key-in field is being edited.
std::uint8_t keyin_edit_state();
// Begins the key-in text of the string input field under the cursor.
void keyin_begin_field();
// Colour, character kind and position of the field that shows the key-in
// text (the ".crt" reader sets them when a kept screen is shown again).
void set_keyin_field_attr(int color, int char_kind, int x, int y);

// Set (flag and tick) by the cursor keys 136 to 139: PMC string parts show
// their remembered text for 32 ticks after it.
struct CursorKeyHold {
  std::uint8_t active;
  std::uint32_t tick;
};
extern CursorKeyHold cursor_key_hold;

// ---- what the controller data functions reach ----
// The CNC readers mark the field being refreshed (its no-value bit) and the
// row "msghis" passes its arguments on to the history queries.

// The field being refreshed (null outside the refresh).
extern DataField* cur_data_field;
// The body of the QV function "msghis": texts of a message log or history
// part (kinds 0 to 4) and its commands (kinds 20 to 22); log 1..4, or 0 for
// the log of the part on the link. task is the interpreter index.
QvResult msghis(std::int32_t log, std::int32_t kind, std::int32_t link, std::int32_t line,
                std::int32_t unused, std::int32_t value, std::int32_t value2, int task);

#endif
