// figure_qvfunc.cpp - the "3" variants of the position, offset, overlap and
// feed-rate readers: the base reader's value, and the decimal places of the
// CNC's figure setting for the data field that shows it.
#include <cstdint>

#include "base/call_layer.h"
#include "datafunc/macro_qvfunc_internal.h"
#include "datafunc/qvfunc_rows.h"

namespace {

constexpr int kFigureEntries = 32;
constexpr int kFigureToolOffset = 1;
constexpr int kFigureFeed = 4;
constexpr int kMachineFigureParam = 3104;
// The code of a figure read for an axis the CNC does not have.
constexpr int kNoValueCode = 4;

QvResult value_result(std::int32_t v) {
  QvResult r;
  r.value = v;
  return r;
}

// The figure kind of an axis or offset number: its negation (in 32 bits, so
// that every number has one).
int negated(std::int32_t v) { return static_cast<int>(0u - static_cast<std::uint32_t>(v)); }

// Reads the figure of kind and gives the field its first entry of the first
// array, or of the second with second_array: the platform's code.
int field_figure(int kind, bool second_array) {
  std::int16_t count = 0;
  std::int16_t first[kFigureEntries] = {};
  std::int16_t second[kFigureEntries] = {};
  const int rc = call_cnc_getfigure(kind, &count, first, second);
  if (rc == 0) set_field_decimal(second_array ? second[0] : first[0]);
  return rc;
}

// The figure of a position or overlap amount: the field shows no value when
// the CNC has none for the axis (code 4).
void axis_figure(std::int32_t axis, bool second_array) {
  if (field_figure(negated(axis), second_array) == kNoValueCode) set_field_no_value(1);
}

// Machine positions take the second array unless parameter 3104 bit 0 (of
// the path switched to) says they are shown in the input unit.
bool machine_second_array() {
  std::uint8_t p = 0;
  return !(cnc_param_byte(kMachineFigureParam, &p) == 0 && (p & 1) != 0);
}

// A position reader: base row (axis, path), figure of the axis. The base row
// fails by itself on a path that cannot be selected; no figure is read then.
std::int32_t position3(QvFunc base, void* args, bool machine = false) {
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  set_field_no_value(0);
  const CncPathScope scope(a.arg[1]);
  const std::int32_t value = call_row(base, {a.arg[0], a.arg[1]});
  if (scope.code() == 0) axis_figure(a.arg[0], machine && machine_second_array());
  return value;
}

}  // namespace

QvResult qv_absolute3(void* args, int) { return value_result(position3(qv_absolute2, args)); }
QvResult qv_relative3(void* args, int) { return value_result(position3(qv_relative2, args)); }
QvResult qv_distance3(void* args, int) { return value_result(position3(qv_cnc_distance, args)); }
QvResult qv_skip3(void* args, int) { return value_result(position3(qv_skip, args)); }
QvResult qv_srvdelay3(void* args, int) { return value_result(position3(qv_srvdelay, args)); }
QvResult qv_accdecdly3(void* args, int) { return value_result(position3(qv_accdecdly, args)); }

QvResult qv_machine3(void* args, int) {
  return value_result(position3(qv_cnc_machine, args, true));
}

QvResult qv_movrlap3(void* args, int) {
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  set_field_no_value(0);
  const CncPathScope scope(a.arg[4]);
  const std::int32_t value =
      call_row(qv_movrlap, {a.arg[0], a.arg[1], a.arg[2], a.arg[3], a.arg[4]});
  if (scope.code() == 0) axis_figure(a.arg[0], a.arg[1] == 1);
  return value_result(value);
}

QvResult qv_rdtofs3(void* args, int) {
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  const CncPathScope scope(a.arg[2]);
  const std::int32_t value = call_row(qv_rdtofs, {a.arg[0], a.arg[1], a.arg[2]});
  if (scope.code() == 0) field_figure(kFigureToolOffset, false);
  return value_result(value);
}

QvResult qv_rdzofs3(void* args, int) {
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  const CncPathScope scope(a.arg[2]);
  const std::int32_t value = call_row(qv_rdzofs, {a.arg[0], a.arg[1], a.arg[2]});
  if (scope.code() == 0) field_figure(negated(a.arg[1]), false);
  return value_result(value);
}

// Without an argument record the feed rate of path 1.
QvResult qv_actf3(void* args, int) {
  const std::int32_t path = args != nullptr ? static_cast<const QvFuncArgs*>(args)->arg[0] : 1;
  const CncPathScope scope(path);
  const std::int32_t value = call_row(qv_cnc_actf, {path});
  if (scope.code() == 0) field_figure(kFigureFeed, false);
  return value_result(value);
}
