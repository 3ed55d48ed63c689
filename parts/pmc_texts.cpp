// pmc_texts.cpp - texts in PMC bytes and the small QV functions of the parts:
// writing a key-in text into a PMC area, reading a text and the set bits of
// a bit range out of the PMC, the path switch and the project settings.
#include "parts/pmc_texts.h"

#include <cstdint>
#include <cstring>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/error_box.h"
#include "base/mlt_lang.h"
#include "base/numbers.h"
#include "base/sram.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/reader_frame.h"
#include "parts/parts_qvfuncs.h"
#include "tovi.h"

namespace {

constexpr int kBitsPerByte = 8;
constexpr int kTextBufferSize = 256;
constexpr int kTextMax = kTextBufferSize - 1;
constexpr std::uint8_t kPairCodeLast = 31;
constexpr int kPmcAddressLast = 0xFFFF;
constexpr std::int32_t kSwpathCnc = 0;
constexpr std::int32_t kSwpathPmc = 1;
// The PMC area whose messages a PMC string part may show.
constexpr std::int32_t kMessageArea = 4;

using Block = PmcBlock<kPmcBitListBytes>;

// Reads count bytes from the address on: 0 or the PMC's code.
int read_bytes(int type, std::int64_t address, int count, std::uint8_t* out) {
  if (address < 0 || address + count - 1 > kPmcAddressLast) return kPmcAddressCode;
  Block b{};
  const int rc =
      call_pmc_rdpmcrng(type, kPmcDataByte, static_cast<int>(address),
                        static_cast<int>(address + count - 1), kPmcBlockHeaderSize + count, &b);
  if (rc == 0) std::memcpy(out, b.data, static_cast<std::size_t>(count));
  return rc;
}

int write_byte(int type, std::int64_t address, std::uint8_t value) {
  PmcBlock<1> b{};
  if (const int rc = pmc_block_head(&b.head, type, kPmcDataByte, address, address); rc != 0)
    return rc;
  b.data[0] = value;
  return call_pmc_wrpmcrng(kPmcBlockByteLength, &b);
}

QvResult text_result(const char* text) {
  QvResult r;
  r.text = text;
  return r;
}

QvResult value_result(std::int32_t v) {
  QvResult r;
  r.value = v;
  return r;
}

}  // namespace

int pmc_write_string(const PmcStringDesc* desc, const char* bytes, int n) {
  if (n > desc->length) return 1;
  for (int i = 0; i < desc->length; ++i) {
    const std::uint8_t b = i < n ? static_cast<std::uint8_t>(bytes[i]) : 0;
    if (write_byte(desc->type, std::int64_t{desc->address} + i, b) != 0) return 2;
  }
  return 0;
}

char* pmc_string_blank(const PmcStringDesc* desc) {
  if (desc->length <= 0) return nullptr;
  const auto n = static_cast<std::size_t>(desc->length);
  auto* text = static_cast<char*>(checked_malloc(n + 1));
  std::memset(text, Qvprmcntl[kQvprmAlwaysWrite] == 1 ? '\0' : ' ', n);
  text[n] = '\0';
  return text;
}

char* pmc_string_read(const PmcStringDesc* desc) {
  char* text = pmc_string_blank(desc);
  if (text == nullptr) return nullptr;
  if (desc->type == kMessageArea && desc->kind == kPmcStringPart) {
    char message[kTextBufferSize] = {};
    std::uint16_t n = kTextMax;
    // An address or message number past the platform's 16-bit arguments
    // names no message: the text stays blank.
    if (!fits<std::uint16_t>(desc->address) || !fits<std::int16_t>(desc->message) ||
        f_pmc_rdpcmsg(static_cast<std::uint16_t>(desc->address),
                      static_cast<std::int16_t>(desc->message), message, &n) != 0) {
      n = 0;
    }
    const int copied = n < desc->length ? n : desc->length;
    std::memcpy(text, message, static_cast<std::size_t>(copied));
    return text;
  }
  for (int i = 0; i < desc->length; ++i) {
    std::uint8_t b = 0;
    if (read_bytes(desc->type, std::int64_t{desc->address} + i, 1, &b) != 0 || b == 0) break;
    text[i] = static_cast<char>(b);
  }
  return text;
}

int pmc_bit_list(int type, std::int32_t address, int start_bit, int bit_count, int n,
                 std::int32_t* out, int* found) {
  *found = 0;
  if (start_bit < 0 || bit_count <= 0) return 1;
  const std::int64_t end = static_cast<std::int64_t>(start_bit) + bit_count;
  const std::int64_t bytes = (end - 1) / kBitsPerByte + 1;
  if (address < 0 || address + bytes - 1 > kPmcAddressLast) return 0;
  // The range is read whole, in pieces that a transfer block holds: any
  // piece that cannot be read fails the list.
  std::uint8_t data[kPmcBitListBytes];
  for (std::int64_t at = 0; at < bytes; at += kPmcBitListBytes) {
    const int count = static_cast<int>(bytes - at < kPmcBitListBytes ? bytes - at : kPmcBitListBytes);
    if (read_bytes(type, static_cast<std::int32_t>(address + at), count, data) != 0) return 0;
    for (int i = 0; i < count && *found < n; ++i) {
      if (data[i] == 0) continue;  // the whole byte is clear
      for (int b = 0; b < kBitsPerByte && *found < n; ++b) {
        const std::int64_t bit = (at + i) * kBitsPerByte + b;
        if (bit < start_bit || bit >= end || ((data[i] >> b) & 1) == 0) continue;
        out[(*found)++] = static_cast<std::int32_t>(bit - start_bit);
      }
    }
  }
  return 1;
}

namespace {

// The text pmc_read_text returns (allocated on its first call), kept until its next call.
char* pmc_text_buffer = nullptr;

}  // namespace

const char* pmc_read_text(int type, std::int32_t address, int length) {
  auto& buffer = pmc_text_buffer;
  if (buffer == nullptr) buffer = static_cast<char*>(checked_calloc(kTextBufferSize, 1));
  const int limit = length < kTextMax ? length : kTextMax;
  int n = 0;
  while (n < limit) {
    std::uint8_t b = 0;
    if (read_bytes(type, address + n, 1, &b) != 0 || b == 0) break;
    if (ChCode == kChCodeKavro && b <= kPairCodeLast) {
      std::uint8_t second = 0;
      if (n + 2 > limit || read_bytes(type, address + n + 1, 1, &second) != 0) break;
      buffer[n++] = static_cast<char>(b);
      buffer[n++] = static_cast<char>(second);
      continue;
    }
    buffer[n++] = static_cast<char>(b);
  }
  buffer[n] = '\0';
  return buffer;
}

// ---- QV function rows ----

QvResult qv_rdpmcs(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  return text_result(pmc_read_text(a->arg[0], a->arg[1], a->arg[2]));
}

QvResult qv_swpath(void* args, int /*second*/) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  const std::int32_t kind = a->arg[0];
  const std::int32_t value = a->arg[1];
  if (kind != kSwpathCnc && kind != kSwpathPmc) return value_result(0);
  // A path or unit that cannot be read or selected is the call's failure:
  // the caller must not go on as if the switch had been made.
  int current = 0;
  int rc = 0;
  if (kind == kSwpathCnc) {
    int count = 0;
    rc = call_cnc_getpath(&current, &count);
    if (rc == 0 && value != 0) rc = call_cnc_setpath(value);
  } else {
    std::int32_t unit = 0;
    rc = call_pmc_get_current_pmc_unit(&unit);
    current = unit;
    if (rc == 0 && value != 0) rc = call_pmc_select_pmc_unit(value);
  }
  if (rc == 0) return value_result(current);
  char call[kErrBoxLineSize];
  func_args_join("swpath", 2, a->arg, call, sizeof call);
  qvfunc_fail_box(call, rc);
  return value_result(kQvFail32);
}

QvResult qv_rdprojsetting(void* /*args*/, int /*second*/) { return text_result(""); }

QvResult qv_wrprojsetting(void* /*args*/, int /*second*/) { return value_result(0); }

void pmc_texts_reset() { free_and_clear(pmc_text_buffer); }
