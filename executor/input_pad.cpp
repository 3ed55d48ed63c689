// input_pad.cpp - the keys of the input pads, their labels and layouts, the
// key poll and touch test, the placement of the small pad and of the
// ten-key pad, and the enter glyph.
#include "executor/input_pad_internal.h"

#include <algorithm>
#include <cstring>

#include "base/colors.h"
#include "base/env_settings.h"
#include "base/graphics.h"
#include "base/mdi_keys.h"
#include "base/signals.h"
#include "executor/touch_ring_internal.h"
#include "tovi.h"

namespace {

// Holds the key tables of the numeric input pads and answers which key was pressed, where a pad
// goes and what its keys show. The tables are built once at start-up and keep pointers to the
// label buffers and the standard colours, so a label rewritten later shows without a rebuild. MDI
// keys come in through pad_key_poll and touches through pad_key_hit, and both answer with the same
// key numbers, 0 for none. pad_place and pad_place_small put the small pad near a field, while
// pad_view_origin_set moves the view for the big one. The labels must be set by pad_labels_init
// and pad_point_label_set before they can be seen.
constexpr std::size_t kLabelSize = 8;
// Labels of the keys, set at power-on; key 15's changes with each opening.
char big_labels[kPadKeyCount][kLabelSize] = {};
char small_labels[kPadKeyCount][kLabelSize] = {};
// One buffer serves key 15 of both pads, so pad_point_label_set changes both at once.
char point_label[kLabelSize] = {};

// Full-width digits 1..9 and 0 (Shift-JIS).
constexpr const char* kDigitLabels[10] = {"\x82\x50", "\x82\x51", "\x82\x52", "\x82\x53",
                                          "\x82\x54", "\x82\x55", "\x82\x56", "\x82\x57",
                                          "\x82\x58", "\x82\x4f"};
constexpr char kPlusMinus[] = "\x81\x7d";
constexpr char kTimes[] = "\x81\x7e";
constexpr char kFullC[] = "\x82\x62";

// Keeps at most 7 bytes and always ends the text; a longer label loses its tail.
void label_set(char* slot, const char* text) {
  std::strncpy(slot, text, kLabelSize - 1);
  slot[kLabelSize - 1] = '\0';
}

char* label_of(char (*labels)[kLabelSize], int n) {
  return n == kPadKeyPoint ? point_label : labels[n - 1];
}

// Key n: label colour 0, face 3, pressed face 2, edges 1 and 0 unless given.
PopupButton pad_key(char (*labels)[kLabelSize], int n, int x, int y, int w, int h,
                    int label_color = kStdBlack, int face = kStdGrey) {
  // Takes the addresses of the colour entries, not their values, so the tables may be built before
  // the standard colours are set.
  return PopupButton{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                     static_cast<std::int16_t>(w), static_cast<std::int16_t>(h),
                     &std_color[label_color],     &std_color[face],
                     &std_color[kStdLightGrey],   &std_color[kStdWhite],
                     &std_color[kStdBlack],       label_of(labels, n)};
}

// Wraps the array because a function cannot return a bare array by value.
struct BigKeys {
  PopupButton keys[kPadKeyCount];
};
// The big pad; the large layout stands every key dx right and dy down.
BigKeys big_keys(int dx, int dy) {
  auto k = [&](int n, int x, int y, int w, int h, int label = kStdBlack, int face = kStdGrey) {
    return pad_key(big_labels, n, x + dx, y + dy, w, h, label, face);
  };
  // The order must follow the key numbers, since pad_key_hit answers index + 1 and tests key 12 by
  // its index.
  return {{k(1, 10, 222, 60, 50), k(2, 75, 222, 60, 50), k(3, 140, 222, 60, 50),
           k(4, 10, 167, 60, 50), k(5, 75, 167, 60, 50), k(6, 140, 167, 60, 50),
           k(7, 10, 112, 60, 50), k(8, 75, 112, 60, 50), k(9, 140, 112, 60, 50),
           k(10, 75, 277, 60, 50), k(11, 205, 112, 60, 68, kStdRed),
           k(12, 205, 186, 60, 68, kStdWhite, kStdBlue),
           k(13, 205, 260, 60, 68, kStdBlack, kStdLightGrey),
           k(14, 10, 277, 60, 50, kStdBlack, kStdLightGrey),
           k(15, 140, 277, 60, 50, kStdBlack, kStdLightGrey)}};
}
// Key 1 stands at (10, 222) in the normal layout and at (30, 231) in the large one; the key sizes
// do not change.
constexpr int kBigLargeDx = 20;
constexpr int kBigLargeDy = 9;
const BigKeys kBigKeys = big_keys(0, 0);
const BigKeys kBigKeysLarge = big_keys(kBigLargeDx, kBigLargeDy);

// The small pad: digits and keys 10, 11, 14, 15 on a grid of step s and
// size s from (5, top); keys 12 and 13 by layout.
BigKeys small_keys(int step, int top, PopupButton key12, PopupButton key13) {
  // Row 0 is the top row with 7, 8 and 9. Key 5 in column 1, row 1 lands at (37, 66) with step 32
  // and top 34, and at (45, 83) with step 40 and top 43.
  auto k = [&](int n, int col, int row, int label = kStdBlack) {
    return pad_key(small_labels, n, 5 + col * step, top + row * step, step, step, label);
  };
  return {{k(1, 0, 2), k(2, 1, 2), k(3, 2, 2), k(4, 0, 1), k(5, 1, 1), k(6, 2, 1), k(7, 0, 0),
           k(8, 1, 0), k(9, 2, 0), k(10, 3, 0), k(11, 3, 2, kStdRed), key12, key13, k(14, 4, 0),
           k(15, 3, 1)}};
}
constexpr int kSmallStep = 32;
constexpr int kSmallTop = 34;
constexpr int kLargeStep = 40;
constexpr int kLargeTop = 43;
const BigKeys kSmallInteger =
    small_keys(kSmallStep, kSmallTop, pad_key(small_labels, 12, 162, 5, 24, 24),
               pad_key(small_labels, 13, 138, 98, 48, 32));
const BigKeys kSmallReal =
    small_keys(kSmallStep, kSmallTop, pad_key(small_labels, 12, 173, 34, 24, 24),
               pad_key(small_labels, 13, 149, 98, 48, 32));
const BigKeys kSmallLarge =
    small_keys(kLargeStep, kLargeTop,
               pad_key(small_labels, 12, 218, 5, 32, 28, kStdBlack, kStdLightGrey),
               pad_key(small_labels, 13, 200, 123, 48, 40));

// Pad sizes of the placement and of the ten-key origin.
constexpr int kRealPadWidthLarge = 430;  // wider than the pad is drawn
constexpr int kSmallPadWidthLarge = 255;
constexpr int kSmallPadHeightLarge = 168;
// The small pad sizes end 5 pixels past the outermost keys: key 12 gives 173 + 24 + 5 = 202 here
// and 162 + 24 + 5 = 191 for integers, and key 13 gives the height 98 + 32 + 5 = 135. Moving a key
// means changing these too.
constexpr int kRealPadWidth = 202;
constexpr int kIntPadWidth = 191;
constexpr int kSmallPadHeight = 135;
constexpr int kBigPadWidthLarge = 315;
constexpr int kBigPadHeightLarge = 346;
constexpr int kBigPadWidth = 275;
constexpr int kBigPadHeight = 337;

bool large_layout() { return intenv_opt.opt2 == 1; }

void place(int x, int y, int width, int height, int pw, int ph, std::int16_t* out_x,
           std::int16_t* out_y) {
  const int sw = ScreenWidth;
  const int sh = ScreenHeight;
  const int right = x + width;
  const int bottom = y + height;
  // Bit 1 means room to the right of the field, bit 4 room below it. On a 640 by 480 screen, a 202
  // by 135 pad for a field at (500, 100) sized 100 by 30 has room only below: fit is 4 and the
  // corner becomes (437, 130).
  int fit = (right + pw <= sw ? 1 : 0) + (bottom + ph <= sh ? 4 : 0);
  if (fit == 0) {
    if (pw <= x) {
      fit = 2;
    } else if (ph <= y) {
      fit = 8;
    }
  }
  const int cx = x + width / 2;
  const int cy = y + height / 2;
  // Tells in which half the field's centre lies: 1 left, 2 right, 4 upper, 8 lower, so 10 is the
  // lower right quarter. A centre exactly on the middle adds nothing for that axis.
  const int side = (cx < sw / 2 ? 1 : cx > sw / 2 ? 2 : 0) + (cy < sh / 2 ? 4 : 0) +
                   (cy > sh / 2 ? 8 : 0);
  // Starts from the lower right corner of the screen, one pixel in; an axis that the switch leaves
  // alone keeps this value.
  int px = sw - pw - 1;
  int py = sh - ph - 1;
  switch (fit) {
    case 1:
      px = right;
      break;
    case 2:
      px = x - pw;
      break;
    case 4:
      py = bottom;
      break;
    case 5:
      px = right;
      py = bottom;
      break;
    case 8:
      py = y;
      break;
    default:
      // No side had room, so the pad may cover the field; it goes to the screen edge away from the
      // field's centre. The sides not named here keep the lower right corner.
      if (side == 2 || side == 6) {
        px = 0;
      } else if (side == 8 || side == 9) {
        py = 0;
      } else if (side == 10) {
        px = 0;
        py = 0;
      }
      break;
  }
  *out_x = static_cast<std::int16_t>(px);
  *out_y = static_cast<std::int16_t>(py);
}

}  // namespace

const char* const pad_caption_name = "NAME";
const char* const pad_caption_old = "OLDDATA";
const char* const pad_caption_new = "NEWDATA";

void small_pad_labels_init() {
  for (int i = 0; i < 10; ++i) label_set(small_labels[i], kDigitLabels[i]);
  label_set(small_labels[kPadKeyClear - 1], kFullC);
  label_set(small_labels[kPadKeyCancel - 1], kTimes);
  // Left empty because pad_enter_glyph_draw draws an arrow on this key.
  label_set(small_labels[kPadKeyInput - 1], "");
  label_set(small_labels[kPadKeyMinus - 1], kPlusMinus);
}

void pad_labels_init() {
  // The digit labels run 1 to 9 and then 0, so slot 9 gives key 10 its "0".
  for (int i = 0; i < 10; ++i) label_set(big_labels[i], kDigitLabels[i]);
  label_set(big_labels[kPadKeyClear - 1], "CLEAR");
  label_set(big_labels[kPadKeyCancel - 1], "KEYCLR");
  label_set(big_labels[kPadKeyInput - 1], "INPUT");
  label_set(big_labels[kPadKeyMinus - 1], kPlusMinus);
  small_pad_labels_init();
}

void pad_point_label_set(PadPointLabel label) {
  label_set(point_label, label == kPadPointDot        ? "."
                         : label == kPadPointExponent ? "./e"
                                                      : "");
}

const PopupButton* pad_big_keys() {
  return large_layout() ? kBigKeysLarge.keys : kBigKeys.keys;
}

// The layout is the caller's choice, whereas pad_place and pad_place_small read the screen option
// themselves; the two have to agree or the keys will not match the space reserved.
const PopupButton* pad_small_keys(PadLayout layout) {
  switch (layout) {
    case kPadLayoutReal:
      return kSmallReal.keys;
    case kPadLayoutLarge:
      return kSmallLarge.keys;
    default:
      return kSmallInteger.keys;
  }
}

int pad_char_key(int character, int decimal_allowed) {
  if (character >= '1' && character <= '9') return character - '0';
  switch (character) {
    case '-':
      return kPadKeyMinus;
    case '.':
      return decimal_allowed != 0 ? kPadKeyPoint : kPadKeyNone;
    case '0':
      // The digit 0 becomes 10 because 0 already stands for no key.
      return kPadKeyZero;
    default:
      return kPadKeyNone;
  }
}

int pad_key_poll(int decimal_allowed) {
  if (ZELE_kbhit(1) == 0) return kPadKeyNone;
  const int key = ZELE_getkey(0);
  switch (key) {
    case kKeyDelete:
      return kPadKeyClear;
    case kKeyInput:
      return kPadKeyInput;
    case kKeyCan:
      return kPadKeyCancel;
    default:
      return pad_char_key(key, decimal_allowed);
  }
}

int pad_key_hit(int pad_x, int pad_y, int count, const PopupButton* keys) {
  TouchPoint p = {};
  if (read_touch(&p, 0) == 0) return kPadKeyNone;
  // Given for any touch that was read, even one that then hits no key.
  mdi_touch_signal(1);
  constexpr double kInner = 0.85;
  for (int i = 0; i < count; ++i) {
    const PopupButton& k = keys[i];
    int x1 = pad_x + k.x;
    int y1 = pad_y + k.y;
    int x2 = x1 + k.width - 1;
    int y2 = y1 + k.height - 1;
    // Other keys shrink around their centre: a height of 50 becomes 42, moved down by 4, so key 1
    // of the big pad at y 222 takes 227 to 267. Key 12 keeps its full area, which is only 24 by 24
    // in two of the small layouts.
    if (i + 1 != kPadKeyCancel) {
      const int w = static_cast<int>(k.width * kInner);
      const int h = static_cast<int>(k.height * kInner);
      x1 += (k.width - w) / 2;
      y1 += (k.height - h) / 2;
      x2 = x1 + w;
      y2 = y1 + h;
    }
    if (x1 < p.x && p.x < x2 && y1 < p.y && p.y < y2) return i + 1;
  }
  return kPadKeyNone;
}

void pad_place(int x, int y, int width, int height, std::int16_t* out_x, std::int16_t* out_y) {
  if (large_layout()) {
    place(x, y, width, height, kRealPadWidthLarge, kSmallPadHeightLarge, out_x, out_y);
  } else {
    place(x, y, width, height, kRealPadWidth, kSmallPadHeight, out_x, out_y);
  }
}

void pad_place_small(int x, int y, int width, int height, std::int16_t* out_x,
                     std::int16_t* out_y) {
  if (large_layout()) {
    place(x, y, width, height, kSmallPadWidthLarge, kSmallPadHeightLarge, out_x, out_y);
  } else {
    place(x, y, width, height, kIntPadWidth, kSmallPadHeight, out_x, out_y);
  }
}

void pad_view_origin_set(int x, int y) {
  const int pw = large_layout() ? kBigPadWidthLarge : kBigPadWidth;
  const int ph = large_layout() ? kBigPadHeightLarge : kBigPadHeight;
  const int sw = ScreenWidth;
  const int sh = ScreenHeight;
  // The origin is an offset from the centred position, and the corner is first held back so that
  // the pad stays on the screen. With width 640 and pad 275 the free space is 365 and the centre
  // 182: x 100 gives -82, x 500 is cut to 365 and gives 183.
  const int ox = x >= 0 ? std::min(x, sw - pw) - (sw - pw) / 2 : 0;
  const int oy = y >= 0 ? std::min(y, sh - ph) - (sh - ph) / 2 : 0;
  f__setvieworg(static_cast<std::int16_t>(ox), static_cast<std::int16_t>(oy));
}

void pad_enter_glyph_draw(int pad_x, int pad_y, PadLayout layout) {
  const bool large = layout == kPadLayoutLarge;
  // These offsets follow key 13 of each layout, 5 pixels in from its left edge: 138, 149 and 200
  // give 143, 154 and 205. If that key moves in the tables, the offsets here and in the two lines
  // below must move with it.
  const int gx = pad_x + (layout == kPadLayoutInteger ? 143 : layout == kPadLayoutReal ? 154 : 205);
  const int gy = pad_y + (large ? 148 : 113);
  const int t = pad_y + (large ? 131 : 106);
  // The outline runs from the arrow's tip round the head and the raised tail, and repeats the
  // first point to close itself.
  const int points[][2] = {{gx, gy},          {gx + 12, gy + 7}, {gx + 12, gy + 3},
                           {gx + 36, gy + 3}, {gx + 36, t},      {gx + 24, t},
                           {gx + 24, gy - 3}, {gx + 12, gy - 3}, {gx + 12, gy - 7},
                           {gx, gy}};
  f__setcolor(std_color[kStdBlack]);
  f__moveto(static_cast<std::int16_t>(points[0][0]), static_cast<std::int16_t>(points[0][1]));
  for (const auto& p : points) {
    f__lineto(static_cast<std::int16_t>(p[0]), static_cast<std::int16_t>(p[1]));
  }
}

// Empties the buffers in place; the key tables still point to them, so setting the labels again is
// enough to bring them back.
void input_pad_reset() {
  for (char* label : big_labels) label[0] = '\0';
  for (char* label : small_labels) label[0] = '\0';
  point_label[0] = '\0';
}
