// text_output.cpp - text console attributes, positioned texts and fonts.
#include "base/text_output.h"

#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/mlt_lang.h"
#include "base/text_conv.h"
#include "tovi.h"

// Sends console attributes as escape sequences and draws positioned texts, choosing for each text
// between font codes, plain string output and a temporary CRT mode. A CNC message is first
// converted in place by cnc_msg_to_language, which may leave its double-byte state in
// msg_conv_mode2. The next draw_text_plain or draw_text_item clears that flag, so a conversion
// must come directly before the drawing of its own text. draw_text_item picks the drawing call by
// the item's kind.
std::int32_t msg_conv_mode2 = 0;
std::uint8_t pending_switch = 0;

namespace {

// As the first byte of a text, selects the CRT path for that text alone; draw_text_plain skips it,
// so it is not drawn.
constexpr char kCrtTextByte = 7;

// Font codes of the bytes 0xB0 to 0xFF under character code 5.
constexpr std::uint16_t kCode5FontCodes[80] = {
    0x2100, 0x2101, 0x2102, 0x2103, 0x2106, 0x2107, 0x2108, 0x2109,  // B0
    0x2116, 0x2118, 0x211A, 0x211B, 0x211D, 0x211F, 0x2120, 0x2122,  // B8
    0x2123, 0x0FC1, 0x2124, 0x0FC3, 0x2126, 0x0FC5, 0x2127, 0x0FC7,  // C0
    0x2129, 0x0FC9, 0x212A, 0x0FCB, 0x0FCC, 0x212F, 0x2130, 0x0FCF,  // C8
    0x0FD0, 0x2131, 0x2132, 0x2133, 0x2134, 0x0FD5, 0x2136, 0x2137,  // D0
    0x0FD8, 0x219C, 0x0FDA, 0x0FDB, 0x213C, 0x0FDD, 0x213D, 0x213E,  // D8
    0x214A, 0x0FE1, 0x0FE2, 0x0FE3, 0x214B, 0x214C, 0x0FE6, 0x214D,  // E0
    0x0FE8, 0x214F, 0x0FEA, 0x2153, 0x0FEC, 0x0FED, 0x2154, 0x2156,  // E8
    0x2157, 0x0FF1, 0x0FF2, 0x2158, 0x0FF4, 0x219F, 0x215B, 0x215C,  // F0
    0x0FF8, 0x215D, 0x0FFA, 0x2163, 0x2164, 0x2165, 0x2166, 0x0000,  // F8
};

// Prints one escape sequence (built with snprintf where it takes a number).
int print_escape(const char* sequence) {
  // The sequence is passed as an argument, not as the format, so a percent sign in it would be
  // printed unchanged.
  f_printf("%s", sequence);
  return 0;
}

int print_escape_number(const char* prefix, int number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%dm", prefix, number);
  return print_escape(buf);
}

}  // namespace

// ---- text console ----

int set_char_set(int set) {
  int code = set;
  // The tests read set, not code, so one mapping cannot feed the next: 0 becomes 4 and stays 4,
  // although a set of 4 becomes 5.
  if (set == 0) code = 4;
  if (set == 3) code = 6;
  if (set == 4) code = 5;
  char buf[16];
  std::snprintf(buf, sizeof buf, "\x1b(%d", code);
  return print_escape(buf);
}

int blink_off() { return print_escape("\x1b[25m"); }
int blink_on() { return print_escape("\x1b[5m"); }
int reverse_off() { return print_escape("\x1b[27m"); }
int reverse_on() { return print_escape("\x1b[7m"); }

int set_char_color(int color) {
  const int c = color & 0xFF;
  if (c < 8) {
    // The reset ends the bold left by a colour of 8 to 15, but also blink and reverse, so those
    // must be switched on after the colour.
    print_escape("\x1b[0m");
    return print_escape_number("\x1b[", 30 + c);
  }
  // Colours 8 to 15 are the bold forms of 0 to 7: 9 gives 9 + 22 = 31, the same code as colour 1.
  if (c < 16) return print_escape_number("\x1b[1;", c + 22);
  return print_escape("\x1b[37m");
}

int text_console_init() { return print_escape("\x1b[>5h"); }

// ---- font codes ----

int text_to_font_codes(const char* text, std::uint16_t* codes) {
  const bool code5 = ChCode == kChCodeCentralEurope;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int n = 0;
  while (n < kFontCodeMax && *p != 0) {
    const unsigned b = *p;
    if (b == '\n') {
      codes[n++] = ' ';
    } else if (b >= 0x60 && b <= 0x7F) {
      codes[n++] = static_cast<std::uint16_t>(b + 0xF20);
    } else if (b >= 0xB0 && code5) {
      // Must be tested before the 0xC0 branch, which would otherwise take the upper bytes; without
      // code 5, 0xB0 to 0xBF fall through to the lead-byte case.
      codes[n++] = kCode5FontCodes[b - 0xB0];
    } else if (b >= 0xC0) {
      codes[n++] = static_cast<std::uint16_t>(b + 0xF00);
    } else if (b < 0x80) {
      codes[n++] = static_cast<std::uint16_t>(b);
    } else {
      // Lead byte of a double-byte character: two codes, both bytes taken.
      // It is not drawn when only one code place is left or the text ends
      // after it.
      const unsigned next = p[1];
      if (n >= kFontCodeMax - 1 || next == 0) break;
      // Seven bits of each byte form the code: 0x81 0x40 gives (1 << 7) + 0x40 = 0xC0, stored as
      // the pair 0xC0, 0xC1.
      const auto c = static_cast<std::uint16_t>(((b & 0x7F) << 7) + (next & 0x7F));
      codes[n++] = c;
      codes[n++] = static_cast<std::uint16_t>(c + 1);
      ++p;
    }
    ++p;
  }
  return n;
}

bool cnc_font_charset() { return ChCode == kChCodeKavro || ChCode == kChCodeCentralEurope; }

void cnc_msg_to_language(char* text) {
  if (cnc_font_charset()) {
    int mode2 = 0;
    // A message whose shift codes contradict its mode is emptied, so its partly converted text is
    // not shown.
    if (cnc_msg_conv(text, static_cast<int>(std::strlen(text)), &mode2) < 0) text[0] = '\0';
    msg_conv_mode2 = mode2;
  } else if (ChCode == kChCodeSimplifiedChinese) {
    strip_code4(text);
  }
}

// ---- screen texts ----

int set_crt_text_mode(int on) {
  if (ChCode != kChCodeRussian && ChCode != kChCodeTurkish) return 0;
  // Only the Russian and Turkish codes switch modes; off restores the mode saved in cnvncmsg, so
  // each call with 1 needs a later call with 0.
  f_crt_setmode(on != 0 ? kCrtModeDefault : static_cast<std::uint16_t>(cnvncmsg.crt_char_mode));
  return 0;
}

int draw_text_plain(const char* text, std::int16_t x, std::int16_t y, std::int16_t color,
                    std::int16_t back_color) {
  if (text == nullptr) {
    msg_conv_mode2 = 0;
    return -1;
  }
  if (text[0] == kCrtTextByte) {
    msg_conv_mode2 = 1;
    ++text;
  }
  const bool crt_text = msg_conv_mode2 != 0;
  if (crt_text) set_crt_text_mode(1);
  int result;
  // Font codes are used only outside the CNC string modes of a data field and for texts not marked
  // double-byte.
  if (!crt_text && cnvncmsg.str_mode == 0 && cnc_font_charset()) {
    std::uint16_t codes[kFontCodeMax];
    const int n = text_to_font_codes(text, codes);
    result = f_gr_dispfstr(codes, static_cast<std::int16_t>(n), x, y, color, back_color);
  } else {
    result = f_gr_dispstr(text, x, y, color, back_color);
  }
  if (crt_text) set_crt_text_mode(0);
  msg_conv_mode2 = 0;
  return result;
}

int draw_text_full_width(const char* text, std::int16_t x, std::int16_t y, std::int16_t color,
                         std::int16_t back_color) {
  if (text == nullptr) return -1;
  // Each byte becomes two, plus the NUL: "AB" needs 5 bytes.
  char* wide = static_cast<char*>(checked_calloc(2 * std::strlen(text) + 1, 1));
  han_to_zen_text(wide, text);
  set_crt_text_mode(1);
  const int result = f_gr_dispstr(wide, x, y, color, back_color);
  set_crt_text_mode(0);
  f_free(wide);
  return result;
}

int draw_text_item(const TextItem* item) {
  int result = -1;
  if (item != nullptr && item->text != nullptr) {
    const TextItem& t = *item;
    switch (t.kind) {
      case kTextFullWidth:
        result = draw_text_full_width(t.text, t.x, t.y, t.color, t.back_color);
        break;
      case kTextFourFold:
        result = f_gr_disp4str(t.text, t.x, t.y, t.color, t.back_color);
        break;
      case kTextSixFold:
        result = f_gr_disp6str(t.text, t.x, t.y, t.color, t.back_color);
        break;
      case kTextSmall:
        result = f_gr_dispsstr(t.text, t.x, t.y, t.color, t.back_color);
        break;
      default:
        result = draw_text_plain(t.text, t.x, t.y, t.color, t.back_color);
        break;
    }
  }
  // Cleared for every kind, since the other drawing calls don't use the flag and it would alter
  // the next plain text.
  msg_conv_mode2 = 0;
  return result;
}

int font_init() {
  f__registerfonts("*.fon");
  f__setfont("t'kavro'");
  reset_color_maps();
  return 0;
}

int mark_pending_switch(int /*ignored*/, int check) {
  // With check 0 the screen check is not called; a result of 0 leaves an earlier pending switch
  // set.
  if (check != 0 && screen_change_check(0, 0, 0) != 0) pending_switch = 1;
  return 0;
}

void text_output_reset() {
  msg_conv_mode2 = 0;
  pending_switch = 0;
}
