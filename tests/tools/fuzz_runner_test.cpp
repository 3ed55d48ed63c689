// fuzz/run.sh on a tree of stub targets: small shell programs that end as
// libFuzzer ends (cleanly, or with a kept input and a sanitizer report, or
// otherwise), each running a moment so that the runner's wait for a free slot
// finds it still running.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// A stub target's body after it has read its -artifact_prefix= into
// "$prefix" and waited a moment.
constexpr char kClean[] =
    "echo '#2 INITED cov: 7 ft: 9'\n"
    "echo 'stat::number_of_executed_units: 42'\n"
    "exit 0\n";
constexpr char kFinding[] =
    "echo '==4242==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x1'\n"
    "echo 'SUMMARY: AddressSanitizer: heap-buffer-overflow'\n"
    "echo input > \"${prefix}crash-0123\"\n"
    "exit 1\n";
constexpr char kKeptOnly[] =  // libFuzzer's timeout: an input kept, no sanitizer report
    "echo 'ALARM: working on the last Unit for 11 seconds'\n"
    "echo input > \"${prefix}timeout-4567\"\n"
    "exit 70\n";
constexpr char kDies[] = "echo 'Killed'\nexit 3\n";
// The shell that runs the target is killed, so no status of the target is
// kept: the target itself ends cleanly a moment later.
constexpr char kStatusLost[] = "kill -KILL $PPID\nsleep 0.2\nexit 0\n";
// The target takes its own findings folder away (prefix is that folder and a
// slash) and ends cleanly: nothing of it is left to read.
constexpr char kRemovesItsFolder[] = "rm -rf \"$prefix\"\nexit 0\n";
// A sanitizer report after bytes that make the log binary, no input kept (a
// crash the fuzzer could not save an input of).
constexpr char kBinaryLogReport[] =
    "printf 'out\\000put\\n'\n"
    "echo '==4343==ERROR: AddressSanitizer: SEGV on unknown address 0x0'\n"
    "exit 1\n";

class FuzzRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "fuzz");
  }
  void target(const std::string& name, const std::string& body) {
    const fs::path path = dir_ / "bin" / ("fuzz_" + name);
    qvtest::write_bytes(path,
                        "#!/bin/sh\n"
                        "for a in \"$@\"; do\n"
                        "  case $a in -artifact_prefix=*) prefix=${a#-artifact_prefix=};; esac\n"
                        "done\n"
                        "sleep 0.2\n" +
                            body);
    ::chmod(path.c_str(), 0755);
    names_ += name + "\n";
    qvtest::write_bytes(dir_ / "fuzz" / "targets.txt", names_);
  }
  qvtest::ProcessResult run(const std::string& jobs, const std::string& seconds = "1") {
    return qvtest::run_process({FUZZ_RUNNER, dir_.path().string(), seconds},
                               {"FUZZ_JOBS=" + jobs}, 60);
  }
  fs::path findings(const std::string& name) const { return dir_ / "fuzz" / "findings" / name; }

  qvtest::ScratchDir dir_;
  std::string names_;
};

// One slot: each launch waits for the target before it, and every target's
// status still reaches the report.
TEST_F(FuzzRunner, EachTargetKeepsItsStatusAndAFindingIsToldFromACleanEnd) {
  target("clean_a", kClean);
  target("finding", kFinding);
  target("clean_b", kClean);
  target("kept", kKeptOnly);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("FUZZ_JOBS=") + jobs);
    const qvtest::ProcessResult r = run(jobs);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::vector<std::string> lines = qvtest::lines_of(r.out);
    ASSERT_GE(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[0], "fuzz clean_a: no finding in 1 s (42 inputs, cov: 7)");
    EXPECT_EQ(lines[1], "fuzz finding: FINDING (exit 1); log and input in " +
                            findings("finding").string() + " (run the input again:");
    EXPECT_EQ(lines[3], "  ==4242==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x1");
    EXPECT_EQ(lines[5], "fuzz clean_b: no finding in 1 s (42 inputs, cov: 7)");
    EXPECT_NE(r.out.find("fuzz kept: FINDING (exit 70)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("exit 127"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(findings("finding") / "crash-0123"));
    EXPECT_TRUE(fs::exists(findings("kept") / "timeout-4567"));
    EXPECT_FALSE(fs::exists(findings("clean_a")));
    EXPECT_FALSE(fs::exists(findings("clean_b")));
  }
}

// A target that ends otherwise, with no input kept and no report, or whose
// status is lost, is no finding: the runner says which and exits 2; clean
// targets alone exit 0.
TEST_F(FuzzRunner, AnEndWithoutAFindingIsNotReportedAsOne) {
  target("clean_a", kClean);
  target("clean_b", kClean);
  qvtest::ProcessResult r = run("1");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(qvtest::lines_of(r.out),
            (std::vector<std::string>{"fuzz clean_a: no finding in 1 s (42 inputs, cov: 7)",
                                      "fuzz clean_b: no finding in 1 s (42 inputs, cov: 7)"}));

  target("dies", kDies);
  r = run("1");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.out.find("FINDING"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fuzz dies: ended with exit 3, but kept no input and its log holds no "
                       "report; log in " +
                       findings("dies").string()),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::exists(findings("dies") / "log.txt"));

  target("lost", kStatusLost);
  r = run("1");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.out.find("FINDING"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fuzz lost: its status was lost (no " +
                       (findings("lost") / "status").string() +
                       "); no input kept, no report in its log"),
            std::string::npos)
      << r.out;
}

// What one target leaves (or takes away) never hides another: a target whose
// findings folder is gone and one whose log is binary are reported in their
// place, every target after them is reported, and a finding anywhere makes
// the exit 1.
TEST_F(FuzzRunner, EveryTargetIsReportedWhateverAnotherLeftBehind) {
  target("gone", kRemovesItsFolder);
  target("binary", kBinaryLogReport);
  target("clean", kClean);
  target("finding", kFinding);
  const qvtest::ProcessResult r = run("1");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("fuzz gone: its findings folder " + findings("gone").string() +
                       " is gone (removed while it ran): no status, input or log to read"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("fuzz binary: FINDING (exit 1)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ==4343==ERROR: AddressSanitizer: SEGV"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fuzz clean: no finding in 1 s (42 inputs, cov: 7)"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("fuzz finding: FINDING (exit 1)"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(findings("finding") / "crash-0123"));

  // Without the finding targets, the lost folder alone makes it 2.
  names_.clear();
  target("gone", kRemovesItsFolder);
  target("clean", kClean);
  const qvtest::ProcessResult lost = run("1");
  EXPECT_EQ(lost.status, 2) << lost.out << lost.err;
  EXPECT_NE(lost.out.find("fuzz clean: no finding"), std::string::npos) << lost.out;
}

// Exit 1 is a finding and nothing else: arguments it cannot run with, and a
// step of its own that fails, end it at once with 2 and a line saying why
// (FUZZ_JOBS=0 would otherwise wait for ever for a slot).
TEST_F(FuzzRunner, WhatKeepsItFromRunningIsExit2NeverAFinding) {
  target("clean", kClean);
  struct Case {
    std::string jobs, seconds, message;
  };
  const Case cases[] = {
      {"0", "1", "fuzz: FUZZ_JOBS must be a number of targets at once from 1, not '0'"},
      {"-1", "1", "fuzz: FUZZ_JOBS must be a number of targets at once from 1, not '-1'"},
      {"two", "1", "fuzz: FUZZ_JOBS must be a number of targets at once from 1, not 'two'"},
      {"1", "0", "fuzz: SECONDS must be a whole number of seconds from 1, not '0'"},
      {"1", "1.5", "fuzz: SECONDS must be a whole number of seconds from 1, not '1.5'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("FUZZ_JOBS=" + c.jobs + " SECONDS=" + c.seconds);
    const qvtest::ProcessResult r = qvtest::run_process(
        {FUZZ_RUNNER, dir_.path().string(), c.seconds}, {"FUZZ_JOBS=" + c.jobs}, 10);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.err, c.message + "\n");
  }

  // The findings folders cannot be made: the runner's own failure.
  qvtest::write_bytes(dir_ / "fuzz" / "findings", "a file where the folder goes");
  const qvtest::ProcessResult r = run("1");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("fuzz: the runner stopped at its line"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("FINDING"), std::string::npos) << r.out;
}

}  // namespace
