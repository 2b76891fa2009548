// Growable arrays of doubles, complex doubles and 32-bit integers.
//
// All three element types share one implementation; the exported functions
// are thin instantiations.  Growth protocol: the caller writes the new sizes,
// then asks for room; capacity starts at 16, doubles until it suffices, is
// capped at INT32_MAX, and never shrinks.  Sizes are counted exactly (64-bit
// product, negative sizes naming no elements), never in wrapping arithmetic.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "runtime/growth.h"
#include "wavelet_smooth_jni/runtime.h"

namespace {

// Allocation failure is not survivable for the numeric code (it would write
// through a null pointer), so it ends the process deterministically instead.
void *checked(void *block) {
  if (block == nullptr) std::abort();
  return block;
}

template <typename Array>
void init_array(Array **handle, int32_T num_dims) {
  auto *array = static_cast<Array *>(checked(std::malloc(sizeof(Array))));
  array->data = nullptr;
  array->numDims = num_dims;
  const std::size_t dims = num_dims > 0 ? static_cast<std::size_t>(num_dims) : 0;
  array->size = static_cast<int32_T *>(checked(std::malloc(sizeof(int32_T) * (dims ? dims : 1))));
  for (std::size_t i = 0; i < dims; ++i) array->size[i] = 0;
  array->capacity = 0;
  array->ownsData = true;
  *handle = array;
}

// Elements of the current block that may be kept: the caller's old count,
// at most what the block holds (never negative).
template <typename Array>
int32_T kept_elements(const Array *array, int32_T old_numel) {
  if (array->data == nullptr || old_numel <= 0 || array->capacity <= 0) return 0;
  return old_numel < array->capacity ? old_numel : array->capacity;
}

// Room for the product of the sizes.  Elements from the kept ones up to that
// product are zero whether the block is reused or new, so shrinking and
// growing again never brings old values back.  A product no 32-bit capacity
// can count ends the process like an allocation failure: handing back a
// smaller block would let the caller write past it.
template <typename Array>
void ensure_capacity(Array *array, int32_T old_numel) {
  using Element = std::remove_pointer_t<decltype(array->data)>;
  const int64_t wanted = wsj::element_count(array->size, array->numDims);
  if (wanted > wsj::kMaximumCapacity) std::abort();
  const auto needed = static_cast<int32_T>(wanted);
  const int32_T kept = kept_elements(array, old_numel);

  const bool block_suffices = array->data != nullptr && needed <= array->capacity;
  if (needed == 0 || block_suffices) {
    if (kept < needed) {
      std::memset(array->data + kept, 0, sizeof(Element) * static_cast<std::size_t>(needed - kept));
    }
    return;
  }

  const int32_T new_capacity = wsj::grown_capacity(array->capacity, needed);
  auto *block = static_cast<Element *>(
      checked(std::calloc(static_cast<std::size_t>(new_capacity), sizeof(Element))));
  if (array->data != nullptr) {
    std::memcpy(block, array->data, sizeof(Element) * static_cast<std::size_t>(kept));
    if (array->ownsData) std::free(array->data);
  }
  array->data = block;
  array->capacity = new_capacity;
  array->ownsData = true;
}

template <typename Array>
void free_array(Array **handle) {
  Array *array = *handle;
  if (array == nullptr) return;
  if (array->data != nullptr && array->ownsData) std::free(array->data);
  std::free(array->size);
  std::free(array);
  *handle = nullptr;
}

}  // namespace

extern "C" {

void emxInit_real_T(DynArray_real_T **pEmxArray, int32_T numDimensions) {
  init_array(pEmxArray, numDimensions);
}
void emxEnsureCapacity_real_T(DynArray_real_T *emxArray, int32_T oldNumel) {
  ensure_capacity(emxArray, oldNumel);
}
void emxFree_real_T(DynArray_real_T **pEmxArray) { free_array(pEmxArray); }

void emxInit_creal_T(DynArray_creal_T **pEmxArray, int32_T numDimensions) {
  init_array(pEmxArray, numDimensions);
}
void emxInit_creal_T1(DynArray_creal_T **pEmxArray, int32_T numDimensions) {
  init_array(pEmxArray, numDimensions);
}
void emxEnsureCapacity_creal_T(DynArray_creal_T *emxArray, int32_T oldNumel) {
  ensure_capacity(emxArray, oldNumel);
}
void emxEnsureCapacity_creal_T1(DynArray_creal_T *emxArray, int32_T oldNumel) {
  ensure_capacity(emxArray, oldNumel);
}
void emxFree_creal_T(DynArray_creal_T **pEmxArray) { free_array(pEmxArray); }

void emxInit_int32_T(DynArray_int32_T **pEmxArray, int32_T numDimensions) {
  init_array(pEmxArray, numDimensions);
}
void emxEnsureCapacity_int32_T(DynArray_int32_T *emxArray, int32_T oldNumel) {
  ensure_capacity(emxArray, oldNumel);
}
void emxFree_int32_T(DynArray_int32_T **pEmxArray) { free_array(pEmxArray); }

}  // extern "C"
