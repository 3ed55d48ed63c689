// script_modules.cpp - registration of the script modules on every state.
#include "script/script_modules.h"

#include <array>
#include <cstddef>

#include "script/modules/module_util.h"

namespace {

// The Wrp modules in the order every state defines them, after WrpApi: each
// register function with the table it defines.
struct ModuleEntry {
  void (*init)(mrb_state*);
  const wrp::ModuleTable& (*table)();
};
constexpr ModuleEntry kModules[] = {
    {wrp_cnc_ds_api_gem_init, wrp_cnc_ds_api_table},
    {wrp_cnc_prg_api_gem_init, wrp_cnc_prg_api_table},
    {wrp_cnc_oth_api_gem_init, wrp_cnc_oth_api_table},
    {wrp_cnc_his_api_gem_init, wrp_cnc_his_api_table},
    {wrp_file_api_gem_init, wrp_file_api_table},
    {wrp_nw_api_gem_init, wrp_nw_api_table},
    {wrp_pmc_api_gem_init, wrp_pmc_api_table},
    {wrp_cnc_axis_api_gem_init, wrp_cnc_axis_api_table},
    {wrp_cnc_dt_api_gem_init, wrp_cnc_dt_api_table},
    {wrp_cnc_tl_mng_api_gem_init, wrp_cnc_tl_mng_api_table},
    {wrp_seri_api_gem_init, wrp_seri_api_table},
    {wrp_from_api_gem_init, wrp_from_api_table},
    {wrp_cnc_tl_life_api_gem_init, wrp_cnc_tl_life_api_table},
    {wrp_ansi_c_api_gem_init, wrp_ansi_c_api_table},
    {wrp_ms_c_api_gem_init, wrp_ms_c_api_table},
};

}  // namespace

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
void wrp_cnc_tl_mng_api_gem_init(mrb_state* mrb) {
  wrp::define_module(mrb, wrp_cnc_tl_mng_api_table());
}
void wrp_cnc_tl_life_api_gem_init(mrb_state* mrb) {
  wrp::define_module(mrb, wrp_cnc_tl_life_api_table());
}
void wrp_cnc_ds_api_gem_init(mrb_state* mrb) { wrp::define_module(mrb, wrp_cnc_ds_api_table()); }

std::span<const wrp::ModuleTable* const> wrp_module_tables() {
  static const std::array<const wrp::ModuleTable*, std::size(kModules)> tables = [] {
    std::array<const wrp::ModuleTable*, std::size(kModules)> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = &kModules[i].table();
    return t;
  }();
  return tables;
}

void script_methods_define(mrb_state* mrb, RClass* module, std::span<const ScriptMethodRow> rows) {
  for (const ScriptMethodRow& row : rows) {
    if (row.function == nullptr) break;
    // mruby refuses every argument given to a method declared as taking
    // none, before the method runs. A method here takes its arguments by its
    // own parsing, and one without arguments parses none: it is declared as
    // taking any, so arguments given to it are left unread.
    const mrb_aspec aspec = row.aspec == MRB_ARGS_NONE() ? MRB_ARGS_ANY() : row.aspec;
    mrb_define_class_method(mrb, module, row.name, row.function, aspec);
  }
}

void script_modules_register(mrb_state* mrb) {
  int arena = mrb_gc_arena_save(mrb);
  wrp_api_gem_init(mrb);
  mrb_gc_arena_restore(mrb, arena);
  for (const ModuleEntry& m : kModules) {
    arena = mrb_gc_arena_save(mrb);
    m.init(mrb);
    mrb_gc_arena_restore(mrb, arena);
  }
  mrb_state_atexit(mrb, script_modules_final);
}

void script_modules_final(mrb_state* /*mrb*/) {}
