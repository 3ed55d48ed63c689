// Stand-ins for services of the base layer. Each keeps the interface of the
// real one, declared in its module's header, and gives its neutral answer.
#include "base/clock_text.h"
#include "base/color_members.h"
#include "base/crt_reader.h"
#include "base/def_tables.h"
#include "base/msgbox_area.h"
#include "base/part_records.h"
#include "base/screen_lists.h"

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

// ---- screen members ----
// The ".crt" and ".mcd" members add nothing to a screen.
std::int16_t crt_file_load(const char* /*name*/, FieldPartRec** /*part_slot*/, int /*mode*/,
                           std::int16_t* /*ctrl_words*/) {
  return 0;
}
std::int16_t mcd_data_load(const char* /*name*/) { return 0; }

// ---- message-box areas ----
// No area member is read: the box is not drawn.
int msgbox_area_read(const char* /*screen*/, ScriptMsgBox* /*box*/) { return 2; }
int msgbox_text_rows(ScriptMsgBox* /*box*/) { return -1; }
int msgbox_icon_draw(int /*icon*/, int /*x*/, int /*y*/) { return 0; }
