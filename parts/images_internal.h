// images_internal.h - images of the screen data drawn on the screen: Windows
// bitmaps (1, 4 or 8 bits a pixel), bitmaps compressed by the screen-data
// tool, and JPEG files decoded by libjpeg onto the screen palette.
#ifndef QV_PARTS_IMAGES_INTERNAL_H
#define QV_PARTS_IMAGES_INTERNAL_H

#include <cstddef>
#include <cstdint>

// Results of draw_image.
constexpr int kImageDrawn = 0;
constexpr int kImageNoMemory = 0x8000;
constexpr int kImageJpegOpen = 0x8011;      // the JPEG member cannot be opened
constexpr int kImageNotBitmap = 0x8020;     // the file does not begin with "BM"
constexpr int kImageFileHeader = 0x8030;    // the 14-byte file header cannot be read
constexpr int kImageInfoHeader = 0x8031;    // the 40-byte information header cannot be read
constexpr int kImageColorTable = 0x8032;    // the colour table cannot be read
constexpr int kImagePixels = 0x8033;        // the pixel rows cannot be read
constexpr int kImageOs2Header = 0x8040;     // the 12-byte OS/2 information header
constexpr int kImageTooLarge = 0x8100;      // off the screen, empty, or no baseline JPEG frame
constexpr int kImageTooDeep = 0x8101;       // more than 8 bits a pixel
constexpr int kImageCompressed = 0x8102;    // a run-length compressed bitmap
constexpr int kImageNeeds8BitScreen = 0x8200;
constexpr int kImageJpegFailed = -1;

// Draws the image member at x, y with the screen palette: a JPEG when the
// text from the first "." of name begins ".JPG", ".Jpg" or ".jpg"; else the
// compressed-bitmap hook's image when the hook is installed (an image it
// cannot give stops the runtime); else a Windows bitmap. palette_base and
// color_limit place the colours of 1- and 4-bit bitmaps. The container is
// open on channel 0; each member is opened there by name, and the caller
// closes channel 0 afterwards. One of the results above, or a non-zero
// result of opening the member.
int draw_image(const char* name, int x, int y, int palette_base, int color_limit);

// The baseline frame header of the JPEG member name: 0 with its width and
// height when the image fits on the screen at x, y; -1 when it does not, or
// when the member cannot be read or walked up to such a header (channel 0
// closed then).
int jpeg_prescan(const char* name, int x, int y, int* width, int* height);

// Decodes the JPEG member name (channel 0 holds the container) onto the
// screen palette and puts it at x, y: 0 drawn, kImageJpegOpen, or -1 for any
// decoding failure (the image may then be partly drawn).
int jpeg_draw_image(int x, int y, const char* name);
// jpeg_draw_image, and an image put whole is kept by images_cache_keep.
int jpeg_draw_and_keep(int x, int y, const char* name);

// True when a width x height image at x, y is not empty, is no larger than
// the screen and lies within the screen's right and bottom edges.
bool image_fits_screen(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);
// Writes the image block header {u16 width, u16 height}.
void image_block_size(std::uint8_t* block, std::int32_t width, std::int32_t height);
// Copies n bytes (n even) with each 16-bit pair swapped: a row of an image block.
void image_copy_swapped(std::uint8_t* to, const std::uint8_t* from, std::size_t n);

// Forgets the 4-bit pixel map, which is otherwise built once with the
// palette base of the first 4-bit bitmap drawn, and frees the decoded JPEG
// members kept (images_cache_clear).
void images_reset();

// ---- decoded JPEG members kept on the controller heap, so that a screen
// drawn again puts its pictures without decoding them. draw_image keeps a
// member it decoded and put whole; at most kImagesCacheEntries entries of
// kImagesCacheBytes in all, the least recently drawn dropped first. ----
constexpr int kImagesCacheEntries = 8;
constexpr std::size_t kImagesCacheBytes = std::size_t{1} << 20;

// The image block {u16 width, u16 height, pixels} kept for the member bytes
// data[0..size) and the current screen palette, with the decoded width and
// height; null when none is (a changed palette drops every entry).
const std::uint8_t* images_cache_find(const std::uint8_t* data, std::int32_t size, int* width,
                                      int* height);
// Bytes to allocate behind an image block of block_bytes so that it can be
// kept with the member's size bytes: size, or 0 when it would not be kept.
std::size_t images_cache_room(std::size_t block_bytes, std::int32_t size);
// Keeps block (an f_malloc block of block_bytes plus images_cache_room
// bytes; the cache frees it) with a copy of data[0..size) behind the image.
void images_cache_keep(std::uint8_t* block, std::size_t block_bytes, const std::uint8_t* data,
                       std::int32_t size, int width, int height);
// Frees every kept entry.
void images_cache_clear();
// The entry being put on the screen (null: none), kept when a short heap
// takes the others back.
void images_cache_in_use(const std::uint8_t* block);
// The release hook of a short heap (alloc_release_hook_set, installed while
// anything is kept): frees every entry but the one in use; true when it freed
// anything.
bool images_cache_release();

// ---- RAM store: chains of 61440-byte blocks in 16 slots, the backing store
// of a decoder that keeps more than its memory limit ----
constexpr int kRamStoreSlots = 16;
constexpr std::int32_t kRamStoreBlockBytes = 61440;
constexpr int kRamStoreNotOpen = -1;
constexpr int kRamStoreNoMemory = -2;  // also: a seek beyond the stored blocks
constexpr int kRamStoreNoSlot = -3;    // none free, or a slot number outside 0..15

// A free slot with one zeroed block (0..15), kRamStoreNoSlot or kRamStoreNoMemory.
int ram_store_open();
// Appends n bytes at the slot's position: n, or kRamStoreNoMemory when a new
// block cannot be had (the bytes before it are stored).
std::int32_t ram_store_write(int slot, const void* bytes, std::int32_t n);
// Copies up to n bytes from the slot's position: the count copied.
std::int32_t ram_store_read(int slot, void* buffer, std::int32_t n);
// Moves the slot's position: 0, or kRamStoreNoMemory beyond the stored blocks.
int ram_store_seek(int slot, std::int32_t offset);
// Releases the slot's blocks: 0, or kRamStoreNotOpen.
int ram_store_close(int slot);

// No picture kept and no draw counted (images_cache.cpp).
void images_cache_reset();

// The colour map built again at the next picture (images_jpeg.cpp).
void images_jpeg_reset();

// Every slot of the RAM store closed, its blocks freed (images_ram_store.cpp).
void images_ram_store_reset();

#endif
