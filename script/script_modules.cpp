// script_modules.cpp - registration of the script modules on every state.
#include "script/script_modules.h"

namespace {

// The register function of each module, in the order every state defines
// them.
using ModuleInit = void (*)(mrb_state*);
constexpr ModuleInit kModuleInits[] = {
    wrp_api_gem_init,
    wrp_cnc_ds_api_gem_init,
    wrp_cnc_prg_api_gem_init,
    wrp_cnc_oth_api_gem_init,
    wrp_cnc_his_api_gem_init,
    wrp_file_api_gem_init,
    wrp_nw_api_gem_init,
    wrp_pmc_api_gem_init,
    wrp_cnc_axis_api_gem_init,
    wrp_cnc_dt_api_gem_init,
    wrp_cnc_tl_mng_api_gem_init,
    wrp_seri_api_gem_init,
    wrp_from_api_gem_init,
    wrp_cnc_tl_life_api_gem_init,
    wrp_ansi_c_api_gem_init,
    wrp_ms_c_api_gem_init,
};

}  // namespace

void script_methods_define(mrb_state* mrb, RClass* module, const ScriptMethodRow* rows) {
  for (const ScriptMethodRow* row = rows; row->function != nullptr; ++row) {
    mrb_define_class_method(mrb, module, row->name, row->function, row->aspec);
  }
}

void script_modules_register(mrb_state* mrb) {
  for (const ModuleInit init : kModuleInits) {
    const int arena = mrb_gc_arena_save(mrb);
    init(mrb);
    mrb_gc_arena_restore(mrb, arena);
  }
}
