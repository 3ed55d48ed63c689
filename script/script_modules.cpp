// script_modules.cpp - registration of the script modules on every state.
#include "script/script_modules.h"

#include <mruby/class.h>
#include <mruby/proc.h>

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
    if (row->aspec != MRB_ARGS_NONE()) {
      mrb_define_class_method(mrb, module, row->name, row->function, row->aspec);
      continue;
    }
    // mruby refuses every argument given to a method defined as taking none
    // before the method runs. A method here takes its arguments by its own
    // parsing, and one without arguments parses none: it is defined without
    // that refusal, so arguments given to it are left unread.
    mrb_method_t method;
    MRB_METHOD_FROM_FUNC(method, row->function);
    RClass* singleton = mrb_class_ptr(mrb_singleton_class(mrb, mrb_obj_value(module)));
    mrb_define_method_raw(mrb, singleton, mrb_intern_cstr(mrb, row->name), method);
  }
}

void script_modules_register(mrb_state* mrb) {
  for (const ModuleInit init : kModuleInits) {
    const int arena = mrb_gc_arena_save(mrb);
    init(mrb);
    mrb_gc_arena_restore(mrb, arena);
  }
  mrb_state_atexit(mrb, script_modules_final);
}

void script_modules_final(mrb_state* /*mrb*/) {}
