// tsw_records.cpp - the touch-switch rows of the screens, the exported
// language word of the list and combo boxes, and the switches found by
// rectangle.
#include "base/tsw_records.h"

#include "base/alloc.h"
#include "base/screen_index.h"
#include "tovi.h"

// Owns the table of switch rows and looks switches up by exact rectangle. Each lookup gets its row
// from tsw_row_of, whose null result while no table exists becomes the lookup's "not found"
// answer, and then scans that screen's switches in order.
std::int16_t ListBox_Lang = 0;
TswListRow* tsw_list = nullptr;

void tsw_records_reset() {
  if (tsw_list != nullptr) f_free(tsw_list);
  tsw_list = nullptr;
  ListBox_Lang = 0;
}

namespace {

constexpr int kCheckBoxOn = 2;
constexpr int kCheckBoxOff = 1;

}  // namespace

const TswListRow* tsw_row_of(std::int32_t screen) {
  if (tsw_list == nullptr) return nullptr;
  // The index is checked only once a table exists; before that, any screen number yields null.
  screen_index_check("tsw_list", screen);
  return &tsw_list[screen];
}

bool tsw_rect_is(const TouchSwitch& sw, int x1, int y1, int x2, int y2) {
  return sw.x1 == x1 && sw.y1 == y1 && sw.x2 == x2 && sw.y2 == y2;
}

std::int16_t tsw_state_set_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2,
                                   std::int16_t state) {
  const TswListRow* row = tsw_row_of(screen);
  if (row == nullptr) return 0;
  for (int i = 0; i < row->switch_count; ++i) {
    TouchSwitch& sw = row->switches[i];
    // The type range covers 2 to 4. The scan goes on after a match, so switches sharing the
    // rectangle all change together.
    if (sw.kind == kTswAlternateTwo && sw.watch == -1 && sw.type >= kTswSignal &&
        sw.type <= kTswFunction && tsw_rect_is(sw, x1, y1, x2, y2)) {
      sw.state = state;
    }
  }
  // This is the row's full switch count, not the number of switches changed.
  return row->switch_count;
}

int tsw_rect_mode2(std::int32_t screen, int x1, int y1, int x2, int y2) {
  const TswListRow* row = tsw_row_of(screen);
  for (int i = 0; row != nullptr && i < row->switch_count; ++i) {
    const TouchSwitch& sw = row->switches[i];
    // A matching rectangle with another output mode does not end the search; a later switch there
    // can still answer 0.
    if (tsw_rect_is(sw, x1, y1, x2, y2) && sw.output_mode == kTswOutputInverse) return 0;
  }
  return -1;
}

int checkbox_state_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2) {
  const TswListRow* row = tsw_row_of(screen);
  for (int i = 0; row != nullptr && i < row->switch_count; ++i) {
    const TouchSwitch& sw = row->switches[i];
    if (sw.type == kTswCheckBox && tsw_rect_is(sw, x1, y1, x2, y2)) {
      // The first check box with the rectangle decides, and any nonzero state counts as on.
      return sw.state != 0 ? kCheckBoxOn : kCheckBoxOff;
    }
  }
  return kCheckBoxOff;
}
