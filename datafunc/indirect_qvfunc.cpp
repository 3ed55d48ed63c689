// indirect_qvfunc.cpp - the indirect QV functions: their real arguments come
// from a block of PMC bytes, custom macro variables or P-code variables that
// the ladder or a macro program prepares; the call text only names where the
// block lies (idwrpmc(109,100): the arguments of qv_wrpmc from D100 on).
//
// They run only while the enable signal of the screen shown is on. While the
// direct body runs, its trace names the indirect call.
#include <cstdio>
#include <cstring>

#include "base/call_layer.h"
#include "base/console.h"
#include "base/data_field_record.h"
#include "base/env_settings.h"
#include "base/error_box.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/numbers.h"
#include "base/signals.h"
#include "datafunc/call_text.h"
#include "datafunc/macro_qvfunc_internal.h"
#include "datafunc/pmc_signo.h"
#include "datafunc/qvfunc_rows.h"
#include "tovi.h"

namespace {

// Sizes the arrays for a block's elements and both read buffers, so a table row may not have more
// elements than this.
constexpr int kBlockMax = 10;
constexpr int kKindPmc = 1;
constexpr int kKindCustom = 2;
constexpr int kKindPcode = 3;
// Both block readers stop the screen on this code instead of returning it; setting_read_notified
// also uses it to refuse a length without calling the CNC.
constexpr int kBlockLengthCode = 2;
constexpr int kPmcAddressLast = 65535;
constexpr int kPmcRangeCode = 3;
constexpr int kCncNumberCode = 3;  // a variable range the CNC does not have
constexpr int kTraceSize = 48;

// Codes of the indirect frame.
constexpr int kErrKind = 100;
constexpr int kErrTooMany = 101;
constexpr int kErrData = 102;
constexpr int kErrDisabled = 103;
// The block readers have already displayed the failure when they return this code, so
// qvfunc_indirect_error passes over it and no second message appears.
constexpr int kErrRead = 104;


// The pair of a variable read, for the field variants.
struct VarPair {
  // The value read is mantissa / 10^decimals: 1234 with 2 decimals stands for 12.34.
  std::int32_t mantissa;
  std::int16_t decimals;
};

// What a block's values become: the direct body's result (out, when given,
// gets the pair a variable read gives).
using DirectBody = std::int32_t (*)(const std::int32_t* e, const QvFuncArgs& a, VarPair* out);

// A row: its function (whose table row gives the name and tells a writer by
// its take-the-value slot), the element sizes of a PMC block, which elements
// hold the PMC address that sequential addressing converts and the direct
// body.
enum class SeqConvert : std::uint8_t { kByte, kBit, kResult };
struct IndirectRow {
  QvFunc function;
  int count;
  // Bytes per element, used for PMC blocks only. In a variable block each element takes one whole
  // variable.
  int sizes[kBlockMax];
  SeqConvert convert;
  int type_element;  // the result type's element for kResult, else the PMC type's
  DirectBody body;
};


// With 1 in arg[2] a writer takes its value from arg[3], and the variable writers their decimal
// count from arg[4], instead of from the block. The other elements still come from the block.
bool flagged(const QvFuncArgs& a) { return a.arg[2] == 1; }

// ---- notified bodies of the indirect functions alone ----

// The notified P-code read: the value cut to an integer, or the failure
// value (*rc gets the code).
std::int32_t pcode_read_notified(std::int32_t number, std::int32_t rtype, std::int32_t raddr,
                                 std::int32_t path, std::int32_t* mantissa, std::int32_t* decimals,
                                 int* code) {
  // A path that cannot be selected leaves its code in rc, which skips the read but still goes
  // through notified_finish.
  const CncPathScope scope(path);
  std::int32_t value = 0;
  int rc = scope.code();
  if (rc == 0) rc = pcode_read(number, mantissa, decimals);
  // A value beyond 32 bits gives a nonzero code here and is then handled exactly like a failed
  // read.
  if (rc == 0) rc = int32_overflow_check(*mantissa, *decimals, &value);
  char args[kQvArgTextSize];
  std::snprintf(args, sizeof args, "[%ld_%d_%d_%d]", static_cast<long>(number), rtype,
                static_cast<int>(raddr), path);
  *code = notified_finish(rc, rtype, raddr, qvfunc_name_of(qv_rdpmacro), args);
  return *code == 0 ? value : kQvFail32;
}

// Record lengths that count the bytes before the data, not sizes of the value itself.
constexpr int kRecordByte = 5;
constexpr int kRecordWord = 6;
constexpr int kRecordReal = 12;
// The code with which a setting read inside a field refresh shows no value.
constexpr int kNoValueCode = 4;

// The setting read of idrdset2, as rdset reads: inside a field refresh, code
// 4 leaves the field without a value and gives 0 without a trace.
std::int32_t setting_read_notified(const std::int32_t* e) {
  const std::int32_t number = e[0];
  const std::int32_t axis = e[1];
  const std::int32_t length = e[2];
  set_field_no_value(0);
  const CncPathScope scope(e[5]);
  // Lengths 8 to 11 are raised to the full real record: 9 is asked for as 12, and the decimal
  // count is then read too. The trace keeps the length the block gave.
  const int passed = length >= 8 && length <= 11 ? kRecordReal : length;
  std::uint8_t rec[kRecordReal] = {};
  // A length the record cannot hold is refused as the CNC refuses one.
  int rc = scope.code();
  if (rc == 0) {
    // The upper limit also protects rec, which has 12 bytes: a length of 13 is refused here and
    // never reaches the CNC.
    rc = passed >= kRecordByte && passed <= kRecordReal ? call_cnc_rdset(number, axis, passed, rec)
                                                        : kBlockLengthCode;
  }
  std::int32_t value = 0;
  if (rc == 0) {
    if (passed == kRecordByte) {
      value = static_cast<std::int8_t>(rec[kCncRecordData]);
    } else if (passed == kRecordWord) {
      value = le_i16(rec + kCncRecordData);
    } else {
      value = le_i32(rec + kCncRecordData);
      // Only the real record carries a decimal count, four bytes after the start of its value. It
      // goes to the field, since the return value has no room for it.
      if (passed == kRecordReal) set_field_decimal(le_i32(rec + kCncRecordData + 4));
    }
  }
  // Outside a field refresh cur_data_field is null, and code 4 then goes on to notified_finish
  // like any other failure.
  if (rc == kNoValueCode && cur_data_field != nullptr) {
    set_field_no_value(1);
    // The ladder still gets the code at its result address, although no message is raised.
    qvfunc_result_to_pmc(rc, e[3], e[4], 0);
    return 0;
  }
  char args[kQvArgTextSize];
  std::snprintf(args, sizeof args, "[%d_%d_%d_%d_%d_%d]", number, axis, length, e[3], e[4], e[5]);
  return notified_finish(rc, e[3], e[4], qvfunc_name_of(qv_rdset), args) == 0 ? value : kQvFail32;
}

// The value lies at byte 4 of the 8-byte record. Elements 2 and 3 give the result type and
// address, element 4 the path.
std::int32_t tofs_read_notified(const std::int32_t* e) {
  const CncPathScope scope(e[4]);
  std::uint8_t rec[8] = {};
  int rc = scope.code();
  if (rc == 0) rc = call_cnc_rdtofs(e[0], e[1], sizeof rec, rec);
  char args[kQvArgTextSize];
  std::snprintf(args, sizeof args, "[%d_%d_%d_%d_%d]", e[0], e[1], e[2], e[3], e[4]);
  const int code = notified_finish(rc, e[2], e[3], qvfunc_name_of(qv_rdtofs), args);
  return code == 0 ? le_i32(rec + 4) : kQvFail32;
}

// ---- direct bodies by row ----

std::int32_t body_rdpmc(const std::int32_t* e, const QvFuncArgs&, VarPair*) {
  return call_row(qv_rdpmc, {e[0], e[1], e[2], 0});
}
// The keyed value replaces only the last element; area, address and type still come from the
// block.
std::int32_t body_wrpmc(const std::int32_t* e, const QvFuncArgs& a, VarPair*) {
  return call_row(qv_wrpmc, {e[0], e[1], e[2], flagged(a) ? a.arg[3] : e[3], 0});
}
std::int32_t body_rdpmcb(const std::int32_t* e, const QvFuncArgs&, VarPair*) {
  return call_row(qv_rdpmcb, {e[0], e[1], e[2], 0});
}
std::int32_t body_wrpmcb(const std::int32_t* e, const QvFuncArgs& a, VarPair*) {
  return call_row(qv_wrpmcb, {e[0], e[1], e[2], flagged(a) ? a.arg[3] : e[3], 0});
}
// The return value is the number cut to an integer, while out keeps the uncut pair with its
// decimals. A failure, including a value too large for 32 bits, puts the failure values in the
// pair.
std::int32_t body_rdpmac2(const std::int32_t* e, const QvFuncArgs&, VarPair* out) {
  std::int32_t m = 0;
  std::int32_t d = 0;
  int rc = 0;
  const std::int32_t r = pcode_read_notified(e[0], e[1], e[2], e[3], &m, &d, &rc);
  if (out != nullptr) {
    *out = rc != 0 ? VarPair{kQvFail32, kQvFail16} : VarPair{m, static_cast<std::int16_t>(d)};
  }
  return r;
}
// Mantissa and decimal count are replaced together, because a keyed mantissa with the block's
// decimals would be scaled wrongly.
std::int32_t body_wrpmac2(const std::int32_t* e, const QvFuncArgs& a, VarPair*) {
  const bool f = flagged(a);
  return pcode_write_notified(e[0], f ? a.arg[3] : e[1], f ? a.arg[4] : e[2], e[3], e[4], e[5]);
}
// A field needs the decimals, so with out given the pair comes from rdmacro_field; the plain call
// goes through the table row of qv_rdmacro.
std::int32_t body_rdmac(const std::int32_t* e, const QvFuncArgs&, VarPair* out) {
  if (out == nullptr) return call_row(qv_rdmacro, {e[0], e[1], e[2], e[3]});
  QvFuncArgs q{};
  // The four block elements are already in the argument order of qv_rdmacro, and the arguments
  // after them stay 0.
  std::memcpy(q.arg, e, 4 * sizeof *e);
  return rdmacro_field(&q, &out->mantissa, &out->decimals);
}
std::int32_t body_wrmac(const std::int32_t* e, const QvFuncArgs& a, VarPair*) {
  const bool f = flagged(a);
  return wrmacro_body(e[0], f ? a.arg[3] : e[1], f ? a.arg[4] : e[2], e[3], e[4], e[5]);
}
std::int32_t body_rdset2(const std::int32_t* e, const QvFuncArgs&, VarPair*) {
  return setting_read_notified(e);
}
std::int32_t body_wrset(const std::int32_t* e, const QvFuncArgs& a, VarPair*) {
  return call_row(qv_wrset, {e[0], e[1], e[2], flagged(a) ? a.arg[3] : e[3], e[4], e[5], e[6]});
}
std::int32_t body_rdtofs2(const std::int32_t* e, const QvFuncArgs&, VarPair*) {
  return tofs_read_notified(e);
}
// The keyed value is in arg[3] for every writer, whichever element it replaces; here that is
// element 2.
std::int32_t body_wrtofs(const std::int32_t* e, const QvFuncArgs& a, VarPair*) {
  return call_row(qv_wrtofs, {e[0], e[1], flagged(a) ? a.arg[3] : e[2], e[3], e[4], e[5]});
}
// The value of this writer is the first element, so a keyed number replaces e[0] and the block
// supplies the rest.
std::int32_t body_progsrch(const std::int32_t* e, const QvFuncArgs& a, VarPair*) {
  return call_row(qv_progsrch, {flagged(a) ? a.arg[3] : e[0], e[1], e[2], e[3]});
}
std::int32_t body_progdel(const std::int32_t* e, const QvFuncArgs& a, VarPair*) {
  return call_row(qv_progdel, {flagged(a) ? a.arg[3] : e[0], e[1], e[2], e[3]});
}

// The sizes add up to the block's length: 1 + 2 + 1 is four bytes, so a block at 100 covers 100 to
// 103. Entries past count stay 0 and are not read.
constexpr IndirectRow kRdpmc{qv_idrdpmc, 3, {1, 2, 1}, SeqConvert::kByte, 0, body_rdpmc};
constexpr IndirectRow kWrpmc{qv_idwrpmc, 4, {1, 2, 1, 4}, SeqConvert::kByte, 0, body_wrpmc};
constexpr IndirectRow kRdpmcb{qv_idrdpmcb, 3, {1, 2, 1}, SeqConvert::kBit, 0, body_rdpmcb};
constexpr IndirectRow kWrpmcb{qv_idwrpmcb, 4, {1, 2, 1, 1}, SeqConvert::kBit, 0,
                              body_wrpmcb};
// For kResult the last number is the index of the result type, and the result address must be the
// very next element, because convert_block_address takes both as a pair.
constexpr IndirectRow kRdpmac2{qv_idrdpmac2, 4, {4, 1, 2, 1}, SeqConvert::kResult, 1,
                               body_rdpmac2};
constexpr IndirectRow kWrpmac2{
    qv_idwrpmac2, 6, {4, 4, 1, 1, 2, 1}, SeqConvert::kResult, 3, body_wrpmac2};
// The variable number takes 2 bytes here but 4 in the P-code rows, so the offsets of all later
// elements differ between the two layouts.
constexpr IndirectRow kRdmac{qv_idrdmac, 4, {2, 1, 2, 1}, SeqConvert::kResult, 1, body_rdmac};
constexpr IndirectRow kWrmac{qv_idwrmac, 6, {2, 4, 1, 1, 2, 1}, SeqConvert::kResult,
                             3,                   body_wrmac};
constexpr IndirectRow kRdset2{qv_idrdset2, 6, {2, 1, 1, 1, 2, 1}, SeqConvert::kResult,
                              3,                   body_rdset2};
// The longest block of the table: seven elements in 12 bytes, with the value to write at offset 4.
constexpr IndirectRow kWrset{qv_idwrset, 7, {2, 1, 1, 4, 1, 2, 1}, SeqConvert::kResult,
                             4,                   body_wrset};
constexpr IndirectRow kRdtofs2{qv_idrdtofs2, 5, {2, 1, 1, 2, 1}, SeqConvert::kResult,
                               2,                  body_rdtofs2};
constexpr IndirectRow kWrtofs{qv_idwrtofs, 6, {2, 1, 4, 1, 2, 1}, SeqConvert::kResult,
                              3,                   body_wrtofs};
constexpr IndirectRow kProgsrch{qv_idprogsrch, 4, {4, 1, 2, 1}, SeqConvert::kResult, 1,
                                body_progsrch};
constexpr IndirectRow kProgdel{qv_idprogdel, 4, {4, 1, 2, 1}, SeqConvert::kResult, 1,
                               body_progdel};

// ---- the block ----

[[noreturn]] void block_length_stop(const char* what) {
  // This function does not return, and its callers rely on that: no code after a call of it
  // handles the wrong length.
  char text[96];
  std::snprintf(text, sizeof text, "Soft error. Indirect argument of %s, data block length not correct.\n",
                what);
  err_print(text);
  fatal_error_screen();
}

// The fixed return code lets a block reader show its failure and leave in one statement; the
// platform's own code appears only in the message.
int show_block_failure(const char* call, int rc) {
  char code[kQvArgTextSize];
  std::snprintf(code, sizeof code, "  Return Value= %d", rc);
  show_error_lines("Indirect QVfunc error.", call, code);
  return kErrRead;
}

int read_pmc_block(std::int32_t kind, std::int32_t address, std::int32_t* values,
                   const int* sizes, int count) {
  // The last two digits of kind select the PMC area: 109 is a PMC block in area 9.
  const int area = kind % 100;
  int total = 0;
  for (int i = 0; i < count; ++i) total += sizes[i];
  // A block beyond the last address (or past the 32-bit range) is refused
  // as the PMC refuses it; the trace shows the last address saturated.
  std::int32_t last = INT32_MAX;
  // A negative start is refused too. For eight bytes the highest start is 65528, since 65528 + 7 =
  // 65535; the addition is checked before last is compared.
  const bool in_area =
      address >= 0 && checked_add(address, total - 1, &last) && last <= kPmcAddressLast;
  PmcBlock<4 * kBlockMax> block{};
  // The length passed must count the header as well as the data bytes.
  const int length = total + kPmcBlockHeaderSize;
  const int rc = in_area ? call_pmc_rdpmcrng(area, kPmcDataByte, address, last, length, &block)
                         : kPmcRangeCode;
  if (rc == kBlockLengthCode) block_length_stop("PMC");
  if (rc != 0) {
    char call[kQvArgTextSize];
    std::snprintf(call, sizeof call, "pmc_rdpmcrng[%d_%d_%d_%d_%d]", area, 0, address, last,
                  length);
    return show_block_failure(call, rc);
  }
  // Elements are packed without padding: sizes 1, 2, 1, 4 put them at offsets 0, 1, 3 and 4.
  int at = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* p = block.data + at;
    switch (sizes[i]) {
      case 1:
        // Single bytes are signed, so 0xFF becomes -1 and not 255.
        values[i] = static_cast<std::int8_t>(p[0]);
        break;
      case 2:
        values[i] = le_i16(p);
        break;
      case 4:
        values[i] = le_i32(p);
        break;
      default:
        block_length_stop("PMC");
    }
    at += sizes[i];
  }
  return 0;
}

// Each element is a full variable, so four arguments from number 500 on take 500 to 503. Only the
// hundreds digit of kind matters here.
int read_variable_block(std::int32_t kind, std::int32_t address, std::int32_t* values,
                        int count) {
  const bool pcode = kind / 100 == kKindPcode;
  std::uint8_t rec[kPcodeRangeHeader + 8 * kBlockMax] = {};
  int rc = 0;
  int length = 0;
  int first = 0;
  std::int32_t last = INT32_MAX;
  const bool fits = checked_add(address, count - 1, &last);
  if (pcode) {
    length = count * 8 + kPcodeRangeHeader;
    // A last number past the 32-bit range is refused without a call, with the code used for a
    // range the CNC does not have.
    rc = fits ? call_cnc_rdpmacror(address, last, length, rec) : kCncNumberCode;
    first = kPcodeRangeHeader;
  } else {
    length = count * kMacroRangeItem + kMacroRangeHeader;
    rc = call_cnc_rdmacror2_range(address, 0, length, rec);
    first = kMacroRangeHeader;
  }
  if (rc == kBlockLengthCode) block_length_stop(pcode ? "P-CODE" : "MACRO");
  // The first element that cannot be converted ends the loop, and its code is shown under the same
  // call text as a failed read.
  for (int i = 0; rc == 0 && i < count; ++i) {
    const std::uint8_t* p = rec + first + 8 * i;
    // The decimal count has four bytes in a P-code item but two in a custom macro item; the stride
    // of 8 bytes is the same.
    const std::int32_t decimals = pcode ? le_i32(p + 4) : le_i16(p + 4);
    // Arguments are whole numbers, so decimals are cut: 1095 with 1 decimal gives 109.
    rc = int32_overflow_check(le_i32(p), decimals, &values[i]);
  }
  if (rc == 0) return 0;
  char call[kQvArgTextSize];
  std::snprintf(call, sizeof call, "%s[%d_%d_%d]", pcode ? "cnc_rdpmacror" : "cnc_rdmacror",
                address, last, length);
  return show_block_failure(call, rc);
}

// 1 when the block's PMC address converts (or needs no conversion).
int convert_block_address(const IndirectRow& row, std::int32_t* e) {
  // A result of 0 lets indirect_call go on, and kErrData stops it before the direct body runs.
  switch (row.convert) {
    case SeqConvert::kByte:
      // Element 2 is not passed to the byte conversion, so its combination with the word area has
      // to be tested before e[0] is rewritten.
      if (e[0] == kSeqWordArea && e[2] == 0) return kErrData;
      return signo_to_pmc_byte(&e[0], &e[1]) != 0 ? kErrData : 0;
    case SeqConvert::kBit:
      if (e[0] == kSeqWordArea) return kErrData;
      return signo_to_pmc_bit(&e[0], &e[1], &e[2]) != 0 ? kErrData : 0;
    default: {
      const int t = row.type_element;
      // Without a result address the element after the type means nothing, and converting it could
      // fail a valid call.
      if (e[t] == kQvNoResultPmc) return 0;
      return signo_to_pmc_byte(&e[t], &e[t + 1]) != 0 ? kErrData : 0;
    }
  }
}

// The frame: the direct body's result, or -2147483647 after a failure; a
// reader whose enable signal is off gives 0.
std::int32_t indirect_call(const IndirectRow& row, const void* args, VarPair* out = nullptr) {
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  const std::int32_t kind = a.arg[0];
  const std::int32_t address = a.arg[1];
  const bool sequential = pmc_model_code == 1;
  const QvFuncRow* own = qvfunc_row_of(row.function);
  const char* name = own != nullptr ? own->name : "";
  // The distinction matters when the enable signal is off: a reader then gives 0 silently, a
  // writer reports an error.
  const bool writer = own != nullptr && own->facts.take_slot >= 0;
  char trace[kTraceSize];
  std::snprintf(trace, sizeof trace, "%s[%d_%ld]", name, kind, static_cast<long>(address));
  int code = 0;
  // This runs before the enable test, so a kind that cannot be converted is reported even while
  // the signal is off.
  if (sequential && convert_trace_text(trace, sizeof trace) != 0) code = kErrKind;
  if (code == 0 && indirect_enabled() == 0) {
    // This return leaves the error flag and the caller's pair as they were, so a field read does
    // not count it as a failure.
    if (!writer) return 0;
    code = kErrDisabled;
  }
  std::int32_t e[kBlockMax] = {};
  if (code == 0) {
    int sizes[kBlockMax];
    // A copy, because word_area_even_sizes changes the sizes to suit the address while the table
    // row is constant.
    std::memcpy(sizes, row.sizes, sizeof sizes);
    if (kind / 100 == kKindPmc && sequential) {
      word_area_even_sizes(kind % 100, address, row.count, sizes);
    }
    code = read_indirect_block(kind, address, e, sizes, row.count);
  }
  // Conversion has to wait for the block, since the address to convert is one of the values just
  // read.
  if (code == 0 && sequential) code = convert_block_address(row, e);
  std::int32_t result = kQvFail32;
  if (code == 0) {
    // Both must be set before the body runs, so that messages raised inside it name the indirect
    // call.
    qvfunc_caller_named = 1;
    copy_text(qvfunc_caller_name, sizeof qvfunc_caller_name, trace);
    result = row.body(e, a, out);
  } else {
    // For a failed block read this shows nothing more, but the flag below is still set, and
    // field_read_call turns it into an error.
    qvfunc_indirect_error(trace, code);
    qvfunc_err_flag = 1;
  }
  // Cleared on both paths, or a later direct call would be reported under this call's name.
  qvfunc_caller_named = 0;
  return result;
}

QvResult value_result(std::int32_t v) {
  QvResult r;
  r.value = v;
  return r;
}

// Field variant: the pair of the variable read through a block; the
// outputs stay when the block fails.
std::int32_t indirect_field(const IndirectRow& row, const QvFuncArgs* args,
                            std::int32_t* mantissa, std::int16_t* decimals) {
  // Starting from the caller's values is what keeps the outputs unchanged when the body is never
  // reached.
  VarPair pair{*mantissa, *decimals};
  const std::int32_t r = indirect_call(row, args, &pair);
  *mantissa = pair.mantissa;
  *decimals = pair.decimals;
  return r;
}

}  // namespace

// ---- shared pieces ----

int read_indirect_block(std::int32_t kind, std::int32_t address, std::int32_t* values,
                        const int* sizes, int count) {
  // Checked first, because the readers' buffers and the caller's value array hold only ten
  // elements.
  if (count > kBlockMax) return kErrTooMany;
  // The hundreds digit picks the source: 109 gives 1, the PMC. Kinds below 100 or from 400 up end
  // in kErrKind.
  switch (kind / 100) {
    case kKindPmc:
      return read_pmc_block(kind, address, values, sizes, count);
    case kKindCustom:
    case kKindPcode:
      return read_variable_block(kind, address, values, count);
    default:
      return kErrKind;
  }
}

void qvfunc_indirect_error(const char* text, int code) {
  static const char* const kReasons[] = {"Kind is not correct.", "Indirect data too many.",
                                         "Indirect data error.", "Enable sig isn't ready."};
  // The four reasons match codes 100 to 103 in order, so 102 picks the third. This test keeps
  // other codes from indexing past the table.
  if (code < kErrKind || code > kErrDisabled) return;
  char line2[kQvArgTextSize];
  std::snprintf(line2, sizeof line2, "(%s)", text);
  show_error_lines("Indirect QVfunc error.", line2, kReasons[code - kErrKind]);
}

int indirect_enabled() {
  // Kind 0 means that the screen has no enable signal, and its indirect calls always run.
  if (scrn_ready.kind == 0) return 1;
  return (read_signal(scrn_ready.kind, &scrn_ready.location) & scrn_ready.mask) != 0 ? 1 : 0;
}

// Serves fields that show the variable with its own decimals; qv_idrdmac gives only the plain
// result.
std::int32_t idrdmac_field(const QvFuncArgs* args, std::int32_t* mantissa,
                           std::int16_t* decimals) {
  return indirect_field(kRdmac, args, mantissa, decimals);
}

std::int32_t idrdpmac2_field(const QvFuncArgs* args, std::int32_t* mantissa,
                             std::int16_t* decimals) {
  return indirect_field(kRdpmac2, args, mantissa, decimals);
}

// ---- rows ----

QvResult qv_idrdpmc(void* args, int) { return value_result(indirect_call(kRdpmc, args)); }
QvResult qv_idwrpmc(void* args, int) { return value_result(indirect_call(kWrpmc, args)); }
QvResult qv_idrdpmcb(void* args, int) { return value_result(indirect_call(kRdpmcb, args)); }
QvResult qv_idwrpmcb(void* args, int) { return value_result(indirect_call(kWrpmcb, args)); }
// No pair is passed, so the P-code value arrives cut to an integer; idrdpmac2_field keeps the
// decimals.
QvResult qv_idrdpmac2(void* args, int) { return value_result(indirect_call(kRdpmac2, args)); }
QvResult qv_idwrpmac2(void* args, int) { return value_result(indirect_call(kWrpmac2, args)); }
QvResult qv_idrdmac(void* args, int) { return value_result(indirect_call(kRdmac, args)); }
QvResult qv_idwrmac(void* args, int) { return value_result(indirect_call(kWrmac, args)); }
QvResult qv_idrdset2(void* args, int) { return value_result(indirect_call(kRdset2, args)); }
QvResult qv_idwrset(void* args, int) { return value_result(indirect_call(kWrset, args)); }
QvResult qv_idrdtofs2(void* args, int) { return value_result(indirect_call(kRdtofs2, args)); }
QvResult qv_idwrtofs(void* args, int) { return value_result(indirect_call(kWrtofs, args)); }
QvResult qv_idprogsrch(void* args, int) { return value_result(indirect_call(kProgsrch, args)); }
QvResult qv_idprogdel(void* args, int) { return value_result(indirect_call(kProgdel, args)); }
