// history_internal.h - the history part: its display state, the texts of its
// "TMG" members and the commands that msghis and the property call give it.
#ifndef QV_PARTS_HISTORY_INTERNAL_H
#define QV_PARTS_HISTORY_INTERNAL_H

#include <cstdint>

#include "base/history_rows.h"
#include "parts/parts_qvfuncs.h"

// qv_AlarmLog (parts/parts_qvfuncs.h): the value source of "FH" fields, one
// refresh pass of the part; the empty text.

// Rows a history part shows at most, and characters of a cached row text.
constexpr int kHistRows = 32;
constexpr int kHistRowText = 128;
constexpr int kHistDurationText = 60;
// Bytes of a TMG member name.
constexpr int kTmgMemberSize = 14;

// States of a history part.
enum HistState : std::uint8_t {
  kHistPmcBits = 0,
  kHistPmcValues = 1,
  kHistAllEntries = 2,
  kHistActiveEntries = 3,
  kHistDetail = 4,
};

// Commands of a history part (its command byte).
enum HistCommand : std::int8_t {
  kHistCmdActive = 0,
  kHistCmdAll = 1,
  kHistCmdPmcBits = 2,
  kHistCmdPmcValues = 3,
  kHistCmdRedraw = 6,
  kHistCmdDetail = 21,
  kHistCmdPage = 22,
  kHistCmdRefresh = 99,
};

// The display state of a history part, kept in its list state row.
struct HistRunState {
  std::uint16_t first_row;     // index of the first shown row within the list
  std::int8_t saved_state;     // state to return to from the detail view
  std::uint16_t shown_total;   // rows of the whole list
  std::uint16_t detail_total;  // the detail's list total and position
  std::uint16_t detail_pos;
  std::uint8_t detail_shown;   // 1 while a detail text is shown
  std::uint8_t redraw_texts;   // 1: draw the rows again from the cache
  std::uint8_t row_color;      // text colour of the last drawn row
  std::uint8_t drawn;          // 1 once the part was drawn on this screen
  std::uint16_t row_numbers[kHistRows];
  char row_texts[kHistRows][kHistRowText + 1];
  char durations[kHistRows + 1][kHistDurationText + 1];
};

// The display state of a part, made on first use.
HistRunState* hist_state(HistPartRec* part);
// The log a part lists (0 to 3), or 4 for none (PMC-driven lists too).
int history_log_of_part(const HistPartRec* part);
// The numbering of the part's messages: 0 (numbers from 0, 0xFFFF none) or 1.
int history_part_numbering(const HistPartRec* part);
// Sets the command byte of every history part of link n to a full redraw.
void history_redraw_by_link(int n);
// Rows a part shows (its list area's row count, at most kHistRows).
int history_rows(const HistPartRec* part);

// "TMG%03d.txt" of the number, language-specific when asked; out holds 14
// bytes.
void tmg_member_name(char* out, int number, int multi_language);
// Finds the message's row in the member (at most lines lines) and copies at
// most n bytes of its text into out (n + 1 bytes); the row's colours go to
// the outputs. 1 when found, else 0 (out empty).
int tmg_text(char* out, int* color, int* back_color, int n, int message, const char* member,
             int lines, int numbering);

// A query text of the key-in line: the output file ("/F") and the period
// ("/T"); a side of the period that is not given is 0.
struct HistQuery {
  char name[258] = "";
  bool has_name = false;
  bool start_given = false;
  bool end_given = false;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};
// Reads a query text: 0; 3 for a text without "/F" or "/T", a period that
// no form reads or an invalid date; 18 for a bad file name.
int history_query_parse(const char* text, HistQuery* out);
// Limits a log to the entries that started within the period; neither side
// given: the whole log. The filter flags are kept.
void apply_time_filter(int log, const HistQuery& period);
// histOpButton: 0, 3 (no part on the link), 18 (bad name) or -1 (no memory).
int hist_op_button(int link, int type, int flag, const char* text);

// The lines and numbers being drawn cleared (history_part.cpp).
void history_part_reset();

// The texts of the last queries cleared (history_query.cpp).
void history_query_reset();

#endif
