// The history part over a message log (rows newest first, pages, the
// row texts from its TMG member), the history queries (msghis texts and
// commands, the property call, query texts and the time filter) and the
// export of a log to the card in drive B: with its file content, rotating
// numbers and the failures that must leave card, log and number as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/date_texts.h"
#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/history_rows.h"
#include "base/loop_records.h"
#include "base/message_list_rows.h"
#include "base/screen_index.h"
#include "base/sram.h"
#include "parts/history_export.h"
#include "parts/history_internal.h"
#include "parts/message_log.h"
#include "support/console_printed.h"
#include "support/container_builder.h"
#include "support/screen_fixture.h"
#include "parts/parts_qvfuncs.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBlock = 3628;
constexpr std::int32_t kDay = 1797206400;  // 2026-12-14 00:00:00
constexpr std::int32_t kHour = 3600;
constexpr char kTmg[] =
    "1 0 0 0 7 0                 Spindle overload\n"
    "2 1 0 0 7 0                 Door open\n"
    "3 2 0 0 7 0                 Coolant 100% low\n";

void put16(int at, std::int16_t v) { std::memcpy(LogBlock + at, &v, sizeof v); }
void put32(int at, std::uint32_t v) { std::memcpy(LogBlock + at, &v, sizeof v); }

std::uint16_t file_number(int log) {
  std::uint16_t n = 0;
  std::memcpy(&n, QV_HisFileNum + 2 * log, sizeof n);
  return n;
}
void set_file_number(int log, std::uint16_t n) { std::memcpy(QV_HisFileNum + 2 * log, &n, 2); }

class HistoryTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenCol = 80;
    install_container(ContainerBuilder().member("TMG001.TXT", kTmg).bytes());
    std::memset(LogBlock, 0, kLogBlockSize);
    for (LogBlockMgRow& row : LogBlockMg) row = {};
    LogBlockData = {};
    for (ALTableRow& row : ALTable) row = {};
    std::memset(QV_HisFileNum, 0, kQvHisFileNumSize);
    LogDateFormat = {};
    tovi_sim::set_epoch(kDay + 12 * kHour);

    dir_ = fs::temp_directory_path() /
           ("qv_hist_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tovi_sim::set_drive('B', dir_.string());

    list_ = new FlListRow{};
    std::strcpy(list_->entries[0].name, "TMG001.txt");
    list_->entries[0].number32 = 10;  // lines of the member searched
    format_ = FhFormatRow{};
    format_.x = 20;
    format_.y = 60;
    format_.width = 599;
    format_.height = 160;
    const std::uint8_t items[4] = {1, 2, 3, 4};
    std::memcpy(format_.items, items, 4);
    const std::uint8_t date[6] = {1, 3, 4, 5, 7, 8};
    std::memcpy(format_.date_codes, date, 6);
    std::memcpy(format_.date_seps, "// ::", 5);
    const std::uint8_t time[6] = {5, 7, 8};
    std::memcpy(format_.time_codes, time, 6);
    std::memcpy(format_.time_seps, "::", 2);
    const std::uint8_t elapsed[3] = {6, 7, 8};
    std::memcpy(format_.elapsed_codes, elapsed, 3);
    std::memcpy(format_.elapsed_seps, "::", 2);
    const std::int16_t cx[4] = {20, 180, 260, 340};
    const std::int16_t cw[4] = {19, 8, 9, 30};
    std::memcpy(format_.column_x, cx, sizeof cx);
    std::memcpy(format_.column_width, cw, sizeof cw);
    format_.value38 = 7;
    format_.msg_line_height = 32;
    format_.kind_params[0] = 0;  // log 0
    for (DataField* f : {&list_area_, &detail_area_}) {
      *f = DataField{};
      f->x = 20;
      f->y = 60;
      f->size = 72;
      f->row_count = 5;
      f->color = 7;
    }
    HistPartRec& h = row_.hist;
    h = HistPartRec{};
    h.number = 1;
    h.six = 6;
    h.kind = 2;
    h.kind2 = 2;
    h.msg_field = &list_area_;
    h.date_field = &detail_area_;
    h.list = list_;
    h.format = &format_;
    ALTable[0] = {0, {}, &h};
    ScreenFlg[0] = 1;
    op_scrn = 0;
    DynFlg[0] = 0;
  }
  void TearDown() override {
    f_free(list_->history);
    delete list_;
    fs::remove_all(dir_);
    tovi_sim::set_drive('B', "");
    ScreenTablesTest::TearDown();
  }

  // Log 0 with the entries {start, end, message} from index 0 on (the times
  // in the log's unsigned 32-bit fields).
  static void log_of(const std::vector<std::array<std::int64_t, 3>>& entries) {
    LogBlockMg[0].blocks = 1;
    LogBlock[10] = 1;  // numbers from 1
    put16(12, 0);
    put16(14, static_cast<std::int16_t>(entries.size()) - 1);
    for (std::size_t j = 0; j < entries.size(); ++j) {
      const int at = 28 + 12 * static_cast<int>(j);
      put32(at, static_cast<std::uint32_t>(entries[j][0]));
      put32(at + 4, static_cast<std::uint32_t>(entries[j][1]));
      const auto msg = static_cast<std::uint16_t>(entries[j][2]);
      std::memcpy(LogBlock + at + 8, &msg, 2);
    }
  }

  // Seven entries of messages 1, 2, 3, 1, 2, 3, 1, one an hour from 01:00,
  // each lasting 65 seconds.
  static void seven_entries() {
    std::vector<std::array<std::int64_t, 3>> e;
    for (int i = 0; i < 7; ++i) {
      e.push_back({kDay + (i + 1) * kHour, kDay + (i + 1) * kHour + 65, i % 3 + 1});
    }
    log_of(e);
  }

  // One refresh pass: the non-blank texts it drew, by x, in row order.
  std::map<int, std::vector<std::string>> pass() {
    tovi_sim::clear_text_log();
    EXPECT_STREQ(qv_AlarmLog(&row_, 0).text, "");
    DynFlg[0] = 1;
    std::map<int, std::vector<std::string>> out;
    for (const auto& t : tovi_sim::text_log()) {
      if (t.bytes.find_first_not_of(' ') != std::string::npos) out[t.x].push_back(t.bytes);
    }
    return out;
  }
  std::vector<std::string> pass(int x) { return pass()[x]; }

  std::string card_file(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> card_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string text(QvResult r) { return r.text != nullptr ? r.text : "(null)"; }

  fs::path dir_;
  FlListRow* list_ = nullptr;
  FhFormatRow format_{};
  DataField list_area_{};
  DataField detail_area_{};
  FieldParamRow row_;
};

TEST_F(HistoryTest, LogRowsShowNewestFirstPageByPageWithTheirTmgTexts) {
  seven_entries();
  EXPECT_EQ(pass(340), (std::vector<std::string>{"Spindle overload", "Coolant 100% low",
                                                 "Door open", "Spindle overload",
                                                 "Coolant 100% low"}));
  EXPECT_EQ(text(msghis(0, 4, 1, 0, 0, 0, 0, 0)), "001/007");
  EXPECT_EQ(text(msghis(0, 3, 1, 0, 0, 0, 0, 0)), "007");
  // The next page: the two oldest; a further page is clamped to the last.
  msghis(0, 22, 1, 1, 0, 0, 0, 0);
  auto page2 = pass();
  EXPECT_EQ(page2[340], (std::vector<std::string>{"Door open", "Spindle overload"}));
  EXPECT_EQ(page2[20], (std::vector<std::string>{"2026/12/14 02:00:00", "2026/12/14 01:00:00"}));
  EXPECT_EQ(page2[180], (std::vector<std::string>{"02:01:05", "01:01:05"}));
  EXPECT_EQ(page2[260], (std::vector<std::string>{"  0:01:05", "  0:01:05"}));
  EXPECT_EQ(text(msghis(0, 4, 1, 0, 0, 0, 0, 0)), "006/007");
  QvFuncArgs next{{4, 12, 1, 1}};
  EXPECT_EQ(history_property(&next), 0);
  pass(340);
  EXPECT_EQ(text(msghis(0, 4, 1, 0, 0, 0, 0, 0)), "006/007");
  msghis(0, 22, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(pass(340).size(), 5u);
  EXPECT_EQ(text(msghis(0, 4, 1, 0, 0, 0, 0, 0)), "001/007");
  // Nothing changed: nothing is drawn.
  EXPECT_TRUE(pass().empty());
}

// With a line height past any screen the rows after the first lie beyond
// the 16-bit coordinate range: they and the lines under them are drawn at
// the range's end, never wrapped round onto the screen (rows 2 and 4 of a
// height of 32767 would land at y 58 and 56).
TEST_F(HistoryTest, RowsPastTheCoordinateRangeStayOffTheScreen) {
  seven_entries();
  format_.msg_line_height = INT16_MAX;
  format_.value33 = 1;  // a line under each row
  tovi_sim::clear_draw_log();
  tovi_sim::clear_text_log();
  EXPECT_STREQ(qv_AlarmLog(&row_, 0).text, "");
  std::set<int> rows_on_screen;
  for (const auto& t : tovi_sim::text_log()) {
    if (t.y >= 0 && t.y < ScreenHeight) rows_on_screen.insert(t.y);
  }
  EXPECT_EQ(rows_on_screen, std::set<int>{60});
  const std::vector<tovi_sim::DrawCall> calls = tovi_sim::draw_log();
  int lines = 0;
  for (std::size_t i = 1; i < calls.size(); ++i) {
    if (calls[i].call != "_lineto" || calls[i - 1].call != "_moveto") continue;
    const int y = calls[i - 1].args.at(1);
    if (y != calls[i].args.at(1)) continue;  // a column's line, from the first row down
    ++lines;
    EXPECT_FALSE(y >= 0 && y < ScreenHeight) << "a row's line at y " << y;
  }
  EXPECT_EQ(lines, 5);
}

// A part on PMC bits whose colours a property change gave anew (the
// detail area's force flag, its text-changed flag, and the redraw flags of
// both areas) draws its rows again from its row cache, in the list's new
// back colour, without reading its TMG member again.
TEST_F(HistoryTest, ATextChangeDrawsThePmcRowsAgainFromTheCache) {
  constexpr int kAreaR = 5;
  HistPartRec& h = row_.hist;
  h.kind = 0;
  h.kind2 = 0;
  const std::int16_t bits[4] = {kAreaR, 300, 0, 8};  // R300.0 to R300.7
  std::memcpy(format_.kind_params, bits, sizeof bits);
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 300, 0x03));
  const auto rows = [&] {
    std::vector<std::pair<std::string, int>> out;
    tovi_sim::clear_text_log();
    EXPECT_STREQ(qv_AlarmLog(&row_, 0).text, "");
    DynFlg[0] = 1;
    for (const auto& t : tovi_sim::text_log()) {
      const std::size_t end = t.bytes.find_last_not_of(' ');
      if (end != std::string::npos) out.emplace_back(t.bytes.substr(0, end + 1), t.back);
    }
    return out;
  };
  using Rows = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(rows(), (Rows{{"Spindle overload", 0}, {"Door open", 0}}));
  EXPECT_EQ(rows(), Rows{}) << "nothing changed";
  // The member changes; the cached texts stay what the part shows.
  install_container(ContainerBuilder().member("TMG001.TXT", "1 0 0 0 7 0                 Other\n").bytes());
  list_area_.back_color = 4;
  list_area_.redraw = 1;
  detail_area_.redraw = 1;
  detail_area_.force_draw = 1;
  EXPECT_EQ(rows(), (Rows{{"Spindle overload", 4}, {"Door open", 4}}));
  EXPECT_EQ(detail_area_.force_draw, 0);
  EXPECT_EQ(rows(), Rows{});
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 300, 0));
}

// A part on PMC values finds each message in the first lines of its TMG
// member that the line count gives, whether the values are bytes or words.
TEST_F(HistoryTest, PmcValueRowsSearchTheMembersLineCountForBytesAndWords) {
  constexpr int kAreaR = 5;
  const struct {
    std::int16_t data_type;
    std::int32_t lines;
    std::vector<std::string> texts;
  } cases[] = {
      {0, 3, {"Coolant 100% low", "Door open"}},
      {1, 3, {"Coolant 100% low", "Door open"}},
      {0, 2, {"Door open"}},
      {1, 2, {"Door open"}},
  };
  HistPartRec& h = row_.hist;
  h.kind = 1;
  h.kind2 = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "data type " << c.data_type << ", " << c.lines << " lines");
    const std::int16_t values[4] = {kAreaR, 300, c.data_type, 2};  // two values from R300
    std::memcpy(format_.kind_params, values, sizeof values);
    list_->entries[0].number = c.data_type;
    list_->entries[0].number32 = c.lines;
    const std::uint8_t bytes[2][4] = {{3, 2, 0, 0}, {3, 0, 2, 0}};
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 300 + i, bytes[c.data_type][i]));
    }
    DynFlg[0] = 0;
    std::vector<std::string> texts = pass(20);
    for (std::string& t : texts) t.erase(t.find_last_not_of(' ') + 1);
    EXPECT_EQ(texts, c.texts);
  }
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 300 + i, 0));
}

TEST_F(HistoryTest, AnActiveEntryHasNoEndTimeAndItsDurationGrows) {
  log_of({{kDay + 10 * kHour, kDay + 10 * kHour + 5, 1}, {kDay + 11 * kHour, 0, 2}});
  auto all = pass();
  EXPECT_EQ(all[340], (std::vector<std::string>{"Door open", "Spindle overload"}));
  EXPECT_EQ(all[180], (std::vector<std::string>{"10:00:05"}));
  // Toggle to the active entries only: one row, no end time.
  msghis(0, 20, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(pass(340), (std::vector<std::string>{"Door open"}));
  EXPECT_EQ(text(msghis(0, 4, 1, 0, 0, 0, 0, 0)), "001/001");
  // Seconds later the duration is drawn again, longer.
  tovi_sim::set_epoch(kDay + 12 * kHour + 7);
  const std::vector<std::string> grown = pass(260);
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_EQ(grown[0].substr(0, 7), "  1:00:");
  EXPECT_GE(grown[0], "  1:00:07");
}

// With the controller's clock past 2038-01-19 03:14:07, the log's times are
// the dates they are, up to 2106: the rows, their durations, the msghis
// texts, a query's period and its filter, and the export (its date the
// clock's).
TEST_F(HistoryTest, TimesPast2038ShowTheirDatesEverywhere) {
  const struct {
    std::int64_t day;
    const char* date;
    const char* dashed;
  } days[] = {{2199916800, "2039/09/18", "2039-09-18"}, {4294857600, "2106/02/06", "2106-02-06"}};
  for (const auto& d : days) {
    SCOPED_TRACE(d.date);
    const std::string date = d.date;
    tovi_sim::set_epoch(d.day + 3 * kHour);
    LogDateFormat = {{1, 3, 4, 5, 7, 8}, {'/', '/', ' ', ':', ':', 0}};
    log_of({{d.day + kHour, d.day + kHour + 5, 1}, {d.day + 2 * kHour, d.day + 3 * kHour, 3}});
    put32(16, static_cast<std::uint32_t>(d.day));
    auto rows = pass();
    EXPECT_EQ(rows[20], (std::vector<std::string>{date + " 02:00:00", date + " 01:00:00"}));
    EXPECT_EQ(rows[180], (std::vector<std::string>{"03:00:00", "01:00:05"}));
    EXPECT_EQ(rows[260], (std::vector<std::string>{"  1:00:00", "  0:00:05"}));
    EXPECT_EQ(text(msghis(1, 0, 0, 0, 0, 0, 0, 0)), date + " 00:00:00");
    EXPECT_EQ(text(msghis(1, 1, 0, 0, 0, 0, 0, 0)), date + " 01:00:00");
    EXPECT_EQ(text(msghis(1, 2, 0, 0, 0, 0, 0, 0)), date + " 02:00:00");
    HistQuery q;
    ASSERT_EQ(history_query_parse(("/T" + date + " 01:30:00-").c_str(), &q), 0);
    EXPECT_EQ(time_of_field(q.start), d.day + kHour + 1800);
    apply_time_filter(0, q);
    LogBlockMg[0].time_filter = 1;
    EXPECT_EQ(log_entry_count(0), 1);
    history_filter_reset(0);
    LogDateFormat = {{1, 3, 4}, {'-', '-', 0}};
    ASSERT_EQ(history_export(1, "HIS.TXT"), 0);
    EXPECT_EQ(card_file("HIS.TXT"),
              "Link number\t1\nDate and time\t" + std::string(d.dashed) +
                  "\nCharacter code\tJapanese\n"
                  "Occurring date and time\tRestore date and time\tDuration time\tMessage\n" +
                  date + " 02:00:00\t03:00:00\t  1:00:00\tCoolant 100% low\n" + date +
                  " 01:00:00\t01:00:05\t  0:00:05\tSpindle overload\n");
    fs::remove(dir_ / "HIS.TXT");
    DynFlg[0] = 0;
  }
  // A period side must be a time the request's unsigned 32-bit fields hold.
  HistQuery q;
  ASSERT_EQ(history_query_parse("/T2106/02/07 06:28:15-", &q), 0);
  EXPECT_EQ(q.start, 0xFFFFFFFFu);
  EXPECT_EQ(history_query_parse("/T2106/02/07 06:28:16-", &q), 3);
  EXPECT_EQ(history_query_parse("/T-2200/01/01 00:00:00", &q), 3);
}

TEST_F(HistoryTest, MsghisTextsAndErrors) {
  LogDateFormat = {{1, 3, 4, 5, 7, 8}, {'/', '/', ' ', ':', ':', 0}};
  log_of({});
  put16(14, -1);
  EXPECT_EQ(text(msghis(1, 2, 0, 0, 0, 0, 0, 0)), "****/**/** **:**:**");
  EXPECT_EQ(text(msghis(1, 3, 0, 0, 0, 0, 0, 0)), "000");
  pass(340);
  EXPECT_EQ(text(msghis(0, 4, 1, 0, 0, 0, 0, 0)), "000/000");
  EXPECT_EQ(text(msghis(2, 0, 0, 0, 0, 0, 0, 0)), "");  // log 2 is not used
  seven_entries();
  EXPECT_EQ(text(msghis(1, 1, 0, 0, 0, 0, 0, 0)), "2026/12/14 01:00:00");
  EXPECT_EQ(text(msghis(1, 2, 0, 0, 0, 0, 0, 0)), "2026/12/14 07:00:00");

  tovi_sim::console_clear();
  EXPECT_EQ(msghis(0, 21, 1, 33, 0, 1, 10, 0).value, 0);
  EXPECT_EQ(msghis(0, 20, 9, 0, 0, 0, 0, 0).value, 0);
  msghis(0, 7, 1, 0, 0, 0, 0, 0);
  msghis(0, 21, 1, 1, 0, 1, 10, 0);  // link 1 has no reference part
  const std::string printed = qvtest::console_printed();
  EXPECT_NE(printed.find("msghis[0_21_1]\n  Line Number is illegal."), std::string::npos);
  EXPECT_NE(printed.find("msghis[0_20_9]\n  Link Number is illegal."), std::string::npos);
  // Box lines hold 26 characters.
  EXPECT_NE(printed.find("msghis[0_7_1]\n  QV function format is il\n"), std::string::npos);
  EXPECT_NE(printed.find("msghis[0_21_1]\n  Reference Link Number \n  is illegal on Link Targe\n"),
            std::string::npos);
}

TEST_F(HistoryTest, ADetailPartShowsTheTextOfTheSelectedLineOfItsReference) {
  seven_entries();
  pass(340);
  // A second part on link 2 shows the detail of link 1's selected line.
  FlListRow list2{};
  FieldParamRow detail_row;
  HistPartRec& d = detail_row.hist;
  d = row_.hist;
  d.number = 2;
  d.value29 = 1;
  d.kind = 4;
  d.kind2 = 4;
  d.list = &list2;
  ALTable[1] = {0, {}, &d};
  // Line 2 holds message 3 (numbers from 1: the result is the number).
  EXPECT_EQ(msghis(0, 21, 2, 2, 0, 1, 10, 0).value, 3);
  tovi_sim::clear_text_log();
  qv_AlarmLog(&detail_row, 0);
  bool shown = false;
  for (const auto& t : tovi_sim::text_log()) shown = shown || t.bytes.find("Coolant 100% low") == 0;
  EXPECT_TRUE(shown);
  EXPECT_EQ(text(msghis(0, 4, 2, 0, 0, 0, 0, 0)), "002/007");
  // A TMG number, line count or direction past its 16-bit word is refused
  // with the box, the detail left as it was.
  const std::int16_t words[4] = {d.words[0], d.words[1], d.words[2], d.words[3]};
  const struct {
    std::int32_t kind, line, value, value2;
  } wide[] = {{21, 2, 65537, 10}, {21, 2, 1, 65546}, {21, 2, -32769, 10}, {22, 65537, 0, 0}};
  for (const auto& w : wide) {
    tovi_sim::console_clear();
    d.six = 0;
    EXPECT_EQ(msghis(0, w.kind, 2, w.line, 0, w.value, w.value2, 0).value, 0) << w.value;
    EXPECT_EQ(d.six, 0) << w.value;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.words[i], words[i]) << w.value;
    EXPECT_NE(qvtest::console_printed().find("msghis[0_" + std::to_string(w.kind) +
                                             "_2]\n  QV function format is il\n"),
              std::string::npos)
        << w.value;
  }
  f_free(list2.history);
}

TEST_F(HistoryTest, QueryTextsGiveTheFileAndThePeriod) {
  HistQuery q;
  ASSERT_EQ(history_query_parse("/Fhist.txt /T2020/01/01-2020/01/31 12:00:00", &q), 0);
  EXPECT_STREQ(q.name, "hist.txt");
  tovi_tm start{0, 0, 0, 1, 0, 120, 0, 0, 0};
  tovi_tm end{0, 0, 12, 31, 0, 120, 0, 0, 0};
  EXPECT_TRUE(q.start_given && q.end_given);
  EXPECT_EQ(q.start, static_cast<std::uint32_t>(f_mktime(&start)));
  EXPECT_EQ(q.end, static_cast<std::uint32_t>(f_mktime(&end)));
  ASSERT_EQ(history_query_parse("/T2020/01/01 08:00:00-", &q), 0);
  EXPECT_TRUE(q.start_given);
  EXPECT_FALSE(q.end_given);
  ASSERT_EQ(history_query_parse("/T-2020/01/01 08:00:00", &q), 0);
  EXPECT_TRUE(q.end_given);
  EXPECT_FALSE(q.start_given);
  const struct {
    std::string text;
    int result;
  } cases[] = {{"/Fa.b.", 18}, {"/Fa:b", 18}, {std::string(301, 'x'), 3},
               {"/T2020/13/01 00:00:00-", 3}, {"hello", 3}, {"/Fok.txt", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(history_query_parse(c.text.c_str(), &q), c.result);
  }
}

TEST_F(HistoryTest, TheTimeFilterLimitsTheWalksToThePeriod) {
  log_of({{kDay + 7 * kHour, 1, 1}, {kDay + 8 * kHour, 1, 2}, {kDay + 9 * kHour, 1, 3},
          {kDay + 10 * kHour, 1, 1}});
  const auto filtered = [](bool has_start, std::int32_t start, bool has_end, std::int32_t end) {
    HistQuery q;
    q.start_given = has_start;
    q.start = static_cast<std::uint32_t>(start);
    q.end_given = has_end;
    q.end = static_cast<std::uint32_t>(end);
    apply_time_filter(0, q);
    LogBlockMg[0].time_filter = 1;
    const int n = log_entry_count(0);
    LogBlockMg[0].time_filter = 0;
    return n;
  };
  EXPECT_EQ(filtered(true, kDay + 8 * kHour, false, 0), 3);
  EXPECT_EQ(filtered(false, 0, true, kDay + 8 * kHour), 2);
  EXPECT_EQ(filtered(true, kDay + 8 * kHour, true, kDay + 9 * kHour), 2);
  EXPECT_EQ(filtered(false, 0, true, kDay + 6 * kHour), 0);  // before the oldest
  // A period between two entries holds none of them.
  EXPECT_EQ(filtered(true, kDay + 8 * kHour + 60, true, kDay + 8 * kHour + 120), 0);
  EXPECT_EQ(filtered(false, 0, false, 0), 4);
}

TEST_F(HistoryTest, ThePropertyCallReadsAndWritesTheFileNumberAndTheState) {
  QvFuncArgs write{{4, 21, 1, 2, 42}};
  QvFuncArgs read{{4, 21, 0, 2}};
  QvFuncArgs bad{{4, 21, 0, 5}};
  QvFuncArgs state{{4, 1, 1}};
  QvFuncArgs none{{4, 1, 9}};
  EXPECT_EQ(history_property(&write), 0);
  EXPECT_EQ(history_property(&read), 42);
  EXPECT_EQ(file_number(1), 42);
  EXPECT_EQ(history_property(&bad), -1);
  EXPECT_EQ(history_property(&state), 2);
  EXPECT_EQ(history_property(&none), -1);
}

TEST_F(HistoryTest, TheExportWritesTheLogNewestFirstAndKeepsTheNextNumber) {
  log_of({{kDay + 1 * kHour, kDay + 1 * kHour + 5, 1},
          {kDay + 2 * kHour, kDay + 3 * kHour + 61, 3},
          {kDay + 3 * kHour, kDay + 3 * kHour + 2, 9}});
  LogDateFormat = {{1, 3, 4}, {'-', '-', 0}};
  set_file_number(0, 99);
  std::vector<std::uint8_t> before(LogBlock, LogBlock + kLogBlockSize);
  EXPECT_EQ(history_export(1, "HIS??.TXT"), 0);
  EXPECT_EQ(card_file("HIS99.TXT"),
            "Link number\t1\n"
            "Date and time\t2026-12-14\n"
            "Character code\tJapanese\n"
            "Occurring date and time\tRestore date and time\tDuration time\tMessage\n"
            "2026/12/14 03:00:00\t03:00:02\t  0:00:02\t\n"
            "2026/12/14 02:00:00\t03:01:01\t  1:01:01\tCoolant 100% low\n"
            "2026/12/14 01:00:00\t01:00:05\t  0:00:05\tSpindle overload\n");
  EXPECT_EQ(file_number(0), 0);
  // The next export takes the next free number.
  EXPECT_EQ(history_export(1, "HIS??.TXT"), 0);
  EXPECT_EQ(card_names(), (std::vector<std::string>{"HIS00.TXT", "HIS99.TXT"}));
  EXPECT_EQ(file_number(0), 1);
  EXPECT_EQ(std::vector<std::uint8_t>(LogBlock, LogBlock + kLogBlockSize), before);
  EXPECT_FALSE(tovi_sim::drive_mounted('B'));
}

// The call text's link number is read whole: one past 16 bits names no
// link and is refused with message 3, never taken for the link its low
// 16 bits give.
TEST_F(HistoryTest, ALinkNumberPastSixteenBitsIsRefused) {
  seven_entries();
  char wide[] = "65537_WIDE.TXT";
  char low[] = "-65535_WIDE.TXT";
  char huge[] = "99999999999999999999_WIDE.TXT";
  for (char* text : {wide, low, huge}) {
    SCOPED_TRACE(text);
    tovi_sim::console_clear();
    EXPECT_EQ(qv_str_msghis(text, 0).value, 3);
    EXPECT_NE(qvtest::console_printed().find("The link number is not correct."), std::string::npos);
    EXPECT_TRUE(card_names().empty());
  }
  char one[] = "1_WIDE.TXT";
  EXPECT_EQ(qv_str_msghis(one, 0).value, 0);
  EXPECT_EQ(card_names(), (std::vector<std::string>{"WIDE.TXT"}));
}

// A part whose log is not set up numbers its files from 0 and keeps no
// number: the number of log 0 is neither used nor changed.
TEST_F(HistoryTest, APartWithoutALogNumbersItsFilesFromZero) {
  set_file_number(0, 7);
  ASSERT_EQ(history_export(1, "H?.TXT"), 0);
  EXPECT_EQ(card_names(), (std::vector<std::string>{"H0.TXT"}));
  const std::string content = card_file("H0.TXT");
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 4);
  ASSERT_EQ(history_export(1, "H?.TXT"), 0);
  EXPECT_EQ(card_names(), (std::vector<std::string>{"H0.TXT", "H1.TXT"}));
  EXPECT_EQ(file_number(0), 7);
}

// A line of the TMG member ends at CR, LF or CR LF in the export as well:
// every message finds its text whatever ends the member's lines.
TEST_F(HistoryTest, TheExportReadsTmgLinesEndedByCrLfOrBoth) {
  log_of({{kDay + 1 * kHour, kDay + 1 * kHour + 5, 1},
          {kDay + 2 * kHour, kDay + 2 * kHour + 5, 3},
          {kDay + 3 * kHour, kDay + 3 * kHour + 5, 2}});
  for (const char* end : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(std::string(end) == "\r" ? "CR" : std::string(end) == "\n" ? "LF" : "CR LF");
    std::string member = kTmg;
    for (std::size_t at = 0; (at = member.find('\n', at)) != std::string::npos;) {
      member.replace(at, 1, end);
      at += std::strlen(end);
    }
    install_container(ContainerBuilder().member("TMG001.TXT", member).bytes());
    char* text = history_export_text(1, &row_.hist, 0);
    ASSERT_NE(text, nullptr);
    const std::string out = text;
    f_free(text);
    for (const char* message : {"Spindle overload\n", "Door open\n", "Coolant 100% low\n"}) {
      EXPECT_NE(out.find(message), std::string::npos) << message << " in\n" << out;
    }
  }
}

// The rest of an over-long TMG line is skipped up to its line feed, also
// when it starts with a 0 byte; the next line is read as usual.
TEST_F(HistoryTest, AnOverLongTmgLineIsSkippedWhateverItsRestStartsWith) {
  std::string member = "1 0 0 0 7 0" + std::string(2017, 'x');
  ASSERT_EQ(member.size(), 2028u);
  member += std::string(1, '\0') + "rest\n2 1 0 0 7 0                 Door open\n";
  install_container(ContainerBuilder().member("TMG001.TXT", member).bytes());
  char out[64] = {};
  int color = 0;
  int back = 0;
  EXPECT_EQ(tmg_text(out, &color, &back, 60, 2, "TMG001.txt", 10, 1), 1);
  EXPECT_STREQ(out, "Door open");
}

// A TMG line whose colour is no palette index (0 to 255) is bad: it is
// skipped, never read with the colour cut to its low bits or its low byte.
TEST_F(HistoryTest, ATmgLineWithAColourOutsideThePaletteIsSkipped) {
  for (const char* colours : {"65543 0", "7 -32769", "-65529 3", "256 0", "7 256", "-1 3", "7 -1",
                              "7 -32768", "-249 3"}) {
    SCOPED_TRACE(colours);
    const std::string member = std::string("2 1 0 0 ") + colours +
                               "             Wrong line\n2 1 0 0 9 3                 Door open\n";
    install_container(ContainerBuilder().member("TMG001.TXT", member).bytes());
    char out[64] = {};
    int color = 0;
    int back = 0;
    EXPECT_EQ(tmg_text(out, &color, &back, 60, 2, "TMG001.txt", 10, 1), 1);
    EXPECT_STREQ(out, "Door open");
    EXPECT_EQ(color, 9);
    EXPECT_EQ(back, 3);
  }
}

// A TMG line whose message number does not fit the member's 32-bit long is
// bad as well: it gives no colour and is never its low 32 bits.
TEST_F(HistoryTest, ATmgLineWithANumberPastThirtyTwoBitsIsSkipped) {
  for (const char* numbers : {"4294967298 1", "2 4294967297", "-4294967294 1", "99999999999999999999 1"}) {
    SCOPED_TRACE(numbers);
    const std::string member = std::string(numbers) + " 0 0 7 5             Wrong line\n";
    install_container(ContainerBuilder().member("TMG001.TXT", member).bytes());
    char out[64] = {};
    int color = -1;
    int back = -1;
    EXPECT_EQ(tmg_text(out, &color, &back, 60, 2, "TMG001.txt", 10, 1), 0);
    EXPECT_EQ(color, -1);
    EXPECT_EQ(back, -1);
  }
}

TEST_F(HistoryTest, AnEmptyLogWritesTheFourHeaderLines) {
  log_of({});
  put16(14, -1);
  ASSERT_EQ(history_export(1, "EMPTY.TXT"), 0);
  const std::string content = card_file("EMPTY.TXT");
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 4);
}

TEST_F(HistoryTest, AFailedExportShowsItsMessageAndChangesNothing) {
  seven_entries();
  std::ofstream(dir_ / "HIST.TXT") << "kept";
  std::ofstream(dir_ / "HISTORY-OF-LINK1.TXT") << "long";  // no search lists it
  for (int i = 0; i < 10; ++i) std::ofstream(dir_ / ("H" + std::to_string(i) + ".TXT")) << i;
  set_file_number(0, 5);
  const std::vector<std::uint8_t> log(LogBlock, LogBlock + kLogBlockSize);
  const std::vector<std::string> names = card_names();
  const struct {
    const char* name;
    int link;
    bool write_protected;
    std::int64_t space;
    int result;
    const char* message;
  } cases[] = {
      {"HIST.TXT", 1, false, -1, 2, "The file (HIST.TXT) to be output has already existed."},
      {"H?.TXT", 1, false, -1, 2, "The file (H5.TXT) to be output has already existed."},
      {"NEW.TXT", 1, true, -1, 4, "Memory card is protected."},
      {"NEW.TXT", 1, false, 20, 5, "The file cannot be created because \nthe free space"},
      {"NEW.TXT", 7, false, -1, 3, "The link number is not correct."},
      {"A\\B.TXT", 1, false, -1, 120, "The specification of file name is illegal."},
      {"N????.TXT", 1, false, -1, 120, "The specification of file name is illegal."},
      {"HISTORY-OF-LINK1.TXT", 1, false, -1, 2,
       "The file (HISTORY-OF-LINK1.TXT) to be output has already existed."},
      {"A*.TXT", 1, false, -1, 120, "The specification of file name is illegal."},
      {"A<B.TXT", 1, false, -1, 120, "The specification of file name is illegal."},
      {"A;B.TXT", 1, false, -1, 120, "The specification of file name is illegal."},
      {"A,B.TXT", 1, false, -1, 120, "The specification of file name is illegal."},
      {"A\"B.TXT", 1, false, -1, 120, "The specification of file name is illegal."},
      {"A|B.TXT", 1, false, -1, 120, "The specification of file name is illegal."},
      {"AB.", 1, false, -1, 120, "The specification of file name is illegal."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tovi_sim::set_write_protected('B', c.write_protected);
    tovi_sim::set_card_space('B', c.space);
    tovi_sim::console_clear();
    EXPECT_EQ(history_export(c.link, c.name), c.result);
    EXPECT_NE(qvtest::console_printed().find(c.message), std::string::npos)
        << qvtest::console_printed();
    EXPECT_EQ(card_names(), names);
    EXPECT_EQ(card_file("HIST.TXT"), "kept");
    EXPECT_EQ(file_number(0), 5);
    EXPECT_EQ(std::vector<std::uint8_t>(LogBlock, LogBlock + kLogBlockSize), log);
    EXPECT_FALSE(tovi_sim::drive_mounted('B'));
  }
  tovi_sim::set_write_protected('B', false);
  tovi_sim::set_card_space('B', -1);
  tovi_sim::set_drive('B', "");
  tovi_sim::console_clear();
  EXPECT_EQ(history_export(1, "NEW.TXT"), 1);
  EXPECT_NE(qvtest::console_printed().find("Memory card is not inserted."), std::string::npos);
}

}  // namespace
