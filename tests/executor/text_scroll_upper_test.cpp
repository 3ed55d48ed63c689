// Scrolling: the QV function "scroll" moves the first shown line of a
// text-message part or a scrollable string field by lines or pages; the
// part draws its text from that line on the next pass, and draws nothing
// while nothing moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error_box.h"
#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/text_conv.h"
#include "base/text_message_rows.h"
#include "datafunc/qvfunc_rows.h"
#include "parts/data_field.h"
#include "parts/display_list.h"
#include "parts/parts_qvfuncs.h"
#include "parts/text_cells.h"
#include "parts/text_message_internal.h"
#include "support/container_builder.h"
#include "support/screen_fixture.h"
#include "support/shown_group.h"
#include "support/text_message_row.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr std::int16_t kPartId = 7;
constexpr std::int16_t kFieldNumber = 12;

// 25 lines "L01" .. "L25" (or of another letter) for message 5.
std::string long_message(char letter = 'L') {
  std::string text;
  for (int i = 1; i <= 25; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "%c%02d", letter, i);
    if (i > 1) text += "\\n";
    text += line;
  }
  return "00005               7   0   " + text + "\n";
}

// The string field's reader: 5 lines of 4 characters.
QvResult five_lines(void* /*args*/, int /*second*/) {
  QvResult r;
  r.text = "AAAABBBBCCCCDDDDEEEE";
  return r;
}

class TextScrollTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    message_ = long_message();
    install_container(ContainerBuilder().member("pmcinfo.txt", "R 0 1999\n")
                          .member("TMSG001.TXT", message_)
                          .bytes());
    FtParamRow& ft = ft_row_.ft;
    text_message_row(&ft, &file_, "TMSG001.TXT", 5, 160, 160);  // 10 lines of 16 dots
    ft.x = 200;
    ft.y = 100;
    ft.part_number = kPartId;
    // Field 0 the text message, field 1 a scrollable string field of 2 lines.
    fields_[0].value_cell = &cell_;
    fields_[0].reader = qv_txtmsg;
    fields_[0].data_type = 8;
    DataField& s = fields_[1];
    s.value_cell = &cell_;
    s.reader = five_lines;
    s.field_class = kFieldReadDrawn;
    s.data_type = 11;
    s.size = 4;
    s.attr = 0x40 | 0x02;  // scrollable, left-aligned
    s.row_count = 2;
    s.x = 10;
    s.y = 300;
    s.color = 7;
    s.field_number = kFieldNumber;
    params_[0] = &ft_row_;
    params_[1] = &field_row_;
    ctx_.fields = fields_;
    ScreenList[0].field_ctx = &ctx_;
    ScreenList[0].field_params = params_;
    ScreenList[0].field_count = 2;
    ScreenFlg[0] = 1;
    group_.emplace(std::initializer_list<std::int16_t>{0});
    DynFlg[0] = 1;
  }

  void TearDown() override {
    while (txtmsg_scroll_nodes != nullptr) {
      TxtMsgScrollNode* n = txtmsg_scroll_nodes;
      txtmsg_scroll_nodes = n->next;
      f_free(n->text);
      f_free(n);
    }
    for (DataField& f : fields_) {
      if (f.kept_text_owned != 0) f_free(f.kept_text);
    }
    group_.reset();
    ScreenList[0] = ScreenListRow{};
    ScreenFlg[0] = 0;
    cur_data_field = nullptr;
    ScreenTablesTest::TearDown();
  }

  static std::int64_t scroll(std::int32_t id, std::int32_t op, std::int32_t kind,
                             std::int32_t amount) {
    QvFuncArgs a{{id, op, kind, amount}};
    return qv_scroll(&a, 0).value;
  }

  // One pass of the text message: "y:text" of each text it drew.
  std::vector<std::string> message_pass() {
    tovi_sim::clear_text_log();
    qv_txtmsg(&ft_row_, 0);
    return drawn();
  }

  std::vector<std::string> field_pass() {
    tovi_sim::clear_text_log();
    data_field_read(&fields_[1], &field_row_);
    return drawn();
  }

  static std::vector<std::string> drawn() {
    std::vector<std::string> out;
    for (const auto& t : tovi_sim::text_log()) out.push_back(std::to_string(t.y) + ":" + t.bytes);
    return out;
  }

  using Texts = std::vector<std::string>;
  std::string message_;
  FtFileRow file_{};
  FieldParamRow ft_row_;
  FieldParamRow field_row_;
  DataField fields_[3]{};
  void* params_[3]{};
  std::int16_t cell_ = 0;
  FieldCtx ctx_{};
  std::optional<ShownGroup> group_;  // the group shows screen 0
};

std::vector<std::string> lines_from(int first, int count, int y, char letter = 'L') {
  std::vector<std::string> t;
  for (int i = first; i < first + count && i <= 25; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%d:%c%02d", y, letter, i);
    t.push_back(line);
    y += 16;
  }
  return t;
}

TEST_F(TextScrollTest, AMessageMovesByLinesAndPagesAndOnlyAMoveDrawsIt) {
  ASSERT_EQ(message_pass(), lines_from(1, 10, 100));
  EXPECT_EQ(message_pass(), Texts{});  // nothing moved
  // The node reads the part's state on first use.
  EXPECT_EQ(scroll(kPartId, 2, 11, 0), 25);
  EXPECT_EQ(scroll(kPartId, 2, 12, 0), 10);
  EXPECT_EQ(scroll(kPartId, 2, 1, 0), 3);
  const struct {
    std::int32_t op, kind, amount;
    int first;       // first line shown after the pass, 0: nothing drawn
    int position;    // position read back
    int page;
  } steps[] = {
      {0, 1, 1, 2, 2, 1},      // one line down
      {0, 1, 1, 3, 3, 1},
      {1, 0, 3, 21, 21, 3},    // page 3: line 21
      {0, 0, 1, 0, 21, 3},     // the last page is shown: further is ignored
      {0, 1, -4, 17, 17, 2},
      {1, 1, 99, 0, 17, 2},    // the last page is still shown
      {0, 0, -9, 1, 1, 1},     // limited to the first line
      {1, 1, 1, 0, 1, 1},      // already there: nothing moves
      {1, 0, 2, 11, 11, 2},
      {1, 1, 99, 25, 25, 3},   // limited to the last line
      // Amounts whose line lies past the 32-bit range: the first line, or
      // the last one.
      {0, 0, INT32_MIN, 1, 1, 1},
      {0, 0, INT32_MAX, 25, 25, 3},
      {1, 0, INT32_MIN, 1, 1, 1},
      {0, 1, INT32_MAX, 25, 25, 3},
      {0, 1, INT32_MIN, 1, 1, 1},
      {1, 0, INT32_MAX, 25, 25, 3},
  };
  int n = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(scroll(kPartId, s.op, s.kind, s.amount), 0);
    EXPECT_EQ(message_pass(), s.first == 0 ? Texts{} : lines_from(s.first, 10, 100));
    EXPECT_EQ(scroll(kPartId, 2, 10, 0), s.position);
    EXPECT_EQ(scroll(kPartId, 2, 0, 0), s.page);
    EXPECT_EQ(message_pass(), Texts{});
  }
  // A new message starts at its first line again.
  ft_row_.ft.values10[kFtConstantValue] = 0;
  EXPECT_EQ(message_pass(), Texts{});
  EXPECT_EQ(scroll(kPartId, 2, 11, 0), 0);
  ft_row_.ft.values10[kFtConstantValue] = 5;
  EXPECT_EQ(message_pass(), lines_from(1, 10, 100));
  EXPECT_EQ(scroll(kPartId, 2, 10, 0), 1);
}

// What a scrolled message shows after a pass with one change, when its
// file row now holds another text: a change that reads the text again
// shows the new text from its first line; the others keep the counted text
// at the shown line.
TEST_F(TextScrollTest, AScrolledMessageReadsItsTextAgainOnlyForChangesThatNeedIt) {
  enum Change { kFirstDraw, kFirstDrawNewLanguage, kPropertyChange, kReload, kFirstDrawReload,
                kNewState };
  const struct {
    const char* name;
    Change change;
    bool reread;
  } cases[] = {
      {"first draw in the same language", kFirstDraw, false},
      {"first draw in a new language", kFirstDrawNewLanguage, true},
      {"property change", kPropertyChange, true},
      {"reload", kReload, true},
      {"reload on a first draw", kFirstDrawReload, true},
      {"new display state", kNewState, false},
  };
  const auto language = static_cast<std::uint8_t>(get_now_idx());
  ft_row_.ft.field = &fields_[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install_container(ContainerBuilder().member("pmcinfo.txt", "R 0 1999\n")
                          .member("TMSG001.TXT", message_)
                          .bytes());
    file_.shown = -1;
    ScreenList[0].load_language = language;
    ASSERT_EQ(message_pass(), lines_from(1, 10, 100));
    ASSERT_EQ(scroll(kPartId, 1, 1, 11), 0);
    ASSERT_EQ(message_pass(), lines_from(11, 10, 100));
    install_container(ContainerBuilder().member("pmcinfo.txt", "R 0 1999\n")
                          .member("TMSG001.TXT", long_message('M'))
                          .bytes());
    if (c.change == kFirstDraw || c.change == kFirstDrawNewLanguage || c.change == kFirstDrawReload) {
      DynFlg[0] = 0;
    }
    if (c.change == kFirstDrawNewLanguage) ScreenList[0].load_language = language + 1;
    if (c.change == kPropertyChange) fields_[0].redraw = 1;
    if (c.change == kReload || c.change == kFirstDrawReload) ft_row_.ft.file_flag = kFtReload;
    if (c.change == kNewState) ft_row_.ft.highlight = 1;
    EXPECT_EQ(message_pass(), c.reread ? lines_from(1, 10, 100, 'M') : lines_from(11, 10, 100));
    EXPECT_EQ(scroll(kPartId, 2, 10, 0), c.reread ? 1 : 11);
    DynFlg[0] = 1;
    ft_row_.ft.highlight = 0;
    EXPECT_EQ(message_pass(), Texts{});
  }
}

TEST_F(TextScrollTest, AMovedMessageRedrawsOnlyItsOwnBox) {
  ASSERT_EQ(message_pass(), lines_from(1, 10, 100));
  // Marks around the box; the move repaints the box alone.
  fill_box(190, 90, 369, 99, 9);
  fill_box(190, 260, 369, 269, 9);
  fill_box(360, 100, 369, 259, 9);
  EXPECT_EQ(scroll(kPartId, 0, 0, 1), 0);
  EXPECT_EQ(message_pass(), lines_from(11, 10, 100));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{195, 95}, {300, 265}, {365, 180}}) {
    EXPECT_EQ(tovi_sim::pixel(0, x, y), 9) << x << "," << y;
  }
}

TEST_F(TextScrollTest, AScrollableStringFieldShowsItsTextFromTheFirstShownLine) {
  DynFlg[0] = 0;
  ASSERT_EQ(field_pass(), (Texts{"300:AAAA", "316:BBBB"}));
  DynFlg[0] = 1;
  EXPECT_EQ(scroll(kFieldNumber, 2, 11, 0), 5);
  EXPECT_EQ(scroll(kFieldNumber, 2, 1, 0), 3);
  EXPECT_EQ(scroll(kFieldNumber, 0, 0, 1), 0);
  EXPECT_EQ(field_pass(), (Texts{"300:CCCC", "316:DDDD"}));
  EXPECT_EQ(field_pass(), Texts{});
  EXPECT_EQ(scroll(kFieldNumber, 2, 10, 0), 3);
  EXPECT_EQ(scroll(kFieldNumber, 0, 1, 2), 0);
  EXPECT_EQ(field_pass(), (Texts{"300:EEEE", "316:    "}));
  EXPECT_EQ(scroll(kFieldNumber, 2, 0, 0), 3);
}

TEST_F(TextScrollTest, BadCallsShowTheirBox) {
  // A part of a loaded screen that the group does not show is not found.
  group_->show(0, 1);
  errbox_lines = ErrBoxLines{};
  EXPECT_EQ(scroll(kPartId, 2, 10, 0), -1);
  EXPECT_STREQ(errbox_lines.line[1], "  Return Value= 110");
  group_->show(0, 0);
  const struct {
    std::int32_t id, op, kind;
    const char* call;
    const char* code;
  } cases[] = {
      {0, 0, 0, "scroll[0_0_0_1]", "  Return Value= 111"},
      {99, 0, 0, "scroll[99_0_0_1]", "  Return Value= 110"},
      {kPartId, 0, 5, "scroll[7_0_5_1]", "  Return Value= 101"},
      {kPartId, 2, 13, "scroll[7_2_13_1]", "  Return Value= 101"},
      {kPartId, 3, 0, "scroll[7_3_0_1]", "  Return Value= 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    errbox_lines = ErrBoxLines{};
    EXPECT_EQ(scroll(c.id, c.op, c.kind, 1), -1);
    EXPECT_STREQ(errbox_lines.line[0], c.call);
    EXPECT_STREQ(errbox_lines.line[1], c.code);
  }
  // An unknown id while the screen is still being drawn gives 0, no box.
  DynFlg[0] = 0;
  errbox_lines = ErrBoxLines{};
  EXPECT_EQ(scroll(99, 0, 0, 1), 0);
  EXPECT_EQ(errbox_lines.count, 0);
}

}  // namespace
