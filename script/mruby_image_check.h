// mruby_image_check.h - bounded check of a compiled mruby image (RITE 0300)
// before mruby's loader reads it.
#ifndef QV_SCRIPT_MRUBY_IMAGE_CHECK_H
#define QV_SCRIPT_MRUBY_IMAGE_CHECK_H

#include <cstddef>
#include <cstdint>

// Deepest nesting of irep records an image may hold (mruby reads them
// recursively).
constexpr int kMrubyImageMaxDepth = 128;

// True when the `length` bytes at `image` are an image mruby 3.1's loader
// reads without stepping outside them and its VM runs without stepping
// outside the image's tables and frames: the header, every section and,
// inside the IREP, LVAR and DBG sections, every count, length, index and
// terminator agree with the bytes that hold them; and every instruction of
// every irep decodes by the operand formats of this mruby, reaching only
// registers below its irep's register count, pool, symbol and child entries
// that exist, and instruction starts by its jumps and catch handlers.
bool mruby_image_check(const std::uint8_t* image, std::size_t length);

#endif  // QV_SCRIPT_MRUBY_IMAGE_CHECK_H
