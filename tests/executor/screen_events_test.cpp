// The input focus word of a screen group as the PMC sees it (every write from
// the write log, with its tick): focus numbers, completions and the spacing
// after them, the words kept across popups; and the collection of finished
// history output requests.
#include "executor/screen_events_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/helpers.h"
#include "base/linklist.h"
#include "base/sram.h"
#include "datafunc/pmc_image.h"
#include "executor/change_steps_internal.h"
#include "executor/group_run_internal.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "loaders/screen_groups.h"
#include "parts/message_log.h"
#include "support/in_child.h"
#include "support/screen_fixture.h"
#include "support/task_run.h"
#include "support/wait_watch.h"
#include "tovi_sim.h"

namespace {

// MAIN keeps its focus word in R120, POP in R122.
constexpr char kScreenInf[] =
    "2\n"
    "MAIN NULL 0 PC_BR[120]\n"
    "1\n"
    "MAIN.crt 0 0\n"
    "POP NULL 0 PC_BR[122]\n"
    "1\n"
    "POP.crt 0 0\n";

constexpr int kAreaR = 5;
constexpr std::uint32_t kMainWord = 120;
constexpr std::uint32_t kPopWord = 122;

struct WordWrite {
  std::uint32_t address;
  std::uint32_t value;
  bool operator==(const WordWrite&) const = default;
};

class FocusWordTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    install_container(ContainerBuilder()
                          .member("SCREEN.INF", kScreenInf)
                          .member("pmcinfo.txt", "R 0 1999\n")
                          .bytes());
    CreatPMCAreaTable();
    CreatPMC_WorkArea();
    CreatPMC_DIOArea();
    ASSERT_EQ(screen_inf_read(), 0);
    focus_word_state = {};
    tovi_sim::pmc_clear_write_log();
    saved_link_ = keyin_link;  // the run's own record comes back at the end
  }
  void TearDown() override {
    focus_word_state = {};
    keyin_link = saved_link_;
    screen_group_rows_reset();
    ScreenTablesTest::TearDown();
  }

  KeyInLink* saved_link_ = nullptr;

  // The word writes since the last call (a word may arrive as two bytes).
  static std::vector<WordWrite> writes(std::vector<std::uint32_t>* ticks = nullptr) {
    std::vector<WordWrite> out;
    for (const tovi_sim::PmcWrite& w : tovi_sim::pmc_write_log()) {
      if (w.area != kAreaR) continue;
      if (w.data_type == 1) {
        out.push_back({w.address, w.value});
      } else if (w.address % 2 == 0) {
        out.push_back({w.address, w.value});
      } else {
        out.back().value |= w.value << 8;
        continue;
      }
      if (ticks != nullptr) ticks->push_back(w.tick);
    }
    tovi_sim::pmc_clear_write_log();
    return out;
  }
};

TEST_F(FocusWordTest, NumbersAndCompletionsWithTheSpacingAfterACompletion) {
  focus_word_select("MAIN");
  EXPECT_EQ(writes(), (std::vector<WordWrite>{{kMainWord, 0}}));

  focus_word_set(3);
  focus_word_done();
  const std::uint32_t done = tovi_sim::clock();
  EXPECT_EQ(writes(), (std::vector<WordWrite>{{kMainWord, 3}, {kMainWord, 0xC003}}));

  // Two focus changes at once after the completion: the first waits until
  // 26 ticks have passed, the second is not delayed further; bit 14 stays.
  std::vector<std::uint32_t> ticks;
  focus_word_set(5);
  focus_word_set(6);
  EXPECT_EQ(writes(&ticks), (std::vector<WordWrite>{{kMainWord, 0x4005}, {kMainWord, 0x4006}}));
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[0] - done, 26u);
  EXPECT_LE(ticks[1] - ticks[0], 1u);

  // Giving the focus up keeps only the completion bits.
  focus_word_set(0);
  EXPECT_EQ(writes(), (std::vector<WordWrite>{{kMainWord, 0x4000}}));
  // Without a focus number a completion writes nothing.
  focus_word_done();
  EXPECT_EQ(writes(), (std::vector<WordWrite>{}));
  // A completed word is left as it is when its group is left.
  focus_word_set(7);
  focus_word_done();
  writes();
  focus_word_select("POP");
  EXPECT_EQ(writes(), (std::vector<WordWrite>{{kPopWord, 0}}));
}

// The spacing after a completion is waited out with the clock running.
TEST_F(FocusWordTest, TheSpacingIsWaitedOutWithTheClockRunning) {
  focus_word_select("MAIN");
  focus_word_set(3);
  focus_word_done();
  writes();
  qvtest::in_child([] {
    TaskRun run("focus word", [] {
      focus_word_set(5);
      return 0;
    });
    qvtest::expect_waits_each_tick(20);
    EXPECT_EQ(writes(), std::vector<WordWrite>{});
    ASSERT_TRUE(run.finish(10));
    EXPECT_EQ(writes(), (std::vector<WordWrite>{{kMainWord, 0x4005}}));
  });
}

// The spacing is measured across the wrap of the tick clock.
TEST_F(FocusWordTest, TheSpacingHoldsAcrossTheClockWrap) {
  tovi_sim::set_clock(0xFFFFFFF0u);
  focus_word_select("MAIN");
  focus_word_set(1);
  focus_word_done();
  const std::uint32_t done = tovi_sim::clock();
  writes();
  std::vector<std::uint32_t> ticks;
  focus_word_set(2);
  writes(&ticks);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0] - done, 26u);
}

TEST_F(FocusWordTest, APopupTakesItsOwnWordAndGivesTheBaseWordBack) {
  focus_word_select("MAIN");
  focus_word_set(4);
  writes();

  focus_word_stack_open();
  focus_word_select("POP");
  // The base word loses its number; the popup's word starts at 0.
  EXPECT_EQ(writes(), (std::vector<WordWrite>{{kMainWord, 0}, {kPopWord, 0}}));
  EXPECT_EQ(focus_word_state.level_count, 1);
  focus_word_set(2);
  writes();

  focus_word_stack_close();
  focus_word_select("MAIN");
  EXPECT_EQ(writes(), (std::vector<WordWrite>{{kPopWord, 0}, {kMainWord, 0}}));
  EXPECT_EQ(focus_word_state.level_count, 0);
  EXPECT_EQ(focus_word_state.opening, 0);
  EXPECT_EQ(focus_word_state.closing, 0);
}

// A popup opened from a linked input switch keeps the base word current.
TEST_F(FocusWordTest, APopupOverALinkedInputKeepsTheBaseWord) {
  KeyInLink link = {};
  link.active = 1;
  keyin_link = &link;
  focus_word_select("MAIN");
  focus_word_set(4);
  writes();

  focus_word_stack_open();
  focus_word_select("POP");
  EXPECT_EQ(writes(), (std::vector<WordWrite>{}));
  focus_word_set(9);
  EXPECT_EQ(writes(), (std::vector<WordWrite>{{kMainWord, 9}}));

  focus_word_stack_close();
  focus_word_select("MAIN");
  // The kept word is ended but not cleared.
  EXPECT_EQ(writes(), (std::vector<WordWrite>{{kMainWord, 0}}));
}

// ---- history output requests ----

class HistoryRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    linklist_init(&LinkList, 5, 0);
    std::memset(QV_HisFileNum, 0, kQvHisFileNumSize);
    for (LogBlockMgRow& row : LogBlockMg) row = {};
  }
  void TearDown() override {
    while (LinkList.first != nullptr) {
      auto* r = static_cast<HistOutRequest*>(LinkList.first->payload);
      f_free(r->details);
      f_free(r->name);
      f_free(r);
      linklist_remove(&LinkList, kHistRequestKey);
    }
  }
  static HistOutRequest* add(std::uint8_t state, std::int16_t result, std::uint8_t log,
                             std::uint8_t numbered = 0, std::uint16_t file_number = 0) {
    auto* r = static_cast<HistOutRequest*>(f_calloc(1, sizeof(HistOutRequest)));
    r->details = static_cast<HistOutDetails*>(f_calloc(1, sizeof(HistOutDetails)));
    r->name = static_cast<char*>(f_calloc(1, 16));
    r->details->log = log;
    r->state = state;
    r->result = result;
    r->numbered = numbered;
    r->file_number = file_number;
    EXPECT_EQ(linklist_add(&LinkList, kHistRequestKey, r), 0);
    return r;
  }
};

TEST_F(HistoryRequestTest, AFinishedRequestIsCollectedAndOneInProgressStays) {
  HistOutRequest* working = add(1, 0, 0);
  history_request_finish();
  EXPECT_EQ(LinkList.count, 1u);
  // A result without a message shows nothing.
  working->state = 2;
  working->result = 6;
  LogBlockMg[0].time_filter = 1;
  LogBlockMg[0].keep_filter = 0;
  history_request_finish();
  EXPECT_EQ(LinkList.count, 0u);
  EXPECT_EQ(LogBlockMg[0].time_filter, 0);
}

TEST_F(HistoryRequestTest, ResultZeroKeepsTheFileNumberOfItsLog) {
  add(2, 0, 2, 1, 0x1234);
  LogBlockMg[2].time_filter = 1;
  LogBlockMg[2].keep_filter = 1;
  history_request_finish();
  std::uint16_t number = 0;
  std::memcpy(&number, QV_HisFileNum + 4, sizeof number);
  EXPECT_EQ(number, 0x1234);
  EXPECT_EQ(LogBlockMg[2].time_filter, 1);
  // A log number from outside the logs is not used as an index.
  add(2, 0, 9, 1, 0x5555);
  history_request_finish();
  EXPECT_EQ(LinkList.count, 0u);
  for (std::size_t i = 8; i < kQvHisFileNumSize; ++i) EXPECT_EQ(QV_HisFileNum[i], 0);
}

// The texts the text box was given, with their language, while a case records them.
std::vector<std::pair<std::string, int>> text_boxes;

// The message of a history output result goes to the text box in the CNC's
// language (diagnosis 43: 1 Japanese); a code without a message shows none.
TEST_F(HistoryRequestTest, ResultCodesShowTheirMessages) {
  const auto saved = executor_hooks.show_text_box;
  executor_hooks.show_text_box = [](const char* text, int language) {
    text_boxes.emplace_back(text != nullptr ? text : "(null)", language);
  };
  const auto language = [](int value) {
    tovi_sim::CncItem item;
    item.number = 43;
    item.type = tovi_sim::CncType::kByte;
    item.values = {value};
    ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kDiagnosis, 0, item));
  };
  const struct {
    std::int16_t code;
    const char* english;
  } rows[] = {
      {2201, "USB memory is not inserted."},
      {1202, "Battery voltage is low."},
      {2202, "Battery voltage is low."},
      {22, "Msgxml of a specified block number is not found. "},
      {1, "Current ZELE library version can not use."},
      {6, nullptr},
      {0, nullptr},
  };
  language(0);
  for (const auto& row : rows) {
    text_boxes.clear();
    show_history_output_message(row.code);
    if (row.english == nullptr) {
      EXPECT_TRUE(text_boxes.empty()) << row.code;
    } else {
      EXPECT_EQ(text_boxes, (std::vector<std::pair<std::string, int>>{{row.english, 0}}))
          << row.code;
    }
  }
  // USB memory is not inserted, in Shift-JIS.
  language(1);
  text_boxes.clear();
  show_history_output_message(2201);
  EXPECT_EQ(text_boxes, (std::vector<std::pair<std::string, int>>{
                            {"\x55\x53\x42\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\x7D\x93\xFC\x82\xB3"
                             "\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42",
                             1}}));
  language(0);
  text_boxes.clear();
  executor_hooks.show_text_box = saved;
}

}  // namespace
