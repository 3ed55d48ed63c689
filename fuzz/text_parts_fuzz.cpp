// text_parts_fuzz.cpp - fuzz target of the members that the text-message
// part, the message list and the image lamp read while a screen shows them:
// the input is a text-message file "TMSG.TXT", then an image lamp's list
// "LAMPS.LST" (split at the member separator). Messages 0 to 9 are drawn and
// scrolled page by page and line by line; a message list shows messages 0
// to 7 of its PMC bits and 1 to 4 of its slot bits as lines and flowing; the
// lamp draws the rows of numbers 0 to 9.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/field_param_rows.h"
#include "base/image_lamp_rows.h"
#include "base/message_list_rows.h"
#include "base/text_message_rows.h"
#include "datafunc/qvfunc_rows.h"
#include "fuzz_support.h"
#include "loaders/symbol_parts.h"
#include "parts/flow_message_internal.h"
#include "parts/parts_qvfuncs.h"
#include "parts/text_message_internal.h"
#include "support/text_message_row.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using qvfuzz::check;

std::int32_t lamp_number = 0;

QvResult lamp_call(void* /*args*/, int /*second*/) {
  QvResult r;
  r.value = lamp_number;
  return r;
}

void messages() {
  FtFileRow file;
  FieldParamRow row;
  FtParamRow& ft = row.ft;
  text_message_row(&ft, &file, "TMSG.TXT", 0, 160, 48);
  TxtMsgScrollNode node{};
  node.text = static_cast<char*>(f_malloc(kTxtMsgScrollText));
  check(node.text != nullptr, "the scroll buffer");
  node.text[0] = '\0';
  row.scroll = &node;
  for (std::int32_t number = 0; number < 10; ++number) {
    ft.values10[kFtConstantValue] = static_cast<std::int16_t>(number);
    qv_txtmsg(&row, 0);
    check(node.position <= node.total_lines, "the position lies in the text");
    for (int line = 1; line <= node.total_lines + 1; line += 2) {
      node.request = static_cast<std::int16_t>(line > node.total_lines ? node.total_lines : line);
      node.pending = 1;
      qv_txtmsg(&row, 0);
      check(node.first_line_pos >= 0 &&
                node.first_line_pos <= static_cast<std::int32_t>(std::strlen(node.text)),
            "the first shown line lies in the text");
    }
  }
  f_free(node.text);
}

// A message list over "TMSG.TXT" at (0, 0), 160 x 48 dots: bit list R140
// (bits 0 to 7 on), slot bits R141 (slots 0 to 3 on) with their numbers 1
// to 4 in R142.
void message_list() {
  constexpr int kAreaR = 5;
  tovi_sim::pmc_set_byte(1, kAreaR, 140, 0xFF);
  tovi_sim::pmc_set_byte(1, kAreaR, 141, 0x0F);
  for (std::uint8_t i = 0; i < 4; ++i) tovi_sim::pmc_set_byte(1, kAreaR, 142 + i, i + 1);
  static FlListRow rows;
  rows = FlListRow{};
  FlListRow* list = &rows;
  std::strcpy(list->entries[0].name, "TMSG.TXT");
  std::strcpy(list->time_format, "Time");
  list->current_slot = 1;
  FieldParamRow row;
  row.fl = FlParamRow{};
  FlParamRow& fl = row.fl;
  fl.width = 160;
  fl.height = 48;
  fl.file_count = 1;
  fl.pmc_type_bits = kAreaR;
  fl.value9 = 140;
  fl.pmc_type_slots = kAreaR;
  fl.value13 = 141;
  fl.pmc_type_numbers = kAreaR;
  fl.value16 = 142;
  fl.value20 = 8;
  fl.value21 = 40;
  fl.list = list;
  for (const std::uint8_t source : {0, 1}) {
    fl.source_kind = source;
    for (const std::uint8_t flowing : {0, 1}) {
      fl.value17 = flowing;
      list->on_mask = 0;
      for (int pass = 0; pass < 20; ++pass) qv_flmsg(&row, 0);
      check(list->text_length >= 0 &&
                list->text_length < static_cast<std::int16_t>(sizeof list->text),
            "the flowing text lies in its area");
    }
  }
}

void lamp() {
  // The ".crt" reader sets the lamps' member drawing when it reads a lamp.
  fm_member_draw = prt_file_draw;
  FmLampRow lamp{};
  std::strcpy(lamp.list_name, "LAMPS.LST");
  std::strcpy(lamp.image, "NONE.PRT");
  lamp.state = -1;
  lamp.noact_slot = -1;
  lamp.function = lamp_call;
  FieldParamRow row;
  row.fm = FmParamRow{};
  row.fm.mode = 2;
  row.fm.number = 10000;  // lines of the list searched
  row.fm.lamp = &lamp;
  for (std::int32_t n = 0; n < 10; ++n) {
    lamp_number = n;
    row.fm.mode = static_cast<std::uint8_t>(n % 2 == 0 ? 2 : 3);
    qv_imglamp(&row, 0);
    check(lamp.state == n, "the lamp shows its number");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::reused_controller();
  const std::vector<std::string_view> pieces = qvfuzz::split_members(data, size);
  std::vector<qvfuzz::Member> members = {{"TMSG.TXT", pieces[0]}};
  if (pieces.size() > 1) members.push_back({"LAMPS.LST", pieces[1]});
  qvfuzz::install_members(members);
  qvfuzz::run_to_stop(messages);
  qvfuzz::run_to_stop(message_list);
  if (pieces.size() > 1) qvfuzz::run_to_stop(lamp);
  return 0;
}
