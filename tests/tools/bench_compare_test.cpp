// scripts/bench_compare.sh's comparison (sourced, its function `compare`) on two folders of
// stub benchmark programs, "this tree" and "REF": small shell programs that print figures as
// the benchmarks do, and in a chosen round crash, fail or leave a figure out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// Figures as the benchmarks print them (ratio_report.h).
constexpr char kFigures[] =
    "echo 'x_bench floor, fill of a 640 x 480 page of 8-bit pixels: 1.00 us'\n"
    "echo 'draw: 10.5 us (2 x floor)'\n"
    "echo 'read: 2000 ns (0.2 x floor)'\n";

class BenchCompare : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* side : {"here", "ref", "errors"}) fs::create_directories(dir_ / side);
  }
  // A program that counts its runs in a file of its own and runs `body` with $n its run (1...).
  void program(const std::string& side, const std::string& name, const std::string& body) {
    const fs::path path = dir_ / side / name;
    const std::string count = (dir_ / (side + "-" + name + ".runs")).string();
    qvtest::write_bytes(path, "#!/bin/sh\n"
                              "n=$(($(cat '" + count + "' 2>/dev/null || echo 0) + 1))\n"
                              "echo $n >'" + count + "'\n" +
                                  body);
    ::chmod(path.c_str(), 0755);
  }
  qvtest::ProcessResult compare(int rounds = 3) {
    return qvtest::run_process(
        {"/bin/bash", "-c",
         "set -euo pipefail\nsource \"" BENCH_COMPARE "\"\nerrors=$1/errors\n"
         "compare \"$1/here\" \"$1/ref\" " + std::to_string(rounds) + " REF",
         "bash", dir_.path().string()},
        {}, 60);
  }

  qvtest::ScratchDir dir_;
};

TEST_F(BenchCompare, FiguresOfBothSidesGiveTheirMediansAndRatios) {
  program("here", "x_bench", kFigures);
  // Exit 2 is a figure past its ratio limit: the figures stand.
  program("ref", "x_bench", std::string(kFigures) + "exit 2\n");
  const qvtest::ProcessResult r = compare();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto lines = qvtest::lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[1].substr(0, 4), "draw");
  EXPECT_NE(lines[1].find("10.500       10.500   1.000"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("2.000        2.000   1.000"), std::string::npos) << lines[2];
}

// A program that crashes, fails or prints no figure in any round, on either side, or a figure
// one side printed in some rounds only: exit 2, the program (and figure) named, never a
// comparison that goes on without them.
TEST_F(BenchCompare, ACrashOrALostFigureIsExit2NamingTheBenchmark) {
  struct Case {
    const char* what;
    const char* side;
    std::string body;
    std::string says;
  };
  const std::string fine = kFigures;
  const Case cases[] = {
      {"killed in round 2", "here",
       fine + "if [ $n = 2 ]; then echo 'heap overflow' >&2; kill -SEGV $$; fi\n",
       "bench_compare: x_bench of this tree was killed by signal 11; its error output, "},
      {"exit 1 in round 3", "ref", fine + "if [ $n = 3 ]; then exit 1; fi\n",
       "bench_compare: x_bench of REF ended with exit 1; its error output, "},
      {"no figure in round 2", "here", "if [ $n != 2 ]; then\n" + fine + "fi\n",
       "bench_compare: x_bench of this tree printed no figure (exit 0)"},
      {"a figure left out in round 3", "ref",
       "echo 'draw: 10.5 us (2 x floor)'\nif [ $n != 3 ]; then echo 'read: 2 us (1 x floor)'; fi\n",
       "bench_compare: x_bench of REF printed \"read\" in 2 of 3 rounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* side : {"here", "ref"}) {
      program(side, "x_bench", std::string(side) == c.side ? c.body : fine);
      fs::remove(dir_ / (std::string(side) + "-x_bench.runs"));
    }
    const qvtest::ProcessResult r = compare();
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (c.body.find("heap overflow") != std::string::npos) {
      // The crash's error output is shown and kept.
      EXPECT_NE(r.err.find("  heap overflow"), std::string::npos) << r.err;
      EXPECT_NE(qvtest::slurp(dir_ / "errors" / "here-x_bench.txt").find("heap overflow"),
                std::string::npos);
    }
  }
}

}  // namespace
