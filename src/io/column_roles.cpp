/*
 * Works out from a table's header lines what role each column plays: the axis, a further axis, a
 * spectrum to denoise, or a column passed through. header_names picks the line of names and a
 * units line below it, and column_name splits a name into base and unit. column_roles then matches
 * the bases against word lists, settles the axis by preference or by the user's choice, and
 * applies the user's list through listed_columns. Matching runs on text folded by normalised, so
 * new entries in the word lists must be written in that folded form, "cm 1" rather than "cm-1".
 */
#include "column_roles.h"

#include <algorithm>
#include <array>

#include "message_text.h"

namespace wsio {
namespace {

// Folds ASCII letters alone, whatever the locale. The bytes of UTF-8 characters pass through
// unchanged, so "µm" and "cm⁻¹" are compared as written.
char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Lower case, '_' '-' '.' '#' as blanks, runs of blanks as one.
std::string normalised(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const char d = c == '_' || c == '-' || c == '.' || c == '#' || c == '\t' ? ' ' : lower_char(c);
    // Drops a blank at the start or after another blank, so "Raman__Shift" and "#raman-shift" both
    // give "raman shift".
    if (d == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += d;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A header field as a name: without '#' marks, surrounding blanks and
// double quotes ("" inside quotes standing for one quote).
std::string name_of(std::string_view field) {
  while (!field.empty() && (field.front() == '#' || field.front() == ' ')) field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  // A lone quote mark, or a quote at one end only, is part of the name and stays.
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return std::string(field);
  std::string name;
  const std::string_view quoted = field.substr(1, field.size() - 2);
  for (std::size_t at = 0; at < quoted.size(); ++at) {
    name += quoted[at];
    // The first quote of a pair has just been copied; stepping over the second turns "5"" disc"
    // into 5" disc.
    if (quoted[at] == '"' && at + 1 < quoted.size() && quoted[at + 1] == '"') ++at;
  }
  return name;
}

bool one_of(std::string_view text, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), text) != names.end();
}

// The order in which column_roles looks for an axis. AxisKind::none is absent because a column of
// that kind is no candidate.
const std::array<AxisKind, 5> kPreference = {AxisKind::raman_shift, AxisKind::wavenumber, AxisKind::wavelength,
                                             AxisKind::pixel, AxisKind::other};

}  // namespace

const char *axis_kind_text(AxisKind kind) {
  switch (kind) {
    case AxisKind::none: return "none";
    case AxisKind::raman_shift: return "Raman shift";
    case AxisKind::wavenumber: return "wavenumber";
    case AxisKind::wavelength: return "wavelength";
    case AxisKind::pixel: return "pixel";
    case AxisKind::other: return "axis";
  }
  return "axis";
}

// Splits a header field in up to three tries: brackets, then a comma, then a known unit as the
// last words. "Raman Shift (cm-1)" gives base "raman shift" and unit "cm-1", while name keeps the
// whole text.
ColumnName column_name(std::string_view header_field) {
  ColumnName out;
  out.name = name_of(header_field);
  // A view into out.name, as are the pieces cut from it below, so out.name must not change while
  // they are in use.
  std::string_view name = out.name;
  // The unit: in brackets at the end, or after a comma.
  std::string_view base = name;
  // Brackets are tried before the comma, so a comma inside them stays part of the unit.
  const std::size_t open = name.find_first_of("([");
  if (open != std::string_view::npos) {
    const char close = name[open] == '(' ? ')' : ']';
    const std::size_t end = name.find(close, open + 1);
    // Without a closing bracket the unit runs to the end of the name. Text after a closing bracket
    // goes into neither unit nor base.
    out.unit = trimmed(name.substr(open + 1, (end == std::string_view::npos ? name.size() : end) - open - 1));
    base = name.substr(0, open);
  } else if (const std::size_t comma = name.find(','); comma != std::string_view::npos) {
    out.unit = trimmed(name.substr(comma + 1));
    base = name.substr(0, comma);
  }
  out.base = normalised(base);
  // "Raman shift cm-1", "Wavenumber / cm-1": a unit after the words.
  if (out.unit.empty()) {
    // These are matched against the normalised base, where "cm-1" has become "cm 1". The forms
    // with a slash come first: for "wavenumber / cm 1", trying " cm 1" earlier would leave
    // "wavenumber /" as the base, which no word list holds.
    for (const std::string_view unit : {" / cm 1", " cm 1", " cm^ 1", " 1/cm", " / nm", " nm"}) {
      // The strict size test keeps at least one character of base.
      if (out.base.size() > unit.size() && out.base.compare(out.base.size() - unit.size(), unit.size(), unit) == 0) {
        out.base.resize(out.base.size() - unit.size());
        out.unit = unit == " / nm" || unit == " nm" ? "nm" : "cm-1";
        break;
      }
    }
  }
  return out;
}

// Reciprocal centimetres count as Raman shift here; AxisKind::wavenumber comes only from a
// column's name, in axis_kind_of. An empty or unknown unit gives none.
AxisKind axis_kind_of_unit(std::string_view unit) {
  const std::string text = normalised(unit);
  if (one_of(text, {"nm", "nanometer", "nanometers", "nanometre", "nanometres", "um", "µm"})) return AxisKind::wavelength;
  if (one_of(text, {"1/cm", "cm 1", "cm^ 1", "cm^{ 1}", "/cm", "cm⁻¹", "rel 1/cm", "rel cm 1", "raman shift"})) {
    return AxisKind::raman_shift;
  }
  if (one_of(text, {"pixel", "pixels", "px", "#"})) return AxisKind::pixel;
  return AxisKind::none;
}

// The whole base must match, not a part of it, so "raman intensity" is no axis. The unit is
// consulted just for the plain x-axis names, where "X-Axis [nm]" gives wavelength and "X-Axis"
// alone gives other.
AxisKind axis_kind_of(const ColumnName &name) {
  const std::string &base = name.base;
  if (one_of(base, {"raman shift", "ramanshift", "raman shifts", "shift", "raman", "wave", "raman shift cm",
                    "rel wavenumber", "relative wavenumber", "rel wavenumbers"})) {
    return AxisKind::raman_shift;
  }
  if (one_of(base, {"wavenumber", "wavenumbers", "wave number", "wave numbers", "wn"})) return AxisKind::wavenumber;
  if (one_of(base, {"wavelength", "wavelengths", "wave length", "lambda", "wl"})) return AxisKind::wavelength;
  if (one_of(base, {"pixel", "pixels", "pixel index", "pixel number", "pixel no", "px", "ccd pixel", "channel"})) {
    return AxisKind::pixel;
  }
  if (one_of(base, {"x axis", "xaxis", "abscissa"})) {
    const AxisKind by_unit = axis_kind_of_unit(name.unit);
    return by_unit == AxisKind::none ? AxisKind::other : by_unit;
  }
  return AxisKind::none;
}

// These names do not overlap with those of axis_kind_of: "x" is a position, "x axis" an axis.
bool is_position_name(const ColumnName &name) {
  return one_of(name.base, {"x", "y", "z", "x position", "y position", "z position", "position x", "position y",
                            "position z", "pos x", "pos y", "pos z", "xpos", "ypos", "zpos"});
}

// One field that is no known unit settles the answer as false. Empty fields are passed over, but a
// line of nothing else is no units line either.
bool is_units_line(const std::vector<std::string> &fields) {
  bool unit_seen = false;
  for (const std::string &field : fields) {
    const std::string text = normalised(name_of(field));
    if (text.empty()) continue;
    // A pixel kind is deliberately not enough: "Pixel,Counts" is read as a line of names.
    const bool axis_unit = axis_kind_of_unit(text) == AxisKind::wavelength || axis_kind_of_unit(text) == AxisKind::raman_shift;
    const bool unit = axis_unit || one_of(text, {"counts", "count", "cts", "ccd cts", "ccd counts", "a u", "au",
                                                 "arb u", "arb units", "arbitrary units", "%", "mw", "s", "ms",
                                                 "cnt", "photons", "electrons", "adu", "cps"});
    if (!unit) return false;
    unit_seen = true;
  }
  return unit_seen;
}

// Both results have exactly `columns` entries, even when a header line is shorter or longer than
// the table.
HeaderNames header_names(const std::vector<std::vector<std::string>> &header, std::size_t columns) {
  HeaderNames out;
  out.columns.resize(columns);
  out.units.resize(columns);
  if (header.empty()) return out;
  const bool units_below = header.size() >= 2 && is_units_line(header.back());
  // The names are on the last line, or on the one before it when the last holds units. Lines
  // further up are not used.
  const std::vector<std::string> &names = header[header.size() - (units_below ? 2 : 1)];
  for (std::size_t c = 0; c < columns && c < names.size(); ++c) {
    out.columns[c] = column_name(names[c]);
    out.units[c] = out.columns[c].unit;
  }
  if (units_below) {
    for (std::size_t c = 0; c < columns && c < header.back().size(); ++c) {
      const std::string unit = name_of(header.back()[c]);
      // The units line wins over a unit in the name, but only in out.units; the unit inside
      // out.columns stays as the name gave it.
      if (!unit.empty()) out.units[c] = unit;
    }
  }
  return out;
}

// Takes a 0-based index and shows it counted from 1, the way listed_columns reads numbers. A
// column without a name gets the number alone.
std::string column_label(const HeaderNames &names, std::size_t column) {
  std::string label = "column " + std::to_string(column + 1);
  if (column < names.columns.size() && !names.columns[column].name.empty()) {
    label += " '" + shown(names.columns[column].name, 40) + "'";
  }
  return label;
}

// Resolves the items in the order listed and stops at the first that names no column. A list of
// blanks and commas alone succeeds with no columns, so callers must handle an empty result.
Outcome<std::vector<std::size_t>> listed_columns(const std::string &list, const HeaderNames &names,
                                                 std::string_view option, std::string_view source) {
  std::vector<std::size_t> out;
  const std::size_t columns = names.columns.size();
  std::size_t begin = 0;
  while (begin <= list.size()) {
    // Without a further comma, find returns npos and the minimum is the list's end; begin then
    // becomes size + 1, which ends the loop.
    const std::size_t end = std::min(list.find(',', begin), list.size());
    const std::string item = trimmed(std::string_view(list).substr(begin, end - begin));
    begin = end + 1;
    if (item.empty()) continue;
    // Digits (and two joined by a dash) are column numbers, even where a
    // column is named so; anything else a name.
    std::vector<std::size_t> found;
    // The search starts at the second character, so a leading dash never splits an item. "4-6"
    // gives 4 and 6; "Raw-data" is split too, but its halves are no numbers and the whole item is
    // looked up as a name.
    const std::size_t dash = item.find('-', 1);
    const auto number = [](const std::string &text) -> std::optional<std::size_t> {
      // At most nine digits, so std::stoul cannot overflow; longer digit strings are treated as
      // names.
      if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
      }
      return static_cast<std::size_t>(std::stoul(text));
    };
    const auto low = number(trimmed(item.substr(0, dash)));
    const auto high = dash == std::string::npos ? low : number(trimmed(item.substr(dash + 1)));
    if (low && high) {
      // Zero, a reversed range such as "6-4" or a number past the last column leaves found empty,
      // which is reported below.
      if (*low >= 1 && *low <= *high && *high <= columns) {
        for (std::size_t c = *low; c <= *high; ++c) found.push_back(c - 1);
      }
    } else {
      for (std::size_t c = 0; c < columns; ++c) {
        const ColumnName &name = names.columns[c];
        // Matches the full name or the base without its unit. Items hold no commas, so a column
        // "Intensity, counts" is reached as "intensity". The first matching column wins.
        if (!name.name.empty() && (normalised(name.name) == normalised(item) || name.base == normalised(item))) {
          found.push_back(c);
          break;
        }
      }
    }
    if (found.empty()) {
      std::string known;
      for (std::size_t c = 0; c < columns && c < 12; ++c) known += (c ? ", " : "") + column_label(names, c);
      if (columns > 12) known += ", ...";
      return Failure{std::string(source) + ": " + std::string(option) + " " + shown(item, 40) +
                         ": no such column (the table has " + std::to_string(columns) + " columns: " + known + ")",
                     Failure::Kind::option};
    }
    for (const std::size_t c : found) {
      // Overlaps are kept once, at their first mention: "2,1-3" gives indices 1, 0, 2.
      if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
  }
  return out;
}

// Settles the axis first, then further axes, then the user's list, since each step reads the roles
// set before it. For "Wavelength [nm],Raman shift,Raw" the axis is the second column, the first
// becomes other_axis and the third stays a spectrum.
Outcome<ColumnRoles> column_roles(const HeaderNames &names, const ColumnChoice &choice, std::string_view source) {
  const std::size_t columns = names.columns.size();
  ColumnRoles out;
  out.roles.assign(columns, ColumnRole::spectrum);
  std::vector<AxisKind> kinds(columns);
  for (std::size_t c = 0; c < columns; ++c) kinds[c] = axis_kind_of(names.columns[c]);

  if (!choice.axis_column.empty()) {
    auto chosen = listed_columns(choice.axis_column, names, "--axis-column", source);
    if (!chosen) return chosen.failure();
    if (chosen->size() != 1) {
      return Failure{std::string(source) + ": --axis-column names one column, not " + shown(choice.axis_column, 40),
                     Failure::Kind::option};
    }
    out.axis = (*chosen)[0];
  } else {
    bool found = false;
    for (const AxisKind kind : kPreference) {
      // Finds the leftmost column of this kind; a preferred kind further right still beats a
      // lesser one further left.
      const auto match = std::find(kinds.begin(), kinds.end(), kind);
      if (match != kinds.end()) {
        out.axis = static_cast<std::size_t>(match - kinds.begin());
        found = true;
        break;
      }
    }
    if (!found) out.axis = 0;
  }
  // Needs at least one column, as the index is not checked.
  out.axis_kind = kinds[out.axis];
  if (out.axis_kind == AxisKind::none || out.axis_kind == AxisKind::other) {
    // The unit fills in a kind the name did not give, including one from the units line: "X-Axis"
    // above "nm" becomes wavelength. A name that states its kind is not overruled.
    const AxisKind by_unit = axis_kind_of_unit(names.units[out.axis]);
    if (by_unit != AxisKind::none) out.axis_kind = by_unit;
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (c == out.axis) {
      out.roles[c] = ColumnRole::axis;
    } else if (kinds[c] != AxisKind::none) {
      out.roles[c] = ColumnRole::other_axis;
    }
  }

  if (!choice.columns.empty()) {
    auto listed = listed_columns(choice.columns, names, "--columns", source);
    if (!listed) return listed.failure();
    for (std::size_t c = 0; c < columns; ++c) {
      // Unlisted spectra are set aside before the listed ones are restored. Other axes keep their
      // role so that the loop below can notice when one is listed.
      if (out.roles[c] == ColumnRole::spectrum) out.roles[c] = ColumnRole::passed;
    }
    for (const std::size_t c : *listed) {
      if (c == out.axis) {
        return Failure{std::string(source) + ": --columns lists the axis, " + column_label(names, c) +
                           ": it is not denoised (--axis-column chooses another axis)",
                       Failure::Kind::option};
      }
      if (out.roles[c] == ColumnRole::other_axis) {
        out.notes.push_back(std::string(source) + ": " + column_label(names, c) + " is named like an axis (" +
                            axis_kind_text(kinds[c]) + ") but is denoised as a spectrum, as --columns asks");
      }
      out.roles[c] = ColumnRole::spectrum;
    }
  }
  if (std::none_of(out.roles.begin(), out.roles.end(), [](ColumnRole role) { return role == ColumnRole::spectrum; })) {
    return Failure{std::string(source) + ": no spectrum to denoise: every column is an axis or left out (" +
                   column_label(names, out.axis) + " is the axis); --columns LIST says which columns are spectra"};
  }

  // Gathered after --columns has been applied, so an axis-like column that the user listed is not
  // reported as unchanged.
  std::string others;
  for (std::size_t c = 0; c < columns; ++c) {
    if (out.roles[c] == ColumnRole::other_axis) others += (others.empty() ? "" : ", ") + column_label(names, c);
  }
  if (!others.empty()) {
    out.notes.push_back(std::string(source) + ": the axis is " + column_label(names, out.axis) + " (" +
                        axis_kind_text(out.axis_kind == AxisKind::none ? AxisKind::other : out.axis_kind) +
                        "); written through unchanged, not denoised: " + others +
                        " (--axis-column NAME|N chooses another axis)");
  }
  return out;
}

}  // namespace wsio
