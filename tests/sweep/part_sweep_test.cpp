// part_sweep_test.cpp - the part rows of the QV function table, whose
// records come from the ".crt" member: each number of a valid record line
// in turn at its extremes, read by the record's reader and, when the reader
// takes it, refreshed by the part (a first draw, then a pass that draws
// again). A record passes when no sanitizer report or crash comes, the
// second pass leaves the simulated heap at its level, no PMC write and no
// CNC change is made (the parts only read) and no file of the drives
// changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/loop_records.h"
#include "loaders/crt_fields_internal.h"
#include "loaders/crt_messages_internal.h"
#include "base/graphics.h"
#include "base/log_tables.h"
#include "base/screen_index.h"
#include "base/text_conv.h"
#include "datafunc/pmc_image.h"
#include "datafunc/qvfunc_table.h"
#include "support/container_builder.h"
#include "support/crt_record_rows.h"
#include "support/screen_fixture.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr std::int64_t kExtremes[] = {INT32_MIN, -65537, -1, 0, 65535, 65536, INT32_MAX};

// The continuation lines of a message list ("TC " lines), read by its
// reader after the record.
std::deque<std::string> continuation;
int read_continuation(char* buffer, std::size_t size) {
  if (continuation.empty()) return -1;
  std::snprintf(buffer, size, "%s", continuation.front().c_str());
  continuation.pop_front();
  return 0;
}

constexpr std::uint8_t kKinds[] = {1, 3};
const MsgKindTable kKindTable{kKinds, 2};

// One part row: its valid record line (with the continuation lines of a
// message list) and how its reader takes a line into the rows.
struct PartRecord {
  const char* row;
  const char* line;
  std::vector<std::string> next;
  int (*read)(const char* line, CrtRecordRows& r, CrtFtRows* ft);
};

const PartRecord kRecords[] = {
    {"qv_rdpmcstring", "FS 0 300 200 8 7 1 5 6 80 16 5 0 160 -1 0 0 0 0 132 PC_BR[7] 4 14 NULL -1",
     {},
     [](const char* line, CrtRecordRows& r, CrtFtRows*) {
       return crt_read_fs(line, r.field_rows(), &r.params.fs, &r.link, &kKindTable);
     }},
    {"qv_txtmsg",
     "FT 0 40 60 20 7 TMSG001.TXT NULL 0 1 0 0 0 0 0 0 160 32 0 0 0 NULL 0 NULL 0 0 0 0 0 0 TXTSYM.PRT "
     "17 PC_BR[3] 5",
     {},
     [](const char* line, CrtRecordRows& r, CrtFtRows* ft) {
       return crt_read_ft(line, r.field_rows(), ft, &kKindTable);
     }},
    {"qv_flmsg",
     "FL 0 10 20 300 40 7 1 5 140 1 3 -1 5 6 5 150 1 0 11 4 8 14 Date&Time 7 0 PC_BR[1] 0",
     {"TC 7 0 MSG.TXT NULL 1 1000 1", "F 0 0 0 0 7 0 WVAL[0] 1 1 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16"},
     [](const char* line, CrtRecordRows& r, CrtFtRows*) {
       return crt_read_fl(line, r.field_rows(), &r.params.fl, &r.list, &kKindTable, read_continuation);
     }},
    {"qv_imglamp",
     "FM 100 200 64 48 7 LAMPS.LST 1 10 5 140 5 100 0 8 rdpmc(9,20,0) LAMPB.PRT -1 0 NOACT.PRT",
     {},
     [](const char* line, CrtRecordRows& r, CrtFtRows*) {
       return crt_read_fm(line, r.field_rows(), &r.params.fm, &r.lamp);
     }},
    {"qv_AlarmLog",
     "FH 0 0 10 20 400 200 2 3 4 5 0 0 7 NAME1 NAME2 1 77 1 2 3 4 5 6 7 0 9 0 12 13 2 15 1020304 16 "
     "17 1/2/3_4:5:6 4:5:6_1/2/3 7d8h9m 18 0 100 200 300 10 20 30 40 5 19 PC_BR[5] 2",
     {},
     [](const char* line, CrtRecordRows& r, CrtFtRows*) {
       return crt_read_fh(line, r.field_rows(), r.fh_rows(), &kKindTable);
     }},
};

constexpr char kMessages[] =
    "00001               6   4   Spindle ready\n"
    "00002               7   0   Door open\n";
constexpr char kSymbol[] = "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 159 0 159 31 0 31 1 0 3\n";
constexpr char kLampBase[] = "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 63 0 63 47 0 47 1 0 -1\n";
constexpr char kLamps[] = "   8    4     1     3 022         L1.BMP\n";

// The members of the screen data and every file of the simulated drives,
// with the size of each.
std::map<std::string, std::uintmax_t> drive_files(const std::string& root) {
  std::map<std::string, std::uintmax_t> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
    out[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
  }
  return out;
}

class PartSweep : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ScreenWidth = 640;
    ScreenHeight = 480;
    ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
    std::filesystem::create_directories(root_.path() / "A");
    tovi_sim::set_drive('A', (root_.path() / "A").string());
    install_container(ContainerBuilder()
                          .member("pmcinfo.txt", "R 0 1999\n")
                          .member("TMSG001.TXT", kMessages)
                          .member("TXTSYM.PRT", kSymbol)
                          .member("MSG.TXT", kMessages)
                          .member("NAME1", kMessages)
                          .member("LAMPS.LST", kLamps)
                          .member("LAMPB.PRT", kLampBase)
                          .member("NOACT.PRT", kLampBase)
                          .bytes());
    CreatPMCAreaTable();
    CreatPMC_WorkArea();
    CreatPMC_DIOArea();
    op_scrn = 0;
    DynFlg[0] = 0;
    QVOutside_MajorVer = 2;
    QVOutside_MinorVer = 8;
    std::memset(ALTable, 0, sizeof ALTable);
    std::memset(LogBlockMg, 0, sizeof LogBlockMg);
  }
  void TearDown() override {
    std::memset(ALTable, 0, sizeof ALTable);
    std::memset(LogBlockMg, 0, sizeof LogBlockMg);
    DynFlg[0] = 0;
    continuation.clear();
    install_container(ContainerBuilder().member("pmcinfo.txt", "").bytes());
    CreatPMCAreaTable();
    tovi_sim::cnc_set_paths(1);
    ScreenTablesTest::TearDown();
  }

  // Reads the line into fresh rows and, when the reader takes it, lets the
  // part draw it twice; the checks of the second pass.
  void sweep_line(const PartRecord& p, QvFunc function, const std::string& line) {
    auto rows = std::make_unique<CrtRecordRows>();
    std::memset(static_cast<void*>(rows.get()), 0, sizeof *rows);
    CrtFtRows ft = rows->ft_rows(CrtRecordRows::kCallRows);
    std::memset(ALTable, 0, sizeof ALTable);
    continuation.assign(p.next.begin(), p.next.end());
    const std::string text = line + "\n";
    if (p.read(text.c_str(), *rows, &ft) != 0) return;
    rows->field.redraw = 1;
    DynFlg[0] = 0;
    tovi_sim::pmc_clear_write_log();
    tovi_sim::cnc_clear_write_log();
    const auto files = drive_files(root_.path().string());
    qvfunc_call(function, QvArgKind::kPart, &rows->params, 0);
    DynFlg[0] = 1;
    rows->field.force_draw = 1;
    const std::size_t level = tovi_sim::heap_used();
    qvfunc_call(function, QvArgKind::kPart, &rows->params, 0);
    EXPECT_LE(tovi_sim::heap_used(), level) << "heap";
    EXPECT_TRUE(tovi_sim::pmc_write_log().empty()) << "PMC write";
    for (const tovi_sim::CncWrite& w : tovi_sim::cnc_write_log()) {
      ADD_FAILURE() << "CNC change " << tovi_sim::describe_cnc_write(w);
    }
    EXPECT_EQ(drive_files(root_.path().string()), files) << "drive files";
    if (rows->field.kept_text_owned != 0) f_free(rows->field.kept_text);
    if (rows->msg_field.kept_text_owned != 0) f_free(rows->msg_field.kept_text);
    f_free(rows->list.history);  // a history's display state, made by its first pass
  }

  qvtest::ScratchDir root_;
};

// Every part row of the table has a record here.
TEST_F(PartSweep, EveryPartRowHasARecord) {
  for (const QvFuncRow& r : qvfunc_tbl) {
    if (r.arg_kind != QvArgKind::kPart) continue;
    const bool listed = std::any_of(std::begin(kRecords), std::end(kRecords),
                                    [&](const PartRecord& p) { return std::strcmp(p.row, r.name) == 0; });
    EXPECT_TRUE(listed) << r.name;
  }
}

TEST_F(PartSweep, EveryPartRowTakesExtremesInEachRecordValue) {
  for (const PartRecord& p : kRecords) {
    SCOPED_TRACE(p.row);
    QvFuncRow row{};
    ASSERT_EQ(get_qvfunc_row(p.row, &row), 0);
    std::vector<std::string> tokens;
    std::istringstream in(p.line);
    for (std::string t; in >> t;) tokens.push_back(t);
    sweep_line(p, row.function, p.line);
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      char* end = nullptr;
      std::strtol(tokens[i].c_str(), &end, 10);
      if (end == tokens[i].c_str() || *end != '\0') continue;  // names, calls, signals
      for (std::int64_t x : kExtremes) {
        SCOPED_TRACE(testing::Message() << "value " << i << " = " << x);
        std::string line;
        for (std::size_t k = 0; k < tokens.size(); ++k) {
          line += (k == 0 ? "" : " ") + (k == i ? std::to_string(x) : tokens[k]);
        }
        sweep_line(p, row.function, line);
      }
    }
  }
}

}  // namespace
