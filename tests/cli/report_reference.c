/* Reference results for the command-line tests of despiking and the quality
 * report: every spectrum of a table through the library's public calls, one
 * spectrum at a time (a scene through one raman_denoise_despike_scene call),
 * independent of the batch the command-line tool runs.
 *
 *   report_reference MODE EDGES TABLE DENOISED REPORT MASK
 *
 * MODE   off, alone, sequence or map:WIDTH (the library's default band).
 * EDGES  exact or mirrored: the edge rule (raman_denoise_edges).
 * TABLE  a comma-separated text table: an optional header line, then rows
 *        "SHIFT,Y1,...,YC" (C spectra on the shift axis) or "Y" (one
 *        spectrum, equally spaced).
 * DENOISED receives the rows "Y1,...,YC" of the denoised spectra, REPORT a
 *        line per spectrum "noise_sigma,noise_correlation,peak_height,
 *        peak_snr_before,removed_sigma,removed_to_noise,distortion,
 *        distortion_warning,narrowest_band,spikes_removed,negative_samples,
 *        peak_weight_safeguard,has_nan", MASK a line "SPECTRUM,ROW" (both
 *        from 1; rows in table order) per replaced sample.  Real numbers are
 *        written as printf's %.17g.
 * Off and alone: raman_denoise_any_length_with_quality per spectrum.  A
 * scene: raman_denoise_despike_scene over the spectra in ascending axis
 * order, then raman_denoise_any_length_with_quality without despiking per
 * spectrum, with the scene's spike count and the band despiking estimated
 * (raman_denoise_despike_narrowest_band).
 * Exit status 0 on success, 1 with a message on standard error. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "wavelet_smooth_jni.h"

static int fail(const char *what) {
  fprintf(stderr, "report_reference: %s\n", what);
  return 1;
}

struct table {
  int64_t n, count;
  double *axis;    /* n values, or NULL */
  double *values;  /* count x n, spectrum by spectrum */
};

/* Reads the fields of one line; returns their count (at most `most`). */
static int64_t split_numbers(char *line, double *fields, int64_t most, int *numeric) {
  int64_t count = 0;
  *numeric = 1;
  for (char *field = strtok(line, ",\r\n"); field && count < most; field = strtok(NULL, ",\r\n")) {
    char *end;
    fields[count++] = strtod(field, &end);
    if (end == field || *end != '\0') *numeric = 0;
  }
  return count;
}

static int read_table(const char *path, struct table *table) {
  FILE *file = fopen(path, "r");
  if (!file) return fail("cannot open TABLE");
  enum { kMostColumns = 64 };
  static char line[1 << 16];
  double fields[kMostColumns];
  int64_t columns = 0, rows = 0, capacity = 0;
  double *cells = NULL;
  while (fgets(line, sizeof line, file)) {
    int numeric;
    const int64_t got = split_numbers(line, fields, kMostColumns, &numeric);
    if (got == 0 || !numeric) continue; /* the header */
    if (columns == 0) columns = got;
    if (got != columns) return fail("ragged TABLE");
    if ((rows + 1) * columns > capacity) {
      capacity = 2 * (rows + 1) * columns;
      cells = realloc(cells, sizeof(double) * (size_t)capacity);
      if (!cells) return fail("no memory");
    }
    memcpy(cells + rows * columns, fields, sizeof(double) * (size_t)columns);
    ++rows;
  }
  fclose(file);
  if (rows == 0) return fail("empty TABLE");
  const int has_axis = columns > 1;
  table->n = rows;
  table->count = has_axis ? columns - 1 : 1;
  table->axis = has_axis ? malloc(sizeof(double) * (size_t)rows) : NULL;
  table->values = malloc(sizeof(double) * (size_t)(rows * table->count));
  if ((has_axis && !table->axis) || !table->values) return fail("no memory");
  for (int64_t i = 0; i < rows; ++i) {
    if (has_axis) table->axis[i] = cells[i * columns];
    for (int64_t k = 0; k < table->count; ++k) {
      table->values[k * rows + i] = cells[i * columns + (has_axis ? 1 + k : 0)];
    }
  }
  free(cells);
  return 0;
}

/* Row i of a spectrum in ascending axis order, in table order. */
static int64_t table_row(const struct table *table, int64_t i) {
  const int descending = table->axis && table->n > 1 && table->axis[1] < table->axis[0];
  return descending ? table->n - 1 - i : i;
}

/* The scene despiked in ascending axis order, put back in table order, with
 * the band each spectrum was despiked with (the library's estimate). */
static int despike_scene(struct table *table, int64_t map_width, uint8_t *mask, int64_t *spikes, double *bands) {
  const int64_t n = table->n, values = n * table->count;
  double *ascending = malloc(sizeof(double) * (size_t)values);
  uint8_t *flags = malloc((size_t)values);
  if (!ascending || !flags) return fail("no memory");
  for (int64_t k = 0; k < table->count; ++k) {
    for (int64_t i = 0; i < n; ++i) ascending[k * n + i] = table->values[k * n + table_row(table, i)];
  }
  int status = raman_denoise_despike_narrowest_band(ascending, table->count, n, bands, NULL, NULL);
  if (status != RAMAN_DENOISE_OK) return fail(raman_denoise_status_text(status));
  status = raman_denoise_despike_scene(ascending, table->count, n, map_width, 0.0, ascending, flags, spikes);
  if (status != RAMAN_DENOISE_OK) return fail(raman_denoise_status_text(status));
  for (int64_t k = 0; k < table->count; ++k) {
    for (int64_t i = 0; i < n; ++i) {
      table->values[k * n + table_row(table, i)] = ascending[k * n + i];
      mask[k * n + table_row(table, i)] = flags[k * n + i];
    }
  }
  free(ascending);
  free(flags);
  return 0;
}

static void write_real(FILE *file, double value, const char *after) { fprintf(file, "%.17g%s", value, after); }

int main(int argc, char **argv) {
  if (argc != 7) return fail("usage: report_reference MODE EDGES TABLE DENOISED REPORT MASK");
  int mode;
  int64_t map_width = 0;
  if (strcmp(argv[1], "off") == 0) {
    mode = RAMAN_DENOISE_DESPIKE_OFF;
  } else if (strcmp(argv[1], "alone") == 0) {
    mode = RAMAN_DENOISE_DESPIKE_ALONE;
  } else if (strcmp(argv[1], "sequence") == 0) {
    mode = RAMAN_DENOISE_DESPIKE_SEQUENCE;
  } else if (strncmp(argv[1], "map:", 4) == 0 && atoll(argv[1] + 4) > 0) {
    mode = RAMAN_DENOISE_DESPIKE_MAP;
    map_width = atoll(argv[1] + 4);
  } else {
    return fail("MODE is off, alone, sequence or map:WIDTH");
  }
  int edges;
  if (strcmp(argv[2], "exact") == 0) {
    edges = RAMAN_DENOISE_EDGES_EXACT;
  } else if (strcmp(argv[2], "mirrored") == 0) {
    edges = RAMAN_DENOISE_EDGES_MIRRORED;
  } else {
    return fail("EDGES is exact or mirrored");
  }
  struct table table;
  if (read_table(argv[3], &table) != 0) return 1;
  const int64_t n = table.n, count = table.count;
  double *denoised = malloc(sizeof(double) * (size_t)(n * count));
  uint8_t *mask = calloc((size_t)(n * count), 1);
  int64_t *scene_spikes = calloc((size_t)count, sizeof(int64_t));
  double *scene_bands = calloc((size_t)count, sizeof(double));
  raman_denoise_quality *reports = malloc(sizeof(raman_denoise_quality) * (size_t)count);
  if (!denoised || !mask || !scene_spikes || !scene_bands || !reports) return fail("no memory");

  const int scene = mode == RAMAN_DENOISE_DESPIKE_SEQUENCE || mode == RAMAN_DENOISE_DESPIKE_MAP;
  if (scene && despike_scene(&table, mode == RAMAN_DENOISE_DESPIKE_MAP ? map_width : 0, mask, scene_spikes, scene_bands) != 0) {
    return 1;
  }
  for (int64_t k = 0; k < count; ++k) {
    const int status = raman_denoise_any_length_with_quality(
        table.values + k * n, table.axis, n, edges, scene ? RAMAN_DENOISE_DESPIKE_OFF : mode, 0.0, denoised + k * n,
        scene ? NULL : mask + k * n, reports + k);
    if (status != RAMAN_DENOISE_OK) return fail(raman_denoise_status_text(status));
    if (scene) {
      reports[k].spikes_removed = scene_spikes[k];
      reports[k].narrowest_band = scene_bands[k];
    }
  }

  FILE *out = fopen(argv[4], "w"), *report = fopen(argv[5], "w"), *flagged = fopen(argv[6], "w");
  if (!out || !report || !flagged) return fail("cannot open an output");
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t k = 0; k < count; ++k) write_real(out, denoised[k * n + i], k + 1 < count ? "," : "\n");
  }
  for (int64_t k = 0; k < count; ++k) {
    const raman_denoise_quality *r = reports + k;
    write_real(report, r->noise_sigma, ",");
    write_real(report, r->noise_correlation, ",");
    write_real(report, r->peak_height, ",");
    write_real(report, r->peak_snr_before, ",");
    write_real(report, r->removed_sigma, ",");
    write_real(report, r->removed_to_noise, ",");
    write_real(report, r->distortion, ",");
    fprintf(report, "%d,", (int)r->distortion_warning);
    write_real(report, r->narrowest_band, ",");
    fprintf(report, "%lld,%lld,%d,%d\n", (long long)r->spikes_removed, (long long)r->negative_samples,
            (int)r->peak_weight_safeguard, (int)r->has_nan);
    for (int64_t i = 0; i < n; ++i) {
      if (mask[k * n + i]) fprintf(flagged, "%lld,%lld\n", (long long)(k + 1), (long long)(i + 1));
    }
  }
  if (fclose(out) != 0 || fclose(report) != 0 || fclose(flagged) != 0) return fail("cannot write an output");
  free(denoised);
  free(mask);
  free(scene_spikes);
  free(scene_bands);
  free(reports);
  free(table.axis);
  free(table.values);
  return 0;
}
