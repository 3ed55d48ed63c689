// Tasks 4, 5 and 6 as the platform starts them: each prepares its own block of
// zel1's environment table and then idles or ends.
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tovi_sim.h"
#include "test_paths.h"

namespace {

void* load(const std::string& name, int flags) {
  void* h = dlopen((std::string(QV_LIB_DIR) + "/" + name).c_str(), flags);
  EXPECT_NE(h, nullptr) << dlerror();
  return h;
}

using Entry = int (*)();

TEST(TaskLibraries, EachEntryPreparesItsBlockAndIdles) {
  void* zel1 = load("libzel1.so", RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(zel1, nullptr);
  auto* env = static_cast<std::uint8_t*>(dlsym(zel1, "_env"));
  ASSERT_NE(env, nullptr);
  tovi_sim::set_env(env, 6 * tovi_sim::kEnvBlockSize);

  for (int task : {4, 5, 6}) {
    void* lib = load("libzel" + std::to_string(task) + ".so", RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    auto entry = reinterpret_cast<Entry>(dlsym(lib, ("main_task" + std::to_string(task)).c_str()));
    ASSERT_NE(entry, nullptr);
    tovi_sim::start_task(task, [entry] { entry(); });
    EXPECT_TRUE(tovi_sim::task_idle(task));

    const std::uint8_t* block = env + tovi_sim::kEnvBlockSize * static_cast<std::size_t>(task - 1);
    EXPECT_EQ(block[670], 'A') << "task " << task;
    EXPECT_EQ(block[671], ':') << "task " << task;
    EXPECT_EQ(block[666], 7) << "task " << task;
    EXPECT_EQ(block[1056], '\\') << "task " << task;
    for (std::size_t slot : tovi_sim::kEnvStreamSlotOffset)
      EXPECT_NE(block[slot], 0) << "task " << task << " stream slot " << slot;
  }
  // Blocks 0, 1 and 2 belong to other tasks and stay untouched.
  for (std::size_t i = 0; i < 3 * tovi_sim::kEnvBlockSize; ++i) ASSERT_EQ(env[i], 0) << i;

  // The idle tasks never run again while time moves on.
  EXPECT_EQ(tovi_sim::run_for(50), tovi_sim::RunStatus::kConditionHeld);
  _exit(::testing::Test::HasFailure() ? 1 : 0);  // idle task threads never end
}

}  // namespace
