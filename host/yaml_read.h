// yaml_read.h - bounded reading of the host's YAML inputs (machine files and
// scenarios): every problem becomes one "file:line: what" error.
#ifndef QV_HOST_YAML_READ_H
#define QV_HOST_YAML_READ_H

#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qvsim {

// A text in double quotes for errors, describe() and *found: quotes and
// backslashes escaped, a line break as \n, printable UTF-8 characters as they
// are, other control bytes and bytes from 0x7F on as \xHH; a text longer than
// max_shown bytes is cut there and followed by "...".
std::string quoted(std::string_view text, std::size_t max_shown = std::string_view::npos);
// A value of an input as an error shows it: quoted, at most kExcerptBytes of it.
constexpr std::size_t kExcerptBytes = 40;
// The most of a text a failed step shows.
constexpr std::size_t kShownBytes = 80;
std::string excerpt(std::string_view text);

// A problem in an input file, reported as "file:line: what" (line 0: none known).
struct InputError {
  std::string file;
  int line = 0;
  std::string what;
  std::string text() const;
};

// Thrown by the readers below and by step and key parsers; the loaders turn it
// into an InputError naming the file.
class InputFault : public std::runtime_error {
 public:
  InputFault(const YAML::Node& where, const std::string& what);
  InputFault(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// 1-based line of a node, 0 when it has none (a node made up by yaml-cpp).
int line_of(const YAML::Node& node);

// Loads a YAML file; the top level must be a map (an empty file is an empty
// map). Throws InputFault on a syntax error or another top level.
YAML::Node load_map_file(const std::string& path);
YAML::Node load_map_text(const std::string& text);

// Scalars, checked: decimal or 0x-hex integers within the type's range, texts.
std::uint32_t read_u32(const YAML::Node& node, const std::string& what);
std::int64_t read_i64(const YAML::Node& node, const std::string& what);
std::int32_t read_i32(const YAML::Node& node, const std::string& what);
std::string read_text(const YAML::Node& node, const std::string& what);

// The key of a map entry as a text: a plain scalar of at most kMaxKeyBytes
// printable ASCII characters.
constexpr std::size_t kMaxKeyBytes = 40;
std::string key_text(const YAML::Node& key);

// An integer from min to max; the fault says "what: expected MIN to MAX, got N".
std::int64_t read_range(const YAML::Node& node, const std::string& what, std::int64_t min,
                        std::int64_t max);
// true or false.
bool read_bool(const YAML::Node& node, const std::string& what);

// Checks that node is a map whose keys are all among `known`, each once;
// `what` names it in faults, `example` shows the form when it is no map.
void check_fields(const YAML::Node& node, const std::string& what,
                  std::initializer_list<const char*> known, const char* example);

// Calls read(value); a fault about an empty value is moved to its key's line
// (yaml-cpp marks an empty value where the next token starts).
template <typename Read>
auto read_entry(const YAML::Node& key, const YAML::Node& value, Read&& read) {
  try {
    return read(value);
  } catch (const InputFault& f) {
    if (!value.IsNull()) throw;
    throw InputFault(key, f.what());
  }
}

// Loads a document with load() and reads it with read(node); any fault becomes
// *error naming the file. False when the input is bad.
template <typename Load, typename Read>
bool read_guarded(const std::string& name, InputError* error, Load&& load, Read&& read) {
  try {
    read(load());
    return true;
  } catch (const InputFault& f) {
    *error = {name, f.line(), f.what()};
  } catch (const YAML::Exception& e) {
    *error = {name, e.mark.is_null() ? 0 : e.mark.line + 1, e.msg};
  }
  return false;
}

}  // namespace qvsim

#endif
