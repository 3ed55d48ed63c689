// txtmsg_import_fuzz.cpp - fuzz target of the text-message file that the QV
// function chgtxtmsg imports from the memory card: the input is the card file
// "IMP.TXT". An accepted import is written to drive A:, and the part then
// draws messages 0 to 9 from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/field_param_rows.h"
#include "base/text_message_rows.h"
#include "datafunc/qvfunc_rows.h"
#include "fuzz_support.h"
#include "parts/parts_qvfuncs.h"
#include "parts/text_message_internal.h"
#include "support/text_message_row.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using qvfuzz::check;

// The drives' folders, made once for the run and emptied for each input.
const std::filesystem::path& drives_root() {
  static const std::filesystem::path root = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "qvfuzz-import-XXXXXX").string();
    check(mkdtemp(dir.data()) != nullptr, "a scratch folder");
    return std::filesystem::path(dir);
  }();
  return root;
}

void fresh_drives() {
  for (const char* d : {"A", "B"}) {
    const std::filesystem::path dir = drives_root() / d;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    tovi_sim::set_drive(d[0], dir.string());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  fresh_drives();
  std::string error;
  if (!tovi_sim::write_drive_file('B', "IMP.TXT",
                                  std::string(reinterpret_cast<const char*>(data), size), &error)) {
    return 0;
  }
  qvfuzz::run_to_stop([] {
    FtFileRow file;
    FieldParamRow row;
    FtParamRow& ft = row.ft;
    text_message_row(&ft, &file, "TMSG.TXT", 0, 160, 48);
    const int result = txtmsg_import(ft, "IMP.TXT");
    check(result == 0 || result == 2 || result == 5, "an import result");
    check(!tovi_sim::drive_mounted('B'), "the card is unmounted");
    check((result == 0) == ((ft.file_flag & kFtSourceMask) == 1), "the part's file source");
    for (std::int32_t number = 0; number < 10; ++number) {
      ft.values10[kFtConstantValue] = static_cast<std::int16_t>(number);
      qv_txtmsg(&row, 0);
    }
  });
  return 0;
}
