// stdio.cpp - the standard file functions: streams in the tasks' _env blocks,
// the console "CON", formatted output, and the task's error number.
//
// A stream a task opens goes into the first free stream slot of its _env
// block (first 32-bit word 0): the word then holds the stream's handle, its
// index in the controller's table + 1. Slots 0, 1 and 2 are the task's
// standard input, output and error; the slots after them lie in the bytes the
// block reserves for the platform. A failed call stores its error number at
// offset 0 of the calling task's block. Without a registered _env every task's
// standard streams are the console.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "sim.h"
#include "stream.h"

namespace tovi {

using tovi_sim::kEnvBlockSize;
using tovi_sim::kEnvStreamSlotOffset;
using tovi_sim::kEnvStreamSlots;
using tovi_sim::kEnvStreamSlotSize;

// slot_word finds slot k at kEnvStreamSlotOffset[0] + k * kEnvStreamSlotSize, so the slots form
// one evenly spaced run. The check covers the end of the last slot.
static_assert(kEnvStreamSlotOffset[0] + kEnvStreamSlots * kEnvStreamSlotSize <= 560,
              "stream slots end before the first word the runtime sets");

namespace {

using EchoFn = std::function<void(const char*, std::size_t)>;

// The text console: no input, output kept and echoed by the controller.
class ConsoleDevice final : public StreamDevice {
 public:
  explicit ConsoleDevice(Sim& sim) : sim_(sim) {}
  // Zero bytes with no error number is what read_bytes takes as the end of the stream, so a read
  // from the console sets the end flag at once.
  std::size_t read(void*, std::size_t, std::uint16_t*) override { return 0; }
  // The full count is reported whatever the controller keeps of the text, so a console write never
  // looks short to write_bytes. console_write takes the controller's lock itself, so callers come
  // here without it.
  std::size_t write(const void* buf, std::size_t n, std::uint16_t*) override {
    sim_.console_write(static_cast<const char*>(buf), n);
    return n;
  }
  int seek(long, int, std::uint16_t*) override { return 0; }
  long tell(std::uint16_t*) override { return 0; }
  int flush(std::uint16_t*) override { return 0; }
  int close(std::uint16_t*) override { return 0; }

 private:
  Sim& sim_;
};

// Upper and lower case both match. A shorter name fails at its terminator, so name[3] is read only
// after three matches: "con" is the console, "CO" and "CON1" are not.
bool is_console_name(const char* name) {
  static constexpr char kCon[] = "CON";
  for (int i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != kCon[i]) return false;
  }
  return name[3] == '\0';
}

// Null when no _env is registered, the index is negative or the block does not lie wholly inside
// the registered size: with room for two and a half blocks, index 2 needs three and gives null.
// Called with the lock held.
unsigned char* block_at_locked(Sim& s, int index) {
  if (s.env == nullptr || index < 0) return nullptr;
  const std::size_t i = static_cast<std::size_t>(index);
  if ((i + 1) * kEnvBlockSize > s.env_size) return nullptr;
  return s.env + i * kEnvBlockSize;
}

unsigned char* slot_word(unsigned char* block, int slot) {
  return block + kEnvStreamSlotOffset[0] + static_cast<std::size_t>(slot) * kEnvStreamSlotSize;
}

// fp is only compared, never dereferenced, so a pointer that names no live stream gives null. The
// shared_ptr returned keeps the stream alive after the lock is released, even if another task
// closes it meanwhile.
std::shared_ptr<TOVI_FILE> find_stream_locked(Sim& s, TOVI_FILE* fp) {
  if (fp == nullptr) return nullptr;
  for (const auto& f : s.streams) {
    if (f.get() == fp) return f;
  }
  for (const auto& f : s.console_streams) {
    if (f.get() == fp) return f;
  }
  return nullptr;
}

// Made on first use and then shared by all tasks that fall back to the console. The permanent mark
// makes f_fclose leave it in place.
std::shared_ptr<TOVI_FILE> console_stream_locked(Sim& s, int slot) {
  std::shared_ptr<TOVI_FILE>& f = s.console_streams[slot];
  if (!f) {
    f = std::make_shared<TOVI_FILE>();
    f->device = std::make_unique<ConsoleDevice>(s);
    f->readable = slot == 0;
    f->writable = slot != 0;
    f->permanent = true;
  }
  return f;
}

// The calling task's standard stream in slot (0 in, 1 out, 2 error); null
// while the slot is free.
std::shared_ptr<TOVI_FILE> std_stream_locked(Sim& s, int slot) {
  unsigned char* block = s.env_block_locked();
  // This also covers a task whose number falls outside the registered blocks.
  if (block == nullptr) return console_stream_locked(s, slot);
  const std::uint32_t handle = load_u32(slot_word(block, slot));
  // The handle comes from memory the task can overwrite, so it is checked against the table before
  // it is used as an index.
  if (handle == 0 || handle > s.streams.size()) return nullptr;
  const std::shared_ptr<TOVI_FILE>& f = s.streams[handle - 1];
  // The stream must also have been opened in this very block and slot. A word copied from another
  // slot or left from an earlier stream would otherwise name a stream that is not this one.
  if (!f || f->block != calling_task() - 1 || f->slot != slot) return nullptr;
  return f;
}

// The live stream fp names; null (and the error number) when there is none.
std::shared_ptr<TOVI_FILE> lookup(Sim& s, TOVI_FILE* fp) {
  // The lock is held only for the search. The caller then uses the device without it, as
  // console_write and set_errno take the lock again.
  std::lock_guard lk(s.mu);
  std::shared_ptr<TOVI_FILE> f = find_stream_locked(s, fp);
  if (!f) s.set_errno_locked(tovi_sim::kErrBadStream);
  return f;
}

std::shared_ptr<TOVI_FILE> std_stream(Sim& s, int slot) {
  std::lock_guard lk(s.mu);
  std::shared_ptr<TOVI_FILE> f = std_stream_locked(s, slot);
  if (!f) s.set_errno_locked(tovi_sim::kErrBadStream);
  return f;
}

// Bytes written to f; the error number set when fewer than n.
std::size_t write_bytes(Sim& s, TOVI_FILE& f, const void* data, std::size_t n) {
  // Using a stream against its mode sets the task's error number but not the stream's error flag,
  // so f_ferror still returns 0.
  if (!f.writable) {
    s.set_errno(tovi_sim::kErrBadStream);
    return 0;
  }
  std::uint16_t error = 0;
  // An empty write never reaches the device and counts as complete, so printing an empty text
  // succeeds with 0.
  const std::size_t done = n == 0 ? 0 : f.device->write(data, n, &error);
  if (done < n) {
    f.error = true;
    // A device that stops short without giving a reason is reported as out of space.
    s.set_errno(error != 0 ? error : std::uint16_t{tovi_sim::kErrNoSpace});
  }
  return done;
}

// Bytes read from f; fewer than n at the end (end flag set) or on a failure.
std::size_t read_bytes(Sim& s, TOVI_FILE& f, void* buf, std::size_t n) {
  if (!f.readable) {
    s.set_errno(tovi_sim::kErrBadStream);
    return 0;
  }
  std::size_t done = 0;
  // A device may hand out less than asked, so reading goes on until n bytes are in or a read gives
  // none. Asked for 100 bytes with 60 left, the first pass gets 60, the next gets 0 and sets the
  // end flag, and 60 is returned.
  while (done < n) {
    std::uint16_t error = 0;
    const std::size_t got = f.device->read(static_cast<char*>(buf) + done, n - done, &error);
    if (got == 0) {
      if (error != 0) {
        f.error = true;
        s.set_errno(error);
      } else {
        f.eof = true;
      }
      break;
    }
    done += got;
  }
  return done;
}

// Each pass of vsnprintf uses up its argument list, so both work on a copy and ap stays as the
// caller passed it. False means the format could not be converted.
bool format_text(const char* fmt, va_list ap, std::string* out) {
  char small[256];
  va_list copy;
  va_copy(copy, ap);
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return false;
  // n leaves out the terminator: 255 characters still fit the stack buffer, while 256 need the
  // second pass.
  if (static_cast<std::size_t>(n) < sizeof small) {
    out->assign(small, static_cast<std::size_t>(n));
    return true;
  }
  // vsnprintf writes a terminator too, so the string is one byte longer during the second pass and
  // is cut back to n afterwards.
  out->resize(static_cast<std::size_t>(n) + 1);
  va_copy(copy, ap);
  std::vsnprintf(out->data(), out->size(), fmt, copy);
  va_end(copy);
  out->resize(static_cast<std::size_t>(n));
  return true;
}

// Formats and writes to f: the count of bytes, or -1.
int print_to(Sim& s, const std::shared_ptr<TOVI_FILE>& f, const char* fmt, va_list ap) {
  // No error number is set here, because lookup and std_stream set it when they returned null.
  if (!f) return -1;
  std::string text;
  if (fmt == nullptr || !format_text(fmt, ap, &text)) {
    s.set_errno(tovi_sim::kErrInvalid);
    return -1;
  }
  if (write_bytes(s, *f, text.data(), text.size()) < text.size()) return -1;
  return static_cast<int>(text.size());
}

int put_text(Sim& s, const std::shared_ptr<TOVI_FILE>& f, const char* text, bool newline) {
  if (!f) return EOF;
  if (text == nullptr) {
    s.set_errno(tovi_sim::kErrInvalid);
    return EOF;
  }
  std::string line(text);
  // The newline joins the text before the write, so the device gets the whole line in one call.
  if (newline) line.push_back('\n');
  return write_bytes(s, *f, line.data(), line.size()) < line.size() ? EOF : 0;
}

int put_char(Sim& s, const std::shared_ptr<TOVI_FILE>& f, int c) {
  if (!f) return EOF;
  const unsigned char byte = static_cast<unsigned char>(c);
  // The byte is returned as unsigned, so writing 0xFF gives 255 and cannot be mistaken for EOF.
  return write_bytes(s, *f, &byte, 1) == 1 ? byte : EOF;
}

// size x count in *total; false when it overflows.
bool item_bytes(std::size_t size, std::size_t count, std::size_t* total) {
  return !__builtin_mul_overflow(size, count, total);
}

// Drops whole lines from the front of text until at most `keep` bytes are
// left (a line longer than that is cut), counting the dropped lines.
void console_trim(std::string& text, std::size_t keep, std::uint64_t* dropped_lines) {
  if (text.size() <= keep) return;
  // At least 1 here, since the text is longer than keep, so text[cut - 1] exists. With
  // "ab\ncde\nfg" (9 bytes) and keep 5, cut is 4, inside "cde"; it moves on to 7, leaving "fg" and
  // counting 2 dropped lines. With keep 6, cut is 3, already the start of a line, and stays.
  std::size_t cut = text.size() - keep;
  if (text[cut - 1] != '\n') {
    const std::size_t next = text.find('\n', cut);
    if (next != std::string::npos) cut = next + 1;
  }
  *dropped_lines += static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + cut, '\n'));
  text.erase(0, cut);
}

}  // namespace

// Letters may be of either case. On failure, an empty mode included, *out is left as it was.
bool parse_mode(const char* mode, OpenMode* out) {
  OpenMode m;
  switch (std::tolower(static_cast<unsigned char>(mode[0]))) {
    case 'r':
      m.read = true;
      break;
    case 'w':
      m.write = m.truncate = m.create = true;
      break;
    case 'a':
      m.write = m.append = m.create = true;
      break;
    default:
      return false;
  }
  for (std::size_t i = 1; mode[i] != '\0'; ++i) {
    if (i > 3) return false;  // "r+b" is the longest
    switch (std::tolower(static_cast<unsigned char>(mode[i]))) {
      case '+':
        // The plus only adds access: "w+" still truncates and creates, while "r+" asks for
        // neither.
        m.read = m.write = true;
        break;
      // Accepted and ignored: text and binary streams are handled alike.
      case 'b':
      case 't':
        break;
      default:
        return false;
    }
  }
  *out = m;
  return true;
}

// Tasks count from 1 and blocks from 0, so a task number of 0 gives index -1 and thus no block.
unsigned char* Sim::env_block_locked() { return block_at_locked(*this, calling_task() - 1); }

// Without a block there is nowhere to keep the number, and it is dropped silently.
void Sim::set_errno_locked(std::uint16_t error) {
  unsigned char* block = env_block_locked();
  if (block != nullptr) store_u16(block + tovi_sim::kEnvErrnoOffset, error);
}

void Sim::set_errno(std::uint16_t error) {
  std::lock_guard lk(mu);
  set_errno_locked(error);
}

// Lines trimmed away are added to those still held, so trimming does not change the result. It
// scans the whole kept text on each call.
std::uint64_t Sim::console_line_number_locked() const {
  return console_dropped_lines +
         static_cast<std::uint64_t>(std::count(console.begin(), console.end(), '\n'));
}

void Sim::console_write(const char* data, std::size_t n) {
  std::shared_ptr<const EchoFn> e;
  std::string kept;
  {
    std::lock_guard lk(mu);
    console_attrs.write(std::string_view(data, n), kept);
    console += kept;
    // Trimmed once the text holds half as much again as it keeps, so the
    // cost of moving the tail spreads over that many bytes.
    if (console.size() > console_limit + console_limit / 2) {
      // With a limit of 1000 bytes, trimming starts once the text passes 1500 and brings it back
      // to 1000 or fewer.
      console_trim(console, console_limit, &console_dropped_lines);
    }
    // Sharing ownership keeps the function alive should set_console_echo replace it before it is
    // called below.
    e = echo;
  }
  // Called after the lock is released, so the echo may itself use the control interface, which
  // takes that lock.
  if (e && *e && !kept.empty()) (*e)(kept.data(), kept.size());
}

}  // namespace tovi

// ---- f_ functions ------------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;

extern "C" TOVI_FILE* f_fopen(const char* name, const char* mode) {
  Sim& s = tovi::sim();
  s.sync_point("f_fopen", CallKind::kPlain);
  tovi::OpenMode m;
  if (name == nullptr || mode == nullptr || !tovi::parse_mode(mode, &m)) {
    s.set_errno(tovi_sim::kErrInvalid);
    return nullptr;
  }
  // Locals are destroyed in reverse order, so this must be declared before lk for the forgotten
  // streams' devices to go after the unlock.
  std::vector<std::shared_ptr<TOVI_FILE>> forgotten;  // released after the lock
  std::lock_guard lk(s.mu);
  unsigned char* block = s.env_block_locked();
  int slot = -1;
  if (block != nullptr) {
    // The search starts at slot 0, so a task whose standard slots are still free gets its first
    // three streams as standard input, output and error.
    for (int k = 0; k < tovi_sim::kEnvStreamSlots && slot < 0; ++k) {
      if (tovi::load_u32(tovi::slot_word(block, k)) == 0) slot = k;
    }
    if (slot < 0) {
      s.set_errno_locked(tovi_sim::kErrTooManyFiles);
      return nullptr;
    }
  }
  // A free stream: the slot of a stream this call forgets, or an empty one.
  const int block_index = tovi::calling_task() - 1;
  std::size_t index = 0;
  // Nothing is changed yet: this only proves that an entry will be available. It may stop at a
  // stream whose slot word was cleared, as that one is given up below.
  while (index < s.streams.size() && s.streams[index] &&
         !(block != nullptr && s.streams[index]->block == block_index && s.streams[index]->slot == slot)) {
    ++index;
  }
  // Checked before the file is opened, so that a full table cannot leave a file created or
  // truncated for a call that fails.
  if (index == tovi::kMaxStreams) {
    s.set_errno_locked(tovi_sim::kErrTooManyFiles);
    return nullptr;
  }
  // The answer when the open fails without storing an error number of its own.
  std::uint16_t error = tovi_sim::kErrNoEntry;
  std::unique_ptr<tovi::StreamDevice> device = tovi::is_console_name(name)
                                                   ? std::make_unique<tovi::ConsoleDevice>(s)
                                                   : tovi::open_drive_file(s, name, m, &error);
  if (!device) {
    s.set_errno_locked(error);
    return nullptr;
  }
  if (block != nullptr) {
    // A stream whose slot word the task cleared (a new set-up) is forgotten:
    // it gives up the slot now.
    for (auto& f : s.streams) {
      // Moving the pointer out leaves the entry null, ready for reuse. From here on, lookup no
      // longer finds the old stream.
      if (f && f->block == block_index && f->slot == slot) forgotten.push_back(std::move(f));
    }
  }
  // Searched again because forgetting a stream may have freed an entry. The earlier check ensures
  // the table grows only while it is below kMaxStreams.
  index = 0;
  while (index < s.streams.size() && s.streams[index]) ++index;
  if (index == s.streams.size()) s.streams.emplace_back();
  auto f = std::make_shared<TOVI_FILE>();
  f->device = std::move(device);
  f->readable = m.read;
  f->writable = m.write;
  // Counted from 1, since a slot word of 0 means the slot is free.
  f->handle = static_cast<std::uint32_t>(index + 1);
  if (block != nullptr) {
    f->block = block_index;
    f->slot = slot;
    tovi::store_u32(tovi::slot_word(block, slot), f->handle);
  }
  // The table owns the stream. The caller's plain pointer stays good until f_fclose, or until a
  // later f_fopen forgets the stream.
  s.streams[index] = f;
  return f.get();
}

// The stream leaves the table under the lock, and its device is closed after the unlock. When that
// close fails the call returns EOF, but the stream is gone all the same and must not be closed
// again.
extern "C" int f_fclose(TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_fclose", CallKind::kPlain);
  std::shared_ptr<TOVI_FILE> f;
  {
    std::lock_guard lk(s.mu);
    f = tovi::find_stream_locked(s, fp);
    if (!f) {
      s.set_errno_locked(tovi_sim::kErrBadStream);
      return EOF;
    }
    if (f->permanent) return 0;
    s.streams[f->handle - 1].reset();
    unsigned char* block = tovi::block_at_locked(s, f->block);
    // The block is the one the stream was opened in, whichever task closes it. The word is cleared
    // only while it still holds this handle, since the task may have rewritten it.
    if (block != nullptr && tovi::load_u32(tovi::slot_word(block, f->slot)) == f->handle) {
      tovi::store_u32(tovi::slot_word(block, f->slot), 0);
    }
  }
  std::uint16_t error = 0;
  if (f->device->close(&error) != 0) {
    s.set_errno(error);
    return EOF;
  }
  return 0;
}

extern "C" size_t f_fread(void* buf, size_t size, size_t count, TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_fread", CallKind::kPlain);
  std::shared_ptr<TOVI_FILE> f = tovi::lookup(s, fp);
  // A zero size or count returns before buf is looked at, and also keeps the division below from
  // dividing by zero.
  if (!f || size == 0 || count == 0) return 0;
  std::size_t total;
  if (buf == nullptr || !tovi::item_bytes(size, count, &total)) {
    s.set_errno(tovi_sim::kErrInvalid);
    return 0;
  }
  // Only whole items count: with size 4 and 10 bytes left the result is 2, although all 10 bytes
  // have been read.
  return tovi::read_bytes(s, *f, buf, total) / size;
}

extern "C" size_t f_fwrite(const void* buf, size_t size, size_t count, TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_fwrite", CallKind::kPlain);
  std::shared_ptr<TOVI_FILE> f = tovi::lookup(s, fp);
  if (!f || size == 0 || count == 0) return 0;
  std::size_t total;
  if (buf == nullptr || !tovi::item_bytes(size, count, &total)) {
    s.set_errno(tovi_sim::kErrInvalid);
    return 0;
  }
  // A write cut short inside an item leaves that item's first bytes written but does not count it.
  return tovi::write_bytes(s, *f, buf, total) / size;
}

// Reads byte by byte, so the position ends just after the newline. With n = 4 and "abcdef"
// waiting, buf gets "abc" and its terminator, and the next call goes on at "d".
extern "C" char* f_fgets(char* buf, int n, TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_fgets", CallKind::kPlain);
  std::shared_ptr<TOVI_FILE> f = tovi::lookup(s, fp);
  if (!f) return nullptr;
  if (buf == nullptr || n <= 0) {
    s.set_errno(tovi_sim::kErrInvalid);
    return nullptr;
  }
  int stored = 0;
  while (stored < n - 1) {
    char c;
    if (tovi::read_bytes(s, *f, &c, 1) == 0) break;
    buf[stored++] = c;
    if (c == '\n') break;
  }
  // With nothing read buf is left untouched. n = 1 has room only for the terminator, so it gives
  // an empty text without reading.
  if (stored == 0 && n > 1) return nullptr;
  buf[stored] = '\0';
  return buf;
}

extern "C" int f_fgetc(TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_fgetc", CallKind::kPlain);
  std::shared_ptr<TOVI_FILE> f = tovi::lookup(s, fp);
  if (!f) return EOF;
  unsigned char c;
  // The byte is unsigned, so 0xFF comes back as 255 and EOF stays distinct.
  return tovi::read_bytes(s, *f, &c, 1) == 1 ? c : EOF;
}

extern "C" int f_fputc(int c, TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_fputc", CallKind::kOutput);
  return tovi::put_char(s, tovi::lookup(s, fp), c);
}

extern "C" int f_fputs(const char* text, TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_fputs", CallKind::kOutput);
  return tovi::put_text(s, tovi::lookup(s, fp), text, false);
}

extern "C" int f_fflush(TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_fflush", CallKind::kPlain);
  if (fp == nullptr) return 0;  // nothing is buffered in the platform itself
  std::shared_ptr<TOVI_FILE> f = tovi::lookup(s, fp);
  if (!f) return EOF;
  std::uint16_t error = 0;
  if (f->device->flush(&error) != 0) {
    s.set_errno(error);
    return EOF;
  }
  return 0;
}

extern "C" int f_fseek(TOVI_FILE* fp, long offset, int whence) {
  Sim& s = tovi::sim();
  s.sync_point("f_fseek", CallKind::kPlain);
  std::shared_ptr<TOVI_FILE> f = tovi::lookup(s, fp);
  if (!f) return -1;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
    s.set_errno(tovi_sim::kErrInvalid);
    return -1;
  }
  std::uint16_t error = 0;
  if (f->device->seek(offset, whence, &error) != 0) {
    s.set_errno(error);
    return -1;
  }
  // Only a seek that succeeded clears the end flag. The error flag is kept.
  f->eof = false;
  return 0;
}

extern "C" long f_ftell(TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_ftell", CallKind::kPlain);
  std::shared_ptr<TOVI_FILE> f = tovi::lookup(s, fp);
  if (!f) return -1;
  std::uint16_t error = 0;
  const long pos = f->device->tell(&error);
  if (pos < 0) s.set_errno(error);
  return pos;
}

extern "C" int f_feof(TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_feof", CallKind::kPlain);
  std::shared_ptr<TOVI_FILE> f = tovi::lookup(s, fp);
  // The flag is set by a read that finds nothing more, not by one that takes exactly the last
  // byte. A bad stream gives 0 and sets the error number.
  return f && f->eof ? 1 : 0;
}

extern "C" int f_ferror(TOVI_FILE* fp) {
  Sim& s = tovi::sim();
  s.sync_point("f_ferror", CallKind::kPlain);
  std::shared_ptr<TOVI_FILE> f = tovi::lookup(s, fp);
  // No function here clears the flag again, so one failed transfer marks the stream until it is
  // closed.
  return f && f->error ? 1 : 0;
}

extern "C" int f_vfprintf(TOVI_FILE* fp, const char* fmt, va_list ap) {
  Sim& s = tovi::sim();
  s.sync_point("f_vfprintf", CallKind::kOutput);
  return tovi::print_to(s, tovi::lookup(s, fp), fmt, ap);
}

extern "C" int f_fprintf(TOVI_FILE* fp, const char* fmt, ...) {
  Sim& s = tovi::sim();
  s.sync_point("f_fprintf", CallKind::kOutput);
  va_list ap;
  va_start(ap, fmt);
  const int n = tovi::print_to(s, tovi::lookup(s, fp), fmt, ap);
  va_end(ap);
  return n;
}

extern "C" int f_vprintf(const char* fmt, va_list ap) {
  Sim& s = tovi::sim();
  s.sync_point("f_vprintf", CallKind::kOutput);
  return tovi::print_to(s, tovi::std_stream(s, 1), fmt, ap);
}

extern "C" int f_printf(const char* fmt, ...) {
  Sim& s = tovi::sim();
  s.sync_point("f_printf", CallKind::kOutput);
  va_list ap;
  va_start(ap, fmt);
  const int n = tovi::print_to(s, tovi::std_stream(s, 1), fmt, ap);
  va_end(ap);
  return n;
}

extern "C" int f_puts(const char* text) {
  Sim& s = tovi::sim();
  s.sync_point("f_puts", CallKind::kOutput);
  return tovi::put_text(s, tovi::std_stream(s, 1), text, true);
}

extern "C" int f_putchar(int c) {
  Sim& s = tovi::sim();
  s.sync_point("f_putchar", CallKind::kOutput);
  return tovi::put_char(s, tovi::std_stream(s, 1), c);
}

namespace {

// Unlike std_stream, a free slot gives null without setting the error number.
TOVI_FILE* standard_stream(const char* name, int slot) {
  Sim& s = tovi::sim();
  s.sync_point(name, CallKind::kPlain);
  std::lock_guard lk(s.mu);
  return tovi::std_stream_locked(s, slot).get();
}

}  // namespace

extern "C" TOVI_FILE* f_stdin(void) { return standard_stream("f_stdin", 0); }
extern "C" TOVI_FILE* f_stdout(void) { return standard_stream("f_stdout", 1); }
extern "C" TOVI_FILE* f_stderr(void) { return standard_stream("f_stderr", 2); }

// ---- control interface --------------------------------------------------------------

namespace tovi_sim {

// Open streams are not touched. Where the new block's slot words are 0, the next f_fopen into such
// a slot forgets the stream that held it.
void set_env(void* env, std::size_t size) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.env = static_cast<unsigned char*>(env);
  s.env_size = env != nullptr ? size : 0;
}

std::string console_text() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.console + s.console_attrs.waiting();
}

// A carriage return is dropped only right before a newline, and a final newline adds no empty
// line: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string> console_lines() {
  const std::string text = console_text();
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) {
      lines.push_back(text.substr(begin));
      break;
    }
    std::size_t len = end - begin;
    if (len > 0 && text[end - 1] == '\r') --len;
    lines.push_back(text.substr(begin, len));
    begin = end + 1;
  }
  return lines;
}

// The dropped-line count is cleared along with the text, so console_line_number_locked starts
// again from 0.
void console_clear() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.console.clear();
  s.console_attrs.reset();
  s.console_dropped_lines = 0;
  s.console_page_line = 0;
}

std::uint64_t console_page_line() {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.console_page_line;
}

std::uint64_t console_dropped_lines() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.console_dropped_lines;
}

void set_console_kept(std::size_t bytes) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.console_limit = bytes;
  // Trims at once, without the extra half that console_write allows before it trims.
  tovi::console_trim(s.console, bytes, &s.console_dropped_lines);
}

void set_console_echo(std::function<void(const char*, std::size_t)> echo) {
  Sim& s = tovi::sim();
  // An empty function is stored as null, which turns the echo off. A console_write already past
  // its unlock may still call the previous one.
  auto fn = echo ? std::make_shared<const tovi::EchoFn>(std::move(echo)) : nullptr;
  std::lock_guard lk(s.mu);
  s.echo = std::move(fn);
}

}  // namespace tovi_sim
