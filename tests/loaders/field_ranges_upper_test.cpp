// Data-field records loaded from a ".crt" member and refreshed: a value that
// names one of a fixed set (class, data type, display format, text kind,
// colour) outside its range fails the load with the record report; a record
// inside its ranges is read and drawn by the first refresh.
#include <gtest/gtest.h>

#include <string>

#include "base/memfile.h"
#include "base/screen_lists.h"
#include "loaders/crt_reader.h"
#include "parts/data_field.h"
#include "support/console_printed.h"
#include "support/container_builder.h"
#include "support/screen_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// A header row announcing one record of the kind counted in column.
std::string header(int column) {
  std::string counts;
  for (int i = 0; i < kCrtHeaderCounts; ++i) counts += (i > 0 ? " " : "") + std::to_string(i == column);
  return counts + "\n";
}

class FieldRangesTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
  }
  void TearDown() override {
    crt_lists_free(key_limit[op_scrn]);
    key_limit[op_scrn] = nullptr;
    ScreenTablesTest::TearDown();
    load_field_ctx = nullptr;
  }

  // Loads a screen of one record: the load's result; a loaded screen is
  // refreshed once and released again.
  int load_and_refresh(const std::string& crt) {
    memfile_close();
    install_container(
        ContainerBuilder().member("pmcinfo.txt", "R 0 1999\n").member("MAIN.CRT", crt).bytes());
    tovi_sim::console_clear();
    const int r = crt_file_load("MAIN.crt", &key_limit[op_scrn], 1, ctrl_);
    if (r == 0) {
      refresh_data_fields();
      crt_lists_free(key_limit[op_scrn]);
      key_limit[op_scrn] = nullptr;
    }
    return r;
  }

  std::int16_t ctrl_[kCrtControlWords] = {};
};

// The class of FF, FN and FK records is 0 (read) or 1 (read and drawn); the
// field stores it plus 2. F, FI and FJ records store theirs as it is, 0 to 3.
TEST_F(FieldRangesTest, ClassesOutsideTheRecordsRangeFailTheLoadWithTheRecordReport) {
  const struct {
    const char* kind;
    int number;
    int last_class;
    std::string head;
    std::string before;  // the record up to its class
    std::string after;
  } records[] = {
      {"FF", kCrtFF, 1, header(kColFF), "FF 0 16 72 0 7 0 rdalminfo(1,99,10,9,460,0) ",
       " 11 0 0 2 0 0 0 NULL -1 0 0 0 0 0 0 296 80\n"},
      {"FF of a text", kCrtFF, 1, header(kColFF), "FF 0 100 262 0 7 0 msghis(1,2,1) ",
       " 8 -1 0 2 0 0 0 NULL -1 0 0 0 0 0 0 160 16\n"},
      {"FN", kCrtFN, 1, header(kColFN), "FN 0 440 60 0 7 0 5 6 rdpmc(9,204,1) ",
       " 1 0 0 0 0 9999 0 mm 1 0 NULL -1 0 0 0 0 0 0 80 16\n"},
      {"FK", kCrtFK, 1, header(kColFK), "FK 0 440 100 0 7 0 5 6 rdmacro(500,99,0) ",
       " 1 0 0 0 0 9999 0 0 in 2 NULL -1 0 0 0 0 0 0 80 16 0\n"},
      {"F", kCrtF, 3, header(kColF), "F 0 440 20 0 7 0 WVAL[10] ",
       " 1 0 0 0 0 9999 NULL -1 0 0 0 0 0 80 16\n"},
  };
  for (const auto& rec : records) {
    for (int cls = 0; cls <= 11; ++cls) {
      SCOPED_TRACE(std::string(rec.kind) + " class " + std::to_string(cls));
      const std::string line = rec.before + std::to_string(cls) + rec.after;
      if (cls <= rec.last_class) {
        EXPECT_EQ(load_and_refresh(rec.head + line), 0) << tovi_sim::console_text();
        EXPECT_EQ(qvtest::console_printed(), "");
      } else {
        EXPECT_EQ(load_and_refresh(rec.head + line), -2);
        EXPECT_EQ(qvtest::console_printed(),
                  "SYMBOL read err  " + std::to_string(rec.number) + "\n" + line);
        EXPECT_EQ(ScreenList[op_scrn].field_ctx, nullptr);
      }
    }
  }
}

// Data types past 13, display formats past 5, text kinds past 4 and colours
// past 255 fail the record as well.
TEST_F(FieldRangesTest, TypesFormatsKindsAndColoursOutsideTheirRangesFailTheLoad) {
  
  const auto ff = [](const char* kind, const char* colour, const char* type, const char* format) {
    return std::string("FF ") + kind + " 16 72 0 " + colour + " 0 rdpmc(9,202,1) 1 " + type +
           " 0 " + format + " 0 0 0 0 NULL -1 0 0 0 0 0 0 80 16\n";
  };
  const struct {
    const char* what;
    std::string line;
    int result;
  } cases[] = {
      {"all in range", ff("4", "255", "13", "5"), 0},
      {"data type 14", ff("0", "7", "14", "0"), -2},
      {"display format 6", ff("0", "7", "1", "6"), -2},
      {"text kind 5", ff("5", "7", "1", "0"), -2},
      {"colour 256", ff("0", "256", "1", "0"), -2},
      {"FS text kind 5", "FS 5 440 120 16 7 0 5 6 1 2 3 4 5 6 7 8 9 10 0 BVAL[2] 0 3 NULL -1\n",
       -2},
      {"FS second colour 300",
       "FS 0 440 120 16 7 0 300 6 1 2 3 4 5 6 7 8 9 10 0 BVAL[2] 0 3 NULL -1\n", -2},
      {"FS byte size 256",
       "FS 0 440 120 256 7 0 5 6 1 2 3 4 5 6 7 8 9 10 0 BVAL[2] 0 3 NULL -1\n", -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string member = header(c.line[1] == 'S' ? kColFS : kColFF) + c.line;
    EXPECT_EQ(load_and_refresh(member), c.result) << tovi_sim::console_text();
  }
}

}  // namespace
