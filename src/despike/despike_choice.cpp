// The despiking choice of every call that takes one.
#include "despike/despike_choice.h"

#include "despike/despiker.h"
#include "wavelet_smooth_jni/status.h"

namespace wsj::despike {

// Writes *choice only just before returning OK, so a refused call leaves the caller's value
// untouched.
int check_despike_choice(int mode, double narrowest_band, std::int64_t map_width,
                         bool scenes_allowed, DespikeChoice *choice) {
  const bool scene = mode == RAMAN_DENOISE_DESPIKE_SEQUENCE || mode == RAMAN_DENOISE_DESPIKE_MAP;
  if (mode != RAMAN_DENOISE_DESPIKE_OFF && mode != RAMAN_DENOISE_DESPIKE_ALONE && !scene) {
    return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  }
  if (scene && !scenes_allowed) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  // Returns before band and width are looked at, so even a NaN band is accepted here and stored as
  // 0.
  if (mode == RAMAN_DENOISE_DESPIKE_OFF) {
    *choice = {mode, 0.0, 0};
    return RAMAN_DENOISE_OK;
  }
  const double band = narrowest_band_or_invalid(narrowest_band);
  // Only the -1 marker is refused; 0 passes and means the band is estimated.
  if (band < 0.0) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  // Width 0 would make neighbours_of treat the map as a sequence, so a sequence given width 5 is
  // stored with 0.
  if (mode == RAMAN_DENOISE_DESPIKE_MAP && map_width < 1) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  *choice = {mode, band, mode == RAMAN_DENOISE_DESPIKE_MAP ? map_width : 0};
  return RAMAN_DENOISE_OK;
}

}  // namespace wsj::despike
