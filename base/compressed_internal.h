// compressed_internal.h - compressed members and compressed bitmaps of the screen-data container.
//
// The design tool can store members zlib-compressed. When the compression
// switch of "QVintenv.dat" is on, the settings reader installs the two hooks
// below (pfnZCmpFunc, pfnZBmpFunc of archive.h): every member found is
// inflated into a reusable output buffer of its channel, except the few
// members that are never compressed; bitmaps come as a compressed image block.
//
// Compressed member layouts (little-endian):
//   plain            a zlib stream
//   with size header ".txt" and "Obid*.lst" members: u32 0, u32 inflated
//                    size, then the zlib stream
//   bitmap           u32 pixel bytes s, i16 width, i16 height, then a zlib
//                    stream of the pixel rows, top row first, one byte a
//                    pixel, each row padded to an even length
#ifndef QV_BASE_COMPRESSED_INTERNAL_H
#define QV_BASE_COMPRESSED_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "base/archive.h"
#include "base/export.h"

// Output buffers of the member hook, one per container channel (null until
// the first member inflated on that channel).
extern "C" QV_EXPORT std::uint8_t* g_pDecompData[kArchiveChannels];
// Bytes of each output buffer; a capacity only grows.
extern std::int32_t zip_slot_capacity[kArchiveChannels];
constexpr std::int32_t kZipSlot0Capacity = 0x18000;
constexpr std::int32_t kZipSlotCapacity = 0x2000;
// Power-on state: the output buffers freed, their capacities at their first
// values.
void compressed_reset();

// Size header of ".txt" and "Obid*.lst" members.
constexpr std::int32_t kZipSizeHeader = 8;
// Header of a compressed bitmap member: u32 s, i16 width, i16 height.
constexpr std::int32_t kZipBitmapHeader = 8;
// Image block handed out for a bitmap: its pixel area (rows of even width)
// + this many bytes ({i16 width, i16 height} and the pixels, with room to
// spare), whatever pixel byte count its header announces.
constexpr std::int32_t kZipImageExtra = 132;

// Failure codes of the hooks' own steps (the zlib codes pass as they are).
constexpr int kZipNoMemory = -4;
constexpr int kZipOpenFailed = -101;
constexpr int kZipReadFailed = -102;

// The member hook (pfnZCmpFunc): the member's own data when it passes
// through, or the channel's output buffer with the member inflated and *size
// set to the inflated size; null on failure with both texts filled
// (kZipTextSize bytes each). A member with a size header inflates into at
// most its announced size. The output stays valid until the next member is
// inflated on the same channel.
const std::uint8_t* zip_inflate_entry(const char* name, const std::uint8_t* data,
                                      std::int32_t* size, char* error_text, char* cause_text,
                                      int channel);

// The bitmap hook (pfnZBmpFunc): opens the member on channel 0 in the
// container open there and gives a new image block {i16 width, i16 height,
// rows of even width, each byte pair swapped} - the platform's _putimage
// layout - that the caller frees; width and height are stored through the
// pointers. Null on failure, with both texts filled and channel 0 closed. On
// success the member stays open.
std::uint8_t* zip_load_bitmap(const char* name, std::int16_t* width, std::int16_t* height,
                              char* error_text, char* cause_text);

#endif
