/* Consumer of the installed library: the header, the package and the library
 * it runs with must name one version; prints that version and a hash of the
 * exact bits of one denoised spectrum (equal for every way of linking). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <wavelet_smooth_jni.h>

static uint64_t hash_bits(const double *values, int n) {
  uint64_t hash = 14695981039346656037ull; /* FNV-1a over the bytes */
  const unsigned char *bytes = (const unsigned char *)values;
  for (size_t i = 0; i < (size_t)n * sizeof(double); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

int main(void) {
  if (strcmp(raman_denoise_version(), RAMAN_DENOISE_VERSION) != 0 ||
      strcmp(WSJ_PACKAGE_VERSION, RAMAN_DENOISE_VERSION) != 0) {
    fprintf(stderr, "FAIL: library %s, header %s, package %s\n", raman_denoise_version(),
            RAMAN_DENOISE_VERSION, WSJ_PACKAGE_VERSION);
    return 1;
  }
  double in[RAMAN_DENOISE_SAMPLES], out[RAMAN_DENOISE_SAMPLES];
  for (int i = 0; i < RAMAN_DENOISE_SAMPLES; ++i) {
    const double u = (i - 700) / 5.0;
    in[i] = 100.0 + 0.01 * i + 400.0 / (1.0 + u * u) + (i * 7919 % 13 - 6);
  }
  raman_denoise(in, out);
  printf("%s %016llx\n", raman_denoise_version(), (unsigned long long)hash_bits(out, RAMAN_DENOISE_SAMPLES));
  return 0;
}
