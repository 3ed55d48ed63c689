// yaml_read.cpp - checked scalars and file loading for the host's YAML inputs.
#include "host/yaml_read.h"

#include <yaml-cpp/depthguard.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

namespace qvsim {
namespace {

constexpr std::size_t kMaxInputSize = 16u << 20;  // machine files and scenarios are small

// Parses a whole scalar as an integer: optional '-', decimal or 0x-hex digits.
bool parse_integer(std::string_view s, std::int64_t min, std::int64_t max, std::int64_t* out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(-(min + 1)) + 1) return false;
    *out = magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
  } else {
    if (magnitude > static_cast<std::uint64_t>(max)) return false;
    *out = static_cast<std::int64_t>(magnitude);
  }
  return *out >= min;
}

std::int64_t read_integer(const YAML::Node& node, const std::string& what, std::int64_t min,
                          std::int64_t max, const char* kind) {
  std::int64_t v = 0;
  if (!node.IsScalar() || !parse_integer(node.Scalar(), min, max, &v)) {
    std::string got = node.IsScalar() ? excerpt(node.Scalar())
                      : node.IsNull() ? "nothing"
                      : node.IsMap()  ? "a map"
                                      : "a list";
    throw InputFault(node, what + ": expected " + kind + ", got " + got);
  }
  return v;
}

// Bytes of the UTF-8 character of two or more bytes at the start of t, a
// printable one (from U+00A0 on); 0 when t starts with anything else.
std::size_t utf8_length(std::string_view t) {
  const auto b = static_cast<unsigned char>(t.empty() ? 0 : t[0]);
  const std::size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 0;
  if (n == 0 || t.size() < n) return 0;
  char32_t c = b & (0xFF >> (n + 1));
  for (std::size_t i = 1; i < n; ++i) {
    const auto k = static_cast<unsigned char>(t[i]);
    if ((k & 0xC0) != 0x80) return 0;
    c = c << 6 | (k & 0x3F);
  }
  const char32_t least = n == 2 ? 0xA0 : n == 3 ? 0x800 : 0x10000;
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  return c >= least && c <= 0x10FFFF && !surrogate ? n : 0;
}

// Flow brackets of a YAML text, quoted texts and comments left out: the line
// of the first '[' or '{' never closed, and the line where brackets first
// nest more than `deep` (0: none).
struct BracketScan {
  int unclosed_line = 0;
  int deep_line = 0;
};

BracketScan scan_brackets(std::string_view text, int deep) {
  BracketScan scan;
  std::vector<int> open;  // lines of the brackets open now
  int line = 1;
  char quote = 0;
  bool comment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      comment = false;
      continue;
    }
    if (comment) continue;
    if (quote != 0) {
      if (c == '\\' && quote == '"') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    const bool word_start = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' ||
                            text[i - 1] == '\n' || text[i - 1] == '[' || text[i - 1] == '{' ||
                            text[i - 1] == ',' || text[i - 1] == ':';
    if (c == '#' && word_start) {
      comment = true;
    } else if ((c == '"' || c == '\'') && word_start) {
      quote = c;
    } else if (c == '[' || c == '{') {
      open.push_back(line);
      if (scan.deep_line == 0 && static_cast<int>(open.size()) > deep) scan.deep_line = line;
    } else if ((c == ']' || c == '}') && !open.empty()) {
      open.pop_back();
    }
  }
  if (!open.empty()) scan.unclosed_line = open.front();
  return scan;
}

// The 1-based line of a mark, 0 for none; a mark past the last line that
// holds text (yaml-cpp's end of the input) names that line.
int error_line(std::string_view text, const YAML::Mark& mark) {
  if (mark.is_null()) return 0;
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string_view::npos) return 1;
  const int last = 1 + static_cast<int>(std::count(text.begin(), text.begin() + end, '\n'));
  return std::min(mark.line + 1, last);
}

// The 1-based line of the "---" that begins the document whose content
// yaml-cpp marks at mark_line (0-based): the last such line at or before it,
// else the mark's own line.
int document_start_line(std::string_view text, int mark_line) {
  int found = 0;
  int line = 1;
  for (std::size_t at = 0; at < text.size() && line <= mark_line + 1; ++line) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view row = text.substr(at, end - at);
    if (row.starts_with("---") && (row.size() == 3 || row[3] == ' ' || row[3] == '\t' ||
                                   row[3] == '\r')) {
      found = line;
    }
    at = end + 1;
  }
  return found > 0 ? found : mark_line + 1;
}

// A message of yaml-cpp on one line: it may quote a character of the text
// as it is, a line feed or another control character too.
std::string one_line(const std::string& message) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : message) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\n') {
      out += "\\n";
    } else if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// yaml-cpp takes a text that begins with a UTF-16 byte-order mark, or holds
// a 0 byte, for UTF-16 or UTF-32 and parses characters the file does not
// hold; such a text is refused before it is parsed.
void check_utf8(std::string_view text) {
  if (text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE")) {
    throw InputFault(1, "not UTF-8 text: it begins with a UTF-16 byte-order mark");
  }
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + nul, '\n'));
    throw InputFault(line, "not UTF-8 text: a 0 byte");
  }
}

}  // namespace

std::string quoted(std::string_view text, std::size_t max_shown) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string_view shown = text.substr(0, max_shown);
  std::string out = "\"";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (const std::size_t n = utf8_length(shown.substr(i)); n > 1) {
      out += shown.substr(i, n);
      i += n - 1;
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (text.size() > max_shown) out += "...";
  return out;
}

std::string excerpt(std::string_view text) { return quoted(text, kExcerptBytes); }

std::string InputError::text() const {
  return line > 0 ? file + ":" + std::to_string(line) + ": " + what : file + ": " + what;
}

InputFault::InputFault(const YAML::Node& where, const std::string& what)
    : std::runtime_error(what), line_(line_of(where)) {}

int line_of(const YAML::Node& node) {
  const YAML::Mark mark = node.Mark();
  return mark.is_null() ? 0 : mark.line + 1;
}

YAML::Node load_map_text(const std::string& text) {
  check_utf8(text);
  std::vector<YAML::Node> documents;
  try {
    documents = YAML::LoadAll(text);
  } catch (const YAML::DeepRecursion& e) {
    // yaml-cpp gives this one no message of its own, and marks where it
    // stopped reading.
    const int deep = scan_brackets(text, e.depth()).deep_line;
    throw InputFault(deep > 0 ? deep : error_line(text, e.mark),
                     "lists and maps nested more than " + std::to_string(e.depth()) + " deep");
  } catch (const YAML::Exception& e) {
    // A bracket never closed is found at the end: name the line that opens it.
    const int open = e.msg.find("flow not found") != std::string::npos
                         ? scan_brackets(text, std::numeric_limits<int>::max()).unclosed_line
                         : 0;
    throw InputFault(open > 0 ? open : error_line(text, e.mark), one_line(e.msg));
  }
  // A second document ("---") would otherwise be read by nothing: a file
  // holds one map of settings.
  if (documents.size() > 1) {
    const YAML::Mark mark = documents[1].Mark();
    throw InputFault(mark.is_null() ? 0 : document_start_line(text, mark.line),
                     "a second YAML document begins here (\"---\"): the file holds one map of "
                     "settings");
  }
  if (documents.empty() || documents[0].IsNull()) return YAML::Node(YAML::NodeType::Map);
  const YAML::Node root = documents[0];
  if (!root.IsMap()) throw InputFault(root, "expected a map of settings at the top level");
  return root;
}

YAML::Node load_map_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputFault(0, "cannot open the file");
  std::string text;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxInputSize) throw InputFault(0, "file too large");
  }
  if (in.bad()) throw InputFault(0, "read error");
  return load_map_text(text);
}

std::uint32_t read_u32(const YAML::Node& node, const std::string& what) {
  return static_cast<std::uint32_t>(
      read_integer(node, what, 0, 0xFFFFFFFFll, "a number from 0 to 4294967295"));
}

std::int64_t read_i64(const YAML::Node& node, const std::string& what) {
  return read_integer(node, what, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max(), "a whole number");
}

std::int32_t read_i32(const YAML::Node& node, const std::string& what) {
  return static_cast<std::int32_t>(
      read_integer(node, what, std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), "a 32-bit whole number"));
}

std::string read_text(const YAML::Node& node, const std::string& what) {
  if (!node.IsScalar()) throw InputFault(node, what + ": expected a text");
  return node.Scalar();
}

std::string key_text(const YAML::Node& key) {
  if (!key.IsScalar()) throw InputFault(key, "a key must be a plain name");
  const std::string& text = key.Scalar();
  const bool plain =
      !text.empty() && text.size() <= kMaxKeyBytes &&
      std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
  if (!plain) {
    throw InputFault(key, "a key must be a plain name of at most " + std::to_string(kMaxKeyBytes) +
                              " printable characters, got " + excerpt(text));
  }
  return text;
}

std::int64_t read_range(const YAML::Node& node, const std::string& what, std::int64_t min,
                        std::int64_t max) {
  const std::int64_t n = read_i64(node, what);
  if (n < min || n > max) {
    throw InputFault(node, what + ": expected " + std::to_string(min) + " to " +
                               std::to_string(max) + ", got " + std::to_string(n));
  }
  return n;
}

bool read_bool(const YAML::Node& node, const std::string& what) {
  const std::string text = node.IsScalar() ? node.Scalar() : "";
  if (text == "true") return true;
  if (text == "false") return false;
  throw InputFault(node, what + ": expected true or false");
}

void check_fields(const YAML::Node& node, const std::string& what,
                  std::initializer_list<const char*> known, const char* example) {
  if (!node.IsMap()) throw InputFault(node, what + ": expected a map, e.g. " + example);
  std::set<std::string> seen;
  for (const auto& entry : node) {
    const std::string key = key_text(entry.first);
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
      throw InputFault(entry.first, what + ": unknown field \"" + key + "\"");
    }
    if (!seen.insert(key).second) {
      throw InputFault(entry.first, what + ": " + key + " is given twice");
    }
  }
}

}  // namespace qvsim
