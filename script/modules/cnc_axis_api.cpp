// cnc_axis_api.cpp - the script module WrpCncAxisApi: the dynamic status
// block with the four position sets, relative positions, extended axis
// names, axis data by class and type, and the five-axis manual data, overlap
// and clear calls.

#include <algorithm>
#include <iterator>

#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

// The most axes of a path and spindles the CNC has: what one read returns at
// most.
constexpr int kAxes = 32;
// The limit for cnc_exaxisname2 when its first argument is 1; for other values the limit is kAxes.
constexpr int kSpindles = 8;
// Bytes before the first position in the dynamic block: the last header field read starts at
// offset 24 and ends at 28.
constexpr int kDynamicHead = 28;
constexpr int kPositionSets = 4;
// A 4-byte head and 32 positions of 4 bytes, 4 + 4 * 32 = 132; kRelposOne is the same head with a
// single position, 4 + 4 = 8.
constexpr int kRelposBlock = 132;
constexpr int kRelposOne = 8;
constexpr int kNameSlot = 4;
constexpr int kTypeSlots = 4;
// The stride between entries of the axis data. The fields read from an entry end at offset 14, so
// the last two bytes are skipped.
constexpr int kAxisEntry = 16;
constexpr int kManualBlock = 56;
// Three 16-bit values at offsets 0, 2 and 4 and the eleven 32-bit values at the offsets in
// kManualLongs. Offsets 6 and 28 are not delivered to the script, which is why the list jumps from
// 24 to 32.
constexpr int kManualLongs[] = {8, 12, 16, 20, 24, 32, 36, 40, 44, 48, 52};

// Turns n consecutive little-endian 32-bit values into an Array. The caller guarantees 4 * n
// readable bytes at the pointer; n = 0 reads nothing and gives an empty Array.
mrb_value longs_at(mrb_state* mrb, const unsigned char* at, int n) {
  const mrb_value list = mrb_ary_new_capa(mrb, n);
  for (int i = 0; i < n; ++i) mrb_ary_push(mrb, list, fix(le_i32(at + 4 * i)));
  return list;
}

mrb_value cnc_rddynamic(mrb_state* mrb, mrb_value) {
  mrb_int axis = 0;
  mrb_get_args(mrb, "i", &axis);
  // Tested before the cast, because a cut value could name another axis: 65537 would become 1. The
  // refusal is recorded like a result of the platform and comes with an empty data Array.
  if (!fits<std::int16_t>(axis)) {
    wrp::record(mrb, cnc_rddynamic, wrp::kNoSuchNumber);
    return array_of(mrb, {fix(wrp::kNoSuchNumber), mrb_ary_new(mrb)});
  }
  const std::int16_t axis16 = static_cast<std::int16_t>(axis);
  // Axis -1 asks for all axes and reserves room for 32 positions per set; another number gets room
  // for one. The block is then 28 + 4 * 4 * 32 = 540 bytes or 28 + 4 * 4 * 1 = 44 bytes, and this
  // size is also what the platform is told.
  const int n = axis16 == -1 ? kAxes : 1;
  const int size = kDynamicHead + 4 * kPositionSets * n;
  const wrp::Block block = wrp::api_block(mrb, size);
  const unsigned char* b = block.get();
  const std::int16_t ret = f_cnc_rddynamic(axis16, static_cast<std::int16_t>(size), block.get());
  wrp::record(mrb, cnc_rddynamic, ret);
  const mrb_value data = mrb_ary_new(mrb);
  // The fields are read only after success, so a failed call gives an empty Array. On success it
  // holds eight elements: two 16-bit values, five 32-bit values and the Array of the four position
  // sets.
  if (ret == 0) {
    mrb_ary_push(mrb, data, fix(le_i16(b + 2)));
    mrb_ary_push(mrb, data, fix(le_i16(b + 4)));
    for (int i = 0; i < 5; ++i) mrb_ary_push(mrb, data, fix(le_i32(b + 8 + 4 * i)));
    const mrb_value sets = mrb_ary_new_capa(mrb, kPositionSets);
    for (int set = 0; set < kPositionSets; ++set) {
      // The sets lie one after the other, each 4 * n bytes long. For one axis they start at 28,
      // 32, 36 and 40, for all axes at 28, 156, 284 and 412, so n must be the same value the block
      // size was computed from.
      mrb_ary_push(mrb, sets, longs_at(mrb, b + kDynamicHead + 4 * n * set, n));
    }
    mrb_ary_push(mrb, data, sets);
  }
  return array_of(mrb, {fix(ret), data});
}

// The argument [axis, [values]]: values past the block's 32 are ignored.
mrb_value cnc_wrrelpos(mrb_state* mrb, mrb_value) {
  mrb_value arg = mrb_nil_value();
  mrb_get_args(mrb, "A", &arg);
  const std::int32_t axis = wrp::to_i32(mrb, mrb_ary_ref(mrb, arg, 0));
  const mrb_value values = mrb_ensure_array_type(mrb, mrb_ary_ref(mrb, arg, 1));
  unsigned char block[kRelposBlock] = {};
  // An axis past 16 bits is refused below, before the write.
  le_put_i16(block + 2, static_cast<std::int16_t>(axis));
  const mrb_int given = std::min<mrb_int>(RARRAY_LEN(values), kAxes);
  // The block starts zeroed, so positions the script leaves out stay 0. With axis -1 the full 132
  // bytes are passed on whatever the number of values given; with a single axis only the first
  // value lies inside the 8 bytes.
  for (mrb_int i = 0; i < given; ++i) {
    le_put_i32(block + 4 + 4 * i, wrp::to_i32(mrb, mrb_ary_ref(mrb, values, i)));
  }
  const std::int16_t ret =
      fits<std::int16_t>(axis)
          ? f_cnc_wrrelpos(static_cast<std::int16_t>(axis == -1 ? kRelposBlock : kRelposOne), block)
          : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_wrrelpos, ret);
  return fix(ret);
}

// Names the platform delivered: as many as the count says and the buffer
// holds, each cut at its 4-byte slot.
mrb_value cnc_exaxisname2(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_int count = 0;
  mrb_get_args(mrb, "iii", &a, &b, &count);
  if (!fits<std::int16_t>(a, b, count)) {
    wrp::record(mrb, cnc_exaxisname2, wrp::kNoSuchNumber);
    return array_of(mrb, {fix(wrp::kNoSuchNumber), fix(0), mrb_ary_new(mrb)});
  }
  // The count sets both the buffer size, 4 bytes per name, and the number the platform is told.
  // Without a buffer the offered count falls to 0, so the two always agree.
  const std::int16_t asked = static_cast<std::int16_t>(count);
  const wrp::Block buffer = wrp::api_block(mrb, std::int64_t{asked} * kNameSlot);
  const std::int16_t offered = buffer ? asked : 0;
  // A separate copy, because the platform overwrites it with its own count, while offered must
  // keep the original for the limit in wrp::listed_records.
  std::int16_t word = offered;
  const std::int16_t ret = f_cnc_exaxisname2(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                             &word, reinterpret_cast<char*>(buffer.get()));
  wrp::record(mrb, cnc_exaxisname2, ret);
  const int names = wrp::listed_records(ret, word, offered, a == 1 ? kSpindles : kAxes);
  const mrb_value list = mrb_ary_new_capa(mrb, names);
  for (int i = 0; i < names; ++i) {
    mrb_ary_push(mrb, list, wrp::text_value(mrb, reinterpret_cast<const char*>(buffer.get()) + kNameSlot * i,
                                            kNameSlot));
  }
  return array_of(mrb, {fix(ret), fix(names), list});
}

// A class, type or count past its 16-bit field is refused with the number
// code; the type count is held to the four slots of the type list, and the
// axis count read back to the axes the buffer was made for.
mrb_value cnc_rdaxisdata(mrb_state* mrb, mrb_value) {
  mrb_int cls = 0;
  mrb_value types = mrb_nil_value();
  mrb_int type_count = 0;
  mrb_int axis_count = 0;
  mrb_get_args(mrb, "iAii", &cls, &types, &type_count, &axis_count);
  std::int16_t list[kTypeSlots] = {};
  // Starts the check of all 16-bit arguments; the loop below adds the four type slots. Every slot
  // is checked, even those past type_count, so an oversized fourth type refuses the call although
  // only one type is asked for.
  bool numbers = fits<std::int16_t>(cls, type_count, axis_count);
  for (int i = 0; i < kTypeSlots; ++i) {
    const std::int32_t type = wrp::int_at(mrb, types, i);
    numbers = numbers && fits<std::int16_t>(type);
    list[i] = static_cast<std::int16_t>(type);
  }
  if (!numbers) {
    wrp::record(mrb, cnc_rdaxisdata, wrp::kNoSuchNumber);
    return array_of(mrb, {fix(wrp::kNoSuchNumber), fix(0), mrb_ary_new(mrb)});
  }
  // Larger type counts are held to 4, the length of list, since the platform reads that many types
  // from it. The lower bound changes nothing here, as the count has already passed the 16-bit
  // check.
  std::int16_t tcount = static_cast<std::int16_t>(std::clamp<mrb_int>(type_count, INT16_MIN, kTypeSlots));
  std::int16_t axes = static_cast<std::int16_t>(axis_count);
  const wrp::Block buffer = wrp::api_block(mrb, std::int64_t{axes} * tcount * kAxisEntry);
  // Two negative counts multiply to a positive size, -2 * -3 * 16 = 96, and could yield a buffer
  // for a request that makes no sense. Both counts are set to 0 in that case and when there is no
  // buffer, so that no room is offered.
  if (!buffer || (tcount < 0 && axes < 0)) {
    tcount = 0;
    axes = 0;
  }
  const std::int16_t offered = axes;
  const std::int16_t ret = f_cnc_rdaxisdata(static_cast<std::int16_t>(cls), list, tcount, &axes, buffer.get());
  wrp::record(mrb, cnc_rdaxisdata, ret);
  const int listed = wrp::listed_records(ret, axes, offered, kAxes);
  // One entry per axis and type: 3 axes with 2 types give 6 entries, returned as one flat Array.
  // The second element of the result is the number of axes, not of entries.
  const int entries = listed * tcount;
  const mrb_value out = mrb_ary_new_capa(mrb, entries);
  for (int i = 0; i < entries; ++i) {
    const unsigned char* e = buffer.get() + kAxisEntry * i;
    mrb_ary_push(mrb, out, array_of(mrb, {wrp::text_value(mrb, reinterpret_cast<const char*>(e), kNameSlot),
                                          fix(le_i32(e + 4)), fix(le_i16(e + 8)),
                                          fix(le_i16(e + 10)), fix(le_i16(e + 12))}));
  }
  return array_of(mrb, {fix(ret), fix(listed), out});
}

mrb_value cnc_rd5axmandt(mrb_state* mrb, mrb_value) {
  const wrp::Block block = wrp::api_block(mrb, kManualBlock);
  const unsigned char* b = block.get();
  const std::int16_t ret = f_cnc_rd5axmandt(block.get());
  wrp::record(mrb, cnc_rd5axmandt, ret);
  // Always 14 values, three short and eleven long, also when the call returns an error; a script
  // has to look at the first element before using them.
  const mrb_value values = mrb_ary_new_capa(mrb, 14);
  for (int i = 0; i < 3; ++i) mrb_ary_push(mrb, values, fix(le_i16(b + 2 * i)));
  for (const int at : kManualLongs) mrb_ary_push(mrb, values, fix(le_i32(b + at)));
  return array_of(mrb, {fix(ret), values});
}

mrb_value cnc_rd5axovrlap(mrb_state* mrb, mrb_value) {
  mrb_int axis = 0;
  mrb_get_args(mrb, "i", &axis);
  // Axis -1 makes room for 32 values, an axis from 1 to 32 for one, and another number for none.
  // The sizes are 132, 8 and 4 bytes, so the two leading 16-bit values always have their place,
  // and an axis such as 33 still reaches the platform, which decides on it.
  const int n = axis == -1 ? kAxes : axis >= 1 && axis <= kAxes ? 1 : 0;
  const int size = 4 + 4 * n;
  const wrp::Block block = wrp::api_block(mrb, size);
  const unsigned char* b = block.get();
  const std::int16_t ret = fits<std::int16_t>(axis)
                               ? f_cnc_rd5axovrlap(static_cast<std::int16_t>(axis),
                                                   static_cast<std::int16_t>(size), block.get())
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_rd5axovrlap, ret);
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(le_i16(b)), fix(le_i16(b + 2)),
                                                 longs_at(mrb, b + 4, n)})});
}

mrb_value cnc_clr5axpls(mrb_state* mrb, mrb_value) {
  mrb_int axis = 0;
  mrb_get_args(mrb, "i", &axis);
  // The cast happens only in the branch where the axis fits, so an oversized number never clears
  // another axis.
  const std::int16_t ret = fits<std::int16_t>(axis)
                               ? f_cnc_clr5axpls(static_cast<std::int16_t>(axis))
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_clr5axpls, ret);
  return fix(ret);
}

constexpr ScriptMethodRow kRows[] = {
    {"cnc_rddynamic", cnc_rddynamic, MRB_ARGS_ANY()},
    {"cnc_wrrelpos", cnc_wrrelpos, MRB_ARGS_ANY()},
    {"cnc_exaxisname2", cnc_exaxisname2, MRB_ARGS_ANY()},
    {"cnc_rdaxisdata", cnc_rdaxisdata, MRB_ARGS_ANY()},
    {"cnc_rd5axmandt", cnc_rd5axmandt, MRB_ARGS_NONE()},
    {"cnc_rd5axovrlap", cnc_rd5axovrlap, MRB_ARGS_ANY()},
    {"cnc_clr5axpls", cnc_clr5axpls, MRB_ARGS_ANY()},
};
// Counts the method rows only; a new method also needs its row in kNumbers, which no assertion
// checks.
static_assert(std::size(kRows) == 7);

// The functions are the same ones the methods pass to wrp::record, so each recorded result can be
// tied to its number.
constexpr ScriptApiNumberRow kNumbers[] = {
    {cnc_rddynamic, 200},  {cnc_wrrelpos, 201},    {cnc_exaxisname2, 202}, {cnc_rdaxisdata, 203},
    {cnc_rd5axmandt, 205}, {cnc_rd5axovrlap, 206}, {cnc_clr5axpls, 207},
};

}  // namespace

// Built once on the first call; later calls return the same object, which refers to the constant
// tables above.
const wrp::ModuleTable& wrp_cnc_axis_api_table() {
  static const wrp::ModuleTable table{"WrpCncAxisApi", kRows, kNumbers};
  return table;
}
