// script_part_calls_upper_test.cpp - the hook installation puts the parts'
// own functions in the record of the part properties that the script modules
// call, and its reset takes them out again.
#include <gtest/gtest.h>

#include "base/executor_services.h"
#include "executor/task_entry.h"
#include "parts/prop_get.h"
#include "parts/prop_queue.h"
#include "script/script_part_calls.h"

namespace {

// Each case starts from the defaults and puts back the record it found, and
// the executor's hooks as it found them (the installation rewrites them).
class ScriptPartCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = script_part_calls;
    saved_hooks_ = executor_hooks;
    script_part_calls_reset();
  }
  void TearDown() override {
    script_part_calls = saved_;
    executor_hooks = saved_hooks_;
  }

 private:
  ScriptPartCalls saved_{};
  ExecutorHooks saved_hooks_{};
};

TEST_F(ScriptPartCallsTest, InstallationPutsThePartsFunctionsIn) {
  executor_hooks_install();
  EXPECT_EQ(script_part_calls.property_set_choice, &property_set_choice);
  EXPECT_EQ(script_part_calls.get_property_value, &get_property_value);
  EXPECT_EQ(script_part_calls.get_property_str, &get_property_str);
  EXPECT_EQ(script_part_calls.free_property_result, &free_property_result);
  script_part_calls_reset();
  EXPECT_NE(script_part_calls.get_property_value, &get_property_value);
}

}  // namespace
