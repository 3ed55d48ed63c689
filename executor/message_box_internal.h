// message_box_internal.h - the modal boxes with one OK button: the error box of
// errbox_lines (show_error_box and the shared record are declared in
// base/error_box.h), the background-task error box, the text box, and the
// "Screen is in preparation." check of the data input.
//
// A box is drawn centred over the running screen, saves what it covers and
// waits in a loop of its own for OK (a touch on the button or key 149); it
// closes on the first pass after the press with no further press. A pending
// screen change ends it at once without putting the screen back.
#ifndef QV_EXECUTOR_MESSAGE_BOX_INTERNAL_H
#define QV_EXECUTOR_MESSAGE_BOX_INTERNAL_H

#include <cstdint>

#include "base/executor_services.h"
#include "executor/popup_draw_internal.h"

struct QvFuncRow;

constexpr int kTextBoxLines = 14;
constexpr int kTextBoxLineSize = 37;  // 36 bytes and the terminator

// The text box's own lines.
struct TextBoxLines {
  std::int16_t count;
  char line[kTextBoxLines][kTextBoxLineSize];
};
extern TextBoxLines text_box_lines;

// The OK button shared by the boxes; each box places it before drawing.
extern PopupButton ok_button;

// 0 when the data of a field's reader row may be read (the screen is ready,
// or the reader needs no ready screen: only the readers through an indirect
// block do); 1 after showing "Screen is in preparation." while the ready bit
// of the screen shown reads 0.
int screen_ready_check(const QvFuncRow* reader);
// Shows text 2 x index + the CNC language (0 English, 1 Japanese) of the
// pairs.
void show_text_box_lang(const char* const* pairs, int index);
// Shows the error of the background task (its status and error words) and
// waits for OK.
void show_task_error_box(std::int32_t status, std::int32_t error1, std::int32_t error2);

// ---- behind the hook record ----
// Each answers the call of its name without the prefix (base/executor_services.h,
// base/console.h; the comments are there).
int exec_show_error_box();
void exec_show_text_box(const char* text, int language);

// No text box lines and the OK button at the origin.
void message_box_reset();

#endif
