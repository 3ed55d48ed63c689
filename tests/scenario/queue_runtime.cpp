// queue_runtime.cpp - the runtime as it ships, with the property requests of
// a script interpreter of another task played in. Once the PMC bit R190.0
// is on, the next zero-tick wait of task 1 (the yield at the end of a pass,
// wrapped at link time) queues, on task index 1, 256 changes of the state-1
// text of MAIN's alternate button (030002), "N000" to "N252" and then
// "QUEUED", its text colour @FFFF00 and its face colour @0000FF in
// between, and then one more text, "LOST", which the full queue refuses;
// the answer of that last request goes into the PMC word D190. The queue is
// drained by the screen loop as it runs, so the changes show on a later
// pass.
#include <cstdint>
#include <cstdio>

#include "base/signals.h"
#include "parts/prop_queue.h"

namespace {

constexpr std::int32_t kMainScreen = 12801;
constexpr char kButton[] = "030002";
constexpr std::int32_t kAreaR = 5;
constexpr std::int32_t kAreaD = 9;
constexpr int kOtherTask = 1;

bool played = false;
bool inside = false;

void play_requests() {
  PmcSignalDesc trigger{kAreaR, 190, 0};
  if (pmc_bit_test(&trigger) != 1) return;
  played = true;
  char text[16];
  for (int n = 0; n < kPropChgQueueMax - 3; ++n) {
    std::snprintf(text, sizeof text, "N%03d", n);
    set_property_request(kMainScreen, kButton, 2, text, 0, kOtherTask);
  }
  set_property_request(kMainScreen, kButton, 12, "FFFF00", 0, kOtherTask);
  set_property_request(kMainScreen, kButton, 15, "0000FF", 0, kOtherTask);
  set_property_request(kMainScreen, kButton, 2, "QUEUED", 0, kOtherTask);
  const int refused = set_property_request(kMainScreen, kButton, 2, "LOST", 0, kOtherTask);
  PmcSignalDesc answer{kAreaD, 190, 0};
  pmc_write_word(&answer, refused);
}

}  // namespace

extern "C" int __real_f_os_wait_tim(std::int32_t ticks);

extern "C" int __wrap_f_os_wait_tim(std::int32_t ticks) {
  if (ticks == 0 && !played && !inside) {
    inside = true;
    play_requests();
    inside = false;
  }
  return __real_f_os_wait_tim(ticks);
}
