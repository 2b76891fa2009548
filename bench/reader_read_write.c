/* The reading and the writing of a spectrum file as wavelet-smooth does
 * them, through the reader library's C interface, without the denoising:
 * the file read, its table written with results of every digit in place of
 * its spectra (its values times 1 + 2^-30: the shortest text of a denoised
 * value is about as long), on every CPU, as the tool writes its table.
 *   reader_read_write INPUT OUTPUT
 * For bench/reader_benchmark.py, which times it beside the tool's whole
 * run on the same file. */
#include <stdio.h>
#include <stdlib.h>

#include "wavelet_smooth_io.h"

static int to_file(const char *bytes, size_t size, void *user) {
  return fwrite(bytes, 1, size, (FILE *)user) == size ? 0 : 1;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: reader_read_write INPUT OUTPUT\n");
    return 2;
  }
  char message[RAMAN_IO_MESSAGE_SIZE];
  raman_io_file *file = NULL;
  if (raman_io_read_file(argv[1], NULL, &file, message, sizeof message) != RAMAN_IO_OK) {
    fprintf(stderr, "%s\n", message);
    return 1;
  }
  FILE *out = fopen(argv[2], "wb");
  if (!out) {
    perror(argv[2]);
    raman_io_free(file);
    return 3;
  }
  const size_t values = (size_t)raman_io_count(file) * (size_t)raman_io_samples(file);
  double *results = malloc(values * sizeof *results);
  if (!results) {
    fprintf(stderr, "out of memory\n");
    return 3;
  }
  const double *spectra = raman_io_spectra(file);
  for (size_t k = 0; k < values; ++k) results[k] = spectra[k] * (1.0 + 0x1p-30);
  const int status = raman_io_write_table(file, results, NULL, 0, 0, to_file, out);
  free(results);
  raman_io_free(file);
  if (fclose(out) != 0 || status != RAMAN_IO_OK) {
    fprintf(stderr, "%s: cannot write: %s\n", argv[2], raman_io_status_text(status));
    return 3;
  }
  return 0;
}
