// Property changes of parts: the checks a change passes, the queue that the
// other script interpreters fill, the change applied to buttons, labels,
// graphs and input limits (drawn again on the next pass of the state
// machine, and nothing else), and the getters of switch-backed parts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/chart_rows.h"
#include "base/def_tables.h"
#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/image_lamp_rows.h"
#include "base/keyin_records.h"
#include "base/part_records.h"
#include "base/screen_lists.h"
#include "base/semaphores.h"
#include "base/startup_config.h"
#include "base/text_output.h"
#include "base/tsw_records.h"
#include "datafunc/qvfunc_rows.h"
#include "executor/tsw_actions_internal.h"
#include "loaders/crt_charts_internal.h"
#include "loaders/mcd_reader.h"
#include "loaders/symbol_parts.h"
#include "parts/button_lamp.h"
#include "parts/charts.h"
#include "parts/display_list.h"
#include "parts/meters.h"
#include "parts/part_id.h"
#include "parts/parts_qvfuncs.h"
#include "parts/prop_apply.h"
#include "parts/prop_get.h"
#include "parts/prop_queue.h"
#include "parts/prop_rows_internal.h"
#include "support/container_builder.h"
#include "support/disp_parts.h"
#include "support/screen_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr std::int16_t kMainNumber = 100;
constexpr std::uint8_t kRed = 0xE0;    // @FF0000
constexpr std::uint8_t kBlue = 0x03;   // @0000FF
constexpr std::uint8_t kGreen = 0x1C;  // @00FF00

// A part drawing as the symbol loader builds it: the fill colour, the
// filled rectangle of the part and its text.
struct PartDrawing {
  std::uint8_t fill;
  CrtCrdRow rect{};
  CrtCrdRow text{};
  std::vector<DisplayListEntry> entries;
  DisplayList list{};

  PartDrawing(std::uint8_t colour, const PartId& id, int x, int y, const char* label) : fill(colour) {
    rect.line.count = kCrtRectPoints;
    const std::int16_t xy[] = {0, 0, 39, 0, 39, 19, 0, 19, 0, 0};
    std::memcpy(rect.line.xy, xy, sizeof xy);
    text.text = TextItem{kTextPlain, 4, 2, label, nullptr, 7, 0};
    entries = {DisplayListEntry{qv_pcolr, &fill, colour, 0, 0, id},
               DisplayListEntry{qv_fpolygon, &rect, 0, 0, 0, id},
               DisplayListEntry{qv_str, &text, 0, 0, 0, id}};
    list = DisplayList{entries.data(), static_cast<std::int16_t>(entries.size()), id, {}};
    (void)x;
    (void)y;
  }
};

class PropChangeTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    tovi_sim::make_semaphore(kPropChangeSemaphore, 1);
    ASSERT_EQ(scrn_name_register("MAIN"), 0);
    ASSERT_EQ(scrn_name_register("SUB"), 1);
    ASSERT_EQ(scrn_name_register("AWAY"), 2);
    // MAIN (CNC screen 100) is loaded; SUB (101) is cached but not loaded;
    // AWAY (102) is neither.
    ScreenFlg[0] = 1;
    Cache[0] = 1;
    Cache[1] = 1;
    Cache[2] = 0;
    set_paint_style(kPaintSolid);
    for (int i = 0; i <= Max_Op_Sc; ++i) gconvscrnno_tbl[i] = GconvScrnNoRow{0, 0, 0, -1, -1};
    for (std::int16_t i = 0; i < 3; ++i) {
      gconvscrnno_tbl[i] = GconvScrnNoRow{0, 0, 0, static_cast<std::int16_t>(kMainNumber + i), i};
      std::snprintf(autochg_rows_[i].name, sizeof autochg_rows_[i].name, "%s",
                    i == 0 ? "MAIN" : i == 1 ? "SUB" : "AWAY");
      autochg_rows_[i].cnc_scrn_no = static_cast<std::int16_t>(kMainNumber + i);
    }
    kept_autochg_ = autochg_tbl;
    kept_autochg_cnt_ = autochg_cnt;
    autochg_tbl = autochg_rows_;
    autochg_cnt = 3;
    touch_parts_changed = 0;
    focus_moved = 0;
  }

  void TearDown() override {
    prop_queue_drain();
    prop_rows_release(0);
    disp_parts_list[0] = DispPartsList{};
    ScreenList[0] = ScreenListRow{};
    autochg_tbl = kept_autochg_;
    autochg_cnt = kept_autochg_cnt_;
    for (int i = 0; i < kScriptTaskIndexes; ++i) {
      while (sem253_count(i) > 0) sem253_unlock(i);
    }
    ScreenTablesTest::TearDown();
  }

  // A button (class 3) or another part of the class at (x, y), 40 x 20
  // dots, drawn in colour 2 (on) and 4 (off) with its label.
  DispPartRec& add_part(std::uint8_t cls, std::int16_t number, std::int16_t x, std::int16_t y,
                        const char* label) {
    DispPartRec& p = d_.add(label, 0, qvtest::memory_signal(&bits_[d_.count]), {}, x, y);
    p.id = PartId{kRoleLive, cls, number};
    PartDrawing& on = drawings_.emplace_back(2, p.id, x, y, label);
    PartDrawing& off = drawings_.emplace_back(4, p.id, x, y, label);
    p.on_view = &on.list;
    p.off_view = &off.list;
    p.conds = conds_;
    p.cond_count = 2;
    disp_parts_list[0] = d_.list();
    return p;
  }

  // Three line entries in colours 50, 51 and 52 (slots 0, 1 and 2) after
  // every drawing's own entries: the border lines of list and combo boxes.
  void add_line_colours() {
    for (PartDrawing& drawing : drawings_) {
      for (std::uint8_t slot : {0, 1, 2}) {
        drawing.entries.push_back(DisplayListEntry{qv_lcolr, &drawing.fill,
                                                   static_cast<std::int16_t>(50 + slot), slot, 0,
                                                   drawing.list.part});
      }
      drawing.list.entries = drawing.entries.data();
      drawing.list.count = static_cast<std::int16_t>(drawing.entries.size());
    }
  }

  // A switch of the type over the rectangle (bounds included).
  static TouchSwitch switch_at(std::uint8_t type, int x1, int y1, int x2, int y2) {
    TouchSwitch sw{};
    sw.type = type;
    sw.x1 = static_cast<std::int16_t>(x1);
    sw.y1 = static_cast<std::int16_t>(y1);
    sw.x2 = static_cast<std::int16_t>(x2);
    sw.y2 = static_cast<std::int16_t>(y2);
    sw.watch = -1;
    return sw;
  }

  // The switches of a list box at (100, 100) and a combo box at (300, 100),
  // 40 x 20 dots each, with their data (watch 3 and 4).
  struct Boxes {
    TouchSwitch switches[2] = {switch_at(kTswListBox, 100, 100, 139, 119),
                               switch_at(kTswComboBox, 300, 100, 339, 119)};
    ListBoxData list{};
    ComboBoxData combo{};
    Boxes() {
      switches[0].watch = 3;
      switches[1].watch = 4;
      switches[0].listbox = &list;
      switches[1].combo = &combo;
    }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
  };

  std::vector<std::string> pass() {
    tovi_sim::clear_draw_log();
    tovi_sim::clear_text_log();
    DispPartsList list = d_.list();
    update_touch_parts(&list, d_.edges);
    std::vector<std::string> texts;
    for (const auto& t : tovi_sim::text_log()) texts.push_back(t.bytes);
    return texts;
  }

  int fills_drawn() {
    int n = 0;
    for (const auto& call : tovi_sim::draw_log()) n += call.call == "_rectangle" ? 1 : 0;
    return n;
  }

  AutoChgRow autochg_rows_[3]{};
  AutoChgRow* kept_autochg_ = nullptr;
  std::int16_t kept_autochg_cnt_ = 0;
  qvtest::DispParts d_;
  std::deque<PartDrawing> drawings_;
  std::uint8_t bits_[qvtest::DispParts::kMax]{};
  DispPartCond conds_[2] = {qvtest::kOnWhileBit0, qvtest::kOffOtherwise};
};

// ---- checks and the queue ----

TEST_F(PropChangeTest, RequestsAreCheckedBeforeTheyAreQueued) {
  add_part(3, 1, 0, 0, "B");
  add_part(35, 1, 100, 0, "L");
  const std::string item1020(1020, 'x');
  const std::string item1021(1021, 'x');
  const struct {
    const char* what;
    std::int32_t screen;
    const char* id;
    std::int32_t code;
    const char* value_text;
    std::int32_t value;
    int result;
  } cases[] = {
      {"no screen of that number", 7, "030001", 1, "A", 0, kPropBadScreen},
      {"screen number beyond 16 bits", kMainNumber + 65536, "030001", 1, "A", 0, kPropBadScreen},
      {"cached screen not loaded", kMainNumber + 1, "030001", 1, "A", 0, kPropBadScreen},
      {"neither cached nor loaded", kMainNumber + 2, "030001", 1, "A", 0, kPropRefused},
      {"empty part id", kMainNumber, "", 1, "A", 0, kPropNoPart},
      {"no part id", kMainNumber, nullptr, 1, "A", 0, kPropRefused},
      {"malformed part id", kMainNumber, "99999X", 1, "A", 0, kPropRefused},
      {"code 13 on a button", kMainNumber, "030001", 13, "00FF00", 0, kPropNotForPart},
      {"unknown code", kMainNumber, "030001", 99, "A", 0, kPropBadCode},
      {"code 41 from a setter", kMainNumber, "030001", 41, "1", 0, kPropNotForPart},
      {"no value text", kMainNumber, "030001", 1, nullptr, 0, kPropBadValue},
      {"bad hex digit", kMainNumber, "030001", 11, "00ff7g", 0, kPropBadValue},
      {"six hex digits and more", kMainNumber, "030001", 11, "00FF7Axyz", 0, kPropDone},
      {"negative limit", kMainNumber, "200001", 31, "-120", 0, kPropDone},
      {"minus inside a limit", kMainNumber, "200001", 31, "12-0", 0, kPropBadValue},
      {"item of 1020 characters", kMainNumber, "350001", 51, item1020.c_str(), 0, kPropDone},
      {"item of 1021 characters", kMainNumber, "350001", 51, item1021.c_str(), 0, kPropBadValue},
      {"item with a line feed", kMainNumber, "350001", 51, "a\nb", 0, kPropBadValue},
      {"negative delete index", kMainNumber, "350001", 52, nullptr, -1, kPropBadValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = gpropchg_tbl->count;
    EXPECT_EQ(set_property_request(c.screen, c.id, c.code, c.value_text, c.value, 1), c.result);
    EXPECT_EQ(gpropchg_tbl->count, before + (c.result == kPropDone ? 1 : 0));
    EXPECT_EQ(sem253_count(1), 0);  // the lock is always given back
  }
  // A change applied at once names no screen beyond 16 bits either.
  EXPECT_EQ(apply_property_change(kMainNumber + 65536, "030001", 1, "A", 0), kPropBadScreen);
}

TEST_F(PropChangeTest, AFullQueueRefusesAndKeepsWhatItHolds) {
  add_part(3, 1, 0, 0, "B");
  for (int i = 0; i < kPropChgQueueMax; ++i) {
    const std::string text = "T" + std::to_string(i);
    ASSERT_EQ(set_property_request(kMainNumber, "030001", 1, text.c_str(), 0, 2), kPropDone);
  }
  EXPECT_EQ(set_property_request(kMainNumber, "030001", 1, "LOST", 0, 2), kPropRefused);
  ASSERT_EQ(gpropchg_tbl->count, kPropChgQueueMax);
  int n = 0;
  for (const PropChgNode* node = gpropchg_tbl->first; node != nullptr; node = node->next, ++n) {
    EXPECT_EQ(node->value_text, "T" + std::to_string(n));
  }
  EXPECT_EQ(n, kPropChgQueueMax);
  // The drain applies all 256 in order: the last text is the one shown.
  prop_queue_drain();
  EXPECT_EQ(gpropchg_tbl->count, 0);
  const PropRow& row = prop_chg_prt[0].rows[d_.parts[0].prop_row - 1];
  EXPECT_STREQ(row.text2, "T255");
  EXPECT_STREQ(row.prev_text2, "T254");
}

TEST_F(PropChangeTest, ChangesQueuedByAnotherTaskAreAppliedInOrderOnTheNextPass) {
  DispPartRec& b = add_part(3, 1, 100, 60, "OLD");
  bits_[0] = 1;  // state 2, the on view
  pass();
  // Task 2 runs interpreter index 1: it queues a colour, then two texts, one
  // a tick while task 1 runs its passes, each draining the queue first.
  tovi_sim::start_task(2, [] {
    set_property_request(kMainNumber, "030001", 14, "FF0000", 0, 1);
    f_os_wait_tim(1);
    set_property_request(kMainNumber, "030001", 1, "FIRST", 0, 1);
    set_property_request(kMainNumber, "030001", 1, "SECOND", 0, 1);
    f_os_wait_tim(-1);
  });
  std::vector<std::string> shown;
  std::atomic<bool> done{false};
  tovi_sim::start_task(1, [&] {
    for (int i = 0; i < 4; ++i) {
      prop_queue_drain();
      for (const std::string& t : pass()) shown.push_back(t);
      f_os_wait_tim(1);
    }
    done = true;
  });
  tovi_sim::run_until([&] { return done.load(); }, 50);
  ASSERT_TRUE(done.load());
  EXPECT_EQ(gpropchg_tbl->count, 0);
  EXPECT_EQ(b.on_view->entries[0].color, kRed);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "SECOND");
  EXPECT_EQ(std::string(static_cast<TextItem*>(b.on_view->entries[2].argument)->text), "SECOND");
}

// ---- applying ----

TEST_F(PropChangeTest, AChangedButtonIsDrawnAgainOnTheNextPassAndNothingElse) {
  add_part(3, 1, 100, 60, "ONE");
  add_part(3, 2, 200, 60, "TWO");
  bits_[0] = 1;
  bits_[1] = 1;
  EXPECT_EQ(pass(), (std::vector<std::string>{"ONE", "TWO"}));
  EXPECT_EQ(pass(), std::vector<std::string>{});
  EXPECT_EQ(apply_property_change(kMainNumber, "030001", 14, "FF0000", 0), kPropDone);
  EXPECT_EQ(apply_property_change(kMainNumber, "030001", 11, "0000FF", 0), kPropDone);
  EXPECT_EQ(apply_property_change(kMainNumber, "030001", 1, "NEW", 0), kPropDone);
  const std::vector<std::string> texts = pass();
  EXPECT_EQ(texts, std::vector<std::string>{"NEW"});
  EXPECT_EQ(fills_drawn(), 2);  // the fill and its border: one part
  EXPECT_EQ(tovi_sim::pixel(0, 135, 62), kRed);
  EXPECT_EQ(tovi_sim::pixel(0, 235, 62), 2);  // the other button as it was
  const auto log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].color, kBlue);
  EXPECT_EQ(pass(), std::vector<std::string>{});  // drawn once
  // The off state keeps its own colours: only code 15 changes its face.
  bits_[0] = 0;
  pass();
  EXPECT_EQ(tovi_sim::pixel(0, 135, 62), 4);
  EXPECT_EQ(apply_property_change(kMainNumber, "030001", 15, "00FF00", 0), kPropDone);
  pass();
  EXPECT_EQ(tovi_sim::pixel(0, 135, 62), kGreen);
}

// A text entry shows its row's current text with the row's previous text in
// its spare word, whose being set draws it on the screen's background
// colour: at a button's first text change there is no previous text, so the
// text is drawn on the face colour given; at the second the first text is
// the previous one. Releasing the rows gives the entry its own text back.
TEST_F(PropChangeTest, AFirstTextChangeKeepsItsFaceColourAndReleasingTheRowsGivesTheTextBack) {
  std::int16_t* const kept_bakcol = scrn_bakcol;
  std::int16_t bakcol[3] = {9, 9, 9};
  scrn_bakcol = bakcol;
  add_part(3, 1, 100, 60, "ONE");
  bits_[0] = 1;
  EXPECT_EQ(pass(), std::vector<std::string>{"ONE"});
  TextItem& item = drawings_[0].text.text;  // the on drawing's text
  const char* const own = item.text;
  EXPECT_EQ(apply_property_change(kMainNumber, "030001", 14, "FF0000", 0), kPropDone);
  EXPECT_EQ(apply_property_change(kMainNumber, "030001", 1, "NEW", 0), kPropDone);
  EXPECT_EQ(pass(), std::vector<std::string>{"NEW"});
  ASSERT_EQ(tovi_sim::text_log().size(), 1u);
  EXPECT_EQ(tovi_sim::text_log()[0].back, kRed);
  EXPECT_EQ(item.spare, nullptr);
  const PropRow& row = prop_chg_prt[0].rows[d_.parts[0].prop_row - 1];
  EXPECT_EQ(apply_property_change(kMainNumber, "030001", 1, "NEWER", 0), kPropDone);
  EXPECT_EQ(pass(), std::vector<std::string>{"NEWER"});
  ASSERT_EQ(tovi_sim::text_log().size(), 1u);
  EXPECT_EQ(tovi_sim::text_log()[0].back, 9);
  EXPECT_EQ(item.text, row.text2);
  EXPECT_EQ(item.spare, row.prev_text2);
  EXPECT_STREQ(item.spare, "NEW");
  prop_rows_release(0);
  EXPECT_EQ(item.text, own);
  EXPECT_EQ(item.spare, nullptr);
  scrn_bakcol = kept_bakcol;
}

TEST_F(PropChangeTest, EachSettablePropertyIsRecordedForItsPart) {
  add_part(3, 1, 0, 0, "B");
  add_part(6, 1, 100, 0, "LABEL");
  const struct {
    const char* id;
    std::int32_t code;
    const char* value_text;
    int result;
    const char* text2;
    const char* text1;
  } cases[] = {
      {"030001", 1, "ON", kPropDone, "ON", nullptr},
      {"030001", 2, "OFF", kPropDone, "ON", "OFF"},
      {"060001", 1, "BOTH", kPropDone, "BOTH", "BOTH"},  // a label: both states
      {"060001", 2, "X", kPropNotForPart, "BOTH", "BOTH"},
      {"030002", 1, "X", kPropNoPart, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " code " + std::to_string(c.code));
    EXPECT_EQ(apply_property_change(kMainNumber, c.id, c.code, c.value_text, 0), c.result);
    PartId id{};
    ASSERT_EQ(parse_part_id(&id, c.id, 0), 0);
    const DispPartRec* p = nullptr;
    for (int i = 0; i < d_.count; ++i) {
      if (part_id_equal(&d_.parts[i].id, &id) != 0) p = &d_.parts[i];
    }
    if (p == nullptr) continue;
    ASSERT_GT(p->prop_row, 0);
    const PropRow& row = prop_chg_prt[0].rows[p->prop_row - 1];
    EXPECT_EQ(row.text2 != nullptr ? std::string(row.text2) : "", c.text2 ? c.text2 : "");
    EXPECT_EQ(row.text1 != nullptr ? std::string(row.text1) : "", c.text1 ? c.text1 : "");
    EXPECT_NE(row.id.flags & kPartChanged, 0);
  }
}

TEST_F(PropChangeTest, GraphLimitsChangeOnlyInOrder) {
  GraphRec graph{};
  graph.id = PartId{kRoleLive, 20, 1};
  graph.lower = 0;
  graph.upper = 100;
  ScreenList[0].graphs = &graph;
  ScreenList[0].graph_count = 1;
  EXPECT_EQ(apply_property_change(kMainNumber, "200001", 31, "50", 0), kPropDone);
  EXPECT_EQ(graph.upper, 50);
  ASSERT_GT(graph.prop_row, 0);
  EXPECT_NE(prop_chg_crt[0].rows[graph.prop_row - 1].id.flags & kPartChanged, 0);
  // A lower limit above the upper one is not taken, and still answers 0.
  EXPECT_EQ(apply_property_change(kMainNumber, "200001", 32, "80", 0), kPropDone);
  EXPECT_EQ(graph.lower, 0);
  EXPECT_EQ(apply_property_change(kMainNumber, "200001", 16, "00FF00", 0), kPropDone);
  EXPECT_EQ(graph.color, kGreen);
  // Limits beyond 32 bits are clamped to them.
  EXPECT_EQ(apply_property_change(kMainNumber, "200001", 32, "-99999999999", 0), kPropDone);
  EXPECT_EQ(graph.lower, INT32_MIN);
  EXPECT_EQ(apply_property_change(kMainNumber, "200001", 31, "99999999999", 0), kPropDone);
  EXPECT_EQ(graph.upper, INT32_MAX);
  EXPECT_EQ(take_part_redraw(&graph.id, graph.prop_row), 1);
  EXPECT_EQ(take_part_redraw(&graph.id, graph.prop_row), 0);  // once
}

TEST_F(PropChangeTest, ChartScalesFollowTheirParts) {
  // One bar of 10 dots at x 436..445 in 400..479 x 20..99, value R200 = 50 of 100.
  BarChartRec bar{};
  ASSERT_EQ(crt_read_bc("BC 0 0 0 1 1 100 0 NULL 0 400 20 479 99 7 10 4 300 0 5 301 0", &bar), 0);
  ASSERT_EQ(crt_read_bd("BD 5 200 1 2", &bar), 0);
  bar.id = PartId{kRoleLive, kPartClassLineChart, 2};
  LineChartRec line{};
  ASSERT_EQ(crt_read_gr("GR 10 5 220 222 1 1 0 NULL -1", &line), 0);
  ASSERT_EQ(crt_read_gd("GD 5 230 0 0 3 NULL -1", &line), 0);
  ASSERT_EQ(crt_read_gc("GC 1 0 20 0 100 0 NULL 400 200 600 300 0 NULL -1", &line), 0);
  line.id = PartId{kRoleLive, kPartClassLineChart, 3};
  ScreenList[0].bar_charts = &bar;
  ScreenList[0].bar_chart_count = 1;
  ScreenList[0].line_charts = &line;
  ScreenList[0].line_chart_count = 1;
  tovi_sim::pmc_set_word(1, 5, 200, 50);
  refresh_bar_charts(1);
  EXPECT_EQ(tovi_sim::pixel(0, 440, 90), 2);
  EXPECT_EQ(tovi_sim::pixel(0, 440, 45), 7);  // above half the height
  // A maximum of 60 shows 50 at five sixths on the next pass.
  EXPECT_EQ(apply_property_change(kMainNumber, "210002", 31, "60", 0), kPropDone);
  EXPECT_EQ(bar.value6, 60);
  refresh_bar_charts(0);
  EXPECT_EQ(tovi_sim::pixel(0, 440, 45), 2);
  EXPECT_EQ(tovi_sim::pixel(0, 440, 30), 7);
  EXPECT_EQ(apply_property_change(kMainNumber, "210002", 32, "-40", 0), kPropDone);
  EXPECT_EQ(bar.value7, -40);
  // A stacked chart keeps its minimum.
  bar.values[0] = 1;
  EXPECT_EQ(apply_property_change(kMainNumber, "210002", 32, "10", 0), kPropDone);
  EXPECT_EQ(bar.value7, -40);
  // The line chart takes both limits.
  EXPECT_EQ(apply_property_change(kMainNumber, "210003", 31, "200", 0), kPropDone);
  EXPECT_EQ(apply_property_change(kMainNumber, "210003", 32, "-200", 0), kPropDone);
  EXPECT_EQ(line.frame3_6[2], 200);
  EXPECT_EQ(line.frame3_6[3], -200);
  EXPECT_EQ(take_part_redraw(&line.id, line.prop_row), 1);
  ScreenList[0] = ScreenListRow{};
  crt_charts_free(&line, 1, &bar, 1, nullptr, 0);
}

TEST_F(PropChangeTest, InputLimitsMustFitTheFieldsType) {
  DataField fields[2]{};
  const std::uint8_t cell = 0;
  fields[0].value_cell = &cell;
  fields[0].data_type = 1;
  fields[0].part = PartId{kRoleLive, 9, 1};
  FieldCtx ctx{nullptr, nullptr, fields};
  ScreenList[0].field_ctx = &ctx;
  FieldPartRec limits[2]{};
  limits[0].id = fields[0].part;
  limits[0].lower = 0;
  limits[0].upper = 100;
  key_limit[0] = limits;
  EXPECT_EQ(apply_property_change(kMainNumber, "090001", 31, "40000", 0), kPropBadValue);
  EXPECT_EQ(limits[0].upper, 100);
  EXPECT_EQ(apply_property_change(kMainNumber, "090001", 31, "300", 0), kPropDone);
  EXPECT_EQ(limits[0].upper, 300);
  fields[0].input_state = 1;  // the input part is shown in state 1
  EXPECT_EQ(apply_property_change(kMainNumber, "090001", 12, "FF0000", 0), kPropDone);
  EXPECT_EQ(fields[0].color, kRed);
  EXPECT_EQ(fields[0].redraw, 1);
  key_limit[0] = nullptr;
  ScreenList[0].field_ctx = nullptr;  // ctx lives on this test's stack
}

TEST_F(PropChangeTest, ListAndComboWindowsTakeTheirColours) {
  // A list box and a combo box with their switches at the parts' rectangles
  // (watch 3 and 4) and window elements: a list row, a list scroll button, a
  // drop-down row, a drop-down scroll bar, and a row of another box.
  add_part(35, 1, 100, 100, "LIST");
  add_part(34, 1, 300, 100, "COMBO");
  Boxes boxes;
  TouchSwitch* switches = boxes.switches;
  ComboBoxData& combo = boxes.combo;
  TswWinElem elems[5] = {};
  const std::int16_t kinds[5][2] = {{kElemListRow, 3}, {kElemListUp, 3}, {kElemComboRow, 4},
                                    {kElemComboScrollBar, 4}, {kElemListRow, 9}};
  for (int e = 0; e < 5; ++e) {
    elems[e].w[kElemSubKind] = kinds[e][0];
    elems[e].w[kElemOwner] = kinds[e][1];
  }
  tsw_list[0] = TswListRow{2, switches, 5, elems, 0, nullptr, nullptr, 0, nullptr};
  const struct {
    const char* id;
    std::int32_t code;
    int elem;
    int word;
    std::uint8_t redraw_list;
    std::uint8_t redraw_combo;
  } cases[] = {
      {"350001", 14, 0, 8, 2, 0},   // selected row back
      {"350001", 15, 0, 9, 2, 0},   // row back
      {"350001", 11, 0, 11, 2, 0},  // selected row text...
      {"350001", 11, 0, 13, 2, 0},  // ...also under the cursor
      {"350001", 12, 0, 14, 2, 0},
      {"350001", 20, 1, 28, 2, 0},  // scroll button pressed face
      {"350001", 23, 1, 30, 2, 0},  // its triangle
      {"340001", 14, 2, 8, 0, 1},   // drop-down row back: rows only
      {"340001", 18, 2, 21, 0, 1},  // drop-down frame
      {"340001", 24, 3, 35, 0, 2},  // drop-down thumb: the whole box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " code " + std::to_string(c.code));
    for (TswWinElem& e : elems) {
      for (int w = 6; w < kTswWinElemWords; ++w) e.w[w] = 0;
    }
    switches[0].list_redraw = 0;
    switches[1].list_redraw = 0;
    ASSERT_EQ(apply_property_change(kMainNumber, c.id, c.code, "FF0000", 0), kPropDone);
    EXPECT_EQ(elems[c.elem].w[c.word], kRed);
    EXPECT_EQ(elems[4].w[c.word], 0);  // another box's element keeps its colour
    EXPECT_EQ(switches[0].list_redraw, c.redraw_list);
    EXPECT_EQ(switches[1].list_redraw, c.redraw_combo);
  }
  EXPECT_EQ(combo.changed, 1);
  tsw_list[0] = TswListRow{};
}

// A list or combo box's own drawing takes only its border colours (its line
// colours of slot 1 and, for a list box, slot 0 or, for a combo box, slot
// 2); its fill and text keep theirs. A border change draws a list box again
// whole; a combo box only notes the change.
TEST_F(PropChangeTest, ListAndComboDrawingsTakeOnlyTheirBorderColours) {
  DispPartRec& list = add_part(35, 1, 100, 100, "LIST");
  DispPartRec& combo = add_part(34, 1, 300, 100, "COMBO");
  add_line_colours();
  Boxes boxes;
  TouchSwitch* switches = boxes.switches;
  ComboBoxData& data = boxes.combo;
  tsw_list[0] = TswListRow{2, switches, 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
  for (const char* id : {"350001", "340001"}) {
    for (std::int32_t code : {11, 12, 14, 15}) {
      ASSERT_EQ(apply_property_change(kMainNumber, id, code, "FF0000", 0), kPropDone) << id << code;
    }
  }
  for (DispPartRec* part : {&list, &combo}) {
    for (const DisplayList* view : {part->on_view, part->off_view}) {
      EXPECT_NE(view->entries[0].color, kRed);  // the fill
      EXPECT_EQ(static_cast<const CrtCrdRow*>(view->entries[2].argument)->text.color, 7);
    }
  }
  switches[0].list_redraw = 0;
  switches[1].list_redraw = 0;
  data.changed = 0;
  ASSERT_EQ(apply_property_change(kMainNumber, "350001", 18, "FF0000", 0), kPropDone);
  ASSERT_EQ(apply_property_change(kMainNumber, "350001", 19, "0000FF", 0), kPropDone);
  ASSERT_EQ(apply_property_change(kMainNumber, "340001", 18, "FF0000", 0), kPropDone);
  ASSERT_EQ(apply_property_change(kMainNumber, "340001", 19, "0000FF", 0), kPropDone);
  for (const DisplayList* view : {list.on_view, list.off_view}) {
    EXPECT_EQ(view->entries[3].color, kBlue);  // slot 0
    EXPECT_EQ(view->entries[4].color, kRed);   // slot 1
    EXPECT_EQ(view->entries[5].color, 52);     // slot 2
  }
  for (const DisplayList* view : {combo.on_view, combo.off_view}) {
    EXPECT_EQ(view->entries[3].color, 50);
    EXPECT_EQ(view->entries[4].color, kRed);
    EXPECT_EQ(view->entries[5].color, kBlue);
  }
  EXPECT_EQ(switches[0].list_redraw, 2);
  EXPECT_EQ(switches[1].list_redraw, 0);
  EXPECT_EQ(data.changed, 1);
  tsw_list[0] = TswListRow{};
}

// A list or combo box whose switch is not found at its rectangle is not
// done: its drawings keep their border colours, nothing counts as changed
// and the change finds no part.
TEST_F(PropChangeTest, ABoxWithoutItsSwitchKeepsItsColours) {
  DispPartRec& list = add_part(35, 1, 100, 100, "LIST");
  DispPartRec& combo = add_part(34, 1, 300, 100, "COMBO");
  add_line_colours();
  // The switches lie elsewhere on the screen.
  TouchSwitch switches[2] = {switch_at(kTswListBox, 100, 300, 139, 319),
                             switch_at(kTswComboBox, 300, 300, 339, 319)};
  tsw_list[0] = TswListRow{2, switches, 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
  for (const char* id : {"350001", "340001"}) {
    for (std::int32_t code : {18, 19}) {
      EXPECT_EQ(apply_property_change(kMainNumber, id, code, "FF0000", 0), kPropNoPart)
          << id << " " << code;
    }
  }
  for (DispPartRec* part : {&list, &combo}) {
    for (const DisplayList* view : {part->on_view, part->off_view}) {
      for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(view->entries[3 + slot].color, 50 + slot);
    }
    if (part->prop_row > 0) {
      EXPECT_EQ(prop_row_changed(&prop_chg_prt[0].rows[part->prop_row - 1]), 0);
    }
  }
  EXPECT_EQ(switches[0].list_redraw, 0);
  EXPECT_EQ(switches[1].list_redraw, 0);
  tsw_list[0] = TswListRow{};
}

// The focus frame of a check box or radio button (a part of kind 12) keeps
// its fills and text when the part takes a base colour.
TEST_F(PropChangeTest, AFocusFrameKeepsItsTextAndBaseColours) {
  DispPartRec& check = add_part(33, 1, 100, 100, "C");
  DispPartRec& radio = add_part(32, 1, 200, 100, "R");
  for (DispPartRec* frame : {&check, &radio}) frame->kind = kPartFocusPlain;
  for (const char* id : {"330001", "320001"}) {
    ASSERT_EQ(apply_property_change(kMainNumber, id, 16, "FF0000", 0), kPropDone) << id;
  }
  for (DispPartRec* frame : {&check, &radio}) {
    EXPECT_EQ(frame->on_view->entries[0].color, 2);
    EXPECT_EQ(frame->off_view->entries[0].color, 4);
    for (const DisplayList* view : {frame->on_view, frame->off_view}) {
      EXPECT_EQ(static_cast<const CrtCrdRow*>(view->entries[2].argument)->text.color, 7);
    }
  }
}

// A property row that cannot be made stops the change at that part: the
// parts after it keep their colours, and a function part's row failure is
// reported as well.
TEST_F(PropChangeTest, AChangeStopsAtThePartWhoseRowCannotBeMade) {
  GraphRec graph{};
  graph.id = PartId{kRoleLive, 20, 1};
  graph.upper = 100;
  graph.color = 4;
  MeterRec meter{};
  meter.id = graph.id;
  meter.upper = 100;
  meter.color = 4;
  ScreenList[0].graphs = &graph;
  ScreenList[0].graph_count = 1;
  ScreenList[0].meters = &meter;
  ScreenList[0].meter_count = 1;
  tovi_sim::fail_allocations_after(0);
  const int r = apply_property_change(kMainNumber, "200001", 16, "00FF00", 0);
  tovi_sim::fail_allocations_after(-1);
  EXPECT_EQ(r, kPropRefused);
  EXPECT_EQ(graph.color, kGreen);  // taken before its row failed
  EXPECT_EQ(meter.color, 4);
  ScreenList[0].graphs = nullptr;
  ScreenList[0].graph_count = 0;
  ScreenList[0].meters = nullptr;
  ScreenList[0].meter_count = 0;
  DataField fields[2]{};
  const std::uint8_t cell = 0;
  fields[0].value_cell = &cell;
  fields[0].part = PartId{kRoleLive, 14, 1};
  FieldCtx ctx{nullptr, nullptr, fields};
  ScreenList[0].field_ctx = &ctx;
  tovi_sim::fail_allocations_after(0);
  const int m = apply_property_change(kMainNumber, "140001", 16, "00FF00", 0);
  tovi_sim::fail_allocations_after(-1);
  EXPECT_EQ(m, kPropRefused);
  ScreenList[0].field_ctx = nullptr;
}

// An image lamp draws its base drawing in the base colour that a property
// change gave it.
TEST_F(PropChangeTest, AnImageLampDrawsInItsPropertyColour) {
  install_container(ContainerBuilder()
                        .member("LAMPB.PRT", "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 63 0 63 47 0 47 1 0 -1\n")
                        .bytes());
  DataField fields[2]{};
  const std::uint8_t cell = 0;
  fields[0].value_cell = &cell;
  fields[0].reader = qv_imglamp;
  fields[0].saved_back_color = 5;
  fields[0].part = PartId{kRoleLive, kPartClassImgLamp, 1};
  FieldCtx ctx{nullptr, nullptr, fields};
  ScreenList[0].field_ctx = &ctx;
  FmLampRow lamp{};
  std::strcpy(lamp.list_name, "NONE.LST");
  std::strcpy(lamp.image, "LAMPB.PRT");
  lamp.state = -1;
  lamp.noact_slot = -1;
  FieldParamRow row{};
  row.fm.x = 100;
  row.fm.y = 100;
  row.fm.mode = 1;
  row.fm.values[4] = 5;  // R140 byte
  row.fm.values[5] = 140;
  row.fm.lamp = &lamp;
  row.fm.field = &fields[0];
  // The ".crt" reader sets the lamps' member drawing when it reads a lamp.
  const PartMemberDraw kept_draw = fm_member_draw;
  fm_member_draw = prt_file_draw;
  DynFlg[0] = 0;
  qv_imglamp(&row, 0);
  EXPECT_EQ(tovi_sim::pixel(0, 150, 140), 5);
  DynFlg[0] = 1;
  ASSERT_EQ(apply_property_change(kMainNumber, "310001", 16, "00FF00", 0), kPropDone);
  qv_imglamp(&row, 0);
  EXPECT_EQ(tovi_sim::pixel(0, 150, 140), kGreen);
  fm_member_draw = kept_draw;
  ScreenList[0].field_ctx = nullptr;
}

TEST_F(PropChangeTest, ACheckBoxShowingTheInverseStateTakesItsColoursTheOtherWay) {
  DispPartRec& plain = add_part(33, 1, 100, 100, "A");
  DispPartRec& inverse = add_part(33, 2, 200, 100, "B");
  TouchSwitch switches[1] = {switch_at(kTswCheckBox, 200, 100, 240, 120)};
  switches[0].output_mode = 2;
  tsw_list[0] = TswListRow{1, switches, 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
  // Each drawing ends in a line colour after its fill: a check box's face
  // colour of the on state goes there.
  for (PartDrawing& drawing : drawings_) {
    drawing.entries.push_back(DisplayListEntry{qv_lcolr, &drawing.fill, 5, 0, 0, drawing.list.part});
    drawing.list.entries = drawing.entries.data();
    drawing.list.count = static_cast<std::int16_t>(drawing.entries.size());
  }
  ASSERT_EQ(apply_property_change(kMainNumber, "330001", 14, "FF0000", 0), kPropDone);
  ASSERT_EQ(apply_property_change(kMainNumber, "330002", 14, "FF0000", 0), kPropDone);
  EXPECT_EQ(plain.on_view->entries[3].color, kRed);
  EXPECT_EQ(plain.off_view->entries[3].color, 5);
  EXPECT_EQ(inverse.on_view->entries[3].color, 5);
  EXPECT_EQ(inverse.off_view->entries[3].color, kRed);
  tsw_list[0] = TswListRow{};
}

TEST_F(PropChangeTest, AnImageLampTakesItsLampColourAndDrawsAgain) {
  DataField fields[2]{};
  const std::uint8_t cell = 0;
  fields[0].value_cell = &cell;
  fields[0].reader = qv_imglamp;
  fields[0].saved_back_color = 5;
  fields[0].part = PartId{kRoleLive, kPartClassImgLamp, 1};
  FieldCtx ctx{nullptr, nullptr, fields};
  ScreenList[0].field_ctx = &ctx;
  EXPECT_EQ(apply_property_change(kMainNumber, "310001", 17, "FF0000", 0), kPropDone);
  EXPECT_EQ(fields[0].saved_back_color, kRed);
  EXPECT_EQ(fields[0].force_draw, 1);
  fields[0].force_draw = 0;
  // Colour 16 leaves the lamp colour as it is.
  EXPECT_EQ(apply_property_change(kMainNumber, "310001", 16, "0000FF", 0), kPropDone);
  EXPECT_EQ(fields[0].saved_back_color, kRed);
  EXPECT_EQ(fields[0].color, kBlue);
  EXPECT_EQ(fields[0].force_draw, 1);
  // A lamp that the lookups alone may find refuses the change.
  fields[0].part.flags = kRoleLookupOnly;
  EXPECT_EQ(apply_property_change(kMainNumber, "310001", 17, "00FF00", 0), kPropBadValue);
  EXPECT_EQ(fields[0].saved_back_color, kRed);
  ScreenList[0].field_ctx = nullptr;
}

// Function parts take each colour where their class keeps it: the field's
// colours, its key link's colours while the key is up and pressed (a PMC
// text's second colours), its border colours; the key-in buffer part also
// colours the screen's key-in line, a message part its field-attribute rows
// that show it, a history its list area.
TEST_F(PropChangeTest, FunctionPartsTakeEachColourWhereTheirClassKeepsIt) {
  struct Colours {
    int color, back, link_text, link_back, pressed_text, pressed_back, border1, border2, set;
    bool operator==(const Colours&) const = default;
  };
  const Colours start{1, 2, 10, 11, 12, 13, 0, 0, 0};
  const struct {
    const char* id;
    std::int32_t code;
    int result;
    Colours after;
    std::int16_t input_state = 0;
  } cases[] = {
      // A PMC text: its second colours are its key's pressed ones; its base
      // colour is its key link's back colour alone.
      {"080001", 11, kPropDone, {1, 2, 10, 11, kRed, 13, 0, 0, 0}},
      {"080001", 14, kPropDone, {1, 2, 10, 11, 12, kRed, 0, 0, 0}},
      {"080001", 16, kPropDone, {1, 2, 10, kRed, 12, 13, 0, 0, 0}},
      {"080001", 12, kPropDone, {kRed, 2, kRed, 11, 12, 13, 0, 0, 0}},
      {"080001", 15, kPropNotForPart, start},
      // An input: the colours of the state it is shown in, and all of them
      // in its key link.
      {"090001", 11, kPropDone, {kRed, 2, 10, 11, kRed, 13, 0, 0, 0}, 2},
      {"090001", 11, kPropDone, {1, 2, 10, 11, kRed, 13, 0, 0, 0}, 1},
      {"090001", 14, kPropDone, {1, kRed, 10, 11, 12, kRed, 0, 0, 0}, 2},
      {"090001", 15, kPropDone, {1, 2, 10, kRed, 12, 13, 0, 0, 0}, 2},
      {"090001", 15, kPropDone, {1, kRed, 10, kRed, 12, 13, 0, 0, 0}, 1},
      {"110001", 12, kPropDone, {kRed, 2, kRed, 11, 12, 13, 0, 0, 0}, 1},
      {"110001", 12, kPropDone, {1, 2, kRed, 11, 12, 13, 0, 0, 0}},
      {"090001", 18, kPropDone, {1, 2, 10, 11, 12, 13, kRed, 0, 1}},
      {"070001", 11, kPropDone, {kRed, 2, 10, 11, 12, 13, 0, 0, 0}},
      {"070001", 19, kPropDone, {1, 2, 10, 11, 12, 13, 0, kRed, 2}},
      // A text message takes the base and border colours, no text colour.
      {"150001", 18, kPropDone, {1, 2, 10, 11, 12, 13, kRed, 0, 1}},
      {"150001", 16, kPropDone, {1, kRed, 10, 11, 12, 13, 0, 0, 0}},
      {"150001", 11, kPropNotForPart, start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " code " + std::to_string(c.code) + " state " +
                 std::to_string(c.input_state));
    KeyLinkRow link{0, 10, 11, 12, 13, 0};
    DataField fields[2]{};
    const std::uint8_t cell = 0;
    fields[0].value_cell = &cell;
    fields[0].color = 1;
    fields[0].back_color = 2;
    fields[0].key_link = &link;
    fields[0].input_state = c.input_state;
    ASSERT_EQ(parse_part_id(&fields[0].part, c.id, 0), 0);
    fields[0].part.flags = kRoleLive;
    FieldCtx ctx{nullptr, nullptr, fields};
    ScreenList[0].field_ctx = &ctx;
    EXPECT_EQ(apply_property_change(kMainNumber, c.id, c.code, "FF0000", 0), c.result);
    const DataField& f = fields[0];
    EXPECT_EQ((Colours{f.color, f.back_color, link.text_color, link.back_color,
                       link.pressed_text_color, link.pressed_back_color, f.border_color[0],
                       f.border_color[1], f.border_set}),
              c.after);
    EXPECT_EQ(f.redraw, c.result == kPropDone ? 1 : 0);
    // Every changed part but a numeric display flags its property row.
    std::uint16_t r = 0;
    prop_row_find(0, &f.part, &r);
    EXPECT_EQ(r != 0, c.result == kPropDone && f.part.part_class != kPartClassNDisp);
    prop_rows_release(0);
  }

  // The key-in buffer part and the screen's key-in line.
  KeyInFieldRec line{};
  ScreenList[0].keyin_field = &line;
  DataField fields[2]{};
  const std::uint8_t cell = 0;
  fields[0].value_cell = &cell;
  fields[0].part = PartId{kRoleLive, kPartClassKeyInBuf, 1};
  FieldCtx ctx{nullptr, nullptr, fields};
  ScreenList[0].field_ctx = &ctx;
  EXPECT_EQ(apply_property_change(kMainNumber, "100001", 11, "0000FF", 0), kPropDone);
  EXPECT_EQ(fields[0].color, kBlue);
  EXPECT_EQ(line.color, kBlue);
  ScreenList[0].keyin_field = nullptr;

  // A message part: the rows of its field attributes that show it.
  fields[0] = DataField{};
  fields[0].value_cell = &cell;
  fields[0].color = 6;
  fields[0].part = PartId{kRoleLive, kPartClassMsg, 1};
  FieldAttrCond conds[2] = {{2, 1, kFieldActionShow, 0, 0}, {2, 2, kFieldActionHide, 0, 0}};
  FieldAttrRec rec{};
  rec.field_key = &cell;
  rec.cond_count = 2;
  rec.conds = conds;
  field_attr_list[0] = FieldAttrList{1, &rec};
  EXPECT_EQ(apply_property_change(kMainNumber, "140001", 16, "00FF00", 0), kPropDone);
  EXPECT_EQ(fields[0].back_color, kGreen);
  EXPECT_EQ(conds[0].color, 6);
  EXPECT_EQ(conds[0].back_color, kGreen);
  EXPECT_EQ(conds[1].back_color, 0);
  field_attr_list[0] = FieldAttrList{};

  // A history: its list area, the message field linked to its part's field.
  DataField list_area{};
  fields[0] = DataField{};
  fields[0].value_cell = &cell;
  fields[0].linked = &list_area;
  fields[0].part = PartId{kRoleLive, kPartClassHistory, 1};
  EXPECT_EQ(apply_property_change(kMainNumber, "170001", 16, "0000FF", 0), kPropDone);
  EXPECT_EQ(fields[0].back_color, kBlue);
  EXPECT_EQ(list_area.back_color, kBlue);
  EXPECT_EQ(list_area.redraw, 1);
  ScreenList[0].field_ctx = nullptr;
}

// The state machine tells an input's fields the state it draws the input
// part in; a text colour change then reaches the field in its own state.
TEST_F(PropChangeTest, AnInputsFieldsFollowTheStateItsPartIsDrawnIn) {
  add_part(kPartClassInput, 1, 100, 60, "IN");
  DataField fields[3]{};
  const std::uint8_t cell = 0;
  fields[0].value_cell = &cell;
  fields[0].part = PartId{kRoleLive, kPartClassInput, 1};
  fields[1].value_cell = &cell;
  fields[1].part = PartId{kRoleLive, kPartClassInput, 2};  // another part
  FieldCtx ctx{nullptr, nullptr, fields};
  ScreenList[0].field_ctx = &ctx;
  bits_[0] = 1;
  pass();
  EXPECT_EQ(fields[0].input_state, 2);
  EXPECT_EQ(fields[1].input_state, 0);
  EXPECT_EQ(apply_property_change(kMainNumber, "090001", 11, "0000FF", 0), kPropDone);
  EXPECT_EQ(fields[0].color, kBlue);
  bits_[0] = 0;
  pass();
  EXPECT_EQ(fields[0].input_state, 1);
  EXPECT_EQ(apply_property_change(kMainNumber, "090001", 11, "FF0000", 0), kPropDone);
  EXPECT_EQ(fields[0].color, kBlue);  // a state-2 colour while shown in state 1
  const PartId other{kRoleLive, kPartClassLamp, 1};
  EXPECT_EQ(set_input_part_state(0, &other, 2), -3);
  ScreenList[0].field_ctx = nullptr;
}

// ---- getters ----

// Items added and deleted through the queue, a check box's texts and state
// and a radio group's selection are read back by the getters.
TEST_F(PropChangeTest, WhatTheQueueSetsTheGettersReadBack) {
  add_part(kPartClassList, 1, 100, 100, "LIST");
  add_part(kPartClassCheckBox, 1, 200, 100, "CHECK");
  add_part(kPartClassRadio, 3, 300, 100, "GROUP3");  // the group's part
  TouchSwitch switches[4] = {switch_at(kTswListBox, 100, 100, 139, 119),
                             switch_at(kTswCheckBox, 200, 100, 240, 120),
                             switch_at(kTswRadio, 0, 0, 0, 0), switch_at(kTswRadio, 0, 0, 0, 0)};
  switches[0].watch = 3;
  for (int i = 2; i < 4; ++i) {
    switches[i].group = 3;
    switches[i].radio_bit = static_cast<std::int16_t>(i - 2);
  }
  ListBoxData lb{};
  char* slots[8] = {};
  char** languages[1] = {slots};
  lb.item_slots = 8;
  lb.lang_count = 1;
  lb.item_texts = languages;
  switches[0].listbox = &lb;
  TswBitGroup bits{3, {}};
  tsw_list[0] = TswListRow{4, switches, 0, nullptr, 1, &bits, nullptr, 0, nullptr};
  for (const char* item : {"ABC", "DEF", "GHI"}) {
    ASSERT_EQ(set_property_request(kMainNumber, "350001", 51, item, 0, 1), kPropDone);
  }
  ASSERT_EQ(set_property_request(kMainNumber, "350001", 52, nullptr, 1, 1), kPropDone);
  ASSERT_EQ(set_property_request(kMainNumber, "330001", 3, "BOTH", 0, 2), kPropDone);
  EXPECT_EQ(lb.item_count, 0);  // nothing before the drain
  EXPECT_EQ(prop_queue_drain(), 0);
  EXPECT_EQ(lb.item_count, 2);
  EXPECT_EQ(switches[0].list_redraw, 2);
  const struct {
    int item;
    const char* text;
  } items[] = {{0, "000ABC"}, {1, "000GHI"}, {2, "-07"}};
  for (const auto& c : items) {
    char* t = get_property_str(kMainNumber, "350001", 104, c.item);
    EXPECT_STREQ(t, c.text);
    free_property_result(t);
  }
  auto block = [](const char* id, std::int32_t code, std::size_t n) {
    std::int32_t* b = get_property_value(kMainNumber, id, code);
    std::vector<std::int32_t> words(b, b + n);
    free_property_result(b);
    return words;
  };
  EXPECT_EQ(block("350001", 103, 1), std::vector<std::int32_t>{0});  // none selected
  bits.selected[0] = 1;
  bits.selected[1] = 1;
  EXPECT_EQ(block("350001", 103, 3), (std::vector<std::int32_t>{2, 0, 1}));
  // The check box: both texts from code 3, its state from its switch.
  const DispPartRec& check = d_.parts[1];
  ASSERT_GT(check.prop_row, 0);
  const PropRow& row = prop_chg_prt[0].rows[check.prop_row - 1];
  EXPECT_STREQ(row.text1, "BOTH");
  EXPECT_STREQ(row.text2, "BOTH");
  EXPECT_EQ(block("330001", 101, 2), (std::vector<std::int32_t>{1, 0}));
  switches[1].state = 1;
  EXPECT_EQ(block("330001", 101, 2), (std::vector<std::int32_t>{1, 1}));
  // The radio group: member 1 of group 3 on.
  EXPECT_EQ(block("RadioGroup3", 102, 1), std::vector<std::int32_t>{0});
  switches[3].state = 1;
  EXPECT_EQ(block("RadioGroup3", 102, 2), (std::vector<std::int32_t>{1, 1}));
  for (char*& slot : slots) free_property_result(slot);
  tsw_list[0] = TswListRow{};
}

TEST_F(PropChangeTest, GettersAnswerErrorsInTheirBlockOrText) {
  add_part(3, 1, 0, 0, "B");
  const struct {
    const char* id;
    std::int32_t code;
    std::vector<std::int32_t> block;
  } cases[] = {
      {"RadioGroup", 102, {kPropRefused}},       // no number: a part id text
      {"RadioGroup12345", 102, {kPropRefused}},  // at most four digits
      {"RadioGroup1x", 102, {kPropRefused}},
      {"030001", 101, {kPropNotForPart}},
      {"330001", 101, {kPropNoPart}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::int32_t* b = get_property_value(kMainNumber, c.id, c.code);
    ASSERT_NE(b, nullptr);
    std::vector<std::int32_t> got(b, b + c.block.size());
    EXPECT_EQ(got, c.block);
    free_property_result(b);
  }
  char* t = get_property_str(kMainNumber, "030001", 104, 0);
  EXPECT_STREQ(t, "-05");
  free_property_result(t);
  t = get_property_str(7, "350001", 104, 0);
  EXPECT_STREQ(t, "-01");
  free_property_result(t);
}

}  // namespace
