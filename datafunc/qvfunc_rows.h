// qvfunc_rows.h - the row functions of the QV function table.
//
// The rows of qvfunc_tbl whose bodies are in datafunc call these with their
// argument (see QvFunc). The rows of the script services and of the parts'
// value sources and commands are bound from above when the runtime starts
// (qvfunc_bind): their functions are declared in script/script_qvfuncs.h and
// parts/parts_qvfuncs.h.
#ifndef QV_DATAFUNC_QVFUNC_ROWS_H
#define QV_DATAFUNC_QVFUNC_ROWS_H

#include <cstdint>

#include "datafunc/qvfunc_table.h"

// The table's own rows (the driver version and the edition text come from the
// executor's hooks).
QvResult dum_func(void* args, int second);
QvResult qv_posabs(void* args, int second);
QvResult qv_GetQVinfo(void* args, int second);
QvResult qv_GetDrvVersion(void* args, int second);

// A key for the screen loop.
QvResult tsw_mdi(void* args, int second);

// PMC reads and writes.
QvResult qv_wrpmcb(void* args, int second);
QvResult qv_wrpmc(void* args, int second);
QvResult qv_rdpmcb(void* args, int second);
QvResult qv_rdpmc(void* args, int second);
QvResult qv_wrpmcbr(void* args, int second);
QvResult qv_rdpmcbr(void* args, int second);
QvResult qv_rdpmcreal(void* args, int second);
QvResult qv_wrpmcreal(void* args, int second);

// CNC reads item by item, the CNC clock, input limits and decimals.
QvResult qv_getpath(void* args, int second);
QvResult qv_setpath(void* args, int second);
QvResult qv_rdngrp(void* args, int second);
QvResult qv_rdproginfo(void* args, int second);
QvResult qv_absolute2(void* args, int second);
QvResult qv_relative2(void* args, int second);
QvResult qv_skip(void* args, int second);
QvResult qv_srvdelay(void* args, int second);
QvResult qv_accdecdly(void* args, int second);
QvResult qv_statinfo(void* args, int second);
QvResult qv_rdtofs(void* args, int second);
QvResult qv_rdzofs(void* args, int second);
QvResult qv_rdparam(void* args, int second);
QvResult qv_rdset(void* args, int second);
QvResult qv_rdpitchr(void* args, int second);
QvResult qv_diagnoss(void* args, int second);
QvResult qv_rdgrpid(void* args, int second);
QvResult qv_rdntool(void* args, int second);
QvResult qv_rdlife(void* args, int second);
QvResult qv_rdcount(void* args, int second);
QvResult qv_rd1length(void* args, int second);
QvResult qv_rd2length(void* args, int second);
QvResult qv_rd1radius(void* args, int second);
QvResult qv_rd2radius(void* args, int second);
QvResult qv_t1info(void* args, int second);
QvResult qv_t2info(void* args, int second);
QvResult qv_toolnum(void* args, int second);
QvResult qv_rdmemsize(void* args, int second);
QvResult qv_settimer(void* args, int second);
QvResult qv_acts2(void* args, int second);
QvResult qv_setdecimal(void* args, int second);
QvResult qv_setminlimit(void* args, int second);
QvResult qv_setmaxlimit(void* args, int second);
QvResult qv_rdspload(void* args, int second);
QvResult qv_settenkeypos(void* args, int second);

// Indirect functions (arguments from PMC or macro blocks).
QvResult qv_idrdmac(void* args, int second);
QvResult qv_idrdpmac2(void* args, int second);
QvResult qv_idrdtofs2(void* args, int second);
QvResult qv_idrdset2(void* args, int second);
QvResult qv_idrdpmc(void* args, int second);
QvResult qv_idrdpmcb(void* args, int second);
QvResult qv_idwrtofs(void* args, int second);
QvResult qv_idwrmac(void* args, int second);
QvResult qv_idprogdel(void* args, int second);
QvResult qv_idprogsrch(void* args, int second);
QvResult qv_idwrset(void* args, int second);
QvResult qv_idwrpmac2(void* args, int second);
QvResult qv_idwrpmc(void* args, int second);
QvResult qv_idwrpmcb(void* args, int second);

// Copying values between PMC and macro variables.
QvResult qv_copyval(void* args, int second);

// Macro variables, settings, parameters, offsets, programs, messages and positions.
QvResult qv_rdpmacro(void* args, int second);
QvResult qv_rdmacro(void* args, int second);
QvResult qv_wrpmacro(void* args, int second);
QvResult qv_wrmacro(void* args, int second);
QvResult qv_wrtofs(void* args, int second);
QvResult qv_wrparam(void* args, int second);
QvResult qv_wrset(void* args, int second);
QvResult qv_progdel(void* args, int second);
QvResult qv_progsrch(void* args, int second);
QvResult qv_movrlap(void* args, int second);
QvResult qv_rdopmsg2(void* args, int second);
QvResult qv_absolute3(void* args, int second);
QvResult qv_relative3(void* args, int second);
QvResult qv_machine3(void* args, int second);
QvResult qv_distance3(void* args, int second);
QvResult qv_skip3(void* args, int second);
QvResult qv_srvdelay3(void* args, int second);
QvResult qv_accdecdly3(void* args, int second);
QvResult qv_movrlap3(void* args, int second);
QvResult qv_rdtofs3(void* args, int second);
QvResult qv_rdzofs3(void* args, int second);
QvResult qv_actf3(void* args, int second);

// Tool management and the tool cache.
QvResult qv_fetchtool(void* args, int second);
QvResult qv_rdtool(void* args, int second);
QvResult qv_unfetchtool(void* args, int second);
QvResult qv_wrtool(void* args, int second);
QvResult qv_deltool(void* args, int second);

// CNC status and position readers.
QvResult qv_cnc_rdseqnum(void* args, int second);
QvResult qv_cnc_actf(void* args, int second);
QvResult qv_cnc_acts(void* args, int second);
QvResult qv_cnc_alarm(void* args, int second);
QvResult qv_cnc_sysinfo(void* args, int second);
QvResult qv_cnc_rdprgnum(void* args, int second);
QvResult qv_cnc_absolute(void* args, int second);
QvResult qv_cnc_machine(void* args, int second);
QvResult qv_cnc_relative(void* args, int second);
QvResult qv_cnc_distance(void* args, int second);
QvResult qv_cnc_adcnv(void* args, int second);
QvResult qv_cnc_loadtorq(void* args, int second);
QvResult qv_cnc_rdmodal(void* args, int second);
QvResult qv_cnc_rdncstats(void* args, int second);

// Array data, the cursor and screen requests.
QvResult qv_idxrdval(void* args, int second);
QvResult qv_idxwrval(void* args, int second);
QvResult qv_idxrdvalb(void* args, int second);
QvResult qv_idxwrvalb(void* args, int second);
QvResult qv_idxmvval(void* args, int second);
QvResult qv_idxwridx(void* args, int second);
QvResult qv_idxwrvalbr2(void* args, int second);
QvResult qv_idxrdvalbr2(void* args, int second);
QvResult qv_wrkeyindata(void* args, int second);
QvResult qv_wrcursor(void* args, int second);
QvResult qv_rdcursor(void* args, int second);
QvResult qv_swscreen(void* args, int second);
// The field forms of idxrdval (arguments as the row's): the element's value
// with its decimal places, both 0 on failure (PMC data keeps the field's
// places, -1 counted as 0); and the PMC text of a data type 6 element, at
// most length or 255 characters, empty on failure. Each hands its code to the
// result word and shows no box; the text stays valid until the next call.
void idxrdval_field(const QvFuncArgs* args, std::int32_t* value, std::int16_t* decimals);
const char* idxrdval_text(const QvFuncArgs* args);

// Alarm, operator-message and program-directory readers.
QvResult qv_rdopmsg(void* args, int second);
QvResult qv_rdprgdir(void* args, int second);
QvResult qv_rdexecprog(void* args, int second);
QvResult qv_rdalminfo(void* args, int second);
QvResult qv_rdprgdir2(void* args, int second);
QvResult qv_setrdprgtop(void* args, int second);

// Program folders.
QvResult qv_progpdfmain(void* args, int second);
QvResult qv_progpdf(void* args, int second);

// No CNC screen number kept for the screen change (array_qvfunc.cpp) and no
// text read.
void array_qvfunc_reset();

// The texts of the last alarm, message and program reads cleared and the
// program lists shown from their tops again (dir_readers.cpp).
void dir_readers_reset();

// The operator message text cleared.
void macro_qvfunc_reset();

#endif
