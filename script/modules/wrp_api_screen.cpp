// wrp_api_screen.cpp - the WrpApi methods over what the operator sees: the
// script message box, part properties by object name, multi-language texts,
// platform drawing calls, the current input field, array data and cursors,
// list scrolling, text-message files, the key pad and the project settings.
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/string.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "base/numbers.h"
#include "datafunc/qvfunc_table.h"
#include "script/modules/wrp_api_internal.h"
#include "script/msgbox.h"
#include "script/runners.h"
#include "script/script_data.h"
#include "script/script_part_calls.h"
#include "tovi.h"

namespace {

// Room for the part id text of an object-id entry (its line is at most 263
// characters).
constexpr std::size_t kPartRefSize = 264;
// Characters of a property text and of a caption that reach the script.
constexpr std::size_t kPropertyTextMax = 1024;
constexpr std::size_t kCaptionMax = 129;
constexpr char kRadioGroupPrefix[] = "RadioGroup";
// MsgBoxShow given its script argument.
constexpr int kScriptArgCount = 5;

constexpr unsigned kMain = kWrpMainOnly;
constexpr WrpResult kNum = WrpResult::kFixnum;

// The part id text of an object name on a screen, looked up in the
// object-id list; 0 or the lookup's code.
int object_part(mrb_state* mrb, std::int32_t screen, mrb_value name, char (&part)[kPartRefSize]) {
  return objectid_list_read(screen, RSTRING_PTR(name), static_cast<std::size_t>(RSTRING_LEN(name)),
                            part, sizeof part, script_state_index(mrb));
}

// Results of the property getters and of the caption lookup, freed on every
// way out of a method (an mruby raise included).
struct PropertyFree {
  void operator()(void* p) const { script_part_calls.free_property_result(p); }
};
struct CaptionFree {
  void operator()(char* p) const { script_text_free(p); }
};

}  // namespace

mrb_value wrp_api_MsgBoxShow(mrb_state* mrb, mrb_value /*self*/) {
  mrb_value text;
  mrb_int type = 0;
  mrb_value title = mrb_nil_value();
  mrb_int icon = 0;
  mrb_int script = 0;
  const mrb_int given = mrb_get_args(mrb, "Si|Sii", &text, &type, &title, &icon, &script);
  const char* title_text = given >= 3 ? mrb_string_value_cstr(mrb, &title) : nullptr;
  if (given == kScriptArgCount) {
    // A number past the int range stays past the record's range too.
    script = std::clamp<mrb_int>(script, 0, INT_MAX);
    if (const int found = script_list_find(kRbScriptList, script); found != 9999 && found >= 0) {
      script += kFirstMrubyScript;
    }
  }
  return mrb_fixnum_value(msgbox_layout(mrb_string_value_cstr(mrb, &text), type, title_text,
                                        given >= 4 ? icon : 0, given >= 5 ? script : 0));
}

mrb_value wrp_api_QvSetProperty(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int screen = 0;
  mrb_value name;
  mrb_int code = 0;
  mrb_value value_text;
  mrb_int value = 0;
  mrb_get_args(mrb, "iSiSi", &screen, &name, &code, &value_text, &value);
  if (screen == 0) return mrb_fixnum_value(-1);
  char part[kPartRefSize] = {};
  if (const int rc = object_part(mrb, screen, name, part); rc != 0) return mrb_fixnum_value(rc);
  return mrb_fixnum_value(script_part_calls.property_set_choice(
      screen, part, code, mrb_string_value_cstr(mrb, &value_text), value,
      script_state_index(mrb)));
}

mrb_value wrp_api_QvGetPropertyValue(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int screen = 0;
  mrb_value name;
  mrb_int code = 0;
  mrb_get_args(mrb, "iSi", &screen, &name, &code);
  mrb_value out = mrb_ary_new(mrb);
  char part[kPartRefSize] = {};
  if (screen == 0 || object_part(mrb, screen, name, part) != 0) {
    mrb_ary_push(mrb, out, mrb_fixnum_value(-1));
    mrb_ary_push(mrb, out, mrb_fixnum_value(-1));
    return out;
  }
  const char* name_text = mrb_string_value_cstr(mrb, &name);
  const bool radio_group = part[0] == '\0' &&
                           std::strncmp(name_text, kRadioGroupPrefix, sizeof kRadioGroupPrefix - 1) == 0;
  const std::unique_ptr<std::int32_t, PropertyFree> block(
      script_part_calls.get_property_value(screen, radio_group ? name_text : part, code));
  if (block == nullptr) return out;
  const std::int32_t count = block.get()[0];
  mrb_ary_push(mrb, out, mrb_fixnum_value(count));
  for (std::int32_t i = 1; i <= count; ++i) {
    mrb_ary_push(mrb, out, mrb_fixnum_value(block.get()[i]));
  }
  return out;
}

mrb_value wrp_api_QvGetPropertyStr(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int screen = 0;
  mrb_value name;
  mrb_int code = 0;
  mrb_int item = 0;
  mrb_get_args(mrb, "iSii", &screen, &name, &code, &item);
  char part[kPartRefSize] = {};
  if (screen == 0 || object_part(mrb, screen, name, part) != 0) {
    return mrb_str_new_cstr(mrb, "-1");
  }
  const std::unique_ptr<char, PropertyFree> text(
      script_part_calls.get_property_str(screen, part, code, item));
  return wrp_api_text(mrb, text.get(), kPropertyTextMax);
}

mrb_value wrp_api_LangCaption(mrb_state* mrb, mrb_value /*self*/) {
  mrb_value id;
  mrb_bool flag = false;
  mrb_get_args(mrb, "Sb", &id, &flag);
  const std::unique_ptr<char, CaptionFree> text(
      lang_caption(mrb_string_value_cstr(mrb, &id), flag ? 1 : 0, script_state_index(mrb)));
  return wrp_api_text(mrb, text.get(), kCaptionMax);
}

// A colour or position past the platform's 16-bit argument is refused with
// code 3 before the platform is called: it is never cut onto another one.
constexpr mrb_int kGraphicsArgRefused = 3;

mrb_value wrp_api_setcolor(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int color = 0;
  mrb_get_args(mrb, "i", &color);
  if (!fits<std::int16_t>(color)) return mrb_fixnum_value(kGraphicsArgRefused);
  return mrb_fixnum_value(f__setcolor(static_cast<std::int16_t>(color)));
}

mrb_value wrp_api_moveto(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int x = 0;
  mrb_int y = 0;
  mrb_get_args(mrb, "ii", &x, &y);
  if (!fits<std::int16_t>(x, y)) return mrb_fixnum_value(kGraphicsArgRefused);
  f__moveto(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  return mrb_fixnum_value(0);
}

mrb_value wrp_api_lineto(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int x = 0;
  mrb_int y = 0;
  mrb_get_args(mrb, "ii", &x, &y);
  if (!fits<std::int16_t>(x, y)) return mrb_fixnum_value(kGraphicsArgRefused);
  return mrb_fixnum_value(f__lineto(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
}

WRP_API_TWIN(setdecimal, "i", kMain, WrpResult::kZero)

// The input limits of the current field; the rows keep the value as an
// integer.
WRP_API_TWIN(setmaxlimit, "i", kMain, WrpResult::kZero)
WRP_API_TWIN(setminlimit, "i", kMain, WrpResult::kZero)
WRP_API_TWIN(setproperty, "iiiiiiiiiiii", kMain, kNum)
WRP_API_TWIN(swscreen, "iiiiii", kMain, kNum)
WRP_API_TWIN(rdcursor, "iiiiiiii", kMain, kNum)
WRP_API_TWIN(wrcursor, "iiiiiiii|i", kMain, kNum)
WRP_API_TWIN(scroll, "iiii", kMain, kNum)
WRP_API_TWIN(chgtxtmsg, "ii", kMain, kNum)
WRP_API_TWIN(settenkeypos, "ii", kMain, WrpResult::kZero)
WRP_API_TWIN(idxrdval, "iiiiiiiii", kMain, kNum)
WRP_API_TWIN(idxrdvalb, "iiiiiiii", kMain, kNum)
WRP_API_TWIN(idxwrval, "iiiiiiiiiiiiiii", kMain, kNum)
WRP_API_TWIN(idxwrvalb, "iiiiiiiiiiiii", kMain, kNum)
WRP_API_TWIN(idxmvval, "iiiiiiiiiiii", kMain, kNum)
WRP_API_TWIN(idxwridx, "iiiiiiiiii", kMain, kNum)
WRP_API_TWIN(idxrdvalbr2, "iiiiiiiiiiiiii", kMain, kNum)
WRP_API_TWIN(idxwrvalbr2, "iiiiiiiiiiiiii", kMain, kNum)
WRP_API_TWIN(wrprojsetting, "iiiiiii|i", kMain, kNum)
WRP_API_TWIN(rdprojsetting, "iiiiiii|i", kMain, WrpResult::kText)

// Takes any arguments and gives the module back.
mrb_value wrp_api_StatusDisplay(mrb_state* /*mrb*/, mrb_value self) { return self; }
