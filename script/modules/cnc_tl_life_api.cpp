// cnc_tl_life_api.cpp - the script module WrpCncTlLifeApi: the tool life
// group in use, the most groups and tools, the tool numbers and data of a
// range of groups, life counters, the tool data of one group's tool, group
// information writes and group deletion.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

constexpr int kRangeHead = 8;
constexpr std::int16_t kNoBuffer = 2;
constexpr std::int16_t kEmptyRange = 3;

// The range buffer of the groups first..last: the group count as a 16-bit
// value and the buffer size, 0 when the count is below 1 or the size does
// not fit its 16-bit field. Groups that do not fit their 16-bit fields
// make no range (numbers false): the method refuses them with code 3.
struct Range {
  bool numbers = false;
  std::int16_t count = 0;
  std::int16_t size = 0;
  Range(mrb_int first, mrb_int last, int entry) {
    numbers = fits<std::int16_t>(first, last);
    if (!numbers) return;
    count = static_cast<std::int16_t>(static_cast<std::int16_t>(last) -
                                      static_cast<std::int16_t>(first) + 1);
    const std::int32_t bytes = kRangeHead + static_cast<std::int32_t>(count) * entry;
    if (count >= 1 && bytes <= INT16_MAX) size = static_cast<std::int16_t>(bytes);
  }
};

mrb_value cnc_rdusegrpid(mrb_state* mrb, mrb_value) {
  unsigned char rec[16] = {};
  const std::int16_t ret = f_cnc_rdusegrpid(rec);
  wrp::record(mrb, cnc_rdusegrpid, ret);
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(le_i32(rec + 4)), fix(le_i32(rec + 8)),
                                                 fix(le_i32(rec + 12))})});
}

template <std::int16_t (*Call)(void*)>
mrb_value read_limit(mrb_state* mrb, mrb_func_t self_fn) {
  unsigned char rec[6] = {};
  const std::int16_t ret = Call(rec);
  wrp::record(mrb, self_fn, ret);
  return array_of(mrb, {fix(ret), fix(le_i16(rec + 4))});
}

mrb_value cnc_rdmaxgrp(mrb_state* mrb, mrb_value) { return read_limit<f_cnc_rdmaxgrp>(mrb, cnc_rdmaxgrp); }
mrb_value cnc_rdmaxtool(mrb_state* mrb, mrb_value) { return read_limit<f_cnc_rdmaxtool>(mrb, cnc_rdmaxtool); }

// The zeroed entries a failed range read of count groups builds: no more
// than the most groups the CNC reports, since no successful read gives more
// (none when that read fails too), so a large range asked of a CNC that
// refuses it builds no more than a real answer could hold.
int failed_range_entries(int count) {
  unsigned char rec[6] = {};
  const int most = f_cnc_rdmaxgrp(rec) == 0 ? le_i16(rec + 4) : 0;
  return wrp::listed_records(-1, count, count, most);
}

// A range read: the platform fills the head and count entries of `entry`
// bytes, each read by `read`. Without a buffer the platform gets length 0
// and a zeroed head, and no entry is built.
template <std::int16_t (*Call)(std::int16_t, std::int16_t, std::int16_t, void*), typename Read>
mrb_value read_range(mrb_state* mrb, mrb_func_t self_fn, int entry, Read read) {
  mrb_int first = 0;
  mrb_int last = 0;
  mrb_get_args(mrb, "ii", &first, &last);
  const Range range(first, last, entry);
  if (!range.numbers) {
    wrp::record(mrb, self_fn, wrp::kNoSuchNumber);
    return array_of(mrb,
                    {fix(wrp::kNoSuchNumber), array_of(mrb, {fix(0), fix(0), mrb_ary_new(mrb)})});
  }
  unsigned char head[kRangeHead] = {};
  const wrp::Block block = wrp::api_block(mrb, range.size);
  unsigned char* buffer = block ? block.get() : head;
  const std::int16_t ret = Call(static_cast<std::int16_t>(first), static_cast<std::int16_t>(last),
                                block ? range.size : std::int16_t{0}, buffer);
  wrp::record(mrb, self_fn, ret);
  const int entries = !block ? 0 : ret == 0 ? range.count : failed_range_entries(range.count);
  const mrb_value list = mrb_ary_new_capa(mrb, entries);
  for (int k = 0; k < entries; ++k) mrb_ary_push(mrb, list, read(mrb, buffer + kRangeHead + k * entry));
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(le_i16(buffer)), fix(le_i16(buffer + 4)), list})});
}

mrb_value cnc_rdusetlno(mrb_state* mrb, mrb_value) {
  return read_range<f_cnc_rdusetlno>(mrb, cnc_rdusetlno, 4,
                                     [](mrb_state*, const unsigned char* e) { return fix(le_i32(e)); });
}

mrb_value cnc_rdtoolrng(mrb_state* mrb, mrb_value) {
  return read_range<f_cnc_rdtoolrng>(mrb, cnc_rdtoolrng, 12, [](mrb_state* m, const unsigned char* e) {
    return array_of(m, {fix(le_i32(e)), fix(le_i32(e + 4)), fix(le_i32(e + 8))});
  });
}

// A range write: entries k = 0 .. min(count, list length) - 1 filled by
// `fill` from element k; an empty range of a group information write and a
// missing buffer are refused with their codes, without a call.
template <std::int16_t (*Call)(std::int16_t, const void*), typename Fill>
mrb_value write_range(mrb_state* mrb, mrb_func_t self_fn, int entry, bool group_info, Fill fill) {
  mrb_int first = 0;
  mrb_int last = 0;
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "iiA", &first, &last, &list);
  const Range range(first, last, entry);
  if (!range.numbers) {
    wrp::record(mrb, self_fn, wrp::kNoSuchNumber);
    return fix(wrp::kNoSuchNumber);
  }
  if (group_info && range.count <= 0) {
    wrp::record(mrb, self_fn, kEmptyRange);
    return fix(kEmptyRange);
  }
  const wrp::Block block = wrp::api_block(mrb, range.size);
  if (!block) {
    const std::int16_t code = group_info ? kNoBuffer : kEmptyRange;
    wrp::record(mrb, self_fn, code);
    return fix(code);
  }
  // Both numbers fit 16 bits (range.numbers).
  le_put_i16(block.get(), static_cast<std::int16_t>(first));
  le_put_i16(block.get() + 4, static_cast<std::int16_t>(last));
  const mrb_int filled = std::min<mrb_int>(range.count, RARRAY_LEN(list));
  for (mrb_int k = 0; k < filled; ++k) fill(mrb, mrb_ary_ref(mrb, list, k), block.get() + kRangeHead + k * entry);
  const std::int16_t ret = Call(range.size, block.get());
  wrp::record(mrb, self_fn, ret);
  return fix(ret);
}

void put_value(mrb_state* mrb, mrb_value v, unsigned char* e) {
  le_put_i32(e, wrp::to_i32(mrb, v));
}

mrb_value cnc_wrcountr(mrb_state* mrb, mrb_value) {
  return write_range<f_cnc_wrcountr>(mrb, cnc_wrcountr, 12, false,
                                     [](mrb_state* m, mrb_value v, unsigned char* e) { put_value(m, v, e + 8); });
}

mrb_value cnc_wrgrpinfo(mrb_state* mrb, mrb_value) {
  return write_range<f_cnc_wrgrpinfo>(mrb, cnc_wrgrpinfo, 16, true, [](mrb_state* m, mrb_value v, unsigned char* e) {
    const mrb_value values = mrb_ensure_array_type(m, v);
    for (int i = 0; i < 3; ++i) le_put_i32(e + 4 + 4 * i, wrp::int_at(m, values, i));
  });
}

mrb_value cnc_wrgrpinfo2(mrb_state* mrb, mrb_value) {
  return write_range<f_cnc_wrgrpinfo2>(mrb, cnc_wrgrpinfo2, 4, true, put_value);
}

mrb_value cnc_wrgrpinfo3(mrb_state* mrb, mrb_value) {
  return write_range<f_cnc_wrgrpinfo3>(mrb, cnc_wrgrpinfo3, 4, true, put_value);
}

// The tool data of a group's tool order: the record of N bytes read back
// by `build`.
template <std::int16_t (*Call)(std::int16_t, std::int16_t, void*), std::size_t N>
mrb_value read_tool_data(mrb_state* mrb, mrb_func_t self_fn, mrb_value (*build)(mrb_state*, const unsigned char*)) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "ii", &a, &b);
  unsigned char rec[N] = {};
  const std::int16_t ret = fits<std::int16_t>(a, b) ? Call(static_cast<std::int16_t>(a),
                                                           static_cast<std::int16_t>(b), rec)
                                                    : wrp::kNoSuchNumber;
  wrp::record(mrb, self_fn, ret);
  return array_of(mrb, {fix(ret), build(mrb, rec)});
}

mrb_value cnc_rd1tlifedat2(mrb_state* mrb, mrb_value) {
  return read_tool_data<f_cnc_rd1tlifedat2, 24>(mrb, cnc_rd1tlifedat2, [](mrb_state* m, const unsigned char* r) {
    return array_of(m, {fix(le_i16(r)), fix(le_i32(r + 8)), fix(le_i32(r + 12)),
                        fix(le_i32(r + 16)), fix(le_i32(r + 20))});
  });
}

mrb_value cnc_rd2tlifedata(mrb_state* mrb, mrb_value) {
  return read_tool_data<f_cnc_rd2tlifedata, 20>(mrb, cnc_rd2tlifedata, [](mrb_state* m, const unsigned char* r) {
    return array_of(m, {fix(le_i16(r)), fix(le_i16(r + 2)), fix(le_i32(r + 4)),
                        fix(le_i32(r + 8)), fix(le_i32(r + 12)), fix(le_i32(r + 16))});
  });
}

// The six integer arguments of a life data write.
struct Six {
  mrb_int v[6] = {};
  explicit Six(mrb_state* mrb) { mrb_get_args(mrb, "iiiiii", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]); }
  std::int32_t operator[](int i) const { return static_cast<std::int32_t>(v[i]); }
};

mrb_value cnc_wr1tlifedat2(mrb_state* mrb, mrb_value) {
  const Six a(mrb);
  unsigned char rec[24] = {};
  // A group number past 16 bits is refused below, before the write.
  le_put_i16(rec, static_cast<std::int16_t>(a[0]));
  for (int i = 1; i < 6; ++i) le_put_i32(rec + 4 * i, a[i]);
  const std::int16_t ret = fits<std::int16_t>(a[0]) ? f_cnc_wr1tlifedat2(rec) : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_wr1tlifedat2, ret);
  return fix(ret);
}

mrb_value cnc_wr2tlifedata(mrb_state* mrb, mrb_value) {
  const Six a(mrb);
  unsigned char rec[20] = {};
  // A group or tool number past 16 bits is refused below, before the write.
  le_put_i16(rec, static_cast<std::int16_t>(a[0]));
  le_put_i16(rec + 2, static_cast<std::int16_t>(a[1]));
  for (int i = 2; i < 6; ++i) le_put_i32(rec + 4 * (i - 1), a[i]);
  const std::int16_t ret =
      fits<std::int16_t>(a[0], a[1]) ? f_cnc_wr2tlifedata(rec) : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_wr2tlifedata, ret);
  return fix(ret);
}

mrb_value cnc_deltlifegrp(mrb_state* mrb, mrb_value) {
  mrb_int group = 0;
  mrb_get_args(mrb, "i", &group);
  const std::int16_t ret = fits<std::int16_t>(group)
                               ? f_cnc_deltlifegrp(static_cast<std::int16_t>(group))
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_deltlifegrp, ret);
  return fix(ret);
}

constexpr ScriptMethodRow kRows[] = {
    {"cnc_rdusegrpid", cnc_rdusegrpid, MRB_ARGS_NONE()},
    {"cnc_rdmaxgrp", cnc_rdmaxgrp, MRB_ARGS_NONE()},
    {"cnc_rdmaxtool", cnc_rdmaxtool, MRB_ARGS_NONE()},
    {"cnc_rdusetlno", cnc_rdusetlno, MRB_ARGS_ANY()},
    {"cnc_rdtoolrng", cnc_rdtoolrng, MRB_ARGS_ANY()},
    {"cnc_wrcountr", cnc_wrcountr, MRB_ARGS_ANY()},
    {"cnc_rd1tlifedat2", cnc_rd1tlifedat2, MRB_ARGS_ANY()},
    {"cnc_rd2tlifedata", cnc_rd2tlifedata, MRB_ARGS_ANY()},
    {"cnc_wr1tlifedat2", cnc_wr1tlifedat2, MRB_ARGS_ANY()},
    {"cnc_wr2tlifedata", cnc_wr2tlifedata, MRB_ARGS_ANY()},
    {"cnc_wrgrpinfo", cnc_wrgrpinfo, MRB_ARGS_ANY()},
    {"cnc_wrgrpinfo2", cnc_wrgrpinfo2, MRB_ARGS_ANY()},
    {"cnc_wrgrpinfo3", cnc_wrgrpinfo3, MRB_ARGS_ANY()},
    {"cnc_deltlifegrp", cnc_deltlifegrp, MRB_ARGS_ANY()},
    {nullptr, nullptr, MRB_ARGS_NONE()},
};
static_assert(std::size(kRows) == 15);

constexpr ScriptApiNumberRow kNumbers[] = {
    {cnc_rdtoolrng, 252},    {cnc_wrcountr, 253},     {cnc_rdusegrpid, 255},   {cnc_rdmaxgrp, 256},
    {cnc_rdmaxtool, 257},    {cnc_rdusetlno, 258},    {cnc_rd1tlifedat2, 259}, {cnc_rd2tlifedata, 260},
    {cnc_wr1tlifedat2, 261}, {cnc_wr2tlifedata, 262}, {cnc_wrgrpinfo, 263},    {cnc_wrgrpinfo2, 264},
    {cnc_wrgrpinfo3, 265},   {cnc_deltlifegrp, 266},
};

}  // namespace

const wrp::ModuleTable& wrp_cnc_tl_life_api_table() {
  static const wrp::ModuleTable table{"WrpCncTlLifeApi", kRows, kNumbers};
  return table;
}
