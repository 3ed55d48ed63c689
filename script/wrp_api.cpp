// wrp_api.cpp - the script module WrpApi: the runtime's own functions for
// mruby scripts, with its constants.
#include <mruby.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>

#include "script/script_modules.h"

namespace {

// The method table in its fixed order; the methods of the later rows are
// defined with the functions they reach.
constexpr ScriptMethodRow kWrpApiMethods[] = {
    {"wrpmcb", wrp_api_wrpmcb, MRB_ARGS_ANY()},
    {"wrpmc", wrp_api_wrpmc, MRB_ARGS_ANY()},
    {"set_handler", wrp_api_set_handler, MRB_ARGS_ANY()},
    {"set_handlerasync", wrp_api_set_handlerasync, MRB_ARGS_ANY()},
    {"remove_handler", wrp_api_remove_handler, MRB_ARGS_ANY()},
    {"mrbgc", wrp_api_mrbgc, MRB_ARGS_ANY()},
    {nullptr, nullptr, MRB_ARGS_NONE()},
};

// Holds the integer constants only; the float ones and the two math error numbers are defined in
// wrp_api_gem_init. Names must be unique, but values may repeat: EW_NUMBER and EW_RANGE are both
// 3, so a script cannot tell them apart by the number. The open flags are bits to be combined:
// O_RDWR, O_CREAT and O_TRUNC give 2 + 256 + 512 = 770. All values are literals, so they do not
// vary with the headers of the C library in use.
constexpr ScriptConstRow kWrpApiConsts[] = {
    // platform return codes
    {"EW_SOCKET", -16},
    {"EW_VERSION", -7},
    {"EW_SYSTEM", -5},
    {"EW_RESET", -2},
    {"EW_BUSY", -1},
    {"EW_OK", 0},
    {"EW_FUNC", 1},
    {"EW_LENGTH", 2},
    {"EW_NUMBER", 3},
    {"EW_ATTRIB", 4},
    {"EW_DATA", 5},
    {"EW_NOOPT", 6},
    {"EW_PROT", 7},
    {"EW_OVRFLOW", 8},
    {"EW_PARAM", 9},
    {"EW_BUFFER", 10},
    {"EW_PATH", 11},
    {"EW_MODE", 12},
    {"EW_REJECT", 13},
    {"EW_DTSRVR", 14},
    {"EW_ALARM", 15},
    {"EW_STOP", 16},
    {"EW_PASSWD", 17},
    {"EW_NOPMC", 1},
    {"EW_RANGE", 3},
    {"EW_TYPE", 4},
    {"EC_TIMOUT", 282},
    // PMC units
    {"PMCUNIT_PMC1", 1},
    {"PMCUNIT_PMC2", 2},
    {"PMCUNIT_PMC3", 3},
    {"PMCUNIT_PMC4", 4},
    {"PMCUNIT_PMC5", 5},
    {"PMCUNIT_DCS", 9},
    // program copy and move
    {"CPMV_COPY", 0},
    {"CPMV_SUCCESS", 0},
    {"CPMV_ER_FORMAT", 1},
    {"CPMV_ER_NOT_EXIST", 2},
    {"CPMV_ER_OVERLAPPED", 3},
    {"CPMV_ER_HIERARCHICAL", 4},
    {"CPMV_ER_SUBFOLDER", 5},
    {"CPMV_ER_MAINPRG", 6},
    {"CPMV_ER_MAINPROG_IN_FLDR", 7},
    {"CPMV_ER_PROT_PROG", 8},
    {"CPMV_ER_PROT_PROG_IN_FLDR", 9},
    {"CPMV_ER_MEMORY_OVER", 10},
    {"CPMV_ER_EXECPROG", 11},
    {"CPMV_ER_EXECPROG_IN_FLDR", 12},
    {"CPMV_ER_REGSTRY_NUM_OVER", 13},
    {"CPMV_SUCCESS_SKIP", 16},
    {"CPMV_ER_SAMEPATH", 17},
    {"CPMV_ER_DEVBUSY", 18},
    {"CPMV_ER_DEVINVALID", 19},
    {"CPMV_ER_VERSION", 20},
    {"CPMV_ER_MODE", 21},
    {"CPMV_OVERWRITE", 1},
    {"CPMV_SKIP", 2},
    {"CPMV_OVERWRITE_ALL", 3},
    {"CPMV_SKIP_ALL", 4},
    // axes
    {"MAX_AXIS", 32},
    // serial line
    {"BAUD_0600", 1},
    {"BAUD_1200", 2},
    {"BAUD_2400", 3},
    {"BAUD_4800", 4},
    {"BAUD_9600", 5},
    {"BAUD_19200", 6},
    {"STOP_1", 1},
    {"STOP_2", 3},
    {"PARITY_N", 0},
    {"PARITY_O", 1},
    {"PARITY_E", 3},
    {"DATA_7", 2},
    {"DATA_8", 3},
    {"FLOW_CTRL_N", 0},
    {"FLOW_CTRL_H", 1},
    {"FLOW_CTRL_S", 2},
    {"RS_CHK_BUF_R", 0},
    {"RS_CHK_BUF_W", 1},
    {"RS_CLR_BUF_R", 2},
    {"RS_CLR_BUF_W", 3},
    {"RS_GET_BUF_R", 4},
    {"RS_GET_BUF_W", 5},
    {"RTX_SIZE", 1},
    {"TRX_SIZE", 2},
    {"RTX_CODE", 4},
    {"RTX_SIZE_OK", 8},
    {"TRX_SIZE_OK", 16},
    // file errors (errno values)
    {"ENOTMOUNT", 200},
    {"ENOTINSERT", 201},
    {"EBATVOLDEC", 202},
    {"ENOTSRAM", 205},
    {"EDRIVENAME", 204},
    {"EAUTHREJ", 206},
    {"ENOENT", 2},
    {"EACCES", 13},
    {"EXDEV", 18},
    {"EINVAL", 22},
    {"EEXIST", 17},
    {"EMFILE", 24},
    {"EBADF", 9},
    // file attributes
    {"A_NORMAL", 0},
    {"A_RDONLY", 1},
    {"A_HIDDEN", 2},
    {"A_SYSTEM", 4},
    {"A_SUBDIR", 16},
    {"A_ARCH", 32},
    // open flags
    {"O_RDONLY", 0},
    {"O_WRONLY", 1},
    {"O_RDWR", 2},
    {"O_APPEND", 8},
    {"O_CREAT", 256},
    {"O_TRUNC", 512},
    {"O_EXCL", 1024},
    {"O_TEXT", 16384},
    {"O_BINALY", 32768},
    // permission and seek
    {"S_IWRITE", 128},
    {"S_IREAD", 256},
    {"SEEK_SET", 0},
    {"SEEK_CUR", 1},
    {"SEEK_END", 2},
};
// Stops the build when a row is added or lost without adjusting the count. It does not notice a
// changed value or a misspelled name.
static_assert(std::size(kWrpApiConsts) == 119);

// The NaN of WrpApi::NAN: every payload bit set.
constexpr std::uint64_t kNanBits = 0x7FFFFFFFFFFFFFFFull;
// The same value that system variable 990000010 gives, so a script gets one pi by either route;
// keep the two equal.
constexpr double kPi = 3.141592653589793;
// This and the next value match what system variables 990000013 and 990000014 read as.
constexpr std::int32_t kEdom = 33;
constexpr std::int32_t kErange = 34;

}  // namespace

// Runs a complete collection before it returns, so the calling script waits for it. The answer is
// 0 however much was freed.
mrb_value wrp_api_mrbgc(mrb_state* mrb, mrb_value /*self*/) {
  mrb_gc_arena_restore(mrb, mrb_gc_arena_save(mrb));
  // Objects still in the GC arena count as roots and survive this collection.
  mrb_full_gc(mrb);
  return mrb_fixnum_value(0);
}

// Needs to run once per mruby state, before a script of that state uses WrpApi, because modules
// and constants belong to the state.
void wrp_api_gem_init(mrb_state* mrb) {
  RClass* module = mrb_define_module(mrb, "WrpApi");
  // mruby returns the existing module when the name is already defined, so the members are then
  // added to that one.
  mrb_define_const(mrb, module, "PI", mrb_float_value(mrb, kPi));
  // The bit cast carries the pattern over unchanged. Being a NaN, the constant is unequal even to
  // itself, so comparing a value with it by == never matches.
  mrb_define_const(mrb, module, "NAN", mrb_float_value(mrb, std::bit_cast<double>(kNanBits)));
  mrb_define_const(mrb, module, "HUGE_VAL",
                   mrb_float_value(mrb, std::numeric_limits<double>::infinity()));
  mrb_define_const(mrb, module, "EDOM", mrb_fixnum_value(kEdom));
  mrb_define_const(mrb, module, "ERANGE", mrb_fixnum_value(kErange));
  script_methods_define(mrb, module, kWrpApiMethods);
  for (const ScriptConstRow& row : kWrpApiConsts) {
    // Each row becomes an integer constant, so a script reads it as, for example, WrpApi::EW_BUSY,
    // which is -1.
    mrb_define_const(mrb, module, row.name, mrb_fixnum_value(row.value));
  }
}
