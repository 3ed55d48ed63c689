// Stand-ins for the controller data functions that the base services and the
// executor call before the modules behind them are built. Each keeps the
// interface of the real one and gives its neutral answer: names resolve to
// nothing, calls report "no function", reads give 0 and writes fail. The
// list shrinks as the modules come.
#include <cstdint>
#include <cstdio>

#include "datafunc/call_text.h"
#include "datafunc/field_calls.h"
#include "datafunc/pmc_image.h"
#include "datafunc/pmc_qvfunc.h"
#include "datafunc/pmc_signo.h"
#include "datafunc/prog_folders.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/var_names.h"

// ---- PMC area image ----
void CreatPMCAreaTable() {}
void CreatPMC_WorkArea() {}
void CreatPMC_DIOArea() {}
PmcAreaRow* get_pmc_area_table() { return nullptr; }
std::int16_t get_pmc_area_count() { return 0; }
std::uint8_t* get_pmc_dio_area() { return nullptr; }
std::uint8_t* get_pmc_work_area() { return nullptr; }
std::int32_t pmc_image_ptr(std::int16_t /*area*/, std::uint16_t /*address*/,
                           std::uint8_t** /*out*/) {
  return 0;
}
int write_var_bit(std::uint8_t /*kind*/, int /*bit*/, int /*op*/,
                  const SignalLocation* /*location*/) {
  return -1;
}
int write_var_word(std::uint8_t /*kind*/, std::int16_t /*value*/,
                   const SignalLocation* /*location*/) {
  return -1;
}

// ---- variable names ----
std::uint8_t resolve_byte_var(const char* /*name*/, SignalLocation* /*location*/) {
  return kVarNone;
}
std::uint8_t resolve_word_var(const char* /*name*/, SignalLocation* /*location*/) {
  return kVarNone;
}
std::uint8_t resolve_long_var(const char* /*name*/, SignalLocation* /*location*/) {
  return kVarNone;
}
char* alloc_var_buffer(const char* /*name*/, std::size_t /*size*/) { return nullptr; }
double* find_fval_var(const char* /*name*/) { return nullptr; }
void set_swwatch_addr() {}
int is_path_pmc_name(const char* /*name*/) { return 0; }

// ---- QV function table ----
// No table yet: every name is unknown.
QvFunc find_qvfunc(const char* name, std::uint8_t* task_index_flag) {
  std::snprintf(illegal_func_name, sizeof illegal_func_name, "%s", name != nullptr ? name : "");
  if (task_index_flag != nullptr) *task_index_flag = 0;
  return illegal_qvfunc;
}
int qvfunc_argc(const char* /*name*/) { return 0; }
void funclist_dat_read() {}
void copy_funclist_kinds() {}
QvResult qv_posabs(void* /*args*/, int /*task_index*/) {
  QvResult r;
  r.value = 232;
  return r;
}

// ---- call texts and field calls ----
std::int32_t qvfunc_err_flag = 0;
std::int32_t call_text_exec(const char* /*text*/, int* error) {
  if (error != nullptr) *error = kCallTextNoFunction;
  return kCallTextNoFunction;
}
int call_text_rdpmcreal(const char* /*text*/, double* value, int* error) {
  if (value != nullptr) *value = 0.0;
  if (error != nullptr) *error = kCallTextNoFunction;
  return 0;
}
void call_text_wrpmcreal(const char* /*text*/, double /*value*/, int* error) {
  if (error != nullptr) *error = kCallTextNoFunction;
}
int parse_wrpmcreal_value(const char* /*name*/, int /*slot*/, const char* /*text*/,
                          std::int32_t* /*slots*/) {
  return 0;
}
void field_read_call(const char* /*text*/, std::int32_t* /*value*/, std::int16_t* /*decimals*/,
                     int* error) {
  if (error != nullptr) *error = kCallTextNoFunction;
}
void field_write_call(const char* /*text*/, std::int32_t /*value*/, std::int16_t /*decimals*/,
                      int* error) {
  if (error != nullptr) *error = kCallTextNoFunction;
}

// ---- PMC QV functions and signal numbers ----
std::int32_t qv_rdpmc(const QvFuncArgs* /*args*/) {
  qvfunc_err_flag = 1;
  return 0;
}
int qv_wrpmc_keyin(const QvFuncArgs* /*args*/, std::int32_t /*value*/) { return 1; }
double qv_rdpmcreal(const QvFuncArgs* /*args*/) { return 0.0; }
int pmc_letter_to_signo(char /*letter*/, std::int32_t /*address*/, std::int32_t /*bit*/,
                        const char** /*area_text*/, std::int32_t* /*number*/) {
  return 100;
}
int convert_func_pmc_args(const char* /*text*/, char* out) {
  out[0] = '\0';
  return 100;
}

// ---- program folders ----
void progpdf_free(int /*index*/) {}
