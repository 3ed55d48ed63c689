// bmp_image_fuzz.cpp - fuzz target of the bitmap reader: the input is a
// Windows bitmap member, drawn at a few positions (negative and far ones
// too), palette bases and colour limits; every result is a bitmap result.
#include <cstddef>
#include <cstdint>

#include "image_fuzz.h"
#include "parts/images_internal.h"

namespace {

bool bitmap_result(int r) {
  switch (r) {
    case kImageDrawn:
    case kImageNoMemory:
    case kImageNotBitmap:
    case kImageFileHeader:
    case kImageInfoHeader:
    case kImageColorTable:
    case kImagePixels:
    case kImageOs2Header:
    case kImageTooLarge:
    case kImageTooDeep:
    case kImageCompressed:
      return true;
    default:
      return false;
  }
}

struct Place {
  int x;
  int y;
  int base;
  int limit;
};
// On the screen, at its edges, left of and above it, and far off both ways:
// an image larger than the screen is refused wherever it is placed.
constexpr Place kPlaces[] = {{0, 0, 0, 0},          {600, 440, 100, 3},   {-5, 7, 255, 300},
                             {-7360, -7520, 0, 0},  {30000, 30000, 0, 0}, {-32768, 0, 1, 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view member(reinterpret_cast<const char*>(data), size);
  for (const Place& p : kPlaces) {
    images_reset();
    qvfuzz::draw_member(
        "IMG.BMP", member, [&] { return draw_image("IMG.BMP", p.x, p.y, p.base, p.limit); },
        bitmap_result);
  }
  images_reset();
  return 0;
}
