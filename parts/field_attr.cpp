// field_attr.cpp - the display attributes of data fields that "setproperty"
// kinds 2 and 3 set, clear and test: kind 2 shows a field as fill
// characters, kind 3 is the field's own display mark.
#include <cstdint>

#include "base/data_field_record.h"
#include "base/executor_services.h"
#include "base/screen_lists.h"
#include "datafunc/qvfunc_rows.h"
#include "parts/parts_qvfuncs.h"
#include "datafunc/qvfunc_table.h"
#include "parts/data_field.h"

namespace {

constexpr std::int32_t kKindFill = 2;
constexpr std::uint8_t kFillBit = 0x20;  // DataField::attr: show fill characters
constexpr std::uint8_t kMarkBit = 0x08;  // DataField::attr2: the display mark

// What a call asks for.
constexpr std::int32_t kSetCurrent = 1;
constexpr std::int32_t kSetNumbered = 2;
constexpr std::int32_t kResetKeyin = 9;
constexpr std::int32_t kTestCurrent = 11;
constexpr std::int32_t kTestNumbered = 12;

// Results.
constexpr std::int32_t kBadRange = 100;
constexpr std::int32_t kNoField = 101;
constexpr std::int32_t kNoFieldTable = 102;
constexpr std::int32_t kBadType = 103;

// The attribute byte a kind works on.
struct AttrBit {
  bool fill;
  std::uint8_t& byte(DataField* f) const { return fill ? f->attr : f->attr2; }
  std::uint8_t mask() const { return fill ? kFillBit : kMarkBit; }
  bool on(DataField* f) const { return (byte(f) & mask()) != 0; }
  // Sets or clears the bit: true when that changed it (the field then
  // redraws at its next pass).
  bool put(DataField* f, bool set) const {
    if (on(f) == set) return false;
    std::uint8_t& b = byte(f);
    b = static_cast<std::uint8_t>(set ? (b | mask()) : (b & ~mask()));
    f->attr2 = static_cast<std::uint8_t>(f->attr2 | kFieldRedrawForced);
    return true;
  }
};

// The field being refreshed, else the input field under the cursor.
DataField* current_field() { return cur_data_field != nullptr ? cur_data_field : field_cursor_field(); }

DataField* field_table() {
  FieldCtx* ctx = get_cur_field_ctx();
  return ctx != nullptr ? ctx->fields : nullptr;
}

bool numbered(const DataField& f, std::int32_t first, std::int32_t last) {
  return f.field_number >= first && f.field_number <= last;
}

}  // namespace

std::int32_t field_disp_attr(const QvFuncArgs* args) {
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  const AttrBit bit{a.arg[0] == kKindFill};
  const std::int32_t type = a.arg[1];
  const bool set = a.arg[2] != 0;
  const std::int32_t first = a.arg[3];
  const std::int32_t last = a.arg[4];
  bool reset = false;
  switch (type) {
    case kSetCurrent:
    case kTestCurrent: {
      DataField* f = current_field();
      if (f == nullptr) return kNoField;
      if (type == kTestCurrent) return bit.on(f) ? 1 : 0;
      reset = bit.put(f, set);
      break;
    }
    case kSetNumbered:
    case kTestNumbered: {
      if (first < 1 || last < 1 || last < first) return kBadRange;
      DataField* fields = field_table();
      if (fields == nullptr) return kNoFieldTable;
      for (DataField* f = fields; f->value_cell != nullptr; ++f) {
        if (!numbered(*f, first, last)) continue;
        if (type == kTestNumbered) return bit.on(f) ? 1 : 0;
        if (bit.put(f, set)) reset = true;
      }
      break;
    }
    case kResetKeyin:
      reset = true;
      break;
    default:
      return kBadType;
  }
  if (reset) keyin_reset();
  return 0;
}
