// crt_record_lists.cpp - the lists of the field, message and chart records of
// a ".crt" member: sized from the header row, filled record by record through
// the parsers, kept with the screen, released with it.
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/chart_rows.h"
#include "base/console.h"
#include "base/field_param_rows.h"
#include "base/history_rows.h"
#include "base/image_lamp_rows.h"
#include "base/keyin_records.h"
#include "base/log_tables.h"
#include "base/message_list_rows.h"
#include "base/noact_lists.h"
#include "base/screen_index.h"
#include "base/screen_record_lists.h"
#include "base/startup_config.h"
#include "base/text_message_rows.h"
#include "base/tsw_records.h"
#include "datafunc/qvfunc_table.h"
#include "loaders/crt_charts_internal.h"
#include "loaders/crt_fields_internal.h"
#include "loaders/crt_kinds.h"
#include "loaders/crt_messages_internal.h"
#include "loaders/crt_reader.h"
#include "loaders/def_reader.h"
#include "loaders/mcd_reader.h"
#include "loaders/record_notes_internal.h"
#include "loaders/symbol_parts.h"
#include "parts/data_field.h"
#include "tovi.h"

namespace {

// Header columns (from 0) of the records that take an FFPrmLst row.
constexpr int kParamColumns[] = {kColFF, kColFN, kColFS, kColFT, kColFL, kColFH, kColFM};

}  // namespace



namespace {

// Gives n zero-filled rows, or null when n is zero or negative. A list of capacity 0 therefore has
// a null pointer, and the capacity tests before each use keep that pointer from being indexed.
template <typename T>
T* zeroed_rows(int n) {
  return n > 0 ? static_cast<T*>(checked_calloc(static_cast<std::size_t>(n), sizeof(T))) : nullptr;
}

// A negative header count is read as 0, so one bad column cannot lower the sum that sizes the
// shared parameter rows.
int count_at(const CrtLoad* load, int column) {
  return load->counts[column] > 0 ? load->counts[column] : 0;
}

// The record lists of the load, or null (a reader with no lists refuses).
CrtRecordLists* lists_of(CrtLoad* load) { return load->record_lists; }

// A history whose rows are freed must not stay linked.
void history_links_drop(const CrtRecordLists* l) {
  // The histories live inside the parameter rows, so without those rows no link can point into
  // this list.
  if (l->params == nullptr) return;
  for (ALTableRow& row : ALTable) {
    // The match is by address: hist is embedded in the parameter row, so a table row whose part is
    // one of these addresses would dangle once params is freed. The whole table row is reset, not
    // just the pointer.
    for (int i = 0; i < l->param_cap; ++i) {
      if (row.part == &l->params[i].hist) row = ALTableRow{};
    }
  }
}

// Frees inner blocks before the arrays that hold their pointers: links into params are dropped
// first, then the charts' own blocks and each FH history, and last the row arrays and the list
// itself. A null list is accepted, which callers rely on when nothing was kept.
void lists_free(CrtRecordLists* l) {
  if (l == nullptr) return;
  history_links_drop(l);
  crt_charts_free(l->lines, l->line_cap, l->bars, l->bar_cap, l->pies, l->pie_cap);
  for (int i = 0; l->fh_lists != nullptr && i < l->fh_cap; ++i) f_free(l->fh_lists[i].history);
  void* blocks[] = {l->params,     l->fk,          l->fk_args,   l->ft.actions, l->ft.highlights,
                    l->ft.symbols, l->ft.displays, l->ft.slots,  l->ft.chars,   l->ft_files,
                    l->fl_lists,   l->fh_lists,    l->fh_fields, l->fh_formats, l->fh_messages,
                    l->lamps,      l->graphs,      l->meters,    l->lines,      l->bars,
                    l->pies,       l->keyin};
  for (void* b : blocks) f_free(b);
  f_free(l);
}

// The data field rows of the next field: false when the header gave none.
bool take_field(CrtLoad* load, int* index, CrtFieldRows* rows) {
  *index = crt_take_field(load);
  // A negative index leaves rows unset, so callers must stop there. On success the three pointers
  // name the same index in the parallel field, data field and part arrays.
  if (*index < 0) return false;
  *rows = CrtFieldRows{&load->field_recs[*index], &load->fields[*index], &load->part_recs[*index]};
  return true;
}

// The next FFPrmLst row, or null when the header gave none.
FieldParamRow* take_param(CrtRecordLists* l) {
  // The position moves on when the row is handed out, not when its parser succeeds, so a record
  // that fails later has still used up its row.
  return l->param_pos < l->param_cap ? &l->params[l->param_pos++] : nullptr;
}

// Ends a field record: its parameter row, the key link's field and the
// slots to stamp.
int field_done(CrtLoad* load, int index, void* param, KeyLinkRow* link, int result) {
  // A failed parse passes its code through before anything is recorded: the field's parameter
  // pointer, the link's field index and the collected slots stay as they were.
  if (result != 0) return result;
  load->field_params[index] = param;
  // This index is what ties a key link back to its field, as links are numbered separately from
  // fields.
  if (link != nullptr) link->field_index = static_cast<std::int16_t>(index);
  crt_collect_field_slots(load, index);
  return 0;
}

MsgKindTable kinds_of(const CrtLoad* load) {
  return MsgKindTable{load->msg_kinds, load->msg_kind_count};
}

// The key-in buffer field of the screen: a later FI or FJ record replaces an
// earlier one; a reading again fills the kept one.
KeyInFieldRec* keyin_take(CrtLoad* load, CrtRecordLists* l) {
  // On a first reading a second FI or FJ record starts from a fresh zeroed row, so no value of the
  // earlier record shows through. On a reading again the row must stay at its address, because the
  // screen's row points at it.
  if (l->keyin != nullptr && !load->reuse) {
    f_free(l->keyin);
    l->keyin = nullptr;
  }
  if (l->keyin == nullptr) l->keyin = zeroed_rows<KeyInFieldRec>(1);
  return l->keyin;
}

// The shared records of the run, made at the first record that needs them.
void keyin_link_need() {
  // The record is shared by all screens and is made once, so later loads find it set and leave its
  // contents alone.
  if (keyin_link == nullptr) keyin_link = zeroed_rows<KeyInLink>(1);
}
void keyin_buf_need() {
  if (keyin_buf == nullptr) keyin_buf = zeroed_rows<KeyInBufRec>(1);
}

int field_record(CrtLoad* load, CrtRecordLists* l, int kind, const char* line) {
  int index = 0;
  CrtFieldRows rows{};
  // The field is taken before the kind is looked at, so fields are numbered in record order across
  // all kinds of this group.
  if (!take_field(load, &index, &rows)) return -1;
  const MsgKindTable kinds = kinds_of(load);
  // These three kinds carry a key link, and the shared link record has to exist before their
  // parsers run.
  if (kind == kCrtFN || kind == kCrtFS || kind == kCrtFK) keyin_link_need();
  switch (kind) {
    case kCrtF:
      return field_done(load, index, nullptr, nullptr, crt_read_f(line, rows, &kinds));
    case kCrtFF: {
      // The same parameter row goes to the parser, through its args part, and to field_done, which
      // stores its address as the field's parameter.
      FieldParamRow* p = take_param(l);
      if (p == nullptr) return -1;
      return field_done(load, index, p, nullptr, crt_read_ff(line, rows, &p->args, &kinds));
    }
    case kCrtFN:
    case kCrtFS: {
      FieldParamRow* p = take_param(l);
      // Both rows are taken before either is tested. FN and FS then differ in the part of the
      // parameter row they fill: args for FN, fs for FS.
      KeyLinkRow* link = crt_take_key_link(load);
      if (p == nullptr || link == nullptr) return -1;
      const int r = kind == kCrtFN ? crt_read_fn(line, rows, &p->args, link, &kinds)
                                   : crt_read_fs(line, rows, &p->fs, link, &kinds);
      return field_done(load, index, p, link, r);
    }
    case kCrtFK: {
      // FK fields draw on their own list instead of the shared parameter rows, which is why
      // field_param_row finds no match for them.
      KeyLinkRow* link = crt_take_key_link(load);
      if (l->fk_pos >= l->fk_cap || link == nullptr) return -1;
      FkParamRow* fk = &l->fk[l->fk_pos];
      // Each FK row owns two neighbouring argument rows: position 3 uses args 6 and 7. The array
      // is allocated with 2 * fk_cap rows to match.
      QvFuncArgs* args = &l->fk_args[2 * l->fk_pos];
      ++l->fk_pos;
      return field_done(load, index, fk, link, crt_read_fk(line, rows, fk, args, link, &kinds));
    }
    case kCrtFI:
    case kCrtFJ: {
      keyin_buf_need();
      KeyInFieldRec* k = keyin_take(load, l);
      const int r =
          kind == kCrtFI ? crt_read_fi(line, rows, k, &kinds) : crt_read_fj(line, rows, k, &kinds);
      // The shared buffer gets a copy, so it must wait until the parser has filled the row; a
      // failed record leaves the buffer as it was.
      if (r == 0) keyin_buf_share(k);
      return field_done(load, index, nullptr, nullptr, r);
    }
    default:
      return 0;
  }
}

int ft_record(CrtLoad* load, CrtRecordLists* l, const char* line) {
  int index = 0;
  CrtFieldRows rows{};
  // The capacity is tested first, so a record beyond the header's FT count fails without using up
  // a data field.
  if (l->ft_pos >= l->ft_cap || !take_field(load, &index, &rows)) return -1;
  FieldParamRow* p = take_param(l);
  if (p == nullptr) return -1;
  // One index serves the symbol, display, slot and file rows of a text message, so these arrays
  // stay parallel.
  const int i = l->ft_pos++;
  FtSymbolRow* symbol = &l->ft.symbols[i];
  FtDisplayRow* display = &l->ft.displays[i];
  // These links are plain addresses into the symbol, display and slot arrays, so those arrays must
  // not be reallocated while the screen lives. The action and highlight rows are the ones that get
  // cut later.
  symbol->display_row = display;
  display->slot = &l->ft.slots[i];
  // Action and highlight rows are shared by all FT records of the member. The parser gets the
  // counts so far and the capacities, and adds its rows behind those of earlier records.
  CrtFtRows ft{&p->ft,           &l->ft_files[i],    symbol,
               l->ft.actions,    l->action_count,    l->action_cap,
               l->ft.highlights, l->highlight_count, l->highlight_cap};
  const MsgKindTable kinds = kinds_of(load);
  const int r = crt_read_ft(line, rows, &ft, &kinds);
  // The counts are passed by value in ft, so they must be copied back or the next FT record would
  // overwrite these rows.
  l->action_count = ft.action_count;
  l->highlight_count = ft.highlight_count;
  if (r == 0) {
    // The display row and its slot keep copies of values the parser has just set, so this step
    // cannot come before the read and is left out when it failed.
    display->box_width = p->ft.box_width;
    display->box_height = p->ft.box_height;
    display->slot->value28 = symbol->value28;
    display->slot->value29 = symbol->value29;
  }
  return field_done(load, index, p, nullptr, r);
}

// The member's next line for a message list's "TC " lines.
int member_next_line(char* buffer, std::size_t size) {
  return record_read_line(buffer, static_cast<int>(size));
}

int message_record(CrtLoad* load, CrtRecordLists* l, int kind, const char* line) {
  // FT leaves before the common steps because ft_record takes its own field and parameter row;
  // taking them here too would use up two of each for one record.
  if (kind == kCrtFT) return ft_record(load, l, line);
  int index = 0;
  CrtFieldRows rows{};
  if (!take_field(load, &index, &rows)) return -1;
  FieldParamRow* p = take_param(l);
  if (p == nullptr) return -1;
  const MsgKindTable kinds = kinds_of(load);
  switch (kind) {
    case kCrtFL: {
      if (l->fl_pos >= l->fl_cap) return -1;
      // The parser also gets member_next_line, since a message list goes on over further lines of
      // the member; those lines are consumed inside this one call.
      FlListRow* list = &l->fl_lists[l->fl_pos++];
      return field_done(load, index, p, nullptr,
                        crt_read_fl(line, rows, &p->fl, list, &kinds, member_next_line));
    }
    case kCrtFH: {
      if (l->fh_pos >= l->fh_cap) return -1;
      // The four FH arrays are parallel: history i has its list, linked field, format and message
      // row at the same index, while its hist part sits in the parameter row.
      const int i = l->fh_pos++;
      const CrtFhRows fh{&p->hist, &l->fh_lists[i], &l->fh_fields[i], &l->fh_formats[i],
                         &l->fh_messages[i]};
      return field_done(load, index, p, nullptr, crt_read_fh(line, rows, fh, &kinds));
    }
    case kCrtFM: {
      if (l->fm_pos >= l->fm_cap) return -1;
      // The lamp position, the field and the parameter row all move on even when a reading again
      // stops right below. The records that follow then meet the same rows as the first time.
      FmLampRow* lamp = &l->lamps[l->fm_pos++];
      // A reading again leaves image lamps as they are.
      if (load->reuse) return 0;
      return field_done(load, index, p, nullptr, crt_read_fm(line, rows, &p->fm, lamp));
    }
    default:
      return 0;
  }
}

// The line chart that GT, GR, GD and GC lines fill: null past the list.
LineChartRec* current_line_chart(CrtRecordLists* l) {
  return l->line_pos < l->line_cap ? &l->lines[l->line_pos] : nullptr;
}

// Gives the same chart on every call until bar_chart_record moves bar_pos on, so BC and its BD
// lines fill one row. Null means the header's count is used up.
BarChartRec* current_bar_chart(CrtRecordLists* l) {
  return l->bar_pos < l->bar_cap ? &l->bars[l->bar_pos] : nullptr;
}

int line_chart_record(CrtLoad* load, CrtRecordLists* l, int kind, const char* line) {
  LineChartRec* c = current_line_chart(l);
  if (c == nullptr) return -1;
  int r = 0;
  switch (kind) {
    case kCrtGT:
      r = crt_read_gt(line, c);
      break;
    case kCrtGR:
      r = crt_read_gr(line, c);
      break;
    case kCrtGD:
      r = crt_read_gd(line, c);
      break;
    // chart_record sends just GT, GR, GD and GC here, so this branch is GC.
    default:
      r = crt_read_gc(line, c);
      break;
  }
  if (r != 0) return r;
  crt_collect_slot(load, &c->id, nullptr, kPartRoleField);
  // GC closes the chart: the next GT starts on a new row. A chart whose GC did not come is left
  // out of line_pos, and so out of the count the screen gets.
  if (kind == kCrtGC) ++l->line_pos;
  return 0;
}

int bar_chart_record(CrtLoad* load, CrtRecordLists* l, int kind, const char* line) {
  BarChartRec* c = current_bar_chart(l);
  if (c == nullptr) return -1;
  // With an item_count of 3 the BC line leaves bar_pos alone, and the chart stays current until
  // items_read reaches 3.
  const int r = kind == kCrtBC ? crt_read_bc(line, c) : crt_read_bd(line, c);
  if (r != 0) return r;
  crt_collect_slot(load, &c->id, nullptr, kPartRoleField);
  // A chart is complete with its last item; a chart of no items at once.
  if (c->items_read >= c->item_count) ++l->bar_pos;
  return 0;
}

int chart_record(CrtLoad* load, CrtRecordLists* l, int kind, const char* line) {
  switch (kind) {
    case kCrtG: {
      if (l->graph_pos >= l->graph_cap) return -1;
      GraphRec* g = &l->graphs[l->graph_pos];
      if (crt_read_g(line, g) != 0) return -1;
      // The position moves only after a good parse, so graph_pos counts complete graphs and can
      // serve as the screen's count. Meters below work the same way.
      ++l->graph_pos;
      crt_collect_slot(load, &g->id, nullptr, kPartRoleField);
      return 0;
    }
    case kCrtMR:
    case kCrtMA: {
      if (l->meter_pos >= l->meter_cap) return -1;
      MeterRec* m = &l->meters[l->meter_pos];
      if ((kind == kCrtMR ? crt_read_mr(line, m) : crt_read_ma(line, m)) != 0) return -1;
      ++l->meter_pos;
      crt_collect_slot(load, &m->id, nullptr, kPartRoleField);
      return 0;
    }
    case kCrtGT:
    case kCrtGR:
    case kCrtGD:
    case kCrtGC:
      return line_chart_record(load, l, kind, line);
    case kCrtBC:
    case kCrtBD:
      return bar_chart_record(load, l, kind, line);
    case kCrtPC:
      if (l->pie_count >= l->pie_cap) return -1;
      // Unlike graphs, a pie chart is counted before it is parsed. Its items come on later lines,
      // and pie_count - 1 is how PD finds the chart they belong to.
      return crt_read_pc(line, &l->pies[l->pie_count++]);
    case kCrtPD:
      // Items before the first pie chart are not read.
      if (l->pie_count == 0) {
        record_skipped("comes before the member's first pie chart");
        return 0;
      }
      return crt_read_pd(line, &l->pies[l->pie_count - 1]);
    default:
      return 0;
  }
}

// Gives the texts of the text messages their places in the character
// buffer, in record order (a text of no characters gets -1).
void ft_texts_place(CrtRecordLists* l) {
  FtTable& t = l->ft;
  // The old buffer goes first because a reading again may have changed the total length.
  f_free(t.chars);
  t.chars = t.total > 0 ? zeroed_rows<char>(t.total) : nullptr;
  int offset = 0;
  // Texts lie end to end: counts of 5, 0 and 3 give offsets 0, -1 and 5 in a buffer of 8. The
  // empty text takes no room and does not move the next one.
  for (int i = 0; i < l->ft_pos; ++i) {
    FtSymbolRow& s = t.symbols[i];
    if (t.total == 0 || s.char_count == 0) {
      s.text_offset = -1;
      continue;
    }
    s.text_offset = static_cast<std::int16_t>(offset);
    offset += s.char_count;
  }
}

// Cuts a list of call rows to the rows in use (none: no list).
FtCallRow* calls_shrink(FtCallRow* rows, int used) {
  if (rows == nullptr) return nullptr;
  // A size of zero is handled by freeing, so the reallocation below is always asked for at least
  // one row.
  if (used <= 0) {
    f_free(rows);
    return nullptr;
  }
  return static_cast<FtCallRow*>(
      checked_realloc(rows, static_cast<std::size_t>(used) * sizeof(FtCallRow)));
}

}  // namespace

void crt_record_slots_alloc(int n) {
  // Slots made before (a new power-on of the tables) give their lists back.
  for (int i = 0; screen_record_lists != nullptr && i < screen_record_slots; ++i) {
    lists_free(screen_record_lists[i]);
  }
  f_free(screen_record_lists);
  // A count below 1 leaves no slots and a null array; the range tests on op_scrn then fail in
  // every function that looks up a screen's lists.
  screen_record_slots = n > 0 ? n : 0;
  screen_record_lists = zeroed_rows<CrtRecordLists*>(screen_record_slots);
}

// Sizes every list from the header counts, so records are later handed rows without growing
// anything. The list is attached to the load at once, so crt_record_lists_drop can release it when
// the load fails. The result is 0 or that of noact_cur_alloc.
int crt_record_lists_alloc(CrtLoad* load) {
  auto* l = zeroed_rows<CrtRecordLists>(1);
  load->record_lists = l;
  // One array serves seven kinds of record: header counts of 2 FF, 1 FS and 1 FH give 4 parameter
  // rows, used in the order the records come.
  for (int column : kParamColumns) l->param_cap += count_at(load, column);
  l->params = zeroed_rows<FieldParamRow>(l->param_cap);
  l->fk_cap = count_at(load, kColFK);
  l->fk = zeroed_rows<FkParamRow>(l->fk_cap);
  l->fk_args = zeroed_rows<QvFuncArgs>(2 * l->fk_cap);
  l->ft_cap = count_at(load, kColFT);
  // One call row per text message is the upper limit here; crt_record_lists_finish cuts both lists
  // to what was used.
  l->action_cap = l->ft_cap;
  l->highlight_cap = l->ft_cap;
  l->ft_files = zeroed_rows<FtFileRow>(l->ft_cap);
  l->ft.actions = zeroed_rows<FtCallRow>(l->ft_cap);
  l->ft.highlights = zeroed_rows<FtCallRow>(l->ft_cap);
  l->ft.symbols = zeroed_rows<FtSymbolRow>(l->ft_cap);
  l->ft.displays = zeroed_rows<FtDisplayRow>(l->ft_cap);
  l->ft.slots = zeroed_rows<FtSlot>(l->ft_cap);
  l->fl_cap = count_at(load, kColFL);
  l->fl_lists = zeroed_rows<FlListRow>(l->fl_cap);
  l->fh_cap = count_at(load, kColFH);
  l->fh_lists = zeroed_rows<FlListRow>(l->fh_cap);
  l->fh_fields = zeroed_rows<DataField>(l->fh_cap);
  l->fh_formats = zeroed_rows<FhFormatRow>(l->fh_cap);
  l->fh_messages = zeroed_rows<FhMsgRow>(l->fh_cap);
  l->fm_cap = count_at(load, kColFM);
  l->lamps = zeroed_rows<FmLampRow>(l->fm_cap);
  l->graph_cap = count_at(load, kColG);
  l->graphs = zeroed_rows<GraphRec>(l->graph_cap);
  l->meter_cap = count_at(load, kColMeter);
  l->meters = zeroed_rows<MeterRec>(l->meter_cap);
  l->line_cap = count_at(load, kColLineChart);
  l->lines = zeroed_rows<LineChartRec>(l->line_cap);
  l->bar_cap = count_at(load, kColBarChart);
  l->bars = zeroed_rows<BarChartRec>(l->bar_cap);
  l->pie_cap = count_at(load, kColPieChart);
  l->pies = zeroed_rows<PieChartRec>(l->pie_cap);
  // Lamps need a further block outside this list, asked for only when the header announces some.
  return l->fm_cap > 0 ? noact_cur_alloc(l->fm_cap) : 0;
}

// Prepares the current screen's kept lists for a reading again: the arrays stay, and the positions
// go back to 0 so each record meets its old row. Chart positions are left alone, because chart
// records are skipped in such a reading.
void crt_record_lists_restart(CrtLoad* load, ScreenListRow* /*row*/) {
  CrtRecordLists* l =
      screen_record_lists != nullptr && op_scrn >= 0 && op_scrn < screen_record_slots
          ? screen_record_lists[op_scrn]
          : nullptr;
  // Set even when null, so the record readers that follow refuse with -1 instead of using an older
  // list.
  load->record_lists = l;
  if (l == nullptr) return;
  l->param_pos = 0;
  l->fk_pos = 0;
  l->ft_pos = 0;
  // The call rows were cut to those in use.
  l->action_cap = l->action_count;
  l->highlight_cap = l->highlight_count;
  // Cleared only after the capacities have taken these values. With 5 text messages and 2 actions
  // in the first reading, the capacity is now 2 and the count starts again at 0.
  l->action_count = 0;
  l->highlight_count = 0;
  l->fl_pos = 0;
  l->fh_pos = 0;
  l->fm_pos = 0;
}

int crt_field_record_read(CrtLoad* load, int kind, const char* line) {
  CrtRecordLists* l = lists_of(load);
  return l != nullptr ? field_record(load, l, kind, line) : -1;
}

int crt_message_record_read(CrtLoad* load, int kind, const char* line) {
  CrtRecordLists* l = lists_of(load);
  return l != nullptr ? message_record(load, l, kind, line) : -1;
}

int crt_chart_record_read(CrtLoad* load, int kind, const char* line) {
  // A reading again for a language change leaves the charts as they are.
  if (load->reuse) return 0;
  CrtRecordLists* l = lists_of(load);
  return l != nullptr ? chart_record(load, l, kind, line) : -1;
}

// Runs after the last record, since the text buffer and the cut call rows depend on all text
// messages being known. It loads each message's symbols, adds up their characters and then places
// the texts.
int crt_record_lists_finish(CrtLoad* load) {
  CrtRecordLists* l = lists_of(load);
  if (l == nullptr || l->ft_pos == 0) return 0;
  FtTable& t = l->ft;
  t.total = 0;
  for (int i = 0; i < l->ft_pos; ++i) {
    FtDisplayRow& d = t.displays[i];
    const int r = txtmsg_symbol_load(t.symbols[i].symbol_name, &d.list, &d.rows);
    // The missing list decides failure, not the result code: a nonzero result with a list goes on,
    // and a zero result without one becomes kSymbolNotOpened.
    if (d.list == nullptr) return r != 0 ? r : kSymbolNotOpened;
    t.total += t.symbols[i].char_count;
    // Tested after each message, so the sum stops at the first text that passes the limit and no
    // buffer is made.
    if (t.total > kCrtMaxTextChars) {
      err_print(kTooManyChars);
      return -2;
    }
  }
  ft_texts_place(l);
  // The call rows were already cut at the first reading, so a reading again leaves them where they
  // are.
  if (!load->reuse) {
    t.actions = calls_shrink(t.actions, l->action_count);
    t.highlights = calls_shrink(t.highlights, l->highlight_count);
  }
  return 0;
}

// Hands the lists over to the current screen's slot and publishes them in the screen's row. The
// row's pointers are borrowed: the slot is what crt_record_lists_free releases.
void crt_record_lists_keep(CrtLoad* load, ScreenListRow* row) {
  CrtRecordLists* l = lists_of(load);
  if (l == nullptr) return;
  if (screen_record_lists != nullptr && op_scrn >= 0 && op_scrn < screen_record_slots) {
    // After a reading again the slot already holds this very list, and freeing it would destroy
    // what is about to be published. Otherwise the screen's earlier lists go first.
    lists_free(screen_record_lists[op_scrn] != l ? screen_record_lists[op_scrn] : nullptr);
    screen_record_lists[op_scrn] = l;
  }
  // The counts come from the positions reached, not from the header's capacities, so rows that no
  // record filled are not shown to the screen.
  row->graph_count = static_cast<std::int16_t>(l->graph_pos);
  row->graphs = l->graphs;
  row->meter_count = static_cast<std::int16_t>(l->meter_pos);
  row->meters = l->meters;
  row->line_chart_count = static_cast<std::int16_t>(l->line_pos);
  row->line_charts = l->lines;
  row->bar_chart_count = static_cast<std::int16_t>(l->bar_pos);
  row->bar_charts = l->bars;
  row->pie_chart_count = static_cast<std::int16_t>(l->pie_count);
  row->pie_charts = l->pies;
  row->keyin_field = l->keyin;
  cur_graph_recs = l->graphs;
  cur_meter_recs = l->meters;
  cur_line_chart_recs = l->lines;
}

// For a load that is given up. crt_record_lists_keep does not clear the load's pointer, so a call
// after it would free lists the screen's row still points at.
void crt_record_lists_drop(CrtLoad* load) {
  lists_free(load->record_lists);
  load->record_lists = nullptr;
}

void crt_record_lists_free(ScreenListRow* row) {
  if (screen_record_lists == nullptr || op_scrn < 0 || op_scrn >= screen_record_slots) return;
  CrtRecordLists* l = screen_record_lists[op_scrn];
  screen_record_lists[op_scrn] = nullptr;
  if (l == nullptr) return;
  // The current pointers may belong to another screen loaded since, so each is cleared only when
  // it names an array about to be freed.
  if (cur_graph_recs == l->graphs) cur_graph_recs = nullptr;
  if (cur_meter_recs == l->meters) cur_meter_recs = nullptr;
  if (cur_line_chart_recs == l->lines) cur_line_chart_recs = nullptr;
  lists_free(l);
  // The row held borrowed pointers into the freed lists; counts and pointers are cleared together
  // so that no loop over a count meets a null list.
  row->graph_count = 0;
  row->graphs = nullptr;
  row->meter_count = 0;
  row->meters = nullptr;
  row->line_chart_count = 0;
  row->line_charts = nullptr;
  row->bar_chart_count = 0;
  row->bar_charts = nullptr;
  row->pie_chart_count = 0;
  row->pie_charts = nullptr;
  row->keyin_field = nullptr;
}

namespace {

// The FFPrmLst row of data field i of the screen's row, or null when its
// parameter row is none or of another list (FK fields).
FieldParamRow* field_param_row(const CrtRecordLists* l, const ScreenListRow* row, int i) {
  if (row->field_params == nullptr || i >= row->field_count) return nullptr;
  const void* p = row->field_params[i];
  // The field's parameter is an untyped pointer, so its kind is proved by finding the same address
  // among the parameter rows. An FK row's address matches none and gives null.
  for (int k = 0; k < l->param_cap; ++k) {
    if (p == &l->params[k]) return &l->params[k];
  }
  return nullptr;
}

// Takes node out of the scroll node list: false when it is not in it.
bool scroll_node_unlink(const TxtMsgScrollNode* node) {
  // The walk holds the address of the link rather than the node, so taking out the first node
  // needs no special case.
  for (TxtMsgScrollNode** link = &txtmsg_scroll_nodes; *link != nullptr; link = &(*link)->next) {
    if (*link != node) continue;
    *link = node->next;
    return true;
  }
  return false;
}

}  // namespace

// Frees the scroll nodes of the screen's text fields. It reads the data fields, their parameter
// rows and the kept lists, so it has to run before any of those are released.
void txtmsg_nodes_free(const ScreenListRow* row) {
  const CrtRecordLists* l =
      screen_record_lists != nullptr && op_scrn >= 0 && op_scrn < screen_record_slots
          ? screen_record_lists[op_scrn]
          : nullptr;
  if (l == nullptr || row->field_ctx == nullptr || row->field_ctx->fields == nullptr) return;
  const DataField* fields = row->field_ctx->fields;
  // The field array ends at a row with no value_cell. The loop also stops as soon as the global
  // node list is empty, as nothing is left to unlink.
  for (int i = 0; fields[i].value_cell != nullptr && txtmsg_scroll_nodes != nullptr; ++i) {
    if (!qvfunc_row_has(qvfunc_row_of(fields[i].reader), kQvTextMessage) &&
        (fields[i].attr2 & kFieldScrolled) == 0) {
      continue;
    }
    FieldParamRow* p = field_param_row(l, row, i);
    if (p == nullptr || p->scroll == nullptr) continue;
    TxtMsgScrollNode* node = p->scroll;
    // The row forgets its node before the node is freed. A node that is not in the global list is
    // left unfreed.
    p->scroll = nullptr;
    if (!scroll_node_unlink(node)) continue;
    f_free(node->text);
    f_free(node);
  }
}

void keyin_buf_share(const KeyInFieldRec* rec) {
  if (keyin_buf == nullptr || rec == nullptr) return;
  // The whole record is copied, so the buffer does not depend on the screen's row staying
  // allocated. Both flags restart because they describe the field held before.
  keyin_buf->field = *rec;
  keyin_buf->message_shown = 0;
  keyin_buf->value_written = 0;
}

// Makes the row's key-in field the current one and applies its colour, character kind and
// position. A screen without such a field leaves the buffer and the attributes unchanged.
void keyin_field_select(const ScreenListRow* row) {
  const KeyInFieldRec* rec = row->keyin_field;
  if (rec == nullptr || keyin_buf == nullptr) return;
  keyin_buf_share(rec);
  set_keyin_field_attr(rec->color, rec->char_kind, rec->x, rec->y);
}

void crt_record_lists_reused(ScreenListRow* row) {
  FtTable* t = cur_ft_table();
  if (t != nullptr && t->chars == nullptr && t->total > 0) t->chars = zeroed_rows<char>(t->total);
  KeyInFieldRec* rec = row->keyin_field;
  if (rec == nullptr || keyin_buf == nullptr) return;
  // This copy runs the opposite way to keyin_buf_share: the character kinds held in the shared
  // buffer are written back to the screen's kept record.
  rec->char_kind2 = keyin_buf->field.char_kind2;
  rec->char_kind = keyin_buf->field.char_kind;
}

namespace {

// The screen's rows of the drawing lists; its background colour 0.
void drawing_lists_free(std::int32_t s) {
  // The arrays themselves serve all screens and stay; just this screen's entry is freed and
  // cleared.
  if (CrtCrdLst != nullptr) free_and_clear(CrtCrdLst[s]);
  if (CrtSCmdLst != nullptr) free_and_clear(CrtSCmdLst[s]);
  if (scrn_bakcol != nullptr) scrn_bakcol[s] = 0;
}

// The row's field parameters, key links and field records.
void field_rows_free(ScreenListRow& row) {
  free_and_clear(row.field_params);
  free_and_clear(row.key_links);
  row.key_link_count = 0;
  free_and_clear(row.field_records);
  row.field_count = 0;
}

// The text a data field owns.
void field_text_free(DataField* f) {
  // The flag tells an owned text from a borrowed one: without it the text is left alone, and
  // clearing it afterwards prevents a second free.
  if (f->kept_text_owned == 0) return;
  free_and_clear(f->kept_text);
  f->kept_text_owned = 0;
}

// The blocks the screen's data fields own (up to the row that ends the
// array), those of their linked fields (a history's message column) too.
void field_blocks_free(const ScreenListRow& row) {
  if (row.field_ctx == nullptr) return;
  for (DataField* f = row.field_ctx->fields; f != nullptr && f->value_cell != nullptr; ++f) {
    field_text_free(f);
    if (f->linked != nullptr) field_text_free(f->linked);
  }
}

// The context with its fields, cursor order and display list.
void field_ctx_free(ScreenListRow& row) {
  // Releases the context last, after its arrays and after the cursor code and load_field_ctx have
  // let go of it. Its fields must not be needed any more by then.
  FieldCtx* ctx = row.field_ctx;
  if (ctx == nullptr) return;
  free_and_clear(ctx->fields);
  free_and_clear(ctx->cursor_order);
  if (ctx->groups != nullptr) {
    // The group array ends with a null pointer. Each group's entries go before the group, and
    // clearing the slot does not end the walk because g has moved on before the next test.
    for (DisplayList** g = ctx->groups; *g != nullptr; ++g) {
      free_and_clear((*g)->entries);
      free_and_clear(*g);
    }
    free_and_clear(ctx->groups);
  }
  field_cursor_forget(ctx);
  if (load_field_ctx == ctx) load_field_ctx = nullptr;
  f_free(ctx);
  row.field_ctx = nullptr;
}

}  // namespace

void crt_lists_alloc(int n) {
  // A negative count becomes 0 before the conversion to an unsigned size, where it would turn into
  // a huge number.
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  CrtSCmdLst = static_cast<char(**)[kCrtTextSlotSize]>(checked_calloc(count, sizeof *CrtSCmdLst));
  CrtCrdLst = static_cast<CrtCrdRow**>(checked_calloc(count, sizeof *CrtCrdLst));
  scrn_bakcol = static_cast<std::int16_t*>(checked_calloc(count, sizeof *scrn_bakcol));
  crt_record_slots_alloc(n);
}

// Releases everything loaded for the screen op_scrn. The order matters: steps that read the data
// fields come first, the lists and rows follow, and the field context goes near the end.
void crt_lists_free(FieldPartRec* part_records) {
  screen_index_check("ScreenList", op_scrn);
  ScreenListRow& row = ScreenList[op_scrn];
  txtmsg_nodes_free(&row);
  field_blocks_free(row);
  crt_record_lists_free(&row);
  drawing_lists_free(op_scrn);
  // Compared before field_rows_free clears the row's pointers, since afterwards the match with the
  // blocks being freed could no longer be seen.
  if (load_field_recs == row.field_records) load_field_recs = nullptr;
  if (load_field_params == row.field_params) load_field_params = nullptr;
  field_rows_free(row);
  noact_scrn_free(op_scrn);
  field_ctx_free(row);
  if (ScreenFlg != nullptr) ScreenFlg[op_scrn] = 0;
  if (part_records != nullptr) f_free(part_records);
}

void screen_loads_free() {
  // The global op_scrn is itself the loop variable because the functions called here take their
  // screen from it. It is set back to 0 at the end.
  for (op_scrn = 0; ScreenFlg != nullptr && tsw_list != nullptr && op_scrn < Max_Op_Sc; ++op_scrn) {
    FieldPartRec** part_records = key_limit != nullptr ? &key_limit[op_scrn] : nullptr;
    if (ScreenFlg[op_scrn] == 1) crt_lists_free(part_records != nullptr ? *part_records : nullptr);
    // crt_lists_free gets this pointer by value and cannot clear the table's copy, so it is
    // cleared here.
    if (part_records != nullptr) *part_records = nullptr;
    tsw_list_release();
    if (field_str_list != nullptr) free_def_tables();
    noact_scrn_free(op_scrn);
  }
  op_scrn = 0;
}
