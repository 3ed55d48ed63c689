// cnc_prg.cpp - the NC program folders: drives, folders and programs by
// path, program lines, the main and active program, sequence search, the
// MDI program, and program download, verification and upload in three
// steps.
//
// Every call checks its pointers, then the faults injected by call name,
// then its arguments. Texts written back are cut at their fields.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncFolderProgram;

// Returned when a step does not fit the transfer state: a start while another transfer runs, or a
// data or end step without a running transfer of its own kind.
constexpr std::int16_t kNotStarted = 1;
// The field sizes count the terminator, so a name field of 36 bytes holds at most 35 characters.
constexpr std::size_t kPathField = 243;
constexpr std::size_t kFolderField = 212;
constexpr std::size_t kExeField = 256;
constexpr std::size_t kNameField = 36;
constexpr std::size_t kCommentField = 52;
constexpr std::size_t kDriveField = 12;
constexpr int kDriveSlots = 16;
// 4 leading bytes and the 36-byte name; fill_subdir relies on this layout.
constexpr std::size_t kSubdirEntry = 40;
// The last field fill_alldir writes is the comment, 64 + 52 = 116; the 12 bytes behind it stay
// zero.
constexpr std::size_t kAlldirEntry = 128;
// Bounds the sum of all pieces of one transfer, not a single piece.
constexpr std::size_t kTransferLimit = 1024 * 1024;
constexpr std::size_t kMdiLimit = 4096;
// Must match the number of entries in kUnitBytes in prg_inf, which is indexed by the checked unit.
constexpr int kUnits = 5;

// A text into a field of `size` bytes, cut so that its terminator fits.
void put_text(char* field, std::size_t size, std::string_view text) {
  // `size` must be at least 1, since size - 1 would wrap at 0. A 15-byte text in a 12-byte field
  // keeps 11 bytes and the terminator. Bytes behind the terminator are not touched, so callers
  // that fill records clear them first.
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

void put_i16(unsigned char* p, std::int32_t v) { store_u16(p, static_cast<std::uint16_t>(v)); }
void put_i32(unsigned char* p, std::int32_t v) { store_u32(p, static_cast<std::uint32_t>(v)); }

// The full path of a path text: as it is when it starts with "//", else in
// the current folder.
std::string full_path(const CncPrgFolders& f, std::string_view path) {
  // The plain concatenation below needs f.current to end with '/'; prg_wrcurdir stores it in that
  // form. An empty path therefore means the current folder itself.
  if (path.substr(0, 2) == "//") return std::string(path);
  return f.current + std::string(path);
}

// Folder keys end with '/' and program keys do not, so a folder path has to pass through here
// before it is looked up in f.folders.
std::string as_folder(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The folder that holds a path ("" at a drive's top).
std::string parent_of(const std::string& path) {
  // The path must not be empty, because back() is read first. "//CNC_MEM/USER/" loses its last
  // slash, the next one is found at 9, and the result is "//CNC_MEM/". For "//CNC_MEM/" the slash
  // found is at 1, part of the leading "//", so the result is empty.
  const std::string p = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos || slash < 2 ? std::string() : p.substr(0, slash + 1);
}

// The last part of a path, for folders without their closing '/'. Needs a non-empty path, as
// parent_of does; a text without any slash comes back whole, since npos + 1 is 0.
std::string name_of(const std::string& path) {
  const std::string p = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  return p.substr(p.rfind('/') + 1);
}

// The entries of a folder in listing order: sub-folders, then programs,
// each by name.
struct Entry {
  // False for a folder, whose path keeps its closing '/'.
  bool program = false;
  std::string path;
};

// Compares parents, so only direct children are found: "//CNC_MEM/USER/PATH1/" is not listed under
// "//CNC_MEM/". The folder text must end with '/' to match, except that an empty text lists the
// drives. Nothing is sorted here; the order within each group is that of the container.
std::vector<Entry> entries_of(const CncPrgFolders& f, const std::string& folder) {
  std::vector<Entry> out;
  for (const std::string& d : f.folders) {
    if (d != folder && parent_of(d) == folder) out.push_back({false, d});
  }
  for (const auto& [path, program] : f.programs) {
    if (parent_of(path) == folder) out.push_back({true, path});
  }
  return out;
}

// The number of an "O" program name (0 for another name).
std::int32_t program_number(const std::string& name) {
  // "O0012" gives 12, while "O12A" and a lone "O" give 0.
  if (name.size() < 2 || name[0] != 'O') return 0;
  std::int32_t n = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    // The bound is tested before the multiplication, so n ends at 999999999 at most and cannot
    // overflow; one more digit after that makes the result 0.
    if (name[i] < '0' || name[i] > '9' || n > 99999999) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Lines of a text, each with its line feed.
std::vector<std::string> lines_of(const std::string& text) {
  // "A\nB" gives "A\n" and "B": a last line without a line feed is kept as it is, an empty text
  // gives no lines, and no returned line is ever empty.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

// The reverse of lines_of: since the line feeds stay in the lines, splitting and joining gives
// back the same text.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l;
  return text;
}

// Programs of a transferred text "%\nO0012(COMMENT)\n...\n%": each starts at
// a line beginning with 'O' or '<' and runs to the next or to a "%" line.
// The name is the name line's text up to its comment ('(') or its end
// ("<NAME>" gives NAME).
struct Parsed {
  // The name without comment or brackets; the name line itself stays in program.text.
  std::string name;
  CncFolderProgram program;
};

// For "%\nO0012(COMMENT)\nG0\n%" the first "%" is skipped because no program is open yet, the
// second ends the scan. The result is one program O0012 with the comment COMMENT and the text
// "O0012(COMMENT)\nG0\n", without the "%" lines.
std::vector<Parsed> parse_programs(const std::string& data) {
  std::vector<Parsed> out;
  for (std::string line : lines_of(data)) {
    // Tests run on the line without its line end, while the stored line keeps its own, including a
    // carriage return.
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    if (bare == "%") {
      if (!out.empty()) break;
      continue;
    }
    if (!bare.empty() && (bare[0] == 'O' || bare[0] == '<')) {
      Parsed p;
      // Without a '(' paren is npos and the name takes the whole line. The name has at least one
      // character here, since the line starts with 'O' or '<', so name[0] exists.
      const std::size_t paren = bare.find('(');
      std::string name = bare.substr(0, paren);
      // In "<NAME>" the '>' is at 5, so 4 characters are taken from 1. Without a '>' the rest of
      // the text is the name.
      if (name[0] == '<') name = name.substr(1, name.find('>') == std::string::npos ? std::string::npos : name.find('>') - 1);
      p.name = name;
      if (paren != std::string::npos) {
        // A comment without ')' runs to the end of the line; either way it is cut to 51 characters
        // so that it fits its listing field.
        const std::size_t close = bare.find(')', paren);
        p.program.comment = bare.substr(paren + 1, close == std::string::npos ? std::string::npos : close - paren - 1)
                                .substr(0, kCommentField - 1);
      }
      out.push_back(std::move(p));
    }
    // Lines ahead of the first name line belong to no program and are dropped.
    if (out.empty()) continue;
    // Only the last line of the data can lack its line feed. Adding it makes the stored text the
    // same whether or not the sender closed the last line.
    if (line.back() != '\n') line += '\n';
    out.back().program.text += line;
  }
  // Unusable names are removed only after the scan, so their lines do not run into the program
  // before them. A '/' in a name would put the program under another folder when the name is
  // appended to the folder path.
  std::erase_if(out, [](const Parsed& p) { return p.name.empty() || p.name.find('/') != std::string::npos; });
  return out;
}

// The stored text already starts with its name line, so framing it with "%" lines gives the form
// parse_programs reads.
std::string upload_form(const CncFolderProgram& p) { return "%\n" + p.text + "%\n"; }

// Only program texts count against the capacity, over all folders; names, comments and the MDI
// text do not.
std::size_t used_bytes(const CncPrgFolders& f) {
  std::size_t n = 0;
  for (const auto& [path, program] : f.programs) n += program.text.size();
  return n;
}

// The failure exits go through here, while successful calls return kCncOk directly.
std::int16_t finish(Sim& s, std::int16_t code) { return cnc_finish_locked(s, code); }

// Expands to several statements and declares f, so it belongs once at the top of a function body.
// f is a reference, so changes go straight into the simulator state s. Functions without a pointer
// argument pass &s or the address of a value parameter, which is never null.
#define QV_PRG_ENTER(name, kind, ...) \
  QV_CNC_CALL(name, kind, __VA_ARGS__); \
  CncPrgFolders& f = s.cnc.prg_folders

}  // namespace

// Each sub-folder is listed together with all its parents, and each path ends with '/'; the
// lookups and parent_of depend on both. "//CNC_MEM/" has no parent and is thus the one drive at
// the start.
CncPrgFolders::CncPrgFolders() {
  folders = {"//CNC_MEM/", "//CNC_MEM/USER/", "//CNC_MEM/USER/PATH1/", "//CNC_MEM/USER/LIBRARY/",
             "//CNC_MEM/SYSTEM/"};
}

namespace {

std::int16_t prg_slctmain(const char* path) {
  QV_PRG_ENTER("f_cnc_pdf_slctmain", CallKind::kPlain, path);
  const std::string full = full_path(f, path);
  if (!f.programs.contains(full)) return finish(s, kCncData);
  f.main = full;
  // Line numbers count from 1.
  f.active_line = 1;
  // The program store keeps numbers, not paths, so a program whose name is not 'O' and digits is
  // entered as 0.
  cnc_current_locked(s).store.programs.main = program_number(name_of(full));
  cnc_current_locked(s).store.programs.running = program_number(name_of(full));
  cnc_log_write_locked(s, "f_cnc_pdf_slctmain", full);
  return kCncOk;
}

// Writes an empty text when no main program is selected.
std::int16_t prg_rdmain(char* out) {
  QV_PRG_ENTER("f_cnc_pdf_rdmain", CallKind::kPolling, out);
  put_text(out, kPathField, f.main);
  return kCncOk;
}

// *lines and *bytes are limits on entry and the amounts really read on return. The text gets no
// terminator; its length is *bytes.
std::int16_t prg_rdline(const char* path, std::uint32_t line, char* text, std::uint32_t* lines,
                        std::uint32_t* bytes) {
  QV_PRG_ENTER("f_cnc_rdpdf_line", CallKind::kPolling, path, text, lines, bytes);
  const auto it = f.programs.find(full_path(f, path));
  if (it == f.programs.end()) return finish(s, kCncData);
  if (*lines < 1 || *bytes < 1) return finish(s, kCncLength);
  const std::vector<std::string> all = lines_of(it->second.text);
  if (line < 1 || line > all.size()) return finish(s, kCncNumber);
  std::uint32_t n = 0;
  std::uint32_t used = 0;
  for (std::size_t i = line - 1; i < all.size() && n < *lines; ++i) {
    // With *bytes = 5 and the lines "O1\n" and "G0 X1\n", the first takes 3 bytes and the second
    // would get only 2 of its 6, so the result is 1 line and 3 bytes. Starting at the second line
    // gives its first 5 bytes as 1 line. used never exceeds *bytes, so the difference cannot wrap.
    const std::size_t take = std::min<std::size_t>(all[i].size(), *bytes - used);
    if (take < all[i].size() && n > 0) break;  // whole lines only, past the first
    std::memcpy(text + used, all[i].data(), take);
    used += static_cast<std::uint32_t>(take);
    ++n;
    // A first line that was cut ends the read, as the buffer is full.
    if (take < all[i].size()) break;
  }
  *lines = n;
  *bytes = used;
  return kCncOk;
}

// Inserts behind the given line: 0 puts the text before the first line, and the number of the last
// line appends it. Lines already there are moved, not replaced.
std::int16_t prg_wrline(const char* path, std::uint32_t line, const char* text, std::uint32_t bytes) {
  QV_PRG_ENTER("f_cnc_wrpdf_line", CallKind::kPlain, path, text);
  const auto it = f.programs.find(full_path(f, path));
  if (it == f.programs.end()) return finish(s, kCncData);
  std::vector<std::string> all = lines_of(it->second.text);
  if (line > all.size()) return finish(s, kCncNumber);
  // Stops at the byte count or at an earlier terminator, so the caller's text needs no terminator
  // within the count.
  std::string added(text, strnlen(text, bytes));
  // Without the closing line feed the inserted text would run together with the line that follows
  // it.
  if (!added.empty() && added.back() != '\n') added += '\n';
  if (used_bytes(f) + added.size() > tovi_sim::kCncFolderCapacity) return finish(s, kCncLength);
  const std::vector<std::string> more = lines_of(added);
  all.insert(all.begin() + line, more.begin(), more.end());
  it->second.text = joined(all);
  cnc_log_write_locked(s, "f_cnc_wrpdf_line", it->first);
  return kCncOk;
}

// Removes count lines from the given one on; a count past the end is cut there. Deleting every
// line leaves an empty program that still exists.
std::int16_t prg_delline(const char* path, std::uint32_t line, std::uint32_t count) {
  QV_PRG_ENTER("f_cnc_pdf_delline", CallKind::kPlain, path);
  const auto it = f.programs.find(full_path(f, path));
  if (it == f.programs.end()) return finish(s, kCncData);
  std::vector<std::string> all = lines_of(it->second.text);
  if (line < 1 || line > all.size()) return finish(s, kCncNumber);
  if (count < 1) return finish(s, kCncLength);
  const std::size_t end = std::min<std::size_t>(all.size(), line - 1 + std::size_t{count});
  all.erase(all.begin() + (line - 1), all.begin() + static_cast<std::ptrdiff_t>(end));
  it->second.text = joined(all);
  cnc_log_write_locked(s, "f_cnc_pdf_delline", it->first);
  return kCncOk;
}

// Without a main program the path is empty and the line is 0, a value no real line has.
std::int16_t prg_rdactpt(char* path, std::int32_t* line) {
  QV_PRG_ENTER("f_cnc_pdf_rdactpt", CallKind::kPolling, path, line);
  put_text(path, kPathField, f.main);
  *line = f.main.empty() ? 0 : f.active_line;
  return kCncOk;
}

// Makes the program the main one and moves the active line. Type 0 takes *line as a line number,
// type 1 as a distance from the present active line. On success *line holds the resulting line
// number.
std::int16_t prg_wractpt(const char* path, std::int16_t type, std::int32_t* line) {
  QV_PRG_ENTER("f_cnc_pdf_wractpt", CallKind::kPlain, path, line);
  const std::string full = full_path(f, path);
  const auto it = f.programs.find(full);
  if (it == f.programs.end()) return finish(s, kCncData);
  if (type != 0 && type != 1) return finish(s, kCncAttrib);
  const std::int64_t target = type == 0 ? std::int64_t{*line} : std::int64_t{f.active_line} + *line;
  if (target < 1 || target > static_cast<std::int64_t>(lines_of(it->second.text).size())) {
    return finish(s, kCncNumber);
  }
  f.main = full;
  f.active_line = static_cast<std::int32_t>(target);
  *line = f.active_line;
  cnc_log_write_locked(s, "f_cnc_pdf_wractpt", full);
  return kCncOk;
}

// Searches the main program from its first line, whatever line is active, and the first match
// wins. With no main program the lookup of the empty path fails with kCncData.
std::int16_t prg_seqsrch(std::int32_t sequence) {
  QV_PRG_ENTER("f_cnc_seqsrch", CallKind::kPlain, &sequence);
  const auto it = f.programs.find(f.main);
  if (it == f.programs.end()) return finish(s, kCncData);
  const std::string wanted = "N" + std::to_string(sequence);
  const std::vector<std::string> all = lines_of(it->second.text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string& l = all[i];
    // The block number must open the line and must not go on with another digit: 12 finds "N12 G0"
    // but not "N120". Numbers are compared as text, so "N0012" does not match 12 either.
    if (l.compare(0, wanted.size(), wanted) == 0 &&
        (l.size() == wanted.size() || l[wanted.size()] < '0' || l[wanted.size()] > '9')) {
      f.active_line = static_cast<std::int32_t>(i + 1);
      cnc_current_locked(s).store.programs.sequence = sequence;
      cnc_log_write_locked(s, "f_cnc_seqsrch", sequence, sequence);
      return kCncOk;
    }
  }
  return finish(s, kCncData);
}

std::int16_t prg_rdcurdir(std::int16_t type, char* out) {
  QV_PRG_ENTER("f_cnc_rdpdf_curdir", CallKind::kPolling, out);
  if (type != 1) return finish(s, kCncAttrib);
  put_text(out, kFolderField, f.current);
  return kCncOk;
}

// A relative path starts from the present folder, so "PATH1" steps down from "//CNC_MEM/USER/".
// The folder is stored with its closing '/', which full_path needs.
std::int16_t prg_wrcurdir(std::int16_t type, const char* path) {
  QV_PRG_ENTER("f_cnc_wrpdf_curdir", CallKind::kPlain, path);
  if (type != 1) return finish(s, kCncAttrib);
  const std::string folder = as_folder(full_path(f, path));
  if (!f.folders.contains(folder)) return finish(s, kCncData);
  f.current = folder;
  cnc_log_write_locked(s, "f_cnc_wrpdf_curdir", folder);
  return kCncOk;
}

// Shared by add and rename. The length limit leaves room for the terminator, so accepted names are
// never cut in the listings.
bool name_ok(const std::string& name) {
  return !name.empty() && name.size() < kNameField && name.find('/') == std::string::npos;
}

// A closing '/' asks for a folder, anything else for a program. The parent must exist already, so
// neither a new drive nor missing folders in between are created here.
std::int16_t prg_add(const char* path) {
  QV_PRG_ENTER("f_cnc_pdf_add", CallKind::kPlain, path);
  const std::string full = full_path(f, path);
  const bool folder = full.back() == '/';
  const std::string parent = parent_of(full);
  if (parent.empty() || !f.folders.contains(parent) || !name_ok(name_of(full))) return finish(s, kCncData);
  // A folder and a program may not share a name within one parent, so both forms of the path are
  // checked: "A/" among the folders and "A" among the programs.
  if (f.folders.contains(as_folder(full)) || f.programs.contains(folder ? full.substr(0, full.size() - 1) : full)) {
    return finish(s, kCncData);
  }
  if (folder) {
    f.folders.insert(full);
  } else {
    if (static_cast<int>(f.programs.size()) >= tovi_sim::kCncFolderPrograms) return finish(s, kCncLength);
    // A new program starts with its name line, so it has one line from the beginning.
    f.programs[full].text = name_of(full) + "\n";
  }
  cnc_log_write_locked(s, "f_cnc_pdf_add", full);
  return kCncOk;
}

std::int16_t prg_del(const char* path) {
  QV_PRG_ENTER("f_cnc_pdf_del", CallKind::kPlain, path);
  const std::string full = full_path(f, path);
  if (full.back() == '/') {
    // A folder goes only when it is empty, is not a drive, and neither is nor contains the current
    // folder. The closing '/' in both texts keeps the prefix test exact: "//CNC_MEM/US/" is no
    // prefix of "//CNC_MEM/USER/".
    if (!f.folders.contains(full) || parent_of(full).empty() || !entries_of(f, full).empty() ||
        f.current.starts_with(full)) {
      return finish(s, kCncData);
    }
    f.folders.erase(full);
    cnc_log_write_locked(s, "f_cnc_pdf_del", full);
    return kCncOk;
  }
  if (f.programs.erase(full) == 0) return finish(s, kCncData);
  // Otherwise f.main would name a program that is gone; the empty text stands for no main program.
  if (f.main == full) f.main.clear();
  cnc_log_write_locked(s, "f_cnc_pdf_del", full);
  return kCncOk;
}

// Renames programs only; a folder path is not found among them and gives kCncData. The new name
// may be bare or a full path, but a full path must have the same parent, so a rename never moves a
// program.
std::int16_t prg_rename(const char* path, const char* name) {
  QV_PRG_ENTER("f_cnc_pdf_rename", CallKind::kPlain, path, name);
  const std::string full = full_path(f, path);
  const std::string parent = parent_of(full);
  std::string new_name = name;
  if (new_name.starts_with("//")) {
    if (parent_of(new_name) != parent) return finish(s, kCncData);
    new_name = name_of(new_name);
  }
  // A rename to the name the program already has is refused too, as the check finds the program
  // itself.
  if (!name_ok(new_name) || f.programs.contains(parent + new_name) || f.folders.contains(parent + new_name + "/")) {
    return finish(s, kCncData);
  }
  const auto it = f.programs.find(full);
  if (it == f.programs.end()) return finish(s, kCncData);
  // The program is copied to its new key before the old entry is erased, since `it` refers to that
  // entry.
  f.programs[parent + new_name] = it->second;
  f.programs.erase(full);
  // The main program is held by path and has to follow the rename.
  if (f.main == full) f.main = parent + new_name;
  cnc_log_write_locked(s, "f_cnc_pdf_rename", full);
  cnc_log_write_locked(s, "f_cnc_pdf_rename", parent + new_name);
  return kCncOk;
}

// Starts a transfer of a kind; 1 when one runs.
std::int16_t start_transfer(Sim& s, CncPrgFolders& f, CncTransfer kind) {
  // Verify, download and upload share one state and one buffer, so only one transfer of whatever
  // kind can run.
  if (f.transfer != CncTransfer::kNone) return finish(s, kNotStarted);
  f.transfer = kind;
  // Needed because prg_vrfend leaves its text in the buffer.
  f.transfer_data.clear();
  return kCncOk;
}

// Adds one piece to the running transfer; *bytes returns how much was taken. Pieces may break
// anywhere, even within a line, because the text is parsed only at the end step. A piece that
// would pass the limit is refused whole, and the transfer stays open.
std::int16_t take_text(Sim& s, CncPrgFolders& f, CncTransfer kind, const char* text, std::int32_t* bytes) {
  if (f.transfer != kind) return finish(s, kNotStarted);
  if (*bytes < 0) return finish(s, kCncLength);
  // The negative count is ruled out first, as it would become a huge size here.
  const std::size_t n = strnlen(text, static_cast<std::size_t>(*bytes));
  if (f.transfer_data.size() + n > kTransferLimit) return finish(s, kCncLength);
  f.transfer_data.append(text, n);
  *bytes = static_cast<std::int32_t>(n);
  return kCncOk;
}

std::int16_t prg_vrfstart() {
  QV_PRG_ENTER("f_cnc_vrfstart", CallKind::kPlain, &s);
  f.transfer_folder = f.current;
  return start_transfer(s, f, CncTransfer::kVerify);
}

// The count is a value parameter, so unlike prg_download the caller does not learn how many bytes
// were taken.
std::int16_t prg_verify(const char* text, std::int32_t bytes) {
  QV_PRG_ENTER("f_cnc_verify", CallKind::kPlain, text);
  return take_text(s, f, CncTransfer::kVerify, text, &bytes);
}

std::int16_t prg_vrfend() {
  QV_PRG_ENTER("f_cnc_vrfend", CallKind::kPlain, &s);
  if (f.transfer != CncTransfer::kVerify) return finish(s, kNotStarted);
  // Closed before the comparison, so a mismatch ends the transfer as well.
  f.transfer = CncTransfer::kNone;
  const std::vector<Parsed> programs = parse_programs(f.transfer_data);
  if (programs.empty()) return finish(s, kCncData);
  for (const Parsed& p : programs) {
    const auto it = f.programs.find(f.transfer_folder + p.name);
    // Compares byte for byte, including the name line with its comment and the line ends. One
    // missing or different program fails the whole verification.
    if (it == f.programs.end() || it->second.text != p.program.text) return finish(s, kCncData);
  }
  return kCncOk;
}

// The folder may be given with or without its closing '/', but must exist.
std::int16_t prg_dwnstart(std::int16_t type, const char* folder) {
  QV_PRG_ENTER("f_cnc_dwnstart4", CallKind::kPlain, folder);
  if (type != 0) return finish(s, kCncAttrib);
  const std::string target = as_folder(full_path(f, folder));
  if (!f.folders.contains(target)) return finish(s, kCncData);
  f.transfer_folder = target;
  return start_transfer(s, f, CncTransfer::kDownload);
}

std::int16_t prg_download(std::int32_t* bytes, const char* text) {
  QV_PRG_ENTER("f_cnc_download4", CallKind::kPlain, bytes, text);
  return take_text(s, f, CncTransfer::kDownload, text, bytes);
}

// The programs of the downloaded text go into the folder (replacing those
// of the same name) when they all fit.
std::int16_t prg_dwnend() {
  QV_PRG_ENTER("f_cnc_dwnend4", CallKind::kPlain, &s);
  if (f.transfer != CncTransfer::kDownload) return finish(s, kNotStarted);
  // The transfer is over from here on whatever the result; after a failure the download has to
  // begin again with prg_dwnstart.
  f.transfer = CncTransfer::kNone;
  const std::vector<Parsed> programs = parse_programs(f.transfer_data);
  f.transfer_data.clear();
  if (programs.empty()) return finish(s, kCncData);
  // The sizes are summed before the first program is stored, so a download that does not fit
  // changes nothing in the folder.
  std::size_t added = 0;
  for (const Parsed& p : programs) added += p.program.text.size();
  if (used_bytes(f) + added > tovi_sim::kCncFolderCapacity ||
      f.programs.size() + programs.size() > static_cast<std::size_t>(tovi_sim::kCncFolderPrograms)) {
    return finish(s, kCncLength);
  }
  for (const Parsed& p : programs) {
    // Replaces the whole record, including attributes set earlier by prg_attr. When a name comes
    // twice in one download, the later program wins.
    f.programs[f.transfer_folder + p.name] = p.program;
    cnc_log_write_locked(s, "f_cnc_dwnend4", f.transfer_folder + p.name);
  }
  return kCncOk;
}

std::int16_t prg_upstart(std::int16_t type, const char* path) {
  QV_PRG_ENTER("f_cnc_upstart4", CallKind::kPlain, path);
  if (type != 0) return finish(s, kCncAttrib);
  const auto it = f.programs.find(full_path(f, path));
  if (it == f.programs.end()) return finish(s, kCncData);
  const std::int16_t code = start_transfer(s, f, CncTransfer::kUpload);
  // Filled after start_transfer, which clears the buffer. This is a copy, so edits to the program
  // during the upload do not show in it.
  if (code == kCncOk) f.transfer_data = upload_form(it->second);
  return code;
}

// Each call takes the next piece off the front of the buffer: 10 bytes read 4 at a time come as 4,
// 4 and 2, and after that nothing is copied.
std::int16_t prg_upload(std::int32_t* bytes, char* buffer) {
  QV_PRG_ENTER("f_cnc_upload4", CallKind::kPolling, bytes, buffer);
  if (f.transfer != CncTransfer::kUpload) return finish(s, kNotStarted);
  if (*bytes < 0) return finish(s, kCncLength);
  // What is copied and removed is n, whatever count claimed_count reports to the caller.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(*bytes), f.transfer_data.size());
  std::memcpy(buffer, f.transfer_data.data(), n);
  f.transfer_data.erase(0, n);
  *bytes = claimed_count(s.services, "f_cnc_upload4", static_cast<std::int32_t>(n));
  return kCncOk;
}

// May be called before everything was read; the rest is dropped.
std::int16_t prg_upend() {
  QV_PRG_ENTER("f_cnc_upend4", CallKind::kPlain, &s);
  if (f.transfer != CncTransfer::kUpload) return finish(s, kNotStarted);
  f.transfer = CncTransfer::kNone;
  f.transfer_data.clear();
  return kCncOk;
}

// Gives the full path of the main program, as prg_rdmain does, but for a larger field.
std::int16_t prg_exeprgname2(char* out) {
  QV_PRG_ENTER("f_cnc_exeprgname2", CallKind::kPolling, out);
  put_text(out, kExeField, f.main);
  return kCncOk;
}

std::int16_t prg_exeprgname(void* rec) {
  QV_PRG_ENTER("f_cnc_exeprgname", CallKind::kPolling, rec);
  auto* r = static_cast<unsigned char*>(rec);
  // The record is 40 bytes: the name in the first 36, then the number as 32 bits.
  std::memset(r, 0, kNameField + 4);
  // name_of reads the last character, so an empty main path must not reach it.
  const std::string name = f.main.empty() ? std::string() : name_of(f.main);
  put_text(reinterpret_cast<char*>(r), kNameField, name);
  put_i32(r + kNameField, program_number(name));
  return kCncOk;
}

std::int16_t prg_wrmdiprog(std::int16_t bytes, const char* text) {
  QV_PRG_ENTER("f_cnc_wrmdiprog", CallKind::kPlain, text);
  // The sign is tested before the cast, which would turn a negative count into a huge one.
  if (bytes < 0 || static_cast<std::size_t>(bytes) > kMdiLimit) return finish(s, kCncLength);
  f.mdi.assign(text, strnlen(text, static_cast<std::size_t>(bytes)));
  // The old pointer could lie past the end of the new text.
  f.mdi_pointer = 0;
  cnc_log_write_locked(s, "f_cnc_wrmdiprog", 0, 0);
  return kCncOk;
}

// Accepts 0 up to and including the number of MDI lines, so with an empty MDI text only 0 passes.
std::int16_t prg_wrmdipntr(std::int32_t block) {
  QV_PRG_ENTER("f_cnc_wrmdipntr", CallKind::kPlain, &block);
  if (block < 0 || static_cast<std::size_t>(block) > lines_of(f.mdi).size()) return finish(s, kCncNumber);
  f.mdi_pointer = block;
  cnc_log_write_locked(s, "f_cnc_wrmdipntr", block, block);
  return kCncOk;
}

// Fills four values: a fixed 0, the MDI pointer, the main program's number and its active line.
// The last two are 0 when no main program is selected.
std::int16_t prg_rdmdipntr(std::int32_t rec[4]) {
  QV_PRG_ENTER("f_cnc_rdmdipntr", CallKind::kPolling, rec);
  rec[0] = 0;
  rec[1] = f.mdi_pointer;
  rec[2] = f.main.empty() ? 0 : program_number(name_of(f.main));
  rec[3] = f.main.empty() ? 0 : f.active_line;
  return kCncOk;
}

// Drives are the folders without a parent. The record is 196 bytes: a 16-bit count at 0, then 16
// names of 12 bytes from offset 4.
std::int16_t prg_drive(void* list) {
  QV_PRG_ENTER("f_cnc_rdpdf_drive", CallKind::kPolling, list);
  auto* l = static_cast<unsigned char*>(list);
  std::memset(l, 0, 4 + kDriveField * kDriveSlots);
  int n = 0;
  for (const std::string& d : f.folders) {
    // Drives past the sixteenth are left out, as the record has no slot for them.
    if (!parent_of(d).empty() || n == kDriveSlots) continue;
    put_text(reinterpret_cast<char*>(l + 4 + kDriveField * static_cast<std::size_t>(n)), kDriveField, name_of(d));
    ++n;
  }
  put_i16(l, claimed_count(s.services, "f_cnc_rdpdf_drive", n));
  return kCncOk;
}

// The path may name any existing folder, but the figures cover all folders together: used size,
// capacity, number of programs and the program limit, 32 bits each.
std::int16_t prg_inf(const char* path, std::int16_t unit, void* information) {
  QV_PRG_ENTER("f_cnc_rdpdf_inf", CallKind::kPolling, path, information);
  if (unit < 0 || unit >= kUnits) return finish(s, kCncAttrib);
  if (!f.folders.contains(as_folder(full_path(f, path)))) return finish(s, kCncData);
  // Bytes per unit, indexed by `unit`. The division drops the remainder: 1000 used bytes are 3 in
  // unit 0 and 0 in unit 2.
  static constexpr std::int64_t kUnitBytes[kUnits] = {256, 1, 1024, 1024 * 1024, 1};
  auto* info = static_cast<unsigned char*>(information);
  put_i32(info, static_cast<std::int32_t>(static_cast<std::int64_t>(used_bytes(f)) / kUnitBytes[unit]));
  put_i32(info + 4, static_cast<std::int32_t>(static_cast<std::int64_t>(tovi_sim::kCncFolderCapacity) / kUnitBytes[unit]));
  put_i32(info + 8, static_cast<std::int32_t>(f.programs.size()));
  put_i32(info + 12, tovi_sim::kCncFolderPrograms);
  return kCncOk;
}

// A listing request: the folder and the first entry; the entries of the
// folder from there, at most *count. Past the end: 3.
std::int16_t prg_list(const char* name, std::int16_t* count, const void* request, void* out,
                      std::size_t entry, void (*fill)(unsigned char*, const CncPrgFolders&, const Entry&),
                      bool folders_only) {
  QV_PRG_ENTER(name, CallKind::kPolling, count, request, out);
  if (*count < 1) return finish(s, kCncLength);
  const auto* req = static_cast<const unsigned char*>(request);
  const std::string folder =
      as_folder(full_path(f, std::string_view(reinterpret_cast<const char*>(req), strnlen(reinterpret_cast<const char*>(req), kFolderField))));
  if (!f.folders.contains(folder)) return finish(s, kCncData);
  std::vector<Entry> all = entries_of(f, folder);
  // Done before `first` is applied, so in a folder listing the index counts folders only.
  if (folders_only) std::erase_if(all, [](const Entry& e) { return e.program; });
  // The request holds the folder text in its first 212 bytes and the 16-bit index right behind it.
  const int first = cnc_load_i16(req + kFolderField);
  // An index equal to the number of entries is already past the end, so an empty folder gives
  // kCncNumber even for 0.
  if (first < 0 || first >= static_cast<int>(all.size())) return finish(s, kCncNumber);
  const int n = std::min<int>(*count, static_cast<int>(all.size()) - first);
  auto* o = static_cast<unsigned char*>(out);
  for (int i = 0; i < n; ++i) {
    unsigned char* e = o + entry * static_cast<std::size_t>(i);
    // The fill functions write only the fields that apply; the rest must read as zero.
    std::memset(e, 0, entry);
    fill(e, f, all[static_cast<std::size_t>(first + i)]);
  }
  *count = static_cast<std::int16_t>(n);
  return kCncOk;
}

// The first 4 bytes of the entry stay zero.
void fill_subdir(unsigned char* e, const CncPrgFolders&, const Entry& entry) {
  put_text(reinterpret_cast<char*>(e + 4), kNameField, name_of(entry.path));
}

// Layout: kind at 0, six 16-bit stamp values from 2, text size at 20, number at 24, name at 28,
// comment at 64. A folder gets only its name, so its kind stays 0 against 1 for a program.
void fill_alldir(unsigned char* e, const CncPrgFolders& f, const Entry& entry) {
  const std::string name = name_of(entry.path);
  put_text(reinterpret_cast<char*>(e + 28), kNameField, name);
  if (!entry.program) return;
  // The path was just listed from the same f within this call, so at() finds it.
  const CncFolderProgram& p = f.programs.at(entry.path);
  put_i16(e, 1);
  for (int i = 0; i < 6; ++i) put_i16(e + 2 + 2 * i, p.stamp[static_cast<std::size_t>(i)]);
  put_i32(e + 20, static_cast<std::int32_t>(p.text.size()));
  put_i32(e + 24, program_number(name));
  put_text(reinterpret_cast<char*>(e + 64), kCommentField, p.comment);
}

// Applies to programs only; a folder path gives kCncData.
std::int16_t prg_attr(const char* path, const std::int32_t attr[2]) {
  QV_PRG_ENTER("f_cnc_wrpdf_attr", CallKind::kPlain, path, attr);
  const auto it = f.programs.find(full_path(f, path));
  if (it == f.programs.end()) return finish(s, kCncData);
  it->second.attributes = {attr[0], attr[1]};
  cnc_log_write_locked(s, "f_cnc_wrpdf_attr", it->first);
  return kCncOk;
}

// Counts direct children only: sub-folders in counts[0], programs in counts[1]. With the starting
// folders "//CNC_MEM/USER/" gives 2 and 0.
std::int16_t prg_subdirn(const char* path, std::int16_t counts[2]) {
  QV_PRG_ENTER("f_cnc_rdpdf_subdirn", CallKind::kPolling, path, counts);
  const std::string folder = as_folder(full_path(f, path));
  if (!f.folders.contains(folder)) return finish(s, kCncData);
  const std::vector<Entry> all = entries_of(f, folder);
  const auto programs = std::count_if(all.begin(), all.end(), [](const Entry& e) { return e.program; });
  counts[0] = static_cast<std::int16_t>(static_cast<std::ptrdiff_t>(all.size()) - programs);
  counts[1] = static_cast<std::int16_t>(programs);
  return kCncOk;
}

#undef QV_PRG_ENTER

}  // namespace
}  // namespace tovi

// ---- f_ functions ----------------------------------------------------------------

extern "C" {

// The exported functions only pass their arguments on. Their names appear again as texts in the
// prg_ functions, for the call entry and the log, so a renamed function needs its text changed
// too.
std::int16_t f_cnc_pdf_slctmain(const char* path) { return tovi::prg_slctmain(path); }
std::int16_t f_cnc_pdf_rdmain(char* path) { return tovi::prg_rdmain(path); }
std::int16_t f_cnc_rdpdf_line(const char* path, std::uint32_t line, char* text, std::uint32_t* lines,
                              std::uint32_t* bytes) {
  return tovi::prg_rdline(path, line, text, lines, bytes);
}
std::int16_t f_cnc_wrpdf_line(const char* path, std::uint32_t line, const char* text, std::uint32_t bytes) {
  return tovi::prg_wrline(path, line, text, bytes);
}
std::int16_t f_cnc_pdf_delline(const char* path, std::uint32_t line, std::uint32_t count) {
  return tovi::prg_delline(path, line, count);
}
std::int16_t f_cnc_pdf_rdactpt(char* path, std::int32_t* line) { return tovi::prg_rdactpt(path, line); }
std::int16_t f_cnc_pdf_wractpt(const char* path, std::int16_t type, std::int32_t* line) {
  return tovi::prg_wractpt(path, type, line);
}
std::int16_t f_cnc_seqsrch(std::int32_t sequence) { return tovi::prg_seqsrch(sequence); }
std::int16_t f_cnc_rdpdf_curdir(std::int16_t type, char* path) { return tovi::prg_rdcurdir(type, path); }
std::int16_t f_cnc_wrpdf_curdir(std::int16_t type, const char* path) { return tovi::prg_wrcurdir(type, path); }
std::int16_t f_cnc_pdf_add(const char* path) { return tovi::prg_add(path); }
std::int16_t f_cnc_pdf_del(const char* path) { return tovi::prg_del(path); }
std::int16_t f_cnc_pdf_rename(const char* path, const char* name) { return tovi::prg_rename(path, name); }
std::int16_t f_cnc_vrfstart(void) { return tovi::prg_vrfstart(); }
std::int16_t f_cnc_verify(const char* text, std::int32_t bytes) { return tovi::prg_verify(text, bytes); }
std::int16_t f_cnc_vrfend(void) { return tovi::prg_vrfend(); }
std::int16_t f_cnc_dwnstart4(std::int16_t type, const char* folder) { return tovi::prg_dwnstart(type, folder); }
std::int16_t f_cnc_download4(std::int32_t* bytes, const char* text) { return tovi::prg_download(bytes, text); }
std::int16_t f_cnc_dwnend4(void) { return tovi::prg_dwnend(); }
std::int16_t f_cnc_upstart4(std::int16_t type, const char* path) { return tovi::prg_upstart(type, path); }
std::int16_t f_cnc_upload4(std::int32_t* bytes, char* buffer) { return tovi::prg_upload(bytes, buffer); }
std::int16_t f_cnc_upend4(void) { return tovi::prg_upend(); }
std::int16_t f_cnc_exeprgname2(char* path) { return tovi::prg_exeprgname2(path); }
std::int16_t f_cnc_exeprgname(void* rec) { return tovi::prg_exeprgname(rec); }
std::int16_t f_cnc_wrmdiprog(std::int16_t bytes, const char* text) { return tovi::prg_wrmdiprog(bytes, text); }
std::int16_t f_cnc_wrmdipntr(std::int32_t block) { return tovi::prg_wrmdipntr(block); }
std::int16_t f_cnc_rdmdipntr(std::int32_t rec[4]) { return tovi::prg_rdmdipntr(rec); }
std::int16_t f_cnc_rdpdf_drive(void* list) { return tovi::prg_drive(list); }
std::int16_t f_cnc_rdpdf_inf(const char* drive, std::int16_t unit, void* information) {
  return tovi::prg_inf(drive, unit, information);
}
// The call name, the entry size and the fill function must belong together, as prg_list steps
// through the caller's buffer by the given size.
std::int16_t f_cnc_rdpdf_subdir(std::int16_t* count, void* request, void* entries) {
  return tovi::prg_list("f_cnc_rdpdf_subdir", count, request, entries, tovi::kSubdirEntry, tovi::fill_subdir,
                        true);
}
std::int16_t f_cnc_rdpdf_alldir(std::int16_t* count, void* request, void* entries) {
  return tovi::prg_list("f_cnc_rdpdf_alldir", count, request, entries, tovi::kAlldirEntry, tovi::fill_alldir,
                        false);
}
std::int16_t f_cnc_wrpdf_attr(const char* path, const std::int32_t attr[2]) { return tovi::prg_attr(path, attr); }
std::int16_t f_cnc_rdpdf_subdirn(const char* path, std::int16_t counts[2]) {
  return tovi::prg_subdirn(path, counts);
}

}  // extern "C"

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

// Replaces the whole state, so the main program, MDI text and any open transfer go too, and the
// constructor brings back the starting folders.
void cnc_folders_reset() {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.cnc.prg_folders = tovi::CncPrgFolders();
}

// Unlike prg_add this can create a drive. The shortest accepted path is "//X/".
bool cnc_add_folder(const std::string& path) {
  if (!path.starts_with("//") || path.back() != '/' || path.size() < 4) return false;
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  // Walks up and inserts every parent: "//DATA/A/" adds itself and "//DATA/", then the empty
  // parent ends the loop. This keeps the rule that each folder's parent exists.
  for (std::string p = path; !p.empty(); p = tovi::parent_of(p)) s.cnc.prg_folders.folders.insert(p);
  return true;
}

// Stores the program as given, replacing one at the same path, without applying the capacity or
// program count limits. The path must be a full one and its folder must exist.
bool cnc_set_folder_program(const std::string& path, const CncFolderProgram& program) {
  if (!path.starts_with("//") || path.back() == '/') return false;
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  if (!s.cnc.prg_folders.folders.contains(tovi::parent_of(path))) return false;
  s.cnc.prg_folders.programs[path] = program;
  return true;
}

// Looks up the full path as it stands, without the current folder. The result is a copy made under
// the lock, so later changes do not reach it.
std::optional<CncFolderProgram> cnc_folder_program(const std::string& path) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const auto it = s.cnc.prg_folders.programs.find(path);
  if (it == s.cnc.prg_folders.programs.end()) return std::nullopt;
  return it->second;
}

// The folder needs its closing '/'; an unknown one gives an empty list and an empty text gives the
// drives. The results are full paths, with sub-folders ending in '/'.
std::vector<std::string> cnc_folder_entries(const std::string& folder) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  std::vector<std::string> out;
  for (const tovi::Entry& e : tovi::entries_of(s.cnc.prg_folders, folder)) out.push_back(e.path);
  return out;
}

// The full path, or an empty text when no main program is selected.
std::string cnc_main_folder_program() {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.cnc.prg_folders.main;
}

std::string cnc_mdi_program() {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.cnc.prg_folders.mdi;
}

}  // namespace tovi_sim
