// The button and lamp state machine: which signal decides the state a part
// shows, when it is drawn again, the call texts with their hold-off, and the
// switched texts and attributes of data fields. Drawings are observed through
// recorded display lists (their entries log "<part> on" / "<part> off") and
// through the simulated display.
#include "parts/button_lamp.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "base/data_field_record.h"
#include "base/def_tables.h"
#include "base/drawing_rows.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/screen_lists.h"
#include "datafunc/var_names.h"
#include "loaders/crt_reader.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"
#include "support/disp_parts.h"
#include "support/screen_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Log = std::vector<std::string>;
using qvtest::call_log;

constexpr int kAreaR = 5;
using qvtest::kOffOtherwise;
using qvtest::kOnWhileBit0;
using qvtest::memory_signal;

// A drawing entry that fills the part's rectangle in a colour, so that pixel
// probes inside the part show its state.
struct FillArg {
  std::int16_t color;
  std::int16_t x1, y1, x2, y2;
};
int fill_rect(void* argument) {
  const auto* f = static_cast<const FillArg*>(argument);
  f__setcolor(f->color);
  f__rectangle(TOVI_GFILLINTERIOR, f->x1, f->y1, f->x2, f->y2);
  return 0;
}

class ButtonLampTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    qvtest::call_log_clear();
    touch_parts_changed = 0;
    focus_moved = 0;
    focus_move_tick = 0;
  }

  void TearDown() override {
    loop_records_reset();
    prop_rows_.clear();
    ScreenTablesTest::TearDown();
  }

  // A part named name of kind at (x, y), 40 x 20 dots, whose main signal is
  // the byte sig.
  DispPartRec& add_part(const char* name, std::int16_t kind, std::uint8_t* sig,
                        std::initializer_list<DispPartCond> conds = {kOnWhileBit0, kOffOtherwise},
                        std::int16_t x = -1, std::int16_t y = 0) {
    const auto at = static_cast<std::int16_t>(x < 0 ? 50 * d_.count : x);
    return d_.add(name, kind, memory_signal(sig), conds, at, y);
  }

  // One pass of the state machine; the drawings it ran.
  Log pass() {
    qvtest::call_log_clear();
    DispPartsList list = d_.list();
    EXPECT_EQ(update_touch_parts(&list, d_.edges), 0);
    EXPECT_EQ(current_disp_part(), nullptr);
    return call_log();
  }

  // A property row of the display parts of screen 0 for part p.
  PropRow& prop_row_for(DispPartRec& p) {
    PropRow& row = prop_rows_.emplace_back();
    row.id = p.id;
    prop_chg_prt[0].rows = &prop_rows_.front();
    prop_chg_prt[0].count = static_cast<std::uint16_t>(prop_rows_.size());
    p.prop_row = prop_chg_prt[0].count;
    return row;
  }

  void TearDownRows() { prop_chg_prt[0] = PropRowList{}; }

  qvtest::DispParts d_;
  PartEdge* edges_ = d_.edges;
  std::deque<PropRow> prop_rows_;
};

// ---- buttons ----

TEST_F(ButtonLampTest, PlainButtonIsDrawnOnceForEachChangeOfItsBit) {
  std::uint8_t bit = 0;
  add_part("B", 0, &bit);
  const struct {
    std::uint8_t value;
    Log drawn;
  } passes[] = {
      {0, {"B off"}}, {0, {}},        {1, {"B on"}}, {1, {}},
      {1, {}},        {0, {"B off"}}, {0, {}},       {3, {"B on"}},  // only the masked bit counts
      {2, {"B off"}},
  };
  int n = 0;
  for (const auto& p : passes) {
    SCOPED_TRACE(n++);
    bit = p.value;
    EXPECT_EQ(pass(), p.drawn);
  }
  EXPECT_EQ(touch_parts_changed, 1);
  EXPECT_EQ(d_.parts[0].shown_state, 1);
}

TEST_F(ButtonLampTest, ButtonBoundToAPmcBitShowsItsStateOnTheScreen) {
  std::uint8_t unused = 0;
  DispPartRec& b = add_part("B", 0, &unused, {kOnWhileBit0, kOffOtherwise}, 100, 60);
  b.signal = qvtest::pmc_signal(kAreaR, 100);
  // The views fill the part's rectangle: colour 2 on, colour 4 off.
  FillArg on{2, 100, 60, 139, 79};
  FillArg off{4, 100, 60, 139, 79};
  b.on_view = d_.lists.list_of({DisplayListEntry{fill_rect, &on, -1, 0, 0, b.id}});
  b.off_view = d_.lists.list_of({DisplayListEntry{fill_rect, &off, -1, 0, 0, b.id}});
  const struct {
    std::uint8_t pmc;
    int pixel;
    std::size_t fills;
  } steps[] = {{0x00, 4, 1}, {0x01, 2, 1}, {0x01, 2, 0}, {0xFE, 4, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.pmc));
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 100, s.pmc));
    tovi_sim::clear_draw_log();
    pass();
    std::size_t fills = 0;
    for (const auto& call : tovi_sim::draw_log()) fills += call.call == "_rectangle" ? 1 : 0;
    EXPECT_EQ(fills, s.fills);
    EXPECT_EQ(tovi_sim::pixel(0, 120, 70), s.pixel);
    EXPECT_EQ(tovi_sim::pixel(0, 99, 70), 0);  // nothing outside the part
  }
}

TEST_F(ButtonLampTest, OnlyThePartWhoseSignalChangedIsDrawnAgain) {
  std::uint8_t a = 0, b = 0, c = 1;
  add_part("A", 0, &a);
  add_part("B", 0, &b);
  add_part("C", 0, &c);
  EXPECT_EQ(pass(), (Log{"A off", "B off", "C on"}));
  EXPECT_EQ(pass(), Log{});
  b = 1;
  EXPECT_EQ(pass(), Log{"B on"});
  // A zero edge action forces a drawing although nothing changed.
  edges_[0].action = 0;
  EXPECT_EQ(pass(), Log{"A off"});
}

// Kinds 1 to 4: invert, enable and inhibit signals by mode, on the first pass.
struct SenseCase {
  const char* what;
  std::int16_t kind;
  std::uint8_t mode;
  bool with_enable;
  std::uint8_t control;  // bit 0 invert, bit 1 enable, bit 2 inhibit
  std::uint8_t signal;
  const char* drawn;  // "" nothing
};

TEST_F(ButtonLampTest, InvertEnableAndInhibitSignalsDecideByMode) {
  const SenseCase cases[] = {
      {"plain on", 0, 0, true, 0b001, 1, "P on"},
      {"kind 1 mode 0 inverted", 1, 0, true, 0b001, 1, "P off"},
      {"kind 1 mode 0 not inverted", 1, 0, true, 0b000, 1, "P on"},
      {"kind 1 without enable signal inverts in mode 2", 1, 2, false, 0b001, 1, "P off"},
      {"kind 1 mode 1 inverted skips", 1, 1, true, 0b001, 1, ""},
      {"kind 1 mode 1 inhibited skips", 1, 1, true, 0b100, 1, ""},
      {"kind 1 mode 1 free", 1, 1, true, 0b000, 1, "P on"},
      {"kind 3 mode 2 not enabled skips", 3, 2, true, 0b000, 1, ""},
      {"kind 3 mode 2 enabled", 3, 2, true, 0b010, 0, "P off"},
      {"kind 2 mode 0 ignores invert", 2, 0, true, 0b001, 1, "P on"},
      {"kind 2 mode 1 inhibited skips", 2, 1, true, 0b100, 1, ""},
      {"kind 2 mode 2 not enabled skips", 2, 2, true, 0b000, 1, ""},
      {"kind 4 mode 0 inhibited skips", 4, 0, true, 0b100, 1, ""},
      {"kind 4 mode 0 ignores enable", 4, 0, true, 0b000, 1, "P on"},
      {"kind 4 mode 1 not enabled skips", 4, 1, true, 0b000, 1, ""},
  };
  for (const SenseCase& c : cases) {
    SCOPED_TRACE(c.what);
    d_.count = 0;
    touch_parts_changed = 0;
    std::uint8_t signal = c.signal;
    std::uint8_t control = c.control;
    DispPartRec& p = add_part("P", c.kind, &signal);
    p.signal_mode = c.mode;
    p.invert_signal = {memory_signal(&control), 0};
    if (c.with_enable) p.enable_signal = {memory_signal(&control), 1};
    p.inhibit_signal = {memory_signal(&control), 2};
    const Log drawn = pass();
    EXPECT_EQ(drawn, c.drawn[0] == '\0' ? Log{} : Log{c.drawn});
  }
}

TEST_F(ButtonLampTest, PartOutsideItsPositionsIsNotDrawnButRecordedForLater) {
  std::uint8_t bit = 1;
  std::int16_t where = 2;
  DispPartRec& p = add_part("P", 0, &bit);
  p.pos_count = 2;
  d_.positions[0][1] = PartPos{200, 100};
  p.pos_source = memory_signal(reinterpret_cast<std::uint8_t*>(&where), 2);
  EXPECT_EQ(pass(), Log{});
  EXPECT_EQ(edges_[0].action, 1);  // the action-2 row records action 1
  where = 1;
  EXPECT_EQ(pass(), Log{"P on"});
  EXPECT_EQ(edges_[0].x, 200);
  EXPECT_EQ(edges_[0].action, 2);
  EXPECT_EQ(pass(), Log{});
}

TEST_F(ButtonLampTest, ChangedPropertyRowRedrawsThePartAndIsCleared) {
  std::uint8_t bit = 1;
  DispPartRec& p = add_part("P", 0, &bit);
  EXPECT_EQ(pass(), Log{"P on"});
  PropRow& row = prop_row_for(p);
  row.id.flags |= kPartChanged;
  EXPECT_EQ(pass(), Log{"P on"});
  EXPECT_EQ(row.id.flags & kPartChanged, 0);
  EXPECT_EQ(pass(), Log{});
  TearDownRows();
}

TEST_F(ButtonLampTest, PartsWithoutADrawingRoleAreNeverDrawn) {
  std::uint8_t bit = 1;
  const struct {
    int role;
    bool with_row;
    bool drawn;
  } cases[] = {{kRoleHidden, false, false},
               {kRoleGroupHidden, false, false},
               {kRoleStatic, false, false},
               {kRoleStatic, true, true},
               {kRoleNone, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    d_.count = 0;
    touch_parts_changed = 0;
    DispPartRec& p = add_part("P", 0, &bit);
    p.id.flags = static_cast<std::uint8_t>(c.role);
    if (c.with_row) prop_row_for(p);
    EXPECT_EQ(pass(), c.drawn ? Log{"P on"} : Log{});
    TearDownRows();
    prop_rows_.clear();
  }
}

TEST_F(ButtonLampTest, GroupPartTakesItsStateFromThePartAtItsPlace) {
  std::uint8_t q_bit = 0;
  std::uint8_t p_bit = 1;
  std::uint8_t group = 1;
  add_part("Q", kPartPlain, &q_bit, {kOnWhileBit0, kOffOtherwise}, 30, 40);
  DispPartRec& p = add_part("P", kPartGroup, &p_bit, {kOnWhileBit0, kOffOtherwise}, 30, 40);
  p.group_signal = {memory_signal(&group), 0};
  p.id.flags = kRoleGroupState;
  // The group bit is on: P shows the state of Q standing at its place.
  EXPECT_EQ(pass(), (Log{"Q off", "P off"}));
  EXPECT_EQ(p.group_state, 1);
  // The group bit goes off: the group state is cleared and P follows its own
  // signal again.
  group = 0;
  EXPECT_EQ(pass(), Log{"P on"});
  EXPECT_EQ(p.group_state, 0);
}

// ---- lamps ----

TEST_F(ButtonLampTest, LampIsDrawnAgainWhenItsColourSetChanges) {
  std::uint8_t value = 0x02;
  add_part("L", kPartLamp, &value, {{kCondTestBit, kCondOnSet | 0x7F, 2, 0}, kOffOtherwise});
  EXPECT_EQ(pass(), Log{"L on"});
  EXPECT_EQ(edges_[0].lamp_bits, 0x02);
  EXPECT_EQ(pass(), Log{});
  value = 0x06;  // the lowest set bit is the same: the same colour set
  EXPECT_EQ(pass(), Log{});
  value = 0x04;
  EXPECT_EQ(pass(), Log{"L on"});
  value = 0x00;
  EXPECT_EQ(pass(), Log{"L off"});
}

TEST_F(ButtonLampTest, LampFollowsItsSignalThroughOnAndOff) {
  std::uint8_t value = 0;
  add_part("L", kPartLamp, &value, {{kCondTestBit, kCondOnSet | 0x01, 2, 0}, kOffOtherwise});
  const struct {
    std::uint8_t value;
    Log drawn;
  } passes[] = {{0, {"L off"}}, {1, {"L on"}}, {1, {}}, {0, {"L off"}}, {1, {"L on"}}};
  for (const auto& p : passes) {
    value = p.value;
    EXPECT_EQ(pass(), p.drawn);
  }
}

TEST_F(ButtonLampTest, RangeLampChoosesTheColourSetOfItsValueRange) {
  install_container(ContainerBuilder().member("RNGCOLOR.TXT", "1\n3 0 10 20 30 0 0 0 0\n").bytes());
  ASSERT_EQ(rngcolor_read(), 0);
  set_color_set(0);
  std::int32_t value = 5;
  DispPartRec& p =
      d_.add("R", kPartRangeLamp, memory_signal(reinterpret_cast<std::uint8_t*>(&value), 4),
             {{kCondTestBit, kCondOnSet | 0x7F, 2, 0}, kOffOtherwise});
  p.data_type = 3;  // a signed 32-bit value
  p.range_row = 0;
  const struct {
    std::int32_t value;
    Log drawn;
    int colour_set;
  } passes[] = {
      {5, {"R off"}, 0},                      // below the first threshold
      {25, {"R on"}, 1},                      // two thresholds reached
      {29, {}, 1},        {30, {"R on"}, 2},  // the third: another colour set, drawn again
      {-7, {"R off"}, 2},
  };
  for (const auto& c : passes) {
    SCOPED_TRACE(c.value);
    value = c.value;
    EXPECT_EQ(pass(), c.drawn);
    EXPECT_EQ(cur_color_set(), c.colour_set);
  }
  install_container(ContainerBuilder().member("X", "").bytes());
  rngcolor_read();
  set_color_set(0);
}

TEST_F(ButtonLampTest, LowestBitIndexOfTheSevenColourBits) {
  const struct {
    std::uint8_t byte;
    int index;
  } cases[] = {{0x01, 0}, {0x06, 1}, {0x40, 6}, {0x80, 7}, {0x00, 7}, {0xC0, 6}};
  for (const auto& c : cases) EXPECT_EQ(lowest_bit_index(c.byte), c.index) << int(c.byte);
}

// ---- call texts ----

constexpr char kAnswersNonzero[] = "setproperty(99,0,0,0,0,0,0,0,0,0,0)";
constexpr char kAnswersZero[] = "dum_func()";

TEST_F(ButtonLampTest, FunctionButtonHoldsItsAnswerFor32TicksAfterAFocusMove) {
  std::uint8_t busy = 0;
  DispPartRec& p = add_part("F", kPartCallButton, &busy,
                            {{kCondTestBit, kCondOnSet | 0x01, 2, 0}, {kCondTestBit, 0x01, 1, 0}});
  std::strcpy(p.text, kAnswersNonzero);
  EXPECT_EQ(pass(), Log{"F on"});
  EXPECT_EQ(p.held_result, 1);

  // A focus move at tick t: the answer is held until t + 32.
  const std::uint32_t t = f_clock();
  focus_moved = 1;
  focus_move_tick = static_cast<std::int32_t>(t);
  std::strcpy(p.text, kAnswersZero);
  tovi_sim::set_clock(t + 32);
  edges_[0].action = 0;
  EXPECT_EQ(pass(), Log{"F on"});
  EXPECT_EQ(p.held_result, 1);
  EXPECT_EQ(focus_moved, 1);

  // At t + 33 the hold-off ends and the call text is asked again.
  tovi_sim::set_clock(t + 33);
  edges_[0].action = 0;
  EXPECT_EQ(pass(), Log{});
  EXPECT_EQ(p.held_result, 0);
  EXPECT_EQ(focus_moved, 0);
}

TEST_F(ButtonLampTest, FunctionButtonIsSkippedWhileItsSignalIsOn) {
  std::uint8_t busy = 1;
  DispPartRec& p = add_part("F", kPartCallButton, &busy,
                            {{kCondTestBit, kCondOnSet | 0x01, 2, 0}, {kCondTestBit, 0x01, 1, 0}});
  std::strcpy(p.text, kAnswersNonzero);
  EXPECT_EQ(pass(), Log{});
  busy = 0;
  EXPECT_EQ(pass(), Log{"F on"});
}

TEST_F(ButtonLampTest, CallTextTakesOverWhileItAnswersAndTheSignalIsOff) {
  std::uint8_t bit = 0;
  DispPartRec& p = add_part("P", kPartPlain, &bit);
  std::strcpy(p.text, kAnswersNonzero);
  EXPECT_EQ(pass(), Log{});
  EXPECT_EQ(p.held_result, 1);
  EXPECT_EQ(edges_[0].lamp_bits, 0);
  // The signal comes on: the call text no longer decides and the part is
  // drawn through its signal.
  bit = 1;
  EXPECT_EQ(pass(), Log{"P on"});
  EXPECT_EQ(edges_[0].lamp_bits, 1);
  EXPECT_EQ(pass(), Log{});
  // The call text answers 0: the signal decides again.
  bit = 0;
  std::strcpy(p.text, kAnswersZero);
  EXPECT_EQ(pass(), Log{"P off"});
  EXPECT_EQ(p.held_result, 0);
}

// ---- interlocks ----

TEST_F(ButtonLampTest, InterlockedPartsFollowTheirInterlock) {
  std::uint8_t bit = 1;
  std::uint8_t lock = 0x01;
  DispPartRec& p = add_part("P", 0, &bit);
  p.interlock = memory_signal(&lock);
  p.interlock_bit = 0;
  EXPECT_EQ(pass(), Log{});  // skipped while its interlock bit is on
  lock = 0;
  EXPECT_EQ(pass(), Log{"P on"});
}

TEST_F(ButtonLampTest, InterlockChangeForcesThePartsSharingItsSignalsToBeDrawn) {
  // An interlocked part shows its interlock; a neighbour shares its group
  // signal.
  std::uint8_t lock = 1;
  std::uint8_t group = 0;
  std::uint8_t other_bit = 0;
  DispPartRec& p = add_part("I", kPartInterlocked, &lock);
  p.interlock = memory_signal(&lock);
  p.interlock_bit = 0;
  p.group_signal = {memory_signal(&group), 3};
  DispPartRec& q = add_part("Q", 0, &other_bit);
  q.group_signal = {memory_signal(&group), 3};
  EXPECT_EQ(pass(), (Log{"I on", "Q off"}));
  EXPECT_EQ(pass(), Log{});
  lock = 0;  // released while I shows state 2
  EXPECT_EQ(pass(), (Log{"I off", "Q off"}));
  EXPECT_EQ(pass(), Log{});
  lock = 1;  // locked again while I shows state 1
  EXPECT_EQ(pass(), (Log{"I on", "Q off"}));
  EXPECT_EQ(pass(), Log{});
}

// ---- switched fields ----

// The field is a text field as the ".crt" reader makes it: its value cell is
// the slot of its text buffer (byte size + 1 bytes).
class SwitchedFieldTest : public ButtonLampTest {
 protected:
  void SetUp() override {
    ButtonLampTest::SetUp();
    slot_ = alloc_var_buffer("mfld[0]", 7);
    ASSERT_NE(slot_, nullptr);
    buffer_ = slot_->data;
    fields_[0] = DataField{};
    fields_[0].value_cell = slot_;
    fields_[0].size = 6;
    fields_[0].color = 1;
    fields_[0].back_color = 2;
    fields_[1] = DataField{};
    ctx_.fields = fields_;
    ScreenList[op_scrn].field_ctx = &ctx_;
  }
  void TearDown() override {
    free_var_buffers();
    ButtonLampTest::TearDown();
  }

  // The text behind the slot; the slot itself must stay as it was made.
  const char* text() const {
    EXPECT_EQ(slot_->data, buffer_);
    EXPECT_EQ(slot_->size, 7u);
    return buffer_;
  }

  VarBuffer* slot_ = nullptr;
  const char* buffer_ = nullptr;
  DataField fields_[2];
  FieldCtx ctx_{};
};

TEST_F(SwitchedFieldTest, FirstFiringRowSetsTheTextCutToTheField) {
  std::uint8_t sig[2] = {0, 0};
  char on[] = "RUNNING";
  char off[] = "STOP";
  FieldStrCond conds[] = {{kCondTestBit, kCondOnSet | 0x01, on, 0}, {kCondTestAlways, 0, off, 0}};
  FieldStrRec rec{memory_signal(sig, 2), 0, slot_, 2, conds, 0};
  FieldStrList list{1, &rec};
  field_str_update(&list);
  EXPECT_STREQ(text(), "STOP");
  sig[0] = 1;
  field_str_update(&list);
  EXPECT_STREQ(text(), "RUNNI");  // five characters and the terminator
  EXPECT_EQ(text()[6], '\0');
}

TEST_F(SwitchedFieldTest, AttributeRowsHideOrRecolourTheField) {
  std::uint8_t sig[2] = {0, 0};
  FieldAttrCond conds[] = {{kCondTestAlways, 0, 3, 9, 9},  // another action: passed over
                           {kCondTestBit, 0x01, 1, 0, 0},  // bit 0 off: hide
                           {kCondTestAlways, 0, 2, 5, 6}};
  FieldAttrRec rec{memory_signal(sig, 2), 0, slot_, 3, conds};
  FieldAttrList list{1, &rec};
  field_attr_update(&list);
  EXPECT_NE(fields_[0].attr & kFieldHidden, 0);
  EXPECT_EQ(fields_[0].color, 1);
  sig[0] = 1;
  field_attr_update(&list);
  EXPECT_EQ(fields_[0].attr & kFieldHidden, 0);
  EXPECT_EQ(fields_[0].color, 5);
  EXPECT_EQ(fields_[0].back_color, 6);
}

// A group of two member screens, each with one field; the screen loaded last
// is the second. Every field service acts on the fields of the operated
// screen, whichever member that is, and leaves the other member's alone.
class MemberFieldsTest : public ButtonLampTest {
 protected:
  static constexpr int kMembers = 2;

  void SetUp() override {
    ButtonLampTest::SetUp();
    for (int s = 0; s < kMembers; ++s) {
      slot_[s] = alloc_var_buffer(s == 0 ? "mfld[0]" : "mfld[1]", 7);
      ASSERT_NE(slot_[s], nullptr);
    }
    fields_reset();
  }
  void TearDown() override {
    load_field_ctx = nullptr;
    free_var_buffers();
    ButtonLampTest::TearDown();
  }

  // Each member's field is a text field whose value cell is the slot of its
  // text buffer, as the ".crt" reader makes it.
  void fields_reset() {
    for (int s = 0; s < kMembers; ++s) {
      std::memset(slot_[s]->data, 0, slot_[s]->size);
      fields_[s][0] = DataField{};
      fields_[s][0].value_cell = slot_[s];
      fields_[s][0].size = 6;
      fields_[s][0].color = kOwnColor;
      fields_[s][0].back_color = kOwnColor;
      fields_[s][1] = DataField{};
      ctx_[s].fields = fields_[s];
      ScreenList[s].field_ctx = &ctx_[s];
    }
    load_field_ctx = &ctx_[kMembers - 1];
  }

  // True when the field of member s shows no trace of a service.
  bool untouched(int s) const {
    const DataField& f = fields_[s][0];
    return f.color == kOwnColor && f.back_color == kOwnColor && f.attr == 0 &&
           slot_[s]->data[0] == 0;
  }

  static constexpr std::uint8_t kOwnColor = 1;
  VarBuffer* slot_[kMembers] = {};
  DataField fields_[kMembers][2];
  FieldCtx ctx_[kMembers]{};
};

// One field service applied to the field of member s; what it changes.
struct MemberFieldCase {
  const char* what;
  void (*apply)(void* key);
  bool (*changed)(const DataField& field, const char* text);
};
void PrintTo(const MemberFieldCase& c, std::ostream* os) { *os << c.what; }

class MemberFieldServiceTest : public MemberFieldsTest,
                               public ::testing::WithParamInterface<MemberFieldCase> {};

TEST_P(MemberFieldServiceTest, ActsOnTheOperatedMember) {
  const MemberFieldCase& c = GetParam();
  for (int s = 0; s < kMembers; ++s) {
    SCOPED_TRACE(s);
    fields_reset();
    op_scrn = s;
    c.apply(slot_[s]);
    EXPECT_TRUE(c.changed(fields_[s][0], slot_[s]->data));
    EXPECT_TRUE(untouched(1 - s));
  }
}

std::uint8_t always_fires[2] = {0, 0};

INSTANTIATE_TEST_SUITE_P(
    Services, MemberFieldServiceTest,
    ::testing::Values(
        MemberFieldCase{"data_field_show",
                        [](void* key) { EXPECT_EQ(data_field_show(key, 0, 0), 0); },
                        [](const DataField& f, const char*) { return f.attr == kFieldHidden; }},
        MemberFieldCase{
            "data_field_set_attr",
            [](void* key) { EXPECT_EQ(data_field_set_attr(key, 0, /*colour*/ 0, 9), 1); },
            [](const DataField& f, const char*) { return f.color == 9; }},
        MemberFieldCase{
            "switched text",
            [](void* key) {
              char on[] = "RUN";
              FieldStrCond conds[] = {{kCondTestAlways, 0, on, 0}};
              FieldStrRec rec{memory_signal(always_fires, 2), 0, key, 1, conds, 0};
              FieldStrList list{1, &rec};
              field_str_update(&list);
            },
            [](const DataField&, const char* text) { return std::strcmp(text, "RUN") == 0; }},
        MemberFieldCase{
            "switched attribute",
            [](void* key) {
              FieldAttrCond conds[] = {{kCondTestAlways, 0, 2, 5, 6}};
              FieldAttrRec rec{memory_signal(always_fires, 2), 0, key, 1, conds};
              FieldAttrList list{1, &rec};
              field_attr_update(&list);
            },
            [](const DataField& f, const char*) { return f.color == 5 && f.back_color == 6; }},
        MemberFieldCase{"field colours of a drawing (Z)",
                        [](void*) {
                          CrtCrdRow row{};
                          row.field_color = {7, 8, 0, 0};
                          field_colour_cmd(&row);
                        },
                        [](const DataField& f, const char*) {
                          return f.color == 7 && f.back_color == 8 && f.redraw == 1;
                        }},
        MemberFieldCase{"field_highlight",
                        [](void*) {
                          DispPartRec part{};
                          part.option2 = 0;
                          part.hilite_color = 3;
                          part.hilite_back = 4;
                          EXPECT_EQ(field_highlight(&part, 1), 1);
                        },
                        [](const DataField& f, const char*) {
                          return f.color == 3 && f.back_color == 4 && f.redraw == 1;
                        }}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
      }
      return name;
    });

}  // namespace
