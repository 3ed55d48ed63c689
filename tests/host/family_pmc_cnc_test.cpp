// Tests of the machine keys `pmc` and `cnc`, the steps `pmc` and `cnc` and
// the expectations `pmc`, `pmc_written` and `cnc` against the simulated
// controller.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

#include "host/machine.h"
#include "host/scenario.h"
#include "machine_fixture.h"
#include "support/no_run.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using tovi_sim::CncData;

using qvtest::BadInput;
using qvtest::expect;
using qvtest::expect_refused;
using qvtest::set_up;
using qvtest::step;

// Checks that units, area sizes and values from the file reach the simulated PMC. The simulator
// takes areas by number: in these tests 0 is G, 2 is Y, 3 is X, 4 is A and 5 is R.
TEST(PmcMachineKey, SetsUnitsAreasAndValues) {
  set_up(
      "pmc:\n"
      "  units:\n"
      "    - {unit: 1, areas: {R: 16, y: 0}}\n"
      "    - {unit: 2, type: 20, attributes: {R: 0x81}}\n"
      "  values:\n"
      "    - {address: \"G100.1\", value: 1}\n"
      "    - {address: \"2:R200\", word: -2}\n"
      "    - {address: \"R12\", long: 0xDEADBEEF}\n");
  EXPECT_EQ(tovi_sim::pmc_units(), (std::vector<int>{1, 2}));
  // The area letters in the file may be in either case: `y: 0` gives area 2 no bytes. R has 16
  // bytes, 0 to 15, so the long at R12 fills the last four exactly.
  EXPECT_EQ(tovi_sim::pmc_area_size(1, 5), 16u);
  EXPECT_EQ(tovi_sim::pmc_area_size(1, 2), 0u);
  // Bit 1 of an otherwise zero byte is 0x02.
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, 0, 100), 0x02);
  // A word may be given signed: -2 is kept as 0xFFFE. The prefix `2:` picks the unit, and an
  // address without one means unit 1.
  EXPECT_EQ(tovi_sim::pmc_get_word(2, 5, 200), 0xFFFE);
  EXPECT_EQ(tovi_sim::pmc_get_long(1, 5, 12), 0xDEADBEEFu);
  std::int32_t types[4] = {};
  // Tells the call how many entries `types` can take. The units come in order, so index 1 is unit
  // 2 with its type 20.
  std::int32_t count = 4;
  ASSERT_EQ(f_pmc_get_pmc_unit_types(types, &count), 0);
  EXPECT_EQ(types[1], 20);

  // An empty list is not the same as no `units` key: it takes the PMC away altogether.
  set_up("pmc: {units: []}\n");
  EXPECT_TRUE(tovi_sim::pmc_units().empty()) << "a machine without PMC";
}

TEST(PmcMachineKey, BadInputNamesItsLine) {
  const BadInput cases[] = {
      {"pmc: {unit: 1}\n", 1, "pmc: unknown field \"unit\""},
      {"pmc:\n  units:\n    - {unit: 6}\n", 3, "units are 1 to 5 and 9"},
      {"pmc:\n  units:\n    - {unit: 2}\n    - {unit: 2}\n", 4, "unit 2 is given twice"},
      {"pmc:\n  units:\n    - {unit: 1, areas: {Q: 5}}\n", 3, "\"Q\" is not an area letter"},
      {"pmc:\n  units:\n    - {unit: 1, areas: {R: 70000}}\n", 3, "expected 0 to 65536"},
      {"pmc:\n  values:\n    - {address: \"G100.9\", value: 1}\n", 3, "not a PMC address"},
      {"pmc:\n  values:\n    - {address: \"G100.1\", value: 2}\n", 3, "expected 0 to 1"},
      {"pmc:\n  values:\n    - {address: \"G100.1\", byte: 1}\n", 3, "a bit address takes value"},
      {"pmc:\n  values:\n    - {address: \"R1\", byte: 1, word: 2}\n", 3, "exactly one of"},
      {"pmc:\n  values:\n    - {address: \"R1\", word: 65536}\n", 3, "expected -32768 to 65535"},
      {"pmc:\n  values:\n    - {address: \"2:R1\", byte: 1}\n", 3,
       "not in the PMC this file sets up"},
      {"pmc:\n  values:\n    - {address: \"Y127\", word: 1}\n", 3, "not in the PMC"},
      {"pmc:\n  values:\n    - {value: 1}\n", 3, "address is missing"},
  };
  for (const BadInput& c : cases) expect_refused(c);
}

// The PMC message f_pmc_rdpcmsg gives from A byte address on (number -1: the
// first request bit on; else that bit), clipped to the length asked for.
std::string pmc_message(int address, int number, std::uint16_t size = 64, int* code = nullptr) {
  char buffer[64] = {};
  // Goes in as the room in the buffer and comes back as the length of the text. `size` must
  // therefore not be above the 64 bytes of `buffer`.
  std::uint16_t length = size;
  const int c = f_pmc_rdpcmsg(static_cast<std::uint16_t>(address), static_cast<std::int16_t>(number), buffer, &length);
  if (code != nullptr) *code = c;
  // The text is cut by the returned length and not by a closing zero. "(code)" keeps a failed call
  // apart from a successful one that found no message, which gives an empty string.
  return c != 0 ? std::string("(code)") : std::string(buffer, length);
}

TEST(PmcMessages, TheMachineKeyAndTheStepSetWhatTheRequestBitsShow) {
  set_up(
      "pmc:\n"
      "  messages:\n"
      "    - {address: \"A2.1\", text: \"OIL LOW\"}\n"
      "    - {address: \"A3.0\", text: \"DOOR OPEN\"}\n");
  EXPECT_EQ(pmc_message(0, -1), "") << "no request bit on";
  // The bits are set in reverse order on purpose of the check: the read goes by address, so A2.1
  // is found before A3.0. Area 4 is A.
  ASSERT_TRUE(tovi_sim::pmc_set_bit(1, 4, 3, 0, true));
  ASSERT_TRUE(tovi_sim::pmc_set_bit(1, 4, 2, 1, true));
  EXPECT_EQ(pmc_message(0, -1), "OIL LOW");
  EXPECT_EQ(pmc_message(3, -1), "DOOR OPEN") << "bits from A3.0 on";
  // The number counts bits from the start of the given byte and may run past it: 8 bits on from
  // A2.0 is A3.0.
  EXPECT_EQ(pmc_message(2, 8), "DOOR OPEN") << "bit 8 from A2.0";
  // Bit A2.2 has no text, which is an empty message and not a failure. A length of 3 in the next
  // check clips "OIL LOW" to "OIL".
  EXPECT_EQ(pmc_message(2, 2), "") << "a bit without a message";
  EXPECT_EQ(pmc_message(0, -1, 3), "OIL");
  int code = 0;
  EXPECT_EQ(pmc_message(250, -1, 64, &code), "(code)");
  EXPECT_EQ(code, 3) << "outside the A area";
  std::uint16_t length = 4;
  // Without a buffer the call answers 5 and has nowhere to put a text.
  EXPECT_EQ(f_pmc_rdpcmsg(0, -1, nullptr, &length), 5);

  NoRun ctx;
  // An empty text takes the message away. The request bit A2.1 is still on, but the search now
  // passes it and gives the changed text of A3.0.
  auto change = step("pmc_message", "[{address: \"A2.1\", text: \"\"}, {address: \"A3.0\", text: \"DOOR SHUT\"}]");
  EXPECT_EQ(change->describe(), "pmc_message A2.1 \"\", A3.0 \"DOOR SHUT\"");
  ASSERT_TRUE(change->run(ctx).is_ok());
  EXPECT_EQ(pmc_message(0, -1), "DOOR SHUT");

  // Only a single bit of the A area can carry a message: R2.1 has the wrong area, A2 lacks the
  // bit, and A300.1 lies outside the area.
  const BadInput cases[] = {
      {"pmc:\n  messages:\n    - {address: \"R2.1\", text: \"X\"}\n", 3, "a bit of the A area"},
      {"pmc:\n  messages:\n    - {address: \"A2\", text: \"X\"}\n", 3, "a bit of the A area"},
      {"pmc:\n  messages:\n    - {address: \"A2.1\"}\n", 3, "give address and text"},
      {"pmc:\n  messages:\n    - {address: \"A300.1\", text: \"X\"}\n", 3, "not in the PMC this file sets up"},
  };
  for (const BadInput& c : cases) expect_refused(c);
  // Leaves no message texts behind for the tests that follow.
  tovi_sim::pmc_clear_messages();
}

TEST(PmcScenario, StepSetsAndExpectationsRead) {
  tovi_sim::reset();
  NoRun ctx;
  // The step takes a list as well as a single map, and describe joins the entries with commas in
  // their order.
  auto set = step("pmc", "[{address: \"X10.2\", value: 1}, {address: \"R200\", word: 1234}]");
  EXPECT_EQ(set->describe(), "pmc X10.2 = 1, R200 word 1234");
  ASSERT_TRUE(set->run(ctx).is_ok());
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, 3, 10), 0x04);

  std::string found;
  EXPECT_TRUE(expect("pmc", "{address: \"R200\", word: 1234}")->check(ctx, &found));
  // 1234 is 0x04D2 with the low byte first, so R200 alone holds 0xD2. `value` at an address
  // without a bit compares one byte.
  EXPECT_TRUE(expect("pmc", "{address: \"R200\", value: 0xD2}")->check(ctx, &found));
  const auto bit = expect("pmc", "{address: \"X10.3\", value: 1}");
  EXPECT_FALSE(bit->check(ctx, &found));
  EXPECT_EQ(found, "X10.3 = 0");
  // An address that the PMC lacks makes the expectation fail with a reason; for the step at R8000
  // below it fails the run.
  EXPECT_FALSE(expect("pmc", "{address: \"2:R1\", byte: 0}")->check(ctx, &found));
  EXPECT_EQ(found, "2:R1 is not in the simulated PMC");
  EXPECT_FALSE(step("pmc", "{address: \"R8000\", value: 1}")->run(ctx).is_ok());

  // pmc_written reads the runtime's writes, not the machine's.
  const auto written = expect("pmc_written", "{address: \"R200\", word: 1234}");
  // R200 already holds 1234, but the step put it there. Only writes through the platform's calls
  // enter the log, so it still counts 0 writes.
  EXPECT_FALSE(written->check(ctx, &found));
  EXPECT_EQ(found, "the runtime never wrote R200 as a word (0 writes in the log)");
  // Low byte first: area 5 (R), type 1 (word), first address 200, last address 201, then the data
  // 0xD2 0x04, which is 1234. That is 8 bytes of head and 2 of data, the 10 passed as the length.
  unsigned char block[10] = {5, 0, 1, 0, 200, 0, 201, 0, 0xD2, 0x04};
  ASSERT_EQ(f_pmc_wrpmcrng(10, block), 0);
  EXPECT_TRUE(written->check(ctx, &found)) << found;
  // Type 0 makes the same range two single bytes: R200 = 8 and R201 = 4.
  block[2] = 0;  // the same bytes written as two bytes
  block[8] = 0x08;
  ASSERT_EQ(f_pmc_wrpmcrng(10, block), 0);
  // A bit can be matched within a byte write: 8 is 0x08, so bit 3 is 1.
  EXPECT_TRUE(expect("pmc_written", "{address: \"R200.3\", value: 1}")->check(ctx, &found));
  const auto other = expect("pmc_written", "{address: \"R200\", byte: 9}");
  EXPECT_FALSE(other->check(ctx, &found));
  // The log keeps both writes, and the report quotes the latest one at R200, the byte 8 and not
  // the earlier word.
  EXPECT_NE(found.find("the last tick 1000 R200 byte 8"), std::string::npos) << found;
}

TEST(CncMachineKey, SetsPathsTablesVariablesAndInformation) {
  // One file that mixes entries for every path with entries for one path. Its order matters to the
  // checks: axis 2 of parameter 1020 comes before axis 1, and the path 2 entry of 6301 before the
  // general one.
  set_up(
      "cnc:\n"
      "  paths: 2\n"
      "  axes: [3, 2]\n"
      "  parameters:\n"
      "    - {number: 3281, type: byte, value: 1}\n"
      "    - {number: 1020, type: byte, axis: 2, value: 89}\n"
      "    - {number: 1020, type: byte, axis: 1, value: 88}\n"
      "    - {number: 1320, type: real, values: [1.5, -2.25, 3]}\n"
      "    - {number: 6301, type: long, value: 7, path: 2, min: 0, max: 10}\n"
      "    - {number: 6301, type: long, value: 5}\n"
      "  settings:\n"
      "    - {number: 1, type: bit, value: 0x26}\n"
      "  diagnosis:\n"
      "    - {number: 43, type: byte, value: 2}\n"
      "  macro_numbers: [[1, 33], [100, 199], 5000]\n"
      "  macros: [{number: 100, value: 1.5}, {number: 5000, value: -3, path: 2}]\n"
      "  pcodes: [{number: 10000, value: 12.50}]\n"
      "  sysinfo: {cnc_type: \"30\", mt_type: \" T\", model: 3}\n"
      "  status: {mode: 1, path: 2}\n");
  EXPECT_EQ(tovi_sim::cnc_path_count(), 2);
  EXPECT_EQ(tovi_sim::cnc_axes(2), 2);
  // The two entries for 1020 merge into one item with a value per axis, whatever their order in
  // the file.
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 1, 1020, 1), 88);
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 1, 1020, 2), 89);
  const auto real = tovi_sim::cnc_item(CncData::kParameter, 2, 1320);
  ASSERT_TRUE(real.has_value());
  EXPECT_EQ(real->decimals, 2) << "as many as the most precise value";
  // Values are kept as whole numbers scaled by the item's decimals. With 2 decimals, 1.5 becomes
  // 150, -2.25 becomes -225 and 3 becomes 300.
  EXPECT_EQ(real->values, (std::vector<std::int32_t>{150, -225, 300}));
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 1, 6301, 0), 5);
  // The special entry wins though the general one stands after it in the file, so the order of the
  // lines does not decide.
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 2, 6301, 0), 7)
      << "the entry for path 2 replaces the every-path one there";
  EXPECT_EQ(tovi_sim::cnc_item(CncData::kParameter, 2, 6301)->max, 10);
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kSetting, 1, 1, 0), 0x26);
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kDiagnosis, 2, 43, 0), 2);
  EXPECT_EQ(tovi_sim::cnc_macro(1, 100), 1.5);
  // 5000 is among the macro numbers, so it exists on path 1, but only path 2 was given a value. A
  // variable that is not among them gives no value at all, as 500 shows.
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 5000)));
  EXPECT_EQ(tovi_sim::cnc_macro(2, 5000), -3.0);
  EXPECT_FALSE(tovi_sim::cnc_macro(1, 500).has_value()) << "not among the numbers";
  // The digits as written count: 12.50 is kept as 1250 with 2 decimals and not as 125 with 1.
  EXPECT_EQ(tovi_sim::cnc_pcode(2, 10000), (tovi_sim::CncPcode{1250, 2}));
  // The quoted leading space is part of the value and must survive the parsing.
  EXPECT_EQ(tovi_sim::cnc_sysinfo().mt_type, " T");
  EXPECT_EQ(tovi_sim::cnc_sysinfo().model, 3);
  EXPECT_EQ(tovi_sim::cnc_status(2).mode, 1);
  EXPECT_EQ(tovi_sim::cnc_status(1).mode, 0);

  // The runtime reads them through the platform.
  unsigned char rec[12] = {};
  ASSERT_EQ(f_cnc_rdparam(1320, 2, 12, rec), 0);
  // Bytes 4 to 7 hold the scaled value with the low byte first and byte 8 the number of decimals,
  // so -225 with 2 stands for -2.25.
  EXPECT_EQ(rec[4] | rec[5] << 8 | rec[6] << 16 | rec[7] << 24, -225);
  EXPECT_EQ(rec[8], 2);
}

TEST(CncMachineKey, BadInputNamesItsLine) {
  const BadInput cases[] = {
      {"cnc: {path: 2}\n", 1, "cnc: unknown field \"path\""},
      {"cnc: {paths: 16}\n", 1, "expected 1 to 15"},
      {"cnc: {paths: 2, axes: [3]}\n", 1, "one count per path"},
      {"cnc:\n  parameters:\n    - {number: 1, value: 1}\n", 3, "type is missing"},
      {"cnc:\n  parameters:\n    - {number: 1, type: float, value: 1}\n", 3, "type is bit, byte"},
      {"cnc:\n  parameters:\n    - {number: 1, type: byte, value: 200}\n", 3,
       "outside the range of the item"},
      {"cnc:\n  parameters:\n    - {number: 1, type: word, value: 1.5}\n", 3,
       "a whole number is needed"},
      {"cnc:\n  parameters:\n    - {number: 1, type: real, value: 1.25, decimals: 1}\n", 3,
       "more decimals than its 1"},
      {"cnc:\n  parameters:\n    - {number: 1, type: long, value: x}\n", 3, "expected a number"},
      {"cnc:\n  parameters:\n    - {number: 1, type: long}\n", 3, "give value or values"},
      {"cnc:\n  parameters:\n    - {number: 1, type: long, value: 1, path: 2}\n", 3,
       "expected 0 to 1"},
      {"cnc:\n  parameters:\n    - {number: 1, type: byte, value: 1}\n"
       "    - {number: 1, type: byte, value: 2}\n",
       4, "is given twice"},
      {"cnc:\n  parameters:\n    - {number: 1, type: byte, axis: 1, value: 1}\n"
       "    - {number: 1, type: word, axis: 2, value: 2}\n",
       4, "given with two types"},
      {"cnc:\n  parameters:\n    - {number: 1, type: byte, axis: 1, value: 1}\n"
       "    - {number: 1, type: byte, value: 2}\n",
       4, "both per axis and not per axis"},
      {"cnc:\n  parameters:\n    - {number: 1, type: byte, value: 1, min: 5}\n", 3,
       "outside the range"},
      {"cnc:\n  macros: [{number: 34, value: 1}]\n", 2, "variable 34 does not exist"},
      {"cnc:\n  macros: [{number: 100, value: .nan}]\n", 2, "expected a number or null"},
      {"cnc:\n  pcodes: [{number: 10000, value: 0.0000000001}]\n", 2, "at most 9 decimals"},
      {"cnc:\n  macro_numbers: [[5, 1]]\n", 2, "first above last"},
      {"cnc:\n  sysinfo: {series: \"LONGER\"}\n", 2, "at most 4 characters"},
      {"cnc:\n  status: {mood: 1}\n", 2, "unknown field \"mood\""},
      // Values past what any item holds, in hex and in decimals.
      {"cnc:\n  parameters:\n    - {number: 1, type: long, value: -0x8000000000000000}\n", 3,
       "expected -999999999999999999 to 999999999999999999, got -9223372036854775808"},
      {"cnc:\n  parameters:\n    - {number: 1, type: long, value: 0x80000000}\n", 3,
       "value outside 32 bits"},
      {"cnc:\n  parameters:\n    - {number: 1, type: real, decimals: 9, value: 99999}\n", 3,
       "value outside 32 bits"},
      // Removals take the number alone, once.
      {"cnc:\n  parameters:\n    - {number: 8650, remove: false}\n", 3,
       "remove is true, or left out"},
      {"cnc:\n  parameters:\n    - {number: 8650, remove: true, type: byte}\n", 3,
       "a removed item takes only number and path"},
      {"cnc:\n  parameters:\n    - {number: 8650, remove: true}\n"
       "    - {number: 8650, type: bit, value: 1}\n",
       4, "is given twice"},
  };
  for (const BadInput& c : cases) expect_refused(c);
}

TEST(CncMachineKey, FactoryItemsAnswerUnlessTheFileSetsOrRemovesThem) {
  tovi_sim::reset();
  qvsim::Machine m;
  qvsim::InputError e;
  ASSERT_TRUE(
      qvsim::parse_machine("cnc:\n"
                           "  paths: 2\n"
                           "  parameters:\n"
                           "    - {number: 9920, type: byte, value: 3}\n"
                           "    - {number: 8650, remove: true, path: 2}\n"
                           "  diagnosis:\n"
                           "    - {number: 43, remove: true}\n",
                           "m.yaml", &m, &e))
      << e.text();
  // Parsing alone gives `m`; this puts it into the simulator that was reset above.
  qvsim::apply_machine(m);
  for (int path : {1, 2}) {
    SCOPED_TRACE(path);
    // The file's 3 replaces the factory value, while 11317 and 1020, which the file does not name,
    // keep theirs. Diagnosis 43 was removed without a path and is gone from both.
    EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, path, 9920, 0), 3);
    EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, path, 11317, 0), 0);
    EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, path, 1020, 1), 'X');
    EXPECT_FALSE(tovi_sim::cnc_item(CncData::kDiagnosis, path, 43).has_value());
  }
  // This removal names path 2, so the item stays on path 1. The loop below needs that, since it
  // reads every factory parameter there but 9920, whose value the file changed.
  EXPECT_TRUE(tovi_sim::cnc_item(CncData::kParameter, 1, 8650).has_value());
  EXPECT_FALSE(tovi_sim::cnc_item(CncData::kParameter, 2, 8650).has_value());
  // Every factory item answers on path 1 as the runtime reads it.
  for (const tovi_sim::CncFactoryItem& f : tovi_sim::cnc_factory_items()) {
    if (f.table != CncData::kParameter || f.item.number == 9920) continue;
    // Filled with 9, so a data byte that the call left alone does not pass for a value of 0.
    unsigned char rec[5] = {9, 9, 9, 9, 9};
    // An item per axis is read on axis 1, any other with axis 0. Length 5 is the 4-byte head and
    // one byte of data.
    EXPECT_EQ(
        f_cnc_rdparam(static_cast<std::int16_t>(f.item.number), f.item.per_axis ? 1 : 0, 5, rec), 0)
        << f.item.number;
    EXPECT_EQ(rec[4], f.item.values[0]) << f.item.number;
  }
}

TEST(CncScenario, StepsSetAndExpectationsCompare) {
  set_up(
      "cnc:\n"
      "  parameters:\n"
      "    - {number: 1320, type: real, decimals: 3, values: [1, 2, 3]}\n"
      "    - {number: 100, type: word, value: 5, max: 10}\n");
  NoRun ctx;
  std::string found;
  // The item has 3 decimals, so 2.5 is stored as 2500. The description keeps the number as it was
  // written.
  auto real = step("cnc", "{param: 1320, axis: 2, value: 2.5}");
  EXPECT_EQ(real->describe(), "cnc param 1320 axis 2 = 2.5");
  ASSERT_TRUE(real->run(ctx).is_ok());
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 1, 1320, 2), 2500);
  EXPECT_TRUE(expect("cnc", "{param: 1320, axis: 2, value: 2.500}")->check(ctx, &found));
  const auto wrong = expect("cnc", "{param: 1320, axis: 1, value: 2}");
  EXPECT_FALSE(wrong->check(ctx, &found));
  // The report prints the stored 1000 with the item's three decimals, not in the form the
  // expectation used.
  EXPECT_EQ(found, "it holds 1.000");

  // All of these parse; they fail against this machine when they run. The next test finds the same
  // kind of mistake earlier, through check_input.
  const struct {
    const char* yaml;
    const char* error;
  } failing[] = {
      {"{param: 1320, axis: 2, value: 2.0001}", "holds 3 decimals"},
      {"{param: 100, value: 11}", "outside the item's range"},
      {"{param: 100, axis: 1, value: 1}", "no such axis"},
      {"{setting: 100, value: 1}", "no setting 100 on path 1"},
      {"{macro: 34, value: 1}", "no such variable"},
      {"{pcode: 9999, value: 1}", "no such variable"},
      {"{status: {alarm: 1}, path: 2}", "no path 2"},
  };
  for (const auto& f : failing) {
    SCOPED_TRACE(f.yaml);
    const qvsim::StepOutcome out = step("cnc", f.yaml)->run(ctx);
    EXPECT_EQ(out.kind, qvsim::StepOutcome::Kind::kRunFailed);
    EXPECT_NE(out.message.find(f.error), std::string::npos) << out.message;
  }

  ASSERT_TRUE(step("cnc", "{macro: 100, value: 3}")->run(ctx).is_ok());
  EXPECT_TRUE(expect("cnc", "{macro: 100, value: 3.0}")->check(ctx, &found));
  // null makes the variable vacant, which is a state of its own: it equals null and does not equal
  // 0.
  ASSERT_TRUE(step("cnc", "{macro: 100, value: null}")->run(ctx).is_ok());
  EXPECT_TRUE(expect("cnc", "{macro: 100, value: null}")->check(ctx, &found));
  EXPECT_FALSE(expect("cnc", "{macro: 100, value: 0}")->check(ctx, &found));
  EXPECT_EQ(found, "it holds vacant");

  ASSERT_TRUE(step("cnc", "{pcode: 10000, value: 1.50}")->run(ctx).is_ok());
  EXPECT_TRUE(expect("cnc", "{pcode: 10000, value: 1.5}")->check(ctx, &found))
      << "equal values in other decimals";
  // The stored value keeps its own decimals, so the report says 1.50 although 1.5 compared as
  // equal.
  EXPECT_FALSE(expect("cnc", "{pcode: 10000, value: null}")->check(ctx, &found));
  EXPECT_EQ(found, "it holds 1.50");

  // One status step may set several fields. In the record that the runtime reads, `alarm` shows at
  // byte 14 and `edit` at byte 16.
  ASSERT_TRUE(step("cnc", "{status: {alarm: 1, edit: 2}}")->run(ctx).is_ok());
  unsigned char st[18] = {};
  ASSERT_EQ(f_cnc_statinfo(st), 0);
  EXPECT_EQ(st[14], 1);
  EXPECT_EQ(st[16], 2);
  EXPECT_FALSE(expect("cnc", "{status: {alarm: 0}}")->check(ctx, &found));
  EXPECT_EQ(found, "alarm is 1");

  // These are wrong whatever the machine holds, so the parser itself throws: two items at once, no
  // value, an axis on a macro, a value beside a status, and numbers out of range.
  for (const char* bad : {"{param: 1, macro: 2, value: 1}", "{param: 1}",
                          "{macro: 1, axis: 1, value: 1}", "{status: {alarm: 1}, value: 1}",
                          "{param: 40000, value: 1}", "{param: 1, value: -0x8000000000000000}"}) {
    EXPECT_THROW(step("cnc", bad), qvsim::InputFault) << bad;
  }
}

TEST(CncScenario, WhatTheMachineCannotHoldIsBadInputBeforeTheRun) {
  set_up(
      "cnc:\n"
      "  parameters:\n"
      "    - {number: 1320, type: real, decimals: 3, values: [1, 2, 3]}\n"
      "    - {number: 100, type: word, value: 5, max: 10}\n");
  const qvsim::RunLimits limits{1000, 10000};
  // The border of 32 bits is met with 3 decimals: -2147483.648 is stored as -2147483648 and fits,
  // while 2147483.648 would be 2147483648, one too many. The 32-bit check comes before the item's
  // own range, so 999999999999999999 on parameter 100 is not reported against its maximum of 10.
  const struct {
    const char* yaml;
    const char* error;  // empty: it can run
  } cases[] = {
      {"{param: 100, value: 10}", ""},
      {"{param: 1320, axis: 3, value: -2147483.648}", ""},
      {"{param: 1320, axis: 2, value: 2.0001}", "cnc: param 1320 holds 3 decimals"},
      {"{param: 1320, axis: 2, value: 2147483.648}",
       "cnc: param 1320 axis 2 = 2147483.648: value outside 32 bits"},
      {"{param: 1320, axis: 1, value: 999999999999999999}",
       "cnc: param 1320 axis 1 = 999999999999999999: value outside 32 bits"},
      {"{param: 100, value: 999999999999999999}",
       "cnc: param 100 = 999999999999999999: value outside 32 bits"},
      {"{param: 100, value: 11}", "cnc: param 100 = 11: value 11 outside the range of the item"},
      {"{param: 100, axis: 1, value: 1}", "cnc: param 100 has no axes"},
      {"{param: 1320, value: 1}", "cnc: param 1320 is per axis: give axis 1 to 3"},
      {"{param: 1320, axis: 4, value: 1}", "cnc: param 1320 is per axis: give axis 1 to 3"},
      {"{setting: 100, value: 1}", "cnc: no setting 100 on path 1"},
      {"{macro: 34, value: 1}", "cnc: macro 34 does not exist on path 1 (see macro_numbers)"},
      {"{pcode: 9999, value: 1}", "cnc: pcode 9999 does not exist on path 1 (see pcode_numbers)"},
      {"{status: {alarm: 1}, path: 2}", "cnc: no path 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    // The expectation is checked like the step, since a value the item cannot hold could not be
    // met during the run either.
    EXPECT_EQ(step("cnc", c.yaml)->check_input(limits), c.error);
    EXPECT_EQ(expect("cnc", c.yaml)->check_input(limits), c.error);
  }
}

}  // namespace

namespace {

TEST(CncDataMachineKey, SetsCountsGroupsValuesAndFaults) {
  // The counts and groups decide what the `data` entries may name: tool offset 8, spindle 2, tool
  // 4 and tool 2 of life group 1 are each the last one that this file provides.
  set_up(
      "cnc:\n"
      "  paths: 2\n"
      "  tool_offset_count: 8\n"
      "  spindle_count: 2\n"
      "  tool_count: 4\n"
      "  tool_life:\n"
      "    - {life: 100, count: 7, tools: [{number: 12, length1: 3}, {number: 13}]}\n"
      "    - {life: 50, path: 2}\n"
      "  data:\n"
      "    - {tool_offset: 8, type: 2, value: 1500}\n"
      "    - {work_offset: 0, axis: 3, value: -7, path: 2}\n"
      "    - {axis_data: srvdelay, axis: 1, value: 44}\n"
      "    - {pitch: 1023, value: -128}\n"
      "    - {spindle: 2, field: speed, value: 3000}\n"
      "    - {tool: 4, item: 7, value: 65535}\n"
      "    - {life_group: 1, tool: 2, field: info2, value: 9}\n"
      "    - {program_info: used, value: 4096}\n"
      "    - {clock: year, value: 2030}\n"
      "  faults:\n"
      "    - {data: tool_offset, first: 8, code: 5, calls: 1}\n");
  EXPECT_EQ(tovi_sim::cnc_tool_offset(2, 8, 2), 1500) << "no path: every path";
  // With a count of 8 the offsets run from 1 to 8, so the ninth has no value, not a value of 0.
  EXPECT_FALSE(tovi_sim::cnc_tool_offset(1, 9, 0).has_value());
  EXPECT_EQ(tovi_sim::cnc_work_offset(2, 0, 3), -7);
  EXPECT_EQ(tovi_sim::cnc_work_offset(1, 0, 3), 0);
  EXPECT_EQ(tovi_sim::cnc_axis_value(tovi_sim::CncAxisData::kServoDelay, 1, 1), 44);
  EXPECT_EQ(tovi_sim::cnc_pitch(1, 1023), -128);
  EXPECT_EQ(tovi_sim::cnc_spindle_speed(1, 2), 3000);
  EXPECT_EQ(tovi_sim::cnc_tool_count(1), 4);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 4, 7), 65535);
  EXPECT_EQ(tovi_sim::cnc_program_info(2).used, 4096);
  EXPECT_EQ(tovi_sim::cnc_clock().year, 2030);
  // Path 2 has the group given without a path and the one of its own; path 1 has the first alone.
  EXPECT_EQ(tovi_sim::cnc_life_groups(2).size(), 2u);
  const auto groups = tovi_sim::cnc_life_groups(1);
  ASSERT_EQ(groups.size(), 1u) << "a group without a path is on every path";
  // The file counts tools from 1 and the vector from 0, so `tool: 2` is index 1. Its info2 was set
  // by a `data` entry, on a group that the same file makes.
  EXPECT_EQ(groups[0].tools.at(1).info2, 9);
  EXPECT_EQ(groups[0].tools.at(0).length1, 3);

  // The runtime reads them through the platform; the fault answers once.
  unsigned char rec[8] = {};
  // The fault covers offset 8 for one call. The same read then succeeds and gives 1500, low byte
  // first from byte 4.
  EXPECT_EQ(f_cnc_rdtofs(8, 2, 8, rec), 5);
  ASSERT_EQ(f_cnc_rdtofs(8, 2, 8, rec), 0);
  EXPECT_EQ(rec[4] | rec[5] << 8, 1500);
}

TEST(CncDataMachineKey, BadInputNamesItsLine) {
  // Most cases sit just past a limit: pitch 128 where -128 is still accepted above, item 62 of 61,
  // spindle count 9. Without `paths` there is one path, so path 2 is refused both in `data` and in
  // `tool_life`. A misspelled field inside a nested tool is found as well.
  const BadInput cases[] = {
      {"cnc:\n  spindle_count: 9\n", 2, "cnc spindle_count"},
      {"cnc:\n  data:\n    - {pitch: 1, value: 128}\n", 3, "value"},
      {"cnc:\n  data:\n    - {tool_offset: 1, axis: 1, value: 1}\n", 3, "no axis here"},
      {"cnc:\n  data:\n    - {tool: 1, item: 62, value: 1}\n", 3, "item: expected 1 to 61"},
      {"cnc:\n  data:\n    - {spindle: 1, field: torque, value: 1}\n", 3, "one of load, speed"},
      {"cnc:\n  data:\n    - {nothing: 1, value: 1}\n", 3, "nothing"},
      {"cnc:\n  data:\n    - {pitch: 1, value: 1, path: 2}\n", 3, "no path 2"},
      {"cnc:\n  faults:\n    - {data: spindles, code: 5}\n", 3, "data: one of"},
      {"cnc:\n  faults:\n    - {data: tool, first: 5, last: 4}\n", 3, "first above last"},
      {"cnc:\n  tool_life:\n    - {life: 1, tools: [{nummer: 1}]}\n", 3, "nummer"},
      {"cnc:\n  tool_life:\n    - {life: 1, path: 2}\n", 3, "path"},
  };
  for (const BadInput& c : cases) expect_refused(c);
}

TEST(CncDataScenario, StepsSetExpectationsCompareAndFaultsInject) {
  set_up("cnc:\n  tool_life: [{life: 10, tools: [{number: 5}]}]\n");
  NoRun ctx;
  std::string found;
  auto s = step("cnc", "{tool_offset: 3, type: 1, value: -250}");
  EXPECT_EQ(s->describe(), "cnc tool_offset 3 type 1 = -250");
  ASSERT_TRUE(s->run(ctx).is_ok());
  EXPECT_EQ(tovi_sim::cnc_tool_offset(1, 3, 1), -250);
  EXPECT_TRUE(expect("cnc", "{tool_offset: 3, type: 1, value: -250}")->check(ctx, &found));
  // Each type of an offset has its own value: type 1 was set to -250 and type 0 still holds 0.
  EXPECT_FALSE(expect("cnc", "{tool_offset: 3, type: 0, value: -250}")->check(ctx, &found));
  EXPECT_EQ(found, "it holds 0");
  ASSERT_TRUE(step("cnc", "{life_group: 1, field: count, value: 4}")->run(ctx).is_ok());
  EXPECT_TRUE(expect("cnc", "{life_group: 1, field: count, value: 4}")->check(ctx, &found));
  ASSERT_TRUE(step("cnc", "{tool: 2, item: 20, value: -9}")->run(ctx).is_ok());
  EXPECT_TRUE(expect("cnc", "{tool: 2, item: 20, value: -9}")->check(ctx, &found));
  // The order matters: the day is judged against the month that the clock holds when the step
  // runs. The 30 is a valid day in itself, so this is a failed run and not bad input.
  ASSERT_TRUE(step("cnc", "{clock: month, value: 2}")->run(ctx).is_ok());
  EXPECT_EQ(step("cnc", "{clock: day, value: 30}")->run(ctx).kind,
            qvsim::StepOutcome::Kind::kRunFailed)
      << "February 30 does not exist";
  // What the machine lacks is bad input before the run.
  const qvsim::RunLimits limits;
  // The machine has one group, one path and no second spindle. The messages name the item with its
  // field and the path on which it was looked for.
  EXPECT_EQ(step("cnc", "{life_group: 2, field: life, value: 1}")->check_input(limits),
            "cnc: no life_group 2 life on path 1");
  EXPECT_EQ(expect("cnc", "{spindle: 2, field: load, value: 1}")->check_input(limits),
            "cnc: no spindle 2 load on path 1");
  EXPECT_EQ(step("cnc", "{pitch: 3, value: 1, path: 2}")->check_input(limits), "cnc: no path 2");
  // A fault step makes the next call answer its code.
  ASSERT_TRUE(
      step("cnc", "{fault: {data: spindle, first: 1, code: 4, calls: 1}}")->run(ctx).is_ok());
  unsigned char rec[8] = {};
  // `calls: 1` lets the code 4 answer the first read of spindle 1; the second one reads as usual.
  EXPECT_EQ(f_cnc_rdspload(1, rec), 4);
  EXPECT_EQ(f_cnc_rdspload(1, rec), 0);
  // A fault is something to inject and has no state to compare, so it is refused as an
  // expectation.
  EXPECT_THROW(expect("cnc", "{fault: {data: spindle}}"), qvsim::InputFault);
}

TEST(CncStore, MachineKeysSetProgramsMessagesOverlapAndFaults) {
  set_up(
      "cnc:\n"
      "  programs:\n"
      "    - {number: 1234, comment: \"(FIRST)\", text: \"O1234;\"}\n"
      "  executing: {program: 1234, sequence: 20, text: \"N20 G01;\"}\n"
      "  messages:\n"
      "    - {number: 2001, type: 0, text: \"DOOR OPEN\"}\n"
      "  overlap:\n"
      "    - {axis: 2, unit: 1, value: -5}\n"
      "  figures:\n"
      "    - {kind: -1, first: 4, second: 2}\n"
      "  faults:\n"
      "    - {data: macro, code: 6, first: 100}\n");
  const auto progs = tovi_sim::cnc_programs(1);
  ASSERT_TRUE(progs);
  EXPECT_EQ(progs->programs.at(1234).comment, "(FIRST)");
  unsigned char nums[12] = {};
  ASSERT_EQ(f_cnc_rdprgnum(nums), 0);
  // The running program's number comes from `executing`, as does the sequence number 20 read next.
  // Both stand at byte 4 of their records, low byte first.
  EXPECT_EQ(nums[4] | nums[5] << 8, 1234);
  unsigned char seq[8] = {};
  ASSERT_EQ(f_cnc_rdseqnum(seq), 0);
  EXPECT_EQ(seq[4], 20);
  EXPECT_EQ(tovi_sim::cnc_messages(1), (std::vector<tovi_sim::CncOpMessage>{{2001, 0, "DOOR OPEN"}}));
  // The arguments are path, unit and axis. The step in the next test gives no unit and its value
  // is found under unit 0.
  EXPECT_EQ(tovi_sim::cnc_overlap(1, 1, 2), -5);
  std::int16_t count = 0;
  std::int16_t first[32] = {};
  std::int16_t second[32] = {};
  ASSERT_EQ(f_cnc_getfigure(-1, &count, first, second), 0);
  EXPECT_EQ(first[0], 4);
  // The file gives a single number for each array, and it fills all 32 places, the last one
  // included.
  EXPECT_EQ(second[31], 2);
  std::int32_t n = 1;
  double d = 0;
  // A fault with `first` and no `last` covers that number alone: macro 100 answers 6 and 101
  // reads.
  EXPECT_EQ(f_cnc_rdmacror2(100, &n, &d), 6);
  // The assignment sets the count back to 1 and passes its address in one go, so the failed call
  // before cannot influence this one.
  EXPECT_EQ(f_cnc_rdmacror2(101, &(n = 1), &d), 0);

  for (const BadInput& c :
       {BadInput{"cnc:\n  faults:\n    - {data: tools, code: 1}\n", 3, "one of"},
        BadInput{"cnc:\n  messages:\n    - {number: 1, type: 5, text: x}\n", 3, "type"},
        BadInput{"cnc:\n  overlap:\n    - {axis: 97, value: 1}\n", 3, "axis"}}) {
    expect_refused(c);
  }
}

TEST(CncStore, StepsAndExpectationsReachTheStore) {
  set_up("cnc:\n  programs:\n    - {number: 1234}\n");
  NoRun ctx;
  std::string found;
  EXPECT_TRUE(expect("cnc", "{program: 1234}")->check(ctx, &found));
  // `remove` takes the program out of the store. After that the expectation fails unless it says
  // `exists: false`.
  ASSERT_TRUE(step("cnc", "{program: 1234, remove: true}")->run(ctx).is_ok());
  EXPECT_FALSE(expect("cnc", "{program: 1234}")->check(ctx, &found));
  EXPECT_EQ(found, "no such program");
  EXPECT_TRUE(expect("cnc", "{program: 1234, exists: false}")->check(ctx, &found));
  ASSERT_TRUE(step("cnc", "{program: 42, text: \"O42;\"}")->run(ctx).is_ok());
  // The search selects the program that the step has just added, and that makes it the main
  // program the expectation sees.
  ASSERT_EQ(f_cnc_search(42), 0);
  EXPECT_TRUE(expect("cnc", "{main_program: 42}")->check(ctx, &found));
  ASSERT_TRUE(step("cnc", "{messages: [{number: 7, type: 1, text: LOW}]}")->run(ctx).is_ok());
  EXPECT_EQ(tovi_sim::cnc_messages(1).size(), 1u);
  ASSERT_TRUE(step("cnc", "{overlap: {axis: 1, value: 9}}")->run(ctx).is_ok());
  EXPECT_EQ(tovi_sim::cnc_overlap(1, 0, 1), 9);
  ASSERT_TRUE(step("cnc", "{fault: {data: program, code: 7}}")->run(ctx).is_ok());
  // The fault has no `calls`, so it would go on answering 7 until `faults: clear` takes it away.
  // `clear` is the word accepted there, and `all` is refused.
  EXPECT_EQ(f_cnc_delall(), 7);
  ASSERT_TRUE(step("cnc", "{faults: clear}")->run(ctx).is_ok());
  EXPECT_EQ(f_cnc_delall(), 0);
  EXPECT_THROW(step("cnc", "{faults: all}"), qvsim::InputFault);
}

TEST(CncAlarms, MachineKeyAndStepSetTheAlarmsTheReadsList) {
  set_up(
      "cnc:\n"
      "  paths: 2\n"
      "  programs:\n"
      "    - {number: 12, comment: \"(C)\", text: \"O12;\"}\n"
      "  alarms:\n"
      "    - {number: 1001, type: 4, axis: 2, message: \"OVER TRAVEL\"}\n"
      "    - {number: 3002, type: 3, message: \"PROGRAM\", path: 2}\n"
      "  faults:\n"
      "    - {data: directory, code: 5, first: 100}\n");
  // Room for four alarm records of 268 bytes each, the count passed below.
  std::vector<unsigned char> recs(268 * 4);
  // Goes in as the number of records that fit and comes back as the number found, so it must be
  // set again before the next read.
  std::int16_t count = 4;
  // -1 asks for alarms of every type. Path 1 is the current path, so the alarm of path 2 is not
  // listed and one record comes back.
  ASSERT_EQ(f_cnc_rdalmmsg3(-1, &count, recs.data()), 0);
  ASSERT_EQ(count, 1);
  // The record has the number at byte 0, the type at 4, the axis at 6 and the text from 12 on.
  EXPECT_EQ(recs[0] | recs[1] << 8, 1001);
  EXPECT_EQ(recs[4], 4);
  EXPECT_EQ(recs[6], 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(recs.data() + 12)), "OVER TRAVEL");
  EXPECT_EQ(tovi_sim::cnc_alarms(2).size(), 2u);  // without a path: every path
  count = 4;
  ASSERT_EQ(f_cnc_rdalmmsg3(3, &count, recs.data()), 0);
  // Type 3 is present on path 2 only. Finding none on path 1 is a success with a count of 0.
  EXPECT_EQ(count, 0);
  // The program directory is the program store; a fault meets its top.
  std::vector<unsigned char> dir(60 * 2);
  std::int32_t top = 1;
  std::int16_t num = 2;
  // Lists programs from number `top` upwards: starting at 1 it finds 12 and gives back a count of
  // 1, though there was room for two.
  ASSERT_EQ(f_cnc_rdprogdir2(2, &top, &num, dir.data()), 0);
  ASSERT_EQ(num, 1);
  EXPECT_EQ(dir[0], 12);
  EXPECT_EQ(dir[4], 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dir.data() + 8)), "(C)");
  top = 13;
  num = 2;
  // No program has a number of 13 or above, and that is answered with 3, not with an empty list.
  EXPECT_EQ(f_cnc_rdprogdir2(2, &top, &num, dir.data()), 3);
  top = 100;
  // Without the fault this start would also find nothing and give 3. The 5 shows that the fault
  // for 100 is met before the search.
  EXPECT_EQ(f_cnc_rdprogdir2(2, &top, &(num = 2), dir.data()), 5);

  NoRun ctx;
  // The step replaces the whole list of path 2: the two alarms from the file go and only number 7
  // is left. An empty list, as in the next step, clears the alarms.
  ASSERT_TRUE(step("cnc", "{alarms: [{number: 7, type: 0, message: X}], path: 2}")->run(ctx).is_ok());
  EXPECT_EQ(tovi_sim::cnc_alarms(2), (std::vector<tovi_sim::CncAlarm>{{7, 0, 0, "X"}}));
  ASSERT_TRUE(step("cnc", "{alarms: []}")->run(ctx).is_ok());
  EXPECT_TRUE(tovi_sim::cnc_alarms(1).empty());
  // The type has an upper limit and the number is required, while axis and message may be left
  // out.
  for (const BadInput& c :
       {BadInput{"cnc:\n  alarms:\n    - {number: 1, type: 20}\n", 3, "type"},
        BadInput{"cnc:\n  alarms:\n    - {type: 1}\n", 3, "number"}}) {
    expect_refused(c);
  }
}

}  // namespace
