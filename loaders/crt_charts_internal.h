// crt_charts_internal.h - the graph, meter and chart records of a ".crt" member: G,
// MR, MA, the line charts GT or GR with their GD series closed by GC, the
// bar charts BC with their BD items and the pie charts PC with their PD
// items.
//
// Each parser reads one record line into its record and gives 0, or -1 when
// the record does not fit (a kind outside its range, a series or item past
// the count its chart gave, no chart to add to). The chart parsers allocate
// the series, item and value rows whose counts their records give;
// crt_charts_free releases them.
#ifndef QV_BASE_CRT_CHARTS_INTERNAL_H
#define QV_BASE_CRT_CHARTS_INTERNAL_H

#include "base/chart_rows.h"

int crt_read_g(const char* line, GraphRec* graph);
int crt_read_mr(const char* line, MeterRec* meter);
int crt_read_ma(const char* line, MeterRec* meter);
int crt_read_gt(const char* line, LineChartRec* chart);
int crt_read_gr(const char* line, LineChartRec* chart);
// Into the chart's next series row.
int crt_read_gd(const char* line, LineChartRec* chart);
// Completes the chart.
int crt_read_gc(const char* line, LineChartRec* chart);
int crt_read_bc(const char* line, BarChartRec* chart);
// Into the chart's next item.
int crt_read_bd(const char* line, BarChartRec* chart);
int crt_read_pc(const char* line, PieChartRec* chart);
// Into the chart's next item.
int crt_read_pd(const char* line, PieChartRec* chart);

// Sets a line chart's enable signal (the rule of field_enable_signal).
void chart_enable_signal(LineChartRec* chart, const char* name, int bit);

// Frees the series, item and value rows of n charts of each kind (the chart
// arrays stay).
void crt_charts_free(LineChartRec* lines, int line_count, BarChartRec* bars, int bar_count,
                     PieChartRec* pies, int pie_count);

#endif
