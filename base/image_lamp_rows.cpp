// image_lamp_rows.cpp - the part-member drawing of the image lamps.
#include "base/image_lamp_rows.h"

PartMemberDraw fm_member_draw = nullptr;

void image_lamp_rows_reset() { fm_member_draw = nullptr; }
