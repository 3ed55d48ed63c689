// startup_config.h - the start-up configuration members read once at power-on:
// "qvprm.ini" (parameter switches in Qvprmcntl), "SCREEN2.INF" (screen count
// and memory cache table) and "AUTOCHG.TXT" (automatic screen-change table).
// The no-action table of "NOACTTBL.INF" is in noact_table.h.
//
// Each reader is called once by the power-on sequence; the tables live for
// the whole run. A reader called again (only tests do) replaces its table.
#ifndef QV_BASE_STARTUP_CONFIG_H
#define QV_BASE_STARTUP_CONFIG_H

#include <cstdint>

#include "base/export.h"

// ---- "qvprm.ini" -----------------------------------------------------------------

// How a setting is stored into its target byte(s) of Qvprmcntl.
enum QvPrmType : std::uint8_t {
  kQvPrmByte = 0,     // atoi of the text, low 8 bits
  kQvPrmWord = 1,     // atoi, low 16 bits
  kQvPrmLong = 2,     // atol, 32 bits
  kQvPrmIgnored = 3,  // nothing stored
  kQvPrmBit = 4,      // one bit of the byte, numbered by the setting line
};

struct QvPrmRow {
  std::int32_t key;      // 1 to 32
  std::uint8_t type;     // QvPrmType
  std::uint8_t* target;  // byte of Qvprmcntl
};

constexpr int kQvPrmRows = 32;
// First and last byte of Qvprmcntl that "qvprm.ini" sets.
constexpr int kQvprmFirstByte = 32;
constexpr int kQvprmLastByte = 43;

// The QV parameter table (kQvPrmRows rows; null before MakeQVPrmTbl) and the
// number of setting lines the member announces.
extern QvPrmRow* qvprm_tbl;
extern std::int16_t qvprm_line_cnt;

// Builds the table, resets its targets and applies "qvprm.ini": 0 (also when
// the member is absent), 1 when closing the member failed.
std::int16_t MakeQVPrmTbl();

// ---- "SCREEN2.INF" ---------------------------------------------------------------

constexpr int kScreen2NameSize = 10;

struct Screen2Row {
  char name[kScreen2NameSize];  // at most 9 characters
  std::int16_t cache;           // 1 keep the screen's data between visits, 0 reload
};

// Number of screens of the screen data (the rows of "SCREEN2.INF"); every
// per-screen table has as many rows.
extern "C" QV_EXPORT std::int16_t Max_Op_Sc;

// The memory cache table (null and 0 when the member is absent or empty).
extern Screen2Row* screen2_tbl;
extern std::int16_t screen2_cnt;

// Reads "SCREEN2.INF" and sets Max_Op_Sc to its row count (left as it is
// when the member is absent): 0, or 1 when closing the member failed.
std::int16_t screen2_inf_read();

// The row of exactly that name (case counts), or null.
const Screen2Row* screen2_find(const char* name);

// ---- "AUTOCHG.TXT" ---------------------------------------------------------------

constexpr int kAutoChgRowNameSize = 9;

// Kinds of an automatic-change row.
enum AutoChgKind : std::uint8_t {
  kAutoChgMain = 0,
  kAutoChgPopup = 1,
  kAutoChgSub = 2,  // placed at a member position by a request of several numbers
};

struct AutoChgRow {
  char name[kAutoChgRowNameSize];  // screen name, at most 8 characters
  std::uint8_t kind;               // AutoChgKind
  std::int16_t cnc_scrn_no;        // CNC screen number (a value past 16 bits fails the table)
  std::int16_t x;                  // popup window's top left corner
  std::int16_t y;
  std::int16_t width_m1;  // window width minus 1
  std::int16_t height_m1;
};

// The automatic-change table (null and 0 before it is read).
extern AutoChgRow* autochg_tbl;
extern std::int16_t autochg_cnt;

// Reads "AUTOCHG.TXT"; any row of kind 2 sets the eleven-number bit of
// autochg_req.autochg_flags: 0, or 1 when the member is absent or closing it
// failed.
std::int16_t autochg_read();
// The first row of the automatic-change table with that CNC screen number,
// or null.
const AutoChgRow* autochg_row_of_number(std::uint16_t number);

// Power-on state: no screens, no "qvprm.ini", "SCREEN2.INF" or "AUTOCHG.TXT"
// table (freed).
void startup_config_reset();

#endif
