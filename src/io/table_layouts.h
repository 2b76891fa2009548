// From the cells of a text table to its spectra, in the layout it is in:
// one column, columns, a map in long format, one spectrum per row.
#pragma once

#include <string_view>

#include "delimited_table.h"
#include "outcome.h"
#include "spectrum_file.h"

namespace wsio {

// Which columns of a table starting with these header lines keep their
// texts: the axis columns, the columns that are passed through, and those
// that may be a map's positions and shifts.
ColumnTexts planned_texts(const std::vector<std::vector<std::string>> &header, std::size_t columns,
                          const ReadOptions &options);

Outcome<SpectrumFile> table_spectra(DelimitedTable &&table, std::string_view source, const ReadOptions &options);

}  // namespace wsio
