// scripts/demo.sh --if-changed on a stub build tree: a quvane-sim that only
// counts its runs and leaves a picture, beside a library and a container.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

class DemoIfChanged : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "build" / "bin");
    fs::create_directories(dir_ / "build" / "lib");
    fs::create_directories(dir_ / "build" / "examples" / "demo");
    qvtest::write_bytes(dir_ / "build" / "examples" / "demo" / "QVF0QVDT.MEM", "container");
    qvtest::write_bytes(lib(), "library 1");
    // Counts its runs; while the file "change-once" exists, its first run rewrites the
    // library (a rebuild that lands while the demo runs) and takes the file away.
    const fs::path sim = dir_ / "build" / "bin" / "quvane-sim";
    qvtest::write_bytes(sim, "#!/bin/sh\n"
                             "d=" + dir_.path().string() + "\n"
                             "echo run >>\"$d/runs\"\n"
                             "if [ -e \"$d/change-once\" ]; then\n"
                             "  rm \"$d/change-once\"; echo 'library 2' >\"$d/build/lib/libzel1.so\"\n"
                             "fi\n"
                             "while [ $# -gt 0 ]; do\n"
                             "  if [ \"$1\" = --out ]; then mkdir -p \"$2\"; : >\"$2/screen.png\"; fi\n"
                             "  shift\n"
                             "done\n");
    ::chmod(sim.c_str(), 0755);
  }
  fs::path lib() const { return dir_ / "build" / "lib" / "libzel1.so"; }
  // The number of quvane-sim runs the demo made.
  size_t demo(const std::vector<std::string>& options = {}) {
    fs::remove(dir_ / "runs");
    std::vector<std::string> argv{DEMO_SCRIPT, "--if-changed"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {(dir_ / "build").string(), (dir_ / "out").string()});
    const qvtest::ProcessResult r = qvtest::run_process(argv, {}, 60);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return qvtest::lines_of(qvtest::slurp(dir_ / "runs")).size();
  }

  qvtest::ScratchDir dir_;
};

// Run again with nothing changed it runs nothing; a library rewritten while it ran, a changed
// container (whatever its time) or another --date makes the next run run everything.
TEST_F(DemoIfChanged, RunsAgainOnlyWhenWhatItRanChanged) {
  const size_t all = demo();
  EXPECT_GT(all, 1u);
  EXPECT_EQ(demo(), 0u);

  // A rebuild, and another one that lands while the demo runs.
  qvtest::write_bytes(lib(), "library 1b");
  qvtest::write_bytes(dir_ / "change-once", "");
  EXPECT_EQ(demo(), all);
  EXPECT_EQ(demo(), all) << "the library changed during the last run";
  EXPECT_EQ(demo(), 0u);

  // Another container of the same size, its time set back before the last run.
  const fs::path data = dir_ / "build" / "examples" / "demo" / "QVF0QVDT.MEM";
  const auto before = fs::last_write_time(data);
  qvtest::write_bytes(data, "containeR");
  fs::last_write_time(data, before);
  EXPECT_EQ(demo(), all);

  EXPECT_EQ(demo({"--date", "2030-01-02"}), all);
  EXPECT_EQ(demo(), all) << "the last run was on another day";
  EXPECT_EQ(demo(), 0u);
}

}  // namespace
