// Tests of the drive keys, steps and expectation of the host: how they are
// written and what they do to the simulated controller's drives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/machine.h"
#include "host/scenario.h"
#include "support/no_run.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a freshly reset simulator whose drive B is an empty temporary folder. Drive A
// gets no folder, and some tests rely on that.
class FilesFamily : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv_host_files_XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so it needs the string's own
    // writable buffer. `pattern` holds the real path only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    tovi_sim::reset();
    tovi_sim::set_drive('B', dir_.string());
  }
  void TearDown() override {
    // The error_code form keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Hands the YAML straight to the family's parser, without a scenario around it. Tests that need
  // line numbers in errors go through parse_scenario instead.
  static std::unique_ptr<qvsim::Step> step(const std::string& name, const std::string& yaml) {
    return qvsim::step_parsers().at(name)(YAML::Load(yaml));
  }
  static std::unique_ptr<qvsim::Expectation> expect_file(const std::string& yaml) {
    return qvsim::expectation_parsers().at("file")(YAML::Load(yaml));
  }

  // The host folder that stands for drive B.
  fs::path dir_;
  NoRun ctx_;
};

TEST_F(FilesFamily, BadFormsNameTheirLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"steps:\n  - card_file: {drive: C, name: X.TXT, content: x}\n",
       "card_file drive: expected the drive A or B, got \"C\""},
      {"steps:\n  - card_file: {drive: B, content: x}\n", "card_file: name is missing"},
      {"steps:\n  - card_file: {drive: B, name: \"\", content: x}\n", "must not be empty"},
      {"steps:\n  - card: {drive: B, full_after: -1}\n", "full_after: expected a count of bytes"},
      {"steps:\n  - card: {drive: B, mount_answer: []}\n", "the list is empty"},
      {"steps:\n  - card: {drive: B, mount_answer: 70000}\n", "expected a 16-bit code"},
      {"steps:\n  - card: {mounted: false}\n", "card: drive is missing"},
      {"steps:\n  - card: {drive: B, inserted: false}\n", "card: unknown field \"inserted\""},
      {"steps:\n  - expect: {file: {drive: B}}\n", "file: name is missing"},
      {"steps:\n  - expect: {file: {drive: B, name: X, content: a, contains: b}}\n",
       "give one of content, contains and exists"},
      {"steps:\n  - expect: {file: {drive: B, name: X, exists: maybe}}\n",
       "file exists: expected true or false"},
      {"steps:\n  - expect: {file: \"B:X\"}\n", "file: expected a map"},
      {"steps:\n  - card_file: {drive: B, name: \"IN/../../X\", content: x}\n",
       "card_file name: \"IN/../../X\" is no file name on the card"},
      {"steps:\n  - expect: {file: {drive: B, name: \"OUT*.TXT\"}}\n",
       "file name: \"OUT*.TXT\" is no file name on the card"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    qvsim::Scenario s;
    qvsim::InputError e;
    ASSERT_FALSE(qvsim::parse_scenario(c.text, "s.yaml", &s, &e));
    EXPECT_EQ(e.line, 2);
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.what;
  }

  const struct {
    const char* text;
    int line;
    const char* error;
  } machines[] = {
      {"drives: {C: {mounted: false}}\n", 1, "drives: expected the drive A or B"},
      {"drives:\n  B: {mounted: false}\n  b: {write_protected: true}\n", 3, "B is given twice"},
      {"drives:\n  B: {mounted: no}\n", 2, "drives B mounted: expected true or false"},
      {"drives:\n  B: {full: 3}\n", 2, "drives B: unknown field \"full\""},
      {"drives: [A, B]\n", 1, "drives: expected a map"},
  };
  for (const auto& c : machines) {
    SCOPED_TRACE(c.text);
    qvsim::Machine m;
    qvsim::InputError e;
    ASSERT_FALSE(qvsim::parse_machine(c.text, "m.yaml", &m, &e));
    EXPECT_EQ(e.line, c.line) << e.text();
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.what;
  }
}

TEST_F(FilesFamily, MachineKeysSetUpTheCards) {
  qvsim::Machine m;
  qvsim::InputError e;
  ASSERT_TRUE(
      qvsim::parse_machine("drives:\n"
                           "  A: {mounted: false}\n"
                           "  B: {write_protected: true, full_after: 100, size: 1048576,\n"
                           "      mount_answer: [206, 0]}\n",
                           "m.yaml", &m, &e))
      << e.text();
  // A gets a folder as well, which leaves `mounted: false` as the reason its mount fails below.
  tovi_sim::set_drive('A', dir_.string());
  // parse_machine collects the settings as actions in `setup`; they reach the simulator when they
  // are called, in the order of the list.
  for (const auto& action : m.setup) action();
  EXPECT_EQ(f_aux_file_mount('A'), tovi_sim::kMountNoCard);
  // The list [206, 0] is used up one entry per mount: the first is refused as busy, the second
  // succeeds.
  EXPECT_EQ(f_aux_file_mount('B'), tovi_sim::kMountBusy);
  EXPECT_EQ(f_aux_file_mount('B'), 0);
  std::uint32_t info = 0;
  EXPECT_EQ(f_aux_file_memcinfo(&info), 0);
  EXPECT_EQ(info, 2u);
  // Nothing has been written yet, so all 100 bytes of `full_after` are left. The card's size is a
  // separate number and does not change the space.
  EXPECT_EQ(tovi_sim::card_space('B'), 100);
  EXPECT_EQ(tovi_sim::card_size('B'), 1048576);
  EXPECT_EQ(tovi_sim::card_size('A'), tovi_sim::kCardSizeDefault);
  // B is mounted and has space, but it is write protected, so opening for writing gives null.
  EXPECT_EQ(f_fopen("B:\\X.TXT", "w"), nullptr);
  // Zero and negative sizes are refused, and so is 2199023255553, which is 2^41 + 1.
  for (const char* bad : {"{B: {size: 0}}", "{B: {size: -5}}", "{B: {size: 2199023255553}}"}) {
    SCOPED_TRACE(bad);
    qvsim::Machine m2;
    EXPECT_FALSE(qvsim::parse_machine(std::string("drives: ") + bad + "\n", "m.yaml", &m2, &e));
    EXPECT_NE(e.text().find("size"), std::string::npos) << e.text();
  }
}

TEST_F(FilesFamily, CardFileStepsAndFileExpectations) {
  // Four backslashes in the C++ text are two in the YAML and one in the name. The LOG folder does
  // not exist before; the step makes it.
  ASSERT_TRUE(step("card_file", "{drive: b, name: \"LOG\\\\DAY.TXT\", content: \"one\\ntwo\\n\"}")
                  ->run(ctx_)
                  .is_ok());
  std::string found;
  EXPECT_TRUE(expect_file("{drive: B, name: LOG/DAY.TXT}")->check(ctx_, &found));
  // The drive may be written with its colon, and the name in other case and with a backslash; it
  // still finds LOG/DAY.TXT.
  EXPECT_TRUE(expect_file("{drive: \"B:\", name: log\\DAY.txt, content: \"one\\ntwo\\n\"}")
                  ->check(ctx_, &found));
  EXPECT_TRUE(expect_file("{drive: B, name: LOG/DAY.TXT, contains: \"two\"}")->check(ctx_, &found));
  EXPECT_TRUE(expect_file("{drive: B, name: NONE.TXT, exists: false}")->check(ctx_, &found));

  auto wrong = expect_file("{drive: B, name: LOG/DAY.TXT, content: \"one\\n\"}");
  EXPECT_FALSE(wrong->check(ctx_, &found));
  // The count is of bytes in the file: 3 + 1 + 3 + 1 = 8. The line ends are shown escaped, so the
  // report stays on one line.
  EXPECT_EQ(found, "it holds 8 bytes: \"one\\ntwo\\n\"");
  EXPECT_EQ(wrong->describe(), "file B:LOG/DAY.TXT content \"one\\n\"");
  EXPECT_FALSE(expect_file("{drive: B, name: NONE.TXT}")->check(ctx_, &found));
  EXPECT_EQ(found, "no such file (or it cannot be read)");
  EXPECT_FALSE(expect_file("{drive: B, name: LOG/DAY.TXT, exists: false}")->check(ctx_, &found));
  EXPECT_FALSE(expect_file("{drive: A, name: LOG/DAY.TXT}")->check(ctx_, &found));  // no folder

  // A file that cannot be put on the card fails the run.
  const qvsim::StepOutcome out =
      step("card_file", "{drive: A, name: X.TXT, content: x}")->run(ctx_);
  // The step parses well, since A is a valid drive, and fails only when it runs, because A has no
  // folder.
  EXPECT_EQ(out.kind, qvsim::StepOutcome::Kind::kRunFailed);
  EXPECT_NE(out.message.find("no folder"), std::string::npos) << out.message;
}

// A hard link planted at the name in the drive's folder leads to a file
// outside it: the step replaces the name and leaves that file alone.
TEST_F(FilesFamily, CardFileStepReplacesAPlantedLinkNeverWritesThroughIt) {
  std::string pattern = (fs::temp_directory_path() / "qv_host_outside_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path outside = pattern;
  std::ofstream(outside / "SECRET.TXT") << "outside\n";
  // Both names now lead to the same file data, so writing in place through IN.TXT would change
  // SECRET.TXT too. A hard link needs one file system, which the two folders share by lying in the
  // same temporary directory.
  fs::create_hard_link(outside / "SECRET.TXT", dir_ / "IN.TXT");
  ASSERT_TRUE(
      step("card_file", "{drive: B, name: IN.TXT, content: \"new\\n\"}")->run(ctx_).is_ok());
  std::string found;
  EXPECT_TRUE(expect_file("{drive: B, name: IN.TXT, content: \"new\\n\"}")->check(ctx_, &found))
      << found;
  std::ifstream in(outside / "SECRET.TXT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside\n");
  // Nothing else is left in the folder.
  std::vector<std::string> names;
  // A helper file left over from replacing IN.TXT would show up here as a second name.
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"IN.TXT"});
  std::error_code ec;
  // This folder is not below `dir_`, so TearDown does not reach it.
  fs::remove_all(outside, ec);
}

TEST_F(FilesFamily, CardStepChangesTheCardDuringTheRun) {
  ASSERT_TRUE(step("card", "{drive: B, mounted: false}")->run(ctx_).is_ok());
  EXPECT_EQ(f_aux_file_mount('B'), tovi_sim::kMountNoCard);
  ASSERT_TRUE(step("card", "{drive: B, mounted: true, full_after: 2}")->run(ctx_).is_ok());
  EXPECT_EQ(f_aux_file_mount('B'), 0);
  TOVI_FILE* f = f_fopen("B:\\X.TXT", "w");
  ASSERT_NE(f, nullptr);
  // `full_after: 2` leaves room for two of the three bytes. The write reports EOF, but what fitted
  // stays: the file holds "ab".
  EXPECT_EQ(f_fputs("abc", f), EOF);
  f_fclose(f);
  std::string found;
  EXPECT_TRUE(expect_file("{drive: B, name: X.TXT, content: ab}")->check(ctx_, &found)) << found;
}

}  // namespace
