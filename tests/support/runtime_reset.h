// runtime_reset.h - puts runtime state back between the cases of a test and
// between the inputs of a fuzz target (no GoogleTest here).
#ifndef QV_TESTS_SUPPORT_RUNTIME_RESET_H
#define QV_TESTS_SUPPORT_RUNTIME_RESET_H

#include <cstdint>
#include <cstring>

#include "base/archive.h"
#include "base/compressed_internal.h"
#include "base/container_index.h"
#include "base/memfile.h"
#include "base/noact_table.h"
#include "base/screen_group_rows.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "tovi.h"
#include "tovi_sim.h"

// The resets of the floors above base that the program links, in floor order
// (support/floor_resets.cpp, built into each program for its floor): the
// state kept beside the container (the program-folder session, the cached
// images).
void floor_container_state_reset();

// Each container module back at its power-on state: closed channels and no
// decompression hooks, the container index switched off and dropped, no line
// counting, no PMC area image (the table readers take image pointers from
// it), then the floors above (no program-folder session, no cached images).
// The session lives on the simulated heap, so it goes before a reset of the
// simulator.
inline void reset_container_state() {
  archive_reset();
  container_index_reset();
  memfile_reset();
  pmc_image_reset();
  floor_container_state_reset();
}

// The container state put back, a fresh simulated controller, and no screen
// groups and no no-action table.
inline void reset_container_layer() {
  reset_container_state();
  tovi_sim::reset();
  screen_group_rows_reset();
  noact_table_reset();
}

// An empty loaded-screen name table of rows rows over names and cache (each
// Cache byte filled with cache_fill), for screen data of version
// major.minor; rows 0 leaves no table.
inline void use_screen_table(char (*names)[kScreenNameSize], std::uint8_t* cache, int rows,
                             std::uint8_t cache_fill, std::int32_t major, std::int32_t minor) {
  if (rows > 0) {
    std::memset(names, 0, sizeof names[0] * static_cast<std::size_t>(rows));
    std::memset(cache, cache_fill, static_cast<std::size_t>(rows));
  }
  scrn_name = rows > 0 ? names : nullptr;
  Cache = rows > 0 ? cache : nullptr;
  open_sc_btm = 0;
  Max_Op_Sc = static_cast<std::int16_t>(rows);
  QVOutside_MajorVer = major;
  QVOutside_MinorVer = minor;
}

#endif
