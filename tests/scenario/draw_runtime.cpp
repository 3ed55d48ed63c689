// Body of task 1 for the drawing scenario: draws one small screen with the
// runtime's own colour, graphics and text layers, then idles one tick a pass.
// Linked in front of the runtime archive, it takes the place of the main task
// stand-in.
#include "base/colors.h"
#include "base/graphics.h"
#include "base/text_output.h"
#include "executor/main_task_internal.h"
#include "tovi.h"

namespace {

constexpr std::uint32_t rgb6(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | g << 8 | b << 16;
}

// Screen palette with the standard colours at indexes 1 to 7 (black at 0).
void load_palette() {
  screen_palette[1] = rgb6(63, 63, 63);
  screen_palette[2] = rgb6(48, 48, 48);
  screen_palette[3] = rgb6(32, 32, 32);
  screen_palette[4] = rgb6(0, 0, 63);
  screen_palette[5] = rgb6(63, 0, 0);
  screen_palette[6] = rgb6(63, 63, 0);
  screen_palette[7] = rgb6(0, 63, 0);
  f__remapallpalette(screen_palette);
  std_color_indices();
}

void draw_screen() {
  set_paint_style(kPaintSolid);
  set_paint_color(std_color[kStdLightGrey]);
  fill_polygon4({0, 0}, {639, 0}, {639, 479}, {0, 479});

  set_paint_color(std_color[kStdBlue]);
  fill_pie({100, 100}, {140, 100}, {140, 100}, 40, 0, 3600);

  // Hatched box: fill pattern 0 (11 22 44 88 ...), solid red border.
  set_paint_color(std_color[kStdRed]);
  set_paint_type(0);
  set_paint_style(kPaintPattern);
  fill_polygon4({200, 48}, {300, 48}, {300, 150}, {200, 150});
  set_paint_style(kPaintSolid);

  set_line_type(1);
  set_line_color(std_color[kStdGreen]);
  const GrPoint line[] = {{20, 300}, {300, 300}};
  draw_polyline(2, line);

  const TextItem title{.kind = kTextPlain,
                       .x = 320,
                       .y = 200,
                       .text = "QUVANE",
                       .spare = 0,
                       .color = std_color[kStdWhite],
                       .back_color = std_color[kStdBlue]};
  draw_text_item(&title);
  const TextItem big{.kind = kTextFourFold,
                     .x = 320,
                     .y = 240,
                     .text = "OK",
                     .spare = 0,
                     .color = std_color[kStdYellow],
                     .back_color = kNoBackColor};
  draw_text_item(&big);
}

}  // namespace

void main_task_body() {
  f_crt_opengr();
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  set_active_page(0);
  set_visual_page(0);
  font_init();
  set_full_cliprgn();
  load_palette();
  draw_screen();
  for (;;) f_os_wait_tim(0);
}
