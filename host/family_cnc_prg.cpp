// family_cnc_prg.cpp - machine-file keys and expectations of the CNC's
// program folders, work coordinate shift and five-axis data.
//
// Machine keys:
//   cnc_folders:
//     folders: ["//CNC_MEM/USER/PATH1/SUB/"]          # made with their parents
//     programs:                                       # its folder is made too
//       - {path: "//CNC_MEM/USER/PATH1/O0012", text: "O0012\nN10 G01 X1.\nM30\n",
//          comment: "FIRST", stamp: [2026, 12, 15, 10, 30, 0]}
//   cnc_axes5:                                        # path 1
//     work_shift: [100, 200, 300]                     # axis 1 first
//     overlap: [7, 8, 9]                              # five-axis manual overlap
//     manual: {words: [1, 2, 3], longs: [10, 11, 12]} # five-axis manual data
//   Faults of these calls: call_faults (family_services.cpp) with the
//   f_cnc_ names of tovi.h.
// Step (the same form as the machine key, added while the runtime runs):
//   - cnc_folders: {folders: ["//CNC_MEM/USER/PATH1/NEW/"], programs: [...]}
// Expectation:
//   cnc_program: {path: "//CNC_MEM/USER/PATH1/O0300", text: "O0300\nM30\n"}   # text: optional
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/registry.h"
#include "host/yaml_read.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

// read_path compares this with a std::string size, so it counts bytes. Its error message spells
// out 242 as text, so a change here has to be made there too.
constexpr std::size_t kPathLimit = 242;

// Shared by the folder list, the program list and the cnc_program expectation. It checks only the
// form of the path; whether a trailing '/' is wanted is left to parse_folders. The shortest kind
// of path accepted is like "//A/", while "//CNC_MEM" fails because no '/' follows the drive.
std::string read_path(const YAML::Node& v, const std::string& what) {
  std::string p = read_text(v, what);
  // rfind with position 0 can match only at the start, so it is a prefix test. The search for the
  // next '/' starts at index 2 to step over the leading pair.
  if (p.size() < 4 || p.rfind("//", 0) != 0 || p.find('/', 2) == std::string::npos || p.size() > kPathLimit) {
    throw InputFault(v, what + ": a path \"//DRIVE/...\" of at most 242 characters");
  }
  return p;
}

// Fills *out from the front and leaves the entries beyond the list untouched, so a short or empty
// list is accepted. A caller that must know how many were given has to ask the node's size. The
// range min..max must fit T, because the cast itself checks nothing.
template <std::size_t N, typename T>
void read_list(const YAML::Node& v, const std::string& what, std::int64_t min, std::int64_t max,
               std::array<T, N>* out) {
  // N is deduced from the array, so this test is what keeps the index below inside *out.
  if (!v.IsSequence() || v.size() > N) {
    throw InputFault(v, what + ": a list of at most " + std::to_string(N) + " numbers");
  }
  for (std::size_t i = 0; i < v.size(); ++i) (*out)[i] = static_cast<T>(read_range(v[i], what, min, max));
}

// Folders and programs to add to the program folders.
struct FolderProgram {
  std::string path;
  tovi_sim::CncFolderProgram program;
};
struct FolderSet {
  std::vector<std::string> folders;
  std::vector<FolderProgram> programs;
  // Changes nothing in the set itself, so one parsed set can be applied again by a step that runs
  // more than once.
  void apply() const {
    for (const std::string& f : folders) tovi_sim::cnc_add_folder(f);
    for (const FolderProgram& p : programs) {
      // Cuts after the last '/' and keeps it: "//CNC_MEM/USER/PATH1/O0012" has it at index 20, so
      // the first 21 characters, "//CNC_MEM/USER/PATH1/", are added as the folder. read_path has
      // made sure there is a '/' to find. The folder goes in before the program that lives in it.
      tovi_sim::cnc_add_folder(p.path.substr(0, p.path.rfind('/') + 1));
      tovi_sim::cnc_set_folder_program(p.path, p.program);
    }
  }
};

// Only parses and never touches the simulator, so an input error leaves no half-added set behind.
// Both keys are optional, and an empty set is valid.
FolderSet parse_folders(const YAML::Node& v) {
  check_fields(v, "cnc_folders", {"folders", "programs"}, "{folders: [...], programs: [...]}");
  FolderSet set;
  if (const YAML::Node f = v["folders"]) {
    if (!f.IsSequence()) throw InputFault(f, "cnc_folders folders: expected a list of paths");
    for (const YAML::Node& e : f) {
      std::string p = read_path(e, "cnc_folders folders");
      // The trailing '/' is what tells a folder from a program here; the programs list makes the
      // opposite test.
      if (p.back() != '/') throw InputFault(e, "cnc_folders folders: a folder path ends with '/'");
      set.folders.push_back(std::move(p));
    }
  }
  if (const YAML::Node list = v["programs"]) {
    if (!list.IsSequence()) throw InputFault(list, "cnc_folders programs: expected a list of {path, text}");
    for (const YAML::Node& e : list) {
      check_fields(e, "cnc_folders programs", {"path", "text", "comment", "stamp"}, "{path: P, text: T}");
      if (!e["path"]) throw InputFault(e, "cnc_folders programs: path is missing");
      FolderProgram p;
      p.path = read_path(e["path"], "cnc_folders programs path");
      if (p.path.back() == '/') throw InputFault(e["path"], "cnc_folders programs path: a program, not a folder");
      if (e["text"]) p.program.text = read_text(e["text"], "cnc_folders programs text");
      if (e["comment"]) p.program.comment = read_text(e["comment"], "cnc_folders programs comment");
      if (p.program.comment.size() > 51) throw InputFault(e["comment"], "cnc_folders programs comment: at most 51 characters");
      // The length of the program's stamp array limits the list, and one range holds for every
      // number in it. A shorter list leaves the later numbers at their defaults.
      if (e["stamp"]) read_list(e["stamp"], "cnc_folders programs stamp", 0, 9999, &p.program.stamp);
      set.programs.push_back(std::move(p));
    }
  }
  return set;
}

void read_folders(const YAML::Node& v, Machine* m) {
  FolderSet set = parse_folders(v);
  // The set is captured by value because the local one is gone by the time the set-up action runs.
  m->setup.push_back([set] { set.apply(); });
}

// A step that adds folders and programs while the runtime runs.
class FoldersStep : public Step {
 public:
  explicit FoldersStep(FolderSet set) : set_(std::move(set)) {}
  StepOutcome run(RunContext&) override {
    set_.apply();
    return StepOutcome::ok();
  }
  std::string describe() const override {
    return "cnc_folders " + std::to_string(set_.folders.size()) + " folders, " +
           std::to_string(set_.programs.size()) + " programs";
  }

 private:
  FolderSet set_;
};

void read_axes5(const YAML::Node& v, Machine* m) {
  check_fields(v, "cnc_axes5", {"work_shift", "overlap", "manual"}, "{work_shift: [...], overlap: [...]}");
  // These arrays start at zero and have room for the largest axis count. The counts below tell
  // given entries from padding: work_shift [100, 200, 300] makes shifts 3, so only axes 1 to 3 are
  // written.
  std::array<std::int32_t, tovi_sim::kCncMaxAxes> shift{};
  std::array<std::int32_t, tovi_sim::kCncMaxAxes> overlap{};
  std::size_t shifts = 0;
  std::size_t overlaps = 0;
  // Stays within 32 bits on both sides, so the cast in read_list loses nothing.
  constexpr std::int64_t kLimit = 999999999;
  if (v["work_shift"]) {
    read_list(v["work_shift"], "cnc_axes5 work_shift", -kLimit, kLimit, &shift);
    shifts = v["work_shift"].size();
  }
  if (v["overlap"]) {
    read_list(v["overlap"], "cnc_axes5 overlap", INT32_MIN, INT32_MAX, &overlap);
    overlaps = v["overlap"].size();
  }
  tovi_sim::CncFiveAxisManual manual;
  if (const YAML::Node mn = v["manual"]) {
    check_fields(mn, "cnc_axes5 manual", {"words", "longs"}, "{words: [1, 2, 3], longs: [...]}");
    if (mn["words"]) read_list(mn["words"], "cnc_axes5 manual words", INT16_MIN, INT16_MAX, &manual.words);
    if (mn["longs"]) read_list(mn["longs"], "cnc_axes5 manual longs", INT32_MIN, INT32_MAX, &manual.longs);
  }
  // Captures copies, since the arrays, counts and manual data are locals of this function. Lists
  // count from 0 and axes from 1, hence the + 1 in both loops.
  m->setup.push_back([=] {
    for (std::size_t i = 0; i < shifts; ++i) tovi_sim::cnc_set_work_shift(1, static_cast<int>(i) + 1, shift[i]);
    for (std::size_t i = 0; i < overlaps; ++i) {
      tovi_sim::cnc_set_five_axis_overlap(1, static_cast<int>(i) + 1, overlap[i]);
    }
    // Runs even when the manual key is absent, so path 1 then receives a default-constructed
    // CncFiveAxisManual.
    tovi_sim::cnc_set_five_axis_manual(1, manual);
  });
}

// Holds when the program exists and, if a text was given, when the stored text equals it in full,
// line ends included.
class ProgramExpectation : public Expectation {
 public:
  ProgramExpectation(std::string path, std::optional<std::string> text)
      : path_(std::move(path)), text_(std::move(text)) {}
  bool check(const RunContext&, std::string* found) const override {
    const std::optional<tovi_sim::CncFolderProgram> p = tovi_sim::cnc_folder_program(path_);
    if (!p) {
      *found = "no program " + path_;
      return false;
    }
    if (text_ && p->text != *text_) {
      *found = "its text is " + quoted(p->text, 60);
      return false;
    }
    return true;
  }
  std::string describe() const override { return "cnc_program " + path_; }

 private:
  std::string path_;
  // No value means that any text will do; an empty string demands an empty text.
  std::optional<std::string> text_;
};

}  // namespace

void register_cnc_prg(Registry& r) {
  r.machine_keys["cnc_folders"] = read_folders;
  r.machine_keys["cnc_axes5"] = read_axes5;
  // Parsing happens when the step is built, so a malformed entry is reported then and not when the
  // step runs.
  r.steps["cnc_folders"] = [](const YAML::Node& v) { return std::make_unique<FoldersStep>(parse_folders(v)); };
  r.expectations["cnc_program"] = [](const YAML::Node& v) {
    check_fields(v, "cnc_program", {"path", "text"}, "{path: P, text: T}");
    if (!v["path"]) throw InputFault(v, "cnc_program: path is missing");
    // Stays empty unless the text key is present, which keeps a missing text apart from an empty
    // one.
    std::optional<std::string> text;
    if (v["text"]) text = read_text(v["text"], "cnc_program text");
    return std::make_unique<ProgramExpectation>(read_path(v["path"], "cnc_program path"), text);
  };
}

}  // namespace qvsim
