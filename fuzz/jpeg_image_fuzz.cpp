// jpeg_image_fuzz.cpp - fuzz target of the JPEG glue: the input is a JPEG
// member, drawn through draw_image (pre-scan, then the decoder) and through
// the decoder alone at a few positions, negative and far ones too; every
// library failure must come back as -1.
#include <cstddef>
#include <cstdint>

#include "image_fuzz.h"
#include "parts/images_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view member(reinterpret_cast<const char*>(data), size);
  // On the screen, left of and above it, and far off both ways: an image
  // larger than the screen is refused wherever it is placed.
  constexpr int kPlaces[][2] = {{8, 8}, {0, 0}, {-7360, -7520}, {30000, 30000}, {-32768, 100}};
  for (const auto& place : kPlaces) {
    const int x = place[0];
    const int y = place[1];
    qvfuzz::draw_member(
        "IMG.JPG", member, [x, y] { return draw_image("IMG.JPG", x, y, 0, 0); },
        [](int r) { return r == kImageDrawn || r == kImageTooLarge || r == kImageJpegFailed; });
    qvfuzz::draw_member(
        "IMG.JPG", member, [x, y] { return jpeg_draw_image(x, y, "IMG.JPG"); },
        [](int r) { return r == kImageDrawn || r == kImageJpegFailed; });
  }
  return 0;
}
