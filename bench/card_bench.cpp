// card_bench - CPU time of what an export does on a memory card that holds
// 3,000 entries (30 folders of 99 files, one of them 1 KiB): mount the card,
// make a new file, write 2 KiB into it, close it and unmount; and the one walk
// that counts such a card when it is inserted.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_cpu.h"
#include "bench/ratio_report.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 30;
constexpr int kFilesPerFolder = 99;
constexpr int kExports = 300;
constexpr int kWalks = 20;

}  // namespace

int main() {
  qvbench::report_floor("card_bench");
  std::string pattern = (fs::temp_directory_path() / "qv_card_bench_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path card = pattern;
  for (int d = 0; d < kFolders; ++d) {
    const fs::path folder = card / ("DIR" + std::to_string(d));
    fs::create_directories(folder);
    for (int f = 0; f < kFilesPerFolder; ++f) {
      std::ofstream(folder / ("F" + std::to_string(f) + ".TXT")) << std::string(1024, 'x');
    }
  }
  tovi_sim::reset();
  std::vector<unsigned char> env(tovi_sim::kEnvBlockSize * tovi_sim::kEnvBlocks);
  tovi_sim::set_env(env.data(), env.size());
  for (int k = 0; k < 3; ++k) f_fopen("CON", "r+");
  tovi_sim::set_drive('B', card.string());

  const std::string piece(2048, 'e');
  auto export_once = [&](int i) {
    f_aux_file_mount('B');
    const std::string name = "B:\\DIR" + std::to_string(i % kFolders) + "\\E" + std::to_string(i) + ".TXT";
    TOVI_FILE* f = f_fopen(name.c_str(), "w");
    if (f != nullptr) {
      f_fwrite(piece.data(), 1, piece.size(), f);
      f_fclose(f);
    }
    f_aux_file_unmount('B');
  };
  export_once(0);  // the first count of the card
  double start = qvbench::process_cpu_us();
  for (int i = 1; i <= kExports; ++i) export_once(i);
  const double exported = (qvbench::process_cpu_us() - start) / kExports;

  tovi_diskfree df{};
  start = qvbench::process_cpu_us();
  for (int i = 0; i < kWalks; ++i) {
    tovi_sim::set_card_inserted('B', true);
    f__dos_getdiskfree(2, &df);
  }
  const double walked = (qvbench::process_cpu_us() - start) / kWalks;

  std::error_code ec;
  fs::remove_all(card, ec);
  qvbench::report("card export: mount, new file of 2 KiB, unmount (3,000 entries)", exported, "us", 1);
  qvbench::report("card count when inserted (3,000 entries)", walked, "us", 1);
  return qvbench::exit_code();
}
