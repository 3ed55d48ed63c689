// key_qvfunc.cpp - the QV function that presses an MDI key for the screen
// loop.
#include <cstdint>

#include "base/mdi_keys.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"

QvResult tsw_mdi(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  tsw_mdi_key = static_cast<std::int16_t>(a->arg[0] & 0xFFFF);
  return QvResult{};
}
