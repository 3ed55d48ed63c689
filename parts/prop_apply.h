// prop_apply.h - applying a property change to a part.
#ifndef QV_PARTS_PROP_APPLY_H
#define QV_PARTS_PROP_APPLY_H

#include <cstdint>

// Applies one change and redraws the part: 0, or -1 bad screen, -3 part not
// found, -4 bad code, -5 code not for that part, -6 / -11 bad value.
int apply_property_change(std::int32_t screen, const char* part_id, std::int32_t code,
                          const char* value_text, std::int32_t value);

// Set when every part is to be redrawn.
extern std::uint8_t redraw_all_parts;
// Set when a property change was applied; the screen refresh clears it.
extern std::uint8_t props_applied;

#endif
