// msgbox.cpp - the layout of the script message box: the choice of one of
// twelve layouts and the split of the title and the message into the lines
// of the record that the screen loop draws.
#include "script/msgbox.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/env_settings.h"
#include "base/text_conv.h"

ScriptMsgBox* gpmsgbox = nullptr;
std::uint8_t MsgBoxUnderSetting = 0;

namespace {

constexpr int kBoxTypes = 6;
constexpr int kIcons = 5;
constexpr int kMessageLines = 5;
constexpr std::size_t kTextMax = 255;      // characters of a title or message taken
constexpr int kLineBytes = 63;            // characters a line slot holds
constexpr int kFirstScript = 1000;
constexpr int kLastScript = INT16_MAX;

// Layout tables by display mode (0: the large display layout flag set).
struct ModeTable {
  int compact_width[kBoxTypes];
  int title_limit[kBoxTypes];
  int title_max;
  int compact_lines;
  int large_width;
  int large_lines;
};
constexpr ModeTable kModes[2] = {
    {{8, 10, 16, 16, 10, 10}, {16, 18, 26, 26, 18, 18}, 30, 2, 20, 3},
    {{16, 20, 32, 32, 20, 20}, {32, 36, 52, 52, 36, 36}, 60, 3, 40, 5},
};

int display_mode() { return intenv_opt.opt2 == 1 ? 0 : 1; }

// The lines of a split message.
struct Lines {
  char text[kMessageLines][kLineBytes + 1];
  int length[kMessageLines];
  int count;
};

// Splits message into lines of width characters. A line feed ends a line
// while fewer than large_lines - 1 lines are done, else it is skipped.
// compact_lines > 0 is the compact pass: false when the message needs the
// large layout. The large pass (compact_lines 0) ends at large_lines lines.
bool split(const char* message, int width, int compact_lines, int large_lines, Lines* out) {
  *out = {};
  const bool compact = compact_lines > 0;
  const int n = static_cast<int>(strnlen(message, kTextMax));
  int line = 0;
  int c = 0;
  for (int i = 0; i < n;) {
    const char ch = message[i];
    if (ch == '\n') {
      if (line < large_lines - 1) {
        out->length[line++] = c;
        c = 0;
      }
      ++i;
      continue;
    }
    if (compact && line >= compact_lines) return false;
    if (c >= width) {
      if (compact && line == compact_lines - 1) return false;
      int length = c;
      if (mb_cut_inside(out->text[line], c) != 0) {
        // The lead byte goes to the next line.
        length = c - 1;
        out->text[line][length] = '\0';
        --i;
      }
      out->length[line++] = length;
      c = 0;
      if (compact && line >= compact_lines) return false;
      if (!compact && line >= large_lines) {
        out->count = line;
        return true;
      }
      continue;
    }
    if (c >= kLineBytes) {
      if (compact) return false;
      out->length[line] = c;
      out->count = line + 1;
      return true;
    }
    out->text[line][c++] = ch;
    ++i;
  }
  if (compact && line >= compact_lines) return false;
  out->length[line] = c;
  out->count = line + 1;
  return true;
}

void put_line(ScriptMsgBox* box, int slot, const Lines& lines, int line) {
  const int length = std::min(lines.length[line], kLineBytes);
  std::memcpy(box->text[1 + slot], lines.text[line], static_cast<std::size_t>(length));
  box->text[1 + slot][length] = '\0';
  box->text_len[1 + slot] = static_cast<std::int16_t>(length);
}

}  // namespace

int msgbox_layout(const char* message, int type, const char* title, int icon, int script) {
  ScriptMsgBox* box = gpmsgbox;
  if (box == nullptr || box->state != kMsgBoxNone || MsgBoxUnderSetting != 0) return -1;
  MsgBoxUnderSetting = 1;
  msgbox_answer_set(0);
  *box = {};

  if (type < 0 || type >= kBoxTypes) type = 0;
  if (icon < 0 || icon >= kIcons) icon = 0;
  int layout = 2 * type;
  box->icon = static_cast<std::uint8_t>(icon);
  const int mode = display_mode();
  const ModeTable& t = kModes[mode];

  if (title != nullptr && title[0] != '\0') {
    const std::size_t taken = strnlen(title, kTextMax);
    const char* lf = static_cast<const char*>(std::memchr(title, '\n', taken));
    // The title's first line: at most kTextMax bytes.
    const int n = static_cast<int>(lf != nullptr ? static_cast<std::size_t>(lf - title) : taken);
    int cut = n;
    if (n >= t.title_max || n > t.title_limit[type]) {
      layout = 2 * type + 1;
      cut = std::min(n, t.title_max);
    }
    char head[kTextMax + 1] = {};
    std::memcpy(head, title, static_cast<std::size_t>(cut));
    if (mb_cut_inside(head, cut) != 0) --cut;
    const int kept = std::min(cut, kLineBytes);
    std::memcpy(box->text[0], title, static_cast<std::size_t>(kept));
    box->text_len[0] = static_cast<std::int16_t>(cut);
  }

  Lines lines{};
  const char* text = message != nullptr ? message : "";
  const bool large_title = layout % 2 == 1;
  if (large_title || !split(text, t.compact_width[type], t.compact_lines, t.large_lines, &lines)) {
    layout = 2 * type + 1;
    split(text, t.large_width, 0, t.large_lines, &lines);
  }

  const bool large = layout % 2 == 1;
  if (mode == 1 && !large && lines.count == 1) {
    put_line(box, 1, lines, 0);
  } else if (mode == 1 && large && lines.count <= 3) {
    const int first = lines.count == 1 ? 2 : 1;
    for (int i = 0; i < lines.count; ++i) put_line(box, first + i, lines, i);
  } else {
    for (int i = 0; i < lines.count; ++i) put_line(box, i, lines, i);
  }

  // The record holds a signed 16-bit number: a larger one is not stored, so
  // no other script runs in its place.
  if (script >= kFirstScript && script <= kLastScript) {
    box->script = static_cast<std::int16_t>(script);
  }
  std::snprintf(box->screen, sizeof box->screen, "M%02d", layout);
  box->box = static_cast<std::uint8_t>(layout);
  box->state = kMsgBoxToOpen;
  MsgBoxUnderSetting = 0;
  return 0;
}

void msgbox_reset() {
  free_and_clear(gpmsgbox);
  MsgBoxUnderSetting = 0;
}
