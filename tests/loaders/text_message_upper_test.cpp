// The text-message part: the message its PMC byte or its constant chooses,
// read from its text-message file and drawn in its box over its drawing,
// drawn again only when the message changes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/text_message_rows.h"
#include "base/text_output.h"
#include "datafunc/qvfunc_rows.h"
#include "parts/display_list.h"
#include "parts/parts_qvfuncs.h"
#include "parts/prop_rows_internal.h"
#include "parts/text_message_internal.h"
#include "support/container_builder.h"
#include "support/crt_record_rows.h"
#include "support/screen_fixture.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"
#include "test_paths.h"

namespace {

constexpr int kAreaR = 5;
constexpr char kMessages[] =
    "00001               7   0   Spindle ready\n"
    "00002               6   4   Door open\\nClose it\n"
    "      00003         5   0   Bit three\n";

class TextMessageTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    set_paint_style(kPaintSolid);
    install_container(ContainerBuilder().member("pmcinfo.txt", "R 0 1999\n")
                          .member("TMSG001.TXT", kMessages)
                          .bytes());
    std::strcpy(file_.name, "TMSG001.TXT");
    file_.shown = -1;
    rect_.line.count = kCrtRectPoints;
    const std::int16_t xy[] = {0, 0, 159, 0, 159, 31, 0, 31, 0, 0};
    std::memcpy(rect_.line.xy, xy, sizeof xy);
    entries_[0] = DisplayListEntry{qv_pcolr, &fill_, fill_, 0, 0, {}};
    entries_[1] = DisplayListEntry{qv_fpolygon, &rect_, 0, 0, 0, {}};
    list_ = DisplayList{entries_, 2, {}, {}};
    display_.list = &list_;
    display_.box_width = 160;
    display_.box_height = 32;
    symbol_.display_row = &display_;
    symbol_.back_color = fill_;  // the fill of state 0
    FtParamRow& ft = row_.ft;
    ft = FtParamRow{};  // as the loader's zeroed rows
    ft.file = &file_;
    ft.line_count = 100;  // the rows of the file searched
    ft.box_width = 160;
    ft.box_height = 32;
    ft.x = 200;
    ft.y = 100;
    ft.symbol = &symbol_;
    ft.action_row = -1;
    ft.highlight_row = -1;
    DynFlg[0] = 1;  // the screen is drawn already
  }

  // One pass of the part: the texts it drew.
  std::vector<std::string> pass() {
    tovi_sim::clear_text_log();
    tovi_sim::clear_draw_log();
    EXPECT_STREQ(qv_txtmsg(&row_, 0).text, "");
    std::vector<std::string> texts;
    for (const auto& t : tovi_sim::text_log()) texts.push_back(t.bytes);
    return texts;
  }

  std::uint8_t fill_ = 3;
  CrtCrdRow rect_{};
  DisplayListEntry entries_[4]{};
  DisplayList list_{};
  FtDisplayRow display_{};
  FtSymbolRow symbol_{};
  FtFileRow file_{};
  FieldParamRow row_;
};

// An FT record's 32-bit number after its source kind is the line count of
// its file and the last of the six numbers after it the constant message:
// message 1 is found among 2 lines, message 2 among 3, neither among 1 nor
// among 0 (no line is read); the count is unsigned, its largest value reads
// every line.
TEST_F(TextMessageTest, TheRecordGivesTheLineCountAndTheConstantMessage) {
  const struct {
    const char* lines;
    const char* constant;
    std::vector<std::string> texts;
  } cases[] = {
      {"2", "1", {"Spindle ready"}},
      {"3", "2", {"Door open", "Close it"}},
      {"1", "2", {}},
      {"0", "1", {}},
      {"4294967295", "2", {"Door open", "Close it"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lines << " lines, message " << c.constant);
    auto rows = std::make_unique<CrtRecordRows>();
    CrtFtRows ft = rows->ft_rows(0);
    const std::string line = std::string("FT 0 200 100 20 7 TMSG001.TXT NULL 2 ") + c.lines +
                             " 0 0 0 0 0 " + c.constant +
                             " 160 32 0 0 0 NULL 0 NULL 0 0 0 0 0 0 S.PRT 0 NULL -1\n";
    ASSERT_EQ(crt_read_ft(line.c_str(), rows->field_rows(), &ft, nullptr), 0);
    FtParamRow loaded = rows->params.ft;
    loaded.file = &file_;
    loaded.symbol = &symbol_;
    row_.ft = loaded;
    file_.shown = -1;
    DynFlg[0] = 0;
    std::vector<std::string> texts;
    for (const std::string& t : pass()) {
      if (t.find_first_not_of(' ') != std::string::npos) texts.push_back(t);
    }
    EXPECT_EQ(texts, c.texts);
  }
}

// A row that ends before its text column still carries its number: it
// gives an empty text, with the colours its columns hold.
TEST_F(TextMessageTest, RowsEndingBeforeTheirTextColumnMatchWithAnEmptyText) {
  install_container(ContainerBuilder()
                        .member("TMSG001.TXT",
                                "00004               3   1\n"
                                "00005 \n"
                                "      00006\n"
                                "00007\n"
                                "00008               9   2   Eight\n")
                        .bytes());
  struct Case {
    std::uint16_t source;  // 0 a bit number, 1 a PMC value
    int number;
    bool found;
    const char* text;
    int colour;
    int back;
  } const cases[] = {
      {1, 4, true, "", 3, 1},       {1, 5, true, "", 0, 0},   {0, 6, true, "", 0, 0},
      {1, 7, false, "", -1, -1},    {1, 6, false, "", -1, -1}, {0, 4, false, "", -1, -1},
      {1, 8, true, "Eight", 9, 2},  {0, 0, false, "", -1, -1},
  };
  for (const Case& c : cases) {
    row_.ft.source_kind = c.source;
    char text[64] = "x";
    int colour = -1;
    int back = -1;
    EXPECT_EQ(txtmsg_read_row(row_.ft, c.number, text, sizeof text, &colour, &back), c.found)
        << c.source << " " << c.number;
    if (!c.found) continue;
    EXPECT_STREQ(text, c.text) << c.number;
    EXPECT_EQ(colour, c.colour) << c.number;
    EXPECT_EQ(back, c.back) << c.number;
  }
}

TEST_F(TextMessageTest, APmcByteChoosesTheMessageAndOnlyAChangeDrawsItAgain) {
  row_.ft.source_kind = 1;
  row_.ft.values10[0] = kAreaR;
  row_.ft.values10[1] = 120;
  const struct {
    std::uint8_t pmc;
    std::vector<std::string> drawn;
  } passes[] = {
      {1, {"Spindle ready"}},
      {1, {}},  // shown and kept: nothing erases it
      {2, {"Door open", "Close it"}},
      {0, {}},  // no message: the box alone
      {9, {}},  // no row of that number
      {1, {"Spindle ready"}},
  };
  int n = 0;
  for (const auto& p : passes) {
    SCOPED_TRACE(n++);
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 120, p.pmc));
    EXPECT_EQ(pass(), p.drawn);
  }
  EXPECT_EQ(tovi_sim::pixel(0, 350, 125), fill_);  // the part's own drawing
}

TEST_F(TextMessageTest, TextsAreAlignedInTheBoxAndTheFirstDrawShowsThemAgain) {
  row_.ft.source_kind = 2;
  row_.ft.values10[kFtConstantValue] = 2;
  symbol_.value19 = 4;  // centred
  ASSERT_EQ(pass(), (std::vector<std::string>{"Door open", "Close it"}));
  const auto log = tovi_sim::text_log();
  // 9 and 8 characters of 8 dots centred in 160; two lines of 16 in 32.
  EXPECT_EQ(log[0].x, 200 + (160 - 72) / 2);
  EXPECT_EQ(log[1].x, 200 + (160 - 64) / 2);
  EXPECT_EQ(log[0].y, 100);
  EXPECT_EQ(log[1].y, 116);
  EXPECT_EQ(log[0].color, 6);
  EXPECT_EQ(pass(), std::vector<std::string>{});
  DynFlg[0] = 0;  // the screen is shown again
  EXPECT_EQ(pass(), (std::vector<std::string>{"Door open", "Close it"}));
}

// A row longer than a file row may be is skipped whole: the part of it past
// the row's room, which here looks like the row of message 1, is no row.
TEST_F(TextMessageTest, ARowTooLongIsSkippedUpToItsLineFeed) {
  const std::string tail = "00001               7   0   Not a row\n";
  const std::string rows = "00009 " + std::string(2022, 'x') + tail +
                           "00001               7   0   Spindle ready\n";
  install_container(ContainerBuilder().member("pmcinfo.txt", "R 0 1999\n")
                        .member("TMSG001.TXT", rows)
                        .bytes());
  row_.ft.source_kind = 2;
  row_.ft.values10[kFtConstantValue] = 1;
  EXPECT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
}

// With multi-language texts on, the member of the current language (its
// code after the sixth character of the name) is read only by a part whose
// multi-language byte is 1; another part reads the member it names.
TEST_F(TextMessageTest, TheLanguageMemberIsReadOnlyWhenThePartAsksForIt) {
  install_container(
      ContainerBuilder()
          .member("pmcinfo.txt", "R 0 1999\n")
          .member("MLTLNGMG.TXT", qvtest::slurp(std::string(MLTLANG_FIXTURE_DIR) + "/MLTLNGMG.TXT"))
          .member("MSGS01.TXT", "00001               7   0   Plain\n")
          .member("MSGS01EN.TXT", "00001               7   0   English\n")
          .bytes());
  ASSERT_EQ(ReadMltLngMg(), 0);
  struct LanguageOff {
    ~LanguageOff() {
      MltLangFlag = 0;
      mlt_lang_reset();
    }
  } off;
  std::strcpy(file_.name, "MSGS01.TXT");
  row_.ft.source_kind = 2;
  row_.ft.values10[kFtConstantValue] = 1;
  for (const std::uint8_t flag : {0, 1}) {
    for (const std::uint8_t on : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "part " << int{flag} << ", runtime " << int{on});
      MltLangFlag = on;
      row_.ft.value20 = flag;
      char text[64] = "";
      EXPECT_TRUE(txtmsg_read_row(row_.ft, 1, text, sizeof text, nullptr, nullptr));
      EXPECT_STREQ(text, flag == 1 && on == 1 ? "English" : "Plain");
    }
  }
}

TEST_F(TextMessageTest, ABitSourceShowsTheRowOfItsFirstSetBit) {
  row_.ft.source_kind = 0;
  row_.ft.values10[0] = kAreaR;
  row_.ft.values10[1] = 130;
  row_.ft.values10[3] = 0;
  row_.ft.values10[4] = 8;
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 130, 0));
  EXPECT_EQ(pass(), std::vector<std::string>{});
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 130, 0x18));  // bits 3 and 4
  EXPECT_EQ(pass(), std::vector<std::string>{"Bit three"});
}

TEST_F(TextMessageTest, APropertyChangeOrAReloadDrawsThePartAgain) {
  DataField field{};
  field.back_color = fill_;
  row_.ft.field = &field;
  row_.ft.source_kind = 2;
  row_.ft.values10[kFtConstantValue] = 1;
  ASSERT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  ASSERT_EQ(pass(), std::vector<std::string>{});
  // A base colour change leaves the new colour in the part's field with its
  // redraw request: it becomes the fill of state 0 on the next pass.
  field.back_color = 9;
  field.redraw = 1;
  EXPECT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  EXPECT_EQ(symbol_.back_color, 9);
  EXPECT_EQ(tovi_sim::pixel(0, 350, 125), 9);
  EXPECT_EQ(field.redraw, 0);
  EXPECT_EQ(pass(), std::vector<std::string>{});
  // A reload countdown reads and draws the row again on each of its passes.
  row_.ft.reload_countdown = 2;
  EXPECT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  EXPECT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  EXPECT_EQ(pass(), std::vector<std::string>{});
  row_.ft.file_flag = kFtReload;
  EXPECT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  EXPECT_EQ(row_.ft.file_flag, 0);
  EXPECT_EQ(pass(), std::vector<std::string>{});
}

// Border colours that property changes gave the part colour the border
// entries of its drawing when it is drawn again; an entry of a border colour
// not given keeps its own.
TEST_F(TextMessageTest, BorderColoursOfThePartColourItsBorderEntries) {
  std::uint8_t frame = 7;
  std::uint8_t frame2 = 6;
  CrtCrdRow top{};
  top.line = {2, {0, 0, 159, 0}, 0, 0, 0, 0};
  CrtCrdRow bottom{};
  bottom.line = {2, {0, 31, 159, 31}, 0, 0, 0, 0};
  entries_[2] = DisplayListEntry{qv_lcolr, &frame, frame, kSlotBorder1, 0, {}};
  entries_[3] = DisplayListEntry{qv_line, &top, 0, 0, 0, {}};
  DisplayListEntry more[6] = {entries_[0], entries_[1], entries_[2], entries_[3],
                              DisplayListEntry{qv_lcolr, &frame2, frame2, kSlotBorder2, 0, {}},
                              DisplayListEntry{qv_line, &bottom, 0, 0, 0, {}}};
  list_ = DisplayList{more, 6, {}, {}};
  DataField field{};
  field.back_color = fill_;
  row_.ft.field = &field;
  row_.ft.source_kind = 2;
  row_.ft.values10[kFtConstantValue] = 1;
  ASSERT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  EXPECT_EQ(tovi_sim::pixel(0, 250, 100), frame);
  field.border_color[0] = 0xE0;
  field.border_set = 1;
  field.redraw = 1;
  EXPECT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  EXPECT_EQ(tovi_sim::pixel(0, 250, 100), 0xE0);
  EXPECT_EQ(tovi_sim::pixel(0, 250, 131), frame2);
  EXPECT_EQ(pass(), std::vector<std::string>{});
}

}  // namespace
