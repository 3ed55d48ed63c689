// popup_draw.cpp - frames, texts, buttons, input and screen saving of the
// executor's popups.
#include "executor/popup_draw_internal.h"

#include <cstring>

#include "base/alloc.h"
#include "base/env_settings.h"
#include "base/graphics.h"
#include "base/mdi_keys.h"
#include "base/signals.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "executor/fatal_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_ring_internal.h"
#include "tovi.h"

namespace {

// Draws the frames, texts and buttons of popups, tests touches and keys against them, and keeps
// the screen beneath so that it can be put back. popup_back_save tries a free popup page first and
// falls back to image pieces in memory; the PopupBack it returns records which, and
// popup_back_restore and popup_back_drop follow that record. Restoring pieces stamps
// back_restore_clock, and the next save into pieces waits until the rest time has passed. Frames,
// texts and buttons take screen coordinates, while the rectangle and triangle functions take list
// coordinates.
constexpr int kOffset = 12;  // list coordinates lie 12 dots up and left of the screen
constexpr std::uint16_t kSolidLine = 0xFFFF;
constexpr int kCellWidthLarge = 16;
constexpr int kCellHeightLarge = 25;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kMax14 = 14;

}  // namespace

// Each set holds one saved background in pieces. A piece owns its image while in_use is set, and
// popup_draw_reset releases both sets.
BackSave box_back_saves[kBackSavePieces] = {};
BackSave popup_back_saves[kBackSavePieces] = {};
// Time of the last restore from pieces; 0 means there is nothing to wait for.
std::uint32_t back_restore_clock = 0;

namespace {

int popup_cell_width() { return intenv_opt.opt2 == 1 ? kCellWidthLarge : kCellWidth; }
int popup_cell_height() { return intenv_opt.opt2 == 1 ? kCellHeightLarge : kCellHeight; }

// The top-left corner of a text of len bytes centred in the given box.
void popup_text_place(int* x, int* y, int width, int height, int len, int cell_w, int cell_h) {
  // A width or height of 0 leaves that coordinate alone, for callers that align the text
  // themselves. Five characters of 8 dots in a width of 100 move x by (100 - 40) / 2 = 30.
  if (width != 0) *x += (width - len * cell_w) / 2;
  if (height != 0) *y += (height - cell_h) / 2;
}

// Draws a line in solid style from (x1, y1) to (x2, y2) in the current colour.
void popup_line(int x1, int y1, int x2, int y2) {
  f__moveto(screen_coord(x1), screen_coord(y1));
  f__lineto(screen_coord(x2), screen_coord(y2));
}

// Runs draw with the solid line style and puts the previous style back.
template <typename Draw>
void popup_solid(Draw draw) {
  const std::uint16_t previous = draw_state.line_style;
  set_user_line_style(kSolidLine);
  draw();
  set_user_line_style(previous);
}

// Pressing swaps the two edge colours, so the raised frame looks sunken. The colours are read
// through pointers at each drawing, so all of them must be set.
void popup_button_frame(int popup_x, int popup_y, int pressed, const PopupButton* b) {
  const int x = popup_x + b->x;
  const int y = popup_y + b->y;
  if (pressed != 0) {
    draw_frame_3d(x, y, b->width, b->height, *b->pressed_color, *b->edge2_color, *b->edge1_color);
  } else {
    draw_frame_3d(x, y, b->width, b->height, *b->face_color, *b->edge1_color, *b->edge2_color);
  }
}

// Waits until the pieces may be taken again after the last restore.
void back_pieces_rest() {
  if (back_restore_clock == 0) return;
  while (f_clock() - back_restore_clock < kBackPieceRestTicks) f_os_wait_tim(0);
}

}  // namespace

// ---- drawing ----

void draw_frame_3d(int x, int y, int width, int height, int face, int edge1, int edge2) {
  f__setcolor(platform_colour(face));
  // The edges are two dots wide, so the face leaves them out: with width 100 it covers dots 2 to
  // 97.
  f__rectangle(TOVI_GFILLINTERIOR, screen_coord(x + 2), screen_coord(y + 2),
               screen_coord(x + width - 3), screen_coord(y + height - 3));
  popup_solid([&] {
    f__setcolor(platform_colour(edge1));
    for (int i = 0; i < 2; ++i) {
      // The second line of each edge is one dot shorter, so the two colours meet along a diagonal
      // in the corners.
      popup_line(x, y + i, x + width - 2 - i, y + i);
      popup_line(x + i, y, x + i, y + height - 2 - i);
    }
    f__setcolor(platform_colour(edge2));
    for (int i = 0; i < 2; ++i) {
      popup_line(x + i, y + height - 1 - i, x + width - 1, y + height - 1 - i);
      popup_line(x + width - 1 - i, y + i, x + width - 1 - i, y + height - 1);
    }
  });
}

void popup_text(int x, int y, int width, int height, const char* text, int color, int back) {
  popup_text_place(&x, &y, width, height, static_cast<int>(std::strlen(text)), popup_cell_width(),
                   popup_cell_height());
  draw_text_plain(text, screen_coord(x), screen_coord(y), platform_colour(color),
                  platform_colour(back));
}

void popup_text_max14(int x, int y, int width, int height, const char* text, int color, int back) {
  char cut[kMax14 + 1] = {};
  // If the cut would fall inside a multibyte character, one byte less is taken so that no half
  // character is drawn. The zeroed buffer ends the text, which strncpy does not do for a longer
  // source.
  const int n = mb_cut_inside(text, kMax14) != 0 ? kMax14 - 1 : kMax14;
  std::strncpy(cut, text, static_cast<std::size_t>(n));
  popup_text(x, y, width, height, cut, color, back);
}

// Uses the 8 by 16 cells in either layout, where popup_text follows the layout setting.
void popup_text_small(int x, int y, int width, int height, const char* text, int color, int back) {
  popup_text_place(&x, &y, width, height, static_cast<int>(std::strlen(text)), kCellWidth,
                   kCellHeight);
  f_gr_dispsstr(text, screen_coord(x), screen_coord(y), platform_colour(color),
                platform_colour(back));
}

void popup_button_draw(int popup_x, int popup_y, int pressed, const PopupButton* button) {
  popup_button_frame(popup_x, popup_y, pressed, button);
  msg_conv_mode2 = 1;
  popup_text(popup_x + button->x, popup_y + button->y, button->width, button->height, button->label,
             *button->label_color, kNoBackColor);
}

void popup_button_draw_small(int popup_x, int popup_y, int pressed, const PopupButton* button) {
  popup_button_frame(popup_x, popup_y, pressed, button);
  popup_text_small(popup_x + button->x, popup_y + button->y, button->width, button->height,
                   button->label, *button->label_color, kNoBackColor);
}

void popup_rect_fill(int x1, int y1, int x2, int y2, int color) {
  popup_solid([&] {
    f__setcolor(platform_colour(color));
    f__rectangle(TOVI_GFILLINTERIOR, screen_coord(x1 + kOffset), screen_coord(y1 + kOffset),
                 screen_coord(x2 + kOffset), screen_coord(y2 + kOffset));
  });
}

void popup_rect_frame(int x1, int y1, int x2, int y2, int color) {
  popup_solid([&] {
    f__setcolor(platform_colour(color));
    f__rectangle(TOVI_GBORDER, screen_coord(x1 + kOffset), screen_coord(y1 + kOffset),
                 screen_coord(x2 + kOffset), screen_coord(y2 + kOffset));
  });
}

void popup_triangle_fill(const std::int16_t points[6], int color) {
  popup_solid([&] {
    f__setcolor(platform_colour(color));
    for (int i = 0; i < 3; ++i) {
      // The index wraps from 2 to 0, which closes the outline; a gap would let the fill below run
      // out.
      const int j = (i + 1) % 3;
      popup_line(points[2 * i] + kOffset, points[2 * i + 1] + kOffset, points[2 * j] + kOffset,
                 points[2 * j + 1] + kOffset);
    }
    // The fill starts at the centroid, the mean of the three corners, and stops at the outline
    // because both have the same colour.
    const int fx = (points[0] + points[2] + points[4] + 3 * kOffset) / 3;
    int fy = (points[1] + points[3] + points[5] + 3 * kOffset) / 3;
    // A triangle that reaches below the screen can have its centroid there too. If its first
    // corner is still visible, the fill starts in the last row instead.
    if (fy >= ScreenHeight && points[1] + kOffset < ScreenHeight) fy = ScreenHeight - 1;
    f__floodfill(screen_coord(fx), screen_coord(fy), platform_colour(color));
  });
}

// ---- input ----

int popup_button_hit(int popup_x, int popup_y, int count, const PopupButton* buttons) {
  TouchPoint p = {};
  if (read_touch(&p, 0) == 0) return 0;
  mdi_touch_signal(1);
  for (int i = 0; i < count; ++i) {
    const int x1 = popup_x + buttons[i].x;
    const int y1 = popup_y + buttons[i].y;
    if (x1 < p.x && p.x < x1 + buttons[i].width - 1 && y1 < p.y &&
        p.y < y1 + buttons[i].height - 1) {
      return i + 1;
    }
  }
  return 0;
}

// Blocks until the touch ends, so that one press is not taken again by whatever reads touches
// next.
void touch_release_wait() {
  TouchPoint p = {};
  while (read_touch(&p, 0) != 0) {
    mdi_touch_signal(1);
    f_os_wait_tim(0);
  }
  touch_feedback_off();
}

// Unlike popup_button_hit, the borders count and no signal is given: a region at 100 with width 50
// takes 100 to 150. Where regions share a border, the first one wins.
int list_popup_hit(int count, const PopupRegion* regions) {
  TouchPoint p = {};
  if (read_touch(&p, 0) == 0) return 0;
  for (int i = 0; i < count; ++i) {
    const PopupRegion& r = regions[i];
    if (r.x <= p.x && p.x <= r.x + r.width && r.y <= p.y && p.y <= r.y + r.height) return i + 1;
  }
  return 0;
}

int list_popup_key_poll() {
  if (ZELE_kbhit(1) == 0) return 0;
  const int key = ZELE_getkey(0);
  // A key that is no list key gives 0, just like no key at all.
  return is_list_key(key) ? key : 0;
}

// ---- saving the screen ----

int back_save_page(int x, int y, int width, int height) {
  for (int level = 0; level < kPopupPages; ++level) {
    if (popup_page_saved[level] != kPopupPageFree) continue;
    popup_page_save(x, y, width, height, level);
    return level + 1;
  }
  return 0;
}

void back_restore_page(int x, int y, int width, int height, int page) {
  popup_page_put_back(x, y, width, height, page - 1);
}

int back_save_images(int x, int y, int width, int height, int count, BackSave* pieces) {
  back_pieces_rest();
  // One piece, or an even number laid out in two rows: 4 gives two by two, 2 gives one above the
  // other.
  if (count != 1 && (count < 2 || count > kBackSavePieces || count % 2 != 0)) return -1;
  // The marks are cleared without freeing, so images still held in the pieces have to be restored
  // or freed before this call.
  for (int i = 0; i < count; ++i) pieces[i].in_use = 0;
  const int rows = count == 1 ? 1 : 2;
  const int columns = count / rows;
  const int pw = width / columns;
  const int ph = height / rows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      BackSave& piece = pieces[r * columns + c];
      const int x1 = x + c * (pw + 1);
      const int y1 = y + r * (ph + 1);
      // Each piece reaches one dot into the next, which also covers the dot lost when an odd size
      // is halved: width 201 in two columns gives pieces from 0 to 101 and 101 to 202.
      const int x2 = x1 + pw + 1;
      const int y2 = y1 + ph + 1;
      const std::int32_t size =
          f__imagesize(screen_coord(x1), screen_coord(y1), screen_coord(x2), screen_coord(y2));
      // Pieces taken before this return stay marked in_use, so back_free_images can still release
      // them.
      if (size <= 0 || size > kBackPieceMaxBytes) return -1;
      piece.image = checked_malloc(static_cast<std::size_t>(size));
      f__getimage(screen_coord(x1), screen_coord(y1), screen_coord(x2), screen_coord(y2),
                  piece.image);
      piece.in_use = 1;
      // Kept already converted, so back_restore_images passes them on as they are.
      piece.x = screen_coord(x1);
      piece.y = screen_coord(y1);
    }
  }
  return 0;
}

void back_restore_images(int count, BackSave* pieces) {
  for (int i = 0; i < count; ++i) {
    BackSave& piece = pieces[i];
    if (piece.in_use == 0) continue;
    f__putimage(piece.x, piece.y, piece.image, TOVI_GPSET);
    f_free(piece.image);
    piece.image = nullptr;
    piece.in_use = 0;
  }
  back_restore_clock = f_clock();
  // 0 is reserved for no restore, so a clock that reads 0 is stored as 1.
  if (back_restore_clock == 0) back_restore_clock = 1;
}

// Releases the pieces without drawing them, and leaves the clock alone because nothing was put on
// the screen.
void back_free_images(int count, BackSave* pieces) {
  for (int i = 0; i < count; ++i) {
    BackSave& piece = pieces[i];
    if (piece.in_use == 0) continue;
    f_free(piece.image);
    piece.image = nullptr;
    piece.in_use = 0;
  }
}

// saved turns 0 when neither a page nor the pieces could take the background.
PopupBack popup_back_save(int x, int y, int width, int height, BackSave* pieces) {
  PopupBack back = {
      screen_coord(x), screen_coord(y), screen_coord(width), screen_coord(height), 0, pieces, 1};
  back.page = static_cast<std::int16_t>(back_save_page(x, y, width, height));  // 0 to kPopupPages
  if (back.page == 0 && back_save_images(x, y, width, height, kBackSavePieces, pieces) != 0) {
    back.saved = 0;
  }
  return back;
}

void popup_back_restore(const PopupBack& back) {
  if (back.page != 0) {
    back_restore_page(back.x, back.y, back.width, back.height, back.page);
  } else {
    back_restore_images(kBackSavePieces, back.pieces);
  }
}

void popup_back_drop(const PopupBack& back) {
  if (back.page == 0) back_free_images(kBackSavePieces, back.pieces);
}

void popup_draw_reset() {
  for (BackSave* saves : {box_back_saves, popup_back_saves}) {
    for (int i = 0; i < kBackSavePieces; ++i) {
      // Restoring and freeing both set image to null, so a pointer found here is still owned and
      // is freed once.
      if (saves[i].image != nullptr) f_free(saves[i].image);
      saves[i] = {};
    }
  }
  back_restore_clock = 0;
}
