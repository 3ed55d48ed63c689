// txtmsg_export.cpp - the texts of a text-message part on the memory card
// (QV function chgtxtmsg): exported to drive B:, imported from there into a
// file on drive A: that then replaces the part's texts, or that file deleted
// again; and the messages of file operations, in the CNC's language.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/data_field.h"
#include "base/drive_files.h"
#include "base/executor_services.h"
#include "base/mlt_lang.h"
#include "base/text_conv.h"
#include "parts/history_export.h"
#include "parts/text_message_internal.h"
#include "tovi.h"

namespace {

// The messages of file operations, English and Japanese.
constexpr int kFileOpRows = 19;
const char* const kFileOpTexts[kFileOpRows][2] = {
    {"", ""},
    {"Memory card is not inserted.",
     "\x83\x81\x83\x82\x83\x8A\x83\x4A\x81\x5B\x83\x68\x82\xAA\x91\x7D\x93\xFC\x82\xB3\x82"
     "\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"The file (%s) to be output has already existed.",
     "\x8F\x6F\x97\xCD\x90\xE6\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x28%s\x29\x82\xCD"
     "\x8A\xF9\x82\xC9\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81\x42"},
    {"The link number is not correct.",
     "\x83\x8A\x83\x93\x83\x4E\x94\xD4\x8D\x86\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82"
     "\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"Memory card is protected.",
     "\x83\x81\x83\x82\x83\x8A\x83\x4A\x81\x5B\x83\x68\x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82"
     "\xDD\x95\xDB\x8C\xEC\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42"},
    {"The file cannot be created because \nthe free space of your memory card \nis not sufficient or the number of \nregistered files is full.",
     "\x83\x81\x83\x82\x83\x8A\x83\x4A\x81\x5B\x83\x68\x82\xCC\x8B\xF3\x82\xAB\x97\xCC\x88"
     "\xE6\x82\xAA\x95\x73\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81\x41\x83\x74"
     "\x83\x40\x83\x43\x83\x8B\x82\xCC\x90\x94\x82\xAA\x88\xEA\x94\x74\x82\xC8\x82\xBD\x82"
     "\xDF\x81\x41\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8F\x6F\x97\xCD\x82\xC5\x82\xAB"
     "\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"The memory card slot is already used by the other software.",
     "\x82\xB7\x82\xC5\x82\xC9\x91\xBC\x82\xCC\x83\x5C\x83\x74\x83\x67\x83\x45\x83\x46\x83"
     "\x41\x82\xAA\x83\x81\x83\x82\x83\x8A\x83\x4A\x81\x5B\x83\x68\x83\x58\x83\x8D\x83\x62"
     "\x83\x67\x82\xF0\x8E\x67\x97\x70\x92\x86\x82\xC5\x82\xB7\x81\x42"},
    {"The memory card could not be mounted.",
     "\x83\x81\x83\x82\x83\x8A\x83\x4A\x81\x5B\x83\x68\x82\xF0\x94\x46\x8E\xAF\x82\xC5\x82"
     "\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42"},
    {"The inserted memory card is not \nsupported.",
     "\x91\x7D\x93\xFC\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x83\x81\x83\x82\x83\x8A\x83"
     "\x4A\x81\x5B\x83\x68\x82\xCD\x83\x54\x83\x7C\x81\x5B\x83\x67\x82\xB3\x82\xEA\x82\xC4"
     "\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"The memory card battery is low.",
     "\x83\x81\x83\x82\x83\x8A\x83\x4A\x81\x5B\x83\x68\x82\xCC\x83\x6F\x83\x62\x83\x65\x83"
     "\x8A\x82\xAA\x95\x73\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42"},
    {"", ""},
    {"", ""},
    {"The file (%s) to be input has not existed.",
     "\x93\xFC\x97\xCD\x82\xB7\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x28%s\x29\x82\xAA"
     "\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"The file name is not specified.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82"
     "\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"", ""},
    {"The file cannot be created because \nthe free space of the S-RAM disk \nis not sufficient or the number of \nregistered files is full.",
     "\x53\x2D\x52\x41\x4D\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x8B\xF3\x82\xAB\x97\xCC"
     "\x88\xE6\x82\xAA\x95\x73\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81\x41\x83"
     "\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x90\x94\x82\xAA\x88\xEA\x94\x74\x82\xC8\x82\xBD"
     "\x82\xDF\x81\x41\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x93\xFC\x97\xCD\x82\xC5\x82"
     "\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
    {"The specification of type is illegal.",
     "\x74\x79\x70\x65\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7\x81"
     "\x42"},
    {"The specification of ID is illegal.",
     "\x49\x44\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7\x81\x42"},
    {"The specification of file name is illegal.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7\x81"
     "\x42"},
};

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

// The row of the message table that a result shows; -1 none.
int file_op_row(int code, int mode) {
  switch (code) {
    case 0:
    case -1:
      return -1;
    case kDriveFileExists:
      return mode == kModeImport ? 12 : 2;
    case kDriveNoName:
      return 13;
    case kDriveWriteFailed:
      return mode == kModeImport ? 15 : 5;
    case kBadMode:
      return 16;
    case kBadId:
      return 17;
    case kDriveBadName:
      return 18;
    default:
      return code;
  }
}

// The letter of the character set of the screen data's texts.
char charset_letter() {
  switch (ChCode) {
    case 1:
      return 'C';
    case 2:
      return 'K';
    case 3:
      return 'R';
    case 4:
      return 'T';
    case 5:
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
  if (f->reader != qv_txtmsg || row->ft.file == nullptr) return nullptr;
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

// Writes the export file: the heading and the part's rows.
int export_rows(const FtParamRow& ft, const char* path) {
  TOVI_FILE* out = f_fopen(path, "w");
  if (out == nullptr) return kDriveWriteFailed;
  char charset[32];
  std::snprintf(charset, sizeof charset, "Character code:%c\n", charset_letter());
  bool ok = put(out, kExportEdition) && put(out, charset) && put(out, kExportColumns);
  int source = kSourceMember;
  void* in = ok ? txtmsg_source_open(ft, &source) : nullptr;
  if (in != nullptr) {
    char piece[kExportPiece + 1];
    while (ok && src_file_gets(source, piece, sizeof piece, in) != nullptr) ok = put(out, piece);
    src_file_close(source, in);
  }
  f_fclose(out);
  if (!ok) {
    f_remove(path);
    return kDriveWriteFailed;
  }
  return kDriveOk;
}

int export_texts(const FtParamRow& ft, const char* name) {
  int result = drive_mount('B');
  if (result != kDriveOk) return result;
  char path[kDriveNameMax + 4];
  std::snprintf(path, sizeof path, "B:\\%s", name);
  result = drive_card_state();
  if (result == kDriveOk) result = drive_file_found('B', name) != 0 ? kDriveFileExists : kDriveOk;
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
  int major = 0;
  int minor = 0;
  if (std::sscanf(edition, "%d", &major) != 1 || std::sscanf(dot + 1, "%d", &minor) != 1) {
    return false;
  }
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
  int flag = 0;
  int colour = 0;
  int back = 0;
  if (std::sscanf(line, "%2028s %2028s %2028s %d %d %d", w1, w2, w3, &flag, &colour, &back) >= 4 &&
      flag == 1) {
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
  TOVI_FILE* out = f_fopen(target, "w");
  if (out == nullptr) {
    result = kDriveWriteFailed;
  } else {
    bool ok = true;
    while (ok && f_fgets(line, sizeof line, in) != nullptr) ok = import_row(out, line);
    const bool read_error = f_ferror(in) != 0;
    f_fclose(out);
    if (!ok || read_error) {
      // The part keeps its texts from the screen data.
      f_remove(target);
      reload_from(ft, 0);
      result = kDriveWriteFailed;
    } else {
      reload_from(ft, 1);
    }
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

void show_file_op_message(int code, int mode, const char* file_name) {
  const int row = file_op_row(code, mode);
  if (row < 0 || row >= kFileOpRows) return;
  const int language = cnc_lang_index();
  const char* format = kFileOpTexts[row][language];
  char text[256];
  if (row == 2 || row == 12) {
    std::snprintf(text, sizeof text, format, file_name != nullptr ? file_name : "");
  } else {
    std::snprintf(text, sizeof text, "%s", format);
  }
  show_text_box(text, language);
}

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
