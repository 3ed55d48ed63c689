// reader_frame.h - what every QV function body shares: the CNC path switch,
// the delivery of a return code into a PMC word, the three-line error text
// and the name of a calling indirect function.
#ifndef QV_DATAFUNC_READER_FRAME_H
#define QV_DATAFUNC_READER_FRAME_H

#include <cstdint>

void enter_cnc_path(std::int32_t path, std::int16_t* saved);
void leave_cnc_path(std::int32_t path, std::int16_t saved);
int qvfunc_result_to_pmc(std::int32_t code, std::int32_t type_code, std::int32_t address, int task);
void qvfunc_error_text(std::int32_t code, const char* name, const char* args, char* line1,
                       char* line2, char* line3);

extern std::int32_t qvfunc_caller_named;
extern char qvfunc_caller_name[];

#endif
