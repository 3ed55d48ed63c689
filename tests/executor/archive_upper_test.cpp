// archive_upper_test.cpp - a decompression hook that fails stops the runtime
// on the fatal screen of the executor, its texts on the console before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/archive_fixture.h"
#include "support/in_child.h"

namespace {

const std::uint8_t* failing_hook(const char*, const std::uint8_t*, std::int32_t*, char* error_text,
                                 char* cause_text, int) {
  std::strcpy(error_text, "ZIP exception in file = PACKED.TXT, function = inflate, code = -3\n");
  std::strcpy(cause_text, "The input data was not the ZIP format.");
  return nullptr;
}

// The fatal screen never returns; the texts reach the console before it.
TEST_F(ArchiveTest, HookFailureStopsWithItsTexts) {
  install_container(ContainerBuilder().member("PACKED.TXT", "zz").bytes());
  pfnZCmpFunc = failing_hook;
  qvtest::expect_stop_screen([] { archive_open_member(ZelDatFile, "PACKED.TXT", 0); },
                             {"ZIP exception in file = PACKED.TXT, function = inflate, code = -3\n"
                              "Cause:The input data was not the ZIP format.\n",
                              "Error is detected in"});
}

}  // namespace
