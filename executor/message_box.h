// message_box.h - the modal boxes with one OK button: the error box of
// errbox_lines (show_error_box and the shared record are declared in
// base/error_box.h), the background-task error box, the text box, and the
// "Screen is in preparation." check of the data input.
#ifndef QV_EXECUTOR_MESSAGE_BOX_H
#define QV_EXECUTOR_MESSAGE_BOX_H

#include <cstdint>

// Shows text 2 x index + the CNC language (0 English, 1 Japanese) of the
// pairs.
void show_text_box_lang(const char* const* pairs, int index);

#endif
