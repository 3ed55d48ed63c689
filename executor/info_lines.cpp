// info_lines.cpp - the lines of the part action information window and the
// notation of the signals they name.
#include <cstdio>
#include <cstring>

#include "base/graphics.h"
#include "base/helpers.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "executor/touch_input_internal.h"

// Collects the text rows of an information window and turns signal locations into a letter, an
// address and a path. info_line_add cuts a text into rows at info_line_count, and the extra row
// behind the last one is kept for the overflow notice. signal_notation decodes PMC signals itself
// and hands memory signals to location_notation, which looks in the switch watch bytes, then the
// blink state, then the PMC image. The rows, their count and the path text are shared state that
// info_lines_reset empties.
char info_lines[kInfoRows + 1][kInfoRowSize] = {};
std::int16_t info_line_count = 0;

namespace {

constexpr char kInfoOverflow[] = "The number of maximum messages was exceeded.";
// Columns of the window's frame and margin.
constexpr int kInfoMargin = 4;
constexpr int kPathMax = 9;
constexpr int kPmcPathUnit = 1000;
constexpr char kNoLetter = 'z';
constexpr char kRuntimeLetter = 'v';
constexpr char kExtraLetter = 'E';

char path_text[8] = {};

void info_row_set(const char* text, std::size_t n) {
  const std::size_t m = n < kInfoRowSize - 1 ? n : kInfoRowSize - 1;
  std::memcpy(info_lines[info_line_count], text, m);
  info_lines[info_line_count][m] = '\0';
  ++info_line_count;
}

// The letter and address of an image byte at offset, from the area rows.
void image_notation(std::int32_t offset, char* letter, std::uint16_t* address) {
  const PmcAreaRow* rows = get_pmc_area_table();
  const int count = get_pmc_area_count();
  // Both outputs stay untouched here, so the caller has to preset them; location_notation sets 'z'
  // and 0.
  if (rows == nullptr || count <= 0) return;
  int stop = count;
  for (int i = 0; i < count; ++i) {
    const PmcAreaRow& row = rows[i];
    if (offset < row.offset || offset >= row.offset + row.length) continue;
    stop = i;
    // A row that holds the offset but names an area outside the letter table ends the scan without
    // an answer and leads to the test below the loop.
    if (row.area >= 0 && row.area < kPmcAreaCount) {
      *letter = PMC_address_table[row.area];
      *address = static_cast<std::uint16_t>(row.first + offset - row.offset);
      return;
    }
    break;
  }
  // The row before the one where the scan stopped, once more.
  const PmcAreaRow& prev = rows[stop > 0 ? stop - 1 : 0];
  if (offset < prev.offset + prev.length) {
    *letter = kExtraLetter;
    *address = static_cast<std::uint16_t>(prev.first + offset - prev.offset);
  }
}

}  // namespace

void info_line_add(const char* text) {
  // At least 1, so that each pass uses up a byte and a narrow screen cannot give a negative width,
  // which would turn huge as size_t. With ScreenCol 80 the width is 76, and a text of 100 bytes is
  // cut into 76 and 24.
  const int width = ScreenCol - kInfoMargin > 0 ? ScreenCol - kInfoMargin : 1;
  std::size_t rest = std::strlen(text);
  while (info_line_count < kInfoRows) {
    // An empty text also ends here and takes one blank row.
    if (rest <= static_cast<std::size_t>(width)) {
      info_row_set(text, rest);
      return;
    }
    info_row_set(text, static_cast<std::size_t>(width));
    text += width;
    rest -= static_cast<std::size_t>(width);
  }
  // Reached only with text left over and no free row; further calls write the same notice again
  // and leave the earlier rows alone.
  copy_text(info_lines[kInfoRows], kInfoRowSize, kInfoOverflow);
}

// The result points to one shared buffer, so a second call overwrites the first text: 3 gives
// "3:", while 0 or 10 gives "".
const char* path_prefix_text(std::int16_t path) {
  if (path >= 1 && path <= kPathMax) {
    std::snprintf(path_text, sizeof path_text, "%d:", path);
  } else {
    path_text[0] = '\0';
  }
  return path_text;
}

void signal_notation(std::uint8_t flags, std::int16_t* path, char* letter, std::uint16_t* address,
                     const SignalLocation& location) {
  *path = 0;
  *letter = kNoLetter;
  *address = 0;
  const int kind = signal_kind(flags);
  if (kind == kSignalMemory) {
    location_notation(location, letter, address);
  } else if (kind == kSignalPmc && location.tag == SignalLocation::Tag::kPmc) {
    // The type carries path and area together: 2003 is path 2, area 3. An area outside the table
    // leaves the presets 0, 'z' and 0.
    const int type = pmc_addr_type(location.pmc);
    const int area = type % kPmcPathUnit;
    if (area >= 0 && area < kPmcAreaCount) {
      *letter = PMC_address_table[area];
      *address = static_cast<std::uint16_t>(pmc_addr_byte(location.pmc));
      *path = static_cast<std::int16_t>(type / kPmcPathUnit);
    }
  }
}

void location_notation(const SignalLocation& location, char* letter, std::uint16_t* address) {
  *letter = kRuntimeLetter;
  *address = 0;
  if (location.tag != SignalLocation::Tag::kMemory || location.mem == nullptr) return;
  const std::uint8_t* p = location.mem;
  const std::size_t watch_bytes = static_cast<std::size_t>(Max_Op_Sc) * kSwWatchBytes;
  // The remainder drops which block of kSwWatchBytes the byte lies in and keeps its place within
  // the block.
  if (SWwatch != nullptr && p >= SWwatch && p < SWwatch + watch_bytes) {
    *address = static_cast<std::uint16_t>((p - SWwatch) % kSwWatchBytes);
    return;
  }
  // Has to come before the letter changes to 'z', as this byte keeps 'v' with address 0.
  if (p == &blink_state0) return;
  const std::uint8_t* image = get_pmc_dio_area();
  *letter = kNoLetter;
  if (image == nullptr || p < image) return;
  image_notation(static_cast<std::int32_t>(p - image), letter, address);
}

void info_lines_reset() {
  for (char* line : info_lines) line[0] = '\0';
  info_line_count = 0;
  path_text[0] = '\0';
}
