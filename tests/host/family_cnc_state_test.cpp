// Tests of the running state of the CNC in the machine key `cnc` (state,
// answers), the `cnc` steps that set it or inject answers and the `cnc`
// expectations that compare it, against the simulated controller.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cstring>
#include <string>

#include "host/machine.h"
#include "host/scenario.h"
#include "machine_fixture.h"
#include "support/no_run.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using tovi_sim::CncPosition;
using tovi_sim::CncRunValue;

using qvtest::BadInput;
using qvtest::expect_refused;
using qvtest::set_up;

// Binds the family name `cnc`, so a test passes only the YAML. A malformed step throws
// qvsim::InputFault from this call, before there is a step to run.
std::unique_ptr<qvsim::Step> step(const std::string& yaml) { return qvtest::step("cnc", yaml); }

std::unique_ptr<qvsim::Expectation> expect(const std::string& yaml) {
  return qvtest::expect("cnc", yaml);
}

// Copies the four bytes instead of casting the pointer, since `rec + 4` lies in a byte array. They
// are taken in the host's byte order.
std::int32_t i32_at(const unsigned char* p) {
  std::int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

TEST(CncStateMachineKey, SetsEveryItemThatTheRuntimeReads) {
  // An entry without `path` goes to every path and one with `path: 2` to that path alone, which is
  // why the checks below read the same item on both paths.
  set_up(
      "cnc:\n"
      "  paths: 2\n"
      "  state:\n"
      "    - {position: absolute, axis: 1, value: 12500}\n"
      "    - {position: distance, axis: 3, value: -7, path: 2}\n"
      "    - {run: acts, value: 1200}\n"
      "    - {run: main_program, value: 1000, path: 2}\n"
      "    - {load: 1, axis: 2, value: 3641}\n"
      "    - {adcnv: 1, number: 5, value: -40}\n"
      "    - {gcode: 1, code: G17, flag: 0x80}\n"
      "    - {command: 0, address: X, value: 123, decimals: 1, flag: 0x30, block: 2}\n"
      "  answers:\n"
      "    - {call: actf, code: 5, calls: 1}\n");
  EXPECT_EQ(tovi_sim::cnc_position(1, CncPosition::kAbsolute, 1), 12500);
  EXPECT_EQ(tovi_sim::cnc_position(2, CncPosition::kAbsolute, 1), 12500) << "every path";
  // The distance entry names path 2, so path 1 still holds 0 for the same axis.
  EXPECT_EQ(tovi_sim::cnc_position(1, CncPosition::kDistance, 3), 0);
  EXPECT_EQ(tovi_sim::cnc_position(2, CncPosition::kDistance, 3), -7);
  EXPECT_EQ(tovi_sim::cnc_run_value(2, CncRunValue::kMainProgram), 1000);
  EXPECT_EQ(tovi_sim::cnc_run_value(1, CncRunValue::kMainProgram), 0);
  EXPECT_EQ(tovi_sim::cnc_load(1, 1, 2), 3641);
  EXPECT_EQ(tovi_sim::cnc_adcnv(2, 1, 5), -40);
  // The entry gives no `block`, and the value is found in block 1, the default. The command entry
  // below names block 2 and is read from there.
  EXPECT_EQ(tovi_sim::cnc_gcode(1, 1, 1), (tovi_sim::CncGcode{0x80, "G17"}));
  EXPECT_EQ(tovi_sim::cnc_command(1, 0, 2), (tovi_sim::CncCommand{'X', 0x30, 123, 1}));

  // The runtime reads them through the platform.
  unsigned char rec[388] = {};
  // Length 8 is a 4-byte head and one 4-byte value, so the position starts at offset 4. Axis -1
  // asks for all axes: the three here need 4 + 4 * 3 = 16 bytes, and 12 bytes are refused with 2.
  ASSERT_EQ(f_cnc_absolute(1, 8, rec), 0);
  EXPECT_EQ(i32_at(rec + 4), 12500);
  ASSERT_EQ(f_cnc_absolute(-1, 4 + 4 * 3, rec), 0);
  EXPECT_EQ(i32_at(rec + 4), 12500);
  EXPECT_EQ(f_cnc_absolute(-1, 4 + 4 * 2, rec), 2) << "too short for every axis";
  EXPECT_EQ(f_cnc_absolute(4, 8, rec), 4) << "no axis 4";
  ASSERT_EQ(f_cnc_acts(rec), 0);
  EXPECT_EQ(i32_at(rec + 4), 1200);
  std::int16_t n = 1;
  ASSERT_EQ(f_cnc_rdgcode(1, 1, &n, rec), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(rec + 4), "G17");
  ASSERT_EQ(f_cnc_rdcommand(0, 2, &n, rec), 0);
  EXPECT_EQ(rec[0], 'X');
  // Command 3 was never set, yet its record carries a letter: D for type 3, as the scenario test
  // below gets C for type 2. The X above came from `address`.
  ASSERT_EQ(f_cnc_rdcommand(3, 1, &n, rec), 0);
  EXPECT_EQ(rec[0], 'D') << "the type's own letter";
  EXPECT_EQ(f_cnc_rdcommand(30, 1, &n, rec), 4);
  // The answer: the first feed read fails, the next one reads.
  EXPECT_EQ(f_cnc_actf(rec), 5);
  std::int16_t detail[2] = {};
  // Asked right after the failing read, the detail gives that read's code 5. The entry had `calls:
  // 1`, so the next read finds the answer used up.
  ASSERT_EQ(f_cnc_getdtailerr(detail), 0);
  EXPECT_EQ(detail[0], 5);
  EXPECT_EQ(f_cnc_actf(rec), 0);
}

TEST(CncStateMachineKey, BadInputNamesItsLine) {
  const BadInput cases[] = {
      {"cnc:\n  state: {run: acts}\n", 2, "expected a list of entries"},
      {"cnc:\n  state:\n    - {run: speed, value: 1}\n", 3, "expected one of actf, acts, main_program"},
      {"cnc:\n  state:\n    - {position: absolute, value: 1}\n", 3, "axis is missing"},
      {"cnc:\n  state:\n    - {position: absolute, axis: 33, value: 1}\n", 3, "expected 1 to 32"},
      {"cnc:\n  state:\n    - {run: acts, gcode: 1, value: 1}\n", 3, "give one of position"},
      {"cnc:\n  state:\n    - {run: acts, axis: 1, value: 1}\n", 3, "axis does not belong here"},
      {"cnc:\n  state:\n    - {load: 3, axis: 1, value: 1}\n", 3, "expected 0 to 2"},
      {"cnc:\n  state:\n    - {load: 0, axis: 1, value: 40000}\n", 3, "expected -32768 to 32767"},
      {"cnc:\n  state:\n    - {adcnv: 0, value: 1}\n", 3, "number is missing"},
      {"cnc:\n  state:\n    - {gcode: 200, code: G1}\n", 3, "expected 0 to 199"},
      {"cnc:\n  state:\n    - {gcode: 1, code: G12345678}\n", 3, "at most 7 characters"},
      {"cnc:\n  state:\n    - {gcode: 1, code: G1, block: 3}\n", 3, "expected 0 to 2"},
      {"cnc:\n  state:\n    - {command: 0, address: XY, value: 1}\n", 3, "one letter"},
      {"cnc:\n  state:\n    - {run: acts, value: 1, path: 2}\n", 3, "expected 1 to 1"},
      {"cnc:\n  answers:\n    - {call: rdfoo, code: 5}\n", 3, "no simulated CNC call"},
      {"cnc:\n  answers:\n    - {call: acts}\n", 3, "code is missing"},
      {"cnc:\n  answers:\n    - {call: acts, code: 0}\n", 3, "0 is no failure"},
  };
  for (const BadInput& c : cases) expect_refused(c);
}

TEST(CncStateScenario, StepsSetAndExpectationsCompare) {
  set_up("cnc: {paths: 2}\n");
  NoRun ctx;
  std::string found;
  // `set` serves as the step and then as the expectation that must hold after it. `other` must
  // fail, and `found` is what it then reports.
  const struct {
    const char* set;
    const char* described;
    const char* other;  // an expectation that does not hold then
    const char* found;
  } cases[] = {
      {"{position: machine, axis: 2, value: -5}", "cnc machine axis 2 = -5",
       "{position: machine, axis: 2, value: 5}", "it holds -5"},
      {"{run: seqnum, value: 40, path: 2}", "cnc seqnum path 2 = 40", "{run: seqnum, value: 40}",
       "it holds 0"},
      {"{load: 0, axis: 3, value: 7282}", "cnc load 0 axis 3 = 7282",
       "{load: 0, axis: 3, value: 1}", "it holds 7282"},
      {"{adcnv: 9, number: 255, value: 1}", "cnc adcnv 9 number 255 = 1",
       "{adcnv: 9, number: 254, value: 1}", "it holds 0"},
      {"{gcode: 3, code: G90, block: 0}", "cnc gcode 3 block 0 = \"G90\" flag 0x0",
       "{gcode: 3, code: G91, block: 0}", "it holds \"G90\" flag 0x0"},
      {"{command: 2, value: 12, decimals: 3}", "cnc command 2 block 1 = C12 decimals 3 flag 0x0",
       "{command: 2, value: 12}", "it holds C12 decimals 3 flag 0x0"},
  };
  // The cases run on one machine without a reset, so what a step sets stays for the rest of the
  // test. `seqnum` on path 2 shows the path at work: the same item without a path reads path 1 and
  // finds 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    const auto s = step(c.set);
    EXPECT_EQ(s->describe(), c.described);
    ASSERT_TRUE(s->run(ctx).is_ok());
    EXPECT_TRUE(expect(c.set)->check(ctx, &found)) << found;
    EXPECT_FALSE(expect(c.other)->check(ctx, &found));
    EXPECT_EQ(found, c.found);
  }

  // An answer lasts its calls.
  const auto answer = step("{answer: {call: rdseqnum, code: -1, calls: 2, path: 2}}");
  EXPECT_EQ(answer->describe(), "cnc answer rdseqnum -1 path 2 calls 2");
  ASSERT_TRUE(answer->run(ctx).is_ok());
  unsigned char rec[8] = {};
  // The answer is bound to path 2, so this call on path 1 succeeds and uses up none of its two
  // calls. After f_cnc_setpath(2) the reads give -1, -1 and then 0.
  EXPECT_EQ(f_cnc_rdseqnum(rec), 0) << "path 1 is current";
  ASSERT_EQ(f_cnc_setpath(2), 0);
  EXPECT_EQ(f_cnc_rdseqnum(rec), -1);
  EXPECT_EQ(f_cnc_rdseqnum(rec), -1);
  EXPECT_EQ(f_cnc_rdseqnum(rec), 0);
  // The 40 was put on path 2 by the second case of the table above; changing that case changes
  // this value.
  EXPECT_EQ(i32_at(rec + 4), 40);

  // An answer can be injected but not compared, so the expectation refuses it. Its path belongs
  // inside the answer's own map, and one beside it is refused too.
  EXPECT_THROW(expect("{answer: {call: acts, code: 5}}"), qvsim::InputFault);
  EXPECT_THROW(step("{answer: {call: acts, code: 5}, path: 1}"), qvsim::InputFault);
}

TEST(CncStateScenario, WhatTheMachineLacksIsBadInputBeforeTheRun) {
  set_up("cnc: {paths: 2, axes: [3, 2]}\n");
  const qvsim::RunLimits limits{1000, 10000};
  // An empty error means that the input is accepted. With axes [3, 2], axis 3 is there on path 1
  // and lacking on path 2.
  const struct {
    const char* yaml;
    const char* error;
  } cases[] = {
      {"{position: absolute, axis: 3, value: 1}", ""},
      {"{position: absolute, axis: 3, value: 1, path: 2}",
       "cnc: absolute axis 3 path 2 = 1: path 2 has 2 axes"},
      {"{load: 0, axis: 4, value: 1}", "cnc: load 0 axis 4 = 1: path 1 has 3 axes"},
      {"{run: acts, value: 1, path: 3}", "cnc: no path 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    // check_input finds these without running the step, by comparing it with the machine already
    // set up. The step and the expectation must give the same words.
    EXPECT_EQ(step(c.yaml)->check_input(limits), c.error);
    EXPECT_EQ(expect(c.yaml)->check_input(limits), c.error);
  }
  // The path sits in the inner map here and is checked against the machine all the same.
  EXPECT_EQ(step("{answer: {call: acts, code: 5, path: 3}}")->check_input(limits),
            "cnc: no path 3");
}

}  // namespace
