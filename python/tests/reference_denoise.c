/* Reference results for the Python tests: every spectrum through its own lone
 * library call, independent of the batch entry points the package uses.
 *
 *   reference_denoise INPUT OUTPUT
 *
 * INPUT (native doubles and 64-bit integers):
 *   int64 n, int64 count, count x n samples (row by row).
 * OUTPUT: count x n denoised samples; for n = RAMAN_DENOISE_SAMPLES, then
 *   count x n baseline-free samples (what raman_denoise leaves in its input).
 * Exit status 0 on success, 1 with a message on standard error otherwise. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "wavelet_smooth_jni.h"

static int fail(const char *what) {
  fprintf(stderr, "reference_denoise: %s\n", what);
  return 1;
}

static int read_all(FILE *file, void *data, size_t size, size_t count) {
  return fread(data, size, count, file) == count;
}

static int write_all(FILE *file, const void *data, size_t size, size_t count) {
  return fwrite(data, size, count, file) == count;
}

int main(int argc, char **argv) {
  if (argc != 3) return fail("usage: reference_denoise INPUT OUTPUT");
  FILE *input = fopen(argv[1], "rb");
  if (!input) return fail("cannot open INPUT");
  int64_t header[2];
  if (!read_all(input, header, sizeof header[0], 2)) return fail("short header");
  const int64_t n = header[0], count = header[1];
  if (n != RAMAN_DENOISE_SAMPLES || count < 0) return fail("unsupported n or count");

  const size_t values = (size_t)n * (size_t)count;
  double *samples = malloc(sizeof(double) * (values ? values : 1));
  double *denoised = malloc(sizeof(double) * (values ? values : 1));
  if (!samples || !denoised) return fail("out of memory");
  if (!read_all(input, samples, sizeof(double), values)) return fail("short input");
  fclose(input);

  for (int64_t i = 0; i < count; ++i) raman_denoise(samples + i * n, denoised + i * n);

  FILE *output = fopen(argv[2], "wb");
  if (!output) return fail("cannot open OUTPUT");
  if (!write_all(output, denoised, sizeof(double), values) ||
      !write_all(output, samples, sizeof(double), values) || fclose(output) != 0)
    return fail("cannot write OUTPUT");
  free(samples);
  free(denoised);
  return 0;
}
