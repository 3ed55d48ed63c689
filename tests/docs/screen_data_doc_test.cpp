// screen_data_doc_test.cpp - keeps docs/screen-data.md true to the screen data
// the runtime reads.
//
// The document marks its example blocks in the info string of the fence:
//   ```text demo=MAIN.def       lines of examples/demo/data/MAIN.def: runs of
//                               consecutive lines, separated by "...", in order
//   ```hexdump demo=qv_pat.dat  "OFFSET: hhhh hhhh ..." rows of the member's bytes
//   ```text example=HELLO.def   a whole member of the worked example
//   ```sh example-commands      the commands that complete, pack and run it
//   ```yaml example-scenario    the scenario those commands run
// The demo blocks are compared with the demo's members; the worked example is
// written out, completed, packed and run by the document's own commands (with
// the build's programs), and its scenario's expectations must hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/printed_text.h"
#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// ---- the document's blocks ----

struct Block {
  int line = 0;          // of the opening fence
  std::string language;  // first word of the info string
  std::map<std::string, std::string> attrs;
  std::vector<std::string> lines;
};

constexpr char kFence[] = "```";
constexpr char kGap[] = "...";
const std::set<std::string> kValueKeys = {"demo", "example"};
const std::set<std::string> kFlags = {"example-commands", "example-scenario"};

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every fenced block with its info string taken apart; an attribute the
// markup does not know is a failure (a misspelt mark would check nothing).
std::vector<Block> doc_blocks(const std::string& text) {
  std::vector<Block> blocks;
  const std::vector<std::string> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(kFence, 0) != 0) continue;
    Block b;
    b.line = static_cast<int>(i) + 1;
    std::istringstream info(lines[i].substr(3));
    info >> b.language;
    for (std::string word; info >> word;) {
      const std::size_t eq = word.find('=');
      const std::string key = word.substr(0, eq);
      if (eq != std::string::npos && kValueKeys.count(key) != 0) {
        b.attrs[key] = word.substr(eq + 1);
      } else if (eq == std::string::npos && kFlags.count(word) != 0) {
        b.attrs[word] = "";
      } else {
        ADD_FAILURE() << "line " << b.line << ": unknown block mark \"" << word << "\"";
      }
    }
    for (++i; i < lines.size() && lines[i].rfind(kFence, 0) != 0; ++i) b.lines.push_back(lines[i]);
    if (i == lines.size()) ADD_FAILURE() << "line " << b.line << ": block without its end";
    blocks.push_back(std::move(b));
  }
  return blocks;
}

const std::vector<Block>& blocks() {
  static const std::vector<Block> all = doc_blocks(qvtest::slurp(SCREEN_DATA_DOC));
  return all;
}

std::vector<const Block*> blocks_with(const std::string& key) {
  std::vector<const Block*> out;
  for (const Block& b : blocks()) {
    if (b.attrs.count(key) != 0) out.push_back(&b);
  }
  return out;
}

fs::path demo_member(const std::string& name) { return fs::path(DEMO_DATA_DIR) / name; }

// ---- comparing a block with a member ----

// The runs of a text block: consecutive lines between "..." lines.
std::vector<std::vector<std::string>> runs_of(const Block& b) {
  std::vector<std::vector<std::string>> runs(1);
  for (const std::string& line : b.lines) {
    if (line == kGap) {
      runs.emplace_back();
    } else {
      runs.back().push_back(line);
    }
  }
  return runs;
}

// Empty when every run appears in the member as consecutive lines, each run
// after the one before; else what was not found.
std::string text_block_mismatch(const Block& b, const std::vector<std::string>& member) {
  std::size_t from = 0;
  for (const std::vector<std::string>& run : runs_of(b)) {
    if (run.empty()) return "an empty run (\"...\" at an end or twice)";
    bool found = false;
    for (std::size_t at = from; at + run.size() <= member.size() && !found; ++at) {
      bool same = true;
      for (std::size_t k = 0; k < run.size() && same; ++k) same = member[at + k] == run[k];
      if (same) {
        found = true;
        from = at + run.size();
      }
    }
    if (!found) return "no lines (in this order, after the runs before) match \"" + run[0] + "\"";
  }
  return "";
}

// Empty when every "OFFSET: hhhh ..." row holds the member's bytes at its
// offset; else the first row that does not.
std::string hexdump_block_mismatch(const Block& b, const std::string& member) {
  for (const std::string& row : b.lines) {
    const std::size_t colon = row.find(':');
    if (colon == std::string::npos) return "no offset in \"" + row + "\"";
    std::size_t at = std::strtoul(row.substr(0, colon).c_str(), nullptr, 16);
    std::string digits;
    for (char c : row.substr(colon + 1)) {
      if (c != ' ') digits += c;
    }
    if (digits.empty() || digits.size() % 2 != 0) return "odd hex digits in \"" + row + "\"";
    for (std::size_t i = 0; i < digits.size(); i += 2, ++at) {
      const auto byte = static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16));
      if (at >= member.size() || static_cast<unsigned char>(member[at]) != byte) {
        return "\"" + row + "\" differs at byte " + std::to_string(at);
      }
    }
  }
  return "";
}

TEST(ScreenDataDoc, DemoBlocksAreLinesAndBytesOfTheDemosMembers) {
  const std::vector<const Block*> demo = blocks_with("demo");
  ASSERT_FALSE(demo.empty());
  for (const Block* b : demo) {
    const fs::path path = demo_member(b->attrs.at("demo"));
    ASSERT_TRUE(fs::is_regular_file(path)) << "line " << b->line << ": no demo member " << path;
    const std::string bytes = qvtest::slurp(path);
    const std::string why = b->language == "hexdump" ? hexdump_block_mismatch(*b, bytes)
                                                     : text_block_mismatch(*b, split_lines(bytes));
    EXPECT_EQ(why, "") << "docs/screen-data.md line " << b->line << ", " << path.filename();
  }
}

// A member added to the demo gets its place in the document.
TEST(ScreenDataDoc, EveryDemoMemberIsShown) {
  std::set<std::string> shown;
  for (const Block* b : blocks_with("demo")) shown.insert(b->attrs.at("demo"));
  for (const fs::directory_entry& e : fs::directory_iterator(DEMO_DATA_DIR)) {
    const std::string name = e.path().filename().string();
    EXPECT_EQ(shown.count(name), 1u) << name << " has no demo= block in docs/screen-data.md";
  }
}

// ---- the worked example ----

class WorkedExample : public ::testing::Test {
 protected:
  // The example's members from its blocks, each its lines ending in a line
  // feed.
  void write_members() {
    fs::create_directories(dir_ / kFolder);
    const std::vector<const Block*> members = blocks_with("example");
    ASSERT_FALSE(members.empty());
    for (const Block* b : members) {
      std::string text;
      for (const std::string& line : b->lines) text += line + "\n";
      qvtest::write_bytes(dir_ / kFolder / b->attrs.at("example"), text);
    }
  }

  // The words of a command line with the program of the build in place of
  // build/release/bin/NAME and the paths under the scratch folder.
  std::vector<std::string> command(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    const std::string program = fs::path(words[0]).filename().string();
    if (program == "qvpack") {
      words[0] = QVPACK_PATH;
    } else if (program == "quvane-sim") {
      words[0] = QUVANE_SIM;
    } else {
      ADD_FAILURE() << "unknown program in \"" << line << "\"";
    }
    // qvpack's first word names its command; every other word that is no
    // option is a path relative to the folder the commands run in.
    for (std::size_t i = program == "qvpack" ? 2 : 1; i < words.size(); ++i) {
      if (words[i][0] != '-') words[i] = (dir_ / words[i]).string();
    }
    if (program == "quvane-sim") {
      words.push_back("--lib");
      words.push_back(LIB_DIR);
    }
    return words;
  }

  // Runs the command block: copies from the demo, empty members, then the
  // programs (each must succeed).
  void run_commands(const Block& b) {
    for (const std::string& line : b.lines) {
      std::istringstream in(line);
      std::string verb;
      std::string from;
      std::string to;
      in >> verb;
      if (verb == "cp") {
        in >> from >> to;
        ASSERT_EQ(from.rfind("examples/demo/data/", 0), 0u) << line;
        ASSERT_EQ(to, std::string(kFolder) + "/") << line;
        const fs::path source = fs::path(PROJECT_DIR) / from;
        fs::copy_file(source, dir_ / kFolder / source.filename());
      } else if (verb == "touch") {
        in >> to;
        ASSERT_EQ(to.rfind(std::string(kFolder) + "/", 0), 0u) << line;
        qvtest::write_bytes(dir_ / to, "");
      } else {
        const qvtest::ProcessResult r = qvtest::run_process(command(line), {}, 120);
        ASSERT_FALSE(r.timed_out) << line;
        ASSERT_EQ(r.status, 0) << line << "\n" << r.out << r.err;
      }
    }
  }

  static constexpr char kFolder[] = "hello";
  qvtest::ScratchDir dir_;
};

TEST_F(WorkedExample, PacksRunsAndShowsWhatTheDocumentSays) {
  const std::vector<const Block*> scenario = blocks_with("example-scenario");
  const std::vector<const Block*> commands = blocks_with("example-commands");
  ASSERT_EQ(scenario.size(), 1u);
  ASSERT_EQ(commands.size(), 1u);
  write_members();
  std::string text;
  for (const std::string& line : scenario[0]->lines) text += line + "\n";
  qvtest::write_bytes(dir_ / "hello.yaml", text);

  // The scenario's expectations (the title, the lamp off, on while the switch
  // is held, off again) hold only when the run reaches them.
  run_commands(*commands[0]);
  const fs::path out = dir_ / "out" / "hello";
  EXPECT_TRUE(fs::is_regular_file(out / "hello.png"));
  // Every member loaded without a message: the console holds only its escape
  // sequences.
  EXPECT_EQ(qvtest::printed_text(qvtest::slurp(out / "console.txt")), "");
  // The switch wrote R100.0 on and off, and nothing else was written.
  const std::vector<std::string> writes = split_lines(qvtest::slurp(out / "pmc-writes.txt"));
  ASSERT_EQ(writes.size(), 2u) << qvtest::slurp(out / "pmc-writes.txt");
  EXPECT_NE(writes[0].find(" 1 R100 byte 0x01"), std::string::npos) << writes[0];
  EXPECT_NE(writes[1].find(" 1 R100 byte 0x00"), std::string::npos) << writes[1];
}

}  // namespace
