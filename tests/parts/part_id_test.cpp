// Part identifiers (text form, role and sub-kind nibbles, equality), the
// position a displayed part stands at, property values, colour texts on the
// 3-3-2 palette and the property rows of a screen.
#include "parts/part_id.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/def_tables.h"
#include "datafunc/var_names.h"
#include "parts/part_redraw.h"
#include "parts/prop_queue.h"
#include "parts/prop_rows_internal.h"
#include "support/screen_fixture.h"
#include "tovi.h"

namespace {

struct IdCase {
  const char* text;
  int result;
  int part_class;
  int number;
};

// A text is two digits of class, 01 to 37, then four digits of number. "379999" is therefore class
// 37, number 9999, while "000001" and "380001" fail on classes 0 and 38. A sign or blank in the
// first place fails even though the text is six characters long.
TEST(PartIdTest, TextFormIsSixDigitsWithAClassOfOneToThirtySeven) {
  const IdCase cases[] = {
      {"350012", 0, 35, 12}, {"010000", 0, 1, 0},  {"379999", 0, 37, 9999}, {"380001", -1, 0, 0},
      {"000001", -1, 0, 0},  {"00001", -1, 0, 0},  {"3500120", -1, 0, 0},   {"35001A", -1, 0, 0},
      {"", -1, 0, 0},        {"-35001", -1, 0, 0}, {" 35001", -1, 0, 0},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The start values are ones a good parse cannot leave behind: flags must drop from 0xFF to 0,
    // and a class still at 0xEE after a failure shows that the record was not written.
    PartId id{0xFF, 0xEE, 0x7777};
    EXPECT_EQ(parse_part_id(&id, c.text, -1), c.result);
    if (c.result == 0) {
      EXPECT_EQ(id.part_class, c.part_class);
      EXPECT_EQ(id.number, c.number);
      EXPECT_EQ(id.flags, 0);
    } else {
      EXPECT_EQ(id.part_class, 0xEE);  // untouched
    }
  }
  PartId id{};
  EXPECT_EQ(parse_part_id(nullptr, "350012", -1), -1);
  EXPECT_EQ(parse_part_id(&id, nullptr, -1), -1);
}

TEST(PartIdTest, RoleAndSubkindShareTheFlagsByte) {
  PartId id{};
  // The sub-kind argument lands in the upper nibble, so 4 gives 0x40. The -1 passed in the text
  // form test leaves the flags at 0.
  ASSERT_EQ(parse_part_id(&id, "110003", 4), 0);
  EXPECT_EQ(id.flags, 0x40);
  EXPECT_EQ(part_id_subkind(&id), 4);
  // Only the low nibble of the role is taken: 0x1A becomes 0x0A, and the sub-kind 4 above it
  // stays, which gives 0x4A.
  part_id_set_role(&id, 0x1A);
  EXPECT_EQ(id.flags, 0x4A);
  EXPECT_EQ(part_id_role(&id), 0x0A);
  part_id_set_role(&id, kPartRoleKeep);
  EXPECT_EQ(id.flags, 0x4A);
  // The setter answers the whole flags byte, not the sub-kind: 9 & 7 is 1, shifted to 0x10, plus
  // the role 0x0A makes 0x1A.
  EXPECT_EQ(part_id_set_subkind(&id, 9), 0x1A);  // 9 & 7
  EXPECT_EQ(part_id_set_subkind(&id, kPartRoleKeep), 0x1A);
  // The changed mark shares this byte as well, so both getters have to mask it out: the role stays
  // 0x0A and the sub-kind 1.
  id.flags |= kPartChanged;
  EXPECT_EQ(part_id_role(&id), 0x0A);
  EXPECT_EQ(part_id_subkind(&id), 1);
  EXPECT_EQ(part_id_role(nullptr), 0);
  EXPECT_EQ(part_id_subkind(nullptr), 0);
}

TEST(PartIdTest, EqualityComparesClassAndNumberOnly) {
  // a and b differ in their flags alone, c in its number and d in its class.
  const PartId a{0x01, 11, 5};
  const PartId b{0x82, 11, 5};
  const PartId c{0x01, 11, 6};
  const PartId d{0x01, 3, 5};
  EXPECT_EQ(part_id_equal(&a, &b), 1);
  EXPECT_EQ(part_id_equal(&a, &c), 0);
  EXPECT_EQ(is_same_tqvinput(&a, &b), 1);
  EXPECT_EQ(is_same_tqvinput(&a, &c), 0);
  // Even an identifier compared with itself answers 0 here, since is_same_tqvinput asks for class
  // 11 before it compares.
  EXPECT_EQ(is_same_tqvinput(&d, &d), 0);  // not class 11
  EXPECT_EQ(is_same_tqvinput(nullptr, &a), 0);
}

// The position source selects one of several positions; an index outside
// them gives -1; one position is used whatever the source says.
TEST(PartIdTest, PositionFollowsItsSourceWithinTheList) {
  // Points at the storage of the variable itself, so the index that the source reads can be
  // changed below without going through a write call.
  std::uint8_t* words = find_word_var("WVAL[0]");
  ASSERT_NE(words, nullptr);
  PartPos positions[3] = {{1, 2}, {3, 4}, {5, 6}};
  DispPartRec part{};
  part.positions = positions;
  part.pos_count = 3;
  PartPos at{};
  // With the position source still zeroed the first of the three positions is taken.
  EXPECT_EQ(part_position(&part, &at), 0);
  EXPECT_EQ(at.x, 1);
  // The resolver returns the flags and fills the location; the source needs both before it can
  // read the variable.
  part.pos_source.flags = resolve_word_var("WVAL[0]", &part.pos_source.location);
  const std::int16_t index_cases[] = {2, 3, -1};
  const int expected[] = {2, -1, -1};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(words, &index_cases[i], 2);
    // Cleared on each pass, so that a y of 6 can come only from this call. Index 2 picks {5, 6}; 3
    // and -1 lie outside the three positions.
    at = PartPos{};
    EXPECT_EQ(part_position(&part, &at), expected[i]) << index_cases[i];
    if (expected[i] == 2) {
      EXPECT_EQ(at.y, 6);
    }
  }
  part.pos_count = 1;
  const std::int16_t zero = 0;
  // The loop left -1 in the variable, so it is put back to 0 before the list is cut to one
  // position.
  std::memcpy(words, &zero, 2);
  EXPECT_EQ(part_position(&part, &at), 0);
  EXPECT_EQ(at.x, 1);
  part.pos_count = 0;
  EXPECT_EQ(part_position(&part, &at), -1);
}

struct ColorCase {
  const char* text;
  int index;
};

// An index holds red in its top three bits, green in the next three and blue in the low two. Pure
// red is 7 << 5 = 0xE0 and pure green 7 << 2 = 0x1C. "@7F7F7F" gives 0x6D, which is red 3, green 3
// and blue 1, a colour whose own text is "@6D6D55".
TEST(ColorTextTest, TextsMapToTheNearestPaletteIndex) {
  const ColorCase cases[] = {
      {"@FF0000", 0xE0}, {"@000000", 0}, {"@FFFFFF", 255}, {"@494955", 0x49},
      {"@7F7F7F", 0x6D}, {"", -1},       {"@", 0},         {"@00FF00", 0x1C},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(color_text_to_index(c.text), c.index);
  }
  EXPECT_EQ(color_text_to_index(nullptr), -1);
  // The RGB value has red in its low byte and blue in its high byte, the reverse of the order in
  // the "@RRGGBB" text.
  EXPECT_EQ(palette_rgb(0xE0), 0x0000FFu);
  EXPECT_EQ(palette_rgb(0x03), 0xFF0000u);
}

TEST(ColorTextTest, IndexesGiveTheirTextsAndOutOfRangeGivesZeros) {
  char out[kColorTextSize];
  color_index_to_text(0xE0, out);
  EXPECT_STREQ(out, "@FF0000");
  color_index_to_text(0x6D, out);
  EXPECT_STREQ(out, "@6D6D55");
  for (int index : {-1, 256, 300}) {
    // Filling the buffer first shows that an index out of range zeroes all of it, not just the
    // first character.
    std::memset(out, 'x', sizeof out);
    color_index_to_text(index, out);
    for (char ch : out) EXPECT_EQ(ch, '\0') << index;
  }
  // Every index survives the round trip.
  for (int i = 0; i < 256; ++i) {
    color_index_to_text(i, out);
    ASSERT_EQ(color_text_to_index(out), i);
  }
}

TEST(ColorTextTest, ClassColorFlags) {
  const std::pair<int, int> cases[] = {{5, 0x01},  {6, 0x04},  {11, 0x01}, {12, 0x01}, {13, 0x01},
                                       {19, 0x08}, {32, 0x42}, {33, 0xC0}, {3, 0},     {37, 0}};
  for (const auto& [part_class, flags] : cases) {
    // The flags byte is 0 in each case, so the class alone decides the answer. Classes 3 and 37
    // give 0, the same as a null identifier.
    const PartId id{0, static_cast<std::uint8_t>(part_class), 1};
    EXPECT_EQ(part_class_color_flags(&id), flags) << part_class;
  }
  EXPECT_EQ(part_class_color_flags(nullptr), 0);
}

struct FillCase {
  int form;
  int code;
  const char* what;  // what the record holds afterwards
};

// Lists just the slots that hold something, in a fixed order with text2 before text1. Comparing
// the whole string thus also catches a code that fills a slot it should leave alone.
std::string values_dump(const PropValues& v) {
  std::string out;
  if (v.text2 != nullptr) out += std::string("t2=") + v.text2 + " ";
  if (v.text1 != nullptr) out += std::string("t1=") + v.text1 + " ";
  for (int code = kPropColorFirst; code <= kPropColorLast; ++code) {
    // Colour slots are counted from kPropColorFirst, and an empty text means that the colour was
    // not given.
    if (v.colors[code - kPropColorFirst][0] != '\0') {
      out += "c" + std::to_string(code) + "=" + v.colors[code - kPropColorFirst] + " ";
    }
  }
  // The limits need flag bits to show that they were given, because 0 is a valid limit and cannot
  // stand for "unset".
  if (v.range_flags & kPropMaxGiven)
    out += "max=" + std::to_string(static_cast<int>(v.maximum)) + " ";
  if (v.range_flags & kPropMinGiven)
    out += "min=" + std::to_string(static_cast<int>(v.minimum)) + " ";
  if (v.nibble41 != 0) out += "n41=" + std::to_string(v.nibble41) + " ";
  if (v.nibble42 != 0) out += "n42=" + std::to_string(v.nibble42) + " ";
  if (v.item_text != nullptr)
    out += std::string("item=") + v.item_text + "/" + std::to_string(v.item_value) + " ";
  // Unset is -1 here, unlike the nibbles above, where it is 0.
  if (v.delete_index != -1) out += "del=" + std::to_string(v.delete_index) + " ";
  return out;
}

TEST(PropValuesTest, EachCodeFillsItsSlot) {
  // Form 1 widens a code to its neighbour: code 1 then fills both texts and code 11 both c11 and
  // c12. Codes 3 and 13 fill the same pairs with form 0. Colour texts get an "@" in front; code 52
  // uses the number alone and code 51 both text and number.
  const FillCase cases[] = {
      {0, 1, "t2=X "},    {1, 1, "t2=X t1=X "},      {0, 2, "t1=X "},    {0, 3, "t2=X t1=X "},
      {0, 11, "c11=@X "}, {1, 11, "c11=@X c12=@X "}, {0, 12, "c12=@X "}, {0, 13, "c11=@X c12=@X "},
      {0, 14, "c14=@X "}, {0, 24, "c24=@X "},        {0, 25, ""},        {0, 0, ""},
      {0, 52, "del=7 "},  {0, 51, "item=X/7 "},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.form) + "/" + std::to_string(c.code));
    PropValues v;
    // The reset has to come before the fill, since values_dump reads the slots that the fill
    // leaves alone.
    prop_values_reset(&v, 0);
    prop_values_fill(c.form, c.code, "X", 7, &v);
    EXPECT_EQ(values_dump(v), c.what);
  }
  PropValues v;
  prop_values_reset(&v, 0);
  prop_values_fill(0, kPropColorFirst, "FF0000", 0, &v);
  EXPECT_STREQ(prop_color_slot(&v, kPropColorFirst), "@FF0000");
  prop_values_fill(0, kPropMaximum, "-50", 0, &v);
  prop_values_fill(0, kPropMinimum, "12.5", 0, &v);
  // The fills from here on add to one record. Both nibbles store the number with 0x80 set, so "3"
  // reads back as 0x83 and "1" as 0x81.
  prop_values_fill(0, kPropDisplayOff, "3", 0, &v);
  prop_values_fill(0, kPropNibble41, "1", 0, &v);
  EXPECT_EQ(v.maximum, -50.0);
  EXPECT_EQ(v.minimum, 12.5);
  EXPECT_EQ(v.range_flags, kPropMaxGiven | kPropMinGiven);
  EXPECT_EQ(v.nibble42, 0x83);
  EXPECT_EQ(v.nibble41, 0x81);
}

class PropRowTest : public ScreenTablesTest {
 protected:
  // The row lists are global, so both are emptied before the base class tears down; rows left
  // behind would show up in the next test.
  void TearDown() override {
    free_prop_rows(&prop_chg_crt[0]);
    free_prop_rows(&prop_chg_crt[1]);
    ScreenTablesTest::TearDown();
  }
};

TEST_F(PropRowTest, RowsAreFoundByClassAndNumberAndAppendedOnce) {
  const PartId a{0x05, 3, 7};
  const PartId a_flags{0x31, 3, 7};
  const PartId b{0, 5, 7};
  // Starts at 99 so that the 0 below must have been written by the search. Row numbers count from
  // 1, and 0 means not found.
  std::uint16_t row = 99;
  prop_row_find(0, &a, &row);
  EXPECT_EQ(row, 0);
  ASSERT_EQ(prop_row_find_or_add(0, &a, &row), 0);
  EXPECT_EQ(row, 1);
  // Other flags still find row 1, and the row keeps the flags it was added with: 0x05 is what the
  // changed mark is set on below.
  ASSERT_EQ(prop_row_find_or_add(0, &a_flags, &row), 0);
  EXPECT_EQ(row, 1);
  ASSERT_EQ(prop_row_find_or_add(0, &b, &row), 0);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(prop_chg_crt[0].count, 2);
  EXPECT_EQ(prop_chg_crt[1].count, 0);
  EXPECT_EQ(prop_row_find_or_add(0, nullptr, &row), -1);
  // A row number that is passed in comes back as it is, without a search: a stands in row 1 and
  // the list has only two rows, yet the answer is 5.
  EXPECT_EQ(prop_row_get(5, 0, &a, &row), 0);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(prop_row_append(nullptr, &a), -1);

  PropRow& r = prop_chg_crt[0].rows[0];
  EXPECT_EQ(prop_row_changed(&r), 0);
  prop_row_set_changed(&r);
  EXPECT_EQ(prop_row_changed(&r), 1);
  EXPECT_EQ(r.id.flags, 0x85);
  prop_row_clear_changed(&r);
  EXPECT_EQ(r.id.flags, 0x05);
  EXPECT_EQ(prop_row_changed(nullptr), 0);

  // Owned texts go with the rows.
  r.text1 = static_cast<char*>(f_calloc(4, 1));
  r.item_text = static_cast<char*>(f_calloc(4, 1));
  // r refers into the rows freed here and must not be used afterwards. TearDown frees this list a
  // second time, so the call has to accept an empty one.
  EXPECT_EQ(free_prop_rows(&prop_chg_crt[0]), 0);
  EXPECT_EQ(prop_chg_crt[0].count, 0);
  EXPECT_EQ(prop_chg_crt[0].rows, nullptr);
}

}  // namespace
