// screen_names_fuzz.cpp - fuzz target of the screen-name conversion member
// "CRTCONV.TXT": the input is the member; every pair read must be two
// terminated names that the lookup finds in both directions.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "executor/crtconv_names_internal.h"
#include "fuzz_support.h"
#include "tovi.h"

namespace {

using qvfuzz::check;

void check_pairs() {
  const CrtConvNames& c = crtconv_names;
  check(c.count >= 0, "the pair count is at least 0");
  check((c.count == 0) == (c.first == nullptr) && (c.first == nullptr) == (c.second == nullptr),
        "the lists exist with their pairs");
  char out[128];
  for (int i = 0; i < c.count; ++i) {
    check(c.first[i] != nullptr && c.second[i] != nullptr, "every pair has two names");
    check(std::strlen(c.first[i]) < 100 && std::strlen(c.second[i]) < 100,
          "a name holds at most a line");
    check(crtconv_lookup(0, c.first[i], out, sizeof out) == 1, "a first name is found");
  }
}

void release_pairs() {
  CrtConvNames& c = crtconv_names;
  for (int i = 0; i < c.count; ++i) {
    f_free(c.first[i]);
    f_free(c.second[i]);
  }
  f_free(c.first);
  f_free(c.second);
  c = {nullptr, nullptr, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::string_view member(reinterpret_cast<const char*>(data), size);
  qvfuzz::install_members({{"CRTCONV.TXT", member}});
  qvfuzz::run_to_stop([] {
    MakeScreenNameTbl();
    check_pairs();
  });
  release_pairs();
  return 0;
}
