// text_utf8.cpp - the controller's texts as UTF-8: Shift-JIS (Windows code
// page 932, as screen data designed on a PC holds it), ISO 8859-1 in the
// Latin-1 character modes, gr_dispfstr's font codes; and where each character
// starts among the cells of a positioned text.
//
// Double-byte Shift-JIS characters go through a table built once with glibc's
// iconv; half-width katakana and ASCII by arithmetic. A byte or pair that no
// character stands for becomes U+FFFD.
#include <iconv.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "text_draw.h"

namespace tovi {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kNoCharacter = 0xFFFFFFFF;
constexpr int kLeads = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
constexpr int kTrails = 0xFC - 0x40 + 1;

int lead_index(std::uint8_t lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F; }

// The code point of a UTF-8 sequence of one character; kReplacement when it
// is not one.
char32_t decode_utf8(const unsigned char* p, std::size_t n) {
  if (n == 1 && p[0] < 0x80) return p[0];
  if (n == 2 && (p[0] & 0xE0) == 0xC0) return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
  if (n == 3 && (p[0] & 0xF0) == 0xE0) {
    return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
  }
  return kReplacement;
}

// Code points of every double-byte pair, by lead and trail; 0 for none.
class DoubleByteTable {
 public:
  DoubleByteTable() : points_(static_cast<std::size_t>(kLeads) * kTrails, 0) {
    const iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;  // no converter: every pair is U+FFFD
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!is_sjis_lead(static_cast<std::uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!is_sjis_trail(static_cast<std::uint8_t>(trail))) continue;
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        unsigned char out[8];
        char* in_at = in;
        char* out_at = reinterpret_cast<char*>(out);
        std::size_t in_left = sizeof in;
        std::size_t out_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
            in_left != 0) {
          continue;
        }
        const char32_t c = decode_utf8(out, sizeof out - out_left);
        points_[index(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail))] = c;
        if (c < held_.size()) held_[c] = true;
      }
    }
    iconv_close(cd);
  }
  char32_t at(std::uint8_t lead, std::uint8_t trail) const {
    const char32_t c = points_[index(lead, trail)];
    return c != 0 ? c : kReplacement;
  }
  // True when some pair stands for c.
  bool holds(char32_t c) const { return c < held_.size() && held_[c]; }

 private:
  static std::size_t index(std::uint8_t lead, std::uint8_t trail) {
    return static_cast<std::size_t>(lead_index(lead)) * kTrails + (trail - 0x40);
  }
  std::vector<char32_t> points_;
  std::vector<bool> held_ = std::vector<bool>(0x10000, false);
};

const DoubleByteTable& double_byte_table() {
  static const DoubleByteTable table;
  return table;
}

void append_utf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | c >> 6);
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | c >> 12);
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Appends one character that starts at cell `cell`.
void add_char(char32_t c, int cell, Utf8Cells* out) {
  const std::size_t before = out->text.size();
  append_utf8(c, &out->text);
  out->cell.resize(out->text.size(), -1);
  out->cell[before] = cell;
}

void decode_sjis_utf8(std::string_view t, Utf8Cells* out) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(t[i]);
    const int cell = static_cast<int>(i);
    if (b < 0x80) {
      add_char(b, cell, out);
    } else if (b >= 0xA1 && b <= 0xDF) {
      add_char(0xFF61 + (b - 0xA1), cell, out);
    } else if (is_sjis_lead(b) && i + 1 < t.size() &&
               is_sjis_trail(static_cast<std::uint8_t>(t[i + 1]))) {
      add_char(double_byte_table().at(b, static_cast<std::uint8_t>(t[i + 1])), cell, out);
      ++i;
    } else {
      add_char(kReplacement, cell, out);
    }
  }
}

// Double-byte mode: a pair of 0xA1-0xFE is a character the fonts do not hold.
void decode_double_byte_utf8(std::string_view t, Utf8Cells* out) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(t[i]);
    const int cell = static_cast<int>(i);
    if (b < 0x80) {
      add_char(b, cell, out);
      continue;
    }
    const bool pair = b >= 0xA1 && b <= 0xFE && i + 1 < t.size() &&
                      static_cast<std::uint8_t>(t[i + 1]) >= 0xA1 &&
                      static_cast<std::uint8_t>(t[i + 1]) <= 0xFE;
    add_char(kReplacement, cell, out);
    if (pair) ++i;
  }
}

// A gr_dispfstr font code: ASCII, the ISO 8859-1 codes, anything else U+FFFD.
char32_t code_point(std::uint16_t code) {
  if (code < 0x80) return code;
  if (code >= 0x0F80 && code <= 0x0FFF) return code >= 0x0FA0 ? code - 0xF00u : code - 0xF20u;
  return kReplacement;
}

}  // namespace

Utf8Cells utf8_cells(std::string_view bytes, std::uint16_t char_mode) {
  Utf8Cells out;
  out.text.reserve(bytes.size());
  switch (char_mode) {
    case tovi_sim::kCharModeDoubleByte:
      decode_double_byte_utf8(bytes, &out);
      break;
    case tovi_sim::kCharModeLatin1A:
    case tovi_sim::kCharModeLatin1B:
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        add_char(static_cast<std::uint8_t>(bytes[i]), static_cast<int>(i), &out);
      }
      break;
    default:
      decode_sjis_utf8(bytes, &out);
      break;
  }
  return out;
}

Utf8Cells utf8_cells(const tovi_sim::TextDraw& d) {
  if (d.codes.empty() && d.call != "gr_dispfstr") return utf8_cells(d.bytes, d.char_mode);
  Utf8Cells out;
  for (std::size_t i = 0; i < d.codes.size(); ++i) {
    add_char(code_point(d.codes[i]), static_cast<int>(i), &out);
  }
  return out;
}

}  // namespace tovi

// ---- control interface ------------------------------------------------------------------

namespace tovi_sim {

std::string sjis_utf8(std::string_view bytes) {
  return tovi::utf8_cells(bytes, kCharModeShiftJis).text;
}

std::string text_utf8(const TextDraw& d) { return tovi::utf8_cells(d).text; }

std::string utf8_not_drawable(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data() + i);
    const std::size_t n = p[0] < 0x80             ? 1
                          : (p[0] & 0xE0) == 0xC0 ? 2
                          : (p[0] & 0xF0) == 0xE0 ? 3
                          : (p[0] & 0xF8) == 0xF0 ? 4
                                                  : 0;
    char32_t c = n == 0 || i + n > utf8.size() ? tovi::kNoCharacter
                 : n == 1                      ? p[0]
                                               : p[0] & (0x7Fu >> n);
    for (std::size_t k = 1; k < n && c != tovi::kNoCharacter; ++k) {
      c = (p[k] & 0xC0) == 0x80 ? c << 6 | (p[k] & 0x3F) : tovi::kNoCharacter;
    }
    char text[24];
    if (c == tovi::kNoCharacter) {
      std::snprintf(text, sizeof text, "the byte 0x%02X", p[0]);
      return text;
    }
    // ASCII, ISO 8859-1, half-width katakana, U+FFFD and every double-byte character.
    const bool drawable = c < 0x100 || (c >= 0xFF61 && c <= 0xFF9F) || c == tovi::kReplacement ||
                          tovi::double_byte_table().holds(c);
    if (!drawable) {
      std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
      return text;
    }
    i += n;
  }
  return {};
}

}  // namespace tovi_sim
