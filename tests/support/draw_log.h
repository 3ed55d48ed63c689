// draw_log.h - the lines of a scenario run's draws.txt and texts.txt, read
// back for the tests that check what a pass drew.
#ifndef QV_TESTS_SUPPORT_DRAW_LOG_H
#define QV_TESTS_SUPPORT_DRAW_LOG_H

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

// A rectangle of the screen, both corners included.
struct Rect {
  int x1, y1, x2, y2;
  bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// One line of draws.txt: its tick and the first point of a drawing call
// (figures and texts; attribute calls have none).
struct Draw {
  std::uint32_t tick = 0;
  std::string call;
  bool has_point = false;
  int x = 0, y = 0;
  // The demo MAIN's clock, which is drawn on every pass while its condition
  // reads off.
  bool is_clock() const { return call == "gr_dispstr" && x == 496 && y == 12; }
};

inline std::vector<Draw> read_draws(const std::string& text) {
  std::vector<Draw> draws;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    Draw d;
    in >> d.tick >> d.call;
    std::vector<int> args;
    for (int a; in >> a;) args.push_back(a);
    const bool flagged = d.call == "_rectangle" || d.call == "_ellipse";
    const bool plain = d.call == "_moveto" || d.call == "_lineto" || d.call == "gr_dispstr";
    const std::size_t at = flagged ? 1 : 0;
    if ((flagged || plain) && args.size() >= at + 2) {
      d.has_point = true;
      d.x = args[at];
      d.y = args[at + 1];
    }
    draws.push_back(d);
  }
  return draws;
}

// One line of texts.txt: a positioned text with its colours.
struct DrawnText {
  std::uint32_t tick = 0;
  int x = 0, y = 0, color = 0, back = 0;
  std::string text;
};

inline std::vector<DrawnText> read_texts(const std::string& log) {
  std::vector<DrawnText> texts;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    DrawnText t;
    in >> t.tick >> t.x >> t.y >> t.color >> t.back;
    in.get();  // the blank before the text
    std::getline(in, t.text);
    texts.push_back(t);
  }
  return texts;
}

}  // namespace qvtest

#endif
