// The C interface of libwavelet_smooth_io as a C program uses it: status
// codes, messages that fit any buffer, the file's values against the C++
// reader's, the writer's sink, indices outside the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input_support.h"
#include "wavelet_smooth_io.h"

namespace {

const std::string kCsv = "shift,A,B\n100.5,1.5,NA\n101.5,2.5,7\n102.5,3.5,8\n";

// Owns one handle and frees it at the end of the scope, also when a read failed and left it null.
// A second successful read into the same File would overwrite the first handle without freeing it.
struct File {
  raman_io_file *file = nullptr;
  ~File() { raman_io_free(file); }
};

int read_buffer(const std::string &bytes, File &out, char *message, std::size_t size,
                const raman_io_options *options = nullptr) {
  return raman_io_read_buffer(bytes.data(), bytes.size(), "in.csv", options, &out.file, message, size);
}

TEST(CInterface, ReadsAsTheReaderDoes) {
  File in;
  char message[RAMAN_IO_MESSAGE_SIZE];
  ASSERT_EQ(read_buffer(kCsv, in, message, sizeof message), RAMAN_IO_OK) << message;
  EXPECT_STREQ(message, "");
  const auto cpp = io_test::read_text(kCsv);
  ASSERT_TRUE(cpp);
  EXPECT_EQ(raman_io_layout(in.file), RAMAN_IO_LAYOUT_COLUMNS);
  ASSERT_EQ(raman_io_count(in.file), 2);
  ASSERT_EQ(raman_io_samples(in.file), 3);
  EXPECT_EQ(std::vector<double>(raman_io_axis(in.file), raman_io_axis(in.file) + 3), cpp->axis);
  // The bytes are compared because B holds a missing sample: a NaN never equals itself under ==,
  // but the same bits match.
  EXPECT_EQ(std::memcmp(raman_io_spectra(in.file), cpp->spectra.data(), 6 * sizeof(double)), 0);
  EXPECT_STREQ(raman_io_name(in.file, 1), "B");
  EXPECT_STREQ(raman_io_axis_name(in.file), "shift");
  EXPECT_EQ(raman_io_axis_kind(in.file), RAMAN_IO_AXIS_RAMAN_SHIFT);
  EXPECT_EQ(raman_io_positions(in.file), nullptr);
  EXPECT_EQ(raman_io_sample_line(in.file, 1, 2), 4);
  EXPECT_EQ(raman_io_takes_result(in.file, 1, 0), 0);  // NA
  EXPECT_EQ(raman_io_takes_result(in.file, 1, 1), 1);
  // Outside the file: nothing, never a crash.
  EXPECT_STREQ(raman_io_name(in.file, 2), "");
  // Index 3 is the first past the three samples. The answer 0 cannot be mistaken for a line, as
  // lines count from 1.
  EXPECT_EQ(raman_io_sample_line(in.file, 0, 3), 0);
  EXPECT_EQ(raman_io_takes_result(in.file, -1, 0), 0);
  EXPECT_STREQ(raman_io_note(in.file, 0), "");
  EXPECT_EQ(raman_io_count(nullptr), 0);
}

TEST(CInterface, StatusesAndMessages) {
  char message[RAMAN_IO_MESSAGE_SIZE];
  File bad;
  EXPECT_EQ(read_buffer("1.5\nx\n2.5\n", bad, message, sizeof message), RAMAN_IO_ERROR_BAD_INPUT);
  // The failed read leaves the handle null, which is why the reads below can use the same File
  // again.
  EXPECT_EQ(bad.file, nullptr);
  EXPECT_STREQ(message, "in.csv:2:1: not a number: 'x' (column 1)");
  // A short buffer takes the start of the message, ended by a NUL.
  char tiny[8];
  EXPECT_EQ(read_buffer("1.5\nx\n2.5\n", bad, tiny, sizeof tiny), RAMAN_IO_ERROR_BAD_INPUT);
  // Eight bytes hold seven characters and the NUL, and "in.csv:" is exactly seven long.
  EXPECT_STREQ(tiny, "in.csv:");
  // A caller that wants no message passes a null buffer of size 0 and still gets the status.
  EXPECT_EQ(read_buffer("1.5\nx\n2.5\n", bad, nullptr, 0), RAMAN_IO_ERROR_BAD_INPUT);

  raman_io_options options;
  raman_io_default_options(&options);
  options.layout = 9;
  EXPECT_EQ(read_buffer(kCsv, bad, message, sizeof message, &options), RAMAN_IO_ERROR_BAD_OPTION);
  EXPECT_STREQ(message, "layout 9 is none of auto, columns, long, wide");
  // The defaults are set again so that the layout of 9 cannot be what fails the next read.
  raman_io_default_options(&options);
  options.columns = "9";
  EXPECT_EQ(read_buffer(kCsv, bad, message, sizeof message, &options), RAMAN_IO_ERROR_BAD_OPTION);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the message and leaves its end free.
  EXPECT_EQ(std::string(message).rfind("in.csv: --columns 9: no such column", 0), 0u) << message;

  EXPECT_EQ(raman_io_read_file(nullptr, nullptr, &bad.file, message, sizeof message), RAMAN_IO_ERROR_NULL_POINTER);
  const std::string missing = std::string(WSJ_TEST_DATA_DIR) + "/no such file";
  EXPECT_EQ(raman_io_read_file(missing.c_str(), nullptr, &bad.file, message, sizeof message),
            RAMAN_IO_ERROR_CANNOT_READ);
  EXPECT_STREQ(raman_io_status_text(RAMAN_IO_ERROR_CANNOT_READ), "the input cannot be read");
  EXPECT_STREQ(raman_io_status_text(12345), "unknown status");
}

struct Collected {
  std::string text;
  std::size_t stop_after = SIZE_MAX;  // pieces
  std::size_t pieces = 0;
};

// The sink given to raman_io_write_table: user comes back as the Collected that was passed in, and
// a result other than 0 asks the writer to stop. The piece is appended before the count is
// checked, so with stop_after = 1 the first piece is kept and then ends the writing.
int collect(const char *bytes, std::size_t size, void *user) {
  auto *collected = static_cast<Collected *>(user);
  collected->text.append(bytes, size);
  return ++collected->pieces >= collected->stop_after ? 1 : 0;
}

TEST(CInterface, WritesThroughTheSink) {
  File in;
  ASSERT_EQ(read_buffer(kCsv, in, nullptr, 0), RAMAN_IO_OK);
  // One spectrum after the other: 0.25, 0.5, 0.75 for A, then 99, 1/3, 2 for B. The 99 falls on
  // the missing sample, so the table must show NA there and not the 99.
  const std::vector<double> results = {0.25, 0.5, 0.75, 99, 1.0 / 3, 2};
  Collected all;
  // With 0 digits each number gets the shortest form that reads back to the same double, so 1/3
  // takes sixteen 3s while 0.25 stays as it is.
  ASSERT_EQ(raman_io_write_table(in.file, results.data(), nullptr, 0, 1, collect, &all), RAMAN_IO_OK);
  EXPECT_EQ(all.text, "shift,A,B\n100.5,0.25,NA\n101.5,0.5,0.3333333333333333\n102.5,0.75,2\n");
  Collected digits;
  ASSERT_EQ(raman_io_write_table(in.file, results.data(), nullptr, 3, 1, collect, &digits), RAMAN_IO_OK);
  // The comma before and the line end after make sure the whole field is 0.333, not the start of a
  // longer number.
  EXPECT_NE(digits.text.find(",0.333\n"), std::string::npos);
  Collected stopped;
  stopped.stop_after = 1;
  EXPECT_EQ(raman_io_write_table(in.file, results.data(), nullptr, 0, 1, collect, &stopped), RAMAN_IO_ERROR_STOPPED);
  // 17 significant digits are enough to tell any two doubles apart, and 18 is refused as an
  // option.
  EXPECT_EQ(raman_io_write_table(in.file, results.data(), nullptr, 18, 1, collect, &all), RAMAN_IO_ERROR_BAD_OPTION);
  EXPECT_EQ(raman_io_write_table(in.file, nullptr, nullptr, 0, 1, collect, &all), RAMAN_IO_ERROR_NULL_POINTER);
}

TEST(CInterface, NumbersAndTextAsTheReaderHasThem) {
  double value = 0;
  EXPECT_EQ(raman_io_parse_number("3,5", 3, RAMAN_IO_DECIMAL_COMMA, &value), RAMAN_IO_OK);
  EXPECT_EQ(value, 3.5);
  EXPECT_EQ(raman_io_parse_number("3,5", 3, RAMAN_IO_DECIMAL_POINT, &value), RAMAN_IO_ERROR_BAD_INPUT);
  // 1e999 is beyond the largest double, about 1.8e308, and is refused instead of becoming
  // infinity.
  EXPECT_EQ(raman_io_parse_number("1e999", 5, RAMAN_IO_DECIMAL_POINT, &value), RAMAN_IO_ERROR_BAD_INPUT);
  EXPECT_EQ(raman_io_parse_number("1", 1, 7, &value), RAMAN_IO_ERROR_BAD_OPTION);
  char text[40];
  // The length returned leaves out the NUL: "0,1" counts 3.
  EXPECT_EQ(raman_io_format_number(0.1, 0, RAMAN_IO_DECIMAL_COMMA, text, sizeof text), 3u);
  EXPECT_STREQ(text, "0,1");
  EXPECT_EQ(raman_io_format_number(0.1, 17, RAMAN_IO_DECIMAL_POINT, text, sizeof text), 19u);
  EXPECT_STREQ(text, "0.10000000000000001");
  EXPECT_EQ(raman_io_format_number(-INFINITY, 0, RAMAN_IO_DECIMAL_POINT, text, sizeof text), 4u);
  EXPECT_STREQ(text, "-Inf");
  const char control[] = "a\x1B[2Jb";
  // The six bytes are a, ESC, [, 2, J and b. ESC alone is replaced, by the four characters \x1B,
  // so 5 + 4 = 9 are shown.
  EXPECT_EQ(raman_io_shown_text(control, 6, 80, text, sizeof text), 9u);
  EXPECT_STREQ(text, "a\\x1B[2Jb");
}


// The form a file's first bytes say agrees with the layout reading it
// finds: SPC and JCAMP-DX as such, every text table as a table, UTF-16
// included; what cannot be probed is refused and leaves the layout alone.
TEST(CInterface, ProbeTellsTheFormAsReadingDoes) {
  const std::string folder = testing::TempDir();
  const std::string jcamp = "##TITLE=t\n##JCAMP-DX=4.24\n##XYPOINTS=(XY..XY)\n1,5\n2,6\n3,7\n##END=\n";
  struct Case {
    const char *name;
    std::string path;
    int form;
  };
  // Writes the bytes in binary mode, so that line ends and UTF-16 reach the file unchanged, and
  // returns the path for the table of cases.
  const auto written = [&](const std::string &name, const std::string &bytes) {
    const std::string path = folder + "/" + name;
    FILE *out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
  };
  // Some names contradict the contents on purpose: JCAMP-DX in a .txt file and a plain table in a
  // .jdx file show that the bytes decide the form, not the extension.
  const Case cases[] = {
      {"Spc", io_test::fixture("spc/RAMAN.SPC"), RAMAN_IO_LAYOUT_SPC},
      {"SpcMulti", io_test::fixture("spc/m_xyxy.spc"), RAMAN_IO_LAYOUT_SPC},
      {"JcampNamedTxt", written("jcamp.txt", jcamp), RAMAN_IO_LAYOUT_JCAMP},
      {"JcampUtf16", written("jcamp16.jdx", io_test::utf16(jcamp, false)), RAMAN_IO_LAYOUT_JCAMP},
      {"TableNamedJdx", written("table.jdx", kCsv), RAMAN_IO_LAYOUT_AUTO},
      {"Export", io_test::fixture("bwtek_bwram_ps_532.txt"), RAMAN_IO_LAYOUT_AUTO},
      {"WideMap", io_test::fixture("labspec_multiwell_map_wide.txt"), RAMAN_IO_LAYOUT_AUTO},
  };
  for (const Case &c : cases) {
    int form = -1;
    char message[RAMAN_IO_MESSAGE_SIZE];
    ASSERT_EQ(raman_io_probe_file(c.path.c_str(), &form, message, sizeof message), RAMAN_IO_OK) << c.name << message;
    EXPECT_EQ(form, c.form) << c.name;
    File in;
    ASSERT_EQ(raman_io_read_file(c.path.c_str(), nullptr, &in.file, message, sizeof message), RAMAN_IO_OK) << message;
    const int layout = raman_io_layout(in.file);
    // Probing does not tell one kind of text table from another and says AUTO for each, so a
    // layout read as columns, long or wide is turned into AUTO before the two are compared.
    EXPECT_EQ(layout == RAMAN_IO_LAYOUT_SPC || layout == RAMAN_IO_LAYOUT_JCAMP ? layout : RAMAN_IO_LAYOUT_AUTO, form)
        << c.name;
  }
  // The 7 is a marker: each refused call below that is given form must leave it alone, which the
  // last check confirms.
  int form = 7;
  char message[RAMAN_IO_MESSAGE_SIZE];
  EXPECT_EQ(raman_io_probe_file((folder + "/missing.txt").c_str(), &form, message, sizeof message),
            RAMAN_IO_ERROR_CANNOT_READ);
  EXPECT_NE(std::strstr(message, "missing.txt"), nullptr) << message;
  EXPECT_EQ(raman_io_probe_file(folder.c_str(), &form, message, sizeof message), RAMAN_IO_ERROR_CANNOT_READ);
  // "-" is refused as a bad option, unlike the missing file and the folder, which cannot be read.
  EXPECT_EQ(raman_io_probe_file("-", &form, message, sizeof message), RAMAN_IO_ERROR_BAD_OPTION);
  EXPECT_EQ(raman_io_probe_file(nullptr, &form, nullptr, 0), RAMAN_IO_ERROR_NULL_POINTER);
  EXPECT_EQ(raman_io_probe_file("x", nullptr, nullptr, 0), RAMAN_IO_ERROR_NULL_POINTER);
  EXPECT_EQ(form, 7);
}

}  // namespace
