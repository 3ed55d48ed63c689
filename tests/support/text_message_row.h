// text_message_row.h - a text-message row over one message file, as the
// ".crt" loader leaves it: messages chosen by number among the first 10000
// rows of the file, no action or highlight call, nothing shown yet.
#ifndef QV_TESTS_SUPPORT_TEXT_MESSAGE_ROW_H
#define QV_TESTS_SUPPORT_TEXT_MESSAGE_ROW_H

#include <cstdint>
#include <cstring>

#include "base/text_message_rows.h"

inline void text_message_row(FtParamRow* ft, FtFileRow* file, const char* name,
                             std::int32_t number, std::int16_t width, std::int16_t height) {
  *file = FtFileRow{};
  std::strncpy(file->name, name, sizeof file->name - 1);
  file->shown = -1;
  *ft = FtParamRow{};
  ft->file = file;
  ft->line_count = 10000;
  ft->source_kind = 2;
  ft->values10[kFtConstantValue] = static_cast<std::int16_t>(number);
  ft->box_width = width;
  ft->box_height = height;
  ft->action_row = -1;
  ft->highlight_row = -1;
}

#endif  // QV_TESTS_SUPPORT_TEXT_MESSAGE_ROW_H
