// Stand-ins for services of the base layer. Each keeps the interface of the
// real one, declared in its module's header, and gives its neutral answer.
#include "base/clock_text.h"
#include "base/color_members.h"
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

// ---- colour and pattern members ----
// The palette stays as it was; no user styles.
int color_data_read2() { return 0; }
int pat_data_read() { return 0; }

// ---- per-screen lists ----
void crt_lists_alloc(int /*n*/) {}
void crt_lists_free(PartRecord* /*part_records*/) {}

// ---- records of the ".mcd" member ----
// No ".mcd" records are built, so none has texts or drawings to free.
void field_str_texts_free(std::int32_t /*screen*/) {}
void disp_part_drawings_free(std::int32_t /*screen*/) {}
void disp_parts_drawn_clear(DispPartsList* /*parts*/) {}

// ---- screen clock ----
// No clock is drawn.
int clock_part_refresh(int /*force*/, ScreenTblRow* /*row*/) { return 0; }
