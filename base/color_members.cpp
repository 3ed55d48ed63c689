// color_members.cpp - the colour and pattern members and the arc end points.
#include "base/color_members.h"

#include <cmath>
#include <cstring>

#include "base/alloc.h"
#include "base/colors.h"
#include "base/drawing_rows.h"
#include "base/graphics.h"
#include "base/memfile.h"
#include "tovi.h"

// ---- constants ----

namespace {

constexpr const char* kPaletteMember = "qv_vcol.dat";
constexpr const char* kPatternMember = "qv_pat.dat";
constexpr std::size_t kPaletteEntries = 256;
constexpr std::size_t kLineStyleWords = 3;
constexpr std::size_t kSpareBytes = 4;  // between the styles and the patterns; not used
constexpr std::size_t kPatternBytes = kUserFillPatterns * kFillPatternBytes;
// Degrees in tenths to radians, with the factor of the stored records.
constexpr double kTenthDegreeToRadian = 0.01745329252 / 10.0;
constexpr std::int16_t kArcPointsKept = 2;

}  // namespace

// ---- exported words ----

std::uint8_t user_line_styles[kUserLineStyleBytes] = {};
std::uint8_t user_fill_patterns[kUserFillPatterns][kFillPatternBytes] = {};

// ---- local helpers ----

namespace {

// A coordinate rounded half away from zero, kept as 16 bits.
std::int16_t round_coord(double v) {
  const double r = v > 0 ? v + 0.5 : v - 0.5;
  const double clamped = std::fmax(std::fmin(r, 2147483647.0), -2147483648.0);
  return static_cast<std::int16_t>(static_cast<std::int32_t>(clamped));
}

// The point of the arc's circle at an angle.
void arc_point(const CrtArc& arc, std::int16_t angle, std::int16_t* x, std::int16_t* y) {
  const double t = angle * kTenthDegreeToRadian;
  *x = round_coord(arc.x + std::cos(t) * arc.radius);
  *y = round_coord(arc.y - std::sin(t) * arc.radius);
}

void pat_data_unpack(const std::uint8_t* styles, const std::uint8_t* patterns) {
  std::memcpy(user_line_styles, styles, kUserLineStyleBytes);
  std::memcpy(user_fill_patterns, patterns, kPatternBytes);
}

}  // namespace

// ---- public functions ----

int color_data_read2() {
  if (memfile_open(kPaletteMember, "rb") == 0) return 0;
  memfile_read(screen_palette, sizeof screen_palette[0], kPaletteEntries);
  memfile_close();
  return 0;
}

int pat_data_read() {
  if (memfile_open(kPatternMember, "rb") == 0) return -1;
  auto* styles = static_cast<std::uint8_t*>(checked_calloc(kLineStyleWords, 4));
  auto* spare = static_cast<std::uint8_t*>(checked_calloc(kSpareBytes, 1));
  auto* patterns = static_cast<std::uint8_t*>(checked_calloc(kPatternBytes, 1));
  memfile_read(styles, 4, kLineStyleWords);
  memfile_read(spare, 1, kSpareBytes);
  memfile_read(patterns, 1, kPatternBytes);
  pat_data_unpack(styles, patterns);
  f_free(styles);
  f_free(spare);
  f_free(patterns);
  memfile_close();
  return 0;
}

void arc_end_points(CrtArc* arc) {
  if (draw_state.arc_mode == kArcPointsKept) return;
  arc_point(*arc, arc->start_angle, &arc->start_x, &arc->start_y);
  arc_point(*arc, arc->end_angle, &arc->end_x, &arc->end_y);
}

void color_members_reset() {
  std::memset(user_line_styles, 0, sizeof user_line_styles);
  std::memset(user_fill_patterns, 0, sizeof user_fill_patterns);
}
