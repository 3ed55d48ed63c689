// crt_dump.h - the records that the live parts of a ".crt" member fill, as
// short text, for tests that compare what a record line loaded with an
// expected listing.
//
//   EXPECT_EQ(crt_dump::graph(g), "G dir=1 rect=10,20,110,40 src=\"rdpmc(9,0,0)\" hi=100");
//
// Each dump names its record, then only the fields that are not 0 or empty,
// as label=value; signals as kind/mask, texts in quotes, tuples joined by ","
// (arrays up to their last value that is not 0).
#ifndef QV_TESTS_SUPPORT_CRT_DUMP_H
#define QV_TESTS_SUPPORT_CRT_DUMP_H

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

#include "base/chart_rows.h"
#include "base/field_param_rows.h"
#include "base/history_rows.h"
#include "base/image_lamp_rows.h"
#include "base/keyin_records.h"
#include "base/message_list_rows.h"
#include "base/text_message_rows.h"
#include "datafunc/qvfunc_table.h"

namespace crt_dump {

// Builds one line of text in a string stream. The constructor writes the record name, and each
// later call adds a space, a label and a value, or nothing when the value counts as unset. The
// calls return the object itself, so a dump is one chained expression, and the order of the calls
// is the order of the text that the tests compare.
class Line {
 public:
  explicit Line(const char* name) { o_ << name; }

  // fresh is the value left out, 0 unless the caller names another; a -1 is therefore printed.
  // Flags and pointer tests come through here as 0 or 1, so a set pointer reads as cell=1.
  Line& n(const char* label, long v, long fresh = 0) {
    if (v != fresh) o_ << ' ' << label << '=' << v;
    return *this;
  }
  // The stream's default format keeps six significant digits: 1234567.0 prints as 1.23457e+06, and
  // values that differ only beyond that give the same text.
  Line& real(const char* label, double v) {
    if (v != 0) o_ << ' ' << label << '=' << v;
    return *this;
  }
  // A null pointer and an empty text both leave no trace, so a dump does not tell them apart.
  // Quotes inside the text are written as they are.
  Line& text(const char* label, const char* t) {
    if (t != nullptr && t[0] != '\0') o_ << ' ' << label << "=\"" << t << '"';
    return *this;
  }
  // The tuple is written whole or not at all, so a value keeps its place: {10, 0} gives at=10,0
  // while {0, 0} gives nothing.
  Line& list(const char* label, std::initializer_list<long> values) {
    bool any = false;
    for (long v : values) any = any || v != 0;
    if (!any) return *this;
    o_ << ' ' << label << '=';
    // Empty before the first value and a comma from then on, which leaves no comma at the end.
    const char* sep = "";
    for (long v : values) {
      o_ << sep << v;
      sep = ",";
    }
    return *this;
  }
  // Values up to the last that is not 0.
  template <typename T>
  Line& array(const char* label, const T* values, int count) {
    while (count > 0 && values[count - 1] == 0) --count;
    // The trimming above stops at the last value that is not 0, so {0, 5, 0} prints as 0,5 and a
    // row of zeros prints nothing. Zeros in front stay, because they show the index of what
    // follows.
    if (count == 0) return *this;
    o_ << ' ' << label << '=';
    // The cast to long makes byte-sized elements print as numbers; the stream would write them as
    // characters.
    for (int i = 0; i < count; ++i) o_ << (i > 0 ? "," : "") << long(values[i]);
    return *this;
  }
  // The location is not part of the text: two signals of the same kind and mask at different
  // addresses give equal dumps.
  Line& signal(const char* label, const SignalRef& s) {
    // Either half is enough to print both, so a mask of 4 without a kind shows as 0/4.
    if (s.flags != 0 || s.mask != 0)
      o_ << ' ' << label << '=' << int(s.flags) << '/' << int(s.mask);
    return *this;
  }
  // The name of a QV function of the table ("?" for another function).
  Line& func(const char* label, QvFunc f) {
    // A null function is left out, which keeps it apart from a function that is set but has no row
    // in the table.
    if (f == nullptr) return *this;
    const QvFuncRow* row = qvfunc_row_of(f);
    o_ << ' ' << label << '=' << (row != nullptr ? row->name : "?");
    return *this;
  }
  // Trailing zero arguments are cut, so a call with 9,0,0 reads args=9, the same as one that set
  // only the first argument.
  Line& args(const char* label, const QvFuncArgs& a) { return array(label, a.arg, 15); }
  // Class, number and flags stand together as soon as one of them is set. The casts keep
  // byte-sized members from printing as characters.
  Line& id(const PartId& p) {
    if (p.part_class != 0 || p.number != 0 || p.flags != 0) {
      o_ << " id=" << int(p.part_class) << '/' << p.number << '/' << int(p.flags);
    }
    return *this;
  }
  std::string str() const { return o_.str(); }

 private:
  std::ostringstream o_;
};

// A data field and its records (the value cell only as set or not).
inline std::string field(const CrtFieldRec& rec, const FieldPartRec& part) {
  // rec.field must point to a field; it is read without a check.
  const DataField& f = *rec.field;
  // Pointers are reduced to set or not, since addresses would differ between runs and no fixed
  // listing could match them. src=1 means that the part's value source is the field's own cell;
  // when both are null, nothing is printed.
  return Line("field")
      .text("name", rec.name)
      .n("cell", f.value_cell != nullptr)
      .func("reader", f.reader)
      .n("form", f.call_form)
      .n("var", f.var_kind)
      .n("kind", f.char_kind)
      .list("at", {f.x, f.y})
      .n("size", f.size)
      .list("col", {f.color, f.back_color})
      .n("cls", f.field_class)
      .n("dt", f.data_type)
      .n("dp", f.decimals)
      .n("opt", f.option)
      .n("att", f.attr)
      .n("att2", f.attr2)
      .n("extra", f.extra)
      .n("rows", f.row_count)
      .text("short", f.short_text)
      .n("no", f.field_number)
      .signal("en", f.enable)
      .array("state", f.state_words, 3)
      .n("saved", f.saved_back_color)
      .n("link", f.key_link != nullptr)
      .n("linked", f.linked != nullptr)
      .n("part", f.part_record != nullptr)
      .n("src", part.value_source == f.value_cell && f.value_cell != nullptr)
      .real("lo", part.lower)
      .real("hi", part.upper)
      .str();
}

// A field index of 0 is left out like an unset one.
inline std::string key_link(const KeyLinkRow& k) {
  return Line("key")
      .n("key", k.key)
      .list("col", {k.text_color, k.back_color, k.pressed_text_color, k.pressed_back_color})
      .n("field", k.field_index)
      .str();
}

// The arguments lie in a separate row, so r.args must be set before the dump.
inline std::string fk(const FkParamRow& r) {
  return Line("fk")
      .func("fn", r.function)
      .args("args", *r.args)
      .n("dt", r.data_type)
      .n("task", r.task_index_flag)
      .str();
}

// The readers are printed as numbers, up to the last of the ten that is not 0, and not as function
// names.
inline std::string fs(const FsParamRow& r) {
  return Line("fs")
      .n("kind", r.char_kind)
      .list("at", {r.x, r.y})
      .n("size", r.size)
      .list("col", {r.color, r.back_color})
      .array("readers", r.readers, 10)
      .n("var", r.var_kind)
      .n("bit", r.var_bit)
      .str();
}

// The second position has a tuple of its own and vanishes when it is not used, while kinds and
// cols pair the first and second values.
inline std::string keyin(const KeyInFieldRec& k) {
  return Line("keyin")
      .text("word", k.word)
      .n("no", k.number)
      .text("label", k.label)
      .n("opt", k.option)
      .n("col", k.color)
      .list("kinds", {k.char_kind, k.char_kind2})
      .list("cols", {k.columns, k.columns2})
      .list("at", {k.x, k.y})
      .list("at2", {k.x2, k.y2})
      .n("index", k.index)
      .str();
}

// Joins two rows: file, file2 and shown come from the row behind r.file, which must be set, and
// the rest from r itself.
inline std::string ft(const FtParamRow& r) {
  return Line("ft")
      .text("file", r.file->name)
      .text("file2", r.file->name2)
      .n("shown", r.file->shown)
      .n("lines", r.line_count)
      .array("v10", r.values10, 6)
      .n("source", r.source_kind)
      .n("kind", r.char_kind)
      .list("box", {r.box_width, r.box_height})
      .list("at", {r.x, r.y})
      .n("size", r.size)
      .list("v18", {r.highlight, r.value20})
      .n("second", r.second_value)
      .list("values", {r.value1, r.value2})
      .list("rows", {r.action_row, r.highlight_row})
      .n("part", r.part_number)
      .n("onA", r.file_flag)
      .str();
}

inline std::string ft_symbol(const FtSymbolRow& s) {
  return Line("sym")
      .list("v28", {s.value28, s.value29})
      .list("at", {s.x, s.y})
      .n("kind", s.char_kind)
      .list("v19", {s.value19, s.fill1, s.color1})
      .n("back", s.back_color)
      .text("name", s.symbol_name)
      .n("chars", s.char_count)
      .str();
}

// The arguments are held in the row itself, so an untouched, zeroed row gives just the word call.
inline std::string call_row(const FtCallRow& c) {
  return Line("call")
      .func("fn", c.function)
      .args("args", c.args)
      .n("task", c.task_index_flag)
      .str();
}

inline std::string fl(const FlParamRow& r) {
  return Line("fl")
      .list("box", {r.x, r.y, r.width, r.height})
      .list("v9", {r.value9, r.value11, r.value13, r.value16, r.value19})
      .n("source", r.source_kind)
      .n("files", r.file_count)
      .list("pmc", {r.pmc_type_bits, r.pmc_type_slots, r.pmc_type_numbers, r.pmc_type_extra})
      .n("kind", r.char_kind)
      .list("v14", {r.value14, r.value17, r.value20, r.value21, r.value22})
      .str();
}

// entries is the caller's count and must not exceed the entries the row holds. Of the slots, only
// the first value is shown.
inline std::string list_row(const FlListRow& l, int entries) {
  Line line("list");
  line.text("time", l.time_format).list("tcol", {l.time_color, l.time_back_color});
  // Labels repeat for each entry without an index, and a blank entry writes nothing: A, blank, B
  // reads the same as A, B.
  for (int i = 0; i < entries; ++i) {
    const FlEntry& e = l.entries[i];
    line.text("e", e.name)
        .text("e2", e.name2)
        .list("ev", {e.color, e.back_color, e.number, e.number32, e.flag});
  }
  return line.n("slot0", l.slots[0][0]).n("cur", l.current_slot).str();
}

inline std::string fm(const FmParamRow& r) {
  // The lamp row must be attached; its state, function, arguments and images share the line with
  // the box and values of r.
  const FmLampRow& l = *r.lamp;
  return Line("fm")
      .list("box", {r.x, r.y, r.width, r.height})
      .n("col", r.color)
      .n("mode", r.mode)
      .array("values", r.values, 7)
      .n("number", r.number)
      .n("state", l.state)
      .n("last", l.last)
      .func("fn", l.function)
      .text("list", l.list_name)
      .args("args", l.args)
      .list("noact", {l.noact_slot, l.noact_bit})
      .text("img", l.image)
      .text("img2", l.image2)
      .str();
}

inline std::string fh_format(const FhFormatRow& f) {
  // The five date separators are copied into a string first, which supplies the end mark that
  // text() needs. Output stops at the first zero byte, so a zero in front hides the later ones.
  // The copy lives until the whole chain has run.
  return Line("fmt")
      .list("box", {f.x, f.y, f.width, f.height})
      .array("items", f.items, 4)
      .array("opts", f.options, 3)
      .array("date", f.date_codes, 6)
      .text("dsep", std::string(f.date_seps, 5).c_str())
      .array("time", f.time_codes, 6)
      .array("elapsed", f.elapsed_codes, 3)
      .list("v33", {f.value33, f.value34, f.value38})
      .list("lines", {f.msg_line_height, f.date_line_height})
      .array("cx", f.column_x, 4)
      .array("cw", f.column_width, 4)
      .array("kp", f.kind_params, 4)
      .str();
}

inline std::string hist(const HistPartRec& h) {
  return Line("hist")
      .n("no", h.number)
      .list("v", {h.value29, h.six, h.value48, h.one, h.value31, h.value24})
      .list("kind", {h.kind, h.kind2})
      .n("state", h.state)
      .str();
}

// A range of 0 to 100 prints as range=0,100, because the limits form one tuple and a zero lower
// limit stays visible.
inline std::string graph(const GraphRec& g) {
  return Line("G")
      .n("dir", g.direction)
      .list("rect", {g.x1, g.y1, g.x2, g.y2})
      .text("src", g.source)
      .list("range", {g.lower, g.upper})
      .list("col", {g.color, g.back_color})
      .signal("en", g.enable)
      .id(g.id)
      .str();
}

inline std::string meter(const MeterRec& m) {
  return Line("M")
      .n("kind", m.kind)
      .array("area", m.area, 4)
      .n("area5", m.area5)
      .text("src", m.source)
      .list("range", {m.lower, m.upper})
      .list("style", {m.style, m.color, m.back_color})
      .signal("en", m.enable)
      .str();
}

inline std::string line_chart(const LineChartRec& c) {
  Line line("GT");
  line.list("chart", {c.chart1, c.chart2, c.chart3, c.chart4, c.chart5, c.series_count, c.chart7})
      .list("more", {c.chart8, c.chart9, c.chart10, c.chart11, c.chart12, c.chart13, c.chart14,
                     c.chart15, c.chart16, c.chart17})
      .list("frame",
            {c.frame1, c.frame2, c.frame3_6[0], c.frame3_6[1], c.frame3_6[2], c.frame3_6[3]})
      .text("src", c.source)
      .array("frame8", c.frame8_12, 5)
      .signal("en", c.enable)
      .n("done", c.complete);
  // The loop follows series_read and not series_count, which is printed in the chart tuple, so the
  // dump shows just the series that were loaded when the two differ.
  for (int i = 0; i < c.series_read; ++i) {
    const LineSeriesRow& s = c.series[i];
    line.list("s", {s.value1, s.value2, s.value3, s.value4, s.value5}).signal("sen", s.enable);
  }
  return line.str();
}

inline std::string bar_chart(const BarChartRec& c) {
  Line line("BC");
  line.array("v", c.values, 5)
      .list("v6", {c.value6, c.value7})
      .text("src", c.source)
      .array("v9", c.values9_16, 8)
      .list("v17", {c.value17, c.value18, c.value19, c.value20, c.value21})
      .list("counts", {c.item_count, c.value_count});
  // As with the series of a line chart, the rows shown follow items_read, while counts shows
  // item_count.
  for (int i = 0; i < c.items_read; ++i) {
    const ChartItem& it = c.items[i];
    // The fifth place is 1 when the item has a value array, so an item with nothing else set still
    // appears, as 0,0,0,0,1. The values themselves are not listed.
    line.list("item", {it.value1, it.value2, it.value3, it.value4, it.values != nullptr});
  }
  return line.str();
}

inline std::string pie_chart(const PieChartRec& c) {
  Line line("PC");
  line.n("v1", c.value1)
      .text("src", c.source)
      .array("v", c.values, 8)
      .list("v11", {c.value11, c.value12, c.value13, c.value14, c.value15})
      .n("items", c.item_count);
  for (int i = 0; i < c.items_read; ++i) {
    const ChartItem& it = c.items[i];
    // Four places here, without the mark for a value array that a bar chart's items carry.
    line.list("item", {it.value1, it.value2, it.value3, it.value4});
  }
  return line.str();
}

}  // namespace crt_dump

#endif
