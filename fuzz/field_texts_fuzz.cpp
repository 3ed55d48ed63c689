// field_texts_fuzz.cpp - fuzz target of the texts of data fields, which show
// values and texts read from the CNC and the PMC: the input is a field (data
// type, display format, character kind, attributes, decimals, size, line
// count), a layout request word, 8 value bytes, then the text. The value's
// text always takes the field's width exactly; the text broken into lines
// gives lines of at most that width and always moves on; the counting form
// of a string field counts at most one line a character.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/data_field_record.h"
#include "datafunc/reader_frame.h"
#include "fuzz_support.h"
#include "parts/data_field.h"
#include "parts/field_lines.h"

namespace {

using qvfuzz::check;

constexpr std::size_t kHead = 17;

// Characters of the field's width as the formatting counts them.
int width_of(const DataField& f) {
  if (f.char_kind == 1 || f.char_kind == 2) return f.size / 2;
  if (f.char_kind == 3) return f.size / 3;
  return f.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHead) return 0;
  DataField f{};
  f.data_type = static_cast<std::uint8_t>(data[0] % 16);
  f.option = static_cast<std::uint8_t>(data[1] % 8);
  f.char_kind = static_cast<std::int16_t>(static_cast<int>(data[2] % 7) - 1);
  f.attr = data[3];
  std::int16_t decimals = 0;
  std::memcpy(&decimals, data + 4, sizeof decimals);
  f.decimals = decimals;
  f.size = data[6];
  f.row_count = data[7];
  std::uint16_t flags = 0;
  std::memcpy(&flags, data + 8, sizeof flags);
  alignas(8) std::uint8_t value[8];
  std::memcpy(value, data + 9, sizeof value);
  const std::string text(reinterpret_cast<const char*>(data + kHead), size - kHead);

  text_layout_flags = static_cast<std::int16_t>(flags);
  const void* handed = f.data_type == 8 || f.data_type == 11 || f.data_type == 0
                           ? static_cast<const void*>(text.c_str())
                           : static_cast<const void*>(value);
  const int r = number_text(&f, handed, nullptr);
  if (r == 0) {
    check(static_cast<int>(std::strlen(field_text)) == width_of(f), "a text of the field's width");
  } else {
    check(f.data_type == 0, "no text only for data type 0");
  }

  const int w = width_of(f);
  const char* p = text.c_str();
  const char* end = p + std::strlen(p);
  char body[kFieldTextSize];
  int lines = 0;
  while (*p != '\0') {
    const char* next = p;
    const int n = field_line(p, w, flags, field_program_room(), body, &next);
    check(n >= 0 && n <= w && static_cast<int>(std::strlen(body)) == n, "a line inside the width");
    check(next > p && next <= end, "every line moves on");
    p = next;
    check(++lines <= static_cast<int>(text.size()) + 1, "no more lines than characters");
  }

  FieldScroll scroll{};
  scroll.first_line = data[7];
  scroll.lines_per_page = data[6] % 8;
  draw_string_field(&f, text.c_str(), nullptr, &scroll);
  check(scroll.line_count == lines, "the counting form counts the lines");
  check(scroll.position >= 0 && scroll.position <= static_cast<std::int32_t>(std::strlen(text.c_str())),
        "a position inside the text");
  text_layout_flags = 0;
  return 0;
}
