// Drawing records: each record kind into its argument row and display-list
// entries (dumped as text), the border flags, the user line types and
// patterns, the default and part colours, the values out of their tables,
// the full-area flag of "r" and the texts of "S".
#include "base/drawing_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/archive.h"
#include "loaders/crt_reader.h"
#include "loaders/drawing_records.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"
#include "support/container_builder.h"
#include "support/display_list_dump.h"
#include "support/runtime_reset.h"

namespace {

// "CHGCOLOR.TXT" of colour numbers 0 to 9: a colour-number record names one
// of them or -1.
constexpr char kChgColor[] =
    "10\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9 9 9 9 9 9 9\n";

// Parses one record into fresh rows and entries.
class DrawingRecordTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The container must be installed before the colour sets are read from
  // it; the colour-number records of every test then point into the rows read here.
  static void SetUpTestSuite() {
    reset_container_layer();
    install_container(ContainerBuilder().member("CHGCOLOR.TXT", kChgColor).bytes());
    chgcolor_read();
  }
  // Reads the colour sets again from a container without that member, so that later suites do not
  // go on with these ten rows. The container layer is reset last because the reading still needs
  // it.
  static void TearDownTestSuite() {
    archive_close(0);
    install_container(ContainerBuilder().member("X.TXT", "").bytes());
    chgcolor_read();
    reset_container_layer();
  }
  // Also called by hand inside the loops below, so each case starts from the same counter, default
  // colour and filler bytes as a test of its own.
  void SetUp() override {
    dl_entry_count = 0;
    // Not a first record line; the full-area flag needs 0 here, and the test for it sets that
    // itself.
    record_line_no = -1;
    // A default other than 0 tells a colour taken from the default apart from one that was merely
    // left at zero.
    set_dl_default_color(7);
    // Filler in place of zeros: a row word that a parser forgets to write reads 0x5A5A, or 23130,
    // and cannot pass for an expected 0.
    std::memset(entries_, 0x5A, sizeof entries_);
    std::memset(rows_, 0x5A, sizeof rows_);
  }
  // Returns the shared default colour, line number and drawing area to neutral values; the
  // full-area test changes the last two.
  void TearDown() override {
    set_dl_default_color(0);
    record_line_no = -1;
    crt_draw_area = {};
  }

  // The entries the parser built, as a listing.
  std::string parse(DrawingParser parser, const char* line) {
    // Parsers append at the count, so it goes back to 0 and the listing holds this record alone. A
    // non-zero result gives the word "refused" and the entries are not looked at.
    dl_entry_count = 0;
    if (parser(line, entries_, &rows_[0]) != 0) return "refused\n";
    return dump();
  }
  // Text parsers need a fourth argument, the slot that receives the characters, so they do not fit
  // DrawingParser and have their own helper. The flag selects the colour-number form.
  std::string parse_text(const char* line, bool by_set = false) {
    dl_entry_count = 0;
    const int result = by_set ? parse_text_set_rec(line, entries_, &rows_[0], slot_)
                              : parse_text_rec(line, entries_, &rows_[0], slot_);
    return result != 0 ? "refused\n" : dump();
  }
  // Lists whatever the entries hold now. It can be called again without parsing, to see whether a
  // later change of shared state reaches entries already built.
  std::string dump() const { return dl_dump(entries_, dl_entry_count, rows_, 1); }

  // Four is the largest record: paint style, pattern, colour and the draw call.
  DisplayListEntry entries_[4];
  CrtCrdRow rows_[1];
  // A text row points in here, so its text is valid only until the next text record is parsed.
  char slot_[kCrtTextSlotSize];
};

// The words column says how many words of the row are compared; the cases with 0 and an empty
// string belong to tests that check the listing alone.
struct RecordCase {
  const char* line;
  DrawingParser parser;
  const char* entries;
  const char* row;  // the first words of the row
  int words;
};

// Every drawing record of a screen member, and the symbol-member forms.
TEST_F(DrawingRecordTest, EachRecordKindBuildsItsRowAndEntries) {
  // In a listing, the bracket is the table element an entry points at and c is the colour the
  // entry carries, so ltype[1] c2 is element 1 holding 2. The attributes of the colour-number
  // forms carry none. A rectangle's four corners become five points, the first repeated: 1 2 to 7
  // 8, then 1 2. For the outlined arcs the last value picks the figure, 0 an arc and 1 a pie.
  const RecordCase cases[] = {
      {"L 10 20 30 40 1 5 0\n", parse_line_rec,
       "qv_ltype ltype[1] c2\nqv_lcolr lcolr[5] c5\nqv_line row0\n", "2 10 20 30 40 0 0 0 0 0 0 5",
       12},
      {"N 10 20 30 40 2 6 0\n", parse_attr_line_rec,
       "qv_ltype ltype[2] c3\nqv_lcolr lcolr[6] c6\ndraw_none row0\n",
       "2 10 20 30 40 0 0 0 0 0 0 0", 12},
      {"R 1 2 3 4 5 6 7 8 0 9 0\n", parse_rect_rec,
       "qv_ltype ltype[0] c1\nqv_lcolr lcolr[9] c9\nqv_line row0\n", "5 1 2 3 4 5 6 7 8 1 2", 11},
      {"r 1 2 3 4 5 6 7 8 1 2 3\n", parse_frect_rec,
       "qv_pstyl pstyl[1] c1\nqv_ptype ptype[2] c2\nqv_pcolr pcolr[3] c3\nqv_fpolygon row0\n",
       "5 1 2 3 4 5 6 7 8 1 2 0 0", 13},
      {"C 100 110 50 3 4\n", parse_circle_rec,
       "qv_ltype ltype[3] c4\nqv_lcolr lcolr[4] c4\nqv_circl row0\n", "100 110 50 0", 4},
      {"C2 100 110 50 60 0 4\n", parse_circle2_rec,
       "qv_ltype ltype[0] c1\nqv_lcolr lcolr[4] c4\nqv_circl2 row0\n", "100 110 50 60", 4},
      {"c 100 110 50 2 5 6\n", parse_fcircle_rec,
       "qv_pstyl pstyl[2] c2\nqv_ptype ptype[5] c5\nqv_pcolr pcolr[6] c6\nqv_fcircl row0\n",
       "100 110 50 0", 4},
      {"c2 100 110 50 60 2 5 6\n", parse_fcircle2_rec,
       "qv_pstyl pstyl[2] c2\nqv_ptype ptype[5] c5\nqv_pcolr pcolr[6] c6\nqv_fcircl2 row0\n",
       "100 110 50 60", 4},
      {"A 100 100 50 0 900 1 2 0\n", parse_arc_rec,
       "qv_ltype ltype[1] c2\nqv_lcolr lcolr[2] c2\nqv_arc row0\n", "100 100 0 0 0 0 50 0 0 900",
       10},
      {"A 100 100 50 0 900 1 2 1\n", parse_arc_rec,
       "qv_ltype ltype[1] c2\nqv_lcolr lcolr[2] c2\nqv_pie row0\n", "100 100 0 0 0 0 50 0 0 900",
       10},
      {"A2 100 100 50 40 0 900 1 2 1\n", parse_arc2_rec,
       "qv_ltype ltype[1] c2\nqv_lcolr lcolr[2] c2\nqv_pie2 row0\n", "100 100 0 0 0 0 50 40 0 900",
       10},
      {"a 100 100 50 0 900 1 2 3\n", parse_fpie_rec,
       "qv_pstyl pstyl[1] c1\nqv_ptype ptype[2] c2\nqv_pcolr pcolr[3] c3\nqv_fpie row0\n",
       "100 100 0 0 0 0 50 0 0 900", 10},
      {"a2 100 100 50 40 0 900 1 2 3\n", parse_fpie2_rec,
       "qv_pstyl pstyl[1] c1\nqv_ptype ptype[2] c2\nqv_pcolr pcolr[3] c3\nqv_fpie2 row0\n",
       "100 100 0 0 0 0 50 40 0 900", 10},
      {"P 30 40 12 13 3 4 5\n", parse_paint_rec,
       "qv_pstyl pstyl[3] c3\nqv_ptype ptype[4] c4\nqv_pcolr pcolr[5] c5\nqv_paint row0\n",
       "30 40 12 13", 4},
      {"Sl 1 2 3 4 5 6 7 8 9 10\n", parse_mlt_text_rec, "mlt_text_cmd row0\n",
       "1 2 3 4 5 6 7 8 9 10 0", 11},
      {"Ld 1 2 3 4 2 9 0\n", parse_line_set_rec,
       "qv_ltype ltype[2]\nlcolr_cset_cmd chgrow\nqv_line row0\n", "2 1 2 3 4", 5},
      {"Pd 30 40 12 13 1 2 9\n", parse_paint_set_rec,
       "qv_pstyl pstyl[1]\nqv_ptype ptype[2]\npcolr_cset_cmd chgrow\npaint_cset_cmd row0\n",
       "30 40 12 13", 4},
      {"ad 100 100 50 0 900 1 2 9\n", parse_fpie_set_rec,
       "qv_pstyl pstyl[1]\nqv_ptype ptype[2]\npcolr_cset_cmd chgrow\nqv_fpie row0\n",
       "100 100 0 0 0 0 50 0 0 900", 10},
      {"cd 100 110 50 1 2 9\n", parse_fcircle_set_rec,
       "qv_pstyl pstyl[1]\nqv_ptype ptype[2]\npcolr_cset_cmd chgrow\nqv_fcircl row0\n",
       "100 110 50", 3},
      {"rd 1 2 3 4 5 6 7 8 1 2 9\n", parse_frect_set_rec,
       "qv_pstyl pstyl[1]\nqv_ptype ptype[2]\npcolr_cset_cmd chgrow\nqv_fpolygon row0\n",
       "5 1 2 3 4 5 6 7 8 1 2 0 0", 13},
      {"Sm 1 2 3 4 5 6 7 8 9 10\n", parse_mlt_text_set_rec, "mlt_text_cset_cmd row0\n",
       "1 2 3 4 5 6 7 8 9 10 0", 11},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Puts the filler back, so words left from the case before cannot satisfy this one.
    SetUp();
    EXPECT_EQ(parse(c.parser, c.line), c.entries);
    // Looks at the row only after the parse above has filled it.
    EXPECT_EQ(row_words(rows_[0], c.words), c.row);
  }
}

TEST_F(DrawingRecordTest, ImageAndFieldColourRecords) {
  // An image has no attributes, so its draw call is the only entry.
  EXPECT_EQ(parse(parse_image_rec, "I LOGO 12 34\n"), "qv_image row0\n");
  EXPECT_STREQ(rows_[0].image.name, "LOGO");
  EXPECT_EQ(rows_[0].image.x, 12);
  EXPECT_EQ(rows_[0].image.y, 34);

  SetUp();
  // The name has 26 letters. The cut must not shift the reading of the line: the place is still
  // taken from the numbers after the whole name.
  parse(parse_image_rec, "I ABCDEFGHIJKLMNOPQRSTUVWXYZ 5 6\n");
  EXPECT_STREQ(rows_[0].image.name, "ABCDEFGHIJKLMNOPQRSTUVW");  // cut to 23 characters
  EXPECT_EQ(rows_[0].image.x, 5);
  EXPECT_EQ(rows_[0].image.y, 6);

  // A place past 16 bits is refused, never drawn at 0 or at its low bits.
  const struct {
    // The cases include both ends of the 16-bit range and the values just past them. 65548 is
    // 65536 + 12, so keeping the low 16 bits would quietly turn it into 12.
    const char* line;
    const char* entries;
  } places[] = {
      {"I LOGO -32768 32767\n", "qv_image row0\n"},
      {"I LOGO 32768 34\n", "refused\n"},
      {"I LOGO 65548 34\n", "refused\n"},
      {"I LOGO 12 -32769\n", "refused\n"},
      {"I LOGO 12 2147483647\n", "refused\n"},
  };
  for (const auto& c : places) {
    SCOPED_TRACE(c.line);
    SetUp();
    EXPECT_EQ(parse(parse_image_rec, c.line), c.entries);
  }

  SetUp();
  // The index exceeds 16 bits and must arrive whole, unlike an image's place.
  EXPECT_EQ(parse(parse_field_color_rec, "Z 3 4 70000\n"), "field_colour_cmd row0\n");
  EXPECT_EQ(rows_[0].field_color.color, 3);
  EXPECT_EQ(rows_[0].field_color.back_color, 4);
  EXPECT_EQ(rows_[0].field_color.index, 70000);
  EXPECT_EQ(rows_[0].field_color.by_set, 0);
  SetUp();
  // Both forms produce the same handler, so by_set in the row is the one sign that the values are
  // colour numbers.
  parse(parse_field_color_set_rec, "Zd 3 4 2\n");
  EXPECT_EQ(rows_[0].field_color.index, 2);
  EXPECT_EQ(rows_[0].field_color.by_set, 1);
}

// The flag is the digit after BRD, or 0 when the line has none.
struct BorderCase {
  const char* line;
  int flag;
};

TEST_F(DrawingRecordTest, BorderFlagIsTheBrdNearestTheEnd) {
  // With two marks the later one counts, whichever digit is larger. A BRD without a digit gives 0,
  // and the mark is found even when nothing precedes it.
  const BorderCase cases[] = {
      {"L 0 0 1 1 0 1 0\n", 0},
      {"L 0 0 1 1 0 1 0 BRD1\n", 1},
      {"L 0 0 1 1 0 1 0 BRD2\n", 2},
      {"L 0 0 1 1 0 1 0 BRD2 BRD1\n", 1},
      {"L 0 0 1 1 0 1 0 BRD1 BRD2\n", 2},
      {"BRD2", 2},
      {"BRD", 0},
      {"", 0},
  };
  for (const BorderCase& c : cases) EXPECT_EQ(border_flag(c.line), c.flag) << c.line;
  // The flag is stored in the attribute entries and not in the draw entry, as the listing shows.
  EXPECT_EQ(parse(parse_line_rec, "L 0 0 1 1 0 1 0 BRD2\n"),
            "qv_ltype ltype[0] c1 brd2\nqv_lcolr lcolr[1] c1 brd2\nqv_line row0\n");
}

TEST_F(DrawingRecordTest, ArcColourNumberReplacesTheColour) {
  // Eight values and a ninth of -1: the colour value; a ninth of 3: the
  // colour-set row, the seventh value unused.
  EXPECT_EQ(parse(parse_arc_rec, "A 1 2 3 4 5 0 6 0\n"),
            "qv_ltype ltype[0] c1\nqv_lcolr lcolr[6] c6\nqv_arc row0\n");
  SetUp();
  EXPECT_EQ(parse(parse_arc_rec, "A 1 2 3 4 5 0 6 0 -1\n"),
            "qv_ltype ltype[0] c1\nqv_lcolr lcolr[6] c6\nqv_arc row0\n");
  // The border mark after the ninth value does not disturb it. The flag appears on the line type
  // but not on the colour-set entry.
  SetUp();
  EXPECT_EQ(parse(parse_arc_rec, "A 1 2 3 4 5 0 6 0 3 BRD1\n"),
            "qv_ltype ltype[0] c1 brd1\nlcolr_cset_cmd chgrow\nqv_arc row0\n");
}

// A colour-number record's colour entry takes the row of its number: -1 the
// row the builders' default colour (7 here) names, a number outside
// "CHGCOLOR.TXT" the row of the default colour in every set.
TEST_F(DrawingRecordTest, ColourNumbersTakeTheirRows) {
  // Rows are compared by address, which proves that the entry points into the colour table and not
  // at a copy.
  struct NumberCase {
    const char* line;
    const ChgColorRow* row;
  };
  // The table has numbers 0 to 9, so 10 is the first outside it. The last case asks for the row of
  // -5 while the record says 32767: numbers beyond either end must share one fallback row.
  const NumberCase cases[] = {
      {"cd 0 0 1 0 0 9\n", chgcolor_row(9)},
      {"cd 0 0 1 0 0 -1\n", chgcolor_row(7)},
      {"cd 0 0 1 0 0 10\n", chgcolor_row(10)},
      {"cd 0 0 1 0 0 32767\n", chgcolor_row(-5)},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    ASSERT_NE(parse(parse_fcircle_set_rec, c.line), "refused\n");
    // The colour is the third entry, after style and pattern and before the draw call.
    const auto* row = static_cast<const ChgColorRow*>(entries_[2].argument);
    // Stops the test on a wrong row, since the next check reads through the pointer.
    ASSERT_EQ(row, c.row);
    // Only number 9 holds 9. The others give 7, either from row 7 or from the fallback row filled
    // with the default colour.
    EXPECT_EQ(row->color[0], c.row == chgcolor_row(9) ? 9 : 7);
  }
}

// User line types and patterns, the default and the part colours, and values
// outside their tables, which refuse the record (taking the table's first
// element or the default colour in their place would draw another record).
TEST_F(DrawingRecordTest, AttributeValuesSelectTheirTableElements) {
  // Line types 0 to 4 use the table and 5 to 15 the user types, less 5: 7 becomes usrlt[2] and 15
  // usrlt[10]. Patterns 16 to 31 are user patterns, less 16: 20 becomes ptype[4]. As a colour, -1
  // means the default and -32767 the part colour; other negative values are refused. Several large
  // values, such as 263 = 256 + 7, would look valid if only their low byte were kept.
  const RecordCase cases[] = {
      {"L 0 0 1 1 7 1 0\n", parse_line_rec,
       "qv_usrltype usrlt[2]\nqv_lcolr lcolr[1] c1\nqv_line row0\n", "", 0},
      {"L 0 0 1 1 15 1 0\n", parse_line_rec,
       "qv_usrltype usrlt[10]\nqv_lcolr lcolr[1] c1\nqv_line row0\n", "", 0},
      {"L 0 0 1 1 16 1 0\n", parse_line_rec, "refused\n", "", 0},  // past the style block
      {"L 0 0 1 1 -3 -1 0\n", parse_line_rec, "refused\n", "", 0},
      {"L 0 0 1 1 0 -1 0\n", parse_line_rec,
       "qv_ltype ltype[0] c1\nqv_lcolr lcolr[7] c7\nqv_line row0\n", "", 0},
      {"L 0 0 1 1 0 -32767 0\n", parse_line_rec,
       "qv_ltype ltype[0] c1\nqv_lcolr part_color\nqv_line row0\n", "", 0},
      {"L 0 0 1 1 0 255 0\n", parse_line_rec,
       "qv_ltype ltype[0] c1\nqv_lcolr lcolr[255] c255\nqv_line row0\n", "", 0},
      {"L 0 0 1 1 0 256 0\n", parse_line_rec, "refused\n", "", 0},  // 0 in its low byte
      {"L 0 0 1 1 0 -2 0\n", parse_line_rec, "refused\n", "", 0},
      {"R 0 0 1 0 1 1 0 1 0 263 0\n", parse_rect_rec, "refused\n", "", 0},
      {"C 0 0 1 0 -32768\n", parse_circle_rec, "refused\n", "", 0},
      {"C2 0 0 1 1 5 7\n", parse_circle2_rec,
       "qv_usrltype usrlt[0]\nqv_lcolr lcolr[7] c7\nqv_circl2 row0\n", "", 0},
      {"r 0 0 1 0 1 1 0 1 4 0 1\n", parse_frect_rec, "refused\n", "", 0},
      {"c 0 0 1 1 0 264\n", parse_fcircle_rec, "refused\n", "", 0},
      {"c2 0 0 1 1 257 0 1\n", parse_fcircle2_rec, "refused\n", "", 0},
      {"a 0 0 1 0 900 1 0 -3\n", parse_fpie_rec, "refused\n", "", 0},
      {"a2 0 0 1 1 0 900 1 0 300\n", parse_fpie2_rec, "refused\n", "", 0},
      {"P 1 1 2 3 0 48 1\n", parse_paint_rec, "refused\n", "", 0},
      {"P 1 1 2 256 0 0 1\n", parse_paint_rec, "refused\n", "", 0},  // a border of 0 in its low byte
      {"P 1 1 2 -1 0 0 1\n", parse_paint_rec, "refused\n", "", 0},
      {"A2 0 0 1 1 0 900 0 1 2\n", parse_arc2_rec, "refused\n", "", 0},
      {"A 1 2 3 4 5 0 256 0\n", parse_arc_rec, "refused\n", "", 0},
      {"A 1 2 3 4 5 0 256 0 3\n", parse_arc_rec,  // the colour number takes the colour's place
       "qv_ltype ltype[0] c1\nlcolr_cset_cmd chgrow\nqv_arc row0\n", "", 0},
      {"r 0 0 1 0 1 1 0 1 3 20 -1\n", parse_frect_rec,
       "qv_pstyl pstyl[3] c3\nip_usrptype ptype[4] c4\nqv_pcolr pcolr[7] c7\nqv_fpolygon row0\n",
       "", 0},
      {"c 0 0 1 4 0 2\n", parse_fcircle_rec, "refused\n", "", 0},  // paint style past 3
      {"c 0 0 1 0 31 2\n", parse_fcircle_rec,
       "qv_pstyl pstyl[0]\nip_usrptype ptype[15] c15\nqv_pcolr pcolr[2] c2\nqv_fcircl row0\n", "",
       0},
      {"c 0 0 1 -1 0 2\n", parse_fcircle_rec, "refused\n", "", 0},
      {"c 0 0 1 0 32 2\n", parse_fcircle_rec, "refused\n", "", 0},
      // The colour-number records take no user line types or patterns, and
      // only the paint styles of their table; a colour number outside
      // "CHGCOLOR.TXT" draws with the default colour.
      {"cd 0 0 1 1 16 2\n", parse_fcircle_set_rec, "refused\n", "", 0},
      {"Ld 0 0 1 1 5 2 0\n", parse_line_set_rec, "refused\n", "", 0},
      {"Ld 0 0 1 1 -1 2 0\n", parse_line_set_rec, "refused\n", "", 0},
      {"Ld 0 0 1 1 4 10 0\n", parse_line_set_rec,
       "qv_ltype ltype[4]\nlcolr_cset_cmd chgrow\nqv_line row0\n", "", 0},
      {"Ld 0 0 1 1 4 -1 0\n", parse_line_set_rec,
       "qv_ltype ltype[4]\nlcolr_cset_cmd chgrow\nqv_line row0\n", "", 0},
      {"cd 0 0 1 3 15 9\n", parse_fcircle_set_rec,
       "qv_pstyl pstyl[3]\nqv_ptype ptype[15]\npcolr_cset_cmd chgrow\nqv_fcircl row0\n", "", 0},
      {"cd 0 0 1 4 0 2\n", parse_fcircle_set_rec, "refused\n", "", 0},  // 0 in its low 2 bits
      {"cd 0 0 1 -1 0 2\n", parse_fcircle_set_rec, "refused\n", "", 0},
      {"cd 0 0 1 0 -1 2\n", parse_fcircle_set_rec, "refused\n", "", 0},
      {"cd 0 0 1 0 0 -2\n", parse_fcircle_set_rec,
       "qv_pstyl pstyl[0]\nqv_ptype ptype[0]\npcolr_cset_cmd chgrow\nqv_fcircl row0\n", "", 0},
      {"Pd 1 1 2 3 256 0 1\n", parse_paint_set_rec, "refused\n", "", 0},
      {"Pd 1 1 2 256 0 0 1\n", parse_paint_set_rec, "refused\n", "", 0},
      {"ad 0 0 1 0 900 0 16 1\n", parse_fpie_set_rec, "refused\n", "", 0},
      {"rd 0 0 1 0 1 1 0 1 5 0 1\n", parse_frect_set_rec, "refused\n", "", 0},
      {"A 1 2 3 4 5 0 6 2\n", parse_arc_rec, "refused\n", "", 0},  // variant 2 names neither
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    EXPECT_EQ(parse(c.parser, c.line), c.entries);
  }
}

// Parsed with default 7, listed after the default became 9: the entry already points at element 7,
// so changing the default affects only records parsed later.
TEST_F(DrawingRecordTest, DefaultColourIsTakenWhenTheRecordIsParsed) {
  parse(parse_line_rec, "L 0 0 1 1 0 -1 0\n");
  set_dl_default_color(9);
  EXPECT_EQ(dump(), "qv_ltype ltype[0] c1\nqv_lcolr lcolr[7] c7\nqv_line row0\n");
}

TEST_F(DrawingRecordTest, MissingValuesAreZero) {
  // Three values give the first corner and the x of the second. The row still gets its count of 5
  // and closing point 1 2, and colour 0 lists without a c.
  EXPECT_EQ(parse(parse_rect_rec, "R 1 2 3\n"),
            "qv_ltype ltype[0] c1\nqv_lcolr lcolr[0]\nqv_line row0\n");
  EXPECT_EQ(row_words(rows_[0], 11), "5 1 2 3 0 0 0 0 0 1 2");
}

TEST_F(DrawingRecordTest, FullAreaFlagOnlyOnTheFirstRecordLine) {
  // The flag asks for a rectangle whose corners match this area exactly, so it is set to the same
  // numbers as the record.
  crt_draw_area = {0, 0, 639, 479};
  const char* line = "r 0 0 639 0 639 479 0 479 0 0 1\n";
  record_line_no = 0;
  parse(parse_frect_rec, line);
  EXPECT_EQ(rows_[0].line.full_area, 1);
  // The same line again, now as the second record. The row still holds 1 from before, so the
  // parser has to write the 0 itself.
  record_line_no = 1;
  parse(parse_frect_rec, line);
  EXPECT_EQ(rows_[0].line.full_area, 0);
  record_line_no = 0;
  // One corner is off by a single pixel, x 1 in place of 0, which is enough to lose the flag.
  parse(parse_frect_rec, "r 0 0 639 0 639 479 1 479 0 0 1\n");
  EXPECT_EQ(rows_[0].line.full_area, 0);
  // The colour-number form never raises the flag here, although the corners and the line number
  // both fit.
  parse(parse_frect_set_rec, "rd 0 0 639 0 639 479 0 479 0 0 1\n");
  EXPECT_EQ(rows_[0].line.full_area, 0);
}

// The five numbers are compared as one string, so a failure shows all of them together.
struct TextCase {
  const char* line;
  const char* text;
  const char* values;  // kind x y colour back colour
};

TEST_F(DrawingRecordTest, TextLiesBetweenTheFirstAndLastQuote) {
  // The kind is read before the first quote and the other values after the last one, so digits and
  // quotes inside the text are not taken for values. Without quotes the text is empty and the 1
  // and 2 are not read as a position.
  const TextCase cases[] = {
      {"S 1 \"AB 12 34\" 10 20 5 6\n", "AB 12 34", "1 10 20 5 6"},
      {"S \"say \"hi\"\" 0 1 2 3 4\n", "say \"hi\"", "0 1 2 3 4"},
      {"S 0 no quotes 1 2\n", "", "0 0 0 0 0"},
      {"S 2 \"\" 7 8 9 -32768\n", "", "2 7 8 9 -32768"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    EXPECT_EQ(parse_text(c.line), "qv_str row0\n");
    EXPECT_STREQ(slot_, c.text);
    // Compares addresses: the row refers to the caller's slot and keeps no copy, so the slot must
    // live as long as the row.
    EXPECT_EQ(rows_[0].text.text, slot_);
    const TextItem& t = rows_[0].text;
    EXPECT_EQ(std::to_string(t.kind) + " " + std::to_string(t.x) + " " + std::to_string(t.y) + " " +
                  std::to_string(t.color) + " " + std::to_string(t.back_color),
              c.values);
  }
  // In this form the colour is a number of the colour sets, stored in the row unchanged.
  EXPECT_EQ(parse_text("Sd 1 \"X\" 2 3 4 5\n", true), "text_cset_cmd row0\n");
  EXPECT_STREQ(slot_, "X");
  EXPECT_EQ(rows_[0].text.color, 4);
}

// A text's colours reach the platform whole, which takes their low byte, and
// a field keeps its colours in bytes: a palette colour outside 0 to 255 (a
// back colour also "no background", -32768) is refused, never drawn as the
// colour of its low byte. Colour numbers of the set forms name rows.
TEST_F(DrawingRecordTest, TextAndFieldColoursArePaletteIndexes) {
  // The default and part colours that lines accept, -1 and -32767, are refused for texts. The
  // value -32768 passes as a back colour but not as the text's own colour.
  const struct {
    const char* line;
    bool taken;
  } texts[] = {
      {"S 0 \"A\" 1 2 255 0\n", true},        {"S 0 \"A\" 1 2 0 -32768\n", true},
      {"S 0 \"A\" 1 2 256 0\n", false},       {"S 0 \"A\" 1 2 -1 0\n", false},
      {"S 0 \"A\" 1 2 15 256\n", false},      {"S 0 \"A\" 1 2 15 -1\n", false},
      {"S 0 \"A\" 1 2 -32768 0\n", false},    {"S 0 \"A\" 1 2 15 -32767\n", false},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.line);
    SetUp();
    EXPECT_EQ(parse_text(c.line), c.taken ? "qv_str row0\n" : "refused\n");
  }
  // The same kind of values in the colour-number form: 300 and -5 are taken because they name rows
  // and not palette colours.
  SetUp();
  EXPECT_EQ(parse_text("Sd 0 \"A\" 1 2 300 -5\n", true), "text_cset_cmd row0\n");

  // The language texts follow the rule for plain texts, so a back colour of -32768 passes in Sl. A
  // field has no such value and Z refuses it, while the number forms Sm and Zd accept what their
  // plain forms would not.
  const RecordCase cases[] = {
      {"Sl 0 0 12 255 -32768 0 0 0 0 0\n", parse_mlt_text_rec, "mlt_text_cmd row0\n", "", 0},
      {"Sl 0 0 12 256 0 0 0 0 0 0\n", parse_mlt_text_rec, "refused\n", "", 0},
      {"Sl 0 0 12 7 -2 0 0 0 0 0\n", parse_mlt_text_rec, "refused\n", "", 0},
      {"Sm 0 0 12 256 -2 0 0 0 0 0\n", parse_mlt_text_set_rec, "mlt_text_cset_cmd row0\n", "", 0},
      {"Z 255 0 3\n", parse_field_color_rec, "field_colour_cmd row0\n", "", 0},
      {"Z 256 0 3\n", parse_field_color_rec, "refused\n", "", 0},
      {"Z 1 -1 3\n", parse_field_color_rec, "refused\n", "", 0},
      {"Z 1 -32768 3\n", parse_field_color_rec, "refused\n", "", 0},
      {"Zd 256 -1 3\n", parse_field_color_set_rec, "field_colour_cmd row0\n", "", 0},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    EXPECT_EQ(parse(c.parser, c.line), c.entries);
  }
}

TEST_F(DrawingRecordTest, LongTextIsCutToItsSlot) {
  // The cut leaves 128 characters and a terminator in the slot. The x of 1 shows that the values
  // are still read after the closing quote and not from the point of the cut.
  const std::string text(200, 'x');
  const std::string line = "S 0 \"" + text + "\" 1 2 3 4\n";
  parse_text(line.c_str());
  EXPECT_EQ(std::string(slot_), std::string(128, 'x'));
  EXPECT_EQ(rows_[0].text.x, 1);
}

// Kinds with a parser in the table, the attribute line N and the two text forms all go through one
// call, and each must give the listing of its own parser.
TEST_F(DrawingRecordTest, ParseByKindBuildsWhatTheKindsParserBuilds) {
  const struct {
    int kind;
    const char* line;
    DrawingParser parser;  // null: a text record, parsed into the slot
    bool by_set;
  } cases[] = {
      {kCrtL, "L 10 20 30 40 2 6 0\n", parse_line_rec, false},
      {kCrtN, "N 10 20 30 40 2 6 0\n", parse_attr_line_rec, false},
      {kCrtSl, "Sl 1 2 3 4 5 6 7 8 9 10\n", parse_mlt_text_rec, false},
      {kCrtPd, "Pd 30 40 12 13 1 2 9\n", parse_paint_set_rec, false},
      {kCrtZd, "Zd 3 4 2\n", parse_field_color_set_rec, false},
      {kCrtS, "S 0 \"AB\" 1 2 3 4\n", nullptr, false},
      {kCrtSd, "Sd 0 \"AB\" 1 2 3 4\n", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The listing is kept as a string because the second parse writes over the same entries and
    // row.
    const std::string direct =
        c.parser != nullptr ? parse(c.parser, c.line) : parse_text(c.line, c.by_set);
    // The parser is called without the helper here, so the count has to be reset by hand or the
    // entries would be appended after the first set.
    dl_entry_count = 0;
    EXPECT_EQ(drawing_record_parse(c.kind, c.line, entries_, &rows_[0], slot_), 0);
    EXPECT_EQ(dump(), direct);
  }
}

// A refusal returns 1 and leaves the entry count alone, so a caller can carry on with the list it
// has. The record line is the same in all cases; only the kind and the slot decide.
TEST_F(DrawingRecordTest, ParseByKindRefusesWhatItCannotBuild) {
  const struct {
    const char* what;
    int kind;
    char* slot;
  } cases[] = {
      {"a text record without its slot", kCrtS, nullptr},
      {"a field record", kCrtF, slot_},
      {"no kind", -1, slot_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dl_entry_count = 0;
    EXPECT_EQ(drawing_record_parse(c.kind, "S 0 \"AB\" 1 2 3 4\n", entries_, &rows_[0], c.slot), 1);
    EXPECT_EQ(dl_entry_count, 0);
  }
}

// A null result has two meanings: a kind that needs another call, as texts do for their slot, or a
// number outside the table. Both ends are tried, -1 and the first index past the last kind, and
// neither may read beyond the table.
TEST(DrawingParserTable, NamesTheTableParsers) {
  EXPECT_EQ(drawing_parser(kCrtL), parse_line_rec);
  EXPECT_EQ(drawing_parser(kCrtFr), parse_frect_rec);
  EXPECT_EQ(drawing_parser(kCrtC2), parse_circle2_rec);
  EXPECT_EQ(drawing_parser(kCrtS), nullptr);  // called directly with its slot
  EXPECT_EQ(drawing_parser(kCrtN), nullptr);
  EXPECT_EQ(drawing_parser(-1), nullptr);
  EXPECT_EQ(drawing_parser(kDrawingParserKinds), nullptr);
}

}  // namespace
