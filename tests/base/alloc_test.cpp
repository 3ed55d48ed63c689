// Tests of checked allocation, the nestable lock of semaphore 253 and the
// pending script error check.
#include "base/alloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "alloc_fixture.h"
#include "base/script_status.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

TEST_F(AllocTest, CallocZeroFills) {
  auto* p = static_cast<std::uint8_t*>(checked_calloc(16, 8));
  // The request is 16 elements of 8 bytes, so all 128 bytes are checked. ASSERT stops at the first
  // nonzero byte and prints its index.
  for (int i = 0; i < 128; ++i) ASSERT_EQ(p[i], 0) << i;
  f_free(p);
  // Zero-byte requests go straight to f_free. Nothing is asserted about the pointers themselves.
  f_free(checked_calloc(0, 8));
  f_free(checked_malloc(0));
}

TEST_F(AllocTest, ReallocToZeroFreesAndGivesNull) {
  EXPECT_EQ(checked_realloc(nullptr, 0), nullptr);
  void* p = checked_malloc(32);
  // No f_free follows: the resize to 0 has already released p, and another free would release it
  // twice.
  EXPECT_EQ(checked_realloc(p, 0), nullptr);
}

TEST_F(AllocTest, ReallocKeepsContentsUpToTheSmallerSize) {
  auto* p = static_cast<std::uint8_t*>(checked_malloc(8));
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(i + 1);
  // The block may move when it grows, so p must be replaced by the result before it is used again.
  p = static_cast<std::uint8_t*>(checked_realloc(p, 4096));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], i + 1);
  // Writing the last of the 4096 bytes exercises the full new size before the block shrinks to 3.
  p[4095] = 0xAA;
  p = static_cast<std::uint8_t*>(checked_realloc(p, 3));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], i + 1);
  f_free(p);
}

TEST_F(AllocTest, ReallocWithoutBlockGivesTheHeapsAnswer) {
  // With 0 the next allocation fails, and -1 lifts the failure again. The null therefore comes
  // from the heap, not from the missing block.
  tovi_sim::fail_allocations_after(0);
  EXPECT_EQ(checked_realloc(nullptr, 64), nullptr);
  tovi_sim::fail_allocations_after(-1);
  void* p = checked_realloc(nullptr, 64);
  EXPECT_NE(p, nullptr);
  f_free(p);
}

// ---- semaphore 253 -----------------------------------------------------------------

class Sem253Test : public AllocTest {
 protected:
  void SetUp() override {
    AllocTest::SetUp();
    tovi_sim::make_semaphore(kPropChangeSemaphore, 1);
  }
  void TearDown() override {
    // A test that fails midway may leave takes outstanding. They are undone for each index while
    // the semaphore still exists, so the next test starts from counts of zero.
    for (int i = 0; i < kScriptTaskIndexes; ++i) {
      while (sem253_count(i) > 0) sem253_unlock(i);
    }
    AllocTest::TearDown();
  }
};

TEST_F(Sem253Test, OnlyTheOutermostTakeWaitsAndTheOutermostReleaseSignals) {
  sem253_lock(0);
  EXPECT_EQ(tovi_sim::semaphore_count(kPropChangeSemaphore), 0);
  sem253_lock(0);  // would wait for ever if it took the semaphore again
  EXPECT_EQ(sem253_count(0), 2);
  sem253_unlock(0);
  EXPECT_EQ(tovi_sim::semaphore_count(kPropChangeSemaphore), 0);
  sem253_unlock(0);
  EXPECT_EQ(tovi_sim::semaphore_count(kPropChangeSemaphore), 1);
  sem253_unlock(0);  // no matching take: nothing
  EXPECT_EQ(tovi_sim::semaphore_count(kPropChangeSemaphore), 1);
  EXPECT_EQ(sem253_count(0), 0);
}

TEST_F(Sem253Test, EachTaskIndexCountsOnItsOwn) {
  sem253_lock(2);
  // Indexes 0 and 1 hold no take, so their releases must not signal the semaphore that index 2
  // holds.
  sem253_unlock(0);
  sem253_unlock(1);
  EXPECT_EQ(tovi_sim::semaphore_count(kPropChangeSemaphore), 0);
  EXPECT_EQ(sem253_count(2), 1);
  sem253_lock(3);  // no such index: nothing
  sem253_unlock(-1);
  sem253_unlock(2);
  EXPECT_EQ(tovi_sim::semaphore_count(kPropChangeSemaphore), 1);
}

// ---- pending script error ---------------------------------------------------------------


struct ParmCase {
  std::uint16_t flags;
  std::int16_t script;
};
void PrintTo(const ParmCase& c, std::ostream* os) {
  *os << "flags " << c.flags << " script " << c.script;
}

class ScriptErrorNoStopTest : public ScriptErrorTest,
                              public ::testing::WithParamInterface<ParmCase> {};

// The check returns at once and shows nothing: no stop screen begins.
TEST_P(ScriptErrorNoStopTest, ReturnsUnlessAFatalMrubyErrorIsPending) {
  parm_.flags = GetParam().flags;
  parm_.script_number = GetParam().script;
  std::atomic<bool> returned{false};
  // The check runs in a simulated task, so one that never returned would leave the flag false
  // instead of hanging the test.
  tovi_sim::start_task(1, [&returned] {
    script_error_check();
    // The second call covers a missing ComParm record, whatever the flags of the case were.
    drmTimerSetting.pComParm = nullptr;
    script_error_check();
    returned = true;
  });
  tovi_sim::run_until([&returned] { return returned.load(); }, 5);
  EXPECT_TRUE(returned);
  EXPECT_EQ(tovi_sim::console_text(), "");
}

// The first four cases each differ from flags 0x8011 with script 3 in one point: script -1, bit 0
// clear, bit 15 clear, bit 8 set. The last has no flag at all.
INSTANTIATE_TEST_SUITE_P(NoStop, ScriptErrorNoStopTest,
                         ::testing::Values(ParmCase{0x8011, -1}, ParmCase{0x8010, 3},
                                           ParmCase{0x0011, 3}, ParmCase{0x8111, 3},
                                           ParmCase{0, 0}));

}  // namespace
