// tmg_texts_fuzz.cpp - fuzz target of the readers of TMG members: the input
// is a "TMG001.TXT" member, read by the history part (the text and colours
// of a message) and by the export of a log of three messages. Each text
// stays inside its buffer; the export holds one line per entry after its
// four header lines, whatever ends or cuts the member's lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/history_rows.h"
#include "base/log_tables.h"
#include "base/message_list_rows.h"
#include "base/sram.h"
#include "fuzz_support.h"
#include "parts/history_export.h"
#include "parts/history_internal.h"
#include "parts/message_log.h"
#include "tovi.h"

namespace {

using qvfuzz::check;

constexpr char kMember[] = "TMG001.txt";
constexpr int kEntries = 3;

// Log 0 with three entries of messages 1, 2 and 3 from index 0 on.
void log_of_three() {
  for (LogBlockMgRow& row : LogBlockMg) row = {};
  std::memset(LogBlock, 0, kLogBlockSize);
  LogBlockMg[0].blocks = 1;
  LogBlock[10] = 1;  // numbers from 1
  const std::int16_t oldest = 0;
  const std::int16_t newest = kEntries - 1;
  std::memcpy(LogBlock + 12, &oldest, 2);
  std::memcpy(LogBlock + 14, &newest, 2);
  for (int j = 0; j < kEntries; ++j) {
    const int at = 28 + 12 * j;
    const std::int32_t start = 1797206400 + 3600 * j;
    const std::int32_t end = start + 60;
    const auto message = static_cast<std::uint16_t>(j + 1);
    std::memcpy(LogBlock + at, &start, 4);
    std::memcpy(LogBlock + at + 4, &end, 4);
    std::memcpy(LogBlock + at + 8, &message, 2);
  }
}

void part_texts() {
  for (int numbering = 0; numbering <= 1; ++numbering) {
    for (int message = 0; message <= kEntries; ++message) {
      constexpr int kRoom = 60;
      char out[kRoom + 1];
      int color = 0;
      int back = 0;
      tmg_text(out, &color, &back, kRoom, message, kMember, 50, numbering);
      check(std::strlen(out) <= kRoom, "a TMG text longer than its room");
    }
  }
}

void export_texts() {
  static FlListRow list{};
  std::strcpy(list.entries[0].name, kMember);
  FhFormatRow format{};
  for (int c = 0; c < 4; ++c) format.items[c] = static_cast<std::uint8_t>(c + 1);
  HistPartRec part{};
  part.kind = 2;
  part.kind2 = 2;
  part.list = &list;
  part.format = &format;
  char* text = history_export_text(1, &part, 0);
  if (text == nullptr) return;  // memory ran short
  int lines = 0;
  for (const char* p = text; *p != '\0'; ++p) lines += *p == '\n' ? 1 : 0;
  check(lines == 4 + kEntries, "export lines differ from the entry count");
  f_free(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view member(reinterpret_cast<const char*>(data), size);
  qvfuzz::fresh_controller();
  qvfuzz::install_members({{"TMG001.TXT", member}});
  log_of_three();
  qvfuzz::run_to_stop([] {
    part_texts();
    export_texts();
  });
  return 0;
}
