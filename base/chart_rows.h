// chart_rows.h - the records of the graphs (G), meters (MR, MA), line
// charts (GT, GR, GD, GC), bar charts (BC, BD) and pie charts (PC, PD) of a
// screen, with the run-time state their display keeps in them.
#ifndef QV_BASE_CHART_ROWS_H
#define QV_BASE_CHART_ROWS_H

#include <cstddef>
#include <cstdint>

#include "base/part_records.h"
#include "base/signals.h"

// Source text of a graph or meter.
constexpr std::size_t kSourceTextMax = 81;
// Call text of a chart.
constexpr std::size_t kChartTextMax = 80;

// A bar graph (G).
struct GraphRec {
  std::int16_t direction;  // not 0: the bar grows along x
  std::int16_t x1;
  std::int16_t y1;
  std::int16_t x2;
  std::int16_t y2;
  char source[kSourceTextMax + 1];
  std::int32_t lower;
  std::int32_t upper;
  std::int16_t color;
  std::int16_t back_color;
  std::uint8_t drawn;
  std::int32_t last_value;
  SignalRef enable;
  PartId id;
  std::uint16_t prop_row;
};

// A meter (MR: kinds 0 and 1, bars; MA: kinds 2 and 3, needles).
struct MeterRec {
  PartId id;
  std::uint16_t prop_row;
  std::int16_t kind;
  std::int16_t area[4];
  std::int16_t area5;  // MA only
  char source[kSourceTextMax + 1];
  std::int32_t lower;
  std::int32_t upper;
  std::int16_t style;
  std::int16_t color;
  std::int16_t back_color;
  SignalRef enable;
  std::uint8_t drawn;
  std::int32_t last_value;
  std::uint8_t last_enable;
  std::uint8_t redraw_pending;
};

// A series of a line chart (GD).
struct LineSeriesRow {
  std::int16_t value1;
  std::int32_t value2;
  std::int16_t value3;
  std::int16_t value4;
  std::int16_t value5;
  SignalRef enable;
  // Run-time state of the display: the last value plotted, its y and x, and
  // the x reached before the last wrap.
  std::int32_t last_value;
  std::int16_t last_y;
  std::int16_t last_x;
  std::int16_t wrap_x;
};

// Run-time state of a line chart (the display keeps it; a full draw sets it up).
struct LineChartRun {
  std::uint8_t enabled;
  std::uint8_t script;
  std::uint8_t interpolate;  // a wrap with skipped samples waits for its completion
  std::int32_t position;     // sample position across the width
  std::int32_t counter;      // samples seen since the last plotted one
  std::int32_t skipped;
  double x_step;
  std::int32_t sweep_start;
  std::int32_t sweep_end;
  std::int32_t current_start;
};

// A line chart (GT or GR, its GD series, closed by GC). Fields named
// frame*, chart* and the series keep the record values in order.
struct LineChartRec {
  PartId id;
  std::uint16_t prop_row;
  // GC
  std::int16_t frame1;
  std::int16_t frame2;
  std::int32_t frame3_6[4];
  char source[kChartTextMax + 1];
  std::int16_t frame8_12[5];
  // GT or GR: values 1 to 6 (6 is the series count)
  std::int32_t chart1;
  std::int16_t chart2;
  std::int32_t chart3;
  std::int32_t chart4;
  std::int16_t chart5;
  std::int16_t series_count;
  LineSeriesRow* series;
  LineChartRun run;  // run-time state of the display
  // GT or GR: value 7; GT only: values 8 to 17
  std::int16_t chart7;
  std::int32_t chart8;
  std::int16_t chart9;
  std::int16_t chart10;
  std::int32_t chart11;
  std::int16_t chart12;
  std::int16_t chart13;
  std::int16_t chart14;
  std::int32_t chart15;
  std::int16_t chart16;
  std::int32_t chart17;
  SignalRef enable;
  std::uint8_t complete;
  std::int16_t series_read;  // GD rows read so far
};

// An item of a bar chart (BD) or a pie chart (PD).
struct ChartItem {
  std::int16_t value1;
  std::int32_t value2;
  std::int16_t value3;
  std::int16_t value4;
  std::int32_t* values;  // bar charts: values per item, zeroed
  std::int32_t value;    // pie charts: the value shown, never negative
};

// A bar chart (BC) with its items. values[] holds the record's values 1 to 3,
// then 5 (the item count) and 4 (the values per item).
struct BarChartRec {
  PartId id;
  std::uint16_t prop_row;
  std::int16_t values[5];
  std::int32_t value6;
  std::int32_t value7;
  char source[kChartTextMax + 1];
  std::int16_t values9_16[8];
  std::int32_t value17;
  std::int16_t value18;
  std::int16_t value19;
  std::int32_t value20;
  std::int16_t value21;
  ChartItem* items;
  std::int16_t item_count;   // record's value 4
  std::int16_t value_count;  // record's value 5
  std::int16_t items_read;
  std::uint8_t complete;
};

// A pie chart (PC) with its items. values[] holds the record's values 2 to 4
// (3 is the item count), then 7, 9, 6, 8 and 10.
struct PieChartRec {
  PartId id;
  std::uint16_t prop_row;
  std::int16_t value1;
  char source[kChartTextMax + 1];
  std::int16_t values[8];
  std::int32_t value11;
  std::int16_t value12;
  std::int16_t value13;
  std::int32_t value14;
  std::int16_t value15;
  ChartItem* items;
  std::int16_t item_count;
  std::int16_t items_read;
};

#endif
