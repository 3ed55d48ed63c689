// Tests of the host's safe file reading and writing (tools/host_files.h).
#include "tools/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/subprocess.h"

namespace fs = std::filesystem;
using qvtest::ScratchDir;
using qvtest::slurp;
using qvtest::write_bytes;

namespace {

// Drives the host's file writer and reader against a fresh scratch folder and checks what lies on
// disk after each step. A write goes open, write, then commit or commit_new; until the commit the
// bytes stay in a temporary beside the target, so a test lists the folder as well as reading the
// file. The names come back sorted because a directory iterator promises no order, and so a
// leftover temporary shows up as an extra name.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFile, AppearsWholeOnCommitAndReplacesOnlyARegularFile) {
  ScratchDir dir;
  const std::string out = (dir / "OUT.MEM").string();
  write_bytes(dir / "OUT.MEM", "old");
  std::string why;
  qvfile::OutputFile f;
  ASSERT_TRUE(f.open(out, &why)) << why;
  const std::string big(200000, 'b');  // past the buffer
  ASSERT_TRUE(f.write("a", 1, &why)) << why;
  ASSERT_TRUE(f.write(big.data(), big.size(), &why)) << why;
  EXPECT_EQ(slurp(out), "old") << "nothing shows before the commit";
  EXPECT_EQ(names_in(dir.path()).size(), 2u) << "the file and one temporary";
  ASSERT_TRUE(f.commit(&why)) << why;
  EXPECT_EQ(slurp(out), "a" + big);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"OUT.MEM"});

  // Discarded (or dropped before its commit): the file stays as it was.
  {
    // The inner scope ends without a commit, so it is g's destructor that has to drop the
    // temporary.
    qvfile::OutputFile g;
    ASSERT_TRUE(g.open(out, &why)) << why;
    ASSERT_TRUE(g.write("new", 3, &why));
  }
  EXPECT_EQ(slurp(out), "a" + big);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"OUT.MEM"});
}

// commit_new places the file only where nothing lies: of two writers, the
// second finds the name taken and leaves the first's file and no temporary.
TEST(OutputFile, CommitNewNeverReplaces) {
  ScratchDir dir;
  const std::string out = (dir / "SRAM.BIN").string();
  std::string why;
  qvfile::OutputFile first;
  qvfile::OutputFile second;
  ASSERT_TRUE(first.open(out, &why)) << why;
  ASSERT_TRUE(second.open(out, &why)) << why;
  ASSERT_TRUE(first.write("one", 3, &why));
  ASSERT_TRUE(second.write("two", 3, &why));
  // Starts as true, so the check after the first commit proves that commit_new clears it on
  // success and does not merely leave it alone.
  bool taken = true;
  ASSERT_TRUE(first.commit_new(&taken, &why)) << why;
  EXPECT_FALSE(taken);
  // Both writers opened while the name was free, so the clash can only be found at the commit.
  EXPECT_FALSE(second.commit_new(&taken, &why));
  EXPECT_TRUE(taken);
  EXPECT_EQ(why, out + ": exists already");
  EXPECT_EQ(slurp(out), "one");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"SRAM.BIN"});
}

TEST(OutputFile, NeverWritesThroughALinkOrOverAFolder) {
  ScratchDir dir;
  write_bytes(dir / "victim", "old");
  fs::create_symlink(dir / "victim", dir / "link.txt");
  fs::create_directory(dir / "folder.txt");
  std::string why;
  EXPECT_FALSE(qvfile::write_file((dir / "link.txt").string(), "x", 1, &why));
  EXPECT_EQ(why, (dir / "link.txt").string() + ": exists and is not a regular file (a link)");
  EXPECT_FALSE(qvfile::write_file((dir / "folder.txt").string(), "x", 1, &why));
  EXPECT_EQ(why, (dir / "folder.txt").string() + ": exists and is not a regular file (a folder)");
  // The parent folder "none" does not exist and is not made on the way.
  EXPECT_FALSE(qvfile::write_file((dir / "none" / "x.txt").string(), "x", 1, &why));
  EXPECT_NE(why.find("cannot create"), std::string::npos) << why;

  // A link appearing at the name between open and commit is not replaced.
  qvfile::OutputFile f;
  // The name is free here, so open has nothing to refuse; the link made next has to be noticed by
  // commit itself.
  ASSERT_TRUE(f.open((dir / "late.txt").string(), &why)) << why;
  fs::create_symlink(dir / "victim", dir / "late.txt");
  EXPECT_FALSE(f.commit(&why));
  EXPECT_TRUE(fs::is_symlink(dir / "late.txt"));
  EXPECT_EQ(slurp(dir / "victim"), "old");
  // Four names and no fifth: the failed commit has already removed its temporary, although f is
  // still in scope.
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"folder.txt", "late.txt", "link.txt", "victim"}));
}

TEST(RegularInput, AFifoOrFolderIsRefusedAtOnce) {
  ScratchDir dir;
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  write_bytes(dir / "data", "12345");
  std::vector<unsigned char> bytes;
  std::string why;
  EXPECT_FALSE(qvfile::read_regular((dir / "fifo").string(), 100, &bytes, &why));
  EXPECT_EQ(why, (dir / "fifo").string() + ": not a regular file");
  EXPECT_FALSE(qvfile::read_regular(dir.path().string(), 100, &bytes, &why));
  // The limit is inclusive: 5 bytes against a limit of 4 are refused with the real size in the
  // message, and the same file passes below with a limit of 5.
  EXPECT_FALSE(qvfile::read_regular((dir / "data").string(), 4, &bytes, &why));
  EXPECT_EQ(why, (dir / "data").string() + ": too large (5 bytes)");
  ASSERT_TRUE(qvfile::read_regular((dir / "data").string(), 5, &bytes, &why)) << why;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");
}

}  // namespace
