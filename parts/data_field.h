// data_field.h - data display and input fields: their refresh, the input
// cursor among them and the key-in text of a string input field.
#ifndef QV_PARTS_DATA_FIELD_H
#define QV_PARTS_DATA_FIELD_H

#include <cstdint>

#include "base/data_field.h"
#include "base/parts_services.h"

// cur_data_field, the field being refreshed, is declared in
// base/parts_services.h.

// Redraws one data field with its current value (value: the value cell or
// value read; source: the field's source, null for none).
void draw_data_field(DataField* field, const void* value, const void* source);
// Refreshes every data field of the operated screen; stops early when a touch
// waits.
void refresh_data_fields();
// Reads a field of class 2 or 3 through its QV function (argument block
// args) and draws it when its class is 3.
void data_field_read(DataField* field, void* args);

// get_cur_field_ctx, field_cursor_select, field_cursor_forget and
// field_cursor_rebind, which the screen reader calls too, are declared in
// base/parts_services.h.
// Frees every saved-cursor node (end of a group run).
void field_cursor_free_all();
// Input cursor moves of the cursor keys 136 to 139.
void mdi_cursor_next();
void mdi_cursor_prev();
void field_cursor_next();
void field_cursor_prev();

// keyin_begin_field and keyin_edit_state, which the text console calls too,
// and set_keyin_field_attr, which the screen reader calls, are declared in
// base/parts_services.h.
// Ends it and gives the field its own value source back.
void keyin_end_field();

#endif
