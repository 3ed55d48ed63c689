// family_input.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's MDI keys, function keys, touch panel, touch ring
// stand-in, display owner and screen control.
//
// Machine keys:
//   cnc_screen_never_reports: true     # f_crt_cncscrn never reports (time-outs)
//   key_repeat: {delay_ms: 256, interval_ms: 32}   # before the runtime sets it
//   crt_pcinfo: 0x80                   # what f_crt_pcinfo answers
// Steps (touch positions in device coordinates):
//   - touch: {x: 100, y: 200}          # the finger goes down (or moves) and stays
//   - release: {}                      # the finger comes up
//   - tap: {x: 100, y: 200, hold: 3}   # down, hold ticks pass, up
//   - key: INPUT                       # a name, one character, or a code 1..255
//   - key: {key: DOWN, hold: 60}       # held: the step ends at the release
//   - fkey: SYSTEM                     # CNC function key by name or index 0..7
//   - cnc_screen_done: 0x1203          # the operator selects a user screen
//                                      #   (empty: the first one registered)
// Expectations:
//   display_owner: user | cnc
//   current_screen: 0x103              # what f_crt_getcurscrn answers
//   mdi_putc: 0x4074                   # the runtime put this into the MDI buffer
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "host/registry.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

constexpr std::uint32_t kDefaultTapHold = 3;
constexpr std::uint32_t kDefaultKeyHold = 1;
constexpr std::uint32_t kMaxHold = 0x7FFFFFFF;
constexpr std::int64_t kMaxCoordinate = 32767;

std::string hex(std::int64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// An integer from min to max; the fault shows the number as written.
std::int64_t read_number(const YAML::Node& v, const std::string& what, std::int64_t min,
                         std::int64_t max) {
  const std::int64_t n = read_i64(v, what);
  if (n < min || n > max) {
    throw InputFault(v, what + ": expected a number from " + std::to_string(min) + " to " +
                            std::to_string(max) + ", got " + excerpt(v.Scalar()));
  }
  return n;
}

std::uint32_t read_hold(const YAML::Node& map, const std::string& what, std::uint32_t fallback) {
  const YAML::Node hold = map["hold"];
  if (!hold) return fallback;
  return static_cast<std::uint32_t>(read_number(hold, what + " hold", 1, kMaxHold));
}

struct Point {
  int x = 0;
  int y = 0;
};

// Empty when p lies on the unit's screen (or its size is not known).
std::string off_screen(const std::string& what, Point p, const RunLimits& limits) {
  if (limits.screen_width <= 0 || (p.x < limits.screen_width && p.y < limits.screen_height)) {
    return {};
  }
  return what + ": (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
         ") lies outside the screen of " + std::to_string(limits.screen_width) + " x " +
         std::to_string(limits.screen_height);
}

Point read_point(const YAML::Node& v, const std::string& what) {
  for (const char* field : {"x", "y"}) {
    if (!v[field]) throw InputFault(v, what + ": " + field + " is missing");
  }
  return {static_cast<int>(read_number(v["x"], what + " x", 0, kMaxCoordinate)),
          static_cast<int>(read_number(v["y"], what + " y", 0, kMaxCoordinate))};
}

// ---- key names ---------------------------------------------------------------------

struct KeyName {
  const char* name;
  std::uint16_t code;
};
constexpr KeyName kKeyNames[] = {
    {"DELETE", tovi_sim::kKeyDelete},
    {"EOB", tovi_sim::kKeyEob},
    {"INPUT", tovi_sim::kKeyInput},
    {"RIGHT", tovi_sim::kKeyRight},
    {"LEFT", tovi_sim::kKeyLeft},
    {"DOWN", tovi_sim::kKeyDown},
    {"UP", tovi_sim::kKeyUp},
    {"PAGEDOWN", tovi_sim::kKeyPageDown},
    {"PAGEUP", tovi_sim::kKeyPageUp},
    {"ADDINPUT", tovi_sim::kKeyAddInput},
    {"CAN", tovi_sim::kKeyCan},
    {"SHIFT", tovi_sim::kKeyShift},
    {"SOFTLEFT", tovi_sim::kKeySoftLeftEnd},
    {"SOFTRIGHT", tovi_sim::kKeySoftRightEnd},
};
constexpr std::array<const char*, 8> kFunctionKeyNames = {"POS",     "PROG",  "OFS",    "SYSTEM",
                                                          "MESSAGE", "GRAPH", "CUSTOM", "CUSTOM2"};

// A key: one printable character is that character; a name (any case) from
// the table or SOFT1..SOFT10; otherwise a code 1..255.
std::uint16_t read_key(const YAML::Node& v, const std::string& what) {
  const std::string text = read_text(v, what);
  if (text.size() == 1 && text[0] >= 0x20 && text[0] <= 0x7E) {
    return static_cast<std::uint16_t>(text[0]);
  }
  const std::string name = upper(text);
  for (const KeyName& k : kKeyNames) {
    if (name == k.name) return k.code;
  }
  if (name.rfind("SOFT", 0) == 0) {
    for (int i = 1; i <= 10; ++i) {
      if (name == "SOFT" + std::to_string(i)) {
        return static_cast<std::uint16_t>(tovi_sim::kKeySoft1 + i - 1);
      }
    }
  }
  if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
    return static_cast<std::uint16_t>(read_number(v, what, 1, 255));
  }
  std::string names;
  for (const KeyName& k : kKeyNames) names += std::string(names.empty() ? "" : ", ") + k.name;
  throw InputFault(v, what + ": unknown key " + excerpt(text) +
                          " (one character, a code 1 to 255, " + names + ", SOFT1..SOFT10)");
}

// ---- steps -------------------------------------------------------------------------------

class TouchStep : public Step {
 public:
  explicit TouchStep(Point p) : p_(p) {}
  StepOutcome run(RunContext&) override {
    tovi_sim::touch(p_.x, p_.y);
    return StepOutcome::ok();
  }
  std::string describe() const override {
    return "touch " + std::to_string(p_.x) + "," + std::to_string(p_.y);
  }
  std::string check_input(const RunLimits& limits) const override {
    return off_screen("touch", p_, limits);
  }

 private:
  Point p_;
};

std::unique_ptr<Step> parse_touch(const YAML::Node& v) {
  check_fields(v, "touch", {"x", "y"}, "{x: 100, y: 200}");
  return std::make_unique<TouchStep>(read_point(v, "touch"));
}

class ReleaseStep : public Step {
 public:
  StepOutcome run(RunContext&) override {
    tovi_sim::release();
    return StepOutcome::ok();
  }
  std::string describe() const override { return "release"; }
};

std::unique_ptr<Step> parse_release(const YAML::Node& v) {
  if (!v.IsNull() && !(v.IsMap() && v.size() == 0)) {
    throw InputFault(v, "release: expected nothing or {}");
  }
  return std::make_unique<ReleaseStep>();
}

// Down, hold ticks, up: the step ends with the release.
class TapStep : public Step {
 public:
  TapStep(Point p, std::uint32_t hold) : p_(p), hold_(hold) {}
  StepOutcome run(RunContext& ctx) override {
    tovi_sim::touch(p_.x, p_.y);
    StepOutcome held = ctx.run_for(hold_);
    tovi_sim::release();
    return held;
  }
  std::string describe() const override {
    return "tap " + std::to_string(p_.x) + "," + std::to_string(p_.y) + " hold " +
           std::to_string(hold_);
  }
  std::string check_input(const RunLimits& limits) const override {
    return off_screen("tap", p_, limits);
  }
  std::uint64_t ends_at(std::uint64_t at, const RunLimits&) const override { return at + hold_; }

 private:
  Point p_;
  std::uint32_t hold_;
};

std::unique_ptr<Step> parse_tap(const YAML::Node& v) {
  check_fields(v, "tap", {"x", "y", "hold"}, "{x: 100, y: 200, hold: 3}");
  return std::make_unique<TapStep>(read_point(v, "tap"), read_hold(v, "tap", kDefaultTapHold));
}

// The runtime takes a key that comes again within 32 ticks of the moment it
// read its press, or within 4 ticks of its last repeat, for the same key
// held. A key step pressing the key the key step before it pressed first
// waits one tick past both, so that each step is a press of its own.
constexpr std::uint32_t kKeyHeldAfterRead = 33;
constexpr std::uint32_t kKeyHeldAfterRelease = 5;
// How long the step waits at most for the runtime to read the earlier press
// from the buffer (a runtime busy beyond that reads both presses as one).
constexpr std::uint32_t kKeyUnreadTicks = 250;

bool key_queued(std::uint16_t code) {
  const std::vector<std::uint16_t> queued = tovi_sim::keys_queued();
  return std::find(queued.begin(), queued.end(), code) != queued.end();
}

// Runs until the runtime takes the next press of the last stroke's key as a
// new press.
StepOutcome await_key_release(RunContext& ctx, const KeyStroke& last) {
  std::uint32_t read = last.press;  // when the runtime took the press, at the latest
  for (std::uint32_t waited = 0; waited < kKeyUnreadTicks && key_queued(last.code); ++waited) {
    StepOutcome outcome = ctx.run_for(1);
    if (!outcome.is_ok()) return outcome;
    read = ctx.clock();
  }
  const std::uint32_t now = ctx.clock();
  std::uint32_t ticks = 0;
  for (const std::uint32_t free_at :
       {read + kKeyHeldAfterRead, last.release + kKeyHeldAfterRelease}) {
    const auto ahead = static_cast<std::int32_t>(free_at - now);
    if (ahead > 0) ticks = std::max(ticks, static_cast<std::uint32_t>(ahead));
  }
  return ticks == 0 ? StepOutcome::ok() : ctx.run_for(ticks);
}

// The key is pressed and held for hold ticks; the step ends at the release.
class KeyStep : public Step {
 public:
  KeyStep(std::uint16_t code, std::uint32_t hold) : code_(code), hold_(hold) {}
  StepOutcome run(RunContext& ctx) override {
    KeyStroke* last = ctx.last_key_stroke();
    if (last != nullptr && last->code == code_) {
      StepOutcome released = await_key_release(ctx, *last);
      if (!released.is_ok()) return released;
    }
    const std::uint32_t press = ctx.clock();
    tovi_sim::press_key(code_, hold_);
    StepOutcome held = ctx.run_for(hold_);
    if (last != nullptr) *last = {code_, press, ctx.clock()};
    return held;
  }
  std::string describe() const override {
    return "key " + std::to_string(code_) + " hold " + std::to_string(hold_);
  }
  std::uint64_t ends_at(std::uint64_t at, const RunLimits&) const override { return at + hold_; }

 private:
  std::uint16_t code_;
  std::uint32_t hold_;
};

std::unique_ptr<Step> parse_key(const YAML::Node& v) {
  if (v.IsMap()) {
    check_fields(v, "key", {"key", "hold"}, "{key: DOWN, hold: 60}");
    if (!v["key"]) throw InputFault(v, "key: the field key is missing");
    return std::make_unique<KeyStep>(read_key(v["key"], "key"),
                                     read_hold(v, "key", kDefaultKeyHold));
  }
  return std::make_unique<KeyStep>(read_key(v, "key"), kDefaultKeyHold);
}

class FunctionKeyStep : public Step {
 public:
  explicit FunctionKeyStep(int index) : index_(index) {}
  StepOutcome run(RunContext&) override {
    tovi_sim::function_key(index_);
    return StepOutcome::ok();
  }
  std::string describe() const override {
    return std::string("fkey ") + kFunctionKeyNames[static_cast<std::size_t>(index_)];
  }

 private:
  int index_;
};

std::unique_ptr<Step> parse_fkey(const YAML::Node& v) {
  const std::string text = read_text(v, "fkey");
  const std::string name = upper(text);
  for (std::size_t i = 0; i < kFunctionKeyNames.size(); ++i) {
    if (name == kFunctionKeyNames[i]) return std::make_unique<FunctionKeyStep>(static_cast<int>(i));
  }
  if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
    return std::make_unique<FunctionKeyStep>(static_cast<int>(read_number(v, "fkey", 0, 7)));
  }
  throw InputFault(v, "fkey: unknown function key " + excerpt(text) +
                          " (POS, PROG, OFS, SYSTEM, MESSAGE, GRAPH, CUSTOM, CUSTOM2 or 0..7)");
}

// The operator picks a user screen on the CNC (by default the first one the
// runtime registered): the display goes back to the user screens.
class ScreenDoneStep : public Step {
 public:
  explicit ScreenDoneStep(std::optional<std::int32_t> code) : code_(code) {}
  StepOutcome run(RunContext&) override {
    const std::vector<std::int32_t> registered = tovi_sim::user_screens();
    if (!code_ && registered.empty()) {
      return StepOutcome::run_failed("no user screen is registered");
    }
    const std::int32_t code = code_ ? *code_ : registered.front();
    if (!tovi_sim::select_user_screen(code)) {
      std::string list;
      for (std::int32_t c : registered) list += (list.empty() ? "" : " ") + hex(c);
      return StepOutcome::run_failed("user screen " + hex(code) + " is not registered (" +
                                     (list.empty() ? "none is" : list) + ")");
    }
    return StepOutcome::ok();
  }
  std::string describe() const override {
    return code_ ? "cnc_screen_done " + hex(*code_) : "cnc_screen_done";
  }

 private:
  std::optional<std::int32_t> code_;
};

std::unique_ptr<Step> parse_cnc_screen_done(const YAML::Node& v) {
  if (v.IsNull()) return std::make_unique<ScreenDoneStep>(std::nullopt);
  return std::make_unique<ScreenDoneStep>(
      static_cast<std::int32_t>(read_number(v, "cnc_screen_done", 0, 0x7FFFFFFF)));
}

// ---- expectations ---------------------------------------------------------------------------

class OwnerExpectation : public Expectation {
 public:
  explicit OwnerExpectation(tovi_sim::DisplayOwner owner) : owner_(owner) {}
  bool check(const RunContext&, std::string* found) const override {
    const tovi_sim::DisplayOwner now = tovi_sim::display_owner();
    if (now == owner_) return true;
    *found = std::string("the ") + name(now) + " owns the display";
    return false;
  }
  std::string describe() const override { return std::string("display_owner ") + name(owner_); }

 private:
  static const char* name(tovi_sim::DisplayOwner o) {
    return o == tovi_sim::DisplayOwner::kUser ? "user" : "cnc";
  }
  tovi_sim::DisplayOwner owner_;
};

std::unique_ptr<Expectation> parse_display_owner(const YAML::Node& v) {
  const std::string text = read_text(v, "display_owner");
  if (text == "user") return std::make_unique<OwnerExpectation>(tovi_sim::DisplayOwner::kUser);
  if (text == "cnc") return std::make_unique<OwnerExpectation>(tovi_sim::DisplayOwner::kCnc);
  throw InputFault(v, "display_owner: expected user or cnc, got " + excerpt(text));
}

class CurrentScreenExpectation : public Expectation {
 public:
  explicit CurrentScreenExpectation(std::int32_t code) : code_(code) {}
  bool check(const RunContext&, std::string* found) const override {
    const std::int32_t now = tovi_sim::current_screen();
    if (now == code_) return true;
    *found = "the current screen is " + hex(now);
    return false;
  }
  std::string describe() const override { return "current_screen " + hex(code_); }

 private:
  std::int32_t code_;
};

std::unique_ptr<Expectation> parse_current_screen(const YAML::Node& v) {
  return std::make_unique<CurrentScreenExpectation>(read_i32(v, "current_screen"));
}

class PutcExpectation : public Expectation {
 public:
  explicit PutcExpectation(std::int16_t code) : code_(code) {}
  bool check(const RunContext&, std::string* found) const override {
    const std::vector<std::int16_t> log = tovi_sim::mdi_putc_log();
    if (std::find(log.begin(), log.end(), code_) != log.end()) return true;
    std::string list;
    for (std::int16_t c : log)
      list += (list.empty() ? "" : " ") + hex(static_cast<std::uint16_t>(c));
    *found = log.empty() ? "nothing was put" : "put were " + list;
    return false;
  }
  std::string describe() const override {
    return "mdi_putc " + hex(static_cast<std::uint16_t>(code_));
  }

 private:
  std::int16_t code_;
};

std::unique_ptr<Expectation> parse_mdi_putc(const YAML::Node& v) {
  return std::make_unique<PutcExpectation>(
      static_cast<std::int16_t>(read_number(v, "mdi_putc", 0, 0xFFFF)));
}

// ---- machine keys ----------------------------------------------------------------------------

void read_never_reports(const YAML::Node& v, Machine* m) {
  const bool never = read_bool(v, "cnc_screen_never_reports");
  m->setup.push_back([never] { tovi_sim::set_cnc_screen_never_reports(never); });
}

void read_key_repeat(const YAML::Node& v, Machine* m) {
  check_fields(v, "key_repeat", {"delay_ms", "interval_ms"}, "{delay_ms: 256, interval_ms: 32}");
  for (const char* field : {"delay_ms", "interval_ms"}) {
    if (!v[field]) throw InputFault(v, std::string("key_repeat: ") + field + " is missing");
  }
  const int delay = static_cast<int>(read_number(v["delay_ms"], "key_repeat delay_ms", 0, 32767));
  const int interval =
      static_cast<int>(read_number(v["interval_ms"], "key_repeat interval_ms", 0, 32767));
  m->setup.push_back([delay, interval] { tovi_sim::set_key_repeat(delay, interval); });
}

void read_pcinfo(const YAML::Node& v, Machine* m) {
  const auto bits = static_cast<std::uint16_t>(read_number(v, "crt_pcinfo", 0, 0xFFFF));
  m->setup.push_back([bits] { tovi_sim::set_pcinfo(bits); });
}

}  // namespace

void register_input(Registry& r) {
  r.machine_keys.insert({{"cnc_screen_never_reports", read_never_reports},
                         {"key_repeat", read_key_repeat},
                         {"crt_pcinfo", read_pcinfo}});
  r.steps.insert({{"touch", parse_touch},
                  {"release", parse_release},
                  {"tap", parse_tap},
                  {"key", parse_key},
                  {"fkey", parse_fkey},
                  {"cnc_screen_done", parse_cnc_screen_done}});
  r.expectations.insert({{"display_owner", parse_display_owner},
                         {"current_screen", parse_current_screen},
                         {"mdi_putc", parse_mdi_putc}});
}

}  // namespace qvsim
