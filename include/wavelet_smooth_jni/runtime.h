/*
 * Run-time support: non-finite constants and tests, library lifecycle,
 * dynamic arrays and scalar helpers.
 *
 * Thread safety: the tests, getters, scalar helpers and dynamic-array
 * operations are re-entrant (the latter on different arrays).
 * rt_InitInfAndNaN and raman_denoise_initialize store the six constants
 * again (the same values): if called at all, call them before other threads
 * use the library.
 */
#ifndef WAVELET_SMOOTH_JNI_RUNTIME_H
#define WAVELET_SMOOTH_JNI_RUNTIME_H

#include "pipeline.h" /* raman_denoise_initialize, raman_denoise_terminate */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Non-finite values --------------------------------------------------
 * The six constants hold their IEEE bit patterns from the moment the library
 * is loaded; rt_InitInfAndNaN stores the same values again.
 *   rtInf 0x7FF0000000000000, rtMinusInf 0xFFF0000000000000,
 *   rtNaN 0xFFF8000000000000 (quiet NaN, sign bit set),
 *   rtInfF 0x7F800000, rtMinusInfF 0xFF800000, rtNaNF 0xFFC00000. */
extern WSJ_API real_T rtInf;
extern WSJ_API real_T rtMinusInf;
extern WSJ_API real_T rtNaN;
extern WSJ_API float rtInfF;
extern WSJ_API float rtMinusInfF;
extern WSJ_API float rtNaNF;

WSJ_API void rt_InitInfAndNaN(size_t realSize);
WSJ_API real_T rtGetInf(void);
WSJ_API real_T rtGetMinusInf(void);
WSJ_API real_T rtGetNaN(void);
WSJ_API float rtGetInfF(void);
WSJ_API float rtGetMinusInfF(void);
WSJ_API float rtGetNaNF(void);
WSJ_API bool rtIsInf(real_T value);
WSJ_API bool rtIsInfF(float value);
WSJ_API bool rtIsNaN(real_T value);
WSJ_API bool rtIsNaNF(float value);

/* ---- Dynamic arrays -----------------------------------------------------
 * emxInit_*: a new empty array with numDimensions sizes, all 0.
 * emxEnsureCapacity_*: after the caller has written new sizes, makes room for
 *   their product, counted exactly (a size of 0 or below makes it 0 elements),
 *   keeping the first oldNumel elements (at most the elements the block
 *   holds; none if oldNumel < 1).  Every element after the kept ones, up to
 *   the product, is zero, whether the block is reused or new.  Capacity
 *   grows from 16 by doubling (capped at 2147483647) and never shrinks.
 * emxFree_*: destroys the array and nulls the handle (a null handle value is
 *   accepted).  Never pass an array that wraps storage it does not own.
 * A request that cannot be honoured aborts the process (abort()) rather than
 * letting any routine write past a block or through a null pointer: memory
 * that cannot be obtained, and sizes whose product exceeds 2147483647
 * elements (more than a capacity can count, e.g. 3 x 1431655766). */
WSJ_API void emxInit_real_T(DynArray_real_T **pEmxArray, int32_T numDimensions);
WSJ_API void emxEnsureCapacity_real_T(DynArray_real_T *emxArray, int32_T oldNumel);
WSJ_API void emxFree_real_T(DynArray_real_T **pEmxArray);
WSJ_API void emxInit_creal_T(DynArray_creal_T **pEmxArray, int32_T numDimensions);
WSJ_API void emxInit_creal_T1(DynArray_creal_T **pEmxArray, int32_T numDimensions);
WSJ_API void emxEnsureCapacity_creal_T(DynArray_creal_T *emxArray, int32_T oldNumel);
WSJ_API void emxEnsureCapacity_creal_T1(DynArray_creal_T *emxArray, int32_T oldNumel);
WSJ_API void emxFree_creal_T(DynArray_creal_T **pEmxArray);
WSJ_API void emxInit_int32_T(DynArray_int32_T **pEmxArray, int32_T numDimensions);
WSJ_API void emxEnsureCapacity_int32_T(DynArray_int32_T *emxArray, int32_T oldNumel);
WSJ_API void emxFree_int32_T(DynArray_int32_T **pEmxArray);

/* ---- Scalar and element-wise helpers ------------------------------------ */
/* y[i] = |x[i]| for the 1501 samples. */
WSJ_API void b_abs(const real_T x[1501], real_T y[1501]);
/* Row vector of x_size[1] values (x_size[0] is ignored); y_size = {1, n}. */
WSJ_API void c_abs(const real_T x_data[], const int32_T x_size[2], real_T y_data[],
                   int32_T y_size[2]);
/* Natural logarithm ln x, correctly rounded (the library's own, the same
 * bits on every platform): ln(+-0) = -inf, ln(+inf) = +inf, ln 1 = +0, a
 * negative x gives a NaN, a NaN is returned as it is.  c_log replaces *x. */
WSJ_API real_T b_log(real_T x);
WSJ_API void c_log(real_T *x);
/* Square root (IEEE 754: correctly rounded); c_sqrt replaces *x. */
WSJ_API real_T b_sqrt(real_T x);
WSJ_API void c_sqrt(real_T *x);
/* log2 x from frexp: exact for powers of two, else ln(f) / RN(ln 2) + e
 * with x = f 2^e, f in [0.5, 1) (ln(2f) / RN(ln 2) for x in [1, 1.5)), each
 * operation rounded to nearest; infinities and NaNs are returned as they
 * are. */
WSJ_API real_T b_log2(real_T x);
/* x - 1501 * trunc(x / 1501). */
WSJ_API int32_T b_mod(int32_T x);
/* x - div_s32(x, y) * y in wrapping arithmetic; c_mod(x, 0) = x. */
WSJ_API int32_T c_mod(int32_T x, int32_T y);
/* Quotient truncated toward zero; a zero denominator gives INT32_MAX or
 * INT32_MIN by the sign of the numerator. */
WSJ_API int32_T div_s32(int32_T numerator, int32_T denominator);
/* u0^u1: NaN if either is a NaN; for an infinite u1, 1 when |u0| = 1, else
 * +inf or 0 by |u0| against 1 and the sign of u1; 1 for u1 = 0, u0 for
 * u1 = 1, 1/u0 for u1 = -1, u0 * u0 for u1 = 2, sqrt(u0) for u1 = 0.5 and
 * u0 >= 0, a NaN for u0 < 0 and a non-integer u1; any other pair gives
 * pow(u0, u1) of C correctly rounded (the library's own, the same bits on
 * every platform).  NaN results are rtNaN. */
WSJ_API real_T rt_powd_snf(real_T u0, real_T u1);

#ifdef __cplusplus
}
#endif

#endif
