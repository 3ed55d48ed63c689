// history_export.h - exports of text messages and histories to the memory
// card, and the messages of file operations.
#ifndef QV_PARTS_HISTORY_EXPORT_H
#define QV_PARTS_HISTORY_EXPORT_H

// Shows the English or Japanese message of a drive operation result in a
// text box; code 2 names the file.
void show_file_op_message(int code, int mode, const char* file_name);

#endif
