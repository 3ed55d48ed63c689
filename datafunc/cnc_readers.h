// cnc_readers.h - QV functions that read the CNC's running state: status
// texts, modal G codes and commanded values, load, A/D converter data, the
// alarm word, positions, spindle speed and feed, sequence and program
// numbers, and the system information texts.
//
// The rows (qv_cnc_rdncstats ... qv_cnc_sysinfo, datafunc/qvfunc_rows.h)
// unpack their argument record into these bodies. path is the CNC path to
// read (0: the current one); task is the interpreter index (reader_frame.h).
// Texts are static, one per reader (per item for sysinfo), valid until that
// reader runs again.
#ifndef QV_DATAFUNC_CNC_READERS_H
#define QV_DATAFUNC_CNC_READERS_H

#include <cstdint>

// Static result sizes.
constexpr int kNcstatsTextSize = 8;
constexpr int kModalTextSize = 41;

// Items of rdncstats: operation mode, automatic run, motion, M/S/T/B finish,
// emergency, alarm.
constexpr int kNcstatsItems = 6;

const char* cnc_rdncstats(std::int32_t item, std::int32_t path, int task);
const char* cnc_rdmodal(std::int32_t index, std::int32_t block, std::int32_t flagged_only,
                        std::int32_t type_code, std::int32_t address, std::int32_t path, int task);
std::int32_t cnc_loadtorq(std::int32_t kind, std::int32_t axis, std::int32_t scale,
                          std::int32_t decimals, std::int32_t path, int task);
std::int32_t cnc_adcnv(std::int32_t type, std::int32_t number, std::int32_t path, int task);
std::int32_t cnc_alarm(std::int32_t path, int task);
std::int32_t cnc_distance(std::int32_t axis, std::int32_t path, int task);
std::int32_t cnc_relative(std::int32_t axis, std::int32_t path, int task);
std::int32_t cnc_machine(std::int32_t axis, std::int32_t path, int task);
std::int32_t cnc_absolute(std::int32_t axis, std::int32_t path, int task);
std::int32_t cnc_acts(std::int32_t path, int task);
std::int32_t cnc_actf(std::int32_t path, int task);
std::int32_t cnc_rdseqnum(std::int32_t path, int task);
std::int32_t cnc_rdprgnum(std::int32_t selector, std::int32_t path, int task);
const char* cnc_sysinfo(std::int32_t item, std::int32_t path, int task);

// The texts of the last reads cleared.
void cnc_readers_reset();

#endif
