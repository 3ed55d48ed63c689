// family_services.cpp - machine-file keys, scenario steps and expectations of
// the services the script modules reach: CNC histories, CNC identity and
// protection, F-ROM user files, the serial line, and failures injected by
// call name.
//
// Machine keys:
//   cnc_history:
//     operations: 12                          # records of the operation history
//     alarms:                                 # alarm history, record 1 first
//       - {values: [2026, 12, 15, 10, 0, 1, 1, 1001, 0, 0, 1], text: "OVERTRAVEL"}
//     messages:                               # operator-message history
//       - {values: [2026, 12, 15, 9, 30, 0, 2001, 0], text: "DOOR OPEN"}
//   cnc_identity:
//     id: [1, 2, 3, 4]                        # f_cnc_rdcncid
//     status: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]   # f_cnc_statinfo2 (twelve values)
//     software: [{kind: 1, series: "ABCD", version: "0001"}]
//     hardware: [{id1: 100, id2: 200, values: [1, 2, 3, 4, 5, 6]}]
//     alarms: [{number: 1001, type: 2, axis: 1, text: "OVERTRAVEL +X"}]
//     diag_numbers: [10, 20, 9999]
//     operation_level: 3
//     password: "1234"                        # empty: every password is taken
//     protect: [{item: 3, read: 2, write: 4}]
//   from_files: [{name: "LOG.TXT", content: "text", attribute: 0}]   # F-ROM user files
//   serial: {loopback: false, input: "text"}  # the line's loopback and bytes to read
//   call_faults:                              # a call of that name answers code
//     - {call: f_open, code: 24, calls: 0, skip: 0, ticks: 0}
// Steps:
//   - serial_input: "text"                    # bytes the line receives now
//   - call_fault: {call: f_rs_read, code: -1, calls: 1}
// Expectation:
//   serial_sent: "text"                       # the runtime sent these bytes (in order, among others)
#include <cstdint>
#include <string>
#include <vector>

#include "host/registry.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

// The bounds handed to read_range are the exact limits of a signed 16-bit integer, so a value
// inside them passes through the cast unchanged. Unsigned fields such as the operation count call
// read_range with 0 to 65535 instead, because a value like 40000 does not fit here.
std::int16_t read_i16(const YAML::Node& v, const std::string& what) {
  return static_cast<std::int16_t>(read_range(v, what, -32768, 32767));
}

// A list of at most n 16-bit values.
template <std::size_t N>
std::array<std::int16_t, N> read_values(const YAML::Node& v, const std::string& what) {
  // The size test has to come before the copy: the loop below runs to v.size(), so a longer list
  // would write past the end of the array. A bare number is refused too, even where one value
  // would do.
  if (!v.IsSequence() || v.size() > N) {
    throw InputFault(v, what + ": expected a list of at most " + std::to_string(N) + " numbers");
  }
  // The braces zero the whole array, which defines the tail of a short list. With N = 11, [2026,
  // 12, 15] fills out[0] to out[2] and leaves eight zeros; an empty list gives all zeros.
  std::array<std::int16_t, N> out{};
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = read_i16(v[i], what);
  return out;
}

// The limit is inclusive and counts bytes, as std::string::size does. With max = 4, "ABCD" passes
// and "ABCDE" throws, and a UTF-8 character outside ASCII uses up two or more of the allowance.
std::string read_short_text(const YAML::Node& v, const std::string& what, std::size_t max) {
  const std::string t = read_text(v, what);
  if (t.size() > max) throw InputFault(v, what + ": at most " + std::to_string(max) + " characters");
  return t;
}

// Parses everything into locals and touches the machine in the last statement only, so an
// InputFault from a bad entry leaves m->setup without a half-read history.
void read_history(const YAML::Node& v, Machine* m) {
  check_fields(v, "cnc_history", {"operations", "alarms", "messages"},
               "{operations: 12, alarms: [{values: [2026, 12, 15], text: \"ALARM\"}]}");
  std::vector<tovi_sim::AlarmHistoryRecord> alarms;
  std::vector<tovi_sim::MessageHistoryRecord> messages;
  std::uint16_t operations = 0;
  if (v["operations"]) {
    operations = static_cast<std::uint16_t>(read_range(v["operations"], "cnc_history operations", 0, 65535));
  }
  // No test for the key is needed here: yaml-cpp gives an undefined node for a missing key, and
  // looping over that runs zero times.
  for (const YAML::Node& e : v["alarms"]) {
    check_fields(e, "cnc_history alarms", {"values", "text"}, "{values: [2026, 12, 15], text: \"ALARM\"}");
    tovi_sim::AlarmHistoryRecord r;
    if (e["values"]) r.values = read_values<11>(e["values"], "cnc_history alarms values");
    if (e["text"]) r.text = read_short_text(e["text"], "cnc_history alarms text", 64);
    alarms.push_back(r);
  }
  for (const YAML::Node& e : v["messages"]) {
    check_fields(e, "cnc_history messages", {"values", "text"}, "{values: [2026, 12, 15], text: \"MSG\"}");
    tovi_sim::MessageHistoryRecord r;
    if (e["values"]) r.values = read_values<8>(e["values"], "cnc_history messages values");
    if (e["text"]) r.text = read_short_text(e["text"], "cnc_history messages text", 255);
    messages.push_back(r);
  }
  // Captured by value because the locals end with this function while the closure stays in
  // m->setup. All three setters are called even for parts the key left out, so a cnc_history with
  // operations alone also sets an empty alarm list and an empty message list.
  m->setup.push_back([alarms, messages, operations] {
    tovi_sim::set_alarm_history(alarms);
    tovi_sim::set_message_history(messages);
    tovi_sim::set_operation_history_count(operations);
  });
}

// Carries one protect entry from parsing to the setup closure. The parser keeps item within 0 to
// 15 and both levels within 0 to 7. A level left out stays 0 and is still applied: {item: 3,
// write: 4} sets read level 0 on item 3.
struct Protect {
  int item = 0;
  std::int16_t read = 0;
  std::int16_t write = 0;
};

// Fills one CncIdentity that starts from its own defaults, so a key left out keeps the default.
// Protection levels are gathered apart from it because they are set through a different call, one
// item at a time.
void read_identity(const YAML::Node& v, Machine* m) {
  const std::string what = "cnc_identity";
  check_fields(v, what,
               {"id", "status", "software", "hardware", "alarms", "diag_numbers", "operation_level",
                "password", "protect"},
               "{id: [1, 2, 3, 4], operation_level: 3, password: \"1234\"}");
  tovi_sim::CncIdentity id;
  // A key written without a value is still defined in yaml-cpp, so it enters this branch and fails
  // the sequence test. A list shorter than four overwrites the leading elements and leaves the
  // others at their defaults.
  if (const YAML::Node n = v["id"]) {
    if (!n.IsSequence() || n.size() > 4) throw InputFault(n, what + " id: expected at most 4 numbers");
    for (std::size_t i = 0; i < n.size(); ++i) id.id[i] = read_u32(n[i], what + " id");
  }
  // Unlike id, this replaces the whole array: status: [5] yields 5 followed by eleven zeros,
  // whatever the defaults were.
  if (v["status"]) id.status = read_values<12>(v["status"], what + " status");
  // No field is compulsory in the software, hardware and alarms lists. An entry that omits some is
  // still appended, with the defaults of its struct in their place, and the entries keep the order
  // of the list.
  for (const YAML::Node& e : v["software"]) {
    check_fields(e, what + " software", {"kind", "series", "version"}, "{kind: 1, series: \"ABCD\", version: \"0001\"}");
    tovi_sim::CncIdentity::Software sw;
    if (e["kind"]) sw.kind = read_i16(e["kind"], what + " software kind");
    if (e["series"]) sw.series = read_short_text(e["series"], what + " software series", 4);
    if (e["version"]) sw.version = read_short_text(e["version"], what + " software version", 4);
    id.software.push_back(sw);
  }
  for (const YAML::Node& e : v["hardware"]) {
    check_fields(e, what + " hardware", {"id1", "id2", "values"}, "{id1: 100, id2: 200, values: [1, 2]}");
    tovi_sim::CncIdentity::Hardware hw;
    if (e["id1"]) hw.id1 = read_i32(e["id1"], what + " hardware id1");
    if (e["id2"]) hw.id2 = read_i32(e["id2"], what + " hardware id2");
    if (e["values"]) hw.values = read_values<6>(e["values"], what + " hardware values");
    id.hardware.push_back(hw);
  }
  for (const YAML::Node& e : v["alarms"]) {
    check_fields(e, what + " alarms", {"number", "type", "axis", "text"}, "{number: 1001, type: 2, text: \"ALARM\"}");
    tovi_sim::CncIdentity::AlarmMessage a;
    if (e["number"]) a.number = read_i32(e["number"], what + " alarms number");
    if (e["type"]) a.type = read_i16(e["type"], what + " alarms type");
    if (e["axis"]) a.axis = read_i16(e["axis"], what + " alarms axis");
    if (e["text"]) a.text = read_short_text(e["text"], what + " alarms text", 32);
    id.alarms.push_back(a);
  }
  if (const YAML::Node n = v["diag_numbers"]) {
    if (!n.IsSequence() || n.size() > 3) throw InputFault(n, what + " diag_numbers: at most 3 numbers");
    for (std::size_t i = 0; i < n.size(); ++i) {
      // Read as unsigned 16-bit, so numbers from 32768 to 65535 are accepted, which read_i16 would
      // not allow.
      id.diag_numbers[i] = static_cast<std::uint16_t>(read_range(n[i], what + " diag_numbers", 0, 65535));
    }
  }
  if (v["operation_level"]) id.operation_level = read_i16(v["operation_level"], what + " operation_level");
  if (v["password"]) id.password = read_short_text(v["password"], what + " password", 8);
  std::vector<Protect> protect;
  for (const YAML::Node& e : v["protect"]) {
    check_fields(e, what + " protect", {"item", "read", "write"}, "{item: 3, read: 2, write: 4}");
    // Item is the one field without a usable default: it selects what the levels apply to, and
    // falling back to 0 would silently change item 0.
    if (!e["item"]) throw InputFault(e, what + " protect: item is missing");
    Protect p;
    p.item = static_cast<int>(read_range(e["item"], what + " protect item", 0, 15));
    if (e["read"]) p.read = static_cast<std::int16_t>(read_range(e["read"], what + " protect read", 0, 7));
    if (e["write"]) p.write = static_cast<std::int16_t>(read_range(e["write"], what + " protect write", 0, 7));
    protect.push_back(p);
  }
  // The identity is set as a whole first, then the levels in list order. Repeated items are not
  // rejected while parsing, so an item listed twice leads to two set_protect_level calls, the
  // later entry last.
  m->setup.push_back([id, protect] {
    tovi_sim::set_cnc_identity(id);
    for (const Protect& p : protect) tovi_sim::set_protect_level(p.item, p.read, p.write);
  });
}

// Checks the whole list before queuing anything, so one bad entry means that none of the files is
// added. The name is required and limited to 15 bytes; this function sets no limit on the
// content's length.
void read_from_files(const YAML::Node& v, Machine* m) {
  if (!v.IsSequence()) throw InputFault(v, "from_files: expected a list of {name: ..., content: ...}");
  struct File {
    std::string name;
    std::string content;
    std::int32_t attribute = 0;
  };
  std::vector<File> files;
  for (const YAML::Node& e : v) {
    check_fields(e, "from_files", {"name", "content", "attribute"}, "{name: \"LOG.TXT\", content: \"text\"}");
    if (!e["name"]) throw InputFault(e, "from_files: name is missing");
    File f;
    f.name = read_short_text(e["name"], "from_files name", 15);
    if (e["content"]) f.content = read_text(e["content"], "from_files content");
    if (e["attribute"]) f.attribute = read_i32(e["attribute"], "from_files attribute");
    files.push_back(f);
  }
  // The closure owns copies of the names and contents, and adds the files in list order without
  // looking for duplicate names.
  m->setup.push_back([files] {
    for (const File& f : files) tovi_sim::from_add_user_file(f.name, f.content, f.attribute);
  });
}

void read_serial(const YAML::Node& v, Machine* m) {
  check_fields(v, "serial", {"loopback", "input"}, "{loopback: false, input: \"text\"}");
  // Loopback defaults to true once the serial key is present: serial: {input: "text"} turns it on,
  // and a line without it needs an explicit loopback: false.
  const bool loopback = v["loopback"] ? read_bool(v["loopback"], "serial loopback") : true;
  const std::string input = v["input"] ? read_text(v["input"], "serial input") : "";
  // The loopback mode is set before the bytes are fed. With no input given, serial_feed is still
  // called, with an empty string.
  m->setup.push_back([loopback, input] {
    tovi_sim::set_serial_loopback(loopback);
    tovi_sim::serial_feed(input);
  });
}

// Shared by the call_faults machine key and the call_fault step, so both accept the same fields.
// The what argument names the caller in error messages. Call and code are required; calls, skip
// and ticks keep the defaults of CallFault when left out.
tovi_sim::CallFault read_call_fault(const YAML::Node& v, const std::string& what) {
  check_fields(v, what, {"call", "code", "calls", "skip", "ticks"}, "{call: f_open, code: 24, calls: 1}");
  if (!v["call"]) throw InputFault(v, what + ": call is missing");
  tovi_sim::CallFault f;
  f.call = read_text(v["call"], what + " call");
  // Checking the name while parsing turns a misspelled call into an input error at its place in
  // the file, instead of a fault that is injected and matches nothing.
  if (!tovi_sim::call_fault_known(f.call)) {
    throw InputFault(v["call"], what + " call: no call " + excerpt(f.call) + " takes injected faults");
  }
  if (!v["code"]) throw InputFault(v, what + ": code is missing");
  f.code = read_i16(v["code"], what + " code");
  // A zero code is refused because the injected call would then report success, and the scenario
  // would seem to test a failure that did not happen.
  if (f.code == 0) throw InputFault(v["code"], what + " code: 0 is no failure");
  if (v["calls"]) f.calls = read_u32(v["calls"], what + " calls");
  if (v["skip"]) f.skip = read_u32(v["skip"], what + " skip");
  if (v["ticks"]) f.ticks = read_u32(v["ticks"], what + " ticks");
  return f;
}

void read_call_faults(const YAML::Node& v, Machine* m) {
  if (!v.IsSequence()) throw InputFault(v, "call_faults: expected a list of {call: ..., code: ...}");
  std::vector<tovi_sim::CallFault> faults;
  // The first invalid entry throws out of this loop before the closure is queued, so the faults
  // are injected together, in list order, or not at all.
  for (const YAML::Node& e : v) faults.push_back(read_call_fault(e, "call_faults"));
  m->setup.push_back([faults] {
    for (const tovi_sim::CallFault& f : faults) tovi_sim::inject_call_fault(f);
  });
}

// Feeds the line through the same serial_feed call as the serial machine key, but when the step
// runs instead of at setup. It owns its bytes, so it does not depend on the YAML node it was
// parsed from.
class SerialInputStep : public Step {
 public:
  explicit SerialInputStep(std::string bytes) : bytes_(std::move(bytes)) {}
  StepOutcome run(RunContext&) override {
    tovi_sim::serial_feed(bytes_);
    return StepOutcome::ok();
  }
  std::string describe() const override { return "serial_input " + quoted(bytes_, 40); }

 private:
  std::string bytes_;
};

// Injects a fault in mid-scenario. The fault was validated by read_call_fault when the step was
// built, so run has nothing left to check and reports ok.
class CallFaultStep : public Step {
 public:
  explicit CallFaultStep(tovi_sim::CallFault f) : f_(std::move(f)) {}
  StepOutcome run(RunContext&) override {
    tovi_sim::inject_call_fault(f_);
    return StepOutcome::ok();
  }
  std::string describe() const override { return "call_fault " + f_.call + " " + std::to_string(f_.code); }

 private:
  tovi_sim::CallFault f_;
};

// Passes when the expected bytes occur as one unbroken run somewhere in what serial_sent returns.
// The text "AB" matches "xABy" but not "A-B", and an empty text matches anything.
class SerialSentExpectation : public Expectation {
 public:
  explicit SerialSentExpectation(std::string bytes) : bytes_(std::move(bytes)) {}
  bool check(const RunContext&, std::string* found) const override {
    const std::string sent = tovi_sim::serial_sent();
    // The found text is written on failure only, so a caller must not read it after a true result.
    if (sent.find(bytes_) != std::string::npos) return true;
    *found = "the line sent " + quoted(sent, 60);
    return false;
  }
  std::string describe() const override { return "serial_sent " + quoted(bytes_, 40); }

 private:
  std::string bytes_;
};

}  // namespace

// Connects the YAML names to the functions above. Assignment through operator[] replaces an
// earlier entry of the same name, so these names must stay unique among the families that fill the
// registry.
void register_services(Registry& r) {
  r.machine_keys["cnc_history"] = read_history;
  r.machine_keys["cnc_identity"] = read_identity;
  r.machine_keys["from_files"] = read_from_files;
  r.machine_keys["serial"] = read_serial;
  r.machine_keys["call_faults"] = read_call_faults;
  // The text is read when the factory is called, not when the step runs, so a malformed value is
  // reported while the scenario is being read.
  r.steps["serial_input"] = [](const YAML::Node& v) {
    return std::make_unique<SerialInputStep>(read_text(v, "serial_input"));
  };
  r.steps["call_fault"] = [](const YAML::Node& v) {
    return std::make_unique<CallFaultStep>(read_call_fault(v, "call_fault"));
  };
  r.expectations["serial_sent"] = [](const YAML::Node& v) {
    return std::make_unique<SerialSentExpectation>(read_text(v, "serial_sent"));
  };
}

}  // namespace qvsim
