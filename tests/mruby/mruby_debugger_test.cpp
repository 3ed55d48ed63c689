// The mruby debugger on the runtime's interpreter state: a script compiled
// with debugging information from "1005.rb" (and once without) runs under
// script_debug_run with a host callback that records each line it is handed,
// steps on and prints watch expressions in the script's context.
#include <gtest/gtest.h>
#include <mruby.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/mrb_debugger.h"
#include "script/runners.h"
#include "support/console_printed.h"
#include "tovi_sim.h"
#include "test_paths.h"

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

TEST_F(MrubyDebugger, AStateThatIsNotTheRuntimesIsRefused) {
  mrb_state* other = mrb_open();
  tovi_sim::console_clear();
  EXPECT_EQ(script_debug_run(other, "1005.mrb", nullptr, 0, recording_host, 0), 1);
  EXPECT_EQ(qvtest::console_printed(), "Invalid mrb_state, exiting mruby\n");
  mrb_close(other);
}

}  // namespace
