// macro_qvfunc.cpp - the QV functions of custom macro and P-code variables,
// settings, parameters, tool offsets, programs, operator messages and the
// manual overlap amount.
//
// Most take a result PMC word (type code and address) and deliver their code
// there; the error box shows a failure only when the code could not be
// delivered. Writes of CNC data retry a busy CNC for about one second.
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/decimal.h"
#include "base/error_box.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/numbers.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "datafunc/call_text.h"
#include "datafunc/macro_qvfunc_internal.h"
#include "datafunc/qvfunc_rows.h"
#include "tovi.h"

namespace {

// Limit for the retry loop in cnc_write_retry_call, compared with a difference of two f_clock
// readings. The CNC answer -1 below is the one code that keeps that loop going.
constexpr std::uint32_t kRetryTicks = 126;
constexpr int kCncBusy = -1;
constexpr int kOverflowCode = 5;


// Parameter and setting records and their information record.
constexpr int kRecordByte = 5;
// A record is a 16-bit number, a 16-bit axis and then the data, so these lengths are 4 + 1, 4 + 2,
// 4 + 4 and 4 + 8 bytes. The last form carries a 32-bit value followed by a 32-bit decimal count.
constexpr int kRecordWord = 6;
constexpr int kRecordLong = 8;
constexpr int kRecordReal = 12;
constexpr int kInfoRecordSize = 10;
constexpr int kInfoNumber = 6;
constexpr int kInfoAttribute = 8;
constexpr std::uint16_t kInfoReal = 0x1000;
constexpr int kLengthCode = 2;

// Operator messages.
constexpr int kOpMsgRecord = 262;
constexpr int kOpMsgLength = 4;
constexpr int kOpMsgTextOffset = 6;
// A record keeps 262 - 6 = 256 bytes for text, so 255 characters stay inside it. The cap also
// leaves a byte for the terminator in opmsg_append.
constexpr int kOpMsgTextMax = 255;
constexpr int kOpMsgTypeAll = -1;
constexpr int kOpMsgTypeExternal = 4;
constexpr int kOpMsgAllTypes = 5;
constexpr int kOpMsgAllTypesWide = 17;
constexpr int kOpMsgWideParam = 11931;
constexpr std::uint8_t kOpMsgWideBit = 0x02;
// Holds the largest list: a line is at most 263 characters (a six-character number, a space, 255
// of text and the line end), and 17 of them make 4471 plus the terminator.
constexpr std::size_t kOpMsgTextSize = 4522;
constexpr int kOpMsgBadLayout = 101;
constexpr int kOpMsgNoMemory = 100;
constexpr std::int16_t kOpMsgLayoutFlags = 5;

// Manual overlap amounts.
constexpr int kOverlapLength = 772;
// The record length above follows from this count: 4 bytes, then two blocks of 96 four-byte
// amounts, 4 + 2 * 96 * 4 = 772. Changing one means changing the other.
constexpr int kOverlapAxes = 96;
// Set here before the CNC is called, but delivered to the same PMC word as CNC codes. 101 also
// stands for a bad layout in opmsg_read, so the number has meaning only together with the function
// that was called.
constexpr int kOverlapBadAxis = 101;
constexpr int kOverlapBadUnit = 102;

QvResult value_result(std::int64_t v) {
  QvResult r;
  r.value = v;
  return r;
}

// The pointer is dereferenced unchecked, so this relies on qvfunc_args_or_zero always returning a
// record.
const QvFuncArgs& args_of(void* args) { return *qvfunc_args_or_zero(args); }

// ---- P-code variables ----

// "rdpmacro" (what 0 mantissa, 1 decimals): the datum, or the failure value
// with the two-line trace.
std::int32_t rdpmacro_body(std::int32_t what, std::int32_t number, std::int32_t path,
                           std::int32_t* mantissa, std::int32_t* decimals, bool* ok) {
  // The scope has to be a named object that lives through the read, and a nonzero code from it
  // skips the read.
  const CncPathScope scope(path);
  int rc = scope.code();
  if (rc == 0) rc = pcode_read(number, mantissa, decimals);
  *ok = rc == 0 && (what == 0 || what == 1);
  // Any 32-bit value can be a genuine datum, including one equal to kQvFail32, so callers that
  // must tell the two apart have to test *ok and not the returned number.
  if (*ok) return what == 0 ? *mantissa : *decimals;
  // A bad selector after a good read shows the trace with code 0.
  char call[kQvArgTextSize];
  std::snprintf(call, sizeof call, "rdpmacro[%d_%ld]", what, static_cast<long>(number));
  qvfunc_fail_box(call, rc);
  return kQvFail32;
}

// ---- custom macro variables ----

// "rdmacro": the value cut to an integer with its pair, or the failure value
// (*rc gets the code).
std::int32_t rdmacro_body(std::int32_t number, std::int32_t result_type,
                          std::int32_t result_address, std::int32_t path, std::int32_t* mantissa,
                          std::int16_t* decimals, int* code) {
  const CncPathScope scope(path);
  MacroRecord rec{};
  std::int32_t value = 0;
  int rc = scope.code();
  if (rc == 0) rc = call_cnc_rdmacror2(number, 0, &rec);
  // The pair is stored before the overflow check, so it is filled even when the whole part does
  // not fit and the function ends with code 5. Callers must look at *code before using it.
  if (rc == 0) {
    *mantissa = rec.value;
    *decimals = rec.decimals;
    rc = int32_overflow_check(rec.value, rec.decimals, &value);
  }
  char args[kQvArgTextSize];
  std::snprintf(args, sizeof args, "[%d_%d_%ld_%d]", number, result_type,
                static_cast<long>(result_address), path);
  *code = notified_finish(rc, result_type, result_address, "rdmacro", args);
  return *code == 0 ? value : kQvFail32;
}

// ---- settings and parameters ----

using InfoRead = std::int16_t (*)(std::int16_t, std::int16_t, void*);
using RecordWrite = int (*)(int, const void*);

// Shared body of setting and parameter writes. Arguments are number, axis, record length, value,
// result type, result address and path. The record is built whatever rc holds, since only the
// final write is gated by it; each failure therefore reaches notified_finish with the full
// argument text.
std::int32_t write_item(const char* name, InfoRead info, RecordWrite write, const QvFuncArgs& a) {
  const std::int32_t number = a.arg[0];
  const std::int32_t axis = a.arg[1];
  const std::int32_t length = a.arg[2];
  const std::int32_t value = a.arg[3];
  const CncPathScope scope(a.arg[6]);
  std::uint8_t rec[kRecordReal] = {};
  // The casts may cut a number or axis that is too large, but the range test below then sets a
  // code, so the cut record is never written.
  le_put_i16(rec, static_cast<std::int16_t>(number));
  le_put_i16(rec + 2, static_cast<std::int16_t>(axis));
  // A number or axis the record's 16-bit fields cannot hold names no item:
  // refused before the information read and the write.
  int rc = fits<std::int16_t>(number, axis) ? scope.code() : kCncNumberCode;
  int write_length = length;
  switch (length) {
    case kRecordByte:
      rec[kCncRecordData] = static_cast<std::uint8_t>(value);
      break;
    case kRecordWord:
      le_put_i16(rec + kCncRecordData, static_cast<std::int16_t>(value));
      break;
    case kRecordLong: {
      std::uint8_t inf[kInfoRecordSize] = {};
      if (rc == 0) rc = info(static_cast<std::int16_t>(number), 1, inf);
      // The attribute may be used only if the information describes the requested item; an answer
      // for another number is turned into the number error.
      if (rc == 0 && le_i16(inf + kInfoNumber) != static_cast<std::int16_t>(number)) {
        rc = kCncNumberCode;
      }
      le_put_i32(rec + kCncRecordData, value);
      // A real item asked for with length 8 needs the longer record: the value stays,
      // kMacroVacantDecimals goes in as its decimal count, and the length grows from 8 to 12. The
      // trace below still shows the caller's 8.
      if (rc == 0 && (static_cast<std::uint16_t>(le_i16(inf + kInfoAttribute)) & kInfoReal)) {
        le_put_i32(rec + kCncRecordData + 4, kMacroVacantDecimals);
        write_length = kRecordReal;
      }
      break;
    }
    case kRecordReal: {
      // With the decimal count of the field being refreshed (-1 without one).
      le_put_i32(rec + kCncRecordData, value);
      le_put_i32(rec + kCncRecordData + 4, get_field_decimal());
      break;
    }
    // Other lengths get a 32-bit value and are judged by the range test below: 4 and 13 end with
    // code 2, while 7 goes on to the CNC.
    default:
      le_put_i32(rec + kCncRecordData, value);
      break;
  }
  // A length the record cannot hold is refused as the CNC refuses one.
  if (rc == 0 && (write_length < kRecordByte || write_length > kRecordReal)) rc = kLengthCode;
  if (rc == 0) rc = cnc_write_retry([&] { return write(write_length, rec); });
  char args[kQvArgTextSize];
  std::snprintf(args, sizeof args, "[%d_%d_%d_%ld_%d_%ld_%d]", number, axis, length,
                static_cast<long>(value), a.arg[4], static_cast<long>(a.arg[5]), a.arg[6]);
  return notified_finish(rc, a.arg[4], a.arg[5], name, args) == 0 ? 0 : kQvFail32;
}

// ---- programs ----

std::int32_t program_call(const char* name, const QvFuncArgs& a, int rc_of(std::int32_t)) {
  const CncPathScope scope(a.arg[3]);
  int rc = scope.code();
  if (rc == 0) rc = rc_of(a.arg[0]);
  char args[kQvArgTextSize];
  std::snprintf(args, sizeof args, "[%ld_%d_%ld_%d]", static_cast<long>(a.arg[0]), a.arg[1],
                static_cast<long>(a.arg[2]), a.arg[3]);
  return notified_finish(rc, a.arg[1], a.arg[2], name, args);
}

// ---- operator messages ----

char opmsg_text[kOpMsgTextSize];

// Appends one message record to the text.
void opmsg_append(const std::uint8_t* rec, std::int32_t type, std::int32_t layout) {
  const std::int16_t number = le_i16(rec);
  // Number -1 marks an entry without a message, which adds no line.
  if (number == -1) return;
  int n = le_i16(rec + kOpMsgLength);
  // The length comes from the record, so it is bounded on both sides before the copy: a negative
  // one would become a huge size_t, and one above 255 would overrun text.
  if (n < 0) n = 0;
  if (n > kOpMsgTextMax) n = kOpMsgTextMax;
  char text[kOpMsgTextMax + 1];
  std::memcpy(text, rec + kOpMsgTextOffset, static_cast<std::size_t>(n));
  text[n] = '\0';
  char line[kOpMsgTextMax + 16];
  // When external messages alone were requested, the line is bare text and the layout is ignored.
  // In a mixed list they get five blanks instead, the width of "%4d ", so that texts line up.
  if (type == kOpMsgTypeExternal) {
    std::snprintf(line, sizeof line, "%s\n", text);
  } else {
    const std::int16_t rec_type = le_i16(rec + 2);
    if (rec_type == kOpMsgTypeExternal || number >= opmsg_number_limit) {
      std::snprintf(line, sizeof line, "     %s\n", text);
    } else {
      std::snprintf(line, sizeof line, "%4d %s\n", number, text);
    }
    // Layout 1 puts the text on a line of its own by replacing the blank after the four-column
    // number: "  12 ABC" becomes "  12", a line end and "ABC". An unnumbered line likewise becomes
    // four blanks and a line end before its text.
    if (layout == 1 && std::strlen(line) > 4) line[4] = '\n';
  }
  const std::size_t used = std::strlen(opmsg_text);
  copy_text(opmsg_text + used, sizeof opmsg_text - used, line);
}

// Fills opmsg_text with the messages of one type, or of all types for -1. Every failure returns
// before the text is cleared, so the previous content stays and the caller must go by the code.
int opmsg_read(std::int32_t layout, std::int32_t type) {
  if (layout != 0 && layout != 1) return kOpMsgBadLayout;
  int count = 1;
  if (type == kOpMsgTypeAll) {
    count = kOpMsgAllTypes;
    std::uint8_t param = 0;
    // The wide count applies only if the parameter was read and its bit is set; a failed read
    // keeps the count at 5 and is not reported as an error.
    if (cnc_param_byte(kOpMsgWideParam, &param) == 0 && (param & kOpMsgWideBit)) {
      count = kOpMsgAllTypesWide;
    }
  }
  // Owned through f_free, so the early return after a failed read releases the memory too. The
  // size is 5 * 262 = 1310 or 17 * 262 = 4454 bytes.
  std::unique_ptr<std::uint8_t, decltype(&f_free)> records(
      static_cast<std::uint8_t*>(heap_calloc(static_cast<std::size_t>(count), kOpMsgRecord)),
      &f_free);
  if (records == nullptr) return kOpMsgNoMemory;
  std::int16_t n = static_cast<std::int16_t>(count);
  const int rc = call_cnc_rdopmsg3(type, &n, records.get());
  if (rc != 0) return rc;
  text_layout_flags = kOpMsgLayoutFlags;
  // opmsg_append finds its place with strlen, so the text has to be emptied before the loop. The
  // conversion comes last because it works on the complete list.
  std::memset(opmsg_text, 0, sizeof opmsg_text);
  for (int i = 0; i < count; ++i) opmsg_append(records.get() + i * kOpMsgRecord, type, layout);
  cnc_msg_to_language(opmsg_text);
  return 0;
}

// ---- manual overlap ----

std::int32_t movrlap_body(const QvFuncArgs& a) {
  const std::int32_t axis = a.arg[0];
  const std::int32_t unit = a.arg[1];
  const std::int32_t rtype = a.arg[2];
  const std::int32_t raddr = a.arg[3];
  const std::int32_t path = a.arg[4];
  char args[kQvArgTextSize];
  std::snprintf(args, sizeof args, "[%d_%d_%d_%ld_%d]", axis, unit, rtype,
                static_cast<long>(raddr), path);
  int code = 0;
  const char* reason = nullptr;
  std::int32_t value = 0;
  // The axis is 1-based, and both checks come before the read because axis and unit form the
  // offset into the record.
  if (axis < 1 || axis > kOverlapAxes) {
    code = kOverlapBadAxis;
    reason = "movrlap:Axis number err.";
  } else if (unit != 0 && unit != 1) {
    code = kOverlapBadUnit;
    reason = "movrlap:Unit number err.";
  } else {
    const CncPathScope scope(path);
    std::uint8_t rec[kOverlapLength] = {};
    code = scope.code();
    if (code == 0) code = f_cnc_rdmovrlap(-1, kOverlapLength, rec);
    // The amount is picked from the full record: unit 0, axis 1 is at offset 4, unit 1, axis 3 at
    // 4 * (96 + 3) = 396, and the last, unit 1, axis 96, at 768, ending exactly at 772.
    if (code == 0) value = le_i32(rec + 4 * (unit * kOverlapAxes + axis));
    reason = "movrlap:Window library err";
  }
  // Argument errors are delivered to the PMC word just like CNC codes, and so is 0 on success. The
  // box appears only for a real failure that could not be delivered.
  if (qvfunc_result_to_pmc(code, rtype, raddr, 0) != 0 && code != 0) {
    char line1[kQvArgTextSize];
    std::snprintf(line1, sizeof line1, "Error code=%d", code);
    show_error_lines(line1, reason, args);
  }
  // A failure returns 0, which is also a possible amount; the result word is what distinguishes
  // them.
  return code == 0 ? value : 0;
}

}  // namespace

// ---- shared helpers ----

std::int32_t call_row(QvFunc function, std::initializer_list<std::int32_t> values) {
  // Arguments not given stay zero, and values beyond kQvFuncArgCount are dropped. The result is
  // cut to 32 bits, so this suits rows that return numbers, not text.
  QvFuncArgs args{};
  int i = 0;
  for (const std::int32_t v : values) {
    if (i == kQvFuncArgCount) break;
    args.arg[i++] = v;
  }
  return static_cast<std::int32_t>(qvfunc_call(function, QvArgKind::kRecord, &args, 0).value);
}

// Reads a range of exactly one variable, with number as both first and last. The outputs are
// written on success only, so callers set them beforehand.
int pcode_read(std::int32_t number, std::int32_t* mantissa, std::int32_t* decimals) {
  std::uint8_t rec[kPcodeRecordLength] = {};
  const int rc = call_cnc_rdpmacror(number, number, kPcodeRecordLength, rec);
  if (rc == 0) {
    *mantissa = le_i32(rec + kPcodeRangeHeader);
    *decimals = le_i32(rec + kPcodeRangeHeader + 4);
  }
  return rc;
}

// Calls the writer at least once and repeats it only while the answer is busy, waiting between
// tries. Any other code ends the loop at once, and if the time runs out the busy code itself is
// returned. The context is used only during this call, so it may refer to the caller's locals.
int cnc_write_retry_call(int (*write)(const void* context), const void* context) {
  const std::uint32_t start = f_clock();
  int rc = write(context);
  while (rc == kCncBusy && f_clock() - start < kRetryTicks) {
    f_os_wait_tim(1);
    rc = write(context);
  }
  return rc;
}

// Common end of the functions with a result word. The code is delivered even when it is 0, so
// success overwrites an older error there. Delivery does not hide a failure from the program:
// qvfunc_err_flag is set for every nonzero code, with or without a box, and rc comes back
// unchanged.
int notified_finish(int rc, std::int32_t result_type, std::int32_t result_address,
                    const char* name, const char* args) {
  if (qvfunc_result_to_pmc(rc, result_type, result_address, 0) != 0 && rc != 0) {
    qvfunc_error_box(rc, qvfunc_trace_name(name), args);
  }
  if (rc != 0) qvfunc_err_flag = 1;
  return rc;
}

// For example, mantissa 12345 with 2 decimals gives 123. A pair that cannot be converted and a
// whole part beyond the limit both give code 5, leaving *out untouched.
int int32_overflow_check(std::int32_t mantissa, std::int32_t decimals, std::int32_t* out) {
  // The whole part of the pair, its decimals cut, in integers.
  Decimal d;
  std::int64_t v = 0;
  if (!decimal_from_pair(mantissa, decimals, &d) ||
      !decimal_units_at(d, 0, DecimalRounding::kCut, 2147483647, &v)) {
    return kOverflowCode;
  }
  *out = static_cast<std::int32_t>(v);
  return 0;
}

// The mantissa and decimals go to the CNC as given. Only the write is repeated when busy; a failed
// path selection is reported without trying it.
std::int32_t wrmacro_body(std::int32_t number, std::int32_t mantissa, std::int32_t decimals,
                          std::int32_t result_type, std::int32_t result_address,
                          std::int32_t path) {
  const CncPathScope scope(path);
  int rc = scope.code();
  if (rc == 0) rc = cnc_write_retry([&] { return call_cnc_wrmacror2(number, 0, mantissa, decimals); });
  char args[kQvArgTextSize];
  std::snprintf(args, sizeof args, "[%d_%ld_%d_%d_%ld_%d]", number, static_cast<long>(mantissa),
                decimals, result_type, static_cast<long>(result_address), path);
  return notified_finish(rc, result_type, result_address, "wrmacro", args) == 0 ? 0 : kQvFail16;
}

// P-code write with a result word, in contrast to qv_wrpmacro, which has none and shows each
// failure directly.
std::int32_t pcode_write_notified(std::int32_t number, std::int32_t mantissa,
                                  std::int32_t decimals, std::int32_t result_type,
                                  std::int32_t result_address, std::int32_t path) {
  const CncPathScope scope(path);
  int rc = scope.code();
  if (rc == 0) rc = cnc_write_retry([&] { return call_cnc_wrpmacro(number, mantissa, decimals); });
  char args[kQvArgTextSize];
  std::snprintf(args, sizeof args, "[%ld_%ld_%d_%d_%d_%d]", static_cast<long>(number),
                static_cast<long>(mantissa), decimals, result_type,
                static_cast<int>(result_address), path);
  return notified_finish(rc, result_type, result_address, "wrpmacro", args) == 0 ? 0 : kQvFail16;
}

// ---- field variants ----

std::int32_t rdpmacro_field(const QvFuncArgs* args, std::int32_t* mantissa,
                            std::int16_t* decimals) {
  // arg[0], the selector of the row, is ignored here: selector 0 is passed so that the return
  // value is the mantissa, while the decimals come back through the pointer.
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  std::int32_t m = 0;
  std::int32_t d = 0;
  bool ok = false;
  const std::int32_t r = rdpmacro_body(0, a.arg[1], a.arg[2], &m, &d, &ok);
  if (!ok) {
    *mantissa = kQvFail32;
    *decimals = kQvFail16;
  } else {
    *mantissa = m;
    *decimals = static_cast<std::int16_t>(d);
  }
  return r;
}

// Takes the same argument order as qv_rdmacro, but also hands out the uncut pair. On any failure,
// overflow included, both outputs are replaced by failure values, so the pair read before an
// overflow does not reach the caller.
std::int32_t rdmacro_field(const QvFuncArgs* args, std::int32_t* mantissa,
                           std::int16_t* decimals) {
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  std::int32_t m = 0;
  std::int16_t d = 0;
  int rc = 0;
  const std::int32_t r = rdmacro_body(a.arg[0], a.arg[1], a.arg[2], a.arg[3], &m, &d, &rc);
  if (rc != 0) {
    *mantissa = kQvFail32;
    *decimals = kQvFail16;
  } else {
    *mantissa = m;
    *decimals = d;
  }
  return r;
}

// ---- rows ----

QvResult qv_rdpmacro(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  std::int32_t m = 0;
  std::int32_t d = 0;
  bool ok = false;
  return value_result(rdpmacro_body(a.arg[0], a.arg[1], a.arg[2], &m, &d, &ok));
}

QvResult qv_wrpmacro(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const std::int32_t number = a.arg[0];
  const std::int32_t mantissa = a.arg[1];
  const std::int32_t decimals = a.arg[2];
  const CncPathScope scope(a.arg[3]);
  int rc = scope.code();
  if (rc == 0) rc = cnc_write_retry([&] { return call_cnc_wrpmacro(number, mantissa, decimals); });
  if (rc == 0) return value_result(0);
  char line1[kQvArgTextSize];
  char line2[kQvArgTextSize];
  char line3[kQvArgTextSize];
  std::snprintf(line1, sizeof line1, "wrpmacro[%ld_", static_cast<long>(number));
  std::snprintf(line2, sizeof line2, "   %ld_%d]", static_cast<long>(mantissa), decimals);
  std::snprintf(line3, sizeof line3, "  Return Value= %d", rc);
  show_error_lines(line1, line2, line3);
  qvfunc_err_flag = 1;
  return value_result(kQvFail16);
}

// Only the whole part is returned; the pair and the code are dropped here. rdmacro_field is the
// way to get the decimals.
QvResult qv_rdmacro(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  std::int32_t m = 0;
  std::int16_t d = 0;
  int rc = 0;
  return value_result(rdmacro_body(a.arg[0], a.arg[1], a.arg[2], a.arg[3], &m, &d, &rc));
}

QvResult qv_wrmacro(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  return value_result(wrmacro_body(a.arg[0], a.arg[1], a.arg[2], a.arg[3], a.arg[4], a.arg[5]));
}

// The information read and the write must be of the same kind, because the real attribute found by
// the first decides the record length used by the second.
QvResult qv_wrset(void* args, int /*second*/) {
  return value_result(write_item("wrset", f_cnc_rdsetinfo, call_cnc_wrset, args_of(args)));
}

QvResult qv_wrparam(void* args, int /*second*/) {
  return value_result(write_item("wrparam", f_cnc_rdparainfo, call_cnc_wrparam, args_of(args)));
}

QvResult qv_wrtofs(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const CncPathScope scope(a.arg[5]);
  int rc = scope.code();
  if (rc == 0) {
    // The offset value always goes out as an 8-byte record, with arg[2] as its 32-bit data.
    rc = cnc_write_retry([&] { return call_cnc_wrtofs(a.arg[0], a.arg[1], kRecordLong, a.arg[2]); });
  }
  char text[kQvArgTextSize];
  std::snprintf(text, sizeof text, "[%d_%d_%ld_%d_%ld_%d]", a.arg[0], a.arg[1],
                static_cast<long>(a.arg[2]), a.arg[3], static_cast<long>(a.arg[4]), a.arg[5]);
  return value_result(notified_finish(rc, a.arg[3], a.arg[4], "wrtofs", text) == 0 ? 0
                                                                                   : kQvFail32);
}

QvResult qv_progsrch(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const int rc = program_call("progsrch", a, [](std::int32_t p) -> int { return f_cnc_search(p); });
  // Success returns the program number that was searched for, not 0.
  return value_result(rc == 0 ? a.arg[0] : kQvFail32);
}

QvResult qv_progdel(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const int rc = program_call("progdel", a, [](std::int32_t p) -> int {
    // Program -1 means all programs, so a caller must not use -1 as a placeholder for "none".
    return p == -1 ? f_cnc_delall() : f_cnc_delete(p);
  });
  if (rc != 0) return value_result(kQvFail16);
  // The names are cleared only after a successful deletion, when a kept list could still show
  // programs that are gone.
  clear_prgdir_names();
  return value_result(0);
}

QvResult qv_rdopmsg2(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const CncPathScope scope(a.arg[4]);
  int rc = scope.code();
  if (rc == 0) rc = opmsg_read(a.arg[0], a.arg[1]);
  char text[kQvArgTextSize];
  std::snprintf(text, sizeof text, "[%d_%d_%d_%ld_%d]", a.arg[0], a.arg[1], a.arg[2],
                static_cast<long>(a.arg[3]), a.arg[4]);
  QvResult r;
  // opmsg_text is one buffer shared by all calls, and the next successful read refills it. After a
  // failure it may still hold an older list, so kQvFailText is returned instead.
  r.text = notified_finish(rc, a.arg[2], a.arg[3], "rdopmsg2", text) == 0 ? opmsg_text
                                                                         : kQvFailText;
  return r;
}

QvResult qv_movrlap(void* args, int /*second*/) { return value_result(movrlap_body(args_of(args))); }

// Ending the text at its first byte is enough, since opmsg_read clears the whole buffer before it
// appends.
void macro_qvfunc_reset() { opmsg_text[0] = '\0'; }
