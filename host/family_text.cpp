// family_text.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's positioned texts, fonts, text log.
//
//   expect:    {text: "READY"}                    # drawn on the visible page
//   expect:    {text: {text: "READY", x: 16, y: 448}}   # starting at that cell
//
// A text counts when an entry of the text log drawn on the page shown now
// contains it, both read as UTF-8 (the entry as its character mode reads its
// bytes: Shift-JIS but in the Latin-1 modes); x and y (either or both) are the
// view coordinates of the cell where it starts, as the runtime passes them.
#include <optional>
#include <set>
#include <string>

#include "host/registry.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

std::string at(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

class TextExpectation : public Expectation {
 public:
  TextExpectation(std::string text, std::optional<int> x, std::optional<int> y)
      : text_(std::move(text)), x_(x), y_(y) {}

  bool check(const RunContext&, std::string* found) const override {
    const int page = tovi_sim::visual_page();
    std::vector<std::string> elsewhere;
    for (const tovi_sim::TextHit& h : tovi_sim::find_text(text_)) {
      if (h.page != page) continue;
      if ((!x_ || *x_ == h.x) && (!y_ || *y_ == h.y)) return true;
      elsewhere.push_back(at(h.x, h.y));
    }
    if (!elsewhere.empty()) {
      *found = "drawn at " + elsewhere.front();
      for (std::size_t i = 1; i < elsewhere.size() && i < 4; ++i) *found += ", " + elsewhere[i];
      if (elsewhere.size() > 4) *found += " and " + std::to_string(elsewhere.size() - 4) + " more";
      return false;
    }
    const std::vector<tovi_sim::TextDraw> log = tovi_sim::text_log();
    const tovi_sim::TextDraw* last = nullptr;
    for (const tovi_sim::TextDraw& d : log) {
      if (d.page == page) last = &d;
    }
    *found = last == nullptr
                 ? "no text drawn on the visible page " + std::to_string(page)
                 : "not on the visible page " + std::to_string(page) + " (the last text there " +
                       quoted(tovi_sim::text_utf8(*last), kShownBytes) + " at " +
                       at(last->x, last->y) + ")";
    return false;
  }

  std::string describe() const override {
    std::string d = "text " + quoted(text_, kShownBytes);
    if (x_ && y_) return d + " at " + at(*x_, *y_);
    if (x_) return d + " at x " + std::to_string(*x_);
    if (y_) return d + " at y " + std::to_string(*y_);
    return d;
  }

 private:
  std::string text_;
  std::optional<int> x_;
  std::optional<int> y_;
};

std::optional<int> read_coordinate(const YAML::Node& map, const char* key) {
  const YAML::Node v = map[key];
  if (!v) return std::nullopt;
  const std::int32_t n = read_i32(v, std::string("text ") + key);
  if (n < -32768 || n > 32767) {
    throw InputFault(v, std::string("text: ") + key + " is a 16-bit coordinate (-32768..32767)");
  }
  return n;
}

std::string read_needle(const YAML::Node& v) {
  const std::string text = read_text(v, "text");
  if (text.empty()) throw InputFault(v, "text: the text must not be empty");
  if (const std::string c = tovi_sim::utf8_not_drawable(text); !c.empty()) {
    throw InputFault(
        v, "text: " + excerpt(text) + " holds " + c + ", which no text of the controller holds");
  }
  return text;
}

std::unique_ptr<Expectation> parse_text(const YAML::Node& v) {
  static const char kForm[] = "text: expected \"TEXT\" or {text: \"TEXT\", x: X, y: Y}";
  if (!v.IsMap()) {
    if (!v.IsScalar()) throw InputFault(v, kForm);
    return std::make_unique<TextExpectation>(read_needle(v), std::nullopt, std::nullopt);
  }
  std::set<std::string> seen;
  for (const auto& entry : v) {
    const std::string key = key_text(entry.first);
    if (key != "text" && key != "x" && key != "y") {
      throw InputFault(entry.first, std::string(kForm) + "; unknown field \"" + key + "\"");
    }
    if (!seen.insert(key).second) throw InputFault(entry.first, "text: " + key + " is given twice");
  }
  if (seen.count("text") == 0) throw InputFault(v, std::string(kForm) + "; text is missing");
  return std::make_unique<TextExpectation>(read_needle(v["text"]), read_coordinate(v, "x"),
                                           read_coordinate(v, "y"));
}

}  // namespace

void register_text(Registry& r) { r.expectations.insert({"text", parse_text}); }

}  // namespace qvsim
