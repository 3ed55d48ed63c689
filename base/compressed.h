// compressed.h - the decompression hooks of compressed members and bitmaps,
// installed by the settings reader when the compression switch is on (see
// pfnZCmpFunc and pfnZBmpFunc in archive.h).
#ifndef QV_BASE_COMPRESSED_H
#define QV_BASE_COMPRESSED_H

#include <cstdint>

// The member hook: the member's data, decompressed when it is compressed,
// with *size updated; null with the error and cause texts filled on failure.
const std::uint8_t* zip_inflate_entry(const char* name, const std::uint8_t* data,
                                      std::int32_t* size, char* error_text, char* cause_text,
                                      int channel);
// The bitmap hook: the pixels of a compressed bitmap member with its width
// and height; null with the error and cause texts filled on failure.
std::uint8_t* zip_load_bitmap(const char* name, std::int16_t* width, std::int16_t* height,
                              char* error_text, char* cause_text);

#endif
