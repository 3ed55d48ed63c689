// reader_frame.h - what every CNC reader among the QV functions shares: the
// CNC path switch around its platform call, the error traces, the delivery of
// a return code into a PMC word and the layout word of the text it returns.
//
// Every body takes the interpreter index (task): 0 for screen data, bytecode
// scripts and mruby interpreter 0, 1 or 2 for the other mruby interpreters.
// Only index 0 switches the CNC path and shows traces; indexes 1 and 2 get
// the platform's return code in the script status record instead.
#ifndef QV_DATAFUNC_READER_FRAME_H
#define QV_DATAFUNC_READER_FRAME_H

#include <cstddef>
#include <cstdint>

// ---- CNC path ------------------------------------------------------------------------

// The CNC path a body works on, selected for the life of the scope: every CNC
// body that takes a path enters it through one of these, and through nothing
// else. Path 0 keeps the current path. A path that cannot be selected (one
// the CNC lacks, or one no 16-bit word holds) leaves the current path as it
// is and code() gives the switch's code: the body then fails with that code
// and reads or writes nothing, so nothing lands on the current path in its
// place. With switches false (interpreters 1 and 2, which never switch) the
// scope selects nothing and its code is 0. The path that was current comes
// back when the scope ends, on every way out.
class [[nodiscard]] CncPathScope {
 public:
  [[nodiscard]] explicit CncPathScope(std::int32_t path, bool switches = true);
  ~CncPathScope();
  CncPathScope(const CncPathScope&) = delete;
  CncPathScope& operator=(const CncPathScope&) = delete;
  // 0 when the path is selected (or kept), else the code of the failed switch.
  [[nodiscard]] int code() const { return code_; }
  // The path that was current when the scope began.
  [[nodiscard]] std::int16_t saved() const { return saved_; }

 private:
  std::int16_t saved_ = 0;
  bool changed_ = false;
  int code_ = 0;
};

// ---- return codes --------------------------------------------------------------------

// Writes code as a signed 16-bit word to the PMC word at address of the
// address type type_code (PMC unit as thousands): 0 when written; 1 when not
// delivered (type code 99, or the write failed: for task 0 the box "QVFunc
// Result notification" is shown and qvfunc_err_flag is set).
int qvfunc_result_to_pmc(std::int32_t code, std::int32_t type_code, std::int32_t address, int task);
// The result type code that asks for no delivery.
constexpr std::int32_t kQvNoResultPmc = 99;

// Three error-box lines: line1 "Ret=<code> <name>", line2 and line3 the first
// 26 and the next 26 characters of args (the rest is dropped). Each line
// holds at least kErrBoxLineSize (27) bytes. The caller sets the line count
// (3) and shows the box.
void qvfunc_error_text(std::int32_t code, const char* name, const char* args, char* line1,
                       char* line2, char* line3);
// qvfunc_error_text into errbox_lines, three lines, the box shown and
// qvfunc_err_flag set.
void qvfunc_error_box(std::int32_t code, const char* name, const char* args);

// Failure trace of a reader for task 0: qvfunc_err_flag is set and, unless rc
// is -1 (busy) and show_busy is false, the box shows call (the call in
// bracket form, e.g. "distance[2]") and "  Return Value= <rc>".
void qvfunc_fail_box(const char* call, int rc, bool show_busy = false);

// Stores rc in the return-code word of the script status record (ComParm),
// when there is one: what a reader running for interpreter 1 or 2 does.
void qvfunc_store_rc(int rc);

// ---- the indirect functions ----

// 1 when the enable signal of the indirect functions (the ready signal of
// the screen shown) is not configured or is on, else 0.
int indirect_enabled();

// ---- layout of a returned text ---------------------------------------------------------

// Layout bits for the string field that shows a reader's text; the reader
// sets them during its call and the field refresh clears them after each
// field.
extern std::int16_t text_layout_flags;
constexpr std::int16_t kLayoutSwapColours = 0x100;
constexpr std::int16_t kLayoutDashes = 0x200;
// Lines of a reader's text that the string field draws in swapped colours
// (a list's selection): the first, 1-based (0 none), and how many. Set by the
// reader like text_layout_flags and cleared with them after each field.
struct TextSelectedLines {
  std::int16_t first;
  std::int16_t count;
};
extern TextSelectedLines text_selected_lines;

// Characters the data field being refreshed holds: its byte size, halved for
// character kinds 1 and 2, a third for kind 3; 0 without a field.
int current_field_width();

// ---- the caller's name in traces -------------------------------------------------------

// While qvfunc_caller_named is 1, the traces of the text readers name
// qvfunc_caller_name (an indirect call's trace text) instead of themselves.
constexpr std::size_t kQvCallerNameSize = 64;
extern std::int32_t qvfunc_caller_named;
extern char qvfunc_caller_name[kQvCallerNameSize];
// The name a text reader's trace uses: qvfunc_caller_name while
// qvfunc_caller_named is set, else own.
const char* qvfunc_trace_name(const char* own);

// Power-on state: no layout flags, no selected lines, no caller name.
void reader_frame_reset();

#endif
