// field_bench - CPU time of the data-field refresh on a screen of 100 fields
// (each shows a PMC word of the D area, 6 positions with 2 decimals): a pass
// in which no value changed, and one in which 10 values changed.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/loop_records.h"
#include "base/signals.h"
#include "bench/process_cpu.h"
#include "bench/ratio_report.h"
#include "base/data_field_record.h"
#include "base/graphics.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "parts/data_field.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kFields = 100;
constexpr int kChanged = 10;
constexpr int kAreaD = 9;
constexpr int kRepetitions = 3000;

void set_word(int i, int value) {
  tovi_sim::pmc_set_byte(1, kAreaD, 2 * i, static_cast<std::uint8_t>(value & 0xFF));
  tovi_sim::pmc_set_byte(1, kAreaD, 2 * i + 1, static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

int main() {
  qvbench::report_floor("field_bench");
  tovi_sim::reset();
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  ScreenWidth = 640;
  ScreenHeight = 480;
  Max_Op_Sc = 1;
  op_scrn = 0;
  ScreenList = static_cast<ScreenListRow*>(f_calloc(1, sizeof(ScreenListRow)));
  DynFlg = static_cast<std::uint8_t*>(f_calloc(1, 1));

  std::vector<DataField> fields(kFields + 1);
  std::vector<void*> params(kFields + 1, nullptr);
  for (int i = 0; i < kFields; ++i) {
    DataField& f = fields[i];
    f.var = SignalLocation::pmc_at(pmc_addr_pack(kAreaD, 2 * i));
    f.var_kind = kSignalPmc;
    f.value_cell = &f.var;
    f.data_type = 1;
    f.decimals = 2;
    f.size = 6;
    f.attr = 1;
    f.x = static_cast<std::int16_t>((i % 5) * 120);
    f.y = static_cast<std::int16_t>((i / 5) * 20);
    f.color = 7;
    set_word(i, 100 + i);
  }
  FieldCtx ctx{};
  ctx.fields = fields.data();
  ScreenList[0].field_ctx = &ctx;
  ScreenList[0].field_params = params.data();

  // The first draw, then the warm-up that fills the simulation's logs to
  // their steady state.
  refresh_data_fields();
  DynFlg[0] = 1;
  for (int r = 0; r < 200; ++r) {
    for (int k = 0; k < kChanged; ++k) set_word(k * (kFields / kChanged), r + k);
    refresh_data_fields();
  }

  double start = qvbench::process_cpu_us();
  for (int r = 0; r < kRepetitions; ++r) refresh_data_fields();
  const double idle = (qvbench::process_cpu_us() - start) / kRepetitions;

  // Changing the PMC words is part of the loop; its cost is measured alone
  // and taken off.
  start = qvbench::process_cpu_us();
  for (int r = 0; r < kRepetitions; ++r) {
    for (int k = 0; k < kChanged; ++k) set_word(k * (kFields / kChanged), 1000 + r + k);
  }
  const double setting = (qvbench::process_cpu_us() - start) / kRepetitions;
  start = qvbench::process_cpu_us();
  for (int r = 0; r < kRepetitions; ++r) {
    for (int k = 0; k < kChanged; ++k) set_word(k * (kFields / kChanged), 5000 + r + k);
    refresh_data_fields();
  }
  const double changed = (qvbench::process_cpu_us() - start) / kRepetitions - setting;

  qvbench::report("field refresh, no field changed (100 fields)", idle, "us", 1);
  qvbench::report("field refresh, 10 fields changed (100 fields)", changed, "us", 1);
  return qvbench::exit_code();
}
