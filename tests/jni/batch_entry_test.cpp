// The batch JNI entry point against a scripted JNI environment: its calls,
// its results (the bits of lone raman_denoise calls), bad input, and both
// JNI entry points on a thread with the documented minimum stack.
#include <gtest/gtest.h>
#include <jni.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "same_bits.h"
#include "small_stack.h"
#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

extern "C" {
// Drives the batch entry point, and the single one once, through a function table whose Java
// arrays are vectors. spectra() builds inputs together with the results of separate raman_denoise
// calls, and the tests require the same bits from the JNI side whatever the thread count or
// chunking. The log of array calls is compared whole, which fixes the order of checks, allocation
// and copies. Each ScriptedJvm holds one input and one result array, so it serves a single call at
// a time.
jdoubleArray Java_com_zelvan_quorrin_math_WaveletSmoothJni_smooth(JNIEnv *, jobject, jdoubleArray);
// Takes a jclass because it is static on the Java side, where smooth receives the object it is
// called on.
jdoubleArray Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothBatch(JNIEnv *, jclass, jdoubleArray, jint);
}

namespace {

constexpr int kN = RAMAN_DENOISE_SAMPLES;
using Vector = std::vector<double>;
using Calls = std::vector<std::string>;

// A JNI environment whose Java arrays are vectors; it records the calls.
struct ScriptedJvm {
  JNIEnv env{};  // first member: JNIEnv* converts back to ScriptedJvm*
  JNINativeInterface_ table{};
  Vector java_array;  // the caller's double[]
  Vector result_array;
  // Tells a result array that was never made from one of length 0, as result_array is empty in
  // both cases.
  bool result_made = false;
  bool fail_new_array = false;
  bool exception_pending = false;
  std::string thrown_class, thrown;
  Calls calls;

  static ScriptedJvm &of(JNIEnv *env) { return *reinterpret_cast<ScriptedJvm *>(env); }
  // The handle is the vector's address and is not checked for null, so the null-input case relies
  // on the entry point refusing null before it touches the array.
  static Vector &array(jarray a) { return *reinterpret_cast<Vector *>(a); }

  ScriptedJvm() {
    table.GetArrayLength = [](JNIEnv *e, jarray a) -> jsize {
      of(e).calls.push_back("GetArrayLength");
      return static_cast<jsize>(array(a).size());
    };
    table.GetDoubleArrayElements = [](JNIEnv *e, jdoubleArray a, jboolean *) -> jdouble * {
      of(e).calls.push_back("GetDoubleArrayElements");
      // Hands out the vector's own storage, not a copy. A write through this pointer changes the
      // caller's array at once, and the release has nothing to copy back.
      return array(a).data();
    };
    table.ReleaseDoubleArrayElements = [](JNIEnv *e, jdoubleArray, jdouble *, jint) {
      of(e).calls.push_back("ReleaseDoubleArrayElements");
    };
    table.NewDoubleArray = [](JNIEnv *e, jsize length) -> jdoubleArray {
      auto &jvm = of(e);
      jvm.calls.push_back("NewDoubleArray " + std::to_string(length));
      if (jvm.fail_new_array) {
        jvm.exception_pending = true;
        return nullptr;
      }
      jvm.result_array.assign(static_cast<std::size_t>(length), -1.0);
      jvm.result_made = true;
      return reinterpret_cast<jdoubleArray>(&jvm.result_array);
    };
    table.GetDoubleArrayRegion = [](JNIEnv *e, jdoubleArray a, jsize start, jsize length, jdouble *to) {
      of(e).calls.push_back("GetDoubleArrayRegion " + std::to_string(start) + " " + std::to_string(length));
      const Vector &from = array(a);
      // Each term is widened before the addition, so a large start plus length cannot overflow
      // jsize and slip past the check.
      ASSERT_LE(static_cast<std::size_t>(start) + static_cast<std::size_t>(length), from.size());
      std::copy(from.begin() + start, from.begin() + start + length, to);
    };
    table.SetDoubleArrayRegion = [](JNIEnv *e, jdoubleArray a, jsize start, jsize length, const jdouble *from) {
      of(e).calls.push_back("SetDoubleArrayRegion " + std::to_string(start) + " " + std::to_string(length));
      Vector &to = array(a);
      ASSERT_LE(static_cast<std::size_t>(start) + static_cast<std::size_t>(length), to.size());
      std::copy(from, from + length, to.begin() + start);
    };
    table.FindClass = [](JNIEnv *e, const char *name) -> jclass {
      // Leaves no entry in calls, so the expected logs show only ThrowNew; the class name is
      // compared separately through thrown_class.
      of(e).thrown_class = name;
      return reinterpret_cast<jclass>(e);
    };
    table.ThrowNew = [](JNIEnv *e, jclass, const char *message) -> jint {
      auto &jvm = of(e);
      jvm.calls.push_back("ThrowNew");
      jvm.thrown = message;
      jvm.exception_pending = true;
      return 0;
    };
    env.functions = &table;
  }

  jdoubleArray smooth_batch(jint threads, bool null_input = false) {
    auto *input = null_input ? nullptr : reinterpret_cast<jdoubleArray>(&java_array);
    return Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothBatch(&env, nullptr, input, threads);
  }
};

// `count` spectra laid one after the other, and their lone results.
struct Spectra {
  Vector in, out;
};

// Spectrum k and its result both start at k * kN, the layout the batch call takes and returns. The
// reference results come from one raman_denoise call per spectrum, so they do not depend on the
// batch code.
Spectra spectra(int count) {
  Spectra s;
  for (int k = 0; k < count; ++k) {
    Vector spectrum = synthetic::make(300 + static_cast<std::uint64_t>(k)).noisy, out(kN);
    s.in.insert(s.in.end(), spectrum.begin(), spectrum.end());
    raman_denoise(spectrum.data(), out.data());
    s.out.insert(s.out.end(), out.begin(), out.end());
  }
  return s;
}

TEST(JniSmoothBatch, ResultsEqualLoneCallsAndTheInputStays) {
  const Spectra s = spectra(5);
  // Five spectra fit in one chunk even with a single worker, so the three thread counts must give
  // the same four calls. 0 asks for every CPU.
  for (const jint threads : {1, 3, 0}) {
    ScriptedJvm jvm;
    jvm.java_array = s.in;
    EXPECT_NE(jvm.smooth_batch(threads), nullptr);
    EXPECT_EQ(jvm.calls, (Calls{"GetArrayLength", "NewDoubleArray 7505", "GetDoubleArrayRegion 0 7505",
                                "SetDoubleArrayRegion 0 7505"}))
        << "length checked first; the input is copied, never pinned";
    EXPECT_TRUE(same_bits(jvm.result_array.data(), s.out.data(), s.out.size())) << threads;
    EXPECT_TRUE(same_bits(jvm.java_array.data(), s.in.data(), s.in.size())) << "input unchanged";
    EXPECT_FALSE(jvm.exception_pending);
  }
}

TEST(JniSmoothBatch, LargeBatchesGoInChunks) {
  // 64 spectra per worker and chunk: 130 spectra on one thread take three.
  const Spectra few = spectra(3);
  ScriptedJvm jvm;
  for (int copy = 0; copy < 130; ++copy) {
    // Repeats three spectra in turn, which needs only three reference results. As 64 is not a
    // multiple of 3, the second chunk starts with spectrum 1 and the third with spectrum 2, so a
    // chunk written in the wrong place or twice does not match.
    jvm.java_array.insert(jvm.java_array.end(), few.in.begin() + (copy % 3) * kN, few.in.begin() + (copy % 3 + 1) * kN);
  }
  ASSERT_NE(jvm.smooth_batch(1), nullptr);
  // With kN = 1501, a full chunk is 96064 values and the rest, spectra 128 and 129, is 3002.
  const std::string full = std::to_string(64 * kN), rest = std::to_string(2 * kN);
  // These two are start offsets, not lengths; second equals full only because the first chunk
  // starts at 0.
  const std::string second = std::to_string(64 * kN), third = std::to_string(128 * kN);
  EXPECT_EQ(jvm.calls, (Calls{"GetArrayLength", "NewDoubleArray " + std::to_string(130 * kN),
                              "GetDoubleArrayRegion 0 " + full, "SetDoubleArrayRegion 0 " + full,
                              "GetDoubleArrayRegion " + second + " " + full, "SetDoubleArrayRegion " + second + " " + full,
                              "GetDoubleArrayRegion " + third + " " + rest, "SetDoubleArrayRegion " + third + " " + rest}));
  for (int copy = 0; copy < 130; ++copy) {
    ASSERT_TRUE(same_bits(&jvm.result_array[static_cast<std::size_t>(copy) * kN], &few.out[(copy % 3) * kN], kN)) << copy;
  }
}

TEST(JniSmoothBatch, BadInputRaisesBeforeAnythingElse) {
  struct Case {
    const char *name;
    std::size_t length;
    bool null_input;
    jint threads;
    bool fail_new_array;
    Calls calls;
    std::string thrown_class, message;
  };
  // A negative thread count is refused before the array length is read, so its log holds ThrowNew
  // alone. 3001 is one short of two spectra. In the last case the exception comes from
  // NewDoubleArray, so no class or message is recorded.
  const Case cases[] = {
      {"null array", 0, true, 0, false, {"ThrowNew"}, "java/lang/NullPointerException", "spectra is null"},
      {"one sample short", 2 * 1501 - 1, false, 0, false, {"GetArrayLength", "ThrowNew"},
       "java/lang/IllegalArgumentException", "spectra must hold a multiple of 1501 samples, got 3001"},
      {"one sample", 1, false, 0, false, {"GetArrayLength", "ThrowNew"}, "java/lang/IllegalArgumentException",
       "spectra must hold a multiple of 1501 samples, got 1"},
      {"negative threads", 1501, false, -2, false, {"ThrowNew"}, "java/lang/IllegalArgumentException",
       "threads must be 0 (every CPU) or more, got -2"},
      {"result array fails", 1501, false, 0, true, {"GetArrayLength", "NewDoubleArray 1501"}, "", ""},
  };
  for (const Case &c : cases) {
    ScriptedJvm jvm;
    jvm.fail_new_array = c.fail_new_array;
    for (std::size_t i = 0; i < c.length; ++i) jvm.java_array.push_back(1.0 + static_cast<double>(i));
    const Vector before = jvm.java_array;
    EXPECT_EQ(jvm.smooth_batch(c.threads, c.null_input), nullptr) << c.name;
    EXPECT_EQ(jvm.calls, c.calls) << c.name;
    EXPECT_EQ(jvm.thrown_class, c.thrown_class) << c.name;
    EXPECT_EQ(jvm.thrown, c.message) << c.name;
    EXPECT_TRUE(jvm.exception_pending) << c.name;
    EXPECT_EQ(jvm.java_array, before) << c.name;
  }
  // Zero samples is a valid multiple of 1501: the caller gets an array of length 0, not null, and
  // no region is copied.
  ScriptedJvm empty;
  EXPECT_NE(empty.smooth_batch(0), nullptr);
  EXPECT_EQ(empty.calls, (Calls{"GetArrayLength", "NewDoubleArray 0"})) << "an empty batch";
}

TEST(SmallStack, JniEntryPointsRunOnTheDocumentedMinimum) {
  // The reference results are computed here, on the test's own stack, so that only the two entry
  // points run inside the small one.
  const Spectra s = spectra(2);
  ScriptedJvm single, batch;
  single.java_array.assign(s.in.begin(), s.in.begin() + kN);
  batch.java_array = s.in;
  ASSERT_TRUE(small_stack::run([&] {
    Java_com_zelvan_quorrin_math_WaveletSmoothJni_smooth(&single.env, nullptr,
                                                         reinterpret_cast<jdoubleArray>(&single.java_array));
    batch.smooth_batch(1);
  }));
  // The values returned inside the lambda are dropped, so this is where a failed call shows. It
  // must stop the test, because the comparisons below read through pointers that an unmade result
  // would not back.
  ASSERT_TRUE(single.result_made && batch.result_made);
  EXPECT_TRUE(same_bits(single.result_array.data(), s.out.data(), kN));
  EXPECT_TRUE(same_bits(batch.result_array.data(), s.out.data(), s.out.size()));
}

}  // namespace
