// Images drawn through draw_image on the simulated display: bitmaps of 1, 4
// and 8 bits a pixel at an offset, compressed bitmaps from the hook, colour
// and grey JPEG files mapped onto the screen palette, and every damaged
// member ending in its result with nothing drawn from outside the member.
// Also the RAM store the decoder can spill into.
#include "parts/images_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/colors.h"
#include "base/compressed_internal.h"
#include "base/graphics.h"
#include "support/container_builder.h"
#include "support/jpeg_builder.h"
#include "support/runtime_reset.h"
#include "tools/qvcompress.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Palette indexes of the test palette's colours; every other entry is one
// dull filler colour far from all of them.
constexpr int kRed = 10;
constexpr int kGreen = 20;
constexpr int kBlue = 30;
constexpr int kYellow = 40;
// Greys 0, 64, 128, 192 and 252 (8 bits) at 250..254.
constexpr int kGrey0 = 250;

std::uint32_t rgb6(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b) << 16;
}

// A Windows bitmap of any depth: pixels are width x height values, top row
// first, packed to bits a pixel.
struct BmpSpec {
  int width = 4;
  int height = 2;
  int bits = 8;
  std::uint32_t colors_used = 0;  // 0: the depth's full table
  std::uint32_t compression = 0;
  std::uint32_t header_size = 40;
  std::uint32_t gap = 0;  // bytes between the colour table and the rows
};

void put_le(std::string* out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

std::string bmp(const BmpSpec& s, const Bytes& pixels) {
  const std::uint32_t colors =
      s.colors_used != 0 ? s.colors_used : (s.bits <= 8 ? 1u << s.bits : 0u);
  const auto stride = static_cast<std::uint32_t>((s.width * s.bits + 31) / 32 * 4);
  const std::uint32_t offset = 14 + 40 + 4 * colors + s.gap;
  const std::uint32_t image = stride * static_cast<std::uint32_t>(s.height < 0 ? -s.height : s.height);
  std::string f = "BM";
  put_le(&f, offset + image, 4);
  put_le(&f, 0, 4);
  put_le(&f, offset, 4);
  put_le(&f, s.header_size, 4);
  put_le(&f, static_cast<std::uint32_t>(s.width), 4);
  put_le(&f, static_cast<std::uint32_t>(s.height), 4);
  put_le(&f, 1, 2);
  put_le(&f, static_cast<std::uint32_t>(s.bits), 2);
  put_le(&f, s.compression, 4);
  put_le(&f, image, 4);
  put_le(&f, 2835, 4);
  put_le(&f, 2835, 4);
  put_le(&f, s.colors_used, 4);
  put_le(&f, 0, 4);
  for (std::uint32_t c = 0; c < colors; ++c) put_le(&f, 0x00FF00FF, 4);
  f.append(s.gap, '\x77');
  for (int y = (s.height < 0 ? -s.height : s.height) - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < s.width && !pixels.empty(); ++x) {
      const int v = pixels[static_cast<std::size_t>(y * s.width + x)];
      const int bit = x * s.bits;
      const int shift = 8 - s.bits - bit % 8;
      if (s.bits <= 8) row[static_cast<std::size_t>(bit / 8)] |= static_cast<char>(v << shift);
    }
    f += row;
  }
  return f;
}

Bytes counting(int n, int first = 1) {
  Bytes b(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(first + i);
  return b;
}

class ImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_container_layer();
    std::memcpy(saved_palette_, screen_palette, sizeof saved_palette_);
    for (auto& e : screen_palette) e = rgb6(20, 40, 10);
    screen_palette[kRed] = rgb6(63, 0, 0);
    screen_palette[kGreen] = rgb6(0, 63, 0);
    screen_palette[kBlue] = rgb6(0, 0, 63);
    screen_palette[kYellow] = rgb6(63, 63, 0);
    for (int i = 0; i < 5; ++i) {
      const int v = i == 4 ? 63 : 16 * i;
      screen_palette[kGrey0 + i] = rgb6(v, v, v);
    }
    f__remapallpalette(screen_palette);
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    images_reset();
  }
  void TearDown() override {
    images_reset();
    std::memcpy(screen_palette, saved_palette_, sizeof saved_palette_);
    reset_container_layer();
  }

  // Installs the members, opens the container on channel 0 as qv_image
  // does, draws name and closes the channel again.
  static int draw(const ContainerBuilder& members, const char* name, int x, int y, int base = 0,
                  int limit = 0) {
    install_container(members.bytes());
    tovi_sim::clear_draw_log();
    if (archive_open_member(ZelDatFile, "", 0) != kArchiveOk) return -100;
    const int r = draw_image(name, x, y, base, limit);
    archive_close(0);
    return r;
  }
  static int draw_one(const std::string& name, const std::string& data, int x, int y) {
    std::string stored = name;
    for (char& c : stored) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return draw(ContainerBuilder().member(stored, data), name.c_str(), x, y);
  }
  static int px(int x, int y) { return tovi_sim::pixel(0, x, y); }
  static int puts_drawn() {
    int n = 0;
    for (const auto& c : tovi_sim::draw_log()) n += c.call == "_putimage" || c.call == "_putpattern";
    return n;
  }
  // The arguments of the last image put in the draw log (none: empty).
  static std::vector<std::int32_t> last_put_args() {
    const auto log = tovi_sim::draw_log();
    for (auto c = log.rbegin(); c != log.rend(); ++c) {
      if (c->call == "_putimage") return c->args;
    }
    return {};
  }

 private:
  std::uint32_t saved_palette_[256];
};

// ---- bitmaps ----

TEST_F(ImagesTest, An8BitBitmapLandsAtItsOffsetTopRowFirst) {
  const Bytes pixels = counting(4 * 3);
  EXPECT_EQ(draw_one("PIC.BMP", bmp({4, 3, 8}, pixels), 100, 50), kImageDrawn);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px(100 + x, 50 + y), pixels[y * 4 + x]) << x << "," << y;
  }
  EXPECT_EQ(px(99, 50), 0);
  EXPECT_EQ(px(104, 52), 0);
  EXPECT_EQ(px(100, 53), 0);
  EXPECT_EQ(puts_drawn(), 1);  // one block for the whole image
}

TEST_F(ImagesTest, AnOddWidthIsPutWithEvenRowsAndNothingBeyondIt) {
  // Width 3: stored rows of 4 bytes, block rows of 4 bytes, the fourth not shown.
  EXPECT_EQ(draw_one("PIC.BMP", bmp({3, 2, 8}, {1, 2, 3, 4, 5, 6}), 10, 10), kImageDrawn);
  EXPECT_EQ(px(10, 10), 1);
  EXPECT_EQ(px(12, 10), 3);
  EXPECT_EQ(px(13, 10), 0);
  EXPECT_EQ(px(12, 11), 6);
  const auto log = tovi_sim::draw_log();
  ASSERT_EQ(puts_drawn(), 1);
  EXPECT_EQ(log.back().args, (std::vector<std::int32_t>{10, 10, TOVI_GPSET, 3, 2}));
}

TEST_F(ImagesTest, PixelRowsAreTakenFromTheFileHeaderOffset) {
  BmpSpec s{2, 2, 8};
  s.gap = 6;  // bytes the reader must skip
  EXPECT_EQ(draw_one("PIC.BMP", bmp(s, {7, 8, 9, 10}), 0, 0), kImageDrawn);
  EXPECT_EQ(px(0, 0), 7);
  EXPECT_EQ(px(1, 1), 10);
}

TEST_F(ImagesTest, WithoutMemoryForTheWholeBlockRowsArePutOneByOne) {
  const Bytes pixels = counting(5 * 4, 30);
  const std::string file = bmp({5, 4, 8}, pixels);
  install_container(ContainerBuilder().member("PIC.BMP", file).bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), kArchiveOk);
  tovi_sim::clear_draw_log();
  tovi_sim::fail_nth_allocation(2);  // the row buffer, then the image block
  EXPECT_EQ(draw_image("PIC.BMP", 20, 30, 0, 0), kImageDrawn);
  tovi_sim::fail_nth_allocation(0);
  archive_close(0);
  EXPECT_EQ(puts_drawn(), 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(px(20 + x, 30 + y), pixels[y * 5 + x]) << x << "," << y;
  }
}

TEST_F(ImagesTest, FourBitPixelsGoThroughTheNibbleOrderAboveTheColours) {
  // 16 colours, base 0: nibble n shows 240 + the red/blue exchanged n.
  const Bytes pixels = {0, 1, 4, 9, 15, 12};
  const std::array<int, 6> expected = {240, 244, 241, 252, 255, 249};
  EXPECT_EQ(draw_one("PIC.BMP", bmp({3, 2, 4}, pixels), 50, 60), kImageDrawn);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(px(50 + i % 3, 60 + i / 3), expected[i]) << i;
}

TEST_F(ImagesTest, TheFourBitMapKeepsTheBaseOfTheFirstImage) {
  BmpSpec s{2, 1, 4};
  EXPECT_EQ(draw(ContainerBuilder().member("A.BMP", bmp(s, {0, 1})), "A.BMP", 0, 0, 100), kImageDrawn);
  // Base 100: nibble n shows order[(100 + n) mod 16] + ((100 + n) & 0xF0).
  EXPECT_EQ(px(0, 0), 97);
  EXPECT_EQ(px(1, 0), 101);
  EXPECT_EQ(draw(ContainerBuilder().member("A.BMP", bmp(s, {0, 1})), "A.BMP", 0, 0, 0), kImageDrawn);
  EXPECT_EQ(px(0, 0), 97);
}

TEST_F(ImagesTest, OneBitPixelsTakeTwoColoursBelowTheTop) {
  const Bytes pixels = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
  EXPECT_EQ(draw_one("PIC.BMP", bmp({10, 1, 1}, pixels), 5, 5), kImageDrawn);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(px(5 + x, 5), pixels[x] != 0 ? 255 : 254) << x;
  EXPECT_EQ(px(15, 5), 0);
  // The caller's base, and a colour limit that shortens the table.
  EXPECT_EQ(draw(ContainerBuilder().member("P.BMP", bmp({2, 1, 1}, {0, 1})), "P.BMP", 0, 9, 30),
            kImageDrawn);
  EXPECT_EQ(px(0, 9), 30);
  EXPECT_EQ(px(1, 9), 31);
  EXPECT_EQ(draw(ContainerBuilder().member("P.BMP", bmp({2, 1, 1}, {0, 1})), "P.BMP", 0, 9, 0, 1),
            kImageDrawn);
  EXPECT_EQ(px(0, 9), 255);
}

TEST_F(ImagesTest, TheRightAndBottomEdgesOfTheScreenHold) {
  EXPECT_EQ(draw_one("PIC.BMP", bmp({4, 2, 8}, counting(8)), ScreenWidth - 4, ScreenHeight - 2),
            kImageDrawn);
  EXPECT_EQ(px(ScreenWidth - 1, ScreenHeight - 1), 8);
  EXPECT_EQ(draw_one("PIC.BMP", bmp({4, 2, 8}, counting(8)), ScreenWidth - 3, 0), kImageTooLarge);
  EXPECT_EQ(draw_one("PIC.BMP", bmp({4, 2, 8}, counting(8)), 0, ScreenHeight - 1), kImageTooLarge);
}

// A bitmap of 4 x 2 at 8 bits, changed by edit.
struct Damage {
  const char* what;
  void (*edit)(std::string* file);
  int result;
};

void set_u32(std::string* f, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) (*f)[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

const Damage kDamages[] = {
    {"not BM", [](std::string* f) { (*f)[0] = 'X'; }, kImageNotBitmap},
    {"file header cut", [](std::string* f) { f->resize(10); }, kImageFileHeader},
    {"empty member", [](std::string* f) { f->clear(); }, kImageFileHeader},
    {"info header cut", [](std::string* f) { f->resize(30); }, kImageInfoHeader},
    {"OS/2 header", [](std::string* f) { set_u32(f, 14, 12); }, kImageOs2Header},
    {"colour table cut", [](std::string* f) { f->resize(54 + 1000); }, kImageColorTable},
    {"offset past the member", [](std::string* f) { set_u32(f, 10, 0xFFFFFFF0u); }, kImagePixels},
    {"offset just past the member", [](std::string* f) { set_u32(f, 10, static_cast<std::uint32_t>(f->size() + 1)); }, kImagePixels},
    {"offset at the member's end", [](std::string* f) { set_u32(f, 10, static_cast<std::uint32_t>(f->size())); }, kImagePixels},
    {"height of a million rows", [](std::string* f) { set_u32(f, 22, 1000000); }, kImageTooLarge},
    {"width 0", [](std::string* f) { set_u32(f, 18, 0); }, kImageTooLarge},
    {"top-down rows", [](std::string* f) { set_u32(f, 22, static_cast<std::uint32_t>(-2)); }, kImageTooLarge},
    {"24 bits", [](std::string* f) { (*f)[28] = 24; }, kImageTooDeep},
    {"run-length compressed", [](std::string* f) { set_u32(f, 30, 1); }, kImageCompressed},
    {"2 bits draws nothing", [](std::string* f) { (*f)[28] = 2; }, kImageDrawn},
};

TEST_F(ImagesTest, DamagedBitmapsEndInTheirResultWithNothingDrawn) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    std::string file = bmp({4, 2, 8}, counting(8));
    d.edit(&file);
    const std::size_t heap = tovi_sim::heap_used();
    EXPECT_EQ(draw_one("PIC.BMP", file, 10, 10), d.result);
    EXPECT_EQ(puts_drawn(), 0);
    EXPECT_EQ(px(10, 10), 0);
    EXPECT_EQ(tovi_sim::heap_used(), heap);
  }
}

// A member cut short inside its pixel data ends in kImagePixels with the
// heap back at its level. The whole 8-bit image is put with one call once
// every row is read, so nothing of it shows; the rows put one by one from
// the bottom (1 and 4 bits, and 8 bits when no block holds the whole image)
// show the rows before the cut, at their places, and nothing above them.
// A 4 x 3 bitmap cut one byte into its second file row (the middle screen
// row) at each depth.
TEST_F(ImagesTest, ACutShortBitmapShowsTheRowsPutBeforeTheCut) {
  const Bytes pixels = {1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1};  // 0 and 1 fit every depth
  const struct {
    const char* what;
    int bits;
    int fail_allocation;  // 2: no block for the whole 8-bit image
    int zero, one;        // the colours the pixel values show
    bool bottom_row;      // the bottom row is put before the cut is met
  } cases[] = {
      {"8 bits in one block", 8, 0, 0, 1, false},
      {"8 bits row by row", 8, 2, 0, 1, true},
      {"4 bits", 4, 0, 240, 244, true},
      {"1 bit", 1, 0, 254, 255, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = bmp({4, 3, c.bits}, pixels);
    const std::size_t stride = (4u * static_cast<std::size_t>(c.bits) + 31) / 32 * 4;
    file.resize(file.size() - 2 * stride + 1);
    images_reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    install_container(ContainerBuilder().member("PIC.BMP", file).bytes());
    ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), kArchiveOk);
    tovi_sim::clear_draw_log();
    const std::size_t heap = tovi_sim::heap_used();
    tovi_sim::fail_nth_allocation(c.fail_allocation);
    EXPECT_EQ(draw_image("PIC.BMP", 20, 30, 0, 0), kImagePixels);
    tovi_sim::fail_nth_allocation(0);
    archive_close(0);
    EXPECT_EQ(tovi_sim::heap_used(), heap);
    EXPECT_EQ(puts_drawn(), c.bottom_row ? 1 : 0);
    for (int x = 0; x < 4; ++x) {
      const int bottom = pixels[8 + x] != 0 ? c.one : c.zero;
      EXPECT_EQ(px(20 + x, 32), c.bottom_row ? bottom : 0) << x;
      EXPECT_EQ(px(20 + x, 31), 0) << x;
      EXPECT_EQ(px(20 + x, 30), 0) << x;
    }
  }
}

TEST_F(ImagesTest, An8BitBitmapNeedsAScreenOf8Bits) {
  install_container(ContainerBuilder().member("PIC.BMP", bmp({4, 2, 8}, counting(8))).bytes());
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_TEXT), 0);
  ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), kArchiveOk);
  EXPECT_EQ(draw_image("PIC.BMP", 0, 0, 0, 0), kImageNeeds8BitScreen);
  archive_close(0);
}

TEST_F(ImagesTest, AMissingMemberPassesOnTheOpenResult) {
  EXPECT_EQ(draw(ContainerBuilder().member("A.BMP", "x"), "B.BMP", 0, 0), kArchiveNoMember);
}

// ---- compressed bitmaps ----

TEST_F(ImagesTest, TheHooksBitmapIsPutAtItsOffset) {
  const Bytes pixels = counting(5 * 3, 60);
  Bytes member;
  std::string why;
  ASSERT_TRUE(qvcompress::compressed_bitmap(5, 3, pixels, &member, &why)) << why;
  pfnZBmpFunc = zip_load_bitmap;
  const std::size_t heap = tovi_sim::heap_used();
  EXPECT_EQ(draw(ContainerBuilder().member("LOGO.BMP", member), "LOGO.BMP", 300, 200), kImageDrawn);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(px(300 + x, 200 + y), pixels[y * 5 + x]) << x << "," << y;
  }
  EXPECT_EQ(draw(ContainerBuilder().member("LOGO.BMP", member), "LOGO.BMP", 636, 0), kImageTooLarge);
  EXPECT_EQ(tovi_sim::heap_used(), heap);  // both image blocks released
  compressed_reset();
}

// The size in the member's header is checked before the hook inflates: an
// image that cannot fit (600 x 400 at 100, 100) is refused with no block
// allocated, however much its stream gives.
TEST_F(ImagesTest, ACompressedBitmapThatCannotFitIsRefusedBeforeItIsInflated) {
  Bytes member;
  std::string why;
  ASSERT_TRUE(qvcompress::compressed_bitmap(600, 400, Bytes(600 * 400, 7), &member, &why)) << why;
  pfnZBmpFunc = zip_load_bitmap;
  install_container(ContainerBuilder().member("BIG.BMP", member).bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), kArchiveOk);
  const std::uint64_t allocations = tovi_sim::allocation_count();
  EXPECT_EQ(draw_image("BIG.BMP", 100, 100, 0, 0), kImageTooLarge);
  EXPECT_EQ(tovi_sim::allocation_count(), allocations);
  archive_close(0);
  compressed_reset();
}

// ---- JPEG ----

// A w x h colour image of four quadrants: red, green, blue and yellow.
Bytes quadrants(int w, int h) {
  Bytes rgb(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int q = (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
      static const std::uint8_t kColors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
      std::memcpy(&rgb[static_cast<std::size_t>((y * w + x) * 3)], kColors[q], 3);
    }
  }
  return rgb;
}

TEST_F(ImagesTest, AColourJpegIsQuantizedOntoTheScreenPalette) {
  const std::string jpg = qvtest::jpeg_file(32, 32, 3, quadrants(32, 32));
  EXPECT_EQ(draw_one("PHOTO.JPG", jpg, 200, 100), kImageDrawn);
  EXPECT_EQ(px(204, 104), kRed);
  EXPECT_EQ(px(227, 104), kGreen);
  EXPECT_EQ(px(204, 127), kBlue);
  EXPECT_EQ(px(227, 127), kYellow);
  EXPECT_EQ(px(199, 100), 0);
  EXPECT_EQ(px(232, 131), 0);
  EXPECT_EQ(puts_drawn(), 1);
}

// The library's own quantization of a colour JPEG with the screen palette as
// its colour map (no dithering): palette indexes, rows top first.
Bytes library_quantized(const std::string& jpg) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpg.data()), jpg.size());
  jpeg_read_header(&d, TRUE);
  d.quantize_colors = TRUE;
  d.dither_mode = JDITHER_NONE;
  d.desired_number_of_colors = 256;
  JSAMPARRAY map = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE, 256, 3);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) map[c][i] = static_cast<JSAMPLE>((screen_palette[i] >> (8 * c) & 0x3F) << 2);
  }
  d.colormap = map;
  d.actual_number_of_colors = 256;
  jpeg_start_decompress(&d);
  Bytes out(static_cast<std::size_t>(d.output_width * d.output_height));
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &out[d.output_scanline * d.output_width];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

TEST_F(ImagesTest, ColourPixelsTakeTheIndexesOfTheLibrarysOwnQuantization) {
  // Ramps over the whole colour space with noise, on three palettes in turn
  // (the kept colour map must follow a palette change) and again on the first.
  constexpr int kW = 160;
  constexpr int kH = 120;
  Bytes rgb(static_cast<std::size_t>(kW * kH * 3));
  std::uint32_t seed = 7;
  for (int i = 0; i < kW * kH; ++i) {
    seed = seed * 1103515245u + 12345u;
    rgb[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(i % kW * 255 / (kW - 1));
    rgb[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(i / kW * 255 / (kH - 1));
    rgb[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(seed >> 16);
  }
  const std::string jpg = qvtest::jpeg_file(kW, kH, 3, rgb, false, 80);
  std::array<std::uint32_t, 256> palettes[3];
  for (int i = 0; i < 256; ++i) {
    palettes[0][static_cast<std::size_t>(i)] = rgb6(i % 6 * 63 / 5, i / 6 % 6 * 63 / 5, i / 36 % 6 * 63 / 5);
    palettes[1][static_cast<std::size_t>(i)] = rgb6(i * 7 % 64, i * 13 % 64, i * 29 % 64);
    palettes[2][static_cast<std::size_t>(i)] = rgb6(i / 16 * 4, i / 16 * 4, i % 16 * 4);  // many ties
  }
  for (int round : {0, 1, 2, 0}) {
    SCOPED_TRACE(round);
    std::copy(palettes[round].begin(), palettes[round].end(), screen_palette);
    const Bytes want = library_quantized(jpg);
    ASSERT_EQ(draw_one("RAMP.JPG", jpg, 0, 0), kImageDrawn);
    int differ = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) differ += px(x, y) != want[static_cast<std::size_t>(y * kW + x)];
    }
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(ImagesTest, AGreyJpegTakesTheNearestGreyOfThePalette) {
  // Levels 0, 100, 140 and 255 in four columns of 8.
  Bytes grey(32 * 8);
  const std::uint8_t kLevels[4] = {0, 100, 140, 255};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 32; ++x) grey[static_cast<std::size_t>(y * 32 + x)] = kLevels[x / 8];
  }
  EXPECT_EQ(draw_one("GREY.jpg", qvtest::jpeg_file(32, 8, 1, grey), 0, 0), kImageDrawn);
  EXPECT_EQ(px(3, 3), kGrey0);
  EXPECT_EQ(px(11, 3), kGrey0 + 2);  // 100 is nearer 128 than 64
  EXPECT_EQ(px(19, 3), kGrey0 + 2);
  EXPECT_EQ(px(27, 3), kGrey0 + 4);
}

TEST_F(ImagesTest, GreyMatchingWidensItsToleranceUntilItFindsGreys) {
  // No entry with red equal to green but these: blue 40 off grey.
  for (auto& e : screen_palette) e = rgb6(20, 40, 10);
  for (int i = 0; i < 5; ++i) screen_palette[100 + i] = rgb6(12 * i, 12 * i, 12 * i + 10);
  Bytes grey(16 * 8, 255);
  EXPECT_EQ(draw_one("GREY.JPG", qvtest::jpeg_file(16, 8, 1, grey), 0, 0), kImageDrawn);
  EXPECT_EQ(px(4, 4), 104);
}

TEST_F(ImagesTest, JpegRowsArePutOneByOneWithoutMemoryForTheBlock) {
  const std::string jpg = qvtest::jpeg_file(16, 16, 3, quadrants(16, 16));
  install_container(ContainerBuilder().member("P.JPG", jpg).bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), kArchiveOk);
  tovi_sim::clear_draw_log();
  const std::uint64_t before = tovi_sim::allocation_count();
  // Find the allocation of the whole block: the first f_malloc the decoder's
  // output makes after the library's own (which do not use the heap).
  EXPECT_EQ(draw_image("P.JPG", 0, 0, 0, 0), kImageDrawn);
  const std::uint64_t used = tovi_sim::allocation_count() - before;
  ASSERT_EQ(used, 1u);
  images_reset();  // decoded again, not put from the image kept by the first draw
  tovi_sim::clear_draw_log();
  tovi_sim::fail_nth_allocation(1);
  EXPECT_EQ(draw_image("P.JPG", 40, 0, 0, 0), kImageDrawn);
  tovi_sim::fail_nth_allocation(0);
  archive_close(0);
  EXPECT_EQ(puts_drawn(), 16);
  EXPECT_EQ(px(42, 2), kRed);
  EXPECT_EQ(px(53, 13), kYellow);
}

TEST_F(ImagesTest, JpegNamesAreKnownByTheTextFromTheFirstDot) {
  const std::string jpg = qvtest::jpeg_file(16, 8, 3, quadrants(16, 8));
  const struct {
    const char* name;
    int result;
  } kNames[] = {
      {"A.JPG", kImageDrawn}, {"A.Jpg", kImageDrawn},      {"A.jpg", kImageDrawn},
      {"A.JPGX", kImageDrawn}, {"A.jpeg", kImageNotBitmap}, {"A.B.JPG", kImageNotBitmap},
      {"AJPG", kImageNotBitmap}, {"A.jPG", kImageNotBitmap},
  };
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(draw_one(n.name, jpg, 0, 0), n.result);
  }
}

std::string with_u16_be(std::string f, std::size_t at, int v) {
  f[at] = static_cast<char>(v >> 8);
  f[at + 1] = static_cast<char>(v & 0xFF);
  return f;
}

// Offset of the first marker code (0xFF code) in a file from jpeg_file.
std::size_t marker_at(const std::string& f, int code) {
  for (std::size_t i = 2; i + 1 < f.size(); ++i) {
    if (static_cast<std::uint8_t>(f[i]) == 0xFF && static_cast<std::uint8_t>(f[i + 1]) == code) return i;
  }
  return 0;
}

TEST_F(ImagesTest, ATruncatedJpegDecodesUpToItsEnd) {
  // Cut in the middle of the image data: the rows before the cut are drawn.
  const std::string jpg = qvtest::jpeg_file(64, 64, 3, quadrants(64, 64));
  const std::size_t sos = marker_at(jpg, 0xDA);
  ASSERT_GT(sos, 0u);
  EXPECT_EQ(draw_one("CUT.JPG", jpg.substr(0, sos + (jpg.size() - sos) / 2), 0, 0), kImageDrawn);
  EXPECT_EQ(px(4, 4), kRed);
  EXPECT_EQ(puts_drawn(), 1);
}

TEST_F(ImagesTest, DamagedJpegsEndInTheirResult) {
  const std::string good = qvtest::jpeg_file(32, 16, 3, quadrants(32, 16));
  const std::size_t sof = marker_at(good, 0xC0);
  ASSERT_GT(sof, 0u);
  std::string scrambled = good;
  for (std::size_t i = sof + 19; i < scrambled.size() - 2; ++i) scrambled[i] = static_cast<char>(0xFF);
  const struct {
    const char* what;
    std::string file;
    int result;
  } kCases[] = {
      {"empty member", "", kImageTooLarge},
      {"start of image only", "\xFF\xD8", kImageTooLarge},
      {"segment length below 2", with_u16_be(good, 4, 1), kImageTooLarge},
      {"progressive, no baseline frame", qvtest::jpeg_file(16, 16, 3, quadrants(16, 16), true),
       kImageTooLarge},
      {"wider than the screen", qvtest::jpeg_file(648, 8, 1, Bytes(648 * 8, 9)), kImageTooLarge},
      {"frame wider than the screen", with_u16_be(good, sof + 7, 2000), kImageTooLarge},
      {"frame height grown past the data", with_u16_be(good, sof + 5, 400), kImageDrawn},
      {"frame header after the walk's end", good.substr(0, sof + 6), kImageTooLarge},
      {"CMYK", qvtest::jpeg_file(16, 8, 4, Bytes(16 * 8 * 4, 40)), kImageJpegFailed},
      {"scrambled tables", scrambled, kImageJpegFailed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::size_t heap = tovi_sim::heap_used();
    EXPECT_EQ(draw_one("BAD.JPG", c.file, 10, 10), c.result);
    images_reset();  // a picture drawn whole was kept: given back, nothing else stays
    EXPECT_EQ(tovi_sim::heap_used(), heap);
  }
}

TEST_F(ImagesTest, AHeaderLargerThanTheScreenIsRefusedBeforeDecoding) {
  // The pre-scan's frame fits; the decoder's header (the same frame, read
  // again) is checked too: a JPEG placed so that it does not fit fails.
  const std::string jpg = qvtest::jpeg_file(16, 16, 3, quadrants(16, 16));
  install_container(ContainerBuilder().member("P.JPG", jpg).bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), kArchiveOk);
  tovi_sim::clear_draw_log();
  EXPECT_EQ(jpeg_draw_image(ScreenWidth - 15, 0, "P.JPG"), kImageJpegFailed);
  EXPECT_EQ(puts_drawn(), 0);
  EXPECT_EQ(jpeg_draw_image(0, 0, "NONE.JPG"), kImageJpegOpen);
  EXPECT_EQ(ArchiveChannel[0].container_open, 0);
}

// An image larger than the screen is refused wherever it is placed: at a
// negative position its right and bottom edges may lie on the screen, but it
// would still be decoded whole.
TEST_F(ImagesTest, AnImageLargerThanTheScreenIsRefusedAtAnyPosition) {
  const int wide = ScreenWidth + 16;
  const int tall = ScreenHeight + 16;
  const std::string wide_jpg =
      qvtest::jpeg_file(wide, 8, 1, Bytes(static_cast<std::size_t>(wide) * 8, 9));
  const std::string tall_jpg =
      qvtest::jpeg_file(8, tall, 1, Bytes(static_cast<std::size_t>(tall) * 8, 9));
  const struct {
    const char* what;
    std::string name;
    std::string file;
    int x;
    int y;
  } kCases[] = {
      {"wide bitmap left of the screen", "W.BMP", bmp({wide, 2, 8}, Bytes(wide * 2, 3)), -16, 0},
      {"tall bitmap above the screen", "T.BMP", bmp({2, tall, 8}, Bytes(2 * tall, 3)), 0, -16},
      {"wide JPEG left of the screen", "W.JPG", wide_jpg, -16, 0},
      {"tall JPEG above the screen", "T.JPG", tall_jpg, 0, -16},
      {"wide JPEG far left", "F.JPG", wide_jpg, -30000, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    tovi_sim::clear_draw_log();
    EXPECT_EQ(draw_one(c.name, c.file, c.x, c.y), kImageTooLarge);
    EXPECT_EQ(puts_drawn(), 0);
    if (c.name.ends_with(".JPG")) {
      // The decoder alone refuses it before it takes its memory.
      install_container(ContainerBuilder().member(c.name, c.file).bytes());
      ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), kArchiveOk);
      EXPECT_EQ(jpeg_draw_image(c.x, c.y, c.name.c_str()), kImageJpegFailed);
      EXPECT_EQ(puts_drawn(), 0);
      archive_close(0);
    }
  }
}

// A JPEG drawn again from the same bytes with the same palette is put from
// the image its first decode kept: the same block at the new place, no
// decode (no heap call), and images_reset gives the heap back.
TEST_F(ImagesTest, AJpegDrawnAgainIsPutFromItsKeptImage) {
  const std::string jpg = qvtest::jpeg_file(16, 16, 3, quadrants(16, 16));
  const std::size_t heap_before = tovi_sim::heap_used();
  ASSERT_EQ(draw_one("P.JPG", jpg, 0, 0), kImageDrawn);
  ASSERT_EQ(puts_drawn(), 1);
  std::vector<std::int32_t> moved = last_put_args();
  ASSERT_GE(moved.size(), 2u);
  moved[0] = 40;
  moved[1] = 8;
  // Another container with the same member bytes under another name.
  const std::uint64_t before = tovi_sim::allocation_count();
  ASSERT_EQ(draw_one("Q.JPG", jpg, 40, 8), kImageDrawn);
  EXPECT_EQ(tovi_sim::allocation_count(), before);
  ASSERT_EQ(puts_drawn(), 1);
  EXPECT_EQ(last_put_args(), moved);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(px(40 + x, 8 + y), px(x, y)) << x << "," << y;
  }
  // Where it does not fit the pre-scan refuses it, as before.
  EXPECT_EQ(draw_one("P.JPG", jpg, ScreenWidth - 8, 0), kImageTooLarge);
  images_reset();
  EXPECT_EQ(tovi_sim::heap_used(), heap_before);
}

// Changed member bytes or a changed palette decode again; so does a member
// the bounded cache dropped, the least recently drawn first.
TEST_F(ImagesTest, AKeptJpegImageIsOnlyUsedForTheSameBytesAndPalette) {
  const std::string jpg = qvtest::jpeg_file(16, 16, 3, quadrants(16, 16));
  Bytes turned = quadrants(16, 16);
  std::reverse(turned.begin(), turned.end());  // blue-green-red pixels, quadrants swapped
  for (std::size_t i = 0; i < turned.size(); i += 3) std::swap(turned[i], turned[i + 2]);
  const std::string other = qvtest::jpeg_file(16, 16, 3, turned);
  ASSERT_EQ(draw_one("P.JPG", jpg, 0, 0), kImageDrawn);
  EXPECT_EQ(px(2, 2), kRed);
  ASSERT_EQ(draw_one("P.JPG", other, 0, 0), kImageDrawn);
  EXPECT_EQ(px(2, 2), kYellow);
  EXPECT_EQ(px(13, 13), kRed);
  // Red moves to another entry: the kept image of the old palette is not used.
  screen_palette[kRed] = rgb6(20, 40, 10);
  screen_palette[kRed + 1] = rgb6(63, 0, 0);
  ASSERT_EQ(draw_one("P.JPG", jpg, 0, 0), kImageDrawn);
  EXPECT_EQ(px(2, 2), kRed + 1);

  // More members than the cache keeps: each decodes once, the first drawn
  // is dropped, the last drawn stays.
  std::vector<std::string> members;
  for (int i = 0; i <= kImagesCacheEntries; ++i) {
    const int width = 16 + 2 * i;  // distinct bytes for each member
    members.push_back(qvtest::jpeg_file(width, 16, 3, quadrants(width, 16)));
    ASSERT_EQ(draw_one("P.JPG", members.back(), 0, 0), kImageDrawn);
  }
  std::uint64_t before = tovi_sim::allocation_count();
  ASSERT_EQ(draw_one("P.JPG", members.back(), 0, 0), kImageDrawn);
  EXPECT_EQ(tovi_sim::allocation_count(), before);
  ASSERT_EQ(draw_one("P.JPG", members.front(), 0, 0), kImageDrawn);
  EXPECT_GT(tovi_sim::allocation_count(), before);
}

// When the heap runs short, an allocation of the runtime takes the kept
// images back before it fails: a block that fits only without them is given,
// and the member decodes again when it is drawn next.
TEST_F(ImagesTest, KeptImagesAreGivenBackBeforeAnAllocationFails) {
  const std::string jpg = qvtest::jpeg_file(64, 64, 3, quadrants(64, 64));
  ASSERT_EQ(draw_one("P.JPG", jpg, 0, 0), kImageDrawn);
  tovi_sim::set_heap_size(tovi_sim::heap_used() + 1024);
  void* block = checked_realloc(nullptr, 3000);  // the heap's answer, no stop screen
  EXPECT_NE(block, nullptr);
  void* more = checked_realloc(nullptr, 3000);  // nothing is left to give back
  EXPECT_EQ(more, nullptr);
  f_free(block);
  tovi_sim::set_heap_size(tovi_sim::kDefaultHeapSize);
  const std::uint64_t before = tovi_sim::allocation_count();
  ASSERT_EQ(draw_one("P.JPG", jpg, 0, 0), kImageDrawn);
  EXPECT_GT(tovi_sim::allocation_count(), before);
}

TEST_F(ImagesTest, AnEmptyJpegMemberIsADecodingFailure) {
  install_container(ContainerBuilder().member("E.JPG", "").bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), kArchiveOk);
  EXPECT_EQ(jpeg_draw_image(0, 0, "E.JPG"), kImageJpegFailed);
  archive_close(0);
}

// ---- RAM store ----

class RamStoreTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int i = 0; i < kRamStoreSlots; ++i) ram_store_close(i);
    tovi_sim::fail_nth_allocation(0);
  }
};

TEST_F(RamStoreTest, BytesWrittenAcrossBlocksReadBackFromAnyOffset) {
  const int slot = ram_store_open();
  ASSERT_GE(slot, 0);
  Bytes data(kRamStoreBlockBytes * 2 + 100);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  const auto n = static_cast<std::int32_t>(data.size());
  EXPECT_EQ(ram_store_write(slot, data.data(), n), n);
  ASSERT_EQ(ram_store_seek(slot, kRamStoreBlockBytes - 10), 0);
  Bytes back(40);
  EXPECT_EQ(ram_store_read(slot, back.data(), 40), 40);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + kRamStoreBlockBytes - 10));
  // The read stops at the end of what was stored.
  ASSERT_EQ(ram_store_seek(slot, n - 5), 0);
  EXPECT_EQ(ram_store_read(slot, back.data(), 40), 5);
  EXPECT_EQ(ram_store_seek(slot, n), 0);
  EXPECT_EQ(ram_store_seek(slot, n + 1), kRamStoreNoMemory);
  EXPECT_EQ(ram_store_close(slot), 0);
  EXPECT_EQ(ram_store_close(slot), kRamStoreNotOpen);
}

TEST_F(RamStoreTest, AFullBlockAtTheEndTakesASeekToItsEndAndGrowsThere) {
  const int slot = ram_store_open();
  Bytes block(kRamStoreBlockBytes, 1);
  EXPECT_EQ(ram_store_write(slot, block.data(), kRamStoreBlockBytes), kRamStoreBlockBytes);
  EXPECT_EQ(ram_store_seek(slot, kRamStoreBlockBytes), 0);
  const std::uint8_t more[3] = {4, 5, 6};
  EXPECT_EQ(ram_store_write(slot, more, 3), 3);
  ASSERT_EQ(ram_store_seek(slot, kRamStoreBlockBytes + 1), 0);
  std::uint8_t back[4] = {};
  EXPECT_EQ(ram_store_read(slot, back, 4), 2);
  EXPECT_EQ(back[0], 5);
  EXPECT_EQ(back[1], 6);
}

TEST_F(RamStoreTest, SlotsRunOutAndBadSlotsAreRefused) {
  for (int i = 0; i < kRamStoreSlots; ++i) EXPECT_EQ(ram_store_open(), i);
  EXPECT_EQ(ram_store_open(), kRamStoreNoSlot);
  std::uint8_t b = 0;
  EXPECT_EQ(ram_store_write(kRamStoreSlots, &b, 1), kRamStoreNoSlot);
  EXPECT_EQ(ram_store_read(-1, &b, 1), kRamStoreNoSlot);
  EXPECT_EQ(ram_store_seek(99, 0), kRamStoreNoSlot);
  EXPECT_EQ(ram_store_close(16), kRamStoreNoSlot);
}

TEST_F(RamStoreTest, NoMemoryForABlockFailsTheOpenOrTheWrite) {
  tovi_sim::fail_nth_allocation(1);
  EXPECT_EQ(ram_store_open(), kRamStoreNoMemory);
  const int slot = ram_store_open();
  ASSERT_GE(slot, 0);
  Bytes data(kRamStoreBlockBytes + 1, 3);
  tovi_sim::fail_nth_allocation(1);
  EXPECT_EQ(ram_store_write(slot, data.data(), static_cast<std::int32_t>(data.size())), kRamStoreNoMemory);
  EXPECT_EQ(ram_store_seek(slot, kRamStoreBlockBytes), 0);
  EXPECT_EQ(ram_store_seek(slot, kRamStoreBlockBytes + 1), kRamStoreNoMemory);
}

}  // namespace
