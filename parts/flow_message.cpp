// flow_message.cpp - the flowing-message part: the messages that PMC slot
// bits raise, each with the time it appeared and its texts from up to six
// message files, shown as a list or as one line that flows from right to
// left by a fixed step in every pass.
//
// Values of the FL record used here (by their order in the record): 8, 9
// and 11 the packed PMC type, byte address and start bit of the bit range
// (source 0, one bit a slot, as many bits as the message count); 12, 13
// and 14 the packed PMC type, byte address and start bit of the slot bits,
// 15 and 16 the packed PMC type and byte address of the message-number
// table (source 1); 17 the flowing flag; 20 the message count (slots, at
// most 32); 21 the step in dots; 22 the colour of blanks. A "TC" line's first number is the data type of its
// message numbers (0 byte, 1 word), its flag the multi-language flag.
#include "base/field_param_rows.h"
#include "base/message_list_rows.h"
#include "parts/flow_message_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/date_texts.h"
#include "base/drive_files.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "parts/pmc_texts.h"
#include "parts/text_cells.h"
#include "parts/text_message_internal.h"
#include "tovi.h"

namespace {

constexpr std::uint8_t kSourceSlotBits = 1;
constexpr int kTimeTextMax = 30;
// The number of an empty slot of a bit list.
constexpr std::int32_t kNoNumber = 0xFFFF;
constexpr int kClipMargin = 4;

// Slot states of flmsg_slot_state.
constexpr int kSlotStillOn = 1;
constexpr int kSlotNewlyOn = 2;
constexpr int kSlotNewlyOff = 3;

// The PMC type code of a packed type byte: the unit (high 4 bits) in
// thousands and the area code (low 4 bits); -1 for 255 (none).
std::int32_t pmc_type_code(std::uint8_t packed) {
  return packed == 255 ? -1 : (packed >> 4) * 1000 + (packed & 0x0F);
}

int slot_count(const FlParamRow& fl) { return fl.value20 > kListSlots ? kListSlots : fl.value20; }

int slot_state(int slot, FlParamRow& fl) {
  if (slot >= slot_count(fl)) return -1;
  const int bit = fl.value14 + slot;
  PmcSignalDesc d{pmc_type_code(fl.pmc_type_slots), fl.value13 + bit / 8, bit % 8};
  const bool on = d.type >= 0 && pmc_bit_test(&d) == 1;
  const std::uint32_t mask = 1u << slot;
  const bool was = (fl.list->on_mask & mask) != 0;
  if (on) fl.list->on_mask |= mask;
  if (!on) fl.list->on_mask &= ~mask;
  if (on) return was ? kSlotStillOn : kSlotNewlyOn;
  return was ? kSlotNewlyOff : 4;
}

// The slot's message numbers from the number table, one per file.
void read_numbers(int slot, const FlParamRow& fl) {
  FlListRow& list = *fl.list;
  int row_size = 0;
  for (int f = 0; f < fl.file_count; ++f) row_size += list.entries[f].number == 1 ? 2 : 1;
  int offset = slot * row_size;
  for (int f = 0; f < fl.file_count; ++f) {
    PmcSignalDesc d{pmc_type_code(fl.pmc_type_numbers), fl.value16 + offset, 0};
    const std::uint16_t word = d.type >= 0 ? pmc_read_word(&d) : 0;
    const bool is_word = list.entries[f].number == 1;
    list.slots[slot][f] = is_word ? word : (word & 0xFF);
    offset += is_word ? 2 : 1;
  }
}

bool all_zero(const FlParamRow& fl, int slot) {
  for (int f = 0; f < fl.file_count; ++f) {
    if (fl.list->slots[slot][f] != 0) return false;
  }
  return true;
}

// A bit list (source 0): the set bits of the range (its start bit and the
// message count long, one a slot) fill the slots in rising order, their bit
// numbers as the message number of every file; a number already shown keeps
// the time it appeared, a new one takes the current time; the slots after
// them are empty. False when the PMC read failed.
bool slots_update(FlParamRow& fl) {
  FlListRow& list = *fl.list;
  const int count = slot_count(fl);
  std::int32_t bits[kListSlots] = {};
  int found = 0;
  if (pmc_bit_list(pmc_type_code(fl.pmc_type_bits), fl.value9, fl.value11, count, count, bits,
                   &found) == 0) {
    return false;
  }
  const ClockTime now = clock_now();
  ClockTime times[kListSlots] = {};
  for (int s = 0; s < found; ++s) {
    times[s] = now;
    for (int old = 0; old < kListSlots; ++old) {
      if (list.slot_used[old] != 0 && list.slots[old][0] == bits[s]) times[s] = list.slot_time[old];
    }
  }
  for (int s = 0; s < kListSlots; ++s) {
    const bool used = s < found;
    for (int f = 0; f < kListEntries; ++f) list.slots[s][f] = used ? bits[s] : kNoNumber;
    list.slot_time[s] = used ? times[s] : 0;
    list.slot_used[s] = used ? 1 : 0;
  }
  return true;
}

// The time text of the list's format at time t.
int time_text(const FlListRow& list, ClockTime t, char* out) {
  struct Format {
    const char* name;
    std::uint8_t codes[6];
    char seps[6];
  };
  static constexpr Format kFormats[] = {
      {"Date", {1, 3, 4}, "//"},
      {"Time", {5, 7}, ":"},
      {"Date&Time", {1, 3, 4, 5, 7}, "// :"},
  };
  out[0] = '\0';
  for (const Format& f : kFormats) {
    if (std::strcmp(list.time_format, f.name) != 0) continue;
    // The time text and one blank, at most 30 characters.
    date_time_text(out, f.codes, f.seps, kTimeTextMax - 1, t);
    out[kTimeTextMax - 1] = '\0';
    const std::size_t n = std::strlen(out);
    out[n] = ' ';
    out[n + 1] = '\0';
  }
  return static_cast<int>(std::strlen(out));
}

// Opens the message file of a "TC" line (its language's member with
// multi-language texts when its flag is 1); null when it cannot be opened.
void* message_file_open(const FlEntry& e) {
  char name[kMltMemberNameSize + 1] = {};
  if (MltLangFlag == 1 && e.flag == 1) {
    mlt_file_name(e.name, name);
  } else {
    std::snprintf(name, sizeof name, "%s", e.name);
  }
  return src_file_open(kSourceMember, name, "r");
}

// Appends the text of the message number from the file to out (at most
// room bytes): a row whose number stands at columns 0 to 4 with a blank at
// column 5 (slot bits), or at columns 6 to 10 (a bit list); false when the
// file cannot be opened.
bool message_text(const FlEntry& e, std::uint8_t source, std::int32_t number, char* out,
                  int room) {
  void* h = message_file_open(e);
  if (h == nullptr) return false;
  char* row = static_cast<char*>(heap_malloc(kTxtMsgRowMax + 1));
  while (row != nullptr && txtmsg_row_gets(kSourceMember, row, h) != nullptr) {
    const char* t = txtmsg_row_text(row, source != kSourceSlotBits, number, nullptr, nullptr);
    if (t == nullptr) continue;
    std::size_t len = std::strcspn(t, "\r\n");
    if (len >= static_cast<std::size_t>(room)) len = static_cast<std::size_t>(room) - 1;
    std::memcpy(out, t, len);
    out[len] = '\0';
    break;
  }
  f_free(row);
  src_file_close(kSourceMember, h);
  return true;
}

void draw_piece(const char* text, int length, int x, int y, int kind, int colour, int back) {
  if (length <= 0) return;
  char piece[sizeof(FlListRow::text)];
  std::memcpy(piece, text, static_cast<std::size_t>(length));
  piece[length] = '\0';
  const TextItem item{static_cast<std::int16_t>(kind), screen_coord(x), screen_coord(y), piece, nullptr,
                      static_cast<std::int16_t>(colour), static_cast<std::int16_t>(back)};
  draw_text_item(&item);
}

// Starts the next queued slot flowing; false when none is queued.
bool start_next(FlParamRow& fl) {
  FlListRow& list = *fl.list;
  const int count = slot_count(fl);
  int slot = -1;
  for (int step = 0; step < count; ++step) {
    const int s = (list.current_slot - 1 + step) % count;
    if (list.queued[s] != 0) {
      slot = s;
      break;
    }
  }
  if (slot < 0) {
    list.current_slot = 1;
    return false;
  }
  list.current_slot = static_cast<std::int16_t>(slot + 1);
  const int room = static_cast<int>(sizeof list.text);
  std::memset(list.text, 0, sizeof list.text);
  list.time_length = static_cast<std::int16_t>(time_text(list, list.slot_time[slot], list.text));
  int end = list.time_length;
  for (int f = 0; f < fl.file_count; ++f) {
    if (list.slots[slot][f] != 0 && end < room - 1) {
      if (!message_text(list.entries[f], fl.source_kind, list.slots[slot][f], list.text + end,
                        room - end)) {
        return false;
      }
    }
    end = static_cast<int>(std::strlen(list.text));
    list.text_end[f] = static_cast<std::int16_t>(end);
  }
  list.text_length = static_cast<std::int16_t>(end);
  list.text_x = static_cast<std::int16_t>(fl.x + fl.width);
  list.flowing = 1;
  list.queued[slot] = 0;
  return true;
}

void flow_pass(FlParamRow& fl) {
  FlListRow& list = *fl.list;
  const int count = slot_count(fl);
  if (fl.source_kind == kSourceSlotBits) {
    for (int s = 0; s < count; ++s) {
      if (list.queued[s] != 0) continue;
      const int st = slot_state(s, fl);
      if (st == kSlotNewlyOn) {
        list.slot_time[s] = clock_now();
        read_numbers(s, fl);
        list.queued[s] = all_zero(fl, s) ? 0 : 1;
      } else if (st == kSlotStillOn) {
        list.queued[s] = all_zero(fl, s) ? 0 : 1;
      } else if (st == kSlotNewlyOff) {
        for (int f = 0; f < kListEntries; ++f) list.slots[s][f] = 0;
      }
    }
  } else if (!slots_update(fl)) {
    return;
  }
  const int kind = fl.char_kind;
  const int cw = cell_width(kind);
  if (list.flowing == 1) {
    list.text_x = static_cast<std::int16_t>(list.text_x - fl.value21);
    const int screen_cells = cw >= 8 ? ScreenWidth / 8 / (cw / 8) : ScreenWidth / 8;
    int cells = list.time_length;
    int start = list.time_length;
    for (int f = 0; f < fl.file_count; ++f) {
      const int len = list.text_end[f] - start;
      cells += len < screen_cells ? len : screen_cells;
      start = list.text_end[f];
    }
    if (list.text_x < fl.x - cw * (cells + 1)) {
      list.text_x = static_cast<std::int16_t>(fl.x + fl.width);
      list.flowing = 0;
      list.current_slot = static_cast<std::int16_t>(list.current_slot % (count > 0 ? count : 1) + 1);
    } else {
      f__setcliprgn(static_cast<std::int16_t>(fl.x + kClipMargin), fl.y,
                    static_cast<std::int16_t>(fl.x + fl.width - 1 - kClipMargin),
                    static_cast<std::int16_t>(fl.y + fl.height - 1 - kClipMargin));
      draw_piece(list.text, list.time_length, list.text_x, fl.y, kind, list.time_color,
                 list.time_back_color);
      int from = list.time_length;
      for (int f = 0; f < fl.file_count; ++f) {
        draw_piece(list.text + from, list.text_end[f] - from, list.text_x + cw * from, fl.y, kind,
                   list.entries[f].color, list.entries[f].back_color);
        from = list.text_end[f];
      }
      draw_piece(" ", 1, list.text_x + cw * list.text_length, fl.y, kind, fl.value22, fl.value22);
      set_full_cliprgn();
    }
  }
  if (list.flowing == 0) start_next(fl);
}

// The lines of the list: texts follow one another from the top-left of the
// part; a text longer than the rest of a line goes on on the next one.
struct ListLines {
  const FlParamRow& fl;
  int cols;
  int rows;
  int cw;
  int ch;
  int col = 0;
  int row = 0;

  bool full() const { return row >= rows; }
  void blanks(int n) {
    if (n <= 0 || full()) return;
    char text[sizeof(FlListRow::text)];
    std::memset(text, ' ', static_cast<std::size_t>(n));
    draw_piece(text, n, fl.x + col * cw, fl.y + row * ch, fl.char_kind, fl.value22, fl.value22);
    col += n;
  }
  // Ends the line, its rest blank.
  void end_line() {
    blanks(cols - col);
    col = 0;
    ++row;
  }
  // One text in its colours; "\n" escapes end a line.
  void put(const char* text, int colour, int back) {
    int at = 0;
    const int total = static_cast<int>(std::strlen(text));
    while (at < total && !full()) {
      if (text[at] == '\\' && text[at + 1] == 'n') {
        end_line();
        at += 2;
        continue;
      }
      int len = 0;
      while (at + len < total && !(text[at + len] == '\\' && text[at + len + 1] == 'n')) ++len;
      const int room = cols - col;
      if (len <= room) {
        draw_piece(text + at, len, fl.x + col * cw, fl.y + row * ch, fl.char_kind, colour, back);
        col += len;
        at += len;
        continue;
      }
      // Cut at the line's end, one byte earlier inside a double-byte
      // character (a blank takes its place).
      int cut = room;
      if (cut > 0 && mb_cut_inside(text + at, cut) != 0) --cut;
      draw_piece(text + at, cut, fl.x + col * cw, fl.y + row * ch, fl.char_kind, colour, back);
      col += cut;
      at += cut;
      end_line();
    }
  }
};

// The slots a list shows: source 1 every slot whose bit is on (when a slot
// changed or the screen is drawn for the first time), source 0 every slot up
// to the first empty one (in every pass). False when nothing is drawn.
bool list_slots(FlParamRow& fl, bool* shown) {
  FlListRow& list = *fl.list;
  const int count = slot_count(fl);
  if (fl.source_kind != kSourceSlotBits) {
    if (!slots_update(fl)) return false;
    for (int s = 0; s < count && list.slot_used[s] != 0; ++s) shown[s] = true;
    return true;
  }
  bool changed = DynFlg != nullptr && op_scrn >= 0 && DynFlg[op_scrn] == 0;
  for (int s = 0; s < count; ++s) {
    const int st = slot_state(s, fl);
    if (st == kSlotNewlyOn) list.slot_time[s] = clock_now();
    if (st == kSlotNewlyOn || st == kSlotNewlyOff) changed = true;
  }
  if (!changed) return false;
  for (int s = 0; s < count; ++s) {
    shown[s] = (list.on_mask & (1u << s)) != 0;
    if (shown[s]) read_numbers(s, fl);
  }
  return true;
}

// True when every message file that a shown slot takes a text from opens:
// the items of every shown slot are built before the list is drawn, so a
// file that cannot be opened ends the pass with nothing drawn.
bool list_files_open(const FlParamRow& fl, const bool* shown) {
  const FlListRow& list = *fl.list;
  for (int f = 0; f < fl.file_count; ++f) {
    bool needed = false;
    for (int s = 0; s < slot_count(fl) && !needed; ++s) {
      const std::int32_t number = list.slots[s][f];
      needed = shown[s] && (fl.source_kind == kSourceSlotBits ? number != 0 : number != kNoNumber);
    }
    if (!needed) continue;
    void* h = message_file_open(list.entries[f]);
    if (h == nullptr) return false;
    src_file_close(kSourceMember, h);
  }
  return true;
}

// List mode: each shown slot from a new line, its time text in the time
// colours and the texts of its message files in their files' colours; the
// rest of its last line and the rows below the last slot are blank.
void list_pass(FlParamRow& fl) {
  FlListRow& list = *fl.list;
  const int cw = cell_width(fl.char_kind);
  const int ch = cell_height(fl.char_kind);
  ListLines lines{fl, cw > 0 ? fl.width / cw : 0, ch > 0 ? fl.height / ch : 0, cw, ch};
  if (lines.cols == 0 || lines.rows == 0) return;
  bool shown[kListSlots] = {};
  if (!list_slots(fl, shown) || !list_files_open(fl, shown)) return;
  const int count = slot_count(fl);
  char text[sizeof(FlListRow::text)];
  for (int s = 0; s < count && !lines.full(); ++s) {
    if (!shown[s]) continue;
    time_text(list, list.slot_time[s], text);
    lines.put(text, list.time_color, list.time_back_color);
    for (int f = 0; f < fl.file_count; ++f) {
      const std::int32_t number = list.slots[s][f];
      const bool none = fl.source_kind == kSourceSlotBits ? number == 0 : number == kNoNumber;
      text[0] = '\0';
      // A file that cannot be opened ends the pass.
      if (!none && !message_text(list.entries[f], fl.source_kind, number, text,
                                 static_cast<int>(sizeof text))) {
        return;
      }
      lines.put(text, list.entries[f].color, list.entries[f].back_color);
    }
    if (lines.col > 0) lines.end_line();
  }
  while (!lines.full()) lines.end_line();
}

}  // namespace

QvResult qv_flmsg(void* part, int /*task_index*/) {
  QvResult result;
  result.text = "";
  auto* row = static_cast<FieldParamRow*>(part);
  if (row == nullptr || row->fl.list == nullptr || row->fl.file_count == 0) return result;
  if (row->fl.value17 == 1) {
    flow_pass(row->fl);
  } else {
    list_pass(row->fl);
  }
  return result;
}
