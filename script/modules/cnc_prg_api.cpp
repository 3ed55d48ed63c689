// cnc_prg_api.cpp - the script module WrpCncPrgApi: program folders and
// their entries, line-wise program reading, writing and deleting, the active
// program pointer, sequence-number search, verification, download and upload
// in three steps, the executing program's name, MDI program text and
// pointer.

#include <algorithm>
#include <array>
#include <iterator>

#include "base/helpers.h"
#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

// Script handlers that unpack mruby arguments, check that numbers fit the platform's field widths,
// call an f_cnc_ function, record its 16-bit code under the handler's own function pointer and
// return that code, alone or at the head of an array. Templates cover the plain forwards, while
// handlers with output buffers turn fixed-layout records into nested arrays. Folder listings share
// one paging loop driven by a Listing description. No state is kept here between calls, so the
// start, transfer and end order of verification, download and upload is up to the script. Two
// constant tables at the end tie the handlers to method names and to API numbers.
constexpr std::size_t kPathText = 243;
// Doubles as an offset: in a folder listing request the path takes bytes 0 to 211 and the 16-bit
// entry number follows at byte 212.
constexpr std::size_t kFolderPath = 212;
constexpr std::size_t kActPtBuffer = 244;
constexpr mrb_int kCurDirBuffer = 212;
constexpr mrb_int kExeNameBuffer = 256;
constexpr mrb_int kPollBuffer = 256;
// Given back without a platform call, when no buffer could be had or a listing count is out of
// range.
constexpr std::int16_t kRefused = 2;
// In a folder listing this code counts as a normal end once at least one batch has arrived; on the
// first batch it is passed on as a failure.
constexpr std::int16_t kPastTheEnd = 3;
// At the largest count a listing takes up to 6 platform calls for subfolders (5 x 24 + 8) and up
// to 19 for full entries (18 x 7 + 2).
constexpr std::int32_t kMaxListed = 128;
// A 4-byte head and 16 names of 12 bytes: 4 + 16 x 12 = 196. Change it together with kDrives and
// kDriveName.
constexpr std::size_t kDriveList = 196;
constexpr int kDrives = 16;
constexpr std::size_t kDriveName = 12;
// The 36-byte name and a 32-bit number behind it: 36 + 4 = 40.
constexpr std::size_t kExeRecord = 40;
constexpr std::size_t kExeName = 36;

// A path argument in a zero-filled 243-byte buffer, cut to 242 characters.
struct PathText {
  std::array<char, kPathText> text{};
  PathText(mrb_state* mrb, mrb_value s) { copy_text(text.data(), text.size(), mrb_string_value_cstr(mrb, &s)); }
  const char* get() const { return text.data(); }
};

// Takes the value by reference because mruby may replace it with a zero-terminated copy. The
// pointer is valid only while that String lives, and a String with a zero byte inside raises an
// exception, so control does not return to the handler.
const char* cstr(mrb_state* mrb, mrb_value& s) { return mrb_string_value_cstr(mrb, &s); }

// A count that goes to the platform with a String: at most the String's
// length (and never negative).
std::int32_t held_to(mrb_value s, mrb_int count) {
  // For a 5-byte String, a count of 9 becomes 5 and a count of -1 becomes 0. Clamping comes before
  // the cast, so a huge script number cannot wrap to a small or negative one.
  return static_cast<std::int32_t>(std::clamp<mrb_int>(count, 0, RSTRING_LEN(s)));
}

// Forwards of one String argument: ret.
template <std::int16_t (*Call)(const char*)>
mrb_value forward_text(mrb_state* mrb, mrb_func_t self_fn) {
  // The String goes to the platform at its full length, unlike paths that pass through PathText.
  // self_fn must be the handler that was called, since the result is recorded under it.
  mrb_value s = mrb_nil_value();
  mrb_get_args(mrb, "S", &s);
  const std::int16_t ret = Call(cstr(mrb, s));
  wrp::record(mrb, self_fn, ret);
  return fix(ret);
}

mrb_value cnc_pdf_slctmain(mrb_state* mrb, mrb_value) {
  mrb_value s = mrb_nil_value();
  mrb_get_args(mrb, "S", &s);
  const PathText path(mrb, s);
  const std::int16_t ret = f_cnc_pdf_slctmain(path.get());
  wrp::record(mrb, cnc_pdf_slctmain, ret);
  return fix(ret);
}

mrb_value cnc_pdf_rdmain(mrb_state* mrb, mrb_value) {
  std::array<char, kPathText> text{};
  const std::int16_t ret = f_cnc_pdf_rdmain(text.data());
  // A failed call may leave part of a path behind; ending the text at its first byte makes the
  // script see an empty String beside the code.
  if (ret != 0) text[0] = '\0';
  wrp::record(mrb, cnc_pdf_rdmain, ret);
  return array_of(mrb, {fix(ret), wrp::text_value(mrb, text.data(), text.size())});
}

// The platform gets the buffer's size (c) and reads back at most that.
mrb_value cnc_rdpdf_line(mrb_state* mrb, mrb_value) {
  mrb_value s = mrb_nil_value();
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_int c = 0;
  mrb_get_args(mrb, "Siii", &s, &a, &b, &c);
  // The line and the line count go into the platform's unsigned 32-bit
  // fields, which would read a negative one as a number past 4294967295: it
  // is refused before the buffer is taken, shaped as a failed read.
  if (c >= 0 && !fits<std::uint32_t>(a, b, c)) {
    wrp::record(mrb, cnc_rdpdf_line, wrp::kNoSuchNumber);
    // The -1 counts match those of a read that the platform itself refuses, so a script can treat
    // both alike.
    return array_of(mrb, {fix(wrp::kNoSuchNumber), wrp::empty_string(mrb), fix(-1), fix(-1)});
  }
  // A negative c passes over the range check above and is left to api_block. A missing block gives
  // code 2 with counts of 0, not the -1 of a failed read.
  const wrp::Block buffer = wrp::api_block(mrb, c);
  if (!buffer) {
    wrp::record(mrb, cnc_rdpdf_line, kRefused);
    return array_of(mrb, {fix(kRefused), wrp::empty_string(mrb), fix(0), fix(0)});
  }
  const PathText path(mrb, s);
  // Both variables work in two directions: the line count and the buffer size go in, and what the
  // platform leaves in them is returned as the third and fourth array elements.
  std::uint32_t lines = static_cast<std::uint32_t>(b);
  std::uint32_t bytes = static_cast<std::uint32_t>(c);
  const std::int16_t ret = f_cnc_rdpdf_line(path.get(), static_cast<std::uint32_t>(a),
                                            reinterpret_cast<char*>(buffer.get()), &lines, &bytes);
  std::int32_t lines_out = static_cast<std::int32_t>(lines);
  std::int32_t bytes_out = static_cast<std::int32_t>(bytes);
  // On failure the in-out values may still hold the request, so they are replaced by -1, and the
  // text is emptied so that no half-filled buffer reaches the script.
  if (ret != 0) {
    buffer.get()[0] = 0;
    lines_out = -1;
    bytes_out = -1;
  }
  wrp::record(mrb, cnc_rdpdf_line, ret);
  return array_of(mrb, {fix(ret),
                        wrp::text_value(mrb, reinterpret_cast<const char*>(buffer.get()),
                                        static_cast<std::size_t>(c)),
                        fix(lines_out), fix(bytes_out)});
}

mrb_value cnc_wrpdf_line(mrb_state* mrb, mrb_value) {
  mrb_value path = mrb_nil_value();
  mrb_int a = 0;
  mrb_value text = mrb_nil_value();
  mrb_int b = 0;
  mrb_get_args(mrb, "SiSi", &path, &a, &text, &b);
  // Both Strings are converted before the range check, so an unusable String raises even when the
  // line number would be refused. The byte count is later held to the text's length, which keeps
  // the platform from reading past its end.
  const char* p = cstr(mrb, path);
  const char* t = cstr(mrb, text);
  const std::int16_t ret =
      fits<std::uint32_t>(a)
          ? f_cnc_wrpdf_line(p, static_cast<std::uint32_t>(a), t,
                             static_cast<std::uint32_t>(held_to(text, b)))
          : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_wrpdf_line, ret);
  return fix(ret);
}

mrb_value cnc_pdf_delline(mrb_state* mrb, mrb_value) {
  mrb_value s = mrb_nil_value();
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "Sii", &s, &a, &b);
  const PathText path(mrb, s);
  // Both numbers must fit unsigned 32 bits; if either does not, the platform is not called and no
  // line is deleted.
  const std::int16_t ret = fits<std::uint32_t>(a, b)
                               ? f_cnc_pdf_delline(path.get(), static_cast<std::uint32_t>(a),
                                                   static_cast<std::uint32_t>(b))
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_pdf_delline, ret);
  return fix(ret);
}

mrb_value cnc_pdf_rdactpt(mrb_state* mrb, mrb_value) {
  std::array<char, kActPtBuffer> text{};
  std::int32_t value = 0;
  const std::int16_t ret = f_cnc_pdf_rdactpt(text.data(), &value);
  // The position becomes -1 on failure, which keeps a failed read apart from a real position 0.
  if (ret != 0) {
    text[0] = '\0';
    value = -1;
  }
  wrp::record(mrb, cnc_pdf_rdactpt, ret);
  return array_of(mrb, {fix(ret), wrp::text_value(mrb, text.data(), text.size()), fix(value)});
}

mrb_value cnc_pdf_wractpt(mrb_state* mrb, mrb_value) {
  mrb_value s = mrb_nil_value();
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "Sii", &s, &a, &b);
  const PathText path(mrb, s);
  // Passed by address, so the script gets back whatever the platform leaves in it. When a is
  // refused no call happens, and the script gets its own b back as a 32-bit number.
  std::int32_t value = static_cast<std::int32_t>(b);
  const std::int16_t ret = fits<std::int16_t>(a)
                               ? f_cnc_pdf_wractpt(path.get(), static_cast<std::int16_t>(a), &value)
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_pdf_wractpt, ret);
  return array_of(mrb, {fix(ret), fix(value)});
}

mrb_value cnc_seqsrch(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  const std::int16_t ret = f_cnc_seqsrch(static_cast<std::int32_t>(n));
  wrp::record(mrb, cnc_seqsrch, ret);
  return fix(ret);
}

mrb_value cnc_rdpdf_curdir(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  const wrp::Block buffer = wrp::api_block(mrb, kCurDirBuffer);
  char* text = reinterpret_cast<char*>(buffer.get());
  const std::int16_t ret = fits<std::int16_t>(n)
                               ? f_cnc_rdpdf_curdir(static_cast<std::int16_t>(n), text)
                               : wrp::kNoSuchNumber;
  // ret holds either the platform's code or the refusal code here, so both cases end in an empty
  // text.
  if (ret != 0) text[0] = '\0';
  wrp::record(mrb, cnc_rdpdf_curdir, ret);
  return array_of(mrb, {fix(ret), wrp::text_value(mrb, text, kCurDirBuffer)});
}

// Forwards of a number and a String: ret.
template <std::int16_t (*Call)(std::int16_t, const char*)>
mrb_value forward_number_text(mrb_state* mrb, mrb_func_t self_fn) {
  mrb_int n = 0;
  mrb_value s = mrb_nil_value();
  mrb_get_args(mrb, "iS", &n, &s);
  // Conversion comes before the 16-bit check, so a String with a zero byte raises even if the
  // number would have been refused.
  const char* text = cstr(mrb, s);
  const std::int16_t ret =
      fits<std::int16_t>(n) ? Call(static_cast<std::int16_t>(n), text) : wrp::kNoSuchNumber;
  wrp::record(mrb, self_fn, ret);
  return fix(ret);
}

mrb_value cnc_wrpdf_curdir(mrb_state* mrb, mrb_value) {
  return forward_number_text<f_cnc_wrpdf_curdir>(mrb, cnc_wrpdf_curdir);
}

mrb_value cnc_pdf_add(mrb_state* mrb, mrb_value) {
  return forward_text<f_cnc_pdf_add>(mrb, cnc_pdf_add);
}

mrb_value cnc_pdf_del(mrb_state* mrb, mrb_value) {
  return forward_text<f_cnc_pdf_del>(mrb, cnc_pdf_del);
}

mrb_value cnc_pdf_rename(mrb_state* mrb, mrb_value) {
  return wrp::forward_two_texts<f_cnc_pdf_rename>(mrb, cnc_pdf_rename);
}

// Forwards without arguments: ret.
template <std::int16_t (*Call)()>
mrb_value forward_none(mrb_state* mrb, mrb_func_t self_fn) {
  // The call comes first and its code is both recorded and returned; no argument is parsed, so
  // nothing can raise before the platform is reached.
  const std::int16_t ret = Call();
  wrp::record(mrb, self_fn, ret);
  return fix(ret);
}

mrb_value cnc_vrfstart(mrb_state* mrb, mrb_value) { return forward_none<f_cnc_vrfstart>(mrb, cnc_vrfstart); }
mrb_value cnc_vrfend(mrb_state* mrb, mrb_value) { return forward_none<f_cnc_vrfend>(mrb, cnc_vrfend); }
mrb_value cnc_dwnend4(mrb_state* mrb, mrb_value) { return forward_none<f_cnc_dwnend4>(mrb, cnc_dwnend4); }
mrb_value cnc_upend4(mrb_state* mrb, mrb_value) { return forward_none<f_cnc_upend4>(mrb, cnc_upend4); }

mrb_value cnc_verify(mrb_state* mrb, mrb_value) {
  mrb_value text = mrb_nil_value();
  mrb_int n = 0;
  mrb_get_args(mrb, "Si", &text, &n);
  const char* t = cstr(mrb, text);
  // The count is passed by value, so the script learns only the code; cnc_download4, in contrast,
  // also hands back a count.
  const std::int16_t ret = f_cnc_verify(t, held_to(text, n));
  wrp::record(mrb, cnc_verify, ret);
  return fix(ret);
}

mrb_value cnc_dwnstart4(mrb_state* mrb, mrb_value) {
  return forward_number_text<f_cnc_dwnstart4>(mrb, cnc_dwnstart4);
}

mrb_value cnc_upstart4(mrb_state* mrb, mrb_value) {
  return forward_number_text<f_cnc_upstart4>(mrb, cnc_upstart4);
}

mrb_value cnc_download4(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_value text = mrb_nil_value();
  mrb_get_args(mrb, "iS", &n, &text);
  const char* t = cstr(mrb, text);
  // An in-out value: it goes in as the offered bytes, held to the text, and comes back as the
  // platform left it. With 1000 bytes offered and 600 left in count, the script gets 600 and has
  // to send the remainder itself, since nothing here loops.
  std::int32_t count = held_to(text, n);
  const std::int16_t ret = f_cnc_download4(&count, t);
  wrp::record(mrb, cnc_download4, ret);
  return array_of(mrb, {fix(ret), fix(count)});
}

// The platform gets the buffer's size; the text is what it says it put there
// (at most the buffer, up to a zero byte), and the count given back is that
// text's length, whatever count the platform claimed.
mrb_value cnc_upload4(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  const wrp::Block buffer = wrp::api_block(mrb, n);
  if (!buffer) {
    wrp::record(mrb, cnc_upload4, kRefused);
    return array_of(mrb, {fix(kRefused), fix(0), wrp::empty_string(mrb)});
  }
  // The requested size is the capacity the platform may fill, and the same variable then receives
  // its claimed count.
  std::int32_t count = static_cast<std::int32_t>(n);
  const std::int16_t ret = f_cnc_upload4(&count, reinterpret_cast<char*>(buffer.get()));
  wrp::record(mrb, cnc_upload4, ret);
  // Guards the read of the buffer against the claimed count: with n = 256, a claim of 300 becomes
  // 256 and a claim of -1 becomes 0. A failed call takes the same path, as there is no branch on
  // ret.
  const std::size_t filled = static_cast<std::size_t>(std::clamp<mrb_int>(count, 0, n));
  const mrb_value text = wrp::text_value(mrb, reinterpret_cast<const char*>(buffer.get()), filled);
  // Taken from the built text so that count and String agree: if 256 bytes are claimed but a zero
  // byte stands at offset 10, the count is 10.
  return array_of(mrb, {fix(ret), fix(static_cast<std::int32_t>(RSTRING_LEN(text))), text});
}

mrb_value cnc_exeprgname2(mrb_state* mrb, mrb_value) {
  const wrp::Block buffer = wrp::api_block(mrb, kExeNameBuffer);
  char* text = reinterpret_cast<char*>(buffer.get());
  // The platform gets only a pointer and no size, so kExeNameBuffer has to cover the longest text
  // it can write.
  const std::int16_t ret = f_cnc_exeprgname2(text);
  wrp::record(mrb, cnc_exeprgname2, ret);
  return array_of(mrb, {fix(ret), wrp::text_value(mrb, text, kExeNameBuffer)});
}

mrb_value cnc_wrmdiprog(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_value text = mrb_nil_value();
  mrb_get_args(mrb, "iS", &n, &text);
  const char* t = cstr(mrb, text);
  const std::int32_t count = held_to(text, n);
  // The check applies to the held count, not to the script's number: n = 40000 with a 10-byte text
  // passes as 10, while a 40000-byte text with the same n is refused because 40000 is above 32767.
  const std::int16_t ret = fits<std::int16_t>(count)
                               ? f_cnc_wrmdiprog(static_cast<std::int16_t>(count), t)
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_wrmdiprog, ret);
  return fix(ret);
}

mrb_value cnc_wrmdipntr(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  const std::int16_t ret = f_cnc_wrmdipntr(static_cast<std::int32_t>(n));
  wrp::record(mrb, cnc_wrmdipntr, ret);
  return fix(ret);
}

mrb_value cnc_rdpdf_drive(mrb_state* mrb, mrb_value) {
  // Zero-filled, so a failed call that writes nothing yields a count of 0 and an empty list
  // without a special case.
  std::array<unsigned char, kDriveList> list{};
  const std::int16_t ret = f_cnc_rdpdf_drive(list.data());
  wrp::record(mrb, cnc_rdpdf_drive, ret);
  const std::int16_t count = le_i16(list.data());
  // Keeps the loop inside the 16 name slots whatever count the record holds. This held number, not
  // the raw one, goes to the script, so it matches the list's length.
  const int names = std::clamp<int>(count, 0, kDrives);
  const mrb_value out = mrb_ary_new_capa(mrb, names);
  for (int i = 0; i < names; ++i) {
    // Names start after the 4-byte head: the third (i = 2) is at 4 + 24 = 28, and the last
    // possible one (i = 15) is at 184 and ends at byte 196, the end of the buffer.
    const std::size_t at = 4 + kDriveName * static_cast<std::size_t>(i);
    mrb_ary_push(mrb, out,
                 wrp::text_value(mrb, reinterpret_cast<const char*>(list.data()) + at, kDriveName));
  }
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(names), out})});
}

mrb_value fixnums(mrb_state* mrb, const std::int32_t* v, int n) {
  // The capacity is only a reservation; the pushes set the length. v must hold at least n values.
  const mrb_value list = mrb_ary_new_capa(mrb, n);
  for (int i = 0; i < n; ++i) mrb_ary_push(mrb, list, fix(v[i]));
  return list;
}

mrb_value cnc_rdpdf_inf(mrb_state* mrb, mrb_value) {
  mrb_value s = mrb_nil_value();
  mrb_int n = 0;
  mrb_get_args(mrb, "Si", &s, &n);
  // Four little-endian 32-bit values. Since it starts as zeros, a refused n gives the script four
  // zeros beside the code.
  unsigned char rec[16] = {};
  const char* text = cstr(mrb, s);
  const std::int16_t ret = fits<std::int16_t>(n)
                               ? f_cnc_rdpdf_inf(text, static_cast<std::int16_t>(n), rec)
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_rdpdf_inf, ret);
  const std::int32_t info[4] = {le_i32(rec), le_i32(rec + 4), le_i32(rec + 8),
                                le_i32(rec + 12)};
  return array_of(mrb, {fix(ret), fixnums(mrb, info, 4)});
}

// One folder listing: the request block's size, the entry size and batch,
// the platform call and the builder of one entry.
struct Listing {
  // Also tells the request layouts apart: list_folder writes the two selectors only when this
  // equals kAlldir's size.
  std::size_t request;
  std::size_t entry;
  // entry x batch must stay within list_folder's 960-byte entry buffer: 40 x 24 = 960 for
  // subfolders and 128 x 7 = 896 for full entries.
  std::int16_t batch;
  // Takes the count (asked for on entry, delivered on return), the request block and the entry
  // buffer, in that order.
  std::int16_t (*call)(std::int16_t*, void*, void*);
  mrb_value (*build)(mrb_state*, const unsigned char*);
};

mrb_value subdir_entry(mrb_state* mrb, const unsigned char* e) {
  // The entry is 40 bytes: a 16-bit value at 0 and a 36-byte text at 4. Bytes 2 and 3 are not
  // read.
  return array_of(mrb, {fix(le_i16(e)), wrp::text_value(mrb, reinterpret_cast<const char*>(e) + 4, 36)});
}

mrb_value alldir_entry(mrb_state* mrb, const unsigned char* e) {
  // Twelve values from one 128-byte entry: seven 16-bit ones from byte 0, two 32-bit ones at 20
  // and 24, then texts of 36, 52 and 12 bytes at 28, 64 and 116, the last ending at 128. Bytes 14
  // to 19 are not read.
  mrb_value v[12];
  for (int i = 0; i < 7; ++i) v[i] = fix(le_i16(e + 2 * i));
  v[7] = fix(le_i32(e + 20));
  v[8] = fix(le_i32(e + 24));
  v[9] = wrp::text_value(mrb, reinterpret_cast<const char*>(e) + 28, 36);
  v[10] = wrp::text_value(mrb, reinterpret_cast<const char*>(e) + 64, 52);
  v[11] = wrp::text_value(mrb, reinterpret_cast<const char*>(e) + 116, 12);
  return mrb_ary_new_from_values(mrb, 12, v);
}

// The initialisers are request size, entry size, batch, platform call and entry builder; the
// builder's offsets must agree with the entry size.
constexpr Listing kSubdir{216, 40, 24, f_cnc_rdpdf_subdir, subdir_entry};
constexpr Listing kAlldir{220, 128, 7, f_cnc_rdpdf_alldir, alldir_entry};

// Pages through a folder in batches and gathers the entries; a batch count
// delivered beyond the one requested is held to it.
mrb_value list_folder(mrb_state* mrb, mrb_func_t self_fn, const Listing& how, mrb_int count,
                      mrb_value path, mrb_int first, mrb_int d, mrb_int e) {
  // A count past its 16-bit field is refused with the number code, one in
  // it but out of range with code 2; the entry numbers first.. and the two
  // selectors go into 16-bit fields: ones past them name no entry and are
  // refused with the number code.
  std::int16_t refused = 0;
  if (!fits<std::int16_t>(count)) {
    refused = wrp::kNoSuchNumber;
  } else if (count < 1 || count > kMaxListed) {
    // Counts of 0 or 200 end here with code 2, while 40000 has already been caught above as not
    // fitting 16 bits.
    refused = kRefused;
  } else if (!fits<std::int16_t>(first, std::int64_t{first} + count - 1, d, e)) {
    // The last entry number is computed in 64 bits and checked up front: first = 32700 with count
    // = 100 ends at 32799, above 32767, so the whole listing is refused before any call. This is
    // what makes the cast of first + gathered in the loop exact.
    refused = wrp::kNoSuchNumber;
  }
  if (refused != 0) {
    wrp::record(mrb, self_fn, refused);
    // Failures give an empty String where success gives an Array, so a script must look at the
    // code before it walks the third element.
    return array_of(mrb, {fix(refused), fix(0), wrp::empty_string(mrb)});
  }
  // Sized for the larger of the two request layouts and reused for every batch; within the loop
  // only the entry number changes.
  std::array<unsigned char, 220> request{};
  copy_text(reinterpret_cast<char*>(request.data()), kFolderPath, cstr(mrb, path));
  // Subfolder requests have no selectors, so bytes 214 onward stay zero for them.
  if (how.request == kAlldir.request) {
    le_put_i16(request.data() + 214, static_cast<std::int16_t>(d));
    le_put_i16(request.data() + 216, static_cast<std::int16_t>(e));
  }
  std::array<unsigned char, 960> entries{};
  const mrb_value list = mrb_ary_new(mrb);
  std::int32_t gathered = 0;
  // For 30 subfolders the first pass asks for 24 from first and the second for 6 from first + 24.
  // If the second delivers 4, the listing ends with 28 entries and still succeeds.
  while (gathered < count) {
    le_put_i16(request.data() + kFolderPath, static_cast<std::int16_t>(first + gathered));
    const std::int16_t asked = static_cast<std::int16_t>(std::min<std::int32_t>(count - gathered, how.batch));
    // In-out: the platform reads the number asked for and overwrites it with the number delivered,
    // so asked is kept apart for the comparison below.
    std::int16_t delivered = asked;
    // Clears the previous batch, so that bytes the platform leaves unwritten cannot show up as old
    // entries.
    entries.fill(0);
    const std::int16_t ret = how.call(&delivered, request.data(), entries.data());
    // Needed when a folder ends exactly on a batch boundary: with 24 subfolders and a count of 30,
    // the second call finds nothing more, and the 24 already gathered are the answer.
    if (ret == kPastTheEnd && gathered > 0) break;
    // Any other failure, even in a later batch, drops the gathered entries and reports only the
    // code.
    if (ret != 0) {
      wrp::record(mrb, self_fn, ret);
      return array_of(mrb, {fix(ret), fix(0), wrp::empty_string(mrb)});
    }
    const int n = std::clamp<int>(delivered, 0, asked);
    for (int i = 0; i < n; ++i) {
      mrb_ary_push(mrb, list,
                   how.build(mrb, entries.data() + how.entry * static_cast<std::size_t>(i)));
    }
    gathered += n;
    // A short batch means the folder is exhausted. It also ends the loop when nothing was
    // delivered, where gathered would otherwise never grow.
    if (n < asked) break;
  }
  // One record for the whole listing, with code 0 even if the last call answered past the end.
  wrp::record(mrb, self_fn, 0);
  return array_of(mrb, {fix(0), fix(gathered), list});
}

mrb_value cnc_rdpdf_subdir(mrb_state* mrb, mrb_value) {
  mrb_int count = 0;
  mrb_value path = mrb_nil_value();
  mrb_int first = 0;
  mrb_get_args(mrb, "iSi", &count, &path, &first);
  // The two zeros stand in for the selectors; they pass the range check and are not written into a
  // subfolder request.
  return list_folder(mrb, cnc_rdpdf_subdir, kSubdir, count, path, first, 0, 0);
}

mrb_value cnc_rdpdf_alldir(mrb_state* mrb, mrb_value) {
  mrb_int count = 0;
  mrb_value path = mrb_nil_value();
  mrb_int first = 0;
  mrb_int d = 0;
  mrb_int e = 0;
  mrb_get_args(mrb, "iSiii", &count, &path, &first, &d, &e);
  return list_folder(mrb, cnc_rdpdf_alldir, kAlldir, count, path, first, d, e);
}

mrb_value cnc_wrpdf_attr(mrb_state* mrb, mrb_value) {
  mrb_value s = mrb_nil_value();
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "Sii", &s, &a, &b);
  // The two values travel as one array of 32-bit numbers, in argument order.
  const std::int32_t attr[2] = {static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)};
  const std::int16_t ret = f_cnc_wrpdf_attr(cstr(mrb, s), attr);
  wrp::record(mrb, cnc_wrpdf_attr, ret);
  return fix(ret);
}

mrb_value cnc_rdpdf_subdirn(mrb_state* mrb, mrb_value) {
  mrb_value s = mrb_nil_value();
  mrb_get_args(mrb, "S", &s);
  // Starts as zeros, so the script gets a pair of numbers whatever the code; they mean something
  // only when the code is 0.
  std::int16_t counts[2] = {};
  const std::int16_t ret = f_cnc_rdpdf_subdirn(cstr(mrb, s), counts);
  wrp::record(mrb, cnc_rdpdf_subdirn, ret);
  return array_of(mrb, {fix(ret), array_of(mrb, {fix(counts[0]), fix(counts[1])})});
}

mrb_value cnc_exeprgname(mrb_state* mrb, mrb_value) {
  std::array<unsigned char, kExeRecord> rec{};
  const std::int16_t ret = f_cnc_exeprgname(rec.data());
  // The name and the number are returned together as a nested pair, whereas cnc_exeprgname2
  // returns just a text.
  wrp::record(mrb, cnc_exeprgname, ret);
  return array_of(mrb, {fix(ret), array_of(mrb, {wrp::text_value(mrb, reinterpret_cast<const char*>(rec.data()), kExeName),
                                                 fix(le_i32(rec.data() + kExeName))})});
}

mrb_value cnc_rdmdipntr(mrb_state* mrb, mrb_value) {
  std::int32_t rec[4] = {};
  const std::int16_t ret = f_cnc_rdmdipntr(rec);
  wrp::record(mrb, cnc_rdmdipntr, ret);
  return array_of(mrb, {fix(ret), fixnums(mrb, rec, 4)});
}

// The arguments are taken (Strings converted) and nothing else is done.
mrb_value cnc_file_cpmv_start(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_value from = mrb_nil_value();
  mrb_value to = mrb_nil_value();
  mrb_int b = 0;
  mrb_get_args(mrb, "iSSi", &a, &from, &to, &b);
  // The pointers are dropped; the conversion still matters because it raises for a String with a
  // zero byte inside. Nothing is recorded, although the method has an API number below.
  cstr(mrb, from);
  cstr(mrb, to);
  return fix(0);
}

mrb_value cnc_file_cpmv_poll(mrb_state* mrb, mrb_value) {
  const wrp::Block buffer = wrp::api_block(mrb, kPollBuffer);
  // Both leading zeros are fixed, so a polling script sees the same two numbers on each call. No
  // platform function is called and nothing is recorded.
  return array_of(mrb, {fix(0), fix(0),
                        wrp::text_value(mrb, reinterpret_cast<const char*>(buffer.get()), kPollBuffer)});
}

// Script names and their handlers. With MRB_ARGS_ANY the declared arity says nothing; the format
// string each handler gives mrb_get_args does the checking. The null row marks the end and must
// stay last.
constexpr ScriptMethodRow kRows[] = {
    {"cnc_pdf_slctmain", cnc_pdf_slctmain, MRB_ARGS_ANY()},
    {"cnc_pdf_rdmain", cnc_pdf_rdmain, MRB_ARGS_NONE()},
    {"cnc_rdpdf_line", cnc_rdpdf_line, MRB_ARGS_ANY()},
    {"cnc_wrpdf_line", cnc_wrpdf_line, MRB_ARGS_ANY()},
    {"cnc_pdf_delline", cnc_pdf_delline, MRB_ARGS_ANY()},
    {"cnc_pdf_rdactpt", cnc_pdf_rdactpt, MRB_ARGS_NONE()},
    {"cnc_pdf_wractpt", cnc_pdf_wractpt, MRB_ARGS_ANY()},
    {"cnc_seqsrch", cnc_seqsrch, MRB_ARGS_ANY()},
    {"cnc_rdpdf_curdir", cnc_rdpdf_curdir, MRB_ARGS_ANY()},
    {"cnc_wrpdf_curdir", cnc_wrpdf_curdir, MRB_ARGS_ANY()},
    {"cnc_pdf_add", cnc_pdf_add, MRB_ARGS_ANY()},
    {"cnc_pdf_del", cnc_pdf_del, MRB_ARGS_ANY()},
    {"cnc_pdf_rename", cnc_pdf_rename, MRB_ARGS_ANY()},
    {"cnc_vrfstart", cnc_vrfstart, MRB_ARGS_NONE()},
    {"cnc_verify", cnc_verify, MRB_ARGS_ANY()},
    {"cnc_vrfend", cnc_vrfend, MRB_ARGS_NONE()},
    {"cnc_dwnstart4", cnc_dwnstart4, MRB_ARGS_ANY()},
    {"cnc_download4", cnc_download4, MRB_ARGS_ANY()},
    {"cnc_dwnend4", cnc_dwnend4, MRB_ARGS_NONE()},
    {"cnc_upstart4", cnc_upstart4, MRB_ARGS_ANY()},
    {"cnc_upload4", cnc_upload4, MRB_ARGS_ANY()},
    {"cnc_upend4", cnc_upend4, MRB_ARGS_NONE()},
    {"cnc_exeprgname2", cnc_exeprgname2, MRB_ARGS_ANY()},
    {"cnc_wrmdiprog", cnc_wrmdiprog, MRB_ARGS_ANY()},
    {"cnc_wrmdipntr", cnc_wrmdipntr, MRB_ARGS_ANY()},
    {"cnc_saveprog_start", wrp::zero_stub, MRB_ARGS_NONE()},
    {"cnc_saveprog_end", wrp::zero_pair_stub, MRB_ARGS_ANY()},
    {"cnc_rdpdf_drive", cnc_rdpdf_drive, MRB_ARGS_ANY()},
    {"cnc_rdpdf_inf", cnc_rdpdf_inf, MRB_ARGS_ANY()},
    {"cnc_rdpdf_subdir", cnc_rdpdf_subdir, MRB_ARGS_ANY()},
    {"cnc_rdpdf_alldir", cnc_rdpdf_alldir, MRB_ARGS_ANY()},
    {"cnc_wrpdf_attr", cnc_wrpdf_attr, MRB_ARGS_ANY()},
    {"cnc_rdpdf_subdirn", cnc_rdpdf_subdirn, MRB_ARGS_ANY()},
    {"cnc_exeprgname", cnc_exeprgname, MRB_ARGS_ANY()},
    {"cnc_rdmdipntr", cnc_rdmdipntr, MRB_ARGS_ANY()},
    {"cnc_file_cpmv_start", cnc_file_cpmv_start, MRB_ARGS_ANY()},
    {"cnc_file_cpmv_poll", cnc_file_cpmv_poll, MRB_ARGS_ANY()},
    {"cnc_file_cpmv_end", wrp::zero_stub, MRB_ARGS_NONE()},
    {"cnc_file_cpmv_restart", wrp_eth_putclose, MRB_ARGS_ANY()},
    {nullptr, nullptr, MRB_ARGS_NONE()},
};
// 39 methods and the closing null row; adding or removing a method means changing this number too.
static_assert(std::size(kRows) == 40);

// Keyed by function pointer, the same one the handlers pass to wrp::record. wrp::zero_stub has two
// rows, 241 and 365, because two script methods share it. There is no closing row, and the
// assertion above covers only kRows, so this table has to be kept in step by hand.
constexpr ScriptApiNumberRow kNumbers[] = {
    {cnc_vrfstart, 208},       {cnc_verify, 209},         {cnc_vrfend, 210},
    {cnc_seqsrch, 211},        {cnc_rdpdf_drive, 212},    {cnc_rdpdf_inf, 213},
    {cnc_rdpdf_curdir, 214},   {cnc_wrpdf_curdir, 215},   {cnc_rdpdf_subdir, 216},
    {cnc_rdpdf_alldir, 217},   {cnc_pdf_add, 218},        {cnc_pdf_del, 219},
    {cnc_pdf_rename, 220},     {cnc_pdf_slctmain, 221},   {cnc_wrpdf_attr, 222},
    {cnc_rdpdf_subdirn, 223},  {cnc_pdf_rdmain, 224},     {cnc_dwnstart4, 225},
    {cnc_download4, 226},      {cnc_dwnend4, 227},        {cnc_upstart4, 228},
    {cnc_upload4, 229},        {cnc_upend4, 230},         {cnc_exeprgname, 231},
    {cnc_exeprgname2, 232},    {cnc_wrmdiprog, 233},      {cnc_rdmdipntr, 234},
    {cnc_wrmdipntr, 235},      {cnc_rdpdf_line, 236},     {cnc_wrpdf_line, 237},
    {cnc_pdf_delline, 238},    {cnc_pdf_rdactpt, 239},    {cnc_pdf_wractpt, 240},
    {wrp::zero_stub, 241},     {wrp::zero_pair_stub, 242}, {cnc_file_cpmv_start, 363},
    {cnc_file_cpmv_poll, 364}, {wrp::zero_stub, 365},     {wrp_eth_putclose, 366},
};

}  // namespace

// The function-local static is built on the first call and lives until the program ends, so
// callers may keep the reference. The rows themselves are private to this file and are reached
// only through this table.
const wrp::ModuleTable& wrp_cnc_prg_api_table() {
  static const wrp::ModuleTable table{"WrpCncPrgApi", kRows, kNumbers};
  return table;
}
