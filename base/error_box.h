// error_box.h - the shared error text and the box that shows it.
//
// Every subsystem reports a run-time error the same way: it writes one to four
// short lines into errbox_lines and calls show_error_box. The record lives
// here; the executor owns the box (base/executor_services.h).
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

// The box itself (show_error_box) is declared in base/executor_services.h.

// Fills errbox_lines with up to four lines, each cut to 26 characters (null
// entries end the list), and shows them: show_error_box's result.
int show_error_lines(const char* l1, const char* l2 = nullptr, const char* l3 = nullptr,
                     const char* l4 = nullptr);

// No error box lines kept.
void error_box_reset();

#endif
