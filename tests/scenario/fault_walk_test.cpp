// Fault walks over the demo's screen data: for n = 1, 2, ... the n-th heap
// allocation, the n-th PMC read or the n-th member open fails, during
// power-on and during the load of the SETUP group that a screen-call switch
// of MAIN asks for; the walk ends at the first n the load completes without
// meeting. Every run must end with the group shown, on the runtime's own
// error text (the console is empty in a run without faults) or, when the
// failed read was the one that sets the group's display bit, with the screen
// drawn and the bit off; with no crash (the sanitizers), no hang (the tick
// budget) and, when the runtime goes on, no leak (LeakSanitizer over the
// living runtime: a block nothing points to any more). Each walk prints how
// many calls the load makes and how the runs ended.
//
// The runtime is global-state code that never returns: each n runs in a
// child forked from this process, which loads the runtime libraries, the
// machine and the screen data once and never starts a task itself. The
// runtime is the one that ships with one seam, the count of member opens
// (fault_runtime.cpp).
#include <dlfcn.h>
#include <sched.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "host/fork_report.h"
#include "host/machine.h"
#include "host/runner.h"
#include "support/printed_text.h"
#include "tovi_sim.h"
#include "test_paths.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kAreaR = 5;
// The demo groups show themselves on R110.0 (MAIN) and R110.1 (SETUP). The
// machine file starts R110 at 0xFF for power-on to clear; here it starts at
// 0, so that a group shows by its bit alone (a failed PMC read may leave the
// bit of a group that is not shown as it was).
constexpr int kDisplayByte = 110;
constexpr int kMainBit = 0;
constexpr int kSetupBit = 1;
// The titles the groups' screens draw first.
constexpr char kMainTitle[] = "QUVANE DEMO - MAIN";
constexpr char kSetupTitle[] = "QUVANE DEMO - SETUP";
constexpr int kSetupCallX = 360;  // MAIN's switch that calls SETUP
constexpr int kSetupCallY = 430;
constexpr std::uint32_t kBudget = 1000;
// Ticks the runtime is watched after its error text shows: a stop screen
// stays, an error the runtime reports and gets over still ends in the load.
constexpr std::uint32_t kAfterErrorTicks = 250;
// The most runs a walk may take: a load that meets more is reported.
constexpr std::uint64_t kMostRuns = 20000;

enum class Fault { kAllocation, kPmcRead, kMemberOpen };
enum class Phase { kPowerOn, kScreenLoad };
enum class Ending : std::int32_t {
  kLoaded,       // the group showed (its display bit came on)
  kUnsignalled,  // the group's screen was drawn, its display bit never came on
  kStopped,      // the runtime showed its error text and the group never came
  kHung,         // none of these within the budget (or a deadlock)
  kNoStart,      // the walk's own set-up failed (power-on before a screen load)
};

// What a child reports through its pipe.
struct RunReport {
  Ending ending = Ending::kHung;
  std::int32_t met = 0;     // the n-th call was made (and failed)
  std::int32_t leaked = 0;  // LeakSanitizer found blocks nothing points to
  std::uint64_t calls = 0;  // calls of the fault's kind during the phase
  char text[240] = {};      // the error text (its start) or why it hung
};

// Set once in the parent, inherited by every child.
qvsim::Machine machine;
qvsim::Runtime runtime;
void (*fail_nth_member_open)(std::uint64_t) = nullptr;
std::uint64_t (*member_open_count)() = nullptr;
std::string set_up_error;

bool group_shown(int bit) { return tovi_sim::pmc_get_bit(1, kAreaR, kDisplayByte, bit); }

std::uint64_t calls_of(Fault f) {
  switch (f) {
    case Fault::kAllocation:
      return tovi_sim::allocation_count();
    case Fault::kPmcRead:
      return tovi_sim::pmc_read_count();
    case Fault::kMemberOpen:
      return member_open_count();
  }
  return 0;
}

void inject(Fault f, std::uint64_t n) {
  switch (f) {
    case Fault::kAllocation:
      tovi_sim::fail_nth_allocation(static_cast<long>(n));
      break;
    case Fault::kPmcRead: {
      tovi_sim::PmcFault nth;
      nth.area = tovi_sim::kPmcAnyArea;
      nth.writes = false;
      nth.skip = static_cast<std::uint32_t>(n - 1);
      nth.calls = 1;
      tovi_sim::pmc_inject(nth);
      break;
    }
    case Fault::kMemberOpen:
      fail_nth_member_open(n);
      break;
  }
}

// What the console printed since watch_console: its words (escapes left
// out), fed by the console's echo.
std::string echoed;
bool printed = false;

void watch_console() {
  echoed.clear();
  printed = false;
  tovi_sim::set_console_echo([](const char* bytes, std::size_t n) {
    echoed.append(bytes, n);
    printed = printed || !qvtest::printed_text(echoed).empty();
  });
}

void keep_text(RunReport* r, const std::string& text) {
  std::snprintf(r->text, sizeof r->text, "%s", text.c_str());
}

// The child's run: power-on, then for a screen load the tap on MAIN's
// switch; the fault set for the phase's n-th call.
RunReport run_child(Fault fault, Phase phase, std::uint64_t n) {
  RunReport r;
  if (getenv("QVPIN")) { cpu_set_t set; CPU_ZERO(&set); CPU_SET(sched_getcpu(), &set); sched_setaffinity(0, sizeof set, &set); }
  static qvsim::Runner runner(kBudget);
  std::uint64_t first = calls_of(fault);
  if (phase == Phase::kPowerOn) {
    watch_console();
    inject(fault, n);
  }
  runner.start(runtime, machine.standins);
  int bit = kMainBit;
  if (phase == Phase::kScreenLoad) {
    const auto main_shown = [] { return group_shown(kMainBit); };
    if (tovi_sim::run_until(main_shown, kBudget) != tovi_sim::RunStatus::kConditionHeld) {
      r.ending = Ending::kNoStart;
      return r;
    }
    tovi_sim::run_for(2);
    watch_console();
    first = calls_of(fault);
    inject(fault, n);
    tovi_sim::touch(kSetupCallX, kSetupCallY);
    bit = kSetupBit;
  }
  const auto ended = [bit] { return group_shown(bit) || printed; };
  const tovi_sim::RunStatus status = tovi_sim::run_until(ended, kBudget);
  if (status == tovi_sim::RunStatus::kConditionHeld && !group_shown(bit)) {
    const auto shown = [bit] { return group_shown(bit); };
    tovi_sim::run_until(shown, kAfterErrorTicks);
  }
  tovi_sim::release();
  r.calls = calls_of(fault) - first;
  r.met = r.calls >= n ? 1 : 0;
  if (group_shown(bit)) {
    r.ending = Ending::kLoaded;
  } else if (printed) {
    r.ending = Ending::kStopped;
  } else if (!tovi_sim::find_text(bit == kMainBit ? kMainTitle : kSetupTitle).empty()) {
    r.ending = Ending::kUnsignalled;
  } else {
    r.ending = Ending::kHung;
  }
  keep_text(&r, r.ending == Ending::kHung ? tovi_sim::failure() : qvtest::printed_text(echoed));
#if defined(__SANITIZE_ADDRESS__)
  // A runtime on its stop screen never goes on: what it holds stays until
  // the power goes. One that goes on must have lost nothing.
  if (r.ending != Ending::kStopped) r.leaked = __lsan_do_recoverable_leak_check();
#endif
  return r;
}

const char* ending_name(Ending e) {
  switch (e) {
    case Ending::kLoaded:
      return "loaded";
    case Ending::kUnsignalled:
      return "drawn, display bit off";
    case Ending::kStopped:
      return "error text";
    case Ending::kHung:
      return "hung";
    case Ending::kNoStart:
      return "no start";
  }
  return "?";
}

// A walk, or one of `stride` interleaved parts of it (n = first, first +
// stride, ...), so that the long walks run side by side.
struct WalkCase {
  const char* name;
  Fault fault;
  Phase phase;
  std::uint64_t first = 1;
  std::uint64_t stride = 1;
};

class FaultWalk : public ::testing::TestWithParam<WalkCase> {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    qvsim::InputError error;
    if (!tovi_sim::from_map_host_file("QVF0QVDT.MEM", DEMO_CONTAINER, &why)) {
      set_up_error = why;
    } else if (!qvsim::load_machine(DEMO_MACHINE, &machine, &error)) {
      set_up_error = error.text();
    } else if (!qvsim::load_runtime(FAULT_LIB_DIR, &runtime, &why)) {
      set_up_error = why;
    } else {
      fail_nth_member_open =
          reinterpret_cast<void (*)(std::uint64_t)>(dlsym(runtime.zel1, "qv_fail_nth_member_open"));
      member_open_count =
          reinterpret_cast<std::uint64_t (*)()>(dlsym(runtime.zel1, "qv_member_open_count"));
      if (fail_nth_member_open == nullptr || member_open_count == nullptr) {
        set_up_error = "the fault runtime has no member-open seam";
      } else {
        qvsim::apply_machine(machine);
        tovi_sim::pmc_set_byte(1, kAreaR, kDisplayByte, 0);
      }
    }
  }
};

TEST_P(FaultWalk, EveryNthFailureEndsInTheLoadOrTheRuntimesErrorText) {
  ASSERT_EQ(set_up_error, "");
  const WalkCase& c = GetParam();
  std::map<Ending, int> endings;
  std::uint64_t calls = 0;  // of the fault's kind in the load
  std::uint64_t n = c.first;
  for (;; n += c.stride) {
    ASSERT_LE(n, kMostRuns) << "the load never completed";
    RunReport r;
    ASSERT_TRUE(qvsim::run_forked([&] { return run_child(c.fault, c.phase, n); }, &r))
        << "n = " << n << ": the run crashed (the sanitizer's report is above)";
    ASSERT_NE(r.ending, Ending::kNoStart) << "n = " << n << ": MAIN never showed";
    EXPECT_NE(r.ending, Ending::kHung) << "n = " << n << ": " << r.text;
    if (r.ending == Ending::kUnsignalled) {
      EXPECT_EQ(c.fault, Fault::kPmcRead) << "n = " << n << ": the group lost its display bit";
    }
    EXPECT_EQ(r.leaked, 0) << "n = " << n << " (" << ending_name(r.ending) << "): leak";
    if (!r.met) {
      EXPECT_EQ(r.ending, Ending::kLoaded) << "n = " << n << " without a fault: " << r.text;
      calls = r.calls;
      break;
    }
    ++endings[r.ending];
  }
  EXPECT_GT(calls, 0u) << "the load makes no call of this kind";
  std::printf("%s: %llu calls;", c.name, static_cast<unsigned long long>(calls));
  for (const auto& [ending, count] : endings) std::printf(" %s %d;", ending_name(ending), count);
  std::printf("\n");
}

INSTANTIATE_TEST_SUITE_P(
    Demo, FaultWalk,
    ::testing::Values(
        WalkCase{"PowerOnAllocation_1of2", Fault::kAllocation, Phase::kPowerOn, 1, 2},
        WalkCase{"PowerOnAllocation_2of2", Fault::kAllocation, Phase::kPowerOn, 2, 2},
        WalkCase{"PowerOnPmcRead", Fault::kPmcRead, Phase::kPowerOn},
        WalkCase{"PowerOnMemberOpen", Fault::kMemberOpen, Phase::kPowerOn},
        WalkCase{"ScreenLoadAllocation_1of2", Fault::kAllocation, Phase::kScreenLoad, 1, 2},
        WalkCase{"ScreenLoadAllocation_2of2", Fault::kAllocation, Phase::kScreenLoad, 2, 2},
        WalkCase{"ScreenLoadPmcRead", Fault::kPmcRead, Phase::kScreenLoad},
        WalkCase{"ScreenLoadMemberOpen", Fault::kMemberOpen, Phase::kScreenLoad}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

}  // namespace
