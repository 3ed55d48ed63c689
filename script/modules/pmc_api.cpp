// pmc_api.cpp - the script module WrpPmcApi: PMC units, keep relays, PMC
// ranges of bytes, words or longs, the last PMC error and the area table.

#include <algorithm>
#include <array>
#include <iterator>

#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

constexpr std::int32_t kRangeHead = 8;
constexpr std::int32_t kRangeRecord = 32;  // head and 24 data bytes
constexpr std::int16_t kLengthRefused = 2;
constexpr std::size_t kInfoBlock = 386;
constexpr int kInfoRows = 64;
constexpr std::size_t kInfoRowSize = 6;
constexpr int kUnitSlots = 4;

mrb_value pmc_get_current_pmc_unit(mrb_state* mrb, mrb_value) {
  std::int32_t unit = 0;
  const std::int16_t ret = f_pmc_get_current_pmc_unit(&unit);
  wrp::record(mrb, pmc_get_current_pmc_unit, ret);
  return array_of(mrb, {fix(ret), fix(unit)});
}

mrb_value pmc_get_number_of_pmc(mrb_state* mrb, mrb_value) {
  std::int32_t count = 0;
  const std::int16_t ret = f_pmc_get_number_of_pmc(&count);
  wrp::record(mrb, pmc_get_number_of_pmc, ret);
  return array_of(mrb, {fix(ret), fix(count)});
}

mrb_value pmc_get_pmc_unit_types(mrb_state* mrb, mrb_value) {
  std::int32_t types[kUnitSlots] = {};
  std::int32_t count = kUnitSlots;
  const std::int16_t ret = f_pmc_get_pmc_unit_types(types, &count);
  const std::int32_t filled = std::clamp(count, 0, kUnitSlots);
  const mrb_value list = mrb_ary_new_capa(mrb, filled);
  for (std::int32_t i = 0; i < filled; ++i) mrb_ary_push(mrb, list, fix(types[i]));
  wrp::record(mrb, pmc_get_pmc_unit_types, ret);
  return array_of(mrb, {fix(ret), list, fix(filled)});
}

mrb_value pmc_rdkpm(mrb_state* mrb, mrb_value) {
  mrb_int start = 0;
  mrb_int length = 0;
  mrb_get_args(mrb, "ii", &start, &length);
  // A start or length past its field names other keep relays: refused.
  if (!fits<std::uint32_t>(start) || !fits<std::uint16_t>(length)) {
    wrp::record(mrb, pmc_rdkpm, wrp::kNoSuchNumber);
    return array_of(mrb, {fix(wrp::kNoSuchNumber), wrp::empty_string(mrb)});
  }
  const wrp::Block buffer = wrp::api_block(mrb, length);
  const std::uint16_t passed = buffer ? static_cast<std::uint16_t>(length) : 0;
  const std::int16_t ret =
      f_pmc_rdkpm(static_cast<std::uint32_t>(start), reinterpret_cast<char*>(buffer.get()), passed);
  wrp::record(mrb, pmc_rdkpm, ret);
  const mrb_value text =
      buffer ? wrp::text_value(mrb, reinterpret_cast<const char*>(buffer.get()),
                               static_cast<std::size_t>(length))
             : wrp::empty_string(mrb);
  return array_of(mrb, {fix(ret), text});
}

// The text goes as a zero-filled copy of the given length, so the platform
// never reads past the String.
mrb_value pmc_wrkpm(mrb_state* mrb, mrb_value) {
  mrb_int start = 0;
  mrb_value data = mrb_nil_value();
  mrb_int length = 0;
  mrb_get_args(mrb, "iSi", &start, &data, &length);
  const char* text = mrb_string_value_cstr(mrb, &data);
  // A start or length past its field names other keep relays: refused.
  if (!fits<std::uint32_t>(start) || !fits<std::uint16_t>(length)) {
    wrp::record(mrb, pmc_wrkpm, wrp::kNoSuchNumber);
    return fix(wrp::kNoSuchNumber);
  }
  const auto passed = static_cast<std::uint16_t>(length);
  const wrp::Block copy = wrp::api_block(mrb, passed);
  if (copy) std::memcpy(copy.get(), text, strnlen(text, passed));
  const std::int16_t ret = f_pmc_wrkpm(static_cast<std::uint32_t>(start),
                                       reinterpret_cast<const char*>(copy.get()), passed);
  wrp::record(mrb, pmc_wrkpm, ret);
  return fix(ret);
}

mrb_value pmc_kpmsiz(mrb_state* mrb, mrb_value) {
  std::uint32_t size = 0;
  const std::int16_t ret = f_pmc_kpmsiz(&size);
  wrp::record(mrb, pmc_kpmsiz, ret);
  return array_of(mrb, {fix(ret), fix(static_cast<std::int32_t>(size))});
}

// Values of a range record's data area: count items of the data type.
mrb_value range_data(mrb_state* mrb, const unsigned char* record, std::int32_t length) {
  const std::int16_t type = le_i16(record + 2);
  const std::int32_t bytes = length - kRangeHead;
  const mrb_value list = mrb_ary_new(mrb);
  if (type < 0 || type > 2) return list;
  const std::int32_t width = 1 << type;
  const unsigned char* data = record + kRangeHead;
  for (std::int32_t i = 0; i < bytes / width; ++i) {
    const unsigned char* at = data + i * width;
    const std::int32_t v = type == 0   ? static_cast<std::int8_t>(at[0])
                           : type == 1 ? le_i16(at)
                                       : le_i32(at);
    mrb_ary_push(mrb, list, fix(v));
  }
  return list;
}

// A length outside the record (8..32) is refused with code 2 and no call.
bool range_length_ok(std::int32_t length) {
  return length >= kRangeHead && length <= kRangeRecord;
}

// Whether the area and data type fit the record's signed 16-bit fields, the
// addresses its unsigned 16-bit fields and the length the platform's unsigned
// 16-bit length: a range that does not is refused with code 3 and no call,
// so that it never reaches another area, address or length cut to 16 bits.
bool range_numbers_fit(mrb_int adr_type, mrb_int data_type, mrb_int first, mrb_int last, mrb_int length) {
  return fits<std::int16_t>(adr_type, data_type) && fits<std::uint16_t>(first, last, length);
}

mrb_value pmc_rdpmcrng(mrb_state* mrb, mrb_value) {
  mrb_int adr_type = 0;
  mrb_int data_type = 0;
  mrb_int first = 0;
  mrb_int last = 0;
  mrb_int length = 0;
  mrb_get_args(mrb, "iiiii", &adr_type, &data_type, &first, &last, &length);
  std::array<unsigned char, kRangeRecord> record{};
  const bool numbers = range_numbers_fit(adr_type, data_type, first, last, length);
  // The length fits 16 bits once the numbers fit.
  const std::int32_t len = numbers ? static_cast<std::int32_t>(length) : 0;
  const bool called = numbers && range_length_ok(len);
  std::int16_t ret = numbers ? kLengthRefused : wrp::kNoSuchNumber;
  if (called) {
    ret = f_pmc_rdpmcrng(static_cast<std::int16_t>(adr_type), static_cast<std::int16_t>(data_type),
                         static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last),
                         static_cast<std::uint16_t>(len), record.data());
  }
  const mrb_value data = called ? range_data(mrb, record.data(), len) : mrb_ary_new(mrb);
  wrp::record(mrb, pmc_rdpmcrng, ret);
  const mrb_value inner =
      array_of(mrb, {fix(le_i16(record.data())), fix(le_i16(record.data() + 2)),
                     fix(le_u16(record.data() + 4)), fix(le_u16(record.data() + 6)), data});
  return array_of(mrb, {fix(ret), inner});
}

// Element i of the data Array as an integer: nil (past the end) is 0, other
// types go through mruby's checked conversion.
std::int32_t element(mrb_state* mrb, mrb_value list, mrb_int i) {
  const mrb_value v = mrb_ary_ref(mrb, list, i);
  if (mrb_nil_p(v)) return 0;
  return static_cast<std::int32_t>(mrb_integer(mrb_to_int(mrb, v)));
}

mrb_value pmc_wrpmcrng(mrb_state* mrb, mrb_value) {
  mrb_int length = 0;
  mrb_int adr_type = 0;
  mrb_int data_type = 0;
  mrb_int first = 0;
  mrb_int last = 0;
  mrb_value array = mrb_nil_value();
  mrb_get_args(mrb, "iiiiiA", &length, &adr_type, &data_type, &first, &last, &array);
  const bool numbers = range_numbers_fit(adr_type, data_type, first, last, length);
  // The length fits 16 bits once the numbers fit.
  const std::int32_t len = numbers ? static_cast<std::int32_t>(length) : 0;
  std::int16_t ret = numbers ? kLengthRefused : wrp::kNoSuchNumber;
  if (numbers && range_length_ok(len)) {
    const mrb_value values = mrb_ensure_array_type(mrb, mrb_ary_ref(mrb, array, 0));
    std::array<unsigned char, kRangeRecord> record{};
    // The four numbers fit their 16-bit fields (range_numbers_fit).
    le_put_i16(record.data(), static_cast<std::int16_t>(adr_type));
    le_put_i16(record.data() + 2, static_cast<std::int16_t>(data_type));
    le_put_u16(record.data() + 4, static_cast<std::uint16_t>(first));
    le_put_u16(record.data() + 6, static_cast<std::uint16_t>(last));
    const std::int16_t type = static_cast<std::int16_t>(data_type);
    if (type >= 0 && type <= 2) {
      const std::int32_t width = 1 << type;
      unsigned char* data = record.data() + kRangeHead;
      for (std::int32_t i = 0; i < (len - kRangeHead) / width; ++i) {
        // A PMC value is cut to its byte or word, as the transfer writes it.
        const std::int32_t v = element(mrb, values, i);
        if (type == 0) {
          data[i] = static_cast<unsigned char>(v);
        } else if (type == 1) {
          le_put_u16(data + 2 * i, static_cast<std::uint16_t>(v));
        } else {
          le_put_i32(data + 4 * i, v);
        }
      }
    }
    ret = f_pmc_wrpmcrng(static_cast<std::uint16_t>(len), record.data());
  }
  wrp::record(mrb, pmc_wrpmcrng, ret);
  return fix(ret);
}

mrb_value pmc_rdpmcparam(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  const wrp::Block block = wrp::api_block(mrb, n);
  const mrb_value text =
      block ? wrp::text_value(mrb, reinterpret_cast<const char*>(block.get()), static_cast<std::size_t>(n))
            : wrp::empty_string(mrb);
  wrp::record(mrb, pmc_rdpmcparam, 0);
  return array_of(mrb, {fix(0), fix(0), text});
}

mrb_value pmc_wrpmcparam(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_value text = mrb_nil_value();
  mrb_get_args(mrb, "iS", &n, &text);
  mrb_string_value_cstr(mrb, &text);
  wrp::record(mrb, pmc_wrpmcparam, 0);
  return array_of(mrb, {fix(0), fix(0)});
}

mrb_value pmc_getdtailerr(mrb_state* mrb, mrb_value) {
  std::int16_t detail[2] = {0, 0};
  const std::int16_t ret = f_pmc_getdtailerr(detail);
  wrp::record(mrb, pmc_getdtailerr, ret);
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(detail[0]), fix(detail[1])})});
}

// A letter byte as a String of one character (empty for a zero byte).
mrb_value letter(mrb_state* mrb, unsigned char c) {
  const char text[2] = {static_cast<char>(c), '\0'};
  return wrp::text_value(mrb, text, 1);
}

mrb_value pmc_rdpmcinfo(mrb_state* mrb, mrb_value) {
  mrb_int adr_type = 0;
  mrb_get_args(mrb, "i", &adr_type);
  const wrp::Block block = wrp::api_block(mrb, kInfoBlock);
  const unsigned char* b = block.get();
  const std::int16_t ret = fits<std::int16_t>(adr_type)
                               ? f_pmc_rdpmcinfo(static_cast<std::int16_t>(adr_type), block.get())
                               : wrp::kNoSuchNumber;
  const std::int16_t count = le_i16(b);
  const int rows = std::clamp<int>(count, 0, kInfoRows);
  const mrb_value list = mrb_ary_new_capa(mrb, rows);
  for (int i = 0; i < rows; ++i) {
    const unsigned char* row = b + 2 + static_cast<std::size_t>(i) * kInfoRowSize;
    mrb_ary_push(mrb, list,
                 array_of(mrb, {letter(mrb, row[0]), letter(mrb, row[1]), fix(le_u16(row + 2)),
                                fix(le_u16(row + 4))}));
  }
  const mrb_value info = array_of(mrb, {fix(rows), list});
  wrp::record(mrb, pmc_rdpmcinfo, ret);
  return array_of(mrb, {fix(ret), info});
}

constexpr ScriptMethodRow kRows[] = {
    {"pmc_get_current_pmc_unit", pmc_get_current_pmc_unit, MRB_ARGS_ANY()},
    {"pmc_get_number_of_pmc", pmc_get_number_of_pmc, MRB_ARGS_ANY()},
    {"pmc_get_pmc_unit_types", pmc_get_pmc_unit_types, MRB_ARGS_ANY()},
    {"pmc_rdkpm", pmc_rdkpm, MRB_ARGS_ANY()},
    {"pmc_wrkpm", pmc_wrkpm, MRB_ARGS_ANY()},
    {"pmc_kpmsiz", pmc_kpmsiz, MRB_ARGS_ANY()},
    {"pmc_rdpmcrng", pmc_rdpmcrng, MRB_ARGS_ANY()},
    {"pmc_wrpmcrng", pmc_wrpmcrng, MRB_ARGS_ANY()},
    {"pmc_rdprmstart", wrp::zero_stub, MRB_ARGS_ANY()},
    {"pmc_rdpmcparam", pmc_rdpmcparam, MRB_ARGS_ANY()},
    {"pmc_rdprmend", wrp::zero_stub, MRB_ARGS_ANY()},
    {"pmc_wrprmstart", wrp::zero_stub, MRB_ARGS_ANY()},
    {"pmc_wrpmcparam", pmc_wrpmcparam, MRB_ARGS_ANY()},
    {"pmc_wrprmend", wrp::zero_stub, MRB_ARGS_ANY()},
    {"pmc_getdtailerr", pmc_getdtailerr, MRB_ARGS_ANY()},
    {"pmc_rdpmcinfo", pmc_rdpmcinfo, MRB_ARGS_ANY()},
};
static_assert(std::size(kRows) == 16);

constexpr ScriptApiNumberRow kNumbers[] = {
    {pmc_rdpmcrng, 367},  {pmc_wrpmcrng, 368},     {pmc_get_current_pmc_unit, 369},
    {pmc_get_number_of_pmc, 370}, {pmc_get_pmc_unit_types, 371}, {pmc_rdkpm, 372},
    {pmc_wrkpm, 373},     {pmc_kpmsiz, 374},       {pmc_rdpmcinfo, 375},
    {wrp::zero_stub, 376}, {pmc_rdpmcparam, 377},  {wrp::zero_stub, 378},
    {wrp::zero_stub, 379}, {pmc_wrpmcparam, 380},  {wrp::zero_stub, 381},
    {pmc_getdtailerr, 382},
};

}  // namespace

const wrp::ModuleTable& wrp_pmc_api_table() {
  static const wrp::ModuleTable table{"WrpPmcApi", kRows, kNumbers};
  return table;
}
