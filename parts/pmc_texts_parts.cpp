// pmc_texts_parts.cpp - two parts of the ".crt" member refreshed on every
// pass: the image lamp ("FM"), whose number (a PMC bit range, byte or word,
// or a call) picks a row of its list member, which names the property row
// of its base drawing and an image drawn over it; and the PMC string part
// ("FS"), which shows a text read out of PMC bytes, drawn again only when
// the text changes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/archive.h"
#include "base/def_tables.h"
#include "base/drive_files.h"
#include "base/field_param_rows.h"
#include "base/image_lamp_rows.h"
#include "base/loop_records.h"
#include "base/mlt_lang.h"
#include "base/noact_table.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "datafunc/var_names.h"
#include "parts/data_field.h"
#include "parts/images_internal.h"
#include "parts/meters.h"
#include "parts/part_id.h"
#include "parts/pmc_texts.h"
#include "parts/prop_rows_internal.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

// ---- image lamps ----

// Draws a part member of the lamp through the reader's drawing (nothing
// before a ".crt" member with an image lamp was read): false when the
// member's records failed, so that nothing of the lamp is drawn.
bool lamp_member_draw(const char* member, int x, int y, int base_color, int color1, int color2,
                      int color3) {
  if (fm_member_draw == nullptr) return true;
  return fm_member_draw(member, x, y, base_color, color1, color2, color3) != kPartMemberFailed;
}

// Source kinds of the lamp number (the FM mode).
constexpr std::uint8_t kLampSourceBits = 0;
constexpr std::uint8_t kLampSourcePmc = 1;
// FmParamRow::values: the bit range (type code, byte address, start bit,
// bit count), then the PMC value (type code, byte address, data type).
constexpr int kBitsType = 0;
constexpr int kBitsAddress = 1;
constexpr int kBitsStart = 2;
constexpr int kBitsCount = 3;
constexpr int kValueType = 4;
constexpr int kValueAddress = 5;
constexpr int kValueDataType = 6;
// The shown number after the no-action drawing: the next pass off draws.
// No number a lamp shows is this one.
constexpr std::int32_t kNoActionShown = std::numeric_limits<std::int32_t>::min();
constexpr int kRoleNoAction = 4;
// Columns of a lamp list line.
constexpr int kListLine = 48;
constexpr int kXColumn = 0;
constexpr int kYColumn = 5;
constexpr int kOffsetWidth = 4;
constexpr int kNumberColumn = 10;
constexpr int kBitNumberColumn = 16;
constexpr int kNumberWidth = 5;
constexpr int kPropColumn = 22;
constexpr int kPropWidth = 3;
constexpr int kPaletteLast = 255;
constexpr int kImageColumn = 34;
constexpr int kImageNameMax = 13;

// The number in columns [column, column + width) of a line; false when the
// columns hold no digit.
bool column_number(const char* line, int column, int width, std::int32_t* out) {
  const int len = static_cast<int>(std::strlen(line));
  if (len <= column) return false;
  char digits[8] = {};
  const int n = len - column < width ? len - column : width;
  std::memcpy(digits, line + column, static_cast<std::size_t>(n));
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (digits[i] >= '0' && digits[i] <= '9') any = true;
  }
  if (!any) return false;
  *out = static_cast<std::int32_t>(std::strtol(digits, nullptr, 10));
  return true;
}

struct LampRow {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t prop = 0;
  char image[kImageNameMax + 1] = {};
};

// The list member's row of the number among its first lines (the record's
// line count; 0 or less searches none). A line longer than its room is
// skipped whole, as is a row whose colour is no palette index.
bool lamp_list_row(const FmParamRow& fm, std::int32_t number, LampRow* out) {
  void* h = src_file_open(kSourceMember, fm.lamp->list_name, "r");
  if (h == nullptr) return false;
  const int column = fm.mode == kLampSourceBits ? kBitNumberColumn : kNumberColumn;
  char line[kListLine + 2];
  bool found = false;
  for (std::int32_t n = 0; !found && n < fm.number; ++n) {
    if (src_file_line(kSourceMember, line, sizeof line, h) == nullptr) break;
    line[std::strcspn(line, "\r\n")] = '\0';
    std::int32_t v = 0;
    if (!column_number(line, column, kNumberWidth, &v) || v != number) continue;
    column_number(line, kXColumn, kOffsetWidth, &out->dx);
    column_number(line, kYColumn, kOffsetWidth, &out->dy);
    column_number(line, kPropColumn, kPropWidth, &out->prop);
    // The colour is a palette index: a row whose colour is none (its three
    // columns hold up to 999 or -99) is bad and skipped, never drawn in
    // the colour of its low byte.
    if (out->prop < 0 || out->prop > kPaletteLast) continue;
    found = true;
    if (static_cast<int>(std::strlen(line)) > kImageColumn) {
      const char* name = line + kImageColumn;
      std::size_t n = std::strcspn(name, " ");
      if (n > kImageNameMax) n = kImageNameMax;
      std::memcpy(out->image, name, n);
      out->image[n] = '\0';
    }
  }
  src_file_close(kSourceMember, h);
  return found;
}

// The lamp's number; false when a PMC read failed.
bool lamp_number(const FmParamRow& fm, int task_index, std::int32_t* out) {
  const std::int16_t* v = fm.values;
  if (fm.mode == kLampSourceBits) {
    std::int32_t bit = -1;
    int found = 0;
    if (pmc_bit_list(v[kBitsType], v[kBitsAddress], v[kBitsStart], v[kBitsCount], 1, &bit,
                     &found) == 0) {
      return false;
    }
    *out = found > 0 ? bit : -1;
    return true;
  }
  if (fm.mode == kLampSourcePmc) {
    PmcSignalDesc d{v[kValueType], v[kValueAddress], 0};
    const std::uint16_t word = pmc_read_word(&d);
    if (pmc_last_result != 0) return false;
    *out = v[kValueDataType] == 0 ? (word & 0xFF) : v[kValueDataType] == 1 ? word : 0;
    return true;
  }
  FmLampRow& lamp = *fm.lamp;
  *out = 0;
  if (lamp.function == nullptr) return true;
  *out = static_cast<std::int32_t>(
      lamp.function(&lamp.args, lamp.task_index_flag != 0 ? task_index : 0).value);
  return true;
}

// ---- PMC string parts ----

// FsParamRow::readers: the text box and the PMC sources.
constexpr int kFsWidth = 0;
constexpr int kFsHeight = 1;
constexpr int kFsCentre = 2;
constexpr int kFsSource = 3;
constexpr int kFsAddress = 4;
constexpr int kFsShowType = 5;
constexpr int kFsShowAddress = 6;
constexpr int kFsShowBit = 7;
constexpr int kFsSourceMessage = 4;
constexpr std::uint8_t kFsMaskAttr = 0x20;
constexpr std::uint8_t kFsMaskAttr2 = 0x02;
constexpr std::uint32_t kCursorHoldTicks = 32;
constexpr int kPmcTextMax = 255;

// The text of the part's PMC source, at most cap bytes, into text.
int fs_read(const FsParamRow& fs, int cap, char* text) {
  const int length = fs.size < cap ? fs.size : cap;
  if (fs.readers[kFsSource] == kFsSourceMessage) {
    // The PMC message of the request bits from the part's A address on.
    std::uint16_t n = static_cast<std::uint16_t>(cap);
    if (f_pmc_rdpcmsg(static_cast<std::uint16_t>(fs.readers[kFsAddress]), -1, text, &n) != 0) n = 0;
    text[n] = '\0';
    // A shift code that contradicts the message's mode ends it where it stands.
    if (cnc_font_charset()) {
      cnc_msg_conv(text, n, nullptr);
    } else if (ChCode == kChCodeSimplifiedChinese) {
      strip_code4(text);
    }
    return static_cast<int>(std::strlen(text));
  }
  const char* t = pmc_read_text(fs.readers[kFsSource], fs.readers[kFsAddress], length);
  std::snprintf(text, static_cast<std::size_t>(cap) + 1, "%s", t);
  if (cnc_font_charset()) cnc_text_conv(text, nullptr, cap, nullptr);
  return static_cast<int>(std::strlen(text));
}

bool fs_shown(const FsParamRow& fs) {
  if (fs.readers[kFsShowType] < 0) return true;
  const int bit = fs.readers[kFsShowBit];
  PmcSignalDesc d{fs.readers[kFsShowType], fs.readers[kFsShowAddress] + bit / 8, bit % 8};
  return pmc_bit_test(&d) != 0;
}

}  // namespace

CursorKeyHold cursor_key_hold{};

QvResult qv_imglamp(void* part, int task_index) {
  QvResult result;
  result.text = "";
  auto* row = static_cast<FieldParamRow*>(part);
  if (row == nullptr || row->fm.lamp == nullptr) return result;
  FmParamRow& fm = row->fm;
  FmLampRow& lamp = *fm.lamp;
  DataField* f = fm.field;
  const bool first_draw = DynFlg != nullptr && op_scrn >= 0 && DynFlg[op_scrn] == 0;
  bool forced = f != nullptr && (f->redraw != 0 || f->force_draw != 0);
  const int base = f != nullptr ? f->saved_back_color : fm.color;
  // The colours that property changes gave the lamp's drawings: its base
  // colour and its two border colours (-1 none).
  const int colour1 = f != nullptr && f->base_color_set != 0 ? f->color : -1;
  const int colour2 = f != nullptr && (f->border_set & 1u) != 0 ? f->border_color[0] : -1;
  const int colour3 = f != nullptr && (f->border_set & 2u) != 0 ? f->border_color[1] : -1;
  if (noact_tbl.state != nullptr && lamp.noact_slot >= 0 && lamp.noact_slot < noact_tbl.slot_count) {
    const bool on = ((noact_tbl.state[lamp.noact_slot] >> lamp.noact_bit) & 1) != 0;
    if (on) {
      if (f != nullptr) part_id_set_role(&f->part, kRoleNoAction);
      if (lamp.state != kNoActionShown || first_draw) {
        lamp_member_draw(lamp.image2, fm.x, fm.y, base, colour1, colour2, colour3);
        lamp.state = kNoActionShown;
      }
      return result;
    }
    if (lamp.state == kNoActionShown) forced = true;
  }
  std::int32_t number = 0;
  if (!lamp_number(fm, task_index, &number)) return result;
  if (number == lamp.state && !first_draw && !forced) return result;
  LampRow list;
  if (lamp_list_row(fm, number, &list)) {
    const bool drawn = lamp_member_draw(lamp.image, fm.x, fm.y, list.prop, colour1, colour2,
                                        colour3);
    if (drawn && list.image[0] != '\0' && archive_open_member(ZelDatFile, "", 0) == 0) {
      draw_image(list.image, fm.x + list.dx, fm.y + list.dy, 0, 0);
      archive_close(0);
    }
  } else {
    lamp_member_draw(lamp.image, fm.x, fm.y, base, colour1, colour2, colour3);
  }
  lamp.state = number;
  if (f != nullptr) {
    f->redraw = 0;
    f->force_draw = 0;
  }
  return result;
}

QvResult qv_rdpmcstring(void* part, int /*task_index*/) {
  QvResult result;
  result.text = "";
  auto* row = static_cast<FieldParamRow*>(part);
  if (row == nullptr || row->fs.field == nullptr) return result;
  FsParamRow& fs = row->fs;
  DataField* f = fs.field;
  const int cw = cell_width(fs.char_kind);
  const int ch = cell_height(fs.char_kind);
  int cols = cw > 0 ? fs.readers[kFsWidth] / cw : 0;
  int lines = ch > 0 ? fs.readers[kFsHeight] / ch : 0;
  if (cols <= 0 || lines <= 0) return result;
  const int cap = cols * lines < kPmcTextMax ? cols * lines : kPmcTextMax;
  // A property change (its row's changed bit, taken here) redraws the part
  // with its new colours; so does a redraw countdown while it runs.
  std::uint16_t prop_row = 0;
  if (prop_chg_crt != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc) {
    prop_row_find(op_scrn, &f->part, &prop_row);
  }
  const bool prop_redraw =
      (prop_row != 0 && take_part_redraw(&f->part, prop_row) != 0) || f->force_draw != 0;
  const bool countdown = f->redraw != 0;
  int colour = f->color;
  int back = f->back_color;
  if (fs.var_kind != kVarNone) {
    const std::uint8_t byte = read_signal_byte(fs.var_kind, &fs.var);
    if (((byte >> fs.var_bit) & 1) != 0 && f->key_link != nullptr) {
      colour = f->key_link->pressed_text_color;
      back = f->key_link->pressed_back_color;
    }
  }
  char text[kPmcTextMax + 1] = {};
  int len = 0;
  if (cursor_key_hold.active != 0 && f_clock() - cursor_key_hold.tick < kCursorHoldTicks) {
    // The text shown before the cursor moved stays for a moment.
    if (f->kept_text == nullptr) return result;
    std::snprintf(text, sizeof text, "%s", f->kept_text);
    len = static_cast<int>(std::strlen(text));
  } else {
    cursor_key_hold.active = 0;
    len = fs_read(fs, cap, text);
  }
  if (len == 0 && Qvprmcntl[kQvprmAlwaysWrite] == 1) {
    len = fs.size < cap ? fs.size : cap;
    std::memset(text, ' ', static_cast<std::size_t>(len));
    text[len] = '\0';
  }
  int x = fs.x;
  int y = fs.y;
  if (len > 0) {
    if (!fs_shown(fs)) std::memset(text, ' ', static_cast<std::size_t>(len));
    if (fs.readers[kFsCentre] == 1) {
      const int c = len < cols ? len : cols;
      const int l = (len + c - 1) / c < lines ? (len + c - 1) / c : lines;
      x += (cols - c) * cw / 2;
      y += (lines - l) * ch / 2;
      cols = c;
      lines = l;
    }
  }
  if ((f->attr & kFsMaskAttr) != 0 || (f->attr2 & kFsMaskAttr2) != 0) {
    for (int i = 0; i < len; ++i) text[i] = fs.char_kind == 3 ? '.' : '*';
  }
  const bool first_draw = DynFlg != nullptr && op_scrn >= 0 && DynFlg[op_scrn] == 0;
  if (countdown) --f->redraw;
  if (!first_draw && !prop_redraw && !countdown && value_changed(f, text) == 0) return result;
  remember_value(f, text);
  f->force_draw = 0;
  fill_box(x, y, x + cols * cw - 1, y + lines * ch - 1, back);
  if (len == 0) return result;
  TextItem item{static_cast<std::int16_t>(fs.char_kind), static_cast<std::int16_t>(x),
                static_cast<std::int16_t>(y), text, nullptr, static_cast<std::int16_t>(colour),
                static_cast<std::int16_t>(back)};
  draw_text_block_cells(&item, cols, lines);
  return result;
}

void pmc_texts_parts_reset() { cursor_key_hold = {}; }
