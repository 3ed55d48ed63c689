// name_refs.cpp - the power-on check of the group and screen names that the
// screen data refers to: screen-call switches, "AUTOCHG.TXT" rows and the
// sub-screen lists of "Screen.inf". The runtime meets such a name only when
// the operator or the PMC asks for it; the check writes a note for the host
// on each name no table holds, so that a check of new screen data finds it
// at power-on. Nothing else changes.
#include <cstring>
#include <string>
#include <vector>

#include "base/data_notes.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/screen_group_rows.h"
#include "base/screen_index.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"
#include "executor/name_refs_internal.h"
#include "executor/screen_load_internal.h"
#include "loaders/def_reader.h"

namespace {

constexpr char kScreenInfMember[] = "Screen.inf";
constexpr char kAutoChgMember[] = "AUTOCHG.TXT";
// Words before the switch type: "K1 kind", and "Kx slot bit" before those.
constexpr int kSwitchTypeWord = 2;
constexpr int kConditionWords = 3;

// A screen a switch, row or list entry names, with where it is named.
struct ScreenRef {
  std::string member;
  int line = 0;
  std::string what;
  std::string name;
};

bool names_group(int type) {
  return type == kTswScreenCall || type == kTswScreenOutput || type == kTswKeyInScreen14 ||
         type == kTswKeyInScreen15;
}

const char* switch_kind(int type) {
  switch (type) {
    case kTswScreenCall:
      return "screen call (type 5)";
    case kTswScreenOutput:
      return "screen call with output (type 12)";
    case kTswScreenCall7:
      return "sub-screen exchange (type 7)";
    default:
      return "key-in switch with a screen (type 14 or 15)";
  }
}

void note_group(const char* member, int line, const char* what, const char* name) {
  data_note("%s line %d: the %s names the group %s, which \"Screen.inf\" does not hold", member,
            line, what, name);
}

// True when the screen has its ".def" member (a screen without one cannot
// open). Channel 0 must be free.
bool screen_has_def(const std::string& screen) {
  char member[kMemberNameSize];
  member_file_name(member, screen.c_str(), kDefMemberExt);
  if (memfile_open(member, "r") == 0) return false;
  memfile_close();
  return true;
}

// The switch records of one ".def" member: a group name is checked at once,
// a screen name is kept for later (its member is looked up on the channel
// this scan holds).
void def_switches_check(const char* screen, std::vector<ScreenRef>* screens) {
  char member[kMemberNameSize];
  member_file_name(member, screen, kDefMemberExt);
  if (memfile_open(member, "r") == 0) return;
  char line[kDefLineSize];
  int line_no = 0;
  // The switches past the count of line 2 are not read: only those the
  // reader stores are checked.
  DefSwitchLines switches;
  while (memfile_gets(line, sizeof line) != nullptr) {
    if (++line_no <= 2) {
      if (line_no == 2) switches.announced = def_announced_switches(line);
      continue;
    }
    if (!def_switch_taken(&switches, line)) continue;
    LineScan scan(line);
    const int skipped = line[1] == 'x' ? kConditionWords + kSwitchTypeWord : kSwitchTypeWord;
    for (int i = 0; i < skipped; ++i) scan.word(nullptr, 0);
    int type = 0;
    char name[kTswScreenNameSize] = {};
    if (!scan.number_narrowed(&type) || !scan.word(name, sizeof name)) continue;
    if (names_group(type)) {
      if (scrn_grp_of(name) == nullptr) note_group(member, line_no, switch_kind(type), name);
    } else if (type == kTswScreenCall7) {
      screens->push_back({member, line_no, switch_kind(type), name});
    }
  }
  memfile_close();
}

// The line of "Screen.inf" after its first `from` lines whose first word is
// the name; 0 when none.
int screen_inf_line(const char* name, int from) {
  if (memfile_open(kScreenInfMember, "r") == 0) return 0;
  char line[kDefLineSize];
  int line_no = 0;
  int found = 0;
  while (found == 0 && memfile_gets(line, sizeof line) != nullptr) {
    if (++line_no <= from) continue;
    LineScan scan(line);
    char word[kSubScreenNameSize] = {};
    if (scan.word(word, sizeof word) && std::strcmp(word, name) == 0) found = line_no;
  }
  memfile_close();
  return found;
}

}  // namespace

std::int32_t QvNameRefsCheck = 0;

void screen_name_refs_check() {
  std::vector<ScreenRef> screens;
  // Every screen the name table holds (the member screens of the groups)
  // and every sub-screen of a list.
  std::vector<std::string> scanned;
  auto scan_screen = [&](const char* screen) {
    if (screen == nullptr || screen[0] == '\0') return;
    for (const std::string& s : scanned) {
      if (s == screen) return;
    }
    scanned.emplace_back(screen);
    def_switches_check(screen, &screens);
  };
  for (int i = 0; scrn_name_at(i) != nullptr; ++i) scan_screen(scrn_name_at(i));
  // Part one of "Screen.inf": a group line, its count and its members each.
  int part_one_lines = 1;
  for (int g = 0; g < screen_grp_cnt; ++g) {
    const ScreenGroup& group = screen_grp_tbl[g];
    part_one_lines += 2 + group.member_count;
    for (int list = 0; list < kSubScreenLists; ++list) {
      for (int e = 0; e < group.sub_count[list] && group.sub[list] != nullptr; ++e) {
        const char* name = group.sub[list][e].name;
        scan_screen(name);
        screens.push_back({kScreenInfMember, 0, "sub-screen list entry", name});
      }
    }
  }
  for (int r = 0; r < autochg_cnt && autochg_tbl != nullptr; ++r) {
    const AutoChgRow& row = autochg_tbl[r];
    if (row.kind == kAutoChgSub) {
      screens.push_back({kAutoChgMember, r + 2, "sub-screen row", row.name});
    } else if (scrn_grp_of(row.name) == nullptr) {
      note_group(kAutoChgMember, r + 2, row.kind == kAutoChgPopup ? "popup row" : "main row",
                 row.name);
    }
  }
  for (const ScreenRef& ref : screens) {
    if (screen_has_def(ref.name)) continue;
    const int line = ref.line != 0 ? ref.line : screen_inf_line(ref.name.c_str(), part_one_lines);
    data_note(
        "%s line %d: the %s names the screen %s, whose member \"%s%s\" is not in the screen "
        "data",
        ref.member.c_str(), line, ref.what.c_str(), ref.name.c_str(), ref.name.c_str(),
        kDefMemberExt);
  }
}
