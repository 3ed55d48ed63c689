// The field, message and chart records of a ".crt" member through the
// member's load: a screen with a record of every kind, records that do not
// fit failing the load with nothing kept, the release of the lists, and the
// characters of the text messages.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "base/data_notes.h"
#include "base/field_param_rows.h"
#include "base/helpers.h"
#include "base/screen_record_lists.h"
#include "base/text_message_rows.h"
#include "datafunc/pmc_image.h"
#include "loaders/crt_kinds.h"
#include "loaders/crt_reader.h"
#include "parts/charts.h"
#include "parts/message_log.h"
#include "parts/meters.h"
#include "support/console_printed.h"
#include "support/crt_dump.h"
#include "support/screen_fixture.h"
#include "test_paths.h"

namespace {

constexpr char kMember[] = "MAIN.crt";
constexpr char kStored[] = "MAIN.CRT";

// A header row with the given columns (from 1) set and the others 0.
std::string header(std::initializer_list<std::pair<int, int>> columns) {
  int counts[kCrtHeaderCounts] = {};
  for (const auto& [column, count] : columns) counts[column - 1] = count;
  std::string line;
  for (int i = 0; i < kCrtHeaderCounts; ++i) {
    line += (i != 0 ? " " : "") + std::to_string(counts[i]);
  }
  return line + "\n";
}

// The symbol member of the text messages: one rectangle.
constexpr char kSymbol[] = "1 0 0 0 0 0 0 0 0 0 0 0\nR 0 0 159 0 159 31 0 31 0 7 0\n";

// A record of every kind.
const std::string kEveryKind =
    header({{11, 1},
            {12, 2},
            {13, 1},
            {14, 1},
            {15, 1},
            {16, 1},
            {17, 1},
            {18, 1},
            {19, 1},
            {20, 1},
            {24, 1},
            {25, 1},
            {26, 1},
            {28, 1},
            {29, 1}}) +
    "F 0 440 20 0 7 0 WVAL[4] 2 1 0 0 0 0 9999 NULL -1 0 0 0 0 0 80 16\n"
    "FF 0 440 40 0 7 0 rdpmc(9,202,1) 1 1 0 0 0 0 0 0 NULL -1 0 0 0 0 0 0 80 16\n"
    "FN 0 440 60 0 7 0 5 6 rdpmc(9,204,1) 1 1 0 0 0 0 9999 130 mm 1 0 NULL -1 0 0 0 0 0 0 80 16\n"
    "FI \"Name\" 0 440 80 0 7 0 ifld[1] 1 8 0 0 0 NAME 1 0 NULL -1 0 0 0 0 0 160 16 0\n"
    "FK 0 440 100 0 7 0 5 6 rdmacro(500,0,0) 1 1 0 0 0 0 9999 131 0 in 2 NULL -1 0 0 0 0 0 0 80 "
    "16 0\n"
    "FS 0 440 120 16 7 0 5 6 1 2 3 4 5 6 7 8 9 10 132 BVAL[1] 0 3 NULL -1\n"
    "FT 0 440 140 20 7 TMSG001.TXT NULL 3 1 0 0 0 0 0 0 160 32 0 0 0 rdpmc(9,1,0) 1 rdpmc(9,2,0) "
    "0 1 0 0 0 0 TXTSYM.PRT 0 NULL -1\n"
    "FL 0 20 300 400 20 7 1 -1 0 1 0 -1 0 0 -1 0 0 -1 0 0 0 0 Date 7 0 NULL -1\n"
    "TC 7 0 TMSG001.TXT NULL 0 0 0\n"
    "FH 0 0 20 320 400 60 2 2 2 2 0 0 7 HIS HIS 2 0 0 0 0 0 0 0 0 0 0 0 5 0 1 0 1020304 0 0 "
    "1/2/3_4:5:6 4:5:6_1/2/3 1d2h3m 0 0 100 200 300 10 10 10 30 3 0 NULL -1\n"
    "FM 560 20 64 48 7 LAMPS 1 0 0 0 0 0 0 0 NULL LAMP0.BMP -1 0 LAMP1.BMP\n"
    "ID:130012\n"
    "G 1 440 180 600 196 rdpmc(9,210,1) 0 100 3 4 NULL -1\n"
    "MR 0 440 200 460 270 rdpmc(9,212,1) 0 100 1 3 4 NULL -1\n"
    "MA 0 540 250 40 0 1800 rdpmc(9,214,1) 0 100 1 3 4 NULL -1\n"
    "GR 1 0 100 0 0 1 7 NULL -1\n"
    "GD 1 220 1 0 3 NULL -1\n"
    "GC 0 0 100 0 0 0 rdpmc(9,216,1) 20 390 220 470 7 NULL -1\n"
    "BC 0 0 0 1 2 100 0 NULL 0 240 390 340 470 7 10 4 0 0 0 0 0\n"
    "BD 0 230 1 5\n"
    "BD 0 232 1 6\n"
    "PD 0 1 1 1\n"
    "PC 0 0 2 580 NULL 30 420 1 5 6 0 0 0 0 0\n"
    "PD 0 234 1 5\n"
    "PD 0 236 1 6\n";

class CrtRecordListsTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenCol = 80;
    std::memset(ALTable, 0, sizeof ALTable);
  }
  void TearDown() override {
    release();
    ScreenTablesTest::TearDown();
    load_field_ctx = nullptr;
  }

  // Releases the operated screen's lists with its part records.
  static void release() {
    crt_lists_free(key_limit[op_scrn]);
    key_limit[op_scrn] = nullptr;
  }

  int load(const std::string& crt) {
    install_container(ContainerBuilder()
                          .member(kStored, crt)
                          .member("TXTSYM.PRT", kSymbol)
                          .member("S.PRT", kSymbol)
                          .bytes());
    tovi_sim::console_clear();
    return crt_file_load(kMember, &key_limit[op_scrn], 1, ctrl_);
  }

  std::int16_t ctrl_[kCrtControlWords] = {};
};

TEST_F(CrtRecordListsTest, EveryKindLoadsIntoTheScreensLists) {
  data_notes_reset();
  ASSERT_EQ(load(kEveryKind), 0) << tovi_sim::console_text();
  // The pie item before the first pie chart is passed over, and named for
  // the host.
  ASSERT_EQ(QvDataNoteCount, 1u);
  EXPECT_STREQ(QvDataNoteText[0],
               "MAIN.crt line 23: the record \"PD 0 1 1 1\" comes before the member's first pie "
               "chart; it is skipped");
  data_notes_reset();
  const ScreenListRow& row = ScreenList[op_scrn];
  ASSERT_EQ(row.field_count, 10);
  EXPECT_EQ(row.key_link_count, 3);
  EXPECT_EQ(row.graph_count, 1);
  EXPECT_EQ(row.meter_count, 2);
  EXPECT_EQ(row.line_chart_count, 1);
  EXPECT_EQ(row.bar_chart_count, 1);
  EXPECT_EQ(row.pie_chart_count, 1);
  ASSERT_NE(row.keyin_field, nullptr);
  EXPECT_STREQ(row.keyin_field->word, "NAME");
  EXPECT_EQ(cur_graph_recs, row.graphs);
  EXPECT_EQ(cur_meter_recs, row.meters);
  EXPECT_EQ(cur_line_chart_recs, row.line_charts);

  // Field names in record order; the key links name their fields.
  const char* names[] = {"WVAL[4]",     "rdpmc(9,202,1)", "rdpmc(9,204,1)", "ifld[1]",
                         "FKfunc",      "qv_rdpmcstring", "qv_txtmsg",      "qv_flmsg",
                         "qv_AlarmLog", "qv_imglamp"};
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(row.field_records[i].name, names[i]) << i;
  EXPECT_EQ(crt_dump::key_link(row.key_links[0]), "key key=130 col=7,0,5,6 field=2");
  EXPECT_EQ(row.key_links[1].field_index, 4);
  EXPECT_EQ(row.key_links[2].field_index, 5);
  EXPECT_EQ(row.field_params[0], nullptr);
  EXPECT_NE(row.field_params[1], nullptr);

  // The history is linked as history 5 of this screen.
  EXPECT_EQ(ALTable[4].screen, op_scrn);
  EXPECT_NE(ALTable[4].part, nullptr);

  // Charts take their series and items; a pie item before the first pie
  // chart is passed over.
  EXPECT_EQ(row.line_charts[0].complete, 1);
  EXPECT_EQ(row.bar_charts[0].items_read, 2);
  EXPECT_EQ(row.pie_charts[0].items_read, 2);
  EXPECT_EQ(row.pie_charts[0].items[0].value2, 234);

  // The text message: its call rows cut to those in use, its symbol drawn
  // from its member, its display row with the box.
  const FtTable* ft = cur_ft_table();
  ASSERT_NE(ft, nullptr);
  ASSERT_NE(ft->actions, nullptr);
  ASSERT_NE(ft->highlights, nullptr);
  EXPECT_EQ(ft->displays[0].box_width, 160);
  EXPECT_EQ(ft->displays[0].box_height, 32);
  EXPECT_NE(ft->displays[0].list, nullptr);
  EXPECT_EQ(ft->symbols[0].display_row, &ft->displays[0]);
  // 20 columns x 2 rows + 1 + 2 x 2 characters from the start of the buffer.
  EXPECT_EQ(ft->symbols[0].char_count, 45);
  EXPECT_EQ(ft->symbols[0].text_offset, 0);
  EXPECT_EQ(ft->total, 45);
}

TEST_F(CrtRecordListsTest, ReleaseUnlinksTheHistoryAndTheCurrentCharts) {
  ASSERT_EQ(load(kEveryKind), 0);
  release();
  EXPECT_EQ(ALTable[4].part, nullptr);
  EXPECT_EQ(cur_graph_recs, nullptr);
  EXPECT_EQ(cur_meter_recs, nullptr);
  EXPECT_EQ(cur_line_chart_recs, nullptr);
  EXPECT_EQ(ScreenList[op_scrn].graphs, nullptr);
  EXPECT_EQ(ScreenList[op_scrn].keyin_field, nullptr);
  EXPECT_EQ(cur_ft_table(), nullptr);
}

// The release unlinks and frees the scroll nodes that the parameter rows of
// the text message and of a scrolled string field link, with their texts,
// and the texts the fields own; a node of another screen stays listed.
TEST_F(CrtRecordListsTest, ReleaseFreesTheScrollNodesAndTheFieldsOwnTexts) {
  // A first load makes what a run keeps for good (the shared key-in records,
  // the field buffers).
  ASSERT_EQ(load(kEveryKind), 0);
  release();
  auto* other = static_cast<TxtMsgScrollNode*>(f_calloc(1, sizeof(TxtMsgScrollNode)));
  const std::size_t level = tovi_sim::heap_used();

  ASSERT_EQ(load(kEveryKind), 0);
  const ScreenListRow& row = ScreenList[op_scrn];
  DataField* fields = row.field_ctx->fields;
  // Field 6 is the text message, field 1 a string field read through FF.
  auto* message = static_cast<TxtMsgScrollNode*>(f_calloc(1, sizeof(TxtMsgScrollNode)));
  message->text = static_cast<char*>(f_malloc(2029));
  auto* scrolled = static_cast<TxtMsgScrollNode*>(f_calloc(1, sizeof(TxtMsgScrollNode)));
  message->next = other;
  scrolled->next = message;
  txtmsg_scroll_nodes = scrolled;
  static_cast<FieldParamRow*>(row.field_params[6])->scroll = message;
  static_cast<FieldParamRow*>(row.field_params[1])->scroll = scrolled;
  fields[1].attr2 |= kFieldScrolled;
  fields[0].kept_text = static_cast<char*>(f_malloc(12));
  fields[0].kept_text_owned = 1;
  DataField* history_messages = fields[8].linked;
  ASSERT_NE(history_messages, nullptr);
  history_messages->kept_text = static_cast<char*>(f_malloc(40));
  history_messages->kept_text_owned = 1;

  release();
  EXPECT_EQ(txtmsg_scroll_nodes, other);
  EXPECT_EQ(other->next, nullptr);
  EXPECT_EQ(tovi_sim::heap_used(), level);
  txtmsg_scroll_nodes = nullptr;
  f_free(other);
}

// A bar chart read before the last one had all its items takes its place;
// the rows of the chart it replaces are given back.
TEST_F(CrtRecordListsTest, ABarChartBeforeTheLastOneIsCompleteTakesItsPlace) {
  const std::size_t level = tovi_sim::heap_used();
  ASSERT_EQ(load(header({{28, 1}}) + "BC 0 0 0 4 2 100 0 NULL 0 240 390 340 470 7 10 4 0 0 0 0 0\n"
                                     "BD 0 230 1 5\n"
                                     "BC 0 0 0 3 1 100 0 NULL 0 240 390 340 470 7 10 4 0 0 0 0 0\n"
                                     "BD 0 232 1 6\n"),
            0)
      << tovi_sim::console_text();
  const ScreenListRow& row = ScreenList[op_scrn];
  ASSERT_EQ(row.bar_chart_count, 1);
  EXPECT_EQ(row.bar_charts[0].item_count, 1);
  EXPECT_EQ(row.bar_charts[0].value_count, 3);
  EXPECT_EQ(row.bar_charts[0].items[0].value2, 232);
  release();
  EXPECT_EQ(tovi_sim::heap_used(), level);
}

// The input fields with a key link and the key-in buffer field make the
// run's shared records once; the key-in buffer record holds the operated
// screen's key-in buffer field, with its state bytes cleared, also when a
// kept screen is shown again, which also gives its text messages a
// character buffer again when theirs was given back.
TEST_F(CrtRecordListsTest, SharedKeyInRecordsFollowTheScreenShown) {
  ASSERT_EQ(load(kEveryKind), 0);
  ASSERT_NE(keyin_link, nullptr);
  const KeyInLink* link = keyin_link;
  ASSERT_NE(keyin_buf, nullptr);
  EXPECT_EQ(keyin_link->active, 0);
  const ScreenListRow& row = ScreenList[op_scrn];
  EXPECT_STREQ(keyin_buf->field.word, "NAME");
  EXPECT_EQ(keyin_buf->field.field, &row.field_ctx->fields[3]);
  EXPECT_EQ(keyin_buf->field.x, 440);
  EXPECT_EQ(keyin_buf->field.y, 80);
  release();

  Cache[op_scrn] = 1;
  keyin_buf->message_shown = 1;
  ASSERT_EQ(load(kEveryKind), 0);
  EXPECT_EQ(keyin_link, link);  // made once for the run
  EXPECT_EQ(keyin_buf->message_shown, 0);

  // Another screen took the shared record and the text buffer was given back.
  copy_text(keyin_buf->field.word, sizeof keyin_buf->field.word, "OTHER");
  keyin_buf->message_shown = 1;
  keyin_buf->value_written = 1;
  FtTable* ft = cur_ft_table();
  ASSERT_NE(ft, nullptr);
  f_free(ft->chars);
  ft->chars = nullptr;
  install_container(ContainerBuilder().member("OTHER.CRT", "x").bytes());
  ASSERT_EQ(crt_file_load(kMember, &key_limit[op_scrn], 1, ctrl_), 0);
  EXPECT_STREQ(keyin_buf->field.word, "NAME");
  EXPECT_EQ(keyin_buf->message_shown, 0);
  EXPECT_EQ(keyin_buf->value_written, 0);
  EXPECT_NE(ft->chars, nullptr);
  Cache[op_scrn] = 0;
}

struct FailCase {
  const char* what;
  std::string crt;
  std::string console;
};

TEST_F(CrtRecordListsTest, RecordsThatDoNotFitFailTheLoadAndKeepNothing) {
  const std::string fh =
      "FH 0 0 20 320 400 60 2 2 2 2 0 0 7 HIS HIS 2 0 0 0 0 0 0 0 0 0 0 0 5 0 1 0 1020304 0 0 "
      "1/2/3_4:5:6 4:5:6_1/2/3 1d2h3m 0 0 100 200 300 10 10 10 30 3 0 NULL -1\n";
  const FailCase cases[] = {
      {"a field past the header's room",
       header({{11, 1}}) + "F 0 0 0 0 7 0 WVAL[0] 1 1 0 0 0 0 0 NULL -1 0 0 0 "
                           "0 0 80 16\n",
       "SYMBOL read err  12\nF 0 0 0 0 7 0 WVAL[0] 1 1 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n"},
      {"a data type with no variable",
       header({{13, 1}}) + "F 0 0 0 0 7 0 WVAL[0] 1 12 0 0 0 0 0 NULL -1 0 0 0 "
                           "0 0 80 16\n",
       "SYMBOL read err  12\nF 0 0 0 0 7 0 WVAL[0] 1 12 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n"},
      {"a key field without a key link",
       header({{13, 1}}) + "FN 0 0 0 0 7 0 5 6 rdpmc(9,0,0) 1 1 0 0 0 0 0 1 x "
                           "1 0 NULL -1 0 0 0 0 0 0 80 16\n",
       "SYMBOL read err  19\nFN 0 0 0 0 7 0 5 6 rdpmc(9,0,0) 1 1 0 0 0 0 0 1 x 1 0 NULL -1 0 0 0 "
       "0 0 0 80 16\n"},
      {"a history after a good one fails the member",
       header({{24, 1}, {11, 1}}) + fh +
           "G 0 0 0 1 1 x 0 1 0 0 NULL -1\n"
           "G 0 0 0 1 1 x 0 1 0 0 NULL -1\n",
       "SYMBOL read err  16\nG 0 0 0 1 1 x 0 1 0 0 NULL -1\n"},
      {"a meter of kind 5", header({{12, 1}}) + "MA 5 0 0 1 1 1 x 0 1 0 0 0 NULL -1\n",
       "SYMBOL read err  18\nMA 5 0 0 1 1 1 x 0 1 0 0 0 NULL -1\n"},
      {"a series past its chart",
       header({{26, 1}}) + "GR 1 0 100 0 0 0 7 NULL -1\nGD 1 220 1 0 3 NULL -1\n",
       "SYMBOL read err  45\nGD 1 220 1 0 3 NULL -1\n"},
      {"a bar item past the charts",
       header({{28, 1}}) + "BC 0 0 0 1 1 100 0 NULL 0 0 0 1 1 7 1 1 0 0 0 0 0\n"
                           "BD 0 1 1 5\nBD 0 2 1 5\n",
       "SYMBOL read err  49\nBD 0 2 1 5\n"},
      {"a message list of seven files",
       header({{20, 1}}) + "FL 0 0 0 1 1 7 1 -1 0 7 0 -1 0 0 -1 0 0 -1 0 0 0 0 "
                           "Date 7 0 NULL -1\n",
       "SYMBOL read err  32\nFL 0 0 0 1 1 7 1 -1 0 7 0 -1 0 0 -1 0 0 -1 0 0 0 0 Date 7 0 NULL "
       "-1\n"},
      {"a field box of negative height",
       header({{14, 1}}) + "FF 0 440 40 0 7 0 rdpmc(9,202,1) 1 1 0 0 0 0 0 0 NULL -1 0 0 0 0 0 0 80 -1\n",
       "SYMBOL read err  14\nFF 0 440 40 0 7 0 rdpmc(9,202,1) 1 1 0 0 0 0 0 0 NULL -1 0 0 0 0 0 0 80 -1\n"},
      // A value of a byte field outside 0 to 255 would be kept as another
      // value's low 8 bits: the record is refused.
      {"a message list byte of 256",
       header({{20, 1}}) + "FL 0 0 0 1 1 7 1 -1 0 0 0 -1 0 256 -1 0 0 -1 0 0 0 0 Date 7 0 NULL -1\n",
       "SYMBOL read err  32\nFL 0 0 0 1 1 7 1 -1 0 0 0 -1 0 256 -1 0 0 -1 0 0 0 0 Date 7 0 NULL -1\n"},
      {"a message list byte of -1",
       header({{20, 1}}) + "FL 0 0 0 1 1 7 1 -1 0 0 0 -1 0 0 -1 0 0 -1 0 -1 0 0 Date 7 0 NULL -1\n",
       "SYMBOL read err  32\nFL 0 0 0 1 1 7 1 -1 0 0 0 -1 0 0 -1 0 0 -1 0 -1 0 0 Date 7 0 NULL -1\n"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.crt), -2);
    EXPECT_EQ(tovi_sim::console_text(), c.console);
    EXPECT_EQ(ScreenFlg[op_scrn], 0);
    EXPECT_EQ(ScreenList[op_scrn].graphs, nullptr);
    EXPECT_EQ(ScreenList[op_scrn].keyin_field, nullptr);
    EXPECT_EQ(cur_ft_table(), nullptr);
    for (const ALTableRow& link : ALTable) EXPECT_EQ(link.part, nullptr);
  }
}

TEST_F(CrtRecordListsTest, TextMessageCharactersStopAt16K) {
  // Each symbol: 80 columns x 40 rows + 1 + 2 x 40 = 3281 characters.
  const std::string ft =
      "FT 0 0 0 20 7 A.TXT NULL 0 1 0 0 0 0 0 0 640 640 0 0 0 NULL 1 dum_func() 0 1 0 0 0 0 "
      "S.PRT 0 NULL -1\n";
  std::string four = header({{19, 4}});
  for (int i = 0; i < 4; ++i) four += ft;
  ASSERT_EQ(load(four), 0) << tovi_sim::console_text();
  const FtTable* t = cur_ft_table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->total, 4 * 3281);
  EXPECT_EQ(t->symbols[3].text_offset, 3 * 3281);
  ASSERT_NE(t->chars, nullptr);
  release();

  std::string five = header({{19, 5}});
  for (int i = 0; i < 5; ++i) five += ft;
  EXPECT_EQ(load(five), -2);
  EXPECT_EQ(tovi_sim::console_text(),
            "The characters count is over the maximum 16K bytes in the screen. \n");
  EXPECT_EQ(ScreenFlg[op_scrn], 0);
}

std::string demo_member(const std::string& name) {
  std::ifstream in(std::string(DEMO_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo's settings screen, with its text-message symbol, over the PMC
// areas of the demo.
TEST_F(CrtRecordListsTest, DemoSettingsScreenLoadsEveryKind) {
  install_container(ContainerBuilder()
                        .member("PMCINFO.TXT", demo_member("pmcinfo.txt"))
                        .member("SETUP.CRT", demo_member("SETUP.crt"))
                        .member("TXTSYM.PRT", demo_member("TXTSYM.PRT"))
                        .bytes());
  CreatPMCAreaTable();
  CreatPMC_WorkArea();
  CreatPMC_DIOArea();
  tovi_sim::console_clear();
  ASSERT_EQ(crt_file_load("SETUP.crt", &key_limit[op_scrn], 1, ctrl_), 0)
      << tovi_sim::console_text();
  EXPECT_EQ(qvtest::console_printed(), "");
  const ScreenListRow& row = ScreenList[op_scrn];
  EXPECT_EQ(row.field_count, 20);
  EXPECT_EQ(row.graph_count, 1);
  EXPECT_EQ(row.meter_count, 2);
  EXPECT_EQ(row.line_chart_count, 2);
  EXPECT_EQ(row.bar_chart_count, 1);
  EXPECT_EQ(row.pie_chart_count, 1);
  EXPECT_NE(row.keyin_field, nullptr);
  release();
  install_container(ContainerBuilder().member("PMCINFO.TXT", "").bytes());
  CreatPMCAreaTable();
}

}  // namespace
