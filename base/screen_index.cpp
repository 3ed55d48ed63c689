// screen_index.cpp - the index of the operated screen, the cache bytes and
// the loaded-screen name table.
#include "base/screen_index.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/helpers.h"
#include "base/startup_config.h"

// Hands out screen indexes by appending names to scrn_name, with open_sc_btm as both the next free
// row and the end of the searches. Nothing here removes a single row, so an index stays valid
// until screen_index_reset drops the whole table.
std::int32_t op_scrn = 0;
std::uint8_t* Cache = nullptr;
char (*scrn_name)[kScreenNameSize] = nullptr;
std::int16_t open_sc_btm = 0;

bool scrn_open_index_valid(int s) { return s >= 0 && s < open_sc_btm && s < Max_Op_Sc; }

const char* scrn_name_at(int index) {
  if (scrn_name == nullptr || !scrn_open_index_valid(index)) return nullptr;
  return scrn_name[index];
}

std::int16_t scrn_name_index(const char* name) {
  if (scrn_name == nullptr || name == nullptr || name[0] == '\0') return -1;
  for (int i = 0; i < open_sc_btm && i < Max_Op_Sc; ++i) {
    if (text_equal_nocase(scrn_name[i], name, kScreenNameSize)) return static_cast<std::int16_t>(i);
  }
  return -1;
}

// Makes no search for an existing row: a name registered twice takes two rows, and scrn_name_index
// finds the first. Callers that want one index per name look it up beforehand.
std::int16_t scrn_name_register(const char* name) {
  if (scrn_name == nullptr || name == nullptr || open_sc_btm < 0 || open_sc_btm >= Max_Op_Sc) {
    return -1;
  }
  const std::int16_t index = open_sc_btm;
  char* row = scrn_name[index];
  std::memset(row, 0, kScreenNameSize);
  copy_text(row, kScreenNameKept + 1, name);
  ++open_sc_btm;
  if (Cache != nullptr) {
    // The lookup uses the stored row, so a name cut to its kept length is sought in that form.
    const Screen2Row* cached = screen2_find(row);
    Cache[index] = cached != nullptr ? static_cast<std::uint8_t>(cached->cache) : 1;
  }
  return index;
}

std::int16_t autochg_scrn_index(std::int16_t cnc_number) {
  // The cast compares numbers as unsigned words: -1 is sought as 65535.
  const AutoChgRow* row = autochg_row_of_number(static_cast<std::uint16_t>(cnc_number));
  return row != nullptr ? scrn_name_index(row->name) : -1;
}

void screen_index_reset() {
  op_scrn = 0;
  free_and_clear(Cache, scrn_name);
  open_sc_btm = 0;
}

void screen_index_check(const char* table, std::int32_t index) {
  if (index >= 0 && index < Max_Op_Sc) return;
  std::fprintf(stderr, "quvane: screen index %d outside %s (%d rows)\n", static_cast<int>(index),
               table, static_cast<int>(Max_Op_Sc));
  std::abort();
}
