// module_util.cpp - the definition of a Wrp module from its table, the stubs
// the modules share and the API number table gathered from the modules.
#include "script/modules/module_util.h"

#include <array>
#include <cstddef>

namespace wrp {

void define_module(mrb_state* mrb, const ModuleTable& table) {
  script_methods_define(mrb, mrb_define_module(mrb, table.name), table.rows);
}

mrb_value zero_stub(mrb_state* /*mrb*/, mrb_value /*self*/) { return fix(0); }

mrb_value pair_stub(mrb_state* mrb, mrb_value /*self*/) { return array_of(mrb, {fix(0), fix(0)}); }

mrb_value zero_pair_stub(mrb_state* mrb, mrb_value /*self*/) { return array_of(mrb, {fix(0), fix(0)}); }

}  // namespace wrp

namespace {

// Room for every module's API number rows.
constexpr std::size_t kApiNumberRowsMax = 256;

// Every module's rows in ascending order of number; a function that serves
// several methods keeps each of its rows, the lowest number first. Gathered
// once, in static storage (rows past the room are left out, which the test of
// the table's size shows).
struct GatheredNumbers {
  std::array<ScriptApiNumberRow, kApiNumberRowsMax> rows;
  std::size_t count;
};

const GatheredNumbers& gathered_numbers() {
  static const GatheredNumbers gathered = [] {
    GatheredNumbers g{};
    for (const wrp::ModuleTable* t : wrp_module_tables()) {
      for (const ScriptApiNumberRow& row : t->numbers) {
        if (g.count == g.rows.size()) break;
        // Insertion after every row of no greater number keeps equal numbers
        // in the order of the modules.
        std::size_t at = g.count;
        while (at > 0 && g.rows[at - 1].number > row.number) {
          g.rows[at] = g.rows[at - 1];
          --at;
        }
        g.rows[at] = row;
        ++g.count;
      }
    }
    return g;
  }();
  return gathered;
}

}  // namespace

const std::span<const ScriptApiNumberRow> script_api_number_tbl(gathered_numbers().rows.data(),
                                                                gathered_numbers().count);
