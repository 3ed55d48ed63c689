/*
 * tovi.h - the controller platform library as the runtime sees it.
 *
 * Every function the runtime imports from the platform is declared here with C
 * linkage and the prefix f_. On this machine the functions are provided by the
 * simulated controller (libtovi.so); the runtime never includes anything else
 * of the platform.
 *
 * Conventions:
 *  - Results are platform codes: 0 success, other values the platform's errors.
 *  - Time is counted in ticks of 8 ms (125 a second); f_clock() is a 32-bit
 *    tick counter that wraps.
 *  - Standard functions (files, formatted output) act for the calling task:
 *    its error number and its standard streams live in its block of the
 *    runtime's exported table _env.
 */
#ifndef TOVI_H
#define TOVI_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TOVI_API __attribute__((visibility("default")))
#define TOVI_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define TOVI_API
#define TOVI_PRINTF(f, a)
#endif

/* ---- memory (the platform's heap) ---- */
TOVI_API void *f_malloc(size_t size);
TOVI_API void *f_calloc(size_t count, size_t size);
TOVI_API void *f_realloc(void *block, size_t size);
TOVI_API void f_free(void *block);
TOVI_API void *f_memcpy(void *dst, const void *src, size_t n);
TOVI_API void *f_memset(void *dst, int c, size_t n);

/* ---- files, console and formatted output ----
 * "CON" names the text console. The streams a task opens are placed in the
 * free stream slots of its _env block; the first three a task opens after its
 * set-up are its standard input, output and error. */
typedef struct TOVI_FILE TOVI_FILE;

TOVI_API TOVI_FILE *f_fopen(const char *name, const char *mode);
TOVI_API int f_fclose(TOVI_FILE *fp);
TOVI_API size_t f_fread(void *buf, size_t size, size_t count, TOVI_FILE *fp);
TOVI_API size_t f_fwrite(const void *buf, size_t size, size_t count, TOVI_FILE *fp);
TOVI_API char *f_fgets(char *buf, int n, TOVI_FILE *fp);
TOVI_API int f_fgetc(TOVI_FILE *fp);
TOVI_API int f_fputc(int c, TOVI_FILE *fp);
TOVI_API int f_fputs(const char *s, TOVI_FILE *fp);
TOVI_API int f_fflush(TOVI_FILE *fp);
TOVI_API int f_fseek(TOVI_FILE *fp, long offset, int whence);
TOVI_API long f_ftell(TOVI_FILE *fp);
TOVI_API int f_feof(TOVI_FILE *fp);
TOVI_API int f_fprintf(TOVI_FILE *fp, const char *fmt, ...) TOVI_PRINTF(2, 3);
TOVI_API int f_vfprintf(TOVI_FILE *fp, const char *fmt, va_list ap) TOVI_PRINTF(2, 0);
TOVI_API int f_printf(const char *fmt, ...) TOVI_PRINTF(1, 2);
TOVI_API int f_vprintf(const char *fmt, va_list ap) TOVI_PRINTF(1, 0);
TOVI_API int f_puts(const char *s);
TOVI_API int f_putchar(int c);
/* The calling task's standard streams (null while the slot is free). */
TOVI_API TOVI_FILE *f_stdin(void);
TOVI_API TOVI_FILE *f_stdout(void);
TOVI_API TOVI_FILE *f_stderr(void);
/* Nonzero once a read or write of the stream has failed. */
TOVI_API int f_ferror(TOVI_FILE *fp);

/* ---- drives A: and B: (memory cards) ----
 * Names: "A:\\DIR\\NAME.TXT" from the drive's root, "B:NAME.TXT" from the
 * drive's current directory, "NAME.TXT" on the current drive (both kept in
 * the task's _env block); '\\' and '/' both separate. A name that leaves its
 * drive is refused with the error number 13. */
TOVI_API int f_remove(const char *path);                       /* 0, or -1 */
TOVI_API int f_rename(const char *old_path, const char *new_path); /* 0, or -1 */
/* Mount answers: 0 mounted, 201 no card, 202 card battery low, 205 card not
 * supported, 206 or 208 slot used by other software, others: cannot mount. */
TOVI_API int16_t f_aux_file_mount(char drive);
TOVI_API int16_t f_aux_file_unmount(char drive);
/* Card of the last mounted drive (B: before any mount): 0 and *info with bit
 * 1 (value 2) set when write-protected; 201 without a card. */
TOVI_API int16_t f_aux_file_memcinfo(uint32_t *info);
/* Find record (48 bytes). */
#define TOVI_A_SUBDIR 0x10 /* attributes: directories too */
#define TOVI_A_ARCH 0x20
#pragma pack(push, 1)
typedef struct tovi_find {
  char reserved[21];
  int8_t attrib;    /* 21: TOVI_A_ARCH for a file, TOVI_A_SUBDIR for a directory */
  uint32_t wr_time; /* 22: hour << 11 | minute << 5 | second / 2 */
  uint32_t wr_date; /* 26: (year - 1980) << 9 | month << 5 | day */
  uint32_t size;    /* 30: bytes */
  char name[14];    /* 34: zero-terminated */
} tovi_find;
#pragma pack(pop)
/* The files whose names match the last component of path ('*' and '?'
 * wildcards, case ignored), in name order; directories only with
 * TOVI_A_SUBDIR in attributes; names longer than 12 characters are not
 * listed. 0 and the first match in *find, else the error number (2 no
 * match, 13 a refused name). _dos_findnext gives the next match of the
 * search that the record continues (0), or 2 at its end; the platform keeps
 * its position in bytes 0-20 of the record. */
TOVI_API int f__dos_findfirst(const char *path, unsigned attributes, tovi_find *find);
TOVI_API int f__dos_findnext(tovi_find *find);

/* ---- time, waits and semaphores ---- */
TOVI_API uint32_t f_clock(void);
/* The controller's wall clock: local time in seconds since 1970-01-01 00:00
 * (the clock has no time zone), stored through t unless it is null. */
typedef int64_t tovi_time_t;
TOVI_API tovi_time_t f_time(tovi_time_t *t);
/* Broken-down time, as the C library's struct tm. */
typedef struct tovi_tm {
  int tm_sec;   /* 0..59 */
  int tm_min;   /* 0..59 */
  int tm_hour;  /* 0..23 */
  int tm_mday;  /* 1..31 */
  int tm_mon;   /* 0..11 */
  int tm_year;  /* years since 1900 */
  int tm_wday;  /* 0..6, Sunday 0 */
  int tm_yday;  /* 0..365 */
  int tm_isdst; /* always 0 */
} tovi_tm;
/* *t broken down, in a record of the calling task that its next call
 * overwrites; null when t is null or its year does not fit an int. */
TOVI_API tovi_tm *f_localtime(const tovi_time_t *t);
/* Waits n ticks; 0 yields for one tick; a negative count waits for ever. */
TOVI_API int f_os_wait_tim(int32_t ticks);
/* Gives the processor to the other tasks (an idle task calls it for ever). */
TOVI_API void f_rettask(void);
/* Semaphores by number: make once with an initial count; wait with a time
 * limit in ticks (0 = no limit; result 0 taken, -1 time-out or unknown
 * semaphore); signal (0, or -1 for an unknown semaphore). */
TOVI_API int f_os_make_sem(int number, int count);
TOVI_API int f_os_wait_sem(int number, int32_t timeout);
TOVI_API int f_os_sign_sem(int number);

/* ---- F-ROM ---- */
/* Mapping of an F-ROM file: its first byte in memory and its size. */
typedef struct tovi_from_info {
  const void *data;
  uint32_t size;
} tovi_from_info;
/* 0 and info filled when the F-ROM holds the file; any other result means
 * the file cannot be used. The mapping stays valid for the life of the
 * application. */
TOVI_API int f_aux_from_rdqvdatainfo(const char *name, tovi_from_info *info);

/* ---- loading optional platform functions by name ----
 * The platform library is loaded by its file name, a function looked up, and
 * the library released; a function the platform does not offer is not found. */
#define TOVI_LIBRARY_NAME "libtovi.so"
TOVI_API void *f_os_loadlib(const char *file_name);
TOVI_API void *f_os_getproc(void *library, const char *function_name);
TOVI_API int f_os_freelib(void *library);

/* ---- optional functions, looked up by name ----
 * The runtime never calls these directly: it finds them with f_os_getproc
 * and falls back when one is missing. Declared here for their types. */
/* Changes the display size (1: VGA screens on an XGA unit); 0 done. */
TOVI_API int16_t f_crt_chgdspsize(int16_t size);
/* Memory status of the heap of f_malloc: kind 0 the bytes it holds, 1 its
 * size, 2 the bytes still free (each at most INT_MAX); another kind 0. */
TOVI_API int f_os_getmemstatus(int16_t kind);
/* Reads up to *count alarm messages of a type into 268-byte records
 * (*count returns the number read); 0 done. */
TOVI_API int16_t f_cnc_rdalmmsg3(int16_t type, int16_t *count, void *records);


/* =====================================================================
 * Display, text, screen control, keys, touch, PMC and CNC.
 * Results of these families are 16-bit codes (0 success) unless said.
 * ===================================================================== */

/* ---- graphics ----
 * Coordinates are view coordinates (physical = view + view origin) unless
 * said; the clip region is physical and inclusive. A figure call takes
 * control 2 to draw the border (current colour and line style) and 3 to fill
 * the interior and border (current colour and fill mask). End points and
 * corners are inclusive; corners may come in any order. */
typedef struct tovi_xycoord {
  int16_t xcoord;
  int16_t ycoord;
} tovi_xycoord;

/* Video configuration record (22 bytes). */
typedef struct tovi_videoconfig {
  int16_t numxpixels;    /* 0: width in pixels (0 on the text console) */
  int16_t numypixels;    /* 2: height */
  int16_t numtextcols;   /* 4 */
  int16_t numtextrows;   /* 6 */
  int16_t numcolors;     /* 8: 256 in mode 257 */
  int16_t bitsperpixel;  /* 10: 8 in mode 257, 0 on the console */
  int16_t numvideopages; /* 12: 4 in mode 257, 1 on the console */
  int16_t mode;          /* 14: current video mode */
  int16_t adapter;       /* 16 */
  int16_t monitor;       /* 18 */
  int16_t memory;        /* 20 */
} tovi_videoconfig;

#define TOVI_GBORDER 2
#define TOVI_GFILLINTERIOR 3
#define TOVI_GPSET 3 /* _putimage action: copy */
#define TOVI_NO_BACKGROUND 0x8000 /* back colour: leave the background */
#define TOVI_VIDEO_TEXT (-1)   /* video mode: the text console */
#define TOVI_VIDEO_GRAPHICS 257 /* video mode: 8-bit graphics, 4 pages */

TOVI_API int16_t f__setcolor(int16_t color);        /* low 8 bits; returns the previous */
TOVI_API tovi_xycoord f__moveto(int16_t x, int16_t y); /* returns the previous position */
TOVI_API int16_t f__lineto(int16_t x, int16_t y);   /* nonzero when anything was drawn */
TOVI_API int16_t f__rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
TOVI_API int16_t f__ellipse(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* Arc of the ellipse in the box (x1,y1)-(x2,y2), counter-clockwise on screen
 * from the ray centre->(x3,y3) to the ray centre->(x4,y4); equal rays draw the
 * whole figure. _pie adds the two radii. */
TOVI_API int16_t f__arc(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                        int16_t x4, int16_t y4);
TOVI_API int16_t f__pie(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                        int16_t x3, int16_t y3, int16_t x4, int16_t y4);
TOVI_API int16_t f__polygon(int16_t control, const tovi_xycoord *points, int16_t count);
/* Fills with the current colour and fill mask from (x,y) up to the boundary
 * colour; nonzero when anything was filled. */
TOVI_API int16_t f__floodfill(int16_t x, int16_t y, int16_t boundary);
TOVI_API void f__setlinestyle(uint16_t mask);       /* bit 15 is the first pixel of each call */
TOVI_API void f__setfillmask(const uint8_t *mask8); /* row y mod 8, bit 7 leftmost; null: solid */
TOVI_API void f__setcliprgn(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
TOVI_API tovi_xycoord f__setvieworg(int16_t x, int16_t y); /* returns the previous origin */
TOVI_API tovi_xycoord f__getviewcoord(int16_t x, int16_t y); /* physical -> view */
TOVI_API int16_t f__setactivepage(int16_t page);   /* previous page, -1 for a bad page */
TOVI_API int16_t f__setvisualpage(int16_t page);   /* previous page, -1 for a bad page */
/* Image blocks: {u16 width, u16 height, rows of even(width) bytes, each byte
 * pair swapped}; _imagesize gives the block size in bytes. */
TOVI_API int32_t f__imagesize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
TOVI_API void f__getimage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void *block);
TOVI_API void f__putimage(int16_t x, int16_t y, const void *block, int16_t action);
/* One-bit pattern block {u16 width, u16 height, rows of even(ceil(width/8))
 * bytes, pair swapped, bit 7 leftmost}: bit 0 draws color0, bit 1 color1. */
TOVI_API void f__putpattern(int16_t x, int16_t y, const void *block, int16_t action,
                            int16_t color0, int16_t color1);
TOVI_API int16_t f__grstatus(void);                 /* 0, or -1 when the last call failed */
TOVI_API int16_t f__setvideomode(int16_t mode);     /* nonzero done, 0 unknown mode */
TOVI_API tovi_videoconfig *f__getvideoconfig(tovi_videoconfig *config);
/* 256 words {R bits 0-7, G bits 8-15, B bits 16-23}, 6-bit channels; 0 done. */
TOVI_API int16_t f__remapallpalette(const uint32_t *palette256);
TOVI_API int16_t f__registerfonts(const char *pattern); /* count of fonts, <0 error */
TOVI_API int16_t f__setfont(const char *options);       /* 0 selected, -1 unknown */
TOVI_API void f__outgtext(const char *text);            /* at the position, along the text vector */
TOVI_API tovi_xycoord f__setgtextvector(int16_t x, int16_t y); /* returns the previous */

/* ---- positioned texts ----
 * x, y: view pixel of the top-left of the first character cell; colour low 8
 * bits, back colour TOVI_NO_BACKGROUND or low 8 bits; 0 drawn. */
TOVI_API int16_t f_gr_dispstr(const char *text, int16_t x, int16_t y, int16_t color, int16_t back);
TOVI_API int16_t f_gr_disp4str(const char *text, int16_t x, int16_t y, int16_t color, int16_t back);
TOVI_API int16_t f_gr_disp6str(const char *text, int16_t x, int16_t y, int16_t color, int16_t back);
TOVI_API int16_t f_gr_dispsstr(const char *text, int16_t x, int16_t y, int16_t color, int16_t back);
/* count 16-bit font codes in normal cells. */
TOVI_API int16_t f_gr_dispfstr(const uint16_t *codes, int16_t count, int16_t x, int16_t y,
                               int16_t color, int16_t back);
/* Copies the rectangle (x1,y1)-(x2,y2) of src_page into the active page at
 * (dst_x, dst_y). */
TOVI_API int16_t f_gr_bitblt2(int16_t src_page, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                              int16_t dst_x, int16_t dst_y);
/* Half-width character -> full-width Shift-JIS code (0x8140 when none). */
TOVI_API uint16_t f_hantozen(uint16_t c);

/* ---- screen control ---- */
typedef struct tovi_userskey {
  int32_t key;          /* soft-key number on the group's menu */
  int32_t minus_one;    /* always -1 */
  int32_t screen;       /* user-screen number */
  int32_t reserved;
  const int32_t *label; /* 12 character codes (<0x100 single byte, else a Shift-JIS pair) */
} tovi_userskey;

TOVI_API uint16_t f_crt_gettype(void);        /* unit type bits */
TOVI_API int16_t f_crt_opengr(void);          /* returns only while the user screens own the display */
TOVI_API int16_t f_crt_closegr(void);
TOVI_API int16_t f_crt_setmode(uint16_t mode); /* 0xF0xx character mode; 19 large layout */
TOVI_API int16_t f_crt_setswt(int16_t sw);    /* 64 display and keys to the CNC; 25 keys back; 0 */
TOVI_API int16_t f_crt_isnewscrn(void);       /* 1 once per new-screen report */
TOVI_API int16_t f_crt_cncscrn(int32_t code); /* shows a CNC screen; 0, 3 bad code */
TOVI_API int32_t f_crt_getcurscrn(void);      /* code of the screen selected now */
TOVI_API int16_t f_crt_readfkey(void);        /* function key 232..239 pressed, else 0 */
TOVI_API int16_t f_crt_setuserscrn(int16_t count, int32_t *codes);
TOVI_API int16_t f_crt_setuserskey(int16_t group, int16_t mode, const tovi_userskey *def);
TOVI_API uint16_t f_crt_pcinfo(void);
TOVI_API int16_t f_crt_scrchginf(void);       /* nonzero once when the CNC asks for its screen */
TOVI_API int16_t f_crt_setpalette(int16_t index, int16_t mode);

/* ---- MDI keys and touch panel ---- */
typedef struct tovi_tpl_report {
  int16_t state; /* nonzero while touched */
  int16_t x;     /* device coordinates */
  int16_t y;
} tovi_tpl_report;

TOVI_API int16_t f_kbhit(void);                /* 1 when a key waits for the user screens */
TOVI_API int16_t f_getch(void);                /* next key code, 0 when none (never blocks) */
TOVI_API int16_t f_aux_mdi_clrbuf(void);
TOVI_API int16_t f_aux_mdi_putc(int16_t c);    /* c | 0x4000: a CNC function key by its MDI character */
TOVI_API int16_t f_aux_mdi_altmatrix(int16_t a, int16_t key_bit, int16_t c);
TOVI_API int16_t f_aux_mdi_repeat(int16_t delay, int16_t interval);
TOVI_API int16_t f_aux_tpl_read(tovi_tpl_report *report); /* nonzero while touched; report may be null */
TOVI_API int16_t f_aux_tpl_invalskey(int16_t on);

/* ---- PMC ----
 * Transfer block: i16 address type (area code 0..13 = G F Y X A R T K C D M N
 * E Z), i16 data type (0 byte, 1 word, 2 long), u16 first and u16 last byte
 * address, then the data, little-endian. Codes: 0; 1 no PMC; 2 length; 3
 * address range; 4 data type or area; -1 busy. */
TOVI_API int16_t f_pmc_rdpmcrng(int16_t adr_type, int16_t data_type, uint16_t first, uint16_t last,
                                uint16_t length, void *block);
TOVI_API int16_t f_pmc_wrpmcrng(uint16_t length, const void *block);
TOVI_API int16_t f_pmc_select_pmc_unit(int32_t unit);
TOVI_API int16_t f_pmc_get_current_pmc_unit(int32_t *unit);
TOVI_API int16_t f_pmc_get_number_of_pmc(int32_t *count);
TOVI_API int16_t f_pmc_get_pmc_unit_types(int32_t types[4], int32_t *count);
/* Area list: i16 count, then rows {u8 area letter, u8 attribute, u16 first,
 * u16 last}; at most 64 rows. */
TOVI_API int16_t f_pmc_rdpmcinfo(int16_t adr_type, void *info);
TOVI_API int16_t f_pmc_getdtailerr(int16_t detail[2]);
/* PMC message of the message request bits of the A area (current unit), the
 * bits counted from A address.0: number >= 0 the message of that bit, number
 * < 0 the message of the first bit that is on. A message is given only while
 * its request bit is on. At most *length bytes of its text go into buffer (no
 * NUL added); *length becomes the bytes stored, 0 for no message. Codes: 0; 1
 * no PMC; 3 address outside the A area; 5 a null pointer. */
TOVI_API int16_t f_pmc_rdpcmsg(uint16_t address, int16_t number, char *buffer, uint16_t *length);

/* ---- CNC ----
 * Parameter, setting and diagnosis record: i16 number, i16 axis, then data of
 * length - 4 bytes (1 byte, i16, i32, or {i32 value, i32 decimals}). Codes:
 * 0; 2 length; 3 number; 4 axis or attribute; 5 data; 11 path; -1 busy. */
TOVI_API int16_t f_cnc_getpath(int16_t *path, int16_t *max_path);
TOVI_API int16_t f_cnc_setpath(int16_t path);
TOVI_API int16_t f_cnc_rdparam(int16_t number, int16_t axis, int16_t length, void *rec);
TOVI_API int16_t f_cnc_wrparam(int16_t length, const void *rec);
TOVI_API int16_t f_cnc_rdset(int16_t number, int16_t axis, int16_t length, void *rec);
TOVI_API int16_t f_cnc_wrset(int16_t length, const void *rec);
TOVI_API int16_t f_cnc_diagnoss(int16_t number, int16_t axis, int16_t length, void *rec);
/* Custom macro variables as doubles; vacant = all 64 bits set. */
TOVI_API int16_t f_cnc_rdmacror2(int32_t first, int32_t *count, double *values);
TOVI_API int16_t f_cnc_wrmacror2(int32_t first, int32_t *count, const double *values);
/* P-code variables: range record {i32 first, i32 last, 4 bytes, then items
 * {i32 value, i32 decimals}} of length bytes. */
TOVI_API int16_t f_cnc_rdpmacror(int32_t first, int32_t last, int16_t length, void *rec);
TOVI_API int16_t f_cnc_wrpmacro(int32_t number, int32_t value, int16_t decimals);
TOVI_API int16_t f_cnc_rdpmacror2(int32_t first, int32_t *count, int16_t type, double *values);
TOVI_API int16_t f_cnc_wrpmacror2(int32_t first, int32_t *count, int16_t type, const double *values);
/* System information (18 bytes): i16 additional info, i16 max axes, char
 * cnc_type[2], char mt_type[2], char series[4], char version[4], char axes[2]. */
TOVI_API int16_t f_cnc_sysinfo(void *rec);
TOVI_API int16_t f_cnc_sysinfo_ex(void *rec264);
TOVI_API int16_t f_cnc_statinfo(void *rec18);
/* Alarm status bits of the current path into *status (0: no alarm). */
TOVI_API int16_t f_cnc_alarm2(int32_t *status);
TOVI_API int16_t f_cnc_getdtailerr(int16_t detail[2]);
/* Running state of the current path (records in tovi_sim/cnc_state.h):
 * spindle speed, feed, sequence number {i16, i16, i32 value}; program numbers
 * {i16, i16, i32 running, i32 main}; modal G codes and commanded values of a
 * type and block (0 previous, 1 active, 2 next), *num records in/out. */
TOVI_API int16_t f_cnc_acts(void *rec);
TOVI_API int16_t f_cnc_actf(void *rec);
TOVI_API int16_t f_cnc_rdseqnum(void *rec);
TOVI_API int16_t f_cnc_rdprgnum(void *rec);
TOVI_API int16_t f_cnc_rdgcode(int16_t type, int16_t block, int16_t *num, void *rec);
TOVI_API int16_t f_cnc_rdcommand(int16_t type, int16_t block, int16_t *num, void *rec);

/* ---- CNC: tools, offsets, positions, servo and spindle data, programs,
 * alarms and messages ----
 * Records are the platform's (tovi_sim/cnc_data.h describes those of the
 * simulated controller); a read the simulation does not serve answers 1. */
TOVI_API int16_t f_cnc_rdspload(int16_t number, void *rec);
/* Figure setting (decimal places) of a kind: *count (i16) gets 32, first and
 * second 32 i16 each. */
TOVI_API int16_t f_cnc_getfigure(int16_t kind, void *count, void *first, void *second);
TOVI_API int16_t f_cnc_acts2(int16_t spindle, void *rec);
TOVI_API int16_t f_cnc_toolnum(int16_t a, int16_t b, void *rec);
TOVI_API int16_t f_cnc_t2info(int16_t a, int16_t b, void *rec);
TOVI_API int16_t f_cnc_t1info(int16_t a, int16_t b, void *rec);
TOVI_API int16_t f_cnc_rd2radius(int16_t a, int16_t b, void *rec);
TOVI_API int16_t f_cnc_rd1radius(int16_t a, int16_t b, void *rec);
TOVI_API int16_t f_cnc_rd2length(int16_t a, int16_t b, void *rec);
TOVI_API int16_t f_cnc_rd1length(int16_t a, int16_t b, void *rec);
TOVI_API int16_t f_cnc_rdcount(int16_t a, void *rec);
TOVI_API int16_t f_cnc_rdlife(int16_t a, void *rec);
TOVI_API int16_t f_cnc_rdntool(int16_t a, void *rec);
TOVI_API int16_t f_cnc_rdgrpid(int16_t a, void *rec);
TOVI_API int16_t f_cnc_rdngrp(void *rec);
TOVI_API int16_t f_cnc_wrtofs(int16_t number, int16_t type, int16_t length, int32_t value);
TOVI_API int16_t f_cnc_loadtorq(int16_t a, int16_t b, int16_t length, void *rec);
TOVI_API int16_t f_cnc_rdpitchr(int16_t first, int16_t last, int16_t length, void *rec);
TOVI_API int16_t f_cnc_rdzofs(int16_t a, int16_t b, int16_t length, void *rec);
TOVI_API int16_t f_cnc_rdtofs(int16_t a, int16_t b, int16_t length, void *rec);
TOVI_API int16_t f_cnc_adcnv(int16_t type, int16_t number, void *rec);
TOVI_API int16_t f_cnc_accdecdly(int16_t axis, int16_t length, void *rec);
TOVI_API int16_t f_cnc_srvdelay(int16_t axis, int16_t length, void *rec);
TOVI_API int16_t f_cnc_skip(int16_t axis, int16_t length, void *rec);
TOVI_API int16_t f_cnc_distance(int16_t axis, int16_t length, void *rec);
TOVI_API int16_t f_cnc_relative(int16_t axis, int16_t length, void *rec);
TOVI_API int16_t f_cnc_machine(int16_t axis, int16_t length, void *rec);
TOVI_API int16_t f_cnc_absolute(int16_t axis, int16_t length, void *rec);
/* Tool management records (220 bytes a tool) of tools first..: *count in
 * the records asked, out the records read; a write record {i16 item, 2
 * bytes, data at +4}; deletion of *count records from tool a. */
TOVI_API int16_t f_cnc_rdtool_f2(int16_t first, int16_t *count, void *records);
TOVI_API int16_t f_cnc_wrtool2(int16_t tool, const void *rec);
TOVI_API int16_t f_cnc_deltool(int16_t a, int16_t *count);
/* Program memory: {i16 registered, i16 free slots, i32 used, i32 free}. */
TOVI_API int16_t f_cnc_rdproginfo(int16_t type, int16_t length, void *rec);
/* CNC clock: {i16 kind (0 date, 1 time), 2 bytes, i16 three values}. */
TOVI_API int16_t f_cnc_settimer(void *rec);
/* Text of the program being executed: *length in the buffer size, out the
 * text length; *block_number the blocks read. */
TOVI_API int16_t f_cnc_rdexecprog(uint16_t *length, int16_t *block_number, char *text);
/* Operator messages of a type (-1 every type), into records of 262 bytes {i16
 * number (-1 none), i16 type, i16 length, 256 bytes of text}: as many as the
 * i16 count at the start of *count asks; records without a message get
 * number -1. */
TOVI_API int16_t f_cnc_rdopmsg3(int16_t type, void *count, void *rec);
/* Program store of the current path: select a program as the main program
 * (0; 5 no such program), delete one or all (0; 5 no such program). */
TOVI_API int16_t f_cnc_search(int32_t program);
TOVI_API int16_t f_cnc_delete(int32_t program);
TOVI_API int16_t f_cnc_delall(void);
/* Program numbers: {i16, i16, i32 program executed, i32 main program}. */
TOVI_API int16_t f_cnc_rdprgnum(void *rec12);
/* Sequence number: {i16, i16, i32 sequence number}. */
TOVI_API int16_t f_cnc_rdseqnum(void *rec8);
/* Information of parameters / settings from number on: {i16 first, i16
 * count, i16 next number, then count rows {i16 number, i16 attribute}}; the
 * attribute's low byte is the data type (0 bit, 1 byte, 2 word, 3 long, 4
 * real), bit 7 per axis, bit 12 a real value. 3 no such number. */
TOVI_API int16_t f_cnc_rdparainfo(int16_t number, int16_t count, void *rec);
TOVI_API int16_t f_cnc_rdsetinfo(int16_t number, int16_t count, void *rec);
/* Manual overlap amounts: axis -1 (all) and length 772 give 193 i32 values,
 * value unit x 96 + axis for axis 1..96 of unit 0 and 1 (value 0 unused); 2
 * a length below 772, 4 another axis. */
TOVI_API int16_t f_cnc_rdmovrlap(int16_t axis, int16_t length, void *rec);
/* Alarm messages, older form: up to *count 76-byte records {i32 number, i16
 * type, i16 axis, i16, i16 message length, 64 bytes of text}; *count returns
 * the number read; 0 done. */
TOVI_API int16_t f_cnc_rdalmmsg2(int16_t type, int16_t *count, void *records);
/* Program directory of the current path, in program-number order: up to *num
 * records of the programs numbered *top or more (rdprogdir2: 60-byte records
 * {i32 number, i32 length, 52 bytes of comment}) or of the programs from
 * position *top (1 the first; rdprogdir4: 88-byte records {i32 number, i32
 * length, 4 bytes, 76 bytes of comment}); *num returns the records read. 0
 * done; 3 nothing at or after *top; 2 *num below 1; 4 type other than 2. */
TOVI_API int16_t f_cnc_rdprogdir2(int16_t type, int32_t *top, int16_t *num, void *records);
TOVI_API int16_t f_cnc_rdprogdir4(int16_t type, int32_t *top, int16_t *num, void *records);

/* ---- low-level files and directories of drives A: and B: ----
 * Names as for f_remove. Descriptors are small numbers from 3; flags and
 * modes are those of the script constants (O_RDONLY 0, O_WRONLY 1, O_RDWR 2,
 * O_APPEND 8, O_CREAT 256, O_TRUNC 512, O_EXCL 1024; S_IWRITE 128, S_IREAD
 * 256). Failures give -1 (null for f_getcwd and f_tmpnam) and store the error
 * number in the calling task's _env block. */
TOVI_API int f_open(const char *path, int flags, int mode); /* descriptor, or -1 */
TOVI_API int f_creat(const char *path, int mode);          /* as f_open with O_WRONLY|O_CREAT|O_TRUNC */
TOVI_API int f_close(int fd);                               /* 0, or -1 */
TOVI_API int f_read(int fd, void *buf, unsigned count);     /* bytes read, or -1 */
TOVI_API int f_write(int fd, const void *buf, unsigned count); /* bytes written, or -1 */
TOVI_API long f_lseek(int fd, long offset, int origin);    /* new position, or -1 */
TOVI_API long f_tell(int fd);                               /* position, or -1 */
TOVI_API int f_mkdir(const char *path);                     /* 0, or -1 */
TOVI_API int f_rmdir(const char *path);                     /* 0, or -1 (not empty: 13) */
TOVI_API int f_chdir(const char *path);                     /* 0, or -1: the drive's current directory */
TOVI_API char *f_getcwd(char *buf, int size);               /* "A:\\DIR", or null when it does not fit */
TOVI_API int f__chdrive(int drive);                         /* 1 = A:, 2 = B:; 0, or -1 */
TOVI_API int f__getdrive(void);                             /* 1 = A:, 2 = B: */
/* Free space: clusters in all, clusters free, sectors a cluster, bytes a
 * sector. drive 0 = the current drive, 1 = A:, 2 = B:. 0, or the error number. */
typedef struct tovi_diskfree {
  uint32_t total_clusters;
  uint32_t avail_clusters;
  uint32_t sectors_per_cluster;
  uint32_t bytes_per_sector;
} tovi_diskfree;
TOVI_API unsigned f__dos_getdiskfree(unsigned drive, tovi_diskfree *df);
/* A name on the current drive that no file has ("TMP00001.$$$"), written to
 * buf (at least TOVI_L_TMPNAM bytes); null when none is left. */
#define TOVI_L_TMPNAM 16
TOVI_API char *f_tmpnam(char *buf);

/* ---- time and math of the C library ----
 * Texts and records are the calling task's, overwritten by its next call. */
TOVI_API double f_hypot(double x, double y);
TOVI_API tovi_time_t f_mktime(tovi_tm *tm);         /* -1 when it cannot be represented */
TOVI_API char *f_asctime(const tovi_tm *tm);        /* "Sun Sep 16 01:03:52 1973\n" */
TOVI_API char *f_ctime(const tovi_time_t *t);       /* f_asctime(f_localtime(t)); null as it */
TOVI_API tovi_tm *f_gmtime(const tovi_time_t *t);   /* the clock has no time zone: as f_localtime */
TOVI_API int f_rand(void);                          /* 0..32767 */
TOVI_API void f_srand(unsigned seed);

/* Math of the C library: the host's results. A domain error stores 33 and a
 * range error 34 as the calling task's error number; a call without an error
 * leaves the number as it was. */
TOVI_API double f_acos(double x);
TOVI_API double f_asin(double x);
TOVI_API double f_atan(double x);
TOVI_API double f_atan2(double y, double x);
TOVI_API double f_ceil(double x);
TOVI_API double f_cos(double x);
TOVI_API double f_cosh(double x);
TOVI_API double f_exp(double x);
TOVI_API double f_fabs(double x);
TOVI_API double f_floor(double x);
TOVI_API double f_fmod(double x, double y);
TOVI_API double f_frexp(double x, int *exponent);
TOVI_API double f_ldexp(double x, int exponent);
TOVI_API double f_log(double x);
TOVI_API double f_log10(double x);
TOVI_API double f_modf(double x, double *integral);
TOVI_API double f_pow(double x, double y);
TOVI_API double f_sin(double x);
TOVI_API double f_sinh(double x);
TOVI_API double f_sqrt(double x);
TOVI_API double f_tan(double x);
TOVI_API double f_tanh(double x);

/* ---- PMC keep relays: the K area of the current unit ----
 * Codes: 0; 1 no PMC; 3 outside the area; 5 null buffer with a length. */
TOVI_API int16_t f_pmc_rdkpm(uint32_t start, char *buffer, uint16_t length);
TOVI_API int16_t f_pmc_wrkpm(uint32_t start, const char *data, uint16_t length);
TOVI_API int16_t f_pmc_kpmsiz(uint32_t *size);

/* ---- CNC histories ----
 * Alarm history buffer: u16 first, u16 last, then 88-byte records {i16 x 11
 * (year, month, day, hour, minute, second, alarm type, alarm number, axis,
 * text length, path), 2 bytes, 64-byte text}. Operator-message history
 * buffer: u16 first, u16 last, then 272-byte records {i16 x 8 (year, month,
 * day, hour, minute, second, message number, text length), 256-byte text}.
 * Records are numbered from 1; a range past the last record is cut there.
 * Codes: 0; 2 length (buffer too small); 3 numbers; -1 busy. */
TOVI_API int16_t f_cnc_stopophis(void);
TOVI_API int16_t f_cnc_startophis(void);
TOVI_API int16_t f_cnc_rdophisno(uint16_t *count);
TOVI_API int16_t f_cnc_clearophis(int16_t kind);
TOVI_API int16_t f_cnc_rdalmhisno(uint16_t *count);
TOVI_API int16_t f_cnc_rdalmhisno3(uint16_t *count);
TOVI_API int16_t f_cnc_rdomhisno(uint16_t *count);
TOVI_API int16_t f_cnc_rdalmhistry4(uint16_t first, uint16_t last, uint16_t length, void *buffer);
TOVI_API int16_t f_cnc_rdomhistry2(uint16_t first, uint16_t last, uint16_t length, void *buffer);

/* ---- CNC identity, system lists, diagnosis and protection ----
 * Records as the script module reads them (little-endian). *count goes in as
 * the number of records the buffer holds and comes back as the number filled. */
TOVI_API int16_t f_cnc_rdcncid(uint32_t id[4]);
TOVI_API int16_t f_cnc_statinfo2(void *rec30);
TOVI_API int16_t f_cnc_rdsyssoft3(int16_t first, int16_t *count, int16_t *next, void *records12);
TOVI_API int16_t f_cnc_rddiaginfo(int16_t number, int16_t count, void *rec46);
TOVI_API int16_t f_cnc_rddiagnum(void *rec6);
TOVI_API int16_t f_cnc_rdsyshard(int16_t first, int16_t *count, void *records20);
TOVI_API int16_t f_cnc_rdalmmsg(int16_t type, int16_t *count, void *records44);
/* Protection: the level of an item (0..7 as set, -1 for an unknown item),
 * the operation level, the password entry (0, or 17 for a wrong password). */
TOVI_API int16_t f_cnc_rdprt_lvl(int16_t item, int16_t *read_level, int16_t *write_level);
TOVI_API int16_t f_cnc_wrprt_lvl(int16_t item, int16_t read_level, int16_t write_level);
TOVI_API int16_t f_cnc_rdprt_data(int16_t item, int16_t *data);
TOVI_API int16_t f_cnc_rdope_lvl(int16_t *level);
TOVI_API int16_t f_cnc_prot_pswinp(const char *password);
TOVI_API int16_t f_cnc_prot_pswcan(void);

/* ---- CNC parameter ranges, data area information, work coordinate shift ----
 * Packed parameter records {i16 number, u8 axis (255: one value for each of
 * 32 axes), i8 data type (0 bit, 1 byte, 2 word, 3 long, 4 real), data},
 * each 4 + D + D % 4 bytes long for D data bytes (elements of 1, 1, 2, 4
 * and 8 bytes; a real is {i32 mantissa, i32 decimals}). f_cnc_rdparar packs
 * the parameters first..last that exist in ascending order while whole
 * records fit the length: axis -1 or 0 gives per-axis parameters as 32-slot
 * records, axis n their value of axis n. f_cnc_wrparas writes the records of
 * the buffer up to the length or a parameter number 0 after the first
 * record, all or none. Work shift block {i16 0, i16 axis, i32 values}:
 * axis -1 every axis (32 slots), else one. Codes: 0; 2 length; 3 no such
 * number or none in the range; 4 axis or data type; 5 value or null record;
 * -1 busy. */
TOVI_API int16_t f_cnc_rdparar(int16_t first, int16_t axis, int16_t last, int16_t length, void *buffer);
TOVI_API int16_t f_cnc_wrparas(int16_t length, const void *buffer);
TOVI_API int16_t f_cnc_rdpitchinfo(int16_t *count);            /* pitch error numbers */
TOVI_API int16_t f_cnc_rdmacroinfo(int16_t info[2]);           /* variables 100..499, 500..999 */
TOVI_API int16_t f_cnc_rdparanum(uint16_t info[3]);            /* lowest, highest, count */
TOVI_API int16_t f_cnc_rdsetnum(uint16_t info[3]);             /* lowest, highest, count */
TOVI_API int16_t f_cnc_rdtofsinfo2(int16_t info[3]);           /* types, tool offsets, work offsets */
TOVI_API int16_t f_cnc_rdwkcdshft(int16_t axis, int16_t length, void *block);
TOVI_API int16_t f_cnc_wrwkcdshft(int16_t length, const void *block);

/* ---- CNC axes ----
 * f_cnc_rddynamic block: {i16 0, i16 axis, i16 alarm, 2 bytes, i32 running
 * program, main program, sequence number, feed, spindle speed, then the
 * absolute, machine, relative and distance positions: one i32 each, or 32
 * each for axis -1 (length 540; one axis 44)}. f_cnc_wrrelpos block {i16 0,
 * i16 axis, i32 values}: presets relative positions (axis -1: every axis).
 * f_cnc_exaxisname2: kind 0 axes, 1 spindles, names of 4 bytes from the
 * first (1..), *count in: slots of the buffer, out: names written.
 * f_cnc_rdaxisdata: class 1 (positions) with types 0 absolute, 1 machine, 2
 * relative, 3 distance; 16-byte entries {name[4], i32 value, i16 decimals,
 * i16 unit, i16 flags, 2 bytes}, type by type, axis by axis; *axis_count in:
 * axes the buffer holds, out: axes written. Five-axis manual data: i16 at 0,
 * 2, 4 and i32 at 8..24 and 32..52 (56 bytes); overlap block {i16 0, i16
 * axis, i32 values} (axis -1: 32 slots). Codes as above. */
TOVI_API int16_t f_cnc_rddynamic(int16_t axis, int16_t length, void *block);
TOVI_API int16_t f_cnc_wrrelpos(int16_t length, const void *block);
TOVI_API int16_t f_cnc_exaxisname2(int16_t kind, int16_t first, int16_t *count, char *names);
TOVI_API int16_t f_cnc_rdaxisdata(int16_t cls, const int16_t types[4], int16_t type_count,
                                  int16_t *axis_count, void *entries);
TOVI_API int16_t f_cnc_rd5axmandt(void *block56);
TOVI_API int16_t f_cnc_rd5axovrlap(int16_t axis, int16_t length, void *block);
TOVI_API int16_t f_cnc_clr5axpls(int16_t axis);

/* ---- NC program folders ----
 * Paths "//DRIVE/FOLDER/.../NAME"; a folder path ends with '/'; a path
 * without "//" is taken in the current folder. Lines are counted from 1.
 * Texts written back fit: folder texts 211 characters, program paths 242,
 * executing program 255. Listing request {char path[212], i16 first entry,
 * i16, i16}; *count in: entries asked (1..), out: entries written.
 * Sub-folder entries (40 bytes) {i16 0, 2 bytes, name[36]}; folder entries
 * (128 bytes): {i16 kind (1 program, 0 folder), i16 year, month, day, hour,
 * minute, second, 6 bytes, i32 size, i32 program number, name[36],
 * comment[52], char[12]}. Drive list {i16 count, 2 bytes, 16 x name[12]}.
 * Information {i32 used, total (in the unit: 0 pages of 256 bytes, 1 bytes,
 * 2 KiB, 3 MiB), i32 programs, i32 program capacity}. Executing program
 * record {name[36], i32 program number}. MDI pointer {i32 0, i32 MDI block,
 * i32 executing program number, i32 its line}. Download and verify take
 * texts "%\nO0012(COMMENT)\n...\n%": each program starts at a line
 * beginning with 'O' or '<'; upload gives a program in that form. Codes: 0;
 * 1 no transfer started, or one running; 2 length or count; 3 line or entry
 * past the end; 4 type; 5 no such program or folder, name taken, folder not
 * empty, data that differ or hold no program; -1 busy. */
TOVI_API int16_t f_cnc_pdf_slctmain(const char *path);
TOVI_API int16_t f_cnc_pdf_rdmain(char *path243);
TOVI_API int16_t f_cnc_rdpdf_line(const char *path, uint32_t line, char *text, uint32_t *lines,
                                  uint32_t *bytes);
TOVI_API int16_t f_cnc_wrpdf_line(const char *path, uint32_t line, const char *text, uint32_t bytes);
TOVI_API int16_t f_cnc_pdf_delline(const char *path, uint32_t line, uint32_t count);
TOVI_API int16_t f_cnc_pdf_rdactpt(char *path243, int32_t *line);
TOVI_API int16_t f_cnc_pdf_wractpt(const char *path, int16_t type, int32_t *line); /* 0 line, 1 step */
TOVI_API int16_t f_cnc_seqsrch(int32_t sequence);
TOVI_API int16_t f_cnc_rdpdf_curdir(int16_t type, char *path212);
TOVI_API int16_t f_cnc_wrpdf_curdir(int16_t type, const char *path);
TOVI_API int16_t f_cnc_pdf_add(const char *path);
TOVI_API int16_t f_cnc_pdf_del(const char *path);
TOVI_API int16_t f_cnc_pdf_rename(const char *path, const char *name);
TOVI_API int16_t f_cnc_vrfstart(void);
TOVI_API int16_t f_cnc_verify(const char *text, int32_t bytes);
TOVI_API int16_t f_cnc_vrfend(void);
TOVI_API int16_t f_cnc_dwnstart4(int16_t type, const char *folder);
TOVI_API int16_t f_cnc_download4(int32_t *bytes, const char *text);
TOVI_API int16_t f_cnc_dwnend4(void);
TOVI_API int16_t f_cnc_upstart4(int16_t type, const char *path);
TOVI_API int16_t f_cnc_upload4(int32_t *bytes, char *buffer);
TOVI_API int16_t f_cnc_upend4(void);
TOVI_API int16_t f_cnc_exeprgname2(char *path256);
TOVI_API int16_t f_cnc_exeprgname(void *rec40);
TOVI_API int16_t f_cnc_wrmdiprog(int16_t bytes, const char *text);
TOVI_API int16_t f_cnc_wrmdipntr(int32_t block);
TOVI_API int16_t f_cnc_rdmdipntr(int32_t rec[4]);
TOVI_API int16_t f_cnc_rdpdf_drive(void *list196);
TOVI_API int16_t f_cnc_rdpdf_inf(const char *drive, int16_t unit, void *information);
TOVI_API int16_t f_cnc_rdpdf_subdir(int16_t *count, void *request216, void *entries40);
TOVI_API int16_t f_cnc_rdpdf_alldir(int16_t *count, void *request220, void *entries128);
TOVI_API int16_t f_cnc_wrpdf_attr(const char *path, const int32_t attr[2]);
TOVI_API int16_t f_cnc_rdpdf_subdirn(const char *path, int16_t counts[2]); /* folders, programs */

/* ---- Tool management: registration, magazines, geometry ----
 * Tool records are the 220-byte records of f_cnc_rdtool_f2: registration
 * writes *count records from tool first, f_cnc_wrtool_f2 one record of a
 * tool. Magazine records {u16 magazine, u16 pot, u16 tool} (registration
 * and reading, which fills the tool), {u16 magazine, u16 pot} (deletion
 * empties the pot). Geometry records (5 bytes) of tools first..; extended
 * geometry size records (28 bytes) {i32 x 4, i8 x 3, name[9]} of numbers
 * first.. of kind 0; write mode 0 writes whole records, 1 the four values
 * only. *count in: the records offered or asked (1..), out: the records
 * handled (a run stops at the first record that fails). The free pot search
 * looks for `pots` empty pots in a row of a magazine from pot first and
 * gives the first of them in *pot (left as it was when none).
 * Codes: 0; 2 count; 3 tool, magazine, pot or number outside the CNC's;
 * 4 kind or mode; 5 null record, or no free pots; -1 busy. */
TOVI_API int16_t f_cnc_regtool_f2(int16_t first, int16_t *count, const void *records);
TOVI_API int16_t f_cnc_wrtool_f2(int16_t tool, const void *record);
TOVI_API int16_t f_cnc_regmagazine(int16_t *count, const void *records6);
TOVI_API int16_t f_cnc_delmagazine(int16_t *count, const void *records4);
TOVI_API int16_t f_cnc_rdmagazine(int16_t *count, void *records6);
TOVI_API int16_t f_cnc_wrmagazine(int16_t magazine, int16_t pot, int16_t tool);
TOVI_API int16_t f_cnc_wrtoolgeom_tlm(int16_t first, int16_t *count, const void *records5);
TOVI_API int16_t f_cnc_rdtoolgeom_tlm(int16_t first, int16_t *count, void *records5);
TOVI_API int16_t f_cnc_rdtlgeomsize_ext(int16_t kind, int16_t first, int16_t *count, void *records28);
TOVI_API int16_t f_cnc_wrtlgeomsize_ext(int16_t kind, int16_t first, int16_t mode, int16_t *count,
                                        const void *records28);
TOVI_API int16_t f_cnc_btlfpotsrh(int16_t magazine, int16_t first, int16_t pots, int16_t *pot);

/* ---- Tool life groups ----
 * Group range buffers {i16 first, 2 bytes, i16 last, 2 bytes, entries}
 * for groups first..last (1..groups); length at least 8 + entries. Entries:
 * rdusetlno {i32 number of the tool in use}, rdtoolrng {i32 tools, i32
 * life, i32 count}, wrcountr {i32, i32, i32 count}, wrgrpinfo {i32, i32
 * life, i32 count, i32 count type}, wrgrpinfo2 {i32 life}, wrgrpinfo3 {i32
 * count type (0 uses, 1 minutes)}. In-use record {i32 0, i32 next group,
 * i32 group in use, i32 group selected}; limit record {i16 0, i16 0, i16
 * most}. Tool data of a group's tool order: rd1tlifedat2 / wr1tlifedat2
 * {i16 group, 2 bytes, i32 order, i32 tool number, i32 length offset 1, i32
 * radius offset 1, i32 information 1}; rd2tlifedata / wr2tlifedata {i16
 * group, i16 order, i32 tool number, i32 length offset 2, i32 radius offset
 * 2, i32 information 2}. Deletion empties a group. Codes: 0; 2 length; 3
 * group or order outside the CNC's, first > last; 5 null record or a value
 * out of range; -1 busy. */
TOVI_API int16_t f_cnc_rdusegrpid(void *rec16);
TOVI_API int16_t f_cnc_rdmaxgrp(void *rec6);
TOVI_API int16_t f_cnc_rdmaxtool(void *rec6);
TOVI_API int16_t f_cnc_rdusetlno(int16_t first, int16_t last, int16_t length, void *buffer);
TOVI_API int16_t f_cnc_rdtoolrng(int16_t first, int16_t last, int16_t length, void *buffer);
TOVI_API int16_t f_cnc_wrcountr(int16_t length, const void *buffer);
TOVI_API int16_t f_cnc_rd1tlifedat2(int16_t group, int16_t order, void *rec24);
TOVI_API int16_t f_cnc_rd2tlifedata(int16_t group, int16_t order, void *rec20);
TOVI_API int16_t f_cnc_wr1tlifedat2(const void *rec24);
TOVI_API int16_t f_cnc_wr2tlifedata(const void *rec20);
TOVI_API int16_t f_cnc_wrgrpinfo(int16_t length, const void *buffer);
TOVI_API int16_t f_cnc_wrgrpinfo2(int16_t length, const void *buffer);
TOVI_API int16_t f_cnc_wrgrpinfo3(int16_t length, const void *buffer);
TOVI_API int16_t f_cnc_deltlifegrp(int16_t group);

/* ---- Data server files ----
 * Paths "/FOLDER/NAME" from the root, or relative to the current folder
 * ("" is the current folder itself; "." and ".." step as usual). Listing
 * request (272 bytes) {char pattern[256] ('*' and '?' wildcards, "" all),
 * i32 first entry (from 0), i32 kind (0 all, 1 files, 2 folders), i16 room
 * (entries), i16, i16}; head (276 bytes) {i16 1 when more entries follow,
 * 2 bytes, i32 entries matching, i32 entries delivered, 8 bytes, char
 * folder[256]}; entries (184 bytes) {i16 kind (0 file, 1 folder), i16
 * year, month, day, hour, minute, i32 size, i32 0, char name[36], char
 * comment[128]}, folders first, by name. f_cnc_rddsdir gives a folder's
 * absolute path (256 bytes) and its entry count. Device information (kind
 * 0): {i32 capacity, used, free (KiB), i32 files}. f_cnc_dscopyfile copies
 * file a to the path b. Codes: 0; 2 count; 4 kind; 5 no such file or
 * folder, name taken or not valid, folder not empty, null record; -1 busy. */
TOVI_API int16_t f_cnc_rddsfile(const char *path, const void *request272, void *head276,
                                void *entries184);
TOVI_API int16_t f_cnc_rddsdir(const char *path, int16_t *entries, char *folder256);
TOVI_API int16_t f_cnc_dschdir(const char *folder, const char *name, void *request272,
                               void *head276, void *entry184);
TOVI_API int16_t f_cnc_dsmkdir(const char *folder, const char *name);
TOVI_API int16_t f_cnc_dsrmdir(const char *folder, const char *name);
TOVI_API int16_t f_cnc_dsremove(const char *folder, const char *name);
TOVI_API int16_t f_cnc_rddsdevinfo(int16_t kind, int32_t information[4]);
TOVI_API int16_t f_cnc_dsrename(const char *folder, const char *from, const char *to);
TOVI_API int16_t f_cnc_dscopyfile(const char *from, const char *to);

/* ---- F-ROM files of the user area ----
 * One file is open at a time for reading. Directory entries are 32 bytes:
 * zero-terminated name (16 bytes), i32 size, i32 attribute, 8 bytes. With no
 * buffer *count comes back as the number of files. Codes: 0; -1 none open or
 * no such file; 2 count. */
TOVI_API int32_t f_aux_from_open(const char *name, const char *mode);
TOVI_API int32_t f_aux_from_close(void);
TOVI_API int32_t f_aux_from_select(const char *name);
TOVI_API int32_t f_aux_from_moveptr(int32_t offset, int32_t origin);
TOVI_API int32_t f_aux_from_read(char *buffer, int32_t n);   /* 0, or -1 at the end */
TOVI_API int32_t f_aux_from_getdir(void *entries, int32_t *count);
TOVI_API int32_t f_aux_from_getinfo(const char *name);      /* size, or -1 */
TOVI_API int32_t f_aux_from_getc(void);                     /* byte, or -1 at the end */
TOVI_API int32_t f_aux_from_gets(char *buffer, int32_t n);  /* 0, or -1 at the end */

/* ---- serial line (a loopback: bytes written come back to read, and the
 * host may feed more) ----
 * Channel 1 only; parameters: 11 words. Codes: 0; -1 closed or bad channel. */
TOVI_API int32_t f_rs_open(int32_t channel, const int32_t params[11], const char *mode);
TOVI_API int32_t f_rs_close(int32_t channel);
TOVI_API int32_t f_rs_putc(int32_t c, int32_t channel);      /* 1 sent, 0 buffer full */
TOVI_API int32_t f_rs_getc(int32_t channel);                 /* byte, or -1 none */
TOVI_API int32_t f_rs_write(const char *data, int32_t n, int32_t channel); /* bytes, or -1 */
TOVI_API int32_t f_rs_read(char *buffer, int32_t n, int32_t channel);      /* bytes, or -1 */
TOVI_API int32_t f_rs_buffer(int32_t channel, int32_t command); /* count or 0, or -1 */
TOVI_API int32_t f_rs_status(int32_t channel);               /* bits of the line */
TOVI_API int32_t f_rs_wait(int32_t channel, int32_t bits, int32_t size, uint32_t ticks);

#ifdef __cplusplus
}
#endif

#endif /* TOVI_H */
