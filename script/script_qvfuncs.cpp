// script_qvfuncs.cpp - the bindings of the script rows of the QV function
// table by row id.
#include "script/script_qvfuncs.h"

#include <iterator>

namespace {

// Pairs row ids of the QV function table with the functions that serve them, and hands the pairs
// out as one read-only span. Nothing runs here: a caller reaches a function only after the binding
// step has walked the span. Each id stands next to its function, so a row's place in the list does
// not select its function.
constexpr QvFuncBinding kBindings[] = {
    {kQvRow_script, qv_script},
    {kQvRow_scriptasync, qv_scriptasync_row},
    {kQvRow_getmacval, qv_getmacval},
    {kQvRow_setmacval, qv_setmacval},
    {kQvRow_errno, qv_errno},
    {kQvRow_seterrno, qv_seterrno},
    {kQvRow_isnan, qv_isnan},
    {kQvRow_acos, qv_acos},
    {kQvRow_asin, qv_asin},
    {kQvRow_atan, qv_atan},
    {kQvRow_atan2, qv_atan2},
    {kQvRow_ceil, qv_ceil},
    {kQvRow_cos, qv_cos},
    {kQvRow_cosh, qv_cosh},
    {kQvRow_exp, qv_exp},
    {kQvRow_fabs, qv_fabs},
    {kQvRow_floor, qv_floor},
    {kQvRow_fmod, qv_fmod},
    {kQvRow_frexp_mantissa, qv_frexp_mantissa},
    {kQvRow_frexp_exponent, qv_frexp_exponent},
    {kQvRow_ldexp, qv_ldexp},
    {kQvRow_log, qv_log},
    {kQvRow_log10, qv_log10},
    {kQvRow_modf_integer, qv_modf_integer},
    {kQvRow_modf_decimal, qv_modf_decimal},
    {kQvRow_pow, qv_pow},
    {kQvRow_sin, qv_sin},
    {kQvRow_sinh, qv_sinh},
    {kQvRow_sqrt, qv_sqrt},
    {kQvRow_tan, qv_tan},
    {kQvRow_tanh, qv_tanh},
    {kQvRow_set_handler, qv_set_handler},
    {kQvRow_set_handlerasync, qv_set_handlerasync},
    {kQvRow_remove_handler, qv_remove_handler},
    {kQvRow_clock, qv_clock},
    {kQvRow_sleep, qv_sleep},
    {kQvRow_putc, qv_putc},
    {kQvRow_wrstr, qv_wrstr},
    {kQvRow_rdstr, qv_rdstr},
};

}  // namespace

// Constant initialization makes the span usable even by start-up code of other files, and the size
// follows the array when a row is added.
constinit const std::span<const QvFuncBinding> script_qvfunc_bindings{kBindings,
                                                                      std::size(kBindings)};
