// msgbox_areas_fuzz.cpp - fuzz target of the message-kind table and the
// message-box area members: the input is "MSGCKIND.TXT", then "M00AREA.DAT"
// (split at the member separator). The table is read for three languages and
// every entry looked up; the area member gives the icon position and its
// text rows are drawn with six texts of every length up to the full slot.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/mlt_lang.h"
#include "fuzz_support.h"
#include "loaders/msgbox_areas.h"
#include "tovi.h"

namespace {

using qvfuzz::check;

void read_kinds() {
  for (std::int16_t language = -1; language <= 1; ++language) {
    NowIdx = language;
    std::uint8_t* table = nullptr;
    std::int32_t count = 0;
    const std::int16_t result = msgckind_read(&table, &count);
    check(result == 0 || result == -1 || result == kMsgKindsAbsent, "a documented result");
    check((result == kMsgKindsAbsent) == (table == nullptr), "a table unless absent");
    for (int k = 0; k <= count + 1; ++k) check(msgckind_kind(table, count, k) <= 9, "a digit");
    f_free(table);
  }
}

void draw_rows() {
  std::int16_t x = 0;
  std::int16_t y = 0;
  check(msgbox_area_read("M00", &x, &y) == 0, "the area member is there");
  char texts[kMsgBoxRows][kMsgBoxTextSize];
  std::int16_t len[kMsgBoxRows];
  for (int i = 0; i < kMsgBoxRows; ++i) {
    const int n = i * (kMsgBoxTextSize - 1) / (kMsgBoxRows - 1);
    std::memset(texts[i], 'W', static_cast<std::size_t>(n));
    texts[i][n] = '\0';
    len[i] = static_cast<std::int16_t>(n);
  }
  const int result = msgbox_text_rows(0, len, texts);
  check(result == 0 || result == -2, "rows drawn or a record refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::vector<std::string_view> pieces = qvfuzz::split_members(data, size);
  std::vector<qvfuzz::Member> members = {{"MSGCKIND.TXT", pieces[0]}};
  if (pieces.size() > 1) members.push_back({"M00AREA.DAT", pieces[1]});
  qvfuzz::install_members(members);
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  qvfuzz::run_to_stop(read_kinds);
  if (pieces.size() > 1) qvfuzz::run_to_stop(draw_rows);
  return 0;
}
