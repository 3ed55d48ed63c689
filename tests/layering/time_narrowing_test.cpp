// time_narrowing_test.cpp - no time of the controller's clock is narrowed in
// the runtime's sources. Every time the runtime keeps, and every difference
// of two, is 64-bit (a 32-bit time field is read unsigned), so a line fails
// that casts a time to a signed type of 32 bits or fewer (or to an unsigned
// one of 8 or 16), declares such a variable from a time, declares a time
// field, parameter or variable by its name with such a type, declares a
// function that gives a time with such a result, or widens a signed 32-bit
// value into a 64-bit time (a 32-bit time field read signed comes back as a
// date before 1970 from 2038 on). The times are what the
// platform's clock calls, the runtime's clock and the message logs' readers
// give, and the differences elapsed_time and the durations give. A line that
// narrows a time on purpose says so in its comment, or in the comment lines
// just above it ("time-narrowing: why").
// The conversion warnings cannot see these: the cuts are written out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

const std::string kNarrow =
    R"((?:std::)?(?:int8_t|int16_t|int32_t|uint8_t|uint16_t)|(?:signed\s+)?(?:short|int|char)|signed)";
const std::string kSource =
    R"((?:f_time|f_mktime|clock_now|tsw_now_seconds|log_entry_start|log_entry_end|log_header_time|time_of_field|elapsed_time|log_entry_duration)\s*\()";
const std::string kTimeName =
    R"((?:time|times|on_time|slot_time|header_time|start_time|end_time|period_start|period_end|later|earlier))";
const std::string kBefore = R"((?:^|[\s(,;{]))";
const std::string kCast =
    R"((?:static_cast<\s*(?:)" + kNarrow + R"()\s*>|\(\s*(?:)" + kNarrow + R"()\s*\))\s*)";
// A 64-bit time made: a variable of a time type or of 64 bits given a
// value, a function of a time type that returns one, a widening cast, or
// time_of_field.
const std::string kWide = R"((?:ClockTime|tovi_time_t|(?:std::)?int64_t))";
const std::string kWideTime = R"((?:\b)" + kWide + R"(\s+\w+\s*(?:=|\{)|\b(?:ClockTime|tovi_time_t)\s+\w+\s*\([^)]*\)\s*\{[^}]*\breturn\b|static_cast<\s*)" +
                              kWide + R"(\s*>|\(\s*)" + kWide + R"(\s*\)|\btime_of_field\s*\())";
const std::string kSigned32 = R"((?:(?:std::)?int32_t|(?:signed\s+)?int|signed))";

const std::regex kRules[] = {
    // A cast to a narrow type of a time, or of a time field.
    std::regex(kCast + R"([^;]*?)" + kSource),
    std::regex(kCast + R"(\(\s*[\w.>\[\]-]*?\b)" + kTimeName + R"(\s*\))"),
    // A narrow variable made from a time.
    std::regex(kBefore + "(?:" + kNarrow + R"()\s+\w+\s*(?:\[[^\]]*\])?\s*(?:=|\{)[^;]*?)" + kSource),
    // A time field, parameter or variable of a narrow type.
    std::regex(kBefore + "(?:" + kNarrow + R"()\s+(?:const\s+)?)" + kTimeName + R"(\s*(?:\[|;|=|,|\)|\{))"),
    // A time made from a narrow cast.
    std::regex(R"((?:tovi_time_t|ClockTime)\s+\w+\s*(?:=|\{)\s*)" + kCast),
    // A function that gives a time as a narrow type.
    std::regex(kBefore + "(?:" + kNarrow + R"()\s+)" + kSource),
    // A wide time made from a signed 32-bit value: a 32-bit time field read
    // signed, or a signed cast inside the widening cast.
    std::regex(kWideTime + R"([^;]*?(?:<\s*)" + kSigned32 + R"(\s*>|\(\s*)" + kSigned32 +
               R"(\s*\)|\b(?:le|be|get|read|load)_i32\s*\())"),
};

// The line without its comment and its string and character literals, and
// with each "unsigned" type named by its width.
std::string code_of(const std::string& line) {
  std::string code;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      code += "0";
      continue;
    }
    if (c == '/' && i + 1 < line.size() && (line[i + 1] == '/' || line[i + 1] == '*')) break;
    code += c;
  }
  static const std::pair<std::regex, const char*> kUnsigned[] = {
      {std::regex(R"(\bunsigned\s+char\b)"), "std::uint8_t"},
      {std::regex(R"(\bunsigned\s+short(\s+int)?\b)"), "std::uint16_t"},
      {std::regex(R"(\bunsigned\s+long(\s+long)?(\s+int)?\b)"), "std::uint64_t"},
      {std::regex(R"(\bunsigned(\s+int)?\b)"), "std::uint32_t"},
      {std::regex(R"(\blong\s+int\b)"), "long"},
  };
  for (const auto& [from, to] : kUnsigned) code = std::regex_replace(code, from, to);
  return code;
}

bool narrows_a_time(const std::string& line, const std::string& before = "") {
  if (line.find("time-narrowing:") != std::string::npos ||
      before.find("time-narrowing:") != std::string::npos) {
    return false;
  }
  // Every rule names a time or a time source: other lines need no regex.
  bool named = false;
  for (const char* word :
       {"time", "Time", "later", "earlier", "period_", "clock_now", "log_entry_", "tsw_now"}) {
    named = named || line.find(word) != std::string::npos;
  }
  if (!named) return false;
  const std::string code = code_of(line);
  for (const std::regex& rule : kRules) {
    if (std::regex_search(code, rule)) return true;
  }
  return false;
}

TEST(TimeNarrowing, TheRuntimeNarrowsNoTime) {
  std::vector<std::string> found;
  for (const char* folder : {"base", "datafunc", "script", "parts", "loaders", "executor", "tasks", "host"}) {
    const fs::path root = fs::path(PROJECT_DIR) / folder;
    ASSERT_TRUE(fs::is_directory(root)) << root;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::string line;
      std::string comment;  // the comment lines just above
      for (int number = 1; std::getline(in, line); ++number) {
        const bool comment_line = line.find_first_not_of(" \t") != std::string::npos &&
                                  line.compare(line.find_first_not_of(" \t"), 2, "//") == 0;
        if (!comment_line && narrows_a_time(line, comment)) {
          found.push_back(fs::relative(entry.path(), PROJECT_DIR).string() + ":" +
                          std::to_string(number) + ": " + line);
        }
        comment = comment_line ? comment + line : "";
      }
    }
  }
  std::string report;
  for (const std::string& f : found) report += f + "\n";
  EXPECT_TRUE(found.empty()) << "a time of the controller's clock narrowed:\n" << report;
}

TEST(TimeNarrowing, NarrowingsOfEveryFormAreFoundAndWideTimesPass) {
  const char* narrowed[] = {
      "  const auto now = static_cast<std::int32_t>(f_time(nullptr));",
      "    return elapsed_time(static_cast<std::int32_t>(f_time(nullptr)), start);",
      "std::int32_t tsw_now_seconds() { return static_cast<std::int32_t>(f_time(nullptr)); }",
      "  int t = (int)clock_now();",
      "  short s = static_cast<short>(sw.on_time);",
      "  const int now = static_cast<signed int>(log_header_time(log));",
      "  const std::int32_t start = log_entry_start(log, j);",
      "  std::int32_t shown{clock_now()};",
      "  std::int32_t on_time;",
      "  std::int32_t slot_time[kListSlots];",
      "  std::int32_t times[kListSlots] = {};",
      "std::int32_t log_entry_start(int log, int j);",
      "std::int32_t log_entry_duration(int log, int j);",
      "std::int32_t elapsed_time(std::int64_t later, std::int64_t earlier);",
      "std::int64_t elapsed_time(std::int32_t later, std::int32_t earlier);",
      "void time_text(char* out, const std::uint8_t codes[6], const char seps[5], std::int32_t time) {",
      "const char* time_text(int time) {",
      "  std::uint16_t header_time = 0;",
      "  unsigned short t = static_cast<unsigned short>(f_time(nullptr));",
      "  const tovi_time_t time = static_cast<std::int32_t>(t);",
      "  ClockTime at{(int)seconds};",
      "ClockTime time_at(const std::uint8_t* field) { return get_at<std::int32_t>(field); }",
      "  const ClockTime end = le_i32(e + 4);",
      "  return static_cast<ClockTime>(static_cast<std::int32_t>(le_u32(field)));",
      "  const std::int64_t start = static_cast<std::int64_t>(static_cast<int>(header_time));",
      "  const auto start = (std::int64_t)(std::int32_t)entry_word;  // the entry's time",
  };
  const char* wide[] = {
      "  const ClockTime now = clock_now();",
      "  ClockTime times[kListSlots] = {};",
      "  std::int64_t on_time;        // clock time the switch went on, 0 off",
      "  list.slot_time[s] = clock_now();",
      "ClockTime log_entry_start(int log, int j);",
      "std::int64_t elapsed_time(ClockTime later, ClockTime earlier);",
      "  const std::uint32_t wall = static_cast<std::uint32_t>(clock_now());",
      "  const unsigned int wall = static_cast<unsigned int>(f_time(nullptr));",
      "  const std::uint32_t now = f_clock();",
      "  list.time_length = static_cast<std::int16_t>(time_text(list, list.slot_time[slot], list.text));",
      "  std::int16_t auto_off_time;  // seconds",
      "  std::int16_t time_length;",
      "  const int end = log_entry_count(log);",
      "  // was: const auto now = static_cast<std::int32_t>(f_time(nullptr));",
      "  std::printf(\"static_cast<int>(f_time(nullptr))\");",
      "  const std::int32_t t = low32(f_time(&now));  // time-narrowing: a script's Integer is 32 bits",
      "ClockTime time_at(const std::uint8_t* field) { return time_of_field(le_u32(field)); }",
      "  const ClockTime end = get_at<std::uint32_t>(e + 4);",
      "  return static_cast<ClockTime>(static_cast<std::uint32_t>(word));",
      "  const std::int64_t d = elapsed_time(later, earlier);",
  };
  for (const char* line : narrowed) EXPECT_TRUE(narrows_a_time(line)) << line;
  for (const char* line : wide) EXPECT_FALSE(narrows_a_time(line)) << line;
}

}  // namespace
