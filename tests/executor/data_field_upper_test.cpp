// Data display fields: the text of every data type and display format
// (signs, decimals, pads, overflow fill, hidden fields), and the refresh pass
// that redraws a field only when its value changed, every field on a first
// draw, never while its inhibit signal is on.
#include "parts/data_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/field_param_rows.h"
#include "base/keyin_records.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/reader_frame.h"
#include "datafunc/var_names.h"
#include "executor/group_lookup_internal.h"
#include "executor/keyin_internal.h"
#include "support/screen_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaD = 9;

// A field and a value as a case gives them: the value is converted to the
// width the data type hands in.
struct TextCase {
  int type;
  int decimals;
  int size;
  int kind;
  int format;
  int attr;
  double value;
  const char* text;
};

std::string text_of(int type, int decimals, int size, int kind, int format, int attr,
                    double value, const char* text = nullptr) {
  DataField f{};
  f.data_type = static_cast<std::uint8_t>(type);
  f.decimals = static_cast<std::int16_t>(decimals);
  f.size = static_cast<std::uint8_t>(size);
  f.char_kind = static_cast<std::int16_t>(kind);
  f.option = static_cast<std::uint8_t>(format);
  f.attr = static_cast<std::uint8_t>(attr);
  alignas(8) unsigned char cell[8] = {};
  const auto store = [&](auto v) { std::memcpy(cell, &v, sizeof v); };
  switch (type) {
    case 1: store(static_cast<std::int16_t>(value)); break;
    case 2: store(static_cast<std::uint16_t>(value)); break;
    case 3: case 5: case 7: store(static_cast<std::int32_t>(value)); break;
    case 4: case 6: store(static_cast<std::uint32_t>(value)); break;
    case 9: store(static_cast<std::int8_t>(value)); break;
    case 10: store(static_cast<std::uint8_t>(value)); break;
    case 12: case 13: store(value); break;
    default: break;
  }
  const void* handed = (type == 8 || type == 11) ? static_cast<const void*>(text) : cell;
  if (number_text(&f, handed, nullptr) != 0) return "<none>";
  return field_text;
}

class FieldTextTest : public ::testing::Test {
 protected:
  void TearDown() override {
    qvfunc_err_flag = 0;
    reader_frame_reset();
  }
};

TEST_F(FieldTextTest, NumbersByTypeDecimalsWidthAndFlags) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const TextCase cases[] = {
      // Signs, decimals and pads.
      {5, 2, 6, 0, 0, 0, -1234, "-12.34"},
      {5, 2, 8, 0, 0, 1, -1234, "  -12.34"},
      {5, 2, 8, 0, 0, 0, -1234, "-0012.34"},
      {5, 2, 8, 0, 0, 2, -1234, "-12.34  "},
      {5, 0, 4, 0, 0, 1, 5, "  5."},
      {5, -1, 4, 0, 0, 1, 5, "   5"},
      {5, 2, 4, 0, 0, 1, 5, "0.05"},
      {5, 2, 3, 0, 0, 1, 5, ".05"},
      {5, 2, 5, 0, 0, 1, -5, "-0.05"},
      {5, 2, 4, 0, 0, 1, -5, "-.05"},
      {5, 2, 5, 0, 0, 1, 0, " 0.00"},
      {7, 1, 5, 0, 0, 1, 123, " 12.3"},
      {7, 1, 5, 0, 2, 1, 123, " 12.3"},  // type 7 is always decimal
      // Overflow fill: "*", or "." in character kind 3.
      {5, -1, 3, 0, 0, 0, 12345, "***"},
      {5, -1, 9, 3, 0, 0, 12345, "..."},
      {5, -1, 10, 1, 0, 0, 123456, "*****"},  // kind 1: two bytes a character
      {5, 2, 4, 0, 0, 1, -1234, "****"},
      // Decimals far beyond the width: the fill, nothing written past it.
      {5, 32767, 8, 0, 0, 1, 5, "********"},
      {12, 32767, 8, 0, 0, 1, 1.5, "********"},
      // Largest and smallest of each type.
      {1, -1, 6, 0, 0, 0, 32767, "032767"},
      {1, -1, 6, 0, 0, 0, -32768, "-32768"},
      {1, -1, 5, 0, 0, 0, -32768, "*****"},
      {2, -1, 5, 0, 0, 0, 65535, "65535"},
      {3, -1, 10, 0, 0, 0, 2147483647, "2147483647"},
      {3, -1, 11, 0, 0, 0, -2147483648.0, "-2147483648"},
      {5, -1, 10, 0, 0, 0, -2147483648.0, "**********"},
      {4, -1, 10, 0, 0, 1, 4294967295.0, "4294967295"},
      {6, -1, 10, 0, 0, 1, 4294967295.0, "4294967295"},
      {9, -1, 4, 0, 0, 1, -128, "-128"},
      {9, -1, 4, 0, 0, 1, 127, " 127"},
      {10, -1, 3, 0, 0, 1, 255, "255"},
      {12, 0, 10, 0, 0, 1, 1e38, "**********"},
      {13, 0, 10, 0, 0, 1, -1e300, "**********"},
      {13, 3, 20, 0, 0, 1, 1e10, "     10000000000.000"},
      {2, -1, 5, 0, 0, 0, 0, "00000"},
      {4, 2, 5, 0, 0, 1, 0, " 0.00"},
      {6, -1, 9, 0, 0, 0, 4294967295.0, "*********"},
      {10, -1, 3, 0, 0, 0, 0, "000"},
      {7, -1, 11, 0, 0, 1, 2147483647, " 2147483647"},
      {7, 3, 12, 0, 0, 1, -2147483647, "-2147483.647"},
      {12, 2, 8, 0, 0, 1, std::numeric_limits<double>::max(), "********"},
      {13, 2, 8, 0, 0, 1, std::numeric_limits<double>::denorm_min(), "    0.00"},
      {13, -1, 12, 0, 5, 1, std::numeric_limits<double>::lowest(), "************"},
      {13, -1, 25, 0, 5, 1, std::numeric_limits<double>::lowest(), "    -1.7976931348623e+308"},
      // Doubles: the sign, negative zero, NaN and infinities.
      {12, 2, 8, 0, 0, 1, -3.14159, "   -3.14"},
      {12, 2, 8, 0, 0, 0, -3.14159, "-0003.14"},
      {12, 2, 6, 0, 0, 1, -0.0, "  0.00"},
      {12, 2, 6, 0, 0, 1, -0.001, "  0.00"},
      {12, 2, 6, 0, 0, 0, -0.001, "000.00"},
      {13, -1, 4, 0, 5, 1, -0.0, "   0"},
      {12, 2, 6, 0, 0, 1, kNaN, "******"},
      {13, 2, 6, 0, 0, 1, std::numeric_limits<double>::infinity(), "******"},
      {12, 2, 6, 0, 5, 1, kNaN, "******"},
      // Base 2: the last w digits.
      {1, -1, 4, 0, 1, 0, 5, "0101"},
      {1, -1, 16, 0, 1, 0, 5, "0000000000000101"},
      {9, -1, 10, 0, 1, 0, -1, "  11111111"},
      {12, -1, 4, 0, 1, 0, 5, "   E"},
      // Hexadecimal, and nibbles as 0x30 + nibble.
      {1, -1, 4, 0, 2, 0, -1, "FFFF"},
      {9, -1, 2, 0, 2, 0, -1, "FF"},
      {5, -1, 8, 0, 2, 0, -1, "FFFFFFFF"},
      {5, -1, 4, 0, 2, 0, 255, "00FF"},
      {5, -1, 4, 0, 2, 1, 255, "  FF"},
      {10, -1, 2, 0, 3, 0, 0xAB, ":;"},
      // One character.
      {10, -1, 1, 0, 4, 0, 7, "7"},
      {10, -1, 2, 0, 4, 0, 65, " A"},
      // Floating point.
      {12, -1, 10, 0, 5, 1, 1.5, "       1.5"},
      {12, -1, 10, 0, 5, 1, 100000000, "     1e+08"},
      {12, -1, 20, 1, 5, 1, 100000000, "     1E+08"},
      {13, -1, 16, 0, 5, 1, -2.5, "            -2.5"},
      {13, -1, 16, 0, 5, 1, 1.0 / 3, "0.33333333333333"},
      {5, -1, 4, 0, 5, 1, 1, "****"},
      // Hidden fields are blank, the fill attribute shows fill characters.
      {5, 2, 6, 0, 0, 0x80, -1234, "      "},
      {5, 2, 6, 0, 0, 0x20, -1234, "******"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " decimals " << c.decimals
                                    << " size " << c.size << " kind " << c.kind << " format "
                                    << c.format << " attr " << c.attr << " value " << c.value);
    EXPECT_EQ(text_of(c.type, c.decimals, c.size, c.kind, c.format, c.attr, c.value), c.text);
  }
}

TEST_F(FieldTextTest, TextsAlignAndOverflow) {
  EXPECT_EQ(text_of(8, -1, 6, 0, 0, 0, 0, "AB"), "    AB");
  EXPECT_EQ(text_of(8, -1, 6, 0, 0, 2, 0, "AB"), "AB    ");
  EXPECT_EQ(text_of(8, -1, 6, 0, 0, 0, 0, nullptr), "      ");
  EXPECT_EQ(text_of(8, -1, 6, 0, 0, 0, 0, "ABCDEFGH"), "******");
  // Data type 0 only calls its function: no text.
  EXPECT_EQ(text_of(0, -1, 6, 0, 0, 0, 0, "AB"), "<none>");
  // A text reader that asks for dashes: every position.
  text_layout_flags = kLayoutDashes;
  EXPECT_EQ(text_of(8, -1, 6, 0, 0, 0, 0, "AB"), "------");
  text_layout_flags = 0;
  // A failed QV function shows the fill.
  qvfunc_err_flag = 1;
  EXPECT_EQ(text_of(5, -1, 4, 0, 0, 0, 12), "****");
}

// No value of any type in any format gives a text longer or shorter than the
// field's width.
TEST_F(FieldTextTest, RandomValuesFitEveryFormat) {
  std::mt19937_64 rng(24);
  const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
  std::uniform_int_distribution<std::int64_t> bits(std::numeric_limits<std::int64_t>::min(),
                                                   std::numeric_limits<std::int64_t>::max());
  int checked = 0;
  for (int type : types) {
    for (int format = 0; format <= 5; ++format) {
      for (int kind = -1; kind <= 4; ++kind) {
        for (int attr : {0, 1, 2, 0x20, 0x80}) {
          for (int i = 0; i < 40; ++i) {
            const int size = static_cast<int>(rng() % 64);
            const int decimals = static_cast<int>(rng() % 12) - 1;
            std::int64_t raw = bits(rng);
            double value;
            if (type == 12 || type == 13) {
              std::memcpy(&value, &raw, sizeof value);
              if (i % 2 == 0) value = static_cast<double>(raw % 100000000) / 1000.0;
            } else {
              value = static_cast<double>(static_cast<std::int32_t>(raw) >> (rng() % 31));
            }
            std::string text(rng() % 30, ' ');
            for (char& c : text) c = static_cast<char>(' ' + rng() % 95);
            const std::string t =
                text_of(type, decimals, size, kind, format, attr, value, text.c_str());
            const int w = kind == 1 || kind == 2 ? size / 2 : kind == 3 ? size / 3 : size;
            ASSERT_EQ(static_cast<int>(t.size()), w)
                << "type " << type << " format " << format << " kind " << kind << " attr "
                << attr << " size " << size << " decimals " << decimals << " value " << value
                << " text \"" << t << "\"";
            ++checked;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

// ---- the refresh pass ----

// A reader of a number; a negative one stands for a failed read.
QvResult counter_source(void* args, int /*second*/) {
  QvResult r;
  r.value = *static_cast<std::int32_t*>(args);
  if (r.value < 0) qvfunc_err_flag = 1;
  return r;
}

// A program-list reader: its text, with the two-part line request.
QvResult two_part_source(void* args, int /*second*/) {
  text_layout_flags = kLayoutTwoPart;
  QvResult r;
  r.text = static_cast<const char*>(args);
  return r;
}

// A reader of a CNC text: 16-bit codes, their count reported.
struct CncCodes {
  std::vector<std::uint16_t> codes;
};
QvResult cnc_codes_source(void* args, int /*second*/) {
  const auto* c = static_cast<const CncCodes*>(args);
  cnvncmsg.str_mode = 2;
  cnvncmsg.field_value = static_cast<std::int32_t>(c->codes.size());
  QvResult r;
  r.text = reinterpret_cast<const char*>(c->codes.data());
  return r;
}

class FieldRefreshTest : public ScreenTablesTest {
 protected:
  static constexpr int kFields = 3;

  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    for (int i = 0; i < kFields; ++i) {
      DataField& f = fields_[i];
      f = DataField{};
      f.value_cell = &words_[i];
      f.var = SignalLocation::memory(&words_[i], sizeof words_[i]);
      f.var_kind = kVarMemory;
      f.data_type = 1;
      f.decimals = -1;
      f.size = 5;
      f.attr = 1;
      f.x = 100;
      f.y = static_cast<std::int16_t>(20 * i);
      f.color = 7;
      words_[i] = static_cast<std::int16_t>(10 + i);
      params_[i] = nullptr;
    }
    fields_[kFields] = DataField{};
    ctx_.fields = fields_;
    ScreenList[op_scrn].field_ctx = &ctx_;
    ScreenList[op_scrn].field_params = params_;
    DynFlg[op_scrn] = 0;
    kept_qvprm_ = Qvprmcntl[kQvprmStartupTrace];
  }

  void TearDown() override {
    for (DataField& f : fields_) {
      if (f.kept_text_owned != 0) f_free(f.kept_text);
    }
    ScreenList[op_scrn].field_ctx = nullptr;
    ScreenList[op_scrn].field_params = nullptr;
    field_cursor_forget(&ctx_);
    cur_data_field = nullptr;
    scrn_ready = {};
    loop_records_reset();
    Qvprmcntl[kQvprmStartupTrace] = kept_qvprm_;
    qvfunc_err_flag = 0;
    tovi_sim::cnc_set_macro(1, 500, tovi_sim::cnc_vacant());
    ScreenTablesTest::TearDown();
  }

  // One pass; the texts it drew, "y:text" each.
  std::vector<std::string> pass() {
    tovi_sim::clear_text_log();
    refresh_data_fields();
    std::vector<std::string> out;
    for (const auto& d : tovi_sim::text_log()) {
      out.push_back(std::to_string(d.y) + ":" + tovi_sim::text_utf8(d));
    }
    return out;
  }

  using Texts = std::vector<std::string>;
  DataField fields_[kFields + 1];
  std::int16_t words_[kFields];
  void* params_[kFields + 1];
  FieldCtx ctx_{};
  std::uint8_t kept_qvprm_ = 0;
};

TEST_F(FieldRefreshTest, FirstDrawShowsEveryFieldThenOnlyChangedOnes) {
  EXPECT_EQ(pass(), (Texts{"0:   10", "20:   11", "40:   12"}));
  DynFlg[op_scrn] = 1;
  EXPECT_EQ(pass(), Texts{});
  words_[1] = -7;
  EXPECT_EQ(pass(), Texts{"20:   -7"});
  EXPECT_EQ(pass(), Texts{});
  // A screen change draws every field afresh, changed or not.
  DynFlg[op_scrn] = 0;
  EXPECT_EQ(pass(), (Texts{"0:   10", "20:   -7", "40:   12"}));
  EXPECT_EQ(cur_data_field, nullptr);
}

// A waiting touch stops the pass before its next field; the fields left
// are drawn by a later pass.
TEST_F(FieldRefreshTest, WaitingTouchStopsThePass) {
  const TouchPoll kept = touch_poll;
  touch_poll = {kTouchPollActive, 1, 0, f_clock()};
  EXPECT_EQ(pass(), Texts{});
  EXPECT_EQ(cur_data_field, nullptr);
  touch_poll.pending = 0;
  EXPECT_EQ(pass(), (Texts{"0:   10", "20:   11", "40:   12"}));
  touch_poll = kept;
}

TEST_F(FieldRefreshTest, HiddenAndNoValueShowBlanksOnce) {
  pass();
  DynFlg[op_scrn] = 1;
  fields_[0].attr |= kFieldHidden;
  fields_[2].no_value = 1;
  EXPECT_EQ(pass(), (Texts{"0:     ", "40:     "}));
  words_[0] = 99;  // a hidden field does not follow its value
  EXPECT_EQ(pass(), Texts{});
  fields_[0].attr &= static_cast<std::uint8_t>(~kFieldHidden);
  EXPECT_EQ(pass(), Texts{"0:   99"});
}

TEST_F(FieldRefreshTest, InhibitedFieldIsDrawnWhenTheSignalGoesOff) {
  std::uint8_t inhibit = 1;
  fields_[1].enable.location = SignalLocation::memory(&inhibit, 1);
  fields_[1].enable.flags = kVarMemory;
  fields_[1].enable.mask = 1;
  EXPECT_EQ(pass(), (Texts{"0:   10", "40:   12"}));
  DynFlg[op_scrn] = 1;
  words_[1] = 5;
  EXPECT_EQ(pass(), Texts{});
  inhibit = 0;
  EXPECT_EQ(pass(), Texts{"20:    5"});
  EXPECT_EQ(pass(), Texts{});
}

TEST_F(FieldRefreshTest, FunctionFieldsRedrawOnChangeAndFillOnFailure) {
  std::int32_t source = 42;
  DataField& f = fields_[2];
  f.field_class = kFieldReadDrawn;
  f.data_type = 5;
  f.reader = counter_source;
  params_[2] = &source;
  EXPECT_EQ(pass(), (Texts{"0:   10", "20:   11", "40:   42"}));
  DynFlg[op_scrn] = 1;
  EXPECT_EQ(pass(), Texts{});
  source = 43;
  EXPECT_EQ(pass(), Texts{"40:   43"});
  // Only read: class 2 draws nothing.
  f.field_class = kFieldRead;
  source = 44;
  EXPECT_EQ(pass(), Texts{});
  // A failed read shows the fill on every pass it fails, and the value
  // again once it reads.
  f.field_class = kFieldReadDrawn;
  source = -1;
  EXPECT_EQ(pass(), Texts{"40:*****"});
  EXPECT_EQ(pass(), Texts{"40:*****"});
  source = 43;
  EXPECT_EQ(pass(), Texts{"40:   43"});
  EXPECT_EQ(pass(), Texts{});
}

TEST_F(FieldRefreshTest, SkipAndForcedRedraw) {
  pass();
  DynFlg[op_scrn] = 1;
  fields_[0].attr2 |= kFieldSkipRedraw;
  words_[0] = 1;
  EXPECT_EQ(pass(), Texts{});  // skipped once
  EXPECT_EQ(pass(), Texts{"0:    1"});
  fields_[2].attr2 |= kFieldRedrawForced;
  EXPECT_EQ(pass(), Texts{"40:   12"});
  EXPECT_EQ(fields_[2].attr2 & kFieldRedrawForced, 0);
  fields_[1].redraw = 2;  // a countdown draws on each of its passes
  EXPECT_EQ(pass(), Texts{"20:   11"});
  EXPECT_EQ(pass(), Texts{"20:   11"});
  EXPECT_EQ(pass(), Texts{});
}

// A value that comes back to what was shown before a countdown draw is still
// drawn: the countdown's draws are what the change test compares with.
TEST_F(FieldRefreshTest, CountdownDrawsAreRemembered) {
  pass();
  DynFlg[op_scrn] = 1;
  words_[0] = 20;
  fields_[0].redraw = 1;
  EXPECT_EQ(pass(), Texts{"0:   20"});
  words_[0] = 10;
  EXPECT_EQ(pass(), Texts{"0:   10"});
}

// A field that watches its decimals redraws when they change; one that does
// not keeps its text until its value changes.
TEST_F(FieldRefreshTest, WatchedDecimalsRedrawTheField) {
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "not watched");
    DataField& f = fields_[0];
    f.decimals = -1;
    f.attr = static_cast<std::uint8_t>(watched ? 1 | kFieldDecimalsSet : 1);
    DynFlg[op_scrn] = 0;
    pass();
    DynFlg[op_scrn] = 1;
    f.decimals = 1;
    EXPECT_EQ(pass(), watched ? Texts{"0:  1.0"} : Texts{});
    EXPECT_EQ(pass(), Texts{});
  }
}

// A field whose linked field waits for its last countdown draw is drawn in
// its place, in the back colour it was last drawn with, without taking its
// unchanged value as new.
TEST_F(FieldRefreshTest, LinkedFieldsPendingRedrawDrawsTheField) {
  DataField& f = fields_[0];
  f.linked = &fields_[2];
  pass();
  DynFlg[op_scrn] = 1;
  f.back_color = 3;  // a colour command changed it since the last draw
  fields_[2].redraw = 2;
  EXPECT_EQ(pass(), Texts{"40:   12"});  // a countdown of 2 is not the last one
  ASSERT_EQ(fields_[2].redraw, 1);
  tovi_sim::clear_text_log();
  refresh_data_fields();
  const auto drawn = tovi_sim::text_log();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].y, 0);
  EXPECT_EQ(drawn[0].back, 0);  // the saved back colour, not 3
  EXPECT_EQ(fields_[2].redraw, 0);
  EXPECT_EQ(f.force_draw, 0);
  EXPECT_EQ(pass(), Texts{});
}

// Within 32 ticks of a key-in write a field read through its function shows
// its kept value; the first pass after them reads it again.
TEST_F(FieldRefreshTest, KeyinHoldKeepsTheShownValue) {
  std::int32_t source = 42;
  DataField& f = fields_[2];
  f.field_class = kFieldReadDrawn;
  f.data_type = 5;
  f.reader = counter_source;
  params_[2] = &source;
  pass();
  DynFlg[op_scrn] = 1;
  keyin_hold = {1, f_clock()};
  source = 43;
  EXPECT_EQ(pass(), Texts{});
  f.attr2 |= kFieldRedrawForced;
  EXPECT_EQ(pass(), Texts{"40:   42"});
  tovi_sim::advance(kKeyinHoldTicks);
  EXPECT_EQ(pass(), Texts{"40:   43"});
  EXPECT_EQ(keyin_hold.active, 0);
}

// Macro variables through the field read: the value in the field's decimals,
// blanks for a vacant variable when the setting asks for it.
TEST_F(FieldRefreshTest, MacroFieldsScaleAndShowVacantVariables) {
  QvFuncArgs args{};
  args.arg[0] = 500;
  DataField& f = fields_[2];
  f.field_class = kFieldReadDrawn;
  f.data_type = 7;
  f.decimals = 2;
  f.size = 8;
  f.reader = find_qvfunc_noflag("rdmacro");
  params_[2] = &args;
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, 12.5));
  EXPECT_EQ(pass().back(), "40:   12.50");
  DynFlg[op_scrn] = 1;
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, -0.125));
  EXPECT_EQ(pass(), Texts{"40:   -0.12"});
  // A value that cuts to zero shows no sign.
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, -0.004));
  EXPECT_EQ(pass(), Texts{"40:    0.00"});
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, tovi_sim::cnc_vacant()));
  EXPECT_EQ(pass(), Texts{});
  Qvprmcntl[kQvprmStartupTrace] |= kQvprmBlankUnsetValue;
  EXPECT_EQ(pass(), Texts{"40:        "});
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, 3));
  EXPECT_EQ(pass(), Texts{"40:    3.00"});
  EXPECT_EQ(f.attr & kFieldHidden, 0);
  // A field the screen hides stays blank however its variable reads.
  f.attr |= kFieldHidden;
  EXPECT_EQ(pass(), Texts{"40:        "});
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, 4));
  EXPECT_EQ(pass(), Texts{});
  EXPECT_NE(f.attr & kFieldHidden, 0);
}

// A double variable shown scaled to the field's decimals shows its decimal
// digits, never the unit below them.
TEST_F(FieldRefreshTest, ScaledDoubleVariablesShowTheirDecimalDigits) {
  double value = 0;
  DataField& f = fields_[0];
  f.data_type = 7;
  f.decimals = 2;
  f.size = 6;
  f.var = SignalLocation::memory(&value, sizeof value);
  f.value_cell = &value;
  const struct {
    double value;
    const char* text;
  } cases[] = {{2.3, "0:  2.30"}, {0.29, "0:  0.29"}, {1.15, "0:  1.15"},
               {4.35, "0:  4.35"}, {-2.3, "0: -2.30"}, {8.2, "0:  8.20"}};
  for (const auto& c : cases) {
    value = c.value;
    DynFlg[op_scrn] = 0;
    EXPECT_EQ(pass().front(), c.text) << c.value;
  }
}

// A key field of data type 7 reads through its key source, which scales the
// macro value to the field's decimals already: shown once, not scaled again.
TEST_F(FieldRefreshTest, ScaledKeyFieldsShowTheirSourcesValue) {
  QvFuncArgs args{};
  args.arg[0] = 500;
  DataField& f = fields_[2];
  FkParamRow fk{};
  fk.function = find_qvfunc_noflag("rdmacro");
  fk.args = &args;
  fk.field = &f;
  f.field_class = kFieldReadDrawn;
  f.data_type = 7;
  f.decimals = 2;
  f.size = 8;
  f.reader = FKfunc;
  params_[2] = &fk;
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, 12.5));
  EXPECT_EQ(pass().back(), "40:   12.50");
  DynFlg[op_scrn] = 1;
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, -0.125));
  EXPECT_EQ(pass(), Texts{"40:   -0.12"});
}

// Array elements: a macro element scaled from its own decimals to the
// field's, and a PMC text element in a text field.
TEST_F(FieldRefreshTest, ArrayFieldsReadTheirElements) {
  // D0: a table of 2 records at D100 (8 bytes each) or #600 (one variable
  // each); D20: index 2.
  const auto table = [](std::int16_t code, std::int32_t data, std::int16_t size) {
    tovi_sim::pmc_set_word(1, kAreaD, 0, static_cast<std::uint16_t>(code));
    tovi_sim::pmc_set_long(1, kAreaD, 2, static_cast<std::uint32_t>(data));
    tovi_sim::pmc_set_word(1, kAreaD, 6, static_cast<std::uint16_t>(size));
    tovi_sim::pmc_set_word(1, kAreaD, 8, 1);
    tovi_sim::pmc_set_word(1, kAreaD, 10, 2);
    tovi_sim::pmc_set_word(1, kAreaD, 20, 2);
  };
  FieldParamRow number{};
  FieldParamRow text{};
  const std::int32_t n[] = {109, 0, 109, 20, 0, 7, 0, 99, 0};
  const std::int32_t t[] = {109, 0, 109, 20, 0, 6, 4, 99, 0};
  for (int i = 0; i < 9; ++i) {
    number.args.arg[i] = n[i];
    text.args.arg[i] = t[i];
  }
  for (int i : {1, 2}) {
    fields_[i].field_class = kFieldReadDrawn;
    fields_[i].reader = find_qvfunc_noflag("idxrdval");
    fields_[i].size = 6;
  }
  fields_[1].data_type = 7;
  fields_[1].decimals = 3;
  params_[1] = &number;
  fields_[2].data_type = 8;
  params_[2] = &text;
  table(200, 600, 1);
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 601, 1.25));
  EXPECT_EQ(pass(), (Texts{"0:   10", "20: 1.250", "40:      "}));
  table(109, 100, 8);
  const char bytes[] = "WXYZ";
  for (int i = 0; i < 4; ++i) tovi_sim::pmc_set_byte(1, kAreaD, 108 + i, bytes[i]);
  DynFlg[op_scrn] = 1;
  // The number field now reads a PMC record, which has no macro value.
  EXPECT_EQ(pass(), (Texts{"20: 0.000", "40:  WXYZ"}));
  EXPECT_EQ(pass(), Texts{});
  tovi_sim::cnc_set_macro(1, 601, tovi_sim::cnc_vacant());
}

// A string input field shows the key-in text while its key-in lasts: as
// itself, or as fill characters while the key-in line echoes it.
TEST_F(FieldRefreshTest, StringInputFieldShowsTheKeyinText) {
  char own[8] = "OWN";
  VarBuffer cell{own, sizeof own};
  DataField& f = fields_[0];
  f.field_class = kFieldInput;
  f.data_type = 8;
  f.size = 6;
  f.value_cell = &cell;
  CursorOrderRow order[] = {{&f, 0, 0, 0, {}}, {}};
  ctx_.cursor_order = order;
  ASSERT_EQ(field_cursor_select(&ctx_), 0);
  EXPECT_EQ(pass().front(), "0:   OWN");
  DynFlg[op_scrn] = 1;
  keyin_begin_field();
  ASSERT_NE(crsp, nullptr);
  std::strcpy(crsp, "12");
  kidx = 2;
  EXPECT_EQ(pass(), Texts{"0:    12"});
  KeyInLink link{};
  KeyInBufRec buf{};
  KeyInLink* kept_link = keyin_link;
  KeyInBufRec* kept_buf = keyin_buf;
  keyin_link = &link;
  keyin_buf = &buf;
  link.active = 1;
  link.attr1 = kKeyInEcho;
  fields_[0].attr2 |= kFieldRedrawForced;
  EXPECT_EQ(pass(), Texts{"0:**    "});
  // Two bytes a character: the field's three positions, not its six bytes.
  f.char_kind = 1;
  ASSERT_EQ(number_text(&f, "12", nullptr), 0);
  EXPECT_STREQ(field_text, "** ");
  f.char_kind = 0;
  keyin_link = kept_link;
  keyin_buf = kept_buf;
  keyin_end_field();
  EXPECT_EQ(crsp, nullptr);
  EXPECT_EQ(f.value_cell, &cell);
  EXPECT_EQ(f.attr2 & kFieldKeyinLinked, 0);
  EXPECT_EQ(pass(), Texts{"0:   OWN"});
  ctx_.cursor_order = nullptr;
}

// "setproperty" kinds 2 and 3: the fill display and the display mark of the
// current field or of the fields numbered first..last; a change redraws.
TEST_F(FieldRefreshTest, SetPropertyShowsFieldsAsFillAndBack) {
  for (int i = 0; i < kFields; ++i) fields_[i].field_number = static_cast<std::int16_t>(i + 1);
  ASSERT_EQ(field_cursor_select(&ctx_), 0);
  // "setproperty" with the arguments given, the rest of its twelve 0.
  const auto property = [](std::vector<int> given) {
    given.resize(12, 0);
    std::string text = "setproperty(";
    for (std::size_t i = 0; i < given.size(); ++i) {
      text += std::to_string(given[i]) + (i + 1 < given.size() ? "," : ")");
    }
    int error = 0;
    const std::int32_t r = call_text_exec(text.c_str(), &error);
    EXPECT_EQ(error, 0) << text;
    return r;
  };
  pass();
  DynFlg[op_scrn] = 1;
  EXPECT_EQ(property({2,2,1,2,3}), 0);
  EXPECT_EQ(pass(), (Texts{"20:*****", "40:*****"}));
  EXPECT_EQ(pass(), Texts{});
  EXPECT_EQ(property({2,12,0,3,3}), 1);
  EXPECT_EQ(property({2,12,0,1,1}), 0);
  // Setting a bit that is already set changes nothing and draws nothing.
  EXPECT_EQ(property({2,2,1,3,3}), 0);
  EXPECT_EQ(pass(), Texts{});
  EXPECT_EQ(property({2,2,0,1,3}), 0);
  EXPECT_EQ(pass(), (Texts{"20:   11", "40:   12"}));
  // The field being refreshed, else the input field under the cursor
  // (none here: no cursor order).
  EXPECT_EQ(property({3,1,1}), 101);
  EXPECT_EQ(property({3,11}), 101);
  cur_data_field = &fields_[0];
  EXPECT_EQ(property({3,1,1}), 0);
  EXPECT_EQ(property({3,11}), 1);
  EXPECT_EQ(property({2,11}), 0);
  cur_data_field = nullptr;
  EXPECT_EQ(fields_[0].attr2 & 0x08, 0x08);
  EXPECT_EQ(pass(), Texts{"0:   10"});
  // Bad numbers, bad types, no field table.
  EXPECT_EQ(property({2,2,1,0,3}), 100);
  EXPECT_EQ(property({2,2,1,3,2}), 100);
  EXPECT_EQ(property({2,5,1,1,1}), 103);
  EXPECT_EQ(property({3,9}), 0);
  field_cursor_forget(&ctx_);
  EXPECT_EQ(property({2,2,1,1,1}), 102);
}

// A key field reading through an indirect reader is read only while the
// indirect enable signal is on, and then drawn on every pass.
TEST_F(FieldRefreshTest, IndirectKeyFieldsFollowTheEnableSignal) {
  constexpr int kAreaR = 5;
  // D100: area R (1 byte), address 300 (2 bytes), a word (1 byte).
  const std::uint8_t block[] = {kAreaR, 300 & 0xFF, 300 >> 8, 1};
  for (int i = 0; i < 4; ++i) tovi_sim::pmc_set_byte(1, kAreaD, 100 + i, block[i]);
  tovi_sim::pmc_set_byte(1, kAreaR, 300, 77);
  tovi_sim::pmc_set_byte(1, kAreaR, 301, 0);
  QvFuncArgs args{};
  args.arg[0] = 109;
  args.arg[1] = 100;
  DataField& f = fields_[2];
  FkParamRow fk{};
  fk.function = find_qvfunc_noflag("idrdpmc");
  fk.args = &args;
  fk.field = &f;
  f.field_class = kFieldReadDrawn;
  f.data_type = 5;
  f.reader = FKfunc;
  params_[2] = &fk;
  std::uint8_t enable = 0;
  scrn_ready.kind = kSignalMemory;
  scrn_ready.location = SignalLocation::memory(&enable, 1);
  scrn_ready.mask = 0x01;
  EXPECT_EQ(pass(), (Texts{"0:   10", "20:   11"}));
  DynFlg[op_scrn] = 1;
  EXPECT_EQ(pass(), Texts{});
  enable = 1;
  EXPECT_EQ(pass(), Texts{"40:   77"});
  EXPECT_EQ(pass(), Texts{"40:   77"});
  enable = 0;
  tovi_sim::pmc_set_byte(1, kAreaR, 300, 78);
  EXPECT_EQ(pass(), Texts{});
  for (int i = 0; i < 4; ++i) tovi_sim::pmc_set_byte(1, kAreaD, 100 + i, 0);
  tovi_sim::pmc_set_byte(1, kAreaR, 300, 0);
}

// A string field follows the layout request its reader gave for it, and the
// request ends with the field.
TEST_F(FieldRefreshTest, StringFieldsFollowTheirReadersLayout) {
  char text[] = "G00 X1 Y2\nM30";
  DataField& f = fields_[1];
  f.field_class = kFieldReadDrawn;
  f.data_type = 11;
  f.size = 12;
  f.row_count = 2;
  f.reader = two_part_source;
  params_[1] = text;
  EXPECT_EQ(pass(), (Texts{"0:   10", "20:G00 X1    Y2", "36:------------", "40:   12"}));
  EXPECT_EQ(text_layout_flags, 0);
}

// A string field with the fill attribute masks the text of a PMC text
// reader character by character; other readers' texts show as they are.
TEST_F(FieldRefreshTest, FillAttributeMasksPmcTextsOnly) {
  const char text[] = "ABCDEFG";
  for (int i = 0; i < 8; ++i) tovi_sim::pmc_set_byte(1, kAreaD, 100 + i, text[i]);
  QvFuncArgs args{};
  args.arg[0] = kAreaD;
  args.arg[1] = 100;
  args.arg[2] = 7;
  char plain[] = "ABCDEFG";
  const struct {
    QvFunc reader;
    void* source;
    Texts drawn;
  } cases[] = {
      {find_qvfunc_noflag("rdpmcs"), &args, {"20:****", "36: ***", "52:    "}},
      {[](void* a, int) {
         QvResult r;
         r.text = static_cast<const char*>(a);
         return r;
       },
       plain, {"20:ABCD", "36: EFG", "52:    "}},
  };
  DataField& f = fields_[1];
  f.field_class = kFieldReadDrawn;
  f.data_type = 11;
  f.size = 4;
  f.row_count = 3;
  f.attr = 0x20;
  for (const auto& c : cases) {
    f.reader = c.reader;
    params_[1] = c.source;
    EXPECT_EQ(pass(), (Texts{"0:   10", c.drawn[0], c.drawn[1], c.drawn[2], "40:   12"}));
  }
  for (int i = 0; i < 8; ++i) tovi_sim::pmc_set_byte(1, kAreaD, 100 + i, 0);
}

// A CNC text is drawn from its 16-bit codes, line by line, and redrawn only
// when its codes change; the mode holds for its own field only.
TEST_F(FieldRefreshTest, CncTextFieldsDrawTheirCodes) {
  CncCodes c{{'A', 'B', 10, 'C', 0x5C, 0x0F8E, 'D'}};
  DataField& f = fields_[0];
  f.field_class = kFieldReadDrawn;
  f.data_type = 11;
  f.size = 4;
  f.row_count = 3;
  f.attr = 0;
  f.reader = cnc_codes_source;
  params_[0] = &c;
  const auto code_lines = [&] {
    tovi_sim::clear_text_log();
    refresh_data_fields();
    std::vector<std::vector<std::uint16_t>> lines;
    for (const auto& d : tovi_sim::text_log()) {
      if (!d.codes.empty()) lines.push_back(d.codes);
    }
    return lines;
  };
  using Codes = std::vector<std::vector<std::uint16_t>>;
  EXPECT_EQ(code_lines(), (Codes{{' ', ' ', 'A', 'B'}, {' ', ' ', ' ', 'C'}, {' ', ' ', ' ', 'D'}}));
  EXPECT_EQ(cnvncmsg.str_mode, 0);
  DynFlg[op_scrn] = 1;
  EXPECT_EQ(code_lines(), Codes{});
  // A two-position code never takes the last position: it opens the next
  // line. Left-aligned with attribute bit 1.
  c.codes = {'A', 'B', 'C', 0x2422, 'E'};
  f.attr = 2;
  EXPECT_EQ(code_lines(),
            (Codes{{'A', 'B', 'C', ' '}, {0x2422, 'E', ' ', ' '}, {' ', ' ', ' ', ' '}}));
  EXPECT_EQ(pass(), Texts{});
}

// Alarm and operator-message texts are read only when the screen loop's
// window of the slow readers is over.
TEST_F(FieldRefreshTest, SlowTextReadersWaitForTheirWindow) {
  QvFuncArgs args{};
  DataField& f = fields_[2];
  f.field_class = kFieldReadDrawn;
  f.data_type = 8;
  f.reader = find_qvfunc_noflag("rdopmsg2");
  params_[2] = &args;
  const auto read_box = [] {
    for (const std::string& line : tovi_sim::console_lines()) {
      if (line.find("rdopmsg2") != std::string::npos) return true;
    }
    return false;
  };
  tovi_sim::console_clear();
  text_read_window = 5;
  EXPECT_EQ(pass(), (Texts{"0:   10", "20:   11"}));
  EXPECT_FALSE(read_box());
  EXPECT_EQ(f.redraw, 0);
  EXPECT_EQ(f.kept_text_owned, 0);
  text_read_window = 0;
  pass();
  // Read: the reader's text is shown and kept, or its failure reported and
  // the field drawn again at its next pass.
  EXPECT_TRUE(f.kept_text_owned != 0 || (read_box() && f.redraw == 1));
}

// ---- the field cursor ----

// Two screens' contexts, each with three input fields in a ring of cursor
// rows: each context keeps its own cursor while the other one is current.
class FieldCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < 3; ++i) {
        fields_[c][i] = DataField{};
        fields_[c][i].value_cell = &fields_[c][i];
        order_[c][i] = CursorOrderRow{&fields_[c][i], static_cast<std::int16_t>((i + 1) % 3),
                                      static_cast<std::int16_t>((i + 2) % 3), 0, {}};
      }
      fields_[c][3] = DataField{};
      order_[c][3] = CursorOrderRow{};
      ctx_[c].fields = fields_[c];
      ctx_[c].cursor_order = order_[c];
    }
  }
  void TearDown() override { field_cursor_free_all(); }

  DataField fields_[2][4];
  CursorOrderRow order_[2][4];
  FieldCtx ctx_[2]{};
};

TEST_F(FieldCursorTest, EachContextKeepsItsCursor) {
  ASSERT_EQ(field_cursor_select(&ctx_[0]), 0);
  EXPECT_EQ(field_cursor_field(), &fields_[0][0]);
  field_cursor_next();
  field_cursor_next();
  EXPECT_EQ(field_cursor_field(), &fields_[0][2]);
  ASSERT_EQ(field_cursor_select(&ctx_[1]), 0);
  EXPECT_EQ(get_cur_field_ctx(), &ctx_[1]);
  EXPECT_EQ(field_cursor_field(), &fields_[1][0]);
  mdi_cursor_prev();
  EXPECT_EQ(field_cursor_field(), &fields_[1][2]);
  ASSERT_EQ(field_cursor_select(&ctx_[0]), 0);
  EXPECT_EQ(field_cursor_field(), &fields_[0][2]);
  field_cursor_next();
  EXPECT_EQ(field_cursor_field(), &fields_[0][0]);
  // A reloaded screen takes the cursor of the context it replaces.
  field_cursor_prev();
  field_cursor_rebind(&ctx_[0], &ctx_[1]);
  EXPECT_EQ(get_cur_field_ctx(), &ctx_[1]);
  EXPECT_EQ(field_cursor_field(), &fields_[1][2]);
  // A forgotten context starts again at its first row.
  field_cursor_forget(&ctx_[1]);
  EXPECT_EQ(get_cur_field_ctx(), nullptr);
  EXPECT_EQ(field_cursor_field(), nullptr);
  ASSERT_EQ(field_cursor_select(&ctx_[1]), 0);
  EXPECT_EQ(field_cursor_field(), &fields_[1][0]);
}

}  // namespace
