// Stand-ins for the controller data functions that this runtime does not
// provide. Rows of the QV function table answer visibly: each sets
// qvfunc_err_flag, shows its call and "not available" in the error box and
// returns the failure value of its result kind. The other services keep the
// interface of the real one and give its neutral answer.
#include <cstdint>

#include "base/helpers.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"

// A row function that reports itself as not available.
#define QV_ROW_NOT_AVAILABLE(fn) \
  QvResult fn(void* args, int /*second*/) { return qvfunc_not_available(fn, args); }

// ---- the cursor, key-in and screen requests ----
QV_ROW_NOT_AVAILABLE(qv_wrkeyindata)
QV_ROW_NOT_AVAILABLE(qv_wrcursor)
QV_ROW_NOT_AVAILABLE(qv_rdcursor)

// ---- history commands ----
QV_ROW_NOT_AVAILABLE(qv_histOpButton)

// ---- text-message and history export ----
QV_ROW_NOT_AVAILABLE(qv_str_msghis)
QV_ROW_NOT_AVAILABLE(qv_chgtxtmsg)

// ---- bodies of "setproperty" ----
namespace {
std::int32_t property_not_available(const QvFuncArgs* args) {
  return static_cast<std::int32_t>(qvfunc_not_available(qv_setproperty, args).value);
}
}  // namespace
std::int32_t history_property(const QvFuncArgs* args) { return property_not_available(args); }

