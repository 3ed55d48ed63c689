// mruby_image_fuzz.cpp - fuzz target of the mruby image check and of the
// interpreter running what it accepts: each input is taken as an image
// twice, as it is (its size field may disagree with its length) and with its
// size field set to its length, so that a damaged image of the right length
// reaches the sections and the instructions. As in the runtime, only an
// image the check accepts reaches mruby's loader, and it then runs on a
// fresh interpreter state of task index 0 (linked with the mruby built with
// the sanitizers and the fuzzer's coverage, so that what the check lets
// through into the VM shows and the paths it takes there count). A run that
// ends in an exception takes the runtime's error path: the exception text
// goes into mrubyExceptionMsg (inspect, backtrace, to_str) and the error box
// is shown. A looping image ends at the clock budget (its reads or its CPU
// time), as the tick budget or the spin limit ends it on the controller.
// Seeds: the images of the runner tests' snippets and of mruby's own test
// suite.
#include <mruby.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/script_status.h"
#include "clock_budget.h"
#include "fuzz_support.h"
#include "script/mruby_image_check.h"
#include "script/runners.h"

namespace {

// Offset and width of the image's size field (big-endian) in its header.
constexpr std::size_t kSizeOffset = 8;
constexpr std::size_t kSizeWidth = 4;
// The script number of the runs (mruby scripts start at 1000).
constexpr int kNumber = 1005;
// About two million instructions a run (the VM reads the clock every 1024).
constexpr int kClockReads = 2000;
// The interpreter's heap, as a small machine file would set it.
constexpr std::uint32_t kMemoryCap = 4u << 20;

// Checks the image and runs it when the check accepts it, from a copy of
// its own size so that a read past it shows.
void run(const std::uint8_t* data, std::size_t size) {
  if (!mruby_image_check(data, size)) return;
  const std::vector<std::uint8_t> image(data, data + size);
  qvfuzz::check(script_state_open(0) == 0, "the interpreter opens");
  ComParm parm{0, -1, 0, 0, 0, 0, 0};
  char message[kMrubyExceptionMsgSize] = {};
  drmTimerSetting.pComParm = &parm;
  mrubyExceptionMsg = message;
  qvfuzz::clock_budget_start();
  qvfuzz::run_to_stop(
      [&] { run_mruby_image(script_mrb_state(0), kNumber, image.data(), image.size(), 0); });
  qvfuzz::check(std::memchr(message, '\0', sizeof message) != nullptr,
                "the exception text ends inside its buffer");
  mrubyExceptionMsg = nullptr;
  drmTimerSetting.pComParm = nullptr;
  script_state_close(0);
  ScriptType = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  qvfuzz::clock_reads_max = kClockReads;
  mrbMemoryCap = kMemoryCap;
  run(data, size);
  if (size >= kSizeOffset + kSizeWidth) {
    std::vector<std::uint8_t> sized(data, data + size);
    for (std::size_t i = 0; i < kSizeWidth; ++i) {
      sized[kSizeOffset + i] = static_cast<std::uint8_t>(size >> (8 * (kSizeWidth - 1 - i)));
    }
    run(sized.data(), sized.size());
  }
  return 0;
}
