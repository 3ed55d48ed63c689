// display_list.h - display lists and the graphic commands they call.
//
// The drawing of a screen or of a part member is a list of calls: attribute
// commands set the drawing state from an element of their value table,
// drawing commands draw the record they point at. The loaders build the
// lists; running them belongs here.
#ifndef QV_PARTS_DISPLAY_LIST_H
#define QV_PARTS_DISPLAY_LIST_H

#include <array>
#include <cstdint>

#include "base/drawing_records.h"
#include "base/graphics.h"
#include "base/parts_services.h"
#include "parts/part_id.h"

// The entries, lists and argument rows are the drawing records of
// base/drawing_records.h.

// The graphic commands that the record loaders put into the entries are
// declared in base/parts_services.h.

// The value tables of the attribute commands and part_cur_color, which the
// drawing-record loaders point entries into, are kept with the attribute
// maps of the graphics layer (base/graphics.h).

// A row of the graphic command table: an attribute command with the value
// table its entries point into, or a drawing command (values null).
struct GraphicCmd {
  GraphicHandler handler;
  std::uint8_t* values;
  const char* name;
};
constexpr int kGraphicCmdCount = 29;
extern const GraphicCmd graphic_cmd_tbl[kGraphicCmdCount];

// The commands of an element kind: its drawing command and up to three
// attribute commands, emitted attributes first. Kinds without a row hold
// nulls.
struct ElementCmdRow {
  const GraphicCmd* draw;
  const GraphicCmd* attrs[3];
};
constexpr int kElementKinds = 42;
extern const std::array<ElementCmdRow, kElementKinds> element_cmd_tbl;
// The row of the command of that name, or null.
const GraphicCmd* graphic_cmd_find(const char* name);

// Argument of qv_mtext: a vector text at x, y.
struct MtextRec {
  std::int16_t word;
  std::int16_t x;
  std::int16_t y;
  const char* text;
};

// run_display_list, set_draw_origin, dl_default_color and
// set_dl_default_color are declared in base/parts_services.h.
// The drawing of one part at its position: a missing list stops the runtime
// on the shape-data screen; the origin is (0, 0) again afterwards.
int run_display_list_at(std::int16_t x, std::int16_t y, DisplayList* list, const char* text1,
                        const char* text2, int color1, int color2);
// Draws the display lists of screen op_scrn with their stored colours, then
// resets the text console attributes.
void draw_display_lists();
// The origin that every graphic command adds to its coordinates.
extern GrPoint draw_origin;
// Selects the pages and runs font_init: -1 when a page cannot be selected,
// else font_init's result.
int graphics_setup(int active_page, int visual_page);

#endif
