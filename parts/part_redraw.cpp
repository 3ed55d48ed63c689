// part_redraw.cpp - redrawing the parts whose properties changed, the colour
// substitution of a part's entries and the texts laid out in the box of a
// multi-language text element.
#include "parts/part_redraw.h"

#include <algorithm>
#include <cstring>

#include "base/def_tables.h"
#include "base/heap_containers.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"
#include "parts/part_id.h"
#include "parts/prop_apply.h"
#include "parts/prop_rows_internal.h"
#include "parts/text_cells.h"

namespace {

// Low nibble of a row's hidden-state byte: the display-off value asked for.
constexpr std::uint8_t kHiddenAsked = 0x0F;

// Words of a multi-language text element record.
enum MltWord {
  // These are indexes of 16-bit words, not byte offsets: kMltBoxX, word 8, lies at byte 16.
  kMltKind = 0,
  kMltNumber = 2,
  kMltColor = 3,
  kMltBack = 4,
  kMltAlign = 5,
  kMltBoxWidth = 6,
  kMltBoxHeight = 7,
  kMltBoxX = 8,
  kMltBoxY = 9,
  kMltBackground = 10,
};
constexpr int kAlignCentre = 1;
constexpr int kAlignRight = 2;
constexpr std::uint8_t kNoSizeCode = 255;
constexpr int kDefaultCharColor = 7;

std::int16_t word(const void* record, MltWord w) {
  return static_cast<const std::int16_t*>(record)[w];
}

// Colour index 0 is a real colour, so only negative values mean "keep the present one".
bool colour_given(int c) { return c >= 0; }

// ---- runs ----

void draw_leading_entries(DisplayList* group) {
  int start = 0;
  int length = 0;
  // Entries before the first part run belong to no part, so redraw_one_run never gets them.
  // Without any run the whole group counts as leading.
  const int lead =
      next_part_run(group->entries, group->count, 0, &start, &length) ? start : group->count;
  if (lead == 0) return;
  DisplayList part{group->entries, static_cast<std::int16_t>(lead), {}, {}};
  redraw_run(&part, nullptr, nullptr, nullptr, nullptr, 1);
}

// Redraws one run when its row asks for it and settles the row.
void redraw_one_run(int mode, std::int32_t screen, DisplayListEntry* first, int length) {
  const PartId id = first->part;
  const int role = part_id_role(&id);
  if (role != kRoleLive && role != kRoleInputFirst) return;
  DisplayList run{first, static_cast<std::int16_t>(length), id, {}};
  // Row indexes are 1-based, and 0 means that the part has no property row.
  std::uint16_t index = 0;
  prop_row_find(screen, &id, &index);
  const PropRowList* list = prop_chg_crt != nullptr ? &prop_chg_crt[screen] : nullptr;
  if (index == 0 || list == nullptr || index > list->count) {
    // Without a row there are no changed properties to apply, so the run is drawn only when
    // everything is being redrawn.
    if (mode != 0) redraw_run(&run, nullptr, nullptr, nullptr, nullptr, 1);
    return;
  }
  PropRow& row = list->rows[index - 1];
  const bool changed = (row.id.flags & kPartChanged) != 0;
  const std::uint8_t cls = row.id.part_class;
  // These classes are not drawn here while changed. Their flag stays set, so that a later
  // take_part_redraw for the row still finds it.
  if (changed && (cls == kPartClassEtc || cls == kPartClassLineChart)) return;
  // A row that asks to be hidden is not drawn, but it is still settled below, so the request does
  // not count as a change again.
  if ((changed || mode != 0) && (row.hidden & kHiddenAsked) == 0) {
    redraw_run(&run, row.prev_text2, row.text2, nullptr, nullptr, 1);
  }
  // A changed meter has its run drawn above but keeps its flag, for the same reason as the classes
  // that returned earlier. Clearing it here would hide the change from take_part_redraw.
  if (changed && cls == kPartClassMeter) return;
  row.id.flags &= static_cast<std::uint8_t>(~kPartChanged);
  // Copies the asked value into the high nibble, so that both halves agree once the row is
  // settled: 0x01 becomes 0x11, and 0x10 becomes 0x00.
  row.hidden =
      static_cast<std::uint8_t>((row.hidden & kHiddenAsked) | ((row.hidden & kHiddenAsked) << 4));
}

// ---- colour substitution ----

struct FillColors {
  int fills;   // slot-0 fill colour entries of the run
  int fill_c;  // c3
  int fill_e;  // c2, the later fills
};

void set_replacement(DisplayListEntry& e, int colour) {
  if (colour_given(colour)) e.color = static_cast<std::int16_t>(colour);
}

// The colour a slot-0 fill entry takes: k is its number among them.
int fill_colour(int flags, int k, FillColors& f) {
  // With exactly two fills the flags are ignored: the first takes c3, the second c2. A single fill
  // takes c3 unless one of the two flags tested below is set. With four fills, kFlagsLastFill
  // gives c3 to k = 3 alone, kFlagsFirstAndThird gives c3 to k = 0 and c2 to k = 2, and no flag
  // gives c3 to k = 0 and c2 to the rest. A result of -1 leaves the entry's colour alone.
  if (f.fills == 2) return k == 0 ? f.fill_c : f.fill_e;
  if (f.fills < 2) {
    return (flags & (kFlagsOneFill | kFlagsFirstAndThird)) == 0 ? f.fill_c : -1;
  }
  if ((flags & kFlagsLastFill) != 0) return k == f.fills - 1 ? f.fill_c : -1;
  if ((flags & kFlagsFirstAndThird) != 0) {
    if (k == 0) return f.fill_c;
    if (k == 2) {
      const int e = f.fill_e;
      // c2 is used up by the third fill. patch_display_list_colors later passes this same field to
      // patch_texts as the text background, so clearing it keeps the texts' background unchanged.
      f.fill_e = -1;
      return e;
    }
    return -1;
  }
  return k == 0 ? f.fill_c : f.fill_e;
}

void patch_texts(DisplayList* list, const char* text, int a, int e) {
  for (int n = 0; n < list->count; ++n) {
    DisplayListEntry& entry = list->entries[n];
    if (entry.handler == qv_str) {
      auto* item = static_cast<TextItem*>(entry.argument);
      if (text != nullptr) {
        // The spare word keeps the entry's own text: the replacement is the
        // property row's copy and is handed back when the rows are released.
        if (item->spare == nullptr) item->spare = item->text;
        // Only the pointer is stored, so the text must stay alive until restore_texts puts the
        // entry's own one back. A second replacement before that does not overwrite the saved
        // original.
        item->text = text;
      }
      if (colour_given(a)) item->color = static_cast<std::int16_t>(a);
      if (colour_given(e)) item->back_color = static_cast<std::int16_t>(e);
    } else if (entry.handler == mlt_text_cmd || entry.handler == mlt_text_cset_cmd) {
      auto* words = static_cast<std::int16_t*>(entry.argument);
      // Makes pass 0 of draw_box_text draw in the background colour. The replacement text itself
      // is not stored here, because these entries receive their texts through the hooks when
      // drawn.
      words[kMltBackground] = 1;
      if (colour_given(a)) words[kMltColor] = static_cast<std::int16_t>(a);
      if (colour_given(e)) words[kMltBack] = static_cast<std::int16_t>(e);
    }
  }
}

// The entry's own text again in every text entry of the list that a text
// property replaced; drawn without the background colour again.
void restore_texts(DisplayList* list) {
  for (int n = 0; n < list->count; ++n) {
    DisplayListEntry& entry = list->entries[n];
    if (entry.handler != qv_str) continue;
    auto* item = static_cast<TextItem*>(entry.argument);
    // A null spare word marks a text that was not replaced, so calling this repeatedly does no
    // harm.
    if (item->spare == nullptr) continue;
    item->text = item->spare;
    item->spare = nullptr;
  }
}

// ---- boxed texts ----

struct LineSpan {
  int start;
  int length;
};

// Wraps text into at most max lines of n characters: a line feed ends a
// line, a double-byte character is never split.
int wrap_text(const char* text, int n, int max, LineSpan* lines) {
  int count = 0;
  int start = 0;
  int length = 0;
  for (int t = 0; text[t] != '\0' && count < max;) {
    // The line feed is tested before the full-line case, so "AB\nCD" with n = 2 gives the spans
    // {0,2} and {3,2} with no empty line between them.
    if (text[t] == '\n') {
      lines[count++] = {start, length};
      start = ++t;
      length = 0;
    } else if (length == n) {
      // A line whose cut would split a double-byte character ends one byte earlier, and scanning
      // resumes at that character. "ABCDE" with n = 2 and max = 3 gives {0,2}, {2,2} and {4,1}.
      const int kept = mb_cut_inside(text + start, n) != 0 ? n - 1 : n;
      lines[count++] = {start, kept};
      start += kept;
      length = 0;
      t = start;
    } else {
      ++length;
      ++t;
    }
  }
  // The last line has no line feed or overflow to close it. An empty text yields no lines, and a
  // final line feed adds no empty one.
  if (length > 0 && count < max) lines[count++] = {start, length};
  return count;
}

int text_kind(std::uint8_t size_code, int record_kind) {
  // The size code arrives in the colour field of a MltTextLine; 255 means that the line has none
  // and the element record's kind applies.
  return size_code != kNoSizeCode ? size_code : record_kind;
}

void draw_language_lines(const MltTextLine* lines, int count, int kind, int colour, int back) {
  for (int i = 0; i < count; ++i) {
    TextItem item{static_cast<std::int16_t>(text_kind(lines[i].colour, kind)),
                  lines[i].x,
                  lines[i].y,
                  lines[i].text,
                  nullptr,
                  static_cast<std::int16_t>(colour),
                  static_cast<std::int16_t>(back)};
    draw_text_item(&item);
  }
}

// Draws the wrapped text in the box of the element.
void draw_wrapped(const void* q, const char* text, const MltTextLine* lang, int lang_count,
                  int colour, int back, int line_limit) {
  int kind = text_kind(lang[0].colour, word(q, kMltKind));
  // Affects the measuring only: an unusual kind is laid out with the cell size of kind 0, while
  // the text item below still gets the kind as given.
  if (kind < 1 || kind > 4) kind = 0;
  const int cw = cell_width(kind);
  const int ch = cell_height(kind);
  const int box_w = word(q, kMltBoxWidth);
  const int box_h = word(q, kMltBoxHeight);
  const int n = box_w / cw;
  // With 8 x 16 cells, a box of 100 x 40 holds 12 characters by 2 lines. kBoxTextLinesMax must
  // stay in this minimum because it is the size of spans.
  const int m = std::min(std::min(box_h / ch, line_limit), kBoxTextLinesMax);
  // A box smaller than one cell draws nothing.
  if (n < 1 || m < 1) return;
  LineSpan spans[kBoxTextLinesMax];
  const int l = wrap_text(text, n, m, spans);
  const int total = static_cast<int>(std::strlen(text));
  const int block = ch * l;
  HeapString buffer;
  for (int r = 0; r < l; ++r) {
    // The width follows what is left of the text; a line past that (ended
    // early by line feeds) takes its own length.
    const int left = total - n * r;
    // For an unbroken text of 5 characters with n = 2, rows 0 and 1 are two cells wide and row 2
    // is one cell wide.
    const int w = cw * (left > 0 ? std::min(n, left) : spans[r].length);
    int x = word(q, kMltBoxX);
    int y = word(q, kMltBoxY) + r * ch;
    if (word(q, kMltAlign) == kAlignCentre) {
      // A 40-pixel line in a 100-pixel box moves right by 30. Only centred text is also centred
      // vertically, as a block of all its lines; right-aligned text starts at the top of the box.
      x += (box_w - w) / 2;
      y += (box_h - block) / 2;
    } else if (word(q, kMltAlign) == kAlignRight) {
      x += box_w - w;
    }
    // Rows beyond the language's own lines take their size code from the first line, so lang needs
    // at least one element even when the lookup found none.
    const MltTextLine& own = lang[r < lang_count ? r : 0];
    // A span is not terminated inside the text, so each line is copied to get a string of its own.
    // The buffer must outlive the draw call, as the item only points to it.
    buffer.assign(text + spans[r].start, static_cast<std::size_t>(spans[r].length));
    TextItem item{static_cast<std::int16_t>(text_kind(own.colour, word(q, kMltKind))),
                  static_cast<std::int16_t>(x),
                  static_cast<std::int16_t>(y),
                  buffer.empty() ? own.text : buffer.c_str(),
                  nullptr,
                  static_cast<std::int16_t>(colour),
                  static_cast<std::int16_t>(back)};
    draw_text_item(&item);
  }
}

int box_hooks(void* record, const char* text1, const char* text2, int colour1, int colour2,
              int own_colour, int own_back) {
  const int colour = colour_given(colour1) ? colour1 : own_colour;
  const int back = colour2 >= 0 ? colour2 : own_back;
  // The order matters: pass 0 wipes the previous text by drawing it in the background colour when
  // the record's background word is set, and pass 1 then draws the new text. Reversed, the wipe
  // could damage the new characters.
  draw_box_text(0, record, text1, colour, back, kBoxTextLinesMax);
  draw_box_text(1, record, text2, colour, back, kBoxTextLinesMax);
  return 0;
}

}  // namespace

bool next_part_run(const DisplayListEntry* entries, int count, int from, int* start, int* length) {
  int i = from;
  while (i < count && entries[i].part.part_class == 0) ++i;
  if (i >= count) return false;
  // The first entry with a class names the run. Entries of class 0 that follow stay with it: for
  // the classes 0, A, 0, A, B with A and B different parts, the first run starts at 1 with length
  // 3 and the next starts at 4 with length 1. On false, start and length are left unwritten.
  const PartId id = entries[i].part;
  int end = i + 1;
  while (end < count &&
         (entries[end].part.part_class == 0 || part_id_equal(&entries[end].part, &id) != 0)) {
    ++end;
  }
  *start = i;
  *length = end - i;
  return true;
}

int split_runs(const DisplayListEntry* entries, int count, int* starts) {
  int runs = 0;
  int start = 0;
  int length = 0;
  for (int from = 0; next_part_run(entries, count, from, &start, &length); from = start + length) {
    // There is no bound check: starts needs room for one index per run, which is at most count.
    starts[runs++] = start;
  }
  return runs;
}

int redraw_run(DisplayList* run, const char* prev_text, const char* text, const char* c1,
               const char* c2, int mode) {
  return run_display_list(run, prev_text, text, color_text_to_index(c1), color_text_to_index(c2),
                          mode);
}

int redraw_changed_parts(int mode, std::int32_t screen, FieldCtx* ctx) {
  if (ctx == nullptr || ctx->groups == nullptr) return 0;
  if (screen < 0 || screen >= Max_Op_Sc) return 0;
  if (mode == 2) {
    // Mode 2 is mode 1 preceded by the entries that belong to no part. They are drawn for all
    // groups first, so that the parts come out on top of them.
    mode = 1;
    for (DisplayList** g = ctx->groups; *g != nullptr; ++g) draw_leading_entries(*g);
  }
  for (DisplayList** g = ctx->groups; *g != nullptr; ++g) {
    DisplayList* group = *g;
    if (group->entries == nullptr) continue;
    int start = 0;
    int length = 0;
    // Each search continues where the last run ended, so runs never overlap and leading entries
    // are skipped.
    for (int from = 0; next_part_run(group->entries, group->count, from, &start, &length);
         from = start + length) {
      redraw_one_run(mode, screen, group->entries + start, length);
    }
  }
  // Once, after all groups, so that a colour or blink setting left by the last part does not
  // affect later text.
  reset_text_output();
  return 0;
}

int patch_display_list_colors(int color_flags, DisplayList* list, const char* text, const char* c1,
                              const char* c2, const char* c3, const char* c4, const char* c5) {
  if (list == nullptr) return -1;
  if (list->entries == nullptr) return 0;
  const int a = color_text_to_index(c1);
  const int b = color_text_to_index(c2);
  const int border1 = color_text_to_index(c4);
  const int border2 = color_text_to_index(c5);
  FillColors fill{0, color_text_to_index(c3), b};
  // The fills have to be counted before any is coloured, because fill_colour decides by the total,
  // for instance to recognise the last one.
  for (int n = 0; n < list->count; ++n) {
    const DisplayListEntry& e = list->entries[n];
    if (e.handler == qv_pcolr && e.border == 0) ++fill.fills;
  }
  int slot_entries = 0;
  int slot0_lines = 0;
  int k = 0;
  bool after_fill = false;
  for (int n = 0; n < list->count; ++n) {
    DisplayListEntry& e = list->entries[n];
    if (e.handler == qv_fpolygon) {
      // Stays set for the rest of the list: line colours count as border entries from the first
      // polygon onwards, and those before it are passed over in this loop.
      after_fill = true;
    } else if ((e.handler == qv_lcolr && after_fill) ||
               (e.handler == qv_pcolr && (e.border == kSlotBorder1 || e.border == kSlotBorder2))) {
      ++slot_entries;
      // The entry's border slot chooses between c4 and c5. A line colour with slot 0 is only
      // counted here and handled after the loop.
      if (e.border == kSlotBorder1) set_replacement(e, border1);
      if (e.border == kSlotBorder2) set_replacement(e, border2);
      if (e.handler == qv_lcolr && e.border == 0) ++slot0_lines;
    } else if (e.handler == qv_pcolr && e.border == 0) {
      set_replacement(e, fill_colour(color_flags, k, fill));
      ++k;
    }
  }
  // True when the border entries are all plain line colours without a slot. Then c4 goes to every
  // line colour of the list, including those before the first polygon. With two slot-0 lines the
  // counts are 2 and 2; one additional slotted entry makes them 3 and 2, and the lines keep their
  // colours.
  if (slot_entries > 0 && slot_entries == slot0_lines) {
    for (int n = 0; n < list->count; ++n) {
      if (list->entries[n].handler == qv_lcolr) set_replacement(list->entries[n], border1);
    }
  }
  // The test uses c2 as given, but the texts receive fill_e, which is -1 if the third fill already
  // took it.
  if (text != nullptr || colour_given(a) || colour_given(b))
    patch_texts(list, text, a, fill.fill_e);
  return 0;
}

void restore_patched_texts(std::int32_t screen) {
  // Runs before the checks, so the displayed parts get their texts back even when the screen has
  // no drawing list to restore.
  display_part_texts_restore(screen);
  if (ScreenList == nullptr || screen < 0 || screen >= Max_Op_Sc) return;
  const FieldCtx* ctx = ScreenList[screen].field_ctx;
  if (ctx == nullptr || ctx->groups == nullptr) return;
  for (DisplayList** g = ctx->groups; *g != nullptr; ++g) {
    if ((*g)->entries != nullptr) restore_texts(*g);
  }
}

int redraw_list_colors(int mode, DisplayList* list, const char* c1, const char* c2, const char* c3,
                       const char* c4, const char* c5) {
  if (list == nullptr) return -1;
  const char* colours[] = {c1, c2, c3, c4, c5};
  const bool any = std::any_of(std::begin(colours), std::end(colours),
                               [](const char* c) { return c != nullptr && c[0] != '\0'; });
  // With no colour given, the list is neither patched nor redrawn, whatever the mode.
  if (!any) return 0;
  const int r = patch_display_list_colors(0, list, nullptr, c1, c2, c3, c4, c5);
  // The new colours are already in the entries, so the run is given no text and -1 for both
  // colours.
  if (mode == 1 && r == 0) run_display_list(list, nullptr, nullptr, -1, -1, 0);
  return r;
}

int redraw_list_color_indexes(int mode, DisplayList* list, int c1, int c2, int c3, int c4, int c5) {
  char texts[5][8];
  const int indexes[] = {c1, c2, c3, c4, c5};
  // The indexes go through text form so that both entry points share one path;
  // patch_display_list_colors turns them back into indexes.
  for (int i = 0; i < 5; ++i) color_index_to_text(indexes[i], texts[i]);
  return redraw_list_colors(mode, list, texts[0], texts[1], texts[2], texts[3], texts[4]);
}

int mlt_text_hook(void* record, const char* text1, const char* text2, int color1, int color2) {
  return box_hooks(record, text1, text2, color1, color2, word(record, kMltColor),
                   word(record, kMltBack));
}

int mlt_text_cset_hook(void* record, const char* text1, const char* text2, int color1, int color2) {
  const int set = cur_color_set();
  // The record's colour words are rows of the change-colour table here, resolved for the current
  // set. Colours passed in by the caller override the result and are not looked up again.
  const int colour = chgcolor_row(word(record, kMltColor))->color[set];
  const int back = chgcolor_row(word(record, kMltBack))->color[set];
  return box_hooks(record, text1, text2, color1, color2, colour, back);
}

void draw_box_text(int pass, const void* record, const char* text, int color, int back_color,
                   int line_limit) {
  // Drawing the old text in the background colour makes it disappear. Without a background colour,
  // that of the operated screen is used, or 0 if there is none to read. When the record's
  // background word is 0, pass 0 draws in the normal colour.
  if (pass == 0 && word(record, kMltBackground) != 0) {
    if (back_color == kNoBackColor) {
      back_color =
          scrn_bakcol != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc ? scrn_bakcol[op_scrn] : 0;
    }
    color = back_color;
  }
  // Read as unsigned, so that numbers above 32767 do not turn negative.
  const int number = static_cast<std::uint16_t>(word(record, kMltNumber));
  const std::uint16_t offset = mlt_text_index(number);
  MltTextLine lang[kMltTextLinesMax] = {};
  lang[0].colour = kNoSizeCode;  // an entry that is not there keeps it
  const int count = mlt_text_lookup(number, offset, lang);
  if (offset == 0xFFFF && lang[0].text != nullptr && lang[0].text[0] != '\0') return;
  if (text != nullptr && word(record, kMltBoxWidth) != 0 && word(record, kMltBoxHeight) != 0) {
    // The count is raised to at least 1 because draw_wrapped reads lang[0], whose size code was
    // preset above. A given text with a zero box width or height draws nothing; a null text
    // instead draws the language's own lines at their own positions.
    draw_wrapped(record, text, lang, std::max(count, 1), color, back_color, line_limit);
  } else if (text == nullptr) {
    draw_language_lines(lang, count, word(record, kMltKind), color, back_color);
  }
}

void reset_text_output() {
  set_char_color(kDefaultCharColor);
  set_char_set(0);
  reverse_off();
  blink_off();
}
