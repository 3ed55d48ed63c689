// Stand-ins for services of the base layer. Each keeps the interface of the
// real one, declared in its module's header, and gives its neutral answer.
#include "base/clock_text.h"
#include "base/crt_records.h"
#include "base/def_tables.h"
#include "base/mdi_keys.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "tovi.h"

// ---- keys ----
// Keys come from the platform as they are delivered, without hold states.
std::int16_t ZELE_getkey(std::int16_t injected) {
  if (injected != 0) return injected;
  if (f_kbhit() == 0) return 0;
  const std::int16_t key = f_getch();
  if (key != 0) mdi_touch_signal(1);
  return key;
}
std::uint8_t ZELE_kbhit(std::uint8_t /*peek_only*/) { return f_kbhit() != 0 ? 1 : 0; }

// ---- soft keys, user screens and the display hand-over ----
void ZELE_mdi_disable2() {}
void ZELE_setuserskey(std::int32_t /*count*/, const std::int32_t* /*codes*/, const char* /*names*/,
                      const char* /*labels*/) {}
void ZELE_setuserscrn(std::int32_t /*count*/, std::int32_t* /*codes*/) {}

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
