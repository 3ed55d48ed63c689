// console_attrs.h - the attribute escapes of the text console: runs of them
// that leave the console's attributes as they were are not kept, as a
// terminal shows nothing for them (a screen redraw resets the attributes on
// every pass).
#ifndef QV_PLATFORM_CONSOLE_ATTRS_H
#define QV_PLATFORM_CONSOLE_ATTRS_H

#include <string>
#include <string_view>

#pragma GCC visibility push(hidden)

namespace tovi {

// What the attribute escapes set: colour (-1 = the default), bold, blink,
// reverse and the character set (0 = none chosen).
struct ConsoleAttrs {
  int colour = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  char charset = 0;
  bool operator==(const ConsoleAttrs&) const = default;
};

// Passes console output on: an attribute escape waits with the others of its
// run; at the next other byte or reset the run is passed on as written when
// the attributes differ from those before it, and dropped when they do not.
class ConsoleAttrFilter {
 public:
  // Appends what is kept of data to out.
  void write(std::string_view data, std::string& out);
  // The waiting run when it would be kept, else empty.
  std::string waiting() const;
  // Back to a fresh console: default attributes, nothing waiting.
  void reset();

 private:
  void flush(std::string& out);
  ConsoleAttrs kept_;
  ConsoleAttrs now_;
  std::string run_;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
