// String fields: how the layout requests of a text reader break a text into
// the lines a field shows (program lists, two-part lines, line ends).
#include "parts/field_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/data_field.h"

namespace {

// Splits sample texts with field_line and compares the lines it returns with the expected ones.
// Each case carries the request flags, the line width and the room passed on with them. lines_of
// calls field_line repeatedly, each call starting where the last one said the next line begins,
// until the text is used up. The cases therefore check both what a line shows and how much text it
// consumes.
struct LineCase {
  const char* name;
  std::uint16_t flags;
  int width;
  // Under 0x20, a program number starts on a line only if this many columns are left. With width
  // 16, "O00000001 " leaves 6, fewer than 9, so the second number moves down.
  int room;
  const char* text;
  std::vector<std::string> lines;
};

std::vector<std::string> lines_of(const LineCase& c) {
  std::vector<std::string> out;
  const char* p = c.text;
  char body[kFieldTextSize];
  // The checks below do not stop the loop, so the guard ends it after 50 lines if field_line never
  // advances.
  for (int guard = 0; *p != '\0' && guard < 50; ++guard) {
    // Starting next at p makes a call that leaves it unset fail the check that the text moves on.
    const char* next = p;
    const int n = field_line(p, c.width, c.flags, c.room, body, &next);
    EXPECT_LE(n, c.width) << c.name;
    EXPECT_EQ(static_cast<int>(std::string(body).size()), n) << c.name;
    EXPECT_GT(next, p) << c.name;
    out.emplace_back(body);
    p = next;
  }
  return out;
}

using L = std::vector<std::string>;
// Widths count bytes, so a double-byte character takes two columns and is not split. In the
// two-part case, 9 columns of head and 8 of tail get 3 blanks between them to fill 20. Dashes
// replace the text shown but still consume it: five bytes at width 4 give two dashed lines.
const LineCase kCases[] = {
    {"plain cut at the width", 0, 6, 5, "ABCDEFGHIJ", L{"ABCDEF", "GHIJ"}},
    {"line feed ends a line", 0, 10, 5, "AB\nCD\r\nEF", L{"AB", "CD", "EF"}},
    {"0x10 shows the line feed", 0x10, 10, 5, "AB\nCD", L{"AB;", "CD"}},
    {"0x10 without room for it", 0x10, 2, 5, "AB\nCD", L{"AB", "CD"}},
    {"0x08 backslash n", 0x08, 10, 5, "AB\\nCD", L{"AB", "CD"}},
    {"backslash n without 0x08", 0, 10, 5, "AB\\nCD", L{"AB\\nCD"}},
    {"0x08 not inside a double-byte character", 0x08, 10, 5, "\x83\x5cnA\\nB",
     L{"\x83\x5cnA", "B"}},
    {"double-byte character kept whole", 0, 3, 5, "A\x82\xa0\x82\xa0", L{"A\x82\xa0", "\x82\xa0"}},
    {"0x04 drops the rest", 0x04, 4, 5, "ABCDEFG\nXY", L{"ABCD", "XY"}},
    {"0x04 with 0x01 keeps it", 0x05, 4, 5, "ABCDEFG\nXY", L{"ABCD", "EFG", "XY"}},
    {"0x02 program starts a line", 0x02, 20, 5, "O0001 O0002 O0003",
     L{"O0001 ", "O0002 ", "O0003"}},
    {"0x02 not for an O without digits", 0x02, 20, 5, "O0001 ON O0002", L{"O0001 ON ", "O0002"}},
    {"0x20 full line drops its blanks", 0x20, 12, 5, "O0001 O0002 O0003",
     L{"O0001 O0002", "O0003"}},
    {"0x20 full line ends in a blank", 0x20, 6, 5, "AB CD EF", L{"AB CD", "EF"}},
    {"0x20 program that does not fit", 0x20, 14, 5, "O0001 O0002 O0003",
     L{"O0001 O0002", "O0003"}},
    {"0x20 blank after a full line", 0x20, 11, 5, "O0001 O0002 O0003",
     L{"O0001 O0002", "O0003"}},
    {"0x20 room for 8 digits", 0x20, 16, 9, "O00000001 O00000002",
     L{"O00000001", "O00000002"}},
    {"0x20 keeps the rest of 0x04", 0x24, 14, 5, "O0001 O0002 O0003",
     L{"O0001 O0002", "O0003"}},
    {"0x80 narrow lines show dashes", 0x80, 4, 5, "O0001", L{"----", "----"}},
    {"0x80 wide enough", 0x80, 5, 5, "O0001", L{"O0001"}},
    {"0x40 two parts", 0x40, 20, 5, "G00 X10.0 Y20.0 Z5\nG01 F100",
     L{"G00 X10.0   Y20.0 Z5", "--------------------"}},
    {"0x40 blanks inside parentheses", 0x40, 16, 5, "N1 (A B) C D", L{"N1 (A B)     C D"}},
    {"0x40 tail cut to the room", 0x40, 10, 5, "AB CD EFGHIJKL", L{"AB CD EFGH"}},
    {"0x40 head wider than the line", 0x40, 4, 5, "ABCDEF GH IJ", L{"ABCD"}},
    {"0x400 breaks between words", 0x400, 6, 5, "ONE TWO THREE", L{"ONE ", "TWO ", "THREE"}},
    {"too narrow still moves on", 0, 0, 5, "AB", L{"", ""}},
};

TEST(FieldLines, LayoutRequestsBreakTheText) {
  for (const LineCase& c : kCases) {
    EXPECT_EQ(lines_of(c), c.lines) << c.name;
  }
}

}  // namespace
