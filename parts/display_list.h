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

#include "base/drawing_rows.h"
#include "base/graphics.h"
#include "parts/part_id.h"

// The entries, lists and argument rows are the drawing records of
// base/drawing_rows.h.

// ---- the graphic commands that the record loaders put into the entries ----

// Attribute commands.
int qv_ltype(void* argument);     // line type 1 to 5 (value table {1, 2, 3, 4, 5})
int qv_lcolr(void* argument);     // line colour (value table lcolr_map)
int qv_usrltype(void* argument);  // user line style: the 16-bit mask at the argument
int qv_pstyl(void* argument);     // paint style 0 to 3
int qv_ptype(void* argument);     // paint pattern 0 to 15
int ip_usrptype(void* argument);  // user fill pattern of that number
int qv_pcolr(void* argument);     // paint colour (value table pcolr_map)
int qv_msize(void* argument);
int qv_mdir(void* argument);
int qv_mcolr(void* argument);
int qv_ccolr(void* argument);
int qv_cset(void* argument);
int qv_catr(void* argument);
// Attribute commands whose argument is a ChgColorRow: its colour for the
// current colour set, through the line / paint colour map.
int lcolr_cset_cmd(void* argument);
int pcolr_cset_cmd(void* argument);

// Drawing commands (coordinates of the records move by the drawing origin).
int qv_line(void* argument);
int qv_arc(void* argument);
int qv_pie(void* argument);
int qv_arc2(void* argument);
int qv_pie2(void* argument);
int qv_circl(void* argument);
int qv_circl2(void* argument);
int qv_fcircl(void* argument);
int qv_fcircl2(void* argument);
int qv_fpie(void* argument);
int qv_fpie2(void* argument);
int qv_fpolygon(void* argument);
int qv_paint(void* argument);
int paint_cset_cmd(void* argument);  // qv_paint with a colour number of the colour set
int qv_mtext(void* argument);
int qv_str(void* argument);
int text_cset_cmd(void* argument);  // qv_str with colour numbers of the colour set
int mlt_text_cmd(void* argument);   // multi-language text of an "Sl" record
int mlt_text_cset_cmd(void* argument);
int qv_image(void* argument);
int fill_triangle_cmd(void* argument);
int field_colour_cmd(void* argument);  // colours of a data field ("Z", "Zd")
int draw_none(void* argument);         // draws nothing ("N")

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

// Argument of qv_mtext: a vector text at x, y.
struct MtextRec {
  std::int16_t word;
  std::int16_t x;
  std::int16_t y;
  const char* text;
};

// Calls every entry's handler in entry order (texts and colours go to the
// text hooks; negative colours mean none; mode 1 forces the hooks); the last
// handler's result.
int run_display_list(DisplayList* list, const char* text1, const char* text2, int color1,
                     int color2, int mode);
// The origin that every graphic command adds to its coordinates.
void set_draw_origin(std::int16_t x, std::int16_t y);
// The colour that the list builders put in place of a colour -1.
std::int16_t dl_default_color();
void set_dl_default_color(std::int16_t color);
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

// The drawing origin, colour and character set and attribute at power-on.
void display_list_reset();

#endif
