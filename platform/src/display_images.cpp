// display_images.cpp - image blocks (_getimage, _putimage, _imagesize),
// one-bit patterns (_putpattern) and page copies (gr_bitblt2).
//
// An image block is {u16 width, u16 height, rows}; each row holds its pixels
// padded to an even number of bytes (8-bit modes one byte a pixel, 16-colour
// mode two pixels a byte, the left one in the high nibble) and each byte pair
// of a row is stored swapped: the pixel of an even byte lies in the odd byte.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display.h"
#include "display_draw.h"
#include "sim.h"

namespace tovi {
namespace {

constexpr int kNoColor = -32768;  // 0x8000 as a colour word: nothing drawn

int even(int n) { return n + (n & 1); }

// Bytes of one image row of width pixels in the current mode.
int row_bytes(const Sim& s, int width) {
  return even(s.display.bits_per_pixel == 4 ? (width + 1) / 2 : width);
}

int read_u16(const void* block, int offset) {
  const auto* b = static_cast<const std::uint8_t*>(block);
  return b[offset] | b[offset + 1] << 8;
}

// Pixel px of an image row (byte pairs swapped).
std::uint8_t row_pixel(const Sim& s, const std::uint8_t* row, int px) {
  if (s.display.bits_per_pixel == 4) {
    const std::uint8_t b = row[(px / 2) ^ 1];
    return static_cast<std::uint8_t>((px & 1) != 0 ? b & 0x0F : b >> 4);
  }
  return row[px ^ 1];
}

void set_row_pixel(const Sim& s, std::uint8_t* row, int px, std::uint8_t c) {
  if (s.display.bits_per_pixel == 4) {
    std::uint8_t& b = row[(px / 2) ^ 1];
    b = (px & 1) != 0 ? static_cast<std::uint8_t>((b & 0xF0) | (c & 0x0F))
                      : static_cast<std::uint8_t>((b & 0x0F) | (c & 0x0F) << 4);
    return;
  }
  row[px ^ 1] = c;
}

// Pixel at physical (x, y) of a page; 0 outside it.
std::uint8_t page_pixel(Sim& s, int page, int x, int y) {
  const std::uint8_t* p = page_pixels(s, page);
  if (p == nullptr || x < 0 || y < 0 || x >= s.display.width || y >= s.display.height) return 0;
  return p[static_cast<std::size_t>(y) * s.display.width + x];
}

bool image_call(Sim& s, const char* call, DrawArgs args, const void* block) {
  begin_call_locked(s, call, args);
  if (display_in_graphics(s) && block != nullptr) return true;
  fail_call_locked(s);
  return false;
}

// Starts _putimage or _putpattern: records the call with the block's width
// and height after args. False (the call failed) outside the graphics mode,
// without a block, or for an action other than GPSET.
bool put_call(Sim& s, const char* call, std::vector<std::int32_t> args, const void* block,
              int action) {
  if (block != nullptr) {
    args.push_back(read_u16(block, 0));
    args.push_back(read_u16(block, 2));
  }
  if (!image_call(s, call, args, block)) return false;
  if (action == TOVI_GPSET) return true;
  fail_call_locked(s);
  return false;
}

// Plots a block whose rows hold `stride` bytes at view (x, y), clipped:
// color(row, c) is the colour of pixel c of a row, or kNoColor for none.
template <typename Color>
void put_block(Sim& s, int x, int y, const void* block, int stride, Color&& color) {
  const int w = read_u16(block, 0);
  const int h = read_u16(block, 2);
  int left = x;
  int top = y;
  view_to_physical(s, &left, &top);
  const auto* b = static_cast<const std::uint8_t*>(block);
  const DisplayState& d = s.display;
  // Only the rows and columns that can reach the clip region are read.
  const int r0 = std::max(0, d.clip_y1 - top);
  const int r1 = std::min(h - 1, d.clip_y2 - top);
  const int c0 = std::max(0, d.clip_x1 - left);
  const int c1 = std::min(w - 1, d.clip_x2 - left);
  for (int r = r0; r <= r1; ++r) {
    const std::uint8_t* row = b + 4 + static_cast<std::size_t>(r) * stride;
    for (int c = c0; c <= c1; ++c) {
      const int v = color(row, c);
      if (v != kNoColor) plot_physical(s, left + c, top + r, static_cast<std::uint8_t>(v));
    }
  }
}

// put_block for a block of one byte a pixel in the 256-colour mode: each row
// is copied straight into the page (bytes swapped in pairs, as the block
// stores them), which is what the general loop does pixel by pixel.
void put_block_bytes(Sim& s, int x, int y, const void* block, int stride) {
  const int w = read_u16(block, 0);
  const int h = read_u16(block, 2);
  int left = x;
  int top = y;
  view_to_physical(s, &left, &top);
  const auto* b = static_cast<const std::uint8_t*>(block);
  DisplayState& d = s.display;
  const int r0 = std::max(0, d.clip_y1 - top);
  const int r1 = std::min(h - 1, d.clip_y2 - top);
  const int c0 = std::max(0, d.clip_x1 - left);
  const int c1 = std::min(w - 1, d.clip_x2 - left);
  for (int r = r0; r <= r1; ++r) {
    const std::uint8_t* row = b + 4 + static_cast<std::size_t>(r) * stride;
    std::uint8_t* out = active_row(d, top + r) + left;
    int c = c0;
    if ((c & 1) != 0 && c <= c1) {
      out[c] = row[c - 1];
      ++c;
    }
    // Whole pairs as 16-bit words, which the compiler turns into wide shuffles.
    for (; c + 1 <= c1; c += 2) {
      std::uint16_t pair;
      std::memcpy(&pair, row + c, 2);
      pair = static_cast<std::uint16_t>(pair << 8 | pair >> 8);
      std::memcpy(out + c, &pair, 2);
    }
    if (c == c1) out[c] = row[c + 1];
  }
}

// The rows of a block read from the active page in the 256-colour mode,
// each pixel's byte straight from its page row (pairs swapped, as the block
// stores them); what lies off the page, and the padding, reads 0. The same
// as set_row_pixel of page_pixel for each pixel.
void get_block_bytes(Sim& s, int left, int top, int w, int h, std::uint8_t* b, int stride) {
  const std::uint8_t* page = page_pixels(s, s.display.active);
  const int width = s.display.width;
  const int c0 = std::max(0, -left);
  const int c1 = std::min(w - 1, width - 1 - left);
  for (int r = 0; r < h; ++r) {
    std::uint8_t* row = b + 4 + static_cast<std::size_t>(r) * stride;
    std::memset(row, 0, static_cast<std::size_t>(stride));
    const int y = top + r;
    if (page == nullptr || y < 0 || y >= s.display.height) continue;
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * width + left;
    for (int c = c0; c <= c1; ++c) row[c ^ 1] = page[at + c];
  }
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

extern "C" int32_t f__imagesize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Sim& s = tovi::sim();
  s.sync_point("f__imagesize", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_imagesize", {x1, y1, x2, y2});
  const int w = std::abs(x2 - x1) + 1;
  const int h = std::abs(y2 - y1) + 1;
  if (w > 0xFFFF || h > 0xFFFF) {
    // The block header cannot hold the size.
    tovi::fail_call_locked(s);
    return 0;
  }
  return 4 + h * tovi::row_bytes(s, w);
}

extern "C" void f__getimage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* block) {
  Sim& s = tovi::sim();
  s.sync_point("f__getimage", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (!tovi::image_call(s, "_getimage", {x1, y1, x2, y2}, block)) return;
  int left = std::min(x1, x2);
  int top = std::min(y1, y2);
  const int w = std::abs(x2 - x1) + 1;
  const int h = std::abs(y2 - y1) + 1;
  if (w > 0xFFFF || h > 0xFFFF) {
    tovi::fail_call_locked(s);
    return;
  }
  tovi::view_to_physical(s, &left, &top);
  auto* b = static_cast<std::uint8_t*>(block);
  tovi::store_u16(b, static_cast<std::uint16_t>(w));
  tovi::store_u16(b + 2, static_cast<std::uint16_t>(h));
  const int stride = tovi::row_bytes(s, w);
  if (s.display.bits_per_pixel == 8) {
    tovi::get_block_bytes(s, left, top, w, h, b, stride);
    return;
  }
  for (int r = 0; r < h; ++r) {
    std::uint8_t* row = b + 4 + static_cast<std::size_t>(r) * stride;
    std::memset(row, 0, static_cast<std::size_t>(stride));
    for (int c = 0; c < w; ++c) {
      tovi::set_row_pixel(s, row, c, tovi::page_pixel(s, s.display.active, left + c, top + r));
    }
  }
}

extern "C" void f__putimage(int16_t x, int16_t y, const void* block, int16_t action) {
  Sim& s = tovi::sim();
  s.sync_point("f__putimage", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (!tovi::put_call(s, "_putimage", {x, y, action}, block, action)) return;
  const int stride = tovi::row_bytes(s, tovi::read_u16(block, 0));
  if (s.display.bits_per_pixel == 8) {
    tovi::put_block_bytes(s, x, y, block, stride);
    return;
  }
  tovi::put_block(s, x, y, block, stride,
                  [&](const std::uint8_t* row, int c) { return tovi::row_pixel(s, row, c); });
}

extern "C" void f__putpattern(int16_t x, int16_t y, const void* block, int16_t action,
                              int16_t color0, int16_t color1) {
  Sim& s = tovi::sim();
  s.sync_point("f__putpattern", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (!tovi::put_call(s, "_putpattern", {x, y, action, color0, color1}, block, action)) return;
  const int stride = tovi::even((tovi::read_u16(block, 0) + 7) / 8);
  tovi::put_block(s, x, y, block, stride, [&](const std::uint8_t* row, int c) {
    const bool one = (row[(c / 8) ^ 1] >> (7 - c % 8) & 1) != 0;
    return static_cast<int>(one ? color1 : color0);
  });
}

extern "C" int16_t f_gr_bitblt2(int16_t src_page, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                int16_t dst_x, int16_t dst_y) {
  Sim& s = tovi::sim();
  s.sync_point("f_gr_bitblt2", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "gr_bitblt2", {src_page, x1, y1, x2, y2, dst_x, dst_y});
  const tovi::DisplayState& d = s.display;
  if (!tovi::display_in_graphics(s) || src_page < 0 || src_page >= d.page_count) {
    tovi::fail_call_locked(s);
    return -1;
  }
  int sx = std::min(x1, x2);
  int sy = std::min(y1, y2);
  const int w = std::abs(x2 - x1) + 1;
  const int h = std::abs(y2 - y1) + 1;
  int dx = dst_x;
  int dy = dst_y;
  tovi::view_to_physical(s, &sx, &sy);
  tovi::view_to_physical(s, &dx, &dy);
  // Only the part that lands in the clip region; taken from the source page
  // first, so that a copy within one page may overlap.
  const int r0 = std::max(0, d.clip_y1 - dy);
  const int r1 = std::min(h - 1, d.clip_y2 - dy);
  const int c0 = std::max(0, d.clip_x1 - dx);
  const int c1 = std::min(w - 1, d.clip_x2 - dx);
  if (r0 > r1 || c0 > c1) return 0;
  const int cw = c1 - c0 + 1;
  std::vector<std::int16_t> part(static_cast<std::size_t>(r1 - r0 + 1) * cw, -1);
  const std::uint8_t* src = tovi::page_pixels(s, src_page);
  for (int r = r0; r <= r1; ++r) {
    const int py = sy + r;
    if (py < 0 || py >= d.height) continue;
    for (int c = c0; c <= c1; ++c) {
      const int px = sx + c;
      if (px < 0 || px >= d.width) continue;
      part[static_cast<std::size_t>(r - r0) * cw + (c - c0)] =
          src[static_cast<std::size_t>(py) * d.width + px];
    }
  }
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const std::int16_t v = part[static_cast<std::size_t>(r - r0) * cw + (c - c0)];
      if (v >= 0) tovi::plot_physical(s, dx + c, dy + r, static_cast<std::uint8_t>(v));
    }
  }
  return 0;
}
