// parts_qvfuncs.h - the rows of the QV function table whose bodies are
// parts: the value sources of parts, the part commands, the message-history
// queries and "setproperty"; and the bindings that put them into their rows.
#ifndef QV_PARTS_PARTS_QVFUNCS_H
#define QV_PARTS_PARTS_QVFUNCS_H

#include <cstdint>
#include <span>

#include "datafunc/qvfunc_table.h"

// The functions of the parts' rows by row id, bound into qvfunc_tbl by
// qvfunc_bind when the executor installs its hooks.
extern const std::span<const QvFuncBinding> parts_qvfunc_bindings;

// Text-message part (qv_txtmsg: value source of the part).
QvResult qv_txtmsg(void* args, int second);
QvResult qv_scroll(void* args, int second);

// History part (value source of the part).
QvResult qv_AlarmLog(void* args, int second);

// History commands (raw argument text).
QvResult qv_histOpButton(void* args, int second);

// The message histories: row "msghis" hands its arguments to msghis.
QvResult qv_cnc_msghis(void* args, int second);
// The texts of a message log or history part (kinds 0 to 4) and its
// commands (kinds 20 to 22); log 1..4, or 0 for the log of the part on the
// link. task is the interpreter index.
QvResult msghis(std::int32_t log, std::int32_t kind, std::int32_t link, std::int32_t line,
                std::int32_t unused, std::int32_t value, std::int32_t value2, int task);

// Text-message and history export (qv_str_msghis: raw argument text).
QvResult qv_str_msghis(void* args, int second);
QvResult qv_chgtxtmsg(void* args, int second);

// Flowing-message part (value source of the part).
QvResult qv_flmsg(void* args, int second);

// PMC texts and image lamps (qv_rdpmcstring, qv_imglamp: value sources of parts).
QvResult qv_swpath(void* args, int second);
QvResult qv_rdpmcstring(void* args, int second);
QvResult qv_imglamp(void* args, int second);
QvResult qv_wrprojsetting(void* args, int second);
QvResult qv_rdprojsetting(void* args, int second);
QvResult qv_rdpmcs(void* args, int second);

// "setproperty": kind 1 the order of the date fields (set_date_format of
// base/clock_text.h), kinds 2 and 3 the display attributes of data fields,
// kind 4 the state and commands of history parts; 999 for any other kind.
QvResult qv_setproperty(void* args, int second);
// Its bodies by property kind; each takes the twelve arguments as given.
std::int32_t field_disp_attr(const QvFuncArgs* args);
std::int32_t history_property(const QvFuncArgs* args);

#endif
