// script_modules.h - the script modules of every mruby interpreter state:
// their registration in a fixed order, the shapes of their method and
// constant tables, and the WrpApi module.
#ifndef QV_SCRIPT_SCRIPT_MODULES_H
#define QV_SCRIPT_SCRIPT_MODULES_H

#include <mruby.h>

#include <cstdint>
#include <span>

// One singleton method of a module. A table ends with a row whose function
// is null.
struct ScriptMethodRow {
  const char* name;
  mrb_func_t function;
  mrb_aspec aspec;
};

// One integer constant of a module.
struct ScriptConstRow {
  const char* name;
  std::int32_t value;
};

// Defines every script module on a newly opened state, in the fixed order,
// each between a save and a restore of the GC arena, and registers their
// final hook.
void script_modules_register(mrb_state* mrb);
// The modules' final hook, run when the state closes: they keep nothing
// beyond the state, so it has nothing to release.
void script_modules_final(mrb_state* mrb);

// Defines the rows of a method table as singleton methods of the module, up
// to the closing row or the table's end.
void script_methods_define(mrb_state* mrb, RClass* module, std::span<const ScriptMethodRow> rows);

// The module WrpApi: its special constants, its methods and its integer
// constants.
void wrp_api_gem_init(mrb_state* mrb);
// The method rows of WrpApi, up to the closing row.
const ScriptMethodRow* wrp_api_methods();

// The Wrp modules of the platform's wider services, each defined with its
// method table.
void wrp_cnc_his_api_gem_init(mrb_state* mrb);
void wrp_cnc_oth_api_gem_init(mrb_state* mrb);
void wrp_file_api_gem_init(mrb_state* mrb);
void wrp_ms_c_api_gem_init(mrb_state* mrb);
void wrp_ansi_c_api_gem_init(mrb_state* mrb);
void wrp_pmc_api_gem_init(mrb_state* mrb);
void wrp_from_api_gem_init(mrb_state* mrb);
void wrp_seri_api_gem_init(mrb_state* mrb);
void wrp_nw_api_gem_init(mrb_state* mrb);
// The Wrp modules of CNC data, axes and programs.
void wrp_cnc_dt_api_gem_init(mrb_state* mrb);
void wrp_cnc_axis_api_gem_init(mrb_state* mrb);
void wrp_cnc_prg_api_gem_init(mrb_state* mrb);
// The Wrp modules of tool management, tool life and the data server.
void wrp_cnc_tl_mng_api_gem_init(mrb_state* mrb);
void wrp_cnc_tl_life_api_gem_init(mrb_state* mrb);
void wrp_cnc_ds_api_gem_init(mrb_state* mrb);

#endif
