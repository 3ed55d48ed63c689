// Redrawing the part runs of a screen's static drawing whose property rows
// changed, the colour substitution of a run and the texts laid out in the box
// of a multi-language text element.
#include "parts/part_redraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/def_tables.h"
#include "base/graphics.h"
#include "base/screen_lists.h"
#include "base/text_output.h"
#include "loaders/mcd_reader.h"
#include "parts/display_list.h"
#include "parts/part_id.h"
#include "parts/prop_rows_internal.h"
#include "support/recording_list.h"
#include "support/screen_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Log = std::vector<std::string>;
using qvtest::call_log;

constexpr std::uint8_t kClassLabel = 6;
constexpr std::uint8_t kClassMeter = 19;
constexpr std::uint8_t kClassLineChart = 21;

PartId part(std::uint8_t cls, std::int16_t number, int role = kRoleLive) {
  return PartId{static_cast<std::uint8_t>(role), cls, number};
}

// ---- runs ----

TEST(PartRunsTest, RunsAreEntriesOfOnePartWithTheUnownedOnesBetween) {
  qvtest::RecordingLists lists;
  const PartId a = part(kClassLabel, 1);
  const PartId b = part(kClassLabel, 2);
  const struct {
    const char* what;
    std::vector<PartId> ids;
    std::vector<int> starts;
  } cases[] = {
      {"A A 0 B B A", {a, a, {}, b, b, a}, {0, 3, 5}},
      {"unowned entries before the first run are passed over", {{}, {}, a, {}}, {2}},
      {"no part", {{}, {}}, {}},
      {"the flags do not part a run", {a, part(kClassLabel, 1, kRoleStatic), b}, {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DisplayListEntry> entries;
    for (const PartId& id : c.ids) entries.push_back(lists.entry("x", id));
    std::vector<int> starts(entries.size() + 1, -1);
    const int n = split_runs(entries.data(), static_cast<int>(entries.size()), starts.data());
    starts.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(starts, c.starts);
  }
}

// ---- redraw of changed parts ----

class ChangedPartsTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    qvtest::call_log_clear();
    // Leading entry, then runs: A (row changed), B (row unchanged), C (no
    // row), D (role 0), E (row changed, display off), M (meter, changed),
    // H (line chart, changed).
    std::vector<DisplayListEntry> entries{lists_.entry("lead", {})};
    for (const char* name : {"A", "B", "C", "D", "E", "M", "H"}) {
      const PartId id = id_of(name);
      entries.push_back(lists_.entry(name, id));
      entries.push_back(lists_.entry(std::string(name) + "2", id));
    }
    groups_[0] = lists_.list_of(entries);
    groups_[1] = nullptr;
    ctx_.groups = groups_;
    add_row("A", true, 0);
    add_row("B", false, 0);
    add_row("E", true, 0x01);
    add_row("M", true, 0);
    add_row("H", true, 0);
    prop_chg_crt[0].rows = rows_.data();
    prop_chg_crt[0].count = static_cast<std::uint16_t>(rows_.size());
  }
  void TearDown() override {
    prop_chg_crt[0] = PropRowList{};
    ScreenTablesTest::TearDown();
  }

  static PartId id_of(const std::string& name) {
    const std::uint8_t cls = name == "M"   ? kClassMeter
                             : name == "H" ? kClassLineChart
                                           : kClassLabel;
    return part(cls, static_cast<std::int16_t>(name[0]), name == "D" ? kRoleNone : kRoleLive);
  }
  void add_row(const char* name, bool changed, std::uint8_t hidden) {
    PropRow r{};
    r.id = id_of(name);
    r.id.flags = changed ? kPartChanged : 0;
    r.hidden = hidden;
    rows_.push_back(r);
  }
  PropRow& row(const char* name) {
    for (PropRow& r : rows_) {
      if (r.id.number == name[0]) return r;
    }
    return rows_.front();
  }
  Log redraw(int mode) {
    qvtest::call_log_clear();
    EXPECT_EQ(redraw_changed_parts(mode, 0, &ctx_), 0);
    return call_log();
  }

  qvtest::RecordingLists lists_;
  DisplayList* groups_[2]{};
  FieldCtx ctx_{};
  std::vector<PropRow> rows_;
};

TEST_F(ChangedPartsTest, OnlyChangedRunsAreDrawnAndTheirRowsSettle) {
  EXPECT_EQ(redraw(0), (Log{"A", "A2", "M", "M2"}));
  EXPECT_EQ(row("A").id.flags & kPartChanged, 0);
  EXPECT_NE(row("M").id.flags & kPartChanged, 0);  // the meter's own refresh clears it
  EXPECT_NE(row("H").id.flags & kPartChanged, 0);  // left to the chart's refresh
  EXPECT_EQ(row("E").id.flags & kPartChanged, 0);  // settled though not drawn
  EXPECT_EQ(row("E").hidden, 0x11);
  // Nothing changed since: nothing drawn.
  row("M").id.flags = 0;
  EXPECT_EQ(redraw(0), Log{});
}

TEST_F(ChangedPartsTest, FullRedrawDrawsEveryLiveRunAndTheLeadingEntries) {
  EXPECT_EQ(redraw(1), (Log{"A", "A2", "B", "B2", "C", "C2", "M", "M2"}));
  EXPECT_EQ(redraw(2), (Log{"lead", "A", "A2", "B", "B2", "C", "C2", "M", "M2"}));
  // The display-off value keeps E hidden in every mode.
  row("E").id.flags |= kPartChanged;
  EXPECT_EQ(redraw(1), (Log{"A", "A2", "B", "B2", "C", "C2", "M", "M2"}));
}

TEST_F(ChangedPartsTest, NoContextOrNoGroupsDrawsNothing) {
  EXPECT_EQ(redraw_changed_parts(2, 0, nullptr), 0);
  FieldCtx empty{};
  EXPECT_EQ(redraw_changed_parts(2, 0, &empty), 0);
  EXPECT_EQ(call_log(), Log{});
}

// ---- colour substitution ----

// "@RRGGBB" of palette colours: 224 red, 3 blue, 28 green, 255 white, 73.
constexpr char kRed[] = "@FF0000";
constexpr char kBlue[] = "@0000FF";
constexpr char kGreen[] = "@00FF00";
constexpr char kWhite[] = "@FFFFFF";

class ColourPatchTest : public ::testing::Test {
 protected:
  DisplayListEntry attr(GraphicHandler h, std::uint8_t slot = 0) {
    return DisplayListEntry{h, &value_, -1, slot, 0, id_};
  }

  std::uint8_t value_ = 9;
  PartId id_ = part(kClassLabel, 1);
  qvtest::RecordingLists lists_;
};

TEST_F(ColourPatchTest, FillsTakeTheirColoursByCountAndClassFlags) {
  const struct {
    const char* what;
    int flags;
    int fills;
    std::vector<int> colours;  // replacement colour of each fill, -1 unchanged
  } cases[] = {
      {"two fills: fill colour then back colour", 0, 2, {28, 3}},
      {"one fill takes the fill colour", 0, 1, {28}},
      {"one fill of a class with flag 1 keeps its colour", 0x01, 1, {-1}},
      {"three fills: fill colour then back colour", 0, 3, {28, 3, 3}},
      {"three fills, flag 8: only the last", 0x08, 3, {-1, -1, 28}},
      {"four fills, flag 2: the first and the third", 0x02, 4, {28, -1, 3, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DisplayListEntry> entries;
    for (int i = 0; i < c.fills; ++i) entries.push_back(attr(qv_pcolr));
    DisplayList* list = lists_.list_of(entries);
    EXPECT_EQ(patch_display_list_colors(c.flags, list, nullptr, "", kBlue, kGreen, "", ""), 0);
    std::vector<int> got;
    for (int i = 0; i < list->count; ++i) got.push_back(list->entries[i].color);
    EXPECT_EQ(got, c.colours);
  }
}

TEST_F(ColourPatchTest, BordersLinesAndTextsOfARun) {
  TextItem item{0, 10, 10, "OLD", nullptr, 1, 2};
  std::int16_t mlt[14] = {0, 0, 5, 1, 2};
  std::vector<DisplayListEntry> entries{
      attr(qv_lcolr),  // a line before any fill: left alone
      attr(qv_pcolr),
      DisplayListEntry{qv_fpolygon, &value_, -1, 0, 0, id_},
      attr(qv_pcolr, 1),  // border colour 1
      attr(qv_pcolr, 2),  // border colour 2 (not given)
      DisplayListEntry{qv_str, &item, -1, 0, 0, id_},
      DisplayListEntry{mlt_text_cmd, mlt, -1, 0, 0, id_},
  };
  DisplayList* list = lists_.list_of(entries);
  EXPECT_EQ(patch_display_list_colors(0, list, "NEW", kRed, kBlue, kGreen, kWhite, ""), 0);
  EXPECT_EQ(list->entries[0].color, -1);
  EXPECT_EQ(list->entries[1].color, 28);
  EXPECT_EQ(list->entries[3].color, 255);
  EXPECT_EQ(list->entries[4].color, -1);
  EXPECT_STREQ(item.text, "NEW");
  EXPECT_STREQ(item.spare, "OLD");  // drawn on the background from now on
  EXPECT_EQ(item.color, 224);
  EXPECT_EQ(item.back_color, 3);
  EXPECT_EQ(mlt[10], 1);  // background flag
  EXPECT_EQ(mlt[3], 224);
  EXPECT_EQ(mlt[4], 3);
  EXPECT_EQ(patch_display_list_colors(0, nullptr, "NEW", kRed, "", "", "", ""), -1);
}

TEST_F(ColourPatchTest, RunOfLinesOnlyTakesBorderColourOneEverywhere) {
  std::vector<DisplayListEntry> entries{attr(qv_lcolr),
                                        DisplayListEntry{qv_fpolygon, &value_, -1, 0, 0, id_},
                                        attr(qv_lcolr), attr(qv_lcolr)};
  DisplayList* list = lists_.list_of(entries);
  EXPECT_EQ(patch_display_list_colors(0, list, nullptr, "", "", "", kWhite, ""), 0);
  for (int i = 0; i < list->count; ++i) {
    if (list->entries[i].handler == qv_lcolr) {
      EXPECT_EQ(list->entries[i].color, 255) << i;
    }
  }
}

TEST_F(ColourPatchTest, ListColoursAreDrawnOnlyWhenGivenAndAsked) {
  DisplayList* list = lists_.list_of({attr(qv_pcolr), lists_.entry("drawn", id_)});
  qvtest::call_log_clear();
  EXPECT_EQ(redraw_list_color_indexes(1, list, -1, -1, -1, -1, -1), 0);
  EXPECT_EQ(call_log(), Log{});
  EXPECT_EQ(redraw_list_color_indexes(0, list, -1, -1, 28, -1, -1), 0);
  EXPECT_EQ(call_log(), Log{});
  EXPECT_EQ(list->entries[0].color, 28);
  EXPECT_EQ(redraw_list_colors(1, list, "", "", kRed, "", ""), 0);
  EXPECT_EQ(list->entries[0].color, 224);
  EXPECT_EQ(call_log(), Log{"drawn"});
  EXPECT_EQ(redraw_list_colors(1, nullptr, kRed, "", "", "", ""), -1);
}

// ---- texts lent by the property rows ----

// Screen 0's static drawing holds the text "OWN" of a label part; a text
// property gives the part's row a copy of the new text and lends it to the
// text entry, as a property change does.
class LentTextTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    row_.text = TextItem{
        .kind = 0, .x = 8, .y = 16, .text = "OWN", .spare = nullptr, .color = 7, .back_color = 1};
    entry_ = DisplayListEntry{qv_str, &row_, 0, 0, 0, id_};
    list_ = DisplayList{&entry_, 1, {}, {}};
    groups_[0] = &list_;
    ctx_.groups = groups_;
    ScreenList[0].field_ctx = &ctx_;
  }
  void TearDown() override {
    ScreenList[0].field_ctx = nullptr;
    ScreenTablesTest::TearDown();
  }

  void change_text(const std::string& text) {
    std::uint16_t index = 0;
    ASSERT_EQ(prop_row_find_or_add(0, &id_, &index), 0);
    PropRow& row = prop_chg_crt[0].rows[index - 1];
    if (row.prev_text2 != nullptr) f_free(row.prev_text2);
    row.prev_text2 = row.text2;
    row.text2 = static_cast<char*>(f_malloc(text.size() + 1));
    std::memcpy(row.text2, text.c_str(), text.size() + 1);
    EXPECT_EQ(patch_display_list_colors(0, &list_, row.text2, "", "", "", "", ""), 0);
  }
  // The texts the screen's drawing shows, with their back colours.
  std::vector<std::pair<std::string, int>> drawn() {
    tovi_sim::clear_text_log();
    draw_display_lists();
    std::vector<std::pair<std::string, int>> texts;
    for (const auto& d : tovi_sim::text_log()) texts.emplace_back(d.bytes, d.back);
    return texts;
  }

  PartId id_ = part(kClassLabel, 1);
  CrtCrdRow row_{};
  DisplayListEntry entry_{};
  DisplayList list_{};
  DisplayList* groups_[2]{};
  FieldCtx ctx_{};
};

TEST_F(LentTextTest, ReleasedRowsGiveTheDrawingItsOwnTextBack) {
  using Shown = std::vector<std::pair<std::string, int>>;
  const std::int16_t background = 4;
  scrn_bakcol[0] = background;
  change_text("FIRST");
  change_text("SECOND");  // frees the row's text before FIRST
  EXPECT_EQ(drawn(), (Shown{{"SECOND", background}}));
  // The release of the definition tables frees the rows while the screen,
  // kept loaded, keeps its drawing.
  free_def_tables();
  EXPECT_EQ(drawn(), (Shown{{"OWN", 1}}));
  // A change after the release lends its text again.
  change_text("THIRD");
  EXPECT_EQ(drawn(), (Shown{{"THIRD", background}}));
  free_def_tables();
  EXPECT_EQ(drawn(), (Shown{{"OWN", 1}}));
}

// ---- boxed texts ----

// One text as the simulated display logged it.
struct Drawn {
  std::string text;
  int x, y, color, back;
  bool operator==(const Drawn&) const = default;
};
void PrintTo(const Drawn& d, std::ostream* os) {
  *os << '"' << d.text << "\" at " << d.x << "," << d.y << " colour " << d.color << "/" << d.back;
}

class BoxTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    tovi_sim::clear_text_log();
  }

  // An element of text number 77 (not in any language) in a box 160 x 32
  // at (100, 50).
  static void element(std::int16_t* q, int align, int background) {
    const std::int16_t words[14] = {0,
                                    0,
                                    77,
                                    3,
                                    1,
                                    static_cast<std::int16_t>(align),
                                    160,
                                    32,
                                    100,
                                    50,
                                    static_cast<std::int16_t>(background)};
    std::copy(std::begin(words), std::end(words), q);
  }

  static std::vector<Drawn> drawn() {
    std::vector<Drawn> out;
    for (const auto& t : tovi_sim::text_log()) {
      if (!t.bytes.empty()) out.push_back({t.bytes, t.x, t.y, t.color, t.back});
    }
    return out;
  }
};

TEST_F(BoxTextTest, TextWrapsByCellsAndIsAlignedInTheBox) {
  std::int16_t q[14];
  const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters, 20 a line
  const struct {
    int align;
    std::vector<Drawn> lines;
  } cases[] = {
      {1, {{"ABCDEFGHIJKLMNOPQRST", 100, 50, 3, 1}, {"UVWXY", 160, 66, 3, 1}}},
      {2, {{"ABCDEFGHIJKLMNOPQRST", 100, 50, 3, 1}, {"UVWXY", 220, 66, 3, 1}}},
      {0, {{"ABCDEFGHIJKLMNOPQRST", 100, 50, 3, 1}, {"UVWXY", 100, 66, 3, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    element(q, c.align, 0);
    tovi_sim::clear_text_log();
    draw_box_text(1, q, text, 3, 1, kBoxTextLinesMax);
    EXPECT_EQ(drawn(), c.lines);
  }
}

TEST_F(BoxTextTest, LineFeedsEndLinesAndTheBoxHeightLimitsThem) {
  std::int16_t q[14];
  element(q, 0, 0);
  draw_box_text(1, q, "AB\nCD\nEF", 3, 1, kBoxTextLinesMax);
  // Two rows of 16 dots fit: the third line is dropped.
  EXPECT_EQ(drawn(), (std::vector<Drawn>{{"AB", 100, 50, 3, 1}, {"CD", 100, 66, 3, 1}}));
}

TEST_F(BoxTextTest, HooksEraseThePreviousTextWhenTheElementDrawsItsBackground) {
  std::int16_t q[14];
  element(q, 0, 1);
  EXPECT_EQ(mlt_text_hook(q, "OLD", "NEW", -1, 6), 0);
  // The previous text in the back colour, then the new one in the element's
  // colour on the given back colour.
  EXPECT_EQ(drawn(), (std::vector<Drawn>{{"OLD", 100, 50, 6, 6}, {"NEW", 100, 50, 3, 6}}));
}

}  // namespace
