// images_jpeg.cpp - JPEG members decoded by libjpeg (API 62) onto the screen
// palette: a data source reading the open container member, an error
// manager that returns every library failure to jpeg_draw_image, and the
// output that puts the decoded rows on the screen.
//
// Colour images are decoded to RGB and mapped onto the screen palette as the
// library's quantizer maps them with that palette as its colour map; the map
// is kept from image to image while the palette stays. Grey images are
// decoded to grey levels that are then matched to the palette's grey entries. Failures come back through
// longjmp, so jpeg_draw_image keeps no object with a destructor alive across
// a library call.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "base/alloc.h"
#include "base/archive.h"
#include "base/colors.h"
#include "parts/images_internal.h"
#include "tovi.h"

namespace {

constexpr std::size_t kSourceBufferBytes = 4096;
constexpr int kPaletteColors = 256;
constexpr JDIMENSION kRgbRows = 16;  // RGB rows read at once before they are mapped

// Messages of the codes this module adds to the library's own.
constexpr int kFirstAddonMessage = 1000;
constexpr int kJpegBadColorSpace = 1000;
constexpr int kJpegTooLarge = 1001;
constexpr int kJpegNoRows = 1002;
constexpr const char* kAddonMessages[] = {
    "Image output cannot take colour space %d",  // 1000
    "Image of %u x %u pixels does not fit on the screen",
    "Decoder gave no rows",
    "Image output: bad row width %d",
    "Image output: bad row count %d",
    "Image output: no block for %d bytes",
    "Image output: screen refused the block",
    "Image output: %d output components",
    "Colour map: %d entries",
    "Colour map: palette not loaded",
    "Grey map: no grey entries",  // 1010
    "Data source: member not open",
    "Data source: read failed at %d",
    "Data source: empty member",
    "Data source: skip of %ld bytes",
    "Data source: no buffer",
    "Backing store: no free slot",
    "Backing store: no memory for slot %d",
    "Backing store: read of %ld bytes",
    "Backing store: write of %ld bytes",
    "Backing store: seek to %ld",  // 1020
    "Backing store: slot %d not open",
    "Backing store: bad slot %d",
    "Memory: %ld bytes requested",
    "Memory: limit of %ld bytes reached",
    "Memory: small pool exhausted",
    "Memory: large pool exhausted",
    "Memory: virtual array too large",
    "Memory: virtual array not realized",
    "Memory: pool %d unknown",
    "Decoder: image width %u",  // 1030
    "Decoder: image height %u",
    "Decoder: scale %d",
    "Decoder: %d components",
    "Decoder: precision %d",
    "Decoder: not baseline",
    "Decoder: frame header missing",
    "Decoder: scan header missing",
    "Decoder: unexpected end of image",
    "Decoder: restart interval %d",
    "Decoder: quantization table %d",  // 1040
    "Decoder: Huffman table %d",
    "Decoder: suspended",
    "Decoder: internal error %d",  // 1043
};
static_assert(std::size(kAddonMessages) == 44);

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

struct Source {
  jpeg_source_mgr pub;
  JOCTET* buffer;
  boolean start_of_file;
};

// The decompression object extended by the drawing position.
struct Decompress {
  jpeg_decompress_struct cinfo;
  int x;
  int y;
};

[[noreturn]] void error_exit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings and traces of the library are not shown.
void output_message(j_common_ptr /*cinfo*/) {}

void source_init(j_decompress_ptr cinfo) {
  reinterpret_cast<Source*>(cinfo->src)->start_of_file = TRUE;
}

// The next piece of the member; past its end an end-of-image code, so that a
// truncated image decodes up to where it stops. An empty member fails.
boolean source_fill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  std::int32_t n = archive_read(src->buffer, static_cast<std::int32_t>(kSourceBufferBytes), 0);
  if (n <= 0) {
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<std::size_t>(n);
  src->start_of_file = FALSE;
  return TRUE;
}

void source_skip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  auto left = static_cast<std::size_t>(count);
  while (left > src->pub.bytes_in_buffer) {
    left -= src->pub.bytes_in_buffer;
    source_fill(cinfo);
  }
  src->pub.next_input_byte += left;
  src->pub.bytes_in_buffer -= left;
}

void source_term(j_decompress_ptr /*cinfo*/) {}

void install_source(j_decompress_ptr cinfo) {
  auto* src = static_cast<Source*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(Source)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBufferBytes));
  src->pub.init_source = source_init;
  src->pub.fill_input_buffer = source_fill;
  src->pub.skip_input_data = source_skip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = source_term;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo->src = &src->pub;
}

// 8-bit channels of a palette entry.
int red_of(std::uint32_t e) { return static_cast<int>(e & 0x3F) << 2; }
int green_of(std::uint32_t e) { return static_cast<int>(e >> 8 & 0x3F) << 2; }
int blue_of(std::uint32_t e) { return static_cast<int>(e >> 16 & 0x3F) << 2; }

void set_quantization(j_decompress_ptr cinfo) {
  cinfo->quantize_colors = TRUE;
  cinfo->dither_mode = JDITHER_NONE;
  cinfo->desired_number_of_colors = kPaletteColors;
}

// ---- colour map -------------------------------------------------------------
//
// Colour pixels take the palette index that the library's quantizer gives
// with the screen palette as its external colour map (no dithering): the
// colour space is cut into cells of 5 bits red, 6 bits green and 5 bits blue,
// and every pixel of a cell takes the entry nearest to the cell's centre,
// with the channel differences weighted 2 (red), 3 (green) and 1 (blue) and
// the lowest index winning a tie. The library builds that map afresh for
// every image; here it is kept while the palette stays the same, and filled
// box by box (4 x 8 x 4 cells) as pixels reach it.

constexpr int kRedShift = 3;
constexpr int kGreenShift = 2;
constexpr int kBlueShift = 3;
constexpr int kRedCells = 256 >> kRedShift;
constexpr int kGreenCells = 256 >> kGreenShift;
constexpr int kBlueCells = 256 >> kBlueShift;
constexpr int kBoxRed = 4;  // cells a box spans on each channel
constexpr int kBoxGreen = 8;
constexpr int kBoxBlue = 4;
constexpr int kRedScale = 2;
constexpr int kGreenScale = 3;
constexpr int kBlueScale = 1;

constexpr int kBoxes = (kRedCells / kBoxRed) * (kGreenCells / kBoxGreen) * (kBlueCells / kBoxBlue);

struct ColourMap {
  std::uint32_t palette[kPaletteColors];  // the palette the map was built for
  bool valid;
  bool box_done[kBoxes];  // by box_of
  std::uint8_t index[kRedCells * kGreenCells * kBlueCells];  // by cell_of
};

// Boxes are 32 x 32 x 32 in 8-bit channel values.
constexpr unsigned box_of(unsigned r, unsigned g, unsigned b) { return (r >> 5) << 6 | (g >> 5) << 3 | b >> 5; }
constexpr unsigned cell_of(unsigned r, unsigned g, unsigned b) {
  return (r >> kRedShift) << 11 | (g >> kGreenShift) << 5 | b >> kBlueShift;
}

ColourMap colour_map;

// Starts the map again when the palette changed since it was built.
void check_colour_map() {
  if (colour_map.valid && std::memcmp(colour_map.palette, screen_palette, sizeof colour_map.palette) == 0) {
    return;
  }
  std::memcpy(colour_map.palette, screen_palette, sizeof colour_map.palette);
  std::memset(colour_map.box_done, 0, sizeof colour_map.box_done);
  colour_map.valid = true;
}

// Weighted distance of a channel value to the range lo..hi: nearest and farthest.
void range_distance(int v, int lo, int hi, int scale, long* near, long* far) {
  const long below = static_cast<long>(lo - v) * scale;
  const long above = static_cast<long>(v - hi) * scale;
  const long n = v < lo ? below : v > hi ? above : 0;
  const long f = std::max(std::abs(static_cast<long>(v - lo)), std::abs(static_cast<long>(v - hi))) * scale;
  *near += n * n;
  *far += f * f;
}

// Fills the box holding cell (r, g, b): only entries that can be nearest to
// some cell centre of the box (their nearest distance to the box at most the
// smallest farthest distance of any entry) are compared, in index order.
void fill_box(int r, int g, int b) {
  const int r0 = r / kBoxRed * kBoxRed;
  const int g0 = g / kBoxGreen * kBoxGreen;
  const int b0 = b / kBoxBlue * kBoxBlue;
  // Cell centres of the box's corners, 8 bits a channel.
  const int rlo = (r0 << kRedShift) + (1 << kRedShift) / 2;
  const int glo = (g0 << kGreenShift) + (1 << kGreenShift) / 2;
  const int blo = (b0 << kBlueShift) + (1 << kBlueShift) / 2;
  const int rhi = rlo + ((kBoxRed - 1) << kRedShift);
  const int ghi = glo + ((kBoxGreen - 1) << kGreenShift);
  const int bhi = blo + ((kBoxBlue - 1) << kBlueShift);
  long near[kPaletteColors];
  long least_far = -1;
  for (int i = 0; i < kPaletteColors; ++i) {
    const std::uint32_t e = colour_map.palette[i];
    long n = 0;
    long f = 0;
    range_distance(red_of(e), rlo, rhi, kRedScale, &n, &f);
    range_distance(green_of(e), glo, ghi, kGreenScale, &n, &f);
    range_distance(blue_of(e), blo, bhi, kBlueScale, &n, &f);
    near[i] = n;
    if (least_far < 0 || f < least_far) least_far = f;
  }
  // Entry by entry in index order over all cells of the box; a strictly
  // smaller distance replaces the best, so the lowest index wins a tie.
  long best[kBoxRed][kBoxGreen][kBoxBlue];
  std::fill(&best[0][0][0], &best[0][0][0] + kBoxRed * kBoxGreen * kBoxBlue, std::numeric_limits<long>::max());
  std::uint8_t best_index[kBoxRed][kBoxGreen][kBoxBlue] = {};
  for (int i = 0; i < kPaletteColors; ++i) {
    if (near[i] > least_far) continue;
    const std::uint32_t e = colour_map.palette[i];
    // Weighted squared differences per channel, cell by cell.
    long dr[kBoxRed];
    long dg[kBoxGreen];
    long db[kBoxBlue];
    for (int c = 0; c < kBoxRed; ++c) {
      const long d = static_cast<long>(rlo + (c << kRedShift) - red_of(e)) * kRedScale;
      dr[c] = d * d;
    }
    for (int c = 0; c < kBoxGreen; ++c) {
      const long d = static_cast<long>(glo + (c << kGreenShift) - green_of(e)) * kGreenScale;
      dg[c] = d * d;
    }
    for (int c = 0; c < kBoxBlue; ++c) {
      const long d = static_cast<long>(blo + (c << kBlueShift) - blue_of(e)) * kBlueScale;
      db[c] = d * d;
    }
    for (int cr = 0; cr < kBoxRed; ++cr) {
      for (int cg = 0; cg < kBoxGreen; ++cg) {
        for (int cb = 0; cb < kBoxBlue; ++cb) {
          const long d = dr[cr] + dg[cg] + db[cb];
          if (d < best[cr][cg][cb]) {
            best[cr][cg][cb] = d;
            best_index[cr][cg][cb] = static_cast<std::uint8_t>(i);
          }
        }
      }
    }
  }
  for (int cr = 0; cr < kBoxRed; ++cr) {
    for (int cg = 0; cg < kBoxGreen; ++cg) {
      std::memcpy(&colour_map.index[cell_of(static_cast<unsigned>(rlo + (cr << kRedShift)),
                                            static_cast<unsigned>(glo + (cg << kGreenShift)),
                                            static_cast<unsigned>(blo))],
                  best_index[cr][cg], kBoxBlue);
    }
  }
  colour_map.box_done[box_of(static_cast<unsigned>(rlo), static_cast<unsigned>(glo), static_cast<unsigned>(blo))] =
      true;
}

// Maps n RGB pixels to palette indexes.
void map_colours(const JSAMPLE* __restrict rgb, JSAMPLE* __restrict out, JDIMENSION n) {
  for (JDIMENSION i = 0; i < n; ++i, rgb += 3) {
    const unsigned r = rgb[0];
    const unsigned g = rgb[1];
    const unsigned b = rgb[2];
    if (!colour_map.box_done[box_of(r, g, b)]) {
      fill_box(static_cast<int>(r >> kRedShift), static_cast<int>(g >> kGreenShift), static_cast<int>(b >> kBlueShift));
    }
    out[i] = colour_map.index[cell_of(r, g, b)];
  }
}

// Palette index of each grey level 0..255: the nearest of the palette's grey
// entries (red equal to green, blue within a tolerance that rises by 10 up
// to 255 until 5 entries are found; every entry when none is).
void grey_levels_to_palette(std::uint8_t* index_of_level) {
  int candidates[kPaletteColors];
  int count = 0;
  for (int t = 0;; t = std::min(t + 10, 255)) {
    count = 0;
    for (int i = 0; i < kPaletteColors; ++i) {
      const std::uint32_t e = screen_palette[i];
      if (red_of(e) == green_of(e) && std::abs(blue_of(e) - red_of(e)) <= t) candidates[count++] = i;
    }
    if (count >= 5 || t == 255) break;
  }
  if (count == 0) {
    for (int i = 0; i < kPaletteColors; ++i) candidates[count++] = i;
  }
  for (int level = 0; level < 256; ++level) {
    int best = candidates[0];
    long best_distance = -1;
    for (int k = 0; k < count; ++k) {
      const std::uint32_t e = screen_palette[candidates[k]];
      const long dr = red_of(e) - level;
      const long dg = green_of(e) - level;
      const long db = blue_of(e) - level;
      const long distance = dr * dr + dg * dg + db * db;
      if (best_distance < 0 || distance < best_distance) {
        best = candidates[k];
        best_distance = distance;
      }
    }
    index_of_level[level] = static_cast<std::uint8_t>(best);
  }
}

// Puts the decoded rows (palette indexes) at x, y: one block for the whole
// image, or row by row from the last row when that block cannot be had.
// With room > 0 the block is allocated room bytes longer and, once put,
// handed to *whole (the caller frees it) instead of freed. 0, or -1 when the
// screen refused a block.
int put_rows(JSAMPARRAY rows, int width, int height, int x, int y, std::size_t room,
             std::uint8_t** whole) {
  const std::size_t out_row = (static_cast<std::size_t>(width) + 1) / 2 * 2;
  const std::size_t block_bytes = 4 + out_row * static_cast<std::size_t>(height);
  auto* image = static_cast<std::uint8_t*>(heap_malloc(block_bytes + room));
  if (image != nullptr) {
    image_block_size(image, width, height);
    for (int r = 0; r < height; ++r) {
      image_copy_swapped(image + 4 + static_cast<std::size_t>(r) * out_row, rows[r], out_row);
    }
    f__putimage(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), image, TOVI_GPSET);
    if (room > 0) {
      *whole = image;
    } else {
      f_free(image);
    }
    return f__grstatus() != 0 ? -1 : 0;
  }
  auto* line = static_cast<std::uint8_t*>(checked_malloc(4 + out_row));
  image_block_size(line, width, 1);
  int result = 0;
  for (int r = height - 1; r >= 0 && result == 0; --r) {
    image_copy_swapped(line + 4, rows[r], out_row);
    f__putimage(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + r), line, TOVI_GPSET);
    if (f__grstatus() != 0) result = -1;
  }
  f_free(line);
  return result;
}

// jpeg_draw_image; with keep, a member decoded and put whole is handed to
// images_cache_keep with the bytes it was decoded from.
int decode_and_put(int x, int y, const char* name, bool keep) {
  Decompress d;
  ErrorManager err;
  // The whole block put, kept or freed once the decoder has finished.
  std::uint8_t* volatile whole = nullptr;
  std::memset(&d, 0, sizeof d);
  d.cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = error_exit;
  err.pub.output_message = output_message;
  err.pub.addon_message_table = kAddonMessages;
  err.pub.first_addon_message = kFirstAddonMessage;
  err.pub.last_addon_message = kFirstAddonMessage + static_cast<int>(std::size(kAddonMessages)) - 1;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&d.cinfo);
    if (whole != nullptr) f_free(whole);
    return kImageJpegFailed;
  }
  jpeg_create_decompress(&d.cinfo);
  d.x = x;
  d.y = y;
  if (archive_open_member("", name, 0) != kArchiveOk) {
    archive_close(0);
    jpeg_destroy_decompress(&d.cinfo);
    return kImageJpegOpen;
  }
  // The member's bytes, which a kept image is known by.
  const std::uint8_t* const member = ArchiveChannel[0].member_data;
  const std::int32_t member_size = ArchiveChannel[0].member_size;
  install_source(&d.cinfo);
  jpeg_read_header(&d.cinfo, TRUE);
  // The image must fit before any memory is spent on it.
  if (!image_fits_screen(d.x, d.y, d.cinfo.image_width, d.cinfo.image_height)) {
    // The decoder refuses dimensions past JPEG_MAX_DIMENSION (65500): they fit an int.
    ERREXIT2(&d.cinfo, kJpegTooLarge, static_cast<int>(d.cinfo.image_width),
             static_cast<int>(d.cinfo.image_height));
  }
  const bool grey = d.cinfo.out_color_space == JCS_GRAYSCALE;
  if (!grey && d.cinfo.out_color_space != JCS_RGB) {
    ERREXIT1(&d.cinfo, kJpegBadColorSpace, d.cinfo.out_color_space);
  }
  // Grey images are quantized to grey levels by the library; colour images
  // come as RGB and are mapped onto the palette here.
  if (grey) {
    set_quantization(&d.cinfo);
  } else {
    d.cinfo.quantize_colors = FALSE;
    check_colour_map();
  }
  jpeg_start_decompress(&d.cinfo);
  const auto width = static_cast<int>(d.cinfo.output_width);
  const auto height = static_cast<int>(d.cinfo.output_height);
  // Rows of palette indexes, each padded to an even length.
  const auto stride = static_cast<JDIMENSION>((width + 1) / 2 * 2);
  JSAMPARRAY rows = (*d.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.cinfo), JPOOL_IMAGE,
                                                 stride, static_cast<JDIMENSION>(height));
  for (int r = 0; r < height; ++r) rows[r][stride - 1] = 0;
  JSAMPARRAY rgb = nullptr;
  if (!grey) {
    rgb = (*d.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.cinfo), JPOOL_IMAGE,
                                       static_cast<JDIMENSION>(width) * 3, kRgbRows);
  }
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    const JDIMENSION at = d.cinfo.output_scanline;
    if (grey) {
      if (jpeg_read_scanlines(&d.cinfo, rows + at, d.cinfo.output_height - at) == 0) {
        ERREXIT(&d.cinfo, kJpegNoRows);
      }
      continue;
    }
    const JDIMENSION got = jpeg_read_scanlines(&d.cinfo, rgb, kRgbRows);
    if (got == 0) ERREXIT(&d.cinfo, kJpegNoRows);
    for (JDIMENSION k = 0; k < got; ++k) map_colours(rgb[k], rows[at + k], static_cast<JDIMENSION>(width));
  }
  if (grey) {
    // Each pixel is an entry of the decoder's grey map; its level is matched
    // to the palette.
    std::uint8_t index_of_level[256];
    grey_levels_to_palette(index_of_level);
    std::uint8_t index_of_entry[256] = {};
    for (int i = 0; i < d.cinfo.actual_number_of_colors && i < 256; ++i) {
      index_of_entry[i] = index_of_level[d.cinfo.colormap[0][i]];
    }
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) rows[r][c] = index_of_entry[rows[r][c]];
    }
  }
  const std::size_t block_bytes = 4 + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const std::size_t room = keep ? images_cache_room(block_bytes, member_size) : 0;
  std::uint8_t* put_whole = nullptr;
  const int result = put_rows(rows, width, height, d.x, d.y, room, &put_whole);
  whole = put_whole;
  jpeg_finish_decompress(&d.cinfo);
  jpeg_destroy_decompress(&d.cinfo);
  if (put_whole != nullptr) {
    whole = nullptr;
    if (result == 0) {
      images_cache_keep(put_whole, block_bytes, member, member_size, width, height);
    } else {
      f_free(put_whole);
    }
  }
  return result;
}

}  // namespace

int jpeg_draw_image(int x, int y, const char* name) { return decode_and_put(x, y, name, false); }

int jpeg_draw_and_keep(int x, int y, const char* name) { return decode_and_put(x, y, name, true); }

void images_jpeg_reset() { colour_map.valid = false; }
