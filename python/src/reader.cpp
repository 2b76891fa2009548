// wavelet_smooth._reader: the reader library (libwavelet_smooth_io, its C
// interface) for Python.
//
// read_file(path, separator, decimal, layout, axis_column, columns) takes the
// options as the C interface's values (the Python layer checks and converts
// the keyword arguments) and returns a dict of what was read: layout,
// axis (float64 array or None), spectra (float64 array, count x samples),
// names, axis_name, axis_unit, intensity_unit, axis_kind, positions
// (count x 2 float64 array or None), notes, header.  The file is read with
// the GIL released.  A failure returns (status, message) instead, for the
// Python layer to raise.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "wavelet_smooth_io.h"

namespace py = pybind11;

namespace {

struct FreeFile {
  void operator()(raman_io_file *file) const { raman_io_free(file); }
};
using File = std::unique_ptr<raman_io_file, FreeFile>;

py::array_t<double> copied(const double *values, py::ssize_t rows, py::ssize_t columns) {
  py::array_t<double> out(columns > 0 ? std::vector<py::ssize_t>{rows, columns} : std::vector<py::ssize_t>{rows});
  if (rows * std::max<py::ssize_t>(columns, 1) > 0) {
    std::memcpy(out.mutable_data(), values, sizeof(double) * static_cast<std::size_t>(rows * std::max<py::ssize_t>(columns, 1)));
  }
  return out;
}

const char *layout_name(int layout) {
  switch (layout) {
    case RAMAN_IO_LAYOUT_ONE_COLUMN: return "one column";
    case RAMAN_IO_LAYOUT_LONG: return "long";
    case RAMAN_IO_LAYOUT_WIDE: return "wide";
    case RAMAN_IO_LAYOUT_JCAMP: return "jcamp";
    case RAMAN_IO_LAYOUT_SPC: return "spc";
    default: return "columns";
  }
}

const char *kind_name(int kind) {
  switch (kind) {
    case RAMAN_IO_AXIS_RAMAN_SHIFT: return "raman shift";
    case RAMAN_IO_AXIS_WAVENUMBER: return "wavenumber";
    case RAMAN_IO_AXIS_WAVELENGTH: return "wavelength";
    case RAMAN_IO_AXIS_PIXEL: return "pixel";
    case RAMAN_IO_AXIS_OTHER: return "other";
    default: return "none";
  }
}

py::object read_file(const std::string &path, int separator, int decimal, int layout, const std::string &axis_column,
                   const std::string &columns) {
  raman_io_options options;
  raman_io_default_options(&options);
  options.separator = separator;
  options.decimal = decimal;
  options.layout = layout;
  options.axis_column = axis_column.c_str();
  options.columns = columns.c_str();
  raman_io_file *read = nullptr;
  char message[RAMAN_IO_MESSAGE_SIZE];
  int status;
  {
    py::gil_scoped_release released;
    status = raman_io_read_file(path.c_str(), &options, &read, message, sizeof message);
  }
  if (status != RAMAN_IO_OK) return py::make_tuple(status, std::string(message));
  const File file(read);
  const auto count = static_cast<py::ssize_t>(raman_io_count(file.get()));
  const auto samples = static_cast<py::ssize_t>(raman_io_samples(file.get()));
  py::dict out;
  out["layout"] = layout_name(raman_io_layout(file.get()));
  const double *axis = raman_io_axis(file.get());
  out["axis"] = axis ? py::object(copied(axis, samples, 0)) : py::none();
  out["spectra"] = copied(raman_io_spectra(file.get()), count, samples);
  std::vector<std::string> names, notes;
  for (py::ssize_t k = 0; k < count; ++k) names.emplace_back(raman_io_name(file.get(), k));
  for (int64_t k = 0; k < raman_io_note_count(file.get()); ++k) notes.emplace_back(raman_io_note(file.get(), k));
  out["names"] = names;
  out["notes"] = notes;
  out["axis_name"] = std::string(raman_io_axis_name(file.get()));
  out["axis_unit"] = std::string(raman_io_axis_unit(file.get()));
  out["intensity_unit"] = std::string(raman_io_intensity_unit(file.get()));
  out["axis_kind"] = kind_name(raman_io_axis_kind(file.get()));
  const double *positions = raman_io_positions(file.get());
  out["positions"] = positions ? py::object(copied(positions, count, 2)) : py::none();
  // Header fields as written: UTF-8, other bytes (Latin-1) kept as
  // surrogate escapes.
  py::list header;
  for (int64_t line = 0; line < raman_io_header_lines(file.get()); ++line) {
    py::list fields;
    for (int64_t field = 0; field < raman_io_header_fields(file.get(), line); ++field) {
      const char *text = raman_io_header_field(file.get(), line, field);
      fields.append(py::reinterpret_steal<py::object>(
          PyUnicode_DecodeUTF8(text, static_cast<py::ssize_t>(std::strlen(text)), "surrogateescape")));
    }
    header.append(fields);
  }
  out["header"] = header;
  return out;
}

}  // namespace

PYBIND11_MODULE(_reader, m) {
  m.doc() = "The reader library libwavelet_smooth_io (see wavelet_smooth.read).";
  m.def("read_file", &read_file, py::arg("path"), py::arg("separator"), py::arg("decimal"), py::arg("layout"),
        py::arg("axis_column"), py::arg("columns"));
  m.attr("BAD_OPTION") = static_cast<int>(RAMAN_IO_ERROR_BAD_OPTION);
  m.attr("BAD_INPUT") = static_cast<int>(RAMAN_IO_ERROR_BAD_INPUT);
  m.attr("CANNOT_READ") = static_cast<int>(RAMAN_IO_ERROR_CANNOT_READ);
  m.attr("OUT_OF_MEMORY") = static_cast<int>(RAMAN_IO_ERROR_OUT_OF_MEMORY);
  m.def("version", &raman_io_version);
}
