// symbol_parts.h - symbol part members (".PRT"): the two-state drawings of
// displayed parts, the symbols of text messages with the symbol list that
// shares them, part members drawn once, and the message-box icons.
//
// A part member has the line syntax and the drawing records of a ".crt"
// member under its own header row of 12 counts, which size the rows, entries
// and text slots a reader allocates; a record past them fails the member.
#ifndef QV_BASE_SYMBOL_PARTS_H
#define QV_BASE_SYMBOL_PARTS_H

#include <cstdint>

struct CrtCrdRow;
struct DisplayList;

// Results of the readers.
enum SymbolResult : int {
  kSymbolOk = 0,
  kSymbolNotOpened = -1,  // the member cannot be opened or its header read
  kSymbolBadRecord = -2,  // a record parser failed or a record passed its list
};

// Bytes of a symbol entry's name: 12 characters and the terminator.
constexpr int kSymbolNameSize = 13;

// A text-message symbol read once and shared by every record that names it.
struct SymbolEntry {
  char name[kSymbolNameSize];
  DisplayList* list;
  CrtCrdRow* rows;
  std::int16_t use_count;
  // The text slots that the rows of its "S" and "Sd" records point into.
  char* slots;
};

// The symbol list: count entries, each allocated on its own.
extern std::int16_t symbol_count;
extern SymbolEntry** symbol_list;

// The first entry of that name (exact comparison), after raising its use
// count; null when absent.
SymbolEntry* symbol_list_find(const char* name);
// Appends an entry (use count 1) that owns the rows and the text slots.
void symbol_list_add(const char* name, DisplayList* list, CrtCrdRow* rows,
                     char* slots = nullptr);
// Frees every entry with its rows, text slots and display list; the list is
// empty.
void symbol_list_free();

// The symbol of a text-message record, from the symbol list or read from its
// member and added to it: kSymbolOk, kSymbolNotOpened (also for a member that
// announces no records), kSymbolBadRecord.
int txtmsg_symbol_load(const char* member, DisplayList** list, CrtCrdRow** rows);

// Reads a displayed part's member: the records before its "OFF" line make
// the on view (state 2), those after it the off view (state 1). The group
// number of a "Grp:" line goes to *group (0 without one). A member without
// an "OFF" line, or without records, hands out nothing. kSymbolOk,
// kSymbolNotOpened or kSymbolBadRecord.
int symbol_part_load(const char* member, DisplayList** on_view, DisplayList** off_view,
                     CrtCrdRow** rows, char** text_slots, std::int16_t* group);
// Frees what symbol_part_load handed out (each may be null).
void symbol_part_free(DisplayList* on_view, DisplayList* off_view, CrtCrdRow* rows,
                      char* text_slots);

// Draws a part member at (x, y) with the base colour as the default colour
// and colours 1 to 3 substituted (a negative colour substitutes none), then
// frees it: kSymbolOk, kSymbolNotOpened, kSymbolBadRecord (nothing drawn).
// A member that failed is reported once for the screen that drew it
// (op_scrn): until that screen is loaded again (symbol_member_failures_clear)
// it is not read again there and gives kSymbolBadRecord; the same holds for
// the icons of msgbox_icon_draw.
int prt_file_draw(const char* member, int x, int y, int base_color, int color1, int color2,
                  int color3);
// Draws message-box icon 1 to 4 ("MBICO000.PRT" to "MBICO003.PRT") at
// (x, y); another kind draws nothing and gives kSymbolOk.
int msgbox_icon_draw(int kind, int x, int y);

// Forgets the members that failed on the screen: its load reads them again.
void symbol_member_failures_clear(std::int32_t screen);
// The symbol members read so far freed.
void symbol_parts_reset();

#endif
