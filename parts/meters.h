// meters.h - meters and graphs of the operated screen.
#ifndef QV_PARTS_METERS_H
#define QV_PARTS_METERS_H

#include <cstdint>

#include "parts/part_id.h"

struct GraphRec;
struct MeterRec;

// The operated screen's graphs and meters; the ".crt" reader and the screen
// selection set them.
extern GraphRec* cur_graph_recs;
extern MeterRec* cur_meter_recs;

// first 1: set up after a load; 0: sample and redraw what changed.
int refresh_graphs(int first);
int refresh_meters(int first);
// 1 when the part must be redrawn (its row, 1-based, is flagged changed - the
// flag is then cleared - or every part is to be redrawn); row 0 asks whether
// every part is to be redrawn.
int take_part_redraw(const PartId* id, std::uint16_t row);

#endif
