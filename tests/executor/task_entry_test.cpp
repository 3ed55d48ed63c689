// Per-task environment set-up and the identification exports of zel1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "executor/task_entry.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Builds the value from little-endian bytes, so offsets such as 654 that are not multiples of four
// need no aligned access. Bytes 78 56 34 12 give 0x12345678. The top byte is cast first because
// 0x80 or more shifted by 24 does not fit a signed int.
std::uint32_t u32_at(const TaskEnv& b, std::size_t off) {
  const std::uint8_t* p = b.bytes + off;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class TaskEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    // The blocks outlive a test, so they are cleared here; a nonzero stream slot then shows that
    // sliinit filled it.
    std::memset(_env, 0, sizeof _env);
    tovi_sim::set_env(_env, sizeof _env);
  }
};

TEST_F(TaskEntryTest, SliinitPreparesOnlyItsBlock) {
  // A nonzero fill tells a stored zero from an untouched byte, which the zeroes left by SetUp
  // would hide.
  std::memset(_env, 0x5A, sizeof _env);
  TaskEnv before[task_env::kBlocks];
  std::memcpy(before, _env, sizeof before);

  // Task 4 prepares its own block; its console streams go to that block's slots.
  tovi_sim::start_task(4, [] { sliinit(3); });
  ASSERT_TRUE(tovi_sim::task_idle(4));

  // Blocks count from 0, so the index 3 passed by task 4 selects the fourth one.
  const TaskEnv& b = _env[3];
  for (std::size_t off : task_env::kStreamSlots) EXPECT_NE(u32_at(b, off), 0u);
  EXPECT_EQ(u32_at(b, 560), 1u);
  EXPECT_EQ(u32_at(b, 654), 0u);
  EXPECT_EQ(u32_at(b, 658), 0u);
  EXPECT_EQ(u32_at(b, 662), 0u);
  EXPECT_EQ(b.bytes[666], 7);
  EXPECT_EQ(b.bytes[670], 'A');
  EXPECT_EQ(b.bytes[671], ':');
  EXPECT_EQ(b.bytes[672], 0x5A) << "the byte after the drive belongs to the platform";
  // One 128-byte text per drive: the last starts at 1056 + 128 * 25 = 4256 and ends at 4383, so
  // offset 4384, checked below, is the first byte past them.
  for (int i = 0; i < 26; ++i) {
    const std::size_t off = 1056 + 128 * static_cast<std::size_t>(i);
    EXPECT_EQ(b.bytes[off], '\\') << "drive " << i;
    EXPECT_EQ(b.bytes[off + 1], 0) << "drive " << i;
    EXPECT_EQ(b.bytes[off + 2], 0x5A) << "the rest of the text is not touched";
  }
  // Bytes reserved for the platform stay as they were.
  for (std::size_t off : {2u, 116u, 559u, 564u, 653u, 667u, 4384u, 4999u})
    EXPECT_EQ(b.bytes[off], 0x5A) << "offset " << off;
  for (int n = 0; n < task_env::kBlocks; ++n) {
    if (n == 3) continue;
    EXPECT_EQ(std::memcmp(&_env[n], &before[n], sizeof(TaskEnv)), 0) << "block " << n;
  }
}

TEST_F(TaskEntryTest, SliinitOutsideTheBlocksChangesNothing) {
  TaskEnv before[task_env::kBlocks];
  std::memcpy(before, _env, sizeof before);
  sliinit(6);
  // A negative index needs its own case, since an upper bound alone would let it through.
  sliinit(-1);
  EXPECT_EQ(std::memcmp(before, _env, sizeof before), 0);
  EXPECT_TRUE(tovi_sim::console_text().empty());
}

TEST_F(TaskEntryTest, SliinitGivesTheTaskItsStandardStreamsOnTheConsole) {
  sliinit(0);
  for (std::size_t off : task_env::kStreamSlots) EXPECT_NE(u32_at(_env[0], off), 0u);
  ASSERT_NE(f_stdout(), nullptr);
  f_printf("hello %d\n", 42);
  f_fprintf(f_stderr(), "err\n");
  // Both streams end in one console text, in call order.
  EXPECT_EQ(tovi_sim::console_text(), "hello 42\nerr\n");
}

TEST_F(TaskEntryTest, SliinitAgainForgetsTheOldStreams) {
  sliinit(0);
  sliinit(0);  // the slots are emptied first, so the new opens fill 0, 1, 2 again
  for (std::size_t off : task_env::kStreamSlots) EXPECT_NE(u32_at(_env[0], off), 0u);
  ASSERT_NE(f_stdout(), nullptr);
  f_printf("again\n");
  EXPECT_EQ(tovi_sim::console_text(), "again\n");
}

TEST_F(TaskEntryTest, IdentificationIsConstant) { EXPECT_EQ(ZeleLibSeriesID(), 1); }

TEST_F(TaskEntryTest, FailedOpenStoresTheTasksErrorNumber) {
  sliinit(0);
  EXPECT_EQ(f_fopen("NOSUCH.TXT", "r"), nullptr);
  // Only a nonzero number is required, not a particular code.
  EXPECT_NE(get_errno(), 0);
}

}  // namespace
