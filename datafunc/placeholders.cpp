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



