// env_settings_fuzz.cpp - fuzz target of the environment settings members:
// the input holds "QVintenv.dat", "QVintev2.dat" and "qvcmnenv.dat" in that
// order (see kMemberSeparator); an input of fewer pieces leaves the later
// members absent. The user screens read go on to their soft-key labels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/archive.h"
#include "base/env_settings.h"
#include "base/mdi_keys.h"
#include "base/memfile.h"
#include "base/signals.h"
#include "fuzz_support.h"
#include "tovi.h"

namespace {

using qvfuzz::check;

constexpr const char* kMembers[] = {"QVINTENV.DAT", "QVINTEV2.DAT", "QVCMNENV.DAT"};

// The settings the readers read before they write them, at their power-on
// values.
void reset_settings() {
  MDITouchSignal = {kPmcSignalNone, 0, 0};
  user_scrn_count = 0;
  cnc_path_count = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  reset_settings();
  std::vector<qvfuzz::Member> members;
  const auto pieces = qvfuzz::split_members(data, size);
  for (std::size_t i = 0; i < pieces.size() && i < std::size(kMembers); ++i) {
    members.push_back({kMembers[i], pieces[i]});
  }
  qvfuzz::install_members(members);

  GpLicenseBlock licence{};
  gplicense = &licence;
  std::int32_t* codes = nullptr;
  char* names = nullptr;
  char* labels = nullptr;
  qvfuzz::run_to_stop([&] {
    const char* startup = int_envfile_read(&codes, &names, &labels);
    const PmcSignalDesc* const signals[] = {&autochg_sig[kAutoChgScreenNo],
                                            &autochg_sig[kAutoChgResponse],
                                            &autochg_sig[kAutoChgRequest],
                                            &autochg_sig[kAutoChgAck],
                                            &autochg_sig[kAutoChgKeyMode],
                                            &autochg_sig[kAutoChgReady],
                                            &action_info_sig[kActionInfoMode],
                                            &action_info_sig[kActionInfoTouch],
                                            &intenv_sig3,
                                            &MDITouchSignal};
    for (const PmcSignalDesc* sig : signals) {
      check(sig->type == kPmcSignalNone || pmc_bytes_fit(sig->address, 1),
            "a configured signal lies inside the PMC's byte addresses");
    }
    check(std::strlen(startup) < static_cast<std::size_t>(kMemberLineSize),
          "the start-up screen name fits its buffer");
    check(ArchiveChannel[0].container_open == 0, "the members are closed again");
    if (codes != nullptr) {
      check(user_scrn_count >= 0, "a table was handed back for a count of at least 0");
      // Every row of the tables is readable and terminated.
      for (std::int32_t i = 0; i < user_scrn_count; ++i) {
        const std::size_t row = static_cast<std::size_t>(i) * kUserScrnTextSize;
        check(strnlen(names + row, kUserScrnTextSize) < kUserScrnTextSize, "a name row ends");
        check(strnlen(labels + row, kUserScrnTextSize) < kUserScrnTextSize, "a label row ends");
      }
      check(codes[user_scrn_count] == 0, "the spare code stays 0");
      // The label rows become soft-key labels of the user screens.
      ZELE_setuserskey(user_scrn_count, codes, names, labels);
    }
    cmn_envfile_read();
  });
  gplicense = nullptr;
  for (void* table :
       {static_cast<void*>(codes), static_cast<void*>(names), static_cast<void*>(labels)}) {
    if (table != nullptr) f_free(table);
  }
  return 0;
}
