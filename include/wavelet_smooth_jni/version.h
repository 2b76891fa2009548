/*
 * Version of libwavelet_smooth_jni (MAJOR.MINOR.PATCH).
 *
 * The macros give the version of the headers a program is compiled with;
 * raman_denoise_version() gives the version of the library it runs with.
 * Releases of the same MAJOR keep every exported name, its signature and its
 * results: the shared object's name (SONAME libwavelet_smooth_jni.so.MAJOR)
 * changes with MAJOR only.  MINOR grows with new functions, PATCH with fixes.
 *
 * The three numbers below are the version's one home: the build reads them
 * from here.
 */
#ifndef WAVELET_SMOOTH_JNI_VERSION_H
#define WAVELET_SMOOTH_JNI_VERSION_H

#include "api.h"

#define RAMAN_DENOISE_VERSION_MAJOR 1
#define RAMAN_DENOISE_VERSION_MINOR 2
#define RAMAN_DENOISE_VERSION_PATCH 0

#define RAMAN_DENOISE_VERSION_TEXT_(x) #x
#define RAMAN_DENOISE_VERSION_TEXT(x) RAMAN_DENOISE_VERSION_TEXT_(x)
/* The version as a string literal, "MAJOR.MINOR.PATCH" (e.g. "1.2.0"). */
#define RAMAN_DENOISE_VERSION                           \
  RAMAN_DENOISE_VERSION_TEXT(RAMAN_DENOISE_VERSION_MAJOR) "." \
  RAMAN_DENOISE_VERSION_TEXT(RAMAN_DENOISE_VERSION_MINOR) "." \
  RAMAN_DENOISE_VERSION_TEXT(RAMAN_DENOISE_VERSION_PATCH)

#ifdef __cplusplus
extern "C" {
#endif

/* raman_denoise_version
 * Computes: the version of the library the program runs with,
 *   "MAJOR.MINOR.PATCH" (equal to RAMAN_DENOISE_VERSION of the headers it
 *   was built from).
 * Arguments: none.  Aliasing: none.
 * Memory: the text is static storage: never free or modify it.
 * Threads: re-entrant; needs no set-up.
 * Status codes: none (it returns the text). */
WSJ_API const char *raman_denoise_version(void);

#ifdef __cplusplus
}
#endif

#endif
