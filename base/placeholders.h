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

// ---- words of the language and text helpers ----
// Character code of the current language: 1 C, 2 F, 3 R, 4 T, 5 E, 0 none.
extern "C" QV_EXPORT std::uint8_t ChCode;

// Text-conversion state shared by the text output and the data-field drawing.
struct CnvNcMsg {
  std::uint8_t str_mode;       // data-field string mode: 2 or 3 while CNC texts are drawn
  std::uint8_t lang_code;      // CNC language code
  std::int32_t crt_disp_mode;  // CRT display mode of that language
  std::int32_t crt_char_mode;  // saved CRT mode of the current character set
  std::int32_t field_value;    // used by the data-field drawing
};
extern "C" QV_EXPORT CnvNcMsg cnvncmsg;

// ---- the colour member ----
// Screen palette: 256 words {R bits 0-7, G 8-15, B 16-23}, 6-bit channels.
extern std::uint32_t screen_palette[256];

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
