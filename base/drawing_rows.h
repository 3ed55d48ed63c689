// drawing_rows.h - drawing records of the screen and symbol members: the
// argument row of each record and the display-list entries that call the
// graphic commands with it.
//
// The record readers (".crt", ".PRT", message boxes) allocate the rows and
// entries and hand the next free ones to a parser (loaders/drawing_records.h);
// the graphic commands that the entries name, and the running of a list,
// belong to the display lists of the parts (parts/display_list.h).
#ifndef QV_BASE_DRAWING_ROWS_H
#define QV_BASE_DRAWING_ROWS_H

#include <cstddef>
#include <cstdint>

#include "base/part_records.h"
#include "base/text_output.h"

constexpr int kColorSets = 7;

// The colours of one colour number, one per colour set 0 to 6.
struct ChgColorRow {
  std::uint16_t color[kColorSets];
};
static_assert(sizeof(ChgColorRow) == 14);

// A graphic command: called with the entry's argument (an element of the
// command's value table, a ChgColorRow, a colour byte or the argument row).
using GraphicHandler = int (*)(void* argument);

// One call of a display list.
struct DisplayListEntry {
  GraphicHandler handler;
  void* argument;
  // Attribute entries: the value at the argument when the entry was built; a
  // colour property of the part may replace it. 0 in drawing entries.
  std::int16_t color;
  std::uint8_t border;  // 1 or 2: attribute entry of a "BRD1" / "BRD2" record
  std::uint8_t spare;
  PartId part;  // the part the entry belongs to; class 0 none
};

// The drawing of one part state or of a screen's static elements.
struct DisplayList {
  DisplayListEntry* entries;
  std::int16_t count;
  PartId part;  // the member's part; zero for a screen's list
  std::uint8_t spare[2];
};

// Most entries one list can count (its count is 16 bits).
constexpr int kDisplayListMaxEntries = INT16_MAX;

// Bytes of a text slot of an "S" record: 128 characters and the terminator.
constexpr std::size_t kCrtTextSlotSize = 129;
// Bytes of the image name of an "I" record: 23 characters and the terminator.
constexpr std::size_t kCrtImageNameSize = 24;
// Points of a rectangle's polyline: the four corners and the first again.
constexpr int kCrtRectPoints = 5;

// Argument rows, one form per record family (words counted from 1 in the
// screen data's own layout).
struct CrtPolyline {  // L, N, Ld: 2 points; R, r, rd: 5 points
  std::int16_t count;
  std::int16_t xy[2 * kCrtRectPoints];
  std::int16_t color;      // L: the record's colour value
  std::uint8_t full_area;  // r: 1 when the rectangle covers the drawing area
  std::uint8_t spare;
  std::int16_t spare2;
};
struct CrtCircle {  // C, c, cd: centre and radius; C2, c2: centre, x and y radius
  std::int16_t x;
  std::int16_t y;
  std::int16_t radius;
  std::int16_t y_radius;
};
struct CrtArc {  // A, a, ad (y_radius spare); A2, a2 elliptic (radius is the x radius)
  std::int16_t x;
  std::int16_t y;
  std::int16_t start_x;
  std::int16_t start_y;
  std::int16_t end_x;
  std::int16_t end_y;
  std::int16_t radius;
  std::int16_t y_radius;
  std::int16_t start_angle;  // 0.1 degree
  std::int16_t end_angle;
};
struct CrtPaint {  // P: palette indexes; Pd: the fill is a colour number
  std::int16_t x;
  std::int16_t y;
  std::int16_t fill;
  std::int16_t border;
};
struct CrtMltText {  // Sl, Sm (Sm: colours are colour numbers)
  std::int16_t kind;
  std::int16_t second;
  std::int16_t number;  // text number of the multi-language texts
  std::int16_t color;
  std::int16_t back_color;
  std::int16_t more[5];
  std::int16_t end;  // Sl: 0
};
struct CrtImage {  // I
  std::int16_t x;
  std::int16_t y;
  char name[kCrtImageNameSize];
};
struct CrtFieldColor {  // Z (by_set 0), Zd (by_set 1: colour numbers)
  std::int16_t color;
  std::int16_t back_color;
  std::int32_t index;  // data field of the operated screen
  std::uint8_t by_set;
};

// The argument row of one drawing record (zeroed before use).
struct CrtCrdRow {
  union {
    std::int16_t words[14];
    CrtPolyline line;
    CrtCircle circle;
    CrtArc arc;
    CrtPaint paint;
    TextItem text;  // S, Sd (Sd: colours are colour numbers); text in a text slot
    CrtMltText mlt;
    CrtImage image;
    CrtFieldColor field_color;
  };
};

#endif
