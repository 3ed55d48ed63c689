// def_reader_upper_test.cpp - the switches a ".def" member loads take their
// key codes from the executor's switch states: 256 and up, by place.
#include <gtest/gtest.h>

#include <string>

#include "base/tsw_records.h"
#include "loaders/def_reader_fixture.h"

namespace {

TEST_F(DefReaderTest, EverySwitchTypeTakesTheKeyCodeOfItsPlace) {
  for (const SwitchCase& c : kEverySwitchType) {
    SCOPED_TRACE(c.what);
    def_flag[0] = 0;
    ASSERT_EQ(load(head(1) + c.line), 0);
    EXPECT_EQ(tsw_list[0].switches[0].key_code, 256);
  }
}

TEST_F(DefReaderTest, TheTwoHundredthSwitchTakesKeyCode455) {
  std::string def = head(200);
  for (int i = 0; i < 200; ++i) def += "K1 0 5 SETUP NULL 0 -1 0 0 9 9 -1\n";
  ASSERT_EQ(load(def), 0);
  EXPECT_EQ(tsw_list[0].switches[199].key_code, 256 + 199);
}

}  // namespace
