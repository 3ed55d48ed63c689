// screen_loop_internal.h - the operation loop of a screen group: the words it
// shares with the popups and the focus code, and the state of one run that
// its pass and its switch dispatch share.
#ifndef QV_EXECUTOR_SCREEN_LOOP_INTERNAL_H
#define QV_EXECUTOR_SCREEN_LOOP_INTERNAL_H

#include <cstdint>

#include "base/loop_records.h"
#include "executor/screen_tables_internal.h"

// Runs one screen group from its set-up to its exit: the screen exit code
// (-1 when the set-up or a screen load failed); func_top names the next group
// for an ordinary change, null for the same group.
std::int16_t intfunc(const char* name);

// An answered script message box: its answer (the record's last byte)
// becomes the script variable 990000008 and that byte zero again, its mruby
// script (number 1000 or more) runs, and then the box is closed. False when
// no box was answered.
bool msgbox_answer_take();

// The background-task error box was shown once; reset when a screen is
// left.
extern std::uint8_t task_error_shown;

// Tags of the pass's touch, cleared at the start of each pass.
enum PassTag : std::uint8_t {
  kTagPanel = 0x01,       // the touch came from the panel
  kTagPressKey = 0x02,    // from the press key
  kTagFocusOnly = 0x04,   // the touch only moves the focus
  kTagStartInput = 0x08,  // start an input on the focused switch
  kTagLeaveList = 0x10,   // leave list-box key mode
  kTagListChoice = 0x20,
  kTagReentry = 0x40,  // the focus goes back on the noted input switch
};

// A momentary switch whose bit is still set; the run's exit resets it.
struct MomentaryRelease {
  std::int32_t flag;
  std::int32_t screen;
  std::int32_t index;
};

// One run of the loop.
struct LoopRun {
  const char* group;
  std::int16_t exit;
  int count;             // member count
  int member_pos;        // the member position the pass operates
  std::int32_t member;   // its screen
  std::int16_t held;     // key code of the pressed switch awaiting release; 0 none
  std::int16_t reentry;  // focus re-entry answer, used once
  std::uint8_t subscrn_flags;
  std::int32_t subscrn_old;  // the screen to leave at the release
  // List-box key mode: the list box that holds the focus takes the list keys.
  bool listbox_mode;
  int list_button;  // element index + 1 of the scroll button drawn pressed; 0 none
  // The pass.
  bool touch;
  std::uint8_t tags;  // PassTag
  std::int16_t list_key;  // the list key the touch carries in list-box key mode
  bool list_changed;      // the list box moved or changed its selection
  std::int16_t key;  // key or switch code of the pass
  bool ends;         // the run ends with this pass (func_top names the next group)
  bool action_done;
  std::uint8_t action_type;
  MomentaryRelease momentary;
};

// The name of the group a switch or the loop asked for (func_top points at
// it).
extern char grp_request[kGroupNameSize];

// The three handlers of a pass, which the dispatch on the level above defines
// and executor_hooks_install puts here. touch answers false when no switch
// lies under the touch (the pass then skips the key-code dispatch); key_code
// false when the pass ends there (and with it the run when the action set
// ends). Without them a touch finds no switch and a key code or a release does
// nothing.
struct LoopDispatch {
  bool (*touch)(LoopRun& run);
  void (*release)(LoopRun& run);
  bool (*key_code)(LoopRun& run);
};
extern LoopDispatch loop_dispatch;

// Ends the list-box key mode, and with it the row cursor of the list box.
void listbox_mode_end(LoopRun& run);
// Makes member position p the operated screen with its lists.
void loop_member_select(LoopRun& run, int p);

// text_read_window is declared in base/loop_records.h.

// No task error shown, no group requested and the handlers of a pass
// without the dispatch.
void screen_loop_reset();

#endif
