// Tests of the graphics output layer against the simulated display: pixels of
// the figures, the attributes handed to the platform, the attribute maps and
// the data-field operations.
#include "base/graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "base/data_field_record.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "support/figure_calls.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// A pixel nothing has drawn on reads 0 after a reset, so the ink has to be another number for the
// pixel checks to tell the two apart.
constexpr int kBlank = 0;
constexpr int kInk = 5;

// Each case starts on a reset display in graphics mode, with line and paint both in kInk and a
// solid fill. A case that has to tell outline from fill sets two different colours itself.
class GraphicsTest : public ::testing::Test {
 protected:
  // The old state is saved before any setter changes draw_state, so TearDown restores the right
  // values even if the video mode assertion ends the setup early. The draw log is cleared last
  // because the cases count calls and read them by position.
  void SetUp() override {
    saved_state_ = draw_state;
    saved_width_ = ScreenWidth;
    saved_height_ = ScreenHeight;
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    set_line_type(1);
    set_line_color(kInk);
    set_paint_color(kInk);
    set_paint_style(kPaintSolid);
    set_mtext_dir(0);
    tovi_sim::clear_draw_log();
  }
  // The drawing state, the maps and the screen size as the case found them
  // (the arc records of other tests follow the arc mode).
  void TearDown() override {
    // This puts back the program's own records and sends nothing to the display; the next SetUp
    // resets that.
    draw_state = saved_state_;
    reset_color_maps();
    reset_style_maps();
    ScreenWidth = saved_width_;
    ScreenHeight = saved_height_;
  }

  // Reads page 0, whichever page is active. A case that changes the active page must go back to
  // page 0 before it draws what it wants to check.
  static int px(int x, int y) { return tovi_sim::pixel(0, x, y); }

  // The draw-log entries of one call, oldest first.
  static std::vector<tovi_sim::DrawCall> calls(const std::string& name) {
    // The entries are copied, so a result stays valid after the log is cleared. With no matching
    // call the result is empty: at(0) then throws and fails the case, while back() needs at least
    // one entry.
    std::vector<tovi_sim::DrawCall> out;
    for (const auto& c : tovi_sim::draw_log()) {
      if (c.call == name) out.push_back(c);
    }
    return out;
  }

  DrawState saved_state_{};
  std::int32_t saved_width_ = 0;
  std::int32_t saved_height_ = 0;
};

// ---- fill styles and patterns ----

// Fills the rectangle (8,8)-(31,23) and checks its inside against the mask:
// row y mod 8, bit 7 leftmost (x mod 8 == 0), unset bits untouched.
void expect_masked_fill(const std::array<std::uint8_t, 8>& mask) {
  // The rectangle spans three mask widths and two mask heights. The loops leave out its edge,
  // because the border is drawn solid and would not show the mask. The area must still be blank
  // before the call, or unset bits would not read kBlank.
  fill_polygon4({8, 8}, {31, 8}, {31, 23}, {8, 23});
  for (int y = 9; y <= 22; ++y) {
    for (int x = 9; x <= 30; ++x) {
      // With row byte 0x11, x = 11 gives 11 % 8 = 3 and a shift of 4, which leaves bit value 1, so
      // the dot is set. x = 12 shifts by 3 and gives 0, so the dot stays blank.
      const bool set = (mask[y % 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(tovi_sim::pixel(0, x, y), set ? kInk : kBlank) << "at " << x << "," << y;
    }
  }
}

// The type is chosen while another style is in force, so it has to be kept and handed over when
// the pattern style is set. The next case takes the two steps in the opposite order.
TEST_F(GraphicsTest, PatternStyleAfterPaintTypeZeroFillsWithItsMask) {
  set_paint_type(0);
  set_paint_style(kPaintPattern);
  expect_masked_fill({0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88});
}

TEST_F(GraphicsTest, PaintTypeUnderPatternStyleAppliesAtOnce) {
  set_paint_style(kPaintPattern);
  set_paint_type(12);  // table entry 14
  // Setting the style may log a mask of its own, so the last entry is the one that belongs to the
  // new type.
  const auto masks = calls("_setfillmask");
  ASSERT_FALSE(masks.empty());
  EXPECT_EQ(masks.back().args,
            (std::vector<std::int32_t>{0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}));
  expect_masked_fill({0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33});
}

TEST_F(GraphicsTest, PaintTypeOutsideTheTableKeepsThePattern) {
  set_paint_type(2);  // table entry 4: 22 22 FF 22 ...
  // Types run two behind the table entries, so -1 and -2 would land on entries 1 and 0, yet they
  // are refused too. The return value is the argument either way and does not tell whether the
  // type was taken; the fill below does.
  for (std::int16_t bad : {15, 16, -1, -2, 200}) {
    EXPECT_EQ(set_paint_type(bad), bad);
  }
  set_paint_style(kPaintPattern);
  expect_masked_fill({0x22, 0x22, 0xFF, 0x22, 0x22, 0x22, 0xFF, 0x22});
}

TEST_F(GraphicsTest, PaintPatternIsCopiedAndAppliedUnderPatternStyle) {
  set_paint_style(kPaintPattern);
  std::uint8_t user[8] = {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F};
  EXPECT_EQ(set_paint_pattern(user), 0);
  // Row 16 is the one checked row that uses byte 0. It would come out blank if the fill still read
  // the caller's buffer.
  user[0] = 0;  // the caller's buffer may change afterwards
  expect_masked_fill({0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F});
}

TEST_F(GraphicsTest, PaintStyleChoosesTheFillMask) {
  struct Case {
    std::int32_t style;
    int inside;  // pixel inside a filled circle
  };
  // 0 and 2 give the default mask (nothing drawn); 5 is only stored, so the
  // solid mask of the style set before it stays.
  const Case cases[] = {{1, kInk}, {0, kBlank}, {2, kBlank}, {5, kInk}};
  // Each round resets the display so that the centre dot of the circle starts blank.
  for (const Case& c : cases) {
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    // A solid pattern is stored so that styles 0 and 2 would ink the centre if they wrongly used
    // it.
    set_paint_type(14);  // solid pattern, used by style 3 only
    // The starting style is chosen to give the opposite result where a change is expected: style 1
    // starts from 0, and styles 0 and 2 start from solid. Style 5 starts from solid and has to
    // leave it in place.
    set_paint_style(c.style == 1 ? 0 : 1);
    EXPECT_EQ(set_paint_style(c.style), c.style);
    EXPECT_EQ(draw_state.paint_style, c.style);
    fill_pie({100, 100}, {120, 100}, {120, 100}, 20, 0, 0);
    EXPECT_EQ(px(100, 100), c.inside) << "style " << c.style;
  }
}

// ---- line styles ----

TEST_F(GraphicsTest, LineTypesGiveTheirMasks) {
  // Types 1 to 5 have a mask, and a type outside that range gives mask 0. The mask is both
  // returned and handed to the platform, so both are compared.
  const std::pair<std::int16_t, int> cases[] = {{1, 0xFFFF}, {2, 0xFF00}, {3, 0xF0F0}, {4, 0xFE38},
                                                {5, 0xFCCC}, {0, 0},      {6, 0},      {-1, 0}};
  for (const auto& [type, mask] : cases) {
    EXPECT_EQ(set_line_type(type), mask) << "type " << type;
    EXPECT_EQ(calls("_setlinestyle").back().args.at(0), mask);
  }
  EXPECT_EQ(set_user_line_style(0x1234), 0x1234);
  EXPECT_EQ(calls("_setlinestyle").back().args.at(0), 0x1234);
}

TEST_F(GraphicsTest, FilledFiguresDrawSolidAndRestoreTheLineStyle) {
  // Mask 0xF0F0 leaves gaps of four dots. An outline drawn with it would let the triangle's flood
  // fill run out, which is why the figures switch to a solid line and back. The restored style
  // must show in draw_state and in the last platform call.
  set_line_type(3);
  fill_triangle({10, 10}, {60, 10}, {10, 60});
  fill_polygon4({100, 10}, {140, 20}, {120, 60}, {90, 30});
  EXPECT_EQ(draw_state.line_style, 0xF0F0);
  EXPECT_EQ(calls("_setlinestyle").back().args.at(0), 0xF0F0);
  // The outlines were solid: every dot of the triangle's top edge is set.
  for (int x = 10; x <= 60; ++x) ASSERT_EQ(px(x, 10), kInk) << x;
}

// ---- figures ----

TEST_F(GraphicsTest, FillPolygon4DrawsAnAxisRectangleInEitherOrder) {
  // The same rectangle is given from different starting corners and in both directions. The
  // platform must get the upper left and lower right corners, 10,10 and 50,40, each time.
  const std::array<GrPoint, 4> orders[] = {
      {{{10, 10}, {50, 10}, {50, 40}, {10, 40}}},
      {{{50, 40}, {10, 40}, {10, 10}, {50, 10}}},
      {{{10, 10}, {10, 40}, {50, 40}, {50, 10}}},  // vertical side first
  };
  for (const auto& p : orders) {
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    tovi_sim::clear_draw_log();
    fill_polygon4(p[0], p[1], p[2], p[3]);
    const auto rects = calls("_rectangle");
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].args, (std::vector<std::int32_t>{TOVI_GFILLINTERIOR, 10, 10, 50, 40}));
    EXPECT_EQ(rects[1].args, (std::vector<std::int32_t>{TOVI_GBORDER, 10, 10, 50, 40}));
    // An axis rectangle must not take the outline-and-flood path that other shapes use.
    EXPECT_TRUE(calls("_polygon").empty());
    for (auto [x, y] : {std::pair{10, 10}, {50, 40}, {50, 10}, {10, 40}, {30, 25}}) {
      EXPECT_EQ(px(x, y), kInk) << x << "," << y;
    }
    // These dots lie one step outside the left, right, top and bottom sides.
    for (auto [x, y] : {std::pair{9, 10}, {51, 40}, {30, 9}, {30, 41}}) {
      EXPECT_EQ(px(x, y), kBlank) << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, FillPolygon4OtherShapesOutlineAndFloodFromTheDiagonal) {
  // A diamond: outline, then flood from the middle of points 1 and 3.
  fill_polygon4({100, 50}, {150, 100}, {100, 150}, {50, 100});
  ASSERT_EQ(calls("_polygon").size(), 1u);
  const auto floods = calls("_floodfill");
  ASSERT_EQ(floods.size(), 1u);
  // The seed is the middle of (100,50) and (100,150), which is (100,100). The flood stops at kInk,
  // the colour of the outline.
  EXPECT_EQ(floods[0].args, (std::vector<std::int32_t>{100, 100, kInk}));
  EXPECT_EQ(px(100, 100), kInk);
  EXPECT_EQ(px(70, 100), kInk);
  // This dot and the next lie inside the diamond's bounding box but outside its sides, so they
  // would be inked by a leaking flood or by a plain rectangle fill.
  EXPECT_EQ(px(60, 60), kBlank);
  EXPECT_EQ(px(140, 140), kBlank);
}

TEST_F(GraphicsTest, FillTriangleFloodsFromTheCentroid) {
  // The seed is the mean of the corners: x is 90 / 3 = 30 and y is 91 / 3 = 30 with the remainder
  // dropped. The 71 is there to bring that remainder in.
  fill_triangle({10, 10}, {70, 10}, {10, 71});
  const auto floods = calls("_floodfill");
  ASSERT_EQ(floods.size(), 1u);
  EXPECT_EQ(floods[0].args, (std::vector<std::int32_t>{30, 30, kInk}));
  EXPECT_EQ(px(20, 20), kInk);
  EXPECT_EQ(px(60, 60), kBlank);
}

TEST_F(GraphicsTest, FillPieWholeCircleCases) {
  struct Case {
    std::int32_t a0, a1;
    bool whole;
  };
  // Angles are in tenths of a degree. Equal angles, or angles at least 3600 apart in either
  // direction, mean a whole circle. 100 to 3699 is 3599 apart and stays a pie.
  const Case cases[] = {{0, 3600, true}, {900, 900, true}, {3600, 0, true},
                        {0, 4000, true}, {0, 900, false},  {100, 3699, false}};
  for (const Case& c : cases) {
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    tovi_sim::clear_draw_log();
    // Start at the right (angle 0), end at the top (angle 90 degrees).
    fill_pie({100, 100}, {140, 100}, {100, 60}, 40, c.a0, c.a1);
    SCOPED_TRACE(testing::Message() << c.a0 << " to " << c.a1);
    if (c.whole) {
      ASSERT_EQ(calls("_ellipse").size(), 1u);
      EXPECT_EQ(calls("_ellipse")[0].args,
                (std::vector<std::int32_t>{TOVI_GFILLINTERIOR, 60, 60, 140, 140}));
      EXPECT_TRUE(calls("_pie").empty());
      for (auto [x, y] : {std::pair{115, 85}, {85, 85}, {85, 115}, {115, 115}}) {
        EXPECT_EQ(px(x, y), kInk) << x << "," << y;
      }
    } else {
      ASSERT_EQ(calls("_pie").size(), 1u);
      EXPECT_EQ(calls("_pie")[0].args, (std::vector<std::int32_t>{TOVI_GFILLINTERIOR, 60, 60, 140,
                                                                  140, 140, 100, 100, 60}));
      // Counter-clockwise on screen from the right to the top: the upper right.
      EXPECT_EQ(px(115, 85), kInk);
      EXPECT_EQ(px(85, 115), kBlank);
    }
  }
}

TEST_F(GraphicsTest, EllipticFiguresUseBothRadii) {
  // The box is the centre plus and minus each radius: 200 ± 60 gives 140 and 260, 100 ± 30 gives
  // 70 and 130.
  fill_pie2({200, 100}, {260, 100}, {260, 100}, 60, 30, 0, 0);
  draw_arc2({200, 300}, {260, 300}, {200, 270}, 60, 30, 0, 900);
  draw_pie2({400, 300}, {460, 300}, {400, 270}, 60, 30);
  EXPECT_EQ(calls("_ellipse").at(0).args,
            (std::vector<std::int32_t>{TOVI_GFILLINTERIOR, 140, 70, 260, 130}));
  EXPECT_EQ(calls("_arc").at(0).args,
            (std::vector<std::int32_t>{140, 270, 260, 330, 260, 300, 200, 270}));
  EXPECT_EQ(calls("_pie").at(0).args,
            (std::vector<std::int32_t>{TOVI_GBORDER, 340, 270, 460, 330, 460, 300, 400, 270}));
  // This dot is 55 from the centre, inside the wide radius but beyond the narrow one. The dot at y
  // = 65 is 35 above the centre and would be inked if the wide radius were used for both
  // directions.
  EXPECT_EQ(px(255, 100), kInk);
  EXPECT_EQ(px(200, 65), kBlank);
}

// A corner or text origin past the 16-bit range stays at the range's end,
// off every screen, instead of wrapping round onto the screen's other side.
TEST_F(GraphicsTest, FarCornersStayAtTheEndOfTheRange) {
  const qvtest::FigureCase cases[] = {
      {"filled ellipse right",
       [] {
         // The right side is 32000 + 1000 = 33000 and is held at 32767. Cut to 16 bits it would
         // become -32536, on the far left.
         fill_pie2({32000, 100}, {0, 0}, {0, 0}, 1000, 50, 0, 0);
       },
       "_ellipse",
       {TOVI_GFILLINTERIOR, 31000, 50, INT16_MAX, 150}},
      {"filled pie left",
       [] {
         // The start and end points are four different small numbers, so a swapped or altered
         // argument shows. Only the corners of the box are limited.
         fill_pie2({-32000, 100}, {1, 2}, {3, 4}, 1000, 50, 0, 900);
       },
       "_pie",
       {TOVI_GFILLINTERIOR, INT16_MIN, 50, -31000, 150, 1, 2, 3, 4}},
      {"pie outline down",
       [] {
         draw_pie2({100, 32000}, {1, 2}, {3, 4}, 50, 1000);
       },
       "_pie",
       {TOVI_GBORDER, 50, 31000, 150, INT16_MAX, 1, 2, 3, 4}},
      {"arc up",
       [] {
         draw_arc2({100, -32000}, {1, 2}, {3, 4}, 50, 1000, 0, 900);
       },
       "_arc",
       {50, INT16_MIN, 150, -31000, 1, 2, 3, 4}},
      {"circle outline",
       [] {
         // x runs from 32767 - 32767 = 0 to 65534, held at 32767. y runs from -65535, held at
         // -32768, to -1.
         draw_arc({32767, -32768}, {0, 0}, {0, 0}, 32767, 0, 0);
       },
       "_ellipse",
       {TOVI_GBORDER, 0, INT16_MIN, INT16_MAX, -1}},
      {"text origin down",
       [] {
         set_mtext_dir(2);
         // Direction 2 adds 16 to y, so 32760 becomes 32776 and is held at 32767. Direction 0
         // below subtracts 16 and meets the other end of the range.
         mtext_moveto(100, 32760);
       },
       "_moveto",
       {100, INT16_MAX}},
      {"text origin up",
       [] {
         set_mtext_dir(0);
         mtext_moveto(100, -32760);
       },
       "_moveto",
       {100, INT16_MIN}},
  };
  qvtest::expect_figure_calls(cases);
}

TEST_F(GraphicsTest, ArcsAndPieOutlinesUseTheLineColour) {
  // Line and paint colours differ here, so an outline drawn in the paint colour would read 3
  // instead of 9.
  set_line_color(9);
  set_paint_color(3);
  draw_arc({100, 100}, {130, 100}, {100, 70}, 30, 450, 450);  // whole circle
  draw_pie({300, 100}, {330, 100}, {300, 70}, 30);
  draw_arc({100, 300}, {130, 300}, {100, 270}, 30, 0, 900);
  EXPECT_EQ(calls("_ellipse").at(0).args,
            (std::vector<std::int32_t>{TOVI_GBORDER, 70, 70, 130, 130}));
  EXPECT_EQ(px(130, 100), 9);
  EXPECT_EQ(px(70, 100), 9);
  EXPECT_EQ(px(100, 100), kBlank);
  EXPECT_EQ(px(300, 100), 9);      // the pie's radii meet at the centre
  EXPECT_EQ(px(100, 270), 9);      // the arc's end
  EXPECT_EQ(px(70, 300), kBlank);  // not on the quarter arc
}

TEST_F(GraphicsTest, PolylineOfOnePointDrawsThatPoint) {
  // A move alone sets no dot. The polyline first draws a line to its own starting point, and that
  // gives a single point its dot.
  const GrPoint one[] = {{20, 30}};
  draw_polyline(1, one);
  EXPECT_EQ(px(20, 30), kInk);
  EXPECT_EQ(px(21, 30), kBlank);
  EXPECT_EQ(px(20, 31), kBlank);
}

TEST_F(GraphicsTest, PolylineRunsThroughEveryPointInTheLineColour) {
  set_line_color(7);
  const GrPoint pts[] = {{10, 10}, {30, 10}, {30, 20}};
  draw_polyline(3, pts);
  const auto moves = calls("_moveto");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].args, (std::vector<std::int32_t>{10, 10}));
  EXPECT_EQ(calls("_lineto").size(), 3u);  // the first point again, then the others
  EXPECT_EQ(px(10, 10), 7);
  EXPECT_EQ(px(20, 10), 7);
  EXPECT_EQ(px(30, 20), 7);
  EXPECT_EQ(px(20, 15), kBlank);

  // A count of zero or less must leave the log empty, without even a move or a colour change.
  tovi_sim::clear_draw_log();
  draw_polyline(0, pts);
  draw_polyline(-3, pts);
  EXPECT_TRUE(tovi_sim::draw_log().empty());
}

TEST_F(GraphicsTest, PaintAreaFloodsUpToTheBorderColour) {
  set_line_color(9);
  // A polyline does not close itself, so the first corner is repeated. Without it the left side
  // would be open and the flood would escape.
  const GrPoint box[] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}};
  draw_polyline(5, box);
  set_paint_color(3);
  EXPECT_EQ(paint_area(9, 0, 20, 20), 0);
  EXPECT_EQ(px(25, 25), 3);
  EXPECT_EQ(px(10, 25), 9);
  EXPECT_EQ(px(45, 25), kBlank);
}

// ---- vector texts ----

TEST_F(GraphicsTest, TextOriginMovesAgainstTheTextDirection) {
  struct Case {
    std::int16_t dir;
    std::vector<std::int32_t> vector;  // _setgtextvector
    std::vector<std::int32_t> moved;   // _moveto for (100, 200)
  };
  // The origin shifts 16 dots at right angles to the run of the text: for a vector (vx, vy) it
  // moves to (x - 16 * vy, y - 16 * vx). Direction 1 has vector (0, 1), so (100, 200) becomes (84,
  // 200).
  const Case cases[] = {{0, {1, 0}, {100, 184}},
                        {1, {0, 1}, {84, 200}},
                        {2, {-1, 0}, {100, 216}},
                        {3, {0, -1}, {116, 200}}};
  for (const Case& c : cases) {
    tovi_sim::clear_draw_log();
    EXPECT_EQ(set_mtext_dir(c.dir), c.dir);
    ASSERT_EQ(calls("_setgtextvector").size(), 1u);
    EXPECT_EQ(calls("_setgtextvector")[0].args, c.vector);
    mtext_moveto(100, 200);
    EXPECT_EQ(calls("_moveto").at(0).args, c.moved);
  }
  // Other directions are stored only; the origin stays.
  tovi_sim::clear_draw_log();
  // Direction 3 was in force before this, with a shift of 16 in x. That shift must go, although
  // the platform is not given a new vector.
  set_mtext_dir(7);
  EXPECT_TRUE(calls("_setgtextvector").empty());
  mtext_moveto(100, 200);
  EXPECT_EQ(calls("_moveto").at(0).args, (std::vector<std::int32_t>{100, 200}));
}

TEST_F(GraphicsTest, VectorTextUsesTheTextColour) {
  set_mtext_color(12);
  // The line colour is set after the text colour, so text drawn in whatever colour was set last
  // would come out in 3.
  set_line_color(3);
  mtext_out("AB");
  const auto texts = calls("_outgtext");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "AB");
  EXPECT_EQ(calls("_setcolor").back().args.at(0), 12);
}

// ---- pages, clip, arc mode, maps ----

TEST_F(GraphicsTest, PagesAndClipRegion) {
  // Two different page numbers are used so that a mix-up of active and visual page shows.
  EXPECT_EQ(set_active_page(2), 0);
  EXPECT_EQ(set_visual_page(1), 0);
  EXPECT_EQ(tovi_sim::active_page(), 2);
  EXPECT_EQ(tovi_sim::visual_page(), 1);

  ScreenWidth = 320;
  ScreenHeight = 240;
  set_full_cliprgn();
  // The corners of the clip region are inclusive, so a width of 320 ends at 319.
  EXPECT_EQ(calls("_setcliprgn").back().args, (std::vector<std::int32_t>{0, 0, 319, 239}));
  // px reads page 0, so drawing has to return there. The line then crosses the right edge of the
  // clip region and must stop at 319.
  set_active_page(0);
  const GrPoint line[] = {{300, 100}, {400, 100}};
  draw_polyline(2, line);
  EXPECT_EQ(px(319, 100), kInk);
  EXPECT_EQ(px(320, 100), kBlank);
}

TEST_F(GraphicsTest, ArcModeFollowsTheDisplayType) {
  const std::pair<std::uint16_t, int> cases[] = {
      {tovi_sim::kUnitVga, 1}, {tovi_sim::kUnitXga, 1}, {0x0021, 2}, {0x0005, 2}, {0x0024, 1}};
  for (const auto& [type, mode] : cases) {
    // The unit type has to be set first because init_arc_mode derives the mode from it. The mode
    // is both returned and kept in draw_state.
    tovi_sim::set_unit_type(type);
    EXPECT_EQ(init_arc_mode(), mode) << std::hex << type;
    EXPECT_EQ(draw_state.arc_mode, mode);
  }
}

TEST_F(GraphicsTest, MapsGoBackToIdentity) {
  // The colour maps are spoiled at different places, among them the first and last entry, so a
  // reset that skips a map or stops short is noticed.
  lcolr_map[3] = 200;
  pcolr_map[0] = 1;
  ccolr_map[255] = 0;
  mcolr_map[128] = 7;
  catr_map[2] = 9;
  ltype_map[4] = 0;
  EXPECT_EQ(reset_color_maps(), 0);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(lcolr_map[i], i);
    ASSERT_EQ(pcolr_map[i], i);
    ASSERT_EQ(ccolr_map[i], i);
    ASSERT_EQ(mcolr_map[i], i);
  }
  EXPECT_EQ(catr_map[2], 9);  // only the colour maps
  EXPECT_EQ(reset_style_maps(), 0);
  EXPECT_EQ(catr_map, (std::array<std::uint8_t, 4>{0, 1, 2, 3}));
  // Line types count from 1, so entry i of this map goes back to i + 1, unlike the other maps.
  EXPECT_EQ(ltype_map, (std::array<std::uint8_t, 5>{1, 2, 3, 4, 5}));
  // The second argument comes back unchanged; the first has no effect on it.
  EXPECT_EQ(identity_hook(77, -5), -5);
}

// ---- data fields ----

class DataFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two fields share the cell a_ with one of b_ between them, so finding the second field of a_
    // means skipping a field that does not match.
    fields_[0] = field(&a_, 10, 20);
    fields_[1] = field(&b_, 30, 40);
    fields_[2] = field(&a_, 50, 60);
    fields_[3] = DataField{};         // end of the array
    fields_[4] = field(&a_, 70, 80);  // beyond the end: never found
    ctx_.fields = fields_;
    // The fields are those of the operated screen, the only one.
    row_.field_ctx = &ctx_;
    ScreenList = &row_;
    Max_Op_Sc = 1;
    op_scrn = 0;
  }
  void TearDown() override {
    // The list points into this fixture, which is destroyed after the case, so the global must not
    // keep the address.
    ScreenList = nullptr;
    Max_Op_Sc = 0;
  }

  // These values, together with the zeros of the fields not set here, are the old values the
  // AttrCase table expects. A change here needs the same change there.
  static DataField field(const void* cell, std::int16_t x, std::int16_t y) {
    DataField f{};
    f.value_cell = cell;
    f.x = x;
    f.y = y;
    f.size = 8;
    f.color = 4;
    f.back_color = 6;
    f.cursor_pos = -1;
    return f;
  }

  int a_ = 0;
  int b_ = 0;
  DataField fields_[5];
  FieldCtx ctx_{};
  ScreenListRow row_{};
};

TEST_F(DataFieldTest, ShowFindsTheNthFieldOfACell) {
  // The number counts from 0 among the fields of that cell, so 1 picks fields_[2]. A last argument
  // of 0 hides the field and a nonzero one shows it.
  EXPECT_EQ(data_field_show(&a_, 1, 0), 0);
  EXPECT_EQ(fields_[2].attr, kFieldHidden);
  EXPECT_EQ(fields_[0].attr, 0);
  fields_[2].attr |= 0x03;
  EXPECT_EQ(data_field_show(&a_, 1, 5), 0);
  EXPECT_EQ(fields_[2].attr, 0x03);  // only bit 7 cleared

  EXPECT_EQ(data_field_show(&b_, 0, 0), 0);
  EXPECT_EQ(fields_[1].attr, kFieldHidden);
  EXPECT_EQ(data_field_show(&a_, 2, 0), -2);  // the third lies beyond the end
  EXPECT_EQ(fields_[4].attr, 0);
  EXPECT_EQ(data_field_show(&b_, 1, 0), -2);
  // The end entry has a null cell itself, so a search for null must not take it for a match.
  EXPECT_EQ(data_field_show(nullptr, 0, 0), -2);
  row_.field_ctx = nullptr;
  EXPECT_EQ(data_field_show(&a_, 0, 0), -2);
}

// The result can stand for both outcomes because no old value in the table is -2.
struct AttrCase {
  int attribute;
  std::int32_t value;
  int result;  // old value or -2
  const char* what;
};
void PrintTo(const AttrCase& c, std::ostream* os) { *os << c.what; }

class DataFieldAttrTest : public DataFieldTest, public ::testing::WithParamInterface<AttrCase> {};

// Reads attribute a of field f as data_field_set_attr stores it.
int read_attr(const DataField& f, int a) {
  // An unknown attribute reads 0 before and after the call, so for those cases the returned -2 is
  // the check that counts.
  switch (a) {
    case 0:
      return f.color;
    case 1:
      return f.back_color;
    case 2:
      return f.cursor_pos;
    case 3:
      return f.align;
    case 4:
      return f.x;
    case 5:
      return f.y;
    case 6:
      return f.size;
    case 7:
      return f.char_kind;
    default:
      return 0;
  }
}

TEST_P(DataFieldAttrTest, SetsOneAttributeAndReturnsTheOldValue) {
  const AttrCase& c = GetParam();
  // The copy is taken before the call so that the old value can still be read afterwards.
  const DataField before = fields_[2];
  const int old = read_attr(before, c.attribute);
  EXPECT_EQ(data_field_set_attr(&a_, 1, c.attribute, c.value), c.result);
  if (c.result == -2) {
    EXPECT_EQ(read_attr(fields_[2], c.attribute), old);
  } else {
    EXPECT_EQ(c.result, old);
    // 0x8000 and -32768 are the same 16-bit word. Both mean no background and are stored as 0, not
    // as given.
    const bool none = c.attribute == 1 && (c.value == 0x8000 || c.value == -32768);
    const int stored = none ? 0 : c.value;
    EXPECT_EQ(read_attr(fields_[2], c.attribute), stored);
  }
  EXPECT_EQ(fields_[0].color, 4);  // the first field of the cell is untouched
}

// The cases sit at the limits. The fixture's size is 8, so cursor position 7 is taken and 8
// refused. 40000 does not fit 16 bits and would turn into -25536 if it were simply cut. Each case
// gets a new fixture, so the old values do not depend on the order of the cases.
INSTANTIATE_TEST_SUITE_P(
    Attributes, DataFieldAttrTest,
    ::testing::Values(AttrCase{0, 255, 4, "colour 255"}, AttrCase{0, 300, -2, "colour 300"},
                      AttrCase{0, -1, -2, "colour -1"}, AttrCase{1, 0x8000, 6, "no background"},
                      AttrCase{1, -32768, 6, "no background as a 16-bit word"},
                      AttrCase{1, 12, 6, "back colour 12"}, AttrCase{1, 256, -2, "back colour 256"},
                      AttrCase{2, -1, -1, "cursor none"}, AttrCase{2, 7, -1, "cursor last"},
                      AttrCase{2, 8, -2, "cursor past the size"}, AttrCase{2, -2, -2, "cursor -2"},
                      AttrCase{3, 2, 0, "alignment 2"}, AttrCase{3, 3, -2, "alignment 3"},
                      AttrCase{4, -12, 50, "x"}, AttrCase{5, 470, 60, "y"},
                      AttrCase{5, 40000, -2, "y beyond 16 bits"}, AttrCase{6, 20, 8, "size"},
                      AttrCase{6, 256, -2, "size 256"}, AttrCase{7, 3, 0, "character kind"},
                      AttrCase{8, 0, -2, "attribute 8"}, AttrCase{-1, 0, -2, "attribute -1"}));

TEST_F(DataFieldTest, SetAttrOfAMissingFieldIsRefused) {
  // b_ has a single field, so number 1 does not exist. The third field of a_ lies behind the end
  // entry and must keep its x.
  EXPECT_EQ(data_field_set_attr(&b_, 1, 0, 1), -2);
  EXPECT_EQ(data_field_set_attr(&a_, 2, 4, 1), -2);
  EXPECT_EQ(fields_[4].x, 70);
}

}  // namespace
