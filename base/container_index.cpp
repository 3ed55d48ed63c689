// container_index.cpp - the prefix index of the screen-data container.
#include "base/container_index.h"

#include <cstring>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/sram.h"
#include "tovi.h"

// Points at container_index_count rows, or is null when the count is 0. call_aux_from_init
// publishes both together after every name has been read, and then fills in the positions.
ContainerIndexRow* container_index = nullptr;
std::int16_t container_index_count = 0;

// Clearing the switch as well means a later call_aux_from_init builds nothing until the byte is
// set again.
void container_index_reset() {
  Qvprmcntl[kQvprmNoCache] = 0;
  if (container_index != nullptr) f_free(container_index);
  container_index = nullptr;
  container_index_count = 0;
}

namespace {

constexpr const char* kScreenTable = "SCREEN2.INF";

void drop_index() {
  container_index_count = 0;
  if (container_index != nullptr) f_free(container_index);
  container_index = nullptr;
}

// The count of the first line ("%hd"): false when it is negative or does not
// fit. A line without a number gives 0.
bool parse_count(const char* line, std::int16_t* count) {
  std::int64_t v = 0;
  if (!LineScan(line).number(&v)) {
    *count = 0;
    return true;
  }
  // The count must fit the 16-bit total: 32767 passes, while 32768 and -1 are refused.
  if (v < 0 || v > INT16_MAX) return false;
  *count = static_cast<std::int16_t>(v);
  return true;
}

// The first word of a line, cut to the row's width and upper-cased; a blank
// line leaves the row as it was.
void parse_name(const char* line, ContainerIndexRow* row) {
  // The rows come zeroed from the allocation, so a blank line leaves an empty name.
  if (LineScan(line).word(row->name, sizeof row->name)) text_to_upper(row->name);
}

void set_first_positions(const ArchiveChannelRow& row) {
  for (int r = 0; r < container_index_count; ++r) {
    // Each pass starts again from 0, so the positions that remain are those of the last channel
    // passed in.
    container_index[r].first_position = 0;
    for (int i = 0; i < row.entry_count; ++i) {
      const ArchiveDirEntry e = archive_dir_entry(row, i);
      if (container_index_same_group(e.name, container_index[r].name)) {
        container_index[r].first_position = static_cast<std::int16_t>(i);
        break;
      }
    }
  }
}

}  // namespace

bool container_index_same_group(const char* a, const char* b) {
  // "MEN01" and "MENU" match; "ME" and "MEN" do not, because the NUL takes part in the comparison.
  return std::strncmp(a, b, kContainerIndexGroup) == 0;
}

int call_aux_from_init() {
  // The old index goes first, so every early return below leaves none behind.
  drop_index();
  if (Qvprmcntl[kQvprmNoCache] == 0) return 0;

  if (archive_open_member(ZelDatFile, kScreenTable, 0) != kArchiveOk) return 1;
  char line[kMemberLineSize];
  std::int16_t count = 0;
  if (archive_read_line(line, kMemberLineSize, 0) != 0 || !parse_count(line, &count)) {
    archive_close(0);
    return 1;
  }

  ContainerIndexRow* rows = nullptr;
  if (count > 0) {
    rows = static_cast<ContainerIndexRow*>(
        checked_calloc(static_cast<std::size_t>(count), sizeof(ContainerIndexRow)));
  }
  for (int r = 0; r < count; ++r) {
    if (archive_read_line(line, kMemberLineSize, 0) != 0) {
      // The rows are still local here, so drop_index could not free them.
      f_free(rows);
      archive_close(0);
      return 1;
    }
    parse_name(line, &rows[r]);
  }
  // Channel 0 must be free again before the loop below opens it.
  archive_close(0);
  container_index = rows;
  container_index_count = count;

  for (int channel = 0; channel < kArchiveChannels; ++channel) {
    if (archive_open_member(ZelDatFile, "", channel) != kArchiveOk) {
      drop_index();
      return 1;
    }
    // The channel's directory row is read while the channel is still open.
    set_first_positions(ArchiveChannel[channel]);
    archive_close(channel);
  }
  return 0;
}
