// pmc_signo.h - PMC addresses in the sequential signal notation.
#ifndef QV_DATAFUNC_PMC_SIGNO_H
#define QV_DATAFUNC_PMC_SIGNO_H

#include <cstdint>

// Area text and number of a PMC signal (area letter, byte, bit): 0, or 100
// when the signal has no sequential number.
int pmc_letter_to_signo(char letter, std::int32_t address, std::int32_t bit, const char** area_text,
                        std::int32_t* number);
// Rewrites the PMC address arguments of a bracket-form call text
// (name[a_b_c]) into the sequential notation: 0, or 100 / 101 on an error.
int convert_func_pmc_args(const char* text, char* out);

#endif
