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
// reads without stepping outside them: the header, every section and, inside
// the IREP, LVAR and DBG sections, every count, length, index and terminator
// agree with the bytes that hold them. The bytecode itself is not checked.
bool mruby_image_check(const std::uint8_t* image, std::size_t length);

#endif  // QV_SCRIPT_MRUBY_IMAGE_CHECK_H
