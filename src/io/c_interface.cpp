// The C interface of libwavelet_smooth_io (include/wavelet_smooth_io.h)
// over the reader's C++: options checked and turned into ReadOptions, the
// file object, the writer's sink, and no exception across the boundary.
#include <cstring>
#include <new>
#include <string>

#include "file_source.h"
#include "message_text.h"
#include "number_text.h"
#include "spectrum_file.h"
#include "table_writer.h"
#include "wavelet_smooth_io.h"
#include "wavelet_smooth_jni/version.h"

// The object behind the handle. The accessors below return pointers into its strings and vectors,
// so those pointers are valid only until raman_io_free.
struct raman_io_file {
  wsio::SpectrumFile file;
};

namespace {

// Copies as much of the text as fits, always with a closing NUL. A null buffer or a size of 0
// means the caller wants no message.
void put_message(char *message, std::size_t size, const std::string &text) {
  if (!message || size == 0) return;
  // One byte is kept for the NUL. A cut then moves back to the start of a UTF-8 sequence: for "a"
  // followed by a two-byte character and size 3, length starts at 2, falls inside the sequence and
  // becomes 1, leaving "a".
  std::size_t length = std::min(text.size(), size - 1);
  // Not inside a UTF-8 sequence.
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  std::memcpy(message, text.data(), length);
  message[length] = '\0';
}

// Translates the C options into `options`. An ANY value leaves the field at its ReadOptions
// default. The checks run on after a problem, and a later one replaces the earlier text, so the
// message names the last problem found. On an error `options` may be partly filled and must not be
// used.
int checked_options(const raman_io_options *given, wsio::ReadOptions &options, std::string &problem) {
  raman_io_options defaults;
  raman_io_default_options(&defaults);
  const raman_io_options &o = given ? *given : defaults;
  switch (o.separator) {
    case RAMAN_IO_SEPARATOR_ANY: break;
    case RAMAN_IO_SEPARATOR_COMMA: options.separator = wsio::Separator::comma; break;
    case RAMAN_IO_SEPARATOR_SEMICOLON: options.separator = wsio::Separator::semicolon; break;
    case RAMAN_IO_SEPARATOR_TAB: options.separator = wsio::Separator::tab; break;
    case RAMAN_IO_SEPARATOR_BLANK: options.separator = wsio::Separator::blank; break;
    default: problem = "separator " + std::to_string(o.separator) + " is none of the raman_io_separator values";
  }
  switch (o.decimal) {
    case RAMAN_IO_DECIMAL_ANY: break;
    case RAMAN_IO_DECIMAL_POINT: options.decimal = wsio::DecimalMark::point; break;
    case RAMAN_IO_DECIMAL_COMMA: options.decimal = wsio::DecimalMark::comma; break;
    default: problem = "decimal " + std::to_string(o.decimal) + " is none of the raman_io_decimal values";
  }
  switch (o.layout) {
    case RAMAN_IO_LAYOUT_AUTO: options.layout = wsio::LayoutChoice::automatic; break;
    case RAMAN_IO_LAYOUT_COLUMNS: options.layout = wsio::LayoutChoice::columns; break;
    case RAMAN_IO_LAYOUT_LONG: options.layout = wsio::LayoutChoice::long_format; break;
    case RAMAN_IO_LAYOUT_WIDE: options.layout = wsio::LayoutChoice::wide; break;
    default: problem = "layout " + std::to_string(o.layout) + " is none of auto, columns, long, wide";
  }
  // Tested before the cast to size_t below, which would turn -1 into the largest size_t value.
  if (o.max_numbers < 0) problem = "max_numbers is negative";
  if (!problem.empty()) return RAMAN_IO_ERROR_BAD_OPTION;
  // A null string leaves the default column choice in place.
  if (o.axis_column) options.columns.axis_column = o.axis_column;
  if (o.columns) options.columns.columns = o.columns;
  options.limits.max_numbers = static_cast<std::size_t>(o.max_numbers);
  return RAMAN_IO_OK;
}

// The common path of both read functions: check the options, call `read` with them, turn a failure
// into a status and message, and move a success into a new raman_io_file. *file is cleared first,
// so it stays null on every error returned from here; on success the caller owns the object and
// releases it with raman_io_free.
template <typename Read>
int read_into(const raman_io_options *given, raman_io_file **file, char *message, std::size_t message_size,
              Read read) {
  *file = nullptr;
  try {
    wsio::ReadOptions options;
    std::string problem;
    if (const int status = checked_options(given, options, problem); status != RAMAN_IO_OK) {
      put_message(message, message_size, problem);
      return status;
    }
    auto read_file = read(options);
    if (!read_file) {
      put_message(message, message_size, read_file.failure().message);
      // The failure's kind picks the status; bad_input leaves the switch for the return below it.
      switch (read_file.failure().kind) {
        case wsio::Failure::Kind::io: return RAMAN_IO_ERROR_CANNOT_READ;
        case wsio::Failure::Kind::option: return RAMAN_IO_ERROR_BAD_OPTION;
        case wsio::Failure::Kind::bad_input: break;
      }
      return RAMAN_IO_ERROR_BAD_INPUT;
    }
    // Names and units as UTF-8, whatever bytes the file has.
    for (std::string *text : {&read_file->axis_name, &read_file->axis_unit, &read_file->intensity_unit}) {
      *text = wsio::as_utf8(*text);
    }
    // Converted once, before the file object is made, so the accessors can return c_str() directly
    // without building strings of their own.
    for (std::string &name : read_file->names) name = wsio::as_utf8(name);
    *file = new raman_io_file{std::move(*read_file)};
    // Success empties the message, so text from an earlier call does not linger in a reused
    // buffer.
    put_message(message, message_size, "");
    return RAMAN_IO_OK;
  } catch (const std::bad_alloc &) {
    put_message(message, message_size, "out of memory");
    return RAMAN_IO_ERROR_OUT_OF_MEMORY;
  }
}

// The sign is tested before the cast, since a negative index would wrap to a huge unsigned value.
// A null file has no valid index.
bool in_file(const raman_io_file *file, int64_t k) {
  return file && k >= 0 && static_cast<std::uint64_t>(k) < file->file.count;
}

bool in_spectrum(const raman_io_file *file, int64_t k, int64_t i) {
  return in_file(file, k) && i >= 0 && static_cast<std::uint64_t>(i) < file->file.samples;
}

}  // namespace

extern "C" {

void raman_io_default_options(raman_io_options *options) {
  if (!options) return;
  *options = raman_io_options{};
}

int raman_io_read_file(const char *path, const raman_io_options *options, raman_io_file **file, char *message,
                       size_t message_size) {
  // Checked before read_into, which writes through `file` at once. On this error *file is left as
  // it was.
  if (!path || !file) {
    put_message(message, message_size, "a pointer argument is null");
    return RAMAN_IO_ERROR_NULL_POINTER;
  }
  return read_into(options, file, message, message_size,
                   [&](const wsio::ReadOptions &read_options) { return wsio::read_spectrum_file(path, read_options); });
}

int raman_io_read_buffer(const void *bytes, size_t size, const char *source_name, const raman_io_options *options,
                         raman_io_file **file, char *message, size_t message_size) {
  // Null bytes are accepted with size 0, which is an empty input.
  if ((!bytes && size > 0) || !file) {
    put_message(message, message_size, "a pointer argument is null");
    return RAMAN_IO_ERROR_NULL_POINTER;
  }
  const std::string_view view(static_cast<const char *>(bytes), bytes ? size : 0);
  // The caller's name goes through the same treatment as a path, so "-" appears as "<stdin>" in
  // messages.
  const std::string name = source_name ? wsio::source_name(source_name) : "input";
  // The options are taken by value because the limits are replaced here, resolved against the
  // machine's physical memory. The source only views the caller's bytes, which must stay unchanged
  // until the call returns.
  return read_into(options, file, message, message_size, [&](wsio::ReadOptions read_options) {
    read_options.limits = wsio::resolved_limits(read_options.limits, wsio::physical_memory_bytes());
    wsio::MemorySource source(view);
    return wsio::read_spectrum_source(source, name, read_options);
  });
}

int raman_io_probe_file(const char *path, int *layout, char *message, size_t message_size) {
  if (!path || !layout) {
    put_message(message, message_size, "a pointer argument is null");
    return RAMAN_IO_ERROR_NULL_POINTER;
  }
  // Only the exact path "-" is refused; a file of that name can still be probed as "./-".
  if (std::strcmp(path, "-") == 0) {
    put_message(message, message_size, "standard input cannot be probed: what is read of it is gone");
    return RAMAN_IO_ERROR_BAD_OPTION;
  }
  try {
    const auto form = wsio::probe_spectrum_file(path);
    if (!form) {
      put_message(message, message_size, form.failure().message);
      // Unlike in read_into, every kind other than io is reported as bad input. *layout is written
      // on success only, and any form but SPC and JCAMP gives RAMAN_IO_LAYOUT_AUTO.
      return form.failure().kind == wsio::Failure::Kind::io ? RAMAN_IO_ERROR_CANNOT_READ : RAMAN_IO_ERROR_BAD_INPUT;
    }
    *layout = *form == wsio::Layout::spc     ? RAMAN_IO_LAYOUT_SPC
              : *form == wsio::Layout::jcamp ? RAMAN_IO_LAYOUT_JCAMP
                                             : RAMAN_IO_LAYOUT_AUTO;
    put_message(message, message_size, "");
    return RAMAN_IO_OK;
  } catch (const std::bad_alloc &) {
    put_message(message, message_size, "out of memory");
    return RAMAN_IO_ERROR_OUT_OF_MEMORY;
  }
}

// Deleting null does nothing, so a handle left null by a failed read may be passed too.
void raman_io_free(raman_io_file *file) { delete file; }

int raman_io_layout(const raman_io_file *file) {
  if (!file) return 0;
  // Without a default case, a compiler that warns about unhandled enumerators can point out a
  // layout missing here.
  switch (file->file.layout) {
    case wsio::Layout::single_column: return RAMAN_IO_LAYOUT_ONE_COLUMN;
    case wsio::Layout::columns: return RAMAN_IO_LAYOUT_COLUMNS;
    case wsio::Layout::long_format: return RAMAN_IO_LAYOUT_LONG;
    case wsio::Layout::wide: return RAMAN_IO_LAYOUT_WIDE;
    case wsio::Layout::jcamp: return RAMAN_IO_LAYOUT_JCAMP;
    case wsio::Layout::spc: return RAMAN_IO_LAYOUT_SPC;
  }
  return 0;
}

int64_t raman_io_count(const raman_io_file *file) { return file ? static_cast<int64_t>(file->file.count) : 0; }
int64_t raman_io_samples(const raman_io_file *file) { return file ? static_cast<int64_t>(file->file.samples) : 0; }

// An empty axis gives null, because data() of an empty vector need not be null and must not be
// read through.
const double *raman_io_axis(const raman_io_file *file) {
  return file && !file->file.axis.empty() ? file->file.axis.data() : nullptr;
}

const double *raman_io_spectra(const raman_io_file *file) {
  return file && !file->file.spectra.empty() ? file->file.spectra.data() : nullptr;
}

int raman_io_axis_kind(const raman_io_file *file) {
  if (!file) return RAMAN_IO_AXIS_NONE;
  switch (file->file.axis_kind) {
    // An axis whose kind was not recognised still has values, so it is reported as OTHER; for a
    // given file NONE means that raman_io_axis returns null.
    case wsio::AxisKind::none: return file->file.axis.empty() ? RAMAN_IO_AXIS_NONE : RAMAN_IO_AXIS_OTHER;
    case wsio::AxisKind::raman_shift: return RAMAN_IO_AXIS_RAMAN_SHIFT;
    case wsio::AxisKind::wavenumber: return RAMAN_IO_AXIS_WAVENUMBER;
    case wsio::AxisKind::wavelength: return RAMAN_IO_AXIS_WAVELENGTH;
    case wsio::AxisKind::pixel: return RAMAN_IO_AXIS_PIXEL;
    case wsio::AxisKind::other: return RAMAN_IO_AXIS_OTHER;
  }
  return RAMAN_IO_AXIS_OTHER;
}

const char *raman_io_axis_name(const raman_io_file *file) { return file ? file->file.axis_name.c_str() : ""; }
const char *raman_io_axis_unit(const raman_io_file *file) { return file ? file->file.axis_unit.c_str() : ""; }
const char *raman_io_intensity_unit(const raman_io_file *file) {
  return file ? file->file.intensity_unit.c_str() : "";
}

// The index is checked against count, not names.size(), so names must hold an entry for each
// spectrum.
const char *raman_io_name(const raman_io_file *file, int64_t k) {
  return in_file(file, k) ? file->file.names[static_cast<std::size_t>(k)].c_str() : "";
}

const double *raman_io_positions(const raman_io_file *file) {
  return file && !file->file.positions.empty() ? file->file.positions.data() : nullptr;
}

int64_t raman_io_note_count(const raman_io_file *file) {
  return file ? static_cast<int64_t>(file->file.notes.size()) : 0;
}

const char *raman_io_note(const raman_io_file *file, int64_t index) {
  if (!file || index < 0 || static_cast<std::uint64_t>(index) >= file->file.notes.size()) return "";
  return file->file.notes[static_cast<std::size_t>(index)].c_str();
}

int64_t raman_io_header_lines(const raman_io_file *file) {
  return file ? static_cast<int64_t>(file->file.header.size()) : 0;
}

int64_t raman_io_header_fields(const raman_io_file *file, int64_t line) {
  if (!file || line < 0 || static_cast<std::uint64_t>(line) >= file->file.header.size()) return 0;
  return static_cast<int64_t>(file->file.header[static_cast<std::size_t>(line)].size());
}

const char *raman_io_header_field(const raman_io_file *file, int64_t line, int64_t field) {
  // raman_io_header_fields returns 0 for a null file or a line out of range, so this one test
  // covers those cases as well: no field is below 0.
  if (field < 0 || field >= raman_io_header_fields(file, line)) return "";
  return file->file.header[static_cast<std::size_t>(line)][static_cast<std::size_t>(field)].c_str();
}

// Returns 0 for a null file or an index out of range.
int64_t raman_io_sample_line(const raman_io_file *file, int64_t k, int64_t i) {
  if (!in_spectrum(file, k, i)) return 0;
  return static_cast<int64_t>(file->file.sample_line(static_cast<std::size_t>(k), static_cast<std::size_t>(i)));
}

int raman_io_takes_result(const raman_io_file *file, int64_t k, int64_t i) {
  if (!in_spectrum(file, k, i)) return 0;
  return wsio::takes_result(file->file, static_cast<std::size_t>(k), static_cast<std::size_t>(i)) ? 1 : 0;
}

int raman_io_write_table(const raman_io_file *file, const double *results, const double *baseline_free, int digits,
                         int threads, raman_io_sink sink, void *user) {
  // Null results are accepted only when the file has no samples to write, that is when count times
  // samples is 0.
  if (!file || !sink || (!results && file->file.count * file->file.samples > 0)) return RAMAN_IO_ERROR_NULL_POINTER;
  if (digits < 0 || digits > 17 || threads < 0) return RAMAN_IO_ERROR_BAD_OPTION;
  // A wide table is refused a baseline-free column before anything reaches the sink.
  if (baseline_free && file->file.layout == wsio::Layout::wide) return RAMAN_IO_ERROR_BAD_OPTION;
  try {
    const wsio::OutputColumns columns{results, baseline_free, digits, threads};
    // The sink returns 0 to go on; any other value becomes false here, and the call ends with
    // RAMAN_IO_ERROR_STOPPED. Pieces carry a length and need not end in a NUL.
    const bool finished = wsio::write_table(file->file, columns, [&](std::string_view piece) {
      return sink(piece.data(), piece.size(), user) == 0;
    });
    return finished ? RAMAN_IO_OK : RAMAN_IO_ERROR_STOPPED;
  } catch (const std::bad_alloc &) {
    return RAMAN_IO_ERROR_OUT_OF_MEMORY;
  }
}

std::size_t raman_io_shown_text(const char *text, size_t length, size_t max_chars, char *out, size_t out_size) {
  const std::string shown = text ? wsio::shown(std::string_view(text, length), max_chars) : std::string();
  put_message(out, out_size, shown);
  // The full length, even when the copy was cut. For a shown text of 10 bytes and out_size 8, the
  // caller gets at most 7 bytes and the NUL, and the return value 10 tells it that 11 bytes are
  // needed. A null `out` just measures.
  return shown.size();
}

int raman_io_parse_number(const char *text, size_t length, int decimal, double *value) {
  if ((!text && length > 0) || !value) return RAMAN_IO_ERROR_NULL_POINTER;
  // The mark must be stated: RAMAN_IO_DECIMAL_ANY is refused like an unknown value.
  if (decimal != RAMAN_IO_DECIMAL_POINT && decimal != RAMAN_IO_DECIMAL_COMMA) return RAMAN_IO_ERROR_BAD_OPTION;
  const wsio::ParsedNumber parsed = wsio::parse_number(
      std::string_view(text ? text : "", length),
      decimal == RAMAN_IO_DECIMAL_COMMA ? wsio::DecimalMark::comma : wsio::DecimalMark::point);
  // *value keeps its old content when the text does not parse.
  if (parsed.status != wsio::ParsedNumber::Status::ok) return RAMAN_IO_ERROR_BAD_INPUT;
  *value = parsed.value;
  return RAMAN_IO_OK;
}

std::size_t raman_io_format_number(double value, int digits, int decimal, char *out, size_t out_size) {
  std::string text;
  // There is no status to return here, so digits outside 0 to 17 fall back to the shortest form,
  // where raman_io_write_table reports an error. Likewise any decimal other than COMMA gives a
  // point.
  if (digits < 0 || digits > 17) digits = wsio::kShortestDigits;
  wsio::append_number(text, value, digits,
                      decimal == RAMAN_IO_DECIMAL_COMMA ? wsio::DecimalMark::comma : wsio::DecimalMark::point);
  put_message(out, out_size, text);
  return text.size();
}

// Returns string literals, which the caller must not free and which outlive any file object.
const char *raman_io_status_text(int status) {
  switch (status) {
    case RAMAN_IO_OK: return "success";
    case RAMAN_IO_ERROR_NULL_POINTER: return "a pointer argument is null";
    case RAMAN_IO_ERROR_BAD_OPTION: return "an option is outside its values";
    case RAMAN_IO_ERROR_BAD_INPUT: return "the input is not a spectrum file the reader can place";
    case RAMAN_IO_ERROR_CANNOT_READ: return "the input cannot be read";
    case RAMAN_IO_ERROR_OUT_OF_MEMORY: return "out of memory";
    case RAMAN_IO_ERROR_STOPPED: return "the output was stopped by its sink";
    default: return "unknown status";
  }
}

const char *raman_io_version(void) { return RAMAN_DENOISE_VERSION; }

}  // extern "C"
