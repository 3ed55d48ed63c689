// placeholders.h - stand-ins for services and words of modules that are not
// built yet, as far as the graphics, text and colour layers need them. Each
// keeps the interface of the real one; the list shrinks as the modules come.
#ifndef QV_BASE_PLACEHOLDERS_H
#define QV_BASE_PLACEHOLDERS_H

#include <cstdint>

#include "base/data_field.h"
#include "base/export.h"

// ---- words of the power-on sequence ----
// Screen size in dots (power-on writes the low 16 bits from the unit type).
extern "C" QV_EXPORT std::int32_t ScreenWidth;
extern "C" QV_EXPORT std::int32_t ScreenHeight;
// Screen size in character columns and rows (set with the size by power-on).
extern "C" QV_EXPORT std::int32_t ScreenCol;
extern "C" QV_EXPORT std::int32_t ScreenRow;
// (All four are defined by the power-on sequence, executor/power_on.cpp.)

// ---- the colour member ----
// Screen palette: 256 words {R bits 0-7, G 8-15, B 16-23}, 6-bit channels.
extern std::uint32_t screen_palette[256];
// Loads the screen palette from "qv_vcol.dat" (absent: the palette stays): 0.
// Stand-in: nothing loaded.
int color_data_read2();
// Loads the user line styles and fill patterns from "qv_pat.dat": 0, or -1
// when it cannot be opened. Stand-in: 0.
int pat_data_read();

// ---- per-screen definition tables ----
// Allocates the tables of the ".def" and ".mcd" members for n screens, with
// gconvscrnno_tbl (n + 1 rows). Stand-in: nothing allocated.
void alloc_def_tables(int n);

// ---- the main loop and the screen loop ----
// 0 none, 1 user screen not shown, 2 CNC screen requested, 3 language
// switched, 5 F-ROM write requested. Stand-in: always 0.
int screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t flag);
// Set when a screen switch is pending; read and cleared by the screen loop.
extern std::uint8_t pending_switch;

// ---- parts and display ----
// han_to_zen_text (parts/draw_state.h) and keyin_begin_field (parts/data_field.h,
// a stand-in doing nothing) are defined in placeholders.cpp.
// 1 while a key-in field is being edited. Stand-in: always 0.
std::uint8_t keyin_edit_state();
// The data-field array of the operated screen (null when it has none).
DataField* operated_data_fields();
// Storage behind operated_data_fields() until the screen loader exists.
extern DataField* stand_in_data_fields;

// ---- input pads ----
// Sets the input-pad key labels and captions. Stand-in: nothing.
void pad_labels_init();

#endif
