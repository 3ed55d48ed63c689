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

/* ---- time, waits and semaphores ---- */
TOVI_API uint32_t f_clock(void);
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
TOVI_API int f_crt_chgdspsize(int16_t size);
/* Memory status of the given kind. */
TOVI_API int f_os_getmemstatus(int16_t kind);
/* Reads up to *count alarm messages of a type into 268-byte records
 * (*count returns the number read); 0 done. */
TOVI_API int f_cnc_rdalmmsg3(int16_t type, int16_t *count, void *records);

#ifdef __cplusplus
}
#endif

#endif /* TOVI_H */
