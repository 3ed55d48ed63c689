// field_bench - CPU time of the data-field refresh on a screen of 100 fields
// (each shows a PMC word of the D area, 6 positions with 2 decimals): a pass
// in which no value changed, and one in which 10 values changed.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/data_field.h"
#include "base/executor_services.h"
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

double cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void set_word(int i, int value) {
  tovi_sim::pmc_set_byte(1, kAreaD, 2 * i, static_cast<std::uint8_t>(value & 0xFF));
  tovi_sim::pmc_set_byte(1, kAreaD, 2 * i + 1, static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

int main() {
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

  double start = cpu_us();
  for (int r = 0; r < kRepetitions; ++r) refresh_data_fields();
  const double idle = (cpu_us() - start) / kRepetitions;

  // Changing the PMC words is part of the loop; its cost is measured alone
  // and taken off.
  start = cpu_us();
  for (int r = 0; r < kRepetitions; ++r) {
    for (int k = 0; k < kChanged; ++k) set_word(k * (kFields / kChanged), 1000 + r + k);
  }
  const double setting = (cpu_us() - start) / kRepetitions;
  start = cpu_us();
  for (int r = 0; r < kRepetitions; ++r) {
    for (int k = 0; k < kChanged; ++k) set_word(k * (kFields / kChanged), 5000 + r + k);
    refresh_data_fields();
  }
  const double changed = (cpu_us() - start) / kRepetitions - setting;

  std::printf("field refresh, no field changed (100 fields): %.1f us\n", idle);
  std::printf("field refresh, 10 fields changed (100 fields): %.1f us\n", changed);
  return 0;
}
