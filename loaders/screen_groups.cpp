// screen_groups.cpp - reading "Screen.inf" into the screen-group rows.
//
// The member has two parts: first one block per group (group line, member
// count, member lines), then one extension line per group, each followed by
// the entry lines of its sub-screen lists. Every line is read with a bounded
// scan; a missing or incomplete line in a place where the format needs one
// makes the member unusable (result 1), except that extension lines may end
// early: the groups without one keep empty lists.
#include "loaders/screen_groups.h"

#include <cstring>

#include "base/alloc.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/text_conv.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "tovi.h"

namespace {

constexpr int kMemberFileNameSize = 16;  // member file names have at most 15 characters
constexpr const char* kNoSignal = "NULL";

using Line = char[kMemberLineSize];

bool next_line(Line& line) { return memfile_gets(line, kMemberLineSize) != nullptr; }

// The next line, or an empty line at the end of the member.
void next_line_or_empty(Line& line) {
  if (!next_line(line)) line[0] = '\0';
}

// A signal name with its bit: "NULL", a name that was not read (empty) or a
// name that resolves to nothing is kind 0 (no signal).
GroupSignal resolve_signal(const char* name, std::int16_t bit) {
  GroupSignal s{};
  s.bit = bit;
  if (name[0] != '\0' && std::strcmp(name, kNoSignal) != 0) {
    s.kind = resolve_byte_var(name, &s.location);
  }
  if (s.kind == kVarNone) s.location = SignalLocation{};
  return s;
}

// ---- first part ----
//
// Every line is read as its format reads it: a short line keeps the fields
// before the first one missing and the others stay empty (no signal, 0); a
// missing line reads as an empty one. Only a member screen that cannot be
// registered ends the reading.

// *refused is set when a number of the member is too wide for its field or
// a count is negative: the member fails (the power-on stops with its
// message) rather than read the number as 0 or the lines after it as empty.
void note_refused(const LineScan& scan, bool* refused) {
  if (scan.refused()) *refused = true;
}

// Group line "%s %s %hd %s": name, display signal, its bit, input focus word.
void read_group_line(ScreenGroup* g, bool* refused) {
  Line line;
  next_line_or_empty(line);
  LineScan scan(line);
  Line display = "";
  Line focus = "";
  std::int16_t bit = 0;
  scan.word(g->name, sizeof g->name);
  scan.word(display, sizeof display);
  scan.number_narrowed(&bit);
  scan.word(focus, sizeof focus);
  note_refused(scan, refused);
  g->display = resolve_signal(display, bit);
  // The operation loop sets the display bit while the group is shown.
  if (g->display.kind != kVarNone) {
    write_var_bit(g->display.kind, g->display.bit, kVarBitReset, &g->display.location);
  }
  g->focus_word = resolve_signal(focus, 0);
}

// Member line "%s %hd %hd": file name, exchangeable flag, a number not used.
// The name before its first "." is the screen; it is registered when new. A
// line without a name names no screen that could be registered: false.
bool read_member(ScreenGroupMember* m, bool* refused) {
  Line line;
  next_line_or_empty(line);
  LineScan scan(line);
  char name[kMemberFileNameSize];
  std::int16_t exchangeable = 0;
  if (!scan.word(name, sizeof name)) return false;
  scan.number_narrowed(&exchangeable);
  std::int16_t unused = 0;
  scan.number_narrowed(&unused);
  note_refused(scan, refused);
  char* dot = std::strchr(name, '.');
  if (dot != nullptr) *dot = '\0';
  std::int16_t index = scrn_name_index(name);
  if (index < 0) index = scrn_name_register(name);
  if (index < 0) return false;  // the name table is full
  m->configured = index;
  m->shown = index;
  m->flags = exchangeable != 0 ? kMemberExchangeable : 0;
  return true;
}

bool read_group(ScreenGroup* g, bool* refused) {
  read_group_line(g, refused);
  Line line;
  // The count is taken whole: one past the members a group holds (also one
  // past 16 bits) or a negative one is bad.
  std::int64_t wide = 0;
  next_line_or_empty(line);
  LineScan(line).number(&wide);
  if (wide > kScreenGroupMaxMembers || wide < 0) return false;
  const auto count = static_cast<std::int16_t>(wide);
  if (count > 0) {
    g->members = static_cast<ScreenGroupMember*>(
        checked_calloc(static_cast<std::size_t>(count), sizeof(ScreenGroupMember)));
  }
  g->member_count = count;
  for (int k = 0; k < count; ++k) {
    if (!read_member(&g->members[k], refused)) return false;
  }
  return true;
}

// ---- second part ----

struct ExtensionLine {
  char name[kScreenGroupNameSize] = "";
  Line ready = "";
  std::int16_t ready_bit = 0;
  std::int16_t counts[kSubScreenLists] = {};
  std::int16_t links[kCursorLinks] = {};
};

// "%s %s %hd", lists counts, five links; a negative count is refused. False
// when the line has no name (it then matches no group).
bool parse_extension(const char* line, int lists, ExtensionLine* e, bool* refused) {
  LineScan scan(line);
  if (!scan.word(e->name, sizeof e->name)) return false;
  scan.word(e->ready, sizeof e->ready);
  scan.number_narrowed(&e->ready_bit);
  for (int p = 0; p < lists; ++p) {
    scan.number_narrowed(&e->counts[p]);
    if (e->counts[p] < 0) {
      *refused = true;
      e->counts[p] = 0;
    }
  }
  for (std::int16_t& link : e->links) scan.number_narrowed(&link);
  note_refused(scan, refused);
  return true;
}

// Entry line "%s %hd %s %hd %s %hd" and five links: sub-screen name, three
// fields not used, ready signal, its bit, links.
void read_entry(SubScreenEntry* entry, bool* refused) {
  Line line;
  next_line_or_empty(line);
  LineScan scan(line);
  std::int16_t unused_number = 0;
  std::int16_t unused_bit = 0;
  Line ready = "";
  std::int16_t ready_bit = 0;
  scan.word(entry->name, sizeof entry->name);
  scan.number_narrowed(&unused_number);
  scan.word(nullptr, 0);
  scan.number_narrowed(&unused_bit);
  scan.word(ready, sizeof ready);
  scan.number_narrowed(&ready_bit);
  for (std::int16_t& link : entry->links) scan.number_narrowed(&link);
  note_refused(scan, refused);
  entry->ready = resolve_signal(ready, ready_bit);
}

void apply_extension(ScreenGroup* g, const ExtensionLine& e, bool* refused) {
  g->ready = resolve_signal(e.ready, e.ready_bit);
  std::memcpy(g->links, e.links, sizeof g->links);
  for (int p = 0; p < kSubScreenLists; ++p) {
    // A second line for the same group replaces its lists.
    if (g->sub[p] != nullptr) f_free(g->sub[p]);
    g->sub[p] = nullptr;
    g->sub_count[p] = e.counts[p];
    if (e.counts[p] == 0) continue;
    g->sub[p] = static_cast<SubScreenEntry*>(
        checked_calloc(static_cast<std::size_t>(e.counts[p]), sizeof(SubScreenEntry)));
    for (int k = 0; k < e.counts[p]; ++k) read_entry(&g->sub[p][k], refused);
  }
}

// Drops the entry lines that follow an extension line matching no group;
// false when the member ends first.
bool skip_entries(const ExtensionLine& e) {
  Line line;
  for (std::int16_t count : e.counts) {
    for (int k = 0; k < count; ++k) {
      if (!next_line(line)) return false;
    }
  }
  return true;
}

ScreenGroup* find_group_exact(const char* name) {
  for (int i = 0; i < screen_grp_cnt; ++i) {
    if (std::strcmp(screen_grp_tbl[i].name, name) == 0) return &screen_grp_tbl[i];
  }
  return nullptr;
}

// 0, or 1 for a member line that names no screen, a full name table, more
// members than a group holds, or a number refused.
std::int16_t read_member_data() {
  Line line;
  std::int16_t groups = 0;
  bool refused = false;
  // A missing or unreadable count gives no groups; a negative one or one
  // past 16 bits fails the member.
  if (next_line(line)) {
    LineScan scan(line);
    if (!scan.number_narrowed(&groups)) groups = 0;
    if (scan.refused() || groups < 0) return 1;
  }
  if (groups > 0) {
    screen_grp_tbl = static_cast<ScreenGroup*>(
        checked_calloc(static_cast<std::size_t>(groups), sizeof(ScreenGroup)));
    screen_grp_work = static_cast<GroupCursor*>(
        checked_calloc(static_cast<std::size_t>(groups), sizeof(GroupCursor)));
    for (int i = 0; i < groups; ++i) screen_grp_tbl[i].focus.loaded = 1;
  }
  screen_grp_cnt = groups;
  for (int i = 0; i < groups; ++i) {
    if (!read_group(&screen_grp_tbl[i], &refused) || refused) return 1;
  }
  const int lists = data_older_than(2, 7) != 0 ? kSubScreenListsBefore27 : kSubScreenLists;
  for (int i = 0; i < groups; ++i) {
    if (!next_line(line)) break;  // groups without an extension line keep empty lists
    ExtensionLine e;
    ScreenGroup* g = parse_extension(line, lists, &e, &refused) ? find_group_exact(e.name) : nullptr;
    if (g == nullptr) {
      if (!skip_entries(e)) break;
      continue;
    }
    apply_extension(g, e, &refused);
  }
  return refused ? 1 : 0;
}

}  // namespace

std::int16_t screen_inf_read() {
  screen_group_rows_reset();
  if (memfile_open("Screen.inf", "r") == 0) return 1;
  std::int16_t result = read_member_data();
  if (memfile_close() != 0) result = 1;
  return result;
}
