// alloc_upper_test.cpp - the stop screens of the executor that the checked
// allocation and the pending script error end on: the out-of-memory screen
// and the fatal screen with the script's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "base/alloc.h"
#include "base/alloc_fixture.h"
#include "base/script_status.h"
#include "support/in_child.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// ---- heap exhaustion: the out-of-memory screen never returns ------------------

struct ShortageCase {
  // Serves twice: as the test's suffix in the suite and as what a failure message prints.
  const char* name;
  // A plain function pointer, so the lambdas of the table can capture nothing and each has to do
  // its own set-up before the call it tests.
  void (*request)();
};
// GoogleTest picks this overload up by argument lookup; without it a failing case would be printed
// as the raw bytes of two pointers.
void PrintTo(const ShortageCase& c, std::ostream* os) { *os << c.name; }

// AllocTest already brings in the GoogleTest base class, so only the parameter interface is added
// here; TestWithParam would bring in that base a second time.
class ShortageDeathTest : public AllocTest, public ::testing::WithParamInterface<ShortageCase> {};

TEST_P(ShortageDeathTest, StopsOnTheOutOfMemoryScreen) {
  const auto request = GetParam().request;
  qvtest::expect_stop_screen(request, {"FATAL ERROR OCCURRED IN QUVANE",
                                       "The D-RAM capacity is insufficient to acquire a new "
                                       "memory block"});
}

// The overflowing case arms no allocation failure: (SIZE_MAX / 2 + 1) * 2 wraps to 0 in size_t, so
// the product has to be checked before it is used as a size.
INSTANTIATE_TEST_SUITE_P(Requests, ShortageDeathTest,
                         ::testing::Values(ShortageCase{"Malloc",
                                                        [] {
                                                          tovi_sim::fail_allocations_after(0);
                                                          checked_malloc(16);
                                                        }},
                                           ShortageCase{"Malloc2",
                                                        [] {
                                                          tovi_sim::fail_allocations_after(0);
                                                          checked_malloc2(16);
                                                        }},
                                           ShortageCase{"Calloc",
                                                        [] {
                                                          tovi_sim::fail_allocations_after(0);
                                                          checked_calloc(4, 4);
                                                        }},
                                           ShortageCase{
                                               "CallocOverflowing",
                                               [] { checked_calloc(SIZE_MAX / 2 + 1, 2); }},
                                           ShortageCase{"Realloc",
                                                        [] {
                                                          // The block is taken before failures are armed, so
                                                          // that the request that fails is the growth from 16
                                                          // to 1024 bytes and not this first one.
                                                          void* p = checked_malloc(16);
                                                          tovi_sim::fail_allocations_after(0);
                                                          checked_realloc(p, 1024);
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- pending script error ---------------------------------------------------------------

using ScriptErrorDeathTest = ScriptErrorTest;

// The error is described only in the fixture's parm_; script_error_check is handed over uncalled,
// so that it runs under expect_stop_screen, which looks for both the heading and the error text.
TEST_F(ScriptErrorDeathTest, PendingMrubyErrorStopsWithItsText) {
  parm_.flags = 0x8011;
  parm_.script_number = 0;
  qvtest::expect_stop_screen(script_error_check,
                             {"FATAL ERROR OCCURRED IN QUVANE", "RuntimeError: Out of memory"});
}

}  // namespace
