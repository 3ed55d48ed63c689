// runner.cpp - runtime libraries, task start-up and the lockstep run.
#include "host/runner.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/data_notes.h"
#include "base/script_status.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

// Semaphore that the application's other tasks create before task 1 runs.
constexpr int kStartupSemaphore = 128;

void* open_library(const std::string& path, int flags, std::string* error) {
  void* handle = dlopen(path.c_str(), flags);
  if (!handle) {
    const char* why = dlerror();
    *error = why ? why : path + ": cannot load";
  }
  return handle;
}

template <typename T>
bool find(void* library, const std::string& lib_name, const char* symbol, T* out,
          std::string* error) {
  dlerror();
  void* p = dlsym(library, symbol);
  if (!p) {
    *error = lib_name + ": no export " + symbol;
    return false;
  }
  *out = reinterpret_cast<T>(p);
  return true;
}

// Looks once a tick at the text of the last mruby exception (the runtime
// writes it when a script ends on one, before the error box shows) and
// reports each new text. A text repeated by the next exception is not new.
void watch_script_errors(
    char* const volatile* text,
    const std::function<void(std::uint32_t, const char*, const std::string&)>& report) {
  auto last = std::make_shared<std::string>();
  tovi_sim::pmc_add_ladder([text, last, report] {
    const char* now = *text;
    if (now == nullptr) return;
    std::string seen(now, strnlen(now, kMrubyExceptionMsgSize));
    while (!seen.empty() && seen.back() == '\n') seen.pop_back();
    if (seen == *last) return;
    *last = seen;
    if (!seen.empty()) report(tovi_sim::clock(), "mruby script error", seen);
  });
}

// Looks once a tick at the count of the runtime's other script errors and
// reports the text of the last one whenever the count moved.
void watch_counted_errors(
    const volatile std::uint32_t* count, const volatile char* text,
    const std::function<void(std::uint32_t, const char*, const std::string&)>& report) {
  auto last = std::make_shared<std::uint32_t>(*count);
  tovi_sim::pmc_add_ladder([count, text, last, report] {
    const std::uint32_t now = *count;
    if (now == *last) return;
    *last = now;
    std::string seen;
    for (std::size_t i = 0; i < kScriptErrorTextSize && text[i] != '\0'; ++i) seen += text[i];
    report(tovi_sim::clock(), "script error", seen);
  });
}

// Looks once a tick at the count of the runtime's notes on the screen data
// and reports each note written since (the last kDataNoteRows of them).
void watch_data_notes(
    const volatile std::uint32_t* count, const volatile char* rows,
    const std::function<void(std::uint32_t, const char*, const std::string&)>& report) {
  auto seen = std::make_shared<std::uint32_t>(*count);
  tovi_sim::pmc_add_ladder([count, rows, seen, report] {
    const std::uint32_t now = *count;
    if (now == *seen) return;
    std::uint32_t first = *seen;
    if (now - first > static_cast<std::uint32_t>(kDataNoteRows)) {
      report(tovi_sim::clock(), kScreenDataNote,
             std::to_string(now - first - kDataNoteRows) +
                 " notes before the next are lost: written in one tick past the " +
                 std::to_string(kDataNoteRows) + " kept");
      first = now - kDataNoteRows;
    }
    for (std::uint32_t n = first; n != now; ++n) {
      const volatile char* row = rows + (n % kDataNoteRows) * kDataNoteSize;
      std::string text;
      for (std::size_t i = 0; i < kDataNoteSize && row[i] != '\0'; ++i) text += row[i];
      report(tovi_sim::clock(), kScreenDataNote, text);
    }
    *seen = now;
  });
}

}  // namespace

bool load_runtime(const std::string& lib_dir, Runtime* out, std::string* error) {
  const std::string dir = lib_dir.empty() ? "." : lib_dir;
  const std::string zel1 = dir + "/libzel1.so";
  void* lib1 = open_library(zel1, RTLD_NOW | RTLD_GLOBAL, error);
  if (!lib1) return false;
  Runtime rt;
  if (!find(lib1, zel1, "_env", &rt.env, error) ||
      !find(lib1, zel1, "main_task1", &rt.main_task1, error)) {
    return false;
  }
  struct {
    const char* file;
    const char* entry;
    int (**slot)();
  } tasks[] = {{"libzel4.so", "main_task4", &rt.main_task4},
               {"libzel5.so", "main_task5", &rt.main_task5},
               {"libzel6.so", "main_task6", &rt.main_task6}};
  for (const auto& t : tasks) {
    const std::string path = dir + "/" + t.file;
    void* lib = open_library(path, RTLD_NOW, error);
    if (!lib || !find(lib, path, t.entry, t.slot, error)) return false;
  }
  // The touch ring is optional: a runtime without it gets no touches.
  rt.touch_ring = dlsym(lib1, "drmTplQue");
  // So is the battery-backed section, which starts at sram_var_top.
  rt.sram = dlsym(lib1, "sram_var_top");
  rt.zel1 = lib1;
  *out = rt;
  return true;
}

void Runner::start(const Runtime& rt, const StandinSettings& standins) {
  start_tick_ = tovi_sim::clock();
  tovi_sim::set_env(rt.env, tovi_sim::kEnvBlocks * tovi_sim::kEnvBlockSize);
  if (rt.touch_ring) tovi_sim::set_touch_ring(rt.touch_ring);
  tovi_sim::start_task(4, [f = rt.main_task4] { f(); });
  tovi_sim::start_task(5, [f = rt.main_task5] { f(); });
  tovi_sim::start_task(6, [f = rt.main_task6] { f(); });
  tovi_sim::make_semaphore(kStartupSemaphore, 1);
  if (rt.zel1)
    start_standins(standins, rt.zel1, [](void* lib, const char* name) {
      dlerror();
      return dlsym(lib, name);
    });
  if (rt.zel1 && script_error_) {
    dlerror();
    if (auto* text = static_cast<char* const volatile*>(dlsym(rt.zel1, "mrubyExceptionMsg"))) {
      watch_script_errors(text, script_error_);
    }
    auto* count = static_cast<const volatile std::uint32_t*>(dlsym(rt.zel1, "QvScriptErrorCount"));
    auto* text = static_cast<const volatile char*>(dlsym(rt.zel1, "QvScriptErrorText"));
    if (count != nullptr && text != nullptr) watch_counted_errors(count, text, script_error_);
    auto* notes = static_cast<const volatile std::uint32_t*>(dlsym(rt.zel1, "QvDataNoteCount"));
    auto* rows = static_cast<const volatile char*>(dlsym(rt.zel1, "QvDataNoteText"));
    if (notes != nullptr && rows != nullptr) watch_data_notes(notes, rows, script_error_);
  }
  if (rt.zel1) {
    // The runtime notes at power-on every group or screen name the screen
    // data refers to that no table holds.
    if (auto* check = static_cast<std::int32_t*>(dlsym(rt.zel1, "QvNameRefsCheck"))) {
      *check = name_check_ ? 1 : 0;
    }
    script_at_ = static_cast<const volatile ScriptAt*>(dlsym(rt.zel1, "QvScriptAt"));
    script_at_read_ = reinterpret_cast<ScriptAtReader>(dlsym(rt.zel1, "QvScriptAtRead"));
  }
  tovi_sim::start_task(1, [f = rt.main_task1] { f(); });
}

std::string Runner::script_running(int row) const {
  if (row < 0 || row >= kScriptAtRows) return {};
  // The runtime's reader resolves a Ruby script's line now; a runtime
  // without it leaves the row as it stands.
  ScriptAt at{-1, 0, 0};
  if (script_at_read_ != nullptr) {
    script_at_read_(row, &at);
  } else if (script_at_ != nullptr) {
    at = ScriptAt{script_at_[row].number, script_at_[row].kind, script_at_[row].position};
  }
  const std::int32_t number = at.number;
  const std::int32_t flags = at.kind;
  const std::int32_t kind = flags & ~kScriptAtWaits;
  const std::int32_t position = at.position;
  if (number < 0 || (kind != kScriptAtBytecode && kind != kScriptAtRuby)) return {};
  const char* waits = (flags & kScriptAtWaitsDebugger) != 0 ? ", waiting in the debugger window"
                      : (flags & kScriptAtWaitsBox) != 0    ? ", waiting for the OK of a box"
                                                            : "";
  return "script " + std::to_string(number) +
         (kind == kScriptAtBytecode ? " (bytecode) at offset " : " (Ruby) at line ") +
         std::to_string(position) + waits;
}

bool Runner::script_waits(int row) const {
  if (script_at_ == nullptr || row < 0 || row >= kScriptAtRows) return false;
  return script_at_[row].number >= 0 && (script_at_[row].kind & kScriptAtWaits) != 0;
}

std::string Runner::scripts_running() const {
  std::string out;
  for (int i = 0; i < kScriptAtRows; ++i) {
    const std::string one = script_running(i);
    if (one.empty()) continue;
    if (!out.empty()) out += ", ";
    out += one;
  }
  return out;
}

void Runner::save_failed_shot(RunReport* report) const {
  report->failed_shot = (std::filesystem::path(out_dir_) / kFailedShot).string();
  std::string why;
  report->failed_shot_saved = tovi_sim::save_screenshot(report->failed_shot, &why);
  if (!report->failed_shot_saved) report->failed_shot = why;
}

std::vector<std::string> fold_repeated_calls(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < calls.size();) {
    std::size_t n = 1;
    while (i + n < calls.size() && calls[i + n] == calls[i]) ++n;
    out.push_back(n == 1 ? calls[i] : calls[i] + " (" + std::to_string(n) + " times)");
    i += n;
  }
  return out;
}

std::uint32_t Runner::clock() const { return tovi_sim::clock(); }

// In UTF-8, as scenarios write their texts.
std::vector<std::string> Runner::console_lines() const {
  std::vector<std::string> lines = tovi_sim::console_lines();
  for (std::string& line : lines) line = tovi_sim::sjis_utf8(line);
  return lines;
}

std::uint64_t Runner::input_reads() const { return tovi_sim::input_reads(); }

std::uint64_t Runner::console_dropped() const { return tovi_sim::console_dropped_lines(); }

StepOutcome Runner::run_to(std::uint32_t tick) { return run_until(ticks_until(start_tick_, tick)); }

StepOutcome Runner::run_for(std::uint32_t ticks) {
  return run_until(std::uint64_t{ticks_until(start_tick_, tovi_sim::clock())} + ticks);
}

StepOutcome Runner::run_until(std::uint64_t target) {
  bool task_ended = false;  // task 1 returned during this call: time moves on here
  for (;;) {
    const std::uint32_t now = tovi_sim::clock();
    const TickPlan plan = plan_run(ticks_until(start_tick_, now), budget_, target);
    if (plan.run == 0) {
      if (!plan.exceeds) return StepOutcome::ok();
      // The budget counts from the start tick, so both are given as ticks
      // of the clock and as ticks run.
      const std::string running = scripts_running();
      return StepOutcome::run_failed(
          "tick budget of " + std::to_string(budget_) + " exceeded at tick " + std::to_string(now) +
          ", " + std::to_string(ticks_until(start_tick_, now)) + " ticks after the start tick " +
          std::to_string(start_tick_) + (running.empty() ? "" : " in " + running));
    }
    // In pieces, so that a long run can show how far it has come; each
    // piece ends at the first sync point past it, as one long run would.
    const tovi_sim::RunStatus status = tovi_sim::run_for(std::min(plan.run, kProgressTicks));
    if (progress_) progress_(ticks_until(start_tick_, tovi_sim::clock()), budget_);
    const std::string failure = tovi_sim::failure();
    if (!failure.empty()) {
      const std::string running = scripts_running();
      return StepOutcome::run_failed(failure + (running.empty() ? "" : " in " + running));
    }
    if (status == tovi_sim::RunStatus::kDeadlock) return StepOutcome::run_failed("deadlock");
    if (status == tovi_sim::RunStatus::kTaskEnded && !task_ended) {
      // The runtime never returns from task 1; say so once, the run goes on.
      std::fprintf(stderr, "quvane-sim: task 1 returned at tick %u\n", tovi_sim::clock());
      task_ended = true;
      continue;
    }
    if (tovi_sim::clock() == now) {
      // Guards the loop: every other pass must move time.
      return StepOutcome::run_failed("the simulation stopped moving time at tick " +
                                     std::to_string(now));
    }
  }
}

RunReport Runner::run(Scenario& scenario) {
  RunReport report;
  for (ScenarioStep& s : scenario.steps) {
    ++report.steps_run;
    StepOutcome outcome = s.step->run(*this);
    if (!outcome.is_ok()) {
      report.failed_step = report.steps_run;
      report.failed_line = s.line;
      report.failed_text = s.step->describe();
      if (outcome.kind == StepOutcome::Kind::kRunFailed) {
        report.last_calls = fold_repeated_calls(tovi_sim::last_calls());
      }
      report.outcome = std::move(outcome);
      save_failed_shot(&report);
      break;
    }
  }
  // Task 1 inside a script at the end is named whatever else happened; a
  // script that runs (rather than waits for the operator's answer to its box
  // or in a debugger window) holds the screen, which takes no touch or key
  // until it ends, so the run cannot pass.
  report.script_at_end = script_running(kTask1ScriptRow);
  report.script_waits = script_waits(kTask1ScriptRow);
  if (report.failed_step == 0 && report.script_holds_screen()) save_failed_shot(&report);
  report.end_tick = tovi_sim::clock();
  return report;
}

}  // namespace qvsim
