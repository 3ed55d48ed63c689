// container_fuzz.cpp - fuzz target of the screen-data container: the input is
// a whole container. Every member its directory lists is looked up and read
// by line, byte, block and seek on the three channels, first by plain lookup
// and then with the container index built from its "SCREEN2.INF".
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/archive.h"
#include "base/container_index.h"
#include "base/memfile.h"
#include "base/sram.h"
#include "fuzz_support.h"

namespace {

using qvfuzz::check;

// An open member lies inside its container and its position inside it.
void check_open_member(int channel) {
  const ArchiveChannelRow& row = ArchiveChannel[channel];
  check(row.member_open != 0, "a member opened with result 0 is open");
  check(row.member_size >= 0 && row.position >= 0 && row.position <= row.member_size,
        "the read position lies inside the member");
  const std::uint8_t* start = row.container_data;
  const std::uint8_t* end = start + row.container_size;
  check(row.member_data >= start && row.member_data + row.member_size <= end,
        "the member lies inside its container");
}

void read_lines(int channel, std::int32_t size) {
  char line[128];
  // Each line takes at least one byte, so the member ends within its size.
  for (std::int32_t i = 0; i <= archive_member_size(channel) + 1; ++i) {
    if (archive_read_line(line, size, channel) != 0) break;
    check(std::strlen(line) < static_cast<std::size_t>(size), "a line fits its buffer");
  }
}

void read_member(int channel) {
  check_open_member(channel);
  const std::int32_t size = archive_member_size(channel);
  read_lines(channel, 100);
  archive_seek(0, 0, channel);
  read_lines(channel, 3);
  archive_seek(0, 0, channel);
  for (std::int32_t i = 0; i <= size && archive_getc(channel) != kArchiveEnd; ++i) {
  }
  std::uint8_t block[64];
  for (std::int32_t whence = 0; whence <= 3; ++whence) {
    for (const std::int32_t offset : {-1, 0, 1, size / 2, size, size + 1}) {
      if (archive_seek(offset, whence, channel) != kArchiveOk) continue;
      check_open_member(channel);
      const std::int32_t before = ArchiveChannel[channel].position;
      const std::int32_t got = archive_read(block, sizeof block, channel);
      check(got >= 0 && got <= size - before, "a block read stays inside the member");
    }
  }
}

// The directory entry's name as a lookup name (entries need not end in NUL).
void entry_name(int i, char (&name)[sizeof ArchiveDirEntry::name + 1]) {
  const ArchiveDirEntry e = archive_dir_entry(ArchiveChannel[0], i);
  std::memcpy(name, e.name, sizeof e.name);
  name[sizeof e.name] = '\0';
}

void read_every_member() {
  if (archive_open_member(ZelDatFile, "", 0) != kArchiveOk) return;
  const int count = ArchiveChannel[0].entry_count;
  for (int i = 0; i < count; ++i) {
    char name[sizeof ArchiveDirEntry::name + 1];
    entry_name(i, name);
    const int channel = i % kArchiveChannels;
    // An empty name opens the container alone.
    if (name[0] != '\0' && archive_open_member(ZelDatFile, name, channel) == kArchiveOk) {
      read_member(channel);
    }
    // Channel 0 keeps the directory open for the next entry.
    if (channel != 0) archive_close(channel);
  }
  archive_close(0);
  // The member reader of the loaders, line by line with counting.
  char first[sizeof ArchiveDirEntry::name + 1] = "";
  if (archive_open_member(ZelDatFile, "", 0) == kArchiveOk && count > 0) entry_name(0, first);
  archive_close(0);
  if (memfile_open_counted(first, "r") != 0) {
    char line[100];
    while (memfile_gets(line, sizeof line) != nullptr) {
    }
    memfile_skip_lines(2);
  }
  memfile_close();
  memfile_line_count(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  qvfuzz::install_container(data, size);
  qvfuzz::run_to_stop([] {
    read_every_member();
    Qvprmcntl[kQvprmNoCache] = 1;
    if (call_aux_from_init() == 0) read_every_member();
  });
  for (int c = 0; c < kArchiveChannels; ++c) archive_close(c);
  return 0;
}
