// button_lamp.h - the state machine of buttons and lamps and the switched
// texts and attributes of data fields.
//
// Every pass of the screen loop evaluates each displayed part of the operated
// screen against its signals, draws it in state 1 (off view) or state 2 (on
// view) when what it would show differs from its edge row (the last drawing
// recorded), its property row is flagged changed, or nothing has been drawn
// since the parts were built. Task 1 only.
#ifndef QV_PARTS_BUTTON_LAMP_H
#define QV_PARTS_BUTTON_LAMP_H

#include <cstdint>

#include "base/part_records.h"

struct DispPartsList;  // the display parts of a screen
struct FieldStrList;   // the switched-text fields of a screen
struct FieldAttrList;  // the switched-attribute fields of a screen

// Ticks after a focus move during which a button's call text keeps its last
// answer.
constexpr std::int32_t kCallHoldoffTicks = 32;

// Brings the buttons and lamps of the list up to date on the screen; 0.
int update_touch_parts(DispPartsList* parts, PartEdge* edges);
// Runs the switched-text / switched-attribute fields against their signals.
void field_str_update(FieldStrList* list);
void field_attr_update(FieldAttrList* list);

// touch_parts_changed, which the ".mcd" loader clears, is declared with the
// per-screen tables (base/def_tables.h).

// The part being evaluated by update_touch_parts (null outside the pass).
DispPartRec* current_disp_part();

// -1 when the edge records a drawing (action not 0) at that position with the
// row's action and value, else 0.
int edge_unchanged(const DispPartCond* row, const PartEdge* edge, const PartPos* pos);
// The part's 1-based row in the screen's prop_chg_prt list (0 none), or -1 no
// row table or no part, -2 screen out of range, -3 role 3 or 6, -5 role 2
// without a row, -6 row index beyond the list. *same becomes 0 (draw) when
// the row is flagged changed or force is set, -1 for a negative answer.
int part_redraw_check(int force, std::int32_t screen, const DispPartRec* part, int* same);
// Clears the changed bit of the part's property row, if it has one.
void clear_part_row_changed(std::int32_t screen, const DispPartRec* part);
// Draws the part in the state with the texts of its property row: -1 for a
// negative row index, else 0.
int draw_part_with_texts(int draw, int state, DispPartRec* part, int value, const PartPos* pos,
                         std::int32_t screen, int prop_row);
// Draws the part's state-1 or state-2 view at the position (when draw is 1),
// records the shown state and lets the touch switches of its rectangle follow
// it; 0.
int draw_part_state(int draw, int state, DispPartRec* part, int value, const PartPos* pos,
                    const char* text1, const char* text2, int color1, int color2);
// Gives the part's linked data field (a field of the operated screen) the
// part's highlight colours (on 1) or its own colours back (on 0): 1 when the
// field's colours changed, else 0.
int field_highlight(DispPartRec* part, int on);
// Forces a drawing of every part sharing the interlock or group signal of
// part when its interlock changed the state its edge records.
void release_interlocked(DispPartsList* parts, PartEdge* edges, const PartEdge* edge,
                         const DispPartRec* part, int on);
// 1 when the part's state-2 drawing holds a draw_none entry, else 0.
int part_has_draw_none(const DispPartRec* part);
// Index 0 to 6 of the lowest set bit among bits 0 to 6 of the byte; 7 none.
int lowest_bit_index(std::uint8_t byte);
// Stores the action in the input-state word of the function-part records of
// the screen that share an input part's identifier: 0, -3 none, -11 the
// screen's list is missing.
int set_input_part_state(std::int32_t screen, const PartId* id, int action);

// No part being evaluated.
void button_lamp_reset();

#endif
