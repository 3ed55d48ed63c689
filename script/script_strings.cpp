// script_strings.cpp - the QV functions rdstr and wrstr: a text read from PMC
// bytes, P-code variables or the key-in line into string slot 10, and the
// text of a string variable or of the key-in line written into PMC bytes,
// P-code variables or the key-in line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/call_layer.h"
#include "base/keyin_records.h"
#include "base/numbers.h"
#include "datafunc/pmc_qvfunc.h"
#include "datafunc/qvfunc_rows.h"
#include "script/script_qvfuncs.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/reader_frame.h"
#include "script/script_values.h"
#include "tovi.h"

namespace {

constexpr int kKindPmcFirst = 100;
constexpr int kKindPmcLast = 113;
constexpr int kKindPcode = 300;
constexpr int kKindKeyIn = 400;
constexpr int kTextMax = 255;

constexpr int kCodeBadKind = 100;
constexpr int kCodeBadLength = 101;
constexpr int kCodeBadSource = 102;
constexpr int kCodeNoKeyIn = 103;
constexpr int kCodeKeyInBoth = 104;
constexpr int kCodeKeyInTask = 105;
constexpr int kCodeScreenSource = 120;

bool pmc_kind(int kind) { return kind >= kKindPmcFirst && kind <= kKindPmcLast; }

// Delivers the code: ComParm on task index 1, the result PMC word (or the
// error box) on task index 0.
void deliver(int code, std::int32_t type, std::int32_t address, const char* name,
             const char* args, int task) {
  if (task == 1) qvfunc_store_rc(code);
  if (task != 0) return;
  if (qvfunc_result_to_pmc(code, type, address, 0) != 0 && code != 0) {
    qvfunc_error_box(code, name, args);
  }
}

// The bytes first..first + length - 1 of the PMC area of the kind on unit
// path (0 the current one); a unit or bytes beyond the PMC's are refused as
// wrpmcb refuses them, never wrapped onto other signals.
int read_pmc_text(int kind, std::int64_t first, int length, int path, char* out) {
  std::int32_t type = 0;
  int rc = pmc_transfer_check(kind - kKindPmcFirst, path, first, length, &type);
  if (rc != 0) return rc;
  PmcBlock<kTextMax> b{};
  rc = call_pmc_rdpmcrng(type, kPmcDataByte, static_cast<int>(first),
                         static_cast<int>(first + length - 1), length + kPmcBlockHeaderSize, &b);
  if (rc == 0) std::memcpy(out, b.data, static_cast<std::size_t>(length));
  return rc;
}

int read_pcode_text(int first, int length, int path, char* out) {
  double values[kTextMax] = {};
  int rc = 0;
  {
    const CncPathScope scope(path);
    std::int32_t count = length;
    rc = scope.code() != 0 ? scope.code() : f_cnc_rdpmacror2(first, &count, 0, values);
  }
  if (rc != 0) return rc;
  for (int i = 0; i < length; ++i) {
    const double v = values[i];
    const char c = v >= 256.0 || !(v >= -128.0) ? ' ' : static_cast<char>(static_cast<int>(v));
    if (c == '\0') break;
    out[i] = c;
  }
  return 0;
}

// Characters now in the key-in line, never more than its buffer holds.
int keyin_length() {
  if (crsp == nullptr) return 0;
  const int held = static_cast<int>(strnlen(crsp, static_cast<std::size_t>(std::max(crss, 0))));
  return std::clamp(kidx, 0, held);
}

// At most length characters of the key-in line from position offset: none
// when offset lies at or past its end.
void read_keyin_text(int offset, int length, char* out) {
  const int held = keyin_length();
  if (offset < 0 || offset >= held) return;
  std::memcpy(out, crsp + offset, static_cast<std::size_t>(std::min(length, held - offset)));
}

// The key-in line takes the text (null: none), cut to its size.
void write_keyin_text(const char* text) {
  const int size = std::max(crss, 0);
  std::memset(crsp, 0, static_cast<std::size_t>(size));
  const int n = text != nullptr ? static_cast<int>(strnlen(text, static_cast<std::size_t>(size))) : 0;
  if (n > 0) std::memcpy(crsp, text, static_cast<std::size_t>(n));
  kidx = n;
}

// The write of a text (null: none) of at most length characters, with one
// terminator when the text is longer, or a single terminator.
// A unit or bytes beyond the PMC's are refused as wrpmcb refuses them.
int write_pmc_text(int kind, int first, int length, int path, const char* text) {
  PmcBlock<kTextMax + 1> b{};
  const std::size_t len = text != nullptr ? std::strlen(text) : 0;
  int count = 1;
  if (length > 0 && text != nullptr) {
    count = length + (len > static_cast<std::size_t>(length) ? 1 : 0);
    std::memcpy(b.data, text, std::min(len, static_cast<std::size_t>(length)));
  }
  std::int32_t type = 0;
  if (const int rc = pmc_transfer_check(kind - kKindPmcFirst, path, first, count, &type); rc != 0) {
    return rc;
  }
  b.head.type = static_cast<std::int16_t>(type);
  b.head.data_type = kPmcDataByte;
  b.head.first = static_cast<std::uint16_t>(first);
  b.head.last = static_cast<std::uint16_t>(first + count - 1);
  return call_pmc_wrpmcrng(count + kPmcBlockHeaderSize, &b);
}

int write_pcode_text(int first, int length, int path, const char* text) {
  double values[kTextMax + 1] = {};
  const std::size_t len = text != nullptr ? std::strlen(text) : 0;
  std::int32_t count = 1;
  if (length > 0 && text != nullptr) {
    const int n = len < static_cast<std::size_t>(length) ? static_cast<int>(len) : length;
    for (int i = 0; i < n; ++i) values[i] = static_cast<signed char>(text[i]);
    count = n + (len > static_cast<std::size_t>(length) ? 1 : 0);
    if (count == 0) count = 1;
  }
  const CncPathScope scope(path);
  return scope.code() != 0 ? scope.code() : f_cnc_wrpmacror2(first, &count, 0, values);
}

QvResult wrstr_body(const QvFuncArgs* a, int task, bool from_script) {
  const int kind = a->arg[0], start = a->arg[1], third = a->arg[2], length = a->arg[3];
  const int source = a->arg[4], path = a->arg[7];
  const bool key_in = kind == kKindKeyIn || source == kKindKeyIn;
  int code = 0;
  if (!from_script && source >= 0 && source <= 9) {
    code = kCodeScreenSource;
  } else if (!pmc_kind(kind) && kind != kKindPcode && kind != kKindKeyIn) {
    code = kCodeBadKind;
  } else if (!(source >= 0 && source <= 9) && source != kKindKeyIn) {
    code = kCodeBadSource;
  } else if (key_in && task != 0) {
    code = kCodeKeyInTask;
  } else if (key_in && crsp == nullptr) {
    code = kCodeNoKeyIn;
  } else if (kind == kKindKeyIn && source == kKindKeyIn) {
    code = kCodeKeyInBoth;
  } else if (length < 0 || length > kTextMax) {
    code = kCodeBadLength;
  } else {
    // The key-in line as a source: the characters it holds now.
    char keyed[kScriptStringSize] = {};
    const char* text = nullptr;
    if (source == kKindKeyIn) {
      read_keyin_text(0, kTextMax, keyed);
      text = keyed;
    } else if (const ScriptWork* w = script_work_get(task)) {
      text = script_text_of_handle(w->str_results[source]);
    }
    if (kind == kKindKeyIn) {
      write_keyin_text(text);
    } else {
      code = pmc_kind(kind) ? write_pmc_text(kind, start, length, path, text)
                            : write_pcode_text(start, length, path, text);
    }
  }
  char args[96];
  std::snprintf(args, sizeof args, "[%d_%d_%d_%d_%d_%d]", kind, start, third, length, source, path);
  deliver(code, a->arg[5], a->arg[6], "wrstr", args, task);
  return QvResult{};
}

}  // namespace

QvResult qv_rdstr(void* args, int second) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  const int kind = a->arg[0], start = a->arg[1], offset = a->arg[2], length = a->arg[3];
  const int path = a->arg[6];
  int code = 0;
  if (!pmc_kind(kind) && kind != kKindPcode && !(kind == kKindKeyIn && second == 0)) {
    code = kCodeBadKind;
  } else if (length < 1 || length > kTextMax) {
    code = kCodeBadLength;
  } else if (kind == kKindKeyIn && crsp == nullptr) {
    code = kCodeNoKeyIn;
  }
  script_strings_alloc();
  char text[kScriptStringSize] = {};
  if (code == 0 && kind == kKindKeyIn) {
    read_keyin_text(offset, length, text);
  } else if (code == 0) {
    // A first address past the 32-bit range lies outside every area.
    std::int32_t first = 0;
    if (!checked_add(start, offset, &first)) {
      code = kPmcAddressRange;
    } else {
      code = pmc_kind(kind) ? read_pmc_text(kind, first, length, path, text)
                            : read_pcode_text(first, length, path, text);
    }
  }
  if (code != 0) std::memset(text, 0, sizeof text);
  script_string_set(kScriptStringRdstr, text);
  char args_text[80];
  std::snprintf(args_text, sizeof args_text, "[%d_%d_%d_%d_%d]", kind, start, offset, length, path);
  deliver(code, a->arg[4], a->arg[5], "rdstr", args_text, second);
  QvResult r;
  r.value = script_string_handle(kScriptStringRdstr);
  r.text = script_text_of_handle(static_cast<std::int32_t>(r.value));
  return r;
}

QvResult qv_wrstr(void* args, int second) {
  return wrstr_body(qvfunc_args_or_zero(args), second, false);
}

QvResult wrstr_from_script(void* args, int second) {
  return wrstr_body(qvfunc_args_or_zero(args), second, true);
}
