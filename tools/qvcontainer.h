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
#include <string>
#include <vector>

namespace qvcontainer {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kMaxNameLength = 12;
constexpr std::size_t kNameFieldSize = 16;  // name bytes of an entry, NUL included
constexpr std::size_t kMaxMembers = 32767;  // the count is an i16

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

// Parses a container; false with a reason when the header, a directory entry
// or a member lies outside the bytes, the count is negative or a name has no
// NUL in its 16 bytes. Members keep their directory order and offsets.
bool parse(const std::vector<std::uint8_t>& bytes, Container* out, std::string* error);

// ---- qvpack's folder operations ----------------------------------------------

// Reads every regular file directly in dir as a member: names upper-cased and
// checked with normalize_name, members sorted by name (byte order). A
// sub-folder, a link, another kind of file, a bad name, two files with the
// same upper-cased name, more than 32767 members or more than 4 GiB are
// errors naming the file. A file equivalent to skip (the output being
// written) is left out.
bool read_folder(const std::string& dir, Container* out, std::string* error,
                 const std::string& skip = {});

// True when name can be written as a file in a folder: 1 to 15 printable
// ASCII characters, no path separator ('/', '\\'), not "." or "..". Every
// name normalize_name accepts is safe.
bool safe_file_name(const std::string& name);

// Writes each member of c as a file in dir (created when missing; existing
// files are replaced). Checks every name first: an unsafe name or two members
// of one name write nothing.
bool write_folder(const Container& c, const std::string& dir, std::string* error);

// One line per member of a parsed container: name, offset and size.
std::string listing(const Container& c);

// Bytes of a file, bounded to max_size; false with a reason otherwise.
bool read_file(const std::string& path, std::vector<std::uint8_t>* out, std::string* error,
               std::uint64_t max_size = 0xFFFFFFFFu);

// Writes bytes to path through a temporary file renamed into place, so a
// failed write leaves no partial output.
bool write_file_atomic(const std::string& path, const std::vector<std::uint8_t>& bytes,
                       std::string* error);

}  // namespace qvcontainer

#endif
