// screen_load_internal.h - loading the member screens of a group: each screen's
// ".def", ".crt" and ".mcd" members in this order, the first drawing of its
// live parts, the set-up of a whole group (saving the background first when
// the group opens as a popup) and the exchange of sub-screens inside a
// running group.
#ifndef QV_EXECUTOR_SCREEN_LOAD_INTERNAL_H
#define QV_EXECUTOR_SCREEN_LOAD_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "base/autochg.h"

// Member file names: the screen name followed by the member's extension.
constexpr std::size_t kMemberNameSize = 24;
inline constexpr char kDefMemberExt[] = ".def";
inline constexpr char kCrtMemberExt[] = ".crt";
inline constexpr char kMcdMemberExt[] = ".mcd";
// Writes screen + extension into out (kMemberNameSize bytes), cut to fit.
void member_file_name(char* out, const char* screen, const char* extension);


// Loads the ".mcd" member of op_scrn and brings its live parts up: 0, or -1
// after printing why.
int scrn_mcd_load(const char* member);
// Loads the ".crt" member of op_scrn (flag 1 for a main screen of a group):
// 0, or -1 after printing the member name and why.
int scrn_crt_load(const char* member, std::int16_t flag, std::int16_t* ctrl_words);
// Loads one screen completely (".def", ".crt", ".mcd") at a member position:
// 0 or the first nonzero result.
int scrn_files_load(const char* screen, int position);
// Loads and draws every member of a group (their ".def" members are loaded
// beforehand by the group run): 0 or -1.
int _setup(const char* group);
// Draws the loaded group again as its set-up draws it, its screens' state
// kept: the screen cleared (a popup: its window only), each member's drawings,
// fields, live parts, list and combo boxes, then a message box that waits
// for the group. The popup levels and the screens' focus are left alone.
void scrn_grp_draw_again(const char* group, bool popup);
// Bits of the sub-screen exchange flags.
constexpr std::uint8_t kSubscrnLeaveOld = 0x01;  // leave the old screen at the release
constexpr std::uint8_t kSubscrnFocusMoved = 0x02;

// Exchanges the sub-screens a request names at positions 1 to n - 1: 0, or
// -1. kSubscrnFocusMoved is set in *flags when the focus went to a new
// sub-screen.
int sub_scrn_change(const char* group, int n, AutoChgRequest* request, std::uint8_t* flags);

#endif
