// tovi_sim/files.h - simulation control: memory-card drives A: and B:, battery-backed section.
// Included by tovi_sim.h; see there for the conventions.
//
// Drives: each of A: and B: is a host folder. Every name the runtime gives is
// confined to its drive's folder: a ".." component, a name that starts at a
// root without naming its drive, another drive letter, a character that no
// file name may hold, or a symbolic link anywhere on the way is refused with
// kErrAccess. Names match host files without regard to ASCII case (a new file
// is made with the case given). A drive without a folder has no card.
#ifndef TOVI_SIM_FILES_H
#define TOVI_SIM_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovi_sim {

// Streams a task may have open at once: the three standard ones and twelve
// more, in stream slots of 36 bytes from offset 8 of its _env block (slots 3
// and later lie in the bytes the block reserves for the platform).
constexpr int kEnvStreamSlots = 15;

// Offsets in a task's _env block: the current drive ("A:") and the current
// directory of drive i (0 = A:), 128 bytes each, NUL-terminated.
constexpr std::size_t kEnvCurrentDriveOffset = 670;
constexpr std::size_t kEnvCurrentDirOffset = 1056;
constexpr std::size_t kEnvCurrentDirSize = 128;

// Error numbers of the drive functions beyond those in tovi_sim.h; the mount
// answers are error numbers too.
constexpr std::uint16_t kErrExists = 17;        // f_rename: the new name exists
constexpr std::uint16_t kErrCrossDrive = 18;    // f_rename: the names are on different drives
constexpr std::uint16_t kErrNotInserted = 201;  // no card in the slot
constexpr std::uint16_t kErrDriveName = 204;    // mount, unmount: not a drive letter

// Mount answers that the runtime tells apart (any other nonzero answer is a
// card that cannot be mounted).
constexpr std::int16_t kMountNoCard = 201;
constexpr std::int16_t kMountBatteryLow = 202;
constexpr std::int16_t kMountUnsupported = 205;
constexpr std::int16_t kMountBusy = 206;

// The functions below take the drive 'A' or 'B' (either case); the setters
// and probes throw std::invalid_argument for another letter.

// The drive is the host folder dir, which must exist; an empty dir takes the
// card out. The drive's other settings stay as they are.
void set_drive(char drive, const std::string& dir);
// A card reported missing: f_aux_file_mount answers 201 and every file of the
// drive is missing (kErrNoEntry). Default: inserted while it has a folder.
void set_card_inserted(char drive, bool inserted);
// The answers of the next f_aux_file_mount calls, in order; the last one
// repeats. Empty: 0, or 201 without a card. A nonzero answer is also stored
// as the calling task's error number.
void set_mount_answers(char drive, std::vector<std::int16_t> answers);
// Write protection: opens for writing, f_remove and f_rename are refused
// (kErrAccess) and f_aux_file_memcinfo reports bit 1.
void set_write_protected(char drive, bool on);
// Bytes that may still be written to the drive before it reports a full
// card; -1 (the default) for no limit but the card's size. A write past the
// limit writes what fits and fails with kErrNoSpace.
void set_card_space(char drive, std::int64_t bytes);
std::int64_t card_space(char drive);
// The bytes the card holds (default kCardSizeDefault; above 0, else
// std::invalid_argument): f__dos_getdiskfree reports it in clusters of 512
// bytes, the files and folders in the drive's folder take whole clusters of
// it as on a FAT card (docs/simulator.md, "Memory cards"), a write that would
// grow them past it writes what fits and fails with kErrNoSpace, a new file
// or folder that finds no room fails with kErrNoSpace, and a seek past it
// fails. The card's files are counted afresh.
constexpr std::int64_t kCardSizeDefault = std::int64_t{32} << 20;
void set_card_size(char drive, std::int64_t bytes);
std::int64_t card_size(char drive);
// True between a mount that answered 0 and the next unmount.
bool drive_mounted(char drive);

// True when name names a file on a drive, from its root, as the two calls
// below take it: no ".." or other all-dot component, no character that no file
// name may hold, no wildcard, not too long.
bool drive_file_name_ok(const std::string& name);
// The driver's view of a drive, from its root, with the same confinement as
// the runtime's names ("NAME.TXT", "DIR\\NAME.TXT", "DIR/NAME.TXT"). Reads at
// most max_bytes: false when the file is missing, refused, unreadable or
// larger, or for another drive letter.
bool read_drive_file(char drive, const std::string& name, std::string* content,
                     std::size_t max_bytes = 16u << 20);
// Puts a file on the card as an operator would (no write protection, no space
// limit), making missing folders on the way; false with a reason otherwise.
// The file is written under a unique temporary name in its folder and renamed
// into place: a link planted at the name is replaced, never written through.
bool write_drive_file(char drive, const std::string& name, const std::string& content,
                      std::string* error);

// ---- battery-backed section ----------------------------------------------------

// Size of the runtime's battery-backed section (exported from zel1, starting
// at `sram_var_top`).
constexpr std::size_t kSramSectionSize = 19884;

// The memory of the battery-backed section (null detaches it; a mapped
// section is unmapped first).
void sram_attach(void* section, std::size_t size);
// Maps the file at path over the attached section, as the controller's
// battery-backed memory: the section then holds the file's bytes, and every
// write to the section is in the file when it is made, so a run that is
// killed or crashes keeps all it wrote. A missing file is made with the
// section's present bytes (a first power-on), whole under a temporary name
// renamed into place, so a process killed meanwhile leaves no short file; its
// size is fixed then. The file is locked while it is mapped, until
// sram_unmap or the process ends. False with a reason naming the file for a
// file of another size, a link (symbolic or hard) or anything but a regular
// file, a file another process holds ("PATH: in use by another run (process
// N)"), a section that does not start at a page of memory, or none attached.
// The section must own the whole pages that its size rounds up to.
bool sram_map(const std::string& path, std::string* error);
// Makes the section private memory again, holding the bytes it holds (its
// file keeps them too), and lets go of the file's lock; nothing when it is
// not mapped.
void sram_unmap();

}  // namespace tovi_sim

#endif
