// end_screen.cpp - finds the fatal error, error and warning screens at the
// end of the console by the texts the runtime prints on them.
#include "host/end_screen.h"

#include <algorithm>

#include "tovi_sim.h"

namespace qvsim {
namespace {

// The first line of each screen, and the prompts that tell the fatal error
// screen (back to the CNC screen) from those that return.
constexpr char kOutOfMemoryHeader[] = "** FATAL ERROR OCCURRED IN QUVANE. **";
constexpr char kErrorHeader[] = "Error is detected in \"";
constexpr char kWarningHeader[] = "Warning is detected in \"";
constexpr char kFatalPrompt[] = "Touch any place the screen to return to the CNC screen.";
constexpr char kContinuePrompt[] = "Touch the screen or push any key to continue the \"";
// The warning of a bad line of a member, which waits for a touch or a key
// with its own line last (the bad line and its prompt come before it).
constexpr char kIllegalDataHeader[] = "WARNING : Illegal data (F-name:";
// The prompt that a message of the running screens ends with while it
// waits for a touch or a key (the message's lines come before it).
constexpr char kAnswerPrompt[] = "Please hit any place or key.";

bool holds(const std::string& line, const char* text) {
  return line.find(text) != std::string::npos;
}

}  // namespace

std::optional<EndScreen> find_end_screen(const std::vector<std::string>& lines,
                                         std::uint64_t first_line, std::uint64_t page_line,
                                         int rows) {
  std::vector<std::string> shown;
  shown.reserve(lines.size());
  for (const std::string& line : lines) shown.push_back(tovi_sim::console_shown(line));

  // The last screen printed: its first line and whether it returns.
  std::size_t header = shown.size();
  std::string kind;
  bool returns = false;
  const char* waits_on = kContinuePrompt;  // the last line while a returning screen waits
  const auto waiting = std::find_if(shown.rbegin(), shown.rend(),
                                    [](const std::string& l) { return !l.empty(); });
  if (waiting != shown.rend() && holds(*waiting, kAnswerPrompt)) {
    header = static_cast<std::size_t>(shown.rend() - waiting) - 1;
    returns = true;
    waits_on = kAnswerPrompt;
    kind = "message screen";
  }
  for (std::size_t i = shown.size(); i-- > 0 && header == shown.size();) {
    if (holds(shown[i], kOutOfMemoryHeader)) {
      header = i;
      kind = "fatal error screen";
    } else if (holds(shown[i], kErrorHeader) || holds(shown[i], kWarningHeader)) {
      header = i;
      const bool fatal = std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(i), shown.end(),
                                     [](const std::string& l) { return holds(l, kFatalPrompt); });
      returns = !fatal;
      kind = fatal                           ? "fatal error screen"
             : holds(shown[i], kErrorHeader) ? "error screen"
                                             : "warning screen";
    } else if (holds(shown[i], kIllegalDataHeader)) {
      header = i;
      returns = true;
      waits_on = kIllegalDataHeader;
      kind = "warning screen";
    }
  }
  if (header == shown.size()) return std::nullopt;

  // The page the runtime printed it on must still be shown.
  const std::uint64_t page = page_line > first_line ? page_line - first_line : 0;
  if (header < page) return std::nullopt;
  auto last =
      std::find_if(shown.rbegin(), shown.rend(), [](const std::string& l) { return !l.empty(); });
  if (returns && !holds(*last, waits_on)) return std::nullopt;

  // What the screen shows: the page, at most its rows from the end.
  std::size_t from = static_cast<std::size_t>(page);
  const std::size_t end = static_cast<std::size_t>(shown.rend() - last);
  if (rows > 0 && end - from > static_cast<std::size_t>(rows)) {
    from = end - static_cast<std::size_t>(rows);
  }
  while (from < end && shown[from].empty()) ++from;
  EndScreen screen;
  screen.kind = kind;
  screen.shown.assign(shown.begin() + static_cast<std::ptrdiff_t>(from),
                      shown.begin() + static_cast<std::ptrdiff_t>(end));
  for (std::size_t i = from; i < end; ++i) screen.kept.push_back(tovi_sim::sjis_utf8(lines[i]));
  return screen;
}

}  // namespace qvsim
