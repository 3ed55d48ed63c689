// field_cursor.cpp - the input cursor among the data fields: the current
// field context, the cursor row of its cursor order, and the cursors of the
// contexts that are not current, kept in a list of saved cursors.
#include <cstdint>

#include "base/alloc.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "parts/data_field.h"
#include "tovi.h"

namespace {

// The saved cursor of one context.
struct CursorNode {
  FieldCtx* ctx;
  std::int16_t row;  // row of the context's cursor order
  CursorNode* next;
};

CursorNode* saved_cursors = nullptr;
FieldCtx* cur_ctx = nullptr;
std::int16_t cur_row = 0;

CursorNode* node_of(const FieldCtx* ctx) {
  for (CursorNode* n = saved_cursors; n != nullptr; n = n->next) {
    if (n->ctx == ctx) return n;
  }
  return nullptr;
}

// Rows of the current context's cursor order (ended by a row without a
// field).
int order_rows() {
  if (cur_ctx == nullptr || cur_ctx->cursor_order == nullptr) return 0;
  int n = 0;
  while (cur_ctx->cursor_order[n].field != nullptr) ++n;
  return n;
}

// Moves the cursor along its order: down (next) or up (previous); a link
// outside the table keeps the row.
void cursor_move(bool down) {
  const int rows = order_rows();
  if (rows == 0) return;
  keyin_end_field();
  const CursorOrderRow& row = cur_ctx->cursor_order[cur_row < rows ? cur_row : 0];
  const std::int16_t to = down ? row.down : row.up;
  if (to >= 0 && to < rows) cur_row = to;
  keyin_begin_field();
}

}  // namespace

FieldCtx* get_cur_field_ctx() { return cur_ctx; }

DataField* field_cursor_field() {
  const int rows = order_rows();
  return rows > 0 && cur_row < rows ? cur_ctx->cursor_order[cur_row].field : nullptr;
}

void scrn_lists_select(std::int32_t screen) {
  screen_index_check("ScreenList", screen);
  const ScreenListRow& row = ScreenList[screen];
  load_field_recs = row.field_records;
  cur_graph_recs = row.graphs;
  cur_meter_recs = row.meters;
  cur_line_chart_recs = row.line_charts;
  field_cursor_select(row.field_ctx);
}

int field_cursor_select(FieldCtx* ctx) {
  if (CursorNode* old = node_of(cur_ctx); old != nullptr) old->row = cur_row;
  if (ctx == nullptr) {
    cur_ctx = nullptr;
    cur_row = 0;
    return 0;
  }
  CursorNode* n = node_of(ctx);
  if (n == nullptr) {
    n = static_cast<CursorNode*>(heap_malloc(sizeof(CursorNode)));
    if (n == nullptr) return -1;
    *n = CursorNode{ctx, 0, nullptr};
    CursorNode** tail = &saved_cursors;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = n;
  }
  cur_ctx = ctx;
  cur_row = n->row;
  return 0;
}

void field_cursor_rebind(FieldCtx* old_ctx, FieldCtx* new_ctx) {
  CursorNode* n = old_ctx != nullptr ? node_of(old_ctx) : nullptr;
  if (n == nullptr) {
    field_cursor_select(new_ctx);
    return;
  }
  if (old_ctx == cur_ctx) n->row = cur_row;
  // One node per context: a node new_ctx already had gives way.
  for (CursorNode** p = &saved_cursors; *p != nullptr; p = &(*p)->next) {
    if (*p == n || (*p)->ctx != new_ctx) continue;
    CursorNode* gone = *p;
    *p = gone->next;
    f_free(gone);
    break;
  }
  n->ctx = new_ctx;
  cur_ctx = new_ctx;
  cur_row = n->row;
}

void field_cursor_forget(FieldCtx* ctx) {
  for (CursorNode** p = &saved_cursors; *p != nullptr; p = &(*p)->next) {
    if ((*p)->ctx != ctx) continue;
    CursorNode* gone = *p;
    *p = gone->next;
    f_free(gone);
    break;
  }
  if (cur_ctx == ctx) {
    cur_ctx = nullptr;
    cur_row = 0;
  }
}

void field_cursor_free_all() {
  while (saved_cursors != nullptr) {
    CursorNode* gone = saved_cursors;
    saved_cursors = gone->next;
    f_free(gone);
  }
  cur_ctx = nullptr;
  cur_row = 0;
}

void field_cursor_next() { cursor_move(true); }
void field_cursor_prev() { cursor_move(false); }
void mdi_cursor_next() { field_cursor_next(); }
void mdi_cursor_prev() { field_cursor_prev(); }

void field_cursor_reset() { field_cursor_free_all(); }
