// charts.h - line, bar and pie charts of the operated screen.
#ifndef QV_PARTS_CHARTS_H
#define QV_PARTS_CHARTS_H

#include "base/screen_lists.h"

// The operated screen's line charts (cur_line_chart_recs) are declared with
// the screen lists in base/screen_lists.h.

// first 1: set up after a load; 0: sample and redraw what changed.
int refresh_line_charts(int first);
int refresh_bar_charts(int first);
int refresh_pie_charts(int first);

#endif
