// part_redraw.h - redrawing the parts whose properties changed.
#ifndef QV_PARTS_PART_REDRAW_H
#define QV_PARTS_PART_REDRAW_H

struct DisplayList;
struct FieldCtx;

// For each display-list group of the context redraws the part runs whose
// property rows are flagged; mode 1 or 2 redraws every run, mode 2 first
// draws the entries before the first run. 0.
int redraw_changed_parts(int mode, int screen, FieldCtx* ctx);
// Replaces the colours of the list's entries by the given colour texts (an
// empty text changes nothing): 0, -1 for a null list.
int patch_display_list_colors(int color_flags, DisplayList* list, const char* text, const char* c1,
                              const char* c2, const char* c3, const char* c4, const char* c5);

// Text passes of a multi-language text element while its part is drawn with
// replacement texts or colours: the box text of text1, then of text2, in
// colour1 and colour2 (negative: the element's own). The second takes the
// element's colours as colour numbers of the current colour set. 0.
int mlt_text_hook(void* record, const char* text1, const char* text2, int color1, int color2);
int mlt_text_cset_hook(void* record, const char* text1, const char* text2, int color1, int color2);

#endif
