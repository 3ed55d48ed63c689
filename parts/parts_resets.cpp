// parts_resets.cpp - the table of module resets of parts/.
#include "parts/parts_resets.h"

#include "parts/box_items.h"
#include "parts/button_lamp.h"
#include "parts/clock_part.h"
#include "parts/data_field.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"
#include "parts/history_internal.h"
#include "parts/images_internal.h"
#include "parts/pmc_texts.h"
#include "parts/prop_apply.h"
#include "parts/tsw_states.h"

namespace {

// Gathers the reset functions of the stateful modules into one constant table that a caller walks
// from the first row to the last, so moving a row changes when its module is reset. State split
// over two sources takes two rows: pmc_texts_reset frees the text buffer, pmc_texts_parts_reset
// clears the cursor key hold.
constexpr ModuleReset kPartsResets[] = {
    {"parts/box_items", box_items_reset, nullptr},
    {"parts/button_lamp", button_lamp_reset, nullptr},
    {"parts/clock_part", clock_part_reset, nullptr},
    {"parts/data_field", data_field_reset, nullptr},
    {"parts/display_list", display_list_reset, nullptr},
    {"parts/draw_state", draw_state_reset, nullptr},
    {"parts/field_cursor", field_cursor_reset, nullptr},
    {"parts/history_part", history_part_reset, nullptr},
    {"parts/history_query", history_query_reset, nullptr},
    {"parts/images", images_reset, nullptr},
    {"parts/images_cache", images_cache_reset, nullptr},
    {"parts/images_jpeg", images_jpeg_reset, nullptr},
    {"parts/images_ram_store", images_ram_store_reset, nullptr},
    {"parts/keyin_field", keyin_field_reset, nullptr},
    {"parts/pmc_texts", pmc_texts_reset, nullptr},
    {"parts/pmc_texts_parts", pmc_texts_parts_reset, nullptr},
    {"parts/prop_apply", prop_apply_reset, nullptr},
    {"parts/tsw_states", tsw_states_reset, nullptr},
};

}  // namespace

// The span views the table without copying it; the array has static storage, so the view stays
// valid after the return, and its length follows the rows.
std::span<const ModuleReset> parts_module_resets() { return kPartsResets; }
