// "QVScript.Dat" lookups and the start-up cache, the script number lists, and
// the member layout written by qvscript.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "script_fixture.h"
#include "tovi.h"
#include "test_paths.h"

namespace {

// The loaders leave the cache and the number lists in globals, in memory that goes back through
// f_free. TearDown frees both and clears SNumberList, so that no test starts with pointers to
// freed memory or with the numbers of another test.
class ScriptDataTest : public ScriptTest {
 protected:
  static void cache_clear() {
    while (g_pScriptCacheList != nullptr) {
      ScriptCacheNode* next = g_pScriptCacheList->next;
      f_free(g_pScriptCacheList->image);
      f_free(g_pScriptCacheList);
      g_pScriptCacheList = next;
    }
  }
  void TearDown() override {
    cache_clear();
    for (std::uint16_t* p : {SNumberList.rb_numbers, SNumberList.tm_numbers}) {
      if (p != nullptr) f_free(p);
    }
    SNumberList = {};
    ScriptTest::TearDown();
  }
};

TEST_F(ScriptDataTest, LookupsStopAfterAThousandHeadersTheCacheWalksAll) {
  std::vector<qvscript::Entry> entries;
  // The numbers run from 1000 to 2199 in order, so 1999 is in header 1000 and 2000 in header 1001.
  for (int i = 0; i < 1200; ++i) {
    entries.push_back({static_cast<std::uint16_t>(1000 + i), {static_cast<std::uint8_t>(i), 1, 2}});
  }
  install_member(qvscript::build_member(entries));
  EXPECT_EQ(script_file_find(1999, 0), 0);
  EXPECT_EQ(script_file_find(2000, 0), 3);  // the 1001st header
  EXPECT_EQ(script_cache_load(), 0);
  const ScriptCacheNode* n = script_cache_find(2150);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->length, 3u);
  // 2150 is the entry with i = 1150, whose first byte was cut to 8 bits: 1150 - 4 * 256 = 126.
  EXPECT_EQ(n->image[0], static_cast<std::uint8_t>(1150));
  int count = 0;
  for (const ScriptCacheNode* p = g_pScriptCacheList; p != nullptr; p = p->next) ++count;
  EXPECT_EQ(count, 1200);
}

TEST_F(ScriptDataTest, CacheKeepsOnlyMrubyEntriesAndRefusesDamage) {
  install_member(qvscript::build_member({{5, {1, 2}}, {1001, {9, 8, 7, 6}}}));
  EXPECT_EQ(script_cache_load(), 0);
  EXPECT_EQ(script_cache_find(5), nullptr);
  ASSERT_NE(script_cache_find(1001), nullptr);
  EXPECT_EQ(script_cache_find(1001)->length, 4u);

  struct Damage {
    std::size_t at;
    std::uint8_t byte;
    std::size_t cut;  // bytes kept, 0: all
  };
  const std::vector<std::uint8_t> good = qvscript::build_member({{1002, {1, 2, 3}}});
  // The good member has 15 bytes: the count at 0, the number at 2, the offset at 4, the length at
  // 8 and the data at 12. The cases in turn are a length of 64, a length of 0xFF000003, a count of
  // 2 with one entry, a member cut inside the header and one cut inside the count.
  for (const Damage& d : {Damage{8, 0x40, 0}, Damage{11, 0xFF, 0}, Damage{0, 2, 0},
                          Damage{0, 1, 6}, Damage{0, 1, 1}}) {
    std::vector<std::uint8_t> bad = good;
    if (d.at != 0 || d.byte != 1) bad[d.at] = d.byte;
    if (d.cut != 0) bad.resize(d.cut);
    install_member(bad);
    EXPECT_EQ(script_cache_load(), -1) << d.at << " " << d.cut;
  }
  install_container(ContainerBuilder().member("OTHER.DAT", "x").bytes());
  EXPECT_EQ(script_cache_load(), 0);
}

// Headers whose data offsets point back send a walk round the same entries:
// the walk refuses any step that does not move forward, so it copies at most
// the member's size and ends.
TEST_F(ScriptDataTest, WalksRefuseHeadersThatPointBack) {
  auto le = [](std::vector<std::uint8_t>& m, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) m.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Entry 1001 after the count, its 100 bytes, then entry 1002 whose data
  // (2 bytes at 0) ends where the header of 1001 starts.
  std::vector<std::uint8_t> loop;
  // The count of 65535 is far above the two entries, so it would not soon stop a walk that goes
  // round. Header 1001 is at 2 to 11, its data at 12 to 111 and header 1002 at 112 to 121; the
  // data of 1002 ends at 2, which is header 1001 again.
  le(loop, 0xFFFF, 2);
  le(loop, 1001, 2);
  le(loop, 12, 4);
  le(loop, 100, 4);
  loop.resize(112, 0x11);
  le(loop, 1002, 2);
  le(loop, 0, 4);
  le(loop, 2, 4);
  // Data that starts inside its own header.
  std::vector<std::uint8_t> inside;
  le(inside, 1, 2);
  le(inside, 1003, 2);
  // The data covers bytes 4 to 11 and ends at 12, the end of the header and of the member. A check
  // of the end alone would let it pass, so the start has to be checked as well.
  le(inside, 4, 4);
  le(inside, 8, 4);
  for (const auto& member : {loop, inside}) {
    cache_clear();
    install_member(member);
    EXPECT_EQ(script_cache_load(), -1);
    std::size_t copied = 0;
    for (const ScriptCacheNode* n = g_pScriptCacheList; n != nullptr; n = n->next) {
      copied += n->length;
    }
    EXPECT_LE(copied, member.size());
  }
  install_member(loop);
  EXPECT_EQ(script_file_find(1001, 0), 0);
  EXPECT_EQ(script_file_find(1002, 0), 3) << "found only where its data lies ahead";
}

TEST_F(ScriptDataTest, ListLinesStopAtTheEndMarker) {
  // The 9999 ends the list before 0003, so 3 is not found though the count says 4. A lookup
  // returns the number itself or 9999, and loading a list without numbers also gives 9999; a list
  // index that does not exist gives -9.
  install_container(ContainerBuilder()
                        .member("RBSCRIPT.LST", "4\n0001,0002,9999,0003\n")
                        .member("TMSCRIPT.LST", "0\n")
                        .bytes());
  EXPECT_EQ(script_lists_load(kRbScriptList), 0);
  EXPECT_EQ(script_lists_load(kTmScriptList), 9999);
  EXPECT_EQ(script_lists_load(2), -9);
  EXPECT_EQ(script_list_find(kRbScriptList, 2), 2);
  EXPECT_EQ(script_list_find(kRbScriptList, 3), 9999);
  EXPECT_EQ(script_list_find(kRbScriptList, 1001), 9999);
  EXPECT_EQ(script_list_find(kTmScriptList, 1), 9999);
  EXPECT_EQ(script_list_find(5, 1), -9);
}

TEST_F(ScriptDataTest, ANegativeListCountIsAnEmptyList) {
  // Cut to 16 bits, -2 would read as 65534 and -70000 as 61072, both far more numbers than the
  // member has.
  install_container(ContainerBuilder()
                        .member("RBSCRIPT.LST", "-2\n0001,0002\n")
                        .member("TMSCRIPT.LST", "-70000\n0001\n")
                        .bytes());
  EXPECT_EQ(script_lists_load(kRbScriptList), 9999);
  EXPECT_EQ(script_lists_load(kTmScriptList), 9999);
  EXPECT_EQ(SNumberList.rb_count, 0);
  EXPECT_EQ(SNumberList.tm_count, 0);
  EXPECT_EQ(script_list_find(kRbScriptList, 1), 9999);
}

// A count too wide for int is not taken as its low 32 bits (4294967298 is
// 2^32 + 2, -4294967295 is 1 below 2^32 less).
TEST_F(ScriptDataTest, AListCountTooWideForIntIsNeverItsLowBits) {
  install_container(ContainerBuilder()
                        .member("RBSCRIPT.LST", "4294967298\n0001,0002\n")
                        .member("TMSCRIPT.LST", "-4294967295\n0001\n")
                        .bytes());
  // The low 32 bits would be 2 and 1, which fit the numbers that follow, so a cut count would load
  // without notice. A count too large gives -2; one too far below 0 is still negative and so an
  // empty list.
  EXPECT_EQ(script_lists_load(kRbScriptList), -2);
  EXPECT_EQ(script_lists_load(kTmScriptList), 9999);
  EXPECT_EQ(SNumberList.tm_count, 0);
  EXPECT_EQ(script_list_find(kTmScriptList, 1), 9999);
  install_container(ContainerBuilder().member("X.DAT", "").bytes());
}

// The member on a channel: reads and seeks move one read position, and the
// data of an entry is given in place of the member's bytes.
TEST_F(ScriptDataTest, TheMemberIsReadSeekedAndItsDataGivenInPlace) {
  install_container(ContainerBuilder().member("OTHER.DAT", "x").bytes());
  EXPECT_EQ(script_file_open(1), -1);
  install_member(qvscript::build_member({{7, {0xA1, 0xA2, 0xA3}}, {8, {0xB1}}}));
  ASSERT_EQ(script_file_open(1), 0);
  std::uint8_t head[12] = {};
  EXPECT_EQ(script_file_read(head, 12, 1), 12);
  EXPECT_EQ(head[0], 2);  // the count
  EXPECT_EQ(head[2], 7);  // the first number
  const std::uint8_t* data = script_file_read_data(3, 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[0], 0xA1);
  EXPECT_EQ(data[2], 0xA3);
  EXPECT_EQ(data, archive_cur_ptr(1) - 3) << "the position moved past the data";
  EXPECT_EQ(script_file_read(head, 2, 1), 2);
  EXPECT_EQ(head[0], 8);
  EXPECT_EQ(script_file_read_data(100, 1), nullptr) << "past the member's end";
  // The position counts from the member's start: 12 is the first data byte again, and reading one
  // byte moves on to 13, which the failed seek leaves alone.
  EXPECT_EQ(script_file_seek(12, 1), 0);
  EXPECT_EQ(*script_file_read_data(1, 1), 0xA1);
  EXPECT_NE(script_file_seek(1000, 1), 0);
  EXPECT_EQ(*script_file_read_data(1, 1), 0xA2) << "a failed seek keeps the position";
  script_file_close(1);
  EXPECT_EQ(script_file_read_data(0, 1), nullptr) << "nothing open";
}

TEST_F(ScriptDataTest, ListsSpanLinesOfTwentyAndRefuseLongLines) {
  std::string line1, line2;
  for (int i = 1; i <= 20; ++i) line1 += (i < 10 ? "000" : "00") + std::to_string(i) + " ";
  line2 = "0021 0022";
  install_container(ContainerBuilder()
                        .member("RBSCRIPT.LST", "22\n" + line1 + "\n" + line2 + "\n")
                        .member("TMSCRIPT.LST", "1\n" + std::string(120, '1') + "\n")
                        .bytes());
  EXPECT_EQ(script_lists_load(kRbScriptList), 0);
  EXPECT_EQ(script_list_find(kRbScriptList, 20), 20);
  EXPECT_EQ(script_list_find(kRbScriptList, 22), 22);
  EXPECT_EQ(script_lists_load(kTmScriptList), -2);
  install_container(ContainerBuilder().member("X.DAT", "").bytes());
}

// Assembles a program, disassembles it and assembles the disassembly with its
// offsets dropped: the bytes must come back the same.
void expect_round_trip(const std::string& program) {
  std::vector<std::uint8_t> code, again;
  std::string error;
  ASSERT_TRUE(qvscript::assemble(program, &code, &error)) << error;
  std::string text = qvscript::disassemble(code);
  std::string plain;
  std::size_t at = 0;
  // Each line must hold an offset with a colon and end with a line break. substr starts behind the
  // colon and takes nl minus colon characters, which includes the line break, so the lines stay
  // apart for the assembler.
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    plain += text.substr(text.find(':', at) + 1, nl - text.find(':', at));
    at = nl + 1;
  }
  ASSERT_TRUE(qvscript::assemble(plain, &again, &error)) << error << "\n" << plain;
  EXPECT_EQ(again, code);
}

TEST(QvScriptMember, AssemblerRoundTripsThroughTheDisassembler) {
  // The program jumps back to @top and forward to @end, so labels must resolve in both directions;
  // it also has a sized push, a negative decimal and a hex number.
  expect_round_trip(
      "top: push $990000700\npush.2 -12.34\nadd 5\ncall 0x1A 3\njz @top\njump @end\nend\n");
  std::vector<std::uint8_t> code;
  std::string error;
  EXPECT_FALSE(qvscript::assemble("push @nowhere\n", &code, &error));
  EXPECT_EQ(error, "line 1: unknown label nowhere");
  EXPECT_FALSE(qvscript::assemble("\nfrob 1\n", &code, &error));
  EXPECT_EQ(error, "line 2: unknown mnemonic frob");
}

TEST(QvScriptMember, TheDemoScriptsRoundTrip) {
  int scripts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DEMO_SCRIPTS_DIR)) {
    if (entry.path().extension() != ".qvs") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    // An ASSERT that fails in the helper only leaves the helper, so the loop goes on with the next
    // script; the trace adds the file name to the failure.
    SCOPED_TRACE(entry.path().filename().string());
    expect_round_trip(text.str());
    ++scripts;
  }
  EXPECT_GT(scripts, 0);
}

TEST(QvScriptMember, MemberLayoutReadsBack) {
  const std::vector<qvscript::Entry> entries = {{3, {0x22, 0x05}}, {1000, {1, 2, 3, 4}}};
  const std::vector<std::uint8_t> bytes = qvscript::build_member(entries);
  // count, then {number, offset, length} with the data right after its header
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[2], 3);
  EXPECT_EQ(bytes[4], 12);  // data offset of the first entry
  EXPECT_EQ(bytes[8], 2);   // its length
  std::vector<qvscript::Entry> back;
  std::string error;
  ASSERT_TRUE(qvscript::read_member(bytes, &back, &error)) << error;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].number, 1000);
  EXPECT_EQ(back[1].data, entries[1].data);
  // Without its last byte, entry 1000 has 3 of the 4 data bytes its header gives, and the reader
  // must refuse that.
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
  EXPECT_FALSE(qvscript::read_member(cut, &back, &error));
}

}  // namespace

namespace {

using ScriptTextsTest = ScriptTest;

TEST_F(ScriptTextsTest, ObjectIdEntriesMatchByWholeName) {
  // A section line gives a name, the object number and the count of its entries. Object 7 has no
  // section here and is answered from its own OBID0007.LST.
  install_container(ContainerBuilder()
                        .member("OBJECTID.LST",
                                "First 3 1\nABC x\nSecond 5 3\nABC long,value\nAB short\nAB again\n")
                        .member("OBID0007.LST", "Own 7 1\nAB seven\n")
                        .bytes());
  char value[8] = {};
  EXPECT_EQ(objectid_list_read(5, "AB", 2, value, sizeof value, 0), 0);
  EXPECT_STREQ(value, "short");  // ABC is not AB; the first AB answers
  char cut[5] = {};
  EXPECT_EQ(objectid_list_read(5, "ABC", 3, cut, sizeof cut, 0), 0);
  EXPECT_STREQ(cut, "long");  // cut to the buffer, room kept for the terminator
  char own[8] = {};
  EXPECT_EQ(objectid_list_read(7, "AB", 2, own, sizeof own, 0), 0);
  EXPECT_STREQ(own, "seven");
  char none[8] = {};
  // Section 3 exists, but without XY: the answer is 0 with an empty value, so the return code
  // alone does not tell whether a name was found.
  EXPECT_EQ(objectid_list_read(3, "XY", 2, none, sizeof none, 0), 0);
  EXPECT_STREQ(none, "");
  EXPECT_EQ(objectid_list_read(5, nullptr, 2, none, sizeof none, 0), -9);
}

// Numbers too wide for their fields are refused, never taken as their low
// bits: an object number past 16 bits (asked for or in a section line) names
// no section, and a count past int makes the member bad.
TEST_F(ScriptTextsTest, ObjectIdNumbersTooWideAreNeverTheirLowBits) {
  install_container(ContainerBuilder()
                        .member("OBJECTID.LST", "Wide 65541 1\nAB wide\nFar 5 4294967297\nAB far\nS 5 1\nAB five\n")
                        .member("OBID0009.LST", "Nine 9 1\nAB nine\n")
                        .bytes());
  char value[8] = {};
  // The low 16 bits of 65545 and of -65527 are both 9, so a cut number would find "nine" in
  // OBID0009.LST.
  EXPECT_EQ(objectid_list_read(65545, "AB", 2, value, sizeof value, 0), -2);
  EXPECT_EQ(objectid_list_read(-65527, "AB", 2, value, sizeof value, 0), -2);
  EXPECT_STREQ(value, "");
  // The section "S 5 1" is good, yet the count of section Far before it, 2^32 + 1, spoils the
  // whole member.
  EXPECT_EQ(objectid_list_read(5, "AB", 2, value, sizeof value, 0), -2);
  EXPECT_STREQ(value, "");
  install_container(
      ContainerBuilder().member("OBJECTID.LST", "Wide 65541 1\nAB wide\nS 5 1\nAB five\nT 65535 1\nAB top\n").bytes());
  // Without the bad count, section Wide with 65541 (65536 + 5) is passed over and the real section
  // 5 answers.
  EXPECT_EQ(objectid_list_read(5, "AB", 2, value, sizeof value, 0), 0);
  EXPECT_STREQ(value, "five");
  char top[8] = {};
  // -1 is taken as 65535, the highest 16-bit number.
  EXPECT_EQ(objectid_list_read(-1, "AB", 2, top, sizeof top, 0), 0);
  EXPECT_STREQ(top, "top");
}

TEST_F(ScriptTextsTest, ObjectIdListsRefuseLongLinesAndMissingMembers) {
  install_container(ContainerBuilder().member("OTHER.DAT", "").bytes());
  char value[8] = {};
  EXPECT_EQ(objectid_list_read(5, "AB", 2, value, sizeof value, 0), -2);
  install_container(
      ContainerBuilder().member("OBJECTID.LST", "S 5 1\nAB " + std::string(300, 'v') + "\n").bytes());
  EXPECT_EQ(objectid_list_read(5, "AB", 2, value, sizeof value, 0), -2);
  install_container(ContainerBuilder().member("OBJECTID.LST", "S 5 3\nXY 1\n").bytes());
  // The section promises 3 entries and the member ends after one, with AB not found: -1. The same
  // shortage in section 6 does not matter below, where 5 is asked for and the answer is 0.
  EXPECT_EQ(objectid_list_read(5, "AB", 2, value, sizeof value, 0), -1);
  install_container(ContainerBuilder().member("OBJECTID.LST", "S 6 3\nXY 1\n").bytes());
  EXPECT_EQ(objectid_list_read(5, "AB", 2, value, sizeof value, 0), 0);
}

TEST_F(ScriptTextsTest, TextIdsGiveTheirTextsOrNotFound) {
  const std::string long_line = "2 ZZ " + std::string(200, 'y') + "\n";
  install_container(ContainerBuilder()
                        .member("MLT00000.TXT", "4\n")
                        .member("MLT00001.TXT", "2 AB x\n" + long_line + "3 AB1 Hello\n9 SHORT no\n")
                        .bytes());
  struct Case {
    const char* id;
    std::string text;
  };
  // In the lines that are found, the number before an id is its length: 2 for AB, 3 for AB1. SHORT
  // has 5 letters but a 9, so it is not found. The 200 characters of ZZ are cut to 128.
  for (const Case& c : {Case{"AB1", "Hello"}, Case{"AB", "x"}, Case{"ZZ", std::string(128, 'y')},
                        Case{"SHORT", "textid not found"}, Case{"QQ", "textid not found"}}) {
    char* text = textid_find(c.id, 0, 0);
    EXPECT_EQ(text, c.text) << c.id;
    // The text for an id that is not found is freed like a found one, so a caller need not tell
    // them apart.
    script_text_free(text);
  }
  char* caption = lang_caption("AB1", 0, 0);  // multi-language texts are off
  EXPECT_STREQ(caption, " ");
  script_text_free(caption);
  install_container(ContainerBuilder().member("OTHER.DAT", "").bytes());
  char* missing = textid_find("AB1", 0, 0);
  EXPECT_STREQ(missing, "textid not found");
  script_text_free(missing);
}

}  // namespace
