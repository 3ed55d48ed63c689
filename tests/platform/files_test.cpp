// Drives A: and B: as host folders (confinement, current directories, card
// states, searches) and the battery-backed section's file.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "fake_env.h"
#include "tovi.h"
#include "tovi_sim.h"
#include "tovi_sim/card_count.h"

namespace fs = std::filesystem;

// The disk's answer to a request for a file's blocks: 0 passes the request
// on to the C library, another number is returned instead (ENOSPC: a disk
// without free blocks).
int fallocate_answer = 0;

// Seen by the simulator's library in place of the C library's (programs are
// built with hidden symbols).
extern "C" [[gnu::visibility("default")]] int posix_fallocate(int fd, off_t offset,
                                                              off_t length) {
  if (fallocate_answer != 0) return fallocate_answer;
  using Real = int (*)(int, off_t, off_t);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "posix_fallocate"));
  return real != nullptr ? real(fd, offset, length) : ENOSYS;
}

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A scratch folder removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qv_files_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    fs::create_directories(a_);
    fs::create_directories(b_);
    fs::create_directories(outside_);
    power_on();
  }

  // A fresh controller with the drives' folders as they are.
  void power_on() {
    tovi_sim::reset();
    env_.install();
    tovi_sim::set_drive('A', a_.string());
    tovi_sim::set_drive('B', b_.string());
    // Task 1's block as its set-up leaves it: current drive A:, every
    // current directory the root, the three standard streams open.
    set_current_drive('A');
    for (int d = 0; d < 26; ++d) set_current_dir(d, "\\");
    for (int k = 0; k < 3; ++k) ASSERT_NE(f_fopen("CON", "r+"), nullptr);
  }

  void set_current_drive(char letter) {
    unsigned char* p = env_.block(0) + tovi_sim::kEnvCurrentDriveOffset;
    p[0] = static_cast<unsigned char>(letter);
    p[1] = ':';
  }
  void set_current_dir(int drive, const char* dir) {
    char* p = reinterpret_cast<char*>(env_.block(0) + tovi_sim::kEnvCurrentDirOffset +
                                      drive * tovi_sim::kEnvCurrentDirSize);
    std::memset(p, 0, tovi_sim::kEnvCurrentDirSize);
    std::strncpy(p, dir, tovi_sim::kEnvCurrentDirSize - 1);
  }

  // The whole content of a drive file read through the standard functions.
  std::string read_through(const char* name) {
    TOVI_FILE* f = f_fopen(name, "r");
    if (f == nullptr) return "<cannot open>";
    std::string text;
    char buf[64];
    while (f_fgets(buf, sizeof buf, f) != nullptr) text += buf;
    f_fclose(f);
    return text;
  }

  TempDir tmp_;
  fs::path a_ = tmp_.path() / "a";
  std::string text_;
  fs::path b_ = tmp_.path() / "b";
  fs::path outside_ = tmp_.path() / "outside";
  FakeEnv env_;
};

TEST_F(DriveTest, NamesThatLeaveTheirDriveAreRefusedWithTheAccessError) {
  put(a_ / "DIR" / "X.TXT", "inside\n");
  put(outside_ / "SECRET.TXT", "secret\n");
  put(outside_ / "X", "outside\n");
  fs::create_symlink("../outside/SECRET.TXT", a_ / "LINK.TXT");
  fs::create_symlink("../outside", a_ / "LDIR");
  fs::create_symlink("../outside/NEW.TXT", a_ / "DANGLING.TXT");
  fs::create_hard_link(outside_ / "SECRET.TXT", a_ / "HARD.TXT");
  const std::string long_name = "A:\\" + std::string(300, 'N');

  struct Case {
    std::string name;
    const char* mode;
  };
  const Case refused[] = {
      {"..\\X", "r"},
      {"A:\\..\\X", "r"},
      {"A:..\\outside\\X", "r"},
      {"A:\\DIR\\..\\..\\outside\\X", "r"},
      {"A:/DIR/../X.TXT", "r"},  // ".." refused even where it would stay inside
      {"A:\\...\\X", "r"},
      {"/etc/passwd", "r"},
      {"\\DIR\\X.TXT", "r"},  // a root must name its drive
      {"C:X", "r"},
      {"Z:\\X.TXT", "w"},
      {"A:\\LINK.TXT", "r"},
      {"A:\\LINK.TXT", "w"},
      {"A:\\LDIR\\SECRET.TXT", "r"},
      {"A:\\LDIR\\NEW.TXT", "w"},
      {"A:\\DANGLING.TXT", "w"},
      {"A:\\HARD.TXT", "r"},
      {"A:\\HARD.TXT", "w"},
      {"A:\\HARD.TXT", "a"},
      {"A:\\HARD.TXT", "r+"},
      {"A:\\hard.txt", "w"},
      {"A:\\X\x01Y.TXT", "w"},
      {"A:\\X|Y.TXT", "w"},
      {"A:\\X*.TXT", "w"},
      {"A:\\DIR", "r"},  // a folder is no file
      {long_name, "w"},
  };
  for (const Case& c : refused) {
    env_.clear_error(0);
    EXPECT_EQ(f_fopen(c.name.c_str(), c.mode), nullptr) << c.name;
    EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess) << c.name;
  }
  // The low-level calls refuse a hard link before anything is written.
  for (const int flags : {0, 1, 2, 1 | 512, 2 | 8}) {
    env_.clear_error(0);
    EXPECT_EQ(f_open("A:\\HARD.TXT", flags, 0), -1) << flags;
    EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess) << flags;
  }
  EXPECT_EQ(f_creat("A:\\HARD.TXT", 128), -1);
  tovi_find found{};
  EXPECT_EQ(f__dos_findfirst("A:\\HARD.TXT", 0, &found), tovi_sim::kErrAccess);
  EXPECT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &found), 2);  // not listed
  EXPECT_EQ(f_rename("A:\\HARD.TXT", "A:\\MOVED.TXT"), -1);
  EXPECT_FALSE(tovi_sim::read_drive_file('A', "HARD.TXT", &text_));
  EXPECT_EQ(fs::hard_link_count(outside_ / "SECRET.TXT"), 2u);
  // Its name may go: the bytes outside stay.
  EXPECT_EQ(f_remove("A:\\HARD.TXT"), 0);
  EXPECT_EQ(fs::hard_link_count(outside_ / "SECRET.TXT"), 1u);
  EXPECT_EQ(slurp(outside_ / "SECRET.TXT"), "secret\n");
  EXPECT_FALSE(fs::exists(outside_ / "NEW.TXT"));
  // Removing or renaming through a link is refused too; the link stays.
  EXPECT_EQ(f_remove("A:\\LINK.TXT"), -1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess);
  EXPECT_EQ(f_rename("A:\\DIR\\X.TXT", "A:\\LDIR\\X.TXT"), -1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess);
  EXPECT_TRUE(fs::is_symlink(a_ / "LINK.TXT"));
  EXPECT_TRUE(fs::exists(a_ / "DIR" / "X.TXT"));

  // Inside the drive: either separator, any ASCII case, "." components.
  for (const char* ok : {"A:\\DIR\\X.TXT", "a:/dir/x.txt", "A:\\.\\DIR\\\\X.TXT", "DIR\\X.TXT"}) {
    EXPECT_EQ(read_through(ok), "inside\n") << ok;
  }
  // The driver's view has the same confinement; a NUL inside a name is refused.
  std::string& text = text_;
  EXPECT_TRUE(tovi_sim::read_drive_file('A', "DIR/X.TXT", &text));
  EXPECT_EQ(text, "inside\n");
  EXPECT_FALSE(tovi_sim::read_drive_file('A', "LINK.TXT", &text));
  EXPECT_FALSE(tovi_sim::read_drive_file('A', "../outside/X", &text));
  EXPECT_FALSE(tovi_sim::read_drive_file('A', std::string("DIR/X.TXT\0/../../x", 18), &text));
  EXPECT_FALSE(tovi_sim::read_drive_file('C', "DIR/X.TXT", &text));
  std::string why;
  EXPECT_FALSE(tovi_sim::write_drive_file('A', "LDIR/NEW.TXT", "x", &why));
  EXPECT_FALSE(fs::exists(outside_ / "NEW.TXT"));
}

TEST_F(DriveTest, ShiftJisSecondBytesAreNoSeparators) {
  // "\x83\x5c" is one Shift-JIS character whose second byte is a backslash.
  ASSERT_NE(f_fopen("B:\\\x83\x5c.TXT", "w"), nullptr);
  EXPECT_TRUE(fs::exists(b_ / "\x83\x5c.TXT"));
}

TEST_F(DriveTest, WrittenFilesReadBackThroughEveryStandardFunction) {
  TOVI_FILE* f = f_fopen("B:\\OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_fputs("line 1\n", f), 0);
  EXPECT_EQ(f_fprintf(f, "%s %d\n", "line", 2), 7);
  EXPECT_EQ(f_fwrite("abc", 1, 3, f), 3u);
  EXPECT_EQ(f_fputc('\n', f), '\n');
  EXPECT_EQ(f_ftell(f), 18);
  EXPECT_EQ(f_fflush(f), 0);
  EXPECT_EQ(slurp(b_ / "OUT.TXT"), "line 1\nline 2\nabc\n");  // written straight through
  EXPECT_EQ(f_fgetc(f), EOF);                                 // opened for writing only
  EXPECT_EQ(f_fclose(f), 0);

  f = f_fopen("B:OUT.TXT", "r");
  ASSERT_NE(f, nullptr);
  char line[5];
  EXPECT_STREQ(f_fgets(line, sizeof line, f), "line");  // cut at the buffer's size
  EXPECT_STREQ(f_fgets(line, sizeof line, f), " 1\n");
  EXPECT_EQ(f_fgetc(f), 'l');
  EXPECT_EQ(f_fseek(f, -4, SEEK_END), 0);
  char tail[8] = {};
  EXPECT_EQ(f_fread(tail, 1, sizeof tail, f), 4u);
  EXPECT_STREQ(tail, "abc\n");
  EXPECT_EQ(f_feof(f), 1);
  EXPECT_EQ(f_ferror(f), 0);
  EXPECT_EQ(f_fputs("x", f), EOF);  // opened for reading only
  EXPECT_EQ(f_fseek(f, -1, SEEK_SET), -1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrInvalid);
  EXPECT_EQ(f_fclose(f), 0);

  // "a" appends, "r+" overwrites in place, "w" starts empty.
  f = f_fopen("B:\\OUT.TXT", "a");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_fseek(f, 0, SEEK_SET), 0);
  EXPECT_EQ(f_fputs("end\n", f), 0);
  EXPECT_EQ(f_fclose(f), 0);
  f = f_fopen("B:\\OUT.TXT", "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_fputs("LINE", f), 0);
  EXPECT_EQ(f_fclose(f), 0);
  EXPECT_EQ(read_through("B:\\OUT.TXT"), "LINE 1\nline 2\nabc\nend\n");
  f = f_fopen("B:\\OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_fclose(f), 0);
  EXPECT_EQ(fs::file_size(b_ / "OUT.TXT"), 0u);

  // Names match host files in any case; a new file keeps the case given.
  put(a_ / "lower.txt", "host\n");
  EXPECT_EQ(read_through("A:\\LOWER.TXT"), "host\n");
  f = f_fopen("A:\\Mixed.Txt", "w");
  ASSERT_NE(f, nullptr);
  f_fclose(f);
  EXPECT_TRUE(fs::exists(a_ / "Mixed.Txt"));

  env_.clear_error(0);
  EXPECT_EQ(f_fopen("B:\\MISSING.TXT", "r"), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoEntry);
  EXPECT_EQ(f_fopen("B:\\NODIR\\NEW.TXT", "w"), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoEntry);
}

TEST_F(DriveTest, NamesWithoutARootStartInTheTasksCurrentDirectory) {
  put(a_ / "SUB" / "X.TXT", "a sub\n");
  put(a_ / "X.TXT", "a root\n");
  put(b_ / "X.TXT", "b root\n");
  set_current_dir(0, "\\SUB");
  EXPECT_EQ(read_through("X.TXT"), "a sub\n");
  EXPECT_EQ(read_through("A:X.TXT"), "a sub\n");
  EXPECT_EQ(read_through("A:\\X.TXT"), "a root\n");
  EXPECT_EQ(read_through("B:X.TXT"), "b root\n");
  set_current_drive('B');
  EXPECT_EQ(read_through("X.TXT"), "b root\n");
  set_current_dir(1, "\\..");
  EXPECT_EQ(f_fopen("X.TXT", "r"), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess);
  EXPECT_EQ(read_through("B:\\X.TXT"), "b root\n");  // from the root the directory is not used
  set_current_drive('C');
  EXPECT_EQ(f_fopen("X.TXT", "r"), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess);
}

TEST_F(DriveTest, AWriteProtectedCardIsReadOnly) {
  put(b_ / "KEEP.TXT", "kept\n");
  tovi_sim::set_write_protected('B', true);
  for (const char* mode : {"w", "a", "r+"}) {
    env_.clear_error(0);
    EXPECT_EQ(f_fopen("B:\\KEEP.TXT", mode), nullptr) << mode;
    EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess) << mode;
  }
  EXPECT_EQ(f_fopen("B:\\NEW.TXT", "w"), nullptr);
  EXPECT_FALSE(fs::exists(b_ / "NEW.TXT"));
  EXPECT_EQ(f_remove("B:\\KEEP.TXT"), -1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess);
  EXPECT_EQ(f_rename("B:\\KEEP.TXT", "B:\\MOVED.TXT"), -1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess);
  EXPECT_EQ(read_through("B:\\KEEP.TXT"), "kept\n");

  // The card information of the mounted drive reports the protection.
  std::uint32_t info = 0xFFFF;
  ASSERT_EQ(f_aux_file_mount('B'), 0);
  EXPECT_EQ(f_aux_file_memcinfo(&info), 0);
  EXPECT_EQ(info, 2u);
  ASSERT_EQ(f_aux_file_mount('A'), 0);
  EXPECT_EQ(f_aux_file_memcinfo(&info), 0);
  EXPECT_EQ(info, 0u);
  TOVI_FILE* f = f_fopen("A:\\FREE.TXT", "w");
  EXPECT_NE(f, nullptr);
  f_fclose(f);
}

TEST_F(DriveTest, AFullCardWritesWhatFitsThenFailsWithNoSpace) {
  tovi_sim::set_card_space('B', 10);
  TOVI_FILE* f = f_fopen("B:\\LOG.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_fwrite("123456", 1, 6, f), 6u);
  EXPECT_EQ(f_ferror(f), 0);
  EXPECT_EQ(f_fwrite("abcdef", 1, 6, f), 4u);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoSpace);
  EXPECT_EQ(f_ferror(f), 1);
  EXPECT_EQ(f_fputc('x', f), EOF);
  EXPECT_EQ(f_fprintf(f, "%d", 1), -1);
  EXPECT_EQ(f_fwrite("abcdef", 2, 3, f), 0u);  // whole items only
  EXPECT_EQ(f_fclose(f), 0);
  EXPECT_EQ(slurp(b_ / "LOG.TXT"), "123456abcd");
  EXPECT_EQ(tovi_sim::card_space('B'), 0);
  // Other drives are not affected; space given back lets writes go on.
  f = f_fopen("A:\\OTHER.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_fputs("free", f), 0);
  f_fclose(f);
  tovi_sim::set_card_space('B', 3);
  f = f_fopen("B:\\LOG.TXT", "a");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_fputs("xyz", f), 0);
  f_fclose(f);
  EXPECT_EQ(slurp(b_ / "LOG.TXT"), "123456abcdxyz");
}

TEST_F(DriveTest, TheCardHoldsTheSizeItReports) {
  tovi_diskfree df{};
  ASSERT_EQ(f__dos_getdiskfree(2, &df), 0u);
  EXPECT_EQ(std::uint64_t{df.total_clusters} * df.sectors_per_cluster * df.bytes_per_sector,
            std::uint64_t{32} << 20);
  put(b_ / "OLD.TXT", std::string(1024, 'o'));
  tovi_sim::set_card_size('B', 4096);
  ASSERT_EQ(f__dos_getdiskfree(2, &df), 0u);
  EXPECT_EQ(df.total_clusters * df.bytes_per_sector, 4096u);
  EXPECT_EQ(df.avail_clusters * df.bytes_per_sector, 3072u);
  // Writes that would grow the files past the card write what fits.
  TOVI_FILE* f = f_fopen("B:\\BIG.TXT", "w");
  ASSERT_NE(f, nullptr);
  const std::string block(2000, 'x');
  EXPECT_EQ(f_fwrite(block.data(), 1, block.size(), f), 2000u);
  EXPECT_EQ(f_fwrite(block.data(), 1, block.size(), f), 1072u);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoSpace);
  EXPECT_EQ(f_ferror(f), 1);
  f_fclose(f);
  EXPECT_EQ(fs::file_size(b_ / "BIG.TXT"), 3072u);
  ASSERT_EQ(f__dos_getdiskfree(2, &df), 0u);
  EXPECT_EQ(df.avail_clusters, 0u);
  // Overwriting in place takes no more room; a seek past the card fails.
  f = f_fopen("B:\\BIG.TXT", "r+");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_fwrite("yy", 1, 2, f), 2u);
  EXPECT_EQ(f_fseek(f, 4097, SEEK_SET), -1);
  EXPECT_EQ(f_fseek(f, 1L << 30, SEEK_CUR), -1);
  EXPECT_EQ(f_fseek(f, 4096, SEEK_SET), 0);
  EXPECT_EQ(f_fwrite("z", 1, 1, f), 0u);
  f_fclose(f);
  EXPECT_EQ(fs::file_size(b_ / "BIG.TXT"), 3072u);
  const int fd = f_open("B:\\BIG.TXT", 2, 0);  // O_RDWR
  ASSERT_GE(fd, 0);
  EXPECT_EQ(f_lseek(fd, (1L << 31) - 16, SEEK_SET), -1);
  EXPECT_EQ(f_lseek(fd, 4096, SEEK_SET), 4096);
  EXPECT_EQ(f_write(fd, "z", 1), -1);
  f_close(fd);
  EXPECT_EQ(fs::file_size(b_ / "BIG.TXT"), 3072u);
  // A removed file gives its room back.
  EXPECT_EQ(f_remove("B:\\OLD.TXT"), 0);
  ASSERT_EQ(f__dos_getdiskfree(2, &df), 0u);
  EXPECT_EQ(df.avail_clusters * df.bytes_per_sector, 1024u);
  f = f_fopen("B:\\MORE.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_fwrite(block.data(), 1, 1024, f), 1024u);
  EXPECT_EQ(f_ferror(f), 0);
  f_fclose(f);
}

// ---- the card's room, counted as a FAT card counts it ----------------------------------

// Directory entries of a name: one for an upper-case 8.3 name, else one more
// for every 13 characters.
std::int64_t fat_slots(const std::string& name) {
  const std::size_t dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  bool short_name = !stem.empty() && stem.size() <= 8 && ext.size() <= 3 &&
                    (dot == std::string::npos || !ext.empty());
  for (const char c : stem + ext) {
    if ((c >= 'a' && c <= 'z') || c == '.' || c == ' ') short_name = false;
  }
  return short_name ? 1 : 1 + (static_cast<std::int64_t>(name.size()) + 12) / 13;
}

// The clusters of 512 bytes that the host folder's files and folders take on
// a FAT card: a file its bytes, a folder its entries ("." and ".." too), at
// least one; the root none.
std::int64_t held_clusters(const fs::path& dir, bool root = true) {
  std::int64_t slots = root ? 0 : 2;
  std::int64_t clusters = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_symlink()) continue;
    if (e.is_directory()) {
      clusters += held_clusters(e.path(), false);
    } else if (e.is_regular_file() && fs::hard_link_count(e.path()) == 1) {
      clusters += static_cast<std::int64_t>((fs::file_size(e.path()) + 511) / 512);
    } else {
      continue;
    }
    slots += fat_slots(e.path().filename().string());
  }
  return clusters + (root ? 0 : std::max<std::int64_t>(1, (slots * 32 + 511) / 512));
}

std::int64_t free_clusters(unsigned drive) {
  tovi_diskfree df{};
  EXPECT_EQ(f__dos_getdiskfree(drive, &df), 0u);
  return df.avail_clusters;
}

// Bytes written to name (opened with mode) in pieces of 4 KiB.
std::size_t write_bytes(const std::string& name, std::size_t n, const char* mode = "w") {
  TOVI_FILE* f = f_fopen(name.c_str(), mode);
  if (f == nullptr) return 0;
  const std::string piece(4096, 'w');
  std::size_t done = 0;
  while (done < n) {
    const std::size_t put = f_fwrite(piece.data(), 1, std::min(piece.size(), n - done), f);
    done += put;
    if (put == 0) break;
  }
  f_fclose(f);
  return done;
}

// "B:\\D\\D\\..." `depth` folders deep.
std::string deep_folder(int depth) {
  std::string path = "B:";
  for (int i = 0; i < depth; ++i) path += "\\D";
  return path;
}

TEST_F(DriveTest, FreeSpaceIsTheCardLessTheClustersOfItsFilesAndFolders) {
  // kOpen keeps a descriptor of a file open until kClose; a file removed
  // meanwhile holds its clusters (the bytes it had) until then.
  enum Op { kWrite, kAppend, kMkdir, kRmdir, kRemove, kRename, kOpen, kClose };
  struct Step {
    Op op;
    std::string a;
    std::string b = "";
    std::size_t bytes = 0;
  };
  const std::string deep = deep_folder(40);
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"files of every size",
       {{kWrite, "B:\\E.TXT"}, {kWrite, "B:\\ONE.TXT", "", 1}, {kWrite, "B:\\F511.TXT", "", 511},
        {kWrite, "B:\\F512.TXT", "", 512}, {kWrite, "B:\\F513.TXT", "", 513},
        {kAppend, "B:\\F512.TXT", "", 1}, {kWrite, "B:\\F513.TXT", "", 10},
        {kRemove, "B:\\F511.TXT"}, {kRemove, "B:\\E.TXT"}}},
      {"folders, long names and renames",
       {{kMkdir, "B:\\D1"}, {kMkdir, "B:\\D1\\D2"},
        {kWrite, "B:\\D1\\D2\\a rather long lower-case name.txt", "", 700},
        {kMkdir, "B:\\OTHER"},
        {kRename, "B:\\D1\\D2\\a rather long lower-case name.txt", "B:\\OTHER\\S.TXT"},
        {kRename, "B:\\D1\\D2", "B:\\OTHER\\D2"}, {kRmdir, "B:\\D1"},
        {kRemove, "B:\\OTHER\\S.TXT"}, {kRmdir, "B:\\OTHER\\D2"}}},
      {"a folder grows with its entries and shrinks again",
       {{kMkdir, "B:\\MANY"}, {kWrite, "B:\\MANY\\F01.TXT"}, {kWrite, "B:\\MANY\\F02.TXT"},
        {kWrite, "B:\\MANY\\F03.TXT"}, {kWrite, "B:\\MANY\\F04.TXT"},
        {kWrite, "B:\\MANY\\F05.TXT"}, {kWrite, "B:\\MANY\\F06.TXT"},
        {kWrite, "B:\\MANY\\F07.TXT"}, {kWrite, "B:\\MANY\\F08.TXT"},
        {kWrite, "B:\\MANY\\F09.TXT"}, {kWrite, "B:\\MANY\\F10.TXT"},
        {kWrite, "B:\\MANY\\F11.TXT"}, {kWrite, "B:\\MANY\\F12.TXT"},
        {kWrite, "B:\\MANY\\F13.TXT"}, {kWrite, "B:\\MANY\\F14.TXT"},
        {kWrite, "B:\\MANY\\long name number fifteen"}, {kRemove, "B:\\MANY\\F01.TXT"},
        {kRemove, "B:\\MANY\\long name number fifteen"}}},
      {"deep folders",
       {{kWrite, deep + "\\F.TXT", "", 3000}, {kRename, deep + "\\F.TXT", "B:\\UP.TXT"},
        {kRename, "B:\\UP.TXT", deep + "\\G.TXT"}, {kRemove, deep + "\\G.TXT"},
        {kRmdir, deep}}},
      {"files removed while open, renamed across folders and deep down",
       {{kMkdir, "B:\\IN"}, {kWrite, "B:\\IN\\OPEN.TXT", "", 3000}, {kOpen, "B:\\IN\\OPEN.TXT"},
        {kRename, "B:\\IN\\OPEN.TXT", "B:\\MOVED.TXT"}, {kAppend, "B:\\MOVED.TXT", "", 600},
        {kRemove, "B:\\MOVED.TXT"}, {kWrite, "B:\\IN\\OPEN.TXT", "", 100}, {kClose, "B:\\IN\\OPEN.TXT"},
        {kWrite, deep + "\\HELD.TXT", "", 1500}, {kOpen, deep + "\\HELD.TXT"},
        {kRename, deep + "\\HELD.TXT", "B:\\IN\\HELD.TXT"}, {kRemove, "B:\\IN\\HELD.TXT"},
        {kRmdir, deep}, {kClose, deep + "\\HELD.TXT"}, {kRemove, "B:\\IN\\OPEN.TXT"},
        {kRmdir, "B:\\IN"}}},
      {"a truncated file gives its clusters back",
       {{kWrite, "B:\\T.TXT", "", 5000}, {kWrite, "B:\\T.TXT", "", 10},
        {kAppend, "B:\\T.TXT", "", 2000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(b_);
    fs::create_directories(b_);
    tovi_sim::set_drive('B', b_.string());
    tovi_sim::set_card_size('B', 1 << 20);
    // Folders on the way of a deep name are made one by one.
    const bool deep_case = std::any_of(c.steps.begin(), c.steps.end(),
                                       [&](const Step& s) { return s.a.rfind(deep, 0) == 0; });
    // Descriptors kept open, by the name they were opened at, and the
    // clusters of the files removed while open.
    std::map<std::string, int> open;
    std::map<std::string, ino_t> inodes;
    std::map<std::string, std::int64_t> held;
    // The host path of a name "B:\\...".
    const auto host_path = [&](const std::string& name) {
      fs::path p = b_;
      std::string part;
      for (const char ch : name.substr(3) + "\\") {
        if (ch != '\\') {
          part += ch;
        } else if (!part.empty()) {
          p /= part;
          part.clear();
        }
      }
      return p.string();
    };
    for (int depth = 1; deep_case && depth <= 40; ++depth) {
      ASSERT_EQ(f_mkdir(deep_folder(depth).c_str()), 0);
    }
    EXPECT_EQ(free_clusters(2), 2048 - held_clusters(b_));
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.a);
      switch (step.op) {
        case kWrite:
        case kAppend:
          EXPECT_EQ(write_bytes(step.a, step.bytes, step.op == kWrite ? "w" : "a"), step.bytes);
          break;
        case kMkdir:
          EXPECT_EQ(f_mkdir(step.a.c_str()), 0);
          break;
        case kRmdir:
          EXPECT_EQ(f_rmdir(step.a.c_str()), 0);
          break;
        case kRemove: {
          struct stat st {};
          ASSERT_EQ(::stat(host_path(step.a).c_str(), &st), 0);
          EXPECT_EQ(f_remove(step.a.c_str()), 0);
          for (const auto& [name, ino] : inodes) {
            if (open.count(name) != 0 && ino == st.st_ino) held[name] = (st.st_size + 511) / 512;
          }
          break;
        }
        case kRename:
          EXPECT_EQ(f_rename(step.a.c_str(), step.b.c_str()), 0);
          break;
        case kOpen: {
          const int fd = f_open(step.a.c_str(), 2, 0);  // O_RDWR
          ASSERT_GE(fd, 0);
          open[step.a] = fd;
          struct stat st {};
          ASSERT_EQ(::stat(host_path(step.a).c_str(), &st), 0);
          inodes[step.a] = st.st_ino;
          break;
        }
        case kClose:
          EXPECT_EQ(f_close(open.at(step.a)), 0);
          open.erase(step.a);
          held.erase(step.a);
          break;
      }
      std::int64_t removed_open = 0;
      for (const auto& [name, clusters] : held) removed_open += clusters;
      EXPECT_EQ(free_clusters(2), 2048 - held_clusters(b_) - removed_open);
    }
  }
}

TEST_F(DriveTest, FilesDeepDownTakeTheirRoom) {
  tovi_sim::set_card_size('B', 64 << 10);  // 128 clusters
  for (int depth = 1; depth <= 40; ++depth) ASSERT_EQ(f_mkdir(deep_folder(depth).c_str()), 0);
  EXPECT_EQ(free_clusters(2), 128 - 40);
  EXPECT_EQ(write_bytes(deep_folder(40) + "\\DEEP.TXT", 60 << 10), 88u * 512);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoSpace);
  EXPECT_EQ(free_clusters(2), 0);
  EXPECT_EQ(write_bytes("B:\\TOP.TXT", 4096), 0u);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoSpace);
}

// A tree put on the card before power-on, deeper than 32 folders, with files
// and folders at many depths, is counted whole when the count is first needed.
TEST_F(DriveTest, ATreeOnTheCardAtPowerOnIsCountedAtEveryDepth) {
  fs::path dir = b_;
  for (int depth = 1; depth <= 45; ++depth) {
    // Names short enough for the deepest file to be named from the root.
    dir /= depth % 10 == 0 ? "long name " + std::to_string(depth) : "D" + std::to_string(depth);
    fs::create_directories(dir);
    if (depth % 2 == 1) put(dir / ("F" + std::to_string(depth) + ".TXT"), std::string(depth * 97, 'f'));
    if (depth % 5 == 0) fs::create_directories(dir / "EMPTY");
    if (depth % 7 == 0) {
      for (int i = 0; i < 20; ++i) put(dir / "WIDE" / ("W" + std::to_string(i) + ".DAT"), "w");
    }
  }
  put(dir / "LAST.TXT", std::string(5000, 'l'));
  put(b_ / "top file with a long name.txt", std::string(513, 't'));
  // The independent count: every file's bytes rounded up to clusters, every
  // folder its entries, at least one.
  std::int64_t files = 0;
  std::int64_t folders = 0;
  for (const auto& e : fs::recursive_directory_iterator(b_)) {
    if (e.is_directory()) {
      ++folders;
    } else {
      files += static_cast<std::int64_t>((e.file_size() + 511) / 512);
    }
  }
  const std::int64_t held = held_clusters(b_);
  ASSERT_GT(folders, 45);
  EXPECT_GE(held, files + folders);
  power_on();
  tovi_sim::set_card_size('B', 1 << 20);
  EXPECT_EQ(free_clusters(2), 2048 - held);
  EXPECT_EQ(tovi_sim::card_walks('B'), 1u);
  // Every change deep down keeps the count.
  const std::string deep = "B:" + dir.string().substr(b_.string().size());
  std::string name = deep + "\\NEW.TXT";
  std::replace(name.begin(), name.end(), '/', '\\');
  EXPECT_EQ(write_bytes(name, 2000), 2000u);
  EXPECT_EQ(f_remove((name.substr(0, name.size() - 7) + "LAST.TXT").c_str()), 0);
  EXPECT_EQ(free_clusters(2), 2048 - held_clusters(b_));
  EXPECT_EQ(tovi_sim::card_walks('B'), 1u);
}

// The card is walked when it is set, inserted or given another size; mounts,
// the runtime's changes and the driver's files keep the count without a walk.
// Files put into the host folder behind the platform's back are counted at the
// next insertion.
TEST_F(DriveTest, MountsKeepTheCountWithoutWalkingTheCard) {
  for (int i = 0; i < 50; ++i) put(b_ / "OLD" / ("F" + std::to_string(i) + ".TXT"), std::string(i * 40, 'o'));
  power_on();
  tovi_sim::set_card_size('B', 1 << 20);
  EXPECT_EQ(tovi_sim::card_walks('B'), 0u);
  EXPECT_EQ(free_clusters(2), 2048 - held_clusters(b_));
  EXPECT_EQ(tovi_sim::card_walks('B'), 1u);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(f_aux_file_mount('B'), 0);
    EXPECT_EQ(write_bytes("B:\\E" + std::to_string(i) + ".TXT", 700), 700u);
    ASSERT_EQ(f_aux_file_unmount('B'), 0);
  }
  std::string error;
  ASSERT_TRUE(tovi_sim::write_drive_file('B', "NEW\\SUB\\PUT.TXT", std::string(1300, 'p'), &error)) << error;
  ASSERT_TRUE(tovi_sim::write_drive_file('B', "OLD\\F49.TXT", "short", &error)) << error;
  EXPECT_EQ(free_clusters(2), 2048 - held_clusters(b_));
  tovi_sim::set_card_size('B', 1 << 20);
  EXPECT_EQ(tovi_sim::card_walks('B'), 1u);
  // A file put there by hand is seen at the next insertion, not at a mount.
  const std::int64_t before = free_clusters(2);
  put(b_ / "HAND.TXT", std::string(4096, 'h'));
  ASSERT_EQ(f_aux_file_mount('B'), 0);
  EXPECT_EQ(free_clusters(2), before);
  ASSERT_EQ(f_aux_file_unmount('B'), 0);
  tovi_sim::set_card_inserted('B', true);
  EXPECT_EQ(free_clusters(2), before - 8);
  EXPECT_EQ(tovi_sim::card_walks('B'), 2u);
  tovi_sim::set_card_size('B', 2 << 20);
  EXPECT_EQ(free_clusters(2), 4096 - held_clusters(b_));
  EXPECT_EQ(tovi_sim::card_walks('B'), 3u);
  // A folder made by hand is unknown to the count: the driver's file put into
  // it has the card counted afresh, the file and its folder once.
  fs::create_directories(b_ / "BYHAND");
  ASSERT_TRUE(tovi_sim::write_drive_file('B', "BYHAND\\NEW.TXT", std::string(3000, 'n'), &error)) << error;
  ASSERT_TRUE(tovi_sim::write_drive_file('B', "BYHAND\\TWO\\NEW.TXT", "n", &error)) << error;
  EXPECT_EQ(free_clusters(2), 4096 - held_clusters(b_));
}

TEST_F(DriveTest, ARemovedFileHoldsItsRoomUntilItsLastDescriptorCloses) {
  tovi_sim::set_card_size('B', 64 << 10);
  const int fd = f_open("B:\\GROW.TXT", 1 | 256, 0);  // O_WRONLY | O_CREAT
  ASSERT_GE(fd, 0);
  TOVI_FILE* also = f_fopen("B:\\GROW.TXT", "r");
  ASSERT_NE(also, nullptr);
  ASSERT_EQ(f_write(fd, "0123456789", 10), 10);
  ASSERT_EQ(f_remove("B:\\GROW.TXT"), 0);
  EXPECT_EQ(free_clusters(2), 127);
  const std::string piece(4096, 'g');
  std::size_t written = 10;
  for (int i = 0; i < 90; ++i) {
    const int put = f_write(fd, piece.data(), static_cast<unsigned>(piece.size()));
    if (put <= 0) break;
    written += static_cast<std::size_t>(put);
  }
  EXPECT_EQ(written, std::size_t{64} << 10);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoSpace);
  EXPECT_EQ(free_clusters(2), 0);
  EXPECT_EQ(f_close(fd), 0);
  EXPECT_EQ(free_clusters(2), 0);  // the stream still has it open
  EXPECT_EQ(f_fclose(also), 0);
  EXPECT_EQ(free_clusters(2), 128);
}

// A file dropped without a close (a probe of a name in use, a stream whose
// slot its task cleared) gives its room back once removed.
TEST_F(DriveTest, AFileDroppedWithoutACloseHoldsNoRoomOnceRemoved) {
  tovi_sim::set_card_size('A', 64 << 10);  // 128 clusters
  ASSERT_EQ(write_bytes("A:\\TMP00001.$$$", 8 << 10), std::size_t{8} << 10);
  ASSERT_EQ(write_bytes("A:\\KEPT.TXT", 4 << 10), std::size_t{4} << 10);
  EXPECT_EQ(free_clusters(1), 128 - 24);
  char name[TOVI_L_TMPNAM];
  ASSERT_NE(f_tmpnam(name), nullptr);
  EXPECT_STREQ(name, "TMP00002.$$$");
  EXPECT_EQ(f_remove("A:\\TMP00001.$$$"), 0);
  EXPECT_EQ(free_clusters(1), 128 - 8);
  // The slot word cleared as a new set-up does: the stream is forgotten by the
  // next open of that slot.
  TOVI_FILE* f = f_fopen("A:\\KEPT.TXT", "r");
  ASSERT_NE(f, nullptr);
  std::memset(env_.block(0) + tovi_sim::kEnvStreamSlotOffset[0] + 3 * tovi_sim::kEnvStreamSlotSize, 0, 4);
  TOVI_FILE* other = f_fopen("A:\\OTHER.TXT", "w");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(f_fclose(other), 0);
  EXPECT_EQ(f_remove("A:\\KEPT.TXT"), 0);
  EXPECT_EQ(free_clusters(1), 128);
}

// Offsets whose sum with the position passes the largest one are refused.
TEST_F(DriveTest, SeeksFarPastTheCardAreRefused) {
  TOVI_FILE* f = f_fopen("B:\\SEEK.TXT", "w+");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f_fwrite("0123456789", 1, 10, f), 10u);
  for (const int whence : {SEEK_CUR, SEEK_END}) {
    EXPECT_EQ(f_fseek(f, std::numeric_limits<long>::max(), whence), -1) << whence;
    EXPECT_EQ(f_fseek(f, std::numeric_limits<long>::min(), whence), -1) << whence;
  }
  EXPECT_EQ(f_ftell(f), 10);
  EXPECT_EQ(f_fclose(f), 0);
}

TEST_F(DriveTest, FoldersAndEmptyFilesFillTheCard) {
  tovi_sim::set_card_size('B', 4096);  // 8 clusters
  // Every folder takes a cluster.
  int made = 0;
  while (made < 3000 && f_mkdir(("B:\\D" + std::to_string(made)).c_str()) == 0) ++made;
  EXPECT_EQ(made, 8);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoSpace);
  EXPECT_EQ(free_clusters(2), 0);
  for (int i = 1; i < made; ++i) ASSERT_EQ(f_rmdir(("B:\\D" + std::to_string(i)).c_str()), 0);
  // Empty files fill their folder's entries: 16 to a cluster, "." and ".." first.
  int files = 0;
  auto create = [](const std::string& name) {
    const int fd = f_creat(name.c_str(), 0);
    return fd >= 0 && f_close(fd) == 0;
  };
  while (files < 3000 && create("B:\\D0\\F" + std::to_string(files) + ".TXT")) ++files;
  EXPECT_EQ(files, 8 * 16 - 2);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoSpace);
  EXPECT_EQ(free_clusters(2), 0);
  // The root holds 512 entries and no clusters.
  files = 0;
  while (files < 3000 && create("B:\\R" + std::to_string(files) + ".TXT")) ++files;
  EXPECT_EQ(files, 512 - 1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoSpace);
  EXPECT_EQ(f_fopen("B:\\ONE.MOR", "w"), nullptr);
  EXPECT_EQ(f_rename("B:\\D0\\F0.TXT", "B:\\F0.TXT"), -1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoSpace);
  EXPECT_EQ(held_clusters(b_), 8);
}

TEST_F(DriveTest, MountAnswersFollowTheCardAndTheInjectedCodes) {
  EXPECT_EQ(f_aux_file_mount('b'), 0);
  EXPECT_TRUE(tovi_sim::drive_mounted('B'));
  EXPECT_EQ(f_aux_file_unmount('B'), 0);
  EXPECT_FALSE(tovi_sim::drive_mounted('B'));

  // Answers in order, the last one repeating; a failed answer is the error number.
  tovi_sim::set_mount_answers('A', {tovi_sim::kMountBusy, tovi_sim::kMountBusy, 0});
  EXPECT_EQ(f_aux_file_mount('A'), tovi_sim::kMountBusy);
  EXPECT_EQ(env_.error(0), tovi_sim::kMountBusy);
  EXPECT_FALSE(tovi_sim::drive_mounted('A'));
  EXPECT_EQ(f_aux_file_mount('A'), tovi_sim::kMountBusy);
  EXPECT_EQ(f_aux_file_mount('A'), 0);
  EXPECT_EQ(f_aux_file_mount('A'), 0);
  EXPECT_TRUE(tovi_sim::drive_mounted('A'));

  // A card taken out: no mount, no card information, no files.
  put(b_ / "HERE.TXT", "x");
  tovi_sim::set_card_inserted('B', false);
  EXPECT_EQ(f_aux_file_mount('B'), tovi_sim::kMountNoCard);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNotInserted);
  std::uint32_t info = 0;
  EXPECT_EQ(f_aux_file_memcinfo(&info), tovi_sim::kMountNoCard);
  env_.clear_error(0);
  EXPECT_EQ(f_fopen("B:\\HERE.TXT", "r"), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoEntry);
  tovi_sim::set_card_inserted('B', true);
  EXPECT_EQ(read_through("B:\\HERE.TXT"), "x");

  // A drive without a folder has no card; letters other than A and B are no drives.
  tovi_sim::set_drive('B', "");
  EXPECT_EQ(f_aux_file_mount('B'), tovi_sim::kMountNoCard);
  EXPECT_EQ(f_aux_file_mount('C'), static_cast<int16_t>(tovi_sim::kErrDriveName));
  EXPECT_EQ(f_aux_file_unmount('C'), static_cast<int16_t>(tovi_sim::kErrDriveName));
  EXPECT_THROW(tovi_sim::set_drive('C', a_.string()), std::invalid_argument);
}

// A drive whose host folder is removed during the run holds no card: it
// reads as taken out (not as a full card), and holds one again once the
// folder is back.
TEST_F(DriveTest, ADriveWhoseFolderIsRemovedReadsAsNotInserted) {
  ASSERT_EQ(f_aux_file_mount('B'), 0);
  fs::remove_all(b_);
  EXPECT_EQ(f_aux_file_mount('B'), tovi_sim::kMountNoCard);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNotInserted);
  std::uint32_t info = 0;
  EXPECT_EQ(f_aux_file_memcinfo(&info), tovi_sim::kMountNoCard);
  env_.clear_error(0);
  EXPECT_EQ(f_fopen("B:\\NEW.TXT", "w"), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoEntry);
  fs::create_directories(b_);
  EXPECT_EQ(f_aux_file_mount('B'), 0);
}

TEST_F(DriveTest, RemoveAndRenameStayOnTheirDrive) {
  put(b_ / "A.TXT", "a");
  put(b_ / "B.TXT", "b");
  fs::create_directories(b_ / "SUB");
  EXPECT_EQ(f_rename("B:\\a.txt", "B:\\SUB\\C.TXT"), 0);
  EXPECT_EQ(slurp(b_ / "SUB" / "C.TXT"), "a");
  EXPECT_FALSE(fs::exists(b_ / "A.TXT"));

  struct Case {
    const char* from;
    const char* to;
    std::uint16_t error;
  };
  const Case refused[] = {
      {"B:\\B.TXT", "B:\\SUB\\c.txt", tovi_sim::kErrExists},
      {"B:\\B.TXT", "A:\\B.TXT", tovi_sim::kErrCrossDrive},
      {"B:\\NONE.TXT", "B:\\D.TXT", tovi_sim::kErrNoEntry},
      {"B:\\B.TXT", "B:\\..\\B.TXT", tovi_sim::kErrAccess},
  };
  for (const Case& c : refused) {
    env_.clear_error(0);
    EXPECT_EQ(f_rename(c.from, c.to), -1) << c.from << " -> " << c.to;
    EXPECT_EQ(env_.error(0), c.error) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(slurp(b_ / "B.TXT"), "b");
  EXPECT_FALSE(fs::exists(tmp_.path() / "B.TXT"));

  EXPECT_EQ(f_remove("B:\\B.TXT"), 0);
  EXPECT_FALSE(fs::exists(b_ / "B.TXT"));
  EXPECT_EQ(f_remove("B:\\B.TXT"), -1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoEntry);
  EXPECT_EQ(f_remove("B:\\SUB"), -1);  // a folder is no file
  EXPECT_EQ(env_.error(0), tovi_sim::kErrAccess);
  EXPECT_TRUE(fs::is_directory(b_ / "SUB"));
}

TEST_F(DriveTest, ANameHeldByAFolderOrLinkIsInUseForEveryNewEntry) {
  put(outside_ / "SECRET.TXT", "secret");
  put(b_ / "SRC.TXT", "s");
  fs::create_directories(b_ / "DIR.TXT");
  fs::create_symlink(outside_ / "SECRET.TXT", b_ / "SYM.TXT");
  fs::create_symlink(outside_, b_ / "SYMDIR");
  fs::create_hard_link(outside_ / "SECRET.TXT", b_ / "HARD.TXT");
  for (const char* name : {"B:\\DIR.TXT", "B:\\SYM.TXT", "B:\\SYMDIR", "B:\\HARD.TXT", "B:\\dir.txt"}) {
    SCOPED_TRACE(name);
    env_.clear_error(0);
    EXPECT_EQ(f_open(name, 1 | 256 | 1024, 0), -1);  // O_WRONLY | O_CREAT | O_EXCL
    EXPECT_EQ(env_.error(0), tovi_sim::kErrExists);
    env_.clear_error(0);
    EXPECT_EQ(f_mkdir(name), -1);
    EXPECT_EQ(env_.error(0), tovi_sim::kErrExists);
    env_.clear_error(0);
    EXPECT_EQ(f_rename("B:\\SRC.TXT", name), -1);
    EXPECT_EQ(env_.error(0), tovi_sim::kErrExists);
  }
  EXPECT_EQ(slurp(outside_ / "SECRET.TXT"), "secret");
  EXPECT_EQ(slurp(b_ / "SRC.TXT"), "s");
  const int fd = f_open("B:\\NEW.TXT", 1 | 256 | 1024, 0);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(f_close(fd), 0);
  EXPECT_EQ(f_open("B:\\NEW.TXT", 1 | 256 | 1024, 0), -1);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrExists);
}

TEST_F(DriveTest, SearchesListMatchingNamesInOrderPerTask) {
  put(a_ / "B.TXT", "bb");
  put(a_ / "a.txt", "a");
  put(a_ / "C.DAT", "c");
  put(a_ / "NOEXT", "n");
  put(a_ / "LONGFILENAME.TXT", "too long to list");
  fs::create_directories(a_ / "SUB.TXT");
  fs::create_symlink("../outside", a_ / "L.TXT");

  auto names = [](const char* pattern, unsigned attributes) {
    std::vector<std::string> out;
    tovi_find f{};
    for (int r = f__dos_findfirst(pattern, attributes, &f); r == 0; r = f__dos_findnext(&f)) {
      out.emplace_back(f.name);
    }
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names("A:\\*.TXT", 0), (V{"B.TXT", "a.txt"}));
  EXPECT_EQ(names("A:\\*.TXT", TOVI_A_SUBDIR), (V{"B.TXT", "SUB.TXT", "a.txt"}));
  EXPECT_EQ(names("A:\\*.*", 0), (V{"B.TXT", "C.DAT", "NOEXT", "a.txt"}));
  EXPECT_EQ(names("A:\\?.T*", 0), (V{"B.TXT", "a.txt"}));
  EXPECT_EQ(names("A:\\noext.*", 0), (V{"NOEXT"}));
  EXPECT_EQ(names("A:\\A.TXT", 0), (V{"a.txt"}));

  tovi_find f{};
  ASSERT_EQ(f__dos_findfirst("A:\\B.TXT", 0, &f), 0);
  const tovi_find found = f;  // fields of a packed record are compared by value
  EXPECT_EQ(+found.attrib, TOVI_A_ARCH);
  EXPECT_EQ(std::uint32_t{found.size}, 2u);
  EXPECT_NE(std::uint32_t{found.wr_date}, 0u);
  EXPECT_EQ(f__dos_findnext(&f), 2);

  env_.clear_error(0);
  EXPECT_EQ(f__dos_findfirst("A:\\NOPE.*", 0, &f), 2);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoEntry);
  EXPECT_EQ(f__dos_findnext(&f), 2);
  EXPECT_EQ(f__dos_findfirst("A:\\..\\*.*", 0, &f), tovi_sim::kErrAccess);
  EXPECT_EQ(f__dos_findfirst("A:\\*\\B.TXT", 0, &f), tovi_sim::kErrAccess);

  // Each task has a search of its own.
  ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &f), 0);
  tovi_sim::start_task(4, [] {
    tovi_find g{};
    f__dos_findfirst("A:\\*.DAT", 0, &g);
    f_rettask();
  });
  ASSERT_TRUE(tovi_sim::task_idle(4));
  ASSERT_EQ(f__dos_findnext(&f), 0);
  EXPECT_STREQ(f.name, "a.txt");
}

TEST_F(DriveTest, ASearchContinuesFromItsOwnRecordAndEndsWithZeros) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) put(a_ / name, "x");
  tovi_find listing{};
  ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &listing), 0);
  EXPECT_STREQ(listing.name, "A.TXT");
  // Existence checks of the same task between two steps of a listing.
  tovi_find check{};
  EXPECT_EQ(f__dos_findfirst("A:\\C.TXT", 0, &check), 0);
  EXPECT_EQ(f__dos_findfirst("A:\\NONE.TXT", 0, &check), 2);
  ASSERT_EQ(f__dos_findnext(&listing), 0);
  EXPECT_STREQ(listing.name, "B.TXT");
  // A copy of the record goes on from where the copy was made.
  tovi_find copy = listing;
  ASSERT_EQ(f__dos_findnext(&listing), 0);
  EXPECT_STREQ(listing.name, "C.TXT");
  ASSERT_EQ(f__dos_findnext(&copy), 0);
  EXPECT_STREQ(copy.name, "C.TXT");
  // The end of the list: zeros and an empty name, also on a further call.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f__dos_findnext(&listing), 2);
    const std::array<unsigned char, sizeof(tovi_find)> zeros{};
    EXPECT_EQ(std::memcmp(&listing, zeros.data(), zeros.size()), 0);
  }
  // A zeroed or made-up record continues no search.
  tovi_find made{};
  std::memset(&made, 0x41, sizeof made);
  EXPECT_EQ(f__dos_findnext(&made), 2);
  EXPECT_EQ(made.name[0], '\0');
  // Many searches left unfinished do not end a listing's neighbours at once.
  ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &listing), 0);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(f__dos_findfirst("A:\\A.TXT", 0, &check), 0);
  ASSERT_EQ(f__dos_findnext(&listing), 0);
  EXPECT_STREQ(listing.name, "B.TXT");
}

TEST_F(DriveTest, AListingOutlivesAnyNumberOfOtherSearches) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) put(a_ / name, "x");
  for (int i = 0; i < 100; ++i) put(a_ / ("F" + std::to_string(100 + i) + ".DAT"), "f");
  tovi_find listing{};
  ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &listing), 0);
  EXPECT_STREQ(listing.name, "A.TXT");
  // Existence checks, each in a record of its own.
  std::vector<tovi_find> checks(100);
  for (int i = 0; i < 100; ++i) {
    const std::string name = "A:\\F" + std::to_string(100 + i) + ".DAT";
    ASSERT_EQ(f__dos_findfirst(name.c_str(), 0, &checks[i]), 0);
  }
  ASSERT_EQ(f__dos_findnext(&listing), 0);
  EXPECT_STREQ(listing.name, "B.TXT");
  // Listings left unfinished, each in a record of its own.
  std::vector<tovi_find> others(100);
  for (auto& other : others) {
    ASSERT_EQ(f__dos_findfirst("A:\\F*.DAT", 0, &other), 0);
    EXPECT_STREQ(other.name, "F100.DAT");
  }
  ASSERT_EQ(f__dos_findnext(&listing), 0);
  EXPECT_STREQ(listing.name, "C.TXT");
  for (auto& other : others) {
    ASSERT_EQ(f__dos_findnext(&other), 0);
    EXPECT_STREQ(other.name, "F101.DAT");
  }
  EXPECT_EQ(f__dos_findnext(&listing), 2);
  EXPECT_EQ(listing.name[0], '\0');
  // A record taken for a new search ends the one it held.
  tovi_find reused{};
  ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &reused), 0);
  const tovi_find old = reused;
  ASSERT_EQ(f__dos_findfirst("A:\\F*.DAT", 0, &reused), 0);
  tovi_find stale = old;
  EXPECT_EQ(f__dos_findnext(&stale), 2);
}

// A listing in progress goes on after thousands of other searches left
// unfinished in records of their own, existence checks and listings alike,
// and so do they.
TEST_F(DriveTest, AListingInProgressSurvivesThousandsOfOtherSearches) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) put(a_ / name, "x");
  for (int i = 0; i < 3; ++i) put(a_ / ("F" + std::to_string(100 + i) + ".DAT"), "f");
  tovi_find listing{};
  ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &listing), 0);
  ASSERT_EQ(f__dos_findnext(&listing), 0);
  EXPECT_STREQ(listing.name, "B.TXT");
  tovi_find started{};
  ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &started), 0);
  std::vector<tovi_find> checks(2000);
  for (auto& check : checks) ASSERT_EQ(f__dos_findfirst("A:\\F???.DAT", 0, &check), 0);
  std::vector<tovi_find> others(2000);
  for (auto& other : others) {
    ASSERT_EQ(f__dos_findfirst("A:\\F*.DAT", 0, &other), 0);
    ASSERT_EQ(f__dos_findnext(&other), 0);
  }
  ASSERT_EQ(f__dos_findnext(&listing), 0);
  EXPECT_STREQ(listing.name, "C.TXT");
  EXPECT_EQ(f__dos_findnext(&listing), 2);
  ASSERT_EQ(f__dos_findnext(&started), 0);
  EXPECT_STREQ(started.name, "B.TXT");
  int going_on = 0;
  for (auto& other : others) going_on += f__dos_findnext(&other) == 0 && std::strcmp(other.name, "F102.DAT") == 0;
  EXPECT_EQ(going_on, 2000);
  int checked = 0;
  for (auto& check : checks) checked += f__dos_findnext(&check) == 0 && std::strcmp(check.name, "F101.DAT") == 0;
  EXPECT_EQ(checked, 2000);
}

// A folder of more entries than one listing holds is handed out whole, in
// name order, however its host lists it: the listing goes on from the name
// its last entry handed out.
TEST_F(DriveTest, AFolderOfMoreThanAListingHoldsIsListedWholeInNameOrder) {
  constexpr int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) put(a_ / ("F" + std::to_string(10000 + i) + ".DAT"), "");
  tovi_find find{};
  std::vector<std::string> names;
  for (int rc = f__dos_findfirst("A:\\*.DAT", 0, &find); rc == 0; rc = f__dos_findnext(&find)) {
    names.emplace_back(find.name);
  }
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kFiles));
  for (int i = 0; i < kFiles; ++i) ASSERT_EQ(names[i], "F" + std::to_string(10000 + i) + ".DAT") << i;
}

// At the bound of kept searches, the least recently used one goes: a search
// just started stays, although every older one was continued.
TEST_F(DriveTest, ASearchJustStartedOutlivesOlderOnesAtTheBound) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) put(a_ / name, "x");
  std::vector<tovi_find> older(16383);
  for (auto& record : older) {
    ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &record), 0);
    ASSERT_EQ(f__dos_findnext(&record), 0);
  }
  tovi_find fresh{};
  ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &fresh), 0);
  tovi_find newest{};
  ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &newest), 0);  // one past the bound
  ASSERT_EQ(f__dos_findnext(&fresh), 0);
  EXPECT_STREQ(fresh.name, "B.TXT");
  EXPECT_EQ(f__dos_findnext(&older.front()), 2);  // the least recently used went
  ASSERT_EQ(f__dos_findnext(&older.back()), 0);
  EXPECT_STREQ(older.back().name, "C.TXT");
}

// Searches that failed or whose folder went hold no place among the kept
// searches, so a listing started before them goes on.
TEST_F(DriveTest, FailedSearchesHoldNoPlace) {
  for (const char* name : {"A.TXT", "B.TXT", "F1.DAT", "F2.DAT"}) put(a_ / name, "x");
  fs::create_directories(a_ / "SUB");
  for (const char* name : {"X.TXT", "Y.TXT"}) put(a_ / "SUB" / name, "x");
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "folder gone" : "failed findfirst");
    tovi_find listing{};
    ASSERT_EQ(f__dos_findfirst("A:\\*.TXT", 0, &listing), 0);
    std::vector<tovi_find> records(1000);
    for (auto& record : records) {
      ASSERT_EQ(f__dos_findfirst(gone ? "A:\\SUB\\*.TXT" : "A:\\F*.DAT", 0, &record), 0);
      if (!gone) {
        EXPECT_EQ(f__dos_findfirst("A:\\NONE.XYZ", 0, &record), 2);
      }
    }
    if (gone) {
      fs::remove_all(a_ / "SUB");
      for (auto& record : records) f__dos_findnext(&record);
      for (auto& record : records) EXPECT_EQ(f__dos_findnext(&record), 2);
    }
    std::vector<tovi_find> more(100);
    for (auto& record : more) ASSERT_EQ(f__dos_findfirst("A:\\F*.DAT", 0, &record), 0);
    ASSERT_EQ(f__dos_findnext(&listing), 0);
    EXPECT_STREQ(listing.name, "B.TXT");
  }
}

TEST_F(DriveTest, TwelveFilesFitBesideTheStandardStreams) {
  std::vector<TOVI_FILE*> files;
  for (int k = 3; k < tovi_sim::kEnvStreamSlots; ++k) {
    const std::string name = "B:\\F" + std::to_string(k) + ".TXT";
    files.push_back(f_fopen(name.c_str(), "w"));
    ASSERT_NE(files.back(), nullptr) << name;
    EXPECT_EQ(f_fprintf(files.back(), "%d", k), k < 10 ? 1 : 2);
  }
  EXPECT_EQ(f_fopen("B:\\MORE.TXT", "w"), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrTooManyFiles);
  EXPECT_FALSE(fs::exists(b_ / "MORE.TXT"));
  for (TOVI_FILE* f : files) EXPECT_EQ(f_fclose(f), 0);
  EXPECT_EQ(slurp(b_ / "F14.TXT"), "14");
  EXPECT_NE(f_fopen("B:\\MORE.TXT", "w"), nullptr);
}

TEST_F(DriveTest, DriverPutsFilesOnTheCardWithTheirFolders) {
  std::string why;
  ASSERT_TRUE(tovi_sim::write_drive_file('b', "IN/DATA.TXT", "one\ntwo\n", &why)) << why;
  tovi_sim::set_write_protected('B', true);  // the operator's copy ignores the card's state
  tovi_sim::set_card_space('B', 0);
  ASSERT_TRUE(tovi_sim::write_drive_file('B', "IN\\DATA.TXT", "three\n", &why)) << why;
  EXPECT_EQ(read_through("B:\\IN\\DATA.TXT"), "three\n");
  EXPECT_FALSE(tovi_sim::write_drive_file('B', "../ESCAPE.TXT", "x", &why));
  EXPECT_FALSE(fs::exists(tmp_.path() / "ESCAPE.TXT"));
  tovi_sim::set_drive('A', "");
  EXPECT_FALSE(tovi_sim::write_drive_file('A', "X.TXT", "x", &why));
  EXPECT_NE(why.find("no folder"), std::string::npos) << why;
}

// What the driver's calls take, known before any drive is looked at.
TEST_F(DriveTest, DriverFileNamesAreCheckedWithoutTheDrive) {
  for (const char* good : {"X.TXT", "IN/DATA.TXT", "IN\\DATA.TXT", "./X.TXT", "\x83\x5C.TXT"}) {
    EXPECT_TRUE(tovi_sim::drive_file_name_ok(good)) << good;
  }
  for (const std::string& bad :
       std::vector<std::string>{"", "..", "../X.TXT", "IN\\..\\X.TXT", "A:X.TXT", "X*.TXT",
                                "X|.TXT", std::string("X\0.TXT", 6), std::string(300, 'x')}) {
    EXPECT_FALSE(tovi_sim::drive_file_name_ok(bad)) << bad;
  }
}

// ---- battery-backed section ----------------------------------------------------------

// A section of 64 bytes at the start of a page of its own.
class SramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    ASSERT_NE(page_, MAP_FAILED);
    tovi_sim::reset();
    tovi_sim::sram_attach(section_, kSize);
  }
  void TearDown() override {
    tovi_sim::sram_attach(nullptr, 0);
    if (page_ != MAP_FAILED) ::munmap(page_, kPage);
  }
  std::string file_bytes() const { return slurp(file_); }

  static constexpr std::size_t kSize = 64;
  const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  TempDir tmp_;
  std::string file_ = (tmp_.path() / "sram.bin").string();
  void* page_ = ::mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  unsigned char* section_ = static_cast<unsigned char*>(page_);
};

TEST_F(SramTest, EveryWriteIsInTheFileWhenItIsMade) {
  std::string why;
  // First power-on: the file is made with the section as it is.
  section_[0] = 0x5A;
  ASSERT_TRUE(tovi_sim::sram_map(file_, &why)) << why;
  EXPECT_EQ(section_[0], 0x5A);
  ASSERT_EQ(fs::file_size(file_), kSize);
  for (std::size_t i = 0; i < kSize; ++i) {
    section_[i] = static_cast<unsigned char>(i * 3);
    ASSERT_EQ(static_cast<unsigned char>(file_bytes()[i]), static_cast<unsigned char>(i * 3)) << i;
  }
  // Unmapped, the section keeps its bytes; mapped again, it holds the file's.
  tovi_sim::sram_unmap();
  EXPECT_EQ(section_[5], 15);
  section_[5] = 0;
  EXPECT_EQ(file_bytes()[5], 15);
  ASSERT_TRUE(tovi_sim::sram_map(file_, &why)) << why;
  EXPECT_EQ(section_[5], 15);
  EXPECT_FALSE(tovi_sim::sram_map(file_, &why));  // once only
  EXPECT_EQ(fs::file_size(file_), kSize);
}

TEST_F(SramTest, AProcessKilledAfterAWriteKeepsIt) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string why;
    if (!tovi_sim::sram_map(file_, &why)) _exit(3);
    for (std::size_t i = 0; i < kSize; ++i) section_[i] = static_cast<unsigned char>(0xC0 + i);
    ::kill(::getpid(), SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::string bytes = file_bytes();
  ASSERT_EQ(bytes.size(), kSize);
  for (std::size_t i = 0; i < kSize; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(bytes[i]), 0xC0 + i) << i;
  }
}

TEST_F(SramTest, ARunKilledWhileItMakesTheFileLeavesNoShortFile) {
  // The child may write 10 bytes of any file: the system kills it in the
  // middle of writing the section's 64.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const struct rlimit limit = {10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string why;
    tovi_sim::sram_map(file_, &why);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_FALSE(fs::exists(fs::symlink_status(file_)));
  // The next run makes the file whole and powers on with it; the temporary
  // the killed run left is gone, another file of a like name stays.
  put(tmp_.path() / ".sram.bin.notmine.tmp", "x");
  std::string why;
  section_[3] = 7;
  ASSERT_TRUE(tovi_sim::sram_map(file_, &why)) << why;
  EXPECT_EQ(fs::file_size(file_), kSize);
  EXPECT_EQ(file_bytes()[3], 7);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp_.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".sram.bin.notmine.tmp", "sram.bin"}));
}

// A file of the right size with holes on a disk without free blocks: the
// blocks are asked for before the file is mapped, and a refusal names the
// file (a write through the map into a hole the disk cannot fill would end
// the process on a bus error).
TEST_F(SramTest, AFileWhoseBlocksTheDiskCannotGiveIsRefusedNamingIt) {
  put(file_, "");
  ASSERT_EQ(::truncate(file_.c_str(), kSize), 0);
  section_[2] = 4;
  std::string why;
  fallocate_answer = ENOSPC;
  EXPECT_FALSE(tovi_sim::sram_map(file_, &why));
  fallocate_answer = 0;
  EXPECT_EQ(why, file_ + ": cannot give the file its 64 bytes on the disk: " +
                     std::strerror(ENOSPC));
  EXPECT_EQ(section_[2], 4);  // not mapped
  // With the blocks given, the same file maps.
  ASSERT_TRUE(tovi_sim::sram_map(file_, &why)) << why;
  EXPECT_EQ(section_[2], 0);
  EXPECT_EQ(fs::file_size(file_), kSize);
}

TEST_F(SramTest, OneRunAtATimeHoldsTheFile) {
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string why;
    const char mapped = tovi_sim::sram_map(file_, &why) ? 'y' : 'n';
    if (::write(ready[1], &mapped, 1) != 1) _exit(4);
    char go = 0;
    if (::read(done[0], &go, 1) != 1) _exit(5);
    tovi_sim::sram_unmap();  // the lock goes with the mapping
    if (::write(ready[1], &mapped, 1) != 1) _exit(4);
    if (::read(done[0], &go, 1) != 1) _exit(5);
    _exit(0);
  }
  char mapped = 0;
  ASSERT_EQ(::read(ready[0], &mapped, 1), 1);
  ASSERT_EQ(mapped, 'y');
  std::string why;
  EXPECT_FALSE(tovi_sim::sram_map(file_, &why));
  EXPECT_EQ(why, file_ + ": in use by another run (process " + std::to_string(child) + ")");
  EXPECT_EQ(fs::file_size(file_), kSize);

  const char go = 'g';
  ASSERT_EQ(::write(done[1], &go, 1), 1);
  ASSERT_EQ(::read(ready[0], &mapped, 1), 1);
  EXPECT_TRUE(tovi_sim::sram_map(file_, &why)) << why;
  tovi_sim::sram_unmap();
  ASSERT_EQ(::write(done[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

  // A run that is killed lets go of the file at once.
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    std::string error;
    if (!tovi_sim::sram_map(file_, &error)) _exit(3);
    ::kill(::getpid(), SIGKILL);
    _exit(4);
  }
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_TRUE(tovi_sim::sram_map(file_, &why)) << why;
}

TEST_F(SramTest, LinksAndFilesOfAnotherSizeAreRefusedNamingTheFile) {
  std::string why;
  const fs::path victim = tmp_.path() / "victim";
  put(victim, std::string(kSize, 'v'));
  section_[5] = 9;
  fs::create_symlink(victim, file_);
  EXPECT_FALSE(tovi_sim::sram_map(file_, &why));
  EXPECT_EQ(why, file_ + ": exists and is not a regular file (a link)");
  fs::remove(file_);
  fs::create_hard_link(victim, file_);
  EXPECT_FALSE(tovi_sim::sram_map(file_, &why));
  EXPECT_NE(why.find(file_ + ": exists and is not a regular file"), std::string::npos) << why;
  fs::remove(file_);
  section_[0] = 1;
  EXPECT_EQ(slurp(victim), std::string(kSize, 'v'));
  for (std::size_t size : {63u, 65u, 0u}) {
    put(file_, std::string(size, '\x7F'));
    EXPECT_FALSE(tovi_sim::sram_map(file_, &why)) << size;
    EXPECT_EQ(why, file_ + ": " + std::to_string(size) +
                       " bytes, the battery-backed section holds 64");
    EXPECT_EQ(section_[5], 9);
    EXPECT_EQ(slurp(file_), std::string(size, '\x7F'));
  }
  EXPECT_FALSE(tovi_sim::sram_map(tmp_.path().string(), &why));  // a folder
  EXPECT_FALSE(tovi_sim::sram_map((tmp_.path() / "none" / "sram.bin").string(), &why));
  EXPECT_NE(why.find("cannot create"), std::string::npos) << why;

  tovi_sim::sram_attach(section_ + 8, kSize);  // not at a page
  EXPECT_FALSE(tovi_sim::sram_map((tmp_.path() / "new.bin").string(), &why));
  EXPECT_NE(why.find("page"), std::string::npos) << why;
  tovi_sim::sram_attach(nullptr, 0);
  EXPECT_FALSE(tovi_sim::sram_map(file_, &why));
  EXPECT_NE(why.find("no battery-backed section"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(tmp_.path() / "new.bin"));
}

}  // namespace
