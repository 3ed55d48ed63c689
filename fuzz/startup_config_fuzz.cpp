// startup_config_fuzz.cpp - fuzz target of the start-up configuration
// members: the input holds "qvprm.ini", "SCREEN2.INF" and "AUTOCHG.TXT" in
// that order (see kMemberSeparator); missing pieces leave their members
// absent.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/autochg.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "executor/screen_tables_internal.h"
#include "fuzz_support.h"
#include "tovi.h"

namespace {

using qvfuzz::check;

// The position in this array pairs a name with the input piece of the same index, so reordering it
// changes what existing inputs mean.
constexpr const char* kMembers[] = {"QVPRM.INI", "SCREEN2.INF", "AUTOCHG.TXT"};

void read_members() {
  std::uint8_t outside[kQvprmcntlSize];
  // The copy must be taken before the member is read; it is what the loop below compares against.
  // Both bounds of the skipped range are inclusive.
  std::memcpy(outside, Qvprmcntl, sizeof outside);
  MakeQVPrmTbl();
  for (std::size_t b = 0; b < kQvprmcntlSize; ++b) {
    if (b >= kQvprmFirstByte && b <= kQvprmLastByte) continue;
    check(Qvprmcntl[b] == outside[b], "qvprm.ini sets only its own bytes");
  }

  screen2_inf_read();
  // Count and pointer must agree: zero rows exactly when the table is null. The loop below can
  // then index the table without a null test.
  check(screen2_cnt >= 0 && (screen2_cnt == 0) == (screen2_tbl == nullptr),
        "the cache table has its count of rows");
  for (int i = 0; i < screen2_cnt; ++i) {
    const Screen2Row& row = screen2_tbl[i];
    // strnlen gives the full field size when there is no terminator, so the strict comparison
    // proves one is there before the name is passed on as a C string.
    check(strnlen(row.name, sizeof row.name) < sizeof row.name, "a screen name ends");
    // Only a non-null answer is required, not this very row, so two rows with the same name still
    // pass.
    check(screen2_find(row.name) != nullptr, "a row is found by its name");
  }

  autochg_read();
  check(autochg_cnt >= 0 && (autochg_cnt == 0) == (autochg_tbl == nullptr),
        "the change table has its count of rows");
  for (int i = 0; i < autochg_cnt; ++i) {
    const AutoChgRow& row = autochg_tbl[i];
    check(strnlen(row.name, sizeof row.name) < sizeof row.name, "a change row name ends");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  std::memset(Qvprmcntl, 0, sizeof Qvprmcntl);
  Max_Op_Sc = 0;
  autochg_req = {};
  std::vector<qvfuzz::Member> members;
  const auto pieces = qvfuzz::split_members(data, size);
  for (std::size_t i = 0; i < pieces.size() && i < std::size(kMembers); ++i) {
    members.push_back({kMembers[i], pieces[i]});
  }
  qvfuzz::install_members(members);
  qvfuzz::run_to_stop(read_members);
  startup_config_reset();
  return 0;
}
