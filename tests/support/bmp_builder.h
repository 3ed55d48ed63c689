// bmp_builder.h - Windows bitmap files built inside a test.
//
//   std::string file = bmp_file(4, 2, pixels);  // 8 bits a pixel, rows top first
//
// The file is bottom-up with rows padded to 4 bytes and a grey 256-colour
// table, as a paint program writes it.
#ifndef QV_TESTS_SUPPORT_BMP_BUILDER_H
#define QV_TESTS_SUPPORT_BMP_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

inline void bmp_put(std::string* out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// pixels: width x height bytes, top row first. bits other than 8 write a
// header of that depth (for files the tools must refuse) with the same rows.
inline std::string bmp_file(int width, int height, const std::vector<std::uint8_t>& pixels,
                            int bits = 8) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) / 4 * 4;
  const std::uint32_t colours = 256;
  const std::uint32_t offset = 14 + 40 + 4 * colours;
  const std::uint32_t image = stride * static_cast<std::uint32_t>(height);
  std::string f = "BM";
  bmp_put(&f, offset + image, 4);
  bmp_put(&f, 0, 4);
  bmp_put(&f, offset, 4);
  bmp_put(&f, 40, 4);
  bmp_put(&f, static_cast<std::uint32_t>(width), 4);
  bmp_put(&f, static_cast<std::uint32_t>(height), 4);
  bmp_put(&f, 1, 2);
  bmp_put(&f, static_cast<std::uint32_t>(bits), 2);
  bmp_put(&f, 0, 4);  // no compression
  bmp_put(&f, image, 4);
  bmp_put(&f, 2835, 4);
  bmp_put(&f, 2835, 4);
  bmp_put(&f, colours, 4);
  bmp_put(&f, 0, 4);
  for (std::uint32_t c = 0; c < colours; ++c) bmp_put(&f, c * 0x010101u, 4);
  for (int y = height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      row[static_cast<std::size_t>(x)] = static_cast<char>(pixels[y * width + x]);
    }
    f += row;
  }
  return f;
}

}  // namespace qvtest

#endif
