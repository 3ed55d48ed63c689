// script_qvfuncs.h - the rows of the QV function table whose bodies are
// script services: script runs, script variables and strings, event
// handlers and the built-ins; and the bindings that put them into their rows.
#ifndef QV_SCRIPT_SCRIPT_QVFUNCS_H
#define QV_SCRIPT_SCRIPT_QVFUNCS_H

#include <cstddef>
#include <span>

#include "datafunc/qvfunc_table.h"

// The functions of the script rows by row id, bound into qvfunc_tbl by
// qvfunc_bind when the executor installs its hooks.
extern const std::span<const QvFuncBinding> script_qvfunc_bindings;

// Script variables.
QvResult qv_getmacval(void* args, int second);
QvResult qv_setmacval(void* args, int second);
QvResult qv_wrstr(void* args, int second);
QvResult qv_rdstr(void* args, int second);

// Script runs.
QvResult qv_script(void* args, int second);
// The line for a script call that finds no "QVScript.Dat" in the screen data:
// "script(N) called<when>, but ..." (when: "" or " at start-up"), cut to size.
void script_call_without_member_text(long number, const char* when, char* text,
                                     std::size_t size);
// Row "scriptasync": qv_scriptasync of the request in the row's arguments.
QvResult qv_scriptasync_row(void* args, int second);

// Event handlers and timers.
QvResult qv_set_handler(void* args, int second);
QvResult qv_set_handlerasync(void* args, int second);
QvResult qv_remove_handler(void* args, int second);

// Built-in math, errno, clock, sleep and character output.
QvResult qv_errno(void* args, int second);
QvResult qv_seterrno(void* args, int second);
QvResult qv_isnan(void* args, int second);
QvResult qv_acos(void* args, int second);
QvResult qv_asin(void* args, int second);
QvResult qv_atan(void* args, int second);
QvResult qv_atan2(void* args, int second);
QvResult qv_ceil(void* args, int second);
QvResult qv_cos(void* args, int second);
QvResult qv_cosh(void* args, int second);
QvResult qv_exp(void* args, int second);
QvResult qv_fabs(void* args, int second);
QvResult qv_floor(void* args, int second);
QvResult qv_fmod(void* args, int second);
QvResult qv_frexp_mantissa(void* args, int second);
QvResult qv_frexp_exponent(void* args, int second);
QvResult qv_ldexp(void* args, int second);
QvResult qv_log(void* args, int second);
QvResult qv_log10(void* args, int second);
QvResult qv_modf_integer(void* args, int second);
QvResult qv_modf_decimal(void* args, int second);
QvResult qv_pow(void* args, int second);
QvResult qv_sin(void* args, int second);
QvResult qv_sinh(void* args, int second);
QvResult qv_sqrt(void* args, int second);
QvResult qv_tan(void* args, int second);
QvResult qv_tanh(void* args, int second);
QvResult qv_clock(void* args, int second);
QvResult qv_sleep(void* args, int second);
QvResult qv_putc(void* args, int second);

#endif
