// def_reader_fuzz.cpp - fuzz target of the ".def" member of a screen: the
// input is the member, then optionally the no-action table "NOACTTBL.INF"
// and an item member "ITEMS" (split at the member separator). The member is
// read into screen 0; what it built must keep the promises the screen loop
// relies on: counts within their arrays, watch indexes and item slots within
// their tables, names terminated in their fields. The power-on check of the
// group and screen names its switches refer to then scans it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/noact_table.h"
#include "base/screen_index.h"
#include "executor/name_refs_internal.h"
#include "fuzz_support.h"
#include "loaders/def_reader.h"
#include "loaders/tsw_defs.h"
#include "support/screen_tables_reset.h"
#include "tovi_sim.h"

namespace {

using qvfuzz::check;

constexpr int kScreens = 2;

char names[kScreens][kScreenNameSize];
std::uint8_t cache[kScreens];

bool terminated(const char* text, std::size_t size) { return strnlen(text, size) < size; }

void check_box_items(TswItemTexts texts, int languages, int slots) {
  for (int l = 0; texts != nullptr && l < languages; ++l) {
    for (int k = 0; texts[l] != nullptr && k < slots; ++k) {
      check(texts[l][k] == nullptr || std::strlen(texts[l][k]) < kTswItemLineSize,
            "an item text ends within its line");
    }
  }
}

void check_switch(const TswListRow& row, const TouchSwitch& sw, int* map_rows) {
  check(sw.watch >= -1 && sw.watch <= kTswWatchMax, "a watch index is -1 or a watch byte");
  check(sw.type == kTswNone || (sw.type >= kTswTypeFirst && sw.type <= kTswTypeLast),
        "a switch type is known");
  check(sw.kind >= kTswMomentary && sw.kind <= kTswAlternateOne, "a switch kind is known");
  check(terminated(sw.interlock_name, sizeof sw.interlock_name) &&
            terminated(sw.second_name, sizeof sw.second_name) &&
            terminated(sw.screen_name, sizeof sw.screen_name) &&
            terminated(sw.block1.text, sizeof sw.block1.text) &&
            terminated(sw.block2.text, sizeof sw.block2.text),
        "the names of a switch end in their fields");
  check((sw.listbox != nullptr) == (sw.type == kTswListBox), "a list box has its data");
  check((sw.combo != nullptr) == (sw.type == kTswComboBox), "a combo box has its data");
  if (sw.listbox != nullptr) {
    const ListBoxData& b = *sw.listbox;
    check(b.item_slots >= 0 && b.item_slots <= kTswBitGroupItems, "list item slots fit the flags");
    check(b.visible_rows >= 0 && b.first_row_map == *map_rows, "list rows follow in the map");
    check(b.item_count >= 0 && b.item_count <= b.item_slots, "list items fit the slots");
    *map_rows += b.visible_rows;
    check_box_items(b.item_texts, b.lang_count, b.item_slots);
  }
  if (sw.combo != nullptr) {
    const ComboBoxData& b = *sw.combo;
    check(b.item_slots >= 0 && b.item_slots <= kTswBitGroupItems, "combo item slots are bounded");
    check(b.item_count >= 0 && b.item_count <= b.item_slots, "combo items fit the slots");
    for (int k = 0; b.row_index != nullptr && k < b.visible_rows + kTswComboExtraRows; ++k) {
      check(b.row_index[k] == kTswNoElement ||
                (b.row_index[k] >= 0 && b.row_index[k] < row.element_count),
            "a drop-down row is a list row or none");
    }
    check_box_items(b.item_texts, b.lang_count, b.item_slots);
  }
}

void check_screen(const TswListRow& row) {
  check(row.switch_count >= 0 && row.switch_count <= kTswMaxSwitches, "at most 200 switches");
  check((row.switch_count == 0) == (row.switches == nullptr), "the switches have their count");
  check((row.element_count == 0) == (row.elements == nullptr), "the list rows have their count");
  int map_rows = 0;
  for (int i = 0; i < row.switch_count; ++i) check_switch(row, row.switches[i], &map_rows);
  for (int i = 0; row.row_map != nullptr && i < map_rows; ++i) {
    check(row.row_map[i] == kTswNoElement ||
              (row.row_map[i] >= 0 && row.row_map[i] < row.element_count),
          "a mapped row is a list row or none");
  }
  for (int c = 0; c < row.combo_count; ++c) {
    const int i = row.combo_indices[c];
    check(i >= 0 && i < row.switch_count && row.switches[i].type == kTswComboBox,
          "a combo index names a combo box");
  }
  const DefScrnHeader& h = *cur_def_header();
  check(terminated(h.header_name, sizeof h.header_name) &&
            terminated(h.data_file_name, sizeof h.data_file_name),
        "the header names end in their fields");
  check(h.clock_kind <= kClockDateTime, "the clock kind is known");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::vector<std::string_view> pieces = qvfuzz::split_members(data, size);
  std::vector<qvfuzz::Member> members = {{"FUZZ.DEF", pieces[0]}};
  if (pieces.size() > 1) members.push_back({"NOACTTBL.INF", pieces[1]});
  if (pieces.size() > 2) members.push_back({"ITEMS", pieces[2]});
  qvfuzz::install_members(members);
  screen_tables_use(names, cache, kScreens);
  tovi_sim::touch(1, 1);  // every bad-line warning is answered at once
  qvfuzz::run_to_stop([] {
    noacttbl_read();
    if (intdefmk("FUZZ.def") == 0) check_screen(tsw_list[0]);
    // The power-on check of the names its switches refer to scans it too.
    if (scrn_name_register("FUZZ") >= 0) screen_name_refs_check();
  });
  screen_tables_release();
  qvfuzz::install_members({});
  noacttbl_read();
  return 0;
}
