// cnc_dir.cpp - the program directory of the current path: the programs of
// the program store (cnc_store.cpp) with their comments and lengths, by
// program number or by position.
#include <algorithm>
#include <cstring>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncData;

// Serves two directory calls from one reader; they differ in how the start is chosen and in the
// record size. The entry points pass their name and a flag to read_dir, which takes the lock,
// checks the arguments, then an injected fault, and finds the first program. fill writes
// fixed-size records from there until the programs or the caller's count run out. The lock is held
// through the copying, since the iterators point into the live store.
constexpr int kDirType = 2;
constexpr int kDir2Record = 60;
constexpr int kDir2Comment = 8;
constexpr int kDir4Record = 88;
constexpr int kDir4Comment = 12;

// Fills up to *num records of the programs the iterator range yields.
template <typename It>
std::int16_t fill(It it, It end, std::int16_t* num, void* records, int record_size,
                  int comment_at) {
  auto* p = static_cast<unsigned char*>(records);
  std::int16_t n = 0;
  for (; it != end && n < *num; ++it, ++n) {
    unsigned char* r = p + static_cast<std::ptrdiff_t>(n) * record_size;
    std::memset(r, 0, static_cast<std::size_t>(record_size));
    store_u32(r, static_cast<std::uint32_t>(it->first));
    store_u32(r + 4, static_cast<std::uint32_t>(it->second.text.size()));
    const std::size_t room = static_cast<std::size_t>(record_size - comment_at - 1);
    const std::string& c = it->second.comment;
    // The record was zeroed and its last byte is never copied to, so the comment ends in a zero:
    // at most 60 - 8 - 1 = 51 characters, or 88 - 12 - 1 = 75 by position.
    std::memcpy(r + comment_at, c.data(), std::min(c.size(), room));
  }
  *num = n;
  return n == 0 ? kCncNumber : kCncOk;
}

std::int16_t read_dir(const char* call, bool by_position, std::int16_t type, std::int32_t* top,
                      std::int16_t* num, void* records) {
  Sim& s = sim();
  s.sync_point(call, CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (top == nullptr || num == nullptr || records == nullptr) return cnc_finish_locked(s, kCncData);
  if (type != kDirType) return cnc_finish_locked(s, kCncAttrib);
  if (*num < 1) return cnc_finish_locked(s, kCncLength);
  std::int16_t detail = 0;
  const std::int16_t code = cnc_injected_locked(s, CncData::kDirectory, *top, *top, false, &detail);
  if (code != kCncOk) return cnc_finish_locked(s, code, detail);
  const auto& programs = cnc_current_locked(s).store.programs.programs;
  auto it = programs.begin();
  if (by_position) {
    // Positions count from 1, and zero or less means the first program. A *top of 3 skips 2. A
    // skip past the end must not reach std::advance, so it becomes end().
    const std::int64_t skip = std::max<std::int64_t>(*top, 1) - 1;
    if (skip >= static_cast<std::int64_t>(programs.size())) {
      it = programs.end();
    } else {
      std::advance(it, skip);
    }
  } else {
    // Starts at the first program number not below *top, which itself need not exist.
    it = programs.lower_bound(*top);
  }
  return fill(it, programs.end(), num, records, by_position ? kDir4Record : kDir2Record,
              by_position ? kDir4Comment : kDir2Comment);
}

}  // namespace
}  // namespace tovi

extern "C" std::int16_t f_cnc_rdprogdir2(std::int16_t type, std::int32_t* top, std::int16_t* num,
                                         void* records) {
  return tovi::read_dir("f_cnc_rdprogdir2", false, type, top, num, records);
}

extern "C" std::int16_t f_cnc_rdprogdir4(std::int16_t type, std::int32_t* top, std::int16_t* num,
                                         void* records) {
  return tovi::read_dir("f_cnc_rdprogdir4", true, type, top, num, records);
}
