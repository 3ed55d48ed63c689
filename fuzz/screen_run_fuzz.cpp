// screen_run_fuzz.cpp - fuzz target of a whole screen as the runtime shows
// it: the input is the screen's ".def", ".crt" and ".mcd" members, then a
// part member (split at the member separator), which is installed under
// every ".PRT" name that the ".crt" and ".mcd" members give.
//
// The screen is the one member of the group FZ of a runtime brought up as
// power-on leaves it (PMC image, screen groups, graphics, touch ring) on a
// reused simulated controller. For each input its definition is loaded and
// the group runs: set-up, first refresh and draw, then the passes of its
// loop, with a touch on each of its first switches in turn; then the CNC
// asks for its screen, which ends the run and releases the screen. Between
// inputs only what one run leaves is put back, so that the target runs many
// inputs a second.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/archive.h"
#include "base/data_field_record.h"
#include "base/def_tables.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/mdi_keys.h"
#include "base/tsw_records.h"
#include "datafunc/call_text.h"
#include "datafunc/pmc_image.h"
#include "datafunc/prog_folders.h"
#include "datafunc/reader_frame.h"
#include "datafunc/var_names.h"
#include "executor/change_check_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/group_run_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_ring_internal.h"
#include "fuzz_support.h"
#include "loaders/crt_reader.h"
#include "loaders/def_reader.h"
#include "loaders/mcd_reader.h"
#include "loaders/screen_groups.h"
#include "loaders/symbol_parts.h"
#include "parts/data_field.h"
#include "support/runtime_reset.h"
#include "support/screen_tables_reset.h"
#include "tools/qvcontainer.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using qvfuzz::check;

constexpr char kGroup[] = "FZ";
constexpr char kPmcInfo[] = "G 0 1023\nF 0 1023\nY 0 127\nX 0 127\nR 0 1999\nD 0 2999\n";
constexpr char kScreenInf[] =
    "1\n"
    "FZ PC_BR[110] 0 NULL\n1\nFZ.crt 0 0\n"
    "FZ NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
constexpr int kScreens = 2;
// Longest member name the container takes.
constexpr std::size_t kMemberNameMax = qvcontainer::kNameFieldSize - 1;
// Ticks from the start of the run to the first touch, between touches, and
// from the last release to the CNC's request.
constexpr std::uint32_t kFirstTouch = 4;
constexpr std::uint32_t kTouchTicks = 3;
constexpr std::uint32_t kEndTicks = 4;
constexpr int kTouchedSwitches = 3;

char names[kScreens][kScreenNameSize];
std::uint8_t cache[kScreens];
std::uint8_t watch[kScreens * kSwWatchBytes];

// Events of a run that ended early must not act on the next one.
std::uint64_t generation = 0;
bool running = false;

// The names of the part members the screen's members give: words ending in
// ".PRT" (any case) short enough for a member name, in capitals as the
// packer stores them.
std::set<std::string> part_names(std::string_view text) {
  constexpr std::size_t kStemMax = kMemberNameMax - 4;
  std::set<std::string> out;
  std::size_t at = 0;
  while ((at = text.find('.', at)) != std::string_view::npos) {
    const std::size_t end = at + 4;
    std::size_t begin = at;
    while (begin > 0 && std::isalnum(static_cast<unsigned char>(text[begin - 1])) != 0) --begin;
    if (end <= text.size() && begin < at && at - begin <= kStemMax &&
        std::toupper(static_cast<unsigned char>(text[at + 1])) == 'P' &&
        std::toupper(static_cast<unsigned char>(text[at + 2])) == 'R' &&
        std::toupper(static_cast<unsigned char>(text[at + 3])) == 'T') {
      std::string name(text.substr(begin, end - begin));
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out.insert(name);
    }
    at = at + 1;
  }
  return out;
}

void install(const std::vector<std::string_view>& pieces) {
  std::vector<qvfuzz::Member> members = {{"PMCINFO.TXT", kPmcInfo}, {"SCREEN.INF", kScreenInf}};
  const char* const screen[] = {"FZ.DEF", "FZ.CRT", "FZ.MCD"};
  for (std::size_t i = 0; i < 3 && i < pieces.size(); ++i) members.push_back({screen[i], pieces[i]});
  if (pieces.size() > 3) {
    std::set<std::string> parts = part_names(pieces.size() > 1 ? pieces[1] : "");
    if (pieces.size() > 2) parts.merge(part_names(pieces[2]));
    for (const std::string& name : parts) members.push_back({name, pieces[3]});
  }
  qvfuzz::install_members(members);
}

// The runtime as power-on leaves it for the group: a reused controller with
// the input's members, the PMC image of kPmcInfo, a ready background task
// and the touch ring.
void power_on(const std::vector<std::string_view>& pieces) {
  qvfuzz::reused_controller();
  install(pieces);
  ScreenWidth = 640;
  ScreenHeight = 480;
  CreatPMCAreaTable();
  CreatPMC_WorkArea();
  CreatPMC_DIOArea();
  Back1Stat.status = kBack1Ready;
  QVOutside_MajorVer = 2;
  QVOutside_MinorVer = 8;
  check(tovi_sim::set_touch_ring(&drmTplQue), "the touch ring is registered");
}

// Switch k of the operated screen, when it has one.
const TouchSwitch* switch_at(int k) {
  if (tsw_list == nullptr || op_scrn < 0 || op_scrn >= Max_Op_Sc) return nullptr;
  const TswListRow& row = tsw_list[op_scrn];
  return k < row.switch_count && row.switches != nullptr ? &row.switches[k] : nullptr;
}

// The CNC asks for its screen on every tick until the run has ended.
void cnc_request_from(std::uint32_t tick, std::uint64_t run) {
  tovi_sim::schedule(tick, [tick, run] {
    if (run != generation || !running) return;
    tovi_sim::request_cnc_screen();
    cnc_request_from(tick + 1, run);
  });
}

// Touches on the centre of switches 0, 1 and 2 (a point of the screen when
// there is no switch), each held for one tick; then the CNC's request.
void schedule_inputs() {
  const std::uint64_t run = generation;
  std::uint32_t at = tovi_sim::clock() + kFirstTouch;
  for (int k = 0; k < kTouchedSwitches; ++k, at += kTouchTicks) {
    tovi_sim::schedule(at, [k, run] {
      if (run != generation) return;
      const TouchSwitch* s = switch_at(k);
      const int x = s != nullptr ? (s->x1 + s->x2) / 2 : 320;
      const int y = s != nullptr ? (s->y1 + s->y2) / 2 : 240;
      tovi_sim::touch(x, y);
    });
    tovi_sim::schedule(at + 1, [run] {
      if (run == generation) tovi_sim::release();
    });
  }
  cnc_request_from(at + kEndTicks, run);
}

void screen_run() {
  op_scrn = scrn_name_index(kGroup);
  check(op_scrn >= 0, "the screen of the group is named");
  // The warning of a bad ".def" line waits for a touch: the panel is touched
  // while the member is read.
  tovi_sim::touch(1, 1);
  const int defined = intdefmk("FZ.def");
  tovi_sim::release();
  if (defined != 0) return;
  static char group[kGroupNameSize];
  std::strcpy(group, kGroup);
  std::strcpy(base_grp_name, kGroup);
  schedule_inputs();
  intfunc(group);
}

// Puts back what a run leaves, also one that a stop screen ended in the
// middle of a refresh or before its own end released the screen: the field
// being refreshed and the refresh's flags, the browsers, cursors and key-in
// field that point at the screen's fields, the screen tables, the touch
// state, the loop's change flags, the text buffers of the fields and the
// symbol list.
void run_reset() {
  ++generation;
  running = false;
  cur_data_field = nullptr;
  direct_read_mode = 0;
  text_layout_flags = 0;
  qvfunc_err_flag = 0;
  progpdf_free(kProgPdfAll);
  field_cursor_free_all();
  grp_member_turn_reset(0);
  swscreen_pending = 0;
  keyin_field = nullptr;
  load_field_ctx = nullptr;
  tovi_sim::release();
  touch_ring_empty();
  f_crt_scrchginf();  // a request the run did not take
  cnc_scrn_req = 0;
  cncscrn_request = 0;
  grp_change_flag = 0;
  for (op_scrn = 0; op_scrn < kScreens; ++op_scrn) free_def_tables();
  screen_tables_release();
  set_swwatch_addr(nullptr, 0, nullptr);
  SWwatch = nullptr;  // the input's own bytes
  touch_input_reset();
  free_var_buffers();
  symbol_list_free();
  archive_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  power_on(qvfuzz::split_members(data, size));
  screen_tables_use(names, cache, kScreens);
  SWwatch = watch;
  std::memset(watch, 0, sizeof watch);
  set_swwatch_addr(watch, kScreens, &op_scrn);
  screen_inf_read();
  running = true;
  qvfuzz::run_to_stop(screen_run);
  run_reset();
  return 0;
}
