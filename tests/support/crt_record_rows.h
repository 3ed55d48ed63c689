// crt_record_rows.h - one row of every ".crt" record kind, for the tests and
// the fuzz target of the record readers, which fill them in place.
#ifndef QV_TESTS_SUPPORT_CRT_RECORD_ROWS_H
#define QV_TESTS_SUPPORT_CRT_RECORD_ROWS_H

#include "loaders/crt_charts_internal.h"
#include "loaders/crt_fields_internal.h"
#include "loaders/crt_messages_internal.h"

struct CrtRecordRows {
  static constexpr int kCallRows = 4;

  CrtFieldRec rec;
  DataField field;
  FieldPartRec part;
  FieldParamRow params;
  KeyLinkRow link;
  FkParamRow fk;
  QvFuncArgs fk_args[2];
  KeyInFieldRec keyin;
  FtFileRow ft_file;
  FtSymbolRow ft_symbol;
  FtCallRow actions[kCallRows];
  FtCallRow highlights[kCallRows];
  FlListRow list;
  FmLampRow lamp;
  DataField msg_field;
  FhFormatRow format;
  FhMsgRow message;
  GraphRec graph;
  MeterRec meter;
  LineChartRec line_chart;
  BarChartRec bar_chart;
  PieChartRec pie_chart;

  CrtFieldRows field_rows() { return CrtFieldRows{&rec, &field, &part}; }
  // The text-message rows with room for capacity action and highlight rows
  // (at most kCallRows).
  CrtFtRows ft_rows(int capacity) {
    return CrtFtRows{&params.ft, &ft_file,   &ft_symbol, actions, 0,
                     capacity,   highlights, 0,          capacity};
  }
  CrtFhRows fh_rows() { return CrtFhRows{&params.hist, &list, &msg_field, &format, &message}; }
};

#endif
