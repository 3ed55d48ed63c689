// autochg_requests.cpp - automatic screen-change requests: the requested CNC
// screen numbers turned into the group and sub-screens to show, their checks
// against the screen groups, the exchange of the sub-screens a request names,
// and the tests that decide whether a CNC function key may end the screens.
#include "executor/autochg_requests_internal.h"
#include "executor/fatal_internal.h"

#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "base/console.h"
#include "base/error_box.h"
#include "base/helpers.h"
#include "base/mdi_keys.h"
#include "base/screen_change_signals.h"
#include "base/screen_group_rows.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "executor/crtconv_names_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_leave_internal.h"
#include "executor/screen_tables_internal.h"
#include "tovi.h"

// ---- constants ----

// Bits of autochg_flags that make the main position follow the group:
// the eleven-number mode and a request of the QV function "swscreen".
constexpr std::uint8_t kAutoChgGroupModes = kAutoChgElevenNumbers | kAutoChgByFunction;
// In those modes a requested number above this counts as none.
constexpr std::uint16_t kAutoChgNumberMax = 65500;
// Bit of the software information byte: the CNC function keys are always
// taken.
constexpr std::uint8_t kSoftwareKeysTaken = 0x20;
// Offset of the CNC status word that holds the function keys off, and the
// size of the status record.
constexpr int kCncStatusBlockingAt = 16;
constexpr int kCncStatusSize = 18;
// Room for a "(No.%05d)" line.
constexpr std::size_t kNumberLineSize = 16;

// ---- local helpers ----

namespace {

bool group_mode(const AutoChgRequest* request) {
  return (request->autochg_flags & kAutoChgGroupModes) != 0;
}

bool same_group(const char* a, const char* b) {
  return text_equal_nocase(a, b, kScreenGroupNameSize);
}

// The member count of a group, kept to the positions of a request (the main
// position always counts).
int request_positions(const char* group) {
  const int n = scrn_grp_member_count(group);
  if (n < 1) return 1;
  return n > kAutoChgPositions ? kAutoChgPositions : n;
}

void number_line(char* out, unsigned number) {
  std::snprintf(out, kNumberLineSize, "(No.%05u)", number);
}

// The window name of a screen as the boxes show it, cut to a box line.
void design_line(char* out, std::size_t size, const char* screen) {
  const DesignName design(screen);
  if (design.found) {
    copy_text(out, size, design.text);
  } else {
    std::snprintf(out, size, "Internal name:%s", screen);
  }
}

// An unknown requested number: the PMC sees the request finished.
void unknown_number(unsigned number, const char* first, const char* second, int show) {
  pmc_bit_set(&autochg_sig[kAutoChgReady]);
  if (show == 0) return;
  char line[kNumberLineSize];
  number_line(line, number);
  show_error_lines(first, second, line);
}

// The index of a screen, registered when it is new; -1 after printing that
// the name table is full.
std::int16_t screen_index_or_register(const char* name) {
  std::int16_t index = scrn_name_index(name);
  if (index < 0) index = scrn_name_register(name);
  if (index < 0) exec_err_print("too many screen number\n");
  return index;
}

// The screens a request would show at positions 1 to n - 1 (the shown one
// where it names none): 0, -1 when the name table is full, -2 when a name is
// no sub-screen of its position.
int request_screens(AutoChgRequest* request, const ScreenGroup& group, int n, int drop_shown,
                    int show, std::int16_t* screens) {
  const ScreenGroupMember* members = group.members;
  const std::int16_t row = static_cast<std::int16_t>(&group - screen_grp_tbl);
  for (int i = 1; i < n; ++i) {
    screens[i] = members[i].shown;
    char* name = request->names[i];
    if (name[0] == '\0') continue;
    const std::int16_t index = screen_index_or_register(name);
    if (index < 0) return -1;
    if (subscrn_entry_index(name, row, i - 1) < 0) {
      if (show != 0) {
        char line[kNumberLineSize];
        number_line(line, request->requested[i]);
        show_error_lines("This subscreen doesn't", "belong to the subscreen",
                         "configuration group.", line);
      }
      return -2;
    }
    screens[i] = index;
    if (drop_shown == 1 && scrn_grp_member_pos(group.name, i + 1, index) == i) {
      request->requested[i] = 0;
      name[0] = '\0';
    }
  }
  return 0;
}

// -2 when two positions would show the same screen (each such screen
// reported once), else 0.
int request_duplicates(const AutoChgRequest* request, int n, std::int16_t* screens, int show) {
  int result = 0;
  for (int i = 1; i < n; ++i) {
    if (screens[i] < 0) continue;
    for (int j = i + 1; j < n; ++j) {
      if (screens[j] != screens[i]) continue;
      result = -2;
      if (show != 0) {
        char third[kErrBoxLineSize];
        const unsigned number =
            request->requested[i] != 0 ? request->requested[i] : request->requested[j];
        if (number != 0) {
          number_line(third, number);
        } else {
          const char* name = scrn_name_at(screens[i]);
          design_line(third, sizeof third, name != nullptr ? name : "");
        }
        show_error_lines("Auto change number Error.", "same screens.(In command)", third);
      }
      screens[j] = -1;
    }
  }
  return result;
}

}  // namespace

// ---- public functions ----

std::int32_t autochg_resolve(const char* current, AutoChgRequest* request, int show) {
  const bool modes = group_mode(request);
  std::uint32_t result = 0;
  bool main_unchanged = false;
  int n = 1;
  for (int i = 0; i < n; ++i) {
    std::uint16_t number = request->requested[i];
    if (modes && number > kAutoChgNumberMax) number = 0;
    char* name = request->names[i];
    if (number != 0) {
      const AutoChgRow* row = autochg_row_of_number(number);
      if (row == nullptr) {
        unknown_number(number, "Auto change QV screen", "number not found.", show);
        return static_cast<std::int32_t>(kAutoChgUnknown);
      }
      copy_text(name, kAutoChgNameSize, row->name);
      if (i == 0 && modes) {
        n = request_positions(name);
        main_unchanged = same_group(name, current);
      }
      result |= 1u << i;
    } else if (i > 0) {
      name[0] = '\0';
    } else if (modes) {
      copy_text(name, kAutoChgNameSize, current);
      n = request_positions(current);
    }
  }
  for (int i = n; i < kAutoChgPositions; ++i) {
    request->requested[i] = 0;
    request->names[i][0] = '\0';
  }
  if (result != 1u && main_unchanged) result &= ~1u;
  return static_cast<std::int32_t>(result);
}

int autochg_resolve_one(std::uint16_t number, AutoChgRequest* request, int show) {
  const AutoChgRow* row = autochg_row_of_number(number);
  if (row == nullptr) {
    unknown_number(number, "Auto change screen number", "not found.", show);
    return 0;
  }
  copy_text(request->names[0], kAutoChgNameSize, row->name);
  request->response[0] = static_cast<std::int16_t>(number);
  for (int i = 1; i < kAutoChgPositions; ++i) request->names[i][0] = '\0';
  return 1;
}

int autochg_validate(AutoChgRequest* request, int drop_shown, int show) {
  func_top = request->names[0];
  std::int16_t row = 0;
  if (scrn_grp_members(request->names[0], &row) == nullptr) return 0;
  const ScreenGroup& group = screen_grp_tbl[row];
  const int n = request_positions(group.name);
  std::int16_t screens[kAutoChgPositions] = {};
  const int r = request_screens(request, group, n, drop_shown, show, screens);
  if (r != 0) return r;
  return request_duplicates(request, n, screens, show);
}

int autochg_members_apply(AutoChgRequest* request, int keep_off) {
  func_top = request->names[0];
  std::int16_t row = 0;
  ScreenGroupMember* members = scrn_grp_members(request->names[0], &row);
  if (members == nullptr) return 0;
  const int n = request_positions(request->names[0]);
  for (int p = 1; p < n; ++p) {
    const char* name = request->names[p];
    if (name[0] == '\0') continue;
    const std::int16_t index = screen_index_or_register(name);
    if (index < 0) return -1;
    scrn_grp_member_exchange(request->names[0], members[p].shown, index, keep_off);
  }
  return 0;
}

int main_screen_check(const char* screen, int show) {
  const int kind = autochg_kind(screen);
  int result = kind;
  if (kind != kAutoChgMain && kind != kAutoChgPopup) result = kind < 0 ? -1 : -2;
  if (result < 0 && show != 0) {
    char third[kErrBoxLineSize];
    design_line(third, sizeof third, screen);
    show_error_lines("This screen is not main", "screen.", third);
  }
  return result;
}

int cnc_key_ends_popups(std::int16_t code, int range) {
  const int low = code & 0xFF;
  if (low < kFunctionKeyFirst || low > kFunctionKeyLast + range) return 0;
  popups_exit(0);
  return 1;
}

int softkey_cnc_blocked() {
  if (software_info != nullptr && (*software_info & kSoftwareKeysTaken) != 0) return 0;
  std::uint8_t status[kCncStatusSize] = {};
  if (f_cnc_statinfo(status) != 0) return 0;
  return le_i16(status + kCncStatusBlockingAt) != 0 ? 1 : 0;
}
