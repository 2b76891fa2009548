// Shared pieces of the fuzz targets.
//
// A failed check prints what failed and aborts, so libFuzzer reports it like
// a crash and saves the input.  Values are drawn from the fuzzer's bytes in
// one of a few kinds: raw bit patterns reach NaN, infinities, -0.0 and
// subnormals; the others keep to ranges where exact identities (scaling by a
// power of two, negation) hold without overflow or underflow.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition, what) \
  ((condition) ? static_cast<void>(0) : fuzz::fail(__FILE__, __LINE__, what))

namespace fuzz {

[[noreturn]] inline void fail(const char *file, int line, const char *what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

inline bool same_bits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Equal bits, or both NaN (a NaN's sign and payload are not part of any
// result's contract).
inline bool same_value(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || same_bits(a, b);
}

// Element by element same_value.
inline bool same_values(const double *a, const double *b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!same_value(a[i], b[i])) return false;
  }
  return true;
}

// Every value still `unwritten`, bit for bit: what an output must hold
// after a call that failed, or past a batch's finished prefix.
inline bool all_unwritten(const double *v, std::size_t n, double unwritten) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!same_bits(v[i], unwritten)) return false;
  }
  return true;
}

// Zero or normal: scaling such a value by a power of two that keeps it
// normal is exact.
inline bool zero_or_normal(double v) { return v == 0.0 || std::isnormal(v); }

enum class ValueKind : uint8_t {
  kRawBits,       // any 64-bit pattern
  kModerate,      // a 16-bit integer times 2^-8: |v| < 128, 1/256 apart
  kSmallInteger,  // -8 .. 8: many ties, exact arithmetic
  kPositive,      // 0 .. 65535 plus a fraction: spectrum-like counts
};

inline ValueKind value_kind(FuzzedDataProvider &data) {
  return static_cast<ValueKind>(data.ConsumeIntegralInRange<uint8_t>(0, 3));
}

inline double value(FuzzedDataProvider &data, ValueKind kind) {
  switch (kind) {
    case ValueKind::kRawBits:
      return std::bit_cast<double>(data.ConsumeIntegral<uint64_t>());
    case ValueKind::kModerate:
      return std::ldexp(static_cast<double>(data.ConsumeIntegral<int16_t>()), -8);
    case ValueKind::kSmallInteger:
      return static_cast<double>(data.ConsumeIntegralInRange<int8_t>(-8, 8));
    case ValueKind::kPositive:
      return static_cast<double>(data.ConsumeIntegral<uint16_t>()) +
             std::ldexp(static_cast<double>(data.ConsumeIntegral<uint8_t>()), -8);
  }
  return 0.0;
}

// n values of one kind; once the bytes run out the values repeat the ones
// drawn so far (zeros if there were none), so short inputs still make
// varied signals.
inline std::vector<double> values(FuzzedDataProvider &data, ValueKind kind, std::size_t n) {
  std::vector<double> v(n, 0.0);
  std::size_t drawn = 0;
  for (; drawn < n && data.remaining_bytes() > 0; ++drawn) v[drawn] = value(data, kind);
  for (std::size_t i = drawn; drawn > 0 && i < n; ++i) v[i] = v[i % drawn];
  return v;
}

// Whether a message shows no control character of an input.
inline bool shows_no_control(const std::string &message) {
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// A reader's failure: it names the source, says why, and shows no control
// character of the input.
inline void check_failure_message(const std::string &message, const std::string &source) {
  FUZZ_CHECK(message.rfind(source, 0) == 0, "a failure names the source");
  FUZZ_CHECK(message.size() > source.size() + 2, "a failure says why");
  FUZZ_CHECK(shows_no_control(message), "a failure shows no control character");
}

}  // namespace fuzz
