// module_util.cpp - the definition of a Wrp module from its table, the stubs
// the modules share and the API number table gathered from the modules.
#include "script/modules/module_util.h"

#include <algorithm>
#include <vector>

namespace wrp {

void define_module(mrb_state* mrb, const ModuleTable& table) {
  script_methods_define(mrb, mrb_define_module(mrb, table.name), table.rows);
}

mrb_value zero_stub(mrb_state* /*mrb*/, mrb_value /*self*/) { return fix(0); }

mrb_value pair_stub(mrb_state* mrb, mrb_value /*self*/) { return array_of(mrb, {fix(0), fix(0)}); }

mrb_value zero_pair_stub(mrb_state* mrb, mrb_value /*self*/) { return array_of(mrb, {fix(0), fix(0)}); }

}  // namespace wrp

namespace {

// Every module's rows in ascending order of number; a function that serves
// several methods keeps each of its rows, the lowest number first.
const std::vector<ScriptApiNumberRow>& gathered_numbers() {
  static const std::vector<ScriptApiNumberRow> rows = [] {
    std::vector<ScriptApiNumberRow> all;
    for (const wrp::ModuleTable* t : wrp_module_tables()) {
      all.insert(all.end(), t->numbers.begin(), t->numbers.end());
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const ScriptApiNumberRow& a, const ScriptApiNumberRow& b) {
                       return a.number < b.number;
                     });
    return all;
  }();
  return rows;
}

}  // namespace

const std::span<const ScriptApiNumberRow> script_api_number_tbl = gathered_numbers();
