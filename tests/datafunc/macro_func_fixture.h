// macro_func_fixture.h - the simulated CNC of the tests of the macro, setting,
// program and message QV functions: macro variables, P-code variables,
// parameters and two programs, each call made through its call text with
// R500 as the result word.
#ifndef QV_TESTS_DATAFUNC_MACRO_FUNC_FIXTURE_H
#define QV_TESTS_DATAFUNC_MACRO_FUNC_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/loop_records.h"
#include "datafunc/call_text.h"
#include "datafunc/macro_qvfunc_internal.h"
#include "datafunc/reader_frame.h"
#include "datafunc_fixture.h"
#include "tovi_sim.h"

using tovi_sim::CncData;
using tovi_sim::CncItem;
using tovi_sim::CncPcode;
using tovi_sim::CncType;

constexpr int kResultAddr = 500;  // R500: the result word of the calls

class MacroFuncTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    saved_limit_ = opmsg_number_limit;
    opmsg_number_limit = 2100;
    define(CncData::kSetting, 3202, CncType::kByte, {0});
    define(CncData::kParameter, 6301, CncType::kLong, {0});
    CncItem real;
    real.number = 1320;
    real.type = CncType::kReal;
    real.decimals = 3;
    real.values = {0};
    ASSERT_TRUE(tovi_sim::cnc_define(CncData::kParameter, 0, real));
    tovi_sim::CncPrograms progs;
    progs.programs[1234] = {"(FIRST)", "O1234;"};
    progs.programs[5678] = {"(SECOND)", "O5678;"};
    ASSERT_TRUE(tovi_sim::cnc_set_programs(0, progs));
    tovi_sim::pmc_set_word(1, kAreaR, kResultAddr, 0x7777);
    tovi_sim::console_clear();
  }
  void TearDown() override {
    opmsg_number_limit = saved_limit_;
    reader_frame_reset();
    DataFuncTest::TearDown();
  }

  static void define(CncData table, int number, CncType type, std::vector<std::int32_t> values) {
    CncItem it;
    it.number = number;
    it.type = type;
    it.values = std::move(values);
    ASSERT_TRUE(tovi_sim::cnc_define(table, 0, it));
  }

  struct Call {
    std::int32_t value;
    int error;
    std::vector<std::string> box;
  };
  static Call call(const char* text) {
    tovi_sim::console_clear();
    Call c{};
    c.value = call_text_exec(text, &c.error);
    c.box = shown();
    return c;
  }
  static std::int16_t result_word() {
    return static_cast<std::int16_t>(tovi_sim::pmc_get_word(1, kAreaR, kResultAddr));
  }

 private:
  std::int16_t saved_limit_ = 0;
};

using Lines = std::vector<std::string>;

// Writes a block of little-endian elements into D from address on.
inline void put_block(std::uint32_t address, std::vector<std::pair<int, std::int32_t>> elements) {
  for (const auto& [size, value] : elements) {
    for (int i = 0; i < size; ++i) {
      tovi_sim::pmc_set_byte(1, kAreaD, address++, static_cast<std::uint8_t>(value >> (8 * i)));
    }
  }
}

#endif
