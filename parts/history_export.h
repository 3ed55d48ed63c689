// history_export.h - exports of text messages and histories to the memory
// card, and the messages of file operations.
#ifndef QV_PARTS_HISTORY_EXPORT_H
#define QV_PARTS_HISTORY_EXPORT_H

#include <cstddef>

// Rows of the file-operation messages shown directly (not through a result
// code).
constexpr int kFileOpBadLink = 3;
constexpr int kFileOpBadName = 18;

// Shows the English or Japanese message of a drive operation result in a
// text box (nothing for 0 and -1); code 2 names the file. mode 1 (an
// import) shows the import's rows for codes 2 and 5.
void show_file_op_message(int code, int mode, const char* file_name);
// Rows of the file-operation messages.
constexpr int kFileOpRows = 19;

// Shows row 0 to 18 of the file-operation messages; "%s" in it takes the
// file name.
void show_file_op_row(int row, const char* file_name);
// The text of a row, English or (japanese 1) Japanese in Shift-JIS, as the
// box shows it before the file name is put in; null for another row.
const char* file_op_text(int row, int japanese);

// The text of one message log as a history export file, for the history
// part of link: its lines from the newest entry back to the oldest, with the
// texts of the part's TMG member. The text is owned by the caller (f_free);
// null when memory ran short.
char* history_export_text(int link, const struct HistPartRec* part, int log);

// str_msghis: writes the log of the history part of link into a file on the
// card in drive B:, "?" in the name replaced by the rotating number of the
// log: 0; 2 the file exists; 3 no part on the link; 4 write-protected; 5 the
// card is full; 120 an illegal name; a drive result; -1 no memory. Every
// result but 0 and -1 shows its message.
int history_export(int link, const char* name);

#endif
