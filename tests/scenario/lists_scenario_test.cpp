// Display-list scenarios: quvane-sim powers on a runtime whose task 1 body
// draws one screen from hand-built display lists (lists_runtime.cpp) with the
// colour and pattern members of the screen data. The figures show at their
// pixels; the palette member decides the colours of the screenshot.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/qvcontainer.h"
#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Members = std::map<std::string, Bytes>;
using Rgb = std::array<int, 3>;

constexpr int kRed = 0xE0;  // palette indexes of the 3-3-2 fixture palette
constexpr int kGreen = 0x1C;
constexpr int kBlue = 0x03;
constexpr int kWhite = 0xFF;

Bytes bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The files of a fixture folder as members.
void add_folder(Members* m, const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name;
    std::string why;
    EXPECT_TRUE(qvcontainer::normalize_name(entry.path().filename().string(), &name, &why));
    (*m)[name] = bytes_of(qvtest::slurp(entry.path()));
  }
}

// The power-on fixture with the colour-set fixture members.
Members fixture_members() {
  Members m;
  add_folder(&m, POWERON_FIXTURE_DIR);
  add_folder(&m, COLORS_FIXTURE_DIR);
  return m;
}

// The RGB value of a pixel of a screenshot.
Rgb png_pixel(const fs::path& file, int x, int y) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) return {-1, -1, -1};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {-1, -1, -1};
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

std::string pixel(int x, int y, int color) {
  return "  - expect: {pixel: {x: " + std::to_string(x) + ", y: " + std::to_string(y) +
         ", color: " + std::to_string(color) + "}}\n";
}

class ListsScenario : public ::testing::Test {
 protected:
  std::string container(const Members& members) {
    qvcontainer::Container c;
    for (const auto& [name, data] : members) c.members.push_back({name, data});
    const Bytes bytes = qvcontainer::build(c);
    const fs::path path = dir_ / "DATA.MEM";
    qvtest::write_bytes(path, std::string(bytes.begin(), bytes.end()));
    return path.string();
  }

  qvtest::ProcessResult run(const Members& members, const std::string& steps) {
    const fs::path scenario = dir_ / "s.yaml";
    qvtest::write_bytes(scenario,
                        "ticks: 1000\nsteps:\n  - wait: 300\n" + steps + "  - shot: screen.png\n");
    const std::vector<std::string> argv{QUVANE_SIM,         "--out", out().string(), "--data",
                                        container(members), "--lib", LISTS_LIB_DIR,  "--scenario",
                                        scenario.string()};
    qvtest::ProcessResult r = qvtest::run_process(argv, {}, 120);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  fs::path out() const { return dir_ / "out"; }

  qvtest::ScratchDir dir_;
};

TEST_F(ListsScenario, FiguresPatternsStylesAndColourSetsShowAtTheirPixels) {
  const std::string steps =
      // Background and the red disc.
      pixel(5, 5, kWhite) + pixel(100, 100, kRed) + pixel(139, 100, kRed) +
      pixel(100, 141, kWhite) +
      // User pattern 3 (88 88 ...): the dots at x mod 8 of 0 and 4 are set.
      pixel(208, 100, kBlue) + pixel(212, 100, kBlue) + pixel(209, 100, kWhite) +
      pixel(214, 100, kWhite) +
      // User line style FF00 from x = 20: eight dots on, eight off.
      pixel(24, 200, kGreen) + pixel(32, 200, kWhite) + pixel(40, 200, kGreen) +
      // The part at (400, 100) in colour number 2 of colour set 1.
      pixel(400, 100, kGreen) + pixel(459, 139, kGreen) + pixel(460, 139, kWhite) +
      pixel(399, 100, kWhite);
  const qvtest::ProcessResult r = run(fixture_members(), steps);
  EXPECT_EQ(r.status, 0) << r.err;
  const Rgb red = png_pixel(out() / "screen.png", 100, 100);
  EXPECT_GE(red[0], 248);
  EXPECT_EQ(red[1], 0);
  EXPECT_EQ(red[2], 0);
}

TEST_F(ListsScenario, ThePaletteMemberDecidesTheColoursOfTheScreenshot) {
  Members m = fixture_members();
  Bytes& palette = m["QV_VCOL.DAT"];
  ASSERT_EQ(palette.size(), 1024u);
  // Entry 0xE0 becomes pure blue; the disc keeps its index.
  palette[4 * kRed] = 0;
  palette[4 * kRed + 1] = 0;
  palette[4 * kRed + 2] = 63;
  const qvtest::ProcessResult r = run(m, pixel(100, 100, kRed));
  EXPECT_EQ(r.status, 0) << r.err;
  const Rgb disc = png_pixel(out() / "screen.png", 100, 100);
  EXPECT_EQ(disc[0], 0);
  EXPECT_EQ(disc[1], 0);
  EXPECT_GE(disc[2], 248);
}

}  // namespace
