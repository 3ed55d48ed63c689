// color_members_fuzz.cpp - fuzz target of the colour members: the input
// holds "qv_vcol.dat", "qv_pat.dat", "CHGCOLOR.TXT" and "RNGCOLOR.TXT" in
// that order (see kMemberSeparator); missing pieces leave their members
// absent. Every colour number and range row read is then looked up in each
// colour set and evaluated with values of every range type.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "base/archive.h"
#include "base/color_members.h"
#include "fuzz_support.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"

namespace {

using qvfuzz::check;

constexpr const char* kMembers[] = {"QV_VCOL.DAT", "QV_PAT.DAT", "CHGCOLOR.TXT", "RNGCOLOR.TXT"};
// Numbers past the tables that are looked up as well.
constexpr int kBeyond = 2;
constexpr int kRowsTried = 64;
constexpr std::uint32_t kValues[] = {0,      1,      0x7F,       0x80,        0xFF,       0x7FFF,
                                     0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
constexpr std::int16_t kDefaultColor = 0x55;

void read_members() {
  color_data_read2();
  pat_data_read();
  const int chg = chgcolor_read();
  check(chg == 0 || chg == 1, "the colour-change reader answers 0 or 1");
  const int rng = rngcolor_read();
  check(rng == 0 || rng == 1, "the range-colour reader answers 0 or 1");
  if (rng == 1) check(rngcolor_row(0) == nullptr, "a failed range member leaves no rows");
}

void look_up_colors() {
  set_dl_default_color(kDefaultColor);
  for (int set = 0; set < kColorSets; ++set) {
    set_color_set(set);
    for (int n = -kBeyond; n < kRowsTried; ++n) {
      const std::int16_t color = chgcolor_color(n);
      if (n < 0) check(color == kDefaultColor, "a negative colour number has the default colour");
    }
  }
  for (int row = -kBeyond; row < kRowsTried; ++row) {
    for (int type = 0; type <= 7; ++type) {
      for (std::uint32_t v : kValues) {
        const std::uint8_t bits = range_color_value(type, row, v);
        check((bits & (bits - 1)) == 0, "a range colour has at most one bit");
        if (rngcolor_row(row) == nullptr) check(bits == 0, "a row outside the table gives 0");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  std::vector<qvfuzz::Member> members;
  const auto pieces = qvfuzz::split_members(data, size);
  for (std::size_t i = 0; i < pieces.size() && i < std::size(kMembers); ++i) {
    members.push_back({kMembers[i], pieces[i]});
  }
  qvfuzz::install_members(members);
  if (qvfuzz::run_to_stop(read_members)) qvfuzz::run_to_stop(look_up_colors);
  // An empty container: the readers release their tables.
  archive_close(0);
  qvfuzz::install_members({});
  qvfuzz::run_to_stop([] {
    chgcolor_read();
    rngcolor_read();
  });
  set_color_set(0);
  set_dl_default_color(0);
  return 0;
}
