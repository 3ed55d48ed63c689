// stream.h - streams of the standard file functions.
//
// A TOVI_FILE is one open stream: a device (the console or a file on a
// drive) and where the stream sits in its task's _env block. The standard
// functions look a TOVI_FILE up in the controller's table before they touch
// it, so a stale or foreign pointer is refused, never followed.
#ifndef QV_PLATFORM_STREAM_H
#define QV_PLATFORM_STREAM_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sim.h"

// Internals of the library: none of them is exported.
#pragma GCC visibility push(hidden)

namespace tovi {

// An fopen mode: "r", "w" or "a", then any of "+", "b", "t".
struct OpenMode {
  bool read = false;
  bool write = false;
  bool append = false;    // "a": every write goes to the end
  bool truncate = false;  // "w": the file starts empty
  bool create = false;    // "w", "a": a missing file is made
  bool exclusive = false; // f_open's exclusive flag: any entry at the name is in use (17)
};
// False for a mode that is not one of the above.
bool parse_mode(const char* mode, OpenMode* out);

// What a stream reads from and writes to. Calls come without the controller's
// lock held, one task at a time. Errors are the tovi_sim::ErrorNumber codes.
class StreamDevice {
 public:
  virtual ~StreamDevice() = default;  // releases what the device holds
  // Bytes read into buf, up to n; 0 at the end, or on a failure with *error set.
  virtual std::size_t read(void* buf, std::size_t n, std::uint16_t* error) = 0;
  // Bytes written; fewer than n on a failure with *error set.
  virtual std::size_t write(const void* buf, std::size_t n, std::uint16_t* error) = 0;
  // 0 moved; -1 with *error set.
  virtual int seek(long offset, int whence, std::uint16_t* error) = 0;
  // The position, or -1 with *error set.
  virtual long tell(std::uint16_t* error) = 0;
  // 0, or -1 with *error set.
  virtual int flush(std::uint16_t* error) = 0;
  // Ends the stream (written data reaches its file); 0, or -1 with *error set.
  virtual int close(std::uint16_t* error) = 0;
};

// Opens a file of a drive (every name but "CON") for f_fopen, called with
// the controller's lock held. Null with *error set when it cannot be opened.
std::unique_ptr<StreamDevice> open_drive_file(Sim& sim, const char* name, const OpenMode& mode,
                                              std::uint16_t* error);
// True when no entry of a drive has the name (nothing is opened), called
// with the controller's lock held.
bool drive_name_free_locked(Sim& sim, const char* name);

// Folders of a drive for the calling task, called with the controller's
// lock held: make one, remove an empty one, or check that one exists. 0 with
// the drive and the folder's path from the root ("\\DIR\\SUB", "" for the
// root) in *drive and *path, or an error number.
enum class FolderOp { kMake, kRemove, kCheck };
std::uint16_t drive_folder_locked(Sim& sim, const char* name, FolderOp op, int* drive,
                                  std::string* path);
// True when drive 0 (A:) or 1 (B:) has a card.
bool drive_present_locked(Sim& sim, int drive);
// Bytes that may still be written to the drive: its free space, or less
// when a full card is injected sooner.
std::int64_t drive_space_locked(Sim& sim, int drive);
// Bytes the card of the drive holds.
std::int64_t drive_size_locked(Sim& sim, int drive);

}  // namespace tovi

// Declared (with default visibility) in tovi.h; its definition stays internal.
struct __attribute__((visibility("hidden"))) TOVI_FILE {
  std::unique_ptr<tovi::StreamDevice> device;
  bool readable = false;
  bool writable = false;
  // A standard stream of a task while no _env is registered: never closed.
  bool permanent = false;
  // Where its handle (index in the table + 1) is stored: _env block and
  // stream slot, -1 when in none.
  int block = -1;
  int slot = -1;
  std::uint32_t handle = 0;
  std::atomic<bool> eof{false};
  std::atomic<bool> error{false};  // a read or write failed (f_ferror)
};

#pragma GCC visibility pop

#endif  // QV_PLATFORM_STREAM_H
