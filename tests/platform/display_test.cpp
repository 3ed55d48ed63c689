// The display unit: modes and pages, palette, view and clip, the figure
// primitives at their edges, image blocks, page copies, screenshots.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Pixel = std::pair<int, int>;  // physical x, y
using PixelSet = std::set<Pixel>;

// Fixture that puts a freshly reset simulator into graphics mode before each test, so a test
// starts with cleared pages, page 0 active and default view and clip. The helpers below draw
// through the display calls and read back through the simulator, in physical coordinates, which
// keeps the check apart from the view origin being tested.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    // ASSERT rather than EXPECT: without a graphics mode there are no pages to read, and each
    // check after it would fail for the wrong reason.
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  }

  // Follows the active page, so the same call reads elsewhere after f__setactivepage. Tests that
  // look at a page which is not active call tovi_sim::pixel with its number.
  static int px(int x, int y) { return tovi_sim::pixel(tovi_sim::active_page(), x, y); }

  // One pixel in colour c (view coordinates).
  static void dot(int x, int y, int c) {
    // Leaves c as the current colour, so a test that draws with another colour must set it again
    // after calling this. The dot is a filled one pixel rectangle and therefore passes through
    // view origin, clip region and fill mask, but not the line style.
    f__setcolor(static_cast<int16_t>(c));
    f__rectangle(TOVI_GFILLINTERIOR, static_cast<int16_t>(x), static_cast<int16_t>(y),
                 static_cast<int16_t>(x), static_cast<int16_t>(y));
  }

  // Pixels of the active page in colour c within the physical box.
  static PixelSet lit(int c, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 479) {
    // Scans the box pixel by pixel with both corners included. The default box is the whole 640 x
    // 480 page; on a larger page the rest would go unseen. Colour 0 is what a cleared page holds,
    // so it is no use as a drawing colour here.
    PixelSet out;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (px(x, y) == c) out.insert({x, y});
      }
    }
    return out;
  }

  // Narrows to the 16 bit fields of tovi_xycoord; the values must fit in int16_t.
  static tovi_xycoord pt(int x, int y) {
    return tovi_xycoord{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  }
};

// ---- modes, pages, configuration ----------------------------------------------------

TEST(DisplayModeTest, VideoConfigFollowsUnitSizeAndMode) {
  // One row per combination of unit size, layout switch and mode. Mode -1 is the console, which
  // reports no pixels or colours but does report its text grid and one page.
  struct Case {
    const char* name;
    std::uint16_t unit;
    bool vga_on_xga;
    int mode;
    tovi_videoconfig want;
  };
  const Case cases[] = {
      {"console VGA", tovi_sim::kUnitVga, false, -1, {0, 0, 80, 30, 0, 0, 1, -1, 0, 0, 0}},
      {"graphics VGA", tovi_sim::kUnitVga, false, 257, {640, 480, 80, 30, 256, 8, 4, 257, 0, 0, 0}},
      {"console XGA", tovi_sim::kUnitXga, false, -1, {0, 0, 128, 48, 0, 0, 1, -1, 0, 0, 0}},
      {"graphics XGA",
       tovi_sim::kUnitXga,
       false,
       257,
       {1024, 768, 128, 48, 256, 8, 4, 257, 0, 0, 0}},
      {"VGA layout on XGA",
       tovi_sim::kUnitXga,
       true,
       257,
       {640, 480, 80, 30, 256, 8, 4, 257, 0, 0, 0}},
      {"VGA layout on VGA",
       tovi_sim::kUnitVga,
       true,
       257,
       {640, 480, 80, 30, 256, 8, 4, 257, 0, 0, 0}},
      {"16 colours", tovi_sim::kUnitXga, false, 18, {640, 480, 80, 30, 16, 4, 2, 18, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unit type and layout switch outlast a mode change, so they are put back for each row; the
    // check of the default unit relies on this.
    tovi_sim::reset();
    EXPECT_EQ(f_crt_gettype(), tovi_sim::kUnitVga) << "default unit";
    tovi_sim::set_unit_type(c.unit);
    EXPECT_EQ(f_crt_gettype(), c.unit);
    // The layout switch comes before the mode is set, since the mode call is what lays out the
    // pages. On the XGA unit it turns 1024 x 768 into 640 x 480; on the VGA unit the result is the
    // same as without it.
    if (c.vga_on_xga) {
      EXPECT_EQ(f_crt_chgdspsize(1), 0);
    }
    ASSERT_NE(f__setvideomode(static_cast<int16_t>(c.mode)), 0);
    tovi_videoconfig got{};
    // Fills the struct with a byte pattern first, so a field the call failed to write would differ
    // from the wanted value, including the three trailing ones that must be 0.
    std::memset(&got, 0x5A, sizeof got);
    ASSERT_EQ(f__getvideoconfig(&got), &got);
    EXPECT_EQ(std::memcmp(&got, &c.want, sizeof got), 0)
        << got.numxpixels << "x" << got.numypixels << " text " << got.numtextcols << "x"
        << got.numtextrows << " colours " << got.numcolors << " bpp " << got.bitsperpixel
        << " pages " << got.numvideopages << " mode " << got.mode;
    EXPECT_EQ(tovi_sim::video_mode(), c.mode);
    // The console has numxpixels 0, so its width is taken from the text columns at 8 pixels each:
    // 80 columns give 640 and 128 give 1024.
    EXPECT_EQ(tovi_sim::screen_width(),
              c.want.numxpixels != 0 ? c.want.numxpixels : c.want.numtextcols * 8);
  }
}

TEST(DisplayModeTest, UnknownModeIsRefusedAndConsoleDrawsNothing) {
  tovi_sim::reset();
  EXPECT_EQ(tovi_sim::video_mode(), tovi_sim::kVideoConsole) << "power-on shows the console";
  // A refused mode returns 0, sets the status to -1 and leaves the current mode as it was.
  EXPECT_EQ(f__setvideomode(99), 0);
  EXPECT_EQ(tovi_sim::video_mode(), tovi_sim::kVideoConsole);
  EXPECT_EQ(f__grstatus(), -1);
  f__moveto(0, 0);
  EXPECT_EQ(f__lineto(10, 0), 0);
  EXPECT_EQ(f__grstatus(), -1);
  EXPECT_EQ(tovi_sim::pixel(0, 0, 0), -1) << "no pages before a graphics mode";

  // The same two calls now succeed and the status returns to 0, so an earlier failure does not
  // stick.
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  f__moveto(0, 0);
  EXPECT_NE(f__lineto(10, 0), 0);
  EXPECT_EQ(f__grstatus(), 0);
}

// Moves every piece of state away from its default and draws one pixel on page 2, then sets the
// same mode again. Setting the mode already in force must still clear and reset; many tests below
// count on that to start a fresh pass inside a loop.
TEST_F(DisplayTest, ModeChangeClearsPagesAndResetsViewClipAndPages) {
  f__setactivepage(2);
  f__setvisualpage(1);
  f__setvieworg(5, 5);
  f__setcliprgn(10, 10, 20, 20);
  dot(10, 10, 9);  // physical (15, 15) of page 2
  ASSERT_EQ(tovi_sim::pixel(2, 15, 15), 9);

  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  EXPECT_EQ(tovi_sim::active_page(), 0);
  EXPECT_EQ(tovi_sim::visual_page(), 0);
  EXPECT_EQ(tovi_sim::pixel(2, 15, 15), 0);
  // f__setvieworg returns the origin it replaces, so this call serves as the way to read the
  // origin left by the mode change.
  const tovi_xycoord org = f__setvieworg(0, 0);
  EXPECT_EQ(org.xcoord, 0);
  EXPECT_EQ(org.ycoord, 0);
  // The clip region is the whole screen again.
  f__setcolor(3);
  // The two corners lie outside the old clip region of 10 to 20, so they light up only if the
  // region was reset.
  f__moveto(0, 0);
  f__lineto(639, 479);
  EXPECT_EQ(px(0, 0), 3);
  EXPECT_EQ(px(639, 479), 3);
}

TEST_F(DisplayTest, PagesDrawOnTheActiveOneAndShowTheVisualOne) {
  // Both page setters return the page that was selected before, or -1 for a page that does not
  // exist.
  EXPECT_EQ(f__setactivepage(1), 0);
  dot(7, 8, 44);
  EXPECT_EQ(tovi_sim::pixel(1, 7, 8), 44);
  EXPECT_EQ(tovi_sim::pixel(0, 7, 8), 0);
  EXPECT_EQ(tovi_sim::visual_pixel(7, 8), 0);
  EXPECT_EQ(f__setvisualpage(1), 0);
  EXPECT_EQ(tovi_sim::visual_pixel(7, 8), 44);

  // There are four pages, so 4 is the first number past the end. 257 has 1 as its low byte and
  // would pass as page 1 if the argument were cut to 8 bits.
  for (int bad : {-1, 4, 257}) {
    EXPECT_EQ(f__setactivepage(static_cast<int16_t>(bad)), -1) << bad;
    EXPECT_EQ(f__grstatus(), -1);
    EXPECT_EQ(f__setvisualpage(static_cast<int16_t>(bad)), -1) << bad;
  }
  // The returned 1 is also the proof that the refused calls above left both selections alone.
  EXPECT_EQ(f__setactivepage(3), 1);
  EXPECT_EQ(f__setvisualpage(0), 1);
  EXPECT_EQ(tovi_sim::active_page(), 3);
  EXPECT_EQ(tovi_sim::visual_page(), 0);
}

// The start palette reads the index as three bits of red, three of green and two of blue from the
// top down. A palette word holds red in its lowest byte, then green, then blue, with 6 bits used
// in each. Index 0x20 is red level 1 of 7, so 63 / 7 = 9.
TEST_F(DisplayTest, PaletteStartsAs332AndRemapKeepsSixBitChannels) {
  auto pal = tovi_sim::palette();
  EXPECT_EQ(pal[0x00], 0u);
  EXPECT_EQ(pal[0xE0], 63u) << "red";
  EXPECT_EQ(pal[0x1C], 63u << 8) << "green";
  EXPECT_EQ(pal[0x03], 63u << 16) << "blue";
  EXPECT_EQ(pal[0xFF], 0x3F3F3Fu);
  EXPECT_EQ(pal[0x20], 9u) << "red level 1 of 7";

  std::vector<std::uint32_t> mine(256);
  // Shifts bind tighter than the or, so each index gets red i, green i + 1 and blue 0xC0. The blue
  // value has bits only above the 6 bit channel and must come back as 0: entry 4 reads as 4 | 5 <<
  // 8.
  for (std::uint32_t i = 0; i < 256; ++i) mine[i] = (i & 63) | ((i + 1) & 63) << 8 | 0xC0u << 16;
  mine[5] = 0xFFFFFFFFu;
  EXPECT_EQ(f__remapallpalette(mine.data()), 0);
  pal = tovi_sim::palette();
  EXPECT_EQ(pal[4], 4u | 5u << 8);
  EXPECT_EQ(pal[5], 0x3F3F3Fu) << "bits above the channels are dropped";
  EXPECT_EQ(f__remapallpalette(nullptr), -1);
}

// ---- view and clip -------------------------------------------------------------------

TEST_F(DisplayTest, ViewOriginShiftsEveryCallAndConvertsBack) {
  tovi_xycoord prev = f__setvieworg(100, 50);
  EXPECT_EQ(prev.xcoord, 0);
  EXPECT_EQ(prev.ycoord, 0);
  // The origin is absolute: the same arguments again leave it at (100, 50), and the return value
  // shows that it was not added up to (200, 100).
  prev = f__setvieworg(100, 50);
  EXPECT_EQ(prev.xcoord, 100);
  EXPECT_EQ(prev.ycoord, 50);

  dot(0, 0, 12);
  EXPECT_EQ(px(100, 50), 12);
  // Negative view coordinates are valid as long as the shifted point is on the page: (-100, -50)
  // plus the origin is physical (0, 0).
  dot(-100, -50, 13);
  EXPECT_EQ(px(0, 0), 13);

  // Goes the other way, from physical to view, by subtracting the origin: 130 - 100 = 30 and 45 -
  // 50 = -5. The result may be negative.
  const tovi_xycoord v = f__getviewcoord(130, 45);
  EXPECT_EQ(v.xcoord, 30);
  EXPECT_EQ(v.ycoord, -5);

  // The clip region stays physical.
  f__setcliprgn(105, 0, 639, 479);
  f__setcolor(2);
  // In physical terms the line runs from x 100 to 110 on row 60. The clip region starts at
  // physical x 105, which leaves the six pixels 105 to 110. Had the region moved with the origin,
  // it would start at 205 and nothing would be lit.
  f__moveto(0, 10);
  f__lineto(10, 10);
  EXPECT_EQ(lit(2, 0, 60, 639, 60),
            (PixelSet{{105, 60}, {106, 60}, {107, 60}, {108, 60}, {109, 60}, {110, 60}}));
}

// ---- lines ------------------------------------------------------------------------------

TEST_F(DisplayTest, LinesIncludeBothEndsInEveryDirection) {
  struct Case {
    int x0, y0, x1, y1;
  };
  // Both directions of one slanted line, a vertical, a single point, an exact diagonal going left,
  // and the full width of the page.
  const Case cases[] = {{10, 10, 20, 15}, {20, 15, 10, 10}, {30, 5, 30, 40},
                        {50, 50, 50, 50}, {60, 40, 40, 60}, {0, 0, 639, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    // Clears the page, so that the pixel count below sees just the line of this pass.
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    f__setcolor(7);
    f__moveto(static_cast<int16_t>(c.x0), static_cast<int16_t>(c.y0));
    EXPECT_NE(f__lineto(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1)), 0);
    EXPECT_EQ(px(c.x0, c.y0), 7);
    EXPECT_EQ(px(c.x1, c.y1), 7);
    // A line takes one pixel per step along its longer axis, plus the starting one. From (10, 10)
    // to (20, 15) the axes span 10 and 5, giving 11 pixels; the single point gives 1.
    const std::size_t n =
        static_cast<std::size_t>(std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)) + 1);
    EXPECT_EQ(lit(7).size(), n) << "one pixel per step, nothing else";
  }
}

TEST_F(DisplayTest, LinesAreClippedToTheClipRegion) {
  f__setcliprgn(30, 0, 20, 479);  // corners in any order
  f__setcolor(4);
  f__moveto(0, 5);
  EXPECT_NE(f__lineto(50, 5), 0);
  PixelSet want;
  for (int x = 20; x <= 30; ++x) want.insert({x, 5});
  EXPECT_EQ(lit(4), want);
  // Wholly outside: nothing drawn, which is no failure.
  f__moveto(0, 9);
  // The return value alone does not tell a line that lies wholly outside from a failed call, as
  // both give 0. The status does: 0 here, -1 for a failure.
  EXPECT_EQ(f__lineto(10, 9), 0);
  EXPECT_EQ(f__grstatus(), 0);
  // Off the page.
  f__setcliprgn(0, 0, 639, 479);
  // The end at x -1 is one pixel short of the page, so an off by one in the left edge would light
  // column 0.
  f__moveto(-100, 100);
  f__lineto(-1, 100);
  EXPECT_EQ(lit(4, 0, 100, 639, 100).size(), 0u);
}

// Horizontal and vertical lines in either direction, through the clip region
// and the view origin: exactly the pixels between the ends that lie inside.
TEST_F(DisplayTest, StraightLinesLightEveryPixelBetweenTheirEndsInsideTheClip) {
  struct Case {
    int x0, y0, x1, y1;
  };
  // The cases cross the clip region on both sides, end inside it, start left of the view origin,
  // shrink to a point, or miss the region. In physical terms 5 to 60 on row 20 becomes 7 to 62 on
  // row 23, cut to 10 to 50; 80 to 90 lies wholly to the right.
  const Case cases[] = {{5, 20, 60, 20},  {60, 20, 5, 20},   {40, 0, 40, 70}, {40, 70, 40, 0},
                        {-9, 30, 9, 30},  {45, 12, 45, 12},  {10, 5, 10, 25}, {10, 55, 10, 75},
                        {80, 30, 90, 30}, {30, -20, 30, 100}};
  const int clip_x1 = 10, clip_y1 = 10, clip_x2 = 50, clip_y2 = 60;  // physical
  const int org_x = 2, org_y = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    // The mode change also resets origin and clip, so both are set again in each pass.
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    f__setvieworg(org_x, org_y);
    f__setcliprgn(clip_x1, clip_y1, clip_x2, clip_y2);
    f__setcolor(7);
    f__moveto(static_cast<int16_t>(c.x0), static_cast<int16_t>(c.y0));
    f__lineto(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1));
    // Builds the expected set without any clipping arithmetic: with one axis constant, the box
    // between the ends is the line itself, and each of its pixels is shifted by the origin and
    // tested against the region.
    PixelSet want;
    for (int y = std::min(c.y0, c.y1); y <= std::max(c.y0, c.y1); ++y) {
      for (int x = std::min(c.x0, c.x1); x <= std::max(c.x0, c.x1); ++x) {
        const int px = x + org_x, py = y + org_y;
        if (px >= clip_x1 && px <= clip_x2 && py >= clip_y1 && py <= clip_y2) want.insert({px, py});
      }
    }
    // The box reaches past the furthest unclipped end, which is x 92 and y 103, so a pixel that
    // escaped the clip region would be seen.
    EXPECT_EQ(lit(7, 0, 0, 120, 120), want);
  }
}

// The style is a 16 bit pattern read from the top bit down, one bit per pixel, and repeated. With
// 0xF000 a 20 pixel line from x 10 draws 10 to 13, skips 12 pixels, and draws again from 26 to 29.
TEST_F(DisplayTest, LineStyleStartsAtBit15WithEveryCall) {
  f__setlinestyle(0xF000);
  f__setcolor(6);
  f__moveto(10, 10);
  f__lineto(29, 10);
  PixelSet want;
  for (int x : {10, 11, 12, 13, 26, 27, 28, 29}) want.insert({x, 10});
  EXPECT_EQ(lit(6, 0, 10, 639, 10), want);

  // The second call restarts the pattern at its own first pixel.
  f__moveto(10, 20);
  // This call draws 10 and 11 and leaves the position at 11. The next starts there with a fresh
  // pattern and draws 11 to 14. If the pattern ran on from the first call, the second would stop
  // sooner.
  f__lineto(11, 20);
  f__lineto(20, 20);
  want.clear();
  for (int x : {10, 11, 12, 13, 14}) want.insert({x, 20});
  EXPECT_EQ(lit(6, 0, 20, 639, 20), want);

  // Unset bits leave the pixels untouched.
  dot(30, 30, 9);
  // Bit 15 is the one clear bit, so the first pixel is skipped and must keep the 9 under it. The
  // colour is set again after this because the dot changed it.
  f__setlinestyle(0x7FFF);
  f__setcolor(6);
  f__moveto(30, 30);
  f__lineto(32, 30);
  EXPECT_EQ(px(30, 30), 9);
  EXPECT_EQ(px(31, 30), 6);
}

// ---- rectangles and fill mask -------------------------------------------------------------

TEST_F(DisplayTest, RectangleCornersInclusiveInAnyOrder) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // The same 5 x 4 rectangle given by each pair of opposite corners in both orders, so one
  // expected set serves all four.
  const Case cases[] = {{10, 20, 14, 23}, {14, 23, 10, 20}, {14, 20, 10, 23}, {10, 23, 14, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    f__setcolor(5);
    EXPECT_NE(f__rectangle(TOVI_GBORDER, static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
                           static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2)),
              0);
    PixelSet border;
    // The corners are inserted twice, once per loop, which the set absorbs.
    for (int x = 10; x <= 14; ++x) border.insert({x, 20}), border.insert({x, 23});
    for (int y = 20; y <= 23; ++y) border.insert({10, y}), border.insert({14, y});
    EXPECT_EQ(lit(5), border);

    f__setcolor(8);
    f__rectangle(TOVI_GFILLINTERIOR, static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
                 static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2));
    EXPECT_EQ(lit(8).size(), 5u * 4u) << "the fill covers the border";
  }
  // An unknown control draws nothing and fails with 0 and status -1.
  EXPECT_EQ(f__rectangle(7, 0, 0, 1, 1), 0) << "unknown control";
  EXPECT_EQ(f__grstatus(), -1);
}

TEST_F(DisplayTest, RectangleBorderRunsTheLineStyleOnceAround) {
  f__setlinestyle(0xAAAA);
  f__setcolor(5);
  // The ring has as many pixels as the style has bits. Counted from (0, 0) the even steps are
  // drawn, and since the corners are four steps apart all of them are lit.
  f__rectangle(TOVI_GBORDER, 0, 0, 4, 4);  // 16 border pixels, every other one drawn
  EXPECT_EQ(lit(5, 0, 0, 10, 10),
            (PixelSet{{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}}));
}

// The mask is an 8 x 8 tile fixed to the page, whatever the view origin: row y & 7, with the top
// bit at the leftmost column. Row 0 holds just its leftmost bit and row 7 just its rightmost, so
// any shift of the tile by the origin (3, 5) would move the expected pixels.
TEST_F(DisplayTest, FillMaskIsAnchoredAtPhysicalZeroAndLeavesClearBits) {
  f__setcolor(5);
  f__rectangle(TOVI_GFILLINTERIOR, 0, 0, 40, 40);
  const uint8_t mask[8] = {0x80, 0, 0, 0, 0, 0, 0, 0x01};
  f__setfillmask(mask);
  f__setvieworg(3, 5);
  f__setcolor(9);
  f__rectangle(TOVI_GFILLINTERIOR, 0, 0, 20, 20);  // physical (3,5)-(23,25)
  PixelSet want;
  // Mask row 0 falls on rows 8, 16 and 24 and lights columns that are multiples of 8. Column 24 is
  // past the right edge at 23, which leaves two per row.
  for (int y : {8, 16, 24}) {
    for (int x : {8, 16}) want.insert({x, y});
  }
  for (int y : {7, 15, 23}) {
    for (int x : {7, 15, 23}) want.insert({x, y});
  }
  EXPECT_EQ(lit(9, 0, 0, 40, 40), want);
  // Clear mask bits must leave the ground: 41 x 41 pixels less the 15 that were lit.
  EXPECT_EQ(lit(5, 0, 0, 40, 40).size(), 41u * 41u - want.size());

  // A null mask switches masking off. View (0, 0) to (1, 1) is physical (3, 5) to (4, 6), where
  // the masked fill had lit nothing.
  f__setfillmask(nullptr);
  f__rectangle(TOVI_GFILLINTERIOR, 0, 0, 1, 1);
  EXPECT_EQ(lit(9, 3, 5, 4, 6).size(), 4u) << "solid again";
}

// ---- polygons ---------------------------------------------------------------------------------

// A filled polygon's edges go through the fill mask like its interior, the
// vertical ones included; full and empty mask rows too.
TEST_F(DisplayTest, MaskedPolygonFillKeepsTheMaskOnItsEdges) {
  // A checkerboard, then a mask mixing full, empty and partial rows. The box starts at x 3 and
  // ends at x 20, so neither vertical edge falls on a mask byte boundary.
  const std::uint8_t masks[][8] = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
                                   {0xFF, 0x00, 0xFF, 0x81, 0x00, 0x7E, 0xFF, 0x00}};
  const tovi_xycoord box[] = {pt(3, 4), pt(20, 4), pt(20, 17), pt(3, 17)};
  for (const auto& mask : masks) {
    SCOPED_TRACE(testing::Message() << "mask row 0: " << int{mask[0]});
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    f__setfillmask(mask);
    f__setcolor(6);
    EXPECT_NE(f__polygon(TOVI_GFILLINTERIOR, box, 4), 0);
    PixelSet want;
    for (int y = 4; y <= 17; ++y) {
      for (int x = 3; x <= 20; ++x) {
        // Picks bit 7 - (x & 7) of mask row y & 7. In the first mask on row 4 (0xAA), x 3 reads
        // bit 4, which is clear, and x 4 reads bit 3, which is set.
        if ((mask[y & 7] >> (7 - (x & 7)) & 1) != 0) want.insert({x, y});
      }
    }
    EXPECT_EQ(lit(6, 0, 0, 30, 30), want);
  }
}

TEST_F(DisplayTest, PolygonBorderClosesAndFillCoversVertices) {
  const tovi_xycoord tri[] = {pt(10, 10), pt(30, 10), pt(10, 30)};
  f__setcolor(3);
  EXPECT_NE(f__polygon(TOVI_GBORDER, tri, 3), 0);
  for (const auto& p : tri) EXPECT_EQ(px(p.xcoord, p.ycoord), 3);
  EXPECT_EQ(px(20, 20), 3) << "closing edge";
  EXPECT_EQ(px(15, 15), 0) << "inside stays empty";
  // Pixels counted once each: 21 on the top edge, 20 more down the left side, and 19 on the
  // slanted edge without its two ends.
  EXPECT_EQ(lit(3).size(), 21u + 20u + 19u);

  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  f__setcolor(4);
  EXPECT_NE(f__polygon(TOVI_GFILLINTERIOR, tri, 3), 0);
  for (const auto& p : tri) EXPECT_EQ(px(p.xcoord, p.ycoord), 4);
  EXPECT_EQ(px(15, 15), 4);
  EXPECT_EQ(px(21, 21), 0) << "beyond the closing edge";
  // Every pixel of the triangle x >= 10, y >= 10, x + y <= 40, nothing else.
  PixelSet want;
  for (int y = 10; y <= 30; ++y) {
    // The slanted edge satisfies x + y = 40 and belongs to the fill, so (20, 20) is in and (21,
    // 21) is out.
    for (int x = 10; x <= 40 - y; ++x) want.insert({x, y});
  }
  EXPECT_EQ(lit(4, 0, 0, 50, 50), want);

  // No points and a null point list are both refused with 0 and status -1.
  EXPECT_EQ(f__polygon(TOVI_GBORDER, tri, 0), 0);
  EXPECT_EQ(f__grstatus(), -1);
  EXPECT_EQ(f__polygon(TOVI_GBORDER, nullptr, 3), 0);
  EXPECT_EQ(f__grstatus(), -1);
}

// ---- ellipses, arcs, pies
// -------------------------------------------------------------------------

TEST_F(DisplayTest, EllipseTouchesItsBoxAndNeverLeavesIt) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // Boxes with an odd and an even number of pixels per side, a single point, a flat row, a flat
  // column and a small 4 x 4 box. In an even box the centre falls between two pixels.
  const Case cases[] = {{100, 100, 140, 140}, {100, 100, 141, 121}, {50, 60, 50, 60},
                        {10, 10, 30, 10},     {10, 10, 10, 30},     {200, 200, 203, 203}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    f__setcolor(2);
    // The corners go in reversed here and in normal order for the fill below, so both orders must
    // describe the same box.
    EXPECT_NE(f__ellipse(TOVI_GBORDER, static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2),
                         static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1)),
              0);
    const PixelSet border = lit(2);
    // Start values that no pixel can reach: if nothing was lit, the comparisons with the box fail
    // instead of passing by chance.
    int min_x = 9999, max_x = -1, min_y = 9999, max_y = -1;
    for (const auto& [x, y] : border) {
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      // Symmetric about the centre of the box.
      EXPECT_EQ(border.count({c.x1 + c.x2 - x, y}), 1u) << x << "," << y;
      // Mirroring by the sum of the two sides avoids the half pixel of an even box: between 100
      // and 141, column 100 maps to 141 and 120 to 121.
      EXPECT_EQ(border.count({x, c.y1 + c.y2 - y}), 1u) << x << "," << y;
    }
    EXPECT_EQ(min_x, c.x1);
    EXPECT_EQ(max_x, c.x2);
    EXPECT_EQ(min_y, c.y1);
    EXPECT_EQ(max_y, c.y2);

    f__setcolor(3);
    f__ellipse(TOVI_GFILLINTERIOR, static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
               static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2));
    // The fill must cover every border pixel drawn before it, or colour 2 would remain.
    EXPECT_EQ(lit(2).size(), 0u) << "the fill covers the border";
    EXPECT_EQ(px((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2), 3);
  }
}

// Quadrants of the pixels an arc or pie lit, seen on screen around (cx, cy).
enum Quadrant { kUpRight = 1, kUpLeft = 2, kDownLeft = 4, kDownRight = 8 };

// Returns the quadrants as a bit set. Rows grow downward, so a smaller y is up. The comparisons
// are strict: pixels on the centre row or column count for no quadrant, which keeps an arc that
// ends on an axis from marking the neighbouring one.
int quadrants(const PixelSet& pixels, int cx, int cy) {
  int q = 0;
  for (const auto& [x, y] : pixels) {
    if (x > cx && y < cy) q |= kUpRight;
    if (x < cx && y < cy) q |= kUpLeft;
    if (x < cx && y > cy) q |= kDownLeft;
    if (x > cx && y > cy) q |= kDownRight;
  }
  return q;
}

// The ray points need not lie on the ellipse; just their direction from the centre matters, and
// most of them are far outside the box.
struct SweepCase {
  const char* name;
  int x3, y3, x4, y4;  // points on the start and end rays from the centre (120, 120)
  int quads;
};

// Sweeps run counter-clockwise from the start ray to the end ray, so swapping the rays gives the
// rest of the ellipse: right to up is one quadrant, up to right the other three. In the last row
// (130, 110) and (150, 90) lie on one diagonal, and equal rays mean the full turn.
const SweepCase kSweeps[] = {
    {"right to up", 200, 120, 120, 0, kUpRight},
    {"up to right", 120, 0, 200, 120, kUpLeft | kDownLeft | kDownRight},
    {"left to down", 0, 120, 120, 300, kDownLeft},
    {"right to left", 400, 120, 10, 120, kUpRight | kUpLeft},
    {"left to right", 10, 120, 400, 120, kDownLeft | kDownRight},
    {"down to up", 120, 200, 120, 50, kDownRight | kUpRight},
    {"equal rays", 130, 110, 150, 90, kUpRight | kUpLeft | kDownLeft | kDownRight},
};

TEST_F(DisplayTest, ArcsRunCounterClockwiseOnScreen) {
  for (const SweepCase& c : kSweeps) {
    SCOPED_TRACE(c.name);
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    f__setcolor(6);
    EXPECT_NE(f__arc(100, 100, 140, 140, static_cast<int16_t>(c.x3), static_cast<int16_t>(c.y3),
                     static_cast<int16_t>(c.x4), static_cast<int16_t>(c.y4)),
              0);
    const PixelSet arc = lit(6);
    EXPECT_EQ(quadrants(arc, 120, 120), c.quads);
    for (const auto& p : arc) EXPECT_EQ(px(p.first, p.second), 6);
  }
  // The ends lie on the rays: right (140, 120) and up (120, 100).
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  f__setcolor(6);
  // With box radius 20 the arc starts at (140, 120) and ends at (120, 100). The two opposite
  // extremes of the ellipse must stay dark.
  f__arc(100, 100, 140, 140, 200, 120, 120, 0);
  EXPECT_EQ(px(140, 120), 6);
  EXPECT_EQ(px(120, 100), 6);
  EXPECT_EQ(px(100, 120), 0);
  EXPECT_EQ(px(120, 140), 0);
}

TEST_F(DisplayTest, PiesFillTheirSectorAndDrawBothRadii) {
  for (const SweepCase& c : kSweeps) {
    SCOPED_TRACE(c.name);
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    f__setcolor(7);
    EXPECT_NE(
        f__pie(TOVI_GFILLINTERIOR, 100, 100, 140, 140, static_cast<int16_t>(c.x3),
               static_cast<int16_t>(c.y3), static_cast<int16_t>(c.x4), static_cast<int16_t>(c.y4)),
        0);
    const PixelSet pie = lit(7);
    EXPECT_EQ(quadrants(pie, 120, 120), c.quads);
    // A point well inside every quadrant of the sweep is filled.
    const std::pair<int, Pixel> probes[] = {{kUpRight, {128, 112}},
                                            {kUpLeft, {112, 112}},
                                            {kDownLeft, {112, 128}},
                                            {kDownRight, {128, 128}}};
    // The probes sit 8 pixels from the centre on both axes, about 11.3 away and well inside the
    // radius of 20, so rounding at the rim cannot change the answer. Quadrants outside the sweep
    // must be empty too.
    for (const auto& [q, p] : probes) {
      EXPECT_EQ(pie.count(p), (c.quads & q) != 0 ? 1u : 0u) << "quadrant " << q;
    }
  }

  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  f__setcolor(7);
  f__pie(TOVI_GBORDER, 100, 100, 140, 140, 200, 120, 120, 0);
  // Step 0 is the centre and step 20 the rim, so each radius is checked over its full length with
  // both ends.
  for (int i = 0; i <= 20; ++i) {
    EXPECT_EQ(px(120 + i, 120), 7) << "radius to the right " << i;
    EXPECT_EQ(px(120, 120 - i), 7) << "radius up " << i;
  }
  EXPECT_EQ(px(128, 112), 0) << "a border leaves the inside";
  EXPECT_EQ(f__pie(0, 100, 100, 140, 140, 200, 120, 120, 0), 0);
  EXPECT_EQ(f__grstatus(), -1);
}

// ---- flood fill
// -----------------------------------------------------------------------------------

TEST_F(DisplayTest, PatternedFloodFillEndsAtTheBoundary) {
  f__setcolor(1);
  f__rectangle(TOVI_GBORDER, 10, 10, 30, 30);
  const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  f__setfillmask(checker);
  // The fill colour is the boundary colour: only the visited map ends it.
  EXPECT_NE(f__floodfill(20, 20, 1), 0);
  for (int y = 11; y <= 29; ++y) {
    for (int x = 11; x <= 29; ++x) {
      // Row 0 of the checker (0xAA) lights even columns and the next row odd ones, so a pixel is
      // lit where x + y is even. The other pixels stay 0 and show that the fill went across gaps
      // in its own pattern.
      EXPECT_EQ(px(x, y), (x + y) % 2 == 0 ? 1 : 0) << x << "," << y;
    }
  }
  // The frame has 80 pixels. The inside is 19 x 19 = 361, of which 181 have an even sum because
  // its corners do; the integer division gives 180, hence the added 1.
  EXPECT_EQ(lit(1, 0, 0, 639, 479).size(), 80u + 19u * 19u / 2u + 1u);

  // A start on the boundary colour or off the page fills nothing and returns 0.
  EXPECT_EQ(f__floodfill(10, 10, 1), 0) << "starting on the boundary";
  EXPECT_EQ(f__floodfill(-5, 3, 1), 0) << "starting off the page";
}

TEST_F(DisplayTest, FloodFillStopsAtTheClipRegion) {
  f__setcliprgn(100, 100, 119, 109);
  f__setcolor(8);
  // No pixel has the boundary colour 1, so the clip region alone has to stop the fill, at exactly
  // 20 x 10 pixels.
  EXPECT_NE(f__floodfill(110, 105, 1), 0);
  f__setcliprgn(0, 0, 639, 479);
  PixelSet want;
  for (int y = 100; y <= 109; ++y) {
    for (int x = 100; x <= 119; ++x) want.insert({x, y});
  }
  EXPECT_EQ(lit(8), want);
}

// ---- image blocks
// ------------------------------------------------------------------------------------

TEST_F(DisplayTest, GetImageSwapsBytePairsAndPadsOddRows) {
  // 3 x 2 pixels: a b c / d e f.
  const int colours[2][3] = {{11, 12, 13}, {21, 22, 23}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) dot(40 + x, 50 + y, colours[y][x]);
  }
  // Four header bytes plus two rows of three pixels, each padded to four. The order of the corners
  // makes no difference.
  EXPECT_EQ(f__imagesize(40, 50, 42, 51), 4 + 2 * 4);
  EXPECT_EQ(f__imagesize(42, 51, 40, 50), 4 + 2 * 4);
  EXPECT_EQ(f__imagesize(0, 0, 3, 0), 4 + 4);
  // The filler differs from 0, so the zeros expected in the padding must have been written by the
  // call.
  std::vector<std::uint8_t> block(12, 0xEE);
  f__getimage(42, 51, 40, 50, block.data());
  const std::vector<std::uint8_t> want = {3, 0, 2, 0, 12, 11, 0, 13, 22, 21, 0, 23};
  EXPECT_EQ(block, want);

  // Put back elsewhere: the same pixels, and the padding is not drawn.
  dot(103, 200, 99);
  f__putimage(100, 200, block.data(), TOVI_GPSET);
  EXPECT_EQ(f__grstatus(), 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(px(100 + x, 200 + y), colours[y][x]);
  }
  // Column 103 is where the padding byte of the first row would land, and it keeps its marker.
  EXPECT_EQ(px(103, 200), 99);
}

TEST_F(DisplayTest, ImagesRoundTripThroughViewOriginAndClip) {
  // Gives the 35 pixels the distinct values 1 to 35, so a shifted row or column cannot go
  // unnoticed and no value looks like cleared ground.
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) dot(200 + x, 100 + y, 1 + x + 7 * y);
  }
  f__setvieworg(200, 100);
  // Five rows of seven pixels, each padded to eight, plus the header: 44 bytes. The origin was
  // moved onto the picture, so it is read from view (0, 0).
  std::vector<std::uint8_t> block(static_cast<std::size_t>(f__imagesize(0, 0, 6, 4)));
  f__getimage(0, 0, 6, 4, block.data());
  f__setvieworg(0, 0);
  f__putimage(300, 300, block.data(), TOVI_GPSET);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) EXPECT_EQ(px(300 + x, 300 + y), 1 + x + 7 * y);
  }

  // Clipped: only the part inside the region is written.
  f__setcliprgn(402, 0, 639, 401);
  f__putimage(400, 400, block.data(), TOVI_GPSET);
  EXPECT_EQ(px(401, 400), 0);
  // Clipping drops the first two columns but does not shift the rest: column 2 of row 0 holds 3
  // and column 2 of row 1 holds 10, each at its own place.
  EXPECT_EQ(px(402, 400), 3);
  EXPECT_EQ(px(402, 401), 10);
  EXPECT_EQ(px(402, 402), 0);

  // Pixels read off the page come back as 0.
  f__getimage(-1, -1, 0, 0, block.data());
  // The block is 2 x 2 with just its last pixel on the page. Byte 4 is the second pixel of the
  // upper row because of the pair swap, and lies above the page.
  EXPECT_EQ(block[0], 2);
  EXPECT_EQ(block[4], 0);
}

// Blocks of every shape and place, partly or wholly off the page, read as
// the page's pixels one by one: each in-page pixel at its swapped place,
// everything else 0.
TEST_F(DisplayTest, GetImageOfAnyRectangleHoldsThePagePixelByPixel) {
  tovi_videoconfig config{};
  ASSERT_EQ(f__getvideoconfig(&config), &config);
  const int width = config.numxpixels;
  const int height = config.numypixels;
  // A page of distinct-looking pixels, put as one block.
  std::vector<std::uint8_t> whole(static_cast<std::size_t>(f__imagesize(0, 0, static_cast<int16_t>(width - 1),
                                                                        static_cast<int16_t>(height - 1))));
  // Writes the header by hand, low byte first: width 640 is 0x80, 0x02.
  whole[0] = static_cast<std::uint8_t>(width & 0xFF);
  whole[1] = static_cast<std::uint8_t>(width >> 8);
  whole[2] = static_cast<std::uint8_t>(height & 0xFF);
  whole[3] = static_cast<std::uint8_t>(height >> 8);
  // The factor 37 alone repeats every 256 bytes, which would make every second row of 640
  // identical. The slowly growing i / 1031 breaks that, so reading from a wrong row shows up.
  for (std::size_t i = 4; i < whole.size(); ++i) whole[i] = static_cast<std::uint8_t>(i * 37 + i / 1031);
  f__putimage(0, 0, whole.data(), TOVI_GPSET);
  // Positions before, on and past both edges, combined with odd and even widths, give blocks that
  // are wholly inside, cut on one or two sides, or wholly off the page.
  const int xs[] = {-9, -1, 0, 1, width / 2, width - 2, width - 1, width, width + 5};
  const int ys[] = {-3, 0, 1, height / 2, height - 1, height, height + 2};
  const int sizes[] = {1, 2, 3, 8};
  for (const int x : xs) {
    for (const int y : ys) {
      for (const int w : sizes) {
        for (const int h : {1, 3}) {
          const auto x2 = static_cast<int16_t>(x + w - 1);
          const auto y2 = static_cast<int16_t>(y + h - 1);
          std::vector<std::uint8_t> block(static_cast<std::size_t>(
              f__imagesize(static_cast<int16_t>(x), static_cast<int16_t>(y), x2, y2)), 0xEE);
          f__getimage(static_cast<int16_t>(x), static_cast<int16_t>(y), x2, y2, block.data());
          // Rounds the row length up to even: width 3 takes 4 bytes, width 8 stays 8.
          const int stride = (w + 1) / 2 * 2;
          for (int r = 0; r < h; ++r) {
            for (int c = 0; c < stride; ++c) {
              // False for the padding column as well as for pixels off the page; both must read as
              // 0 over the 0xEE filler.
              const bool on = c < w && x + c >= 0 && x + c < width && y + r >= 0 && y + r < height;
              // c ^ 1 exchanges the places within each byte pair: pixel 0 is stored at byte 1,
              // pixel 1 at byte 0, pixel 2 at byte 3.
              EXPECT_EQ(block[4 + static_cast<std::size_t>(r * stride + (c ^ 1))], on ? px(x + c, y + r) : 0)
                  << "block at " << x << "," << y << " of " << w << "x" << h << ", pixel " << c << "," << r;
            }
          }
        }
      }
    }
  }
}

TEST_F(DisplayTest, PutImageWithAnotherActionDrawsNothing) {
  // A valid 2 x 1 block in colour 7, so the action is the one thing to refuse and a wrongly drawn
  // pixel would be visible.
  const std::uint8_t block[] = {2, 0, 1, 0, 7, 7};
  f__putimage(0, 0, block, 2);
  EXPECT_EQ(f__grstatus(), -1);
  EXPECT_EQ(px(0, 0), 0);
  f__putimage(0, 0, nullptr, TOVI_GPSET);
  EXPECT_EQ(f__grstatus(), -1);
}

TEST_F(DisplayTest, PatternBitsPickTheirColoursAndNoColourIsTransparent) {
  f__setcolor(7);
  f__rectangle(TOVI_GFILLINTERIOR, 0, 0, 20, 5);
  // 10 x 2: row bytes even(ceil(10 / 8)) = 2, pair swapped.
  // Row 0: 1010 0000 01.. ; row 1: 1100 0000 00..
  const std::uint8_t block[] = {10, 0, 2, 0, 0x40, 0xA0, 0x00, 0xC0};
  // The last two arguments are the colour for clear bits and the colour for set bits. Row 0 has
  // bits 0, 2 and 9 set, which gives 4 there and 3 between them. The bits past the width of 10 are
  // not drawn.
  f__putpattern(1, 1, block, TOVI_GPSET, 3, 4);
  const int row0[10] = {4, 3, 4, 3, 3, 3, 3, 3, 3, 4};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(px(1 + x, 1), row0[x]) << x;
  EXPECT_EQ(px(11, 1), 7);

  // Drawn two rows further down, clear of the first pattern. Clear bits now leave the 7 of the
  // ground, where before they painted a background.
  f__putpattern(1, 3, block, TOVI_GPSET, static_cast<int16_t>(TOVI_NO_BACKGROUND), 5);
  const int row1[10] = {5, 7, 5, 7, 7, 7, 7, 7, 7, 5};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(px(1 + x, 3), row1[x]) << x;
  EXPECT_EQ(px(1, 4), 5);
  EXPECT_EQ(px(3, 4), 7);
}

TEST_F(DisplayTest, SixteenColourModePacksTwoPixelsAByte) {
  ASSERT_NE(f__setvideomode(18), 0);
  dot(0, 0, 1);
  dot(1, 0, 2);
  dot(2, 0, 0x13);  // 4 bits kept
  EXPECT_EQ(px(2, 0), 3);
  // Three pixels at 4 bits need two bytes, which is already even. The left pixel takes the high
  // half: 1, 2, 3 make 0x12, 0x30, and the pair swap stores 0x30 first.
  EXPECT_EQ(f__imagesize(0, 0, 2, 0), 4 + 2);
  std::uint8_t block[6] = {};
  f__getimage(0, 0, 2, 0, block);
  const std::uint8_t want[6] = {3, 0, 1, 0, 0x30, 0x12};
  EXPECT_EQ(std::memcmp(block, want, sizeof block), 0);
  f__putimage(10, 5, block, TOVI_GPSET);
  EXPECT_EQ(px(10, 5), 1);
  EXPECT_EQ(px(11, 5), 2);
  EXPECT_EQ(px(12, 5), 3);
  EXPECT_EQ(px(13, 5), 0);
}

// ---- page copies
// -----------------------------------------------------------------------------------------

TEST_F(DisplayTest, BitbltCopiesFromAnotherPageIntoTheActiveOne) {
  f__setactivepage(2);
  f__setcolor(9);
  f__rectangle(TOVI_GFILLINTERIOR, 10, 10, 19, 14);
  f__setactivepage(0);
  // The arguments are the source page, two corners on it, and the place for the upper left corner
  // on the active page. All 10 x 5 pixels arrive.
  EXPECT_EQ(f_gr_bitblt2(2, 10, 10, 19, 14, 10, 10), 0);
  EXPECT_EQ(lit(9).size(), 50u);
  EXPECT_EQ(px(10, 10), 9);
  EXPECT_EQ(px(19, 14), 9);

  // To another place, clipped.
  f__setcliprgn(0, 0, 104, 479);
  // The source corners are reversed, yet the copy still starts at (100, 200). The clip region ends
  // at x 104, so 5 of the 10 columns are written: 25 pixels.
  EXPECT_EQ(f_gr_bitblt2(2, 19, 14, 10, 10, 100, 200), 0);
  EXPECT_EQ(lit(9, 100, 200, 639, 479).size(), 25u);

  // Within one page, overlapping.
  f__setcliprgn(0, 0, 639, 479);
  // Source columns 10 to 19 land on 15 to 24. Together they cover 15 columns of 5 rows, so 75
  // pixels.
  EXPECT_EQ(f_gr_bitblt2(0, 10, 10, 19, 14, 15, 10), 0);
  EXPECT_EQ(lit(9, 0, 0, 99, 99).size(), 75u);

  EXPECT_EQ(f_gr_bitblt2(4, 0, 0, 1, 1, 0, 0), -1);
  EXPECT_EQ(f__grstatus(), -1);
}

// ---- draw log
// -----------------------------------------------------------------------------------------------

TEST_F(DisplayTest, DrawLogRecordsCallsWithTheirArguments) {
  // Drops what was recorded before, so that the log positions below start at 0.
  tovi_sim::clear_draw_log();
  f__setcolor(0x1234);
  f__moveto(-3, 4);
  f__lineto(5, 6);
  const tovi_xycoord pts[] = {pt(1, 2), pt(3, 4)};
  f__polygon(TOVI_GBORDER, pts, 2);
  const auto log = tovi_sim::draw_log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].call, "_setcolor");
  EXPECT_EQ(log[0].args, (std::vector<std::int32_t>{0x1234}));
  EXPECT_EQ(log[1].call, "_moveto");
  EXPECT_EQ(log[1].args, (std::vector<std::int32_t>{-3, 4}));
  EXPECT_EQ(log[2].call, "_lineto");
  EXPECT_EQ(log[3].call, "_polygon");
  // A polygon is logged as its control, the number of points, and then the coordinates in pairs.
  // The log keeps the full colour word, though drawing uses less of it.
  EXPECT_EQ(log[3].args, (std::vector<std::int32_t>{2, 2, 1, 2, 3, 4}));
  EXPECT_EQ(log[3].tick, tovi_sim::clock());
  // Colour words use their low 8 bits.
  EXPECT_EQ(px(1, 2), 0x34);
}

// Beyond its limit the log drops its oldest calls and keeps the order; a
// reused entry shows only its new call (no argument or text of the old one).
TEST_F(DisplayTest, DrawLogKeepsTheLatestCallsInOrder) {
  tovi_sim::clear_draw_log();
  const tovi_xycoord pts[] = {pt(1, 2), pt(3, 4), pt(5, 6), pt(7, 8), pt(9, 10), pt(11, 12)};
  f__polygon(TOVI_GBORDER, pts, 6);  // more arguments than most calls
  ASSERT_EQ(f__registerfonts("*.fon"), 1);
  // The number of movetos that the loop makes beyond the room left in the log.
  const std::size_t extra = 3;
  // i equals the position of the call since the log was cleared: the polygon was 0, the font call
  // 1, and the loop goes on from 2 up to the limit plus 2.
  for (std::size_t i = 2; i < tovi_sim::kDrawLogLimit + extra; ++i) {
    // Splits i over two arguments, since it might not fit an int16_t: 30001 becomes (1, 1). Each
    // moveto thus carries its own number.
    f__moveto(static_cast<int16_t>(i % 30000), static_cast<int16_t>(i / 30000));
  }
  f__polygon(TOVI_GBORDER, pts, 2);
  auto log = tovi_sim::draw_log();
  ASSERT_EQ(log.size(), tovi_sim::kDrawLogLimit);
  const auto moveto_args = [](std::size_t i) {
    return std::vector<std::int32_t>{static_cast<std::int32_t>(i % 30000),
                                     static_cast<std::int32_t>(i / 30000)};
  };
  EXPECT_EQ(log.front().call, "_moveto");
  // The limit plus 4 calls were made, so calls 0 to 3 are gone and the oldest one kept is number
  // 4, which is extra + 1.
  EXPECT_EQ(log.front().args, moveto_args(extra + 1));
  EXPECT_EQ(log.front().text, "");
  EXPECT_EQ(log[log.size() - 2].args, moveto_args(tovi_sim::kDrawLogLimit + extra - 1));
  EXPECT_EQ(log.back().call, "_polygon");
  EXPECT_EQ(log.back().args, (std::vector<std::int32_t>{2, 2, 1, 2, 3, 4}));

  // Cleared, the log starts over with the same records.
  tovi_sim::clear_draw_log();
  // After all those short calls the long polygon must again come back with its full 14 arguments,
  // and the moveto after it with just two.
  f__polygon(TOVI_GBORDER, pts, 6);
  f__registerfonts("*.fon");
  f__moveto(1, 2);
  log = tovi_sim::draw_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].args, (std::vector<std::int32_t>{2, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(log[1].call, "_registerfonts");
  EXPECT_EQ(log[1].text, "*.fon");
  EXPECT_EQ(log[2].args, (std::vector<std::int32_t>{1, 2}));
}

// ---- screenshots
// ------------------------------------------------------------------------------------------------

struct PngImage {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int color_type = 0;
  std::vector<png_color> palette;
  // Palette indexes, one byte per pixel and row after row, so (x, y) is at y * width + x.
  std::vector<std::uint8_t> pixels;
};

// Reads a whole PNG into *out and returns false if the file cannot be opened or libpng reports an
// error. It keeps one byte per pixel, so the pixels are complete for 8 bit palette images; callers
// can check bit_depth and color_type.
bool read_png(const std::string& path, PngImage* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, where setjmp then returns non-zero. Reader and
  // file are released on this path too.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // No conversion is asked for, so bit depth, colour type and indexes are those stored in the
  // file.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  out->bit_depth = png_get_bit_depth(png, info);
  out->color_type = png_get_color_type(png, info);
  png_colorp colors = nullptr;
  int count = 0;
  // The palette, like the rows below, belongs to the libpng structures, so both are copied before
  // those are destroyed.
  if (png_get_PLTE(png, info, &colors, &count) != 0) out->palette.assign(colors, colors + count);
  png_bytepp rows = png_get_rows(png, info);
  out->pixels.clear();
  for (int y = 0; y < out->height; ++y) {
    out->pixels.insert(out->pixels.end(), rows[y], rows[y] + out->width);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

class ScreenshotTest : public DisplayTest {
 protected:
  // Removing a file that does not exist is no error, so a test that writes no picture needs no
  // special case.
  void TearDown() override { std::filesystem::remove(path_); }
  // The process id keeps test processes that run at the same time from sharing a file.
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("display_test_" + std::to_string(::getpid()) + ".png"))
                          .string();
};

TEST_F(ScreenshotTest, VisualPageReadsBackIdentical) {
  tovi_sim::set_unit_type(tovi_sim::kUnitXga);
  // The fixture has already set a mode on the default unit. The new unit size takes effect with a
  // mode set after it, which gives the 1024 x 768 page.
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  std::vector<std::uint32_t> pal(256);
  // Red rises, green falls and blue climbs at a quarter of the pace, so exchanged channels would
  // not match. Entry 200 has red 8, green 55 and blue 50.
  for (std::uint32_t i = 0; i < 256; ++i)
    pal[i] = (i & 63) | ((63 - (i & 63)) << 8) | (i >> 2) << 16;
  f__remapallpalette(pal.data());
  f__setcolor(200);
  f__ellipse(TOVI_GFILLINTERIOR, 0, 0, 1023, 767);
  f__setcolor(17);
  f__moveto(0, 767);
  f__lineto(1023, 0);
  f__setactivepage(1);  // drawing elsewhere does not show
  f__setcolor(5);
  f__rectangle(TOVI_GFILLINTERIOR, 0, 0, 1023, 767);

  std::string error;
  ASSERT_TRUE(tovi_sim::save_screenshot(path_, &error)) << error;
  PngImage img;
  ASSERT_TRUE(read_png(path_, &img));
  EXPECT_EQ(img.width, 1024);
  EXPECT_EQ(img.height, 768);
  EXPECT_EQ(img.bit_depth, 8);
  EXPECT_EQ(img.color_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(img.palette.size(), 256u);
  // Widens 6 bits to 8 by repeating the top two bits at the bottom, so that 63 becomes 252 + 3 =
  // 255 and 0 stays 0. The mask drops the channels above the wanted one.
  auto widen = [](std::uint32_t v) { return static_cast<int>((v & 63) << 2 | (v & 63) >> 4); };
  for (std::uint32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(img.palette[i].red, widen(pal[i])) << i;
    EXPECT_EQ(img.palette[i].green, widen(pal[i] >> 8)) << i;
    EXPECT_EQ(img.palette[i].blue, widen(pal[i] >> 16)) << i;
  }
  EXPECT_EQ(img.palette[63].red, 255);
  // Counts the differences instead of expecting on each pixel, which could print up to 786432
  // failures.
  std::size_t differ = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      if (img.pixels[static_cast<std::size_t>(y) * 1024 + x] != tovi_sim::visual_pixel(x, y)) {
        ++differ;
      }
    }
  }
  EXPECT_EQ(differ, 0u);
  // The lower left corner is the start of the line and lies outside the ellipse.
  EXPECT_EQ(img.pixels[767 * 1024], 17);
  EXPECT_EQ(img.pixels[384 * 1024 + 100], 200);
}

TEST_F(ScreenshotTest, VgaLayoutOnXgaShotsThe640x480Page) {
  tovi_sim::set_unit_type(tovi_sim::kUnitXga);
  // As with the unit type, the layout switch needs the mode set after it to change the page size.
  f_crt_chgdspsize(1);
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  std::string error;
  ASSERT_TRUE(tovi_sim::save_screenshot(path_, &error)) << error;
  PngImage img;
  ASSERT_TRUE(read_png(path_, &img));
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 480);
}

TEST_F(ScreenshotTest, UnwritablePathIsReported) {
  std::string error;
  EXPECT_FALSE(tovi_sim::save_screenshot("/nonexistent-dir/x.png", &error));
  // The message must name the path, so the caller can tell which file failed.
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

TEST_F(ScreenshotTest, ConsoleShowsAsThePicture) {
  f__setvideomode(TOVI_VIDEO_TEXT);
  f_printf("HELLO\n");
  std::string error;
  ASSERT_TRUE(tovi_sim::save_screenshot(path_, &error)) << error;
  PngImage img;
  ASSERT_TRUE(read_png(path_, &img));
  EXPECT_EQ(img.width, 640);
  // Shows the 80 x 30 text grid as a picture of 640 x 480, which is 8 x 16 pixels per character.
  EXPECT_EQ(img.height, 480);
  ASSERT_EQ(img.palette.size(), 256u);
  // Light text on a dark ground in the colours of the palette.
  std::size_t ink = 0;
  for (std::uint8_t p : img.pixels) {
    const png_color c = img.palette[p];
    // Counts a pixel as text if its channels add up to more than 600 of the possible 765. The low
    // bound of 20 checks that text was drawn without depending on the shape of the letters.
    if (c.red + c.green + c.blue > 600) ++ink;
  }
  EXPECT_GT(ink, 20u) << "the console text is drawn";
  // The last pixel of the picture, at the lower right, stands for the empty ground and must be
  // pure black.
  const png_color ground = img.palette[img.pixels[479 * 640 + 639]];
  EXPECT_EQ(ground.red + ground.green + ground.blue, 0);
}

}  // namespace
