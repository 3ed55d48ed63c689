// runner.h - loads the runtime libraries, starts the tasks and plays a
// scenario against the simulated controller in lockstep with task 1.
#ifndef QV_HOST_RUNNER_H
#define QV_HOST_RUNNER_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/script_status.h"
#include "host/machine.h"
#include "host/scenario.h"
#include "host/standins.h"

namespace qvsim {

// The runtime's exports the host needs.
struct Runtime {
  void* env = nullptr;         // _env: six blocks of 5000 bytes
  void* touch_ring = nullptr;  // drmTplQue (optional): 200 bytes the touch task fills
  void* sram = nullptr;        // sram_var_top (optional): start of the battery-backed section
  void* zel1 = nullptr;        // the library, for the stand-ins' lookups of its exports
  int (*main_task1)() = nullptr;
  int (*main_task4)() = nullptr;
  int (*main_task5)() = nullptr;
  int (*main_task6)() = nullptr;
};

// dlopens libzel1.so (global, so the task libraries bind to it), then
// libzel4.so, libzel5.so and libzel6.so from lib_dir, and finds the exports.
bool load_runtime(const std::string& lib_dir, Runtime* out, std::string* error);

struct RunReport {
  std::size_t steps_run = 0;
  std::size_t failed_step = 0;  // 1-based; 0 when every step passed
  int failed_line = 0;
  std::string failed_text;  // the failing step as written
  StepOutcome outcome;
  std::vector<std::string> last_calls;  // for a run failure
  std::string failed_shot;              // the screen when the step failed, or why it is not saved
  bool failed_shot_saved = false;
  // Task 1 was still inside a script at the end: the script as
  // script_running names it (when every step passed and the script holds
  // the screen, the screen is saved as kFailedShot); empty when none.
  std::string script_at_end;
  // That script waits for the operator's answer to a box or in a debugger
  // window: the screen still takes a touch or key.
  bool script_waits = false;
  std::uint32_t end_tick = 0;

  // A script that runs at the end holds the screen: the run fails.
  bool script_holds_screen() const { return !script_at_end.empty() && !script_waits; }
};

// What on_script_error gives for a note on the screen data.
constexpr char kScreenDataNote[] = "screen data";
// The screen at a failed step, in the --out folder.
constexpr char kFailedShot[] = "failed.png";
// The ScriptAt row of task 1, which runs the screens, their switches and the
// timer handlers.
constexpr int kTask1ScriptRow = 0;
// Ticks run between two looks at the progress of a run.
constexpr std::uint32_t kProgressTicks = 125;

class Runner : public RunContext {
 public:
  // out_dir: the folder for the files steps write (--out).
  explicit Runner(std::uint32_t budget, std::string out_dir = ".")
      : budget_(budget), out_dir_(std::move(out_dir)) {}

  // Starts tasks 4, 5 and 6 (each to its idle point), the stand-ins of the
  // other tasks, then task 1 (parked until the first step runs). The budget
  // counts from the clock here, the machine's start tick.
  void start(const Runtime& rt, const StandinSettings& standins = {});
  // Whether start asks the runtime for its power-on check of the names the
  // screen data refers to (on unless turned off before start: the
  // benchmarks measure the power-on a controller makes, which has none).
  void set_name_check(bool on) { name_check_ = on; }
  // Runs the steps in order; stops at the first that fails and saves the
  // screen of that moment as kFailedShot.
  RunReport run(Scenario& scenario);
  // Called every kProgressTicks ticks of a run with the ticks run so far.
  void on_progress(std::function<void(std::uint64_t used, std::uint32_t budget)> f) {
    progress_ = std::move(f);
  }
  // Called in the tick in which the text of the runtime's last mruby
  // exception (mrubyExceptionMsg: class, message and script line) changed,
  // with the tick, "mruby script error" and the text; and in the tick in
  // which another script error was counted (QvScriptErrorCount: a bytecode
  // script's, a Ruby script not found), with "script error" and its text
  // (QvScriptErrorText); and in the tick in which the runtime wrote a note
  // on the screen data (QvDataNoteText: a member a load did not find, a
  // record that read fewer values than its kind has), with "screen data"
  // and the note; set before start.
  void on_script_error(
      std::function<void(std::uint32_t tick, const char* what, const std::string& text)> f) {
    script_error_ = std::move(f);
  }

  std::uint32_t clock() const override;
  StepOutcome run_to(std::uint32_t tick) override;
  StepOutcome run_for(std::uint32_t ticks) override;
  std::vector<std::string> console_lines() const override;
  std::uint64_t console_dropped() const override;
  std::string out_dir() const override { return out_dir_; }
  std::uint64_t input_reads() const override;
  KeyStroke* last_key_stroke() override { return &last_key_stroke_; }
  // The scripts running now, from the runtime's QvScriptAt rows (read
  // through its QvScriptAtRead, which resolves a Ruby script's line), as
  // "script 1005 (Ruby) at line 12"; several joined by ", ", empty when none
  // runs or the runtime has no such rows.
  std::string scripts_running() const;
  // The script of one ScriptAt row as above, with ", waiting for the OK of
  // a box" or ", waiting in the debugger window" while it waits for the
  // operator; empty when that row runs none.
  std::string script_running(int row) const;
  // True when the row's script waits for the operator (a box or a debugger
  // window its call showed).
  bool script_waits(int row) const;

 private:
  // Saves the screen of this moment as kFailedShot into the report.
  void save_failed_shot(RunReport* report) const;
  // Runs until `target` ticks from the start have passed, within the budget.
  StepOutcome run_until(std::uint64_t target);

  std::uint32_t budget_;
  std::string out_dir_;
  std::uint32_t start_tick_ = 0;
  bool name_check_ = true;
  const volatile ScriptAt* script_at_ = nullptr;  // kScriptAtRows rows
  using ScriptAtReader = void (*)(int row, ScriptAt* out);
  ScriptAtReader script_at_read_ = nullptr;  // QvScriptAtRead
  KeyStroke last_key_stroke_;
  std::function<void(std::uint64_t, std::uint32_t)> progress_;
  std::function<void(std::uint32_t, const char*, const std::string&)> script_error_;
};

// The last platform calls with each run of identical lines given once, as
// "LINE (N times)".
std::vector<std::string> fold_repeated_calls(const std::vector<std::string>& calls);

}  // namespace qvsim

#endif
