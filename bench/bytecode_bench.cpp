// bytecode_bench - CPU time of the bytecode interpreter: a loop of 100,000
// additions into a script variable, each with a compare and a jump, in ns per
// iteration.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/process_cpu.h"
#include "bench/ratio_report.h"
#include "script/bytecode.h"
#include "script/script_values.h"
#include "tools/qvscript.h"
#include "tovi_sim.h"

namespace {

constexpr int kIterations = 100000;

// DVAL[0] := DVAL[0] + 1 until it reaches the count.
const char kLoop[] =
    "top:  push $990000700\n"
    "      push $990000700\n"
    "      add 1\n"
    "      assign\n"
    "      end\n"
    "      push $990000700\n"
    "      lt 100000\n"
    "      jz @done\n"
    "      end\n"
    "      jump @top\n"
    "done: end\n";

}  // namespace

int main() {
  qvbench::report_floor("bytecode_bench");
  tovi_sim::reset();
  std::vector<std::uint8_t> code;
  std::string error;
  if (!qvscript::assemble(kLoop, &code, &error)) {
    std::fprintf(stderr, "bytecode_bench: %s\n", error.c_str());
    return 1;
  }
  ScriptWork work{};
  script_work_set(&work, 0);
  qvs_stack_alloc(0);
  double best = 0.0;
  for (int round = 0; round < 5; ++round) {
    work.dval[0] = 0.0;
    const double start = qvbench::process_cpu_ns();
    const int rc = qvs_run_loop(code.data(), static_cast<std::uint32_t>(code.size()), 0);
    const double ns = (qvbench::process_cpu_ns() - start) / kIterations;
    if (rc != 0 || work.dval[0] != kIterations) {
      std::fprintf(stderr, "bytecode_bench: the loop ended with %d at %.0f\n", rc, work.dval[0]);
      return 1;
    }
    if (round == 0 || ns < best) best = ns;
  }
  qvbench::report("bytecode loop, one addition with compare and jump", best, "ns", 1);
  return qvbench::exit_code();
}
