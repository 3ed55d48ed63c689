// The mruby debugger on the runtime's interpreter state: a script compiled
// with debugging information from "1005.rb" (and once without) runs under
// script_debug_run with a host callback that records each line it is handed,
// steps on and prints watch expressions in the script's context.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/error.h>
#include <mruby/proc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/script_status.h"
#include "script/mrb_debugger.h"
#include "script/runners.h"
#include "support/console_printed.h"
#include "tovi_sim.h"
#include "test_paths.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#else
void __lsan_disable() {}
void __lsan_enable() {}
#endif

namespace {

std::vector<std::uint8_t> image(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the host saw at each call: the line, and the watch values printed.
struct Seen {
  int line;
  std::string file;
  std::string seen;  // print $seen
  std::string undefined;  // print nothing_here
};
std::vector<Seen> seen;
int host_calls = 0;

int recording_host(mrb_state* mrb, ScriptDebugger* dbg, int /*task_index*/) {
  ++host_calls;
  const ScriptDebugContext* ctx = script_debug_context_get(mrb);
  if (host_calls > 200) return 1;
  Seen s{ctx->line, ctx->file != nullptr ? ctx->file : "", "", ""};
  char out[58] = {};
  script_debug_print(mrb, dbg, "$seen", out, 57);
  s.seen = out;
  script_debug_print(mrb, dbg, "nothing_here", out, 57);
  s.undefined = out;
  seen.push_back(s);
  if (ctx->line != 0) script_debug_step(mrb, dbg);
  return 1;
}

class MrubyDebugger : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    seen.clear();
    host_calls = 0;
    ASSERT_EQ(script_state_open(0), 0);
    mrb_ = script_mrb_state(0);
  }
  void TearDown() override {
    script_state_close(0);
    tovi_sim::reset();
  }
  mrb_state* mrb_ = nullptr;
};

// Each new line stops once, before it runs; a String prints as it is, an
// undefined name as the error's inspect text; the end of the script is the
// last call (file "-", line 0); the runtime's own fetch hook is back after.
TEST_F(MrubyDebugger, AScriptWithLineInformationStopsAtEachLine) {
  const auto runtime_hook = mrb_->code_fetch_hook;
  const std::vector<std::uint8_t> img = image(QV_DEBUGGED_IMAGE);
  ASSERT_FALSE(img.empty());
  ASSERT_EQ(script_debug_run(mrb_, "1005.mrb", img.data(), img.size(), recording_host, 0), 0);
  EXPECT_EQ(mrb_->code_fetch_hook, runtime_hook);
  ASSERT_EQ(seen.size(), 4u);
  const int lines[] = {1, 2, 3, 0};
  const char* values[] = {"nil", "one", "one two", "one two three"};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].line, lines[i]) << i;
    EXPECT_EQ(seen[i].seen, values[i]) << i;
    EXPECT_NE(seen[i].undefined.find("nothing_here"), std::string::npos) << seen[i].undefined;
    EXPECT_NE(seen[i].undefined.find("Error"), std::string::npos) << seen[i].undefined;
  }
  EXPECT_NE(seen[0].file.find("1005.rb"), std::string::npos);
  EXPECT_EQ(seen[3].file, "-");
}

// Without line information the debugger stays in its start mode: every
// instruction says so on the console and reaches the host with line 0.
TEST_F(MrubyDebugger, AScriptWithoutLineInformationCallsTheHostAtEveryInstruction) {
  const std::vector<std::uint8_t> img = image(QV_PLAIN_IMAGE);
  ASSERT_FALSE(img.empty());
  tovi_sim::console_clear();
  ASSERT_EQ(script_debug_run(mrb_, "1005.mrb", img.data(), img.size(), recording_host, 0), 0);
  EXPECT_GT(seen.size(), 4u);
  for (const Seen& s : seen) EXPECT_EQ(s.line, 0);
  const std::string console = qvtest::console_printed();
  EXPECT_NE(console.find("Cannot get debugging information.\n"), std::string::npos);
}

// Watches that allocate enough for the collector to run, printed at the stop
// where rescued.rb's exception is pending (the first after the raise, as the
// rescue clause takes over): it must come through the watches alive.
const char* const kAllocatingWatches[] = {"GC.start", "(1..2000).map { |i| i.to_s }.size"};
std::vector<std::string> watched;

int allocating_host(mrb_state* mrb, ScriptDebugger* dbg, int /*task_index*/) {
  const ScriptDebugContext* ctx = script_debug_context_get(mrb);
  char out[58] = {};
  for (const char* watch : kAllocatingWatches) {
    if (mrb->exc == nullptr) break;
    script_debug_print(mrb, dbg, watch, out, 57);
    watched.emplace_back(out);
  }
  if (ctx->line != 0) script_debug_step(mrb, dbg);
  return 1;
}

TEST_F(MrubyDebugger, WatchesThatAllocateLeaveThePendingExceptionAlive) {
  const std::vector<std::uint8_t> img = image(QV_RESCUED_IMAGE);
  ASSERT_FALSE(img.empty());
  watched.clear();
  tovi_sim::console_clear();
  ASSERT_EQ(script_debug_run(mrb_, "1005.mrb", img.data(), img.size(), allocating_host, 0), 0);
  EXPECT_EQ(qvtest::console_printed(), "done 120\n");
  EXPECT_EQ(mrb_->exc, nullptr);
  ASSERT_EQ(watched.size(), 2u) << "one stop with the exception pending";
  for (std::size_t i = 0; i < watched.size(); ++i) {
    EXPECT_EQ(watched[i], i % 2 == 0 ? "nil" : "2000") << i;
  }
}

// Watches evaluated at the memory cap: a debugged run of rescued_cap.rb is made
// once for every request for more memory the run makes, that request refused
// once (mruby collects and is given the block) and with the request mruby
// makes again after its collection (mruby raises NoMemoryError). At the stop
// where the script's exception is pending the watches make procedures and
// blocks that capture locals, raise through their frames and make strings:
// whatever they meet, the same exception is pending after them, and the run
// prints what it prints with memory enough or ends on a NoMemoryError of its
// own (a SystemStackError where its VM stack could not grow). The text of a watch was made outside the protected evaluation, so a
// refusal there raised out of the watch and took the exception's place.
// (The watches call methods of rescued_cap.rb for their blocks: mruby's
// compiler, refused memory for a nested scope, frees what it has not made.)
const char* const kCapWatches[] = {
    "procs_sum(5)",
    "raise_through(0)",
    "Array.new(40, 7).inspect.size",
    "nosuch",
};
struct CapStops {
  int pending = 0;     // stops with the exception pending
  int lost = 0;        // of them, stops after which another exception was pending
  std::vector<std::string> values;
};
CapStops cap_stops;

int cap_host(mrb_state* mrb, ScriptDebugger* dbg, int /*task_index*/) {
  const ScriptDebugContext* ctx = script_debug_context_get(mrb);
  RObject* const pending = mrb->exc;
  if (pending != nullptr) {
    ++cap_stops.pending;
    char out[58] = {};
    for (const char* watch : kCapWatches) {
      script_debug_print(mrb, dbg, watch, out, 57);
      cap_stops.values.emplace_back(out);
    }
    if (mrb->exc != pending) ++cap_stops.lost;
  }
  if (ctx->line != 0) script_debug_step(mrb, dbg);
  return 1;
}

// The debugged run inside a protected call, as the runner makes it: a refusal
// while the image loads raises out of the run.
mrb_value cap_run_body(mrb_state* mrb, void* data) {
  const auto* img = static_cast<const std::vector<std::uint8_t>*>(data);
  script_debug_run(mrb, "1005.mrb", img->data(), img->size(), cap_host, 0);
  return mrb_nil_value();
}

TEST_F(MrubyDebugger, WatchesAtTheMemoryCapLeaveThePendingExceptionAlive) {
  const std::vector<std::uint8_t> img = image(QV_RESCUED_CAP_IMAGE);
  ASSERT_FALSE(img.empty());
  const auto walked_run = [&](std::uint64_t refused, bool and_its_retry) {
    EXPECT_EQ(script_state_open(0), 0);
    mrb_ = script_mrb_state(0);
    cap_stops = {};
    tovi_sim::console_clear();
    script_mrb_refuse_growth(refused, and_its_retry);
    mrb_bool escaped = FALSE;
    const mrb_value v =
        mrb_protect_error(mrb_, cap_run_body, const_cast<std::vector<std::uint8_t>*>(&img), &escaped);
    if (escaped) mrb_->exc = mrb_obj_ptr(v);
    script_mrb_refuse_growth(0, false);
    return qvtest::console_printed();
  };
  const std::uint64_t before = script_mrb_growth_count();
  ASSERT_EQ(walked_run(0, false), "done 120\n");
  const std::uint64_t requests = script_mrb_growth_count() - before;
  ASSERT_EQ(cap_stops.pending, 1);
  const std::vector<std::string> whole = cap_stops.values;
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[0], "13");
  EXPECT_NE(whole[1].find("RuntimeError"), std::string::npos) << whole[1];
  EXPECT_EQ(whole[2], "120");
  EXPECT_NE(whole[3].find("NoMethodError"), std::string::npos) << whole[3];
  ASSERT_GT(requests, 20u);
  int pending_stops = 0;
  for (const bool and_its_retry : {false, true}) {
    for (std::uint64_t n = 1; n <= requests + 1; ++n) {
      SCOPED_TRACE(testing::Message() << "request " << n << (and_its_retry ? " and its retry" : ""));
      // mruby's eval keeps what its parser and compiler had made when a later
      // block of theirs is refused (the watch's compile at the cap): those
      // blocks are left out of the leak check.
      __lsan_disable();
      const std::string console = walked_run(n, and_its_retry);
      __lsan_enable();
      EXPECT_EQ(cap_stops.lost, 0) << "a watch took the place of the pending exception";
      pending_stops += cap_stops.pending;
      for (std::size_t i = 0; i < cap_stops.values.size(); ++i) {
        const std::string& v = cap_stops.values[i];
        // A refused watch gives an error (mruby's parser says "out of memory", or
        // "compile error" where its refusal ends the parse).
        if (v != whole[i % whole.size()]) {
          EXPECT_TRUE(v.find("Error") != std::string::npos ||
                      v.find("out of memory") != std::string::npos)
              << v;
        }
      }
      if (console == "done 120\n") {
        EXPECT_EQ(mrb_->exc, nullptr);
      } else {
        EXPECT_EQ(console, "");
        ASSERT_NE(mrb_->exc, nullptr);
        // A refused VM stack raises SystemStackError.
        const std::string error = mrb_obj_classname(mrb_, mrb_obj_value(mrb_->exc));
        EXPECT_TRUE(error == "NoMemoryError" || error == "SystemStackError") << error;
      }
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(pending_stops, static_cast<int>(requests));
}

// A watch value whose inspect raises prints the class of what it raised: a
// class without a name as mruby names it.
std::string nameless_watch;

int nameless_host(mrb_state* mrb, ScriptDebugger* dbg, int /*task_index*/) {
  char out[58] = {};
  script_debug_print(mrb, dbg,
                     "Class.new{define_method(:inspect){raise(Class.new(StandardError))}}.new",
                     out, 57);
  nameless_watch = out;
  if (script_debug_context_get(mrb)->line != 0) script_debug_step(mrb, dbg);
  return 1;
}

TEST_F(MrubyDebugger, AWatchWhoseInspectRaisesANamelessErrorPrintsItsClass) {
  const std::vector<std::uint8_t> img = image(QV_DEBUGGED_IMAGE);
  ASSERT_FALSE(img.empty());
  nameless_watch.clear();
  ASSERT_EQ(script_debug_run(mrb_, "1005.mrb", img.data(), img.size(), nameless_host, 0), 0);
  EXPECT_EQ(nameless_watch.rfind("#<Class:0x", 0), 0u) << nameless_watch;
  EXPECT_EQ(nameless_watch.back(), '>') << nameless_watch;
}

// Watches over every local of locals.rb, raising and not: from each name
// the name itself, a call that raises, an operation that raises, a lookup
// that raises, a raise of its own, an operation that gives a value; and
// names of none of the frames.
std::vector<std::string> generated_watches() {
  std::vector<std::string> watches = {"nosuch", "1 / 0", "Integer('x')", "(", "self",
                                      "GC.start; 1"};
  for (const char* name : {"e", "err", "x", "y", "z", "a", "ex", "i", "k"}) {
    for (const char* form : {"%s", "%s.nosuch", "%s + nil", "[%s].fetch(9)",
                             "raise %s.inspect", "%s.to_s * 2"}) {
      char watch[64];
      std::snprintf(watch, sizeof watch, form, name);
      watches.emplace_back(watch);
    }
  }
  return watches;
}

// The values of the locals the current frame reaches: its own registers up
// to its local count (self first) and the variables of every enclosing
// frame a block reaches through its procedure's environment.
std::vector<mrb_value> frame_locals(mrb_state* mrb) {
  std::vector<mrb_value> values;
  const mrb_callinfo* ci = mrb->c->ci;
  if (ci->proc == nullptr || MRB_PROC_CFUNC_P(ci->proc)) return values;
  const mrb_irep* irep = ci->proc->body.irep;
  values.assign(ci->stack, ci->stack + irep->nlocals);
  for (const RProc* p = ci->proc; p != nullptr; p = p->upper) {
    if (!MRB_PROC_ENV_P(p)) continue;
    const REnv* env = MRB_PROC_ENV(p);
    values.insert(values.end(), env->stack, env->stack + MRB_ENV_LEN(env));
  }
  return values;
}

struct WatchedLocals {
  int stops = 0;       // stops at a line
  int raised = 0;      // watch values that are exceptions
  int frames = 0;      // stops whose frame held locals
  std::vector<std::string> changed;
};
WatchedLocals watched_locals;

int locals_host(mrb_state* mrb, ScriptDebugger* dbg, int /*task_index*/) {
  const ScriptDebugContext* ctx = script_debug_context_get(mrb);
  if (ctx->line != 0) {
    ++watched_locals.stops;
    const std::vector<mrb_value> before = frame_locals(mrb);
    if (before.size() > 1) ++watched_locals.frames;
    char out[58] = {};
    for (const std::string& watch : generated_watches()) {
      script_debug_print(mrb, dbg, watch.c_str(), out, 57);
      if (std::strstr(out, "Error") != nullptr) ++watched_locals.raised;
      const std::vector<mrb_value> after = frame_locals(mrb);
      bool same = after.size() == before.size();
      for (std::size_t i = 0; same && i < before.size(); ++i) {
        same = mrb_type(after[i]) == mrb_type(before[i]) && mrb_obj_eq(mrb, after[i], before[i]);
      }
      if (!same) {
        watched_locals.changed.push_back("line " + std::to_string(ctx->line) + ": " + watch);
      }
    }
    script_debug_step(mrb, dbg);
  }
  return 1;
}

// No watch writes a local of the script, whichever frame it stops in: the
// script ends as it ends without watches. (An exception taken by a rescue
// clause of the evaluated code once landed in the script's own e.)
TEST_F(MrubyDebugger, WatchesLeaveEveryLocalOfTheScriptAsItWas) {
  const std::vector<std::uint8_t> img = image(QV_LOCALS_IMAGE);
  ASSERT_FALSE(img.empty());
  watched_locals = {};
  tovi_sim::console_clear();
  char message[kMrubyExceptionMsgSize] = {};
  char* const saved_message = mrubyExceptionMsg;
  mrubyExceptionMsg = message;
  ASSERT_EQ(script_debug_run(mrb_, "1005.mrb", img.data(), img.size(), locals_host, 0), 0);
  const bool failed = mrb_->exc != nullptr;
  mrubyExceptionMsg = saved_message;
  EXPECT_FALSE(failed);
  EXPECT_EQ(qvtest::console_printed(), "[7, \"keptboom\", [1, 2], 18, 175]\n");
  std::string changed;
  for (const std::string& c : watched_locals.changed) changed += "\n  " + c;
  EXPECT_TRUE(watched_locals.changed.empty()) << "watches that wrote a local:" << changed;
  EXPECT_GT(watched_locals.stops, 20);
  EXPECT_GT(watched_locals.frames, 20);
  EXPECT_GT(watched_locals.raised, watched_locals.stops * 30);
}

TEST_F(MrubyDebugger, AStateThatIsNotTheRuntimesIsRefused) {
  mrb_state* other = mrb_open();
  tovi_sim::console_clear();
  EXPECT_EQ(script_debug_run(other, "1005.mrb", nullptr, 0, recording_host, 0), 1);
  EXPECT_EQ(qvtest::console_printed(), "Invalid mrb_state, exiting mruby\n");
  mrb_close(other);
}

}  // namespace
