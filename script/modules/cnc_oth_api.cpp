// cnc_oth_api.cpp - the script module WrpCncOthApi: CNC identification,
// status, system software and hardware lists, diagnosis information, alarm
// messages, decimal figures, protection and operation levels.

#include <algorithm>
#include <array>
#include <iterator>

#include "base/call_layer.h"
#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

// Each method here turns one platform call into a script value: it reads and range-checks its
// arguments, has the call fill a local variable or a byte block, reports the return code through
// wrp::record, then decodes the little-endian fields into an Array whose first element is that
// code. An argument that does not fit its 16-bit parameter yields wrp::kNoSuchNumber with no call
// made. The plain writers and the password methods return the code alone, and cnc_mcdp_create
// makes no call at all. The two tables at the end bind the functions to script names and to
// numbers. The sizes below must agree with the offsets used in the decoders.
constexpr int kSoftRecords = 40;
constexpr std::size_t kSoftRecord = 12;
constexpr int kHardRecords = 25;
constexpr std::size_t kHardRecord = 20;
// 4 + 2 + 2 bytes of leading fields, 2 bytes not decoded, a 2-byte text length at 10 and 32 text
// bytes from 12 make 44.
constexpr std::size_t kAlarmRecord = 44;
constexpr std::size_t kAlarmText = 32;
// Three 16-bit words and ten pairs of them: 6 + 10 x 4 = 46.
constexpr std::size_t kDiagInfo = 46;
constexpr std::size_t kDiagNum = 6;
// A 24-byte head and 15 records of 16 bytes: 24 + 240 = 264.
constexpr std::size_t kSysInfo = 264;
constexpr int kFigures = 32;

// An Array of Fixnums.
template <typename T>
mrb_value fixnums(mrb_state* mrb, const T* values, int n) {
  // The caller must supply at least n elements, since the loop has no other bound.
  const mrb_value list = mrb_ary_new_capa(mrb, n);
  for (int i = 0; i < n; ++i) mrb_ary_push(mrb, list, fix(values[i]));
  return list;
}

mrb_value cnc_rdcncid(mrb_state* mrb, mrb_value) {
  std::uint32_t id[4] = {};
  const std::int16_t ret = f_cnc_rdcncid(id);
  wrp::record(mrb, cnc_rdcncid, ret);
  // The words keep their 32 bits but become signed, so one above 0x7FFFFFFF reaches the script as
  // a negative number: 0xFFFFFFFF arrives as -1.
  const std::int32_t words[4] = {static_cast<std::int32_t>(id[0]), static_cast<std::int32_t>(id[1]),
                                 static_cast<std::int32_t>(id[2]), static_cast<std::int32_t>(id[3])};
  return array_of(mrb, {fix(ret), fixnums(mrb, words, 4)});
}

mrb_value cnc_getdtailerr(mrb_state* mrb, mrb_value) {
  // The pair is returned whatever the code is; the zeros are what the script sees if the call
  // stores nothing.
  std::int16_t detail[2] = {0, 0};
  const std::int16_t ret = f_cnc_getdtailerr(detail);
  wrp::record(mrb, cnc_getdtailerr, ret);
  return array_of(mrb, {fix(ret), fixnums(mrb, detail, 2)});
}

mrb_value cnc_statinfo2(mrb_state* mrb, mrb_value) {
  unsigned char rec[30] = {};
  const std::int16_t ret = f_cnc_statinfo2(rec);
  wrp::record(mrb, cnc_statinfo2, ret);
  std::int16_t values[12];
  // Eleven words lie back to back at offsets 0 to 20. The twelfth value comes from offset 24, so
  // the word at 22 is passed over and the index arithmetic of the loop cannot be extended to cover
  // it.
  for (int i = 0; i < 11; ++i) values[i] = le_i16(rec + 2 * i);
  values[11] = le_i16(rec + 24);
  return array_of(mrb, {fix(ret), fixnums(mrb, values, 12)});
}

// A text field of fixed width: up to its terminator, never past the field.
mrb_value field_text(mrb_state* mrb, const unsigned char* at, std::size_t width) {
  return wrp::text_value(mrb, reinterpret_cast<const char*>(at), width);
}

mrb_value cnc_rdsyssoft3(mrb_state* mrb, mrb_value) {
  mrb_int first = 0;
  mrb_int count = 0;
  mrb_get_args(mrb, "ii", &first, &count);
  const wrp::Block buffer = wrp::api_block(mrb, kSoftRecords * kSoftRecord - 1);
  // The platform is never asked for more records than the buffer holds.
  const bool numbers = fits<std::int16_t>(first, count);
  // The range test runs on the count as given, before the cut to 40: a count of 100 is asked as
  // 40, while 70000 is refused outright. Only the upper end is cut, so a negative count goes to
  // the call unchanged.
  std::int16_t word = numbers ? static_cast<std::int16_t>(std::min<mrb_int>(count, kSoftRecords)) : 0;
  std::int16_t next = 0;
  // The call takes the wanted count in `word` and can change it through the pointer; `next` stays
  // 0 when the numbers are refused.
  const std::int16_t ret = numbers ? f_cnc_rdsyssoft3(static_cast<std::int16_t>(first), &word, &next, buffer.get())
                                   : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_rdsyssoft3, ret);
  // The list is sized by what listed_records makes of the code, the count after the call and the
  // limit of 40. The script gets this n and not the raw word, so the count it sees matches the
  // list length.
  const int n = wrp::listed_records(ret, word, kSoftRecords, kSoftRecords);
  const mrb_value list = mrb_ary_new_capa(mrb, n);
  for (int i = 0; i < n; ++i) {
    // A record is a 16-bit word and two 5-byte text fields at 2 and 7, which fill its 12 bytes.
    // The texts are bounded by width because a full field has no room for a terminator.
    const unsigned char* rec = buffer.get() + static_cast<std::size_t>(i) * kSoftRecord;
    mrb_ary_push(mrb, list, array_of(mrb, {fix(le_i16(rec)), field_text(mrb, rec + 2, 5),
                                           field_text(mrb, rec + 7, 5)}));
  }
  return array_of(mrb, {fix(ret), fix(n), fix(next), list});
}

mrb_value cnc_rddiaginfo(mrb_state* mrb, mrb_value) {
  mrb_int number = 0;
  mrb_int count = 0;
  mrb_get_args(mrb, "ii", &number, &count);
  const wrp::Block buffer = wrp::api_block(mrb, kDiagInfo - 1);
  const unsigned char* b = buffer.get();
  const std::int16_t ret = fits<std::int16_t>(number, count)
                               ? f_cnc_rddiaginfo(static_cast<std::int16_t>(number), static_cast<std::int16_t>(count),
                                                  buffer.get())
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_rddiaginfo, ret);
  const mrb_value pairs = mrb_ary_new_capa(mrb, 10);
  // All ten pairs are delivered whatever count was asked or code returned, so a script has to go
  // by the code. The last pair starts at 6 + 4 x 9 = 42 and ends with the 46-byte block.
  for (int i = 0; i < 10; ++i) {
    const unsigned char* p = b + 6 + 4 * i;
    mrb_ary_push(mrb, pairs, array_of(mrb, {fix(le_i16(p)), fix(le_i16(p + 2))}));
  }
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(le_u16(b)), fix(le_i16(b + 2)),
                                                 fix(le_i16(b + 4)), pairs})});
}

mrb_value cnc_rddiagnum(mrb_state* mrb, mrb_value) {
  const wrp::Block buffer = wrp::api_block(mrb, kDiagNum - 1);
  const unsigned char* b = buffer.get();
  const std::int16_t ret = f_cnc_rddiagnum(buffer.get());
  wrp::record(mrb, cnc_rddiagnum, ret);
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(le_u16(b)), fix(le_u16(b + 2)),
                                                 fix(le_u16(b + 4))})});
}

mrb_value cnc_rdsyshard(mrb_state* mrb, mrb_value) {
  mrb_int first = 0;
  mrb_int count = 0;
  mrb_get_args(mrb, "ii", &first, &count);
  const wrp::Block buffer = wrp::api_block(mrb, kHardRecords * kHardRecord - 1);
  const bool numbers = fits<std::int16_t>(first, count);
  // As in cnc_rdsyssoft3, the count is range-checked first and then cut to the records the block
  // holds, here 25.
  std::int16_t word = numbers ? static_cast<std::int16_t>(std::min<mrb_int>(count, kHardRecords)) : 0;
  const std::int16_t ret =
      numbers ? f_cnc_rdsyshard(static_cast<std::int16_t>(first), &word, buffer.get()) : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_rdsyshard, ret);
  const int n = wrp::listed_records(ret, word, kHardRecords, kHardRecords);
  const mrb_value list = mrb_ary_new_capa(mrb, n);
  for (int i = 0; i < n; ++i) {
    const unsigned char* rec = buffer.get() + static_cast<std::size_t>(i) * kHardRecord;
    // Two 32-bit values come first and six 16-bit words follow from offset 8, so the last word
    // ends at byte 20, the record size. The script gets them as one flat Array of eight.
    mrb_value values[8] = {fix(le_i32(rec)), fix(le_i32(rec + 4))};
    for (int v = 0; v < 6; ++v) values[2 + v] = fix(le_i16(rec + 8 + 2 * v));
    mrb_ary_push(mrb, list, mrb_ary_new_from_values(mrb, 8, values));
  }
  return array_of(mrb, {fix(ret), fix(n), list});
}

mrb_value cnc_sysinfo_ex(mrb_state* mrb, mrb_value) {
  const wrp::Block buffer = wrp::api_block(mrb, kSysInfo - 1);
  const unsigned char* b = buffer.get();
  const std::int16_t ret = f_cnc_sysinfo_ex(buffer.get());
  wrp::record(mrb, cnc_sysinfo_ex, ret);
  mrb_value values[11];
  // The ten leading words end at byte 20; bytes 20 to 23 are not decoded, and the records start at
  // 24.
  for (int i = 0; i < 10; ++i) values[i] = fix(le_i16(b + 2 * i));
  const mrb_value records = mrb_ary_new_capa(mrb, 15);
  for (int r = 0; r < 15; ++r) {
    std::int16_t seven[7];
    // Seven words are taken from each 16-byte record and its last two bytes are skipped. The
    // stride must stay 16, not 14: record 14 starts at 24 + 16 x 14 = 248, and its seven words end
    // at 262 of 264.
    for (int i = 0; i < 7; ++i) seven[i] = le_i16(b + 24 + 16 * r + 2 * i);
    mrb_ary_push(mrb, records, fixnums(mrb, seven, 7));
  }
  values[10] = records;
  return array_of(mrb, {fix(ret), mrb_ary_new_from_values(mrb, 11, values)});
}

mrb_value cnc_rdalmmsg(mrb_state* mrb, mrb_value) {
  mrb_int type = 0;
  mrb_int count = 0;
  mrb_get_args(mrb, "ii", &type, &count);
  // This check must precede the block allocation, because the block size is computed from the
  // narrowed count.
  if (!fits<std::int16_t>(type, count)) {
    wrp::record(mrb, cnc_rdalmmsg, wrp::kNoSuchNumber);
    return array_of(mrb, {fix(wrp::kNoSuchNumber), fix(0), mrb_ary_new(mrb)});
  }
  const std::int16_t asked = static_cast<std::int16_t>(count);
  // The block follows the count asked, with no cut to a fixed maximum as in the system lists. The
  // product is taken in 64 bits; 10 messages give 10 x 44 - 1 = 439.
  const wrp::Block buffer = wrp::api_block(mrb, std::int64_t{asked} * static_cast<std::int64_t>(kAlarmRecord) - 1);
  // Without a block the call still goes out, but with a count of 0, so it is not told of room that
  // does not exist. The list is then forced empty below, which keeps the loop off a null pointer.
  std::int16_t word = buffer ? asked : 0;
  const std::int16_t ret = f_cnc_rdalmmsg(static_cast<std::int16_t>(type), &word, buffer.get());
  wrp::record(mrb, cnc_rdalmmsg, ret);
  const int n = buffer ? wrp::listed_records(ret, word, asked, kAlarmMsgMost) : 0;
  const mrb_value list = mrb_ary_new_capa(mrb, n);
  for (int i = 0; i < n; ++i) {
    const unsigned char* rec = buffer.get() + static_cast<std::size_t>(i) * kAlarmRecord;
    const std::int16_t length = le_i16(rec + 10);
    // One byte more than the field and zeroed, so the text stays terminated even when all 32 bytes
    // are copied.
    char text[kAlarmText + 1] = {};
    // The length comes from the record, so it is clamped before the copy: 40 copies 32 bytes and
    // -1 copies none. The script still receives the length as the record states it.
    std::memcpy(text, rec + 12, static_cast<std::size_t>(std::clamp<int>(length, 0, kAlarmText)));
    mrb_ary_push(mrb, list, array_of(mrb, {fix(le_i32(rec)), fix(le_i16(rec + 4)),
                                           fix(le_i16(rec + 6)), fix(length),
                                           wrp::text_value(mrb, text, kAlarmText)}));
  }
  return array_of(mrb, {fix(ret), fix(n), list});
}

mrb_value cnc_getfigure(mrb_state* mrb, mrb_value) {
  mrb_int kind = 0;
  mrb_get_args(mrb, "i", &kind);
  std::int16_t word = 0;
  // Both arrays go back with all 32 elements; `word` is returned beside them and does not shorten
  // them. Elements that the call leaves alone read as 0.
  std::int16_t first[kFigures] = {};
  std::int16_t second[kFigures] = {};
  const std::int16_t ret = fits<std::int16_t>(kind)
                               ? f_cnc_getfigure(static_cast<std::int16_t>(kind), &word, first, second)
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_getfigure, ret);
  return array_of(mrb, {fix(ret), fix(word), fixnums(mrb, first, kFigures), fixnums(mrb, second, kFigures)});
}

mrb_value cnc_mcdp_create(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  // The arguments are read only so that a wrong number or type raises in the script; the values
  // are dropped, the result is always 0 and no code is recorded.
  mrb_get_args(mrb, "ii", &a, &b);
  return fix(0);
}

mrb_value cnc_rdprt_lvl(mrb_state* mrb, mrb_value) {
  mrb_int item = 0;
  mrb_get_args(mrb, "i", &item);
  std::int16_t read_level = 0;
  std::int16_t write_level = 0;
  const std::int16_t ret = fits<std::int16_t>(item)
                               ? f_cnc_rdprt_lvl(static_cast<std::int16_t>(item), &read_level, &write_level)
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_rdprt_lvl, ret);
  return array_of(mrb, {fix(ret), fix(read_level), fix(write_level)});
}

mrb_value cnc_wrprt_lvl(mrb_state* mrb, mrb_value) {
  mrb_int item = 0;
  mrb_int read_level = 0;
  mrb_int write_level = 0;
  mrb_get_args(mrb, "iii", &item, &read_level, &write_level);
  // All three values are tested together before any is narrowed. A bare cast would turn item 65536
  // into 0 and write the levels of a different item.
  const std::int16_t ret = fits<std::int16_t>(item, read_level, write_level)
                               ? f_cnc_wrprt_lvl(static_cast<std::int16_t>(item), static_cast<std::int16_t>(read_level),
                                                 static_cast<std::int16_t>(write_level))
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_wrprt_lvl, ret);
  return fix(ret);
}

mrb_value cnc_rdprt_data(mrb_state* mrb, mrb_value) {
  mrb_int item = 0;
  mrb_get_args(mrb, "i", &item);
  std::int16_t data = 0;
  const std::int16_t ret =
      fits<std::int16_t>(item) ? f_cnc_rdprt_data(static_cast<std::int16_t>(item), &data) : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_rdprt_data, ret);
  return array_of(mrb, {fix(ret), fix(data)});
}

mrb_value cnc_rdope_lvl(mrb_state* mrb, mrb_value) {
  std::int16_t level = 0;
  const std::int16_t ret = f_cnc_rdope_lvl(&level);
  wrp::record(mrb, cnc_rdope_lvl, ret);
  return array_of(mrb, {fix(ret), fix(level)});
}

mrb_value cnc_prot_pswinp(mrb_state* mrb, mrb_value) {
  mrb_value text = mrb_nil_value();
  mrb_get_args(mrb, "S", &text);
  // mrb_string_value_cstr raises on a string with an embedded zero byte, so such text never
  // reaches the call cut short. The pointer belongs to the mruby string and is not freed here.
  const std::int16_t ret = f_cnc_prot_pswinp(mrb_string_value_cstr(mrb, &text));
  wrp::record(mrb, cnc_prot_pswinp, ret);
  return fix(ret);
}

mrb_value cnc_prot_pswcan(mrb_state* mrb, mrb_value) {
  const std::int16_t ret = f_cnc_prot_pswcan();
  wrp::record(mrb, cnc_prot_pswcan, ret);
  return fix(ret);
}

// The mount, unmount and mount-check names share general stubs from wrp instead of having
// functions of their own.
constexpr ScriptMethodRow kRows[] = {
    {"cnc_rdcncid", cnc_rdcncid, MRB_ARGS_NONE()},
    {"cnc_getdtailerr", cnc_getdtailerr, MRB_ARGS_ANY()},
    {"cnc_statinfo2", cnc_statinfo2, MRB_ARGS_ANY()},
    {"cnc_rdsyssoft3", cnc_rdsyssoft3, MRB_ARGS_ANY()},
    {"cnc_rddiaginfo", cnc_rddiaginfo, MRB_ARGS_ANY()},
    {"cnc_rddiagnum", cnc_rddiagnum, MRB_ARGS_NONE()},
    {"cnc_rdsyshard", cnc_rdsyshard, MRB_ARGS_ANY()},
    {"cnc_sysinfo_ex", cnc_sysinfo_ex, MRB_ARGS_NONE()},
    {"cnc_rdalmmsg", cnc_rdalmmsg, MRB_ARGS_ANY()},
    {"cnc_getfigure", cnc_getfigure, MRB_ARGS_ANY()},
    {"cnc_mcdp_create", cnc_mcdp_create, MRB_ARGS_ANY()},
    {"cnc_mcdp_mount", wrp::zero_stub, MRB_ARGS_NONE()},
    {"cnc_mcdp_unmount", wrp::zero_stub, MRB_ARGS_NONE()},
    {"cnc_mcdp_mountchk", wrp::zero_pair_stub, MRB_ARGS_ANY()},
    {"cnc_rdprt_lvl", cnc_rdprt_lvl, MRB_ARGS_ANY()},
    {"cnc_wrprt_lvl", cnc_wrprt_lvl, MRB_ARGS_ANY()},
    {"cnc_rdprt_data", cnc_rdprt_data, MRB_ARGS_ANY()},
    {"cnc_rdope_lvl", cnc_rdope_lvl, MRB_ARGS_ANY()},
    {"cnc_prot_pswinp", cnc_prot_pswinp, MRB_ARGS_ANY()},
    {"cnc_prot_pswcan", cnc_prot_pswcan, MRB_ARGS_ANY()},
    {nullptr, nullptr, MRB_ARGS_NONE()},
};

// Rows are keyed by function pointer, not by script name. Mount and unmount share wrp::zero_stub,
// so its two rows must carry the same number, 241, as a pointer cannot tell the two names apart.
constexpr ScriptApiNumberRow kNumbers[] = {
    {wrp::zero_stub, 241},     {wrp::zero_stub, 241},     {wrp::zero_pair_stub, 242},
    {cnc_getfigure, 310},      {cnc_rdsyssoft3, 311},     {cnc_rddiaginfo, 312},
    {cnc_rddiagnum, 313},      {cnc_rdsyshard, 314},      {cnc_sysinfo_ex, 315},
    {cnc_rdalmmsg, 316},       {cnc_getdtailerr, 317},    {cnc_statinfo2, 318},
    {cnc_rdope_lvl, 320},      {cnc_prot_pswinp, 321},    {cnc_prot_pswcan, 322},
    {cnc_rdprt_lvl, 325},      {cnc_wrprt_lvl, 326},      {cnc_rdprt_data, 327},
    {cnc_rdcncid, 354},        {cnc_mcdp_create, 465},
};

}  // namespace

const wrp::ModuleTable& wrp_cnc_oth_api_table() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const wrp::ModuleTable table{"WrpCncOthApi", kRows, kNumbers};
  return table;
}
