// memfile.h - channel-0 member reading for the loaders of task 1.
//
// Every operation works on channel 0 and the container ZelDatFile. Line
// counting lets the definition readers name the line of an error.
#ifndef QV_BASE_MEMFILE_H
#define QV_BASE_MEMFILE_H

#include <cstddef>
#include <cstdint>

// Bytes of the line buffer of the configuration members (with the NUL): a
// longer line arrives in pieces of 99 characters, each read as a line.
constexpr int kMemberLineSize = 100;

// 1 opened, 0 not. The mode is ignored: members are always read.
int memfile_open(const char* name, const char* mode);
// As memfile_open; first switches line counting on with the counter at 0
// (also when the open then fails).
int memfile_open_counted(const char* name, const char* mode);
// buf with the next line (at most max-1 bytes), or null at the end. While
// counting is on each call adds 1 to the counter, the last failing call
// included.
char* memfile_gets(char* buf, int max);
// Reads size x count bytes; whole items read (bytes read / size); 0 when
// size or count is 0.
std::size_t memfile_read(void* buf, std::size_t size, std::size_t count);
// Rewinds the member and drops n lines: 0, or -1 when the rewind fails or the
// member ends first.
int memfile_skip_lines(int n);
// The line counter; keep 0 also switches counting off and clears it.
std::int32_t memfile_line_count(int keep);
// Power-on state: no line counting (the channel is the archive's).
void memfile_reset();
// Closes channel 0 (0).
std::int16_t memfile_close();

#endif
