// console_text_fuzz.cpp - fuzz target of what quvane-sim makes of the texts
// the runtime prints and draws: the input as console text (shown text, the
// end screens among its lines), as Shift-JIS and as the bytes of positioned
// texts in every character mode, found again in the text log.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "host/end_screen.h"
#include "host/yaml_read.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Whole UTF-8 characters only (every byte from 0x80 on in a sequence).
bool valid_utf8(std::string_view t) {
  for (std::size_t i = 0; i < t.size();) {
    const auto b = static_cast<unsigned char>(t[i]);
    const std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
    if (n == 0 || i + n > t.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

constexpr std::uint16_t kModes[] = {tovi_sim::kCharModeShiftJis, tovi_sim::kCharModeDoubleByte,
                                    tovi_sim::kCharModeLatin1A};
constexpr std::size_t kTextMax = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qvfuzz::check(valid_utf8(tovi_sim::sjis_utf8(text)), "Shift-JIS gives UTF-8");
  const std::string shown = tovi_sim::console_shown(text);
  qvfuzz::check(valid_utf8(shown), "the console is shown in UTF-8");
  qvfuzz::check(shown.find('\x1b') == std::string::npos, "no escape is shown");
  qvfuzz::check(qvsim::excerpt(text).find('\n') == std::string::npos, "an excerpt is one line");

  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', from)) {
    lines.push_back(text.substr(from, lf - from));
    from = lf + 1;
  }
  lines.push_back(text.substr(from));
  if (const auto screen = qvsim::find_end_screen(lines, 0, size % 4, 30)) {
    qvfuzz::check(screen->shown.size() == screen->kept.size(), "shown and kept lines pair up");
  }

  // One controller in graphics mode for every input; its text log starts empty.
  static const bool graphics = f__setvideomode(TOVI_VIDEO_GRAPHICS) != 0;
  qvfuzz::check(graphics, "the graphics mode is set");
  tovi_sim::clear_text_log();
  const std::string drawn = text.substr(0, kTextMax).c_str();
  for (const std::uint16_t mode : kModes) {
    f_crt_setmode(mode);
    f_gr_dispstr(drawn.c_str(), 0, 0, 7, 0);
  }
  for (const tovi_sim::TextDraw& d : tovi_sim::text_log()) {
    const std::string utf8 = tovi_sim::text_utf8(d);
    qvfuzz::check(valid_utf8(utf8), "a drawn text reads as UTF-8");
    if (!utf8.empty()) {
      // Its first character, which starts at its first cell.
      std::size_t n = 1;
      while (n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) ++n;
      qvfuzz::check(!tovi_sim::find_text(utf8.substr(0, n)).empty(), "a drawn text is found");
    }
  }
  return 0;
}
