// drive_files.h - text files on the memory card (drive B:) and the internal
// file drive (drive A:).
//
// The runtime writes a few text files there: exported message texts and
// histories, script traces, the copy of the debug settings and the licence
// notice. Every operation answers with a DriveOpResult, which the callers
// turn into a message. A file that a failing write, copy or export created is
// removed again, so no partial file remains; a mounted drive is always
// unmounted before the operation returns. Paths are "X:\NAME" from the drive
// letter and a name; the platform keeps every path inside its drive.
#ifndef QV_BASE_DRIVE_FILES_H
#define QV_BASE_DRIVE_FILES_H

#include <cstddef>
#include <cstdint>

#include "tovi.h"

// Results of the drive operations.
enum DriveOpResult : int {
  kDriveOk = 0,
  kDriveNoCard = 1,       // "Memory card is not inserted."
  kDriveFileExists = 2,   // the file to write exists; for copy and export also the file or
                          // member to read is missing; for remove the removal failed
  kDriveNoName = 3,       // no file name
  kDriveProtected = 4,    // the card is write-protected
  kDriveWriteFailed = 5,  // the card is full or its file count is exhausted
  kDriveBusy = 6,         // the card slot is used by other software
  kDriveMountFailed = 7,  // the card could not be mounted (or its information read)
  kDriveUnsupported = 8,  // the card is not supported
  kDriveBatteryLow = 9,   // the card battery is low
  kDriveBadName = 120,    // the name is no 8.3 file name
};

// Text sources of src_file_open.
enum FileSourceKind : int {
  kSourceMember = 0,  // a member of the screen-data container (channel 0)
  kSourceFile = 1,    // a file, by its path
  kSourceCardB = 2,   // a file on drive B:, mounted while it is open
};

// Longest name of an 8.3 file: 8 characters, the dot and 3 characters.
constexpr std::size_t kDriveNameMax = 12;
// Line buffer of the copies: lines are copied in pieces of at most 2028 bytes.
constexpr std::size_t kDriveLineBuffer = 2029;
// Ticks waited before a further mount try.
constexpr std::uint32_t kDriveMountRetryTicks = 125;

// Checks an 8.3 file name and copies it to out (kDriveNameMax + 1 bytes): 0;
// 3 for a null or empty name; 120 for a longer name, a dot first or last, two
// dots, more than 8 characters before the dot or 3 after it, or a character
// that leads elsewhere ('\\', '/', ':', '*', '?', or a control byte).
int drive_name_check(char* out, const char* name);

// Mounts a drive, trying up to three times a second apart while the slot is
// busy: 0, 1 no card, 9 battery low, 8 not supported, 6 busy, 7 other.
int drive_mount(char drive);
// The card of the drive mounted last: 0 writable, 7 no information, 4
// write-protected.
int drive_card_state();
// Unmounts a drive: the platform's answer.
int drive_unmount(char drive);

// Writes text, as it is, into a new file of that name: 0; the mount's result;
// 7 no card information, 4 write-protected, 2 the file exists (left as it
// is), 5 the file could not be written (and is removed).
int drive_file_write_text(char drive, const char* name, const char* text);
// Copies a text file from one drive to another, replacing the target: 0; 3
// or 120 a bad name; the source mount's result; 2 no source; 5 the target
// could not be written (and is removed). Only the source drive is mounted.
int drive_file_copy(char from, char to, const char* name);
// Writes the text of a container member into a new file: 0; 3 or 120 a bad
// name; the mount's result; 7, 4 as for a write; 2 the file exists (left as
// it is) or the member is missing (no file is left); 5 the file could not be
// written (and is removed).
int drive_file_export(char drive, const char* member, const char* name);
// Removes a file without mounting: 0, 2 the removal failed, 3 or 120 a bad name.
int drive_file_remove(char drive, const char* name);
// 1 when the file "X:\name" exists on the drive (no mount), else 0.
int drive_file_found(char drive, const char* name);
// 1 when the name "X:\name" is in use on the drive (no mount) by a file or
// a folder, else 0. A new file is written there only when it is not (and a
// link planted there makes the write report the file as existing).
int drive_file_taken(char drive, const char* name);
// Removes the temporary files that writes of the runtime left on A: and B:
// when a run ended in the middle of one ("QVT", five upper-case hexadecimal
// digits, ".TMP"), in the root and in every folder below it that a search
// lists (a write puts its temporary beside the file it writes); run at
// power-on, before anything is written.
void drive_temps_remove();

// On a drive the caller mounted: the card's state, 0 writable, 7 no card
// information, 4 write-protected.
int drive_mounted_card_state();
// On a drive the caller mounted: writes text into the new file "X:\name"
// through a temporary file of its folder: 0; 3 or 120 a name that forms no
// path; 2 the file exists (left as it is); 5 it could not be written
// (nothing is left).
int drive_mounted_write_new(char drive, const char* name, const char* text);

// Writes the whole file at path through a temporary file of its folder: fill
// writes the content into the temporary and gives 0, or the result that ends
// the write (5 for a failed write). The complete temporary is renamed into
// place; with replace set a file already at path is removed first, without
// it a file that appeared at path gives 2. A link planted at path is never
// written through, and on any failure the temporary is removed and path stays
// as it was: 0, fill's result, 2 or 5. Every write that replaces a whole file
// goes this way.
using DriveFill = int (*)(TOVI_FILE* fp, void* context);
int drive_write_whole(const char* path, bool replace, DriveFill fill, void* context);
template <typename Fill>
int drive_write_file(const char* path, bool replace, Fill fill) {
  return drive_write_whole(
      path, replace,
      [](TOVI_FILE* fp, void* c) -> int { return (*static_cast<Fill*>(c))(fp); }, &fill);
}

// One open, gets and close over the three text sources. src_file_open gives
// a handle, or null when the source cannot be opened (for kind 2 the drive is
// then unmounted again).
void* src_file_open(int kind, const char* name, const char* mode);
// buf with the next line of at most size - 1 bytes, or null at the end.
char* src_file_gets(int kind, char* buf, int size, void* handle);
// buf with the next whole line of at most size - 1 bytes (its line feed
// kept), or null at the end. A longer line is skipped to its line feed and
// leaves buf empty, so that its rest is never taken for a line of its own.
char* src_file_line(int kind, char* buf, int size, void* handle);
// Closes the source: kind 0 the member's close result; a null handle 0; else
// the file's close result, and for kind 2 then the unmount's when the close
// gave 0.
int src_file_close(int kind, void* handle);

// The temporary names counted from the start again.
void drive_files_reset();

#endif
