// screen_loop_bench - CPU time of the screen operation loop on the demo's
// screen data: one pass on an idle screen, and a change between the demo's
// two groups (a tap on a screen-call switch until the other group shows its
// display bit), in microseconds of task 1's CPU time over a few thousand
// repetitions.
//
// The container is the demo's (argument 1, else the release tree's). Task 1
// runs the groups one after the other as the main loop does: each run's exit
// names the next group.
#include <pthread.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/def_reader.h"
#include "base/def_tables.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/screen_groups.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "base/tsw_records.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "executor/group_run.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables.h"
#include "executor/touch_input.h"
#include "executor/touch_ring.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr char kDefaultContainer[] = "build/release/examples/demo/QVF0QVDT.MEM";
constexpr int kScreens = 4;
constexpr int kAreaR = 5;
// The demo groups show themselves on R110.0 (MAIN) and R110.1 (SETUP); each
// has a screen-call switch of the other.
constexpr int kDisplayByte = 110;
constexpr int kMainTapX = 360;
constexpr int kSetupTapX = 80;
constexpr int kTapY = 430;
constexpr std::uint32_t kIdlePasses = 5000;
constexpr int kChanges = 2000;
constexpr std::uint32_t kChangeBudget = 200;

clockid_t task_clock = CLOCK_PROCESS_CPUTIME_ID;
char group_name[kGroupNameSize] = "MAIN";
std::uint8_t watch[kScreens * kSwWatchBytes] = {};
char names[kScreens][kScreenNameSize] = {};
std::uint8_t cache[kScreens] = {};

double task_cpu_us() {
  timespec t{};
  clock_gettime(task_clock, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

bool read_file(const char* path, std::vector<std::uint8_t>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The per-screen tables, the PMC image, the groups and the switches of the
// demo's screens.
bool set_up_screens() {
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenRow = 30;
  ScreenCol = 80;
  Max_Op_Sc = kScreens;
  Cache = cache;
  scrn_name = names;
  alloc_def_tables(kScreens);
  tsw_list = static_cast<TswListRow*>(f_calloc(kScreens, sizeof(TswListRow)));
  ScreenList = static_cast<ScreenListRow*>(f_calloc(kScreens, sizeof(ScreenListRow)));
  DynFlg = static_cast<std::uint8_t*>(f_calloc(kScreens, 1));
  ScreenFlg = static_cast<std::int32_t*>(f_calloc(kScreens, sizeof(std::int32_t)));
  fld_tables_alloc(kScreens);
  def_header_init();
  CreatPMCAreaTable();
  CreatPMC_WorkArea();
  CreatPMC_DIOArea();
  QVOutside_MajorVer = 2;
  QVOutside_MinorVer = 7;
  if (screen_inf_read() != 0) return false;
  SWwatch = watch;
  set_swwatch_addr(watch, kScreens, &op_scrn);
  for (const char* name : {"MAIN", "SETUP"}) {
    op_scrn = scrn_name_index(name);
    if (op_scrn < 0 || intdefmk((std::string(name) + ".def").c_str()) != 0) return false;
  }
  return tovi_sim::set_touch_ring(&drmTplQue);
}

bool group_shown(int bit) { return tovi_sim::pmc_get_bit(1, kAreaR, kDisplayByte, bit); }

// Taps until the group of display bit `bit` shows: false when it never does.
bool change_to(int x, int bit) {
  tovi_sim::touch(x, kTapY);
  const auto shown = [bit] { return group_shown(bit); };
  if (tovi_sim::run_until(shown, kChangeBudget) != tovi_sim::RunStatus::kConditionHeld) {
    return false;
  }
  tovi_sim::release();
  tovi_sim::run_for(2);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : kDefaultContainer;
  std::vector<std::uint8_t> container;
  if (!read_file(path, &container)) {
    std::fprintf(stderr, "screen_loop_bench: cannot read %s (make release builds it)\n", path);
    return 1;
  }
  tovi_sim::reset();
  tovi_sim::set_console_echo(nullptr);
  tovi_sim::from_add_file("QVF0QVDT.MEM", container.data(), container.size());
  if (!set_up_screens()) {
    std::fprintf(stderr, "screen_loop_bench: the demo's screens did not load\n");
    return 1;
  }
  copy_text(base_grp_name, sizeof base_grp_name, group_name);
  tovi_sim::start_task(1, [] {
    pthread_getcpuclockid(pthread_self(), &task_clock);
    for (;;) {
      intfunc(group_name);
      if (func_top != nullptr) copy_text(group_name, sizeof group_name, func_top);
      copy_text(base_grp_name, sizeof base_grp_name, group_name);
    }
  });
  tovi_sim::run_for(100);

  double start = task_cpu_us();
  tovi_sim::run_for(kIdlePasses);
  const double pass = (task_cpu_us() - start) / kIdlePasses;
  std::printf("operation-loop pass on an idle screen: %.2f us\n", pass);

  // A change's own cost: the task's time over the tap and the change, less
  // the idle passes among them.
  start = task_cpu_us();
  const std::uint32_t first_tick = tovi_sim::clock();
  for (int i = 0; i < kChanges; ++i) {
    const bool to_setup = group_shown(0);
    if (!change_to(to_setup ? kMainTapX : kSetupTapX, to_setup ? 1 : 0)) {
      std::fprintf(stderr, "screen_loop_bench: the group change did not happen\n");
      return 1;
    }
  }
  const double ticks = static_cast<double>(tovi_sim::clock() - first_tick);
  const double change = (task_cpu_us() - start - ticks * pass) / kChanges;
  std::printf("screen change between two demo groups: %.2f us\n", change);
  std::fflush(stdout);
  _exit(0);
}
