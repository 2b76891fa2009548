/* The public header compiled as C11 and used against the shipped library:
 * the umbrella header, the dynamic-array protocol, the pipeline, the
 * batches and despiking. */
#include <math.h>
#include <stdio.h>

#include "wavelet_smooth_jni.h"
#include "wavelet_smooth_jni/blocks.h"

static int failures = 0;
#define CHECK(condition)                                   \
  do {                                                     \
    if (!(condition)) {                                    \
      fprintf(stderr, "FAIL: %s (line %d)\n", #condition, __LINE__); \
      ++failures;                                          \
    }                                                      \
  } while (0)

int main(void) {
  double in[1501], out[1501];
  for (int i = 0; i < 1501; ++i) {
    const double u = (i - 700) / 5.0;
    in[i] = 100.0 + 0.01 * i + 400.0 / (1.0 + u * u) + ((i * 7919) % 13 - 6);
  }
  raman_denoise(in, out);
  int finite = 1;
  for (int i = 0; i < 1501; ++i) finite = finite && isfinite(out[i]) && isfinite(in[i]);
  CHECK(finite);
  CHECK(out[700] > 400.0 && out[700] < 600.0); /* the band survives at its scale */
  CHECK(fabs(in[0]) < 1e-3);                    /* in now holds the normalised intermediate */

  /* Two copies of the spectrum as a batch of two, on two threads. */
  static double spectra[2 * 1501], results[2 * 1501];
  for (int i = 0; i < 1501; ++i) {
    const double u = (i - 700) / 5.0;
    spectra[i] = spectra[1501 + i] = 100.0 + 0.01 * i + 400.0 / (1.0 + u * u) + ((i * 7919) % 13 - 6);
  }
  /* An initialiser of the three fields that older versions had: the
   * despiking fields after them are zero, which keeps them off. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
  const raman_denoise_batch_options options = {2, NULL, NULL};
#pragma GCC diagnostic pop
  int64_t finished = -1;
  CHECK(raman_denoise_batch(spectra, 2, results, NULL, &options, &finished) == RAMAN_DENOISE_OK);
  CHECK(finished == 2);
  int same = 1;
  for (int i = 0; i < 1501; ++i) same = same && results[i] == out[i] && results[1501 + i] == out[i];
  CHECK(same);
  CHECK(raman_denoise_batch(NULL, 1, results, NULL, NULL, NULL) == RAMAN_DENOISE_ERROR_NULL_POINTER);

  /* The same two spectra through the any-length batch: at 1501 equally
   * spaced samples it gives the pipeline's bits too. */
  static double any_length_results[2 * 1501];
  finished = -1;
  CHECK(raman_denoise_any_length_batch(spectra, NULL, 1501, 2, any_length_results, &options, &finished) ==
        RAMAN_DENOISE_OK);
  CHECK(finished == 2);
  same = 1;
  for (int i = 0; i < 2 * 1501; ++i) same = same && any_length_results[i] == results[i];
  CHECK(same);

  DynArray_real_T *row = NULL;
  emxInit_real_T(&row, 2);
  row->size[0] = 1;
  row->size[1] = 1501;
  emxEnsureCapacity_real_T(row, 0);
  CHECK(row->capacity == 2048 && row->ownsData);
  emxFree_real_T(&row);
  CHECK(row == NULL);

  CHECK(rtIsNaN(rtNaN) && rtIsInf(rtMinusInf) && !rtIsInf(0.0));

  /* Despiking and the report through the C header: one spike on a gentle
   * slope is flagged and replaced. */
  double spectrum[64], clean[64];
  uint8_t flags[64];
  int64_t spikes = -1;
  for (int i = 0; i < 64; ++i) spectrum[i] = 10.0 + 0.5 * i;
  spectrum[30] += 500.0;
  CHECK(raman_denoise_despike(spectrum, 64, 0.0, clean, flags, &spikes) == RAMAN_DENOISE_OK);
  CHECK(spikes == 1 && flags[30] == 1 && flags[29] == 0 && fabs(clean[30] - 25.0) < 1e-9);
  raman_denoise_report report;
  CHECK(raman_denoise_quality_report(clean, clean, 64, spikes, -1, &report) == RAMAN_DENOISE_OK);
  CHECK(report.spikes_removed == 1 && report.peak_weight_safeguard == -1 && report.has_nan == 0);
  CHECK(raman_denoise_despike(spectrum, 4, 0.0, clean, flags, &spikes) == RAMAN_DENOISE_ERROR_TOO_SHORT);

  /* Despiking, denoising and the report in one call, and the batch doing
   * the same for the two spectra as one scene (options zero-initialised,
   * then set). */
  static double spiked[2 * 1501], denoised[2 * 1501];
  static uint8_t masks[2 * 1501];
  for (int i = 0; i < 2 * 1501; ++i) spiked[i] = spectra[i];
  spiked[400] += 5000.0;
  CHECK(raman_denoise_with_report(spiked, RAMAN_DENOISE_DESPIKE_ALONE, 0.0, denoised, masks, &report) ==
        RAMAN_DENOISE_OK);
  CHECK(masks[400] == 1 && report.spikes_removed == 1 && report.peak_weight_safeguard == 0);
  raman_denoise_batch_options scene = {0};
  scene.despike = RAMAN_DENOISE_DESPIKE_SEQUENCE;
  raman_denoise_report reports[2];
  CHECK(raman_denoise_batch_with_report(spiked, 2, denoised, NULL, &scene, reports, masks, NULL) ==
        RAMAN_DENOISE_OK);
  CHECK(masks[400] == 1 && reports[0].spikes_removed == 1 && reports[1].spikes_removed == 0);
  if (failures == 0) puts("ok: C interface");
  return failures == 0 ? 0 : 1;
}
