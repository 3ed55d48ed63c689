// cnc_dt_api.cpp - the script module WrpCncDtApi: CNC parameters read and
// written in ranges of packed records, the information readers of the
// parameter, setting, tool offset, pitch and macro areas, and the work
// coordinate shift.

#include <algorithm>
#include <iterator>

#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

constexpr int kHead = 4;           // number, axis byte, data type
constexpr int kAllAxes = 255;      // axis byte of a record with one value per axis
constexpr int kAxisValues = 32;
constexpr int kShiftBlock = 132;   // {i16, i16 axis, 32 x i32}
constexpr int kShiftOne = 8;       // {i16, i16 axis, i32}
constexpr std::int16_t kRefused = 2;

// Bytes of one data element of a parameter record by data type (0 for a
// type outside 0..4, whose record then carries no data).
int element_size(int type) {
  switch (type) {
    case 0:
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 4;
    case 4:
      return 8;
    default:
      return 0;
  }
}

// The shape of a parameter record from its type word (axis byte + 256 x
// data type).
struct RecordShape {
  int type = 0;
  int values = 1;  // 32 for an all-axes record
  int size = 0;    // bytes of one element
  int length() const {
    const int d = size * values;
    return kHead + d + d % 4;
  }
};

RecordShape shape_of(std::uint16_t type_word) {
  RecordShape sh;
  sh.type = static_cast<std::int8_t>(type_word >> 8);
  sh.values = (type_word & 0xFF) == kAllAxes ? kAxisValues : 1;
  sh.size = element_size(sh.type);
  return sh;
}

// The values of one record as the script sees them.
mrb_value record_values(mrb_state* mrb, const unsigned char* rec, const RecordShape& sh) {
  const mrb_value list = mrb_ary_new_capa(mrb, sh.values);
  if (sh.size == 0) return list;
  for (int p = 0; p < sh.values; ++p) {
    const unsigned char* at = rec + kHead + p * sh.size;
    switch (sh.type) {
      case 0:
      case 1:
        mrb_ary_push(mrb, list, fix(static_cast<std::int8_t>(at[0])));
        break;
      case 2:
        mrb_ary_push(mrb, list, fix(le_i16(at)));
        break;
      case 3:
        mrb_ary_push(mrb, list, fix(le_i32(at)));
        break;
      default:
        mrb_ary_push(mrb, list, array_of(mrb, {fix(le_i32(at)), fix(le_i32(at + 4))}));
        break;
    }
  }
  return list;
}

mrb_value cnc_rdparar(mrb_state* mrb, mrb_value) {
  mrb_int first = 0;
  mrb_int axis = 0;
  mrb_int last = 0;
  mrb_int length = 0;
  mrb_get_args(mrb, "iiii", &first, &axis, &last, &length);
  if (!fits<std::int16_t>(first, axis, last, length)) {
    wrp::record(mrb, cnc_rdparar, wrp::kNoSuchNumber);
    return array_of(mrb, {fix(wrp::kNoSuchNumber), fix(0), mrb_ary_new(mrb)});
  }
  const std::int16_t len16 = static_cast<std::int16_t>(length);
  const wrp::Block buffer = wrp::api_block(mrb, len16);
  const std::int16_t ret =
      f_cnc_rdparar(static_cast<std::int16_t>(first), static_cast<std::int16_t>(axis),
                    static_cast<std::int16_t>(last), len16, buffer.get());
  wrp::record(mrb, cnc_rdparar, ret);
  const mrb_value list = mrb_ary_new(mrb);
  std::int32_t count = 0;
  if (ret == 0 && buffer) {
    // The walk ends at the record count of the range, at a parameter number
    // 0 after the first record, or at a record that the buffer does not hold
    // whole.
    const std::int32_t records =
        static_cast<std::int32_t>(static_cast<std::int16_t>(last)) - static_cast<std::int16_t>(first) + 1;
    int at = 0;
    while (count < records && len16 - at >= kHead) {
      const unsigned char* rec = buffer.get() + at;
      const std::int16_t number = le_i16(rec);
      if (count > 0 && number == 0) break;
      const RecordShape sh = shape_of(le_u16(rec + 2));
      if (sh.length() > len16 - at) break;
      mrb_ary_push(mrb, list, array_of(mrb, {fix(number), fix(le_i16(rec + 2)),
                                             record_values(mrb, rec, sh)}));
      ++count;
      at += sh.length();
    }
  }
  return array_of(mrb, {fix(ret), fix(count), list});
}

// Stores one data element of type `type` at `at`: a parameter's value is cut
// to the width of its element (its low 8, 16 or 32 bits).
void put_element(mrb_state* mrb, unsigned char* at, int type, mrb_value v) {
  if (type == 4) {
    const mrb_value pair = mrb_ensure_array_type(mrb, v);
    le_put_i32(at, wrp::to_i32(mrb, mrb_ary_ref(mrb, pair, 0)));
    le_put_i32(at + 4, wrp::to_i32(mrb, mrb_ary_ref(mrb, pair, 1)));
    return;
  }
  const std::int32_t n = wrp::to_i32(mrb, v);
  if (type == 2) {
    le_put_u16(at, static_cast<std::uint16_t>(n));
  } else if (type == 3) {
    le_put_i32(at, n);
  } else {
    at[0] = static_cast<unsigned char>(n);
  }
}

// The entries as packed records in the buffer: 0, kRefused when a record
// does not fit into the length given, or the number code when its number or
// type word does not fit its 16-bit field.
std::int16_t pack_entries(mrb_state* mrb, mrb_value entries, unsigned char* buffer, int length) {
  const mrb_int n = std::min<mrb_int>(RARRAY_LEN(entries), INT16_MAX);
  int at = 0;
  for (mrb_int e = 0; e < n; ++e) {
    const mrb_value entry = mrb_ensure_array_type(mrb, mrb_ary_ref(mrb, entries, e));
    const std::int32_t number = wrp::to_i32(mrb, mrb_ary_ref(mrb, entry, 0));
    const std::int32_t type_word = wrp::to_i32(mrb, mrb_ary_ref(mrb, entry, 1));
    const mrb_value values = mrb_ensure_array_type(mrb, mrb_ary_ref(mrb, entry, 2));
    // A number or type word past its 16-bit field names no parameter.
    if (!fits<std::int16_t>(number) || !fits<std::uint16_t>(type_word)) return wrp::kNoSuchNumber;
    const RecordShape sh = shape_of(static_cast<std::uint16_t>(type_word));
    if (sh.length() > length - at) return kRefused;
    unsigned char* rec = buffer + at;
    le_put_i16(rec, static_cast<std::int16_t>(number));
    le_put_u16(rec + 2, static_cast<std::uint16_t>(type_word));
    if (sh.size != 0) {
      if (sh.values == kAxisValues) {
        const mrb_int given = std::min<mrb_int>(RARRAY_LEN(values), kAxisValues);
        for (mrb_int j = 0; j < given; ++j) {
          put_element(mrb, rec + kHead + j * sh.size, sh.type, mrb_ary_ref(mrb, values, j));
        }
      } else if (RARRAY_LEN(values) > 0) {
        // One slot: the first value, or for reals the last pair given.
        const mrb_int j = sh.type == 4 ? RARRAY_LEN(values) - 1 : 0;
        put_element(mrb, rec + kHead, sh.type, mrb_ary_ref(mrb, values, j));
      }
    }
    at += sh.length();
  }
  return 0;
}

// Entries whose records would not fit into the length are refused with
// code 2, a number past its field with code 3, each with no call.
mrb_value cnc_wrparas(mrb_state* mrb, mrb_value) {
  mrb_int length = 0;
  mrb_value entries = mrb_nil_value();
  mrb_get_args(mrb, "iA", &length, &entries);
  // A length past 16 bits is refused like one the entries do not fit.
  const std::int16_t len16 = fits<std::int16_t>(length) ? static_cast<std::int16_t>(length) : 0;
  const wrp::Block buffer = wrp::api_block(mrb, len16);
  std::int16_t ret = kRefused;
  if (len16 != 0) ret = pack_entries(mrb, entries, buffer.get(), buffer ? len16 : 0);
  if (ret == 0) ret = f_cnc_wrparas(len16, buffer.get());
  wrp::record(mrb, cnc_wrparas, ret);
  return fix(ret);
}

mrb_value cnc_rdpitchinfo(mrb_state* mrb, mrb_value) {
  std::int16_t value = 0;
  const std::int16_t ret = f_cnc_rdpitchinfo(&value);
  wrp::record(mrb, cnc_rdpitchinfo, ret);
  return array_of(mrb, {fix(ret), fix(value)});
}

mrb_value cnc_rdmacroinfo(mrb_state* mrb, mrb_value) {
  std::int16_t info[2] = {};
  const std::int16_t ret = f_cnc_rdmacroinfo(info);
  wrp::record(mrb, cnc_rdmacroinfo, ret);
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(info[0]), fix(info[1])})});
}

template <typename T>
mrb_value three(mrb_state* mrb, std::int16_t ret, const T (&v)[3]) {
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(v[0]), fix(v[1]), fix(v[2])})});
}

mrb_value cnc_rdparanum(mrb_state* mrb, mrb_value) {
  std::uint16_t info[3] = {};
  const std::int16_t ret = f_cnc_rdparanum(info);
  wrp::record(mrb, cnc_rdparanum, ret);
  return three(mrb, ret, info);
}

mrb_value cnc_rdsetnum(mrb_state* mrb, mrb_value) {
  std::uint16_t info[3] = {};
  const std::int16_t ret = f_cnc_rdsetnum(info);
  wrp::record(mrb, cnc_rdsetnum, ret);
  return three(mrb, ret, info);
}

mrb_value cnc_rdtofsinfo2(mrb_state* mrb, mrb_value) {
  std::int16_t info[3] = {};
  const std::int16_t ret = f_cnc_rdtofsinfo2(info);
  wrp::record(mrb, cnc_rdtofsinfo2, ret);
  return three(mrb, ret, info);
}

// Values of a shift block: all 32 for axis -1, else the one at offset 4.
int shift_values(std::int32_t axis) { return axis == -1 ? kAxisValues : 1; }

mrb_value cnc_rdwkcdshft(mrb_state* mrb, mrb_value) {
  mrb_int axis = 0;
  mrb_get_args(mrb, "i", &axis);
  const wrp::Block block = wrp::api_block(mrb, kShiftBlock);
  const int n = shift_values(static_cast<std::int32_t>(axis));
  const std::int16_t ret =
      fits<std::int16_t>(axis)
          ? f_cnc_rdwkcdshft(static_cast<std::int16_t>(axis),
                             static_cast<std::int16_t>(n == 1 ? kShiftOne : kShiftBlock),
                             block.get())
          : wrp::kNoSuchNumber;
  const mrb_value shifts = mrb_ary_new_capa(mrb, n);
  for (int i = 0; i < n; ++i) mrb_ary_push(mrb, shifts, fix(le_i32(block.get() + 4 + 4 * i)));
  const mrb_value data = array_of(mrb, {fix(le_i16(block.get() + 2)), shifts});
  wrp::record(mrb, cnc_rdwkcdshft, ret);
  return array_of(mrb, {fix(ret), data});
}

mrb_value cnc_wrwkcdshft(mrb_state* mrb, mrb_value) {
  mrb_int axis = 0;
  mrb_value shifts = mrb_nil_value();
  mrb_get_args(mrb, "iA", &axis, &shifts);
  const wrp::Block block = wrp::api_block(mrb, kShiftBlock);
  const int n = shift_values(static_cast<std::int32_t>(axis));
  // An axis past 16 bits is refused below, before the write.
  le_put_i16(block.get() + 2, static_cast<std::int16_t>(axis));
  for (int i = 0; i < n; ++i) le_put_i32(block.get() + 4 + 4 * i, wrp::int_at(mrb, shifts, i));
  const std::int16_t ret =
      fits<std::int16_t>(axis)
          ? f_cnc_wrwkcdshft(static_cast<std::int16_t>(n == 1 ? kShiftOne : kShiftBlock),
                             block.get())
          : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_wrwkcdshft, ret);
  return fix(ret);
}

constexpr ScriptMethodRow kRows[] = {
    {"cnc_rdparar", cnc_rdparar, MRB_ARGS_ANY()},
    {"cnc_wrparas", cnc_wrparas, MRB_ARGS_ANY()},
    {"cnc_rdpitchinfo", cnc_rdpitchinfo, MRB_ARGS_NONE()},
    {"cnc_rdmacroinfo", cnc_rdmacroinfo, MRB_ARGS_NONE()},
    {"cnc_rdparanum", cnc_rdparanum, MRB_ARGS_NONE()},
    {"cnc_rdsetnum", cnc_rdsetnum, MRB_ARGS_NONE()},
    {"cnc_rdtofsinfo2", cnc_rdtofsinfo2, MRB_ARGS_NONE()},
    {"cnc_rdwkcdshft", cnc_rdwkcdshft, MRB_ARGS_ANY()},
    {"cnc_wrwkcdshft", cnc_wrwkcdshft, MRB_ARGS_ANY()},
};
static_assert(std::size(kRows) == 9);

constexpr ScriptApiNumberRow kNumbers[] = {
    {cnc_rdparar, 243},     {cnc_wrparas, 244},     {cnc_rdwkcdshft, 245},
    {cnc_wrwkcdshft, 246},  {cnc_rdpitchinfo, 247}, {cnc_rdmacroinfo, 248},
    {cnc_rdparanum, 249},   {cnc_rdsetnum, 250},    {cnc_rdtofsinfo2, 251},
};

}  // namespace

const wrp::ModuleTable& wrp_cnc_dt_api_table() {
  static const wrp::ModuleTable table{"WrpCncDtApi", kRows, kNumbers};
  return table;
}
