// module_util.h - what the Wrp script modules share: their registration
// tables, the API numbers they bring, and the small builders of their
// results (Fixnums, Strings, Arrays) and of their result buffers.
#ifndef QV_SCRIPT_MODULES_MODULE_UTIL_H
#define QV_SCRIPT_MODULES_MODULE_UTIL_H

#include <mruby.h>
#include <mruby/array.h>
#include <mruby/string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "base/byte_order.h"
#include "base/numbers.h"
#include "script/script_api.h"
#include "script/script_modules.h"

namespace wrp {

// One module as its register function defines it: the name, the rows in
// registration order and the API numbers its functions bring.
struct ModuleTable {
  const char* name;
  std::span<const ScriptMethodRow> rows;
  std::span<const ScriptApiNumberRow> numbers;
};

// Defines the module and every row of its table (a closing row with a null
// function ends the table early).
void define_module(mrb_state* mrb, const ModuleTable& table);

inline mrb_value fix(std::int32_t v) { return mrb_fixnum_value(v); }

// A String of text up to its first zero byte, at most max bytes.
inline mrb_value text_value(mrb_state* mrb, const char* text, std::size_t max) {
  if (text == nullptr) return mrb_str_new(mrb, "", 0);
  return mrb_str_new(mrb, text, strnlen(text, max));
}

inline mrb_value empty_string(mrb_state* mrb) { return mrb_str_new(mrb, "", 0); }

// A fixed-shape Array of the values, in order.
inline mrb_value array_of(mrb_state* mrb, std::initializer_list<mrb_value> values) {
  return mrb_ary_new_from_values(mrb, static_cast<mrb_int>(values.size()), values.begin());
}

// A block of script_api_alloc, freed on every way out of the method
// (a raise included).
struct MrbFree {
  mrb_state* mrb;
  void operator()(void* p) const { mrb_free(mrb, p); }
};
using Block = std::unique_ptr<unsigned char, MrbFree>;

// A zeroed block of n + 1 bytes; empty for n below 1; RuntimeError
// "malloc error" when memory is short.
// A count beyond mrb_int asks for the most there is, which the state's
// capped allocator refuses.
inline Block api_block(mrb_state* mrb, std::int64_t n) {
  const mrb_int asked = static_cast<mrb_int>(std::min<std::int64_t>(n, MRB_INT_MAX));
  return Block(static_cast<unsigned char*>(script_api_alloc(mrb, asked)), MrbFree{mrb});
}

// A value as a 32-bit integer through mruby's checked conversion
// (TypeError for nil, a String and the like).
inline std::int32_t to_i32(mrb_state* mrb, mrb_value v) {
  return static_cast<std::int32_t>(mrb_integer(mrb_to_int(mrb, v)));
}
// Element i of an Array as a 32-bit integer: past the end 0, otherwise the
// checked conversion.
inline std::int32_t int_at(mrb_state* mrb, mrb_value list, mrb_int i) {
  if (i >= RARRAY_LEN(list)) return 0;
  return to_i32(mrb, mrb_ary_ref(mrb, list, i));
}

// The code of a number the CNC does not have: a method refuses with it an
// item, group, pot, area, address or count argument that does not fit the
// platform field it goes into (fits, base/numbers.h), before the call, so
// that no number from outside reaches the CNC or the PMC cut to another
// item's.
constexpr std::int16_t kNoSuchNumber = 3;

// ---- list reads ----

// The records a list read's result is built from: after a successful read
// the count the platform gave back, held to the records offered; after a
// failed read the same, but never more than a successful read of that call
// can return (most), so a large count asked of a CNC that refuses the read
// builds no more zeroed records than a real answer could hold. A list
// method returns this number as its count, so the count always matches the
// list beside it.
inline int listed_records(std::int16_t ret, int back, int offered, int most) {
  const int n = std::clamp(back, 0, std::max(offered, 0));
  return ret == 0 ? n : std::min(n, most);
}

// The record of a method's failure on interpreter index 1 (detail 0).
inline void record(mrb_state* mrb, mrb_func_t method, int code) {
  script_api_error_detail(mrb, method, code, 0);
}
inline void record_always(mrb_state* mrb, mrb_func_t method, int code) {
  script_api_error_detail_always(mrb, method, code, 0);
}

// Forwards of two String arguments ("SS") to a platform call: its code,
// recorded for the method.
template <std::int16_t (*Call)(const char*, const char*)>
mrb_value forward_two_texts(mrb_state* mrb, mrb_func_t method) {
  mrb_value a = mrb_nil_value();
  mrb_value b = mrb_nil_value();
  mrb_get_args(mrb, "SS", &a, &b);
  const char* x = mrb_string_value_cstr(mrb, &a);
  const std::int16_t ret = Call(x, mrb_string_value_cstr(mrb, &b));
  record(mrb, method, ret);
  return fix(ret);
}

// The constant-zero stub shared by several modules: reads nothing, records
// nothing, returns 0.
mrb_value zero_stub(mrb_state* mrb, mrb_value self);
// [0, 0] without reading arguments or recording (the Ethernet stubs of
// WrpNwApi and WrpFileApi.findclose).
mrb_value pair_stub(mrb_state* mrb, mrb_value self);
// [0, 0] without reading arguments or recording (WrpCncOthApi.cnc_mcdp_mountchk,
// WrpFileApi.aux_file_usbinfo).
mrb_value zero_pair_stub(mrb_state* mrb, mrb_value self);

}  // namespace wrp

// WrpNwApi.eth_putclose, also WrpCncPrgApi.cnc_file_cpmv_restart.
mrb_value wrp_eth_putclose(mrb_state* mrb, mrb_value self);

// The module tables, for registration and for the tests of their method lists.
const wrp::ModuleTable& wrp_cnc_his_api_table();
const wrp::ModuleTable& wrp_cnc_oth_api_table();
const wrp::ModuleTable& wrp_file_api_table();
const wrp::ModuleTable& wrp_ms_c_api_table();
const wrp::ModuleTable& wrp_ansi_c_api_table();
const wrp::ModuleTable& wrp_pmc_api_table();
const wrp::ModuleTable& wrp_from_api_table();
const wrp::ModuleTable& wrp_seri_api_table();
const wrp::ModuleTable& wrp_nw_api_table();
const wrp::ModuleTable& wrp_cnc_dt_api_table();
const wrp::ModuleTable& wrp_cnc_axis_api_table();
const wrp::ModuleTable& wrp_cnc_prg_api_table();
const wrp::ModuleTable& wrp_cnc_tl_mng_api_table();
const wrp::ModuleTable& wrp_cnc_tl_life_api_table();
const wrp::ModuleTable& wrp_cnc_ds_api_table();
// The tables above, in the order every state defines the modules (the one
// list of the modules, kept with their registration in script_modules.cpp).
std::span<const wrp::ModuleTable* const> wrp_module_tables();

#endif
