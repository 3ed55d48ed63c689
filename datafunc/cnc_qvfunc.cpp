// cnc_qvfunc.cpp - the CNC QV functions that read CNC data item by item (tool life, offsets,
// positions, parameters, settings, diagnosis, pitch error, spindle, status and program
// memory), the path rows, the CNC clock setter and the small rows that act on the data field
// being refreshed or on the runtime.
//
// Every reader runs in one frame: the CNC path of its path argument is selected around the
// platform call; on success it returns the datum of the record, otherwise its failure value,
// with qvfunc_err_flag set and, unless the CNC was busy (-1), the call and the platform's
// code in the error box.
#include "datafunc/cnc_qvfunc.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/error_box.h"
#include "base/field_param_rows.h"
#include "base/heap_containers.h"
#include "base/loop_records.h"
#include "base/numbers.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/reader_frame.h"
#include "tovi.h"

namespace {

// Record of the item readers (the largest is the status record of 18 bytes):
// the datum at +4 (+6 for pitch error), decimals at +8.
constexpr int kItemRecord = 20;
constexpr int kDatum = 4;
constexpr int kPitchDatum = 6;
constexpr int kRecordDecimals = 8;
constexpr int kPositionLength = 8;
constexpr int kOffsetLength = 8;
constexpr int kPitchLength = 7;
constexpr int kStatItems = 7;
constexpr int kProgInfoLength = 16;
// Parameter and setting lengths 8 to 11 are read as {value, decimals}.
constexpr int kPairLength = 12;
// rc of a parameter or setting the field cannot show (the field shows no value).
constexpr int kNoValueCode = 4;
// The platform takes a 16-bit record length; a longer one is a length error.
constexpr std::int32_t kMaxRecordLength = 32767;
constexpr int kLengthErrorCode = 2;

constexpr int kByteLength = 5;
constexpr int kWordLength = 6;

const QvFuncArgs& args_of(void* args) { return *qvfunc_args_or_zero(args); }

QvResult result(std::int64_t v) {
  QvResult r;
  r.value = v;
  return r;
}

// A failure of a reader: the flag, and unless the CNC was busy the call in
// bracket form and the platform's code in the box.
void report_failure(const char* name, int n, const std::int32_t* values, int rc) {
  char call[kErrBoxLineSize];
  func_args_join(name, n, values, call, sizeof call);
  qvfunc_fail_box(call, rc);
}

// The reader frame. call fills the record and gives the platform's code;
// pick gives the datum of a filled record (none: a failure with code 0).
template <typename Call, typename Pick>
std::int32_t read_frame(std::int32_t path, std::int32_t fail, const char* name, int n,
                        const std::int32_t* values, Call&& call, Pick&& pick) {
  const CncPathScope scope(path);
  unsigned char rec[kItemRecord] = {};
  int rc = scope.code();
  if (rc == 0) rc = static_cast<std::int16_t>(call(rec));
  std::optional<std::int32_t> datum;
  if (rc == 0) datum = pick(rec);
  if (!datum) report_failure(name, n, values, rc);
  return datum.value_or(fail);
}

std::int32_t datum_i32(const unsigned char* rec) { return le_i32(rec + kDatum); }

// Datum of a record by its length: 5 a signed byte, 6 a word, else a long.
std::int32_t datum_by_length(const unsigned char* rec, int length) {
  if (length == kByteLength) return static_cast<std::int8_t>(rec[kDatum]);
  if (length == kWordLength) return le_i16(rec + kDatum);
  return le_i32(rec + kDatum);
}

// ---- readers of (a, b, path) and (a, path) -------------------------------------------

using ReadAb = int (*)(int, int, void*);
using ReadA = int (*)(int, void*);

QvResult read_ab(void* args, const char* name, ReadAb read) {
  const QvFuncArgs& a = args_of(args);
  return result(read_frame(
      a.arg[2], kQvFail32, name, 2, a.arg, [&](void* rec) { return read(a.arg[0], a.arg[1], rec); },
      datum_i32));
}

QvResult read_a(void* args, const char* name, ReadA read) {
  const QvFuncArgs& a = args_of(args);
  return result(read_frame(
      a.arg[1], kQvFail32, name, 1, a.arg, [&](void* rec) { return read(a.arg[0], rec); },
      datum_i32));
}

// An offset table read with length 8.
using ReadOffset = int (*)(int, int, int, void*);
QvResult read_offset(void* args, const char* name, ReadOffset read) {
  const QvFuncArgs& a = args_of(args);
  return result(read_frame(
      a.arg[2], kQvFail32, name, 2, a.arg,
      [&](void* rec) { return read(a.arg[0], a.arg[1], kOffsetLength, rec); }, datum_i32));
}

// Axis data read with length 8 for (axis, path).
using ReadAxis = int (*)(int, int, void*);
QvResult read_axis(void* args, const char* name, ReadAxis read) {
  const QvFuncArgs& a = args_of(args);
  return result(read_frame(
      a.arg[1], kQvFail32, name, 1, a.arg,
      [&](void* rec) { return read(a.arg[0], kPositionLength, rec); }, datum_i32));
}

// ---- parameters and settings ----------------------------------------------------------

using ReadItem = int (*)(int, int, int, void*);

// rdparam and rdset: (number, axis, length, path). Lengths 8 to 11 read the
// pair {value, decimals}; a length of 12 also gives the field its decimals.
// rc 4 inside a field refresh marks the field as showing no value.
QvResult read_item(void* args, const char* name, ReadItem read) {
  const QvFuncArgs& a = args_of(args);
  const std::int32_t number = a.arg[0];
  const std::int32_t axis = a.arg[1];
  const std::int32_t length = a.arg[2];
  set_field_no_value(0);
  if (length > kMaxRecordLength) {
    report_failure(name, 3, a.arg, kLengthErrorCode);
    return result(kQvFail32);
  }
  const int passed = length >= 8 && length <= 11 ? kPairLength : length;
  const CncPathScope scope(a.arg[3]);
  // The platform fills up to the length passed: room for all of it.
  HeapVector<unsigned char> rec(
      static_cast<std::size_t>(passed > kItemRecord ? passed : kItemRecord));
  int rc = scope.code();
  if (rc == 0) rc = static_cast<std::int16_t>(read(number, axis, passed, rec.data()));
  std::int32_t value = kQvFail32;
  if (rc == 0) {
    value = datum_by_length(rec.data(), passed);
    if (length == kPairLength) set_field_decimal(le_i32(rec.data() + kRecordDecimals));
  } else if (rc == kNoValueCode && cur_data_field != nullptr) {
    set_field_no_value(1);
    value = 0;
  } else {
    report_failure(name, 3, a.arg, rc);
  }
  return result(value);
}

// ---- the CNC clock ----------------------------------------------------------------------

constexpr int kTimerBadSource = 5;
constexpr int kTimerBadKind = 3;

struct ClockFields {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

void decode_date(const std::uint8_t* b, ClockFields* c) {
  const int y = b[0] % 100;
  c->year = y < 87 ? 2000 + y : 1900 + y;
  c->month = b[1];
  c->day = b[2];
}

bool date_valid(const ClockFields& c) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (c.year < 1987 || c.year > 2037 || c.month < 1 || c.month > 12 || c.day < 1) return false;
  const bool leap = c.year % 4 == 0 && (c.year % 100 != 0 || c.year % 400 == 0);
  return c.day <= kDays[c.month - 1] + (c.month == 2 && leap ? 1 : 0);
}

bool time_valid(const ClockFields& c) {
  return c.hour >= 0 && c.hour <= 23 && c.minute >= 0 && c.minute <= 59 && c.second >= 0 &&
         c.second <= 59;
}

// f_cnc_settimer of {kind, 2 bytes, a, b, c}, repeated while the CNC is busy.
int write_clock(int kind, int a, int b, int c) {
  unsigned char rec[10] = {};
  le_put_u16(rec, static_cast<std::uint16_t>(kind));
  le_put_u16(rec + 4, static_cast<std::uint16_t>(a));
  le_put_u16(rec + 6, static_cast<std::uint16_t>(b));
  le_put_u16(rec + 8, static_cast<std::uint16_t>(c));
  return cnc_busy_retry([&] { return static_cast<int>(f_cnc_settimer(rec)); });
}

// Delivers a settimer code into the result word; when it cannot be delivered
// and is not 0, the two-line trace with it.
void deliver_timer_code(int code, const std::int32_t* slots) {
  if (qvfunc_result_to_pmc(code, slots[3], slots[4], 0) == 0 || code == 0) return;
  char call[kErrBoxLineSize];
  std::snprintf(call, sizeof call, "settimer[%d_%d_%d_%d_%d] ", static_cast<int>(slots[0]),
                static_cast<int>(slots[1]), static_cast<int>(slots[2]), static_cast<int>(slots[3]),
                static_cast<int>(slots[4]));
  char rc[kErrBoxLineSize];
  std::snprintf(rc, sizeof rc, "  Return Value= %d", code);
  show_error_lines(call, rc);
}

int settimer(const std::int32_t* slots) {
  const std::int32_t kind = slots[0];
  const std::int32_t address = slots[2];
  const int bytes = kind == 2 ? 6 : 3;
  PmcBlock<6> block{};
  // A source past the PMC's 16-bit byte addresses cannot be read.
  const bool readable = address >= 0 && address <= 0xFFFF - (bytes - 1) &&
                        call_pmc_rdpmcrng(slots[1], kPmcDataByte, address, address + bytes - 1,
                                          kPmcBlockHeaderSize + bytes, &block) == 0;
  ClockFields c;
  bool valid = readable;
  if (readable && (kind == 0 || kind == 2)) {
    decode_date(block.data, &c);
    valid = date_valid(c);
  }
  if (readable && (kind == 1 || kind == 2)) {
    const std::uint8_t* t = kind == 2 ? block.data + 3 : block.data;
    c.hour = t[0];
    c.minute = t[1];
    c.second = t[2];
    valid = valid && time_valid(c);
  }
  if (!valid) {
    deliver_timer_code(kTimerBadSource, slots);
    return kTimerBadSource;
  }
  if (kind == 0 || kind == 2) {
    const int code = static_cast<std::int16_t>(write_clock(0, c.year, c.month, c.day));
    if (code != 0 || kind == 0) {
      deliver_timer_code(code, slots);
      return code;
    }
  }
  if (kind == 1 || kind == 2) {
    const int code = static_cast<std::int16_t>(write_clock(1, c.hour, c.minute, c.second));
    deliver_timer_code(code, slots);
    return code;
  }
  return kTimerBadKind;
}

// ---- input limits -----------------------------------------------------------------------

// The input-limit row of the current field on the operated screen, or null.
FieldPartRec* current_limit_row() {
  if (key_limit == nullptr || op_scrn < 0 || key_limit[op_scrn] == nullptr ||
      cur_data_field == nullptr) {
    return nullptr;
  }
  const FieldCtx* ctx = operated_field_ctx();
  if (ctx == nullptr || ctx->fields == nullptr) return nullptr;
  // The row of the field's position in the screen's field array (when it is one of them).
  for (std::int32_t i = 0; ctx->fields[i].value_cell != nullptr; ++i) {
    if (&ctx->fields[i] == cur_data_field) return &key_limit[op_scrn][i];
  }
  return nullptr;
}

}  // namespace

// ---- the current field ------------------------------------------------------------------

void set_field_decimal(std::int32_t n) {
  if (cur_data_field == nullptr || n < -1 || !fits<std::int16_t>(n)) return;
  cur_data_field->decimals = static_cast<std::int16_t>(n);
  cur_data_field->attr |= kFieldDecimalsSet;
}

std::int16_t get_field_decimal() {
  if (cur_data_field == nullptr || cur_data_field->decimals < 0) return -1;
  return cur_data_field->decimals;
}

void set_field_no_value(int on) {
  if (cur_data_field != nullptr) cur_data_field->no_value = on != 0 ? 1 : 0;
}

// ---- rows: tool life ------------------------------------------------------------------------

QvResult qv_toolnum(void* args, int) { return read_ab(args, "toolnum", call_cnc_toolnum); }
QvResult qv_t1info(void* args, int) { return read_ab(args, "t1info", call_cnc_t1info); }
QvResult qv_t2info(void* args, int) { return read_ab(args, "t2info", call_cnc_t2info); }
QvResult qv_rd1length(void* args, int) { return read_ab(args, "rd1length", call_cnc_rd1length); }
QvResult qv_rd2length(void* args, int) { return read_ab(args, "rd2length", call_cnc_rd2length); }
QvResult qv_rd1radius(void* args, int) { return read_ab(args, "rd1radius", call_cnc_rd1radius); }
QvResult qv_rd2radius(void* args, int) { return read_ab(args, "rd2radius", call_cnc_rd2radius); }
QvResult qv_rdcount(void* args, int) { return read_a(args, "rdcount", call_cnc_rdcount); }
QvResult qv_rdlife(void* args, int) { return read_a(args, "rdlife", call_cnc_rdlife); }
QvResult qv_rdntool(void* args, int) { return read_a(args, "rdntool", call_cnc_rdntool); }
QvResult qv_rdgrpid(void* args, int) { return read_a(args, "rdgrpid", call_cnc_rdgrpid); }

// Without an argument record the number of groups of path 1.
QvResult qv_rdngrp(void* args, int) {
  const std::int32_t path = args == nullptr ? 1 : args_of(args).arg[0];
  return result(read_frame(path, kQvFail32, "rdngrp", 0, nullptr, call_cnc_rdngrp, datum_i32));
}

// ---- rows: offsets, positions, pitch error, spindle -------------------------------------------

QvResult qv_rdzofs(void* args, int) { return read_offset(args, "rdzofs", call_cnc_rdzofs); }
QvResult qv_rdtofs(void* args, int) { return read_offset(args, "rdtofs", call_cnc_rdtofs); }
QvResult qv_accdecdly(void* args, int) { return read_axis(args, "accdecdly", call_cnc_accdecdly); }
QvResult qv_srvdelay(void* args, int) { return read_axis(args, "srvdelay", call_cnc_srvdelay); }
QvResult qv_skip(void* args, int) { return read_axis(args, "skip", call_cnc_skip); }
QvResult qv_relative2(void* args, int) { return read_axis(args, "relative2", call_cnc_relative2); }
QvResult qv_absolute2(void* args, int) { return read_axis(args, "absolute2", call_cnc_absolute2); }

QvResult qv_rdpitchr(void* args, int) {
  const QvFuncArgs& a = args_of(args);
  return result(read_frame(
      a.arg[1], kQvFail16, "rdpitchr", 1, a.arg,
      [&](void* rec) { return call_cnc_rdpitchr(a.arg[0], a.arg[0], kPitchLength, rec); },
      [](const unsigned char* rec) -> std::int32_t {
        return static_cast<std::int8_t>(rec[kPitchDatum]);
      }));
}

QvResult qv_diagnoss(void* args, int) {
  const QvFuncArgs& a = args_of(args);
  const std::int32_t length = a.arg[2];
  if (length > kMaxRecordLength) {
    report_failure("diagnoss", 3, a.arg, kLengthErrorCode);
    return result(kQvFail32);
  }
  const CncPathScope scope(a.arg[3]);
  HeapVector<unsigned char> rec(
      static_cast<std::size_t>(length > kItemRecord ? length : kItemRecord));
  int rc = scope.code();
  if (rc == 0) {
    rc = static_cast<std::int16_t>(call_cnc_diagnoss(a.arg[0], a.arg[1], length, rec.data()));
  }
  if (rc != 0) {
    report_failure("diagnoss", 3, a.arg, rc);
    return result(kQvFail32);
  }
  return result(datum_by_length(rec.data(), length));
}

QvResult qv_rdspload(void* args, int) {
  const QvFuncArgs& a = args_of(args);
  return result(read_frame(
      a.arg[1], kQvFail32, "rdspload", 1, a.arg,
      [&](void* rec) { return call_cnc_rdspload(a.arg[0], rec); },
      [](const unsigned char* rec) -> std::int32_t { return le_i16(rec + kDatum); }));
}

// The spindle speed; on a failure 0 and the field shows no value (no box).
QvResult qv_acts2(void* args, int) {
  const QvFuncArgs& a = args_of(args);
  set_field_no_value(0);
  unsigned char rec[kItemRecord] = {};
  int rc = 0;
  {
    const CncPathScope scope(a.arg[1]);
    rc = scope.code();
    if (rc == 0) rc = static_cast<std::int16_t>(call_cnc_acts2(a.arg[0], rec));
  }
  if (rc != 0) {
    set_field_no_value(1);
    return result(0);
  }
  return result(datum_i32(rec));
}

// ---- rows: status, program memory, parameters, settings ----------------------------------------

QvResult qv_statinfo(void* args, int) {
  const QvFuncArgs& a = args_of(args);
  const std::int32_t item = a.arg[0];
  return result(read_frame(
      a.arg[1], kQvFail16, "statinfo", 1, a.arg, [](void* rec) { return f_cnc_statinfo(rec); },
      [&](const unsigned char* rec) -> std::optional<std::int32_t> {
        if (item < 0 || item >= kStatItems) return std::nullopt;
        return le_i16(rec + 4 + 2 * item);
      }));
}

QvResult qv_rdproginfo(void* args, int) {
  const QvFuncArgs& a = args_of(args);
  const std::int32_t item = a.arg[0];
  return result(read_frame(
      a.arg[1], kQvFail32, "rdproginfo", 1, a.arg,
      [](void* rec) { return f_cnc_rdproginfo(0, kProgInfoLength, rec); },
      [&](const unsigned char* rec) -> std::optional<std::int32_t> {
        switch (item) {
          case 0:
            return le_i16(rec);
          case 1:
            return le_i16(rec + 2);
          case 2:
            return le_i32(rec + 4);
          case 3:
            return le_i32(rec + 8);
          default:
            return std::nullopt;
        }
      }));
}

QvResult qv_rdparam(void* args, int) { return read_item(args, "rdparam", call_cnc_rdparam); }
QvResult qv_rdset(void* args, int) { return read_item(args, "rdset", call_cnc_rdset); }

// ---- rows: paths ------------------------------------------------------------------------------

// what 0: the current path, 1: the number of paths; read on the path of slot 2.
QvResult qv_getpath(void* args, int) {
  const QvFuncArgs& a = args_of(args);
  const std::int32_t what = a.arg[0];
  if (what != 0 && what != 1) {
    qvfunc_err_flag = 1;
    return result(kQvFail16);
  }
  return result(read_frame(
      a.arg[2], kQvFail16, "getpath", 1, a.arg,
      [](void* rec) {
        int current = 0;
        int count = 0;
        const int rc = call_cnc_getpath(&current, &count);
        auto* p = static_cast<unsigned char*>(rec);
        le_put_u32(p, static_cast<std::uint32_t>(current));
        le_put_u32(p + sizeof current, static_cast<std::uint32_t>(count));
        return rc;
      },
      [&](const unsigned char* rec) -> std::int32_t {
        return le_i32(rec + (what == 0 ? 0 : sizeof(int)));
      }));
}

QvResult qv_setpath(void* args, int) {
  const QvFuncArgs& a = args_of(args);
  const int rc = static_cast<std::int16_t>(call_cnc_setpath(a.arg[0]));
  if (rc == 0) return result(0);
  report_failure("setpath", 1, a.arg, rc);
  return result(kQvFail16);
}

// ---- rows: the runtime, the clock, the current field
// ---------------------------------------------

QvResult qv_rdmemsize(void* args, int) {
  return result(call_os_getmemstatus(args_of(args).arg[0]));
}

QvResult qv_settimer(void* args, int) { return result(settimer(args_of(args).arg)); }

QvResult qv_setdecimal(void* args, int) {
  set_field_decimal(args_of(args).arg[0]);
  return QvResult{};
}

QvResult qv_setminlimit(void* args, int) {
  if (FieldPartRec* row = current_limit_row()) row->lower = args_of(args).arg[0];
  return QvResult{};
}

QvResult qv_setmaxlimit(void* args, int) {
  if (FieldPartRec* row = current_limit_row()) row->upper = args_of(args).arg[0];
  return QvResult{};
}

QvResult qv_settenkeypos(void* args, int) {
  const QvFuncArgs& a = args_of(args);
  tenkey_pos_set(a.arg[0], a.arg[1]);
  return QvResult{};
}
