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
#include "base/screen_groups.h"
#include "base/sram.h"
#include "base/text_conv.h"
#include "datafunc/pmc_image.h"
#include "datafunc/prog_folders.h"
#include "executor/screen_tables_internal.h"
#include "loaders/screen_groups.h"
#include "parts/images_internal.h"
#include "tovi.h"
#include "tovi_sim.h"

// Closed channels, no decompression hooks, the container index switched off
// and dropped, no line counting and no PMC area image (the table readers take
// image pointers from it): the runtime's side of reset_container_layer.
inline void reset_container_state() {
  for (int c = 0; c < kArchiveChannels; ++c) archive_close(c);
  std::memset(ArchiveChannel, 0, sizeof ArchiveChannel);
  pfnZCmpFunc = nullptr;
  pfnZBmpFunc = nullptr;
  Qvprmcntl[kQvprmNoCache] = 0;
  if (container_index != nullptr) f_free(container_index);
  container_index = nullptr;
  container_index_count = 0;
  memfile_line_count(0);
  pmc_image_release();
  progpdf_free(kProgPdfAll);
  images_reset();
}

// The container state put back, a fresh simulated controller, and no screen
// groups and an empty no-action table (their members read with no screen
// data).
inline void reset_container_layer() {
  reset_container_state();
  tovi_sim::reset();
  screen_inf_read();
  noacttbl_read();
}

// The decompression output buffers dropped and their capacities back at
// their first values.
inline void reset_decompression_slots() {
  for (int i = 0; i < kArchiveChannels; ++i) {
    if (g_pDecompData[i] != nullptr) f_free(g_pDecompData[i]);
    g_pDecompData[i] = nullptr;
  }
  zip_slot_capacity[0] = kZipSlot0Capacity;
  zip_slot_capacity[1] = kZipSlotCapacity;
  zip_slot_capacity[2] = kZipSlotCapacity;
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
