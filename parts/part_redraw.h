// part_redraw.h - redrawing the parts whose properties changed, the colour
// substitution of a part's entries and the texts laid out in the box of a
// multi-language text element.
#ifndef QV_PARTS_PART_REDRAW_H
#define QV_PARTS_PART_REDRAW_H

#include <cstdint>

struct DisplayList;
struct FieldCtx;
struct DisplayListEntry;

// Most lines a boxed text is wrapped into.
constexpr int kBoxTextLinesMax = 64;

// For each display-list group of the context redraws the part runs whose
// property rows are flagged; mode 1 or 2 redraws every run, mode 2 first
// draws the entries before the first run. 0.
int redraw_changed_parts(int mode, std::int32_t screen, FieldCtx* ctx);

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

// A colour text: "@" and six hexadecimal digits with its terminator.
constexpr int kColorTextSize = 8;
// "@%02X%02X%02X" of the palette colour of an index into 8 bytes; an index
// below 0 or above 255 gives eight zero bytes.
void color_index_to_text(int index, char* out);
// The name under which the symbol readers know it.
inline constexpr void (*color_to_hex_text)(int, char*) = color_index_to_text;
// Replaces the colours of the list's entries by the given colour texts (an
// empty text changes nothing) and its texts by text: 0, -1 for a null list.
// The text is borrowed (a property row's copy): a text entry keeps its own
// text in its spare word until restore_patched_texts gives it back before
// the rows are freed.
int patch_display_list_colors(int color_flags, DisplayList* list, const char* text, const char* c1,
                              const char* c2, const char* c3, const char* c4, const char* c5);
// Gives every text entry of the screen's static drawing and of its display
// parts' drawings that a text property replaced its own text back; called
// before the screen's property rows, which own the replacement texts, are
// freed.
void restore_patched_texts(std::int32_t screen);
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
