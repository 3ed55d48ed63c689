// call_fault.cpp - failure injection by call name for the services of the
// script modules: a fault names the f_ function it answers.
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "sim.h"

namespace tovi {
namespace {

// Every call a CallFault may name.
constexpr std::string_view kKnownCalls[] = {
    // CNC histories
    "f_cnc_stopophis", "f_cnc_startophis", "f_cnc_rdophisno", "f_cnc_clearophis",
    "f_cnc_rdalmhisno", "f_cnc_rdalmhisno3", "f_cnc_rdomhisno", "f_cnc_rdalmhistry4",
    "f_cnc_rdomhistry2",
    // CNC identity, diagnosis, protection
    "f_cnc_rdcncid", "f_cnc_statinfo2", "f_cnc_rdsyssoft3", "f_cnc_rddiaginfo", "f_cnc_rddiagnum",
    "f_cnc_rdsyshard", "f_cnc_rdalmmsg", "f_cnc_rdprt_lvl", "f_cnc_wrprt_lvl", "f_cnc_rdprt_data",
    "f_cnc_rdope_lvl", "f_cnc_prot_pswinp", "f_cnc_prot_pswcan", "f_cnc_sysinfo_ex",
    "f_cnc_getdtailerr",
    // CNC parameter ranges, data area information, axes, five-axis data
    "f_cnc_rdparar", "f_cnc_wrparas", "f_cnc_rdpitchinfo", "f_cnc_rdmacroinfo", "f_cnc_rdparanum",
    "f_cnc_rdsetnum", "f_cnc_rdtofsinfo2", "f_cnc_rdwkcdshft", "f_cnc_wrwkcdshft", "f_cnc_rddynamic",
    "f_cnc_wrrelpos", "f_cnc_exaxisname2", "f_cnc_rdaxisdata", "f_cnc_rd5axmandt",
    "f_cnc_rd5axovrlap", "f_cnc_clr5axpls",
    // NC program folders and transfers
    "f_cnc_pdf_slctmain", "f_cnc_pdf_rdmain", "f_cnc_rdpdf_line", "f_cnc_wrpdf_line",
    "f_cnc_pdf_delline", "f_cnc_pdf_rdactpt", "f_cnc_pdf_wractpt", "f_cnc_seqsrch",
    "f_cnc_rdpdf_curdir", "f_cnc_wrpdf_curdir", "f_cnc_pdf_add", "f_cnc_pdf_del", "f_cnc_pdf_rename",
    "f_cnc_vrfstart", "f_cnc_verify", "f_cnc_vrfend", "f_cnc_dwnstart4", "f_cnc_download4",
    "f_cnc_dwnend4", "f_cnc_upstart4", "f_cnc_upload4", "f_cnc_upend4", "f_cnc_exeprgname2",
    "f_cnc_exeprgname", "f_cnc_wrmdiprog", "f_cnc_wrmdipntr", "f_cnc_rdmdipntr", "f_cnc_rdpdf_drive",
    "f_cnc_rdpdf_inf", "f_cnc_rdpdf_subdir", "f_cnc_rdpdf_alldir", "f_cnc_wrpdf_attr",
    "f_cnc_rdpdf_subdirn",
    // tool management, tool life, data server
    "f_cnc_regtool_f2", "f_cnc_wrtool_f2", "f_cnc_regmagazine", "f_cnc_delmagazine",
    "f_cnc_rdmagazine", "f_cnc_wrmagazine", "f_cnc_wrtoolgeom_tlm", "f_cnc_rdtoolgeom_tlm",
    "f_cnc_rdtlgeomsize_ext", "f_cnc_wrtlgeomsize_ext", "f_cnc_btlfpotsrh", "f_cnc_rdusegrpid",
    "f_cnc_rdmaxgrp", "f_cnc_rdmaxtool", "f_cnc_rdusetlno", "f_cnc_rdtoolrng", "f_cnc_wrcountr",
    "f_cnc_rd1tlifedat2", "f_cnc_rd2tlifedata", "f_cnc_wr1tlifedat2", "f_cnc_wr2tlifedata",
    "f_cnc_wrgrpinfo", "f_cnc_wrgrpinfo2", "f_cnc_wrgrpinfo3", "f_cnc_deltlifegrp",
    "f_cnc_rddsfile", "f_cnc_rddsdir", "f_cnc_dschdir", "f_cnc_dsmkdir", "f_cnc_dsrmdir",
    "f_cnc_dsremove", "f_cnc_rddsdevinfo", "f_cnc_dsrename", "f_cnc_dscopyfile",
    // drive files and directories
    "f_open", "f_creat", "f_close", "f_read", "f_write", "f_lseek", "f_tell", "f_mkdir", "f_rmdir",
    "f_chdir", "f_getcwd", "f__chdrive", "f__dos_getdiskfree", "f_tmpnam",
    // time
    "f_mktime", "f_gmtime", "f_localtime",
    // PMC
    "f_pmc_rdkpm", "f_pmc_wrkpm", "f_pmc_kpmsiz", "f_pmc_get_current_pmc_unit",
    "f_pmc_get_number_of_pmc", "f_pmc_get_pmc_unit_types", "f_pmc_rdpmcinfo",
    // F-ROM user files
    "f_aux_from_open", "f_aux_from_close", "f_aux_from_select", "f_aux_from_moveptr",
    "f_aux_from_read", "f_aux_from_getdir", "f_aux_from_getinfo", "f_aux_from_getc",
    "f_aux_from_gets",
    // serial line
    "f_rs_open", "f_rs_close", "f_rs_putc", "f_rs_getc", "f_rs_write", "f_rs_read", "f_rs_buffer",
    "f_rs_status", "f_rs_wait"};

}  // namespace

// Gives the code an injected fault makes the function `name` answer, or 0 when none applies. It
// takes no lock itself, while inject_call_fault changes the same list under Sim::mu, so the caller
// has to hold that mutex.
std::int16_t call_fault(ServicesState& st, std::uint64_t elapsed, const char* name) {
  if (st.faults.empty()) return 0;
  // Whatever take_fault stores here is dropped on return: the caller gets the code alone.
  std::int16_t detail = 0;
  // The whole name has to match, case included: a fault on "f_cnc_rdalmhisno" leaves
  // "f_cnc_rdalmhisno3" alone.
  const auto meets = [&](const tovi_sim::CallFault& f) { return f.call == name; };
  return take_fault(st.faults, elapsed, false, meets, &detail);
}

// Swaps the true record count for an injected one, once. With 500 stored for "f_pmc_rdpmcinfo" and
// 3 real records, the first call gives 500 and the next gives 3 again. Since asking uses the entry
// up, a list read should come here only when it is about to succeed. As with call_fault, the
// caller holds Sim::mu.
std::int32_t claimed_count(ServicesState& st, const char* name, std::int32_t count) {
  const auto it = st.claimed_counts.find(name);
  if (it == st.claimed_counts.end()) return count;
  // Copied out before the erase, which destroys the stored value.
  count = it->second;
  st.claimed_counts.erase(it);
  return count;
}

}  // namespace tovi

namespace tovi_sim {

// A linear search for the exact name. The table is constant, so no lock is needed.
bool call_fault_known(const std::string& call) {
  return std::find(std::begin(tovi::kKnownCalls), std::end(tovi::kKnownCalls), call) !=
         std::end(tovi::kKnownCalls);
}

// Queues a fault for call_fault to find. A function has to be listed in kKnownCalls before a fault
// can name it; any other name throws std::invalid_argument and leaves the list as it was.
void inject_call_fault(const CallFault& fault) {
  // Checked ahead of the lock because it reads no simulation state.
  if (!call_fault_known(fault.call)) {
    throw std::invalid_argument("no call " + fault.call + " takes injected faults");
  }
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  // The elapsed time is read under the same lock that guards the list; call_fault later hands
  // take_fault its own elapsed value.
  tovi::add_fault(s.services.faults, fault, s.elapsed);
}

// Stores the count that claimed_count hands out for this call. A count of 0 is a real claim of no
// records, since claimed_count tests whether an entry exists and not its value.
void inject_claimed_count(const std::string& call, std::int32_t count) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  // One entry a name, not a queue: injecting 5 and then 9 before any read leaves a single claim of
  // 9.
  s.services.claimed_counts[call] = count;
}

}  // namespace tovi_sim
