// arg_sweep_test.cpp - every QV function row and every script method called
// first with a valid call that must succeed and write exactly what its entry
// in the table of expected writes says, then with each argument position in
// turn (each integer inside an Array argument too) at its extremes while the
// other arguments hold their valid values, on a two-path controller whose
// current path is 1 while the valid calls name path 2 wherever they take a
// path. The integer extremes include values whose low 16 bits (or low byte)
// give back the valid value, so that a number cut to a platform field's width
// lands on the valid call's item and shows. The script methods run on
// interpreters 0, 1 and 2, the rows with the task-index flag for each index.
//
// An extreme call passes when no sanitizer report, crash or escaped
// exception comes, the simulated heap and the interpreter's heap are back at
// their level afterwards, no file of the drives but the valid one is made,
// changed or removed, and every PMC write (unit, area, address, width and
// value) and every CNC change (function, path, numbers and values) is either
// one the valid call makes - and then the extreme is no cut of the valid
// value in a position whose value matters to the writes - or differs from one
// only in fields that the extreme value itself names.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/string.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/error_box.h"
#include "base/func_link.h"
#include "base/field_param_rows.h"
#include "base/history_rows.h"
#include "base/keyin_records.h"
#include "base/linklist.h"
#include "base/log_tables.h"
#include "base/script_status.h"
#include "base/loop_records.h"
#include "base/message_list_rows.h"
#include "base/screen_lists.h"
#include "base/semaphores.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/text_message_rows.h"
#include "base/text_conv.h"
#include "datafunc/call_text.h"
#include "datafunc/pmc_qvfunc.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/tool_cache.h"
#include "datafunc/var_names.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/task_entry.h"
#include "executor/tsw_actions_internal.h"
#include "loaders/mcd_reader.h"
#include "parts/data_field.h"
#include "parts/message_log.h"
#include "parts/part_id.h"
#include "parts/parts_qvfuncs.h"
#include "parts/prop_queue.h"
#include "parts/prop_rows_internal.h"
#include "script/bytecode.h"
#include "script/msgbox.h"
#include "script/modules/module_util.h"
#include "script/runners.h"
#include "script/script_modules.h"
#include "script/script_values.h"
#include "support/container_builder.h"
#include "support/disp_parts.h"
#include "support/screen_tables_reset.h"
#include "support/script_task_zero.h"
#include "support/shown_group.h"
#include "support/text_message_row.h"
#include "tools/qvscript.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

namespace {

// Extremes of every integer position: the limits, the values just past 16
// bits and past a signed 16-bit field, and a large count that fits 16 bits.
constexpr std::int32_t kIntExtremes[] = {INT32_MIN, -65537, -32769, -1, 0, 32767, 32768, 65535, 65536, INT32_MAX};

// The extremes of a position whose valid value is v: the fixed ones, and
// those whose low 16 bits (or, for a byte, low 8 bits) are v.
std::vector<std::int64_t> int_extremes(std::int64_t v) {
  std::vector<std::int64_t> out(std::begin(kIntExtremes), std::end(kIntExtremes));
  for (std::int64_t x : {v + 65536, v - 65536, v >= 0 && v < 256 ? v + 256 : v + 65536}) {
    if (x >= INT32_MIN && x <= INT32_MAX && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
  }
  return out;
}

// x gives back v when cut to 16 or 8 bits.
bool cut_to(std::int64_t x, std::int64_t v) {
  if (x < INT32_MIN || x > INT32_MAX) return false;
  return x != v && ((x - v) % 65536 == 0 || (x - v) % 256 == 0);
}

constexpr double kRealExtremes[] = {std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(), 1e308, -1e308, 65536.0 + 500.0};

// The path current during the sweep, and the one the valid calls name.
constexpr int kCurrentPath = 1;
constexpr int kNamedPath = 2;

// ---- the writes of a call ----

struct Writes {
  std::vector<tovi_sim::PmcWrite> pmc;
  std::vector<tovi_sim::CncWrite> cnc;
};

Writes writes_now() { return {tovi_sim::pmc_write_log(), tovi_sim::cnc_write_log()}; }

bool same_pmc(const tovi_sim::PmcWrite& a, const tovi_sim::PmcWrite& b) {
  return a.unit == b.unit && a.area == b.area && a.address == b.address && a.data_type == b.data_type &&
         a.value == b.value;
}
bool same_cnc(const tovi_sim::CncWrite& a, const tovi_sim::CncWrite& b, bool any_path = false) {
  return a.function == b.function && (any_path || a.path == b.path) && a.first == b.first && a.last == b.last &&
         a.name == b.name && a.values == b.values;
}

// A write as its table entry: "path 2 f_cnc_wrparam 1000 = 0 5", "D100 byte 1"
// (the tick left out).
std::string entry_of(const std::string& described) {
  const std::size_t at = described.find(' ', described.find(' ') + 1);
  return described.substr(at + 1);
}
std::vector<std::string> entries_of(const Writes& w) {
  std::vector<std::string> out;
  for (const auto& c : w.cnc) out.push_back(entry_of(tovi_sim::describe_cnc_write(c)));
  for (const auto& p : w.pmc) out.push_back(entry_of(tovi_sim::describe_pmc_write(p)));
  return out;
}
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n    " + l;
  return out;
}

// Whether x shows among written values: as a value, as the double a macro
// write stores, or as its little-endian bytes inside a record.
bool shows_in_values(const std::vector<std::int64_t>& values, std::int64_t x) {
  if (std::find(values.begin(), values.end(), x) != values.end()) return true;
  if (std::find(values.begin(), values.end(), std::bit_cast<std::int64_t>(static_cast<double>(x))) != values.end()) {
    return true;
  }
  const auto bytes_in = [&](int width) {
    std::vector<std::int64_t> le;
    for (int i = 0; i < width; ++i) le.push_back((static_cast<std::uint64_t>(x) >> (8 * i)) & 0xFF);
    return std::search(values.begin(), values.end(), le.begin(), le.end()) != values.end();
  };
  return bytes_in(4) || (x >= INT16_MIN && x <= UINT16_MAX && bytes_in(2));
}

// A PMC write differs from one of the valid call only in fields that x
// names: a unit (or a unit code x / 1000), an area (or an area code, a kind
// 100 + area), an address (x itself, within the 256 bytes of a block from x,
// or a bit number x counted on from the valid address), a width, or a value
// (x in the item's width).
bool pmc_named_by(const tovi_sim::PmcWrite& w, const tovi_sim::PmcWrite& v, std::int64_t x) {
  if (x < INT32_MIN || x > INT32_MAX) return false;
  const std::uint32_t mask = w.data_type == 0 ? 0xFFu : w.data_type == 1 ? 0xFFFFu : 0xFFFFFFFFu;
  const bool unit = w.unit == v.unit || w.unit == x || w.unit == x / 1000;
  const bool area = w.area == v.area || w.area == x || w.area == x % 1000 || w.area == x - 100;
  const std::int64_t at = w.address;
  // A field of up to 32 bits from bit x on.
  const bool bit = x >= 0 && at >= std::int64_t{v.address} + x / 8 && at <= std::int64_t{v.address} + (x + 31) / 8;
  const bool moved = (x >= 0 && at >= x && at - x < 256) || at == std::int64_t{v.address} + x;
  const bool address = w.address == v.address || moved || bit;
  // A bit write leaves the other bits of the byte it lands on as they were;
  // a bit field moved by x bits may span another width of bytes.
  const bool bit_byte = (w.data_type == 0 || bit) && w.address != v.address && (moved || bit);
  const bool width = w.data_type == v.data_type || w.data_type == x || (bit && w.address != v.address);
  // A result word of the call's code (a small number) may hold another code.
  const bool code = v.data_type == 1 && v.value < 1000 && w.value < 1000;
  const bool value = w.value == v.value || w.value == (static_cast<std::uint32_t>(x) & mask) || code || bit_byte;
  return unit && area && address && width && value;
}

// A CNC change differs from one of the valid call only in what x names: its
// numbers (x among them, or -1 for every one), or the values written.
bool cnc_named_by(const tovi_sim::CncWrite& w, const tovi_sim::CncWrite& v, std::int64_t x, bool any_path) {
  if (w.function != v.function || w.name != v.name || (!any_path && w.path != v.path)) return false;
  if (x < INT32_MIN || x > INT32_MAX) return false;
  const bool every = x == -1 && w.first == 0 && w.last == INT32_MAX;
  // A count x from the valid first number on, held to the end of the table.
  const bool count = w.first == v.first && x > 0 && w.last - w.first + 1 <= x && w.last != v.last;
  const bool numbers = (w.first == v.first && w.last == v.last) || (x >= w.first && x <= w.last) || every || count;
  const bool values = w.values == v.values || shows_in_values(w.values, x) || count;
  return numbers && values;
}

// What a position is allowed to do to the writes with the extreme x in place
// of the valid value v: the valid writes that another value there (v + 1,
// v - 1) does not make again depend on it, so that the same write with a cut
// of v there is a cut; x 0 in a path position names the current path.
struct Position {
  std::int64_t v = 0;
  // Per valid write: how many of the two neighbour values do not make it
  // again (2: the write depends on the value there).
  std::vector<int> pmc_depends;
  std::vector<int> cnc_depends;
  // The neighbour values change only the values written, never where.
  bool values_only = true;
  // How many of the two neighbour values give another answer (result and
  // writes; and the result alone).
  int answer_depends = 0;
  int result_depends = 0;
  bool path = false;
  bool cut_by_part = false;  // a data value the call writes cut to its field
  bool whole = false;        // passed whole into a 32-bit platform field
  // The valid texts of the other arguments: with a text position emptied, a
  // change may name what they name alone (a folder without the name in it).
  std::vector<std::string> texts;
};

bool same_place_pmc(const tovi_sim::PmcWrite& a, const tovi_sim::PmcWrite& b) {
  return a.unit == b.unit && a.area == b.area && a.address == b.address && a.data_type == b.data_type;
}
bool same_place_cnc(const tovi_sim::CncWrite& a, const tovi_sim::CncWrite& b) {
  return a.function == b.function && a.path == b.path && a.first == b.first && a.last == b.last && a.name == b.name;
}

// Notes what the writes of a neighbour value show of the position.
void note_dependence(const Writes& valid, const Writes& now, Position* pos) {
  pos->pmc_depends.resize(valid.pmc.size());
  pos->cnc_depends.resize(valid.cnc.size());
  for (std::size_t i = 0; i < valid.pmc.size(); ++i) {
    if (std::none_of(now.pmc.begin(), now.pmc.end(), [&](const auto& w) { return same_pmc(w, valid.pmc[i]); })) {
      ++pos->pmc_depends[i];
    }
  }
  for (std::size_t i = 0; i < valid.cnc.size(); ++i) {
    if (std::none_of(now.cnc.begin(), now.cnc.end(), [&](const auto& w) { return same_cnc(w, valid.cnc[i]); })) {
      ++pos->cnc_depends[i];
    }
  }
  const bool places = now.pmc.size() == valid.pmc.size() && now.cnc.size() == valid.cnc.size() &&
                      std::equal(now.pmc.begin(), now.pmc.end(), valid.pmc.begin(), same_place_pmc) &&
                      std::equal(now.cnc.begin(), now.cnc.end(), valid.cnc.begin(), same_place_cnc);
  if (!places) pos->values_only = false;
}

// The bits that the valid writes before write i put into the byte that
// write i names.
std::uint32_t bits_put_before(const std::vector<tovi_sim::PmcWrite>& valid, std::size_t i) {
  const tovi_sim::PmcWrite& at = valid[i];
  std::uint32_t bits = 0;
  for (std::size_t k = 0; k < i; ++k) {
    const tovi_sim::PmcWrite& v = valid[k];
    const std::uint32_t width = 1u << v.data_type;
    if (v.unit != at.unit || v.area != at.area || at.address < v.address || at.address - v.address >= width) continue;
    bits |= (v.value >> (8 * (at.address - v.address))) & 0xFFu;
  }
  return bits;
}

// A byte write that reads its byte first (the bit operation of a follow-up
// write) writes back what it found: when the extreme moved or dropped an
// earlier write of the valid call into that byte, the bits that write put
// there are what may differ.
bool read_back_byte(const tovi_sim::PmcWrite& w, const std::vector<tovi_sim::PmcWrite>& valid) {
  for (std::size_t i = 0; i < valid.size(); ++i) {
    if (w.data_type != 0 || !same_place_pmc(w, valid[i])) continue;
    if (((w.value ^ valid[i].value) & ~bits_put_before(valid, i)) == 0) return true;
  }
  return false;
}

void expect_writes_named(const Writes& valid, const Writes& now, std::int64_t x, const Position& pos) {
  const bool current_named = pos.path && x == 0;
  const bool cut_value = cut_to(x, pos.v) && !pos.cut_by_part;
  for (const tovi_sim::PmcWrite& w : now.pmc) {
    bool same = false;
    bool cut = false;
    for (std::size_t i = 0; i < valid.pmc.size(); ++i) {
      if (!same_pmc(w, valid.pmc[i])) continue;
      same = true;
      cut = cut || (cut_value && i < pos.pmc_depends.size() && pos.pmc_depends[i] == 2);
    }
    EXPECT_FALSE(cut) << "PMC write of the valid call again with " << x << " cut to " << pos.v << ": "
                              << tovi_sim::describe_pmc_write(w);
    // A result word of the call's code may go to the area or address that x
    // names.
    const bool result_word = w.data_type == 1 && w.value < 1000 &&
                             (w.area == x || std::int64_t{w.address} == x);
    const bool named = same || result_word || read_back_byte(w, valid.pmc) ||
                       std::any_of(valid.pmc.begin(), valid.pmc.end(), [&](const auto& v) {
                         return pmc_named_by(w, v, x) || (pos.values_only && same_place_pmc(w, v));
                       });
    EXPECT_TRUE(named) << "PMC write the call did not name: " << tovi_sim::describe_pmc_write(w) << " with extreme "
                       << x;
  }
  for (const tovi_sim::CncWrite& w : now.cnc) {
    const bool path_ok = std::any_of(valid.cnc.begin(), valid.cnc.end(), [&](const auto& v) { return v.path == w.path; }) ||
                         (current_named && w.path == kCurrentPath) || (valid.cnc.empty() && w.path == kCurrentPath && !pos.path);
    EXPECT_TRUE(path_ok) << "CNC change on a path the call did not name: " << tovi_sim::describe_cnc_write(w)
                         << " with extreme " << x;
    bool same = false;
    bool cut = false;
    for (std::size_t i = 0; i < valid.cnc.size(); ++i) {
      if (!same_cnc(w, valid.cnc[i], current_named)) continue;
      same = true;
      cut = cut || (cut_value && i < pos.cnc_depends.size() && pos.cnc_depends[i] == 2);
    }
    EXPECT_FALSE(cut) << "CNC change of the valid call again with " << x << " cut to " << pos.v << ": "
                              << tovi_sim::describe_cnc_write(w);
    // -1 names every program (progdel's delete all) or every axis.
    const bool every = x == -1 && ((w.first == 0 && w.last == INT32_MAX) || (w.first == 1 && w.last > 1));
    const bool named = same || every || std::any_of(valid.cnc.begin(), valid.cnc.end(), [&](const auto& v) {
                         const bool by_texts = v.function == w.function && !w.name.empty() &&
                                               std::find(pos.texts.begin(), pos.texts.end(), w.name) != pos.texts.end();
                         return by_texts || cnc_named_by(w, v, x, current_named) ||
                                (pos.values_only && same_place_cnc(w, v)) ||
                                (pos.cut_by_part && (cnc_named_by(w, v, static_cast<std::int16_t>(x), current_named) ||
                                                     cnc_named_by(w, v, static_cast<std::uint16_t>(x), current_named)));
                       });
    EXPECT_TRUE(named) << "CNC change the call did not name: " << tovi_sim::describe_cnc_write(w)
                       << " with extreme " << x;
  }
}

// ---- what an extreme call answers ----

// What a call gave back: whether it reported success (for a row that writes
// its code into a PMC word, a code of 0 there too), its result as text, and
// its writes.
struct Answer {
  bool success = false;
  std::string result;
  Writes writes;
  // A method whose result says nothing of the write (WrpApi.wrstr returns 0
  // whatever it wrote).
  bool reports_nothing = false;
  // The code of a method whose result is a code (its Integer result or the
  // first element of its Array result).
  std::optional<std::int64_t> code;
};

// A result word: the last PMC write of a call, a word holding a small code.
bool result_word(const std::vector<tovi_sim::PmcWrite>& pmc, std::size_t i) {
  return i + 1 == pmc.size() && pmc[i].data_type == 1 && pmc[i].value < 1000;
}
// Whether a call changed anything besides its result word.
bool changed_data(const Writes& w) {
  if (!w.cnc.empty()) return true;
  for (std::size_t i = 0; i < w.pmc.size(); ++i) {
    if (!result_word(w.pmc, i)) return true;
  }
  return false;
}
// The code a row wrote into its result word (0 when it writes none).
std::uint32_t result_word_code(const Writes& w) {
  return !w.pmc.empty() && result_word(w.pmc, w.pmc.size() - 1) ? w.pmc.back().value : 0;
}

// Notes whether a neighbour value answers as the valid value does.
void note_answer(const Answer& valid, const Answer& now, Position* pos) {
  const bool same_result = now.success == valid.success && now.result == valid.result;
  if (!same_result) ++pos->result_depends;
  if (!same_result || entries_of(now.writes) != entries_of(valid.writes)) ++pos->answer_depends;
}

// The argument-error form of a refusal: for a method, code 3; for a row, its
// failure shown (its box, its failure value or a code in its result word).
constexpr std::int64_t kArgumentError = 3;
constexpr std::int64_t kLengthError = 2;

// What an extreme call answered, checked against the valid call's answer:
// a call that changed none of what the valid call changes does not report
// success; an extreme whose low 16 bits or low byte give back the valid
// value does not answer as the valid value does when the answer depends on
// that position, and a refusal of it takes the argument-error form.
void expect_answer_checked(const Answer& valid, const Answer& now, std::int64_t x, const Position& pos,
                           bool method) {
  // (A count of 0 asks for nothing.)
  EXPECT_FALSE(now.success && changed_data(valid.writes) && !changed_data(now.writes) && x != 0 && !now.reports_nothing)
      << "reports success with extreme " << x << " but changed nothing of what the valid call changes";
  if (!cut_to(x, pos.v) || pos.cut_by_part) return;
  EXPECT_FALSE(now.success && pos.answer_depends == 2 && now.result == valid.result &&
               entries_of(now.writes) == entries_of(valid.writes))
      << "answers " << now.result.substr(0, 200) << " with " << x << " as with " << pos.v
      << " (the number cut to the platform's field)";
  // A number no 16-bit field holds: a method that refuses it gives code 3,
  // or 2 where the call layer refuses it as a length (a row's refusal shows
  // as its kind's failure, which the call's success already looks at).
  const bool past_16_bits = x < INT16_MIN || x > UINT16_MAX;
  if (pos.whole) return;
  if (now.success || pos.result_depends != 2 || !past_16_bits || !method || !now.code.has_value()) return;
  EXPECT_TRUE(*now.code == kArgumentError)
      << "refusal of " << x << " (cut it gives " << pos.v
      << ") not in the argument-error form: " << now.result.substr(0, 200);
}

// ---- the simulated controller the valid calls find ----

// The programs, numbered and in the folders (O0001 of PATH1, with a
// sequence N1), come back before every call, so that each delete has one to
// delete and each search one to find.
void seed_programs() {
  tovi_sim::CncPrograms programs;
  programs.programs[1].text = "O0001\nM30\n";
  programs.programs[100].text = "O0100\nM30\n";
  ASSERT_TRUE(tovi_sim::cnc_set_programs(0, programs));
  tovi_sim::cnc_folders_reset();
  tovi_sim::CncFolderProgram folder_program;
  folder_program.text = "O0001\nN1G01X1;\nM30\n";
  ASSERT_TRUE(tovi_sim::cnc_set_folder_program("//CNC_MEM/USER/PATH1/O0001", folder_program));
}

// The PMC blocks the valid calls read, in area D of unit 1: a table of
// 3 x 4 records of 6 bytes at D100 described at D0, its selected record
// (2, 3) at D20, the move's selectors at D40 and D50 and its condition at
// D60; and the argument blocks of the indirect rows from D2000 on.
constexpr int kAreaD = 9;
void put_block(int address, std::initializer_list<std::pair<int, std::int32_t>> fields) {
  int at = address;
  for (const auto& [size, value] : fields) {
    const auto u = static_cast<std::uint32_t>(value);
    if (size == 1) tovi_sim::pmc_set_byte(1, kAreaD, static_cast<std::uint32_t>(at), static_cast<std::uint8_t>(u));
    if (size == 2) tovi_sim::pmc_set_word(1, kAreaD, static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(u));
    if (size == 4) tovi_sim::pmc_set_long(1, kAreaD, static_cast<std::uint32_t>(at), u);
    at += size;
  }
}
void seed_pmc() {
  // What the last call wrote goes back to 0 (the PMC starts zeroed).
  for (const tovi_sim::PmcWrite& w : tovi_sim::pmc_write_log()) {
    const auto zero = w.data_type == 0   ? tovi_sim::pmc_set_byte(w.unit, w.area, w.address, 0)
                      : w.data_type == 1 ? tovi_sim::pmc_set_word(w.unit, w.area, w.address, 0)
                                         : tovi_sim::pmc_set_long(w.unit, w.area, w.address, 0);
    static_cast<void>(zero);
  }
  put_block(0, {{2, 109}, {4, 100}, {2, 6}, {2, 2}, {2, 3}, {2, 4}, {2, 0}});
  put_block(20, {{2, 2}, {2, 3}, {2, 0}});
  put_block(40, {{2, 0}, {2, 2}, {2, 1}, {2, 1}});
  put_block(50, {{2, 0}, {2, 2}, {2, 2}, {2, 3}});
  put_block(60, {{2, 0}, {4, 0}, {2, -100}});
  put_block(316, {{2, 0}, {4, 0}, {2, -200}});
  // Readers: idrdmac, idrdpmac2, idrdtofs2, idrdset2, idrdpmc, idrdpmcb.
  put_block(2000, {{2, 500}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2020, {{4, 10000}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2040, {{2, 1}, {1, 0}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2060, {{2, 3216}, {1, 0}, {1, 8}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2080, {{1, 9}, {2, 202}, {1, 1}});
  put_block(2100, {{1, 3}, {2, 10}, {1, 1}});
  // Writers: idwrtofs, idwrmac, idprogdel, idprogsrch, idwrset, idwrpmac2,
  // idwrpmc, idwrpmcb.
  put_block(2200, {{2, 1}, {1, 2}, {4, 77}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2220, {{2, 510}, {4, 12345}, {1, 2}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2240, {{4, 100}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2260, {{4, 100}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2280, {{2, 10}, {1, 0}, {1, 8}, {4, 5}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2300, {{4, 10000}, {4, 5}, {1, 0}, {1, 99}, {2, 0}, {1, 2}});
  put_block(2320, {{1, 5}, {2, 111}, {1, 0}, {4, 1}});
  put_block(2340, {{1, 9}, {2, 100}, {1, 0}, {1, 1}});
}

// Before each call: the write logs empty, the programs and the PMC memory
// back as they were, so that each call starts from the same state.
void clear_write_logs() {
  seed_pmc();
  tovi_sim::cnc_ds_reset();
  tovi_sim::cnc_ds_add_folder("/D/");
  tovi_sim::cnc_ds_set_file("/F.TXT", tovi_sim::CncDsFile{"DATA", "", {2026, 1, 1, 0, 0}});
  tovi_sim::pmc_clear_write_log();
  tovi_sim::cnc_clear_write_log();
  seed_programs();
}

// The current path back to 1 after a call that selected another (setpath,
// swpath).
void keep_current_path() {
  if (tovi_sim::cnc_current_path() != kCurrentPath) {
    ASSERT_EQ(f_cnc_setpath(kCurrentPath), 0);
  }
}

// The history output requests posted, freed as the task that serves them
// frees them.
void drop_history_requests() {
  while (auto* r = static_cast<HistOutRequest*>(linklist_get(&LinkList, kHistRequestKey, 0))) {
    f_free(r->details);
    f_free(r->name);
    f_free(r);
    linklist_remove(&LinkList, kHistRequestKey);
  }
}

// The files the valid exports write on the card: the text messages under
// the keyed name and the history under the name of the valid text.
constexpr const char* kCardFiles[] = {"B:\\123", "B:\\2"};

// Drops what calls keep on purpose for later ones: the tool cache of
// fetchtool, the program names of the directory readers, the requests
// scriptasync queues for the receiving task (which frees them), the result
// the last script left (the next run that finds no script answers it), the
// message box and screen request that the screen loop would take, the
// history output requests, the focus request that the group's running pass
// takes, the property changes other interpreters queue (applied, as the
// next pass applies them) and the changed properties of screen 0's parts
// (their texts among them), and the card files of the exports (each export
// must find its name free).
void drop_kept_state() {
  script_result_value = 0.0;
  focus_flags = kFocusPassRuns;
  focus_request = {};
  prop_queue_drain();
  prop_rows_release(0);
  drop_history_requests();
  for (const char* name : kCardFiles) static_cast<void>(f_remove(name));
  if (gpmsgbox != nullptr) *gpmsgbox = {};
  MsgBoxUnderSetting = 0;
  swscreen_pending = 0;
  swscreen_value = 0;
  unfetchtool();
  clear_prgdir_names();
  while (ScriptAsyncNode* node = task2_param_inf.first) {
    task2_param_inf.first = node->next;
    f_free(node);
  }
  task2_param_inf.last = nullptr;
}

// The entries of the drives' folders with the size and a hash of each
// file's bytes, the valid file name of the script methods left out (the
// valid calls make, change and remove it).
std::map<std::string, std::pair<std::uintmax_t, std::size_t>> drive_entries(const fs::path& root) {
  std::map<std::string, std::pair<std::uintmax_t, std::size_t>> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "SWEEP.TXT") continue;
    std::pair<std::uintmax_t, std::size_t> what{0, 0};
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      what = {bytes.size(), std::hash<std::string>{}(bytes)};
    }
    out[e.path().string().substr(root.string().size())] = what;
  }
  return out;
}

// ---- the valid calls and what they write ----

// Valid arguments of each row taking an argument record of integers (a row
// not listed takes zeros).
const std::map<std::string, std::vector<std::int32_t>> kValidArgs = {
    {"rdpmacro", {1, 10000}},
    {"rdmacro", {500, 0, 0}},
    {"idrdmac", {109, 2000}},
    {"idrdpmac2", {109, 2020}},
    {"idxrdval", {109, 0, 109, 20, 0, 3, 0, 9, 300}},
    {"wrpmcb", {9, 100, 0, 1}},
    {"wrpmc", {5, 111, 0, 1, 0}},
    {"rdpmcb", {3, 10, 11}},
    {"rdpmc", {9, 202, 1}},
    {"wrpmcbr", {9, 100, 3, 0, 0}},
    {"rdpmcbr", {3, 10, 4, 8, 150, 17, 0, 0, 99, 0}},
    {"wrpmacro", {10000, 5, 1, 0}},
    {"wrmacro", {510, 12345, 2, 99, 0}},
    {"tsw_mdi", {0}},
    {"script", {1, 37}},
    {"scriptasync", {1005}},
    {"getpath", {0}},
    {"setpath", {2}},
    {"swpath", {1, 0}},
    {"idxwrval", {109, 0, 109, 20, 0, 4, 0, 0, 0, 0, 0, 0x55, 0, 9, 300}},
    {"idxrdvalb", {109, 0, 109, 20, 0, 1, 9, 300}},
    {"idxwrvalb", {109, 0, 109, 20, 0, 1, 0, 0, 0, 0, 1, 9, 300}},
    {"idxmvval", {109, 60, 109, 0, 109, 40, 109, 0, 109, 50, 9, 300}},
    {"idxwridx", {109, 0, 109, 20, 1, 1, 1, 0, 9, 300}},
    {"idxwrvalbr2", {109, 0, 109, 20, 0, 0, 0, 0, 0, 0, 0, 0, 9, 500}},
    {"idxrdvalbr2", {109, 0, 109, 20, 0, 0, 0, 0, 0, 0, 0, 0, 9, 500}},
    {"rdseqnum", {2}},
    {"actf", {2}},
    {"acts", {2}},
    {"alarm", {2}},
    {"rdngrp", {2}},
    {"sysinfo", {0}},
    {"rdproginfo", {0}},
    {"rdprgnum", {0}},
    {"absolute", {1}},
    {"machine", {2, 0}},
    {"relative", {1}},
    {"absolute2", {2}},
    {"relative2", {1}},
    {"distance", {1}},
    {"skip", {3}},
    {"srvdelay", {1}},
    {"accdecdly", {2}},
    {"statinfo", {0}},
    {"rdtofs", {3, 1}},
    {"rdzofs", {1, 2}},
    {"rdparam", {6301, 0, 8}},
    {"rdset", {3216, 0, 6}},
    {"rdpitchr", {5}},
    {"diagnoss", {300, 0, 8}},
    {"adcnv", {1, 5}},
    {"rdgrpid", {11}},
    {"rdntool", {1}},
    {"rdlife", {1}},
    {"rdcount", {1}},
    {"rd1length", {1, 2}},
    {"rd2length", {1, 1}},
    {"rd1radius", {1, 1}},
    {"rd2radius", {1, 2}},
    {"t1info", {1, 1}},
    {"t2info", {1, 1}},
    {"toolnum", {1, 1}},
    {"dum_func", {}},
    {"qv_posabs", {}},
    {"loadtorq", {0, 2, 100, 0}},
    {"wrtofs", {1, 2, 0, 0}},
    {"wrparam", {1000, 0, 8, 5, 99, 0, 0}},
    {"wrset", {10, 0, 8, 5, 99, 0, 0}},
    {"rdmodal", {112, 0, 0, 99, 0}},
    {"rdopmsg", {0, 9, 460}},
    {"progdel", {100, 99, 0, 0}},
    {"rdprgdir", {1, 1, 100, 9, 462, 0}},
    {"progsrch", {100, 99, 0, 0}},
    {"rdexecprog", {0, 9, 462, 0}},
    {"rdncstats", {1}},
    {"rdmemsize", {0}},
    {"idrdtofs2", {109, 2040}},
    {"idrdset2", {109, 2060}},
    {"idrdpmc", {109, 2080}},
    {"idrdpmcb", {109, 2100}},
    {"idwrtofs", {109, 2200, 0, 0}},
    {"idwrmac", {109, 2220, 0, 0, 0}},
    {"idprogdel", {109, 2240, 0, 0}},
    {"idprogsrch", {109, 2260, 0, 0}},
    {"idwrset", {109, 2280, 0, 0}},
    {"idwrpmac2", {109, 2300, 0, 0, 0}},
    {"idwrpmc", {109, 2320, 0, 0}},
    {"idwrpmcb", {109, 2340, 0, 0}},
    {"GetDrvVersion", {}},
    {"settimer", {0, 5, 100, 5, 200}},
    {"msghis", {1, 2, 3}},
    {"rdalminfo", {1, 99, 10, 9, 460, 0}},
    {"rdprgdir2", {1, 5, 9, 462, 0}},
    {"setrdprgtop", {0}},
    {"copyval", {109, 200, 4, 0, 0, 109, 100, 4, 0, 0, 99, 0}},
    {"movrlap", {2, 1, 5, 500}},
    {"rdopmsg2", {0, 0, 99, 0, 0}},
    {"wrkeyindata", {109, 100, 0, 0, 1, 9, 300}},
    {"setproperty", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"GetQVinfo", {0, 9, 460}},
    {"wrcursor", {1, 2, 0, 0, 0, 0, 9, 320, 0}},
    {"rdcursor", {4, 1, 109, 0, 109, 20, 9, 300}},
    {"swscreen", {1, 109, 2400, 12, 9, 310}},
    {"acts2", {1}},
    {"absolute3", {1}},
    {"relative3", {1}},
    {"machine3", {1, 2}},
    {"distance3", {1}},
    {"skip3", {1}},
    {"srvdelay3", {1}},
    {"accdecdly3", {1}},
    {"movrlap3", {3, 1, 5, 500}},
    {"rdtofs3", {1, 1}},
    {"rdzofs3", {1, 1}},
    {"actf3", {}},
    {"getmacval", {100}},
    {"setdecimal", {2}},
    {"setminlimit", {-100}},
    {"setmaxlimit", {100}},
    {"errno", {}},
    {"seterrno", {0}},
    {"set_handler", {1, 1, 0, 0, 0}},
    {"set_handlerasync", {1005, 1, 0, 0, 0}},
    {"remove_handler", {1, 1, 0, 0, 0}},
    {"rdspload", {1}},
    {"clock", {}},
    {"sleep", {0}},
    {"putc", {65}},
    {"settenkeypos", {100, 100}},
    {"fetchtool", {5, 10}},
    {"rdtool", {5, 1}},
    {"unfetchtool", {}},
    {"wrtool", {3, 12, 70000}},
    {"deltool", {10, 5}},
    {"scroll", {7, 2, 12, 0}},
    {"chgtxtmsg", {7, 0}},
    {"progpdfmain", {12, 9, 468, 0}},
    {"progpdf", {2, 21, -1, 0, 0, 0, 0, 9, 470, 0}},
    {"rdpmcreal", {9, 100, 5}},
    {"wrpmcreal", {9, 100, 5, 0, 0x3FF80000}},
    {"wrprojsetting", {1, 0, 0, 0, 0, 0, 0}},
    {"rdprojsetting", {1, 9, 460, 0, 0, 0, 0}},
    {"wrstr", {105, 300, 0, 3, 400, 9, 460, 1}},
    {"rdstr", {105, 300, 0, 4, 9, 460, 1}},
    {"rdpmcs", {9, 100, 4}},
};


// How the valid call of a method shows that it succeeded: kCode, its Integer
// result or the first element of its Array result is 0; kValue, it returns
// a value (not the failure value); kCount, its Integer result or the first
// element of its Array result is a descriptor, a count, a size or a byte, not
// negative (its failure is -1); kNotHere, it needs what this controller has
// not: it raises nothing.
enum class Expect { kCode, kValue, kCount, kNotHere };
struct ValidCall {
  const char* args;  // Ruby source of the argument Array
  Expect expect;
  const char* not_here = nullptr;  // with kNotHere: what the call needs
};

// Valid calls of the script methods (the WrpApi methods named as a row of
// the table above take the row's arguments unless listed here).
const std::map<std::string, ValidCall> kValidCalls = {
    {"WrpApi.setmacval", {R"([1, 1])", Expect::kCode}},
    // The double is the method's fourth argument and the unit its fifth: the
    // row's record words would name unit 0x3FF80000.
    {"WrpApi.wrpmcreal", {R"([9, 100, 5, 1.5, 0])", Expect::kValue}},
    // A string variable as the source: the row's key-in source is read on
    // interpreter 0 only.
    {"WrpApi.wrstr", {R"([105, 300, 0, 3, 0, 9, 460, 1])", Expect::kValue}},
    // A text variable: the script's first text result.
    {"WrpApi.getmacvalstr", {R"([990000900])", Expect::kValue}},
    {"WrpApi.setmacvalstr", {R"([990000900, "1.5"])", Expect::kCode}},
    {"WrpApi.chgtxtmsg", {R"([7, 0])", Expect::kCode}},
    {"WrpApi.getarg", {R"([])", Expect::kCode}},
    {"WrpApi.setcolor", {R"([1])", Expect::kValue}},
    {"WrpApi.moveto", {R"([1, 1])", Expect::kCode}},
    {"WrpApi.lineto", {R"([1, 1])", Expect::kCode}},
    {"WrpApi.userfunc", {R"([1, "1_2"])", Expect::kCode}},
    {"WrpApi.MsgBoxShow", {R"(["SWEEP", 0, "TITLE", 2, 0])", Expect::kCode}},
    {"WrpApi.QvSetProperty", {R"([12, "Button", 1, "HELD", 0])", Expect::kCode}},
    {"WrpApi.QvGetPropertyValue", {R"([12, "Check", 101])", Expect::kCount}},
    {"WrpApi.QvGetPropertyStr", {R"([12, "List", 104, 0])", Expect::kValue}},
    {"WrpApi.LangCaption", {R"(["ID", false])", Expect::kValue}},
    {"WrpApi.isnan", {R"([1])", Expect::kCode}},
    {"WrpApi.acos", {R"([1])", Expect::kValue}},
    {"WrpApi.asin", {R"([1])", Expect::kValue}},
    {"WrpApi.atan", {R"([1])", Expect::kValue}},
    {"WrpApi.atan2", {R"([1, 1])", Expect::kValue}},
    {"WrpApi.ceil", {R"([1])", Expect::kValue}},
    {"WrpApi.cos", {R"([1])", Expect::kValue}},
    {"WrpApi.cosh", {R"([1])", Expect::kValue}},
    {"WrpApi.exp", {R"([1])", Expect::kValue}},
    {"WrpApi.fabs", {R"([1])", Expect::kValue}},
    {"WrpApi.floor", {R"([1])", Expect::kValue}},
    {"WrpApi.fmod", {R"([1, 1])", Expect::kValue}},
    {"WrpApi.frexp_mantissa", {R"([1])", Expect::kValue}},
    {"WrpApi.frexp_exponent", {R"([1])", Expect::kValue}},
    {"WrpApi.ldexp", {R"([1, 1])", Expect::kValue}},
    {"WrpApi.log", {R"([1])", Expect::kValue}},
    {"WrpApi.log10", {R"([1])", Expect::kValue}},
    {"WrpApi.modf_integer", {R"([1])", Expect::kValue}},
    {"WrpApi.modf_decimal", {R"([1])", Expect::kValue}},
    {"WrpApi.pow", {R"([1, 1])", Expect::kValue}},
    {"WrpApi.sin", {R"([1])", Expect::kValue}},
    {"WrpApi.sinh", {R"([1])", Expect::kValue}},
    {"WrpApi.sqrt", {R"([1])", Expect::kValue}},
    {"WrpApi.tan", {R"([1])", Expect::kValue}},
    {"WrpApi.tanh", {R"([1])", Expect::kValue}},
    {"WrpApi.mrbgc", {R"([])", Expect::kCode}},
    {"WrpApi.StatusDisplay", {R"([])", Expect::kValue}},
    {"WrpCncDsApi.cnc_rddsfile", {R"(["/", ["", 0, 0, 10]])", Expect::kCode}},
    {"WrpCncDsApi.cnc_rddsdir", {R"(["/"])", Expect::kCode}},
    {"WrpCncDsApi.cnc_dschdir", {R"(["/", "D"])", Expect::kCode}},
    {"WrpCncDsApi.cnc_dsmkdir", {R"(["/", "E"])", Expect::kCode}},
    {"WrpCncDsApi.cnc_dsrmdir", {R"(["/", "D"])", Expect::kCode}},
    {"WrpCncDsApi.cnc_dsremove", {R"(["/", "F.TXT"])", Expect::kCode}},
    {"WrpCncDsApi.cnc_rddsdevinfo", {R"([0])", Expect::kCode}},
    {"WrpCncDsApi.cnc_dsrename", {R"(["/", "F.TXT", "G.TXT"])", Expect::kCode}},
    {"WrpCncDsApi.cnc_dscopyfile", {R"(["/F.TXT", "/H.TXT"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_pdf_slctmain", {R"(["//CNC_MEM/USER/PATH1/O0001"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_pdf_rdmain", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_rdpdf_line", {R"(["//CNC_MEM/USER/PATH1/O0001", 1, 1, 100])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_wrpdf_line", {R"(["//CNC_MEM/USER/PATH1/O0001", 1, "G01X1;", 6])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_pdf_delline", {R"(["//CNC_MEM/USER/PATH1/O0001", 1, 1])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_pdf_rdactpt", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_pdf_wractpt", {R"(["//CNC_MEM/USER/PATH1/O0001", 0, 1])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_seqsrch", {R"([1])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_rdpdf_curdir", {R"([1])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_wrpdf_curdir", {R"([1, "//CNC_MEM/USER/PATH1/"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_pdf_add", {R"(["//CNC_MEM/USER/PATH1/O0200"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_pdf_del", {R"(["//CNC_MEM/USER/PATH1/O0001"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_pdf_rename", {R"(["//CNC_MEM/USER/PATH1/O0001", "O0300"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_vrfstart", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_verify", {R"(["O0001\nM30\n", 10])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_vrfend", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_dwnstart4", {R"([0, "//CNC_MEM/USER/PATH1/"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_download4", {R"([6, "O0500\n"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_dwnend4", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_upstart4", {R"([0, "//CNC_MEM/USER/PATH1/O0001"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_upload4", {R"([256])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_upend4", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_exeprgname2", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_wrmdiprog", {R"([6, "G01X1;"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_wrmdipntr", {R"([0])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_saveprog_start", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_saveprog_end", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_rdpdf_drive", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_rdpdf_inf", {R"(["//CNC_MEM/USER/PATH1/", 0])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_rdpdf_subdir", {R"([1, "//CNC_MEM/USER/", 0])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_rdpdf_alldir", {R"([1, "//CNC_MEM/USER/PATH1/", 0, 0, 0])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_wrpdf_attr", {R"(["//CNC_MEM/USER/PATH1/O0001", 0, 0])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_rdpdf_subdirn", {R"(["//CNC_MEM/USER/"])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_exeprgname", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_rdmdipntr", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_file_cpmv_start", {R"([0, "//CNC_MEM/USER/PATH1/O0001", "//CNC_MEM/USER/PATH1/O0400", 0])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_file_cpmv_poll", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_file_cpmv_end", {R"([])", Expect::kCode}},
    {"WrpCncPrgApi.cnc_file_cpmv_restart", {R"([1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_rdcncid", {R"([])", Expect::kCode}},
    {"WrpCncOthApi.cnc_getdtailerr", {R"([])", Expect::kCode}},
    {"WrpCncOthApi.cnc_statinfo2", {R"([])", Expect::kCode}},
    {"WrpCncOthApi.cnc_rdsyssoft3", {R"([1, 1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_rddiaginfo", {R"([1, 1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_rddiagnum", {R"([])", Expect::kCode}},
    {"WrpCncOthApi.cnc_rdsyshard", {R"([1, 1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_sysinfo_ex", {R"([])", Expect::kCode}},
    {"WrpCncOthApi.cnc_rdalmmsg", {R"([1, 1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_getfigure", {R"([1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_mcdp_create", {R"([1, 1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_mcdp_mount", {R"([])", Expect::kCode}},
    {"WrpCncOthApi.cnc_mcdp_unmount", {R"([])", Expect::kCode}},
    {"WrpCncOthApi.cnc_mcdp_mountchk", {R"([])", Expect::kCode}},
    {"WrpCncOthApi.cnc_rdprt_lvl", {R"([1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_wrprt_lvl", {R"([1, 1, 1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_rdprt_data", {R"([1])", Expect::kCode}},
    {"WrpCncOthApi.cnc_rdope_lvl", {R"([])", Expect::kCode}},
    {"WrpCncOthApi.cnc_prot_pswinp", {R"(["A:\\SWEEP.TXT"])", Expect::kCode}},
    {"WrpCncOthApi.cnc_prot_pswcan", {R"([])", Expect::kCode}},
    {"WrpCncHisApi.cnc_stopophis", {R"([])", Expect::kCode}},
    {"WrpCncHisApi.cnc_startophis", {R"([])", Expect::kCode}},
    {"WrpCncHisApi.cnc_rdophisno", {R"([])", Expect::kCode}},
    {"WrpCncHisApi.cnc_clearophis", {R"([0])", Expect::kCode}},
    {"WrpCncHisApi.cnc_rdalmhisno", {R"([])", Expect::kCode}},
    {"WrpCncHisApi.cnc_rdalmhisno3", {R"([])", Expect::kCode}},
    {"WrpCncHisApi.cnc_rdomhisno", {R"([])", Expect::kCode}},
    {"WrpCncHisApi.cnc_rdalmhistry4", {R"([1, 2])", Expect::kCode}},
    {"WrpCncHisApi.cnc_rdomhistry2", {R"([1, 2])", Expect::kCode}},
    {"WrpFileApi._dos_findfirst", {R"(["A:\\*.*", 0])", Expect::kCode}},
    {"WrpFileApi._dos_findnext", {R"([])", Expect::kCode}},
    {"WrpFileApi._dos_findfirst32", {R"([])", Expect::kCode}},
    {"WrpFileApi._dos_findnext32", {R"([])", Expect::kCode}},
    {"WrpFileApi.aux_file_mount", {R"(["A:\\SWEEP.TXT"])", Expect::kCode}},
    {"WrpFileApi.aux_file_unmount", {R"(["A:\\SWEEP.TXT"])", Expect::kCode}},
    {"WrpFileApi.aux_file_memcinfo", {R"([])", Expect::kCode}},
    {"WrpFileApi.aux_file_usbinfo", {R"([])", Expect::kCode}},
    {"WrpFileApi.findfirstfile", {R"([])", Expect::kCode}},
    {"WrpFileApi.findnextfile", {R"([])", Expect::kCode}},
    {"WrpFileApi.findclose", {R"([])", Expect::kCode}},
    {"WrpFileApi.remove", {R"(["A:\\SWEEP.TXT"])", Expect::kCode}},
    {"WrpFileApi.rename", {R"(["A:\\SWEEP.TXT", "A:\\SWEEP2.TXT"])", Expect::kCode}},
    {"WrpFileApi.tmpnam", {R"([])", Expect::kCode}},
    {"WrpFileApi._dos_getdiskfree", {R"([1])", Expect::kCode}},
    {"WrpFileApi.getdiskfree", {R"([])", Expect::kCode}},
    {"WrpFileApi.mkdir", {R"(["A:\\SWEEPDIR"])", Expect::kCode}},
    {"WrpFileApi.rmdir", {R"(["A:\\SWEEPDIR"])", Expect::kCode}},
    {"WrpFileApi.open", {R"(["A:\\SWEEP.TXT", 0, 0])", Expect::kCount}},
    {"WrpFileApi.creat", {R"(["A:\\SWEEP.TXT", 0])", Expect::kCount}},
    {"WrpFileApi.close", {R"([3])", Expect::kCode}},
    {"WrpFileApi.read", {R"([3, 1])", Expect::kCode}},
    {"WrpFileApi.write", {R"([3, "AB", 2])", Expect::kCode}},
    {"WrpFileApi.lseek", {R"([3, 1, 0])", Expect::kCount}},
    {"WrpFileApi.tell", {R"([3])", Expect::kCount}},
    {"WrpNwApi.eth_open_ftp", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_put_ftp", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_close_ftp", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_get_ftp", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_rdparam", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_wrparam", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_rddsmode", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_wrdsmode", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_rdhost", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_wrhost", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_comopen", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_comclose", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_comsend", {R"([])", Expect::kCode}},
    {"WrpNwApi.eth_comrecv", {R"([1, 1])", Expect::kCode}},
    {"WrpNwApi.eth_comstatus", {R"([1])", Expect::kCode}},
    {"WrpNwApi.eth_putopen", {R"([1, "A"])", Expect::kCode}},
    {"WrpNwApi.eth_put", {R"([1, "A"])", Expect::kCode}},
    {"WrpNwApi.eth_putclose", {R"([1])", Expect::kCode}},
    {"WrpNwApi.eth_getopen", {R"([1, "A"])", Expect::kCode}},
    {"WrpNwApi.eth_get", {R"([1])", Expect::kCode}},
    {"WrpNwApi.eth_getclose", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_get_current_pmc_unit", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_get_number_of_pmc", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_get_pmc_unit_types", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_rdkpm", {R"([1, 1])", Expect::kCode}},
    {"WrpPmcApi.pmc_wrkpm", {R"([0, "AB", 2])", Expect::kCode}},
    {"WrpPmcApi.pmc_kpmsiz", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_rdpmcrng", {R"([9, 0, 100, 103, 12])", Expect::kCode}},
    {"WrpPmcApi.pmc_wrpmcrng", {R"([12, 9, 0, 100, 103, [[1, 2, 3, 4]]])", Expect::kCode}},
    {"WrpPmcApi.pmc_rdprmstart", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_rdpmcparam", {R"([1])", Expect::kCode}},
    {"WrpPmcApi.pmc_rdprmend", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_wrprmstart", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_wrpmcparam", {R"([2, "AB"])", Expect::kCode}},
    {"WrpPmcApi.pmc_wrprmend", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_getdtailerr", {R"([])", Expect::kCode}},
    {"WrpPmcApi.pmc_rdpmcinfo", {R"([1])", Expect::kCode}},
    {"WrpCncAxisApi.cnc_rddynamic", {R"([1])", Expect::kCode}},
    {"WrpCncAxisApi.cnc_wrrelpos", {R"([[1, [1000]]])", Expect::kCode}},
    {"WrpCncAxisApi.cnc_exaxisname2", {R"([1, 1, 1])", Expect::kCode}},
    {"WrpCncAxisApi.cnc_rdaxisdata", {R"([1, [0, 1], 2, 3])", Expect::kCode}},
    {"WrpCncAxisApi.cnc_rd5axmandt", {R"([])", Expect::kCode}},
    {"WrpCncAxisApi.cnc_rd5axovrlap", {R"([1])", Expect::kCode}},
    {"WrpCncAxisApi.cnc_clr5axpls", {R"([1])", Expect::kCode}},
    {"WrpCncDtApi.cnc_rdparar", {R"([1000, 0, 1000, 100])", Expect::kCode}},
    {"WrpCncDtApi.cnc_wrparas", {R"([8, [[1000, 768, [5]]]])", Expect::kCode}},
    {"WrpCncDtApi.cnc_rdpitchinfo", {R"([])", Expect::kCode}},
    {"WrpCncDtApi.cnc_rdmacroinfo", {R"([])", Expect::kCode}},
    {"WrpCncDtApi.cnc_rdparanum", {R"([])", Expect::kCode}},
    {"WrpCncDtApi.cnc_rdsetnum", {R"([])", Expect::kCode}},
    {"WrpCncDtApi.cnc_rdtofsinfo2", {R"([])", Expect::kCode}},
    {"WrpCncDtApi.cnc_rdwkcdshft", {R"([1])", Expect::kCode}},
    {"WrpCncDtApi.cnc_wrwkcdshft", {R"([1, [100]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_regtool_f2", {R"([5, 1, [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18]]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_wrtool_f2", {R"([5, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_regmagazine", {R"([1, [[1, 3, 8]]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_delmagazine", {R"([1, [[1, 3]]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_rdmagazine", {R"([1, [[1, 3]]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_rdmag_property", {R"([1, [1]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_wrmag_property", {R"([1, [1]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_delmag_property", {R"([1, [1]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_wrtoolgeom_tlm", {R"([5, 1, [[1, 2, 3, 4, 5]]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_rdtoolgeom_tlm", {R"([1, 1])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_rdtlgeomsize_ext", {R"([0, 1, 1])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_wrtlgeomsize_ext", {R"([0, 3, 0, 1, [[1, 2, 3, 4, 5, 6, 7, "NAME"]]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_wrmagazine", {R"([1, 1, 1])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_btlfpotsrh", {R"([1, 1, 1, 1])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_tool_move", {R"([1, 1, 1, 1])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_rdpot_property", {R"([1, 1, 1])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_wrpot_property", {R"([1, 1, 1, [1]])", Expect::kCode}},
    {"WrpCncTlMngApi.cnc_delpot_property", {R"([1, 1, 1])", Expect::kCode}},
    {"WrpSeriApi.rs_open", {R"([1, [9600, 8, 0, 1], "rw"])", Expect::kCode}},
    {"WrpSeriApi.rs_close", {R"([1])", Expect::kCode}},
    {"WrpSeriApi.rs_putc", {R"([65, 1])", Expect::kCount}},
    {"WrpSeriApi.rs_getc", {R"([1])", Expect::kCount}},
    {"WrpSeriApi.rs_write", {R"(["AB", 2, 1])", Expect::kCount}},
    {"WrpSeriApi.rs_read", {R"([1, 1])", Expect::kCount}},
    {"WrpSeriApi.rs_buffer", {R"([1, 0])", Expect::kCount}},
    {"WrpSeriApi.rs_status", {R"([1])", Expect::kCode}},
    {"WrpSeriApi.rs_wait", {R"([1, 1, 1, 8])", Expect::kCount}},
    {"WrpFromApi.aux_from_open", {R"(["SWEEP", "r"])", Expect::kCode}},
    {"WrpFromApi.aux_from_close", {R"([])", Expect::kCode}},
    {"WrpFromApi.aux_from_select", {R"(["USER"])", Expect::kCode}},
    {"WrpFromApi.aux_from_moveptr", {R"([1, 1])", Expect::kCode}},
    {"WrpFromApi.aux_from_read", {R"([1])", Expect::kCode}},
    {"WrpFromApi.aux_from_getdir", {R"([])", Expect::kCode}},
    {"WrpFromApi.aux_from_getinfo", {R"(["SWEEP"])", Expect::kCount}},
    {"WrpFromApi.aux_from_getc", {R"([])", Expect::kCount}},
    {"WrpFromApi.aux_from_gets", {R"([8])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_rdusegrpid", {R"([])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_rdmaxgrp", {R"([])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_rdmaxtool", {R"([])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_rdusetlno", {R"([1, 2])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_rdtoolrng", {R"([1, 2])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_wrcountr", {R"([3, 4, [7, 8]])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_rd1tlifedat2", {R"([3, 2])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_rd2tlifedata", {R"([3, 2])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_wr1tlifedat2", {R"([3, 2, 21, 22, 23, 24])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_wr2tlifedata", {R"([3, 2, 21, 22, 23, 24])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_wrgrpinfo", {R"([3, 4, [[100, 5, 1, 0], [101, 6, 1, 0]]])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_wrgrpinfo2", {R"([3, 4, [100, 101]])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_wrgrpinfo3", {R"([3, 4, [0, 1]])", Expect::kCode}},
    {"WrpCncTlLifeApi.cnc_deltlifegrp", {R"([3])", Expect::kCode}},
    {"WrpAnsiCApi.mktime", {R"([[0, 0, 12, 1, 0, 126, 0, 0, 0]])", Expect::kValue}},
    {"WrpAnsiCApi.time", {R"([])", Expect::kCode}},
    {"WrpAnsiCApi.asctime", {R"([[0, 0, 12, 1, 0, 126, 0, 0, 0]])", Expect::kValue}},
    {"WrpAnsiCApi.ctime", {R"([1])", Expect::kCode}},
    {"WrpAnsiCApi.gmtime", {R"([1])", Expect::kCode}},
    {"WrpAnsiCApi.localtime", {R"([1])", Expect::kCode}},
    {"WrpAnsiCApi.difftime", {R"([1, 1])", Expect::kValue}},
    {"WrpAnsiCApi.rand", {R"([])", Expect::kValue}},
    {"WrpAnsiCApi.srand", {R"([1])", Expect::kCode}},
    {"WrpMsCApi._chdrive", {R"([1])", Expect::kCode}},
    {"WrpMsCApi._getdrive", {R"([])", Expect::kValue}},
    {"WrpMsCApi.chdir", {R"(["A:\\"])", Expect::kCode}},
    {"WrpMsCApi.getcwd", {R"([])", Expect::kCode}},
    {"WrpMsCApi.cabs", {R"([1.0, 1.0])", Expect::kValue}},
    {"WrpMsCApi.hypot", {R"([1.0, 1.0])", Expect::kValue}},
};

// What each valid call writes, in the order of the write logs (a row or
// method not listed writes nothing): CNC changes as "path P function
// numbers = values", PMC writes as "address width value".
const std::map<std::string, std::vector<std::string>> kExpectedWrites = {
    {"WrpApi.deltool", {"path 2 f_cnc_deltool 10..14"}},
    {"WrpApi.idxmvval", {"D100 byte 0", "D101 byte 0", "D300 word 0"}},
    {"WrpApi.idxrdval", {"D300 word 0"}},
    {"WrpApi.idxrdvalb", {"D300 word 0"}},
    {"WrpApi.idxrdvalbr2", {"D500 word 0"}},
    {"WrpApi.idxwridx", {"D20 word 1", "D22 word 1", "D300 word 0"}},
    {"WrpApi.idxwrval", {"D142 long 85", "D142 byte 84", "D300 word 0"}},
    {"WrpApi.idxwrvalb", {"D142 byte 2", "D142 byte 2", "D300 word 0"}},
    {"WrpApi.idxwrvalbr2", {"D500 word 0"}},
    {"WrpApi.movrlap", {"R500 word 0"}},
    {"WrpApi.movrlap3", {"R500 word 0"}},
    {"WrpApi.progdel", {"path 2 f_cnc_delete 100"}},
    {"WrpApi.progpdfmain", {"D468 word 0"}},
    {"WrpApi.progsrch", {"path 2 f_cnc_search 100"}},
    {"WrpApi.rdalminfo", {"D460 word 0"}},
    {"WrpApi.rdcursor", {"D300 word 0"}},
    {"WrpApi.rdexecprog", {"D462 word 0"}},
    {"WrpApi.rdopmsg", {"D460 word 0"}},
    {"WrpApi.swscreen", {"D2400 long 12", "D310 word 0"}},
    {"WrpApi.wrcursor", {"D320 word 0"}},
    {"WrpApi.rdprgdir", {"D462 word 0"}},
    {"WrpApi.rdprgdir2", {"D462 word 0"}},
    {"WrpApi.rdstr", {"D460 word 0"}},
    {"WrpApi.setmacval", {"path 1 f_cnc_wrmacror2 1 = 4607182418800017408"}},
    {"WrpApi.settimer", {"R200 word 5"}},
    {"WrpApi.wrparam", {"path 2 f_cnc_wrparam 1000 = 0 5"}},
    {"WrpApi.wrpmcreal", {"D100 long 0", "D104 long 1073217536"}},
    {"WrpApi.wrpmc", {"R111 byte 1"}},
    {"WrpApi.wrpmcb", {"D100 byte 1"}},
    {"WrpApi.wrpmcbr", {"G0 word 0"}},
    {"WrpApi.wrset", {"path 2 f_cnc_wrset 10 = 0 5"}},
    {"WrpApi.wrstr", {"R300 byte 0", "D460 word 0"}},
    {"WrpApi.wrtofs", {"path 2 f_cnc_wrtofs 1 = 2 0", "G0 word 0"}},
    {"WrpApi.wrtool", {"path 2 f_cnc_wrtool2 3 = 12 4464"}},
    {"WrpCncAxisApi.cnc_clr5axpls", {"path 1 f_cnc_clr5axpls 1"}},
    {"WrpCncAxisApi.cnc_wrrelpos", {"path 1 f_cnc_wrrelpos 1 = 232 3 0 0"}},
    {"WrpCncDsApi.cnc_dschdir", {"path 1 f_cnc_dschdir /D/"}},
    {"WrpCncDsApi.cnc_dscopyfile", {"path 1 f_cnc_dscopyfile /H.TXT"}},
    {"WrpCncDsApi.cnc_dsmkdir", {"path 1 f_cnc_dsmkdir /E/"}},
    {"WrpCncDsApi.cnc_dsremove", {"path 1 f_cnc_dsremove /F.TXT"}},
    {"WrpCncDsApi.cnc_dsrename", {"path 1 f_cnc_dsrename /F.TXT", "path 1 f_cnc_dsrename /G.TXT"}},
    {"WrpCncDsApi.cnc_dsrmdir", {"path 1 f_cnc_dsrmdir /D/"}},
    {"WrpCncDtApi.cnc_wrparas", {"path 1 f_cnc_wrparas 1000 = 0 5"}},
    {"WrpCncDtApi.cnc_wrwkcdshft", {"path 1 f_cnc_wrwkcdshft 1 = 100 0 0 0"}},
    {"WrpCncHisApi.cnc_clearophis", {"path 1 f_cnc_clearophis 0"}},
    {"WrpCncHisApi.cnc_startophis", {"path 1 f_cnc_startophis 0"}},
    {"WrpCncHisApi.cnc_stopophis", {"path 1 f_cnc_stopophis 0"}},
    {"WrpCncOthApi.cnc_prot_pswcan", {"path 1 f_cnc_prot_pswcan 0"}},
    {"WrpCncOthApi.cnc_prot_pswinp", {"path 1 f_cnc_prot_pswinp 0"}},
    {"WrpCncOthApi.cnc_wrprt_lvl", {"path 1 f_cnc_wrprt_lvl 1"}},
    {"WrpCncPrgApi.cnc_wrmdipntr", {"path 1 f_cnc_wrmdipntr 0"}},
    {"WrpCncPrgApi.cnc_wrmdiprog", {"path 1 f_cnc_wrmdiprog 0"}},
    {"WrpCncPrgApi.cnc_dwnend4", {"path 1 f_cnc_dwnend4 //CNC_MEM/USER/PATH1/O0500"}},
    {"WrpCncPrgApi.cnc_pdf_add", {"path 1 f_cnc_pdf_add //CNC_MEM/USER/PATH1/O0200"}},
    {"WrpCncPrgApi.cnc_pdf_del", {"path 1 f_cnc_pdf_del //CNC_MEM/USER/PATH1/O0001"}},
    {"WrpCncPrgApi.cnc_pdf_delline", {"path 1 f_cnc_pdf_delline //CNC_MEM/USER/PATH1/O0001"}},
    {"WrpCncPrgApi.cnc_pdf_rename",
     {"path 1 f_cnc_pdf_rename //CNC_MEM/USER/PATH1/O0001", "path 1 f_cnc_pdf_rename //CNC_MEM/USER/PATH1/O0300"}},
    {"WrpCncPrgApi.cnc_pdf_slctmain", {"path 1 f_cnc_pdf_slctmain //CNC_MEM/USER/PATH1/O0001"}},
    {"WrpCncPrgApi.cnc_pdf_wractpt", {"path 1 f_cnc_pdf_wractpt //CNC_MEM/USER/PATH1/O0001"}},
    {"WrpCncPrgApi.cnc_seqsrch", {"path 1 f_cnc_seqsrch 1"}},
    {"WrpCncPrgApi.cnc_wrpdf_attr", {"path 1 f_cnc_wrpdf_attr //CNC_MEM/USER/PATH1/O0001"}},
    {"WrpCncPrgApi.cnc_wrpdf_curdir", {"path 1 f_cnc_wrpdf_curdir //CNC_MEM/USER/PATH1/"}},
    {"WrpCncPrgApi.cnc_wrpdf_line", {"path 1 f_cnc_wrpdf_line //CNC_MEM/USER/PATH1/O0001"}},
    {"WrpCncTlLifeApi.cnc_deltlifegrp", {"path 1 f_cnc_deltlifegrp 3"}},
    {"WrpCncTlLifeApi.cnc_wr1tlifedat2", {"path 1 f_cnc_wr1tlifedat2 3 = 3 0 0 0 2 0 0 0 21 0 0 0 22 0 0 0 23 0 0 0 24 0 0 0"}},
    {"WrpCncTlLifeApi.cnc_wr2tlifedata", {"path 1 f_cnc_wr2tlifedata 3 = 3 0 2 0 21 0 0 0 22 0 0 0 23 0 0 0 24 0 0 0"}},
    {"WrpCncTlLifeApi.cnc_wrcountr", {"path 1 f_cnc_wrcountr 3..4 = 0 0 0 0 0 0 0 0 7 0 0 0 0 0 0 0 0 0 0 0 8 0 0 0"}},
    {"WrpCncTlLifeApi.cnc_wrgrpinfo", {"path 1 f_cnc_wrgrpinfo 3..4 = 0 0 0 0 100 0 0 0 5 0 0 0 1 0 0 0 0 0 0 0 101 0 0 0 6 0 0 0 1 0 0 0"}},
    {"WrpCncTlLifeApi.cnc_wrgrpinfo2", {"path 1 f_cnc_wrgrpinfo2 3..4 = 100 0 0 0 101 0 0 0"}},
    {"WrpCncTlLifeApi.cnc_wrgrpinfo3", {"path 1 f_cnc_wrgrpinfo3 3..4 = 0 0 0 0 1 0 0 0"}},
    {"WrpCncTlMngApi.cnc_delmagazine", {"path 1 f_cnc_delmagazine 1003 = 0"}},
    {"WrpCncTlMngApi.cnc_regmagazine", {"path 1 f_cnc_regmagazine 1003 = 8"}},
    {"WrpCncTlMngApi.cnc_regtool_f2", {"path 1 f_cnc_regtool_f2 5 = 1 0 0 0 2 0 0 0 3 0 0 0 4 0 0 0 5 6 7 0 8 0 9 0 10 0 0 0 11 0 0 0 0 0 0 0 12 0 13 0 14 0 15 0 16 0 17 0 18 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}},
    {"WrpCncTlMngApi.cnc_wrmagazine", {"path 1 f_cnc_wrmagazine 1001 = 1"}},
    {"WrpCncTlMngApi.cnc_wrtlgeomsize_ext", {"path 1 f_cnc_wrtlgeomsize_ext 3 = 1 0 0 0 2 0 0 0 3 0 0 0 4 0 0 0 5 6 7 78 65 77 69 0 0 0 0 0"}},
    {"WrpCncTlMngApi.cnc_wrtool_f2", {"path 1 f_cnc_wrtool_f2 5 = 1 0 0 0 2 0 0 0 3 0 0 0 4 0 0 0 5 6 7 0 8 0 9 0 10 0 0 0 11 0 0 0 0 0 0 0 12 0 13 0 14 0 15 0 16 0 17 0 18 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}},
    {"WrpCncTlMngApi.cnc_wrtoolgeom_tlm", {"path 1 f_cnc_wrtoolgeom_tlm 5 = 1 2 3 4 5"}},
    {"WrpPmcApi.pmc_wrpmcrng", {"D100 byte 1", "D101 byte 2", "D102 byte 3", "D103 byte 4"}},
    {"rdmacro", {"G0 word 0"}},
    {"idxrdval", {"D300 word 0"}},
    {"wrpmcb", {"D100 byte 1"}},
    {"wrpmc", {"R111 byte 1"}},
    {"wrpmcbr", {"G0 word 0"}},
    {"wrpmacro", {"path 2 f_cnc_wrpmacro 10000 = 5 1"}},
    {"wrmacro", {"path 2 f_cnc_wrmacror2 510 = 4638387438405602509"}},
    {"idxwrval", {"D142 long 85", "D142 byte 84", "D300 word 0"}},
    {"idxrdvalb", {"D300 word 0"}},
    {"idxwrvalb", {"D142 byte 2", "D142 byte 2", "D300 word 0"}},
    {"idxmvval", {"D100 byte 0", "D101 byte 0", "D300 word 0"}},
    {"idxwridx", {"D20 word 1", "D22 word 1", "D300 word 0"}},
    {"idxwrvalbr2", {"D500 word 0"}},
    {"idxrdvalbr2", {"D500 word 0"}},
    {"wrtofs", {"path 2 f_cnc_wrtofs 1 = 2 0", "G0 word 0"}},
    {"wrparam", {"path 2 f_cnc_wrparam 1000 = 0 5"}},
    {"wrset", {"path 2 f_cnc_wrset 10 = 0 5"}},
    {"rdopmsg", {"D460 word 0"}},
    {"progdel", {"path 2 f_cnc_delete 100"}},
    {"rdprgdir", {"D462 word 0"}},
    {"progsrch", {"path 2 f_cnc_search 100"}},
    {"rdexecprog", {"D462 word 0"}},
    {"idwrtofs", {"path 2 f_cnc_wrtofs 1 = 2 77"}},
    {"idwrmac", {"path 2 f_cnc_wrmacror2 510 = 4638387438405602509"}},
    {"idprogdel", {"path 2 f_cnc_delete 100"}},
    {"idprogsrch", {"path 2 f_cnc_search 100"}},
    {"idwrset", {"path 2 f_cnc_wrset 10 = 0 5"}},
    {"idwrpmac2", {"path 2 f_cnc_wrpmacro 10000 = 5 0"}},
    {"idwrpmc", {"R111 byte 1"}},
    {"idwrpmcb", {"D100 byte 1"}},
    {"settimer", {"R200 word 5"}},
    {"rdalminfo", {"D460 word 0"}},
    {"rdprgdir2", {"D462 word 0"}},
    {"copyval", {"D200 long 0"}},
    {"movrlap", {"R500 word 0"}},
    {"wrkeyindata", {"D300 word 0"}},
    {"rdcursor", {"D300 word 0"}},
    {"swscreen", {"D2400 long 12", "D310 word 0"}},
    {"wrcursor", {"D320 word 0"}},
    {"movrlap3", {"R500 word 0"}},
    {"wrtool", {"path 2 f_cnc_wrtool2 3 = 12 4464"}},
    {"deltool", {"path 2 f_cnc_deltool 10..14"}},
    {"progpdfmain", {"D468 word 0"}},
    {"wrpmcreal", {"D100 long 0", "D104 long 1073217536"}},
    {"wrstr", {"R300 byte 0", "R301 byte 0", "R302 byte 0", "D460 word 0"}},
    {"rdstr", {"D460 word 0"}},

};

// The CNC items the valid calls read and write, on both paths: parameters,
// settings and a diagnosis number as long items, P-code variables with
// values, tool life groups with tools, operator messages and a program
// being executed; and the alarm and operator message histories.
void define_cnc_items() {
  for (tovi_sim::CncData table : {tovi_sim::CncData::kParameter, tovi_sim::CncData::kSetting,
                                  tovi_sim::CncData::kDiagnosis}) {
    for (int number : {1, 10, 300, 1000, 3216, 6301}) {
      tovi_sim::CncItem item;
      item.number = number;
      item.type = tovi_sim::CncType::kLong;
      item.values = {7};
      ASSERT_TRUE(tovi_sim::cnc_define(table, 0, item));
    }
  }
  for (int path = 1; path <= 2; ++path) {
    for (int number = 10000; number < 10010; ++number) {
      ASSERT_TRUE(tovi_sim::cnc_set_pcode(path, number, {123, 0}));
    }
    for (int number = 1; number < 33; ++number) ASSERT_TRUE(tovi_sim::cnc_set_macro(path, number, 5.0));
    for (int number = 100; number < 200; ++number) ASSERT_TRUE(tovi_sim::cnc_set_macro(path, number, 5.0));
    for (int number = 500; number < 520; ++number) ASSERT_TRUE(tovi_sim::cnc_set_macro(path, number, 5.0));
    std::vector<tovi_sim::CncLifeGroup> groups(20);
    for (tovi_sim::CncLifeGroup& g : groups) {
      g.life = 100;
      g.count = 5;
      g.tools = std::vector<tovi_sim::CncLifeTool>(4, tovi_sim::CncLifeTool{11, 1, 2, 3, 4, 5, 6});
      g.in_use = 1;
    }
    ASSERT_TRUE(tovi_sim::cnc_set_life_groups(path, groups));
    ASSERT_TRUE(tovi_sim::cnc_set_messages(path, {{2001, 0, "SWEEP MESSAGE"}, {2002, 1, "SECOND"}}));
  }
  // Histories of three alarms and three operator messages, each its own.
  std::vector<tovi_sim::AlarmHistoryRecord> alarms(3);
  std::vector<tovi_sim::MessageHistoryRecord> messages(3);
  for (std::int16_t n = 0; n < 3; ++n) {
    alarms[static_cast<std::size_t>(n)].values[0] = static_cast<std::int16_t>(n + 1);
    alarms[static_cast<std::size_t>(n)].text = "ALARM " + std::to_string(n + 1);
    messages[static_cast<std::size_t>(n)].values[0] = static_cast<std::int16_t>(n + 1);
    messages[static_cast<std::size_t>(n)].text = "MESSAGE " + std::to_string(n + 1);
  }
  tovi_sim::set_alarm_history(alarms);
  tovi_sim::set_message_history(messages);
}

// ---- the screen data the screen calls find ----

// Script 1 of "QVScript.Dat" answers its first argument + 5.
constexpr char kScriptOne[] = "push $990000000\npush $990000800\nadd 5\nassign\n";
// The CNC screen number of the automatic-change table's one row.
constexpr std::int16_t kSwitchedScreen = 12;
// The text-message part of the shown screen and its messages.
constexpr std::int16_t kTextPartId = 7;
constexpr std::int32_t kTextLinesPerPage = 2;  // a box 32 dots high
constexpr char kTextMessages[] =
    "00001               7   0   Spindle ready\n"
    "00002               6   4   Door open\n";
// The message texts of the history part on link 1 (over log 0).
constexpr char kHistoryTexts[] = "1 0 0 0 7 0                 Spindle overload\n";
constexpr std::int32_t kLogStart = 1797206400;  // 2026-12-14 00:00:00
// The named parts of the screen whose CNC screen number is 12: a button, a
// check box and a list box, each at its place with the switch of its kind.
constexpr char kObjectIds[] =
    "SWEEP 12 3\n"
    "Button 030001\n"
    "Check 330001\n"
    "List 350001\n";

// The screen data the sweep's controller has loaded, with screen 0 shown by
// the group run now: the container with the script data, the messages of a
// text-message part and of a history part; the automatic-change table, the
// message box record, the text-message part (id 7), the history part on
// link 1 over log 0 with one entry, and the request list of the history
// output.
class ScreenData {
 public:
  void install() {
    std::vector<std::uint8_t> code;
    std::string error;
    ASSERT_TRUE(qvscript::assemble(kScriptOne, &code, &error)) << error;
    install_container(ContainerBuilder()
                          .member("QVSCRIPT.DAT", qvscript::build_member({{1, code}}))
                          .member("TMSG001.TXT", kTextMessages)
                          .member("TMG001.TXT", kHistoryTexts)
                          .member("OBJECTID.LST", kObjectIds)
                          .bytes());
    std::snprintf(autochg_[0].name, sizeof autochg_[0].name, "SWEEP");
    autochg_[0].cnc_scrn_no = kSwitchedScreen;
    saved_autochg_ = autochg_tbl;
    saved_autochg_cnt_ = autochg_cnt;
    autochg_tbl = autochg_;
    autochg_cnt = 1;
    saved_box_ = gpmsgbox;
    gpmsgbox = &box_;

    // Screen 0, "SWEEP", loaded, drawn and shown, CNC screen 12.
    screen_tables_use(names_, cache_, 1);
    ASSERT_EQ(scrn_name_register("SWEEP"), 0);
    ScreenFlg[0] = 1;
    DynFlg[0] = 1;
    Cache[0] = 1;
    gconvscrnno_tbl[0] = GconvScrnNoRow{0, 0, 0, kSwitchedScreen, 0};
    gconvscrnno_tbl[1] = GconvScrnNoRow{0, 0, 0, -1, -1};
    group_.emplace(std::initializer_list<std::int16_t>{0});

    // Its named parts and their switches; the list box holds item "ABC".
    tovi_sim::make_semaphore(kPropChangeSemaphore, 1);
    const std::pair<std::uint8_t, std::int16_t> parts[] = {
        {qvtest::DispParts::kClassButton, 0}, {kPartClassCheckBox, 100}, {kPartClassList, 200}};
    for (const auto& [cls, x] : parts) {
      DispPartRec& p = parts_.add("PART", 0, qvtest::memory_signal(&part_bits_[parts_.count]), {}, x, 300);
      p.id = PartId{kRoleLive, cls, 1};
    }
    disp_parts_list[0] = parts_.list();
    // A check box's switch takes its part's rectangle with the edges, a list
    // box's the rectangle within them.
    switches_[0] = switch_at(kTswCheckBox, 100, 300, 40);
    switches_[1] = switch_at(kTswListBox, 200, 300, 39);
    switches_[1].listbox = &list_box_;
    switches_[1].watch = kListWatch;
    list_items_[0] = list_item_;
    list_languages_[0] = list_items_;
    list_box_.item_slots = 1;
    list_box_.lang_count = 1;
    list_box_.item_count = 1;
    list_box_.item_texts = list_languages_;
    tsw_list[0] = TswListRow{2, switches_, 0, nullptr, 1, &list_bits_, nullptr, 0, nullptr};

    // The text-message part, the one data field of screen 0.
    text_message_row(&text_row_.ft, &text_file_, "TMSG001.TXT", 1, 160, 32);
    text_row_.ft.part_number = kTextPartId;
    fields_[0].value_cell = &text_cell_;
    fields_[0].reader = qv_txtmsg;
    fields_[0].data_type = 8;
    field_params_[0] = &text_row_;
    field_ctx_.fields = fields_;
    ScreenList[0].field_ctx = &field_ctx_;
    ScreenList[0].field_params = field_params_;
    ScreenList[0].field_count = 1;

    // The history part on link 1: log 0 with one entry of message 1.
    history_list_.entries[0].number32 = 10;
    std::snprintf(history_list_.entries[0].name, sizeof history_list_.entries[0].name, "TMG001.txt");
    history_format_.kind_params[0] = 0;
    for (DataField* f : {&history_rows_, &history_detail_}) {
      f->size = 72;
      f->row_count = 5;
    }
    HistPartRec& h = history_row_.hist;
    h = HistPartRec{};
    h.number = 1;
    h.kind = 2;
    h.kind2 = 2;
    h.msg_field = &history_rows_;
    h.date_field = &history_detail_;
    h.list = &history_list_;
    h.format = &history_format_;
    ALTable[0] = {0, {}, &h};
    LogBlockMg[0].blocks = 1;
    LogBlock[10] = 1;  // message numbers from 1
    const std::int32_t entry[2] = {kLogStart + 3600, kLogStart + 3665};
    std::memcpy(LogBlock + 28, entry, sizeof entry);
    LogBlock[36] = 1;  // message 1; oldest and newest index 0
    linklist_init(&LinkList, 5, 0);
    // The scroll state the part's first pass makes.
    QvFuncArgs read{{kTextPartId, 2, 12, 0}};
    ASSERT_EQ(qv_scroll(&read, 0).value, kTextLinesPerPage);
  }
  void remove() {
    prop_queue_drain();
    prop_rows_release(0);
    text_message_rows_reset();
    focus_flags = 0;
    drop_history_requests();
    f_free(history_list_.history);
    ALTable[0] = {};
    LogBlockMg[0] = {};
    group_.reset();
    tsw_list[0] = TswListRow{};
    disp_parts_list[0] = DispPartsList{};
    ScreenList[0] = ScreenListRow{};
    autochg_tbl = saved_autochg_;
    autochg_cnt = saved_autochg_cnt_;
    gpmsgbox = saved_box_;
    MsgBoxUnderSetting = 0;
    screen_tables_release();
  }

  // The button named "Button", and the check box's switch (its state is the
  // box's value).
  const DispPartRec& button() const { return parts_.parts[0]; }
  TouchSwitch& check_box() { return switches_[0]; }

 private:
  // A switch of the type over a part of 40 x 20 dots at (x, y), to x + right
  // and y + right / 2.
  static TouchSwitch switch_at(std::uint8_t type, std::int16_t x, std::int16_t y, std::int16_t right) {
    TouchSwitch sw{};
    sw.type = type;
    sw.x1 = x;
    sw.y1 = y;
    sw.x2 = static_cast<std::int16_t>(x + right);
    sw.y2 = static_cast<std::int16_t>(y + right / 2);
    sw.watch = -1;
    return sw;
  }

  AutoChgRow autochg_[1]{};
  AutoChgRow* saved_autochg_ = nullptr;
  std::int16_t saved_autochg_cnt_ = 0;
  ScriptMsgBox box_{};
  ScriptMsgBox* saved_box_ = nullptr;
  char names_[1][kScreenNameSize]{};
  std::uint8_t cache_[1]{};
  std::optional<ShownGroup> group_;
  qvtest::DispParts parts_;
  std::uint8_t part_bits_[qvtest::DispParts::kMax]{};
  TouchSwitch switches_[2]{};
  static constexpr std::int16_t kListWatch = 3;  // the list box's selection bits
  ListBoxData list_box_{};
  TswBitGroup list_bits_{kListWatch, {}};
  char list_item_[4] = "ABC";
  char* list_items_[1]{};
  char** list_languages_[1]{};
  FtFileRow text_file_{};
  FieldParamRow text_row_;
  DataField fields_[2]{};
  void* field_params_[2]{};
  std::int16_t text_cell_ = 0;
  FieldCtx field_ctx_{};
  FlListRow history_list_{};
  FhFormatRow history_format_{};
  DataField history_rows_{};
  DataField history_detail_{};
  FieldParamRow history_row_;
};

// The function links of the screen data and of the scripts: code 1 names
// the text row str_msghis, so that userfunc has a row to call.
FuncLinkRow sweep_links[2] = {};
void link_text_row() {
  for (const QvFuncRow& r : qvfunc_tbl) {
    if (std::strcmp(r.name, "str_msghis") != 0) continue;
    sweep_links[0] = FuncLinkRow{1, r.function, static_cast<std::int16_t>(r.argc), r.result_kind, r.double_args,
                                 r.task_index_flag};
  }
  funclist_tbl = sweep_links;
  funclist_count = 1;
  drmTimerSetting.pFuncLinkTable = sweep_links;
}
void unlink_text_row() {
  funclist_tbl = nullptr;
  funclist_count = 0;
  drmTimerSetting.pFuncLinkTable = nullptr;
}

class ArgSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    link_text_row();
    tovi_sim::reset();
    std::memset(_env, 0, sizeof _env);
    tovi_sim::set_env(_env, sizeof _env);
    sliinit(0);
    ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
    define_cnc_items();
    seed_programs();
    fs::create_directories(root_.path() / "A");
    fs::create_directories(root_.path() / "B");
    tovi_sim::set_drive('A', (root_.path() / "A").string());
    tovi_sim::set_drive('B', (root_.path() / "B").string());
    tovi_sim::from_add_user_file("SWEEP", "AB\nCD\n", 0);
    screen_data_.install();
    ASSERT_TRUE(task0_.open());
    std::strcpy(keyin_, "123");
    saved_crsp_ = crsp;
    crsp = keyin_;
  }
  void TearDown() override {
    crsp = saved_crsp_;
    task0_.close();
    drop_kept_state();
    free_var_buffers();
    qvfunc_err_flag = 0;
    errbox_lines = {};
    std::memset(_env, 0, sizeof _env);
    screen_data_.remove();
    tovi_sim::reset();
    unlink_text_row();
  }

  qvtest::ScratchDir root_;
  ScreenData screen_data_;
  ScriptTaskZero task0_;
  char keyin_[64] = {};
  char* saved_crsp_ = nullptr;
};

// ---- QV function rows ----

// Rows whose valid calls change CNC data on the path they name: the sweep
// must find that argument, or their extremes would not show a change that
// lands on another path.
const std::set<std::string> kPathWriters = {"wrmacro", "wrpmacro", "wrparam", "wrset", "wrtofs",
                                            "progdel", "progsrch", "wrtool",  "deltool"};

// Calls that wait as long as an argument says: the wait itself is the
// specified behaviour, so their waiting argument keeps its valid value.
const std::set<std::string> kWaitsFor = {"sleep", "WrpApi.sleep"};

// Positions holding a data value that the call writes cut to its field, as
// the function's description gives it (a PMC byte is its low 8 bits, a tool
// item's value is cut to the item's width; the inversion flag of wrpmcb and
// rdpmcb is its lowest bit; rs_wait's wait bits are bits 0 and 1 of its
// mask): a cut value there writes or answers what the valid value does.
const std::set<std::pair<std::string, int>> kCutByPart = {
    {"wrpmcb", 3},        {"wrpmcb", 5},        {"wrpmc", 3},        {"wrtool", 2},        {"rdpmcb", 4},
    {"WrpApi.wrpmcb", 3}, {"WrpApi.wrpmcb", 5}, {"WrpApi.wrpmc", 3}, {"WrpApi.wrtool", 2}, {"WrpApi.rdpmcb", 4},
    {"WrpSeriApi.rs_wait", 1},
};
// Methods whose Array arguments are records the method packs field by field
// in each field's width, as the method's description gives them: a cut value
// inside them writes what the valid value writes.
const std::set<std::string> kRecordsCutByPart = {
    "WrpCncTlMngApi.cnc_regtool_f2", "WrpCncTlMngApi.cnc_wrtool_f2", "WrpCncTlMngApi.cnc_wrtoolgeom_tlm",
    "WrpCncTlMngApi.cnc_wrtlgeomsize_ext", "WrpPmcApi.pmc_wrpmcrng"};

// Arguments a method passes whole into a 32-bit platform field (a
// descriptor, a serial channel, a byte count, a sequence number, the signed
// 32-bit fields of a listing request): a value past 16 bits is another
// number there, whose refusal is the platform's own answer, not code 3.
const std::set<std::pair<std::string, int>> kWholeFields = {
    {"WrpCncPrgApi.cnc_seqsrch", 0}, {"WrpCncDsApi.cnc_rddsfile", 1}, {"WrpFileApi.close", 0},
    {"WrpFileApi.read", 0},          {"WrpFileApi.read", 1},          {"WrpFileApi.write", 0},
    {"WrpFileApi.write", 2},         {"WrpFileApi.lseek", 0},         {"WrpFileApi.lseek", 1},
    {"WrpFileApi.lseek", 2},         {"WrpFileApi.tell", 0},          {"WrpSeriApi.rs_open", 0},
    {"WrpSeriApi.rs_close", 0},      {"WrpSeriApi.rs_putc", 0},       {"WrpSeriApi.rs_putc", 1},
    {"WrpSeriApi.rs_getc", 0},       {"WrpSeriApi.rs_write", 1},      {"WrpSeriApi.rs_write", 2},
    {"WrpSeriApi.rs_read", 0},       {"WrpSeriApi.rs_read", 1},       {"WrpSeriApi.rs_buffer", 0},
    {"WrpSeriApi.rs_buffer", 1},     {"WrpSeriApi.rs_wait", 0},       {"WrpSeriApi.rs_wait", 1},
    {"WrpSeriApi.rs_wait", 2},       {"WrpSeriApi.rs_wait", 3},       {"WrpFromApi.aux_from_moveptr", 0},
    {"WrpFromApi.aux_from_moveptr", 1}, {"WrpFromApi.aux_from_read", 0}, {"WrpFromApi.aux_from_gets", 0},
};

// Argument pairs whose sum is an address (a first address and the offset
// from it): with both at extremes whose sum is past the 32-bit range the call
// must refuse before anything is read or written, and a sum wrapped onto the
// valid address would read and write as the valid call does.
const std::map<std::string, std::vector<std::pair<int, int>>> kAddressSums = {
    {"rdstr", {{1, 2}}},
    {"WrpApi.rdstr", {{1, 2}}},
};

// Extreme pairs of a sum whose valid value is s: both at a limit, one at
// the limit and the other small, and the pairs that wrap onto s.
std::vector<std::pair<std::int32_t, std::int32_t>> sum_extremes(std::int64_t s) {
  const auto wrap = static_cast<std::int32_t>(std::int64_t{INT32_MIN} + s);
  return {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 2}, {2, INT32_MAX}, {INT32_MIN, wrap},
          {wrap, INT32_MIN}};
}

QvFuncArgs valid_args(const QvFuncRow& r) {
  QvFuncArgs a{};
  const auto it = kValidArgs.find(r.name);
  if (it == kValidArgs.end()) return a;
  for (std::size_t i = 0; i < it->second.size() && i < std::size(a.arg); ++i) a.arg[i] = it->second[i];
  return a;
}

// What one call did: its writes and whether it succeeded (no failure flag,
// no box or trace on the console, not the failure value of its kind).
struct Outcome {
  Writes writes;
  bool ok = false;
  std::string console;
  Answer answer;
};

// A call of a row; with level, the simulated heap checked back at its level
// once what calls keep on purpose is dropped.
Outcome call_row_once(const QvFuncRow& r, QvFuncArgs a, int second, bool heap_checked = false) {
  clear_write_logs();
  drop_kept_state();
  tovi_sim::console_clear();
  const std::size_t level = tovi_sim::heap_used();
  qvfunc_err_flag = 0;
  const QvResult res = qvfunc_call(r.function, QvArgKind::kRecord, &a, second);
  keep_current_path();
  Outcome o;
  o.writes = writes_now();
  o.console = tovi_sim::console_text();
  const QvResult fail = qvfunc_failure(r.result_kind);
  const bool failure_value = r.result_kind == kQvResultText
                                 ? res.text != nullptr && std::strcmp(res.text, kQvFailText) == 0
                                 : r.result_kind != kQvResultNone && r.result_kind != kQvResultDouble &&
                                       res.value == fail.value;
  o.ok = qvfunc_err_flag == 0 && o.console.empty() && !failure_value;
  o.answer.writes = o.writes;
  o.answer.success = o.ok && result_word_code(o.writes) == 0;
  o.answer.result = r.result_kind == kQvResultText ? (res.text != nullptr ? res.text : "")
                    : r.result_kind == kQvResultDouble ? std::to_string(res.real)
                                                       : std::to_string(res.value);
  drop_kept_state();
  qvfunc_err_flag = 0;
  if (heap_checked) {
    EXPECT_EQ(tovi_sim::heap_used(), level) << "heap";
  }
  return o;
}

// A call of a row with the heap level and the drives checked.
// The drives' entries as the calls before left them.
using DriveEntries = std::map<std::string, std::pair<std::uintmax_t, std::size_t>>;

void call_row(const QvFuncRow& r, QvFuncArgs args, int second, const Outcome& valid, std::int64_t x,
              const Position& pos, const fs::path& drives, DriveEntries* files) {
  const Outcome o = call_row_once(r, args, second, true);
  expect_writes_named(valid.writes, o.writes, x, pos);
  expect_answer_checked(valid.answer, o.answer, x, pos, false);
  DriveEntries after = drive_entries(drives);
  EXPECT_EQ(after, *files) << "drive files";
  *files = std::move(after);
}

// Whether the CNC changes of a call all moved from the current path onto
// path 2: then the argument changed names the path.
bool moved_to_named_path(const std::vector<tovi_sim::CncWrite>& valid, const std::vector<tovi_sim::CncWrite>& now) {
  const auto on = [](const std::vector<tovi_sim::CncWrite>& log, int path) {
    return !log.empty() && std::all_of(log.begin(), log.end(), [&](const tovi_sim::CncWrite& w) { return w.path == path; });
  };
  return on(valid, kCurrentPath) && on(now, kNamedPath);
}

// The table entry of what a valid call writes, checked against its writes.
void expect_table_writes(const std::string& name, const Writes& w) {
  const auto it = kExpectedWrites.find(name);
  const std::vector<std::string> expected = it == kExpectedWrites.end() ? std::vector<std::string>{} : it->second;
  EXPECT_EQ(entries_of(w), expected) << "the valid call writes:" << joined(entries_of(w));
}

TEST_F(ArgSweep, EveryQvFunctionRowTakesExtremesInEachPosition) {
  DriveEntries files = drive_entries(root_.path());
  for (const QvFuncRow& r : qvfunc_tbl) {
    SCOPED_TRACE(r.name);
    if (r.arg_kind != QvArgKind::kRecord || r.double_args != 0) continue;
    if (r.argc > 0) {
      EXPECT_TRUE(kValidArgs.count(r.name)) << "no valid call in the table";
    }
    for (int second = 0; second <= (r.task_index_flag != 0 ? 2 : 0); ++second) {
      SCOPED_TRACE(testing::Message() << "task index " << second);
      // The valid call first, with 2 in every argument that names the path.
      QvFuncArgs valid = valid_args(r);
      const Outcome first = call_row_once(r, valid, second);
      std::set<int> path_positions;
      for (int p = 0; p < kQvFuncArgCount && !first.writes.cnc.empty(); ++p) {
        QvFuncArgs a = valid;
        a.arg[p] = kNamedPath;
        if (moved_to_named_path(first.writes.cnc, call_row_once(r, a, second).writes.cnc)) path_positions.insert(p);
      }
      for (int p : path_positions) valid.arg[p] = kNamedPath;
      const Outcome named = call_row_once(r, valid, second);
      if (second == 0) {
        EXPECT_TRUE(named.ok) << "the valid call fails:\n" << named.console;
        expect_table_writes(r.name, named.writes);
        if (kPathWriters.count(r.name) != 0) {
          EXPECT_FALSE(path_positions.empty()) << "no path argument found";
        }
      }
      for (int p = 0; p < kQvFuncArgCount; ++p) {
        if (p == 0 && kWaitsFor.count(r.name) != 0) continue;
        Position pos;
        pos.v = valid.arg[p];
        pos.path = path_positions.count(p) != 0;
        pos.cut_by_part = kCutByPart.count({r.name, p}) != 0;
        for (std::int64_t d : {1, -1}) {
          QvFuncArgs a = valid;
          a.arg[p] = static_cast<std::int32_t>(pos.v + d);
          const Outcome o = call_row_once(r, a, second);
          note_dependence(named.writes, o.writes, &pos);
          note_answer(named.answer, o.answer, &pos);
        }
        for (std::int64_t x : int_extremes(pos.v)) {
          SCOPED_TRACE(testing::Message() << "argument " << p << " = " << x);
          QvFuncArgs a = valid;
          a.arg[p] = static_cast<std::int32_t>(x);
          call_row(r, a, second, named, x, pos, root_.path(), &files);
        }
      }
      // Pairs whose sum is past the 32-bit range name no address (the code
      // of a refusal shows in the result word of task index 0).
      const auto sums = kAddressSums.find(r.name);
      for (const auto& [p, q] : sums != kAddressSums.end() && second == 0 ? sums->second : std::vector<std::pair<int, int>>{}) {
        for (const auto& [xp, xq] : sum_extremes(std::int64_t{valid.arg[p]} + valid.arg[q])) {
          SCOPED_TRACE(testing::Message() << "arguments " << p << ", " << q << " = " << xp << ", " << xq);
          QvFuncArgs a = valid;
          a.arg[p] = xp;
          a.arg[q] = xq;
          const Outcome o = call_row_once(r, a, second);
          EXPECT_TRUE(!o.ok || entries_of(o.writes) != entries_of(named.writes))
              << "an address past the 32-bit range read and wrote as the valid call:" << joined(entries_of(o.writes));
        }
      }
    }
  }
}

void put_double(QvFuncArgs* a, int n, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  a->arg[2 * n] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  a->arg[2 * n + 1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
}

// Valid arguments of the rows taking doubles (the others take 1.0 each).
const std::map<std::string, std::vector<double>> kValidReals = {{"setmacval", {500.0, 2.5}}};

TEST_F(ArgSweep, EveryRealRowTakesExtremesInEachPosition) {
  DriveEntries files = drive_entries(root_.path());
  for (const QvFuncRow& r : qvfunc_tbl) {
    SCOPED_TRACE(r.name);
    if (r.arg_kind != QvArgKind::kRecord || r.double_args == 0) continue;
    QvFuncArgs valid{};
    const auto it = kValidReals.find(r.name);
    for (int k = 0; k < r.argc; ++k) {
      put_double(&valid, k, it != kValidReals.end() ? it->second[static_cast<std::size_t>(k)] : 1.0);
    }
    const Outcome named = call_row_once(r, valid, 0);
    EXPECT_TRUE(named.ok) << "the valid call fails:\n" << named.console;
    expect_table_writes(r.name, named.writes);
    for (int n = 0; n < std::max<int>(r.argc, 1); ++n) {
      const double v = it != kValidReals.end() ? it->second[static_cast<std::size_t>(n)] : 1.0;
      Position pos;
      pos.v = static_cast<std::int64_t>(v);
      for (double d : {1.0, -1.0}) {
        QvFuncArgs a = valid;
        put_double(&a, n, v + d);
        const Outcome o = call_row_once(r, a, 0);
        note_dependence(named.writes, o.writes, &pos);
        note_answer(named.answer, o.answer, &pos);
      }
      for (double x : kRealExtremes) {
        SCOPED_TRACE(testing::Message() << "argument " << n << " = " << x);
        QvFuncArgs a = valid;
        put_double(&a, n, x);
        // An integral extreme names the number it is; the others none.
        const std::int64_t named_by = std::isfinite(x) && std::abs(x) < 1e18 ? static_cast<std::int64_t>(x)
                                                                              : std::numeric_limits<std::int64_t>::min();
        call_row(r, a, 0, named, named_by, pos, root_.path(), &files);
      }
    }
  }
}

// The rows taking the raw argument text: a valid text, then texts of every
// shape and of numbers past 16 bits.
const std::map<std::string, std::string> kValidTexts = {{"str_msghis", "1_2"}, {"histOpButton", "1_5_0_HIST.TXT"}};

TEST_F(ArgSweep, EveryTextRowTakesExtremeTexts) {
  std::string long_text(4096, '9');
  for (const QvFuncRow& r : qvfunc_tbl) {
    SCOPED_TRACE(r.name);
    if (r.arg_kind != QvArgKind::kText) continue;
    ASSERT_TRUE(kValidTexts.count(r.name)) << "no valid text in the table";
    const auto run = [&](const std::string& t) {
      char text[4097];
      std::snprintf(text, sizeof text, "%s", t.c_str());
      clear_write_logs();
      tovi_sim::console_clear();
      qvfunc_err_flag = 0;
      qvfunc_call(r.function, QvArgKind::kText, text, 0);
      Outcome o{writes_now(), qvfunc_err_flag == 0 && tovi_sim::console_text().empty(), tovi_sim::console_text(), {}};
      qvfunc_err_flag = 0;
      return o;
    };
    const Outcome named = run(kValidTexts.at(r.name));
    EXPECT_TRUE(named.ok) << "the valid call fails:\n" << named.console;
    expect_table_writes(r.name, named.writes);
    for (const std::string& t : {std::string(), std::string("1_2_3"), std::string("-2147483648_2147483647_65536_-65537"),
                                 std::string("65537_65537_65537_65537"), std::string("32768_-32769_257_256"), long_text}) {
      SCOPED_TRACE(t.substr(0, 40));
      const std::size_t level = tovi_sim::heap_used();
      const Writes now = run(t).writes;
      EXPECT_EQ(tovi_sim::heap_used(), level);
      // Each write is the valid call's or names a number of the text.
      Writes unnamed;
      for (const auto& w : now.pmc) {
        const bool same = std::any_of(named.writes.pmc.begin(), named.writes.pmc.end(), [&](const auto& v) { return same_pmc(w, v); });
        if (!same) unnamed.pmc.push_back(w);
      }
      for (const auto& w : now.cnc) {
        const bool same = std::any_of(named.writes.cnc.begin(), named.writes.cnc.end(), [&](const auto& v) { return same_cnc(w, v); });
        if (!same) unnamed.cnc.push_back(w);
      }
      EXPECT_TRUE(unnamed.pmc.empty() && unnamed.cnc.empty()) << "writes the valid text does not make:" << joined(entries_of(unnamed));
    }
  }
}

// ---- key-in writers ----

// A field linked to the key-in line: its writer's call text (or, for a
// direct PMC field, the PMC record it reads and writes), its data type,
// decimals and limits.
struct KeyinField {
  std::string name;
  const QvFuncRow* writer = nullptr;  // null: the direct PMC field
  std::vector<std::int64_t> args;     // the call text's arguments (the PMC record's)
  int value_arg = -1;                 // the argument the keyed value takes
  bool real_arg = false;              // that argument is a double text
  int data_type = 5;
  int decimals = 0;
};

// The valid arguments of a writer whose row's valid call writes no data
// (a bit field of 0 bits) or whose keyed value names the item (a program).
const std::map<std::string, std::vector<std::int32_t>> kKeyinValidArgs = {
    {"wrpmcbr", {9, 100, 3, 4, 5}},
    {"idxwrvalbr2", {109, 0, 109, 20, 0, 0, 0, 4, 5, 0, 0, 0, 9, 500}},
    {"idprogdel", {109, 2240, 0, 100}},
    {"idprogsrch", {109, 2260, 0, 100}},
};
// Writers whose valid INPUT changes no PMC or CNC data, with what it
// changes instead.
const std::map<std::string, const char*> kKeyinChangesNoData = {
    {"wrcursor", "the focus request of the shown group's cursor"},
};
// Writers that write the keyed value before they check it, with the check:
// a value they refuse stays written where the valid one is written.
const std::map<std::string, const char*> kKeyinWrittenBeforeCheck = {
    {"swscreen", "kind 1 refuses a screen number that no row of the automatic-change table has"},
};

// The writers a key-in field or a pad names: every row with a slot for the
// keyed value and the PMC real writer, each with its valid arguments; and
// the direct PMC field on D100 read and written as a long.
std::vector<KeyinField> keyin_fields() {
  std::vector<KeyinField> out;
  for (const QvFuncRow& r : qvfunc_tbl) {
    const bool real = qvfunc_row_has(&r, kQvRealWriter);
    if (r.arg_kind != QvArgKind::kRecord || (r.facts.value_slot < 0 && !real)) continue;
    KeyinField f;
    f.name = r.name;
    f.writer = &r;
    const auto own = kKeyinValidArgs.find(r.name);
    const auto row = kValidArgs.find(r.name);
    const std::vector<std::int32_t> valid = own != kKeyinValidArgs.end() ? own->second
                                            : row != kValidArgs.end()    ? row->second
                                                                         : std::vector<std::int32_t>{};
    const int given = std::max(r.argc, static_cast<int>(valid.size()));
    for (int i = 0; i < given; ++i) f.args.push_back(i < static_cast<int>(valid.size()) ? valid[static_cast<std::size_t>(i)] : 0);
    if (real) {
      // The double takes argument 3 (slots 3 and 4), the unit argument 4.
      f.args = {valid[0], valid[1], valid[2], 0, 0};
      f.value_arg = 3;
      f.real_arg = true;
      f.data_type = 12;
      f.decimals = 2;
    } else {
      f.value_arg = r.facts.value_slot;
      const int slots = std::max({f.value_arg, static_cast<int>(r.facts.decimals_slot), static_cast<int>(r.facts.take_slot)}) + 1;
      if (static_cast<int>(f.args.size()) < slots) f.args.resize(static_cast<std::size_t>(slots), 0);
    }
    out.push_back(f);
  }
  KeyinField direct;
  direct.name = "direct PMC field";
  direct.args = {kAreaD, 100, 2, 0};
  out.push_back(direct);
  return out;
}

// The slots a writer sets itself (the keyed value, its decimals, the take
// flag of an indirect writer): the sweep leaves them to it.
bool set_by_writer(const KeyinField& f, int i) {
  if (i == f.value_arg) return true;
  return f.writer != nullptr && (i == f.writer->facts.decimals_slot || i == f.writer->facts.take_slot);
}

std::string call_text_of(const KeyinField& f, const std::vector<std::int64_t>& args) {
  std::string out = f.writer != nullptr ? f.writer->name : "rdpmc";
  out += "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    out += (i > 0 ? "," : "") + (f.real_arg && static_cast<int>(i) == f.value_arg ? std::string("0.5")
                                                                                  : std::to_string(args[i]));
  }
  return out + ")";
}

// The key-in line and its link during a case, as the fixture found them
// afterwards.
class KeyinLine {
 public:
  KeyinLine() : saved_link_(keyin_link), saved_buf_(keyin_buf), saved_text_(crsp), saved_size_(crss) {
    std::strcpy(buf_.field.word, "NULL");
    buf_.field.index = -1;
    keyin_link = &link_;
    keyin_buf = &buf_;
    crsp = text_;
    crss = sizeof text_ - 1;
    Qvprmcntl[kQvprmAlwaysWrite] = 1;
  }
  ~KeyinLine() {
    keyin_link = saved_link_;
    keyin_buf = saved_buf_;
    crsp = saved_text_;
    crss = saved_size_;
    kidx = 0;
    input_done = 0;
    keyin_hold = {};
    Qvprmcntl[kQvprmAlwaysWrite] = 0;
  }
  KeyinLine(const KeyinLine&) = delete;
  KeyinLine& operator=(const KeyinLine&) = delete;

  // INPUT of the typed text on the field with these arguments: what it
  // wrote, and whether it completed with no box.
  Answer input(const KeyinField& f, const std::vector<std::int64_t>& args, const std::string& typed) {
    link_ = {};
    std::snprintf(writer_, sizeof writer_, "%s", call_text_of(f, args).c_str());
    link_.active = 1;
    link_.data_type = static_cast<std::uint8_t>(f.data_type);
    link_.format = kKeyInDecimal;
    link_.decimals = static_cast<std::int16_t>(f.decimals);
    link_.lower_limit = f.data_type == 12 ? -1e7 : INT32_MIN;
    link_.upper_limit = f.data_type == 12 ? 1e7 : INT32_MAX;
    link_.interlock_name = "NULL";
    if (f.writer == nullptr) {
      for (std::size_t i = 0; i < std::size(record_.arg); ++i) {
        record_.arg[i] = i < args.size() ? static_cast<std::int32_t>(args[i]) : 0;
      }
      link_.field_record = writer_;
      link_.field_row = qvfunc_row_named(writer_);
      link_.parameters = &record_;
      link_.input_kind = 0;
    } else {
      link_.field_record = "NULL";
      link_.writer = writer_;
      link_.writer_row = f.writer;
      link_.input_kind = 1;
    }
    std::snprintf(text_, sizeof text_, "%s", typed.c_str());
    kidx = static_cast<std::int32_t>(std::strlen(text_));
    input_done = 0;
    clear_write_logs();
    drop_kept_state();
    tovi_sim::console_clear();
    qvfunc_err_flag = 0;
    const std::size_t level = tovi_sim::heap_used();
    keyin_input(0);
    keep_current_path();
    Answer a;
    a.writes = writes_now();
    // A writer that writes its code into a result word reports there.
    a.success = input_done == 1 && qvfunc_err_flag == 0 && tovi_sim::console_text().empty() &&
                result_word_code(a.writes) == 0;
    a.result = std::to_string(input_done);
    drop_kept_state();
    qvfunc_err_flag = 0;
    EXPECT_EQ(tovi_sim::heap_used(), level) << "heap";
    return a;
  }

 private:
  KeyInLink link_{};
  KeyInBufRec buf_{};
  QvFuncArgs record_{};
  char writer_[160] = {};
  char text_[64] = {};
  KeyInLink* saved_link_;
  KeyInBufRec* saved_buf_;
  char* saved_text_;
  std::int32_t saved_size_;
};

// The writes of the value n (in units of the field's last decimal) written
// through the field's writer as the INPUT hands it on.
Writes written_by_writer(const KeyinField& f, const std::vector<std::int64_t>& args, std::int32_t n) {
  clear_write_logs();
  drop_kept_state();
  tovi_sim::console_clear();
  qvfunc_err_flag = 0;
  if (f.writer == nullptr) {
    static_cast<void>(wrpmc(static_cast<std::int32_t>(args[0]), static_cast<std::int32_t>(args[1]),
                            static_cast<std::int32_t>(args[2]), n, static_cast<std::int32_t>(args[3])));
  } else {
    int rc = 0;
    field_write_call(call_text_of(f, args).c_str(), n, static_cast<std::int16_t>(f.decimals), &rc);
  }
  keep_current_path();
  const Writes w = writes_now();
  drop_kept_state();
  qvfunc_err_flag = 0;
  return w;
}

// The typed text as a whole number of units of the field's last decimal,
// the digits past it cut off: none when it is no decimal number or does not
// fit 32 bits.
std::optional<std::int64_t> typed_units(const std::string& typed, int decimals) {
  std::size_t i = 0;
  const bool negative = !typed.empty() && typed[0] == '-';
  if (!typed.empty() && (typed[0] == '-' || typed[0] == '+')) ++i;
  std::string digits;
  int after = -1;
  for (; i < typed.size(); ++i) {
    if (typed[i] == '.' && after < 0) {
      after = 0;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(typed[i]))) return std::nullopt;
    if (after >= 0 && after++ >= decimals) continue;
    digits += typed[i];
  }
  if (digits.empty()) return std::nullopt;
  for (int k = std::max(after, 0); k < decimals; ++k) digits += '0';
  if (digits.size() > 12) return std::nullopt;
  const std::int64_t units = (negative ? -1 : 1) * std::stoll(digits);
  if (units < INT32_MIN || units > INT32_MAX) return std::nullopt;
  return units;
}

// The texts typed into a writer's field: the limits of 32 bits and just past
// them, counts past 16 bits, a number too long for any field, and decimals
// whose binary product with a power of ten falls below the typed value.
const char* const kTypedExtremes[] = {"2147483647", "-2147483648", "2147483648", "-2147483649",
                                      "4294967296", "65536",       "-65537",     "99999999999999999999",
                                      "2.3",        "0.29",        "1.15",       "4.35",
                                      "-2.3",       "1.155",       "0",          "-0"};

TEST_F(ArgSweep, EveryKeyinWriterTakesExtremesInEachPositionAndTypedExtremes) {
  KeyinLine line;
  DriveEntries files = drive_entries(root_.path());
  for (const KeyinField& f : keyin_fields()) {
    SCOPED_TRACE(f.name + " " + call_text_of(f, f.args));
    const std::string valid_typed = f.real_arg ? "1.5" : std::to_string(f.args[static_cast<std::size_t>(f.value_arg < 0 ? 0 : f.value_arg)]);
    const std::string typed = f.writer == nullptr ? "5" : valid_typed;
    const Answer named = line.input(f, f.args, typed);
    EXPECT_TRUE(named.success) << "the valid INPUT of " << typed << " fails:\n" << tovi_sim::console_text();
    if (kKeyinChangesNoData.count(f.name) == 0) {
      EXPECT_TRUE(changed_data(named.writes)) << "the valid INPUT writes nothing";
    }
    // Each argument of the call text (each number of the PMC record) at its
    // extremes.
    for (std::size_t p = 0; p < f.args.size(); ++p) {
      if (set_by_writer(f, static_cast<int>(p))) continue;
      SCOPED_TRACE(testing::Message() << "argument " << p);
      Position pos;
      pos.v = f.args[p];
      pos.cut_by_part = kCutByPart.count({f.name, static_cast<int>(p)}) != 0;
      // The block of an indirect writer at D0 names path 0, the current one.
      pos.path = p == 1 && f.writer != nullptr && f.writer->facts.take_slot >= 0;
      for (std::int64_t d : {1, -1}) {
        std::vector<std::int64_t> a = f.args;
        a[p] = pos.v + d;
        const Answer o = line.input(f, a, typed);
        note_dependence(named.writes, o.writes, &pos);
        note_answer(named, o, &pos);
      }
      for (std::int64_t x : int_extremes(pos.v)) {
        SCOPED_TRACE(testing::Message() << "= " << x);
        std::vector<std::int64_t> a = f.args;
        a[p] = x;
        const Answer o = line.input(f, a, typed);
        expect_writes_named(named.writes, o.writes, x, pos);
        expect_answer_checked(named, o, x, pos, false);
        DriveEntries after = drive_entries(root_.path());
        EXPECT_EQ(after, files) << "drive files";
        files = std::move(after);
      }
    }
    // Typed extremes, on an integer field with 2 decimals and on a real
    // field with 2 decimals: the INPUT writes what the writer writes for the
    // typed value in units of the last decimal, or refuses and writes
    // nothing.
    for (const auto& [type, decimals] : {std::pair{5, 0}, std::pair{5, 2}, std::pair{12, 2}}) {
      // A direct PMC field holds an integer of the PMC's widths.
      if (f.writer == nullptr && type == 12) continue;
      KeyinField g = f;
      g.data_type = type;
      g.decimals = decimals;
      // A real goes to a real or pair writer whole, as the real it is.
      const bool whole_real = type == 12 && (f.real_arg || qvfunc_row_has(f.writer, kQvPairWriter));
      for (const std::string t : kTypedExtremes) {
        SCOPED_TRACE(testing::Message() << "data type " << type << ", " << decimals << " decimals, typed " << t);
        const Answer o = line.input(g, g.args, t);
        const std::optional<std::int64_t> units = typed_units(t, g.decimals);
        if (!o.success && kKeyinWrittenBeforeCheck.count(f.name) != 0) {
          EXPECT_TRUE(o.writes.cnc.empty()) << "a refused INPUT changed CNC data:" << joined(entries_of(o.writes));
          for (std::size_t i = 0; i < o.writes.pmc.size(); ++i) {
            EXPECT_TRUE(result_word(o.writes.pmc, i) ||
                        std::any_of(named.writes.pmc.begin(), named.writes.pmc.end(),
                                    [&](const auto& v) { return same_place_pmc(o.writes.pmc[i], v); }))
                << "a refused INPUT wrote where the valid one does not: " << tovi_sim::describe_pmc_write(o.writes.pmc[i]);
          }
          continue;
        }
        if (!o.success) {
          EXPECT_FALSE(changed_data(o.writes)) << "a refused INPUT wrote:" << joined(entries_of(o.writes));
          continue;
        }
        // A direct PMC field writes only a value that differs from the
        // present one (D100 holds 0).
        if (f.writer == nullptr && units == 0 && o.writes.pmc.empty()) continue;
        if (whole_real) continue;
        EXPECT_TRUE(units.has_value()) << "INPUT of a number no field takes completes";
        if (!units.has_value()) continue;
        EXPECT_EQ(entries_of(o.writes), entries_of(written_by_writer(g, g.args, static_cast<std::int32_t>(*units))))
            << "the INPUT writes another value than " << *units << " units";
      }
    }
  }
}

// ---- script methods ----

struct Method {
  std::string module;
  const ScriptMethodRow* row;
  std::string name() const { return module + "." + row->name; }
};

std::vector<Method> every_method() {
  std::vector<Method> out;
  for (const ScriptMethodRow* row = wrp_api_methods(); row->function != nullptr; ++row) {
    out.push_back({"WrpApi", row});
  }
  for (const wrp::ModuleTable* t : wrp_module_tables()) {
    for (const ScriptMethodRow& row : t->rows) {
      if (row.function != nullptr) out.push_back({t->name, &row});
    }
  }
  return out;
}

// The valid arguments of a method as Ruby source: its table entry, or for a
// WrpApi method that a row of the same name has in the table of rows, the
// row's arguments. None when neither has an entry.
std::optional<std::string> valid_source(const Method& m, Expect* expect) {
  const auto it = kValidCalls.find(m.name());
  if (it != kValidCalls.end()) {
    *expect = it->second.expect;
    return std::string(it->second.args);
  }
  const auto row = kValidArgs.find(m.row->name);
  if (m.module != "WrpApi" || row == kValidArgs.end()) return std::nullopt;
  *expect = Expect::kValue;
  std::string out = "[";
  for (std::int32_t v : row->second) out += (out.size() > 1 ? ", " : "") + std::to_string(v);
  return out + "]";
}

// The extreme values of a script argument besides the integers, kept alive
// across the calls.
class ScriptValues {
 public:
  explicit ScriptValues(mrb_state* mrb) : mrb_(mrb) {
    // The GC arena grows once to the most objects one call makes and stays
    // so: grown here, it does not count as interpreter heap a call kept.
    const int arena = mrb_gc_arena_save(mrb);
    for (int i = 0; i < 70000; ++i) mrb_str_new(mrb, "", 0);
    mrb_gc_arena_restore(mrb, arena);
    mrb_full_gc(mrb);
    for (double x : kRealExtremes) add(mrb_float_value(mrb, x));
    add(mrb_str_new(mrb, std::string(4096, 'A').data(), 4096));
    add(mrb_str_new(mrb, "", 0));
    add(mrb_ary_new(mrb));
    mrb_value big = mrb_ary_new_capa(mrb, 65537);
    for (int i = 0; i < 65537; ++i) mrb_ary_push(mrb, big, mrb_fixnum_value(i % 3));
    add(big);
    add(mrb_nil_value());
    add(mrb_symbol_value(mrb_intern_cstr(mrb, "wrong")));
  }
  ~ScriptValues() {
    for (mrb_value v : values_) mrb_gc_unregister(mrb_, v);
    for (mrb_value v : kept_) mrb_gc_unregister(mrb_, v);
  }
  const std::vector<mrb_value>& values() const { return values_; }
  // How each value shows in a failure (its first 40 characters).
  const std::vector<std::string>& shown() const { return shown_; }
  // Keeps a value of the valid calls alive until the end.
  void keep(mrb_value v) {
    mrb_gc_register(mrb_, v);
    kept_.push_back(v);
  }

 private:
  void add(mrb_value v) {
    mrb_gc_register(mrb_, v);
    values_.push_back(v);
    const int arena = mrb_gc_arena_save(mrb_);
    const mrb_value t = mrb_inspect(mrb_, v);
    shown_.push_back(mrb_string_p(t) ? std::string(RSTRING_PTR(t), std::min<mrb_int>(RSTRING_LEN(t), 40)) : "?");
    mrb_gc_arena_restore(mrb_, arena);
  }
  mrb_state* mrb_;
  std::vector<mrb_value> values_;
  std::vector<std::string> shown_;
  std::vector<mrb_value> kept_;
};

// What a method call did: the exception it raised ("" when none) and its
// result.
struct MethodOutcome {
  std::string raised;
  bool ok = false;
  Writes writes;
  std::string result;
  // What the call answered (its result inspected only when asked for).
  Answer answer;
  // After a read that failed (a code other than 0 first in its Array
  // result): the most entries of a list in the result.
  std::size_t failed_list = 0;
};

// The longest Array inside v, two levels deep.
std::size_t longest_list(mrb_state* mrb, mrb_value v, int depth) {
  std::size_t most = 0;
  for (mrb_int i = 0; mrb_array_p(v) && i < RARRAY_LEN(v); ++i) {
    const mrb_value e = mrb_ary_ref(mrb, v, i);
    if (!mrb_array_p(e)) continue;
    most = std::max(most, static_cast<std::size_t>(RARRAY_LEN(e)));
    if (depth > 1) most = std::max(most, longest_list(mrb, e, depth - 1));
  }
  return most;
}

// The list readers: the argument that asks for a count (a last number, for
// a range), and the most records the controller can give back for it. A
// failed read keeps the shape of its answer with zeroed records, but never
// more than that.
struct ListReader {
  std::size_t count_arg;
  std::size_t most;
};
const std::map<std::string, ListReader> kListReaders = {
    {"WrpCncAxisApi.cnc_exaxisname2", {2, tovi_sim::kCncMaxAxes}},
    // Four data kinds for each axis.
    {"WrpCncAxisApi.cnc_rdaxisdata", {3, 4 * tovi_sim::kCncMaxAxes}},
    {"WrpCncOthApi.cnc_rdalmmsg", {1, 50}},
    {"WrpCncTlMngApi.cnc_rdmagazine", {0, tovi_sim::kCncMaxMagazines * tovi_sim::kCncMaxPots}},
    {"WrpCncTlMngApi.cnc_rdtoolgeom_tlm", {1, tovi_sim::kCncMaxTools}},
    {"WrpCncTlMngApi.cnc_rdtlgeomsize_ext", {2, tovi_sim::kCncMaxGeometrySizes}},
    {"WrpCncTlLifeApi.cnc_rdusetlno", {1, static_cast<std::size_t>(tovi_sim::CncLifeUse{}.max_groups)}},
    {"WrpCncTlLifeApi.cnc_rdtoolrng", {1, static_cast<std::size_t>(tovi_sim::CncLifeUse{}.max_groups)}},
};
// The count a list reader is asked for beside the other extremes.
constexpr mrb_int kLargeCount = 32767;

std::string inspect(mrb_state* mrb, mrb_value v) {
  const mrb_value t = mrb_inspect(mrb, v);
  return mrb_string_p(t) ? std::string(RSTRING_PTR(t), RSTRING_LEN(t)) : "?";
}

// Methods whose valid call goes on with what another call starts or made:
// a transfer, the valid file ("A:\\SWEEP.TXT", holding "AB"), a descriptor
// of it, a search, a folder, the open serial line with a byte to read, the
// open F-ROM file. The start makes it before each call and the end takes
// away what the call may have left, so that every call finds the controller
// as the valid call did.
struct Bracket {
  void (*start)(mrb_state*);
  void (*end)(mrb_state*);
};

constexpr const char* kSweepFile = "A:\\SWEEP.TXT";
constexpr int kFirstDescriptor = 3;
void nothing(mrb_state*) {}
void make_file(mrb_state*) {
  const int fd = f_creat(kSweepFile, 0);
  if (fd < 0) return;
  static_cast<void>(f_write(fd, "AB", 2));
  static_cast<void>(f_close(fd));
}
// The valid file open for reading and writing: descriptor 3, the first.
void open_file(mrb_state* mrb) {
  make_file(mrb);
  static_cast<void>(f_open(kSweepFile, 2, 0));
}
void close_files(mrb_state*) {
  for (int fd = kFirstDescriptor; fd < kFirstDescriptor + 16; ++fd) static_cast<void>(f_close(fd));
}
void remove_file(mrb_state*) { static_cast<void>(f_remove(kSweepFile)); }
void remove_renamed(mrb_state*) { static_cast<void>(f_remove("A:\\SWEEP2.TXT")); }
void make_folder(mrb_state*) { static_cast<void>(f_mkdir("A:\\SWEEPDIR")); }
void remove_folder(mrb_state*) { static_cast<void>(f_rmdir("A:\\SWEEPDIR")); }
// A search of A: that has handed out its first entry of two.
void start_search(mrb_state* mrb) {
  make_file(mrb);
  static_cast<void>(f_close(f_creat("A:\\SWEEP2.TXT", 0)));
  const mrb_value pattern = mrb_str_new_cstr(mrb, "A:\\*.*");
  mrb_funcall(mrb, mrb_obj_value(mrb_module_get(mrb, "WrpFileApi")), "_dos_findfirst", 2, pattern,
              mrb_fixnum_value(0));
}
void end_search(mrb_state* mrb) {
  remove_renamed(mrb);
  remove_file(mrb);
}
void open_line(mrb_state*) {
  const std::int32_t params[11] = {9600, 8, 0, 1};
  static_cast<void>(f_rs_open(1, params, "rw"));
  static_cast<void>(f_rs_buffer(1, 2));
  tovi_sim::serial_feed("A");
}
void close_line(mrb_state* mrb) {
  open_line(mrb);
  static_cast<void>(f_rs_buffer(1, 2));
  static_cast<void>(f_rs_close(1));
}
void open_from(mrb_state*) { static_cast<void>(f_aux_from_open("SWEEP", "r")); }
void close_from(mrb_state*) { static_cast<void>(f_aux_from_close()); }

constexpr const char* kFolderProgram = "//CNC_MEM/USER/PATH1/O0001";
void start_download(mrb_state*) { static_cast<void>(f_cnc_dwnstart4(0, "//CNC_MEM/USER/PATH1/")); }
// A transfer that has taken the text of a program: verified, it matches
// O0001 of PATH1; downloaded, it is O0500.
void start_verify(mrb_state*) {
  static_cast<void>(f_cnc_vrfstart());
  static_cast<void>(f_cnc_verify("O0001\nN1G01X1;\nM30\n", 18));
}
void download_program(mrb_state* mrb) {
  start_download(mrb);
  std::int32_t bytes = 10;
  static_cast<void>(f_cnc_download4(&bytes, "O0500\nM30\n"));
}
void start_upload(mrb_state*) { static_cast<void>(f_cnc_upstart4(0, kFolderProgram)); }

const std::map<std::string, Bracket> kBracketed = {
    {"WrpCncPrgApi.cnc_verify", {[](mrb_state*) { static_cast<void>(f_cnc_vrfstart()); },
                                 [](mrb_state*) { static_cast<void>(f_cnc_vrfend()); }}},
    {"WrpCncPrgApi.cnc_vrfend", {start_verify, nothing}},
    {"WrpCncPrgApi.cnc_download4", {start_download, [](mrb_state*) { static_cast<void>(f_cnc_dwnend4()); }}},
    {"WrpCncPrgApi.cnc_dwnend4", {download_program, nothing}},
    {"WrpCncPrgApi.cnc_upload4", {start_upload, [](mrb_state*) { static_cast<void>(f_cnc_upend4()); }}},
    {"WrpCncPrgApi.cnc_upend4", {start_upload, nothing}},
    {"WrpCncPrgApi.cnc_seqsrch", {[](mrb_state*) { static_cast<void>(f_cnc_pdf_slctmain(kFolderProgram)); }, nothing}},
    {"WrpFileApi._dos_findfirst", {make_file, remove_file}},
    {"WrpFileApi._dos_findnext", {start_search, end_search}},
    {"WrpFileApi.remove", {make_file, remove_file}},
    {"WrpFileApi.rename", {make_file, [](mrb_state* mrb) { remove_renamed(mrb); remove_file(mrb); }}},
    {"WrpFileApi.mkdir", {nothing, remove_folder}},
    {"WrpFileApi.rmdir", {make_folder, remove_folder}},
    {"WrpFileApi.open", {make_file, close_files}},
    {"WrpFileApi.creat", {nothing, close_files}},
    {"WrpFileApi.close", {open_file, close_files}},
    {"WrpFileApi.read", {open_file, close_files}},
    {"WrpFileApi.write", {open_file, close_files}},
    {"WrpFileApi.lseek", {open_file, close_files}},
    {"WrpFileApi.tell", {open_file, close_files}},
    {"WrpSeriApi.rs_open", {nothing, close_line}},
    {"WrpSeriApi.rs_close", {open_line, close_line}},
    {"WrpSeriApi.rs_putc", {open_line, close_line}},
    {"WrpSeriApi.rs_getc", {open_line, close_line}},
    {"WrpSeriApi.rs_write", {open_line, close_line}},
    {"WrpSeriApi.rs_read", {open_line, close_line}},
    {"WrpSeriApi.rs_buffer", {open_line, close_line}},
    {"WrpSeriApi.rs_wait", {open_line, close_line}},
    {"WrpFromApi.aux_from_open", {nothing, close_from}},
    {"WrpFromApi.aux_from_close", {open_from, close_from}},
    {"WrpFromApi.aux_from_moveptr", {open_from, close_from}},
    {"WrpFromApi.aux_from_read", {open_from, close_from}},
    {"WrpFromApi.aux_from_getc", {open_from, close_from}},
    {"WrpFromApi.aux_from_gets", {open_from, close_from}},
};
// Methods whose result says nothing of what they wrote: "wrstr" returns 0
// whatever the write did (a refused write shows only in its result word).
const std::set<std::string> kReportsNothing = {"WrpApi.wrstr"};


MethodOutcome call_method(mrb_state* mrb, const Method& m, const std::vector<mrb_value>& args, Expect expect,
                          bool show = false, bool answer = false) {
  clear_write_logs();
  drop_kept_state();
  tovi_sim::console_clear();
  const auto bracket = kBracketed.find(m.name());
  const int arena = mrb_gc_arena_save(mrb);
  if (bracket != kBracketed.end()) {
    bracket->second.start(mrb);
    tovi_sim::cnc_clear_write_log();  // what the start changed is not the call's
  }
  const mrb_value module = mrb_obj_value(mrb_module_get(mrb, m.module.c_str()));
  const mrb_value result = mrb_funcall_argv(mrb, module, mrb_intern_cstr(mrb, m.row->name),
                                            static_cast<mrb_int>(args.size()), args.data());
  MethodOutcome o;
  if (mrb->exc != nullptr) {
    const mrb_value exc = mrb_obj_value(mrb->exc);
    o.raised = std::string(mrb_obj_classname(mrb, exc)) + ": ";
    mrb->exc = nullptr;
    const mrb_value text = mrb_funcall(mrb, exc, "message", 0);
    if (mrb_string_p(text)) o.raised += std::string(RSTRING_PTR(text), RSTRING_LEN(text));
    mrb->exc = nullptr;
  } else {
    // Only a failing call shows its result; the extremes' results (Arrays of
    // 65,537 entries among them) are never turned into text.
    if (mrb_string_p(result) && RSTRING_LEN(result) == 2 && std::memcmp(RSTRING_PTR(result), "**", 2) == 0) {
      o.result = "\"**\"";
    }
    // The code of a method: its Integer result, or the first element of its
    // Array result.
    mrb_value code = result;
    if (mrb_array_p(result) && RARRAY_LEN(result) > 0) code = mrb_ary_ref(mrb, result, 0);
    switch (expect) {
      case Expect::kCode:
        o.ok = mrb_fixnum_p(code) && mrb_fixnum(code) == 0;
        break;
      case Expect::kValue:
        // A method that runs a row's body shows the row's box when it fails.
        o.ok = !(mrb_fixnum_p(code) && mrb_fixnum(code) == kQvFail32) && o.result.empty() &&
               tovi_sim::console_text().empty();
        break;
      case Expect::kCount:
        o.ok = mrb_fixnum_p(code) && mrb_fixnum(code) >= 0;
        break;
      case Expect::kNotHere:
        o.ok = true;
        break;
    }
    if (!o.ok && show) o.result = inspect(mrb, result).substr(0, 400);
    if (mrb_fixnum_p(code)) o.answer.code = mrb_fixnum(code);
    if (answer) o.answer.result = inspect(mrb, result);
    if (mrb_array_p(result) && mrb_fixnum_p(code) && mrb_fixnum(code) != 0) o.failed_list = longest_list(mrb, result, 2);
  }
  // A call that cannot succeed here still passes its argument checks.
  if (expect == Expect::kNotHere) {
    o.ok = o.raised.rfind("TypeError", 0) != 0 && o.raised.rfind("ArgumentError", 0) != 0;
  }
  keep_current_path();
  o.writes = writes_now();
  o.answer.writes = o.writes;
  // A call that cannot succeed here reports nothing the sweep can read; a
  // method that runs a row's body writes the row's code into its result word.
  o.answer.success = o.ok && o.raised.empty() && expect != Expect::kNotHere && result_word_code(o.writes) == 0;
  if (expect != Expect::kCode) o.answer.code.reset();
  o.answer.reports_nothing = kReportsNothing.count(m.name()) != 0;
  if (!o.raised.empty()) o.answer.result = o.raised;
  if (bracket != kBracketed.end()) bracket->second.end(mrb);
  mrb_gc_arena_restore(mrb, arena);
  drop_kept_state();
  return o;
}

// An integer inside an argument: the argument, and the path of element
// indexes to it (empty for the argument itself).
struct Leaf {
  std::size_t arg;
  std::vector<mrb_int> at;
};

// The integers of the arguments, those inside Arrays (two levels deep, the
// first kArrayLeaves of each argument) too.
constexpr std::size_t kArrayLeaves = 24;
std::vector<Leaf> integer_leaves([[maybe_unused]] mrb_state* mrb, const std::vector<mrb_value>& args) {
  std::vector<Leaf> out;
  std::size_t in_argument = 0;
  const std::function<void(mrb_value, Leaf)> walk = [&](mrb_value v, Leaf leaf) {
    if (mrb_fixnum_p(v)) {
      if (!leaf.at.empty() && ++in_argument > kArrayLeaves) return;
      out.push_back(leaf);
    } else if (mrb_array_p(v) && leaf.at.size() < 2) {
      for (mrb_int i = 0; i < RARRAY_LEN(v); ++i) {
        Leaf inner = leaf;
        inner.at.push_back(i);
        walk(mrb_ary_ref(mrb, v, i), inner);
      }
    }
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    in_argument = 0;
    walk(args[i], Leaf{i, {}});
  }
  return out;
}

// The arguments with the leaf replaced (the Arrays on its way copied).
std::vector<mrb_value> with_leaf(mrb_state* mrb, std::vector<mrb_value> args, const Leaf& leaf, mrb_value value) {
  const std::function<mrb_value(mrb_value, std::size_t)> put = [&](mrb_value v, std::size_t depth) {
    if (depth == leaf.at.size()) return value;
    const mrb_value copy = mrb_ary_new_from_values(mrb, RARRAY_LEN(v), RARRAY_PTR(v));
    mrb_ary_set(mrb, copy, leaf.at[depth], put(mrb_ary_ref(mrb, v, leaf.at[depth]), depth + 1));
    return copy;
  };
  args[leaf.arg] = put(args[leaf.arg], 0);
  return args;
}

mrb_int leaf_value([[maybe_unused]] mrb_state* mrb, const std::vector<mrb_value>& args, const Leaf& leaf) {
  mrb_value v = args[leaf.arg];
  for (mrb_int i : leaf.at) v = mrb_ary_ref(mrb, v, i);
  return mrb_fixnum(v);
}

std::string leaf_text(const Leaf& leaf) {
  std::string out = "argument " + std::to_string(leaf.arg);
  for (mrb_int i : leaf.at) out += "[" + std::to_string(i) + "]";
  return out;
}

// The value of a Ruby literal of the table (integers, floats, strings with
// "\\" and "\"" escapes, Arrays, nil, true and false); *at moves past it.
mrb_value parse_literal(mrb_state* mrb, const std::string& text, std::size_t* at) {
  const auto skip = [&] {
    while (*at < text.size() && (text[*at] == ' ' || text[*at] == ',')) ++*at;
  };
  skip();
  const char c = text[*at];
  if (c == '[') {
    ++*at;
    const mrb_value list = mrb_ary_new(mrb);
    skip();
    while (text[*at] != ']') {
      mrb_ary_push(mrb, list, parse_literal(mrb, text, at));
      skip();
    }
    ++*at;
    return list;
  }
  if (c == '"') {
    std::string out;
    for (++*at; text[*at] != '"'; ++*at) {
      if (text[*at] == '\\') ++*at;
      out += text[*at];
    }
    ++*at;
    return mrb_str_new(mrb, out.data(), static_cast<mrb_int>(out.size()));
  }
  for (const auto& [word, value] : {std::pair{"nil", mrb_nil_value()}, std::pair{"true", mrb_true_value()},
                                    std::pair{"false", mrb_false_value()}}) {
    if (text.compare(*at, std::strlen(word), word) == 0) {
      *at += std::strlen(word);
      return value;
    }
  }
  std::size_t end = *at;
  while (end < text.size() && std::strchr("+-0123456789.eExXabcdefABCDEF", text[end]) != nullptr) ++end;
  const std::string number = text.substr(*at, end - *at);
  *at = end;
  if (number.find('.') != std::string::npos) return mrb_float_value(mrb, std::stod(number));
  return mrb_fixnum_value(static_cast<mrb_int>(std::stoll(number, nullptr, 0)));
}

// The arguments a method reads, from the count its argument check names
// when it is given none or too many (the largest count it takes).
int probe_arity(mrb_state* mrb, const Method& m) {
  for (std::size_t given : {std::size_t{0}, std::size_t{16}}) {
    const MethodOutcome o = call_method(mrb, m, std::vector<mrb_value>(given, mrb_fixnum_value(0)), Expect::kNotHere);
    const std::size_t at = o.raised.find("expected ");
    if (o.raised.rfind("ArgumentError", 0) != 0 || at == std::string::npos) continue;
    char* end = nullptr;
    const long min = std::strtol(o.raised.c_str() + at + 9, &end, 10);
    if (std::strncmp(end, "..", 2) == 0) return static_cast<int>(std::strtol(end + 2, nullptr, 10));
    return static_cast<int>(min);
  }
  return -1;
}

// The sweep of one method on one interpreter: full, every integer (those
// inside Arrays too) and every argument at the values of other kinds, and
// the valid call checked against its entries; else the integer arguments
// at the integer extremes.
void sweep_method(mrb_state* mrb, const Method& m, ScriptValues& values, const fs::path& drives, bool full) {
  const bool check_table = full;
  Expect expect = Expect::kCode;
  const std::optional<std::string> source = valid_source(m, &expect);
  if (!source) {
    ADD_FAILURE() << "no valid call in the table";
    return;
  }
  const int arena = mrb_gc_arena_save(mrb);
  std::size_t at = 0;
  const mrb_value parsed = parse_literal(mrb, *source, &at);
  ASSERT_TRUE(mrb_array_p(parsed)) << *source;
  values.keep(parsed);
  std::vector<mrb_value> valid(RARRAY_PTR(parsed), RARRAY_PTR(parsed) + RARRAY_LEN(parsed));
  mrb_gc_arena_restore(mrb, arena);
  // A WrpApi method taking a row's arguments reads them into the row's
  // record: those past the row's entry are 0, those past its count dropped.
  if (kValidCalls.count(m.name()) == 0) {
    const int arity = probe_arity(mrb, m);
    if (arity >= 0) valid.resize(static_cast<std::size_t>(arity), mrb_fixnum_value(0));
  }

  // The valid call, with 2 in every integer argument that names the path.
  const MethodOutcome first = call_method(mrb, m, valid, expect);
  std::set<std::size_t> path_positions;
  for (std::size_t p = 0; p < valid.size() && !first.writes.cnc.empty(); ++p) {
    if (!mrb_fixnum_p(valid[p])) continue;
    std::vector<mrb_value> args = valid;
    args[p] = mrb_fixnum_value(kNamedPath);
    if (moved_to_named_path(first.writes.cnc, call_method(mrb, m, args, expect).writes.cnc)) path_positions.insert(p);
  }
  for (std::size_t p : path_positions) valid[p] = mrb_fixnum_value(kNamedPath);
  const MethodOutcome named = call_method(mrb, m, valid, expect, true, true);
  if (check_table) {
    EXPECT_TRUE(named.raised.empty() && named.ok) << "the valid call " << *source << " fails: " << named.raised
                                                   << named.result;
    expect_table_writes(m.name(), named.writes);
  }
  mrb_full_gc(mrb);

  // The drives as the valid calls leave them; each call must leave them so.
  auto files = drive_entries(drives);
  const auto one_call = [&](const std::vector<mrb_value>& args, std::int64_t x, const Position& pos) {
    drop_kept_state();
    const std::size_t level = tovi_sim::heap_used();
    const std::size_t mrb_level = script_mrb_memory_used(mrb);
    const MethodOutcome o = call_method(mrb, m, args, expect, false, cut_to(x, pos.v));
    // A WrpApi method runs a row's body: its refusal is the row's.
    if (expect != Expect::kNotHere) expect_answer_checked(named.answer, o.answer, x, pos, m.module != "WrpApi");
    EXPECT_EQ(o.raised.find("emory"), std::string::npos) << o.raised;
    mrb_full_gc(mrb);
    EXPECT_EQ(tovi_sim::heap_used(), level) << "heap";
    // Garbage of earlier calls may go too: the level must not grow. The
    // interpreter keeps what it grew once for the most objects a call made
    // (its arena, its heap pages): the same call again must not grow it more.
    if (const std::size_t after = script_mrb_memory_used(mrb); after > mrb_level) {
      call_method(mrb, m, args, expect);
      mrb_full_gc(mrb);
      EXPECT_LE(script_mrb_memory_used(mrb), after) << "interpreter heap, the call made twice";
    }
    expect_writes_named(named.writes, o.writes, x, pos);
    auto now = drive_entries(drives);
    EXPECT_EQ(now, files) << "drive files";
    files = std::move(now);
  };

  // Every integer, those inside Arrays too, at the integer extremes.
  std::map<std::size_t, Position> positions;
  for (const Leaf& leaf : integer_leaves(mrb, valid)) {
    if (leaf.arg == 0 && leaf.at.empty() && kWaitsFor.count(m.name()) != 0) continue;
    if (!full && !leaf.at.empty()) continue;
    Position pos;
    pos.v = leaf_value(mrb, valid, leaf);
    pos.path = leaf.at.empty() && path_positions.count(leaf.arg) != 0;
    pos.cut_by_part = leaf.at.empty() ? kCutByPart.count({m.name(), static_cast<int>(leaf.arg)}) != 0
                                      : kRecordsCutByPart.count(m.name()) != 0;
    pos.whole = kWholeFields.count({m.name(), static_cast<int>(leaf.arg)}) != 0;
    for (std::int64_t d : {1, -1}) {
      const int a = mrb_gc_arena_save(mrb);
      const auto args = with_leaf(mrb, valid, leaf, mrb_fixnum_value(static_cast<mrb_int>(pos.v + d)));
      const MethodOutcome o = call_method(mrb, m, args, expect, false, true);
      note_dependence(named.writes, o.writes, &pos);
      note_answer(named.answer, o.answer, &pos);
      mrb_gc_arena_restore(mrb, a);
    }
    if (leaf.at.empty()) positions[leaf.arg] = pos;
    for (std::int64_t x : int_extremes(pos.v)) {
      // Inside Arrays, the limits and the values that cut to the valid one.
      if (!leaf.at.empty() && x != INT32_MIN && x != INT32_MAX && x != 32768 && x != -32769 && !cut_to(x, pos.v)) {
        continue;
      }
      SCOPED_TRACE(testing::Message() << leaf_text(leaf) << " = " << x);
      const int a = mrb_gc_arena_save(mrb);
      one_call(with_leaf(mrb, valid, leaf, mrb_fixnum_value(static_cast<mrb_int>(x))), x, pos);
      mrb_gc_arena_restore(mrb, a);
    }
  }
  // Pairs whose sum is past the 32-bit range name no address (the code of a
  // refusal shows in the result word of interpreter 0).
  const auto sums = kAddressSums.find(m.name());
  for (const auto& [p, q] : sums != kAddressSums.end() && script_state_index(mrb) == 0 ? sums->second : std::vector<std::pair<int, int>>{}) {
    if (static_cast<std::size_t>(q) >= valid.size() || !mrb_fixnum_p(valid[p]) || !mrb_fixnum_p(valid[q])) continue;
    for (const auto& [xp, xq] : sum_extremes(std::int64_t{mrb_fixnum(valid[p])} + mrb_fixnum(valid[q]))) {
      SCOPED_TRACE(testing::Message() << "arguments " << p << ", " << q << " = " << xp << ", " << xq);
      std::vector<mrb_value> args = valid;
      args[p] = mrb_fixnum_value(xp);
      args[q] = mrb_fixnum_value(xq);
      const MethodOutcome o = call_method(mrb, m, args, expect);
      EXPECT_TRUE(!o.ok || entries_of(o.writes) != entries_of(named.writes))
          << "an address past the 32-bit range read and wrote as the valid call:" << joined(entries_of(o.writes));
    }
  }
  // A list reader asked for a large count while another argument is at an
  // extreme: a read that fails gives back no more records than the
  // controller holds.
  const auto reader = kListReaders.find(m.name());
  if (reader != kListReaders.end() && full) {
    const std::size_t c = reader->second.count_arg;
    EXPECT_TRUE(c < valid.size() && mrb_fixnum_p(valid[c])) << "no count argument " << c;
    for (std::size_t p = 0; p < valid.size() && c < valid.size(); ++p) {
      if (p == c || !mrb_fixnum_p(valid[p])) continue;
      for (std::int64_t x : int_extremes(mrb_fixnum(valid[p]))) {
        SCOPED_TRACE(testing::Message() << "argument " << c << " = " << kLargeCount << ", argument " << p << " = " << x);
        const int a = mrb_gc_arena_save(mrb);
        std::vector<mrb_value> args = valid;
        args[c] = mrb_fixnum_value(kLargeCount);
        args[p] = mrb_fixnum_value(static_cast<mrb_int>(x));
        const MethodOutcome o = call_method(mrb, m, args, expect);
        EXPECT_LE(o.failed_list, reader->second.most) << "zeroed records of a failed read past the controller's most";
        mrb_gc_arena_restore(mrb, a);
        mrb_full_gc(mrb);
      }
    }
  }
  // Every argument at the values of other kinds: they name nothing, but an
  // integral Float in an integer position is the number it holds.
  for (std::size_t p = 0; p < valid.size() && full; ++p) {
    if (p == 0 && kWaitsFor.count(m.name()) != 0) continue;
    for (std::size_t e = 0; e < values.values().size(); ++e) {
      SCOPED_TRACE(testing::Message() << "argument " << p << " = " << values.shown()[e]);
      std::vector<mrb_value> args = valid;
      args[p] = values.values()[e];
      const auto it = positions.find(p);
      Position pos = it != positions.end() ? it->second : Position{};
      pos.path = path_positions.count(p) != 0;
      for (std::size_t t = 0; t < valid.size(); ++t) {
        if (t != p && mrb_string_p(valid[t])) pos.texts.emplace_back(RSTRING_PTR(valid[t]), RSTRING_LEN(valid[t]));
      }
      std::int64_t x = std::numeric_limits<std::int64_t>::min();
      if (mrb_float_p(args[p])) {
        const double f = mrb_float(args[p]);
        if (std::isfinite(f) && std::abs(f) < 1e18 && f == std::floor(f)) x = static_cast<std::int64_t>(f);
      }
      one_call(args, x, pos);
    }
  }
}

// Interpreter index n, its work area and script stack (index 0 is the
// fixture's).
class OtherInterpreter {
 public:
  explicit OtherInterpreter(int index) : index_(index) {
    script_work_set(&work_, index);
    qvs_stack_alloc(index);
    opened_ = script_state_open(index) == 0;
  }
  ~OtherInterpreter() {
    script_state_close(index_);
    script_number_set(0, index_);
    script_work_set(nullptr, index_);
    qvs_stack_set_depth(0, index_);
  }
  bool opened() const { return opened_; }

 private:
  int index_;
  ScriptWork work_{};
  bool opened_ = false;
};

// The methods are swept on interpreter 0 in kShares cases side by side,
// share n taking every kShares-th method from the n-th on (share -1: all).
constexpr int kShares = 5;

void sweep_methods(int index, const fs::path& drives, int share) {
  mrb_state* mrb = script_mrb_state(index);
  ASSERT_NE(mrb, nullptr);
  ScriptValues values(mrb);
  int n = 0;
  for (const Method& m : every_method()) {
    if (share >= 0 && n++ % kShares != share) continue;
    SCOPED_TRACE(m.name());
    sweep_method(mrb, m, values, drives, index == 0);
  }
}

TEST_F(ArgSweep, EveryScriptMethodTakesExtremesShare0) { sweep_methods(0, root_.path(), 0); }
TEST_F(ArgSweep, EveryScriptMethodTakesExtremesShare1) { sweep_methods(0, root_.path(), 1); }
TEST_F(ArgSweep, EveryScriptMethodTakesExtremesShare2) { sweep_methods(0, root_.path(), 2); }
TEST_F(ArgSweep, EveryScriptMethodTakesExtremesShare3) { sweep_methods(0, root_.path(), 3); }
TEST_F(ArgSweep, EveryScriptMethodTakesExtremesShare4) { sweep_methods(0, root_.path(), 4); }

TEST_F(ArgSweep, EveryScriptMethodTakesExtremesOnInterpreterOne) {
  const OtherInterpreter one(1);
  ASSERT_TRUE(one.opened());
  sweep_methods(1, root_.path(), -1);
}

TEST_F(ArgSweep, EveryScriptMethodTakesExtremesOnInterpreterTwo) {
  const OtherInterpreter two(2);
  ASSERT_TRUE(two.opened());
  sweep_methods(2, root_.path(), -1);
}

// ---- what the valid calls of the screen data do ----

// A row's valid call (its table arguments) on task index 0.
QvResult call_valid_row(const char* name) {
  const QvFuncRow* r = qvfunc_row_named(name);
  EXPECT_NE(r, nullptr) << name;
  if (r == nullptr) return {};
  QvFuncArgs a = valid_args(*r);
  qvfunc_err_flag = 0;
  return qvfunc_call(r->function, QvArgKind::kRecord, &a, 0);
}

// A WrpApi method called on interpreter 0 with the arguments of the Ruby
// Array text; its result inspected ("raised" when it raised).
std::string call_wrp(const char* name, const std::string& args) {
  mrb_state* mrb = script_mrb_state(0);
  const int arena = mrb_gc_arena_save(mrb);
  std::size_t at = 0;
  const mrb_value list = parse_literal(mrb, args, &at);
  const mrb_value result = mrb_funcall_argv(mrb, mrb_obj_value(mrb_module_get(mrb, "WrpApi")), mrb_intern_cstr(mrb, name),
                                            RARRAY_LEN(list), RARRAY_PTR(list));
  std::string out = mrb->exc != nullptr ? "raised" : inspect(mrb, result);
  mrb->exc = nullptr;
  mrb_gc_arena_restore(mrb, arena);
  return out;
}

// The valid call of a row, or of its WrpApi twin with the arguments of the
// Ruby Array text: its result as text.
std::string call_valid(bool method, const char* name, const std::string& args) {
  return method ? call_wrp(name, args) : std::to_string(call_valid_row(name).value);
}

// The valid calls that find the loaded screen data do what they are for,
// each seen in what it changed, not only in a result that is no failure.
TEST_F(ArgSweep, TheScreenDataCallsDoWhatTheySay) {
  {
    SCOPED_TRACE("script: script 1 answers its first argument 37 + 5");
    EXPECT_EQ(call_valid_row("script").value, 42);
    EXPECT_EQ(qvfunc_err_flag, 0);
  }
  // swscreen kind 1 writes the value 12 into D2400 and asks for screen 12
  // of the automatic-change table by its number, the parameter words cleared.
  for (const bool method : {false, true}) {
    SCOPED_TRACE(method ? "WrpApi.swscreen" : "swscreen");
    drop_kept_state();
    std::fill(std::begin(scrn_param_block), std::end(scrn_param_block), std::int16_t{7});
    static_cast<void>(tovi_sim::pmc_set_long(1, kAreaD, 2400, 0));
    EXPECT_EQ(call_valid(method, "swscreen", "[1, 109, 2400, 12, 9, 310]"), "0");
    EXPECT_EQ(swscreen_pending, 1);
    EXPECT_EQ(swscreen_value, kSwitchedScreen + 0x20000000);
    EXPECT_EQ(scrn_param_block[0], kSwitchedScreen);
    EXPECT_TRUE(std::all_of(scrn_param_block + 1, scrn_param_block + 11, [](std::int16_t w) { return w == 0; }));
    EXPECT_EQ(tovi_sim::pmc_get_long(1, kAreaD, 2400), static_cast<std::uint32_t>(kSwitchedScreen));
  }
  {
    SCOPED_TRACE("MsgBoxShow lays out the box the screen loop opens");
    drop_kept_state();
    EXPECT_EQ(call_wrp("MsgBoxShow", R"(["SWEEP", 0, "TITLE", 2, 0])"), "0");
    ASSERT_NE(gpmsgbox, nullptr);
    EXPECT_EQ(gpmsgbox->state, kMsgBoxToOpen);
    EXPECT_STREQ(gpmsgbox->text[0], "TITLE");
    EXPECT_EQ(gpmsgbox->icon, 2);
    bool shown = false;
    for (const auto& line : gpmsgbox->text) shown = shown || std::strcmp(line, "SWEEP") == 0;
    EXPECT_TRUE(shown) << "the message is on none of the box's lines";
    EXPECT_EQ(call_wrp("MsgBoxShow", R"(["SWEEP", 0])"), "-1") << "a second box while one is laid out";
  }
  // chgtxtmsg mode 0 exports the messages of text-message part 7 to the card
  // under the keyed name.
  const fs::path card = root_.path() / "B";
  for (const bool method : {false, true}) {
    SCOPED_TRACE(method ? "WrpApi.chgtxtmsg" : "chgtxtmsg");
    drop_kept_state();
    EXPECT_EQ(call_valid(method, "chgtxtmsg", "[7, 0]"), "0");
    std::ifstream in(card / "123", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text.substr(0, 12), "Edition 1.0\n");
    EXPECT_NE(text.find(kTextMessages), std::string::npos) << text;
  }
  // str_msghis, and userfunc through its link code 1, write the history of
  // link 1 to the card as file "2": its one entry with its message text.
  for (const bool method : {false, true}) {
    SCOPED_TRACE(method ? "WrpApi.userfunc" : "str_msghis");
    drop_kept_state();
    if (method) {
      EXPECT_EQ(call_wrp("userfunc", R"([1, "1_2"])"), "0");
    } else {
      char text[] = "1_2";
      EXPECT_EQ(qvfunc_call(qvfunc_row_named("str_msghis")->function, QvArgKind::kText, text, 0).value, 0);
    }
    std::ifstream in(card / "2", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text.substr(0, 14), "Link number\t1\n");
    EXPECT_NE(text.find("\tSpindle overload\n"), std::string::npos) << text;
  }
  {
    SCOPED_TRACE("histOpButton asks the task of the logs to write log 0 to device 1 as HIST.TXT");
    drop_kept_state();
    char text[] = "1_5_0_HIST.TXT";
    EXPECT_EQ(qvfunc_call(qvfunc_row_named("histOpButton")->function, QvArgKind::kText, text, 0).value, 0);
    const auto* request = static_cast<const HistOutRequest*>(linklist_get(&LinkList, kHistRequestKey, 0));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->device, 1);
    EXPECT_STREQ(request->name, "HIST.TXT");
    EXPECT_EQ(request->details->link, 1);
    EXPECT_EQ(request->details->log, 0);
    EXPECT_EQ(linklist_get(&LinkList, kHistRequestKey, 1), nullptr);
  }
  {
    SCOPED_TRACE("scroll reads the lines per page of text-message part 7");
    EXPECT_EQ(call_valid_row("scroll").value, kTextLinesPerPage);
  }
  {
    SCOPED_TRACE("QvSetProperty gives the part named Button the text HELD for its on state");
    EXPECT_EQ(call_wrp("QvSetProperty", R"([12, "Button", 1, "HELD", 0])"), "0");
    const DispPartRec& button = screen_data_.button();
    ASSERT_GT(button.prop_row, 0);
    const PropRow& row = prop_chg_prt[0].rows[button.prop_row - 1];
    EXPECT_STREQ(row.text2, "HELD");
    EXPECT_NE(row.id.flags & kPartChanged, 0);
    EXPECT_EQ(call_wrp("QvSetProperty", R"([12, "Nothing", 1, "HELD", 0])"), std::to_string(kPropNoPart))
        << "a name the list has not";
  }
  {
    SCOPED_TRACE("QvGetPropertyValue reads the state of the check box named Check");
    EXPECT_EQ(call_wrp("QvGetPropertyValue", R"([12, "Check", 101])"), "[1, 0]");
    screen_data_.check_box().state = 1;
    EXPECT_EQ(call_wrp("QvGetPropertyValue", R"([12, "Check", 101])"), "[1, 1]");
    screen_data_.check_box().state = 0;
  }
  {
    SCOPED_TRACE("QvGetPropertyStr reads item 0 of the list box named List");
    EXPECT_EQ(call_wrp("QvGetPropertyStr", R"([12, "List", 104, 0])"), R"("000ABC")");
    EXPECT_EQ(call_wrp("QvGetPropertyStr", R"([12, "List", 104, 1])"), R"("-07")") << "an item the box has not";
  }
  for (const bool method : {false, true}) {
    SCOPED_TRACE(method ? "WrpApi.wrcursor: the cursor request of number 2" : "wrcursor: the cursor request of number 2");
    drop_kept_state();
    EXPECT_EQ(call_valid(method, "wrcursor", "[1, 2, 0, 0, 0, 0, 9, 320, 0]"), "0");
    EXPECT_NE(focus_flags & kFocusRequest, 0);
    EXPECT_EQ(focus_request.number, 2);
    EXPECT_EQ(focus_request.value, 2);
  }
}

// Every method has an entry of its valid call, and no entry names a method
// that is gone.
TEST_F(ArgSweep, EveryMethodHasItsValidCallAndEveryEntryItsMethod) {
  std::set<std::string> names;
  for (const Method& m : every_method()) {
    names.insert(m.name());
    Expect expect = Expect::kCode;
    EXPECT_TRUE(valid_source(m, &expect).has_value()) << m.name();
  }
  for (const auto& [name, call] : kValidCalls) {
    EXPECT_TRUE(names.count(name)) << name;
    // A call that cannot succeed here says what it needs.
    EXPECT_EQ(call.expect == Expect::kNotHere, call.not_here != nullptr) << name;
  }
  std::set<std::string> rows;
  for (const QvFuncRow& r : qvfunc_tbl) rows.insert(r.name);
  for (const auto& [name, writes] : kExpectedWrites) EXPECT_TRUE(names.count(name) || rows.count(name)) << name;
}

}  // namespace
