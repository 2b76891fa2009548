// A despiking choice of the calls and batches that take one (a
// raman_denoise_despike_mode, the narrowest band kept, a map's width),
// checked once for all of them.
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/despike.h"

namespace wsj::despike {

// A despiking choice whose arguments were checked.
struct DespikeChoice {
  int mode;                // a raman_denoise_despike_mode
  double narrowest_band;   // the band kept, 0: estimated from each spectrum
  std::int64_t map_width;  // RAMAN_DENOISE_DESPIKE_MAP: >= 1; otherwise 0
  bool despiking() const { return mode != RAMAN_DENOISE_DESPIKE_OFF; }
  bool scene() const { return mode == RAMAN_DENOISE_DESPIKE_SEQUENCE || mode == RAMAN_DENOISE_DESPIKE_MAP; }
};

// The choice for mode, band and map width; RAMAN_DENOISE_ERROR_BAD_ARGUMENT
// for a mode that is not a raman_denoise_despike_mode (or a scene mode where
// scenes are not allowed), a band despiking does not accept, or a map width
// below 1 for a map.  Band and width are looked at only where they count.
int check_despike_choice(int mode, double narrowest_band, std::int64_t map_width,
                         bool scenes_allowed, DespikeChoice *choice);

}  // namespace wsj::despike
