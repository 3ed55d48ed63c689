// cnc_macro.cpp - custom macro variables (doubles; vacant = all 64 bits set)
// and P-code variables ({mantissa, decimals}; vacant = {0, -1}) of each path.
//
// A transfer moves a whole range or nothing: every variable of it must exist
// (else 3) and every written value must be valid (else 5). Counts go in as
// the number of variables asked for and come back as the number moved (0
// after a failure); a count below 1 is 2. Injected faults are checked after
// the numbers.
#include <bit>
#include <cmath>
#include <cstring>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncData;
using tovi_sim::CncPcode;

// The pattern is a NaN and compares unequal even to itself, so vacancy can only be recognized by
// the bits.
constexpr std::uint64_t kVacantBits = ~std::uint64_t{0};
// Indexed by a number of decimals, which has to be known to lie in 0..9 first.
constexpr double kPow10[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Only this exact pattern counts as vacant. std::isfinite is false for it as well as for other
// NaNs, so the checks on written values must ask vacant() first or a vacant value would be
// refused.
bool vacant(double v) { return std::bit_cast<std::uint64_t>(v) == kVacantBits; }

// {1234, 2} gives 12.34. Decimals outside 0..9, the vacant -1 among them, give the vacant double,
// which also keeps the index inside kPow10.
double pcode_to_double(const CncPcode& v) {
  if (v.decimals < 0 || v.decimals > 9) return std::bit_cast<double>(kVacantBits);
  return v.mantissa / kPow10[v.decimals];
}

// The fewest decimals that hold v exactly, or failing that the most that
// keep the mantissa within 32 bits; false when not even 0 decimals do.
bool double_to_pcode(double v, CncPcode* out) {
  // Has to come before the finite test, which would refuse the vacant pattern. The default record
  // it leaves is what macro_transfer recognizes by its negative decimals.
  if (vacant(v)) {
    *out = CncPcode{};
    return true;
  }
  if (!std::isfinite(v)) return false;
  int best = -1;
  // 1.5 is not whole with 0 decimals but is 15 with 1, so it becomes {15, 1}. 100/3 never comes
  // out whole: 7 decimals give 333333333, 8 would pass 2147483647, so it becomes {333333333, 7}.
  for (int d = 0; d <= 9; ++d) {
    const double m = v * kPow10[d];
    // One more decimal only makes the mantissa larger, so the search can stop here. The limit is
    // symmetric: a value of -2147483648 is refused.
    if (std::fabs(std::round(m)) > 2147483647.0) break;
    // Noted before the test for exactness, so a value that is never exact keeps the last d that
    // fitted. The tolerance lets 4e-10 pass with 0 decimals, which stores it as mantissa 0.
    best = d;
    // Exact up to the rounding of the multiplication.
    if (std::fabs(m - std::round(m)) <= 1e-9 + std::fabs(m) * 1e-13) break;
  }
  if (best < 0) return false;
  *out = CncPcode{static_cast<std::int32_t>(std::round(v * kPow10[best])), best};
  return true;
}

// Checks a range transfer of n variables from first: 0, or a code.
std::int16_t check_range(Sim& s, CncData data, const std::vector<tovi_sim::CncRange>& numbers,
                         std::int64_t first, std::int64_t n, bool write, std::int16_t* detail) {
  // Comes first because a count below 1 would put the end of the range before its start.
  if (n < 1) return kCncLength;
  // The sum is taken in 64 bits, so a first near the 32-bit limit cannot wrap around into numbers
  // that exist.
  if (!cnc_numbers_exist(numbers, first, first + n - 1)) return kCncNumber;
  return cnc_injected_locked(s, data, first, first + n - 1, write, detail);
}

// Range transfers of doubles: read (values out) or write (values in).
std::int16_t macro_transfer(Sim& s, CncData data, std::int32_t first, std::int32_t* count,
                            double* values, bool write) {
  // Held from the checks to the last value moved, so a transfer sees one state of the path. The f_
  // functions that call in here must not hold s.mu already.
  std::lock_guard lk(s.mu);
  if (count == nullptr) return cnc_finish_locked(s, kCncData);
  // Read before it is cleared; from here on a failure leaves 0 in *count, and only the two
  // successful ends put n back.
  const std::int32_t n = *count;
  *count = 0;
  if (values == nullptr) return cnc_finish_locked(s, kCncData);
  CncPath& path = cnc_current_locked(s);
  const bool pcode = data == CncData::kPcode;
  std::int16_t detail = 0;
  const std::int16_t code = check_range(s, data, pcode ? path.pcode_numbers : path.macro_numbers,
                                        first, n, write, &detail);
  if (code != kCncOk) return cnc_finish_locked(s, code, detail);
  if (!write) {
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t number = first + i;
      // The maps hold no vacant entries: a number that exists but has no entry is vacant, so this
      // default stands whenever find() comes back empty.
      double v = std::bit_cast<double>(kVacantBits);
      if (pcode) {
        const auto it = path.pcodes.find(number);
        if (it != path.pcodes.end()) v = pcode_to_double(it->second);
      } else {
        const auto it = path.macros.find(number);
        if (it != path.macros.end()) v = it->second;
      }
      values[i] = v;
    }
    *count = n;
    return kCncOk;
  }
  // The first pass over the values converts and checks without touching the path, which is what
  // makes a write move everything or nothing. The converted P-code values are kept for the second
  // pass.
  std::vector<CncPcode> pcodes(pcode ? static_cast<std::size_t>(n) : 0);
  for (std::int32_t i = 0; i < n; ++i) {
    const bool ok = pcode ? double_to_pcode(values[i], &pcodes[i])
                          : vacant(values[i]) || std::isfinite(values[i]);
    if (!ok) return cnc_finish_locked(s, kCncData);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t number = first + i;
    if (pcode) {
      // Writing vacant erases the entry instead of storing it, so that a missing entry remains the
      // one form of vacant.
      if (pcodes[i].decimals < 0) {
        path.pcodes.erase(number);
      } else {
        path.pcodes[number] = pcodes[i];
      }
    } else if (vacant(values[i])) {
      path.macros.erase(number);
    } else {
      path.macros[number] = values[i];
    }
  }
  // A P-code variable is logged as two numbers, mantissa and decimals, a macro variable as the 64
  // bits of its double. Vacant therefore shows as 0, -1 for the former and as -1 for the latter.
  std::vector<std::int64_t> logged;
  for (std::int32_t i = 0; i < n; ++i) {
    if (pcode) {
      logged.push_back(pcodes[i].mantissa);
      logged.push_back(pcodes[i].decimals);
    } else {
      logged.push_back(std::bit_cast<std::int64_t>(values[i]));
    }
  }
  cnc_log_write_locked(s, pcode ? "f_cnc_wrpmacror2" : "f_cnc_wrmacror2", first,
                       static_cast<std::int64_t>(first) + n - 1, std::move(logged));
  *count = n;
  return kCncOk;
}

// Drops the values whose numbers no longer exist, so they cannot reappear if a later change brings
// the numbers back. erase() hands over the next iterator, because the erased one may not be
// advanced.
template <typename Map>
void drop_missing(Map& values, const std::vector<tovi_sim::CncRange>& numbers) {
  for (auto it = values.begin(); it != values.end();) {
    it = cnc_numbers_exist(numbers, it->first, it->first) ? std::next(it) : values.erase(it);
  }
}

}  // namespace
}  // namespace tovi

// ---- f_ functions ----------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;
using tovi_sim::CncData;

extern "C" std::int16_t f_cnc_rdmacror2(std::int32_t first, std::int32_t* count, double* values) {
  Sim& s = tovi::sim();
  // The sync point comes before s.mu is taken, here and in the other f_ functions for variables.
  s.sync_point("f_cnc_rdmacror2", CallKind::kPolling);
  return tovi::macro_transfer(s, CncData::kMacro, first, count, values, false);
}

extern "C" std::int16_t f_cnc_wrmacror2(std::int32_t first, std::int32_t* count,
                                        const double* values) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_wrmacror2", CallKind::kPlain);
  // The cast is sound because macro_transfer only reads from values when write is true.
  return tovi::macro_transfer(s, CncData::kMacro, first, count, const_cast<double*>(values), true);
}

// Range record: {i32 first, i32 last, 4 bytes 0, then {i32 mantissa, i32
// decimals} per variable}, filled for min(last - first + 1, (length - 12) / 8)
// variables; shorter than one variable (20 bytes): 2; first > last: 3.
extern "C" std::int16_t f_cnc_rdpmacror(std::int32_t first, std::int32_t last, std::int16_t length,
                                        void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdpmacror", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (length < 20) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  if (first > last) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  // A length of 30 leaves 18 bytes of data, so 2 variables are filled even if ten were asked for,
  // and only those 2 are checked for existence and faults. The difference is widened first because
  // last - first can overflow 32 bits.
  const std::int64_t n =
      std::min<std::int64_t>(static_cast<std::int64_t>(last) - first + 1, (length - 12) / 8);
  tovi::CncPath& path = tovi::cnc_current_locked(s);
  std::int16_t detail = 0;
  const std::int16_t code =
      tovi::check_range(s, CncData::kPcode, path.pcode_numbers, first, n, false, &detail);
  if (code != tovi::kCncOk) return tovi::cnc_finish_locked(s, code, detail);
  auto* p = static_cast<unsigned char*>(rec);
  tovi::store_u32(p, static_cast<std::uint32_t>(first));
  // The head repeats last as asked for, even when the length cut the range short.
  tovi::store_u32(p + 4, static_cast<std::uint32_t>(last));
  tovi::store_u32(p + 8, 0);
  for (std::int64_t i = 0; i < n; ++i) {
    const auto it = path.pcodes.find(static_cast<std::int32_t>(first + i));
    const tovi_sim::CncPcode v = it != path.pcodes.end() ? it->second : tovi_sim::CncPcode{};
    tovi::store_u32(p + 12 + 8 * i, static_cast<std::uint32_t>(v.mantissa));
    tovi::store_u32(p + 16 + 8 * i, static_cast<std::uint32_t>(v.decimals));
  }
  return tovi::kCncOk;
}

// decimals -1: vacant; 0..9: value is the mantissa; others: 5.
extern "C" std::int16_t f_cnc_wrpmacro(std::int32_t number, std::int32_t value,
                                       std::int16_t decimals) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_wrpmacro", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::CncPath& path = tovi::cnc_current_locked(s);
  std::int16_t detail = 0;
  // Number and faults are checked before the decimals, so a missing number with bad decimals gives
  // 3, not 5.
  const std::int16_t code =
      tovi::check_range(s, CncData::kPcode, path.pcode_numbers, number, 1, true, &detail);
  if (code != tovi::kCncOk) return tovi::cnc_finish_locked(s, code, detail);
  if (decimals < -1 || decimals > 9) return tovi::cnc_finish_locked(s, tovi::kCncData);
  // The value plays no part in a vacant write, but the log below still records it as passed.
  if (decimals == -1) {
    path.pcodes.erase(number);
  } else {
    path.pcodes[number] = tovi_sim::CncPcode{value, decimals};
  }
  tovi::cnc_log_write_locked(s, "f_cnc_wrpmacro", number, number, {value, decimals});
  return tovi::kCncOk;
}

// type 0 (doubles) only; others: 4.
extern "C" std::int16_t f_cnc_rdpmacror2(std::int32_t first, std::int32_t* count, std::int16_t type,
                                         double* values) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdpmacror2", CallKind::kPolling);
  // The lock is confined to this branch, since macro_transfer takes s.mu itself.
  if (type != 0) {
    std::lock_guard lk(s.mu);
    if (count != nullptr) *count = 0;
    return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  }
  return tovi::macro_transfer(s, CncData::kPcode, first, count, values, false);
}

extern "C" std::int16_t f_cnc_wrpmacror2(std::int32_t first, std::int32_t* count, std::int16_t type,
                                         const double* values) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_wrpmacror2", CallKind::kPlain);
  // Refused before the values are looked at, with the same short lock as in f_cnc_rdpmacror2.
  if (type != 0) {
    std::lock_guard lk(s.mu);
    if (count != nullptr) *count = 0;
    return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  }
  return tovi::macro_transfer(s, CncData::kPcode, first, count, const_cast<double*>(values), true);
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

// Number 50 lies in none of these ranges, so a transfer that touches it ends with 3.
const std::vector<CncRange>& cnc_default_macro_numbers() {
  static const std::vector<CncRange> ranges = {{1, 33}, {100, 199}, {500, 999}};
  return ranges;
}

const std::vector<CncRange>& cnc_default_pcode_numbers() {
  static const std::vector<CncRange> ranges = {{10000, 19999}};
  return ranges;
}

double cnc_vacant() { return std::bit_cast<double>(tovi::kVacantBits); }

bool cnc_is_vacant(double v) { return tovi::vacant(v); }

// Narrowing the ranges discards the values that fall outside them; values inside are kept.
void cnc_set_macro_numbers(int path, const std::vector<CncRange>& ranges) {
  tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.macro_numbers = ranges;
    tovi::drop_missing(p.macros, ranges);
    return true;
  });
}

// Takes the vacant pattern or a finite value, as a macro write does, but returns false instead of
// a code and makes no log entry itself.
bool cnc_set_macro(int path, std::int32_t number, double value) {
  if (!tovi::vacant(value) && !std::isfinite(value)) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (!tovi::cnc_numbers_exist(p.macro_numbers, number, number)) return false;
    if (tovi::vacant(value)) {
      p.macros.erase(number);
    } else {
      p.macros[number] = value;
    }
    return true;
  });
}

// An empty optional means there is no such number; a number that exists without a value gives the
// vacant double, to be tested with cnc_is_vacant.
std::optional<double> cnc_macro(int path, std::int32_t number) {
  std::optional<double> out;
  tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (!tovi::cnc_numbers_exist(p.macro_numbers, number, number)) return false;
    const auto it = p.macros.find(number);
    out = it != p.macros.end() ? it->second : cnc_vacant();
    return true;
  });
  // A result belongs to one path, so path 0 gives nothing, whatever the lambda left in out.
  return path == 0 ? std::nullopt : out;
}

void cnc_set_pcode_numbers(int path, const std::vector<CncRange>& ranges) {
  tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.pcode_numbers = ranges;
    tovi::drop_missing(p.pcodes, ranges);
    return true;
  });
}

// Decimals of -1 clear the variable whatever the mantissa is, so it reads back as {0, -1}.
bool cnc_set_pcode(int path, std::int32_t number, CncPcode value) {
  const bool is_vacant = value.decimals == -1;
  if (value.decimals < -1 || value.decimals > 9) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (!tovi::cnc_numbers_exist(p.pcode_numbers, number, number)) return false;
    if (is_vacant) {
      p.pcodes.erase(number);
    } else {
      p.pcodes[number] = value;
    }
    return true;
  });
}

// Tells a missing number (empty) from a vacant one ({0, -1}), in the manner of cnc_macro.
std::optional<CncPcode> cnc_pcode(int path, std::int32_t number) {
  std::optional<CncPcode> out;
  tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (!tovi::cnc_numbers_exist(p.pcode_numbers, number, number)) return false;
    const auto it = p.pcodes.find(number);
    out = it != p.pcodes.end() ? it->second : CncPcode{};
    return true;
  });
  return path == 0 ? std::nullopt : out;
}

}  // namespace tovi_sim
