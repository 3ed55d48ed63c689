// A function switch whose text names a user function of the application:
// the user function list lies outside the runtime, and a double stands for
// it here (every name beginning with "ERRCNTPAGE"); every other name goes to
// the QV function table. Such a text ends the run for the base group.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "base/func_link.h"
#include "support/in_child.h"
#include "support/loop_fixture.h"

namespace {

std::atomic<int> user_function_calls{0};

QvResult user_function(void* /*args*/, int /*second*/) {
  ++user_function_calls;
  return {};
}

}  // namespace

extern "C" QvFunc __real__Z11find_qvfuncPKcPh(const char* name, std::uint8_t* task_index_flag);

extern "C" QvFunc __wrap__Z11find_qvfuncPKcPh(const char* name, std::uint8_t* task_index_flag) {
  if (std::strncmp(name, "ERRCNTPAGE", 10) != 0) {
    return __real__Z11find_qvfuncPKcPh(name, task_index_flag);
  }
  if (task_index_flag != nullptr) *task_index_flag = 0;
  return user_function;
}

namespace {

using tovi_sim::RunStatus;

// MAIN shows itself on R110.0; its one switch runs "ERRCNTPAGE(1)".
constexpr char kScreenInf[] =
    "1\n"
    "MAIN PC_BR[110] 0 NULL\n1\nMAIN.crt 0 0\n"
    "MAIN NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
constexpr char kMainDef[] =
    "QV2 0\n1 0 0\nD1 MAIN\nD2 MAINDATA\n"
    "K1 0 4 NULL 0 ERRCNTPAGE(1) -1 20 400 139 459 -1\n";

class UserFunctionLoopTest : public ScreenLoopFixture {
 protected:
  void SetUp() override {
    ScreenLoopFixture::SetUp();
    load_screens("R 0 1999\n", kScreenInf, {{"MAIN", kMainDef}});
  }
};

TEST_F(UserFunctionLoopTest, AnErrcntpageTextRunsItsFunctionAndEndsTheRunForTheBaseGroup) {
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    EXPECT_TRUE(tovi_sim::pmc_get_bit(1, 5, 110, 0));
    tovi_sim::touch(80, 430);
    tovi_sim::run_until([exit] { return *exit != -100; }, 50);  // task 1 returns
    ASSERT_EQ(*exit, 0);
    EXPECT_STREQ(func_top, "MAIN");
    EXPECT_EQ(user_function_calls, 1);
    EXPECT_FALSE(tovi_sim::pmc_get_bit(1, 5, 110, 0));  // the group was left
  });
}

}  // namespace
