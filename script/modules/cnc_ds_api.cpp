// cnc_ds_api.cpp - the script module WrpCncDsApi: the data server's folder
// listings, the current folder, making and removing folders, removing,
// renaming and copying files, and the device information.

#include <algorithm>
#include <iterator>

#include "script/modules/module_util.h"
#include "tovi.h"

namespace {

using wrp::array_of;
using wrp::fix;

// Carries script calls to the data server and turns its packed replies into mruby Arrays. A
// listing fills a fixed request block, has the platform write a head and a run of entries, and
// decodes each entry with entry_value; the folder, device and file methods pass texts or a number
// straight through. The fields are read and written at byte offsets with the little-endian
// helpers, so the sizes here and the offsets in the methods must change together. The methods
// written out in full record the result code under their own function, also on success, and return
// it first or alone.
constexpr std::size_t kRequest = 272;
// The text of the head starts at offset 20 and takes the remaining 256 bytes.
constexpr std::size_t kHead = 276;
constexpr std::size_t kEntry = 184;
// One less than the 256 bytes before the first number of the request, so the text always keeps a
// zero byte behind it.
constexpr std::size_t kRequestText = 255;
constexpr mrb_int kFolderBuffer = 256;

// Takes the String by reference because mruby may replace it while making it zero-terminated. A
// text with a zero byte inside raises an ArgumentError, so the caller does not continue with a
// shortened path.
const char* cstr(mrb_state* mrb, mrb_value& s) { return mrb_string_value_cstr(mrb, &s); }

const char* text_at(const unsigned char* p) { return reinterpret_cast<const char*>(p); }

// An entry has six 16-bit values at offsets 0 to 10, two 32-bit values at 12 and 16, a text of 36
// bytes at 20 and a text of 128 bytes at 56, together 184 bytes. The script gets them as ten
// elements in that order.
mrb_value entry_value(mrb_state* mrb, const unsigned char* e) {
  mrb_value v[10];
  for (int i = 0; i < 6; ++i) v[i] = fix(le_i16(e + 2 * i));
  v[6] = fix(le_i32(e + 12));
  v[7] = fix(le_i32(e + 16));
  v[8] = wrp::text_value(mrb, text_at(e + 20), 36);
  v[9] = wrp::text_value(mrb, text_at(e + 56), kEntry - 56);
  return mrb_ary_new_from_values(mrb, 10, v);
}

// The request's text comes from element 0 (a String, TypeError otherwise),
// cut to 255 characters; elements 1 to 5 are integers (a missing one 0).
mrb_value cnc_rddsfile(mrb_state* mrb, mrb_value) {
  mrb_value path = mrb_nil_value();
  mrb_value request = mrb_nil_value();
  mrb_get_args(mrb, "SA", &path, &request);
  unsigned char req[kRequest] = {};
  mrb_value pattern = mrb_ensure_string_type(mrb, RARRAY_LEN(request) > 0 ? mrb_ary_ref(mrb, request, 0) : mrb_nil_value());
  // Copies up to the first zero byte or 255 characters, whichever comes first. The request was
  // zeroed before, so no terminator has to be written.
  std::memcpy(req, RSTRING_PTR(pattern), std::min<std::size_t>(strnlen(RSTRING_PTR(pattern), static_cast<std::size_t>(RSTRING_LEN(pattern))), kRequestText));
  unsigned char head[kHead] = {};
  // Element 3 is the room offered, a count: one past its 16-bit field is
  // refused with code 3 and no call, never cut onto another room. Elements 4
  // and 5 are cut to their 16-bit fields, as the listing request packs them.
  const std::int32_t room_asked = wrp::int_at(mrb, request, 3);
  if (!fits<std::int16_t>(room_asked)) {
    wrp::record(mrb, cnc_rddsfile, wrp::kNoSuchNumber);
    return array_of(mrb, {fix(wrp::kNoSuchNumber), array_of(mrb, {fix(0), fix(0), fix(0), wrp::empty_string(mrb)}),
                          mrb_ary_new(mrb)});
  }
  le_put_i32(req + 256, wrp::int_at(mrb, request, 1));
  le_put_i32(req + 260, wrp::int_at(mrb, request, 2));
  le_put_i16(req + 264, static_cast<std::int16_t>(room_asked));
  le_put_u16(req + 266, static_cast<std::uint16_t>(wrp::int_at(mrb, request, 4)));
  le_put_u16(req + 268, static_cast<std::uint16_t>(wrp::int_at(mrb, request, 5)));
  // The room counts entries, not bytes: a room of 10 needs 10 * 184 = 1840 bytes.
  const wrp::Block entries = wrp::api_block(mrb, static_cast<std::int64_t>(le_i16(req + 264)) * static_cast<std::int64_t>(kEntry));
  // Without a buffer the request must not promise room, so the field is set to 0 before the
  // platform sees it.
  if (!entries) le_put_u16(req + 264, 0);
  const std::int16_t ret = f_cnc_rddsfile(cstr(mrb, path), req, head, entries.get());
  // Read back from the request instead of taken from room_asked, so that a missing buffer counts
  // as room 0 below.
  const std::int32_t room = le_i16(req + 264);
  // The count in the head comes from the platform and may exceed the room or be negative; with
  // room 10, a count of 12 lists 10 entries and -1 lists none. The head was zeroed, so a call that
  // leaves it unwritten lists nothing. The script sees this limited count, not the raw one.
  const std::int32_t n = std::clamp(le_i32(head + 8), 0, room);
  const mrb_value list = mrb_ary_new_capa(mrb, n);
  for (std::int32_t k = 0; k < n; ++k) {
    mrb_ary_push(mrb, list, entry_value(mrb, entries.get() + static_cast<std::size_t>(k) * kEntry));
  }
  wrp::record(mrb, cnc_rddsfile, ret);
  return array_of(mrb, {fix(ret),
                        array_of(mrb, {fix(le_i16(head)), fix(le_i32(head + 4)), fix(n),
                                       wrp::text_value(mrb, text_at(head + 20), kHead - 20)}),
                        list});
}

// The folder text is cut at the 256 bytes of the buffer, and the 16-bit value stays 0 when the
// platform does not set it.
mrb_value cnc_rddsdir(mrb_state* mrb, mrb_value) {
  mrb_value path = mrb_nil_value();
  mrb_get_args(mrb, "S", &path);
  const wrp::Block buffer = wrp::api_block(mrb, kFolderBuffer);
  std::int16_t value = 0;
  const std::int16_t ret = f_cnc_rddsdir(cstr(mrb, path), &value, reinterpret_cast<char*>(buffer.get()));
  wrp::record(mrb, cnc_rddsdir, ret);
  return array_of(mrb, {fix(ret), fix(value), wrp::text_value(mrb, text_at(buffer.get()), kFolderBuffer)});
}

// The platform call also takes a request, a head and one entry. They are passed zeroed and their
// contents are dropped afterwards; the script gets only the result code.
mrb_value cnc_dschdir(mrb_state* mrb, mrb_value) {
  mrb_value a = mrb_nil_value();
  mrb_value b = mrb_nil_value();
  mrb_get_args(mrb, "SS", &a, &b);
  unsigned char req[kRequest] = {};
  unsigned char head[kHead] = {};
  unsigned char entry[kEntry] = {};
  const char* x = cstr(mrb, a);
  const std::int16_t ret = f_cnc_dschdir(x, cstr(mrb, b), req, head, entry);
  wrp::record(mrb, cnc_dschdir, ret);
  return fix(ret);
}

// The platform function is the template argument and the method passes itself as well, the same
// function that stands in kNumbers. The three methods below follow this form, so a copied line
// needs both names changed.
mrb_value cnc_dsmkdir(mrb_state* mrb, mrb_value) { return wrp::forward_two_texts<f_cnc_dsmkdir>(mrb, cnc_dsmkdir); }
mrb_value cnc_dsrmdir(mrb_state* mrb, mrb_value) { return wrp::forward_two_texts<f_cnc_dsrmdir>(mrb, cnc_dsrmdir); }
mrb_value cnc_dsremove(mrb_state* mrb, mrb_value) { return wrp::forward_two_texts<f_cnc_dsremove>(mrb, cnc_dsremove); }
mrb_value cnc_dscopyfile(mrb_state* mrb, mrb_value) { return wrp::forward_two_texts<f_cnc_dscopyfile>(mrb, cnc_dscopyfile); }

mrb_value cnc_rddsdevinfo(mrb_state* mrb, mrb_value) {
  mrb_int n = 0;
  mrb_get_args(mrb, "i", &n);
  // Zeroed so that a number past 16 bits, which is refused without a call, still returns five
  // elements: 3, 0, 0, 0, 0.
  std::int32_t info[4] = {};
  const std::int16_t ret = fits<std::int16_t>(n)
                               ? f_cnc_rddsdevinfo(static_cast<std::int16_t>(n), info)
                               : wrp::kNoSuchNumber;
  wrp::record(mrb, cnc_rddsdevinfo, ret);
  return array_of(mrb, {fix(ret), fix(info[0]), fix(info[1]), fix(info[2]), fix(info[3])});
}

mrb_value cnc_dsrename(mrb_state* mrb, mrb_value) {
  mrb_value a = mrb_nil_value();
  mrb_value b = mrb_nil_value();
  mrb_value c = mrb_nil_value();
  mrb_get_args(mrb, "SSS", &a, &b, &c);
  // The first two texts are converted in statements of their own, because C++ does not fix the
  // order in which call arguments are evaluated; this way an unusable first text raises before the
  // second is looked at.
  const char* x = cstr(mrb, a);
  const char* y = cstr(mrb, b);
  const std::int16_t ret = f_cnc_dsrename(x, y, cstr(mrb, c));
  wrp::record(mrb, cnc_dsrename, ret);
  return fix(ret);
}

constexpr ScriptMethodRow kRows[] = {
    {"cnc_rddsfile", cnc_rddsfile, MRB_ARGS_ANY()},     {"cnc_rddsdir", cnc_rddsdir, MRB_ARGS_ANY()},
    {"cnc_dschdir", cnc_dschdir, MRB_ARGS_ANY()},       {"cnc_dsmkdir", cnc_dsmkdir, MRB_ARGS_ANY()},
    {"cnc_dsrmdir", cnc_dsrmdir, MRB_ARGS_ANY()},       {"cnc_dsremove", cnc_dsremove, MRB_ARGS_ANY()},
    {"cnc_rddsdevinfo", cnc_rddsdevinfo, MRB_ARGS_ANY()}, {"cnc_dsrename", cnc_dsrename, MRB_ARGS_ANY()},
    {"cnc_dscopyfile", cnc_dscopyfile, MRB_ARGS_ANY()},
};
// Covers the method rows only. A method added here also needs a row with its own number in
// kNumbers.
static_assert(std::size(kRows) == 9);

constexpr ScriptApiNumberRow kNumbers[] = {
    {cnc_rddsfile, 301}, {cnc_rddsdir, 302},     {cnc_dschdir, 303},  {cnc_dsmkdir, 304},     {cnc_dsrmdir, 305},
    {cnc_dsremove, 306}, {cnc_rddsdevinfo, 307}, {cnc_dsrename, 308}, {cnc_dscopyfile, 309},
};

}  // namespace

// Created on the first call and shared by all later ones, so the reference stays valid until the
// program ends.
const wrp::ModuleTable& wrp_cnc_ds_api_table() {
  static const wrp::ModuleTable table{"WrpCncDsApi", kRows, kNumbers};
  return table;
}
