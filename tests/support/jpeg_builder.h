// jpeg_builder.h - JPEG files encoded inside a test with libjpeg.
//
//   std::string file = jpeg_file(16, 8, 3, rgb);  // rows top first, 3 bytes a pixel
//
// components 1 gives a grey image, 3 a colour (YCbCr) image, 4 a CMYK image.
// progressive writes a progressive file (no baseline frame header).
#ifndef QV_TESTS_SUPPORT_JPEG_BUILDER_H
#define QV_TESTS_SUPPORT_JPEG_BUILDER_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace qvtest {

inline std::string jpeg_file(int width, int height, int components,
                             const std::vector<std::uint8_t>& pixels, bool progressive = false,
                             int quality = 95) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
  while (c.next_scanline < c.image_height) {
    auto* row = const_cast<JSAMPLE*>(pixels.data() + c.next_scanline * stride);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::string file(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return file;
}

}  // namespace qvtest

#endif
