// Character cells of the text kinds in the normal and the large display
// layout.
#include "parts/text_cells.h"

#include <gtest/gtest.h>

#include "base/env_settings.h"

namespace {

class TextCellsTest : public ::testing::Test {
 protected:
  void TearDown() override { intenv_opt.opt2 = 0; }
};

TEST_F(TextCellsTest, CellsFollowTheDisplayLayout) {
  const struct {
    int kind;
    int normal_w, normal_h;
    int large_w, large_h;
  } cases[] = {
      {0, 8, 16, 16, 25}, {1, 16, 16, 32, 25}, {2, 16, 32, 16, 32}, {3, 24, 32, 48, 50},
      {4, 8, 8, 8, 12},   {5, 8, 16, 16, 25},  {-1, 8, 16, 16, 25},  // other kinds as kind 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    intenv_opt.opt2 = 0;
    EXPECT_EQ(cell_width(c.kind), c.normal_w);
    EXPECT_EQ(cell_height(c.kind), c.normal_h);
    intenv_opt.opt2 = 1;
    EXPECT_EQ(cell_width(c.kind), c.large_w);
    EXPECT_EQ(cell_height(c.kind), c.large_h);
  }
  // Only the value 1 selects the large layout.
  intenv_opt.opt2 = 2;
  EXPECT_EQ(cell_width(3), 24);
}

}  // namespace
