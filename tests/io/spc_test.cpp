// Galactic SPC files: the samples of the vendor's kit read to the values an
// independent decoding of their bytes gives (the fields at their offsets,
// integers scaled by powers of two), the storage forms no sample has made
// here byte by byte, and every broken or unread form refused with its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input_support.h"
#include "spc.h"

namespace {

using wsio::AxisKind;

std::string sample(const std::string &name) {
  std::ifstream in(io_test::fixture("spc/" + name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

template <typename T>
T field(const std::string &bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);  // the test machines are little-endian
  return value;
}

wsio::Outcome<wsio::SpectrumFile> read_spc(const std::string &bytes) {
  return wsio::read_spectrum_text(bytes, "in.spc", {});
}

// 4 ulps of `value`: the evenly spaced axis reaches flast through a step.
double ulps(double value) { return 4 * std::abs(std::nextafter(value, INFINITY) - value); }

struct Sample {
  const char *file;
  std::size_t count, samples;
  AxisKind kind;
  std::string axis_name;
  std::string first_name;
  std::size_t data;  // offset of the first Y value
  int exponent;      // of the first subfile
};

const Sample kSamples[] = {
    {"RAMAN.SPC", 1, 3632, AxisKind::raman_shift, "Raman shift (cm-1)", "Rmn Intensity", 512 + 32, 9},
    {"s_evenx.spc", 1, 1844, AxisKind::wavenumber, "Wavenumber (cm-1)", "Absorbance", 512 + 32, 0},
    {"s_xy.spc", 1, 512, AxisKind::other, "Minutes", "Intensity", 512 + 4 * 512 + 32, 21},
    {"m_evenz.spc", 32, 171, AxisKind::wavelength, "Wavelength (nm)", "Absorbance 1", 512 + 32, -1},
};

class SpcSamples : public testing::TestWithParam<Sample> {};

TEST_P(SpcSamples, ReadAsTheirBytesSay) {
  const Sample &expected = GetParam();
  const std::string bytes = sample(expected.file);
  const auto file = read_spc(bytes);
  ASSERT_TRUE(file) << file.failure().message;
  EXPECT_EQ(file->layout, wsio::Layout::spc);
  ASSERT_EQ(file->count, expected.count);
  ASSERT_EQ(file->samples, expected.samples);
  EXPECT_EQ(file->axis_kind, expected.kind);
  EXPECT_EQ(file->axis_name, expected.axis_name);
  EXPECT_EQ(file->names[0], expected.first_name);
  const std::size_t n = expected.samples;
  // The axis: an f32 array, or ffirst to flast evenly in double.
  const bool x_array = (bytes[0] & 0x80) != 0;
  if (x_array) {
    EXPECT_EQ(file->axis[0], static_cast<double>(field<float>(bytes, 512)));
    EXPECT_EQ(file->axis[n - 1], static_cast<double>(field<float>(bytes, 512 + 4 * (n - 1))));
  } else {
    const double first = field<double>(bytes, 8), last = field<double>(bytes, 16);
    EXPECT_EQ(file->axis[0], first);
    EXPECT_NEAR(file->axis[n - 1], last, ulps(last));
  }
  // 32-bit integers times 2^(e - 32), the first subfile's first and last.
  for (const std::size_t i : {std::size_t{0}, n / 2, n - 1}) {
    const auto raw = field<int32_t>(bytes, expected.data + 4 * i);
    EXPECT_EQ(file->spectra[i], std::ldexp(static_cast<double>(raw), expected.exponent - 32)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kit, SpcSamples, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<Sample> &info) {
                           std::string name = info.param.file;
                           for (char &c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Each subfile of a multifile has its own exponent, 0 a real one (not "use
// the file's"): m_evenz.spc's second subfile has 0 while the file has -1.
TEST(Spc, EachSubfileItsOwnExponent) {
  const std::string bytes = sample("m_evenz.spc");
  const auto file = read_spc(bytes);
  ASSERT_TRUE(file) << file.failure().message;
  const std::size_t n = 171, block = 32 + 4 * n;
  for (std::size_t k = 0; k < 32; ++k) {
    const std::size_t header = 512 + k * block;
    const int exponent = static_cast<int8_t>(bytes[header + 1]);
    if (k == 1) {
      EXPECT_EQ(exponent, 0);
    }
    const auto raw = field<int32_t>(bytes, header + 32 + 4 * 100);
    EXPECT_EQ(file->spectra[k * n + 100], std::ldexp(static_cast<double>(raw), exponent - 32)) << k;
  }
}

// Subfiles on X axes of their own (m_xyxy.spc: 512 of 3 to 53 points, found
// through the directory) are put on one axis of all their X values: each
// value the bytes hold stands at its subfile's X, every other sample is
// missing.
TEST(Spc, XyxySubfilesOnOneAxis) {
  const std::string bytes = sample("m_xyxy.spc");
  const auto file = read_spc(bytes);
  ASSERT_TRUE(file) << file.failure().message;
  ASSERT_EQ(file->count, 512u);
  const std::size_t n = file->samples;
  ASSERT_EQ(file->axis.size(), n);
  for (std::size_t i = 1; i < n; ++i) ASSERT_LT(file->axis[i], file->axis[i - 1]) << i;  // every subfile descends
  const auto directory = field<uint32_t>(bytes, 4);
  std::size_t values = 0;
  std::vector<bool> used(n, false);
  for (std::size_t k = 0; k < 512; ++k) {
    const auto header = field<uint32_t>(bytes, directory + 12 * k);
    const auto points = field<uint32_t>(bytes, header + 16);
    const int exponent = static_cast<int8_t>(bytes[header + 1]);
    std::size_t found = 0;
    for (std::size_t i = 0; i < points; ++i) {
      const double x = field<float>(bytes, header + 32 + 4 * i);
      const double y = std::ldexp(field<int16_t>(bytes, header + 32 + 4 * points + 2 * i), exponent - 16);
      const auto at = std::find(file->axis.begin(), file->axis.end(), x);
      ASSERT_NE(at, file->axis.end()) << k << " " << x;
      const auto sample_index = static_cast<std::size_t>(at - file->axis.begin());
      EXPECT_EQ(file->spectra[k * n + sample_index], y) << k << " " << i;
      used[sample_index] = true;
    }
    for (std::size_t i = 0; i < n; ++i) found += std::isnan(file->spectra[k * n + i]) ? 0 : 1;
    EXPECT_EQ(found, points) << k;
    values += points;
  }
  EXPECT_EQ(values, 4344u);
  EXPECT_EQ(std::count(used.begin(), used.end(), true), static_cast<std::ptrdiff_t>(n));  // no X of no subfile
  EXPECT_EQ(file->axis_name, "Mass (m/z)");  // the unit code 9; fcatxt holds only the Y label
  ASSERT_EQ(file->notes.size(), 1u);
  EXPECT_NE(file->notes[0].find("512 subfiles on X axes of their own (XYXY)"), std::string::npos) << file->notes[0];
}

// New-format files made byte by byte, for the forms no sample has.
class SpcBytes {
 public:
  SpcBytes(unsigned flags, int exponent, uint32_t points, uint32_t subfiles = 1) : bytes_(512, '\0') {
    bytes_[0] = static_cast<char>(flags);
    bytes_[1] = 0x4B;
    bytes_[3] = static_cast<char>(exponent);
    put<uint32_t>(4, points);
    put<double>(8, 100.0);
    put<double>(16, 100.0 + points - 1);
    put<uint32_t>(24, subfiles);
    bytes_[28] = 13;  // Raman shift
  }
  template <typename T>
  void put(std::size_t at, T value) {
    if (bytes_.size() < at + sizeof value) bytes_.resize(at + sizeof value);
    std::memcpy(bytes_.data() + at, &value, sizeof value);
  }
  template <typename T>
  void append(T value) {
    put(bytes_.size(), value);
  }
  void subfile_header(int exponent, uint32_t points) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 32, '\0');
    bytes_[at + 1] = static_cast<char>(exponent);
    put<uint32_t>(at + 16, points);
  }
  std::string &bytes() { return bytes_; }

 private:
  std::string bytes_;
};

TEST(Spc, StorageForms) {
  // 32-bit floats (exponent 0x80), taken as they are.
  SpcBytes floats(0x00, -128, 3);
  floats.subfile_header(0, 0);
  for (const float v : {1.5f, -2.25f, 1e-3f}) floats.append(v);
  const auto f = read_spc(floats.bytes());
  ASSERT_TRUE(f) << f.failure().message;
  EXPECT_EQ(io_test::spectrum(*f, 0), (std::vector<double>{1.5, -2.25, static_cast<double>(1e-3f)}));
  EXPECT_EQ(f->axis, (std::vector<double>{100, 101, 102}));

  // 16-bit integers (TSPREC) times 2^(e - 16), on an f32 X array.
  SpcBytes shorts(0x01 | 0x80, 17, 3);
  for (const float x : {10.5f, 11.5f, 13.0f}) shorts.append(x);
  shorts.subfile_header(0, 0);
  for (const int16_t v : {int16_t{1}, int16_t{-3}, int16_t{32767}}) shorts.append(v);
  const auto s = read_spc(shorts.bytes());
  ASSERT_TRUE(s) << s.failure().message;
  EXPECT_EQ(io_test::spectrum(*s, 0), (std::vector<double>{2, -6, 65534}));
  EXPECT_EQ(s->axis, (std::vector<double>{10.5, 11.5, 13.0}));

  // One XYXY subfile (no directory): its own X and its own count.
  SpcBytes xyxy(0x40 | 0x80, 32, 0);
  xyxy.subfile_header(32, 2);
  for (const float x : {5.0f, 4.0f}) xyxy.append(x);
  for (const int32_t v : {7, 9}) xyxy.append(v);
  const auto x = read_spc(xyxy.bytes());
  ASSERT_TRUE(x) << x.failure().message;
  EXPECT_EQ(x->axis, (std::vector<double>{5, 4}));
  EXPECT_EQ(io_test::spectrum(*x, 0), (std::vector<double>{7, 9}));

  // Two XYXY subfiles on axes of their own: one axis of their X values,
  // each subfile missing at the other's.
  SpcBytes two(0x04 | 0x40 | 0x80, 32, 0, 2);
  two.subfile_header(32, 2);
  for (const float x : {1.0f, 2.0f}) two.append(x);
  for (const int32_t v : {7, 9}) two.append(v);
  two.subfile_header(32, 2);
  for (const float x : {2.0f, 3.5f}) two.append(x);
  for (const int32_t v : {4, 5}) two.append(v);
  const auto merged = read_spc(two.bytes());
  ASSERT_TRUE(merged) << merged.failure().message;
  EXPECT_EQ(merged->axis, (std::vector<double>{1, 2, 3.5}));
  EXPECT_EQ(io_test::written_back(*merged),
            "Raman shift (cm-1),Intensity 1,Intensity 2\n1,7,NaN\n2,9,4\n3.5,NaN,5\n");

  // Several subfiles (TMULTI) on one X array (TXVALS), each with its own
  // exponent: one axis, a spectrum per subfile.
  SpcBytes common(0x04 | 0x80, 0, 3, 2);
  for (const float x : {2.5f, 3.0f, 4.5f}) common.append(x);
  common.subfile_header(1, 0);
  for (const int32_t v : {1, 2, 3}) common.append(v);
  common.subfile_header(-2, 0);
  for (const int32_t v : {4, 5, 6}) common.append(v);
  const auto c = read_spc(common.bytes());
  ASSERT_TRUE(c) << c.failure().message;
  EXPECT_EQ(c->count, 2u);
  EXPECT_EQ(c->axis, (std::vector<double>{2.5, 3.0, 4.5}));
  EXPECT_EQ(io_test::spectra(*c), (std::vector<std::vector<double>>{{std::ldexp(1.0, 1 - 32), std::ldexp(2.0, 1 - 32),
                                                                      std::ldexp(3.0, 1 - 32)},
                                                                     {std::ldexp(4.0, -2 - 32), std::ldexp(5.0, -2 - 32),
                                                                      std::ldexp(6.0, -2 - 32)}}));

  // The table written: the axis, then a column per subfile under the labels.
  EXPECT_EQ(io_test::written_back(*s), "Raman shift (cm-1),Intensity\n10.5,2\n11.5,-6\n13,65534\n");
}

TEST(Spc, BrokenAndUnreadFormsAreRefused) {
  struct Case {
    const char *name;
    std::string bytes;
    std::string message;
  };
  std::string raman = sample("RAMAN.SPC");
  std::string msb = raman, old = raman, cut = raman.substr(0, 10000), counts = raman, exponent = raman;
  msb[1] = 0x4C;
  old[1] = 0x4D;
  const uint32_t many = 2'000'000'000;
  std::memcpy(counts.data() + 4, &many, 4);
  exponent[3] = 100;
  SpcBytes flags(0x40, 0, 3);
  SpcBytes repeated(0x04 | 0x40 | 0x80, 32, 0, 2);
  for (const float first : {1.0f, 2.0f}) {
    repeated.subfile_header(32, 2);
    for (const float x : {first, 2.0f}) repeated.append(x);
    for (const int32_t v : {7, 9}) repeated.append(v);
  }
  const Case cases[] = {
      {"MostSignificantFirst", msb, "in.spc: SPC file with the most significant byte first (version byte 0x4C) is not read"},
      {"OldFormat", old, "in.spc: old-format SPC file (version byte 0x4D, Spectra Calc / Lab Calc) is not read"},
      {"CutShort", cut, "in.spc: SPC file cut short: subfile 1 of 1 (3632 points) needs 15072 bytes, the file has 10000"},
      {"CountsBeyondItsSize", counts, "in.spc: SPC file cut short: subfile 1 of 1 (2000000000 points) needs"},
      {"NonsenseExponent", exponent, "in.spc: SPC subfile 1 has the exponent 100, which no instrument writes"},
      {"FlagsThatContradict", flags.bytes(), "in.spc: SPC flags say an X array per subfile (TXYXYS) without X arrays"},
      {"HeaderCutShort", raman.substr(0, 300), "in.spc: SPC file cut short: its header needs 512 bytes, the file has 300"},
      {"XyxyRepeatedX", repeated.bytes(), "in.spc: subfile 2 has the X value 2 twice: its points have no place on one axis"},
  };
  for (const Case &c : cases) {
    wsio::ReadOptions options;
    options.limits.max_numbers = std::size_t{1} << 32;
    const auto file = wsio::read_spectrum_text(c.bytes, "in.spc", options);
    ASSERT_FALSE(file) << c.name;
    EXPECT_EQ(file.failure().message.substr(0, c.message.size()), c.message) << c.name;
  }
}

}  // namespace
