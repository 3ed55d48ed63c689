// charts.h - line, bar and pie charts of the operated screen.
#ifndef QV_PARTS_CHARTS_H
#define QV_PARTS_CHARTS_H

struct LineChartRec;

// The operated screen's line charts; the ".crt" reader and the screen
// selection set them.
extern LineChartRec* cur_line_chart_recs;

// first 1: set up after a load; 0: sample and redraw what changed.
int refresh_line_charts(int first);
int refresh_bar_charts(int first);
int refresh_pie_charts(int first);

#endif
