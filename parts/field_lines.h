// field_lines.h - how a string field breaks its text into lines: the layout
// requests that the text readers set in text_layout_flags.
#ifndef QV_PARTS_FIELD_LINES_H
#define QV_PARTS_FIELD_LINES_H

#include <cstdint>

// Characters a program number takes in a program list ("O" and its digits
// with a blank): 5, or 9 with 8-digit program numbers.
int field_program_room();

// One line of at most w characters of the text at p under the layout
// requests flags (kLayout... of parts/data_field.h): its characters (line
// feeds shown as ";") go into body, ended by a 0 (body holds w + 1 bytes);
// *next gets where the next line begins. program_room: the characters kept
// for a program number. Returns the characters in body.
int field_line(const char* p, int w, std::uint16_t flags, int program_room, char* body,
               const char** next);

#endif
