// memfile.cpp - channel-0 member reading for the loaders of task 1.
#include "base/memfile.h"

#include <array>
#include <cstdint>

#include "base/archive.h"

namespace {

// A thin layer over the archive calls: open a member, take lines or bytes from it, then close it.
// No handle is passed around; the channel and the line counter are the shared state, so the
// counter covers whatever is read by line since counting was switched on.
constexpr int kChannel = 0;
constexpr int kSkipLineSize = 2560;

std::uint8_t line_counting = 0;
std::int32_t line_counter = 0;

}  // namespace

void memfile_reset() { memfile_line_count(0); }

int memfile_open(const char* name, const char* /*mode*/) {
  return archive_open_member(ZelDatFile, name, kChannel) == kArchiveOk ? 1 : 0;
}

int memfile_open_counted(const char* name, const char* mode) {
  line_counting = 1;
  line_counter = 0;
  return memfile_open(name, mode);
}

char* memfile_gets(char* buf, int max) {
  if (line_counting != 0) ++line_counter;
  if (max <= 0) return nullptr;
  return archive_read_line(buf, max, kChannel) == 0 ? buf : nullptr;
}

std::size_t memfile_read(void* buf, std::size_t size, std::size_t count) {
  if (size == 0 || count == 0) return 0;
  std::size_t bytes = 0;
  // A product that overflows or passes the 32-bit limit is cut to INT32_MAX, since archive_read
  // takes a signed length.
  if (__builtin_mul_overflow(size, count, &bytes) || bytes > INT32_MAX) bytes = INT32_MAX;
  const std::int32_t read = archive_read(buf, static_cast<std::int32_t>(bytes), kChannel);
  // A partial item is dropped: 10 bytes with size 4 give 2.
  return static_cast<std::size_t>(read) / size;
}

int memfile_skip_lines(int n) {
  if (archive_seek(0, 0, kChannel) != kArchiveOk) return -1;
  std::array<char, kSkipLineSize> line;
  // Skipped lines go through memfile_gets, so they count too.
  for (int i = 0; i < n; ++i) {
    if (memfile_gets(line.data(), kSkipLineSize) == nullptr) return -1;
  }
  return 0;
}

std::int32_t memfile_line_count(int keep) {
  const std::int32_t count = line_counter;
  if (keep == 0) {
    line_counting = 0;
    line_counter = 0;
  }
  return count;
}

std::int16_t memfile_close() { return archive_close(kChannel); }
