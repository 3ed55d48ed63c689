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

// convert_func_pmc_args of a bracket-form text in place: 0, or 100 (the text
// is left).
int convert_trace_text(char* text);
// A sequential area and number of an indirect block into a PMC area and
// byte: 0, or 102 when no row holds the number or it names a bit other than
// 0. signo_to_pmc_bit gives the bit as well (102 only without a row).
int signo_to_pmc_byte(std::int32_t* area, std::int32_t* number);
int signo_to_pmc_bit(std::int32_t* area, std::int32_t* number, std::int32_t* bit);
// Rounds the count element sizes of an indirect PMC block up to even numbers
// when the block (PMC area, byte) lies in the word area.
void word_area_even_sizes(std::int32_t area, std::int32_t byte, int count, int* sizes);

#endif
