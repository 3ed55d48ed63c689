// The flowing-message part: messages raised by PMC slot bits, their numbers
// read from a PMC table, flowing from right to left by the part's step in
// each pass, one after another; and the list form of the same part.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <utility>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/message_list_rows.h"
#include "base/screen_index.h"
#include "datafunc/qvfunc_rows.h"
#include "parts/flow_message_internal.h"
#include "support/container_builder.h"
#include "support/screen_fixture.h"
#include "parts/parts_qvfuncs.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaR = 5;
constexpr std::uint8_t kPackedR = kAreaR;  // unit 0, area R
constexpr int kSlotByte = 140;
constexpr int kNumbersByte = 150;
constexpr char kMessages[] =
    "00001               7   0   Spindle ready\n"
    "00002               6   4   Door open\n"
    "00003               5   0   Coolant low\\nCheck the level\n"
    "      00001         7   0   Bit one\n"
    "      00003         7   0   Bit three\n";
constexpr char kSecondFile[] =
    "00001               7   0   Axis X\n"
    "00002               7   0   Axis Y\n"
    "00003               7   0   Axis Z\n"
    "00258               7   0   Word 258\n";

class FlowMessageTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    install_container(ContainerBuilder().member("pmcinfo.txt", "R 0 1999\n")
                          .member("MSG.TXT", kMessages)
                          .member("MSG2.TXT", kSecondFile)
                          .bytes());
    list_ = new FlListRow{};
    std::strcpy(list_->entries[0].name, "MSG.TXT");
    list_->entries[0].color = 7;
    std::strcpy(list_->time_format, "(Nothing)");
    list_->current_slot = 1;
    FlParamRow& fl = row_.fl;
    fl.x = 100;
    fl.y = 300;
    fl.width = 200;
    fl.height = 16;
    fl.source_kind = 1;
    fl.file_count = 1;
    fl.pmc_type_slots = kPackedR;
    fl.value13 = kSlotByte;
    fl.value14 = 0;
    fl.pmc_type_numbers = kPackedR;
    fl.value16 = kNumbersByte;
    fl.value17 = 1;  // flowing
    fl.value20 = 4;  // slots
    fl.value21 = 8;  // dots a pass
    fl.list = list_;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte + i, 0));
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0));
    DynFlg[0] = 1;
  }
  void TearDown() override {
    delete list_;
    ScreenTablesTest::TearDown();
  }

  struct Drawn {
    std::string text;
    int x;
    int y = 0;
    int color = 0;
  };
  std::vector<Drawn> pass() {
    tovi_sim::clear_text_log();
    EXPECT_STREQ(qv_flmsg(&row_, 0).text, "");
    std::vector<Drawn> out;
    for (const auto& t : tovi_sim::text_log()) {
      // Blanks fill the rest of a line or follow a flowing text.
      if (t.bytes.find_first_not_of(' ') != std::string::npos) {
        out.push_back({t.bytes, t.x, t.y, t.color});
      }
    }
    return out;
  }

  FlListRow* list_ = nullptr;
  FieldParamRow row_;
};

TEST_F(FlowMessageTest, ARaisedMessageFlowsLeftByTheStepEachPass) {
  EXPECT_TRUE(pass().empty());  // nothing raised
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte + 1, 2));  // slot 1: message 2
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x02));
  EXPECT_TRUE(pass().empty());  // queued and started at the right edge
  int x = 300;
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    const std::vector<Drawn> d = pass();
    ASSERT_EQ(d.size(), 1u);
    x -= 8;
    EXPECT_EQ(d[0].text, "Door open");
    EXPECT_EQ(d[0].x, x);
  }
}

// The row buffer a message text is read with comes from the heap as every
// other block of the runtime: on a heap where each first try fails, the
// release before the second try lets it through and the message shows.
bool release_then_one_allocation() {
  tovi_sim::fail_allocations_after(1);
  return true;
}

TEST_F(FlowMessageTest, TheMessageRowIsTakenAfterTheRelease) {
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte + 1, 2));
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x02));
  alloc_release_hook_set(release_then_one_allocation);
  tovi_sim::fail_allocations_after(0);
  pass();
  const std::vector<Drawn> d = pass();
  tovi_sim::fail_allocations_after(-1);
  alloc_release_hook_set(nullptr);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "Door open");
}

TEST_F(FlowMessageTest, RaisedMessagesFlowInTurnUntilTheirBitGoesOff) {
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte + 0, 1));
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte + 1, 2));
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x03));
  row_.fl.value21 = 100;  // fast: a message passes in a few passes
  std::vector<std::string> order;
  for (int n = 0; n < 40; ++n) {
    for (const Drawn& d : pass()) {
      if (order.empty() || order.back() != d.text) order.push_back(d.text);
    }
  }
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], "Spindle ready");
  EXPECT_EQ(order[1], "Door open");
  EXPECT_EQ(order[2], "Spindle ready");
  // Slot 0 goes off: only slot 1's message flows from then on.
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x02));
  for (int n = 0; n < 10; ++n) pass();
  order.clear();
  for (int n = 0; n < 30; ++n) {
    for (const Drawn& d : pass()) order.push_back(d.text);
  }
  for (const std::string& t : order) EXPECT_EQ(t, "Door open");
}

TEST_F(FlowMessageTest, TheListShowsEachRaisedMessageOnALineWhenASlotChanges) {
  row_.fl.value17 = 0;
  row_.fl.height = 48;  // three lines
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte + 0, 1));
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte + 2, 2));
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x05));
  std::vector<Drawn> d = pass();
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(d[0].text, "Spindle ready");
  EXPECT_EQ(d[1].text, "Door open");
  tovi_sim::clear_text_log();
  qv_flmsg(&row_, 0);
  EXPECT_TRUE(tovi_sim::text_log().empty());  // no change: nothing drawn
}

// With a raised message in slot 0 (bit 0 of the slot byte, message 1), a
// part without files, a bit-driven flowing line (it queues no slot) and a
// part whose message file cannot be opened draw nothing at all: a list
// builds every item of its shown slots before it draws, so its time text
// and the texts of the files before the missing one stay undrawn too.
TEST_F(FlowMessageTest, APartThatCannotShowItsMessagesDrawsNothing) {
  const struct {
    const char* name;
    void (*change)(FlParamRow&);
  } cases[] = {
      {"no files", [](FlParamRow& fl) { fl.file_count = 0; }},
      {"flowing bit list",
       [](FlParamRow& fl) {
         fl.source_kind = 0;
         fl.pmc_type_bits = kPackedR;
         fl.value9 = kSlotByte;
         fl.value11 = 0;
       }},
      {"list with a missing file",
       [](FlParamRow& fl) {
         fl.value17 = 0;
         std::strcpy(fl.list->entries[0].name, "NONE.TXT");
       }},
      {"flowing line with a missing file",
       [](FlParamRow& fl) { std::strcpy(fl.list->entries[0].name, "NONE.TXT"); }},
      {"list with a time text and a missing file",
       [](FlParamRow& fl) {
         fl.value17 = 0;
         std::strcpy(fl.list->time_format, "Date");
         std::strcpy(fl.list->entries[0].name, "NONE.TXT");
       }},
      // Last: its second number (file 2 of slot 0) stays in the table.
      {"list whose second file is missing",
       [](FlParamRow& fl) {
         fl.value17 = 0;
         fl.file_count = 2;
         std::strcpy(fl.list->time_format, "Date");
         std::strcpy(fl.list->entries[1].name, "NONE.TXT");
         ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte + 1, 2));
       }},
  };
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte, 1));
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x01));
  const FieldParamRow start = row_;
  const FlListRow list = *list_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    row_ = start;
    *list_ = list;
    c.change(row_.fl);
    for (int n = 0; n < 3; ++n) {
      tovi_sim::clear_text_log();
      qv_flmsg(&row_, 0);
      EXPECT_TRUE(tovi_sim::text_log().empty()) << n;
    }
  }
}

// The list: each raised slot from a new line, its time text in the time
// colours, then its texts in their files' colours; a text longer than the
// line, or a "\\n" in it, goes on on the next line; rows that are used up end
// the list.
TEST_F(FlowMessageTest, TheListShowsEachSlotsItemsInTheirColoursAndWrapsLongTexts) {
  row_.fl.value17 = 0;
  row_.fl.width = 80;   // ten cells
  row_.fl.height = 64;  // four lines
  row_.fl.file_count = 2;
  std::strcpy(list_->entries[1].name, "MSG2.TXT");
  list_->entries[0].color = 6;
  list_->entries[1].color = 5;
  list_->entries[1].number = 1;  // word numbers
  std::strcpy(list_->time_format, "Time");
  list_->time_color = 3;
  // 08:05 local time now.
  std::tm at{};
  at.tm_year = 126;
  at.tm_mon = 11;
  at.tm_mday = 14;
  at.tm_hour = 8;
  at.tm_min = 5;
  at.tm_isdst = -1;
  tovi_sim::set_epoch(static_cast<std::int64_t>(std::mktime(&at)) - tovi_sim::clock() / 125);
  // Table rows of three bytes: file 0 a byte, file 1 a word.
  const std::uint8_t table[] = {3, 1, 0, 0, 0, 0, 1, 2, 1};
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte + i, table[i]));
  }
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x05));  // slots 0 and 2
  const std::vector<Drawn> d = pass();
  // Ten cells a line: "Coolant low" is cut after the time text and goes on
  // on the next line up to its "\\n"; the second file's text goes on after
  // "level" and is cut where the four rows end.
  const std::vector<std::pair<std::string, int>> texts = {
      {"08:05 ", 0}, {"Cool", 0}, {"ant low", 16}, {"Check the ", 32}, {"level", 48}, {"Axis ", 48}};
  ASSERT_EQ(d.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d[i].text, texts[i].first);
    EXPECT_EQ(d[i].y, 300 + texts[i].second);
  }
  EXPECT_EQ(d[0].color, 3);  // the time colours
  EXPECT_EQ(d[1].color, 6);  // the first file's
  EXPECT_EQ(d[1].x, 100 + 6 * 8);
  EXPECT_EQ(d[5].color, 5);  // the second file's
  // With eight rows slot 2 shows too, with the word 258 of its second file.
  row_.fl.height = 128;
  DynFlg[0] = 0;  // the screen is drawn for the first time
  std::vector<std::string> all;
  for (const Drawn& t : pass()) all.push_back(t.text);
  EXPECT_EQ(all, (std::vector<std::string>{"08:05 ", "Cool", "ant low", "Check the ", "level",
                                           "Axis ", "X", "08:05 ", "Spin", "dle ready", "W",
                                           "ord 258"}));
}

// A bit list (source 0) shows the message of each set bit, bit numbers
// matched at columns 6 to 10, in every pass.
TEST_F(FlowMessageTest, ABitListShowsTheMessagesOfItsSetBitsInEveryPass) {
  row_.fl.value17 = 0;
  row_.fl.height = 48;
  row_.fl.source_kind = 0;
  row_.fl.pmc_type_bits = kPackedR;
  row_.fl.value9 = kSlotByte;
  row_.fl.value11 = 0;
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x0A));  // bits 1 and 3
  std::vector<std::string> texts;
  for (const Drawn& t : pass()) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Bit one", "Bit three"}));
  EXPECT_EQ(pass().size(), 2u);
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x08));
  texts.clear();
  for (const Drawn& t : pass()) texts.push_back(t.text);
  EXPECT_EQ(texts, std::vector<std::string>{"Bit three"});
}

// With the controller's clock past 2038-01-19 03:14:07, up to 2106, the time
// text of a raised message shows the clock's date: in a list, in a flowing
// line and in a bit list.
TEST_F(FlowMessageTest, TimeTextsPast2038ShowTheClocksDate) {
  const struct {
    std::int64_t at;
    const char* text;
  } days[] = {{2199916800 + 8 * 3600 + 5 * 60, "2039/09/18 08:05 "},
              {4294857600 + 8 * 3600 + 5 * 60, "2106/02/06 08:05 "}};
  const struct {
    const char* mode;
    std::uint8_t source, flowing, bits;
    int passes;
  } modes[] = {{"list", 1, 0, 0x01, 1}, {"flowing line", 1, 1, 0x01, 2}, {"bit list", 0, 0, 0x02, 1}};
  for (const auto& day : days) {
    for (const auto& m : modes) {
      SCOPED_TRACE(std::string(day.text) + m.mode);
      *list_ = FlListRow{};
      std::strcpy(list_->entries[0].name, "MSG.TXT");
      std::strcpy(list_->time_format, "Date&Time");
      list_->current_slot = 1;
      row_.fl.height = 48;
      row_.fl.value17 = m.flowing;
      row_.fl.source_kind = m.source;
      row_.fl.pmc_type_bits = kPackedR;
      row_.fl.value9 = kSlotByte;
      ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte, 1));
      ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0));
      tovi_sim::set_epoch(day.at - tovi_sim::clock() / 125);
      ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, m.bits));
      std::vector<Drawn> d;
      for (int n = 0; n < m.passes; ++n) d = pass();
      ASSERT_FALSE(d.empty());
      EXPECT_EQ(d[0].text, day.text);
    }
  }
}

}  // namespace
