// input_screen.cpp - screen control: who owns the display (the user screens
// or the CNC's screens), new-screen reports, the user-screen list and the
// soft-key labels the runtime registers, graphics open and close.
//
// The CNC takes the display with f_crt_setswt(64), f_crt_cncscrn or a function
// key; only the operator gives it back (select_user_screen, run by the driver).
// f_crt_opengr waits for that tick by tick, like a semaphore wait, so a run of
// the driver regains control while task 1 waits there.
#include <algorithm>
#include <cstdint>

#include "input.h"
#include "text.h"

namespace tovi {
namespace {

constexpr int kSwitchToCnc = 64;     // display and keys to the CNC
constexpr int kSwitchKeysBack = 25;  // keys back to the user screens
constexpr int kCncPath = 1;          // path of the screens the CNC shows by function key
constexpr std::int16_t kBadCount = 2;
constexpr std::int16_t kBadArgument = 3;
constexpr int kFunctionIndexes = 8;
constexpr int kLabelWords = 12;
constexpr int kMaxSoftKeyNumber = 255;

void report_new_screen_locked(Sim& s) {
  s.input.new_screen = true;
  input_log_locked(s, "new screen 0x%x", static_cast<unsigned>(s.input.current_screen));
}

void give_display_to_cnc_locked(Sim& s) { s.input.owner = tovi_sim::DisplayOwner::kCnc; }

// Label words as bytes: < 0x100 one byte, else a Shift-JIS pair high byte first.
std::string label_text(const std::vector<std::int32_t>& words) {
  std::string text;
  for (std::int32_t w : words) {
    const auto u = static_cast<std::uint32_t>(w);
    if (u >= 0x100) text.push_back(static_cast<char>((u >> 8) & 0xFF));
    text.push_back(static_cast<char>(u & 0xFF));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

void cnc_function_screen_locked(Sim& s, int index, bool report) {
  give_display_to_cnc_locked(s);
  s.input.current_screen = tovi_sim::cnc_screen_code(kCncPath, index);
  if (report) report_new_screen_locked(s);
}

}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

// Returns only while the user screens own the display. A wait that nothing
// can end (a thread out of lockstep with no event left) is a deadlock (-1).
extern "C" std::int16_t f_crt_opengr(void) {
  Sim& s = tovi::sim();
  const bool may_wait = s.sync_point("f_crt_opengr", CallKind::kPlain);
  bool logged_wait = false;
  for (;;) {
    bool stuck;
    {
      std::lock_guard lk(s.mu);
      if (s.input.owner == tovi_sim::DisplayOwner::kUser) {
        s.input.graphics_open = true;
        tovi::input_log_locked(s, "opengr");
        return 0;
      }
      if (!logged_wait) tovi::input_log_locked(s, "opengr waits");
      logged_wait = true;
      if (!may_wait) return -1;  // inside an event time does not pass
      stuck = !tovi::on_lockstep_thread() && s.events.empty();
    }
    if (stuck) {
      s.deadlock("deadlock: task " + std::to_string(tovi::calling_task()) +
                 " waits in f_crt_opengr for the user screens");
      return -1;
    }
    s.advance_one_tick();
  }
}

// A close without an open is accepted.
extern "C" std::int16_t f_crt_closegr(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_closegr", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  s.input.graphics_open = false;
  tovi::input_log_locked(s, "closegr");
  return 0;
}

extern "C" std::int16_t f_crt_setmode(std::uint16_t mode) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_setmode", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  s.input.crt_mode = mode;
  tovi::input_log_locked(s, "setmode 0x%x", mode);
  tovi::text_set_mode_locked(s, mode);
  return 0;
}

// 64: display and keys to the CNC (no new-screen report); 25: keys back to the
// user screens, the display stays with its owner; other values change nothing.
extern "C" std::int16_t f_crt_setswt(std::int16_t sw) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_setswt", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  s.input.crt_switch = sw;
  tovi::input_log_locked(s, "setswt %d", sw);
  if (sw == tovi::kSwitchToCnc) {
    tovi::give_display_to_cnc_locked(s);
    s.input.keys_to_user = false;
  } else if (sw == tovi::kSwitchKeysBack) {
    s.input.keys_to_user = true;
  }
  return 0;
}

extern "C" std::int16_t f_crt_isnewscrn(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_isnewscrn", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  const bool pending = s.input.new_screen;
  s.input.new_screen = false;
  return pending ? 1 : 0;
}

// code: path << 8 | function index 0..7; path 1..15, or 0 / 0xF0..0xFF for
// the current path. Other codes: 3.
extern "C" std::int16_t f_crt_cncscrn(std::int32_t code) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_cncscrn", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::input_log_locked(s, "cncscrn 0x%x", static_cast<unsigned>(code));
  const int path = (code >> 8) & 0xFF;
  const bool path_ok = path <= 15 || path >= 0xF0;
  if (code < 0 || code > 0xFFFF || (code & 0xFF) >= tovi::kFunctionIndexes || !path_ok) {
    return tovi::kBadArgument;
  }
  tovi::give_display_to_cnc_locked(s);
  s.input.current_screen = code;
  if (!s.input.never_reports) tovi::report_new_screen_locked(s);
  return 0;
}

extern "C" std::int32_t f_crt_getcurscrn(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_getcurscrn", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  return s.input.current_screen;
}

// Registers the user-screen codes (a new call replaces the list); the list
// is only read.
extern "C" std::int16_t f_crt_setuserscrn(std::int16_t count, std::int32_t* codes) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_setuserscrn", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::input_log_locked(s, "setuserscrn %d", count);
  if (count < 0 || count > tovi::kMaxUserScreens || (count > 0 && codes == nullptr)) {
    return tovi::kBadCount;
  }
  s.input.user_screens.assign(codes, codes + count);
  return 0;
}

// Mode 1 sets the label of soft key def->key on the menu of group (0..7).
extern "C" std::int16_t f_crt_setuserskey(std::int16_t group, std::int16_t mode,
                                          const tovi_userskey* def) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_setuserskey", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (def == nullptr || group < 0 || group >= tovi::kFunctionIndexes || mode != 1 || def->key < 1 ||
      def->key > tovi::kMaxSoftKeyNumber) {
    tovi::input_log_locked(s, "setuserskey %d %d refused", group, mode);
    return tovi::kBadArgument;
  }
  tovi::input_log_locked(s, "setuserskey %d %d %d %d", group, mode, static_cast<int>(def->key),
                         static_cast<int>(def->screen));
  tovi_sim::SoftKey key;
  key.group = group;
  key.key = def->key;
  key.screen = def->screen;
  if (def->label != nullptr) {
    key.label.assign(def->label, def->label + tovi::kLabelWords);
  } else {
    key.label.assign(tovi::kLabelWords, ' ');
  }
  key.text = tovi::label_text(key.label);
  s.input.soft_keys[{group, key.key}] = std::move(key);
  return 0;
}

extern "C" std::uint16_t f_crt_pcinfo(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_pcinfo", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  return s.input.pcinfo;
}

extern "C" std::int16_t f_crt_scrchginf(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_scrchginf", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  const bool request = s.input.cnc_screen_request;
  s.input.cnc_screen_request = false;
  return request ? 1 : 0;
}

extern "C" std::int16_t f_crt_setpalette(std::int16_t index, std::int16_t mode) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_setpalette", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::input_log_locked(s, "setpalette %d %d", index, mode);
  return 0;
}

// ---- control interface -------------------------------------------------------------

namespace tovi_sim {

DisplayOwner display_owner() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.owner;
}

bool keys_to_user() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.keys_to_user;
}

bool select_user_screen(std::int32_t code) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const auto& list = s.input.user_screens;
  if (std::find(list.begin(), list.end(), code) == list.end()) return false;
  s.input.owner = DisplayOwner::kUser;
  s.input.current_screen = code;
  tovi::input_log_locked(s, "select 0x%x", static_cast<unsigned>(code));
  tovi::report_new_screen_locked(s);
  tovi::touch_flush_locked(s);
  return true;
}

std::vector<std::int32_t> user_screens() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.user_screens;
}

std::int32_t current_screen() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.current_screen;
}

bool new_screen_pending() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.new_screen;
}

void set_cnc_screen_never_reports(bool never) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.input.never_reports = never;
}

void request_cnc_screen() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.input.cnc_screen_request = true;
}

void set_pcinfo(std::uint16_t bits) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.input.pcinfo = bits;
}

bool graphics_open() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.graphics_open;
}

int crt_mode() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.crt_mode;
}

int crt_switch() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.crt_switch;
}

std::vector<SoftKey> soft_keys() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  std::vector<SoftKey> keys;
  for (const auto& [where, key] : s.input.soft_keys) keys.push_back(key);
  return keys;
}

}  // namespace tovi_sim
