// console_printed.h - the simulated console's text without its escape
// sequences: what a test compares when only the printed words matter (the
// redraw after a screen load resets the console attributes).
#ifndef QV_TESTS_SUPPORT_CONSOLE_PRINTED_H
#define QV_TESTS_SUPPORT_CONSOLE_PRINTED_H

#include <cctype>
#include <string>

#include "tovi_sim.h"

namespace qvtest {

inline std::string console_printed() {
  const std::string text = tovi_sim::console_text();
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1B') {
      out += text[i];
      continue;
    }
    // ESC ( and one character, or ESC [ ... up to its final letter.
    if (i + 1 < text.size() && text[i + 1] == '(') {
      i += 2;
      continue;
    }
    ++i;
    while (i + 1 < text.size() && !std::isalpha(static_cast<unsigned char>(text[i + 1]))) ++i;
    ++i;
  }
  return out;
}

}  // namespace qvtest

#endif
