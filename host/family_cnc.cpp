// family_cnc.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's CNC paths, parameters, settings, diagnosis, macro and P-code variables,
// system information.
//
// Machine key:
//   cnc:
//     paths: 2                  # 1..15 (default 1)
//     axes: [3, 2]              # per path, or one count for all (default 3)
//     parameters:               # settings: and diagnosis: take the same entries
//       - {number: 3281, type: byte, value: 1}
//       - {number: 1020, type: byte, axis: 1, value: 88}        # per axis, one entry an axis
//       - {number: 1320, type: real, values: [1.5, -2.25, 0]}   # per axis, all at once
//       - {number: 6301, type: long, value: 5, path: 2, min: 0, max: 10}
//       - {number: 8650, remove: true}                          # the CNC has no such item
//     macro_numbers: [[1, 33], [100, 199], [500, 999]]   # custom macro variables that exist
//     macros: [{number: 100, value: 1.5}, {number: 101, value: null, path: 2}]
//     pcode_numbers: [[10000, 19999]]                   # P-code variables that exist
//     pcodes: [{number: 10000, value: 12.5}]
//     sysinfo: {cnc_type: "31", mt_type: " M", series: "Q001", version: "01.0",
//               max_axes: 32, addinfo: 0, model: 1, ex_words: [0, 0, 0]}
//     status: {mode: 1, run: 0, motion: 0, mstb: 0, emergency: 0, alarm: 0, edit: 0,
//              handle_retrace: 0, tm_mode: 0, path: 1}
//   Types: bit (eight bits, 0..255), byte, word, long, real. A real's
//   decimals are given (decimals: 3) or the most its values are written
//   with. An entry without path holds for every path (entries for one path
//   come after those and replace them). Variables start vacant. Every path
//   starts with the factory items of the simulated controller
//   (tovi_sim::cnc_factory_items: every number the runtime reads); an entry
//   replaces or removes one of them.
// A value must fit its item (its type, decimals, min and max) in steps and
// expectations too: they are checked against the machine before the run.
// Steps (path defaults to 1; a value as in the machine file, null = vacant):
//   - cnc: {param: 1320, value: 2.5, axis: 1, path: 1}   # also setting: N, diagnosis: N
//   - cnc: {macro: 100, value: 3}
//   - cnc: {pcode: 10000, value: null}
//   - cnc: {status: {alarm: 1}}
// Expectation: cnc: with the same forms - the CNC holds the value now.
// Offsets, axis data, pitch error, spindles, tool life, tool management,
// program memory, the clock and faults: family_cnc_data.cpp.
// The running state (positions, speeds, load, A/D data, modal data, program
// numbers: the keys state and answers, and their steps) is read in
// host/family_cnc_state.cpp.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include "host/family_cnc_data.h"
#include "host/family_cnc_state.h"
#include "host/family_cnc_dir.h"
#include "host/family_cnc_store.h"
#include "host/registry.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

using tovi_sim::CncData;
using tovi_sim::CncItem;
using tovi_sim::CncType;

// ---- numbers ------------------------------------------------------------------------------

constexpr std::array<std::int64_t, 19> kPow10 = [] {
  // Entry i is 10 to the power i, so a difference of decimal counts indexes it directly. Nineteen
  // entries are the limit: 10^18 still fits in 64 bits and 10^19 does not, so callers must keep
  // the index within 0 to 18.
  std::array<std::int64_t, 19> p{1};
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The largest mantissa of a decimal number: 18 digits.
constexpr std::int64_t kMaxMantissa = kPow10[18] - 1;

// A decimal number as written: mantissa and count of decimals.
struct Decimal {
  // The number is mantissa / 10^decimals: "-1.50" is read as mantissa -150 with 2 decimals.
  // Trailing zeros are kept on purpose, since the count of decimals as written can decide how many
  // a real item gets.
  std::int64_t mantissa = 0;
  int decimals = 0;
};

// "12", "-1.50", "0x26": at most 18 digits (a hex number within the same range).
Decimal read_decimal(const YAML::Node& v, const std::string& what) {
  // A map, a list or null becomes empty text here and so falls through to the "expected a number"
  // error below, which then says "no number" instead of quoting the text.
  const std::string text = v.IsScalar() ? v.Scalar() : "";
  // The sign is stepped over only to look for a hex prefix, so "-0x26" is recognised too. Hex
  // numbers go to read_range and have no decimals; everything else is parsed by hand below, so
  // that no digit is lost to floating point.
  const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (text.size() > sign + 1 && text[sign] == '0' &&
      (text[sign + 1] == 'x' || text[sign + 1] == 'X')) {
    return {read_range(v, what, -kMaxMantissa, kMaxMantissa), 0};
  }
  Decimal d;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // A second point, an exponent letter or a 19th digit stops the loop with text left over, which
    // the check after the loop turns into an error. Leading zeros count among the 18 digits. The
    // limit keeps the mantissa within 64 bits, so the multiplication below cannot overflow.
    if (c < '0' || c > '9' || digits == 18) break;
    d.mantissa = d.mantissa * 10 + (c - '0');
    ++digits;
    if (point) ++d.decimals;
  }
  // At least one digit must have been seen and the whole text used. So "." and "1.2.3" fail, while
  // "5." (no decimals) and ".5" (mantissa 5, one decimal) pass.
  if (digits == 0 || i != text.size()) {
    throw InputFault(v, what + ": expected a number such as 12 or -1.5, got " +
                            (v.IsScalar() ? excerpt(text) : std::string("no number")));
  }
  if (negative) d.mantissa = -d.mantissa;
  return d;
}

// d in `decimals` exactly; false when it needs more.
bool in_decimals(const Decimal& d, int decimals, std::int64_t* out) {
  // Widening multiplies by a power of ten: 2.5 for an item of 3 decimals is 25 with a shift of 2,
  // giving 2500. When the result would not fit in 64 bits, false is returned although there are
  // decimals enough; callers compare the two counts again to word the error.
  if (d.decimals <= decimals) {
    const int shift = decimals - d.decimals;
    if (shift > 18) return false;
    // The bound is divided down instead of the product being tested, because a signed overflow
    // would already be undefined behaviour. With a shift of 2 the largest mantissa let through is
    // 92233720368547758.
    const std::int64_t limit = std::numeric_limits<std::int64_t>::max() / kPow10[shift];
    if (d.mantissa > limit || d.mantissa < -limit) return false;
    *out = d.mantissa * kPow10[shift];
    return true;
  }
  // Narrowing is allowed only when the digits dropped are zeros. 5.0 for an item without decimals
  // is 50 % 10 == 0 and becomes 5; 1.25 for one decimal leaves 125 % 10 == 5 and is refused, never
  // rounded.
  const std::int64_t f = kPow10[d.decimals - decimals];
  if (d.mantissa % f != 0) return false;
  *out = d.mantissa / f;
  return true;
}

// Writes mantissa / 10^decimals without going through floating point. Zeros are put in front until
// one digit stands before the point: -5 with 2 decimals goes "5", "005", "0.05" and then gets its
// sign back as "-0.05". Trailing zeros stay, so -150 with 2 decimals reads "-1.50".
std::string decimal_text(std::int64_t mantissa, int decimals) {
  if (decimals <= 0) return std::to_string(mantissa);
  std::string digits = std::to_string(std::llabs(mantissa));
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  return (mantissa < 0 ? "-" : "") + digits;
}

// A custom macro value: a finite number, or null for vacant.
double read_macro_value(const YAML::Node& v, const std::string& what) {
  // Vacant has its own double value, made by cnc_vacant and recognised by cnc_is_vacant. Code that
  // handles macro values has to ask cnc_is_vacant before it treats one as a number.
  if (v.IsNull()) return tovi_sim::cnc_vacant();
  const std::string text = v.IsScalar() ? v.Scalar() : "";
  char* end = nullptr;
  const double d = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so end must be the end of the text or
  // "1.5x" would pass as 1.5. The isfinite test refuses "inf" and "nan", which strtod accepts, and
  // numbers too large for a double such as 1e999.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(d)) {
    throw InputFault(v, what + ": expected a number or null (vacant)");
  }
  return d;
}

// Text for messages only: 15 significant digits, enough to show 0.1 as "0.1" and not as its binary
// neighbour.
std::string macro_text(double v) {
  if (tovi_sim::cnc_is_vacant(v)) return "vacant";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// A P-code value: a number of at most 9 decimals whose mantissa fits 32 bits, or null.
tovi_sim::CncPcode read_pcode_value(const YAML::Node& v, const std::string& what) {
  // The default CncPcode stands for vacant; a negative count of decimals marks it, as pcode_text
  // and same_pcode test.
  if (v.IsNull()) return {};
  const Decimal d = read_decimal(v, what);
  // Checked on the 64-bit mantissa, before the cast below would cut it to 32 bits. 12.5 is stored
  // as mantissa 125 with 1 decimal. The limit of 9 decimals also keeps the scaling in same_pcode
  // within range.
  if (d.decimals > 9 || d.mantissa < std::numeric_limits<std::int32_t>::min() ||
      d.mantissa > std::numeric_limits<std::int32_t>::max()) {
    throw InputFault(v, what + ": a P-code value has at most 9 decimals and 9 to 10 digits");
  }
  return {static_cast<std::int32_t>(d.mantissa), d.decimals};
}

std::string pcode_text(const tovi_sim::CncPcode& p) {
  return p.decimals < 0 ? "vacant" : decimal_text(p.mantissa, p.decimals);
}

// Compares by value and not by form: 12.5 (125, 1) and 12.50 (1250, 2) are both brought to 2
// decimals, giving 1250 on each side. Vacant equals only vacant, and that is settled first because
// its negative count must not be used as an index. A 32-bit mantissa times at most 10^9 stays
// within 64 bits.
bool same_pcode(const tovi_sim::CncPcode& a, const tovi_sim::CncPcode& b) {
  if (a.decimals < 0 || b.decimals < 0) return a.decimals < 0 && b.decimals < 0;
  const int d = std::max(a.decimals, b.decimals);
  return a.mantissa * kPow10[d - a.decimals] == b.mantissa * kPow10[d - b.decimals];
}

// Reads a mixed list: [first, last] is a range with both ends included, and a bare number n
// becomes the range n to n. Ranges may overlap or come in any order, since in_ranges looks through
// all of them until one fits.
std::vector<tovi_sim::CncRange> read_ranges(const YAML::Node& v, const std::string& what) {
  if (!v.IsSequence()) {
    throw InputFault(v, what + ": expected a list of ranges, e.g. [[1, 33], [100, 199]]");
  }
  std::vector<tovi_sim::CncRange> ranges;
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  for (const YAML::Node& r : v) {
    if (r.IsSequence()) {
      if (r.size() != 2) throw InputFault(r, what + ": a range is [first, last]");
      const auto first = static_cast<std::int32_t>(read_range(r[0], what, kMin, kMax));
      const auto last = static_cast<std::int32_t>(read_range(r[1], what, kMin, kMax));
      if (first > last) throw InputFault(r, what + ": first above last");
      ranges.push_back({first, last});
    } else {
      const auto n = static_cast<std::int32_t>(read_range(r, what, kMin, kMax));
      ranges.push_back({n, n});
    }
  }
  return ranges;
}

bool in_ranges(const std::vector<tovi_sim::CncRange>& ranges, std::int64_t n) {
  for (const auto& r : ranges) {
    if (r.first <= n && n <= r.last) return true;
  }
  return false;
}

// ---- status fields ------------------------------------------------------------------------

const std::map<std::string, std::int16_t tovi_sim::CncStatus::*>& status_fields() {
  using S = tovi_sim::CncStatus;
  // Pairs each field's name in the YAML with a pointer to the member, so one loop can read, set or
  // compare whichever fields were given. A new status field needs a line here and nothing more in
  // this file's steps, expectations or machine key.
  static const std::map<std::string, std::int16_t S::*> fields = {
      {"handle_retrace", &S::handle_retrace},
      {"tm_mode", &S::tm_mode},
      {"mode", &S::mode},
      {"run", &S::run},
      {"motion", &S::motion},
      {"mstb", &S::mstb},
      {"emergency", &S::emergency},
      {"alarm", &S::alarm},
      {"edit", &S::edit}};
  return fields;
}

using StatusFields = std::map<std::string, std::int16_t>;

// The status fields of v; `extra` names a further key the caller reads itself.
StatusFields read_status(const YAML::Node& v, const std::string& what, const char* extra) {
  if (!v.IsMap()) throw InputFault(v, what + ": expected a map, e.g. {mode: 1, alarm: 0}");
  StatusFields out;
  for (const auto& e : v) {
    const std::string key = key_text(e.first);
    // The machine key passes "path", because there the path stands inside the status map. Steps
    // and expectations pass null: their path stands beside status, and one inside the map is
    // reported as an unknown field.
    if (extra != nullptr && key == extra) continue;
    // Refusing unknown names here is what lets the code that later uses these fields call
    // status_fields().at(name) without a check; it would throw there otherwise.
    if (status_fields().count(key) == 0) {
      throw InputFault(e.first, what + ": unknown field \"" + key + "\"");
    }
    out[key] = static_cast<std::int16_t>(read_range(e.second, what + " " + key, -32768, 32767));
  }
  return out;
}

// ---- machine key ----------------------------------------------------------------------------

const std::map<std::string, CncType>& type_names() {
  static const std::map<std::string, CncType> names = {{"bit", CncType::kBit},
                                                       {"byte", CncType::kByte},
                                                       {"word", CncType::kWord},
                                                       {"long", CncType::kLong},
                                                       {"real", CncType::kReal}};
  return names;
}

// What the cnc key sets up; apply() runs at power-on, in this order.
struct CncConfig {
  // Everything is read and checked while the YAML is at hand and kept here as plain values,
  // because the machine does not exist in its configured form until apply() has run. In the path
  // members below, 0 means every path.
  int paths = 1;
  // A single count is applied to every path; otherwise entry i belongs to path i + 1. Empty leaves
  // the machine's own counts alone.
  std::vector<int> axes;  // one per path, or empty
  struct TableItem {
    CncData table;
    int path;     // 0: every path
    bool remove;  // the item is taken away (number alone)
    CncItem item;
  };
  std::vector<TableItem> items;
  // Empty means the key was not given, and then the default number ranges stay in force. An empty
  // list that was given is something else: it says that no variable exists.
  std::optional<std::vector<tovi_sim::CncRange>> macro_numbers, pcode_numbers;
  struct Macro {
    int path;
    std::int32_t number;
    double value;
  };
  std::vector<Macro> macros;
  struct Pcode {
    int path;
    std::int32_t number;
    tovi_sim::CncPcode value;
  };
  std::vector<Pcode> pcodes;
  std::optional<tovi_sim::CncSysInfo> sysinfo;
  std::optional<std::pair<int, StatusFields>> status;

  void apply() const {
    // The number of paths comes first, since the calls below name paths by number.
    tovi_sim::cnc_set_paths(paths);
    for (std::size_t i = 0; i < axes.size(); ++i) {
      tovi_sim::cnc_set_axes(axes.size() == 1 ? 0 : static_cast<int>(i) + 1, axes[i]);
    }
    if (sysinfo) tovi_sim::cnc_set_sysinfo(*sysinfo);
    // The ranges of existing variables must be set before the values further down, which are
    // written into those variables. The values were checked against the same ranges when the file
    // was read.
    if (macro_numbers) tovi_sim::cnc_set_macro_numbers(0, *macro_numbers);
    if (pcode_numbers) tovi_sim::cnc_set_pcode_numbers(0, *pcode_numbers);
    // The order of items matters: read_table puts the entries for every path ahead of those for
    // one path, so a later call replaces what an earlier one defined there.
    for (const TableItem& t : items) {
      if (t.remove) {
        tovi_sim::cnc_remove(t.table, t.path, t.item.number);
      } else {
        tovi_sim::cnc_define(t.table, t.path, t.item);
      }
    }
    for (const Macro& m : macros) tovi_sim::cnc_set_macro(m.path, m.number, m.value);
    for (const Pcode& p : pcodes) tovi_sim::cnc_set_pcode(p.path, p.number, p.value);
    if (status) {
      // Path 0 runs the loop from 1 to paths; any other path runs it once. Each path's present
      // status is fetched first and only the named fields are overwritten, so fields left out of
      // the file keep their power-on values.
      for (int p = status->first == 0 ? 1 : status->first;
           p <= (status->first == 0 ? paths : status->first); ++p) {
        tovi_sim::CncStatus st = tovi_sim::cnc_status(p);
        for (const auto& [name, value] : status->second) st.*status_fields().at(name) = value;
        tovi_sim::cnc_set_status(p, st);
      }
    }
  }
};

// min decides whether 0, meaning every path, is allowed: the machine key passes 0, steps and
// expectations pass 1 because they act on one path.
int read_path(const YAML::Node& v, const std::string& what, int paths, int min) {
  return static_cast<int>(read_range(v, what + " path", min, paths));
}

// ---- machine key: tables of parameters, settings and diagnosis ------------------------------

constexpr char kTableEntryExample[] = "{number: 3281, type: byte, value: 1}";

// The entries of one table for one path and number, merged: an item (its
// entries give one value each or all values at once), or its removal.
struct PendingItem {
  int number = 0;
  int path = 0;
  // Make_item finds some faults only after merging, when no single entry is to blame; they are
  // reported at this node.
  YAML::Node where;  // the first entry, for errors
  bool remove = false;
  CncType type = CncType::kByte;
  bool per_axis = false;
  std::optional<int> decimals;
  // Keyed from 0 for axis 1. An item that is not per axis has its one value under key 0. The node
  // is kept beside the number so that a value that does not fit is reported at its own place in
  // the file.
  std::map<int, std::pair<Decimal, YAML::Node>> values;  // by axis index
  std::optional<std::int32_t> min, max;
};

// A table's entries merged by (path, number), in the order first given.
struct PendingTable {
  std::vector<PendingItem> items;
  // Maps (path, number) to a position in items. Positions are stored and not pointers, since items
  // moves its elements when it grows. Path 0 and path 2 are different keys, so an item may be
  // given for every path and again for one.
  std::map<std::pair<int, int>, std::size_t> index;
};

// {number: N, remove: true}: the controller has no such item (on the path given, or every path).
void read_removal(const YAML::Node& e, const std::string& name, int number, int path,
                  PendingTable* t) {
  // This is reached whenever the key is present, so remove: false arrives here as well and is
  // refused instead of being ignored.
  if (!read_bool(e["remove"], name + " remove")) {
    throw InputFault(e["remove"], name + ": remove is true, or left out to keep the item");
  }
  for (const char* key : {"type", "value", "values", "axis", "decimals", "min", "max"}) {
    if (e[key]) throw InputFault(e[key], name + ": a removed item takes only number and path");
  }
  // Fails when the same path and number were already defined or removed. The position stored is
  // that of the element pushed at the end of this function, so nothing may be added to items in
  // between.
  if (!t->index.try_emplace({path, number}, t->items.size()).second) {
    throw InputFault(e, name + " is given twice");
  }
  PendingItem p;
  p.number = number;
  p.path = path;
  p.where = e;
  p.remove = true;
  t->items.push_back(std::move(p));
}

void read_limits(const YAML::Node& e, const std::string& name, PendingItem* p) {
  if (const YAML::Node d = e["decimals"]) {
    // The item's type is already known here, taken from its first entry. When an item is spread
    // over several entries, each count of decimals given must agree with the earlier ones, whereas
    // a later min or max simply replaces an earlier one.
    if (p->type != CncType::kReal) throw InputFault(d, name + ": decimals belong to a real");
    const int dec = static_cast<int>(read_range(d, name + " decimals", 0, 9));
    if (p->decimals && *p->decimals != dec) throw InputFault(d, name + ": two decimal counts");
    p->decimals = dec;
  }
  if (e["min"]) p->min = read_i32(e["min"], name + " min");
  if (e["max"]) p->max = read_i32(e["max"], name + " max");
}

// value (for axis N, or the item), or values (one per axis from axis 1).
void read_values(const YAML::Node& e, const std::string& name, bool fresh, PendingItem* p) {
  if (const YAML::Node list = e["values"]) {
    if (!list.IsSequence()) throw InputFault(list, name + ": values is a list");
    // A values list has to be the item's only entry. With fresh false, an earlier entry has
    // already given one or more axes, and the list would overwrite them.
    if (!fresh) throw InputFault(e, name + " is given twice");
    int i = 0;
    for (const YAML::Node& n : list) {
      // The bound is the most axes any path can have, not the count configured for this path.
      if (i == tovi_sim::kCncMaxAxes) throw InputFault(n, name + ": more values than axes");
      p->values[i++] = {read_decimal(n, name + " values"), n};
    }
    return;
  }
  // Without an axis key the value goes to index 0. This is the case of an item that is not per
  // axis, as read_definition has already made sure that entries with and without axis are not
  // mixed.
  const int axis =
      e["axis"] ? static_cast<int>(read_range(e["axis"], name + " axis", 1, tovi_sim::kCncMaxAxes))
                : 1;
  const Decimal value = read_decimal(e["value"], name + " value");
  // The emplace does not overwrite, so a second entry for the same axis is caught here. With a
  // values list given first, every axis in that list counts as taken.
  if (!p->values.emplace(axis - 1, std::make_pair(value, e["value"])).second) {
    throw InputFault(e["axis"], name + ": axis " + std::to_string(axis) + " is given twice");
  }
}

// {number, type, value | values, axis?, decimals?, min?, max?}: an item, or
// one axis of it.
void read_definition(const YAML::Node& e, const std::string& name, const std::string& what,
                     int number, int path, PendingTable* t) {
  if (!e["type"]) throw InputFault(e, what + ": type is missing");
  const std::string type_name = read_text(e["type"], what + " type");
  const auto type = type_names().find(type_name);
  if (type == type_names().end()) {
    throw InputFault(e["type"], what + ": type is bit, byte, word, long or real");
  }
  const bool has_values = static_cast<bool>(e["values"]);
  // The node's truth tells whether the key is present, so equal results mean both were given or
  // neither.
  if (static_cast<bool>(e["value"]) == has_values) {
    throw InputFault(e, what + ": give value or values");
  }
  if (has_values && e["axis"]) throw InputFault(e["axis"], what + ": values come without axis");
  const bool per_axis = has_values || e["axis"];

  // Finds the item's slot or claims the next one. An item written as one entry an axis comes
  // through here once for each: the first creates it, and the later ones must agree with it on
  // type and on being per axis.
  auto [slot, fresh] = t->index.try_emplace({path, number}, t->items.size());
  if (fresh) {
    PendingItem p;
    p.number = number;
    p.path = path;
    p.where = e;
    p.type = type->second;
    p.per_axis = per_axis;
    t->items.push_back(std::move(p));
  }
  // The reference is taken after the push_back above, which may move the whole vector.
  PendingItem& p = t->items[slot->second];
  if (p.remove) throw InputFault(e, name + " is given twice");
  if (p.type != type->second) throw InputFault(e["type"], name + ": given with two types");
  if (p.per_axis != per_axis) throw InputFault(e, name + ": given both per axis and not per axis");
  if (!per_axis && !fresh) throw InputFault(e, name + " is given twice");
  read_limits(e, name, &p);
  read_values(e, name, fresh, &p);
}

void read_table_entry(const YAML::Node& e, const std::string& what, int paths, PendingTable* t) {
  check_fields(
      e, what,
      {"number", "type", "value", "values", "axis", "path", "decimals", "min", "max", "remove"},
      kTableEntryExample);
  if (!e["number"]) throw InputFault(e, what + ": number is missing");
  // The path is checked against the count of paths of this machine, so read_cnc has to read paths
  // before any table.
  const int number = static_cast<int>(read_range(e["number"], what + " number", 0, 32767));
  const int path = e["path"] ? read_path(e["path"], what, paths, 0) : 0;
  const std::string name = what + " " + std::to_string(number);
  if (e["remove"]) {
    read_removal(e, name, number, path, t);
  } else {
    read_definition(e, name, what, number, path, t);
  }
}

// The item of merged entries, its values in its decimals.
CncItem make_item(const PendingItem& p, const std::string& name) {
  CncItem item;
  item.number = p.number;
  item.type = p.type;
  item.per_axis = p.per_axis;
  item.min = p.min;
  item.max = p.max;
  int decimals = 0;
  if (p.type == CncType::kReal) {
    if (p.decimals) {
      decimals = *p.decimals;
    } else {
      // Without a decimals key, the value written with the most decimals decides. For [1.5, -2.25,
      // 0] that is 2, and the values are stored as 150, -225 and 0.
      for (const auto& [i, v] : p.values) decimals = std::max(decimals, v.first.decimals);
      if (decimals > 9) throw InputFault(p.where, name + ": more than 9 decimals");
    }
  }
  item.decimals = decimals;
  // The list reaches up to the highest axis given, and axes below it that were left out hold 0: an
  // entry for axis 3 alone gives the values 0, 0 and its own. An empty list is caught first
  // because rbegin must not be read then.
  item.values.assign(p.values.empty() ? 0 : static_cast<std::size_t>(p.values.rbegin()->first) + 1,
                     0);
  for (const auto& [i, v] : p.values) {
    std::int64_t m = 0;
    // When the decimals suffice and the conversion still fails, the number was too large.
    // Otherwise it had digits to spare: for a real that can happen only with an explicit decimals
    // key, and for the other types it means the value is not whole.
    if (!in_decimals(v.first, decimals, &m)) {
      throw InputFault(
          v.second,
          name + ": " +
              (v.first.decimals <= decimals ? std::string("value outside 32 bits")
               : p.type == CncType::kReal   ? "more decimals than its " + std::to_string(decimals)
                                            : std::string("a whole number is needed")));
    }
    if (m < std::numeric_limits<std::int32_t>::min() ||
        m > std::numeric_limits<std::int32_t>::max()) {
      throw InputFault(v.second, name + ": value outside 32 bits");
    }
    item.values[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(m);
  }
  std::string why;
  // The rules of the simulated controller itself are applied last, on the finished item, so a bad
  // entry is reported with its place in the file and not at power-on.
  if (!tovi_sim::cnc_check_item(item, &why)) throw InputFault(p.where, name + ": " + why);
  return item;
}

void read_table(const YAML::Node& list, CncData table, const std::string& what, CncConfig* c) {
  if (!list.IsSequence()) throw InputFault(list, what + ": expected a list of entries");
  PendingTable pending;
  for (const YAML::Node& e : list) read_table_entry(e, what, c->paths, &pending);
  // Every-path entries first, so that an entry for one path replaces them there.
  for (const bool every_path : {true, false}) {
    // Within each of the two passes the order of the file is kept. A removal carries only its
    // number; it goes through the same list, so an item can be removed on every path and then
    // defined again for one.
    for (const PendingItem& p : pending.items) {
      if ((p.path == 0) != every_path) continue;
      CncItem item;
      item.number = p.number;
      if (!p.remove) item = make_item(p, what + " " + std::to_string(p.number));
      c->items.push_back({table, p.path, p.remove, std::move(item)});
    }
  }
}

// ---- machine key: the rest ------------------------------------------------------------------

std::string read_fixed_text(const YAML::Node& v, const std::string& what, std::size_t width) {
  const std::string text = read_text(v, what);
  // Counts bytes. Shorter text is passed on as it is, without padding, so " M" must be written
  // with its space.
  if (text.size() > width) {
    throw InputFault(v, what + ": at most " + std::to_string(width) + " characters");
  }
  return text;
}

tovi_sim::CncSysInfo read_sysinfo(const YAML::Node& v) {
  check_fields(
      v, "cnc sysinfo",
      {"cnc_type", "mt_type", "series", "version", "max_axes", "addinfo", "model", "ex_words"},
      "{cnc_type: \"31\", mt_type: \" M\"}");
  // Keys that are left out keep the values a new CncSysInfo starts with.
  tovi_sim::CncSysInfo info;
  if (v["cnc_type"]) info.cnc_type = read_fixed_text(v["cnc_type"], "cnc sysinfo cnc_type", 2);
  if (v["mt_type"]) info.mt_type = read_fixed_text(v["mt_type"], "cnc sysinfo mt_type", 2);
  if (v["series"]) info.series = read_fixed_text(v["series"], "cnc sysinfo series", 4);
  if (v["version"]) info.version = read_fixed_text(v["version"], "cnc sysinfo version", 4);
  if (v["max_axes"]) {
    info.max_axes =
        static_cast<std::int16_t>(read_range(v["max_axes"], "cnc sysinfo max_axes", 0, 32767));
  }
  if (v["addinfo"]) {
    info.addinfo =
        static_cast<std::int16_t>(read_range(v["addinfo"], "cnc sysinfo addinfo", -32768, 32767));
  }
  if (v["model"])
    info.model = static_cast<std::uint8_t>(read_range(v["model"], "cnc sysinfo model", 0, 255));
  if (const YAML::Node w = v["ex_words"]) {
    if (!w.IsSequence() || w.size() > info.ex_words.size()) {
      throw InputFault(w, "cnc sysinfo ex_words: expected a list of at most 10 words");
    }
    for (std::size_t i = 0; i < w.size(); ++i) {
      // The range covers a 16-bit word written either signed or unsigned. The cast keeps the bits,
      // so 65535 is stored as -1. Words not listed keep their defaults.
      info.ex_words[i] =
          static_cast<std::int16_t>(read_range(w[i], "cnc sysinfo ex_words", -32768, 65535));
    }
  }
  return info;
}

// Reads the whole cnc key. The first part fills a CncConfig; the calls at the end hand the same
// node to the readers of the other families. All their keys have to be listed in check_fields
// here, since it sees the map first.
void read_cnc(const YAML::Node& v, Machine* m) {
  check_fields(v, "cnc",
               {"paths", "axes", "parameters", "settings", "diagnosis", "macro_numbers", "macros",
                "pcode_numbers", "pcodes", "sysinfo", "status", "state", "answers", "programs",
                "executing", "messages", "overlap", "figures", "alarms", QV_CNC_DATA_KEYS},
               "{paths: 1, parameters: [{number: 3281, type: byte, value: 1}]}");
  CncConfig c;
  // Read before everything else, because the axes, the tables, the variables and the status all
  // check their path against it.
  if (v["paths"]) {
    c.paths = static_cast<int>(read_range(v["paths"], "cnc paths", 1, tovi_sim::kCncMaxPaths));
  }
  if (const YAML::Node a = v["axes"]) {
    if (a.IsSequence()) {
      if (static_cast<int>(a.size()) != c.paths) {
        throw InputFault(a, "cnc axes: one count per path (" + std::to_string(c.paths) + ")");
      }
      for (const YAML::Node& n : a) {
        c.axes.push_back(static_cast<int>(read_range(n, "cnc axes", 1, tovi_sim::kCncMaxAxes)));
      }
    } else {
      c.axes.push_back(static_cast<int>(read_range(a, "cnc axes", 1, tovi_sim::kCncMaxAxes)));
    }
  }
  if (v["parameters"]) read_table(v["parameters"], CncData::kParameter, "cnc parameters", &c);
  if (v["settings"]) read_table(v["settings"], CncData::kSetting, "cnc settings", &c);
  if (v["diagnosis"]) read_table(v["diagnosis"], CncData::kDiagnosis, "cnc diagnosis", &c);
  if (v["macro_numbers"]) c.macro_numbers = read_ranges(v["macro_numbers"], "cnc macro_numbers");
  if (v["pcode_numbers"]) c.pcode_numbers = read_ranges(v["pcode_numbers"], "cnc pcode_numbers");
  // Shared by macros and pcodes, which differ only in how a value is read and where it is kept;
  // add does both. A variable must lie in the ranges that will be in force: those of the _numbers
  // key if given, otherwise the defaults. So both _numbers keys are read first.
  const auto variables = [&](const char* key, const std::vector<tovi_sim::CncRange>& numbers,
                             auto&& add) {
    const YAML::Node list = v[key];
    if (!list) return;
    const std::string what = std::string("cnc ") + key;
    if (!list.IsSequence()) throw InputFault(list, what + ": expected a list of entries");
    for (const YAML::Node& e : list) {
      check_fields(e, what, {"number", "value", "path"}, "{number: 100, value: 1.5}");
      if (!e["number"]) throw InputFault(e, what + ": number is missing");
      // A key written with null is present and passes this test. That keeps "value: null", which
      // makes the variable vacant, apart from a value that was forgotten.
      if (!e["value"]) throw InputFault(e, what + ": value is missing (null for vacant)");
      const auto number = read_i32(e["number"], what + " number");
      if (!in_ranges(numbers, number)) {
        throw InputFault(e["number"], what + ": variable " + std::to_string(number) +
                                          " does not exist (see the _numbers key)");
      }
      const int path = e["path"] ? read_path(e["path"], what, c.paths, 0) : 0;
      add(path, number, e["value"], what + " value");
    }
  };
  variables("macros", c.macro_numbers.value_or(tovi_sim::cnc_default_macro_numbers()),
            [&](int path, std::int32_t n, const YAML::Node& value, const std::string& what) {
              c.macros.push_back({path, n, read_macro_value(value, what)});
            });
  variables("pcodes", c.pcode_numbers.value_or(tovi_sim::cnc_default_pcode_numbers()),
            [&](int path, std::int32_t n, const YAML::Node& value, const std::string& what) {
              c.pcodes.push_back({path, n, read_pcode_value(value, what)});
            });
  if (v["sysinfo"]) c.sysinfo = read_sysinfo(v["sysinfo"]);
  if (const YAML::Node s = v["status"]) {
    StatusFields fields = read_status(s, "cnc status", "path");
    // Without a path the fields are set on every path.
    const int path = s["path"] ? read_path(s["path"], "cnc status", c.paths, 0) : 0;
    c.status = std::make_pair(path, std::move(fields));
  }
  // The configuration is captured by value, because c is gone by the time the setup runs. The
  // readers below come after it, so whatever they add to setup stands behind this entry.
  m->setup.push_back([c] { c.apply(); });
  read_cnc_data(v, c.paths, m);
  read_cnc_state_keys(v, c.paths, m);
  read_cnc_store(v, m);
  read_cnc_dir(v, m);
}

// ---- steps and expectations ---------------------------------------------------------------

// What a cnc step sets or a cnc expectation checks.
struct CncTarget {
  // The kind decides which of the members below count; the others keep their defaults and must not
  // be read. number, axis and path are shared, and axis stays 0 when none was given.
  enum class Kind { kTable, kMacro, kPcode, kStatus } kind = Kind::kTable;
  CncData table = CncData::kParameter;
  std::string table_name;
  std::int32_t number = 0;
  int axis = 0;
  int path = 1;
  Decimal value;             // tables
  double macro = 0;          // macros
  tovi_sim::CncPcode pcode;  // P-code variables
  StatusFields status;       // status

  // The text for reports, with the value as the scenario wrote it and not as the item stores it.
  // Path 1 and a missing axis are left out: "param 1320 axis 1 = 2.5".
  std::string text() const {
    const std::string on = path != 1 ? " path " + std::to_string(path) : "";
    switch (kind) {
      case Kind::kTable:
        return table_name + " " + std::to_string(number) +
               (axis != 0 ? " axis " + std::to_string(axis) : "") + on + " = " +
               decimal_text(value.mantissa, value.decimals);
      case Kind::kMacro:
        return "macro " + std::to_string(number) + on + " = " + macro_text(macro);
      case Kind::kPcode:
        return "pcode " + std::to_string(number) + on + " = " + pcode_text(pcode);
      default: {
        std::string t = "status" + on;
        for (const auto& [name, value] : status) t += " " + name + " " + std::to_string(value);
        return t;
      }
    }
  }

  // The value of a table item in its own decimals; false with a reason.
  bool item_value(tovi_sim::CncItem* item, std::int64_t* mantissa, std::string* why) const {
    // The item is looked up on the machine as it is now, since its decimals belong to the machine
    // and not to the scenario. 2.5 for an item with 2 decimals gives 250. The result is 64 bits
    // wide and may still be too large for the item, so callers test that before any cast.
    const auto found = tovi_sim::cnc_item(table, path, number);
    if (!found) {
      *why = "no " + table_name + " " + std::to_string(number) + " on path " + std::to_string(path);
      return false;
    }
    *item = *found;
    const int decimals = item->type == CncType::kReal ? item->decimals : 0;
    if (!in_decimals(value, decimals, mantissa)) {
      *why = value.decimals <= decimals ? text() + ": value outside 32 bits"
                                        : table_name + " " + std::to_string(number) + " holds " +
                                              std::to_string(decimals) + " decimals";
      return false;
    }
    return true;
  }
};

// Empty when the target exists on the machine set up and can hold the
// value (a step could set it, an expectation could see it); else why not.
std::string check_target(const CncTarget& t) {
  // The parser accepts any path up to the largest possible, since it does not know the machine.
  // The real count is tested here, before anything asks the machine about the path.
  if (t.path > tovi_sim::cnc_path_count()) return "cnc: no path " + std::to_string(t.path);
  const std::string on_path = " on path " + std::to_string(t.path);
  switch (t.kind) {
    case CncTarget::Kind::kTable: {
      tovi_sim::CncItem item;
      std::int64_t m = 0;
      std::string why;
      if (!t.item_value(&item, &m, &why)) return "cnc: " + why;
      const std::string name = t.table_name + " " + std::to_string(t.number);
      const int axes = tovi_sim::cnc_axes(t.path);
      // Whether an axis is needed depends on the item found. A per-axis item must have one within
      // this path's count, and an item without axes must not have one.
      if (item.per_axis && (t.axis < 1 || t.axis > axes)) {
        return "cnc: " + name + " is per axis: give axis 1 to " + std::to_string(axes);
      }
      if (!item.per_axis && t.axis != 0) return "cnc: " + name + " has no axes";
      if (m < std::numeric_limits<std::int32_t>::min() ||
          m > std::numeric_limits<std::int32_t>::max()) {
        return "cnc: " + t.text() + ": value outside 32 bits";
      }
      // A copy of the item with the new value as its only one, and not per axis, lets
      // cnc_check_item judge this value alone by the same rules as a machine-file entry. The
      // machine itself is not changed.
      tovi_sim::CncItem probe = item;
      probe.per_axis = false;
      probe.values = {static_cast<std::int32_t>(m)};
      if (!tovi_sim::cnc_check_item(probe, &why)) return "cnc: " + t.text() + ": " + why;
      return {};
    }
    case CncTarget::Kind::kMacro:
      // What matters is that the variable exists, not that it holds a number: one that is vacant
      // can still be set or compared.
      if (tovi_sim::cnc_macro(t.path, t.number)) return {};
      return "cnc: macro " + std::to_string(t.number) + " does not exist" + on_path +
             " (see macro_numbers)";
    case CncTarget::Kind::kPcode:
      if (tovi_sim::cnc_pcode(t.path, t.number)) return {};
      return "cnc: pcode " + std::to_string(t.number) + " does not exist" + on_path +
             " (see pcode_numbers)";
    // Nothing is left to test for a status: its path was checked above and its field names in
    // read_status.
    default:
      return {};
  }
}

// Shared by steps and expectations, which take the same form. It checks only what the YAML alone
// can show; whether the item or variable exists and can hold the value is left to check_target,
// once the machine is set up.
CncTarget read_target(const YAML::Node& v, const std::string& what) {
  check_fields(
      v, what,
      {"param", "setting", "diagnosis", "macro", "pcode", "status", "value", "axis", "path"},
      "{param: 3281, value: 1} or {macro: 100, value: 1.5}");
  CncTarget t;
  // Each kind found is counted, and a later one overwrites the number and kind of an earlier one.
  // That is harmless because any count other than 1 is refused below.
  int kinds = 0;
  const struct {
    const char* key;
    CncData table;
  } tables[] = {{"param", CncData::kParameter},
                {"setting", CncData::kSetting},
                {"diagnosis", CncData::kDiagnosis}};
  for (const auto& tb : tables) {
    if (!v[tb.key]) continue;
    ++kinds;
    t.kind = CncTarget::Kind::kTable;
    t.table = tb.table;
    // The key itself becomes the name used in messages, so reports speak of "param" as the
    // scenario does.
    t.table_name = tb.key;
    t.number = static_cast<std::int32_t>(read_range(v[tb.key], what + " " + tb.key, 0, 32767));
  }
  if (v["macro"]) {
    ++kinds;
    t.kind = CncTarget::Kind::kMacro;
    t.number = read_i32(v["macro"], what + " macro");
  }
  if (v["pcode"]) {
    ++kinds;
    t.kind = CncTarget::Kind::kPcode;
    t.number = read_i32(v["pcode"], what + " pcode");
  }
  if (v["status"]) {
    ++kinds;
    t.kind = CncTarget::Kind::kStatus;
    t.status = read_status(v["status"], what + " status", nullptr);
  }
  if (kinds != 1) {
    throw InputFault(v, what + ": give one of param, setting, diagnosis, macro, pcode and status");
  }
  if (v["path"]) t.path = read_path(v["path"], what, tovi_sim::kCncMaxPaths, 1);
  if (v["axis"]) {
    if (t.kind != CncTarget::Kind::kTable)
      throw InputFault(v["axis"], what + ": axis belongs to a table item");
    t.axis = static_cast<int>(read_range(v["axis"], what + " axis", 1, tovi_sim::kCncMaxAxes));
  }
  const YAML::Node value = v["value"];
  // A status carries its values inside its own map, so it returns before the test for a missing
  // value.
  if (t.kind == CncTarget::Kind::kStatus) {
    if (value) throw InputFault(value, what + ": status takes its fields, not a value");
    return t;
  }
  // As in the machine file, null counts as a value. It makes a macro or P-code variable vacant,
  // while read_decimal refuses it for a table item.
  if (!value) throw InputFault(v, what + ": value is missing");
  switch (t.kind) {
    case CncTarget::Kind::kTable:
      t.value = read_decimal(value, what + " value");
      break;
    case CncTarget::Kind::kMacro:
      t.macro = read_macro_value(value, what + " value");
      break;
    default:
      t.pcode = read_pcode_value(value, what + " value");
      break;
  }
  return t;
}

// cnc: TARGET - the machine sets the value now.
class CncStep : public Step {
 public:
  explicit CncStep(CncTarget t) : t_(std::move(t)) {}
  StepOutcome run(RunContext&) override {
    std::string why;
    switch (t_.kind) {
      case CncTarget::Kind::kTable: {
        tovi_sim::CncItem item;
        std::int64_t m = 0;
        // The conversion is done again at run time, because the parsed target holds the number as
        // written and only the item on the machine tells how to scale it.
        if (!t_.item_value(&item, &m, &why)) return StepOutcome::run_failed("cnc: " + why);
        // The order of these conditions matters: the cast in the last one is reached only once the
        // value is known to fit 32 bits. A false from cnc_set_value is reported with the same
        // message.
        if (m < std::numeric_limits<std::int32_t>::min() ||
            m > std::numeric_limits<std::int32_t>::max() ||
            !tovi_sim::cnc_set_value(t_.table, t_.path, t_.number, t_.axis,
                                     static_cast<std::int32_t>(m))) {
          return StepOutcome::run_failed("cnc: " + t_.text() +
                                         ": no such axis, or outside the item's range");
        }
        return StepOutcome::ok();
      }
      case CncTarget::Kind::kMacro:
        if (!tovi_sim::cnc_set_macro(t_.path, t_.number, t_.macro)) {
          return StepOutcome::run_failed("cnc: " + t_.text() + ": no such variable");
        }
        return StepOutcome::ok();
      case CncTarget::Kind::kPcode:
        if (!tovi_sim::cnc_set_pcode(t_.path, t_.number, t_.pcode)) {
          return StepOutcome::run_failed("cnc: " + t_.text() + ": no such variable");
        }
        return StepOutcome::ok();
      default: {
        if (t_.path > tovi_sim::cnc_path_count()) {
          return StepOutcome::run_failed("cnc: no path " + std::to_string(t_.path));
        }
        // Fetch, change, store: writing a fresh status would reset the fields the step does not
        // name.
        tovi_sim::CncStatus st = tovi_sim::cnc_status(t_.path);
        for (const auto& [name, value] : t_.status) st.*status_fields().at(name) = value;
        tovi_sim::cnc_set_status(t_.path, st);
        return StepOutcome::ok();
      }
    }
  }
  std::string describe() const override { return "cnc " + t_.text(); }
  // Tells the scenario's author of a wrong number, axis or value before the run begins, and not
  // halfway through at this step.
  std::string check_input(const RunLimits&) const override { return check_target(t_); }

 private:
  CncTarget t_;
};

std::unique_ptr<Step> parse_cnc_step(const YAML::Node& v) {
  // The first family that claims the entry parses it. What no family claims goes to read_target,
  // whose check_fields reports unknown keys.
  if (is_cnc_store_entry(v)) return parse_cnc_store_step(v);
  if (is_cnc_dir_entry(v)) return parse_cnc_dir_step(v);
  if (is_cnc_data_target(v)) return parse_cnc_data_step(v);
  if (is_cnc_state_target(v)) return parse_cnc_state_step(v);
  return std::make_unique<CncStep>(read_target(v, "cnc"));
}

// cnc: TARGET - the CNC holds the value now.
class CncExpectation : public Expectation {
 public:
  explicit CncExpectation(CncTarget t) : t_(std::move(t)) {}
  // Compares with what the machine holds at the moment of the call and changes nothing. On a
  // mismatch, found says what is there instead, for the report.
  bool check(const RunContext&, std::string* found) const override {
    switch (t_.kind) {
      case CncTarget::Kind::kTable: {
        tovi_sim::CncItem item;
        std::int64_t m = 0;
        if (!t_.item_value(&item, &m, found)) return false;
        const auto value = tovi_sim::cnc_value(t_.table, t_.path, t_.number, t_.axis);
        if (!value) {
          *found = "no axis " + std::to_string(t_.axis) + " for it";
          return false;
        }
        // Both sides are whole numbers in the item's own decimals, so 1.5 and 1.50 match alike and
        // no rounding enters. The 64-bit m is compared without a cast: a value beyond 32 bits can
        // only fail to match, not wrap round to a false match.
        if (*value == m) return true;
        *found =
            "it holds " + decimal_text(*value, item.type == CncType::kReal ? item.decimals : 0);
        return false;
      }
      case CncTarget::Kind::kMacro: {
        const auto value = tovi_sim::cnc_macro(t_.path, t_.number);
        if (!value) {
          *found = "no such variable";
          return false;
        }
        // An expected null goes through cnc_is_vacant and matches only a vacant variable. Numbers
        // are compared exactly, with no tolerance, so a calculated value must be the same double
        // as the text in the scenario gives.
        const bool same = tovi_sim::cnc_is_vacant(t_.macro) ? tovi_sim::cnc_is_vacant(*value)
                                                            : *value == t_.macro;
        if (!same) *found = "it holds " + macro_text(*value);
        return same;
      }
      case CncTarget::Kind::kPcode: {
        const auto value = tovi_sim::cnc_pcode(t_.path, t_.number);
        if (!value) {
          *found = "no such variable";
          return false;
        }
        // By value, so an expected 12.5 is met by a variable holding 12.50.
        if (!same_pcode(*value, t_.pcode)) *found = "it holds " + pcode_text(*value);
        return same_pcode(*value, t_.pcode);
      }
      default: {
        if (t_.path > tovi_sim::cnc_path_count()) {
          *found = "no path " + std::to_string(t_.path);
          return false;
        }
        const tovi_sim::CncStatus st = tovi_sim::cnc_status(t_.path);
        // Fields not named in the scenario are not looked at. The map is sorted by name, so when
        // several differ the first in alphabetical order is the one reported.
        for (const auto& [name, value] : t_.status) {
          const std::int16_t now = st.*status_fields().at(name);
          if (now != value) {
            *found = name + " is " + std::to_string(now);
            return false;
          }
        }
        return true;
      }
    }
  }
  std::string describe() const override { return "cnc " + t_.text(); }
  std::string check_input(const RunLimits&) const override { return check_target(t_); }

 private:
  CncTarget t_;
};

// Works like parse_cnc_step for the families that offer expectations; an entry none of them claims
// is read as a plain target.
std::unique_ptr<Expectation> parse_cnc_expectation(const YAML::Node& v) {
  if (is_cnc_store_entry(v)) return parse_cnc_store_expectation(v);
  if (is_cnc_data_target(v)) return parse_cnc_data_expectation(v);
  if (is_cnc_state_target(v)) return parse_cnc_state_expectation(v);
  return std::make_unique<CncExpectation>(read_target(v, "cnc"));
}

}  // namespace

// Makes the one word "cnc" known in three places: as a key of the machine file, as a step and as
// an expectation. Each has its own parser, and the parsers for the other CNC families are reached
// only through these three.
void register_cnc(Registry& r) {
  r.machine_keys.insert({"cnc", read_cnc});
  r.steps.insert({"cnc", parse_cnc_step});
  r.expectations.insert({"cnc", parse_cnc_expectation});
}

}  // namespace qvsim
