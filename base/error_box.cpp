// error_box.cpp - filling the shared error text.
#include "base/error_box.h"

#include "base/executor_services.h"
#include "base/helpers.h"

// Copies message lines into one shared record, then shows it through the executor's hook.
ErrBoxLines errbox_lines = {};

int show_error_lines(const char* l1, const char* l2, const char* l3, const char* l4) {
  const char* const lines[kErrBoxLineCount] = {l1, l2, l3, l4};
  std::int16_t n = 0;
  while (n < kErrBoxLineCount && lines[n] != nullptr) {
    copy_text(errbox_lines.line[n], kErrBoxLineSize, lines[n]);
    ++n;
  }
  // Rows from n on keep an earlier error's text, so only count marks the current ones.
  errbox_lines.count = n;
  return show_error_box();
}

void error_box_reset() { errbox_lines = {}; }
