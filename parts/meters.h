// meters.h - meters and graphs of the operated screen.
#ifndef QV_PARTS_METERS_H
#define QV_PARTS_METERS_H

#include <cstdint>

#include "base/screen_lists.h"
#include "parts/part_id.h"

// The operated screen's graphs and meters (cur_graph_recs, cur_meter_recs)
// are declared with the screen lists in base/screen_lists.h.

// first 1: set up after a load; 0: sample and redraw what changed.
int refresh_graphs(int first);
int refresh_meters(int first);
// 1 when the part must be redrawn (its row, 1-based, is flagged changed - the
// flag is then cleared - or every part is to be redrawn); row 0 asks whether
// every part is to be redrawn.
int take_part_redraw(const PartId* id, std::uint16_t row);

#endif
