// def_reader_fixture.h - the ".def" member of screen "MAIN" loaded into the
// screen tables of the tests, its first lines for a count of switches, and
// one record of every switch type with the switch it loads.
#ifndef QV_TESTS_LOADERS_DEF_READER_FIXTURE_H
#define QV_TESTS_LOADERS_DEF_READER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "loaders/def_reader.h"
#include "support/screen_fixture.h"

// The screen load asks for the screen name and ".def"; the container holds
// its names in upper case.
inline constexpr char kMember[] = "MAIN.def";
inline constexpr char kStored[] = "MAIN.DEF";
// Line 1 (two characters, version 2) and line 2 for n switches and r rows.
inline std::string head(int switches, int conditional = 0, int rows = 0) {
  return "QV2 0\n" + std::to_string(switches) + " " + std::to_string(conditional) + " " +
         std::to_string(rows) + "\nD2 MAINDATA\n";
}

class DefReaderTest : public ScreenTablesTest {
 protected:
  // Loads the member (and any item members) into screen op_scrn.
  int load(const std::string& def,
           const std::vector<std::pair<std::string, std::string>>& more = {}) {
    ContainerBuilder b;
    b.member(kStored, def);
    for (const auto& [name, text] : more) b.member(name, text);
    install_container(b.bytes());
    tovi_sim::console_clear();
    return intdefmk(kMember);
  }
  static std::string console() { return tovi_sim::console_text(); }
  // The console text of a bad line: the line, the prompt, the warning.
  static std::string bad_line(const std::string& line, int number) {
    return line + "Please hit any place or key.\nWARNING : Illegal data (F-name:MAIN.def Line:" +
           std::to_string(number) + ").\n";
  }
};

struct SwitchCase {
  const char* what;
  const char* line;
  const char* dump;
};

// One record of every switch type, as the parsers read it (names resolve to
// nothing here: their kinds are 0), and the switch it loads (tsw_dump).
inline const SwitchCase kEverySwitchType[] = {
    {"momentary signal", "K1 0 2 NULL 0 X0 3 1 -1 10 20 110 60 5\n",
     "#0 k0 t2 [10,20,110,60] w5 il=NULL/0 b1.bit=0/3/1\n"},
    {"alternate signal, two blocks", "K1 1 2 NULL 0 X0 3 1 X0 3 0 7 10 20 110 60 -1\n",
     "#0 k1 t2 [10,20,110,60] w-1 key=7 il=NULL/0 b1.bit=0/3/1 b2.bit=0/3/0\n"},
    {"alternate signal, one block", "T1 2 2 LOCK 4 X0 6 2 -1 0 0 9 9 0\n",
     "#0 k2 t2 [0,0,9,9] w0 il=LOCK/4 b1.bit=0/6/2\n"},
    {"word", "K1 0 3 NULL 0 D100 1 250 -1 0 0 9 9 2\n",
     "#0 k0 t3 [0,0,9,9] w2 il=NULL/0 b1.word=0/1/250\n"},
    {"function texts again after the watch index",
     "K1 1 4 NULL 0 f1() f2() -1 0 0 9 9 -1 g1() g2()\n",
     "#0 k1 t4 [0,0,9,9] w-1 il=NULL/0 b1=\"g1()\" b2=\"g2()\"\n"},
    {"screen call", "K1 0 5 SETUP NULL 0 241 0 0 9 9 -1\n",
     "#0 k0 t5 [0,0,9,9] w-1 key=241 il=NULL/0 b1=\"SETUP\"\n"},
    {"sub-screen", "K1 0 7 SUBA NULL 0 -1 0 0 9 9 -1\n",
     "#0 k0 t7 [0,0,9,9] w-1 il=NULL/0 b1=\"SUBA\"\n"},
    {"key-in field", "K1 0 6 ILOCK 0 3 1 2 3 4 5 11 rd() wr() 7 0 0 9 9 1\n",
     "#0 k0 t6 [0,0,9,9] w1 il=ILOCK/0 b1=\"rd()\" b2=\"wr()\" order=3 nb=1,2,3,4 move=5 part=11 "
     "opt=7\n"},
    {"data input with label",
     "K1 0 8 \"LABEL TEXT\" rd() wr() chk() 2 4 1 2 3 4 1 12 0 0 9 9 3\n",
     "#0 k0 t8 [0,0,9,9] w3 il=LABEL TEXT/-1 b1=\"rd()\" b2=\"wr()\" 2nd=chk()/2 order=4 "
     "nb=1,2,3,4 move=1 part=12\n"},
    {"data input without label", "K1 0 16 0 rd() wr() NULL 0 5 0 0 0 0 -1 14 0 0 9 9 7\n",
     "#0 k0 t16 [0,0,9,9] w7 b1=\"rd()\" b2=\"wr()\" 2nd=NULL/0 order=5 part=14\n"},
    {"output in a group", "K1 2 9 X0 1 1 NULL 0 Y0 2 3 1 -1 0 0 9 9 4\n",
     "#0 k2 t9 [0,0,9,9] w4 il=NULL/0 b1.bit=0/1/1 2nd=Y0/2 grp=3 fromsig=1\n"},
    {"function in a group", "K1 1 11 on() off() 4 0 0 9 9 -1\n",
     "#0 k1 t11 [0,0,9,9] w-1 b1=\"on()\" b2=\"off()\" grp=4\n"},
    {"screen call with output", "K1 0 12 SCR NULL 0 Y0 5 -1 0 0 9 9 -1\n",
     "#0 k0 t12 [0,0,9,9] w-1 il=NULL/0 b1=\"SCR\" 2nd=Y0/5\n"},
    {"key-in screen call", "K1 0 14 SCR NULL 0 3 1 2 3 4 0 13 rd() wr() 2 0 0 9 9 6\n",
     "#0 k0 t14 [0,0,9,9] w6 il=NULL/0 b1=\"rd()\" b2=\"wr()\" scr=\"SCR\" order=3 nb=1,2,3,4 "
     "move=0 part=13 opt=2\n"},
    {"radio button", "K1 0 17 NULL 0 R0 11 2 1 0 0 0 0 -1 15 -1 0 0 9 9 8\n",
     "#0 k0 t17 [0,0,9,9] w8 state=1 il=NULL/0 grp=2 part=15 radio=11 init=1\n"},
    {"check box with values out of range", "K1 0 18 NULL 0 R1 4 5 7 0 0 0 0 -1 16 -1 0 0 9 9 9\n",
     "#0 k0 t18 [0,0,9,9] w9 il=NULL/0 b1.bit=0/4/2 b2.bit=0/4/2 part=16\n"},
    {"combo box without items",
     "K1 0 20 NULL 0 D200 NULL 5 3 -1 8 6 8 2 0 0 1 2 3 0 4 0 0 0 0 -1 18 0 0 99 19 11\n",
     "#0 k0 t20 [0,0,99,19] w11 il=NULL/0 part=18 combo{NULL slots=5 rows=3 sel=-1 box=8/2 "
     "len=6/8 items=0 scroll=0 colors=1,2,3 value=0 drop=4 lang=0 langs=1 L0=[]}\n"},
};

#endif
