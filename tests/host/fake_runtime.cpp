// A stand-in runtime for the host's scenario tests: libzel1.so, libzel4.so,
// libzel5.so and libzel6.so built from this file (FAKE_TASK picks the task).
// Task 1 prints what the host set up and then a line every 100 ticks, so the
// tests know the console exactly. QV_FAKE_TASK1 picks another behaviour:
// "deadlock" waits on a semaphore nobody signals, "return" ends at once,
// "draw" sets the graphics mode and fills the square (10,10)-(19,19) in
// colour 12 before its loop; "input" registers the user screens 0x1203 and
// 0x3203 and then, once a tick, prints every key, function key and
// touch-ring entry it takes; a function key hands the display to CNC screen
// 0x103 and comes back when the operator selects a user screen; "files"
// counts its power-ons in the battery-backed section and writes the count to
// B:\RUN.TXT (or prints why it cannot); "warning" leaves graphics for the
// text console and shows the runtime's start-up warning screen, waiting for a
// touch or a key, then reads the keys once a tick; "texts" draws and prints
// Shift-JIS texts and console escapes; "draws" makes 150000 graphics calls;
// "long_texts" draws 20000 texts of 1000 characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tovi.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#if FAKE_TASK == 1

extern "C" {
__attribute__((visibility("default"))) unsigned char _env[6 * 5000];
// The touch ring: read index, write index, 16 entries {state, x, y}.
__attribute__((visibility("default"))) std::uint32_t drmTplQue[50];
// The battery-backed section, from its first word on, in whole pages of its
// own as the runtime's.
__attribute__((visibility("default"))) alignas(4096) unsigned char sram_var_top[20480];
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

std::uint32_t ring_word(int n) { return __atomic_load_n(&drmTplQue[n], __ATOMIC_ACQUIRE); }

// CNC screen 0x103 and back, as the runtime's hand-over does it.
void show_cnc_screen() {
  f_crt_isnewscrn();
  f_crt_setswt(64);
  f_crt_cncscrn(0x103);
  const std::uint32_t asked = f_clock();
  bool shown = false;
  while (!(shown = f_crt_isnewscrn() != 0) && f_clock() - asked <= 625) {
  }
  f_printf("cnc screen %s at %u\n", shown ? "shown" : "timed out",
           static_cast<unsigned>(f_clock()));
  f_crt_setswt(25);
  f_crt_opengr();
  f_printf("back on 0x%X at %u\n", static_cast<unsigned>(f_crt_getcurscrn()),
           static_cast<unsigned>(f_clock()));
}

[[noreturn]] void input_loop() {
  std::int32_t screens[] = {0x1203, 0x3203};
  f_crt_setuserscrn(2, screens);
  for (;;) {
    f_os_wait_tim(0);
    const auto now = static_cast<unsigned>(f_clock());
    while (f_kbhit()) f_printf("key %d at %u\n", f_getch(), now);
    while (ring_word(0) != ring_word(1)) {
      const std::uint32_t r = ring_word(0) % 16;
      f_printf("touch %u %u,%u at %u\n", static_cast<unsigned>(ring_word(2 + 3 * r)),
               static_cast<unsigned>(ring_word(3 + 3 * r)),
               static_cast<unsigned>(ring_word(4 + 3 * r)), now);
      __atomic_store_n(&drmTplQue[0], (r + 1) % 16, __ATOMIC_RELEASE);
    }
    if (const int fkey = f_crt_readfkey(); fkey != 0) {
      f_printf("fkey %d at %u\n", fkey, now);
      show_cnc_screen();
    }
  }
}

// The start-up warning screen as the runtime prints it: the display leaves
// graphics, the text waits for a touch or a key.
void warning_screen() {
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  f__setvideomode(TOVI_VIDEO_TEXT);
  f_printf("\nWarning is detected in \"%s\" with QV driver:%s", "Start-up", "FAKE-1.0");
  f_printf("\nTouch the screen or push any key to continue the \"%s\".\n", "Start-up");
  while (f_aux_tpl_read(nullptr) == 0 && (f_kbhit() == 0 || f_getch() == 0)) {
  }
  f_printf("continued at %u\n", static_cast<unsigned>(f_clock()));
}

// Full-width "OK" of the error box, a Latin-1 text, a console line in
// Shift-JIS between escapes, and a last line without its line feed.
void shift_jis_texts() {
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  f_gr_dispstr("\x82\x6e\x82\x6a", 100, 200, 7, 0);
  f_crt_setmode(0xF008);
  f_gr_dispstr("K\xC4\tL", 100, 220, 7, static_cast<std::int16_t>(0x8000));
  f_crt_setmode(0xF000);
  f_printf("\x1b[>5h\x1b[31m\x83\x65\x83\x58\x83\x67\x1b[0m done\n");
  f_printf("\x1b[>5hwaiting");
}

// 20000 texts of 1000 characters, each beginning with its number in five
// digits.
void long_texts() {
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  char text[1001];
  std::memset(text, 'x', 1000);
  text[1000] = '\0';
  for (int i = 0; i < 20000; ++i) {
    for (int d = 0, n = i; d < 5; ++d, n /= 10) text[4 - d] = static_cast<char>('0' + n % 10);
    f_gr_dispstr(text, static_cast<std::int16_t>(i % 640), 0, 7, 0);
  }
}

void count_power_on() {
  const unsigned count = ++sram_var_top[4];
  f_printf("power-on %u\n", count);
  TOVI_FILE* f = f_fopen("B:\\RUN.TXT", "w");
  if (f == nullptr) {
    f_printf("B:\\RUN.TXT refused, error %d\n", _env[0] | _env[1] << 8);
    return;
  }
  f_fprintf(f, "run %u\n", count);
  f_fclose(f);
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
  if (mode && std::strcmp(mode, "draw") == 0) {
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    f__setcolor(12);
    f__rectangle(TOVI_GFILLINTERIOR, 10, 10, 19, 19);
    f_printf("drawn on unit 0x%04X\n", f_crt_gettype());
  }
  if (mode && std::strcmp(mode, "warning") == 0) {
    warning_screen();
    for (;;) {
      f_os_wait_tim(0);
      while (f_kbhit()) f_getch();
    }
  }
  if (mode && std::strcmp(mode, "texts") == 0) shift_jis_texts();
  if (mode && std::strcmp(mode, "draws") == 0) {
    for (int i = 0; i < 150000; ++i) f__moveto(static_cast<std::int16_t>(i % 640), 0);
  }
  if (mode && std::strcmp(mode, "long_texts") == 0) long_texts();
  if (mode && std::strcmp(mode, "input") == 0) input_loop();
  if (mode && std::strcmp(mode, "files") == 0) count_power_on();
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
