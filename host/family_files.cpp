// family_files.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's memory-card drives A: and B:. The drives' folders come
// from --drive-a and --drive-b; a drive without one has no card.
//
// Machine key:
//   drives:
//     A: {mounted: false}                 # no card: mounts answer 201, no files
//     B: {write_protected: true,          # writes refused, card information bit 1
//         full_after: 100,                # bytes that may still be written
//         size: 1048576,                  # bytes the card holds (default 32 MiB)
//         mount_answer: [206, 206, 0]}    # next mount answers (the last repeats)
// Steps:
//   - card: {drive: B, mounted: true}     # the same fields, changed during the run
//   - card_file: {drive: B, name: "IN.TXT", content: "text"}   # put a file on the card
// Expectation:
//   file: {drive: B, name: "OUT.TXT"}                    # the file exists
//   file: {drive: B, name: "OUT.TXT", content: "text"}   # with exactly this content
//   file: {drive: B, name: "OUT.TXT", contains: "text"}  # holding this text
//   file: {drive: B, name: "OUT.TXT", exists: false}     # no such file
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>

#include "host/registry.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

constexpr std::size_t kMaxShownContent = 60;  // bytes of a file shown in a failure

char read_drive(const YAML::Node& v, const std::string& what) {
  const std::string text = read_text(v, what);
  if (text.size() == 1 || (text.size() == 2 && text[1] == ':')) {
    if (text[0] == 'A' || text[0] == 'a') return 'A';
    if (text[0] == 'B' || text[0] == 'b') return 'B';
  }
  throw InputFault(v, what + ": expected the drive A or B, got " + excerpt(text));
}

// A file's name from its drive's root ("OUT.TXT", "DIR\\OUT.TXT"), one the
// card can hold: never "..", a root or a character no file name may hold.
std::string read_name(const YAML::Node& v, const std::string& what) {
  const std::string name = read_text(v, what);
  if (name.empty()) throw InputFault(v, what + ": the file name must not be empty");
  if (!tovi_sim::drive_file_name_ok(name)) {
    throw InputFault(v, what + ": " + excerpt(name) +
                            " is no file name on the card (one without \"..\", a drive, "
                            "wildcards or the characters < > : \" |)");
  }
  return name;
}

// Empty when the drive has a folder of the host to stand for its card.
std::string check_folder(const std::string& what, char drive, const RunLimits& limits) {
  if (limits.drive_folders.find(drive) != std::string::npos) return {};
  return what + ": drive " + drive + ": has no folder (give --drive-" +
         static_cast<char>(drive - 'A' + 'a') + ")";
}

// ---- card settings -------------------------------------------------------------------

struct CardSettings {
  std::optional<bool> inserted;
  std::optional<bool> write_protected;
  std::optional<std::int64_t> space;
  std::optional<std::int64_t> size;
  std::optional<std::vector<std::int16_t>> mount_answers;

  void apply(char drive) const {
    if (size) tovi_sim::set_card_size(drive, *size);
    if (inserted) tovi_sim::set_card_inserted(drive, *inserted);
    if (write_protected) tovi_sim::set_write_protected(drive, *write_protected);
    if (space) tovi_sim::set_card_space(drive, *space);
    if (mount_answers) tovi_sim::set_mount_answers(drive, *mount_answers);
  }
};

std::int16_t read_answer(const YAML::Node& v, const std::string& what) {
  const std::int64_t n = read_i64(v, what);
  if (n < -32768 || n > 32767) throw InputFault(v, what + ": expected a 16-bit code");
  return static_cast<std::int16_t>(n);
}

constexpr std::initializer_list<const char*> kCardFields = {"mounted", "write_protected",
                                                            "full_after", "size", "mount_answer"};
// The largest card size a machine file may give: 1 TiB.
constexpr std::int64_t kMaxCardSize = std::int64_t{1} << 40;
constexpr char kCardExample[] = "{mounted: false, write_protected: true, full_after: 100}";

// The card fields of v (the other fields were checked by the caller).
CardSettings read_card(const YAML::Node& v, const std::string& what) {
  CardSettings c;
  if (const YAML::Node n = v["mounted"]) c.inserted = read_bool(n, what + " mounted");
  if (const YAML::Node n = v["write_protected"]) {
    c.write_protected = read_bool(n, what + " write_protected");
  }
  if (const YAML::Node n = v["full_after"]) {
    const std::int64_t bytes = read_i64(n, what + " full_after");
    if (bytes < 0) throw InputFault(n, what + " full_after: expected a count of bytes, 0 or more");
    c.space = bytes;
  }
  if (const YAML::Node n = v["size"]) {
    const std::int64_t bytes = read_i64(n, what + " size");
    if (bytes < 1 || bytes > kMaxCardSize) {
      throw InputFault(n, what + " size: expected a count of bytes, 1 to 2^40");
    }
    c.size = bytes;
  }
  if (const YAML::Node n = v["mount_answer"]) {
    std::vector<std::int16_t> answers;
    if (n.IsSequence()) {
      for (const YAML::Node& item : n) answers.push_back(read_answer(item, what + " mount_answer"));
      if (answers.empty()) throw InputFault(n, what + " mount_answer: the list is empty");
    } else {
      answers.push_back(read_answer(n, what + " mount_answer"));
    }
    c.mount_answers = std::move(answers);
  }
  return c;
}

void read_drives(const YAML::Node& v, Machine* m) {
  if (!v.IsMap())
    throw InputFault(v, std::string("drives: expected a map, e.g. {B: ") + kCardExample + "}");
  std::set<char> seen;
  for (const auto& entry : v) {
    const char drive = read_drive(entry.first, "drives");
    if (!seen.insert(drive).second) {
      throw InputFault(entry.first, std::string("drives: ") + drive + " is given twice");
    }
    const std::string what = std::string("drives ") + drive;
    check_fields(entry.second, what, kCardFields, kCardExample);
    const CardSettings card = read_card(entry.second, what);
    m->setup.push_back([drive, card] { card.apply(drive); });
  }
}

// ---- steps -----------------------------------------------------------------------------

// card: {drive: B, FIELDS} - the card's state changes now.
class CardStep : public Step {
 public:
  CardStep(char drive, CardSettings card) : drive_(drive), card_(std::move(card)) {}
  StepOutcome run(RunContext&) override {
    card_.apply(drive_);
    return StepOutcome::ok();
  }
  std::string describe() const override { return std::string("card ") + drive_ + ":"; }

 private:
  char drive_;
  CardSettings card_;
};

std::unique_ptr<Step> parse_card(const YAML::Node& v) {
  check_fields(v, "card", {"drive", "mounted", "write_protected", "full_after", "mount_answer"},
               "{drive: B, mounted: false}");
  if (!v["drive"]) throw InputFault(v, "card: drive is missing");
  return std::make_unique<CardStep>(read_drive(v["drive"], "card drive"), read_card(v, "card"));
}

// card_file: {drive: B, name: NAME, content: TEXT} - the operator puts a file
// on the card (missing folders are made).
class CardFileStep : public Step {
 public:
  CardFileStep(char drive, std::string name, std::string content)
      : drive_(drive), name_(std::move(name)), content_(std::move(content)) {}
  StepOutcome run(RunContext&) override {
    std::string why;
    if (!tovi_sim::write_drive_file(drive_, name_, content_, &why)) {
      return StepOutcome::run_failed("cannot put the file on the card: " + why);
    }
    return StepOutcome::ok();
  }
  std::string describe() const override { return std::string("card_file ") + drive_ + ":" + name_; }
  std::string check_input(const RunLimits& limits) const override {
    return check_folder("card_file", drive_, limits);
  }

 private:
  char drive_;
  std::string name_;
  std::string content_;
};

std::unique_ptr<Step> parse_card_file(const YAML::Node& v) {
  check_fields(v, "card_file", {"drive", "name", "content"},
               "{drive: B, name: \"IN.TXT\", content: \"text\"}");
  for (const char* field : {"drive", "name", "content"}) {
    if (!v[field]) throw InputFault(v, std::string("card_file: ") + field + " is missing");
  }
  return std::make_unique<CardFileStep>(read_drive(v["drive"], "card_file drive"),
                                        read_name(v["name"], "card_file name"),
                                        read_text(v["content"], "card_file content"));
}

// ---- expectation -------------------------------------------------------------------------

class FileExpectation : public Expectation {
 public:
  enum class Kind { kExists, kAbsent, kContent, kContains };
  FileExpectation(char drive, std::string name, Kind kind, std::string text)
      : drive_(drive), name_(std::move(name)), kind_(kind), text_(std::move(text)) {}

  bool check(const RunContext&, std::string* found) const override {
    std::string content;
    const bool exists = tovi_sim::read_drive_file(drive_, name_, &content);
    if (kind_ == Kind::kAbsent) {
      if (!exists) return true;
      *found = "it exists, holding " + quoted(content, kMaxShownContent);
      return false;
    }
    if (!exists) {
      *found = "no such file (or it cannot be read)";
      return false;
    }
    const bool held =
        kind_ == Kind::kExists ||
        (kind_ == Kind::kContent ? content == text_ : content.find(text_) != std::string::npos);
    if (!held) {
      *found = "it holds " + std::to_string(content.size()) +
               " bytes: " + quoted(content, kMaxShownContent);
    }
    return held;
  }

  std::string check_input(const RunLimits& limits) const override {
    return check_folder("file", drive_, limits);
  }

  std::string describe() const override {
    std::string text = std::string("file ") + drive_ + ":" + name_;
    switch (kind_) {
      case Kind::kExists:
        return text;
      case Kind::kAbsent:
        return text + " absent";
      case Kind::kContent:
        return text + " content " + quoted(text_, kMaxShownContent);
      case Kind::kContains:
        return text + " contains " + quoted(text_, kMaxShownContent);
    }
    return text;
  }

 private:
  char drive_;
  std::string name_;
  Kind kind_;
  std::string text_;
};

std::unique_ptr<Expectation> parse_file(const YAML::Node& v) {
  check_fields(v, "file", {"drive", "name", "content", "contains", "exists"},
               "{drive: B, name: \"OUT.TXT\", content: \"text\"}");
  for (const char* field : {"drive", "name"}) {
    if (!v[field]) throw InputFault(v, std::string("file: ") + field + " is missing");
  }
  const char drive = read_drive(v["drive"], "file drive");
  std::string name = read_name(v["name"], "file name");
  const int given = (v["content"] ? 1 : 0) + (v["contains"] ? 1 : 0) + (v["exists"] ? 1 : 0);
  if (given > 1) throw InputFault(v, "file: give one of content, contains and exists");
  using Kind = FileExpectation::Kind;
  if (v["content"]) {
    return std::make_unique<FileExpectation>(drive, std::move(name), Kind::kContent,
                                             read_text(v["content"], "file content"));
  }
  if (v["contains"]) {
    std::string text = read_text(v["contains"], "file contains");
    if (text.empty()) throw InputFault(v["contains"], "file contains: the text must not be empty");
    return std::make_unique<FileExpectation>(drive, std::move(name), Kind::kContains,
                                             std::move(text));
  }
  const bool exists = !v["exists"] || read_bool(v["exists"], "file exists");
  return std::make_unique<FileExpectation>(drive, std::move(name),
                                           exists ? Kind::kExists : Kind::kAbsent, "");
}

}  // namespace

void register_files(Registry& r) {
  r.machine_keys.insert({{"drives", read_drives}});
  r.steps.insert({{"card", parse_card}, {"card_file", parse_card_file}});
  r.expectations.insert({{"file", parse_file}});
}

}  // namespace qvsim
