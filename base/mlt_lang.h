// mlt_lang.h - multi-language texts of the screen data.
//
// The member "MLTLNGMG.TXT" lists the languages, says how the current one is
// chosen (a CNC parameter per language or one PMC byte) and names, per
// language, an index member and up to five text members. It is read once at
// power-on; one language is loaded at a time (its index table and text
// members), and a text number expands into positioned lines. Task 1 only.
#ifndef QV_BASE_MLT_LANG_H
#define QV_BASE_MLT_LANG_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// ---- the management member -----------------------------------------------------

constexpr char kMltLngMgMember[] = "MLTLNGMG.TXT";

constexpr std::size_t kMltLangNameMax = 40;   // characters of a language name
constexpr std::size_t kMltLangCodeMax = 2;    // characters of a language code
constexpr std::size_t kMltIndexNameMax = 12;  // characters of an index member name
constexpr std::size_t kMltFileNameMax = 13;   // characters of a text member name
constexpr int kMltTextSlots = 5;              // text members used per language

// One text member of a language.
struct MltLngFileRow {
  std::uint16_t size;     // bytes loaded; 0 ends the slot list
  std::int16_t first_id;  // first text number in the member
  std::int16_t last_id;   // last text number in the member (included)
  char name[kMltFileNameMax + 1];
};

// One language, zeroed before its lines are read (fields a line does not
// give keep 0).
struct MltLngRow {
  std::int32_t param_no;      // CNC parameter choosing it; -1: default row by parameter
  std::int16_t line1_word;    // read from line 1, not used
  std::int16_t select_value;  // value selecting it; -1: default row by PMC byte
  std::int16_t file_count;    // text members (at most kMltTextSlots are loaded)
  std::uint16_t line2_word;   // read from line 2, not used
  std::int32_t line1_long;    // read from line 1, not used
  MltLngFileRow* files;       // file_count rows
  std::int16_t index_count;   // 16-bit entries of the index member
  char name[kMltLangNameMax + 1];
  char code[kMltLangCodeMax + 1];  // what language-specific member names carry
  char index_name[kMltIndexNameMax + 1];
  char charset;  // character-set letter: C, F, R, T or E
};

// Selection sources.
constexpr std::int16_t kMltSelectByParam = 0;
constexpr std::int16_t kMltSelectByPmc = 1;

struct MltLngMgHdr {
  std::int16_t lang_count;  // rows (a negative count in the member reads as 0)
  std::int16_t pmc_type;    // PMC type of the selection byte (unit in the thousands)
  std::int32_t pmc_address;
  MltLngRow* rows;
  std::int16_t select_source;  // 0 by parameter, 1 by PMC byte, other: no language
};

// ---- exported state --------------------------------------------------------------

// 1 when "MLTLNGMG.TXT" was read, 0 when it is absent.
extern "C" QV_EXPORT std::uint8_t MltLangFlag;
// Row of the current language, -1 before any language is loaded.
extern "C" QV_EXPORT std::int16_t NowIdx;
// Character-set code of the current language: 1 C, 2 F, 3 R, 4 T, 5 E, 0
// any other letter or no language loaded.
extern "C" QV_EXPORT std::uint8_t ChCode;
// The codes ChCode takes, by the character set's letter in the language rows.
constexpr std::uint8_t kChCodeJapanese = 0;           // no letter of the others
constexpr std::uint8_t kChCodeSimplifiedChinese = 1;  // C
constexpr std::uint8_t kChCodeKavro = 2;              // F, the controller's own set
constexpr std::uint8_t kChCodeRussian = 3;            // R
constexpr std::uint8_t kChCodeTurkish = 4;            // T
constexpr std::uint8_t kChCodeCentralEurope = 5;      // E
// The management member as read; null before ReadMltLngMg succeeds.
extern "C" QV_EXPORT MltLngMgHdr* pMltLngMg;

// ---- reading and switching -------------------------------------------------------

// Reads "MLTLNGMG.TXT" from the screen-data container: 0; 2 absent; 3 a line
// missing or malformed (a language line without its quoted name); another
// archive code when the container cannot be opened. On failure nothing is
// kept.
int ReadMltLngMg();
void set_mlt_lang_flag(int flag);

// Choose a language by the configured source and load it: -1 loading failed
// (the old language is already freed, NowIdx unchanged: texts are not found
// until a later switch succeeds); 0 the language is already current, or
// first load; 1 the language changed.
int mlt_lang_switch_param();
int mlt_lang_switch_pmc();
// The language each source chooses.
int mlt_lang_index_by_param();
int mlt_lang_index_by_pmc();
// First row marked default for the selection source (parameter -1 for source
// 0, selection value -1 for source 1); 0 when none.
int mlt_default_lang_index();
// The current language: NowIdx, or the default language while NowIdx is -1.
int mlt_current_lang_index();
// The language row of per-language item texts: 0 without multi-language
// texts (MltLangFlag not 1), else mlt_current_lang_index().
int mlt_item_lang_index();

// Load or release the index table and the text members of a language: 0; 2
// a member absent; 3 a member shorter than announced, or no such language;
// another archive code. A failed load keeps nothing of its own. The index
// load also sets ChCode and the text mode of the language's character set.
int mlt_index_load(int lang);
int mlt_texts_load(int lang);
void mlt_index_free();
void mlt_texts_free();

// ---- texts -----------------------------------------------------------------------

// One line of a text: position, colour digit (255 = none) and the text,
// inside the loaded member data and terminated by a zero byte.
struct MltTextLine {
  std::int16_t x;
  std::int16_t y;
  std::uint8_t colour;
  const char* text;
};
// Lines mlt_text_lookup may write: out must hold this many (the largest
// character-row count of a screen).
constexpr int kMltTextLinesMax = 48;

// Offset of text number n's entry (the low 16 bits of n count): bit 15 set
// gives entry 0; 0xFFFF when no index is loaded or n has no entry.
std::uint16_t mlt_text_index(int n);
// Data of the first loaded text member whose range holds n, or null.
const std::uint8_t* mlt_text_slot(int n);
// Expands the entry at offset of text n into out; the number of lines. When
// the entry is not there (no member, offset 0xFFFF, outside the member,
// a line without its end, no line or more lines than the screen has rows)
// out[0] becomes the one empty line {0, 0, colour unchanged, ""} and the
// result is 1.
int mlt_text_lookup(int n, std::uint16_t offset, MltTextLine* out);

// ---- accessors -------------------------------------------------------------------
// A language or text member outside the table gives 0, or an empty text.

int mlt_charset_code(int lang);
// The name of the current character set (ChCode), as the exported texts and
// traces print it: "Japanese" for code 0 and any code without a name.
const char* mlt_charset_name();
// Copies the language code (kMltLangCodeMax + 1 bytes).
void mlt_get_lang_code(int lang, char* out);
int mlt_get_select_source();
int mlt_lang_count();
int mlt_pmc_type();
std::int32_t mlt_pmc_address();
std::int32_t mlt_param_no(int lang);
int mlt_select_value(int lang);
int mlt_file_count(int lang);
int mlt_index_count(int lang);
// Copies the index member name (kMltIndexNameMax + 1 bytes).
void mlt_index_name_get(int lang, char* out);
// Copies a text member name (kMltFileNameMax + 1 bytes).
void mlt_file_name_get(int lang, int file, char* out);
unsigned mlt_file_size(int lang, int file);
int mlt_file_first_id(int lang, int file);
int mlt_file_last_id(int lang, int file);

// Releases everything this module holds and returns to the power-on state
// (no member read, no language, ChCode 0).
void mlt_lang_reset();

#endif
