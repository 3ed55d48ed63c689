// family_display.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's unit type, pages, palette, figures, images, screenshots, draw log.
//
//   machine:   unit_type: 0x0035             # f_crt_gettype; bit 0x10 = 1024 x 768
//   step:      - shot: screen.png            # the visual page, written to the --out folder
//   expect:    {pixel: {x: 10, y: 20, color: 7}}   # palette index on the visual page
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "host/registry.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

void read_unit_type(const YAML::Node& v, Machine* m) {
  const std::uint32_t type = read_u32(v, "unit_type");
  if (type > 0xFFFF) throw InputFault(v, "unit_type: a 16-bit value, at most 0xFFFF");
  m->unit_type = static_cast<std::int32_t>(type);
  m->setup.push_back([type] { tovi_sim::set_unit_type(static_cast<std::uint16_t>(type)); });
}

// shot: NAME.png - saves the visual page (or the console) as a PNG.
class ShotStep : public Step {
 public:
  explicit ShotStep(std::string name) : name_(std::move(name)) {}
  StepOutcome run(RunContext& ctx) override {
    const std::string path = (std::filesystem::path(ctx.out_dir()) / name_).string();
    std::string error;
    if (!tovi_sim::save_screenshot(path, &error)) {
      return StepOutcome::run_failed("screenshot not written: " + error);
    }
    return StepOutcome::ok();
  }
  std::string describe() const override { return "shot " + name_; }
  std::string out_file() const override { return name_; }

 private:
  std::string name_;
};

// A screenshot's file name in the --out folder: letters, digits, '.', '-'
// and '_', not starting with '.', ending in ".png".
constexpr std::size_t kMaxShotName = 64;

std::unique_ptr<Step> parse_shot(const YAML::Node& v) {
  const std::string name = read_text(v, "shot");
  const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
  const bool plain = std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == '_';
  });
  if (!png || !plain || name.size() > kMaxShotName || name[0] == '.') {
    throw InputFault(v, "shot: " + excerpt(name) + " is not a file name of at most " +
                            std::to_string(kMaxShotName) +
                            " letters, digits, '.', '-' and '_' ending in .png (e.g. screen.png)");
  }
  return std::make_unique<ShotStep>(name);
}

// pixel: {x: X, y: Y, color: N} - the visual page has palette index N at
// physical (X, Y).
class PixelExpectation : public Expectation {
 public:
  PixelExpectation(int x, int y, int color) : x_(x), y_(y), color_(color) {}
  bool check(const RunContext&, std::string* found) const override {
    if (tovi_sim::video_mode() == tovi_sim::kVideoConsole) {
      *found = "no graphics shown (the text console is)";
      return false;
    }
    const int got = tovi_sim::visual_pixel(x_, y_);
    if (got == color_) return true;
    *found = got < 0 ? "outside the screen of " + std::to_string(tovi_sim::screen_width()) + " x " +
                           std::to_string(tovi_sim::screen_height())
                     : "color " + std::to_string(got);
    return false;
  }
  std::string describe() const override {
    return "pixel (" + std::to_string(x_) + ", " + std::to_string(y_) + ") color " +
           std::to_string(color_);
  }

 private:
  int x_, y_, color_;
};

std::unique_ptr<Expectation> parse_pixel(const YAML::Node& v) {
  static const char kForm[] = "pixel: expected {x: X, y: Y, color: N}";
  if (!v.IsMap()) throw InputFault(v, kForm);
  std::set<std::string> seen;
  for (const auto& entry : v) {
    const std::string key = key_text(entry.first);
    if (key != "x" && key != "y" && key != "color") {
      throw InputFault(entry.first, std::string(kForm) + "; unknown field \"" + key + "\"");
    }
    if (!seen.insert(key).second)
      throw InputFault(entry.first, "pixel: " + key + " is given twice");
  }
  for (const char* key : {"x", "y", "color"}) {
    if (seen.count(key) == 0) throw InputFault(v, std::string(kForm) + "; " + key + " is missing");
  }
  const std::uint32_t x = read_u32(v["x"], "pixel x");
  const std::uint32_t y = read_u32(v["y"], "pixel y");
  const std::uint32_t color = read_u32(v["color"], "pixel color");
  if (x > 4095 || y > 4095) throw InputFault(v, "pixel: x and y are screen coordinates (0..4095)");
  if (color > 255) throw InputFault(v["color"], "pixel: color is a palette index 0..255");
  return std::make_unique<PixelExpectation>(static_cast<int>(x), static_cast<int>(y),
                                            static_cast<int>(color));
}

}  // namespace

void register_display(Registry& r) {
  r.machine_keys.insert({"unit_type", read_unit_type});
  r.steps.insert({"shot", parse_shot});
  r.expectations.insert({"pixel", parse_pixel});
}

}  // namespace qvsim
