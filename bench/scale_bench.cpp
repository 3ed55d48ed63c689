// scale_bench - CPU time of a large machine panel: screen data of 200 screen
// groups of one screen each, every screen with 50 touch switches (49 PMC
// switches and a screen call of the next group), 100 drawing records and 50
// displayed parts (25 buttons, 25 lamps), run as quvane-sim runs it on the
// demo's machine. Figures, in microseconds of task 1's CPU time: power-on to
// the first drawn screen (the start-up group's display bit; the median of a
// few power-ons, each in a process of its own), and a change to the next
// group (a tap on its screen-call switch until the next group shows its
// display bit, idle passes left out; no screen is kept in memory, so each
// change loads the next screen's ".def", ".crt" and ".mcd" members).
//
// Arguments (all optional): the machine file, the folder of the runtime
// libraries; the defaults are those of the release tree.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/shipped_runtime.h"
#include "host/fork_report.h"
#include "tools/qvcontainer.h"
#include "tovi_sim.h"

namespace {

using qvbench::task_cpu_us;

constexpr char kProgram[] = "scale_bench";
constexpr int kScreens = 200;
constexpr int kSwitches = 50;  // the last one calls the next group
constexpr int kParts = 50;     // buttons on the first half of the switches, lamps on the rest
constexpr int kColumns = 10;
constexpr int kCell = 60;  // a switch's square
constexpr int kPitch = 64;
constexpr int kGridX = 2;
constexpr int kGridY = 50;
// The screen-call switch, below the grid.
constexpr int kCallX1 = 560;
constexpr int kCallY1 = 420;
constexpr int kCallX2 = 639;
constexpr int kCallY2 = 479;
// Group i shows itself on R(300 + i / 8).(i % 8); switch k of every screen
// is bit k % 8 of R(1000 + k / 8), which its button follows; lamp k follows
// bit k % 8 of R(1100 + k / 8).
constexpr int kDisplayBase = 300;
constexpr int kSwitchBase = 1000;
constexpr int kLampBase = 1100;

constexpr int kPowerOns = 5;
constexpr std::uint32_t kPowerOnBudget = 20000;
constexpr std::uint32_t kIdlePasses = 2000;
constexpr int kChanges = 2 * kScreens;
constexpr std::uint32_t kChangeBudget = 500;
constexpr std::uint32_t kSettleTicks = 2;

// The demo's members this data shares: colours, patterns, settings.
constexpr const char* kDemoMembers[] = {"qv_vcol.dat",  "qv_pat.dat",   "qvprm.ini",
                                        "CHGCOLOR.TXT", "RNGCOLOR.TXT", "pmcinfo.txt"};

std::string screen_name(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "S%03d", i + 1);
  return name;
}

int cell_x(int k) { return kGridX + (k % kColumns) * kPitch; }
int cell_y(int k) { return kGridY + (k / kColumns) * kPitch; }

std::string def_member(int i) {
  std::ostringstream s;
  s << "QV2 0\n" << kSwitches << " 0 0\n";
  s << "D1 " << screen_name(i) << "\nD2 " << screen_name(i) << "DATA\n";
  for (int k = 0; k + 1 < kSwitches; ++k) {
    // Momentary switches (kind 0, set) under the buttons, whose pressed
    // state they keep; alternate ones (kind 2, invert) under the lamps.
    const bool button = k < kParts / 2;
    s << "K1 " << (button ? "0" : "2") << " 2 NULL 0 PC_BR[" << kSwitchBase + k / 8 << "] " << k % 8
      << (button ? " 1" : " 2") << " -1 " << cell_x(k) << ' ' << cell_y(k) << ' '
      << cell_x(k) + kCell - 1 << ' ' << cell_y(k) + kCell - 1 << ' ' << (button ? k : -1) << "\n";
  }
  s << "K1 0 5 " << screen_name((i + 1) % kScreens) << " NULL 0 -1 " << kCallX1 << ' ' << kCallY1
    << ' ' << kCallX2 << ' ' << kCallY2 << " -1\n";
  return s.str();
}

// 100 records: background, title bar, title and rule; a frame round every
// switch; a rule, a filled box and a label on every other cell.
std::string crt_member(int i) {
  constexpr int kFrames = 48;
  constexpr int kHalf = 24;
  constexpr int kBoxes = 12;
  const int three = 1 + kFrames + kHalf;  // L and R records
  const int four = 2 + kBoxes;            // r records
  const int texts = 1 + kBoxes;           // S records
  std::ostringstream s;
  s << three << " 0 0 0 " << four << " 0 0 0 " << texts;
  for (int c = 9; c < 29; ++c) s << " 0";
  s << "\nr 0 0 639 0 639 479 0 479 1 0 1\n"
    << "r 0 0 639 0 639 39 0 39 1 0 2\n"
    << "S 0 \"PANEL " << screen_name(i) << "\" 16 12 255 -32768\n"
    << "L 0 40 639 40 0 15 0\n";
  for (int k = 0; k < kFrames; ++k) {
    const int x = cell_x(k) - 1;
    const int y = cell_y(k) - 1;
    const int x2 = x + kCell + 1;
    const int y2 = y + kCell + 1;
    s << "R " << x << ' ' << y << ' ' << x2 << ' ' << y << ' ' << x2 << ' ' << y2 << ' ' << x << ' '
      << y2 << " 0 15 0\n";
  }
  for (int k = 0; k < kHalf; ++k) {
    const int y = cell_y(2 * k) + kCell + 1;
    s << "L " << cell_x(2 * k) << ' ' << y << ' ' << cell_x(2 * k) + kCell - 1 << ' ' << y
      << " 0 7 0\n";
  }
  for (int k = 0; k < kBoxes; ++k) {
    const int x = 400 + (k % 4) * 60;
    const int y = 370 + (k / 4) * 16;
    s << "r " << x << ' ' << y << ' ' << x + 55 << ' ' << y << ' ' << x + 55 << ' ' << y + 13 << ' '
      << x << ' ' << y + 13 << " 1 0 " << 3 + k % 4 << "\n";
    s << "S 0 \"L" << k << "\" " << x + 4 << ' ' << y << " 15 -32768\n";
  }
  return s.str();
}

std::string mcd_member() {
  std::ostringstream s;
  s << "0 0 0 0 " << kParts << ' ' << 2 * kParts << ' ' << kParts << " 0 0 0\n";
  for (int k = 0; k < kParts; ++k) {
    const bool button = k < kParts / 2;
    const int base = button ? kSwitchBase : kLampBase;
    s << "M4 " << (button ? "BTN.PRT 60 60" : "LAMP.PRT 40 40") << " PC_BR[" << base + k / 8
      << "] 1 " << k % 8 << " 1 1 " << cell_x(k) + (button ? 0 : 10) << ' '
      << cell_y(k) + (button ? 0 : 10) << " NULL " << k % 8 << " 1 2 0 0 0 1 NULL -1 NULL NULL 0\n";
  }
  return s.str();
}

constexpr char kButtonPart[] =
    "2 0 0 0 2 0 0 0 0 0 0 0\nID:030001 0\n"
    "r 0 0 59 0 59 59 0 59 1 0 28\nR 0 0 59 0 59 59 0 59 0 255 0\n"
    "OFF\n"
    "r 0 0 59 0 59 59 0 59 1 0 73\nR 0 0 59 0 59 59 0 59 0 146 0\n";
constexpr char kLampPart[] =
    "2 0 0 0 2 0 0 0 0 0 0 0\nID:050001 0\n"
    "c 19 19 17 1 0 252\nC 19 19 18 0 255\n"
    "OFF\n"
    "c 19 19 17 1 0 73\nC 19 19 18 0 146\n";

std::string settings_member() {
  return "PMC=PMC-0\nSTART=" + screen_name(0) + "\nMLT_USED=0\nUSER=1\n3201\n" + screen_name(0) +
         "\nQUVANE\n-1 0\n-1 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n0\n0\nOPTIONS\n"
         "0 0 0 0 255 -1 -1 -1 0 0\n0\n0\n0\n0\n0\n0\n-1 0 0\n0\n0\n-1 0 0\n0\n0\n0 0 DSP-A\n1\n"
         "0 0\n";
}

std::string groups_member() {
  std::ostringstream s;
  s << kScreens << "\n";
  for (int i = 0; i < kScreens; ++i) {
    s << screen_name(i) << " PC_BR[" << kDisplayBase + i / 8 << "] " << i % 8 << " NULL\n1\n"
      << screen_name(i) << ".crt 0 0\n";
  }
  for (int i = 0; i < kScreens; ++i) {
    s << screen_name(i) << " NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  return s.str();
}

// The CNC screen numbers of the groups (the automatic screen change).
std::string autochg_member() {
  std::ostringstream s;
  s << kScreens << "\n";
  for (int i = 0; i < kScreens; ++i) s << screen_name(i) << ' ' << 12801 + i << " 0 0 0 639 479\n";
  return s.str();
}

std::string cache_member() {
  std::ostringstream s;
  s << kScreens << "\n";
  for (int i = 0; i < kScreens; ++i) s << screen_name(i) << " 0\n";
  return s.str();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::uint8_t> build_container() {
  qvcontainer::Container c;
  const auto add = [&c](const std::string& name, const std::string& text) {
    qvcontainer::Member m;
    std::string why;
    qvcontainer::normalize_name(name, &m.name, &why);
    m.data.assign(text.begin(), text.end());
    c.members.push_back(std::move(m));
  };
  for (const char* name : kDemoMembers)
    add(name, slurp(std::string(QV_DEMO_DATA_DIR) + "/" + name));
  add("QVintenv.dat", settings_member());
  add("Screen.inf", groups_member());
  add("SCREEN2.INF", cache_member());
  add("AUTOCHG.TXT", autochg_member());
  add("BTN.PRT", kButtonPart);
  add("LAMP.PRT", kLampPart);
  const std::string mcd = mcd_member();
  for (int i = 0; i < kScreens; ++i) {
    add(screen_name(i) + ".def", def_member(i));
    add(screen_name(i) + ".crt", crt_member(i));
    add(screen_name(i) + ".mcd", mcd);
  }
  std::sort(
      c.members.begin(), c.members.end(),
      [](const qvcontainer::Member& a, const qvcontainer::Member& b) { return a.name < b.name; });
  return qvcontainer::build(c);
}

int display_byte(int group) { return kDisplayBase + group / 8; }
int display_bit(int group) { return group % 8; }

// What one power-on reports; the change figure only from the first.
struct Figures {
  double power_on = -1;
  double change = -1;
};

// Runs in a child: power-on to the start-up group, then (with changes) the
// idle pass and the changes round the groups.
Figures measure(const qvbench::Prepared& prepared, bool changes) {
  Figures f;
  qvbench::start(prepared,
                 kPowerOnBudget + kIdlePasses + kChanges * (kChangeBudget + kSettleTicks));
  if (!qvbench::wait_for_bit(display_byte(0), display_bit(0), kPowerOnBudget)) {
    // Why: the runtime's text console.
    std::fprintf(stderr, "%s", tovi_sim::console_text().c_str());
    return f;
  }
  f.power_on = task_cpu_us();
  if (!changes) return f;
  tovi_sim::run_for(100);
  const double idle_start = task_cpu_us();
  tovi_sim::run_for(kIdlePasses);
  const double pass = (task_cpu_us() - idle_start) / kIdlePasses;
  double spent = 0;
  std::uint32_t ticks = 0;
  for (int k = 0; k < kChanges; ++k) {
    const int next = (k + 1) % kScreens;
    qvbench::clear_logs();
    const double start = task_cpu_us();
    const std::uint32_t first_tick = tovi_sim::clock();
    if (!qvbench::tap_until((kCallX1 + kCallX2) / 2, (kCallY1 + kCallY2) / 2, display_byte(next),
                            display_bit(next), kChangeBudget, kSettleTicks)) {
      return f;
    }
    spent += task_cpu_us() - start;
    ticks += tovi_sim::clock() - first_tick;
  }
  f.change = (spent - ticks * pass) / kChanges;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  qvbench::report_floor(kProgram);
  const char* machine = argc > 1 ? argv[1] : QV_BENCH_MACHINE;
  const char* lib_dir = argc > 2 ? argv[2] : QV_BENCH_LIB_DIR;
  const std::vector<std::uint8_t> data = build_container();
  tovi_sim::from_add_file(qvbench::kContainerName, data.data(), data.size());
  static qvbench::Prepared prepared;
  std::string why;
  if (!qvbench::prepare(machine, lib_dir, &prepared, &why)) {
    qvbench::fail(kProgram, why);
    return 1;
  }
  std::vector<double> power_ons;
  double change = -1;
  for (int i = 0; i < kPowerOns; ++i) {
    Figures f;
    if (!qvsim::run_forked([i] { return measure(prepared, i == 0); }, &f) || f.power_on < 0) {
      qvbench::fail(kProgram, "the start-up group never showed");
      return 1;
    }
    if (i == 0 && f.change < 0) {
      qvbench::fail(kProgram, "a screen change did not happen");
      return 1;
    }
    if (i == 0) change = f.change;
    power_ons.push_back(f.power_on);
  }
  std::sort(power_ons.begin(), power_ons.end());
  qvbench::report("power-on to the first drawn screen, 200 screens", power_ons[power_ons.size() / 2],
                  "us", 0);
  qvbench::report("screen change, 200 screens (members loaded)", change, "us");
  return qvbench::exit_code();
}
