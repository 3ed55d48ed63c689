// The texts of a text-message part on the memory card (QV function
// chgtxtmsg): exported to B: with their heading, imported from B: into a file
// on A: that the part then shows, deleted again; refused names, ids and
// modes, and the message each refusal shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "base/env_settings.h"
#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/text_message_rows.h"
#include "datafunc/qvfunc_rows.h"
#include "parts/parts_qvfuncs.h"
#include "parts/text_message_internal.h"
#include "support/container_builder.h"
#include "support/screen_fixture.h"
#include "support/shown_group.h"
#include "support/text_message_row.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int16_t kPartId = 7;
constexpr char kMember[] =
    "00001               7   0   Spindle ready\n"
    "00002               6   4   Door open\n";
constexpr char kHeading[] =
    "Edition 1.0\nCharacter code:J\nnum_bit_dmy_dmy_col_bkcol_Message\n";

class TxtMsgExportTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    install_container(ContainerBuilder().member("TMSG001.TXT", kMember).bytes());
    fs::create_directories(dir_.path() / "A");
    fs::create_directories(dir_.path() / "B");
    tovi_sim::set_drive('A', (dir_.path() / "A").string());
    tovi_sim::set_drive('B', (dir_.path() / "B").string());
    FtParamRow& ft = row_.ft;
    text_message_row(&ft, &file_, "TMSG001.TXT", 1, 160, 32);
    ft.part_number = kPartId;
    field_[0].value_cell = &cell_;
    field_[0].reader = qv_txtmsg;
    field_[0].data_type = 8;
    params_[0] = &row_;
    ctx_.fields = field_;
    ScreenList[0].field_ctx = &ctx_;
    ScreenList[0].field_params = params_;
    ScreenList[0].field_count = 1;
    ScreenFlg[0] = 1;
    group_.emplace(std::initializer_list<std::int16_t>{0});
    DynFlg[0] = 1;
    tovi_sim::console_clear();
  }

  void TearDown() override {
    crsp = nullptr;
    group_.reset();
    ScreenList[0] = ScreenListRow{};
    ScreenFlg[0] = 0;
    ScreenTablesTest::TearDown();
  }

  std::int64_t change(std::int32_t id, std::int32_t mode, const char* name) {
    std::string keyed = name;
    crsp = keyed.data();
    QvFuncArgs a{{id, mode}};
    const std::int64_t r = qv_chgtxtmsg(&a, 0).value;
    crsp = nullptr;
    return r;
  }

  // The texts one pass of the part draws.
  std::vector<std::string> pass() {
    tovi_sim::clear_text_log();
    qv_txtmsg(&row_, 0);
    std::vector<std::string> texts;
    for (const auto& t : tovi_sim::text_log()) texts.push_back(t.bytes);
    return texts;
  }

  static bool put_card(const char* name, const std::string& content) {
    std::string error;
    return tovi_sim::write_drive_file('B', name, content, &error);
  }
  fs::path card(const char* name) const { return dir_.path() / "B" / name; }
  fs::path drive_a(const char* name) const { return dir_.path() / "A" / name; }

  qvtest::ScratchDir dir_;
  FtFileRow file_{};
  FieldParamRow row_;
  DataField field_[2]{};
  void* params_[2]{};
  std::int16_t cell_ = 0;
  FieldCtx ctx_{};
  std::optional<ShownGroup> group_;  // the group shows screen 0
};

TEST_F(TxtMsgExportTest, ExportWritesTheHeadingAndTheRowsAndNeverOverwrites) {
  EXPECT_EQ(change(kPartId, 0, "MSG.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(card("MSG.TXT")), std::string(kHeading) + kMember);
  EXPECT_EQ(tovi_sim::console_text(), "");  // success shows nothing
  EXPECT_EQ(change(kPartId, 0, "MSG.TXT"), 2);
  EXPECT_NE(tovi_sim::console_text().find("The file (MSG.TXT) to be output has already existed."),
            std::string::npos);
  EXPECT_EQ(qvtest::slurp(card("MSG.TXT")), std::string(kHeading) + kMember);
  EXPECT_FALSE(tovi_sim::drive_mounted('B'));
}

TEST_F(TxtMsgExportTest, TheHeadingNamesTheCharacterSetByItsLetter) {
  struct Restore {
    decltype(ChCode) code = ChCode;
    ~Restore() { ChCode = code; }
  } restore;
  const struct {
    int code;
    char letter;
  } cases[] = {{0, 'J'}, {1, 'C'}, {2, 'F'}, {3, 'R'}, {4, 'T'}, {5, 'E'}, {6, 'J'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ChCode = static_cast<decltype(ChCode)>(c.code);
    const std::string name = "CS" + std::to_string(c.code) + ".TXT";
    ASSERT_EQ(change(kPartId, 0, name.c_str()), 0);
    const std::string text = qvtest::slurp(card(name.c_str()));
    EXPECT_EQ(text.substr(0, 28), std::string("Edition 1.0\nCharacter code:") + c.letter);
  }
}

TEST_F(TxtMsgExportTest, RefusedRequestsShowTheirMessage) {
  const struct {
    std::int32_t id;
    std::int32_t mode;
    const char* name;
    std::int64_t result;
    const char* message;
  } cases[] = {
      {0, 0, "MSG.TXT", 110, "The specification of ID is illegal."},
      {99, 0, "MSG.TXT", 110, "The specification of ID is illegal."},
      {kPartId, 0, "", 3, "The file name is not specified."},
      {kPartId, 1, "ABCDEFGHI", 120, "The specification of file name is illegal."},
      {kPartId, 0, "A.B.C", 120, "The specification of file name is illegal."},
      {kPartId, 0, ".TXT", 120, "The specification of file name is illegal."},
      {kPartId, 3, "HIST.TXT", 100, "The specification of type is illegal."},
      {kPartId, 1, "NONE.TXT", 2, "The file (NONE.TXT) to be input has not existed."},
      {kPartId, 2, "", -1, nullptr},  // nothing on A: to delete: no message
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.mode) + " " + c.name);
    tovi_sim::console_clear();
    EXPECT_EQ(change(c.id, c.mode, c.name), c.result);
    if (c.message == nullptr) {
      EXPECT_EQ(tovi_sim::console_text(), "");
    } else {
      EXPECT_EQ(tovi_sim::console_text(), std::string(c.message) + "\n");
    }
  }
  EXPECT_EQ(change(kPartId, 0, "HIST.TXT"), 0);
  tovi_sim::set_write_protected('B', true);
  EXPECT_EQ(change(kPartId, 0, "NEW.TXT"), 4);
  EXPECT_FALSE(fs::exists(card("NEW.TXT")));
}

TEST_F(TxtMsgExportTest, AnImportReplacesThePartsTextsUntilItIsDeleted) {
  // On a two-path controller too, the A: file has the part's plain name.
  struct Restore {
    CncScreenInfoRec info = CncScreenInfo;
    ~Restore() { CncScreenInfo = info; }
  } restore;
  CncScreenInfo.path_count = 2;
  ASSERT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  ASSERT_EQ(pass(), std::vector<std::string>{});
  // Edition 1.1; the second row is flagged 1: colours 0 and 255, text from
  // column 34.
  std::string flagged = "00002 0 0 1 5 5";
  flagged.resize(34, ' ');
  ASSERT_TRUE(put_card("IMP.TXT",
      "Edition 1.1\nCharacter code:J\nnum_bit_dmy_dmy_col_bkcol_Message\n"
      "00001               7   0   Spindle 100%\n" +
          flagged + "Reset text\n"));
  EXPECT_EQ(change(kPartId, 1, "IMP.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(drive_a("TMSG001.TXT")),
            "00001               7   0   Spindle 100%\n"
            "00002 0 0 00 000 255 Reset text\n");
  EXPECT_FALSE(tovi_sim::drive_mounted('B'));
  // The next pass reads the shown row again, from A:.
  EXPECT_EQ(pass(), std::vector<std::string>{"Spindle 100%"});
  EXPECT_EQ(pass(), std::vector<std::string>{});
  // A newer edition is refused and leaves the A: file as it is.
  ASSERT_TRUE(put_card("NEW.TXT", "Edition 1.2\nx\nnum_bit_dmy_dmy_col_bkcol_Message\n00001 x\n"));
  EXPECT_EQ(change(kPartId, 1, "NEW.TXT"), 2);
  EXPECT_EQ(pass(), std::vector<std::string>{});
  // The delete brings the screen data's texts back.
  EXPECT_EQ(change(kPartId, 2, ""), 0);
  EXPECT_FALSE(fs::exists(drive_a("TMSG001.TXT")));
  EXPECT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  // An export while the part reads from A: copies the A: file.
  EXPECT_EQ(change(kPartId, 1, "IMP.TXT"), 0);
  EXPECT_EQ(change(kPartId, 0, "OUT.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(card("OUT.TXT")),
            std::string(kHeading) + qvtest::slurp(drive_a("TMSG001.TXT")));
}

// Edition and flag numbers too wide for int are never taken as their low 32
// bits (4294967297 is 2^32 + 1): the edition is refused, the row is copied
// as written.
TEST_F(TxtMsgExportTest, AnImportTakesNoNumberCutToInt) {
  const std::string rest = "\nCharacter code:J\nnum_bit_dmy_dmy_col_bkcol_Message\n00001 x\n";
  for (const char* edition : {"Edition 4294967297.1", "Edition 1.4294967297", "Edition -4294967295.1"}) {
    SCOPED_TRACE(edition);
    ASSERT_TRUE(put_card("WIDE.TXT", edition + rest));
    EXPECT_EQ(change(kPartId, 1, "WIDE.TXT"), 2);
    EXPECT_FALSE(fs::exists(drive_a("TMSG001.TXT")));
  }
  std::string wide = "00002 0 0 4294967297 5 5";
  wide.resize(34, ' ');
  ASSERT_TRUE(put_card("ROW.TXT", "Edition 1.1\nCharacter code:J\nnum_bit_dmy_dmy_col_bkcol_Message\n" + wide +
                                      "Reset text\n"));
  EXPECT_EQ(change(kPartId, 1, "ROW.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(drive_a("TMSG001.TXT")), wide + "Reset text\n");
}

TEST_F(TxtMsgExportTest, ExportImportAndTheReaderTakeAtMostThePartsLineCount) {
  const std::string heading = "Edition 1.0\nx\nnum_bit_dmy_dmy_col_bkcol_Message\n";
  std::string rows;
  for (int n = 1; n <= 3; ++n) rows += "0000" + std::to_string(n) + "               7   0   Row\n";
  ASSERT_TRUE(put_card("IMP.TXT", heading + rows));
  row_.ft.line_count = 2;
  // The reader finds the number only among the first rows of the count.
  row_.ft.values10[kFtConstantValue] = 2;
  EXPECT_EQ(pass(), std::vector<std::string>{"Door open"});
  EXPECT_EQ(change(kPartId, 1, "IMP.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(drive_a("TMSG001.TXT")), rows.substr(0, 2 * rows.size() / 3));
  EXPECT_EQ(change(kPartId, 0, "OUT.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(card("OUT.TXT")), kHeading + rows.substr(0, 2 * rows.size() / 3));
  // From A: now, all three rows there: row 3 lies beyond a count of 2.
  std::string error;
  ASSERT_TRUE(tovi_sim::write_drive_file('A', "TMSG001.TXT", rows, &error)) << error;
  row_.ft.values10[kFtConstantValue] = 3;
  std::vector<std::string> texts = pass();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Row"), texts.end());
  row_.ft.line_count = 3;
  row_.ft.values10[kFtConstantValue] = 1;
  EXPECT_EQ(pass(), std::vector<std::string>{"Row"});
  // A count of 0 reads, imports and exports no row; a count past the
  // signed range (the record's count is unsigned) takes every row.
  row_.ft.line_count = 0;
  EXPECT_EQ(pass(), std::vector<std::string>{});
  EXPECT_EQ(change(kPartId, 1, "IMP.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(drive_a("TMSG001.TXT")), "");
  EXPECT_EQ(change(kPartId, 0, "OUT0.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(card("OUT0.TXT")), kHeading);
  row_.ft.line_count = INT32_MIN;
  std::string many;
  for (int n = 0; n < 10050; ++n) many += "99999               7   0   x\n";
  ASSERT_TRUE(put_card("MANY.TXT", heading + many));
  EXPECT_EQ(change(kPartId, 1, "MANY.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(drive_a("TMSG001.TXT")), many);
}

TEST_F(TxtMsgExportTest, AnImportThatCannotBeWrittenKeepsTheScreenDataTexts) {
  ASSERT_TRUE(put_card("IMP.TXT",
      "Edition 1.0\nx\nnum_bit_dmy_dmy_col_bkcol_Message\n00001               7   0   Other\n"));
  ASSERT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
  tovi_sim::set_card_space('A', 10);
  EXPECT_EQ(change(kPartId, 1, "IMP.TXT"), 5);
  EXPECT_NE(tovi_sim::console_text().find("S-RAM disk"), std::string::npos);
  EXPECT_FALSE(fs::exists(drive_a("TMSG001.TXT")));
  tovi_sim::set_card_space('A', -1);
  EXPECT_EQ(pass(), std::vector<std::string>{"Spindle ready"});
}

}  // namespace
