// The ".crt" member: keyword decoding, directive lines, the load of a
// screen's drawing into its display list and lists, the end of the record
// section, the record report of a bad or surplus record, the reuse of a kept
// screen and the release of its lists.
#include "loaders/crt_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/data_notes.h"
#include "base/helpers.h"
#include "base/memfile.h"
#include "base/mlt_lang.h"
#include "loaders/cursor_order_internal.h"
#include "loaders/msgbox_areas.h"
#include "parts/display_list.h"
#include "support/console_printed.h"
#include "support/display_list_dump.h"
#include "support/screen_fixture.h"
#include "test_paths.h"

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(CRT_FIXTURE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr char kMember[] = "MAIN.crt";
constexpr char kStored[] = "MAIN.CRT";

// A header row with the given columns (from 1) set and the others 0.
std::string header(std::initializer_list<std::pair<int, int>> columns) {
  int counts[kCrtHeaderCounts] = {};
  for (const auto& [column, count] : columns) counts[column - 1] = count;
  std::string line;
  for (int i = 0; i < kCrtHeaderCounts; ++i)
    line += (i != 0 ? " " : "") + std::to_string(counts[i]);
  return line + "\n";
}

class CrtReaderTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
  }
  void TearDown() override {
    ScreenTablesTest::TearDown();
    load_field_ctx = nullptr;
  }

  // A new container (channel 0 closed first: a failed open leaves the old
  // container open).
  static void install(const ContainerBuilder& b) {
    memfile_close();
    install_container(b.bytes());
  }
  int load(const std::string& crt, int mode = 1) {
    install(ContainerBuilder().member(kStored, crt));
    tovi_sim::console_clear();
    return crt_file_load(kMember, &key_limit[op_scrn], mode, ctrl_);
  }
  static std::string console() { return qvtest::console_printed(); }

  // The screen's static display list as a listing.
  static std::string screen_list() {
    const FieldCtx* ctx = ScreenList[op_scrn].field_ctx;
    if (ctx == nullptr || ctx->groups == nullptr || ctx->groups[0] == nullptr) return "<none>";
    const DisplayList* list = ctx->groups[0];
    return dl_dump(list->entries, list->count, CrtCrdLst[op_scrn], 64);
  }

  std::int16_t ctrl_[kCrtControlWords] = {};
};

struct KindCase {
  const char* line;
  int kind;
};

TEST(CrtRecordKind, DecodesEveryKeyword) {
  const KindCase cases[] = {
      {"L 1", kCrtL},  {"Ld 1", kCrtLd}, {"Lx", kCrtL},    {"B", kCrtB},     {"Bx", kCrtB},
      {"A 1", kCrtA},  {"A2 1", kCrtA2}, {"C 1", kCrtC},   {"C2 1", kCrtC2}, {"R", kCrtR},
      {"P 1", kCrtP},  {"Pd 1", kCrtPd}, {"PC 1", kCrtPC}, {"PD 1", kCrtPD}, {"a 1", kCrtFa},
      {"ad", kCrtAd},  {"a2", kCrtA2f},  {"c 1", kCrtFc},  {"cd", kCrtCd},   {"c2", kCrtC2f},
      {"r 1", kCrtFr}, {"rd", kCrtRd},   {"M", kCrtM},     {"MR", kCrtMR},   {"MA", kCrtMA},
      {"Mx", kCrtM},   {"W", kCrtW},     {"S 1", kCrtS},   {"Sd", kCrtSd},   {"Sl", kCrtSl},
      {"Sm", kCrtSm},  {"F 1", kCrtF},   {"FF", kCrtFF},   {"FN", kCrtFN},   {"FI", kCrtFI},
      {"FK", kCrtFK},  {"FS", kCrtFS},   {"FT", kCrtFT},   {"FL", kCrtFL},   {"FJ", kCrtFJ},
      {"FH", kCrtFH},  {"FM", kCrtFM},   {"Fz", kCrtF},    {"H", kCrtH},     {"I x", kCrtI},
      {"G 1", kCrtG},  {"GR", kCrtGR},   {"GT", kCrtGT},   {"GD", kCrtGD},   {"GC", kCrtGC},
      {"Gq", kCrtG},   {"BC", kCrtBC},   {"BD", kCrtBD},   {"Z 1", kCrtZ},   {"Zd", kCrtZd},
      {"N", kCrtN},    {"", -1},         {" L 1", -1},     {"1 2", -1},      {"x 1", -1},
      {"\n", -1},      {"\xC8", -1},     {"b", -1},        {"D", -1},
  };
  for (const KindCase& c : cases) EXPECT_EQ(crt_record_kind(c.line), c.kind) << c.line;
}

struct DirectiveCase {
  const char* line;
  int taken;
  const char* id;
  int sub_kind;
  std::vector<int> words;  // the first ones of the control block
};

TEST(CrtDirectives, FillTheIdentifierAndControlWords) {
  const DirectiveCase cases[] = {
      {"ID:010203 4\n", 1, "010203", 4, {}},
      {"ID:0102034567\n", 1, "010203", 0, {}},
      {"ID:01\n", 1, "01", 0, {}},
      {"ID:\n", 1, "", 0, {}},
      {"ID:", 0, "", 0, {}},
      // The number is the 16-bit sub-kind: past 16 bits a bad record, which
      // leaves the identifier in force.
      {"ID:010203 32767\n", 1, "010203", 32767, {}},
      {"ID:010203 -32768\n", 1, "010203", -32768, {}},
      {"ID:010203 32768\n", -1, "", 0, {}},
      {"ID:010203 65540\n", -1, "", 0, {}},
      {"ID:010203 -32769\n", -1, "", 0, {}},
      {"Grp:12\n", 1, "", 0, {}},
      {"Grp:", 0, "", 0, {}},
      {"CtrlNum:1,2\n", 1, "", 0, {0, 0, 0, 0, 9}},
      {"CtrlNum:1,2,3\n", 1, "", 0, {1, 2, 3, 0, 9}},
      {"CtrlNum: 1 2 3 4 5\n", 1, "", 0, {1, 2, 3, 4, 9}},
      {"CtrlNum:99999\n", 1, "", 0, {0, 0, 0, 0}},
      {"MukouRadioGrp:\n", 1, "", 0, {9, 9, 9, 9, 0, 9}},
      {"MukouRadioGrp:5 6\n", 1, "", 0, {9, 9, 9, 9, 5, 6, 9}},
      {"MukouRadioGrp:1 2 3 4 5 6 7 8 9 10 11\n",
       1,
       "",
       0,
       {9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      // More numbers than the words from 4 on hold: a bad record.
      {"MukouRadioGrp:1 2 3 4 5 6 7 8 9 10 11 12 13\n", -1, "", 0, {9, 9, 9, 9, 9, 9}},
      {"Idx 1\n", 0, "", 0, {}},
      {"L 1 2\n", 0, "", 0, {}},
  };
  for (const DirectiveCase& c : cases) {
    SCOPED_TRACE(c.line);
    char id[kPartIdTextSize] = {};
    int sub_kind = 0;
    std::int16_t words[kCrtControlWords];
    for (std::int16_t& w : words) w = 9;
    EXPECT_EQ(crt_directive_line(c.line, id, &sub_kind, words), c.taken);
    EXPECT_STREQ(id, c.id);
    EXPECT_EQ(sub_kind, c.sub_kind);
    for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(words[i], c.words[i]) << i;
  }
}

TEST(CrtDirectives, AttachFillsTheCompanionOnlyWithANumber) {
  PartId id{};
  std::uint32_t companion = 7;
  part_id_attach(kPartRoleField, 0, "", 0, &id, &companion);
  EXPECT_EQ(companion, 7u);  // no identifier in force
  part_id_attach(kPartRoleField, 0, "010203", 0, &id, &companion);
  EXPECT_EQ(companion, 0u);
  companion = 7;
  part_id_attach(kPartRoleField, -1, "010203", 0, &id, &companion);
  EXPECT_EQ(companion, 7u);
  part_id_attach(kPartRoleField, 0, "010203", 0, &id, nullptr);
}

// A screen with a filled background, a line, a text and an image.
TEST_F(CrtReaderTest, DrawingRecordsBecomeTheScreensDisplayList) {
  const std::string crt = header({{1, 1}, {5, 1}, {9, 1}, {10, 1}}) +
                          "r 0 0 639 0 639 479 0 479 0 0 3\n"
                          "L 10 20 30 40 1 5 0\n"
                          "S 1 \"HELLO\" 100 200 7 0\n"
                          "I LOGO 300 310\n";
  ASSERT_EQ(load(crt), 0);
  EXPECT_EQ(screen_list(),
            "qv_pstyl pstyl[0]\nqv_ptype ptype[0]\nqv_pcolr pcolr[3] c3\nqv_fpolygon row0\n"
            "qv_ltype ltype[1] c2\nqv_lcolr lcolr[5] c5\nqv_line row1\n"
            "qv_str row2\n"
            "qv_image row3\n");
  EXPECT_EQ(CrtCrdLst[0][0].line.full_area, 1);
  EXPECT_STREQ(CrtSCmdLst[0][0], "HELLO");
  EXPECT_EQ(CrtCrdLst[0][2].text.text, CrtSCmdLst[0][0]);
  EXPECT_EQ(scrn_bakcol[0], 3);
  EXPECT_EQ(ScreenFlg[0], 1);
  EXPECT_EQ(ScreenList[0].field_ctx, load_field_ctx);
  EXPECT_EQ(ScreenList[0].field_ctx->groups[1], nullptr);
  EXPECT_EQ(record_line_no, -1);
  EXPECT_EQ(console(), "");
}

// Every drawing record kind of a screen member, in one fixture.
TEST_F(CrtReaderTest, DrawingFixtureGivesItsListing) {
  ASSERT_EQ(load(fixture("DRAWING.crt")), 0);
  EXPECT_EQ(screen_list(), fixture("DRAWING.dump"));
  EXPECT_EQ(console(), "");
  EXPECT_EQ(scrn_bakcol[0], 3);
}

// The kinds a screen member does not draw, the directives and the end of the
// records.
TEST_F(CrtReaderTest, SkippedKindsAndDirectivesFixture) {
  data_notes_reset();
  ASSERT_EQ(load(fixture("SKIPPED.crt")), 0);
  // Each record passed over, and the line the records end at, is named for
  // the host.
  const char* skipped[] = {"B 1 2 3", "M 1 2", "W 1 2", "H 3", "Ld 1 2 3 4 0 1 0",
                           "Pd 1 2 3 4 0 0 5", "ad 1 2 3 4 5 0 0 5", "cd 1 2 3 0 0 5",
                           "rd 1 2 3 4 5 6 7 8 0 0 5", "Sd 0 \"X\" 1 2 3 4",
                           "Sm 1 2 3 4 5 6 7 8 9 10", "Z 1 2 3", "Zd 1 2 3"};
  ASSERT_EQ(QvDataNoteCount, std::size(skipped) + 1);
  for (std::size_t i = 0; i < std::size(skipped); ++i) {
    EXPECT_EQ(std::string(QvDataNoteText[i]),
              "MAIN.crt line " + std::to_string(i + 2) + ": the record \"" + skipped[i] +
                  "\" is of a kind that a screen member does not use; it is skipped");
  }
  EXPECT_STREQ(QvDataNoteText[std::size(skipped)],
               "MAIN.crt line 21: \"\" is no record; the 2 lines from it on are not read");
  data_notes_reset();
  EXPECT_EQ(screen_list(),
            "qv_pstyl pstyl[0] id=18/1\nqv_ptype ptype[0]\nqv_pcolr pcolr[3] c3\nqv_fcircl row0\n"
            "qv_ltype ltype[0] c1 id=18/1\nqv_lcolr lcolr[1] c1\nqv_line row1\n");
  EXPECT_EQ(ctrl_[3], 4);
  EXPECT_EQ(ctrl_[6], 7);
  EXPECT_EQ(scrn_bakcol[0], 0);  // the fill comes after an "ID:" line
}

TEST_F(CrtReaderTest, MemberWithoutDrawingHasNoDisplayList) {
  ASSERT_EQ(load(header({}) + "B 1 2\nH\nLd 1 2 3 4 0 1 0\nZ 1 2 3\nSm 1\nM\nW\n"), 0);
  EXPECT_EQ(screen_list(), "<none>");
  ASSERT_NE(ScreenList[0].field_ctx, nullptr);
  EXPECT_EQ(ScreenList[0].field_ctx->groups[0], nullptr);
  EXPECT_EQ(ScreenList[0].field_ctx->fields, nullptr);
  EXPECT_EQ(ScreenList[0].field_ctx->cursor_order, nullptr);
}

TEST_F(CrtReaderTest, BackgroundColourComesOnlyFromShapesBeforeTheFirstId) {
  ASSERT_EQ(load(header({{5, 2}}) + "ID:010001\nc 1 1 1 0 0 4\nc 1 1 1 0 0 5\n"), 0);
  EXPECT_EQ(scrn_bakcol[0], 0);
  crt_lists_free(nullptr);
  // A line record first: the third entry is its drawing entry (colour 0).
  ScreenFlg[0] = 0;
  ASSERT_EQ(load(header({{1, 1}, {5, 1}}) + "L 1 1 2 2 0 9 0\nc 1 1 1 0 0 5\n"), 0);
  EXPECT_EQ(scrn_bakcol[0], 0);
  crt_lists_free(nullptr);
  ASSERT_EQ(load(header({{5, 2}}) + "c 1 1 1 0 0 4\nc 1 1 1 0 0 5\n"), 0);
  EXPECT_EQ(scrn_bakcol[0], 4);
}

struct EndCase {
  const char* what;
  const char* line;
  const char* note;  // on the screen data; "" none
};

// The first line that is neither a directive nor a known record ends the
// records; the load succeeds with what came before, and the host is told of
// the lines not read unless they are all blank.
TEST_F(CrtReaderTest, RecordSectionEndsAtTheFirstUnknownLine) {
  const EndCase cases[] = {
      {"empty line", "\n", "MAIN.crt line 3: \"\" is no record; the 2 lines from it on are not read"},
      {"blank first", " L 1 1 2 2 0 1 0\n",
       "MAIN.crt line 3: \" L 1 1 2 2 0 1 0\" is no record; the 2 lines from it on are not read"},
      {"digit first", "1 2 3\n",
       "MAIN.crt line 3: \"1 2 3\" is no record; the 2 lines from it on are not read"},
      {"unknown letter", "x 1 1 2 2 0 1 0\n",
       "MAIN.crt line 3: \"x 1 1 2 2 0 1 0\" is no record; the 2 lines from it on are not read"},
      // One more entry line than its message list counts.
      {"a list entry past its list", "TC 7 0 A.TXT NULL 0 0 0\n",
       "MAIN.crt line 3: \"TC 7 0 A.TXT NULL 0 0 0\" is no record; the 2 lines from it on are not "
       "read"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    data_notes_reset();
    ASSERT_EQ(load(header({{1, 1}}) + "L 1 1 2 2 0 1 0\n" + c.line + "L 3 3 4 4 0 1 0\n"), 0);
    EXPECT_EQ(screen_list(), "qv_ltype ltype[0] c1\nqv_lcolr lcolr[1] c1\nqv_line row0\n");
    EXPECT_EQ(console(), "");
    ASSERT_EQ(QvDataNoteCount, 1u);
    EXPECT_STREQ(QvDataNoteText[0], c.note);
    crt_lists_free(nullptr);
  }
  // Blank lines (and an end-of-file mark) after the last record are no lost records.
  data_notes_reset();
  ASSERT_EQ(load(header({{1, 1}}) + "L 1 1 2 2 0 1 0\n\n  \r\n\x1a"), 0);
  EXPECT_EQ(QvDataNoteCount, 0u);
  crt_lists_free(nullptr);
  data_notes_reset();
}

struct FailCase {
  const char* what;
  std::string crt;
  int result;
  const char* console;
};

TEST_F(CrtReaderTest, BadMembersFailWithoutRecordingTheScreen) {
  const FailCase cases[] = {
      {"no header line", "", -1, ""},
      {"more lines than announced", header({{1, 1}}) + "L 1 1 2 2 0 1 0\nL 3 3 4 4 0 1 0\n", -2,
       "SYMBOL read err  0\nL 3 3 4 4 0 1 0\n"},
      {"a record of a group with no room", header({{1, 1}}) + "c 1 1 1 0 0 5\n", -2,
       "SYMBOL read err  7\nc 1 1 1 0 0 5\n"},
      {"a text without a text slot", header({{10, 1}}) + "S 0 \"A\" 1 2 3 4\n", -2,
       "SYMBOL read err  11\nS 0 \"A\" 1 2 3 4\n"},
      // A header count that is negative or past 16 bits sizes no list: the
      // header is refused as one that cannot be read.
      {"negative counts", header({{1, -5}}) + "L 1 1 2 2 0 1 0\n", -1, ""},
      {"a count past 16 bits", header({{1, 65537}}) + "L 1 1 2 2 0 1 0\n", -1, ""},
      {"a count of -1 past the others", header({{1, 1}, {20, -1}}) + "L 1 1 2 2 0 1 0\n", -1, ""},
      {"more radio groups than the control words hold",
       header({{1, 1}}) + "L 1 1 2 2 0 1 0\nMukouRadioGrp:1,2,3,4,5,6,7,8,9,10,11,12\n", -2,
       "SYMBOL read err  9\nMukouRadioGrp:1,2,3,4,5,6,7,8,9,10,11,12\n"},
      {"an identifier's number past 16 bits",
       header({{1, 1}}) + "ID:010001 65536\nL 1 1 2 2 0 1 0\n", -2,
       "SYMBOL read err  15\nID:010001 65536\n"},
      {"an image placed past 16 bits", header({{10, 1}}) + "I LOGO 32768 4\n", -2,
       "SYMBOL read err  15\nI LOGO 32768 4\n"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.crt), c.result);
    EXPECT_EQ(console(), c.console);
    EXPECT_EQ(ScreenFlg[0], 0);
    EXPECT_EQ(ScreenList[0].field_ctx, nullptr);
    EXPECT_EQ(CrtCrdLst[0], nullptr);
    EXPECT_EQ(record_line_no, -1);
  }
  install(ContainerBuilder().member("OTHER.CRT", "x"));
  EXPECT_EQ(crt_file_load(kMember, &key_limit[0], 1, ctrl_), -1);
}

// Counts that would pass the 16-bit entry count of a list are capped; the
// records past the cap fail as surplus records.
TEST_F(CrtReaderTest, EntryCapacityStaysWithinTheListCount) {
  std::string crt = header({{5, 8192}});
  for (int i = 0; i < 8192; ++i) crt += "c 1 1 1 0 0 5\n";
  EXPECT_EQ(load(crt), -2);
  EXPECT_EQ(console(), "SYMBOL read err  7\nc 1 1 1 0 0 5\n");
}

// A line longer than the buffer arrives in pieces, each read as a line.
TEST_F(CrtReaderTest, LongLinesArriveInPieces) {
  const std::string long_line = "L 1 1 2 2 0 1 0" + std::string(240, ' ') + "C 5 5 5 0 1\n";
  ASSERT_EQ(load(header({{1, 2}}) + long_line), 0);
  EXPECT_EQ(screen_list(),
            "qv_ltype ltype[0] c1\nqv_lcolr lcolr[1] c1\nqv_line row0\n"
            "qv_ltype ltype[0] c1\nqv_lcolr lcolr[1] c1\nqv_circl row1\n");
}

// Pieces of a long line taking the room of the records after it: the error
// names the long line (its first piece), not the correct line that found no
// room. A line that just fits (255 characters) is no long line.
TEST_F(CrtReaderTest, AnErrorAfterALongLineNamesTheLongLine) {
  const std::string long_line = "L 1 1 2 2 0 1 0" + std::string(240, ' ') + "C 5 5 5 0 1\n";
  EXPECT_EQ(load(header({{1, 2}}) + long_line + "L 3 3 4 4 0 1 0\n"), -2);
  EXPECT_EQ(console(), "SYMBOL read err  0\n" + long_line.substr(0, 255) + "\n");
  EXPECT_EQ(ScreenFlg[0], 0);

  const std::string fits = "L 1 1 2 2 0 1 0" + std::string(240, ' ') + "\n";
  ASSERT_EQ(fits.size(), 256u);
  EXPECT_EQ(load(header({{1, 1}}) + fits + "L 3 3 4 4 0 1 0\n"), -2);
  EXPECT_EQ(console(), "SYMBOL read err  0\nL 3 3 4 4 0 1 0\n");
}

TEST_F(CrtReaderTest, ControlWordsAreClearedAndFilledFromTheDirectives) {
  for (std::int16_t& w : ctrl_) w = 5;
  ASSERT_EQ(load(header({}) + "Grp:3\nCtrlNum:1,2,3,4\nMukouRadioGrp:7 8\n"), 0);
  const std::vector<int> expected = {1, 2, 3, 4, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < kCrtControlWords; ++i) EXPECT_EQ(ctrl_[i], expected[i]) << i;
}

// A screen whose Cache byte is set is read once; a revisit in the same
// language reads nothing from the container.
TEST_F(CrtReaderTest, KeptScreenIsReusedWithoutReading) {
  Cache[0] = 1;
  ASSERT_EQ(load(header({{1, 1}}) + "L 1 1 2 2 0 1 0\n"), 0);
  FieldCtx* ctx = ScreenList[0].field_ctx;
  load_field_ctx = nullptr;
  EXPECT_EQ(load("not a member"), 0);
  EXPECT_EQ(ScreenList[0].field_ctx, ctx);
  EXPECT_EQ(load_field_ctx, ctx);
  EXPECT_EQ(ScreenFlg[0], 1);
}

// The release empties the screen's lists; the next load is fresh again.
TEST_F(CrtReaderTest, ReleaseEmptiesTheListsAndTheNextLoadIsFresh) {
  Cache[0] = 1;
  ASSERT_EQ(load(header({{1, 1}, {5, 1}, {9, 1}}) +
                 "c 1 1 1 0 0 5\nL 1 1 2 2 0 1 0\nS 0 \"T\" 1 2 3 4\n"),
            0);
  crt_lists_free(nullptr);
  EXPECT_EQ(ScreenFlg[0], 0);
  EXPECT_EQ(ScreenList[0].field_ctx, nullptr);
  EXPECT_EQ(CrtCrdLst[0], nullptr);
  EXPECT_EQ(CrtSCmdLst[0], nullptr);
  EXPECT_EQ(scrn_bakcol[0], 0);
  EXPECT_EQ(load_field_ctx, nullptr);
  ASSERT_EQ(load(header({{1, 1}}) + "L 5 5 6 6 0 2 0\n"), 0);
  EXPECT_EQ(screen_list(), "qv_ltype ltype[0] c1\nqv_lcolr lcolr[2] c2\nqv_line row0\n");
}

// A fresh load of a screen whose lists are still recorded gives them back
// first (the leak checker sees the difference).
TEST_F(CrtReaderTest, LoadingARecordedScreenAgainReleasesItsOldLists) {
  ASSERT_EQ(load(header({{1, 1}}) + "L 1 1 2 2 0 1 0\n"), 0);
  ASSERT_EQ(load(header({{1, 1}}) + "L 5 5 6 6 0 2 0\n"), 0);
  EXPECT_EQ(screen_list(), "qv_ltype ltype[0] c1\nqv_lcolr lcolr[2] c2\nqv_line row0\n");
}

// The first line after the header is record line 0 even after directives
// are counted; a full-area fill on a later line is not marked.
TEST_F(CrtReaderTest, FullAreaFlagFollowsTheRecordLineNumber) {
  ASSERT_EQ(load(header({{5, 2}}) + "r 0 0 639 0 639 479 0 479 0 0 3\n" +
                 "r 0 0 639 0 639 479 0 479 0 0 4\n"),
            0);
  EXPECT_EQ(CrtCrdLst[0][0].line.full_area, 1);
  EXPECT_EQ(CrtCrdLst[0][1].line.full_area, 0);
  crt_lists_free(nullptr);
  ASSERT_EQ(load(header({{5, 1}}) + "Grp:1\nr 0 0 639 0 639 479 0 479 0 0 3\n"), 0);
  EXPECT_EQ(CrtCrdLst[0][0].line.full_area, 0);
}

}  // namespace

namespace {

// The field lookup by name over the operated screen's field records.
class FieldLinkTest : public CrtReaderTest {
 protected:
  void SetUp() override {
    CrtReaderTest::SetUp();
    recs_[0].field = &fields_[0];
    recs_[1].field = &fields_[1];
    copy_text(recs_[1].name, sizeof recs_[1].name, "SPEED");
    ScreenList[0].field_records = recs_;
    ScreenList[0].field_count = 2;
  }
  void TearDown() override {
    ScreenList[0].field_records = nullptr;
    ScreenList[0].field_count = 0;
    CrtReaderTest::TearDown();
  }
  CrtFieldRec recs_[2] = {};
  DataField fields_[2] = {};
};

TEST_F(FieldLinkTest, FirstRecordWithoutNameHidesTheOthers) {
  EXPECT_EQ(field_link_by_name("SPEED"), nullptr);
  copy_text(recs_[0].name, sizeof recs_[0].name, "FEED");
  EXPECT_EQ(field_link_by_name("SPEED"), &fields_[1]);
  EXPECT_EQ(field_link_by_name("FEED"), &fields_[0]);
  EXPECT_EQ(field_link_by_name("speed"), nullptr);  // exact comparison
  EXPECT_EQ(field_link_by_name("SPEED2"), nullptr);
  op_scrn = 1;
  EXPECT_EQ(field_link_by_name("SPEED"), nullptr);  // another screen has no records
  op_scrn = 0;
}

}  // namespace

namespace {

struct MsgKindCase {
  const char* member;
  int language;
  int result;
  std::vector<int> kinds;
};

// The message-kind table: the digit of the current language on each line.
TEST_F(CrtReaderTest, MessageKindTableTakesTheLanguagesColumn) {
  const std::int16_t saved = NowIdx;
  const MsgKindCase cases[] = {
      {"3\n1 2\n0 1\n2 2\n", 1, 0, {2, 1, 2}},
      {"3\n1 2\n0 1\n2 2\n", 0, 0, {1, 0, 2}},
      {"3\n1 2\n0 1\n2 2\n", -1, 0, {1, 0, 2}},  // no language yet: column 0
      {"2\n1 2\nx\n", 1, 0, {2, 0}},             // a short line or no digit gives 0
      {"3\n1 2\n", 1, -1, {2, 0, 0}},            // ended early
      {"-4\n", 0, 0, {}},
      {"", 0, -1, {}},
  };
  for (const MsgKindCase& c : cases) {
    SCOPED_TRACE(c.member);
    install(ContainerBuilder().member("MSGCKIND.TXT", c.member));
    NowIdx = static_cast<std::int16_t>(c.language);
    std::uint8_t* table = nullptr;
    std::int32_t count = -1;
    EXPECT_EQ(msgckind_read(&table, &count), c.result);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(count, static_cast<std::int32_t>(c.kinds.size()));
    for (int k = 0; k < count; ++k) EXPECT_EQ(table[k], c.kinds[k]) << k;
    f_free(table);
  }
  install(ContainerBuilder().member("OTHER", ""));
  std::uint8_t* table = reinterpret_cast<std::uint8_t*>(1);
  std::int32_t count = 5;
  EXPECT_EQ(msgckind_read(&table, &count), 2);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(count, 0);
  NowIdx = saved;
}

// After a language change a kept screen reads its member again, but only
// when the message-kind table exists.
TEST_F(CrtReaderTest, KeptScreenIsReadAgainAfterALanguageChange) {
  const std::int16_t saved = NowIdx;
  const std::string crt = header({{1, 1}}) + "L 1 1 2 2 0 1 0\n";
  Cache[0] = 1;
  NowIdx = 0;
  ASSERT_EQ(load(crt), 0);
  EXPECT_EQ(ScreenList[0].load_language, 0);
  NowIdx = 1;
  EXPECT_EQ(load("x"), 0);  // no table: nothing is read
  EXPECT_EQ(ScreenList[0].load_language, 0);
  install(ContainerBuilder().member("MSGCKIND.TXT", "1\n0 1\n"));
  EXPECT_EQ(crt_file_load(kMember, &key_limit[0], 1, ctrl_), -1);  // the member is gone
  install(ContainerBuilder().member("MSGCKIND.TXT", "1\n0 1\n").member(kStored, crt));
  EXPECT_EQ(crt_file_load(kMember, &key_limit[0], 1, ctrl_), 0);
  EXPECT_EQ(ScreenList[0].load_language, 1);
  EXPECT_EQ(screen_list(), "qv_ltype ltype[0] c1\nqv_lcolr lcolr[1] c1\nqv_line row0\n");
  NowIdx = saved;
}

}  // namespace

namespace {

std::string demo_member(const std::string& name) {
  std::ifstream in(std::string(DEMO_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo's screens draw a full-screen background, a title and the frames
// and labels of their switches, without a record report.
TEST_F(CrtReaderTest, DemoScreensLoadTheirDrawing) {
  for (const char* name : {"MAIN.crt", "SETUP.crt"}) {
    SCOPED_TRACE(name);
    // The settings screen's text message draws the symbol member TXTSYM.PRT.
    install_container(ContainerBuilder()
                          .member(kStored, demo_member(name))
                          .member("TXTSYM.PRT", demo_member("TXTSYM.PRT"))
                          .bytes());
    tovi_sim::console_clear();
    ASSERT_EQ(crt_file_load(kMember, &key_limit[op_scrn], 1, ctrl_), 0) << console();
    EXPECT_EQ(console(), "");
    EXPECT_EQ(CrtCrdLst[0][0].line.full_area, 1);
    EXPECT_EQ(scrn_bakcol[0], 1);
    const DisplayList* list = ScreenList[0].field_ctx->groups[0];
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->count, 30);
    crt_lists_free(key_limit[0]);
    key_limit[0] = nullptr;
  }
}

}  // namespace

namespace {

// What the field, message and chart readers take through the load: rows
// within the header's room, and the part slots each data field stamps.
TEST(CrtLoadRows, ReadersTakeRowsWithinTheHeadersRoom) {
  DataField fields[3] = {};
  CrtFieldRec recs[2] = {};
  FieldPartRec parts[2] = {};
  KeyLinkRow links[1] = {};
  CrtLoad load = {};
  load.fields = fields;
  load.field_recs = recs;
  load.part_recs = parts;
  load.field_cap = 2;
  load.key_links = links;
  load.key_link_cap = 1;
  EXPECT_EQ(crt_take_field(&load), 0);
  EXPECT_EQ(crt_take_field(&load), 1);
  EXPECT_EQ(crt_take_field(&load), -1);
  EXPECT_EQ(crt_take_key_link(&load), &links[0]);
  EXPECT_EQ(crt_take_key_link(&load), nullptr);

  PartId* slots[3] = {};
  std::uint32_t* companions[3] = {};
  EXPECT_EQ(field_part_slots(slots, companions, recs, parts, 0), 2);
  EXPECT_EQ(slots[0], &recs[0].id);
  EXPECT_EQ(companions[0], &recs[0].companion);
  EXPECT_EQ(slots[1], &parts[0].id);
  EXPECT_EQ(companions[1], nullptr);
  recs[1].field = &fields[1];
  EXPECT_EQ(field_part_slots(slots, companions, recs, parts, 1), 3);
  EXPECT_EQ(slots[2], &fields[1].part);
  EXPECT_EQ(companions[2], &fields[1].part_number);

  crt_collect_field_slots(&load, 1);
  EXPECT_EQ(load.slot_count, 3);
  EXPECT_EQ(load.slots[2].role, kPartRoleField);
  for (int i = 0; i < 2 * kCrtStampSlots; ++i) crt_collect_slot(&load, &parts[0].id, nullptr, 1);
  EXPECT_EQ(load.slot_count, kCrtStampSlots);  // never past the slot array
}

}  // namespace
