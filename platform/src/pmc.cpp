// pmc.cpp - the PMC: units of byte areas, range transfers with the transfer
// block, unit selection, the area list, the error detail, the write log,
// failure injection and the ladder callbacks.
//
// Transfer block: {i16 area code, i16 data type 0 byte / 1 word / 2 long,
// u16 first byte, u16 last byte (inclusive), data}. The data are the area's
// bytes first..last as they lie in memory, which makes words and longs
// little-endian. A block may be longer than its data; checks in this order:
// 1 the current unit is missing, 4 bad data type or area, 3 first > last or
// past the area, 2 a byte count that is not whole items or a block shorter
// than 8 + the data, 5 a null block, then injected faults.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim.h"

namespace tovi {
namespace {

using tovi_sim::kPmcAreas;
using tovi_sim::PmcFault;
using tovi_sim::PmcUnitSpec;

// Results of the f_ functions here. kOk has to stay 0: the checks written as if (code =
// call_fault(...)) take a nonzero code as a failure.
constexpr std::int16_t kOk = 0;
constexpr std::int16_t kNoPmc = 1;
constexpr std::int16_t kLength = 2;
constexpr std::int16_t kRange = 3;
constexpr std::int16_t kType = 4;
constexpr std::int16_t kData = 5;

// Four 16-bit fields precede the data, so a transfer of bytes 0..3 needs a block length of at
// least 8 + 4 = 12.
constexpr std::size_t kHeader = 8;
constexpr int kMessageArea = 4;  // A: the message request bits
constexpr std::size_t kInfoRows = 64;  // rows the area list holds at most
// One row is a letter byte, an attribute byte and two 16-bit byte addresses, first and last: 1 + 1
// + 2 + 2.
constexpr std::size_t kInfoRowSize = 6;

// Builds a unit with zeroed areas and no messages. A type of 0 in the spec falls back to the unit
// number. An area of size 0 stays an empty vector, which area_of and f_pmc_rdpmcinfo treat as an
// area the unit does not have.
PmcUnit make_unit(int number, const PmcUnitSpec& spec) {
  PmcUnit u;
  u.type = spec.type != 0 ? spec.type : number;
  for (int a = 0; a < kPmcAreas; ++a) u.areas[a].assign(spec.sizes[a], 0);
  u.attributes = spec.attributes;
  return u;
}

// Reads byte by byte, so the block may start at an odd address and the host's byte order plays no
// part: 34 12 gives 0x1234.
std::uint16_t load_u16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Joins n bytes, lowest first; n must not exceed 4, or the shift would reach the width of the
// result. Bytes 01 02 with n = 2 give 0x0201, decimal 513.
std::uint32_t load_le(const std::uint8_t* p, std::uint32_t n) {
  std::uint32_t v = 0;
  for (std::uint32_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

// Counterpart of load_le: keeps the low n bytes of v and drops the rest, so 0x12345 with n = 2 is
// stored as 45 23.
void store_le(std::uint8_t* p, std::uint32_t n, std::uint32_t v) {
  for (std::uint32_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Null stands for a bad area code, a missing unit and an empty area alike. The pointer leads into
// the unit held by the state, so it may be used only while s.mu is held: pmc_define_unit and
// pmc_remove_unit replace or destroy that vector.
std::vector<std::uint8_t>* area_of(PmcState& p, int unit, int area) {
  if (area < 0 || area >= kPmcAreas) return nullptr;
  auto it = p.units.find(unit);
  if (it == p.units.end() || it->second.areas[area].empty()) return nullptr;
  return &it->second.areas[area];
}

// Checks a transfer on the current unit; 0 and the area's bytes, or a code.
std::int16_t check_transfer(PmcState& p, int area, int data_type, std::uint32_t first,
                            std::uint32_t last, std::uint32_t length,
                            std::vector<std::uint8_t>** bytes) {
  // Looked up apart from area_of, whose null could not tell a missing unit (kNoPmc) from a missing
  // area (kType).
  auto unit = p.units.find(p.current);
  if (unit == p.units.end()) return kNoPmc;
  if (data_type < 0 || data_type > 2) return kType;
  *bytes = area_of(p, p.current, area);
  if (*bytes == nullptr) return kType;
  // Must come before the count below: with first > last the unsigned subtraction would wrap. last
  // is inclusive, so it has to be smaller than the size.
  if (first > last || last >= (*bytes)->size()) return kRange;
  const std::uint32_t count = last - first + 1;
  // 1 << data_type is the item size: 1, 2 or 4 bytes. Longs over bytes 0..5 make a count of 6, and
  // 6 % 4 = 2 is refused. Only the count is tested, not the start, so a word at bytes 1..2 passes.
  if (count % (1u << data_type) != 0 || length < kHeader + count) return kLength;
  return kOk;
}

// The code of the first live fault that covers the transfer, 0 when none.
std::int16_t injected(Sim& s, int area, std::uint32_t first, std::uint32_t last, bool write,
                      std::int16_t* detail) {
  // A fault with unit 0 fits whichever unit is current. Two inclusive ranges overlap when each
  // starts no later than the other ends: a fault on 10..20 meets a transfer of 20..25 but not one
  // of 21..25.
  const auto meets = [&](const PmcFault& f) {
    return (f.unit == 0 || f.unit == s.pmc.current) &&
           (f.area == tovi_sim::kPmcAnyArea || f.area == area) && first <= f.last &&
           last >= f.first;
  };
  return take_fault(s.pmc.faults, s.elapsed, write, meets, detail);
}

// Keeps a failure for f_pmc_getdtailerr and passes the code on.
std::int16_t finish(PmcState& p, std::int16_t code, std::int16_t detail = 0) {
  return keep_failure(p.detail, code, detail);
}

// Copies the callbacks under the lock and runs them after releasing it, because a ladder may call
// pmc_read, pmc_write or pmc_remove_ladder, which lock s.mu themselves. A ladder removed once the
// copy is made still runs in that pass, so what it captures has to outlive the pass.
void run_ladders(Sim& s) {
  std::vector<std::function<void()>> scans;
  {
    std::lock_guard lk(s.mu);
    for (const auto& [id, scan] : s.pmc.ladders) scans.push_back(scan);
  }
  for (const auto& scan : scans) scan();
}

// A bit counts as 1 byte, the one that holds it.
std::uint32_t width_bytes(tovi_sim::PmcWidth w) {
  switch (w) {
    case tovi_sim::PmcWidth::kWord:
      return 2;
    case tovi_sim::PmcWidth::kLong:
      return 4;
    default:
      return 1;
  }
}

// The bytes of an item at a, or null when a byte of it is missing.
std::uint8_t* item_at(PmcState& p, const tovi_sim::PmcAddress& a, tovi_sim::PmcWidth w) {
  std::vector<std::uint8_t>* bytes = area_of(p, a.unit, a.area);
  if (bytes == nullptr) return nullptr;
  // a.bit matters for bit access only; the other widths ignore it.
  if (w == tovi_sim::PmcWidth::kBit && (a.bit < 0 || a.bit > 7)) return nullptr;
  // Summed in 64 bits, since a byte offset near the top of 32 bits would wrap and pass the size
  // test: 0xFFFFFFFE + 4 would become 2.
  const std::uint64_t end = static_cast<std::uint64_t>(a.byte) + width_bytes(w);
  if (end > bytes->size()) return nullptr;
  return bytes->data() + a.byte;
}

}  // namespace

// A new state already holds unit 1, with the area sizes of a default PmcUnitSpec.
PmcState::PmcState() { units.emplace(1, make_unit(1, PmcUnitSpec{})); }

}  // namespace tovi

// ---- f_ functions ----------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;

// Copies first..last of an area of the current unit into the block, behind a header that repeats
// the request. On a failure the block is left untouched. As length is 16 bits wide, one call moves
// at most 65535 - 8 = 65527 bytes.
extern "C" std::int16_t f_pmc_rdpmcrng(std::int16_t adr_type, std::int16_t data_type,
                                       std::uint16_t first, std::uint16_t last,
                                       std::uint16_t length, void* block) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_rdpmcrng", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  // Counted ahead of the checks, so pmc_read_count includes the calls that fail.
  ++s.pmc.reads;
  std::vector<std::uint8_t>* bytes = nullptr;
  std::int16_t code = tovi::check_transfer(s.pmc, adr_type, data_type, first, last, length, &bytes);
  // Tested after the range checks: a null block together with a bad range reports the range.
  if (code == tovi::kOk && block == nullptr) code = tovi::kData;
  std::int16_t detail = 0;
  // Injected faults are consulted only for a transfer that is valid in itself, so a bad call gets
  // its own code.
  if (code == tovi::kOk) code = tovi::injected(s, adr_type, first, last, false, &detail);
  if (code != tovi::kOk) return tovi::finish(s.pmc, code, detail);
  auto* b = static_cast<unsigned char*>(block);
  tovi::store_u16(b, static_cast<std::uint16_t>(adr_type));
  tovi::store_u16(b + 2, static_cast<std::uint16_t>(data_type));
  tovi::store_u16(b + 4, first);
  tovi::store_u16(b + 6, last);
  std::memcpy(b + tovi::kHeader, bytes->data() + first, last - first + 1u);
  return tovi::kOk;
}

// Area, type and range come from the block's header, so length and pointer are checked before the
// header is read. A null block is therefore reported ahead of a bad range, unlike in
// f_pmc_rdpmcrng.
extern "C" std::int16_t f_pmc_wrpmcrng(std::uint16_t length, const void* block) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_wrpmcrng", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (s.pmc.units.count(s.pmc.current) == 0) return tovi::finish(s.pmc, tovi::kNoPmc);
  if (length < tovi::kHeader) return tovi::finish(s.pmc, tovi::kLength);
  if (block == nullptr) return tovi::finish(s.pmc, tovi::kData);
  const auto* b = static_cast<const unsigned char*>(block);
  // Back to signed, so that 0xFFFF becomes -1 and is refused as an area code.
  const auto area = static_cast<std::int16_t>(tovi::load_u16(b));
  const auto data_type = static_cast<std::int16_t>(tovi::load_u16(b + 2));
  const std::uint16_t first = tovi::load_u16(b + 4);
  const std::uint16_t last = tovi::load_u16(b + 6);
  std::vector<std::uint8_t>* bytes = nullptr;
  // The length is tested again here, now against the header plus the data the range calls for.
  std::int16_t code = tovi::check_transfer(s.pmc, area, data_type, first, last, length, &bytes);
  std::int16_t detail = 0;
  if (code == tovi::kOk) code = tovi::injected(s, area, first, last, true, &detail);
  if (code != tovi::kOk) return tovi::finish(s.pmc, code, detail);
  const std::uint32_t count = last - first + 1u;
  std::memcpy(bytes->data() + first, b + tovi::kHeader, count);
  const std::uint32_t size = 1u << data_type;
  auto& log = s.pmc.write_log;
  // Logs one entry per item, not per call: words over bytes 10..13 give entries at 10 and 12. The
  // values are read back from the area after the copy. The log is trimmed afterwards from its
  // oldest end, so a long write can push out its own first items.
  for (std::uint32_t off = 0; off < count; off += size) {
    log.push_back({s.clock, s.pmc.current, area, first + off, data_type,
                   tovi::load_le(bytes->data() + first + off, size)});
  }
  while (log.size() > tovi::kPmcWriteLogLimit) log.pop_front();
  return tovi::kOk;
}

// Finds the text of a message whose request bit is on. A number >= 0 asks for that one bit,
// counted from bit 0 of the byte at address; a negative number takes the first entry at or after
// that byte which is on. No match is still kOk, with *length set to 0.
extern "C" std::int16_t f_pmc_rdpcmsg(std::uint16_t address, std::int16_t number, char* buffer,
                                      std::uint16_t* length) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_rdpcmsg", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  auto unit = s.pmc.units.find(s.pmc.current);
  if (unit == s.pmc.units.end()) return tovi::finish(s.pmc, tovi::kNoPmc);
  if (buffer == nullptr || length == nullptr) return tovi::finish(s.pmc, tovi::kData);
  const std::vector<std::uint8_t>& area = unit->second.areas[tovi::kMessageArea];
  // Also catches a unit without a message area: its size is 0, so address 0 is already out of
  // range.
  if (address >= area.size()) return tovi::finish(s.pmc, tovi::kRange);
  const std::int16_t code = tovi::call_fault(s.services, s.elapsed, "f_pmc_rdpcmsg");
  if (code != tovi::kOk) return tovi::finish(s.pmc, code);
  const std::uint32_t bits = static_cast<std::uint32_t>(area.size()) * 8;
  const std::uint32_t from = address * 8u;
  const auto on = [&](std::uint32_t bit) { return ((area[bit / 8] >> (bit % 8)) & 1) != 0; };
  const std::string* text = nullptr;
  for (const auto& [bit, message] : unit->second.messages) {
    // Messages are keyed by their bit's position in the whole area. Address 2 and number 3 give 16
    // + 3 = 19, which is byte 2, bit 3.
    const bool wanted = number >= 0 ? bit == from + static_cast<std::uint32_t>(number) : bit >= from;
    // The bound has to be tested before on(), which indexes the area without a check.
    if (wanted && bit < bits && on(bit)) {
      text = &message;
      break;
    }
  }
  // On entry *length is the room in the buffer. Longer text is cut to it and no terminator is
  // added, so the caller must go by the length returned.
  const std::size_t n = text == nullptr ? 0 : std::min<std::size_t>(text->size(), *length);
  if (n > 0) std::memcpy(buffer, text->data(), n);
  *length = static_cast<std::uint16_t>(n);
  return tovi::kOk;
}

extern "C" std::int16_t f_pmc_select_pmc_unit(std::int32_t unit) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_select_pmc_unit", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  // An unknown unit leaves the earlier selection in place.
  if (s.pmc.units.count(unit) == 0) return tovi::finish(s.pmc, tovi::kNoPmc);
  s.pmc.current = unit;
  return tovi::kOk;
}

// Reports the selected number without looking the unit up, so it still succeeds after that unit
// was removed.
extern "C" std::int16_t f_pmc_get_current_pmc_unit(std::int32_t* unit) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_get_current_pmc_unit", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::call_fault(s.services, s.elapsed, "f_pmc_get_current_pmc_unit")) {
    return tovi::finish(s.pmc, code);
  }
  if (unit == nullptr) return tovi::finish(s.pmc, tovi::kData);
  *unit = s.pmc.current;
  return tovi::kOk;
}

// Counts every unit held, which can be more than the 4 that f_pmc_get_pmc_unit_types fills in.
extern "C" std::int16_t f_pmc_get_number_of_pmc(std::int32_t* count) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_get_number_of_pmc", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::call_fault(s.services, s.elapsed, "f_pmc_get_number_of_pmc")) {
    return tovi::finish(s.pmc, code);
  }
  if (count == nullptr) return tovi::finish(s.pmc, tovi::kData);
  *count = static_cast<std::int32_t>(s.pmc.units.size());
  return tovi::kOk;
}

// *count goes in as the number of slots (at most 4 are used) and comes back
// as the number filled, one per unit in ascending unit order.
extern "C" std::int16_t f_pmc_get_pmc_unit_types(std::int32_t types[4], std::int32_t* count) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_get_pmc_unit_types", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::call_fault(s.services, s.elapsed, "f_pmc_get_pmc_unit_types")) {
    return tovi::finish(s.pmc, code);
  }
  if (count == nullptr) return tovi::finish(s.pmc, tovi::kData);
  // A negative count becomes 0 and one of 9 becomes 4. With 0 slots nothing is written, so a null
  // types is accepted.
  const std::int32_t slots = std::clamp(*count, 0, 4);
  if (slots > 0 && types == nullptr) return tovi::finish(s.pmc, tovi::kData);
  std::int32_t filled = 0;
  for (const auto& [number, unit] : s.pmc.units) {
    if (filled == slots) break;
    types[filled++] = unit.type;
  }
  *count = tovi::claimed_count(s.services, "f_pmc_get_pmc_unit_types", filled);
  return tovi::kOk;
}

// adr_type -1 lists every area of the current unit, 0..13 that area alone.
extern "C" std::int16_t f_pmc_rdpmcinfo(std::int16_t adr_type, void* info) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_rdpmcinfo", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::call_fault(s.services, s.elapsed, "f_pmc_rdpmcinfo")) {
    return tovi::finish(s.pmc, code);
  }
  if (info == nullptr) return tovi::finish(s.pmc, tovi::kData);
  auto unit = s.pmc.units.find(s.pmc.current);
  if (unit == s.pmc.units.end()) return tovi::finish(s.pmc, tovi::kNoPmc);
  // The adr_type >= 0 test guards the index: -1 means the whole list and must not reach areas[].
  if (adr_type < -1 || adr_type >= tovi::kPmcAreas ||
      (adr_type >= 0 && unit->second.areas[adr_type].empty())) {
    return tovi::finish(s.pmc, tovi::kType);
  }
  // The call takes no buffer length, so the caller must provide room for the 2-byte count and 6
  // bytes per row: 86 bytes for all 14 areas.
  auto* out = static_cast<unsigned char*>(info);
  std::size_t rows = 0;
  for (int a = 0; a < tovi::kPmcAreas && rows < tovi::kInfoRows; ++a) {
    const auto& bytes = unit->second.areas[a];
    if (bytes.empty() || (adr_type >= 0 && a != adr_type)) continue;
    // Rows are packed behind the count, skipped areas leaving no gap: row 0 starts at offset 2,
    // row 2 at 14.
    unsigned char* row = out + 2 + rows * tovi::kInfoRowSize;
    row[0] = static_cast<unsigned char>(tovi_sim::kPmcAreaLetters[a]);
    row[1] = unit->second.attributes[a];
    tovi::store_u16(row + 2, 0);
    // The last address, not the size: an area of 100 bytes reports 0..99. Empty areas were skipped
    // above, so the subtraction cannot wrap.
    tovi::store_u16(row + 4, static_cast<std::uint16_t>(bytes.size() - 1));
    ++rows;
  }
  // Only the count at the front goes through claimed_count; the rows written stay as they are.
  const std::int32_t count = tovi::claimed_count(s.services, "f_pmc_rdpmcinfo", static_cast<std::int32_t>(rows));
  tovi::store_u16(out, static_cast<std::uint16_t>(count));
  return tovi::kOk;
}

// {code, detail} of the last PMC call that failed ({0, 0} before any).
extern "C" std::int16_t f_pmc_getdtailerr(std::int16_t detail[2]) {
  // The f_ functions above return kOk without calling finish, so their successes leave the kept
  // failure in place.
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_getdtailerr", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  return tovi::report_failure(s.pmc.detail, detail);
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

// The code is the letter's index in kPmcAreaLetters, in either case; -1 for another character.
int pmc_area_code(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  for (int a = 0; a < kPmcAreas; ++a) {
    if (kPmcAreaLetters[a] == letter) return a;
  }
  return -1;
}

// Unit numbers are single digits, which parse_pmc_address relies on when it reads the unit from
// one character.
bool pmc_valid_unit(int unit) { return (unit >= 1 && unit <= 5) || unit == 9; }

// Creates the unit or replaces it whole, with its data and messages lost. The checks come first,
// so a refused spec leaves the existing unit unchanged. error may be null.
bool pmc_define_unit(int unit, const PmcUnitSpec& spec, std::string* error) {
  if (!pmc_valid_unit(unit)) {
    if (error) *error = "no PMC unit " + std::to_string(unit) + " (units 1..5 and 9)";
    return false;
  }
  for (int a = 0; a < kPmcAreas; ++a) {
    if (spec.sizes[a] > kPmcMaxAreaSize) {
      if (error) {
        *error = std::string("PMC area ") + kPmcAreaLetters[a] + " larger than " +
                 std::to_string(kPmcMaxAreaSize) + " bytes";
      }
      return false;
    }
  }
  Sim& s = tovi::sim();
  tovi::PmcUnit u = tovi::make_unit(unit, spec);  // allocated outside the lock
  std::lock_guard lk(s.mu);
  s.pmc.units[unit] = std::move(u);
  return true;
}

// The selection is not moved: if the current unit goes, transfers return kNoPmc until another is
// selected or this one is defined again.
bool pmc_remove_unit(int unit) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.pmc.units.erase(unit) != 0;
}

std::vector<int> pmc_units() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  std::vector<int> list;
  for (const auto& [number, unit] : s.pmc.units) list.push_back(number);
  return list;
}

int pmc_current_unit() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.pmc.current;
}

// 0 covers a missing unit, a bad area code and an area the unit does not have.
std::uint32_t pmc_area_size(int unit, int area) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const auto* bytes = tovi::area_of(s.pmc, unit, area);
  return bytes ? static_cast<std::uint32_t>(bytes->size()) : 0;
}

// Reads an optional unit digit with a colon, an area letter, a decimal byte and an optional bit:
// "2:D10.3" gives unit 2, area D, byte 10, bit 3. Parts left out keep the defaults of PmcAddress.
// *out is written only on success.
bool parse_pmc_address(std::string_view text, PmcAddress* out, std::string* error) {
  const auto fail = [&] {
    if (error) {
      *error = std::string("not a PMC address such as G100.1, R200 or 2:D10 (unit 1..5 or 9, ") +
               "area " + kPmcAreaLetters + ", byte 0..65535, bit 0..7)";
    }
    return false;
  };
  PmcAddress a;
  std::size_t i = 0;
  if (text.size() >= 2 && text[1] == ':') {
    if (text[0] < '0' || text[0] > '9' || !pmc_valid_unit(text[0] - '0')) return fail();
    a.unit = text[0] - '0';
    i = 2;
  }
  if (i >= text.size()) return fail();
  a.area = pmc_area_code(text[i++]);
  if (a.area < 0) return fail();
  const std::size_t digits = i;
  std::uint32_t byte = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    byte = byte * 10 + static_cast<std::uint32_t>(text[i++] - '0');
    // Tested after each digit, so a long row of digits cannot overflow: the value is at most 65535
    // * 10 + 9 when it is refused.
    if (byte > 0xFFFF) return fail();
  }
  // No digit was read, as in "G" or "G.1".
  if (i == digits) return fail();
  a.byte = byte;
  if (i < text.size()) {
    // The bit must be one digit that ends the text, so "R5." and "R5.12" fail. The size test
    // stands before text[i + 1] to keep that read inside the text.
    if (text[i] != '.' || i + 2 != text.size() || text[i + 1] < '0' || text[i + 1] > '7') {
      return fail();
    }
    a.bit = text[i + 1] - '0';
  }
  *out = a;
  return true;
}

// Writes the form parse_pmc_address reads, leaving out unit 1 and a negative bit: unit 9, area D,
// byte 20, bit 0 gives "9:D20.0". An area code out of range prints as '?', which does not parse
// back.
std::string format_pmc_address(const PmcAddress& a) {
  std::string text;
  if (a.unit != 1) text = std::to_string(a.unit) + ":";
  text += (a.area >= 0 && a.area < kPmcAreas) ? kPmcAreaLetters[a.area] : '?';
  text += std::to_string(a.byte);
  if (a.bit >= 0) text += "." + std::to_string(a.bit);
  return text;
}

// Direct access to any unit, not just the current one, without injected faults and without adding
// to the read count. On failure *value is set to 0, which read_or_zero passes on.
bool pmc_read(const PmcAddress& a, PmcWidth width, std::uint32_t* value) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const std::uint8_t* p = tovi::item_at(s.pmc, a, width);
  std::uint32_t v = 0;
  if (p != nullptr) {
    v = width == PmcWidth::kBit ? (*p >> a.bit) & 1u : tovi::load_le(p, tovi::width_bytes(width));
  }
  if (value) *value = v;
  return p != nullptr;
}

// Changes the area directly: no entry in the write log and no injected faults. An item that does
// not fit whole is refused with nothing written.
bool pmc_write(const PmcAddress& a, PmcWidth width, std::uint32_t value) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  std::uint8_t* p = tovi::item_at(s.pmc, a, width);
  if (p == nullptr) return false;
  if (width == PmcWidth::kBit) {
    // Only the addressed bit changes: bit 3 has the mask 0x08, and a nonzero value sets it while 0
    // clears it.
    const auto mask = static_cast<std::uint8_t>(1u << a.bit);
    *p = static_cast<std::uint8_t>(value != 0 ? *p | mask : *p & ~mask);
  } else {
    tovi::store_le(p, tovi::width_bytes(width), value);
  }
  return true;
}

namespace {

// The default bit of -1 marks a whole item and keeps format_pmc_address from printing a bit.
PmcAddress address(int unit, int area, std::uint32_t byte, int bit = -1) {
  return PmcAddress{unit, area, byte, bit};
}

// A failed read looks the same as a stored 0; callers that must tell them apart need pmc_read.
std::uint32_t read_or_zero(const PmcAddress& a, PmcWidth w) {
  std::uint32_t v = 0;
  pmc_read(a, w, &v);
  return v;
}

}  // namespace

bool pmc_set_byte(int unit, int area, std::uint32_t addr, std::uint8_t value) {
  return pmc_write(address(unit, area, addr), PmcWidth::kByte, value);
}
bool pmc_set_word(int unit, int area, std::uint32_t addr, std::uint16_t value) {
  return pmc_write(address(unit, area, addr), PmcWidth::kWord, value);
}
bool pmc_set_long(int unit, int area, std::uint32_t addr, std::uint32_t value) {
  return pmc_write(address(unit, area, addr), PmcWidth::kLong, value);
}
bool pmc_set_bit(int unit, int area, std::uint32_t addr, int bit, bool on) {
  return pmc_write(address(unit, area, addr, bit), PmcWidth::kBit, on ? 1 : 0);
}
std::uint8_t pmc_get_byte(int unit, int area, std::uint32_t addr) {
  return static_cast<std::uint8_t>(read_or_zero(address(unit, area, addr), PmcWidth::kByte));
}
std::uint16_t pmc_get_word(int unit, int area, std::uint32_t addr) {
  return static_cast<std::uint16_t>(read_or_zero(address(unit, area, addr), PmcWidth::kWord));
}
std::uint32_t pmc_get_long(int unit, int area, std::uint32_t addr) {
  return read_or_zero(address(unit, area, addr), PmcWidth::kLong);
}
bool pmc_get_bit(int unit, int area, std::uint32_t addr, int bit) {
  return read_or_zero(address(unit, area, addr, bit), PmcWidth::kBit) != 0;
}

// Returns a copy, oldest entry first, so the caller can go through it without the lock while
// writes go on.
std::vector<PmcWrite> pmc_write_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return {s.pmc.write_log.begin(), s.pmc.write_log.end()};
}

void pmc_clear_write_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.pmc.write_log.clear();
}

// For unit 1, area R, byte 10 and a word of 513 at tick 120 this gives "tick 120 R10 word 513".
std::string describe_pmc_write(const PmcWrite& w) {
  static const char* const kTypes[] = {"byte", "word", "long"};
  const char* type = w.data_type >= 0 && w.data_type <= 2 ? kTypes[w.data_type] : "?";
  return "tick " + std::to_string(w.tick) + " " +
         format_pmc_address(address(w.unit, w.area, w.address)) + " " + type + " " +
         std::to_string(w.value);
}

void pmc_inject(const PmcFault& fault) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::add_fault(s.pmc.faults, fault, s.elapsed);
}

// Ties a text to a request bit of the unit in the address, which need not be the current one; an
// empty text removes it. The bit itself is not touched, so f_pmc_rdpcmsg finds the text only once
// the bit is on.
bool pmc_set_message(const PmcAddress& a, std::string_view text) {
  if (a.area != tovi::kMessageArea || a.bit < 0 || a.bit > 7) return false;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  auto unit = s.pmc.units.find(a.unit);
  if (unit == s.pmc.units.end() || a.byte >= unit->second.areas[a.area].size()) return false;
  // The same numbering that f_pmc_rdpcmsg searches: byte 2, bit 3 is 2 * 8 + 3 = 19.
  const std::uint32_t bit = a.byte * 8 + static_cast<std::uint32_t>(a.bit);
  if (text.empty()) {
    unit->second.messages.erase(bit);
  } else {
    unit->second.messages[bit] = std::string(text);
  }
  return true;
}

void pmc_clear_messages() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  for (auto& [number, unit] : s.pmc.units) unit.messages.clear();
}

std::uint64_t pmc_read_count() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.pmc.reads;
}

void pmc_clear_faults() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.pmc.faults.clear();
}

// Ladders run in the order they were added. The id comes from a counter that only goes up here, so
// a removed ladder's id is not handed out again.
int pmc_add_ladder(std::function<void()> scan) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const int id = s.pmc.next_ladder++;
  s.pmc.ladders.emplace_back(id, std::move(scan));
  // One tick hook serves all ladders. It is installed with the first and stays when the list
  // empties; a second hook would run each ladder twice per tick.
  if (!s.pmc.ladder_hooked) {
    s.pmc.ladder_hooked = true;
    s.tick_hooks.push_back([sim = &s] { tovi::run_ladders(*sim); });
  }
  return id;
}

// An unknown id changes nothing, and the remaining ladders keep their order.
void pmc_remove_ladder(int id) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  auto& l = s.pmc.ladders;
  l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& e) { return e.first == id; }),
          l.end());
}

}  // namespace tovi_sim
