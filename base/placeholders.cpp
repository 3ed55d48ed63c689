// Stand-ins for services and words of modules that are not built yet (see
// placeholders.h). Each gives the neutral answer of the real one.
#include "base/placeholders.h"

#include "base/mdi_keys.h"
#include "base/screen_lists.h"
#include "parts/data_field.h"
#include "parts/draw_state.h"
#include "tovi.h"

std::uint32_t screen_palette[256] = {};

std::uint8_t pending_switch = 0;

int screen_change_check(std::int16_t /*kind*/, std::int16_t /*slot*/, std::int32_t /*flag*/) {
  return 0;
}

int han_to_zen_text(char* out, const char* text) {
  constexpr std::uint16_t kFullWidthBlank = 0x8140;
  char* o = out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    const std::uint16_t z = c == ' ' ? kFullWidthBlank : f_hantozen(c);
    *o++ = static_cast<char>(z >> 8);
    *o++ = static_cast<char>(z & 0xFF);
  }
  *o = '\0';
  return 0;
}

std::uint8_t keyin_edit_state() { return 0; }

void keyin_begin_field() {}

DataField* stand_in_data_fields = nullptr;

DataField* operated_data_fields() { return stand_in_data_fields; }

void pad_labels_init() {}

// ---- soft keys, user screens and the display hand-over ----
void ZELE_mdi_disable2() {}
void ZELE_setuserskey(std::int32_t /*count*/, const std::int32_t* /*codes*/,
                      const char* /*names*/, const char* /*labels*/) {}
void ZELE_setuserscrn(std::int32_t /*count*/, std::int32_t* /*codes*/) {}

// ---- colour and pattern members ----
// The palette stays as it was; no user styles.
int color_data_read2() { return 0; }
int pat_data_read() { return 0; }

// ---- per-screen lists and definition tables ----
ScreenListRow* ScreenList = nullptr;
void crt_lists_alloc(int /*n*/) {}
void alloc_def_tables(int /*n*/) {}
