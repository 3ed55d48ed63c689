// c_lib_api.cpp - the script modules WrpMsCApi (drives, current directory,
// hypot) and WrpAnsiCApi (time conversions and random numbers). Times are
// 32-bit seconds in scripts, an unsigned count from 1970 to 2106 as every
// 32-bit time field is: a script's Integer carries the low 32 bits (negative
// from 2038-01-19 on) and is widened without its sign for the platform.

#include <array>
#include <bit>
#include <cmath>
#include <iterator>

#include "base/date_texts.h"
#include "base/task_env.h"
#include "script/modules/module_util.h"
#include "script/runners.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

// Gives scripts C-library calls as native mruby methods, each reading its arguments with
// mrb_get_args and passing them to an f_ function of the platform layer. The time methods answer
// with an Array led by 0 or -1, while _getdrive, rand and srand return a bare Integer. Script
// times enter through platform_time and leave through low32, and broken-down times through tm_of
// and tm_fields, so both directions keep one form. wrp::record takes a method's own function with
// a result code, and the number tables pair those same functions with API numbers. The two
// functions at the end hand out the finished module tables.
constexpr std::int32_t kAccess = 13;  // EACCES
constexpr std::int32_t kOverflow = 8;  // EW_OVRFLOW
constexpr std::uint64_t kRangeBits = 0x7FF0000000000000ull;
constexpr int kCwdBuffer = 256;
constexpr int kTmFields = 9;

// Drives count from 1 (A) to 26 (Z). A number outside that range gives -1 without calling the
// platform, so the later cast to int cannot cut a larger value onto a valid drive. Both kinds of
// failure report the fixed code 13.
mrb_value ms_chdrive(mrb_state* mrb, mrb_value) {
  mrb_int drive = 0;
  mrb_get_args(mrb, "i", &drive);
  const int ret = drive < 1 || drive > 26 ? -1 : f__chdrive(static_cast<int>(drive));
  if (ret == -1) {
    wrp::record(mrb, ms_chdrive, -1);
    return array_of(mrb, {fix(-1), fix(kAccess)});
  }
  return array_of(mrb, {fix(ret), fix(0)});
}

mrb_value ms_getdrive(mrb_state*, mrb_value) { return fix(f__getdrive()); }

mrb_value ms_chdir(mrb_state* mrb, mrb_value) {
  mrb_value path = mrb_nil_value();
  mrb_get_args(mrb, "S", &path);
  const int ret = f_chdir(mrb_string_value_cstr(mrb, &path));
  if (ret == -1) {
    // The error code is kept per script state and is taken before wrp::record runs, so it belongs
    // to the f_chdir call that just failed.
    const std::int32_t error = get_script_errno(script_state_index(mrb));
    wrp::record(mrb, ms_chdir, -1);
    return array_of(mrb, {fix(-1), fix(error)});
  }
  return array_of(mrb, {fix(ret), fix(0)});
}

// The path has to fit 256 bytes with its terminator. On failure the second element is an empty
// String instead of an error code, so a script must test the first element.
mrb_value ms_getcwd(mrb_state* mrb, mrb_value) {
  char buffer[kCwdBuffer] = {};
  const char* cwd = f_getcwd(buffer, kCwdBuffer);
  if (cwd == nullptr) {
    wrp::record(mrb, ms_getcwd, -1);
    return array_of(mrb, {fix(-1), wrp::empty_string(mrb)});
  }
  return array_of(mrb, {fix(0), wrp::text_value(mrb, buffer, kCwdBuffer)});
}

// cabs and hypot: an infinite result gives the range value and code 8.
mrb_value ms_hypot(mrb_state* mrb, mrb_value) {
  mrb_float x = 0.0;
  mrb_float y = 0.0;
  mrb_get_args(mrb, "ff", &x, &y);
  double r = f_hypot(x, y);
  if (std::isinf(r) && r > 0) {
    wrp::record(mrb, ms_hypot, kOverflow);
    r = static_cast<double>(kRangeBits);
  }
  return array_of(mrb, {mrb_float_value(mrb, r), mrb_float_value(mrb, 0.0)});
}

// The broken-down time of an Array: its first nine elements as integers
// (mruby's checked conversion), missing ones 0.
tovi_tm tm_of(mrb_state* mrb, mrb_value list) {
  // Starts at all zeros, so a short Array is valid: [0, 30, 12] gives 12:30:00 with day, month and
  // year 0. Elements past the ninth are ignored.
  std::array<int, kTmFields> f{};
  const mrb_int n = std::min<mrb_int>(RARRAY_LEN(list), kTmFields);
  for (mrb_int i = 0; i < n; ++i) {
    f[static_cast<std::size_t>(i)] = static_cast<int>(mrb_integer(mrb_to_int(mrb, mrb_ary_ref(mrb, list, i))));
  }
  // The braces fill tovi_tm by position, seconds first and the daylight-saving flag last.
  // tm_fields writes the same order, so an Array from gmtime or localtime can be passed back to
  // mktime or asctime.
  return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
}

mrb_value tm_fields(mrb_state* mrb, const tovi_tm& tm) {
  return array_of(mrb, {fix(tm.tm_sec), fix(tm.tm_min), fix(tm.tm_hour), fix(tm.tm_mday),
                        fix(tm.tm_mon), fix(tm.tm_year), fix(tm.tm_wday), fix(tm.tm_yday),
                        fix(tm.tm_isdst)});
}

// Goes through the unsigned type so that the bit pattern is kept: 2147483648 becomes -2147483648,
// which platform_time turns back into 2147483648.
std::int32_t low32(tovi_time_t t) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(t)); }

// A script's time as the platform's: its 32 bits taken unsigned.
tovi_time_t platform_time(mrb_int t) { return time_of_field(static_cast<std::uint32_t>(t)); }

mrb_value ansi_mktime(mrb_state* mrb, mrb_value) {
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "A", &list);
  tovi_tm tm = tm_of(mrb, list);
  // A time outside 1970 to 2106 is no time of a script's: a failure, never
  // its low 32 bits.
  const tovi_time_t full = f_mktime(&tm);
  // A -1 from f_mktime does not fit the unsigned range and stays -1. The value 4294967295 does
  // fit, but its low 32 bits are also -1, so the last second of the range reports a failure too;
  // 4294967294 is returned as -2.
  const std::int32_t t = fits<std::uint32_t>(full) ? low32(full) : -1;
  if (t == -1) {
    wrp::record(mrb, ansi_mktime, -1);
    return array_of(mrb, {fix(-1), fix(-1)});
  }
  return array_of(mrb, {fix(0), fix(t)});
}

mrb_value ansi_time(mrb_state* mrb, mrb_value) {
  tovi_time_t now = 0;
  // time-narrowing: a script's Integer is 32 bits, and its time the low 32
  // bits of the platform's.
  const std::int32_t t = low32(f_time(&now));
  // Only the exact value -1 means failure. Other negative values are valid times from 2038 on, so
  // this must not become a test for less than 0.
  if (t == -1) {
    wrp::record(mrb, ansi_time, -1);
    return array_of(mrb, {fix(-1), fix(-1)});
  }
  return array_of(mrb, {fix(0), fix(t)});
}

mrb_value ansi_asctime(mrb_state* mrb, mrb_value) {
  mrb_value list = mrb_nil_value();
  mrb_get_args(mrb, "A", &list);
  const tovi_tm tm = tm_of(mrb, list);
  return array_of(mrb, {fix(0), wrp::text_value(mrb, f_asctime(&tm), 64)});
}

// Reads the single Integer argument of ctime, gmtime and localtime. Each caller keeps the result
// in a local because the platform functions take the time by address.
tovi_time_t time_arg(mrb_state* mrb) {
  mrb_int t = 0;
  mrb_get_args(mrb, "i", &t);
  return platform_time(t);
}

mrb_value ansi_ctime(mrb_state* mrb, mrb_value) {
  const tovi_time_t t = time_arg(mrb);
  return array_of(mrb, {fix(0), wrp::text_value(mrb, f_ctime(&t), 64)});
}

// gmtime and localtime: a time the platform cannot convert gives [-1, []].
mrb_value broken_down(mrb_state* mrb, const tovi_tm* tm) {
  // The null test has to come before tm_fields, which reads through the reference. The empty Array
  // keeps the result at two elements in both cases.
  if (tm == nullptr) return array_of(mrb, {fix(-1), mrb_ary_new(mrb)});
  return array_of(mrb, {fix(0), tm_fields(mrb, *tm)});
}

mrb_value ansi_gmtime(mrb_state* mrb, mrb_value) {
  const tovi_time_t t = time_arg(mrb);
  return broken_down(mrb, f_gmtime(&t));
}

mrb_value ansi_localtime(mrb_state* mrb, mrb_value) {
  const tovi_time_t t = time_arg(mrb);
  return broken_down(mrb, f_localtime(&t));
}

mrb_value ansi_difftime(mrb_state* mrb, mrb_value) {
  mrb_int t1 = 0;
  mrb_int t2 = 0;
  mrb_get_args(mrb, "ii", &t1, &t2);
  const ClockTime later = platform_time(t1);
  const ClockTime earlier = platform_time(t2);
  // Compares the widened times, so the order holds across 2038: t1 = -2147483648 and t2 =
  // 2147483647 are one second apart and give 1.0. Equal times give 0.0, and a first time before
  // the second is refused with -1 in both elements.
  if (later < earlier) {
    wrp::record(mrb, ansi_difftime, -1);
    return array_of(mrb, {fix(-1), fix(-1)});
  }
  const std::int64_t seconds = elapsed_time(later, earlier);
  wrp::record(mrb, ansi_difftime, 0);
  return array_of(mrb, {fix(0), mrb_float_value(mrb, static_cast<mrb_float>(seconds))});
}

mrb_value ansi_rand(mrb_state*, mrb_value) { return fix(f_rand()); }

mrb_value ansi_srand(mrb_state* mrb, mrb_value) {
  mrb_int seed = 0;
  mrb_get_args(mrb, "i", &seed);
  // A negative seed wraps to its unsigned value, so -1 seeds with 4294967295 where unsigned has 32
  // bits.
  f_srand(static_cast<unsigned>(seed));
  return fix(0);
}

constexpr ScriptMethodRow kMsRows[] = {
    {"_chdrive", ms_chdrive, MRB_ARGS_ANY()}, {"_getdrive", ms_getdrive, MRB_ARGS_NONE()},
    {"chdir", ms_chdir, MRB_ARGS_ANY()},      {"getcwd", ms_getcwd, MRB_ARGS_NONE()},
    {"cabs", ms_hypot, MRB_ARGS_ANY()},       {"hypot", ms_hypot, MRB_ARGS_ANY()},
};
static_assert(std::size(kMsRows) == 6);

// ms_hypot stands here twice because the script names cabs and hypot share that one function; both
// rows must carry the same number, since wrp::record is given only the function.
constexpr ScriptApiNumberRow kMsNumbers[] = {
    {ms_chdrive, 450}, {ms_getdrive, 451}, {ms_chdir, 452},
    {ms_getcwd, 453},  {ms_hypot, 454},    {ms_hypot, 454},
};

constexpr ScriptMethodRow kAnsiRows[] = {
    {"mktime", ansi_mktime, MRB_ARGS_ANY()},       {"time", ansi_time, MRB_ARGS_NONE()},
    {"asctime", ansi_asctime, MRB_ARGS_ANY()},     {"ctime", ansi_ctime, MRB_ARGS_ANY()},
    {"gmtime", ansi_gmtime, MRB_ARGS_ANY()},       {"localtime", ansi_localtime, MRB_ARGS_ANY()},
    {"difftime", ansi_difftime, MRB_ARGS_ANY()},   {"rand", ansi_rand, MRB_ARGS_NONE()},
    {"srand", ansi_srand, MRB_ARGS_ANY()},
};
static_assert(std::size(kAnsiRows) == 9);

// The order differs from kAnsiRows, so a method and its number are tied by the function and not by
// the row position. A new method needs a row in both tables and a new count in the assertion
// above.
constexpr ScriptApiNumberRow kAnsiNumbers[] = {
    {ansi_rand, 434},  {ansi_srand, 435},   {ansi_mktime, 436},    {ansi_time, 437},
    {ansi_asctime, 438}, {ansi_ctime, 439}, {ansi_gmtime, 440},    {ansi_localtime, 441},
    {ansi_difftime, 442},
};

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const wrp::ModuleTable& wrp_ms_c_api_table() {
  static const wrp::ModuleTable table{"WrpMsCApi", kMsRows, kMsNumbers};
  return table;
}

const wrp::ModuleTable& wrp_ansi_c_api_table() {
  static const wrp::ModuleTable table{"WrpAnsiCApi", kAnsiRows, kAnsiNumbers};
  return table;
}
