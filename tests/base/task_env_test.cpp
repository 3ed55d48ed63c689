// The per-task environment blocks and their errno words, with base alone: the
// platform stores a task's error number in its block and base reads it there.
#include "base/task_env.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/version_texts.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

class TaskEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    task_env_reset();
    tovi_sim::set_env(_env, sizeof _env);
  }
  void TearDown() override {
    tovi_sim::set_env(nullptr, 0);
    task_env_reset();
  }
};

TEST_F(TaskEnvTest, GetErrnoReadsBlockZeroUnsigned) {
  _env[0].bytes[0] = 0xFF;
  _env[0].bytes[1] = 0xFF;
  _env[1].bytes[0] = 0x01;
  EXPECT_EQ(get_errno(), 65535);
  _env[0].bytes[0] = 0x02;
  _env[0].bytes[1] = 0x01;
  EXPECT_EQ(get_errno(), 0x0102);
  set_errno(0x0304);
  EXPECT_EQ(_env[0].bytes[0], 0x04);
  EXPECT_EQ(_env[0].bytes[1], 0x03);
  EXPECT_EQ(get_errno(), 0x0304);
}

// Each interpreter's error number is read in the block of the task that runs
// it; any other index answers 0.
TEST_F(TaskEnvTest, ScriptErrnoIsReadInTheBlockOfItsTask) {
  for (int block = 0; block < task_env::kBlocks; ++block) {
    _env[block].bytes[task_env::kErrno] = static_cast<std::uint8_t>(10 + block);
  }
  const struct {
    int task_index;
    int error;
  } cases[] = {{0, 10}, {1, 12}, {2, 11}, {3, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(get_script_errno(c.task_index), c.error) << c.task_index;
}

// The platform's failed open stores the calling task's error number, which
// base reads without the executor.
TEST_F(TaskEnvTest, FailedOpenStoresTheTasksErrorNumber) {
  EXPECT_EQ(f_fopen("NOSUCH.TXT", "r"), nullptr);
  EXPECT_NE(get_errno(), 0);
}

TEST(VersionTexts, DriverVersionIsConstant) {
  EXPECT_STREQ(GetDrvVersion(), "RK64-09.7");
  EXPECT_EQ(GetDrvVersion(), GetDrvVersion());
}

// Another task writes the edition text: its copy ends within the 16 bytes,
// and a reset empties both.
TEST(VersionTexts, EditionTextEndsWithinItsWord) {
  std::memset(QVEdition, 'E', kQvEditionSize);
  EXPECT_EQ(std::strlen(edition_text()), kQvEditionSize);
  std::memcpy(QVEdition, "Ver5.0", 7);
  EXPECT_STREQ(edition_text(), "Ver5.0");
  version_texts_reset();
  EXPECT_STREQ(QVEdition, "");
  EXPECT_STREQ(edition_text(), "");
}

}  // namespace
