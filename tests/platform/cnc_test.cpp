// CNC core: paths, parameters (settings and diagnosis share their record),
// busy and error injection, custom macro and P-code variables, system
// information and status.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tovi.h"
#include "tovi_sim.h"

namespace {

using tovi_sim::CncData;
using tovi_sim::CncItem;
using tovi_sim::CncType;

// A parameter record with room for 96 bytes of data, filled with a marker.
struct Rec {
  // The number is at bytes 0 and 1, the axis at 2 and 3, and the data starts at 4. Bytes a call
  // did not write still show 0xEE.
  std::array<unsigned char, 100> bytes;
  Rec() { bytes.fill(0xEE); }
  void* data() { return bytes.data(); }
  // Puts the value together low byte first. The top byte is made unsigned before its shift, since
  // a byte of 0x80 or more would not fit a signed int after shifting by 24.
  std::int32_t i32(int off) const {
    return static_cast<std::int32_t>(bytes[off] | bytes[off + 1] << 8 | bytes[off + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[off + 3]) << 24);
  }
  // The cast restores the sign: bytes FB FF give 0xFFFB, which is -5.
  std::int16_t i16(int off) const {
    return static_cast<std::int16_t>(bytes[off] | bytes[off + 1] << 8);
  }
  // Stores the low byte first and only size bytes, leaving the marker behind them; -1 with size 2
  // becomes FF FF.
  void put(int off, std::int64_t v, int size) {
    for (int i = 0; i < size; ++i) bytes[off + i] = static_cast<unsigned char>(v >> (8 * i));
  }
  // The value at +4 as a record of this length carries it.
  std::int64_t value(int length) const {
    // The data width is the length less the 4 header bytes: 5 holds one byte, 6 holds two. Lengths
    // 8 and 12 both have a 4-byte value here, 12 adding the decimals behind it.
    switch (length) {
      case 5:
        return static_cast<std::int8_t>(bytes[4]);
      case 6:
        return i16(4);
      default:
        return i32(4);
    }
  }
};

// For an item with axes, values[0] belongs to axis 1. A real is held as an integer and its
// decimals: -2500 with 3 decimals is -2.5.
CncItem item(int number, CncType type, std::vector<std::int32_t> values, bool per_axis = false,
             int decimals = 0) {
  CncItem it;
  it.number = number;
  it.type = type;
  it.values = std::move(values);
  it.per_axis = per_axis;
  it.decimals = decimals;
  return it;
}

// The fixture defines one item or more of each type while only path 1 exists. Tests that add paths
// rely on this: the new paths do not receive these items.
class CncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    define(item(8650, CncType::kBit, {0x26}));
    define(item(3281, CncType::kByte, {-5}));
    // The limits are narrower than the 16 bits of the type, so a write can be refused for the
    // item's own range.
    CncItem word = item(100, CncType::kWord, {50});
    word.min = 0;
    word.max = 100;
    define(word);
    define(item(6301, CncType::kLong, {100000}));
    define(item(1320, CncType::kReal, {1500, -2500, 0}, true, 3));
    define(item(1020, CncType::kByte, {'X', 'Y', 'Z'}, true));
  }
  // Path 0 defines the item on the paths that exist at the time of the call. A failed assertion
  // here leaves only this helper, so the test itself runs on.
  static void define(const CncItem& it, CncData table = CncData::kParameter, int path = 0) {
    std::string why;
    ASSERT_TRUE(tovi_sim::cnc_define(table, path, it, &why)) << why;
  }
  // Looks at path 1's stored value directly in the simulator, without an f_cnc_ read that could be
  // busy or fail. A missing item shows as -999999, a number no test stores.
  static std::int32_t param(int number, int axis = 0) {
    return tovi_sim::cnc_value(CncData::kParameter, 1, number, axis).value_or(-999999);
  }
};

TEST_F(CncTest, PathsSelectWhichParametersTheRuntimeSees) {
  std::int16_t path = 0, max_path = 0;
  ASSERT_EQ(f_cnc_getpath(&path, &max_path), 0);
  EXPECT_EQ(path, 1);
  EXPECT_EQ(max_path, 1);
  // With a single path, even number 2 is refused.
  EXPECT_EQ(f_cnc_setpath(2), 11);

  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  // The same number gets a different value on path 2, so the read shows which path answered: 2
  // here, 100000 on path 1.
  define(item(6301, CncType::kLong, {2}), CncData::kParameter, 2);
  ASSERT_EQ(f_cnc_setpath(2), 0);
  ASSERT_EQ(f_cnc_getpath(&path, &max_path), 0);
  EXPECT_EQ(path, 2);
  EXPECT_EQ(max_path, 2);
  Rec r;
  ASSERT_EQ(f_cnc_rdparam(6301, 0, 8, r.data()), 0);
  EXPECT_EQ(r.i32(4), 2);
  EXPECT_EQ(f_cnc_rdparam(3281, 0, 5, r.data()), 3) << "path 2 was added after the set-up";
  for (std::int16_t bad : {0, 3, -1}) EXPECT_EQ(f_cnc_setpath(bad), 11) << bad;
  // The detail record keeps the code of the last refused call, here the 11 from f_cnc_setpath(-1).
  std::int16_t detail[2] = {};
  ASSERT_EQ(f_cnc_getdtailerr(detail), 0);
  EXPECT_EQ(detail[0], 11);

  ASSERT_TRUE(tovi_sim::cnc_set_paths(1));
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1) << "the current path went away";
  // Path 1 kept its own value while path 2 was added, used and removed.
  ASSERT_EQ(f_cnc_rdparam(6301, 0, 8, r.data()), 0);
  EXPECT_EQ(r.i32(4), 100000);
  EXPECT_FALSE(tovi_sim::cnc_set_paths(0));
  EXPECT_FALSE(tovi_sim::cnc_set_paths(tovi_sim::kCncMaxPaths + 1));
}

TEST_F(CncTest, FactoryItemsFillEveryPathWithoutReplacingWhatIsDefined) {
  tovi_sim::cnc_use_factory_items(true);
  Rec r;
  ASSERT_EQ(f_cnc_rdparam(9920, 0, 5, r.data()), 0);
  EXPECT_EQ(r.bytes[4], 0);
  ASSERT_EQ(f_cnc_diagnoss(43, 0, 5, r.data()), 0);
  EXPECT_EQ(r.bytes[4], 0);
  EXPECT_EQ(param(3281), -5) << "an item defined before keeps its value";
  EXPECT_EQ(param(1020, 2), 'Y');

  // A path added later comes with them; one removed item is gone on its path only.
  ASSERT_TRUE(tovi_sim::cnc_set_paths(3));
  // The fixture's -5 was defined on path 1 alone, so path 3 gets the factory value 0.
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 3, 3281, 0), 0);
  EXPECT_TRUE(tovi_sim::cnc_remove(CncData::kParameter, 3, 9920));
  // The second removal finds nothing left and says so.
  EXPECT_FALSE(tovi_sim::cnc_remove(CncData::kParameter, 3, 9920));
  ASSERT_EQ(f_cnc_setpath(3), 0);
  EXPECT_EQ(f_cnc_rdparam(9920, 0, 5, r.data()), 3);
  ASSERT_EQ(f_cnc_setpath(2), 0);
  EXPECT_EQ(f_cnc_rdparam(9920, 0, 5, r.data()), 0);
  // Path 0 removes the item from the existing paths; the read below checks this on path 2, the
  // current one.
  EXPECT_TRUE(tovi_sim::cnc_remove(CncData::kDiagnosis, 0, 43));
  EXPECT_EQ(f_cnc_diagnoss(43, 0, 5, r.data()), 3);
  // Macro variables are not items of this kind, and path 4 does not exist yet, so both removals
  // fail.
  EXPECT_FALSE(tovi_sim::cnc_remove(CncData::kMacro, 0, 43));
  EXPECT_FALSE(tovi_sim::cnc_remove(CncData::kParameter, 4, 0));

  // Off again, new paths start empty.
  tovi_sim::cnc_use_factory_items(false);
  ASSERT_TRUE(tovi_sim::cnc_set_paths(4));
  EXPECT_FALSE(tovi_sim::cnc_item(CncData::kParameter, 4, 0).has_value());
}

TEST_F(CncTest, ReadsGiveTheWidthTheLengthAsksFor) {
  // The codes separate the causes: 2 for a length that does not suit the item, 3 for an unknown
  // number, 4 for a wrong axis. An item without axes takes only axis 0. In the truncated case
  // 100000 is 0x186A0; its low 16 bits 0x86A0 are 34464, read as signed 34464 - 65536 = -31072.
  struct Case {
    int number, axis, length;
    std::int16_t code;
    std::int64_t value;
    int decimals;  // at +8 for length 12
  } cases[] = {
      {8650, 0, 5, 0, 0x26, 0},    {8650, 0, 8, 0, 0x26, 0},
      {3281, 0, 5, 0, -5, 0},      {3281, 0, 6, 0, -5, 0},      // sign-extended
      {6301, 0, 8, 0, 100000, 0},  {6301, 0, 6, 0, -31072, 0},  // truncated to 16 bits
      {6301, 0, 12, 0, 100000, 0}, {6301, 0, 7, 2, 0, 0},
      {6301, 0, 4, 2, 0, 0},       {6301, 1, 8, 4, 0, 0},  // axis on an item without axes
      {6301, -1, 8, 4, 0, 0},      {1320, 2, 12, 0, -2500, 3},
      {1320, 2, 8, 2, 0, 0},   // a real comes only with its decimals
      {1320, 0, 12, 4, 0, 0},  // per axis, asked without one
      {1320, 4, 12, 4, 0, 0},  // past the path's 3 axes
      {1020, 3, 5, 0, 'Z', 0},     {9999, 0, 8, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " axis " << c.axis << " length " << c.length);
    Rec r;
    ASSERT_EQ(f_cnc_rdparam(static_cast<std::int16_t>(c.number), static_cast<std::int16_t>(c.axis),
                            static_cast<std::int16_t>(c.length), r.data()),
              c.code);
    if (c.code != 0) {
      // The whole record is compared with an untouched one, so a header written before the failure
      // would show too.
      EXPECT_EQ(r.bytes, Rec().bytes) << "a failed read leaves the record";
      continue;
    }
    EXPECT_EQ(r.i16(0), c.number);
    EXPECT_EQ(r.i16(2), c.axis);
    EXPECT_EQ(r.value(c.length), c.value);
    if (c.length == 12) {
      EXPECT_EQ(r.i32(8), c.decimals);
    }
    EXPECT_EQ(r.bytes[c.length], 0xEE) << "nothing past the length";
  }
  EXPECT_EQ(f_cnc_rdparam(6301, 0, 8, nullptr), 5);
}

TEST_F(CncTest, EveryAxisAtOnceFillsOneElementPerAxis) {
  Rec r;
  // Axis -1 asks for all axes. The length leaves 96 one-byte slots; the three axes fill the first
  // three and the others are zeroed, not left as they were.
  ASSERT_EQ(f_cnc_rdparam(1020, -1, 100, r.data()), 0);
  EXPECT_EQ(r.bytes[4], 'X');
  EXPECT_EQ(r.bytes[5], 'Y');
  EXPECT_EQ(r.bytes[6], 'Z');
  for (int i = 7; i < 100; ++i) ASSERT_EQ(r.bytes[i], 0) << "slot " << i - 4 << " has no axis";

  Rec real;
  // An element of a real takes 8 bytes, value then decimals, so axis 2 starts at 12 and axis 3 at
  // 20. The length ends at 28, where the marker must remain.
  ASSERT_EQ(f_cnc_rdparam(1320, -1, 4 + 8 * 3, real.data()), 0);
  EXPECT_EQ(real.i32(4), 1500);
  EXPECT_EQ(real.i32(8), 3);
  EXPECT_EQ(real.i32(12), -2500);
  EXPECT_EQ(real.i32(20), 0);
  EXPECT_EQ(real.bytes[28], 0xEE);
  // 11 - 4 leaves 7 bytes, one short of an element.
  EXPECT_EQ(f_cnc_rdparam(1320, -1, 11, real.data()), 2) << "not even one element";

  // For a write with axis -1 the length decides how many axes change: 6 - 4 gives two one-byte
  // slots, so axis 3 keeps its 'Z'.
  Rec w;
  w.put(0, 1020, 2);
  w.put(2, -1, 2);
  w.put(4, 'U', 1);
  w.put(5, 'V', 1);
  ASSERT_EQ(f_cnc_wrparam(6, w.data()), 0) << "two slots write the first two axes";
  EXPECT_EQ(param(1020, 1), 'U');
  EXPECT_EQ(param(1020, 2), 'V');
  EXPECT_EQ(param(1020, 3), 'Z');
}

// The rows run in order on the same items, so a refused row expects the value left by an earlier
// one: the word 200 is refused and the 100 of the row before stays. Moving or removing a row
// changes what later rows must expect.
TEST_F(CncTest, WritesCheckLengthTypeAndRange) {
  // A value means value / 10^decimals and is rescaled to the item's decimals. For the long, 15
  // with 1 decimal is 1.5 and is stored as 2. For the real with 3 decimals, 12 with 1 is 1.2,
  // stored as 1200; -1234567 with 6 is -1.234567, or -1234.567 thousandths, stored as -1235.
  // Decimals of -1 take the value as it is.
  struct Case {
    const char* what;
    int number, axis, length;
    std::int64_t value;
    std::int32_t decimals;  // written at +8 for length 12
    std::int16_t code;
    std::int32_t stored;  // read back (unchanged on failure)
  } cases[] = {
      {"byte", 3281, 0, 5, -3, 0, 0, -3},
      {"byte from a word in range", 3281, 0, 6, 100, 0, 0, 100},
      {"byte from a word out of range", 3281, 0, 6, 200, 0, 5, 100},
      {"bit pattern", 8650, 0, 5, 0xFF, 0, 0, 255},
      {"bit pattern past 8 bits", 8650, 0, 8, 256, 0, 5, 255},
      {"word within min/max", 100, 0, 6, 100, 0, 0, 100},
      {"word past max", 100, 0, 6, 101, 0, 5, 100},
      {"word below min", 100, 0, 8, -1, 0, 5, 100},
      {"long", 6301, 0, 8, 2147483647, 0, 0, 2147483647},
      {"long with decimals rounds", 6301, 0, 12, 15, 1, 0, 2},
      {"real in fewer decimals", 1320, 1, 12, 12, 1, 0, 1200},
      {"real rounded to its decimals", 1320, 1, 12, -1234567, 6, 0, -1235},
      {"real in its own decimals", 1320, 1, 12, 777, -1, 0, 777},
      {"real without decimals", 1320, 1, 8, 5, 0, 2, 777},
      {"decimals past 9", 1320, 1, 12, 5, 10, 5, 777},
      {"decimals below -1", 1320, 1, 12, 5, -2, 5, 777},
      {"axis on an item without axes", 6301, 2, 8, 1, 0, 4, 2},
      {"odd length", 6301, 0, 7, 1, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rec w;
    w.put(0, c.number, 2);
    w.put(2, c.axis, 2);
    // Lengths 8 and 12 have a 4-byte value; shorter ones have only what follows the header, such
    // as 1 byte for length 5.
    w.put(4, c.value, c.length >= 8 ? 4 : c.length - 4);
    // For lengths below 12 this lies past the record's end and plays no part.
    w.put(8, c.decimals, 4);
    EXPECT_EQ(f_cnc_wrparam(static_cast<std::int16_t>(c.length), w.data()), c.code);
    // Only 1320 has axes among these items. The others are looked up with axis 0, also in the row
    // that passes a wrong axis on purpose.
    EXPECT_EQ(param(c.number, c.number == 1320 ? c.axis : 0), c.stored);
  }
  Rec w;
  w.put(0, 4242, 2);
  w.put(2, 0, 2);
  EXPECT_EQ(f_cnc_wrparam(8, w.data()), 3);
  EXPECT_EQ(f_cnc_wrparam(3, w.data()), 2) << "no room for number and axis";
  EXPECT_EQ(f_cnc_wrparam(8, nullptr), 5);
}

TEST_F(CncTest, SettingsAndDiagnosisAreTablesOfTheirOwn) {
  // Parameter 6301 already exists as a long, so a setting with the same number but another type
  // and value shows which table a call uses.
  define(item(6301, CncType::kWord, {7}), CncData::kSetting);
  define(item(43, CncType::kByte, {1}), CncData::kDiagnosis);
  Rec r;
  ASSERT_EQ(f_cnc_rdset(6301, 0, 6, r.data()), 0);
  EXPECT_EQ(r.i16(4), 7);
  Rec w;
  w.put(0, 6301, 2);
  w.put(2, 0, 2);
  w.put(4, 9, 2);
  ASSERT_EQ(f_cnc_wrset(6, w.data()), 0);
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kSetting, 1, 6301, 0), 9);
  EXPECT_EQ(param(6301), 100000) << "the parameter of the same number is untouched";
  ASSERT_EQ(f_cnc_diagnoss(43, 0, 5, r.data()), 0);
  EXPECT_EQ(r.bytes[4], 1);
  // 6301 exists as a parameter and as a setting, but neither counts for the diagnosis table.
  EXPECT_EQ(f_cnc_diagnoss(6301, 0, 8, r.data()), 3);
}

TEST_F(CncTest, InjectedBusyAndErrorsAnswerForTheirNumbers) {
  // The fault covers the numbers first to last, reads only, for two calls. It keeps its default
  // code, which the reads see as -1.
  tovi_sim::CncFault busy;
  busy.first = busy.last = 6301;
  busy.writes = false;
  busy.calls = 2;
  tovi_sim::cnc_inject(busy);
  Rec r;
  EXPECT_EQ(f_cnc_rdparam(6301, 0, 8, r.data()), -1);
  EXPECT_EQ(f_cnc_rdparam(3281, 0, 5, r.data()), 0) << "another number";
  // The read of 3281 did not use up one of the two calls, so this one is still busy.
  EXPECT_EQ(f_cnc_rdparam(6301, 0, 8, r.data()), -1);
  EXPECT_EQ(f_cnc_rdparam(6301, 0, 8, r.data()), 0);
  EXPECT_EQ(f_cnc_rdparam(9999, 0, 8, r.data()), 3) << "a missing number comes first";

  // A retry loop gets through once the ticks of the fault have passed.
  busy.calls = 0;
  // A call limit of 0 means no limit by count; the fault now ends by time.
  busy.ticks = 3;
  tovi_sim::cnc_inject(busy);
  const std::uint32_t start = tovi_sim::clock();
  // The loop ends only because the simulator's clock moves on while the reads are repeated. The
  // cap on tries keeps a stuck clock from hanging the test.
  int tries = 0;
  while (f_cnc_rdparam(6301, 0, 8, r.data()) == -1 && tries < 100000) ++tries;
  EXPECT_EQ(tovi_sim::clock() - start, 3u);
  EXPECT_EQ(r.i32(4), 100000);

  tovi_sim::CncFault error;
  error.data = CncData::kSetting;
  error.first = 1;
  error.last = 10;
  // Only writes are refused, which is why the read of setting 7 below still works. With neither
  // calls nor ticks set, the fault lasts until it is cleared.
  error.reads = false;
  error.code = 5;
  error.detail = 17;
  tovi_sim::cnc_inject(error);
  // The item may be defined after the fault, which is matched by number when the call is made.
  define(item(7, CncType::kByte, {0}), CncData::kSetting);
  Rec w;
  w.put(0, 7, 2);
  w.put(2, 0, 2);
  w.put(4, 1, 1);
  EXPECT_EQ(f_cnc_wrset(5, w.data()), 5);
  EXPECT_EQ(f_cnc_rdset(7, 0, 5, r.data()), 0);
  // The successful read in between did not wipe the detail of the failed write.
  std::int16_t detail[2] = {};
  ASSERT_EQ(f_cnc_getdtailerr(detail), 0);
  EXPECT_EQ(detail[0], 5);
  EXPECT_EQ(detail[1], 17);
  EXPECT_EQ(f_cnc_wrset(5, w.data()), 5) << "no limit: the fault stays";
  tovi_sim::cnc_clear_faults();
  EXPECT_EQ(f_cnc_wrset(5, w.data()), 0);
}

TEST_F(CncTest, MacroVariablesAreVacantUntilWrittenAndRoundTrip) {
  std::array<double, 4> v{};
  std::int32_t count = 4;
  ASSERT_EQ(f_cnc_rdmacror2(100, &count, v.data()), 0);
  EXPECT_EQ(count, 4);
  // The vacant value has all 64 bits set, which is a NaN and never equal to itself, so the bits
  // are compared instead of the doubles.
  for (double d : v) EXPECT_EQ(std::bit_cast<std::uint64_t>(d), ~std::uint64_t{0});

  // The 0.0 checks that a written zero stays different from a vacant variable, and the last value
  // that writing vacant empties one.
  const std::array<double, 4> values = {0.0, -1e10, 123.456, tovi_sim::cnc_vacant()};
  // Variable 101 holds a value beforehand, so the -1e10 read back must have replaced it.
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 101, 9.0));
  // The count is the number asked for on entry and the number done on return, so it is set again
  // before each call.
  count = 4;
  ASSERT_EQ(f_cnc_wrmacror2(100, &count, values.data()), 0);
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 103)));
  v.fill(1.0);
  count = 4;
  ASSERT_EQ(f_cnc_rdmacror2(100, &count, v.data()), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v[i]), std::bit_cast<std::uint64_t>(values[i])) << i;
  }

  // A range is accepted only if all its numbers exist: 30 to 35 is refused because 34 does not.
  // The refused calls set the count to 0 and leave the values alone.
  struct Case {
    const char* what;
    std::int32_t first, count;
    std::int16_t code;
  } refused[] = {
      {"past the local variables", 34, 1, 3}, {"across a gap", 30, 6, 3},
      {"below the first", 0, 1, 3},           {"no count", 100, 0, 2},
      {"negative count", 100, -1, 2},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    count = c.count;
    v.fill(7.0);
    EXPECT_EQ(f_cnc_rdmacror2(c.first, &count, v.data()), c.code);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(v[0], 7.0);
  }
  count = 3;
  ASSERT_EQ(f_cnc_rdmacror2(198, &count, v.data()), 3) << "199 exists, 200 does not";

  // The first value is valid and would go to 500. That variable stays vacant, so the values are
  // checked before the first is stored.
  const double bad[2] = {5.0, std::bit_cast<double>(std::uint64_t{0x7FF8000000000000})};
  count = 2;
  EXPECT_EQ(f_cnc_wrmacror2(500, &count, bad), 5) << "a NaN that is not the vacant value";
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 500))) << "nothing written";

  // The new ranges replace the old ones, and variables outside them are gone. From 2002 four
  // numbers end exactly at 2005; from 2003 they would reach 2006.
  tovi_sim::cnc_set_macro_numbers(0, {{1, 10}, {2000, 2005}});
  EXPECT_FALSE(tovi_sim::cnc_macro(1, 100).has_value()) << "gone with its range";
  count = 1;
  EXPECT_EQ(f_cnc_rdmacror2(100, &count, v.data()), 3);
  count = 4;
  EXPECT_EQ(f_cnc_rdmacror2(2002, &count, v.data()), 0);
  count = 4;
  EXPECT_EQ(f_cnc_rdmacror2(2003, &count, v.data()), 3);
}

TEST_F(CncTest, PcodeRangeRecordHoldsMantissaAndDecimals) {
  ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10000, {12345, 3}));
  ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10002, {-7, 0}));
  Rec r;
  // The record is a 12-byte header, with the first number, the last number and a zero, followed by
  // 8 bytes per variable: mantissa, then decimals. Three variables end at byte 36.
  ASSERT_EQ(f_cnc_rdpmacror(10000, 10002, 12 + 8 * 3, r.data()), 0);
  EXPECT_EQ(r.i32(0), 10000);
  EXPECT_EQ(r.i32(4), 10002);
  EXPECT_EQ(r.i32(8), 0);
  EXPECT_EQ(r.i32(12), 12345);
  EXPECT_EQ(r.i32(16), 3);
  EXPECT_EQ(r.i16(16), 3) << "decimals read as 16 bits hold too";
  EXPECT_EQ(r.i32(20), 0) << "vacant";
  // 10001 was never set: decimals of -1 mark it as vacant, since a mantissa of 0 alone would also
  // be a plain zero.
  EXPECT_EQ(r.i16(24), -1);
  EXPECT_EQ(r.i32(28), -7);
  EXPECT_EQ(r.bytes[36], 0xEE);

  Rec one;
  // 20 bytes hold the header and one variable. The header still names 10002, the end asked for, so
  // it does not tell how many were read.
  ASSERT_EQ(f_cnc_rdpmacror(10000, 10002, 20, one.data()), 0) << "the length limits the items";
  EXPECT_EQ(one.i32(4), 10002);
  EXPECT_EQ(one.bytes[20], 0xEE);
  // One byte less than a header and one variable is refused for its length; a reversed range or a
  // start below 10000 is refused with 3.
  EXPECT_EQ(f_cnc_rdpmacror(10000, 10000, 19, one.data()), 2);
  EXPECT_EQ(f_cnc_rdpmacror(10001, 10000, 20, one.data()), 3);
  EXPECT_EQ(f_cnc_rdpmacror(9999, 10000, 28, one.data()), 3);
  EXPECT_EQ(f_cnc_rdpmacror(19999, 20000, 20, one.data()), 0) << "only 19999 is read";

  EXPECT_EQ(f_cnc_wrpmacro(10003, 5, 2), 0);
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10003), (tovi_sim::CncPcode{5, 2}));
  // Decimals of -1 make the variable vacant again, the same as a default CncPcode.
  EXPECT_EQ(f_cnc_wrpmacro(10003, 0, -1), 0);
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10003), tovi_sim::CncPcode{});
  // Ten decimals are one too many and give 5; 20000 is past the last variable and gives 3.
  EXPECT_EQ(f_cnc_wrpmacro(10003, 5, 10), 5);
  EXPECT_EQ(f_cnc_wrpmacro(20000, 5, 0), 3);

  std::array<double, 3> v{};
  std::int32_t count = 3;
  ASSERT_EQ(f_cnc_rdpmacror2(10000, &count, 0, v.data()), 0);
  // The double is the mantissa scaled by its decimals: 12345 with 3 gives 12.345.
  EXPECT_EQ(v[0], 12.345);
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(v[1]));
  EXPECT_EQ(v[2], -7.0);
  count = 1;
  EXPECT_EQ(f_cnc_rdpmacror2(10000, &count, 1, v.data()), 4);

  // A double is stored with as few decimals as represent it, up to 9 and as far as the mantissa
  // fits a signed 32-bit number. 12345.678901 stops at 5 decimals with 1234567890, because a sixth
  // would need 12345678901, above 2147483647. 2.5e9 does not fit even without decimals and is
  // refused.
  const struct {
    double value;
    tovi_sim::CncPcode stored;
    std::int16_t code;
  } writes[] = {
      {0.1, {1, 1}, 0},
      {-12.5, {-125, 1}, 0},
      {3.0, {3, 0}, 0},
      {1.0 / 3.0, {333333333, 9}, 0},  // as many decimals as 32 bits hold
      {12345.678901, {1234567890, 5}, 0},
      {2.5e9, {}, 5},
      {tovi_sim::cnc_vacant(), {}, 0},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.value);
    // The 99 is put there first, so the expected result can come only from the write, also when
    // that result is vacant.
    tovi_sim::cnc_set_pcode(1, 10010, {99, 0});
    count = 1;
    EXPECT_EQ(f_cnc_wrpmacror2(10010, &count, 0, &w.value), w.code);
    if (w.code == 0) {
      EXPECT_EQ(tovi_sim::cnc_pcode(1, 10010), w.stored);
    }
  }
}

TEST_F(CncTest, SystemInformationAndStatusRecords) {
  tovi_sim::CncSysInfo info;
  info.addinfo = 2;
  info.max_axes = 24;
  info.cnc_type = "30";
  info.mt_type = " T";
  info.series = "AB";       // padded
  info.version = "12.345";  // cut
  info.model = 5;
  info.ex_words[0] = 7;
  info.ex_words[9] = 0x0011;
  tovi_sim::cnc_set_sysinfo(info);
  // The axis count in the record comes from here and not from max_axes: it is the "12" that ends
  // the text below.
  ASSERT_TRUE(tovi_sim::cnc_set_axes(1, 12));
  Rec r;
  ASSERT_EQ(f_cnc_sysinfo(r.data()), 0);
  EXPECT_EQ(r.i16(0), 2);
  EXPECT_EQ(r.i16(2), 24);
  // The text fields follow each other without separators: "30", " T", "AB" padded to four
  // characters, "12.345" cut to "12.3", then the axis count "12".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes.data()) + 4, 14), "30 TAB  12.312");
  EXPECT_EQ(r.bytes[18], 0xEE);

  // The extended record is 264 bytes long; the extra byte shows whether the call writes past it.
  std::array<unsigned char, 264 + 1> ex;
  ex.fill(0xEE);
  ASSERT_EQ(f_cnc_sysinfo_ex(ex.data()), 0);
  EXPECT_EQ(ex[0], 7);
  // Word 9 starts at byte 18, low byte first. It was set to 0x0011, so the 5 in its high byte
  // comes from the model member.
  EXPECT_EQ(ex[18], 0x11);
  EXPECT_EQ(ex[19], 5) << "the model number is the high byte of word 9";
  EXPECT_EQ(ex[263], 0);
  EXPECT_EQ(ex[264], 0xEE);

  tovi_sim::CncStatus st;
  st.mode = 1;
  st.alarm = 1;
  st.edit = -3;
  ASSERT_TRUE(tovi_sim::cnc_set_status(1, st));
  ASSERT_EQ(f_cnc_statinfo(r.data()), 0);
  // The status is nine 16-bit words, with mode at 4, alarm at 14 and edit at 16; the marker at 18
  // shows where it ends.
  EXPECT_EQ(r.i16(4), 1);
  EXPECT_EQ(r.i16(14), 1);
  EXPECT_EQ(r.i16(16), -3);
  EXPECT_EQ(r.i16(0), 0);
  EXPECT_EQ(r.bytes[18], 0xEE);
}

// Every change the runtime makes through an f_cnc_ function leaves one
// entry naming the function, the path current at the call and the numbers
// (or name) it changed; a refused write leaves none, and reads none.
TEST_F(CncTest, WriteLogNamesFunctionPathAndNumbers) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  define(item(6301, CncType::kLong, {2}), CncData::kParameter, 2);
  // Clears the log after the set-up, so that it holds only the calls made below.
  tovi_sim::cnc_clear_write_log();
  const double values[3] = {1.0, 2.0, 3.0};
  std::int32_t count = 3;
  ASSERT_EQ(f_cnc_wrmacror2(500, &count, values), 0);
  ASSERT_EQ(f_cnc_setpath(2), 0);
  Rec r;
  r.put(0, 6301, 2);
  r.put(2, 0, 2);
  r.put(4, 77, 4);
  ASSERT_EQ(f_cnc_wrparam(8, r.data()), 0);
  ASSERT_EQ(f_cnc_wrtofs(4, 0, 8, 99), 0);
  ASSERT_EQ(f_cnc_pdf_add("//CNC_MEM/USER/PATH1/O77"), 0);
  // Refused writes and reads.
  count = 1;
  // 400 is not a macro variable here. None of these three calls may add a line to the four
  // expected below.
  EXPECT_EQ(f_cnc_wrmacror2(400, &count, values), 3);
  r.put(0, 9999, 2);
  EXPECT_EQ(f_cnc_wrparam(8, r.data()), 3);
  EXPECT_EQ(f_cnc_rdparam(6301, 0, 8, r.data()), 0);
  // The entries are compared as text, in the order of the calls. All four show tick 1000, so the
  // expected lines hold only while these calls leave the simulated clock where the reset put it.
  std::vector<std::string> lines;
  for (const tovi_sim::CncWrite& w : tovi_sim::cnc_write_log()) lines.push_back(tovi_sim::describe_cnc_write(w));
  // The values follow: the doubles' bit patterns, the axis and value, the
  // type and value.
  EXPECT_EQ(lines, (std::vector<std::string>{"tick 1000 path 1 f_cnc_wrmacror2 500..502 = 4607182418800017408 "
                                             "4611686018427387904 4613937818241073152",
                                             "tick 1000 path 2 f_cnc_wrparam 6301 = 0 77",
                                             "tick 1000 path 2 f_cnc_wrtofs 4 = 0 99",
                                             "tick 1000 path 2 f_cnc_pdf_add //CNC_MEM/USER/PATH1/O77"}));
  tovi_sim::cnc_clear_write_log();
  EXPECT_TRUE(tovi_sim::cnc_write_log().empty());
}

// The write log is bounded by the bytes its entries hold too: macro writes
// of 100 values each (about 1 KB an entry) keep the newest, and the first
// entry counts the writes dropped before them.
TEST_F(CncTest, WriteLogKeepsItsNewestWithinItsBytesAndCountsTheDropped) {
  tovi_sim::cnc_clear_write_log();
  std::vector<double> values(100);
  // The values alone come to 20000 * 800 = 16,000,000 bytes, which is below the 16 MiB (16,777,216
  // bytes) checked further down. Their bytes by themselves would not make the log drop an entry,
  // so a smaller number of writes could leave nothing dropped.
  constexpr int kWrites = 20000;
  for (int i = 0; i < kWrites; ++i) {
    // The first value numbers the write, so a kept entry can be recognised later.
    values[0] = i;
    std::int32_t count = 100;
    ASSERT_EQ(f_cnc_wrmacror2(500, &count, values.data()), 0);
  }
  const std::vector<tovi_sim::CncWrite> log = tovi_sim::cnc_write_log();
  ASSERT_GT(log.size(), 2u);
  ASSERT_LT(log.size(), static_cast<std::size_t>(kWrites)) << "nothing dropped";
  std::size_t held = 0;
  for (const tovi_sim::CncWrite& w : log) held += w.values.size() * sizeof(std::int64_t);
  EXPECT_LE(held, std::size_t{16} << 20);
  EXPECT_EQ(log.front().function, tovi_sim::kCncWritesDropped);
  // The first entry stands for the dropped writes and holds their number in first; the others are
  // one write each. Dropped plus kept must give all 20000.
  EXPECT_EQ(static_cast<std::size_t>(log.front().first) + log.size() - 1, static_cast<std::size_t>(kWrites));
  EXPECT_EQ(tovi_sim::describe_cnc_write(log.front()),
            "tick 1000 (older writes dropped) " + std::to_string(log.front().first));
  EXPECT_EQ(log.back().values.front(), std::bit_cast<std::int64_t>(double{kWrites - 1}));
  // Writes are numbered from 0, so if the first d were dropped, the oldest one kept carries the
  // value d.
  EXPECT_EQ(log[1].values.front(), std::bit_cast<std::int64_t>(double(log.front().first)));
  tovi_sim::cnc_clear_write_log();
  EXPECT_TRUE(tovi_sim::cnc_write_log().empty());
}

}  // namespace
