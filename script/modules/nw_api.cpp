// nw_api.cpp - the script module WrpNwApi: the names of the platform's
// Ethernet calls with fixed results; no method reaches the network.
#include "script/modules/module_util.h"

namespace {

using wrp::array_of;
using wrp::fix;

// [0, []] without reading arguments.
mrb_value nw_list(mrb_state* mrb, mrb_value) { return array_of(mrb, {fix(0), mrb_ary_new(mrb)}); }

// 0 without reading arguments.
mrb_value nw_zero(mrb_state*, mrb_value) { return fix(0); }

// Reads no arguments, so any call is accepted. The record gets code 2 while the script gets [0,
// 0].
mrb_value eth_comsend(mrb_state* mrb, mrb_value) {
  wrp::record(mrb, eth_comsend, 2);
  return array_of(mrb, {fix(0), fix(0)});
}

// Nothing fills the zeroed block, so for n of 0 or more the result is [0, 0, 0, ""]. A negative n
// gives three elements, [2, 0, ""]. Neither way records. The size still matters: an n too large
// for the allocator raises RuntimeError.
mrb_value eth_comrecv(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int n = 0;
  mrb_get_args(mrb, "ii", &a, &n);
  const wrp::Block buffer = wrp::api_block(mrb, std::int64_t{n} + 1);
  if (!buffer) return array_of(mrb, {fix(2), fix(0), wrp::empty_string(mrb)});
  const char* text = reinterpret_cast<const char*>(buffer.get());
  // The bound n + 2 is the full block: n + 1 is asked for and api_block adds one more byte.
  const std::size_t length = strnlen(text, static_cast<std::size_t>(n) + 2);
  return array_of(mrb, {fix(0), fix(0), fix(static_cast<std::int32_t>(length)),
                        wrp::text_value(mrb, text, length)});
}

mrb_value eth_comstatus(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_get_args(mrb, "i", &a);
  wrp::record(mrb, eth_comstatus, 0);
  return array_of(mrb, {fix(0), fix(0)});
}

// eth_putopen, eth_getopen: the text is taken and ignored.
mrb_value eth_open_text(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_value text = mrb_nil_value();
  mrb_get_args(mrb, "iS", &a, &text);
  // Called for its check alone: a text with an embedded zero byte raises ArgumentError before
  // anything is recorded.
  mrb_string_value_cstr(mrb, &text);
  // Both script names record under this one function, so the record's method pointer does not tell
  // eth_putopen from eth_getopen.
  wrp::record(mrb, eth_open_text, 0);
  return fix(0);
}

// The second result echoes the integer argument, not the length of the text: eth_put(100, "abc")
// returns [0, 100].
mrb_value eth_put(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_value text = mrb_nil_value();
  mrb_get_args(mrb, "iS", &a, &text);
  mrb_string_value_cstr(mrb, &text);
  wrp::record(mrb, eth_put, 0);
  return array_of(mrb, {fix(0), fix(static_cast<std::int32_t>(a))});
}

}  // namespace

// eth_putclose (also WrpCncPrgApi.cnc_file_cpmv_restart).
mrb_value wrp_eth_putclose(mrb_state* mrb, mrb_value) {
  // Kept outside the unnamed namespace because another module's table refers to it by the
  // declaration in module_util.h. The argument is read for its check only.
  mrb_int a = 0;
  mrb_get_args(mrb, "i", &a);
  wrp::record(mrb, wrp_eth_putclose, 0);
  return fix(0);
}

namespace {

// Returns [0, "", n]. The text is empty because the block stays zeroed, and n is handed back as
// given, so even -1, which gets no block, returns [0, "", -1].
mrb_value eth_get(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  const wrp::Block buffer = wrp::api_block(mrb, std::int64_t{n} + 1);
  const mrb_value text =
      buffer ? wrp::text_value(mrb, reinterpret_cast<const char*>(buffer.get()),
                               static_cast<std::size_t>(n) + 2)
             : wrp::empty_string(mrb);
  wrp::record(mrb, eth_get, 0);
  return array_of(mrb, {fix(0), text, fix(static_cast<std::int32_t>(n))});
}

// MRB_ARGS_ANY leaves argument checks to mrb_get_args inside each function; the stubs that never
// call it take whatever the script passes.
constexpr ScriptMethodRow kRows[] = {
    {"eth_open_ftp", wrp::pair_stub, MRB_ARGS_ANY()},   {"eth_put_ftp", wrp::pair_stub, MRB_ARGS_ANY()},
    {"eth_close_ftp", nw_zero, MRB_ARGS_ANY()},  {"eth_get_ftp", wrp::pair_stub, MRB_ARGS_ANY()},
    {"eth_rdparam", nw_list, MRB_ARGS_ANY()},    {"eth_wrparam", nw_zero, MRB_ARGS_ANY()},
    {"eth_rddsmode", nw_list, MRB_ARGS_ANY()},   {"eth_wrdsmode", nw_zero, MRB_ARGS_ANY()},
    {"eth_rdhost", wrp::pair_stub, MRB_ARGS_ANY()},     {"eth_wrhost", nw_zero, MRB_ARGS_ANY()},
    {"eth_comopen", wrp::pair_stub, MRB_ARGS_ANY()},    {"eth_comclose", wrp::pair_stub, MRB_ARGS_ANY()},
    {"eth_comsend", eth_comsend, MRB_ARGS_ANY()}, {"eth_comrecv", eth_comrecv, MRB_ARGS_ANY()},
    {"eth_comstatus", eth_comstatus, MRB_ARGS_ANY()},
    {"eth_putopen", eth_open_text, MRB_ARGS_ANY()}, {"eth_put", eth_put, MRB_ARGS_ANY()},
    {"eth_putclose", wrp_eth_putclose, MRB_ARGS_ANY()},
    {"eth_getopen", eth_open_text, MRB_ARGS_ANY()}, {"eth_get", eth_get, MRB_ARGS_ANY()},
    {"eth_getclose", wrp::zero_stub, MRB_ARGS_ANY()},
};
static_assert(std::size(kRows) == 21);

// A function serving several names has one row for each number, as wrp::pair_stub does with six.
// Rows from other modules join them when the tables are gathered: wrp::zero_stub also appears in
// WrpPmcApi from 376, so 413 is not its lowest number.
constexpr ScriptApiNumberRow kNumbers[] = {
    {eth_open_text, 408}, {eth_put, 409},       {wrp_eth_putclose, 410}, {eth_open_text, 411},
    {eth_get, 412},       {wrp::zero_stub, 413}, {wrp::pair_stub, 414},     {wrp::pair_stub, 415},
    {wrp::pair_stub, 416},       {nw_zero, 417},       {nw_list, 418},      {nw_zero, 419},
    {nw_list, 422},       {nw_zero, 423},       {wrp::pair_stub, 424},      {nw_zero, 425},
    {wrp::pair_stub, 426},       {wrp::pair_stub, 427},       {eth_comsend, 428},  {eth_comrecv, 429},
    {eth_comstatus, 430},
};

}  // namespace

const wrp::ModuleTable& wrp_nw_api_table() {
  static const wrp::ModuleTable table{"WrpNwApi", kRows, kNumbers};
  return table;
}
