// Lanes of the vector kernels: W doubles per register (W = 2: 128-bit
// registers, W = 4: 256-bit registers), the operations the kernels need on
// them, and W complex values held split (their real parts in one register,
// their imaginary parts in another).
//
// Like every header of the vector engine (fft/README.md), included only by
// the kernel units: everything here has internal linkage, so code compiled
// for a wider instruction set can never be chosen by the linker for another
// unit.
#pragma once

#include <cstdint>

#if defined(__AVX__)
#include <immintrin.h>
#endif

#include "wavelet_smooth_jni/types.h"

// The building blocks of the engine are small and called with constant
// arguments; inlined, their values stay in registers (the compiler's own
// estimate would keep some of them out of line and pass the values through
// memory).
#define WSJ_VECTOR_INLINE inline __attribute__((always_inline))

namespace wsj {
namespace {

typedef double f64x2 __attribute__((vector_size(16)));
typedef int64_t i64x2 __attribute__((vector_size(16)));
typedef double f64x4 __attribute__((vector_size(32)));
typedef int64_t i64x4 __attribute__((vector_size(32)));

template <int W>
struct Registers;
template <>
struct Registers<2> {
  using V = f64x2;
  using Bits = i64x2;
};
template <>
struct Registers<4> {
  using V = f64x4;
  using Bits = i64x4;
};

// The lane operations.  One template (no member is compiled before it is
// used), so a unit built without AVX never sees 256-bit code.
template <int W>
struct Lanes {
  using V = typename Registers<W>::V;
  using Bits = typename Registers<W>::Bits;

  static V load(const real_T *p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static void store(real_T *p, V v) { __builtin_memcpy(p, &v, sizeof v); }
  static V splat(real_T x) {
    if constexpr (W == 2) {
      return V{x, x};
    } else {
      return V{x, x, x, x};
    }
  }
  // Lane 0 from a, the others from b.
  static V first_from(V a, V b) {
    if constexpr (W == 2) {
      return __builtin_shufflevector(a, b, 0, 3);
    } else {
      return __builtin_shufflevector(a, b, 0, 5, 6, 7);
    }
  }
  // W interleaved complex values x[0..W-1] as real and imaginary parts, and
  // back.  With four lanes the values move as 128-bit halves (one complex
  // value each), joined or split without a lane-crossing permute, then
  // unpack within halves: processors that run 256-bit operations as two
  // 128-bit halves take several micro-operations for such a permute and
  // none more for two half-width loads or stores.
  static void deinterleave(const creal_T *x, V &re, V &im) {
    if constexpr (W == 2) {
      V a;
      V b;
      __builtin_memcpy(&a, x, sizeof a);
      __builtin_memcpy(&b, x + 1, sizeof b);
      re = __builtin_shufflevector(a, b, 0, 2);
      im = __builtin_shufflevector(a, b, 1, 3);
    } else {
      const V even = join(load_half(x), load_half(x + 2));  // x0, x2
      const V odd = join(load_half(x + 1), load_half(x + 3));  // x1, x3
      re = __builtin_shufflevector(even, odd, 0, 4, 2, 6);
      im = __builtin_shufflevector(even, odd, 1, 5, 3, 7);
    }
  }
  static void interleave(V re, V im, creal_T *out) {
    if constexpr (W == 2) {
      const V a = __builtin_shufflevector(re, im, 0, 2);
      const V b = __builtin_shufflevector(re, im, 1, 3);
      __builtin_memcpy(out, &a, sizeof a);
      __builtin_memcpy(out + 1, &b, sizeof b);
    } else {
      const V even = __builtin_shufflevector(re, im, 0, 4, 2, 6);  // x0, x2
      const V odd = __builtin_shufflevector(re, im, 1, 5, 3, 7);   // x1, x3
      store_half(out, low_half(even));
      store_half(out + 1, low_half(odd));
      store_half(out + 2, high_half(even));
      store_half(out + 3, high_half(odd));
    }
  }
  // The transpose of W registers a, b, (c, d) stored lane by lane: lane l's
  // values (a[l], b[l], ..) at out + at[l].
  WSJ_VECTOR_INLINE static void store_transposed(V a, V b, real_T *out, const int32_T *at) {
    static_assert(W == 2, "two lanes");
    store(out + at[0], __builtin_shufflevector(a, b, 0, 2));
    store(out + at[1], __builtin_shufflevector(a, b, 1, 3));
  }
  WSJ_VECTOR_INLINE static void store_transposed(V a, V b, V c, V d, real_T *out, const int32_T *at) {
    static_assert(W == 4, "four lanes");
    // Lane l's four values as two halves: (a[l], b[l]) and (c[l], d[l]).
    const V ab_even = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    const V ab_odd = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    const V cd_even = __builtin_shufflevector(c, d, 0, 4, 2, 6);
    const V cd_odd = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    store_half(out + at[0], low_half(ab_even));
    store_half(out + at[0] + 2, low_half(cd_even));
    store_half(out + at[1], low_half(ab_odd));
    store_half(out + at[1] + 2, low_half(cd_odd));
    store_half(out + at[2], high_half(ab_even));
    store_half(out + at[2] + 2, high_half(cd_even));
    store_half(out + at[3], high_half(ab_odd));
    store_half(out + at[3] + 2, high_half(cd_odd));
  }

  // The 128-bit halves of a four-lane register (two doubles, or one complex
  // value), loaded, stored, taken apart and joined.
  using Half = f64x2;
  static Half load_half(const void *p) {
    Half h;
    __builtin_memcpy(&h, p, sizeof h);
    return h;
  }
  static void store_half(void *p, Half h) { __builtin_memcpy(p, &h, sizeof h); }
  // (The upper half by the extract instruction itself: left to a plain
  // shuffle, the compiler may pick a full permute, which costs as much as
  // the one avoided.)
  static Half low_half(V v) { return __builtin_shufflevector(v, v, 0, 1); }
  static Half high_half(V v) {
#if defined(__AVX__)
    return _mm256_extractf128_pd(v, 1);
#else
    return __builtin_shufflevector(v, v, 2, 3);
#endif
  }
  static V join(Half low, Half high) {
#if defined(__AVX__)
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
#else
    return __builtin_shufflevector(low, high, 0, 1, 2, 3);
#endif
  }
};

// W complex values: real parts and imaginary parts.
template <int W>
struct Split {
  typename Lanes<W>::V re;
  typename Lanes<W>::V im;
};

template <int W>
WSJ_VECTOR_INLINE Split<W> load_split(const real_T *p) {
  return {Lanes<W>::load(p), Lanes<W>::load(p + 4)};
}
template <int W>
WSJ_VECTOR_INLINE void store_split(real_T *p, const Split<W> &z) {
  Lanes<W>::store(p, z.re);
  Lanes<W>::store(p + 4, z.im);
}
template <int W>
WSJ_VECTOR_INLINE Split<W> zero_split() {
  return {typename Lanes<W>::V{}, typename Lanes<W>::V{}};
}

}  // namespace
}  // namespace wsj
