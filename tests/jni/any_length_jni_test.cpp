// smoothAnyLength against a scripted JNI environment: the calls and their
// order (both lengths checked before anything is copied), failure handling,
// and that the caller's arrays are only ever read.
#include <gtest/gtest.h>
#include <jni.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "same_bits.h"
#include "wavelet_smooth_jni/any_length.h"

// Runs the JNI entry point declared here without a Java VM. ScriptedJvm supplies the function
// table, with plain vectors behind the array handles, logs the calls it gets and keeps what is
// thrown. A test fills spectrum and axis, goes through call(), then compares the log, the result
// and the inputs. Expected numbers come from raman_denoise_any_length run directly on the same
// data, so what is pinned is the wrapper's behaviour, not the quality of the denoising. Logs are
// compared whole, so one extra or reordered JNI call fails a test.
extern "C" jdoubleArray Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothAnyLength(
    JNIEnv *, jclass, jdoubleArray, jdoubleArray);

namespace {

using Vector = std::vector<double>;
using Calls = std::vector<std::string>;

// Java arrays are std::vector<double> objects; the environment knows which
// is which by address.
struct ScriptedJvm {
  JNIEnv env{};  // first member: JNIEnv* converts back to ScriptedJvm*
  // Value-initialised, so entries the constructor does not set stay null. Code under test that
  // starts using another JNI function needs an entry here first, or it calls through a null
  // pointer.
  JNINativeInterface_ table{};
  Vector spectrum, axis, result;
  bool fail_new_array = false;
  bool exception_pending = false;
  // Counts calls logged after an exception became pending. JNI allows only a few functions in that
  // state, so the failure cases expect 0.
  int calls_while_pending = 0;
  Calls calls;
  std::string thrown_class, thrown;

  static ScriptedJvm &of(JNIEnv *env) { return *reinterpret_cast<ScriptedJvm *>(env); }
  // Any address other than the two inputs is reported as "result", which is enough because
  // NewDoubleArray hands out no other array.
  std::string name(const void *array) const {
    if (array == &spectrum) return "spectrum";
    if (array == &axis) return "axis";
    return "result";
  }
  void record(const std::string &call) {
    // Tested before the entry acts, so the ThrowNew or NewDoubleArray call that raises the
    // exception is not itself counted.
    if (exception_pending) ++calls_while_pending;
    calls.push_back(call);
  }

  ScriptedJvm() {
    table.GetArrayLength = [](JNIEnv *e, jarray array) -> jsize {
      auto &jvm = of(e);
      jvm.record("GetArrayLength " + jvm.name(array));
      return static_cast<jsize>(reinterpret_cast<Vector *>(array)->size());
    };
    table.GetDoubleArrayRegion = [](JNIEnv *e, jdoubleArray array, jsize start, jsize length,
                                    jdouble *buffer) {
      auto &jvm = of(e);
      jvm.record("GetDoubleArrayRegion " + jvm.name(array) + " " + std::to_string(start) + " " +
                 std::to_string(length));
      const Vector &source = *reinterpret_cast<Vector *>(array);
      // A failed ASSERT in this void lambda returns from the lambda alone: the copy is skipped,
      // the test is marked failed and the code under test carries on.
      ASSERT_LE(static_cast<std::size_t>(start + length), source.size());
      std::copy(source.begin() + start, source.begin() + start + length, buffer);
    };
    table.NewDoubleArray = [](JNIEnv *e, jsize length) -> jdoubleArray {
      auto &jvm = of(e);
      jvm.record("NewDoubleArray " + std::to_string(length));
      // Mimics the JVM running out of memory: null comes back with an exception already pending,
      // so the caller has nothing to throw itself.
      if (jvm.fail_new_array) {
        jvm.exception_pending = true;
        return nullptr;
      }
      // The -1.0 fill makes elements that are never written differ from the expected output, where
      // a real JVM would hand out zeros.
      jvm.result.assign(static_cast<std::size_t>(length), -1.0);
      return reinterpret_cast<jdoubleArray>(&jvm.result);
    };
    table.SetDoubleArrayRegion = [](JNIEnv *e, jdoubleArray array, jsize start, jsize length,
                                    const jdouble *values) {
      auto &jvm = of(e);
      jvm.record("SetDoubleArrayRegion " + jvm.name(array) + " " + std::to_string(start) + " " +
                 std::to_string(length));
      ASSERT_EQ(array, reinterpret_cast<jdoubleArray>(&jvm.result)) << "writes only its result";
      std::copy(values, values + length, jvm.result.begin() + start);
    };
    table.FindClass = [](JNIEnv *e, const char *class_name) -> jclass {
      auto &jvm = of(e);
      jvm.record(std::string("FindClass ") + class_name);
      jvm.thrown_class = class_name;
      // Any non-null handle will do, since ThrowNew ignores its class argument; the class is
      // checked through the name in the log.
      return reinterpret_cast<jclass>(&jvm);
    };
    table.ThrowNew = [](JNIEnv *e, jclass, const char *message) -> jint {
      auto &jvm = of(e);
      jvm.record("ThrowNew");
      jvm.thrown = message;
      jvm.exception_pending = true;
      return 0;
    };
    // The environment points into this same object, so a copied ScriptedJvm would still use the
    // table of the one it was copied from. Build each one in place.
    env.functions = &table;
  }

  jdoubleArray call(bool null_spectrum, bool with_axis) {
    auto *s = null_spectrum ? nullptr : reinterpret_cast<jdoubleArray>(&spectrum);
    auto *a = with_axis ? reinterpret_cast<jdoubleArray>(&axis) : nullptr;
    return Java_com_zelvan_quorrin_math_WaveletSmoothJni_smoothAnyLength(&env, nullptr, s, a);
  }
};

Vector ramp(std::size_t n, double first, double step) {
  Vector v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = first + step * static_cast<double>(i);
  return v;
}

// A peak of height 800 centred at 0.4 n on a baseline of 300, with a ripple of up to 7 either way.
// For n = 2000 the centre is sample 800.
Vector spectrum_of(std::size_t n) {
  Vector v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double u = (static_cast<double>(i) - 0.4 * n) / 12.0;
    v[i] = 300.0 + 800.0 / (1.0 + u * u) + 7.0 * std::sin(1.7 * static_cast<double>(i));
  }
  return v;
}

TEST(JniAnyLength, CopiesInDenoisesAndReturnsANewArray) {
  for (bool with_axis : {false, true}) {
    ScriptedJvm jvm;
    jvm.spectrum = spectrum_of(2000);
    jvm.axis = ramp(2000, 3200.0, -1.5);  // descending
    // The handles give access to the vectors themselves, so only copies taken before the call can
    // reveal a write to the inputs.
    const Vector spectrum_before = jvm.spectrum, axis_before = jvm.axis;
    Vector expected(2000);
    ASSERT_EQ(raman_denoise_any_length(jvm.spectrum.data(), with_axis ? jvm.axis.data() : nullptr,
                                       2000, expected.data()),
              RAMAN_DENOISE_OK);

    EXPECT_NE(jvm.call(false, with_axis), nullptr);
    // Without an axis, no axis call may appear at all. With one, both lengths come before the
    // first copy, and the result array is made only after the inputs are read.
    const Calls expected_calls =
        with_axis ? Calls{"GetArrayLength spectrum", "GetArrayLength axis",
                          "GetDoubleArrayRegion spectrum 0 2000", "GetDoubleArrayRegion axis 0 2000",
                          "NewDoubleArray 2000", "SetDoubleArrayRegion result 0 2000"}
                  : Calls{"GetArrayLength spectrum", "GetDoubleArrayRegion spectrum 0 2000",
                          "NewDoubleArray 2000", "SetDoubleArrayRegion result 0 2000"};
    EXPECT_EQ(jvm.calls, expected_calls) << with_axis;
    EXPECT_TRUE(same_bits(jvm.result, expected)) << with_axis;
    EXPECT_TRUE(same_bits(jvm.spectrum, spectrum_before)) << with_axis;
    EXPECT_TRUE(same_bits(jvm.axis, axis_before)) << with_axis;
    EXPECT_FALSE(jvm.exception_pending);
  }
}

TEST(JniAnyLength, BadInputAndFailures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The untouched ramp has axis[6] = 13 and axis[7] = 13.5. Putting 13 at index 7 therefore makes
  // a repeat, and 12 makes an ascending axis turn back.
  auto axis_with = [](std::size_t index, double value) {
    Vector axis = ramp(100, 10.0, 0.5);
    axis[index] = value;
    return axis;
  };
  // Errors in the axis values can only be found once the values are copied, so these cases log
  // both copies, but no result array, before the throw.
  const Calls copied_both = {"GetArrayLength spectrum", "GetArrayLength axis",
                             "GetDoubleArrayRegion spectrum 0 100",
                             "GetDoubleArrayRegion axis 0 100",
                             "FindClass java/lang/IllegalArgumentException", "ThrowNew"};
  struct Case {
    const char *name;
    std::size_t length;
    bool null_spectrum, with_axis;
    Vector axis;
    bool fail_new_array;
    Calls calls;
    std::string message;
  };
  // The order of the checks shows in the logs: a null spectrum is refused before any length is
  // read, and a short spectrum before the axis length is read. The last case expects no ThrowNew
  // and an empty message, because the exception from NewDoubleArray is left to stand.
  const Case cases[] = {
      {"null spectrum", 100, true, true, ramp(100, 1, 1), false,
       {"FindClass java/lang/NullPointerException", "ThrowNew"}, "spectrum is null"},
      {"too short", 63, false, false, {}, false,
       {"GetArrayLength spectrum", "FindClass java/lang/IllegalArgumentException", "ThrowNew"},
       "spectrum must have at least 64 samples, got 63"},
      {"empty", 0, false, true, {}, false,
       {"GetArrayLength spectrum", "FindClass java/lang/IllegalArgumentException", "ThrowNew"},
       "spectrum must have at least 64 samples, got 0"},
      {"axis too short", 100, false, true, ramp(99, 1, 1), false,
       {"GetArrayLength spectrum", "GetArrayLength axis",
        "FindClass java/lang/IllegalArgumentException", "ThrowNew"},
       "axis must have one value per sample (100), got 99"},
      {"NaN on the axis", 100, false, true, axis_with(7, nan), false, copied_both,
       "axis[7] is NaN: every axis value must be finite"},
      {"repeated axis value", 100, false, true, axis_with(7, 13.0), false, copied_both,
       "axis[7] repeats axis[6] = 13: axis values must not repeat"},
      {"axis turns back", 100, false, true, axis_with(7, 12.0), false, copied_both,
       "axis is not monotonic: it ascends from axis[0] to axis[1], but axis[7] = 12 follows "
       "axis[6] = 13"},
      {"result array fails", 100, false, false, {}, true,
       {"GetArrayLength spectrum", "GetDoubleArrayRegion spectrum 0 100", "NewDoubleArray 100"},
       ""},
  };
  for (const auto &c : cases) {
    ScriptedJvm jvm;
    jvm.spectrum = spectrum_of(c.length);
    jvm.axis = c.axis;
    jvm.fail_new_array = c.fail_new_array;
    const Vector spectrum_before = jvm.spectrum, axis_before = jvm.axis;

    EXPECT_EQ(jvm.call(c.null_spectrum, c.with_axis), nullptr) << c.name;
    EXPECT_EQ(jvm.calls, c.calls) << c.name;
    EXPECT_EQ(jvm.thrown, c.message) << c.name;
    EXPECT_TRUE(jvm.exception_pending) << c.name;
    // ThrowNew or a failed NewDoubleArray must be the last call made; the entry point has to
    // return null straight after it.
    EXPECT_EQ(jvm.calls_while_pending, 0) << c.name;
    EXPECT_TRUE(same_bits(jvm.spectrum, spectrum_before)) << c.name;
    EXPECT_TRUE(same_bits(jvm.axis, axis_before)) << c.name;
  }
}

}  // namespace
