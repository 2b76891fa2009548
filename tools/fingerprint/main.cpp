// Prints the fingerprint of every registered probe, one line each.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fingerprint.h"

namespace fingerprint {
namespace {
std::vector<std::pair<std::string, Probe>> &registry() {
  static std::vector<std::pair<std::string, Probe>> probes;
  return probes;
}
}  // namespace

Registration::Registration(const char *name, Probe probe) { registry().emplace_back(name, probe); }

std::vector<double> uniform(std::size_t count, std::uint64_t seed) {
  std::vector<double> out(count);
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (auto &v : out) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // 53 random bits scaled by a power of two: exact on every platform.
    const auto mantissa = static_cast<std::int64_t>(state >> 11);
    v = static_cast<double>(mantissa) * 0x1p-52 - 1.0;
  }
  return out;
}
}  // namespace fingerprint

int main() {
  auto probes = fingerprint::registry();
  std::sort(probes.begin(), probes.end());
  for (const auto &[name, probe] : probes) {
    fingerprint::Hasher hash;
    probe(hash);
    std::printf("%-32s %016" PRIx64 "\n", name.c_str(), hash.digest());
  }
  return 0;
}
