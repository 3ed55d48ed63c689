// touch_ring.cpp - the reader of the touch ring, which converts a touch into
// screen coordinates.
#include "executor/touch_ring_internal.h"

#include "executor/power_on_words_internal.h"
#include "tovi.h"

// ---- constants ----

namespace {

// The last position of the laid-out 640 x 480 screen and the margins of a
// 1024 x 768 unit that shows it scaled by 3 / 2.
constexpr int kVgaMaxX = 639;
constexpr int kVgaMaxY = 479;
constexpr int kXgaMarginX = 32;
constexpr int kXgaMarginY = 24;
// A coordinate outside every switch rectangle.
constexpr std::int32_t kOffScreen = 0x7fff;
// Bit of f_crt_pcinfo: the unit converts the touch position itself.
constexpr std::uint16_t kPcinfoNativeTouch = 0x80;

}  // namespace

// ---- local helpers ----

namespace {

// The entry taken last from the ring.
TplEntry last_touch = {};

// A device coordinate of the scaled layout: the margin and anything beyond
// the laid-out screen fall outside every switch.
std::int32_t vga_coord(std::int32_t v, int margin, int max) {
  if (v < margin) return kOffScreen;
  const std::int32_t c = (2 * v - 2 * margin) / 3;
  return c > max ? kOffScreen : c;
}

void touch_convert(const TplEntry& e, TouchPoint* out) {
  const tovi_xycoord c =
      f__getviewcoord(static_cast<std::int16_t>(e.x), static_cast<std::int16_t>(e.y));
  std::int32_t x = c.xcoord;
  std::int32_t y = c.ycoord;
  if ((f_crt_pcinfo() & kPcinfoNativeTouch) == 0 && vga_on_xga == 1) {
    x = vga_coord(x, kXgaMarginX, kVgaMaxX);
    y = vga_coord(y, kXgaMarginY, kVgaMaxY);
  }
  out->x = x;
  out->y = y;
}

}  // namespace

// ---- public functions ----

std::int32_t read_touch(TouchPoint* out, int hold) {
  std::uint32_t r = tpl_load(drmTplQue.read) % kTplQueueEntries;
  if (r != tpl_load(drmTplQue.write)) {
    last_touch = tpl_entry(r);
    if (hold == 0 || last_touch.state != 0) r = (r + 1) % kTplQueueEntries;
    tpl_store(drmTplQue.read, r);
  }
  if (last_touch.state == 0) return 0;
  touch_convert(last_touch, out);
  return static_cast<std::int32_t>(last_touch.state);
}

void touch_ring_empty() {
  tpl_store(drmTplQue.read, 0);
  tpl_store(drmTplQue.write, 0);
  last_touch = {};
}

void touch_ring_reset() { last_touch = {}; }
