// image_bench - CPU time to decode a 640 x 480 colour JPEG member onto the
// screen palette and put it on the screen (draw_image, as a screen's image
// record does), with a palette of a 6 x 6 x 6 colour cube and 40 greys.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/archive.h"
#include "base/colors.h"
#include "bench/process_cpu.h"
#include "bench/ratio_report.h"
#include "parts/images_internal.h"
#include "tests/support/jpeg_builder.h"
#include "tools/qvcontainer.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRepetitions = 200;

// A photo-like picture: colour ramps across and down with a little noise.
std::vector<std::uint8_t> picture() {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth * kHeight * 3));
  std::uint32_t seed = 1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>(seed >> 16 & 15);
      std::uint8_t* p = &rgb[static_cast<std::size_t>((y * kWidth + x) * 3)];
      p[0] = static_cast<std::uint8_t>(x * 255 / (kWidth - 1) + noise);
      p[1] = static_cast<std::uint8_t>(y * 255 / (kHeight - 1) + noise);
      p[2] = static_cast<std::uint8_t>(x + y);
    }
  }
  return rgb;
}

void cube_palette() {
  for (int i = 0; i < 216; ++i) {
    const int r = i % 6 * 63 / 5;
    const int g = i / 6 % 6 * 63 / 5;
    const int b = i / 36 * 63 / 5;
    screen_palette[i] = static_cast<std::uint32_t>(r | g << 8 | b << 16);
  }
  for (int i = 216; i < 256; ++i) {
    const int v = (i - 216) * 63 / 39;
    screen_palette[i] = static_cast<std::uint32_t>(v | v << 8 | v << 16);
  }
}

}  // namespace

int main() {
  qvbench::report_floor("image_bench");
  const std::string jpg = qvtest::jpeg_file(kWidth, kHeight, 3, picture(), false, 85);
  qvcontainer::Container c;
  qvcontainer::Member m;
  m.name = "PHOTO.JPG";
  m.data.assign(jpg.begin(), jpg.end());
  c.members.push_back(m);
  const std::vector<std::uint8_t> container = qvcontainer::build(c);
  tovi_sim::reset();
  tovi_sim::from_add_file(ZelDatFile, container.data(), container.size());
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  cube_palette();

  double total = 0;
  for (int r = 0; r < kRepetitions; ++r) {
    if (archive_open_member(ZelDatFile, "", 0) != kArchiveOk) return 1;
    images_reset();  // the decode is measured, not the kept image of the last round
    const double start = qvbench::process_cpu_us();
    const int result = draw_image("PHOTO.JPG", 0, 0, 0, 0);
    total += qvbench::process_cpu_us() - start;
    archive_close(0);
    if (result != kImageDrawn) {
      std::printf("draw_image of the 640 x 480 JPEG failed: %d\n", result);
      return 1;
    }
    tovi_sim::clear_draw_log();
  }
  qvbench::report("decode and draw of a 640 x 480 JPEG", total / kRepetitions, "us", 1);
  return qvbench::exit_code();
}
