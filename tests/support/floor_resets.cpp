// floor_resets.cpp - the resets of the floors above base that a test program
// or fuzz target links, called by the fixtures of support/runtime_reset.h.
#include "support/runtime_reset.h"
#include "support/test_floor.h"

#if QV_TEST_FLOOR >= QV_FLOOR_DATAFUNC
#include "datafunc/pmc_image.h"
#include "datafunc/prog_folders.h"
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_PARTS
#include "parts/images_internal.h"
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_LOADERS
#include "loaders/screen_groups.h"
#endif

void floor_container_state_reset() {
#if QV_TEST_FLOOR >= QV_FLOOR_DATAFUNC
  pmc_image_reset();
  progpdf_reset();
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_PARTS
  images_reset();
#endif
}

void floor_container_layer_reset() {
#if QV_TEST_FLOOR >= QV_FLOOR_LOADERS
  screen_groups_reset();
#endif
}
