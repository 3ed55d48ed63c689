// crt_kinds.h - what the readers of the ".crt" and ".PRT" members know of
// their lines: the record kinds, the columns of the header row and the sizes
// a reader works with.
#ifndef QV_LOADERS_CRT_KINDS_H
#define QV_LOADERS_CRT_KINDS_H

#include <cstddef>
#include <cstdint>

// Record kinds of ".crt" and ".PRT" lines (the keyword of each in the
// comment); kind 47 has no keyword.
enum CrtRecKind : int {
  kCrtL = 0,     // "L"
  kCrtB = 1,     // "B"
  kCrtA = 2,     // "A"
  kCrtC = 3,     // "C"
  kCrtR = 4,     // "R"
  kCrtP = 5,     // "P"
  kCrtFa = 6,    // "a"
  kCrtFc = 7,    // "c"
  kCrtFr = 8,    // "r"
  kCrtM = 9,     // "M"
  kCrtW = 10,    // "W"
  kCrtS = 11,    // "S"
  kCrtF = 12,    // "F"
  kCrtH = 13,    // "H"
  kCrtFF = 14,   // "FF"
  kCrtI = 15,    // "I"
  kCrtG = 16,    // "G"
  kCrtMR = 17,   // "MR"
  kCrtMA = 18,   // "MA"
  kCrtFN = 19,   // "FN"
  kCrtFI = 20,   // "FI"
  kCrtFK = 21,   // "FK"
  kCrtFS = 22,   // "FS"
  kCrtLd = 23,   // "Ld"
  kCrtPd = 24,   // "Pd"
  kCrtAd = 25,   // "ad"
  kCrtCd = 26,   // "cd"
  kCrtRd = 27,   // "rd"
  kCrtSd = 28,   // "Sd"
  kCrtZ = 29,    // "Z"
  kCrtZd = 30,   // "Zd"
  kCrtFT = 31,   // "FT"
  kCrtFL = 32,   // "FL"
  kCrtN = 33,    // "N"
  kCrtFJ = 34,   // "FJ"
  kCrtSl = 35,   // "Sl"
  kCrtSm = 36,   // "Sm"
  kCrtFH = 37,   // "FH"
  kCrtA2f = 38,  // "a2"
  kCrtC2f = 39,  // "c2"
  kCrtA2 = 40,   // "A2"
  kCrtC2 = 41,   // "C2"
  kCrtFM = 42,   // "FM"
  kCrtGT = 43,   // "GT"
  kCrtGR = 44,   // "GR"
  kCrtGD = 45,   // "GD"
  kCrtGC = 46,   // "GC"
  kCrtBC = 48,   // "BC"
  kCrtBD = 49,   // "BD"
  kCrtPC = 50,   // "PC"
  kCrtPD = 51,   // "PD"
};
constexpr int kCrtRecKinds = 52;

// The drawing records that a screen's ".crt" member and a symbol member both
// read as they stand.
inline constexpr CrtRecKind kDrawingKindsCommon[] = {
    kCrtL, kCrtA, kCrtC, kCrtR,   kCrtP,   kCrtFa, kCrtFc, kCrtFr,
    kCrtS, kCrtI, kCrtN, kCrtA2f, kCrtC2f, kCrtA2, kCrtC2,
};
// True for a kind of kDrawingKindsCommon.
constexpr bool drawing_kind_common(int kind) {
  for (const CrtRecKind k : kDrawingKindsCommon) {
    if (k == kind) return true;
  }
  return false;
}

// Bytes of the line buffer of the record readers (with the line feed and the
// NUL): a longer line arrives in pieces of 255 characters, each read as a line.
constexpr int kCrtLineSize = 256;
// Numbers of the header row.
constexpr int kCrtHeaderCounts = 29;
// Words of the caller's control block ("CtrlNum:" 0 to 3, "MukouRadioGrp:" 4 on).
constexpr int kCrtControlWords = 15;
constexpr int kCrtCtrlNumWords = 4;
// Characters of a part identifier text (two of class, four of number).
constexpr std::size_t kPartIdTextSize = 7;
// Most characters of the text messages of one screen, and the report of a
// screen whose text messages pass it.
constexpr int kCrtMaxTextChars = 16384;
inline constexpr char kTooManyChars[] =
    "The characters count is over the maximum 16K bytes in the screen. \n";

// Roles of the stamped part identifiers.
constexpr int kPartRoleDrawing = 1;
constexpr int kPartRoleField = 8;

// Columns of the header row (from 0), as the reader uses them.
enum CrtColumn : int {
  kColS = 8,           // S records
  kColI = 9,           // I records
  kColG = 10,          // G records
  kColMeter = 11,      // MR, MA
  kColF = 12,          // F
  kColFF = 13,         // FF
  kColFN = 14,         // FN
  kColFI = 15,         // FI
  kColFK = 16,         // FK
  kColFS = 17,         // FS
  kColFT = 18,         // FT
  kColFL = 19,         // FL
  kColSl = 21,         // Sl
  kColFJ = 22,         // FJ
  kColFH = 23,         // FH
  kColFM = 24,         // FM
  kColLineChart = 25,  // GT, GR
  kColBarChart = 27,   // BC
  kColPieChart = 28,   // PC
};

#endif
