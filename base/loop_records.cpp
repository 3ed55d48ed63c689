// loop_records.cpp - the screen-loop records the floors below the executor
// read (their meaning is in base/loop_records.h).
#include "base/loop_records.h"

#include "base/alloc.h"
#include "tovi.h"

// Holds the screen loop's shared words as plain globals, each defined with its power-on value and
// taken without a lock here. progpdf_turns and popup_rect hand out copies, so a caller cannot
// change the records through them. loop_records_reset puts the same start values back and releases
// DynFlg, the one record that is a heap block.
std::uint8_t* DynFlg = nullptr;

std::int32_t main_gr_ready = 0;
std::int16_t opmsg_number_limit = kOpmsgLimitDefault;
std::uint8_t prog_no_width = 0;
std::uint8_t prog_no_8digit = 0;

std::uint32_t text_read_window = 0;

std::uint8_t swscreen_pending = 0;
std::int32_t swscreen_value = 0;
std::int16_t scrn_param_block[kScrnParamWords] = {};

std::int32_t focus_moved = 0;
std::int32_t focus_move_tick = 0;
FocusRequest focus_request = {};
std::uint16_t focus_flags = 0;
std::int16_t focus_cursor_order = 0;

TouchPoll touch_poll = {};

PopupStackRecord popup_stack = {};

// One constant serves the definition and loop_records_reset, so the two start states cannot drift
// apart.
constexpr GroupMemberTurns kMemberTurnsPowerOn = {0, 0, -2, -1, -1};
GroupMemberTurns grp_member_turns = kMemberTurnsPowerOn;
std::int16_t setup_member_pos = -1;

ReadySignal scrn_ready = {};

std::int16_t tenkey_x = -1;
std::int16_t tenkey_y = -1;

ProgPdfTurns progpdf_turns() {
  // Filled by position: turn takes current, refreshing takes setup_member_pos and chosen takes
  // operating.
  return {grp_member_turns.count, grp_member_turns.current, setup_member_pos,
          grp_member_turns.operating};
}

void tenkey_pos_set(int x, int y) {
  // The pad's position on the screen, which fits 16 bits.
  tenkey_x = static_cast<std::int16_t>(x);
  tenkey_y = static_cast<std::int16_t>(y);
}

void popup_rect(int level, std::int16_t* x, std::int16_t* y, std::int16_t* width,
                std::int16_t* height) {
  // A level such as 3 or -1 picks a zeroed rectangle, so the array is not indexed out of range and
  // all four outputs are written.
  const PopupRect r =
      level >= 0 && level < kPopupRectLevels ? popup_stack.rects[level] : PopupRect{};
  *x = r.x;
  *y = r.y;
  *width = r.width;
  *height = r.height;
}
std::uint8_t popup_closed_get() { return popup_stack.closed; }
void popup_closed_set(std::uint8_t flag) { popup_stack.closed = flag; }

void loop_records_reset() {
  // Nulled after the release, so a second reset finds nothing to free.
  if (DynFlg != nullptr) f_free(DynFlg);
  DynFlg = nullptr;
  main_gr_ready = 0;
  opmsg_number_limit = kOpmsgLimitDefault;
  prog_no_width = 0;
  prog_no_8digit = 0;
  text_read_window = 0;
  swscreen_pending = 0;
  swscreen_value = 0;
  for (std::int16_t& w : scrn_param_block) w = 0;
  focus_moved = 0;
  focus_move_tick = 0;
  focus_request = {};
  focus_flags = 0;
  focus_cursor_order = 0;
  touch_poll = {};
  popup_stack = {};
  grp_member_turns = kMemberTurnsPowerOn;
  setup_member_pos = -1;
  scrn_ready = {};
  tenkey_x = -1;
  tenkey_y = -1;
}
