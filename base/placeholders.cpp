// Stand-ins for services of the base layer. Each keeps the interface of the
// real one, declared in its module's header, and gives its neutral answer.
#include <cstdio>

#include "base/archive.h"
#include "base/color_members.h"
#include "base/compressed.h"
#include "base/def_tables.h"
#include "base/mdi_keys.h"
#include "base/screen_lists.h"

// ---- compressed members ----
// The member hook passes every member through unchanged; the bitmap hook has
// no image to give and answers null with the error texts filled.
const std::uint8_t* zip_inflate_entry(const char* /*name*/, const std::uint8_t* data,
                                      std::int32_t* /*size*/, char* /*error_text*/,
                                      char* /*cause_text*/, int /*channel*/) {
  return data;
}

std::uint8_t* zip_load_bitmap(const char* name, std::int16_t* /*width*/, std::int16_t* /*height*/,
                              char* error_text, char* cause_text) {
  std::snprintf(error_text, kZipTextSize, "ZIP exception in file = %s, function = %s, code = %d\n",
                name, "Unknown", 0);
  cause_text[0] = '\0';
  return nullptr;
}

// ---- soft keys, user screens and the display hand-over ----
void ZELE_mdi_disable2() {}
void ZELE_setuserskey(std::int32_t /*count*/, const std::int32_t* /*codes*/, const char* /*names*/,
                      const char* /*labels*/) {}
void ZELE_setuserscrn(std::int32_t /*count*/, std::int32_t* /*codes*/) {}

// ---- colour and pattern members ----
// The palette stays as it was; no user styles.
int color_data_read2() { return 0; }
int pat_data_read() { return 0; }

// ---- per-screen lists and definition tables ----
void crt_lists_alloc(int /*n*/) {}
void alloc_def_tables(int /*n*/) {}
