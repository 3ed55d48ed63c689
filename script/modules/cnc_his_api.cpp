// cnc_his_api.cpp - the script module WrpCncHisApi: the CNC's operation
// history, alarm history and operator-message history.

#include <algorithm>
#include <iterator>

#include "base/numbers.h"
#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

constexpr std::int16_t kLength = 2;  // EW_LENGTH: more than 32 records asked
constexpr std::uint32_t kMaxSpan = 31;
constexpr std::size_t kHead = 4;
constexpr std::size_t kAlarmRecord = 88;
constexpr std::size_t kAlarmTextAt = 24;
constexpr std::size_t kAlarmText = 64;
constexpr std::size_t kMessageRecord = 272;
constexpr std::size_t kMessageTextAt = 16;
constexpr std::size_t kMessageText = 256;
constexpr std::uint32_t kMessageChunk = 11;

mrb_value cnc_stopophis(mrb_state* mrb, mrb_value) {
  const std::int16_t ret = f_cnc_stopophis();
  wrp::record(mrb, cnc_stopophis, ret);
  return fix(ret);
}

mrb_value cnc_startophis(mrb_state* mrb, mrb_value) {
  const std::int16_t ret = f_cnc_startophis();
  wrp::record(mrb, cnc_startophis, ret);
  return fix(ret);
}

// [ret, count] of a count reader; the count is 0 when the call fails.
mrb_value count_result(mrb_state* mrb, mrb_func_t method, std::int16_t (*call)(std::uint16_t*)) {
  std::uint16_t count = 0;
  const std::int16_t ret = call(&count);
  wrp::record(mrb, method, ret);
  return array_of(mrb, {fix(ret), fix(ret == 0 ? count : 0)});
}

mrb_value cnc_rdophisno(mrb_state* mrb, mrb_value) {
  return count_result(mrb, cnc_rdophisno, f_cnc_rdophisno);
}

mrb_value cnc_clearophis(mrb_state* mrb, mrb_value) {
  mrb_int kind = 0;
  mrb_get_args(mrb, "i", &kind);
  const std::int16_t ret = fits<std::int16_t>(kind)
                               ? f_cnc_clearophis(static_cast<std::int16_t>(kind))
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_clearophis, ret);
  return fix(ret);
}

mrb_value cnc_rdalmhisno(mrb_state* mrb, mrb_value) {
  return count_result(mrb, cnc_rdalmhisno, f_cnc_rdalmhisno);
}

mrb_value cnc_rdalmhisno3(mrb_state* mrb, mrb_value) {
  return count_result(mrb, cnc_rdalmhisno3, f_cnc_rdalmhisno3);
}

mrb_value cnc_rdomhisno(mrb_state* mrb, mrb_value) {
  return count_result(mrb, cnc_rdomhisno, f_cnc_rdomhisno);
}

// The number of records first..last: false when last lies before first,
// more than 32 records on, or past the 32-bit range.
bool record_count(mrb_int first, mrb_int last, std::uint32_t* n) {
  mrb_int span = 0;
  if (!checked_sub(last, first, &span) || span < 0 || static_cast<std::uint32_t>(span) > kMaxSpan) {
    return false;
  }
  *n = static_cast<std::uint32_t>(span) + 1u;
  return true;
}

// The failure of a history read refused before the call: [code, 0], recorded
// for the method.
mrb_value refused_read(mrb_state* mrb, mrb_func_t method, std::int16_t code) {
  wrp::record(mrb, method, code);
  return array_of(mrb, {fix(code), fix(0)});
}

// A zeroed block of the mruby allocator, freed on every way out.
wrp::Block zeroed(mrb_state* mrb, std::size_t n) {
  wrp::Block b(static_cast<unsigned char*>(mrb_malloc(mrb, n)), wrp::MrbFree{mrb});
  std::memset(b.get(), 0, n);
  return b;
}

// A record's text: its bytes up to the length value, cut at the text field
// and at a zero byte.
mrb_value record_text(mrb_state* mrb, const unsigned char* text, std::int32_t length,
                      std::size_t field) {
  const std::size_t n = static_cast<std::size_t>(std::clamp<std::int32_t>(length, 0, static_cast<std::int32_t>(field)));
  return wrp::text_value(mrb, reinterpret_cast<const char*>(text), n);
}

mrb_value cnc_rdalmhistry4(mrb_state* mrb, mrb_value) {
  mrb_int first = 0;
  mrb_int last = 0;
  mrb_get_args(mrb, "ii", &first, &last);
  // The record numbers go into unsigned 16-bit fields: one past them names
  // no record, whatever range it would make with the other.
  if (!fits<std::uint16_t>(first, last)) return refused_read(mrb, cnc_rdalmhistry4, wrp::kNoSuchNumber);
  std::uint32_t n = 0;
  if (!record_count(first, last, &n)) return array_of(mrb, {fix(kLength), fix(0)});
  const std::size_t size = n * kAlarmRecord + kHead;
  const wrp::Block buffer = zeroed(mrb, size);
  const std::int16_t ret =
      f_cnc_rdalmhistry4(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last),
                         static_cast<std::uint16_t>(size), buffer.get());
  if (ret != 0) {
    wrp::record(mrb, cnc_rdalmhistry4, ret);
    return array_of(mrb, {fix(ret), fix(0)});
  }
  const unsigned char* b = buffer.get();
  const mrb_value records = mrb_ary_new_capa(mrb, static_cast<mrb_int>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char* rec = b + kHead + i * kAlarmRecord;
    mrb_value values[12];
    for (int v = 0; v < 11; ++v) values[v] = fix(le_i16(rec + 2 * v));
    values[11] = record_text(mrb, rec + kAlarmTextAt, le_i16(rec + 18), kAlarmText);
    mrb_ary_push(mrb, records, mrb_ary_new_from_values(mrb, 12, values));
  }
  return array_of(mrb, {fix(0), array_of(mrb, {fix(le_u16(b)), fix(le_u16(b + 2)), records})});
}

mrb_value cnc_rdomhistry2(mrb_state* mrb, mrb_value) {
  mrb_int first = 0;
  mrb_int last = 0;
  mrb_get_args(mrb, "ii", &first, &last);
  // The record numbers go into unsigned 16-bit fields: one past them names
  // no record, whatever range it would make with the other.
  if (!fits<std::uint16_t>(first, last)) return refused_read(mrb, cnc_rdomhistry2, wrp::kNoSuchNumber);
  std::uint32_t n = 0;
  if (!record_count(first, last, &n)) return array_of(mrb, {fix(kLength), fix(0)});
  const mrb_value list = mrb_ary_new_capa(mrb, static_cast<mrb_int>(n));
  std::uint16_t first_number = 0;
  std::uint16_t last_number = 0;
  for (std::uint32_t done = 0; done < n;) {
    const std::uint32_t k = std::min(n - done, kMessageChunk);
    const std::size_t size = k * kMessageRecord + kHead;
    const wrp::Block buffer = zeroed(mrb, size);
    const std::int32_t from = first + static_cast<std::int32_t>(done);  // done < n, 32 at most
    const std::int16_t ret =
        f_cnc_rdomhistry2(static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(from + static_cast<std::int32_t>(k) - 1),
                          static_cast<std::uint16_t>(size), buffer.get());
    if (ret != 0) {
      wrp::record(mrb, cnc_rdomhistry2, ret);
      return array_of(mrb, {fix(ret), fix(0)});
    }
    const unsigned char* b = buffer.get();
    if (done == 0) first_number = le_u16(b);
    last_number = le_u16(b + 2);
    // As many records as the buffer's numbers say, never more than it holds.
    const std::int32_t given = static_cast<std::int32_t>(le_u16(b + 2)) - le_u16(b) + 1;
    const std::uint32_t records = given < 0 ? 0 : std::min<std::uint32_t>(static_cast<std::uint32_t>(given), k);
    for (std::uint32_t i = 0; i < records; ++i) {
      const unsigned char* rec = b + kHead + i * kMessageRecord;
      mrb_value values[9];
      for (int v = 0; v < 8; ++v) values[v] = fix(le_i16(rec + 2 * v));
      values[8] = wrp::text_value(mrb, reinterpret_cast<const char*>(rec + kMessageTextAt), kMessageText);
      mrb_ary_push(mrb, list, mrb_ary_new_from_values(mrb, 9, values));
    }
    done += k;
  }
  return array_of(mrb, {fix(0), array_of(mrb, {fix(first_number), fix(last_number), list})});
}

constexpr ScriptMethodRow kRows[] = {
    {"cnc_stopophis", cnc_stopophis, MRB_ARGS_NONE()},
    {"cnc_startophis", cnc_startophis, MRB_ARGS_NONE()},
    {"cnc_rdophisno", cnc_rdophisno, MRB_ARGS_ANY()},
    {"cnc_clearophis", cnc_clearophis, MRB_ARGS_ANY()},
    {"cnc_rdalmhisno", cnc_rdalmhisno, MRB_ARGS_ANY()},
    {"cnc_rdalmhisno3", cnc_rdalmhisno3, MRB_ARGS_ANY()},
    {"cnc_rdomhisno", cnc_rdomhisno, MRB_ARGS_ANY()},
    {"cnc_rdalmhistry4", cnc_rdalmhistry4, MRB_ARGS_ANY()},
    {"cnc_rdomhistry2", cnc_rdomhistry2, MRB_ARGS_ANY()},
    {nullptr, nullptr, MRB_ARGS_NONE()},
};

constexpr ScriptApiNumberRow kNumbers[] = {
    {cnc_stopophis, 294},   {cnc_startophis, 295},  {cnc_rdophisno, 296},
    {cnc_clearophis, 297},  {cnc_rdalmhisno, 298},  {cnc_rdalmhisno3, 299},
    {cnc_rdomhisno, 300},   {cnc_rdalmhistry4, 469}, {cnc_rdomhistry2, 470},
};

}  // namespace

const wrp::ModuleTable& wrp_cnc_his_api_table() {
  static const wrp::ModuleTable table{"WrpCncHisApi", kRows, kNumbers};
  return table;
}
