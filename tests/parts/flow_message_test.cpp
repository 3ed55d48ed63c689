// The flowing-message part: messages raised by PMC slot bits, their numbers
// read from a PMC table, flowing from right to left by the part's step in
// each pass, one after another; and the list form of the same part.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/crt_records.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/screen_index.h"
#include "datafunc/qvfunc_rows.h"
#include "parts/flow_message_internal.h"
#include "support/container_builder.h"
#include "support/screen_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaR = 5;
constexpr std::uint8_t kPackedR = kAreaR;  // unit 0, area R
constexpr int kSlotByte = 140;
constexpr int kNumbersByte = 150;
constexpr char kMessages[] =
    "00001               7   0   Spindle ready\n"
    "00002               6   4   Door open\n";

class FlowMessageTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    install_container(ContainerBuilder().member("pmcinfo.txt", "R 0 1999\n")
                          .member("MSG.TXT", kMessages)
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
  };
  std::vector<Drawn> pass() {
    tovi_sim::clear_text_log();
    EXPECT_STREQ(qv_flmsg(&row_, 0).text, "");
    std::vector<Drawn> out;
    for (const auto& t : tovi_sim::text_log()) {
      // Blanks fill the rest of a line or follow a flowing text.
      if (t.bytes.find_first_not_of(' ') != std::string::npos) out.push_back({t.bytes, t.x});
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

TEST_F(FlowMessageTest, APartWithoutFilesDrawsNothing) {
  row_.fl.file_count = 0;
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumbersByte, 1));
  ASSERT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSlotByte, 0x01));
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(pass().empty());
}

}  // namespace
