// mdi_keys.cpp - MDI keys, soft keys, user screens and the CNC screen
// hand-over.
#include "base/mdi_keys.h"

#include <cstring>
#include <iterator>

#include "base/alloc.h"
#include "base/autochg.h"
#include "base/call_layer.h"
#include "base/console.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/mlt_lang.h"
#include "base/screen_change_signals.h"
#include "base/signals.h"
#include "base/text_conv.h"
#include "tovi.h"

// ---- constants ----

// Ticks of a hold: a single press stays held this long, a repeat falls due
// after the first delay and then every interval, and a held key that stops
// coming is released after the release time.
constexpr std::uint32_t kKeyFirstHoldTicks = 32;
constexpr std::uint32_t kKeyRepeatTicks = 8;
constexpr std::uint32_t kKeyReleaseTicks = 4;

// Switch values of f_crt_setswt: display and keys to the CNC, keys back.
constexpr std::int16_t kSwitchToCnc = 64;
constexpr std::int16_t kSwitchToUser = 25;

// User-screen codes whose group byte is 6 or 7 get no soft key.
constexpr std::int32_t kNoSoftKeyGroup6 = 6;
constexpr std::int32_t kNoSoftKeyGroup7 = 7;
constexpr std::int16_t kSoftKeySetMode = 1;
// A label text lists codes of four hexadecimal digits, each followed by a
// blank.
constexpr std::size_t kLabelCodeChars = 5;
constexpr std::int32_t kLabelBlank = 32;
// Bytes of a multi-language entry before its first text.
constexpr int kMltEntryHead = 5;
constexpr std::uint16_t kMltNoEntry = 0xFFFF;

// The large layout's mode of f_crt_setmode and the display layout option.
constexpr std::uint16_t kModeLargeLayout = 19;
constexpr std::uint8_t kLayoutOptionLarge = 1;

// The MDI character of each CNC function key, put with this bit so that the
// CNC takes it as the function key pressed.
constexpr char kFunctionKeyChars[kFunctionKeyCount] = {'r', 't', 'y', 'i', 'o', 'g', 'u', 'h'};
constexpr std::int16_t kMdiFunctionKeyBit = 0x4000;

// ---- exported words ----

std::int16_t key_state = kKeyNone;
std::int16_t key_clrbuf_flag = 0;
std::int16_t key_as_touch = 0;
std::int16_t deferred_key = 0;
std::int16_t tsw_mdi_key = 0;
std::int16_t injected_key = 0;

std::int32_t* user_scrn_codes = nullptr;
std::int32_t cnc_path_count = 0;
std::uint8_t dramQvStatus[4] = {};
std::int32_t ncscrn = 0;
std::int16_t cncscrn_request = 0;
std::int32_t softkey_label[kSoftKeyLabelWords] = {};

// ---- local helpers ----

namespace {

// Key poll state between calls of ZELE_getkey.
std::int16_t kept_key = 0;
std::uint32_t release_time = 0;
std::uint32_t repeat_time = 0;
std::int16_t last_key = 0;

// The signed difference now - stamp, so that comparisons survive the wrap of
// the tick counter.
std::int32_t ticks_since(std::uint32_t now, std::uint32_t stamp) {
  return static_cast<std::int32_t>(now - stamp);
}

void key_hold_end() {
  key_state = kKeyNone;
  release_time = 0;
  repeat_time = 0;
}

bool large_layout_option() { return intenv_opt.opt2 == kLayoutOptionLarge; }

constexpr SoftKeyMapRow softkey_map_std[] = {
    {0x0100, 0, 1}, {0x0200, 0, 2}, {0x0300, 0, 3}, {0x0400, 0, 4}, {0x0600, 0, 6},
    {0x0700, 0, 7}, {0x0800, 0, 8}, {0x3200, 0, 11}, {0x3300, 0, 12}, {0x3400, 0, 13},
    {0x3500, 0, 14}, {0x3600, 0, 15},
    {0x0101, 1, 1}, {0x0201, 1, 2}, {0x0301, 1, 3}, {0x0401, 1, 4}, {0x0601, 1, 6},
    {0x0701, 1, 7}, {0x0801, 1, 8}, {0x3201, 1, 11}, {0x3301, 1, 12}, {0x3401, 1, 13},
    {0x3501, 1, 14}, {0x3601, 1, 15},
    {0x0102, 2, 1}, {0x0202, 2, 2}, {0x0302, 2, 3}, {0x0402, 2, 4}, {0x0602, 2, 6},
    {0x0802, 2, 8}, {0x0902, 2, 9}, {0x0B02, 2, 11}, {0x0C02, 2, 12}, {0x0D02, 2, 13},
    {0x0E02, 2, 14}, {0x1002, 2, 16}, {0x1102, 2, 17}, {0x1302, 2, 19}, {0x1502, 2, 21},
    {0x1602, 2, 22}, {0x1702, 2, 23}, {0x1802, 2, 24}, {0x1A02, 2, 26}, {0x1B02, 2, 27},
    {0x3202, 2, 31}, {0x3302, 2, 32}, {0x3402, 2, 33}, {0x3502, 2, 34}, {0x3602, 2, 35},
    {0x1F02, 2, 36},
    {0x0103, 3, 1}, {0x0203, 3, 2}, {0x0303, 3, 3}, {0x0403, 3, 4}, {0x0603, 3, 6},
    {0x0703, 3, 7}, {0x0803, 3, 8}, {0x0903, 3, 9}, {0x0B03, 3, 11}, {0x0C03, 3, 12},
    {0x0D03, 3, 13}, {0x1003, 3, 16}, {0x1103, 3, 17}, {0x1203, 3, 18}, {0x1303, 3, 19},
    {0x1503, 3, 21}, {0x1603, 3, 22}, {0x1703, 3, 23}, {0x1803, 3, 24}, {0x1A03, 3, 26},
    {0x1B03, 3, 27}, {0x1C03, 3, 28}, {0x1D03, 3, 29}, {0x1F03, 3, 31}, {0x2003, 3, 32},
    {0x2103, 3, 33}, {0x2203, 3, 34}, {0x2403, 3, 36}, {0x2503, 3, 37}, {0x2603, 3, 38},
    {0x2703, 3, 39}, {0x3203, 3, 41}, {0x3303, 3, 42}, {0x3403, 3, 43}, {0x3503, 3, 44},
    {0x3603, 3, 45}, {0x2903, 3, 46}, {0x2A03, 3, 47}, {0x2B03, 3, 48}, {0x2E03, 3, 51},
    {0x2F03, 3, 52}, {0x3103, 3, 54},
    {0x0104, 4, 1}, {0x0204, 4, 2}, {0x0304, 4, 3}, {0x0404, 4, 4}, {0x0604, 4, 6},
    {0x0704, 4, 7}, {0x0804, 4, 8}, {0x0904, 4, 9}, {0x3204, 4, 11}, {0x3304, 4, 12},
    {0x3404, 4, 13}, {0x3504, 4, 14}, {0x3604, 4, 15},
    {0x0105, 5, 1}, {0x0205, 5, 2}, {0x3205, 5, 6}, {0x3305, 5, 7}, {0x3405, 5, 8},
    {0x3505, 5, 9}, {0x3605, 5, 10},
    {-1, 0, 0},
};
static_assert(std::size(softkey_map_std) == 113);
constexpr SoftKeyMapRow softkey_map_wide[] = {
    {0x0100, 0, 1}, {0x0400, 0, 2}, {0x0600, 0, 3}, {0x0700, 0, 4}, {0x0800, 0, 5},
    {0x3200, 0, 9}, {0x3300, 0, 10}, {0x3400, 0, 11}, {0x3500, 0, 12}, {0x3600, 0, 13},
    {0x0101, 1, 1}, {0x0201, 1, 2}, {0x0401, 1, 3}, {0x0301, 1, 4}, {0x0601, 1, 5},
    {0x0701, 1, 6}, {0x0801, 1, 7}, {0x3201, 1, 9}, {0x3301, 1, 10}, {0x3401, 1, 11},
    {0x3501, 1, 12}, {0x3601, 1, 13},
    {0x0102, 2, 1}, {0x0202, 2, 2}, {0x0302, 2, 3}, {0x0602, 2, 4}, {0x0802, 2, 5},
    {0x0B02, 2, 6}, {0x0C02, 2, 7}, {0x0D02, 2, 9}, {0x0E02, 2, 10}, {0x1302, 2, 11},
    {0x1502, 2, 12}, {0x1602, 2, 13}, {0x1702, 2, 14}, {0x1802, 2, 15}, {0x1102, 2, 17},
    {0x0902, 2, 18}, {0x1A02, 2, 19}, {0x1B02, 2, 20}, {0x1F02, 2, 22}, {0x1202, 2, 23},
    {0x3202, 2, 25}, {0x3302, 2, 26}, {0x3402, 2, 27}, {0x3502, 2, 28}, {0x3602, 2, 29},
    {0x1C02, 2, 33}, {0x1D02, 2, 34}, {0x2402, 2, 36},
    {0x0103, 3, 1}, {0x0203, 3, 2}, {0x0303, 3, 3}, {0x0603, 3, 4}, {0x0703, 3, 5},
    {0x0803, 3, 6}, {0x0903, 3, 7}, {0x0B03, 3, 9}, {0x0C03, 3, 10}, {0x0D03, 3, 11},
    {0x1503, 3, 13}, {0x1603, 3, 14}, {0x1703, 3, 15}, {0x1B03, 3, 17}, {0x1003, 3, 18},
    {0x1803, 3, 19}, {0x1303, 3, 20}, {0x1103, 3, 21}, {0x1203, 3, 22}, {0x1C03, 3, 19},
    {0x2503, 3, 25}, {0x1F03, 3, 26}, {0x2003, 3, 27}, {0x2103, 3, 28}, {0x2203, 3, 29},
    {0x2903, 3, 30}, {0x2703, 3, 31}, {0x1D03, 3, 33}, {0x0403, 3, 34}, {0x2403, 3, 35},
    {0x2E03, 3, 36}, {0x2F03, 3, 37}, {0x3003, 3, 38}, {0x2603, 3, 39}, {0x2A03, 3, 42},
    {0x2B03, 3, 43}, {0x2C03, 3, 44}, {0x3103, 3, 45}, {0x1A03, 3, 46}, {0x3203, 3, 49},
    {0x3303, 3, 50}, {0x3403, 3, 51}, {0x3503, 3, 52}, {0x3603, 3, 53}, {0x3903, 3, 58},
    {0x3A03, 3, 59}, {0x3B03, 3, 60}, {0x4003, 3, 62}, {0x4203, 3, 65}, {0x4103, 3, 66},
    {0x4403, 3, 67}, {0x4503, 3, 68}, {0x4603, 3, 69}, {0x4703, 3, 70}, {0x4903, 3, 71},
    {0x0104, 4, 1}, {0x0204, 4, 2}, {0x0304, 4, 3}, {0x0404, 4, 4}, {0x0604, 4, 5},
    {0x0704, 4, 6}, {0x0804, 4, 7}, {0x0904, 4, 9}, {0x0C04, 4, 10}, {0x1204, 4, 11},
    {0x1304, 4, 13}, {0x3204, 4, 17}, {0x3304, 4, 18}, {0x3404, 4, 19}, {0x3504, 4, 20},
    {0x3604, 4, 21}, {0x1004, 4, 25}, {0x1104, 4, 26},
    {0x0105, 5, 1}, {0x0205, 5, 2}, {0x3205, 5, 9}, {0x3305, 5, 10}, {0x3405, 5, 11},
    {0x3505, 5, 12}, {0x3605, 5, 13},
    {-1, 0, 0},
};
static_assert(std::size(softkey_map_wide) == 131);

// Label from a multi-language text number: the 16-bit codes of the entry's
// first line, each from two text bytes (first byte high), never past the
// line's end.
void softkey_label_from_mlt(const char* text) {
  std::int32_t n = 0;
  if (!LineScan(text).number_narrowed(&n)) return;
  const std::uint16_t offset = mlt_text_index(n);
  if (offset == kMltNoEntry) return;
  MltTextLine lines[kMltTextLinesMax] = {};
  mlt_text_lookup(n, offset, lines);
  int count = (static_cast<int>(mlt_text_index(n + 1)) - offset - kMltEntryHead) / 2;
  if (count < 0) count = 0;
  if (count > kSoftKeyLabelWords) count = kSoftKeyLabelWords;
  const auto* bytes = reinterpret_cast<const unsigned char*>(lines[0].text);
  if (bytes == nullptr) return;
  for (int i = 0; i < count && bytes[0] != 0 && bytes[1] != 0; ++i, bytes += 2) {
    softkey_label[i] = bytes[0] << 8 | bytes[1];
  }
}

// Label from codes of four hexadecimal digits each followed by a blank. A
// code is the text up to the first blank after its first character; without
// a further blank the remaining codes read the same text again.
void softkey_label_from_hex(const char* text) {
  const std::size_t length = std::strlen(text);
  std::size_t count = length / kLabelCodeChars;
  if (count > kSoftKeyLabelWords) count = kSoftKeyLabelWords;
  const char* p = text;
  for (std::size_t i = 0; i < count; ++i) {
    const char* blank = *p != '\0' ? std::strchr(p + 1, ' ') : nullptr;
    const std::size_t part = blank != nullptr ? static_cast<std::size_t>(blank - p) : std::strlen(p);
    char code[kLabelCodeChars * 4] = {};
    copy_text(code, part + 1 < sizeof code ? part + 1 : sizeof code, p);
    std::uint32_t word = 0;
    if (!LineScan(code).hex_narrowed(&word)) word = 0;
    softkey_label[i] = static_cast<std::int32_t>(word);
    if (blank != nullptr) p = blank + 1;
  }
}

// Calls f_crt_setuserskey on path 1 (the other paths answer 0): 0, or the
// first nonzero result.
int ZELE_setuserskey_paths(std::int32_t group, std::int32_t mode, const tovi_userskey* def) {
  for (int path = 1; path <= cnc_path_count; ++path) {
    const int r = call_crt_setuserskey(path == 1 ? 1 : 0, group, mode, def);
    if (r != 0) return r;
  }
  return 0;
}

// Polls the new-screen report until it comes or, with a limit, until more
// than limit ticks have passed since start.
void new_screen_wait(std::uint32_t start, std::uint32_t limit) {
  while (f_crt_isnewscrn() == 0) {
    if (limit != 0 && f_clock() - start > limit) return;
    f_os_wait_tim(0);
  }
}

}  // namespace

// ---- keys ----

std::int16_t ZELE_getkey(std::int16_t injected) {
  std::int16_t key = 0;
  if (kept_key != 0) {
    key = kept_key;
    kept_key = 0;
  } else if (injected != 0) {
    key = injected;
  } else if (f_kbhit() != 0) {
    key = f_getch();
    mdi_touch_signal(1);
  }
  const std::uint32_t now = f_clock();
  if (key_state == kKeyNone) {
    if (key != 0) {
      release_time = now + kKeyFirstHoldTicks;
      repeat_time = now + kKeyFirstHoldTicks;
      key_state = kKeyNew;
    }
  } else if (key != 0 && key == last_key) {
    key_state = kKeyHeld;
    if (injected == 0) {
      if ((key_clrbuf_flag & 1) != 0) f_aux_mdi_clrbuf();
      release_time = now + kKeyReleaseTicks;
    }
    if (ticks_since(now, repeat_time) >= 0) {
      key_state |= kKeyActNow;
      repeat_time = now + kKeyRepeatTicks;
    }
  } else if (key != 0) {
    // Another key ends the hold; it comes back as a new key next time.
    kept_key = key;
    key = 0;
    key_hold_end();
  } else if (ticks_since(now, release_time) > 0) {
    key_hold_end();
  } else {
    key = last_key;
    key_state = kKeyHeld;
  }
  last_key = key;
  return key;
}

std::uint8_t ZELE_kbhit(std::uint8_t peek_only) {
  std::uint8_t waiting = kept_key != 0 || f_kbhit() != 0 ? 1 : 0;
  if (key_state != kKeyNone && waiting == 0 && ticks_since(f_clock(), release_time) > 0) {
    kept_key = 0;
    key_hold_end();
  }
  if (peek_only != 0) return waiting;
  if (key_as_touch != 0) waiting = 0;
  if (switch_walk_running() != 0) {
    if (waiting != 0) f_aux_mdi_clrbuf();
    return 0;
  }
  return waiting;
}

std::int16_t ZELE_readfkey() {
  const std::int16_t code = f_crt_readfkey();
  if (switch_walk_running() != 0) return 0;
  return code >= kFunctionKeyFirst && code <= kFunctionKeyLast ? code : 0;
}

// ---- user screens and soft keys ----

const SoftKeyMapRow* softkey_map_find(std::int32_t code, std::uint16_t unit_type) {
  const SoftKeyMapRow* row = (unit_type & kUnitTypeLarge) != 0 ? softkey_map_wide : softkey_map_std;
  for (; row->code != -1; ++row) {
    if (row->code == code) return row;
  }
  return nullptr;
}

void softkey_label_build(const char* text) {
  for (std::int32_t& word : softkey_label) word = kLabelBlank;
  if (text == nullptr) return;
  if (get_mlt_lang_flag() != 0 && mlt_used != 0) {
    softkey_label_from_mlt(text);
  } else {
    softkey_label_from_hex(text);
  }
}

void ZELE_setuserskey(std::int32_t count, const std::int32_t* codes, const char* /*names*/,
                      const char* labels) {
  if (codes == nullptr || labels == nullptr) return;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t group = codes[i] & 0xFF;
    if (group == kNoSoftKeyGroup6 || group == kNoSoftKeyGroup7) continue;
    const SoftKeyMapRow* row = softkey_map_find(codes[i], f_crt_gettype());
    if (row == nullptr) continue;
    // The label row is a fixed field: build from a terminated copy.
    char label[kUserScrnTextSize];
    copy_text(label, sizeof label, labels + static_cast<std::size_t>(i) * kUserScrnTextSize);
    softkey_label_build(label);
    const tovi_userskey def = {row->softkey, -1, row->code >> 8, 0, softkey_label};
    ZELE_setuserskey_paths(row->group, kSoftKeySetMode, &def);
  }
}

void ZELE_setuserscrn(std::int32_t count, std::int32_t* codes) {
  for (int path = 1; path <= cnc_path_count; ++path) {
    call_crt_setuserscrn(path == 1 ? 1 : 0, count, codes);
  }
}

// ---- display hand-over ----

int ZELE_mdi_enable2() {
  dramQvStatus[0] = 0;
  return f_crt_setswt(kSwitchToCnc);
}

void ZELE_mdi_disable2() {
  if (dramAutoChgCntl.enabled == 1 && dramAutoChgCntl.handshake == 1) {
    const volatile std::uint8_t* busy = &dramAutoChgCntl.busy;
    while (*busy != 0) f_os_wait_tim(0);
  }
  dramQvStatus[0] = 1;
  f_crt_setswt(kSwitchToUser);
}

void ZELE_cncscrn_wait() {
  ncscrn = 1;
  f_crt_isnewscrn();
  ZELE_mdi_enable2();
  new_screen_wait(0, 0);
  ZELE_mdi_disable2();
  ncscrn = 0;
}

int ZELE_cncscrn_call(std::int32_t code) {
  int current = 1;
  int count = 0;
  call_cnc_getpath(&current, &count);
  call_cnc_setpath(1);
  ncscrn = 1;
  ZELE_mdi_enable2();
  const int r = call_crt_cncscrn(code);
  ZELE_mdi_disable2();
  ncscrn = 0;
  call_cnc_setpath(current);
  return r;
}

void ZELE_fkey_cncscrn(std::int16_t key, std::int16_t path) {
  const int k = key & 0xFF;
  const int p = path & 0xFF;
  if (p != kHandOverAsKeyPress) {
    ZELE_cncscrn_call(((p << 8) & 0xFF00) + k - kFunctionKeyFirst);
    return;
  }
  int c = k;
  if (k >= kFunctionKeyFirst && k <= kFunctionKeyLast) c = kFunctionKeyChars[k - kFunctionKeyFirst];
  f_crt_isnewscrn();
  ZELE_mdi_enable2();
  f_aux_mdi_putc(static_cast<std::int16_t>(c | kMdiFunctionKeyBit));
  new_screen_wait(f_clock(), kCncScreenTimeoutTicks);
  ZELE_mdi_disable2();
}

void get_cncscrn_request(std::int16_t* out) { *out = cncscrn_request; }

// ---- graphics wrappers ----

int ZELE_opengr() {
  const int r = f_crt_opengr();
  if ((f_crt_gettype() & kUnitTypeNormal) == 0 && large_layout_option()) {
    set_video_mode(kVideoModeLarge);
  }
  return r;
}

int ZELE_closegr() { return f_crt_closegr(); }

int ZELE_setmode(std::uint16_t mode) {
  return f_crt_setmode(large_layout_option() ? kModeLargeLayout : mode);
}

int ZELE_remapallpalette(const std::uint32_t* palette) { return f__remapallpalette(palette); }

std::int32_t ZELE_getcurscrn() { return f_crt_getcurscrn(); }

void empty_hook4(int /*first_row*/, int /*first_column*/, int /*last_row*/, int /*last_column*/) {}

void mdi_keys_reset() {
  key_state = kKeyNone;
  key_clrbuf_flag = 0;
  key_as_touch = 0;
  deferred_key = 0;
  tsw_mdi_key = 0;
  injected_key = 0;
  free_and_clear(user_scrn_codes);
  cnc_path_count = 0;
  std::memset(dramQvStatus, 0, sizeof dramQvStatus);
  ncscrn = 0;
  cncscrn_request = 0;
  std::memset(softkey_label, 0, sizeof softkey_label);
  kept_key = 0;
  release_time = 0;
  repeat_time = 0;
  last_key = 0;
}
