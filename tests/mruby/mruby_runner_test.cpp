// The mruby runners on the runtime's interpreter states: Ruby snippets of
// snippets/, compiled by our mrbc at build time, run through the protected
// run; each case compares the run's result, mrubyExceptionMsg, the ComParm
// record, the console and the platform calls the run made.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/opcode.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/script_status.h"
#include "script/debug_stops.h"
#include "script/mruby_image_check.h"
#include "script/mruby_image_check_internal.h"
#include "script/runners.h"
#include "script/script_api.h"
#include "script/script_modules.h"
#include "script/script_values.h"
#include "support/console_printed.h"
#include "test_paths.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> snippet_image(const std::string& name) {
  return file_bytes(std::string(QV_SNIPPET_DIR) + "/" + name + ".mrb");
}

// Big-endian field of `width` bytes at `at`.
void put_be(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value,
            std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    image.at(at + i) = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
  }
}

// A damaged image: `width` big-endian bytes at `at` replaced by `value`.
struct ImageDamage {
  const char* what;
  std::size_t at;
  std::uint32_t value;
  std::size_t width;
};

// The image with its declared size set to its length, so that mruby's loader
// goes on into its sections.
std::vector<std::uint8_t> sized(std::vector<std::uint8_t> image) {
  put_be(image, 8, static_cast<std::uint32_t>(image.size()), 4);
  return image;
}

// Offset of the first `text` in the image (a section ident, a name).
std::size_t offset_of(const std::vector<std::uint8_t>& image, const char* text) {
  const std::size_t n = std::strlen(text) + (std::strlen(text) < 4 ? 1 : 0);
  for (std::size_t at = 0; at + n <= image.size(); ++at) {
    if (std::memcmp(image.data() + at, text, n) == 0) return at;
  }
  ADD_FAILURE() << text << " not in the image";
  return 0;
}

// `text` with each hexadecimal number ("0x" and its digits) read as "0x...":
// the address an inspect text shows differs from run to run.
std::string without_addresses(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '0' && i + 1 < text.size() && text[i + 1] == 'x') {
      out += "x...";
      for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) != 0;) ++i;
      --i;
    }
  }
  return out;
}

// The names of the platform calls since `mark` calls were logged, a run of
// one name counted once; the whole call ring when it has turned since.
std::vector<std::string> call_names_since(std::size_t mark) {
  const std::vector<std::string> calls = tovi_sim::last_calls();
  std::vector<std::string> names;
  const std::size_t from = mark < calls.size() ? mark : 0;
  for (std::size_t i = from; i < calls.size(); ++i) {
    const std::string name = calls[i].substr(calls[i].find(' ') + 1);
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  return names;
}

// What a run left.
struct Outcome {
  int result = 0;
  std::string message;  // mrubyExceptionMsg
  std::string console;
  std::uint16_t flags = 0;
  std::int16_t script_number = -1;
  std::vector<std::string> calls;
};

class MrubyRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    saved_message_ = mrubyExceptionMsg;
    saved_parm_ = drmTimerSetting.pComParm;
    mrubyExceptionMsg = message_;
    drmTimerSetting.pComParm = &parm_;
    ASSERT_EQ(script_state_open(0), 0);
  }

  void TearDown() override {
    for (int task = 0; task < 3; ++task) {
      script_state_close(task);
      script_number_set(0, task);
    }
    mrbMemoryCap = kDefaultMrbMemoryCap;
    ScriptType = 0;
    mrubyExceptionMsg = saved_message_;
    drmTimerSetting.pComParm = saved_parm_;
    tovi_sim::reset();
  }

  Outcome run(const std::string& name, int task_index, int number = 1005) {
    const std::vector<std::uint8_t> image = snippet_image(name);
    EXPECT_FALSE(image.empty()) << name;
    return run_bytes(image, task_index, number);
  }

  Outcome run_bytes(const std::vector<std::uint8_t>& image, int task_index, int number = 1005) {
    mrb_state* mrb = script_mrb_state(task_index == 0 ? 0 : task_index == 2 ? 2 : 1);
    tovi_sim::console_clear();
    const std::size_t mark = tovi_sim::last_calls().size();
    Outcome o;
    o.result = run_mruby_image(mrb, number, image.data(), image.size(), task_index);
    o.calls = call_names_since(mark);
    o.message = message_;
    o.console = qvtest::console_printed();
    o.flags = parm_.flags;
    o.script_number = parm_.script_number;
    return o;
  }

  // The image check refuses the image, and a run shows the load error box.
  void expect_refused_image(const std::vector<std::uint8_t>& image) {
    EXPECT_FALSE(mruby_image_check(image.data(), image.size()));
    const Outcome o = run_bytes(image, 0);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.console, "scriptNo[5]\nmruby Script Error\n");
    EXPECT_EQ(o.message, "irep load error (ScriptError)\n");
  }

  // The image passes the check (its layout is intact), and its run ends with
  // the message and console given (an instruction that finds a register
  // holding what it cannot work on stops the script with a ScriptError),
  // with no sanitizer report (an object's address in the message reads
  // "0x...").
  void expect_run_of_damaged(const std::vector<std::uint8_t>& image, const std::string& message,
                             const std::string& console) {
    EXPECT_TRUE(mruby_image_check(image.data(), image.size()));
    message_[0] = '\0';
    const Outcome o = run_bytes(image, 0);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(without_addresses(o.message), message);
    EXPECT_EQ(o.console, console);
  }

  char message_[kMrubyExceptionMsgSize] = {};
  ComParm parm_ = {0, -1, 0, 0, 0, 0, 0};
  char* saved_message_ = nullptr;
  ComParm* saved_parm_ = nullptr;
};

// The console of a run that ends on an uncaught exception.
constexpr const char* kScriptErrorBox = "scriptNo[5]\nmruby Script Error\n";

// A snippet run on task index 0 and what it must leave.
struct SnippetCase {
  const char* snippet;
  const char* message;
  const char* console;
  std::vector<std::string> calls;
};

TEST_F(MrubyRunner, SnippetsOnTaskZero) {
  const SnippetCase cases[] = {
      // An uncaught exception: the place it was raised and its inspect text,
      // the two-line box, no record.
      {"raise",
       "raise.rb:3: boom 42 (RuntimeError)\n",
       "scriptNo[5]\nmruby Script Error\n",
       {"f_printf"}},
      // Raised 60 calls deep: unpacking the backtrace makes objects enough
      // for the collector to run while the exception is out of mrb->exc.
      {"deep_raise",
       "deep_raise.rb:2: deep (RuntimeError)\n",
       "scriptNo[5]\nmruby Script Error\n",
       {"f_printf"}},
      // An exception that converts to a String (its to_str gives one) leaves
      // the message as it was; one whose to_str gives no String does not
      // convert and gives its place and inspect text.
      {"raise_to_str", "", "scriptNo[5]\nmruby Script Error\n", {"f_printf"}},
      {"raise_bad_to_str",
       "raise_bad_to_str.rb:7: does not convert (NumberError)\n",
       "scriptNo[5]\nmruby Script Error\n",
       {"f_printf"}},
      // Kernel#eval, class_eval and module_eval given a string, and every
      // way out of the interpreter are absent; instance_eval and the block
      // forms stay; p, print and puts write on the console.
      {"sandbox",
       "",
       "eval: NoMethodError\nKernel.eval: NoMethodError\ninstance_eval: 3\n"
       "class_eval: NotImplementedError\nmodule_eval: NotImplementedError\n"
       "class_eval block: String\nmodule_eval block: Kernel\nIO: false\n"
       "File: false\nopen: NoMethodError\nsystem: NoMethodError\n`: NotImplementedError\n"
       "[1, \"two\", :three]\nputs\n7\n",
       {"f_printf", "f_clock", "f_printf"}},
      // A long loop reads the clock as it runs.
      {"spin", "", "10000\n", {"f_clock", "f_printf"}},
      {"wrpapi",
       "",
       "3.14159265358979\nfalse\ntrue\n[33, 34]\n[1, 1, 0, 32768]\nfalse\n0\n",
       {"f_clock", "f_printf"}},
      // Handler registration without a pool: a bad kind (4), no pool (8), a
      // timer and a queued handler of a script TMScript.lst does not list
      // (5), nothing to remove (1).
      {"handlers", "", "4\n8\n5\n5\n1\n", {"f_clock", "f_printf"}},
  };
  for (const SnippetCase& c : cases) {
    SCOPED_TRACE(c.snippet);
    message_[0] = '\0';
    const Outcome o = run(c.snippet, 0);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.console, c.console);
    EXPECT_EQ(o.calls, c.calls);
    EXPECT_EQ(o.flags, 0);
    EXPECT_EQ(o.script_number, -1);
    EXPECT_EQ(ScriptType, 0);
  }
}

// A module for the runs whose ScriptAt row is read: Probe.mark says the
// script has begun; Probe.hold(v), one long call of a module method, says
// it is held and spins until the reader releases it; Probe.row(v) keeps the
// row as it stands at that moment. Each gives back its argument.
struct Probe {
  std::atomic<int> marks{0};
  std::atomic<bool> held{false};
  std::atomic<bool> released{false};
  ScriptAt row{-1, 0, 0};
};
Probe probe;

mrb_value probe_mark(mrb_state* /*mrb*/, mrb_value self) {
  probe.marks.fetch_add(1);
  return self;
}

mrb_value probe_hold(mrb_state* mrb, mrb_value /*self*/) {
  probe.held.store(true);
  while (!probe.released.load()) std::this_thread::yield();
  return mrb_get_arg1(mrb);
}

mrb_value probe_row(mrb_state* mrb, mrb_value /*self*/) {
  probe.row = QvScriptAt[0];
  return mrb_get_arg1(mrb);
}

class ScriptAtRow : public MrubyRunner {
 protected:
  void SetUp() override {
    MrubyRunner::SetUp();
    probe.marks.store(0);
    probe.held.store(false);
    probe.released.store(false);
    probe.row = ScriptAt{-1, 0, 0};
    mrb_state* mrb = script_mrb_state(0);
    RClass* module = mrb_define_module(mrb, "Probe");
    mrb_define_class_method(mrb, module, "mark", probe_mark, MRB_ARGS_NONE());
    mrb_define_class_method(mrb, module, "hold", probe_hold, MRB_ARGS_REQ(1));
    mrb_define_class_method(mrb, module, "row", probe_row, MRB_ARGS_REQ(1));
  }

  // Runs the snippet as script 1005 on task index 0 on a thread of its own,
  // as task 1 runs while the host reads; `ended` is set once the run is over.
  std::thread run_aside(const std::string& name) {
    ended_.store(false);
    return std::thread([this, image = snippet_image(name)] {
      run_mruby_image(script_mrb_state(0), 1005, image.data(), image.size(), 0);
      ended_.store(true);
    });
  }

  static ScriptAt read_row() {
    ScriptAt at{0, 0, 0};
    QvScriptAtRead(0, &at);
    return at;
  }

  std::atomic<bool> ended_{false};
};

// The row of a script that calls Probe.row, as it stands at the call: the
// line was resolved at the clock reads of the fetch hook, in the innermost
// call of the script's code (mruby's own methods written in Ruby have no
// lines: a long call of one names the line of the call).
TEST_F(ScriptAtRow, NamesTheLineTheScriptWasOnAtTheLastClockRead) {
  const struct {
    const char* snippet;
    std::vector<std::int32_t> lines;
  } cases[] = {{"row_loop", {3, 4}}, {"row_inside", {4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snippet);
    probe.row = ScriptAt{-1, 0, 0};
    const Outcome o = run(c.snippet, 0);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(probe.row.number, 1005);
    EXPECT_EQ(probe.row.kind, kScriptAtRuby);
    EXPECT_NE(std::find(c.lines.begin(), c.lines.end(), probe.row.position), c.lines.end())
        << probe.row.position;
    // After the run the row names no script.
    EXPECT_EQ(read_row().number, -1);
  }
}

// The host's reader, from another thread while the script sits inside one
// long call of a module method begun within its first fetches (no clock read
// has resolved a line): it names the script and the line of the call.
TEST_F(ScriptAtRow, ReaderNamesTheLineOfALongCallWhileTheScriptRuns) {
  std::thread task = run_aside("row_call");
  while (!probe.held.load()) std::this_thread::yield();
  const ScriptAt at = read_row();
  probe.released.store(true);
  task.join();
  EXPECT_EQ(at.number, 1005);
  EXPECT_EQ(at.kind, kScriptAtRuby);
  EXPECT_EQ(at.position, 3);
  EXPECT_EQ(read_row().number, -1);
  ScriptAt none{0, 0, 0};
  QvScriptAtRead(kScriptAtRows, &none);
  EXPECT_EQ(none.number, -1);
}

// The reader, called without a pause while the script makes code and the
// collector frees it, reads no code that is being freed (the sanitizer
// builds report any read of freed memory) and names the script throughout.
TEST_F(ScriptAtRow, ReaderReadsNoFreedCodeWhileTheScriptRuns) {
  std::thread task = run_aside("row_evals");
  while (probe.marks.load() == 0) std::this_thread::yield();
  int reads = 0;
  // The row named no Ruby script: the run is ending. The row is written
  // field by field, as the host reads it, so a read while the run puts the
  // outer row back may take the number before it and the kind after it.
  bool run_over = false;
  while (!ended_.load()) {
    const ScriptAt at = read_row();
    if (at.number == -1 || at.kind != kScriptAtRuby) {
      run_over = true;
      continue;
    }
    EXPECT_FALSE(run_over) << "the row named the script again after it named none";
    EXPECT_EQ(at.number, 1005);
    ++reads;
  }
  task.join();
  EXPECT_GT(reads, 100);
  EXPECT_EQ(probe.row.number, 1005);
}

// Opening a state registers the script modules' final hook, last, after
// mruby's own for its gems; Kernel#eval stays removed.
TEST_F(MrubyRunner, OpeningAStateRegistersTheModulesFinalHook) {
  mrb_state* mrb = script_mrb_state(0);
  ASSERT_GT(mrb->atexit_stack_len, 0);
  EXPECT_EQ(mrb->atexit_stack[mrb->atexit_stack_len - 1], &script_modules_final);
  EXPECT_FALSE(mrb_respond_to(mrb, mrb_obj_value(mrb->kernel_module), mrb_intern_lit(mrb, "eval")));
  EXPECT_FALSE(mrb_respond_to(mrb, mrb_top_self(mrb), mrb_intern_lit(mrb, "eval")));
}

// A run leaves nothing behind: after the first runs have sized the stack,
// a thousand more runs of a script (one that ends normally, one that
// raises) hold no more memory than before them.
TEST_F(MrubyRunner, RepeatedRunsHoldNoMoreMemory) {
  for (const char* name : {"wrpapi", "raise"}) {
    SCOPED_TRACE(name);
    mrb_state* mrb = script_mrb_state(0);
    for (int i = 0; i < 3; ++i) run(name, 0);
    const std::size_t before = script_mrb_memory_used(mrb);
    for (int i = 0; i < 1000; ++i) run(name, 0);
    EXPECT_EQ(script_mrb_memory_used(mrb), before);
  }
}

TEST_F(MrubyRunner, ErrorOnTaskOneIsRecordedNotShown) {
  ASSERT_EQ(script_state_open(1), 0);
  Outcome o = run("raise", 1);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.message, "raise.rb:3: boom 42 (RuntimeError)\n");
  EXPECT_EQ(o.console, "");
  EXPECT_EQ(o.flags, 0x8010);
  EXPECT_EQ(o.script_number, 5);

  // A record already there keeps its kind; the script number is the new one.
  parm_.flags = 0x800B;
  o = run("raise", 1, 1007);
  EXPECT_EQ(o.flags, 0x800B);
  EXPECT_EQ(o.script_number, 7);
}

// hog runs out in large strings, nest when not even one more object can be
// made: the error path needs no new memory, so both end in the record that
// stops the runtime, never in mruby's abort.
TEST_F(MrubyRunner, ScriptPastItsMemoryCapEndsAsOutOfMemory) {
  for (const char* name : {"hog", "nest"}) {
    SCOPED_TRACE(name);
    parm_ = {0, -1, 0, 0, 0, 0, 0};
    mrbMemoryCap = 4u << 20;
    ASSERT_EQ(script_state_open(0), 0);
    const Outcome o = run(name, 0);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.message, "Out of memory (NoMemoryError)\n");
    EXPECT_EQ(o.console, "scriptNo[5]\nmruby Script Error\n");
    EXPECT_EQ(o.flags, kComParmMrubyFatal);
    EXPECT_EQ(o.script_number, 5);
    if (std::string(name) == "hog") {
      EXPECT_LT(script_mrb_memory_used(script_mrb_state(0)), 1u << 20)
          << "what the script held is given back after its run";
    }

    // The interpreter itself goes on (the screen loop stops on the record).
    const Outcome next = run("spin", 0);
    EXPECT_EQ(next.console, "10000\n");
  }
}

// Raised from deep inside methods just under the cap, where the collector
// runs at nearly every allocation of the error path: the exception it works
// on stays alive, and the run ends as a script error, twenty times over. The
// message is the exception's own: its place and inspect text, or its class
// name where the room left is too small for the text.
TEST_F(MrubyRunner, ScriptRaisingNearItsMemoryCapEndsAsAScriptError) {
  mrbMemoryCap = 4u << 20;
  ASSERT_EQ(script_state_open(0), 0);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    parm_ = {0, -1, 0, 0, 0, 0, 0};
    const Outcome o = run("cap_raise", 0);
    EXPECT_TRUE(o.message == "cap_raise.rb:6: near the cap (RuntimeError)\n" ||
                o.message == "RuntimeError\n")
        << o.message;
    EXPECT_EQ(o.console, "scriptNo[5]\nmruby Script Error\n");
    EXPECT_EQ(o.flags, 0);
  }
}

// A method that holds a platform block when an mruby allocation raises
// gives the block back.
TEST_F(MrubyRunner, MethodsGiveBackTheirBlocksWhenTheirResultCannotBeMade) {
  mrbMemoryCap = 4u << 20;
  ASSERT_EQ(script_state_open(0), 0);
  const std::size_t heap = tovi_sim::heap_used();
  const Outcome o = run("starved", 0);
  EXPECT_EQ(o.message, "Out of memory (NoMemoryError)\n");
  EXPECT_NE(std::find(o.calls.begin(), o.calls.end(), "f_calloc"), o.calls.end());
  EXPECT_EQ(tovi_sim::heap_used(), heap);
}

TEST_F(MrubyRunner, StateThatCannotOpenWithinItsCapFails) {
  mrbMemoryCap = 4096;
  tovi_sim::console_clear();
  EXPECT_EQ(script_state_open(0), -1);
  EXPECT_EQ(script_mrb_state(0), nullptr);
  EXPECT_EQ(qvtest::console_printed(), "e_mrb_init debug 1-1 mrb_open error\n");
  EXPECT_EQ(run_mruby_script(1005, 0), -1);
}

// Caps from the bytes a fully set-up state holds down to a quarter of them:
// each state either opens whole or fails as one that cannot open (the line,
// no state); none ends the process, wherever in its set-up the cap is met.
TEST_F(MrubyRunner, StateThatRunsOutOfMemoryWhileItIsSetUpFails) {
  const std::size_t whole = script_mrb_memory_used(script_mrb_state(0));
  ASSERT_GT(whole, 0u);
  int failed = 0;
  for (std::size_t cap = whole; cap > whole / 4; cap -= whole / 64) {
    SCOPED_TRACE(cap);
    mrbMemoryCap = static_cast<std::uint32_t>(cap);
    tovi_sim::console_clear();
    const int r = script_state_open(0);
    if (r == 0) {
      EXPECT_NE(script_mrb_state(0), nullptr);
      continue;
    }
    ++failed;
    EXPECT_EQ(r, -1);
    EXPECT_EQ(script_mrb_state(0), nullptr);
    EXPECT_EQ(qvtest::console_printed(), "e_mrb_init debug 1-1 mrb_open error\n");
  }
  EXPECT_GT(failed, 0);
}

TEST_F(MrubyRunner, MissingImage) {
  // Task index 0: the box is filled while ScriptType is set, so nothing shows.
  tovi_sim::console_clear();
  script_number_set(1001, 0);
  EXPECT_EQ(run_mruby_script(1005, 0), -1);
  EXPECT_EQ(qvtest::console_printed(), "");
  EXPECT_EQ(ScriptType, 0);
  EXPECT_EQ(parm_.flags, 0);
  EXPECT_EQ(script_mrb_number(0), 1001) << "the number is put back after the run";

  // Task index 1: the record, kind 12.
  ASSERT_EQ(script_state_open(1), 0);
  EXPECT_EQ(run_mruby_script(1005, 1), -1);
  EXPECT_EQ(parm_.flags, 12);
  EXPECT_EQ(parm_.script_number, 5);
  // Task index 2 without its state: nothing runs.
  EXPECT_EQ(run_mruby_script(1005, 2), -1);
  // With it, only a script of the TMScript list runs (the list is empty here).
  parm_ = {0, -1, 0, 0, 0, 0, 0};
  ASSERT_EQ(script_state_open(2), 0);
  EXPECT_EQ(run_mruby_script(1005, 2), 0);
  EXPECT_EQ(parm_.flags, 0);
  EXPECT_EQ(parm_.script_number, -1);
}

TEST_F(MrubyRunner, DamagedImagesAreScriptErrors) {
  const std::vector<std::uint8_t> good = snippet_image("spin");
  ASSERT_GT(good.size(), 40u);
  std::vector<std::vector<std::uint8_t>> damaged = {
      {},                                 // nothing
      {good.begin(), good.begin() + 20},  // cut inside the header
      {good.begin(), good.end() - 10},    // cut before its end
  };
  std::vector<std::uint8_t> version = good;  // another image format
  version[5] ^= 0x01;
  damaged.push_back(version);
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    const Outcome o = run_bytes(damaged[i], 0);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.console, "scriptNo[5]\nmruby Script Error\n");
    EXPECT_EQ(o.flags, 0);
  }
  EXPECT_EQ(run_bytes(good, 0).console, "10000\n");
}

// Images of the right size whose insides mruby's loader would read past (or
// trust wrongly) are refused before it reads them, as a damaged image.
TEST_F(MrubyRunner, ImagesWithInconsistentInsidesAreRefused) {
  // sandbox: an IREP tree with children and rescue handlers, DBG and LVAR.
  const std::vector<std::uint8_t> good = snippet_image("sandbox");
  ASSERT_GT(good.size(), 1000u);
  const std::size_t irep = offset_of(good, "IREP");
  const std::size_t root = irep + 12;  // the root record
  const std::size_t debug = offset_of(good, "DBG");
  const std::size_t lvar = offset_of(good, "LVAR");
  const std::size_t end = offset_of(good, "END");
  // The root's line record: size, file count, then its first file: start,
  // name index, table length, table type and the packed table.
  const std::size_t debug_record = debug + 12 + ((good[debug + 10] << 8) | good[debug + 11]);
  const std::size_t packed_last =
      debug_record + 16 + ((good[debug_record + 14] << 8) | good[debug_record + 15]);

  const std::vector<ImageDamage> damages = {
      {"section size past the image", irep + 4, 0x0fffffff, 4},
      {"declared size inside the IREP section", 8, 100, 4},
      {"more locals than registers", root + 4, 6, 2},
      {"children count too large", root + 8, 200, 2},
      {"catch handler count too large", root + 10, 1, 2},
      {"iseq length past the section", root + 12, 0x10000, 4},
      {"pool string length past the end", offset_of(good, "eval") - 2, 0xfff0, 2},
      {"pool string without its terminator", offset_of(good, "eval") - 2, 3, 2},
      {"symbol length past the end", offset_of(good, "probe") - 2, 0xfff0, 2},
      {"line file name count too large", debug + 8, 0xffff, 2},
      {"line file name length past the end", debug + 10, 0xfff0, 2},
      {"line count past the end", debug_record + 12, 0xffffff, 4},
      {"line file index outside the names", debug_record + 10, 7, 2},
      {"first line file starting past 0", debug_record + 6, 1, 4},
      {"line table not packed", debug_record + 16, 0, 1},
      {"packed line table ending inside a number", packed_last, good[packed_last] | 0x80u, 1},
      {"local name count too large", lvar + 8, 0xffffff, 4},
      {"local name length past the end", lvar + 12, 0xfff0, 2},
      {"local index outside the names", end - 2, 0x7fff, 2},
  };
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> images;
  images.emplace_back("lvar_overrun.mrb",
                      file_bytes(std::string(QV_MRUBY_FIXTURE_DIR) + "/lvar_overrun.mrb"));
  for (const ImageDamage& d : damages) {
    std::vector<std::uint8_t> image = sized(good);
    put_be(image, d.at, d.value, d.width);
    images.emplace_back(d.what, image);
  }
  for (const std::size_t cut : {irep + 100, debug + 20, lvar + 10, end + 4}) {
    images.emplace_back("truncated at " + std::to_string(cut),
                        sized({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)}));
  }
  for (const auto& [what, image] : images) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(image.empty());
    expect_refused_image(image);
  }
  EXPECT_TRUE(mruby_image_check(good.data(), good.size()));
}

// The instruction sequence of the irep record at `record` of an image from
// our mrbc: where it starts, its length and where its catch handlers start.
struct IrepCode {
  std::size_t record;
  std::size_t iseq;
  std::uint32_t ilen;
  std::size_t handlers;
};

std::uint32_t get_be(const std::vector<std::uint8_t>& image, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | image.at(at + i);
  return value;
}

IrepCode irep_code(const std::vector<std::uint8_t>& image, std::size_t record) {
  const std::uint32_t ilen = get_be(image, record + 12, 4);
  return {record, record + 16, ilen, record + 16 + ilen};
}

// The record after `code`'s (its first child in the preorder of records).
IrepCode next_irep(const std::vector<std::uint8_t>& image, const IrepCode& code) {
  return irep_code(image, code.record + get_be(image, code.record, 4));
}

// Offset in the image of the first instruction of `code` with opcode `op`.
std::size_t insn_offset(const std::vector<std::uint8_t>& image, const IrepCode& code,
                        std::uint8_t op) {
  ImgCode decoding{};
  decoding.iseq = image.data() + code.iseq;
  decoding.ilen = code.ilen;
  ImgInsn insn{};
  for (std::uint32_t at = 0; at < code.ilen && img_decode(decoding, at, insn); at = insn.next) {
    if (insn.op == op) return code.iseq + at;
  }
  ADD_FAILURE() << "no opcode " << int{op};
  return 0;
}

// The image of operands.rb: a root record with a rescue handler (6
// registers, 2 pool entries, a float and "none", 3 symbols, 1 child) and the
// method pick (7 registers, an optional argument).
struct OperandsImage {
  std::vector<std::uint8_t> image = snippet_image("operands");
  IrepCode root = irep_code(image, offset_of(image, "IREP") + 12);
  IrepCode pick = next_irep(image, root);

  // Offset of byte `operand` of the first `op` of `code`.
  std::size_t at(const IrepCode& code, std::uint8_t op, std::size_t operand) const {
    return insn_offset(image, code, op) + operand;
  }
};

// Images whose layout is intact but whose instructions reach outside their
// frame, tables or sequence are refused before anything runs, as a damaged
// layout is; before the check one wrong jump took the runtime down.
TEST_F(MrubyRunner, ImagesWithDamagedInstructionsAreRefused) {
  const OperandsImage ops;
  const auto& [good, root, pick] = ops;
  const std::vector<ImageDamage> damages = {
      {"jump into an instruction", ops.at(root, OP_JMP, 1), 0x0018, 2},
      {"jump past the sequence", ops.at(root, OP_JMP, 1), 0x7fff, 2},
      {"jump before the sequence", ops.at(root, OP_JMP, 1), 0xff00, 2},
      {"conditional jump into an instruction", ops.at(root, OP_JMPIF, 2), 0x0004, 2},
      {"register source past the frame", ops.at(root, OP_MOVE, 2), 6, 1},
      {"register target past the frame", ops.at(root, OP_LOADL, 1), 6, 1},
      {"arguments of a call past the frame", ops.at(root, OP_SSEND, 3), 3, 1},
      {"keyword arguments of a call past the frame", ops.at(root, OP_SSEND, 3), 0x12, 1},
      {"operator call slots past the frame", ops.at(root, OP_EQ, 1), 4, 1},
      {"comparison in a method past its frame", ops.at(pick, OP_GT, 1), 5, 1},
      {"arguments of a method past its frame", ops.at(pick, OP_ENTER, 1), 0x14, 1},
      {"optional arguments without their jumps", ops.at(pick, OP_ENTER, 1), 0x0460, 2},
      {"pool index past the pool", ops.at(root, OP_LOADL, 2), 2, 1},
      {"string from a number of the pool", ops.at(root, OP_STRING, 2), 0, 1},
      {"symbol index of a call past the symbols", ops.at(root, OP_SSEND, 2), 3, 1},
      {"symbol index of a constant past the symbols", ops.at(root, OP_GETCONST, 2), 0xff, 1},
      {"child index past the children", ops.at(root, OP_METHOD, 2), 1, 1},
      {"unknown opcode", ops.at(root, OP_STOP, 0), OP_STOP + 1, 1},
      {"the last instruction falling through", ops.at(root, OP_STOP, 0), OP_NOP, 1},
      {"the sequence ending inside an instruction", ops.at(root, OP_STOP, 0), OP_EXT1, 1},
      {"a prefix before a prefix", ops.at(root, OP_LOADI_3, 0), OP_EXT1 << 8 | OP_EXT2, 2},
      {"a debug instruction", ops.at(root, OP_SSEND, 0), OP_DEBUG, 1},
      // The handler's OP_EXCEPT made OP_LOADT: the handler goes on at no
      // OP_EXCEPT.
      {"a value raised that is no exception", ops.at(root, OP_EXCEPT, 0), OP_LOADT, 1},
      {"catch handler range from inside an instruction", root.handlers + 1, 9, 4},
      {"catch handler range ending inside an instruction", root.handlers + 5, 18, 4},
      {"catch handler target inside an instruction", root.handlers + 9, 21, 4},
      {"a catch handler going on at no OP_EXCEPT", root.handlers + 9, 22, 4},
  };
  for (const ImageDamage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<std::uint8_t> image = good;
    put_be(image, d.at, d.value, d.width);
    ASSERT_NE(image, good);
    expect_refused_image(image);
  }
  EXPECT_TRUE(mruby_image_check(good.data(), good.size()));
  EXPECT_EQ(run_bytes(good, 0).console, "");
}

// Damaged instructions whose operands stay inside the frame and the tables
// pass the check, whatever their registers hold: each run stops on the
// instruction that cannot work on what it finds (a ScriptError) or runs on
// with wrong values, and the runtime goes on.
TEST_F(MrubyRunner, DamagedRegisterContentsStopTheScriptAtRunTime) {
  const OperandsImage ops;
  const auto& [good, root, pick] = ops;
  const struct {
    ImageDamage damage;
    const char* message;
    const char* console;
  } cases[] = {
      {{"a method defined on a value that is no class", ops.at(root, OP_TCLASS, 0), OP_LOADNIL, 1},
       "operands.rb:4: invalid bytecode: OP_DEF without a class or module (ScriptError)\n",
       kScriptErrorBox},
      {{"a method defined from a value that is no procedure", ops.at(root, OP_METHOD, 0),
        OP_LOADSYM, 1},
       "operands.rb:4: invalid bytecode: OP_DEF without a procedure (ScriptError)\n",
       kScriptErrorBox},
      {{"a method's procedure left as a call's argument", ops.at(root, OP_LOADI_3, 1), 5, 1},
       "operands.rb:5: undefined method '>' (NoMethodError)\n",
       kScriptErrorBox},
      {{"a register the callee's frame overlaid, read after the call", ops.at(root, OP_MOVE, 2), 4,
        1},
       "",
       ""},
      {{"a register no path into the method wrote", ops.at(pick, OP_MOVE, 2), 6, 1},
       "operands.rb:5: undefined method '>' (NoMethodError)\n",
       kScriptErrorBox},
      {{"a call whose frame starts on a local", ops.at(root, OP_SSEND, 1), 1, 1},
       "operands.rb:5: undefined method '>' (NoMethodError)\n",
       kScriptErrorBox},
      {{"what a handler took put into a local", ops.at(root, OP_EXCEPT, 1), 1, 1}, "", ""},
      {{"OP_EXCEPT where no handler goes on", ops.at(root, OP_LOADI_3, 0), OP_EXCEPT, 1},
       "operands.rb:5: undefined method '>' (NoMethodError)\n",
       kScriptErrorBox},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage.what);
    std::vector<std::uint8_t> image = good;
    put_be(image, c.damage.at, c.damage.value, c.damage.width);
    ASSERT_NE(image, good);
    expect_run_of_damaged(image, c.message, c.console);
  }
}

// The first instruction of `code` with opcode `op` and its operands.
ImgInsn insn_at(const std::vector<std::uint8_t>& image, const IrepCode& code, std::uint8_t op) {
  const std::size_t at = insn_offset(image, code, op);
  ImgCode decoding{};
  decoding.iseq = image.data() + code.iseq;
  decoding.ilen = code.ilen;
  ImgInsn insn{};
  EXPECT_TRUE(img_decode(decoding, static_cast<std::uint32_t>(at - code.iseq), insn));
  return insn;
}

// Single bytes that put a value mruby keeps for itself, or a register the
// frame never wrote, where an instruction takes a script's value: each image
// ran into a NULL class before the VM checked what it finds; now each runs
// to its end or stops on a script error. A class body run as a method does
// not begin with OP_ENTER and stays refused.
TEST_F(MrubyRunner, KeptAndUnwrittenValuesOutOfPlaceStopSafely) {
  // The ensure handler of g holds the return it was entered with (a break
  // object) in the register of its OP_EXCEPT; copied into the argument of
  // String#+ (MOVE R7 R1 made MOVE R7 R5) it crashed there.
  const std::vector<std::uint8_t> ensure = snippet_image("ensure_add");
  ASSERT_FALSE(ensure.empty());
  const IrepCode g = next_irep(ensure, irep_code(ensure, offset_of(ensure, "IREP") + 12));
  std::vector<std::uint8_t> image = ensure;
  image.at(insn_offset(ensure, g, OP_MOVE) + 2) =
      static_cast<std::uint8_t>(insn_at(ensure, g, OP_EXCEPT).a);
  expect_run_of_damaged(image,
                        "ensure_add.rb:7: Object cannot be converted to String (TypeError)\n",
                        kScriptErrorBox);
  EXPECT_EQ(run_bytes(ensure, 0).console, "1\n");

  // The class body of NumberError runs in the registers from R1 up and
  // leaves the procedure of to_str in R3 (the VM's method is a copy of it);
  // STRING R3 made SETGV R3 leaves it there as the message of the exception
  // raised, whose inspect on the error path crashed.
  const std::vector<std::uint8_t> raise = snippet_image("raise_bad_to_str");
  ASSERT_FALSE(raise.empty());
  const IrepCode top = irep_code(raise, offset_of(raise, "IREP") + 12);
  image = raise;
  image.at(insn_offset(raise, top, OP_STRING)) = OP_SETGV;
  expect_run_of_damaged(image, "raise_bad_to_str.rb:7: #<Proc:0x...> (NumberError)\n",
                        kScriptErrorBox);

  // The same class body run as a method (OP_EXEC made OP_METHOD): a method
  // begins with OP_ENTER.
  image = raise;
  image.at(insn_offset(raise, top, OP_EXEC)) = OP_METHOD;
  expect_refused_image(image);

  // span's first table entry jumped over the initializers to the body: the
  // block it makes there reads in `step` whatever the caller left past its
  // arguments.
  const std::vector<std::uint8_t> constructs = snippet_image("constructs");
  ASSERT_FALSE(constructs.empty());
  IrepCode span = irep_code(constructs, offset_of(constructs, "IREP") + 12);
  for (int i = 0; i < 3; ++i) span = next_irep(constructs, span);
  const std::size_t first = insn_offset(constructs, span, OP_JMP);
  const std::uint32_t body = static_cast<std::uint32_t>(first + 9 - span.iseq) +
                             static_cast<std::int16_t>(get_be(constructs, first + 7, 2));
  image = constructs;
  put_be(image, first + 1, body - static_cast<std::uint32_t>(first + 3 - span.iseq), 2);
  expect_run_of_damaged(image, "", "4\nvalue ?\n42\n[1, nil, 3]\n[1, 4, 3]\n");
}

// The instructions that rely on what a register holds, each pointed at a
// register holding something else by one damaged operand: each stops the
// script on a ScriptError naming the instruction.
TEST_F(MrubyRunner, VmChecksWhatItsInstructionsRelyOn) {
  const std::vector<std::uint8_t> guards = snippet_image("guards");
  ASSERT_FALSE(guards.empty());
  const IrepCode top = irep_code(guards, offset_of(guards, "IREP") + 12);
  const auto at = [&](std::uint8_t op, std::size_t operand) {
    return insn_offset(guards, top, op) + operand;
  };
  // R1 holds the Integer n (7).
  const struct {
    ImageDamage damage;
    const char* message;
  } cases[] = {
      {{"OP_ARYCAT on an Integer", at(OP_ARYCAT, 1), 1, 1},
       "guards.rb:6: invalid bytecode: OP_ARYCAT without an array (ScriptError)\n"},
      {{"OP_ARYPUSH on an Integer", at(OP_ARYPUSH, 1), 1, 1},
       "guards.rb:6: invalid bytecode: OP_ARYPUSH without an array (ScriptError)\n"},
      {{"OP_STRCAT on an Integer", at(OP_STRCAT, 1), 1, 1},
       "guards.rb:7: invalid bytecode: OP_STRCAT without a string (ScriptError)\n"},
      {{"OP_INTERN of an Integer", at(OP_INTERN, 1), 1, 1},
       "guards.rb:8: invalid bytecode: OP_INTERN without a string (ScriptError)\n"},
      {{"OP_DEF into an Integer", at(OP_DEF, 1), 1, 1},
       "guards.rb:10: invalid bytecode: OP_DEF without a class or module (ScriptError)\n"},
      // The procedure made one register further: OP_DEF finds an array.
      {{"OP_DEF of an array", at(OP_METHOD, 1), insn_at(guards, top, OP_METHOD).a + 1, 1},
       "guards.rb:10: invalid bytecode: OP_DEF without a procedure (ScriptError)\n"},
      {{"OP_EXEC of an Integer", at(OP_EXEC, 1), 1, 1},
       "guards.rb:11: invalid bytecode: OP_EXEC without a class or module (ScriptError)\n"},
      // The call's receiver moved to R0: its packed arguments are then R1.
      {{"a call whose packed arguments are no array", at(OP_SSEND, 1), 0, 1},
       "guards.rb:14: invalid bytecode: OP_SEND without its packed arguments (ScriptError)\n"},
      {{"OP_RAISEIF of an Integer", at(OP_RAISEIF, 1), 1, 1},
       "guards.rb:18: invalid bytecode: OP_RAISEIF without an exception (ScriptError)\n"},
      {{"OP_CALL outside a procedure", at(OP_LOADI_7, 0), OP_CALL << 8 | OP_NOP, 2},
       "guards.rb:3: invalid bytecode: OP_CALL without a procedure (ScriptError)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage.what);
    std::vector<std::uint8_t> image = guards;
    put_be(image, c.damage.at, c.damage.value, c.damage.width);
    ASSERT_NE(image, guards);
    expect_run_of_damaged(image, c.message, kScriptErrorBox);
  }
  EXPECT_EQ(run_bytes(guards, 0).console, "[[1, 2, 7], \"7x\", :k7, 1, [2], 4, 3, 8, 8]\n");

  // A block of 31 parameters whose redo jumps back to its OP_ENTER: the
  // count of the arguments it set (31, kept in four bits as 15) says they
  // are packed in R1, which holds 1.
  const std::vector<std::uint8_t> redo = snippet_image("redo_params");
  ASSERT_FALSE(redo.empty());
  const IrepCode block = next_irep(redo, irep_code(redo, offset_of(redo, "IREP") + 12));
  const std::size_t jump = insn_offset(redo, block, OP_JMPUW);
  std::vector<std::uint8_t> image = redo;
  put_be(image, jump + 1,
         static_cast<std::uint32_t>(-static_cast<std::int32_t>(jump + 3 - block.iseq)), 2);
  expect_run_of_damaged(
      image,
      "redo_params.rb:5: invalid bytecode: OP_ENTER without its packed arguments (ScriptError)\n",
      kScriptErrorBox);

  // The break objects the ensure handlers of leave (a return) and stop (a
  // break out of a loop) took are left in the registers of the top-level
  // record past its call of each; raised there by OP_RAISEIF, the return
  // would pop the outermost frame and the jump would go on at an offset of
  // the other record.
  const std::vector<std::uint8_t> ensure = snippet_image("ensure_break");
  ASSERT_FALSE(ensure.empty());
  const IrepCode main = irep_code(ensure, offset_of(ensure, "IREP") + 12);
  std::vector<std::uint8_t> stale = ensure;
  // SSEND R4 :stop becomes RAISEIF R8 and two NOPs.
  const std::size_t call_of_stop = insn_offset(ensure, main, OP_SSEND) + 7;
  put_be(stale, call_of_stop, OP_RAISEIF << 24 | 8 << 16 | OP_NOP << 8 | OP_NOP, 4);
  expect_run_of_damaged(stale,
                        "ensure_break.rb:20: invalid bytecode: OP_RAISEIF without the break object "
                        "of its frame (ScriptError)\n",
                        kScriptErrorBox);
  stale = ensure;
  // LOADNIL R3 becomes RAISEIF R7.
  put_be(stale, insn_offset(ensure, main, OP_LOADNIL), OP_RAISEIF << 8 | 7, 2);
  expect_run_of_damaged(stale,
                        "ensure_break.rb:21: invalid bytecode: OP_RAISEIF without the break object "
                        "of its frame (ScriptError)\n",
                        kScriptErrorBox);
  EXPECT_EQ(run_bytes(ensure, 0).console, "[5, 6, nil, 2]\n");
}

// A symbol stored as the null symbol, which mruby's loader takes as symbol 0.
std::vector<std::uint8_t> with_null_symbol(const std::vector<std::uint8_t>& image,
                                           const std::string& name) {
  const std::size_t irep = offset_of(image, "IREP");
  const std::size_t record = irep + 12;
  std::string stored = "xx" + name;
  stored.push_back('\0');
  stored[0] = static_cast<char>(name.size() >> 8);
  stored[1] = static_cast<char>(name.size() & 0xff);
  const auto at = std::search(image.begin() + static_cast<std::ptrdiff_t>(record), image.end(),
                              stored.begin(), stored.end());
  EXPECT_NE(at, image.end()) << name;
  std::vector<std::uint8_t> damaged(image.begin(), at);
  damaged.push_back(0xff);
  damaged.push_back(0xff);
  damaged.insert(damaged.end(), at + static_cast<std::ptrdiff_t>(stored.size()), image.end());
  const std::uint32_t shorter = static_cast<std::uint32_t>(stored.size() - 2);
  put_be(damaged, record, get_be(image, record, 4) - shorter, 4);
  put_be(damaged, irep + 4, get_be(image, irep + 4, 4) - shorter, 4);
  put_be(damaged, 8, get_be(image, 8, 4) - shorter, 4);
  return damaged;
}

// The null symbol is no name our mrbc writes: the VM would look a method up
// by it and print it as NULL.
TEST_F(MrubyRunner, NullSymbolsAreRefused) {
  const std::vector<std::uint8_t> good = snippet_image("ensure_add");
  ASSERT_FALSE(good.empty());
  expect_refused_image(with_null_symbol(good, "p"));
}

// Constructs of valid scripts that mrbc writes in ways the check must know
// (a singleton method in a class, rescue modifiers inside an interpolation
// and inside an ensure clause, defaults reading earlier arguments) run.
TEST_F(MrubyRunner, ConstructsOfValidScriptsRun) {
  const Outcome o = run("constructs", 0);
  EXPECT_EQ(o.message, "");
  EXPECT_EQ(o.console, "4\nvalue ?\n42\n[1, 1, 0]\n[1, 4, 3]\n");
  EXPECT_EQ(o.flags, 0);
}

// The procedure of `def self.twice` lies in the class body's frame as our
// mrbc writes it; mruby's own mrbc wrote it one register past the frame, where
// a collection while OP_DEF copies it cleared it (the GC-stress build read a
// wild procedure there). An image written so, its frame one register
// shorter, defines the method as well.
TEST_F(MrubyRunner, SingletonMethodProcedurePastTheFrameIsDefined) {
  std::vector<std::uint8_t> image = snippet_image("constructs");
  ASSERT_FALSE(image.empty());
  const IrepCode root = irep_code(image, offset_of(image, "IREP") + 12);
  const IrepCode helper = next_irep(image, root);
  const ImgInsn def = insn_at(image, helper, OP_DEF);
  const std::size_t nregs_at = helper.record + 6;
  const std::uint32_t nregs = get_be(image, nregs_at, 2);
  EXPECT_LT(def.a + 1, nregs) << "the procedure's register counts in the frame";
  put_be(image, nregs_at, def.a + 1, 2);
  ASSERT_TRUE(mruby_image_check(image.data(), image.size()));
  const Outcome o = run_bytes(image, 0);
  EXPECT_EQ(o.message, "");
  EXPECT_EQ(o.console, "4\nvalue ?\n42\n[1, 1, 0]\n[1, 4, 3]\n");
}

// Valid scripts that mruby 3.1 ran wrong as its Debian source has them, each
// with what Ruby prints for it: in-place arithmetic on locals that hold
// objects with Ruby operators (the operator's call was set up over the
// locals after it), redo in blocks (which took the parameters for a fresh
// call's arguments: past 15 parameters a wild pointer) and retry in a method
// of many parameters, a break out of a loop that ends a begin body (its
// ensure clause ran twice), block_given? and keyword arguments in methods of
// keyword parameters or of 15 and more parameters (looked for among the
// arguments), a return from a block at the top level (a LocalJumpError) and
// a return at the top level through an ensure clause (which left the break
// object the clause was left through pending, an error box), an array or
// hash shown twice beside itself (shown as recursion the second time), and
// endless methods without parentheses, which kept no register for their block
// (super passed a temporary as the block, yield and block_given? read one), a
// bare super in a method of named keywords (which it dropped) or whose rest
// parameter was set to another value (dropped too), a multiple assignment of
// literals used as a value (its value read registers the assignments had
// taken over), `recv&.attr += v` on nil (which called + on nil), and super
// in a block of a method without parameters, which took the method's block
// from the method's running frame (none once the method had returned, and
// another call's while the method ran again).
TEST_F(MrubyRunner, ScriptsPrintWhatRubyPrints) {
  const struct {
    const char* snippet;
    const char* console;
  } cases[] = {
      {"inplace_operator",
       "[#<Num 2>, 1, 2, 3, 4, 5, 6]\nxyz\nacc 4\n"
       "[[#<Num 11>, 1, #<Num 10>], [#<Num 12>, 2, #<Num 10>]]\n"},
      {"redo_params", "[1, 31, 2]\n[1, 19, 3]\n[[1, [2, 3]]]\n[[1, 8, 10]]\n[1, 36, 3]\n"},
      {"block_return", "ensure of leave\ninner ensure\nouter ensure\n[5, 6, 8]\n"},
      {"ensure_loop_break", "[1, 11, [1, 2, :loop, :ensure]]\n"},
      {"block_given",
       "[false, false, true, true, false, false, true]\n"
       "[[1, 15, 0, false], [1, 15, 5, false], [1, 15, 6, true]]\n"
       "[[1, 16, false, [false]], [1, 16, true, [true]]]\n"
       "[[16, 0, false], [16, 7, false], [16, 8, true]]\n"},
      {"top_return",
       "block 1\nblock 2\nensure of through\nensure of the block\nensure of the top level\n"},
      {"top_return_ensure", "body\nensure\n"},
      // Constructs a check that predicted the VM's flow refused.
      {"handler_locals", "[3, 23, 2, 106, 5, 1117]\n"},
      // An array or hash shown twice without recursion (mruby marked the
      // second as recursion).
      {"inspect_shared",
       "[[1], [1]]\n[{1=>2}, {1=>2}]\n{:a=>{1=>2}, :b=>[{1=>2}, [1]]}\n[1, [...]]\n"
       "[[1, [...]], [1, [...]]]\n{:x=>{...}}\n[{:x=>{...}}, {:x=>{...}}]\n"
       "[[[1], {1=>2}], [[1], {1=>2}], [[[1], {1=>2}]]]\n"},
      {"endless_def_block",
       "(a)+b\n[[[], 3]]\n[[[], :none]]\nmade twice\n[1, 2]\nfalse\ntrue\n\"48\"\n"},
      {"zsuper_args",
       "[[1], {:z=>3, :k=>2}, nil]\n"
       "[[1], {:k=>1}, nil]\n"
       "[[1], {:k=>1}, :blk]\n"
       "[:n, [4], {:k=>10}]\n"
       "[:m2, [1, 2], {:j=>3}]\n"
       "[[1, 3], {}, nil]\n"
       "[:n, [5], {}]\n"
       "[:m2, [7, 8], {:k=>4}]\n"},
      {"masgn_value",
       "[5]\n"
       "[5, 6]\n"
       "5\n"
       "6\n"
       "[1, 2, 3, 4]\n"
       "1\n"
       "[2, 3]\n"
       "4\n"
       "9\n"},
      {"safe_nav_assign",
       "nil\n"
       "3\n"
       "nil\n"
       "4\n"
       "nil\n"
       "3\n"
       "nil\n"
       "[nil, -1]\n"},
      {"super_kept_block",
       "[[], :kept]\n"
       "[[1, 2], :args]\n"
       "[[], :nested]\n"
       "[[], :first]\n"
       "[[], :running]\n"
       "[[7], :param]\n"
       "[[], :none]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snippet);
    message_[0] = '\0';
    const Outcome o = run(c.snippet, 0);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.console, c.console);
  }
}

// Ruby snippets that rescue NoMemoryError and make the step again, each run on
// a fresh state with the n-th request for more memory of its run refused, for
// n = 1, 2, ... past the run's last request: refused once (mruby collects and
// is given the block) and refused with the request mruby makes again after
// its collection (mruby raises). Every run prints what the run with memory
// enough prints, or ends as out of memory having printed nothing (a refusal
// outside the snippet's rescue clauses, as while its image is loaded). mruby
// made the block for the locals a block captured only as their frame ended:
// after it had popped the frame, so the collection cleared them or freed the
// environment it was copying (a crash), and where the block was refused the
// procedures, blocks and methods the method had saved read a null stack (after
// every rescued NoMemoryError refused_saved.rb calls each of them); it let go of a value broken out of a block through an ensure clause
// before it popped the frames the value left; a class's method table took its
// larger size before the larger block was there; a hash of 16 pairs whose
// table could not be made went on as an array hash past its array's end; and
// the GC arena took its larger capacity before its larger block was there,
// so the protects of the join made again wrote past the arena it had; and a
// hash keyed by arrays indexed its table while calling the keys' hash, so a
// refusal there left the pairs not yet indexed reading nil and the pair set
// again in twice, and so did Hash#rehash, which emptied the index first.
TEST_F(MrubyRunner, SnippetsPrintTheSameWhereverMemoryIsRefused) {
  for (const char* name :
       {"refused_captures", "refused_tables", "refused_arena", "refused_saved", "refused_break",
        "refused_array_keys", "refused_rehash"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(script_state_open(0), 0);
    const Outcome whole = run(name, 0);
    ASSERT_EQ(whole.message, "");
    ASSERT_FALSE(whole.console.empty());
    ASSERT_EQ(script_state_open(0), 0);
    const std::uint64_t before = script_mrb_growth_count();
    run(name, 0);
    const std::uint64_t requests = script_mrb_growth_count() - before;
    ASSERT_GT(requests, 20u);
    for (const bool and_its_retry : {false, true}) {
      for (std::uint64_t n = 1; n <= requests + 1; ++n) {
        SCOPED_TRACE(testing::Message() << "request " << n << (and_its_retry ? " and its retry" : ""));
        ASSERT_EQ(script_state_open(0), 0);
        message_[0] = '\0';
        parm_ = {0, -1, 0, 0, 0, 0, 0};
        script_mrb_refuse_growth(n, and_its_retry);
        const Outcome o = run(name, 0);
        script_mrb_refuse_growth(0, false);
        if (o.console == whole.console && o.message.empty()) continue;
        EXPECT_EQ(o.console, kScriptErrorBox);
        EXPECT_EQ(o.message, "Out of memory (NoMemoryError)\n");
        if (HasFailure()) return;
      }
    }
  }
}

// Values broken out of blocks, to the C method that called the block and
// through the ensure clauses of the methods the break leaves, are the values
// the blocks made: the GC-stress build collects at the making of each break
// object, where mruby held the value only in the frame it had popped.
TEST_F(MrubyRunner, ValuesBrokenOutOfBlocksAreTheValuesMade) {
  const Outcome o = run("refused_break", 0);
  EXPECT_EQ(o.message, "");
  EXPECT_EQ(o.console, "84 []\n");
}

// A run under the debugger gives nil as its value, so the error path first
// tries to convert nil: the script's own NilClass#to_str runs, making
// strings, while the pending exception is out of mrb->exc and only the arena
// holds it; it gives no String, and the message is made from the exception.
// Each request for more memory of the run is refused once, so mruby collects
// at each of them, those of the to_str among them: an exception the arena
// did not hold would be freed there, and its place taken by an object made
// after it (the message would be that object's inspect text).
TEST_F(MrubyRunner, ExceptionSetAsideWhileTheErrorPathRunsRubyStaysAlive) {
  const auto armed_run = [&](std::uint64_t refused) {
    EXPECT_EQ(script_state_open(0), 0);
    script_state_buffer(1005, 0)[0] |= kDebugArmed;
    message_[0] = '\0';
    script_mrb_refuse_growth(refused, false);
    const Outcome o = run("raise_nil_to_str", 0);
    script_mrb_refuse_growth(0, false);
    return o;
  };
  const std::uint64_t before = script_mrb_growth_count();
  const Outcome whole = armed_run(0);
  const std::uint64_t requests = script_mrb_growth_count() - before;
  ASSERT_EQ(whole.message, "raise_nil_to_str.rb:12: raised under the debugger (RuntimeError)\n");
  ASSERT_EQ(whole.console, kScriptErrorBox);
  ASSERT_GT(requests, 40u);
  for (std::uint64_t n = 1; n <= requests; ++n) {
    SCOPED_TRACE(testing::Message() << "request " << n << " refused once");
    const Outcome o = armed_run(n);
    EXPECT_EQ(o.message, whole.message);
    EXPECT_EQ(o.console, kScriptErrorBox);
    EXPECT_EQ(o.flags, 0);
    if (HasFailure()) return;
  }
}

// The error path names an exception whose inspect fails by its class: a
// class without a name as mruby names it, a value mruby keeps without a class
// (for which mrb_obj_classname gives null) by a text of its own.
TEST_F(MrubyRunner, ClassNamesOfNamelessValues) {
  const Outcome o = run("raise_nameless", 0);
  EXPECT_EQ(without_addresses(o.message), "#<Class:0x...>\n");
  EXPECT_EQ(o.console, kScriptErrorBox);
  mrb_state* mrb = script_mrb_state(0);
  RBasic* classless = mrb_obj_alloc(mrb, MRB_TT_OBJECT, nullptr);
  EXPECT_STREQ(script_class_name(mrb, mrb_obj_value(classless)), "#<no class>");
  EXPECT_STREQ(script_class_name(mrb, mrb_fixnum_value(3)), "Integer");
}

// Every image our mrbc wrote for the tests, the demo, the scenarios and the
// benchmarks passes the check, with and without the sized header it already
// has.
TEST(MrubyImageCheck, AcceptsEveryImageOfOurMrbc) {
  int images = 0;
  for (const char* folder : {QV_SNIPPET_DIR, QV_ACCEPTED_IMAGE_DIR}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::vector<std::uint8_t> image = file_bytes(entry.path().string());
      SCOPED_TRACE(entry.path().string());
      EXPECT_TRUE(mruby_image_check(image.data(), image.size()));
      // Bytes after the declared size are not part of the image.
      std::vector<std::uint8_t> longer = image;
      longer.resize(image.size() + 16, 0xff);
      EXPECT_TRUE(mruby_image_check(longer.data(), longer.size()));
      ++images;
    }
  }
  EXPECT_GE(images, 40);
}

// Every Ruby file of mruby's own test suite (test/t/ and the gems' test/
// folders), compiled by our mrbc with line information, passes the check:
// the suite writes every construct of the language.
TEST(MrubyImageCheck, AcceptsMrubysOwnTestSuite) {
  int images = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QV_SUITE_IMAGE_DIR)) {
    const std::vector<std::uint8_t> image = file_bytes(entry.path().string());
    SCOPED_TRACE(entry.path().string());
    EXPECT_TRUE(mruby_image_check(image.data(), image.size()));
    ++images;
  }
  std::printf("mruby's test suite: %d images checked\n", images);
  EXPECT_GE(images, 90);
}

// A Ruby run empties the string slots as a bytecode run does: a handle left
// by an earlier run is no result of this one.
TEST_F(MrubyRunner, StringSlotsAreClearedBeforeARun) {
  ScriptWork work{};
  script_work_set(&work, 0);
  script_strings_alloc();
  script_string_set(0, "stale");
  work.str_results[0] = script_string_handle(0);
  script_result_value = script_string_handle(0);
  run("spin", 0);
  EXPECT_EQ(script_result_value, 0.0);
  EXPECT_EQ(work.str_results[0], 0);
  EXPECT_STREQ(script_text_of_handle(script_string_handle(0)), "");
  script_work_set(nullptr, 0);
}

TEST_F(MrubyRunner, StatesAndBuffersByTaskIndex) {
  ASSERT_EQ(script_state_open(1), 0);
  EXPECT_EQ(script_state_index(script_mrb_state(0)), 0);
  EXPECT_EQ(script_state_index(script_mrb_state(1)), 1);
  EXPECT_EQ(script_state_index(nullptr), 2);
  EXPECT_NE(script_state_buffer(5, 0), nullptr);
  EXPECT_NE(script_state_buffer(5, 0), script_state_buffer(1005, 0));
  EXPECT_EQ(script_state_buffer(1005, 0)[kScriptStateSize - 1], 0);
  EXPECT_EQ(script_number_set(-1, 0), -1);
  EXPECT_EQ(script_number_set(1003, 0), 0);
  EXPECT_EQ(script_mrb_number(0), 1003);

  // Reopening a slot replaces its state.
  ASSERT_EQ(script_state_open(0), 0);
  EXPECT_NE(script_mrb_state(0), nullptr);
  EXPECT_EQ(run("spin", 0).console, "10000\n");
}

// ---- the script API error record ----

mrb_value test_alloc(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  void* block = script_api_alloc(mrb, n);
  if (block == nullptr) return mrb_nil_value();
  const bool zeroed = static_cast<const char*>(block)[n] == 0;
  mrb_free(mrb, block);
  return mrb_bool_value(zeroed);
}

mrb_value api_method(mrb_state*, mrb_value) { return mrb_nil_value(); }

TEST_F(MrubyRunner, ApiAllocationRefusedPastTheCapRaisesRuntimeError) {
  mrbMemoryCap = 4u << 20;
  ASSERT_EQ(script_state_open(0), 0);
  mrb_state* mrb = script_mrb_state(0);
  RClass* test = mrb_define_module(mrb, "QvTest");
  mrb_define_class_method(mrb, test, "alloc", test_alloc, MRB_ARGS_REQ(1));
  const Outcome o = run("alloc", 0);
  EXPECT_EQ(o.console, "nil\ntrue\n\"malloc error\"\ntrue\n");
  EXPECT_EQ(o.message, "");
  EXPECT_EQ(o.flags, 0);
}

class ScriptApiRecord : public MrubyRunner {
 protected:
  void SetUp() override {
    MrubyRunner::SetUp();
    ASSERT_EQ(script_state_open(1), 0);
    script_number_set(1009, 1);
  }
  mrb_state* first() { return script_mrb_state(0); }
  mrb_state* second() { return script_mrb_state(1); }
};

TEST_F(ScriptApiRecord, OnlyTheSecondInterpreterRecords) {
  script_api_error_detail(first(), api_method, 5, 0);
  script_api_error_detail_always(first(), api_method, 0, 0);
  script_api_error_save(first());
  script_api_error_set(first(), "x", nullptr);
  EXPECT_EQ(parm_.flags, 0);
  EXPECT_EQ(parm_.script_number, -1);

  script_api_error_detail(second(), api_method, 0, 0);
  EXPECT_EQ(parm_.flags, 0) << "a zero return code is no failure";

  // A function without an API number is recorded with number 0.
  script_api_error_detail(second(), api_method, -16, 0x12345);
  EXPECT_EQ(parm_.flags, 0x800B);
  EXPECT_EQ(parm_.script_number, 9);
  EXPECT_EQ(parm_.function_number, 0);
  EXPECT_EQ(parm_.return_code, -16);
  EXPECT_EQ(parm_.detail, 0x2345);

  parm_ = {0, -1, 0, 0, 0, 0, 0};
  script_api_error_detail_always(second(), api_method, 0, 0xFFFF);
  EXPECT_EQ(parm_.flags, 0x800B);
  EXPECT_EQ(parm_.detail, -1) << "the low 16 bits, sign-extended";
}

TEST_F(ScriptApiRecord, SaveAndRestore) {
  parm_ = {0x8010, 3, 4, 5, 6, 0, 0};
  script_api_error_save(second());
  EXPECT_EQ(parm_.flags, 0);
  EXPECT_EQ(parm_.script_number, -1);
  EXPECT_EQ(parm_.function_number, 0);
  // No new record: the saved one comes back.
  script_api_error_restore(second());
  EXPECT_EQ(parm_.flags, 0x8010);
  EXPECT_EQ(parm_.script_number, 3);
  EXPECT_EQ(parm_.detail, 6);

  // A new record stays.
  script_api_error_save(second());
  script_api_error_detail(second(), api_method, 7, 0);
  script_api_error_restore(second());
  EXPECT_EQ(parm_.flags, 0x800B);
  EXPECT_EQ(parm_.return_code, 7);
}

TEST_F(ScriptApiRecord, SubstituteOnlyOnTheSecondInterpreter) {
  FuncLinkRow* saved = drmTimerSetting.pFuncLinkTable;
  drmTimerSetting.pFuncLinkTable = nullptr;
  const QvFunc f = [](void*, int) { return QvResult{}; };
  EXPECT_EQ(script_api_func_for_state(first(), f), f);
  EXPECT_EQ(script_api_func_for_state(second(), f), f);
  drmTimerSetting.pFuncLinkTable = saved;
  EXPECT_EQ(script_api_number_of(api_method), 0);
}

}  // namespace
