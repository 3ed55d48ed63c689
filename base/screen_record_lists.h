// screen_record_lists.h - the record lists of each loaded screen: the rows
// the ".crt" reader allocates for the screen's fields, text messages, message
// lists and histories, image lamps, graphs, meters and charts, with the
// running positions of a load.
#ifndef QV_BASE_SCREEN_RECORD_LISTS_H
#define QV_BASE_SCREEN_RECORD_LISTS_H

#include "base/chart_rows.h"
#include "base/field_param_rows.h"
#include "base/history_rows.h"
#include "base/image_lamp_rows.h"
#include "base/keyin_records.h"
#include "base/message_list_rows.h"
#include "base/text_message_rows.h"

// The lists of one screen and the running positions of a load.
struct CrtRecordLists {
  FieldParamRow* params;  // FFPrmLst
  int param_pos;
  int param_cap;
  FkParamRow* fk;       // FKPrmLst
  QvFuncArgs* fk_args;  // FKPrm2Lst, two rows a key field
  int fk_pos;
  int fk_cap;
  FtTable ft;
  FtFileRow* ft_files;  // FTPrmLst
  int ft_pos;
  int ft_cap;
  int action_count;
  int highlight_count;
  int action_cap;
  int highlight_cap;
  FlListRow* fl_lists;  // FLPrmLst
  int fl_pos;
  int fl_cap;
  FlListRow* fh_lists;      // FHPrmLst
  DataField* fh_fields;     // FHFldPrmLst
  FhFormatRow* fh_formats;  // FHFmtPrmLst
  FhMsgRow* fh_messages;    // FHMsgPrmLst
  int fh_pos;
  int fh_cap;
  FmLampRow* lamps;  // FMPrmLst
  int fm_pos;
  int fm_cap;
  GraphRec* graphs;
  int graph_pos;
  int graph_cap;
  MeterRec* meters;
  int meter_pos;
  int meter_cap;
  LineChartRec* lines;
  int line_pos;  // the chart that GT, GR, GD and GC lines fill
  int line_cap;
  BarChartRec* bars;
  int bar_pos;  // the chart that BC and BD lines fill
  int bar_cap;
  PieChartRec* pies;
  int pie_count;
  int pie_cap;
  KeyInFieldRec* keyin;  // the screen's key-in buffer field, or null
};

// The record lists of each screen while its data is loaded (screen_record_slots
// slots, null before the ".crt" reader allocates them).
extern CrtRecordLists** screen_record_lists;
extern int screen_record_slots;
// The FtTable of the operated screen, or null when it has no text messages.
FtTable* cur_ft_table();

// The slot table freed (the lists in it go with the screens that loaded
// them, before this reset).
void screen_record_lists_reset();

#endif
