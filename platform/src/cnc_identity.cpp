// cnc_identity.cpp - the CNC's identification, status, system software and
// hardware lists, diagnosis information, alarm messages, and protection:
// levels per item, the operation level and the protection password.
#include <algorithm>
#include <cstring>

#include "cnc.h"
#include "sim.h"

namespace tovi {
namespace {

// Reports what the CNC says about itself from one identity object, and guards the protection
// levels kept beside it. The f_ calls start with QV_ENTER, which takes the lock, returns an
// injected fault and binds the identity; their own checks follow. Lists go through fill_list, with
// a small function per record type laying out the bytes. Levels live in a map by item, and once a
// password is set, f_cnc_wrprt_lvl needs the unlocked flag, which f_cnc_prot_pswinp sets and
// f_cnc_prot_pswcan clears.
constexpr std::int16_t kNumber = 3;
constexpr std::int16_t kData = 5;
constexpr std::int16_t kPassword = 17;
constexpr int kProtectItems = 16;
constexpr int kDiagPairs = 10;
constexpr std::size_t kSoftRecord = 12;
constexpr std::size_t kHardRecord = 20;
constexpr std::size_t kAlarmRecord = 44;
constexpr std::size_t kAlarmText = 32;

void put16(unsigned char* p, std::int32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::int32_t v) {
  // Shifting the unsigned form keeps the bit pattern of a negative value: -2 gives FE FF FF FF,
  // low byte first.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// The sync point, the lock's owner takes it after; an injected fault.
std::int16_t fault(Sim& s, const char* name) { return call_fault(s.services, s.elapsed, name); }

// Records of a list from first (1-based) into a buffer of *count records.
template <typename T, typename Put>
std::int16_t fill_list(const std::vector<T>& list, std::int16_t first, std::int16_t* count,
                       void* buffer, std::size_t record, Put put) {
  // A count of zero or less needs no buffer: nothing is written and *count comes back as 0.
  if (count == nullptr || (*count > 0 && buffer == nullptr)) return kData;
  if (first < 1) return kNumber;
  const std::size_t from = static_cast<std::size_t>(first) - 1;
  const std::size_t room = static_cast<std::size_t>(std::max<std::int16_t>(*count, 0));
  // A start past the end gives no records and code 0, not an error. With five records, first 4 and
  // *count 10, from is 3 and n is 2.
  const std::size_t n = from >= list.size() ? 0 : std::min(room, list.size() - from);
  auto* out = static_cast<unsigned char*>(buffer);
  for (std::size_t i = 0; i < n; ++i) put(list[from + i], out + i * record);
  *count = static_cast<std::int16_t>(n);
  return 0;
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

// Declares s, lk and id in the calling function itself, so the lock lasts until that function
// returns. It has to stand as a statement of its own at the top of the body, since a block around
// it would release the lock early. An injected fault returns before any argument is looked at.
#define QV_ENTER(name)                                                  \
  Sim& s = tovi::sim();                                                 \
  s.sync_point(name, CallKind::kPlain);                                 \
  std::lock_guard lk(s.mu);                                             \
  if (const std::int16_t injected = tovi::fault(s, name)) return injected; \
  const tovi_sim::CncIdentity& id = s.services.cnc.identity;            \
  (void)id

extern "C" int16_t f_cnc_rdcncid(uint32_t out[4]) {
  QV_ENTER("f_cnc_rdcncid");
  if (out == nullptr) return tovi::kData;
  // Copies as many values as id.id holds, which must not be more than the four that out has room
  // for.
  std::copy(id.id.begin(), id.id.end(), out);
  return 0;
}

extern "C" int16_t f_cnc_statinfo2(void* rec30) {
  QV_ENTER("f_cnc_statinfo2");
  if (rec30 == nullptr) return tovi::kData;
  auto* out = static_cast<unsigned char*>(rec30);
  // Values 0 to 10 fill bytes 0 to 21. The twelfth goes to byte 24, so bytes 22 and 23 are passed
  // over and keep what the caller had there.
  for (int i = 0; i < 11; ++i) tovi::put16(out + 2 * i, id.status[static_cast<std::size_t>(i)]);
  tovi::put16(out + 24, id.status[11]);
  return 0;
}

// Records {i16 kind, "series" (5 bytes), "version" (5 bytes)}; *next is the
// number after the last given, 0 at the end.
extern "C" int16_t f_cnc_rdsyssoft3(int16_t first, int16_t* count, int16_t* next, void* records12) {
  QV_ENTER("f_cnc_rdsyssoft3");
  const std::int16_t code = tovi::fill_list(
      id.software, first, count, records12, tovi::kSoftRecord,
      [](const tovi_sim::CncIdentity::Software& sw, unsigned char* rec) {
        tovi::put16(rec, sw.kind);
        // At most four characters go into each five-byte field, the series from byte 2 and the
        // version from byte 7; longer texts are cut.
        std::memcpy(rec + 2, sw.series.data(), std::min<std::size_t>(sw.series.size(), 4));
        std::memcpy(rec + 7, sw.version.data(), std::min<std::size_t>(sw.version.size(), 4));
      });
  // With five entries, first 1 and three given, after is 4 and *next is 4. Going on from 4 gives
  // two, after is 6, past the end, and *next is 0. A caller that does not page may pass a null
  // next.
  if (code == 0 && next != nullptr) {
    const std::size_t after = static_cast<std::size_t>(first) + static_cast<std::size_t>(*count);
    *next = after <= id.software.size() ? static_cast<std::int16_t>(after) : 0;
  }
  // Comes last because *next must be worked out from the real count, before claimed_count replaces
  // it.
  if (code == 0) *count = static_cast<std::int16_t>(tovi::claimed_count(s.services, "f_cnc_rdsyssoft3", *count));
  return code;
}

// {u16 number, i16 type (0), i16 pairs, then ten pairs {i16 index, i16 0}}
// for diagnosis numbers 1..9999.
extern "C" int16_t f_cnc_rddiaginfo(int16_t number, int16_t count, void* rec46) {
  QV_ENTER("f_cnc_rddiaginfo");
  if (rec46 == nullptr) return tovi::kData;
  if (number < 1 || number > 9999) return tovi::kNumber;
  auto* out = static_cast<unsigned char*>(rec46);
  // A negative count gives no pairs and one above 10 gives ten, which end at 6 + 10 * 4 = 46, the
  // size of the record.
  const int pairs = std::clamp<int>(count, 0, tovi::kDiagPairs);
  tovi::put16(out, number);
  tovi::put16(out + 2, 0);
  tovi::put16(out + 4, pairs);
  for (int i = 0; i < pairs; ++i) tovi::put16(out + 6 + 4 * i, i + 1);
  return 0;
}

extern "C" int16_t f_cnc_rddiagnum(void* rec6) {
  QV_ENTER("f_cnc_rddiagnum");
  if (rec6 == nullptr) return tovi::kData;
  auto* out = static_cast<unsigned char*>(rec6);
  for (int i = 0; i < 3; ++i) tovi::put16(out + 2 * i, id.diag_numbers[static_cast<std::size_t>(i)]);
  return 0;
}

extern "C" int16_t f_cnc_rdsyshard(int16_t first, int16_t* count, void* records20) {
  QV_ENTER("f_cnc_rdsyshard");
  const std::int16_t code =
      tovi::fill_list(id.hardware, first, count, records20, tovi::kHardRecord,
                      [](const tovi_sim::CncIdentity::Hardware& hw, unsigned char* rec) {
                        // Two 32-bit ids and six 16-bit values fill the record exactly: 4 + 4 + 6
                        // * 2 = 20 bytes.
                        tovi::put32(rec, hw.id1);
                        tovi::put32(rec + 4, hw.id2);
                        for (int i = 0; i < 6; ++i) tovi::put16(rec + 8 + 2 * i, hw.values[static_cast<std::size_t>(i)]);
                      });
  if (code == 0) *count = static_cast<std::int16_t>(tovi::claimed_count(s.services, "f_cnc_rdsyshard", *count));
  return code;
}

// The alarms of a type (-1: every type), {i32 number, i16 type, i16 axis,
// 2 bytes, i16 text length, 32-byte text}.
extern "C" int16_t f_cnc_rdalmmsg(int16_t type, int16_t* count, void* records44) {
  QV_ENTER("f_cnc_rdalmmsg");
  // Choosing first makes *count apply to the alarms of the wanted type and not to the whole list.
  // The null check on count is left to fill_list.
  std::vector<tovi_sim::CncIdentity::AlarmMessage> chosen;
  for (const auto& a : id.alarms) {
    if (type == -1 || a.type == type) chosen.push_back(a);
  }
  return tovi::fill_list(chosen, 1, count, records44, tovi::kAlarmRecord,
                         [](const tovi_sim::CncIdentity::AlarmMessage& a, unsigned char* rec) {
                           // The text may fill its field to the end, 12 + 32 = 44, without a
                           // closing zero, so the length at byte 10 tells where it stops.
                           const std::size_t n = std::min(a.text.size(), tovi::kAlarmText);
                           tovi::put32(rec, a.number);
                           tovi::put16(rec + 4, a.type);
                           tovi::put16(rec + 6, a.axis);
                           tovi::put16(rec + 10, static_cast<std::int32_t>(n));
                           std::memcpy(rec + 12, a.text.data(), n);
                         });
}

extern "C" int16_t f_cnc_rdprt_lvl(int16_t item, int16_t* read_level, int16_t* write_level) {
  QV_ENTER("f_cnc_rdprt_lvl");
  if (read_level == nullptr || write_level == nullptr) return tovi::kData;
  if (item < 0 || item >= tovi::kProtectItems) return tovi::kNumber;
  // find is used and not [], which would add an entry on a mere read. An item without an entry has
  // both levels 0.
  const auto it = s.services.cnc.protect.find(item);
  *read_level = it == s.services.cnc.protect.end() ? 0 : it->second[0];
  *write_level = it == s.services.cnc.protect.end() ? 0 : it->second[1];
  return 0;
}

// Writing a level needs the password entered (when one is set).
extern "C" int16_t f_cnc_wrprt_lvl(int16_t item, int16_t read_level, int16_t write_level) {
  QV_ENTER("f_cnc_wrprt_lvl");
  // The ranges are checked before the password, so a wrong item or level is reported as such even
  // while locked.
  if (item < 0 || item >= tovi::kProtectItems) return tovi::kNumber;
  if (read_level < 0 || read_level > 7 || write_level < 0 || write_level > 7) return tovi::kData;
  // With an empty password the unlocked flag does not matter. A refusal leaves the stored levels
  // as they were.
  if (!id.password.empty() && !s.services.cnc.unlocked) return tovi::kPassword;
  s.services.cnc.protect[item] = {read_level, write_level};
  tovi::cnc_log_write_locked(s, "f_cnc_wrprt_lvl", item, item);
  return 0;
}

// The data of an item: its write level.
extern "C" int16_t f_cnc_rdprt_data(int16_t item, int16_t* data) {
  QV_ENTER("f_cnc_rdprt_data");
  if (data == nullptr) return tovi::kData;
  if (item < 0 || item >= tovi::kProtectItems) return tovi::kNumber;
  const auto it = s.services.cnc.protect.find(item);
  *data = it == s.services.cnc.protect.end() ? 0 : it->second[1];
  return 0;
}

extern "C" int16_t f_cnc_rdope_lvl(int16_t* level) {
  QV_ENTER("f_cnc_rdope_lvl");
  if (level == nullptr) return tovi::kData;
  *level = id.operation_level;
  return 0;
}

extern "C" int16_t f_cnc_prot_pswinp(const char* password) {
  QV_ENTER("f_cnc_prot_pswinp");
  if (password == nullptr) return tovi::kData;
  // With no password set any text is accepted. A wrong one returns before the flag is touched, so
  // an earlier unlock stays in force.
  if (!id.password.empty() && id.password != password) return tovi::kPassword;
  s.services.cnc.unlocked = true;
  // The log entry carries zeros, not the text that was entered.
  tovi::cnc_log_write_locked(s, "f_cnc_prot_pswinp", 0, 0);
  return 0;
}

// Needs no password and succeeds when already locked. With no password set, f_cnc_wrprt_lvl goes
// on accepting writes after it.
extern "C" int16_t f_cnc_prot_pswcan(void) {
  QV_ENTER("f_cnc_prot_pswcan");
  s.services.cnc.unlocked = false;
  tovi::cnc_log_write_locked(s, "f_cnc_prot_pswcan", 0, 0);
  return 0;
}

#undef QV_ENTER

namespace tovi_sim {

// Replaces the identity alone: the levels and the unlocked flag stay, even when the new identity
// has another password.
void set_cnc_identity(const CncIdentity& identity) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.services.cnc.identity = identity;
}

// Skips the range and password checks of f_cnc_wrprt_lvl. An item outside 0 to 15 is stored, but
// f_cnc_rdprt_lvl refuses to read it; protect_level can.
void set_protect_level(int item, std::int16_t read_level, std::int16_t write_level) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.services.cnc.protect[item] = {read_level, write_level};
}

std::array<std::int16_t, 2> protect_level(int item) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const auto it = s.services.cnc.protect.find(item);
  return it == s.services.cnc.protect.end() ? std::array<std::int16_t, 2>{0, 0} : it->second;
}

bool protect_unlocked() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.services.cnc.unlocked;
}

}  // namespace tovi_sim
