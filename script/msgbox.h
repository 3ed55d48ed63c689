// msgbox.h - the script message box record, laid out by a script and drawn
// by the screen loop.
#ifndef QV_SCRIPT_MSGBOX_H
#define QV_SCRIPT_MSGBOX_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// States of ScriptMsgBox::state.
enum ScriptMsgBoxState : std::uint8_t {
  kMsgBoxNone = 0,
  kMsgBoxToOpen = 1,    // the screen loop opens the box's popup screen
  kMsgBoxShown = 2,     // shown and waiting for the answer
  kMsgBoxAnswered = 3,  // answered; a script of 1000 or more is resumed, then 0
};

// The script message box (414 bytes).
struct ScriptMsgBox {
  std::uint8_t spare_head[4];  // zero
  std::int16_t text_len[6];  // characters of the title and the five lines
  char text[6][64];          // title, then the lines; at most 63 characters each
  std::int16_t script;       // mruby script number handed over, else 0
  char screen[8];            // "M00" to "M11", the popup screen of the box
  std::uint8_t box;          // 0 to 11
  std::uint8_t state;        // ScriptMsgBoxState
  std::uint8_t icon;         // 0 to 4
  // Zero, but from the operator's answer until the screen loop takes it:
  // the index of the return switch touched.
  std::uint8_t spare;
};
static_assert(sizeof(ScriptMsgBox) == 414);
static_assert(offsetof(ScriptMsgBox, text_len) == 4);
static_assert(offsetof(ScriptMsgBox, text) == 16);
static_assert(offsetof(ScriptMsgBox, script) == 400);
static_assert(offsetof(ScriptMsgBox, screen) == 402);
static_assert(offsetof(ScriptMsgBox, box) == 410);
static_assert(offsetof(ScriptMsgBox, state) == 411);
static_assert(offsetof(ScriptMsgBox, icon) == 412);

// Allocated by the power-on sequence; null before.
extern "C" QV_EXPORT ScriptMsgBox* gpmsgbox;

// 1 while a box is being laid out.
extern "C" QV_EXPORT std::uint8_t MsgBoxUnderSetting;

// Lays the box out for a script: the layout of the box type (0 to 5; others
// count as 0) that fits the title and the message, the icon (0 to 4), and a
// script number of 1000 to 32767 run after the answer (another number runs
// none). The answer variable goes to 0. 0, or -1 while a box is still
// pending or being laid out.
int msgbox_layout(const char* message, int type, const char* title, int icon, int script);

// Stores the answer of the script message box (the script variable that
// scripts read after the box).
void msgbox_answer_set(std::int32_t answer);

// The script message box record freed.
void msgbox_reset();

#endif
