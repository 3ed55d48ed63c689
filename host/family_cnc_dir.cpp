// family_cnc_dir.cpp - machine-file keys and scenario steps of the CNC
// alarms. They are entries of the `cnc` key and step (family_cnc.cpp hands
// them over). The program directory is the program store (family_cnc_store.cpp).
//
// Machine keys (under cnc:; path: 1..n, default every path):
//   alarms: [{number: 1001, type: 4, axis: 2, message: "OVER TRAVEL", path: 1}]
//   Faults on alarm reads (kind alarm, by type 0..19) and directory reads
//   (kind directory, by the first number or position asked) go through the
//   cnc faults of family_cnc_data.cpp.
// Steps (cnc:):
//   - cnc: {alarms: [{number: 1001, type: 4, message: "OVER TRAVEL"}], path: 1}
//     (replaces the path's alarms; an empty list clears them)
#include "host/family_cnc_dir.h"

#include <string>
#include <utility>
#include <vector>

#include "host/yaml_read.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

tovi_sim::CncAlarm read_alarm(const YAML::Node& e, const std::string& what) {
  check_fields(e, what, {"number", "type", "axis", "message", "path"},
               "{number: 1001, type: 4, axis: 2, message: OVER TRAVEL}");
  if (!e["number"]) throw InputFault(e, what + ": number is missing");
  tovi_sim::CncAlarm a;
  a.number = static_cast<std::int32_t>(read_range(e["number"], what + " number", 0, 99999999));
  if (e["type"]) {
    a.type = static_cast<std::int16_t>(
        read_range(e["type"], what + " type", 0, tovi_sim::kCncAlarmTypes - 1));
  }
  if (e["axis"]) a.axis = static_cast<std::int16_t>(read_range(e["axis"], what + " axis", 0, 96));
  if (e["message"]) a.message = read_text(e["message"], what + " message");
  if (a.message.size() > 255) throw InputFault(e["message"], what + ": message of at most 255 bytes");
  return a;
}

class AlarmStep : public Step {
 public:
  AlarmStep(int path, std::vector<tovi_sim::CncAlarm> alarms)
      : path_(path), alarms_(std::move(alarms)) {}
  StepOutcome run(RunContext&) override {
    if (tovi_sim::cnc_set_alarms(path_, alarms_)) return StepOutcome::ok();
    return StepOutcome::run_failed("cnc: no path " + std::to_string(path_));
  }
  std::string describe() const override {
    return "cnc " + std::to_string(alarms_.size()) + " alarms on path " + std::to_string(path_);
  }

 private:
  int path_;
  std::vector<tovi_sim::CncAlarm> alarms_;
};

}  // namespace

bool is_cnc_dir_entry(const YAML::Node& v) { return static_cast<bool>(v["alarms"]); }

void read_cnc_dir(const YAML::Node& v, Machine* m) {
  const YAML::Node list = v["alarms"];
  if (!list) return;
  if (!list.IsSequence()) throw InputFault(list, "cnc alarms: expected a list of entries");
  std::vector<std::pair<int, tovi_sim::CncAlarm>> alarms;
  for (const YAML::Node& e : list) {
    const int path =
        e["path"] ? static_cast<int>(read_range(e["path"], "cnc alarms path", 1, tovi_sim::kCncMaxPaths)) : 0;
    alarms.emplace_back(path, read_alarm(e, "cnc alarms"));
  }
  m->setup.push_back([alarms] {
    for (int p = 1; p <= tovi_sim::cnc_path_count(); ++p) {
      std::vector<tovi_sim::CncAlarm> mine;
      for (const auto& [path, a] : alarms) {
        if (path == 0 || path == p) mine.push_back(a);
      }
      tovi_sim::cnc_set_alarms(p, mine);
    }
  });
}

std::unique_ptr<Step> parse_cnc_dir_step(const YAML::Node& v) {
  check_fields(v, "cnc", {"alarms", "path"}, "{alarms: [{number: 1001, type: 4}], path: 1}");
  const int path =
      v["path"] ? static_cast<int>(read_range(v["path"], "cnc path", 1, tovi_sim::kCncMaxPaths)) : 1;
  const YAML::Node list = v["alarms"];
  if (!list.IsSequence()) throw InputFault(list, "cnc alarms: expected a list of entries");
  std::vector<tovi_sim::CncAlarm> alarms;
  for (const YAML::Node& e : list) alarms.push_back(read_alarm(e, "cnc alarms"));
  return std::make_unique<AlarmStep>(path, std::move(alarms));
}

}  // namespace qvsim
