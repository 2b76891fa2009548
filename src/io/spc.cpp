/*
 * Decodes SPC binary files held in memory into a SpectrumFile. The reader checks the version and
 * flags, then walks the file once to locate every subfile's header, X array and Y block, testing
 * each offset against the file's size. Only then are axes and values decoded, from those recorded
 * offsets, so the decoding steps need no bounds checks of their own. Subfiles whose axes differ
 * are merged onto one axis, and the labels and header fields are filled in last. A problem found
 * on the way ends the reading with a Failure that names the source.
 */
#include "spc.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "message_text.h"

namespace wsio {
namespace {

constexpr unsigned char kNewFormat = 0x4B;
constexpr unsigned char kMostSignificantFirst = 0x4C;
constexpr unsigned char kOldFormat = 0x4D;

constexpr unsigned kTsprec = 0x01;  // 16-bit integer Y
constexpr unsigned kTmulti = 0x04;  // several subfiles
constexpr unsigned kTalabs = 0x20;  // axis labels in fcatxt
constexpr unsigned kTxyxys = 0x40;  // an X array per subfile
constexpr unsigned kTxvals = 0x80;  // an f32 X array

constexpr std::size_t kSubfileHeader = 32;
constexpr std::size_t kDirectoryEntry = 12;
// The byte 0x80 read as a signed number. It marks values stored as f32 and is not a scale.
constexpr int kFloatExponent = -128;
// Exponents of real files lie far inside this (0 to 32 and small negative
// ones); beyond it the scale is not an instrument's.
constexpr int kMostExponent = 64;

// Little-endian fields at byte offsets of the file (checked by the caller
// to lie inside it).
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  // Goes through an unsigned type so that a byte such as 0xFF counts as 255 in the shifts of u16
  // and u32, not as -1.
  std::uint8_t u8(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
  std::int8_t i8(std::size_t at) const { return static_cast<std::int8_t>(u8(at)); }
  std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(u8(at) | (u8(at + 1) << 8)); }
  std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(std::size_t at) const {
    // The upper half is widened before the shift; as a promoted int, a value of 0x8000 or more
    // would not fit after moving 16 bits.
    return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
  }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  float f32(std::size_t at) const {
    const std::uint32_t bits = u32(at);
    float value;
    // Copies the bit pattern instead of converting the number. As u32 puts the bytes together by
    // shifts, the result does not depend on the byte order of the machine.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  double f64(std::size_t at) const {
    const std::uint64_t bits = static_cast<std::uint64_t>(u32(at)) | (static_cast<std::uint64_t>(u32(at + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A text field: cut at its first NUL, Latin-1 turned into UTF-8, control
  // characters as blanks.
  std::string text(std::size_t at, std::size_t size) const {
    std::string out;
    for (std::size_t k = at; k < at + size && k < bytes_.size() && bytes_[k] != '\0'; ++k) {
      const auto c = static_cast<unsigned char>(bytes_[k]);
      if (c < 0x20 || c == 0x7F) {
        out += ' ';
      } else if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        // Latin-1 codes equal the Unicode code points, so two UTF-8 bytes are enough: 0xB5 (the
        // micro sign) becomes 0xC2 0xB5.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }

 private:
  std::string_view bytes_;
};

std::string x_unit_label(unsigned code) {
  switch (code) {
    case 1: return "Wavenumber (cm-1)";
    case 2: return "Micrometers (um)";
    case 3: return "Wavelength (nm)";
    case 4: return "Seconds";
    case 5: return "Minutes";
    case 6: return "Hertz";
    case 9: return "Mass (m/z)";
    case 13: return "Raman shift (cm-1)";
    case 14: return "Energy (eV)";
    case 16: return "Diode number";
    case 17: return "Channel";
    case 22: return "Data points";
    default: return "X";
  }
}

std::string y_unit_label(unsigned code) {
  switch (code) {
    case 2: return "Absorbance";
    case 4: return "Counts";
    case 11: return "Percent";
    case 12: return "Intensity";
    case 13: return "Relative intensity";
    case 14: return "Energy";
    case 128: return "Transmission";
    case 129: return "Reflectance";
    case 131: return "Emission";
    default: return "Intensity";
  }
}

// Codes with a label but no kind of their own here, such as micrometers, seconds or mass, count as
// other.
AxisKind kind_of_x_code(unsigned code) {
  switch (code) {
    case 1: return AxisKind::wavenumber;
    case 3: return AxisKind::wavelength;
    case 13: return AxisKind::raman_shift;
    case 16:
    case 17:
    case 22: return AxisKind::pixel;
    default: return AxisKind::other;
  }
}

// One subfile's Y block: where it is, how its values are stored.
struct Subfile {
  // The offsets count from the start of the file and are set only by the two locate methods, which
  // check them against its size.
  std::size_t header = 0;  // offset of its 32-byte header
  std::size_t points = 0;
  std::size_t x = 0;       // offset of its X array (XYXY only)
  std::size_t y = 0;       // offset of its Y block
  int exponent = 0;
  std::size_t point_bytes = 4;
};

// Keeps views of the bytes and the source name and a reference to the limits, so all three must
// outlive the reader. The methods depend on order: read() sets flags_ first, a locate method fills
// the blocks (and x_array_ for a shared X array), and spectra() decodes them.
class SpcReader {
 public:
  SpcReader(std::string_view bytes, std::string_view source, const ReadLimits &limits)
      : bytes_(bytes), source_(source), limits_(limits) {}

  Outcome<SpectrumFile> read() {
    // Two bytes are enough to tell the version, so a short file in a refused format is still told
    // its format, not that it is cut short.
    if (bytes_.size() < 2) return cut_short(2);
    const unsigned version = bytes_.u8(1);
    if (version == kMostSignificantFirst) {
      return fail("SPC file with the most significant byte first (version byte 0x4C) is not read; save it as a "
                  "new-format SPC file (version 0x4B, written by every current program) or export it as text");
    }
    if (version == kOldFormat) {
      return fail("old-format SPC file (version byte 0x4D, Spectra Calc / Lab Calc) is not read; convert it to "
                  "the new format (version 0x4B) or export it as text");
    }
    if (version != kNewFormat) return fail("not an SPC file (version byte " + hex(version) + ")");
    if (bytes_.size() < kSpcHeaderBytes) return cut_short(kSpcHeaderBytes);
    flags_ = bytes_.u8(0);
    if ((flags_ & kTxyxys) && !(flags_ & kTxvals)) {
      return fail("SPC flags say an X array per subfile (TXYXYS) without X arrays (TXVALS): the header is broken");
    }
    // For XYXY files this field is not a point count but the offset of the subfile directory, 0
    // when there is none.
    const std::uint32_t points = bytes_.u32(4);
    // The count is read only under the multifile flag; otherwise the file has one subfile whatever
    // the field holds.
    const std::uint32_t subfiles = (flags_ & kTmulti) ? bytes_.u32(24) : 1;
    if (subfiles == 0) return fail("SPC multifile of 0 subfiles");
    std::vector<Subfile> blocks;
    if (auto problem = (flags_ & kTxyxys) ? locate_xyxy(points, subfiles, blocks)
                                          : locate_common_x(points, subfiles, blocks)) {
      return *problem;
    }
    return spectra(blocks);
  }

 private:
  Failure fail(const std::string &what) const { return {std::string(source_) + ": " + what}; }

  static std::string hex(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[(value >> 4) & 15] + kDigits[value & 15];
  }

  // `needed` is the size the whole file must have up to the end of the part named, not the size of
  // that part.
  Failure cut_short(std::uint64_t needed, const std::string &what = "its header") const {
    return fail("SPC file cut short: " + what + " needs " + std::to_string(needed) + " bytes, the file has " +
                std::to_string(bytes_.size()));
  }

  // The exponent of a subfile and the bytes of each of its values.
  std::optional<Failure> storage(std::size_t header, std::size_t index, Subfile &block) const {
    const int exponent = (flags_ & kTmulti) ? bytes_.i8(header + 1) : bytes_.i8(3);
    // The float mark -128 lies outside the accepted -64 to 64, so it has to be let through by
    // name.
    if (exponent != kFloatExponent && (exponent < -kMostExponent || exponent > kMostExponent)) {
      return fail("SPC subfile " + std::to_string(index + 1) + " has the exponent " + std::to_string(exponent) +
                  ", which no instrument writes (the file is broken)");
    }
    block.exponent = exponent;
    // The float mark wins over the 16-bit flag: f32 values take 4 bytes even when TSPREC is set.
    block.point_bytes = exponent == kFloatExponent ? 4 : (flags_ & kTsprec) ? 2 : 4;
    return std::nullopt;
  }

  // Runs before anything is allocated for the points. The product is taken in 64 bits, where two
  // 32-bit counts cannot overflow. The limit must be resolved beforehand, as a max_numbers of 0
  // would refuse every file.
  std::optional<Failure> check_count(std::uint64_t points, std::uint64_t subfiles) const {
    if (points == 0) return fail("SPC file of 0 points");
    if (points * subfiles > limits_.max_numbers) {
      return fail("SPC file of " + std::to_string(subfiles) + " x " + std::to_string(points) +
                  " points: more than the memory of this machine holds");
    }
    return std::nullopt;
  }

  // Y and YY, XY and XYY: every subfile on one axis of fnpts points.
  std::optional<Failure> locate_common_x(std::uint32_t points, std::uint32_t subfiles, std::vector<Subfile> &blocks) {
    if (auto problem = check_count(points, subfiles)) return problem;
    // Offsets are summed in 64 bits and compared with the file's size after each part, so a huge
    // count in the header is refused instead of wrapping round to a small offset.
    std::uint64_t at = kSpcHeaderBytes;
    if (flags_ & kTxvals) {
      x_array_ = static_cast<std::size_t>(at);
      at += std::uint64_t{4} * points;
      if (at > bytes_.size()) return cut_short(at, "its X array of " + std::to_string(points) + " points");
    }
    for (std::uint32_t k = 0; k < subfiles; ++k) {
      // The header must lie inside the file before storage() reads its exponent byte.
      if (at + kSubfileHeader > bytes_.size()) {
        return cut_short(at + kSubfileHeader, "subfile " + std::to_string(k + 1) + " of " + std::to_string(subfiles));
      }
      Subfile block;
      block.header = static_cast<std::size_t>(at);
      block.points = points;
      if (auto problem = storage(block.header, k, block)) return problem;
      block.y = block.header + kSubfileHeader;
      // The end of this Y block is the start of the next header. With 100 f32 points and no X
      // array, the headers stand at 512 and 944, and two subfiles end at 1376.
      at = block.y + std::uint64_t{block.point_bytes} * points;
      if (at > bytes_.size()) {
        return cut_short(at, "subfile " + std::to_string(k + 1) + " of " + std::to_string(subfiles) + " (" +
                                 std::to_string(points) + " points)");
      }
      blocks.push_back(block);
    }
    return std::nullopt;
  }

  // XYXY: each subfile with its own point count and X array, found through
  // the directory when fnpts gives its offset, else one after the other.
  std::optional<Failure> locate_xyxy(std::uint32_t directory, std::uint32_t subfiles, std::vector<Subfile> &blocks) {
    // The whole directory is checked once here, so the loop can read an entry for each subfile
    // without further tests.
    if (directory != 0 && std::uint64_t{directory} + std::uint64_t{kDirectoryEntry} * subfiles > bytes_.size()) {
      return cut_short(std::uint64_t{directory} + std::uint64_t{kDirectoryEntry} * subfiles,
                       "its directory of " + std::to_string(subfiles) + " subfiles");
    }
    std::uint64_t at = kSpcHeaderBytes;
    std::uint64_t total = 0;
    for (std::uint32_t k = 0; k < subfiles; ++k) {
      // An entry begins with the offset of its subfile, so with a directory the subfiles may stand
      // in any order. Without one, `at` still holds the end of the subfile before.
      if (directory != 0) at = bytes_.u32(directory + kDirectoryEntry * k);
      const std::string which = "subfile " + std::to_string(k + 1) + " of " + std::to_string(subfiles);
      if (at + kSubfileHeader > bytes_.size()) return cut_short(at + kSubfileHeader, which);
      Subfile block;
      block.header = static_cast<std::size_t>(at);
      block.points = bytes_.u32(block.header + 16);
      // Each subfile has its own count, so the running sum is bounded too: many small subfiles
      // could pass the limit together while each stays below it.
      total += block.points;
      if (auto problem = check_count(block.points, 1)) return problem;
      if (auto problem = check_count(total, 1)) return problem;
      if (auto problem = storage(block.header, k, block)) return problem;
      block.x = block.header + kSubfileHeader;
      block.y = block.x + 4 * block.points;
      // X comes before Y, and X is f32 whatever the form of Y. With the header at 512 and 10 f32
      // points, X starts at 544, Y at 584, and the subfile ends at 624.
      at = block.y + std::uint64_t{block.point_bytes} * block.points;
      if (at > bytes_.size()) {
        return cut_short(at, which + " (" + std::to_string(block.points) + " points)");
      }
      blocks.push_back(block);
    }
    return std::nullopt;
  }

  std::vector<double> axis_of(const Subfile &block) const {
    std::vector<double> axis(block.points);
    // Tested before TXVALS because an XYXY file has both flags set, and only this branch uses the
    // subfile's own array.
    if (flags_ & kTxyxys) {
      for (std::size_t i = 0; i < block.points; ++i) axis[i] = bytes_.f32(block.x + 4 * i);
    } else if (flags_ & kTxvals) {
      for (std::size_t i = 0; i < block.points; ++i) axis[i] = bytes_.f32(x_array_ + 4 * i);
    } else {
      const double first = bytes_.f64(8), last = bytes_.f64(16);
      // Negative when the file runs downwards: 1801 points from 4000 to 400 give a step of -2. One
      // point gets step 0, which avoids dividing by zero.
      const double step = block.points > 1 ? (last - first) / static_cast<double>(block.points - 1) : 0.0;
      // Multiplying from the first value keeps rounding errors from adding up along the axis, as
      // repeated addition would let them.
      for (std::size_t i = 0; i < block.points; ++i) axis[i] = first + static_cast<double>(i) * step;
    }
    return axis;
  }

  void append_values(const Subfile &block, std::vector<double> &out) const {
    for (std::size_t i = 0; i < block.points; ++i) {
      const std::size_t at = block.y + block.point_bytes * i;
      double value;
      // Comes first because -128 is a mark here; used as a power of two it would shrink every
      // value to almost nothing.
      if (block.exponent == kFloatExponent) {
        value = bytes_.f32(at);
      } else if (block.point_bytes == 2) {
        // A stored 16384 with exponent 1 becomes 16384 * 2^-15 = 0.5. The integer fits a double
        // exactly, and scaling by a power of two adds no rounding in this range.
        value = std::ldexp(static_cast<double>(bytes_.i16(at)), block.exponent - 16);
      } else {
        value = std::ldexp(static_cast<double>(bytes_.i32(at)), block.exponent - 32);
      }
      out.push_back(value);
    }
  }

  // XYXY subfiles on axes of their own: one axis of every X value of the
  // file (in the subfiles' common direction, else ascending), each subfile
  // with its values at its own X and NaN (missing) at the others'.  A
  // subfile that repeats an X has no place in it.
  std::optional<Failure> merge_axes(const std::vector<Subfile> &blocks, SpectrumFile &file) {
    // Kept in file order, because value i of a subfile belongs to its axis entry i; the sorted
    // copies serve only the checks and the merging.
    std::vector<std::vector<double>> axes;
    std::vector<double> merged;
    int ascending = 0, descending = 0;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      axes.push_back(axis_of(blocks[k]));
      std::vector<double> sorted = axes.back();
      // Must come before the sort: NaN compares false with everything, which breaks the ordering
      // std::sort relies on.
      for (const double x : sorted) {
        if (!std::isfinite(x)) {
          return fail("subfile " + std::to_string(k + 1) + " has the X value " + shown_number(x) +
                      ", which is not finite (the file is broken)");
        }
      }
      // Only the two ends decide the direction, and a subfile of one point has none, so it does
      // not vote. Equal ends count as descending, but the repeat check below then refuses the
      // subfile.
      if (sorted.size() > 1) (sorted.front() < sorted.back() ? ascending : descending) += 1;
      std::sort(sorted.begin(), sorted.end());
      // After sorting, equal values are neighbours. Two points at one X would fall on the same
      // sample, and the later would overwrite the earlier.
      if (const auto repeat = std::adjacent_find(sorted.begin(), sorted.end()); repeat != sorted.end()) {
        return fail("subfile " + std::to_string(k + 1) + " has the X value " + shown_number(*repeat) +
                    " twice: its points have no place on one axis; export the subfiles as files of their own");
      }
      merged.insert(merged.end(), sorted.begin(), sorted.end());
    }
    std::sort(merged.begin(), merged.end());
    // Only exactly equal values are joined. Subfiles at X 1, 2, 3 and 2, 3, 4 give the axis 1, 2,
    // 3, 4, with NaN for the first subfile at 4 and for the second at 1.
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    if (descending > 0 && ascending == 0) std::reverse(merged.begin(), merged.end());
    // The merged grid can be far larger than the points read: 1000 subfiles of 1000 points with no
    // X in common need 1,000,000 x 1000 samples. So the count is checked again before the memory
    // is taken.
    if (auto problem = check_count(merged.size(), blocks.size())) return problem;
    file.axis = merged;
    file.samples = merged.size();
    // Relies on file.count having been set by spectra(). Samples that no subfile fills stay NaN.
    file.spectra.assign(file.count * file.samples, std::numeric_limits<double>::quiet_NaN());
    std::vector<double> values;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      values.clear();
      append_values(blocks[k], values);
      for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = axes[k][i];
        // The search must use the order merged is in, or it would miss. Every X was put into
        // merged above, so the place found holds exactly x.
        const auto at = descending > 0 && ascending == 0
                            ? std::lower_bound(merged.begin(), merged.end(), x, std::greater<>())
                            : std::lower_bound(merged.begin(), merged.end(), x);
        file.spectra[k * file.samples + static_cast<std::size_t>(at - merged.begin())] = values[i];
      }
    }
    file.notes.push_back(std::string(source_) + ": " + std::to_string(blocks.size()) +
                         " subfiles on X axes of their own (XYXY), put on one axis of their " +
                         std::to_string(merged.size()) + " X values: each subfile's values stand at its own X, "
                         "the other samples are missing");
    return std::nullopt;
  }

  Outcome<SpectrumFile> spectra(const std::vector<Subfile> &blocks) {
    SpectrumFile file;
    file.layout = Layout::spc;
    file.dialect = {Separator::comma, DecimalMark::point};
    // There is at least one block, since read() refuses 0 subfiles and the locate methods add one
    // for each.
    file.axis = axis_of(blocks[0]);
    // Only an axis computed from the header's two ends is tested here. Equal ends are accepted for
    // a single point, but would put several points at the same X.
    if (!(flags_ & kTxvals)) {
      const double first = bytes_.f64(8), last = bytes_.f64(16);
      if (!std::isfinite(first) || !std::isfinite(last) || (blocks[0].points > 1 && first == last)) {
        return fail("SPC axis from " + shown_number(first) + " to " + shown_number(last) +
                    " is not an axis (the header is broken)");
      }
    }
    file.count = blocks.size();
    bool common = true;
    // Without TXYXYS the axis is shared by construction and is not decoded again; otherwise the
    // loop ends at the first subfile whose axis differs in length or in a value.
    for (std::size_t k = 1; k < blocks.size() && common; ++k) {
      common = !(flags_ & kTxyxys) || axis_of(blocks[k]) == file.axis;
    }
    // On one axis the values are laid end to end, one subfile after the other. Otherwise
    // merge_axes replaces the axis and sets samples and spectra itself.
    if (common) {
      file.samples = blocks[0].points;
      file.spectra.reserve(file.count * file.samples);
      for (const Subfile &block : blocks) append_values(block, file.spectra);
    } else if (auto problem = merge_axes(blocks, file)) {
      return *problem;
    }

    const unsigned x_code = bytes_.u8(28), y_code = bytes_.u8(29);
    std::string x_label, y_label;
    if (flags_ & kTalabs) {
      // X, Y and Z labels, each ended by a NUL, in 30 bytes at offset 218.
      constexpr std::size_t kLabels = 218, kLabelBytes = 30;
      x_label = bytes_.text(kLabels, kLabelBytes);
      // Finds the NUL that ends the X label. For a label of 5 characters it stands at 223, and the
      // Y label is looked for in the 24 bytes from 224 on. text() stops at the next NUL, so a Z
      // label is left out.
      std::size_t at = kLabels;
      while (at < kLabels + kLabelBytes && bytes_.u8(at) != 0) ++at;
      if (at + 1 < kLabels + kLabelBytes) y_label = bytes_.text(at + 1, kLabels + kLabelBytes - at - 1);
    }
    file.axis_kind = kind_of_x_code(x_code);
    // A label that names a known kind wins over the unit code; one that does not leaves the code's
    // kind in place.
    if (!x_label.empty() && axis_kind_of(column_name(x_label)) != AxisKind::none) {
      file.axis_kind = axis_kind_of(column_name(x_label));
    }
    if (x_label.empty()) x_label = x_unit_label(x_code);
    if (y_label.empty()) y_label = y_unit_label(y_code);
    // Taken after the defaults are filled in, so the unit comes from the label in use, whether
    // from the file or from the code.
    const ColumnName x_name = column_name(x_label);
    file.axis_name = x_label;
    file.axis_unit = x_name.unit;
    file.intensity_unit = column_name(y_label).unit;
    file.header = {{quoted_field(x_label)}};
    for (std::size_t k = 0; k < file.count; ++k) {
      // Several spectra are numbered from 1, as in "Counts 1" and "Counts 2". The names stay as
      // they are, while the header gets them quoted where needed.
      file.names.push_back(file.count == 1 ? y_label : y_label + " " + std::to_string(k + 1));
      file.header[0].push_back(quoted_field(file.names.back()));
    }
    return file;
  }

  static std::string shown_number(double value) {
    std::string text;
    append_number(text, value, kShortestDigits, DecimalMark::point);
    return text;
  }

  // A name as a header field: quoted when it holds a comma or a quote, or
  // could be read as anything but a name (a number, a missing value, a
  // comment mark, blanks at an end).
  static std::string quoted_field(const std::string &name) {
    // The test for an empty name has to stand before name[0], front() and back(), which need at
    // least one character.
    const bool plain = name.find_first_of(",\"") == std::string::npos && !name.empty() && name[0] != '#' &&
                       name.front() != ' ' && name.back() != ' ' &&
                       classify_field(name, DecimalMark::point).kind == FieldKind::text &&
                       !starts_like_number(name, DecimalMark::point);
    if (plain) return name;
    std::string out = "\"";
    // A quote inside the name is doubled, so a"b is written as "a""b".
    for (const char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  }

  Bytes bytes_;
  std::string_view source_;
  const ReadLimits &limits_;
  // Set by read() before any other method looks at it.
  unsigned flags_ = 0;
  // Offset of the shared X array, set by locate_common_x and used only when TXVALS is set without
  // TXYXYS.
  std::size_t x_array_ = 0;
};

}  // namespace

bool looks_like_spc(std::string_view first_bytes) {
  if (first_bytes.size() < 2) return false;
  // As text these version bytes are the letters K, L and M, so a file beginning with "OK" passes
  // this test, and the NUL has to decide. The two versions that are not read are recognised as
  // well, so that read() can refuse them by name.
  const auto version = static_cast<unsigned char>(first_bytes[1]);
  if (version != kNewFormat && version != kMostSignificantFirst && version != kOldFormat) return false;
  return first_bytes.find('\0') != std::string_view::npos;
}

Outcome<std::string> read_spc_bytes(std::string prefix, ByteSource &source, std::string_view source_name,
                                    const ReadLimits &limits) {
  // Points of at most 8 bytes (an f32 X and a Y), plus headers, logs and
  // directories.
  const std::size_t most = limits.max_numbers * 8 + (std::size_t{64} << 20);
  std::string bytes = std::move(prefix);
  for (;;) {
    // Asks for one more MiB each round, so an oversized input is refused soon after it passes the
    // bound instead of being read to its end.
    const std::size_t wanted = bytes.size() + (std::size_t{1} << 20);
    auto got = read_up_to(source, bytes, wanted);
    if (!got) return got.failure();
    if (bytes.size() > most) {
      return Failure{std::string(source_name) + ": SPC file of more than " + std::to_string(most) +
                     " bytes: more than the memory of this machine holds"};
    }
    // Getting less than was asked for is taken as the end of the input.
    if (bytes.size() < wanted) break;
  }
  return bytes;
}

Outcome<SpectrumFile> read_spc(std::string_view bytes, std::string_view source_name, const ReadLimits &limits) {
  return SpcReader(bytes, source_name, limits).read();
}

}  // namespace wsio
