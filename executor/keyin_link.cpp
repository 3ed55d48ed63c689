// keyin_link.cpp - the link between the key-in line and the input switch
// whose field it edits.
#include <cstdint>

#include "base/executor_services.h"
#include "base/field_param_rows.h"
#include "base/keyin_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"
#include "executor/keyin_internal.h"
#include "executor/touch_switches_internal.h"

// Binds the shared keyin_link record to the field a touch switch edits, and unbinds it.
// keyin_link_set copies the field's type, format, limits and interlock from the tables of screen
// op_scrn; keyin_link_clear marks the link inactive but leaves most of the copied values in place.
// Both empty the key-in line through exec_keyin_reset when kKeyInShown applies to the field.
void keyin_link_clear() {
  if (keyin_link == nullptr) return;
  keyin_link->active = 0;
  if ((keyin_link->attr2 & kKeyInShown) != 0) {
    exec_keyin_reset();
    keyin_link->attr1 = static_cast<std::uint8_t>(keyin_link->attr1 & ~kKeyInEcho);
  }
}

void keyin_link_set(const TouchSwitch* sw) {
  if (keyin_link == nullptr || sw == nullptr || ScreenList == nullptr || key_limit == nullptr) {
    return;
  }
  if (op_scrn < 0 || op_scrn >= Max_Op_Sc) return;
  const ScreenListRow& list = ScreenList[op_scrn];
  FieldPartRec* limits = key_limit[op_scrn];
  if (list.field_ctx == nullptr || list.field_ctx->fields == nullptr || list.field_records == nullptr ||
      list.field_params == nullptr || limits == nullptr) {
    return;
  }
  const std::int16_t f = key_part_field(sw->watch);
  // Every test comes before the first write to the link, so a switch without a valid field leaves
  // the previous link as it was.
  if (f < 0 || f >= list.field_count) return;
  const DataField& field = list.field_ctx->fields[f];
  KeyInLink& l = *keyin_link;
  l.active = 1;
  l.field_record = list.field_records[f].name;
  l.field_row = list.field_records[f].row;
  l.parameters = list.field_params[f];
  l.data_type = field.data_type;
  l.decimals = field.decimals;
  l.format = field.option;
  l.attr1 = field.attr;
  l.attr2 = field.attr2;
  l.lower_limit = limits[f].lower;
  l.upper_limit = limits[f].upper;
  l.interlock_bit = sw->interlock_bit;
  l.interlock_name = sw->interlock_name;
  l.reader = sw->block1.text;
  l.writer = sw->block2.text;
  l.reader_row = sw->block1.row;
  l.writer_row = sw->block2.row;
  l.input_kind = sw->text_option;
  // Either bit leads to kKeyInShown, so keyin_link_clear, which tests that bit alone, also resets
  // the line for a field that had just kKeyInEcho.
  if ((l.attr1 & kKeyInEcho) != 0 || (l.attr2 & kKeyInShown) != 0) {
    l.attr2 = static_cast<std::uint8_t>(l.attr2 | kKeyInShown);
    exec_keyin_reset();
  } else {
    l.attr2 = static_cast<std::uint8_t>(l.attr2 & ~kKeyInShown);
  }
}
