// Stand-ins for the services of parts and display that the base services and
// the executor call. Each keeps the interface of the real one, declared in its
// module's header, and gives its neutral answer: nothing drawn, nothing found,
// 0 for counts and flags.
#include <cstdint>

#include "base/parts_services.h"
#include "parts/button_lamp.h"
#include "parts/data_field.h"
#include "parts/display_list.h"
#include "parts/flow_message_internal.h"
#include "parts/history_export.h"
#include "parts/history_internal.h"
#include "parts/message_log.h"
#include "parts/part_redraw.h"
#include "parts/pmc_texts.h"
#include "parts/text_message_internal.h"

namespace {
// The result of a value source that draws nothing: the empty text.
QvResult empty_text() {
  QvResult r;
  r.text = "";
  return r;
}
}  // namespace

// ---- buttons and lamps ----
// No function-part record shares an input part's identifier.
int set_input_part_state(std::int32_t /*screen*/, const PartId* /*id*/, int /*action*/) {
  return -3;
}

// ---- history queries ----
// msghis reports itself as not available to screen data; a script gets the
// failure text.
QvResult msghis(std::int32_t log, std::int32_t kind, std::int32_t link, std::int32_t line,
                std::int32_t unused, std::int32_t value, std::int32_t value2, int task) {
  if (task != 0) return qvfunc_failure(kQvResultText);
  QvFuncArgs args{{log, kind, link, line, unused, value, value2}};
  return qvfunc_not_available(qv_cnc_msghis, &args);
}

// ---- text messages, histories and message logs ----
QvResult qv_AlarmLog(void* /*part*/, int /*task_index*/) { return empty_text(); }
void show_file_op_message(int /*code*/, int /*mode*/, const char* /*file_name*/) {}

