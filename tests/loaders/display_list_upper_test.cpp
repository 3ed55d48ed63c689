// Display lists run through the simulated display: each figure of the
// element table drawn from a hand-built list and checked at a few pixels,
// the drawing origin, long polylines, replacement colours and the character
// attribute commands.
#include "parts/display_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/color_members.h"
#include "base/drawing_rows.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "loaders/drawing_records.h"
#include "support/container_builder.h"
#include "support/runtime_reset.h"
#include "test_paths.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// A probe of this value means the pixel was left untouched, so the two drawing colours below must
// differ from it and from each other.
constexpr int kBlank = 0;
constexpr int kInk = 5;
constexpr int kBorder = 3;

// A list of (handler, argument) calls; attribute entries carry the byte
// they point at as their colour, as the builders make them.
class ListBuilder {
 public:
  // The byte is read here, so the entry starts with a colour equal to what its pointer holds. A
  // later difference between the two is what asks the runner for a replacement colour. The pointer
  // is kept, so the byte must outlive the list.
  ListBuilder& attr(GraphicHandler h, std::uint8_t* value) {
    entries_.push_back({h, value, static_cast<std::int16_t>(*value), 0, 0, {}});
    return *this;
  }
  // Only the address of the record is stored; pass a named variable that lives until the run is
  // over, not a temporary.
  ListBuilder& draw(GraphicHandler h, void* record) {
    entries_.push_back({h, record, 0, 0, 0, {}});
    return *this;
  }
  // Solid line in a colour.
  ListBuilder& line_attrs(int color) {
    return attr(qv_ltype, &ltype_map[0]).attr(qv_lcolr, &lcolr_map[color]);
  }
  // Solid fill in a colour.
  ListBuilder& fill_attrs(int color) {
    // Three entries in the order style, pattern, colour. After a line's two attributes and its
    // draw entry, the paint colour is therefore entry 3 + 2 = 5.
    return attr(qv_pstyl, &pstyl_values[1])
        .attr(qv_ptype, &ptype_values[0])
        .attr(qv_pcolr, &pcolr_map[color]);
  }
  // The list points into the vector, so take it after the last attr or draw call: a further
  // push_back can move the entries and leave the pointer stale. The builder must also outlive the
  // run.
  DisplayList* list() {
    list_ = {entries_.data(), static_cast<std::int16_t>(entries_.size()), {}, {}};
    return &list_;
  }
  std::vector<DisplayListEntry>& entries() { return entries_; }

 private:
  std::vector<DisplayListEntry> entries_;
  DisplayList list_{};
};

// Records hold 16-bit values, and brace initialisation refuses an int that is not a constant
// without this cast.
std::int16_t w(int v) { return static_cast<std::int16_t>(v); }

// Writes the point count and then the x, y pairs. A closed figure has to repeat its first point,
// so a rectangle is five points. The points must fit the row's array; the callers here pass at
// most five.
CrtCrdRow poly(std::initializer_list<GrPoint> points) {
  CrtCrdRow r{};
  r.line.count = w(static_cast<int>(points.size()));
  int i = 0;
  for (GrPoint p : points) {
    r.line.xy[i++] = p.x;
    r.line.xy[i++] = p.y;
  }
  return r;
}

// One row layout serves circles and ellipses; for a circle the second radius stays 0.
CrtCrdRow circle(int cx, int cy, int rx, int ry = 0) {
  CrtCrdRow r{};
  r.circle = {w(cx), w(cy), w(rx), w(ry)};
  return r;
}

// Angles are in tenths of a degree, so 900 is a quarter turn. They run counterclockwise on a
// screen whose y grows downwards: from centre (250, 100) with radius 20, 0 is at (270, 100) and
// 900 at (250, 80).
CrtCrdRow arc(int cx, int cy, int rx, int ry, int a0, int a1) {
  CrtCrdRow r{};
  r.arc.x = w(cx);
  r.arc.y = w(cy);
  r.arc.radius = w(rx);
  r.arc.y_radius = w(ry);
  r.arc.start_angle = w(a0);
  r.arc.end_angle = w(a1);
  // Comes last because it works from the centre, radii and angles stored above.
  arc_end_points(&r.arc);
  return r;
}

struct Probe {
  int x, y, color;
};

class DisplayListTest : public ::testing::Test {
 protected:
  // Puts the shared drawing state into a known condition before each test. Tests that call a
  // handler directly set just a colour and rely on the solid paint style, the line type and the
  // zero origin chosen here.
  void SetUp() override {
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    // Saved only after the video mode is known to be set; see the member's initial value for the
    // case where the assertion stops earlier.
    saved_arc_mode_ = draw_state.arc_mode;
    draw_state.arc_mode = 1;
    set_paint_style(kPaintSolid);
    set_line_type(1);
    set_draw_origin(0, 0);
    // The logs are emptied last, so calls made while setting up are not counted by a test.
    tovi_sim::clear_draw_log();
    tovi_sim::console_clear();
  }
  // Runs after a failed test too. The origin and the arc mode are shared by the whole program, and
  // the triangle test, for one, ends with its origin still at (100, 50).
  void TearDown() override {
    set_draw_origin(0, 0);
    draw_state.arc_mode = saved_arc_mode_;
  }

  // Reads page 0. A wrong pixel does not end the loop, so one run reports each probe that differs.
  static void expect_probes(std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
      EXPECT_EQ(tovi_sim::pixel(0, p.x, p.y), p.color) << "at " << p.x << "," << p.y;
    }
  }

  // Copies the logged calls of one name in the order they were made: front is the first and back
  // the latest, and the result stays valid after the log is cleared.
  static std::vector<tovi_sim::DrawCall> calls(const std::string& name) {
    std::vector<tovi_sim::DrawCall> out;
    for (const auto& c : tovi_sim::draw_log()) {
      if (c.call == name) out.push_back(c);
    }
    return out;
  }

  // The value TearDown writes back when SetUp stops before it could save the real one.
  std::int16_t saved_arc_mode_ = 2;
};

// ---- figures ----

TEST_F(DisplayListTest, EachFigureOfTheElementTableDrawsItsPixels) {
  // The flag chooses between line and fill attributes; the probes are points on the figure and
  // points just beside or inside it that must stay blank.
  struct Figure {
    const char* what;
    bool filled;
    GraphicHandler handler;
    CrtCrdRow record;
    std::vector<Probe> probes;
  };
  // Outlines are also probed inside, to tell them from fills, and partial arcs on their missing
  // side. The elliptic pie from 0 to 1800 is an upper half: (350, 190) above the centre is inked,
  // (350, 210) below it is not.
  const Figure figures[] = {
      {"line L",
       false,
       qv_line,
       poly({{10, 10}, {60, 10}}),
       {{10, 10, kInk}, {60, 10, kInk}, {35, 11, kBlank}, {61, 10, kBlank}}},
      {"rectangle R",
       false,
       qv_line,
       poly({{100, 10}, {150, 10}, {150, 40}, {100, 40}, {100, 10}}),
       {{100, 25, kInk}, {150, 25, kInk}, {125, 40, kInk}, {125, 25, kBlank}}},
      {"circle C",
       false,
       qv_circl,
       circle(50, 100, 20),
       {{70, 100, kInk}, {30, 100, kInk}, {50, 80, kInk}, {50, 100, kBlank}}},
      {"ellipse C2",
       false,
       qv_circl2,
       circle(150, 100, 30, 10),
       {{180, 100, kInk}, {150, 90, kInk}, {150, 100, kBlank}}},
      {"arc A, a quarter from 0 to 90 degrees",
       false,
       qv_arc,
       arc(250, 100, 20, 0, 0, 900),
       {{270, 100, kInk}, {250, 80, kInk}, {230, 100, kBlank}, {250, 120, kBlank}}},
      {"filled circle c",
       true,
       qv_fcircl,
       circle(50, 200, 20),
       {{50, 200, kInk}, {65, 200, kInk}, {50, 225, kBlank}}},
      {"filled ellipse c2",
       true,
       qv_fcircl2,
       circle(150, 200, 40, 10),
       {{150, 200, kInk}, {185, 200, kInk}, {150, 215, kBlank}}},
      {"filled pie a, the upper right quarter",
       true,
       qv_fpie,
       arc(250, 200, 30, 0, 0, 900),
       {{260, 190, kInk}, {240, 210, kBlank}, {240, 190, kBlank}}},
      {"filled elliptic pie a2",
       true,
       qv_fpie2,
       arc(350, 200, 40, 20, 0, 1800),
       {{350, 190, kInk}, {370, 190, kInk}, {350, 210, kBlank}}},
      {"filled rectangle r",
       true,
       qv_fpolygon,
       poly({{100, 260}, {150, 260}, {150, 290}, {100, 290}, {100, 260}}),
       {{125, 275, kInk}, {100, 260, kInk}, {151, 275, kBlank}}},
  };
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.what);
    // Each figure gets an empty screen, so its probes cannot be satisfied or spoilt by pixels of
    // the one before.
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    // The table is const, while a display-list entry holds a plain pointer to its record.
    CrtCrdRow record = f.record;
    ListBuilder b;
    if (f.filled) {
      b.fill_attrs(kInk);
    } else {
      b.line_attrs(kInk);
    }
    b.draw(f.handler, &record);
    run_display_list(b.list(), nullptr, nullptr, -1, -1, 0);
    // Written out here because expect_probes takes an initializer list and these probes are in a
    // vector.
    for (const Probe& p : f.probes) {
      EXPECT_EQ(tovi_sim::pixel(0, p.x, p.y), p.color) << "at " << p.x << "," << p.y;
    }
  }
}

TEST_F(DisplayListTest, RecordLinesOfAScreenMemberDrawThroughTheirCommands) {
  // The order matters, since later records draw over earlier ones: the background comes first, and
  // the frame of R must exist before P fills it.
  const struct {
    const char* line;
    DrawingParser parser;
  } records[] = {
      {"r 0 0 99 0 99 59 0 59 1 0 2\n", parse_frect_rec},  // background, colour 2
      {"c 30 30 10 1 0 5\n", parse_fcircle_rec},
      {"L 0 50 99 50 0 7 0\n", parse_line_rec},
      {"R 60 10 90 10 90 40 60 40 0 3 0\n", parse_rect_rec},
      {"P 75 25 4 3 1 0 4\n", parse_paint_rec},  // fills the frame of R up to colour 3
      {"A 30 30 20 0 900 0 6 0\n", parse_arc_rec},
  };
  // A record makes at most four entries, three paint attributes and the draw call. These six make
  // 21: four each for r, c and P, three each for L, R and A.
  DisplayListEntry entries[4 * std::size(records)] = {};
  CrtCrdRow rows[std::size(records)] = {};
  dl_entry_count = 0;
  for (std::size_t i = 0; i < std::size(records); ++i) {
    // Each parser writes from the current count and advances it, so the records line up in one
    // list. Every record needs its own row, because its draw entry points there.
    records[i].parser(records[i].line, entries + dl_entry_count, &rows[i]);
  }
  DisplayList list{entries, static_cast<std::int16_t>(dl_entry_count), {}, {}};
  run_display_list(&list, nullptr, nullptr, -1, -1, 0);
  // The points (89, 39) and (95, 25) lie on either side of the frame's right edge at x 90: the
  // first has the fill's colour, the second still the background's.
  expect_probes({{1, 1, 2},
                 {30, 30, 5},
                 {50, 50, 7},
                 {60, 25, 3},
                 {75, 25, 4},
                 {89, 39, 4},
                 {95, 25, 2},
                 {50, 30, 6},    // the arc's start point (0 degrees)
                 {30, 10, 6},    // its end point (90 degrees)
                 {10, 30, 2}});  // the other side of the circle is not drawn
}

TEST_F(DisplayListTest, PaintFillsUpToTheRecordsBorderColour) {
  // A frame in the border colour, then a fill from inside it: the fill stops
  // at the frame and leaves the outside alone.
  CrtCrdRow frame = poly({{10, 10}, {60, 10}, {60, 40}, {10, 40}, {10, 10}});
  CrtCrdRow paint{};
  // Start point, fill colour, border colour. The last must be the colour the frame was drawn in,
  // or the fill would not stop there.
  paint.paint = {30, 20, kInk, kBorder};
  ListBuilder b;
  b.line_attrs(kBorder).draw(qv_line, &frame).fill_attrs(kInk).draw(qv_paint, &paint);
  run_display_list(b.list(), nullptr, nullptr, -1, -1, 0);
  expect_probes({{30, 20, kInk}, {11, 11, kInk}, {10, 20, kBorder}, {70, 20, kBlank}});
}

TEST_F(DisplayListTest, AFilledQuadrilateralOfAnotherCountDrawsNothing) {
  // Four points without the repeated first one, so the count is 4 where a filled rectangle record
  // carries 5.
  CrtCrdRow r = poly({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
  ListBuilder b;
  b.fill_attrs(kInk).draw(qv_fpolygon, &r);
  run_display_list(b.list(), nullptr, nullptr, -1, -1, 0);
  EXPECT_TRUE(calls("_rectangle").empty());
  EXPECT_TRUE(calls("_polygon").empty());
  EXPECT_EQ(tovi_sim::pixel(0, 30, 30), kBlank);
}

TEST_F(DisplayListTest, TheOriginMovesEveryFigureOfAPartAndIsResetAfterwards) {
  CrtCrdRow line = poly({{0, 0}, {20, 0}});
  CrtCrdRow box = poly({{0, 10}, {20, 10}, {20, 20}, {0, 20}, {0, 10}});
  ListBuilder b;
  b.line_attrs(kInk).draw(qv_line, &line).fill_attrs(kBorder).draw(qv_fpolygon, &box);
  // The origin holds for this run alone. The line's (10, 0) lands on (210, 300) and the box, 10 to
  // 20 high in its record, covers y 310 to 320.
  run_display_list_at(200, 300, b.list(), nullptr, nullptr, -1, -1);
  expect_probes({{210, 300, kInk}, {10, 0, kBlank}, {210, 315, kBorder}, {10, 15, kBlank}});
  EXPECT_EQ(draw_origin.x, 0);
  EXPECT_EQ(draw_origin.y, 0);
  // The record itself keeps its own coordinates.
  EXPECT_EQ(line.line.xy[2], 20);
}

TEST_F(DisplayListTest, ALongPolylineIsDrawnInJoinedPiecesOfFifty) {
  // The same layout as a row: the count, then x, y pairs. Point n, counted from 1, has x = (n - 1)
  // * 5, so point 50 is at 245 and point 99 at 490.
  std::vector<std::int16_t> rec = {120};
  for (int i = 0; i < 120; ++i) {
    rec.push_back(static_cast<std::int16_t>(i * 5));
    rec.push_back(static_cast<std::int16_t>(i % 2 == 0 ? 100 : 110));
  }
  set_line_color(kInk);
  qv_line(rec.data());
  const auto moves = calls("_moveto");
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].args[0], 0);    // point 1
  EXPECT_EQ(moves[1].args[0], 245);  // point 50
  EXPECT_EQ(moves[2].args[0], 490);  // point 99
  // Each piece starts on the last point of the piece before, so two points are used twice: 120 + 2
  // = 122 calls, one for each point of a piece, its first included.
  EXPECT_EQ(calls("_lineto").size(), 50u + 50u + 22u);
  EXPECT_EQ(calls("_lineto").back().args[0], 595);
}

TEST_F(DisplayListTest, TrianglesAndVectorTextsMoveByTheOrigin) {
  CrtCrdRow tri{};
  const std::int16_t xy[] = {0, 0, 40, 0, 0, 40};
  // The corners start at word 1; word 0 stays 0.
  for (int i = 0; i < 6; ++i) tri.words[1 + i] = xy[i];
  set_paint_color(kInk);
  set_draw_origin(100, 50);
  fill_triangle_cmd(&tri);
  // The corners land on (100, 50), (140, 50) and (100, 90). The point (135, 85) is inside their
  // bounding box but beyond the slanted side, which tells a triangle from a filled box.
  expect_probes({{105, 55, kInk}, {135, 85, kBlank}, {5, 5, kBlank}});

  MtextRec text{0, 10, 20, "AB"};
  std::uint8_t right = 0;
  qv_mdir(&right);
  // Drops the triangle's calls, so the single move counted below belongs to the text.
  tovi_sim::clear_draw_log();
  qv_mtext(&text);
  const auto moves = calls("_moveto");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].args, (std::vector<std::int32_t>{110, 70 - 16}));  // glyph frame above
  EXPECT_EQ(draw_none(&text), 0);
}

TEST_F(DisplayListTest, GraphicsSetupSelectsThePagesAndResetsTheColourMaps) {
  // Spoils one map element first; otherwise the check for its own index would pass without a
  // reset.
  lcolr_map[3] = 9;
  EXPECT_EQ(graphics_setup(1, 2), 0);
  EXPECT_EQ(tovi_sim::active_page(), 1);
  EXPECT_EQ(tovi_sim::visual_page(), 2);
  EXPECT_EQ(lcolr_map[3], 3);
  // Back to page 0, the one the probes read.
  graphics_setup(0, 0);
}

// ---- colours ----

TEST_F(DisplayListTest, ReplacementColoursDrawInTheRunnerButNotInTheScreenDrawing) {
  CrtCrdRow line = poly({{10, 10}, {60, 10}});
  CrtCrdRow box = poly({{10, 20}, {60, 20}, {60, 40}, {10, 40}, {10, 20}});
  ListBuilder b;
  b.line_attrs(kInk).draw(qv_line, &line).fill_attrs(kInk).draw(qv_fpolygon, &box);
  // Entry 1 is the line colour, entry 5 the paint colour.
  run_display_list(b.list(), nullptr, nullptr, -1, -1, 0);
  expect_probes({{30, 10, kInk}, {30, 30, kInk}});

  // The entries still point at map element 5; only their own colours change, which is enough for
  // the runner to draw in 9 and 12.
  b.entries()[1].color = 9;
  b.entries()[5].color = 12;
  // Draws over the first run without clearing, so the same two pixels must change colour.
  run_display_list(b.list(), nullptr, nullptr, -1, -1, 0);
  expect_probes({{30, 10, 9}, {30, 30, 12}});
  EXPECT_EQ(lcolr_map[kInk], kInk);  // the maps are not changed

  // The screen's own drawing takes the stored colours.
  DisplayList* groups[] = {b.list(), nullptr};
  FieldCtx ctx{groups, nullptr, nullptr};
  ScreenListRow row{};
  row.field_ctx = &ctx;
  // These globals describe a single screen, number 0, whose lists draw_display_lists then finds
  // through the row's field context.
  ScreenList = &row;
  Max_Op_Sc = 1;
  op_scrn = 0;
  draw_display_lists();
  // The row and its context are local, so the global pointer is dropped before the test can end.
  ScreenList = nullptr;
  Max_Op_Sc = 0;
  expect_probes({{30, 10, kInk}, {30, 30, kInk}});
  // ... and puts the text console back to colour 7, set 0, no reverse, no blink.
  EXPECT_EQ(tovi_sim::console_text(), "\x1b[0m\x1b[37m\x1b(4\x1b[27m\x1b[25m");
}

TEST_F(DisplayListTest, AColourEntryForTheCurrentColourByteDrawsZero) {
  CrtCrdRow line = poly({{10, 10}, {60, 10}});
  // Starts from a colour other than 0, so that the last call logged below must come from the list.
  set_line_color(kInk);
  ListBuilder b;
  b.attr(qv_lcolr, &part_cur_color).draw(qv_line, &line);
  run_display_list(b.list(), nullptr, nullptr, -1, -1, 0);
  EXPECT_EQ(calls("_setcolor").back().args[0], 0);
}

TEST_F(DisplayListTest, ACharacterColourKeepsTheCurrentAttribute) {
  std::uint8_t blink_reverse = 3;
  std::uint8_t out_of_range = 4;
  std::uint8_t color = 2;
  qv_catr(&blink_reverse);
  // Keeps the output of the accepted attribute out of the next check, which expects no output at
  // all.
  tovi_sim::console_clear();
  qv_catr(&out_of_range);  // changes nothing
  EXPECT_EQ(tovi_sim::console_text(), "");
  qv_ccolr(&color);
  // The leading reset switches blink and reverse off as well, so both are sent again after the
  // colour, 30 + 2 = 32.
  EXPECT_EQ(tovi_sim::console_text(), "\x1b[0m\x1b[32m\x1b[5m\x1b[7m");
  std::uint8_t plain = 0;
  // The attribute is remembered between calls; this returns it to plain for the tests that follow.
  qv_catr(&plain);
}

// ---- text ----

TEST_F(DisplayListTest, TextsMoveByTheOriginAndTakeTheScreenBackgroundWhenAsked) {
  CrtCrdRow text{};
  text.text =
      TextItem{.kind = 0, .x = 10, .y = 20, .text = "AB", .spare = 0, .color = 7, .back_color = 1};
  // One background colour per screen; screen 0, selected below, has 4.
  std::int16_t bakcol[1] = {4};
  scrn_bakcol = bakcol;
  Max_Op_Sc = 1;
  op_scrn = 0;
  set_draw_origin(100, 200);
  tovi_sim::clear_text_log();
  qv_str(&text);
  // A non-null pointer here makes the text take the screen's background, 4, in place of its own 1.
  text.text.spare = "AB";  // the text it replaced
  qv_str(&text);
  // The array is local, so the pointer is cleared before an assertion can leave the test.
  scrn_bakcol = nullptr;
  Max_Op_Sc = 0;
  const auto log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].bytes, "AB");
  EXPECT_EQ(log[0].x, 110);
  EXPECT_EQ(log[0].y, 220);
  EXPECT_EQ(log[0].back, 1);
  EXPECT_EQ(log[1].back, 4);
  EXPECT_EQ(text.text.x, 10);  // the record keeps its own position
}

// The English texts of the language fixture: text 0 "Start" at (1, 2); text
// 1 "Spindle" (size code 3) at (10, 20) and "Feed" at (10, 21); text 2
// "Stop" (size code 1) at (1, 2).
TEST_F(DisplayListTest, MultiLanguageTextsDrawTheirLinesWhereTheLanguageFilePutsThem) {
  const std::string dir = MLTLANG_FIXTURE_DIR;
  reset_container_layer();
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  ContainerBuilder b;
  for (const char* name : {"MLTLNGMG.TXT", "ENIDX.BIN", "ENTXT1.BIN"}) {
    b.member(name, qvtest::slurp(dir + "/" + name));
  }
  install_container(b.bytes());
  // The language list is read first, then the index and the texts of language 0; an assertion
  // stops the test if a step fails, since the texts below depend on all three.
  ASSERT_EQ(ReadMltLngMg(), 0);
  ASSERT_EQ(mlt_index_load(0), 0);
  ASSERT_EQ(mlt_texts_load(0), 0);

  CrtCrdRow rec{};
  rec.mlt.kind = 0;
  rec.mlt.number = 1;
  rec.mlt.color = 5;
  rec.mlt.back_color = 6;
  set_draw_origin(100, 100);  // not added to language lines
  tovi_sim::clear_text_log();
  mlt_text_cmd(&rec);
  rec.mlt.number = 2;
  mlt_text_cmd(&rec);
  rec.mlt.number = 9;  // no such text: nothing drawn
  mlt_text_cmd(&rec);
  // The log is taken and the language state reset before the assertions, so a wrong count does not
  // leave the fixture's texts loaded. Three entries are due: two lines of text 1 and one of text
  // 2.
  const auto log = tovi_sim::text_log();
  mlt_lang_reset();
  reset_container_layer();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].call, "gr_disp6str");
  EXPECT_EQ(log[0].bytes, "Spindle");
  EXPECT_EQ(log[0].x, 10);
  EXPECT_EQ(log[0].y, 20);
  EXPECT_EQ(log[0].color, 5);
  EXPECT_EQ(log[0].back, 6);
  // No size code: the record's kind, a plain text (font codes in this
  // language's character code).
  EXPECT_EQ(log[1].call, "gr_dispfstr");
  EXPECT_EQ(log[1].y, 21);
  EXPECT_EQ(log[2].call, "gr_dispstr");  // full width: converted, drawn in CRT text mode
  EXPECT_EQ(log[2].y, 2);
}

// The row of the graphic command of that name, or null.
const GraphicCmd* graphic_cmd_find(const char* name) {
  for (const GraphicCmd& row : graphic_cmd_tbl) {
    if (std::string_view(row.name) == name) return &row;
  }
  return nullptr;
}

TEST_F(DisplayListTest, TheCommandTablesNameEveryCommandInOrder) {
  // The first and last names pin both ends of the table, so a row added there or a wrong count
  // shows up.
  EXPECT_STREQ(graphic_cmd_tbl[0].name, "qv_ltype");
  EXPECT_STREQ(graphic_cmd_tbl[kGraphicCmdCount - 1].name, "qv_image");
  EXPECT_EQ(graphic_cmd_find("ip_usrptype")->handler, ip_usrptype);
  EXPECT_EQ(graphic_cmd_find("qv_nothing"), nullptr);
  // Rectangles draw as polylines with the line attributes; texts carry
  // their three character attributes; kind 10 has no row.
  EXPECT_EQ(element_cmd_tbl[4].draw->handler, qv_line);
  EXPECT_EQ(element_cmd_tbl[4].attrs[1]->handler, qv_lcolr);
  EXPECT_EQ(element_cmd_tbl[11].attrs[2]->handler, qv_catr);
  EXPECT_EQ(element_cmd_tbl[8].draw->handler, qv_fpolygon);
  EXPECT_EQ(element_cmd_tbl[10].draw, nullptr);
  EXPECT_EQ(element_cmd_tbl[41].draw->handler, qv_circl2);
  // A value-table entry points at the value it selects.
  EXPECT_EQ(graphic_cmd_find("qv_ltype")->values[4], 5);
}

}  // namespace
