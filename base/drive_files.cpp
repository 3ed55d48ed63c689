// drive_files.cpp - text files on the memory card and the internal file drive.
#include "base/drive_files.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "base/alloc.h"
#include "base/helpers.h"
#include "base/memfile.h"
#include "base/task_env.h"
#include "tovi.h"

namespace {

// Mount answers of the platform.
constexpr std::int16_t kMountNoCard = 201;
constexpr std::int16_t kMountBatteryLow = 202;
constexpr std::int16_t kMountUnsupported = 205;
constexpr std::int16_t kMountBusy = 206;
constexpr std::int16_t kMountBusyOther = 208;
constexpr int kMountTries = 3;
// Bit of the card information word: the card is write-protected.
constexpr std::uint32_t kCardWriteProtected = 0x2;
// Name parts of an 8.3 file name.
constexpr std::size_t kNameStemMax = 8;
constexpr std::size_t kNameExtMax = 3;
// "X:\" and the longest name the platform accepts.
constexpr std::size_t kDrivePathSize = 3 + 260 + 1;
// Temporary files of the writes: names tried, and the serial's five hex digits.
constexpr int kTempNameTries = 100;
constexpr unsigned kTempSerialMask = 0xFFFFF;
constexpr char kTempPrefix[] = "QVT";
constexpr char kTempSuffix[] = ".TMP";
constexpr std::size_t kTempDigits = 5;
// Error number of the platform for a name in use.
constexpr int kErrExists = 17;

// Handle of an open container member (its reads go through channel 0).
char member_source;
// Raised by every temporary name tried.
unsigned temp_serial = 0;

// "X:\name" into path; false when it does not fit.
bool drive_path(char (&path)[kDrivePathSize], char drive, const char* name) {
  const int n = std::snprintf(path, sizeof path, "%c:\\%s", drive, name);
  return n > 0 && static_cast<std::size_t>(n) < sizeof path;
}

// A file at path: listed by a search, or (a name longer than a search
// lists) one that opens for reading.
bool drive_file_exists(const char* path) {
  tovi_find find = {};
  if (f__dos_findfirst(path, 0, &find) == 0) return true;
  TOVI_FILE* fp = f_fopen(path, "r");
  if (fp == nullptr) return false;
  f_fclose(fp);
  return true;
}

// A name in use at path: a file or folder that a search lists, or a file
// that opens. (A link planted at path is found by the rename that would put
// a new file there.)
bool drive_name_taken(const char* path) {
  tovi_find find = {};
  if (f__dos_findfirst(path, TOVI_A_SUBDIR, &find) == 0) return true;
  TOVI_FILE* fp = f_fopen(path, "r");
  if (fp == nullptr) return false;
  f_fclose(fp);
  return true;
}

// A name of the writes' temporary files: "QVT", five upper-case hexadecimal
// digits, ".TMP".
bool drive_temp_name(const char* name) {
  if (std::strncmp(name, kTempPrefix, sizeof kTempPrefix - 1) != 0) return false;
  const char* digits = name + sizeof kTempPrefix - 1;
  for (std::size_t i = 0; i < kTempDigits; ++i) {
    if (std::strchr("0123456789ABCDEF", digits[i]) == nullptr || digits[i] == '\0') return false;
  }
  return std::strcmp(digits + kTempDigits, kTempSuffix) == 0;
}

// Writes one piece of text as it is; false once the stream has failed.
bool drive_put(TOVI_FILE* fp, const char* text) {
  f_fprintf(fp, "%s", text);
  return f_ferror(fp) == 0;
}

// A path in the folder of path for a temporary file, "QVTnnnnn.TMP", at which
// nothing exists yet: false when no free name was found.
bool drive_temp_path(char (&temp)[kDrivePathSize], const char* path) {
  std::size_t folder = 0;
  for (std::size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') folder = i + 1;
  }
  for (int i = 0; i < kTempNameTries; ++i) {
    const unsigned serial = (f_clock() + temp_serial++) & kTempSerialMask;
    const int n = std::snprintf(temp, sizeof temp, "%.*s%s%05X%s", static_cast<int>(folder), path,
                                kTempPrefix, serial, kTempSuffix);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof temp) return false;
    if (!drive_name_taken(temp)) return true;
  }
  return false;
}

}  // namespace

int drive_write_whole(const char* path, bool replace, DriveFill fill, void* context) {
  char temp[kDrivePathSize];
  if (!drive_temp_path(temp, path)) return kDriveWriteFailed;
  TOVI_FILE* fp = f_fopen(temp, "w");
  if (fp == nullptr) return kDriveWriteFailed;
  int result = fill(fp, context);
  if (f_fclose(fp) != 0 && result == kDriveOk) result = kDriveWriteFailed;
  // The name is freed for the new file (a planted hard link loses only its
  // name here; a symbolic link cannot be removed and the rename then fails).
  if (result == kDriveOk && replace && f_remove(path) != 0 && drive_file_exists(path)) {
    result = kDriveWriteFailed;
  }
  if (result == kDriveOk && f_rename(temp, path) != 0) {
    // A new file whose name is in use (by a file, a folder or a link planted
    // there) is reported as existing.
    result = !replace && (get_errno() == kErrExists || drive_name_taken(path)) ? kDriveFileExists
                                                                               : kDriveWriteFailed;
  }
  if (result != kDriveOk) f_remove(temp);
  return result;
}

namespace {

// Writes the text into a new file.
int drive_write_new(const char* path, const char* text) {
  return drive_write_file(path, false, [text](TOVI_FILE* fp) {
    return drive_put(fp, text) ? kDriveOk : kDriveWriteFailed;
  });
}

// Writes the member's lines into a new file; a missing member leaves no file
// (2).
int drive_export_new(const char* path, const char* member) {
  return drive_write_file(path, false, [member](TOVI_FILE* fp) {
    if (memfile_open(member, "r") == 0) return static_cast<int>(kDriveFileExists);
    auto* line = static_cast<char*>(checked_malloc(kDriveLineBuffer));
    bool written = true;
    while (written && memfile_gets(line, kDriveLineBuffer) != nullptr) {
      written = drive_put(fp, line);
    }
    f_free(line);
    memfile_close();
    return written ? static_cast<int>(kDriveOk) : static_cast<int>(kDriveWriteFailed);
  });
}

// Copies the open source line by line into the target file, replacing it.
int drive_copy_lines(TOVI_FILE* src, const char* target) {
  return drive_write_file(target, true, [src](TOVI_FILE* dst) {
    auto* line = static_cast<char*>(checked_malloc(kDriveLineBuffer));
    bool written = true;
    while (written && f_fgets(line, static_cast<int>(kDriveLineBuffer), src) != nullptr) {
      written = drive_put(dst, line);
    }
    f_free(line);
    return written && f_ferror(src) == 0 ? static_cast<int>(kDriveOk)
                                         : static_cast<int>(kDriveWriteFailed);
  });
}

bool name_char_allowed(unsigned char c) {
  return c >= 0x20 && c != '\\' && c != '/' && c != ':' && c != '*' && c != '?';
}

}  // namespace

int drive_card_state() {
  std::uint32_t info = 0;
  if (f_aux_file_memcinfo(&info) != 0) return kDriveMountFailed;
  return (info & kCardWriteProtected) != 0 ? kDriveProtected : kDriveOk;
}

int drive_name_check(char* out, const char* name) {
  if (name == nullptr || name[0] == '\0') return kDriveNoName;
  const std::size_t len = strnlen(name, kDriveNameMax + 1);
  if (len > kDriveNameMax) return kDriveBadName;
  for (std::size_t i = 0; i < len; ++i) {
    if (!name_char_allowed(static_cast<unsigned char>(name[i]))) return kDriveBadName;
  }
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) {
    if (len > kNameStemMax) return kDriveBadName;
  } else {
    const auto stem = static_cast<std::size_t>(dot - name);
    const std::size_t ext = len - stem - 1;
    if (stem == 0 || stem > kNameStemMax || ext == 0 || ext > kNameExtMax ||
        std::strchr(dot + 1, '.') != nullptr) {
      return kDriveBadName;
    }
  }
  copy_text(out, kDriveNameMax + 1, name);
  return kDriveOk;
}

int drive_mount(char drive) {
  std::int16_t answer = f_aux_file_mount(drive);
  for (int tries = 1; tries < kMountTries && (answer == kMountBusy || answer == kMountBusyOther);
       ++tries) {
    const std::uint32_t start = f_clock();
    while (f_clock() - start <= kDriveMountRetryTicks) f_os_wait_tim(0);
    answer = f_aux_file_mount(drive);
  }
  switch (answer) {
    case 0:
      return kDriveOk;
    case kMountNoCard:
      return kDriveNoCard;
    case kMountBatteryLow:
      return kDriveBatteryLow;
    case kMountUnsupported:
      return kDriveUnsupported;
    case kMountBusy:
    case kMountBusyOther:
      return kDriveBusy;
    default:
      return kDriveMountFailed;
  }
}

int drive_unmount(char drive) { return f_aux_file_unmount(drive); }

int drive_file_write_text(char drive, const char* name, const char* text) {
  // Callers pass names of their own: only what could not form a path is refused.
  char path[kDrivePathSize];
  if (name == nullptr || name[0] == '\0') return kDriveNoName;
  if (!drive_path(path, drive, name)) return kDriveBadName;
  int result = drive_mount(drive);
  if (result != kDriveOk) return result;
  result = drive_card_state();
  if (result == kDriveOk) {
    result = drive_name_taken(path) ? kDriveFileExists
                                    : drive_write_new(path, text != nullptr ? text : "");
  }
  drive_unmount(drive);
  return result;
}

int drive_file_copy(char from, char to, const char* name) {
  char checked[kDriveNameMax + 1];
  int result = drive_name_check(checked, name);
  if (result != kDriveOk) return result;
  char source[kDrivePathSize];
  char target[kDrivePathSize];
  drive_path(source, from, checked);
  drive_path(target, to, checked);
  result = drive_mount(from);
  if (result != kDriveOk) return result;
  TOVI_FILE* src = f_fopen(source, "r");
  if (src == nullptr) {
    result = kDriveFileExists;
  } else {
    result = drive_copy_lines(src, target);
    f_fclose(src);
  }
  drive_unmount(from);
  return result;
}

int drive_file_export(char drive, const char* member, const char* name) {
  char checked[kDriveNameMax + 1];
  int result = drive_name_check(checked, name);
  if (result != kDriveOk) return result;
  char path[kDrivePathSize];
  drive_path(path, drive, checked);
  result = drive_mount(drive);
  if (result != kDriveOk) return result;
  result = drive_card_state();
  if (result == kDriveOk) {
    // An existing file is reported and left as it is.
    result = drive_name_taken(path) ? kDriveFileExists : drive_export_new(path, member);
  }
  drive_unmount(drive);
  return result;
}

int drive_file_remove(char drive, const char* name) {
  char checked[kDriveNameMax + 1];
  const int result = drive_name_check(checked, name);
  if (result != kDriveOk) return result;
  char path[kDrivePathSize];
  drive_path(path, drive, checked);
  return f_remove(path) != 0 ? kDriveFileExists : kDriveOk;
}

void* src_file_open(int kind, const char* name, const char* mode) {
  if (kind == kSourceMember) return memfile_open(name, mode) != 0 ? &member_source : nullptr;
  if (name == nullptr || mode == nullptr) return nullptr;
  if (kind != kSourceCardB) return f_fopen(name, mode);
  if (drive_mount('B') != kDriveOk) return nullptr;
  TOVI_FILE* fp = f_fopen(name, mode);
  if (fp == nullptr) drive_unmount('B');
  return fp;
}

char* src_file_gets(int kind, char* buf, int size, void* handle) {
  if (kind == kSourceMember) return memfile_gets(buf, size);
  if (handle == nullptr) return nullptr;
  return f_fgets(buf, size, static_cast<TOVI_FILE*>(handle));
}

char* src_file_line(int kind, char* buf, int size, void* handle) {
  if (src_file_gets(kind, buf, size, handle) == nullptr) return nullptr;
  const std::size_t n = std::strlen(buf);
  if (n == 0 || n + 1 < static_cast<std::size_t>(size) || buf[n - 1] == '\n') return buf;
  // A full buffer without its line feed: the rest of the line goes too. A
  // piece that starts with a 0 byte reads as empty and has not reached the
  // line's end.
  char rest[256];
  while (src_file_gets(kind, rest, sizeof rest, handle) != nullptr) {
    const std::size_t m = std::strlen(rest);
    if (m > 0 && rest[m - 1] == '\n') break;
  }
  buf[0] = '\0';
  return buf;
}

int src_file_close(int kind, void* handle) {
  if (kind == kSourceMember) return memfile_close();
  if (handle == nullptr) return 0;
  const int closed = f_fclose(static_cast<TOVI_FILE*>(handle));
  if (kind != kSourceCardB) return closed;
  const int unmounted = drive_unmount('B');
  return closed != 0 ? closed : unmounted;
}

int drive_mounted_card_state() { return drive_card_state(); }

int drive_mounted_write_new(char drive, const char* name, const char* text) {
  char path[kDrivePathSize];
  if (name == nullptr || name[0] == '\0') return kDriveNoName;
  if (!drive_path(path, drive, name)) return kDriveBadName;
  if (drive_name_taken(path)) return kDriveFileExists;
  return drive_write_new(path, text != nullptr ? text : "");
}

int drive_file_found(char drive, const char* name) {
  char path[kDrivePathSize];
  return drive_path(path, drive, name != nullptr ? name : "") && drive_file_exists(path) ? 1 : 0;
}

int drive_file_taken(char drive, const char* name) {
  char path[kDrivePathSize];
  return drive_path(path, drive, name != nullptr ? name : "") && drive_name_taken(path) ? 1 : 0;
}

namespace {

// A folder walked for leftover temporaries: its search, and the length of its
// path ("X:\\" or "X:\\DIR\\") in the walk's path.
struct TempLevel {
  tovi_find find;
  std::size_t length;
};
// Folders nested at most: every level adds at least two bytes ("D\\") to a
// path no longer than the platform's longest name.
constexpr std::size_t kTempWalkDepth = kDrivePathSize / 2;

// Starts a search of every file and folder in the folder path[0, length).
int temp_walk_start(const char (&path)[kDrivePathSize], std::size_t length, tovi_find* find) {
  char pattern[kDrivePathSize];
  const int n = std::snprintf(pattern, sizeof pattern, "%.*s*.*", static_cast<int>(length), path);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof pattern) return -1;
  return f__dos_findfirst(pattern, TOVI_A_SUBDIR, find);
}

}  // namespace

void drive_temps_remove() {
  // A write puts its temporary in the folder of the file it writes, which a
  // name may place anywhere on the card: every folder a search lists is
  // walked, one search a level.
  auto* levels = static_cast<TempLevel*>(checked_malloc(sizeof(TempLevel) * kTempWalkDepth));
  for (const char drive : {'A', 'B'}) {
    char path[kDrivePathSize];
    drive_path(path, drive, "");
    std::size_t depth = 0;
    levels[0] = TempLevel{{}, std::strlen(path)};
    int found = temp_walk_start(path, levels[0].length, &levels[0].find);
    for (;;) {
      if (found != 0) {
        if (depth == 0) break;
        --depth;
        found = f__dos_findnext(&levels[depth].find);
        continue;
      }
      TempLevel& level = levels[depth];
      const char* name = level.find.name;
      const bool folder = (level.find.attrib & TOVI_A_SUBDIR) != 0;
      const int n = std::snprintf(path + level.length, sizeof path - level.length, "%.*s%s",
                                  static_cast<int>(strnlen(name, sizeof level.find.name)), name,
                                  folder ? "\\" : "");
      const bool fits = n > 0 && level.length + static_cast<std::size_t>(n) < sizeof path;
      if (folder && fits && depth + 1 < kTempWalkDepth) {
        ++depth;
        levels[depth] = TempLevel{{}, level.length + static_cast<std::size_t>(n)};
        found = temp_walk_start(path, levels[depth].length, &levels[depth].find);
        continue;
      }
      if (!folder && fits && drive_temp_name(name)) f_remove(path);
      found = f__dos_findnext(&level.find);
    }
  }
  f_free(levels);
}

void drive_files_reset() { temp_serial = 0; }
