// family_standins.cpp - the machine-file key of the stand-ins of the
// application's other tasks (see standins.h for the form).
#include <cstring>
#include <memory>
#include <string>

#include "host/registry.h"
#include "host/standins.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

// The least memory an mruby interpreter may be given: far less than an
// interpreter needs to open, so that a machine can have one that cannot.
constexpr std::int64_t kMinMrubyMemoryCap = 4096;

// The upper bound keeps the top bit clear, so the result has the same value whether it is held as
// a signed or an unsigned 32-bit number.
std::uint32_t read_after(const YAML::Node& v, const std::string& what) {
  return static_cast<std::uint32_t>(read_range(v, what, 0, 0x7FFFFFFF));
}

// Here size is an exclusive limit: with size 16, 15 bytes pass and 16 throw. It must be at least
// 1, since size - 1 in the message would wrap around for 0.
std::string read_bounded_text(const YAML::Node& v, const std::string& what, std::size_t size) {
  const std::string text = read_text(v, what);
  if (text.size() >= size) {
    throw InputFault(v, what + ": at most " + std::to_string(size - 1) + " characters");
  }
  return text;
}

// "MAJOR.MINOR", two whole numbers.
void read_data_version(const YAML::Node& v, StandinSettings::Background* bg) {
  const std::string text = read_text(v, "standins background data_version");
  const auto dot = text.find('.');
  // Four digits at most keeps each part no larger than 9999, so the std::stoi calls below can
  // neither overflow nor meet a non-digit. A sign, a space or an empty part fails.
  const auto digits = [](const std::string& t) {
    return !t.empty() && t.size() <= 4 && t.find_first_not_of("0123456789") == std::string::npos;
  };
  // The npos test must come first. Without it, "28" would pass: dot + 1 wraps to 0, and both
  // substrings would be the whole text. "1.2.3" fails because its second part, "2.3", still holds
  // a dot.
  if (dot == std::string::npos || !digits(text.substr(0, dot)) || !digits(text.substr(dot + 1))) {
    throw InputFault(v, "standins background data_version: expected MAJOR.MINOR, e.g. \"2.8\"");
  }
  // The parts are separate whole numbers, not a decimal fraction: "2.8" gives 2 and 8, while
  // "2.10" gives 2 and 10 and so has the higher minor number.
  bg->data_major = std::stoi(text.substr(0, dot));
  bg->data_minor = std::stoi(text.substr(dot + 1));
}

// Writes straight into the caller's settings and leaves fields whose keys are missing as they
// were. A throw halfway does no harm to the machine, because read_standins passes a local copy.
void read_background(const YAML::Node& v, StandinSettings::Background* bg) {
  const std::string what = "standins background";
  check_fields(v, what,
               {"status", "error1", "error2", "after", "edition", "driver_version", "data_version"},
               "{status: 1}");
  if (v["status"]) bg->status = read_i32(v["status"], what + " status");
  if (v["error1"]) bg->error1 = read_i32(v["error1"], what + " error1");
  if (v["error2"]) bg->error2 = read_i32(v["error2"], what + " error2");
  if (v["after"]) bg->after = read_after(v["after"], what + " after");
  if (v["edition"]) {
    bg->edition = read_bounded_text(v["edition"], what + " edition", kStandinEditionSize);
  }
  if (v["driver_version"]) {
    bg->driver_version =
        read_bounded_text(v["driver_version"], what + " driver_version", kStandinDriverVersionSize);
  }
  if (v["data_version"]) read_data_version(v["data_version"], bg);
}

void read_task3(const YAML::Node& v, StandinSettings::Task3* t) {
  const std::string what = "standins task3";
  check_fields(v, what, {"status", "sram_ready", "after", "debug_handshake"},
               "{status: 0, sram_ready: true}");
  if (v["status"]) t->status = read_i32(v["status"], what + " status");
  if (v["sram_ready"]) t->sram_ready = read_bool(v["sram_ready"], what + " sram_ready");
  if (v["after"]) t->after = read_after(v["after"], what + " after");
  if (v["debug_handshake"]) {
    t->debug_handshake = read_bool(v["debug_handshake"], what + " debug_handshake");
  }
}

void read_timer(const YAML::Node& v, StandinSettings::Timer* t) {
  const std::string what = "standins timer";
  check_fields(v, what, {"startup_script", "link_table"}, "{startup_script: -1}");
  if (v["startup_script"]) {
    // The range starts at -1 rather than 0, so -1 is a legal setting here, and its upper end is
    // the largest value the 16-bit field can hold.
    t->startup_script = static_cast<std::int16_t>(
        read_range(v["startup_script"], what + " startup_script", -1, 32767));
  }
  if (v["link_table"]) t->link_table = read_bool(v["link_table"], what + " link_table");
}

void read_autochg(const YAML::Node& v, StandinSettings::AutoChg* a) {
  const std::string what = "standins autochg";
  check_fields(v, what, {"busy", "release_after"}, "{busy: 1, release_after: 10}");
  if (v["busy"]) a->busy = static_cast<std::uint8_t>(read_range(v["busy"], what + " busy", 0, 255));
  if (v["release_after"])
    a->release_after = read_after(v["release_after"], what + " release_after");
}

void read_message_logs(const YAML::Node& v, std::vector<StandinSettings::MessageLog>* out) {
  const std::string what = "standins message_logs";
  if (!v.IsSequence()) throw InputFault(v, what + ": expected a list of logs");
  // One flag for each possible log number. The index stays in bounds because a log that is given
  // is limited to 0 to 3.
  bool used[4] = {};
  for (const YAML::Node& e : v) {
    check_fields(e, what, {"log", "signals", "bits", "first_message", "numbering", "blocks"},
                 "{log: 0, signals: \"R420\", bits: 8}");
    StandinSettings::MessageLog l;
    if (e["log"]) l.log = static_cast<int>(read_range(e["log"], what + " log", 0, 3));
    if (!e["signals"]) throw InputFault(e, what + ": signals missing, e.g. \"R420\"");
    l.signals = read_text(e["signals"], what + " signals");
    tovi_sim::PmcAddress a;
    std::string error;
    // The address is parsed just to validate it; the settings keep the text. A bit other than -1
    // means that the address names a single bit, as "R420.3" would, and this field needs a whole
    // byte.
    if (!tovi_sim::parse_pmc_address(l.signals, &a, &error) || a.bit != -1) {
      throw InputFault(e["signals"], what + " signals: a PMC byte such as \"R420\"");
    }
    if (e["bits"]) l.bits = static_cast<int>(read_range(e["bits"], what + " bits", 1, 64));
    if (e["first_message"]) {
      l.first_message =
          static_cast<int>(read_range(e["first_message"], what + " first_message", 0, 65000));
    }
    if (e["numbering"]) {
      l.numbering = static_cast<int>(read_range(e["numbering"], what + " numbering", 0, 1));
    }
    if (e["blocks"]) {
      // The limit depends on l.log, so log has to be read first. It keeps log + blocks within 4:
      // log 0 may take up to four blocks, log 3 just one.
      l.blocks = static_cast<int>(read_range(e["blocks"], what + " blocks", 1, 4 - l.log));
    }
    // Two entries that both omit log share the same default number, so the second is refused here
    // as well.
    if (used[l.log]) throw InputFault(e, what + ": log " + std::to_string(l.log) + " twice");
    used[l.log] = true;
    out->push_back(l);
  }
}

void read_log_date_format(const YAML::Node& v, StandinSettings* s) {
  const std::string what = "standins log_date_format";
  check_fields(v, what, {"codes", "separators"}, "{codes: [1, 3, 4], separators: \"//\"}");
  // Starts from a fresh DateFormat that replaces the old one as a whole at the end, so codes or
  // separators left out take the DateFormat defaults.
  StandinSettings::DateFormat f;
  if (const YAML::Node c = v["codes"]) {
    if (!c.IsSequence() || c.size() > 6) throw InputFault(c, what + " codes: at most 6 codes");
    for (std::size_t i = 0; i < c.size(); ++i) {
      f.codes[i] = static_cast<std::uint8_t>(read_range(c[i], what + " codes", 0, 8));
    }
  }
  if (const YAML::Node t = v["separators"]) {
    const std::string text = read_text(t, what + " separators");
    if (text.size() > 6) throw InputFault(t, what + " separators: at most 6 characters");
    // Copies the bytes without a terminating zero, and the length test above keeps the copy to
    // six. With "//" two bytes are written and the rest of the field keeps its default.
    std::memcpy(f.separators, text.data(), text.size());
  }
  s->log_date_format = f;
}

void read_standins(const YAML::Node& v, Machine* m) {
  // A standins key with no value is accepted and leaves m->standins as it is.
  if (v.IsNull()) return;
  check_fields(v, "standins",
               {"background", "task3", "timer", "autochg", "blink", "message_logs",
                "log_date_format", "mruby_memory_cap"},
               "{background: {status: 1}}");
  StandinSettings s;
  if (v["background"]) read_background(v["background"], &s.background);
  if (v["task3"]) read_task3(v["task3"], &s.task3);
  if (v["timer"]) read_timer(v["timer"], &s.timer);
  if (v["autochg"]) read_autochg(v["autochg"], &s.autochg);
  if (v["blink"]) s.blink = read_bool(v["blink"], "standins blink");
  if (v["message_logs"]) read_message_logs(v["message_logs"], &s.message_logs);
  if (v["log_date_format"]) read_log_date_format(v["log_date_format"], &s);
  if (v["mruby_memory_cap"]) {
    // The upper bound is the largest 32-bit unsigned value, so the cast loses nothing; 4096 is the
    // smallest cap accepted.
    s.mruby_memory_cap = static_cast<std::uint32_t>(read_range(
        v["mruby_memory_cap"], "standins mruby_memory_cap", kMinMrubyMemoryCap, 0xFFFFFFFF));
  }
  // Stored last, after every part has been read, so an InputFault leaves the machine's earlier
  // settings intact. The settings are kept as data, with no closure queued in m->setup.
  m->standins = s;
}

// The F-ROM writer of another task asks the runtime to stop for a write of
// new screen data.
class FromWriteStep : public Step {
 public:
  explicit FromWriteStep(std::uint32_t write_ticks) : write_ticks_(write_ticks) {}
  StepOutcome run(RunContext&) override {
    // A false result becomes a failed step with a message, not an exception, so the scenario can
    // report it like other run failures.
    if (!request_from_write(write_ticks_)) {
      return StepOutcome::run_failed("the runtime has no FROMWriteData");
    }
    return StepOutcome::ok();
  }
  std::string describe() const override { return "from_write " + std::to_string(write_ticks_); }

 private:
  std::uint32_t write_ticks_;
};

std::unique_ptr<Step> parse_from_write(const YAML::Node& v) {
  // An empty from_write takes the default duration. An explicit 0 is different: it goes through
  // read_range and is passed on as zero ticks.
  if (v.IsNull()) return std::make_unique<FromWriteStep>(kFromWriteDefaultTicks);
  return std::make_unique<FromWriteStep>(
      static_cast<std::uint32_t>(read_range(v, "from_write", 0, 0x7FFFFFFF)));
}

}  // namespace

// A standard map's insert does not overwrite, so if either name is already registered, the earlier
// entry stays and this one is dropped without notice.
void register_standins(Registry& r) {
  r.machine_keys.insert({"standins", read_standins});
  r.steps.insert({"from_write", parse_from_write});
}

}  // namespace qvsim
