// images_internal.h - images of the screen data drawn on the screen.
#ifndef QV_PARTS_IMAGES_INTERNAL_H
#define QV_PARTS_IMAGES_INTERNAL_H

// Draws the image member (BMP, or JPEG by its extension) at x, y; the
// container is open on channel 0. 0 drawn, else the reader's code.
int draw_image(const char* name, int x, int y, int palette_base, int color_limit);

#endif
