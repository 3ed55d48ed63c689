// Body of task 1 for the display-list scenarios: the power-on sequence (which
// reads the colour, pattern, colour-change and range-colour members), then
// the graphics opened with the screen palette and one screen drawn from
// hand-built display lists, which stays shown. Linked in front of the
// runtime archive, it takes the place of the runtime's main task body.
//
// The figures (palette indexes of the 3-3-2 palette of the fixture: 0xFF
// white, 0xE0 red, 0x1C green, 0x03 blue):
//   - a white background over the whole screen;
//   - a red filled circle at (100, 100), radius 40;
//   - a blue box (200, 60)-(299, 139) filled with user pattern 3;
//   - a green line from (20, 200) to (300, 200) in user line style 1;
//   - a part at (400, 100): a box (0, 0)-(59, 39) in the colour of colour
//     number 2 in colour set 1 of "CHGCOLOR.TXT" (green in the fixture).
#include <cstdint>
#include <iterator>

#include "base/color_members.h"
#include "base/colors.h"
#include "base/drawing_rows.h"
#include "base/graphics.h"
#include "base/text_output.h"
#include "executor/main_task_internal.h"
#include "executor/power_on_internal.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"
#include "tovi.h"

namespace {

constexpr std::uint8_t kWhite = 0xFF;
constexpr std::uint8_t kRed = 0xE0;
constexpr std::uint8_t kGreen = 0x1C;
constexpr std::uint8_t kBlue = 0x03;
constexpr int kUserPattern = 3;
constexpr int kUserStyleOffset = 4;  // the low half of the second style word
constexpr int kColorSet = 1;
constexpr int kColorNumber = 2;

CrtCrdRow rect(int x1, int y1, int x2, int y2) {
  CrtCrdRow r{};
  r.line.count = 5;
  const int xy[] = {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
  for (int i = 0; i < 10; ++i) r.line.xy[i] = static_cast<std::int16_t>(xy[i]);
  return r;
}

CrtCrdRow background = rect(0, 0, 639, 479);
CrtCrdRow disc = [] {
  CrtCrdRow r{};
  r.circle = {100, 100, 40, 0};
  return r;
}();
CrtCrdRow hatched = rect(200, 60, 299, 139);
CrtCrdRow line = [] {
  CrtCrdRow r{};
  r.line = {2, {20, 200, 300, 200}, 0, 0, 0, 0};
  return r;
}();
CrtCrdRow part_box = rect(0, 0, 59, 39);

DisplayListEntry attr(GraphicHandler h, std::uint8_t* value) {
  return {h, value, *value, 0, 0, {}};
}
DisplayListEntry draw(GraphicHandler h, void* record) { return {h, record, 0, 0, 0, {}}; }

void draw_screen() {
  DisplayListEntry screen[] = {
      attr(qv_pstyl, &pstyl_values[1]),
      attr(qv_ptype, &ptype_values[0]),
      attr(qv_pcolr, &pcolr_map[kWhite]),
      draw(qv_fpolygon, &background),
      attr(qv_pcolr, &pcolr_map[kRed]),
      draw(qv_fcircl, &disc),
      attr(qv_pstyl, &pstyl_values[3]),
      attr(ip_usrptype, &ptype_values[kUserPattern]),
      attr(qv_pcolr, &pcolr_map[kBlue]),
      draw(qv_fpolygon, &hatched),
      attr(qv_usrltype, &user_line_styles[kUserStyleOffset]),
      attr(qv_lcolr, &lcolr_map[kGreen]),
      draw(qv_line, &line),
  };
  DisplayList list{screen, static_cast<std::int16_t>(std::size(screen)), {}, {}};
  run_display_list(&list, nullptr, nullptr, -1, -1, 0);

  DisplayListEntry part[] = {
      attr(qv_pstyl, &pstyl_values[1]),
      {pcolr_cset_cmd, const_cast<ChgColorRow*>(chgcolor_row(kColorNumber)), 0, 0, 0, {}},
      draw(qv_fpolygon, &part_box),
  };
  DisplayList part_list{part, static_cast<std::int16_t>(std::size(part)), {}, {}};
  set_color_set(kColorSet);
  run_display_list_at(400, 100, &part_list, nullptr, nullptr, -1, -1);
}

void open_graphics() {
  f_crt_opengr();
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  graphics_setup(0, 0);
  set_full_cliprgn();
  f__remapallpalette(screen_palette);
}

}  // namespace

// The screen stays as drawn: task 1 idles, one tick a pass.
void main_task_body() {
  power_on_sequence();
  open_graphics();
  draw_screen();
  for (;;) f_os_wait_tim(0);
}
