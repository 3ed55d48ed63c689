// debug_settings_fuzz.cpp - fuzz target of the debug settings reader: the
// input is the text of "QVDEBUG.TXT", read twice (a reload over a loaded
// table), then the tables are checked and freed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_support.h"
#include "script/debug_settings.h"

namespace {

using qvfuzz::check;

struct TextSource {
  std::string_view text;
  std::size_t at;
};

// fgets over the text: at most size - 1 bytes up to and with a line feed.
char* text_gets(char* buf, int size, void* source) {
  auto* s = static_cast<TextSource*>(source);
  if (s->at >= s->text.size() || size < 2) return nullptr;
  std::size_t n = 0;
  while (n + 1 < static_cast<std::size_t>(size) && s->at < s->text.size()) {
    const char c = s->text[s->at++];
    buf[n++] = c;
    if (c == '\n') break;
  }
  buf[n] = '\0';
  return buf;
}

void table_check(const DebugTable* t) {
  if (t == nullptr) return;
  for (const DebugRow& row : t->rows) {
    for (const char* w : row.watch) {
      check(w == nullptr || std::strlen(w) <= kDebugWatchMax, "a watch text stays in its width");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  debug_settings_reset();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qvfuzz::run_to_stop([&] {
    for (int pass = 0; pass < 2; ++pass) {
      TextSource src = {text, 0};
      int line = 0;
      const int rc = debug_settings_parse(text_gets, &src, &line);
      check(rc == 0 || rc == kDebugSettingsFormat || rc == kDebugSettingsVersion,
            "the reader answers with one of its codes");
      check(rc == 0 || (QVDebug_common_info & (kDebugTask1Loaded | kDebugTask3Loaded)) == 0,
            "a refused file leaves debugging off");
      table_check(debug_table(0));
      table_check(debug_table(1));
    }
  });
  debug_settings_reset();
  return 0;
}
