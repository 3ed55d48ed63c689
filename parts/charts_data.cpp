// charts_data.cpp - reading and writing the values, bits and handshake bits
// of the charts, and passing sampled values through a script call.
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/error_box.h"
#include "base/numbers.h"
#include "datafunc/call_text.h"
#include "datafunc/pmc_qvfunc.h"
#include "parts/charts_internal.h"
#include "script/script_values.h"

namespace {

// Error of a data type outside 0..2, and of a vacant P-code variable.
constexpr int kChartBadDataType = 100;
constexpr int kChartVacant = 101;
// A record holds the value in bytes 12 to 15 and its decimal count in bytes 16 to 19, so 20 bytes
// cover both.
constexpr int kPcodeRecLength = 20;
constexpr std::size_t kPcodeValue = 12;
constexpr std::size_t kPcodeDecimals = 16;
constexpr int kPmcAddressLast = 0xFFFF;
constexpr int kTraceSize = 64;
constexpr int kBitsPerByte = 8;

using Block = PmcBlock<4>;

// Bytes of a data type (0 for a type outside 0..2).
int data_bytes(int data_type) {
  switch (data_type) {
    case kPmcDataByte:
      return 1;
    case kPmcDataWord:
      return 2;
    case kPmcDataLong:
      return 4;
    default:
      return 0;
  }
}

int block_length(int bytes) { return kPmcBlockHeaderSize + bytes; }

// The whole value must lie within 0 to 0xFFFF, not just its first byte: a long at 65532 ends at
// 65535 and fits, one at 65533 does not. The checked sum also refuses the saturated addresses of
// chart_value_address.
bool address_fits(std::int32_t address, int bytes) {
  std::int32_t last = 0;
  return address >= 0 && checked_add(address, bytes - 1, &last) && last <= kPmcAddressLast;
}

void pmc_read_failed(const ChartDataRef& ref, int code) {
  char call[kTraceSize];
  std::snprintf(call, sizeof call, "pmc_rdpmcrng[%d_%d_%d]", ref.type, ref.address, ref.data_type);
  show_trace3("PMC read error.", call, code);
}

void pmc_write_failed(int length, int code) {
  char call[kTraceSize];
  std::snprintf(call, sizeof call, "pmc_wrpmcrng[%d]", length);
  show_trace3("PMC write error.", call, code);
}

bool pcode_read(std::int32_t number, std::int32_t* out) {
  std::uint8_t rec[kPcodeRecLength] = {};
  int rc = call_cnc_rdpmacror(number, number, kPcodeRecLength, rec);
  std::int32_t value = le_i32(rec + kPcodeValue);
  const std::int32_t decimals = le_i32(rec + kPcodeDecimals);
  // The vacant test runs only after a successful call, so a failing call keeps its own code in the
  // error box.
  if (rc == 0 && macro_pair_is_vacant(value, decimals)) rc = kChartVacant;
  if (rc != 0) {
    char call[kTraceSize];
    std::snprintf(call, sizeof call, "cnc_rdpmacror[%d_%d]", number, number);
    show_trace3("P-code macro read error.", call, rc);
    return false;
  }
  // Each division drops one decimal place and truncates towards zero: 12345 with 2 decimals gives
  // 1234, then 123. A count of 0 or less leaves the value as it is.
  for (std::int32_t d = 0; d < decimals; ++d) value /= 10;
  *out = value;
  return true;
}

bool pcode_write(std::int32_t number, std::int32_t value) {
  const int rc = call_cnc_wrpmacro(number, value, 0);
  if (rc == 0) return true;
  char call[kTraceSize];
  std::snprintf(call, sizeof call, "cnc_wrpmacro[%d_%d]", number, value);
  show_trace3("P-code macro write error.", call, rc);
  return false;
}

// The type is checked before the address because the range test needs a real byte count. On
// failure *out is left untouched.
bool pmc_read(const ChartDataRef& ref, std::int32_t* out) {
  const int bytes = data_bytes(ref.data_type);
  if (bytes == 0) {
    pmc_read_failed(ref, kChartBadDataType);
    return false;
  }
  if (!address_fits(ref.address, bytes)) {
    pmc_read_failed(ref, kPmcAddressRange);
    return false;
  }
  Block b{};
  // The end address is inclusive: a long at 100 asks for 100 to 103.
  const int rc = call_pmc_rdpmcrng(ref.type, ref.data_type, ref.address,
                                   ref.address + bytes - 1, block_length(bytes), &b);
  if (rc != 0) {
    pmc_read_failed(ref, rc);
    return false;
  }
  *out = le_signed(b.data, bytes);
  return true;
}

bool pmc_write(const ChartDataRef& ref, std::int32_t value) {
  const int bytes = data_bytes(ref.data_type);
  // Computed ahead of the checks because the error box shows it; for a bad data type it is the
  // header size alone.
  const int length = block_length(bytes);
  if (bytes == 0 || !address_fits(ref.address, bytes)) {
    pmc_write_failed(length, bytes == 0 ? kChartBadDataType : kPmcAddressRange);
    return false;
  }
  Block b{};
  b.head.type = static_cast<std::int16_t>(ref.type);
  b.head.data_type = static_cast<std::int16_t>(ref.data_type);
  b.head.first = static_cast<std::uint16_t>(ref.address);
  b.head.last = static_cast<std::uint16_t>(ref.address + bytes - 1);
  // Copies only the low bytes on a little-endian host, so 300 written as a byte stores 44.
  std::memcpy(b.data, &value, static_cast<std::size_t>(bytes));
  const int rc = call_pmc_wrpmcrng(length, &b);
  if (rc == 0) return true;
  pmc_write_failed(length, rc);
  return false;
}

ChartDataRef byte_of(const ChartBitRef& ref) { return {ref.type, ref.address, kPmcDataByte}; }

// The bit number wraps within the byte: bit 10 gives 10 % 8 = 2, mask 4.
std::uint8_t bit_mask(int bit) {
  return static_cast<std::uint8_t>(1U << (static_cast<unsigned>(bit) % kBitsPerByte));
}

}  // namespace

int chart_address_step(int source, int data_type) {
  if (source == kChartSourcePcode) return 1;
  const int bytes = data_bytes(data_type);
  // A bad data type still gets a step of 1 here; pmc_read or pmc_write reports it when the value
  // is accessed.
  return bytes == 0 ? 1 : bytes;
}

std::int32_t chart_value_address(std::int32_t first, int index, int step) {
  std::int32_t offset = 0;
  std::int32_t address = 0;
  if (checked_mul(index, step, &offset) && checked_add(first, offset, &address)) return address;
  // The saturated end follows the direction of the overflow: a negative offset, or index and step
  // of opposite signs when the product itself did not fit, gives the minimum. With first
  // 2147483647, index 1 and step 4 the result is INT32_MAX.
  return offset < 0 || (index < 0) != (step < 0) ? INT32_MIN : INT32_MAX;
}

// A P-code source uses only the address, as the variable number; type and data type are ignored.
bool chart_read_value(int source, const ChartDataRef& ref, std::int32_t* out) {
  return source == kChartSourcePcode ? pcode_read(ref.address, out) : pmc_read(ref, out);
}

bool chart_write_value(int source, const ChartDataRef& ref, std::int32_t value) {
  return source == kChartSourcePcode ? pcode_write(ref.address, value) : pmc_write(ref, value);
}

bool chart_read_bit(int source, const ChartBitRef& ref, int* out) {
  std::int32_t v = 0;
  if (!chart_read_value(source, byte_of(ref), &v)) return false;
  // A P-code variable serves as one whole bit. Its decimals are already dropped, so 0.5 reads as
  // 0.
  if (source == kChartSourcePcode) {
    *out = v != 0 ? 1 : 0;
  } else {
    *out = (static_cast<std::uint8_t>(v) & bit_mask(ref.bit)) != 0 ? 1 : 0;
  }
  return true;
}

bool chart_write_bit(int source, const ChartBitRef& ref, int on) {
  if (source == kChartSourcePcode) return pcode_write(ref.address, on != 0 ? 1 : 0);
  std::int32_t v = 0;
  // PMC memory is written in whole bytes here, so the current byte is read first to keep its other
  // seven bits. If that read fails, nothing is written.
  if (!pmc_read(byte_of(ref), &v)) return false;
  // pmc_read may return a negative number for a byte with its top bit set; the cast restores the
  // raw pattern.
  std::uint8_t byte = static_cast<std::uint8_t>(v);
  byte = on != 0 ? static_cast<std::uint8_t>(byte | bit_mask(ref.bit))
                 : static_cast<std::uint8_t>(byte & ~bit_mask(ref.bit));
  return pmc_write(byte_of(ref), byte);
}

bool chart_toggle_bit(int source, const ChartBitRef& ref) {
  int on = 0;
  if (!chart_read_bit(source, ref, &on)) return false;
  return chart_write_bit(source, ref, on == 0 ? 1 : 0);
}

// Differing bits mean a request is pending; toggling the acknowledge bit afterwards makes them
// equal again. False therefore means either no request or a failed read, and a failed request read
// skips the second one.
bool chart_bits_differ(int source, const ChartBitRef& request, const ChartBitRef& ack) {
  int r = 0;
  int a = 0;
  if (!chart_read_bit(source, request, &r)) return false;
  if (!chart_read_bit(source, ack, &a)) return false;
  return r != a;
}

std::uint8_t chart_script_flag(const char* text) {
  return qvfunc_row_has(qvfunc_row_named(text), kQvRunsScript) ? 1 : 0;
}

bool chart_script_value(const char* text, std::int32_t* value) {
  // The input must be set before the call text runs. On an error *value keeps the sampled number,
  // and the box shows the call's result, not the error code.
  set_field_input_long(*value);
  int error = 0;
  const std::int32_t r = call_text_exec(text, &error);
  if (error != 0) {
    char last[kErrBoxLineSize];
    std::snprintf(last, sizeof last, "  Return Value= %d", r);
    show_error_lines(text, last);
    return false;
  }
  *value = r;
  return true;
}
