// history_query.cpp - history queries: msghis (texts of a log or history
// part, and the commands toggle view, select line, page), the history kind
// of the property call, and histOpButton, which limits a log to a period
// typed into the key-in line and asks the task that owns the logs to write
// the log to a file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/date_texts.h"
#include "base/error_box.h"
#include "base/executor_services.h"
#include "base/keyin_records.h"
#include "base/line_scan.h"
#include "base/linklist.h"
#include "base/mlt_lang.h"
#include "base/numbers.h"
#include "base/sram.h"
#include "datafunc/reader_frame.h"
#include "parts/history_export.h"
#include "parts/history_internal.h"
#include "parts/message_log.h"
#include "parts/parts_qvfuncs.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

// Answers queries about message logs and turns an operator's typed line into a filter or an output
// request. Text queries format into a shared buffer, while the commands only leave a code and
// parameters in the part's record. A typed line is parsed into a HistQuery, which then narrows the
// index range kept in the log's LogBlockMg row and travels with the request put on LinkList. Log
// indexes run from 0 here, callers count from 1, and 4 means no log.
constexpr int kNoLog = 4;
constexpr int kQueryMax = 300;
constexpr int kQueryNameMax = 256;
constexpr int kQueryOk = 0;
constexpr int kQueryBad = 3;
constexpr int kQueryBadName = 18;
constexpr int kTypeFilterOnly = 7;
constexpr int kTypeDeviceParam = 4;
constexpr std::size_t kTimeTextSize = 129;

// Every formatted msghis text lives here, so a returned pointer shows the newest text after the
// next query. A caller that needs two texts must copy the first.
char msghis_text[kTimeTextSize];

void fail_box(std::int32_t log, std::int32_t kind, std::int32_t link, const char* l2,
              const char* l3, int task) {
  // A nonzero task gets no box on the screen: only a return code of 0 is stored and the texts are
  // dropped.
  if (task != 0) {
    qvfunc_store_rc(0);
    return;
  }
  char l1[kErrBoxLineSize];
  std::snprintf(l1, sizeof l1, "msghis[%d_%d_%d]", static_cast<int>(log),
                static_cast<int>(kind), static_cast<int>(link));
  show_error_lines(l1, l2, l3);
}

QvResult text_result(const char* text) {
  QvResult r;
  r.text = text;
  return r;
}

QvResult value_result(std::int64_t v) {
  QvResult r;
  r.value = v;
  r.text = "";
  return r;
}

// The log a query names: 1 to 4 the log (none when it is not used), 0 the
// log of the part on the link.
int query_log(std::int32_t log, HistPartRec* part) {
  // msghis calls this before it tests part for null, so part can be null here.
  if (log == 0) return history_log_of_part(part);
  // The number is checked before it indexes LogBlockMg, and log 3 becomes index 2. A log without
  // blocks counts as not used.
  if (log < 1 || log > kMessageLogs || LogBlockMg[log - 1].blocks <= 0) return kNoLog;
  return log - 1;
}

const char* time_text(ClockTime time) {
  date_time_text(msghis_text, LogDateFormat.codes, LogDateFormat.separators,
                 static_cast<int>(kTimeTextSize - 1), time);
  // The size passed above leaves out the last byte, and setting it to zero here ends the text
  // inside the buffer in any case.
  msghis_text[kTimeTextSize - 1] = '\0';
  return msghis_text;
}

// Kind 20: toggles between the current and all entries, or leaves a detail.
void toggle_view(HistPartRec* part) {
  HistRunState* s = hist_state(part);
  // -1 means no command: a view that matches no case leaves part->six as it was.
  std::int8_t cmd = -1;
  switch (part->kind2) {
    case kHistAllEntries: cmd = kHistCmdActive; break;
    case kHistActiveEntries: cmd = kHistCmdAll; break;
    case kHistDetail:
      // The part's own kind decides first where a detail returns to. Only for the remaining kinds
      // does the view kept in saved_state decide, and if that is neither all nor active entries
      // nothing happens.
      if (part->kind == kHistPmcBits) cmd = kHistCmdPmcBits;
      else if (part->kind == kHistPmcValues) cmd = kHistCmdPmcValues;
      else if (part->kind == kHistDetail) cmd = kHistCmdActive;
      else if (s->saved_state == kHistAllEntries) cmd = kHistCmdAll;
      else if (s->saved_state == kHistActiveEntries) cmd = kHistCmdActive;
      break;
    default: break;
  }
  if (cmd >= 0) part->six = static_cast<std::uint8_t>(cmd);
}

// Kind 21: the detail of a line of the reference part.
QvResult select_line(HistPartRec* part, std::int32_t log, std::int32_t link, std::int32_t line,
                     std::int32_t value, std::int32_t value2, int task) {
  // This upper limit and the test for 0 or less further down keep line - 1 between 0 and kHistRows
  // - 1 when it indexes row_numbers.
  if (line > kHistRows) {
    fail_box(log, 21, link, "  Line Number is illegal.", nullptr, task);
    return value_result(0);
  }
  // The TMG number and line count go into the part's 16-bit words: one past
  // them would name another message.
  if (!fits<std::int16_t>(value, value2)) {
    fail_box(log, 21, link, "  QV function format is illegal.", nullptr, task);
    return value_result(0);
  }
  // A line of 0 or less is not an error: it asks for the detail with all four words at 0 and needs
  // no reference part.
  if (line <= 0) {
    part->six = static_cast<std::uint8_t>(kHistCmdDetail);
    part->words[0] = part->words[1] = part->words[2] = part->words[3] = 0;
    return value_result(0);
  }
  // value29 holds the link number of the part whose rows the line counts.
  HistPartRec* ref = history_part_of_link(part->value29);
  if (ref == nullptr) {
    fail_box(log, 21, link, "  Reference Link Number ", "  is illegal on Link Target.", task);
    return value_result(0);
  }
  // Only a part that is a detail in both fields is refused. A list part that shows a detail for
  // the moment still passes.
  if (ref->kind == kHistDetail && ref->kind2 == kHistDetail) {
    fail_box(log, 21, link, "  Initial Mode is illegal", "  on Reference Link Target.", task);
    return value_result(0);
  }
  const std::uint16_t number = hist_state(ref)->row_numbers[line - 1];
  std::int64_t result = 0;
  // With numbering 0 the rows count from 0 and 0xFFFF marks an empty row, so a stored 0 is
  // returned as 1. Otherwise they count from 1 and 0 marks an empty row. An empty row returns
  // before the command is set, which leaves the part unchanged.
  if (history_part_numbering(ref) == 0) {
    if (number == 0xFFFF) return value_result(0);
    result = number + 1;
  } else {
    if (number == 0) return value_result(0);
    result = number;
  }
  part->six = static_cast<std::uint8_t>(kHistCmdDetail);
  // The command gets the number as stored, not the result: with numbering 0 a stored 4 goes into
  // the word as 4 while the caller receives 5. The cast keeps all 16 bits.
  part->words[0] = static_cast<std::int16_t>(number);
  part->words[1] = static_cast<std::int16_t>(value);
  part->words[2] = static_cast<std::int16_t>(line);
  part->words[3] = static_cast<std::int16_t>(value2);
  return value_result(result);
}

// ---- query texts ------------------------------------------------------------------------------

struct QueryTime {
  // When false, that side of the period is open and the fields below mean nothing.
  bool given = false;
  long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct Query {
  char name[kQueryNameMax + 2] = "";
  bool has_name = false;
  QueryTime start;
  QueryTime end;
};

// The range test must come before strchr, which would find a zero byte at the end of the set. A
// "?" passes on purpose of the set's contents, since post_request looks for it in the name.
bool name_char_ok(unsigned char c) {
  return c >= 0x20 && c < 0x80 && std::strchr("<>:;\",\\|*", c) == nullptr;
}

int count_of(const char* text, char c) {
  int n = 0;
  for (; *text != '\0'; ++text) n += *text == c ? 1 : 0;
  return n;
}

// Picks the layout by counting slashes and colons, then lets sscanf read it; the result is 1 only
// when every field was converted. Two dates without any time, as in /T2024/01/02-2024/01/05, have
// 4 slashes and 0 colons, match no layout and give 0.
int scan_period(const char* t, Query* q) {
  const int slashes = count_of(t, '/') - 1;  // the "/" of "/T" does not count
  const int colons = count_of(t, ':');
  QueryTime& a = q->start;
  QueryTime& b = q->end;
  if (slashes == 4 && colons == 4) {
    a.given = b.given = true;
    return std::sscanf(t, "/T%4ld/%2ld/%2ld %2ld:%2ld:%2ld-%4ld/%2ld/%2ld %2ld:%2ld:%2ld", &a.year,
                       &a.month, &a.day, &a.hour, &a.minute, &a.second, &b.year, &b.month, &b.day,
                       &b.hour, &b.minute, &b.second) == 12;
  }
  if (slashes == 4 && colons == 2) {
    // One time for two dates: the first blank tells whose it is. In "/T2024/01/02-2024/01/05
    // 10:20:30" no "-" follows the blank, so the time belongs to the end and the start is
    // midnight. In "/T2024/01/02 10:20:30-2024/01/05" a "-" follows, so the time belongs to the
    // start.
    const char* blank = std::strchr(t, ' ');
    if (blank == nullptr) return false;
    a.given = b.given = true;
    if (std::strchr(blank, '-') == nullptr) {
      a.hour = a.minute = a.second = 0;
      return std::sscanf(t, "/T%4ld/%2ld/%2ld-%4ld/%2ld/%2ld %2ld:%2ld:%2ld", &a.year, &a.month,
                         &a.day, &b.year, &b.month, &b.day, &b.hour, &b.minute, &b.second) == 9;
    }
    // An end date without a time covers its whole day, up to 23:59:59.
    b.hour = 23;
    b.minute = b.second = 59;
    return std::sscanf(t, "/T%4ld/%2ld/%2ld %2ld:%2ld:%2ld-%4ld/%2ld/%2ld", &a.year, &a.month,
                       &a.day, &a.hour, &a.minute, &a.second, &b.year, &b.month, &b.day) == 9;
  }
  if (slashes == 2 && colons == 2) {
    // A "-" right after /T gives only the end and leaves the start open. This must be tested
    // first, because the search for any "-" below would match it too.
    if (std::strstr(t, "/T-") != nullptr) {
      b.given = true;
      return std::sscanf(t, "/T-%4ld/%2ld/%2ld %2ld:%2ld:%2ld", &b.year, &b.month, &b.day,
                         &b.hour, &b.minute, &b.second) == 6;
    }
    if (std::strchr(t, '-') != nullptr) {
      a.given = true;
      // sscanf reaches 6 before it gets to the closing "-", so the count cannot show that it is
      // there; the strchr above asks for one.
      return std::sscanf(t, "/T%4ld/%2ld/%2ld %2ld:%2ld:%2ld-", &a.year, &a.month, &a.day,
                         &a.hour, &a.minute, &a.second) == 6;
    }
  }
  return false;
}

// The time of a given date, -1 when it is not valid or lies outside what
// the request's unsigned 32-bit period fields hold (1970 to 2106).
ClockTime query_time(const QueryTime& t) {
  if (t.year < 1900 || t.month < 1 || t.month > 12 || t.day < 0 || t.day > 31 || t.hour < 0 ||
      t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60) {
    return -1;
  }
  // tovi_tm counts years from 1900 and months from 0, so 2024/03 is stored as 124 and 2. The
  // braces set the fields not filled here to 0.
  tovi_tm tm{};
  tm.tm_year = static_cast<int>(t.year - 1900);
  tm.tm_mon = static_cast<int>(t.month - 1);
  tm.tm_mday = static_cast<int>(t.day);
  tm.tm_hour = static_cast<int>(t.hour);
  tm.tm_min = static_cast<int>(t.minute);
  tm.tm_sec = static_cast<int>(t.second);
  const ClockTime time = f_mktime(&tm);
  return time >= 0 && time <= ClockTime{UINT32_MAX} ? time : -1;
}

}  // namespace

// ---- query parse and time filter ---------------------------------------------------------------

int history_query_parse(const char* text, HistQuery* out) {
  *out = HistQuery{};
  // The result was cleared above and is filled in steps, so after a bad period it already holds
  // the name. Callers must go by the return code, not by has_name. The text must not be null.
  Query q;
  const std::size_t len = std::strlen(text);
  if (len > kQueryMax) return kQueryBad;
  const bool has_f = std::strstr(text, "/F") != nullptr;
  const bool has_t = std::strstr(text, "/T") != nullptr;
  if (!has_f && !has_t) return kQueryBad;
  const char* period = text;
  if (has_f) {
    // A name part must open the text: "/T... /Fname" is refused as a bad name, not as a bad
    // period.
    if (std::strncmp(text, "/F", 2) != 0) return kQueryBadName;
    // The name runs to the first blank; one character more than allowed
    // shows an over-long name.
    std::size_t n = std::strcspn(text + 2, " ");
    // A blank right after /F gives n = 0, which is refused like a name over 256 characters. This
    // check also keeps the copy and its terminator inside q.name.
    if (n == 0 || n > kQueryNameMax) return kQueryBadName;
    std::memcpy(q.name, text + 2, n);
    q.name[n] = '\0';
    for (std::size_t i = 0; i < n; ++i) {
      if (!name_char_ok(static_cast<unsigned char>(q.name[i]))) return kQueryBadName;
    }
    // A dot passes name_char_ok, so only this test refuses one at the end.
    if (q.name[n - 1] == '.') return kQueryBadName;
    q.has_name = true;
    const char* blank = std::strchr(text, ' ');
    // The search starts at the blank so that "/T" inside a name is not taken for a period:
    // "/FA/TB" is the name "A/TB" with no period.
    period = blank != nullptr ? std::strstr(blank, "/T") : nullptr;
  } else {
    period = std::strstr(text, "/T");
  }
  std::snprintf(out->name, sizeof out->name, "%s", q.name);
  out->has_name = q.has_name;
  if (period == nullptr) return kQueryOk;
  if (!scan_period(period, &q)) return kQueryBad;
  // Both given sides are checked before any time is stored, so the casts below never see -1.
  for (const QueryTime* t : {&q.start, &q.end}) {
    if (t->given && query_time(*t) < 0) return kQueryBad;
  }
  out->start_given = q.start.given;
  out->end_given = q.end.given;
  // 0 is also a valid time, so a reader has to test start_given and end_given before using these
  // fields.
  out->start = q.start.given ? static_cast<std::uint32_t>(query_time(q.start)) : 0;
  out->end = q.end.given ? static_cast<std::uint32_t>(query_time(q.end)) : 0;
  return kQueryOk;
}

// Finds the first and last entries that start within the period and stores their indexes in the
// log's row. Entries are taken to run in time order from oldest to newest. It does not switch the
// filter on; the caller sets time_filter afterwards.
void apply_time_filter(int log, const HistQuery& period) {
  if (log < 0 || log >= kMessageLogs) return;
  LogBlockMgRow& row = LogBlockMg[log];
  // Both flags are 0 while the log is walked and are put back at the end, so a computed period
  // leaves them as they were.
  const std::uint8_t flags[2] = {row.time_filter, row.keep_filter};
  row.time_filter = 0;
  row.keep_filter = 0;
  const std::int16_t oldest = log_oldest(log);
  const std::int16_t newest = log_newest(log);
  row.filtered_oldest = static_cast<std::uint16_t>(oldest);
  row.filtered_newest = static_cast<std::uint16_t>(newest);
  // Without a period this returns before the flags are put back: the range is the whole log and
  // both filters stay off.
  if (!period.start_given && !period.end_given) return;
  if (newest == -1) {
    // 0 and 0xFFFF stand for an empty range; 0xFFFF is the -1 that log_newest gives for an empty
    // log, in 16 bits.
    row.filtered_oldest = 0;
    row.filtered_newest = 0xFFFF;
  } else {
    const auto start_of = [log](int j) { return log_entry_start(log, j); };
    // An open side takes the start time of the oldest or newest entry, so it excludes nothing.
    const ClockTime start = period.start_given ? time_of_field(period.start) : start_of(oldest);
    const ClockTime end = period.end_given ? time_of_field(period.end) : start_of(newest);
    if (end < start_of(oldest) || start > start_of(newest) || end < start) {
      row.filtered_oldest = 0;
      row.filtered_newest = 0xFFFF;
    } else {
      // With entries starting at 100, 200, 300 and 400 and a period of 150 to 350, first moves on
      // to 200 and last stops at 300, because the next entry lies past the end. Both walks stop by
      // equality with newest, not by comparing the size of indexes.
      int first = oldest;
      while (first != newest && start_of(first) < start) first = log_next(log, first);
      int last = first;
      while (last != newest) {
        const int next = log_next(log, last);
        if (start_of(next) > end) break;
        last = next;
      }
      // Catches a period that falls between two entries. With starts at 100 and 200 and a period
      // of 120 to 180, the walk lands on 200, which is past the end, so the range is empty.
      if (start_of(last) > end || start_of(first) < start) {
        row.filtered_oldest = 0;
        row.filtered_newest = 0xFFFF;
      } else {
        row.filtered_oldest = static_cast<std::uint16_t>(first);
        row.filtered_newest = static_cast<std::uint16_t>(last);
      }
    }
  }
  row.time_filter = flags[0];
  row.keep_filter = flags[1];
}

// ---- msghis ------------------------------------------------------------------------------------

QvResult qv_cnc_msghis(void* args, int task) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  return msghis(a->arg[0], a->arg[1], a->arg[2], a->arg[3], a->arg[4], a->arg[5], a->arg[6], task);
}

QvResult msghis(std::int32_t log, std::int32_t kind, std::int32_t link, std::int32_t line,
                std::int32_t /*unused*/, std::int32_t value, std::int32_t value2, int task) {
  // part may be null. Each kind that needs it tests for that itself, so the time queries still
  // work for a log named by number.
  HistPartRec* part = history_part_of_link(link);
  const int l = query_log(log, part);
  switch (kind) {
    case 0:
      return text_result(l == kNoLog ? "" : time_text(log_header_time(l)));
    case 1:
    case 2: {
      if (l == kNoLog) return text_result("");
      const int j = kind == 1 ? log_oldest(l) : log_newest(l);
      // A log without entries shows the text of time 0, not an empty text, and log_entry_start is
      // not asked for an entry that does not exist.
      return text_result(time_text(log_newest(l) == -1 ? 0 : log_entry_start(l, j)));
    }
    case 3:
      // With a log number this counts the entries of that log; with 0 it gives the count the part
      // itself shows, which depends on its view.
      if (log != 0) {
        if (l == kNoLog) return text_result("");
        std::snprintf(msghis_text, sizeof msghis_text, "%03d", log_entry_count(l));
        return text_result(msghis_text);
      }
      if (part == nullptr) return text_result("");
      if (part->kind2 == kHistDetail) {
        HistRunState* s = hist_state(part);
        if (s->detail_shown == 0) return text_result("");
        std::snprintf(msghis_text, sizeof msghis_text, "%03d", s->detail_total);
        return text_result(msghis_text);
      }
      if (part->kind2 >= kHistAllEntries && l == kNoLog) return text_result("");
      std::snprintf(msghis_text, sizeof msghis_text, "%03d", hist_state(part)->shown_total);
      return text_result(msghis_text);
    case 4: {
      if (part == nullptr) return text_result("");
      HistRunState* s = hist_state(part);
      if (part->kind2 == kHistDetail) {
        // A position in a detail needs the reference part as well, though the count of kind 3 does
        // not.
        if (s->detail_shown == 0 || history_part_of_link(part->value29) == nullptr) {
          return text_result("");
        }
        std::snprintf(msghis_text, sizeof msghis_text, "%03d/%03d", s->detail_pos,
                      s->detail_total);
        return text_result(msghis_text);
      }
      // first_row counts from 0: first_row 10 of 37 gives "011/037", and a part that shows nothing
      // gives "000/000".
      const int position = s->shown_total == 0 ? 0 : s->first_row + 1;
      std::snprintf(msghis_text, sizeof msghis_text, "%03d/%03d", position, s->shown_total);
      return text_result(msghis_text);
    }
    case 20:
    case 21:
    case 22:
      if (part == nullptr) {
        fail_box(log, kind, link, "  Link Number is illegal.", nullptr, task);
        return value_result(0);
      }
      if (kind == 20) {
        toggle_view(part);
        return value_result(0);
      }
      if (kind == 21) return select_line(part, log, link, line, value, value2, task);
      // For this command line carries the page value and goes into a 16-bit word, so a value that
      // does not fit is refused rather than cut.
      if (!fits<std::int16_t>(line)) {
        fail_box(log, kind, link, "  QV function format is illegal.", nullptr, task);
        return value_result(0);
      }
      part->six = static_cast<std::uint8_t>(kHistCmdPage);
      part->words[0] = static_cast<std::int16_t>(line);
      return value_result(0);
    default:
      fail_box(log, kind, link, "  QV function format is illegal.", nullptr, task);
      return text_result("");
  }
}

// ---- the history kind of the property call -----------------------------------------------------

std::int32_t history_property(const QvFuncArgs* args) {
  // arg[0] is not read here; arg[1] picks the operation and the meaning of the four values after
  // it.
  const std::int32_t type = args->arg[1];
  const std::int32_t a = args->arg[2];
  const std::int32_t b = args->arg[3];
  const std::int32_t c = args->arg[4];
  const std::int32_t d = args->arg[5];
  switch (type) {
    case 1: {
      HistPartRec* part = history_part_of_link(a);
      return part == nullptr ? -1 : part->kind2;
    }
    case 11:
      // Task 0 is passed, so a refused selection shows its error box and returns 0.
      return static_cast<std::int32_t>(msghis(0, 21, a, b, 0, c, d, 0).value);
    case 12:
      msghis(0, 22, a, b, 0, 0, 0, 0);
      return 0;
    case 21: {
      if (b < 1 || b > kMessageLogs) return -1;
      // Each log has a 2-byte little-endian number, so log 3 is at byte 4. An a of 0 reads it, 1
      // stores the low 16 bits of c, and other values change nothing. post_request copies the same
      // bytes into a request.
      std::uint8_t* at = QV_HisFileNum + 2 * (b - 1);
      if (a == 0) return le_u16(at);
      if (a == 1) le_put_u16(at, static_cast<std::uint16_t>(c));
      return 0;
    }
    default:
      return 0;
  }
}

// ---- histOpButton ------------------------------------------------------------------------------

namespace {

void redraw_and_filter(int link, int log, const HistQuery& period, bool reset) {
  // The redraw comes before the test for a log, so a part without one is redrawn too.
  history_redraw_by_link(link);
  if (log == kNoLog) return;
  if (reset) history_filter_reset(log);
  apply_time_filter(log, period);
  if (reset) {
    LogBlockMg[log].time_filter = 0;
    LogBlockMg[log].keep_filter = 0;
  }
}

int request_device(int type) {
  // Types other than 4 name the device directly: 5 gives 1 and 6 gives 2, while a type below 4
  // turns negative and the caller refuses it.
  if (type != kTypeDeviceParam) return type - kTypeDeviceParam;
  // The record starts at zero, so if the read leaves it untouched rec[4] matches no case and the
  // result is -1.
  std::uint8_t rec[5] = {};
  f_cnc_rdparam(20, 0, sizeof rec, rec);
  switch (rec[4]) {
    case 4: return 0;
    case 17: return 1;
    case 9: return 2;
    default: return -1;
  }
}

// Builds a request from three heap blocks and hands them over with the list entry. Returns 0 once
// the entry is on the list, or -1 with the blocks freed. name must not be null.
int post_request(HistPartRec* part, int log, int device, int flag, const char* name,
                 const HistQuery& period) {
  auto* request = static_cast<HistOutRequest*>(heap_calloc(1, sizeof(HistOutRequest)));
  auto* details = static_cast<HistOutDetails*>(heap_calloc(1, sizeof(HistOutDetails)));
  const std::size_t len = std::strlen(name);
  char* copy = static_cast<char*>(heap_malloc(len + 1));
  if (request == nullptr || details == nullptr || copy == nullptr) {
    f_free(request);
    f_free(details);
    f_free(copy);
    return -1;
  }
  std::memcpy(copy, name, len + 1);
  request->device = static_cast<std::uint8_t>(device);
  request->name = copy;
  request->numbered = std::strchr(name, '?') != nullptr ? 1 : 0;
  // A part without a log uses the file number of the first log, while details->log below still
  // records 4.
  const int l = log == kNoLog ? 0 : log;
  std::memcpy(&request->file_number, QV_HisFileNum + 2 * l, sizeof request->file_number);
  details->language = static_cast<std::uint8_t>(NowIdx);
  details->mlt_flag = MltLangFlag;
  details->log = static_cast<std::uint8_t>(log);
  details->link = part->number;
  // The flag is passed on only with a period, so 0 tells the receiver to ignore period_start and
  // period_end.
  details->period_flag =
      period.start_given || period.end_given ? static_cast<std::uint8_t>(flag) : 0;
  // The part must have a list with at least one entry.
  const char* member = part->list->entries[0].name;
  if (part->value24 == 1 && MltLangFlag == 1) {
    char own[sizeof details->tmg_member];
    mlt_file_name(member, own);
    std::snprintf(details->tmg_member, sizeof details->tmg_member, "%s", own);
  } else {
    std::snprintf(details->tmg_member, sizeof details->tmg_member, "%s", member);
  }
  details->part = part;
  details->period_start = period.start;
  details->period_end = period.end;
  request->details = details;
  // This comes last because the request can be seen by others once it is on the list, so every
  // field has to be set by then. After success the blocks must not be touched or freed here.
  if (linklist_add(&LinkList, kHistRequestKey, request) != 0) {
    f_free(details);
    f_free(copy);
    f_free(request);
    return -1;
  }
  return 0;
}

}  // namespace

// A nonzero flag takes the name and period from the key-in line; with 0 the line is not read and
// text is the name. Type 7 only sets the filter and posts no request.
int hist_op_button(int link, int type, int flag, const char* text) {
  HistPartRec* part = history_part_of_link(link);
  if (part == nullptr) {
    show_file_op_row(kFileOpBadLink, "");
    return kQueryBad;
  }
  const int log = history_log_of_part(part);
  HistQuery query;
  if (flag != 0) {
    const auto* pending = static_cast<const HistOutRequest*>(
        linklist_get(&LinkList, kHistRequestKey, 0));
    // While the first request on the list has state 1, the call ends with 0 and leaves the filter
    // and the key-in line alone.
    if (pending != nullptr && pending->state == 1) return 0;
    const char* keyed = keyin_buffer_text();
    if (keyed != nullptr && keyed[0] != '\0') {
      const int rc = history_query_parse(keyed, &query);
      if (rc == kQueryBadName) {
        show_file_op_row(kFileOpBadName, "");
        return kQueryBadName;
      }
      if (rc != kQueryOk) {
        show_history_output_message(3);
        return rc;
      }
      if (type == kTypeFilterOnly) history_redraw_by_link(link);
      if (log != kNoLog) {
        apply_time_filter(log, query);
        // Set after apply_time_filter, which puts back or clears the flag. A line with only a name
        // has no period, so the filter stays off.
        if (query.start_given || query.end_given) LogBlockMg[log].time_filter = 1;
      }
    } else {
      // An empty key-in line drops any earlier period and shows the whole log again.
      redraw_and_filter(link, log, HistQuery{}, true);
    }
  }
  if (type == kTypeFilterOnly) {
    if (log != kNoLog) LogBlockMg[log].keep_filter = 1;
    return 0;
  }
  const int device = request_device(type);
  if (device < 0) {
    // An unknown device is reported by the message alone; the return value is 0, as after a posted
    // request.
    show_history_output_message(2);
    return 0;
  }
  // A name typed by the operator wins over the one the caller passed. A line with only a period
  // keeps the caller's name.
  const char* name = flag != 0 && query.has_name ? query.name : text;
  return post_request(part, log, device, flag, name, query);
}

namespace {

// The text qv_histOpButton returns, kept until its next call.
char op_button_text[kQueryMax + 1];

}  // namespace

// Here args points to a text, not to a QvFuncArgs as in qv_cnc_msghis. Its form is link_type_flag
// with an optional _name: "12_5_1" means link 12, type 5 and flag 1. Null is read as an empty
// text, which fails the scan and returns 3.
QvResult qv_histOpButton(void* args, int /*second*/) {
  const char* raw = args != nullptr ? static_cast<const char*>(args) : "";
  std::int64_t link = 0;
  std::int64_t type = 0;
  std::int64_t flag = 0;
  // Emptied on each call, so a call without a name does not pass on the one from the call before.
  auto& text = op_button_text;
  text[0] = '\0';
  QvResult r;
  r.text = "";
  LineScan scan(raw);
  if (!(scan.number(&link) && scan.literal('_') && scan.number(&type) && scan.literal('_') &&
        scan.number(&flag))) {
    r.value = kQueryBad;
    return r;
  }
  if (scan.literal('_')) scan.word(text, sizeof text);
  // The numbers are read whole: a link, type or flag past 16 bits names no
  // history part (refused with message 3), never the one its low bits give.
  if (!fits<std::int16_t>(link, type, flag)) link = 0;
  r.value =
      hist_op_button(static_cast<int>(link), static_cast<int>(type), static_cast<int>(flag), text);
  return r;
}

// Empties both static buffers, so a msghis text that a caller still points to becomes empty as
// well.
void history_query_reset() {
  msghis_text[0] = '\0';
  op_button_text[0] = '\0';
}
