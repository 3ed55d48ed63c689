// group_run.cpp - the run of one screen group: serves a pending automatic
// screen change, settles the group to run (the base group under popups, the
// group to return to, the requested one), loads the ".def" member of every
// member screen, and runs the operation loop between the script handlers of
// the group's opening and closing.
#include "executor/fatal_internal.h"
#include "executor/group_run_internal.h"

#include <cinttypes>
#include <cstring>

#include "base/autochg.h"
#include "base/console.h"
#include "base/env_settings.h"
#include "base/executor_services.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/mdi_keys.h"
#include "base/screen_change_signals.h"
#include "base/signals.h"
#include "executor/autochg_requests_internal.h"
#include "executor/change_steps_internal.h"
#include "executor/crtconv_names_internal.h"
#include "executor/err_format_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_load_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables_internal.h"
#include "loaders/def_reader.h"

// ---- constants ----

// Result of the request steps: the target is no main screen.
constexpr std::int16_t kNotMainScreen = -2;

// ---- exported words ----

char autochg_target[kBaseGroupNameSize] = {};
char grp_request_name[kBaseGroupNameSize] = {};
std::uint8_t autochg_done = 0;
std::uint8_t popup_return = 0;
std::uint8_t grp_change_flag = 0;
std::int32_t autochg_applied = 0;

// ---- local helpers ----

namespace {

void dump_buffer(int number, const char* buffer) {
  const auto* b = reinterpret_cast<const unsigned char*>(buffer);
  err_printf("[%03d] %lx (%02x)(%02x)(%02x)(%02x)(%02x)\n", number,
             static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(buffer)), b[0], b[1], b[2],
             b[3], b[4]);
}

void dump_pointer(int number, const void* p) {
  err_printf("[%03d] %lx\n", number, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)));
}

// The names and pointers of the group bookkeeping after a group was found
// without members.
void group_state_dump(const char* name) {
  const char* buffers[] = {base_grp_name,         grp_request_name, popup_levels[0].name,
                           popup_levels[1].name,  popup_levels[2].name, ent_CRT,
                           prev_CRT_name,         next_CRT,         autochg_target};
  int number = 1;
  for (const char* buffer : buffers) dump_buffer(number++, buffer);
  dump_pointer(11, func_top);
  dump_pointer(12, name);
  dump_pointer(13, pre_CRT);
  err_printf("[021] %d\n", PopUpCntr);
}

// Serves an automatic-change request of the PMC. true with *code when the run
// ends here; false when the group is run (a refused or non-main target).
bool autochg_request_serve(std::int16_t* code) {
  autochg_req.autochg_flags &= static_cast<std::uint8_t>(~kAutoChgByFunction);
  pmc_bit_clear(&autochg_sig[kAutoChgReady]);
  std::uint16_t number = 0;
  autochg_read_screen_no(&number, &autochg_req);
  if (autochg_key_mode_signal() != 0) {
    std::int16_t key = cnc_key_code(number);
    if (cnc_key_ends_popups(key, kCncKeyRange) == 0) {
      pmc_bit_set(&autochg_sig[kAutoChgReady]);
      key = 0;
    }
    autochg_ack_toggle();
    if (key == 0) return false;
    scrn_grp_dyn_clear();
    *code = key;
    return true;
  }
  std::int16_t result = 0;
  const std::int32_t n = autochg_target_resolve(base_grp_name, 0);
  if (n > 0 && popup_open_decide(base_grp_name, autochg_target, &popup_target) == 0 &&
      popup_target == 0) {
    if (main_screen_check(autochg_target, 0) < 0) {
      result = kNotMainScreen;
    } else {
      result = static_cast<std::int16_t>(autochg_validate(&autochg_req, 0, 0));
      if (result == 0) {
        result = static_cast<std::int16_t>(autochg_apply());
        autochg_applied = 1;
      }
    }
  }
  if (result == 0) {
    autochg_done = 1;
    return_pending = 0;
  }
  if (result == kNotMainScreen) return false;
  scrn_grp_dyn_clear();
  *code = result;
  return true;
}

// Settles the group to run after a return with no destination, or takes the
// group as the new base. A run reverts the group's members at most once:
// `reverted` tells that the run has already done it, so that an exchange
// kept over this entry is not undone by a second revert.
void group_name_settle(char* name, bool reverted) {
  if (return_pending != 0) {
    int kind = -1;
    if (name[0] != '\0' && autochg_kind(name) != kAutoChgPopup) kind = autochg_kind(name);
    if (kind != kAutoChgMain) {
      if (base_grp_name[0] == '\0') copy_text(base_grp_name, sizeof base_grp_name, startup_name);
      copy_text(name, kBaseGroupNameSize, base_grp_name);
    } else {
      if (!reverted) scrn_grp_members_revert(name);
      copy_text(base_grp_name, sizeof base_grp_name, name);
    }
    return_pending = 0;
  } else if (grp_change_flag == 0) {
    if (!reverted && popup_closed_get() == 0) scrn_grp_members_revert(name);
    copy_text(base_grp_name, sizeof base_grp_name, name);
  }
}

// Loads the ".def" member of every member screen and answers the positions
// of the automatic-change request: 0, or -1 after printing the failure.
int group_defs_load(const char* name, int count) {
  const DesignName group(name);
  for (int i = 0; i < count; ++i) {
    const std::int16_t index = scrn_grp_member(name, i);
    const char* screen = scrn_name_at(index);
    if (screen == nullptr) {
      exec_err_print("Illeagal form name\n");
      err_printf(i == 0 ? "\nWindows name(Main:%s)\n" : "\nWindows name(Sub:%s)\n", group.text);
      return -1;
    }
    autochg_response_set(screen, i, &autochg_req);
    op_scrn = index;
    char member[kMemberNameSize];
    member_file_name(member, screen, kDefMemberExt);
    if (intdefmk(member) != 0) {
      const DesignName design(screen);
      err_printf(i == 0 ? "Windows name(Main:%s)\n" : "Windows name(Sub:%s)\n", design.text);
      exec_err_print("intdefmk error\n");
      return -1;
    }
  }
  for (int i = count; i < kAutoChgPositions; ++i) autochg_response_set(nullptr, i, &autochg_req);
  return 0;
}

void group_not_found(const char* name) {
  const DesignName group(name);
  exec_err_print("Base screen name not found(");
  exec_err_print(name);
  if (group.found) {
    err_printf(").Windows name(Main:%s)\n", group.text);
  } else {
    err_printf(").Internal name(Main:%s)\n", name);
  }
  exec_err_print("\n");
  group_state_dump(name);
}

// The words of the group now shown in scrn_param_block: those of the
// request of "swscreen" that brought it, else its CNC screen number alone.
void scrn_param_current_set(bool by_function, std::int16_t cnc_number) {
  if (by_function) {
    std::memcpy(&scrn_param_block[kScrnParamCurrent], &scrn_param_block[0],
                sizeof(std::int16_t) * kScrnParamCurrent);
    return;
  }
  scrn_param_block[kScrnParamCurrent] = cnc_number < 0 ? 0 : cnc_number;
  for (int i = kScrnParamCurrent + 1; i < kScrnParamWords; ++i) scrn_param_block[i] = 0;
}

}  // namespace

// ---- public functions ----

std::int16_t cnc_key_code(std::int32_t number) {
  const int low = number & 0xFF;
  const int high = number >> 8;
  if (low >= kFunctionKeyFirst && low <= kFunctionKeyLast) {
    return static_cast<std::int16_t>(0xFF00 | low);
  }
  return static_cast<std::int16_t>(((high << 8) & 0xFF00) + kFunctionKeyFirst + low);
}

std::int32_t autochg_target_resolve(const char* group, int show) {
  const std::int32_t n = autochg_resolve(group, &autochg_req, show);
  if ((static_cast<std::uint32_t>(n) & kAutoChgUnknown) == 0) {
    copy_text(autochg_target, sizeof autochg_target, autochg_req.names[0]);
  }
  return n;
}

std::int16_t scrn_change(char* name) {
  popup_target = 0;
  keyin_unlinked = 0;
  focus_flags &= kFocusKeptAtGroupStart;
  focus_request.value = 0;

  const bool by_function =
      autochg_done != 0 && (autochg_req.autochg_flags & kAutoChgByFunction) != 0;
  bool reverted = false;
  if (autochg_done != 0) {
    autochg_done = 0;
    copy_text(base_grp_name, sizeof base_grp_name, name);
    if ((autochg_req.autochg_flags & kAutoChgByFunction) == 0) autochg_ack_toggle();
    if (popup_closed_get() == 0) {
      scrn_grp_members_revert(name);
      reverted = true;
    }
  } else if (popup_return != 0) {
    copy_text(base_grp_name, sizeof base_grp_name, name);
    scrn_grp_members_revert(name);
    reverted = true;
    popup_return = 0;
  } else if (popup_closed_get() == 0 && autochg_req_signal() != autochg_ack_signal()) {
    std::int16_t code = 0;
    if (autochg_request_serve(&code)) return code;
  }
  group_name_settle(name, reverted);
  grp_change_flag = 0;

  const std::int16_t cnc_number = autochg_cnc_number(name);
  scrn_param_current_set(by_function, cnc_number);
  handlers_fire(kHandlersGroupOpen, cnc_number);
  const std::int16_t count = scrn_grp_member_count(name);
  if (count == 0) {
    group_not_found(name);
    return -1;
  }
  if (group_defs_load(name, count) != 0) return -1;
  const std::int16_t exit_code = intfunc(name);
  handlers_fire(kHandlersGroupClose, cnc_number);
  if (exit_code == -1) {
    const DesignName group(name);
    if (group.found) {
      err_printf("Windows name(Main:%s)\n", group.text);
    } else {
      err_printf("Internal name(Main:%s)\n", name);
    }
    exec_err_print("intfunc error\n");
  }
  return exit_code;
}

void group_run_reset() {
  autochg_target[0] = '\0';
  grp_request_name[0] = '\0';
  autochg_done = 0;
  popup_return = 0;
  grp_change_flag = 0;
  autochg_applied = 0;
}
