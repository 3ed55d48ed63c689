// text_console.cpp - the picture of the text console (a screenshot taken
// while no graphics mode is set): the tail of the console text in 8 x 16
// cells, light on dark, as a terminal shows it; and in the same cells the
// plain page of the CNC screen while the CNC owns the display.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "font.h"
#include "text.h"
#include "text_draw.h"

namespace tovi {
namespace {

constexpr int kConsoleCellWidth = 8;
constexpr int kConsoleCellHeight = 16;
constexpr std::size_t kConsoleTail = 64 * 1024;  // bytes of the console looked at
constexpr std::size_t kMaxEscape = 16;           // an escape longer than this is shown
constexpr int kTabWidth = 8;

// Palette entry nearest (r, g, b) in 6-bit channels: least sum of channel
// differences, the lowest index among equals.
std::uint8_t nearest_entry(const std::array<std::uint32_t, 256>& palette, int r, int g, int b) {
  int best = 0;
  int best_distance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t w = palette[static_cast<std::size_t>(i)];
    const int d = std::abs(static_cast<int>(w & 0x3F) - r) +
                  std::abs(static_cast<int>(w >> 8 & 0x3F) - g) +
                  std::abs(static_cast<int>(w >> 16 & 0x3F) - b);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Bytes an escape sequence at t[0] (ESC) takes: ESC '(' and one digit selects
// a character set; any other runs to its final letter.
std::size_t escape_length(std::string_view t) {
  if (t.size() >= 2 && t[1] == '(') {
    return t.size() >= 3 && t[2] >= '0' && t[2] <= '9' ? 3 : 2;
  }
  for (std::size_t i = 1; i < t.size() && i <= kMaxEscape; ++i) {
    const char c = t[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return i + 1;
  }
  return 1;  // no final letter: only the ESC is left out
}

// The console text as lines of shown bytes (escapes and other control bytes
// left out, tabs expanded).
std::vector<std::string> console_lines(std::string_view t) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c == '\x1B') {
      i += escape_length(t.substr(i));
      continue;
    }
    ++i;
    if (c == '\n') {
      lines.emplace_back();
    } else if (c == '\t') {
      std::string& line = lines.back();
      line.append(static_cast<std::size_t>(kTabWidth) - line.size() % kTabWidth, ' ');
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      lines.back() += c;
    }
  }
  return lines;
}

// Draws the last lines of text into a width x height picture (resized to
// fit) in 8 x 16 cells, in palette entry fg on entry bg.
void render_text_rows(std::string_view text, std::uint8_t fg, std::uint8_t bg,
                      std::vector<std::uint8_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0) {
    pixels.clear();
    return;
  }
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), bg);
  const int cols = width / kConsoleCellWidth;
  const int rows = height / kConsoleCellHeight;
  if (cols == 0 || rows == 0) return;

  // Screen rows: each line wrapped at the screen's width (a double-width
  // character that does not fit starts the next row).
  std::vector<std::vector<CharGlyph>> screen;
  for (const std::string& line : console_lines(text)) {
    screen.emplace_back();
    int used = 0;
    for (const CharGlyph& g : decode_text(line, tovi_sim::kCharModeShiftJis)) {
      if (used + g.cells > cols) {
        screen.emplace_back();
        used = 0;
      }
      screen.back().push_back(g);
      used += g.cells;
    }
  }
  const std::size_t first = screen.size() > static_cast<std::size_t>(rows)
                                ? screen.size() - static_cast<std::size_t>(rows)
                                : 0;
  for (std::size_t r = first; r < screen.size(); ++r) {
    const int y0 = static_cast<int>(r - first) * kConsoleCellHeight;
    int x0 = 0;
    for (const CharGlyph& g : screen[r]) {
      const int w = kConsoleCellWidth * g.cells;
      for (int y = 0; y < kConsoleCellHeight; ++y) {
        for (int x = 0; x < w && x0 + x < width; ++x) {
          if (glyph_bit(g, x, y)) {
            pixels[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x0 + x)] = fg;
          }
        }
      }
      x0 += w;
    }
  }
}

}  // namespace

void text_render_console(const Sim& s, std::vector<std::uint8_t>& pixels, int width, int height) {
  std::string_view text = s.console;
  if (text.size() > kConsoleTail) {
    // Start at a line's beginning so no escape or character is cut.
    text = text.substr(text.size() - kConsoleTail);
    const std::size_t lf = text.find('\n');
    if (lf != std::string_view::npos) text = text.substr(lf + 1);
  }
  render_text_rows(text, nearest_entry(s.display.palette, 63, 63, 63),
                   nearest_entry(s.display.palette, 0, 0, 0), pixels, width, height);
}

void text_render_cnc_screen(const Sim& s, std::vector<std::uint8_t>& pixels, int width,
                            int height) {
  char text[64];
  std::snprintf(text, sizeof text, "\n  CNC screen\n\n  screen 0x%04X\n",
                static_cast<unsigned>(s.input.current_screen));
  render_text_rows(text, kCncPageText, kCncPageBack, pixels, width, height);
}

}  // namespace tovi

// ---- control interface ------------------------------------------------------------------

namespace tovi_sim {

constexpr int kMaxPictureSide = 4096;

std::string console_shown(std::string_view text) {
  const std::vector<std::string> lines = tovi::console_lines(text);
  std::string shown;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) shown += '\n';
    shown += lines[i];
  }
  return sjis_utf8(shown);
}

std::vector<std::uint8_t> console_picture(int width, int height) {
  tovi::Sim& s = tovi::sim();
  std::vector<std::uint8_t> pixels;
  if (width > kMaxPictureSide || height > kMaxPictureSide) return pixels;
  std::lock_guard lk(s.mu);
  tovi::text_render_console(s, pixels, width, height);
  return pixels;
}

}  // namespace tovi_sim
