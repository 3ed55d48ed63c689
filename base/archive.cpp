// archive.cpp - the screen-data container: channels, member lookup and reads.
#include "base/archive.h"

#include <algorithm>
#include <cstring>

#include "base/alloc.h"
#include "base/console.h"
#include "base/container_index.h"
#include "base/helpers.h"
#include "base/sram.h"
#include "tovi.h"

char ZelDatFile[16] = "QVF0QVDT.MEM";

ArchiveChannelRow ArchiveChannel[kArchiveChannels] = {};
ZCmpFunc pfnZCmpFunc = nullptr;
ZBmpFunc pfnZBmpFunc = nullptr;

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// Names archive_open_member recorded per channel: the container it opened
// and the member it last opened there, as the caller wrote it.
char recorded_container[kArchiveChannels][kArchiveNameMax + 1];
char recorded_member[kArchiveChannels][kArchiveNameMax + 1];

bool valid_channel(int channel) { return channel >= 0 && channel < kArchiveChannels; }

// Exact equality of a stored entry name with a name of at most 12 characters.
bool entry_name_equals(const ArchiveDirEntry& e, const char* name) {
  return std::strncmp(e.name, name, sizeof e.name) == 0;
}

// First directory position worth searching for name: the start of its
// three-letter group when the container index applies, else 0.
int lookup_start(const ArchiveChannelRow& row, const char* name) {
  if (Qvprmcntl[kQvprmNoCache] == 0 || container_index == nullptr ||
      container_index_count <= 0 ||
      std::strncmp(row.container_name, ZelDatFile, sizeof ZelDatFile) != 0) {
    return 0;
  }
  for (int i = 0; i < container_index_count; ++i) {
    if (container_index_same_group(container_index[i].name, name)) {
      const int start = container_index[i].first_position;
      return start > 0 ? start : 0;
    }
  }
  return 0;
}

// Bytes [offset, offset + size) of directory entry i of a container at data.
struct MemberRange {
  std::uint64_t begin;
  std::uint64_t end;
};
// i counts from 0 below the directory's count, which the opening checked is not negative.
MemberRange member_range(const std::uint8_t* data, int i) {
  ArchiveDirEntry e;
  std::memcpy(&e,
              data + sizeof(ArchiveHeader) + sizeof(ArchiveDirEntry) * static_cast<std::size_t>(i),
              sizeof e);
  return {e.offset, std::uint64_t{e.offset} + e.size};
}

// The members of a container hold bytes of their own: no member with bytes
// inside the container overlaps its header and directory or another member
// (an entry past the end is no member, see archive_find_member). Members laid
// out in directory order are checked in one pass; others are sorted by offset
// first, on a table of entry numbers from the heap (none to be had: the
// container cannot be checked, and is refused). count is the directory's
// count, which the caller checked is not negative.
bool members_apart(const std::uint8_t* data, std::uint32_t size, int count) {
  const auto in_use = [&](const MemberRange& r) { return r.end > r.begin && r.end <= size; };
  const std::uint64_t directory_end =
      sizeof(ArchiveHeader) +
      std::uint64_t{sizeof(ArchiveDirEntry)} * static_cast<std::uint64_t>(count);
  std::uint64_t end = directory_end;
  int i = 0;
  for (; i < count; ++i) {
    const MemberRange r = member_range(data, i);
    if (!in_use(r)) continue;
    if (r.begin < end) break;
    end = r.end;
  }
  if (i == count) return true;
  auto* order = static_cast<int*>(heap_malloc(sizeof(int) * static_cast<std::size_t>(count)));
  if (order == nullptr) return false;
  int used = 0;
  for (int k = 0; k < count; ++k) {
    if (in_use(member_range(data, k))) order[used++] = k;
  }
  std::sort(order, order + used,
            [&](int a, int b) { return member_range(data, a).begin < member_range(data, b).begin; });
  end = directory_end;
  bool apart = true;
  for (int k = 0; k < used && apart; ++k) {
    const MemberRange r = member_range(data, order[k]);
    apart = r.begin >= end;
    end = r.end;
  }
  f_free(order);
  return apart;
}

void close_container(ArchiveChannelRow& row) {
  row.container_open = 0;
  row.member_open = 0;
}

}  // namespace

std::int16_t archive_open_container(const char* name, const char* mode, int channel) {
  if (!valid_channel(channel) || name == nullptr || mode == nullptr) return kArchiveNoContainer;
  ArchiveChannelRow& row = ArchiveChannel[channel];
  if (row.container_open != 0 || !text_equal_nocase(mode, "r")) return kArchiveNoContainer;

  tovi_from_info info = {};
  if (f_aux_from_rdqvdatainfo(name, &info) != 0 || info.data == nullptr) {
    return kArchiveNoContainer;
  }
  if (info.size < sizeof(ArchiveHeader)) return kArchiveNoContainer;
  const auto* data = static_cast<const std::uint8_t*>(info.data);
  ArchiveHeader header;
  std::memcpy(&header, data, sizeof header);
  if (header.count < 0) return kArchiveNoContainer;
  // The whole directory must lie inside the mapping.
  const std::uint64_t directory_end =
      sizeof(ArchiveHeader) +
      std::uint64_t{sizeof(ArchiveDirEntry)} * static_cast<std::uint64_t>(header.count);
  if (directory_end > info.size) return kArchiveNoContainer;
  if (!members_apart(data, info.size, header.count)) return kArchiveNoContainer;

  copy_text(row.container_name, sizeof row.container_name, name);
  row.container_data = data;
  row.container_size = info.size;
  row.entry_count = header.count;
  row.member_open = 0;
  row.container_open = 1;
  return kArchiveOk;
}

std::int16_t archive_find_member(const char* name, int channel) {
  char error_text[kZipTextSize] = {};
  char cause_text[kZipTextSize] = {};
  if (!valid_channel(channel)) return kArchiveNoMember;
  ArchiveChannelRow& row = ArchiveChannel[channel];
  // A failed lookup leaves no member open.
  row.member_open = 0;
  if (row.container_open == 0 || name == nullptr || name[0] == '\0' ||
      strnlen(name, kArchiveNameMax + 1) > kArchiveNameMax) {
    return kArchiveNoMember;
  }

  char upper[kArchiveNameMax + 1];
  copy_text(upper, sizeof upper, name);
  text_to_upper(upper);

  for (int i = lookup_start(row, upper); i < row.entry_count; ++i) {
    const ArchiveDirEntry e = archive_dir_entry(row, i);
    if (!entry_name_equals(e, upper)) continue;
    // An entry whose bytes pass the end of the container is not a member.
    if (std::uint64_t{e.offset} + e.size > row.container_size || e.size > INT32_MAX) continue;

    copy_text(row.member_name, sizeof row.member_name, upper);
    row.member_data = row.container_data + e.offset;
    row.member_size = static_cast<std::int32_t>(e.size);
    row.position = 0;
    if (pfnZCmpFunc != nullptr) {
      const std::uint8_t* data =
          pfnZCmpFunc(upper, row.member_data, &row.member_size, error_text, cause_text, channel);
      if (data == nullptr) {
        error_text[kZipTextSize - 1] = '\0';
        cause_text[kZipTextSize - 1] = '\0';
        err_print(error_text);
        err_print("Cause:");
        err_print(cause_text);
        err_print("\n");
        fatal_error_screen();
      }
      row.member_data = data;
      if (row.member_size < 0) row.member_size = 0;
    }
    row.member_open = 1;
    return kArchiveOk;
  }
  return kArchiveNoMember;
}

std::int16_t archive_open_member(const char* container, const char* member, int channel) {
  if (container == nullptr || !valid_channel(channel)) return kArchiveNoContainer;
  if (member == nullptr) return kArchiveNoMember;
  ArchiveChannelRow& row = ArchiveChannel[channel];

  // A container that is recorded but no longer open (its last open failed) is
  // opened again rather than taken as open.
  if (container[0] != '\0' &&
      (!text_equal_nocase(container, recorded_container[channel]) || row.container_open == 0)) {
    if (recorded_container[channel][0] != '\0') close_container(row);
    if (archive_open_container(container, "r", channel) != kArchiveOk) return kArchiveNoContainer;
    copy_text(recorded_container[channel], sizeof recorded_container[channel], container);
  } else if (row.member_open != 0 && text_equal_nocase(member, recorded_member[channel])) {
    // The member already open: rewind it, without a new lookup.
    archive_seek(0, 0, channel);
    return kArchiveOk;
  }

  if (archive_find_member(member, channel) == kArchiveOk || member[0] == '\0') {
    copy_text(recorded_member[channel], sizeof recorded_member[channel], member);
    return kArchiveOk;
  }
  return kArchiveNoMember;
}

std::int16_t archive_close(int channel) {
  if (!valid_channel(channel) || recorded_container[channel][0] == '\0') return kArchiveOk;
  ArchiveChannelRow& row = ArchiveChannel[channel];
  const std::int16_t result = row.container_open != 0 ? kArchiveOk : kArchiveAlreadyClosed;
  close_container(row);
  recorded_container[channel][0] = '\0';
  recorded_member[channel][0] = '\0';
  return result;
}

void archive_reset() {
  for (int c = 0; c < kArchiveChannels; ++c) archive_close(c);
  std::memset(ArchiveChannel, 0, sizeof ArchiveChannel);
  pfnZCmpFunc = nullptr;
  pfnZBmpFunc = nullptr;
}

std::int32_t archive_read(void* dst, std::int32_t n, int channel) {
  if (!valid_channel(channel) || n <= 0) return 0;
  ArchiveChannelRow& row = ArchiveChannel[channel];
  if (row.member_open == 0 || row.position >= row.member_size) return 0;
  const std::int32_t left = row.member_size - row.position;
  const std::int32_t count = n < left ? n : left;
  f_memcpy(dst, row.member_data + row.position, static_cast<std::size_t>(count));
  row.position += count;
  return count;
}

int archive_getc(int channel) {
  if (!valid_channel(channel)) return kArchiveEnd;
  ArchiveChannelRow& row = ArchiveChannel[channel];
  if (row.member_open == 0 || row.position < 0 || row.position >= row.member_size) {
    return kArchiveEnd;
  }
  const std::uint8_t c = row.member_data[row.position++];
  if (c == kCR && row.position < row.member_size && row.member_data[row.position] == kLF) {
    ++row.position;
    return kLF;
  }
  return c;
}

int archive_read_line(char* buf, std::int32_t size, int channel) {
  if (!valid_channel(channel)) return -1;
  ArchiveChannelRow& row = ArchiveChannel[channel];
  if (row.container_open == 0 || row.member_open == 0) return -1;
  if (size <= 0) return 0;
  // No room for a byte: no line can be handed out.
  if (size == 1) {
    buf[0] = '\0';
    return -1;
  }
  // archive_getc byte by byte, on the member in place: CR LF reads as LF,
  // and a 255 byte, like the end, ends the line unstored.
  const std::uint8_t* data = row.member_data;
  const std::int32_t end = row.member_size;
  std::int32_t at = row.position;
  std::int32_t stored = 0;
  bool at_end = false;
  while (stored < size - 1) {
    if (at < 0 || at >= end) {
      at_end = true;
      break;
    }
    std::uint8_t c = data[at++];
    if (c == kCR && at < end && data[at] == kLF) {
      ++at;
      c = kLF;
    }
    if (c == kArchiveEnd) {
      at_end = true;
      break;
    }
    if (c == 0) break;
    buf[stored++] = static_cast<char>(c);
    if (c == kLF) break;
  }
  row.position = at;
  buf[stored] = '\0';
  return at_end && stored == 0 ? -1 : 0;
}

std::int16_t archive_seek(std::int32_t offset, int whence, int channel) {
  if (!valid_channel(channel)) return kArchiveSeekError;
  ArchiveChannelRow& row = ArchiveChannel[channel];
  if (row.container_open == 0 || row.member_open == 0) return kArchiveSeekError;
  std::int64_t base = 0;
  switch (whence) {
    case 0:
      base = 0;
      break;
    case 1:
      base = row.position;
      break;
    case 2:
      base = row.member_size;
      break;
    default:
      return kArchiveSeekError;
  }
  const std::int64_t target = base + offset;
  if (target < 0 || target > row.member_size) return kArchiveSeekError;
  row.position = static_cast<std::int32_t>(target);
  return kArchiveOk;
}

ArchiveDirEntry archive_dir_entry(const ArchiveChannelRow& row, int i) {
  ArchiveDirEntry e;
  // An entry number below the open container's count, never negative.
  std::memcpy(&e,
              row.container_data + sizeof(ArchiveHeader) +
                  sizeof(ArchiveDirEntry) * static_cast<std::size_t>(i),
              sizeof e);
  return e;
}

std::int32_t archive_member_size(int channel) {
  if (!valid_channel(channel) || ArchiveChannel[channel].member_open == 0) return 0;
  return ArchiveChannel[channel].member_size;
}

const std::uint8_t* archive_cur_ptr(int channel) {
  if (!valid_channel(channel)) return nullptr;
  const ArchiveChannelRow& row = ArchiveChannel[channel];
  if (row.member_open == 0) return nullptr;
  return row.member_data + row.position;
}
