// field_lines.cpp - breaking the text of a string field into its lines by
// the layout requests of the text reader: line feeds, "\n" pairs, program
// numbers of a program list, two-part lines and breaks between words.
#include "parts/field_lines.h"

#include <cstring>

#include "base/loop_records.h"
#include "base/text_conv.h"
#include "parts/data_field.h"

namespace {

constexpr int kProgramRoom = 5;
constexpr int kProgramRoom8 = 9;

// A program number begins here: "O" and a digit.
bool program_at(const char* p) { return p[0] == 'O' && p[1] >= '0' && p[1] <= '9'; }

int dashes(char* body, int w) {
  std::memset(body, '-', static_cast<std::size_t>(w));
  body[w] = '\0';
  return w;
}

// Where the next source line begins: after the line feed that ends this one.
const char* past_line(const char* end) { return *end == '\n' ? end + 1 : end; }

const char* line_end(const char* p) {
  while (*p != '\0' && *p != '\n') ++p;
  return p;
}

// n characters of p at most, cut back so that no double-byte character is
// split.
int whole_chars(const char* p, int n) { return n > 0 && mb_cut_inside(p, n) != 0 ? n - 1 : n; }

// A two-part line: the source line up to its second blank outside
// parentheses, then blanks, one at least, and the rest of the source line
// ending at the last position; w dashes when there is no second blank.
int two_part_line(const char* p, int w, char* body, const char** next) {
  const char* end = line_end(p);
  *next = past_line(end);
  const char* cut = nullptr;
  int depth = 0;
  int blanks = 0;
  for (const char* q = p; q < end && cut == nullptr; ++q) {
    if (*q == '(') {
      ++depth;
    } else if (*q == ')' && depth > 0) {
      --depth;
    } else if (*q == ' ' && depth == 0 && ++blanks == 2) {
      cut = q;
    }
  }
  if (cut == nullptr) return dashes(body, w);
  int head = static_cast<int>(cut - p);
  if (head > w) head = whole_chars(p, w);
  const char* tail = cut + 1;
  const char* tail_end = end > tail && end[-1] == '\r' ? end - 1 : end;
  int tail_len = static_cast<int>(tail_end - tail);
  const int room = w - head - 1;
  if (tail_len > room) tail_len = room > 0 ? whole_chars(tail, room) : 0;
  std::memcpy(body, p, static_cast<std::size_t>(head));
  const int gap = w - head - tail_len;
  std::memset(body + head, ' ', static_cast<std::size_t>(gap));
  std::memcpy(body + head + gap, tail, static_cast<std::size_t>(tail_len));
  body[w] = '\0';
  return w;
}

}  // namespace

int field_program_room() { return prog_no_8digit != 0 ? kProgramRoom8 : kProgramRoom; }

int field_line(const char* p, int w, std::uint16_t flags, int program_room, char* body,
               const char** next) {
  if (w < 0) w = 0;
  if ((flags & kLayoutTwoPart) != 0) return two_part_line(p, w, body, next);
  int n = 0;
  while (n < w && p[n] != '\0') {
    if (mb_is_lead_byte(static_cast<std::uint8_t>(p[n])) != 0 && p[n + 1] != '\0') {
      // A double-byte character: its second byte never ends a line.
      if (n + 2 > w) break;
      n += 2;
      continue;
    }
    if (p[n] == '\n' || p[n] == '\r') break;
    if ((flags & kLayoutBackslashN) != 0 && p[n] == '\\' && p[n + 1] == 'n') break;
    if (n > 0 && program_at(p + n)) {
      // A program number opens a new line, or takes the next one when it
      // no longer fits this one.
      if ((flags & kLayoutProgramLine) != 0) break;
      if ((flags & kLayoutProgramNext) != 0 && n + program_room > w) break;
    }
    ++n;
  }
  // Never end inside a double-byte character.
  if (p[n] != '\0') n = whole_chars(p, n);
  // Between words: go back to the last blank when the line was cut.
  if ((flags & kLayoutWordBreak) != 0 && n == w && p[n] != '\0' && p[n] != ' ') {
    int b = n;
    while (b > 0 && p[b - 1] != ' ') --b;
    if (b > 0) n = b;
  }
  int shown = n;
  std::memcpy(body, p, static_cast<std::size_t>(n));
  // The blank in front of a program number moved to the next line, and the
  // blank that ends a full line, are not shown.
  if ((flags & kLayoutProgramNext) != 0 && n > 0 && body[n - 1] == ' ' &&
      (n == w || program_at(p + n))) {
    --shown;
  }
  const char* q = p + n;
  if ((flags & kLayoutBackslashN) != 0 && q[0] == '\\' && q[1] == 'n') {
    q += 2;
  } else if (q[0] == '\r' && q[1] == '\n') {
    q += 2;
  } else if (q[0] == '\n' || q[0] == '\r') {
    if (q[0] == '\n' && (flags & kLayoutLineFeedSemicolon) != 0 && shown < w) body[shown++] = ';';
    q += 1;
  } else if ((flags & kLayoutLineFeedEnds) != 0 && *q != '\0' &&
             (flags & (kLayoutKeepRest | kLayoutProgramNext)) == 0) {
    // The rest of a too long line is dropped up to its line feed.
    q = past_line(line_end(q));
  } else if ((flags & kLayoutProgramNext) != 0 && n == w && *q == ' ') {
    // The blank that ends a full line is not shown on the next.
    q += 1;
  }
  // A line always moves on, even one too narrow for a single character.
  if (q == p && *q != '\0') q += mb_cut_inside(p, 1) != 0 && p[1] != '\0' ? 2 : 1;
  *next = q;
  body[shown] = '\0';
  if ((flags & kLayoutNarrowDashes) != 0 && w < program_room) return dashes(body, w);
  return shown;
}
