// Drives A: and B: as host folders (confinement, current directories, card
// states, searches) and the battery-backed section's file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_env.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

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
    tovi_sim::reset();
    env_.install();
    fs::create_directories(a_);
    fs::create_directories(b_);
    fs::create_directories(outside_);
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
  std::string text;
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

class SramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    tovi_sim::reset();
    tovi_sim::sram_attach(section_, sizeof section_);
  }
  TempDir tmp_;
  std::string file_ = (tmp_.path() / "sram.bin").string();
  unsigned char section_[64] = {};
};

TEST_F(SramTest, SavedSectionComesBackAfterAPowerCycle) {
  std::string why;
  // First power-on: no file, the section stays as it is.
  section_[0] = 0x5A;
  ASSERT_TRUE(tovi_sim::sram_load(file_, &why)) << why;
  EXPECT_EQ(section_[0], 0x5A);

  for (int i = 0; i < 64; ++i) section_[i] = static_cast<unsigned char>(i * 3);
  ASSERT_TRUE(tovi_sim::sram_save(file_, &why)) << why;
  EXPECT_EQ(fs::file_size(file_), 64u);
  EXPECT_FALSE(fs::exists(file_ + ".tmp"));
  std::memset(section_, 0, sizeof section_);
  ASSERT_TRUE(tovi_sim::sram_load(file_, &why)) << why;
  for (int i = 0; i < 64; ++i) ASSERT_EQ(section_[i], static_cast<unsigned char>(i * 3)) << i;

  // Saving again replaces the file whole.
  section_[63] = 1;
  ASSERT_TRUE(tovi_sim::sram_save(file_, &why)) << why;
  EXPECT_EQ(static_cast<unsigned char>(slurp(file_)[63]), 1);
}

TEST_F(SramTest, SaveNeverWritesThroughALink) {
  std::string why;
  const fs::path victim = tmp_.path() / "victim";
  put(victim, "old");
  // The temporary of an earlier kind, planted as a link: never opened.
  fs::create_symlink(victim, file_ + ".tmp");
  section_[0] = 7;
  ASSERT_TRUE(tovi_sim::sram_save(file_, &why)) << why;
  EXPECT_EQ(fs::file_size(file_), 64u);
  // A link at the file's own name is refused, not replaced or followed.
  fs::remove(file_);
  fs::create_symlink(victim, file_);
  EXPECT_FALSE(tovi_sim::sram_save(file_, &why));
  EXPECT_EQ(why, file_ + ": exists and is not a regular file (a link)");
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(slurp(victim), "old");
  // victim, sram.bin and sram.bin.tmp: no temporary left behind.
  const auto entries = std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator());
  EXPECT_EQ(entries, 3);
}

TEST_F(SramTest, AFileOfAnotherSizeIsRefusedAndTheSectionKept) {
  std::string why;
  for (std::size_t size : {63u, 65u, 0u}) {
    put(file_, std::string(size, '\x7F'));
    section_[5] = 9;
    EXPECT_FALSE(tovi_sim::sram_load(file_, &why)) << size;
    EXPECT_NE(why.find(std::to_string(size) + " bytes"), std::string::npos) << why;
    EXPECT_EQ(section_[5], 9);
  }
  EXPECT_FALSE(tovi_sim::sram_load(tmp_.path().string(), &why));  // a folder
  EXPECT_FALSE(tovi_sim::sram_save((tmp_.path() / "none" / "sram.bin").string(), &why));

  tovi_sim::sram_attach(nullptr, 0);
  EXPECT_FALSE(tovi_sim::sram_load(file_, &why));
  EXPECT_FALSE(tovi_sim::sram_save(file_, &why));
  EXPECT_NE(why.find("no battery-backed section"), std::string::npos) << why;
}

}  // namespace
