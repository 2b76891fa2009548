/*
 * libwavelet_smooth_io: reading spectrum files, and writing results back in
 * the layout they were read in.
 *
 * Reads text tables (',' ';' tab or blank separated, decimal point or
 * comma, UTF-8, Latin-1 metadata or UTF-16 with byte-order mark, any line
 * endings, metadata and comment lines around the table), JCAMP-DX
 * (##XYDATA=(X++(Y..Y)) in plain numbers, ##XYPOINTS=(XY..XY)) and Galactic
 * SPC (new format, least significant byte first).  A table may be
 *   one column      the intensities of one spectrum, no axis;
 *   columns         axis columns and one column per spectrum; the axis is
 *                   chosen by header name (Raman shift, then wavenumber,
 *                   then wavelength, then pixel; without one the first
 *                   column), the other axis columns pass through;
 *   long            a map, one row per point and shift (X, Y, shift,
 *                   intensity), with or without a header;
 *   wide            one spectrum per row under a first row of shifts, with
 *                   label columns (well names, X, Y) in front.
 * Missing values (empty fields, NA, N/A, NaN, -, --) are NaN; a trailing
 * separator is no column.  A file that could be read two ways, or that the
 * reader cannot place, is refused with a message that says how to make it
 * readable; nothing is ever guessed.
 *
 * Memory: the numbers of the file (a double each) and one line of it at a
 * time; a line or a count beyond what a spectrum file can be is refused as
 * soon as it is seen.  The library holds no global state: calls on
 * different files may run on different threads at once; one file object is
 * not to be freed while another thread reads it.
 *
 * Every function returns a status (RAMAN_IO_OK or a negative code) or a
 * value; none aborts on bad input.  A failing read leaves *file NULL and
 * writes its message, worded for the user ("FILE:LINE:COLUMN: what; what
 * to do"), into `message` (cut to message_size - 1 bytes, always ended by a
 * NUL when message_size > 0; RAMAN_IO_MESSAGE_SIZE holds every message
 * whole).
 */
#ifndef WAVELET_SMOOTH_IO_H
#define WAVELET_SMOOTH_IO_H

#include <stddef.h>
#include <stdint.h>

#if defined(WSIO_BUILDING_LIBRARY)
#define WSIO_API __attribute__((visibility("default")))
#else
#define WSIO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum raman_io_status {
  RAMAN_IO_OK = 0,
  /* A pointer that must not be null was null. */
  RAMAN_IO_ERROR_NULL_POINTER = -1,
  /* An option is outside its documented values, or names a column the
   * file does not have (the message says which). */
  RAMAN_IO_ERROR_BAD_OPTION = -2,
  /* The content is not a spectrum file the reader can place (broken,
   * ambiguous, of an unread form); the message says why and what to do. */
  RAMAN_IO_ERROR_BAD_INPUT = -3,
  /* The input cannot be read: missing, a folder, no permission, a read
   * error. */
  RAMAN_IO_ERROR_CANNOT_READ = -4,
  /* Memory could not be allocated. */
  RAMAN_IO_ERROR_OUT_OF_MEMORY = -5,
  /* The sink of raman_io_write_table asked to stop. */
  RAMAN_IO_ERROR_STOPPED = -6
};

/* Room for every message of this library, its NUL included. */
#define RAMAN_IO_MESSAGE_SIZE 1024

enum raman_io_separator {
  RAMAN_IO_SEPARATOR_ANY = 0, /* every separator is tried */
  RAMAN_IO_SEPARATOR_COMMA = 1,
  RAMAN_IO_SEPARATOR_SEMICOLON = 2,
  RAMAN_IO_SEPARATOR_TAB = 3,   /* runs of tabs and blanks holding a tab */
  RAMAN_IO_SEPARATOR_BLANK = 4  /* runs of blanks and tabs */
};

enum raman_io_decimal {
  RAMAN_IO_DECIMAL_ANY = 0, /* both are tried */
  RAMAN_IO_DECIMAL_POINT = 1,
  RAMAN_IO_DECIMAL_COMMA = 2
};

/* Layouts asked for (options) and found (raman_io_layout). */
enum raman_io_layouts {
  RAMAN_IO_LAYOUT_AUTO = 0, /* asked: found from names and structure */
  RAMAN_IO_LAYOUT_COLUMNS = 1,
  RAMAN_IO_LAYOUT_LONG = 2,
  RAMAN_IO_LAYOUT_WIDE = 3,
  RAMAN_IO_LAYOUT_ONE_COLUMN = 4, /* found only */
  RAMAN_IO_LAYOUT_JCAMP = 5,      /* found only */
  RAMAN_IO_LAYOUT_SPC = 6         /* found only */
};

enum raman_io_axis_kinds {
  RAMAN_IO_AXIS_NONE = 0, /* no axis: one column of intensities */
  RAMAN_IO_AXIS_RAMAN_SHIFT = 1,
  RAMAN_IO_AXIS_WAVENUMBER = 2,
  RAMAN_IO_AXIS_WAVELENGTH = 3,
  RAMAN_IO_AXIS_PIXEL = 4,
  RAMAN_IO_AXIS_OTHER = 5 /* an axis whose kind the file does not say */
};

/* How to read a file.  All zero (or raman_io_default_options) reads it as
 * the library finds it.  The names match the command-line options
 * (--separator, --decimal, --layout, --axis-column, --columns). */
typedef struct raman_io_options {
  int separator;           /* a raman_io_separator value */
  int decimal;             /* a raman_io_decimal value */
  int layout;              /* RAMAN_IO_LAYOUT_AUTO, _COLUMNS, _LONG or _WIDE */
  const char *axis_column; /* NULL or "": by the names; else a header name or a
                              column number from 1 (digits are a number) */
  const char *columns;     /* NULL or "": every column that is no axis; else
                              the spectra: numbers from 1, ranges and names,
                              "2,4-6,Raw data"; the others pass through */
  int64_t max_numbers;     /* numbers held at most; 0: as this machine's
                              memory allows (32 bytes a number) */
} raman_io_options;

typedef struct raman_io_file raman_io_file;

WSIO_API void raman_io_default_options(raman_io_options *options);

/* Reads the file at `path` ("-": standard input) into *file, to be freed
 * with raman_io_free.
 *   RAMAN_IO_ERROR_NULL_POINTER   path or file is NULL
 *   RAMAN_IO_ERROR_BAD_OPTION     an option outside its values
 *   RAMAN_IO_ERROR_CANNOT_READ    the file cannot be read
 *   RAMAN_IO_ERROR_BAD_INPUT      the content is refused
 *   RAMAN_IO_ERROR_OUT_OF_MEMORY
 * options may be NULL (the defaults); message may be NULL. */
WSIO_API int raman_io_read_file(const char *path, const raman_io_options *options, raman_io_file **file,
                                char *message, size_t message_size);

/* The same for the `size` bytes at `bytes` (which the call does not keep);
 * `source_name` names the input in messages (NULL: "input"). */
WSIO_API int raman_io_read_buffer(const void *bytes, size_t size, const char *source_name,
                                  const raman_io_options *options, raman_io_file **file, char *message,
                                  size_t message_size);

/* The form of the file at `path` from its first bytes, without reading it
 * whole: *layout becomes RAMAN_IO_LAYOUT_SPC, RAMAN_IO_LAYOUT_JCAMP, or
 * RAMAN_IO_LAYOUT_AUTO for a text table (whose layout only reading the
 * file tells).  Reads the first 512 bytes and the lines up to the first
 * line of data.  For a regular file: what is read of a pipe or of standard
 * input is gone for a later read ("-" is refused).  What a program needs to
 * name an output before reading its input (an SPC or JCAMP-DX file is
 * written back as a CSV table).
 *   RAMAN_IO_ERROR_NULL_POINTER   path or layout is NULL
 *   RAMAN_IO_ERROR_BAD_OPTION     path is "-"
 *   RAMAN_IO_ERROR_CANNOT_READ    the file cannot be read
 *   RAMAN_IO_ERROR_BAD_INPUT      its first line is beyond what a spectrum
 *                                 file holds
 *   RAMAN_IO_ERROR_OUT_OF_MEMORY
 * *layout is left as it was on failure; message may be NULL. */
WSIO_API int raman_io_probe_file(const char *path, int *layout, char *message, size_t message_size);

/* Frees a file read by this library; NULL is allowed. */
WSIO_API void raman_io_free(raman_io_file *file);

/* What was read.  Pointers stay valid until the file is freed; the
 * functions return 0, NULL or "" for a NULL file or an index outside it. */
WSIO_API int raman_io_layout(const raman_io_file *file);      /* a raman_io_layouts value */
WSIO_API int64_t raman_io_count(const raman_io_file *file);   /* spectra */
WSIO_API int64_t raman_io_samples(const raman_io_file *file); /* per spectrum */
/* samples values, in the file's order (NaN where missing); NULL when the
 * file has no axis. */
WSIO_API const double *raman_io_axis(const raman_io_file *file);
/* count x samples values, spectrum after spectrum, in the file's order; NaN
 * where a value is missing, infinities as written. */
WSIO_API const double *raman_io_spectra(const raman_io_file *file);
/* A raman_io_axis_kinds value: what the axis is, by its name or the
 * file's own field. */
WSIO_API int raman_io_axis_kind(const raman_io_file *file);
/* UTF-8 texts: the axis column's name and unit, the unit of the
 * intensities, spectrum k's name (its header name, a map point's
 * "X=... Y=...", or a made-up "spectrum K"). */
WSIO_API const char *raman_io_axis_name(const raman_io_file *file);
WSIO_API const char *raman_io_axis_unit(const raman_io_file *file);
WSIO_API const char *raman_io_intensity_unit(const raman_io_file *file);
WSIO_API const char *raman_io_name(const raman_io_file *file, int64_t k);
/* Maps: count x 2 values, X and Y of each spectrum (NaN where absent);
 * NULL for files that are no map. */
WSIO_API const double *raman_io_positions(const raman_io_file *file);
/* How the file was read, where that is worth saying (a layout found from
 * the structure, the axis among several axis columns, a column that looks
 * like an axis but is taken as a spectrum): worded for the user. */
WSIO_API int64_t raman_io_note_count(const raman_io_file *file);
WSIO_API const char *raman_io_note(const raman_io_file *file, int64_t index);
/* The header lines above the table as written (names, units), each split
 * into its fields; "" outside them.  JCAMP-DX and SPC files give the
 * header line of the table raman_io_write_table writes. */
WSIO_API int64_t raman_io_header_lines(const raman_io_file *file);
WSIO_API int64_t raman_io_header_fields(const raman_io_file *file, int64_t line);
WSIO_API const char *raman_io_header_field(const raman_io_file *file, int64_t line, int64_t field);
/* The 1-based line of sample i of spectrum k; 0 for files without lines
 * (SPC) or an index outside the file. */
WSIO_API int64_t raman_io_sample_line(const raman_io_file *file, int64_t k, int64_t i);
/* 1 when sample i of spectrum k takes a result in raman_io_write_table (a
 * finite value on a finite axis value), else 0. */
WSIO_API int raman_io_takes_result(const raman_io_file *file, int64_t k, int64_t i);

/* Takes a piece of output; returns 0 to go on, anything else to stop. */
typedef int (*raman_io_sink)(const char *bytes, size_t size, void *user);

/* Writes the table of `file` with `results` (count x samples, as
 * raman_io_spectra) in place of its spectra: its layout, header lines,
 * separator and decimal mark; the axis and the columns passed through as
 * written; every sample that takes no result (raman_io_takes_result) as it
 * was read.  With `baseline_free` (count x samples, or NULL) each spectrum
 * column is followed by one named NAME_baseline_free (not for the wide
 * layout: RAMAN_IO_ERROR_BAD_OPTION).  `digits` 1 to 17 writes numbers as
 * printf's %.*g with the file's decimal mark; 0 writes the shortest text
 * that reads back as the same double.  The output goes to `sink` in pieces
 * of about a megabyte, in order, on the calling thread; `threads` format
 * the rows meanwhile (1: the calling thread alone; 0: every online CPU;
 * builds without threads, as WebAssembly without them: the calling
 * thread), the same bytes for every count.  JCAMP-DX input gives "shift,intensity"; SPC input
 * the axis and a column per subfile under the file's labels.
 *   RAMAN_IO_ERROR_NULL_POINTER   file, results or sink is NULL
 *   RAMAN_IO_ERROR_BAD_OPTION     digits outside 0 to 17, threads below 0,
 *                                 baseline_free for the wide layout
 *   RAMAN_IO_ERROR_STOPPED        the sink asked to stop
 *   RAMAN_IO_ERROR_OUT_OF_MEMORY */
WSIO_API int raman_io_write_table(const raman_io_file *file, const double *results, const double *baseline_free,
                                  int digits, int threads, raman_io_sink sink, void *user);

/* Text from a file or a command line made safe to show on a terminal, as
 * this library's messages show it: control characters, DEL, bidirectional
 * controls and bytes that are not UTF-8 as escapes (\xNN, \t, \uNNNN),
 * at most max_chars characters and then "...".  Writes at most out_size - 1
 * bytes and a NUL (out may be NULL when out_size is 0); returns the length
 * of the whole text shown, so that a second call can take it whole. */
WSIO_API size_t raman_io_shown_text(const char *text, size_t length, size_t max_chars, char *out, size_t out_size);

/* The `length` bytes at `text` read as one field of a table is read:
 * [sign] digits [mark [digits]] [exponent], [sign] mark digits (a point
 * only), nan, inf, infinity (any letter case); `decimal`
 * RAMAN_IO_DECIMAL_POINT or _COMMA (a comma needs digits on both sides).
 * The double nearest to the number written.
 *   RAMAN_IO_ERROR_NULL_POINTER   text (with length > 0) or value is NULL
 *   RAMAN_IO_ERROR_BAD_OPTION     decimal is neither
 *   RAMAN_IO_ERROR_BAD_INPUT      no number, or one beyond the double range */
WSIO_API int raman_io_parse_number(const char *text, size_t length, int decimal, double *value);

/* `value` as raman_io_write_table writes numbers: `digits` 1 to 17 as
 * printf's %.*g, 0 the shortest text that reads back as the same double;
 * NaN, Inf, -Inf; with the mark of `decimal` (RAMAN_IO_DECIMAL_POINT or
 * _COMMA; any other: a point).  Writes at most out_size - 1 bytes and a
 * NUL; returns the length of the whole text (at most 32). */
WSIO_API size_t raman_io_format_number(double value, int digits, int decimal, char *out, size_t out_size);

/* A short English text of a status code; static storage. */
WSIO_API const char *raman_io_status_text(int status);

/* The library's version, "MAJOR.MINOR.PATCH"; static storage. */
WSIO_API const char *raman_io_version(void);

#ifdef __cplusplus
}
#endif

#endif
