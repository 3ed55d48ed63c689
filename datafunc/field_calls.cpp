// field_calls.cpp - reading a field value through its reader call text,
// writing a keyed-in value through its writer call text, and the value
// sources of key fields (FKfunc, FKfuncDouble).
#include "datafunc/field_calls_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/call_layer.h"
#include "base/error_box.h"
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

// The readers whose call text is rebuilt from a key field's arguments, with
// the format of that text and its argument count.
struct RebuiltReader {
  const char* name;
  int argc;
};
constexpr RebuiltReader kRebuiltReaders[] = {
    {"rdpmacro", 3},  {"rdmacro", 4},  {"idrdmac", 2},
    {"idrdpmac2", 2}, {"idxrdval", 9}, {"script", 15},
};
// Room for a rebuilt call text: a name and 15 numbers.
constexpr std::size_t kRebuiltCallSize = 256;

bool starts(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

std::int32_t script_field_value(double r, std::int16_t* decimals, int* error) {
  bool empty = false;
  // The vacant double: a script result without a value.
  if (macro_is_vacant(r)) {
    r = 0;
    empty = true;
  }
  if (*decimals > 0) {
    r *= std::pow(10.0, *decimals);
  } else {
    *decimals = 0;
  }
  if (empty) *decimals = -1;
  if ((Qvprmcntl[kQvprmStartupTrace] & kQvprmRoundScript) != 0) r += r >= 0 ? 0.5 : -0.5;
  r = std::trunc(r);
  if (!(r >= -kFieldValueMax && r <= kFieldValueMax)) *error = -1;
  return *error != 0 ? kFieldValueMax : static_cast<std::int32_t>(r);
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

// One slot of a writer: slot := value, or the decimals.
struct WriteSlot {
  int slot;
  enum What : std::uint8_t { kValue, kDecimals, kOne } what;
};
struct WriterRow {
  const char* prefix;
  WriteSlot slots[3];
  int count;
};
using W = WriteSlot;
// Tested in order; the first prefix that matches wins.
constexpr WriterRow kWriters[] = {
    {"wrpmacro", {{1, W::kValue}, {2, W::kDecimals}}, 2},
    {"wrpmcbr", {{4, W::kValue}}, 1},
    {"wrpmcb", {{3, W::kValue}}, 1},
    {"wrpmc", {{3, W::kValue}}, 1},
    {"wrtofs", {{2, W::kValue}}, 1},
    {"wrparam", {{3, W::kValue}}, 1},
    {"wrset", {{3, W::kValue}}, 1},
    {"wrmacro", {{1, W::kValue}, {2, W::kDecimals}}, 2},
    {"progdel", {{0, W::kValue}}, 1},
    {"progsrch", {{0, W::kValue}}, 1},
    {"idwrtofs", {{2, W::kOne}, {3, W::kValue}}, 2},
    {"idwrmac", {{2, W::kOne}, {3, W::kValue}, {4, W::kDecimals}}, 3},
    {"idprogdel", {{2, W::kOne}, {3, W::kValue}}, 2},
    {"idprogsrch", {{2, W::kOne}, {3, W::kValue}}, 2},
    {"idwrset", {{2, W::kOne}, {3, W::kValue}}, 2},
    {"idwrpmac2", {{2, W::kOne}, {3, W::kValue}, {4, W::kDecimals}}, 3},
    {"idwrpmc", {{2, W::kOne}, {3, W::kValue}}, 2},
    {"idwrpmcb", {{2, W::kOne}, {3, W::kValue}}, 2},
    {"idxwrvalbr2", {{8, W::kValue}}, 1},
    {"idxwrvalb", {{10, W::kValue}}, 1},
    {"idxwrval", {{11, W::kValue}, {12, W::kDecimals}}, 2},
    {"wrcursor", {{1, W::kValue}}, 1},
    {"swscreen", {{3, W::kValue}}, 1},
};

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

// The keyed value as the double a "wrpmcreal" writer stores.
double real_of(std::int32_t value, std::int16_t decimals) {
  return decimals <= -1 ? static_cast<double>(value) : value / std::pow(10.0, decimals);
}

}  // namespace

void field_read_call(const char* text, std::int32_t* value, std::int16_t* decimals, int* error) {
  *error = 0;
  if (text == nullptr) text = "";
  // Readers that give the value with its own decimal count, directly,
  // through an indirect block or from an array element.
  using FieldRead = std::int32_t (*)(const QvFuncArgs*, std::int32_t*, std::int16_t*);
  FieldRead own = nullptr;
  if (starts(text, "rdpmacro")) {
    own = rdpmacro_field;
  } else if (starts(text, "rdmacro")) {
    own = rdmacro_field;
  } else if (starts(text, "idrdmac")) {
    own = idrdmac_field;
  } else if (starts(text, "idrdpmac2")) {
    own = idrdpmac2_field;
  } else if (starts(text, "idxrdval") && !starts(text, "idxrdvalb")) {
    own = [](const QvFuncArgs* args, std::int32_t* v, std::int16_t* d) -> std::int32_t {
      idxrdval_field(args, v, d);
      return *v;
    };
  }
  const bool own_decimals = own != nullptr;
  if (own_decimals) {
    QvFunc function = nullptr;
    QvFuncArgs args{};
    const int rc = call_text_parse_args(text, &function, &args);
    if (rc < 0) {
      *error = rc;
      return;
    }
    qvfunc_err_flag = 0;
    own(&args, value, decimals);
  } else if (starts(text, "script")) {
    read_script(text, value, decimals, error);
    if (*error == kCallTextSyntax || *error == kCallTextNoFunction) return;
  } else {
    *value = call_text_exec(text, error);
    if (*error == kCallTextSyntax || *error == kCallTextNoFunction) return;
  }
  if (qvfunc_err_flag != 0) *error = -1;
}

int field_write_args(const char* text, std::int32_t value, std::int16_t decimals,
                     QvFunc* function, QvFuncArgs* args) {
  if (text == nullptr) text = "";
  const WriterRow* writer = nullptr;
  for (const WriterRow& w : kWriters) {
    if (starts(text, w.prefix)) {
      writer = &w;
      break;
    }
  }
  if (writer == nullptr) return 0;
  *args = QvFuncArgs{};
  std::uint8_t task_flag = 0;
  const int rc = call_text_parse(text, function, args, kQvFuncArgCount, &task_flag);
  if (rc < 0) return rc;
  for (int i = 0; i < writer->count; ++i) {
    const WriteSlot& s = writer->slots[i];
    args->arg[s.slot] = s.what == W::kValue ? value : s.what == W::kDecimals ? decimals : 1;
  }
  return 1;
}

void field_write_call(const char* text, std::int32_t value, std::int16_t decimals, int* error) {
  if (text == nullptr) text = "";
  if (starts(text, "wrpmcreal")) {
    call_text_wrpmcreal(text, real_of(value, decimals), error);
    return;
  }
  QvFunc function = nullptr;
  QvFuncArgs args{};
  const int rc = field_write_args(text, value, decimals, &function, &args);
  if (rc < 0) {
    *error = rc;
    return;
  }
  if (rc == 1) {
    qvfunc_err_flag = 0;
    qvfunc_call(function, QvArgKind::kRecord, &args, 0);
    return;
  }
  if (starts(text, "script")) set_script_inputs(value, decimals);
  call_text_call_with_value(text, error, value);
}

// ---- key fields ----

std::int32_t fk_read_scaled(const FkParamRow* r, const char* name, std::int32_t value,
                            std::int16_t decimals, int error) {
  DataField* f = r->field;
  if (f == nullptr) return value;
  if (error != 0) {
    if ((f->attr2 & kFieldReadFailed) == 0) f->attr2 |= kFieldReadFailed | kFieldRedrawForced;
    return value;
  }
  const bool blank_unset = (Qvprmcntl[kQvprmStartupTrace] & kQvprmBlankUnsetValue) != 0;
  double v = value;
  if (std::strcmp(name, "script") != 0 || f->data_type == kFieldTypeReal) {
    if (decimals == -1 && value == 0) {
      decimals = 0;
      if (blank_unset) f->no_value = 1;
    }
    const int places = f->decimals == -1 ? 0 : f->decimals;
    v = value * std::pow(10.0, places - decimals);
  }
  std::int32_t result;
  if (!(v >= -kFieldValueMax && v <= kFieldValueMax)) {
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
  const RebuiltReader* rebuilt = nullptr;
  for (const RebuiltReader& rr : kRebuiltReaders) {
    if (row != nullptr && std::strcmp(row->name, rr.name) == 0) rebuilt = &rr;
  }
  if (rebuilt == nullptr) {
    out.value =
        static_cast<std::int32_t>(qvfunc_call(r->function, QvArgKind::kRecord, r->args, 0).value);
    return out;
  }
  // The call text of the reader, rebuilt from the field's arguments.
  char text[kRebuiltCallSize];
  int n = std::snprintf(text, sizeof text, "%s(", rebuilt->name);
  for (int i = 0; i < rebuilt->argc; ++i) {
    const long a = r->args != nullptr ? r->args->arg[i] : 0;
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                       i + 1 < rebuilt->argc ? "%ld," : "%ld)", a);
  }
  DataField* f = r->field;
  if (f != nullptr && (Qvprmcntl[kQvprmStartupTrace] & kQvprmBlankUnsetValue) != 0) {
    f->no_value = 0;
  }
  std::int32_t value = 0;
  std::int16_t decimals = f != nullptr ? f->decimals : 0;
  int error = 0;
  field_read_call(text, &value, &decimals, &error);
  out.value = fk_read_scaled(r, rebuilt->name, value, decimals, error);
  return out;
}

QvResult FKfuncDouble(void* args, int second) {
  auto* r = static_cast<FkParamRow*>(args);
  if (r != nullptr && r->function != nullptr && r->function == find_qvfunc_noflag("rdpmcreal")) {
    return qvfunc_call(r->function, QvArgKind::kRecord, r->args, 0);
  }
  QvResult out = FKfunc(args, second);
  out.real = static_cast<double>(out.value);
  return out;
}
