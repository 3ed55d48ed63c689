// Colour sets and range colours from "CHGCOLOR.TXT" and "RNGCOLOR.TXT": the
// readers and their error results, the colour of a colour number in the
// current set as the colour-set commands draw it, and the range evaluation.
#include "parts/draw_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/data_notes.h"
#include "base/drawing_rows.h"
#include "base/part_records.h"
#include "base/signals.h"
#include "parts/display_list.h"
#include "support/container_builder.h"
#include "support/runtime_reset.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "test_paths.h"

namespace {

constexpr const char* kChgColor =
    "3\n"
    "1 2 3 4 5 6 7\n"
    "10 11 12 13 14 15 16\n"
    "20 21 22 23 24 25 26\n";

constexpr const char* kRngColor =
    "4\n"
    "3 0 10 20 30 0 0 0 0\n"
    "1 1 100 0 0 0 0 0 0\n"
    "9 4 0 0 0 0 0 0 0\n"
    "2 2 -5 4294967295 0 0 0 0 0\n";

class DrawStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_container_layer();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    set_color_set(0);
    set_dl_default_color(0);
  }
  void TearDown() override {
    install("X.TXT", "");
    chgcolor_read();
    rngcolor_read();
    set_color_set(0);
    set_dl_default_color(0);
    reset_container_layer();
  }
  // A new container; the channel forgets the one it had open.
  static void install(const char* name, const std::string& text) {
    archive_close(0);
    install_container(ContainerBuilder().member(name, text).bytes());
  }
};

// ---- colour sets ----

TEST_F(DrawStateTest, AColourNumberDrawsItsColourOfTheCurrentSet) {
  install("CHGCOLOR.TXT", kChgColor);
  ASSERT_EQ(chgcolor_read(), 0);
  set_color_set(3);
  EXPECT_EQ(chgcolor_color(1), 13);
  // The colour-set commands draw with it: a line and a filled box.
  CrtCrdRow line{};
  line.line = {2, {10, 10, 40, 10}, 0, 0, 0, 0};
  CrtCrdRow box{};
  box.line = {5, {10, 20, 40, 20, 40, 30, 10, 30, 10, 20}, 0, 0, 0, 0};
  set_line_type(1);
  set_paint_style(kPaintSolid);
  lcolr_cset_cmd(const_cast<ChgColorRow*>(chgcolor_row(2)));
  qv_line(&line);
  pcolr_cset_cmd(const_cast<ChgColorRow*>(chgcolor_row(1)));
  qv_fpolygon(&box);
  EXPECT_EQ(tovi_sim::pixel(0, 20, 10), 23);
  EXPECT_EQ(tovi_sim::pixel(0, 20, 25), 13);
  // Texts of the colour-set form resolve colour and back colour.
  CrtCrdRow text{};
  text.text =
      TextItem{.kind = 0, .x = 0, .y = 100, .text = "T", .spare = 0, .color = 0, .back_color = 2};
  tovi_sim::clear_text_log();
  text_cset_cmd(&text);
  ASSERT_EQ(tovi_sim::text_log().size(), 1u);
  EXPECT_EQ(tovi_sim::text_log()[0].color, 4);
  EXPECT_EQ(tovi_sim::text_log()[0].back, 23);
}

TEST_F(DrawStateTest, ColourSetsOutsideZeroToSixAreRefused) {
  set_color_set(6);
  set_color_set(7);
  EXPECT_EQ(cur_color_set(), 6);
  set_color_set(-1);
  EXPECT_EQ(cur_color_set(), 6);
}

TEST_F(DrawStateTest, AColourNumberOutsideTheTableTakesTheDefaultColour) {
  install("CHGCOLOR.TXT", kChgColor);
  ASSERT_EQ(chgcolor_read(), 0);
  set_dl_default_color(9);
  EXPECT_EQ(chgcolor_color(3), 9);
  EXPECT_EQ(chgcolor_color(-1), 9);
  EXPECT_EQ(chgcolor_color(2), 20);
}

TEST_F(DrawStateTest, ColourMemberReadingCases) {
  const struct {
    const char* what;
    const char* member;  // null: no member
    const char* text;
    int result;
    int rows;  // colour numbers with their own row
  } cases[] = {
      {"absent member", nullptr, "", 0, 0},
      {"unreadable count", "CHGCOLOR.TXT", "x\n1 2 3 4 5 6 7\n", 0, 0},
      {"negative count", "CHGCOLOR.TXT", "-2\n1 2 3 4 5 6 7\n", 0, 0},
      {"fewer lines than counted", "CHGCOLOR.TXT", "3\n1 2 3 4 5 6 7\n", 0, 3},
      {"short row", "CHGCOLOR.TXT", "1\n8 9\n", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    install(c.member != nullptr ? c.member : "X.TXT", c.text);
    set_dl_default_color(77);
    EXPECT_EQ(chgcolor_read(), c.result);
    for (int n = 0; n < 4; ++n) {
      const bool own = n < c.rows;
      EXPECT_EQ(chgcolor_color(n) == 77, !own) << "colour number " << n;
    }
  }
  // A short row keeps 0 for the colours it does not give.
  EXPECT_EQ(chgcolor_row(0)->color[1], 9);
  EXPECT_EQ(chgcolor_row(0)->color[2], 0);
}

// A count or a colour that its field cannot hold is never cut onto another
// (65537 rows are no row, a colour 65536 no colour 0): the reading stops at
// it as at a word, and the host is told the member and the line.
TEST_F(DrawStateTest, NumbersTheColourMembersCannotTakeAreNotedForTheHost) {
  const std::string count = ": the row count is negative or past 16 bits; no rows are read";
  const std::string past = ": a number does not fit its field; the values from it on are 0";
  const struct {
    const char* member;
    const char* text;
    std::string note;  // empty: none
  } cases[] = {
      {"CHGCOLOR.TXT", "-2\n1 2 3 4 5 6 7\n", "CHGCOLOR.TXT line 1" + count},
      {"CHGCOLOR.TXT", "65537\n1 2 3 4 5 6 7\n", "CHGCOLOR.TXT line 1" + count},
      {"CHGCOLOR.TXT", "1\n1 2 65536 4 5 6 7\n", "CHGCOLOR.TXT line 2" + past},
      {"CHGCOLOR.TXT", "1\n1 -1 3 4 5 6 7\n", "CHGCOLOR.TXT line 2" + past},
      {"CHGCOLOR.TXT", "1\n1 2 256 4 5 6 7\n", "CHGCOLOR.TXT line 2" + past},
      {"CHGCOLOR.TXT", "1\n1 2 3 4 5 6 65535\n", "CHGCOLOR.TXT line 2" + past},
      {"CHGCOLOR.TXT", "1\n0 255 3 4 5 6 7\n", ""},
      {"CHGCOLOR.TXT", kChgColor, ""},
      {"RNGCOLOR.TXT", "1\n3 0 10 4294967296 30 0 0 0 0\n", "RNGCOLOR.TXT line 2" + past},
      {"RNGCOLOR.TXT", "1\n65539 0 10 20 30 0 0 0 0\n", "RNGCOLOR.TXT line 2" + past},
      {"RNGCOLOR.TXT", "70000\n", "RNGCOLOR.TXT line 1" + count},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    install(c.member, c.text);
    data_notes_reset();
    set_dl_default_color(77);
    chgcolor_read();
    rngcolor_read();
    EXPECT_EQ(QvDataNoteCount, c.note.empty() ? 0u : 1u);
    if (QvDataNoteCount > 0) {
      EXPECT_EQ(QvDataNoteText[0], c.note);
    }
  }
  // The colours before the one refused are read; the rest stay 0 (256 is
  // no palette index, never colour 0).
  for (const char* text : {"1\n1 2 65536 4 5 6 7\n", "1\n1 2 256 4 5 6 7\n"}) {
    install("CHGCOLOR.TXT", text);
    chgcolor_read();
    EXPECT_EQ(chgcolor_row(0)->color[1], 2);
    EXPECT_EQ(chgcolor_row(0)->color[2], 0);
    EXPECT_EQ(chgcolor_row(0)->color[3], 0);
    EXPECT_EQ(chgcolor_row(0)->color[4], 0);
  }
  data_notes_reset();
}

// ---- the fixture members ----

TEST_F(DrawStateTest, TheFixtureMembersGiveTheirColoursAndRanges) {
  const std::string dir = COLORS_FIXTURE_DIR;
  archive_close(0);
  install_container(ContainerBuilder()
                        .member("CHGCOLOR.TXT", qvtest::slurp(dir + "/CHGCOLOR.TXT"))
                        .member("RNGCOLOR.TXT", qvtest::slurp(dir + "/RNGCOLOR.TXT"))
                        .bytes());
  ASSERT_EQ(chgcolor_read(), 0);
  ASSERT_EQ(rngcolor_read(), 0);
  set_color_set(2);
  EXPECT_EQ(chgcolor_color(2), 3);
  EXPECT_EQ(chgcolor_color(0), 7);
  set_color_set(6);
  EXPECT_EQ(chgcolor_color(3), 112);
  // Row 1 holds seven thresholds, the last one written as an unsigned 32-bit
  // number; row 2 a negative threshold.
  EXPECT_EQ(range_color_value(6, 1, 0xFFFFFFFFu), 64);
  EXPECT_EQ(range_color_value(6, 1, 3), 2);
  EXPECT_EQ(range_color_value(3, 1, 0xFFFFFFFFu), 0);
  EXPECT_EQ(range_color_value(3, 2, static_cast<std::uint32_t>(-50)), 1);
  EXPECT_EQ(range_color_value(6, 2, static_cast<std::uint32_t>(-50)), 2);
  EXPECT_EQ(range_color_value(2, 0, 29), 2);
}

// ---- range colours ----

TEST_F(DrawStateTest, RangeColoursCountTheThresholdsReached) {
  install("RNGCOLOR.TXT", kRngColor);
  ASSERT_EQ(rngcolor_read(), 0);
  const struct {
    int type, row;
    std::uint32_t value;
    int expected;
  } cases[] = {
      {3, 0, 5, 0},           {3, 0, 10, 1},          {3, 0, 25, 2},
      {3, 0, 30, 4},          {3, 0, 0xFFFFFFFFu, 0},  // -1 signed
      {6, 0, 0xFFFFFFFFu, 4},                          // unsigned 32-bit
      {6, 1, 0x80000000u, 1},                          // top bit set reaches 100 unsigned ...
      {3, 1, 0x80000000u, 0},                          // ... but not signed
      {1, 0, 0x1FF, 0},                                // signed 8-bit: -1
      {4, 0, 0x1FF, 4},                                // unsigned 8-bit: 255
      {2, 0, 0x10014, 2},                              // signed 16-bit: 20
      {5, 0, 0xFFFF, 4},                               // unsigned 16-bit
      {3, 2, 0, 64},                                   // count 9 is taken as 7
      {3, 3, 0, 2},            // -5 reached, 4294967295 read as -1 reached too ...
      {3, 3, 0xFFFFFFFEu, 1},  // ... -2 reaches only -5
      {3, 4, 100, 0},          // a row outside the table
      {3, -1, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "type " << c.type << " row " << c.row << " value " << c.value);
    EXPECT_EQ(range_color_value(c.type, c.row, c.value), c.expected);
  }
}

TEST_F(DrawStateTest, APartsRangeColourReadsItsSignalByItsRangeType) {
  install("RNGCOLOR.TXT", kRngColor);
  ASSERT_EQ(rngcolor_read(), 0);
  std::uint8_t cell[4] = {};
  DispPartRec part{};
  part.signal.location = SignalLocation::memory(cell, sizeof cell);
  part.signal.flags = 1;  // a memory variable
  part.range_row = 0;     // thresholds 10, 20, 30
  const std::int32_t long_value = 25;
  std::memcpy(cell, &long_value, sizeof long_value);
  part.data_type = 3;
  EXPECT_EQ(range_color(&part), 2);
  const std::int16_t word = -1;
  std::memcpy(cell, &word, sizeof word);
  part.data_type = 2;  // -1: below 10
  EXPECT_EQ(range_color(&part), 0);
  part.data_type = 5;  // 65535
  EXPECT_EQ(range_color(&part), 4);
  cell[0] = 12;
  part.data_type = 4;
  EXPECT_EQ(range_color(&part), 1);
  part.range_row = 9;  // no such row
  EXPECT_EQ(range_color(&part), 0);
  EXPECT_EQ(range_color(nullptr), 0);
}

TEST_F(DrawStateTest, RangeMemberWithABadDataTypeFailsAndStaysEmpty) {
  install("RNGCOLOR.TXT", "2\n3 0 10 20 30 0 0 0 0\n1 6 100 0 0 0 0 0 0\n");
  EXPECT_EQ(rngcolor_read(), 1);
  EXPECT_EQ(rngcolor_row(0), nullptr);
  install("RNGCOLOR.TXT", "1\n3 -1 10 20 30 0 0 0 0\n");
  EXPECT_EQ(rngcolor_read(), 1);
  install("X.TXT", "");
  EXPECT_EQ(rngcolor_read(), 0);  // absent
  install("RNGCOLOR.TXT", "1\n1 5 7\n");
  EXPECT_EQ(rngcolor_read(), 0);
  ASSERT_NE(rngcolor_row(0), nullptr);
  EXPECT_EQ(rngcolor_row(0)->threshold[0], 7);
  EXPECT_EQ(rngcolor_row(1), nullptr);
}

}  // namespace
