// mdi_keys.h - MDI keys, soft keys, the user screens registered with the CNC
// and the hand-over of the display to the CNC screens.
//
// Keys come from the platform as a raw stream; ZELE_getkey turns them into
// keys with a hold state, so that navigation keys repeat at a fixed pace while
// held and a key that stands for a touch keeps that touch pressed.
#ifndef QV_BASE_MDI_KEYS_H
#define QV_BASE_MDI_KEYS_H

#include <cstdint>

#include "base/env_settings.h"
#include "base/export.h"

// ---- key codes with a role of their own ----

constexpr std::int16_t kKeyDelete = 8;
constexpr std::int16_t kKeyEob = 10;
constexpr std::int16_t kKeyInput = 13;
constexpr std::int16_t kKeyRight = 136;
constexpr std::int16_t kKeyLeft = 137;
constexpr std::int16_t kKeyDown = 138;
constexpr std::int16_t kKeyUp = 139;
constexpr std::int16_t kKeyPageDown = 142;
constexpr std::int16_t kKeyPageUp = 143;
constexpr std::int16_t kKeyCan = 149;            // CAN: clears an input, closes the error box
constexpr std::int16_t kFunctionKeyFirst = 232;  // CNC function keys 232..239
constexpr std::int16_t kFunctionKeyLast = 239;
constexpr int kFunctionKeyCount = 8;
// True for the keys that a list takes: INPUT (choose), cursor down and up, page
// down and up.
constexpr bool is_list_key(int key) {
  return key == kKeyInput || key == kKeyDown || key == kKeyUp || key == kKeyPageDown ||
         key == kKeyPageUp;
}
// A screen exit code whose low byte lies in 232..253 hands the display over.
constexpr int kHandOverLast = 253;
// The path byte of a hand-over that acts as if the function key were pressed.
constexpr int kHandOverAsKeyPress = 255;

// ---- key poll state ----

// Hold state of the last key: 0 none, 5 new, 3 held, 7 held with a repeat
// due. Bit 2 (kKeyActNow) means the key is to act now.
constexpr std::int16_t kKeyNone = 0;
constexpr std::int16_t kKeyHeld = 3;
constexpr std::int16_t kKeyActNow = 4;
constexpr std::int16_t kKeyNew = 5;
constexpr std::int16_t kKeyRepeatDue = 7;
extern std::int16_t key_state;
// Bit 0 set by the key dispatch: while set, every further delivery of the held
// key empties the platform's MDI key buffer.
extern std::int16_t key_clrbuf_flag;
// Words shared with the touch poll and the key dispatch (0 none): a key that
// the key routing turned into a simulated touch; a key handed back to be taken
// once more; a key requested through the QV function "tsw_mdi"; that key after
// its first dispatch, offered once more to ZELE_getkey.
extern std::int16_t key_as_touch;
extern std::int16_t deferred_key;
extern std::int16_t tsw_mdi_key;
extern std::int16_t injected_key;

// ---- user screens and paths ----

// The user screens read from the environment settings: their count
// (user_scrn_count, env_settings.h) and their codes (count + 1 entries, the
// last one spare; null before the settings are read).
extern std::int32_t* user_scrn_codes;

// Number of CNC paths that answer a parameter read, counted at power-on.
extern std::int32_t cnc_path_count;

// ---- display owner ----

// Byte 0: 1 while the runtime owns display and keys, 0 while they are handed
// to the CNC; byte 1 is cleared at power-on.
extern "C" QV_EXPORT std::uint8_t dramQvStatus[4];
// 1 while a CNC screen is shown at the runtime's request.
extern "C" QV_EXPORT std::int32_t ncscrn;

// A pending request to show a CNC screen, 0 none: low byte the function key
// 232 to 239, high byte the path or 255. Screen data writes it as the word
// variable "ZELE_SOFT".
extern std::int16_t cncscrn_request;

// ---- keys ----

// The next key, 0 when none: a key kept from the previous call first, else
// injected when not 0, else a key from the platform. Updates key_state.
std::int16_t ZELE_getkey(std::int16_t injected);
// 1 when a key waits, else 0. With peek_only 0 a key used as a touch, or keys
// blocked by the switch walk (the MDI buffer is emptied then), count as none.
std::uint8_t ZELE_kbhit(std::uint8_t peek_only);
// The CNC function key 232..239 pressed, else 0 (also 0 while keys are
// blocked by the switch walk).
std::int16_t ZELE_readfkey();

// ---- user screens and soft keys ----

// One row of a soft-key map: a user-screen code (screen << 8 | group), the CNC
// function-key group whose menu gets the entry, and the soft-key number.
struct SoftKeyMapRow {
  std::int32_t code;
  std::int32_t group;
  std::int32_t softkey;
};
constexpr int kSoftKeyLabelWords = 12;
// The label of the soft key being set, one character code a word.
extern std::int32_t softkey_label[kSoftKeyLabelWords];
// The map row of a user-screen code for a unit type (the wide map when bit
// 0x10 is set); null when none.
const SoftKeyMapRow* softkey_map_find(std::int32_t code, std::uint16_t unit_type);
// Fills softkey_label from a label text: a text number of the multi-language
// texts when they are in use, else hexadecimal codes of four digits each
// followed by a blank.
void softkey_label_build(const char* text);
// Registers the soft-key label of every user screen (names: count rows of 64
// bytes, not read; labels: count rows of 64 bytes).
void ZELE_setuserskey(std::int32_t count, const std::int32_t* codes, const char* names,
                      const char* labels);
// Registers the user screens with the CNC on every path.
void ZELE_setuserscrn(std::int32_t count, std::int32_t* codes);

// ---- display hand-over ----

// Gives display and keys to the CNC (dramQvStatus 0); the platform's result.
int ZELE_mdi_enable2();
// Takes display and keys back from the CNC screens (after waiting while the
// automatic screen change is busy).
void ZELE_mdi_disable2();
// Shows the CNC screens until the operator selects a new screen.
void ZELE_cncscrn_wait();
// Shows the CNC screen of a code (path << 8 | function index) on path 1: 0
// shown, 1 time-out.
int ZELE_cncscrn_call(std::int32_t code);
// The hand-over of a screen exit code: function key 232..239 and a path, or
// 255 to press the function key on the CNC.
void ZELE_fkey_cncscrn(std::int16_t key, std::int16_t path);
// *out = cncscrn_request.
void get_cncscrn_request(std::int16_t* out);

// ---- graphics wrappers ----

// Opens graphics (f_crt_opengr; the large layout's video mode when the display
// layout option is set on a unit without bit 0); the platform's result.
int ZELE_opengr();
// Leaves graphics (f_crt_closegr); its result.
int ZELE_closegr();
// f_crt_setmode of mode, or of the large layout when the display layout option
// is set.
int ZELE_setmode(std::uint16_t mode);
int ZELE_remapallpalette(const std::uint32_t* palette);
// The CNC's current screen code.
std::int32_t ZELE_getcurscrn();
// Does nothing: the part redraw hands it the text-cell rectangle (rows of 16
// dots, columns of 8, counted from 1) of a part drawn in cell mode, where
// other parts get a clip rectangle.
void empty_hook4(int first_row, int first_column, int last_row, int last_column);

// No key kept, injected or deferred, no CNC screen asked for, the user screen
// codes freed.
void mdi_keys_reset();

#endif
