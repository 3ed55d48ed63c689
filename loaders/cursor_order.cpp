// cursor_order.cpp - the cursor order table of a screen's text input fields.
#include "loaders/cursor_order_internal.h"

#include "base/alloc.h"
#include "loaders/crt_reader.h"
#include "tovi.h"

namespace {

// A field taking part, with its place in the array and its links (working
// row numbers; row 0 is the guard).
struct CursorWork {
  DataField* field;
  std::int32_t index;
  std::int32_t x;
  std::int32_t y;
  std::int32_t down;
  std::int32_t up;
  std::int16_t state;
};

bool takes_part(const DataField& f) {
  return f.field_class == kFieldClassInput && f.data_type == kFieldTypeText;
}

int input_field_count(const DataField* fields) {
  int n = 0;
  for (const DataField* f = fields; f->value_cell != nullptr; ++f) n += takes_part(*f) ? 1 : 0;
  return n;
}

// Insertion sort of rows 1 to n by the key, stable (a row moves past a
// predecessor only when its key is smaller).
template <typename Key>
void insertion_sort(CursorWork* rows, int n, Key key) {
  for (int i = 2; i <= n; ++i) {
    const CursorWork moving = rows[i];
    int j = i - 1;
    while (j >= 1 && key(moving) < key(rows[j])) {
      rows[j + 1] = rows[j];
      --j;
    }
    rows[j + 1] = moving;
  }
}

// By y, then x, then array order.
void cursor_sort(CursorWork* rows, int n) {
  insertion_sort(rows, n, [](const CursorWork& r) { return r.x; });
  insertion_sort(rows, n, [](const CursorWork& r) { return r.y; });
}

// The heads of the rows of fields (runs of equal y), in order.
int row_heads(const CursorWork* rows, int n, int* heads) {
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    if (i == 1 || rows[i].y != rows[i - 1].y) heads[count++] = i;
  }
  return count;
}

// The heads link to the next and previous row's heads, as a ring.
void cursor_row_links(CursorWork* rows, const int* heads, int count) {
  for (int r = 0; r < count; ++r) {
    const int next = heads[(r + 1) % count];
    rows[heads[r]].down = next;
    rows[next].up = heads[r];
  }
}

// Every other field links to the field at its position in the next and the
// previous row, or to that row's last field when it is shorter.
void cursor_col_links(CursorWork* rows, int n, const int* heads, int count) {
  auto row_end = [&](int r) { return r + 1 < count ? heads[r + 1] : n + 1; };
  auto at = [&](int r, int m) {
    const int last = row_end(r) - 1;
    return heads[r] + m <= last ? heads[r] + m : last;
  };
  for (int r = 0; r < count; ++r) {
    const int next = (r + 1) % count;
    const int prev = (r + count - 1) % count;
    for (int i = heads[r] + 1; i < row_end(r); ++i) {
      const int m = i - heads[r];
      rows[i].down = at(next, m);
      rows[i].up = at(prev, m);
    }
  }
}

CursorOrderRow* cursor_table_make(const CursorWork* rows, int n) {
  auto* table = static_cast<CursorOrderRow*>(
      checked_calloc(static_cast<std::size_t>(n) + 1, sizeof(CursorOrderRow)));
  for (int r = 0; r < n; ++r) {
    const CursorWork& w = rows[r + 1];
    table[r].field = w.field;
    table[r].down = static_cast<std::int16_t>(w.down - 1);
    table[r].up = static_cast<std::int16_t>(w.up - 1);
    table[r].state = w.state;
  }
  return table;
}

}  // namespace

int cursor_order_build(CursorOrderRow** table, DataField* fields) {
  if (fields == nullptr || load_field_count == 0) return 0;
  const int n = input_field_count(fields);
  auto* rows =
      static_cast<CursorWork*>(checked_calloc(static_cast<std::size_t>(n) + 1, sizeof(CursorWork)));
  auto* heads = static_cast<int*>(checked_calloc(static_cast<std::size_t>(n) + 1, sizeof(int)));
  rows[0].x = -1;
  rows[0].y = -1;
  int k = 1;
  for (int i = 0; fields[i].value_cell != nullptr; ++i) {
    if (!takes_part(fields[i])) continue;
    rows[k++] = {&fields[i], i, fields[i].x, fields[i].y, 0, 0, 0};
  }
  cursor_sort(rows, n);
  const int count = row_heads(rows, n, heads);
  if (count > 0) {
    cursor_row_links(rows, heads, count);
    cursor_col_links(rows, n, heads, count);
  }
  *table = cursor_table_make(rows, n);
  f_free(heads);
  f_free(rows);
  return 0;
}
