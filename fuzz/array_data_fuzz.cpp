// array_data_fuzz.cpp - fuzz target of the array rows: the table header, the
// index block and the records lie in controller memory, written by a ladder
// or macro program. The input is 15 little-endian 32-bit arguments followed
// by the bytes of D0 on; every array row runs with those arguments over that
// PMC. A row must refuse what the header does not describe and never reach
// past the PMC's addresses.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "datafunc/array_data.h"
#include "datafunc/qvfunc_rows.h"
#include "fuzz_support.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaD = 9;
constexpr std::size_t kArgBytes = 4 * kQvFuncArgCount;
constexpr std::size_t kPmcBytes = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  QvFuncArgs args{};
  std::memcpy(args.arg, data, size < kArgBytes ? size : kArgBytes);
  const std::size_t pmc = size > kArgBytes ? size - kArgBytes : 0;
  for (std::size_t i = 0; i < pmc && i < kPmcBytes; ++i) {
    tovi_sim::pmc_set_byte(1, kAreaD, static_cast<std::uint32_t>(i), data[kArgBytes + i]);
  }
  qvfuzz::run_to_stop([&] {
    for (QvFunc row : {qv_idxrdval, qv_idxrdvalb, qv_idxwrval, qv_idxwrvalb, qv_idxmvval,
                       qv_idxwridx, qv_idxrdvalbr2, qv_idxwrvalbr2}) {
      QvFuncArgs copy = args;
      row(&copy, 0);
    }
    ArrayInfo info;
    DataRef header{kRefPmc, 0, kAreaD, 0};
    if (array_read_header(header, &info) == 0) {
      qvfuzz::check(info.dims >= 1 && info.dims <= 3, "a read header has 1 to 3 dimensions");
      qvfuzz::check(info.record_size > 0, "a read header has records of 1 unit or more");
    }
  });
  return 0;
}
