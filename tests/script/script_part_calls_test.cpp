// The record of the part properties that the script modules call: its
// defaults refuse every change and read and never give null.
#include "script/script_part_calls.h"

#include <gtest/gtest.h>

#include <cstdint>


namespace {

// The parts' code of a refused property change or read, which the defaults give.
constexpr std::int32_t kRefused = -11;

// Each case starts from the defaults and puts back the record it found.
class ScriptPartCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = script_part_calls;
    script_part_calls_reset();
  }
  void TearDown() override { script_part_calls = saved_; }

 private:
  ScriptPartCalls saved_{};
};

TEST_F(ScriptPartCallsTest, DefaultsRefuseAndNeverGiveNull) {
  EXPECT_EQ(script_part_calls.property_set_choice(1, "010001", 101, "", 1, 0), kRefused);
  std::int32_t* block = script_part_calls.get_property_value(1, "010001", 101);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], kRefused);
  script_part_calls.free_property_result(block);
  char* text = script_part_calls.get_property_str(1, "350001", 104, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "-11");
  script_part_calls.free_property_result(text);
  script_part_calls.free_property_result(nullptr);
}

}  // namespace
