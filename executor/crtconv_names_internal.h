// crtconv_names_internal.h - the screen-name conversion lists of "CRTCONV.TXT"
// and their lookup.
#ifndef QV_EXECUTOR_CRTCONV_NAMES_INTERNAL_H
#define QV_EXECUTOR_CRTCONV_NAMES_INTERNAL_H

#include <cstddef>
#include <cstdint>

// Pairs of "CRTCONV.TXT": first[i] is a screen's internal name, second[i] the
// name the messages show beside it.
struct CrtConvNames {
  char** first;
  char** second;
  std::int16_t count;
};
extern CrtConvNames crtconv_names;

// Reads the screen-name conversion lists from "CRTCONV.TXT".
void MakeScreenNameTbl();

// Searches the screen-name conversion lists: direction 0 looks the name up
// among the internal names and gives its partner, any other direction the
// other way. 1 with the partner copied into out (cut to out_size - 1
// characters), else 0 with out empty. Names compare exactly.
int crtconv_lookup(int direction, const char* name, char* out, std::size_t out_size);

// The screen-name conversion lists freed.
void crtconv_names_reset();

#endif
