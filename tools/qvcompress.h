// qvcompress.h - compressed members of the screen-data container, for qvpack
// and the tests.
//
// When the compression switch of "QVintenv.dat" is on, the runtime inflates
// every member it opens except a few that are always stored plain, and it
// reads every bitmap that is not a JPEG as a compressed bitmap. This module
// writes members in the form the runtime reads them (little-endian):
//   plain            ".JPG" members, "EDITION.DAT", "QVINTENV.DAT",
//                    "QVSCRIPT.DAT", "USERPARM.DAT", and a "FUNCLIST.DAT"
//                    that begins with "0000": stored as they are
//   bitmap           ".BMP" members: u32 pixel bytes s, i16 width, i16
//                    height, then a zlib stream of the pixel rows, top row
//                    first, one byte a pixel, each row padded to even length
//   sized stream     ".TXT" members and "OBID*.LST" lists: u32 0, u32 size,
//                    then the zlib stream of the member
//   stream           every other member: its zlib stream; the runtime
//                    inflates it into at most 98304 bytes
// (The extension is the text from the first '.' of the name.)
#ifndef QV_TOOLS_QVCOMPRESS_H
#define QV_TOOLS_QVCOMPRESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/qvcontainer.h"

namespace qvcompress {

// Largest member without a size header that the runtime can inflate.
constexpr std::size_t kMaxStreamMember = 0x18000;

enum class Form { kPlain, kBitmap, kSizedStream, kStream };

// How the runtime reads the member of that (stored, upper-case) name.
Form member_form(const std::string& name, const std::vector<std::uint8_t>& data);

// The zlib stream of the bytes (best compression).
std::vector<std::uint8_t> deflate_bytes(const std::vector<std::uint8_t>& data);

// A sized stream: u32 0, u32 data size, the zlib stream.
std::vector<std::uint8_t> sized_stream(const std::vector<std::uint8_t>& data);

// A compressed bitmap of width x height pixels given as plain rows of width
// bytes, top row first; false with a reason when the size does not fit the
// header's 16-bit fields or the pixels do not match it.
bool compressed_bitmap(int width, int height, const std::vector<std::uint8_t>& pixels,
                       std::vector<std::uint8_t>* out, std::string* error);

// The pixel rows of an uncompressed Windows bitmap with 8 bits a pixel
// (width x height bytes, top row first); false with a reason for any other
// bitmap.
bool bmp_pixels(const std::vector<std::uint8_t>& bmp, int* width, int* height,
                std::vector<std::uint8_t>* pixels, std::string* error);

// Stores one member's bytes in the form the runtime reads (name: the stored,
// upper-case name); false with a reason naming the member when it cannot be
// stored so: a ".BMP" that is no 8-bit uncompressed Windows bitmap, or a
// member without a size header larger than kMaxStreamMember. Fits
// qvcontainer::MemberFilter.
bool compress_member(const std::string& name, std::vector<std::uint8_t>* data, std::string* error);

// Compresses every member of c into the form the runtime reads (see above).
// False with a reason as compress_member gives it; c is unchanged then.
bool compress_members(qvcontainer::Container* c, std::string* error);

}  // namespace qvcompress

#endif
