// keyin_line.cpp - the key-in line: the text the operator keys for the
// focused input field, the shift of the double-legend keys, the interlock
// signals that lock key-in and the messages shown in the line.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/executor_services.h"
#include "base/field_param_rows.h"
#include "base/keyin_records.h"
#include "base/mdi_keys.h"
#include "base/mlt_lang.h"
#include "base/signals.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "datafunc/call_text.h"
#include "datafunc/pmc_qvfunc.h"
#include "executor/keyin_internal.h"
#include "executor/power_on_words_internal.h"
#include "parts/data_field.h"
#include "tovi.h"

// Builds the key-in text in crsp one key at a time: keyin_edit drops a shown message, tests the
// inhibit signal and both interlocks, then deletes, clears, shifts, enters the text or passes the
// key to keyin_char. kidx is the text's length and crss its limit, so crsp must hold crss + 1
// bytes. Messages go into the same buffer as keyed text, and message_shown tells the two apart.
// exec_keyin_reset clears the buffer and that flag, so keyin_show_text resets first, copies, and
// sets the flag last.
std::int32_t keyin_deleted = 0;
std::uint8_t keyin_shift = 0;

namespace {

// The double-legend keys of the MDI keyboard as pairs {key, shifted}: table
// A for every machine type but "T", table B for "T".
constexpr char kShiftPairsA[] = "F[D]H&B O(N)GEPCXUYVZWQ?I,JAK@M#S=T*L+RR";
constexpr char kShiftPairsB[] = "I[K]R&F O(N)GEPQXAZBCDY?U,WJH@M#S=T*L+VV";
constexpr char kNoSignal[] = "NULL";
// The byte-variable form of an interlock name: "PC_B", the area letter, "["
// the byte address "]", optionally after a path digit.
constexpr char kPmcBytePrefix[] = "PC_B";
constexpr int kPmcBytePrefixLength = 4;

bool named(const char* name) { return name != nullptr && std::strcmp(name, kNoSignal) != 0; }

char shifted(char c) {
  const char* pairs = cnc_mt_type[1] == 'T' ? kShiftPairsB : kShiftPairsA;
  // Keys stand at the even positions and the search steps by two, so a result character is not
  // mistaken for a key: in table A, G gives E, while E itself is not found and comes back
  // unchanged.
  for (int i = 0; pairs[i] != '\0' && pairs[i + 1] != '\0'; i += 2) {
    if (pairs[i] == c) return pairs[i + 1];
  }
  return c;
}

// The PMC byte of an interlock name: false (with *kind_error) for a name
// that is not of the byte-variable form or names no area.
bool lock_address(const char* name, std::int32_t* type, std::int32_t* address, bool* inverted) {
  int path = 0;
  const char* p = name;
  // With 2PC_BR[100] the digit gives path 2, so *type becomes 2000 plus the area of R and *address
  // 100; without a digit the path is 0. A lower-case letter names the same area with its bits
  // inverted.
  if (*p >= '1' && *p <= '9') {
    path = *p - '0';
    ++p;
  }
  if (std::strncmp(p, kPmcBytePrefix, kPmcBytePrefixLength) != 0) return false;
  p += kPmcBytePrefixLength;
  char letter = *p;
  if (letter == '\0' || p[1] != '[') return false;
  *inverted = std::islower(static_cast<unsigned char>(letter)) != 0;
  if (*inverted) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const int area = pmc_letter_to_type(letter);
  if (area < 0) return false;
  p += 2;
  // strtol would accept blanks and a sign, so a digit is demanded first. An overlong number comes
  // back as the largest long and fails the 0xFFFF test.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  char* end = nullptr;
  const long a = std::strtol(p, &end, 10);
  if (end == nullptr || *end != ']' || a > 0xFFFF) return false;
  *type = static_cast<std::int16_t>(path * 1000 + area);
  *address = static_cast<std::int32_t>(a);
  return true;
}

enum class LockState { kFree, kLocked, kKind, kRead };

LockState lock_state(const char* name, int bit) {
  std::int32_t type = 0;
  std::int32_t address = 0;
  bool inverted = false;
  if (!lock_address(name, &type, &address, &inverted)) return LockState::kKind;
  // Cleared before the read so that a flag found afterwards belongs to this rdpmc call and not to
  // an earlier one.
  qvfunc_err_flag = 0;
  std::uint32_t byte = static_cast<std::uint8_t>(rdpmc(type, address, 0, 0));
  if (inverted) byte = ~byte & 0xFFu;
  if (qvfunc_err_flag != 0) {
    qvfunc_err_flag = 0;
    return LockState::kRead;
  }
  // A bit number outside 0 to 7 does not lock. Byte 0x04 locks for bit 2; under an inverted name
  // it becomes 0xFB and bit 2 is free.
  if (bit >= 0 && bit < 8 && ((byte >> bit) & 1u) != 0) return LockState::kLocked;
  return LockState::kFree;
}

// The protect message of the key-in buffer record: its multi-language text
// (first line) or, with text number -1, its own text.
const char* protect_text(const KeyInFieldRec& rec) {
  if (rec.index == -1) return rec.label;
  MltTextLine lines[kMltTextLinesMax];
  mlt_text_lookup(rec.index, mlt_text_index(rec.index), lines);
  return lines[0].text != nullptr ? lines[0].text : "";
}

void attr_message(const KeyInFieldRec& rec) {
  set_keyin_field_attr(rec.option, rec.char_kind2, rec.x2, rec.y2);
}
void attr_keyed(const KeyInFieldRec& rec) {
  set_keyin_field_attr(rec.color, rec.char_kind, rec.x, rec.y);
}

void show_protect(const KeyInFieldRec& rec) { keyin_show_text(protect_text(rec)); }

// The enable signal of the key-in data field is on: keys are ignored.
bool keyin_inhibited() {
  if (keyin_buf == nullptr || keyin_buf->field.field == nullptr) return false;
  const DataField* f = keyin_buf->field.field;
  return f->enable.flags != 0 && signal_is_on(&f->enable, nullptr) != 0;
}

// The text length of a linked PMC text field (its FS record's value 12), or
// -1 for another field.
int pmc_text_length() {
  if (keyin_link == nullptr || keyin_link->active == 0 || keyin_link->field_record == nullptr) {
    return -1;
  }
  if (!fs_field_reader(keyin_link->field_row)) return -1;
  const auto* fs = static_cast<const FsParamRow*>(keyin_link->parameters);
  return fs != nullptr ? fs->readers[2] : -1;
}

void keyin_store(char c) {
  if (crsp == nullptr || kidx >= crss) return;
  crsp[kidx++] = c;
  crsp[kidx] = '\0';
}

// A character key: stored, shifted or turning the text's sign.
void keyin_char(std::int16_t key, bool locked, bool buffer_locked) {
  // The text was already written as a value, so the first new character starts a fresh text
  // instead of extending it.
  if (keyin_buf != nullptr && keyin_buf->value_written == 1) exec_keyin_reset();
  const int text_length = pmc_text_length();
  // Counts the character about to come: with a length of 4 and kidx 4, 4 < 5 drops the fifth
  // character. The -1 of other fields skips the test.
  if (text_length >= 0 && text_length < kidx + 1) {
    keyin_shift = 0;
    return;
  }
  if (locked) {
    keyin_shift = 0;
    if (buffer_locked) {
      if (kidx > 0) {
        attr_keyed(keyin_buf->field);
        keyin_field_blank(keyin_buf->field.columns);
      }
      show_protect(keyin_buf->field);
    }
    return;
  }
  if (key < 32 || key > 122 || kidx >= crss) return;
  const char c = static_cast<char>(key);
  if (keyin_shift == 0) {
    const KeyInLink* l = keyin_link;
    // For the formats and data types tested here, a minus after at least one character goes to
    // keyin_negate, as in 12 followed by -. On an empty line it is stored as the leading
    // character.
    const bool negates = l != nullptr && l->active != 0 && kidx > 0 && c == '-' &&
                         l->format <= kKeyInBcd && l->data_type != 0 && l->data_type != 8 &&
                         l->data_type != 11 && l->data_type != 12 && l->data_type != 13;
    if (negates) {
      keyin_negate();
    } else {
      keyin_store(c);
    }
  } else {
    keyin_store(shifted(c));
  }
  keyin_shift = 0;
}

}  // namespace

void keyin_edit(std::int16_t key) {
  if (crsp == nullptr) return;
  if (keyin_buf != nullptr && keyin_buf->message_shown == 1) {
    exec_keyin_reset();
    attr_keyed(keyin_buf->field);
  }
  if (keyin_inhibited()) {
    keyin_shift = 0;
    return;
  }
  // Evaluated for each key before the switch, as keyin_lock_check may replace the line with an
  // E-KIND or E-READ text. A true result implies that keyin_buf is not null, which the
  // show_protect call below relies on.
  const bool buffer_locked = keyin_buf != nullptr && named(keyin_buf->field.word) &&
                             keyin_lock_check(keyin_buf->field.word, keyin_buf->field.number) != 0;
  bool field_locked = false;
  if (keyin_link != nullptr && keyin_link->active != 0 && named(keyin_link->interlock_name)) {
    field_locked = keyin_lock_check(keyin_link->interlock_name, keyin_link->interlock_bit) != 0;
  }
  switch (key) {
    case kKeyDelete:
      if (kidx > 0) {
        --kidx;
        keyin_deleted = 1;
      } else {
        keyin_deleted = 0;
      }
      crsp[kidx] = '\0';
      keyin_shift = 0;
      break;
    case kKeyInput:
    case kKeyInputAdd:
      if (!field_locked && !buffer_locked) keyin_input(key == kKeyInput ? 0 : 1);
      if (buffer_locked) show_protect(keyin_buf->field);
      keyin_shift = 0;
      break;
    case kKeyCan:
      // Taken before the reset, which sets kidx to 0.
      keyin_deleted = kidx > 0 ? 1 : 0;
      exec_keyin_reset();
      break;
    case kKeyShift:
      keyin_shift ^= kKeyInShifted;
      break;
    default:
      keyin_char(key, field_locked || buffer_locked, buffer_locked);
      break;
  }
}

void keyin_show_text(const char* text) {
  exec_keyin_reset();
  if (keyin_buf != nullptr) attr_message(keyin_buf->field);
  if (crsp == nullptr || text == nullptr) return;
  const int n = static_cast<int>(std::strlen(text));
  int limit = crss;
  // A cut that would fall inside a multi-byte character gives up one more byte: with crss 10 and a
  // 12-byte text, 9 bytes are copied instead of 10.
  if (n > crss && mb_cut_inside(text, crss) != 0) --limit;
  for (int i = 0; i < n && kidx < limit; ++i) crsp[kidx++] = text[i];
  crsp[kidx] = '\0';
  if (keyin_buf != nullptr) keyin_buf->message_shown = 1;
}

void exec_keyin_reset() {
  // Uses lock_state and not keyin_lock_check: that one reports errors through keyin_show_text,
  // which calls this method again, and a bad name would recurse without end.
  if (keyin_buf != nullptr && named(keyin_buf->field.word) && crsp != nullptr &&
      lock_state(keyin_buf->field.word, keyin_buf->field.number) == LockState::kFree) {
    // A protect message left from the lock is wiped.
    if (kidx > 0 && std::strcmp(protect_text(keyin_buf->field), crsp) == 0) {
      attr_message(keyin_buf->field);
      keyin_field_blank(keyin_buf->field.columns2);
    }
  }
  // Must follow the comparison above, which still needs the old text; kidx + 1 covers the
  // terminator.
  if (crsp != nullptr) std::memset(crsp, 0, static_cast<std::size_t>(kidx) + 1);
  kidx = 0;
  keyin_shift = 0;
  if (keyin_buf != nullptr) {
    keyin_buf->message_shown = 0;
    keyin_buf->value_written = 0;
  }
}

// Returns 0 for free and -1 otherwise, so a name that cannot be parsed or a failed read locks too.
// A plain lock writes no message here and leaves that to the callers.
int keyin_lock_check(const char* name, int bit) {
  switch (lock_state(name, bit)) {
    case LockState::kFree:
      return 0;
    case LockState::kKind:
      keyin_show_text("E-KIND");
      return -1;
    case LockState::kRead:
      keyin_show_text("E-READ");
      return -1;
    case LockState::kLocked:
      return -1;
  }
  return -1;
}

void keyin_field_blank(std::int16_t width) {
  if (width <= 0 || keyin_field == nullptr) return;
  // The allocation is zeroed and one byte longer than the width, which leaves the terminator after
  // the blanks.
  char* blanks = static_cast<char*>(checked_calloc(static_cast<std::size_t>(width) + 1, 1));
  std::memset(blanks, ' ', static_cast<std::size_t>(width));
  TextItem item{};
  item.kind = keyin_field->char_kind;
  item.x = keyin_field->x;
  item.y = keyin_field->y;
  item.text = blanks;
  item.color = keyin_field->color;
  item.back_color = keyin_field->back_color;
  draw_text_item(&item);
  f_free(blanks);
}

void keyin_field_redraw() {
  if (crsp == nullptr || crsp[0] == '\0' || keyin_field == nullptr) return;
  // Raised for this one draw and dropped right after, so that it does not stay set for later
  // draws.
  direct_read_mode = 1;
  draw_data_field(keyin_field, keyin_field->value_cell, nullptr);
  direct_read_mode = 0;
}

void keyin_line_reset() {
  keyin_deleted = 0;
  keyin_shift = 0;
}
