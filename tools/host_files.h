// host_files.h - files of the host read and written safely: inputs that must
// be regular files, and outputs that never write through, or silently take
// over, what already lies at their names.
//
// Inputs are opened without waiting (a FIFO or device at the name is refused
// at once, not read) and checked to be regular files.
//
// An output file is written to a temporary beside its final name, created under a
// fresh unique name with O_CREAT | O_EXCL | O_NOFOLLOW, and renamed onto the
// final name once complete; while it exists the temporary is held for removal
// when a signal or an uncaught exception ends the program (host_process.h). A
// write past the file-size limit fails with EFBIG (the host programs ignore
// SIGXFSZ), named as any other write error. A link or file planted at a temporary's name is
// never opened, and a failed write leaves the final name as it was. Whatever
// exists at the final name must be a regular file, which the rename replaces
// (a link, folder or other kind of file there is refused, never followed).
// Used by qvpack, by quvane-sim's --out files and by the simulated
// controller's screenshots and battery-backed section.
#ifndef QV_TOOLS_HOST_FILES_H
#define QV_TOOLS_HOST_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvfile {

// ---- inputs ---------------------------------------------------------------------

// Opens a regular file for reading (follow: through a link at its name);
// *size: its length. -1 with a reason ("PATH: cannot open: ...", "PATH: not
// a regular file") otherwise.
int open_regular(const std::string& path, bool follow, std::uint64_t* size, std::string* error);
// n bytes from offset; false on an error or an early end of the file.
bool read_at(int fd, std::uint64_t offset, void* buf, std::size_t n);
// The whole regular file at path, at most max_size bytes; false with a reason.
bool read_regular(const std::string& path, std::uint64_t max_size, std::vector<unsigned char>* out,
                  std::string* error);

// ---- outputs --------------------------------------------------------------------

// True when name (without its folder) is the form of the temporaries of a file
// whose temporaries begin with prefix (".NAME."): prefix, then the random part
// and ".tmp".
bool is_temp_name(const std::string& name, const std::string& prefix);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // removes a temporary that was not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks what lies at path and creates its temporary; false with a reason.
  bool open(const std::string& path, std::string* error);
  // Appends n bytes (buffered); false with a reason.
  bool write(const void* data, std::size_t n, std::string* error);
  // Writes out the buffer and asks the system to store the bytes on disk.
  bool sync(std::string* error);
  // Writes out the buffer (the bytes reach the file, not yet the disk).
  bool flush(std::string* error);
  // Renames the temporary onto path now, with what it holds so far; later
  // writes go on into the file at path, so that it is written as it comes
  // (a run that is killed leaves what was written). commit then only closes.
  bool place(std::string* error);
  // Writes out the buffer, closes the temporary and renames it onto path;
  // false with a reason (the temporary is removed then).
  bool commit(std::string* error);
  // commit that never replaces: the temporary is renamed onto path only
  // while nothing lies there (in one step, so two writers racing for one name
  // never both win). When something does, the temporary is removed and
  // *taken is true; false with a reason then and on any other failure.
  bool commit_new(bool* taken, std::string* error);
  // Removes the temporary; the final name stays as it was.
  void discard();

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // The temporary's name while it is open and not renamed; empty otherwise.
  const std::string& temp_path() const { return temp_; }

 private:
  bool fail(std::string* error, const std::string& why);
  // The temporary is gone (renamed or removed): no longer held.
  void forget_temp();

  int fd_ = -1;
  std::string path_;
  std::string temp_;
  int held_ = -1;  // the temporary's handle in host_process's table
  std::vector<char> buffer_;
};

// The whole file in one go: open, write, commit.
bool write_file(const std::string& path, const void* data, std::size_t n, std::string* error);

// True when path names nothing, or a regular file (not through a link).
bool replaceable(const std::string& path, std::string* error);

}  // namespace qvfile

#endif
