// Tests of the container library and of the qvpack tool run as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tools/qvcontainer.h"
#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;
using qvtest::run_process;
using qvtest::ScratchDir;
using qvtest::slurp;
using qvtest::write_bytes;

namespace {

// Checks the container format twice over: through the library's build, parse and name rules, and
// through qvpack as a child process, judged by status, output streams and the files left behind.
// Containers are laid out by hand from a 16-byte header, 32-byte directory entries and member
// data, so the tests do not depend on build to judge parse. Failures follow one pattern: status 2,
// an error on stderr, and no partial output or temporary. The later tests disturb the tools from
// outside with links, file-size and memory limits, closed descriptors, a vanished reader and
// signals, and treat qvscript in the same way.
std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }
std::string text_of(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// The offset is left unset; build works out the offsets from the order and sizes of the members.
qvcontainer::Member member(const std::string& name, const std::string& data) {
  qvcontainer::Member m;
  m.name = name;
  m.data = bytes_of(data);
  return m;
}

qvtest::ProcessResult qvpack(const std::vector<std::string>& args) {
  std::vector<std::string> argv{QVPACK_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv);
}

// Little-endian helpers to lay out containers by hand.
std::string u16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string u32(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
}
// 6 bytes of name, 8 free bytes and a 16-bit count make 16 bytes, where the directory begins.
std::string header(unsigned count) { return "QVPACK" + std::string(8, '\0') + u16(count); }
// One 32-byte directory entry: 16 bytes of name, offset, size and 8 free bytes. Resize pads a
// short name with NULs and would cut one longer than 16 bytes. Nothing is checked, so impossible
// entries can be laid out as well.
std::string entry(const std::string& name, std::uint32_t offset, std::uint32_t size) {
  std::string e = name;
  e.resize(16, '\0');
  return e + u32(offset) + u32(size) + std::string(8, '\0');
}

TEST(ContainerFormat, BuildLaysOutHeaderDirectoryAndMembersExactly) {
  qvcontainer::Container c;
  c.members = {member("A.TXT", "xy"), member("SCREEN2.INF", "0\n"), member("E", "")};
  // Three entries end at 16 + 3 x 32 = 112, so the members lie at 112 and 114. The empty one gets
  // offset 116, the end of the file, which is valid for size 0.
  const std::string expected = header(3) + entry("A.TXT", 112, 2) + entry("SCREEN2.INF", 114, 2) +
                               entry("E", 116, 0) + "xy" + "0\n";
  EXPECT_EQ(text_of(qvcontainer::build(c)), expected);
}

TEST(ContainerFormat, ParseKeepsOrderOffsetsAndFreeBytes) {
  // Members stored out of order, with a gap, and free bytes set.
  std::string bytes = header(2) + entry("ZZ", 91, 3) + entry("AA", 80, 10);
  // Byte 3 lies inside the letters QVPACK. Parse must still accept the container and keep the
  // byte: all of the first 14 bytes count as free.
  bytes[3] = 'x';
  // The free bytes of an entry start 24 bytes into it, after name, offset and size; this is the
  // first byte of them in entry 0.
  bytes[16 + 24] = 7;
  bytes.resize(80, '-');
  // AA takes 80 to 89, the A at 90 belongs to no member, ZZ takes BCD from 91 to 93, and the E at
  // 94 is left over. Neither the gap nor the tail is an error.
  bytes += "0123456789ABCDE";  // 80..94
  qvcontainer::Container c;
  std::string why;
  ASSERT_TRUE(qvcontainer::parse(bytes_of(bytes), &c, &why)) << why;
  ASSERT_EQ(c.members.size(), 2u);
  EXPECT_EQ(c.header_free[3], 'x');
  EXPECT_EQ(c.members[0].name, "ZZ");
  EXPECT_EQ(c.members[0].offset, 91u);
  EXPECT_EQ(text_of(c.members[0].data), "BCD");
  EXPECT_EQ(c.members[0].header_free[0], 7);
  EXPECT_EQ(text_of(c.members[1].data), "0123456789");
  EXPECT_EQ(qvcontainer::listing(c),
            std::string(qvcontainer::kListingHeading) +
            "ZZ                      91          3\n"
            "AA                      80         10\n");
}

TEST(ContainerFormat, BuildRefusesWhatTheFormatCannotHold) {
  qvcontainer::Container c;
  // A name field has 16 bytes and must end in a NUL, so 15 characters are the most it can hold.
  c.members = {member(std::string(16, 'N'), "")};
  EXPECT_THROW(qvcontainer::build(c), std::length_error);
  // The count is a signed 16-bit number, so 32767 entries are the limit. The copies share one
  // name, which build does not object to; repeated names are refused by the tool on extract.
  c.members.assign(32768, member("X", ""));
  EXPECT_THROW(qvcontainer::build(c), std::length_error);
  c.members.resize(32767);
  EXPECT_EQ(qvcontainer::build(c).size(), 16u + 32u * 32767u);
}

// The last field is read according to ok: the upper-cased name when the name is accepted,
// otherwise a piece of the expected error.
struct NameCase {
  const char* name;
  bool ok;
  const char* upper_or_error;
};

TEST(ContainerNames, NormalizeNameRules) {
  const NameCase cases[] = {
      {"screen2.inf", true, "SCREEN2.INF"},
      {"abcdefgh.txt", true, "ABCDEFGH.TXT"},  // 12 characters: the longest
      {"A b~{", true, "A B~{"},
      {"", false, "empty"},
      {"abcdefghi.txt", false, "13 characters"},
      {"a\tb", false, "0x09"},
      {"caf\xC3\xA9", false, "0xC3"},
      {"a\\b", false, "path separator"},
      {"a/b", false, "path separator"},
      {"..", false, "not a member name"},
  };
  for (const NameCase& c : cases) {
    std::string upper, why;
    const bool ok = qvcontainer::normalize_name(c.name, &upper, &why);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (ok) {
      EXPECT_EQ(upper, c.upper_or_error);
      // What packing accepts, extracting must accept too; otherwise qvpack could write a container
      // that it then refuses to unpack.
      EXPECT_TRUE(qvcontainer::safe_file_name(upper)) << upper;
    } else {
      EXPECT_NE(why.find(c.upper_or_error), std::string::npos) << c.name << ": " << why;
    }
  }
}

struct MalformedCase {
  const char* what;
  std::string bytes;
  const char* error;
};

// Each container goes through the library and through the tool. The tool has to pass on the
// library's own reason, with the file's name in front, so the two cannot drift apart.
TEST(ContainerParse, MalformedContainersAreRefusedByParseAndByTheTool) {
  // The smallest container with data: the directory ends at 16 + 32 = 48, where the two bytes of A
  // lie. It is used again below among the valid ones.
  const std::string one = header(1) + entry("A", 48, 2) + "ab";
  // Most cases miss by a little. Two entries need 80 bytes and the file has 79; offset 48 plus
  // size 3 is 51 in a file of 50. In the wrapping case 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, so a
  // sum kept in 32 bits would look as if it fitted.
  const MalformedCase cases[] = {
      {"empty file", "", "short header"},
      {"short header", header(1).substr(0, 15), "short header"},
      {"negative count", header(0xFFFF), "negative entry count -1"},
      {"directory past the end", header(2) + entry("A", 80, 0) + std::string(31, '\0'),
       "past the end"},
      {"member past the end", header(1) + entry("A", 48, 3) + "ab", "(A): offset 48 + size 3"},
      {"offset past the end", header(1) + entry("A", 49, 0), "offset 49"},
      {"offset and size wrap 32 bits", header(1) + entry("A", 0xFFFFFFF0u, 0x20) + "ab",
       "past the end"},
      {"name without NUL", header(1) + "0123456789ABCDEF" + u32(48) + u32(0) + std::string(8, 0),
       "no NUL"},
      {"member over the directory", header(1) + entry("A", 40, 10) + "ab",
       "entry 0 (A, offset 40, size 10) overlaps the directory (bytes 0 to 47)"},
      // Taken in order of offset: C first, then A, which B overlaps.
      {"members overlap", header(3) + entry("A", 120, 4) + entry("B", 122, 4) +
           entry("C", 112, 8) + std::string(14, 'm'),
       "entry 0 (A, offset 120, size 4) and entry 1 (B, offset 122, size 4) overlap"},
      {"members inside each other", header(2) + entry("OUTER", 80, 8) + entry("INNER", 82, 2) +
           std::string(8, 'm'),
       "entry 0 (OUTER, offset 80, size 8) and entry 1 (INNER, offset 82, size 2) overlap"},
  };
  ScratchDir dir;
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.what);
    qvcontainer::Container parsed;
    std::string why;
    EXPECT_FALSE(qvcontainer::parse(bytes_of(c.bytes), &parsed, &why));
    EXPECT_NE(why.find(c.error), std::string::npos) << why;

    const fs::path file = dir / "BAD.MEM";
    write_bytes(file, c.bytes);
    const auto list = qvpack({"list", file.string()});
    EXPECT_EQ(list.status, 2);
    // Nothing may be listed before the whole directory has been checked, not even the heading.
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(list.err, "qvpack: " + file.string() + ": " + why + "\n");
    const auto extract = qvpack({"extract", file.string(), (dir / "out").string()});
    EXPECT_EQ(extract.status, 2);
    // The output folder is not created until the container has passed.
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  // The well-formed neighbours of these cases pass: members out of directory
  // order, and an empty member inside another.
  for (const std::string& good :
       {one, header(2) + entry("A", 82, 2) + entry("B", 80, 2) + "bbaa",
        header(2) + entry("A", 80, 4) + entry("B", 81, 0) + "aaaa"}) {
    qvcontainer::Container parsed;
    std::string why;
    EXPECT_TRUE(qvcontainer::parse(bytes_of(good), &parsed, &why)) << why;
  }
}

struct PackCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  int status;
  const char* named;  // a file the error names
  const char* error;
};

// Of two names that clash both must appear in the error: "enu.txt" finds Menu.txt, and MENU.TXT is
// looked for by itself. The name with bytes above ASCII is expected with those bytes written as
// \xE9.
TEST(QvpackPack, NameRules) {
  const PackCase cases[] = {
      {"good names", {{"screen2.inf", "0\n"}, {"ABCDEFGH.TXT", "x"}}, 0, "", ""},
      {"13 characters",
       {{"ok.txt", ""}, {"abcdefghi.txt", "x"}},
       2,
       "abcdefghi.txt",
       "13 characters"},
      {"same name after upper-casing",
       {{"Menu.txt", "a"}, {"MENU.TXT", "b"}},
       2,
       "enu.txt",
       "MENU.TXT"},
      {"control character", {{"a\x01.txt", ""}}, 2, "", "0x01"},
      {"byte above ASCII", {{"\xE9t\xE9.txt", ""}}, 2, "\\xE9t\\xE9.txt", "0xE9"},
      {"backslash", {{"a\\b", ""}}, 2, "a\\b", "path separator"},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    fs::create_directory(dir / "in");
    for (const auto& [name, data] : c.files) write_bytes(dir / "in" / name, data);
    const fs::path out = dir / "OUT.MEM";
    const auto r = qvpack({"pack", (dir / "in").string(), "-o", out.string()});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(fs::exists(out));
      continue;
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(dir / "OUT.MEM.tmp"));
    ASSERT_EQ(qvtest::lines_of(r.err).size(), 1u) << r.err;
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(r.err.rfind("qvpack: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

// A folder is packed as a whole or not at all: one sub-folder or link beside good files stops it.
TEST(QvpackPack, SubFoldersLinksAndBadArgumentsAreErrors) {
  ScratchDir dir;
  fs::create_directories(dir / "sub" / "inner");
  write_bytes(dir / "sub" / "A.TXT", "a");
  fs::create_directory(dir / "link");
  write_bytes(dir / "link" / "A.TXT", "a");
  // The target is a regular file in the same folder, so it is being a link that is refused, not
  // where it leads.
  fs::create_symlink(dir / "link" / "A.TXT", dir / "link" / "B.TXT");

  // The pack without -o and the unknown command unpack both end in the usage text; the others
  // reach the file system first.
  struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"pack", (dir / "sub").string(), "-o", (dir / "X.MEM").string()}, "sub-folder"},
      {{"pack", (dir / "link").string(), "-o", (dir / "X.MEM").string()}, "link"},
      {{"pack", (dir / "missing").string(), "-o", (dir / "X.MEM").string()}, "not a folder"},
      {{"list", (dir / "missing.MEM").string()}, "cannot open"},
      {{"pack", (dir / "sub").string()}, "usage"},
      {{"unpack", "x", "y"}, "usage"},
  };
  for (const auto& c : cases) {
    const auto r = qvpack(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "X.MEM"));
  }
}

TEST(QvpackPack, ExtractedContainerPacksBackByteForByte) {
  ScratchDir dir;
  const fs::path in = dir / "in";
  fs::create_directory(in);
  std::string all_bytes;
  // All 256 byte values, so any conversion of text, NULs or line ends on the way would change the
  // member.
  for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
  write_bytes(in / "zz.bin", all_bytes);
  write_bytes(in / "SCREEN2.INF", "1\r\nMAIN 0\r\n");
  write_bytes(in / "empty", "");
  write_bytes(in / "b_menu.txt", "menu\n");
  write_bytes(in / "B.MRB", std::string(5000, 'm'));

  const fs::path a = dir / "A.MEM";
  ASSERT_EQ(qvpack({"pack", in.string(), "-o", a.string()}).status, 0);
  const std::string packed = slurp(a);

  // Sorted by upper-cased name in byte order ('.' < '_'), laid out in that order.
  qvcontainer::Container c;
  std::string why;
  ASSERT_TRUE(qvcontainer::parse(bytes_of(packed), &c, &why)) << why;
  const std::vector<std::string> names{"B.MRB", "B_MENU.TXT", "EMPTY", "SCREEN2.INF", "ZZ.BIN"};
  ASSERT_EQ(c.members.size(), names.size());
  // Data starts after the header and five entries, at 176.
  std::uint32_t offset = 16 + 32 * 5;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(c.members[i].name, names[i]);
    EXPECT_EQ(c.members[i].offset, offset);
    // No padding between members: 176 + 5000 is 5176, then 5181 after the menu. EMPTY adds
    // nothing, so it shares offset 5181 with SCREEN2.INF, which ends at 5192.
    offset += static_cast<std::uint32_t>(c.members[i].data.size());
  }
  EXPECT_EQ(offset, packed.size());
  EXPECT_EQ(text_of(c.members[4].data), all_bytes);
  EXPECT_EQ(packed.substr(0, 14), "QVPACK" + std::string(8, '\0'));

  const auto list = qvpack({"list", a.string()});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out,
            std::string(qvcontainer::kListingHeading) +
            "B.MRB                  176       5000\n"
            "B_MENU.TXT            5176          5\n"
            "EMPTY                 5181          0\n"
            "SCREEN2.INF           5181         11\n"
            "ZZ.BIN                5192        256\n");

  const fs::path out = dir / "out";
  ASSERT_EQ(qvpack({"extract", a.string(), out.string()}).status, 0);
  EXPECT_EQ(slurp(out / "ZZ.BIN"), all_bytes);
  EXPECT_EQ(slurp(out / "SCREEN2.INF"), "1\r\nMAIN 0\r\n");
  const fs::path b = out / "B.MEM";  // the output inside the packed folder is left out
  ASSERT_EQ(qvpack({"pack", out.string(), "-o", b.string()}).status, 0);
  EXPECT_EQ(slurp(b), packed);
  // The first pack met no B.MEM; this one finds the file just written in the folder it reads. It
  // must leave that file out as input and still replace it as output.
  ASSERT_EQ(qvpack({"pack", out.string(), "-o", b.string()}).status, 0);
  EXPECT_EQ(slurp(b), packed);
}

// The bad name is the second member, after a good one. That no output folder exists afterwards
// shows that the names are checked before the first file is written.
TEST(QvpackExtract, UnsafeOrRepeatedNamesWriteNothing) {
  ScratchDir dir;
  const char* bad[] = {"..", ".", "a/b", "a\\b", "", "x\x7F"};
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    qvcontainer::Container c;
    c.members = {member("GOOD.TXT", "g"), member(name, "evil")};
    // Build takes these names as they are, short as they are, which is what allows the test to
    // make such a container.
    write_bytes(dir / "U.MEM", text_of(qvcontainer::build(c)));
    const auto r = qvpack({"extract", (dir / "U.MEM").string(), (dir / "out").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not a safe file name"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  qvcontainer::Container twice;
  twice.members = {member("A", "1"), member("A", "2")};
  write_bytes(dir / "T.MEM", text_of(qvcontainer::build(twice)));
  const auto r = qvpack({"extract", (dir / "T.MEM").string(), (dir / "out").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("two members named A"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "out"));
}

// qvpack run under a file-size limit of 8 KiB (RLIMIT_FSIZE), with SIGXFSZ
// at its default: qvpack ignores the signal, so a write past the limit fails
// with one line naming the file.
qvtest::ProcessResult qvpack_limited(const std::vector<std::string>& args) {
  std::vector<std::string> argv{QVPACK_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, {}, 120, {}, 8 * 1024);
}

// The reason is the system's text for EFBIG. A single line also means that the failure is not
// reported a second time while the tool cleans up.
void expect_file_too_large(const qvtest::ProcessResult& r) {
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err.rfind("qvpack: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(": write error: File too large\n"), std::string::npos) << r.err;
  EXPECT_EQ(qvtest::lines_of(r.err).size(), 1u) << r.err;
}

// A write that fails on a later member (past the file-size limit) replaces
// no file an earlier member would have, and leaves no temporary: neither
// the folder of the members (".qvpack-*") nor a member's.
TEST(QvpackExtract, AFailureOnALaterMemberReplacesNoEarlierFile) {
  ScratchDir dir;
  qvcontainer::Container c;
  // A.TXT fits within the 8 KiB limit and the 64 KiB of B.BIN do not, so the write fails when the
  // first member is already complete.
  c.members = {member("A.TXT", "new"), member("B.BIN", std::string(64 * 1024, 'b'))};
  write_bytes(dir / "C.MEM", text_of(qvcontainer::build(c)));
  fs::create_directory(dir / "out");
  write_bytes(dir / "out" / "A.TXT", "old");
  const auto r =
      qvpack_limited({"extract", (dir / "C.MEM").string(), (dir / "out").string()});
  expect_file_too_large(r);
  EXPECT_EQ(slurp(dir / "out" / "A.TXT"), "old");
  EXPECT_FALSE(fs::exists(dir / "out" / "B.BIN"));
  // The distance from a directory iterator to a default-made one, which stands for the end, is the
  // number of entries.
  const auto entries =
      std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator());
  EXPECT_EQ(entries, 1) << "only A.TXT: no temporary left";
}

// A container past the file-size limit: one line, no temporary, the old
// container as it was.
TEST(QvpackPack, AContainerPastTheFileSizeLimitIsOneLineAndNoTemporary) {
  ScratchDir dir;
  fs::create_directory(dir / "in");
  // Bytes of no pattern: compressed they stay past the limit.
  std::string noise(64 * 1024, '\0');
  std::uint32_t x = 1;
  // A linear congruential generator in wrapping 32-bit arithmetic; the same start gives the same
  // bytes on every run. The top byte is taken because the low bits of such a generator repeat
  // after short periods.
  for (char& ch : noise) ch = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  write_bytes(dir / "in" / "A.BIN", noise);
  write_bytes(dir / "OUT.MEM", "old");
  for (const char* flag : {"", "--compress"}) {
    SCOPED_TRACE(flag);
    std::vector<std::string> args{"pack", (dir / "in").string(), "-o", (dir / "OUT.MEM").string()};
    // The option goes in right after the command word, ahead of the folder.
    if (flag[0] != '\0') args.insert(args.begin() + 1, flag);
    expect_file_too_large(qvpack_limited(args));
    EXPECT_EQ(slurp(dir / "OUT.MEM"), "old");
    const auto entries = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
    EXPECT_EQ(entries, 2) << "in, OUT.MEM: no temporary left";
  }
}

// The link lies at the member's own name and leads out of the folder. Extracting through it would
// change a file the user never named, so the tool must fail and leave the target's bytes alone.
TEST(QvpackExtract, NeverWritesThroughALink) {
  ScratchDir dir;
  qvcontainer::Container c;
  c.members = {member("A.TXT", "new")};
  write_bytes(dir / "C.MEM", text_of(qvcontainer::build(c)));
  fs::create_directory(dir / "out");
  write_bytes(dir / "target", "old");
  fs::create_symlink(dir / "target", dir / "out" / "A.TXT");
  EXPECT_EQ(qvpack({"extract", (dir / "C.MEM").string(), (dir / "out").string()}).status, 2);
  EXPECT_EQ(slurp(dir / "target"), "old");
}

TEST(QvpackPack, PlantedLinksAreNeverWrittenThrough) {
  ScratchDir dir;
  fs::create_directory(dir / "in");
  write_bytes(dir / "in" / "A.TXT", "member");
  write_bytes(dir / "victim", "old");
  // A link at the temporary name an earlier qvpack used.
  fs::create_symlink(dir / "victim", dir / "OUT.MEM.tmp");
  auto r = qvpack({"pack", (dir / "in").string(), "-o", (dir / "OUT.MEM").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // symlink_status does not follow links, so a link to a regular file would fail here where plain
  // is_regular_file would accept it.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "OUT.MEM")));
  EXPECT_NE(slurp(dir / "OUT.MEM").find("member"), std::string::npos);
  // The link at OUT.MEM.tmp is not cleared away either: the tool neither uses nor removes what it
  // did not make.
  EXPECT_TRUE(fs::is_symlink(dir / "OUT.MEM.tmp"));
  // A link at the output's own name is an error, not replaced.
  fs::create_symlink(dir / "victim", dir / "LINK.MEM");
  r = qvpack({"pack", (dir / "in").string(), "-o", (dir / "LINK.MEM").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "qvpack: " + (dir / "LINK.MEM").string() +
                       ": exists and is not a regular file (a link)\n");
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.MEM"));
  EXPECT_EQ(slurp(dir / "victim"), "old");
  const auto entries = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  EXPECT_EQ(entries, 5) << "in, victim, OUT.MEM, OUT.MEM.tmp, LINK.MEM: no temporary left";
}

TEST(QvpackStreams, MembersThatAllCoverTheWholeFileAreRefusedInOneLine) {
  ScratchDir dir;
  // 1 MiB: a directory of 32767 entries, each member the whole file (34 GB in all).
  constexpr std::uint32_t kSize = 1 << 20;
  std::string bytes = header(32767);
  char name[16];
  for (unsigned i = 0; i < 32767; ++i) {
    // Five digits with leading zeros give each name six characters, which leaves room for the NUL
    // in both this buffer and the entry.
    std::snprintf(name, sizeof name, "M%05u", i);
    bytes += entry(name, 0, kSize);
  }
  bytes.resize(kSize, 'z');
  write_bytes(dir / "BIG.MEM", bytes);
  const std::string refused = "qvpack: " + (dir / "BIG.MEM").string() +
                              ": entry 0 (M00000, offset 0, size 1048576) overlaps the directory "
                              "(bytes 0 to 1048559)\n";
  const auto list = qvpack({"list", (dir / "BIG.MEM").string()});
  EXPECT_EQ(list.status, 2);
  EXPECT_EQ(list.out, "");
  EXPECT_EQ(list.err, refused);
  const auto extract = qvpack({"extract", (dir / "BIG.MEM").string(), (dir / "out").string()});
  EXPECT_EQ(extract.status, 2);
  // The same line as for list: extract runs the same checks before it writes, so the claimed sizes
  // cost no disk.
  EXPECT_EQ(extract.err, refused);
  EXPECT_FALSE(fs::exists(dir / "out"));

  // The same directory with members of 16 bytes each, laid out last entry
  // first: sorted by offset, they lie apart and the whole container lists.
  const std::uint32_t data_at = 16 + 32 * 32767;
  std::string apart = header(32767);
  for (unsigned i = 0; i < 32767; ++i) {
    std::snprintf(name, sizeof name, "M%05u", i);
    // Entry 0 lies last, at 1048560 + 16 x 32766 = 1572816, and entry 32766 first, at 1048560.
    // Directory order and offset order are thus exact opposites.
    apart += entry(name, data_at + 16 * (32766 - i), 16);
  }
  apart.resize(data_at + 16 * 32767, 'z');
  write_bytes(dir / "APART.MEM", apart);
  const auto listed = qvpack({"list", (dir / "APART.MEM").string()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto lines = qvtest::lines_of(listed.out);
  // The heading and one line for each of the 32767 members.
  ASSERT_EQ(lines.size(), 32768u);
  // The listing keeps the order of the directory: its last line is the member with the lowest
  // offset.
  EXPECT_EQ(lines.back(), "M32766             1048560         16");

  // Two members sharing one byte stop the extract before anything is written.
  const std::string small = header(2) + entry("A", 80, 4) + entry("B", 83, 4) + "aaabbbb";
  write_bytes(dir / "SMALL.MEM", small);
  const auto two = qvpack({"extract", (dir / "SMALL.MEM").string(), (dir / "out").string()});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.err, "qvpack: " + (dir / "SMALL.MEM").string() +
                         ": entry 0 (A, offset 80, size 4) and entry 1 (B, offset 83, size 4) "
                         "overlap\n");
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(QvpackPack, AMemberPastWhatAContainerHoldsIsOneLine) {
  ScratchDir dir;
  fs::create_directory(dir / "in");
  write_bytes(dir / "in" / "HUGE.BIN", "");
  // 1 << 32 is 4294967296, one more than the largest value a 32-bit size field can hold.
  fs::resize_file(dir / "in" / "HUGE.BIN", std::uintmax_t{1} << 32);  // sparse: no disk used
  const auto r = qvpack({"pack", (dir / "in").string(), "-o", (dir / "OUT.MEM").string()});
  EXPECT_EQ(r.status, 2);
  // The error names the folder, since the limit applies to the members together.
  EXPECT_EQ(r.err,
            "qvpack: " + (dir / "in").string() + ": members do not fit in a 4 GiB container\n");
  EXPECT_FALSE(fs::exists(dir / "OUT.MEM"));
}

// --help and -h print the usage on stdout and succeed; a bad command line
// prints it on stderr and fails.
TEST(ToolUsage, HelpPrintsTheUsageAndSucceeds) {
  for (const char* tool : {QVPACK_PATH, QVSCRIPT_PATH}) {
    for (const char* ask : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(tool) + " " + ask);
      const auto r = run_process({tool, ask});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << r.out;
      EXPECT_EQ(r.err, "");
    }
    // An unknown option gets the same text as a request for help, but on stderr and with status 2,
    // so a script can tell the two apart.
    const auto bad = run_process({tool, "--hlep"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err.rfind("usage: ", 0), 0u) << bad.err;
  }
}

// ---- how the tools end ------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
// A constant and not an #if around the test, so the test that skips itself on it is compiled in
// both builds.
constexpr bool kSanitized = false;
#endif

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Asked again and again while a tool runs, to see whether its temporary has appeared. With the
// error code a folder that cannot be opened counts as having no such name instead of throwing.
bool has_name_starting(const fs::path& dir, const std::string& prefix) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

// A reader of stdout that leaves after one byte, with more than a pipe holds
// still to come: one line and status 2, not a silent end on SIGPIPE.
TEST(ToolEnd, AReaderOfStdoutThatLeavesGivesALineAndStatusTwo) {
  ScratchDir dir;
  fs::create_directory(dir / "in");
  // 2500 listing lines of 38 bytes come to about 95000 bytes, more than the 64 KiB a Linux pipe
  // holds by default, so the tool is still writing when the reader goes.
  for (int i = 0; i < 2500; ++i) write_bytes(dir / "in" / ("M" + std::to_string(i)), "x");
  ASSERT_EQ(qvpack({"pack", (dir / "in").string(), "-o", (dir / "C.MEM").string()}).status, 0);
  std::string code;
  // 30000 lines of 12 bytes give the assembler a 360000-byte source.
  for (int i = 0; i < 30000; ++i) code += "        end\n";
  write_bytes(dir / "long.qvs", code);
  const struct {
    std::vector<std::string> argv;
    const char* line;
  } cases[] = {
      {{QVPACK_PATH, "list", (dir / "C.MEM").string()},
       "qvpack: cannot write the standard output: Broken pipe\n"},
      {{QVSCRIPT_PATH, "asm", (dir / "long.qvs").string()},
       "qvscript: cannot write the standard output: Broken pipe\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    const auto r = qvtest::run_child(c.argv, {.reader_leaves = true});
    EXPECT_EQ(r.status, 2) << r.err;
    // The one byte the reader took before it left.
    EXPECT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.err, c.line);
  }
}

// Started with descriptors 0 to 2 closed, qvpack's files are not among them:
// the listing goes nowhere and succeeds, a container packs as it does with
// them open.
TEST(ToolEnd, ClosedStandardDescriptorsTakeNoFileOfTheTool) {
  ScratchDir dir;
  fs::create_directory(dir / "in");
  write_bytes(dir / "in" / "A.TXT", "alpha");
  ASSERT_EQ(qvpack({"pack", (dir / "in").string(), "-o", (dir / "REF.MEM").string()}).status, 0);
  // An open takes the lowest free descriptor. With 1 or 2 closed, a container could otherwise land
  // there, and the listing or an error line would be written into it.
  for (const std::vector<int>& closed : {std::vector<int>{1}, {2}, {0, 1, 2}}) {
    SCOPED_TRACE(closed.size());
    auto r = qvtest::run_child({QVPACK_PATH, "list", (dir / "REF.MEM").string()},
                               {.closed = closed});
    EXPECT_EQ(r.status, 0) << r.err;
    // Removed before each round, so the comparison cannot be met by the container of the round
    // before. In the first round there is nothing to remove, which is no error.
    fs::remove(dir / "C.MEM");
    r = qvtest::run_child(
        {QVPACK_PATH, "pack", (dir / "in").string(), "-o", (dir / "C.MEM").string()},
        {.closed = closed});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir / "C.MEM"), slurp(dir / "REF.MEM"));
  }
}

// SIGTERM, SIGINT or SIGHUP while a container is packed or extracted: one
// line, 128 + the signal, and neither the container's temporary
// (".OUT.MEM.XXXXXXXX.tmp") nor the folder of the members (".qvpack-XXXXXX")
// is left.
TEST(ToolEnd, ASignalDuringAPackOrAnExtractLeavesNoTemporary) {
  ScratchDir dir;
  fs::create_directory(dir / "in");
  {
    // A member of 160 MiB that takes no room on the disk.
    std::FILE* f = std::fopen((dir / "in" / "BIG.BIN").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The size is what counts: it keeps the tool at work long enough for the temporary to be seen
    // and the signal to arrive.
    ASSERT_EQ(ftruncate(fileno(f), 160 << 20), 0);
    std::fclose(f);
  }
  write_bytes(dir / "in" / "A.TXT", "alpha");
  // The source container is kept out of "out", so that folder can be expected to be completely
  // empty after each case.
  fs::create_directory(dir / "packed");
  ASSERT_EQ(qvpack({"pack", (dir / "in").string(), "-o", (dir / "packed" / "C.MEM").string()})
                .status,
            0);
  fs::create_directory(dir / "out");
  const std::string big = (dir / "packed" / "C.MEM").string();
  const struct {
    const char* what;
    std::vector<std::string> args;
    fs::path folder;
    // The start of the temporary's name; the rest of it differs from run to run.
    const char* temporary;
    int signal;
    const char* line;
  } cases[] = {
      {"pack", {"pack", (dir / "in").string(), "-o", (dir / "out" / "OUT.MEM").string()},
       dir / "out", ".OUT.MEM.", SIGTERM, "qvpack: stopped by SIGTERM\n"},
      {"pack", {"pack", (dir / "in").string(), "-o", (dir / "out" / "OUT.MEM").string()},
       dir / "out", ".OUT.MEM.", SIGINT, "qvpack: stopped by SIGINT\n"},
      {"extract", {"extract", big, (dir / "out").string()}, dir / "out", ".qvpack-", SIGTERM,
       "qvpack: stopped by SIGTERM\n"},
      {"extract", {"extract", big, (dir / "out").string()}, dir / "out", ".qvpack-", SIGHUP,
       "qvpack: stopped by SIGHUP\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.line);
    std::vector<std::string> argv{QVPACK_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The signal is sent once the condition holds, that is when the temporary exists. Sent after a
    // fixed delay it might come before there is anything to clean up.
    const auto r = qvtest::run_child(
        argv, {.signal_when = [&] { return has_name_starting(c.folder, c.temporary); },
               .signal = c.signal});
    // If the tool ended before its temporary was seen, no signal was sent and the checks below
    // would prove nothing.
    ASSERT_TRUE(r.killed) << "the temporary never showed: " << r.err;
    // 143 for SIGTERM, 130 for SIGINT and 129 for SIGHUP, as a shell reports them.
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    EXPECT_EQ(r.err, c.line);
    // Neither the temporary nor a finished file may remain. The next case relies on this too,
    // since a leftover would set off its signal at once.
    EXPECT_EQ(names_in(dir / "out"), std::vector<std::string>{});
  }
}

// Under a memory limit qvpack ends with its line and status 2, leaving no
// temporary: a compressed pack holds each member whole in memory. The
// sanitizers reserve more address space than any such limit.
TEST(ToolEnd, AMemoryLimitEndsAPackWithALineAndNoTemporary) {
  if (kSanitized) GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
  ScratchDir dir;
  fs::create_directory(dir / "in");
  write_bytes(dir / "in" / "BIG.TXT", std::string(96 << 20, 'a'));
  fs::create_directory(dir / "out");
  // The last limit is larger than the 96 MiB member itself, yet the pack as a whole must still run
  // out. Each limit has to end in the same line, wherever the memory gives way.
  for (const std::uint64_t mib : {8, 32, 64, 128}) {
    SCOPED_TRACE(mib);
    const auto r = qvtest::run_child({QVPACK_PATH, "pack", "--compress", (dir / "in").string(),
                                      "-o", (dir / "out" / "C.MEM").string()},
                                     {.memory_limit = mib << 20});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "qvpack: out of memory (a memory limit, ulimit -v, may be too low)\n");
    EXPECT_EQ(names_in(dir / "out"), std::vector<std::string>{});
  }
}

// qvscript compiles through mrbc into a temporary of TMPDIR; a place it
// cannot write, an mrbc that cannot be run or fails, each says what to give.
TEST(ToolEnd, QvscriptsTemporaryAndMrbcFailuresNameWhatToGive) {
  ScratchDir dir;
  fs::create_directory(dir / "scripts");
  write_bytes(dir / "scripts" / "1000.rb", "p 1\n");
  fs::create_directory(dir / "tmp");
  // An mrbc that writes its image and notes where: -g -o OUT SOURCE.
  write_bytes(dir / "mrbc", "#!/bin/sh\necho \"$3\" > \"$(dirname \"$0\")/used\"\nprintf 'RITE' > \"$3\"\n");
  write_bytes(dir / "false-mrbc", "#!/bin/sh\nexit 3\n");
  // With exec the sleep takes the shell's place, so there is one process and not a shell with a
  // child. The five seconds leave time for the signal.
  write_bytes(dir / "slow-mrbc", "#!/bin/sh\nexec sleep 5\n");
  for (const char* script : {"mrbc", "false-mrbc", "slow-mrbc"}) {
    fs::permissions(dir / script, fs::perms::owner_all);
  }
  // Runs qvscript build with a chosen mrbc and TMPDIR. The setup passed in is copied and its env
  // replaced, so a caller can add a signal but no environment of its own.
  const auto build = [&](const std::string& mrbc, const std::string& tmpdir,
                          const qvtest::ChildSetup& extra = {}) {
    qvtest::ChildSetup setup = extra;
    setup.env = {"TMPDIR=" + tmpdir};
    return qvtest::run_child({QVSCRIPT_PATH, "build", (dir / "scripts").string(), "-o",
                              (dir / "QVScript.Dat").string(), "--mrbc", mrbc},
                             setup);
  };
  auto r = build((dir / "mrbc").string(), (dir / "tmp").string());
  EXPECT_EQ(r.status, 0) << r.err;
  // The path must begin with the folder given as TMPDIR, followed by qvscript-, the same prefix
  // the signal case below waits for.
  EXPECT_EQ(slurp(dir / "used").rfind((dir / "tmp" / "qvscript-").string(), 0), 0u)
      << slurp(dir / "used");
  EXPECT_EQ(names_in(dir / "tmp"), std::vector<std::string>{});

  const std::string hint = "the mrbc of the runtime's own mruby: $(cat build/.mruby-dir)/bin/mrbc "
                           "in a checkout";
  const std::string missing = (dir / "no-such-mrbc").string();
  // Three separate causes: an mrbc that does not exist, one that runs and exits with 3, and a
  // TMPDIR that does not exist. The first and last also tell the user which setting to change.
  const struct {
    const char* what;
    std::string mrbc;
    std::string tmpdir;
    std::string line;
  } cases[] = {
      {"no mrbc", missing, (dir / "tmp").string(),
       "qvscript: --mrbc " + missing + ": cannot run it: No such file or directory (give " +
           hint + ")\n"},
      {"mrbc fails", (dir / "false-mrbc").string(), (dir / "tmp").string(),
       "qvscript: 1000.rb: mrbc failed (exit status 3)\n"},
      {"no temporary folder", (dir / "mrbc").string(), (dir / "none").string(),
       "qvscript: cannot create a temporary file in " + (dir / "none").string() +
           ": No such file or directory (set TMPDIR to a folder qvscript can write)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    r = build(c.mrbc, c.tmpdir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.line);
    // A failing mrbc must not leave the temporary behind any more than a successful one does.
    EXPECT_EQ(names_in(dir / "tmp"), std::vector<std::string>{});
  }

  // Stopped while mrbc runs: the temporary goes too.
  r = build((dir / "slow-mrbc").string(), (dir / "tmp").string(),
            {.signal_when = [&] { return has_name_starting(dir / "tmp", "qvscript-"); }});
  ASSERT_TRUE(r.killed) << r.err;
  // The setup names no signal, so this also pins SIGTERM as what run_child sends by default.
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(r.err, "qvscript: stopped by SIGTERM\n");
  EXPECT_EQ(names_in(dir / "tmp"), std::vector<std::string>{});
}

TEST(QvpackBuild, FixtureContainerIsPackedAtBuildTime) {
  const auto r = qvpack({"list", MINIMAL_FIXTURE});
  EXPECT_EQ(r.status, 0) << r.err;
  // The heading is spelled out here, where other tests take it from kListingHeading, so a change
  // to that constant is noticed. One entry puts the only member at 16 + 32 = 48.
  EXPECT_EQ(r.out, "member              offset       size\n"
                   "SCREEN2.INF             48          2\n");
}

}  // namespace
