// cnc_readers.cpp - the CNC status and position readers and their rows.
#include "datafunc/cnc_readers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/error_box.h"
#include "base/helpers.h"
#include "base/numbers.h"
#include "datafunc/call_text.h"
#include "datafunc/cnc_qvfunc.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/reader_frame.h"
#include "tovi.h"

namespace {

// ---- the frame ------------------------------------------------------------------------

// One reader call: interpreter 0 switches to the path for the call and back
// afterwards; interpreters 1 and 2 get the return code in the script status.
// A path that cannot be selected is the call's failure: path_code() gives
// its code and the reader makes no platform call.
class ReaderCall {
 public:
  ReaderCall(std::int32_t path, int task) : scope_(path, task == 0), task_(task) {}
  ReaderCall(const ReaderCall&) = delete;
  ReaderCall& operator=(const ReaderCall&) = delete;
  // Runs on whichever return a reader takes, so the script status gets the last code noted, or 0
  // when none was. The body runs before scope_ is destroyed, so the code is stored while the path
  // scope still stands.
  ~ReaderCall() {
    if (task_ != 0) qvfunc_store_rc(rc_);
  }
  // 0, or the code of the failed path switch.
  [[nodiscard]] int path_code() const { return scope_.code(); }
  // The platform call when the path is selected, else the switch's code.
  template <typename Call>
  [[nodiscard]] int run(Call&& call) const {
    // On a failed switch the callable is not invoked, so the caller's zeroed record stays zeroed
    // and the switch's code travels on like a platform code. The cast brings 16-bit return codes
    // to the same int.
    return scope_.code() != 0 ? scope_.code() : static_cast<int>(call());
  }
  // Notes the return code and, for interpreter 0, shows the failure trace
  // of a nonzero one (call: the call in bracket form).
  void result(int rc, const char* call, bool show_busy = false) {
    rc_ = rc;
    if (rc != 0 && task_ == 0) qvfunc_fail_box(call, rc, show_busy);
  }
  // For readers that decide themselves whether and how a failure is shown: it only replaces the
  // noted code and opens no box.
  void set_rc(int rc) { rc_ = rc; }
  int task() const { return task_; }

 private:
  // Declared first, so it is constructed before and destroyed after the other members.
  const CncPathScope scope_;
  int task_;
  int rc_ = 0;
};

// Includes the terminator. Five arguments at full 32-bit width would make a loadtorq line of up to
// 69 characters, which is cut to 63.
constexpr int kCallSize = 64;

// The call in bracket form ("distance[2]").
template <typename... Args>
const char* call_text(char (&out)[kCallSize], const char* format, Args... args) {
  // out is a reference to the array, so sizeof gives 64 and not the size of a pointer; snprintf
  // cuts a longer text and still terminates it.
  std::snprintf(out, sizeof out, format, args...);
  return out;
}

// The rows use the returned record without a null check, so it has to point at a readable record
// even when the call gave no arguments.
const QvFuncArgs* args_of(const void* args) { return qvfunc_args_or_zero(args); }

QvResult long_result(std::int64_t v) {
  QvResult r;
  r.value = v;
  return r;
}

QvResult text_result(const char* t) {
  QvResult r;
  r.text = t;
  return r;
}

// The path of the rows without table arguments: element 0, or path 1 when
// the call gave no argument record.
std::int32_t path_or_first(const void* args) {
  return args != nullptr ? static_cast<const QvFuncArgs*>(args)->arg[0] : 1;
}

// ---- records --------------------------------------------------------------------------

constexpr int kStatusRecord = 18;
// Item n is the 16-bit word at byte 4 + 2 * n, so item 5 lies at bytes 14 and 15, inside the
// 18-byte record.
constexpr int kStatusFirstWord = 4;
// The datum offset of 4 plus one 32-bit value, that is, room for a single axis.
constexpr int kPositionRecord = 8;
constexpr int kPositionAllAxes = 388;  // 4 + 96 axes of 4 bytes
// Shared by the position, load, conversion, run and program number records: their value starts
// after four leading bytes.
constexpr int kDatumAt = 4;
constexpr int kLoadRecord = 6;
constexpr int kAdcnvRecord = 6;
constexpr int kRunRecord = 8;
// Two 32-bit numbers, at bytes 4 and 8; the selector of cnc_rdprgnum picks between them.
constexpr int kPrgnumRecord = 12;
constexpr int kSysinfoRecord = 18;
constexpr int kModalRecord = 12;

// ---- rdncstats --------------------------------------------------------------------------

struct StateText {
  std::int16_t code;
  const char* text;
};
// Pairs a table with its length, so tables of different lengths can sit in one array indexed by
// item.
struct StateTable {
  const StateText* rows;
  int count;
};

// Rows are found by their code, not by their position, so a new state may be added anywhere in its
// table.
constexpr StateText kModeTexts[] = {{0, "MDI"},  {1, "MEM"},  {2, "****"}, {3, "EDIT"},
                                    {4, "HND"},  {5, "JOG"},  {6, "TJOG"}, {7, "THND"},
                                    {8, "INC"},  {9, "REF"},  {10, "RMT"}, {11, "TEST"}};
constexpr StateText kRunTexts[] = {{0, "****"}, {1, "STOP"}, {2, "HOLD"}, {3, "STRT"}, {4, "MSTR"}};
constexpr StateText kMotionTexts[] = {{0, "***"}, {1, "MTN"}, {2, "DWL"}};
constexpr StateText kFinishTexts[] = {{0, "***"}, {1, "FIN"}};
constexpr StateText kEmergencyTexts[] = {
    {0, "*******"}, {1, "--EMG--"}, {2, "-RESET-"}, {3, "-WAIT -"}};
constexpr StateText kAlarmTexts[] = {{0, "***"}, {1, "ALM"}, {2, "BAT"}, {3, "FAN"}, {4, "PSW"},
                                     {5, "FSB"}, {6, "INS"}, {7, "ENC"}, {8, "PMC"}};

template <std::size_t N>
constexpr StateTable table_of(const StateText (&rows)[N]) {
  return {rows, static_cast<int>(N)};
}

// The order is a contract: the item number picks both the table here and the word in the status
// record. Moving a table would decode a word with another word's texts.
constexpr StateTable kStateTables[kNcstatsItems] = {
    table_of(kModeTexts),   table_of(kRunTexts),       table_of(kMotionTexts),
    table_of(kFinishTexts), table_of(kEmergencyTexts), table_of(kAlarmTexts)};
constexpr int kFirstSwappedItem = 4;  // emergency and alarm show a state other than 0 swapped
// Stands for a state code missing from its table and also for a status read that failed.
constexpr char kUnknownState[] = "...";

// item indexes kStateTables unchecked, so the caller must have tested its range. A mode word of
// 12, for example, matches no row and gives "...".
const char* state_text(int item, std::int16_t word) {
  const StateTable& t = kStateTables[item];
  for (int i = 0; i < t.count; ++i) {
    if (t.rows[i].code == word) return t.rows[i].text;
  }
  return kUnknownState;
}

// ---- rdmodal ----------------------------------------------------------------------------

// Command types by index - 100.
constexpr std::int16_t kCommandTypes[] = {1,  3,  99, 5,  7,  11, 12, 18, 19, 17,
                                          15, 16, 0,  2,  8,  9,  10, 13, 14, 20,
                                          21, 22, 23, 24, 25, 26, 27, 28, 29, 0};
// 30 entries, so indexes 100 to 129 are looked up and 130 to 199 fall back to kNoCommandType.
constexpr int kCommandTableSize = sizeof kCommandTypes / sizeof kCommandTypes[0];
constexpr std::int16_t kNoCommandType = 99;
// Leaves one byte of the result buffer for the terminator.
constexpr int kModalTextMax = kModalTextSize - 1;
constexpr std::uint16_t kGcodeFlagged = 0x80;
constexpr std::uint16_t kCommandPoint = 0x10;
constexpr std::uint16_t kCommandNegative = 0x20;
// This is the top bit of the 16-bit flag word, which is why the word is cast to unsigned before it
// is tested.
constexpr std::uint16_t kCommandFlagged = 0x8000;

// A text of at most kModalTextMax characters built piece by piece.
class ModalText {
 public:
  // out must hold kModalTextSize bytes. Terminating it at once makes it a valid empty text even if
  // nothing is added.
  explicit ModalText(char* out) : out_(out) { out_[0] = '\0'; }
  void add(char c) {
    // Characters past the limit are dropped without notice. The terminator moves along with each
    // character, so the buffer is a complete string after any add.
    if (n_ < kModalTextMax) {
      out_[n_++] = c;
      out_[n_] = '\0';
    }
  }
  void add(const char* s, std::size_t count) {
    // Stops at count or at a NUL, whichever comes first, so a fixed-width record field without a
    // terminator can be passed.
    for (std::size_t i = 0; i < count && s[i] != '\0'; ++i) add(s[i]);
  }
  void add(const char* s) { add(s, std::strlen(s)); }
  int length() const { return n_; }

 private:
  char* out_;
  int n_ = 0;
};

// The commanded value of a record: the address letter, a minus sign, the
// digits with the decimal point the flag and the decimal places ask for.
void command_text(const unsigned char* rec, char* out) {
  const char letter = static_cast<char>(rec[0]);
  const auto flag = static_cast<std::uint16_t>(le_i16(rec + 2));
  // Held in 64 bits so that the magnitude of the lowest 32-bit value, 2147483648, can be formed.
  const std::int64_t value = le_i32(rec + 4);
  const std::int32_t places = le_i32(rec + 8);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(std::llabs(value)));
  const auto count = static_cast<std::int64_t>(std::strlen(digits));
  ModalText t(out);
  t.add(letter);
  // The sign comes from the flag alone; the digits are the magnitude, whatever the sign of the
  // stored value.
  if ((flag & kCommandNegative) != 0) t.add('-');
  if ((flag & kCommandPoint) == 0) {
    t.add(digits);
  } else if (places >= 0) {
    // Number of digits before the point. 12345 with 3 places gives 2, hence "12.345"; with 0
    // places all digits come first and the text ends in the point, "12345.".
    const std::int64_t whole = count - places;
    if (whole > 0) {
      t.add(digits, static_cast<std::size_t>(whole));
      t.add('.');
      t.add(digits + whole);
    } else {
      // Fewer digits than places, or just as many: zeros fill the gap. 5 with 3 places has whole =
      // -2, so two zeros follow "0." and the text is "0.005".
      t.add("0.");
      // The places come from the record and may be huge; the length test ends the loop once the
      // text is full.
      for (std::int64_t i = 0; i < -whole && t.length() < kModalTextMax; ++i) t.add('0');
      t.add(digits);
    }
  } else {
    // Negative places append zeros before the point: 12 with -2 places becomes "1200.". The count
    // is negated in 64 bits because the lowest 32-bit value has no positive 32-bit counterpart.
    t.add(digits);
    for (std::int64_t i = 0; i < -static_cast<std::int64_t>(places) && t.length() < kModalTextMax;
         ++i) {
      t.add('0');
    }
    t.add('.');
  }
}

// ---- loadtorq ---------------------------------------------------------------------------

constexpr int kLoadDecimalsMax = 3;

// Turns a raw datum into a fixed-point integer with the given number of decimals, so 500 with one
// decimal stands for 50.0. The sign of the datum is lost.
std::int32_t load_value(std::int32_t kind, std::int16_t datum, std::int32_t scale,
                        std::int32_t decimals) {
  // A count outside 0 to 3 becomes 3, for negative counts too.
  if (decimals < 0 || decimals > kLoadDecimalsMax) decimals = kLoadDecimalsMax;
  // Taken as a double, so -32768 has a magnitude and the products below cannot overflow an
  // integer.
  const double v = std::abs(static_cast<double>(datum));
  const double unit = std::pow(10.0, decimals);
  switch (kind) {
    case 0:
      // 3641 is half the divisor, so trunc rounds to nearest. Datum 3641 with scale 100 and 1
      // decimal: (3641000 + 3641) / 7282 = 500.5, giving 500.
      return clamp_to_i32(std::trunc((unit * v * scale + 3641.0) / 7282.0));
    case 1:
      // Same rounding with a fixed factor of 100; scale is not used. Datum 8192 with 1 decimal:
      // (8192000 + 8192) / 16384 = 500.5, giving 500.
      return clamp_to_i32(std::trunc((unit * v * 100.0 + 8192.0) / 16384.0));
    default:
      // Any other kind returns the plain magnitude; scale and decimals have no effect.
      return static_cast<std::int32_t>(v);
  }
}

// ---- positions --------------------------------------------------------------------------

using PositionRead = int (*)(int axis, int length, void* rec);

std::int32_t position(PositionRead read, const char* name, std::int32_t axis, std::int32_t path,
                      int task) {
  ReaderCall call(path, task);
  unsigned char rec[kPositionRecord] = {};
  // The length passed must match the size of rec, since the platform call writes into it.
  const int rc = call.run([&] { return read(axis, kPositionRecord, rec); });
  char line[kCallSize];
  call.result(rc, call_text(line, "%s[%d]", name, static_cast<int>(axis)));
  return rc == 0 ? le_i32(rec + kDatumAt) : kQvFail32;
}

// Operation modes in which the distance to go is shown: MDI, memory,
// incremental feed, remote.
bool distance_shown(std::int16_t mode) { return mode == 0 || mode == 1 || mode == 8 || mode == 10; }

// ---- single values ----------------------------------------------------------------------

using RunRead = std::int16_t (*)(void* rec);

// Common body of the readers whose only argument is the path; call_line is therefore a constant
// text.
std::int32_t run_value(RunRead read, const char* call_line, std::int32_t path, int task) {
  ReaderCall call(path, task);
  unsigned char rec[kRunRecord] = {};
  const int rc = call.run([&] { return read(rec); });
  call.result(rc, call_line);
  return rc == 0 ? le_i32(rec + kDatumAt) : kQvFail32;
}

// ---- sysinfo ----------------------------------------------------------------------------

struct SysinfoItem {
  int at;
  int width;
};
// Byte offset and width of each item; the last one ends at byte 18, the record size.
constexpr SysinfoItem kSysinfoItems[] = {{4, 2}, {6, 2}, {8, 4}, {12, 4}, {16, 2}};
constexpr int kSysinfoItemCount = sizeof kSysinfoItems / sizeof kSysinfoItems[0];
// The widest item, 4 characters, plus the terminator.
constexpr int kSysinfoTextMax = 5;

// The text cnc_rdncstats returns, kept until its next call.
char ncstats_result[kNcstatsTextSize];

// The text cnc_rdmodal returns, kept until its next call.
char modal_result[kModalTextSize];

// The texts cnc_sysinfo returns, one an item, each kept until the item's next call.
char sysinfo_results[kSysinfoItemCount][kSysinfoTextMax];

}  // namespace

// ---- bodies -----------------------------------------------------------------------------

const char* cnc_rdncstats(std::int32_t item, std::int32_t path, int task) {
  auto& text = ncstats_result;
  ReaderCall call(path, task);
  unsigned char rec[kStatusRecord] = {};
  // The status is read before the item is checked; for a bad item, code 3 then replaces whatever
  // the read returned.
  int rc = call.run([&] { return f_cnc_statinfo(rec); });
  if (item < 0 || item >= kNcstatsItems) {
    rc = 3;
    call.set_rc(rc);
    if (task == 0) {
      char args[kCallSize];
      qvfunc_error_box(rc, qvfunc_trace_name("rdncstats"),
                       call_text(args, "[%d_%d]", static_cast<int>(item), static_cast<int>(path)));
    }
    return kQvFailText;
  }
  // set_rc and not result: a failed read opens no box here and shows up as "..." in the field.
  call.set_rc(rc);
  if (rc != 0) {
    copy_text(text, sizeof text, kUnknownState);
    return text;
  }
  const std::int16_t word = le_i16(rec + kStatusFirstWord + 2 * item);
  copy_text(text, sizeof text, state_text(item, word));
  // Set only for a nonzero emergency or alarm word; in the other cases the flags are left as they
  // were.
  if (item >= kFirstSwappedItem && word != 0) text_layout_flags = kLayoutSwapColours;
  return text;
}

// Maps index to a platform type, reads one record, hands the code to qvfunc_result_to_pmc and then
// builds the text. Indexes 0-99 and 300-399 are read as G codes, 100-299 as commands.
const char* cnc_rdmodal(std::int32_t index, std::int32_t block, std::int32_t flagged_only,
                        std::int32_t type_code, std::int32_t address, std::int32_t path,
                        int task) {
  auto& text = modal_result;
  ReaderCall call(path, task);
  bool gcode = false;
  std::int32_t type = 0;
  std::int32_t platform_block = block;
  int rc = 0;
  if (index >= 0 && index <= 99) {
    gcode = true;
    type = index;
  } else if (index >= 300 && index <= 399) {
    gcode = true;
    // 300 to 399 become types 100 to 199, so index 305 reads type 105.
    type = index - 200;
  } else if (index >= 100 && index <= 199) {
    // Index 107 takes entry 7 and gives type 18; index 135 is past the table and gives 99.
    type = index - 100 < kCommandTableSize ? kCommandTypes[index - 100] : kNoCommandType;
  } else if (index >= 200 && index <= 299) {
    type = index;
  } else {
    rc = 3;
  }
  unsigned char rec[kModalRecord] = {};
  if (block != 0 && block != 1) {
    // Tested first, so a bad block yields 4 even if the index was bad as well.
    rc = 4;
  } else if (rc == 0 && call.path_code() != 0) {
    rc = call.path_code();
  } else if (rc == 0) {
    // Callers count blocks from 0, the platform call gets 1 or 2. If no call is made, the failure
    // trace keeps the caller's own number.
    platform_block = block + 1;
    // Asks for one record, which is all that rec can hold.
    std::int16_t count = 1;
    rc = gcode ? f_cnc_rdgcode(static_cast<std::int16_t>(type),
                               static_cast<std::int16_t>(platform_block), &count, rec)
               : f_cnc_rdcommand(static_cast<std::int16_t>(type),
                                 static_cast<std::int16_t>(platform_block), &count, rec);
  }
  call.set_rc(rc);
  // Done for success and failure alike, before any return; its answer also decides below whether a
  // box may open.
  const int delivered = qvfunc_result_to_pmc(rc, type_code, address, task);
  // Reached by an index outside 0 to 399 and equally by a platform code 3. Both show a dash,
  // without a box or the error flag.
  if (rc == 3) {
    copy_text(text, sizeof text, "-");
    text_layout_flags = kLayoutDashes;
    return text;
  }
  // Code -1 raises the error flag for whichever interpreter called; the other failures below raise
  // it for interpreter 0 only.
  if (rc == -1) {
    qvfunc_err_flag = 1;
    return kQvFailText;
  }
  if (rc != 0) {
    if (delivered == 1 && task == 0) {
      char args[kCallSize];
      qvfunc_error_box(rc, qvfunc_trace_name("rdmodal"),
                       call_text(args, "[%d_%d_%d_%ld_%d]", static_cast<int>(type),
                                 static_cast<int>(platform_block), static_cast<int>(type_code),
                                 static_cast<long>(address), static_cast<int>(path)));
    }
    if (task == 0) qvfunc_err_flag = 1;
    return kQvFailText;
  }
  // If only flagged records are wanted and this one is not flagged, the text stays empty.
  std::memset(text, 0, sizeof text);
  // Only the low byte counts: 257 asks for flagged records, 256 does not.
  const bool only_flagged = (flagged_only & 0xFF) == 1;
  const auto flag = static_cast<std::uint16_t>(le_i16(rec + 2));
  if (gcode) {
    if (!only_flagged || (flag & kGcodeFlagged) != 0) {
      // The G code text takes the 8 bytes from offset 4 and may fill them without a NUL, hence the
      // count.
      ModalText(text).add(reinterpret_cast<const char*>(rec + 4), kModalRecord - 4);
    }
  } else if (!only_flagged || (flag & kCommandFlagged) != 0) {
    command_text(rec, text);
  }
  return text;
}

std::int32_t cnc_loadtorq(std::int32_t kind, std::int32_t axis, std::int32_t scale,
                          std::int32_t decimals, std::int32_t path, int task) {
  ReaderCall call(path, task);
  unsigned char rec[kLoadRecord] = {};
  const int rc = call.run([&] { return call_cnc_loadtorq(kind, axis, kLoadRecord, rec); });
  char line[kCallSize];
  call.result(rc,
              call_text(line, "loadtorq[%d_%d_%d_%d_%d]", static_cast<int>(kind),
                        static_cast<int>(axis), static_cast<int>(scale),
                        static_cast<int>(decimals), static_cast<int>(path)),
              true);
  // scale and decimals are applied here, not by the platform call. A failure gives kQvFail16 for
  // any kind.
  return rc == 0 ? load_value(kind, le_i16(rec + kDatumAt), scale, decimals) : kQvFail16;
}

std::int32_t cnc_adcnv(std::int32_t type, std::int32_t number, std::int32_t path, int task) {
  ReaderCall call(path, task);
  unsigned char rec[kAdcnvRecord] = {};
  const int rc = call.run([&] { return call_cnc_adcnv(type, number, rec); });
  char line[kCallSize];
  call.result(rc, call_text(line, "adcnv[%d_%d]", static_cast<int>(type), static_cast<int>(number)));
  return rc == 0 ? le_i16(rec + kDatumAt) : kQvFail16;
}

std::int32_t cnc_alarm(std::int32_t path, int task) {
  ReaderCall call(path, task);
  // The call fills a plain integer, not a record, so no bytes are decoded.
  std::int32_t word = 0;
  const int rc = call.run([&] { return f_cnc_alarm2(&word); });
  call.result(rc, "alarm[]");
  return rc == 0 ? word : kQvFail32;
}

std::int32_t cnc_distance(std::int32_t axis, std::int32_t path, int task) {
  // Interpreters 1 and 2 get the raw distance: no mode check, no change to the field's no-value
  // flag, and the path argument is not used. The buffer has room for all axes.
  if (task != 0) {
    ReaderCall call(0, task);
    unsigned char rec[kPositionAllAxes] = {};
    const int rc = call_cnc_distance(axis, kPositionAllAxes, rec);
    call.set_rc(rc);
    return rc == 0 ? le_i32(rec + kDatumAt) : 0;
  }
  ReaderCall call(path, task);
  // The field shows no value unless the mode moves by program or increment;
  // a field hidden by the screen data stays hidden either way.
  set_field_no_value(1);
  if (call.path_code() != 0) {
    char line[kCallSize];
    call.result(call.path_code(), call_text(line, "distance[%d]", static_cast<int>(axis)));
    return 0;
  }
  unsigned char status[kStatusRecord] = {};
  // A failed status read counts like an unsuitable mode: 0 is returned without a box, and the
  // no-value flag set above stays set.
  if (f_cnc_statinfo(status) != 0 || !distance_shown(le_i16(status + kStatusFirstWord))) {
    return 0;
  }
  // Must come after the mode check, so the early returns above leave the flag set.
  set_field_no_value(0);
  unsigned char rec[kPositionRecord] = {};
  const int rc = call_cnc_distance(axis, kPositionRecord, rec);
  char line[kCallSize];
  call.result(rc, call_text(line, "distance[%d]", static_cast<int>(axis)));
  // Failures yield 0 here, unlike the other position readers, which return kQvFail32.
  return rc == 0 ? le_i32(rec + kDatumAt) : 0;
}

std::int32_t cnc_relative(std::int32_t axis, std::int32_t path, int task) {
  return position(call_cnc_relative, "relative", axis, path, task);
}
std::int32_t cnc_machine(std::int32_t axis, std::int32_t path, int task) {
  return position(call_cnc_machine, "machine", axis, path, task);
}
std::int32_t cnc_absolute(std::int32_t axis, std::int32_t path, int task) {
  return position(call_cnc_absolute, "absolute", axis, path, task);
}

std::int32_t cnc_acts(std::int32_t path, int task) {
  return run_value(f_cnc_acts, "acts[]", path, task);
}
std::int32_t cnc_actf(std::int32_t path, int task) {
  return run_value(f_cnc_actf, "actf[]", path, task);
}
std::int32_t cnc_rdseqnum(std::int32_t path, int task) {
  return run_value(f_cnc_rdseqnum, "rdseqnum[]", path, task);
}

std::int32_t cnc_rdprgnum(std::int32_t selector, std::int32_t path, int task) {
  ReaderCall call(path, task);
  unsigned char rec[kPrgnumRecord] = {};
  const int rc = call.run([&] { return f_cnc_rdprgnum(rec); });
  char line[kCallSize];
  call_text(line, "rdprgnum[%d]", static_cast<int>(selector));
  call.result(rc, line);
  if (rc != 0) return kQvFail32;
  // Selector 0 reads the number at byte 4, selector 1 the one at byte 8.
  if (selector == 0 || selector == 1) return le_i32(rec + kDatumAt + 4 * selector);
  // The read itself worked, so the box carries code 0. Interpreters 1 and 2 can tell a bad
  // selector only by the value kQvFail32, as their script status is 0.
  if (task == 0) qvfunc_fail_box(line, 0);
  return kQvFail32;
}

const char* cnc_sysinfo(std::int32_t item, std::int32_t path, int task) {
  auto& texts = sysinfo_results;
  ReaderCall call(path, task);
  unsigned char rec[kSysinfoRecord] = {};
  const int rc = call.run([&] { return f_cnc_sysinfo(rec); });
  char line[kCallSize];
  call_text(line, "sysinfo[%d]", static_cast<int>(item));
  call.result(rc, line);
  if (rc != 0) return kQvFailText;
  // Checked after the read, so a platform failure is reported ahead of a bad item; it also guards
  // both array accesses below.
  if (item < 0 || item >= kSysinfoItemCount) {
    if (task == 0) qvfunc_fail_box(line, 0);
    return kQvFailText;
  }
  const SysinfoItem& it = kSysinfoItems[item];
  // The fields are fixed-width characters without a terminator, so it is added at the item's
  // width: item 1 copies bytes 6 and 7 and ends at index 2.
  std::memcpy(texts[item], rec + it.at, static_cast<std::size_t>(it.width));
  texts[item][it.width] = '\0';
  return texts[item];
}

// ---- rows -------------------------------------------------------------------------------

QvResult qv_cnc_rdncstats(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return text_result(cnc_rdncstats(a->arg[0], a->arg[1], task));
}

// The six table arguments are passed by position; their order must match the parameters of
// cnc_rdmodal.
QvResult qv_cnc_rdmodal(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return text_result(
      cnc_rdmodal(a->arg[0], a->arg[1], a->arg[2], a->arg[3], a->arg[4], a->arg[5], task));
}

QvResult qv_cnc_loadtorq(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return long_result(cnc_loadtorq(a->arg[0], a->arg[1], a->arg[2], a->arg[3], a->arg[4], task));
}

QvResult qv_cnc_adcnv(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return long_result(cnc_adcnv(a->arg[0], a->arg[1], a->arg[2], task));
}

QvResult qv_cnc_alarm(void* args, int task) { return long_result(cnc_alarm(path_or_first(args), task)); }

QvResult qv_cnc_distance(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return long_result(cnc_distance(a->arg[0], a->arg[1], task));
}

QvResult qv_cnc_relative(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return long_result(cnc_relative(a->arg[0], a->arg[1], task));
}

QvResult qv_cnc_machine(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return long_result(cnc_machine(a->arg[0], a->arg[1], task));
}

QvResult qv_cnc_absolute(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return long_result(cnc_absolute(a->arg[0], a->arg[1], task));
}

QvResult qv_cnc_acts(void* args, int task) { return long_result(cnc_acts(path_or_first(args), task)); }
QvResult qv_cnc_actf(void* args, int task) { return long_result(cnc_actf(path_or_first(args), task)); }
QvResult qv_cnc_rdseqnum(void* args, int task) {
  return long_result(cnc_rdseqnum(path_or_first(args), task));
}

QvResult qv_cnc_rdprgnum(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return long_result(cnc_rdprgnum(a->arg[0], a->arg[1], task));
}

QvResult qv_cnc_sysinfo(void* args, int task) {
  const QvFuncArgs* a = args_of(args);
  return text_result(cnc_sysinfo(a->arg[0], a->arg[1], task));
}

// Empties the kept texts in place: pointers handed out earlier stay valid and read as empty
// strings. The layout and error flags are not touched.
void cnc_readers_reset() {
  ncstats_result[0] = '\0';
  modal_result[0] = '\0';
  // Each row of the array decays to a pointer to its own storage, so this writes the kept text and
  // not a copy.
  for (char* text : sysinfo_results) text[0] = '\0';
}
