// Body of task 1 for the compressed-container scenarios: the power-on
// sequence, then the bitmap "LOGO.BMP" put at (100, 80) of the graphics
// screen, which stays shown. With the decompression hooks installed the
// bitmap comes from the bitmap hook; otherwise it is read here as a plain
// Windows bitmap of 8 bits a pixel. Linked in front of the runtime archive,
// it takes the place of the runtime's main task body.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/archive.h"
#include "executor/fatal_internal.h"
#include "executor/main_task_internal.h"
#include "executor/power_on_internal.h"
#include "tovi.h"

namespace {

constexpr char kImage[] = "LOGO.BMP";
constexpr std::int16_t kImageX = 100;
constexpr std::int16_t kImageY = 80;

std::uint32_t u32_at(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The plain bitmap as a _putimage block: rows top first, even length, each
// byte pair swapped. Empty when the member is no 8-bit bitmap.
std::vector<std::uint8_t> plain_bitmap_block() {
  std::vector<std::uint8_t> block;
  if (archive_open_member("", kImage, 0) != kArchiveOk) return block;
  const std::int32_t size = archive_member_size(0);
  std::vector<std::uint8_t> file(static_cast<std::size_t>(size));
  if (size < 54 || archive_read(file.data(), size, 0) != size) return block;
  const std::uint32_t offset = u32_at(&file[10]);
  const auto w = static_cast<std::int16_t>(u32_at(&file[18]));
  const auto h = static_cast<std::int16_t>(u32_at(&file[22]));
  const std::size_t stride = (static_cast<std::size_t>(w) + 3) / 4 * 4;
  const std::size_t row = (static_cast<std::size_t>(w) + 1) / 2 * 2;
  if (file[28] != 8 || offset + stride * h > file.size()) return block;
  block.assign(4 + row * h, 0);
  std::memcpy(&block[0], &w, 2);
  std::memcpy(&block[2], &h, 2);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* from = &file[offset + (h - 1 - y) * stride];
    std::uint8_t* to = &block[4 + y * row];
    std::memcpy(to, from, static_cast<std::size_t>(w));
    for (std::size_t x = 0; x < row; x += 2) std::swap(to[x], to[x + 1]);
  }
  return block;
}

void draw_logo() {
  f_crt_opengr();
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  f__setactivepage(0);
  f__setvisualpage(0);
  if (archive_open_member(ZelDatFile, "", 0) != kArchiveOk) return;
  if (pfnZBmpFunc != nullptr) {
    char error[kZipTextSize];
    char cause[kZipTextSize];
    std::int16_t w = 0;
    std::int16_t h = 0;
    std::uint8_t* image = pfnZBmpFunc(kImage, &w, &h, error, cause);
    if (image == nullptr) {
      err_print(error);
      err_print("Cause:");
      err_print(cause);
      err_print("\n");
      fatal_error_screen();
    }
    f__putimage(kImageX, kImageY, image, TOVI_GPSET);
    f_free(image);
  } else {
    const std::vector<std::uint8_t> block = plain_bitmap_block();
    if (!block.empty()) f__putimage(kImageX, kImageY, block.data(), TOVI_GPSET);
  }
  archive_close(0);
}

}  // namespace

// The screen stays as drawn: task 1 idles, one tick a pass.
void main_task_body() {
  power_on_sequence();
  draw_logo();
  for (;;) f_os_wait_tim(0);
}
