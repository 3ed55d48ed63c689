// text_scroll.cpp - scrolling of text-message parts and multi-line string
// fields: the QV function "scroll" moves the first shown line by lines or
// pages (or reads the position), and the part or field shows its text from
// that line on the next pass. Each scrolled part or field has one scroll
// node, made on the first use of its id and kept in a list sorted by id;
// the release of its screen frees it.
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/error_box.h"
#include "base/field_param_rows.h"
#include "base/focus_records.h"
#include "base/loop_records.h"
#include "base/numbers.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/text_message_rows.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "parts/parts_qvfuncs.h"
#include "datafunc/qvfunc_table.h"
#include "parts/data_field.h"
#include "parts/text_cells.h"
#include "parts/text_message_internal.h"
#include "tovi.h"

namespace {

// Operations and kinds of "scroll".
constexpr int kOpRelative = 0;
constexpr int kOpAbsolute = 1;
constexpr int kOpRead = 2;
constexpr int kKindPages = 0;
constexpr int kKindLines = 1;
constexpr int kReadPage = 0;
constexpr int kReadPageCount = 1;
constexpr int kReadPosition = 10;
constexpr int kReadTotal = 11;
constexpr int kReadPerPage = 12;
// Error codes of "scroll".
constexpr int kErrOperation = 100;
constexpr int kErrKind = 101;
constexpr int kErrNoPart = 110;
constexpr int kErrNoId = 111;
// Data type of a multi-line string field; its first attribute bit that
// marks it scrollable.
constexpr std::uint8_t kTypeLines = 11;
constexpr std::uint8_t kAttrScrollable = 0x40;

int pages_of(int lines, int per_page) {
  return per_page > 0 ? (lines + per_page - 1) / per_page : 0;
}

void node_empty(TxtMsgScrollNode* node) {
  node->position = 0;
  node->total_lines = 0;
  node->page = 0;
  node->page_count = 0;
  node->request = 0;
  node->pending = 0;
  node->first_line_pos = 0;
  std::memset(node->seek, 0, sizeof node->seek);
}

// A text-message part's field.
bool is_text_message(const DataField* f) {
  return qvfunc_row_has(qvfunc_row_of(f->reader), kQvTextMessage);
}

// The shown screen's field that the id names, with its parameter row.
bool field_of_id(int screen, std::int32_t id, DataField** field, FieldParamRow** row) {
  const ScreenListRow& s = ScreenList[screen];
  if (s.field_ctx == nullptr || s.field_ctx->fields == nullptr || s.field_params == nullptr) {
    return false;
  }
  for (int i = 0; s.field_ctx->fields[i].value_cell != nullptr; ++i) {
    DataField* f = &s.field_ctx->fields[i];
    auto* p = static_cast<FieldParamRow*>(s.field_params[i]);
    if (p == nullptr) continue;
    const bool match = is_text_message(f)
                           ? p->ft.part_number == id
                           : f->data_type == kTypeLines && (f->attr & kAttrScrollable) != 0 &&
                                 f->reader != FKfunc && f->reader != FKfuncDouble &&
                                 f->field_number == id;
    if (!match) continue;
    *field = f;
    *row = p;
    return true;
  }
  return false;
}

// Counts a string field's text into its node: total lines, pages and the
// text position of the first shown line (the request when one waits).
void field_count(DataField* f, TxtMsgScrollNode* node, const char* text) {
  node->lines_per_page = f->row_count > 0 ? f->row_count : 1;
  const int wanted = node->pending != 0 ? node->request : node->position;
  FieldScroll count{wanted > 0 ? wanted - 1 : 0, node->lines_per_page, 0, 0, 0};
  draw_string_field(f, text, nullptr, &count);
  node->total_lines = static_cast<std::int16_t>(count.line_count);
  node->page_count = static_cast<std::int16_t>(count.page_count);
  if (node->pending != 0) {
    node->position = node->request;
    node->pending = 0;
  }
  if (node->position > node->total_lines || node->position < 1) {
    // A shorter text starts again at its first line.
    node->position = static_cast<std::int16_t>(node->total_lines > 0 ? 1 : 0);
    count.position = 0;
  }
  node->page = static_cast<std::int16_t>(pages_of(node->position, node->lines_per_page));
  node->first_line_pos = count.position;
}

// Makes the node of the id (sorted into the list): null when no shown part
// or field has the id, or no memory is left.
TxtMsgScrollNode* node_make(std::int32_t id) {
  DataField* f = nullptr;
  FieldParamRow* p = nullptr;
  if (!txtmsg_part_of_id(id, &f, &p)) return nullptr;
  if (p->scroll != nullptr) return p->scroll;
  auto* node = static_cast<TxtMsgScrollNode*>(heap_malloc(sizeof(TxtMsgScrollNode)));
  if (node == nullptr) return nullptr;
  std::memset(node, 0, sizeof *node);
  node->id = static_cast<std::int16_t>(id);
  if (is_text_message(f)) {
    node->text = static_cast<char*>(heap_malloc(kTxtMsgScrollText));
    if (node->text == nullptr) {
      f_free(node);
      return nullptr;
    }
    node->text[0] = '\0';
    const FtParamRow& ft = p->ft;
    char text[kTxtMsgScrollText] = {};
    int colour = 0;
    int back = 0;
    const std::int32_t shown = ft.file != nullptr ? ft.file->shown : 0;
    const bool found = ft.file != nullptr && shown != -1 && !txtmsg_no_message(ft, shown) &&
                       txtmsg_read_row(ft, shown, text, sizeof text, &colour, &back);
    txtmsg_scroll_setup(node, ft, found ? text : "");
  } else {
    // The field's text is read once now, so that its lines are known to the
    // first request.
    f->attr2 = static_cast<std::uint8_t>(f->attr2 | kFieldScrolled);
    const QvFuncRow* row = qvfunc_row_of(f->reader);
    const QvResult r =
        qvfunc_call(f->reader, row != nullptr ? row->arg_kind : QvArgKind::kRecord, &p->args, 0);
    field_count(f, node, r.text != nullptr ? r.text : "");
  }
  p->scroll = node;
  TxtMsgScrollNode** link = &txtmsg_scroll_nodes;
  while (*link != nullptr && (*link)->id < node->id) link = &(*link)->next;
  node->next = *link;
  *link = node;
  return node;
}

TxtMsgScrollNode* node_find(std::int32_t id) {
  for (TxtMsgScrollNode* n = txtmsg_scroll_nodes; n != nullptr; n = n->next) {
    if (n->id == id) return n;
  }
  return nullptr;
}

// Asks for a new first line: ignored without lines or while a request
// waits, and beyond the position once the last page is shown.
void request_position(TxtMsgScrollNode* node, int operation, int kind, std::int32_t amount) {
  if (node->total_lines <= 0 || node->pending != 0) return;
  // An amount that leads past the 32-bit range asks for the first or the
  // last line, as any line outside the text does.
  std::int32_t target = amount;
  std::int32_t step = 0;
  bool fits = true;
  if (kind == kKindPages) {
    fits = operation == kOpAbsolute
               ? checked_sub(amount, 1, &step) && checked_mul(step, node->lines_per_page, &step) &&
                     checked_add(step, 1, &target)
               : checked_mul(amount, node->lines_per_page, &step) &&
                     checked_add(node->position, step, &target);
  } else if (operation != kOpAbsolute) {
    fits = checked_add(node->position, amount, &target);
  }
  if (!fits) target = amount < 0 ? INT32_MIN : INT32_MAX;
  if (target > node->position && node->total_lines - node->lines_per_page < node->position) return;
  if (target < 1) target = 1;
  if (target > node->total_lines) target = node->total_lines;
  node->request = static_cast<std::int16_t>(target);
  node->pending = target != node->position ? 1 : 0;
}

QvResult scroll_error(const std::int32_t* a, int code) {
  char call[64];
  std::snprintf(call, sizeof call, "scroll[%d_%d_%d_%d]", static_cast<int>(a[0]),
                static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3]));
  char rc[32];
  std::snprintf(rc, sizeof rc, "  Return Value= %d", code);
  show_error_lines(call, rc);
  QvResult r;
  r.value = -1;
  return r;
}

}  // namespace

bool txtmsg_part_of_id(std::int32_t id, DataField** field, FieldParamRow** row) {
  if (ScreenList == nullptr || ScreenFlg == nullptr) return false;
  // Only the screens that the group now run shows, in member order.
  for (int p = 0;; ++p) {
    const std::int16_t s = cur_group_shown_screen(p);
    if (s < 0) return false;
    if (s < Max_Op_Sc && ScreenFlg[s] == 1 && field_of_id(s, id, field, row)) return true;
  }
}

void txtmsg_scroll_setup(TxtMsgScrollNode* node, const FtParamRow& ft, const char* text) {
  const int cw = cell_width(ft.char_kind);
  const int ch = cell_height(ft.char_kind);
  node->lines_per_page = static_cast<std::int16_t>(ch > 0 ? ft.box_height / ch : 0);
  node->chars_per_line = static_cast<std::int16_t>(cw > 0 ? ft.box_width / cw : 0);
  node_empty(node);
  if (node->text == nullptr) return;
  node->text[0] = '\0';
  if (text[0] == '\0' || node->lines_per_page <= 0 || node->chars_per_line <= 0) return;
  std::size_t len = std::strlen(text);
  if (len > static_cast<std::size_t>(kTxtMsgScrollChars)) len = kTxtMsgScrollChars;
  std::memcpy(node->text, text, len);
  node->text[len] = '\0';
  // Lines and the seek points: after each line that reaches the next ninth
  // of the text, where the next line starts and how many lines lie before.
  const int step = static_cast<int>(len) / 9;
  int next_mark = step;
  int points = 0;
  int lines = 0;
  int pos = 0;
  while (pos < static_cast<int>(len)) {
    pos = txtmsg_line_end(node->text, pos, node->chars_per_line, nullptr);
    ++lines;
    if (step > 0 && pos >= next_mark && pos < static_cast<int>(len) && points < kScrollSeekPoints) {
      node->seek[points++] = ScrollSeekPoint{pos, static_cast<std::int16_t>(lines)};
      while (next_mark <= pos) next_mark += step;
    }
  }
  node->total_lines = static_cast<std::int16_t>(lines);
  node->page_count = static_cast<std::int16_t>(pages_of(lines, node->lines_per_page));
  node->position = static_cast<std::int16_t>(lines > 0 ? 1 : 0);
  node->page = node->position;
}

void txtmsg_scroll_serve(TxtMsgScrollNode* node) {
  if (node->pending == 0 || node->text == nullptr) return;
  node->pending = 0;
  const int target = node->request;
  int pos = 0;
  int before = 0;
  for (const ScrollSeekPoint& p : node->seek) {
    if (p.lines_before == 0 || p.lines_before > target - 1) break;
    pos = p.text_pos;
    before = p.lines_before;
  }
  for (; before < target - 1 && node->text[pos] != '\0'; ++before) {
    pos = txtmsg_line_end(node->text, pos, node->chars_per_line, nullptr);
  }
  node->first_line_pos = pos;
  node->position = static_cast<std::int16_t>(target);
  node->page = static_cast<std::int16_t>(pages_of(target, node->lines_per_page));
}

const char* scroll_field_text(DataField* field, TxtMsgScrollNode* node, const char* text) {
  const char* t = text != nullptr ? text : "";
  field_count(field, node, t);
  const std::size_t len = std::strlen(t);
  const std::size_t at = static_cast<std::size_t>(node->first_line_pos);
  return at <= len ? t + at : t;
}

QvResult qv_scroll(void* args, int /*second*/) {
  std::int32_t a[4] = {};
  if (args != nullptr) std::memcpy(a, static_cast<const QvFuncArgs*>(args)->arg, sizeof a);
  const std::int32_t id = a[0];
  const int operation = a[1];
  const int kind = a[2];
  if (id == 0) return scroll_error(a, kErrNoId);
  TxtMsgScrollNode* node = node_find(id);
  if (node == nullptr) node = node_make(id);
  QvResult r;
  if (node == nullptr) {
    const bool drawn = DynFlg != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc && DynFlg[op_scrn] != 0;
    return drawn ? scroll_error(a, kErrNoPart) : r;
  }
  if (operation == kOpRelative || operation == kOpAbsolute) {
    if (kind != kKindPages && kind != kKindLines) return scroll_error(a, kErrKind);
    request_position(node, operation, kind, a[3]);
    return r;
  }
  if (operation != kOpRead) return scroll_error(a, kErrOperation);
  switch (kind) {
    case kReadPage:
      r.value = node->page;
      break;
    case kReadPageCount:
      r.value = node->page_count;
      break;
    case kReadPosition:
      r.value = node->position;
      break;
    case kReadTotal:
      r.value = node->total_lines;
      break;
    case kReadPerPage:
      r.value = node->lines_per_page;
      break;
    default:
      return scroll_error(a, kErrKind);
  }
  return r;
}
