// txtmsg_export.cpp - the texts of a text-message part on the memory card
// (QV function chgtxtmsg): exported to drive B:, imported from there into a
// file on drive A: that then replaces the part's texts, or that file deleted
// again; and the messages of file operations, in the CNC's language.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/data_field_record.h"
#include "base/drive_files.h"
#include "base/keyin_records.h"
#include "base/line_scan.h"
#include "base/mlt_lang.h"
#include "base/text_conv.h"
#include "parts/history_export.h"
#include "parts/text_message_internal.h"
#include "tovi.h"

namespace {

// Modes and results of chgtxtmsg besides the drive results.
constexpr int kModeExport = 0;
constexpr int kModeImport = 1;
constexpr int kModeDelete = 2;
constexpr int kBadMode = 100;
constexpr int kBadId = 110;

// Lines of the export file before the part's rows.
constexpr char kExportEdition[] = "Edition 1.0\n";
constexpr char kExportColumns[] = "num_bit_dmy_dmy_col_bkcol_Message\n";
// Rows are copied in pieces of at most this many bytes.
constexpr int kExportPiece = 2027;
constexpr int kImportLine = 2028;
// A row flagged 1 in its fourth field takes its text from this column.
constexpr int kImportTextColumn = 34;
// Newest edition of export file that an import takes: 1.1.
constexpr int kEditionMajor = 1;
constexpr int kEditionMinor = 1;

// The letter of the character set of the screen data's texts; the
// controller's own set (2) is 'F', its letter in the language table.
char charset_letter() {
  switch (ChCode) {
    case kChCodeSimplifiedChinese:
      return 'C';
    case kChCodeKavro:
      return 'F';
    case kChCodeRussian:
      return 'R';
    case kChCodeTurkish:
      return 'T';
    case kChCodeCentralEurope:
      return 'E';
    default:
      return 'J';
  }
}

// The text-message part of the id on the shown screens; null when none.
FieldParamRow* text_part_of_id(std::int32_t id) {
  DataField* f = nullptr;
  FieldParamRow* row = nullptr;
  if (id == 0 || !txtmsg_part_of_id(id, &f, &row)) return nullptr;
  if (!qvfunc_row_has(qvfunc_row_of(f->reader), kQvTextMessage) || row->ft.file == nullptr) {
    return nullptr;
  }
  return row;
}

// The part reads its texts from source (0 its member, 1 its file on A:)
// again on its next pass.
void reload_from(FtParamRow& ft, std::uint8_t source) {
  ft.file_flag = static_cast<std::uint8_t>(source | kFtReload);
}

bool put(TOVI_FILE* fp, const char* text) {
  f_fputs(text, fp);
  return f_ferror(fp) == 0;
}

// Writes the export file through a temporary file: the heading and the
// part's rows, at most its line count of reads.
int export_rows(const FtParamRow& ft, const char* path) {
  return drive_write_file(path, false, [&ft](TOVI_FILE* out) {
    char charset[32];
    std::snprintf(charset, sizeof charset, "Character code:%c\n", charset_letter());
    bool ok = put(out, kExportEdition) && put(out, charset) && put(out, kExportColumns);
    int source = kSourceMember;
    void* in = ok ? txtmsg_source_open(ft, &source) : nullptr;
    if (in != nullptr) {
      char piece[kExportPiece + 1];
      int lines = txtmsg_line_count(ft);
      while (ok && lines-- > 0 && src_file_gets(source, piece, sizeof piece, in) != nullptr) {
        ok = put(out, piece);
      }
      src_file_close(source, in);
    }
    return ok ? kDriveOk : kDriveWriteFailed;
  });
}

int export_texts(const FtParamRow& ft, const char* name) {
  int result = drive_mount('B');
  if (result != kDriveOk) return result;
  char path[kDriveNameMax + 4];
  std::snprintf(path, sizeof path, "B:\\%s", name);
  result = drive_card_state();
  if (result == kDriveOk) result = drive_file_taken('B', name) != 0 ? kDriveFileExists : kDriveOk;
  if (result == kDriveOk) result = export_rows(ft, path);
  drive_unmount('B');
  return result;
}

// True when the first three lines are those of an export file of edition
// 1.1 or older.
bool import_heading(TOVI_FILE* in, char* line, int size) {
  char first[64] = {};
  char edition[64] = {};
  if (f_fgets(line, size, in) == nullptr || std::sscanf(line, "%63s %63s", first, edition) != 2) {
    return false;
  }
  char* dot = std::strrchr(edition, '.');
  if (dot == nullptr) return false;
  *dot = '\0';
  // An edition number too wide for int is no edition this reader knows.
  int major = 0;
  int minor = 0;
  if (!LineScan(edition).number_narrowed(&major) || !LineScan(dot + 1).number_narrowed(&minor)) return false;
  if (major > kEditionMajor || (major == kEditionMajor && minor > kEditionMinor)) return false;
  if (f_fgets(line, size, in) == nullptr || f_fgets(line, size, in) == nullptr) return false;
  return std::strcmp(line, kExportColumns) == 0;
}

// One row of the import as it is written to drive A:: a row flagged 1 in its
// fourth field gets colours 0 and 255 and its text from column 34.
bool import_row(TOVI_FILE* out, const char* line) {
  char w1[kImportLine + 1];
  char w2[kImportLine + 1];
  char w3[kImportLine + 1];
  // The flag is 1 only as the number 1, never as a wider number whose low
  // bits are 1.
  int flag = 0;
  LineScan scan(line);
  if (scan.word(w1, sizeof w1) && scan.word(w2, sizeof w2) && scan.word(w3, sizeof w3) &&
      scan.number_narrowed(&flag) && flag == 1) {
    char text[kImportLine - kImportTextColumn + 1] = {};
    if (std::strlen(line) > static_cast<std::size_t>(kImportTextColumn)) {
      const char* t = line + kImportTextColumn;
      std::size_t n = std::strcspn(t, "\n");
      if (n > sizeof text - 1) n = sizeof text - 1;
      std::memcpy(text, t, n);
    }
    f_fprintf(out, "%s %s %s %02d %03d %03d %s\n", w1, w2, w3, 0, 0, 255, text);
    return f_ferror(out) == 0;
  }
  return put(out, line);
}

}  // namespace

int txtmsg_import(FtParamRow& ft, const char* name) {
  int result = drive_mount('B');
  if (result != kDriveOk) return result;
  char path[kDriveNameMax + 4];
  std::snprintf(path, sizeof path, "B:\\%s", name);
  TOVI_FILE* in = f_fopen(path, "r");
  char line[kImportLine + 1];
  if (in == nullptr || !import_heading(in, line, sizeof line)) {
    if (in != nullptr) f_fclose(in);
    drive_unmount('B');
    return kDriveFileExists;
  }
  char target[kDriveNameMax + 4];
  std::snprintf(target, sizeof target, "A:\\%s", ft.file->name);
  result = drive_write_file(target, true, [&ft, in, &line](TOVI_FILE* out) {
    bool ok = true;
    int lines = txtmsg_line_count(ft);
    while (ok && lines-- > 0 && f_fgets(line, sizeof line, in) != nullptr) {
      ok = import_row(out, line);
    }
    return ok && f_ferror(in) == 0 ? kDriveOk : kDriveWriteFailed;
  });
  if (result != kDriveOk) {
    // The part keeps its texts from the screen data.
    f_remove(target);
    reload_from(ft, 0);
    result = kDriveWriteFailed;
  } else {
    reload_from(ft, 1);
  }
  f_fclose(in);
  drive_unmount('B');
  return result;
}

namespace {

int delete_texts(FtParamRow& ft) {
  char target[kDriveNameMax + 4];
  std::snprintf(target, sizeof target, "A:\\%s", ft.file->name);
  if (f_remove(target) != 0) return -1;
  reload_from(ft, 0);
  return kDriveOk;
}

int change_texts(std::int32_t id, int mode, const char* name) {
  FieldParamRow* row = text_part_of_id(id);
  if (row == nullptr) return kBadId;
  char checked[kDriveNameMax + 1] = {};
  if (mode == kModeExport || mode == kModeImport) {
    const int r = drive_name_check(checked, name);
    if (r != kDriveOk) return r;
  }
  switch (mode) {
    case kModeExport:
      return export_texts(row->ft, checked);
    case kModeImport:
      return txtmsg_import(row->ft, checked);
    case kModeDelete:
      return delete_texts(row->ft);
    default:
      return kBadMode;
  }
}

}  // namespace

QvResult qv_chgtxtmsg(void* args, int /*second*/) {
  std::int32_t a[2] = {};
  if (args != nullptr) std::memcpy(a, static_cast<const QvFuncArgs*>(args)->arg, sizeof a);
  const char* name = crsp != nullptr ? crsp : "";
  const int result = change_texts(a[0], a[1], name);
  if (result != kDriveOk && result != -1) show_file_op_message(result, a[1], name);
  QvResult r;
  r.value = result;
  return r;
}
