// container_index.cpp - the prefix index of the screen-data container.
#include "base/container_index.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/helpers.h"
#include "base/sram.h"
#include "tovi.h"

ContainerIndexRow* container_index = nullptr;
std::int16_t container_index_count = 0;

namespace {

constexpr int kLineSize = 100;
constexpr const char* kScreenTable = "SCREEN2.INF";
constexpr std::string_view kSpaces = " \t\r\n\f\v";

void drop_index() {
  container_index_count = 0;
  if (container_index != nullptr) f_free(container_index);
  container_index = nullptr;
}

// The count of the first line ("%hd"): false when it is negative or does not
// fit. A line without a number gives 0.
bool parse_count(const char* line, std::int16_t* count) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(line, &end, 10);
  if (end == line) {
    *count = 0;
    return true;
  }
  if (errno != 0 || v < 0 || v > INT16_MAX) return false;
  *count = static_cast<std::int16_t>(v);
  return true;
}

// The first word of a line, cut to the row's width and upper-cased.
void parse_name(std::string_view line, ContainerIndexRow* row) {
  const std::size_t start = line.find_first_not_of(kSpaces);
  if (start == std::string_view::npos) return;
  line.remove_prefix(start);
  std::string_view word = line.substr(0, line.find_first_of(kSpaces));
  word = word.substr(0, sizeof row->name - 1);
  std::memcpy(row->name, word.data(), word.size());
  row->name[word.size()] = '\0';
  for (char* p = row->name; *p != '\0'; ++p) char_to_upper(p);
}

// Equality of the first three characters (or up to a common NUL) of a stored
// entry name and an index name.
bool equal_prefix3(const char (&entry)[16], const char* name) {
  return std::strncmp(entry, name, 3) == 0;
}

void set_first_positions(const ArchiveChannelRow& row) {
  for (int r = 0; r < container_index_count; ++r) {
    container_index[r].first_position = 0;
    for (int i = 0; i < row.entry_count; ++i) {
      const ArchiveDirEntry e = archive_dir_entry(row, i);
      if (equal_prefix3(e.name, container_index[r].name)) {
        container_index[r].first_position = static_cast<std::int16_t>(i);
        break;
      }
    }
  }
}

}  // namespace

int call_aux_from_init() {
  drop_index();
  if (Qvprmcntl[kQvprmContainerIndex] == 0) return 0;

  if (archive_open_member(ZelDatFile, kScreenTable, 0) != kArchiveOk) return 1;
  char line[kLineSize];
  std::int16_t count = 0;
  if (archive_read_line(line, kLineSize, 0) != 0 || !parse_count(line, &count)) {
    archive_close(0);
    return 1;
  }

  ContainerIndexRow* rows = nullptr;
  if (count > 0) {
    rows = static_cast<ContainerIndexRow*>(checked_calloc(count, sizeof(ContainerIndexRow)));
  }
  for (int r = 0; r < count; ++r) {
    if (archive_read_line(line, kLineSize, 0) != 0) {
      f_free(rows);
      archive_close(0);
      return 1;
    }
    parse_name(line, &rows[r]);
  }
  archive_close(0);
  container_index = rows;
  container_index_count = count;

  for (int channel = 0; channel < kArchiveChannels; ++channel) {
    if (archive_open_member(ZelDatFile, "", channel) != kArchiveOk) {
      drop_index();
      return 1;
    }
    set_first_positions(ArchiveChannel[channel]);
    archive_close(channel);
  }
  return 0;
}
