// The cursor order of a screen's text input fields: rows by y, left to right
// by x, the links up and down between rows as a ring, the fields that take
// no part, and the table of a screen without such fields.
#include "loaders/cursor_order_internal.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "loaders/crt_reader.h"
#include "tovi.h"

namespace {

struct FieldPlace {
  std::int16_t x;
  std::int16_t y;
  std::uint8_t field_class = kFieldClassInput;
  std::uint8_t data_type = kFieldTypeText;
};

class CursorOrderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (table_ != nullptr) f_free(table_);
    load_field_count = 0;
  }

  // Builds the table over fields made from places (array order); each row as
  // "f<index> d<down> u<up>", then "end" for the zero row.
  std::string build(const std::vector<FieldPlace>& places) {
    fields_.assign(places.size() + 1, DataField{});
    for (std::size_t i = 0; i < places.size(); ++i) {
      fields_[i].value_cell = &cells_[i];
      fields_[i].x = places[i].x;
      fields_[i].y = places[i].y;
      fields_[i].field_class = places[i].field_class;
      fields_[i].data_type = places[i].data_type;
    }
    load_field_count = static_cast<std::int32_t>(places.size());
    EXPECT_EQ(cursor_order_build(&table_, fields_.data()), 0);
    std::ostringstream o;
    for (const CursorOrderRow* r = table_; r->field != nullptr; ++r) {
      o << 'f' << (r->field - fields_.data()) << " d" << r->down << " u" << r->up << '\n';
      EXPECT_EQ(r->state, 0);
    }
    return o.str();
  }

  std::vector<DataField> fields_;
  int cells_[16] = {};
  CursorOrderRow* table_ = nullptr;
};

TEST_F(CursorOrderTest, ShorterNextRowTakesItsLastField) {
  EXPECT_EQ(build({{10, 100}, {200, 50}, {10, 50}}),
            "f2 d2 u2\n"    // (10, 50)
            "f1 d2 u2\n"    // (200, 50): the next row is shorter
            "f0 d0 u0\n");  // (10, 100): wraps to the first row
}

TEST_F(CursorOrderTest, RowsLinkAsARingAndColumnsFollowPositions) {
  EXPECT_EQ(build({{10, 10}, {20, 10}, {30, 10}, {10, 20}, {20, 20}, {10, 30}}),
            "f0 d3 u5\nf1 d4 u5\nf2 d4 u5\n"
            "f3 d5 u0\nf4 d5 u1\n"
            "f5 d0 u3\n");
}

TEST_F(CursorOrderTest, SingleRowLinksEachFieldToItself) {
  EXPECT_EQ(build({{30, 5}, {10, 5}, {20, 5}}), "f1 d0 u0\nf2 d1 u1\nf0 d2 u2\n");
}

TEST_F(CursorOrderTest, SamePlaceKeepsArrayOrderAndNearRowsStayApart) {
  EXPECT_EQ(build({{10, 50}, {10, 50}, {5, 51}}), "f0 d2 u2\nf1 d2 u2\nf2 d0 u0\n");
}

TEST_F(CursorOrderTest, OnlyTextInputFieldsTakePart) {
  EXPECT_EQ(build({{10, 10, 2, 8}, {20, 10, 1, 3}, {30, 10}, {-5, -7}}),
            "f3 d1 u1\nf2 d0 u0\n");  // negative positions sort before the others
}

TEST_F(CursorOrderTest, ScreenWithoutInputFieldsGetsOneZeroRow) {
  EXPECT_EQ(build({{10, 10, 2, 8}}), "");
  ASSERT_NE(table_, nullptr);
  EXPECT_EQ(table_[0].down, 0);
  EXPECT_EQ(table_[0].up, 0);
}

TEST_F(CursorOrderTest, NoFieldsLeavesTheTableAlone) {
  EXPECT_EQ(cursor_order_build(&table_, nullptr), 0);
  EXPECT_EQ(table_, nullptr);
  DataField end{};
  load_field_count = 0;
  EXPECT_EQ(cursor_order_build(&table_, &end), 0);
  EXPECT_EQ(table_, nullptr);
}

}  // namespace
