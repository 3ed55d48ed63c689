// pmc_qvfunc.cpp - the QV functions of PMC data: bytes, words and longs,
// single bits, bit fields with arithmetic, logic and compare operations, and
// floating values; their row adapters and error traces.
#include "datafunc/pmc_qvfunc.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/error_box.h"
#include "base/signals.h"
#include "datafunc/call_text.h"
#include "datafunc/pmc_image.h"
#include "datafunc/pmc_qvfunc_internal.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/reader_frame.h"

// Turns the argument slots of a QV call into PMC range transfers and the answers back into
// results. A row adapter unpacks the slots and calls a body, which settles the unit, checks type
// and addresses, moves the bytes through a shared read or write helper and shows a trace on
// failure. Bit fields take a longer path: check, operand, field, operation, optional write-back,
// report. Integer, bit and bit-field writes that land on unit 1 are also copied into the DIO
// image. keyin_write_flag, raised around a key-in write, silences the trace of wrpmc.
std::int32_t keyin_write_flag = 0;

namespace {

constexpr int kDataFloat = 4;
constexpr int kDataDouble = 5;
constexpr int kBitsPerByte = 8;
// Trace lines are formatted whole and cut to the box's line width when shown.
constexpr std::size_t kTraceSize = 96;
constexpr std::int64_t kPmcAddressMax = 0xFFFF;
constexpr std::int64_t kPmcTypeMax = INT16_MAX;
// Block lengths the functions pass for their transfers.
constexpr int kBitReadLength = 28;     // the byte read of a bit write
// The widest field, 32 bits starting at bit 7 of a byte, covers 39 bits and so 5 bytes; the 8-byte
// block header brings that to 13.
constexpr int kFieldBlockLength = 13;  // up to 5 bytes of a bit field
constexpr int kDoubleBlockLength = 16;
// Room of the local transfer blocks (the longest block length above).
constexpr int kBlockData = kBitReadLength - kPmcBlockHeaderSize;
using Block = PmcBlock<kBlockData>;

// The bit-field operations (operation code mod 100).
enum BitOp : std::int32_t {
  // The order carries meaning: is_shift_op tests the range from kOpRotateLeft to kOpShiftRight,
  // and bit_field_run writes back results up to kOpShiftRight. A new operation must be placed with
  // both tests in mind.
  kOpTake = 0,
  kOpAdd,
  kOpSub,
  kOpMul,
  kOpDiv,
  kOpMod,
  kOpAnd,
  kOpOr,
  kOpXor,
  kOpNotOperand,
  kOpNotValue,
  kOpRotateLeft,
  kOpRotateRight,
  kOpShiftLeft,
  kOpShiftRight,
  // From here on the operations compare: they give 1 or 0 as the call's value and leave the field
  // in the PMC untouched.
  kOpEqual,
  kOpNotEqual,
  kOpLess,
  kOpGreaterEqual,
  kOpGreater,
  kOpLessEqual,
};
// Hundreds digit of the operation code. 107, for example, is kOpOr with an operand read from the
// PMC, while 7 is kOpOr with the operand argument.
constexpr std::int32_t kBitOpSourcePmc = 1;
// 8 * 32767, so an offset reaches at most 32767 bytes beyond the start address.
constexpr std::int32_t kBitFieldOffsetMax = 262136;
constexpr std::int32_t kBitFieldWidthMax = 32;
// Acts on an operand read from the PMC; an operand passed as an argument is taken as it is.
constexpr std::int32_t kBitOptInvertOperand = 1;
// Flips the field after it is read and before the operation, so a written result is computed from
// the flipped bits.
constexpr std::int32_t kBitOptInvertValue = 2;

// ---- transfers ----

// A transfer the platform's 16-bit block can carry: 0, 4 for a type code no
// block holds, 3 for bytes outside the 16-bit addresses.
int transfer_check(std::int64_t type, std::int64_t first, std::int64_t last) {
  // Type and addresses arrive in 64 bits so that sums such as address + count - 1 cannot wrap
  // before they are tested. Passing here is what makes the later casts to the 16-bit header fields
  // lossless.
  if (type < INT16_MIN || type > kPmcTypeMax) return kPmcBadArgument;
  if (first < 0 || last > kPmcAddressMax) return kPmcAddressRange;
  return 0;
}

// Reads count bytes (count a multiple of the data type's size) from first on
// into out: 0 or the code.
int pmc_read_bytes(std::int64_t type, int data_type, std::int64_t first, int count, int length,
                   std::uint8_t* out) {
  // The last address is inclusive: 4 bytes from 100 on are 100 to 103.
  const std::int64_t last = first + count - 1;
  int rc = transfer_check(type, first, last);
  if (rc != 0) return rc;
  Block b{};
  rc = call_pmc_rdpmcrng(static_cast<int>(type), data_type, static_cast<int>(first),
                         static_cast<int>(last), length, &b);
  // On failure out keeps its former content, so a caller that cleared its buffer still holds
  // zeros.
  if (rc == 0) std::memcpy(out, b.data, static_cast<std::size_t>(count));
  return rc;
}

// Writes count bytes from first on: 0 or the code.
int pmc_write_bytes(std::int64_t type, int data_type, std::int64_t first, int count, int length,
                    const std::uint8_t* data) {
  const std::int64_t last = first + count - 1;
  const int rc = transfer_check(type, first, last);
  if (rc != 0) return rc;
  // Cleared first, so bytes of the block beyond count go out as 0 when length covers more than the
  // data. A bit field of 2 bytes does this, as its length is fixed at 13.
  Block b{};
  b.head.type = static_cast<std::int16_t>(type);
  b.head.data_type = static_cast<std::int16_t>(data_type);
  b.head.first = static_cast<std::uint16_t>(first);
  b.head.last = static_cast<std::uint16_t>(last);
  std::memcpy(b.data, data, static_cast<std::size_t>(count));
  return call_pmc_wrpmcrng(length, &b);
}

// Copies written bytes into the DIO image at (type, address), at most to the
// end of the image range. A type code with a unit finds no range.
void image_copy(std::int32_t type, std::int64_t address, const std::uint8_t* data, int count) {
  // The type is tested before it is cut to 16 bits; otherwise a large code could turn into a valid
  // area.
  if (type < 0 || type >= kPmcAreaCount || address < 0 || address > kPmcAddressMax) return;
  std::uint8_t* p = nullptr;
  const std::int32_t left =
      pmc_image_ptr(static_cast<std::int16_t>(type), static_cast<std::uint16_t>(address), &p);
  if (left <= 0) return;
  // A write that runs past the mirrored range is cut: with 4 bytes written and 2 left in the
  // range, 2 are copied.
  std::memcpy(p, data, static_cast<std::size_t>(count < left ? count : left));
}

int current_pmc_unit() {
  // Starts at 0, so an answer that is not filled in does not count as unit 1 and no image copy
  // follows from it.
  std::int32_t unit = 0;
  call_pmc_get_current_pmc_unit(&unit);
  return unit;
}

// Adds a unit argument to the type code: 0, or conflict when the type code
// names a unit already.
int resolve_unit(std::int64_t* type, std::int32_t unit, int conflict) {
  // Unit 0 means that no unit was given; the type then stays as it is, with or without a unit of
  // its own.
  if (unit == 0) return 0;
  // With unit 2, type 5 becomes 2005. Type 2005 together with a unit argument is refused, even
  // when both name the same unit. The caller chooses the code because integer and floating
  // functions report this conflict differently.
  if (*type / kPmcUnitFactor != 0) return conflict;
  *type += static_cast<std::int64_t>(unit) * kPmcUnitFactor;
  return 0;
}

// The unit a write lands on: the unit argument, else the type's thousands,
// else the current unit.
int written_unit(std::int32_t type, std::int32_t unit) {
  // Takes the type as the caller passed it, before resolve_unit has added the unit. The current
  // unit is asked for last, when neither argument names one.
  if (unit != 0) return unit;
  if (type / kPmcUnitFactor != 0) return type / kPmcUnitFactor;
  return current_pmc_unit();
}

// Bytes of a data type 0 / 1 / 2; 0 for another.
int data_size(std::int32_t data_type) {
  // The type code is the power of two: 0, 1, 2 give 1, 2, 4 bytes. Callers treat the answer 0 as a
  // refusal and must not start a transfer with it.
  return data_type >= kPmcDataByte && data_type <= kPmcDataLong ? 1 << data_type : 0;
}

// ---- traces ----

// ---- bit fields ----

struct BitFieldCall {
  // There is no separate unit here, so a field on another unit is named through the thousands of
  // its type code.
  std::int32_t type, address, offset, count, operand, operation, operand_type, operand_address,
      result_type, result_address, reader_arg, options;
};

BitFieldCall bit_field_call(const QvFuncArgs* a) {
  // The slot order is the order of the struct's members; changing one without the other shifts the
  // later arguments.
  const std::int32_t* s = a->arg;
  return {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11]};
}

std::uint32_t low_bits(std::int32_t n) {
  // A shift of a 32-bit value by 32 is undefined in C++, hence the separate answer for the full
  // width. For n = 6 the mask is 0x3F.
  return n >= kBitFieldWidthMax ? 0xFFFFFFFFu : (1u << n) - 1u;
}

// Bits needed to hold n (0 for n <= 0).
std::int32_t bits_to_hold(std::int32_t n) {
  // For a field of 8 bits the caller passes 7 and gets 3, enough for the distances 0 to 7; for 32
  // bits it passes 31 and gets 5.
  std::int32_t w = 0;
  while (n > 0) {
    ++w;
    n >>= 1;
  }
  return w;
}

// v rotated right by k steps within d bits (each step moves bit 0 to the top).
std::uint32_t rotate_right(std::uint32_t v, std::int32_t k, std::int32_t d) {
  // Needs d from 1 to 32 and v without bits above d. With d = 4, 0011 rotated by one step becomes
  // 1001. Steps beyond d simply go round again.
  const std::uint32_t top = 1u << (d - 1);
  for (std::int32_t i = 0; i < k; ++i) v = (v >> 1) | ((v & 1u) != 0 ? top : 0u);
  return v;
}

// The operation applied to v; false when it writes nothing (division by 0).
bool apply_op(std::int32_t op, bool writing, std::uint32_t v, std::uint32_t operand, std::int32_t d,
              std::uint32_t* out) {
  // Works in unsigned 32-bit arithmetic and leaves cutting to d bits to the caller. In a 4-bit
  // field 2 - 5 gives 0xFFFFFFFD, which the mask turns into 13. Comparisons are unsigned as well,
  // so a field with its top bit set counts as large, not negative.
  switch (op) {
    case kOpTake:
      *out = writing ? operand : v;
      return true;
    case kOpAdd:
      *out = v + operand;
      return true;
    case kOpSub:
      *out = v - operand;
      return true;
    case kOpMul:
      *out = v * operand;
      return true;
    case kOpDiv:
    case kOpMod:
      // False keeps the field as it was. The call still ends with code 0 and the value 0, so
      // division by zero is not reported as an error.
      if (operand == 0) {
        *out = 0;
        return false;
      }
      *out = op == kOpDiv ? v / operand : v % operand;
      return true;
    case kOpAnd:
      *out = v & operand;
      return true;
    case kOpOr:
      *out = v | operand;
      return true;
    case kOpXor:
      *out = v ^ operand;
      return true;
    case kOpNotOperand:
      *out = ~operand;
      return true;
    case kOpNotValue:
      *out = ~v;
      return true;
    // A left rotation by k is a right rotation by d - k: in 4 bits, 0011 moved left by 1 is moved
    // right by 3 and gives 0110. The remainder keeps the step count from going negative.
    case kOpRotateLeft:
      *out = rotate_right(v, d - static_cast<std::int32_t>(operand % static_cast<std::uint32_t>(d)),
                          d);
      return true;
    case kOpRotateRight:
      *out = rotate_right(v, static_cast<std::int32_t>(operand), d);
      return true;
    // The shifts rely on bit_field_run having refused distances above 31, since shifting by 32 or
    // more is undefined.
    case kOpShiftLeft:
      *out = v << operand;
      return true;
    case kOpShiftRight:
      *out = v >> operand;
      return true;
    case kOpEqual:
      *out = v == operand;
      return true;
    case kOpNotEqual:
      *out = v != operand;
      return true;
    case kOpLess:
      *out = v < operand;
      return true;
    case kOpGreaterEqual:
      *out = v >= operand;
      return true;
    case kOpGreater:
      *out = v > operand;
      return true;
    default:
      *out = v <= operand;
      return true;  // kOpLessEqual
  }
}

bool is_shift_op(std::int32_t op) { return op >= kOpRotateLeft && op <= kOpShiftRight; }

// Writes the d-bit result at the field's bit offset, keeping every other bit
// of the bytes it touches: 0 or the code.
int write_bit_field(const BitFieldCall& c, std::uint32_t result) {
  // Address 100, offset 13 and 6 bits give first = 101, last = 102, two bytes and a shift of 5;
  // the field mask is then 0x3F << 5 = 0x7E0.
  const std::int64_t first = static_cast<std::int64_t>(c.address) + c.offset / kBitsPerByte;
  const std::int64_t last =
      static_cast<std::int64_t>(c.address) + (c.offset + c.count - 1) / kBitsPerByte;
  const int n = static_cast<int>(last - first + 1);
  const int shift = c.offset % kBitsPerByte;
  std::uint64_t bytes = result;
  // Neighbouring bits have to be fetched when the field does not start and end on byte borders. A
  // field of whole bytes skips this read and goes straight to the write.
  if (shift != 0 || c.count % kBitsPerByte != 0) {
    std::uint8_t old[8] = {};
    const int rc = pmc_read_bytes(c.type, kPmcDataByte, first, n, kFieldBlockLength, old);
    if (rc != 0) return rc;
    std::uint64_t kept = 0;
    // This copy and the one back below rely on a little-endian processor: the byte at the lowest
    // address must become the lowest 8 bits.
    std::memcpy(&kept, old, sizeof kept);
    const std::uint64_t field = static_cast<std::uint64_t>(low_bits(c.count)) << shift;
    bytes = (kept & ~field) | ((static_cast<std::uint64_t>(result) << shift) & field);
  }
  std::uint8_t data[8] = {};
  std::memcpy(data, &bytes, sizeof bytes);
  // The read and this write are two separate transfers, so a change the PMC makes to the
  // neighbouring bits in between is overwritten.
  const int rc = pmc_write_bytes(c.type, kPmcDataByte, first, n, kFieldBlockLength, data);
  // The type may carry a unit, which image_copy then turns away; a plain type lands on the current
  // unit, and the image is updated when that is unit 1.
  if (rc == 0 && current_pmc_unit() == 1) image_copy(c.type, first, data, n);
  return rc;
}

// The operand of the call: the argument, or bits read from the operand
// address. Returns 0 or the code.
int bit_field_operand(const BitFieldCall& c, std::int32_t op, std::uint32_t mask,
                      std::uint32_t* operand) {
  *operand = 0;
  // An argument operand is cut to the field's width, also for shift distances: with a 4-bit field,
  // 17 becomes 1.
  if (c.operation / 100 != kBitOpSourcePmc) {
    *operand = static_cast<std::uint32_t>(c.operand) & mask;
    return 0;
  }
  // This operation uses the field alone, so no operand transfer is made that could fail.
  if (op == kOpNotValue) return 0;
  // For shifts the bits read are just those needed for a distance within the field: 3 bits for a
  // field of 8. A field of 1 bit needs none, and the distance is 0.
  const std::int32_t width = is_shift_op(op) ? bits_to_hold(c.count - 1) : c.count;
  if (width <= 0) return 0;
  int error = 0;
  *operand = pmc_read_bit_range(c.operand_type, c.operand_address, 0, width, &error);
  if (error != 0) return kBitFieldOperandRead;
  if ((c.options & kBitOptInvertOperand) != 0) *operand = ~*operand & mask;
  return 0;
}

// The checks of a call before anything is read: 0 or the code.
int bit_field_check(const BitFieldCall& c) {
  // Runs before the transfers, so a refused call leaves the PMC untouched. The order decides which
  // code is reported when several arguments are bad.
  if (c.offset < 0 || c.offset > kBitFieldOffsetMax) return kBitFieldOffset;
  if (c.count < 0 || c.count > kBitFieldWidthMax) return kBitFieldCount;
  const std::int32_t source = c.operation / 100;
  const std::int32_t op = c.operation % 100;
  // Negative codes fail here too: -5 has source 0 but remainder -5, which lies below kOpTake.
  if ((source != 0 && source != kBitOpSourcePmc) || op < kOpTake || op > kOpLessEqual) {
    return kBitFieldOperation;
  }
  // The field's bytes must lie within the 16-bit byte addresses.
  const std::int64_t first = static_cast<std::int64_t>(c.address) + c.offset / kBitsPerByte;
  // A count of 0 is tested as one bit, so that the last byte does not fall before the first.
  const std::int64_t last = static_cast<std::int64_t>(c.address) +
                            (c.offset + (c.count > 0 ? c.count : 1) - 1) / kBitsPerByte;
  if (first < 0 || last > kPmcAddressMax) return kBitFieldOffset;
  return 0;
}

struct BitFieldOutcome {
  // Code 0 means success. The value stays 0 on a failure and is cleared after an attempted
  // write-back, so it carries read results and comparisons.
  int code = 0;
  std::uint32_t value = 0;  // the computed result
};

// Reads the field, applies the operation and, when writing an operation
// 0..14, writes the result back.
BitFieldOutcome bit_field_run(const BitFieldCall& c, bool writing) {
  BitFieldOutcome out;
  out.code = bit_field_check(c);
  if (out.code != 0) return out;
  const std::int32_t d = c.count;
  const std::int32_t op = c.operation % 100;
  const std::uint32_t mask = low_bits(d);
  std::uint32_t operand = 0;
  out.code = bit_field_operand(c, op, mask, &operand);
  if (out.code != 0) return out;
  if (is_shift_op(op)) {
    // Moving by 0 ends the call with code 0 and value 0 before the field is read; in a write call
    // the field therefore stays untouched.
    if (operand == 0) return out;
    if (operand > 31) {
      out.code = kBitFieldShift;
      return out;
    }
  }
  std::uint32_t v = 0;
  // Storing the operand as it is does not depend on the old field, so that read is left out;
  // write_bit_field fetches the neighbouring bits itself if it needs them.
  if (op != kOpTake || !writing) {
    int error = 0;
    v = pmc_read_bit_range(c.type, c.address, c.offset, d, &error);
    if (error != 0) {
      out.code = kBitFieldRead;
      return out;
    }
    if ((c.options & kBitOptInvertValue) != 0) v = ~v & mask;
  }
  // An empty field ends here. Going on would divide by d in the left rotation and shift by d - 1 =
  // -1.
  if (d == 0) return out;
  std::uint32_t result = 0;
  const bool writes = apply_op(op, writing, v, operand, d, &result);
  out.value = result & mask;
  // Comparisons and a division by zero skip the write and keep their value. After an attempted
  // write the value is cleared, so the outcome is told by the code alone.
  if (writing && writes && op <= kOpShiftRight) {
    out.code = write_bit_field(c, out.value);
    out.value = 0;
  }
  return out;
}

// Delivers the code into the result word and shows the trace when it was
// not delivered: true when the box was shown.
bool bit_field_report(const BitFieldCall& c, int code, const char* own) {
  // The code is delivered even when it is 0, which lets the result word show success. The box
  // appears when an error could not be delivered there.
  const int undelivered = qvfunc_result_to_pmc(code, c.result_type, c.result_address, 0);
  bool shown = false;
  if (undelivered != 0 && code != 0) {
    char args[128];
    std::snprintf(args, sizeof args, "[%d_%d_%ld_%d_%d_%ld_%d_%d_%d_%d]", c.type, c.address,
                  static_cast<long>(c.offset), c.count, c.operand, static_cast<long>(c.operation),
                  c.operand_type, c.operand_address, c.result_type, c.result_address);
    qvfunc_error_box(code, qvfunc_trace_name(own), args);
    shown = true;
  }
  // Set for a delivered error too, so the flag does not depend on whether a box was shown.
  if (code != 0) qvfunc_err_flag = 1;
  return shown;
}

double double_arg(const QvFuncArgs* a, int slot) {
  // A double fills two consecutive 32-bit slots. Copying the bytes avoids reading it through a
  // pointer of the wrong type or alignment.
  double d = 0.0;
  std::memcpy(&d, &a->arg[slot], sizeof d);
  return d;
}

}  // namespace

// ---- bodies --------------------------------------------------------------------------

int pmc_transfer_check(std::int32_t type, std::int32_t unit, std::int64_t first,
                       std::int64_t count, std::int32_t* out) {
  // Gives other callers the same unit and range rules the bodies here use, without a transfer.
  // count is in bytes, and *out receives the type with its unit only when the answer is 0.
  std::int64_t t = type;
  int code = resolve_unit(&t, unit, kPmcBadArgument);
  if (code == 0) code = transfer_check(t, first, first + count - 1);
  if (code == 0) *out = static_cast<std::int32_t>(t);
  return code;
}

std::int32_t rdpmc(std::int32_t type, std::int32_t address, std::int32_t data_type,
                   std::int32_t unit) {
  // On failure the function returns 0, so the value alone does not tell an error from a PMC word
  // that holds 0.
  std::int64_t t = type;
  int code = resolve_unit(&t, unit, kPmcBadArgument);
  std::int32_t value = 0;
  if (code == 0) {
    const int size = data_size(data_type);
    if (size == 0) {
      code = kPmcBadArgument;
    } else {
      std::uint8_t bytes[4] = {};
      const int length = data_type == kPmcDataLong ? kPmcBlockLongLength : kPmcBlockWordLength;
      code = pmc_read_bytes(t, data_type, address, size, length, bytes);
      if (code == 0) value = le_signed(bytes, size);
    }
  }
  if (code == 0) return value;
  // A calling indirect function's trace text is the whole first line; a busy
  // PMC shows no box.
  char line[kTraceSize];
  std::snprintf(line, sizeof line, "rdpmc[%d_%d_%d_%ld]", type, address, data_type,
                static_cast<long>(unit));
  qvfunc_fail_box(qvfunc_caller_named != 0 ? static_cast<const char*>(qvfunc_caller_name) : line,
                  code);
  return 0;
}

std::int32_t rdpmcb(std::int32_t type, std::int32_t address, std::int32_t bit, std::int32_t unit) {
  std::int64_t t = type;
  int code = bit < 0 ? kPmcNegativeBit : resolve_unit(&t, unit, kPmcBadArgument);
  std::uint8_t byte = 0;
  if (code == 0) {
    // The bit number may go past 7: bit 19 at address 100 is bit 3 of byte 102. The sum is made in
    // 64 bits, and transfer_check refuses it when it leaves the address range.
    code = pmc_read_bytes(t, kPmcDataByte, static_cast<std::int64_t>(address) + bit / kBitsPerByte,
                          1, kPmcBlockByteLength, &byte);
  }
  if (code == 0) return (byte >> (bit % kBitsPerByte)) & 1;
  char args[64];
  std::snprintf(args, sizeof args, "[%d_%d_%ld_%ld]", type, address, static_cast<long>(bit),
                static_cast<long>(unit));
  qvfunc_error_box(code, qvfunc_trace_name("rdpmcb"), args);
  return kQvFail16;
}

std::int32_t wrpmc(std::int32_t type, std::int32_t address, std::int32_t data_type,
                   std::int32_t value, std::int32_t unit) {
  std::int64_t t = type;
  int code = resolve_unit(&t, unit, kPmcBadArgument);
  const int size = data_size(data_type);
  std::uint8_t bytes[4] = {};
  // The low bytes come first, so a byte or word write sends the low part of value and drops the
  // rest without a range check.
  std::memcpy(bytes, &value, sizeof bytes);  // little-endian, as the PMC keeps it
  if (code == 0 && size == 0) code = kPmcBadArgument;
  if (code == 0) {
    code = pmc_write_bytes(t, data_type, address, size, kPmcBlockHeaderSize + size, bytes);
  }
  if (code != 0) {
    // During a key-in write a failure is handed back silently: neither the box nor qvfunc_err_flag
    // is touched, and the caller must act on the code.
    if (keyin_write_flag == 0) {
      char l1[kTraceSize];
      char l2[kTraceSize];
      std::snprintf(l1, sizeof l1, "wrpmc[%d_%d_%d", type, address, data_type);
      std::snprintf(l2, sizeof l2, "      _%ld_%ld]", static_cast<long>(value),
                    static_cast<long>(unit));
      show_trace3(l1, l2, code);
      qvfunc_err_flag = 1;
    }
    return code;
  }
  // The image is updated at once instead of waiting for its next refresh. It gets the original
  // type, not t, because a type with the unit added matches no image range.
  if (written_unit(type, unit) == 1) image_copy(type, address, bytes, size);
  return 0;
}

std::int32_t wrpmcb(std::int32_t type, std::int32_t address, std::int32_t bit, std::int32_t op,
                    std::int32_t unit) {
  std::int64_t t = type;
  int code = 0;
  if (bit < 0) {
    code = kPmcNegativeBit;
  } else if (op < kVarBitReset || op > kVarBitInvert) {
    code = kPmcBadArgument;
  } else {
    code = resolve_unit(&t, unit, kPmcBadArgument);
  }
  // A negative bit has been refused by now; the test merely keeps it out of the address sum.
  const std::int64_t at = static_cast<std::int64_t>(address) + (bit >= 0 ? bit / kBitsPerByte : 0);
  std::uint8_t byte = 0;
  // PMC writes go by whole bytes, so the byte is read, changed and written back. It is written
  // even when the bit already had the wanted value. A change the PMC makes to the other seven bits
  // in between is lost.
  if (code == 0) code = pmc_read_bytes(t, kPmcDataByte, at, 1, kBitReadLength, &byte);
  if (code == 0) {
    const std::uint8_t m = static_cast<std::uint8_t>(1u << (bit % kBitsPerByte));
    if (op == kVarBitReset) byte = static_cast<std::uint8_t>(byte & ~m);
    if (op == kVarBitSet) byte = static_cast<std::uint8_t>(byte | m);
    if (op == kVarBitInvert) byte = static_cast<std::uint8_t>(byte ^ m);
    code = pmc_write_bytes(t, kPmcDataByte, at, 1, kPmcBlockByteLength, &byte);
  }
  if (code != 0) {
    char l1[kTraceSize];
    char l2[kTraceSize];
    std::snprintf(l1, sizeof l1, "wrpmcb[%d_%d_%d", type, address, bit);
    std::snprintf(l2, sizeof l2, "       _%d_%d]", op, unit);
    show_trace3(l1, l2, code);
    qvfunc_err_flag = 1;
    return code;
  }
  if (written_unit(type, unit) == 1) image_copy(type, at, &byte, 1);
  return 0;
}

double rdpmcreal(std::int32_t type, std::int32_t address, std::int32_t data_type,
                 std::int32_t unit) {
  std::int64_t t = type;
  int code = resolve_unit(&t, unit, kPmcRealUnit);
  double value = 0.0;
  if (code == 0) {
    std::uint8_t bytes[8] = {};
    if (data_type == kDataFloat) {
      // Floating values travel as longs, one for a float and two for a double, and their bytes are
      // then copied unchanged into the variable.
      code = pmc_read_bytes(t, kPmcDataLong, address, 4, kPmcBlockLongLength, bytes);
      float f = 0.0F;
      std::memcpy(&f, bytes, sizeof f);
      if (code == 0) value = f;
    } else if (data_type == kDataDouble) {
      code = pmc_read_bytes(t, kPmcDataLong, address, 8, kDoubleBlockLength, bytes);
      if (code == 0) std::memcpy(&value, bytes, sizeof value);
    } else {
      code = kPmcRealDataType;
    }
  }
  if (code == 0) return value;
  char line[kTraceSize];
  // Prints t, so when a unit was added the trace shows the combined type, such as 2005 for type 5
  // on unit 2.
  std::snprintf(line, sizeof line, "rdpmcreal[%" PRId64 "_%d_%d_%ld]", t, address, data_type,
                static_cast<long>(unit));
  qvfunc_fail_box(line, code, true);
  return 0.0;
}

void wrpmcreal(std::int32_t type, std::int32_t address, std::int32_t data_type, double value,
               std::int32_t unit) {
  std::int64_t t = type;
  // Infinity and NaN are refused before the unit is looked at, so they give kPmcRealValue even
  // when the unit conflicts too.
  int code = std::isfinite(value) ? resolve_unit(&t, unit, kPmcRealUnit) : kPmcRealValue;
  if (code == 0) {
    std::uint8_t bytes[8] = {};
    if (data_type == kDataFloat) {
      // A finite double can still be too large for a float, 1e39 for example, and converting it
      // would be undefined.
      if (value > FLT_MAX || value < -FLT_MAX) {
        code = kPmcRealValue;
      } else {
        const float f = static_cast<float>(value);
        std::memcpy(bytes, &f, sizeof f);
        code = pmc_write_bytes(t, kPmcDataLong, address, 4, kPmcBlockLongLength, bytes);
      }
    } else if (data_type == kDataDouble) {
      std::memcpy(bytes, &value, sizeof value);
      code = pmc_write_bytes(t, kPmcDataLong, address, 8, kDoubleBlockLength, bytes);
    } else {
      code = kPmcRealDataType;
    }
  }
  if (code == 0) return;
  char l1[kTraceSize];
  char l2[kTraceSize];
  std::snprintf(l1, sizeof l1, "wrpmcreal[%d_%d_%d", type, address, data_type);
  std::snprintf(l2, sizeof l2, "      _%g_%ld]", value, static_cast<long>(unit));
  show_trace3(l1, l2, code);
  qvfunc_err_flag = 1;
}

std::uint32_t pmc_read_bit_range(std::int32_t type, std::int32_t address, std::int32_t offset,
                                 std::int32_t count, int* error) {
  *error = 0;
  // Both limits are tested before the sums below, which keeps offset + count - 1 within 32 bits
  // and the transfer within 5 bytes.
  if (offset < 0 || offset > kBitFieldOffsetMax) {
    *error = kBitRangeOffset;
    return 0;
  }
  if (count < 0 || count > kBitFieldWidthMax) {
    *error = kBitRangeCount;
    return 0;
  }
  // Zero bits are a valid request: the answer is 0 without a transfer, and *error stays 0.
  if (count == 0) return 0;
  const std::int64_t first = static_cast<std::int64_t>(address) + offset / kBitsPerByte;
  const std::int64_t last =
      static_cast<std::int64_t>(address) + (offset + count - 1) / kBitsPerByte;
  std::uint8_t bytes[8] = {};
  *error = pmc_read_bytes(type, kPmcDataByte, first, static_cast<int>(last - first + 1),
                          kPmcBlockHeaderSize + static_cast<int>(last - first + 1), bytes);
  if (*error != 0) return 0;
  const std::uint64_t v = le_bytes(bytes, sizeof bytes);
  // With address 100, offset 13 and count 6, bytes 101 and 102 are read, moved right by 5 and
  // masked with 0x3F. The shift is done in 64 bits because a field may reach into a fifth byte.
  return static_cast<std::uint32_t>(v >> (offset % kBitsPerByte)) & low_bits(count);
}

void show_trace3(const char* message, const char* text, int code) {
  char last[kErrBoxLineSize];
  // The third line is built here from the code; the caller supplies the first two, usually the
  // call's arguments split over both.
  std::snprintf(last, sizeof last, "  Return Value= %d", code);
  show_error_lines(message, text, last);
}

int qv_wrpmc_keyin(const QvFuncArgs* args, std::int32_t value) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  // The flag must be lowered again right after the call, or later failures of wrpmc would go
  // unreported.
  keyin_write_flag = 1;
  // The value comes from the operator's entry and not from a slot, so the unit sits in slot 3
  // here, while qv_wrpmc has it in slot 4.
  const int code = wrpmc(a->arg[0], a->arg[1], a->arg[2], value, a->arg[3]);
  keyin_write_flag = 0;
  return code;
}

// ---- row adapters --------------------------------------------------------------------

QvResult qv_rdpmc(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  QvResult r;
  r.value = rdpmc(a->arg[0], a->arg[1], a->arg[2], a->arg[3]);
  return r;
}

QvResult qv_rdpmcb(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  std::int32_t v = rdpmcb(a->arg[0], a->arg[1], a->arg[2], a->arg[3]);
  // Testing for 0 or 1 keeps the failure answer of rdpmcb from being altered by the inversion.
  if ((a->arg[4] & 1) != 0 && (v == 0 || v == 1)) v ^= 1;  // inverted logic
  QvResult r;
  r.value = v;
  return r;
}

QvResult qv_wrpmc(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  QvResult r;
  r.value = wrpmc(a->arg[0], a->arg[1], a->arg[2], a->arg[3], a->arg[4]);
  return r;
}

QvResult qv_wrpmcb(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  std::int32_t op = a->arg[3];
  // Inverted logic: reset and set swap.
  if ((a->arg[5] & 1) != 0 && (op == kVarBitReset || op == kVarBitSet)) op ^= 1;
  QvResult r;
  r.value = wrpmcb(a->arg[0], a->arg[1], a->arg[2], op, a->arg[4]);
  return r;
}

QvResult qv_rdpmcbr(void* args, int /*second*/) {
  const BitFieldCall c = bit_field_call(qvfunc_args_or_zero(args));
  const BitFieldOutcome out = bit_field_run(c, false);
  // Whether a box was shown does not matter for a read: a failure gives 0 in both cases.
  bit_field_report(c, out.code, "rdpmcbr");
  QvResult r;
  r.value = out.code == 0 ? out.value : 0;
  return r;
}

QvResult qv_wrpmcbr(void* args, int /*second*/) {
  const BitFieldCall c = bit_field_call(qvfunc_args_or_zero(args));
  const BitFieldOutcome out = bit_field_run(c, true);
  const bool shown = bit_field_report(c, out.code, "wrpmcbr");
  QvResult r;
  // Gives 1 when an error box was shown and 0 for an error that was delivered to the result word.
  // Without an error it is 0 after a write, or the 1 or 0 of a comparison.
  r.value = shown ? 1 : (out.code == 0 ? out.value : 0);
  return r;
}

QvResult qv_rdpmcreal(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  QvResult r;
  r.real = rdpmcreal(a->arg[0], a->arg[1], a->arg[2], a->arg[3]);
  return r;
}

QvResult qv_wrpmcreal(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  // The double takes slots 3 and 4, which moves the unit to slot 5.
  wrpmcreal(a->arg[0], a->arg[1], a->arg[2], double_arg(a, 3), a->arg[5]);
  return QvResult{};
}

void pmc_qvfunc_reset() { keyin_write_flag = 0; }
