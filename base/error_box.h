// error_box.h - the shared error text and the box that shows it.
//
// Every subsystem reports a run-time error the same way: it writes one to four
// short lines into errbox_lines and calls show_error_box. The executor owns
// the record and the box; the lower folders reach them through this header.
#ifndef QV_BASE_ERROR_BOX_H
#define QV_BASE_ERROR_BOX_H

#include <cstdint>

constexpr int kErrBoxLineCount = 4;
constexpr int kErrBoxLineSize = 27;  // 26 characters and the terminator

struct ErrBoxLines {
  std::int16_t count;  // lines in use, 1..4
  char line[kErrBoxLineCount][kErrBoxLineSize];
};

extern ErrBoxLines errbox_lines;

// Shows errbox_lines and waits for OK: 0; 1 at once, showing nothing, while an
// mruby script runs.
int show_error_box();
// Shows the error of the background task (its status and error words) and
// waits for OK.
void show_task_error_box(std::int32_t status, std::int32_t error1, std::int32_t error2);

// Fills errbox_lines with up to four lines, each cut to 26 characters (null
// entries end the list), and shows them: show_error_box's result.
int show_error_lines(const char* l1, const char* l2 = nullptr, const char* l3 = nullptr,
                     const char* l4 = nullptr);

#endif
