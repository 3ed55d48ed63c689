// end_screen.h - the runtime's screens on the text console that a run may end
// on: the fatal error screens, which never return, and the start-up error
// and warning screens and the messages of the running screens, which wait
// for a touch or a key. A run that ends on
// one without a scenario looking at it has not done what its author meant.
#ifndef QV_HOST_END_SCREEN_H
#define QV_HOST_END_SCREEN_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvsim {

struct EndScreen {
  // "fatal error screen", "error screen", "warning screen" or "message screen"
  std::string kind;
  // The lines the screen shows, in UTF-8 as console_shown gives them, and the
  // same lines as kept (escapes in place, in UTF-8).
  std::vector<std::string> shown;
  std::vector<std::string> kept;
};

// The screen the console ends on, if it is one of them. lines: the console
// lines kept, the first of them line number first_line (the lines before it
// counted); page_line: the number of the line where the console page began
// (tovi_sim::console_page_line); rows: the text rows of the unit's screen.
// A screen that returns counts only while its prompt is the last text.
std::optional<EndScreen> find_end_screen(const std::vector<std::string>& lines,
                                         std::uint64_t first_line, std::uint64_t page_line,
                                         int rows);

}  // namespace qvsim

#endif
