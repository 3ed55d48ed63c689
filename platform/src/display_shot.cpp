// display_shot.cpp - screenshots: the visual page as an 8-bit palette PNG, the
// console's picture (drawn by the text family) while the console is shown, or
// a plain "CNC screen" page while the CNC owns the display.
#include <png.h>

#include <array>
#include <csetjmp>
#include <string>
#include <vector>

#include "display.h"
#include "sim.h"
#include "text.h"
#include "tools/host_files.h"

namespace tovi {
namespace {

// Takes a copy of the display under the simulator's lock, then does the slow work on that copy
// with the lock released. take_picture fills a Picture by value, save_screenshot converts its
// palette and builds row pointers into its pixels, and encode_png turns them into PNG bytes in
// memory. The target path is handed to write_file only once the encoding has succeeded.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::array<std::uint32_t, 256> palette{};
};

Picture take_picture(Sim& s) {
  std::lock_guard lk(s.mu);
  Picture pic;
  pic.palette = s.display.palette;
  pic.width = display_width(s);
  pic.height = display_height(s);
  const std::size_t n = static_cast<std::size_t>(pic.width) * pic.height;
  if (s.input.owner == tovi_sim::DisplayOwner::kCnc) {
    pic.palette.fill(0);
    pic.palette[kCncPageBack] = kCncPageBackColor;
    pic.palette[kCncPageText] = kCncPageTextColor;
    text_render_cnc_screen(s, pic.pixels, pic.width, pic.height);
    // Forces exactly width * height bytes whatever size the renderer left, because the row
    // pointers built later index that whole range.
    pic.pixels.resize(n, 0);
  } else if (display_in_graphics(s)) {
    const std::uint8_t* page = page_pixels(s, s.display.visual);
    pic.pixels.assign(page, page + n);
  } else {
    pic.pixels.assign(n, 0);
    text_render_console(s, pic.pixels, pic.width, pic.height);
    pic.pixels.resize(n, 0);
  }
  return pic;
}

// Widens the low six bits to eight by repeating the top two at the bottom, so full scale stays
// full: 0x3F gives 0xFF and 0x20 gives 0x82. Higher bits are masked off, which lets callers pass a
// palette word merely shifted.
std::uint8_t to_8bit(std::uint32_t v) {
  v &= 0x3F;
  return static_cast<std::uint8_t>(v << 2 | v >> 4);
}

void on_png_error(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = message;
  // libpng requires that an error handler does not return; this lands at the setjmp in encode_png.
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void append_png_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// Without a flush function libpng would use its default, which treats the io pointer as a FILE.
void no_flush(png_structp) {}

// The PNG file in memory. libpng reports errors by longjmp: only plain
// objects live in this frame.
bool encode_png(std::vector<std::uint8_t>* out, const Picture& pic, const png_color* colors,
                png_bytep* rows, std::string* message) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, message, on_png_error, on_png_warning);
  if (png == nullptr) {
    *message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *message = "out of memory";
    return false;
  }
  // Reached a second time, with 1, after on_png_error has filled *message.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append_png_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height),
               8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colors, 256);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace
}  // namespace tovi

namespace tovi_sim {

bool save_screenshot(const std::string& path, std::string* error) {
  const tovi::Picture pic = tovi::take_picture(tovi::sim());
  std::array<png_color, 256> colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const std::uint32_t w = pic.palette[i];
    // Red sits in the lowest byte of the word, then green, then blue: 0x00003F becomes (255, 0,
    // 0).
    colors[i] = png_color{tovi::to_8bit(w), tovi::to_8bit(w >> 8), tovi::to_8bit(w >> 16)};
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(pic.height));
  for (int y = 0; y < pic.height; ++y) {
    // libpng's row type is not const, but writing only reads the pixels.
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(pic.pixels.data() + static_cast<std::size_t>(y) * pic.width);
  }
  std::vector<std::uint8_t> png;
  std::string message;
  if (!tovi::encode_png(&png, pic, colors.data(), rows.data(), &message)) {
    if (error != nullptr) *error = path + ": " + message;
    return false;
  }
  return qvfile::write_file(path, png.data(), png.size(), error);
}

}  // namespace tovi_sim
