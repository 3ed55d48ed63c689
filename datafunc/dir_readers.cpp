// dir_readers.cpp - text readers of the CNC alarm list, the current operator
// message, the executing program and the program directory, and the page
// position of the paged directory.
//
// Each sets text_layout_flags for the multi-line string field that shows its
// text. The directory texts are kept per listing kind and path in
// prgdir_names until clear_prgdir_names (a page move, a program delete, a
// screen change).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/data_field_record.h"
#include "base/heap_containers.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/numbers.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/reader_frame.h"
#include "tovi.h"

namespace {

// ---- shared ----

constexpr int kBadKind = 3;
constexpr int kArgText = 96;

const QvFuncArgs& args_of(void* args) { return *qvfunc_args_or_zero(args); }

QvResult text_result(const char* t) {
  QvResult r;
  r.text = t;
  return r;
}

// The reader frame: interpreter 0 reads in the given path and comes back;
// interpreters 1 and 2 get the code in the script status. A path that
// cannot be selected is the call's failure: code starts as the switch's
// code, and the reader makes no platform call unless code is 0.
class Frame {
 public:
  // The constructor passes task == 0 to the path scope, so the two kinds of interpreter are told
  // apart before the first platform call.
  Frame(std::int32_t path, int task) : scope_(path, task == 0), task_(task) {
    code = scope_.code();
  }
  // A copy would run the destructor's work twice for one call, so copying is ruled out.
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  // Runs on each way out of a reader, early returns included, so the stored code is the value that
  // code holds at that moment. The body runs before scope_ is destroyed.
  ~Frame() {
    if (task_ != 0) qvfunc_store_rc(code);
  }
  // Hands the code to the result word; for interpreter 0 a code that did not
  // get there sets qvfunc_err_flag and shows the box.
  void deliver(std::int32_t type_code, std::int32_t address, const char* name, const char* args) {
    if (qvfunc_result_to_pmc(code, type_code, address, task_) != 0 && code != 0 && task_ == 0) {
      qvfunc_error_box(code, name, args);
    }
  }
int code = 0;

 private:
  const CncPathScope scope_;
  int task_;
};

// ---- rdalminfo ----

constexpr std::size_t kAlarmTextMax = 25600;
// The walk reads the number at byte 0, the type at 4, the axis at 6, the text length at 10 and the
// text from 12; 12 + 256 = 268.
constexpr int kAlarmRecord = 268;
constexpr int kAlarmMaxCount = kAlarmMsgMost;
constexpr int kAlarmTypeAll = 99;
// Like 99 this reads with type -1; the entries of kAlarmExternalType are then dropped one by one
// in the walk.
constexpr int kAlarmTypeNoExternal = 98;
constexpr int kAlarmExternalType = 15;
constexpr int kAxisParam = 1020;
constexpr int kAxisParamLength = 100;
constexpr int kAxes = 96;
constexpr int kPathNameParam = 3141;
constexpr int kPathNameChars = 7;
constexpr std::size_t kAlarmEntryMax = 512;
constexpr int kAlarmMsgMax = 255;
constexpr std::int16_t kLayoutAlarmNumbers = 0x400;
constexpr std::int16_t kLayoutLines = 4;
constexpr int kReadFailed = 10;
constexpr int kReadRefused = 5;
constexpr int kPlatformAttrib = 4;

// Indexed by the alarm type, so positions matter: the empty texts hold the places of 14 and 16 to
// 18, which keeps "EX" at 15 and "PC" at 19.
const char* const kAlarmTypeText[] = {"SW", "PW", "IO", "PS", "OT", "OH", "SV",
                                      "SR", "MC", "SP", "DS", "IE", "BG", "SN",
                                      "",   "EX", "",   "",   "",   "PC"};

const char* alarm_type_text(int type) {
  if (type < 0 || type >= static_cast<int>(std::size(kAlarmTypeText))) return "";
  return kAlarmTypeText[type];
}

// The walk appends to this one buffer, and rdalminfo returns it, so a text lasts until the next
// rdalminfo call.
char alarm_text[kAlarmTextMax + 1];

// Reads one character from each parameter from 3141 on and stops at the first zero or failed read.
// With no character at all the name is made from the number: path 2 gives "PATH02". The line feed
// puts the alarm on the line below the name.
HeapString path_name(int path) {
  char name[kPathNameChars + 1] = {};
  for (int i = 0; i < kPathNameChars; ++i) {
    std::uint8_t v = 0;
    if (cnc_param_byte(kPathNameParam + i, &v) != 0 || v == 0) break;
    name[i] = static_cast<char>(v);
  }
  HeapString out;
  if (name[0] == '\0') {
    char buf[16];
    std::snprintf(buf, sizeof buf, "PATH%02d", path);
    out = buf;
  } else {
    out = name;
  }
  return out + "\n";
}

// Axis letters of parameter 1020; digits where it holds none.
void axis_letters(char* letters) {
  std::uint8_t rec[kAxisParamLength] = {};
  // A failed read does not fail the listing; the substitute characters are used for all axes
  // instead.
  const bool ok = call_cnc_rdparam(kAxisParam, -1, kAxisParamLength, rec) == 0;
  for (int a = 0; a < kAxes; ++a) {
    const std::uint8_t b = rec[kCncRecordData + a];
    letters[a] = ok && b != 0 ? static_cast<char>(b) : static_cast<char>('1' + a);
  }
}

// One piece of the message from *pos of at most width characters, stopping
// at a line feed (consumed) and never inside a double-byte character.
HeapString message_piece(const HeapString& msg, std::size_t* pos, int width) {
  // *pos must not lie past the end of msg, because the subtraction is unsigned. wrapped_alarm
  // keeps to this by moving on only while pos is below the size.
  std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(width), msg.size() - *pos);
  bool line_feed = false;
  const std::size_t lf = msg.find('\n', *pos);
  if (lf != HeapString::npos && lf < *pos + take) {
    take = lf - *pos;
    line_feed = true;
  }
  // Checked only when text remains after the cut. Leaving out the last byte moves the whole
  // double-byte character to the next piece.
  if (!line_feed && take > 0 && *pos + take < msg.size() &&
      mb_cut_inside(msg.c_str() + *pos, static_cast<int>(take)) != 0) {
    --take;
  }
  HeapString out = msg.substr(*pos, take);
  *pos += take + (line_feed ? 1 : 0);
  return out;
}

// The text of one alarm of a wrapped listing.
HeapString wrapped_alarm(const HeapString& head, const char* type_text, const HeapString& msg,
                          int width) {
  // The 4 stands for the four digits of the number. For "SV" the prefix is 6, and with the blank
  // after it the message starts in column 7; a field 40 wide leaves 40 - 6 - 1 = 33 characters for
  // each piece.
  const int prefix = static_cast<int>(std::strlen(type_text)) + 4;
  const int room = width - prefix - 1 > 0 ? width - prefix - 1 : 0;
  std::size_t pos = 0;
  HeapString out = head + message_piece(msg, &pos, room) + "\n";
  while (pos < msg.size()) {
    // A piece that fills the room exactly leaves the line feed after it unread. It is skipped
    // here, as the next piece would otherwise be empty and end the loop.
    if (msg[pos] == '\n') ++pos;
    // A further line adds at most width + 1 bytes, so after this check the entry stays within
    // kAlarmEntryMax.
    if (out.size() + static_cast<std::size_t>(width) >= kAlarmEntryMax) break;
    const HeapString piece = message_piece(msg, &pos, room);
    // A room of 0 gives empty pieces; without this exit the loop would not end.
    if (piece.empty()) break;
    out += HeapString(static_cast<std::size_t>(prefix + 1), ' ') + piece + "\n";
  }
  return out;
}

// Kind 0 lists numbers with axis letters, 1 and 2 list full lines, and 101 and 102 are the same
// two wrapped to the field. Kinds 2 and 102 go through all paths. The walk appends to alarm_text
// and may return with another path selected, so rdalminfo empties the text before it and selects
// the old path after it.
int rdalminfo_walk(std::int32_t kind, std::int32_t type, std::int32_t n, std::int32_t path,
                   int task, int current, int paths) {
  if (kind != 0 && kind != 1 && kind != 2 && kind != 101 && kind != 102) return kBadKind;
  const bool wrapped = kind >= 101;
  // Wrapping needs the width of the current field, so without a field the kind is refused.
  if (wrapped && cur_data_field == nullptr) return kBadKind;
  const int read_type = type == kAlarmTypeAll || type == kAlarmTypeNoExternal ? -1 : type;
  // A count out of range is not an error: one alarm is read. This has to come before the buffer is
  // sized from n.
  if (n < 1 || n > kAlarmMaxCount) n = 1;
  HeapVector<std::uint8_t> records(static_cast<std::size_t>(n) * kAlarmRecord);
  // Path 0 or a number past the last path means the current one.
  int first = path >= 1 && path <= paths ? path : current;
  int last = first;
  if (kind == 2 || kind == 102) {
    first = 1;
    last = paths;
  }
  const int width = current_field_width();
  char letters[kAxes];
  if (kind == 0) axis_letters(letters);
  text_layout_flags = kind == 0 ? kLayoutAlarmNumbers : kLayoutLines;
  int read = 0;
  for (int p = first; p <= last; ++p) {
    // The count n is shared by all paths. With n = 10 and 4 alarms from path 1, path 2 is asked
    // for 6 and its records are stored from the fifth place on.
    const int left = n - read;
    if (left <= 0) break;
    // A path that cannot be selected fails the walk like a refused read:
    // its alarms are never taken from the path that stays current.
    if (task == 0 && call_cnc_setpath(p) != 0) return kReadFailed;
    auto count = static_cast<std::int16_t>(left);
    std::uint8_t* recs = records.data() + static_cast<std::size_t>(read) * kAlarmRecord;
    const int rc = call_cnc_rdalmmsg3(read_type, &count, recs);
    if (rc != 0) return rc == kPlatformAttrib ? kReadRefused : kReadFailed;
    if (count <= 0) continue;
    // The loop below trusts count, so it must not exceed the records there is room for.
    if (count > left) count = static_cast<std::int16_t>(left);
    // Entries are counted before the filter, so with type 98 a dropped external alarm still uses
    // up one of the n.
    read += count;
    // Read while path p is selected. The name goes in front of each alarm of the path, not only
    // the first.
    const HeapString name = kind == 2 || kind == 102 ? path_name(p) : "";
    for (int i = 0; i < count; ++i) {
      const std::uint8_t* r = recs + static_cast<std::size_t>(i) * kAlarmRecord;
      const std::int32_t number = le_i32(r);
      const std::int16_t atype = le_i16(r + 4);
      const std::int16_t axis = le_i16(r + 6);
      if (type == kAlarmTypeNoExternal && atype == kAlarmExternalType) continue;
      // The length from the record is held to 0..255 and the text also ends at a zero byte, so
      // nothing past the record is read.
      const auto len = static_cast<std::size_t>(std::clamp<int>(le_i16(r + 10), 0, kAlarmMsgMax));
      const HeapString msg(reinterpret_cast<const char*>(r + 12),
                            strnlen(reinterpret_cast<const char*>(r + 12), len));
      char head[kArgText];
      HeapString entry;
      if (kind == 0) {
        // An axis of 0 or out of range means no letter. Alarm 506 on an axis named X gives "0506X
        // ", without an axis "0506 ".
        if (axis >= 1 && axis <= kAxes) {
          std::snprintf(head, sizeof head, "%04d%c ", number, letters[axis - 1]);
        } else {
          std::snprintf(head, sizeof head, "%04d ", number);
        }
        entry = head;
      } else {
        std::snprintf(head, sizeof head, "%s%04d ", alarm_type_text(atype), number);
        entry = wrapped ? wrapped_alarm(name + head, alarm_type_text(atype), msg, width)
                        : name + head + msg + "\n";
      }
      const std::size_t used = std::strlen(alarm_text);
      // Only whole entries are stored. The break leaves this path's loop only, so a shorter entry
      // of a later path can still be added.
      if (used + entry.size() > kAlarmTextMax) break;
      std::memcpy(alarm_text + used, entry.c_str(), entry.size() + 1);
    }
  }
  return 0;
}

const char* rdalminfo(std::int32_t kind, std::int32_t type, std::int32_t n,
                      std::int32_t type_code, std::int32_t address, std::int32_t path, int task) {
  // The walk finds the end of the text with strlen, so the text must be empty before it starts.
  alarm_text[0] = '\0';
  int current = 1;
  int paths = 1;
  call_cnc_getpath(&current, &paths);
  const int code = rdalminfo_walk(kind, type, n, path, task, current, paths);
  // Kind 0 has no message texts to convert, and after a bad kind the text is empty.
  if (kind != 0 && code != kBadKind) cnc_msg_to_language(alarm_text);
  if (task == 0) {
    // Done whatever the walk returned, since it can stop on any path.
    call_cnc_setpath(current);
  } else {
    qvfunc_store_rc(code);
  }
  if (qvfunc_result_to_pmc(code, type_code, address, task) == 1 && code != 0 && task == 0) {
    qvfunc_err_flag = 1;
    char args[kArgText];
    std::snprintf(args, sizeof args, "[%d_%d_%d_%d_%ld_%d]", kind, type, n, type_code,
                  static_cast<long>(address), path);
    qvfunc_error_box(code, "rdalminfo", args);
  }
  // Returned after a failure too, with the alarms gathered before it; the other readers here give
  // kQvFailText instead.
  return alarm_text;
}

// ---- rdopmsg ----

constexpr int kOpMsgRecord = 262;
constexpr int kOpMsgTextMax = 255;
constexpr int kOpMsgSelectorBad = 4;
// Has room for a number of up to 6 characters, the blank, 255 text bytes and the ending zero: 263
// of 266 bytes.
char opmsg_result[266];

const char* rdopmsg(std::int32_t selector, std::int32_t type_code, std::int32_t address,
                    std::int32_t path, int task) {
  Frame frame(path, task);
  std::memset(opmsg_result, 0, sizeof opmsg_result);
  if (frame.code != 0) {
    // the path cannot be selected: nothing is read
  } else if (selector != 0) {
    frame.code = kOpMsgSelectorBad;
  } else {
    std::uint8_t rec[kOpMsgRecord] = {};
    // The second value is the size of rec; the two must change together.
    std::int16_t request[2] = {1, kOpMsgRecord};
    frame.code = call_cnc_rdopmsg3(0, request, rec);
    if (frame.code == 0) {
      const std::int16_t number = le_i16(rec);
      // Number -1 means that there is no message: the result is then an empty text with code 0,
      // not a failure.
      int len = number == -1 ? 0 : le_i16(rec + 4);
      if (len < 0) len = 0;
      // Leaves the last byte of text zero, which ends the string.
      if (len > kOpMsgTextMax) len = kOpMsgTextMax;
      char text[kOpMsgTextMax + 1] = {};
      std::memcpy(text, rec + 6, static_cast<std::size_t>(len));
      cnc_msg_to_language(text);
      if (number != -1) {
        // A number at or above the limit is left out and the message text stands alone.
        if (number < opmsg_number_limit) std::snprintf(opmsg_result, 16, "%d ", number);
        const std::size_t used = std::strlen(opmsg_result);
        copy_text(opmsg_result + used, sizeof opmsg_result - used, text);
      }
    }
  }
  char args[kArgText];
  std::snprintf(args, sizeof args, "[%d_%d_%ld_%d]", selector, type_code,
                static_cast<long>(address), path);
  frame.deliver(type_code, address, qvfunc_trace_name("rdopmsg"), args);
  if (frame.code != 0) {
    // Set for each failure of interpreter 0, even when the result word took the code and no box
    // was shown.
    if (task == 0) qvfunc_err_flag = 1;
    return kQvFailText;
  }
  return opmsg_result;
}

// ---- rdexecprog ----

constexpr int kExecTextMax = 6144;
constexpr std::int16_t kLayoutExec = 0x11;
char exec_text[kExecTextMax + 1];

const char* rdexecprog(std::int32_t line, std::int32_t type_code, std::int32_t address,
                       std::int32_t path, int task) {
  Frame frame(path, task);
  text_layout_flags = kLayoutExec;
  std::memset(exec_text, 0, sizeof exec_text);
  int length = kExecTextMax;
  int blocks = 0;
  if (frame.code == 0) frame.code = call_cnc_rdexecprog(&length, &blocks, exec_text);
  // Ends the string even if the call filled the whole buffer.
  exec_text[kExecTextMax] = '\0';
  const char* out = exec_text;
  if (frame.code == 0 && length > 0) {
    for (std::int32_t i = 0; i < line && *out != '\0'; ++i) {
      const char* lf = std::strchr(out, '\n');
      out = lf != nullptr ? lf + 1 : out + std::strlen(out);
    }
  }
  char args[kArgText];
  std::snprintf(args, sizeof args, "[%d_%d_%ld_%d]", line, type_code, static_cast<long>(address),
                path);
  frame.deliver(type_code, address, qvfunc_trace_name("rdprogram"), args);
  if (frame.code != 0) {
    if (task == 0) qvfunc_err_flag = 1;
    return kQvFailText;
  }
  // Points into exec_text, so the next rdexecprog call overwrites it.
  return out;
}

// ---- program directory ----

constexpr int kDirBatch = 40;
constexpr int kDir2Record = 60;
// Both record kinds have the number at 0 and the length at 4; the comment starts at 8 in the
// 60-byte record and at 12 in this one.
constexpr int kDir4Record = 88;
constexpr int kDir2Comment = 8;
constexpr int kDir4Comment = 12;
constexpr int kDirType = 2;
constexpr int kDirEmpty = 3;
constexpr std::int32_t kTopMax = 9999;
// Indexed by the listing kind, so it needs an entry for each kind that dir_kind_ok accepts.
constexpr std::int16_t kLayoutDir[] = {0xA0, 0x84, 0xC0};

// Indexed by the path number itself, so element 0 is unused, while prgdir_names takes path - 1. A
// value of 0 means not set yet; rdprgdir2 makes it 1.
std::int32_t prgdir_top[kPrgDirNames + 1];
// The position of the page last read, to which rdprgdir2 goes back when a move ends on an empty
// page.
std::int32_t prgdir_shown_top[kPrgDirNames + 1];

bool dir_kind_ok(std::int32_t kind) { return kind >= 0 && kind < kPrgDirPaths; }
bool dir_path_ok(int path) { return path >= 1 && path <= kPrgDirNames; }

// One directory entry of the listing kind (first: no separator before it).
HeapString dir_entry(std::int32_t kind, const std::uint8_t* rec, int comment_at, bool first) {
  // Bit 0 selects eight digits instead of four: program 12 becomes O00000012 instead of O0012.
  const bool wide = (prog_no_width & 1) != 0;
  const long number = le_i32(rec);
  const long length = le_i32(rec + 4);
  char comment[kDir4Record] = {};
  // Sized for the shorter record, so it never reads past a 60-byte one; the longer record is
  // copied again below. Both copies leave a zero byte at the end.
  std::memcpy(comment, rec + comment_at, static_cast<std::size_t>(kDir2Record - comment_at - 1));
  if (comment_at == kDir4Comment) {
    std::memcpy(comment, rec + comment_at, static_cast<std::size_t>(kDir4Record - comment_at - 1));
  }
  char buf[kDir4Record + 48];
  // Kind 0 puts the numbers on one line with blanks between them; kinds 1 and 2 start a new line
  // for each program, and 2 adds the length.
  if (kind == 0) {
    std::snprintf(buf, sizeof buf, wide ? "%sO%08ld" : "%sO%04ld", first ? "" : " ", number);
  } else if (kind == 1) {
    std::snprintf(buf, sizeof buf, wide ? "%sO%08ld %s" : "%sO%04ld %s", first ? "" : "\n",
                  number, comment);
  } else {
    std::snprintf(buf, sizeof buf, wide ? "%sO%08ld %s %ld" : "%sO%04ld %s %ld",
                  first ? "" : "\n", number, comment, length);
  }
  return buf;
}

// Keeps the text in the cache of (kind, path) and returns the copy; an
// empty text is not kept.
const char* cache_text(std::int32_t kind, int path, const HeapString& text) {
  if (text.empty()) return "";
  char*& slot = prgdir_names[kind][path - 1];
  // Texts returned earlier for this kind and path become invalid here.
  if (slot != nullptr) f_free(slot);
  slot = static_cast<char*>(heap_calloc(text.size() + 1, 1));
  // The slot is now null, so the next call reads the directory again.
  if (slot == nullptr) return "";
  std::memcpy(slot, text.c_str(), text.size());
  return slot;
}

int current_path() {
  int current = 1;
  int count = 1;
  call_cnc_getpath(&current, &count);
  return current;
}

// The walk of rdprgdir: *first moves on with the batches. The first batch
// is asked even when last lies before first (the CNC answers a count below
// 1 with its code); a count past the 16-bit field is refused unasked.
int prgdir_walk(std::int32_t kind, std::int32_t* first, std::int32_t last, HeapString* text) {
  HeapVector<std::uint8_t> recs(static_cast<std::size_t>(kDirBatch) * kDir2Record);
  do {
    // Counted in 64 bits, as last - first + 1 can exceed 32. For 1 to 50 the first batch asks for
    // 40; if that ends at O0045, the next asks for 50 - 46 + 1 = 5.
    const std::int64_t want = static_cast<std::int64_t>(last) - *first + 1;
    std::int16_t asked = kDirBatch;
    if (want < kDirBatch && !checked_narrow(want, &asked)) return kCncNumberCode;
    std::int32_t top = *first;
    std::int16_t num = asked;
    const int rc = f_cnc_rdprogdir2(kDirType, &top, &num, recs.data());
    // An empty answer is the normal end of the list, and the text so far is kept.
    if (rc == kDirEmpty) return 0;
    if (rc != 0) return rc;
    if (num > asked) num = asked;
    std::int32_t number = *first;
    for (int i = 0; i < num; ++i) {
      const std::uint8_t* r = recs.data() + static_cast<std::size_t>(i) * kDir2Record;
      number = le_i32(r);
      // Relies on the numbers coming in rising order: the first one past last ends the listing.
      if (number > last) return 0;
      const HeapString e = dir_entry(kind, r, kDir2Comment, text->empty());
      // Only whole entries are added and the text stays below kExecTextMax, which also keeps this
      // unsigned subtraction from wrapping. A list cut here still returns 0.
      if (e.size() >= static_cast<std::size_t>(kExecTextMax) - text->size()) return 0;
      *text += e;
    }
    // A batch shorter than asked was the last one. The INT32_MAX test keeps number + 1 from
    // overflowing.
    if (num < asked || number == INT32_MAX) return 0;
    *first = number + 1;
  } while (*first <= last);
  return 0;
}

const char* rdprgdir(std::int32_t kind, std::int32_t first, std::int32_t last,
                     std::int32_t type_code, std::int32_t address, std::int32_t path, int task) {
  Frame frame(path, task);
  // Asked after the frame has switched, so c is the path really read, also when path is 0.
  const int c = current_path();
  HeapString text;
  std::int32_t reached = first;
  if (frame.code != 0) {
    // the path cannot be selected: nothing is read
  } else if (!dir_kind_ok(kind) || !dir_path_ok(c)) {
    frame.code = kBadKind;
  } else {
    text_layout_flags = kLayoutDir[kind];
    // The key is kind and path only: while a text is kept, first and last have no effect, and
    // rdprgdir2 uses the same slots. This return comes before deliver, so the result word is not
    // written.
    if (const char* kept = prgdir_names[kind][c - 1]; kept != nullptr) return kept;
    frame.code = prgdir_walk(kind, &reached, last, &text);
  }
  char args[kArgText];
  // Shows reached, the start of the batch that failed, rather than the first that was passed in.
  std::snprintf(args, sizeof args, "[%d_%ld_%ld_%d_%ld_%d]", kind, static_cast<long>(reached),
                static_cast<long>(last), type_code, static_cast<long>(address), path);
  frame.deliver(type_code, address, qvfunc_trace_name("rdprgdir"), args);
  if (frame.code != 0) {
    if (task == 0) qvfunc_err_flag = 1;
    return kQvFailText;
  }
  return cache_text(kind, c, text);
}

// The walk of rdprgdir2 from position *b, n entries.
int prgdir2_walk(std::int32_t kind, std::int32_t* b, std::int32_t n, HeapString* text) {
  HeapVector<std::uint8_t> recs(static_cast<std::size_t>(kDirBatch) * kDir4Record);
  // For n = 100 the batches are 40, 40 and 20. With n of 0 or less nothing is read and the text
  // stays empty.
  while (n > 0) {
    const auto asked = static_cast<std::int16_t>(n < kDirBatch ? n : kDirBatch);
    std::int32_t top = *b;
    std::int16_t num = asked;
    const int rc = f_cnc_rdprogdir4(kDirType, &top, &num, recs.data());
    if (rc == kDirEmpty) return 0;
    if (rc != 0) return rc;
    if (num > asked) num = asked;
    for (int i = 0; i < num; ++i) {
      const std::uint8_t* r = recs.data() + static_cast<std::size_t>(i) * kDir4Record;
      const HeapString e = dir_entry(kind, r, kDir4Comment, text->empty());
      if (e.size() >= static_cast<std::size_t>(kExecTextMax) - text->size()) return 0;
      *text += e;
    }
    if (num < asked) return 0;
    // *b is a position in the list, so it moves by the number of entries and not to the last
    // program number + 1 as in prgdir_walk.
    n -= num;
    *b += num;
  }
  return 0;
}

const char* rdprgdir2(std::int32_t kind, std::int32_t n, std::int32_t type_code,
                      std::int32_t address, std::int32_t path, int task) {
  // Uses the path scope without Frame, so this function makes no qvfunc_store_rc call for
  // interpreters 1 and 2.
  const CncPathScope scope(path);
  const int c = current_path();
  HeapString text;
  std::int32_t b = 0;
  int code = scope.code();
  if (code != 0) {
    // the path cannot be selected: nothing is read
  } else if (!dir_kind_ok(kind) || !dir_path_ok(c)) {
    code = kBadKind;
  } else {
    text_layout_flags = kLayoutDir[kind];
    if (const char* kept = prgdir_names[kind][c - 1]; kept != nullptr) return kept;
    if (prgdir_top[c] < 1) prgdir_top[c] = 1;
    if (prgdir_shown_top[c] < 1) prgdir_shown_top[c] = 1;
    // Runs at most twice. If the page shown starts at 21 and a move to 41 finds no programs, the
    // top goes back to 21 and that page is read again; the two tops are then equal and the loop
    // ends.
    for (;;) {
      b = prgdir_top[c];
      text.clear();
      code = prgdir2_walk(kind, &b, n, &text);
      if (code != 0 || !text.empty() || prgdir_top[c] == prgdir_shown_top[c]) break;
      prgdir_top[c] = prgdir_shown_top[c];
    }
    prgdir_shown_top[c] = prgdir_top[c];
  }
  if (qvfunc_result_to_pmc(code, type_code, address, task) == 1 && code != 0 && task == 0) {
    char args[kArgText];
    std::snprintf(args, sizeof args, "[%d_%ld_%ld_%d_%ld_%d", kind, static_cast<long>(b),
                  static_cast<long>(n), type_code, static_cast<long>(address), path);
    qvfunc_error_box(code, qvfunc_trace_name("rdprgdir"), args);
  }
  const char* out = kQvFailText;
  if (code != 0) {
    qvfunc_err_flag = 1;
  } else {
    out = cache_text(kind, c, text);
  }
  return out;
}

}  // namespace

// ---- rows ----

QvResult qv_rdalminfo(void* args, int task) {
  const QvFuncArgs& a = args_of(args);
  return text_result(rdalminfo(a.arg[0], a.arg[1], a.arg[2], a.arg[3], a.arg[4], a.arg[5], task));
}

QvResult qv_rdopmsg(void* args, int task) {
  const QvFuncArgs& a = args_of(args);
  return text_result(rdopmsg(a.arg[0], a.arg[1], a.arg[2], a.arg[3], task));
}

QvResult qv_rdexecprog(void* args, int task) {
  const QvFuncArgs& a = args_of(args);
  return text_result(rdexecprog(a.arg[0], a.arg[1], a.arg[2], a.arg[3], task));
}

QvResult qv_rdprgdir(void* args, int task) {
  const QvFuncArgs& a = args_of(args);
  return text_result(rdprgdir(a.arg[0], a.arg[1], a.arg[2], a.arg[3], a.arg[4], a.arg[5], task));
}

QvResult qv_rdprgdir2(void* args, int task) {
  const QvFuncArgs& a = args_of(args);
  return text_result(rdprgdir2(a.arg[0], a.arg[1], a.arg[2], a.arg[3], a.arg[4], task));
}

QvResult qv_setrdprgtop(void* args, int task) {
  const QvFuncArgs& a = args_of(args);
  QvResult r;
  // Only interpreter 0 moves the page; for the others the call does nothing.
  if (task != 0) return r;
  const int path = a.arg[1] != 0 ? a.arg[1] : current_path();
  if (!dir_path_ok(path)) return r;
  const std::int32_t step = a.arg[0];
  // Added in 64 bits so that a large step reaches the limits below instead of overflowing. From
  // 21, a step of -40 gives -19, which becomes 1.
  std::int64_t top = static_cast<std::int64_t>(prgdir_top[path]) + step;
  if (step > 0 && top > kTopMax) top = kTopMax;
  if (step < 0 && top < 1) top = 1;
  prgdir_top[path] = static_cast<std::int32_t>(top);
  // The kept texts belong to the old page. prgdir_shown_top is left alone, as rdprgdir2 needs it
  // to find its way back.
  clear_prgdir_names();
  return r;
}

// Zero tops count as not set. The kept directory texts are not freed here; that is the work of
// clear_prgdir_names.
void dir_readers_reset() {
  alarm_text[0] = '\0';
  opmsg_result[0] = '\0';
  exec_text[0] = '\0';
  for (std::int32_t& top : prgdir_top) top = 0;
  for (std::int32_t& top : prgdir_shown_top) top = 0;
}
