// The battery-backed section and the decisions of the power-on sequence that
// its steps take from the unit, the settings and the CNC. The whole sequence
// runs in the power-on scenarios (tests/scenario).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/env_settings.h"
#include "base/graphics.h"
#include "base/mdi_keys.h"
#include "base/sram.h"
#include "executor/power_on_internal.h"
#include "executor/power_on_words_internal.h"
#include "support/container_builder.h"
#include "support/in_child.h"
#include "support/task_run.h"
#include "support/wait_watch.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

const std::uint8_t* top() { return sram_var_top; }
// Valid only for addresses inside the section, since the difference is taken from its first byte.
std::ptrdiff_t offset_of(const void* p) { return static_cast<const std::uint8_t*>(p) - top(); }

TEST(SramSection, ExportedNamesLieAtTheirOffsetsOfOneSectionOf19884Bytes) {
  const struct {
    const char* name;
    const void* at;
    std::ptrdiff_t offset;
  } fields[] = {
      {"SramInfo", SramInfo, 4},
      {"MonInfo", MonInfo, 32},
      {"pOpeStat", pOpeStat, 120},
      {"pBlnkSig bytes", sram_blink_reserved, 124},
      {"Qvprmcntl", Qvprmcntl, 128},
      {"LogBlock", LogBlock, 4232},
      {"QV_dateformat", QV_dateformat, 18744},
      {"QV_HisFileNum", QV_HisFileNum, 18748},
      {"QVReserve", QVReserve, 18760},
      {"QVReserve2", QVReserve2, 18848},
      {"QVRsvLong", QVRsvLong, 18856},
      {"sram_var_end", sram_var_end, 19880},
  };
  for (const auto& f : fields) EXPECT_EQ(offset_of(f.at), f.offset) << f.name;
  // The end marker is itself four bytes long, so the section closes at 19880 + 4 = 19884.
  EXPECT_EQ(offset_of(sram_var_end + 4), 19884);
  EXPECT_EQ(tovi_sim::kSramSectionSize, 19884u);
  // The blink record's address is kept outside the section.
  const auto* blink = reinterpret_cast<const volatile std::uint8_t*>(&pBlnkSig);
  EXPECT_TRUE(blink < top() || blink >= top() + 19884);
}

// Takes a std::string so that a terminator inside the bytes is copied too. What a short signature
// does not cover stays 0, and a long one is cut at the size of the area.
void put_signature(const std::string& bytes) {
  std::memset(SramInfo, 0, kSramInfoSize);
  std::memcpy(SramInfo, bytes.data(), std::min(bytes.size(), kSramInfoSize));
}

TEST(SramSection, SignatureIsValidOnlyWithItsTerminator) {
  // The signature has 19 characters, so its terminator belongs at index 19. Adding the character
  // '\0' really appends a byte to the string, which the first two cases rely on; the third puts an
  // X at that index and is refused.
  const std::string sig = "K42C-7730-R204-0001";
  const struct {
    const char* what;
    std::string bytes;
    int valid;
  } cases[] = {
      {"exact", sig + '\0', 0},
      {"bytes after the terminator", sig + '\0' + "X", 0},
      {"no terminator", sig + "X", -1},
      {"empty", "", -1},
      {"last character differs", "K42C-7730-R204-0002", -1},
      {"prefix only", "K42C-7730-R204", -1},
  };
  for (const auto& c : cases) {
    put_signature(c.bytes);
    EXPECT_EQ(sram_signature_valid(), c.valid) << c.what;
  }
}

// Fills every area of the section with a byte.
void fill_section(std::uint8_t b) {
  // The four bytes at each end are filled as well, so a clear that runs past its areas shows up
  // there.
  std::memset(sram_var_top, b, 4);
  std::memset(SramInfo, b, kSramInfoSize);
  std::memset(MonInfo, b, kMonInfoSize);
  std::memset(pOpeStat, b, 4);
  std::memset(sram_blink_reserved, b, 4);
  std::memset(Qvprmcntl, b, kQvprmcntlSize);
  std::memset(LogBlock, b, kLogBlockSize);
  std::memset(QV_dateformat, b, kQvDateFormatSize);
  std::memset(QV_HisFileNum, b, kQvHisFileNumSize);
  std::memset(QVReserve, b, kQvReserveSize);
  std::memset(QVReserve2, b, kQvReserve2Size);
  std::memset(QVRsvLong, b, kQvRsvLongSize);
  std::memset(sram_var_end, b, 4);
}

// True for a length of 0, as no byte then differs.
bool all(const void* p, std::size_t n, std::uint8_t b) {
  const auto* q = static_cast<const std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    if (q[i] != b) return false;
  }
  return true;
}

TEST(SramSection, CheckClearsTheAreasOnlyWhenTheSignatureIsMissing) {
  // 0xAB matches neither the signature nor a cleared byte, so the check finds no signature and
  // each area shows afterwards whether it was cleared or left alone.
  fill_section(0xAB);
  sram_signature_check();
  EXPECT_EQ(std::string(SramInfo), "K42C-7730-R204-0001");
  // Index 19 holds the terminator; index 20 was 0xAB and is now 0, so the area was cleared and not
  // just overwritten with the signature.
  EXPECT_TRUE(all(SramInfo + 20, 1, 0));
  EXPECT_TRUE(all(MonInfo, kMonInfoSize, 0));
  EXPECT_TRUE(all(pOpeStat, 4, 0));
  EXPECT_TRUE(all(sram_blink_reserved, 4, 0));
  EXPECT_TRUE(all(Qvprmcntl, kQvprmcntlSize, 0));
  EXPECT_TRUE(all(LogBlock, kLogBlockSize, 0));
  EXPECT_TRUE(all(QV_dateformat, kQvDateFormatSize, 0));
  EXPECT_TRUE(all(QVReserve, kQvReserveSize, 0));
  EXPECT_TRUE(all(QVReserve2, kQvReserve2Size, 0));
  // QVReserve starts at 18760 and QVRsvLong at 18856, 96 bytes later, so the 97th byte cleared is
  // the first one of QVRsvLong. The next lines hold the rest of QVRsvLong and QV_HisFileNum to
  // their old contents.
  EXPECT_EQ(QVRsvLong[0], 0);  // 97 bytes from QVReserve
  EXPECT_TRUE(all(QVRsvLong + 1, kQvRsvLongSize - 1, 0xAB));
  EXPECT_TRUE(all(QV_HisFileNum, kQvHisFileNumSize, 0xAB));
  EXPECT_TRUE(all(sram_var_top, 4, 0xAB));
  EXPECT_TRUE(all(sram_var_end, 4, 0xAB));

  // With the signature in place nothing changes.
  std::memset(LogBlock, 0x5A, kLogBlockSize);
  std::memset(Qvprmcntl, 0x11, kQvprmcntlSize);
  sram_signature_check();
  EXPECT_TRUE(all(LogBlock, kLogBlockSize, 0x5A));
  EXPECT_TRUE(all(Qvprmcntl, kQvprmcntlSize, 0x11));
}

TEST(BlinkSignals, WithoutARecordOrOutsideIndexesNothingHappens) {
  pBlnkSig = nullptr;
  EXPECT_EQ(blink_sig_get(0), 0);
  blink_sig_set(0, 62);  // no record: nothing to write

  // Setting and state are separate arrays: blink_sig_set writes the first and blink_sig_get reads
  // the second. The 7 in state[4] is therefore returned for index 4 while setting[4] stays 0.
  // Indexes -1 and 5 lie just outside the record; writes to them are dropped and reads give 0.
  BlinkSignals record = {};
  record.state[4] = 7;
  pBlnkSig = &record;
  blink_sig_set(0, 62);
  blink_sig_set(-1, 1);
  blink_sig_set(5, 1);
  EXPECT_EQ(record.setting[0], 62);
  for (int i = 1; i < kBlinkSignals; ++i) EXPECT_EQ(record.setting[i], 0);
  EXPECT_EQ(blink_sig_get(4), 7);
  EXPECT_EQ(blink_sig_get(5), 0);
  EXPECT_EQ(blink_sig_get(-1), 0);
  // The record is a local variable, so the global must not point at it after the test.
  pBlnkSig = nullptr;
}

// Each test calls single steps of the power-on sequence directly. The globals those steps read are
// set here, so no result depends on the test that ran before.
class PowerOnSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    std::memset(Qvprmcntl, 0, kQvprmcntlSize);
    disp_type_code = 0;
    user_scrn_count = 0;
    user_scrn_codes = nullptr;
    Back1Stat.status = 0;
    Back1Stat.error1 = 0;
    Back1Stat.error2 = -2;
  }
  static void define(int path, int number, tovi_sim::CncType type, std::int32_t value) {
    tovi_sim::CncItem item;
    item.number = number;
    item.type = type;
    item.values = {value};
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, path, item));
  }
};

TEST_F(PowerOnSteps, GeometryFollowsTheUnitType) {
  // The pixel size does not settle the text grid: 0x0001, 0x0100 and 0x0000 are all 640 by 480 but
  // have 80 by 30, 40 by 19 and 40 by 16 characters. The two large units have cells of 1024 / 128
  // = 8 by 768 / 48 = 16 pixels.
  const struct {
    std::uint16_t type;
    std::int32_t w, h, cols, rows;
  } cases[] = {
      {0x0010, 1024, 768, 128, 48}, {0x0011, 1024, 768, 128, 48}, {0x0025, 640, 480, 80, 30},
      {0x0001, 640, 480, 80, 30},   {0x0100, 640, 480, 40, 19},   {0x0000, 640, 480, 40, 16},
  };
  for (const auto& c : cases) {
    screen_geometry_set(c.type);
    EXPECT_EQ(ScreenWidth, c.w) << std::hex << c.type;
    EXPECT_EQ(ScreenHeight, c.h) << std::hex << c.type;
    EXPECT_EQ(ScreenCol, c.cols) << std::hex << c.type;
    EXPECT_EQ(ScreenRow, c.rows) << std::hex << c.type;
  }
}

TEST_F(PowerOnSteps, SmallLayoutOnALargeUnitNeedsTheSettingTheDisplayTypeAndTheUnit) {
  // The first two rows meet all three conditions, and each later row breaks just one. 0xFD has
  // every bit set except bit 1, so other bits of the setting do not help. Unit 0x0010 gives 0
  // although it has the large geometry in the test above, and 0x1011 shows that a matching low
  // byte is not enough.
  const struct {
    std::uint8_t byte42;
    std::int32_t disp_type;
    std::uint16_t unit;
    int expected;
  } cases[] = {
      {0x02, 2, 0x0011, 1}, {0x02, 1, 0x0031, 1}, {0xFD, 2, 0x0011, 0},  // bit 1 clear
      {0x02, 3, 0x0011, 0}, {0x02, 0, 0x0011, 0},                        // display type
      {0x02, 2, 0x1011, 0}, {0x02, 2, 0x0010, 0}, {0x02, 2, 0x0001, 0},  // unit
  };
  for (const auto& c : cases) {
    Qvprmcntl[kQvprmDisplay] = c.byte42;
    disp_type_code = c.disp_type;
    tovi_sim::set_unit_type(c.unit);
    EXPECT_EQ(vga_on_xga_check(), c.expected)
        << int(c.byte42) << " " << c.disp_type << " " << std::hex << c.unit;
  }
}

TEST_F(PowerOnSteps, SeriesFromTheCncType) {
  // Both characters count, including the trailing blank of "0 ", and the case of the letters
  // matters: "PM" is known, "pm" is not.
  const struct {
    const char* type;
    std::int32_t series;
  } cases[] = {{"30", 30}, {"31", 31}, {"32", 32}, {"35", 35}, {"0 ", 1},
               {"PM", 2},  {"33", -5}, {"3 ", -5}, {"16", -5}, {"pm", -5}};
  for (const auto& c : cases) {
    CNCSeries = -5;  // unchanged by an unknown code
    cnc_series_set(c.type);
    EXPECT_EQ(CNCSeries, c.series) << c.type;
  }
  // SetUp does not assign CNCSeries, so the test puts it back itself.
  CNCSeries = 0;
}

TEST_F(PowerOnSteps, OperatorMessageLimitFromParameters6301And6310) {
  // With bit 1 of the mode clear the limit is 2000 plus the count, at most 3000: 500 gives 2500
  // and 1500 is cut from 3500 to 3000. With the bit set the count itself is the limit, at most
  // 4096. A count of 0 or a missing one stands for 100, which gives 2100 or 100, and a missing
  // mode works like 0.
  const struct {
    int mode;   // parameter 6301, -1 missing
    int count;  // parameter 6310, -1 missing
    std::int16_t limit;
  } cases[] = {
      {0, 500, 2500}, {0, 1500, 3000},   {2, 5000, 4096}, {2, 300, 300}, {0, 0, 2100},
      {2, 0, 100},    {0xFD, 500, 2500}, {-1, 500, 2500}, {2, -1, 100},  {-1, -1, 2100},
  };
  for (const auto& c : cases) {
    // Removes the parameters of the previous case; otherwise a case with -1 would still find them.
    tovi_sim::reset();
    if (c.mode >= 0) define(0, 6301, tovi_sim::CncType::kBit, c.mode);
    if (c.count >= 0) define(0, 6310, tovi_sim::CncType::kWord, c.count);
    // No case expects 1, so a limit that was not written cannot pass.
    opmsg_number_limit = 1;
    opmsg_limit_set();
    EXPECT_EQ(opmsg_number_limit, c.limit) << c.mode << " " << c.count;
  }
}

TEST_F(PowerOnSteps, PathCountEndsAtTheFirstPathThatDoesNotAnswer) {
  // Three paths exist but only 1 and 3 have the parameter. Counting stops at path 2, so the result
  // is 1 and not the 2 paths that could answer.
  ASSERT_TRUE(tovi_sim::cnc_set_paths(3));
  define(1, 0, tovi_sim::CncType::kByte, 0);
  define(3, 0, tovi_sim::CncType::kByte, 0);  // answers, but after a silent path 2
  std::int16_t path = 3;
  std::int16_t max_path = 0;
  // Starting on path 3, which the count does not end on, makes the final check show that the
  // selection is put back.
  f_cnc_setpath(path);
  EXPECT_EQ(count_cnc_paths(), 1);
  f_cnc_getpath(&path, &max_path);
  EXPECT_EQ(path, 3);  // the current path is selected again
}

TEST_F(PowerOnSteps, AutomaticChangeStartsOnlyWithItsThreeSignals) {
  std::int32_t codes[2] = {0x3201, 0};
  // The change is enabled by the three signals alone. The handshake needs them too, and also the
  // setting and exactly one user screen; the cases take these away one at a time.
  const struct {
    const char* what;
    bool configured;
    std::uint8_t byte38;
    std::int32_t users;
    std::uint8_t enabled, handshake;
  } cases[] = {
      {"signals missing", false, 1, 1, 0, 0},
      {"no handshake setting", true, 0, 1, 1, 0},
      {"two user screens", true, 1, 2, 1, 0},
      {"handshake with the one user screen", true, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    // Signals set by an earlier case must not carry over, since the control block is a global.
    for (PmcSignalDesc& s : dramAutoChgCntl.sig) s = {kPmcSignalNone, 0, 0};
    if (c.configured) {
      for (int i : {kAutoChgRequest, kAutoChgAck, kAutoChgScreenNo})
        dramAutoChgCntl.sig[i] = {0, 10, 1};
    }
    // The flags start at 1, so a 0 read afterwards was written by InitAutoChange.
    dramAutoChgCntl.enabled = 1;
    dramAutoChgCntl.handshake = 1;
    dramAutoChgCntl.busy = 1;
    dramAutoChgCntl.user_screen = 0;
    Qvprmcntl[kQvprmAutoChgHandshake] = c.byte38;
    user_scrn_count = c.users;
    user_scrn_codes = codes;
    InitAutoChange();
    EXPECT_EQ(dramAutoChgCntl.enabled, c.enabled) << c.what;
    EXPECT_EQ(dramAutoChgCntl.handshake, c.handshake) << c.what;
    if (c.handshake == 1) {
      EXPECT_EQ(dramAutoChgCntl.busy, 0);
      // The code of the single user screen, the first entry of the list, is taken over.
      EXPECT_EQ(dramAutoChgCntl.user_screen, 0x3201);
    }
  }
  // One signal of the three missing is enough to stay off.
  dramAutoChgCntl.sig[kAutoChgAck] = {kPmcSignalNone, 0, 0};
  // The last case left all three signals configured, so the acknowledge signal is the only one
  // absent here.
  InitAutoChange();
  EXPECT_EQ(dramAutoChgCntl.enabled, 0);
  for (PmcSignalDesc& s : dramAutoChgCntl.sig) s = {kPmcSignalNone, 0, 0};
}

TEST_F(PowerOnSteps, BackgroundTaskWaitEndsOnItsStatusOrAfter7500Ticks) {
  // Status 1 means ready and 202 a failure; both are answered from the status already present.
  // Status 0 makes the call wait.
  Back1Stat.status = 1;
  EXPECT_EQ(InitCtrlFunction(), 0);
  Back1Stat.status = 202;
  EXPECT_EQ(InitCtrlFunction(), -1);

  Back1Stat.status = 0;
  const std::uint32_t start = tovi_sim::clock();
  EXPECT_EQ(InitCtrlFunction(), -2);
  const std::uint32_t waited = tovi_sim::clock() - start;
  // The wait gives up only once more than kBack1WaitTicks have passed, and the upper bound allows
  // two ticks beyond that.
  EXPECT_GT(waited, kBack1WaitTicks);
  EXPECT_LE(waited, kBack1WaitTicks + 2);

  // Ready while the wait runs.
  tovi_sim::schedule(tovi_sim::clock() + 100, [] { Back1Stat.status = 1; });
  EXPECT_EQ(InitCtrlFunction(), 0);

  // Three different values, so that fields swapped in the copy would be noticed.
  Back1Stat.status = 7;
  Back1Stat.error1 = 8;
  Back1Stat.error2 = 9;
  Back1Status copy = {};
  GetBack1Error(&copy);
  EXPECT_EQ(copy.status, 7);
  EXPECT_EQ(copy.error1, 8);
  EXPECT_EQ(copy.error2, 9);
}

// The waits for the other tasks let the clock run: for the battery-backed
// memory (the trace shows the power-on sequence reached it) and for the
// background task.
TEST_F(PowerOnSteps, TheWaitsForTheOtherTasksLetTheClockRun) {
  qvtest::in_child([] {
    install_container(ContainerBuilder()
                          .member("QVintenv.dat", "PMC=PMC-0\nSTART=MAIN\nMLT_USED=0\nUSER=0\n")
                          .bytes());
    // Holds the sequence at its wait for the battery-backed memory. The background task is already
    // marked ready, and the startup trace puts the steps on the console, where the test can see
    // how far the sequence has come.
    drmReqInitSram = 0;
    Back1Stat.status = 1;
    Qvprmcntl[kQvprmStartupTrace] = kStartupTraceWanted;
    // A temporary that a run killed in the middle of a write left on the card.
    qvtest::ScratchDir card;
    qvtest::write_bytes(card.path() / "QVT12345.TMP", "partial");
    tovi_sim::set_drive('B', card.path().string());
    TaskRun power_on("power-on", [] {
      power_on_sequence();
      return 0;
    });
    ASSERT_TRUE(power_on.until(
        [] {
          return tovi_sim::console_text().find("WAIT      drmReqInitSram==TRUE") !=
                 std::string::npos;
        },
        500, "the wait for the battery-backed memory"))
        << tovi_sim::console_text();
    qvtest::expect_waits_each_tick();
    // The sequence is still waiting after those ticks: this later step has not appeared in the
    // trace.
    EXPECT_EQ(tovi_sim::console_text().find("MakeQVPrmTbl"), std::string::npos);
    // The file is gone while the sequence still waits, so leftovers on the card are removed before
    // that point.
    EXPECT_FALSE(std::filesystem::exists(card.path() / "QVT12345.TMP"));
  });
  qvtest::in_child([] {
    Back1Stat.status = 0;
    TaskRun run("background task", [] { return InitCtrlFunction(); });
    // With status 0 the task stays in its wait during this check; setting the status afterwards
    // lets it end with 0 within a few ticks.
    qvtest::expect_waits_each_tick();
    Back1Stat.status = 1;
    ASSERT_TRUE(run.finish(5));
    EXPECT_EQ(run.result(), 0);
  });
}

}  // namespace
