// task_entry.cpp - task 1 entry, per-task environment set-up, identification.
#include "executor/task_entry.h"

#include "base/byte_order.h"
#include "base/helpers.h"
#include "datafunc/qvfunc_rows.h"
#include "executor/main_task_internal.h"
#include "executor/power_on_words_internal.h"
#include "tovi.h"

TaskEnv _env[task_env::kBlocks];

namespace {

constexpr char kDriverVersion[] = "RK64-09.7";

// Words of the block are little-endian whatever the host order.
void put_u32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

void sliinit(int n) {
  using namespace task_env;
  if (n < 0 || n >= kBlocks) return;
  std::uint8_t* b = _env[n].bytes;
  put_u32(b + kWord560, 1);
  for (std::size_t off : kWords654) put_u32(b + off, 0);
  b[kByte666] = 7;
  b[kCurrentDrive] = 'A';
  b[kCurrentDrive + 1] = ':';
  for (int i = 0; i < kDrives; ++i) {
    std::uint8_t* dir = b + kCurrentDirs + kCurrentDirSize * static_cast<std::size_t>(i);
    dir[0] = '\\';
    dir[1] = '\0';
  }
  for (std::size_t off : kStreamSlots) put_u32(b + off, 0);
  // The platform gives the streams a task opens to its free slots in order:
  // standard input, output and error. Failures leave the slot to the platform.
  f_fopen("CON", "r");
  f_fopen("CON", "r+");
  f_fopen("CON", "r+");
}

int main_task1(void) {
  sliinit(0);
  main_task_body();
  return 0;
}

int ZeleLibSeriesID(void) { return 1; }

const char* GetDrvVersion() { return kDriverVersion; }

// Rows "GetDrvVersion" and "GetQVinfo" of the QV function table: the driver
// version and the edition text of the screen data; arguments are ignored.
QvResult qv_GetDrvVersion(void* /*args*/, int /*second*/) {
  QvResult r;
  r.text = GetDrvVersion();
  return r;
}
// Another task writes the edition text: the copy ends within its 16 bytes.
QvResult qv_GetQVinfo(void* /*args*/, int /*second*/) {
  static char edition[kQvEditionSize + 1];
  copy_text(edition, sizeof edition, QVEdition);
  QvResult r;
  r.text = edition;
  return r;
}

int get_errno() {
  const std::uint8_t* e = _env[0].bytes + task_env::kErrno;
  return le_u16(e);
}

void set_errno(std::uint16_t value) {
  std::uint8_t* e = _env[0].bytes + task_env::kErrno;
  e[0] = static_cast<std::uint8_t>(value);
  e[1] = static_cast<std::uint8_t>(value >> 8);
}
