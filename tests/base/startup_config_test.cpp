// The start-up configuration members "qvprm.ini", "SCREEN2.INF" and
// "AUTOCHG.TXT": what each leaves in the runtime's tables and words for good,
// missing and malformed members.
#include "base/startup_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive_fixture.h"
#include "base/autochg.h"
#include "base/data_notes.h"
#include "base/sram.h"

namespace {

class StartupConfigTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    std::memset(Qvprmcntl, 0, sizeof Qvprmcntl);
    Max_Op_Sc = 0;
    autochg_req = {};
  }
  void TearDown() override {
    std::memset(Qvprmcntl, 0, sizeof Qvprmcntl);
    startup_config_reset();
    ArchiveTest::TearDown();
  }
  static void install(const char* name, const std::string& text) {
    install_container(ContainerBuilder().member(name, text).bytes());
  }
  static void install_none() { install_container(ContainerBuilder().member("X.TXT", "").bytes()); }
};

// ---- qvprm.ini ----

TEST_F(StartupConfigTest, QvprmKeysOutOfOrderReachTheirOwnTargets) {
  install("QVPRM.INI",
          "QV PARAMETER\n"
          "6\n"
          "9 0 0 19\n"
          "1 0 0 11\n"
          "8 0 0 18\n"
          "7 0 0 300\n"  // low 8 bits: 44
          "6 0 0 1\n"
          "2 0 0 -1\n");  // 255
  ASSERT_EQ(MakeQVPrmTbl(), 0);
  EXPECT_EQ(qvprm_line_cnt, 6);
  EXPECT_EQ(Qvprmcntl[32], 11);
  EXPECT_EQ(Qvprmcntl[33], 255);
  EXPECT_EQ(Qvprmcntl[37], 1);
  EXPECT_EQ(Qvprmcntl[38], 44);
  EXPECT_EQ(Qvprmcntl[39], 19);  // key 9
  EXPECT_EQ(Qvprmcntl[40], 18);  // key 8
}

// A setting line of each key changes its own byte of Qvprmcntl and no other:
// keys 1 to 9 store the value (keys 8 and 9 in bytes 40 and 39), keys 10 to
// 32 the bit the line names in byte 41, 42 or 43.
TEST_F(StartupConfigTest, QvprmEveryKeyReachesItsTarget) {
  install_none();
  ASSERT_EQ(MakeQVPrmTbl(), 0);
  std::uint8_t before[kQvprmLastByte + 1];
  std::memcpy(before, Qvprmcntl, sizeof before);
  const int byte_of_key[] = {32, 33, 34, 35, 36, 37, 38, 40, 39};
  for (int key = 1; key <= kQvPrmRows; ++key) {
    SCOPED_TRACE(key);
    reset_container_layer();
    std::memcpy(Qvprmcntl, before, sizeof before);
    const bool bit_key = key >= 10;
    install("QVPRM.INI", "T\n1\n" + std::to_string(key) + (bit_key ? " 0 5 1\n" : " 0 0 90\n"));
    ASSERT_EQ(MakeQVPrmTbl(), 0);
    const int byte = bit_key ? (key <= 16 ? 41 : key <= 24 ? 42 : 43) : byte_of_key[key - 1];
    for (int b = kQvprmFirstByte; b <= kQvprmLastByte; ++b) {
      const int want = b != byte ? before[b] : bit_key ? (before[b] | 0x20) : 90;
      EXPECT_EQ(Qvprmcntl[b], want) << "byte " << b;
    }
  }
}

// What survives the table set-up: bit 1 of byte 41 and all of bytes 42 and
// 43; the member then sets or clears single bits.
TEST_F(StartupConfigTest, QvprmResetsAndBitSettings) {
  for (int b = 32; b <= 43; ++b) Qvprmcntl[b] = 0xFF;
  Qvprmcntl[31] = 0x77;  // outside the settings
  Qvprmcntl[44] = 0x66;
  install("QVPRM.INI",
          "T\n"
          "6\n"
          "11 0 3 1\n"     // byte 41 bit 3 on
          "17 0 0 0\n"     // byte 42 bit 0 off
          "32 0 7 0\n"     // byte 43 bit 7 off
          "25 0 2 -5\n"    // any nonzero sets: bit 2 was on already
          "12 0 8 1\n"     // bit number outside 0..7: nothing
          "13 0 -1 1\n");  // nothing
  ASSERT_EQ(MakeQVPrmTbl(), 0);
  for (int b = 32; b <= 40; ++b) EXPECT_EQ(Qvprmcntl[b], 0) << b;
  EXPECT_EQ(Qvprmcntl[41], 0x02 | 0x08);
  EXPECT_EQ(Qvprmcntl[42], 0xFE);
  EXPECT_EQ(Qvprmcntl[43], 0x7F);
  EXPECT_EQ(Qvprmcntl[31], 0x77);
  EXPECT_EQ(Qvprmcntl[44], 0x66);
}

TEST_F(StartupConfigTest, QvprmAbsentResetsTargetsAndSucceeds) {
  Qvprmcntl[32] = 5;
  Qvprmcntl[41] = 0xFF;
  Qvprmcntl[43] = 0x81;
  install_none();
  EXPECT_EQ(MakeQVPrmTbl(), 0);
  EXPECT_EQ(Qvprmcntl[32], 0);
  EXPECT_EQ(Qvprmcntl[41], 0x02);
  EXPECT_EQ(Qvprmcntl[43], 0x81);
  EXPECT_EQ(qvprm_line_cnt, 0);
}

// Unknown keys, incomplete lines and lines past the announced count change
// nothing; a count beyond the lines present reads what is there. Key 17 sets
// bit b of byte 42, which the table set-up leaves alone.
TEST_F(StartupConfigTest, QvprmIgnoresBadAndSurplusLines) {
  const struct {
    const char* name;
    const char* text;
    int byte42;
  } cases[] = {
      {"good line", "T\n1\n17 0 0 1\n", 0x11},
      {"key 0", "T\n1\n0 0 0 1\n", 0x10},
      {"key 33", "T\n1\n33 0 0 1\n", 0x10},
      {"key beyond 32 bits", "T\n1\n4294967313 0 0 1\n", 0x10},
      {"no value text", "T\n1\n17 0 0\n", 0x10},
      {"no number", "T\n1\nkey 0 0 1\n", 0x10},
      {"line past the count", "T\n0\n17 0 0 1\n", 0x10},
      {"count beyond the lines", "T\n5\n17 0 0 1\n", 0x11},
      {"negative count", "T\n-3\n17 0 0 1\n", 0x10},
      {"no count line", "T\n", 0x10},
      {"empty member", "", 0x10},
      {"value text not a number clears", "T\n1\n17 0 4 abc\n", 0x00},
      {"value with trailing text", "T\n1\n17 0 0 12abc\n", 0x11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_container_layer();
    Qvprmcntl[42] = 0x10;
    install("QVPRM.INI", c.text);
    EXPECT_EQ(MakeQVPrmTbl(), 0);
    EXPECT_EQ(Qvprmcntl[42], c.byte42);
  }
}

// A count of setting lines (or of screens) that is negative or past 16 bits
// reads no lines, never its low bits, and the host is told the line; the
// number a setting line does not use is read over whatever its width.
TEST_F(StartupConfigTest, CountsPastTheirFieldsAreNotedAndUnusedNumbersReadOver) {
  const struct {
    const char* member;
    const char* text;
    int byte42;
    const char* note;  // "" for none
  } cases[] = {
      {"QVPRM.INI", "T\n65537\n17 0 0 1\n", 0x10,
       "qvprm.ini line 2: the count is negative or past 16 bits; no rows are read"},
      {"QVPRM.INI", "T\n-1\n17 0 0 1\n", 0x10,
       "qvprm.ini line 2: the count is negative or past 16 bits; no rows are read"},
      {"QVPRM.INI", "T\n1\n17 4294967296 0 1\n", 0x11, ""},
      {"SCREEN2.INF", "65538\nA 1\n", 0x10, "SCREEN2.INF line 1: the count is negative or past 16 bits; no rows are read"},
      {"SCREEN2.INF", "2\nA 1\nB 65537\n", 0x10,
       "SCREEN2.INF line 3: the cache flag does not fit 16 bits; it is taken as 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    reset_container_layer();
    Qvprmcntl[42] = 0x10;
    install(c.member, c.text);
    data_notes_reset();
    EXPECT_EQ(MakeQVPrmTbl(), 0);
    EXPECT_EQ(screen2_inf_read(), 0);
    EXPECT_EQ(Qvprmcntl[42], c.byte42);
    EXPECT_EQ(QvDataNoteCount, c.note[0] == '\0' ? 0u : 1u);
    if (QvDataNoteCount > 0) {
      EXPECT_STREQ(QvDataNoteText[0], c.note);
    }
  }
  EXPECT_EQ(screen2_cnt, 2);
  EXPECT_EQ(screen2_tbl[1].cache, 0);
  data_notes_reset();
}

// ---- SCREEN2.INF ----

TEST_F(StartupConfigTest, Screen2ReadsRowsAndSetsTheScreenCount) {
  install("SCREEN2.INF", "3\nMAIN 1\nSUB01 0\nPOP 1\n");
  ASSERT_EQ(screen2_inf_read(), 0);
  EXPECT_EQ(Max_Op_Sc, 3);
  ASSERT_EQ(screen2_cnt, 3);
  EXPECT_STREQ(screen2_tbl[0].name, "MAIN");
  EXPECT_EQ(screen2_tbl[0].cache, 1);
  EXPECT_STREQ(screen2_tbl[1].name, "SUB01");
  EXPECT_EQ(screen2_tbl[1].cache, 0);
  EXPECT_EQ(screen2_find("POP"), &screen2_tbl[2]);
  EXPECT_EQ(screen2_find("pop"), nullptr);  // case counts
  EXPECT_EQ(screen2_find("POP1"), nullptr);
}

TEST_F(StartupConfigTest, Screen2CacheFlagsAreZeroWhenByte37IsSet) {
  Qvprmcntl[kQvprmNoCache] = 1;
  install("SCREEN2.INF", "2\nA 1\nB 7\n");
  ASSERT_EQ(screen2_inf_read(), 0);
  EXPECT_EQ(screen2_tbl[0].cache, 0);
  EXPECT_EQ(screen2_tbl[1].cache, 0);
}

TEST_F(StartupConfigTest, Screen2AbsentLeavesNoRowsAndTheCount) {
  Max_Op_Sc = 7;
  install_none();
  EXPECT_EQ(screen2_inf_read(), 0);
  EXPECT_EQ(screen2_cnt, 0);
  EXPECT_EQ(screen2_tbl, nullptr);
  EXPECT_EQ(Max_Op_Sc, 7);
}

// A short line keeps the fields it has, as the format read does; an empty or
// missing line leaves its row zero; a long name is cut to 9 characters.
TEST_F(StartupConfigTest, Screen2ShortLinesKeepTheFieldsRead) {
  const struct {
    const char* line;
    const char* name;
    int cache;
  } cases[] = {
      {"A", "A", 0},                        // cache flag missing
      {"B 1", "B", 1},                      // complete
      {"C x", "C", 0},                      // cache flag not a number
      {"", "", 0},                          // empty line
      {"LONGNAME12345 1", "LONGNAME1", 1},  // name cut, flag still read
      {"D 1 trailing words", "D", 1},       // extra fields ignored
  };
  std::string text = std::to_string(std::size(cases) + 1) + "\n";
  for (const auto& c : cases) text += std::string(c.line) + "\n";
  install("SCREEN2.INF", text);  // the last row's line is missing
  ASSERT_EQ(screen2_inf_read(), 0);
  ASSERT_EQ(screen2_cnt, static_cast<int>(std::size(cases)) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_STREQ(screen2_tbl[i].name, cases[i].name);
    EXPECT_EQ(screen2_tbl[i].cache, cases[i].cache);
  }
  EXPECT_STREQ(screen2_tbl[std::size(cases)].name, "");
  EXPECT_EQ(screen2_tbl[std::size(cases)].cache, 0);
}

TEST_F(StartupConfigTest, Screen2CountBounds) {
  const struct {
    const char* text;
    int rows;
  } cases[] = {{"-2\nA 1\n", 0}, {"x\n", 0}, {"", 0}, {"2\nA 1\n", 2}, {"0\nA 1\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    reset_container_layer();
    Max_Op_Sc = 9;
    install("SCREEN2.INF", c.text);
    EXPECT_EQ(screen2_inf_read(), 0);
    EXPECT_EQ(screen2_cnt, c.rows);
    EXPECT_EQ(Max_Op_Sc, c.rows);
  }
}

// ---- AUTOCHG.TXT ----

// A row count or a row number that does not fit its field fails the table
// (the power-on stops), never kept as its low bits (65637 is not 101) nor
// read as an empty table or a row of zeros; so does a window whose width,
// height or far corner passes the 16-bit coordinates (a width of 32767 + 1
// would wrap to -32768).
TEST_F(StartupConfigTest, AutochgRefusesNumbersPastTheirFields) {
  const char* const members[] = {
      "1\nPOP1 65637 1 -10 20 199 99\n",  "1\nPOP1 101 1 -10 20 199 32768\n",
      "1\nPOP1 101 -32769 -10 20 199 99\n", "-1\nPOP1 101 1 -10 20 199 99\n",
      "65537\nPOP1 101 1 -10 20 199 99\n", "1\nPOP1 101 1 0 0 32767 99\n",
      "1\nPOP1 101 1 0 0 99 32767\n",     "1\nPOP1 101 1 100 0 32700 99\n",
      "1\nPOP1 101 1 0 32000 99 800\n",   "1\nPOP1 101 1 -32768 0 -1 99\n",
  };
  for (const char* member : members) {
    SCOPED_TRACE(member);
    install("AUTOCHG.TXT", member);
    EXPECT_EQ(autochg_read(), 1);
  }
  install("AUTOCHG.TXT", "1\nPOP1 32767 1 -32768 20 199 32747\n");
  ASSERT_EQ(autochg_read(), 0);
  EXPECT_EQ(autochg_tbl[0].cnc_scrn_no, 32767);
  EXPECT_EQ(autochg_tbl[0].height_m1, 32747);
}

TEST_F(StartupConfigTest, AutochgReadsRows) {
  install("AUTOCHG.TXT",
          "2\n"
          "MAIN 100 0 0 0 639 479\n"
          "POP1 101 1 -10 20 199 99\n");
  ASSERT_EQ(autochg_read(), 0);
  ASSERT_EQ(autochg_cnt, 2);
  const AutoChgRow& pop = autochg_tbl[1];
  EXPECT_STREQ(pop.name, "POP1");
  EXPECT_EQ(pop.cnc_scrn_no, 101);
  EXPECT_EQ(pop.kind, kAutoChgPopup);
  EXPECT_EQ(pop.x, -10);
  EXPECT_EQ(pop.y, 20);
  EXPECT_EQ(pop.width_m1, 199);
  EXPECT_EQ(pop.height_m1, 99);
  EXPECT_EQ(autochg_tbl[0].cnc_scrn_no, 100);
  EXPECT_EQ(autochg_req.autochg_flags & kAutoChgElevenNumbers, 0);
}

TEST_F(StartupConfigTest, AutochgOneSubScreenRowSelectsElevenNumbers) {
  autochg_req.autochg_flags = 0x04;  // the group run's bits stay
  install("AUTOCHG.TXT", "3\nA 1 0 0 0 0 0\nB 2 0 0 0 0 0\nC 3 2 0 0 0 0\n");
  ASSERT_EQ(autochg_read(), 0);
  EXPECT_EQ(autochg_req.autochg_flags, 0x04 | kAutoChgElevenNumbers);
}

TEST_F(StartupConfigTest, AutochgAbsentFails) {
  install_none();
  EXPECT_EQ(autochg_read(), 1);
  EXPECT_EQ(autochg_cnt, 0);
}

// A short line keeps the fields before the first one missing, the others
// stay zero; an empty or missing line leaves its row zero.
TEST_F(StartupConfigTest, AutochgShortLinesKeepTheFieldsRead) {
  const struct {
    const char* line;
    const char* name;
    int cnc_scrn_no, kind, x, y, width_m1, height_m1;
  } cases[] = {
      {"NAMEONLY", "NAMEONLY", 0, 0, 0, 0, 0, 0},
      {"POP 7 1 -5", "POP", 7, 1, -5, 0, 0, 0},
      {"W 8 1 1 2 x 4", "W", 8, 1, 1, 2, 0, 0},  // a bad field ends the line
      {"TOOLONGNAME 7 1 1 2 3 4", "TOOLONGN", 7, 1, 1, 2, 3, 4},
      {"", "", 0, 0, 0, 0, 0, 0},
  };
  std::string text = std::to_string(std::size(cases) + 1) + "\n";
  for (const auto& c : cases) text += std::string(c.line) + "\n";
  install("AUTOCHG.TXT", text);  // the last row's line is missing
  ASSERT_EQ(autochg_read(), 0);
  ASSERT_EQ(autochg_cnt, static_cast<int>(std::size(cases)) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.line);
    const AutoChgRow& row = autochg_tbl[i];
    EXPECT_STREQ(row.name, c.name);
    EXPECT_EQ(row.cnc_scrn_no, c.cnc_scrn_no);
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_EQ(row.x, c.x);
    EXPECT_EQ(row.y, c.y);
    EXPECT_EQ(row.width_m1, c.width_m1);
    EXPECT_EQ(row.height_m1, c.height_m1);
  }
  EXPECT_STREQ(autochg_tbl[std::size(cases)].name, "");
  EXPECT_EQ(autochg_req.autochg_flags & kAutoChgElevenNumbers, 0);
}

// A short line whose kind was read as 2 still selects eleven numbers.
TEST_F(StartupConfigTest, AutochgShortSubScreenLineSelectsElevenNumbers) {
  install("AUTOCHG.TXT", "1\nSUB 5 2\n");
  ASSERT_EQ(autochg_read(), 0);
  EXPECT_EQ(autochg_tbl[0].kind, kAutoChgSub);
  EXPECT_EQ(autochg_req.autochg_flags & kAutoChgElevenNumbers, kAutoChgElevenNumbers);
}

// A negative row count names no table: the table fails rather than read as
// one of no rows.
TEST_F(StartupConfigTest, AutochgNegativeCountFails) {
  install("AUTOCHG.TXT", "-1\nA 1 2 0 0 0 0\n");
  EXPECT_EQ(autochg_read(), 1);
  EXPECT_EQ(autochg_cnt, 0);
  EXPECT_EQ(autochg_req.autochg_flags & kAutoChgElevenNumbers, 0);
}

}  // namespace
