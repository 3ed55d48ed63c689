// Stand-ins for services of the base layer. Each keeps the interface of the
// real one, declared in its module's header, and gives its neutral answer.
#include "base/clock_text.h"
#include "base/color_members.h"
#include "base/crt_records.h"
#include "base/def_tables.h"
#include "base/mdi_keys.h"
#include "base/screen_lists.h"
#include "base/symbol_parts.h"

// ---- soft keys, user screens and the display hand-over ----
void ZELE_mdi_disable2() {}
void ZELE_setuserskey(std::int32_t /*count*/, const std::int32_t* /*codes*/, const char* /*names*/,
                      const char* /*labels*/) {}
void ZELE_setuserscrn(std::int32_t /*count*/, std::int32_t* /*codes*/) {}

// ---- colour and pattern members ----
// The palette stays as it was; no user styles.
int color_data_read2() { return 0; }
int pat_data_read() { return 0; }
std::uint8_t user_line_styles[kUserLineStyleBytes] = {};
// The points stay as the row has them.
void arc_end_points(CrtArc* /*arc*/) {}

// ---- text-message symbols ----
// No symbol member is read: every text message draws an empty symbol.
int txtmsg_symbol_load(const char* /*member*/, DisplayList** list, CrtCrdRow** rows) {
  static DisplayList empty_symbol{};
  *list = &empty_symbol;
  *rows = nullptr;
  return kSymbolOk;
}

// ---- records of the ".mcd" member ----
// No ".mcd" records are built, so none has texts or drawings to free.
void field_str_texts_free(std::int32_t /*screen*/) {}
void disp_part_drawings_free(std::int32_t /*screen*/) {}
void disp_parts_drawn_clear(DispPartsList* /*parts*/) {}

// ---- screen clock ----
// No clock is drawn.
int clock_part_refresh(int /*force*/, ScreenTblRow* /*row*/) { return 0; }
