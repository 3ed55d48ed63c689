// A stand-in runtime for the host's scenario tests: libzel1.so, libzel4.so,
// libzel5.so and libzel6.so built from this file (FAKE_TASK picks the task).
// Task 1 prints what the host set up and then a line every 100 ticks, so the
// tests know the console exactly. QV_FAKE_TASK1 picks another behaviour:
// "deadlock" waits on a semaphore nobody signals, "return" ends at once.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tovi.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#if FAKE_TASK == 1

extern "C" {
__attribute__((visibility("default"))) unsigned char _env[6 * 5000];
}

namespace {

void open_console() {
  f_fopen("CON", "r");
  f_fopen("CON", "r+");
  f_fopen("CON", "r+");
}

void report_setup() {
  f_printf("fake task 1 at tick %u\n", static_cast<unsigned>(f_clock()));
  tovi_from_info info{};
  if (f_aux_from_rdqvdatainfo("QVF0QVDT.MEM", &info) == 0 && info.size >= 16) {
    const auto* bytes = static_cast<const unsigned char*>(info.data);
    f_printf("container %u bytes, %d members\n", static_cast<unsigned>(info.size),
             bytes[14] | bytes[15] << 8);
  } else {
    f_printf("no container\n");
  }
  void* lib = f_os_loadlib(TOVI_LIBRARY_NAME);
  const bool found = lib && f_os_getproc(lib, "f_os_getmemstatus");
  if (lib) f_os_freelib(lib);
  f_printf("f_os_getmemstatus %s\n", found ? "found" : "hidden");
  if (f_os_wait_sem(128, 0) == 0) {
    f_printf("semaphore 128 taken\n");
    f_os_sign_sem(128);
  }
}

}  // namespace

FAKE_EXPORT int main_task1(void) {
  const char* mode = std::getenv("QV_FAKE_TASK1");
  if (mode && std::strcmp(mode, "return") == 0) return 0;
  open_console();
  report_setup();
  if (mode && std::strcmp(mode, "deadlock") == 0) {
    f_os_make_sem(7, 0);
    f_os_wait_sem(7, 0);
  }
  for (;;) {
    f_os_wait_tim(100);
    f_printf("tick %u\n", static_cast<unsigned>(f_clock()));
  }
}

#elif FAKE_TASK == 4

FAKE_EXPORT int main_task4(void) {
  for (;;) f_os_wait_tim(-1);
}

#elif FAKE_TASK == 5

FAKE_EXPORT int main_task5(void) { return 0; }

#elif FAKE_TASK == 6

FAKE_EXPORT int main_task6(void) {
  for (;;) f_rettask();
}

#endif
