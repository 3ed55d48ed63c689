// call_layer.cpp - the thin layer over the platform's CNC, PMC and screen
// calls: plain wrappers, PMC unit selection, the optional functions bound by
// name, the CNC screen hand-over and the fixed information bytes. The macro
// value conversions are in call_layer_macro.cpp.
#include "base/call_layer.h"

#include <algorithm>
#include <cstring>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/numbers.h"
#include "tovi.h"

namespace {

// The platform's 16-bit arguments are given values already found to fit with
// fits: a wrapper refuses a number or length that does not fit with
// kCncNumberCode or kCncLengthCode, never passes it on cut to 16 bits.

// ---- optional functions bound by name -------------------------------------------

using ChgDspSizeFn = std::int16_t (*)(std::int16_t);
using GetMemStatusFn = int (*)(std::int16_t);
using RdAlmMsg3Fn = std::int16_t (*)(std::int16_t, std::int16_t*, void*);

ChgDspSizeFn bound_chgdspsize = nullptr;
GetMemStatusFn bound_getmemstatus = nullptr;
RdAlmMsg3Fn bound_rdalmmsg3 = nullptr;

// Looks the function up in the platform library (mapped already, since the
// runtime imports from it) and releases the handle again. A library or
// function that is not found leaves fn empty: the next call looks again.
template <typename Fn>
Fn bind(Fn& fn, const char* name) {
  if (fn != nullptr) return fn;
  void* lib = f_os_loadlib(TOVI_LIBRARY_NAME);
  if (lib == nullptr) return nullptr;
  void* proc = f_os_getproc(lib, name);
  f_os_freelib(lib);
  fn = reinterpret_cast<Fn>(proc);
  return fn;
}

// Alarm answers of f_cnc_rdalmmsg3 that send the read to the older call.
constexpr int kAlarmNoFunction = 1;
constexpr int kAlarmUnsupported = -7;

// ---- PMC unit selection ------------------------------------------------------------

// The PMC unit named by an address type: type div 1000 for types of 1000 or
// more, else 0 (no selection).
int pmc_unit_of(int type) { return type >= kPmcUnitFactor ? type / kPmcUnitFactor : 0; }

// Selects unit for one transfer when it is not the current one; restore()
// selects the previous unit again. (A current unit that cannot be read counts
// as 0: the unit is selected, and restoring 0 is refused by the platform.) A
// unit that cannot be selected fails the transfer with the selection's code,
// so that nothing is read from or written to another unit.
class PmcUnitScope {
 public:
  explicit PmcUnitScope(int unit) {
    if (unit == 0) return;
    std::int32_t current = 0;
    call_pmc_get_current_pmc_unit(&current);
    if (current != unit) {
      code_ = call_pmc_select_pmc_unit(unit);
      previous_ = current;
      changed_ = code_ == 0;
    }
  }
  // 0, or the code of the failed selection.
  int code() const { return code_; }
  void restore() {
    if (changed_) call_pmc_select_pmc_unit(previous_);
    changed_ = false;
  }

 private:
  std::int32_t previous_ = 0;
  bool changed_ = false;
  int code_ = 0;
};

std::int16_t block_type(const void* block) {
  std::int16_t t;
  std::memcpy(&t, block, sizeof t);
  return t;
}

// A block type below the type that fitted 16 bits when the transfer began:
// its area alone, or the area plus the unit's multiple of kPmcUnitFactor.
void set_block_type(void* block, int type) {
  const std::int16_t t = fitted<std::int16_t>(type);
  std::memcpy(block, &t, sizeof t);
}

// ---- fixed information bytes --------------------------------------------------------

std::uint8_t info_cnc_model = kInfoCncModelByte;
std::uint8_t info_touch_panel = kInfoTouchPanelByte;
std::uint8_t info_software = kInfoSoftwareByte;

}  // namespace

// ---- plain wrappers -------------------------------------------------------------------

int call_cnc_rdspload(int number, void* rec) {
  if (!fits<std::int16_t>(number)) return kCncNumberCode;
  return f_cnc_rdspload(fitted<std::int16_t>(number), rec);
}

int call_pmc_select_pmc_unit(int unit) { return f_pmc_select_pmc_unit(unit); }

int call_pmc_get_current_pmc_unit(std::int32_t* unit) { return f_pmc_get_current_pmc_unit(unit); }

int call_cnc_getfigure(int kind, void* count, void* first, void* second) {
  if (!fits<std::int16_t>(kind)) return kCncNumberCode;
  return f_cnc_getfigure(fitted<std::int16_t>(kind), count, first, second);
}

int call_cnc_acts2(int spindle, void* rec) {
  if (!fits<std::int16_t>(spindle)) return kCncNumberCode;
  return f_cnc_acts2(fitted<std::int16_t>(spindle), rec);
}

int call_cnc_toolnum(int a, int b, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  return f_cnc_toolnum(fitted<std::int16_t>(a), fitted<std::int16_t>(b), rec);
}
int call_cnc_t2info(int a, int b, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  return f_cnc_t2info(fitted<std::int16_t>(a), fitted<std::int16_t>(b), rec);
}
int call_cnc_t1info(int a, int b, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  return f_cnc_t1info(fitted<std::int16_t>(a), fitted<std::int16_t>(b), rec);
}
int call_cnc_rd2radius(int a, int b, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  return f_cnc_rd2radius(fitted<std::int16_t>(a), fitted<std::int16_t>(b), rec);
}
int call_cnc_rd1radius(int a, int b, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  return f_cnc_rd1radius(fitted<std::int16_t>(a), fitted<std::int16_t>(b), rec);
}
int call_cnc_rd2length(int a, int b, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  return f_cnc_rd2length(fitted<std::int16_t>(a), fitted<std::int16_t>(b), rec);
}
int call_cnc_rd1length(int a, int b, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  return f_cnc_rd1length(fitted<std::int16_t>(a), fitted<std::int16_t>(b), rec);
}

int call_cnc_rdcount(int a, void* rec) {
  if (!fits<std::int16_t>(a)) return kCncNumberCode;
  return f_cnc_rdcount(fitted<std::int16_t>(a), rec);
}
int call_cnc_rdlife(int a, void* rec) {
  if (!fits<std::int16_t>(a)) return kCncNumberCode;
  return f_cnc_rdlife(fitted<std::int16_t>(a), rec);
}
int call_cnc_rdntool(int a, void* rec) {
  if (!fits<std::int16_t>(a)) return kCncNumberCode;
  return f_cnc_rdntool(fitted<std::int16_t>(a), rec);
}
int call_cnc_rdgrpid(int a, void* rec) {
  if (!fits<std::int16_t>(a)) return kCncNumberCode;
  return f_cnc_rdgrpid(fitted<std::int16_t>(a), rec);
}
int call_cnc_rdngrp(void* rec) { return f_cnc_rdngrp(rec); }

int call_cnc_wrpmacro(std::int32_t number, std::int32_t value, int decimals) {
  if (!fits<std::int16_t>(decimals)) return kCncNumberCode;
  return f_cnc_wrpmacro(number, value, fitted<std::int16_t>(decimals));
}

int call_cnc_rdpmacror(std::int32_t first, std::int32_t last, int length, void* rec) {
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_rdpmacror(first, last, fitted<std::int16_t>(length), rec);
}

int call_cnc_rdopmsg3(int type, void* count, void* rec) {
  if (!fits<std::int16_t>(type)) return kCncNumberCode;
  return f_cnc_rdopmsg3(fitted<std::int16_t>(type), count, rec);
}

int call_cnc_wrset(int length, const void* rec) {
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_wrset(fitted<std::int16_t>(length), rec);
}

int call_cnc_wrtofs(int number, int type, int length, std::int32_t value) {
  if (!fits<std::int16_t>(number, type)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_wrtofs(fitted<std::int16_t>(number), fitted<std::int16_t>(type),
                      fitted<std::int16_t>(length), value);
}

int call_cnc_loadtorq(int a, int b, int length, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_loadtorq(fitted<std::int16_t>(a), fitted<std::int16_t>(b),
                        fitted<std::int16_t>(length), rec);
}
int call_cnc_diagnoss(int number, int axis, int length, void* rec) {
  if (!fits<std::int16_t>(number, axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_diagnoss(fitted<std::int16_t>(number), fitted<std::int16_t>(axis),
                        fitted<std::int16_t>(length), rec);
}
int call_cnc_rdpitchr(int first, int last, int length, void* rec) {
  if (!fits<std::int16_t>(first, last)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_rdpitchr(fitted<std::int16_t>(first), fitted<std::int16_t>(last),
                        fitted<std::int16_t>(length), rec);
}
int call_cnc_rdset(int number, int axis, int length, void* rec) {
  if (!fits<std::int16_t>(number, axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_rdset(fitted<std::int16_t>(number), fitted<std::int16_t>(axis),
                     fitted<std::int16_t>(length), rec);
}
int call_cnc_rdzofs(int a, int b, int length, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_rdzofs(fitted<std::int16_t>(a), fitted<std::int16_t>(b),
                      fitted<std::int16_t>(length), rec);
}
int call_cnc_rdtofs(int a, int b, int length, void* rec) {
  if (!fits<std::int16_t>(a, b)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_rdtofs(fitted<std::int16_t>(a), fitted<std::int16_t>(b),
                      fitted<std::int16_t>(length), rec);
}

int call_cnc_adcnv(int type, int number, void* rec) {
  if (!fits<std::int16_t>(type, number)) return kCncNumberCode;
  return f_cnc_adcnv(fitted<std::int16_t>(type), fitted<std::int16_t>(number), rec);
}
int call_cnc_accdecdly(int axis, int length, void* rec) {
  if (!fits<std::int16_t>(axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_accdecdly(fitted<std::int16_t>(axis), fitted<std::int16_t>(length), rec);
}
int call_cnc_srvdelay(int axis, int length, void* rec) {
  if (!fits<std::int16_t>(axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_srvdelay(fitted<std::int16_t>(axis), fitted<std::int16_t>(length), rec);
}
int call_cnc_skip(int axis, int length, void* rec) {
  if (!fits<std::int16_t>(axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_skip(fitted<std::int16_t>(axis), fitted<std::int16_t>(length), rec);
}
int call_cnc_distance(int axis, int length, void* rec) {
  if (!fits<std::int16_t>(axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_distance(fitted<std::int16_t>(axis), fitted<std::int16_t>(length), rec);
}
int call_cnc_relative(int axis, int length, void* rec) {
  if (!fits<std::int16_t>(axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_relative(fitted<std::int16_t>(axis), fitted<std::int16_t>(length), rec);
}
int call_cnc_machine(int axis, int length, void* rec) {
  if (!fits<std::int16_t>(axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_machine(fitted<std::int16_t>(axis), fitted<std::int16_t>(length), rec);
}
int call_cnc_absolute(int axis, int length, void* rec) {
  if (!fits<std::int16_t>(axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_absolute(fitted<std::int16_t>(axis), fitted<std::int16_t>(length), rec);
}
int call_cnc_relative2(int axis, int length, void* rec) {
  if (!fits<std::int16_t>(axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_relative(fitted<std::int16_t>(axis), fitted<std::int16_t>(length), rec);
}
int call_cnc_absolute2(int axis, int length, void* rec) {
  if (!fits<std::int16_t>(axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_absolute(fitted<std::int16_t>(axis), fitted<std::int16_t>(length), rec);
}

int call_cnc_wrparam(int length, const void* rec) {
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_wrparam(fitted<std::int16_t>(length), rec);
}

int call_cnc_rdparam(int number, int axis, int length, void* rec) {
  if (!fits<std::int16_t>(number, axis)) return kCncNumberCode;
  if (!fits<std::int16_t>(length)) return kCncLengthCode;
  return f_cnc_rdparam(fitted<std::int16_t>(number), fitted<std::int16_t>(axis),
                       fitted<std::int16_t>(length), rec);
}

// ---- wrappers with more behaviour ----------------------------------------------------

int call_cnc_setpath(int path) {
  if (!fits<std::int16_t>(path)) return kCncNumberCode;
  return f_cnc_setpath(fitted<std::int16_t>(path));
}

int call_cnc_getpath(int* current, int* count) {
  std::int16_t cur = 0;
  std::int16_t max = 0;
  const int rc = f_cnc_getpath(&cur, &max);
  *current = cur;
  *count = max;
  return rc;
}

int call_cnc_rdexecprog(int* length, int* block_number, char* text) {
  // The two cells are the platform's 16-bit words in and out: the caller's
  // values go in as their low 16 bits (the runtime passes its buffer size
  // 6144 and block 0).
  auto len = static_cast<std::uint16_t>(*length);
  auto blk = static_cast<std::int16_t>(*block_number);
  const int rc = f_cnc_rdexecprog(&len, &blk, text);
  *length = len;
  *block_number = blk;
  return rc;
}

int call_pmc_rdpmcrng(int type, int data_type, int first, int last, int length, void* block) {
  // A type code or addresses the platform's 16-bit arguments cannot hold are
  // refused as the PMC refuses an area or address it lacks, before a unit is
  // selected.
  if (!fits<std::int16_t>(type, data_type)) return kPmcTypeCode;
  if (!fits<std::uint16_t>(first, last)) return kPmcAddressCode;
  if (!fits<std::uint16_t>(length)) return kCncLengthCode;
  const int unit = pmc_unit_of(type);
  PmcUnitScope scope(unit);
  if (scope.code() != 0) return scope.code();
  const int area = unit != 0 ? type % kPmcUnitFactor : type;
  const int rc = f_pmc_rdpmcrng(fitted<std::int16_t>(area), fitted<std::int16_t>(data_type),
                                fitted<std::uint16_t>(first), fitted<std::uint16_t>(last),
                                fitted<std::uint16_t>(length), block);
  if (unit != 0) {
    scope.restore();
    // The platform filled the header with the area alone.
    if (rc == 0) set_block_type(block, block_type(block) + unit * kPmcUnitFactor);
  }
  return rc;
}

int call_pmc_wrpmcrng(int length, void* block) {
  if (!fits<std::uint16_t>(length)) return kCncLengthCode;
  const int type = block_type(block);
  const int unit = pmc_unit_of(type);
  PmcUnitScope scope(unit);
  if (scope.code() != 0) return scope.code();
  if (unit != 0) set_block_type(block, type % kPmcUnitFactor);
  const int rc = f_pmc_wrpmcrng(fitted<std::uint16_t>(length), block);
  if (unit != 0) {
    scope.restore();
    set_block_type(block, unit * kPmcUnitFactor + block_type(block));
  }
  return rc;
}

int pmc_block_head(PmcBlockHeader* head, std::int64_t type, int data_type, std::int64_t first,
                   std::int64_t last) {
  if (!fits<std::int16_t>(type, data_type)) return kPmcTypeCode;
  if (!fits<std::uint16_t>(first, last)) return kPmcAddressCode;
  *head = {fitted<std::int16_t>(type), fitted<std::int16_t>(data_type),
           fitted<std::uint16_t>(first), fitted<std::uint16_t>(last)};
  return 0;
}

int call_pmc_rdpmcinfo(int type, PmcInfoList* list) {
  *list = PmcInfoList{};
  if (!fits<std::int16_t>(type)) return kPmcTypeCode;
  const int unit = pmc_unit_of(type);
  PmcUnitScope scope(unit);
  if (scope.code() != 0) return scope.code();
  const int rc =
      f_pmc_rdpmcinfo(fitted<std::int16_t>(unit != 0 ? type % kPmcUnitFactor : type), list);
  scope.restore();
  if (list->count < 0) list->count = 0;
  if (list->count > kPmcInfoRowsMax) list->count = kPmcInfoRowsMax;
  return rc;
}

int rdparam_retry(int number, int axis, int length, void* rec) {
  return cnc_busy_retry([&] { return call_cnc_rdparam(number, axis, length, rec); });
}

int cnc_busy_retry_with(int (*call)(void* context), void* context) {
  const std::uint32_t start = f_clock();
  for (;;) {
    const int rc = call(context);
    if (rc != -1 || f_clock() - start > kRdparamRetryTicks) return rc;
    f_os_wait_tim(0);
  }
}

// ---- CNC parameter records -------------------------------------------------------------

int cnc_param_byte(int number, std::uint8_t* value) {
  std::uint8_t rec[kCncByteRecord] = {};
  const int rc = call_cnc_rdparam(number, 0, sizeof rec, rec);
  if (rc == 0) *value = rec[kCncRecordData];
  return rc;
}

int cnc_param_byte_retry(int number, std::uint8_t* value) {
  std::uint8_t rec[kCncByteRecord] = {};
  const int rc = rdparam_retry(number, 0, sizeof rec, rec);
  if (rc == 0) *value = rec[kCncRecordData];
  return rc;
}

int cnc_param_word(int number, std::int16_t* value) {
  std::uint8_t rec[kCncWordRecord] = {};
  const int rc = call_cnc_rdparam(number, 0, sizeof rec, rec);
  if (rc == 0) {
    *value = le_i16(rec + kCncRecordData);
  }
  return rc;
}

int cnc_param_byte_write(int number, std::uint8_t value) {
  if (!fits<std::int16_t>(number)) return kCncNumberCode;
  std::uint8_t rec[kCncByteRecord] = {};
  // The record's number word, bit for bit.
  le_put_u16(rec, static_cast<std::uint16_t>(fitted<std::int16_t>(number)));
  rec[kCncRecordData] = value;
  return call_cnc_wrparam(sizeof rec, rec);
}

int call_cnc_rdmacror2(std::int32_t number, int /*ignored*/, MacroRecord* rec) {
  std::int32_t count = 1;
  double d = 0.0;
  const int rc = f_cnc_rdmacror2(number, &count, &d);
  if (rc == 0) {
    std::int32_t value = 0;
    std::int16_t decimals = 0;
    macro_double_to_pair(d, &value, &decimals);
    rec->value = value;
    rec->decimals = decimals;
  }
  return rc;
}

int call_cnc_wrmacror2(std::int32_t number, int /*ignored*/, std::int32_t value, int decimals) {
  if (!fits<std::int16_t>(decimals)) return kCncNumberCode;
  std::int32_t count = 1;
  const double d = macro_pair_to_double(value, fitted<std::int16_t>(decimals));
  return f_cnc_wrmacror2(number, &count, &d);
}

int call_cnc_rdmacror2_range(std::int32_t first, int /*ignored*/, int length, void* rec) {
  // A record shorter than its header holds no item.
  const std::int32_t asked = std::max(0, (length - kMacroRangeHeader) / kMacroRangeItem);
  auto* values =
      static_cast<double*>(checked_calloc(static_cast<std::size_t>(asked), sizeof(double)));
  std::int32_t n = asked;
  const int rc = f_cnc_rdmacror2(first, &n, values);
  if (rc == 0) {
    // The platform may report fewer variables than asked, never more.
    n = std::clamp(n, 0, asked);
    auto* bytes = static_cast<std::uint8_t*>(rec);
    for (std::int32_t i = 0; i < n; ++i) {
      std::int32_t value = 0;
      std::int16_t decimals = 0;
      macro_double_to_pair(values[i], &value, &decimals);
      std::uint8_t* item = bytes + kMacroRangeHeader + i * kMacroRangeItem;
      le_put_u32(item, static_cast<std::uint32_t>(value));
      le_put_u16(item + 4, static_cast<std::uint16_t>(decimals));
    }
    if (n > 0) {
      // The record's number words are 16 bits wide: they keep the low 16 bits
      // of the first and last number.
      const std::int64_t last_no = std::int64_t{first} + n - 1;
      le_put_u16(bytes, static_cast<std::uint16_t>(first));
      le_put_u16(bytes + 4, static_cast<std::uint16_t>(last_no));
    }
  }
  f_free(values);
  return rc;
}

void alarm_msg2_to_msg3(const void* msg2, void* msg3) {
  const auto* src = static_cast<const std::uint8_t*>(msg2);
  auto* dst = static_cast<std::uint8_t*>(msg3);
  std::memcpy(dst, src, kAlarmMsgHeader);
  const std::int16_t len = le_i16(src + kAlarmMsgLengthOffset);
  // The older record holds 64 text bytes; a longer length is not believed.
  const int n = std::clamp<int>(len, 0, static_cast<int>(kAlarmMsg2Text));
  std::memcpy(dst + kAlarmMsgHeader, src + kAlarmMsgHeader, static_cast<std::size_t>(n));
}

int call_cnc_rdalmmsg3(int type, std::int16_t* count, void* records) {
  if (!fits<std::int16_t>(type)) return kCncNumberCode;
  if (RdAlmMsg3Fn fn = bind(bound_rdalmmsg3, "f_cnc_rdalmmsg3"); fn != nullptr) {
    const int rc = fn(fitted<std::int16_t>(type), count, records);
    if (rc != kAlarmNoFunction && rc != kAlarmUnsupported) return rc;
  }
  const int asked = std::max<int>(*count, 0);
  // Zero-filled, so that records the platform leaves unwritten copy as zeros.
  auto* block =
      static_cast<std::uint8_t*>(checked_calloc(static_cast<std::size_t>(asked), kAlarmMsg2Size));
  const int rc = f_cnc_rdalmmsg2(fitted<std::int16_t>(type), count, block);
  // Never more records than the caller has room for.
  const auto got = static_cast<std::size_t>(std::clamp<int>(*count, 0, asked));
  auto* out = static_cast<std::uint8_t*>(records);
  for (std::size_t i = 0; i < got; ++i) {
    alarm_msg2_to_msg3(block + i * kAlarmMsg2Size, out + i * kAlarmMsg3Size);
  }
  f_free(block);
  return rc;
}

int call_crt_chgdspsize(int size) {
  // A size past 16 bits is no size of the platform's: 0, as without the call.
  if (!fits<std::int16_t>(size)) return 0;
  ChgDspSizeFn fn = bind(bound_chgdspsize, "f_crt_chgdspsize");
  return fn != nullptr ? fn(fitted<std::int16_t>(size)) : 0;
}

int call_os_getmemstatus(int kind) {
  // A kind past 16 bits is no kind of the platform's: 0, as for another kind.
  if (!fits<std::int16_t>(kind)) return 0;
  GetMemStatusFn fn = bind(bound_getmemstatus, "f_os_getmemstatus");
  return fn != nullptr ? fn(fitted<std::int16_t>(kind)) : 0;
}

void call_layer_unbind() {
  bound_chgdspsize = nullptr;
  bound_getmemstatus = nullptr;
  bound_rdalmmsg3 = nullptr;
}

int call_crt_cncscrn(std::int32_t code) {
  f_crt_isnewscrn();  // drops a pending new-screen report
  f_crt_cncscrn(code);
  const std::uint32_t start = f_clock();
  int result = 0;
  while (f_crt_isnewscrn() == 0) {
    if (f_clock() - start > kCncScreenTimeoutTicks) {
      result = 1;
      break;
    }
    f_os_wait_tim(0);
  }
  f_os_wait_tim(kCncScreenSettleTicks);
  return result;
}

int call_crt_setuserskey(int enable, int group, int mode, const tovi_userskey* def) {
  if (enable != 1) return 0;
  if (!fits<std::int16_t>(group, mode)) return kCncNumberCode;
  return f_crt_setuserskey(fitted<std::int16_t>(group), fitted<std::int16_t>(mode), def);
}

int call_crt_setuserscrn(int enable, int count, std::int32_t* codes) {
  if (enable != 1) return 0;
  if (!fits<std::int16_t>(count)) return kCncNumberCode;
  const int n = codes != nullptr ? std::max(count, 0) : 0;
  auto* copy = static_cast<std::int32_t*>(
      checked_calloc(static_cast<std::size_t>(n) + 1, sizeof(std::int32_t)));
  if (n > 0) std::memcpy(copy, codes, static_cast<std::size_t>(n) * sizeof(std::int32_t));
  const int rc = f_crt_setuserscrn(fitted<std::int16_t>(count), codes);
  // Whatever the platform did to the list, the caller gets it back unchanged.
  if (n > 0) std::memcpy(codes, copy, static_cast<std::size_t>(n) * sizeof(std::int32_t));
  f_free(copy);
  return rc;
}

std::uint8_t* call_get_info_addr(std::int32_t code, int /*ignored*/) {
  switch (code) {
    case kInfoCncModel:
      return &info_cnc_model;
    case kInfoTouchPanel:
      return &info_touch_panel;
    case kInfoSoftware:
      return &info_software;
    default:
      return nullptr;
  }
}

int call_gr_mode_notify(int /*on*/) { return 0; }

int call_user_scrn_state() { return 0; }

int call_archive_open_hook() { return 0; }

void call_layer_reset() {
  call_layer_unbind();
  info_cnc_model = kInfoCncModelByte;
  info_touch_panel = kInfoTouchPanelByte;
  info_software = kInfoSoftwareByte;
}
