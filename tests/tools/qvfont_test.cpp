// Tests of qvfont, the BDF to glyph-table converter, run as a process.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/subprocess.h"
#include "test_paths.h"

using qvtest::run_process;
using qvtest::ScratchDir;
using qvtest::slurp;
using qvtest::write_bytes;

namespace {

// Runs the font converter on small BDF fonts written by the tests and reads the byte tables back
// out of the C++ source it generates. Each font argument has the form kind:name:file, and the name
// becomes the prefix of a Glyphs table and a Present bitmap. The bitmaps are compared bit by bit
// with hand-worked cells, while a bad font must end in status 2 with no output file.
qvtest::ProcessResult qvfont(const std::vector<std::string>& args) {
  std::vector<std::string> argv{QVFONT_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv);
}

// The bytes of the table `name` in a generated source.
std::vector<std::uint8_t> table(const std::string& source, const std::string& name) {
  std::vector<std::uint8_t> out;
  // The bracket is part of the search, so a mere mention of the name, or a longer name that begins
  // with it, does not match.
  std::size_t at = source.find(name + "[");
  // An absent table gives an empty vector, which the callers' size checks then report.
  if (at == std::string::npos) return out;
  at = source.find('{', at);
  const std::size_t end = source.find('}', at);
  // Steps from one "0x" to the next up to the closing brace. After the last value find returns
  // npos, which is not below end, and the loop stops.
  for (at = source.find("0x", at); at < end; at = source.find("0x", at + 2)) {
    // Takes exactly two digits after the "0x", so the generated source has to write 6 as 0x06.
    out.push_back(static_cast<std::uint8_t>(std::stoi(source.substr(at + 2, 2), nullptr, 16)));
  }
  return out;
}

// Wraps the glyphs in the smallest header the tests need. Ascent 14 and descent 2 fill a 16-row
// cell with the baseline under row 13, which the expected rows rely on. The count is written as
// given and not checked against chars.
std::string bdf(const std::string& chars, int count) {
  return "STARTFONT 2.1\nFONT test\nSIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 -2\n"
         "STARTPROPERTIES 2\nFONT_ASCENT 14\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS " +
         std::to_string(count) + "\n" + chars + "ENDFONT\n";
}

TEST(Qvfont, PlacesEachBitmapInItsCellByItsBox) {
  ScratchDir dir;
  // 'A': a 3 x 2 bitmap 2 columns in, its bottom row on the baseline (cell
  // row 13); 'B': 2 x 1 on the last row from column 7, its second pixel
  // beyond the cell. 0x2122: a 16 x 16 glyph filling the cell with one pixel
  // at each corner; 0x7F21 is outside JIS X 0208's rows and left out.
  write_bytes(dir / "half.bdf",
              bdf("STARTCHAR A\nENCODING 65\nBBX 3 2 2 0\nBITMAP\nA0\n40\nENDCHAR\n"
                  "STARTCHAR B\nENCODING 66\nBBX 2 1 7 -2\nBITMAP\nC0\nENDCHAR\n",
                  2));
  std::string corners = "8001\n";
  for (int i = 0; i < 14; ++i) corners += "0000\n";
  corners += "8001\n";
  write_bytes(dir / "jis.bdf",
              bdf("STARTCHAR x\nENCODING 8482\nBBX 16 16 0 -2\nBITMAP\n" + corners +
                      "ENDCHAR\nSTARTCHAR y\nENCODING 32545\nBBX 1 1 0 0\n"
                      "BITMAP\n80\nENDCHAR\n",
                  2));
  // The half font has cells of 8 x 16 pixels, the jis font cells of 16 x 16.
  const auto r =
      qvfont({"-o", (dir / "out.cpp").string(), "-i", "font.h", "-n", "ns",
              "half:kT:" + (dir / "half.bdf").string(), "jis:kJ:" + (dir / "jis.bdf").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string src = slurp(dir / "out.cpp");
  EXPECT_NE(src.find("#include \"font.h\""), std::string::npos);
  EXPECT_NE(src.find("namespace ns {"), std::string::npos);

  const std::vector<std::uint8_t> half = table(src, "kTGlyphs");
  ASSERT_EQ(half.size(), 256u * 16u);
  std::vector<std::uint8_t> a(16, 0);
  // The row A0 is 101 in its top three bits; moved 2 columns to the right it becomes 0x28. The row
  // 40 becomes 0x10 in the same way.
  a[12] = 0x28;  // columns 2 and 4
  a[13] = 0x10;  // column 3
  EXPECT_EQ(std::vector<std::uint8_t>(half.begin() + 65 * 16, half.begin() + 66 * 16), a);
  std::vector<std::uint8_t> b(16, 0);
  // C0 moved 7 columns to the right keeps just its first pixel, the lowest bit of the byte.
  b[15] = 0x01;
  EXPECT_EQ(std::vector<std::uint8_t>(half.begin() + 66 * 16, half.begin() + 67 * 16), b);
  const std::vector<std::uint8_t> present = table(src, "kTPresent");
  ASSERT_EQ(present.size(), 32u);
  // One bit for each glyph, lowest bit first: 65 and 66 fall in byte 8 as bits 1 and 2, so 0x02 +
  // 0x04.
  EXPECT_EQ(present[8], 0x06);  // glyphs 65 and 66

  const std::vector<std::uint8_t> jis = table(src, "kJGlyphs");
  ASSERT_EQ(jis.size(), 94u * 94u * 32u);
  const std::size_t g = 1 * 32;  // 0x2122: row 0, cell 1
  // A 16-pixel row takes two bytes, left half first, so the corners lie in bytes 0 and 1 of the
  // first row and 30 and 31 of the last.
  EXPECT_EQ(jis[g], 0x80);
  EXPECT_EQ(jis[g + 1], 0x01);
  EXPECT_EQ(jis[g + 30], 0x80);
  EXPECT_EQ(jis[g + 31], 0x01);
  const std::vector<std::uint8_t> jis_present = table(src, "kJPresent");
  // 94 x 94 cells are 8836 bits, which take 1104.5 bytes, rounded up.
  ASSERT_EQ(jis_present.size(), 1105u);
  EXPECT_EQ(jis_present[0], 0x02);
  // No other bit is set, which shows that 0x7F21 was dropped and not wrapped into some other cell.
  for (std::size_t i = 1; i < jis_present.size(); ++i) ASSERT_EQ(jis_present[i], 0) << i;
}

TEST(Qvfont, BadFontsFailWithoutOutput) {
  // In the first case the box asks for two rows, so ENDCHAR is read where the second should be.
  // Code 300 is past the 256 glyphs of a half table, which leaves the font with nothing to store.
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"bitmap shorter than its box",
       bdf("STARTCHAR A\nENCODING 65\nBBX 8 2 0 0\nBITMAP\nFF\nENDCHAR\n", 1), "bad bitmap row"},
      {"box too large", bdf("STARTCHAR A\nENCODING 65\nBBX 800 2 0 0\nBITMAP\nENDCHAR\n", 1),
       "bad BBX"},
      {"not hexadecimal", bdf("STARTCHAR A\nENCODING 65\nBBX 8 1 0 0\nBITMAP\nZZ\nENDCHAR\n", 1),
       "bad bitmap row"},
      {"cut off", "STARTFONT 2.1\nSTARTCHAR A\nENCODING 65\nBBX 8 1 0 0\nBITMAP\n", "cut short"},
      {"no glyph in range", bdf("STARTCHAR A\nENCODING 300\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n", 1),
       "no glyph"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_bytes(dir / "f.bdf", c.text);
    const auto r =
        qvfont({"-o", (dir / "out.cpp").string(), "half:kT:" + (dir / "f.bdf").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp"));
  }
  // No font at all, then a kind that is neither half nor jis.
  EXPECT_EQ(qvfont({"-o", "x.cpp"}).status, 2);
  EXPECT_EQ(qvfont({"-o", "x.cpp", "wide:kT:f.bdf"}).status, 2);
}

}  // namespace
