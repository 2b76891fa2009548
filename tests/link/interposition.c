/* The product calls of the library, on fixed spectra, each result printed
 * as a hash of its exact bits.
 *
 * Built three times (tests/CMakeLists.txt): against the shared library
 * alone (the reference), and against the shared and the static library
 * beside wrong definitions of every other exported name
 * (make_wrong_definitions.sh: functions that only count their calls,
 * tables of wrong values).  The library's own calls must never reach them,
 * so all three print the same lines, and the two with wrong definitions
 * report no call of theirs. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "wavelet_smooth_jni.h"

/* Defined beside the wrong definitions only: how often they were called. */
extern int64_t wsj_wrong_definition_calls(void) __attribute__((weak));

#define SAMPLES RAMAN_DENOISE_SAMPLES
#define SPECTRA 3
#define ANY_LENGTH 1024

static int failures = 0;

/* FNV-1a over the bytes of n values of `size` bytes each. */
static uint64_t hash_bytes(const void *values, size_t n, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  const unsigned char *bytes = (const unsigned char *)values;
  for (size_t i = 0; i < n * size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

static void print_result(const char *what, int status, const void *values, size_t n, size_t size) {
  if (status != RAMAN_DENOISE_OK) {
    printf("%s: status %d\n", what, status);
    ++failures;
    return;
  }
  printf("%s %016llx\n", what, (unsigned long long)hash_bytes(values, n, size));
}

/* Spectrum k of n samples: a sloping background, two bands, noise from a
 * fixed generator and, on odd k, a spike (rational arithmetic only, so
 * every C library gives the same values). */
static void make_spectrum(int k, int n, double *x) {
  uint64_t state = 0x9E3779B97F4A7C15ull + (uint64_t)k;
  for (int i = 0; i < n; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double noise = (double)(state >> 11) * 0x1p-53 - 0.5;
    const double u = (i - 0.4 * n) / 6.0, v = (i - 0.7 * n) / 3.0;
    x[i] = 100.0 + 0.01 * i + (300.0 + 20.0 * k) / (1.0 + u * u) + 150.0 / (1.0 + v * v) + 8.0 * noise;
  }
  if (k % 2 == 1) x[n / 3] += 900.0;
}

int main(void) {
  static double spectra[SPECTRA * SAMPLES], out[SPECTRA * SAMPLES], work[SAMPLES];
  static uint8_t masks[SPECTRA * SAMPLES];
  for (int k = 0; k < SPECTRA; ++k) make_spectrum(k, SAMPLES, spectra + k * SAMPLES);

  /* The pipeline itself. */
  memcpy(work, spectra, sizeof work);
  raman_denoise(work, out);
  print_result("raman_denoise", RAMAN_DENOISE_OK, out, SAMPLES, sizeof(double));
  print_result("raman_denoise intermediate", RAMAN_DENOISE_OK, work, SAMPLES, sizeof(double));

  /* The batch on two threads, despiked as a sequence first. */
  raman_denoise_batch_options options = {0};
  options.threads = 2;
  options.despike = RAMAN_DENOISE_DESPIKE_SEQUENCE;
  print_result("raman_denoise_batch",
               raman_denoise_batch(spectra, SPECTRA, out, NULL, &options, NULL), out, SPECTRA * SAMPLES,
               sizeof(double));

  /* Any length on an unequally spaced axis, alone and as a batch. */
  static double axis[ANY_LENGTH], any[SPECTRA * ANY_LENGTH], any_out[SPECTRA * ANY_LENGTH];
  for (int i = 0; i < ANY_LENGTH; ++i) axis[i] = 200.0 + 1.5 * i + 1e-4 * (double)i * i;
  for (int k = 0; k < SPECTRA; ++k) make_spectrum(k, ANY_LENGTH, any + k * ANY_LENGTH);
  print_result("raman_denoise_any_length", raman_denoise_any_length(any, axis, ANY_LENGTH, any_out), any_out,
               ANY_LENGTH, sizeof(double));
  options.despike = RAMAN_DENOISE_DESPIKE_OFF;
  print_result("raman_denoise_any_length_batch",
               raman_denoise_any_length_batch(any, axis, ANY_LENGTH, SPECTRA, any_out, &options, NULL),
               any_out, SPECTRA * ANY_LENGTH, sizeof(double));

  /* Despiking, alone and as a scene, and with denoising and the report. */
  int64_t spikes[SPECTRA];
  print_result("raman_denoise_despike",
               raman_denoise_despike(spectra + SAMPLES, SAMPLES, 0.0, out, masks, spikes), out, SAMPLES,
               sizeof(double));
  print_result("raman_denoise_despike_scene",
               raman_denoise_despike_scene(spectra, SPECTRA, SAMPLES, 0, 0.0, out, masks, spikes), out,
               SPECTRA * SAMPLES, sizeof(double));
  print_result("raman_denoise_despike_scene masks", RAMAN_DENOISE_OK, masks, SPECTRA * SAMPLES, 1);
  raman_denoise_report report;
  memset(&report, 0, sizeof report);
  print_result("raman_denoise_any_length_with_report",
               raman_denoise_any_length_with_report(any + ANY_LENGTH, axis, ANY_LENGTH, RAMAN_DENOISE_DESPIKE_ALONE,
                                                    0.0, any_out, masks, &report),
               any_out, ANY_LENGTH, sizeof(double));
  print_result("raman_denoise_any_length_with_report report", RAMAN_DENOISE_OK, &report, 1, sizeof report);

  /* The batches of despiking alone and of any length with figures. */
  options.despike = RAMAN_DENOISE_DESPIKE_ALONE;
  print_result("raman_denoise_despike_batch",
               raman_denoise_despike_batch(spectra, SAMPLES, SPECTRA, &options, out, masks, spikes, NULL), out,
               SPECTRA * SAMPLES, sizeof(double));
  static raman_denoise_quality qualities[SPECTRA];
  memset(qualities, 0, sizeof qualities);
  options.despike = RAMAN_DENOISE_DESPIKE_SEQUENCE;
  options.edges = RAMAN_DENOISE_EDGES_MIRRORED;
  print_result("raman_denoise_any_length_batch_with_quality",
               raman_denoise_any_length_batch_with_quality(any, axis, ANY_LENGTH, SPECTRA, &options, any_out,
                                                           qualities, masks, NULL),
               any_out, SPECTRA * ANY_LENGTH, sizeof(double));
  print_result("raman_denoise_any_length_batch_with_quality figures", RAMAN_DENOISE_OK, qualities, SPECTRA,
               sizeof qualities[0]);

  const int64_t wrong_calls = wsj_wrong_definition_calls ? wsj_wrong_definition_calls() : 0;
  printf("calls of the program's own definitions: %lld\n", (long long)wrong_calls);
  return failures == 0 && wrong_calls == 0 ? 0 : 1;
}
