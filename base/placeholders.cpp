// Stand-ins for services of the base layer. Each keeps the interface of the
// real one, declared in its module's header, and gives its neutral answer.
#include "base/clock_text.h"
#include "base/crt_records.h"
#include "base/def_tables.h"
#include "base/screen_lists.h"

// ---- field, message and chart records of ".crt" members ----
// Their records are passed over: a screen has no data fields, key links,
// text messages, histories, lamps, graphs, meters or charts.
void crt_record_slots_alloc(int /*n*/) {}
int crt_record_lists_alloc(CrtLoad* /*load*/) { return 0; }
void crt_record_lists_restart(CrtLoad* /*load*/, ScreenListRow* /*row*/) {}
int crt_field_record_read(CrtLoad* /*load*/, int /*kind*/, const char* /*line*/) { return 0; }
int crt_message_record_read(CrtLoad* /*load*/, int /*kind*/, const char* /*line*/) { return 0; }
int crt_chart_record_read(CrtLoad* /*load*/, int /*kind*/, const char* /*line*/) { return 0; }
int crt_record_lists_finish(CrtLoad* /*load*/) { return 0; }
void crt_record_lists_keep(CrtLoad* /*load*/, ScreenListRow* /*row*/) {}
void crt_record_lists_drop(CrtLoad* /*load*/) {}
void crt_record_lists_free(ScreenListRow* /*row*/) {}

// ---- screen clock ----
// No clock is drawn.
int clock_part_refresh(int /*force*/, ScreenTblRow* /*row*/) { return 0; }
