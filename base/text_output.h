// text_output.h - the text console attributes, the positioned texts of
// screens (text items, font codes, CRT text mode), the graphic font set-up
// and the pending screen switch.
//
// Task 1 only.
#ifndef QV_BASE_TEXT_OUTPUT_H
#define QV_BASE_TEXT_OUTPUT_H

#include <cstddef>
#include <cstdint>

// Kinds of a TextItem; any other value draws as kTextPlain.
enum TextKind : std::int16_t {
  kTextPlain = 0,
  kTextFullWidth = 1,
  kTextFourFold = 2,  // gr_disp4str
  kTextSixFold = 3,   // gr_disp6str
  kTextSmall = 4,     // gr_dispsstr
};

// Back colour word that leaves the background as it is.
constexpr std::int16_t kNoBackColor = INT16_MIN;  // 0x8000

// One text to draw.
struct TextItem {
  std::int16_t kind;
  std::int16_t x;
  std::int16_t y;
  const char* text;  // NUL-terminated, owned by the caller
  // Not null while the text is drawn on the screen's background colour: a
  // text property put the text it replaced here (read by the text command).
  const char* spare;
  std::int16_t color;
  std::int16_t back_color;
};

// One-shot CRT-text flag: a text drawn while it is set is shown in the CRT
// text mode. Set by a leading byte 7 of a plain text or by the callers;
// cleared after every text item and every plain text.
extern std::int32_t msg_conv_mode2;

// ---- text console (each prints an escape sequence; 0) ----

// "\e(%d" with 4 for set 0, 6 for set 3, 5 for set 4, the set otherwise.
int set_char_set(int set);
int blink_off();
int blink_on();
int reverse_off();
int reverse_on();
// Colour (low 8 bits): 0-7 "\e[0m" then "\e[3Nm"; 8-15 "\e[1;%dm" with
// colour + 22; 16 and above "\e[37m".
int set_char_color(int color);
int text_console_init();

// ---- screen texts ----

// Draws the item by its kind, then clears the one-shot CRT-text flag; the
// result of the platform call (-1 without an item).
int draw_text_item(const TextItem* item);
// Plain text: a leading byte 7 sets the one-shot CRT-text flag and is not
// drawn; under that flag the text is drawn as it is in CRT text mode;
// otherwise character codes 2 and 5 draw font codes. Returns the platform
// call's result.
int draw_text_plain(const char* text, std::int16_t x, std::int16_t y, std::int16_t color,
                    std::int16_t back_color);
// The text as double-byte full-width characters, in CRT text mode.
int draw_text_full_width(const char* text, std::int16_t x, std::int16_t y, std::int16_t color,
                         std::int16_t back_color);
// Under character codes 3 and 4 only: CRT mode 0xF000 when on, the saved
// mode of the character set when off; 0.
int set_crt_text_mode(int on);
// Registers and selects the graphic font and resets the colour maps; 0.
int font_init();
// Set when a screen switch is pending; read and cleared by the screen loop.
extern std::uint8_t pending_switch;
// When check is not 0 and a screen switch is pending, sets pending_switch; 0.
int mark_pending_switch(int ignored, int check);

// ---- font codes ----

constexpr int kFontCodeMax = 128;
// Converts text into at most kFontCodeMax font codes by the current ChCode;
// returns the number of codes made.
int text_to_font_codes(const char* text, std::uint16_t* codes);
// True under the character sets whose texts the platform draws from font
// codes and whose CNC messages carry shift codes: KAVRO and Central Europe.
bool cnc_font_charset();
// Converts a CNC message text in place for the display language: under
// cnc_font_charset by its shift codes (cnc_msg_conv; the text is emptied when
// a shift code contradicts its mode, and msg_conv_mode2 notes a double-byte
// message), under Simplified Chinese without its bytes 4; else unchanged.
void cnc_msg_to_language(char* text);

// No conversion mode and no switch pending.
void text_output_reset();

#endif
