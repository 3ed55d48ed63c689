// cnc_tl_mng_api.cpp - the script module WrpCncTlMngApi: tool management
// records registered and written from Arrays, magazine assignments,
// tool geometry and extended geometry sizes, the free pot search, and the
// magazine and pot property methods, which give fixed results.

#include <algorithm>
#include <iterator>

#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

constexpr int kToolRecord = 220;
constexpr int kMagazineRecord = 6;
constexpr int kPotRecord = 4;
constexpr int kGeometryRecord = 5;
constexpr int kSizeRecord = 28;
constexpr int kSizeName = 9;
// The most records one read returns: the CNC's tools, its pots (32 magazines
// of 999) and its extended geometry sizes.
constexpr int kToolsMost = 32767;
constexpr int kPotsMost = 32 * 999;
constexpr int kSizesMost = 999;

// One field of a tool record: its offset and width, and the entry element
// that feeds it (-1: left 0).
struct ToolField {
  int offset;
  int width;
  int element;
};
constexpr ToolField kToolFields[] = {
    {0, 4, 0},   {4, 4, 1},   {8, 4, 2},   {12, 4, 3},  {16, 1, 4},  {17, 1, 5},  {18, 2, 6},
    {20, 2, 7},  {22, 2, 8},  {24, 4, 9},  {28, 4, 10}, {32, 2, -1}, {34, 2, -1}, {36, 2, 11},
    {38, 2, 12}, {40, 2, 13}, {42, 2, 14}, {44, 2, 15}, {46, 2, 16}, {48, 4, 17},
};
constexpr int kCustomOffset = 60;
constexpr int kCustomValues = 40;
constexpr int kCustomFirstElement = 18;

// A tool item's value is cut to the width of its field (its low 8, 16 or 32 bits).
void put_width(unsigned char* at, int width, std::int32_t v) {
  if (width == 4) {
    le_put_i32(at, v);
  } else if (width == 2) {
    le_put_u16(at, static_cast<std::uint16_t>(v));
  } else {
    at[0] = static_cast<unsigned char>(v);
  }
}

// Entry k of the list as an Array (TypeError for anything else); nil when
// the list holds no entry k, whose record then stays 0.
mrb_value entry_at(mrb_state* mrb, mrb_value list, mrb_int k) {
  if (k >= RARRAY_LEN(list)) return mrb_nil_value();
  return mrb_ensure_array_type(mrb, mrb_ary_ref(mrb, list, k));
}

void pack_tool(mrb_state* mrb, mrb_value entry, unsigned char* rec) {
  if (mrb_nil_p(entry)) return;
  for (const ToolField& f : kToolFields) {
    if (f.element >= 0) put_width(rec + f.offset, f.width, wrp::int_at(mrb, entry, f.element));
  }
  for (int i = 0; i < kCustomValues; ++i) {
    le_put_i32(rec + kCustomOffset + 4 * i, wrp::int_at(mrb, entry, kCustomFirstElement + i));
  }
}

// Magazine records of 16-bit fields from the first `fields` elements, whose
// numbers u16s_fit checked first.
void pack_u16s(mrb_state* mrb, mrb_value entry, unsigned char* rec, int fields) {
  if (mrb_nil_p(entry)) return;
  for (int i = 0; i < fields; ++i) {
    le_put_u16(rec + 2 * i, static_cast<std::uint16_t>(wrp::int_at(mrb, entry, i)));
  }
}

// True when the magazine, pot and tool numbers of the first n entries of
// the list fit their unsigned 16-bit fields: a number past them names no
// magazine, pot or tool and must not reach the CNC cut onto another one.
bool u16s_fit(mrb_state* mrb, mrb_value list, mrb_int n, int fields) {
  const mrb_int entries = std::min<mrb_int>(n, RARRAY_LEN(list));
  for (mrb_int k = 0; k < entries; ++k) {
    const mrb_value entry = entry_at(mrb, list, k);
    for (int i = 0; i < fields; ++i) {
      if (!fits<std::uint16_t>(wrp::int_at(mrb, entry, i))) return false;
    }
  }
  return true;
}

void pack_geometry(mrb_state* mrb, mrb_value entry, unsigned char* rec) {
  if (mrb_nil_p(entry)) return;
  for (int i = 0; i < kGeometryRecord; ++i) rec[i] = static_cast<unsigned char>(wrp::int_at(mrb, entry, i));
}

// Element 7 must be a String (TypeError otherwise, a missing one too); its
// first nine bytes are the name, a shorter text leaves the rest 0.
void pack_size(mrb_state* mrb, mrb_value entry, unsigned char* rec) {
  if (mrb_nil_p(entry)) return;
  for (int i = 0; i < 4; ++i) le_put_i32(rec + 4 * i, wrp::int_at(mrb, entry, i));
  for (int i = 0; i < 3; ++i) rec[16 + i] = static_cast<unsigned char>(wrp::int_at(mrb, entry, 4 + i));
  const mrb_value name =
      mrb_ensure_string_type(mrb, RARRAY_LEN(entry) > 7 ? mrb_ary_ref(mrb, entry, 7) : mrb_nil_value());
  std::memcpy(rec + 19, RSTRING_PTR(name), static_cast<std::size_t>(std::min<mrb_int>(RSTRING_LEN(name), kSizeName)));
}

// n records of `size` bytes packed from the entries of the list (an entry
// the list lacks stays 0): the block, or none for n below 1.
template <typename Pack>
wrp::Block pack_records(mrb_state* mrb, mrb_value list, std::int16_t n, int size, Pack pack) {
  wrp::Block block = wrp::api_block(mrb, static_cast<std::int64_t>(n) * size);
  for (int k = 0; k < n && block; ++k) pack(mrb, entry_at(mrb, list, k), block.get() + k * size);
  return block;
}

// A count back from the platform, held to the n records offered.
std::int16_t held(std::int16_t count, std::int16_t n) { return std::min(count, std::max<std::int16_t>(n, 0)); }

// A record write: n records packed from the list, the count set to n, the
// call; [ret, count back]. A count or a number argument (numbers_fit false)
// past 16 bits is refused with code 3 and count 0, before anything is packed
// or written.
template <typename Pack, typename Call>
mrb_value write_run(mrb_state* mrb, mrb_func_t self_fn, mrb_int n, bool numbers_fit, mrb_value list,
                    int size, Pack pack, Call call) {
  if (!numbers_fit || !fits<std::int16_t>(n)) {
    wrp::record(mrb, self_fn, wrp::kNoSuchNumber);
    return array_of(mrb, {fix(wrp::kNoSuchNumber), fix(0)});
  }
  const std::int16_t n16 = static_cast<std::int16_t>(n);
  const wrp::Block block = pack_records(mrb, list, n16, size, pack);
  std::int16_t count = n16;
  const std::int16_t ret = call(&count, block.get());
  wrp::record(mrb, self_fn, ret);
  return array_of(mrb, {fix(ret), fix(held(count, n16))});
}

mrb_value cnc_regtool_f2(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int n = 0;
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "iiA", &a, &n, &list);
  return write_run(mrb, cnc_regtool_f2, n, fits<std::int16_t>(a), list, kToolRecord, pack_tool,
                   [a](std::int16_t* count, const void* r) {
                     return f_cnc_regtool_f2(static_cast<std::int16_t>(a), count, r);
                   });
}

mrb_value cnc_wrtool_f2(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_value entry = mrb_nil_value();
  mrb_get_args(mrb, "iA", &a, &entry);
  std::int16_t ret = wrp::kNoSuchNumber;
  if (fits<std::int16_t>(a)) {
    const wrp::Block block = wrp::api_block(mrb, kToolRecord);
    pack_tool(mrb, entry, block.get());
    ret = f_cnc_wrtool_f2(static_cast<std::int16_t>(a), block.get());
  }
  wrp::record(mrb, cnc_wrtool_f2, ret);
  return fix(ret);
}

// The magazine writes: n records of `size` bytes, `fields` 16-bit each.
template <std::int16_t (*Call)(std::int16_t*, const void*)>
mrb_value magazine_write(mrb_state* mrb, mrb_func_t self_fn, int size, int fields) {
  mrb_int n = 0;
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "iA", &n, &list);
  const auto pack = [fields](mrb_state* m, mrb_value e, unsigned char* r) { pack_u16s(m, e, r, fields); };
  return write_run(mrb, self_fn, n, u16s_fit(mrb, list, n, fields), list, size, pack, Call);
}

mrb_value cnc_regmagazine(mrb_state* mrb, mrb_value) {
  return magazine_write<f_cnc_regmagazine>(mrb, cnc_regmagazine, kMagazineRecord, 3);
}

mrb_value cnc_delmagazine(mrb_state* mrb, mrb_value) {
  return magazine_write<f_cnc_delmagazine>(mrb, cnc_delmagazine, kPotRecord, 2);
}

// A record read whose count or number does not fit 16 bits: code 3, no
// record, no call.
mrb_value refused_read(mrb_state* mrb, mrb_func_t self_fn) {
  wrp::record(mrb, self_fn, wrp::kNoSuchNumber);
  return array_of(mrb, {fix(wrp::kNoSuchNumber), fix(0), mrb_ary_new(mrb)});
}

// Builds the list of the records the platform handled, in buffer order.
template <typename Read>
mrb_value record_list(mrb_state* mrb, const unsigned char* block, int count, int size, Read read) {
  const mrb_value list = mrb_ary_new(mrb);
  for (int k = 0; k < count && block != nullptr; ++k) mrb_ary_push(mrb, list, read(mrb, block + k * size));
  return list;
}

mrb_value cnc_rdmagazine(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "iA", &n, &list);
  if (!fits<std::int16_t>(n) || !u16s_fit(mrb, list, n, 2)) return refused_read(mrb, cnc_rdmagazine);
  const std::int16_t n16 = static_cast<std::int16_t>(n);
  const wrp::Block block = pack_records(mrb, list, n16, kMagazineRecord, [](mrb_state* m, mrb_value e, unsigned char* r) {
    pack_u16s(m, e, r, 2);
  });
  std::int16_t count = n16;
  const std::int16_t ret = f_cnc_rdmagazine(&count, block.get());
  wrp::record(mrb, cnc_rdmagazine, ret);
  const int listed = wrp::listed_records(ret, count, n16, kPotsMost);
  const mrb_value read = record_list(mrb, block.get(), listed, kMagazineRecord, [](mrb_state* m, const unsigned char* r) {
    return array_of(m, {fix(le_i16(r)), fix(le_i16(r + 2)), fix(le_i16(r + 4))});
  });
  return array_of(mrb, {fix(ret), fix(listed), read});
}

mrb_value cnc_wrtoolgeom_tlm(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int n = 0;
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "iiA", &a, &n, &list);
  return write_run(mrb, cnc_wrtoolgeom_tlm, n, fits<std::int16_t>(a), list, kGeometryRecord,
                   pack_geometry, [a](std::int16_t* count, const void* r) {
                     return f_cnc_wrtoolgeom_tlm(static_cast<std::int16_t>(a), count, r);
                   });
}

mrb_value cnc_rdtoolgeom_tlm(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int n = 0;
  mrb_get_args(mrb, "ii", &a, &n);
  if (!fits<std::int16_t>(a, n)) return refused_read(mrb, cnc_rdtoolgeom_tlm);
  const std::int16_t n16 = static_cast<std::int16_t>(n);
  const wrp::Block block = wrp::api_block(mrb, static_cast<std::int64_t>(n16) * kGeometryRecord);
  std::int16_t count = block ? n16 : 0;
  const std::int16_t ret = f_cnc_rdtoolgeom_tlm(static_cast<std::int16_t>(a), &count, block.get());
  wrp::record(mrb, cnc_rdtoolgeom_tlm, ret);
  const int listed = wrp::listed_records(ret, count, block ? n16 : 0, kToolsMost);
  const mrb_value read = record_list(mrb, block.get(), listed, kGeometryRecord, [](mrb_state* m, const unsigned char* r) {
    return array_of(m, {fix(r[0]), fix(r[1]), fix(r[2]), fix(r[3]), fix(r[4])});
  });
  return array_of(mrb, {fix(ret), fix(listed), read});
}

mrb_value size_entry(mrb_state* mrb, const unsigned char* r) {
  mrb_value name[kSizeName];
  for (int i = 0; i < kSizeName; ++i) name[i] = fix(static_cast<std::int8_t>(r[19 + i]));
  return array_of(mrb, {fix(le_i32(r)), fix(le_i32(r + 4)), fix(le_i32(r + 8)),
                        fix(le_i32(r + 12)), fix(static_cast<std::int8_t>(r[16])),
                        fix(static_cast<std::int8_t>(r[17])), fix(static_cast<std::int8_t>(r[18])),
                        mrb_ary_new_from_values(mrb, kSizeName, name)});
}

mrb_value cnc_rdtlgeomsize_ext(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_int n = 0;
  mrb_get_args(mrb, "iii", &a, &b, &n);
  if (!fits<std::int16_t>(a, b, n)) return refused_read(mrb, cnc_rdtlgeomsize_ext);
  const std::int16_t n16 = static_cast<std::int16_t>(n);
  const wrp::Block block = wrp::api_block(mrb, static_cast<std::int64_t>(n16) * kSizeRecord);
  std::int16_t count = block ? n16 : 0;
  const std::int16_t ret = f_cnc_rdtlgeomsize_ext(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                                  &count, block.get());
  wrp::record(mrb, cnc_rdtlgeomsize_ext, ret);
  const int listed = wrp::listed_records(ret, count, block ? n16 : 0, kSizesMost);
  return array_of(mrb, {fix(ret), fix(listed), record_list(mrb, block.get(), listed, kSizeRecord, size_entry)});
}

mrb_value cnc_wrtlgeomsize_ext(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_int c = 0;
  mrb_int n = 0;
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "iiiiA", &a, &b, &c, &n, &list);
  return write_run(mrb, cnc_wrtlgeomsize_ext, n, fits<std::int16_t>(a, b, c), list, kSizeRecord,
                   pack_size, [a, b, c](std::int16_t* count, const void* r) {
                     return f_cnc_wrtlgeomsize_ext(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                                   static_cast<std::int16_t>(c), count, r);
                   });
}

mrb_value cnc_wrmagazine(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_int c = 0;
  mrb_get_args(mrb, "iii", &a, &b, &c);
  const std::int16_t ret =
      fits<std::int16_t>(a, b, c)
          ? f_cnc_wrmagazine(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                             static_cast<std::int16_t>(c))
          : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_wrmagazine, ret);
  return fix(ret);
}

mrb_value cnc_btlfpotsrh(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_int c = 0;
  mrb_int d = 0;
  mrb_get_args(mrb, "iiii", &a, &b, &c, &d);
  if (!fits<std::int16_t>(a, b, c, d)) {
    wrp::record(mrb, cnc_btlfpotsrh, wrp::kNoSuchNumber);
    return array_of(mrb, {fix(wrp::kNoSuchNumber), fix(d)});
  }
  std::int16_t pot = static_cast<std::int16_t>(d);
  const std::int16_t ret = f_cnc_btlfpotsrh(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                            static_cast<std::int16_t>(c), &pot);
  wrp::record(mrb, cnc_btlfpotsrh, ret);
  return array_of(mrb, {fix(ret), fix(pot)});
}

// The property methods and the tool move take their arguments and call
// nothing.
mrb_value triple_result(mrb_state* mrb) { return array_of(mrb, {fix(0), fix(0), mrb_ary_new(mrb)}); }
mrb_value pair_result(mrb_state* mrb) { return array_of(mrb, {fix(0), fix(0)}); }

mrb_value take_ia(mrb_state* mrb) {
  mrb_int a = 0;
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "iA", &a, &list);
  return list;
}

void take_iii(mrb_state* mrb) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_int c = 0;
  mrb_get_args(mrb, "iii", &a, &b, &c);
}

mrb_value cnc_rdmag_property(mrb_state* mrb, mrb_value) {
  take_ia(mrb);
  return triple_result(mrb);
}

mrb_value cnc_wrmag_property(mrb_state* mrb, mrb_value) {
  take_ia(mrb);
  return pair_result(mrb);
}

mrb_value cnc_delmag_property(mrb_state* mrb, mrb_value) {
  take_ia(mrb);
  return pair_result(mrb);
}

mrb_value cnc_tool_move(mrb_state* mrb, mrb_value) {
  mrb_int v[4] = {};
  mrb_get_args(mrb, "iiii", &v[0], &v[1], &v[2], &v[3]);
  return fix(0);
}

mrb_value cnc_rdpot_property(mrb_state* mrb, mrb_value) {
  take_iii(mrb);
  return triple_result(mrb);
}

mrb_value cnc_wrpot_property(mrb_state* mrb, mrb_value) {
  mrb_int v[3] = {};
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "iiiA", &v[0], &v[1], &v[2], &list);
  return pair_result(mrb);
}

mrb_value cnc_delpot_property(mrb_state* mrb, mrb_value) {
  take_iii(mrb);
  return pair_result(mrb);
}

constexpr ScriptMethodRow kRows[] = {
    {"cnc_regtool_f2", cnc_regtool_f2, MRB_ARGS_ANY()},
    {"cnc_wrtool_f2", cnc_wrtool_f2, MRB_ARGS_ANY()},
    {"cnc_regmagazine", cnc_regmagazine, MRB_ARGS_ANY()},
    {"cnc_delmagazine", cnc_delmagazine, MRB_ARGS_ANY()},
    {"cnc_rdmagazine", cnc_rdmagazine, MRB_ARGS_ANY()},
    {"cnc_rdmag_property", cnc_rdmag_property, MRB_ARGS_ANY()},
    {"cnc_wrmag_property", cnc_wrmag_property, MRB_ARGS_ANY()},
    {"cnc_delmag_property", cnc_delmag_property, MRB_ARGS_ANY()},
    {"cnc_wrtoolgeom_tlm", cnc_wrtoolgeom_tlm, MRB_ARGS_ANY()},
    {"cnc_rdtoolgeom_tlm", cnc_rdtoolgeom_tlm, MRB_ARGS_ANY()},
    {"cnc_rdtlgeomsize_ext", cnc_rdtlgeomsize_ext, MRB_ARGS_ANY()},
    {"cnc_wrtlgeomsize_ext", cnc_wrtlgeomsize_ext, MRB_ARGS_ANY()},
    {"cnc_wrmagazine", cnc_wrmagazine, MRB_ARGS_ANY()},
    {"cnc_btlfpotsrh", cnc_btlfpotsrh, MRB_ARGS_ANY()},
    {"cnc_tool_move", cnc_tool_move, MRB_ARGS_ANY()},
    {"cnc_rdpot_property", cnc_rdpot_property, MRB_ARGS_ANY()},
    {"cnc_wrpot_property", cnc_wrpot_property, MRB_ARGS_ANY()},
    {"cnc_delpot_property", cnc_delpot_property, MRB_ARGS_ANY()},
};
static_assert(std::size(kRows) == 18);

constexpr ScriptApiNumberRow kNumbers[] = {
    {cnc_regtool_f2, 267},       {cnc_wrtool_f2, 268},        {cnc_regmagazine, 269},
    {cnc_delmagazine, 270},      {cnc_rdmagazine, 271},       {cnc_wrmagazine, 272},
    {cnc_wrtoolgeom_tlm, 273},   {cnc_rdtoolgeom_tlm, 274},   {cnc_rdtlgeomsize_ext, 275},
    {cnc_wrtlgeomsize_ext, 276}, {cnc_rdmag_property, 277},   {cnc_wrmag_property, 278},
    {cnc_delmag_property, 279},  {cnc_rdpot_property, 280},   {cnc_wrpot_property, 281},
    {cnc_delpot_property, 282},  {cnc_tool_move, 287},        {cnc_btlfpotsrh, 290},
};

}  // namespace

const wrp::ModuleTable& wrp_cnc_tl_mng_api_table() {
  static const wrp::ModuleTable table{"WrpCncTlMngApi", kRows, kNumbers};
  return table;
}
