// hooks_internal.h - the executor's functions behind the hook record of
// base/executor_services.h (each answers the call of the same name without
// the prefix; their comments are there).
#ifndef QV_EXECUTOR_HOOKS_INTERNAL_H
#define QV_EXECUTOR_HOOKS_INTERNAL_H

#include <cstdint>

#include "base/executor_services.h"

// Declares the plain functions that stand behind the executor's hook record, so that callers in
// base can reach the executor through the record's members. executor_hooks_install assigns a part
// of them to executor_hooks, among them the message, fatal-screen and debugger calls, and a call
// through the record reaches them once that install has run. A changed parameter list or return
// type here must therefore stay assignable to the record's member. The parameter types, such as
// DebugCtlSignal and TouchPoll, come in through base/executor_services.h.
void exec_err_print(const char* text);
int exec_err_print_lang(const char* japanese, const char* english);
// Besides its place in the record, executor_hooks_install calls this directly after exec_err_print
// when qvfunc_bind refuses a row, so the reason is printed before the fatal screen is asked for.
void exec_fatal_error_screen();
void exec_memory_fatal_screen(int kind, const char* detail);
void exec_shape_data_error(int kind, int x, int y);
void exec_set_video_mode(std::int16_t mode);
int exec_get_errno();
int exec_get_script_errno(int task_index);
// The parameter has 16 unsigned bits, so a negative or wider argument wraps in the conversion: -1
// arrives as 65535.
void exec_set_errno(std::uint16_t value);
const char* exec_edition_text();
int exec_show_error_box();
void exec_show_text_box(const char* text, int language);
void exec_show_history_output_message(std::int16_t code);
int exec_show_debugger_window(int flags, const DebugCtlSignal* a, const DebugCtlSignal* b,
                              std::int16_t* page, int count, const DebugPage* pages);
// Takes one control signal where exec_show_debugger_window takes two; the remaining parameters
// keep the same order.
int exec_show_debug_step_window(int flags, const DebugCtlSignal* a, std::int16_t* page, int count,
                                const DebugPage* pages);
void exec_tenkey_pos_set(int x, int y);
int exec_screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t flag);
void exec_pad_labels_init();
std::uint8_t exec_touch_pending_check(TouchPoll* poll);
void exec_indirect_enable_sig(std::uint8_t* kind, SignalLocation* location, std::uint16_t* mask);
std::int16_t exec_cur_group_shown_screen(int position);
ProgPdfTurns exec_progpdf_turns();
void exec_gconvscrnno_init(std::int32_t rows);
const char* exec_scrn_name_at(int index);
std::int16_t exec_scrn_name_index(const char* name);
std::int16_t exec_scrn_name_register(const char* name);
void exec_scrn_lists_select(std::int32_t screen);
void exec_scrn_part_id_set(int role, int number, const char* id_text, int subkind,
                           std::int32_t screen);
std::int16_t exec_autochg_scrn_index(std::int16_t cnc_number);
void exec_init_tsw_states();
std::int16_t exec_tsw_state_set_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2,
                                        std::int16_t state);
int exec_tsw_rect_has_cursor(int x1, int y1, int x2, int y2);
int exec_checkbox_state_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2);
int exec_tsw_rect_mode2(std::int32_t screen, int x1, int y1, int x2, int y2);
int exec_listbox_item_add(std::int32_t screen, int index, const char* text);
int exec_combo_item_add(std::int32_t screen, int index, const char* text);
int exec_listbox_item_delete(std::int32_t screen, int index, int item);
int exec_combo_item_delete(std::int32_t screen, int index, int item);
const char* exec_keyin_buffer_text();
void exec_keyin_reset();
int exec_keyin_active_for_field(const DataField* field);
int exec_tsw_has_cursor(const char* screen, std::int16_t field_index);
int exec_part_has_cursor(const char* screen, std::int16_t part_number);
const GroupCursor* exec_group_focus(int row, std::int16_t* found_row);

#endif
