// array_data_fixture.h - an array described in the PMC for the tests of the
// array data rows: its header at D0, the selected index at D20, the records
// from D100 and the result word at D300.
#ifndef QV_TESTS_DATAFUNC_ARRAY_DATA_FIXTURE_H
#define QV_TESTS_DATAFUNC_ARRAY_DATA_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datafunc/qvfunc_rows.h"
#include "datafunc_fixture.h"
#include "tovi_sim.h"

constexpr int kHeader = 0;    // D0: the header
constexpr int kIndex = 20;    // D20: the selected index
constexpr int kData = 100;    // D100: the records
constexpr int kResult = 300;  // D300: the result word
constexpr int kD = 109;       // data reference code of D

struct Header {
  std::int16_t code = kD;
  std::int32_t address = kData;
  std::int16_t record_size = 6;
  std::int16_t dims = 2;
  std::int16_t max[3] = {3, 4, 0};
};

inline void put_header(const Header& h) {
  tovi_sim::pmc_set_word(1, kAreaD, kHeader, static_cast<std::uint16_t>(h.code));
  tovi_sim::pmc_set_long(1, kAreaD, kHeader + 2, static_cast<std::uint32_t>(h.address));
  tovi_sim::pmc_set_word(1, kAreaD, kHeader + 6, static_cast<std::uint16_t>(h.record_size));
  tovi_sim::pmc_set_word(1, kAreaD, kHeader + 8, static_cast<std::uint16_t>(h.dims));
  for (int d = 0; d < 3; ++d) {
    tovi_sim::pmc_set_word(1, kAreaD, kHeader + 10 + 2 * d, static_cast<std::uint16_t>(h.max[d]));
  }
}

inline void put_index(std::int16_t i, std::int16_t j, std::int16_t k = 0) {
  tovi_sim::pmc_set_word(1, kAreaD, kIndex, static_cast<std::uint16_t>(i));
  tovi_sim::pmc_set_word(1, kAreaD, kIndex + 2, static_cast<std::uint16_t>(j));
  tovi_sim::pmc_set_word(1, kAreaD, kIndex + 4, static_cast<std::uint16_t>(k));
}

inline std::int16_t result_word() {
  return static_cast<std::int16_t>(tovi_sim::pmc_get_word(1, kAreaD, kResult));
}

// The addresses the write log names, as "D<address>".
inline std::vector<std::string> written() {
  std::vector<std::string> out;
  for (const tovi_sim::PmcWrite& w : tovi_sim::pmc_write_log()) {
    const std::string d = tovi_sim::describe_pmc_write(w);
    out.push_back(d.substr(d.find(' ', 5) + 1));
  }
  return out;
}

inline QvFuncArgs rd_args(std::int32_t offset, std::int32_t type) {
  QvFuncArgs a{};
  std::int32_t v[] = {kD, kHeader, kD, kIndex, offset, type, 0, kAreaD, kResult};
  for (int i = 0; i < 9; ++i) a.arg[i] = v[i];
  return a;
}

class ArrayDataTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    put_header(Header{});
    put_index(2, 3);
    tovi_sim::pmc_set_word(1, kAreaD, kResult, 0x7777);
    tovi_sim::pmc_clear_write_log();
  }
};

#endif
