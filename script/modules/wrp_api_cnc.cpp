// wrp_api_cnc.cpp - the WrpApi methods over the CNC readers and writers of
// the QV function table: the readers that run on every interpreter (the
// interpreter index handed to the row, the substitute of the second
// interpreter for some) and the methods of the main interpreter only.
#include "datafunc/qvfunc_table.h"
#include "script/modules/wrp_api_internal.h"
#include "script/script_api.h"

namespace {
// Turns rows of the QV function table into script methods, one macro line per method. A line
// supplies the argument format, the call flags and the result form, and the generated body hands
// these with its row to wrp_api_twin, which refuses, parses, calls and converts. The format
// letters must match the integers the row reads from its argument block, since nothing here checks
// one against the other. Arguments after the bar may be left out and then reach the row as 0.
// GetDrvVersion is written by hand because it makes its call outside that path.
constexpr unsigned kIdx = kWrpPassIndex;
// No method here joins this flag with kIdx, so the function called through it gets 0 as its second
// argument, whichever interpreter runs.
constexpr unsigned kSub = kWrpSubstitute;
// The refusal comes before the arguments are parsed, so off the main interpreter even a call with
// wrong arguments returns the refusal value instead of raising.
constexpr unsigned kMain = kWrpMainOnly;
constexpr WrpResult kNum = WrpResult::kFixnum;
// A script gets an empty String both for a refused call and for a row that returns no text, so the
// result alone does not tell them apart.
constexpr WrpResult kStr = WrpResult::kText;
// Only the low 16 bits count: a row value of 65535 reaches the script as -1, where kNum would give
// 65535.
constexpr WrpResult kShort = WrpResult::kShort;
}  // namespace

// ---- readers of every interpreter ----
WRP_API_TWIN(sysinfo, "i|i", kIdx, kStr)
WRP_API_TWIN(rdprgnum, "i|i", kIdx, kNum)
WRP_API_TWIN(rdseqnum, "|i", kIdx, kNum)
WRP_API_TWIN(actf, "|i", kIdx, kNum)
WRP_API_TWIN(acts, "|i", kIdx, kNum)
WRP_API_TWIN(absolute, "i|i", kIdx, kNum)
WRP_API_TWIN(machine, "i|i", kIdx, kNum)
WRP_API_TWIN(relative, "i|i", kIdx, kNum)
WRP_API_TWIN(distance, "i|i", kIdx, kNum)
WRP_API_TWIN(alarm, "|i", kIdx, kNum)
WRP_API_TWIN(adcnv, "ii|i", kIdx, kNum)
WRP_API_TWIN(loadtorq, "iiii|i", kIdx, kNum)
WRP_API_TWIN(rdmodal, "iiiii|i", kIdx, kStr)
WRP_API_TWIN(rdopmsg, "iii", kIdx, kStr)
WRP_API_TWIN(rdprgdir, "iiiii|i", kIdx, kStr)
WRP_API_TWIN(rdexecprog, "iii|i", kIdx, kStr)
WRP_API_TWIN(rdncstats, "i|i", kIdx, kStr)
WRP_API_TWIN(rdalminfo, "iiiii|i", kIdx, kStr)
WRP_API_TWIN(msghis, "iii", kIdx, kStr)
WRP_API_TWIN(rdprgdir2, "iiii|i", kIdx, kStr)
WRP_API_TWIN(rdopmsg2, "iiii", kSub, kStr)
WRP_API_TWIN(GetQVinfo, "ii", kSub, kStr)
WRP_API_TWIN(acts2, "i|i", kSub, kNum)
WRP_API_TWIN(swpath, "ii", kSub, kNum)
WRP_API_TWIN(rdspload, "i", kSub, kNum)
WRP_API_TWIN(fetchtool, "ii|i", kSub, kShort)
WRP_API_TWIN(rdtool, "ii", kSub, kNum)
WRP_API_TWIN(unfetchtool, nullptr, kSub, WrpResult::kZero)

// The driver version: called before the record is saved, so nothing it does
// is recorded.
mrb_value wrp_api_GetDrvVersion(mrb_state* mrb, mrb_value /*self*/) {
  // The row gets a null block, as the method parses no arguments. Going through wrp_api_call and
  // not wrp_api_twin_call also skips wrp_api_record_failure.
  const QvResult r = wrp_api_call(wrp_api_qv(kQvRow_GetDrvVersion), nullptr, 0);
  script_api_error_save(mrb);
  script_api_error_restore(mrb);
  // The result was copied into r before the save and restore, and a null text becomes an empty
  // String.
  return wrp_api_result(mrb, r, kStr);
}

// ---- the main interpreter's methods ----
WRP_API_TWIN(rdproginfo, "i|i", kMain, kNum)
WRP_API_TWIN(skip, "i|i", kMain, kNum)
WRP_API_TWIN(srvdelay, "i|i", kMain, kNum)
WRP_API_TWIN(accdecdly, "i|i", kMain, kNum)
WRP_API_TWIN(statinfo, "i|i", kMain, kNum)
WRP_API_TWIN(rdtofs, "ii|i", kMain, kNum)
WRP_API_TWIN(rdzofs, "ii|i", kMain, kNum)
WRP_API_TWIN(rdparam, "iii|i", kMain, kNum)
WRP_API_TWIN(rdset, "iii|i", kMain, kNum)
WRP_API_TWIN(rdpitchr, "i|i", kMain, kNum)
WRP_API_TWIN(diagnoss, "iii|i", kMain, kNum)
WRP_API_TWIN(rdgrpid, "i|i", kMain, kNum)
WRP_API_TWIN(rdngrp, "|i", kMain, kNum)
WRP_API_TWIN(rdntool, "i|i", kMain, kNum)
WRP_API_TWIN(rdlife, "i|i", kMain, kNum)
WRP_API_TWIN(rdcount, "i|i", kMain, kNum)
WRP_API_TWIN(rd1length, "ii|i", kMain, kNum)
WRP_API_TWIN(rd2length, "ii|i", kMain, kNum)
WRP_API_TWIN(rd1radius, "ii|i", kMain, kNum)
WRP_API_TWIN(rd2radius, "ii|i", kMain, kNum)
WRP_API_TWIN(t1info, "ii|i", kMain, kNum)
WRP_API_TWIN(t2info, "ii|i", kMain, kNum)
WRP_API_TWIN(toolnum, "ii|i", kMain, kNum)
WRP_API_TWIN(setpath, "|i", kMain, kNum)
WRP_API_TWIN(getpath, "i", kMain, kNum)
WRP_API_TWIN(wrtofs, "iiiii|i", kMain, kNum)
WRP_API_TWIN(wrset, "iiiiii|i", kMain, kNum)
WRP_API_TWIN(progdel, "iii|i", kMain, kNum)
WRP_API_TWIN(progsrch, "iii|i", kMain, kNum)
WRP_API_TWIN(rdmemsize, "i", kMain, kNum)
WRP_API_TWIN(absolute2, "i|i", kMain, kNum)
WRP_API_TWIN(relative2, "i|i", kMain, kNum)
WRP_API_TWIN(settimer, "iiiii", kMain, kNum)
// The row takes the interpreter index, which is 0 here.
WRP_API_TWIN(setrdprgtop, "i|i", kMain | kIdx, kNum)
WRP_API_TWIN(movrlap, "iiii|i", kMain, kNum)
WRP_API_TWIN(actf3, "|i", kMain, kNum)
WRP_API_TWIN(absolute3, "i|i", kMain, kNum)
WRP_API_TWIN(machine3, "i|i", kMain, kNum)
WRP_API_TWIN(relative3, "i|i", kMain, kNum)
WRP_API_TWIN(distance3, "i|i", kMain, kNum)
WRP_API_TWIN(skip3, "i|i", kMain, kNum)
WRP_API_TWIN(srvdelay3, "i|i", kMain, kNum)
WRP_API_TWIN(accdecdly3, "i|i", kMain, kNum)
WRP_API_TWIN(rdtofs3, "ii|i", kMain, kNum)
WRP_API_TWIN(rdzofs3, "ii|i", kMain, kNum)
WRP_API_TWIN(movrlap3, "iiii|i", kMain, kNum)
WRP_API_TWIN(wrtool, "iii|i", kMain, kShort)
WRP_API_TWIN(deltool, "ii|i", kMain, kShort)
WRP_API_TWIN(wrparam, "iiiiii|i", kMain, kNum)
WRP_API_TWIN(progpdfmain, "iii|i", kMain, kStr)
WRP_API_TWIN(progpdf, "iiiiiiiii|i", kMain, kStr)
