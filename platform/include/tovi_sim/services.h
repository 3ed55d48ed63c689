// tovi_sim/services.h - simulation control: the platform services of the
// script modules: CNC histories, CNC identity, diagnosis and protection,
// the serial loopback, F-ROM files of the user area, and failure injection
// by call name for these families. Included by tovi_sim.h.
#ifndef TOVI_SIM_SERVICES_H
#define TOVI_SIM_SERVICES_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tovi_sim/fault.h"

namespace tovi_sim {

// ---- failure injection by call ----------------------------------------------------

// A call of the runtime of the named function ("f_cnc_rdophisno",
// "f_open", "f_rs_read", ...) answers code instead (see FaultAnswer): the
// 16-bit and 32-bit calls return it, the calls that return -1 on failure
// return -1 and store code as the task's error number, f_getcwd and
// f_tmpnam return null with that error number.
struct CallFault : FaultAnswer {
  std::string call;
};
// True for the names a CallFault may carry.
bool call_fault_known(const std::string& call);
void inject_call_fault(const CallFault& fault);
// The next successful call of the named list read ("f_pmc_rdpmcinfo",
// "f_pmc_get_pmc_unit_types", "f_aux_from_getdir" (its listing call),
// "f_cnc_rdpdf_drive", "f_cnc_rddsfile", "f_cnc_rdsyssoft3",
// "f_cnc_rdsyshard") fills its records as usual but reports `count` records,
// as a platform that claims more than the buffer offered would.
void inject_claimed_count(const std::string& call, std::int32_t count);

// ---- CNC histories ------------------------------------------------------------------

struct AlarmHistoryRecord {
  std::array<std::int16_t, 11> values{};  // the text length (values[9]) is set from text
  std::string text;                       // at most 64 bytes are kept
};
struct MessageHistoryRecord {
  std::array<std::int16_t, 8> values{};  // the text length (values[7]) is set from text
  std::string text;                      // at most 255 bytes are kept
};
void set_alarm_history(std::vector<AlarmHistoryRecord> records);
void set_message_history(std::vector<MessageHistoryRecord> records);
// Records of the operation history (counted only; f_cnc_clearophis empties it).
void set_operation_history_count(std::uint16_t count);
std::uint16_t operation_history_count();
// False while f_cnc_stopophis has stopped it.
bool operation_history_running();

// ---- CNC identity, system lists, diagnosis, protection ----------------------------------

struct CncIdentity {
  std::array<std::uint32_t, 4> id{};
  std::array<std::int16_t, 12> status{};  // f_cnc_statinfo2: eleven values, then the one at 24
  struct Software {
    std::int16_t kind = 0;
    std::string series;   // at most 4 characters
    std::string version;  // at most 4 characters
  };
  std::vector<Software> software;
  struct Hardware {
    std::int32_t id1 = 0;
    std::int32_t id2 = 0;
    std::array<std::int16_t, 6> values{};
  };
  std::vector<Hardware> hardware;
  struct AlarmMessage {
    std::int32_t number = 0;
    std::int16_t type = 0;
    std::int16_t axis = 0;
    std::string text;  // at most 32 bytes
  };
  std::vector<AlarmMessage> alarms;  // f_cnc_rdalmmsg, of every type
  std::array<std::uint16_t, 3> diag_numbers{};  // f_cnc_rddiagnum
  std::int16_t operation_level = 0;
  std::string password;  // empty: any password is accepted
};
void set_cnc_identity(const CncIdentity& identity);
// Protection level of an item (0..15): read and write level.
void set_protect_level(int item, std::int16_t read_level, std::int16_t write_level);
std::array<std::int16_t, 2> protect_level(int item);
// True after a correct f_cnc_prot_pswinp, until f_cnc_prot_pswcan.
bool protect_unlocked();

// ---- serial line ------------------------------------------------------------------------

// Bytes the line receives next (after what the runtime wrote and looped
// back). Fed bytes are all kept; bytes looped back only while fewer than the
// receive buffer's 4096 bytes wait to be read.
void serial_feed(const std::string& bytes);
// The bytes the runtime sent since the start (loopback or not): the last
// 1 MiB of them.
std::string serial_sent();
// Off: bytes sent do not come back to read.
void set_serial_loopback(bool on);

// ---- F-ROM user files ---------------------------------------------------------------------

// A file of the F-ROM's user area, as f_aux_from_getdir lists it (in the order
// added) and f_aux_from_open reads it. The screen-data container is not one.
void from_add_user_file(const std::string& name, const std::string& content,
                        std::int32_t attribute = 0);

}  // namespace tovi_sim

#endif
