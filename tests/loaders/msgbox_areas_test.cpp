// Tests of the message-kind table, the message-box area members and the
// drawing of one text record, against containers built in the test and the
// simulated display's text log.
#include "loaders/msgbox_areas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/archive_fixture.h"
#include "base/data_notes.h"
#include "base/env_settings.h"
#include "base/mlt_lang.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Each test runs on a freshly reset simulated display in graphics mode, with an empty text log and
// zeroed text rows. The globals that steer the loaders, intenv_opt and NowIdx, are saved here and
// put back afterwards, so a test may set them freely.
class MsgBoxAreaTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    saved_opt_ = intenv_opt;
    saved_idx_ = NowIdx;
    intenv_opt.opt2 = 0;
    tovi_sim::console_clear();
    tovi_sim::clear_text_log();
    std::memset(texts_, 0, sizeof texts_);
  }
  void TearDown() override {
    intenv_opt = saved_opt_;
    NowIdx = saved_idx_;
    ArchiveTest::TearDown();
  }

  void install(const std::string& name, const std::string& data) {
    install_container(ContainerBuilder().member(name, data).bytes());
  }
  // The length is measured on the text passed in, not on the copy, so the text must be shorter
  // than kMsgBoxTextSize for the two to agree.
  void set_text(int i, const char* text) {
    std::snprintf(texts_[i], kMsgBoxTextSize, "%s", text);
    len_[i] = static_cast<std::int16_t>(std::strlen(text));
  }
  // "x,y,colour,back:text" of every text drawn.
  static std::vector<std::string> drawn() {
    // The log grows until clear_text_log() is called, so a second call in one test also returns
    // the earlier texts.
    std::vector<std::string> out;
    for (const auto& d : tovi_sim::text_log()) {
      out.push_back(std::to_string(d.x) + "," + std::to_string(d.y) + "," +
                    std::to_string(d.color) + "," + std::to_string(d.back) + ":" + d.bytes);
    }
    return out;
  }

  char texts_[kMsgBoxRows][kMsgBoxTextSize];
  std::int16_t len_[kMsgBoxRows] = {};

 private:
  IntEnvOpt saved_opt_{};
  std::int16_t saved_idx_ = 0;
};

// ---- message-kind table ----

TEST_F(MsgBoxAreaTest, KindLookupGivesZeroOutsideTheTable) {
  install("MSGCKIND.TXT", "2\n3 4\n5 6\n");
  // Index 1 selects the second number of each row, hence kinds 4 and 6 rather than 3 and 5.
  NowIdx = 1;
  std::uint8_t* table = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(msgckind_read(&table, &count), 0);
  EXPECT_EQ(msgckind_kind(table, count, 1), 4);
  EXPECT_EQ(msgckind_kind(table, count, 2), 6);
  // Message numbers start at 1: with two entries, 0 and 3 are the nearest numbers outside the
  // table.
  EXPECT_EQ(msgckind_kind(table, count, 0), 0);
  EXPECT_EQ(msgckind_kind(table, count, 3), 0);
  EXPECT_EQ(msgckind_kind(table, count, -1), 0);
  EXPECT_EQ(msgckind_kind(nullptr, 0, 1), 0);
  f_free(table);
}

TEST_F(MsgBoxAreaTest, HugeCountIsCutToTheEntriesARecordCanName) {
  install("MSGCKIND.TXT", "99999999\n7\n");
  std::uint8_t* table = nullptr;
  std::int32_t count = 0;
  // The -1 does not void the table: the one row present is kept, the entries without a row read as
  // 0, and the caller still has to free it.
  EXPECT_EQ(msgckind_read(&table, &count), -1);
  EXPECT_EQ(count, 32767);
  EXPECT_EQ(msgckind_kind(table, count, 1), 7);
  EXPECT_EQ(msgckind_kind(table, count, 32767), 0);
  f_free(table);
}

// ---- area members ----

TEST_F(MsgBoxAreaTest, AreaReadTakesTheIconPositionOfItsScreen) {
  install("M03AREA.DAT", "120 44\n1 0 0 10 7 0\n");
  std::int16_t x = -1;
  std::int16_t y = -1;
  EXPECT_EQ(msgbox_area_read("M03", &x, &y), 0);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 44);
  // Result 2 means a well-formed name without a member; 1 means the name itself is refused, for
  // its number, its lower-case letter or its single digit.
  EXPECT_EQ(msgbox_area_read("M04", &x, &y), 2);  // no member
  EXPECT_EQ(msgbox_area_read("M12", &x, &y), 1);
  EXPECT_EQ(msgbox_area_read("m03", &x, &y), 1);
  EXPECT_EQ(msgbox_area_read("M3", &x, &y), 1);
}

TEST_F(MsgBoxAreaTest, AreaReadKeepsWhatTheLineLacks) {
  install("M00AREA.DAT", "15\n");
  std::int16_t x = 1;
  std::int16_t y = 2;
  EXPECT_EQ(msgbox_area_read("M00", &x, &y), 0);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 2);
}

TEST_F(MsgBoxAreaTest, TextRowsAreAlignedInTheirRows) {
  install("M01AREA.DAT",
          "0 0\n"
          "1 100 20 300 7 0\n"
          "2 100 40 300 6 1\n"
          "0 100 60 300 5 2\n");
  set_text(0, "ABCDEFGHIJ");
  set_text(1, "ABCDEFGHIJ");
  set_text(2, "left");
  // The fourth number of a row is the right edge, not a width. Ten characters of 8 dots take 80 of
  // the 200 dots between 100 and 300, so centring starts at 100 + (200 - 80) / 2 = 160 and right
  // alignment at 300 - 80 = 220.
  EXPECT_EQ(msgbox_text_rows(1, len_, texts_), 0);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"160,20,7,0:ABCDEFGHIJ", "220,40,6,1:ABCDEFGHIJ",
                                               "100,60,5,2:left"}));
}

// A number past 16 bits in the icon line or a text row is never cut onto
// another position or colour: the line is read up to it, and the host is told
// the member and the line. Lines whose numbers fit give no note.
TEST_F(MsgBoxAreaTest, NumbersPastSixteenBitsAreNotedForTheHost) {
  // Cut to 16 bits, 65580 would read as 44 and 65542 as 6, both plausible values that would hide
  // the error.
  install("M01AREA.DAT",
          "120 65580\n"
          "0 100 20 300 7 0\n"
          "0 100 40 300 65542 1\n");
  set_text(0, "A");
  set_text(1, "B");
  data_notes_reset();
  std::int16_t x = 1;
  std::int16_t y = 2;
  EXPECT_EQ(msgbox_area_read("M01", &x, &y), 0);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(msgbox_text_rows(1, len_, texts_), 0);
  // Text B is still drawn at its position, but its colour and the back colour after it stay 0,
  // although the line gives 1 for the latter.
  EXPECT_EQ(drawn(), (std::vector<std::string>{"100,20,7,0:A", "100,40,0,0:B"}));
  ASSERT_EQ(QvDataNoteCount, 2u);
  EXPECT_STREQ(QvDataNoteText[0],
               "M01AREA.DAT line 1: a number does not fit 16 bits; the values from it on are not read");
  EXPECT_STREQ(QvDataNoteText[1],
               "M01AREA.DAT line 3: a number does not fit 16 bits; the values from it on are not read");
  data_notes_reset();
}

TEST_F(MsgBoxAreaTest, LargeLayoutCountsSixteenDotsACharacter) {
  intenv_opt.opt2 = 1;
  install("M11AREA.DAT", "0 0\n1 100 20 300 7 0\n");
  set_text(0, "ABCDE");
  EXPECT_EQ(msgbox_text_rows(11, len_, texts_), 0);
  // Five characters of 16 dots take 80 of the 200 dots, which gives 160; at 8 dots each the text
  // would start at 180.
  EXPECT_EQ(drawn(), (std::vector<std::string>{"160,20,7,0:ABCDE"}));
}

TEST_F(MsgBoxAreaTest, TextRowsFailures) {
  install("M02AREA.DAT", "0 0\n");
  EXPECT_EQ(msgbox_text_rows(12, len_, texts_), 1);
  EXPECT_EQ(msgbox_text_rows(-1, len_, texts_), 1);
  // A missing member gives -1 here, whereas msgbox_area_read gives 2 for it.
  EXPECT_EQ(msgbox_text_rows(5, len_, texts_), -1);  // no member
  // Only the header line: nothing drawn.
  EXPECT_EQ(msgbox_text_rows(2, len_, texts_), 0);
  EXPECT_TRUE(drawn().empty());
}

TEST_F(MsgBoxAreaTest, DrawTextRecordDrawsOneText) {
  EXPECT_EQ(draw_text_record("Notice", 16, 32, 7, 0), 0);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"16,32,7,0:Notice"}));
  // A text longer than the record is cut, never written past it.
  const std::string long_text(400, 'x');
  // Without this the "Notice" entry would still be in the log, and both the count and entry 0
  // would be wrong.
  tovi_sim::clear_text_log();
  EXPECT_EQ(draw_text_record(long_text.c_str(), 0, 0, 7, 0), 0);
  ASSERT_EQ(tovi_sim::text_log().size(), 1u);
  EXPECT_LT(tovi_sim::text_log()[0].bytes.size(), 256u);
}

}  // namespace
