// yaml_read.cpp - checked scalars and file loading for the host's YAML inputs.
#include "host/yaml_read.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string_view>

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
    std::string got = node.IsScalar() ? "\"" + node.Scalar() + "\""
                      : node.IsNull() ? "nothing"
                      : node.IsMap()  ? "a map"
                                      : "a list";
    throw InputFault(node, what + ": expected " + kind + ", got " + got);
  }
  return v;
}

}  // namespace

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
  YAML::Node root;
  try {
    root = YAML::Load(text);
  } catch (const YAML::Exception& e) {
    throw InputFault(e.mark.is_null() ? 0 : e.mark.line + 1, e.msg);
  }
  if (root.IsNull()) return YAML::Node(YAML::NodeType::Map);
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
  return key.Scalar();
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
