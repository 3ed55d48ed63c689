// screen_refresh.cpp - the refresh of the displayed group, the loop's pacing
// and the redraw of a group's members.
#include "executor/screen_refresh_internal.h"

#include "base/clock_text.h"
#include "base/def_tables.h"
#include "base/executor_services.h"
#include "base/loop_records.h"
#include "base/noact_lists.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "executor/cursor_focus_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/keyin_internal.h"
#include "executor/list_items_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "loaders/mcd_reader.h"
#include "parts/button_lamp.h"
#include "parts/charts.h"
#include "parts/clock_part.h"
#include "parts/data_field.h"
#include "parts/display_list.h"
#include "parts/meters.h"
#include "parts/part_redraw.h"
#include "parts/prop_apply.h"
#include "script/debug_settings.h"
#include "tovi.h"

// Keeps the members of the displayed group up to date by making each in turn the operated screen
// and redrawing what hangs on its lists. op_scrn and the selected lists are the shared state: the
// part functions work on whichever screen is selected, so selection comes before drawing. A paced
// pass may stop between two members when a touch waits, while the full refresh runs to the end.
// The focus functions borrow op_scrn, pressed_switch and key_link_count to work on another member.
std::uint32_t refresh_pass_count = 0;

namespace {

// Makes member position p of the group the operated screen: false when the
// group shows no valid screen there.
bool member_select(const char* group, int p) {
  // A position without a valid screen leaves the previous selection untouched, so a caller must
  // skip the member on false or it would refresh the earlier screen again.
  const std::int16_t s = scrn_grp_member(group, p);
  if (s < 0 || s >= Max_Op_Sc) return false;
  operated_scrn_select(s);
  return true;
}

void pmc_image_refresh() { pmc_range_snapshot(get_pmc_area_table(), get_pmc_area_count()); }

void focus_pass_end() {
  // A wanted redraw becomes a due request only if the pass flag is still set too. Both flags are
  // dropped either way, so a wish that meets no running pass is not carried over.
  const std::uint16_t both = kFocusRedrawWanted | kFocusPassRuns;
  if ((focus_flags & both) == both) focus_flags |= kFocusRequestDue;
  focus_flags = static_cast<std::uint16_t>(focus_flags & ~both);
}

// Redraws one member screen (op_scrn) with its parts.
void member_redraw() {
  const std::int32_t s = op_scrn;
  // Stays 0 while the screen is being drawn and goes back to 1 only at the end; a screen without
  // touch parts returns early and keeps 0.
  DynFlg[s] = 0;
  scrn_lists_select(s);
  draw_display_lists();
  // The lists covered the clock: it is drawn again here or on the next refresh.
  if (sw_time[s] != kClockNone) get_screen_tbl(s)->redraw_request = 1;
  DispPartsList* parts = get_disp_parts_list(s);
  if (parts->count == 0) return;
  // The display lists have just painted over the parts, so their drawn marks go before the update
  // looks at them.
  disp_parts_drawn_clear(parts);
  update_touch_parts(parts, get_disp_parts_edge(s));
  refresh_value_parts();
  if (sw_time[s] != kClockNone) clock_part_refresh(0, get_screen_tbl(s));
  DynFlg[s] = 1;
}

}  // namespace

void operated_scrn_select(std::int32_t screen) {
  op_scrn = screen;
  scrn_lists_select(screen);
  const char* name = scrn_name_at(screen);
  scrn_ready_select(name != nullptr ? name : "");
}

void refresh_value_parts() {
  refresh_data_fields();
  refresh_graphs(0);
  refresh_meters(0);
  refresh_line_charts(0);
  listbox_refresh();
  combo_refresh();
  refresh_bar_charts(0);
  refresh_pie_charts(0);
}

// Expects the lists of op_scrn to be selected already, because the current field lists are fetched
// without a screen number.
void scrn_refresh() {
  const std::int32_t s = op_scrn;
  noact_scrn_read(s);
  if (cur_field_attr_list()->count > 0) field_attr_update(cur_field_attr_list());
  if (cur_field_str_list()->count > 0) field_str_update(cur_field_str_list());
  redraw_changed_parts(redraw_all_parts, s, ScreenList[s].field_ctx);
  DispPartsList* parts = get_disp_parts_list(s);
  if (parts->count > 0) update_touch_parts(parts, get_disp_parts_edge(s));
  refresh_value_parts();
  if (sw_time[s] != kClockNone) {
    ScreenTblRow* row = get_screen_tbl(s);
    clock_part_refresh(0, row);
    // props_applied is one flag for all screens and is cleared only here, so the first refreshed
    // screen with a clock uses it up; screens without a clock leave it set.
    if (props_applied != 0) {
      clock_part_refresh(1, row);
      props_applied = 0;
    }
  }
}

void grp_refresh_all(const char* group) {
  const int count = scrn_grp_member_count(group);
  for (int p = 0; p < count; ++p) {
    if (member_select(group, p)) scrn_refresh();
  }
  // Passing count twice reports every position as done, where the paced pass reports how far it
  // got.
  touch_poll_finish(&touch_poll, count, count);
}

void grp_refresh_all_keep(const char* group) {
  touch_poll.mode = kTouchPollIdle;
  const std::int32_t screen = op_scrn;
  grp_refresh_all(group);
  // The refresh leaves the last valid member selected. Going through operated_scrn_select restores
  // the lists and the ready signal as well as op_scrn.
  operated_scrn_select(screen);
}

void grp_refresh_pass(const char* group) {
  const std::uint32_t now = f_clock();
  // The unsigned difference stays right when the clock wraps: opened at 0xFFFFFFF0 and now 10
  // gives 26 ticks, so the window stays open.
  if (now - text_read_window >= kTextReadWindowTicks) text_read_window = 0;
  focus_flags |= kFocusPassRuns;
  blink_state0 = static_cast<std::uint8_t>(blink_sig_get(0));
  pmc_image_refresh();
  const int count = scrn_grp_member_count(group);
  grp_member_turn_next();
  int p = 0;
  for (; p < count; ++p) {
    // Checked before each member, so a touch waits for one member's refresh at most. After the
    // break p is the first member not refreshed: with three members and a touch seen after the
    // first, p is 1.
    if (touch_pending_check(&touch_poll) != 0) break;
    setup_member_pos = static_cast<std::int16_t>(p);
    if (!member_select(group, p)) continue;
    tsw_auto_off(op_scrn);
    scrn_refresh();
  }
  // Reset after the loop so that a pass cut short by a touch does not leave a member position
  // behind.
  setup_member_pos = -1;
  touch_poll_finish(&touch_poll, p, count);
  // Zero means that no window is open, so a clock reading of 0 is stored as 1.
  if (text_read_window == 0) text_read_window = now == 0 ? 1 : now;
  focus_pass_end();
  debug_pmc_command();
  ++refresh_pass_count;
  f_os_wait_tim(0);
}

void focus_list_release(int /*position*/, int /*unused*/) {
  const std::int32_t kept_screen = op_scrn;
  const std::int32_t kept_pressed = pressed_switch;
  const std::int16_t kept_keys = key_link_count;
  const char* group = cursor_group_name();
  const int count = scrn_grp_member_count(group);
  for (int p = 0; p < count; ++p) {
    const std::int16_t s = scrn_grp_member(group, p);
    // Both focus bytes must be set. The first member that matches is handled and the loop then
    // ends.
    if (s < 0 || s >= Max_Op_Sc || fld_focus[s][0] == 0 || fld_focus[s][1] == 0) continue;
    op_scrn = s;
    TouchSwitch* switches = tsw_switches(s);
    const int i = fld_tsw_idx[s];
    // An index outside the switch table skips only the switch work; the focus bytes are still
    // cleared below.
    if (i >= 0 && i < tsw_switch_count(s)) {
      // tsw_toggle_pressed receives the whole array without an index, so pressed_switch has to
      // name the switch first.
      pressed_switch = i;
      if (switches[i].state == 1) tsw_toggle_pressed(switches);
      key_link_count = ScreenList[s].key_link_count;
      key_part_release(switches[i].watch);
    }
    fld_focus[s][0] = 0;
    fld_focus[s][1] = 0;
    keyin_link_clear();
    scrn_lists_select(s);
    scrn_refresh();
    // Puts back the lists of the screen that was operated before, matching the op_scrn restored
    // after the loop.
    scrn_lists_select(kept_screen);
    break;
  }
  op_scrn = kept_screen;
  pressed_switch = kept_pressed;
  key_link_count = kept_keys;
}

void focus_move(const char* group, int position, int index, std::int32_t skip, std::int32_t mode,
                std::int32_t check) {
  if (skip == 1) return;
  const std::int16_t screen = scrn_grp_member(group, position);
  if (screen < 0 || screen >= Max_Op_Sc || index < 0 || index >= tsw_switch_count(screen)) return;
  TouchSwitch* sw = &tsw_switches(screen)[index];
  const std::int16_t row = scrn_grp_index(group);
  // Read before focus_row is overwritten below, since the cursor links are looked up in the row
  // the focus came from.
  const std::int16_t previous_row = focus_row;
  // The old focus is released before the new switch takes it, while the focus bytes still tell
  // which member held it.
  focus_list_release(position, 0);
  if (mode == 0) {
    focus_take(group, sw, position);
    focus_frame_clear_kind12(group);
    if (fld_focus[screen][0] == 0) saved_frame_clear(group);
  } else {
    if (fld_focus[screen][0] == 0) saved_frame_clear(group);
    focus_frame_clear_kind12(group);
  }
  focus_screen = screen;
  focus_row = row;
  fld_tsw_idx[screen] = static_cast<std::int16_t>(index);
  pressed_switch = index;
  const int count = scrn_grp_member_count(group);
  for (int p = 0; p < count; ++p) {
    const std::int16_t s = scrn_grp_member(group, p);
    if (s < 0 || s >= Max_Op_Sc) continue;
    fld_focus[s][0] = 0;
    fld_focus[s][1] = 0;
  }
  // All members were cleared just before, so the target ends with bytes 0 and 1, and
  // focus_list_release passes it over until byte 0 is set as well.
  fld_focus[screen][1] = 1;
  if (check == 1) {
    const std::int16_t* links = scrn_grp_cursor_links(previous_row, position);
    // The loop is asked to move on only if the switch does not stay and its position has a
    // non-zero link.
    if (sw->auto_move != kAutoMoveStay && links != nullptr && links[kAutoMoveLink] != 0) {
      focus_move_pending = 1;
    }
  }
}

void scrn_grp_redraw(const char* group) {
  const std::int32_t kept = op_scrn;
  const int count = scrn_grp_member_count(group);
  for (int pos = 0; pos < count; ++pos) {
    const std::int16_t s = scrn_grp_member(group, pos);
    if (s < 0 || s >= Max_Op_Sc) continue;
    op_scrn = s;
    member_redraw();
  }
  op_scrn = kept;
}

void screen_refresh_reset() { refresh_pass_count = 0; }
