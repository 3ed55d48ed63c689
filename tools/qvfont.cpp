// qvfont - turns BDF bitmap fonts into C++ glyph tables compiled into the platform.
//
//   qvfont -o OUT.cpp [-i HEADER] [-n NAMESPACE] KIND:NAME:FONT.bdf ...
//
// KIND half: a single-byte font of 8 x 16 cells, glyphs indexed by the byte
//            (encodings 0..255); defines NAMEGlyphs[256 * 16] and NAMEPresent[32].
// KIND jis:  a JIS X 0208 font of 16 x 16 cells, glyphs indexed by
//            (row - 0x21) * 94 + (cell - 0x21) for encodings 0x2121..0x7E7E;
//            defines NAMEGlyphs[8836 * 32] and NAMEPresent[1105].
// A glyph is its cell's rows from the top, 1 or 2 bytes a row, bit 7 of the
// first byte the leftmost pixel; the glyph's bitmap is placed in the cell by
// its BBX against the font's ascent, and what falls outside the cell is cut.
// NAMEPresent has bit (i % 8) of byte i / 8 set when glyph i exists. The
// output includes HEADER (declaring the tables) and is written only when every
// font was read. Exit status: 0 done, 2 any error (one line on stderr).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/host_files.h"
#include "tools/host_process.h"

namespace {

constexpr int kExitError = 2;
constexpr std::size_t kMaxLine = 4096;
constexpr int kMaxGlyphSide = 64;
constexpr int kCellHeight = 16;
constexpr int kJisSide = 94;

struct FontKind {
  int cell_width;  // 8 or 16 pixels
  int glyphs;      // slots in the table
};
constexpr FontKind kHalf{8, 256};
constexpr FontKind kJis{16, kJisSide* kJisSide};

struct FontSpec {
  std::string kind;
  std::string name;
  std::string path;
};

struct Table {
  FontKind kind;
  std::string name;
  std::string source;
  std::vector<std::uint8_t> rows;     // glyphs x 16 rows x row bytes
  std::vector<std::uint8_t> present;  // one bit a glyph
  int count = 0;                      // glyphs found
};

class Fault {
 public:
  explicit Fault(std::string what) : what_(std::move(what)) {}
  const std::string& what() const { return what_; }

 private:
  std::string what_;
};

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool to_int(std::string_view w, long lo, long hi, long* out) {
  if (w.empty() || w.size() > 12) return false;
  std::string s(w);
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one BDF font into a table of the given kind.
class BdfReader {
 public:
  BdfReader(const std::string& path, Table* table) : path_(path), table_(table) {}

  void read() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw Fault(path_ + ": cannot open");
    in_ = &in;
    std::string line;
    bool started = false;
    while (next(&line)) {
      const auto w = words(line);
      if (w.empty()) continue;
      if (w[0] == "STARTFONT") {
        started = true;
      } else if (w[0] == "FONTBOUNDINGBOX") {
        long v[4];
        if (w.size() != 5 || !number(w[1], 1, kMaxGlyphSide, &v[0]) ||
            !number(w[2], 1, kMaxGlyphSide, &v[1]) ||
            !number(w[3], -kMaxGlyphSide, kMaxGlyphSide, &v[2]) ||
            !number(w[4], -kMaxGlyphSide, kMaxGlyphSide, &v[3])) {
          fail("bad FONTBOUNDINGBOX");
        }
        if (!have_ascent_) ascent_ = static_cast<int>(v[1] + v[3]);
      } else if (w[0] == "FONT_ASCENT") {
        long v;
        if (w.size() != 2 || !number(w[1], -kMaxGlyphSide, kMaxGlyphSide, &v)) {
          fail("bad FONT_ASCENT");
        }
        ascent_ = static_cast<int>(v);
        have_ascent_ = true;
      } else if (w[0] == "STARTCHAR") {
        if (!started) fail("STARTCHAR before STARTFONT");
        read_char();
      } else if (w[0] == "ENDFONT") {
        return;
      }
    }
    fail("no ENDFONT");
  }

 private:
  bool next(std::string* line) {
    if (!std::getline(*in_, *line)) return false;
    ++line_no_;
    if (line->size() > kMaxLine) fail("line too long");
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw Fault(path_ + ":" + std::to_string(line_no_) + ": " + what);
  }

  bool number(std::string_view w, long lo, long hi, long* out) const {
    return to_int(w, lo, hi, out);
  }

  void read_char() {
    long encoding = -1;
    long bbx[4] = {0, 0, 0, 0};
    bool have_bbx = false;
    std::string line;
    while (next(&line)) {
      const auto w = words(line);
      if (w.empty()) continue;
      if (w[0] == "ENCODING") {
        // "ENCODING -1 n" marks a glyph outside the font's encoding: skipped.
        if (w.size() < 2 || !number(w[1], -1, 0x7FFFFFFF, &encoding)) fail("bad ENCODING");
      } else if (w[0] == "BBX") {
        if (w.size() != 5 || !number(w[1], 0, kMaxGlyphSide, &bbx[0]) ||
            !number(w[2], 0, kMaxGlyphSide, &bbx[1]) ||
            !number(w[3], -kMaxGlyphSide, kMaxGlyphSide, &bbx[2]) ||
            !number(w[4], -kMaxGlyphSide, kMaxGlyphSide, &bbx[3])) {
          fail("bad BBX");
        }
        have_bbx = true;
      } else if (w[0] == "BITMAP") {
        if (!have_bbx) fail("BITMAP without BBX");
        read_bitmap(slot(encoding), bbx);
        return;
      } else if (w[0] == "ENDCHAR") {
        return;  // a glyph without a bitmap draws nothing
      }
    }
    fail("glyph without ENDCHAR");
  }

  // Slot of an encoding in the table, -1 when the table has none for it.
  int slot(long encoding) const {
    if (table_->kind.glyphs == kHalf.glyphs) {
      return encoding >= 0 && encoding < 256 ? static_cast<int>(encoding) : -1;
    }
    const long row = encoding >> 8;
    const long cell = encoding & 0xFF;
    if (encoding < 0 || row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return -1;
    return static_cast<int>((row - 0x21) * kJisSide + (cell - 0x21));
  }

  void read_bitmap(int index, const long bbx[4]) {
    const int w = static_cast<int>(bbx[0]);
    const int h = static_cast<int>(bbx[1]);
    const int xoff = static_cast<int>(bbx[2]);
    const int yoff = static_cast<int>(bbx[3]);
    const int row_bytes = table_->kind.cell_width / 8;
    // Cell row of the bitmap's top row: the baseline lies `ascent` rows below
    // the cell's top, and the bitmap's bottom row sits yoff rows above it.
    const int top = ascent_ - (yoff + h);
    std::string line;
    for (int r = 0; r < h; ++r) {
      if (!next(&line)) fail("bitmap cut short");
      const auto w0 = words(line);
      if (w0.size() != 1 || static_cast<int>(w0[0].size()) < (w + 7) / 8 * 2) {
        fail("bad bitmap row");
      }
      const std::string_view hex = w0[0];
      for (int c = 0; c < w; ++c) {
        const int d = hex_digit(hex[static_cast<std::size_t>(c / 4)]);
        if (d < 0) fail("bad bitmap row");
        if (((d >> (3 - c % 4)) & 1) == 0) continue;
        const int x = xoff + c;
        const int y = top + r;
        if (index < 0 || x < 0 || x >= table_->kind.cell_width || y < 0 || y >= kCellHeight) {
          continue;
        }
        const std::size_t at = (static_cast<std::size_t>(index) * kCellHeight + y) * row_bytes +
                               static_cast<std::size_t>(x / 8);
        table_->rows[at] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    if (!next(&line) || words(line).empty() || words(line)[0] != "ENDCHAR") {
      fail("bitmap longer than its BBX");
    }
    if (index >= 0) {
      std::uint8_t& bit = table_->present[static_cast<std::size_t>(index / 8)];
      if ((bit & (1u << (index % 8))) == 0) ++table_->count;
      bit = static_cast<std::uint8_t>(bit | (1u << (index % 8)));
    }
  }

  std::string path_;
  Table* table_;
  std::istream* in_ = nullptr;
  int line_no_ = 0;
  int ascent_ = kCellHeight;
  bool have_ascent_ = false;
};

void write_bytes(std::ostream& out, const std::vector<std::uint8_t>& bytes, std::size_t per_line) {
  static const char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << "0x" << kHex[bytes[i] >> 4] << kHex[bytes[i] & 15] << ',';
    out << ((i + 1) % per_line == 0 || i + 1 == bytes.size() ? '\n' : ' ');
  }
}

std::string render(const std::vector<Table>& tables, const std::string& header,
                   const std::string& ns) {
  std::ostringstream out;
  out << "// Generated by qvfont; do not edit. Glyphs from:\n";
  for (const Table& t : tables) {
    out << "//   " << t.name << ": " << t.source << " (" << t.count << " glyphs)\n";
  }
  out << "#include <cstdint>\n\n";
  if (!header.empty()) out << "#include \"" << header << "\"\n\n";
  if (!ns.empty()) out << "namespace " << ns << " {\n\n";
  for (const Table& t : tables) {
    const std::size_t glyph_bytes = static_cast<std::size_t>(t.kind.cell_width / 8 * kCellHeight);
    out << "extern const std::uint8_t " << t.name << "Glyphs[" << t.rows.size() << "] = {\n";
    write_bytes(out, t.rows, glyph_bytes);
    out << "};\n\n";
    out << "extern const std::uint8_t " << t.name << "Present[" << t.present.size() << "] = {\n";
    write_bytes(out, t.present, 16);
    out << "};\n\n";
  }
  if (!ns.empty()) out << "}  // namespace " << ns << "\n";
  return out.str();
}

bool parse_spec(const std::string& arg, FontSpec* spec) {
  const std::size_t a = arg.find(':');
  if (a == std::string::npos) return false;
  const std::size_t b = arg.find(':', a + 1);
  if (b == std::string::npos) return false;
  spec->kind = arg.substr(0, a);
  spec->name = arg.substr(a + 1, b - a - 1);
  spec->path = arg.substr(b + 1);
  if (spec->kind != "half" && spec->kind != "jis") return false;
  if (spec->name.empty() || spec->path.empty()) return false;
  for (char c : spec->name) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

int usage() {
  std::fputs(
      "usage: qvfont -o OUT.cpp [-i HEADER] [-n NAMESPACE] KIND:NAME:FONT.bdf ...\n"
      "KIND half: 8 x 16 glyphs by byte; jis: 16 x 16 glyphs of JIS X 0208.\n",
      stderr);
  return kExitError;
}

int error(const std::string& text) {
  std::fprintf(stderr, "qvfont: %s\n", text.c_str());
  return kExitError;
}

}  // namespace

int main(int argc, char** argv) {
  qvfile::start_program("qvfont", kExitError);
  std::string out_path;
  std::string header;
  std::string ns;
  std::vector<FontSpec> specs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" || arg == "-i" || arg == "-n") {
      if (i + 1 >= argc) return usage();
      (arg == "-o" ? out_path : arg == "-i" ? header : ns) = argv[++i];
    } else {
      FontSpec spec;
      if (!parse_spec(arg, &spec)) return error("bad font argument \"" + arg + "\"");
      specs.push_back(spec);
    }
  }
  if (out_path.empty() || specs.empty()) return usage();

  std::vector<Table> tables;
  for (const FontSpec& spec : specs) {
    Table t{spec.kind == "half" ? kHalf : kJis, spec.name, spec.path, {}, {}, 0};
    t.rows.assign(static_cast<std::size_t>(t.kind.glyphs) * kCellHeight * (t.kind.cell_width / 8),
                  0);
    t.present.assign(static_cast<std::size_t>((t.kind.glyphs + 7) / 8), 0);
    try {
      BdfReader(spec.path, &t).read();
    } catch (const Fault& f) {
      return error(f.what());
    }
    if (t.count == 0) return error(spec.path + ": no glyph in the table's range");
    t.source = std::filesystem::path(spec.path).filename().string();
    tables.push_back(std::move(t));
  }

  const std::string text = render(tables, header, ns);
  // Written to a temporary renamed into place: a failed write leaves no
  // temporary and the old output as it was.
  std::string why;
  if (!qvfile::write_file(out_path, text.data(), text.size(), &why)) return error(why);
  return 0;
}
