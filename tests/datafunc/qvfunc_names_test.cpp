// The names of the QV functions stand in the runtime's sources only in their
// rows and in the files of their bodies: every other caller reaches a row
// by its id or its facts. The check reads the sources of every runtime floor.
#include <gtest/gtest.h>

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

// The string literals of a C++ source, comments and character literals
// skipped.
std::vector<Literal> literals_of(std::string_view s) {
  std::vector<Literal> out;
  int line = 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
    } else if (s.substr(i, 2) == "//") {
      i = s.find('\n', i);
      if (i == std::string_view::npos) break;
      --i;
    } else if (s.substr(i, 2) == "/*") {
      const std::size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      for (std::size_t j = i; j < end; ++j) line += s[j] == '\n' ? 1 : 0;
      i = end + 1;
    } else if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
      if (c == '"') out.push_back({line, std::string(s.substr(i + 1, j - i - 1))});
      i = j;
    }
  }
  return out;
}

// The row a literal names, read as the runtime reads a call text's name
// (qvfunc_name_length): the whole literal, or the name before its first "(",
// "[" or blank. Null for any other text.
const char* row_named_by(const std::string& text, const std::set<std::string>& names) {
  const auto found = names.find(text.substr(0, qvfunc_name_length(text.c_str())));
  return found != names.end() ? found->c_str() : nullptr;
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
std::vector<std::string> stray_names(const Sources& sources, const std::set<std::string>& names,
                                     const std::map<std::string, std::string>& bodies) {
  std::vector<std::string> out;
  for (const auto& [path, text] : sources.text) {
    for (const Literal& literal : literals_of(text)) {
      const char* name = row_named_by(literal.text, names);
      if (name == nullptr) continue;
      const auto body = bodies.find(name);
      if (body != bodies.end() && body->second == path) continue;
      out.push_back(path + ":" + std::to_string(literal.line) + ": \"" + literal.text + "\"");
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
// begins with a name, and a name in its body's file pass; a name or call
// text (plain, in brackets or with blanks) anywhere else is reported with its
// line.
TEST(QvFuncNames, TheScanReportsANameOutsideItsBody) {
  Sources sources;
  sources.text["datafunc/rows.h"] =
      "#define ROWS(X) \\\n  X(alpha, qv_alpha, 1) \\\n"
      "  X(beta, nullptr, 2)\n";
  sources.text["datafunc/alpha.cpp"] =
      "QvResult qv_alpha(void*, int) {\n"
      "  trace(\"alpha\");\n}\n";
  sources.text["parts/beta_bind.cpp"] = "const Binding b[] = {{kQvRow_beta, qv_beta}};\n";
  sources.text["parts/beta.cpp"] =
      "// \"alpha\" in a comment\n"
      "QvResult qv_beta(void*, int) {\n"
      "  trace(\"beta\", \"alphas[%d]\", 'x');\n"
      "  call(\"alpha(1,2)\");\n}\n";
  sources.text["executor/user.cpp"] =
      "/* \"beta\"\n */ const char* k = \"beta\";\n"
      "const char* t = \"rdpmacro[500_0]\";\nconst char* u = \"rdpmc 9 204 1\";\n";
  // Two names without a body: reported wherever they stand.
  const std::set<std::string> names = {"alpha", "beta", "rdpmacro", "rdpmc"};
  const std::map<std::string, std::string> bodies = body_files(sources);
  EXPECT_EQ(bodies, (std::map<std::string, std::string>{{"alpha", "datafunc/alpha.cpp"},
                                                        {"beta", "parts/beta.cpp"}}));
  EXPECT_EQ(stray_names(sources, names, bodies),
            (std::vector<std::string>{"executor/user.cpp:2: \"beta\"",
                                      "executor/user.cpp:3: \"rdpmacro[500_0]\"",
                                      "executor/user.cpp:4: \"rdpmc 9 204 1\"",
                                      "parts/beta.cpp:4: \"alpha(1,2)\""}));
}

// A literal names a row in every form a call text takes: the plain call, the
// bracket form of the traces and the blank-separated form; a longer name or a
// name inside a text is no row's.
TEST(QvFuncNames, ALiteralNamesARowAsACallTextDoes) {
  const std::set<std::string> names = table_names();
  const struct {
    const char* text;
    const char* row;  // null: none
  } cases[] = {
      {"rdpmacro", "rdpmacro"},
      {"rdpmc(9,204,1)", "rdpmc"},
      {"rdpmacro[500_0]", "rdpmacro"},
      {"rdpmc 9 204 1", "rdpmc"},
      {"rdpmc[%d_%d_%d_%ld]", "rdpmc"},
      {"idwrpmcb(1)", "idwrpmcb"},
      {"rdpmcx(1)", nullptr},
      {"x rdpmc(1)", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const char* row = row_named_by(c.text, names);
    EXPECT_STREQ(row, c.row) << c.text;
  }
}

TEST(QvFuncNames, NoRuntimeSourceNamesARowOutsideItsRowAndBody) {
  const Sources sources = read_sources(PROJECT_DIR);
  const std::set<std::string> names = table_names();
  const std::map<std::string, std::string> bodies = body_files(sources);
  // Every row's body is found, so that the scan below allows no file by a
  // body it missed.
  for (const std::string& name : names) EXPECT_TRUE(bodies.contains(name)) << name;
  for (const std::string& fault : stray_names(sources, names, bodies)) ADD_FAILURE() << fault;
  EXPECT_GT(sources.text.size(), 300u);
}

}  // namespace
