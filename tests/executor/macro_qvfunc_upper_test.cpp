// macro_qvfunc_upper_test.cpp - the indirect QV functions wait for the ready
// signal of the screen the executor shows.
#include <gtest/gtest.h>

#include "base/signals.h"
#include "datafunc/macro_func_fixture.h"
#include "executor/group_lookup_internal.h"

namespace {

class IndirectEnableTest : public MacroFuncTest {
 protected:
  void TearDown() override {
    // The ready signal outlives the test, so it is cleared here; left set, it would hold back
    // indirect calls in later tests.
    scrn_ready = {};
    MacroFuncTest::TearDown();
  }
};

TEST_F(IndirectEnableTest, IndirectCallsWaitForTheEnableSignal) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 3));
  put_block(100, {{2, 100}, {1, 99}, {2, 0}, {1, 0}});
  // The value to write is 375 with one decimal place, which reaches macro 101 as 37.5.
  put_block(200, {{2, 101}, {4, 375}, {1, 1}, {1, 99}, {2, 0}, {1, 0}});
  // The ready signal of the screen shown: R10 bit 2.
  scrn_ready.kind = kSignalPmc;
  scrn_ready.location = SignalLocation::pmc_at(PmcAddr{static_cast<std::uint32_t>(kAreaR) << 16 | 10});
  // Mask 0x04 selects bit 2, the same bit that is set further down to let the calls through.
  scrn_ready.mask = 0x04;
  const Call reader = call("idrdmac(109,100)");
  // A held-back read gives a plain 0 without box or error, so macro 100 holds 3 to tell the two
  // apart.
  EXPECT_EQ(reader.value, 0);
  EXPECT_TRUE(reader.box.empty());
  EXPECT_EQ(reader.error, 0);
  const Call writer = call("idwrmac(109,200)");
  EXPECT_EQ(writer.value, kQvFail32);
  EXPECT_EQ(writer.box,
            (Lines{"Indirect QVfunc error.", "(idwrmac[109_200])", "Enable sig isn't ready."}));
  // Still vacant: the refused write stored nothing.
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 101)));
  tovi_sim::pmc_set_bit(1, kAreaR, 10, 2, true);
  EXPECT_EQ(call("idrdmac(109,100)").value, 3);
  EXPECT_EQ(call("idwrmac(109,200)").value, 0);
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 101), 37.5);
}

}  // namespace
