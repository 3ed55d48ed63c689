// record_sweep_test.cpp - the record field sweep over the demo's screen data:
// each number of each record of the screen members (".def", ".crt",
// ".mcd"), the part members and the settings members is set in turn to each
// extreme value while every other value stays as the demo has it. The
// runtime as it ships then powers on with the group of the changed member as
// its start-up group, runs its refresh and draw passes and has every switch
// of that screen touched. A value passes when no sanitizer report, crash or
// hang comes and, for a screen or part member, the run ends with the screen
// drawn or with the runtime's own report on the console (a refused record
// names itself there). A value taken without a report must also leave the
// runtime holding something of its own (QV_SWEEP_HELD=crt judges the ".crt"
// members' values only, QV_SWEEP_HELD=0 none): not what another of the
// field's values leaves (a number cut or clamped onto another by its
// reader), except as far as the field's format itself keeps only part of
// the number (kCutFields). Every line of every record is swept: the first line
// of each record keyword of each member (and every line of the settings
// members) takes every extreme; the later lines of a keyword, whose fields
// the first line has taken to every extreme, take the values whose low
// byte or low 16 bits give back their own valid value (once for each valid
// value a field holds on the keyword's lines). A field's valid value runs
// too, written in the width of the others, for them to be compared with.
//
// The runtime is global-state code that never returns: each value runs in a
// child forked from this process, which loads the runtime libraries, the
// machine and the screen data once and never starts a task itself. The
// values are dealt out to shards that ctest runs side by side.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <link.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "host/fork_report.h"
#include "host/machine.h"
#include "host/runner.h"
#include "support/printed_text.h"
#include "tools/qvcontainer.h"
#include "tovi_sim.h"
#include "test_paths.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime has it; its headers of this compiler do not declare it.
extern "C" void __sanitizer_purge_allocator();
#else
#include <malloc.h>
#endif

namespace {

constexpr std::int64_t kExtremes[] = {INT32_MIN, -1, 0, 32767, 32768, 65535, INT32_MAX};
// Also 65536 and 256 plus the valid value: a cut to 16 bits or to a byte
// gives the valid value back.
constexpr std::int64_t kPast16Bits = 65536;
constexpr std::int64_t kPastByte = 256;
// One ctest entry a shard; tests/sweep/CMakeLists.txt sets the count.
constexpr int kShards = QV_SWEEP_SHARDS;
// Unset, the sweep takes each field of each kind of record once, where the
// demo first has it (kind_key), and every settings line: every kind of field
// at every extreme. QV_SWEEP_FULL=1 (make sweep) takes every line of every
// member.
const bool full_sweep = [] {
  const char* full = std::getenv("QV_SWEEP_FULL");
  return full != nullptr && std::strcmp(full, "0") != 0;
}();

// The fields whose format maps several numbers onto one (the low bits of a
// number, a flag tested for 0, a default for 0 or -1): two values that the
// field's cut maps apart must not load alike; two it maps alike may (the
// line's text left in a buffer may still tell them apart). A field is named by its member (or the ending of its name), then by its record's
// keyword (a directive's, ending in ":", as the start of its line) or, in a
// settings member, its line, and its place among the numbers of the line
// (from 0) or, for a record whose names hold digits, its word (from 0, the
// keyword; words are split at blanks, so a quoted text of the record counts
// as many words as it has).
enum class At { kPlace, kWord };
struct CutField {
  const char* member;
  const char* keyword;  // nullptr: a settings line
  int line;
  int place;
  std::int64_t (*cut)(std::int64_t);  // what the field keeps of a number
  const char* why;
  At at = At::kPlace;
};
std::int64_t low_byte(std::int64_t v) { return v & 0xFF; }
// The packed time of a message list: -1 is 255, any other number of
// milliseconds the low 8 bits of (seconds x 16 + the milliseconds left).
std::int64_t packed_time(std::int64_t ms) { return ms == -1 ? 0xFF : ((ms / 1000) * 16 + ms % 1000) & 0xFF; }
std::int64_t qvprm_key(std::int64_t v) { return v >= 1 && v <= 32 ? v : 0; }
std::int64_t bit_number(std::int64_t v) { return v >= 0 && v <= 7 ? v : -1; }
std::int64_t nonzero(std::int64_t v) { return v != 0 ? 1 : 0; }
// A palette colour of a drawing record: -1 the builders' default colour,
// which is 0 while a screen or a part member is read.
std::int64_t palette_colour(std::int64_t v) { return v == -1 ? 0 : v; }
// A byte read from -128 to 255: -1 is 255.
std::int64_t signed_byte(std::int64_t v) { return v < 0 ? v + 256 : v; }
// A character kind -i is line i of "MSGCKIND.txt", which the demo does not
// have: kind 0.
std::int64_t message_kind(std::int64_t v) { return v < 0 ? 0 : v; }
// A history's log number: 1 to 4 the log, any other the index past them.
std::int64_t log_number(std::int64_t v) { return v >= 1 && v <= 4 ? v : 0; }
// The room a count gives a list that is trimmed to its entries once read:
// only whether there is room is kept.
std::int64_t room_trimmed(std::int64_t v) { return v > 0 ? 1 : 0; }
std::int64_t is_eight(std::int64_t v) { return v == 8 ? 1 : 0; }
// A history's line height: 0 is the cell height of its kind (the message
// field's plus its y offset), 16 for the demo's histories, of kind 0 with no
// offsets.
std::int64_t line_height(std::int64_t v) { return v == 0 ? 16 : v; }
// A code of at most four hexadecimal digits: the first four characters of the
// number as written (its sign among them).
std::int64_t four_hex_digits(std::int64_t v) { return std::strtoll(std::to_string(v).substr(0, 4).c_str(), nullptr, 16); }
// A part identifier's sub-kind: bits 4 to 6 of its flags byte, none when
// negative.
std::int64_t subkind_bits(std::int64_t v) { return v < 0 ? 0 : v & 7; }
// A colour number of a colour-number drawing record (its row is taken when
// the record is read): a row of "CHGCOLOR.TXT"; -1 the row the builders'
// default colour names, which is 0 while a part member is read; any other
// number the row of the default colour in every set.
std::int64_t chgcolor_rows = 0;  // the rows of the demo's "CHGCOLOR.TXT"
std::int64_t color_number(std::int64_t v) {
  if (v == -1) v = 0;
  return v >= 0 && v < chgcolor_rows ? v : -1;
}
constexpr CutField kCutFields[] = {
    {".CRT", "FH", 0, 0, low_byte, "a history's date text kind that is not negative is taken as its low byte"},
    {".CRT", "FH", 0, 1, low_byte,
     "a history's message text kind that is not negative is taken as its low byte"},
    {".CRT", "FL", 0, 7, packed_time, "a message list's time value 8 is kept as its packed time byte"},
    {".CRT", "FL", 0, 11, packed_time, "a message list's time value 12 is kept as its packed time byte"},
    {".CRT", "FL", 0, 14, packed_time, "a message list's time value 15 is kept as its packed time byte"},
    {".CRT", "FL", 0, 17, packed_time, "a message list's time value 18 is kept as its packed time byte"},
    {".CRT", "ID:", 0, 1, subkind_bits,
     "an identifier's number is its sub-kind: 3 bits of its flags byte, a negative one 0"},
    {".PRT", "ID:", 0, 1, subkind_bits,
     "an identifier's number is its sub-kind: 3 bits of its flags byte, a negative one 0"},
    {".PRT", "Ld", 0, 5, color_number, "a colour number outside its table draws with the default colour"},
    {".PRT", "Pd", 0, 6, color_number, "a colour number outside its table draws with the default colour"},
    {".PRT", "ad", 0, 7, color_number, "a colour number outside its table draws with the default colour"},
    {".PRT", "cd", 0, 5, color_number, "a colour number outside its table draws with the default colour"},
    {".PRT", "rd", 0, 10, color_number, "a colour number outside its table draws with the default colour"},
    {".CRT", "L", 0, 5, palette_colour, "a line's colour -1 is the default colour, 0"},
    {".CRT", "R", 0, 9, palette_colour, "a frame's colour -1 is the default colour, 0"},
    {".CRT", "r", 0, 10, palette_colour, "a filled frame's colour -1 is the default colour, 0"},
    {".CRT", "C", 0, 4, palette_colour, "a circle's colour -1 is the default colour, 0"},
    {".CRT", "c", 0, 5, palette_colour, "a filled circle's colour -1 is the default colour, 0"},
    {".PRT", "R", 0, 9, palette_colour, "a frame's colour -1 is the default colour, 0"},
    {".PRT", "r", 0, 10, palette_colour, "a filled frame's colour -1 is the default colour, 0"},
    {".PRT", "C", 0, 4, palette_colour, "a circle's colour -1 is the default colour, 0"},
    {".PRT", "c", 0, 5, palette_colour, "a filled circle's colour -1 is the default colour, 0"},
    {".CRT", "F", 0, 4, nonzero, "a field's size flag is tested for 0", At::kWord},
    {".CRT", "FF", 0, 4, nonzero, "a field's size flag is tested for 0", At::kWord},
    {".CRT", "FN", 0, 4, nonzero, "a field's size flag is tested for 0", At::kWord},
    {".CRT", "FK", 0, 4, nonzero, "a field's size flag is tested for 0", At::kWord},
    {".CRT", "FI", 0, 5, nonzero, "a field's size flag is tested for 0", At::kWord},
    {".CRT", "F", 0, 17, nonzero, "a field's centring mode is tested for 0", At::kWord},
    {".CRT", "FF", 0, 19, nonzero, "a field's centring mode is tested for 0", At::kWord},
    {".CRT", "FN", 0, 23, nonzero, "a field's centring mode is tested for 0", At::kWord},
    {".CRT", "FK", 0, 23, nonzero, "a field's centring mode is tested for 0", At::kWord},
    {".CRT", "FI", 0, 19, nonzero, "a field's centring mode is tested for 0", At::kWord},
    {".CRT", "F", 0, 18, nonzero, "a field's limit flag is tested for 0", At::kWord},
    {".CRT", "FF", 0, 20, nonzero, "a field's limit flag is tested for 0", At::kWord},
    {".CRT", "FN", 0, 24, nonzero, "a field's limit flag is tested for 0", At::kWord},
    {".CRT", "FK", 0, 24, nonzero, "a field's limit flag is tested for 0", At::kWord},
    {".CRT", "FI", 0, 20, nonzero, "a field's limit flag is tested for 0", At::kWord},
    {".CRT", "FN", 0, 26, is_eight, "a field's vertical mode is tested for 8", At::kWord},
    {".CRT", "FK", 0, 26, is_eight, "a field's vertical mode is tested for 8", At::kWord},
    {".CRT", "FI", 0, 26, message_kind,
     "a key-in line's message kind -i is line i of \"MSGCKIND.txt\", kind 0 without it", At::kWord},
    {".CRT", "FH", 0, 11, line_height, "a history's line height 0 is its kind's cell height", At::kWord},
    {".CRT", "FH", 0, 12, line_height, "a history's line height 0 is its kind's cell height", At::kWord},
    {".CRT", "FH", 0, 30, log_number, "a history's log number outside 1 to 4 names no log", At::kWord},
    {".MCD", "M4", 0, 5, nonzero, "a part row's bit flag is tested for 0", At::kWord},
    {".MCD", nullptr, 1, 9, room_trimmed,
     "the no-action slots' count is room for a list trimmed to its entries once the screen is read"},
    {"FUNCLIST.DAT", nullptr, 1, 2, nonzero, "a function line's flag is tested for 0 (a QV function)",
     At::kWord},
    {"FUNCLIST.DAT", nullptr, 2, 2, nonzero, "a function line's flag is tested for 0 (a QV function)",
     At::kWord},
    {"FUNCLIST.DAT", nullptr, 3, 2, nonzero, "a function line's flag is tested for 0 (a QV function)",
     At::kWord},
    {"QVINTENV.DAT", nullptr, 19, 1, signed_byte, "an option byte reads -1 as 255"},
    {"QVINTENV.DAT", nullptr, 19, 2, signed_byte, "an option byte reads -1 as 255"},
    {"QVINTENV.DAT", nullptr, 19, 3, signed_byte, "an option byte reads -1 as 255"},
    {"QVINTENV.DAT", nullptr, 19, 8, signed_byte, "an option byte reads -1 as 255"},
    {"QVINTENV.DAT", nullptr, 19, 9, signed_byte, "an option byte reads -1 as 255"},
    {"QVINTENV.DAT", nullptr, 33, 0, low_byte,
     "the CNC screen information's path count is a byte: the line's low 8 bits"},
    {"QVINTENV.DAT", nullptr, 34, 0, low_byte,
     "the CNC screen information's request flag is a byte: the low 8 bits of the line's first number"},
    {"QVPRM.INI", nullptr, 3, 0, qvprm_key, "a setting line whose key is not 1 to 32 is ignored"},
    {"QVPRM.INI", nullptr, 3, 2, bit_number, "a setting line's bit number outside 0 to 7 changes nothing"},
    {"QVPRM.INI", nullptr, 3, 3, nonzero, "key 10 is a bit: it is 1 when the value is not 0"},
    {"QVINTENV.DAT", nullptr, 5, 0, four_hex_digits,
     "a user screen's code is read as at most four hexadecimal digits: the number's first four characters"},
};

// The numbers that the runtime does not keep as numbers: a number the member
// does not use, a flag only tested for 0, a digit of a name. What two of
// their values leave held may differ only by the line's text left in a
// buffer, or not at all: it says nothing of a cut, and they are not
// compared. Nor are numbers read in fixed columns, which a value written
// wider than its column does not stand for. Named as in kCutFields, a
// settings line by its lines (first to last, every step-th); place -1 is
// every place of the line.
struct UnheldField {
  const char* member;
  const char* keyword;  // nullptr: by line
  int first_line;
  int last_line;
  int step;
  int place;
  const char* why;
};
constexpr UnheldField kUnheldFields[] = {
    {".DEF", "QV2", 0, 0, 1, 0, "line 1's number after the version is not used"},
    {".DEF", nullptr, 2, 2, 1, 1, "line 2's conditional-switch indicator is only tested for 0"},
    {".MCD", "M7", 0, 0, 1, 3, "the number after a range lamp's variable type is not used"},
    {"QVINTENV.DAT", nullptr, 1, 1, 1, 0, "the digit ends the PMC model's name, compared whole with the model names"},
    {"QVINTENV.DAT", nullptr, 16, 17, 1, -1, "lines 13 + 3 n and 14 + 3 n are not used"},
    {"QVINTENV.DAT", nullptr, 20, 25, 1, -1, "lines 17 + 3 n to 22 + 3 n are not used"},
    {"QVINTENV.DAT", nullptr, 19, 19, 1, 0, "option 1 of line 16 + 3 n is not used"},
    {"QVINTENV.DAT", nullptr, 19, 19, 1, 4, "option 5 of line 16 + 3 n is not used"},
    {"QVINTENV.DAT", nullptr, 28, 28, 1, -1, "line 25 + 3 n is not used"},
    {"QVINTENV.DAT", nullptr, 30, 31, 1, -1, "lines 27 + 3 n and 28 + 3 n are not used"},
    {"QVINTENV.DAT", nullptr, 32, 32, 1, -1, "the two numbers of line 29 + 3 n are not used (the name after them is)"},
    {"SCREEN.INF", nullptr, 4, 19, 3, -1,
     "a member line's exchangeable flag is only tested for 0, and its third number is read and not used"},
    {"SCREEN.INF", nullptr, 20, 25, 1, 16, "an extension line's 17th number is past its 16 and not read"},
    {"M02AREA.DAT", nullptr, 1, 7, 1, -1,
     "the box's area member is read only while its box is shown, which no switch of the start-up group asks "
     "for: what differs is its text in the container's read buffer"},
    {"LAMPBASE.PRT", nullptr, 1, INT32_MAX, 1, -1,
     "an image lamp's base is drawn once and keeps nothing: its header counts size room that the drawing "
     "frees, its records are drawn and dropped (a header that does not fit is reported)"},
    {"RBSCRIPT.LST", nullptr, 2, INT32_MAX, 1, -1,
     "a script list's numbers are read in fixed fields of five characters: a value written wider is read in "
     "part and moves the fields after it, so the sweep's values do not stand for themselves there"},
    {"TMSCRIPT.LST", nullptr, 2, INT32_MAX, 1, -1,
     "a script list's numbers are read in fixed fields of five characters: a value written wider is read in "
     "part and moves the fields after it, so the sweep's values do not stand for themselves there"},
    {"LAMPLIST", nullptr, 1, 2, 1, -1,
     "a lamp list row is read in fixed columns of 3 to 5 characters (a wider value is read in part and moves "
     "the columns after it), looked up at each draw and dropped"},
};
bool ends_with(const std::string& s, const char* tail);
// Whether a table's member names this one: the member itself, or an
// extension (".CRT") every member of it.
bool names_member(const char* table_member, const std::string& name) {
  return name == table_member || (table_member[0] == '.' && ends_with(name, table_member));
}
bool unheld(const std::string& member, const std::string& keyword, int line, int place) {
  return std::any_of(std::begin(kUnheldFields), std::end(kUnheldFields), [&](const UnheldField& u) {
    const bool named = names_member(u.member, member);
    const bool where = u.keyword != nullptr
                           ? keyword == u.keyword
                           : line >= u.first_line && line <= u.last_line && (line - u.first_line) % u.step == 0;
    return named && where && (u.place < 0 || u.place == place);
  });
}
// The words of a record that hold digits but no number: their values still
// run, but what they leave held is not compared. Named as kCutFields name a
// field, by the word of the line (from 0, the keyword).
struct TextField {
  const char* member;
  const char* keyword;
  int word;
  const char* why;
};
constexpr TextField kTextFields[] = {
    {".CRT", "ID:", 0,
     "an identifier is a text of six digits (class, number): any value written names no part"},
    {".PRT", "ID:", 0,
     "an identifier is a text of six digits (class, number): any value written names no part"},
    {".CRT", "FH", 35, "a history's date format: six one-character field codes between separators"},
    {".CRT", "FH", 36, "a history's time format: six one-character field codes between separators"},
    {".CRT", "FH", 37, "a history's elapsed-time format: three one-character codes and separators"},
};

// Ticks for power-on and the first draw of the start-up group, after each
// touch and each release (a refresh pass is a tick), and at the end.
constexpr std::uint32_t kPowerOnTicks = 400;
constexpr std::uint32_t kTouchTicks = 2;
constexpr std::uint32_t kAfterTouchesTicks = 10;

// The members swept: every screen and part member, and the settings members
// read as text.
const char* const kSettings[] = {"QVINTENV.DAT", "SCREEN2.INF", "SCREEN.INF", "AUTOCHG.TXT",
                                 "QVPRM.INI",    "PMCINFO.TXT", "RNGCOLOR.TXT", "CHGCOLOR.TXT",
                                 "M02AREA.DAT",  "MAINLIST",    "LAMPLIST",     "SPEEDS",
                                 "FUNCLIST.DAT", "OBJECTID.LST", "RBSCRIPT.LST", "TMSCRIPT.LST"};

bool ends_with(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool is_screen_member(const std::string& name) {
  return ends_with(name, ".DEF") || ends_with(name, ".CRT") || ends_with(name, ".MCD");
}

// One value of the sweep: the member, where its number stands and what it
// becomes, and the group that starts. Every value of a field is written in
// the same width (spaces or zeros before it), so that the values of a field differ
// in their digits only: the member's size and every offset after the number
// stay the same, and what the runtime holds after the run differs only by
// what the reader made of the number. The field's valid value, written so,
// is the field's baseline.
struct Variant {
  std::size_t member = 0;
  std::size_t at = 0;  // offset of the number in the member
  std::size_t length = 0;
  std::int64_t value = 0;
  std::string group;
  std::size_t field = 0;   // the field's place in the sweep
  std::size_t width = 0;   // characters every value of the field takes
  bool baseline = false;   // the valid value, for the others to be compared with
  std::int64_t (*cut)(std::int64_t) = nullptr;  // what the field keeps of a number (kCutFields)
  bool judged = false;     // its values are compared by what they leave held
  bool sampled = false;    // in the sample the sweep takes by default (kind_key)
};

// What a child reports through its pipe.
struct Outcome {
  std::int32_t drawn = 0;     // the start-up screen's first text was drawn
  std::int32_t reported = 0;  // the runtime printed on the console
  std::int32_t hung = 0;      // the run stopped on a deadlock or a spin
  std::uint64_t held = 0;     // digest of what the runtime holds when drawn and at the end
  std::uint32_t notes = 0;    // notes on the screen data written (QvDataNoteCount)
  char text[240] = {};        // the console's start, or the failure
};

// Set once in the parent, inherited by every child.
qvsim::Machine machine;
qvsim::Runtime runtime;
qvcontainer::Container demo;
std::map<std::string, qvcontainer::Container> started;  // group -> the demo starting it
std::vector<Variant> variants;
std::map<std::string, std::string> landmarks;  // group -> the first text its screen draws
std::map<std::string, std::vector<std::pair<int, int>>> switches;  // group -> touch points
std::map<std::string, std::string> quiet;  // group -> what an unchanged run prints
std::map<std::string, std::uint32_t> quiet_notes;  // group -> the notes an unchanged run writes
std::string set_up_error;

// ---- what the runtime holds -------------------------------------------------
//
// The runtime keeps its loaded records in blocks of the controller's heap and
// in the writable data of its libraries. The digest covers both, word by word;
// a word that points into one of them counts as that block's place in the
// order of allocations (or the library segment) and the offset, so that two
// runs that load the same values give the same digest wherever the blocks
// landed. A word that points into other memory (a task's stack, the
// simulated controller's own) counts as such a pointer whatever its value,
// and the words that differ between runs of the unchanged demo (the task
// contexts saved with their stack addresses, counters of loop passes) are
// left out: they are learned for each group from three unchanged runs.

struct Region {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
};
std::vector<Region> runtime_segments;  // the writable segments of libzel*.so
// The two moments a digest is taken: when the start-up screen is first
// shown (its records loaded and held) and at the end of the run (after the
// touches, which may have left the screen and released its records).
constexpr int kMoments = 2;
// group -> the keys (region << 32 | offset) of the words that differ between
// its unchanged runs, per moment, in ascending order: the digest walks them
// in step with the words.
std::map<std::string, std::vector<std::uint64_t>> unsteady[kMoments];
// An undisturbed learning finds a few words that differ (task contexts, loop
// counters: 2 to 15 in the demo's groups); the attempts at a learning.
constexpr std::size_t kMaxUnsteadyWords = 64;
constexpr int kLearnAttempts = 3;
const std::vector<std::uint64_t>* skipped_words = nullptr;  // the running group's
// Which members' values are judged by what they leave the runtime holding:
// every member's (the words of kTextFields never); QV_SWEEP_HELD=crt the
// ".crt" members' only, QV_SWEEP_HELD=0 none.
enum class Compared { kNone, kCrt, kAll };
Compared compared_members() {
  const char* held = std::getenv("QV_SWEEP_HELD");
  if (held == nullptr) return Compared::kAll;
  if (std::strcmp(held, "0") == 0) return Compared::kNone;
  return std::strcmp(held, "crt") == 0 ? Compared::kCrt : Compared::kAll;
}
const Compared compared = compared_members();
// Whether the children take the digests of what the runtime holds.
const bool compare_held = compared != Compared::kNone;

void find_runtime_segments() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "/libzel") == nullptr) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) == 0) continue;
          const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
          runtime_segments.push_back(Region{start, start + ph.p_memsz});
        }
        return 0;
      },
      nullptr);
}

// The mappings of the process below 1 GiB each (the sanitizer's shadow and
// reserved spaces left out, whose ranges would take in plain numbers). Read
// twice a value: the file in one piece, each line's range parsed by hand.
std::vector<Region> other_mappings() {
  std::vector<Region> out;
  std::string text;
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char chunk[65536];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  close(fd);
  const auto hex = [&text](std::size_t* at, unsigned long long* value) {
    const std::size_t from = *at;
    *value = 0;
    for (; *at < text.size() && std::isxdigit(static_cast<unsigned char>(text[*at])) != 0; ++*at) {
      const char c = text[*at];
      *value = *value << 4 | static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return *at > from;
  };
  for (std::size_t at = 0; at < text.size();) {
    unsigned long long a = 0;
    unsigned long long b = 0;
    if (hex(&at, &a) && at < text.size() && text[at] == '-' && hex(&++at, &b) && b - a < (1ull << 30)) {
      out.push_back(Region{a, b});
    }
    at = text.find('\n', at);
    at = at == std::string::npos ? text.size() : at + 1;
  }
  return out;
}

// The digest's inner loops run for each of about half a million words, twice
// a value, and read the regions raw (the library segments hold the
// sanitizer's poisoned gaps between globals): no sanitizer checks in them.
#define QV_UNCHECKED __attribute__((no_sanitize("address,undefined")))

struct Mix {
  std::uint64_t h = 1469598103934665603ull;
  void add(std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
    h ^= h >> 29;
  }
};

// What a word names when it points into memory: a held region (its place in
// the walk) or another mapping (a foreign tag), found among them sorted by
// start. Own regions lie inside mappings: the innermost (latest start) wins.
class Targets {
 public:
  explicit Targets(const std::vector<Region>& regions) {
    std::vector<std::pair<Region, std::uint64_t>> sorted;  // region, its place or the foreign tag
    for (std::size_t i = 0; i < regions.size(); ++i) sorted.emplace_back(regions[i], i);
    for (const Region& m : other_mappings()) sorted.emplace_back(m, kForeign);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
    for (const auto& [region, place] : sorted) table_.push_back(Entry{region.start, region.end, place});
    entries_ = table_.data();
    count_ = table_.size();
  }

  // The word as the digest takes it: a number, or a pointer turned into its
  // target.
  QV_UNCHECKED __attribute__((always_inline)) std::uint64_t value(std::uint64_t w) {
    // Below 4 GiB a word is a number (32-bit fields side by side), never
    // taken for a pointer: the sanitizer's low shadow lies there, and
    // 2147483647 and -2147483648 would both read as pointers into it.
    if (w < (1ull << 32)) return w;
    // The first start past w: the previous pointer's when w lies between the
    // same two starts (the pointers of a region mostly name one place).
    if (next_ == 0 || w < entries_[next_ - 1].start || (next_ < count_ && w >= entries_[next_].start)) {
      next_ = first_start_past(w);
    }
    return target(w, next_);
  }

  struct Entry {
    std::uint64_t start;
    std::uint64_t end;
    std::uint64_t place;  // the region's place, or kForeign
    bool operator==(const Entry&) const = default;
  };
  // What names the words from low to high when no start lies between them
  // (split otherwise): of the four latest starts at or before them, those
  // that end past low, in the order the lookup takes them. Two tables that
  // give the same for low and high take every word from low to high alike.
  struct Names {
    bool split = false;
    std::size_t count = 0;
    Entry entries[4] = {};
    bool operator==(const Names&) const = default;
    // The same for the words from low up, low past the first of them.
    QV_UNCHECKED Names from(std::uint64_t low) const {
      Names out;
      out.split = split;
      for (std::size_t i = 0; i < count; ++i) {
        if (entries[i].end > low) out.entries[out.count++] = entries[i];
      }
      return out;
    }
  };
  QV_UNCHECKED Names names(std::uint64_t low, std::uint64_t high) const {
    Names out;
    std::size_t pos = first_start_past(low);
    if (pos != first_start_past(high)) {
      out.split = true;
      return out;
    }
    for (int back = 0; pos > 0 && back < 4; ++back) {
      const Entry& e = entries_[--pos];
      if (e.end > low) out.entries[out.count++] = e;
    }
    return out;
  }
  // The start of the first entry that starts past w (none: ~0).
  QV_UNCHECKED std::uint64_t start_past(std::uint64_t w) const {
    const std::size_t pos = first_start_past(w);
    return pos < count_ ? entries_[pos].start : ~0ull;
  }
  // The place in the table of the first entry that starts past w.
  QV_UNCHECKED std::size_t first_start_past(std::uint64_t w) const {
    std::size_t lo = 0;
    std::size_t hi = count_;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (w < entries_[mid].start) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }

 private:
  // Of the four latest starts at or before w (those before pos), the first
  // region holding w, else the first mapping holding it.
  QV_UNCHECKED std::uint64_t target(std::uint64_t w, std::size_t pos) const {
    const Entry* found = nullptr;
    for (int back = 0; pos > 0 && back < 4; ++back) {
      const Entry& e = entries_[--pos];
      if (w < e.end && (found == nullptr || e.place != kForeign)) found = &e;
      if (found != nullptr && found->place != kForeign) break;
    }
    if (found == nullptr) return w;
    if (found->place == kForeign) return 0xF0F0F0F0F0F0F0F0ull;  // a pointer into other memory
    return (0x5eedull << 48 | found->place) ^ ((w - found->start) << 20);
  }

  static constexpr std::uint64_t kForeign = ~0ull;
  std::vector<Entry> table_;
  const Entry* entries_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;  // the first start past the previous pointer
};

// The digest of the words: the sum of a hash of each key and value, which
// the words add into side by side (a chained hash would make each word wait
// for the one before), and which a page's words can add into as one sum.
// Two digests are equal when the same keys hold the same values (but for a
// chance of 2^-64).
struct SumWords {
  std::uint64_t sum = 0;
  QV_UNCHECKED __attribute__((always_inline)) void operator()(std::uint64_t key, std::uint64_t value) {
    std::uint64_t h = value ^ (key * 0x9e3779b97f4a7c15ull);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    sum += h;
  }
};

// The keys of the unsteady words, passed in ascending order.
class SkipCursor {
 public:
  explicit SkipCursor(const std::vector<std::uint64_t>* keys)
      : at_(keys != nullptr ? keys->data() : nullptr), end_(keys != nullptr ? keys->data() + keys->size() : nullptr) {}
  // Moves to the first key not below key; true when that is key.
  QV_UNCHECKED __attribute__((always_inline)) bool skipped(std::uint64_t key) {
    while (at_ != end_ && *at_ < key) ++at_;
    return at_ != end_ && *at_ == key;
  }
  // Whether a key in [from, to) is skipped; moves to the first not below from.
  QV_UNCHECKED bool any(std::uint64_t from, std::uint64_t to) {
    skipped(from);
    return at_ != end_ && *at_ < to;
  }
  const std::uint64_t* at() const { return at_; }
  void back_to(const std::uint64_t* at) { at_ = at; }

 private:
  const std::uint64_t* at_;
  const std::uint64_t* end_;
};

// Hands take the words of region r (number ri) that start in [from, to),
// from at a word of the region: each 8 bytes as a word, the bytes past the
// last whole word one by one.
template <typename Take>
QV_UNCHECKED void walk_words(const Region& r, std::size_t ri, std::uintptr_t from, std::uintptr_t to,
                             Targets& targets, SkipCursor& skip, Take& take) {
  const std::uint64_t base = std::uint64_t{ri} << 32;
  std::uintptr_t p = from;
  for (; p < to && p + 8 <= r.end; p += 8) {
    const std::uint64_t key = base | (p - r.start);
    if (!skip.skipped(key)) take(key, targets.value(*reinterpret_cast<const volatile std::uint64_t*>(p)));
  }
  for (; p < to; ++p) {
    const std::uint64_t key = base | (p - r.start);
    if (!skip.skipped(key)) take(key, *reinterpret_cast<const volatile std::uint8_t*>(p));
  }
}

// ---- the pages a child shares with the sweep's process ---------------------
//
// A run writes few of the pages of the libraries' writable data (most hold
// the sanitizers' static data and relocated pointers), and a child's first
// read of a page it has not touched costs it a fault of its own: reading all
// of them was most of the digest's time. A page that the child still shares
// with the sweep's process (/proc/self/pagemap: present, not mapped by the
// child alone) holds what that process's holds, so the digest adds the sum
// that process took of it, as long as each pointer there still names what it
// named for that process.

constexpr std::uintptr_t kPage = 4096;

// The words past 4 GiB (pointers) of the segments that lie between two
// starts of the table of targets: their places in the list of pointers and
// what names them.
struct PointerSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  Targets::Names names;
};

struct PageSums {
  bool taken = false;
  std::vector<std::vector<std::uint64_t>> sums;  // per runtime segment, per page: its words' sum
  // Each word past 4 GiB in the segments (a pointer) and what the digest
  // took for it, ascending, and their spans.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pointers;
  std::vector<PointerSpan> spans;
  std::uint64_t content = 0;  // the segments' words as they are (segments_digest)
};
PageSums shared_pages;  // taken by the sweep's process before its first child

// The words of the runtime segments as they are (pointers as numbers).
QV_UNCHECKED std::uint64_t segments_digest() {
  SumWords take;
  for (std::size_t ri = 0; ri < runtime_segments.size(); ++ri) {
    const Region& r = runtime_segments[ri];
    for (std::uintptr_t p = r.start; p < r.end; ++p) {
      take((std::uint64_t{ri} << 32) | (p - r.start), *reinterpret_cast<const volatile std::uint8_t*>(p));
    }
  }
  return take.sum;
}

// The pages of the runtime segments as this process holds them. Only for
// segments that start at a word's boundary (the pages then hold whole words).
QV_UNCHECKED PageSums take_page_sums() {
  PageSums out;
  if (sysconf(_SC_PAGESIZE) != static_cast<long>(kPage)) return out;
  Targets targets(runtime_segments);
  SkipCursor none(nullptr);
  for (std::size_t ri = 0; ri < runtime_segments.size(); ++ri) {
    const Region& r = runtime_segments[ri];
    if (r.start % 8 != 0) return PageSums{};
    std::vector<std::uint64_t>& sums = out.sums.emplace_back();
    for (std::uintptr_t page = r.start & ~(kPage - 1); page < r.end; page += kPage) {
      SumWords take;
      walk_words(r, ri, std::max(page, r.start), std::min(page + kPage, r.end), targets, none, take);
      sums.push_back(take.sum);
    }
    for (std::uintptr_t p = r.start; p + 8 <= r.end; p += 8) {
      const std::uint64_t w = *reinterpret_cast<const volatile std::uint64_t*>(p);
      if (w >= (1ull << 32)) out.pointers.emplace_back(w, targets.value(w));
    }
  }
  std::sort(out.pointers.begin(), out.pointers.end());
  out.pointers.erase(std::unique(out.pointers.begin(), out.pointers.end()), out.pointers.end());
  for (std::size_t i = 0; i < out.pointers.size();) {
    const std::size_t past = targets.first_start_past(out.pointers[i].first);
    std::size_t j = i;
    while (j + 1 < out.pointers.size() && targets.first_start_past(out.pointers[j + 1].first) == past) ++j;
    out.spans.push_back(PointerSpan{i, j, targets.names(out.pointers[i].first, out.pointers[j].first)});
    i = j + 1;
  }
  out.content = segments_digest();
  out.taken = true;
  return out;
}

// Whether the pointers first to last of the list name for targets what they
// named when the sums were taken, by names: looked at as one span where the
// same entries name them, split where targets has a start between them, and
// one by one where other entries name them.
QV_UNCHECKED bool span_holds(const PageSums& pages, Targets& targets, std::size_t first, std::size_t last,
                             const Targets::Names& names) {
  const std::uint64_t low = pages.pointers[first].first;
  const std::uint64_t high = pages.pointers[last].first;
  const Targets::Names now = targets.names(low, high);
  if (!now.split) {
    if (now == names.from(low)) return true;
    for (std::size_t i = first; i <= last; ++i) {
      if (targets.value(pages.pointers[i].first) != pages.pointers[i].second) return false;
    }
    return true;
  }
  const std::uint64_t start = targets.start_past(low);
  const auto* const at = &pages.pointers[0];
  const std::size_t past = static_cast<std::size_t>(
      std::lower_bound(at + first, at + last + 1, start, [](const auto& p, std::uint64_t v) { return p.first < v; }) -
      at);
  return span_holds(pages, targets, first, past - 1, names) && span_holds(pages, targets, past, last, names);
}

QV_UNCHECKED bool pointers_hold(const PageSums& pages, Targets& targets) {
  for (const PointerSpan& span : pages.spans) {
    if (!span_holds(pages, targets, span.first, span.last, span.names)) return false;
  }
  return true;
}

// The words of what the runtime holds, as the digest takes them, each handed
// to take with its key (region << 32 | offset), but for the keys in skip
// (ascending; null: none). Each region comes as its size first, keyed
// region << 32 | 0xFFFFFFFF. A digest (SumWords) takes the pages of the
// runtime segments that this child shares with the sweep's process as their
// sums in pages (null: none).
template <typename Take>
QV_UNCHECKED void held_words(const std::vector<std::uint64_t>* skip, Take& take, const PageSums* pages = nullptr) {
  std::vector<Region> regions = runtime_segments;
  for (const tovi_sim::HeapBlock& b : tovi_sim::heap_blocks()) {
    const auto start = reinterpret_cast<std::uintptr_t>(b.start);
    regions.push_back(Region{start, start + b.size});
  }
  Targets targets(regions);
  SkipCursor skips(skip);
  // The pages' sums hold while each pointer in them names what it named in
  // the sweep's process.
  const bool sums_hold = pages != nullptr && pages->taken && pointers_hold(*pages, targets);
  const int pagemap = sums_hold ? open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC) : -1;
  std::vector<std::uint64_t> entries;
  for (std::size_t ri = 0; ri < regions.size(); ++ri) {
    const Region& r = regions[ri];
    const std::uint64_t base = std::uint64_t{ri} << 32;
    // The size's key follows every offset of the region among the skipped
    // keys: look it up, then walk from the region's first key.
    const std::uint64_t* const region_skips = skips.at();
    if (!skips.skipped(base | 0xFFFFFFFFu)) take(base | 0xFFFFFFFFu, r.end - r.start);
    skips.back_to(region_skips);
    if constexpr (std::is_same_v<Take, SumWords>) {
      if (pagemap >= 0 && ri < pages->sums.size()) {
        const std::vector<std::uint64_t>& sums = pages->sums[ri];
        const std::uintptr_t first = r.start & ~(kPage - 1);
        entries.assign(sums.size(), 0);
        const auto bytes = static_cast<ssize_t>(entries.size() * sizeof entries[0]);
        const bool read = pread(pagemap, entries.data(), static_cast<std::size_t>(bytes),
                                static_cast<off_t>(first / kPage * sizeof entries[0])) == bytes;
        for (std::size_t i = 0; i < sums.size(); ++i) {
          const std::uintptr_t from = std::max(first + i * kPage, r.start);
          const std::uintptr_t to = std::min(first + (i + 1) * kPage, r.end);
          // Present (bit 63) and not mapped by this process alone (bit 56).
          const bool shared = read && (entries[i] >> 63 & 1) != 0 && (entries[i] >> 56 & 1) == 0;
          if (shared && !skips.any(base | (from - r.start), base | (to - r.start))) {
            take.sum += sums[i];
          } else {
            walk_words(r, ri, from, to, targets, skips, take);
          }
        }
        skips.skipped((base | 0xFFFFFFFFu) + 1);
        continue;
      }
    }
    walk_words(r, ri, r.start, r.end, targets, skips, take);
    skips.skipped((base | 0xFFFFFFFFu) + 1);
  }
  if (pagemap >= 0) close(pagemap);
}

std::uint64_t held_digest() {
  SumWords take;
  held_words(skipped_words, take, &shared_pages);
  return take.sum;
}

// Writes the words to a file (key, value, key, value ...) through a buffer
// of its own.
struct FileWords {
  std::FILE* out = nullptr;
  std::vector<std::uint64_t> buffer = std::vector<std::uint64_t>(8192);
  std::size_t used = 0;
  void operator()(std::uint64_t key, std::uint64_t value) {
    buffer[used++] = key;
    buffer[used++] = value;
    if (used == buffer.size()) flush();
  }
  void flush() {
    std::fwrite(buffer.data(), sizeof buffer[0], used, out);
    used = 0;
  }
};

// The words of what the runtime holds, into a file (for the unchanged runs
// that learn a group's unsteady words).
void write_held_words(const std::string& path) {
  FileWords take;
  take.out = std::fopen(path.c_str(), "wb");
  if (take.out == nullptr) return;
  held_words(nullptr, take);
  take.flush();
  std::fclose(take.out);
}

// The words a file holds: key, value, key, value ...
std::vector<std::uint64_t> read_held_words(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) return {};
  std::vector<std::uint64_t> words(static_cast<std::size_t>(size) / sizeof(std::uint64_t));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(words.data()),
          static_cast<std::streamsize>(words.size() * sizeof words[0]));
  std::remove(path.c_str());
  return words;
}

// Adds to skip the keys of a whose value differs in b or that b lacks.
void add_unsteady(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b,
                  std::set<std::uint64_t>* skip) {
  bool same_keys = a.size() == b.size();
  for (std::size_t i = 0; same_keys && i < a.size(); i += 2) same_keys = a[i] == b[i];
  if (same_keys) {
    for (std::size_t i = 0; i < a.size(); i += 2) {
      if (a[i + 1] != b[i + 1]) skip->insert(a[i]);
    }
    return;
  }
  std::map<std::uint64_t, std::uint64_t> in_b;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) in_b[b[i]] = b[i + 1];
  for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
    const auto it = in_b.find(a[i]);
    if (it == in_b.end() || it->second != a[i + 1]) skip->insert(a[i]);
  }
}

std::string member_text(std::size_t m) {
  return std::string(demo.members[m].data.begin(), demo.members[m].data.end());
}

std::size_t member_index(const std::string& name) {
  for (std::size_t m = 0; m < demo.members.size(); ++m) {
    if (demo.members[m].name == name) return m;
  }
  return demo.members.size();
}

// The number runs of a member's text that a record's reader takes as
// numbers: digits (with a leading minus) standing alone or between
// punctuation, outside quoted texts and comment lines, not part of a name.
std::vector<std::pair<std::size_t, std::size_t>> number_runs(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  bool quoted = false;
  bool comment = false;
  const auto word_char = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_';
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') {
      quoted = comment = false;
      ++i;
      continue;
    }
    if ((i == 0 || text[i - 1] == '\n') && c == ';') comment = true;
    if (c == '"') quoted = !quoted;
    if (quoted || comment) {
      ++i;
      continue;
    }
    const bool sign = c == '-' && i + 1 < text.size() &&
                      std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0;
    if ((sign || std::isdigit(static_cast<unsigned char>(c)) != 0) &&
        (i == 0 || !word_char(text[i - 1]))) {
      std::size_t end = i + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
      if (end == text.size() || !word_char(text[end])) out.emplace_back(i, end - i);
      i = end;
      continue;
    }
    ++i;
  }
  return out;
}

// The group whose screen reads the member: its own screen, or the first
// screen whose members name it; the start-up group for the settings.
std::string group_of(const std::string& name) {
  if (is_screen_member(name)) return name.substr(0, name.size() - 4);
  std::string stem = name;
  for (const char* screen : {"MAIN", "SETUP", "FOLDERS", "HIST", "SHEET", "M02"}) {
    for (const char* ext : {".DEF", ".CRT", ".MCD"}) {
      const std::size_t m = member_index(std::string(screen) + ext);
      if (m == demo.members.size()) continue;
      std::string text = member_text(m);
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (text.find(stem) != std::string::npos) return screen;
    }
  }
  return "MAIN";
}

// The touch points of a screen's switches: the middle of each "K1" and
// "K2" rectangle (the four numbers before the last of the line), the
// switches that leave the screen (screen calls, returns) last.
std::vector<std::pair<int, int>> touch_points(const std::string& def) {
  std::vector<std::pair<int, int>> stay;
  std::vector<std::pair<int, int>> leave;
  std::istringstream lines(def);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("K1 ", 0) != 0 && line.rfind("K2 ", 0) != 0) continue;
    std::istringstream in(line);
    std::vector<std::string> t{std::istream_iterator<std::string>(in),
                               std::istream_iterator<std::string>()};
    if (t.size() < 6) continue;
    const std::size_t n = t.size();
    const int x = (std::atoi(t[n - 5].c_str()) + std::atoi(t[n - 3].c_str())) / 2;
    const int y = (std::atoi(t[n - 4].c_str()) + std::atoi(t[n - 2].c_str())) / 2;
    const bool leaves = t[0] == "K1" && (t[2] == "5" || t[2] == "13");
    (leaves ? leave : stay).emplace_back(x, y);
  }
  stay.insert(stay.end(), leave.begin(), leave.end());
  return stay;
}

// The first quoted text of a ".crt" member's "S" records.
std::string first_text(const std::string& crt) {
  std::istringstream lines(crt);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("S ", 0) != 0) continue;
    const std::size_t a = line.find('"');
    const std::size_t b = a == std::string::npos ? a : line.find('"', a + 1);
    if (b != std::string::npos) return line.substr(a + 1, b - a - 1);
  }
  return "";
}

// The record a number belongs to, for the sweep to take each field of each
// record once: a screen or part member's record by its member and keyword
// (the first word of its line) and the number's place in the line; a
// settings member's line by its member and line.
std::string field_key(const std::string& name, const std::string& text, std::size_t at,
                      std::size_t place) {
  const std::size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
  const std::string line = text.substr(start, text.find('\n', start) - start);
  const std::string keyword = line.substr(0, line.find(' '));
  const bool named = !keyword.empty() && std::isalpha(static_cast<unsigned char>(keyword[0])) != 0;
  const bool record_member = is_screen_member(name) || ends_with(name, ".PRT");
  const std::string owner =
      record_member && named ? name + " " + keyword : name + ":" + std::to_string(start);
  return owner + " #" + std::to_string(place);
}

// The field's place among the fields of its kind of record across the demo:
// a record keyword's numbers are one kind in every member of one extension
// (".crt", ".PRT", ".def", ".mcd"); a settings line is its own.
std::string kind_key(const std::string& name, const std::string& text, std::size_t at, std::size_t place) {
  const std::size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
  const std::string line = text.substr(start, text.find('\n', start) - start);
  const std::string keyword = line.substr(0, line.find(' '));
  const bool named = !keyword.empty() && std::isalpha(static_cast<unsigned char>(keyword[0])) != 0;
  const bool record_member = is_screen_member(name) || ends_with(name, ".PRT");
  if (!record_member || !named) return field_key(name, text, at, place);
  const std::string extension = name.substr(name.rfind('.'));
  return extension + " " + keyword + " #" + std::to_string(place);
}

void make_variants() {
  std::set<std::string> kinds;
  std::set<std::string> taken;
  std::set<std::string> cut_onto;
  std::size_t field = 0;
  for (std::size_t m = 0; m < demo.members.size(); ++m) {
    const std::string& name = demo.members[m].name;
    const bool part = ends_with(name, ".PRT");
    const bool setting = std::find_if(std::begin(kSettings), std::end(kSettings), [&](const char* s) {
                           return name == s;
                         }) != std::end(kSettings);
    if (!is_screen_member(name) && !part && !setting) continue;
    const std::string text = member_text(m);
    const std::string group = group_of(name);
    std::size_t line_start = std::string::npos;
    std::size_t place = 0;
    for (const auto& [at, length] : number_runs(text)) {
      const std::size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
      place = start == line_start ? place + 1 : 0;
      line_start = start;
      const std::string key = field_key(name, text, at, place);
      const bool first = taken.insert(key).second;
      const bool sampled = kinds.insert(kind_key(name, text, at, place)).second;
      const std::int64_t valid = std::strtoll(text.substr(at, length).c_str(), nullptr, 10);
      // A later line's field whose valid value an earlier line of the
      // keyword held lands its cuts where that line's did.
      if (!cut_onto.insert(key + " = " + std::to_string(valid)).second) continue;
      std::vector<std::int64_t> values;
      if (first) {
        values.assign(std::begin(kExtremes), std::end(kExtremes));
        // The negation, which a reader that drops the sign lands on the
        // valid value, and one past a byte, the first number no palette
        // colour or byte field holds.
        values.push_back(-valid);
        values.push_back(kPastByte);
      }
      values.push_back(kPast16Bits + valid);
      values.push_back(kPastByte + valid);
      std::sort(values.begin(), values.end());
      values.erase(std::unique(values.begin(), values.end()), values.end());
      values.erase(std::remove(values.begin(), values.end(), valid), values.end());
      if (values.empty()) continue;
      std::size_t width = length;
      for (std::int64_t v : values) width = std::max(width, std::to_string(v).size());
      const int line_no = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
      std::int64_t (*cut)(std::int64_t) = nullptr;
      const std::size_t line_at = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
      const std::string keyword = text.substr(line_at, text.find_first_of(" \n", line_at) - line_at);
      // A directive's keyword (ending in ":") is the start of its line.
      const auto keyword_is = [&](const std::string& k) {
        return !k.empty() && k.back() == ':' ? keyword.rfind(k, 0) == 0 : keyword == k;
      };
      // The word of the line the number stands in (0: the keyword).
      int words = 0;
      bool in_word = false;
      for (std::size_t i = line_at; i < at; ++i) {
        const bool blank = text[i] == ' ' || text[i] == '\t';
        if (!blank && !in_word) ++words;
        in_word = !blank;
      }
      const int word = in_word ? words - 1 : words;
      for (const CutField& c : kCutFields) {
        const bool member = names_member(c.member, name);
        const bool where = c.keyword != nullptr ? keyword_is(c.keyword) : line_no == c.line;
        const int at_field = c.at == At::kWord ? word : static_cast<int>(place);
        if (member && where && at_field == c.place) cut = c.cut;
      }
      const bool text_word =
          std::any_of(std::begin(kTextFields), std::end(kTextFields), [&](const TextField& t) {
            return names_member(t.member, name) && keyword_is(t.keyword) && word == t.word;
          });
      // A judged field's valid value runs too, in the same width, and its
      // values are compared with it and with each other: a reader that cuts
      // or clamps lands two of them on one (256 and 65536 past the valid
      // value on it when cut to a byte or to 16 bits; 65535, -1 and
      // INT32_MAX on one when cut to 16 bits; the limits on one when
      // clamped). In a cut field, the values whose low bits are alike may
      // load alike.
      const bool judged =
          (compared == Compared::kAll || (compared == Compared::kCrt && ends_with(name, ".CRT"))) &&
          !text_word && !unheld(name, keyword, line_no, static_cast<int>(place));
      // A number inside a word (a call text's argument, a signal's address)
      // takes zeros to keep its width, which may pass the word's length:
      // its valid value runs only where its format cuts it.
      const bool alone = at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1])) != 0;
      if (judged && (alone || cut != nullptr)) {
        variants.push_back(Variant{m, at, length, valid, group, field, width, true, cut, judged, sampled});
      }
      for (std::int64_t v : values) {
        variants.push_back(Variant{m, at, length, v, group, field, width, false, cut, judged, sampled});
      }
      ++field;
    }
  }
}

// The demo with the group as its start-up group.
qvcontainer::Container starting(const std::string& group) {
  qvcontainer::Container c = demo;
  const std::size_t env = member_index("QVINTENV.DAT");
  if (env < c.members.size()) {
    std::string settings = member_text(env);
    const std::size_t start = settings.find("START=MAIN");
    if (start != std::string::npos) settings.replace(start, 10, "START=" + group);
    c.members[env].data.assign(settings.begin(), settings.end());
  }
  return c;
}

// The demo starting the variant's group, with the variant's number changed
// (a change of the settings member itself starts the demo's own group).
std::vector<std::uint8_t> variant_container(const Variant& v) {
  qvcontainer::Container& c = started[v.group];
  std::string text = member_text(v.member);
  const std::string number = std::to_string(v.value);
  const std::size_t pad = v.width > number.size() ? v.width - number.size() : 0;
  // A number that stands alone takes spaces before it; one inside a word (a
  // call text's argument, a signal's address) takes zeros after its sign,
  // which keep the word whole.
  const bool alone = v.at == 0 || std::isspace(static_cast<unsigned char>(text[v.at - 1])) != 0;
  if (alone) {
    text.replace(v.at, v.length, std::string(pad, ' ') + number);
  } else {
    const std::size_t sign = v.value < 0 ? 1 : 0;
    text.replace(v.at, v.length, number.substr(0, sign) + std::string(pad, '0') + number.substr(sign));
  }
  c.members[v.member].data.assign(text.begin(), text.end());
  return qvcontainer::build(c);
}

std::string describe(const Variant& v) {
  const std::string text = member_text(v.member);
  const std::size_t line_start = text.rfind('\n', v.at) == std::string::npos ? 0 : text.rfind('\n', v.at) + 1;
  std::size_t line_end = text.find('\n', v.at);
  if (line_end == std::string::npos) line_end = text.size();
  const int line_no = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(v.at), '\n')) + 1;
  std::string line = text.substr(line_start, line_end - line_start);
  line.replace(v.at - line_start, v.length, "<" + std::to_string(v.value) + ">");
  return demo.members[v.member].name + ":" + std::to_string(line_no) + ": " + line;
}

// What the console printed since the start: its words (escapes left out).
std::string echoed;

// The printed text less the lines an unchanged run of the group prints.
std::string beyond_quiet(const std::string& printed, const std::string& group) {
  std::string rest = printed;
  std::istringstream lines(quiet[group]);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = rest.find(line + "\n");
    if (!line.empty() && at != std::string::npos) rest.erase(at, line.size() + 1);
  }
  return rest.find_first_not_of(" \n") == std::string::npos ? "" : rest;
}

// Keeps the child and the task threads it starts on the one CPU it runs on:
// the simulated tasks take turns, so a second core gains nothing, and a
// process on one core changes its page tables without interrupting others
// (each copy-on-write fault of a process on several cores does).
void stay_on_this_cpu() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

// Where an unchanged run writes the words it held (empty: nowhere).
std::string held_words_path;

// Hands the memory this process has freed back to the system. A fork
// copies the page tables of every page the process holds, and each child
// faults on the pages it writes: the word lists of the learning runs, freed
// but kept whole by the sanitizer's quarantine (several hundred MiB), made
// each value's fork cost most of its run, the more so the busier the
// machine.
void give_back_freed_memory() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();
#else
  malloc_trim(0);
#endif
}

Outcome run_child(const Variant& v, bool quiet_run) {
  stay_on_this_cpu();
  Outcome o;
  const std::vector<std::uint8_t> bytes =
      quiet_run ? qvcontainer::build(started[v.group]) : variant_container(v);
  tovi_sim::from_add_file("QVF0QVDT.MEM", bytes.data(), bytes.size());
  tovi_sim::set_console_echo([](const char* b, std::size_t n) { echoed.append(b, n); });
  if (compare_held) tovi_sim::track_heap_blocks(true);
  static qvsim::Runner runner(kPowerOnTicks * 4);
  runner.start(runtime, machine.standins);
  const std::string& landmark = landmarks[v.group];
  const auto drawn = [&landmark] {
    return !landmark.empty() && !tovi_sim::find_text(landmark).empty();
  };
  const auto shown = [&] {
    return drawn() || (!quiet_run && !beyond_quiet(qvtest::printed_text(echoed), v.group).empty());
  };
  tovi_sim::RunStatus status = tovi_sim::run_until(shown, kPowerOnTicks);
  if (status == tovi_sim::RunStatus::kConditionHeld) status = tovi_sim::run_for(kTouchTicks);
  Mix held;
  const auto take_held = [&](int moment) {
    if (!compare_held) return;
    // A learning run hands its words over whole; its digest is not read.
    if (quiet_run && !held_words_path.empty()) {
      write_held_words(held_words_path + "_" + std::to_string(moment));
      return;
    }
    skipped_words = &unsteady[moment][v.group];
    held.add(held_digest());
  };
  take_held(0);
  for (const auto& [x, y] : switches[v.group]) {
    if (status != tovi_sim::RunStatus::kConditionHeld) break;
    tovi_sim::touch(x, y);
    status = tovi_sim::run_for(kTouchTicks);
    tovi_sim::release();
    if (status == tovi_sim::RunStatus::kConditionHeld) status = tovi_sim::run_for(kTouchTicks);
  }
  if (status == tovi_sim::RunStatus::kConditionHeld) status = tovi_sim::run_for(kAfterTouchesTicks);
  o.drawn = drawn() ? 1 : 0;
  const std::string printed = qvtest::printed_text(echoed);
  const std::string report = quiet_run ? printed : beyond_quiet(printed, v.group);
  o.reported = report.empty() ? 0 : 1;
  o.hung = status == tovi_sim::RunStatus::kDeadlock ? 1 : 0;
  take_held(1);
  o.held = held.h;
  if (const auto* notes = static_cast<const volatile std::uint32_t*>(dlsym(runtime.zel1, "QvDataNoteCount"))) {
    o.notes = *notes;
  }
  std::snprintf(o.text, sizeof o.text, "%s", o.hung != 0 ? tovi_sim::failure().c_str() : report.c_str());
  return o;
}

// ---- judging a field ------------------------------------------------------------

// A value of a field taken without a report, with the digest of what the
// runtime then held.
struct Taken {
  std::int64_t value;
  std::uint64_t held;
};

// A value that loads as another (value as as).
struct Collision {
  std::int64_t value;
  std::int64_t as;
};

// The values of a field that load as an earlier one although the field's
// format keeps them apart (cut: what it keeps of a number, null: all of
// it). A field whose values all leave the same behind is not kept where the
// digest looks (a drawing record drawn and dropped, a number the reader
// skips): nothing to compare. Otherwise each value must leave its own.
//
// A run that the machine's load disturbed (a task that took another turn)
// leaves a digest of its own: it can make a field the digest does not see
// look seen, so that its other values all collide, and a learning so
// disturbed leaves out words that differ with the value. So before any
// collision counts, the group is learned again (relearn), every taken value
// runs again (run_again gives the digest that run leaves), and a collision
// counts only where the field is seen and the two values collide in both
// runs.
template <typename Relearn, typename RunAgain>
std::vector<Collision> field_collisions(const std::vector<Taken>& taken, std::int64_t (*cut)(std::int64_t),
                                        Relearn&& relearn, RunAgain&& run_again) {
  const auto low = [cut](std::int64_t x) { return cut == nullptr ? x : cut(x); };
  // The pairs (i, j), j < i, that a collision could be made of.
  const auto collisions = [&](const std::vector<std::uint64_t>& held) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (std::set<std::uint64_t>(held.begin(), held.end()).size() < 2) return pairs;
    for (std::size_t i = 1; i < taken.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        // Two values the format cuts alike may still differ in what the
        // runtime holds (the line's text left in a buffer): not judged.
        if (held[i] == held[j] && low(taken[i].value) != low(taken[j].value)) {
          pairs.emplace_back(i, j);
          break;
        }
      }
    }
    return pairs;
  };
  std::vector<std::uint64_t> first;
  for (const Taken& t : taken) first.push_back(t.held);
  const auto suspects = collisions(first);
  if (suspects.empty()) return {};
  relearn();
  std::vector<std::uint64_t> again;
  for (const Taken& t : taken) again.push_back(run_again(t.value));
  std::vector<Collision> found;
  if (std::set<std::uint64_t>(again.begin(), again.end()).size() < 2) return found;
  for (const auto& [i, j] : suspects) {
    if (again[i] == again[j]) found.push_back(Collision{taken[i].value, taken[j].value});
  }
  return found;
}

// A field the digest does not see but for one disturbed run is not judged;
// a field seen in both runs whose values collide in both is; a collision
// that the second run does not make again is not.
TEST(RecordSweepJudge, OnlyCollisionsOfASeenFieldInBothRunsCount) {
  constexpr std::uint64_t kSame = 7;
  const auto valid_and_extremes = [](std::uint64_t disturbed_held) {
    return std::vector<Taken>{{-1, kSame}, {0, kSame}, {255, kSame}, {256, kSame}, {65535, disturbed_held}};
  };
  int relearned = 0;
  const auto relearn = [&] { ++relearned; };
  // Undisturbed again: every value leaves the same.
  const auto all_same = [](std::int64_t) { return kSame; };
  EXPECT_TRUE(field_collisions(valid_and_extremes(9), nullptr, relearn, all_same).empty());
  EXPECT_EQ(relearned, 1);
  // A field that is seen (65535 its own digest in both runs) and whose other
  // values collide in both runs.
  const auto seen = [](std::int64_t v) { return v == 65535 ? std::uint64_t{9} : kSame; };
  const std::vector<Collision> found = field_collisions(valid_and_extremes(9), nullptr, relearn, seen);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].value, 0);
  EXPECT_EQ(found[0].as, -1);
  EXPECT_EQ(found[2].value, 256);
  // A format that keeps nothing of the number: its values may load alike.
  const auto nothing = [](std::int64_t) { return std::int64_t{0}; };
  EXPECT_TRUE(field_collisions(valid_and_extremes(9), +nothing, relearn, seen).empty());
  // Collisions the second run does not make again (a disturbed learning).
  const auto apart = [](std::int64_t v) { return static_cast<std::uint64_t>(v + 100); };
  EXPECT_TRUE(field_collisions(valid_and_extremes(9), nullptr, relearn, apart).empty());
  // No candidate: no second run.
  relearned = 0;
  const auto never = [](std::int64_t) -> std::uint64_t {
    ADD_FAILURE() << "a field without a collision runs again";
    return 0;
  };
  EXPECT_TRUE(field_collisions(std::vector<Taken>{{1, 1}, {2, 2}}, nullptr, relearn, never).empty());
  EXPECT_EQ(relearned, 0);
}

class RecordSweep : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    qvsim::InputError error;
    std::ifstream in(DEMO_CONTAINER, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (!qvcontainer::parse(bytes, &demo, &why)) {
      set_up_error = "demo container: " + why;
    } else if (!qvsim::load_machine(DEMO_MACHINE, &machine, &error)) {
      set_up_error = error.text();
    } else if (!qvsim::load_runtime(LIB_DIR, &runtime, &why)) {
      set_up_error = why;
    } else {
      qvsim::apply_machine(machine);
      find_runtime_segments();
      for (const char* screen : {"MAIN", "SETUP", "FOLDERS", "HIST", "SHEET", "M02"}) {
        const std::size_t crt = member_index(std::string(screen) + ".CRT");
        const std::size_t def = member_index(std::string(screen) + ".DEF");
        if (crt < demo.members.size()) landmarks[screen] = first_text(member_text(crt));
        if (def < demo.members.size()) switches[screen] = touch_points(member_text(def));
      }
      const std::size_t chgcolor = member_index("CHGCOLOR.TXT");
      if (chgcolor < demo.members.size()) chgcolor_rows = std::strtoll(member_text(chgcolor).c_str(), nullptr, 10);
      make_variants();
      for (const auto& [group, points] : switches) started[group] = starting(group);
      // The words that differ between unchanged runs are learned by each
      // shard's own process: what a run leaves held may differ between
      // processes (stale stack addresses in the padding of a copied
      // structure, under a different layout of the address space), while
      // every child of one process starts from the same.
      // A learning run that the machine's load disturbed (a task that took
      // another turn) differs in many words, which would leave the values'
      // differences unseen: such a learning is done again.
      // Each learning again keeps only the words every learning left out; a
      // learning disturbed each time leaves the shard running with those
      // (a collision only counts after the group is learned again and both
      // values run again), never failing the shard by chance.
      for (int attempt = 0; attempt < kLearnAttempts; ++attempt) {
        learn_groups(compare_held ? 3 : 1, attempt > 0);
        if (!set_up_error.empty() || widest_unsteady() <= kMaxUnsteadyWords) break;
      }
    }
  }

  static std::size_t widest_unsteady() {
    std::size_t widest = 0;
    for (const auto& moment : unsteady) {
      for (const auto& [group, words] : moment) widest = std::max(widest, words.size());
    }
    return widest;
  }

  // Runs each group's unchanged demo the number of times given: what it
  // prints (the start-up script's lines) and, from several runs, the words
  // that differ between them.
  // narrow: keep only the words the group's last learning left out too.
  static void learn_groups(int runs, bool narrow) {
    for (const auto& [group, points] : switches) {
      if (!learn_group(group, runs, narrow)) return;
    }
  }

  // One group's unchanged runs (see learn_groups); false when the unchanged
  // demo does not show the group (set_up_error says so).
  static bool learn_group(const std::string& group, int runs, bool narrow) {
    std::vector<std::vector<std::uint64_t>> held[kMoments];
    for (int run = 0; run < runs; ++run) {
      // One run learns nothing of the words: it leaves them unwritten.
      held_words_path = compare_held && runs > 1 ? std::string(::testing::TempDir()) + "qv_sweep_held_" +
                                                       std::to_string(getpid()) + "_" + group + std::to_string(run)
                                                 : "";
      Outcome o;
      if (!qvsim::run_forked([&] { return run_child(Variant{0, 0, 0, 0, group}, true); }, &o) || o.drawn == 0 ||
          o.hung != 0) {
        set_up_error = "the unchanged demo does not show " + group + ": " + o.text;
        held_words_path.clear();
        return false;
      }
      quiet[group] = o.text;
      quiet_notes[group] = o.notes;
      for (int moment = 0; !held_words_path.empty() && moment < kMoments; ++moment) {
        held[moment].push_back(read_held_words(held_words_path + "_" + std::to_string(moment)));
      }
    }
    held_words_path.clear();
    for (int moment = 0; moment < kMoments; ++moment) {
      std::set<std::uint64_t> words;
      for (std::size_t run = 1; run < held[moment].size(); ++run) {
        add_unsteady(held[moment][0], held[moment][run], &words);
      }
      if (runs <= 1) continue;
      std::vector<std::uint64_t>& kept = unsteady[moment][group];
      std::vector<std::uint64_t> learned(words.begin(), words.end());
      if (narrow) {
        std::vector<std::uint64_t> both;
        std::set_intersection(kept.begin(), kept.end(), learned.begin(), learned.end(), std::back_inserter(both));
        learned = std::move(both);
      }
      kept = std::move(learned);
    }
    return true;
  }
};

// A value the runtime took without a report must be held as itself: what
// the runtime holds after its run must differ from what it holds with the
// field's valid value, and from what it holds with each other value of the
// field that it took without a report. A value that gives the same is cut
// (or clamped) onto the other by its reader, which must refuse it instead.
TEST_P(RecordSweep, EachNumberAtEachExtremeLoadsAsItselfOrIsReported) {
  ASSERT_EQ(set_up_error, "");
  ASSERT_GT(variants.size(), 1000u);
  const int shard = GetParam();
  // What the children share of the runtime's data, as this process holds it
  // before their runs (and must still hold after them).
  give_back_freed_memory();
  if (compare_held) shared_pages = take_page_sums();
  std::map<std::string, int> endings;
  std::vector<std::string> undrawn_settings;
  std::size_t runs = 0;
  // The field's values taken without a report, with the digest of what the
  // runtime then held; judged when the field's last value has run.
  std::vector<Taken> taken;
  const Variant* judged = nullptr;
  const auto judge = [&] {
    if (!judged->judged) return;
    bool relearned = false;
    const auto relearn = [&] {
      if (relearned || !compare_held) return;
      relearned = true;
      learn_group(judged->group, 3, true);
      give_back_freed_memory();
    };
    // What a value leaves held, from a run of its own again.
    const auto held_again = [&](std::int64_t value) {
      Variant again = *judged;
      again.value = value;
      Outcome o;
      return qvsim::run_forked([&] { return run_child(again, false); }, &o) ? o.held : ~o.held;
    };
    for (const Collision& c : field_collisions(taken, judged->cut, relearn, held_again)) {
      Variant shown = *judged;
      shown.value = c.value;
      ADD_FAILURE() << describe(shown) << ": loads as " << c.as
                    << (judged->baseline && c.as == judged->value ? " (the valid value)" : "")
                    << " does (the reader cuts or clamps the number instead of refusing it)";
    }
  };
  for (const Variant& v : variants) {
    if (v.field % kShards != static_cast<std::size_t>(shard)) continue;
    if (!full_sweep && !v.sampled) continue;
    // QV_SWEEP_ONLY=text keeps the values whose line holds the text (to
    // look again at one record by hand).
    if (const char* only = std::getenv("QV_SWEEP_ONLY");
        only != nullptr && describe(v).find(only) == std::string::npos) {
      continue;
    }
    if (judged == nullptr || v.field != judged->field) {
      if (judged != nullptr) judge();
      judged = &v;
      taken.clear();
    }
    Outcome o;
    const bool ran = qvsim::run_forked([&] { return run_child(v, false); }, &o);
    if (!ran) {
      ADD_FAILURE() << describe(v) << ": the run crashed (the sanitizer's report is above)";
      continue;
    }
    EXPECT_EQ(o.hung, 0) << describe(v) << ": " << o.text;
    ++runs;
    const bool record_member = is_screen_member(demo.members[v.member].name) ||
                               ends_with(demo.members[v.member].name, ".PRT");
    if (v.baseline) {
      // The valid value in the field's width: the demo as it is, with
      // spaces before one number.
      EXPECT_TRUE(o.drawn != 0 && o.reported == 0) << describe(v) << ": the valid value, written in "
                                                   << v.width << " characters: " << o.text;
      taken.push_back(Taken{v.value, o.held});
      continue;
    }
    // A record that read fewer values than its kind has (a number it could
    // not take) is noted for the host with its line: not a value taken.
    if (o.reported == 0 && o.hung == 0 && o.notes == quiet_notes[v.group]) taken.push_back(Taken{v.value, o.held});
    // A screen or part record that is refused names itself; a setting may
    // leave the screen undrawn for its own reasons (a CNC start request of
    // "QVintenv.dat" hands the display to the CNC's screen): such values are
    // listed with the shard's counts.
    if (record_member) {
      EXPECT_TRUE(o.drawn != 0 || o.reported != 0) << describe(v) << ": neither drawn nor reported";
    } else if (o.drawn == 0 && o.reported == 0) {
      undrawn_settings.push_back(describe(v));
    }
    ++endings[o.drawn != 0 ? (o.reported != 0 ? "drawn, reported" : "drawn")
                           : (o.reported != 0 ? "reported" : "neither")];
    if (runs % 500 == 0) std::fprintf(stderr, "shard %d: %zu runs\n", shard, runs);
  }
  if (judged != nullptr) judge();
  EXPECT_TRUE(!compare_held || segments_digest() == shared_pages.content)
      << "the sweep's process changed the runtime's data while its children ran: the digests took stale page sums";
  std::printf("shard %d of %d (%zu values in all, %zu run here, %s):", shard, kShards, variants.size(), runs,
              full_sweep ? "every line" : "each kind of field once");
  for (const auto& [ending, count] : endings) std::printf(" %s %d;", ending.c_str(), count);
  std::printf(" unsteady words of a group at most %zu\n", widest_unsteady());
  for (const std::string& line : undrawn_settings) std::printf("  neither drawn nor reported: %s\n", line.c_str());
}

INSTANTIATE_TEST_SUITE_P(Demo, RecordSweep, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Shard" + std::to_string(info.param);
                         });

}  // namespace
