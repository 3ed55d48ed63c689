// Multi-language texts: the management member, choosing and switching the
// language, the character set, and the expansion of text entries with every
// offset checked against the loaded data.
#include "base/mlt_lang.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "archive_fixture.h"
#include "base/graphics.h"
#include "base/text_conv.h"
#include "support/container_builder.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kAreaR = 5;  // PMC area code of R

// Stores the low byte first. Bits above 16 are cut off, so -1 becomes FF FF.
void put16(Bytes* b, int v) {
  b->push_back(static_cast<std::uint8_t>(v & 0xFF));
  b->push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// One line of a text entry; colour -1: no colour mark.
Bytes text_line(int x, int y, const std::string& text, int colour = -1) {
  // The layout is x and y as 16-bit values, the optional colour mark, the text and a zero byte.
  // "EN0" without a colour takes 2 + 2 + 3 + 1 = 8 bytes.
  Bytes b;
  put16(&b, x);
  put16(&b, y);
  if (colour >= 0) {
    // The mark is 0x0C, one digit and a blank. With a single digit, colours 0 to 9 can be written.
    b.push_back(0x0C);
    b.push_back(static_cast<std::uint8_t>('0' + colour));
    b.push_back(' ');
  }
  b.insert(b.end(), text.begin(), text.end());
  // The zero has to lie inside the member: a lookup that meets the end of the data first gives the
  // empty line instead.
  b.push_back(0);
  return b;
}

// An entry of several lines: the count, 0xFF, the lines.
Bytes multi_line(const std::vector<Bytes>& lines) {
  // The 0xFF stands where a single line has the high byte of x. An x of 1 is stored as 01 00, so
  // small positions cannot be taken for a line count.
  Bytes b = {static_cast<std::uint8_t>(lines.size()), 0xFF};
  for (const Bytes& l : lines) b.insert(b.end(), l.begin(), l.end());
  return b;
}

// A text member of entries, with the offset of each entry.
struct TextMember {
  // Builds a text member and its offsets together, so that the index written to the container
  // agrees with the data.
  Bytes data;
  std::vector<int> offsets;
  TextMember& add(const Bytes& entry) {
    // Must run before the append: the size so far is the place where the new entry begins. Three
    // 8-byte entries give 0, 8 and 16.
    offsets.push_back(static_cast<int>(data.size()));
    data.insert(data.end(), entry.begin(), entry.end());
    return *this;
  }
};

// One 16-bit offset per text number, with no header. An entry therefore takes two bytes, and the
// member length must be at least twice the index count of the management line.
Bytes index_member(const std::vector<int>& offsets) {
  Bytes b;
  for (int o : offsets) put16(&b, o);
  return b;
}

std::string decimal(std::size_t n) { return std::to_string(n); }

// The language layer keeps its table, current row and character set in globals, so it is reset on
// both sides of a case. Derived fixtures must call this SetUp first.
class MltLangTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_container_layer();
    mlt_lang_reset();
    // The lookup compares the line count of an entry with the screen rows; 30 leaves room for the
    // two-line entry used here, and one case lowers it to provoke the refusal.
    ScreenRow = 30;
  }
  void TearDown() override {
    mlt_lang_reset();
    reset_container_layer();
  }

  static std::string lookup_text(int n, int line = 0) {
    MltTextLine out[kMltTextLinesMax] = {};
    const int count = mlt_text_lookup(n, mlt_text_index(n), out);
    return line < count ? out[line].text : "<none>";
  }

  // Picks the text mode changes out of the simulator's log in call order. Clear the log first to
  // see those of a single load.
  static std::vector<std::string> setmodes() {
    std::vector<std::string> out;
    for (const auto& r : tovi_sim::input_log()) {
      if (r.text.rfind("setmode ", 0) == 0) out.push_back(r.text);
    }
    return out;
  }
};

// Three languages chosen by the PMC byte R100: English (selection 1, two text
// members: texts 0-2 and 3-5), Japanese (2, letter T) and German (-1, the
// default). Each text n reads "<code><n>"; English text 1 has two lines.
class ThreeLanguages : public MltLangTest {
 protected:
  void SetUp() override {
    MltLangTest::SetUp();
    TextMember en1, en2, jp, de;
    // Text 1 takes 2 bytes for its head, 12 for the coloured line and 9 for the plain one, 23 in
    // all, so the three entries start at 0, 8 and 31.
    en1.add(text_line(1, 2, "EN0"))
        .add(multi_line({text_line(10, 20, "EN1a", 3), text_line(11, 21, "EN1b")}))
        .add(text_line(1, 2, "EN2"));
    for (int n = 3; n < 6; ++n) en2.add(text_line(1, 2, "EN" + std::to_string(n)));
    for (int n = 0; n < 6; ++n) jp.add(text_line(3, 4, "JP" + std::to_string(n)));
    for (int n = 0; n < 6; ++n) de.add(text_line(5, 6, "DE" + std::to_string(n)));
    // The offsets of the second member start again at 0, giving 0, 8, 31, 0, 8, 16. An offset
    // alone is thus ambiguous: texts 0 and 3 share offset 0, and the text number decides which
    // member is read.
    std::vector<int> en_index = en1.offsets;
    en_index.insert(en_index.end(), en2.offsets.begin(), en2.offsets.end());

    // The first line holds the number of languages, the selection source and the PMC area and
    // address. A language then has a line with its name, five numbers, code and letter, a line for
    // its index member, and one line per text member with size, first and last text. Sizes come
    // from the built data, because a size larger than the member makes the load fail.
    mg_ = "3 1 " + std::to_string(kAreaR) + " 100\n" +
          "\"English\" -1 7 1 2 123456 EN E\n"
          "ENIDX.BIN 6 9\n"
          "ENTXT1.BIN " +
          decimal(en1.data.size()) +
          " 0 2\n"
          "ENTXT2.BIN " +
          decimal(en2.data.size()) +
          " 3 5\n"
          "8000 0 2 1 0 \"Japanese texts\" JP T\n"  // the quoted name inside the line
          "JPIDX.BIN 6 0\n"
          "JPTXT1.BIN " +
          decimal(jp.data.size()) +
          " 0 5\n"
          "\"Deutsch\" 8001 0 -1 1 0 DE F\n"
          "DEIDX.BIN 6 0\n"
          "DETXT1.BIN " +
          decimal(de.data.size()) + " 0 5\n";
    // The German text member is left out here and kept in de_texts_, so that install() can decide
    // whether the container has it.
    builder_.member("ENIDX.BIN", index_member(en_index))
        .member("ENTXT1.BIN", en1.data)
        .member("ENTXT2.BIN", en2.data)
        .member("JPIDX.BIN", index_member(jp.offsets))
        .member("JPTXT1.BIN", jp.data)
        .member("DEIDX.BIN", index_member(de.offsets));
    de_texts_ = de.data;
  }

  // Installs the container (with or without the German text member) and
  // reads the management member.
  void install(bool with_german_texts = true) {
    // Works on a copy, so builder_ itself stays without the management and German text members.
    // mg_ is added this late so that a case can edit it before installing.
    ContainerBuilder b = builder_;
    b.member(kMltLngMgMember, mg_);
    if (with_german_texts) b.member("DETXT1.BIN", de_texts_);
    install_container(b.bytes());
    // Reading the management member opens no index or text member, so this succeeds even when a
    // text member it names is absent.
    ASSERT_EQ(ReadMltLngMg(), 0);
  }

  // Changes the selection byte and nothing else; the language follows at the next
  // mlt_lang_switch_pmc().
  static void choose(std::uint8_t value) {
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 100, value));
  }

  std::string mg_;
  ContainerBuilder builder_;
  Bytes de_texts_;
};

// ---- the management member ----------------------------------------------------------

TEST_F(ThreeLanguages, ReadsEveryFieldOfTheManagementMember) {
  install();
  // The expected values of the header and of row 0 follow the lines built in SetUp field by field;
  // 7, 9 and 123456 are distinct so that a mix-up of neighbouring fields would show.
  EXPECT_EQ(mlt_lang_count(), 3);
  EXPECT_EQ(mlt_get_select_source(), kMltSelectByPmc);
  EXPECT_EQ(mlt_pmc_type(), kAreaR);
  EXPECT_EQ(mlt_pmc_address(), 100);
  EXPECT_EQ(NowIdx, -1);  // nothing loaded by the reading
  EXPECT_EQ(ChCode, 0);

  const MltLngRow& en = pMltLngMg->rows[0];
  EXPECT_STREQ(en.name, "English");
  EXPECT_EQ(mlt_param_no(0), -1);
  EXPECT_EQ(en.line1_word, 7);
  EXPECT_EQ(mlt_select_value(0), 1);
  EXPECT_EQ(mlt_file_count(0), 2);
  EXPECT_EQ(en.line1_long, 123456);
  EXPECT_EQ(en.line2_word, 9);
  EXPECT_EQ(mlt_index_count(0), 6);
  // The letter becomes a number: E gives 5, and below T gives 4 and F gives 2.
  EXPECT_EQ(mlt_charset_code(0), 5);

  char code[kMltLangCodeMax + 1];
  char index_name[kMltIndexNameMax + 1];
  char file_name[kMltFileNameMax + 1];
  mlt_get_lang_code(0, code);
  EXPECT_STREQ(code, "EN");
  mlt_index_name_get(0, index_name);
  EXPECT_STREQ(index_name, "ENIDX.BIN");
  mlt_file_name_get(0, 1, file_name);
  EXPECT_STREQ(file_name, "ENTXT2.BIN");
  EXPECT_EQ(mlt_file_first_id(0, 1), 3);
  EXPECT_EQ(mlt_file_last_id(0, 1), 5);
  EXPECT_GT(mlt_file_size(0, 1), 0u);

  // The quoted name may stand inside the line: the numbers around it count.
  EXPECT_STREQ(pMltLngMg->rows[1].name, "Japanese texts");
  EXPECT_EQ(mlt_param_no(1), 8000);
  EXPECT_EQ(mlt_select_value(1), 2);
  mlt_get_lang_code(1, code);
  EXPECT_STREQ(code, "JP");
  EXPECT_EQ(mlt_charset_code(1), 4);
  EXPECT_EQ(mlt_select_value(2), -1);
  EXPECT_EQ(mlt_charset_code(2), 2);

  // Outside the table: 0 and empty texts.
  EXPECT_EQ(mlt_param_no(3), 0);
  // The file number is checked against the row's own count: English has members 0 and 1, so 2 is
  // outside, while Japanese has one, so 1 already is.
  EXPECT_EQ(mlt_file_size(0, 2), 0u);
  EXPECT_EQ(mlt_file_first_id(-1, 0), 0);
  mlt_file_name_get(1, 1, file_name);
  EXPECT_STREQ(file_name, "");
  mlt_get_lang_code(5, code);
  EXPECT_STREQ(code, "");
}

TEST_F(MltLangTest, WordsAreCutToTheirFieldsAndMissingFieldsStayZero) {
  // Five characters longer than the name field holds, so the text must stop after 40.
  const std::string long_name(45, 'N');
  install_container(ContainerBuilder()
                        .member(kMltLngMgMember,
                                "2 0\n"  // no PMC fields
                                "\"" +
                                    long_name +
                                    "\" 5 1 2 1 0 ENG R\n"
                                    "VERYLONGINDEXNAME.BIN 4 3\n"
                                    "VERYLONGTEXTNAME.BIN 10 1 2\n"
                                    "\"Short\" 6\n"  // only the parameter number
                                    "IDX2 -5\n")
                        .bytes());
  ASSERT_EQ(ReadMltLngMg(), 0);
  EXPECT_EQ(mlt_pmc_type(), 0);
  EXPECT_EQ(mlt_pmc_address(), 0);

  // A cut word must not shift what follows: the rest is skipped up to the blank, and the numbers 4
  // and 3 are still read behind the index name shortened to 12 characters. A text member name
  // keeps 13.
  const MltLngRow& a = pMltLngMg->rows[0];
  EXPECT_EQ(std::string(a.name), long_name.substr(0, 40));
  EXPECT_STREQ(a.code, "EN");  // the rest of "ENG" is skipped, the letter read from its place
  EXPECT_EQ(a.charset, 'R');
  EXPECT_STREQ(a.index_name, "VERYLONGINDE");
  EXPECT_EQ(a.index_count, 4);
  EXPECT_EQ(a.line2_word, 3);
  EXPECT_STREQ(a.files[0].name, "VERYLONGTEXTN");
  EXPECT_EQ(a.files[0].size, 10);
  EXPECT_EQ(a.files[0].first_id, 1);
  EXPECT_EQ(a.files[0].last_id, 2);

  // The line ends after the parameter number, so the remaining fields are zero. With a text member
  // count of 0 the reader expects no further line after the index line.
  const MltLngRow& b = pMltLngMg->rows[1];
  EXPECT_EQ(b.param_no, 6);
  EXPECT_EQ(b.select_value, 0);
  EXPECT_EQ(b.file_count, 0);
  EXPECT_EQ(b.charset, '\0');
  EXPECT_EQ(b.index_count, 0);  // a negative count is none
  EXPECT_EQ(mlt_charset_code(1), 0);
}

TEST_F(MltLangTest, AbsentMemberOrContainer) {
  install_container(ContainerBuilder().member("OTHER.TXT", "x").bytes());
  // 2 means that the container is there but lacks the management member; with no container the
  // archive's own code is passed on instead.
  EXPECT_EQ(ReadMltLngMg(), 2);
  EXPECT_EQ(pMltLngMg, nullptr);
  tovi_sim::reset();  // no container at all
  EXPECT_EQ(ReadMltLngMg(), kArchiveNoContainer);
  EXPECT_EQ(pMltLngMg, nullptr);
  EXPECT_EQ(NowIdx, -1);
  EXPECT_EQ(ChCode, 0);
  // The switch may be called without a table: it reports failure, and text numbers give the
  // no-entry value 0xFFFF.
  EXPECT_EQ(mlt_lang_switch_pmc(), -1);  // nothing to load
  EXPECT_EQ(mlt_text_index(0), 0xFFFF);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct MalformedCase {
  const char* name;
  const char* member;
};

class MalformedMember : public MltLangTest, public ::testing::WithParamInterface<MalformedCase> {};

// One result covers all format errors. The table is dropped as a whole, even when the first
// language was complete and just the second is absent.
TEST_P(MalformedMember, GivesThreeAndKeepsNothing) {
  install_container(ContainerBuilder().member(kMltLngMgMember, GetParam().member).bytes());
  EXPECT_EQ(ReadMltLngMg(), 3);
  EXPECT_EQ(pMltLngMg, nullptr);
  EXPECT_EQ(mlt_lang_count(), 0);
}

// The last two cases promise more than they deliver: a count of 2 text members with one line, and
// a header of 2 languages with one. The counts in the file must be met by lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMember,
    ::testing::Values(MalformedCase{"Empty", ""}, MalformedCase{"NoLanguageLine", "1 0 0 0\n"},
                      MalformedCase{"NoQuotes", "1 0 0 0\nEnglish -1 0 1 0 0 EN E\nIDX 0 0\n"},
                      MalformedCase{"OneQuote", "1 0 0 0\n\"English -1 0 1 0 0 EN E\nIDX 0 0\n"},
                      MalformedCase{"NoSecondLine", "1 0 0 0\n\"English\" -1 0 1 0 0 EN E\n"},
                      MalformedCase{"TextMemberLineMissing",
                                    "1 0 0 0\n\"E\" -1 0 1 2 0 EN E\nIDX 0 0\nT1 4 0 1\n"},
                      MalformedCase{"SecondLanguageMissing",
                                    "2 0 0 0\n\"E\" -1 0 1 1 0 EN E\nIDX 0 0\nT1 4 0 1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- choosing the language -----------------------------------------------------------

// A member of rows {parameter number, selection value} only.
void install_rows(int source, const std::vector<std::pair<int, int>>& rows, int address = 100) {
  // The rows name no text members and zero index entries, so they serve for choosing a row and not
  // for reading texts. The selection source and the address go into the header line.
  std::string mg = std::to_string(rows.size()) + " " + std::to_string(source) + " " +
                   std::to_string(kAreaR) + " " + std::to_string(address) + "\n";
  for (const auto& [param, value] : rows) {
    mg += "\"L\" " + std::to_string(param) + " 0 " + std::to_string(value) + " 0 0 XX E\nIDX 0 0\n";
  }
  install_container(ContainerBuilder().member(kMltLngMgMember, mg).bytes());
  ASSERT_EQ(ReadMltLngMg(), 0);
}

struct PmcCase {
  std::vector<int> values;  // selection value per row
  int byte;                 // -1: the selection byte cannot be read
  int chosen;
};

TEST_F(MltLangTest, SelectionByPmcByte) {
  // The first row with the byte's value wins; otherwise the last -1 row does, and without one row
  // 0. Values {1, 2, 3} with byte 7 thus give 0. In the last case byte 255 must match the row with
  // 255 and not the -1 row, so the byte is compared unsigned.
  const PmcCase cases[] = {
      {{1, 2, -1}, 2, 1},     {{1, 2, -1}, 7, 2},  {{1, 2, -1}, 1, 0},
      {{1, 2, 3}, 7, 0},      {{-1, 5, -1}, 7, 2},  // the last -1 row
      {{4, 0, -1}, -1, 1},                          // a failed read counts as 0
      {{4, 255, -1}, 255, 1},
  };
  for (const PmcCase& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    // All cases run in one test, so the table of the previous one has to go first. The simulator's
    // reset also removes the container, which is why install_rows comes after it.
    mlt_lang_reset();
    tovi_sim::reset();
    std::vector<std::pair<int, int>> rows;
    for (int v : c.values) rows.emplace_back(0, v);
    install_rows(1, rows, c.byte < 0 ? 9000 : 100);  // R9000 is outside the area
    if (c.byte >= 0) {
      ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, 100, static_cast<std::uint8_t>(c.byte)));
    }
    EXPECT_EQ(mlt_lang_index_by_pmc(), c.chosen);
  }
}

struct ParamCase {
  const char* name;
  std::vector<std::pair<int, int>> rows;        // {parameter number, selection value}
  std::vector<std::pair<int, int>> parameters;  // {number, byte value} defined on the CNC
  int chosen;
};

// A row is compared with its own parameter, not with a common one. In the second case 6001 reads 0
// and fails against 1, then 6002 reads 2 and matches, which gives row 1. Parameter number -1 marks
// a default row, whose selection value plays no part.
TEST_F(MltLangTest, SelectionByParameter) {
  const ParamCase cases[] = {
      {"first match", {{6001, 1}, {6002, 2}, {-1, 0}}, {{6001, 1}, {6002, 2}}, 0},
      {"own parameter", {{6001, 1}, {6002, 2}, {-1, 0}}, {{6001, 0}, {6002, 2}}, 1},
      {"default", {{6001, 1}, {-1, 9}, {6002, 2}}, {{6001, 0}, {6002, 0}}, 1},
      {"last default", {{-1, 0}, {6001, 1}, {-1, 0}}, {{6001, 0}}, 2},
      {"no default", {{6001, 1}, {6002, 2}}, {{6001, 0}, {6002, 0}}, 0},
      {"failed read is 0", {{6001, 1}, {6099, 0}}, {{6001, 0}}, 1},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    mlt_lang_reset();
    tovi_sim::reset();
    // Has to follow the reset, which would wipe the definitions. Numbers that a case does not list
    // stay undefined, so reading 6099 fails, counts as 0 and matches its selection value 0.
    for (const auto& [number, value] : c.parameters) {
      tovi_sim::CncItem p;
      p.number = number;
      p.values = {value};
      ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, p));
    }
    install_rows(0, c.rows);
    EXPECT_EQ(mlt_lang_index_by_param(), c.chosen);
  }
}

TEST_F(MltLangTest, DefaultLanguageIndexFollowsTheSource) {
  // Two rows qualify as default for either source. This function returns the first of them, 2 by
  // parameter number and 1 by selection value, whereas choosing a language falls back to the last.
  // An unknown source or no default row gives 0.
  const std::vector<std::pair<int, int>> rows = {{6001, 1}, {6002, -1}, {-1, 3}, {-1, -1}};
  install_rows(0, rows);
  EXPECT_EQ(mlt_default_lang_index(), 2);
  mlt_lang_reset();
  install_rows(1, rows);
  EXPECT_EQ(mlt_default_lang_index(), 1);
  mlt_lang_reset();
  install_rows(2, rows);
  EXPECT_EQ(mlt_default_lang_index(), 0);
  mlt_lang_reset();
  install_rows(1, {{6001, 1}, {6002, 2}});
  EXPECT_EQ(mlt_default_lang_index(), 0);
}

// ---- switching -------------------------------------------------------------------------

TEST_F(ThreeLanguages, SwitchLoadsTheChosenLanguageAndReportsAChange) {
  install();
  choose(2);
  // 0 stands for no change from an earlier language, although this call does load one. 1 is
  // returned when a loaded language is replaced, and -1 when loading fails.
  EXPECT_EQ(mlt_lang_switch_pmc(), 0);  // the first load
  EXPECT_EQ(NowIdx, 1);
  EXPECT_EQ(ChCode, 4);
  // A load first sets the plain mode 0xf000 and then the mode of the character set, here 0xf010
  // for the letter T.
  EXPECT_EQ(setmodes(), (std::vector<std::string>{"setmode 0xf000", "setmode 0xf010"}));
  EXPECT_EQ(cnvncmsg.crt_char_mode, 0xF010);
  EXPECT_EQ(lookup_text(5), "JP5");

  tovi_sim::clear_input_log();
  // The row chosen equals NowIdx, so the call ends before the load and the text mode is left
  // untouched.
  EXPECT_EQ(mlt_lang_switch_pmc(), 0);  // already current: nothing reloaded
  EXPECT_TRUE(setmodes().empty());

  choose(1);
  EXPECT_EQ(mlt_lang_switch_pmc(), 1);
  EXPECT_EQ(NowIdx, 0);
  EXPECT_EQ(ChCode, 5);
  EXPECT_EQ(cnvncmsg.crt_char_mode, 0xF000);
  EXPECT_EQ(lookup_text(0), "EN0");
  EXPECT_EQ(lookup_text(4), "EN4");  // from the second text member
  EXPECT_EQ(lookup_text(1, 1), "EN1b");

  choose(99);  // no row: the default row
  EXPECT_EQ(mlt_lang_switch_pmc(), 1);
  EXPECT_EQ(NowIdx, 2);
  EXPECT_EQ(lookup_text(3), "DE3");
}

TEST_F(ThreeLanguages, FailedSwitchLeavesTheLanguageWithoutTexts) {
  // The management member still lists DETXT1.BIN, so the German row can be chosen and the failure
  // arises when its texts are loaded.
  install(/*with_german_texts=*/false);
  choose(99);
  EXPECT_EQ(mlt_lang_switch_pmc(), -1);  // a first load that fails
  EXPECT_EQ(NowIdx, -1);

  choose(1);
  // The failed attempt left NowIdx at -1, so this counts as a first load and gives 0, not 1.
  ASSERT_EQ(mlt_lang_switch_pmc(), 0);
  ASSERT_EQ(lookup_text(0), "EN0");

  choose(99);
  EXPECT_EQ(mlt_lang_switch_pmc(), -1);
  EXPECT_EQ(NowIdx, 0);  // unchanged, but its texts are gone
  EXPECT_EQ(mlt_text_index(0), 0xFFFF);
  EXPECT_EQ(mlt_text_slot(0), nullptr);
  // The offset 0xFFFF makes the lookup give its one empty line, so screens that draw the text get
  // an empty string and not a null pointer.
  EXPECT_EQ(lookup_text(0), "");
  // Choosing the row still named current loads nothing.
  choose(1);
  EXPECT_EQ(mlt_lang_switch_pmc(), 0);
  EXPECT_EQ(lookup_text(0), "");

  choose(2);
  // NowIdx still named English, so this load counts as a change even though no texts were present.
  EXPECT_EQ(mlt_lang_switch_pmc(), 1);
  EXPECT_EQ(lookup_text(2), "JP2");
}

struct CharsetCase {
  char letter;
  int code;
  int mode;
  const char* name;  // as the history export and the debug trace print it
};

TEST_F(MltLangTest, CharacterSetsAndTheirTextModes) {
  // The letters are matched with their case: lower-case t is not Turkish but falls to code 0. F, E
  // and the fallback share mode 0xF000, so for them the code and the name make the difference.
  const CharsetCase cases[] = {
      {'C', 1, 0xF004, "Simplified Chinese"}, {'F', 2, 0xF000, "KAVRO"},
      {'R', 3, 0xF008, "Russian"},            {'T', 4, 0xF010, "Turkish"},
      {'E', 5, 0xF000, "Central Europe"},     {'t', 0, 0xF000, "Japanese"}};
  std::string mg = std::to_string(std::size(cases)) + " 1 5 100\n";
  for (const CharsetCase& c : cases)
    mg += "\"L\" 0 0 0 0 0 XX " + std::string(1, c.letter) + "\nIDX 1 0\n";
  // All rows share one index member with a single entry and have no text members, since loading
  // the index is enough to set the character set.
  install_container(
      ContainerBuilder().member(kMltLngMgMember, mg).member("IDX", Bytes{0, 0}).bytes());
  ASSERT_EQ(ReadMltLngMg(), 0);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(std::string(1, cases[i].letter));
    tovi_sim::clear_input_log();
    // Cleared so that the check sees a value written by this load; for sets that use 0xF000 a
    // value left from the row before could pass unnoticed.
    cnvncmsg.crt_char_mode = 0;
    ASSERT_EQ(mlt_index_load(i), 0);
    EXPECT_EQ(ChCode, cases[i].code);
    EXPECT_STREQ(mlt_charset_name(), cases[i].name);
    EXPECT_EQ(cnvncmsg.crt_char_mode, cases[i].mode);
    char last[32];
    std::snprintf(last, sizeof last, "setmode 0x%x", cases[i].mode);
    // Two calls are expected even when both carry 0xf000, as for the letter E.
    EXPECT_EQ(setmodes(), (std::vector<std::string>{"setmode 0xf000", last}));
  }
}

struct LoadCase {
  const char* name;
  std::string mg;
  bool index;  // load the index (else the text members)
  int result;
};

TEST_F(MltLangTest, LoadErrorsKeepNothing) {
  // The row promises two text members, which lets the second fail after the first has been read.
  const std::string head = "1 1 5 100\n\"L\" 0 0 0 2 0 XX E\n";
  // Result 2 is an absent member, 3 one shorter than promised: three index entries need 6 bytes
  // and IDX has 4, and T2 is announced with 9 bytes but holds 4.
  const LoadCase cases[] = {
      {"index absent", head + "NOIDX 2 0\nT1 4 0 0\nT2 4 1 1\n", true, 2},
      {"index short", head + "IDX 3 0\nT1 4 0 0\nT2 4 1 1\n", true, 3},
      {"text member absent", head + "IDX 2 0\nT1 4 0 0\nNOTXT 4 1 1\n", false, 2},
      {"text member short", head + "IDX 2 0\nT1 4 0 0\nT2 9 1 1\n", false, 3},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    mlt_lang_reset();
    install_container(ContainerBuilder()
                          .member(kMltLngMgMember, c.mg)
                          .member("IDX", Bytes{0, 0, 0, 0})
                          .member("T1", Bytes{1, 0, 2, 0})
                          .member("T2", Bytes{3, 0, 4, 0})
                          .bytes());
    ASSERT_EQ(ReadMltLngMg(), 0);
    EXPECT_EQ(c.index ? mlt_index_load(0) : mlt_texts_load(0), c.result);
    EXPECT_EQ(mlt_text_index(0), 0xFFFF);
    // T1 was read without trouble in the text cases, yet its slot must be gone as well: a load
    // keeps all members or none.
    EXPECT_EQ(mlt_text_slot(0), nullptr);
    // The full switch meets the same fault, whichever step was called directly before, and leaves
    // no current language.
    EXPECT_EQ(mlt_lang_switch_pmc(), -1);
    EXPECT_EQ(NowIdx, -1);
  }
  EXPECT_EQ(mlt_index_load(1), 3);  // no such language
  EXPECT_EQ(mlt_texts_load(-1), 3);
}

TEST_F(ThreeLanguages, TextMemberOfSizeZeroEndsTheSlotList) {
  const std::string from = "ENTXT1.BIN ";
  // Points just behind the blank after the name, where the size begins. The digits up to the next
  // blank are replaced by 0, and install() must follow because it writes mg_ into the container.
  const std::size_t at = mg_.find(from) + from.size();
  mg_.replace(at, mg_.find(' ', at) - at, "0");
  install();
  choose(1);
  // A size of 0 is not an error: the load succeeds and the list of slots ends there, which also
  // hides the intact second member.
  ASSERT_EQ(mlt_lang_switch_pmc(), 0);
  EXPECT_EQ(mlt_text_slot(0), nullptr);
  EXPECT_EQ(mlt_text_slot(4), nullptr);  // the second member is not reached
  EXPECT_EQ(lookup_text(4), "");
}

// ---- texts -----------------------------------------------------------------------------

TEST_F(ThreeLanguages, EntriesExpandIntoPositionedLines) {
  install();
  choose(1);
  ASSERT_EQ(mlt_lang_switch_pmc(), 0);

  MltTextLine out[kMltTextLinesMax] = {};
  // Returns the number of lines and fills one element per line. The digit 3 after the mark becomes
  // colour 3 and the mark is not part of the text; 255 means that a line has no colour of its own.
  ASSERT_EQ(mlt_text_lookup(1, mlt_text_index(1), out), 2);
  EXPECT_EQ(out[0].x, 10);
  EXPECT_EQ(out[0].y, 20);
  EXPECT_EQ(out[0].colour, 3);
  EXPECT_STREQ(out[0].text, "EN1a");
  EXPECT_EQ(out[1].x, 11);
  EXPECT_EQ(out[1].y, 21);
  EXPECT_EQ(out[1].colour, 255);
  EXPECT_STREQ(out[1].text, "EN1b");

  // Text 3 has offset 0 like text 0, but its number lies in the range 3 to 5, so it is read from
  // the second member.
  ASSERT_EQ(mlt_text_lookup(3, mlt_text_index(3), out), 1);
  EXPECT_EQ(out[0].x, 1);
  EXPECT_EQ(out[0].colour, 255);
  EXPECT_STREQ(out[0].text, "EN3");

  // Bit 15 set reads entry 0; numbers past the table have no entry.
  EXPECT_EQ(mlt_text_index(0x8005), mlt_text_index(0));
  EXPECT_EQ(mlt_text_index(-1), mlt_text_index(0));
  // The index has six entries, 0 to 5, so 6 is the first number past it. -1 differs because bit 15
  // is set in its low 16 bits.
  EXPECT_EQ(mlt_text_index(6), 0xFFFF);
  EXPECT_EQ(mlt_text_index(0x7FFF), 0xFFFF);
  EXPECT_EQ(mlt_text_slot(6), nullptr);

  // More lines than the screen has rows: the one empty line, colour kept.
  ScreenRow = 1;
  // A value no entry here uses, to show that the refusal clears position and text but does not
  // write the colour.
  out[0].colour = 77;
  ASSERT_EQ(mlt_text_lookup(1, mlt_text_index(1), out), 1);
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[0].y, 0);
  EXPECT_EQ(out[0].colour, 77);
  EXPECT_STREQ(out[0].text, "");
}

// The offset is handed straight to the lookup and does not pass through the index, so values that
// no correct index would hold can be tried.
struct EntryCase {
  const char* name;
  Bytes member;
  int offset;
};

TEST_F(MltLangTest, EntriesOutsideTheirMemberGiveTheEmptyLine) {
  // The whole entry is 7 bytes: 4 for the position, 2 for the text and the closing zero. Offset 7
  // is thus the first one outside, and offset 6 leaves one byte where a position needs four.
  Bytes good = text_line(1, 2, "ok");
  Bytes unterminated = good;
  unterminated.pop_back();
  Bytes three_lines_one_there = multi_line({text_line(1, 1, "a")});
  // Raises the count while the data holds one line. The first line could be read, but the entry is
  // refused as a whole.
  three_lines_one_there[0] = 3;
  // In the case whose colour text starts past the end, the mark takes bytes 4 to 6 of a 7-byte
  // member, so the text would begin at 7, just outside. The case with count 0 has a readable line
  // behind it, which must not be shown.
  const EntryCase cases[] = {
      {"offset at the end", good, static_cast<int>(good.size())},
      {"offset far out", good, 0x7000},
      {"no entry", good, 0xFFFF},
      {"text without its end", unterminated, 0},
      {"fewer lines than counted", three_lines_one_there, 0},
      {"no line counted", Bytes{0, 0xFF, 1, 0, 2, 0, 'x', 0}, 0},
      {"position cut", Bytes{1, 0, 2}, 0},
      {"colour mark at the end", Bytes{1, 0, 2, 0, 0x0C}, 0},
      {"colour text starts past the end", Bytes{1, 0, 2, 0, 0x0C, '3', ' '}, 0},
      {"last byte", good, static_cast<int>(good.size()) - 1},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    mlt_lang_reset();
    install_container(ContainerBuilder()
                          .member(kMltLngMgMember, "1 1 5 100\n\"L\" 0 0 0 1 0 XX E\nIDX 1 0\nT1 " +
                                                       decimal(c.member.size()) + " 0 9\n")
                          .member("IDX", Bytes{0, 0})
                          .member("T1", c.member)
                          .bytes());
    ASSERT_EQ(ReadMltLngMg(), 0);
    // The load checks member sizes and not the entries inside, so damaged entries load without
    // complaint and are caught at lookup.
    ASSERT_EQ(mlt_lang_switch_pmc(), 0);
    MltTextLine out[kMltTextLinesMax] = {};
    out[0].colour = 77;
    ASSERT_EQ(mlt_text_lookup(0, static_cast<std::uint16_t>(c.offset), out), 1);
    EXPECT_STREQ(out[0].text, "");
    EXPECT_EQ(out[0].colour, 77);
    // The element after the empty line stays as initialised, so nothing was written beyond the one
    // line reported.
    EXPECT_EQ(out[1].text, nullptr);
  }
  // The same member whole reads back.
  mlt_lang_reset();
  install_container(ContainerBuilder()
                        .member(kMltLngMgMember, "1 1 5 100\n\"L\" 0 0 0 1 0 XX E\nIDX 1 0\nT1 " +
                                                     decimal(good.size()) + " 0 9\n")
                        .member("IDX", Bytes{0, 0})
                        .member("T1", good)
                        .bytes());
  ASSERT_EQ(ReadMltLngMg(), 0);
  ASSERT_EQ(mlt_lang_switch_pmc(), 0);
  // Uses the same management line and index as the damaged cases, so those empty results come from
  // the entries or offsets and not from the setup.
  EXPECT_EQ(lookup_text(0), "ok");
}

}  // namespace
