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

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
