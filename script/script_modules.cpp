// script_modules.cpp - registration of the script modules on every state.
#include "script/script_modules.h"

#include <vector>

#include "script/modules/module_util.h"

const std::vector<const wrp::ModuleTable*>& wrp_module_tables() {
  // The Wrp modules in the order every state defines them, after WrpApi.
  static const std::vector<const wrp::ModuleTable*> tables = {
      &wrp_cnc_ds_api_table(),  &wrp_cnc_prg_api_table(),    &wrp_cnc_oth_api_table(),
      &wrp_cnc_his_api_table(), &wrp_file_api_table(),       &wrp_nw_api_table(),
      &wrp_pmc_api_table(),     &wrp_cnc_axis_api_table(),   &wrp_cnc_dt_api_table(),
      &wrp_cnc_tl_mng_api_table(), &wrp_seri_api_table(),    &wrp_from_api_table(),
      &wrp_cnc_tl_life_api_table(), &wrp_ansi_c_api_table(), &wrp_ms_c_api_table()};
  return tables;
}

void script_methods_define(mrb_state* mrb, RClass* module, const ScriptMethodRow* rows) {
  for (const ScriptMethodRow* row = rows; row->function != nullptr; ++row) {
    mrb_define_class_method(mrb, module, row->name, row->function, row->aspec);
  }
}

void script_modules_register(mrb_state* mrb) {
  int arena = mrb_gc_arena_save(mrb);
  wrp_api_gem_init(mrb);
  mrb_gc_arena_restore(mrb, arena);
  for (const wrp::ModuleTable* table : wrp_module_tables()) {
    arena = mrb_gc_arena_save(mrb);
    wrp::define_module(mrb, *table);
    mrb_gc_arena_restore(mrb, arena);
  }
}
