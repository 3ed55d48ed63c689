// image_lamp_rows.h - the rows of the image lamps (FM): the lamp row, the
// part row and the drawing of a part member that the lamps draw through.
#ifndef QV_BASE_IMAGE_LAMP_ROWS_H
#define QV_BASE_IMAGE_LAMP_ROWS_H

#include <cstdint>

#include "base/data_field_record.h"
#include "base/func_link.h"
#include "base/part_records.h"

// The lamp row of an image lamp (FMPrmLst).
struct FmLampRow {
  std::int32_t state;  // shown number (all 32 bits), -1 after loading
  std::int32_t last;   // last value read, -1 after loading
  QvFunc function;     // mode 2: the call that gives the lamp state
  char list_name[kPartFileNameMax + 1];
  QvFuncArgs args;
  std::int16_t noact_slot;  // -1 none
  std::int16_t noact_bit;
  char image[kPartFileNameMax + 1];
  char image2[kPartFileNameMax + 1];
  std::uint8_t task_index_flag;
};

// Draws a part member (".PRT") once at (x, y) with the base colour as the
// default colour and colours 1 to 3 substituted: the image lamps draw their
// members through it. The executor sets it to the symbol reader of the
// loaders at task entry, with its hooks (executor_hooks_install); null draws
// nothing.
// It answers kPartMemberFailed when the member's records failed (reported
// once; nothing is drawn).
using PartMemberDraw = int (*)(const char* member, int x, int y, int base_color, int color1,
                               int color2, int color3);
constexpr int kPartMemberFailed = -2;
extern PartMemberDraw fm_member_draw;

// The part row of an image lamp (its FFPrmLst row). values[] holds the
// record's values 11, 12, 13, 14, 9, 10 and 14 in that order.
struct FmParamRow {
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;
  std::int16_t height;
  std::uint8_t color;
  std::uint8_t mode;  // 2: the lamp state comes from its call
  std::int16_t values[7];
  std::int32_t number;  // value 8
  FmLampRow* lamp;
  DataField* field;
};

// No member drawer installed.
void image_lamp_rows_reset();

#endif
