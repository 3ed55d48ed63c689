// images.cpp - draw_image: the choice of decoder by member name, compressed
// bitmaps from the decompression hook, the reader of Windows bitmaps with 1,
// 4 or 8 bits a pixel, and the pre-scan of JPEG members.
//
// A bitmap is drawn only after its headers, its size on the screen, its
// depth and the extent of its pixel rows were checked against the member, so
// that no pixel is read from outside it. Its own colour table is read but not
// installed: pixels are indexes into the current screen palette.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/byte_order.h"
#include "base/console.h"
#include "base/graphics.h"
#include "parts/images_internal.h"
#include "tovi.h"

namespace {

constexpr std::int32_t kFileHeaderBytes = 14;
constexpr std::int32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kOs2HeaderBytes = 12;
constexpr std::uint16_t kBitmapType = 0x4D42;  // "BM"
constexpr std::uint32_t kMaxColors = 256;

// The 16 standard colours with their red and blue bits exchanged.
constexpr std::uint8_t kNibbleOrder[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The 4-bit pixel map: a nibble (8-bit screens) or a byte of two nibbles
// (shallower screens) to the screen's byte.
std::uint8_t pixel_map[256];
bool pixel_map_built = false;

struct BitmapInfo {
  std::uint32_t offset = 0;  // of the pixel rows from the member start
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bits = 0;
  std::uint32_t compression = 0;
  std::uint32_t colors = 0;
};

std::uint16_t u16_be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

int screen_bits_per_pixel() {
  tovi_videoconfig config{};
  f__getvideoconfig(&config);
  return config.bitsperpixel;
}

// Reads exactly n bytes from channel 0.
bool read_exact(void* to, std::int32_t n) { return archive_read(to, n, 0) == n; }

// Opens the member and reads its file header, information header and colour
// table; kImageDrawn with info filled, or the failure (channel 0 closed).
int read_bitmap_headers(const char* name, BitmapInfo* info) {
  const std::int16_t opened = archive_open_member("", name, 0);
  if (opened != kArchiveOk) return opened;
  std::uint8_t file_header[kFileHeaderBytes];
  std::uint8_t info_header[kInfoHeaderBytes];
  std::uint8_t color_table[4 * kMaxColors];
  int result = kImageDrawn;
  if (!read_exact(file_header, kFileHeaderBytes)) {
    result = kImageFileHeader;
  } else if (le_u16(file_header) != kBitmapType) {
    result = kImageNotBitmap;
  } else if (!read_exact(info_header, kInfoHeaderBytes)) {
    result = kImageInfoHeader;
  } else if (le_u32(info_header) == kOs2HeaderBytes) {
    result = kImageOs2Header;
  } else {
    info->offset = le_u32(file_header + 10);
    info->width = static_cast<std::int32_t>(le_u32(info_header + 4));
    info->height = static_cast<std::int32_t>(le_u32(info_header + 8));
    info->bits = le_u16(info_header + 14);
    info->compression = le_u32(info_header + 16);
    info->colors = le_u32(info_header + 32);
    if (info->colors == 0) {
      info->colors = info->bits == 1 ? 2 : info->bits == 4 ? 16 : info->bits == 8 ? 256 : 0;
    }
    // The table is read to check it is there; at most 256 entries.
    info->colors = std::min(info->colors, kMaxColors);
    const auto table_bytes = static_cast<std::int32_t>(4 * info->colors);
    if (table_bytes > 0 && !read_exact(color_table, table_bytes)) result = kImageColorTable;
  }
  if (result != kImageDrawn) archive_close(0);
  return result;
}

// Bytes of one stored pixel row: width x bits rounded up to 4 bytes.
std::int64_t stored_row_bytes(const BitmapInfo& info) {
  return (static_cast<std::int64_t>(info.width) * info.bits + 31) / 32 * 4;
}

// Where the palette colours of a shallow bitmap start: the caller's base
// when it leaves room for the colours, else the top of the palette.
int shallow_base(int palette_base, std::uint32_t colors, int bits_per_pixel) {
  const int limit = bits_per_pixel == 8 ? 256 : 16;
  const int top = limit - static_cast<int>(colors);
  return palette_base >= 1 && palette_base < top ? palette_base : top;
}

void build_pixel_map(int base, int bits_per_pixel) {
  if (bits_per_pixel == 8) {
    for (int i = 0; i < 256; ++i) {
      const int v = base + i;
      pixel_map[i] = static_cast<std::uint8_t>(kNibbleOrder[v & 15] + (v & 0xF0));
    }
  } else {
    for (int i = 0; i < 16; ++i) {
      for (int j = 0; j < 16; ++j) {
        pixel_map[16 * i + j] =
            static_cast<std::uint8_t>(16 * kNibbleOrder[(i + base) & 15] + kNibbleOrder[(base + j) & 15]);
      }
    }
  }
  pixel_map_built = true;
}

// Reads the pixel rows one by one (the member is positioned at the first)
// into row and hands each with its screen row to put; a member cut short
// ends the reading with kImagePixels after the rows before the cut.
template <typename Put>
int for_each_row(const BitmapInfo& info, int y, std::uint8_t* row, Put&& put) {
  const auto stored = static_cast<std::int32_t>(stored_row_bytes(info));
  for (std::int32_t k = 0; k < info.height; ++k) {
    if (!read_exact(row, stored)) return kImagePixels;
    put(y + info.height - 1 - k);
  }
  return kImageDrawn;
}

// The image was checked to fit the screen: its width and height are 1 or more.
int draw_8bit(const BitmapInfo& info, int x, int y) {
  const auto stored = static_cast<std::size_t>(stored_row_bytes(info));
  const std::size_t out_row = (static_cast<std::size_t>(info.width) + 1) / 2 * 2;
  auto* row = static_cast<std::uint8_t*>(heap_malloc(stored));
  if (row == nullptr) return kImageNoMemory;
  auto* image =
      static_cast<std::uint8_t*>(heap_malloc(4 + out_row * static_cast<std::size_t>(info.height)));
  int result;
  if (image != nullptr) {
    // The whole image in one block, put with one call once every row has
    // been read: a member cut short draws nothing.
    image_block_size(image, info.width, info.height);
    result = for_each_row(info, 0, row, [&](int r) {
      image_copy_swapped(image + 4 + static_cast<std::size_t>(r) * out_row, row, out_row);
    });
    if (result == kImageDrawn) {
      f__putimage(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), image, TOVI_GPSET);
    }
    f_free(image);
  } else {
    auto* line = static_cast<std::uint8_t*>(heap_malloc(4 + out_row));
    if (line == nullptr) {
      f_free(row);
      return kImageNoMemory;
    }
    image_block_size(line, info.width, 1);
    result = for_each_row(info, y, row, [&](int r) {
      image_copy_swapped(line + 4, row, out_row);
      f__putimage(static_cast<std::int16_t>(x), static_cast<std::int16_t>(r), line, TOVI_GPSET);
    });
    f_free(line);
  }
  f_free(row);
  return result;
}

int draw_4bit(const BitmapInfo& info, int x, int y, int palette_base, int bits_per_pixel) {
  if (!pixel_map_built) build_pixel_map(shallow_base(palette_base, info.colors, bits_per_pixel), bits_per_pixel);
  const auto stored = static_cast<std::size_t>(stored_row_bytes(info));
  const auto w = static_cast<std::size_t>(info.width);
  // One byte a pixel on 8-bit screens, two pixels a byte otherwise.
  const std::size_t out_bytes = bits_per_pixel == 8 ? w : (w + 1) / 2;
  const std::size_t out_row = (out_bytes + 1) / 2 * 2;
  auto* row = static_cast<std::uint8_t*>(heap_malloc(stored));
  auto* mapped = static_cast<std::uint8_t*>(heap_malloc(out_row));
  auto* line = static_cast<std::uint8_t*>(heap_malloc(4 + out_row));
  int result = kImageNoMemory;
  if (row != nullptr && mapped != nullptr && line != nullptr) {
    std::memset(mapped, 0, out_row);
    image_block_size(line, info.width, 1);
    result = for_each_row(info, y, row, [&](int r) {
      for (std::size_t i = 0; i < out_bytes; ++i) {
        mapped[i] = bits_per_pixel == 8 ? pixel_map[(row[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 15]
                                        : pixel_map[row[i]];
      }
      image_copy_swapped(line + 4, mapped, out_row);
      f__putimage(static_cast<std::int16_t>(x), static_cast<std::int16_t>(r), line, TOVI_GPSET);
    });
  }
  f_free(line);
  f_free(mapped);
  f_free(row);
  return result;
}

int draw_1bit(const BitmapInfo& info, int x, int y, int palette_base, int bits_per_pixel) {
  const int color = shallow_base(palette_base, info.colors, bits_per_pixel);
  const auto stored = static_cast<std::size_t>(stored_row_bytes(info));
  const std::size_t bits_row = (static_cast<std::size_t>(info.width) + 7) / 8;
  const std::size_t out_row = (bits_row + 1) / 2 * 2;
  auto* row = static_cast<std::uint8_t*>(heap_malloc(std::max(stored, out_row)));
  auto* line = static_cast<std::uint8_t*>(heap_malloc(4 + out_row));
  int result = kImageNoMemory;
  if (row != nullptr && line != nullptr) {
    std::memset(row, 0, std::max(stored, out_row));
    image_block_size(line, info.width, 1);
    result = for_each_row(info, y, row, [&](int r) {
      image_copy_swapped(line + 4, row, out_row);
      f__putpattern(static_cast<std::int16_t>(x), static_cast<std::int16_t>(r), line, TOVI_GPSET,
                    static_cast<std::int16_t>(color), static_cast<std::int16_t>(color + 1));
    });
  }
  f_free(line);
  f_free(row);
  return result;
}

int draw_bitmap(const char* name, int x, int y, int palette_base, int color_limit, int bits_per_pixel) {
  BitmapInfo info;
  const int headers = read_bitmap_headers(name, &info);
  if (headers != kImageDrawn) return headers;
  if (color_limit >= 1 && static_cast<std::uint32_t>(color_limit) < info.colors) {
    info.colors = static_cast<std::uint32_t>(color_limit);
  }
  if (!image_fits_screen(x, y, info.width, info.height)) return kImageTooLarge;
  if (info.bits > 8) return kImageTooDeep;
  if (info.compression != 0) return kImageCompressed;
  if (info.bits != 1 && info.bits != 4 && info.bits != 8) return kImageDrawn;
  if (info.bits == 8 && bits_per_pixel != 8) return kImageNeeds8BitScreen;

  // The rows are read one by one from the offset; a cut in the member gives
  // kImagePixels. The whole 8-bit image is then not drawn; the row-by-row
  // paths have put the rows before the cut.
  const std::int16_t reopened = archive_open_member("", name, 0);
  if (reopened != kArchiveOk) return reopened;
  if (info.offset > static_cast<std::uint32_t>(INT32_MAX) ||
      static_cast<std::int64_t>(info.offset) > archive_member_size(0) ||
      archive_seek(static_cast<std::int32_t>(info.offset), 0, 0) != kArchiveOk) {
    return kImagePixels;
  }
  switch (info.bits) {
    case 8:
      return draw_8bit(info, x, y);
    case 4:
      return draw_4bit(info, x, y, palette_base, bits_per_pixel);
    default:
      return draw_1bit(info, x, y, palette_base, bits_per_pixel);
  }
}

// The image of the compressed-bitmap hook. No image stops the runtime with
// the hook's texts on the console.
int draw_compressed_bitmap(const char* name, int x, int y) {
  char error_text[kZipTextSize];
  char cause_text[kZipTextSize];
  std::int16_t width = 0;
  std::int16_t height = 0;
  // Size first: an image that cannot fit is never inflated.
  if (zip_bitmap_size(name, &width, &height) && width >= 0 && height >= 0 &&
      !image_fits_screen(x, y, width, height)) {
    return kImageTooLarge;
  }
  std::uint8_t* image = pfnZBmpFunc(name, &width, &height, error_text, cause_text);
  if (image == nullptr) {
    err_print(error_text);
    err_print("Cause:");
    err_print(cause_text);
    err_print("\n");
    fatal_error_screen();
  }
  int result = kImageTooLarge;
  if (image_fits_screen(x, y, width, height)) {
    f__putimage(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), image, TOVI_GPSET);
    result = kImageDrawn;
  }
  f_free(image);
  return result;
}

// True when the text from the first "." of name begins with one of the
// three spellings of the JPEG extension.
bool is_jpeg_name(const char* name) {
  const char* ext = std::strchr(name, '.');
  if (ext == nullptr) return false;
  return std::strncmp(ext, ".JPG", 4) == 0 || std::strncmp(ext, ".Jpg", 4) == 0 ||
         std::strncmp(ext, ".jpg", 4) == 0;
}

// A JPEG member that passed the pre-scan (open on channel 0): its kept image
// when one was decoded from the same bytes with the same palette, put as the
// decoder puts it, else decoded and kept. The kept path leaves out only the
// member reads and heap calls of a decode.
int draw_jpeg(const char* name, int x, int y) {
  int width = 0;
  int height = 0;
  const std::uint8_t* kept = images_cache_find(ArchiveChannel[0].member_data, ArchiveChannel[0].member_size,
                                               &width, &height);
  if (kept == nullptr) return jpeg_draw_and_keep(x, y, name);
  if (!image_fits_screen(x, y, width, height)) return kImageJpegFailed;
  images_cache_in_use(kept);
  f__putimage(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), kept, TOVI_GPSET);
  images_cache_in_use(nullptr);
  return f__grstatus() != 0 ? kImageJpegFailed : kImageDrawn;
}

}  // namespace

bool image_fits_screen(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  // The size on its own first: placed left of or above the screen, a larger
  // image would still end inside it.
  return width >= 1 && height >= 1 && width <= ScreenWidth && height <= ScreenHeight &&
         x + width <= ScreenWidth && y + height <= ScreenHeight;
}

void image_block_size(std::uint8_t* block, std::int32_t width, std::int32_t height) {
  const auto w = static_cast<std::uint16_t>(width);
  const auto h = static_cast<std::uint16_t>(height);
  std::memcpy(block, &w, 2);
  std::memcpy(block + 2, &h, 2);
}

void image_copy_swapped(std::uint8_t* __restrict to, const std::uint8_t* __restrict from, std::size_t n) {
  // Pair by pair as 16-bit words, which the compiler turns into wide shuffles.
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    std::uint16_t pair;
    std::memcpy(&pair, from + i, 2);
    pair = static_cast<std::uint16_t>(pair << 8 | pair >> 8);
    std::memcpy(to + i, &pair, 2);
  }
}

void images_reset() {
  std::memset(pixel_map, 0, sizeof pixel_map);
  pixel_map_built = false;
  images_cache_clear();
}

int jpeg_prescan(const char* name, int x, int y, int* width, int* height) {
  if (archive_open_member("", name, 0) != kArchiveOk) return -1;
  constexpr std::int32_t kFrameBytes = 10;
  constexpr std::uint16_t kBaselineFrame = 0xFFC0;
  // Segments from the one after the start-of-image code: {code, length}
  // then length - 2 bytes; a length below 2 cannot advance.
  std::int64_t at = 2;
  while (at <= INT32_MAX) {
    std::uint8_t segment[kFrameBytes];
    if (archive_seek(static_cast<std::int32_t>(at), 0, 0) != kArchiveOk || !read_exact(segment, 4)) {
      break;
    }
    if (u16_be(segment) == kBaselineFrame) {
      if (!read_exact(segment + 4, kFrameBytes - 4)) break;
      *height = u16_be(segment + 5);
      *width = u16_be(segment + 7);
      return image_fits_screen(x, y, *width, *height) ? 0 : -1;
    }
    const std::uint16_t length = u16_be(segment + 2);
    if (length < 2) return -1;
    at += 2 + length;
  }
  archive_close(0);
  return -1;
}

int draw_image(const char* name, int x, int y, int palette_base, int color_limit) {
  const int bits_per_pixel = screen_bits_per_pixel();
  if (is_jpeg_name(name)) {
    int width = 0;
    int height = 0;
    if (jpeg_prescan(name, x, y, &width, &height) != 0) return kImageTooLarge;
    return draw_jpeg(name, x, y);
  }
  if (pfnZBmpFunc != nullptr) return draw_compressed_bitmap(name, x, y);
  return draw_bitmap(name, x, y, palette_base, color_limit, bits_per_pixel);
}
