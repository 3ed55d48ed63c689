// text_conv.cpp - CNC message texts to display codes, double-byte character
// tests, the CNC language, the screen-data version and the small lookups.
#include "base/text_conv.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "base/call_layer.h"
#include "base/def_tables.h"
#include "base/env_settings.h"
#include "base/func_link.h"
#include "base/helpers.h"
#include "base/mlt_lang.h"
#include "base/script_status.h"
#include "base/startup_config.h"
#include "tovi.h"

CnvNcMsg cnvncmsg = {};

std::int32_t QVOutside_MajorVer = 0;
std::int32_t QVOutside_MinorVer = 0;

char* prgdir_names[kPrgDirPaths][kPrgDirNames] = {};

namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kSpace = 0x20;

// ---- double-byte characters ----

bool in_range(unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; }

// ---- CNC texts ----

// Shift codes of the CNC messages: the message's mode is the first of them.
constexpr int kModeSingle = 1;      // single-byte texts (no shift code)
constexpr int kModeDoubleByte = 2;  // double-byte codes kept as they are
constexpr int kModeCode4 = 4;       // pairs shown as one fixed code
constexpr int kModeKana5 = 5;       // katakana of table B
constexpr int kModeKana14 = 14;     // katakana of table A
constexpr int kModeKanji = 15;      // kanji codes of cnc_kanji_code

constexpr std::uint8_t kDroppedByte = 1;  // dropped in messages
constexpr std::uint8_t kShiftHigh = 15;
constexpr std::uint16_t kCode4Display = 0xA4A0;
// The pair 0x81 0x8B of single-byte modes, shown as font code 0x11F4.
constexpr std::uint8_t kMarkLead = 0x81;
constexpr std::uint8_t kMarkTrail = 0x8B;
constexpr std::uint16_t kMarkFontCode = 0x11F4;

// Mode 14 under character code 5: bytes 0xC0-0xFF.
constexpr std::uint8_t kTableAFirst = 0xC0;
constexpr std::array<std::uint8_t, 64> kTableA = {
    0x20, 0xC1, 0x20, 0xC3, 0x20, 0xC5, 0x20, 0xC7, 0x20, 0xC9, 0x20, 0xCB, 0xCC, 0x20, 0x20, 0xCF,
    0xD0, 0x20, 0x20, 0x20, 0x20, 0xD5, 0x20, 0x20, 0xD8, 0x20, 0xDA, 0xDB, 0x20, 0xDD, 0x20, 0x20,
    0x20, 0xE1, 0xE2, 0xE3, 0x20, 0x20, 0xE6, 0x20, 0xE8, 0x20, 0xEA, 0x20, 0xEC, 0xED, 0x20, 0x20,
    0x20, 0xF1, 0xF2, 0x20, 0xF4, 0x20, 0x20, 0x20, 0xF8, 0x20, 0xFA, 0x20, 0x20, 0x20, 0x20, 0x20,
};

// Mode 5 under character code 5: bytes 0x60-0xCF (112 rows; the list it
// comes from has one value more, a trailing space, which is left out).
constexpr std::uint8_t kTableBFirst = 0x60;
constexpr std::array<std::uint8_t, 112> kTableB = {
    0xB0, 0xB1, 0xB2, 0xB3, 0x20, 0x20, 0xB4, 0xB5, 0xB6, 0xB7, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xB8, 0x20, 0xB9, 0x20, 0xBA, 0xBB, 0x20, 0xBC, 0x20, 0xBD,
    0xBE, 0x20, 0xBF, 0xC0, 0xC2, 0x20, 0xC4, 0xC6, 0x20, 0xC8, 0xCA, 0x20, 0x20, 0x20, 0x20, 0xCD,
    0xCE, 0xD1, 0xD2, 0xD3, 0xD4, 0x20, 0xD6, 0xD7, 0x20, 0x20, 0x20, 0x20, 0xDC, 0xDE, 0xDF, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xE0, 0xE4, 0xE5, 0xE7, 0x20, 0xE9,
    0x20, 0x20, 0x20, 0xEB, 0xEE, 0x20, 0xEF, 0xF0, 0xF3, 0x20, 0x20, 0xF6, 0xF7, 0xF9, 0x20, 0x20,
    0x20, 0x20, 0x20, 0xFB, 0xFC, 0xFD, 0xFE, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
};

// A byte outside its table's range is not sent by the CNC in that mode; it
// is shown as a space.
template <std::size_t N>
std::uint8_t table_map(const std::array<std::uint8_t, N>& table, std::uint8_t first,
                       std::uint8_t b) {
  return b >= first && b - first < static_cast<int>(N) ? table[b - first] : kSpace;
}

// Reads the input of a conversion: at most count bytes, never past a NUL.
class ByteReader {
 public:
  ByteReader(const char* text, int count)
      : text_(reinterpret_cast<const std::uint8_t*>(text)), count_(count < 0 ? 0 : count) {}
  // The byte at the position plus ahead, or 0 at or past count.
  std::uint8_t peek(int ahead = 0) const {
    const int i = pos_ + ahead;
    return i < count_ ? text_[i] : 0;
  }
  bool done() const { return peek() == 0; }
  void take(int n) { pos_ += n; }

 private:
  const std::uint8_t* text_;
  int count_;
  int pos_ = 0;
};

// Writes the output of a conversion; it never runs ahead of the reader, so
// in-place conversion is safe.
class ByteWriter {
 public:
  explicit ByteWriter(char* out) : out_(out) {}
  void put(std::uint8_t b) { out_[len_++] = static_cast<char>(b); }
  void put_code(std::uint16_t c) {
    put(static_cast<std::uint8_t>(c >> 8));
    put(static_cast<std::uint8_t>(c & 0xFF));
  }
  int finish() {
    out_[len_] = '\0';
    return len_;
  }

 private:
  char* out_;
  int len_ = 0;
};

// The mode of a message: the first shift code 2, 4, 5, 14 or 15, or 2 for a
// double-byte code before any (the mark pair 0x81 0x8B passed over), else 1.
int message_mode(const char* text, int count) {
  ByteReader in(text, count);
  while (!in.done()) {
    const std::uint8_t b = in.peek();
    if (b == 2 || b == 4 || b == 5 || b == 14 || b == 15) return b;
    if (b == kMarkLead && in.peek(1) == kMarkTrail) {
      in.take(2);
      continue;
    }
    if (b >= 0x80) return kModeDoubleByte;
    in.take(1);
  }
  return kModeSingle;
}

bool katakana_shift(int code) { return code == kModeKana5 || code == kModeKana14; }

// ---- the parts of a message conversion ----

// The last byte kept as it is: 0x7F, or 0x5F in mode 5 under character code
// 5 (its katakana start at 0x60).
std::uint8_t msg_printable_last(int mode, bool code5) {
  return code5 && mode == kModeKana5 ? 0x5F : 0x7F;
}

// A shift code within a message: its own mode, or under character code 5 a
// change between the two katakana modes. Any other change contradicts the
// message's mode.
bool msg_shift_allowed(int mode, std::uint8_t code, bool code5) {
  return code == mode || (code5 && katakana_shift(code) && katakana_shift(mode));
}

// One character of a single-byte or katakana mode: the mark pair becomes its
// font code; katakana under character code 5 go through their tables; any
// other byte stays.
void msg_single_byte(ByteReader& in, ByteWriter& w, int mode, bool code5) {
  const std::uint8_t b = in.peek();
  if (b == kMarkLead && in.peek(1) == kMarkTrail) {
    w.put_code(font_to_display_code(kMarkFontCode));
    in.take(2);
    return;
  }
  if (code5 && mode == kModeKana14) {
    w.put(table_map(kTableA, kTableAFirst, b));
  } else if (code5 && mode == kModeKana5) {
    w.put(table_map(kTableB, kTableBFirst, b));
  } else {
    w.put(b);
  }
  in.take(1);
}

// One pair of bytes of modes 2, 4 and 15: kanji codes become display codes,
// mode 4 shows one fixed code, double-byte codes stay. False when the pair is
// cut by count or a NUL: the text ends there.
bool msg_pair(ByteReader& in, ByteWriter& w, int mode) {
  const std::uint8_t next = in.peek(1);
  if (next == 0) return false;
  const auto c = static_cast<std::uint16_t>((in.peek() << 8) + next);
  if (mode == kModeKanji) {
    w.put_code(font_to_display_code(cnc_kanji_code(c)));
  } else if (mode == kModeCode4) {
    w.put_code(kCode4Display);
  } else {
    w.put_code(c);
  }
  in.take(2);
  return true;
}

// ---- CNC language ----

// CRT display mode of each CNC language code.
constexpr std::array<std::int32_t, kCncLangCodes> kCncLangModes = {
    0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000,
    0xF000, 0xF000, 0xF000, 0xF000, 0xF004, 0xF008, 0xF010, 0xF008, 0xF020, 0xF020, 0xF040,
};

constexpr int kLangCodeByte = kCncRecordData;

// ---- numbers ----

constexpr std::size_t kDecTextMaxLength = 6;

}  // namespace

// ---- double-byte characters ----

int mb_is_lead_byte(std::uint8_t b) {
  switch (ChCode) {
    case kChCodeKavro:
      return in_range(b, 0x80, 0xBF) ? 1 : 0;
    case kChCodeCentralEurope:
      return in_range(b, 0x80, 0xAF) ? 1 : 0;
    case kChCodeSimplifiedChinese:
      return in_range(b, 0xA1, 0xFE) ? 1 : 0;
    default:
      return in_range(b, 0x81, 0x9F) || in_range(b, 0xE0, 0xFC) ? 1 : 0;
  }
}

int mb_cut_inside(const char* text, int n) {
  if (text == nullptr || n < 1) return 0;
  int i = 0;
  while (i < n) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b == 0) return 0;
    i += mb_is_lead_byte(b) != 0 ? 2 : 1;
  }
  return i > n ? 1 : 0;
}

int han_to_zen_text(char* out, const char* text) {
  constexpr std::uint16_t kFullWidthBlank = 0x8140;
  char* o = out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    const std::uint16_t z = c == ' ' ? kFullWidthBlank : f_hantozen(c);
    *o++ = static_cast<char>(z >> 8);
    *o++ = static_cast<char>(z & 0xFF);
  }
  *o = '\0';
  return 0;
}

// ---- CNC texts ----

std::uint16_t font_to_display_code(std::uint16_t c) {
  if (in_range(c, 0xF80, 0xF9F)) return static_cast<std::uint16_t>(c - 0xF20);
  if (in_range(c, 0xFC0, 0xFFF)) return static_cast<std::uint16_t>(c - 0xF00);
  if (c < 0x80) return c;
  if (c <= 0xFE || c >= 0x2000) return kSpace;
  return static_cast<std::uint16_t>(((c & 0x3F80) << 1) | (c & 0x7F) | 0x8080);
}

std::uint16_t cnc_kanji_code(std::uint16_t c) {
  const int v = c;
  if (in_range(c, 0xF3C2, 0xF767)) {
    const int o = v - 0xF300;
    const int p = (o / 256) * 0x44;
    const int q = 0x40 + (o % 256 >= 0x80 ? 1 : 0);
    const int r = v >= 0xF541 ? 8 : (o - p - q - 0x81) / 31;
    return static_cast<std::uint16_t>(2 * (o - p - q + r) + 0x14FE);
  }
  struct Span {
    int first, last, offset;
  };
  static constexpr Span kSpans[] = {
      {0xF768, 0xF770, 0x1D390}, {0xF771, 0xF772, 0x1D376}, {0xF773, 0xF776, 0x1D374},
      {0xF778, 0xF779, 0x1D36C}, {0xF77A, 0xF77E, 0x1D368}, {0xF780, 0xF78D, 0x1D36A},
      {0xF78E, 0xF791, 0x1D368}, {0xF792, 0xF7AD, 0x1D364},
  };
  for (const Span& s : kSpans) {
    if (v >= s.first && v <= s.last) return static_cast<std::uint16_t>(2 * v - s.offset);
  }
  return c;
}

int cnc_text_conv(char* text, char* out, int count, int* flag) {
  if (flag != nullptr) *flag = 0;
  char* dest = out != nullptr ? out : text;
  if (dest == nullptr) return 0;
  ByteWriter w(dest);
  if (text == nullptr) return w.finish();
  const std::uint8_t shift_min = ChCode == kChCodeCentralEurope ? 0xB0 : 0xC0;
  ByteReader in(text, count);
  while (!in.done()) {
    const std::uint8_t b = in.peek();
    if (b == kCr) {
      in.take(1);
    } else if (b == kLf || in_range(b, 0x20, 0x7F)) {
      w.put(b);
      in.take(1);
    } else {
      // Every other byte begins a pair; a pair cut by count or a NUL ends the text.
      const std::uint8_t next = in.peek(1);
      if (next == 0) break;
      if (b == kShiftHigh && next >= shift_min) {
        w.put(next);
      } else if (b < 0x20) {
        w.put_code(font_to_display_code(static_cast<std::uint16_t>((b << 8) + next)));
      } else {
        w.put(kSpace);
        w.put(kSpace);
      }
      in.take(2);
    }
  }
  return w.finish();
}

int cnc_msg_conv(char* text, int count, int* was_mode2) {
  if (was_mode2 != nullptr) *was_mode2 = 0;
  if (text == nullptr) return 0;
  int mode = message_mode(text, count);
  if (was_mode2 != nullptr) *was_mode2 = mode == kModeDoubleByte ? 1 : 0;
  const bool code5 = ChCode == kChCodeCentralEurope;
  ByteReader in(text, count);
  ByteWriter w(text);
  while (!in.done()) {
    const std::uint8_t b = in.peek();
    if (b == kCr || b == kDroppedByte) {
      in.take(1);
    } else if (b == kLf || in_range(b, 0x20, msg_printable_last(mode, code5))) {
      w.put(b);
      in.take(1);
    } else if (in_range(b, 2, kShiftHigh)) {
      if (!msg_shift_allowed(mode, b, code5)) {
        w.finish();
        return -1;
      }
      mode = b;
      in.take(1);
    } else if (mode == kModeDoubleByte && in_range(b, 0xA0, 0xDF)) {
      // A single-byte katakana inside double-byte text.
      w.put(kSpace);
      in.take(1);
    } else if (mode == kModeSingle || katakana_shift(mode)) {
      msg_single_byte(in, w, mode, code5);
    } else if (!msg_pair(in, w, mode)) {
      break;
    }
  }
  return w.finish();
}

std::int16_t strip_code4(char* text) {
  if (text == nullptr) return 0;
  char* o = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != 4) *o++ = *p;
  }
  *o = '\0';
  return static_cast<std::int16_t>(o - text);
}

// ---- CNC language ----

int cnc_language(std::uint8_t* buffer) {
  if (buffer == nullptr) return 0;
  if (call_cnc_diagnoss(kCncLangDiagnosis, 0, kCncLangBufferSize, buffer) != 0 &&
      call_cnc_rdparam(kCncLangParameter, 0, kCncLangBufferSize, buffer) != 0) {
    buffer[kLangCodeByte] = 0;
    return 0;
  }
  if (buffer[kLangCodeByte] >= kCncLangCodes) buffer[kLangCodeByte] = 0;
  return buffer[kLangCodeByte];
}

int cnc_lang_mode_select(std::uint8_t* buffer) {
  std::uint8_t local[kCncLangBufferSize] = {};
  const int code = cnc_language(buffer != nullptr ? buffer : local);
  cnvncmsg.lang_code = static_cast<std::uint8_t>(code);
  // cnc_language gives a code from 0 below kCncLangCodes.
  cnvncmsg.crt_disp_mode = kCncLangModes[static_cast<std::size_t>(code)];
  return code;
}

int cnc_lang_index() {
  std::uint8_t buffer[kCncLangBufferSize] = {};
  return cnc_language(buffer) == kCncLangJapanese ? 1 : 0;
}

// ---- screen-data version ----

int data_older_than(std::int16_t major, std::int16_t minor) {
  if (major > QVOutside_MajorVer) return 1;
  return major == QVOutside_MajorVer && minor > QVOutside_MinorVer ? 1 : 0;
}

// ---- numbers and lookups ----

std::int16_t dec_text_to_short(const char* text, int* err) {
  int dummy = 0;
  int& e = err != nullptr ? *err : dummy;
  e = kDecTextOk;
  // Never scans further than one character past the longest valid text.
  const std::size_t len = text != nullptr ? strnlen(text, kDecTextMaxLength + 1) : 0;
  if (len == 0) {
    e = kDecTextEmpty;
    return 0;
  }
  if (len > kDecTextMaxLength) {
    e = kDecTextTooLong;
    return 0;
  }
  const bool negative = text[0] == '-' && len >= 2;
  std::int32_t value = 0;
  for (std::size_t i = negative ? 1 : 0; i < len; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      e = kDecTextBadChar;
      return 0;
    }
    value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value < INT16_MIN || value > INT16_MAX) {
    e = kDecTextRange;
    return 0;
  }
  return static_cast<std::int16_t>(value);
}

std::uint16_t conv_screen_no(std::int16_t cnc_scrn_no) {
  constexpr std::uint16_t kNone = 0xFFFF;
  if (gconvscrnno_tbl == nullptr || Max_Op_Sc < 0) return kNone;
  for (std::int32_t i = 0; i <= Max_Op_Sc; ++i) {
    if (gconvscrnno_tbl[i].cnc_scrn_no == cnc_scrn_no) {
      return static_cast<std::uint16_t>(gconvscrnno_tbl[i].scrn_index);
    }
  }
  return kNone;
}

int funclist_find_code(std::int32_t code, FuncLinkRow* out, int from_link) {
  const FuncLinkRow* rows = nullptr;
  std::int32_t count = 0;
  if (from_link == 0) {
    rows = funclist_tbl;
    count = funclist_count < 0 ? 0 : funclist_count;
  } else {
    rows = drmTimerSetting.pFuncLinkTable;
    // The script link table ends with a row whose function is null; a
    // table longer than any code can name is cut there.
    constexpr std::int32_t kLinkRowsMax = 0x10000;
    if (rows != nullptr) {
      while (count < kLinkRowsMax && rows[count].function != nullptr) ++count;
    }
  }
  if (rows == nullptr) return -1;
  const FuncLinkRow* found = nullptr;
  if (code >= 0 && code < count && rows[code].code == code) {
    found = &rows[code];
  } else {
    for (std::int32_t i = 0; i < count; ++i) {
      if (rows[i].code == code) {
        found = &rows[i];
        break;
      }
    }
  }
  if (found == nullptr) return -1;
  if (out != nullptr) *out = *found;
  return 0;
}

void clear_prgdir_names() {
  for (auto& path : prgdir_names) {
    for (char*& name : path) {
      if (name != nullptr) f_free(name);
      name = nullptr;
    }
  }
}

void text_conv_reset() {
  cnvncmsg = {};
  QVOutside_MajorVer = 0;
  QVOutside_MinorVer = 0;
  clear_prgdir_names();
}

std::int16_t get_now_idx() { return NowIdx; }

std::uint8_t get_mlt_lang_flag() { return MltLangFlag; }

void path_file_name(const char* name, char* out, std::size_t out_size) {
  if (out == nullptr || out_size == 0) return;
  if (name == nullptr) name = "";
  const int paths = CncScreenInfo.path_count;
  if (paths >= 2 && name[0] != '2' && name[0] != '3') {
    std::snprintf(out, out_size, "%d%s", paths, name);
  } else {
    copy_text(out, out_size, name);
  }
}
