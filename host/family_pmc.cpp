// family_pmc.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's PMC units, areas, transfers, write log, failure injection, ladder.
//
// A PMC item is written {address: TEXT, WIDTH: VALUE}. The address is
// "[U:]Lnnn[.b]": an optional unit 1..5 or 9 with a colon (default unit 1),
// an area letter of GFYXARTKCDMNEZ, a byte address, an optional bit 0..7.
// WIDTH is one of
//   value: a bit (0 or 1) for a bit address, else a byte
//   byte:  a byte (-128..255)
//   word:  a little-endian word from the address (-32768..65535)
//   long:  a little-endian long from the address (-2^31..2^32-1)
//
// Machine key:
//   pmc:
//     units:                                  # replaces the default (unit 1 alone)
//       - {unit: 1}
//       - {unit: 2, type: 2, areas: {R: 16000, Y: 0}, attributes: {R: 0x80}}
//     values:                                 # initial values
//       - {address: "G100.1", value: 1}
//       - {address: "2:R200", word: 1234}
//     messages:                               # PMC messages by their request bit
//       - {address: "A0.3", text: "OIL PRESSURE LOW"}
//   Area sizes are bytes from address 0 (0: the area is missing); defaults:
//   G 1024, F 1024, Y 128, X 128, A 250, R 8000, T 300, K 100, C 200, D 10000,
//   M 768, N 768, E 10000, Z 100. Attributes default to 0x80 on F and X.
// Step:
//   - pmc: {address: "X10.2", value: 1}      # or a list of items: the machine sets them now
//   - pmc_message: {address: "A0.3", text: "DOOR OPEN"}  # or a list: sets (an empty text
//                                                        # removes) the messages now
// A PMC message is what f_pmc_rdpcmsg gives while its request bit (an A-area
// bit) is on.
// Expectations:
//   pmc: {address: "Y0.3", value: 1}         # or a list: PMC memory holds the item now
//   pmc_written: {address: "R200", word: 7}  # or a list: the runtime wrote it at some time
//   pmc_written matches write-log entries of the item's width (a bit: byte
//   writes of its byte with the bit at the value); a word the runtime wrote
//   as two bytes shows as two byte entries.
#include <limits>
#include <map>

#include "host/registry.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

using tovi_sim::PmcAddress;
using tovi_sim::PmcWidth;

// ---- items -------------------------------------------------------------------------------

struct PmcItem {
  PmcAddress address;
  PmcWidth width = PmcWidth::kByte;
  std::uint32_t value = 0;  // unsigned in its width

  std::uint32_t bytes() const {
    return width == PmcWidth::kWord ? 2 : width == PmcWidth::kLong ? 4 : 1;
  }
  std::string text() const {
    const std::string where = tovi_sim::format_pmc_address(address);
    switch (width) {
      case PmcWidth::kBit:
      case PmcWidth::kByte:
        return where + " = " + std::to_string(value);
      case PmcWidth::kWord:
        return where + " word " + std::to_string(value);
      default:
        return where + " long " + std::to_string(value);
    }
  }
};

constexpr char kItemExample[] =
    "{address: \"G100.1\", value: 1} or {address: \"R200\", word: 1234}";

PmcItem read_item(const YAML::Node& v, const std::string& what) {
  check_fields(v, what, {"address", "value", "byte", "word", "long"}, kItemExample);
  if (!v["address"]) throw InputFault(v, what + ": address is missing");
  PmcItem item;
  std::string why;
  const std::string address = read_text(v["address"], what + " address");
  if (!tovi_sim::parse_pmc_address(address, &item.address, &why)) {
    throw InputFault(v["address"], what + ": " + excerpt(address) + " is " + why);
  }
  const struct {
    const char* key;
    PmcWidth width;
    std::int64_t min, max;
  } widths[] = {{"value", PmcWidth::kByte, -128, 255},
                {"byte", PmcWidth::kByte, -128, 255},
                {"word", PmcWidth::kWord, -32768, 65535},
                {"long", PmcWidth::kLong, std::numeric_limits<std::int32_t>::min(), 0xFFFFFFFFll}};
  int given = 0;
  for (const auto& w : widths) {
    const YAML::Node n = v[w.key];
    if (!n) continue;
    ++given;
    const bool bit = item.address.bit >= 0;
    if (bit && std::string(w.key) != "value") {
      throw InputFault(n, what + ": a bit address takes value: 0 or 1");
    }
    const std::int64_t value = bit ? read_range(n, what + " value", 0, 1)
                                   : read_range(n, what + " " + w.key, w.min, w.max);
    item.width = bit ? PmcWidth::kBit : w.width;
    const std::uint64_t mask = (std::uint64_t{1} << (8 * item.bytes())) - 1;
    item.value = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & mask);
  }
  if (given != 1) {
    throw InputFault(v, what + ": give exactly one of value, byte, word and long");
  }
  return item;
}

// One entry, or a non-empty list of them, each read by read.
template <typename T>
std::vector<T> read_one_or_list(const YAML::Node& v, const std::string& what,
                                T (*read)(const YAML::Node&, const std::string&)) {
  std::vector<T> list;
  if (v.IsSequence()) {
    for (const YAML::Node& n : v) list.push_back(read(n, what));
    if (list.empty()) throw InputFault(v, what + ": the list is empty");
  } else {
    list.push_back(read(v, what));
  }
  return list;
}

std::vector<PmcItem> read_items(const YAML::Node& v, const std::string& what) {
  return read_one_or_list(v, what, read_item);
}

// Before the run: empty when every item lies in the simulated PMC.
std::string check_items(const std::string& what, const std::vector<PmcItem>& items) {
  for (const PmcItem& i : items) {
    if (!tovi_sim::pmc_read(i.address, i.width, nullptr)) {
      return what + ": " + tovi_sim::format_pmc_address(i.address) + " is not in the simulated PMC";
    }
  }
  return {};
}

std::string items_text(const std::vector<PmcItem>& items) {
  std::string text;
  for (const PmcItem& i : items) text += (text.empty() ? "" : ", ") + i.text();
  return text;
}

// ---- PMC messages -------------------------------------------------------------------

struct PmcMessage {
  PmcAddress address;
  std::string text;
};

PmcMessage read_message(const YAML::Node& v, const std::string& what) {
  check_fields(v, what, {"address", "text"}, "{address: \"A0.3\", text: \"DOOR OPEN\"}");
  if (!v["address"] || !v["text"]) throw InputFault(v, what + ": give address and text");
  PmcMessage m;
  std::string why;
  const std::string address = read_text(v["address"], what + " address");
  if (!tovi_sim::parse_pmc_address(address, &m.address, &why)) {
    throw InputFault(v["address"], what + ": " + excerpt(address) + " is " + why);
  }
  if (m.address.area != tovi_sim::pmc_area_code('A') || m.address.bit < 0) {
    throw InputFault(v["address"], what + ": a PMC message belongs to a bit of the A area, e.g. A0.3");
  }
  m.text = read_text(v["text"], what + " text");
  return m;
}

std::vector<PmcMessage> read_messages(const YAML::Node& v, const std::string& what) {
  return read_one_or_list(v, what, read_message);
}

// Empty when every message's request bit lies in the simulated PMC.
std::string set_messages(const std::string& what, const std::vector<PmcMessage>& list) {
  for (const PmcMessage& m : list) {
    if (!tovi_sim::pmc_set_message(m.address, m.text)) {
      return what + ": " + tovi_sim::format_pmc_address(m.address) + " is not in the simulated PMC";
    }
  }
  return {};
}

// pmc_message: MESSAGE or [MESSAGE, ...] - the PMC's messages change now.
class PmcMessageStep : public Step {
 public:
  explicit PmcMessageStep(std::vector<PmcMessage> list) : list_(std::move(list)) {}
  StepOutcome run(RunContext&) override {
    const std::string failure = set_messages("pmc_message", list_);
    return failure.empty() ? StepOutcome::ok() : StepOutcome::run_failed(failure);
  }
  std::string describe() const override {
    std::string text;
    for (const PmcMessage& m : list_) {
      text += (text.empty() ? "" : ", ") + tovi_sim::format_pmc_address(m.address) + " \"" + m.text + "\"";
    }
    return "pmc_message " + text;
  }

 private:
  std::vector<PmcMessage> list_;
};

std::unique_ptr<Step> parse_pmc_message_step(const YAML::Node& v) {
  return std::make_unique<PmcMessageStep>(read_messages(v, "pmc_message"));
}

// ---- machine key ---------------------------------------------------------------------

int read_area_letter(const YAML::Node& key, const std::string& what) {
  const std::string text = key_text(key);
  const int area = text.size() == 1 ? tovi_sim::pmc_area_code(text[0]) : -1;
  if (area < 0) {
    throw InputFault(
        key, what + ": \"" + text + "\" is not an area letter (" + tovi_sim::kPmcAreaLetters + ")");
  }
  return area;
}

using UnitSpecs = std::map<int, tovi_sim::PmcUnitSpec>;

// {R: 16000, Y: 0}: bytes of each area letter given.
void read_area_sizes(const YAML::Node& areas, tovi_sim::PmcUnitSpec* spec) {
  if (!areas.IsMap()) throw InputFault(areas, "pmc unit areas: expected a map, e.g. {R: 16000}");
  for (const auto& e : areas) {
    const int a = read_area_letter(e.first, "pmc unit areas");
    spec->sizes[a] = static_cast<std::uint32_t>(
        read_range(e.second, "pmc unit areas", 0, tovi_sim::kPmcMaxAreaSize));
  }
}

// {F: 0x80}: the attribute byte of each area letter given.
void read_attributes(const YAML::Node& attrs, tovi_sim::PmcUnitSpec* spec) {
  if (!attrs.IsMap()) {
    throw InputFault(attrs, "pmc unit attributes: expected a map, e.g. {F: 0x80}");
  }
  for (const auto& e : attrs) {
    const int a = read_area_letter(e.first, "pmc unit attributes");
    spec->attributes[a] =
        static_cast<std::uint8_t>(read_range(e.second, "pmc unit attributes", 0, 255));
  }
}

// {unit: N, type?, areas?, attributes?}, added to units.
void read_unit(const YAML::Node& u, UnitSpecs* units) {
  check_fields(u, "pmc unit", {"unit", "type", "areas", "attributes"},
               "{unit: 2, areas: {R: 16000}}");
  if (!u["unit"]) throw InputFault(u, "pmc unit: unit is missing");
  const int number = static_cast<int>(read_range(u["unit"], "pmc unit", 1, 9));
  if (!tovi_sim::pmc_valid_unit(number)) {
    throw InputFault(u["unit"], "pmc unit: units are 1 to 5 and 9");
  }
  tovi_sim::PmcUnitSpec spec;
  if (u["type"]) spec.type = read_i32(u["type"], "pmc unit type");
  if (const YAML::Node areas = u["areas"]) read_area_sizes(areas, &spec);
  if (const YAML::Node attrs = u["attributes"]) read_attributes(attrs, &spec);
  if (!units->emplace(number, spec).second) {
    throw InputFault(u["unit"], "pmc unit: unit " + std::to_string(number) + " is given twice");
  }
}

// The initial values; each must lie in the units the file sets up.
std::vector<PmcItem> read_initial_values(const YAML::Node& list, const UnitSpecs& units) {
  if (!list.IsSequence()) throw InputFault(list, "pmc values: expected a list of items");
  std::vector<PmcItem> values;
  for (const YAML::Node& n : list) {
    PmcItem item = read_item(n, "pmc values");
    const auto unit = units.find(item.address.unit);
    const std::uint64_t end = std::uint64_t{item.address.byte} + item.bytes();
    if (unit == units.end() || end > unit->second.sizes[item.address.area]) {
      throw InputFault(n, "pmc values: " + tovi_sim::format_pmc_address(item.address) +
                              " is not in the PMC this file sets up");
    }
    values.push_back(item);
  }
  return values;
}

// pmc: {units: [...], values: [...]}. A units list replaces the default
// (unit 1 alone).
void read_pmc(const YAML::Node& v, Machine* m) {
  check_fields(v, "pmc", {"units", "values", "messages"}, "{units: [{unit: 1}], values: [...]}");
  UnitSpecs units = {{1, {}}};
  const YAML::Node unit_list = v["units"];
  if (unit_list) {
    if (!unit_list.IsSequence()) throw InputFault(unit_list, "pmc units: expected a list of units");
    units.clear();
    for (const YAML::Node& u : unit_list) read_unit(u, &units);
  }
  std::vector<PmcItem> values;
  if (const YAML::Node list = v["values"]) values = read_initial_values(list, units);
  std::vector<PmcMessage> messages;
  if (const YAML::Node list = v["messages"]) {
    if (!list.IsSequence()) throw InputFault(list, "pmc messages: expected a list of messages");
    messages = read_messages(list, "pmc messages");
    for (const PmcMessage& msg : messages) {
      const auto unit = units.find(msg.address.unit);
      if (unit == units.end() || msg.address.byte >= unit->second.sizes[msg.address.area]) {
        throw InputFault(list, "pmc messages: " + tovi_sim::format_pmc_address(msg.address) +
                                   " is not in the PMC this file sets up");
      }
    }
  }
  m->setup.push_back([units, replace = static_cast<bool>(unit_list), values, messages] {
    if (replace) {
      for (int u : tovi_sim::pmc_units()) tovi_sim::pmc_remove_unit(u);
    }
    for (const auto& [number, spec] : units) tovi_sim::pmc_define_unit(number, spec);
    for (const PmcItem& i : values) tovi_sim::pmc_write(i.address, i.width, i.value);
    set_messages("pmc messages", messages);
  });
}

// ---- step ------------------------------------------------------------------------------

// pmc: ITEM or [ITEM, ...] - the machine sets PMC memory now.
class PmcStep : public Step {
 public:
  explicit PmcStep(std::vector<PmcItem> items) : items_(std::move(items)) {}
  StepOutcome run(RunContext&) override {
    for (const PmcItem& i : items_) {
      if (!tovi_sim::pmc_write(i.address, i.width, i.value)) {
        return StepOutcome::run_failed("pmc: " + tovi_sim::format_pmc_address(i.address) +
                                       " is not in the simulated PMC");
      }
    }
    return StepOutcome::ok();
  }
  std::string describe() const override { return "pmc " + items_text(items_); }
  std::string check_input(const RunLimits&) const override { return check_items("pmc", items_); }

 private:
  std::vector<PmcItem> items_;
};

std::unique_ptr<Step> parse_pmc_step(const YAML::Node& v) {
  return std::make_unique<PmcStep>(read_items(v, "pmc"));
}

// ---- expectations ------------------------------------------------------------------------

// pmc: ITEM or [ITEM, ...] - PMC memory holds every item now.
class PmcExpectation : public Expectation {
 public:
  explicit PmcExpectation(std::vector<PmcItem> items) : items_(std::move(items)) {}
  bool check(const RunContext&, std::string* found) const override {
    for (const PmcItem& i : items_) {
      std::uint32_t value = 0;
      if (!tovi_sim::pmc_read(i.address, i.width, &value)) {
        *found = tovi_sim::format_pmc_address(i.address) + " is not in the simulated PMC";
        return false;
      }
      if (value != i.value) {
        PmcItem seen = i;
        seen.value = value;
        *found = seen.text();
        return false;
      }
    }
    return true;
  }
  std::string describe() const override { return "pmc " + items_text(items_); }
  std::string check_input(const RunLimits&) const override { return check_items("pmc", items_); }

 private:
  std::vector<PmcItem> items_;
};

std::unique_ptr<Expectation> parse_pmc_expectation(const YAML::Node& v) {
  return std::make_unique<PmcExpectation>(read_items(v, "pmc"));
}

// pmc_written: ITEM or [ITEM, ...] - the write log holds a write of every item.
class PmcWrittenExpectation : public Expectation {
 public:
  explicit PmcWrittenExpectation(std::vector<PmcItem> items) : items_(std::move(items)) {}
  bool check(const RunContext&, std::string* found) const override {
    const std::vector<tovi_sim::PmcWrite> log = tovi_sim::pmc_write_log();
    for (const PmcItem& i : items_) {
      const bool bit = i.width == PmcWidth::kBit;
      const int type = i.width == PmcWidth::kWord ? 1 : i.width == PmcWidth::kLong ? 2 : 0;
      std::vector<std::string> there;  // writes of the same place with other values
      bool hit = false;
      for (const tovi_sim::PmcWrite& w : log) {
        if (w.unit != i.address.unit || w.area != i.address.area || w.address != i.address.byte ||
            w.data_type != type) {
          continue;
        }
        const std::uint32_t value = bit ? (w.value >> i.address.bit) & 1u : w.value;
        if (value == i.value) {
          hit = true;
          break;
        }
        there.push_back(tovi_sim::describe_pmc_write(w));
      }
      if (hit) continue;
      if (there.empty()) {
        *found = "the runtime never wrote " + tovi_sim::format_pmc_address(i.address) +
                 (bit ? ""
                      : " as a " + std::string(type == 0   ? "byte"
                                               : type == 1 ? "word"
                                                           : "long")) +
                 " (" + std::to_string(log.size()) + " writes in the log)";
      } else {
        *found = std::to_string(there.size()) + " other writes, the last " + there.back();
      }
      return false;
    }
    return true;
  }
  std::string describe() const override { return "pmc_written " + items_text(items_); }
  std::string check_input(const RunLimits&) const override {
    return check_items("pmc_written", items_);
  }

 private:
  std::vector<PmcItem> items_;
};

std::unique_ptr<Expectation> parse_pmc_written(const YAML::Node& v) {
  return std::make_unique<PmcWrittenExpectation>(read_items(v, "pmc_written"));
}

}  // namespace

void register_pmc(Registry& r) {
  r.machine_keys.insert({"pmc", read_pmc});
  r.steps.insert({"pmc", parse_pmc_step});
  r.steps.insert({"pmc_message", parse_pmc_message_step});
  r.expectations.insert({{"pmc", parse_pmc_expectation}, {"pmc_written", parse_pmc_written}});
}

}  // namespace qvsim
