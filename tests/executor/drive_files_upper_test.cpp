// Tests of the drive files: names, mounts, and writes, copies, exports and
// removals on drives A: and B: (host folders of the simulated controller),
// with full, write-protected and missing cards. Every operation must stay in
// its drive's folder, leave a mounted drive unmounted and leave no partial
// file where it fails. The task's errno block is the executor's, as the
// platform reports an existing file there.
#include "base/drive_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/archive_fixture.h"
#include "executor/task_entry.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

namespace {

// Everything below a folder, as "name=content" lines in name order.
std::string tree(const fs::path& dir) {
  // Lists files as "name=content" and folders as "name/", each with one line feed added. A file
  // whose own text ends in a line feed therefore shows two, as in "BIG.TXT=kept\n\n", and an empty
  // folder gives "".
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).generic_string();
    entries.push_back(e.is_directory() ? name + "/" : name + "=" + qvtest::slurp(e.path()));
  }
  // The iterator gives no fixed order, so the entries are sorted by their bytes: capitals come
  // before small letters, and the expected strings below depend on that.
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const auto& e : entries) out += e + "\n";
  return out;
}

// Gives each test two host folders, A and B, side by side under one scratch folder, and the
// simulated drives are set to them. TearDown then checks what holds after any test here: B: and A:
// are unmounted, and the scratch folder still holds just these two entries. Tests change the
// drives through the simulator and look at the results directly in the host folders.
class DriveFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_container_layer();
    std::memset(_env, 0, sizeof _env);
    tovi_sim::set_env(_env, sizeof _env);
    sliinit(0);
    fs::create_directories(a());
    fs::create_directories(b());
    tovi_sim::set_drive('A', a().string());
    tovi_sim::set_drive('B', b().string());
  }
  void TearDown() override {
    // Nothing is ever left mounted, and nothing lands beside the drives.
    EXPECT_FALSE(tovi_sim::drive_mounted('A'));
    EXPECT_FALSE(tovi_sim::drive_mounted('B'));
    // A path that climbed one folder out of its drive would land here, beside A and B, and show up
    // as a further entry.
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(root_.path())) {
      top.push_back(e.path().filename().string());
    }
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"A", "B"}));
    reset_container_layer();
  }

  fs::path a() const { return root_ / "A"; }
  fs::path b() const { return root_ / "B"; }
  // Makes the parent folders first, so a test can name a file at any depth. It writes straight to
  // the host folder, so the card states set in the simulator do not hinder it.
  static void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    qvtest::write_bytes(p, text);
  }

  qvtest::ScratchDir root_;
};

// ---- names and mounts ------------------------------------------------------------------

TEST_F(DriveFilesTest, NamesAreEightDotThreeAndNeverLeadElsewhere) {
  // The limits are tried from both sides: eight characters before the dot pass and nine fail,
  // three after it pass and four fail. A dot needs text on both sides, and a second dot, a
  // separator, a wildcard or a tab is refused.
  const struct {
    const char* name;
    int result;
  } cases[] = {
      {"ABCDEFGH.TXT", 0},
      {"A.B", 0},
      {"NOTEXT", 0},
      {"ABCDEFGH", 0},
      {"ABCDEFGHI", 120},
      {".TXT", 120},
      {"A.B.C", 120},
      {"NAME.", 120},
      {"NAME.TEXT", 120},
      {"ABCDEFGHI.T", 120},
      {"ABCDEFGH.TXT1", 120},
      {"", 3},
      {"A\\B.TXT", 120},
      {"B:X.TXT", 120},
      {"A/B.TXT", 120},
      {"*.TXT", 120},
      {"A?.TXT", 120},
      {"A\tB.TXT", 120},
      {"..", 120},
  };
  for (const auto& c : cases) {
    // The buffer starts with other text, so the comparison below passes only if the call has
    // really stored the name. What it holds after a refusal is not checked.
    char out[kDriveNameMax + 1] = "untouched";
    EXPECT_EQ(drive_name_check(out, c.name), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_STREQ(out, c.name);
    }
  }
  char out[kDriveNameMax + 1];
  EXPECT_EQ(drive_name_check(out, nullptr), kDriveNoName);
}

TEST_F(DriveFilesTest, MountRetriesOnlyWhileTheSlotIsBusyASecondApart) {
  // Answers 206 and 208 lead to another try 126 ticks later, and there are at most three tries:
  // {206, 206, 206, 0} gives up after two waits, 252 ticks, without reaching the 0. Any other
  // answer ends the mount at once, even on a retry, as in {206, 99, 0}.
  const struct {
    std::vector<std::int16_t> answers;
    int result;
    std::uint32_t ticks;  // waited at least, and less than one more second
    int tries;
  } cases[] = {
      {{206, 206, 206, 0}, kDriveBusy, 252, 3},
      {{208, 0}, kDriveOk, 126, 2},
      {{201, 0}, kDriveNoCard, 0, 1},
      {{202, 0}, kDriveBatteryLow, 0, 1},
      {{205, 0}, kDriveUnsupported, 0, 1},
      {{203, 0}, kDriveMountFailed, 0, 1},
      {{206, 99, 0}, kDriveMountFailed, 126, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers[0]);
    // The answers left after the mount tell how many tries it made.
    std::vector<std::int16_t> answers = c.answers;
    // A further answer that no case contains, so that one is left even where the mount takes the
    // whole list: {208, 0} uses two, and the next is 77.
    answers.push_back(77);
    tovi_sim::set_mount_answers('B', answers);
    const std::uint32_t start = tovi_sim::clock();
    EXPECT_EQ(drive_mount('B'), c.result);
    const std::uint32_t waited = tovi_sim::clock() - start;
    EXPECT_GE(waited, c.ticks);
    // Fewer than ten ticks of slack, so one wait of 126 ticks too many fails the case.
    EXPECT_LT(waited, c.ticks + 10);
    // Calling the platform directly takes the next unused answer, whose index equals the number of
    // tries made. After {206, 206, 206, 0} that is answers[3], the 0; a mount that tried a fourth
    // time would leave 77 here.
    EXPECT_EQ(f_aux_file_mount('B'), answers[static_cast<std::size_t>(c.tries)]);
    // Either the mount under test or the direct call may have been answered with 0 and have
    // mounted the drive, so it is released before the next case and before the check in TearDown.
    drive_unmount('B');
  }
  // The list is set in the simulator, not in the fixture, so it is emptied again by hand.
  tovi_sim::set_mount_answers('B', {});
}

// ---- writing a text --------------------------------------------------------------------

TEST_F(DriveFilesTest, WriteTextWritesTheTextAsItIs) {
  // The percent signs would be changed or lost if the text were ever used as a format string.
  const std::string text = "%d %s 100%\nsecond line\n";
  EXPECT_EQ(drive_file_write_text('B', "OUT.TXT", text.c_str()), kDriveOk);
  EXPECT_EQ(tree(b()), "OUT.TXT=" + text + "\n");
  // A file of that name is never written over.
  EXPECT_EQ(drive_file_write_text('B', "out.txt", "new"), kDriveFileExists);
  // The second write named the file in small letters, so an existing file has to be found whatever
  // the case of the name.
  EXPECT_EQ(qvtest::slurp(b() / "OUT.TXT"), text);
}

// A card state and what a write, an export and a copy onto that card give.
struct CardCase {
  // Also becomes the last part of the test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* label;
  void (*set)(char drive);
  int write;  // drive_file_write_text and drive_file_export
  int copy;   // drive_file_copy onto the card
};
// GoogleTest finds this by the type's namespace and prints the label instead of the raw bytes of
// the struct.
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.label; }

class CardStateTest : public DriveFilesTest, public ::testing::WithParamInterface<CardCase> {};

// Runs three operations against the same card in one bad state. Each must give its own result, and
// none may leave a partial file behind.
TEST_P(CardStateTest, FailsWithItsResultAndLeavesNoFile) {
  const CardCase& c = GetParam();
  install_container(ContainerBuilder().member("MITL.TXT", std::string(3000, 'm') + "\n").bytes());
  put(a() / "SRC.TXT", std::string(3000, 's') + "\n");
  // Set only after the member and the source file are in place, and only for B:, so each failure
  // comes from the target's side.
  c.set('B');
  EXPECT_EQ(drive_file_write_text('B', "OUT.TXT", std::string(3000, 'w').c_str()), c.write);
  EXPECT_EQ(drive_file_export('B', "MITL.TXT", "MITL.TXT"), c.write);
  // A copy does not mount its target, so a protected or missing card shows only as a failed write,
  // not as kDriveProtected or kDriveNoCard.
  EXPECT_EQ(drive_file_copy('A', 'B', "SRC.TXT"), c.copy);
  // The host folder is read directly, so this works even while the card counts as missing.
  EXPECT_EQ(tree(b()), "");
}

// The full card has room for 1000 bytes while each text is at least 3000, so the write begins to
// fit and then fails. The lambdas capture nothing, as CardCase holds plain function pointers.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardStateTest,
    ::testing::Values(CardCase{"Full", [](char d) { tovi_sim::set_card_space(d, 1000); },
                               kDriveWriteFailed, kDriveWriteFailed},
                      CardCase{"WriteProtected",
                               [](char d) { tovi_sim::set_write_protected(d, true); },
                               kDriveProtected, kDriveWriteFailed},
                      CardCase{"Missing", [](char d) { tovi_sim::set_card_inserted(d, false); },
                               kDriveNoCard, kDriveWriteFailed}),
    [](const auto& info) { return std::string(info.param.label); });

// A busy slot refuses only mounts: a copy mounts only its source, so it
// writes onto a card whose slot is busy.
TEST_F(DriveFilesTest, CopyMountsOnlyItsSource) {
  put(a() / "SRC.TXT", "s\n");
  tovi_sim::set_mount_answers('B', {206});
  EXPECT_EQ(drive_file_copy('A', 'B', "SRC.TXT"), kDriveOk);
  EXPECT_EQ(qvtest::slurp(b() / "SRC.TXT"), "s\n");
  // The same card as a source has to be mounted, and there the busy slot is reported.
  EXPECT_EQ(drive_file_copy('B', 'A', "SRC.TXT"), kDriveBusy);
  tovi_sim::set_mount_answers('B', {});
}

TEST_F(DriveFilesTest, WriteTextKeepsItsPathOnTheDrive) {
  // The name is the caller's own and not checked, but no path leaves the drive.
  EXPECT_EQ(drive_file_write_text('B', "..\\OUT.TXT", "x"), kDriveWriteFailed);
  // Such a path is reported as a failed write, whereas drive_file_copy refuses "..\\X.TXT" with
  // kDriveBadName, because it does check the name.
  EXPECT_EQ(drive_file_write_text('B', "\\..\\..\\OUT.TXT", "x"), kDriveWriteFailed);
  EXPECT_EQ(drive_file_write_text('B', "", "x"), kDriveNoName);
  EXPECT_EQ(drive_file_write_text('B', nullptr, "x"), kDriveNoName);
  EXPECT_EQ(drive_file_write_text('B', std::string(300, 'N').c_str(), "x"), kDriveBadName);
  EXPECT_EQ(tree(b()), "");
}

// ---- copies -------------------------------------------------------------------------------

TEST_F(DriveFilesTest, CopyGivesTheSameBytesAndReplacesTheTarget) {
  // A line longer than the line buffer and a last line without a line feed.
  const std::string text = "first\n" + std::string(5000, 'L') + "\r\nlast";
  put(b() / "QVDEBUG.TXT", text);
  // Unlike a written text or an export, a copy may meet a file of its name and takes its place.
  put(a() / "QVDEBUG.TXT", "the old copy, replaced\n");
  EXPECT_EQ(drive_file_copy('B', 'A', "QVDEBUG.TXT"), kDriveOk);
  EXPECT_EQ(qvtest::slurp(a() / "QVDEBUG.TXT"), text);
  EXPECT_EQ(qvtest::slurp(b() / "QVDEBUG.TXT"), text);
}

// A hard link planted at the target's name in the drive's folder leads to a
// file outside it: the copy replaces the name and never writes through the
// link, and a copy that fails leaves the target as it was.
TEST_F(DriveFilesTest, CopyReplacesTheTargetsNameNeverItsBytes) {
  // A scratch folder of its own, since a file placed beside A and B would fail the check in
  // TearDown.
  qvtest::ScratchDir outside;
  put(outside / "SECRET.TXT", "outside\n");
  fs::create_hard_link(outside / "SECRET.TXT", a() / "QVDEBUG.TXT");
  put(b() / "QVDEBUG.TXT", "new settings\n");
  EXPECT_EQ(drive_file_copy('B', 'A', "QVDEBUG.TXT"), kDriveOk);
  // Both names share the same bytes, so opening the target and writing into it would have changed
  // this file as well.
  EXPECT_EQ(qvtest::slurp(outside / "SECRET.TXT"), "outside\n");
  EXPECT_EQ(tree(a()), "QVDEBUG.TXT=new settings\n\n");

  // The failing half: 3001 bytes do not fit into 1000, and the old target must survive with its
  // text.
  put(b() / "BIG.TXT", std::string(3000, 'b') + "\n");
  put(a() / "BIG.TXT", "kept\n");
  tovi_sim::set_card_space('A', 1000);
  EXPECT_EQ(drive_file_copy('B', 'A', "BIG.TXT"), kDriveWriteFailed);
  tovi_sim::set_card_space('A', -1);
  // The full listing also shows that the failed copy left no temporary beside its target.
  EXPECT_EQ(tree(a()), "BIG.TXT=kept\n\nQVDEBUG.TXT=new settings\n\n");
}

TEST_F(DriveFilesTest, CopyFailuresLeaveNoTarget) {
  // kDriveFileExists is also the result for a file that is not there, so a caller cannot tell the
  // two apart by the result alone.
  EXPECT_EQ(drive_file_copy('B', 'A', "NONE.TXT"), kDriveFileExists);
  EXPECT_EQ(drive_file_copy('B', 'A', "..\\X.TXT"), kDriveBadName);
  EXPECT_EQ(drive_file_copy('B', 'A', ""), kDriveNoName);
  put(b() / "SRC.TXT", "s\n");
  tovi_sim::set_card_inserted('B', false);
  EXPECT_EQ(drive_file_copy('B', 'A', "SRC.TXT"), kDriveNoCard);
  tovi_sim::set_card_inserted('B', true);
  EXPECT_EQ(tree(a()), "");
}

// ---- exports ------------------------------------------------------------------------------

TEST_F(DriveFilesTest, ExportWritesTheMembersLines) {
  const std::string text = "Licence notice\n" + std::string(3000, 'x') + "\nend\n";
  install_container(ContainerBuilder().member("MITL.TXT", text).bytes());
  // The member is found although the case differs, and the new file takes its name as the caller
  // spelled it.
  EXPECT_EQ(drive_file_export('B', "MITL.txt", "MITL.txt"), kDriveOk);
  EXPECT_EQ(tree(b()), "MITL.txt=" + text + "\n");
}

TEST_F(DriveFilesTest, ExportOntoAnExistingFileLeavesItAndAMissingMemberLeavesNoFile) {
  install_container(ContainerBuilder().member("MITL.TXT", "new\n").bytes());
  put(b() / "MITL.TXT", "kept\n");
  EXPECT_EQ(drive_file_export('B', "MITL.TXT", "MITL.TXT"), kDriveFileExists);
  EXPECT_EQ(qvtest::slurp(b() / "MITL.TXT"), "kept\n");
  EXPECT_EQ(drive_file_export('B', "NONE.TXT", "NONE.TXT"), kDriveFileExists);
  // The member exists here, so the refusal comes from the name of the target.
  EXPECT_EQ(drive_file_export('B', "MITL.TXT", "A.B.C"), kDriveBadName);
  EXPECT_EQ(tree(b()), "MITL.TXT=kept\n\n");
}

TEST_F(DriveFilesTest, AFolderOrLinkAtANewFilesNameIsAnExistingFile) {
  install_container(ContainerBuilder().member("MITL.TXT", "new\n").bytes());
  qvtest::ScratchDir outside;
  put(outside / "SECRET.TXT", "outside\n");
  // Three things that are not plain new files: a folder, a symbolic link and a hard link, the
  // links both leading to a file outside the drive. Following either one would overwrite that
  // file.
  fs::create_directories(b() / "DIR.TXT");
  fs::create_symlink(outside / "SECRET.TXT", b() / "SYM.TXT");
  fs::create_hard_link(outside / "SECRET.TXT", b() / "HARD.TXT");
  for (const char* name : {"DIR.TXT", "SYM.TXT", "HARD.TXT", "dir.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(drive_file_export('B', "MITL.TXT", name), kDriveFileExists);
    EXPECT_EQ(drive_file_write_text('B', name, "text"), kDriveFileExists);
  }
  // Gives 1 for a name in use, even by a folder, and 0 for a free one.
  EXPECT_EQ(drive_file_taken('B', "DIR.TXT"), 1);
  EXPECT_EQ(drive_file_taken('B', "FREE.TXT"), 0);
  EXPECT_EQ(qvtest::slurp(outside / "SECRET.TXT"), "outside\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(b())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DIR.TXT", "HARD.TXT", "SYM.TXT"}));
}

// A write puts its temporary beside the file it writes, at any depth.
TEST_F(DriveFilesTest, LeftoverTemporariesOfWritesAreRemovedOnlyTheirOwn) {
  // Forty nested folders named D. deep_folders collects the lines that tree() gives for them,
  // "D/", "D/D/" and so on; each is the start of the next, so they are already in sorted order.
  fs::path deep;  // more than 32 folders down
  std::string deep_folders;
  for (int i = 0; i < 40; ++i) {
    deep /= "D";
    deep_folders += deep.generic_string() + "/\n";
  }
  // A leftover is recognised by its whole name: QVT in capitals, five hexadecimal digits in
  // capitals, then .TMP. QVT000FF.TMP goes, while QVT0000G.TMP stays because G is no such digit.
  // The content plays no part, and an empty file goes too.
  for (const fs::path& dir : {a(), b()}) {
    put(dir / "QVT0A1F2.TMP", "partial");
    put(dir / "QVT00000.TMP", "");
    put(dir / "QVTHELLO.TMP", "kept: no serial");
    put(dir / "qvt0000a.tmp", "kept: not made by a write");
    put(dir / "QVT00001.TXT", "kept: no temporary");
    put(dir / "SUB" / "QVT00002.TMP", "partial");
    put(dir / "SUB" / "KEPT.TXT", "kept");
    put(dir / deep / "QVT000FF.TMP", "partial");
    put(dir / deep / "QVT0000G.TMP", "kept: no serial");
  }
  // A folder with the name of a temporary is not removed itself, but it is searched: the file
  // inside it goes and the folder stays, empty.
  fs::create_directories(b() / "QVT00003.TMP");
  put(b() / "QVT00003.TMP" / "QVT00004.TMP", "partial");
  drive_temps_remove();
  // The deep folders come first in the listing, as D sorts before Q and S.
  const std::string deep_kept = deep_folders + deep.generic_string() + "/QVT0000G.TMP=kept: no serial\n";
  EXPECT_EQ(tree(a()), deep_kept +
                           "QVT00001.TXT=kept: no temporary\nQVTHELLO.TMP=kept: no serial\nSUB/\n"
                           "SUB/KEPT.TXT=kept\nqvt0000a.tmp=kept: not made by a write\n");
  EXPECT_EQ(tree(b()), deep_kept +
                           "QVT00001.TXT=kept: no temporary\nQVT00003.TMP/\nQVTHELLO.TMP=kept: no serial\n"
                           "SUB/\nSUB/KEPT.TXT=kept\nqvt0000a.tmp=kept: not made by a write\n");
}

// ---- removals -----------------------------------------------------------------------------

TEST_F(DriveFilesTest, RemoveTakesOnlyAFileOfItsDrive) {
  put(a() / "QVDEBUG.TXT", "x");
  put(a() / "SUB" / "KEEP.TXT", "k");
  EXPECT_EQ(drive_file_remove('A', "qvdebug.txt"), kDriveOk);
  EXPECT_EQ(drive_file_remove('A', "QVDEBUG.TXT"), kDriveFileExists);
  // The file exists on the right drive, but a name with a folder in it is refused: removals take
  // bare names only.
  EXPECT_EQ(drive_file_remove('A', "SUB\\KEEP.TXT"), kDriveBadName);
  EXPECT_EQ(drive_file_remove('A', "..\\B\\X.TXT"), kDriveBadName);
  tovi_sim::set_write_protected('A', true);
  put(a() / "P.TXT", "p");
  // A protected card gives the same result as a missing file, and the file stays.
  EXPECT_EQ(drive_file_remove('A', "P.TXT"), kDriveFileExists);
  EXPECT_EQ(tree(a()), "P.TXT=p\nSUB/\nSUB/KEEP.TXT=k\n");
}

// ---- text sources -------------------------------------------------------------------------

TEST_F(DriveFilesTest, TextSourcesReadLineByLine) {
  // The same name with a different text in each place, so reading from the wrong source would show
  // in the lines.
  install_container(ContainerBuilder().member("MSG.TXT", "m1\nm2\n").bytes());
  put(a() / "MSG.TXT", "a1\na2\n");
  put(b() / "MSG.TXT", "b1\nb2\n");
  const struct {
    int kind;
    const char* name;
    const char* lines;
  } cases[] = {
      {kSourceMember, "MSG.TXT", "m1\nm2\n"},
      {kSourceFile, "A:\\MSG.TXT", "a1\na2\n"},
      {kSourceCardB, "B:\\MSG.TXT", "b1\nb2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    void* h = src_file_open(c.kind, c.name, "r");
    ASSERT_NE(h, nullptr);
    // Only the card source mounts its drive, and it stays mounted from the opening until the
    // close.
    EXPECT_EQ(tovi_sim::drive_mounted('B'), c.kind == kSourceCardB);
    std::string read;
    char line[100];
    while (src_file_gets(c.kind, line, sizeof line, h) != nullptr) read += line;
    EXPECT_EQ(read, c.lines);
    EXPECT_EQ(src_file_close(c.kind, h), 0);
    EXPECT_FALSE(tovi_sim::drive_mounted('B'));
  }
  // Sources that cannot be opened; drive B: is unmounted again.
  EXPECT_EQ(src_file_open(kSourceMember, "NONE.TXT", "r"), nullptr);
  // A failed opening returns no handle to close, so it has to release the drive itself; TearDown
  // would find it still mounted.
  EXPECT_EQ(src_file_open(kSourceCardB, "B:\\NONE.TXT", "r"), nullptr);
  // This path would lead to a file that does exist on B:, so the null shows that the path is
  // refused, not that the file is missing.
  EXPECT_EQ(src_file_open(kSourceFile, "A:\\..\\B\\MSG.TXT", "r"), nullptr);
  // Closing a null handle is allowed and gives 0.
  EXPECT_EQ(src_file_close(kSourceFile, nullptr), 0);
  tovi_sim::set_card_inserted('B', false);
  // MSG.TXT is still in the host folder, so the missing card alone makes this fail.
  EXPECT_EQ(src_file_open(kSourceCardB, "B:\\MSG.TXT", "r"), nullptr);
  tovi_sim::set_card_inserted('B', true);
}

}  // namespace
