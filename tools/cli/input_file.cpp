/*
 * Wraps the reader library's C calls in C++ values: a reading becomes either an InputFile that
 * owns the library's handle or a Failure with a message and an exit status. Both ways of reading
 * build the library's options from the same choices and map its status codes alike. Writing goes
 * the other way: the library hands over pieces of the table, and a small relay passes them to the
 * caller's sink and keeps the sink's failure text until the library call returns.
 */
#include "input_file.h"

#include <optional>

namespace cli {

namespace {

raman_io_options options_of(const ReadChoices &choices) {
  raman_io_options options;
  // Defaults go in first, so that option fields not assigned below still hold what the library
  // chose.
  raman_io_default_options(&options);
  options.separator = choices.separator;
  options.decimal = choices.decimal;
  options.layout = choices.layout;
  // Borrowed pointers: the options are usable only while `choices` lives and its two strings stay
  // unchanged.
  options.axis_column = choices.axis_column.c_str();
  options.columns = choices.columns.c_str();
  return options;
}

// The exit status of a reading's status.
int exit_status(int status) {
  switch (status) {
    case RAMAN_IO_ERROR_CANNOT_READ:
    case RAMAN_IO_ERROR_OUT_OF_MEMORY: return kIoError;
    case RAMAN_IO_ERROR_BAD_OPTION: return kUsage;
    // Any code not named above counts as bad input, RAMAN_IO_OK too, so callers test for success
    // first.
    default: return kBadInput;
  }
}

}  // namespace

Outcome<InputFile> InputFile::read(const std::string &path, const ReadChoices &choices) {
  const raman_io_options options = options_of(choices);
  raman_io_file *file = nullptr;
  char message[RAMAN_IO_MESSAGE_SIZE];
  const int status = raman_io_read_file(path.c_str(), &options, &file, message, sizeof message);
  if (status != RAMAN_IO_OK) return Failure{message, exit_status(status)};
  // From here the InputFile owns the handle; its deleter calls raman_io_free.
  return InputFile(file);
}

Outcome<InputFile> InputFile::read_bytes(const char *bytes, std::size_t size, const std::string &source,
                                         const ReadChoices &choices) {
  const raman_io_options options = options_of(choices);
  raman_io_file *file = nullptr;
  char message[RAMAN_IO_MESSAGE_SIZE];
  const int status = raman_io_read_buffer(bytes, size, source.c_str(), &options, &file, message, sizeof message);
  if (status != RAMAN_IO_OK) return Failure{message, exit_status(status)};
  return InputFile(file);
}

std::vector<std::string> InputFile::names() const {
  std::vector<std::string> out;
  out.reserve(count());
  for (std::size_t k = 0; k < count(); ++k) out.push_back(name(k));
  return out;
}

std::vector<std::vector<std::string>> InputFile::header() const {
  std::vector<std::vector<std::string>> lines;
  for (int64_t line = 0; line < raman_io_header_lines(file_.get()); ++line) {
    lines.emplace_back();
    // The field count is asked per line, so the rows may differ in length.
    for (int64_t field = 0; field < raman_io_header_fields(file_.get(), line); ++field) {
      lines.back().emplace_back(raman_io_header_field(file_.get(), line, field));
    }
  }
  return lines;
}

std::vector<std::string> InputFile::notes() const {
  std::vector<std::string> out;
  for (int64_t k = 0; k < raman_io_note_count(file_.get()); ++k) out.emplace_back(raman_io_note(file_.get(), k));
  return out;
}

namespace {

struct Relay {
  TablePieces sink;
  void *user;
  std::string failure;
};

int relay_piece(const char *bytes, std::size_t size, void *user) {
  auto *relay = static_cast<Relay *>(user);
  // Overwritten with every piece; an empty string means go on, and a non-empty one gives the
  // nonzero return that asks the library to stop.
  relay->failure = relay->sink(std::string_view(bytes, size), relay->user);
  return relay->failure.empty() ? 0 : 1;
}

}  // namespace

std::optional<Failure> write_table(const InputFile &input, const double *results, const double *baseline_free,
                                   int digits, int threads, TablePieces sink, void *user) {
  Relay relay{sink, user, {}};
  const int status = raman_io_write_table(input.get(), results, baseline_free, digits, threads, relay_piece, &relay);
  if (status == RAMAN_IO_OK) return std::nullopt;
  // The sink refused a piece, so its own message is reported instead of the library's status text.
  if (status == RAMAN_IO_ERROR_STOPPED) return Failure{relay.failure, kIoError};
  return Failure{std::string("cannot write the table: ") + raman_io_status_text(status), kIoError};
}

}  // namespace cli
