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
