// clock_part.h - the clock part of a screen: the date and time text of its
// kind (base/clock_text.h) drawn at the position of its screen_tbl row.
#ifndef QV_PARTS_CLOCK_PART_H
#define QV_PARTS_CLOCK_PART_H

#include "base/def_tables.h"

// Builds the clock text of the operated screen (its kind in sw_time) and,
// while the row's clock condition reads off, draws it at the row's position
// (x and y both nonzero) when it changed, when force is set, when the row's
// redraw request is set (a redraw of the screen asks so), when the condition
// read on before (last_state) or when a property change of the clock part
// waits: a refresh with nothing changed draws nothing. Nothing is done while
// a touch waits. 1 when a touch waits or the condition reads on, else 0.
int clock_part_refresh(int force, ScreenTblRow* row);
// Called by the ".crt" loader for the clock part of a screen that has a
// clock: stores the part id parsed from the text with its role and, unless
// number is -1, the clock's 1-based property row.
void scrn_part_id_set(int role, int number, const char* id_text, int subkind, std::int32_t screen);

// No clock text drawn yet.
void clock_part_reset();

#endif
