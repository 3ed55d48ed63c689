// Stand-ins for the controller data functions that this runtime does not
// provide. Rows of the QV function table answer visibly: each sets
// qvfunc_err_flag, shows its call and "not available" in the error box and
// returns the failure value of its result kind. The other services keep the
// interface of the real one and give its neutral answer.
#include <cstdint>

#include "base/helpers.h"
#include "datafunc/call_text.h"
#include "datafunc/prog_folders.h"
#include "datafunc/qvfunc_rows.h"

// A row function that reports itself as not available.
#define QV_ROW_NOT_AVAILABLE(fn) \
  QvResult fn(void* args, int /*second*/) { return qvfunc_not_available(fn, args); }

// ---- key for the screen loop ----
QV_ROW_NOT_AVAILABLE(tsw_mdi)


// ---- indirect functions ----
QV_ROW_NOT_AVAILABLE(qv_idrdmac)
QV_ROW_NOT_AVAILABLE(qv_idrdpmac2)
QV_ROW_NOT_AVAILABLE(qv_idrdtofs2)
QV_ROW_NOT_AVAILABLE(qv_idrdset2)
QV_ROW_NOT_AVAILABLE(qv_idrdpmc)
QV_ROW_NOT_AVAILABLE(qv_idrdpmcb)
QV_ROW_NOT_AVAILABLE(qv_idwrtofs)
QV_ROW_NOT_AVAILABLE(qv_idwrmac)
QV_ROW_NOT_AVAILABLE(qv_idprogdel)
QV_ROW_NOT_AVAILABLE(qv_idprogsrch)
QV_ROW_NOT_AVAILABLE(qv_idwrset)
QV_ROW_NOT_AVAILABLE(qv_idwrpmac2)
QV_ROW_NOT_AVAILABLE(qv_idwrpmc)
QV_ROW_NOT_AVAILABLE(qv_idwrpmcb)

// ---- copying values ----
QV_ROW_NOT_AVAILABLE(qv_copyval)

// ---- macro variables, settings, parameters, offsets, programs, messages, positions ----
QV_ROW_NOT_AVAILABLE(qv_rdpmacro)
QV_ROW_NOT_AVAILABLE(qv_rdmacro)
QV_ROW_NOT_AVAILABLE(qv_wrpmacro)
QV_ROW_NOT_AVAILABLE(qv_wrmacro)
QV_ROW_NOT_AVAILABLE(qv_wrtofs)
QV_ROW_NOT_AVAILABLE(qv_wrparam)
QV_ROW_NOT_AVAILABLE(qv_wrset)
QV_ROW_NOT_AVAILABLE(qv_progdel)
QV_ROW_NOT_AVAILABLE(qv_progsrch)
QV_ROW_NOT_AVAILABLE(qv_movrlap)
QV_ROW_NOT_AVAILABLE(qv_rdopmsg2)
QV_ROW_NOT_AVAILABLE(qv_absolute3)
QV_ROW_NOT_AVAILABLE(qv_relative3)
QV_ROW_NOT_AVAILABLE(qv_machine3)
QV_ROW_NOT_AVAILABLE(qv_distance3)
QV_ROW_NOT_AVAILABLE(qv_skip3)
QV_ROW_NOT_AVAILABLE(qv_srvdelay3)
QV_ROW_NOT_AVAILABLE(qv_accdecdly3)
QV_ROW_NOT_AVAILABLE(qv_movrlap3)
QV_ROW_NOT_AVAILABLE(qv_rdtofs3)
QV_ROW_NOT_AVAILABLE(qv_rdzofs3)
QV_ROW_NOT_AVAILABLE(qv_actf3)

// ---- CNC status and position readers ----
QV_ROW_NOT_AVAILABLE(qv_rdseqnum)
QV_ROW_NOT_AVAILABLE(qv_actf)
QV_ROW_NOT_AVAILABLE(qv_acts)
QV_ROW_NOT_AVAILABLE(qv_alarm)
QV_ROW_NOT_AVAILABLE(qv_sysinfo)
QV_ROW_NOT_AVAILABLE(qv_rdprgnum)
QV_ROW_NOT_AVAILABLE(qv_absolute)
QV_ROW_NOT_AVAILABLE(qv_machine)
QV_ROW_NOT_AVAILABLE(qv_relative)
QV_ROW_NOT_AVAILABLE(qv_distance)
QV_ROW_NOT_AVAILABLE(qv_adcnv)
QV_ROW_NOT_AVAILABLE(qv_loadtorq)
QV_ROW_NOT_AVAILABLE(qv_rdmodal)
QV_ROW_NOT_AVAILABLE(qv_rdncstats)
QV_ROW_NOT_AVAILABLE(qv_msghis)

// ---- array data, the cursor and screen requests ----
QV_ROW_NOT_AVAILABLE(qv_idxrdval)
QV_ROW_NOT_AVAILABLE(qv_idxwrval)
QV_ROW_NOT_AVAILABLE(qv_idxrdvalb)
QV_ROW_NOT_AVAILABLE(qv_idxwrvalb)
QV_ROW_NOT_AVAILABLE(qv_idxmvval)
QV_ROW_NOT_AVAILABLE(qv_idxwridx)
QV_ROW_NOT_AVAILABLE(qv_idxwrvalbr2)
QV_ROW_NOT_AVAILABLE(qv_idxrdvalbr2)
QV_ROW_NOT_AVAILABLE(qv_wrkeyindata)
QV_ROW_NOT_AVAILABLE(qv_wrcursor)
QV_ROW_NOT_AVAILABLE(qv_rdcursor)
QV_ROW_NOT_AVAILABLE(qv_swscreen)

// ---- alarm, operator-message and program-directory readers ----
QV_ROW_NOT_AVAILABLE(qv_rdopmsg)
QV_ROW_NOT_AVAILABLE(qv_rdprgdir)
QV_ROW_NOT_AVAILABLE(qv_rdexecprog)
QV_ROW_NOT_AVAILABLE(qv_rdalminfo)
QV_ROW_NOT_AVAILABLE(qv_rdprgdir2)
QV_ROW_NOT_AVAILABLE(qv_setrdprgtop)

// ---- program folders ----
QV_ROW_NOT_AVAILABLE(qv_progpdfmain)
QV_ROW_NOT_AVAILABLE(qv_progpdf)

// ---- text-message scrolling ----
QV_ROW_NOT_AVAILABLE(qv_scroll)

// ---- history commands ----
QV_ROW_NOT_AVAILABLE(qv_histOpButton)

// ---- text-message and history export ----
QV_ROW_NOT_AVAILABLE(qv_str_msghis)
QV_ROW_NOT_AVAILABLE(qv_chgtxtmsg)

// ---- PMC texts and project settings ----
QV_ROW_NOT_AVAILABLE(qv_swpath)
QV_ROW_NOT_AVAILABLE(qv_wrprojsetting)
QV_ROW_NOT_AVAILABLE(qv_rdprojsetting)
QV_ROW_NOT_AVAILABLE(qv_rdpmcs)

// ---- bodies of "setproperty" ----
namespace {
std::int32_t property_not_available(const QvFuncArgs* args) {
  return static_cast<std::int32_t>(qvfunc_not_available(qv_setproperty, args).value);
}
}  // namespace
std::int32_t field_disp_attr(const QvFuncArgs* args) { return property_not_available(args); }
std::int32_t history_property(const QvFuncArgs* args) { return property_not_available(args); }

// ---- program folders ----
void progpdf_free(int /*index*/) {}
