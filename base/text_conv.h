// text_conv.h - CNC message texts to display codes, double-byte character
// tests, the CNC language, the screen-data version, decimal text to a 16-bit
// number, the CNC screen-number conversion, function rows by code and a few
// accessors.
//
// Task 1 only (the conversions and number helpers keep no state and may be
// called from any task).
#ifndef QV_BASE_TEXT_CONV_H
#define QV_BASE_TEXT_CONV_H

#include <cstddef>
#include <cstdint>

#include "base/call_layer.h"
#include "base/export.h"

struct FuncLinkRow;

// ---- text-conversion state ----

// Text-conversion state shared by the text output and the data-field drawing.
// CRT character modes (f_crt_setmode): the default, and those of the
// character sets C, R and T.
constexpr std::uint16_t kCrtModeDefault = 0xF000;
constexpr std::uint16_t kCrtModeCharsetC = 0xF004;
constexpr std::uint16_t kCrtModeCharsetR = 0xF008;
constexpr std::uint16_t kCrtModeCharsetT = 0xF010;

struct CnvNcMsg {
  std::uint8_t str_mode;       // data-field string mode: 2 or 3 while CNC texts are drawn
  std::uint8_t lang_code;      // CNC language code 0-21
  std::int32_t crt_disp_mode;  // CRT display mode of that language
  std::int32_t crt_char_mode;  // saved CRT mode of the current character set
  std::int32_t field_value;    // used by the data-field drawing
};
extern "C" QV_EXPORT CnvNcMsg cnvncmsg;

// ---- double-byte characters ----

// 1 when b begins a double-byte character under the current ChCode: 0x80-0xBF
// (code 2), 0x80-0xAF (code 5), 0xA1-0xFE (code 1), else 0x81-0x9F or
// 0xE0-0xFC.
int mb_is_lead_byte(std::uint8_t b);
// 1 when the first n bytes of text end inside a double-byte character (the
// byte at n - 1 is a lead byte reached by the walk from the start); a NUL ends
// the walk. 0 for n < 1 or a null text.
int mb_cut_inside(const char* text, int n);
// Writes text as double-byte full-width characters into out (2 x length + 1
// bytes), NUL-terminated: a blank becomes 0x8140, any other byte the
// platform's full-width code of it; 0.
int han_to_zen_text(char* out, const char* text);

// ---- CNC texts ----

// Display code of a CNC font code.
std::uint16_t font_to_display_code(std::uint16_t c);
// Kanji code of shift mode 15 converted to a CNC font code.
std::uint16_t cnc_kanji_code(std::uint16_t c);

// Converts at most count bytes of a CNC text (up to a NUL) into display codes
// in out, or in place when out is null. The output buffer (text when in
// place) holds count + 1 bytes and is always NUL-terminated. A control or
// lead byte whose second byte lies at or past count, or is NUL, ends the
// conversion. *flag (when given) is set to 0. Returns the output length.
int cnc_text_conv(char* text, char* out, int count, int* flag);
// Converts a CNC message of at most count bytes in place, by the shift codes
// of its mode. text holds count + 1 bytes and is always NUL-terminated.
// Returns the length, or -1 when a shift code contradicts the message's mode
// (the text then holds what was converted before it). *was_mode2 (when given)
// is 1 when the message is in mode 2 (double-byte codes), else 0.
int cnc_msg_conv(char* text, int count, int* was_mode2);
// Removes every byte 4 in place; the new length.
std::int16_t strip_code4(char* text);

// ---- CNC language ----

// The CNC language is diagnosis 43, or parameter 3281 where the diagnosis
// cannot be read; both are byte items.
constexpr int kCncLangDiagnosis = 43;
constexpr int kCncLangParameter = 3281;
constexpr int kCncLangBufferSize = kCncByteRecord;  // the code is at kCncRecordData
constexpr int kCncLangCodes = 22;
constexpr int kCncLangJapanese = 1;

// The CNC language code 0-21 from diagnosis 43, else parameter 3281, into
// the byte record buffer (kCncLangBufferSize bytes); 0 (and the code byte set
// to 0) when both reads fail or the code is out of range.
int cnc_language(std::uint8_t* buffer);
// cnc_language, then the code and its CRT display mode into cnvncmsg; the code.
int cnc_lang_mode_select(std::uint8_t* buffer);
// 1 when the CNC language is Japanese (the index of the Japanese texts in the
// two-language message tables), else 0.
int cnc_lang_index();

// ---- screen-data version ----

// Version of the installed screen data, written outside the system.
extern "C" QV_EXPORT std::int32_t QVOutside_MajorVer;
extern "C" QV_EXPORT std::int32_t QVOutside_MinorVer;

// 1 when the screen data is older than major.minor, else 0.
int data_older_than(std::int16_t major, std::int16_t minor);

// ---- numbers and lookups ----

enum DecTextError : int {
  kDecTextOk = 0,
  kDecTextEmpty = -1,
  kDecTextTooLong = -2,  // 7 or more characters
  kDecTextBadChar = -3,  // a character other than a digit, or a leading "-" of a longer text
  kDecTextRange = -4,    // outside -32768..32767
};
// The decimal value of text; 0 with *err set to a DecTextError on an error.
std::int16_t dec_text_to_short(const char* text, int* err);

// The screen index of the first gconvscrnno_tbl row whose CNC screen number
// is cnc_scrn_no; 0xFFFF when the table is absent or no row matches.
std::uint16_t conv_screen_no(std::int16_t cnc_scrn_no);

// Copies the function row of that code into out and returns 0; -1 when the
// table is absent or has no such row. from_link 0 searches the rows of
// "FuncList.Dat", any other value the script link table of drmTimerSetting.
// The row at position code is tried first, then the rows from the first.
int funclist_find_code(std::int32_t code, FuncLinkRow* out, int from_link);

// Program-name cache of the program directory readers: per path, 15 names
// allocated from the platform heap (null when not set).
constexpr int kPrgDirPaths = 3;
constexpr int kPrgDirNames = 15;
extern char* prgdir_names[kPrgDirPaths][kPrgDirNames];
// Frees every name of the cache and sets it to null.
void clear_prgdir_names();
// Power-on state: no CNC message code, screen-data version 0.0, the
// program-name cache freed.
void text_conv_reset();

// The current language row (-1 none) and the multi-language flag.
std::int16_t get_now_idx();
std::uint8_t get_mlt_lang_flag();

// The member name of a multi-path CNC: with a path count of 2 or more, "%d%s"
// (path count, name) unless the name begins with '2' or '3'; otherwise the
// name. The result is cut to out_size - 1 characters and terminated.
void path_file_name(const char* name, char* out, std::size_t out_size);
template <std::size_t N>
void path_file_name(const char* name, char (&out)[N]) {
  path_file_name(name, out, N);
}

#endif
