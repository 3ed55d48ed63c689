// Meters, graphs and the line, bar and pie charts: records read from their
// ".crt" lines, values laid into the simulated PMC, and what the screen shows
// (pixel probes), what the chart writes back (handshake bits, ring indexes)
// and that a pass with nothing changed draws nothing (the draw log).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/def_tables.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/part_records.h"
#include "base/screen_lists.h"
#include "loaders/crt_charts_internal.h"
#include "parts/charts.h"
#include "parts/meters.h"
#include "parts/part_id.h"
#include "parts/prop_rows_internal.h"
#include "support/console_printed.h"
#include "support/disp_parts.h"
#include "support/screen_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaR = 5;

class ChartsTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    saved_arc_mode_ = draw_state.arc_mode;
    init_arc_mode();
    for (int a = 0; a < 512; ++a) tovi_sim::pmc_set_byte(1, kAreaR, a, 0);
    tovi_sim::clear_draw_log();
  }
  void TearDown() override {
    crt_charts_free(lines_.data(), static_cast<int>(lines_.size()), bars_.data(),
                    static_cast<int>(bars_.size()), pies_.data(), static_cast<int>(pies_.size()));
    ScreenList[0] = ScreenListRow{};
    cur_meter_recs = nullptr;
    cur_graph_recs = nullptr;
    cur_line_chart_recs = nullptr;
    if (prop_chg_crt != nullptr) prop_chg_crt[0] = PropRowList{};
    draw_state.arc_mode = saved_arc_mode_;
    ScreenTablesTest::TearDown();
  }

  // The operated screen shows these records.
  void show() {
    ScreenListRow& row = ScreenList[0];
    row.meters = meters_.data();
    row.meter_count = static_cast<std::int16_t>(meters_.size());
    row.graphs = graphs_.data();
    row.graph_count = static_cast<std::int16_t>(graphs_.size());
    row.line_charts = lines_.data();
    row.line_chart_count = static_cast<std::int16_t>(lines_.size());
    row.bar_charts = bars_.data();
    row.bar_chart_count = static_cast<std::int16_t>(bars_.size());
    row.pie_charts = pies_.data();
    row.pie_chart_count = static_cast<std::int16_t>(pies_.size());
    cur_meter_recs = meters_.empty() ? nullptr : meters_.data();
    cur_graph_recs = graphs_.empty() ? nullptr : graphs_.data();
    cur_line_chart_recs = lines_.empty() ? nullptr : lines_.data();
  }

  void meter(const char* line) {
    meters_.reserve(8);
    MeterRec& m = meters_.emplace_back();
    m = MeterRec{};
    ASSERT_EQ(std::strncmp(line, "MA", 2) == 0 ? crt_read_ma(line, &m) : crt_read_mr(line, &m), 0);
  }
  void graph(const char* line) {
    graphs_.reserve(8);
    GraphRec& g = graphs_.emplace_back();
    g = GraphRec{};
    ASSERT_EQ(crt_read_g(line, &g), 0);
  }
  // A line chart: its header (GT or GR), series and GC lines.
  void line_chart(const std::vector<const char*>& lines) {
    lines_.reserve(8);
    LineChartRec& c = lines_.emplace_back();
    c = LineChartRec{};
    for (const char* l : lines) {
      const std::string k(l, 2);
      const int r = k == "GT"   ? crt_read_gt(l, &c)
                    : k == "GR" ? crt_read_gr(l, &c)
                    : k == "GD" ? crt_read_gd(l, &c)
                                : crt_read_gc(l, &c);
      ASSERT_EQ(r, 0) << l;
    }
  }
  void bar_chart(const std::vector<const char*>& lines) {
    bars_.reserve(8);
    BarChartRec& c = bars_.emplace_back();
    c = BarChartRec{};
    ASSERT_EQ(crt_read_bc(lines[0], &c), 0);
    for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(crt_read_bd(lines[i], &c), 0);
  }
  void pie_chart(const std::vector<const char*>& lines) {
    pies_.reserve(8);
    PieChartRec& c = pies_.emplace_back();
    c = PieChartRec{};
    ASSERT_EQ(crt_read_pc(lines[0], &c), 0);
    for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(crt_read_pd(lines[i], &c), 0);
  }

  static void set_word(int address, int value) {
    tovi_sim::pmc_set_word(1, kAreaR, address, static_cast<std::uint16_t>(value));
  }
  static void set_byte(int address, int value) {
    tovi_sim::pmc_set_byte(1, kAreaR, address, static_cast<std::uint8_t>(value));
  }
  static int px(int x, int y) { return tovi_sim::pixel(0, x, y); }
  static std::size_t drawn() {
    const std::size_t n = tovi_sim::draw_log().size();
    tovi_sim::clear_draw_log();
    return n;
  }
  // Every refresh as the screen loop runs it.
  static void pass(int first) {
    refresh_graphs(first);
    refresh_meters(first);
    refresh_line_charts(first);
    refresh_bar_charts(first);
    refresh_pie_charts(first);
  }

  std::vector<MeterRec> meters_;
  std::vector<GraphRec> graphs_;
  std::vector<LineChartRec> lines_;
  std::vector<BarChartRec> bars_;
  std::vector<PieChartRec> pies_;
  std::int16_t saved_arc_mode_ = 0;
};

// ---- meters and graphs ----

TEST_F(ChartsTest, BarMeterFillsFromItsBaseToTheValue) {
  // Vertical filled bar 100..119 x 100..199, value colour 2, rest colour 4.
  meter("MR 0 100 100 119 199 rdpmc(5,100,1) 0 100 1 2 4 NULL -1");
  show();
  const struct {
    int value;
    int top, middle, bottom;  // probes at y 101, 150 and 198
  } cases[] = {{0, 4, 4, 4}, {50, 4, 2, 2}, {100, 2, 2, 2}, {150, 2, 2, 2}, {-7, 4, 4, 4}};
  int first = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    set_word(100, c.value);
    refresh_meters(first);
    first = 0;
    EXPECT_EQ(px(110, 101), c.top);
    EXPECT_EQ(px(110, 150), c.middle);
    EXPECT_EQ(px(110, 198), c.bottom);
  }
}

TEST_F(ChartsTest, PointerMeterDrawsOneLineAtTheValue) {
  // Horizontal bar 200..299 x 50..59 with a pointer line (style 0).
  meter("MR 1 200 50 299 59 rdpmc(5,100,1) 0 100 0 2 4 NULL -1");
  show();
  set_word(100, 0);
  refresh_meters(1);
  EXPECT_EQ(px(200, 55), 4);  // at the minimum only the rest colour
  set_word(100, 50);
  refresh_meters(0);
  EXPECT_EQ(px(249, 55), 2);
  EXPECT_EQ(px(245, 55), 4);
  EXPECT_EQ(px(255, 55), 4);
}

TEST_F(ChartsTest, NeedleMeterTurnsFromItsStartAngle) {
  // Centre (300, 300), radius 50, 0 to 180 degrees; needle colour 2 on 4.
  meter("MA 1 300 300 50 0 1800 rdpmc(5,102,1) 0 100 0 2 4 NULL -1");
  show();
  set_word(102, 0);
  refresh_meters(1);
  EXPECT_NE(px(300, 270), 2);
  set_word(102, 50);  // straight up
  refresh_meters(0);
  EXPECT_EQ(px(300, 270), 2);
  EXPECT_EQ(px(270, 300), 0);  // the dial's own radius at 180 degrees, colour 0
  set_word(102, 100);  // to the left
  refresh_meters(0);
  EXPECT_EQ(px(270, 300), 2);
  EXPECT_EQ(px(300, 270), 4);  // the old needle is drawn over
}

TEST_F(ChartsTest, FilledNeedleMovesOnlyWhenItsPointMovesFiveDots) {
  meter("MA 1 300 300 50 0 1800 rdpmc(5,102,1) 0 1000 1 2 4 NULL -1");
  show();
  set_word(102, 500);
  refresh_meters(1);
  EXPECT_EQ(px(340, 280), 2);  // the sector from 0 to 90 degrees is filled
  EXPECT_EQ(px(260, 280), 4);
  drawn();
  for (int v = 501; v <= 510; ++v) {
    set_word(102, v);
    refresh_meters(0);
  }
  // 10 units of 1000 over 180 degrees move the point by 2.8 dots: nothing drawn.
  EXPECT_EQ(drawn(), 0u);
  set_word(102, 540);  // 11.3 dots from the shown value
  refresh_meters(0);
  EXPECT_GT(drawn(), 0u);
  set_word(102, 200);
  refresh_meters(0);
  EXPECT_EQ(px(340, 280), 2);  // 30 degrees stays filled
  EXPECT_EQ(px(300, 265), 4);  // 90 degrees is back to the background
}

TEST_F(ChartsTest, MeterWithItsEnableSignalOnIsNotDrawn) {
  meter("MR 0 100 100 119 199 rdpmc(5,100,1) 0 100 1 2 4 NULL -1");
  show();
  std::uint8_t enable = 1;
  meters_[0].enable = qvtest::memory_signal(&enable);
  meters_[0].enable.mask = 1;
  set_word(100, 100);
  refresh_meters(1);
  EXPECT_EQ(drawn(), 0u);
  enable = 0;
  refresh_meters(0);  // bars draw in full on the pass after the signal went off
  refresh_meters(0);
  EXPECT_EQ(px(110, 150), 2);
}

TEST_F(ChartsTest, GraphShowsItsValueAsAFilledBar) {
  graph("G 1 10 20 109 40 rdpmc(5,104,1) 0 100 3 4 NULL -1");
  show();
  set_word(104, 30);
  refresh_graphs(1);
  EXPECT_EQ(px(20, 30), 3);
  EXPECT_EQ(px(100, 30), 4);
  set_word(104, 90);
  refresh_graphs(0);
  EXPECT_EQ(px(95, 30), 3);
}

// ---- nothing unchanged is drawn again ----

TEST_F(ChartsTest, APassWithoutChangesDrawsNothing) {
  meter("MR 0 100 100 119 199 rdpmc(5,100,1) 0 100 1 2 4 NULL -1");
  meter("MA 1 300 300 50 0 1800 rdpmc(5,102,1) 0 100 0 2 4 NULL -1");
  graph("G 1 10 20 109 40 rdpmc(5,104,1) 0 100 3 4 NULL -1");
  bar_chart({"BC 0 0 0 1 2 100 0 NULL 0 400 20 479 99 7 10 4 300 0 5 301 0", "BD 5 200 1 2",
             "BD 5 202 1 3"});
  pie_chart({"PC 0 0 2 560 NULL 0 60 1 30 6 302 0 5 303 0", "PD 5 210 1 2", "PD 5 212 1 3"});
  line_chart({"GR 10 5 220 222 1 1 0 NULL -1", "GD 5 230 0 0 3 NULL -1",
              "GC 1 0 20 0 100 0 NULL 400 200 599 299 0 NULL -1"});
  show();
  set_word(100, 40);
  set_word(104, 40);
  set_word(200, 40);
  set_word(210, 40);
  pass(1);
  EXPECT_GT(drawn(), 0u);
  // Values above the maximum stay at the maximum: one draw, then none.
  set_word(100, 150);
  pass(0);
  EXPECT_GT(drawn(), 0u);
  set_word(100, 170);
  for (int i = 0; i < 3; ++i) pass(0);
  EXPECT_EQ(drawn(), 0u);
  // Chart data that changes without a request is not drawn.
  set_word(200, 70);
  set_word(210, 70);
  pass(0);
  EXPECT_EQ(drawn(), 0u);
}

TEST_F(ChartsTest, ARequestWithUnchangedDataIsAcknowledgedWithoutADraw) {
  // Bar chart: request R300.0, acknowledge R301.0; pie: request R302.0,
  // acknowledge R303.0.
  bar_chart({"BC 0 0 0 1 2 100 0 NULL 0 400 20 479 99 7 10 4 300 0 5 301 0", "BD 5 200 1 2",
             "BD 5 202 1 3"});
  pie_chart({"PC 0 0 2 560 NULL 0 60 1 30 6 302 0 5 303 0", "PD 5 210 1 2", "PD 5 212 1 3"});
  show();
  set_word(200, 40);
  set_word(210, 40);
  pass(1);
  drawn();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // The producer raises both requests (toggles them) without new data.
    set_byte(300, round & 1);
    set_byte(302, round & 1);
    pass(0);
    EXPECT_EQ(drawn(), 0u);
    EXPECT_EQ(tovi_sim::pmc_get_bit(1, kAreaR, 301, 0), (round & 1) != 0);
    EXPECT_EQ(tovi_sim::pmc_get_bit(1, kAreaR, 303, 0), (round & 1) != 0);
  }
  // New data with the next request: both draw.
  set_word(200, 60);
  set_word(210, 60);
  set_byte(300, 1);
  set_byte(302, 1);
  pass(0);
  EXPECT_GT(drawn(), 0u);
  EXPECT_EQ(px(435, 55), 2);  // item 0 reaches 60 %: up to y 51
}

TEST_F(ChartsTest, APropertyChangeOfThePartRedrawsIt) {
  graph("G 1 10 20 109 40 rdpmc(5,104,1) 0 100 3 4 NULL -1");
  show();
  GraphRec& g = graphs_[0];
  ASSERT_EQ(parse_part_id(&g.id, "190001", -1), 0);
  part_id_set_role(&g.id, kRoleLive);
  PropRow row{};
  row.id = g.id;
  prop_chg_crt[0] = PropRowList{1, &row};
  g.prop_row = 1;
  refresh_graphs(1);
  drawn();
  refresh_graphs(0);
  EXPECT_EQ(drawn(), 0u);
  prop_row_set_changed(&row);
  refresh_graphs(0);
  EXPECT_GT(drawn(), 0u);
  EXPECT_EQ(row.id.flags & kPartChanged, 0);
  refresh_graphs(0);
  EXPECT_EQ(drawn(), 0u);
}

// ---- bar charts ----

TEST_F(ChartsTest, BarChartRedrawsOnItsRequestAndAcknowledges) {
  // Two items of one value, side by side in 400..479 x 20..99, bars 10 wide;
  // request R300.0, acknowledge R301.0.
  bar_chart({"BC 0 0 0 1 2 100 0 NULL 0 400 20 479 99 7 10 4 300 0 5 301 0", "BD 5 200 1 2",
             "BD 5 202 1 3"});
  show();
  set_word(200, 50);
  set_word(202, 100);
  refresh_bar_charts(1);
  // free = 80 - 20 = 60: item 0 at 431..440, item 1 at 441..450.
  EXPECT_EQ(px(435, 90), 2);
  EXPECT_EQ(px(435, 30), 7);
  EXPECT_EQ(px(445, 30), 3);
  EXPECT_EQ(px(420, 90), 7);
  set_word(200, 100);
  refresh_bar_charts(0);
  EXPECT_EQ(px(435, 30), 7);  // no request: not sampled
  set_byte(300, 1);
  refresh_bar_charts(0);
  EXPECT_EQ(px(435, 30), 2);
  EXPECT_TRUE(tovi_sim::pmc_get_bit(1, kAreaR, 301, 0));
  drawn();
  refresh_bar_charts(0);
  EXPECT_EQ(drawn(), 0u);
}

TEST_F(ChartsTest, StackedBarChartAddsItsItemsInOrder) {
  // Stacked, horizontal bars in 400..499 x 20..59; maximum 100.
  bar_chart({"BC 1 1 0 1 2 100 0 NULL 0 400 20 499 59 7 10 4 300 0 5 301 0", "BD 5 200 1 2",
             "BD 5 202 1 3"});
  show();
  set_word(200, 30);
  set_word(202, 40);
  refresh_bar_charts(1);
  // One bar across y 35..45: item 0 to 30 %, item 1 on to 70 %.
  EXPECT_EQ(px(410, 40), 2);
  EXPECT_EQ(px(450, 40), 3);
  EXPECT_EQ(px(480, 40), 7);
}

// An item whose values run past the last 32-bit address: every value is
// refused as an address outside the area, the first as the second.
TEST_F(ChartsTest, ValuesPastTheLastAddressAreRefusedReads) {
  bar_chart({"BC 0 0 0 2 1 100 0 NULL 0 400 20 479 99 7 10 4 300 0 5 301 0",
             "BD 5 2147483647 0 2"});
  show();
  tovi_sim::console_clear();
  refresh_bar_charts(1);
  const std::vector<std::string> box = {"PMC read error.", "pmc_rdpmcrng[5_2147483647_",
                                        "  Return Value= 3"};
  std::vector<std::string> twice = box;
  twice.insert(twice.end(), box.begin(), box.end());
  EXPECT_EQ(tovi_sim::console_lines(), twice);
}

// ---- pie charts ----

TEST_F(ChartsTest, PieSlicesRunClockwiseFromTheTop) {
  // Centre (400, 300), radius 40, colour 1; item A colour 2, item B colour 3.
  pie_chart({"PC 0 0 2 400 NULL 0 300 1 40 6 302 0 5 303 0", "PD 5 210 1 2", "PD 5 212 1 3"});
  show();
  const struct {
    int a, b;
    int upper_right, lower_right, upper_left;
  } cases[] = {
      {0, 0, 0, 0, 0},  // a full draw with every value 0: nothing changed, nothing drawn
      {0, 4, 3, 3, 3},  // A at 0 %
      {1, 3, 2, 3, 3},  // A at 25 %: the quarter right of the top
      {4, 0, 2, 2, 2},  // A at 100 %
      {1, 1, 2, 2, 3},  // 50 %: the right half
      {0, 0, 1, 1, 1},  // back to nothing: the empty pie
  };
  int first = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a * 10 + c.b);
    set_word(210, c.a);
    set_word(212, c.b);
    if (first == 0) set_byte(302, tovi_sim::pmc_get_byte(1, kAreaR, 302) ^ 1);
    refresh_pie_charts(first);
    first = 0;
    EXPECT_EQ(px(420, 280), c.upper_right);
    EXPECT_EQ(px(420, 320), c.lower_right);
    EXPECT_EQ(px(380, 280), c.upper_left);
  }
}

// A full draw starts from values of 0: a pie whose items all read 0 is left
// as it is, unless a popup has just closed over it, which draws the empty
// pie (the disc in the pie's colour) first.
TEST_F(ChartsTest, AFullDrawOfAPieOfZerosDrawsOnlyAfterAPopupClosed) {
  pie_chart({"PC 0 0 2 400 NULL 0 300 1 40 6 302 0 5 303 0", "PD 5 210 1 2", "PD 5 212 1 3"});
  show();
  set_word(210, 0);
  set_word(212, 0);
  drawn();
  refresh_pie_charts(1);
  EXPECT_EQ(drawn(), 0u);
  EXPECT_EQ(px(400, 300), 0);
  popup_closed_set(1);
  refresh_pie_charts(1);
  popup_closed_set(0);
  EXPECT_GT(drawn(), 0u);
  EXPECT_EQ(px(400, 300), 1);
}

TEST_F(ChartsTest, PieOfThreeEqualItemsShowsThreeThirds) {
  pie_chart({"PC 0 0 3 400 NULL 0 300 1 40 6 302 0 5 303 0", "PD 5 210 1 2", "PD 5 212 1 3",
             "PD 5 214 1 4"});
  show();
  set_word(210, 1);
  set_word(212, 1);
  set_word(214, 1);
  refresh_pie_charts(1);
  EXPECT_EQ(px(420, 290), 2);  // 90 to -30 degrees
  EXPECT_EQ(px(400, 330), 3);  // -30 to -150 degrees
  EXPECT_EQ(px(375, 290), 4);  // -150 to -270 degrees
}

// ---- line charts ----

// Samples of one byte series at R230 on; the ring indexes are words.
TEST_F(ChartsTest, TriggeredLineChartPlotsASweepOnItsRequest) {
  // GT: ring 10, indexes R220 (write) and R222 (read), request R224.0,
  // acknowledge R225.0; plot area 400..599 x 200..299, 4 points across.
  line_chart({"GT 10 5 220 222 1 1 5 224 0 5 225 0 0 5 226 1 1 NULL -1",
              "GD 5 230 0 0 3 NULL -1", "GC 0 0 4 0 100 0 NULL 400 200 600 300 0 NULL -1"});
  show();
  for (int i = 0; i < 10; ++i) set_byte(230 + i, 50);
  set_word(220, 5);
  set_word(222, 0);
  refresh_line_charts(1);
  EXPECT_EQ(px(450, 250), 0);  // no request yet
  set_byte(224, 1);
  refresh_line_charts(0);
  EXPECT_EQ(px(450, 250), 3);
  EXPECT_EQ(px(560, 250), 3);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 222), 5);
  EXPECT_TRUE(tovi_sim::pmc_get_bit(1, kAreaR, 225, 0));
}

TEST_F(ChartsTest, TriggeredLineChartScrollsBackOverItsSweep) {
  // Ring 20, sweep 0 to 15, 4 points across 400..600; scroll value R226
  // (word), unit 1.
  line_chart({"GT 20 5 220 222 1 1 5 224 0 5 225 0 1 5 226 1 1 NULL -1",
              "GD 5 230 0 0 3 NULL -1", "GC 0 0 4 0 100 0 NULL 400 200 600 300 0 NULL -1"});
  show();
  for (int i = 0; i < 20; ++i) set_byte(230 + i, i < 3 ? 100 : 0);
  set_word(220, 15);
  refresh_line_charts(1);
  set_byte(224, 1);
  refresh_line_charts(0);
  EXPECT_EQ(px(425, 200), 3);  // samples 0 to 2 at the maximum
  EXPECT_NE(px(425, 300), 3);
  set_word(226, 3);
  refresh_line_charts(0);
  EXPECT_NE(px(425, 200), 3);  // from sample 3 on: all at the minimum
  EXPECT_EQ(px(425, 300), 3);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 226), 0);
  // A scroll past the end stops point count + 1 samples before it.
  set_word(226, 50);
  refresh_line_charts(0);
  EXPECT_EQ(lines_[0].run.current_start, 10);
}

TEST_F(ChartsTest, LineChartWithoutAValueRangePlotsNothing) {
  line_chart({"GT 10 5 220 222 1 1 5 224 0 5 225 0 0 5 226 1 1 NULL -1",
              "GD 5 230 0 0 3 NULL -1", "GC 0 0 4 0 50 50 NULL 400 200 600 300 0 NULL -1"});
  show();
  for (int i = 0; i < 10; ++i) set_byte(230 + i, 50);
  set_word(220, 5);
  refresh_line_charts(1);
  set_byte(224, 1);
  drawn();
  refresh_line_charts(0);
  EXPECT_EQ(drawn(), 0u);
  EXPECT_EQ(lines_[0].run.enabled, 0);
  EXPECT_FALSE(tovi_sim::pmc_get_bit(1, kAreaR, 225, 0));
}

TEST_F(ChartsTest, ContinuousLineChartFollowsItsWriteIndex) {
  // GR: ring 10; continuous; 20 points across 400..599.
  line_chart({"GR 10 5 220 222 1 1 0 NULL -1", "GD 5 230 0 0 3 NULL -1",
              "GC 1 0 20 0 100 0 NULL 400 200 600 300 0 NULL -1"});
  show();
  set_word(220, 3);
  refresh_line_charts(1);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 222), 3);
  for (int i = 0; i < 10; ++i) set_byte(230 + i, 20 * (i % 2) + 50);
  set_word(220, 8);
  drawn();
  refresh_line_charts(0);
  EXPECT_GT(drawn(), 0u);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 222), 8);
  // y of 50 is 250, of 70 is 230: the trace passes between them at x 410..440.
  bool seen = false;
  for (int y = 228; y <= 252; ++y) seen = seen || px(420, y) == 3;
  EXPECT_TRUE(seen);
  refresh_line_charts(0);
  EXPECT_EQ(drawn(), 0u);  // write index equals read index
}

TEST_F(ChartsTest, RingIndexOutsideTheRingDisablesTheChart) {
  line_chart({"GR 10 5 220 222 1 1 0 NULL -1", "GD 5 230 0 0 3 NULL -1",
              "GC 1 0 20 0 100 0 NULL 400 200 600 300 0 NULL -1"});
  show();
  tovi_sim::console_clear();
  set_word(220, 10);
  refresh_line_charts(1);
  EXPECT_NE(qvtest::console_printed().find("Line Chart buffer illegal"), std::string::npos);
  set_word(220, 4);
  drawn();
  refresh_line_charts(0);
  EXPECT_EQ(drawn(), 0u);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 222), 0);
}

}  // namespace
