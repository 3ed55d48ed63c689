// from_seri_api.cpp - the script modules WrpFromApi (F-ROM user files) and
// WrpSeriApi (the serial line). Their platform results are 32-bit values,
// returned unchanged; when a result is recorded differs by method.

#include <algorithm>
#include <array>
#include <iterator>

#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

// Stride of one directory entry in the from_getdir buffer. The method uses bytes 0 to 23 of an
// entry and skips the last 8.
constexpr std::size_t kDirEntry = 32;
// rs_open hands f_rs_open a block of exactly this many integers, however long the script's Array
// is.
constexpr int kSerialParams = 11;
// Milliseconds in one unit of the tick count that rs_wait passes to f_rs_wait.
constexpr std::uint32_t kTickMs = 8;

// Both Strings are converted before the platform call. mrb_string_value_cstr raises ArgumentError
// on an embedded zero byte, so such a name or mode opens nothing and records nothing.
mrb_value from_open(mrb_state* mrb, mrb_value) {
  mrb_value name = mrb_nil_value();
  mrb_value mode = mrb_nil_value();
  mrb_get_args(mrb, "SS", &name, &mode);
  const char* text = mrb_string_value_cstr(mrb, &name);
  const std::int32_t ret = f_aux_from_open(text, mrb_string_value_cstr(mrb, &mode));
  wrp::record(mrb, from_open, ret);
  return fix(ret);
}

mrb_value from_close(mrb_state* mrb, mrb_value) {
  const std::int32_t ret = f_aux_from_close();
  wrp::record(mrb, from_close, ret);
  return fix(ret);
}

mrb_value from_select(mrb_state* mrb, mrb_value) {
  mrb_value name = mrb_nil_value();
  mrb_get_args(mrb, "S", &name);
  const std::int32_t ret = f_aux_from_select(mrb_string_value_cstr(mrb, &name));
  wrp::record(mrb, from_select, ret);
  return fix(ret);
}

mrb_value from_moveptr(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "ii", &a, &b);
  const std::int32_t ret = f_aux_from_moveptr(a, b);
  wrp::record(mrb, from_moveptr, ret);
  return fix(ret);
}

// Returns [result, text]. A negative n gets no block and gives [0, ""] with neither a platform
// call nor a record; n = 0 still reaches the platform.
mrb_value from_read(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  // Widened to 64 bits before the addition, so the largest n cannot overflow. api_block adds a
  // byte of its own: n = 10 gives 12 zeroed bytes, which keeps the text terminated when the
  // platform fills all 10.
  const wrp::Block buffer = wrp::api_block(mrb, std::int64_t{n} + 1);
  if (!buffer) return array_of(mrb, {fix(0), wrp::empty_string(mrb)});
  char* b = reinterpret_cast<char*>(buffer.get());
  const std::int32_t ret = f_aux_from_read(b, n);
  // Zero is the one result recorded here, and it goes through record_always; other codes, negative
  // ones included, reach the script alone.
  if (ret == 0) wrp::record_always(mrb, from_read, 0);
  return array_of(mrb, {fix(ret), wrp::text_value(mrb, b, static_cast<std::size_t>(n) + 1)});
}

// Asks twice: first with a null buffer for the number of entries, then with a block sized from
// that answer. The result changes shape: [code, 0] when the first call fails or finds nothing,
// otherwise [code, entries, count], where an entry is [text, integer, integer].
mrb_value from_getdir(mrb_state* mrb, mrb_value) {
  std::int32_t count = 0;
  std::int32_t ret = f_aux_from_getdir(nullptr, &count);
  // This early way out also skips the record, so a failure of the first call is seen in the
  // returned code alone.
  if (ret != 0 || count <= 0) return array_of(mrb, {fix(ret), fix(0)});
  const std::int32_t room = count;
  // The 1 taken off makes up for the byte api_block adds: 3 entries ask for 95 and get exactly 96
  // bytes.
  const wrp::Block buffer = wrp::api_block(mrb, std::int64_t{room} * std::int64_t{kDirEntry} - 1);
  ret = f_aux_from_getdir(buffer.get(), &count);
  // The buffer holds the first `room` entries, whatever the second count says.
  const std::int32_t n = std::clamp(count, 0, room);
  const mrb_value entries = mrb_ary_new_capa(mrb, n);
  for (std::int32_t i = 0; i < n; ++i) {
    // The 16-byte text field may be full and carry no terminator, hence the bound of 16 in
    // text_value; the two little-endian integers follow at offsets 16 and 20.
    const unsigned char* e = buffer.get() + static_cast<std::size_t>(i) * kDirEntry;
    mrb_ary_push(mrb, entries,
                 array_of(mrb, {wrp::text_value(mrb, reinterpret_cast<const char*>(e), 16),
                                fix(le_i32(e + 16)), fix(le_i32(e + 20))}));
  }
  wrp::record(mrb, from_getdir, ret);
  return array_of(mrb, {fix(ret), entries, fix(n)});
}

mrb_value from_getinfo(mrb_state* mrb, mrb_value) {
  mrb_value name = mrb_nil_value();
  mrb_get_args(mrb, "S", &name);
  const std::int32_t ret = f_aux_from_getinfo(mrb_string_value_cstr(mrb, &name));
  if (ret == -1) wrp::record(mrb, from_getinfo, ret);
  return fix(ret);
}

mrb_value from_getc(mrb_state*, mrb_value) { return fix(f_aux_from_getc()); }

// Same buffer rule as from_read, but whatever code the platform returns is passed to record, after
// the text has been built.
mrb_value from_gets(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  const wrp::Block buffer = wrp::api_block(mrb, std::int64_t{n} + 1);
  if (!buffer) return array_of(mrb, {fix(0), wrp::empty_string(mrb)});
  char* b = reinterpret_cast<char*>(buffer.get());
  const std::int32_t ret = f_aux_from_gets(b, n);
  const mrb_value text = wrp::text_value(mrb, b, static_cast<std::size_t>(n) + 1);
  wrp::record(mrb, from_gets, ret);
  return array_of(mrb, {fix(ret), text});
}

// The list is fitted to kSerialParams integers: missing ones stay 0 and extra ones are ignored, so
// a list of 3 leaves params 3 to 10 at zero.
mrb_value rs_open(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_value list = mrb_nil_value();
  mrb_value mode = mrb_nil_value();
  mrb_get_args(mrb, "iAS", &a, &list, &mode);
  const char* text = mrb_string_value_cstr(mrb, &mode);
  std::array<std::int32_t, kSerialParams> params{};
  const mrb_int n = std::min<mrb_int>(RARRAY_LEN(list), kSerialParams);
  for (mrb_int i = 0; i < n; ++i) {
    // The checked conversion raises TypeError for an element such as nil. It runs before
    // f_rs_open, so a bad list never opens the line.
    params[static_cast<std::size_t>(i)] =
        static_cast<std::int32_t>(mrb_integer(mrb_to_int(mrb, mrb_ary_ref(mrb, list, i))));
  }
  const std::int32_t ret = f_rs_open(a, params.data(), text);
  wrp::record(mrb, rs_open, ret);
  return fix(ret);
}

mrb_value rs_close(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_get_args(mrb, "i", &a);
  const std::int32_t ret = f_rs_close(a);
  wrp::record(mrb, rs_close, ret);
  return fix(ret);
}

// Success is 1 here, not 0; any other result is recorded, through record_always.
mrb_value rs_putc(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "ii", &a, &b);
  const std::int32_t ret = f_rs_putc(a, b);
  if (ret != 1) wrp::record_always(mrb, rs_putc, ret);
  return fix(ret);
}

mrb_value rs_getc(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_get_args(mrb, "i", &a);
  const std::int32_t ret = f_rs_getc(a);
  if (ret == -1) wrp::record(mrb, rs_getc, ret);
  return fix(ret);
}

// The data go as a zero-terminated copy: the platform never reads past it.
mrb_value rs_write(mrb_state* mrb, mrb_value) {
  mrb_value data = mrb_nil_value();
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "Sii", &data, &a, &b);
  // The byte length is used instead of a C string conversion, so zero bytes inside the data are
  // copied too and do not raise.
  const mrb_int length = RSTRING_LEN(data);
  const wrp::Block copy = wrp::api_block(mrb, length);
  if (copy) std::memcpy(copy.get(), RSTRING_PTR(data), static_cast<std::size_t>(length));
  // An empty String gets no block, and the literal gives the platform a valid pointer in its
  // place.
  const std::int32_t ret = f_rs_write(copy ? reinterpret_cast<const char*>(copy.get()) : "", a, b);
  if (ret == -1) wrp::record(mrb, rs_write, ret);
  return fix(ret);
}

// Returns [length, text]. With n below 1 there is no block, yet the platform is still called, with
// a null pointer and a size of 0, and its code is returned.
mrb_value rs_read(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "ii", &n, &b);
  const wrp::Block buffer = wrp::api_block(mrb, n);
  const std::int32_t asked = buffer ? n : 0;
  const mrb_value text = wrp::empty_string(mrb);
  std::int32_t length = f_rs_read(reinterpret_cast<char*>(buffer.get()), asked, b);
  if (length > 0 && buffer) {
    // The text ends at the first zero byte and the returned length follows it: if the platform
    // reports 5 for the bytes A, B, 0, C, D, the script gets [2, "AB"]. Zero or negative results
    // skip this step and are returned unchanged.
    const std::int32_t shown = static_cast<std::int32_t>(
        strnlen(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(asked)));
    if (length != shown) length = shown;
    mrb_str_cat(mrb, text, reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(length));
  }
  if (length == -1) wrp::record(mrb, rs_read, length);
  return array_of(mrb, {fix(length), text});
}

mrb_value rs_buffer(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "ii", &a, &b);
  const std::int32_t ret = f_rs_buffer(a, b);
  if (ret == -1) wrp::record(mrb, rs_buffer, ret);
  return fix(ret);
}

mrb_value rs_status(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_get_args(mrb, "i", &a);
  return fix(f_rs_status(a));
}

// The wait is given in milliseconds and rounded up to whole ticks, so it is never cut short: 16 ms
// is 2 ticks, 17 ms is 3, and 0 stays 0.
mrb_value rs_wait(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_int c = 0;
  mrb_int ms = 0;
  mrb_get_args(mrb, "iiii", &a, &b, &c, &ms);
  // The unsigned conversion turns a negative time into a very long one: -1 becomes 4294967295 ms,
  // or 536870912 ticks.
  const std::uint32_t value = static_cast<std::uint32_t>(ms);
  // Adding the remainder's tick after the division avoids the overflow that adding 7 beforehand
  // would cause near the top of the range.
  const std::uint32_t ticks = value / kTickMs + (value % kTickMs != 0 ? 1u : 0u);
  const std::int32_t ret = f_rs_wait(a, b, c, ticks);
  // 0, 8 and 16 are returned without a record; any other code is recorded.
  if (ret != 0 && ret != 8 && ret != 16) wrp::record(mrb, rs_wait, ret);
  return fix(ret);
}

constexpr ScriptMethodRow kFromRows[] = {
    {"aux_from_open", from_open, MRB_ARGS_ANY()},     {"aux_from_close", from_close, MRB_ARGS_NONE()},
    {"aux_from_select", from_select, MRB_ARGS_ANY()}, {"aux_from_moveptr", from_moveptr, MRB_ARGS_ANY()},
    {"aux_from_read", from_read, MRB_ARGS_ANY()},     {"aux_from_getdir", from_getdir, MRB_ARGS_NONE()},
    {"aux_from_getinfo", from_getinfo, MRB_ARGS_ANY()}, {"aux_from_getc", from_getc, MRB_ARGS_NONE()},
    {"aux_from_gets", from_gets, MRB_ARGS_ANY()},
};
static_assert(std::size(kFromRows) == 9);

// Keyed by function, the same pointer the methods give to record. from_getc has a number although
// it records nothing.
constexpr ScriptApiNumberRow kFromNumbers[] = {
    {from_open, 399},  {from_close, 400},   {from_select, 401}, {from_moveptr, 402},
    {from_read, 403},  {from_getdir, 404},  {from_getinfo, 405}, {from_getc, 406},
    {from_gets, 407},
};

constexpr ScriptMethodRow kSeriRows[] = {
    {"rs_open", rs_open, MRB_ARGS_ANY()},     {"rs_close", rs_close, MRB_ARGS_ANY()},
    {"rs_putc", rs_putc, MRB_ARGS_ANY()},     {"rs_getc", rs_getc, MRB_ARGS_ANY()},
    {"rs_write", rs_write, MRB_ARGS_ANY()},   {"rs_read", rs_read, MRB_ARGS_ANY()},
    {"rs_buffer", rs_buffer, MRB_ARGS_ANY()}, {"rs_status", rs_status, MRB_ARGS_ANY()},
    {"rs_wait", rs_wait, MRB_ARGS_ANY()},
};
static_assert(std::size(kSeriRows) == 9);

constexpr ScriptApiNumberRow kSeriNumbers[] = {
    {rs_open, 390},  {rs_close, 391},  {rs_putc, 392},   {rs_getc, 393},  {rs_write, 394},
    {rs_read, 395},  {rs_buffer, 396}, {rs_status, 397}, {rs_wait, 398},
};

}  // namespace

// The function-local static is built on first use, so the table is ready even when the API number
// table is gathered during static initialization. Its spans point at the constant arrays above,
// which live as long as the program.
const wrp::ModuleTable& wrp_from_api_table() {
  static const wrp::ModuleTable table{"WrpFromApi", kFromRows, kFromNumbers};
  return table;
}

const wrp::ModuleTable& wrp_seri_api_table() {
  static const wrp::ModuleTable table{"WrpSeriApi", kSeriRows, kSeriNumbers};
  return table;
}
