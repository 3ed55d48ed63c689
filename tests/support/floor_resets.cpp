// floor_resets.cpp - the resets of the floors above base that a test program
// or fuzz target links, called by the fixtures of support/runtime_reset.h and
// support/screen_tables_reset.h; and, in a program below the executor (which
// binds them at task entry), the QV function rows of the script services and
// the parts it links, bound while the program starts.
#include "support/runtime_reset.h"
#include "support/test_floor.h"

#if QV_TEST_FLOOR >= QV_FLOOR_DATAFUNC
#include "datafunc/prog_folders.h"
#include "datafunc/qvfunc_table.h"
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_SCRIPT
#include "script/script_qvfuncs.h"
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_PARTS
#include "parts/images_internal.h"
#include "parts/parts_qvfuncs.h"
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_PARTS
#include "support/screen_tables_reset.h"
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_LOADERS
#include "loaders/crt_reader.h"
#include "loaders/def_reader.h"
#include "loaders/symbol_parts.h"
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_EXECUTOR
#include "executor/screen_tables_internal.h"
#endif

#if QV_TEST_FLOOR >= QV_FLOOR_SCRIPT && QV_TEST_FLOOR < QV_FLOOR_EXECUTOR
namespace {

const bool rows_bound = [] {
  int refused = qvfunc_bind(script_qvfunc_bindings);
#if QV_TEST_FLOOR >= QV_FLOOR_PARTS
  refused += qvfunc_bind(parts_qvfunc_bindings);
#endif
  return refused == 0;
}();

}  // namespace
#endif

void floor_container_state_reset() {
#if QV_TEST_FLOOR >= QV_FLOOR_DATAFUNC
  progpdf_reset();
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_PARTS
  images_reset();
#endif
}

#if QV_TEST_FLOOR >= QV_FLOOR_PARTS
void floor_screen_tables_use([[maybe_unused]] int rows) {
#if QV_TEST_FLOOR >= QV_FLOOR_EXECUTOR
  fld_tables_alloc(rows);
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_LOADERS
  crt_lists_alloc(rows);
  def_header_init();
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_EXECUTOR
  popup_stack_reset();
  for (std::uint8_t& p : popup_page_saved) p = kPopupPageFree;
#endif
}

void floor_screen_tables_release() {
#if QV_TEST_FLOOR >= QV_FLOOR_EXECUTOR
  screen_tables_reset();
#elif QV_TEST_FLOOR >= QV_FLOOR_LOADERS
  screen_loads_free();
#endif
#if QV_TEST_FLOOR >= QV_FLOOR_LOADERS
  def_reader_reset();
  symbol_list_free();
#endif
}
#endif
