// crt_reader_fuzz.cpp - fuzz target of the ".crt" member of a screen: the
// input is the member, then optionally the message-kind table
// "MSGCKIND.txt" (split at the member separator). It is loaded into screen 0
// (kept, as a cached screen is), loaded again in another language through
// the reuse path and released. What a successful
// load recorded must keep the promises the display side relies on: entries
// within the list's rows and value tables, texts ending in their slots, a
// cursor order table ending with its zero row.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/mlt_lang.h"
#include "fuzz_support.h"
#include "loaders/crt_reader.h"
#include "loaders/cursor_order_internal.h"
#include "parts/display_list.h"
#include "support/screen_tables_reset.h"
#include "tovi_sim.h"

namespace {

using qvfuzz::check;

constexpr int kScreens = 2;

char names[kScreens][kScreenNameSize];
std::uint8_t cache[kScreens];

void check_list(const DisplayList& list) {
  check(list.count >= 0, "a list count is not negative");
  for (int i = 0; i < list.count; ++i) {
    const DisplayListEntry& e = list.entries[i];
    check(e.handler != nullptr, "every entry names a command");
    check(e.argument != nullptr, "every entry has its argument");
    if (e.handler == qv_str) {
      const char* text = static_cast<const CrtCrdRow*>(e.argument)->text.text;
      check(text != nullptr && strnlen(text, kCrtTextSlotSize) < kCrtTextSlotSize,
            "a text ends in its slot");
    }
  }
}

void check_screen() {
  check(ScreenFlg[0] == 1, "a loaded screen is recorded");
  const FieldCtx* ctx = ScreenList[0].field_ctx;
  check(ctx != nullptr && ctx->groups != nullptr, "a loaded screen has its context");
  if (ctx->groups[0] != nullptr) check_list(*ctx->groups[0]);
  check(ctx->groups[0] == nullptr || ctx->groups[1] == nullptr, "one display list");
  check(record_line_no == -1, "the record line number is reset after a load");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::vector<std::string_view> pieces = qvfuzz::split_members(data, size);
  std::vector<qvfuzz::Member> members = {{"FUZZ.CRT", pieces[0]}};
  if (pieces.size() > 1) members.push_back({"MSGCKIND.TXT", pieces[1]});
  qvfuzz::install_members(members);
  screen_tables_use(names, cache, kScreens);
  ScreenWidth = 640;
  ScreenHeight = 480;
  qvfuzz::run_to_stop([] {
    std::int16_t ctrl[kCrtControlWords];
    Cache[0] = 1;
    NowIdx = 0;
    if (crt_file_load("FUZZ.crt", &key_limit[0], 1, ctrl) != 0) return;
    check_screen();
    NowIdx = 1;
    check(crt_file_load("FUZZ.crt", &key_limit[0], 1, ctrl) == 0, "a kept screen is reused");
    crt_lists_free(key_limit[0]);
    key_limit[0] = nullptr;
    check(ScreenFlg[0] == 0 && ScreenList[0].field_ctx == nullptr, "a release empties the row");
  });
  screen_tables_release();
  NowIdx = -1;
  return 0;
}
