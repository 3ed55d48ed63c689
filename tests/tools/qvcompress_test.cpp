// Tests of compressed packing: qvpack --compress stores each member in the
// form the runtime reads it, and refuses what the runtime could not read.
#include "tools/qvcompress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "tools/qvcontainer.h"
#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;
using qvtest::ScratchDir;
using qvtest::slurp;
using qvtest::write_bytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packs folders with qvpack --compress as a separate process, then parses the container and
// inflates its members to compare them with the source files. Four stored forms are told apart:
// bytes as they are, a bare zlib stream, a stream after an 8-byte size header, and a bitmap
// reduced to its pixel rows. Refused input must give status 2, one exact error line and no
// container. The bitmap conversion is also called directly, without the tool.
qvtest::ProcessResult qvpack(const std::vector<std::string>& args) {
  std::vector<std::string> argv{QVPACK_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return qvtest::run_process(argv);
}

// Copied with memcpy because the offset need not be aligned for a 32-bit load. The value is in the
// host's byte order, and the caller must make sure that four bytes exist at that offset.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::int16_t i16_at(const Bytes& b, std::size_t at) {
  std::int16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// The zlib stream from byte `from` inflated, expecting exactly size bytes.
std::string inflated(const Bytes& b, std::size_t from, std::size_t size) {
  // One byte of room more than expected: a stream that is one byte too long then comes back longer
  // and fails the caller's comparison, and a still longer one makes uncompress return an error.
  std::string out(size + 1, '\0');
  uLongf made = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &made, b.data() + from,
                       static_cast<uLong>(b.size() - from)),
            Z_OK);
  out.resize(made);
  return out;
}

// The members of a packed container by name.
std::map<std::string, Bytes> members_of(const fs::path& file) {
  const std::string bytes = slurp(file);
  qvcontainer::Container c;
  std::string why;
  EXPECT_TRUE(qvcontainer::parse(Bytes(bytes.begin(), bytes.end()), &c, &why)) << why;
  std::map<std::string, Bytes> out;
  // Of two members with the same name the later one would win.
  for (const auto& m : c.members) out[m.name] = m.data;
  return out;
}

TEST(QvpackCompress, EachMemberIsStoredInTheFormTheRuntimeReads) {
  ScratchDir dir;
  const fs::path in = dir / "in";
  fs::create_directory(in);
  const std::string text = "1\nMAIN 0\n";
  const std::string lang = std::string(3000, 'L') + "\n";
  const std::string plain = "PMC=PMC-0\n";
  const std::string funclist = "0000 text list\n";
  const std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3 x 3
  write_bytes(in / "SCREEN2.INF", text);
  write_bytes(in / "lang.txt", lang);
  write_bytes(in / "ObidA.lst", text);
  write_bytes(in / "QVintenv.dat", plain);
  write_bytes(in / "EDITION.DAT", plain);
  write_bytes(in / "FUNCLIST.DAT", funclist);
  write_bytes(in / "PHOTO.JPG", "\xff\xd8 jpeg");
  write_bytes(in / "logo.bmp", qvtest::bmp_file(3, 3, pixels));

  const fs::path out = dir / "C.MEM";
  const auto r = qvpack({"pack", in.string(), "-o", out.string(), "--compress"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Looking up a name that is absent adds an empty entry, so a missing member fails its comparison
  // instead of throwing.
  std::map<std::string, Bytes> m = members_of(out);

  // Stored as they are.
  EXPECT_EQ(m["QVINTENV.DAT"], Bytes(plain.begin(), plain.end()));
  EXPECT_EQ(m["EDITION.DAT"], Bytes(plain.begin(), plain.end()));
  EXPECT_EQ(m["FUNCLIST.DAT"], Bytes(funclist.begin(), funclist.end()));
  EXPECT_EQ(m["PHOTO.JPG"].size(), 7u);
  // A plain zlib stream.
  EXPECT_EQ(inflated(m["SCREEN2.INF"], 0, text.size()), text);
  // A size header, then the stream.
  for (const char* name : {"LANG.TXT", "OBIDA.LST"}) {
    SCOPED_TRACE(name);
    const Bytes& b = m[name];
    const std::string& want = std::string(name) == "LANG.TXT" ? lang : text;
    EXPECT_EQ(u32_at(b, 0), 0u);
    // The size in the header is that of the inflated text: 3001 for LANG.TXT, 3000 letters and the
    // newline.
    EXPECT_EQ(u32_at(b, 4), want.size());
    EXPECT_EQ(inflated(b, 8, want.size()), want);
  }
  // The bitmap: its plain rows, top first, padded to an even length.
  const Bytes& bmp = m["LOGO.BMP"];
  // The first word is the inflated size with padding: each row of 3 pixels takes 4 bytes, and 3
  // rows make 12. Width and height follow as 16-bit values, and the stream starts at byte 8.
  EXPECT_EQ(u32_at(bmp, 0), 12u);
  EXPECT_EQ(i16_at(bmp, 4), 3);
  EXPECT_EQ(i16_at(bmp, 6), 3);
  // The length is given because the literal holds NUL bytes; without it the string would end after
  // the first three pixels.
  EXPECT_EQ(inflated(bmp, 8, 12), std::string("\1\2\3\0\4\5\6\0\7\x8\x9\0", 12));

  // Without --compress the same folder packs plain.
  const fs::path plain_out = dir / "P.MEM";
  // The option may also stand before the folder, and the container is the same byte for byte.
  ASSERT_EQ(qvpack({"pack", "--compress", in.string(), "-o", (dir / "Q.MEM").string()}).status, 0);
  EXPECT_EQ(slurp(dir / "Q.MEM"), slurp(out));
  ASSERT_EQ(qvpack({"pack", in.string(), "-o", plain_out.string()}).status, 0);
  EXPECT_EQ(members_of(plain_out)["SCREEN2.INF"], Bytes(text.begin(), text.end()));
}

TEST(QvpackCompress, WhatTheRuntimeCannotInflateIsRefusedAndNothingWritten) {
  const std::vector<std::uint8_t> pixels(16, 1);
  // Each bad file breaks one rule. The cut bitmap keeps 1080 bytes: 1078 of headers and palette,
  // and so only 2 of its 16 pixel bytes. BIG.DAT has 0x18001 bytes, 98305, one more than the
  // limit.
  struct {
    const char* file;
    std::string data;
    const char* error;
  } cases[] = {
      {"LOGO.BMP", qvtest::bmp_file(4, 4, pixels, 4),
       "LOGO.BMP: only uncompressed bitmaps of 8 bits a pixel can be stored compressed"},
      {"LOGO.BMP", "not a bitmap", "LOGO.BMP: not a Windows bitmap"},
      {"LOGO.BMP", qvtest::bmp_file(4, 4, pixels).substr(0, 1080),
       "LOGO.BMP: the bitmap's pixel rows are cut short"},
      {"BIG.DAT", std::string(0x18001, 'b'),
       "BIG.DAT: 98305 bytes; a compressed member without a size header holds at most 98304"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ScratchDir dir;
    fs::create_directory(dir / "in");
    write_bytes(dir / "in" / c.file, c.data);
    // 131072 bytes are past the 98304 limit too, but a .TXT member carries its size, so this file
    // must not add an error of its own.
    write_bytes(dir / "in" / "BIG.TXT", std::string(0x20000, 't'));  // has a size header
    const auto r =
        qvpack({"pack", "--compress", (dir / "in").string(), "-o", (dir / "C.MEM").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qvpack: " + std::string(c.error) + "\n");
    EXPECT_FALSE(fs::exists(dir / "C.MEM"));
  }
}

TEST(BitmapConversion, TopDownAndBottomUpFilesGiveTheSameRows) {
  const std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // 5 x 2
  std::string bottom_up = qvtest::bmp_file(5, 2, pixels);
  // The same file stored top-down: negative height, rows in file order.
  std::string top_down = bottom_up;
  const std::int32_t minus_two = -2;
  // Byte 22 is the height field: 14 bytes of file header, then 8 into the info header.
  std::memcpy(top_down.data() + 22, &minus_two, 4);
  // Pixels begin after the file header, the info header and a palette of 256 colours at 4 bytes
  // each.
  const std::size_t offset = 14 + 40 + 1024;
  // Rows in a BMP file are padded to a multiple of 4, so 5 pixels take 8 bytes; the two 8-byte
  // rows change places.
  top_down.replace(offset, 8, bottom_up.substr(offset + 8, 8) + bottom_up.substr(offset, 8));
  for (const std::string& file : {bottom_up, top_down}) {
    int w = 0;
    int h = 0;
    Bytes rows;
    std::string why;
    ASSERT_TRUE(qvcompress::bmp_pixels(Bytes(file.begin(), file.end()), &w, &h, &rows, &why))
        << why;
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 2);
    // The rows come back without padding, 10 bytes for 5 x 2.
    EXPECT_EQ(rows, pixels);
  }
}

}  // namespace
