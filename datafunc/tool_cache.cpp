// tool_cache.cpp - the tool management functions: the cached block of tool
// records (fetchtool, rdtool, unfetchtool) under semaphore 254, and the
// direct writes and deletions of tool records (wrtool, deltool).
#include "datafunc/tool_cache.h"

#include <cstring>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/error_box.h"
#include "base/numbers.h"
#include "base/semaphores.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/reader_frame.h"
#include "tovi.h"

ToolMngCache* pToolMngTable = nullptr;

namespace {

// The most records one block may ask for (the CNC's count is a 16-bit value).
constexpr std::int32_t kToolCountMax = 32767;
// The CNC's code for a number it does not have, given for tool numbers past
// the 16 bits it takes (never wrapped onto another tool).
constexpr int kToolNumberCode = 3;

// Where rdtool finds a field of a record.
enum class FieldWidth : std::uint8_t { kNone, kI32, kU8, kU16, kI16 };
struct ToolField {
  int offset;
  FieldWidth width;
};

ToolField tool_field(std::int32_t selector) {
  static constexpr int kShortFields[7] = {36, 38, 40, 42, 44, 46, 48};
  if (selector >= 1 && selector <= 4) return {4 * (selector - 1), FieldWidth::kI32};
  if (selector == 5 || selector == 6) return {16 + selector - 5, FieldWidth::kU8};
  if (selector == 7) return {18, FieldWidth::kU16};
  if (selector == 8 || selector == 9) return {20 + 2 * (selector - 8), FieldWidth::kI16};
  if (selector == 10 || selector == 11) return {24 + 4 * (selector - 10), FieldWidth::kI32};
  if (selector >= 12 && selector <= 18) return {kShortFields[selector - 12], FieldWidth::kI16};
  if (selector == 19) return {50, FieldWidth::kU8};
  if (selector == 29 || selector == 30) return {32 + 2 * (selector - 29), FieldWidth::kI16};
  if (selector >= 31 && selector <= 70) return {60 + 4 * (selector - 31), FieldWidth::kI32};
  return {0, FieldWidth::kNone};
}

std::int32_t field_value(const unsigned char* record, std::int32_t selector) {
  const ToolField f = tool_field(selector);
  const unsigned char* p = record + f.offset;
  switch (f.width) {
    case FieldWidth::kI32:
      return le_i32(p);
    case FieldWidth::kU8:
      return p[0];
    case FieldWidth::kU16:
      return le_u16(p);
    case FieldWidth::kI16:
      return le_i16(p);
    default:
      return 0;
  }
}

unsigned char* cache_records() { return reinterpret_cast<unsigned char*>(pToolMngTable + 1); }

void cache_free() {
  if (pToolMngTable != nullptr) f_free(pToolMngTable);
  pToolMngTable = nullptr;
}

// Bytes of the data word of a wrtool record for an item.
int item_width(std::int32_t item) {
  if (item == 5 || item == 6 || item == 19 || item == 79 || item == 80) return 1;
  if (item == 7 || item == 8 || item == 9 || (item >= 12 && item <= 18)) return 2;
  return 4;
}

// A nonzero code of a tool function: the flag, and the trace unless busy.
int tool_code(int code, const char* name, int n, const std::int32_t* values) {
  if (code != 0) {
    char call[kErrBoxLineSize];
    func_args_join(name, n, values, call, sizeof call);
    qvfunc_fail_box(call, code);
  }
  return code;
}

// Reads the block into the cache (under the semaphore): the code.
int fetch_locked(std::int32_t first, std::int32_t count, std::int32_t path) {
  if (count <= 0 || count > kToolCountMax) return kToolCountBad;
  std::int16_t first16 = 0;
  if (!checked_narrow(first, &first16)) return kToolNumberCode;
  if (pToolMngTable != nullptr && pToolMngTable->asked != count) cache_free();
  if (pToolMngTable == nullptr) {
    pToolMngTable = static_cast<ToolMngCache*>(
        heap_malloc(static_cast<std::size_t>(count) * kToolRecordSize + kToolCacheHeader));
    if (pToolMngTable == nullptr) return kToolNoMemory;
  }
  const CncPathScope scope(path);
  if (scope.code() != 0) return scope.code();
  std::int16_t n = static_cast<std::int16_t>(count);
  const int rc = f_cnc_rdtool_f2(first16, &n, cache_records());
  if (rc == 0) {
    pToolMngTable->first = first16;
    pToolMngTable->asked = static_cast<std::int16_t>(count);
    // Never more records than the cache holds.
    pToolMngTable->read = n < 0 ? 0 : n > count ? static_cast<std::int16_t>(count) : n;
    pToolMngTable->unused = 0;
  }
  return rc;
}

}  // namespace

// ---- bodies ---------------------------------------------------------------------------------

int fetchtool(std::int32_t first, std::int32_t count, std::int32_t path) {
  f_os_wait_sem(kToolCacheSemaphore, 0);
  const int code = static_cast<std::int16_t>(fetch_locked(first, count, path));
  if (code != 0) cache_free();
  f_os_sign_sem(kToolCacheSemaphore);
  const std::int32_t values[2] = {first, count};
  return tool_code(code, "fetchtool", 2, values);
}

std::int32_t rdtool(std::int32_t tool, std::int32_t selector) {
  f_os_wait_sem(kToolCacheSemaphore, 0);
  std::int32_t value = 0;
  const ToolMngCache* c = pToolMngTable;
  if (c != nullptr && tool >= c->first && tool <= c->first + c->read - 1) {
    value = field_value(
        cache_records() + static_cast<std::size_t>(tool - c->first) * kToolRecordSize, selector);
  }
  f_os_sign_sem(kToolCacheSemaphore);
  return value;
}

void unfetchtool() {
  f_os_wait_sem(kToolCacheSemaphore, 0);
  cache_free();
  f_os_sign_sem(kToolCacheSemaphore);
}

int wrtool(std::int32_t tool, std::int32_t item, std::int32_t value, std::int32_t path) {
  unsigned char rec[8] = {};
  le_put_u16(rec, static_cast<std::uint16_t>(item));
  // The value in the item's width, little-endian from the data word.
  le_put_bytes(rec + 4, static_cast<std::uint32_t>(value), item_width(item));
  // The tool and the item go into 16-bit fields: one that does not fit is
  // refused, never written to another tool or item.
  std::int16_t tool16 = 0;
  const bool known = checked_narrow(tool, &tool16) && fits<std::int16_t>(item);
  const CncPathScope scope(path);
  int rc = known ? scope.code() : kToolNumberCode;
  if (rc == 0) {
    rc = static_cast<std::int16_t>(
        cnc_busy_retry([&] { return static_cast<int>(f_cnc_wrtool2(tool16, rec)); }));
  }
  const std::int32_t values[3] = {tool, item, value};
  tool_code(rc, "wrtool", 3, values);
  return rc;
}

int deltool(std::int32_t a, std::int32_t b, std::int32_t path) {
  std::int16_t first = 0;
  std::int16_t count = 0;
  const bool known = checked_narrow(a, &first) && checked_narrow(b, &count);
  const CncPathScope scope(path);
  int rc = known ? scope.code() : kToolNumberCode;
  if (rc == 0) {
    rc = static_cast<std::int16_t>(cnc_busy_retry([&] {
      std::int16_t n = count;
      return static_cast<int>(f_cnc_deltool(first, &n));
    }));
  }
  const std::int32_t values[2] = {a, b};
  tool_code(rc, "deltool", 2, values);
  return rc;
}

// ---- rows -----------------------------------------------------------------------------------

QvResult qv_fetchtool(void* args, int) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  QvResult r;
  r.value = fetchtool(a->arg[0], a->arg[1], a->arg[2]);
  return r;
}

QvResult qv_rdtool(void* args, int) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  QvResult r;
  r.value = rdtool(a->arg[0], a->arg[1]);
  return r;
}

QvResult qv_unfetchtool(void*, int) {
  unfetchtool();
  return QvResult{};
}

QvResult qv_wrtool(void* args, int) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  QvResult r;
  r.value = wrtool(a->arg[0], a->arg[1], a->arg[2], a->arg[3]);
  return r;
}

QvResult qv_deltool(void* args, int) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  QvResult r;
  r.value = deltool(a->arg[0], a->arg[1], a->arg[2]);
  return r;
}

void tool_cache_reset() { cache_free(); }
