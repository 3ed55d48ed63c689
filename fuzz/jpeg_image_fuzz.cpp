// jpeg_image_fuzz.cpp - fuzz target of the JPEG glue: the input is a JPEG
// member, drawn through draw_image (pre-scan, then the decoder) and through
// the decoder alone; every library failure must come back as -1.
#include <cstddef>
#include <cstdint>

#include "image_fuzz.h"
#include "parts/images_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view member(reinterpret_cast<const char*>(data), size);
  qvfuzz::draw_member(
      "IMG.JPG", member, [] { return draw_image("IMG.JPG", 8, 8, 0, 0); },
      [](int r) { return r == kImageDrawn || r == kImageTooLarge || r == kImageJpegFailed; });
  qvfuzz::draw_member(
      "IMG.JPG", member, [] { return jpeg_draw_image(0, 0, "IMG.JPG"); },
      [](int r) { return r == kImageDrawn || r == kImageJpegFailed; });
  return 0;
}
