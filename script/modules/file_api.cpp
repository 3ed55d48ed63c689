// file_api.cpp - the script module WrpFileApi: drives, files and folders of
// the memory cards, low-level descriptors and finding files by pattern.
// Most results are [ret, errno]; errno is the error number of the calling
// interpreter's task read right after the call, 0 when the call succeeded.
#include "script/modules/file_api.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "base/task_env.h"
#include "script/modules/module_util.h"
#include "script/runners.h"
#include "tovi.h"

// One search pattern for each of the three interpreters. The first byte doubles as the flag for a
// running search: while it is 0, dos_findnext does not call the platform and answers -1.
// dos_findfirst fills the buffer, and file_api_reset empties it.
char findFileNameTask1[kFindFileNameSize];
char findFileNameTask2[kFindFileNameSize];
char findFileNameTask3[kFindFileNameSize];

namespace {

using wrp::array_of;
using wrp::fix;

// The find methods give this fixed number for a nonzero result and do not read the task's error
// number.
constexpr std::int32_t kNoEntry = 2;           // ENOENT
// Like kInvalid, this is reported for arguments refused before the platform is called, when there
// is no fresh error number to read.
constexpr std::int32_t kRefusedDescriptor = 8;  // a negative descriptor
constexpr std::int32_t kInvalid = 22;          // EINVAL
// The record ends with the name: it starts at byte 34 and takes 14 bytes, 34 + 14 = 48. Code that
// changes one of these sizes must keep found() inside the record.
constexpr std::size_t kFindRecord = 48;
constexpr std::size_t kFindName = 14;
constexpr mrb_int kTmpNameBuffer = 63;  // far more than TOVI_L_TMPNAM

// Each interpreter's search: its pattern and the find record the platform
// continues from.
std::array<std::array<unsigned char, kFindRecord>, 3> find_records{};

// The buffer numbers do not follow the interpreter index: index 0 uses Task1, index 1 uses Task3
// and the rest use Task2. Code that looks at these buffers from outside must keep to the same
// mapping.
char* search_path(mrb_state* mrb) {
  switch (script_state_index(mrb)) {
    case 0:
      return findFileNameTask1;
    case 1:
      return findFileNameTask3;
    default:
      return findFileNameTask2;
  }
}

// The index goes straight into an array of three, so script_state_index must give 0, 1 or 2 here.
// search_path has a default case, this function has none.
unsigned char* find_record(mrb_state* mrb) {
  return find_records[static_cast<std::size_t>(script_state_index(mrb))].data();
}

// [attribute, time, date, size, name] of a find record.
mrb_value found(mrb_state* mrb, const unsigned char* rec) {
  // The 32-bit fields start at byte 22, which is not a multiple of four, so they are read through
  // le_i32 and not through a struct pointer. The attribute is sign-extended: a byte of 0x80 comes
  // out as -128.
  return array_of(mrb, {fix(static_cast<std::int8_t>(rec[21])), fix(le_i32(rec + 22)),
                        fix(le_i32(rec + 26)), fix(le_i32(rec + 30)),
                        wrp::text_value(mrb, reinterpret_cast<const char*>(rec + 34), kFindName)});
}

// The error number the platform stored for the task of the calling
// interpreter.
std::int32_t error_number(mrb_state* mrb) { return get_script_errno(script_state_index(mrb)); }

// [ret, errno or 0] of a call that failed when `failed`.
mrb_value pair(mrb_state* mrb, mrb_func_t method, std::int32_t ret, bool failed) {
  // Read before wrp::record, so that nothing comes between the platform call and its error number.
  // The caller decides what counts as failure: the mount methods take any nonzero result, the file
  // methods only -1.
  const std::int32_t error = failed ? error_number(mrb) : 0;
  wrp::record(mrb, method, ret);
  return array_of(mrb, {fix(ret), fix(error)});
}

// The format must ask for exactly one String. A text with a NUL byte inside raises ArgumentError
// before the caller reaches the platform. The pointer belongs to an mruby string, so callers use
// it at once and do not free it.
const char* text_arg(mrb_state* mrb, const char* format) {
  mrb_value text = mrb_nil_value();
  mrb_get_args(mrb, format, &text);
  return mrb_string_value_cstr(mrb, &text);
}

// Starts a new search and drops the interpreter's earlier one. The arguments are converted first,
// so an exception over a bad argument leaves the earlier search as it was.
mrb_value dos_findfirst(mrb_state* mrb, mrb_value) {
  mrb_value pattern = mrb_nil_value();
  mrb_int attribute = 0;
  mrb_get_args(mrb, "Si", &pattern, &attribute);
  const char* text = mrb_string_value_cstr(mrb, &pattern);
  char* path = search_path(mrb);
  unsigned char* rec = find_record(mrb);
  std::memset(path, 0, kFindFileNameSize);
  // Copies at most kFindFileNameSize - 1 bytes into the zeroed buffer, so the pattern stays
  // NUL-terminated even when a longer text is cut.
  std::memcpy(path, text, strnlen(text, kFindFileNameSize - 1));
  std::memset(rec, 0, kFindRecord);
  const int ret = f__dos_findfirst(path, static_cast<unsigned>(attribute),
                                   reinterpret_cast<tovi_find*>(rec));
  wrp::record(mrb, dos_findfirst, ret);
  // Built before the record is cleared below, so the entry shows what the platform left in the
  // record even when the call failed.
  const mrb_value entry = found(mrb, rec);
  if (ret != 0) {
    // Emptying the pattern ends the search: a following dos_findnext gets -1 without a platform
    // call, and cannot continue from a failed record.
    std::memset(path, 0, kFindFileNameSize);
    std::memset(rec, 0, kFindRecord);
  }
  return array_of(mrb, {fix(ret), fix(ret == 0 ? 0 : kNoEntry), entry});
}

// Continues the interpreter's search from its find record.
mrb_value dos_findnext(mrb_state* mrb, mrb_value) {
  unsigned char* rec = find_record(mrb);
  int ret = -1;
  // A nonzero result from the platform does not clear the pattern here, so a further call asks the
  // platform again. Only a failed dos_findfirst or file_api_reset ends the search.
  if (search_path(mrb)[0] != '\0') {
    ret = f__dos_findnext(reinterpret_cast<tovi_find*>(rec));
  } else {
    std::memset(rec, 0, kFindRecord);  // no search: nothing found
  }
  wrp::record(mrb, dos_findnext, ret);
  return array_of(mrb, {fix(ret), fix(ret == 0 ? 0 : kNoEntry), found(mrb, rec)});
}

// Serves both _dos_findfirst32 and _dos_findnext32. It reads no arguments and records nothing; the
// answer is fixed at [0, 1, entry], the entry being eight zeros and an empty text.
mrb_value dos_find32(mrb_state* mrb, mrb_value) {
  mrb_value zeros[9];
  for (int i = 0; i < 8; ++i) zeros[i] = fix(0);
  zeros[8] = wrp::empty_string(mrb);
  return array_of(mrb, {fix(0), fix(1), mrb_ary_new_from_values(mrb, 9, zeros)});
}

// The same kind of fixed answer for findfirstfile and findnextfile, but with 0 as the second value
// and six zeros before the empty text.
mrb_value find_file(mrb_state* mrb, mrb_value) {
  mrb_value zeros[7];
  for (int i = 0; i < 6; ++i) zeros[i] = fix(0);
  zeros[6] = wrp::empty_string(mrb);
  return array_of(mrb, {fix(0), fix(0), mrb_ary_new_from_values(mrb, 7, zeros)});
}

mrb_value aux_file_mount(mrb_state* mrb, mrb_value) {
  // Only the first character of the text reaches the platform: "A:" passes 'A', and an empty text
  // passes the terminating NUL.
  const std::int16_t ret = f_aux_file_mount(text_arg(mrb, "S")[0]);
  return pair(mrb, aux_file_mount, ret, ret != 0);
}

mrb_value aux_file_unmount(mrb_state* mrb, mrb_value) {
  const std::int16_t ret = f_aux_file_unmount(text_arg(mrb, "S")[0]);
  return pair(mrb, aux_file_unmount, ret, ret != 0);
}

mrb_value aux_file_memcinfo(mrb_state* mrb, mrb_value) {
  std::uint32_t info = 0;
  const std::int16_t ret = f_aux_file_memcinfo(&info);
  wrp::record(mrb, aux_file_memcinfo, ret);
  // The second element is the information word, not an error number. It goes back as a signed
  // 32-bit value, so a word with its top bit set appears negative.
  return array_of(mrb, {fix(ret), fix(static_cast<std::int32_t>(info))});
}

mrb_value file_remove(mrb_state* mrb, mrb_value) {
  const int ret = f_remove(text_arg(mrb, "S"));
  return pair(mrb, file_remove, ret, ret == -1);
}

mrb_value file_rename(mrb_state* mrb, mrb_value) {
  mrb_value from = mrb_nil_value();
  mrb_value to = mrb_nil_value();
  mrb_get_args(mrb, "SS", &from, &to);
  const char* old_path = mrb_string_value_cstr(mrb, &from);
  // Both names are converted before f_rename runs, so a bad second name raises while nothing has
  // been renamed yet.
  const int ret = f_rename(old_path, mrb_string_value_cstr(mrb, &to));
  return pair(mrb, file_rename, ret, ret == -1);
}

mrb_value file_tmpnam(mrb_state* mrb, mrb_value) {
  const wrp::Block buffer = wrp::api_block(mrb, kTmpNameBuffer);
  char* name = reinterpret_cast<char*>(buffer.get());
  f_tmpnam(name);
  // The return value of f_tmpnam is not used; an empty name is the sign of failure.
  const bool made = name[0] != '\0';
  const std::int32_t ret = made ? 0 : -1;
  const std::int32_t error = made ? 0 : error_number(mrb);
  wrp::record(mrb, file_tmpnam, ret);
  return array_of(mrb, {fix(ret), fix(error), wrp::text_value(mrb, name, kTmpNameBuffer)});
}

mrb_value dos_getdiskfree(mrb_state* mrb, mrb_value) {
  mrb_int drive = 0;
  mrb_get_args(mrb, "i", &drive);
  // Zeroed first, so a failed call that fills nothing in gives four zeros.
  tovi_diskfree df{};
  const std::int32_t ret = static_cast<std::int32_t>(f__dos_getdiskfree(static_cast<unsigned>(drive), &df));
  const std::int32_t error = ret != 0 ? error_number(mrb) : 0;
  wrp::record(mrb, dos_getdiskfree, ret);
  return array_of(mrb, {fix(ret), fix(error),
                        array_of(mrb, {fix(static_cast<std::int32_t>(df.total_clusters)),
                                       fix(static_cast<std::int32_t>(df.avail_clusters)),
                                       fix(static_cast<std::int32_t>(df.sectors_per_cluster)),
                                       fix(static_cast<std::int32_t>(df.bytes_per_sector))})});
}

// Gives a fixed answer without reading its arguments: two zeros, then three pairs of zeros.
mrb_value getdiskfree(mrb_state* mrb, mrb_value) {
  return array_of(mrb, {fix(0), fix(0), array_of(mrb, {fix(0), fix(0)}),
                        array_of(mrb, {fix(0), fix(0)}), array_of(mrb, {fix(0), fix(0)})});
}

mrb_value file_mkdir(mrb_state* mrb, mrb_value) {
  const int ret = f_mkdir(text_arg(mrb, "S"));
  return pair(mrb, file_mkdir, ret, ret == -1);
}

mrb_value file_rmdir(mrb_state* mrb, mrb_value) {
  const int ret = f_rmdir(text_arg(mrb, "S"));
  return pair(mrb, file_rmdir, ret, ret == -1);
}

// [descriptor or position, errno when it is -1] of open, creat, lseek and
// tell: only a result of -1 is recorded, a position is no failure.
mrb_value descriptor_result(mrb_state* mrb, mrb_func_t method, std::int32_t fd) {
  const std::int32_t error = fd == -1 ? error_number(mrb) : 0;
  // A success leaves the record untouched: descriptor 5 gives [5, 0] with nothing recorded, where
  // pair() would record the 5.
  if (fd == -1) wrp::record(mrb, method, fd);
  return array_of(mrb, {fix(fd), fix(error)});
}

mrb_value file_open(mrb_state* mrb, mrb_value) {
  mrb_value path = mrb_nil_value();
  mrb_int flags = 0;
  mrb_int mode = 0;
  mrb_get_args(mrb, "Sii", &path, &flags, &mode);
  const int fd = f_open(mrb_string_value_cstr(mrb, &path), static_cast<int>(flags), static_cast<int>(mode));
  return descriptor_result(mrb, file_open, fd);
}

mrb_value file_creat(mrb_state* mrb, mrb_value) {
  mrb_value path = mrb_nil_value();
  mrb_int mode = 0;
  mrb_get_args(mrb, "Si", &path, &mode);
  const int fd = f_creat(mrb_string_value_cstr(mrb, &path), static_cast<int>(mode));
  return descriptor_result(mrb, file_creat, fd);
}

mrb_value file_close(mrb_state* mrb, mrb_value) {
  mrb_int fd = 0;
  mrb_get_args(mrb, "i", &fd);
  // Refused without a platform call. The task's error number would belong to some earlier call, so
  // a fixed one is returned.
  if (fd < 0) {
    wrp::record(mrb, file_close, -1);
    return array_of(mrb, {fix(-1), fix(kRefusedDescriptor)});
  }
  const int ret = f_close(static_cast<int>(fd));
  return pair(mrb, file_close, ret, ret == -1);
}

// Gives [status, errno, text, bytes read]. The status is only 0 or -1, so the byte count travels
// as the last element: when f_read returns 4 the result starts with 0 and ends with 4.
mrb_value file_read(mrb_state* mrb, mrb_value) {
  mrb_int fd = 0;
  mrb_int count = 0;
  mrb_get_args(mrb, "ii", &fd, &count);
  if (fd < 0) {
    wrp::record(mrb, file_read, -1);
    return array_of(mrb, {fix(-1), fix(kRefusedDescriptor), wrp::empty_string(mrb), fix(0)});
  }
  // A negative count would turn into a huge one in the cast to unsigned below. The descriptor is
  // checked first, so when both are negative the error is 8, not 22.
  if (count < 0) {
    wrp::record(mrb, file_read, -1);
    return array_of(mrb, {fix(-1), fix(kInvalid), wrp::empty_string(mrb), fix(0)});
  }
  // The sum is done in 64 bits, so a count of 2147483647 does not wrap when 1 is added. The extra
  // byte also keeps the size above zero for a count of 0.
  const wrp::Block buffer = wrp::api_block(mrb, std::int64_t{count} + 1);
  const int got = f_read(static_cast<int>(fd), buffer.get(), static_cast<unsigned>(count));
  const bool failed = got == -1;
  const std::int32_t error = failed ? error_number(mrb) : 0;
  wrp::record(mrb, file_read, failed ? -1 : 0);
  return array_of(mrb, {fix(failed ? -1 : 0), fix(error),
                        wrp::text_value(mrb, reinterpret_cast<const char*>(buffer.get()),
                                        static_cast<std::size_t>(count)),
                        fix(failed ? 0 : got)});
}

// Writes count bytes of the text, never more than the text holds.
mrb_value file_write(mrb_state* mrb, mrb_value) {
  mrb_int fd = 0;
  mrb_value text = mrb_nil_value();
  mrb_int count = 0;
  mrb_get_args(mrb, "iSi", &fd, &text, &count);
  if (fd < 0) {
    wrp::record(mrb, file_write, -1);
    return array_of(mrb, {fix(-1), fix(kRefusedDescriptor), fix(0)});
  }
  const mrb_int length = RSTRING_LEN(text);
  // With a text of 4 bytes, a count of 10 becomes 4 and a count of -3 becomes 0. A zero-length
  // write still goes to the platform, which can then report a bad descriptor.
  const unsigned n = static_cast<unsigned>(std::clamp<mrb_int>(count, 0, length));
  // Passes the text by pointer and length, so NUL bytes inside it are written too, unlike in the
  // path arguments.
  const int put = f_write(static_cast<int>(fd), RSTRING_PTR(text), n);
  const bool failed = put == -1;
  const std::int32_t error = failed ? error_number(mrb) : 0;
  wrp::record(mrb, file_write, failed ? -1 : 0);
  return array_of(mrb, {fix(failed ? -1 : 0), fix(error), fix(failed ? 0 : put)});
}

mrb_value file_lseek(mrb_state* mrb, mrb_value) {
  mrb_int fd = 0;
  mrb_int offset = 0;
  mrb_int origin = 0;
  mrb_get_args(mrb, "iii", &fd, &offset, &origin);
  // Only the descriptor is checked here; offset and origin go to the platform as given.
  if (fd < 0) {
    wrp::record(mrb, file_lseek, -1);
    return array_of(mrb, {fix(-1), fix(kRefusedDescriptor)});
  }
  const long pos = f_lseek(static_cast<int>(fd), offset, static_cast<int>(origin));
  return descriptor_result(mrb, file_lseek, static_cast<std::int32_t>(pos));
}

mrb_value file_tell(mrb_state* mrb, mrb_value) {
  mrb_int fd = 0;
  mrb_get_args(mrb, "i", &fd);
  if (fd < 0) {
    wrp::record(mrb, file_tell, -1);
    return array_of(mrb, {fix(-1), fix(kRefusedDescriptor)});
  }
  const long pos = f_tell(static_cast<int>(fd));
  return descriptor_result(mrb, file_tell, static_cast<std::int32_t>(pos));
}

// MRB_ARGS_ANY leaves the argument check to mrb_get_args inside each method, so the fixed-answer
// methods that never call it accept any arguments.
constexpr ScriptMethodRow kRows[] = {
    {"_dos_findfirst", dos_findfirst, MRB_ARGS_ANY()},
    {"_dos_findnext", dos_findnext, MRB_ARGS_NONE()},
    {"_dos_findfirst32", dos_find32, MRB_ARGS_ANY()},
    {"_dos_findnext32", dos_find32, MRB_ARGS_ANY()},
    {"aux_file_mount", aux_file_mount, MRB_ARGS_ANY()},
    {"aux_file_unmount", aux_file_unmount, MRB_ARGS_ANY()},
    {"aux_file_memcinfo", aux_file_memcinfo, MRB_ARGS_NONE()},
    {"aux_file_usbinfo", wrp::zero_pair_stub, MRB_ARGS_NONE()},
    {"findfirstfile", find_file, MRB_ARGS_ANY()},
    {"findnextfile", find_file, MRB_ARGS_ANY()},
    {"findclose", wrp::pair_stub, MRB_ARGS_ANY()},
    {"remove", file_remove, MRB_ARGS_ANY()},
    {"rename", file_rename, MRB_ARGS_ANY()},
    {"tmpnam", file_tmpnam, MRB_ARGS_NONE()},
    {"_dos_getdiskfree", dos_getdiskfree, MRB_ARGS_ANY()},
    {"getdiskfree", getdiskfree, MRB_ARGS_ANY()},
    {"mkdir", file_mkdir, MRB_ARGS_ANY()},
    {"rmdir", file_rmdir, MRB_ARGS_ANY()},
    {"open", file_open, MRB_ARGS_ANY()},
    {"creat", file_creat, MRB_ARGS_ANY()},
    {"close", file_close, MRB_ARGS_ANY()},
    {"read", file_read, MRB_ARGS_ANY()},
    {"write", file_write, MRB_ARGS_ANY()},
    {"lseek", file_lseek, MRB_ARGS_ANY()},
    {"tell", file_tell, MRB_ARGS_ANY()},
};
// Adding or removing a row stops the build until this count is changed too.
static_assert(std::size(kRows) == 25);

// Rows are keyed by function, not by script name, so names that share a function share its number:
// dos_find32 stands here twice with 388 and find_file twice with 445.
constexpr ScriptApiNumberRow kNumbers[] = {
    {wrp::zero_pair_stub, 242}, {aux_file_mount, 384},  {aux_file_unmount, 385},
    {aux_file_memcinfo, 386},   {dos_find32, 388},      {dos_find32, 388},
    {wrp::pair_stub, 414},      {file_remove, 431},     {file_rename, 432},
    {file_tmpnam, 433},         {dos_findfirst, 443},   {dos_findnext, 444},
    {find_file, 445},           {find_file, 445},       {dos_getdiskfree, 448},
    {getdiskfree, 449},         {file_close, 456},      {file_creat, 457},
    {file_lseek, 458},          {file_mkdir, 459},      {file_open, 460},
    {file_read, 461},           {file_rmdir, 462},      {file_tell, 463},
    {file_write, 464},
};

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const wrp::ModuleTable& wrp_file_api_table() {
  static const wrp::ModuleTable table{"WrpFileApi", kRows, kNumbers};
  return table;
}

// Ends the searches of all three interpreters at once. Clearing the first byte of each pattern is
// enough, because dos_findnext tests only that byte and dos_findfirst zeroes the whole buffer
// before use.
void file_api_reset() {
  for (char* name : {findFileNameTask1, findFileNameTask2, findFileNameTask3}) name[0] = '\0';
  find_records = {};
}
