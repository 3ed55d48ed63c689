// call_text.cpp - parsing and evaluating call texts, and the bracket form of
// the error traces.
#include "datafunc/call_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/error_box.h"
#include "base/helpers.h"
#include "base/numbers.h"
#include "datafunc/qvfunc_rows.h"

std::int32_t qvfunc_err_flag = 0;

namespace {

constexpr char kArgumentWrong[] = "QVfunc argument is wrong";
// Names whose argument text is passed unparsed, beside those of the rows
// that take their argument as a text.
constexpr std::string_view kRawPrefixes[] = {"usr_", "str_"};
// The argument of a PMC real writer that is a double (slots 3 and 4).
constexpr int kRealSlot = 3;
// A bracket-form text is scanned up to this position.
constexpr std::size_t kBracketScanMax = 80;

using Name = char[kQvFuncNameMax + 1];

bool is_raw_name(const char* text) {
  const std::string_view t(text);
  for (std::string_view prefix : kRawPrefixes) {
    if (t.starts_with(prefix)) return true;
  }
  for (const QvFuncRow& row : qvfunc_tbl) {
    if (row.arg_kind == QvArgKind::kText && t.starts_with(row.name)) return true;
  }
  return false;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal integer as an argument reads it: blanks, an optional sign and
// digits up to the first other character; no digits give 0. False when the
// number does not fit 32 bits.
bool read_int(const char* p, std::int32_t* out) {
  while (is_blank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::int64_t v = 0;
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > limit) return false;
  }
  *out = static_cast<std::int32_t>(negative ? -v : v);
  return true;
}

// The position of the next ",", ")" or the end.
const char* next_separator(const char* p) {
  while (*p != '\0' && *p != ',' && *p != ')') ++p;
  return p;
}

void store_double(double value, std::int32_t* slots) { std::memcpy(slots, &value, sizeof value); }

// A call text's evaluation with the result kind of its row.
struct Evaluation {
  QvResult result;
  std::uint8_t kind = kQvResultNone;
};

Evaluation failed_parse(int code, int* error) {
  if (error != nullptr) *error = code;
  Evaluation e;
  e.result.value = code;
  e.kind = kQvResultI32;
  return e;
}

// Sets *error to kCallTextFailed when the function reported a failure, and
// clears the flag.
void take_error_flag(int* error) {
  if (qvfunc_err_flag == 0) return;
  if (error != nullptr) *error = kCallTextFailed;
  qvfunc_err_flag = 0;
}

std::uint8_t kind_of(const QvFuncRow* row) {
  return row != nullptr ? row->result_kind : static_cast<std::uint8_t>(kQvResultI32);
}

Evaluation eval_raw(const char* text, int* error) {
  QvFunc function = nullptr;
  char raw[kRawArgMax + 1];
  const int n = call_text_split(text, &function, raw);
  if (n < 0) return failed_parse(n, error);
  Evaluation e;
  e.kind = kind_of(qvfunc_row_of(function));
  e.result = qvfunc_call(function, QvArgKind::kText, n > 0 ? raw : nullptr, 0);
  return e;
}

Evaluation eval_plain(const char* text, int* error) {
  QvFuncArgs args{};
  QvFunc function = nullptr;
  std::uint8_t flag = 0;
  const int n = call_text_parse(text, &function, &args, kQvFuncArgCount, &flag);
  if (n < 0) return failed_parse(n, error);
  qvfunc_err_flag = 0;
  const QvFuncRow* row = qvfunc_row_of(function);
  Evaluation e;
  e.kind = kind_of(row);
  if (n > 0) {
    e.result = qvfunc_call(function, QvArgKind::kRecord, &args, 0);
    // Through a plain call text the real reader answers whether it read a
    // value other than 0 (a NaN counts as one).
    if (qvfunc_row_has(row, kQvRealReader)) {
      e.result.value = e.result.real != 0.0 ? 1 : 0;
      e.kind = kQvResultI32;
    }
  } else {
    e.result = qvfunc_call(function, QvArgKind::kRecord, nullptr, 0);
  }
  take_error_flag(error);
  return e;
}

// Parses a call text for the value-carrying entries: the function, the
// record and the flag, or the parse code in *error.
int parse_for_value(const char* text, QvFunc* function, QvFuncArgs* args, std::uint8_t* flag,
                    int* error) {
  const int n = call_text_parse(text, function, args, kQvFuncArgCount, flag);
  if (n < 0 && error != nullptr) *error = n;
  return n;
}

}  // namespace

int call_text_parse(const char* text, QvFunc* function, QvFuncArgs* args, int max,
                    std::uint8_t* task_index_flag) {
  if (text == nullptr) text = "";
  if (max > kQvFuncArgCount) max = kQvFuncArgCount;
  Name name;
  const char* p = qvfunc_name_read(text, name);
  *function = find_qvfunc(name, task_index_flag);
  if (*p != '(') return 0;
  ++p;
  int i = 0;
  while (i < max && *p != ')' && *p != '\0') {
    // A double fills two slots, both within max.
    if (i + 1 < max && parse_real_write_value(name, i, p, args->arg) == 1) {
      ++i;
    } else if (!read_int(p, &args->arg[i])) {
      return kCallTextSyntax;
    }
    p = next_separator(p);
    if (*p == ',') ++p;
    ++i;
  }
  if (*p != ')') return kCallTextSyntax;
  if (i < qvfunc_argc(name) - 1) {
    char kept[kQvFuncNameMax + 1];
    copy_text(kept, sizeof kept, text);
    show_error_lines(kArgumentWrong, kept);
  }
  return i;
}

int call_text_parse_args(const char* text, QvFunc* function, QvFuncArgs* args) {
  return call_text_parse(text, function, args, kQvFuncArgCount, nullptr);
}

int call_text_split(const char* text, QvFunc* function, char* raw) {
  if (text == nullptr) text = "";
  Name name;
  const char* p = qvfunc_name_read(text, name);
  *function = find_qvfunc_noflag(name);
  raw[0] = '\0';
  if (*p != '(') return 0;
  ++p;
  std::size_t n = 0;
  while (n < kRawArgMax && p[n] != '\0' && p[n] != ')') ++n;
  std::memcpy(raw, p, n);
  raw[n] = '\0';
  return p[n] == ')' ? static_cast<int>(n) : kCallTextSyntax;
}

QvResult call_text_eval(const char* text, int* error) {
  if (text == nullptr) return failed_parse(kCallTextNoFunction, error).result;
  Evaluation e = is_raw_name(text) ? eval_raw(text, error) : eval_plain(text, error);
  if (e.kind == kQvResultDouble) e.result.value = clamp_to_i32(e.result.real);
  if (e.kind == kQvResultText || e.kind == kQvResultNone) e.result.value = 0;
  return e.result;
}

std::int32_t call_text_exec(const char* text, int* error) {
  return static_cast<std::int32_t>(call_text_eval(text, error).value);
}

int call_text_read_real(const char* text, double* value, int* error) {
  QvFuncArgs args{};
  QvFunc function = nullptr;
  std::uint8_t flag = 0;
  if (parse_for_value(text, &function, &args, &flag, error) < 0) return 0;
  if (!qvfunc_row_has(qvfunc_row_of(function), kQvRealReader)) {
    if (error != nullptr) *error = kCallTextOtherFunction;
    return 0;
  }
  qvfunc_err_flag = 0;
  const QvResult r = qvfunc_call(function, QvArgKind::kRecord, &args, 0);
  if (value != nullptr) *value = r.real;
  take_error_flag(error);
  return 0;
}

void call_text_write_real(const char* text, double value, int* error) {
  QvFuncArgs args{};
  QvFunc function = nullptr;
  std::uint8_t flag = 0;
  if (parse_for_value(text, &function, &args, &flag, error) < 0) return;
  if (!qvfunc_row_has(qvfunc_row_of(function), kQvRealWriter)) {
    if (error != nullptr) *error = kCallTextOtherFunction;
    return;
  }
  store_double(value, &args.arg[kRealSlot]);
  qvfunc_err_flag = 0;
  qvfunc_call(function, QvArgKind::kRecord, &args, 0);
  take_error_flag(error);
}

int call_text_call_with_value(const char* text, int* error, std::int32_t value) {
  QvFuncArgs args{};
  QvFunc function = nullptr;
  std::uint8_t flag = 0;
  const int n = parse_for_value(text, &function, &args, &flag, error);
  if (n < 0) return n;
  // Call texts run on task index 0: a row that takes the task index gets 0,
  // never the value.
  qvfunc_call(function, QvArgKind::kRecord, &args, flag != 0 ? 0 : value);
  return 0;
}

int parse_real_write_value(const char* name, int slot, const char* text, std::int32_t* slots) {
  if (slot != kRealSlot) return 0;
  const QvFuncRow* row = qvfunc_row_named(name);
  if (!qvfunc_row_has(row, kQvRealWriter) || std::strcmp(row->name, name) != 0) return 0;
  char* end = nullptr;
  const double d = std::strtod(text, &end);
  if (end != text) store_double(d, &slots[kRealSlot]);
  return 1;
}

int func_args_join(const char* name, int n, const std::int32_t* values, char* out,
                   std::size_t out_size) {
  if (out_size == 0) return n < 1 || n > kQvFuncArgCount ? kFuncArgsBad : 0;
  if (name == nullptr) name = "";
  if (n < 1 || n > kQvFuncArgCount || values == nullptr) {
    std::snprintf(out, out_size, "%s[]", name);
    return kFuncArgsBad;
  }
  int used = std::snprintf(out, out_size, "%s[", name);
  for (int i = 0; i < n; ++i) {
    if (used < 0 || static_cast<std::size_t>(used) >= out_size) break;
    used += std::snprintf(out + used, out_size - static_cast<std::size_t>(used), "%s%ld",
                          i > 0 ? "_" : "", static_cast<long>(values[i]));
  }
  if (used >= 0 && static_cast<std::size_t>(used) < out_size) {
    std::snprintf(out + used, out_size - static_cast<std::size_t>(used), "]");
  }
  return 0;
}

int func_args_split(const char* text, char* name, int* n, std::int32_t* values) {
  if (text == nullptr) text = "";
  std::size_t j = 0;
  while (j < kBracketNameMax && text[j] != '\0' && text[j] != '[') {
    name[j] = text[j];
    ++j;
  }
  name[j] = '\0';
  *n = 0;
  if (j == 0 && text[0] != '[') return 0;
  int count = 0;
  for (; j < kBracketScanMax && text[j] != '\0' && text[j] != ']'; ++j) {
    if ((text[j] == '[' || text[j] == '_') && count < kQvFuncArgCount) {
      if (!read_int(text + j + 1, &values[count])) return kFuncArgsBad;
      ++count;
    }
  }
  if (j >= kBracketScanMax || text[j] != ']') return kFuncArgsBad;
  *n = count;
  return 0;
}

void call_text_reset() { qvfunc_err_flag = 0; }
