// symbol_parts_fuzz.cpp - fuzz target of the part members (".PRT"): the
// input is one member, read by each of the four readers (as the symbol of a
// displayed part, of a text message, drawn once and as a message-box icon).
// What the readers hand out must stay inside the blocks the header sized:
// list counts within the entries, texts within their slots.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/drawing_rows.h"
#include "fuzz_support.h"
#include "loaders/symbol_parts.h"

namespace {

using qvfuzz::check;

void check_list(const DisplayList* list) {
  if (list == nullptr) return;
  check(list->count >= 0, "a list count is not negative");
  check(list->count == 0 || list->entries != nullptr, "a counted list has entries");
  for (int i = 0; i < list->count; ++i)
    check(list->entries[i].handler != nullptr, "every entry calls a command");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::vector<std::string_view> pieces = qvfuzz::split_members(data, size);
  qvfuzz::install_members({{"SYM.PRT", pieces[0]}, {"MBICO000.PRT", pieces[0]}});
  qvfuzz::run_to_stop([] {
    DisplayList* on = nullptr;
    DisplayList* off = nullptr;
    CrtCrdRow* rows = nullptr;
    char* slots = nullptr;
    std::int16_t group = 0;
    if (symbol_part_load("SYM.PRT", &on, &off, &rows, &slots, &group) == kSymbolOk) {
      check((on == nullptr) == (off == nullptr), "both views or none");
      check_list(on);
      check_list(off);
    }
    symbol_part_free(on, off, rows, slots);
    DisplayList* list = nullptr;
    if (txtmsg_symbol_load("SYM.PRT", &list, &rows) == kSymbolOk) check_list(list);
    symbol_list_free();
    prt_file_draw("SYM.PRT", 10, 10, 1, 2, 3, -1);
    msgbox_icon_draw(1, 0, 0);
  });
  qvfuzz::install_members({});
  return 0;
}
