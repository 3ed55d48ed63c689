// The image lamp and the PMC string part: the lamp's number picks the row of
// its list member (the base drawing's colour and an image over it) and the
// lamp draws again only when its number changes; the PMC string part shows
// the text of its PMC bytes and draws again only when the text changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/image_lamp_rows.h"
#include "base/loop_records.h"
#include "base/noact_table.h"
#include "base/screen_index.h"
#include "base/sram.h"
#include "datafunc/qvfunc_rows.h"
#include "loaders/mcd_reader.h"
#include "loaders/symbol_parts.h"
#include "parts/part_id.h"
#include "parts/parts_qvfuncs.h"
#include "parts/pmc_texts.h"
#include "parts/prop_rows_internal.h"
#include "support/bmp_builder.h"
#include "support/container_builder.h"
#include "support/screen_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaA = 4;
constexpr int kAreaR = 5;
constexpr int kImageColour = 9;

// A lamp list line: offsets, number (bit position at columns 16 to 20),
// property row and image.
std::string list_line(int dx, int dy, int number, int bit, int prop, const char* image) {
  char line[64];
  std::snprintf(line, sizeof line, "%4d %4d %5d %5d %03d         %s\n", dx, dy, number, bit, prop,
                image);
  return line;
}

// A filled box of 64 x 48 in the default colour.
constexpr char kBaseMember[] = "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 63 0 63 47 0 47 1 0 -1\n";
// The no-action view: a box in colour 200.
constexpr char kNoActionMember[] = "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 63 0 63 47 0 47 1 0 200\n";

class PmcPartsTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    const std::string list = list_line(8, 4, 1, 3, 22, "L1.BMP") + list_line(0, 0, 2, 5, 33, "");
    install_container(ContainerBuilder()
                          .member("pmcinfo.txt", "R 0 1999\n")
                          .member("LAMPS.LST", list)
                          .member("LAMPB.PRT", kBaseMember)
                          .member("NOACT.PRT", kNoActionMember)
                          .member("L1.BMP", qvtest::bmp_file(4, 4, std::vector<std::uint8_t>(16, kImageColour)))
                          .bytes());
    std::strcpy(lamp_.list_name, "LAMPS.LST");
    std::strcpy(lamp_.image, "LAMPB.PRT");
    std::strcpy(lamp_.image2, "NOACT.PRT");
    lamp_.state = -1;
    lamp_.noact_slot = -1;
    FmParamRow& fm = lamp_row_.fm;
    fm = FmParamRow{};
    fm.x = 100;
    fm.y = 100;
    fm.width = 64;
    fm.height = 48;
    fm.color = 5;
    fm.mode = 1;
    fm.values[4] = kAreaR;  // PMC value: type, address, data type byte
    fm.values[5] = 140;
    fm.number = 10;  // lines of the list
    fm.lamp = &lamp_;
    fm.field = &lamp_field_;
    lamp_field_.saved_back_color = 5;
    FsParamRow& fs = text_row_.fs;
    fs = FsParamRow{};
    fs.x = 300;
    fs.y = 200;
    fs.size = 8;
    const std::int16_t readers[10] = {80, 16, 0, kAreaR, 160, -1, 0, 0, 0, 0};
    std::memcpy(fs.readers, readers, sizeof readers);
    fs.field = &text_field_;
    text_field_.color = 7;
    text_field_.back_color = 1;
    text_field_.data_type = 0;
    for (int a = 0; a < 16; ++a) tovi_sim::pmc_set_byte(1, kAreaR, 160 + a, 0);
    DynFlg[0] = 1;
    kept_noact_ = noact_tbl;
    // The ".crt" reader sets the lamps' member drawing when it reads a lamp.
    kept_member_draw_ = fm_member_draw;
    fm_member_draw = prt_file_draw;
  }

  void TearDown() override {
    fm_member_draw = kept_member_draw_;
    noact_tbl = kept_noact_;
    if (text_field_.kept_text_owned != 0) f_free(text_field_.kept_text);
    cursor_key_hold = CursorKeyHold{};
    Qvprmcntl[39] = 0;
    tovi_sim::pmc_clear_messages();
    for (int a = 0; a < 4; ++a) tovi_sim::pmc_set_byte(1, kAreaA, 20 + a, 0);
    ScreenTablesTest::TearDown();
  }

  // One pass of the lamp; the number of graphics calls it made.
  std::size_t lamp_pass() {
    tovi_sim::clear_draw_log();
    EXPECT_STREQ(qv_imglamp(&lamp_row_, 0).text, "");
    return tovi_sim::draw_log().size();
  }
  std::vector<std::string> text_pass() {
    tovi_sim::clear_text_log();
    EXPECT_STREQ(qv_rdpmcstring(&text_row_, 0).text, "");
    std::vector<std::string> out;
    for (const auto& t : tovi_sim::text_log()) out.push_back(t.bytes);
    return out;
  }
  static int px(int x, int y) { return tovi_sim::pixel(0, x, y); }
  static void text_bytes(const char* s) {
    for (int i = 0; i < 16; ++i) {
      tovi_sim::pmc_set_byte(1, kAreaR, 160 + i,
                             static_cast<std::uint8_t>(i < static_cast<int>(std::strlen(s)) ? s[i] : 0));
    }
  }

  FmLampRow lamp_{};
  PartMemberDraw kept_member_draw_ = nullptr;
  FieldParamRow lamp_row_;
  DataField lamp_field_{};
  FieldParamRow text_row_;
  DataField text_field_{};
  NoActTbl kept_noact_{};
};

TEST_F(PmcPartsTest, AnImageLampFollowsItsPmcByte) {
  const struct {
    std::uint8_t pmc;
    bool drawn;
    int base;   // colour of the base drawing
    int image;  // colour under the image's place
  } passes[] = {
      {1, true, 22, kImageColour},  // row 1: colour 22 and the image at (108, 104)
      {1, false, 22, kImageColour},
      {2, true, 33, 33},            // row 2: colour 33, no image
      {7, true, 5, 5},              // no row: the default colour
      {7, false, 5, 5},
      {1, true, 22, kImageColour},
  };
  int n = 0;
  for (const auto& p : passes) {
    SCOPED_TRACE(n++);
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 140, p.pmc));
    EXPECT_EQ(lamp_pass() != 0, p.drawn);
    EXPECT_EQ(px(150, 140), p.base);
    EXPECT_EQ(px(109, 105), p.image);
  }
  // A property change forces a draw of the same number.
  lamp_field_.force_draw = 1;
  EXPECT_NE(lamp_pass(), 0U);
  EXPECT_EQ(lamp_field_.force_draw, 0);
  EXPECT_EQ(lamp_pass(), 0U);
}

TEST_F(PmcPartsTest, ABitLampTakesTheRowOfItsFirstSetBit) {
  FmParamRow& fm = lamp_row_.fm;
  fm.mode = 0;
  fm.values[0] = kAreaR;  // bit range: type, address, start bit, count
  fm.values[1] = 150;
  fm.values[2] = 0;
  fm.values[3] = 8;
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 150, 0x28));  // bits 3 and 5
  EXPECT_NE(lamp_pass(), 0U);
  EXPECT_EQ(px(150, 140), 22);
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 150, 0x20));
  EXPECT_NE(lamp_pass(), 0U);
  EXPECT_EQ(px(150, 140), 33);
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 150, 0));
  EXPECT_NE(lamp_pass(), 0U);
  EXPECT_EQ(px(150, 140), 5);
}

// The list is searched in its first lines, as many as the record's line
// count (0 or less: none); a line longer than its room is skipped whole, so
// its rest, which here looks like the row of number 1, is no row.
TEST_F(PmcPartsTest, ALampSearchesItsLineCountAndSkipsLinesTooLong) {
  // 49 bytes fill the line's room; the line goes on with a row's look.
  const std::string too_long = std::string(49, 'x');
  const std::string rest = list_line(8, 4, 1, 3, 44, "");
  install_container(ContainerBuilder()
                        .member("pmcinfo.txt", "R 0 1999\n")
                        .member("LAMPS.LST", too_long + rest + list_line(8, 4, 1, 3, 22, ""))
                        .member("LAMPB.PRT", kBaseMember)
                        .bytes());
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 140, 1));
  const struct {
    std::int32_t lines;
    int base;  // colour of the base drawing
  } cases[] = {{10, 22}, {2, 22}, {1, 5}, {0, 5}, {-1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    lamp_row_.fm.number = c.lines;
    lamp_.state = -1;
    EXPECT_NE(lamp_pass(), 0U);
    EXPECT_EQ(px(150, 140), c.base);
  }
  tovi_sim::pmc_set_byte(1, kAreaR, 140, 0);
}

// A row whose colour is no palette index (256, -1) is bad: skipped as a line
// too long is, so a later row of the number or the lamp's own colour draws,
// never the colour of its low byte (256 as 0, -1 as 255).
TEST_F(PmcPartsTest, ALampRowWhoseColourIsNoPaletteIndexIsSkipped) {
  const struct {
    int colour;
    int base;  // colour of the base drawing: the row's, else the lamp's own (5)
  } cases[] = {{0, 0}, {255, 255}, {256, 5}, {-1, 5}, {999, 5}, {-99, 5}};
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 140, 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    install_container(ContainerBuilder()
                          .member("pmcinfo.txt", "R 0 1999\n")
                          .member("LAMPS.LST", list_line(8, 4, 1, 3, c.colour, ""))
                          .member("LAMPB.PRT", kBaseMember)
                          .bytes());
    lamp_.state = -1;
    EXPECT_NE(lamp_pass(), 0U);
    EXPECT_EQ(px(150, 140), c.base);
  }
  tovi_sim::pmc_set_byte(1, kAreaR, 140, 0);
}

TEST_F(PmcPartsTest, ANoActionLampShowsItsOwnDrawingOnceAndComesBackWhenItGoesOff) {
  std::uint8_t state[2] = {0, 0};
  noact_tbl.state = state;
  noact_tbl.slot_count = 2;
  lamp_.noact_slot = 1;
  lamp_.noact_bit = 2;
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 140, 1));
  EXPECT_NE(lamp_pass(), 0U);
  EXPECT_EQ(px(150, 140), 22);
  state[1] = 0x04;
  EXPECT_NE(lamp_pass(), 0U);
  EXPECT_EQ(px(150, 140), 200);
  EXPECT_EQ(part_id_role(&lamp_field_.part), 4);
  EXPECT_EQ(lamp_pass(), 0U);
  state[1] = 0;
  EXPECT_NE(lamp_pass(), 0U);  // the same number is drawn again
  EXPECT_EQ(px(150, 140), 22);
}

// The number a call gives the lamp is compared whole: a number past 16 bits
// whose low bits are the shown one is a change, and the shown one after it
// is one again.
std::int32_t lamp_call_number = 0;
QvResult lamp_call(void* /*args*/, int /*second*/) {
  QvResult r;
  r.value = lamp_call_number;
  return r;
}

TEST_F(PmcPartsTest, ALampComparesItsWholeNumber) {
  lamp_row_.fm.mode = 2;
  lamp_.function = lamp_call;
  const struct {
    std::int32_t number;
    bool drawn;
    int base;
  } passes[] = {
      {1, true, 22}, {1, false, 22}, {65537, true, 5}, {65537, false, 5}, {1, true, 22},
      {-65535, true, 5}, {1, true, 22},
  };
  int n = 0;
  for (const auto& p : passes) {
    SCOPED_TRACE(n++);
    lamp_call_number = p.number;
    EXPECT_EQ(lamp_pass() != 0, p.drawn);
    EXPECT_EQ(px(150, 140), p.base);
  }
}

TEST_F(PmcPartsTest, APmcStringShowsItsBytesAndDrawsAgainOnlyOnAChange) {
  text_bytes("HELLO");
  EXPECT_EQ(text_pass(), std::vector<std::string>{"HELLO"});
  EXPECT_EQ(tovi_sim::text_log()[0].color, 7);
  EXPECT_EQ(px(300 + 70, 205), 1);  // the rest of the box in the back colour
  EXPECT_EQ(text_pass(), std::vector<std::string>{});
  text_bytes("ABCDEFGHIJKL");  // only the byte size (8) is read
  EXPECT_EQ(text_pass(), std::vector<std::string>{"ABCDEFGH"});
  // Masked text.
  text_field_.attr = 0x20;
  EXPECT_EQ(text_pass(), std::vector<std::string>{"********"});
  text_field_.attr = 0;
  // Centred: 4 characters of 8 dots in a box of 10 columns.
  text_row_.fs.readers[2] = 1;
  text_bytes("ABCD");
  EXPECT_EQ(text_pass(), std::vector<std::string>{"ABCD"});
  EXPECT_EQ(tovi_sim::text_log()[0].x, 300 + 3 * 8);
  // The display bit off shows blanks.
  text_row_.fs.readers[2] = 0;
  text_row_.fs.readers[5] = kAreaR;
  text_row_.fs.readers[6] = 170;
  text_row_.fs.readers[7] = 1;
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 170, 0));
  EXPECT_EQ(text_pass(), std::vector<std::string>{"    "});
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 170, 2));
  EXPECT_EQ(text_pass(), std::vector<std::string>{"ABCD"});
}

// A property change of the part (its row's changed bit, taken by the pass)
// and a redraw countdown draw the same text again; the countdown counts one
// a pass.
TEST_F(PmcPartsTest, APmcStringDrawsAgainOnItsPropertyRowAndItsCountdown) {
  text_field_.part = PartId{kRoleLive, kPartClassPmcStr, 1};
  text_bytes("HELLO");
  ASSERT_EQ(text_pass(), std::vector<std::string>{"HELLO"});
  ASSERT_EQ(text_pass(), std::vector<std::string>{});
  std::uint16_t row = 0;
  ASSERT_EQ(prop_row_find_or_add(0, &text_field_.part, &row), 0);
  prop_row_set_changed(&prop_chg_crt[0].rows[row - 1]);
  EXPECT_EQ(text_pass(), std::vector<std::string>{"HELLO"});
  EXPECT_EQ(prop_row_changed(&prop_chg_crt[0].rows[row - 1]), 0);
  EXPECT_EQ(text_pass(), std::vector<std::string>{});
  text_field_.redraw = 2;
  EXPECT_EQ(text_pass(), std::vector<std::string>{"HELLO"});
  EXPECT_EQ(text_field_.redraw, 1);
  EXPECT_EQ(text_pass(), std::vector<std::string>{"HELLO"});
  EXPECT_EQ(text_field_.redraw, 0);
  EXPECT_EQ(text_pass(), std::vector<std::string>{});
  prop_rows_release(0);
}

TEST_F(PmcPartsTest, APmcStringKeepsItsTextWhileTheCursorMoves) {
  text_bytes("ONE");
  ASSERT_EQ(text_pass(), std::vector<std::string>{"ONE"});
  cursor_key_hold = CursorKeyHold{1, f_clock()};
  text_bytes("TWO");
  EXPECT_EQ(text_pass(), std::vector<std::string>{});
  f_os_wait_tim(40);
  EXPECT_EQ(text_pass(), std::vector<std::string>{"TWO"});
  EXPECT_EQ(cursor_key_hold.active, 0);
}

TEST_F(PmcPartsTest, AMessageSourceShowsThePmcMessageOfTheFirstRequestBitOn) {
  FsParamRow& fs = text_row_.fs;
  fs.readers[3] = kAreaA;  // source kind 4: the PMC message from A20.0 on
  fs.readers[4] = 20;
  tovi_sim::PmcAddress a{1, kAreaA, 21, 3};
  ASSERT_TRUE(tovi_sim::pmc_set_message(a, "OIL LOW"));
  a.byte = 22;
  a.bit = 0;
  ASSERT_TRUE(tovi_sim::pmc_set_message(a, "COOLANT IS LOW"));
  EXPECT_EQ(text_pass(), std::vector<std::string>{});  // no request bit on: an empty box
  ASSERT_TRUE(tovi_sim::pmc_set_bit(1, kAreaA, 22, 0, true));
  // At most the box's 10 columns of one line, whatever the part's byte size.
  EXPECT_EQ(text_pass(), std::vector<std::string>{"COOLANT IS"});
  ASSERT_TRUE(tovi_sim::pmc_set_bit(1, kAreaA, 21, 3, true));
  EXPECT_EQ(text_pass(), std::vector<std::string>{"OIL LOW"});
  EXPECT_EQ(text_pass(), std::vector<std::string>{});
  ASSERT_TRUE(tovi_sim::pmc_set_bit(1, kAreaA, 21, 3, false));
  ASSERT_TRUE(tovi_sim::pmc_set_bit(1, kAreaA, 22, 0, false));
  EXPECT_EQ(text_pass(), std::vector<std::string>{});
  EXPECT_EQ(tovi_sim::pixel(0, 305, 205), 1);  // the box cleared to its back colour
}

}  // namespace
