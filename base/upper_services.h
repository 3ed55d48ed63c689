// upper_services.h - services of the executor and the parts that the base
// services and the controller data functions call: declared here, defined in
// those folders.
//
// The console output and the stop screens belong to the executor, the screen
// change check and the input-pad labels to its screen loop, the key-in field
// to the data fields of the parts. The base services reach them only through
// these declarations, so that no base file includes an upper folder's header.
#ifndef QV_BASE_UPPER_SERVICES_H
#define QV_BASE_UPPER_SERVICES_H

#include <cstdint>

// ---- console output and stop screens (executor) ----

// Kinds of memory_fatal_screen.
constexpr int kFatalMemory = 1;
constexpr int kFatalScript = 3;

// Prints text on the text console, leaving graphics first unless
// console_mode is 1.
void err_print(const char* text);
// err_print of the Japanese text when the CNC language is Japanese, else of
// the English text; 0.
int err_print_lang(const char* japanese, const char* english);
// The fatal-error screen; never returns.
[[noreturn]] void fatal_error_screen();
// The out-of-memory screen; kind 1 a memory shortage (detail empty), kind 3 a
// script error (detail is the interpreter's message). Never returns.
[[noreturn]] void memory_fatal_screen(int kind, const char* detail);

// Video modes of set_video_mode.
constexpr std::int16_t kVideoModeConsole = -1;
constexpr std::int16_t kVideoModeGraphics = 257;
constexpr std::int16_t kVideoModeLarge = 18;
// Sets a video mode (-1 the text console, 257 graphics): the display size
// first when vga_on_xga is 1, then the mode and the states of the popup
// pages; graphics mode 257 is announced unless the user screen is polled.
void set_video_mode(std::int16_t mode);

// ---- screen loop (executor) ----

// 0 none, 1 user screen not shown, 2 CNC screen requested, 3 language
// switched, 5 F-ROM write requested.
int screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t flag);
// Sets the input-pad key labels and captions.
void pad_labels_init();
// 1 while a touch waits to be read (the screen loop's poll record, on which
// long refresh passes stop), else 0.
std::uint8_t touch_waiting();

// ---- screen tables (executor) ----

// Makes the first rows of gconvscrnno_tbl empty: the first four bytes of
// row 0 zero, the CNC screen number and the screen index of every row -1.
void gconvscrnno_init(std::int32_t rows);

// ---- touch switches (executor) ----
// The ".def" reader frames the lines of a member and leaves the switch
// records to the executor's parsers.

struct TouchSwitch;
struct TswWinElem;
using DefCursor = const char*;

// Reads a switch record into sw (the cursor at its record number 1): 0, or 1
// for a bad record.
int def_tsw_record(DefCursor* cursor, TouchSwitch* sw);
// Reads a list-row record (the cursor at its record number 2): 0 or 1.
int def_tsw_list_record(DefCursor* cursor, TswWinElem* elem);
// Fills the item texts of a list or combo box whose per-language arrays are
// allocated: 0, or -1 when its item member cannot be read.
int build_listbox_items(TouchSwitch* sw);
// Sets the key codes and first states of the operated screen's switches
// after they are read.
void init_tsw_states();

// ---- no-action slots of the screens (executor) ----
// The readers of a screen's members collect the dynamic no-action slots its
// parts and switches use; while the screen is shown their state bytes are
// read again.

// Nonzero when the table exists, the slot is below the slot count and the
// slot is dynamic.
int noact_slot_dynamic(int slot);
// The collecting list of the screen now loading (only when the table has
// dynamic slots; every call answers 0 without it): room for n slots, count
// 0: 0, or -1 when no memory.
int noact_cur_alloc(int n);
// Appends a slot below the slot count that is not in the list yet: 0, or -1
// when the list is full (0 without a list).
int noact_cur_add(int slot);
std::int16_t noact_cur_count();
// Frees the items; count and capacity 0.
void noact_cur_clear();
// The list of a screen (in its ScreenListRow): room for n slots, count 0
// (nothing for n of 0 or less): 0, or -1.
int AllocNoDynCheckTbl(std::int32_t screen, int n);
// As noact_cur_add on the screen's list (0 when it has none).
int noact_scrn_add(std::int32_t screen, int slot);
// Adds every slot of the collecting list in order: -1 at the first full
// list, else 0.
int noact_scrn_merge(std::int32_t screen);
// Cuts the items to the count (a count of 0 frees them).
void noact_scrn_shrink(std::int32_t screen);
// Frees the list; the screen has none afterwards.
void noact_scrn_free(std::int32_t screen);
// Reads the state bytes of the screen's dynamic slots again.
void noact_scrn_read(std::int32_t screen);

// ---- screen drawing and field cursor (parts) ----
// The ".crt" reader makes a loaded screen's fields current and draws its
// parts; the release of its lists drops the saved cursor.

struct FieldCtx;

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

// ---- property redraws (parts) ----

struct PartId;
// 1 when the part must be redrawn (its row, 1-based, is flagged changed - the
// flag is then cleared - or every part is to be redrawn); row 0 asks whether
// every part is to be redrawn.
int take_part_redraw(const PartId* id, std::uint16_t row);

// ---- text messages (parts) ----

struct TxtMsgScrollNode;

// Head of the scroll nodes of the text-message parts and scrolled string
// fields (base/crt_records.h); the release of a screen frees those of its
// fields.
extern TxtMsgScrollNode* txtmsg_scroll_nodes;

// ---- property texts (parts) ----

// Gives every text entry of the screen's static drawing that a text property
// replaced its own text back; called before the screen's property rows, which
// own the replacement texts, are freed.
void restore_patched_texts(std::int32_t screen);

// ---- key-in field (parts) ----

// 1 while a key-in field is being edited.
std::uint8_t keyin_edit_state();
// Begins the key-in text of the string input field under the cursor.
void keyin_begin_field();
// Colour, character kind and position of the field that shows the key-in
// text (the ".crt" reader sets them when a kept screen is shown again).
void set_keyin_field_attr(int color, int char_kind, int x, int y);

#endif
