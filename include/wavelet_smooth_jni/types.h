/*
 * Types of the building blocks of libwavelet_smooth_jni (blocks.h).
 *
 * Every sample, coefficient, threshold and weight is an IEEE double; sizes,
 * counts, ranks and positions are signed 32-bit integers.  Arrays whose length
 * is known only at run time travel as DynArray_* records (elements stored
 * column by column, element (i, j) at i + size[0] * j).
 */
#ifndef WAVELET_SMOOTH_JNI_TYPES_H
#define WAVELET_SMOOTH_JNI_TYPES_H

#include "api.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef double real_T;
typedef int32_t int32_T;

/* A complex double: real part, then imaginary part. */
typedef struct {
  real_T re;
  real_T im;
} creal_T;

/* Growable array records; the field order is part of the ABI.
 * data      first element (null until the first allocation)
 * size      numDims sizes, one per dimension
 * capacity  elements the block at data can hold
 * numDims   fixed at creation
 * ownsData  whether data is freed when the array replaces or destroys it */
typedef struct DynArray_real_T {
  real_T *data;
  int32_T *size;
  int32_T capacity;
  int32_T numDims;
  bool ownsData;
} DynArray_real_T;

typedef struct DynArray_creal_T {
  creal_T *data;
  int32_T *size;
  int32_T capacity;
  int32_T numDims;
  bool ownsData;
} DynArray_creal_T;

typedef struct DynArray_int32_T {
  int32_T *data;
  int32_T *size;
  int32_T capacity;
  int32_T numDims;
  bool ownsData;
} DynArray_int32_T;

#ifdef __cplusplus
}
#endif

#endif
