// Tests of the simulated controller's texts: cells of each text kind,
// Shift-JIS glyphs, font codes, clipping, hantozen, the text log, vector text
// and the console picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int16_t kNoBack = static_cast<int16_t>(0x8000);
constexpr int kInk = 15;
constexpr int kPaper = 4;

// Pixels of a rectangle of a page, row by row.
std::vector<int> area(int page, int x, int y, int w, int h) {
  std::vector<int> out;
  for (int dy = 0; dy < h; ++dy) {
    for (int dx = 0; dx < w; ++dx) out.push_back(tovi_sim::pixel(page, x + dx, y + dy));
  }
  return out;
}

std::set<int> colours(const std::vector<int>& pixels) { return {pixels.begin(), pixels.end()}; }

// A 16 x 16 glyph as pixels (kInk where set, else `off`).
std::vector<int> glyph_pixels(const std::array<std::uint8_t, 32>& rows, int off) {
  std::vector<int> out;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      out.push_back((rows[static_cast<std::size_t>(2 * y + x / 8)] >> (7 - x % 8) & 1) ? kInk
                                                                                       : off);
    }
  }
  return out;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  static void start() {
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  }
};

using DrawFn = std::function<int16_t(const char*, int16_t, int16_t, int16_t, int16_t)>;

int16_t dispfstr_of_bytes(const char* text, int16_t x, int16_t y, int16_t c, int16_t b) {
  std::vector<std::uint16_t> codes;
  for (const char* p = text; *p != '\0'; ++p) codes.push_back(static_cast<std::uint8_t>(*p));
  return f_gr_dispfstr(codes.data(), static_cast<int16_t>(codes.size()), x, y, c, b);
}

TEST_F(TextTest, ConsecutiveCharactersTakeOneCellEachPerKindAndLayout) {
  struct Case {
    const char* call;
    DrawFn draw;
    bool large;
    int w;
    int h;
  };
  const Case cases[] = {
      {"gr_dispstr", f_gr_dispstr, false, 8, 16},
      {"gr_dispstr", f_gr_dispstr, true, 16, 25},
      {"gr_disp4str", f_gr_disp4str, false, 16, 32},
      {"gr_disp4str", f_gr_disp4str, true, 16, 32},
      {"gr_disp6str", f_gr_disp6str, false, 24, 32},
      {"gr_disp6str", f_gr_disp6str, true, 48, 50},
      {"gr_dispsstr", f_gr_dispsstr, false, 8, 8},
      {"gr_dispsstr", f_gr_dispsstr, true, 8, 12},
      {"gr_dispfstr", dispfstr_of_bytes, false, 8, 16},
      {"gr_dispfstr", dispfstr_of_bytes, true, 16, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.large ? " large" : " normal"));
    start();
    if (c.large) f_crt_setmode(tovi_sim::kLayoutLarge);
    const int x = 24;
    const int y = 40;
    ASSERT_EQ(c.draw("MW", x, y, kInk, kPaper), 0);
    // Two cells, each filled with ink and paper only, nothing around them.
    for (int cell = 0; cell < 2; ++cell) {
      EXPECT_EQ(colours(area(0, x + cell * c.w, y, c.w, c.h)), (std::set<int>{kInk, kPaper}));
    }
    EXPECT_EQ(colours(area(0, x - 1, y - 1, 2 * c.w + 2, 1)), std::set<int>{0});
    EXPECT_EQ(colours(area(0, x - 1, y + c.h, 2 * c.w + 2, 1)), std::set<int>{0});
    EXPECT_EQ(colours(area(0, x - 1, y, 1, c.h)), std::set<int>{0});
    EXPECT_EQ(colours(area(0, x + 2 * c.w, y, 1, c.h)), std::set<int>{0});
    // The second character is the one drawn alone one cell further right.
    ASSERT_EQ(c.draw("W", x + c.w, 300, kInk, kPaper), 0);
    EXPECT_EQ(area(0, x + c.w, y, c.w, c.h), area(0, x + c.w, 300, c.w, c.h));
    EXPECT_NE(area(0, x, y, c.w, c.h), area(0, x + c.w, y, c.w, c.h));

    const std::vector<tovi_sim::TextDraw> log = tovi_sim::text_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].call, c.call);
    EXPECT_EQ(log[0].cell_width, c.w);
    EXPECT_EQ(log[0].cell_height, c.h);
    EXPECT_EQ(log[0].large, c.large);
  }
}

TEST_F(TextTest, NoBackgroundWritesOnlyTheGlyphPixels) {
  f_gr_dispstr("  ", 10, 10, kInk, 9);  // a field of colour 9
  f_gr_dispstr("A", 10, 10, 12, kNoBack);
  const std::vector<int> cell = area(0, 10, 10, 8, 16);
  EXPECT_EQ(colours(cell), (std::set<int>{9, 12}));
  EXPECT_EQ(colours(area(0, 18, 10, 8, 16)), std::set<int>{9});

  // The colour words use their low 8 bits; only 0x8000 means no background.
  f_gr_dispstr("A", 40, 10, 0x10C, 0x105);
  EXPECT_EQ(colours(area(0, 40, 10, 8, 16)), (std::set<int>{0x0C, 0x05}));
}

TEST_F(TextTest, ShiftJisCharactersUseTheirJisGlyphOverTwoCells) {
  std::array<std::uint8_t, 32> rows{};
  ASSERT_TRUE(tovi_sim::kanji_glyph(0x3021, &rows));  // the first level-1 kanji
  ASSERT_EQ(f_gr_dispstr("A\x88\x9F"
                         "B",
                         100, 100, kInk, kPaper),
            0);
  const std::vector<int> kanji = area(0, 108, 100, 16, 16);
  EXPECT_EQ(kanji, glyph_pixels(rows, kPaper));
  EXPECT_GT(std::count(kanji.begin(), kanji.end(), kInk), 20);
  // 'B' follows the double-width character.
  f_gr_dispstr("B", 124, 200, kInk, kPaper);
  EXPECT_EQ(area(0, 124, 100, 8, 16), area(0, 124, 200, 8, 16));
  EXPECT_EQ(tovi_sim::pixel(0, 132, 100), 0);

  // Half-width katakana are single cells with a glyph of their own.
  f_gr_dispstr("\xB1", 0, 300, kInk, kPaper);
  EXPECT_EQ(colours(area(0, 0, 300, 8, 16)), (std::set<int>{kInk, kPaper}));
  EXPECT_EQ(tovi_sim::pixel(0, 8, 300), 0);

  // Large layout: the same glyph scaled to 32 x 25.
  f_crt_setmode(tovi_sim::kLayoutLarge);
  f_gr_dispstr("\x88\x9F", 300, 100, kInk, kPaper);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int sx = x / 2;
      const int sy = y * 16 / 25;
      const bool set = rows[static_cast<std::size_t>(2 * sy + sx / 8)] >> (7 - sx % 8) & 1;
      ASSERT_EQ(tovi_sim::pixel(0, 300 + x, 100 + y), set ? kInk : kPaper) << x << "," << y;
    }
  }
}

TEST(TextConversion, ShiftJisToJisByArithmetic) {
  const struct {
    std::uint16_t sjis;
    std::uint16_t jis;
  } cases[] = {
      {0x8140, 0x2121}, {0x829F, 0x2421}, {0x889F, 0x3021}, {0xE040, 0x5F21},
      {0x8180, 0x2160}, {0x817E, 0x215F}, {0x819E, 0x217E}, {0x9FFC, 0x5E7E},
      {0xEAA4, 0x7426}, {0xFC40, 0x9721},  // past row 0x7E: no glyph
      {0x4141, 0},      {0x817F, 0},      {0x8120, 0},      {0xA0A0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tovi_sim::sjis_to_jis(c.sjis), c.jis) << std::hex << c.sjis;
  }
}

TEST_F(TextTest, ByteSequencesThatAreNoCharacter) {
  // What is drawn, in cells: 'I' ink and paper, '.' paper only; the cell after
  // them stays untouched.
  const struct {
    const char* name;
    const char* text;
    const char* cells;
  } cases[] = {
      {"lead byte before the NUL ends the text", "AB\x88", "II"},
      {"lone lead byte", "\x88", ""},
      {"lead byte with a bad trail: blank, then the byte",
       "\x88"
       "1",
       ".I"},
      {"code without a glyph: two blank cells",
       "\x85\x40"
       "A",
       "..I"},
      {"code past the JIS rows: two blank cells",
       "\xFC\x40"
       "A",
       "..I"},
      {"control bytes and DEL: blank cells",
       "\x01\x1F\x7F\x80\xA0\xFD"
       "A",
       "......I"},
  };
  ASSERT_FALSE(tovi_sim::kanji_glyph(tovi_sim::sjis_to_jis(0x8540), nullptr));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    ASSERT_EQ(f_gr_dispstr(c.text, 0, 0, kInk, kPaper), 0);
    const std::string cells = c.cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::set<int> want =
          cells[i] == 'I' ? std::set<int>{kInk, kPaper} : std::set<int>{kPaper};
      EXPECT_EQ(colours(area(0, static_cast<int>(i) * 8, 0, 8, 16)), want) << "cell " << i;
    }
    EXPECT_EQ(colours(area(0, static_cast<int>(cells.size()) * 8, 0, 8, 16)), std::set<int>{0});
    EXPECT_EQ(tovi_sim::text_log().at(0).bytes, std::string(c.text));
  }
}

TEST_F(TextTest, TextsAreClippedAndPlacedByTheViewOrigin) {
  f__setcliprgn(50, 50, 60, 60);
  f_gr_dispstr("MMMM", 44, 44, kInk, kPaper);
  for (int y = 40; y < 70; ++y) {
    for (int x = 40; x < 80; ++x) {
      const bool inside = x >= 50 && x <= 60 && y >= 50 && y < 44 + 16;
      const int p = tovi_sim::pixel(0, x, y);
      if (inside) {
        EXPECT_TRUE(p == kInk || p == kPaper) << x << "," << y;
      } else {
        EXPECT_EQ(p, 0) << x << "," << y;
      }
    }
  }

  // Text reaching past the page's edges: only the part on the page is drawn.
  start();
  f_gr_dispstr("MMMM", 630, 470, kInk, kPaper);
  f_gr_dispstr("MMMM", -20, -10, kInk, kPaper);
  EXPECT_EQ(colours(area(0, 630, 470, 10, 10)).count(0), 0u);
  EXPECT_EQ(colours(area(0, 0, 0, 12, 6)).count(0), 0u);
  EXPECT_EQ(tovi_sim::pixel(0, 12, 0), 0);

  // View coordinates: the origin moves the text, the log keeps what was passed.
  start();
  f__setvieworg(10, 20);
  f_gr_dispstr(" ", 0, 0, kInk, kPaper);
  EXPECT_EQ(colours(area(0, 10, 20, 8, 16)), std::set<int>{kPaper});
  EXPECT_EQ(tovi_sim::pixel(0, 9, 20), 0);
  EXPECT_EQ(tovi_sim::pixel(0, 10, 19), 0);
  EXPECT_EQ(tovi_sim::text_log().at(0).x, 0);
}

// A text drawn whole is the text drawn a column at a time (each glyph cut by
// the clip region to one column): the same pixels in every cell kind that
// keeps the glyphs' width, over a background or on one, in 256 and 16
// colours, with rows cut off above and below or not.
TEST_F(TextTest, TextsDrawnWholeMatchTheirColumnsDrawnOneByOne) {
  const std::uint16_t codes[] = {'O', 'k', 0x0FC4, 0x3000, 0x3001, 0x2100, 0x0080};
  const auto dispfstr = [&codes](const char*, int16_t x, int16_t y, int16_t c, int16_t b) {
    return f_gr_dispfstr(codes, 7, x, y, c, b);
  };
  const struct {
    const char* name;
    DrawFn draw;
    bool large;
    int cell_height;
  } kinds[] = {
      {"gr_dispstr", f_gr_dispstr, false, 16},
      {"gr_dispsstr", f_gr_dispsstr, false, 8},
      {"gr_dispsstr large", f_gr_dispsstr, true, 12},
      {"gr_dispfstr", dispfstr, false, 16},
  };
  // ASCII, a control byte, half-width katakana, a kanji over two cells.
  const char* const text = "Ag9/:\x01\xB1\x88\x9F~";
  const int cells = 10;
  const int x = 21;
  const int y = 40;
  const int y_ref = 240;
  for (const bool sixteen : {false, true}) {
    for (const auto& k : kinds) {
      for (const bool back : {true, false}) {
        for (const bool cut_rows : {false, true}) {
          SCOPED_TRACE(std::string(k.name) + (sixteen ? " 16 colours" : "") +
                       (back ? " on paper" : " over a background") + (cut_rows ? " rows cut" : ""));
          tovi_sim::reset();
          ASSERT_NE(f__setvideomode(sixteen ? tovi_sim::kVideo16 : TOVI_VIDEO_GRAPHICS), 0);
          if (k.large) f_crt_setmode(tovi_sim::kLayoutLarge);
          const int width = cells * 8;
          for (const int top : {y, y_ref}) {
            // A background of other glyphs, the same under both copies.
            f_gr_dispstr("#%&*@WM#%&*@", static_cast<int16_t>(x - 4), static_cast<int16_t>(top),
                         0x25, 0x19);
          }
          const int16_t ink = 0x1C;  // 16 colours keep the low 4 bits
          const int16_t paper = back ? 0x2A : kNoBack;
          const int first = cut_rows ? 3 : 0;
          const int last = cut_rows ? k.cell_height - 3 : k.cell_height - 1;
          f__setcliprgn(0, static_cast<int16_t>(y + first), 639, static_cast<int16_t>(y + last));
          ASSERT_EQ(k.draw(text, x, y, ink, paper), 0);
          for (int cx = x; cx < x + width; ++cx) {
            f__setcliprgn(static_cast<int16_t>(cx), static_cast<int16_t>(y_ref + first),
                          static_cast<int16_t>(cx), static_cast<int16_t>(y_ref + last));
            ASSERT_EQ(k.draw(text, x, y_ref, ink, paper), 0);
          }
          const std::vector<int> whole = area(0, x - 4, y - 1, width + 8, k.cell_height + 2);
          EXPECT_EQ(whole, area(0, x - 4, y_ref - 1, width + 8, k.cell_height + 2));
          EXPECT_EQ(colours(whole).count(sixteen ? ink & 0x0F : ink), 1u);
        }
      }
    }
  }
}

TEST(TextConversion, HantozenGivesFullWidthShiftJis) {
  const struct {
    std::uint16_t c;
    std::uint16_t full;
  } cases[] = {
      {'0', 0x824F},
      {'9', 0x8258},
      {'A', 0x8260},
      {'Z', 0x8279},
      {'a', 0x8281},
      {'z', 0x829A},
      {'!', 0x8149},
      {'-', 0x817C},
      {'.', 0x8144},
      {'/', 0x815E},
      {'\\', 0x815F},
      {'~', 0x8160},
      {0xA1, 0x8142},
      {0xA6, 0x8392},
      {0xB0, 0x815B},
      {0xB1, 0x8341},
      {0xDD, 0x8393},
      {0xDE, 0x814A},
      {0xDF, 0x814B},
      // Nothing to map: the full-width blank, never a code that ends a text.
      {' ', 0x8140},
      {0, 0x8140},
      {0x7F, 0x8140},
      {0xA0, 0x8140},
      {0xE0, 0x8140},
      {0x141, 0x8140},
  };
  for (const auto& c : cases) EXPECT_EQ(f_hantozen(c.c), c.full) << std::hex << c.c;

  // Every mapped character lands on its own glyph of the built-in font.
  std::set<std::uint16_t> seen;
  for (std::uint16_t c = 0x21; c <= 0xDF; ++c) {
    if (c >= 0x7F && c <= 0xA0) continue;
    const std::uint16_t full = f_hantozen(c);
    EXPECT_TRUE(seen.insert(full).second) << std::hex << c;
    EXPECT_TRUE(tovi_sim::kanji_glyph(tovi_sim::sjis_to_jis(full), nullptr)) << std::hex << c;
  }
}

TEST_F(TextTest, TextLogRecordsEveryPositionedText) {
  f__setactivepage(2);
  f_crt_setmode(tovi_sim::kLayoutLarge);
  f_gr_disp4str("X: 12", 100, 50, 0x107, kNoBack);
  f_crt_setmode(0x201E);
  f_crt_setmode(tovi_sim::kCharModeLatin1A);
  const std::uint16_t codes[] = {'O', 'K', 0x0FC4, 0x3000, 0x3001};
  f_gr_dispfstr(codes, 5, 8, 16, 3, 1);
  f__setactivepage(0);
  f_gr_dispstr(nullptr, 0, 0, 1, 1);  // nothing to draw: not logged

  const std::vector<tovi_sim::TextDraw> log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].call, "gr_disp4str");
  EXPECT_EQ(log[0].bytes, "X: 12");
  EXPECT_EQ(log[0].x, 100);
  EXPECT_EQ(log[0].y, 50);
  EXPECT_EQ(log[0].color, 7);
  EXPECT_EQ(log[0].back, -1);
  EXPECT_EQ(log[0].page, 2);
  EXPECT_TRUE(log[0].large);
  EXPECT_EQ(log[0].char_mode, tovi_sim::kCharModeShiftJis);
  EXPECT_EQ(log[1].call, "gr_dispfstr");
  EXPECT_EQ(log[1].codes, (std::vector<std::uint16_t>{'O', 'K', 0x0FC4, 0x3000, 0x3001}));
  EXPECT_EQ(log[1].back, 1);
  EXPECT_EQ(log[1].page, 2);
  EXPECT_FALSE(log[1].large);
  EXPECT_EQ(log[1].char_mode, tovi_sim::kCharModeLatin1A);
  EXPECT_EQ(tovi_sim::text_cells(log[1]), "OK\xC4\x7F\x7F");

  // Places of a text: page and the cell where it starts.
  const std::vector<tovi_sim::TextHit> hits = tovi_sim::find_text("12");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].page, 2);
  EXPECT_EQ(hits[0].x, 100 + 3 * 16);
  EXPECT_EQ(hits[0].y, 50);
  // Texts are found as UTF-8: the font code 0x0FC4 draws U+00C4.
  EXPECT_EQ(tovi_sim::find_text("K\u00C4").at(0).x, 8 + 8);
  EXPECT_TRUE(tovi_sim::find_text("K\xC4").empty());

  tovi_sim::clear_text_log();
  EXPECT_TRUE(tovi_sim::text_log().empty());
}

// Beyond its limit the log drops its oldest texts and keeps the order; an
// entry taking the place of an old one shows only its own text or codes.
TEST_F(TextTest, TextLogKeepsTheLatestTextsInOrder) {
  const std::uint16_t codes[] = {'O', 'K', 0x3000};
  const std::vector<std::uint16_t> code_list(std::begin(codes), std::end(codes));
  const std::size_t extra = 3;
  ASSERT_EQ(f_gr_dispfstr(codes, 3, 0, 0, kInk, kPaper), 0);
  for (std::size_t i = 1; i < tovi_sim::kTextLogLimit + extra; ++i) {
    ASSERT_EQ(f_gr_dispstr(std::to_string(i).c_str(), 0, 0, kInk, kPaper), 0);
  }
  ASSERT_EQ(f_gr_dispfstr(codes, 3, 0, 0, kInk, kPaper), 0);
  std::vector<tovi_sim::TextDraw> log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), tovi_sim::kTextLogLimit);
  EXPECT_EQ(log.front().bytes, std::to_string(extra + 1));
  // The text logged in place of the first font codes, and the font codes
  // logged in place of a text.
  const tovi_sim::TextDraw& over_codes = log[tovi_sim::kTextLogLimit - extra - 1];
  EXPECT_EQ(over_codes.call, "gr_dispstr");
  EXPECT_EQ(over_codes.bytes, std::to_string(tovi_sim::kTextLogLimit));
  EXPECT_TRUE(over_codes.codes.empty());
  EXPECT_EQ(log[log.size() - 2].bytes, std::to_string(tovi_sim::kTextLogLimit + extra - 1));
  EXPECT_EQ(log.back().call, "gr_dispfstr");
  EXPECT_EQ(log.back().bytes, "");
  EXPECT_EQ(log.back().codes, code_list);

  // Cleared, the log starts over.
  tovi_sim::clear_text_log();
  ASSERT_EQ(f_gr_dispstr("again", 0, 0, kInk, kPaper), 0);
  log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].bytes, "again");
  EXPECT_TRUE(log[0].codes.empty());
}

TEST_F(TextTest, FindTextSkipsTrailBytes) {
  // 0x8341 (katakana A) has 'A' as its trail byte.
  f_gr_dispstr(
      "\x83\x41"
      "A",
      0, 0, kInk, kPaper);
  const std::vector<tovi_sim::TextHit> hits = tovi_sim::find_text("A");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].x, 16);
}

TEST_F(TextTest, FontCodesDrawTheirGlyphs) {
  // Reference cells drawn from bytes.
  f_gr_dispstr("A`", 0, 100, kInk, kPaper);
  f_crt_setmode(tovi_sim::kCharModeLatin1A);
  f_gr_dispstr("\xC4", 0, 200, kInk, kPaper);
  f_crt_setmode(tovi_sim::kCharModeShiftJis);

  const std::uint16_t codes[] = {'A', 0x0F80, 0x0FC4, 0x2100, 0x3000, 0x3001, 0x0080, 10};
  ASSERT_EQ(f_gr_dispfstr(codes, 8, 0, 0, kInk, kPaper), 0);
  EXPECT_EQ(area(0, 0, 0, 8, 16), area(0, 0, 100, 8, 16));   // ASCII
  EXPECT_EQ(area(0, 8, 0, 8, 16), area(0, 8, 100, 8, 16));   // 0x0F80 -> '`'
  EXPECT_EQ(area(0, 16, 0, 8, 16), area(0, 0, 200, 8, 16));  // 0x0FC4 -> ISO 8859-1 0xC4
  // 0x2100: a single-width box; 0x3000/0x3001: the halves of a double-width box.
  EXPECT_EQ(colours(area(0, 24, 0, 8, 16)), (std::set<int>{kInk, kPaper}));
  const std::vector<int> left = area(0, 32, 0, 8, 16);
  const std::vector<int> right = area(0, 40, 0, 8, 16);
  EXPECT_EQ(colours(left), (std::set<int>{kInk, kPaper}));
  EXPECT_NE(left, right);
  for (int y = 0; y < 16; ++y) {  // mirror images of each other
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(left[static_cast<std::size_t>(y * 8 + x)],
                right[static_cast<std::size_t>(y * 8 + 7 - x)]);
    }
  }
  // 0x0080 and a control code: blank cells.
  EXPECT_EQ(colours(area(0, 48, 0, 16, 16)), std::set<int>{kPaper});
  EXPECT_EQ(tovi_sim::pixel(0, 64, 0), 0);

  // A negative count or no codes: nothing drawn.
  EXPECT_NE(f_gr_dispfstr(codes, -1, 0, 300, kInk, kPaper), 0);
  EXPECT_NE(f_gr_dispfstr(nullptr, 2, 0, 300, kInk, kPaper), 0);
  EXPECT_EQ(tovi_sim::pixel(0, 0, 300), 0);
}

TEST_F(TextTest, CharacterModesChangeHowBytesAreRead) {
  f_gr_dispstr("\xC4", 0, 0, kInk, kPaper);  // Shift-JIS: half-width katakana
  f_crt_setmode(tovi_sim::kCharModeLatin1B);
  f_gr_dispstr("\xC4", 0, 20, kInk, kPaper);  // ISO 8859-1
  f_crt_setmode(tovi_sim::kCharModeDoubleByte);
  f_gr_dispstr(
      "\xB0\xA1"
      "A",
      0, 40, kInk, kPaper);  // a box over two cells, then 'A'
  f_crt_setmode(tovi_sim::kCharModeShiftJis);
  f_gr_dispstr("A", 0, 60, kInk, kPaper);

  EXPECT_NE(area(0, 0, 0, 8, 16), area(0, 0, 20, 8, 16));
  EXPECT_EQ(colours(area(0, 0, 20, 8, 16)), (std::set<int>{kInk, kPaper}));
  EXPECT_EQ(area(0, 16, 40, 8, 16), area(0, 0, 60, 8, 16));
  EXPECT_EQ(tovi_sim::pixel(0, 24, 40), 0);

  // A character mode keeps the layout; another mode keeps the character mode.
  f_crt_setmode(tovi_sim::kLayoutLarge);
  f_crt_setmode(tovi_sim::kCharModeLatin1A);
  EXPECT_TRUE(tovi_sim::large_layout());
  f_crt_setmode(0x201E);
  EXPECT_FALSE(tovi_sim::large_layout());
  EXPECT_EQ(tovi_sim::char_mode(), tovi_sim::kCharModeLatin1A);
}

TEST_F(TextTest, VectorTextNeedsTheRegisteredFont) {
  f__moveto(100, 100);
  f__outgtext("A");
  EXPECT_NE(f__grstatus(), 0);
  EXPECT_EQ(f__setfont("t'kavro'"), -1);  // nothing registered yet
  EXPECT_LT(f__registerfonts("C:\\FONTS\\*.txt"), 0);
  EXPECT_EQ(f__registerfonts("*.fon"), 1);
  EXPECT_EQ(f__setfont("t'helv'h16w8"), -1);
  EXPECT_EQ(f__setfont("t'KAVRO'h16w8"), 0);
  EXPECT_EQ(colours(area(0, 90, 90, 40, 40)), std::set<int>{0});
  EXPECT_TRUE(tovi_sim::text_log().empty());
}

TEST_F(TextTest, VectorTextTurnsWithTheTextVector) {
  ASSERT_EQ(f__registerfonts("*.fon"), 1);
  ASSERT_EQ(f__setfont("t'kavro'"), 0);
  f_gr_dispstr("AB", 300, 300, kInk, kNoBack);  // the reference, upright
  f__setcolor(kInk);

  f__moveto(100, 100);
  f__outgtext("AB");
  EXPECT_EQ(area(0, 100, 100, 16, 16), area(0, 300, 300, 16, 16));
  EXPECT_EQ(f__moveto(0, 0).xcoord, 116);  // moved on by the text

  const tovi_xycoord before = f__setgtextvector(0, -1);  // upwards
  EXPECT_EQ(before.xcoord, 1);
  EXPECT_EQ(before.ycoord, 0);
  f__moveto(200, 200);
  f__outgtext("AB");
  for (int gy = 0; gy < 16; ++gy) {
    for (int gx = 0; gx < 16; ++gx) {
      ASSERT_EQ(tovi_sim::pixel(0, 200 + gy, 200 - gx), tovi_sim::pixel(0, 300 + gx, 300 + gy))
          << gx << "," << gy;
    }
  }
  const tovi_xycoord pos = f__moveto(0, 0);
  EXPECT_EQ(pos.xcoord, 200);
  EXPECT_EQ(pos.ycoord, 184);

  const std::vector<tovi_sim::TextDraw> log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].call, "_outgtext");
  EXPECT_EQ(log[2].dir_y, -1);
  EXPECT_EQ(tovi_sim::find_text("B").back().y, 200 - 8);
}

// The console picture: rows of 8 x 16 cells, light on dark.
class ConsolePictureTest : public ::testing::Test {
 protected:
  void SetUp() override { tovi_sim::reset(); }
  static std::vector<std::uint8_t> row(const std::vector<std::uint8_t>& pic, int r) {
    return {pic.begin() + r * 16 * 640, pic.begin() + (r + 1) * 16 * 640};
  }
  static std::vector<std::uint8_t> picture_of(const std::string& text) {
    tovi_sim::console_clear();
    f_printf("%s", text.c_str());
    return tovi_sim::console_picture(640, 480);
  }
};

TEST_F(ConsolePictureTest, EscapesAreLeftOutAndLinesFollowEachOther) {
  const std::vector<std::uint8_t> pic = picture_of(
      "AB\n\x1B[>5h\x1B[7mA\x1B(4"
      "B\x1B[0m\x1B[1;37m\nC");
  ASSERT_EQ(pic.size(), 640u * 480u);
  EXPECT_EQ(row(pic, 0), row(pic, 1));
  EXPECT_NE(row(pic, 0), row(pic, 2));
  EXPECT_EQ(std::set<int>(pic.begin(), pic.end()), (std::set<int>{0, 255}));
  // Nothing beyond the two cells of row 1 and the one of row 2.
  const std::vector<std::uint8_t> r1 = row(pic, 1);
  for (int y = 0; y < 16; ++y) {
    for (int x = 16; x < 640; ++x) ASSERT_EQ(r1[static_cast<std::size_t>(y * 640 + x)], 0);
  }
  EXPECT_EQ(row(picture_of("\n\nC"), 2), row(pic, 2));
}

TEST_F(ConsolePictureTest, ShowsTheTailWrappingLongLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "L" + std::to_string(10 + i) + "\n";
  const std::vector<std::uint8_t> pic = picture_of(text);
  // 41 lines (the last empty) on 30 rows: the first row shows "L21".
  EXPECT_EQ(row(pic, 0), row(picture_of("L21"), 0));
  EXPECT_EQ(row(pic, 28), row(picture_of("L49"), 0));

  const std::vector<std::uint8_t> wrapped = picture_of(std::string(80, 'x') + "yz");
  EXPECT_EQ(row(wrapped, 1), row(picture_of("yz"), 0));
}

TEST_F(ConsolePictureTest, UsesThePaletteEntriesNearestWhiteAndBlack) {
  std::array<std::uint32_t, 256> palette{};
  palette.fill(0x202020);
  palette[3] = 0x010101;  // near black
  palette[9] = 0x3F3F3E;  // near white
  ASSERT_EQ(f__remapallpalette(palette.data()), 0);
  const std::vector<std::uint8_t> pic = picture_of("W");
  EXPECT_EQ(std::set<int>(pic.begin(), pic.end()), (std::set<int>{3, 9}));
}

// Texts as UTF-8, read as the character mode reads their bytes.
TEST_F(TextTest, TextsReadAsUtf8InTheirCharacterMode) {
  const struct {
    std::string bytes;
    std::string utf8;
  } sjis[] = {
      {"OK \\~", "OK \\~"},                    // ASCII as it is (CP932)
      {"\x82\x6e\x82\x6a", "\uFF2F\uFF2B"},    // full-width letters
      {"\xB1\xDF", "\uFF71\uFF9F"},            // half-width katakana
      {"\x87\x40\x81\x60", "\u2460\uFF5E"},    // row 13 and the wave of CP932
      {"\x82\x0A", "\uFFFD\n"},                // a lead without its trail
      {"\x80\xA0\xFD", "\uFFFD\uFFFD\uFFFD"},  // no character
      {"\x82", "\uFFFD"},                      // a lead at the end
      {"\x1b[0m", "\x1b[0m"},                  // control bytes stay
  };
  for (const auto& c : sjis) {
    EXPECT_EQ(tovi_sim::sjis_utf8(c.bytes), c.utf8) << c.bytes;
    EXPECT_EQ(tovi_sim::utf8_not_drawable(c.utf8), "") << c.bytes;
  }
  // What no character mode gives: a text expectation could never find it.
  EXPECT_EQ(tovi_sim::utf8_not_drawable("OK\u0100"), "U+0100");
  EXPECT_EQ(tovi_sim::utf8_not_drawable("\U0001F600"), "U+1F600");
  EXPECT_EQ(tovi_sim::utf8_not_drawable("A\x82\x6e"), "the byte 0x82");
  EXPECT_EQ(tovi_sim::utf8_not_drawable("\xE3\x83"), "the byte 0xE3");

  f_gr_dispstr(
      "\x83\x41"
      "A",
      0, 0, kInk, kPaper);
  f_crt_setmode(tovi_sim::kCharModeLatin1A);
  f_gr_dispstr("\xC4\x83", 0, 20, kInk, kPaper);
  f_crt_setmode(tovi_sim::kCharModeDoubleByte);
  f_gr_dispstr(
      "A\xB0\xA1"
      "B",
      0, 40, kInk, kPaper);
  const std::uint16_t codes[] = {'O', 0x0FC4, 0x3000};
  f_gr_dispfstr(codes, 3, 0, 60, kInk, kPaper);
  const std::vector<tovi_sim::TextDraw> log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(tovi_sim::text_utf8(log[0]), "\u30A2A");
  EXPECT_EQ(tovi_sim::text_utf8(log[1]), "\u00C4\u0083");
  EXPECT_EQ(tovi_sim::text_utf8(log[2]), "A\uFFFDB");
  EXPECT_EQ(tovi_sim::text_utf8(log[3]), "O\u00C4\uFFFD");

  // Found at the cell where the character starts.
  EXPECT_EQ(tovi_sim::find_text("\u30A2A").at(0).x, 0);
  EXPECT_EQ(tovi_sim::find_text("B").at(0).x, 3 * 8);
  EXPECT_EQ(tovi_sim::find_text("\u00C4").size(), 2u);
}

TEST_F(ConsolePictureTest, ConsoleShownLeavesOutEscapesAndControlBytes) {
  EXPECT_EQ(tovi_sim::console_shown("AB\n\x1B[>5h\x1B[7mA\x1B(4B\x1B[0m\r\n\x83\x65\a\tC"),
            "AB\nAB\n\u30C6      C");
  EXPECT_EQ(tovi_sim::console_shown("\x1b[>5h\x1b[>5h"), "");
}

// The console page starts where graphics last gave way to the console.
TEST_F(ConsolePictureTest, ThePageStartsWhereGraphicsGaveWayToTheConsole) {
  f_printf("one\ntwo\n");
  EXPECT_EQ(tovi_sim::console_page_line(), 0u);
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_TEXT), 0);  // the console already: no new page
  EXPECT_EQ(tovi_sim::console_page_line(), 0u);
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  f_printf("three ");
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_TEXT), 0);
  EXPECT_EQ(tovi_sim::console_page_line(), 2u);
  tovi_sim::console_clear();
  EXPECT_EQ(tovi_sim::console_page_line(), 0u);
}

}  // namespace
