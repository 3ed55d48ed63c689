// change_steps.cpp - the screen-change and popup steps of the screen loop:
// the popup decision for a requested group, the notes taken before a popup
// opens or closes, the application of an automatic change, the release of
// the input focus before a screen is left, and the collection of finished
// history output requests.
#include "executor/change_steps_internal.h"

#include <cstring>

#include "base/autochg.h"
#include "base/def_tables.h"
#include "base/helpers.h"
#include "base/linklist.h"
#include "base/part_records.h"
#include "base/screen_group_rows.h"
#include "base/screen_index.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/text_output.h"
#include "base/tsw_records.h"
#include "executor/autochg_requests_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/message_box_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_leave_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "parts/message_log.h"
#include "tovi.h"

// ---- constants ----

namespace {

// The messages of finished history output requests, English and Japanese.
constexpr int kHistMessages = 24;
// The row index is the message number that kHistCodes refers to, and the column is the language,
// so both texts of a row must say the same thing. show_text_box_lang gets the address of the first
// pointer and a row number, which means the table has to stay a plain block of pointer pairs. A
// message inserted in the middle shifts the later rows, and the row numbers in kHistCodes must
// then shift with it.
const char* const kHistMessageTexts[kHistMessages][2] = {
    {"Communication line is already open.",
     "\x92\xCA\x90\x4D\x89\xF1\x90\xFC\x82\xAA\x82\xB7\x82\xC5\x82\xC9\x83\x49\x81\x5B\x83\x76"
     "\x83\x93\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42"},
    {"Communication line is already used other function.",
     "\x92\xCA\x90\x4D\x89\xF1\x90\xFC\x82\xAA\x91\xBC\x82\xCC\x8B\x40\x94\x5C\x82\xC5\x8A\xF9"
     "\x82\xC9\x8E\x67\x97\x70\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42"},
    {"Connection host is not found.",
     "\x90\xDA\x91\xB1\x83\x7A\x83\x58\x83\x67\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC"
     "\x82\xB9\x82\xF1\x81\x42"},
    {"Failed to send data.",
     "\x83\x66\x81\x5B\x83\x5E\x82\xCC\x91\x97\x90\x4D\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC"
     "\x82\xB5\x82\xBD\x81\x42"},
    {"Failed to change current folder.",
     "\x83\x4A\x83\x8C\x83\x93\x83\x67\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCC\x95\xCF\x8D\x58"
     "\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42"},
    {"Failed to login connection host.",
     "\x90\xDA\x91\xB1\x83\x7A\x83\x58\x83\x67\x82\xD6\x82\xCC\x83\x8D\x83\x4F\x83\x43\x83\x93"
     "\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42"},
    {"Failed to connect connection host.",
     "\x90\xDA\x91\xB1\x83\x7A\x83\x58\x83\x67\x82\xD6\x82\xCC\x90\xDA\x91\xB1\x82\xC9\x8E\xB8"
     "\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42"},
    {"Parameter setting of connection host has mistakes.",
     "\x90\xDA\x91\xB1\x83\x7A\x83\x58\x83\x67\x82\xCC\x83\x70\x83\x89\x83\x81\x81\x5B\x83\x5E"
     "\x82\xCC\x90\xDD\x92\xE8\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7"
     "\x81\x42"},
    {"USB memory is not mounted.",
     "\x55\x53\x42\x83\x81\x83\x82\x83\x8A\x82\xAA\x83\x7D\x83\x45\x83\x93\x83\x67\x82\xB3\x82"
     "\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"USB memory is not inserted.",
     "\x55\x53\x42\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\x7D\x93\xFC\x82\xB3\x82\xEA\x82\xC4\x82"
     "\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"Battery voltage is low.",
     "\x83\x6F\x83\x62\x83\x65\x83\x8A\x81\x5B\x93\x64\x88\xB3\x92\xE1\x89\xBA\x82\xC5\x82\xB7"
     "\x81\x42"},
    {"Inserting card is not supported.",
     "\x91\x7D\x93\xFC\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x83\x4A\x81\x5B\x83\x68\x82\xCD"
     "\x83\x54\x83\x7C\x81\x5B\x83\x67\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1"
     "\x81\x42"},
    {"Memory card slot is already used other software.",
     "\x8A\xF9\x82\xC9\x91\xBC\x82\xCC\x83\x5C\x83\x74\x83\x67\x83\x45\x83\x46\x83\x41\x82\xAA"
     "\x83\x81\x83\x82\x83\x8A\x83\x4A\x81\x5B\x83\x68\x83\x58\x83\x8D\x83\x62\x83\x67\x82\xF0"
     "\x8E\x67\x97\x70\x92\x86\x82\xC5\x82\xB7\x81\x42"},
    {"Failed to mount.",
     "\x83\x7D\x83\x45\x83\x93\x83\x67\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD"
     "\x81\x42"},
    {"Memory card is not inserted.",
     "\x83\x81\x83\x82\x83\x8A\x83\x4A\x81\x5B\x83\x68\x82\xAA\x96\xA2\x91\x7D\x93\xFC\x82\xC5"
     "\x82\xB7\x81\x42"},
    {"Current ZELE library version can not use.",
     "\x8C\xBB\x8D\xDD\x82\xCC\x5A\x45\x4C\x45\x83\x89\x83\x43\x83\x75\x83\x89\x83\x8A\x94\xC5"
     "\x90\x94\x82\xC5\x82\xCD\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"Specifying output destination has mistakes.",
     "\x8F\x6F\x97\xCD\x90\xE6\x82\xCC\x8E\x77\x92\xE8\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0"
     "\x82\xE8\x82\xDC\x82\xB7\x81\x42"},
    {"Specifying period has mistakes.",
     "\x8A\xFA\x8A\xD4\x82\xCC\x8E\x77\x92\xE8\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE8"
     "\x82\xDC\x82\xB7\x81\x42"},
    {"Failed to open the text file.",
     "\x83\x65\x83\x4C\x83\x58\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x83\x49\x81\x5B"
     "\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42"},
    {"Failed to write the text file.",
     "\x83\x65\x83\x4C\x83\x58\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x8F\x91\x82\xAB"
     "\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42"},
    {"This interface cannot be used with the Tessor.",
     "\x54\x65\x73\x73\x6F\x72\x82\xC5\x82\xCD\x82\xB1\x82\xCC\x83\x43\x83\x93\x83\x5E\x83\x74"
     "\x83\x46\x81\x5B\x83\x58\x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"
     "\x81\x42"},
    {"The output file has already existed.",
     "\x8F\x6F\x97\xCD\x90\xE6\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x8A\xF9\x82\xC9"
     "\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81\x42"},
    {"The setting of block number has mistakes.",
     "\x83\x75\x83\x8D\x83\x62\x83\x4E\x94\xD4\x8D\x86\x82\xCC\x90\xDD\x92\xE8\x82\xC9\x8C\xEB"
     "\x82\xE8\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81\x42"},
    {"Msgxml of a specified block number is not found. ",
     "\x8E\x77\x92\xE8\x83\x75\x83\x8D\x83\x62\x83\x4E\x94\xD4\x8D\x86\x82\xCC\x6D\x73\x67\x78"
     "\x6D\x6C\x82\xAA\x8C\xA9\x95\x74\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
};

// Result codes of history output requests and their message rows.
struct HistCodeRow {
  // Same width as the result field handed to exec_show_history_output_message, so the comparison
  // in hist_result_row needs no conversion.
  std::int16_t code;
  std::int16_t row;
};
// Several codes may share one message: 2202 and 1202 both give row 10, 2205 and 1205 row 11, 2206
// and 1206 row 12. The codes are not sorted, so the lookup has to scan and cannot bisect. Code 0
// has no row because it stands for success and shows no box.
constexpr HistCodeRow kHistCodes[] = {
    {3000, 0},  {3013, 1},  {3468, 2},  {3502, 3},  {3507, 4},  {3508, 5},  {3509, 6},
    {3511, 7},  {2200, 8},  {2201, 9},  {2202, 10}, {1202, 10}, {2205, 11}, {1205, 11},
    {2206, 12}, {1206, 12}, {1200, 13}, {1201, 14}, {1, 15},    {2, 16},    {3, 17},
    {4, 18},    {5, 19},    {20, 20},   {21, 21},   {19, 22},   {22, 23},
};

// ---- local helpers ----

bool same_group(const char* a, const char* b) {
  // Group names are compared without regard to case and within the fixed size of a group name.
  return text_equal_nocase(a, b, kScreenGroupNameSize);
}

// Releases the focused switch of screen s: its pressed state and its key
// part, and the focused-switch byte.
void focused_switch_release(std::int32_t s) {
  // The index is stored in pressed_switch ahead of the toggle below, because tsw_toggle_pressed is
  // given the switch array but no index.
  const std::int16_t index = fld_tsw_idx[s];
  pressed_switch = index;
  TouchSwitch* switches = tsw_switches(s);
  // The stored index may not fit the screen's present switch list, so it is checked against the
  // count before it is used. A switch is toggled when its state is 1, since toggling one that is
  // not pressed would change it the wrong way. Its key part is released in either state.
  if (fld_focus[s][0] != 0 && switches != nullptr && index >= 0 && index < tsw_switch_count(s)) {
    if (switches[index].state == 1) tsw_toggle_pressed(switches);
    key_part_release(switches[index].watch);
  }
  // Cleared even when the switch itself was not touched, for instance after an index out of range,
  // so that the screen does not go on holding the input focus.
  fld_focus[s][1] = 0;
}

// A cached screen is shown again from scratch: its edge rows are cleared,
// and a group part starts at its first position.
void edge_rows_renew(std::int32_t s) {
  // The edge rows and the part lists are parallel tables: both are indexed by screen, and within a
  // screen edges[i] belongs to parts[i]. If either table or the list is absent, nothing is
  // renewed.
  PartEdge* edges = disp_parts_edge_p != nullptr ? disp_parts_edge_p[s] : nullptr;
  const DispPartsList* list = disp_parts_list != nullptr ? &disp_parts_list[s] : nullptr;
  if (edges == nullptr || list == nullptr || list->parts == nullptr) return;
  for (int i = 0; i < list->count; ++i) {
    // A zeroed row no longer matches what was drawn for the part before, which is what makes the
    // part count as new.
    edges[i] = {};
    const DispPartRec& part = list->parts[i];
    // A group part takes its place from its position list, so a zeroed row would put it at 0,0. It
    // needs a first position to start from; without one the row stays zero.
    if (part.kind != kPartGroup || part.pos_count <= 0 || part.positions == nullptr) continue;
    edges[i].x = part.positions[0].x;
    edges[i].y = part.positions[0].y;
  }
}

// The message row of a history result code; -1 for a code without one.
int hist_result_row(std::int16_t code) {
  for (const HistCodeRow& row : kHistCodes) {
    if (row.code == code) return row.row;
  }
  // The caller treats -1 as "show nothing", so a code that is not in the table passes silently.
  return -1;
}

// Keeps the file number of a message log in the packed table of 16-bit numbers: log 3 occupies
// bytes 6 and 7. The log must not be negative, which history_request_finish has checked. A log
// whose entry would reach past the end of the table is dropped without a report.
void hist_file_number_store(int log, std::uint16_t number) {
  const std::size_t at = static_cast<std::size_t>(log) * sizeof number;
  if (at + sizeof number > kQvHisFileNumSize) return;
  // Copied bytewise, so the table needs no alignment for 16-bit access.
  std::memcpy(QV_HisFileNum + at, &number, sizeof number);
}

}  // namespace

// ---- public functions ----

int popup_open_decide(const char* current, const char* requested, std::uint8_t* popup) {
  // Only the requested group's kind counts here. With no popup open it decides the flag alone, and
  // the group is entered in either case.
  const bool is_popup = autochg_kind(requested) == kAutoChgPopup;
  if (PopUpCntr <= 0) {
    *popup = is_popup ? 1 : 0;
    return kPopupOpens;
  }
  *popup = 0;
  // A main screen replaces the whole stack. The popups are closed here, inside the decision, so
  // calling this function is not free of side effects and should be done once per request.
  if (!is_popup) {
    popups_close_all();
    return kPopupOpens;
  }
  const bool same = same_group(requested, current);
  // With one popup up, a request for that same popup is answered with 2 and a different one opens
  // over it. With two up, the same name still gives 2, but any other gives 3. In both refusals
  // *popup stays 0.
  if (PopUpCntr == 1) {
    if (same) return kPopupAlreadyUp;
    *popup = 1;
    return kPopupOpens;
  }
  return same ? kPopupAlreadyUp : kPopupNoThird;
}

// popup_target must be set before the call, as it selects the branch. A popup keeps the key-in
// link of the screen beneath it and gets a new level on the focus word stack; a plain group change
// discards both.
void popup_open_note() {
  if (popup_target != 0) {
    focus_word_stack_open();
  } else {
    focus_word_stack_reset();
    keyin_unlink();
  }
}

// Undoes the level opened by popup_open_note. If the input was not completed (input_done is 0),
// auto_move_none is raised as well, so the cursor does not move on from a field that was left
// unfinished.
void popup_close_note() {
  focus_word_stack_close();
  keyin_unlink();
  keyin_popup_pending = 0;
  input_popup_ended = 1;
  if (input_done == 0) auto_move_none = 1;
}

// The note comes first because it depends on the state before the members are exchanged. It is not
// taken back when the exchange answers -1.
int autochg_apply() {
  popup_open_note();
  return autochg_members_apply(&autochg_req, 0);
}

// Two cases are told apart. On an ordinary leave the focused switch is released and the key-in
// link is cleared. When popup_closed_get reports a closed popup, the link may still be in use, so
// the switch is released only if a link exists and is inactive, and the link itself is kept.
void focus_release_on_leave() {
  const std::int32_t s = op_scrn;
  if (s < 0 || s >= Max_Op_Sc || fld_focus == nullptr || fld_tsw_idx == nullptr) return;
  const bool closed = popup_closed_get() != 0;
  if (fld_focus[s][1] != 0) {
    if (!closed) {
      focused_switch_release(s);
      keyin_link_clear();
    } else if (keyin_link != nullptr && keyin_link->active == 0) {
      focused_switch_release(s);
    }
  }
  // Only a cached screen (Cache is 1) has its edge rows renewed, and not when a popup has just
  // closed.
  if (!closed && Cache != nullptr && Cache[s] == 1) edge_rows_renew(s);
}

// Handles at most one request per call, the first one in the list, and returns at once while that
// one is still running. It is therefore meant to be called again on later passes, and a slow
// request holds back those behind it.
void history_request_finish() {
  if (LinkList.first == nullptr) return;
  auto* request = static_cast<HistOutRequest*>(linklist_get(&LinkList, kHistRequestKey, 0));
  if (request == nullptr) return;
  // The other task writes the state.
  if (*static_cast<const volatile std::uint8_t*>(&request->state) != kHistRequestDone) return;
  // Details may be absent; log then becomes -1 and the steps that index by log are skipped, while
  // the message and the clean-up still happen.
  const int log = request->details != nullptr ? request->details->log : -1;
  const bool log_known = log >= 0 && log < kMessageLogs;
  // The time filter is dropped whether the output succeeded or failed, unless keep_filter asks for
  // it to stay.
  if (log_known && LogBlockMg[log].keep_filter == 0) LogBlockMg[log].time_filter = 0;
  // A failed request stores no file number: a nonzero result shows its message and the number is
  // ignored.
  if (request->result != 0) {
    exec_show_history_output_message(request->result);
  } else if (request->numbered == 1 && log_known) {
    hist_file_number_store(log, request->file_number);
  }
  // The request owns its details and its name. They go first because their pointers are stored in
  // the request, and the list entry is removed last.
  f_free(request->details);
  f_free(request->name);
  f_free(request);
  linklist_remove(&LinkList, kHistRequestKey);
}

void exec_show_history_output_message(std::int16_t code) {
  // Row 0 is a valid message, so the test must be >= 0.
  const int row = hist_result_row(code);
  if (row >= 0) show_text_box_lang(&kHistMessageTexts[0][0], row);
}

void console_charset_reset() { set_char_set(0); }
