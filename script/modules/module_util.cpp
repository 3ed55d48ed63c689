// module_util.cpp - registration of the Wrp modules' tables, the stubs they
// share and the API number table gathered from the modules.
#include "script/modules/module_util.h"

#include <algorithm>
#include <vector>

namespace wrp {

void define_module(mrb_state* mrb, const ModuleTable& table) {
  RClass* module = mrb_define_module(mrb, table.name);
  for (const ScriptMethodRow& row : table.rows) {
    if (row.function == nullptr) break;
    mrb_define_class_method(mrb, module, row.name, row.function, row.aspec);
  }
}

mrb_value zero_stub(mrb_state* /*mrb*/, mrb_value /*self*/) { return fix(0); }

mrb_value pair_stub(mrb_state* mrb, mrb_value /*self*/) { return array_of(mrb, {fix(0), fix(0)}); }

mrb_value zero_pair_stub(mrb_state* mrb, mrb_value /*self*/) { return array_of(mrb, {fix(0), fix(0)}); }

}  // namespace wrp

const std::vector<const wrp::ModuleTable*>& wrp_module_tables() {
  static const std::vector<const wrp::ModuleTable*> tables = {
      &wrp_cnc_his_api_table(),    &wrp_cnc_oth_api_table(),     &wrp_file_api_table(),
      &wrp_ms_c_api_table(),       &wrp_ansi_c_api_table(),      &wrp_pmc_api_table(),
      &wrp_from_api_table(),       &wrp_seri_api_table(),        &wrp_nw_api_table(),
      &wrp_cnc_dt_api_table(),     &wrp_cnc_axis_api_table(),    &wrp_cnc_prg_api_table(),
      &wrp_cnc_tl_mng_api_table(), &wrp_cnc_tl_life_api_table(), &wrp_cnc_ds_api_table()};
  return tables;
}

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

void wrp_cnc_his_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_cnc_his_api_table()); }
void wrp_cnc_oth_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_cnc_oth_api_table()); }
void wrp_file_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_file_api_table()); }
void wrp_ms_c_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_ms_c_api_table()); }
void wrp_ansi_c_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_ansi_c_api_table()); }
void wrp_pmc_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_pmc_api_table()); }
void wrp_from_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_from_api_table()); }
void wrp_seri_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_seri_api_table()); }
void wrp_nw_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_nw_api_table()); }
void wrp_cnc_dt_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_cnc_dt_api_table()); }
void wrp_cnc_axis_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_cnc_axis_api_table()); }
void wrp_cnc_prg_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_cnc_prg_api_table()); }
void wrp_cnc_tl_mng_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_cnc_tl_mng_api_table()); }
void wrp_cnc_tl_life_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_cnc_tl_life_api_table()); }
void wrp_cnc_ds_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_cnc_ds_api_table()); }
