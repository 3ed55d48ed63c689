// notice_screen.cpp - the licence notice screen: key sequence and export.
#include "executor/notice_screen_internal.h"

#include <cstdint>

#include "base/drive_files.h"
#include "base/env_settings.h"
#include "loaders/msgbox_areas.h"
#include "parts/history_export.h"
#include "tovi.h"

namespace {

constexpr const char* kNoticeMember = "MITL.txt";
constexpr char kCardDrive = 'B';
// Presses must follow the window's first press within 3 seconds.
constexpr std::uint32_t kPressWindowTicks = 375;
constexpr const char* kExportedText = "It has been output normally.";

// A zero window_start marks that no window is open, so the next trigger press starts a new count
// at 1.
void window_close(GpLicenseBlock* b) {
  b->press_count = 0;
  b->window_start = 0;
}

}  // namespace

void notice_key_note(std::int16_t key) {
  if (gplicense != nullptr) gplicense->last_key = key;
}

int notice_key_detect() {
  GpLicenseBlock* b = gplicense;
  if (b == nullptr) return 0;
  const std::uint8_t key = static_cast<std::uint8_t>(b->last_key);
  // Clearing the noted key makes each press count once, even if the detector runs again before
  // another key is noted.
  b->last_key = 0;
  if (key != static_cast<std::uint8_t>(b->trigger_key)) {
    window_close(b);
    return 0;
  }
  const std::uint32_t now = f_clock();
  if (b->window_start == 0) {
    b->press_count = 1;
    // 0 means "no window": a press at tick 0 opens its window at tick 1.
    b->window_start = static_cast<std::int32_t>(now != 0 ? now : 1);
    return 0;
  }
  // Unsigned subtraction stays right when the clock wraps: start 0xFFFFFFF0 and now 0x10 give 32
  // ticks. Exactly 375 still counts; a later press closes the window without opening a new one.
  if (now - static_cast<std::uint32_t>(b->window_start) > kPressWindowTicks) {
    window_close(b);
    return 0;
  }
  ++b->press_count;
  // With presses_needed 3, the second press leaves the count at 2 and returns 0; the third reaches
  // 3 and triggers.
  if (b->press_count < b->presses_needed) return 0;
  window_close(b);
  b->triggered = 1;
  return 1;
}

int notice_text_export() {
  const int result = drive_file_export(kCardDrive, kNoticeMember, kNoticeMember);
  if (result != 0) {
    show_file_op_message(result, 0, kNoticeMember);
    return 1;
  }
  // Without the licence block there is no position or colour for the confirmation, yet the export
  // still reports success.
  if (gplicense != nullptr) {
    draw_text_record(kExportedText, gplicense->text_x, gplicense->text_y, gplicense->text_color,
                     gplicense->back_color);
  }
  return 0;
}
