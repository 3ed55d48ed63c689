// Finding the displayed part of an identifier and the radio, check-box,
// list-box and combo-box switches of its rectangle.
#include <gtest/gtest.h>

#include <cstring>

#include "base/def_tables.h"
#include "base/drawing_rows.h"
#include "base/screen_lists.h"
#include "base/tsw_records.h"
#include "parts/part_id.h"
#include "support/screen_fixture.h"
#include "tovi.h"

namespace {

// Each test builds its switches and displayed parts on screen 0 of the global tables. The part
// arrays are locals of the test, while the switches come from f_calloc, which is why TearDown
// treats the two differently.
class PartLookupTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    std::memset(ctrlnum_info, 0, sizeof ctrlnum_info);
  }
  void TearDown() override {
    // The list is only detached, not freed, because its array belonged to the test body and is
    // already gone.
    disp_parts_list[0] = DispPartsList{};
    std::memset(ctrlnum_info, 0, sizeof ctrlnum_info);
    f_free(tsw_list[0].switches);
    // Cleared after the free, so that the base class and the next test do not meet a pointer to
    // released memory.
    tsw_list[0].switches = nullptr;
    tsw_list[0].switch_count = 0;
    ScreenTablesTest::TearDown();
  }
  // Switches of screen 0 (released after the case).
  TouchSwitch* add_switches(int n) {
    // The new array replaces the old pointer without freeing it, so call this once per test. The
    // switches start zeroed, and a test sets only the fields it needs.
    auto* sw =
        static_cast<TouchSwitch*>(f_calloc(static_cast<std::size_t>(n), sizeof(TouchSwitch)));
    tsw_list[0].switches = sw;
    tsw_list[0].switch_count = static_cast<std::int16_t>(n);
    return sw;
  }
  // radio_bit is the member's number within its group, and a state other than 0 marks it as
  // selected.
  static TouchSwitch radio(int group, int index, int state) {
    TouchSwitch sw{};
    sw.type = kTswRadio;
    sw.group = static_cast<std::int16_t>(group);
    sw.radio_bit = static_cast<std::int16_t>(index);
    sw.state = static_cast<std::int16_t>(state);
    sw.watch = -1;
    return sw;
  }
  void use_parts(DispPartRec* parts, int n) {
    disp_parts_list[0].parts = parts;
    disp_parts_list[0].count = static_cast<std::int16_t>(n);
  }
  static DispPartRec part(int part_class, int number, int role, PartPos* pos) {
    DispPartRec p{};
    p.id = PartId{static_cast<std::uint8_t>(role), static_cast<std::uint8_t>(part_class),
                  static_cast<std::int16_t>(number)};
    p.kind = kPartPlain;
    p.positions = pos;
    p.pos_count = 1;
    // A part at (100, 50) covers x 100 to 120 and y 50 to 60. The lookups compare this rectangle
    // with those of the switches, so the numbers in the tests depend on this size.
    p.width = 20;
    p.height = 10;
    // A check box reads 1 as not checked and 2 as checked.
    p.shown_state = 1;
    return p;
  }
};

TEST_F(PartLookupTest, RadioGroupAnswersItsSelectedMember) {
  EXPECT_EQ(radio_group_state(0, 1), -11);  // no switches
  TouchSwitch* sw = add_switches(4);
  sw[0] = radio(1, 0, 0);
  sw[1] = radio(1, 1, 1);
  sw[2] = radio(2, 0, 0);
  sw[3] = radio(1, 2, 1);
  // Members 1 and 2 of group 1 are both selected, and the later one answers. Group 2 exists with
  // nothing selected and gives 0, while a group without switches gives -3.
  EXPECT_EQ(radio_group_state(0, 1), 2);
  EXPECT_EQ(radio_group_state(0, 2), 0);
  EXPECT_EQ(radio_group_state(0, 3), -3);
  EXPECT_EQ(radio_group_state(0, 0), -3);

  PartPos pos{0, 0};
  DispPartRec parts[2] = {part(32, 1, kRoleLive, &pos), part(32, 2, kRoleHidden, &pos)};
  use_parts(parts, 2);
  const PartId radio_id{0, 32, 1};
  EXPECT_EQ(radio_group_value(0, &radio_id, 1), 2);
  EXPECT_EQ(radio_group_value(0, &radio_id, 2), 0);
  // For a live part the -3 of a group without switches is turned into -10.
  EXPECT_EQ(radio_group_value(0, &radio_id, 3), -10);
  // A part of role 3 is not found: a group no list names reads as member 0.
  const PartId hidden{0, 32, 2};
  EXPECT_EQ(radio_group_value(0, &hidden, 1), 1);
  // The screen's no-radio list names group 5.
  const std::int16_t words[6] = {0, 0, 0, 0, 7, 5};
  std::memcpy(ctrlnum_info, words, sizeof words);
  EXPECT_EQ(radio_group_value(0, &hidden, 5), -10);
}

// The switch at index 1 matches the first part exactly: 100 + 20 = 120 and 50 + 10 = 60. The
// switch at index 0 stays blank, so the expected switch_index of 1 shows that the search passed
// over it.
TEST_F(PartLookupTest, CheckBoxFollowsItsSwitchOrItsShownState) {
  TouchSwitch* sw = add_switches(2);
  sw[1].type = kTswCheckBox;
  sw[1].x1 = 100;
  sw[1].y1 = 50;
  sw[1].x2 = 120;
  sw[1].y2 = 60;
  sw[1].watch = 7;
  PartPos pos{100, 50};
  PartPos elsewhere{0, 0};
  DispPartRec parts[3] = {part(33, 1, kRoleLive, &pos), part(33, 2, kRoleLive, &elsewhere),
                          part(33, 3, kRoleLookupOnly, &elsewhere)};
  use_parts(parts, 3);
  const PartId box{0, 33, 1};
  EXPECT_EQ(checkbox_value(0, &box), 0);
  // Either source is enough for a checked box: first the shown state 2 with the switch off, then
  // the switch on with the shown state back at 1.
  parts[0].shown_state = 2;
  EXPECT_EQ(checkbox_value(0, &box), 1);
  parts[0].shown_state = 1;
  sw[1].state = 1;
  EXPECT_EQ(checkbox_value(0, &box), 1);
  PartSwitchRef ref{};
  EXPECT_EQ(find_checkbox_part(0, &box, &ref), 0);
  EXPECT_EQ(ref.switch_index, 1);
  // No switch at the part's rectangle: -3 for role 1, -10 for role 4.
  const PartId lost{0, 33, 2};
  EXPECT_EQ(find_checkbox_part(0, &lost, &ref), -3);
  EXPECT_EQ(checkbox_value(0, &lost), -3);
  const PartId lookup_only{0, 33, 3};
  EXPECT_EQ(checkbox_value(0, &lookup_only), -10);
  // No displayed part has number 9, and the answer is the same -3 as for a live part that has no
  // switch.
  const PartId absent{0, 33, 9};
  EXPECT_EQ(checkbox_value(0, &absent), -3);
}

// These switches end one short of the part's size: 10 + 20 - 1 = 29 and 10 + 10 - 1 = 19. Both
// parts share one rectangle, so the switch type has to tell the combo box from the list box.
TEST_F(PartLookupTest, ListAndComboMatchTheirRectangleLessOne) {
  TouchSwitch* sw = add_switches(2);
  ComboBoxData combo{};
  sw[0].type = kTswComboBox;
  sw[0].x1 = 10;
  sw[0].y1 = 10;
  sw[0].x2 = 29;
  sw[0].y2 = 19;
  sw[0].watch = 3;
  sw[0].combo = &combo;
  sw[1].type = kTswListBox;
  sw[1].x1 = 10;
  sw[1].y1 = 10;
  sw[1].x2 = 30;
  sw[1].y2 = 20;
  tsw_list[0].combo_count = 1;
  PartPos pos{10, 10};
  DispPartRec parts[2] = {part(34, 1, kRoleLive, &pos), part(35, 1, kRoleLive, &pos)};
  use_parts(parts, 2);
  const PartId combo_id{0, 34, 1};
  ComboRef c{};
  EXPECT_EQ(find_combo_part(0, &combo_id, &c), 0);
  EXPECT_EQ(c.switch_index, 0);
  // The pressed index is taken from the switch's watch field, set to 3 above.
  EXPECT_EQ(c.pressed_index, 3);
  EXPECT_EQ(c.combo, &combo);
  EXPECT_EQ(c.combo_count, 1);
  // The list box's switch has the rectangle of a check box, not of a list.
  const PartId list_id{0, 35, 1};
  ListRef l{};
  EXPECT_EQ(find_list_part(0, &list_id, &l), -3);
  sw[1].x2 = 29;
  sw[1].y2 = 19;
  EXPECT_EQ(find_list_part(0, &list_id, &l), 0);
  EXPECT_EQ(l.switch_index, 1);
  // A negative switch index fills the reference as empty instead of reading the switch array.
  list_ref_fill(0, -1, &l);
  EXPECT_EQ(l.switch_index, -1);
  EXPECT_EQ(l.listbox, nullptr);
  // The array is detached before it is freed, so TearDown finds a null pointer and does not
  // release it a second time.
  tsw_list[0].switches = nullptr;
  tsw_list[0].switch_count = 0;
  f_free(sw);
}

// A part that is only drawn in the screen's static drawing is found there:
// its entries become role 2 and the check box reads -10 from then on.
TEST_F(PartLookupTest, StaticDrawingEntriesAnswerForPartsWithoutDisplayPart) {
  DisplayListEntry entries[3] = {};
  // The same part stands in two entries, and both must change role, not just the first one found.
  // No displayed parts are set up, so the search has to go on to the drawing.
  entries[1].part = PartId{kRoleLive, 33, 4};
  entries[2].part = PartId{kRoleLive, 33, 4};
  DisplayList list{entries, 3, PartId{}, {}};
  // The null pointer ends the list of groups.
  DisplayList* groups[2] = {&list, nullptr};
  FieldCtx ctx{};
  ctx.groups = groups;
  ScreenList[0].field_ctx = &ctx;
  const PartId box{0, 33, 4};
  PartSwitchRef ref{};
  // This call rewrites the roles of the entries, so it has to come before the checks of
  // kRoleStatic and of the value -10.
  EXPECT_EQ(find_checkbox_part(0, &box, &ref), 0);
  EXPECT_EQ(ref.id.part_class, 33);
  EXPECT_EQ(ref.switch_index, -1);
  EXPECT_EQ(part_id_role(&entries[1].part), kRoleStatic);
  EXPECT_EQ(part_id_role(&entries[2].part), kRoleStatic);
  EXPECT_EQ(checkbox_value(0, &box), -10);
  // A part that is in neither the display list nor the drawing still gives -3.
  const PartId other{0, 33, 5};
  EXPECT_EQ(checkbox_value(0, &other), -3);
  // ctx is a local, so the screen must let go of it before the test body ends and the base class
  // tears down.
  ScreenList[0].field_ctx = nullptr;
}

}  // namespace
