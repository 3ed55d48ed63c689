// mcd_reader_fuzz.cpp - fuzz target of the ".mcd" member of a screen: the
// input is the member, then optionally the no-action table "NOACTTBL.INF"
// and a symbol member "SYM.PRT" (split at the member separator). The member
// is read into screen 0; what it built must keep the promises the button
// state machine relies on: every part's conditions, positions and call
// inside the screen's arrays, bit numbers within a byte, texts terminated.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/def_tables.h"
#include "base/noact_table.h"
#include "base/part_records.h"
#include "fuzz_support.h"
#include "loaders/mcd_reader.h"
#include "support/screen_tables_reset.h"

namespace {

using qvfuzz::check;

constexpr int kScreens = 2;

char names[kScreens][kScreenNameSize];
std::uint8_t cache[kScreens];

bool terminated(const char* text, std::size_t size) { return strnlen(text, size) < size; }

bool bit_ok(int bit) { return bit >= -1 && bit <= 7; }

void check_part(const DispPartsList& list, const DispPartRec& p, int conds_before) {
  check(p.cond_count >= 0 && (p.cond_count == 0 || p.conds == DspPrtBitLst[0] + conds_before),
        "a part's conditions follow the previous part's in the screen's array");
  check(p.pos_count >= 0 && p.pos_count <= 30, "at most 30 positions");
  check(p.pos_count == 0 || p.positions != nullptr, "positions point into the screen's array");
  check(bit_ok(p.signal_bit) && bit_ok(p.group_signal.bit) && bit_ok(p.invert_signal.bit) &&
            bit_ok(p.enable_signal.bit) && bit_ok(p.inhibit_signal.bit) &&
            bit_ok(p.blink_signal.bit),
        "bit numbers lie within a byte");
  check(terminated(p.text, sizeof p.text) && terminated(p.short_text, sizeof p.short_text),
        "the texts of a part end in their fields");
  if (p.call != nullptr) {
    check(list.calls != nullptr && p.call >= list.calls, "a call is one of the screen's calls");
  }
  for (int k = 0; k < p.cond_count; ++k) {
    const DispPartCond& c = p.conds[k];
    check(c.test == kCondTestBit || c.test == kCondTestAlways, "a condition tests a bit or always");
  }
}

void check_screen() {
  const DispPartsList& list = disp_parts_list[0];
  check(list.count >= 0, "the part count is not negative");
  check((list.count == 0) == (list.parts == nullptr), "the parts have their count");
  int conds = 0;
  int positions = 0;
  for (int i = 0; i < list.count; ++i) {
    const DispPartRec& p = list.parts[i];
    check_part(list, p, conds);
    conds += p.cond_count;
    if (p.pos_count > 0) {
      check(p.positions == DspPrtCrdLst[0] + positions, "positions follow in the screen's array");
      positions += p.pos_count;
    }
  }
  if (list.count > 0) check(disp_parts_edge_p[0] != nullptr, "every part has its edge row");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::vector<std::string_view> pieces = qvfuzz::split_members(data, size);
  std::vector<qvfuzz::Member> members = {{"FUZZ.MCD", pieces[0]}};
  if (pieces.size() > 1) members.push_back({"NOACTTBL.INF", pieces[1]});
  if (pieces.size() > 2) members.push_back({"SYM.PRT", pieces[2]});
  qvfuzz::install_members(members);
  screen_tables_use(names, cache, kScreens);
  qvfuzz::run_to_stop([] {
    noacttbl_read();
    if (mcd_data_load("FUZZ.mcd") == 0) check_screen();
    op_scrn = 0;
    free_def_tables();
  });
  screen_tables_release();
  qvfuzz::install_members({});
  noacttbl_read();
  return 0;
}
