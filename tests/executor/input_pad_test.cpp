// The input pads: the texts of the values they show, the editors of real
// and integer entries (decimal scaling, limits, every width, values that do
// not fit), the key mapping, touch areas and placement of the pads, and the
// pads run on task 1 over a striped screen that they put back.
#include "executor/input_pad_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "base/mdi_keys.h"
#include "base/sram.h"
#include "datafunc/qvfunc_table.h"
#include "executor/loop_flags_internal.h"
#include "support/in_child.h"
#include "support/popup_fixture.h"
#include "tovi_sim/input.h"
#include "tovi_sim/text.h"

namespace {

using qvtest::in_child;

// ---- value texts ----

TEST(PadTextFormat, SignedAndUnsignedValuesShowTheirDecimals) {
  // A row holds one value for both formatters; a null text skips the formatter whose 32-bit type
  // can't hold that value. The 64-bit field is what lets 4294967295 and -2147483648 stand in the
  // same column.
  struct Case {
    std::int64_t value;
    int decimals;
    const char* signed_text;
    const char* unsigned_text;
  };
  // The decimals count places the point without changing the digits: -5 with 2 becomes -0.05,
  // padded with zeros. A count of 0 still leaves a trailing point ("5."), while -1 drops the point
  // ("5"). The last row asks for 25 decimals and gets 18.
  const Case cases[] = {
      {-5, 2, "-0.05", nullptr},
      {-1234, 2, "-12.34", nullptr},
      {5, 0, "5.", "5."},
      {5, -1, "5", "5"},
      {12345, 2, "123.45", "123.45"},
      {7, 3, "0.007", "0.007"},
      {-2147483647, 2, "-21474836.47", nullptr},
      {-2147483648LL, 0, "-2147483648.", nullptr},
      {4294967295LL, 0, nullptr, "4294967295."},
      {4294967295LL, 12, nullptr, "0.004294967295"},
      {2147483647, 25, "0.000000002147483647", "0.000000002147483647"},  // decimals capped
  };
  for (const Case& c : cases) {
    char text[kPadTextSize];
    if (c.signed_text != nullptr) {
      pad_format_signed(static_cast<std::int32_t>(c.value), c.decimals, text);
      EXPECT_STREQ(text, c.signed_text) << c.value << " " << c.decimals;
    }
    // The cast to 32 unsigned bits keeps 4294967295 whole; rows with a negative value have a null
    // text here, so they never wrap round to a large positive number.
    if (c.unsigned_text != nullptr) {
      pad_format_unsigned(static_cast<std::uint32_t>(c.value), c.decimals, text);
      EXPECT_STREQ(text, c.unsigned_text) << c.value << " " << c.decimals;
    }
  }
}

TEST(PadTextFormat, RealValuesLoseTheirTrailingZeros) {
  // The same value can read differently by format: 1.5e20 takes the exponent form under format 5,
  // yet 1500 under format 5 stays plain. Format 3 gives an empty text.
  struct Case {
    double value;
    int type;
    int format;
    const char* text;
  };
  // 16777217 is 2^24 + 1, the first whole number a float can't hold, so a formatter that went
  // through float would show 16777216.
  const Case cases[] = {
      {1.5, 12, 0, "1.5"},       {3.0, 12, 0, "3"},         {10.5, 13, 0, "10.5"},
      {1500, 12, 5, "1500"},     {1.5e20, 13, 5, "1.5e+20"}, {-0.25, 13, 5, "-0.25"},
      {2.0, 12, 3, ""},          {0.1, 12, 0, "0.1"},        {100, 13, 0, "100"},
      // A single-precision field shows the value it holds, not its float.
      {16777217, 12, 0, "16777217"}, {0.3, 12, 5, "0.3"},     {123456.75, 12, 0, "123456.75"},
  };
  for (const Case& c : cases) {
    char text[kPadTextSize];
    pad_format_real(c.value, c.type, c.format, text);
    EXPECT_STREQ(text, c.text) << c.value << " " << c.type << " " << c.format;
  }
  // A double far beyond the box is cut to the buffer, never past it.
  char text[kPadTextSize];
  // Written out in full, 1e300 has 301 digits. Only the length is checked here, since the text
  // left after the cut isn't fixed by this test.
  pad_format_real(1e300, 13, 0, text);
  EXPECT_LT(std::string(text).size(), static_cast<std::size_t>(kPadTextSize));
}

// ---- real-number entry ----

PadField real_field(int type, int format, double lower, double upper) {
  // The -99 in value_real is a marker: the tests never type it, so finding it afterwards shows
  // that the entry did not reach the field.
  PadField f{};
  f.data_type = static_cast<std::uint8_t>(type);
  f.format = static_cast<std::uint8_t>(format);
  f.lower = lower;
  f.upper = upper;
  f.value_real = -99;
  return f;
}

// Resets the run before the first key, so one PadRealRun can serve several entries in a row. The
// field is not reset: its edited flag and value carry over from earlier keys. The text is returned
// after the last key, and the caller reads done, error and result from the run.
std::string entry_after(PadField* f, const std::vector<int>& keys, PadRealRun* run) {
  pad_real_entry_reset(run);
  for (int k : keys) pad_real_entry_key(k, f, run);
  char text[kPadTextSize];
  pad_entry_text(run->entry, text, sizeof text);
  return text;
}

// Keys are given by number: 1 to 9 are digits, 10 is zero, 14 toggles the sign and 15 is the
// point. With format 5 a second point opens the exponent, so 1, 15, 5, 15, 3 gives 1.5e+3; with
// format 0 that second point is dropped and the 3 follows directly, giving 1.53.
TEST(PadRealEntryTest, KeysBuildTheEntryText) {
  struct Case {
    int format;
    std::vector<int> keys;
    const char* text;
  };
  const Case cases[] = {
      {0, {1, 2, 15, 5, 14}, "-12.5"},
      {0, {1, 2, 15, 5, 14, 14}, "12.5"},
      {0, {1, 2, 15, 5, 14, 14, 14}, "-12.5"},
      {5, {1, 15, 5, 15, 3}, "1.5e+3"},
      {5, {14, 1, 15, 5, 15, 3}, "-1.5e-3"},   // the one toggle serves both signs
      {5, {1, 15, 5, 15, 3, 4, 5, 6}, "1.5e+345"},  // a fourth exponent digit is ignored
      {0, {1, 15, 5, 15, 3}, "1.53"},          // one point only without the exponent form
      {0, {15}, "0"},                          // a point needs a digit first
      {0, {10, 10, 7}, "007"},
      {0, std::vector<int>(23, 1), "1111111111111111111111"},  // the 23rd character is ignored
  };
  for (const Case& c : cases) {
    PadField f = real_field(12, c.format, -1e7, 1e7);
    PadRealRun run{};
    EXPECT_EQ(entry_after(&f, c.keys, &run), c.text) << c.format;
    // Only digit keys, numbered up to 10, mark the field as edited. The lone point is the row that
    // shows it: its entry still reads 0 and edited stays 0.
    const bool digit = std::any_of(c.keys.begin(), c.keys.end(), [](int k) { return k <= 10; });
    EXPECT_EQ(f.edited, digit ? 1 : 0) << c.text;
  }
}

TEST(PadRealEntryTest, InputTestsTheRangeAndAnErrorStartsANewEntry) {
  input_done = 0;
  PadField f = real_field(12, 0, 0, 100);
  PadRealRun run{};
  // The keys spell 20000000, which is over the upper limit of 100. INPUT then sets error, leaves
  // done false and does not raise input_done.
  entry_after(&f, {2, 10, 10, 10, 10, 10, 10, 10, 13}, &run);
  EXPECT_TRUE(run.error);
  EXPECT_FALSE(run.done);
  EXPECT_EQ(f.value_real, -99);
  EXPECT_EQ(input_done, 0);
  // The refused text is dropped by the next digit, so the entry is 5 with one character and not
  // 200000005. The INPUT that follows is tested afresh and succeeds.
  pad_real_entry_key(5, &f, &run);
  char text[kPadTextSize];
  pad_entry_text(run.entry, text, sizeof text);
  EXPECT_STREQ(text, "5");
  EXPECT_EQ(run.chars, 1);
  pad_real_entry_key(13, &f, &run);
  EXPECT_TRUE(run.done);
  EXPECT_EQ(f.value_real, 5);
  EXPECT_EQ(input_done, 1);
  EXPECT_EQ(run.result, 0);
  input_done = 0;
  auto_move_none = 0;
  // The default minimum switches the range test off.
  PadField open = real_field(12, 0, -1e7, 100);
  // The limits are taken as a pair: with the minimum at -1e7 the upper limit of 100 isn't applied
  // either, and 2e7 is stored.
  entry_after(&open, {2, 10, 10, 10, 10, 10, 10, 10, 13}, &run);
  EXPECT_TRUE(run.done);
  EXPECT_EQ(open.value_real, 2e7);
  // A number beyond a double is refused.
  PadField big = real_field(13, 5, -1, 1);
  // The first point follows the 9 and the second opens the exponent, so the entry stands for 9
  // times ten to the 999th, far over the double limit of about 1.8e308.
  entry_after(&big, {9, 15, 15, 9, 9, 9, 13}, &run);
  EXPECT_TRUE(run.error);
  EXPECT_EQ(big.value_real, -99);
  // KEYCLR leaves the value and ends the pad with -1.
  PadField left = real_field(13, 0, -1e10, 1e10);
  entry_after(&left, {4, 12}, &run);
  EXPECT_TRUE(run.done);
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(left.value_real, -99);
  EXPECT_EQ(auto_move_none, 1);
  // These globals are raised by INPUT and KEYCLR. This test has no fixture to clear them, so it
  // does so itself to keep them from reaching later tests.
  input_done = 0;
  auto_move_none = 0;
}

// ---- integer entry ----

struct IntCase {
  const char* name;
  int type;
  int field_decimals;
  int decimals;  // the caller's count
  // When true, an entry typed without a point counts as whole units and is scaled up: 1, 2, 3 with
  // two decimals gives 12300. When false, the digits are already in the smallest unit: 1, 2, 5
  // gives 125.
  bool free_decimals;
  double lower;
  double upper;
  std::vector<int> keys;
  // False means that INPUT was refused; the loop then expects error to be set and the value to
  // stay 0.
  bool done;
  std::int64_t value;  // compared as the field's 32 bits
  // The count can change during entry. For type 7 with a count of -1, keying 1.25 yields the value
  // 125 and a count of 2, while cancelling yields the field's own count of 3.
  int decimals_after;
};

TEST(PadIntEntryTest, EntriesScaleToTheFieldAndStayWithinLimitsAndWidths) {
  constexpr double kL = -2147483647;
  constexpr double kH = 2147483647;
  const IntCase cases[] = {
      {"fixed decimals", 1, 2, 2, false, kL, kH, {1, 2, 5, 13}, true, 125, 2},
      {"point then digits", 1, 2, 2, true, kL, kH, {1, 15, 2, 5, 13}, true, 125, 2},
      {"digits scaled up", 1, 2, 2, true, kL, kH, {1, 2, 3, 13}, true, 12300, 2},
      {"third decimal ignored", 1, 2, 2, true, kL, kH, {1, 15, 2, 5, 7, 13}, true, 125, 2},
      {"leading zero ignored", 5, 0, 0, false, kL, kH, {10, 10, 5, 13}, true, 5, 0},
      {"eleventh digit ignored", 6, -1, -1, false, 0, 4294967295.0,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 13}, true, 1234567890, -1},
      {"unsigned 32 bits", 6, -1, -1, false, 0, 4294967295.0,
       {4, 2, 9, 4, 9, 6, 7, 2, 9, 5, 13}, true, 4294967295LL, -1},
      {"unsigned takes no sign", 6, -1, -1, false, 0, 4294967295.0, {14, 7, 13}, true, 7, -1},
      {"signed 32 bits at its end", 5, -1, -1, false, kL, kH,
       {14, 2, 1, 4, 7, 4, 8, 3, 6, 4, 7, 13}, true, -2147483647, -1},
      {"past 32 bits is not taken", 5, -1, -1, false, kL, kH,
       {2, 1, 4, 7, 4, 8, 3, 6, 4, 8, 13}, true, 214748364, -1},
      {"signed byte", 9, -1, -1, false, -128, 127, {14, 1, 2, 8, 13}, true, -128, -1},
      {"signed byte above", 9, -1, -1, false, -128, 127, {1, 2, 8, 13}, false, 0, -1},
      {"unsigned byte", 10, -1, -1, false, 0, 255, {2, 5, 5, 13}, true, 255, -1},
      {"unsigned byte below", 10, -1, -1, false, 0, 255, {14, 1, 13}, false, 0, -1},
      {"signed word", 1, -1, -1, false, -32768, 32767, {3, 2, 7, 6, 8, 13}, false, 0, -1},
      {"unsigned word", 2, -1, -1, false, 0, 65535, {6, 5, 5, 3, 5, 13}, true, 65535, -1},
      {"hex word takes decimal digits", 2, -1, -1, false, 0, 65535, {4, 0 + 10, 9, 6, 13},
       true, 4096, -1},
      {"BCD field is not encoded", 1, -1, -1, false, 0, 9999, {1, 2, 3, 4, 13}, true, 1234, -1},
      {"scaled beyond 32 bits", 5, 3, 3, true, -1e15, 1e15,
       {9, 9, 9, 9, 9, 9, 9, 9, 13}, false, 0, 3},
      {"macro without decimals", 7, 3, -1, false, 0, 10, {1, 15, 2, 5, 13}, true, 125, 2},
      {"macro limit on the whole", 7, 3, -1, false, 0, 0.5, {1, 15, 2, 5, 13}, false, 0, -1},
      {"macro with decimals", 7, 2, 2, false, kL, kH, {1, 15, 5, 13}, true, 150, 2},
      {"empty line", 1, 2, 2, false, kL, kH, {13}, true, 0, 2},
      {"lone sign", 1, -1, -1, false, kL, kH, {14, 13}, true, 0, -1},
      {"lone point", 7, 0, 0, false, kL, kH, {15, 13}, true, 0, 0},
      {"cancel", 1, 2, 2, false, kL, kH, {4, 12}, true, 77, 2},
      {"cancel restores decimals", 7, 3, -1, false, kL, kH, {4, 12}, true, 77, 3},
  };
  for (const IntCase& c : cases) {
    PadField f{};
    f.data_type = static_cast<std::uint8_t>(c.type);
    f.decimals = static_cast<std::int16_t>(c.field_decimals);
    f.lower = c.lower;
    f.upper = c.upper;
    // Present and value start out different, so the cancel rows can tell that KEYCLR copies the
    // present value, 77, into value, and the refused rows can tell that value was left at 0.
    f.present = 77;
    f.value = 0;
    std::int16_t decimals = static_cast<std::int16_t>(c.decimals);
    PadIntRun run{};
    pad_int_entry_start(f, decimals, c.free_decimals, &run);
    // The count is passed by pointer because a key may rewrite it, which the check on
    // decimals_after below relies on.
    for (int k : c.keys) pad_int_entry_key(k, &f, &decimals, &run);
    EXPECT_EQ(run.done, c.done) << c.name;
    EXPECT_EQ(run.error, !c.done) << c.name;
    // Going through the unsigned type keeps the bit pattern: 4294967295 is compared as -1, which
    // is how the signed field holds it.
    EXPECT_EQ(f.value, static_cast<std::int32_t>(static_cast<std::uint32_t>(c.value))) << c.name;
    EXPECT_EQ(decimals, c.decimals_after) << c.name;
  }
  input_done = 0;
  auto_move_none = 0;
}

// The lower limit is 0 from the empty initialiser. The keys spell 101, one over the upper limit;
// the following 5 clears the error and starts a new entry, so the result is 5 and not 1015.
TEST(PadIntEntryTest, AValueOverTheLimitKeepsThePadAndTheNextDigitStartsAgain) {
  PadField f{};
  f.data_type = 1;
  f.decimals = -1;
  f.upper = 100;
  std::int16_t decimals = -1;
  PadIntRun run{};
  pad_int_entry_start(f, decimals, false, &run);
  for (int k : {1, 10, 1, 13}) pad_int_entry_key(k, &f, &decimals, &run);
  EXPECT_TRUE(run.error);
  pad_int_entry_key(5, &f, &decimals, &run);
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.entry, 5);
  EXPECT_EQ(run.digit_count, 1);
}

// ---- keys and placement ----

TEST(PadKeys, PlacementBesideTheField) {
  // Placement depends on the screen size and the layout option, which are globals, so they are
  // saved here and put back at the end. The checks are all EXPECTs, so a failing one still reaches
  // the restore.
  const auto width = ScreenWidth;
  const auto height = ScreenHeight;
  const auto layout = intenv_opt.opt2;
  ScreenWidth = 640;
  ScreenHeight = 480;
  intenv_opt.opt2 = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  // With room to the right and below, the pad's corner meets the field's lower right corner: 20 +
  // 100 = 120 and 20 + 30 = 50.
  pad_place_small(20, 20, 100, 30, &x, &y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 50);
  // No room to the right, so the pad moves to the left of the field: 500 - 191 = 309, with 191 the
  // pad width. The 344 equals 480 - 135 - 1, the same bottom stop as in the last case.
  pad_place_small(500, 400, 100, 50, &x, &y);
  EXPECT_EQ(x, 309);
  EXPECT_EQ(y, 344);
  // Room above only: at the right edge, level with the field.
  pad_place_small(100, 400, 560, 60, &x, &y);
  EXPECT_EQ(x, 640 - 191 - 1);
  EXPECT_EQ(y, 400);
  // No room anywhere, the field in the upper left: the lower right corner.
  pad_place(0, 0, 639, 479, &x, &y);
  EXPECT_EQ(x, 640 - 202 - 1);
  EXPECT_EQ(y, 480 - 135 - 1);
  ScreenWidth = width;
  ScreenHeight = height;
  intenv_opt.opt2 = layout;
}

// The second argument says whether a point may be typed. It decides only the point: digits and the
// minus map without it, and the delete key gives nothing even with it.
TEST(PadKeys, CharactersMapToKeys) {
  EXPECT_EQ(pad_char_key('0', 0), kPadKeyZero);
  EXPECT_EQ(pad_char_key('7', 0), 7);
  EXPECT_EQ(pad_char_key('-', 0), kPadKeyMinus);
  EXPECT_EQ(pad_char_key('.', 0), kPadKeyNone);
  EXPECT_EQ(pad_char_key('.', 1), kPadKeyPoint);
  EXPECT_EQ(pad_char_key(kKeyDelete, 1), kPadKeyNone);
}

class PadTest : public PopupTest {
 protected:
  // The base fixture is set up first, then the pad labels. The two flags start at 0 so that a 1
  // seen in a test comes from that test's own pad.
  void SetUp() override {
    PopupTest::SetUp();
    pad_labels_init();
    input_done = 0;
    auto_move_none = 0;
  }
  void TearDown() override {
    input_done = 0;
    auto_move_none = 0;
    PopupTest::TearDown();
  }
};

// MDI keys 8, 149 and 13 act as CLEAR, KEYCLR and INPUT; a point where no
// point may be typed and any other key are read and give nothing.
TEST_F(PadTest, MdiKeysMapToPadKeys) {
  in_child([] {
    // The keys are queued before the polling starts, so their order in the queue alone fixes the
    // order of the results.
    for (int key : {8, 149, int{'.'}, 13, int{'X'}, int{'5'}}) tovi_sim::press_key(static_cast<std::uint16_t>(key));
    std::vector<int> got;
    PopupRun run("poll", [&] {
      // Forty polls are far more than the six queued keys need. Empty polls return kPadKeyNone and
      // are left out, just like the point and the X.
      for (int i = 0; i < 40; ++i) {
        const int k = pad_key_poll(0);
        if (k != kPadKeyNone) got.push_back(k);
        f_os_wait_tim(0);
      }
      return 0;
    });
    ASSERT_TRUE(run.finish(50));
    EXPECT_EQ(got, (std::vector<int>{kPadKeyClear, kPadKeyCancel, kPadKeyInput, 5}));
    // An empty queue shows that the two keys without a result were taken out as well; left in
    // place, they would block the keys behind them.
    EXPECT_TRUE(tovi_sim::keys_queued().empty());
  });
}

// ---- pads on task 1 ----

PadField int_field(int type, int decimals, double lower, double upper) {
  // Present and value both hold 31, so a field that was refused or cancelled reads 31 whether the
  // pad left the value alone or copied the present one back.
  PadField f{};
  f.title = "D420";
  f.data_type = static_cast<std::uint8_t>(type);
  f.decimals = static_cast<std::int16_t>(decimals);
  f.lower = lower;
  f.upper = upper;
  f.present = 31;
  f.value = 31;
  f.interlock = "NULL";
  f.edited = 1;
  return f;
}

constexpr int kPadX = 100;
constexpr int kPadY = 80;

// The grey face of the pad at its corner, and the value box in face colour
// 6 or 5 (the standard colours are 200 and up in the fixture).
bool pad_face() { return tovi_sim::pixel(0, kPadX + 3, kPadY + 3) == 203; }
// Samples a dot three in from the corner of the value box, which itself starts five dots inside
// the pad. It reads 206 normally and 205 after a refused INPUT.
int box_face() { return tovi_sim::pixel(0, kPadX + 5 + 3, kPadY + 5 + 3); }

// A newline in the string is sent as 13, the INPUT key. The simulation runs on after each key, so
// the pad can take one key before the next arrives.
void type_keys(const char* keys) {
  for (const char* k = keys; *k != '\0'; ++k) {
    tovi_sim::press_key(static_cast<std::uint16_t>(*k == '\n' ? 13 : *k));
    tovi_sim::run_for(3);
  }
}

TEST_F(PadTest, SmallPadTakesATypedValueAndPutsTheScreenBack) {
  // The page is copied before the pad opens; comparing it at the end shows that the pad put back
  // every dot it covered.
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    PadField f = int_field(1, 2, -10000, 10000);
    std::int16_t decimals = 2;
    PopupRun run("small pad", [&] { return pad_small_run(kPadX, kPadY, &f, &decimals); });
    ASSERT_TRUE(run.until(pad_face, 100, "drawn"));
    // Cleared only once the pad is drawn, so the log holds what typing puts on the screen and not
    // the texts of the opening.
    tovi_sim::clear_text_log();
    type_keys("-125");
    ASSERT_TRUE(run.still_open(5));
    // The entry shows right-aligned with the field's decimals.
    bool shown = false;
    // The box is redrawn as the entry grows, so the log may hold shorter texts too; it is enough
    // that the final one appears somewhere. The digits 125 with two decimals read -1.25, while the
    // field receives -125.
    for (const auto& t : tovi_sim::text_log()) shown = shown || t.bytes == "-1.25";
    EXPECT_TRUE(shown);
    type_keys("\n");
    ASSERT_TRUE(run.finish(100));
    EXPECT_EQ(run.result(), 0);
    EXPECT_EQ(f.value, -125);
    EXPECT_EQ(decimals, 2);
    EXPECT_EQ(input_done, 1);
    EXPECT_EQ(pixels_differing(before, page0()), 0);
  });
}

TEST_F(PadTest, AValueOutsideTheLimitsTurnsTheBoxRedAndKeepsThePadOpen) {
  in_child([&] {
    PadField f = int_field(1, -1, 0, 100);
    std::int16_t decimals = -1;
    PopupRun run("small pad", [&] { return pad_small_run(kPadX, kPadY, &f, &decimals); });
    ASSERT_TRUE(run.until(pad_face, 100, "drawn"));
    ASSERT_TRUE(run.still_open(5));
    EXPECT_EQ(box_face(), 206);
    // One over the limit of 100: the pad refuses it, stays open and leaves the field at 31. The
    // next digit turns the box back to its normal colour before any new INPUT.
    type_keys("101\n");
    ASSERT_TRUE(run.still_open(10));
    EXPECT_EQ(box_face(), 205);
    EXPECT_EQ(f.value, 31);
    type_keys("5");
    ASSERT_TRUE(run.still_open(10));
    EXPECT_EQ(box_face(), 206);
    tovi_sim::press_key(149);  // CAN: KEYCLR
    ASSERT_TRUE(run.finish(100));
    EXPECT_EQ(run.result(), -1);
    EXPECT_EQ(f.value, 31);
    EXPECT_EQ(auto_move_none, 1);
  });
}

// Only the inner part of a small key counts: on a 32-dot key the touches 3
// to 28 dots right of its edge, on the 24-dot key 12 the touches 1 to 22.
TEST_F(PadTest, SmallPadKeysByTouchOnTheirInnerPart) {
  in_child([&] {
    PadField f = int_field(5, -1, 0, 1000);
    std::int16_t decimals = -1;
    PopupRun run("small pad", [&] { return pad_small_run(kPadX, kPadY, &f, &decimals); });
    ASSERT_TRUE(run.until(pad_face, 100, "drawn"));
    ASSERT_TRUE(run.still_open(5));
    // Touch and release each get time to be seen, so two taps on one key count as two presses.
    auto tap = [](int x, int y) {
      tovi_sim::touch(x, y);
      tovi_sim::run_for(4);
      tovi_sim::release();
      tovi_sim::run_for(4);
    };
    const int row1 = kPadY + 98 + 16;  // keys 1 to 3
    const int key1 = kPadX + 5;
    // Dots 2 and 29 lie just outside the counting part and 3 and 28 just inside, so four taps
    // enter exactly two ones. With the tap on the 2 key the entry becomes 112.
    for (int dx : {2, 3, 28, 29}) tap(key1 + dx, row1);  // "1", "1"
    const PopupButton& two = pad_small_keys(kPadLayoutInteger)[1];
    tap(kPadX + two.x + two.width / 2, kPadY + two.y + two.height / 2);
    const int key12 = kPadX + 162;
    const int row12 = kPadY + 5 + 12;
    // Dots 0 and 23 of key 12, one outside its counting part on either side. Key 12 cancels, so if
    // either tap counted, the pad would close and the check that it is still open would fail.
    tap(key12, row12);
    tap(key12 + 23, row12);
    ASSERT_TRUE(run.still_open(5));
    type_keys("\n");
    ASSERT_TRUE(run.finish(100));
    EXPECT_EQ(run.result(), 0);
    EXPECT_EQ(f.value, 112);
  });
}

TEST_F(PadTest, TheWholeCancelKeyCounts) {
  in_child([&] {
    PadField f = int_field(5, -1, 0, 1000);
    std::int16_t decimals = -1;
    PopupRun run("small pad", [&] { return pad_small_run(kPadX, kPadY, &f, &decimals); });
    ASSERT_TRUE(run.until(pad_face, 100, "drawn"));
    ASSERT_TRUE(run.still_open(5));
    // Dot 22 is the last one that counts on key 12, next to the dead dot 23 tapped in the test
    // above. No key is typed, so the result of -1 can only come from this touch.
    tovi_sim::touch(kPadX + 162 + 22, kPadY + 5 + 12);
    tovi_sim::run_for(4);
    tovi_sim::release();
    ASSERT_TRUE(run.finish(100));
    EXPECT_EQ(run.result(), -1);
    EXPECT_EQ(f.value, 31);
  });
}

TEST_F(PadTest, BigPadShowsNameAndOldValueAndTakesTheNewOne) {
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    PadField f = int_field(1, 1, -1000, 1000);
    // With one decimal the old value -75 must show as -7.5, and it differs from the value of 31 so
    // that the pad can't show the wrong one unnoticed.
    f.present = -75;
    f.flags = kPadPlainTitle;
    std::int16_t decimals = 1;
    // Cleared before the pad opens, unlike in the small pad test, because the captions checked
    // here are drawn on opening.
    tovi_sim::clear_text_log();
    PopupRun run("big pad", [&] { return pad_big_run(kPadX, kPadY, &f, &decimals); });
    ASSERT_TRUE(run.until(pad_face, 100, "drawn"));
    ASSERT_TRUE(run.still_open(5));
    std::vector<std::string> texts;
    for (const auto& t : tovi_sim::text_log()) texts.push_back(t.bytes);
    for (const char* want : {"NAME", "D420", "OLDDATA", "-7.5", "NEWDATA", "INPUT", "KEYCLR"}) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    }
    type_keys("33\n");
    ASSERT_TRUE(run.finish(100));
    EXPECT_EQ(run.result(), 0);
    EXPECT_EQ(f.value, 33);
    EXPECT_EQ(pixels_differing(before, page0()), 0);
  });
}

// ---- the data input: what reaches the writer ----

PadDesc data_desc(int type, int decimals, const char* reader, const char* writer) {
  // The rows are looked up from the same strings that are stored as reader and writer, so the two
  // always agree. The limits of plus and minus 1e9 are wide enough to keep the range test out of
  // these cases.
  PadDesc d{};
  d.label = "D100";
  d.decimals = static_cast<std::int16_t>(decimals);
  d.reader = reader;
  d.writer = writer;
  d.reader_row = qvfunc_row_named(reader);
  d.writer_row = qvfunc_row_named(writer);
  d.lower = -1e9;
  d.upper = 1e9;
  d.pad_kind = 1;
  d.x = 300;
  d.y = 200;
  d.width = 80;
  d.height = 20;
  d.data_type = static_cast<std::uint8_t>(type);
  d.interlock = "NULL";
  d.label_text = -1;
  return d;
}

struct DataInputCase {
  const char* name;
  int type;
  int decimals;
  const char* reader;
  const char* writer;
  std::uint8_t digit_first;   // "qvprm.ini" byte 32
  std::uint8_t always_write;  // byte 39
  const char* keys;
  int present;    // D100 word or #510 before
  bool written;   // a PMC write (PMC writers) or the macro's new value
  double value;   // D100 or #510 after
};

constexpr const char* kMacroRead = "rdmacro(510,99,0)";
constexpr const char* kMacroWrite = "wrmacro(510,0,0,99,0)";
constexpr const char* kPmcRead = "rdpmc(9,100,1)";
constexpr const char* kPmcWrite = "wrpmc(9,100,1,0)";

// A real keyed into a macro writer keeps its fraction whatever the field's
// decimals; an integer field without decimals writes its entry unscaled.
// An unchanged value is written only with the always-write switch; with the
// switch for input only after a digit, INPUT at once writes nothing.
const DataInputCase kDataInputCases[] = {
    {"RealWithoutDecimals", 12, -1, kMacroRead, kMacroWrite, 0, 0, "12.5\n", 0, true, 12.5},
    {"RealWithZeroDecimals", 13, 0, kMacroRead, kMacroWrite, 0, 0, "12.5\n", 0, true, 12.5},
    {"IntegerWithoutDecimals", 1, -1, kMacroRead, kMacroWrite, 0, 0, "125\n", 0, true, 125},
    {"IntegerWithDecimals", 1, 2, kMacroRead, kMacroWrite, 0, 0, "125\n", 0, true, 1.25},
    {"SameValue", 1, 0, kPmcRead, kPmcWrite, 0, 0, "42\n", 42, false, 42},
    {"SameValueAlwaysWritten", 1, 0, kPmcRead, kPmcWrite, 0, 1, "42\n", 42, true, 42},
    {"OtherValue", 1, 0, kPmcRead, kPmcWrite, 0, 0, "43\n", 42, true, 43},
    {"InputWithoutADigit", 1, 0, kPmcRead, kPmcWrite, 1, 0, "\n", 42, false, 42},
    {"InputAfterADigit", 1, 0, kPmcRead, kPmcWrite, 1, 0, "7\n", 42, true, 7},
    // A real for an integer writer: the digits typed, 229 hundredths, not
    // the 230 of the nearest double.
    {"EighteenDigitReal", 12, 2, kPmcRead, kPmcWrite, 0, 0, "2.299999999999999999\n", 0, true,
     229},
};

class DataInputTest : public PadTest, public ::testing::WithParamInterface<DataInputCase> {};

TEST_P(DataInputTest, WritesWhatTheWriterTakes) {
  const DataInputCase& c = GetParam();
  in_child([&] {
    Qvprmcntl[32] = c.digit_first;
    Qvprmcntl[39] = c.always_write;
    // This compares pointers, not texts. It works because the table rows use the constant
    // kMacroRead itself; a row with its own equal literal could end up in the PMC branch.
    const bool macro = c.reader == kMacroRead;
    if (macro) {
      ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 510, c.present));
    } else {
      tovi_sim::pmc_set_word(1, 9, 100, static_cast<std::uint16_t>(c.present));
    }
    // Must follow the preset above, so that the log holds only what the data input writes.
    tovi_sim::pmc_clear_write_log();
    const PadDesc d = data_desc(c.type, c.decimals, c.reader, c.writer);
    PopupRun run("data input", [&] { return input_field_value(&d); });
    ASSERT_TRUE(run.still_open(40));
    type_keys(c.keys);
    ASSERT_TRUE(run.finish(200));
    EXPECT_EQ(run.result(), 0);
    // The macro branch checks only the final value. In the PMC branch the log decides whether a
    // write took place, which the value can't show when 42 is written over 42.
    if (macro) {
      const std::optional<double> now = tovi_sim::cnc_macro(1, 510);
      ASSERT_TRUE(now.has_value());
      EXPECT_EQ(*now, c.value);
    } else {
      EXPECT_EQ(!tovi_sim::pmc_write_log().empty(), c.written);
      EXPECT_EQ(tovi_sim::pmc_get_word(1, 9, 100), static_cast<std::uint16_t>(c.value));
    }
    EXPECT_EQ(input_popup_ended, 1);
  });
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits only, without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, DataInputTest, ::testing::ValuesIn(kDataInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A real keyed on the pad of a field whose writer takes a long lands as the
// typed digits in units of the field's last decimal, cut, never one unit low.
TEST_F(PadTest, ARealForALongWriterIsTheTypedDigits) {
  struct Case {
    int decimals;
    const char* keys;
    std::int32_t written;
  };
  // Multiplying the nearest double and cutting would lose a unit: 0.29 times 100 comes out just
  // under 29 and would be cut to 28. The last row shows that the cut goes towards zero: -1.005 is
  // -100.5 hundredths and gives -100.
  const Case cases[] = {
      {2, "2.3\n", 230},   {2, "0.29\n", 29}, {2, "1.15\n", 115}, {2, "4.35\n", 435},
      {2, "-2.3\n", -230}, {2, "8.2\n", 820}, {3, "1.001\n", 1001}, {2, "-1.005\n", -100},
  };
  for (const Case& c : cases) {
    in_child([&] {
      // The preset 0x5555 is 21845, which no row expects, so a missing write can't pass as a
      // correct one.
      tovi_sim::pmc_set_long(1, 9, 100, 0x5555);
      const PadDesc d = data_desc(12, c.decimals, "rdpmc(9,100,2)", "wrpmc(9,100,2,0)");
      PopupRun run("data input", [&] { return input_field_value(&d); });
      ASSERT_TRUE(run.still_open(40));
      type_keys(c.keys);
      ASSERT_TRUE(run.finish(200));
      EXPECT_EQ(run.result(), 0);
      EXPECT_EQ(static_cast<std::int32_t>(tovi_sim::pmc_get_long(1, 9, 100)), c.written)
          << c.keys << " with " << c.decimals;
    });
  }
}

// In the large layout the captions of the old and new value take the large
// height; the name's caption keeps the small one.
TEST_F(PadTest, TheLargeBigPadKeepsTheNameCaptionSmall) {
  in_child([&] {
    intenv_opt.opt2 = 1;
    PadField f = int_field(1, 0, -1000, 1000);
    std::int16_t decimals = 0;
    tovi_sim::clear_text_log();
    PopupRun run("big pad", [&] { return pad_big_run(kPadX, kPadY, &f, &decimals); });
    ASSERT_TRUE(run.until(pad_face, 100, "drawn"));
    ASSERT_TRUE(run.still_open(5));
    // Maps each text to the height of its last drawing. A caption that was never drawn reads as 0
    // and fails the checks below.
    std::map<std::string, int> y;
    for (const auto& t : tovi_sim::text_log()) y[t.bytes] = t.y;
    // Captions are 16 dots high and centred in their row: 20 + 4 for the 24-dot name row, and 53 +
    // 8 and 87 + 8 for the 33-dot rows, where the half dot is dropped.
    EXPECT_EQ(y["NAME"], kPadY + 20 + (24 - 16) / 2);
    EXPECT_EQ(y["OLDDATA"], kPadY + 53 + (33 - 16) / 2);
    EXPECT_EQ(y["NEWDATA"], kPadY + 87 + (33 - 16) / 2);
    tovi_sim::press_key(149);
    ASSERT_TRUE(run.finish(100));
  });
}

}  // namespace
