// The names of the QV functions stand in the runtime's sources only in their
// rows and in the files of their bodies: every other caller reaches a row
// by its id or its facts, and no caller tells one row from the others by
// comparing its function. The check reads the sources of every runtime floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "datafunc/qvfunc_table.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRuntimeFolders[] = {"base",    "datafunc", "script", "parts",
                                           "loaders", "executor", "tasks"};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A string literal of a source: its line and its text as written.
struct Literal {
  int line;
  std::string text;
};

// A C++ source read apart: its string literals, and its code with comments
// and literals blanked (the lines kept).
struct Scanned {
  std::vector<Literal> literals;
  std::string code;
};

Scanned scan(std::string_view s) {
  Scanned out;
  out.code.assign(s);
  auto blank = [&out](std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to && j < out.code.size(); ++j) {
      if (out.code[j] != '\n') out.code[j] = ' ';
    }
  };
  int line = 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
    } else if (s.substr(i, 2) == "//") {
      const std::size_t end = s.find('\n', i);
      blank(i, end == std::string_view::npos ? s.size() : end);
      if (end == std::string_view::npos) break;
      i = end - 1;
    } else if (s.substr(i, 2) == "/*") {
      const std::size_t end = s.find("*/", i + 2);
      blank(i, end == std::string_view::npos ? s.size() : end + 2);
      if (end == std::string_view::npos) break;
      for (std::size_t j = i; j < end; ++j) line += s[j] == '\n' ? 1 : 0;
      i = end + 1;
    } else if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
      if (c == '"') out.literals.push_back({line, std::string(s.substr(i + 1, j - i - 1))});
      blank(i + 1, j);
      i = j;
    }
  }
  return out;
}

// The words that name a row, each to that row's name: the rows' names and
// the names of their functions.
using RowWords = std::map<std::string, std::string>;

RowWords row_words(const std::set<std::string>& names,
                   const std::map<std::string, std::string>& functions = {}) {
  RowWords out;
  for (const std::string& name : names) out[name] = name;
  for (const auto& [name, function] : functions) {
    if (names.contains(name)) out.emplace(function, name);
  }
  return out;
}

// The row a literal names, read as the runtime reads the two forms of a
// call text: the name of the plain form (qvfunc_name_length: the whole
// literal or the name before its first "("), or the name of the bracket form
// of the traces (before its first "["), being a row's name or its
// function's. Null for any other text.
const char* row_named_by(const std::string& text, const RowWords& words) {
  for (const std::string& name :
       {text.substr(0, qvfunc_name_length(text.c_str())), text.substr(0, text.find('['))}) {
    const auto found = words.find(name);
    if (found != words.end()) return found->second.c_str();
  }
  return nullptr;
}

// The identifiers that follow each occurrence of a pattern in the text.
std::vector<std::string> words_after(std::string_view text, std::string_view pattern) {
  std::vector<std::string> out;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos;
       at = text.find(pattern, at + 1)) {
    std::size_t end = at + pattern.size();
    while (end < text.size() && is_word_char(text[end])) ++end;
    out.emplace_back(text.substr(at + pattern.size(), end - at - pattern.size()));
  }
  return out;
}

struct Sources {
  std::map<std::string, std::string> text;  // by path from the root, "datafunc/x.cpp"
};

Sources read_sources(const fs::path& root) {
  Sources out;
  for (const char* folder : kRuntimeFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      out.text[fs::relative(entry.path(), root).generic_string()] = read_text(entry.path());
    }
  }
  return out;
}

// The function of each row as the sources give it: the row list's second
// column ("X(name, function, ...") and the bindings from above
// ("{kQvRow_name, function}").
std::map<std::string, std::string> row_functions(const Sources& sources) {
  std::map<std::string, std::string> out;
  for (const auto& [path, text] : sources.text) {
    for (std::string_view pattern : {"  X(", "{kQvRow_"}) {
      for (std::size_t at = text.find(pattern); at != std::string::npos;
           at = text.find(pattern, at + 1)) {
        const std::size_t name_at = at + pattern.size();
        const std::size_t comma = text.find(", ", name_at);
        if (comma == std::string::npos) continue;
        std::size_t end = comma + 2;
        while (end < text.size() && is_word_char(text[end])) ++end;
        const std::string function = text.substr(comma + 2, end - comma - 2);
        if (function != "nullptr") out[text.substr(name_at, comma - name_at)] = function;
      }
    }
  }
  return out;
}

// The file of each row's body: the source that defines its function
// ("QvResult function(" at the start of a line).
std::map<std::string, std::string> body_files(const Sources& sources) {
  std::map<std::string, std::string> defined_in;
  for (const auto& [path, text] : sources.text) {
    if (!path.ends_with(".cpp")) continue;
    for (const std::string& function : words_after("\n" + text, "\nQvResult ")) {
      defined_in[function] = path;
    }
  }
  std::map<std::string, std::string> out;
  for (const auto& [name, function] : row_functions(sources)) {
    const auto found = defined_in.find(function);
    if (found != defined_in.end()) out[name] = found->second;
  }
  return out;
}

// Every literal that names a row outside the file of that row's body, as
// "path:line: "text"".
std::vector<std::string> stray_names(const Sources& sources, const RowWords& words,
                                     const std::map<std::string, std::string>& bodies) {
  std::vector<std::string> out;
  for (const auto& [path, text] : sources.text) {
    for (const Literal& literal : scan(text).literals) {
      const char* name = row_named_by(literal.text, words);
      if (name == nullptr) continue;
      const auto body = bodies.find(name);
      if (body != bodies.end() && body->second == path) continue;
      out.push_back(path + ":" + std::to_string(literal.line) + ": \"" + literal.text + "\"");
    }
  }
  return out;
}

// The row whose function an operand of "==" or "!=" at `at` names, reading
// forward (after the operator) or backward (before it): a row's function by
// its name, or qvfunc_row(kQvRow_name)->function. Empty for any other
// operand.
std::string compared_row(const std::string& code, std::size_t at, bool forward,
                         const std::map<std::string, std::string>& functions) {
  constexpr std::string_view kById = "qvfunc_row(kQvRow_";
  std::string word;
  std::size_t i = at;
  if (forward) {
    while (i < code.size() && (code[i] == ' ' || code[i] == '\n' || code[i] == '&')) ++i;
    const std::size_t start = i;
    while (i < code.size() && is_word_char(code[i])) ++i;
    word = code.substr(start, i - start);
    if (word == "qvfunc_row" && code.compare(start, kById.size(), kById) == 0) {
      std::size_t end = start + kById.size();
      while (end < code.size() && is_word_char(code[end])) ++end;
      return code.substr(start + kById.size(), end - start - kById.size());
    }
  } else {
    while (i > 0 && (code[i - 1] == ' ' || code[i - 1] == '\n')) --i;
    const std::size_t end = i;
    while (i > 0 && is_word_char(code[i - 1])) --i;
    word = code.substr(i, end - i);
    constexpr std::string_view kTail = ")->function";
    if (word == "function") {
      const std::size_t by_id = code.rfind(kById, i);
      if (by_id != std::string::npos) {
        std::size_t name_end = by_id + kById.size();
        while (name_end < code.size() && is_word_char(code[name_end])) ++name_end;
        if (code.compare(name_end, kTail.size(), kTail) == 0 && name_end + kTail.size() == end) {
          return code.substr(by_id + kById.size(), name_end - by_id - kById.size());
        }
      }
    }
  }
  const auto found = functions.find(word);
  return found != functions.end() ? found->second : std::string();
}

// Every comparison ("==" or "!=") with a row's function outside the file of
// that row's body, as "path:line: == row": code that tells one row from the
// others by its function instead of by a fact of the row. The function
// stands by its name, as qvfunc_row(kQvRow_name)->function, or in a QvFunc
// variable set from either.
std::vector<std::string> row_comparisons(const Sources& sources,
                                         const std::map<std::string, std::string>& row_functions,
                                         const std::map<std::string, std::string>& bodies) {
  std::map<std::string, std::string> functions;  // function -> row
  for (const auto& [name, function] : row_functions) functions.emplace(function, name);
  std::vector<std::string> out;
  for (const auto& [path, text] : sources.text) {
    const std::string code = scan(text).code;
    // A function variable that holds a row's function is that function.
    std::map<std::string, std::string> held = functions;
    constexpr std::string_view kHeld = "QvFunc ";
    for (std::size_t at = code.find(kHeld); at != std::string::npos;
         at = code.find(kHeld, at + 1)) {
      std::size_t end = at + kHeld.size();
      while (end < code.size() && is_word_char(code[end])) ++end;
      const std::size_t eq = code.find_first_not_of(' ', end);
      if (eq == std::string::npos || code[eq] != '=' || code[eq + 1] == '=') continue;
      const std::string row = compared_row(code, eq + 1, true, functions);
      if (!row.empty()) held[code.substr(at + kHeld.size(), end - at - kHeld.size())] = row;
    }
    for (std::size_t at = 0; at + 1 < code.size(); ++at) {
      const bool op =
          (code[at] == '=' || code[at] == '!') && code[at + 1] == '=' &&
          (at == 0 || std::string_view("=<>!").find(code[at - 1]) == std::string_view::npos);
      if (!op) continue;
      for (const bool forward : {false, true}) {
        const std::string row = compared_row(code, forward ? at + 2 : at, forward, held);
        if (row.empty()) continue;
        const auto body = bodies.find(row);
        if (body != bodies.end() && body->second == path) continue;
        const auto line =
            std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
        out.push_back(path + ":" + std::to_string(line) + ": " + code.substr(at, 2) + " " + row);
      }
    }
  }
  return out;
}

std::set<std::string> table_names() {
  std::set<std::string> out;
  for (const QvFuncRow& row : qvfunc_tbl) out.insert(row.name);
  return out;
}

// The scan itself on a small tree: a name in a comment, a trace that only
// begins with a name, and a name or a comparison in its body's file pass; a
// name, a function's name or a call text (plain, in brackets or with blanks)
// anywhere else is reported with its line, and so is a comparison with a
// row's function, by its name, by the row's id or through a variable.
TEST(QvFuncNames, TheScanReportsANameOutsideItsBody) {
  Sources sources;
  sources.text["datafunc/rows.h"] =
      "#define ROWS(X) \\\n  X(alpha, qv_alpha, 1) \\\n"
      "  X(beta, nullptr, 2)\n";
  sources.text["datafunc/alpha.cpp"] =
      "QvResult qv_alpha(void*, int) {\n"
      "  trace(\"alpha\");\n  if (f == qv_alpha) {}\n}\n";
  sources.text["parts/beta_bind.cpp"] = "const Binding b[] = {{kQvRow_beta, qv_beta}};\n";
  sources.text["parts/beta.cpp"] =
      "// \"alpha\" in a comment\n"
      "QvResult qv_beta(void*, int) {\n"
      "  trace(\"beta\", \"alphas[%d]\", 'x');\n"
      "  call(\"alpha(1,2)\");\n  if (f != qv_alpha) {}\n}\n";
  sources.text["executor/user.cpp"] =
      "/* \"beta\"\n */ const char* k = \"beta\";\n"
      "const char* t = \"rdpmacro[500_0]\";\nconst char* u = \"rdpmc 9 204 1\";\n"
      "if (f == qv_alpha) {}\n"
      "if (qv_beta != g && h == qvfunc_row(kQvRow_alpha)->function) {}\n"
      "if (qvfunc_row(kQvRow_beta)->function != g) {}\n"
      "f = qv_alpha; x <= qv_alpha; y >= 1; z = qvfunc_row(kQvRow_alpha)->function;\n"
      "n = strcmp(name, \"qv_alpha\"); // f == qv_alpha\n"
      "const QvFunc held = qvfunc_row(kQvRow_beta)->function;\nif (held != f) {}\n";
  // Two names without a body: reported wherever they stand.
  const std::set<std::string> names = {"alpha", "beta", "rdpmacro", "rdpmc"};
  const std::map<std::string, std::string> bodies = body_files(sources);
  EXPECT_EQ(bodies, (std::map<std::string, std::string>{{"alpha", "datafunc/alpha.cpp"},
                                                        {"beta", "parts/beta.cpp"}}));
  const std::map<std::string, std::string> functions = row_functions(sources);
  EXPECT_EQ(stray_names(sources, row_words(names, functions), bodies),
            (std::vector<std::string>{"executor/user.cpp:2: \"beta\"",
                                      "executor/user.cpp:3: \"rdpmacro[500_0]\"",
                                      "executor/user.cpp:9: \"qv_alpha\"",
                                      "parts/beta.cpp:4: \"alpha(1,2)\""}));
  EXPECT_EQ(row_comparisons(sources, functions, bodies),
            (std::vector<std::string>{"executor/user.cpp:5: == alpha",
                                      "executor/user.cpp:6: != beta",
                                      "executor/user.cpp:6: == alpha",
                                      "executor/user.cpp:7: != beta",
                                      "executor/user.cpp:11: != beta",
                                      "parts/beta.cpp:5: != alpha"}));
}

// A literal names a row in both forms a call text takes: the plain call and
// the bracket form of the traces; a name followed by a blank, a longer name
// or a name inside a text is no row's, as the runtime reads none of them as
// one.
TEST(QvFuncNames, ALiteralNamesARowAsACallTextDoes) {
  const RowWords words = row_words(table_names(), {{"rdpmc", "qv_rdpmc"}});
  const struct {
    const char* text;
    const char* row;  // null: none
  } cases[] = {
      {"rdpmacro", "rdpmacro"},
      {"rdpmc(9,204,1)", "rdpmc"},
      {"rdpmacro[500_0]", "rdpmacro"},
      {"rdpmc 9 204 1", nullptr},
      {"rdpmc (9,204,1)", nullptr},
      {"rdpmc[%d_%d_%d_%ld]", "rdpmc"},
      {"idwrpmcb(1)", "idwrpmcb"},
      {"qv_rdpmc", "rdpmc"},
      {"qv_rdpmc[%d]", "rdpmc"},
      {"rdpmcx(1)", nullptr},
      {"x rdpmc(1)", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const char* row = row_named_by(c.text, words);
    EXPECT_STREQ(row, c.row) << c.text;
  }
}

TEST(QvFuncNames, NoRuntimeSourceNamesARowOutsideItsRowAndBody) {
  const Sources sources = read_sources(PROJECT_DIR);
  const std::set<std::string> names = table_names();
  const std::map<std::string, std::string> bodies = body_files(sources);
  const std::map<std::string, std::string> functions = row_functions(sources);
  // Every row's body is found, so that the scan below allows no file by a
  // body it missed.
  for (const std::string& name : names) EXPECT_TRUE(bodies.contains(name)) << name;
  for (const std::string& fault : stray_names(sources, row_words(names, functions), bodies)) {
    ADD_FAILURE() << fault;
  }
  EXPECT_GT(sources.text.size(), 300u);
}

// A caller tells a row from the others by a fact of the row, never by
// comparing a field's or a link's function with that row's.
TEST(QvFuncNames, NoRuntimeSourceComparesARowsFunctionOutsideItsBody) {
  const Sources sources = read_sources(PROJECT_DIR);
  const std::set<std::string> names = table_names();
  // The functions of the table's rows (other X lists of the runtime left out).
  std::map<std::string, std::string> functions = row_functions(sources);
  std::erase_if(functions, [&names](const auto& row) { return !names.contains(row.first); });
  const std::map<std::string, std::string> bodies = body_files(sources);
  for (const std::string& fault : row_comparisons(sources, functions, bodies)) {
    ADD_FAILURE() << fault;
  }
  EXPECT_GT(functions.size(), 170u);
}

}  // namespace
