// Display states of a text-message part loaded from its ".crt" record: the
// fill and text colour of state 0 (the record's back colour, the row's text
// colour), state 2 (a found message with highlight on: the row's back
// colour), state 1 (the second value equal to value 1: the record's state-1
// colours), and blinking between them while the second value equals value 2.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "datafunc/qvfunc_rows.h"
#include "loaders/crt_kinds.h"
#include "loaders/crt_reader.h"
#include "support/container_builder.h"
#include "support/screen_fixture.h"
#include "parts/parts_qvfuncs.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaR = 5;
constexpr int kNumberByte = 120;
constexpr int kSecondByte = 130;

// Message 1 in text colour 6 on back colour 4.
constexpr char kMessages[] = "00001               6   4   Spindle ready\n";
// The symbol member: one rectangle of 160 x 32 dots filled in colour 3.
constexpr char kSymbol[] = "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 159 0 159 31 0 31 1 0 3\n";

// A ".crt" member of one text message at 200,100: back colour 2, the number
// from R120, highlight `highlight`, the second value from R130 compared with
// 5 (value 1) and 6 (value 2), state-1 fill 9 and text colour 10.
std::string screen(int highlight, int second) {
  std::string counts;
  for (int i = 1; i <= kCrtHeaderCounts; ++i) counts += (i > 1 ? " " : "") + std::to_string(i == 19);
  return counts + "\nFT 0 200 100 20 2 TMSG001.TXT NULL 1 1 5 120 0 0 0 0 160 32 " +
         std::to_string(highlight) + " 0 0 NULL " + std::to_string(second) +
         " rdpmc(5,130,0) 5 6 9 10 0 0 TXTSYM.PRT 0 NULL -1\n";
}

// What a pass drew: a pixel of the part's drawing beside the text, and the
// colour of its text (-1: no text drawn).
struct Seen {
  int fill;
  int text_colour;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{fill " << s.fill << ", text " << s.text_colour << "}";
}

class TextMessageStatesTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenCol = 80;
    set_paint_style(kPaintSolid);
    saved_blink_ = pBlnkSig;
    pBlnkSig = &blink_;
  }

  void TearDown() override {
    crt_lists_free(key_limit[op_scrn]);
    key_limit[op_scrn] = nullptr;
    pBlnkSig = saved_blink_;
    ScreenTablesTest::TearDown();
  }

  void load(int highlight, int second) {
    install_container(ContainerBuilder()
                          .member("pmcinfo.txt", "R 0 1999\n")
                          .member("MAIN.CRT", screen(highlight, second))
                          .member("TXTSYM.PRT", kSymbol)
                          .member("TMSG001.TXT", kMessages)
                          .bytes());
    ASSERT_EQ(crt_file_load("MAIN.crt", &key_limit[op_scrn], 1, ctrl_), 0);
    ASSERT_NE(ScreenList[op_scrn].field_params, nullptr);
    part_ = static_cast<FieldParamRow*>(ScreenList[op_scrn].field_params[0]);
    ASSERT_NE(part_, nullptr);
    DynFlg[op_scrn] = 1;  // the screen is drawn already
  }

  // One pass with the number and the second value in the PMC: what it drew.
  Seen pass(int number, int second) {
    EXPECT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kNumberByte, static_cast<std::uint8_t>(number)));
    EXPECT_TRUE(tovi_sim::pmc_set_byte(1, kAreaR, kSecondByte, static_cast<std::uint8_t>(second)));
    tovi_sim::clear_text_log();
    EXPECT_STREQ(qv_txtmsg(part_, 0).text, "");
    const auto log = tovi_sim::text_log();
    return {tovi_sim::pixel(0, 350, 125), log.empty() ? -1 : static_cast<int>(log[0].color)};
  }

  BlinkSignals blink_{};
  BlinkSignals* saved_blink_ = nullptr;
  std::int16_t ctrl_[kCrtControlWords] = {};
  FieldParamRow* part_ = nullptr;
};

TEST_F(TextMessageStatesTest, EachStateDrawsItsFillAndTextColourAndOnlyAChangeDrawsAgain) {
  const struct {
    const char* what;
    int highlight, second_on;  // of the record
    int number, second;        // in the PMC
    Seen seen;
  } cases[] = {
      {"state 0: the record's back colour, the row's text colour", 0, 0, 1, 0, {2, 6}},
      {"highlight on: a found message on the row's back colour", 1, 0, 1, 0, {4, 6}},
      {"highlight on, no message: state 0", 1, 0, 0, 0, {2, -1}},
      {"highlight on, no row of the number: state 0", 1, 0, 7, 0, {2, -1}},
      {"second value equal to value 1: the state-1 colours", 0, 1, 1, 5, {9, 10}},
      {"second value 1 wins over highlight", 1, 1, 1, 5, {9, 10}},
      {"second value other than value 1: state 0", 0, 1, 1, 4, {2, 6}},
      {"second value ignored without its flag", 0, 0, 1, 5, {2, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.highlight, c.second_on);
    EXPECT_EQ(pass(c.number, c.second), c.seen);
    // Nothing changed: nothing is drawn again.
    EXPECT_EQ(pass(c.number, c.second).text_colour, -1);
    crt_lists_free(key_limit[op_scrn]);
    key_limit[op_scrn] = nullptr;
  }
}

TEST_F(TextMessageStatesTest, TheSecondValueSwitchesTheStateOfTheShownMessage) {
  load(1, 1);
  const struct {
    int second;
    Seen seen;
  } passes[] = {
      {0, {4, 6}},   // highlighted
      {5, {9, 10}},  // state 1
      {5, {9, -1}},  // kept
      {0, {4, 6}},   // back to the highlight
  };
  int n = 0;
  for (const auto& p : passes) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(pass(1, p.second), p.seen);
  }
}

TEST_F(TextMessageStatesTest, ASecondValueEqualToValue2BlinksWithBlinkSignal0) {
  load(0, 1);
  const struct {
    int second;
    std::uint16_t blink;
    Seen seen;
  } passes[] = {
      {6, 0, {2, 6}},   // blinking, signal off: state 0
      {6, 1, {9, 10}},  // signal on: state 1
      {6, 1, {9, -1}},  // kept
      {6, 0, {2, 6}},   // signal off again
      {0, 1, {2, -1}},  // no longer blinking: the signal changes nothing
      {5, 0, {9, 10}},  // value 1: state 1 whatever the signal
  };
  int n = 0;
  for (const auto& p : passes) {
    SCOPED_TRACE(n++);
    blink_.state[0] = p.blink;
    EXPECT_EQ(pass(1, p.second), p.seen);
  }
}

}  // namespace
