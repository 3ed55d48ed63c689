// mcd_parts.cpp - the displayed parts of a ".mcd" member: each row is built
// into its part record with its conditions, positions, call and signals;
// then the symbols of the parts are loaded and each part gets its role.
#include <cstring>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/data_notes.h"
#include "base/def_tables.h"
#include "base/drawing_rows.h"
#include "base/helpers.h"
#include "base/memfile.h"
#include "base/noact_lists.h"
#include "base/noact_table.h"
#include "base/part_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/tsw_records.h"
#include "datafunc/call_text.h"
#include "datafunc/var_names.h"
#include "loaders/mcd_reader.h"
#include "loaders/mcd_reader_internal.h"
#include "loaders/symbol_parts.h"
#include "parts/part_id.h"
#include "tovi.h"

namespace mcd_detail {

namespace {

// Call option of a part without a call.
constexpr std::uint8_t kNoCallOption = 255;

// Work record of one part while the member is read.
struct PartWork {
  // Copied from one of the loaded views by load_part_symbols and passed on to the part by
  // finish_part_ids.
  PartId id;
  std::uint8_t subkind;
  std::uint8_t cond_kind;
  // 1 when conditional_part finds that the condition holds the part back; part_role then picks a
  // hidden role for most subkinds.
  std::uint8_t held;
  // Kept here until the end because the part in the next row can still change it.
  std::uint8_t role;
  std::int32_t line;  // the part's row in the member
};

// Owns the arrays of all parts while the member is read, until parts_commit hands them to the
// screen lists or parts_build_free releases them. The conditions, positions and calls of all parts
// lie one behind the other in shared arrays. Each total is the room announced by the member and
// each used count is the next free index. Parts point straight into these arrays, so they must not
// be moved once a part is built.
struct PartsBuild {
  int count;
  DispPartRec* parts;
  DispPartCond* conds;
  int cond_total;
  int conds_used;
  PartPos* positions;
  int pos_total;
  int pos_used;
  PartCallRec* calls;
  int call_total;
  int calls_used;
  // Symbol names by part index, needed only until the symbols are loaded.
  char (*names)[kSymbolNameSize];
  CrtCrdRow** crd;
  char** text_slots;
  PartWork* work;
};

// Appends the condition rows of a part in slot order (a row of action 0
// makes none): false when they would pass the announced count.
bool append_part_conds(PartsBuild* b, DispPartRec* part, const PartRow& row) {
  part->conds = &b->conds[b->conds_used];
  for (int s = 0; s < kCondSlots; ++s) {
    const FieldEntry& e = row.conds[s];
    if (!e.given || e.action == 0) continue;
    // Tested after the skip above, so entries that make no row use up no room. With a total of 4
    // and 3 used, one more row fits and the next one fails.
    if (b->conds_used >= b->cond_total) return false;
    DispPartCond& cond = b->conds[b->conds_used++];
    cond.test = slot_test(s);
    cond.mask = slot_mask(s);
    cond.action = e.action;
    cond.value = e.number;
    ++part->cond_count;
  }
  return true;
}

bool append_positions(PartsBuild* b, DispPartRec* part, const PartRow& row) {
  // Compares with the room left: with 10 in total and 8 used, a row of 3 positions fails and a row
  // of 2 fits. read_positions has already refused negative counts, so the copy size below cannot
  // wrap.
  if (row.pos_count > b->pos_total - b->pos_used) return false;
  part->positions = &b->positions[b->pos_used];
  part->pos_count = row.pos_count;
  std::memcpy(part->positions, row.pos, static_cast<std::size_t>(row.pos_count) * sizeof(PartPos));
  b->pos_used += row.pos_count;
  return true;
}

// The call of a lamp: kMcdOk, or kMcdBadRow for a call beyond the count or a
// function not in the table.
int build_part_call(PartsBuild* b, DispPartRec* part, const PartRow& row) {
  part->call = nullptr;
  part->call_option = kNoCallOption;
  // Parts of other kinds keep the null call and the option kNoCallOption set above.
  if (part->kind != kPartLamp && part->kind != kPartRangeLamp) return kMcdOk;
  if (is_null_name(row.call_text)) return kMcdOk;
  if (b->calls_used >= b->call_total) return kMcdBadRow;
  PartCallRec& call = b->calls[b->calls_used];
  // Zeroed first because the whole argument array is copied into the record, including arguments
  // the text does not give.
  QvFuncArgs args = {};
  std::uint8_t flag = 0;
  call_text_parse(row.call_text, &call.function, &args, kPartCallArgs, &flag);
  if (call.function == illegal_qvfunc) return kMcdBadRow;
  std::memcpy(call.args, args.arg, sizeof call.args);
  call.task_index_flag = flag;
  // Raised only once the call is accepted, so a refused function takes no record.
  ++b->calls_used;
  part->call = &call;
  // A range lamp keeps kNoCallOption, since its form reads no call option.
  if (part->kind == kPartLamp) part->call_option = static_cast<std::uint8_t>(row.call_option);
  return kMcdOk;
}

// A negative bit means the part has no such signal. The reference is then emptied and the result
// is success without a lookup, so the null names left by part_row_defaults cause no failure.
bool resolve_part_signal(const char* name, std::int8_t bit, VarWidth width, PartSignal* out) {
  out->bit = bit;
  if (bit < 0) {
    out->ref = SignalRef{};
    return true;
  }
  return resolve_var(name, width, &out->ref);
}

// The signals of a part by its kind: kMcdOk or kMcdUnresolved.
int resolve_part_signals(DispPartRec* part, const PartRow& row) {
  bool ok = true;
  switch (part->kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      // A form that reads no vars leaves their bits at -1, and the three extra signals come out
      // empty. The first name that does not resolve ends the chain.
      ok = resolve_var(row.signal, VarWidth::kByte, &part->signal) &&
           resolve_part_signal(row.vars[0], static_cast<std::int8_t>(row.var_bits[0]),
                               VarWidth::kByte, &part->invert_signal) &&
           resolve_part_signal(row.vars[1], static_cast<std::int8_t>(row.var_bits[1]),
                               VarWidth::kByte, &part->enable_signal) &&
           resolve_part_signal(row.vars[2], static_cast<std::int8_t>(row.var_bits[2]),
                               VarWidth::kByte, &part->inhibit_signal);
      part->signal_mode = row.option_byte;
      break;
    case kPartRangeLamp: {
      // Types 0..5: byte, byte, word, word, long, long (second variants odd).
      static const std::int16_t kDataTypes[6] = {1, 4, 2, 5, 3, 6};
      static const VarWidth kWidths[6] = {VarWidth::kByte, VarWidth::kByte, VarWidth::kWord,
                                          VarWidth::kWord, VarWidth::kLong, VarWidth::kLong};
      // Another type names no variable: the signal stays unresolved.
      ok = row.var_type >= 0 && row.var_type < 6;
      // The type is checked before it indexes the two tables. Type 3, for example, gives data type
      // 5 and a word-wide variable.
      if (ok) {
        part->data_type = kDataTypes[row.var_type];
        ok = resolve_var(row.signal, kWidths[row.var_type], &part->signal);
      }
      part->range_row = row.value_number;
      // The second variable of a range lamp is its blink signal, which is why build_part does not
      // resolve it again as the group signal. Testing ok first keeps an earlier failure.
      ok = ok && resolve_part_signal(row.second, static_cast<std::int8_t>(row.second_bit),
                                     VarWidth::kByte, &part->blink_signal);
      break;
    }
    case kPartCallButton:
      // For a call button the two option bytes are the highlight colours.
      part->hilite_color = row.opt_byte1;
      part->hilite_back = row.opt_byte2;
      ok = resolve_var(row.signal, VarWidth::kByte, &part->signal);
      break;
    default:
      ok = resolve_var(row.signal, VarWidth::kByte, &part->signal);
      break;
  }
  return ok ? kMcdOk : kMcdUnresolved;
}

// The held flag and no-action condition of a conditional part.
void conditional_part(DispPartRec* part, PartWork* work, const PartRow& row) {
  work->cond_kind = row.cond_kind;
  if (row.cond_kind == kCondNone) return;
  // For a slot that is not dynamic, the bit read now settles the matter for good. A dynamic slot
  // is not judged here; its location is stored in the part instead.
  const bool dynamic = noact_slot_dynamic(row.slot) != 0;
  // Moves the wanted bit to the lowest place: a state of 5 with bit 2 gives 1, and with bit 1
  // gives 0.
  const bool bit_set = (noact_tbl.state[row.slot] >> row.slot_bit & 1) != 0;
  if (row.cond_kind == kCondX) {
    // A part of this condition is held while the bit is set, or in any case when the inner tag
    // says so.
    work->held = row.inner_held_tag || (!dynamic && bit_set) ? 1 : 0;
  } else {
    // The opposite sense of the branch above: here a clear bit holds the part.
    work->held = !dynamic && !bit_set ? 1 : 0;
  }
  if (!dynamic) return;
  part->interlock_slot = row.slot;
  part->interlock_bit = static_cast<std::uint8_t>(row.slot_bit);
  part->interlock.flags = resolve_noact_var(row.slot, &part->interlock.location);
  // Bit 3 gives the mask 8. The bit is at most kBitMax, as read_slot_bit has checked.
  part->interlock.mask = static_cast<std::uint8_t>(1u << row.slot_bit);
  // From here on the part no longer has the kind from its row, so the later steps that go by kind
  // see an interlocked part.
  if (row.cond_kind == kCondEight) part->kind = kPartInterlocked;
}

// Fills one part from its row: kMcdOk or the failing result.
int build_part(PartsBuild* b, int index, const PartRow& row) {
  DispPartRec* part = &b->parts[index];
  PartWork* work = &b->work[index];
  part->kind = row.kind;
  // Stands for no interlock; conditional_part replaces it when the slot is dynamic.
  part->interlock_bit = kNoActBitNone;
  // Must come before the call and the signals are built, because both go by part->kind and this
  // step may change it.
  conditional_part(part, work, row);
  if (!append_part_conds(b, part, row) || !append_positions(b, part, row)) return kMcdBadRow;
  part->signal_bit = row.bit;
  const int call = build_part_call(b, part, row);
  if (call != kMcdOk) return call;
  if (resolve_part_signals(part, row) != kMcdOk) return kMcdUnresolved;
  // Form six has already used its second variable as the blink signal, so its group signal is
  // marked as absent below.
  if (row.form != PartForm::kSix &&
      !resolve_part_signal(row.second, static_cast<std::int8_t>(row.second_bit), VarWidth::kByte,
                           &part->group_signal)) {
    return kMcdUnresolved;
  }
  if (row.form == PartForm::kSix) part->group_signal.bit = -1;
  part->width = row.width;
  part->height = row.height;
  part->cell_mode = row.mode;
  copy_text(part->text, sizeof part->text, row.text);
  copy_text(part->short_text, sizeof part->short_text, row.short_text);
  part->option1 = row.option1;
  part->option2 = row.option2;
  part->saved_color = -1;
  part->saved_back = -1;
  part->hilite_on = 0;
  part->shown_state = 1;
  // Copied because the caller reuses the row for the next line, while the symbols are loaded only
  // after all rows are read.
  copy_text(b->names[index], kSymbolNameSize, row.symbol);
  if (!resolve_var(row.index_var, VarWidth::kWord, &part->pos_source)) return kMcdUnresolved;
  return kMcdOk;
}

// ---- displayed parts: roles ----

int part_role(int subkind, int cond_kind, bool held, int kind) {
  switch (subkind) {
    case 3:
      return cond_kind == kCondX ? kRoleLive : cond_kind == kCondEight ? kRoleStatic : kRoleNone;
    case 2:
      if (held) return kRoleHidden;
      if (cond_kind == kCondX) return kRoleLive;
      if (cond_kind == kCondEight)
        return kind == kPartInterlocked ? kRoleInterlock : kRoleLookupOnly;
      return kRoleNone;
    case 4:
      return held ? kRoleGroupHidden : kRoleGroupState;
    default:
      return held && kind != kPartInterlocked ? kRoleHidden : kRoleLive;
  }
}

// Writes the role into both views so that they agree; a missing view or one whose part class is 0
// is left alone.
void lists_set_role(DispPartRec* part, int role) {
  if (part->on_view != nullptr && part->on_view->part.part_class != 0)
    part_id_set_role(&part->on_view->part, role);
  if (part->off_view != nullptr && part->off_view->part.part_class != 0) {
    part_id_set_role(&part->off_view->part, role);
  }
}

// Notes which member of which row did not open: the runtime's own message
// names neither.
void note_member_not_opened(const char* mcd, const char* member, std::int32_t line) {
  // The lookup only tells a missing member from one that does not read. A member that is found is
  // closed again at once.
  const bool found = archive_find_member(member, 0) == kArchiveOk;
  if (found) archive_close(0);
  data_note("%s line %d: the part member %s %s", mcd, static_cast<int>(line), member,
            found ? "does not open: its first line does not read"
                  : "is not in the screen data");
}

// Loads the symbol member of every part and gives each its role; mcd is the
// ".mcd" member whose rows name them.
int load_part_symbols(PartsBuild* b, const char* mcd) {
  for (int i = 0; i < b->count; ++i) {
    DispPartRec* part = &b->parts[i];
    PartWork* work = &b->work[i];
    if (is_null_name(b->names[i])) continue;
    // Starts at 0 for each part, so a group number cannot carry over from the part before.
    std::int16_t group = 0;
    const int r = symbol_part_load(b->names[i], &part->on_view, &part->off_view, &b->crd[i],
                                   &b->text_slots[i], &group);
    // Only this failure is noted by name; another bad result just makes the row bad.
    if (r == kSymbolNotOpened) {
      note_member_not_opened(mcd, b->names[i], work->line);
      return kMcdNoSymbol;
    }
    if (r != kSymbolOk) return kMcdBadRow;
    part->radio_group = group;
    if (part->on_view == nullptr) continue;
    // The on view gives the identity unless its part class is 0 and there is an off view to take
    // it from.
    work->id = part->on_view->part.part_class != 0 || part->off_view == nullptr
                   ? part->on_view->part
                   : part->off_view->part;
    work->subkind = static_cast<std::uint8_t>(part_id_subkind(&work->id));
    work->role = static_cast<std::uint8_t>(
        part_role(work->subkind, work->cond_kind, work->held != 0, part->kind));
    lists_set_role(part, work->role);
    // Compares only with the row directly before. If three rows in a run match their neighbours,
    // the first two become kRoleInputFirst and the last keeps its own role.
    if (i > 0 && is_same_tqvinput(&b->work[i - 1].id, &work->id) != 0) {
      b->work[i - 1].role = kRoleInputFirst;
      lists_set_role(&b->parts[i - 1], kRoleInputFirst);
    }
  }
  touch_parts_changed = 0;
  return kMcdOk;
}

// Runs after all symbols are loaded, because loading a row can change the role of the one before
// it.
void finish_part_ids(PartsBuild* b) {
  for (int i = 0; i < b->count; ++i) {
    DispPartRec* part = &b->parts[i];
    const PartWork& work = b->work[i];
    part->id = work.id;
    part_id_set_subkind(&part->id, work.subkind);
    // The identity was copied from the view before its role was set, so the role has to be written
    // into the part's own copy.
    part_id_set_role(&part->id, work.role);
    part->prop_row = 0;
    // For these two roles the actions read from the row are replaced by action 2.
    if (work.role == kRoleStatic || work.role == kRoleLookupOnly) {
      for (int k = 0; k < part->cond_count; ++k) part->conds[k].action = 2;
    }
  }
}

// ---- displayed parts: the passes ----

// The first pass over the part rows: the dynamic slots of the conditional
// rows join the screen's no-action list; then the member is rewound to the
// first part row.
int conditional_pass(int parts, int lines_before) {
  char line[kMcdLineSize];
  for (int i = 0; i < parts; ++i) {
    if (mcd_read_line(line) != kMcdOk) return kMcdBadRow;
    const TagInfo tag = tag_info(line);
    // Rows without a condition are only read past; their fields are checked in the second pass.
    if (tag.form != PartForm::kEight && tag.form != PartForm::kConditional) continue;
    PartRow row{};
    DefCursor c = row_fields(line, tag.skip);
    if (!read_slot_bit(&row, &c)) return kMcdBadRow;
    if (noact_slot_dynamic(row.slot) != 0 && noact_scrn_add(op_scrn, row.slot) != 0)
      return kMcdNoMemory;
  }
  // With 12 lines before the parts, skipping 12 makes the next line read number 13, the first part
  // row again.
  return memfile_skip_lines(lines_before) == 0 ? kMcdOk : kMcdRewind;
}

// The drawings go first, since their pointers are held in the parts, crd and text_slots arrays
// freed below. It also serves a build that stopped partway through loading the symbols.
void parts_build_free(PartsBuild* b) {
  for (int i = 0; b->parts != nullptr && i < b->count; ++i) {
    part_drawings_free(&b->parts[i], b->crd[i], b->text_slots[i]);
  }
  f_free(b->parts);
  f_free(b->conds);
  f_free(b->positions);
  f_free(b->calls);
  f_free(b->names);
  f_free(b->crd);
  f_free(b->text_slots);
  f_free(b->work);
  *b = PartsBuild{};
}

void parts_build_alloc(PartsBuild* b, const McdCounts& n) {
  b->count = n.parts;
  b->parts = alloc_rows<DispPartRec>(n.parts);
  b->conds = alloc_rows<DispPartCond>(n.part_conds);
  // A count below zero becomes 0, so the first append is refused instead of being measured against
  // a negative limit.
  b->cond_total = n.part_conds > 0 ? n.part_conds : 0;
  b->positions = alloc_rows<PartPos>(n.positions);
  b->pos_total = n.positions > 0 ? n.positions : 0;
  b->call_total = n.calls > 0 ? n.calls : 0;
  b->calls = n.calls > 0 ? alloc_rows<PartCallRec>(n.calls) : nullptr;
  b->names = static_cast<char(*)[kSymbolNameSize]>(
      checked_calloc(static_cast<std::size_t>(n.parts), kSymbolNameSize));
  b->crd = alloc_rows<CrtCrdRow*>(n.parts);
  b->text_slots = alloc_rows<char*>(n.parts);
  b->work = alloc_rows<PartWork>(n.parts);
}

// The slots of the touch switches must be added before the merge to be part of it. A merge result
// other than 0 is returned as it is and ends the reading of the parts.
int noact_lists_finish() {
  switch_noact_slots(true);
  const int r = noact_scrn_merge(op_scrn);
  if (r != 0) return r;
  noact_cur_clear();
  noact_scrn_shrink(op_scrn);
  noact_scrn_read(op_scrn);
  return kMcdOk;
}

// Hands the arrays to the lists of the operated screen, which own them from here on, so
// parts_build_free must not be called on this build afterwards. Names and work records served only
// the building and are freed.
void parts_commit(PartsBuild* b) {
  const std::int32_t s = op_scrn;
  DispPartsList* list = get_disp_parts_list(s);
  list->count = static_cast<std::int16_t>(b->count);
  list->parts = b->parts;
  list->calls = b->calls;
  DspPrtBitLst[s] = b->conds;
  DspPrtCrdLst[s] = b->positions;
  PrtCrdLst[s] = b->crd;
  PrtSCmdLst[s] = b->text_slots;
  // An edge array left from an earlier load of this screen is released before its pointer is
  // replaced.
  if (disp_parts_edge_p[s] != nullptr) f_free(disp_parts_edge_p[s]);
  disp_parts_edge_p[s] = alloc_rows<PartEdge>(b->count);
  f_free(b->names);
  f_free(b->work);
}

}  // namespace

// Counts the touch switches whose no-action slot is dynamic and, with add, also enters each slot
// in the screen's list. The result counts switches, not slots: two switches on one slot give 2.
// Without a switch list it is 0.
int switch_noact_slots(bool add) {
  int n = 0;
  const TswListRow* row = tsw_list != nullptr ? &tsw_list[op_scrn] : nullptr;
  for (int i = 0; row != nullptr && i < row->switch_count; ++i) {
    const TouchSwitch& sw = row->switches[i];
    if (sw.noact_kind == 0 || noact_slot_dynamic(sw.noact_slot) == 0) continue;
    if (add) noact_scrn_add(op_scrn, sw.noact_slot);
    ++n;
  }
  return n;
}

// Reads the displayed-part rows of the member.
int disp_parts_mk(const McdCounts& n, const char* member) {
  // The part rows follow the lines read so far (the pass below reads them
  // twice, so their lines are counted from here).
  const std::int32_t lines_before = memfile_line_count(1);
  if (n.conditional != 0) {
    const int r = conditional_pass(n.parts, lines_before);
    if (r != kMcdOk) return r;
  }
  // A screen without parts still needs its no-action lists, because its touch switches may use
  // dynamic slots.
  if (n.parts <= 0) return noact_lists_finish();
  PartsBuild b{};
  parts_build_alloc(&b, n);
  auto* line = static_cast<char*>(checked_malloc(kMcdLineSize));
  // One row and one set of entries serve all lines: parse_part_row clears them each time and
  // build_part copies what it keeps.
  auto* row = static_cast<PartRow*>(checked_calloc(1, sizeof(PartRow)));
  auto* conds = static_cast<FieldEntry*>(checked_calloc(kCondSlots, sizeof(FieldEntry)));
  int result = kMcdOk;
  for (int i = 0; i < n.parts && result == kMcdOk; ++i) {
    if (mcd_read_line(line) != kMcdOk || !parse_part_row(line, row, conds)) {
      result = kMcdBadRow;
    } else {
      result = build_part(&b, i, *row);
      b.work[i].line = lines_before + i + 1;
    }
  }
  f_free(line);
  f_free(row);
  f_free(conds);
  if (result == kMcdOk) result = noact_lists_finish();
  // Comes after all rows are built, because the roles depend on the kind and the held flag that
  // build_part sets.
  if (result == kMcdOk) result = load_part_symbols(&b, member);
  if (result != kMcdOk) {
    // One failure drops the whole group, including symbols already loaded, and leaves no part in
    // the screen lists.
    parts_build_free(&b);
    return result;
  }
  // Must come before parts_commit, which frees the work records this step reads.
  finish_part_ids(&b);
  parts_commit(&b);
  return kMcdOk;
}

// Clears the view pointers in the part so that none points to a freed view. The other two pointers
// are passed by value, so the caller must drop its own copies.
void part_drawings_free(DispPartRec* part, CrtCrdRow* crd, char* text_slots) {
  symbol_part_free(part->on_view, part->off_view, crd, text_slots);
  part->on_view = nullptr;
  part->off_view = nullptr;
}

}  // namespace mcd_detail
