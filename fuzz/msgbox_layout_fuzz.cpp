// msgbox_layout_fuzz.cpp - fuzz target of the script message box layout: the
// input is a box type byte, an icon byte, a display layout byte, then the
// title and the message (split at the member separator), as a script hands
// them over. Every text slot of the record stays terminated and inside its
// 64 bytes, and the layout name names one of the twelve layouts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/env_settings.h"
#include "fuzz_support.h"
#include "script/msgbox.h"

namespace {
using qvfuzz::check;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int type = static_cast<std::int8_t>(data[0]);
  const int icon = static_cast<std::int8_t>(data[1]);
  intenv_opt.opt2 = data[2] & 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t split = rest.find(qvfuzz::kMemberSeparator);
  const std::string title(rest.substr(0, split));
  const std::string message(split == std::string_view::npos
                                ? std::string_view()
                                : rest.substr(split + qvfuzz::kMemberSeparator.size()));

  ScriptMsgBox box = {};
  gpmsgbox = &box;
  check(msgbox_layout(message.c_str(), type, title.c_str(), icon, 1000) == 0, "laid out");
  check(box.state == kMsgBoxToOpen && MsgBoxUnderSetting == 0, "pending");
  check(box.box <= 11 && box.icon <= 4, "a layout and an icon");
  check(std::strlen(box.screen) == 3 && box.screen[0] == 'M', "a layout name");
  for (int i = 0; i < 6; ++i) {
    check(std::memchr(box.text[i], '\0', sizeof box.text[i]) != nullptr, "a terminated slot");
    check(box.text_len[i] >= 0 && box.text_len[i] <= 63, "a length inside the slot");
  }
  check(msgbox_layout("again", 0, nullptr, 0, 0) == -1, "a pending box refuses the next");
  gpmsgbox = nullptr;
  return 0;
}
