// parts_qvfuncs.cpp - the parts' rows of the QV function table: the row
// "setproperty", which hands each property kind to its part, and the
// bindings of every parts row by row id.
#include "parts/parts_qvfuncs.h"

#include <iterator>

#include "base/clock_text.h"

namespace {

// "setproperty" kinds and the answer to any other kind.
constexpr std::int32_t kPropDateFormat = 1;
constexpr std::int32_t kPropFieldAttrFirst = 2;
constexpr std::int32_t kPropFieldAttrLast = 3;
constexpr std::int32_t kPropHistory = 4;
constexpr std::int32_t kPropUnknown = 999;

constexpr QvFuncBinding kBindings[] = {
    {kQvRow_swpath, qv_swpath},
    {kQvRow_qv_rdpmcstring, qv_rdpmcstring},
    {kQvRow_qv_txtmsg, qv_txtmsg},
    {kQvRow_qv_AlarmLog, qv_AlarmLog},
    {kQvRow_qv_flmsg, qv_flmsg},
    {kQvRow_qv_imglamp, qv_imglamp},
    {kQvRow_msghis, qv_cnc_msghis},
    {kQvRow_setproperty, qv_setproperty},
    {kQvRow_str_msghis, qv_str_msghis},
    {kQvRow_histOpButton, qv_histOpButton},
    {kQvRow_scroll, qv_scroll},
    {kQvRow_chgtxtmsg, qv_chgtxtmsg},
    {kQvRow_wrprojsetting, qv_wrprojsetting},
    {kQvRow_rdprojsetting, qv_rdprojsetting},
    {kQvRow_rdpmcs, qv_rdpmcs},
};

}  // namespace

constinit const std::span<const QvFuncBinding> parts_qvfunc_bindings{kBindings, std::size(kBindings)};

QvResult qv_setproperty(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  const std::int32_t kind = a->arg[0];
  QvResult r;
  if (kind == kPropDateFormat) {
    r.value = set_date_format(a->arg[0], a->arg[1], a->arg[2], a->arg[3], a->arg[4]);
  } else if (kind >= kPropFieldAttrFirst && kind <= kPropFieldAttrLast) {
    r.value = field_disp_attr(a);
  } else if (kind == kPropHistory) {
    r.value = history_property(a);
  } else {
    r.value = kPropUnknown;
  }
  return r;
}
