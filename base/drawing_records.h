// drawing_records.h - the argument records of the drawing elements of screen
// and part members: one CrtCrdRow per record, read in the form its element
// kind gives it.
#ifndef QV_BASE_DRAWING_RECORDS_H
#define QV_BASE_DRAWING_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "base/graphics.h"
#include "base/text_output.h"

// 16-bit words of a drawing record.
constexpr int kCrtCrdWords = 14;
// Points a polyline record holds in its row (a rectangle: four corners and
// the first again). Longer polylines continue past the row in the caller's
// own block.
constexpr int kCrtPolyPoints = 5;
// Bytes of an image name with its terminator.
constexpr int kCrtImageNameSize = 24;

// Polyline: point count, then the points. Lines keep their colour value and
// filled rectangles their full-area flag behind the five points.
struct CrtPolyForm {
  std::int16_t count;
  GrPoint points[kCrtPolyPoints];
  std::int16_t color;
  std::uint8_t full_area;
  std::uint8_t spare;
  std::int16_t spare2;
};

// Circle (radius in rx) and ellipse.
struct CrtCircleForm {
  std::int16_t cx;
  std::int16_t cy;
  std::int16_t rx;
  std::int16_t ry;
};

// Arc and pie, circular (ry spare) or elliptic; angles in tenths of a degree.
struct CrtArcForm {
  std::int16_t cx;
  std::int16_t cy;
  GrPoint start;
  GrPoint end;
  std::int16_t rx;
  std::int16_t ry;
  std::int16_t angle0;
  std::int16_t angle1;
};

// Flood fill: seed, fill colour (a palette index, or a colour number of the
// colour-set form) and the border colour.
struct CrtPaintForm {
  std::int16_t x;
  std::int16_t y;
  std::int16_t fill_color;
  std::int16_t border_color;
};

// Multi-language text: the text of a number, laid out in a box by the text
// passes of the part redraw.
struct CrtMltTextForm {
  std::int16_t kind;
  std::int16_t word2;
  std::uint16_t number;
  std::int16_t color;  // colour numbers in the colour-set form
  std::int16_t back_color;
  std::int16_t align;  // 1 centre, 2 right, other left
  std::int16_t box_width;
  std::int16_t box_height;
  std::int16_t box_x;
  std::int16_t box_y;
  std::int16_t background;  // nonzero: the box is erased in the back colour
};

// Image member drawn at x, y.
struct CrtImageForm {
  std::int16_t x;
  std::int16_t y;
  char name[kCrtImageNameSize];
};

// Colours of a data field of the current field context.
struct CrtFieldColorForm {
  std::int16_t color;
  std::int16_t back_color;
  std::int32_t field;
  std::uint8_t color_set;  // 1: both colours are colour numbers
};

// Filled triangle: one word, then the three corners.
struct CrtTriangleForm {
  std::int16_t word;
  GrPoint points[3];
};

// One drawing record, zeroed before use.
union CrtCrdRow {
  std::int16_t word[kCrtCrdWords];
  CrtPolyForm poly;
  CrtCircleForm circle;
  CrtArcForm arc;
  CrtPaintForm paint;
  TextItem text;
  CrtMltTextForm mlt;
  CrtImageForm image;
  CrtFieldColorForm field_color;
  CrtTriangleForm triangle;
};
static_assert(sizeof(CrtPolyForm) == kCrtCrdWords * 2);
static_assert(sizeof(CrtImageForm) == kCrtCrdWords * 2);
static_assert(offsetof(CrtPolyForm, color) == 22);  // word 12
static_assert(offsetof(CrtArcForm, angle0) == 16);  // word 9

#endif
