// crt_charts.cpp - the graph, meter and chart records of a ".crt" member.
//
// Their colours are palette indexes: one outside 0 to 255 is refused, never
// drawn as the colour of its low byte.
#include "loaders/crt_charts_internal.h"

#include "base/alloc.h"
#include "loaders/crt_fields_internal.h"
#include "loaders/crt_scan_internal.h"
#include "tovi.h"

namespace {

// Meter kinds a record gives (MA stores its kind plus 2).
constexpr int kMeterKindMax = 1;
// Stored kinds 0 and 1 come from MR and 2 and 3 from MA, so the one kind field also tells which
// record a meter came from.
constexpr int kNeedleKindBase = 2;

// A count from a record: a negative one counts as none.
std::int16_t chart_count(std::int16_t n) { return n < 0 ? 0 : n; }

// Scans the line twice: first for the kind alone, so that a bad kind is refused before m is
// written, then for all the values. The colours are checked only after they are stored, so m must
// not be used after -1.
int meter_read(const char* line, MeterRec* m, bool needle) {
  const char* values = crt_record_values(line, 3);
  std::int16_t kind = 0;
  if (crt_scan(values, &kind) == kCrtScanWide || kind < 0 || kind > kMeterKindMax) return -1;
  char enable[kCrtRecordLine] = {};
  // An empty name and bit -1 are what the enable signal gets when the scan stores nothing there;
  // only kCrtScanWide is refused.
  std::int16_t bit = -1;
  std::int16_t(&a)[4] = m->area;
  // The needle form has one value more, area5, between the area and the source.
  const int read =
      needle ? crt_scan(values, &kind, &a[0], &a[1], &a[2], &a[3], &m->area5, scan_word(m->source),
                        &m->lower, &m->upper, &m->style, &m->color, &m->back_color,
                        scan_word(enable), &bit)
             : crt_scan(values, &kind, &a[0], &a[1], &a[2], &a[3], scan_word(m->source), &m->lower,
                        &m->upper, &m->style, &m->color, &m->back_color, scan_word(enable), &bit);
  if (read == kCrtScanWide || !palette_indexes({m->color, m->back_color})) return -1;
  // An MA record of kind 1 is stored as 3, an MR record of kind 1 stays 1.
  m->kind = static_cast<std::int16_t>(needle ? kind + kNeedleKindBase : kind);
  field_enable_signal(&m->enable, enable, bit);
  return 0;
}

// GT and GR: the first seven chart values, then (GT) the other ten.
int line_chart_read(const char* line, LineChartRec* c, bool all) {
  char enable[kCrtRecordLine] = {};
  std::int16_t bit = -1;
  // The count is scanned into a local: c->series_count changes only together with the array it
  // measures.
  std::int16_t series = 0;
  const char* values = crt_record_values(line, 3);
  int read = 0;
  if (all) {
    read = crt_scan(values, &c->chart1, &c->chart2, &c->chart3, &c->chart4, &c->chart5, &series,
                    &c->chart7, &c->chart8, &c->chart9, &c->chart10, &c->chart11, &c->chart12,
                    &c->chart13, &c->chart14, &c->chart15, &c->chart16, &c->chart17,
                    scan_word(enable), &bit);
  } else {
    // GR leaves chart8 to chart17 as they were.
    read = crt_scan(values, &c->chart1, &c->chart2, &c->chart3, &c->chart4, &c->chart5, &series,
                    &c->chart7, scan_word(enable), &bit);
  }
  // Leaving here keeps the earlier series array and its count, which still match.
  if (read == kCrtScanWide) return -1;
  chart_enable_signal(c, enable, bit);
  // A chart read again gives up its earlier rows first, so c->series must be null or an array
  // allocated here.
  f_free(c->series);
  c->series_count = chart_count(series);
  // A count of -2 becomes 0 and the array null; crt_read_gd then refuses the first row, since 0 >=
  // 0.
  c->series = c->series_count > 0
                  ? static_cast<LineSeriesRow*>(checked_calloc(
                        static_cast<std::size_t>(c->series_count), sizeof(LineSeriesRow)))
                  : nullptr;
  c->series_read = 0;
  c->complete = 0;
  return 0;
}

// BD and PD: the four values of an item; false when one does not fit its
// field or the colour (the fourth) is no palette index.
bool chart_item_scan(const char* line, ChartItem* item) {
  return crt_scan(crt_record_values(line, 3), &item->value1, &item->value2, &item->value3,
                  &item->value4) != kCrtScanWide &&
         palette_indexes({item->value4});
}

// The items of a bar chart with their value arrays.
void bar_items_free(BarChartRec* c) {
  // Needs the item_count the array was allocated with, so callers reset the count only afterwards.
  for (int k = 0; c->items != nullptr && k < c->item_count; ++k) f_free(c->items[k].values);
  f_free(c->items);
  c->items = nullptr;
}

// The zeroed memory matters: items not read yet have null value arrays, which bar_items_free
// relies on when a chart was only partly read.
ChartItem* chart_items(std::int16_t count) {
  return count > 0 ? static_cast<ChartItem*>(
                         checked_calloc(static_cast<std::size_t>(count), sizeof(ChartItem)))
                   : nullptr;
}

}  // namespace

void chart_enable_signal(LineChartRec* chart, const char* name, int bit) {
  field_enable_signal(&chart->enable, name, bit);
}

int crt_read_g(const char* line, GraphRec* g) {
  char enable[kCrtRecordLine] = {};
  std::int16_t bit = -1;
  if (crt_scan(crt_record_values(line, 2), &g->direction, &g->x1, &g->y1, &g->x2, &g->y2,
               scan_word(g->source), &g->lower, &g->upper, &g->color, &g->back_color,
               scan_word(enable), &bit) == kCrtScanWide ||
      !palette_indexes({g->color, g->back_color})) {
    return -1;
  }
  field_enable_signal(&g->enable, enable, bit);
  g->id.flags = 0;
  return 0;
}

int crt_read_mr(const char* line, MeterRec* meter) { return meter_read(line, meter, false); }
int crt_read_ma(const char* line, MeterRec* meter) { return meter_read(line, meter, true); }

int crt_read_gt(const char* line, LineChartRec* chart) {
  return line_chart_read(line, chart, true);
}

int crt_read_gr(const char* line, LineChartRec* chart) {
  return line_chart_read(line, chart, false);
}

int crt_read_gd(const char* line, LineChartRec* c) {
  // Refuses a row beyond the announced count, and any row before GT or GR has allocated the array.
  if (c == nullptr || c->series_read >= c->series_count) return -1;
  LineSeriesRow* s = &c->series[c->series_read];
  char enable[kCrtRecordLine] = {};
  std::int16_t bit = -1;
  if (crt_scan(crt_record_values(line, 3), &s->value1, &s->value2, &s->value3, &s->value4,
               &s->value5, scan_word(enable), &bit) == kCrtScanWide ||
      !palette_indexes({s->value5})) {
    return -1;
  }
  field_enable_signal(&s->enable, enable, bit);
  // Counted only once accepted: a refused row leaves its slot to be overwritten by the next GD.
  ++c->series_read;
  // A row after GC opens the chart again until another GC.
  c->complete = 0;
  return 0;
}

int crt_read_gc(const char* line, LineChartRec* c) {
  if (c == nullptr) return -1;
  char enable[kCrtRecordLine] = {};
  std::int16_t bit = -1;
  if (crt_scan(crt_record_values(line, 3), &c->frame1, &c->frame2, &c->frame3_6[0], &c->frame3_6[1],
               &c->frame3_6[2], &c->frame3_6[3], scan_word(c->source), &c->frame8_12[0],
               &c->frame8_12[1], &c->frame8_12[2], &c->frame8_12[3], &c->frame8_12[4],
               scan_word(enable), &bit) == kCrtScanWide ||
      !palette_indexes({c->frame8_12[4]})) {
    return -1;
  }
  // Writes the same enable field that GT or GR filled.
  chart_enable_signal(c, enable, bit);
  c->complete = 1;
  return 0;
}

int crt_read_bc(const char* line, BarChartRec* c) {
  if (c == nullptr) return -1;
  // A chart read before the last one had all its items takes its place.
  bar_items_free(c);
  // Zeroed before the scan, so a refused record leaves a chart without items and crt_read_bd turns
  // down the BD lines that follow.
  c->item_count = 0;
  c->items_read = 0;
  c->value_count = 0;
  // The fourth value goes to values[4] and the fifth to values[3]: a record starting 1, 2, 3, 4, 6
  // announces 6 items of 4 values each. The colour is the fourteenth value.
  if (crt_scan(crt_record_values(line, 3), &c->values[0], &c->values[1], &c->values[2],
               &c->values[4], &c->values[3], &c->value6, &c->value7, scan_word(c->source),
               &c->values9_16[0], &c->values9_16[1], &c->values9_16[2], &c->values9_16[3],
               &c->values9_16[4], &c->values9_16[5], &c->values9_16[6], &c->values9_16[7],
               &c->value17, &c->value18, &c->value19, &c->value20, &c->value21) == kCrtScanWide ||
      !palette_indexes({c->values9_16[5]})) {
    return -1;
  }
  c->item_count = chart_count(c->values[3]);
  c->value_count = chart_count(c->values[4]);
  c->items = chart_items(c->item_count);
  c->items_read = 0;
  c->complete = 0;
  return 0;
}

int crt_read_bd(const char* line, BarChartRec* c) {
  if (c == nullptr || c->items_read >= c->item_count) return -1;
  ChartItem* item = &c->items[c->items_read];
  // A refused item returns before its array is allocated, so the next BD can reuse the slot
  // without leaking one.
  if (!chart_item_scan(line, item)) return -1;
  if (c->value_count > 0) {
    item->values = static_cast<std::int32_t*>(
        checked_calloc(static_cast<std::size_t>(c->value_count), sizeof(std::int32_t)));
  }
  ++c->items_read;
  return 0;
}

int crt_read_pc(const char* line, PieChartRec* c) {
  if (c == nullptr) return -1;
  // A chart read before the last one had all its items takes its place.
  f_free(c->items);
  // Must be null before the scan: a refused record returns early, and the next PC or
  // crt_charts_free would free the old pointer again.
  c->items = nullptr;
  c->item_count = 0;
  c->items_read = 0;
  // The values are not stored in index order: the item count is the third value (values[1]), the
  // colours are the eighth and tenth (values[6] and values[7]).
  if (crt_scan(crt_record_values(line, 3), &c->value1, &c->values[0], &c->values[1], &c->values[2],
               scan_word(c->source), &c->values[5], &c->values[3], &c->values[6], &c->values[4],
               &c->values[7], &c->value11, &c->value12, &c->value13, &c->value14,
               &c->value15) == kCrtScanWide ||
      !palette_indexes({c->values[6], c->values[7]})) {
    return -1;
  }
  c->item_count = chart_count(c->values[1]);
  c->items = chart_items(c->item_count);
  c->items_read = 0;
  return 0;
}

int crt_read_pd(const char* line, PieChartRec* c) {
  if (c == nullptr || c->items_read >= c->item_count) return -1;
  // Pie items get no value array, so freeing the item array alone releases them.
  if (!chart_item_scan(line, &c->items[c->items_read])) return -1;
  ++c->items_read;
  return 0;
}

// Frees what the records own, not the three record arrays themselves. The counts stay as they
// were, so a chart needs a new GT or GR, BC or PC before any GD, BD or PD is read into it.
void crt_charts_free(LineChartRec* lines, int line_count, BarChartRec* bars, int bar_count,
                     PieChartRec* pies, int pie_count) {
  for (int i = 0; lines != nullptr && i < line_count; ++i) {
    f_free(lines[i].series);
    lines[i].series = nullptr;
  }
  for (int i = 0; bars != nullptr && i < bar_count; ++i) bar_items_free(&bars[i]);
  for (int i = 0; pies != nullptr && i < pie_count; ++i) {
    f_free(pies[i].items);
    pies[i].items = nullptr;
  }
}
