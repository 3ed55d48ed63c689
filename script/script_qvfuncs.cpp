// script_qvfuncs.cpp - the bindings of the script rows of the QV function
// table by name.
#include "script/script_qvfuncs.h"

#include <iterator>

namespace {

constexpr QvFuncBinding kBindings[] = {
    {"script", qv_script},
    {"scriptasync", qv_scriptasync_row},
    {"getmacval", qv_getmacval},
    {"setmacval", qv_setmacval},
    {"errno", qv_errno},
    {"seterrno", qv_seterrno},
    {"isnan", qv_isnan},
    {"acos", qv_acos},
    {"asin", qv_asin},
    {"atan", qv_atan},
    {"atan2", qv_atan2},
    {"ceil", qv_ceil},
    {"cos", qv_cos},
    {"cosh", qv_cosh},
    {"exp", qv_exp},
    {"fabs", qv_fabs},
    {"floor", qv_floor},
    {"fmod", qv_fmod},
    {"frexp_mantissa", qv_frexp_mantissa},
    {"frexp_exponent", qv_frexp_exponent},
    {"ldexp", qv_ldexp},
    {"log", qv_log},
    {"log10", qv_log10},
    {"modf_integer", qv_modf_integer},
    {"modf_decimal", qv_modf_decimal},
    {"pow", qv_pow},
    {"sin", qv_sin},
    {"sinh", qv_sinh},
    {"sqrt", qv_sqrt},
    {"tan", qv_tan},
    {"tanh", qv_tanh},
    {"set_handler", qv_set_handler},
    {"set_handlerasync", qv_set_handlerasync},
    {"remove_handler", qv_remove_handler},
    {"clock", qv_clock},
    {"sleep", qv_sleep},
    {"putc", qv_putc},
    {"wrstr", qv_wrstr},
    {"rdstr", qv_rdstr},
};

}  // namespace

constinit const std::span<const QvFuncBinding> script_qvfunc_bindings{kBindings,
                                                                      std::size(kBindings)};
