// crt_records_fuzz.cpp - fuzz target of the records of the live parts of a
// ".crt" member: the input is record lines (data fields, text messages,
// message lists with their "TC " lines, image lamps, histories, graphs,
// meters and charts), each handed to its parser by keyword. What a parser
// fills must keep the promises the display relies on: names ended in their
// fields, counts within their rows, series and items within their charts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "fuzz_support.h"
#include "loaders/crt_charts_internal.h"
#include "loaders/crt_fields_internal.h"
#include "loaders/crt_messages_internal.h"
#include "support/crt_record_rows.h"

namespace {

using qvfuzz::check;

constexpr std::size_t kLineMax = 255;

// The rows of every record kind; one of each, zeroed for each input.
using Rows = CrtRecordRows;
constexpr int kCallRows = Rows::kCallRows;

const std::uint8_t kKinds[] = {0, 1, 2, 3, 4};
const MsgKindTable kKindTable{kKinds, 5};

// The lines of the input, read one by one (also by the FL parser).
std::vector<std::string> input_lines;
std::size_t next_line = 0;

int read_line(char* buffer, std::size_t size) {
  if (next_line >= input_lines.size() || size == 0) return -1;
  std::snprintf(buffer, size, "%s", input_lines[next_line++].c_str());
  return 0;
}

bool terminated(const char* text, std::size_t size) { return strnlen(text, size) < size; }

void check_rows(const Rows& r, const CrtFtRows& ft) {
  check(terminated(r.rec.name, sizeof r.rec.name), "a field name ends in its field");
  check(terminated(r.field.short_text, sizeof r.field.short_text),
        "a short text ends in its field");
  check(terminated(r.keyin.word, sizeof r.keyin.word) &&
            terminated(r.keyin.label, sizeof r.keyin.label),
        "key-in texts end in their fields");
  check(terminated(r.ft_file.name, sizeof r.ft_file.name) &&
            terminated(r.ft_symbol.symbol_name, sizeof r.ft_symbol.symbol_name),
        "text-message names end in their fields");
  check(ft.action_count >= 0 && ft.action_count <= kCallRows && ft.highlight_count >= 0 &&
            ft.highlight_count <= kCallRows,
        "call rows stay within their list");
  check(terminated(r.lamp.image, sizeof r.lamp.image) &&
            terminated(r.lamp.image2, sizeof r.lamp.image2) &&
            terminated(r.lamp.list_name, sizeof r.lamp.list_name),
        "lamp names end in their fields");
  check(terminated(r.graph.source, sizeof r.graph.source) &&
            terminated(r.meter.source, sizeof r.meter.source) &&
            terminated(r.line_chart.source, sizeof r.line_chart.source),
        "source texts end in their fields");
  check(r.meter.kind >= 0 && r.meter.kind <= 3, "a meter kind is 0 to 3");
  check(r.line_chart.series_read >= 0 && r.line_chart.series_read <= r.line_chart.series_count,
        "series stay within their chart");
  check(r.bar_chart.items_read >= 0 && r.bar_chart.items_read <= r.bar_chart.item_count,
        "bar items stay within their chart");
  check(r.pie_chart.items_read >= 0 && r.pie_chart.items_read <= r.pie_chart.item_count,
        "pie items stay within their chart");
}

void parse_line(const char* line, Rows& r, CrtFtRows* ft) {
  const CrtFieldRows rows = r.field_rows();
  const std::string_view key(line, std::strlen(line) < 2 ? std::strlen(line) : 2);
  if (key == "F ") {
    crt_read_f(line, rows, &kKindTable);
  } else if (key == "FF") {
    crt_read_ff(line, rows, &r.params.args, &kKindTable);
  } else if (key == "FN") {
    crt_read_fn(line, rows, &r.params.args, &r.link, &kKindTable);
  } else if (key == "FI") {
    crt_read_fi(line, rows, &r.keyin, &kKindTable);
  } else if (key == "FJ") {
    crt_read_fj(line, rows, &r.keyin, &kKindTable);
  } else if (key == "FK") {
    crt_read_fk(line, rows, &r.fk, &r.fk_args[0], &r.link, &kKindTable);
  } else if (key == "FS") {
    crt_read_fs(line, rows, &r.params.fs, &r.link, &kKindTable);
  } else if (key == "FT") {
    crt_read_ft(line, rows, ft, &kKindTable);
  } else if (key == "FL") {
    // The parameter rows share one union: the list's count is checked while
    // it is the member a record just filled.
    if (crt_read_fl(line, rows, &r.params.fl, &r.list, &kKindTable, read_line) == 0) {
      check(r.params.fl.file_count <= kListEntries, "a message list has at most six files");
    }
  } else if (key == "FM") {
    crt_read_fm(line, rows, &r.params.fm, &r.lamp);
  } else if (key == "FH") {
    crt_read_fh(line, rows, r.fh_rows(), &kKindTable);
  } else if (key == "G " || key == "G") {
    crt_read_g(line, &r.graph);
  } else if (key == "MR") {
    crt_read_mr(line, &r.meter);
  } else if (key == "MA") {
    crt_read_ma(line, &r.meter);
  } else if (key == "GT") {
    crt_read_gt(line, &r.line_chart);
  } else if (key == "GR") {
    crt_read_gr(line, &r.line_chart);
  } else if (key == "GD") {
    crt_read_gd(line, &r.line_chart);
  } else if (key == "GC") {
    crt_read_gc(line, &r.line_chart);
  } else if (key == "BC") {
    crt_charts_free(nullptr, 0, &r.bar_chart, 1, nullptr, 0);
    crt_read_bc(line, &r.bar_chart);
  } else if (key == "BD") {
    crt_read_bd(line, &r.bar_chart);
  } else if (key == "PC") {
    crt_charts_free(nullptr, 0, nullptr, 0, &r.pie_chart, 1);
    crt_read_pc(line, &r.pie_chart);
  } else if (key == "PD") {
    crt_read_pd(line, &r.pie_chart);
  }
  check_rows(r, *ft);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  qvfuzz::install_members({{"PMCINFO.TXT", "R 0 99\nX 0 127\n"}});
  CreatPMCAreaTable();
  CreatPMC_WorkArea();
  CreatPMC_DIOArea();
  input_lines.clear();
  next_line = 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    input_lines.emplace_back(line.substr(0, kLineMax));
    input_lines.back() += '\n';
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  auto rows = std::make_unique<Rows>();
  std::memset(static_cast<void*>(rows.get()), 0, sizeof *rows);
  CrtFtRows ft = rows->ft_rows(kCallRows);
  qvfuzz::run_to_stop([&] {
    while (next_line < input_lines.size()) {
      const std::string& line = input_lines[next_line++];
      parse_line(line.c_str(), *rows, &ft);
    }
  });
  crt_charts_free(&rows->line_chart, 1, &rows->bar_chart, 1, &rows->pie_chart, 1);
  free_var_buffers();
  return 0;
}
