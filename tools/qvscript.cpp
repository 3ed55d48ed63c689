// qvscript.cpp - bytecode assembly text to bytes and back, and the
// "QVScript.Dat" layout.
#include "tools/qvscript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace qvscript {

namespace {

// Turns assembly text into bytecode and back, and packs numbered scripts into one block of bytes
// and reads them again. Assembling takes two passes: the first parses each line and fixes its
// length, so that labels get byte offsets, and the second writes the bytes with those offsets
// filled in. Disassembly walks the bytes with the same opcode table and the inverse size table.
// The script block functions treat a script as plain bytes and know nothing of instructions.
struct Mnemonic {
  const char* name;
  int opcode;
};
// Covers the values 0 to 31, the whole range of the 5 opcode bits in an instruction's first byte.
constexpr Mnemonic kMnemonics[] = {
    {"op0", 0},     {"op1", 1},      {"push", 2},    {"op3", 3},     {"nop", 4},
    {"assign", 5},  {"storei", 6},   {"pushnot", 7}, {"add", 8},     {"sub", 9},
    {"mul", 10},    {"div", 11},     {"or", 12},     {"and", 13},    {"xor", 14},
    {"mod", 15},    {"jump", 16},    {"eq", 17},     {"ne", 18},     {"gt", 19},
    {"lt", 20},     {"ge", 21},      {"le", 22},     {"jz", 23},     {"call", 24},
    {"shr", 25},    {"shl", 26},     {"land", 27},   {"lor", 28},    {"op29", 29},
    {"clear", 30},  {"clear2", 31},
};
constexpr int kCallOpcode = 24;
// The size code fills two bits of the first byte. Index 3 is only a filler, as operands take 0, 1,
// 2 or 4 bytes.
constexpr int kSizeCode[5] = {0, 1, 2, 0, 3};  // bytes -> size code
constexpr int kSizeBytes[4] = {0, 1, 2, 4};

int opcode_of(const std::string& name) {
  for (const Mnemonic& m : kMnemonics) {
    if (name == m.name) return m.opcode;
  }
  return -1;
}

// The "?" is not reached from disassemble, which masks the opcode to 5 bits.
const char* name_of(int opcode) {
  for (const Mnemonic& m : kMnemonics) {
    if (m.opcode == opcode) return m.name;
  }
  return "?";
}

// Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. A number too big for long
// long comes back as its limit, which the callers' range checks then reject.
bool parse_int(const std::string& t, long long* v) {
  // strtoll would leave end on the terminating NUL here, and empty text would pass as 0.
  if (t.empty()) return false;
  char* end = nullptr;
  *v = std::strtoll(t.c_str(), &end, 0);
  return *end == '\0';
}

// An operand before encoding.
struct Operand {
  bool present = false;
  std::uint64_t raw = 0;  // the operand integer
  bool scaled = false;
  std::uint8_t scale = 0;
  std::string label;  // resolved in the second pass
  bool is_signed = false;
};

// Smallest operand size that holds raw. A signed operand must leave the top bit clear, because
// operand_text sign-extends it: 200 takes one byte unsigned but two when signed. The callers cap
// raw at 32 bits (31 when signed), so the final 0 is not reached for them.
int bytes_needed(std::uint64_t raw, bool is_signed) {
  for (int n : {1, 2, 4}) {
    const std::uint64_t limit = is_signed ? (1ull << (8 * n - 1)) : (1ull << (8 * n));
    if (raw < limit) return n;
  }
  return 0;
}

// Parses an operand text: "" on success, else the reason.
std::string parse_operand(const std::string& t, Operand* op) {
  op->present = true;
  if (t[0] == '@') {
    op->label = t.substr(1);
    return "";
  }
  // A variable is a scaled operand with scale byte 0, so "$5" has the value 5 followed by a 0
  // byte.
  if (t[0] == '$' || t[0] == '#') {
    long long v = 0;
    if (!parse_int(t.substr(1), &v) || v < 0 || v > 0xFFFFFFFFll) return "bad variable " + t;
    op->raw = static_cast<std::uint64_t>(v);
    op->scaled = true;
    op->scale = 0;
    return "";
  }
  long long iv = 0;
  // Plain non-negative integers need no scale byte. Negative ones fail this test and go on to the
  // mantissa form below.
  if (parse_int(t, &iv) && iv >= 0) {
    if (iv > 0xFFFFFFFFll) return "value too large " + t;
    op->raw = static_cast<std::uint64_t>(iv);
    return "";
  }
  // A value with a sign or decimals: mantissa and decimal exponent.
  std::string digits = t;
  const bool negative = digits[0] == '-';
  if (negative || digits[0] == '+') digits.erase(0, 1);
  const std::size_t dot = digits.find('.');
  int exponent = 0;
  if (dot != std::string::npos) {
    exponent = static_cast<int>(digits.size() - dot - 1);
    digits.erase(dot, 1);
  }
  long long mantissa = 0;
  // The exponent has only the low four bits of the scale byte, hence the limit of 15 decimals.
  if (digits.empty() || !parse_int(digits, &mantissa) || mantissa < 0 || exponent > 15) {
    return "bad value " + t;
  }
  if (mantissa > 0x7FFFFFFFll) return "value too large " + t;
  op->raw = static_cast<std::uint64_t>(mantissa);
  op->scaled = true;
  op->is_signed = negative;
  // Bit 4 marks a number as opposed to a variable, bit 7 the minus sign, and the low bits count
  // the decimals. "-1.5" gives mantissa 15 and scale 0x91.
  op->scale = static_cast<std::uint8_t>(0x10 | exponent | (negative ? 0x80 : 0));
  return "";
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

// One parsed line.
struct Line {
  int number;
  std::vector<std::uint8_t> raw;  // .byte and statement ends
  int opcode = -1;
  // Holds the size suffix while the line is parsed, then the final operand size in bytes, which
  // encode uses.
  int forced_size = -1;
  long long code = 0;
  Operand operand;
  // Bytes from the start of the code, the same count that labels are given.
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

std::string parse_line(const std::vector<std::string>& w, Line* ln) {
  std::string m = w[0];
  if (m == ".byte") {
    for (std::size_t i = 1; i < w.size(); ++i) {
      long long v = 0;
      if (!parse_int(w[i], &v) || v < 0 || v > 255) return "bad byte " + w[i];
      ln->raw.push_back(static_cast<std::uint8_t>(v));
    }
    ln->length = static_cast<std::uint32_t>(ln->raw.size());
    return "";
  }
  if (m == "end" || m == "end2" || m == "end3") {
    if (w.size() != 1) return m + " takes no operand";
    ln->raw.push_back(m == "end" ? 0x9E : m == "end2" ? 0xDE : 0xDF);
    ln->length = 1;
    return "";
  }
  const std::size_t dot = m.find('.');
  if (dot != std::string::npos) {
    const std::string suffix = m.substr(dot + 1);
    m = m.substr(0, dot);
    if (suffix != "1" && suffix != "2" && suffix != "4") return "bad size ." + suffix;
    ln->forced_size = suffix[0] - '0';
  }
  ln->opcode = opcode_of(m);
  if (ln->opcode < 0) return "unknown mnemonic " + m;
  std::size_t next = 1;
  if (ln->opcode == kCallOpcode) {
    if (w.size() < 2 || !parse_int(w[1], &ln->code) || ln->code < 0 || ln->code > 0xFFFF) {
      return "call needs a function code";
    }
    next = 2;
  }
  if (w.size() > next + 1) return "too many operands";
  if (w.size() == next + 1) {
    const std::string err = parse_operand(w[next], &ln->operand);
    if (!err.empty()) return err;
  }
  int size = 0;
  if (ln->operand.present) {
    // A label's value is unknown in the first pass, so it gets two bytes unless a suffix asks for
    // four. This keeps line lengths fixed before labels are resolved.
    size = ln->operand.label.empty() ? bytes_needed(ln->operand.raw, ln->operand.is_signed) : 2;
    if (ln->forced_size > 0) {
      if (ln->forced_size < size) return "operand does not fit its size";
      size = ln->forced_size;
    }
  }
  ln->forced_size = size;
  // Must agree with what encode writes, or later labels would shift. "call 0x0102 5" counts 4 + 1
  // + 0 = 5 bytes.
  ln->length = (ln->opcode == kCallOpcode ? 4u : 1u) + static_cast<std::uint32_t>(size) +
               (ln->operand.scaled ? 1u : 0u);
  return "";
}

// The value comes in as raw, apart from the line's own operand, because a label is resolved only
// in the second pass.
void encode(const Line& ln, std::uint64_t raw, std::vector<std::uint8_t>* out) {
  if (!ln.raw.empty()) {
    out->insert(out->end(), ln.raw.begin(), ln.raw.end());
    return;
  }
  const int size = ln.forced_size;
  // Bits 0-4 hold the opcode, bits 5-6 the size code, bit 7 the scale flag. "push 300" becomes
  // 0x42 0x2C 0x01; "push -5" becomes 0xA2 0x05 0x90.
  out->push_back(static_cast<std::uint8_t>(ln.opcode | kSizeCode[size] << 5 |
                                           (ln.operand.scaled ? 0x80 : 0)));
  if (ln.opcode == kCallOpcode) {
    out->push_back(0);
    // The function code is stored high byte first, unlike the operand, which is little-endian.
    out->push_back(static_cast<std::uint8_t>(ln.code >> 8));
    out->push_back(static_cast<std::uint8_t>(ln.code));
  }
  for (int i = 0; i < size; ++i) out->push_back(static_cast<std::uint8_t>(raw >> (8 * i)));
  if (ln.operand.scaled) out->push_back(ln.operand.scale);
}

void put16(std::vector<std::uint8_t>* out, std::uint32_t v) {
  out->push_back(static_cast<std::uint8_t>(v));
  out->push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to unsigned before its shift, so that it cannot run into the sign bit
  // of an int. The caller makes sure that four bytes are there.
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
         static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Reads size bytes at p and, when scaled, the scale byte behind them; disassemble has checked that
// they lie within the code.
std::string operand_text(const std::uint8_t* p, int size, bool scaled) {
  std::uint64_t u = 0;
  for (int i = size - 1; i >= 0; --i) u = u << 8 | p[i];
  if (!scaled) return std::to_string(u);
  const std::uint8_t scale = p[size];
  if ((scale & 0x70) == 0 && scale == 0) return "$" + std::to_string(u);
  char buf[64];
  if ((scale & 0x70) == 0) {
    // The assembler has no notation for such a scale, so it is shown behind a semicolon, where
    // assemble ignores it.
    std::snprintf(buf, sizeof buf, "$%llu ; scale 0x%02X", static_cast<unsigned long long>(u), scale);
    return buf;
  }
  const int e = scale & 0x0F;
  long long m = static_cast<long long>(u);
  if ((scale & 0x80) != 0) {
    // Sign-extends from the operand's own width: a one-byte 0xFB is shifted up by 56 bits and
    // back, giving -5.
    const int shift = 64 - size * 8;
    m = static_cast<long long>(u << shift) >> shift;
  }
  std::string digits = std::to_string(m < 0 ? -m : m);
  if (e > 0) {
    // Pads so that a digit stands before the point: 5 with two decimals becomes "005", then
    // "0.05".
    if (digits.size() <= static_cast<std::size_t>(e)) digits.insert(0, e + 1 - digits.size(), '0');
    digits.insert(digits.size() - e, ".");
  }
  // The sign flag negates the stored value, so a stored negative under the flag prints as
  // positive.
  const bool negative = ((scale & 0x80) != 0) != (m < 0);
  return (negative ? "-" : "") + digits;
}

}  // namespace

// An error in the first pass leaves out untouched; one in the second leaves the bytes of the lines
// before it.
bool assemble(const std::string& text, std::vector<std::uint8_t>* out, std::string* error) {
  std::vector<Line> lines;
  std::map<std::string, std::uint32_t> labels;
  std::istringstream in(text);
  std::string raw_line;
  std::uint32_t offset = 0;
  int number = 0;
  while (std::getline(in, raw_line)) {
    ++number;
    const std::size_t semi = raw_line.find(';');
    if (semi != std::string::npos) raw_line.erase(semi);
    std::vector<std::string> w = words_of(raw_line);
    // A line may carry several labels, alone or before an instruction. A label on its own line
    // names the offset of whatever follows.
    while (!w.empty() && w[0].size() > 1 && w[0].back() == ':') {
      const std::string name = w[0].substr(0, w[0].size() - 1);
      // "end" is reserved as a jump target and cannot be defined as a label.
      if (name == "end" || !labels.emplace(name, offset).second) {
        *error = "line " + std::to_string(number) + ": label " + name + " defined twice";
        return false;
      }
      w.erase(w.begin());
    }
    if (w.empty()) continue;
    Line ln;
    ln.number = number;
    const std::string err = parse_line(w, &ln);
    if (!err.empty()) {
      *error = "line " + std::to_string(number) + ": " + err;
      return false;
    }
    ln.offset = offset;
    offset += ln.length;
    lines.push_back(ln);
  }
  out->clear();
  for (const Line& ln : lines) {
    std::uint64_t raw = ln.operand.raw;
    if (!ln.operand.label.empty()) {
      if (ln.operand.label == "end") {
        // The reserved target is stored as 0xFFFF and not as a real offset.
        raw = 0xFFFF;
      } else {
        const auto it = labels.find(ln.operand.label);
        if (it == labels.end()) {
          *error = "line " + std::to_string(ln.number) + ": unknown label " + ln.operand.label;
          return false;
        }
        raw = it->second;
      }
      // With two bytes a label can reach offset 65535 at most; the .4 suffix lifts that limit.
      if (raw >= 1ull << (8 * ln.forced_size)) {
        *error = "line " + std::to_string(ln.number) + ": label beyond the operand size";
        return false;
      }
    }
    encode(ln, raw, out);
  }
  return true;
}

std::string disassemble(const std::vector<std::uint8_t>& code) {
  std::string out;
  std::size_t at = 0;
  char head[32];
  while (at < code.size()) {
    const std::uint8_t b0 = code[at];
    // The offset is written in label form, so assemble reads "12:" at the head of a listing line
    // as a label named 12.
    std::snprintf(head, sizeof head, "%5zu: ", at);
    out += head;
    // Tested before the fields are split, since 0x9E would otherwise decode as opcode 30 with a
    // scale byte.
    if (b0 == 0x9E || b0 == 0xDE || b0 == 0xDF) {
      out += b0 == 0x9E ? "end\n" : b0 == 0xDE ? "end2\n" : "end3\n";
      ++at;
      continue;
    }
    const int opcode = b0 & 0x1F;
    const int size = kSizeBytes[(b0 >> 5) & 3];
    const bool scaled = (b0 & 0x80) != 0;
    const std::size_t operand_at = opcode == kCallOpcode ? 4 : 1;
    const std::size_t length = operand_at + static_cast<std::size_t>(size) + (scaled ? 1 : 0);
    // Compared with the bytes left before any operand is read; at is below the code's size here,
    // so the subtraction cannot wrap.
    if (length > code.size() - at) {
      out += ".byte";
      for (; at < code.size(); ++at) out += " " + std::to_string(code[at]);
      out += " ; truncated instruction\n";
      break;
    }
    out += name_of(opcode);
    if (size > 0) out += "." + std::to_string(size);
    if (opcode == kCallOpcode) {
      std::snprintf(head, sizeof head, " 0x%02X%02X", code[at + 2], code[at + 3]);
      out += head;
    }
    if (size > 0) {
      out += " " + operand_text(&code[at + operand_at], size, scaled);
    } else if (scaled) {
      out += " ; scale byte " + std::to_string(code[at + operand_at]);
    }
    out += "\n";
    at += length;
  }
  return out;
}

// Layout: a 16-bit count, then for each script its 16-bit number, 32-bit data offset, 32-bit
// length and the data itself, little-endian.
std::vector<std::uint8_t> build_member(const std::vector<Entry>& entries) {
  std::vector<std::uint8_t> out;
  put16(&out, static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    put16(&out, e.number);
    // The offset counts from the start of the block. The 8 skips the offset and length fields
    // still to be written: the first script's data lies at 4 + 8 = 12.
    const std::uint32_t data_offset = static_cast<std::uint32_t>(out.size()) + 8;
    put32(&out, data_offset);
    put32(&out, static_cast<std::uint32_t>(e.data.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

// On failure, entries keeps the scripts read before the bad one. Bytes behind the last script are
// not an error.
bool read_member(const std::vector<std::uint8_t>& bytes, std::vector<Entry>* entries,
                 std::string* error) {
  entries->clear();
  if (bytes.size() < 2) {
    *error = "shorter than its count";
    return false;
  }
  const unsigned count = bytes[0] | bytes[1] << 8;
  std::size_t at = 2;
  for (unsigned i = 0; i < count; ++i) {
    // A header takes 2 + 4 + 4 bytes. The range check below keeps at within the block, so the
    // subtraction cannot wrap.
    if (bytes.size() - at < 10) {
      *error = "header " + std::to_string(i) + " past the end";
      return false;
    }
    Entry e;
    e.number = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    const std::uint64_t offset = get32(bytes, at + 2);
    const std::uint64_t length = get32(bytes, at + 6);
    // Both values are held in 64 bits, so their sum cannot wrap round and slip under the size.
    if (offset + length > bytes.size()) {
      *error = "data of script " + std::to_string(e.number) + " past the end";
      return false;
    }
    e.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
    entries->push_back(std::move(e));
    // Headers are not gathered in a table: the next one starts where this script's data ends.
    at = static_cast<std::size_t>(offset + length);
  }
  return true;
}

}  // namespace qvscript
