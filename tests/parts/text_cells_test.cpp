// Character cells of the text kinds in the normal and the large display
// layout; texts wrapped at "\n" escapes and at the line width, as counted
// and as drawn (text log); the filled boxes of list and combo boxes (pixel
// probes); the item texts and member names of a language.
#include "parts/text_cells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/env_settings.h"
#include "base/graphics.h"
#include "base/mlt_lang.h"
#include "parts/display_list.h"
#include "parts/prop_get.h"
#include "support/container_builder.h"
#include "support/runtime_reset.h"
#include "test_paths.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

class TextCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    set_paint_style(kPaintSolid);
    set_draw_origin(0, 0);
    tovi_sim::clear_text_log();
  }
  void TearDown() override {
    intenv_opt.opt2 = 0;
    set_draw_origin(0, 0);
    mlt_lang_reset();
    reset_container_layer();
  }

  // The texts drawn since the last call, with their y.
  static std::vector<std::pair<std::string, int>> drawn() {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& d : tovi_sim::text_log()) out.emplace_back(d.bytes, d.y);
    tovi_sim::clear_text_log();
    return out;
  }

  // Loads the language fixture: English (code EN, the default) and
  // Japanese (code JP).
  static void load_languages() {
    const std::string dir = MLTLANG_FIXTURE_DIR;
    reset_container_layer();
    ContainerBuilder b;
    b.member("MLTLNGMG.TXT", qvtest::slurp(dir + "/MLTLNGMG.TXT"));
    install_container(b.bytes());
    ASSERT_EQ(ReadMltLngMg(), 0);
  }
};

using Lines = std::vector<std::pair<std::string, int>>;

// Shift-JIS texts: "\x82\xa0" is one double-byte character; "\x83\x5c" is
// one whose second byte is a backslash.
constexpr char kTenthIsLead[] = "ABCDEFGHI\x82\xa0XY";

TEST_F(TextCellsTest, CellsFollowTheDisplayLayout) {
  const struct {
    int kind;
    int normal_w, normal_h;
    int large_w, large_h;
  } cases[] = {
      {0, 8, 16, 16, 25}, {1, 16, 16, 32, 25}, {2, 16, 32, 16, 32}, {3, 24, 32, 48, 50},
      {4, 8, 8, 8, 12},   {5, 8, 16, 16, 25},  {-1, 8, 16, 16, 25},  // other kinds as kind 0
      {7, 8, 16, 16, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    intenv_opt.opt2 = 0;
    EXPECT_EQ(cell_width(c.kind), c.normal_w);
    EXPECT_EQ(cell_height(c.kind), c.normal_h);
    intenv_opt.opt2 = 1;
    EXPECT_EQ(cell_width(c.kind), c.large_w);
    EXPECT_EQ(cell_height(c.kind), c.large_h);
  }
  // Only the value 1 selects the large layout.
  intenv_opt.opt2 = 2;
  EXPECT_EQ(cell_width(3), 24);
}

// ---- wrapping ----

TEST_F(TextCellsTest, WrappedLinesAreCountedByEscapesWidthAndDoubleByteCharacters) {
  const struct {
    const char* text;
    int n, max;
    int lines;
  } cases[] = {
      {"", 10, 0, 0},
      {"A", 10, 0, 1},
      {"ABCDEFGHIJ", 10, 0, 1},
      {"ABCDEFGHIJK", 10, 0, 2},
      // A full line followed by "\n" gives no empty line.
      {"ABCDEFGHIJ\\nK", 10, 0, 2},
      {"A\\nB\\nC", 10, 0, 3},
      {"A\\nB\\nC", 10, 2, 2},
      {"A\\n", 10, 0, 1},
      {"\\n\\nA", 10, 0, 3},
      // The tenth byte begins a double-byte character: the line takes nine.
      {kTenthIsLead, 10, 0, 2},
      {"ABCDEFGH\x82\xa0XY", 10, 0, 2},
      // A second byte that is a backslash does not start an escape.
      {"\x83\x5cnA", 10, 0, 1},
      // A character wider than the line ends the count.
      {"\x82\xa0", 1, 0, 0},
      {"ABC", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrapped_line_count(c.text, c.n, c.max), c.lines);
  }
  EXPECT_EQ(wrapped_line_count(nullptr, 10, 0), 0);
}

TEST_F(TextCellsTest, OneLineIsDrawnUpToItsEscapeOrWidthWithoutBackground) {
  const struct {
    const char* text;
    int n;
    const char* line;
  } cases[] = {
      {"AB\\nCD", 10, "AB"},
      {"ABCDEFGHIJKL", 10, "ABCDEFGHIJ"},
      {kTenthIsLead, 10, "ABCDEFGHI"},
      {"\x83\x5cnA", 10, "\x83\x5cnA"},
      {"Low", 3, "Low"},
      {"", 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    draw_text_line(c.text, c.n, 30, 40, 7);
    const auto log = tovi_sim::text_log();
    tovi_sim::clear_text_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].bytes, c.line);
    EXPECT_EQ(log[0].call, "gr_dispstr");
    EXPECT_EQ(log[0].x, 30);
    EXPECT_EQ(log[0].y, 40);
    EXPECT_EQ(log[0].color, 7);
    EXPECT_EQ(log[0].back, -1);
  }
}

TEST_F(TextCellsTest, BlockLinesArePaddedToTheWidthAndStepDown) {
  const struct {
    const char* text;
    int n, lines;
    Lines out;
  } cases[] = {
      {"AB\\nCD", 5, 9, {{"AB   ", 100}, {"CD", 110}}},
      // A full line followed by "\n": no empty line.
      {"ABCDEFGHIJ\\nK", 10, 9, {{"ABCDEFGHIJ", 100}, {"K", 110}}},
      {"ABCDEFGHIJ\\nKLMNOPQRSTU", 10, 9, {{"ABCDEFGHIJ", 100}, {"KLMNOPQRST", 110}, {"U", 120}}},
      // A line cut before a double-byte character is padded to n.
      {kTenthIsLead, 10, 9, {{"ABCDEFGHI ", 100}, {"\x82\xa0XY", 110}}},
      // The line count ends the drawing.
      {"A\\nB\\nC\\nD", 1, 2, {{"A", 100}, {"B", 110}}},
      {"ABCDEFGHIJKL", 5, 2, {{"ABCDE", 100}, {"FGHIJ", 110}}},
      // Short texts: one line, ended by its escape or padded after it.
      {"AB", 5, 3, {{"AB", 100}}},
      {"A\\nB", 5, 3, {{"A    ", 100}, {"B", 110}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextItem item{
        .kind = 0, .x = 8, .y = 100, .text = c.text, .spare = nullptr, .color = 3, .back_color = 9};
    draw_text_block(&item, c.n, c.lines, 10);
    EXPECT_EQ(drawn(), c.out);
  }
}

TEST_F(TextCellsTest, BlockLinesStayWithinTheLineBufferAndStepByTheCellHeight) {
  const std::string text(300, 'x');
  TextItem item{.kind = 2,
                .x = 0,
                .y = 0,
                .text = text.c_str(),
                .spare = nullptr,
                .color = 1,
                .back_color = 2};
  draw_text_block_cells(&item, 500, 2);
  const auto log = drawn();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, std::string(kTextBlockLineMax, 'x'));
  // Kind 2 cells are 32 dots high.
  EXPECT_EQ(log[1].second, 32);
}

// A block whose line pitch carries it past the 16-bit range keeps its
// further lines at the range's end, off the screen, instead of wrapping
// round onto the screen.
TEST_F(TextCellsTest, BlockLinesPastTheCoordinateRangeStayOffTheScreen) {
  const struct {
    int step;
    Lines out;
  } cases[] = {{32868, {{"A", 200}, {"B", INT16_MAX}, {"C", INT16_MAX}}},
               {-33000, {{"A", 200}, {"B", INT16_MIN}, {"C", INT16_MIN}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    TextItem item{.kind = 0,
                  .x = 8,
                  .y = 200,
                  .text = "A\\nB\\nC",
                  .spare = nullptr,
                  .color = 3,
                  .back_color = 9};
    draw_text_block(&item, 1, 3, c.step);
    EXPECT_EQ(drawn(), c.out);
  }
}

// ---- filled boxes ----

TEST_F(TextCellsTest, BoxesPairsAndTrianglesFillTheirPixelsAtTheOrigin) {
  fill_box(10, 10, 19, 19, 5);
  EXPECT_EQ(tovi_sim::pixel(0, 10, 10), 5);
  EXPECT_EQ(tovi_sim::pixel(0, 19, 19), 5);
  EXPECT_EQ(tovi_sim::pixel(0, 20, 20), 0);

  // The second rectangle only with flag 1; another flag comes back.
  const FillRect bar = {30, 10, 39, 49};
  const FillRect thumb = {30, 20, 39, 29};
  EXPECT_EQ(fill_box_pair(&bar, 6, 0, &thumb, 7), 0);
  EXPECT_EQ(tovi_sim::pixel(0, 35, 25), 6);
  EXPECT_EQ(fill_box_pair(&bar, 6, 2, &thumb, 7), 2);
  EXPECT_EQ(tovi_sim::pixel(0, 35, 25), 6);
  fill_box_pair(&bar, 6, 1, &thumb, 7);
  EXPECT_EQ(tovi_sim::pixel(0, 35, 25), 7);
  EXPECT_EQ(tovi_sim::pixel(0, 35, 45), 6);

  // A scroll button: the box, then the arrow on it.
  const FillRect button = {50, 10, 69, 29};
  const FillPoint arrow[3] = {{60, 12}, {52, 26}, {68, 26}};
  fill_box_triangle(&button, 8, arrow, 9);
  EXPECT_EQ(tovi_sim::pixel(0, 51, 11), 8);
  EXPECT_EQ(tovi_sim::pixel(0, 60, 22), 9);

  // The drawing origin moves every figure.
  set_draw_origin(100, 0);
  fill_box(10, 10, 19, 19, 4);
  EXPECT_EQ(tovi_sim::pixel(0, 115, 15), 4);
  EXPECT_EQ(tovi_sim::pixel(0, 15, 15), 5);
}

// A box that the drawing origin moves past the 16-bit range, or a text line
// placed past it, stays at the range's end, off the screen, instead of
// wrapping round onto it.
TEST_F(TextCellsTest, FiguresPastTheRangeStayOffTheScreen) {
  set_draw_origin(INT16_MIN, INT16_MIN);
  fill_box(INT16_MIN, INT16_MIN, INT16_MIN + 9, INT16_MIN + 9, 4);
  EXPECT_EQ(tovi_sim::pixel(0, 5, 5), 0);
  set_draw_origin(0, 0);
  draw_text_line("AB", 2, 8, 40000, 3);
  const auto log = drawn();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].second, INT16_MAX);
}

// ---- texts of a language ----

TEST_F(TextCellsTest, CellTextsComeFromTheCurrentLanguageCutToTheirWidth) {
  load_languages();
  char english0[] = "Spindle";
  char japanese0[] = "Shujiku";
  char* english[] = {english0, nullptr};
  char* japanese[] = {japanese0, nullptr};
  char** texts[] = {english, japanese};
  const struct {
    std::uint8_t flag;
    std::int16_t now;
    int item, n;
    int result;
    const char* out;
  } cases[] = {
      {0, 1, 0, 10, 0, "Spindle"},  // without multi-language texts: row 0
      {1, 1, 0, 10, 0, "Shujiku"}, {1, -1, 0, 10, 0, "Spindle"},  // no language chosen: the default
                                                                  // row
      {1, 1, 0, 4, 0, "Shuj"},     {1, 1, 0, 0, 0, ""},          {1, 1, 1, 10, -1, ""},  // no text
      {1, 1, -1, 10, -1, ""},      {1, 5, 0, 10, -1, ""},  // no such language row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.flag} << ' ' << c.now << ' ' << c.item << ' ' << c.n);
    MltLangFlag = c.flag;
    NowIdx = c.now;
    char out[16];
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(mlt_text_cell(texts, c.item, c.n, out), c.result);
    EXPECT_STREQ(out, c.out);
  }
  char out[4] = "zz";
  EXPECT_EQ(mlt_text_cell(nullptr, 0, 2, out), -1);
}

TEST_F(TextCellsTest, MemberNamesCarryTheLanguageCodeAfterTheirSixthCharacter) {
  load_languages();
  const struct {
    int lang;
    const char* name;
    const char* out;
  } cases[] = {
      {0, "TMG001.txt", "TMG001EN.txt"},
      {1, "SPEEDS", "SPEEDSJP"},
      {1, "ITEMS", "ITEMSJP"},
      // Past twelve characters the name cannot be a member: it stays empty.
      {0, "TMG0001.txt", ""},
  };
  for (const auto& c : cases) {
    char out[kMltMemberNameSize];
    mlt_file_name_lang(c.lang, c.name, out);
    EXPECT_STREQ(out, c.out) << c.name;
  }
  char out[kMltMemberNameSize];
  NowIdx = 1;
  mlt_file_name("MAINLIST", out);
  EXPECT_STREQ(out, "MAINLIJPST");
  NowIdx = -1;  // the default language
  mlt_file_name("MAINLIST", out);
  EXPECT_STREQ(out, "MAINLIENST");
}

}  // namespace
