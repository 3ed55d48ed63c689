// bytecode_fuzz.cpp - fuzz target of the bytecode interpreter: the input is a
// script body, run with fixed FuncList rows, a work block and a status
// record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/func_link.h"
#include "base/script_status.h"
#include "datafunc/qvfunc_rows.h"
#include "clock_budget.h"
#include "fuzz_support.h"
#include "script/bytecode.h"
#include "script/script_qvfuncs.h"
#include "script/script_values.h"
#include "tovi_sim.h"

namespace {

using qvfuzz::check;

constexpr std::size_t kBodyMax = 4096;

// Reads every word of the 20-word argument area.
QvResult fn_words(void* args, int second) {
  const auto* w = static_cast<const std::int32_t*>(args);
  std::int64_t s = second;
  for (int i = 0; i < kQvsCallArgsMax; ++i) s += w[i];
  return QvResult{s, 0.5, nullptr};
}
QvResult fn_doubles(void* args, int) {
  const auto* d = static_cast<const double*>(args);
  double s = 0.0;
  for (int i = 0; i < kQvsCallArgsMax; ++i) s += d[i];
  return QvResult{1, s, nullptr};
}

FuncLinkRow rows[] = {
    {0, fn_words, 1, 6, 0, 0},   {1, fn_words, 20, 5, 0, 1},   {2, fn_doubles, 20, 10, 1, 0},
    {3, fn_words, 0, 1, 0, 0},   {4, qv_setmacval, 2, 6, 1, 0}, {5, fn_words, 21, 6, 0, 0},
    {6, fn_words, 3, 99, 0, 0},  {7, fn_words, 19, 4, 0, 0},   {8, qv_wrpmcreal, 19, 8, 0, 0},
    {9, fn_doubles, 2, 8, 1, 0}, {10, fn_words, 4, 9, 0, 0},  {11, fn_words, 2, 3, 0, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kBodyMax) return 0;
  qvfuzz::fresh_controller();
  ScriptWork work{};
  ComParm parm{};
  script_work_set(&work, 0);
  drmTimerSetting.pComParm = &parm;
  funclist_tbl = rows;
  funclist_count = static_cast<std::int16_t>(sizeof rows / sizeof rows[0]);
  qvs_stack_alloc(0);
  qvs_stack_set_depth(0, 0);
  // The body in a block of its own size, so that a read past it is seen.
  std::vector<std::uint8_t> body(data, data + size);
  qvfuzz::clock_budget_start();
  int code = 0;
  qvfuzz::run_to_stop([&] { code = qvs_run_loop(body.data(), static_cast<std::uint32_t>(size), 0); });
  check(code >= 0 && code <= kQvsCallFailed, "a run ends with a known code");
  check(qvs_stack_depth(0) <= kQvsStackSize, "the stack stays within its 20 entries");
  script_work_set(nullptr, 0);
  drmTimerSetting.pComParm = nullptr;
  funclist_tbl = nullptr;
  funclist_count = 0;
  script_result_value = 0.0;
  return 0;
}
