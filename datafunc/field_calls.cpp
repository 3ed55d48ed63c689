// field_calls.cpp - reading a field value through its reader call text,
// writing a keyed-in value through its writer call text, and the value
// sources of key fields (FKfunc, FKfuncDouble).
#include "datafunc/field_calls_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/call_layer.h"
#include "base/decimal.h"
#include "base/error_box.h"
#include "base/numbers.h"
#include "base/sram.h"
#include "datafunc/call_text.h"
#include "datafunc/field_inputs.h"
#include "datafunc/macro_qvfunc_internal.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/reader_frame.h"

namespace {

constexpr std::int32_t kFieldValueMax = 2147483647;
// Data type whose "script" value is scaled like the others.
constexpr int kFieldTypeReal = 7;


}  // namespace

std::int32_t script_field_value(double r, std::int16_t* decimals, int* error) {
  bool empty = false;
  // The vacant double: a script result without a value.
  if (macro_is_vacant(r)) {
    r = 0;
    empty = true;
  }
  const int places = *decimals > 0 ? *decimals : 0;
  if (*decimals <= 0) *decimals = 0;
  if (empty) *decimals = -1;
  // Scaled from r's decimal digits, cut toward zero or rounded half away
  // from zero: a result of 2.3 with 2 decimals is 230, never 229.
  const bool round = (Qvprmcntl[kQvprmStartupTrace] & kQvprmRoundScript) != 0;
  std::int64_t units = 0;
  if (!decimal_units(r, places, kFieldValueMax, &units, round)) *error = -1;
  return *error != 0 ? kFieldValueMax : static_cast<std::int32_t>(units);
}

namespace {

// The script's result as a scaled field value.
void read_script(const char* text, std::int32_t* value, std::int16_t* decimals, int* error) {
  call_text_exec(text, error);
  if (*error == kCallTextSyntax || *error == kCallTextNoFunction) return;
  // A failed run is reported through the flag.
  *error = 0;
  *value = script_field_value(script_result_value, decimals, error);
}

// x cut toward zero into the range of the target (NaN 0).
template <typename T>
T cut_to(double x) {
  if (std::isnan(x)) return 0;
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (x <= lo) return std::numeric_limits<T>::min();
  if (x >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(x);
}

// The input variables of the field being written, from the keyed value.
void set_script_inputs(std::int32_t value, std::int16_t decimals) {
  const double x = decimals > 0 ? value / std::pow(10.0, decimals) : static_cast<double>(value);
  // The low bits of x cut toward zero.
  const auto low = static_cast<std::int64_t>(std::trunc(x));
  set_field_input_uchar(static_cast<std::uint8_t>(low));
  set_field_input_ushort(static_cast<std::uint16_t>(low));
  set_field_input_ulong(static_cast<std::uint32_t>(low));
  set_field_input_char(static_cast<std::int8_t>(low));
  set_field_input_short(static_cast<std::int16_t>(low));
  set_field_input_long(static_cast<std::int32_t>(low));
  const bool empty_nan = (Qvprmcntl[kQvprmStartupTrace] & kQvprmBlankUnsetValue) != 0 &&
                         macro_pair_is_vacant(value, decimals);
  if (empty_nan) {
    set_field_input_double(macro_vacant());
  } else {
    set_field_input_double(x);
  }
}

// The keyed value as the double a PMC real writer stores.
double real_of(std::int32_t value, std::int16_t decimals) {
  return decimals <= -1 ? static_cast<double>(value) : value / std::pow(10.0, decimals);
}

}  // namespace

void field_read_call(const char* text, std::int32_t* value, std::int16_t* decimals, int* error) {
  *error = 0;
  if (text == nullptr) text = "";
  const QvFuncRow* row = qvfunc_row_named(text);
  // Readers that give the value with its own decimal count, directly,
  // through an indirect block or from an array element.
  const QvFieldRead own = row != nullptr ? row->facts.field_read : nullptr;
  if (own != nullptr) {
    QvFunc function = nullptr;
    QvFuncArgs args{};
    const int rc = call_text_parse_args(text, &function, &args);
    if (rc < 0) {
      *error = rc;
      return;
    }
    qvfunc_err_flag = 0;
    own(&args, value, decimals);
  } else if (qvfunc_row_has(row, kQvRunsScript)) {
    read_script(text, value, decimals, error);
    if (*error == kCallTextSyntax || *error == kCallTextNoFunction) return;
  } else {
    *value = call_text_exec(text, error);
    if (*error == kCallTextSyntax || *error == kCallTextNoFunction) return;
  }
  if (qvfunc_err_flag != 0) *error = -1;
}

int field_write_args(const QvFuncRow* row, const char* text, std::int32_t value,
                     std::int16_t decimals, QvFunc* function, QvFuncArgs* args) {
  if (row == nullptr || row->facts.value_slot < 0) return 0;
  *args = QvFuncArgs{};
  std::uint8_t task_flag = 0;
  const int rc = call_text_parse(text, function, args, kQvFuncArgCount, &task_flag);
  if (rc < 0) return rc;
  const QvRowFacts& w = row->facts;
  args->arg[w.value_slot] = value;
  if (w.decimals_slot >= 0) args->arg[w.decimals_slot] = decimals;
  if (w.take_slot >= 0) args->arg[w.take_slot] = 1;
  return 1;
}

void field_write_call(const char* text, std::int32_t value, std::int16_t decimals, int* error) {
  if (text == nullptr) text = "";
  field_write_row(qvfunc_row_named(text), text, value, decimals, error);
}

void field_write_row(const QvFuncRow* row, const char* text, std::int32_t value,
                     std::int16_t decimals, int* error) {
  if (text == nullptr) text = "";
  if (qvfunc_row_has(row, kQvRealWriter)) {
    call_text_write_real(text, real_of(value, decimals), error);
    return;
  }
  QvFunc function = nullptr;
  QvFuncArgs args{};
  const int rc = field_write_args(row, text, value, decimals, &function, &args);
  if (rc < 0) {
    *error = rc;
    return;
  }
  if (rc == 1) {
    qvfunc_err_flag = 0;
    qvfunc_call(function, QvArgKind::kRecord, &args, 0);
    return;
  }
  if (qvfunc_row_has(row, kQvRunsScript)) set_script_inputs(value, decimals);
  call_text_call_with_value(text, error, value);
}

void field_call_rebuild(const QvFuncRow& row, const QvFuncArgs* args, char* text,
                        std::size_t size) {
  int n = std::snprintf(text, size, "%s(", row.name);
  for (int i = 0; i < row.facts.rebuilt_argc && n >= 0 && static_cast<std::size_t>(n) < size;
       ++i) {
    const long a = args != nullptr ? args->arg[i] : 0;
    n += std::snprintf(text + n, size - static_cast<std::size_t>(n),
                       i + 1 < row.facts.rebuilt_argc ? "%ld," : "%ld)", a);
  }
}

// ---- key fields ----

std::int32_t fk_read_scaled(const FkParamRow* r, const QvFuncRow& reader, std::int32_t value,
                            std::int16_t decimals, int error) {
  DataField* f = r->field;
  if (f == nullptr) return value;
  if (error != 0) {
    if ((f->attr2 & kFieldReadFailed) == 0) f->attr2 |= kFieldReadFailed | kFieldRedrawForced;
    return value;
  }
  const bool blank_unset = (Qvprmcntl[kQvprmStartupTrace] & kQvprmBlankUnsetValue) != 0;
  std::int64_t v = value;
  bool fits = value >= -kFieldValueMax;
  if (!qvfunc_row_has(&reader, kQvRunsScript) || f->data_type == kFieldTypeReal) {
    if (decimals == -1 && value == 0) {
      decimals = 0;
      if (blank_unset) f->no_value = 1;
    }
    // The pair recounted in the field's decimals, further digits cut, in
    // integers.
    const int places = f->decimals == -1 ? 0 : f->decimals;
    Decimal pair;
    fits = decimal_from_pair(value, decimals, &pair) && places <= kDecimalsKept &&
           decimal_units_at(pair, places, DecimalRounding::kCut, kFieldValueMax, &v);
  }
  std::int32_t result;
  if (!fits) {
    result = kFieldValueMax;
    if ((f->attr2 & kFieldReadFailed) == 0) f->attr2 |= kFieldReadFailed | kFieldRedrawForced;
  } else {
    result = static_cast<std::int32_t>(v);
    if ((f->attr2 & kFieldReadFailed) != 0) {
      f->attr2 = static_cast<std::uint8_t>((f->attr2 & ~kFieldReadFailed) | kFieldRedrawForced);
    }
  }
  return result;
}

QvResult FKfunc(void* args, int /*second*/) {
  QvResult out;
  auto* r = static_cast<FkParamRow*>(args);
  if (r == nullptr || r->function == nullptr) return out;
  const QvFuncRow* row = qvfunc_row_of(r->function);
  if (row == nullptr || row->facts.rebuilt_argc == 0) {
    out.value =
        static_cast<std::int32_t>(qvfunc_call(r->function, QvArgKind::kRecord, r->args, 0).value);
    return out;
  }
  char text[kRebuiltCallSize];
  field_call_rebuild(*row, r->args, text, sizeof text);
  DataField* f = r->field;
  if (f != nullptr && (Qvprmcntl[kQvprmStartupTrace] & kQvprmBlankUnsetValue) != 0) {
    f->no_value = 0;
  }
  std::int32_t value = 0;
  std::int16_t decimals = f != nullptr ? f->decimals : 0;
  int error = 0;
  field_read_call(text, &value, &decimals, &error);
  out.value = fk_read_scaled(r, *row, value, decimals, error);
  return out;
}

QvResult FKfuncDouble(void* args, int second) {
  auto* r = static_cast<FkParamRow*>(args);
  if (r != nullptr && qvfunc_row_has(qvfunc_row_of(r->function), kQvRealReader)) {
    return qvfunc_call(r->function, QvArgKind::kRecord, r->args, 0);
  }
  QvResult out = FKfunc(args, second);
  out.real = static_cast<double>(out.value);
  return out;
}
