// scripts_doc_test.cpp - the debugger's worked example of docs/scripts.md, done
// as the document says: the screen HELLO of docs/screen-data.md's worked
// example, changed by the document's blocks, its script built by qvscript with
// the runtime's own mrbc, packed by qvpack and run by quvane-sim with the
// debug settings on the card; the scenario's expectations (the stop at line 3,
// the step to line 4, the word written) must hold.
//
// Blocks of docs/scripts.md marked in the info string of their fence:
//   ```text file=hello/HELLO.def   a file of the example, written whole
//   ```sh commands                 the commands that build, pack and run it
// and the blocks ```text example=NAME of docs/screen-data.md (the members of
// HELLO that the first ones do not replace).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/printed_text.h"
#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

struct Block {
  std::string info;  // the fence's info string after "```"
  std::string text;  // the lines, each ending in a line feed
};

std::vector<Block> fenced_blocks(const std::string& doc) {
  std::vector<Block> blocks;
  std::istringstream in(doc);
  Block* open = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      if (open == nullptr) {
        blocks.push_back({line.substr(3), ""});
        open = &blocks.back();
      } else {
        open = nullptr;
      }
      continue;
    }
    if (open != nullptr) open->text += line + "\n";
  }
  return blocks;
}

// The value of an attribute "key=value" of an info string; "" when absent.
std::string attribute(const std::string& info, const std::string& key) {
  std::istringstream words(info);
  for (std::string w; words >> w;) {
    if (w.rfind(key + "=", 0) == 0) return w.substr(key.size() + 1);
  }
  return "";
}

bool has_word(const std::string& info, const std::string& word) {
  std::istringstream words(info);
  for (std::string w; words >> w;) {
    if (w == word) return true;
  }
  return false;
}

class DebuggerExample : public ::testing::Test {
 protected:
  fs::path dir() const { return scratch_.path(); }

  // The command lines of the block, a line ending in "\" joined to the next.
  static std::vector<std::string> command_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string pending;
    for (std::string line; std::getline(in, line);) {
      if (const std::size_t hash = line.find("  #"); hash != std::string::npos) line.resize(hash);
      if (!line.empty() && line.back() == '\\') {
        pending += line.substr(0, line.size() - 1);
        continue;
      }
      pending += line;
      if (pending.find_first_not_of(' ') != std::string::npos) lines.push_back(pending);
      pending.clear();
    }
    return lines;
  }

  // Runs one command line of the document: "Q=..." names the clone (the
  // build's programs stand in for $Q/build/release/bin/NAME, the runtime's
  // own mrbc for the one that build/.mruby-dir names), "touch" makes an empty
  // file, any other line runs a program with its paths under the scratch
  // folder.
  void run(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words[0].rfind("Q=", 0) == 0) return;
    if (words[0] == "touch") {
      ASSERT_EQ(words.size(), 2u) << line;
      qvtest::write_bytes(dir() / words[1], "");
      return;
    }
    const std::string program = fs::path(words[0]).filename().string();
    ASSERT_EQ(words[0], "$Q/build/release/bin/" + program) << line;
    std::vector<std::string> argv;
    if (program == "qvscript") {
      argv.push_back(QVSCRIPT_PATH);
    } else if (program == "qvpack") {
      argv.push_back(QVPACK_PATH);
    } else if (program == "quvane-sim") {
      argv.push_back(QUVANE_SIM);
    } else {
      FAIL() << "unknown program in \"" << line << "\"";
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string& w = words[i];
      if (w == "\"$(cat" || w == "$Q/build/.mruby-dir)/bin/mrbc\"") {
        if (w == "\"$(cat") argv.push_back(QV_MRBC);
      } else if (w[0] == '-' || (program != "quvane-sim" && i == 1)) {
        argv.push_back(w);  // an option, or the command of qvscript and qvpack
      } else {
        argv.push_back((dir() / w).string());
      }
    }
    if (program == "quvane-sim") {
      argv.push_back("--lib");
      argv.push_back(LIB_DIR);
    }
    const qvtest::ProcessResult r = qvtest::run_process(argv, {}, 120);
    ASSERT_FALSE(r.timed_out) << line;
    ASSERT_EQ(r.status, 0) << line << "\n" << r.out << r.err;
  }

  qvtest::ScratchDir scratch_;
};

TEST_F(DebuggerExample, StopsStepsAndRunsOnAsTheDocumentSays) {
  // HELLO as docs/screen-data.md builds it, with the palette and the empty
  // pattern member its commands add.
  fs::create_directories(dir() / "hello");
  for (const Block& b : fenced_blocks(qvtest::slurp(SCREEN_DATA_DOC))) {
    const std::string name = attribute(b.info, "example");
    if (!name.empty()) qvtest::write_bytes(dir() / "hello" / name, b.text);
  }
  fs::copy_file(fs::path(PROJECT_DIR) / "examples/demo/data/qv_vcol.dat", dir() / "hello/qv_vcol.dat");
  qvtest::write_bytes(dir() / "hello/qv_pat.dat", "");

  std::vector<std::string> written;
  std::string commands;
  for (const Block& b : fenced_blocks(qvtest::slurp(SCRIPTS_DOC))) {
    const std::string file = attribute(b.info, "file");
    if (!file.empty()) {
      ASSERT_EQ(file.find(".."), std::string::npos) << file;
      fs::create_directories((dir() / file).parent_path());
      qvtest::write_bytes(dir() / file, b.text);
      written.push_back(file);
    }
    if (has_word(b.info, "commands")) commands += b.text;
  }
  EXPECT_EQ(written, (std::vector<std::string>{"hello/HELLO.def", "hello/HELLO.crt",
                                               "scripts/1001.rb", "card/QVDEBUG.TXT",
                                               "debug-machine.yaml", "debug.yaml"}));
  ASSERT_FALSE(commands.empty()) << "no ```sh commands block";
  for (const std::string& line : command_lines(commands)) {
    SCOPED_TRACE(line);
    run(line);
    if (HasFatalFailure()) return;
  }

  // The window's pages as the document quotes them.
  const std::string texts = qvtest::slurp(dir() / "out/debug/texts.txt");
  for (const char* shown : {"RBS#:001(0003:1    )", "$count  :nil", "RBS#:001(0004:0    )",
                            "$count  :1", "RBS#:001(-001:0    )"}) {
    EXPECT_NE(texts.find(shown), std::string::npos) << shown;
  }
  EXPECT_TRUE(fs::is_regular_file(dir() / "out/debug/stop_line3.png"));
}

// The Ruby examples of the document (```ruby example=1005), each with what
// it prints (```text output=1005): run as the demo's script 1005, which
// MAIN's switch "script(1005)" starts, on the demo's screen data and machine.
TEST_F(DebuggerExample, RubyExamplesPrintWhatTheDocumentSays) {
  std::vector<Block> examples;
  std::map<std::string, std::string> outputs;
  for (const Block& b : fenced_blocks(qvtest::slurp(SCRIPTS_DOC))) {
    if (b.info.rfind("ruby ", 0) == 0 && !attribute(b.info, "example").empty()) {
      examples.push_back(b);
    }
    const std::string output = attribute(b.info, "output");
    if (!output.empty()) outputs[output] = b.text;
  }
  ASSERT_FALSE(examples.empty());
  const fs::path demo = fs::path(PROJECT_DIR) / "examples/demo";
  for (const Block& b : examples) {
    const std::string number = attribute(b.info, "example");
    SCOPED_TRACE("example " + number);
    ASSERT_EQ(number, "1005") << "an example runs as the script of MAIN's switch";
    ASSERT_EQ(outputs.count(number), 1u) << "no ```text output=" << number << " block";
    const fs::path run = dir() / ("example" + number);
    fs::create_directories(run);
    fs::copy(demo / "data", run / "data");
    fs::copy(demo / "scripts", run / "scripts");
    qvtest::write_bytes(run / "scripts" / (number + ".rb"), b.text);
    qvtest::write_bytes(run / "s.yaml",
                        "steps:\n  - wait: 300\n  - tap: {x: 80, y: 250}\n  - wait: 50\n");
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{QVSCRIPT_PATH, "build", (run / "scripts").string(), "-o",
                                   (run / "data" / "QVScript.Dat").string(), "--mrbc", QV_MRBC},
          std::vector<std::string>{QVPACK_PATH, "pack", (run / "data").string(), "-o",
                                   (run / "DATA.MEM").string()},
          std::vector<std::string>{QUVANE_SIM, "--data", (run / "DATA.MEM").string(), "--machine",
                                   (demo / "machine.yaml").string(), "--scenario",
                                   (run / "s.yaml").string(), "--out", (run / "out").string(),
                                   "--lib", LIB_DIR}}) {
      const qvtest::ProcessResult r = qvtest::run_process(argv, {}, 120);
      ASSERT_FALSE(r.timed_out);
      ASSERT_EQ(r.status, 0) << argv[0] << "\n" << r.out << r.err;
    }
    // The document's lines, in its order, among the console's.
    std::istringstream console(qvtest::printed_text(qvtest::slurp(run / "out" / "console.txt")));
    std::vector<std::string> printed;
    for (std::string line; std::getline(console, line);) printed.push_back(line);
    std::istringstream want(outputs[number]);
    auto at = printed.begin();
    for (std::string line; std::getline(want, line);) {
      at = std::find(at, printed.end(), line);
      ASSERT_NE(at, printed.end()) << "not printed (in the document's order): \"" << line
                                   << "\"\n" << qvtest::slurp(run / "out" / "console.txt");
      ++at;
    }
  }
}

}  // namespace
