// popup_draw_internal.h - what every popup of the executor shares: its frames, texts
// and buttons, its touch and key input, and the saving of the screen area it
// covers.
//
// A popup is drawn straight onto the visible page 0. Before drawing, the area
// it will cover is copied to a free spare video page (1 to 3) or, when none is
// free, cut into at most eight image pieces of at most 32768 bytes each; the
// popup puts it back when it closes. A popup ended by a pending screen change
// gives up its page (the change check frees it) and frees its pieces without
// drawing them: the new screen is drawn anyway.
#ifndef QV_EXECUTOR_POPUP_DRAW_INTERNAL_H
#define QV_EXECUTOR_POPUP_DRAW_INTERNAL_H

#include <cstdint>

// ---- buttons ----

// One button of a popup, at (x, y) from the popup's origin. The colours are
// references to standard colour cells, read when the button is drawn.
struct PopupButton {
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;
  std::int16_t height;
  const std::int16_t* label_color;
  const std::int16_t* face_color;
  const std::int16_t* pressed_color;
  const std::int16_t* edge1_color;
  const std::int16_t* edge2_color;
  const char* label;
};

// ---- saved screen areas ----

constexpr int kBackSavePieces = 8;
constexpr std::int32_t kBackPieceMaxBytes = 32768;
// Ticks after a restore from pieces before pieces are taken again.
constexpr std::uint32_t kBackPieceRestTicks = 125;

// One saved piece of the screen; the image is owned by the piece.
struct BackSave {
  std::int16_t in_use;
  std::int16_t x;
  std::int16_t y;
  void* image;
};

// The pieces of the message boxes, the text box and the debugger windows,
// and those of the list popup, the pads and the action window.
extern BackSave box_back_saves[kBackSavePieces];
extern BackSave popup_back_saves[kBackSavePieces];
// Platform clock at the last restore from pieces; 0 before the first.
extern std::uint32_t back_restore_clock;

// Where a popup's area went: page 1..3, or 0 for the pieces of its set.
struct PopupBack {
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;
  std::int16_t height;
  std::int16_t page;
  BackSave* pieces;
  std::int16_t saved;  // 0 when the pieces could not take the whole area
};

// ---- drawing ----

// A framed face: the inner rectangle in face, the top and left edges two
// dots thick in edge1, the bottom and right edges in edge2.
void draw_frame_3d(int x, int y, int width, int height, int face, int edge1, int edge2);
// Text centred horizontally in width and vertically in height where those
// are not 0 (cells 16 x 25 in the large layout, else 8 x 16).
void popup_text(int x, int y, int width, int height, const char* text, int color, int back);
// The same with the text cut to 14 bytes (13 when byte 14 would split a
// double-byte character).
void popup_text_max14(int x, int y, int width, int height, const char* text, int color, int back);
// The same centring in 8 x 16 cells, drawn in the small text kind.
void popup_text_small(int x, int y, int width, int height, const char* text, int color, int back);
// A button at its place from (popup_x, popup_y), pressed (edges swapped,
// pressed face) or not, with its label centred on no background.
void popup_button_draw(int popup_x, int popup_y, int pressed, const PopupButton* button);
void popup_button_draw_small(int popup_x, int popup_y, int pressed, const PopupButton* button);
// Filled rectangle and outline of (x1, y1)-(x2, y2) moved 12 dots right and
// down, in solid lines.
void popup_rect_fill(int x1, int y1, int x2, int y2, int color);
void popup_rect_frame(int x1, int y1, int x2, int y2, int color);
// A filled triangle of three points moved 12 dots right and down.
void popup_triangle_fill(const std::int16_t points[6], int color);

// ---- input ----

// Reads one touch: the number (1..count) of the first button whose inside
// (edges excluded) holds it, 0 for none or no touch.
int popup_button_hit(int popup_x, int popup_y, int count, const PopupButton* buttons);
// Drops touches until the ring is empty and no finger rests on the panel,
// then clears the press feedback.
void touch_release_wait();
// Touch regions of the list popup: {x, y, width, height}, bounds included.
struct PopupRegion {
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;
  std::int16_t height;
};
// Reads one touch: the number (1..count) of the first region holding it, 0
// for none or no touch.
int list_popup_hit(int count, const PopupRegion* regions);
// A waiting key of the list popup (13, 138, 139, 142, 143), else 0; any other
// waiting key is dropped.
int list_popup_key_poll();

// ---- saving the screen ----

// Copies the area into the first free spare page: the page 1..3, or 0.
int back_save_page(int x, int y, int width, int height);
// Copies the area back from the page and frees the page.
void back_restore_page(int x, int y, int width, int height, int page);
// Cuts the area into count pieces (1, or an even count up to 8, in two rows):
// 0, or -1 for a bad count or a piece over the size limit (the pieces taken
// so far stay in use).
int back_save_images(int x, int y, int width, int height, int count, BackSave* pieces);
// Draws every piece in use back, frees it and notes the clock.
void back_restore_images(int count, BackSave* pieces);
// Frees every piece in use without drawing it.
void back_free_images(int count, BackSave* pieces);

// Saves the area on a spare page, else in the eight pieces of the set.
PopupBack popup_back_save(int x, int y, int width, int height, BackSave* pieces);
// Puts the area back from where popup_back_save put it.
void popup_back_restore(const PopupBack& back);
// Gives the area up after a screen change: the change check has freed the
// page; the pieces are freed without drawing.
void popup_back_drop(const PopupBack& back);

// The saved backgrounds of the boxes and popups freed.
void popup_draw_reset();

#endif
