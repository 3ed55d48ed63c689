// wrp_api_internal.h - the methods of the script module WrpApi and the
// helpers their bodies share: the main-interpreter rule, argument blocks,
// the calls of QV function rows with the API error record, and results.
#ifndef QV_SCRIPT_MODULES_WRP_API_INTERNAL_H
#define QV_SCRIPT_MODULES_WRP_API_INTERNAL_H

#include <mruby.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/func_link.h"
#include "datafunc/qvfunc_table.h"

static_assert(std::is_same_v<mrb_int, std::int32_t>, "the argument blocks take mrb_int as is");

// What a method makes of its call's result.
enum class WrpResult : std::uint8_t {
  kFixnum,  // the 32-bit value
  kShort,   // the 16-bit value, sign-extended
  kZero,    // always 0
  kText,    // a String of the text ("" for none)
  kReal,    // a Float
};

// How a method reaches its QV function row.
enum WrpCall : std::uint8_t {
  kWrpAll = 0,             // every interpreter, the row itself
  kWrpPassIndex = 1,       // the row takes the interpreter index as its second argument
  kWrpSubstitute = 2,      // on interpreter index 1 the substitute of the script link table
  kWrpMainOnly = 4,        // interpreter index 0 only
};

// The ComParm flags of a method refused off interpreter index 0.
constexpr std::uint16_t kWrpOffMainFlags = 0x800E;

// True (with ComParm flags 0x800E) when the state is not interpreter index 0.
bool wrp_api_off_main(mrb_state* mrb);
// The value a refused method returns for its result form: -1, -1.0 or "".
mrb_value wrp_api_off_main_value(mrb_state* mrb, WrpResult result);

// Parses integer arguments of an "i" / "|" format into consecutive elements
// of the zeroed block; the count of arguments given.
mrb_int wrp_api_int_args(mrb_state* mrb, const char* format, QvFuncArgs* block);

// The function of a QV function row (null while the row is not bound).
QvFunc wrp_api_qv(QvRowId row);
// Calls a QV function with an argument record (qvfunc_call: a null function,
// a row not yet bound, is not called and answers zero with qvfunc_err_flag
// set).
QvResult wrp_api_call(QvFunc function, void* block, int second);

// On interpreter index 1, when ComParm holds a nonzero return code: the
// record of a failed call under the function number of recorded_as.
void wrp_api_record_failure(mrb_state* mrb, QvFunc recorded_as);

// A QV twin call: the API error record saved, the function called, on
// interpreter index 1 a nonzero ComParm return code recorded under the
// function number of recorded_as, the record restored.
QvResult wrp_api_twin_call(mrb_state* mrb, QvFunc function, void* block, int second,
                           QvFunc recorded_as);

// The method body of a QV function row (its function read at each call):
// the format parsed into the block, the row called as call says, the result
// made as result says.
mrb_value wrp_api_twin(mrb_state* mrb, const QvFuncRow* row, const char* format, unsigned call,
                       WrpResult result);

// The result value of a call.
mrb_value wrp_api_result(mrb_state* mrb, const QvResult& r, WrpResult result);
// A String of text cut to its first max characters ("" for null).
mrb_value wrp_api_text(mrb_state* mrb, const char* text, std::size_t max);

// Defines a WrpApi method that is the twin of the QV function row of its
// name (the row of id kQvRow_ and the method's name).
#define WRP_API_TWIN(method, format, call, result)                               \
  mrb_value wrp_api_##method(mrb_state* mrb, mrb_value /*self*/) {               \
    return wrp_api_twin(mrb, qvfunc_row(kQvRow_##method), format, call, result); \
  }

// The method table row of a WrpApi method named as its QV function row.
#define WRP_API_ROW_METHOD(method, aspec) \
  { kQvRowNames[kQvRow_##method], wrp_api_##method, aspec }

// ---- the methods, in the order of the module's table ----
mrb_value wrp_api_rdpmcb(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdpmc(mrb_state* mrb, mrb_value self);
// wrpmcb (6 integers) and wrpmc (4, and an optional fifth): the QV
// function's result.
mrb_value wrp_api_wrpmcb(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrpmc(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_getmacval(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_setmacval(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_getmacvalstr(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_setmacvalstr(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_setdecimal(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_setmaxlimit(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_setminlimit(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_getarg(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_setcolor(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_moveto(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_lineto(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_userfunc(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_MsgBoxShow(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_QvSetProperty(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_QvGetPropertyValue(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_QvGetPropertyStr(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_LangCaption(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_sysinfo(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdproginfo(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdprgnum(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdseqnum(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_actf(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_acts(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_absolute(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_machine(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_relative(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_distance(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_skip(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_srvdelay(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_accdecdly(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_statinfo(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_alarm(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdtofs(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdzofs(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdparam(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdset(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdpitchr(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_diagnoss(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_adcnv(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdgrpid(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdngrp(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdntool(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdlife(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdcount(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rd1length(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rd2length(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rd1radius(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rd2radius(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_t1info(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_t2info(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_toolnum(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_setpath(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_loadtorq(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_getpath(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrtofs(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrset(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdmodal(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdopmsg(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdprgdir(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_progdel(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_progsrch(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdexecprog(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdncstats(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdmemsize(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_GetDrvVersion(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_absolute2(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_relative2(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_settimer(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdalminfo(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_msghis(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdprgdir2(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_setrdprgtop(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_movrlap(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdopmsg2(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_setproperty(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_GetQVinfo(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_swscreen(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdcursor(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrcursor(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_acts2(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_actf3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_absolute3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_machine3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_relative3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_distance3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_skip3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_srvdelay3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_accdecdly3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdtofs3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdzofs3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_movrlap3(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_swpath(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdspload(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_fetchtool(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdtool(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_unfetchtool(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrtool(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_deltool(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_scroll(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_chgtxtmsg(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrparam(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdpmcbr(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrpmcbr(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_idxrdval(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_idxrdvalb(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_idxwrval(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_idxwrvalb(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_idxmvval(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_idxwridx(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_idxrdvalbr2(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_idxwrvalbr2(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_errno(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_seterrno(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_isnan(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_acos(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_asin(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_atan(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_atan2(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_ceil(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_cos(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_cosh(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_exp(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_fabs(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_floor(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_fmod(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_frexp_mantissa(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_frexp_exponent(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_ldexp(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_log(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_log10(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_modf_integer(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_modf_decimal(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_pow(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_sin(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_sinh(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_sqrt(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_tan(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_tanh(mrb_state* mrb, mrb_value self);
// set_handler, set_handlerasync, remove_handler (script number, kind, value,
// value2, value3): the registration's code; 5 for a timer (any handler for
// set_handlerasync) whose script TMScript.lst does not list.
mrb_value wrp_api_set_handler(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_set_handlerasync(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_remove_handler(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_settenkeypos(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrprojsetting(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdprojsetting(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdpmcreal(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrpmcreal(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_clock(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_sleep(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_putc(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_progpdfmain(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_progpdf(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_mrbgc(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_wrstr(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_rdstr(mrb_state* mrb, mrb_value self);
mrb_value wrp_api_StatusDisplay(mrb_state* mrb, mrb_value self);

#endif
