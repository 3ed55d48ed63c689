// The colour and pattern members: the palette and the standard colours it
// gives, the user line styles and fill patterns, short and missing members,
// and the arc end points.
#include "base/color_members.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "archive_fixture.h"
#include "base/colors.h"
#include "base/drawing_rows.h"
#include "base/graphics.h"
#include "tovi.h"

namespace {

std::vector<std::uint8_t> palette_member(std::size_t entries) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < entries; ++i) {
    // Entry i: red i & 63, green 63 - (i & 63), blue i >> 2.
    bytes.push_back(static_cast<std::uint8_t>(i & 63));
    bytes.push_back(static_cast<std::uint8_t>(63 - (i & 63)));
    bytes.push_back(static_cast<std::uint8_t>(i >> 2));
    bytes.push_back(0);
  }
  return bytes;
}

// Three line style words, four unused bytes and sixteen patterns (pattern n:
// bytes n, n + 1, ..., n + 7 with bit 7 set on the first).
std::vector<std::uint8_t> pattern_member() {
  std::vector<std::uint8_t> bytes = {0x34, 0x12, 0xCD, 0xAB, 0xF0, 0xF0, 0x00, 0x00,
                                     0x0F, 0x0F, 0x99, 0x99, 1,    2,    3,    4};
  for (int n = 0; n < 16; ++n) {
    for (int r = 0; r < 8; ++r) {
      bytes.push_back(static_cast<std::uint8_t>(r == 0 ? 0x80 | n : n + r));
    }
  }
  return bytes;
}

class ColorMembersTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    clear_members();
  }
  // The display lists of other tests take their user line styles and fill
  // patterns from these tables.
  void TearDown() override {
    clear_members();
    ArchiveTest::TearDown();
  }
  static void clear_members() {
    std::fill(std::begin(screen_palette), std::end(screen_palette), 0u);
    std::fill(std::begin(user_line_styles), std::end(user_line_styles), 0);
    for (auto& p : user_fill_patterns) std::fill(std::begin(p), std::end(p), 0);
  }
  static void install(const char* name, std::vector<std::uint8_t> bytes) {
    archive_close(0);
    install_container(ContainerBuilder().member(name, std::move(bytes)).bytes());
  }
};

// ---- palette ----

TEST_F(ColorMembersTest, ThePaletteMemberFillsTheScreenPaletteAndTheStandardColours) {
  std::vector<std::uint8_t> bytes = palette_member(256);
  // Entry 200 pure red, entry 201 white; no other entry comes near either.
  const std::uint8_t red[4] = {0x3F, 0, 0, 0};
  const std::uint8_t white[4] = {0x3F, 0x3F, 0x3F, 0};
  std::copy(std::begin(red), std::end(red), bytes.begin() + 4 * 200);
  std::copy(std::begin(white), std::end(white), bytes.begin() + 4 * 201);
  install("QV_VCOL.DAT", bytes);
  EXPECT_EQ(color_data_read2(), 0);
  EXPECT_EQ(screen_palette[200], 0x3Fu);
  EXPECT_EQ(screen_palette[10], 10u | 53u << 8 | 2u << 16);
  std_color_indices();
  EXPECT_EQ(std_color[kStdRed], 200);
  EXPECT_EQ(std_color[kStdWhite], 201);
  // On the display the palette changes the colour of what is drawn.
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  f__remapallpalette(screen_palette);
  EXPECT_EQ(tovi_sim::palette()[200], 0x3Fu);
}

TEST_F(ColorMembersTest, AShortPaletteKeepsTheEntriesItDoesNotHold) {
  screen_palette[3] = 0x010203;
  screen_palette[2] = 0x0A0B0C;
  std::vector<std::uint8_t> bytes = palette_member(2);
  bytes.push_back(0x11);  // half of entry 2
  bytes.push_back(0x22);
  install("QV_VCOL.DAT", bytes);
  EXPECT_EQ(color_data_read2(), 0);
  EXPECT_EQ(screen_palette[1], 1u | 62u << 8);
  EXPECT_EQ(screen_palette[2], 0x0A2211u);
  EXPECT_EQ(screen_palette[3], 0x010203u);
}

TEST_F(ColorMembersTest, AnAbsentPaletteMemberIsNoError) {
  screen_palette[5] = 0x3F;
  install("X.TXT", {});
  EXPECT_EQ(color_data_read2(), 0);
  EXPECT_EQ(screen_palette[5], 0x3Fu);
}

// ---- patterns ----

TEST_F(ColorMembersTest, PatternMemberGivesTheUserStylesAndFillPatterns) {
  install("QV_PAT.DAT", pattern_member());
  ASSERT_EQ(pat_data_read(), 0);
  EXPECT_EQ(user_line_styles[0], 0x34);
  EXPECT_EQ(user_line_styles[11], 0x99);
  EXPECT_EQ(user_fill_patterns[0][0], 0x80);
  EXPECT_EQ(user_fill_patterns[15][0], 0x8F);
  EXPECT_EQ(user_fill_patterns[15][7], 22);
}

TEST_F(ColorMembersTest, AShortPatternMemberLeavesTheRestZero) {
  std::vector<std::uint8_t> bytes = pattern_member();
  bytes.resize(17);  // the styles, the unused bytes and one pattern byte
  std::fill(std::begin(user_fill_patterns[3]), std::end(user_fill_patterns[3]), 0xEE);
  install("QV_PAT.DAT", bytes);
  ASSERT_EQ(pat_data_read(), 0);
  EXPECT_EQ(user_line_styles[1], 0x12);
  EXPECT_EQ(user_fill_patterns[0][0], 0x80);
  EXPECT_EQ(user_fill_patterns[0][1], 0);
  EXPECT_EQ(user_fill_patterns[3][0], 0);
}

TEST_F(ColorMembersTest, AMissingPatternMemberIsAnError) {
  install("X.TXT", {});
  EXPECT_EQ(pat_data_read(), -1);
}

// ---- arc end points ----

TEST_F(ColorMembersTest, ArcEndPointsFollowTheAnglesCounterClockwise) {
  const struct {
    std::int16_t angle;
    std::int16_t radius;
    GrPoint point;
  } cases[] = {
      {900, 50, {100, 50}}, {0, 50, {150, 100}},  {1800, 50, {50, 100}}, {2700, 50, {100, 150}},
      {450, 10, {107, 93}}, {1350, 10, {93, 93}}, {0, 0, {100, 100}},
  };
  const std::int16_t saved_mode = draw_state.arc_mode;
  draw_state.arc_mode = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    CrtArc a{};
    a.x = 100;
    a.y = 100;
    a.radius = c.radius;
    a.start_angle = c.angle;
    a.end_angle = 0;
    arc_end_points(&a);
    EXPECT_EQ(a.start_x, c.point.x);
    EXPECT_EQ(a.start_y, c.point.y);
    EXPECT_EQ(a.end_x, 100 + c.radius);
    EXPECT_EQ(a.end_y, 100);
  }
  // In arc mode 2 the points stay as they are.
  draw_state.arc_mode = 2;
  CrtArc a{};
  a.x = 100;
  a.radius = 50;
  arc_end_points(&a);
  EXPECT_EQ(a.start_x, 0);
  draw_state.arc_mode = saved_mode;
}

}  // namespace
