// doc_links_test.cpp - every relative link of README.md and of the documents
// in docs/ leads to a file that exists and, when it names a heading
// ("file.md#heading" or "#heading"), to a heading of that file, by the
// anchors GitHub makes of headings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// The anchor GitHub gives a heading's text: lower case, every character but
// letters, digits, blanks, "-" and "_" dropped (code marks, quotes, dots,
// brackets...), blanks turned into "-". Bytes of multi-byte characters stay.
std::string heading_anchor(const std::string& heading) {
  std::string out;
  for (const char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || std::isalnum(u) != 0 || c == '-' || c == '_') {
      out += static_cast<char>(u < 0x80 ? std::tolower(u) : u);
    } else if (c == ' ') {
      out += '-';
    }
  }
  return out;
}

// A line that opens or closes a fenced block.
bool fence_line(const std::string& line) {
  const std::size_t at = line.find_first_not_of(' ');
  return at != std::string::npos && (line.compare(at, 3, "```") == 0 || line.compare(at, 3, "~~~") == 0);
}

// The anchors of a document's headings ("# ..." to "###### ..." outside
// fenced blocks); a repeated anchor gets "-1", "-2", ... as on GitHub.
std::set<std::string> document_anchors(const std::string& text) {
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  std::istringstream in(text);
  bool fenced = false;
  for (std::string line; std::getline(in, line);) {
    if (fence_line(line)) fenced = !fenced;
    if (fenced || line.empty() || line[0] != '#') continue;
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes == std::string::npos || hashes > 6 || line[hashes] != ' ') continue;
    std::string title = line.substr(hashes + 1);
    while (!title.empty() && (title.back() == ' ' || title.back() == '\r')) title.pop_back();
    const std::string base = heading_anchor(title);
    const int n = seen[base]++;
    anchors.insert(n == 0 ? base : base + "-" + std::to_string(n));
  }
  return anchors;
}

struct Link {
  int line;
  std::string target;
};

// The targets of the inline links "[text](target)" of a document, outside
// fenced blocks and code spans.
std::vector<Link> document_links(const std::string& text) {
  std::vector<Link> links;
  std::istringstream in(text);
  bool fenced = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (fence_line(line)) {
      fenced = !fenced;
      continue;
    }
    if (fenced) continue;
    bool code = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '`') code = !code;
      if (code || line[i] != ']' || i + 1 >= line.size() || line[i + 1] != '(') continue;
      const std::size_t close = line.find(')', i + 2);
      if (close == std::string::npos) continue;
      std::string target = line.substr(i + 2, close - i - 2);
      // A title after the address ("file.md "title"") is not part of it.
      if (const std::size_t blank = target.find(' '); blank != std::string::npos) target.resize(blank);
      links.push_back({number, target});
      i = close;
    }
  }
  return links;
}

bool outside_link(const std::string& target) {
  const std::size_t colon = target.find(':');
  const std::size_t slash = target.find('/');
  return colon != std::string::npos && (slash == std::string::npos || colon < slash);
}

// What is wrong with the relative links of the document at path, one line a
// fault ("README.md:12: docs/x.md#y: no heading y").
std::vector<std::string> broken_links(const fs::path& path, const fs::path& root) {
  std::vector<std::string> faults;
  const std::string text = qvtest::slurp(path);
  const std::string shown = fs::relative(path, root).generic_string();
  for (const Link& link : document_links(text)) {
    if (link.target.empty() || outside_link(link.target)) continue;
    const std::size_t hash = link.target.find('#');
    const std::string file = link.target.substr(0, hash);
    const fs::path resolved = file.empty() ? path : path.parent_path() / file;
    const std::string where = shown + ":" + std::to_string(link.line) + ": " + link.target + ": ";
    if (!fs::exists(resolved)) {
      faults.push_back(where + "no file " + resolved.lexically_normal().generic_string());
      continue;
    }
    if (hash == std::string::npos) continue;
    const std::string anchor = link.target.substr(hash + 1);
    if (fs::is_directory(resolved) ||
        document_anchors(qvtest::slurp(resolved)).count(anchor) == 0) {
      faults.push_back(where + "no heading \"" + anchor + "\"");
    }
  }
  return faults;
}

// README.md and every document of docs/.
std::vector<fs::path> project_documents(const fs::path& root) {
  std::vector<fs::path> docs = {root / "README.md"};
  for (const auto& entry : fs::directory_iterator(root / "docs")) {
    if (entry.path().extension() == ".md") docs.push_back(entry.path());
  }
  std::sort(docs.begin(), docs.end());
  return docs;
}

TEST(DocLinks, AnchorsAreThoseGitHubMakes) {
  const std::set<std::string> anchors = document_anchors(
      "# The demo\n## What scripts get\n### 3.6 Call texts\n## `qvscript` and \"QVDEBUG.TXT\"\n"
      "## What scripts get\n```\n# not a heading\n```\n#not a heading either\n");
  EXPECT_EQ(anchors, (std::set<std::string>{"the-demo", "what-scripts-get", "36-call-texts",
                                            "qvscript-and-qvdebugtxt", "what-scripts-get-1"}));
}

// A small tree with one sound link of every kind and one broken link of
// every kind: the check reports exactly the broken ones.
TEST(DocLinks, ReportsEveryBrokenLinkAndOnlyThose) {
  qvtest::ScratchDir dir;
  const fs::path root = dir.path();
  fs::create_directories(root / "docs");
  qvtest::write_bytes(root / "docs" / "a.md", "# A\n## Its part\ntext\n");
  qvtest::write_bytes(root / "README.md",
                      "See [a](docs/a.md), [part](docs/a.md#its-part), [here](#top-heading),\n"
                      "[web](https://example.com/x#y), `[code](nowhere.md)` and\n"
                      "```\n[fenced](nowhere.md)\n```\n"
                      "# Top heading\n"
                      "Broken: [gone](docs/gone.md), [no part](docs/a.md#no-part), [self](#nope).\n");
  const std::vector<std::string> faults = broken_links(root / "README.md", root);
  ASSERT_EQ(faults.size(), 3u) << ::testing::PrintToString(faults);
  EXPECT_NE(faults[0].find("README.md:7: docs/gone.md: no file"), std::string::npos) << faults[0];
  EXPECT_EQ(faults[1], "README.md:7: docs/a.md#no-part: no heading \"no-part\"");
  EXPECT_EQ(faults[2], "README.md:7: #nope: no heading \"nope\"");
}

TEST(DocLinks, EveryRelativeLinkOfTheDocumentsResolves) {
  const fs::path root = PROJECT_DIR;
  std::size_t checked = 0;
  for (const fs::path& doc : project_documents(root)) {
    for (const std::string& fault : broken_links(doc, root)) ADD_FAILURE() << fault;
    ++checked;
  }
  EXPECT_GT(checked, 5u);
}

}  // namespace
