// prop_apply.h - applying a property change to the parts of a screen.
#ifndef QV_PARTS_PROP_APPLY_H
#define QV_PARTS_PROP_APPLY_H

#include <cstdint>

#include "base/part_records.h"

struct PropValues;

// Applies one change to every part of the screen that carries the part id;
// the parts are drawn again on the next refresh pass. 0, or -1 bad screen,
// -3 part not found, -4 bad code, -5 code not for that part, -6 bad value or
// part not changeable, -11 refused (bad id text, screen not loaded, no row).
int apply_property_change(std::int32_t screen, const char* part_id, std::int32_t code,
                          const char* value_text, std::int32_t value);

// The texts and colours of one state (1 or 2) of a display part: texts into
// the row, colours into the state's drawing by the class colour flags;
// *changed set when anything was written. 0.
int display_part_colors(int state, int flags, int drawing_swap, int border_swap, DispPartRec* part,
                        const PropValues* v, PropRow* row, int* changed);
// 1 when the resulting lower limit is not above the resulting upper limit.
int limits_in_order(double upper, double lower, int flags, double maximum, double minimum);
// 0 when a given limit lies outside the range of the data type, else 1.
int limits_fit_type(int type, int flags, double maximum, double minimum);

// Set when every part is to be redrawn.
extern std::uint8_t redraw_all_parts;
// Set when a property change was applied; the screen refresh clears it.
extern std::uint8_t props_applied;

// Gives every text entry of the screen's display-part drawings that shows a
// property row's text its own text back (the spare word cleared); called
// before the screen's property rows, which own those texts, or the drawings
// are freed.
void display_part_texts_restore(std::int32_t screen);

// No property applied and no redraw of every part asked for; no lent text
// kept.
void prop_apply_reset();

#endif
