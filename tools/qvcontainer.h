// qvcontainer.h - the screen-data container format, for the tools and tests.
//
// Layout (all numbers little-endian):
//   0    16   header: bytes 0-13 free (qvpack writes "QVPACK" and zeros),
//             bytes 14-15 i16 entry count N
//   16   32*N directory entries {char name[16] NUL-terminated, u32 offset,
//             u32 size, 8 free bytes}
//   ...       member bytes, each at its offset
// The runtime reads containers with its own bounded reader; this module builds
// and parses them on the PC side (qvpack, test fixtures).
#ifndef QV_TOOLS_QVCONTAINER_H
#define QV_TOOLS_QVCONTAINER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvcontainer {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kMaxNameLength = 12;
constexpr std::size_t kNameFieldSize = 16;  // name bytes of an entry, NUL included
constexpr std::size_t kMaxMembers = 32767;  // the count is an i16

// One directory entry: where a member lies in the container.
struct Entry {
  std::string name;  // as stored in the directory
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint8_t header_free[8] = {};  // the entry's 8 free bytes
};

struct Member {
  std::string name;  // as stored in the directory
  std::vector<std::uint8_t> data;
  std::uint8_t header_free[8] = {};  // the entry's 8 free bytes, kept on round trips
  std::uint32_t offset = 0;          // where parse found the bytes; build lays them out itself
};

struct Container {
  std::uint8_t header_free[14] = {'Q', 'V', 'P', 'A', 'C', 'K'};
  std::vector<Member> members;  // in directory order
};

// Upper-cases a member name and checks it: 1 to 12 characters, printable
// ASCII, no path separator ('/', '\\'), not "." or "..". Returns false with a
// reason otherwise.
bool normalize_name(const std::string& name, std::string* upper, std::string* error);

// Serialises a container: directory in member order, member bytes laid out
// one after another behind the directory. Names are written as given.
// Throws std::length_error when it cannot be stored: more than 32767 members,
// a name of more than 15 bytes, or a container past 4 GiB.
std::vector<std::uint8_t> build(const Container& c);

// Reading a container of `size` bytes in two parts. parse_header checks the
// header (the first kHeaderSize bytes, read only when size holds them) and
// that the directory of *count entries ends within size. parse_directory reads
// those entries (kEntrySize bytes each, from `entries`) and checks that each
// member lies within size, that each name has a NUL in its 16 bytes, and that
// no member (but an empty one) overlaps the header and directory or another
// member: the reason then names the first two that overlap, in order of
// offset. Both give false with a reason.
bool parse_header(const std::uint8_t* header, std::uint64_t size, int* count, std::string* error);
bool parse_directory(const std::uint8_t* entries, int count, std::uint64_t size,
                     std::vector<Entry>* out, std::string* error);

// Parses a container held in memory: the directory as above, each member's
// bytes copied. Members keep their directory order and offsets.
bool parse(const std::vector<std::uint8_t>& bytes, Container* out, std::string* error);

// The first line of a listing: the names of its columns.
constexpr char kListingHeading[] = "member              offset       size\n";
// The heading, then one line per entry: name, offset and size.
std::string listing(const std::vector<Entry>& entries);
std::string listing(const Container& c);

// True when name can be written as a file in a folder: 1 to 15 printable
// ASCII characters, no path separator ('/', '\\'), not "." or "..". Every
// name normalize_name accepts is safe.
bool safe_file_name(const std::string& name);

// ---- qvpack's file operations --------------------------------------------------
// Members are streamed between files in pieces; no operation holds a member
// in memory, whatever sizes a directory claims.

// Packs every regular file directly in dir into the container out: names
// upper-cased and checked with normalize_name, members sorted by name (byte
// order). A sub-folder, a link, another kind of file, a bad name, two files
// with the same upper-cased name, more than 32767 members, more than 4 GiB,
// or a file that changes while it is packed are errors naming the file. A
// file equivalent to out (the output of an earlier run) is left out.
bool pack_folder(const std::string& dir, const std::string& out, std::string* error);

// Changes a member's bytes on their way into the container (name: the
// upper-cased member name); false with a reason stops the pack.
using MemberFilter = std::function<bool(const std::string& name, std::vector<std::uint8_t>* data,
                                        std::string* error)>;
// pack_folder with each member read whole and stored as filter gives it: the
// members a filter gives are held in memory until the container is written.
bool pack_folder(const std::string& dir, const std::string& out, const MemberFilter& filter,
                 std::string* error);

// The directory of the container file at path (a regular file).
bool read_directory(const std::string& path, std::vector<Entry>* out, std::string* error);

// Writes each member of the container file at path as a file in dir
// (created when missing; existing regular files are replaced). Checks every
// name first: an unsafe name, two members of one name, or a link or folder at
// a member's name in dir write nothing. The members are written in full
// before any file of dir is replaced: a failure on any member (a read or
// write error) leaves dir's files as they were.
bool extract(const std::string& path, const std::string& dir, std::string* error);

}  // namespace qvcontainer

#endif
