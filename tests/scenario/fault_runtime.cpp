// fault_runtime.cpp - the runtime as it ships, with one seam for the fault
// walk: every member open of the screen-data readers (archive_open_member,
// wrapped at link time) is counted, and the n-th can be made to fail as a
// member or container the F-ROM cannot give would (2 for a member, 1 for a
// container opened alone). The walk finds the two exports by name.
#include <cstdint>

#include "base/archive.h"

namespace {

std::uint64_t opens = 0;    // member opens so far
std::uint64_t failing = 0;  // index of the open that fails, 0: none

}  // namespace

extern "C" std::int16_t __real__Z19archive_open_memberPKcS0_i(const char* container,
                                                              const char* member, int channel);

extern "C" std::int16_t __wrap__Z19archive_open_memberPKcS0_i(const char* container,
                                                              const char* member, int channel) {
  if (++opens == failing) {
    return member != nullptr && member[0] != '\0' ? kArchiveNoMember : kArchiveNoContainer;
  }
  return __real__Z19archive_open_memberPKcS0_i(container, member, channel);
}

// The n-th member open from now fails (0: none).
extern "C" [[gnu::visibility("default")]] void qv_fail_nth_member_open(std::uint64_t n) {
  failing = n != 0 ? opens + n : 0;
}

// Member opens so far.
extern "C" [[gnu::visibility("default")]] std::uint64_t qv_member_open_count() { return opens; }
