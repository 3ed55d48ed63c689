// button_lamp.h - the state machine of buttons and lamps and the switched
// texts and attributes of data fields.
#ifndef QV_PARTS_BUTTON_LAMP_H
#define QV_PARTS_BUTTON_LAMP_H

#include <cstdint>

struct DispPartsList;  // the display parts of a screen
struct PartEdge;       // the last drawing recorded per display part
struct FieldStrList;   // the switched-text fields of a screen
struct FieldAttrList;  // the switched-attribute fields of a screen

// Brings the buttons and lamps of the list up to date on the screen; 0.
int update_touch_parts(DispPartsList* parts, PartEdge* edges);
// Runs the switched-text / switched-attribute fields against their signals.
void field_str_update(FieldStrList* list);
void field_attr_update(FieldAttrList* list);

// Set when a button state changed; the ".mcd" loader clears it.
extern std::uint8_t touch_parts_changed;

#endif
