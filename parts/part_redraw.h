// part_redraw.h - redrawing the parts whose properties changed, the colour
// substitution of a part's entries and the texts laid out in the box of a
// multi-language text element.
#ifndef QV_PARTS_PART_REDRAW_H
#define QV_PARTS_PART_REDRAW_H

#include <cstdint>

#include "base/parts_services.h"

struct DisplayList;
struct DisplayListEntry;

// Most lines a boxed text is wrapped into.
constexpr int kBoxTextLinesMax = 64;

// redraw_changed_parts, which the screen reader calls after a load, is
// declared in base/parts_services.h.

// The run that starts at or after entry from: *start and *length of the
// entries that carry one part identifier (entries of no part before the
// first run are passed over; later ones join the run they stand in); false
// when no run is left.
bool next_part_run(const DisplayListEntry* entries, int count, int from, int* start, int* length);
// Fills starts with the first entry of each run (starts holds count
// elements); the number of runs.
int split_runs(const DisplayListEntry* entries, int count, int* starts);
// Runs the run with the replacement texts and the colours of c1 and c2 (the
// hooks forced with mode 1); the runner's result.
int redraw_run(DisplayList* run, const char* prev_text, const char* text, const char* c1,
               const char* c2, int mode);

// patch_display_list_colors and restore_patched_texts, which the symbol
// readers and the release of a screen call, are declared in
// base/parts_services.h.
// Patches the list's colours when any colour text is given and, with mode 1,
// draws it; 0, -1 for a null list.
int redraw_list_colors(int mode, DisplayList* list, const char* c1, const char* c2, const char* c3,
                       const char* c4, const char* c5);
// redraw_list_colors with palette indexes (negative: none).
int redraw_list_color_indexes(int mode, DisplayList* list, int c1, int c2, int c3, int c4, int c5);

// Text hooks of the list runner for multi-language text elements: the
// element's box shows text1 (erased when the element draws its background)
// and then text2; colours below 0 are the element's own. The colour-set hook
// takes the element's colours as colour numbers of the current colour set.
int mlt_text_hook(void* record, const char* text1, const char* text2, int color1, int color2);
int mlt_text_cset_hook(void* record, const char* text1, const char* text2, int color1, int color2);
// Draws text laid out in the element's box (pass 0 the previous text, pass 1
// the new one); without a text the element's own language lines.
void draw_box_text(int pass, const void* record, const char* text, int color, int back_color,
                   int line_limit);
// Character colour 7, character set 0, reverse and blink off.
void reset_text_output();

#endif
