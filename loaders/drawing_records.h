// drawing_records.h - the parsers and builders that turn one drawing record
// line of a screen or symbol member into its argument row and the
// display-list entries that call the graphic commands with it.
//
// The rows and entries are the records of base/drawing_rows.h; the
// graphic commands the entries name are those of parts/display_list.h.
#ifndef QV_LOADERS_DRAWING_RECORDS_H
#define QV_LOADERS_DRAWING_RECORDS_H

#include <cstdint>

#include "base/drawing_rows.h"

// Entries built since the current list was started (set to 0 by the reader
// before a list is built, raised by every counted entry).
extern std::int32_t dl_entry_count;

// ---- builders ----

// 0, or 1 / 2 for the "BRD1" / "BRD2" nearest the end of the line ("BRD1"
// wins at one position).
std::uint8_t border_flag(const char* line);
// A drawing entry: the command with its argument (counted).
void dl_draw_entry(GraphicHandler command, void* argument, DisplayListEntry* entry);
// Line type, line colour (-1 the default colour) and the drawing entry of the
// command: three counted entries.
void dl_line_entries(GraphicHandler draw, int line_type, int color, void* argument,
                     std::uint8_t border, DisplayListEntry* entries);
// Paint style, paint type, paint colour and the drawing entry: four counted
// entries.
void dl_fill_entries(GraphicHandler draw, int style, int type, int color, void* argument,
                     std::uint8_t border, DisplayListEntry* entries);
// Line type and the colour-set line colour of a colour number: two entries,
// not counted.
void dl_line_set_entries(int line_type, int color_number, DisplayListEntry* entries);
// Paint style, paint type and the colour-set paint colour: three entries, not
// counted.
void dl_fill_set_entries(int style, int type, int color_number, DisplayListEntry* entries);
// Line type, the colour-set line colour of a colour number and the drawing
// entry: three counted entries.
void dl_line_row_set_entries(GraphicHandler draw, int line_type, int color_number, void* argument,
                             std::uint8_t border, DisplayListEntry* entries);

// ---- parsers (line, next free entries, next free row; 0) ----

using DrawingParser = int (*)(const char* line, DisplayListEntry* entries, CrtCrdRow* row);

int parse_line_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);       // L
int parse_arc_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);        // A
int parse_circle_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);     // C
int parse_rect_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);       // R
int parse_paint_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);      // P
int parse_fpie_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);       // a
int parse_fcircle_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);    // c
int parse_frect_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);      // r
int parse_image_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);      // I
int parse_fpie2_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);      // a2
int parse_fcircle2_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);   // c2
int parse_arc2_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);       // A2
int parse_circle2_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);    // C2
int parse_attr_line_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);  // N
int parse_mlt_text_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);   // Sl
// The text records also take the text slot of kCrtTextSlotSize bytes.
int parse_text_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row, char* slot);
// Records of symbol members.
int parse_line_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);     // Ld
int parse_paint_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);    // Pd
int parse_fpie_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);     // ad
int parse_fcircle_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);  // cd
int parse_frect_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);    // rd
int parse_text_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row,
                       char* slot);                                                       // Sd
int parse_mlt_text_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);  // Sm
int parse_field_color_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row);   // Z
int parse_field_color_set_rec(const char* line, DisplayListEntry* entries,
                              CrtCrdRow* row);  // Zd

// The parser of record kinds 0 to 41 that the readers call through the table
// (L, A, C, R, P, a, c, r, I, a2, c2, A2, C2); null for every other kind.
constexpr int kDrawingParserKinds = 42;
DrawingParser drawing_parser(int kind);
// True for the text records (S, Sd), which take a text slot.
bool drawing_record_takes_slot(int kind);
// Parses one drawing record of the screen and symbol members by its kind
// (the text records into their slot): the parser's 0, or 1 for a kind that
// is no drawing record, a text record without a slot or a bad record. Each
// reader passes only the kinds its members may hold.
int drawing_record_parse(int kind, const char* line, DisplayListEntry* entries, CrtCrdRow* row,
                         char* slot);
// Display-list entries the drawing record of a kind takes room for (0 for a
// kind that is no drawing record).
int drawing_entry_count(int kind);

// No drawing entry counted.
void drawing_records_reset();

#endif
