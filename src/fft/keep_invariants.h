// Whether call-invariant transform data (tables, vector layouts, chirps and
// their spectra, filter spectra) is kept between calls.
//
// The reference build (WSJ_UNCACHED) recomputes everything on every call
// and runs the scalar kernel only, as the yardstick for the benchmarks; the
// results are the same bits either way.
#pragma once

namespace wsj {

#ifdef WSJ_UNCACHED
inline constexpr bool kKeepInvariants = false;
#else
inline constexpr bool kKeepInvariants = true;
#endif

}  // namespace wsj
