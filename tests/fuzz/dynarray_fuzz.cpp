// The dynamic arrays (resizing with any sizes and old counts) and ipermute,
// against a model of what the array must hold.
//
// After each resize: the capacity covers the elements the sizes name and
// never shrinks; the kept elements (the old count, at most what the block
// held) keep their values; every element after them is zero.  After each
// ipermute: the sizes it promises, and as many samples copied as the sizes
// hold (at most 1501).  Sizes whose product no capacity can count end the
// process by contract; they are tested elsewhere, and products beyond
// kLargestArray are left out here to keep each run small.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "runtime/growth.h"
#include "wavelet_smooth_jni/filter.h"
#include "wavelet_smooth_jni/runtime.h"

namespace {

constexpr int64_t kLargestArray = int64_t{1} << 20;
constexpr int32_T kSamples = RAMAN_DENOISE_SAMPLES;

// One array and the values its live elements must hold.
struct Model {
  DynArray_real_T *array = nullptr;
  std::vector<double> elements;  // the live elements, as last written or zeroed
  explicit Model(int32_T dims) { emxInit_real_T(&array, dims); }
  ~Model() { emxFree_real_T(&array); }
  Model(const Model &) = delete;
  Model &operator=(const Model &) = delete;

  int64_t count() const { return wsj::element_count(array->size, array->numDims); }

  // What a resize to the current sizes with old count `old_numel` must give.
  void expect_resized(int32_T old_numel, int32_T old_capacity, const std::vector<double> &block) {
    const auto needed = static_cast<std::size_t>(count());
    const std::size_t held = std::min<std::size_t>(block.size(), static_cast<std::size_t>(std::max(old_capacity, 0)));
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(std::max(old_numel, 0)), held);
    elements.assign(needed, 0.0);
    for (std::size_t i = 0; i < kept && i < needed; ++i) elements[i] = block[i];
  }

  void check() const {
    FUZZ_CHECK(array->capacity >= 0 && static_cast<int64_t>(array->capacity) >= count(),
               "the capacity covers the elements");
    for (std::size_t i = 0; i < elements.size(); ++i) {
      FUZZ_CHECK(fuzz::same_bits(array->data[i], elements[i]), "kept elements kept, the rest zero");
    }
  }

  // The whole block as it stands (slack included), for the next resize.
  std::vector<double> block() const {
    if (array->data == nullptr) return {};
    return {array->data, array->data + array->capacity};
  }
};

bool too_large(const int32_T *size, int32_T dims) {
  return wsj::element_count(size, dims) > kLargestArray;
}

int32_T size_value(FuzzedDataProvider &data) {
  static constexpr int32_T kEdges[] = {INT32_MIN, -2147483647, -65536, -1, 0, 1, 2, 16, 17,
                                       1501,      65536,       1431655766, INT32_MAX};
  if (data.ConsumeIntegralInRange<int>(0, 3) == 0) return data.PickValueInArray(kEdges);
  return data.ConsumeIntegralInRange<int32_T>(-3, 2100);
}

void resize(Model &m, FuzzedDataProvider &data) {
  std::vector<int32_T> sizes(static_cast<std::size_t>(m.array->numDims));
  for (int32_T &s : sizes) s = size_value(data);
  if (too_large(sizes.data(), m.array->numDims)) return;

  const int32_T true_old = static_cast<int32_T>(m.count());
  const int32_T old_numel = data.ConsumeBool() ? true_old : size_value(data);
  const int32_T old_capacity = m.array->capacity;
  const std::vector<double> block = m.block();
  std::copy(sizes.begin(), sizes.end(), m.array->size);
  emxEnsureCapacity_real_T(m.array, old_numel);
  FUZZ_CHECK(m.array->capacity >= old_capacity, "the capacity never shrinks");
  m.expect_resized(old_numel, old_capacity, block);
  m.check();
}

void write(Model &m, FuzzedDataProvider &data) {
  for (std::size_t i = 0; i < m.elements.size() && data.remaining_bytes() > 0; ++i) {
    m.elements[i] = fuzz::value(data, fuzz::ValueKind::kModerate);
    m.array->data[i] = m.elements[i];
  }
}

void permute_into(Model &m, FuzzedDataProvider &data, const std::vector<double> &x) {
  if (m.array->numDims != 2) return;
  const int32_T x_size[2] = {size_value(data), size_value(data)};
  const int32_T order[2] = {data.ConsumeIntegralInRange<int32_T>(0, 3),
                            data.ConsumeIntegralInRange<int32_T>(0, 3)};
  const bool transposes = order[0] == 2 && order[1] == 1;
  if (!transposes && too_large(x_size, 2)) return;

  const auto old_numel = static_cast<int32_T>(m.count());
  const int32_T old_capacity = m.array->capacity;
  const std::vector<double> block = m.block();
  ipermute(x.data(), x_size, order, m.array);
  const int32_T rows = transposes ? 1 : x_size[0];
  const int32_T cols = transposes ? kSamples : x_size[1];
  FUZZ_CHECK(m.array->size[0] == rows && m.array->size[1] == cols, "ipermute: the sizes it promises");
  FUZZ_CHECK(m.array->capacity >= old_capacity, "ipermute: the capacity never shrinks");

  // A resize from the old sizes, then as many samples as the sizes hold.
  m.expect_resized(old_numel, old_capacity, block);
  const std::size_t copied = std::min<std::size_t>(m.elements.size(), kSamples);
  std::copy_n(x.begin(), copied, m.elements.begin());
  m.check();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int32_T dims = data.ConsumeIntegralInRange<int32_T>(1, 3);
  std::vector<double> x(kSamples);
  for (int32_T i = 0; i < kSamples; ++i) x[static_cast<std::size_t>(i)] = 1.0 + i;
  Model m(dims);
  for (int step = 0; step < 64 && data.remaining_bytes() > 0; ++step) {
    switch (data.ConsumeIntegralInRange<int>(0, 2)) {
      case 0:
        resize(m, data);
        break;
      case 1:
        write(m, data);
        break;
      default:
        permute_into(m, data, x);
        break;
    }
  }
  return 0;
}
