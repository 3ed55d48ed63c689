// module_resets.cpp - base's table of module resets.
#include "base/module_resets.h"

#include "base/alloc.h"
#include "base/archive.h"
#include "base/autochg.h"
#include "base/call_layer.h"
#include "base/color_members.h"
#include "base/colors.h"
#include "base/compressed_internal.h"
#include "base/container_index.h"
#include "base/data_field_record.h"
#include "base/data_notes.h"
#include "base/date_texts.h"
#include "base/def_tables.h"
#include "base/drive_files.h"
#include "base/env_settings.h"
#include "base/error_box.h"
#include "base/executor_services.h"
#include "base/focus_records.h"
#include "base/func_link.h"
#include "base/graphics.h"
#include "base/image_lamp_rows.h"
#include "base/linklist.h"
#include "base/log_tables.h"
#include "base/loop_records.h"
#include "base/mdi_keys.h"
#include "base/memfile.h"
#include "base/mlt_lang.h"
#include "base/noact_table.h"
#include "base/screen_group_rows.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/screen_record_lists.h"
#include "base/script_status.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/task_env.h"
#include "base/text_conv.h"
#include "base/text_message_rows.h"
#include "base/text_output.h"
#include "base/touch_queue.h"
#include "base/tsw_records.h"
#include "base/version_texts.h"

namespace {

// The per-screen tables are freed by the screen count, so the start-up
// settings that hold it go last.
constexpr ModuleReset kBaseResets[] = {
    {"base/alloc", alloc_reset, nullptr},
    {"base/archive", archive_reset, nullptr},
    {"base/autochg", autochg_reset, nullptr},
    {"base/call_layer", call_layer_reset, nullptr},
    {"base/color_members", color_members_reset, nullptr},
    {"base/colors", colors_reset, nullptr},
    {"base/compressed", compressed_reset, nullptr},
    {"base/container_index", container_index_reset, nullptr},
    {"base/data_field_record", data_field_record_reset, nullptr},
    {"base/date_texts", date_texts_reset, nullptr},
    {"base/def_tables", def_tables_reset, nullptr},
    {"base/drive_files", drive_files_reset, nullptr},
    {"base/env_settings", env_settings_reset, nullptr},
    {"base/error_box", error_box_reset, nullptr},
    {"base/executor_services", executor_hooks_reset, nullptr},
    {"base/focus_records", focus_records_reset, nullptr},
    {"base/func_link", func_link_reset, nullptr},
    {"base/graphics", graphics_reset, nullptr},
    {"base/image_lamp_rows", image_lamp_rows_reset, nullptr},
    {"base/linklist", linklist_reset, nullptr},
    {"base/log_tables", log_tables_reset, nullptr},
    {"base/loop_records", loop_records_reset, nullptr},
    {"base/mdi_keys", mdi_keys_reset, nullptr},
    {"base/memfile", memfile_reset, nullptr},
    {"base/mlt_lang", mlt_lang_reset, nullptr},
    {"base/noact_table", noact_table_reset, nullptr},
    {"base/screen_group_rows", screen_group_rows_reset, nullptr},
    {"base/screen_index", screen_index_reset, nullptr},
    {"base/screen_lists", screen_lists_reset, nullptr},
    {"base/screen_record_lists", screen_record_lists_reset, nullptr},
    {"base/script_status", script_status_reset, nullptr},
    {"base/data_notes", data_notes_reset, nullptr},
    {"base/signals", signals_reset, nullptr},
    {"base/sram", sram_reset, nullptr},
    {"base/task_env", task_env_reset, nullptr},
    {"base/text_conv", text_conv_reset, nullptr},
    {"base/text_message_rows", text_message_rows_reset, nullptr},
    {"base/text_output", text_output_reset, nullptr},
    {"base/touch_queue", touch_queue_reset, nullptr},
    {"base/tsw_records", tsw_records_reset, nullptr},
    {"base/version_texts", version_texts_reset, nullptr},
    {"base/startup_config", startup_config_reset, nullptr},
};

}  // namespace

// The array converts to a span that holds only a pointer and a length, so nothing is copied. The
// view stays valid for the whole run because kBaseResets is a constexpr array at namespace scope
// with static storage. The length comes from the array type, so a row added to the table is picked
// up here without a count to update. The table itself has internal linkage, which makes this
// function the only way for other sources to reach it.
std::span<const ModuleReset> base_module_resets() { return kBaseResets; }

// Works on whatever table it is given and keeps no state of its own, so one loop serves base and
// any other floor that supplies a table. The resets return nothing, so no result is passed back
// and no row can stop the ones after it by a return code. An empty table does nothing.
void module_resets_run(std::span<const ModuleReset> table) {
  // Rows run strictly front to back, one at a time. The tables rely on this: in base's, running
  // backwards or sorting by name would clear the start-up settings while per-screen tables still
  // need the screen count to be freed.
  for (const ModuleReset& row : table) {
    // A row may carry a null reset when its module only explains itself in cached; calling through
    // that pointer would be undefined behaviour, so such a row is passed over and the loop goes on
    // with the next.
    if (row.reset != nullptr) row.reset();
  }
}
