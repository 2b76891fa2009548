/* Reference results for the Python tests: every spectrum through its own lone
 * library call, independent of the batch entry points the package uses.
 *
 *   reference_denoise INPUT OUTPUT
 *
 * INPUT (native doubles and 64-bit integers):
 *   int64 n, int64 count, int64 has_axis, int64 edges (a raman_denoise_edges),
 *   n axis values if has_axis, count x n samples (row by row).
 * Exact edges, n = RAMAN_DENOISE_SAMPLES without axis: raman_denoise; OUTPUT
 *   holds the count x n denoised samples, then the count x n baseline-free
 *   samples it leaves in its input.
 * Otherwise: raman_denoise_any_length_edges on the axis (NULL without one);
 *   OUTPUT holds the count x n denoised samples.
 * Exit status 0 on success, 1 with a message on standard error otherwise
 * (a failing library call included). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "wavelet_smooth_jni.h"

static int fail(const char *what) {
  fprintf(stderr, "reference_denoise: %s\n", what);
  return 1;
}

static double *read_doubles(FILE *file, size_t count) {
  double *values = malloc(sizeof(double) * (count ? count : 1));
  if (values && fread(values, sizeof(double), count, file) != count) {
    free(values);
    return NULL;
  }
  return values;
}

static int denoise_each(const double *axis, int64_t n, int64_t count, int fixed, int edges,
                        double *samples, double *denoised) {
  for (int64_t i = 0; i < count; ++i) {
    if (fixed) {
      raman_denoise(samples + i * n, denoised + i * n);
      continue;
    }
    const int status = raman_denoise_any_length_edges(samples + i * n, axis, n, edges, denoised + i * n);
    if (status != RAMAN_DENOISE_OK) return fail(raman_denoise_status_text(status));
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 3) return fail("usage: reference_denoise INPUT OUTPUT");
  FILE *input = fopen(argv[1], "rb");
  if (!input) return fail("cannot open INPUT");
  int64_t header[4];
  if (fread(header, sizeof header[0], 4, input) != 4) return fail("short header");
  const int64_t n = header[0], count = header[1], has_axis = header[2];
  const int edges = (int)header[3];
  const int fixed = edges == RAMAN_DENOISE_EDGES_EXACT && n == RAMAN_DENOISE_SAMPLES && !has_axis;
  if (n < 1 || count < 0) return fail("bad n or count");
  const size_t values = (size_t)n * (size_t)count;
  double *axis = has_axis ? read_doubles(input, (size_t)n) : NULL;
  double *samples = read_doubles(input, values);
  double *denoised = malloc(sizeof(double) * (values ? values : 1));
  if ((has_axis && !axis) || !samples || !denoised) return fail("short input or no memory");
  fclose(input);

  if (denoise_each(axis, n, count, fixed, edges, samples, denoised) != 0) return 1;

  FILE *output = fopen(argv[2], "wb");
  if (!output) return fail("cannot open OUTPUT");
  if (fwrite(denoised, sizeof(double), values, output) != values ||
      (fixed && fwrite(samples, sizeof(double), values, output) != values) ||
      fclose(output) != 0)
    return fail("cannot write OUTPUT");
  free(axis);
  free(samples);
  free(denoised);
  return 0;
}
