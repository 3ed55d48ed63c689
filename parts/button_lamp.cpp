// button_lamp.cpp - the state machine of buttons and lamps and the switched
// texts and attributes of data fields.
#include "parts/button_lamp.h"

#include <cstring>

#include "base/data_field_record.h"
#include "base/def_tables.h"
#include "base/focus_records.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/mdi_keys.h"
#include "base/mlt_lang.h"
#include "base/noact_table.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/touch_queue.h"
#include "base/tsw_records.h"
#include "datafunc/call_text.h"
#include "datafunc/var_names.h"
#include "parts/data_field.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"
#include "parts/part_id.h"
#include "parts/prop_rows_internal.h"
#include "tovi.h"

// Kinds of the parts whose invert, enable and inhibit signals count.
constexpr std::int16_t kKindInvert = 1;
constexpr std::int16_t kKindEnable = 2;
constexpr std::int16_t kKindInvertAlt = 3;
constexpr std::int16_t kKindInhibit = 4;

// Lamp value bits: bits 0 to 6 choose the colour set, bit 7 blinks.
constexpr std::uint8_t kLampBlink = 0x80;
constexpr std::uint8_t kLampSets = 0x7F;
constexpr int kNoLowestBit = 7;

// Field attributes of the switched fields.
constexpr int kAttrColor = 0;
constexpr int kAttrBack = 1;
constexpr int kAttrX = 4;
constexpr int kAttrY = 5;
constexpr int kAttrCharKind = 7;
// The size code of a language line that has none.
constexpr std::uint8_t kNoSizeCode = 255;
// The text cell of the cell-mode hook: rows of 16 dots, columns of 8.
constexpr int kCellRowDots = 16;
constexpr int kCellColumnDots = 8;

namespace {

DispPartRec* evaluated_part = nullptr;

// ---- signals ----

// A signal's bit is on when every bit of its mask is set; a bit number of -1
// gives the mask 0 and so counts as on.
bool bit_on(const SignalRef& ref, int bit) {
  const std::uint8_t m = signal_bit_mask(bit);
  return (read_signal(ref.flags, &ref.location) & m) == m;
}
bool bit_on(const PartSignal& s) { return bit_on(s.ref, s.bit); }

std::uint8_t main_byte(const DispPartRec& p) {
  return read_signal(p.signal.flags, &p.signal.location);
}

// The main signal at the part's width.
std::int32_t main_value(const DispPartRec& p) {
  switch (p.data_type) {
    case 2:
      return read_signal_word(p.signal.flags, &p.signal.location);
    case 3:
      return read_signal_long(p.signal.flags, &p.signal.location);
    default:
      return main_byte(p);
  }
}

bool same_ref(const SignalRef& a, const SignalRef& b) {
  return signal_ref_differs(a.flags, &a.location, b.flags, &b.location) == 0;
}
bool same_signal(const PartSignal& a, const PartSignal& b) {
  return same_ref(a.ref, b.ref) && a.bit == b.bit;
}

bool has_text(const char* text) { return text[0] != '\0' && std::strcmp(text, kPartNoText) != 0; }

bool list_has_entries(const DisplayList* list) { return list != nullptr && list->count > 0; }

// A condition row fires on the masked value under the sense.
bool row_fires(std::int16_t test, int sense, std::int32_t value) {
  if (test == kCondTestAlways) return true;
  if (test != kCondTestBit) return false;
  return sense != 0 ? value != 0 : value == 0;
}

// ---- the call hold-off ----

// 1 while the hold-off is set and at most 32 ticks old; an older hold-off is
// cleared.
bool call_holdoff_active() {
  if (focus_moved == 0) return false;
  const auto elapsed =
      static_cast<std::int32_t>(f_clock() - static_cast<std::uint32_t>(focus_move_tick));
  if (elapsed <= kCallHoldoffTicks) return true;
  focus_moved = 0;
  return false;
}

bool call_answers(const DispPartRec& p) {
  int error = 0;
  return call_text_exec(p.text, &error) != 0;
}

// ---- one pass over one part ----

// Working values of one part in one pass.
struct PartVisit {
  DispPartRec* part;
  PartEdge* edge;
  const DispPartCond* row = nullptr;  // the row that fired
  bool draw = false;
  int state = 0;
  int found_group = 0;    // state taken from the part at the same place
  int action2_state = 2;  // state drawn by action-2 rows
  bool clear_group = false;
  bool record = false;
  bool answered = false;  // kind 9: the call answered nonzero
  bool highlight_changed = false;
  bool skip_cursor = false;
  std::uint8_t lamp = 0;  // L of the lamp kinds
  PartPos pos{};
  bool pos_valid = false;
  int prop_row = 0;
};

enum class Step { kGoOn, kSkip };

struct PassCtx {
  DispPartsList* parts;
  PartEdge* edges;
  std::int32_t screen;
  int force;
};

Step check_interlock(const PassCtx& c, PartVisit& v) {
  const DispPartRec& p = *v.part;
  if (p.interlock.flags == 0) return Step::kGoOn;
  const bool on = bit_on(p.interlock, p.interlock_bit);
  if (p.kind == kPartInterlocked) {
    release_interlocked(c.parts, c.edges, v.edge, &p, on ? 1 : 0);
    return Step::kGoOn;
  }
  return on ? Step::kSkip : Step::kGoOn;
}

bool same_place(const DispPartRec& a, const DispPartRec& b) {
  return a.pos_count > 0 && b.pos_count > 0 && a.positions != nullptr && b.positions != nullptr &&
         a.positions[0].x == b.positions[0].x && a.positions[0].y == b.positions[0].y &&
         a.width == b.width && a.height == b.height;
}

// The state of a group part taken from the call part standing at its place.
int group_state_at_place(const PassCtx& c, const DispPartRec& p) {
  if (p.off_view == nullptr) return 0;
  for (int i = 0; i < c.parts->count; ++i) {
    const DispPartRec& q = c.parts->parts[i];
    const PartEdge& qe = c.edges[i];
    if (q.kind != kPartPlain || !same_place(p, q)) continue;
    if (list_has_entries(p.off_view)) {
      if (qe.action == 0) {
        const PartPos& at = p.positions[0];
        const int s = checkbox_state_by_rect(c.screen, at.x, at.y, at.x + p.width, at.y + p.height);
        return s == 2 ? 2 : 1;
      }
      return qe.action == 2 ? 2 : 1;
    }
    if (list_has_entries(p.on_view)) return qe.action == 2 ? 2 : 1;
  }
  return 0;
}

Step check_group(const PassCtx& c, PartVisit& v) {
  const DispPartRec& p = *v.part;
  if (p.group_signal.bit == -1) return Step::kGoOn;
  const bool on = bit_on(p.group_signal);
  if (p.kind != kPartGroup) return on ? Step::kSkip : Step::kGoOn;
  if (on) {
    const int found = group_state_at_place(c, p);
    if (found != 0) {
      v.found_group = found;
      if (v.edge->action != 2) v.action2_state = found;
    }
    return Step::kGoOn;
  }
  if (v.edge->action == 2 || v.edge->action == 0) v.clear_group = true;
  if (v.edge->action == 2) {
    for (int i = 0; i < c.parts->count; ++i) {
      const DispPartRec& q = c.parts->parts[i];
      if (q.group_signal.bit != -1 && same_signal(q.group_signal, p.group_signal))
        c.edges[i].action = 0;
    }
  }
  return Step::kGoOn;
}

// Kind 9: the call text decides, the linked field shows the answer.
Step function_call(const PassCtx& c, PartVisit& v) {
  DispPartRec& p = *v.part;
  if (main_byte(p) != 0) return Step::kSkip;
  if (call_holdoff_active()) {
    if (p.held_result == 1) {
      v.answered = true;
      if (field_highlight(&p, 1) != 0) v.highlight_changed = true;
      v.skip_cursor = true;
      return Step::kGoOn;
    }
    if (field_highlight(&p, 0) != 0) v.highlight_changed = true;
    return Step::kSkip;
  }
  if (call_answers(p)) {
    if (field_highlight(&p, 1) != 0) v.highlight_changed = true;
    p.held_result = 1;
    v.answered = true;
    return Step::kGoOn;
  }
  if (v.edge->action == 2 && p.option1 != 0) {
    for (int i = 0; i < c.parts->count; ++i) {
      const DispPartRec& q = c.parts->parts[i];
      if (q.option1 == p.option1 && std::strcmp(q.text, p.text) == 0) {
        c.edges[i].action = 0;
      }
    }
  }
  if (field_highlight(&p, 0) != 0) v.highlight_changed = true;
  p.held_result = 0;
  return Step::kSkip;
}

// Kinds -1 and 12: while the call text answers nonzero it takes over from
// the signal.
Step call_takes_over(PartVisit& v) {
  DispPartRec& p = *v.part;
  if (main_byte(p) != 0) {
    if (v.edge->lamp_bits == 0) v.edge->action = 0;
    return Step::kGoOn;
  }
  if (call_holdoff_active()) {
    if (p.held_result == 1) {
      v.edge->lamp_bits = 0;
      return Step::kSkip;
    }
    v.skip_cursor = true;
    return Step::kGoOn;
  }
  if (call_answers(p)) {
    p.held_result = 1;
    v.edge->lamp_bits = 0;
    return Step::kSkip;
  }
  if (p.held_result == 1) v.edge->action = 0;
  p.held_result = 0;
  return Step::kGoOn;
}

Step check_call_text(const PassCtx& c, PartVisit& v) {
  const DispPartRec& p = *v.part;
  if (!has_text(p.text)) return p.kind == kPartCallButton ? Step::kSkip : Step::kGoOn;
  if (p.kind == kPartCallButton) return function_call(c, v);
  if (p.kind == kPartPlain || p.kind == kPartFocusPlain) return call_takes_over(v);
  return Step::kGoOn;
}

Step check_cursor(PartVisit& v) {
  const DispPartRec& p = *v.part;
  if (v.skip_cursor || !has_text(p.short_text)) return Step::kGoOn;
  const bool focused = (p.option1 == 0 ? tsw_has_cursor(p.short_text, p.option2)
                                       : part_has_cursor(p.short_text, p.option1)) != 0;
  if ((p.kind == kPartLamp || p.kind == kPartRangeLamp) && focused) return Step::kSkip;
  if (p.kind == kPartFocusOnly && !focused) return Step::kSkip;
  return Step::kGoOn;
}

// The sense of the row under the invert, enable and inhibit signals.
Step row_sense(const DispPartRec& p, const DispPartCond& row, int* sense) {
  int s = (row.mask & kCondOnSet) != 0 ? 1 : 0;
  const bool no_enable = p.enable_signal.bit == -1;
  switch (p.kind) {
    case kKindInvert:
    case kKindInvertAlt:
      if (no_enable || p.signal_mode == 0) {
        if (bit_on(p.invert_signal)) s ^= 1;
      } else if (p.signal_mode == 1) {
        if (bit_on(p.invert_signal) || bit_on(p.inhibit_signal)) return Step::kSkip;
      } else if (p.signal_mode == 2) {
        if (bit_on(p.invert_signal) || bit_on(p.inhibit_signal) || !bit_on(p.enable_signal))
          return Step::kSkip;
      }
      break;
    case kKindEnable:
      if (no_enable || p.signal_mode == 0) break;
      if (p.signal_mode == 1) {
        if (bit_on(p.inhibit_signal)) return Step::kSkip;
      } else if (p.signal_mode == 2) {
        if (bit_on(p.inhibit_signal) || !bit_on(p.enable_signal)) return Step::kSkip;
      }
      break;
    case kKindInhibit:
      if (bit_on(p.inhibit_signal)) return Step::kSkip;
      if (p.signal_mode != 0 && !bit_on(p.enable_signal)) return Step::kSkip;
      break;
    default:
      break;
  }
  *sense = s;
  return Step::kGoOn;
}

// A lamp's value: its colour set is chosen, bit 7 makes it follow the blink.
std::int32_t lamp_value(PartVisit& v, std::uint8_t lamp, bool blinks) {
  v.lamp = lamp;
  std::int32_t value = lamp & kLampSets;
  if (value != 0) {
    set_color_set(lowest_bit_index(static_cast<std::uint8_t>(value)));
    if (blinks) value = blink_sig_get(0);
  }
  return value;
}

std::uint8_t lamp_source(const DispPartRec& p) {
  if (p.call == nullptr || p.call->function == nullptr) return main_byte(p);
  auto l = static_cast<std::uint8_t>(p.call->function(p.call->args, 0).value);
  const std::uint8_t b = signal_bit_mask(p.call_option);
  if (b == 0) return l;
  return (l & b) != 0 ? static_cast<std::uint8_t>((l & ~b) | kLampBlink) : (l & kLampSets);
}

Step row_value(PartVisit& v, const DispPartCond& row, std::int32_t* value) {
  const DispPartRec& p = *v.part;
  switch (p.kind) {
    case kPartLamp: {
      const std::uint8_t l = lamp_source(p);
      *value = lamp_value(v, l, (l & kLampBlink) != 0);
      return Step::kGoOn;
    }
    case kPartRangeLamp: {
      const bool blinks =
          p.blink_signal.bit != -1 &&
          (read_signal_byte(p.blink_signal.ref.flags, &p.blink_signal.ref.location) &
           signal_bit_mask(p.blink_signal.bit)) != 0;
      *value = lamp_value(v, range_color(&p), blinks);
      return Step::kGoOn;
    }
    case kPartCallButton:
      if (!v.answered) return Step::kSkip;
      *value = 1;
      return Step::kGoOn;
    default:
      *value = (row.mask & 0xFF) & main_value(p);
      return Step::kGoOn;
  }
}

// What a fired row draws; the walk ends with it.
void row_decision(const PassCtx& c, PartVisit& v, const DispPartCond& row, int sense) {
  DispPartRec& p = *v.part;
  v.row = &row;
  v.pos_valid = part_position(&p, &v.pos) >= 0;
  int same = edge_unchanged(&row, v.edge, &v.pos);
  const bool on_signal = row.test == kCondTestBit && sense == 1;
  if (on_signal && (p.kind == kPartLamp || p.kind == kPartRangeLamp) && same == -1 &&
      lowest_bit_index(v.lamp) != lowest_bit_index(v.edge->lamp_bits)) {
    same = 0;
  }
  if (row.test == kCondTestBit && p.kind == kPartCallButton && v.highlight_changed) same = 0;
  v.prop_row = part_redraw_check(c.force, c.screen, &p, &same);
  if (p.kind == kPartFocusPlain && same == 0) {
    const PartPos& at = v.pos;
    same = tsw_rect_has_cursor(at.x, at.y, at.x + p.width, at.y + p.height);
  }
  if (same != 0) return;
  const bool acts_on =
      row.action == kCondActionOn || (on_signal && p.kind == kPartCallButton && p.held_result == 1);
  if (acts_on) {
    if (v.pos_valid) {
      v.draw = true;
      v.state = v.action2_state == 1 ? 1 : 2;
    }
    v.record = true;
  } else if (row.action == kCondActionOff && v.pos_valid && p.kind != kPartGroup) {
    v.draw = true;
    v.state = 1;
  }
}

// Walks the condition rows; true when a row fired.
bool walk_rows(const PassCtx& c, PartVisit& v) {
  const DispPartRec& p = *v.part;
  if (p.conds == nullptr) return false;
  for (int i = 0; i < p.cond_count; ++i) {
    const DispPartCond& row = p.conds[i];
    if (check_interlock(c, v) == Step::kSkip) return false;
    if (check_group(c, v) == Step::kSkip) return false;
    if (check_call_text(c, v) == Step::kSkip) return false;
    if (check_cursor(v) == Step::kSkip) return false;
    int sense = 0;
    if (row_sense(p, row, &sense) == Step::kSkip) return false;
    std::int32_t value = 0;
    if (row_value(v, row, &value) == Step::kSkip) return false;
    if (!row_fires(row.test, sense, value)) continue;
    row_decision(c, v, row, sense);
    return true;
  }
  return false;
}

}  // namespace

int set_input_part_state(std::int32_t screen, const PartId* id, int action) {
  if (id == nullptr || part_id_role(id) != kRoleLive ||
      (id->part_class != kPartClassInput && id->part_class != kPartClassTqvInput)) {
    return -3;
  }
  if (ScreenList == nullptr || screen < 0 || screen >= Max_Op_Sc) return -3;
  const ScreenListRow& list = ScreenList[screen];
  DataField* fields = list.field_ctx != nullptr ? list.field_ctx->fields : nullptr;
  if (fields == nullptr) return list.field_count != 0 ? -11 : -3;
  int result = -3;
  for (DataField* f = fields; f->value_cell != nullptr; ++f) {
    const int role = part_id_role(&f->part);
    if ((role != kRoleLive && role != kRoleInputFirst) || part_id_equal(&f->part, id) == 0) continue;
    f->input_state = static_cast<std::int16_t>(action);
    result = 0;
  }
  return result;
}

namespace {

// Draws what the walk asked for and records it in the edge.
void finish_part(const PassCtx& c, PartVisit& v) {
  DispPartRec& p = *v.part;
  if (v.draw) {
    set_input_part_state(c.screen, &p.id, v.row->action);
    if (draw_part_with_texts(1, v.state, &p, v.row->value, &v.pos, c.screen, v.prop_row) == 0) {
      v.record = true;
      touch_parts_changed = 1;
    }
    if (part_has_draw_none(&p) != 0 && v.pos_valid) request_screen_redraw();
  }
  if (part_id_role(&p.id) == kRoleGroupState) {
    if (v.clear_group) {
      p.group_state = 0;
    } else if (v.found_group != 0 && p.group_state == 0) {
      p.group_state = static_cast<std::uint8_t>(v.found_group);
    }
  }
  if (!v.record || v.row == nullptr) return;
  PartEdge& e = *v.edge;
  e.x = v.pos.x;
  e.y = v.pos.y;
  e.value = v.row->value;
  e.action = v.pos_valid ? v.row->action : kCondActionOff;
  if (p.kind == kPartLamp || p.kind == kPartRangeLamp) {
    e.lamp_bits = v.lamp;
  } else if (p.kind == kPartPlain || p.kind == kPartFocusPlain) {
    e.lamp_bits = 1;  // drawn through its signal, not by the call text
  }
  clear_part_row_changed(c.screen, &p);
}

// ---- switched fields ----

// A row of a switched field fires on the masked word w.
template <typename Cond>
bool field_row_fires(const Cond& r, std::int16_t w) {
  return row_fires(r.test, (r.mask & kCondOnSet) != 0 ? 1 : 0, w & (r.mask & 0xFF));
}

// The first row of a switched field that fires on w, or null.
const FieldStrCond* first_firing(const FieldStrCond* conds, int count, std::int16_t w) {
  for (int i = 0; i < count; ++i) {
    if (field_row_fires(conds[i], w)) return &conds[i];
  }
  return nullptr;
}

// Copies a text into the text buffer behind the field's buffer slot,
// bounded by its byte size; a field without one keeps its cell.
void field_text_set(const void* key, const char* text) {
  const DataField* f = data_field_find(key, 0);
  if (f == nullptr || text == nullptr) return;
  var_buffer_set_text(f->value_cell, f->size, text);
}

void field_text_from_language(const FieldStrRec& r, const FieldStrCond& row) {
  MltTextLine lines[kMltTextLinesMax];
  const std::uint16_t offset = mlt_text_index(row.text_number);
  if (mlt_text_lookup(row.text_number, offset, lines) < 1) return;
  field_text_set(r.field_key, lines[0].text);
  data_field_set_attr(r.field_key, 0, kAttrX, lines[0].x);
  data_field_set_attr(r.field_key, 0, kAttrY, lines[0].y);
  if (lines[0].colour != kNoSizeCode) {
    data_field_set_attr(r.field_key, 0, kAttrCharKind, lines[0].colour);
  }
}

}  // namespace

DispPartRec* current_disp_part() { return evaluated_part; }

int update_touch_parts(DispPartsList* parts, PartEdge* edges) {
  if (parts == nullptr || edges == nullptr || parts->parts == nullptr) return 0;
  const PassCtx c{parts, edges, op_scrn, touch_parts_changed == 0 ? 1 : 0};
  for (int i = 0; i < parts->count; ++i) {
    if (touch_pending_check(&touch_poll) != 0) break;
    PartVisit v{};
    v.part = &parts->parts[i];
    v.edge = &edges[i];
    evaluated_part = v.part;
    walk_rows(c, v);
    finish_part(c, v);
  }
  evaluated_part = nullptr;
  return 0;
}

int edge_unchanged(const DispPartCond* row, const PartEdge* edge, const PartPos* pos) {
  if (edge->action != 0 && pos->x == edge->x && pos->y == edge->y && row->action == edge->action &&
      row->value == edge->value) {
    return -1;
  }
  return 0;
}

int part_redraw_check(int force, std::int32_t screen, const DispPartRec* part, int* same) {
  int r = 0;
  if (prop_chg_prt == nullptr || part == nullptr) {
    r = -1;
  } else if (screen < 0 || screen >= Max_Op_Sc) {
    r = -2;
  } else {
    const int role = part_id_role(&part->id);
    const PropRowList& list = prop_chg_prt[screen];
    if (role == kRoleHidden || role == kRoleGroupHidden) {
      r = -3;
    } else if (role == kRoleStatic && part->prop_row == 0) {
      r = -5;
    } else if (part->prop_row > list.count) {
      r = -6;
    } else {
      r = part->prop_row;
    }
  }
  if (r < 0) {
    *same = -1;
    return r;
  }
  const bool changed = r > 0 && (prop_chg_prt[screen].rows[r - 1].id.flags & kPartChanged) != 0;
  if (changed || force != 0) *same = 0;
  return r;
}

void clear_part_row_changed(std::int32_t screen, const DispPartRec* part) {
  if (prop_chg_prt == nullptr || part == nullptr || screen < 0 || screen >= Max_Op_Sc) return;
  const PropRowList& list = prop_chg_prt[screen];
  if (part->prop_row == 0 || part->prop_row > list.count) return;
  list.rows[part->prop_row - 1].id.flags &= static_cast<std::uint8_t>(~kPartChanged);
}

int draw_part_with_texts(int draw, int state, DispPartRec* part, int value, const PartPos* pos,
                         std::int32_t screen, int prop_row) {
  if (prop_row < 0) return -1;
  const char* text1 = nullptr;
  const char* text2 = nullptr;
  if (prop_row > 0 && prop_chg_prt != nullptr && prop_row <= prop_chg_prt[screen].count) {
    const PropRow& row = prop_chg_prt[screen].rows[prop_row - 1];
    const char* current = state == 1 ? row.text1 : row.text2;
    if (current != nullptr) {
      text1 = state == 1 ? row.prev_text1 : row.prev_text2;
      text2 = current;
    }
  }
  return draw_part_state(draw, state, part, value, pos, text1, text2, -1, -1);
}

int draw_part_state(int draw, int state, DispPartRec* part, int /*value*/, const PartPos* pos,
                    const char* text1, const char* text2, int color1, int color2) {
  DisplayList* drawing = state == 1 ? part->off_view : part->on_view;
  const int x1 = pos->x;
  const int y1 = pos->y;
  const int x2 = x1 + part->width - 1;
  const int y2 = y1 + part->height - 1;
  if (part->cell_mode == 0) {
    f__setcliprgn(screen_coord(x1), screen_coord(y1), screen_coord(x2), screen_coord(y2));
    poll_screen_change(0, 1);
    set_full_cliprgn();
  } else {
    empty_hook4(y1 / kCellRowDots + 1, x1 / kCellColumnDots + 1, y2 / kCellRowDots + 1,
                x2 / kCellColumnDots + 1);
  }
  if (draw == 1) run_display_list_at(pos->x, pos->y, drawing, text1, text2, color1, color2);
  part->shown_state = static_cast<std::int16_t>(state);
  reset_style_maps();
  tsw_state_set_by_rect(op_scrn, x1, y1, x2 + 1, y2 + 1, static_cast<std::int16_t>(state != 1));
  return 0;
}

int field_highlight(DispPartRec* part, int on) {
  const FieldCtx* ctx = operated_field_ctx();
  if (ctx == nullptr || ctx->fields == nullptr || part->option2 < 0) return 0;
  DataField* f = ctx->fields;
  for (int i = 0; i < part->option2; ++i, ++f) {
    if (f->value_cell == nullptr) return 0;  // the index lies past the fields
  }
  if (f->value_cell == nullptr) return 0;
  if (on == 1 && part->hilite_on == 0) {
    part->saved_color = f->color;
    part->saved_back = f->back_color;
    f->color = part->hilite_color;
    f->back_color = part->hilite_back;
    f->redraw = 1;
    part->hilite_on = 1;
    return 1;
  }
  if (on == 0 && part->hilite_on == 1) {
    if (part->saved_color != -1 && part->saved_back != -1) {
      f->color = static_cast<std::uint8_t>(part->saved_color);
      f->back_color = static_cast<std::uint8_t>(part->saved_back);
    }
    f->redraw = 1;
    part->hilite_on = 0;
    return 1;
  }
  return 0;
}

void release_interlocked(DispPartsList* parts, PartEdge* edges, const PartEdge* edge,
                         const DispPartRec* part, int on) {
  if (!((on == 0 && edge->action == 2) || (on == 1 && edge->action == 1))) return;
  PartPos at{};
  const bool pos_valid = part_position(part, &at) >= 0;
  for (int i = 0; i < parts->count; ++i) {
    const DispPartRec& q = parts->parts[i];
    const bool shares =
        (q.interlock_bit != kNoActBitNone && same_ref(q.interlock, part->interlock) &&
         q.interlock_bit == part->interlock_bit) ||
        (q.group_signal.bit != -1 && same_signal(q.group_signal, part->group_signal));
    if (!shares) continue;
    if (part_has_draw_none(&q) != 0 && pos_valid) request_screen_redraw();
    edges[i].action = 0;
  }
}

int part_has_draw_none(const DispPartRec* part) {
  const DisplayList* l = part->on_view;
  if (l == nullptr || l->entries == nullptr) return 0;
  for (int i = 0; i < l->count; ++i) {
    if (l->entries[i].handler == draw_none) return 1;
  }
  return 0;
}

int lowest_bit_index(std::uint8_t byte) {
  for (int b = 0; b < kNoLowestBit; ++b) {
    if ((byte & (1u << b)) != 0) return b;
  }
  return kNoLowestBit;
}

void field_str_update(FieldStrList* list) {
  if (list == nullptr || list->records == nullptr) return;
  for (int i = 0; i < list->count; ++i) {
    if (touch_pending_check(&touch_poll) != 0) return;
    const FieldStrRec& r = list->records[i];
    const std::int16_t w = read_signal_word(r.signal.flags, &r.signal.location);
    const FieldStrCond* row = first_firing(r.conds, r.cond_count, w);
    if (row == nullptr) continue;
    if (r.form == 0) {
      field_text_set(r.field_key, row->text);
    } else {
      field_text_from_language(r, *row);
    }
  }
}

void field_attr_update(FieldAttrList* list) {
  if (list == nullptr || list->records == nullptr) return;
  for (int i = 0; i < list->count; ++i) {
    if (touch_pending_check(&touch_poll) != 0) return;
    const FieldAttrRec& r = list->records[i];
    const std::int16_t w = read_signal_word(r.signal.flags, &r.signal.location);
    // A firing row with another action is passed over.
    for (int k = 0; k < r.cond_count; ++k) {
      const FieldAttrCond& row = r.conds[k];
      if (!field_row_fires(row, w)) continue;
      if (row.action == kFieldActionHide) {
        data_field_show(r.field_key, 0, 0);
        break;
      }
      if (row.action == kFieldActionShow) {
        data_field_set_attr(r.field_key, 0, kAttrColor, row.color);
        data_field_set_attr(r.field_key, 0, kAttrBack, row.back_color);
        data_field_show(r.field_key, 0, 1);
        break;
      }
    }
  }
}

void button_lamp_reset() { evaluated_part = nullptr; }
