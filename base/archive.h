// archive.h - the screen-data container: channels, member lookup and reads.
//
// The design tool installs all screen data as one container file of named
// members on the F-ROM. The platform maps that file; members are read in
// place on one of three channels, each holding one open container and one
// open member. All numbers are little-endian as stored.
#ifndef QV_BASE_ARCHIVE_H
#define QV_BASE_ARCHIVE_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// File name of the screen-data container; every open of screen data passes it.
extern "C" QV_EXPORT char ZelDatFile[16];

// Container header (16 bytes): bytes 0-13 free, then the entry count.
struct ArchiveHeader {
  std::uint8_t reserved[14];
  std::int16_t count;  // negative: the container is unusable
};
static_assert(sizeof(ArchiveHeader) == 16);
static_assert(offsetof(ArchiveHeader, count) == 14);

// Directory entry (32 bytes), entry i at 16 + 32 i.
struct ArchiveDirEntry {
  char name[16];         // NUL-terminated, upper case
  std::uint32_t offset;  // of the member's first byte from the container start
  std::uint32_t size;    // member bytes
  std::uint8_t reserved[8];
};
static_assert(sizeof(ArchiveDirEntry) == 32);
static_assert(offsetof(ArchiveDirEntry, offset) == 16);
static_assert(offsetof(ArchiveDirEntry, size) == 20);

constexpr int kArchiveChannels = 3;
constexpr std::size_t kArchiveNameMax = 12;  // characters of a container or member name

// Results of the channel operations.
enum ArchiveResult : std::int16_t {
  kArchiveOk = 0,
  kArchiveNoContainer = 1,  // container name missing or the container cannot be opened
  kArchiveNoMember = 2,     // member name missing or the member not found
  kArchiveSeekError = 7,
  kArchiveAlreadyClosed = 8,
};
constexpr int kArchiveEnd = 255;  // archive_getc at the end or with nothing open

// One channel: its open container and its open member.
struct ArchiveChannelRow {
  std::uint8_t container_open;
  char container_name[kArchiveNameMax + 1];
  const std::uint8_t* container_data;
  std::uint32_t container_size;
  std::int16_t entry_count;
  std::uint8_t member_open;
  char member_name[kArchiveNameMax + 1];  // upper-cased
  const std::uint8_t* member_data;        // inside the container, or the hook's buffer
  std::int32_t member_size;               // after decompression the inflated size
  std::int32_t position;                  // 0 .. member_size
};
extern ArchiveChannelRow ArchiveChannel[kArchiveChannels];

// Size of the error and cause texts handed to the decompression hook.
constexpr std::size_t kZipTextSize = 160;

// Decompression hook, called for every member found: (upper-cased name,
// member data, address of the member size, error text, cause text, channel).
// It returns the data to read - the member's own data or a buffer of its own,
// with the size updated - or null with both texts filled (kZipTextSize bytes
// each), which stops the runtime.
using ZCmpFunc = const std::uint8_t* (*)(const char* name, const std::uint8_t* data,
                                         std::int32_t* size, char* error_text, char* cause_text,
                                         int channel);
// Null until the settings reader installs it.
extern ZCmpFunc pfnZCmpFunc;

// Compressed-bitmap hook of the image reader: (member name, width out, height
// out, error text, cause text). It returns a new image block {i16 width, i16
// height, pixels} that the caller frees, or null with both texts filled
// (kZipTextSize bytes each). Null until the settings reader installs it.
using ZBmpFunc = std::uint8_t* (*)(const char* name, std::int16_t* width, std::int16_t* height,
                                   char* error_text, char* cause_text);
extern ZBmpFunc pfnZBmpFunc;
// The width and height in the header of a compressed-bitmap member (opened
// on channel 0, nothing inflated), so that an image that cannot fit is
// refused before the hook inflates it: false when the member cannot be
// opened or its header read.
bool zip_bitmap_size(const char* name, std::int16_t* width, std::int16_t* height);

// Opens member of container on channel: 0 opened; 1 container name null or
// the container cannot be opened; 2 member name null or not found. An empty
// member name opens the container alone; an empty container name means the
// container already open on the channel. Reopening the open member (any case)
// rewinds it without a new lookup.
std::int16_t archive_open_member(const char* container, const char* member, int channel);
// Looks name up in the channel's container: 0 found (open at position 0), or
// 2. A failed lookup leaves no member open.
std::int16_t archive_find_member(const char* name, int channel);
// Opens a container alone on a channel (mode "r" only): 0, or 1 when the
// channel's container is already open, the mode is not "r", the platform
// cannot map the file, or the header or directory is bad: a directory past
// the end, or a member whose bytes overlap the directory or another member's.
std::int16_t archive_open_container(const char* name, const char* mode, int channel);
// 0; 8 when the channel's container was already closed; 0 and nothing done
// when no container name is recorded. Forgets the recorded names.
std::int16_t archive_close(int channel);
// Power-on state: every channel closed and cleared, no decompression hooks.
void archive_reset();

// Copies up to n bytes from the read position; the count copied (0 with no
// member open or at the end).
std::int32_t archive_read(void* dst, std::int32_t n, int channel);
// The next byte as 0..255, CR LF as one LF; 255 at the end or with nothing open.
int archive_getc(int channel);
// Reads a line of at most size-1 bytes into buf (a stored LF ends it; a 0 or
// 255 byte ends it unstored): 0, or -1 with nothing open or when the member
// ended before any byte was stored. size 0: 0, buf untouched; size 1: -1.
int archive_read_line(char* buf, std::int32_t size, int channel);
// whence 0 start, 1 current, 2 end: 0 moved; 7 nothing open, a bad whence or
// a target outside 0..member size (position unchanged).
std::int16_t archive_seek(std::int32_t offset, int whence, int channel);
// Directory entry i (0 <= i < entry_count) of the channel's open container.
ArchiveDirEntry archive_dir_entry(const ArchiveChannelRow& row, int i);

// Member size, 0 with no member open.
std::int32_t archive_member_size(int channel);
// The byte at the read position, null with no member open.
const std::uint8_t* archive_cur_ptr(int channel);

#endif
