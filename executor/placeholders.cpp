// Stand-ins for executor services that are not built yet. Each keeps the
// interface of the real one and gives the neutral answer; the list shrinks as
// the services are built.
#include <cinttypes>

#include "executor/fatal.h"
#include "tovi.h"

namespace {
// A stopped runtime stays here for ever, giving the processor away.
[[noreturn]] void stay_stopped() {
  for (;;) f_os_wait_tim(-1);
}
}  // namespace

void err_print(const char* text) { f_printf("%s", text); }

int err_print_lang(const char* /*japanese*/, const char* english) {
  err_print(english);
  return 0;
}

void errprint2(std::int32_t n) { f_printf("errprint2 %" PRId32 "\n", n); }

void fatal_error_screen() { stay_stopped(); }

void memory_fatal_screen(int kind, const char* detail) {
  f_printf("** FATAL ERROR OCCURRED IN QUVANE. **\n");
  if (kind == 1) f_printf("\nThe D-RAM capacity is insufficient to acquire a new memory block.\n%s", detail);
  if (kind == 3) f_printf("\n%s", detail);
  stay_stopped();
}
