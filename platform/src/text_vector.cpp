// text_vector.cpp - graphics text at the current position: the font
// registry (_registerfonts, _setfont), the text vector and _outgtext.
//
// The one font is the built-in "kavro" (file KAVRO.FON): the 8 x 16 and
// 16 x 16 glyphs of the positioned texts, unscaled. _outgtext draws in the
// current colour without background; the anchor (the current position) is
// the top-left of the first glyph cell in the glyphs' own frame, and the
// glyphs turn rigidly with the text vector. The position moves on by the
// text's width along the vector.
#include <cctype>
#include <string>
#include <string_view>

#include "display.h"
#include "font.h"
#include "text_draw.h"

namespace tovi {
namespace {

constexpr std::string_view kFontFile = "KAVRO.FON";
constexpr std::string_view kFontName = "kavro";
constexpr std::size_t kMaxOptions = 256;

bool same_letter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// '*' and '?' wildcards, case ignored.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= name.size(); ++i) {
      if (wildcard_match(pattern.substr(1), name.substr(i))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && !same_letter(pattern[0], name[0])) return false;
  return wildcard_match(pattern.substr(1), name.substr(1));
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_letter(a[i], b[i])) return false;
  }
  return true;
}

// Reads _setfont's options ("t'kavro'", "n1", "b", sizes and kinds ignored):
// true when they select the built-in font.
bool options_select_font(std::string_view o) {
  bool best_fit = false;
  bool named = false;
  bool found = false;
  for (std::size_t i = 0; i < o.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(o[i])));
    if (c == 't' && i + 1 < o.size() && o[i + 1] == '\'') {
      const std::size_t end = o.find('\'', i + 2);
      const std::string_view name =
          o.substr(i + 2, end == std::string_view::npos ? std::string_view::npos : end - i - 2);
      named = true;
      found = found || same_name(name, kFontName);
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == 'n') {
      std::size_t j = i + 1;
      int number = 0;
      while (j < o.size() && std::isdigit(static_cast<unsigned char>(o[j])) && number < 1000) {
        number = number * 10 + (o[j++] - '0');
      }
      named = true;
      found = found || number == 1;
      i = j - 1;
    } else if (c == 'b') {
      best_fit = true;
    }
  }
  return !named || found || best_fit;
}

}  // namespace
}  // namespace tovi

// ---- f_ functions ------------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;

extern "C" int16_t f__registerfonts(const char* pattern) {
  Sim& s = tovi::sim();
  s.sync_point("f__registerfonts", CallKind::kPlain);
  std::string p = tovi::text_bytes(pattern);
  if (p.size() > tovi::kMaxOptions) p.resize(tovi::kMaxOptions);
  std::lock_guard lk(s.mu);
  tovi::draw_log_locked(s, "_registerfonts", {}, p);
  s.display.status = 0;
  // The folder part of the pattern names where the font files lie; the
  // built-in font lies everywhere.
  const std::size_t cut = p.find_last_of("\\/:");
  const std::string_view file =
      cut == std::string::npos ? std::string_view(p) : std::string_view(p).substr(cut + 1);
  if (pattern == nullptr || !tovi::wildcard_match(file, tovi::kFontFile)) {
    s.display.status = -1;
    return -1;
  }
  s.text.font_registered = true;
  return 1;
}

extern "C" int16_t f__setfont(const char* options) {
  Sim& s = tovi::sim();
  s.sync_point("f__setfont", CallKind::kPlain);
  std::string o = tovi::text_bytes(options);
  if (o.size() > tovi::kMaxOptions) o.resize(tovi::kMaxOptions);
  std::lock_guard lk(s.mu);
  tovi::draw_log_locked(s, "_setfont", {}, o);
  s.display.status = 0;
  if (options == nullptr || !s.text.font_registered || !tovi::options_select_font(o)) {
    s.display.status = -1;
    return -1;
  }
  s.text.font_selected = true;
  return 0;
}

extern "C" tovi_xycoord f__setgtextvector(int16_t x, int16_t y) {
  Sim& s = tovi::sim();
  s.sync_point("f__setgtextvector", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::draw_log_locked(s, "_setgtextvector", {x, y});
  s.display.status = 0;
  const tovi_xycoord previous{static_cast<int16_t>(s.text.vector_x),
                              static_cast<int16_t>(s.text.vector_y)};
  // Texts run along the axis nearest the vector; (0, 0) keeps the vector.
  const int ax = x < 0 ? -x : x;
  const int ay = y < 0 ? -y : y;
  if (ax == 0 && ay == 0) return previous;
  if (ax >= ay) {
    s.text.vector_x = x > 0 ? 1 : -1;
    s.text.vector_y = 0;
  } else {
    s.text.vector_x = 0;
    s.text.vector_y = y > 0 ? 1 : -1;
  }
  return previous;
}

extern "C" void f__outgtext(const char* text) {
  Sim& s = tovi::sim();
  s.sync_point("f__outgtext", CallKind::kPlain);
  const std::string bytes = tovi::text_bytes(text);
  std::lock_guard lk(s.mu);
  tovi::draw_log_locked(s, "_outgtext", {}, bytes);
  s.display.status = 0;
  if (text == nullptr || !s.text.font_selected || !tovi::display_in_graphics(s)) {
    s.display.status = -1;
    return;
  }
  const int ux = s.text.vector_x;
  const int uy = s.text.vector_y;
  int ax = s.display.pos_x;
  int ay = s.display.pos_y;
  tovi::view_to_physical(s, &ax, &ay);
  const std::uint8_t color = s.display.color;
  int advance = 0;  // pixels along the vector
  for (const tovi::CharGlyph& g : tovi::decode_text(bytes, s.text.char_mode)) {
    const int width = 8 * g.cells;
    for (int gy = 0; gy < tovi::kGlyphRows; ++gy) {
      for (int gx = 0; gx < width; ++gx) {
        if (!tovi::glyph_bit(g, gx, gy)) continue;
        // Glyph frame -> screen: x along the vector, y a quarter turn on.
        const int fx = advance + gx;
        tovi::plot_physical(s, ax + fx * ux - gy * uy, ay + fx * uy + gy * ux, color);
      }
    }
    advance += width;
  }
  tovi_sim::TextDraw d;
  d.tick = s.clock;
  d.call = "_outgtext";
  d.bytes = bytes;
  d.x = s.display.pos_x;
  d.y = s.display.pos_y;
  d.color = color;
  d.back = -1;
  d.page = s.display.active;
  d.dir_x = ux;
  d.dir_y = uy;
  d.char_mode = s.text.char_mode;
  d.large = s.text.large;
  tovi::text_log_locked(s, d);
  s.display.pos_x += advance * ux;
  s.display.pos_y += advance * uy;
}
