// printed_text.h - a console text without its escape sequences: what a test
// compares when only the printed words matter (each redraw of a screen
// resets the console attributes).
#ifndef QV_TESTS_SUPPORT_PRINTED_TEXT_H
#define QV_TESTS_SUPPORT_PRINTED_TEXT_H

#include <cctype>
#include <string>

namespace qvtest {

inline std::string printed_text(const std::string& text) {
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
