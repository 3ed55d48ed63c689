// call_text_fuzz.cpp - fuzz target of the call texts and of the member
// "FuncList.Dat": the input is a call text as screen data stores it, or the
// member and then the call text (see kMemberSeparator). The member is read
// into the FuncList rows; the text is parsed in the plain and the raw form,
// evaluated through every entry (plain, real reader and writer, value
// hand-over), split and joined again in the bracket form, and rewritten into
// sequential signal numbers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "datafunc/call_text.h"
#include "datafunc/pmc_signo.h"
#include "datafunc/qvfunc_table.h"
#include "fuzz_support.h"

namespace {

using qvfuzz::check;

// Call texts of the screen data are short; longer inputs add nothing.
constexpr std::size_t kTextMax = 512;

bool is_call_code(int code) { return code == 0 || (code <= -1 && code >= -4); }

void check_parse(const char* text) {
  for (int max : {0, 1, 4, kQvFuncArgCount, kQvFuncArgCount + 5}) {
    QvFuncArgs args{};
    QvFunc function = nullptr;
    std::uint8_t flag = 2;
    const int n = call_text_parse(text, &function, &args, max, &flag);
    check(n == kCallTextSyntax || (n >= 0 && n <= kQvFuncArgCount && n <= (max > 0 ? max : 0)),
          "a parse fills at most its maximum of slots");
    check(function != nullptr, "a parse always names a function");
    check(flag <= 1, "the task-index flag is 0 or 1");
  }
  QvFunc function = nullptr;
  char raw[kRawArgMax + 1];
  std::memset(raw, 'z', sizeof raw);
  const int n = call_text_split(text, &function, raw);
  check(n == kCallTextSyntax || (n >= 0 && n <= static_cast<int>(kRawArgMax)),
        "a raw split copies at most its buffer");
  check(std::memchr(raw, '\0', sizeof raw) != nullptr, "the raw text ends in its buffer");
}

void check_eval(const char* text) {
  int error = 0;
  call_text_exec(text, &error);
  check(is_call_code(error) && error != -4, "exec reports a call-text code");
  error = 0;
  double value = 0;
  call_text_read_real(text, &value, &error);
  check(is_call_code(error), "the real reader reports a call-text code");
  error = 0;
  call_text_write_real(text, 1.5, &error);
  check(is_call_code(error), "the real writer reports a call-text code");
  error = 0;
  const int r = call_text_call_with_value(text, &error, 12345);
  check(r == 0 || r == error, "the value hand-over reports its parse code");
}

// A bracket-form text that splits joins back to a text that splits to the
// same name and values.
void check_bracket(const char* text) {
  char name[kBracketNameMax + 1];
  std::int32_t values[kQvFuncArgCount];
  int n = -1;
  if (func_args_split(text, name, &n, values) != 0) return;
  check(n >= 0 && n <= kQvFuncArgCount, "a split gives at most 15 values");
  check(std::strlen(name) <= kBracketNameMax, "a split name fits its buffer");
  if (n == 0 || std::strchr(name, '[') != nullptr || std::strchr(name, '_') != nullptr) return;
  char joined[256];
  check(func_args_join(name, n, values, joined, sizeof joined) == 0, "a split count joins");
  char name2[kBracketNameMax + 1];
  std::int32_t values2[kQvFuncArgCount];
  int n2 = -1;
  if (std::strlen(joined) >= 80) return;  // the split scans 80 characters
  check(func_args_split(joined, name2, &n2, values2) == 0, "a joined text splits");
  check(n2 == n && std::strcmp(name, name2) == 0 &&
            std::memcmp(values, values2, sizeof(std::int32_t) * static_cast<std::size_t>(n)) == 0,
        "split and join are inverse");
}

// The rewriting into sequential signal numbers stays within its buffers.
void check_signo(const char* text) {
  char out[kConvertedCallSize];
  std::memset(out, 'z', sizeof out);
  const int rc = convert_func_pmc_args(text, out);
  check(rc == 0 || rc == 100 || rc == 101, "a conversion gives 0, 100 or 101");
  check(std::memchr(out, '\0', sizeof out) != nullptr, "the converted text ends in its buffer");
  char in_place[32] = {};
  std::strncpy(in_place, text, sizeof in_place - 1);
  const int rc2 = convert_trace_text(in_place, sizeof in_place);
  check(rc2 == 0 || rc2 == 100, "a trace conversion gives 0 or 100");
  check(std::memchr(in_place, '\0', sizeof in_place) != nullptr,
        "the trace text ends in its buffer");
}

// Every FuncList row names a function of the table, the stand-in of an
// unknown name, or none.
void check_funclist() {
  check(funclist_count >= 0 && (funclist_count == 0 || funclist_tbl != nullptr),
        "the FuncList rows have their count");
  for (int i = 0; i < funclist_count; ++i) {
    const FuncLinkRow& row = funclist_tbl[i];
    check(row.function == nullptr || row.function == illegal_qvfunc ||
              qvfunc_row_of(row.function) != nullptr,
          "a FuncList row names a row function");
    check(row.code >= 0 && row.code <= 0xFFFF, "a FuncList code is 16 bits");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::vector<std::string_view> pieces = qvfuzz::split_members(data, size);
  if (pieces.size() > 1) {
    qvfuzz::install_members({{"FUNCLIST.DAT", pieces[0]}});
    if (qvfuzz::run_to_stop(funclist_dat_read)) check_funclist();
  }
  const std::string_view last = pieces.back();
  const std::string text(last.substr(0, kTextMax));
  const char* t = text.c_str();  // ends at the first NUL, as screen data does
  check_parse(t);
  check_bracket(t);
  check_signo(t);
  qvfuzz::run_to_stop([t] { check_eval(t); });
  qvfunc_err_flag = 0;
  return 0;
}
