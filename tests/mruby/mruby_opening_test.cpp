// The opening of an interpreter state under memory that runs out: for
// n = 1, 2, ... the n-th allocation of the opening fails (alone, or with
// every allocation after it), each n in a child forked from this process,
// until the opening makes no n-th allocation. Every opening must either give
// a whole state, whose first script prints what it prints on a state opened
// with memory to spare, or fail as one that cannot open: the line "e_mrb_init
// debug 1-1 mrb_open error", no state, a script run refused; never a crash, a
// sanitizer report, an exit of mruby's own or (where memory ended, checked
// at every 4th n) a leak.
//
// The interpreter's allocator takes its blocks with realloc; this program is
// linked with realloc wrapped (-Wl,--wrap=realloc), and the wrapper counts
// and fails the calls while a walk has it armed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/script_status.h"
#include "script/runners.h"
#include "support/console_printed.h"
#include "tovi_sim.h"
#include "test_paths.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern "C" void* __real_realloc(void* block, std::size_t size);

namespace {

// The wrapper's state: while armed it counts the calls and fails the
// fail_at-th one (and with from_on every one after it too).
bool armed = false;
bool from_on = false;
std::uint64_t calls = 0;
std::uint64_t fail_at = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) void* __wrap_realloc(void* block,
                                                                    std::size_t size) {
  if (armed && size != 0) {
    ++calls;
    if (calls == fail_at || (from_on && fail_at != 0 && calls > fail_at)) return nullptr;
  }
  return __real_realloc(block, size);
}

namespace {

constexpr char kOpenError[] = "e_mrb_init debug 1-1 mrb_open error\n";

// How a child's opening ended; any other exit is a failure of the walk.
enum Ending : int {
  kOpened = 40,       // a whole state, its script printed as it should
  kRefused = 41,      // no state, the line printed, a run refused
  kWrongScript = 42,  // a state whose first script printed otherwise
  kWrongRefusal = 43, // -1 without the line, or with a state left
  kLeaked = 44,       // LeakSanitizer found blocks nothing points to
};

std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MrubyOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    mrubyExceptionMsg = message_;
    image_ = file_bytes(QV_OPENING_IMAGE);
    ASSERT_FALSE(image_.empty());
  }
  void TearDown() override {
    script_state_close(0);
    mrubyExceptionMsg = nullptr;
    tovi_sim::reset();
  }

  // The console text of the script's run on the state of task index 0.
  std::string script_output() {
    tovi_sim::console_clear();
    message_[0] = '\0';
    run_mruby_script_image();
    std::string out = qvtest::console_printed();
    if (message_[0] != '\0') out += std::string("!") + message_;
    return out;
  }

  void run_mruby_script_image() {
    run_mruby_image(script_mrb_state(0), 1005, image_.data(), image_.size(), 0);
  }

  // The child's part: the opening with the n-th allocation failing, then
  // the script on the state it gave.
  [[noreturn]] void child(std::uint64_t n, bool every_after, const std::string& want) {
    tovi_sim::console_clear();
    calls = 0;
    fail_at = n;
    from_on = every_after;
    armed = true;
    const int r = script_state_open(0);
    armed = false;
    const std::string console = qvtest::console_printed();
    Ending ending = kOpened;
    if (r != 0) {
      const bool refused = r == -1 && script_mrb_state(0) == nullptr && console == kOpenError &&
                           run_mruby_script(1005, 0) == -1;
      ending = refused ? kRefused : kWrongRefusal;
    } else if (!console.empty() || script_output() != want) {
      ending = kWrongScript;
    }
    script_state_close(0);
#if defined(__SANITIZE_ADDRESS__)
    // What a state that failed half-made held must be given back. The check
    // costs several openings, so it runs at every 4th n of the walk where
    // memory ends (the openings that succeed give back what the runner
    // tests' states give back).
    if (every_after && n % 4 == 0 && __lsan_do_recoverable_leak_check() != 0) ending = kLeaked;
#endif
    std::fflush(nullptr);
    _exit(ending);
  }

  // Walks n from 1 until the opening no longer makes an n-th allocation.
  void walk(bool every_after) {
    // The script's output on a state opened with memory to spare, and the
    // allocations of that opening.
    calls = 0;
    fail_at = 0;
    from_on = false;
    armed = true;
    ASSERT_EQ(script_state_open(0), 0);
    armed = false;
    const std::uint64_t opening_calls = calls;
    const std::string want = script_output();
    ASSERT_NE(want.find("block 1\n"), std::string::npos) << want;
    ASSERT_EQ(want.find("never"), std::string::npos) << want;
    ASSERT_EQ(want.find('!'), std::string::npos) << want;
    script_state_close(0);
    ASSERT_GT(opening_calls, 100u);

    // QV_OPENING_ONLY=n runs that n alone, in this process (for a debugger).
    if (const char* only = std::getenv("QV_OPENING_ONLY"); only != nullptr && *only != '\0') {
      child(std::strtoull(only, nullptr, 10), every_after, want);
    }
    int opened = 0, refused = 0;
    std::vector<std::string> failures;
    for (std::uint64_t n = 1; n <= opening_calls; ++n) {
      std::fflush(nullptr);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) child(n, every_after, want);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      if (WIFEXITED(status) && WEXITSTATUS(status) == kOpened) {
        ++opened;
      } else if (WIFEXITED(status) && WEXITSTATUS(status) == kRefused) {
        ++refused;
      } else if (failures.size() < 20) {
        std::string how;
        if (WIFSIGNALED(status)) {
          how = "signal " + std::to_string(WTERMSIG(status));
        } else {
          switch (WEXITSTATUS(status)) {
            case kWrongScript: how = "opened, its script printed otherwise"; break;
            case kWrongRefusal: how = "failed without the line or left a state"; break;
            case kLeaked: how = "leaked"; break;
            default: how = "exit " + std::to_string(WEXITSTATUS(status)); break;
          }
        }
        failures.push_back("allocation " + std::to_string(n) + ": " + how);
      } else {
        failures.emplace_back();
      }
    }
    std::printf("the opening makes %llu allocations: %d opened, %d refused, %zu failed\n",
                static_cast<unsigned long long>(opening_calls), opened, refused, failures.size());
    std::string listed;
    for (const std::string& f : failures) {
      if (!f.empty()) listed += "\n  " + f;
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " openings failed:" << listed;
    EXPECT_GT(refused, 0);
    if (every_after) {
      EXPECT_EQ(opened, 0);
    }
  }

  char message_[kMrubyExceptionMsgSize] = {};
  std::vector<std::uint8_t> image_;
};

// One failed allocation: mruby tries again after a collection, so most
// openings still give a whole state.
TEST_F(MrubyOpening, EachAllocationFailingAloneGivesAWholeStateOrNone) { walk(false); }

// Memory gone from the n-th allocation on: every opening fails, at each
// point of mruby's set-up and of the runtime's.
TEST_F(MrubyOpening, MemoryEndingAtEachAllocationGivesNoState) { walk(true); }

}  // namespace
