// display_list_dump.h - display-list entries and their argument rows as short
// text, for tests that compare what a drawing record built with a listing.
//
//   EXPECT_EQ(dl_dump(entries, 3, rows), "qv_ltype ltype[0] c1\nqv_lcolr lcolr[5] c5\n"
//                                        "qv_line row0\n");
//
// One line per entry: the command's name, its argument (an element of a value
// table, the part colour byte "part_color", a colour-set row "chgrow" or a
// row "row<n>"), then "c<n>" for a nonzero colour word, "brd<n>" for a border
// flag and "id=<class>/<number>" for a stamped part.
#ifndef QV_TESTS_SUPPORT_DISPLAY_LIST_DUMP_H
#define QV_TESTS_SUPPORT_DISPLAY_LIST_DUMP_H

#include <cstdint>
#include <sstream>
#include <string>

#include "base/color_members.h"
#include "base/drawing_rows.h"
#include "base/graphics.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"

namespace dl_dump_detail {

struct NamedHandler {
  GraphicHandler handler;
  const char* name;
};

inline const char* handler_name(GraphicHandler h) {
  static const NamedHandler kNames[] = {
      {qv_ltype, "qv_ltype"},
      {qv_lcolr, "qv_lcolr"},
      {qv_usrltype, "qv_usrltype"},
      {qv_pstyl, "qv_pstyl"},
      {qv_ptype, "qv_ptype"},
      {ip_usrptype, "ip_usrptype"},
      {qv_pcolr, "qv_pcolr"},
      {lcolr_cset_cmd, "lcolr_cset_cmd"},
      {pcolr_cset_cmd, "pcolr_cset_cmd"},
      {qv_line, "qv_line"},
      {qv_arc, "qv_arc"},
      {qv_pie, "qv_pie"},
      {qv_arc2, "qv_arc2"},
      {qv_pie2, "qv_pie2"},
      {qv_circl, "qv_circl"},
      {qv_circl2, "qv_circl2"},
      {qv_fcircl, "qv_fcircl"},
      {qv_fcircl2, "qv_fcircl2"},
      {qv_fpie, "qv_fpie"},
      {qv_fpie2, "qv_fpie2"},
      {qv_fpolygon, "qv_fpolygon"},
      {qv_paint, "qv_paint"},
      {paint_cset_cmd, "paint_cset_cmd"},
      {qv_str, "qv_str"},
      {text_cset_cmd, "text_cset_cmd"},
      {mlt_text_cmd, "mlt_text_cmd"},
      {mlt_text_cset_cmd, "mlt_text_cset_cmd"},
      {qv_image, "qv_image"},
      {field_colour_cmd, "field_colour_cmd"},
      {draw_none, "draw_none"},
  };
  for (const NamedHandler& n : kNames) {
    if (n.handler == h) return n.name;
  }
  return h == nullptr ? "null" : "?";
}

template <typename T, std::size_t N>
bool element_of(const void* p, T (&table)[N], const char* name, std::ostringstream& o) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(table);
  const auto* q = static_cast<const std::uint8_t*>(p);
  if (q < base || q >= base + sizeof table) return false;
  o << name << '[' << (q - base) << ']';
  return true;
}

template <std::size_t N>
bool map_element(const void* p, const std::array<std::uint8_t, N>& map, const char* name,
                 std::ostringstream& o) {
  const auto* q = static_cast<const std::uint8_t*>(p);
  if (q < map.data() || q >= map.data() + map.size()) return false;
  o << name << '[' << (q - map.data()) << ']';
  return true;
}

inline void argument(std::ostringstream& o, const void* p, const CrtCrdRow* rows, int row_count) {
  if (p == nullptr) {
    o << "null";
    return;
  }
  if (map_element(p, ltype_map, "ltype", o) || element_of(p, pstyl_values, "pstyl", o) ||
      element_of(p, ptype_values, "ptype", o) || element_of(p, user_line_styles, "usrlt", o) ||
      map_element(p, lcolr_map, "lcolr", o) || map_element(p, pcolr_map, "pcolr", o)) {
    return;
  }
  if (p == &part_cur_color) {
    o << "part_color";
    return;
  }
  for (int i = 0; i < row_count; ++i) {
    if (p == &rows[i]) {
      o << "row" << i;
      return;
    }
  }
  o << "chgrow";
}

}  // namespace dl_dump_detail

// The n entries, their arguments named against the rows.
inline std::string dl_dump(const DisplayListEntry* entries, int n, const CrtCrdRow* rows,
                           int row_count) {
  std::ostringstream o;
  for (int i = 0; i < n; ++i) {
    const DisplayListEntry& e = entries[i];
    o << dl_dump_detail::handler_name(e.handler) << ' ';
    dl_dump_detail::argument(o, e.argument, rows, row_count);
    if (e.color != 0) o << " c" << e.color;
    if (e.border != 0) o << " brd" << static_cast<int>(e.border);
    if (e.part.part_class != 0) {
      o << " id=" << static_cast<int>(e.part.part_class) << '/' << e.part.number;
    }
    o << '\n';
  }
  return o.str();
}

// The 14 words of a row as numbers.
inline std::string row_words(const CrtCrdRow& row, int n = 14) {
  std::ostringstream o;
  for (int i = 0; i < n; ++i) o << (i != 0 ? " " : "") << row.words[i];
  return o.str();
}

#endif
