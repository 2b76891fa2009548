// The JNI entry points against a scripted JNI environment: the exact calls and
// their order, failure handling, and that nothing is read or written past the
// arrays (the pinned elements are a heap block of exactly the array's length,
// so the sanitizer build catches any overrun).
#include <gtest/gtest.h>
#include <jni.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "same_bits.h"
#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni/pipeline.h"

extern "C" {
// C linkage keeps these names unmangled, so the declarations link to the same symbols a JVM would
// look up by name, and the tests can call them directly without a JVM.
jdoubleArray Java_com_zelvan_quorrin_math_WaveletSmoothJni_smooth(JNIEnv *, jobject, jdoubleArray);
jstring Java_com_talvex_project_Algorithm_WaveletSmoothJni_stringFromJNI(JNIEnv *, jobject);
}

namespace {

// A JNI environment that records every call and can be told to fail.
struct ScriptedJvm {
  JNIEnv env{};                  // first member: JNIEnv* converts back to ScriptedJvm*
  // Value-initialised, so entries the constructor doesn't fill stay null. An entry point that
  // starts using another JNI function crashes here until a stub for it is added.
  JNINativeInterface_ table{};
  std::vector<double> java_array;  // the caller's double[]
  jsize reported_length = -1;      // when >= 0, the length GetArrayLength reports instead
  // Non-null only between GetDoubleArrayElements and ReleaseDoubleArrayElements, so a null pointer
  // at the end of a test means nothing was left pinned.
  std::unique_ptr<double[]> pinned;
  std::vector<double> result_array;
  bool fail_pin = false;
  bool fail_new_array = false;
  bool exception_pending = false;
  std::vector<std::string> calls;
  // JNI permits only a few functions while an exception is pending, releasing elements among them.
  // Forbidden calls are counted here instead of aborting, and the failure test expects zero.
  int calls_while_pending = 0;  // other than releasing pinned elements
  std::string thrown;

  static ScriptedJvm &of(JNIEnv *env) { return *reinterpret_cast<ScriptedJvm *>(env); }
  // Stubs record themselves before they raise an exception, so the failing call itself isn't
  // counted, only the calls that follow it.
  void record(const std::string &call, bool allowed_while_pending = false) {
    if (exception_pending && !allowed_while_pending) ++calls_while_pending;
    calls.push_back(call);
  }

  ScriptedJvm() {
    // Hands out a copy, as a JVM may, so writes through the pointer reach java_array only if the
    // release asks for them.
    table.GetDoubleArrayElements = [](JNIEnv *e, jdoubleArray, jboolean *) -> jdouble * {
      auto &jvm = of(e);
      jvm.record("GetDoubleArrayElements");
      if (jvm.fail_pin) {
        jvm.exception_pending = true;
        return nullptr;
      }
      jvm.pinned = std::make_unique<double[]>(jvm.java_array.size());
      std::copy(jvm.java_array.begin(), jvm.java_array.end(), jvm.pinned.get());
      return jvm.pinned.get();
    };
    table.GetArrayLength = [](JNIEnv *e, jarray) -> jsize {
      auto &jvm = of(e);
      jvm.record("GetArrayLength");
      // Lets a test claim 300000000 samples while java_array stays empty, instead of allocating
      // about 2.4 GB of doubles.
      if (jvm.reported_length >= 0) return jvm.reported_length;
      return static_cast<jsize>(jvm.java_array.size());
    };
    table.NewDoubleArray = [](JNIEnv *e, jsize length) -> jdoubleArray {
      auto &jvm = of(e);
      jvm.record("NewDoubleArray " + std::to_string(length));
      if (jvm.fail_new_array) {
        jvm.exception_pending = true;
        return nullptr;
      }
      // The -1.0 fill makes result elements that were never written stand out in the comparison.
      // The returned handle is the vector's address, which SetDoubleArrayRegion casts back.
      jvm.result_array.assign(static_cast<std::size_t>(length), -1.0);
      return reinterpret_cast<jdoubleArray>(&jvm.result_array);
    };
    table.ReleaseDoubleArrayElements = [](JNIEnv *e, jdoubleArray, jdouble *elements, jint mode) {
      auto &jvm = of(e);
      jvm.record("ReleaseDoubleArrayElements " + std::to_string(mode), true);
      EXPECT_EQ(elements, jvm.pinned.get());
      // Mode 0 copies the elements back to the caller's array; JNI_ABORT, which is 2, discards
      // them. The copy must precede the reset, because elements points into the block being freed.
      if (mode == 0) std::copy(elements, elements + jvm.java_array.size(), jvm.java_array.begin());
      jvm.pinned.reset();
    };
    table.SetDoubleArrayRegion = [](JNIEnv *e, jdoubleArray array, jsize start, jsize length,
                                    const jdouble *values) {
      auto &jvm = of(e);
      jvm.record("SetDoubleArrayRegion " + std::to_string(start) + " " + std::to_string(length));
      auto &target = *reinterpret_cast<std::vector<double> *>(array);
      // ASSERT, not EXPECT, because it returns from the lambda and so prevents the copy below from
      // running past the target.
      ASSERT_LE(static_cast<std::size_t>(start + length), target.size());
      std::copy(values, values + length, target.begin() + start);
    };
    table.FindClass = [](JNIEnv *e, const char *name) -> jclass {
      auto &jvm = of(e);
      jvm.record(std::string("FindClass ") + name);
      // Any non-null handle will do: ThrowNew ignores its class argument, and tests check the
      // class through the name recorded here.
      return reinterpret_cast<jclass>(&jvm);
    };
    table.ThrowNew = [](JNIEnv *e, jclass, const char *message) -> jint {
      auto &jvm = of(e);
      jvm.record("ThrowNew");
      jvm.thrown = message;
      // As in a real JVM, throwing doesn't unwind the native code. It only marks the exception as
      // pending, and the entry point still has to return by itself.
      jvm.exception_pending = true;
      return 0;
    };
    table.NewStringUTF = [](JNIEnv *e, const char *text) -> jstring {
      auto &jvm = of(e);
      jvm.record(std::string("NewStringUTF ") + text);
      return reinterpret_cast<jstring>(&jvm);
    };
    // This pointer leads into the object itself, so a ScriptedJvm must stay where it was
    // constructed; a moved one would still use the old object's table.
    env.functions = &table;
  }

  // The array handle only has to be non-null, since the stubs find their data through the
  // environment pointer and not through the handle. The receiver object is passed as null.
  jdoubleArray smooth(bool null_input = false) {
    auto *input = null_input ? nullptr : reinterpret_cast<jdoubleArray>(&java_array);
    return Java_com_zelvan_quorrin_math_WaveletSmoothJni_smooth(&env, nullptr, input);
  }
};

using Calls = std::vector<std::string>;

TEST(JniSmooth, RunsThePipelineWithTheExpectedCallSequence) {
  ScriptedJvm jvm;
  jvm.java_array = synthetic::make(21).noisy;
  // raman_denoise overwrites its input with the intermediate, so after the direct call expected_in
  // holds what the Java array should contain once the elements are released with mode 0.
  std::vector<double> expected_in = jvm.java_array, expected_out(1501);
  raman_denoise(expected_in.data(), expected_out.data());

  EXPECT_NE(jvm.smooth(), nullptr);
  EXPECT_EQ(jvm.calls, (Calls{"GetArrayLength", "GetDoubleArrayElements", "NewDoubleArray 1501",
                              "ReleaseDoubleArrayElements 0", "SetDoubleArrayRegion 0 1501"}));
  EXPECT_TRUE(same_bits(jvm.result_array, expected_out));
  EXPECT_TRUE(same_bits(jvm.java_array, expected_in)) << "the intermediate is written back";
  EXPECT_FALSE(jvm.exception_pending);
}

// Each case expects a null return together with a pending exception. When pinning or allocation
// fails, the environment has already raised it, so the entry point must not throw its own and the
// message stays empty. If the result array fails, the pinned elements must still be released, with
// mode 2 so that nothing is copied back.
TEST(JniSmooth, BadInputAndFailures) {
  // A bad length is rejected before the elements are pinned or copied (a
  // JVM may copy them, and a huge array would cost time and memory or fail
  // with OutOfMemoryError instead of IllegalArgumentException).
  struct Case {
    const char *name;
    std::size_t length;
    bool null_input, fail_pin, fail_new_array;
    jsize reported_length;  // -1: the real length
    Calls calls;
    std::string message;
  };
  const Calls rejected = {"GetArrayLength", "FindClass java/lang/IllegalArgumentException",
                          "ThrowNew"};
  const Case cases[] = {
      {"null array", 0, true, false, false, -1,
       {"FindClass java/lang/NullPointerException", "ThrowNew"}, "spectrum is null"},
      {"too short", 1500, false, false, false, -1, rejected,
       "spectrum must have 1501 samples, got 1500"},
      {"too long", 1502, false, false, false, -1, rejected,
       "spectrum must have 1501 samples, got 1502"},
      {"empty", 0, false, false, false, -1, rejected, "spectrum must have 1501 samples, got 0"},
      {"3 x 10^8 samples", 0, false, false, false, 300000000, rejected,
       "spectrum must have 1501 samples, got 300000000"},
      {"pin fails", 1501, false, true, false, -1, {"GetArrayLength", "GetDoubleArrayElements"}, ""},
      {"result array fails", 1501, false, false, true, -1,
       {"GetArrayLength", "GetDoubleArrayElements", "NewDoubleArray 1501",
        "ReleaseDoubleArrayElements 2"},
       ""},
  };
  for (const auto &c : cases) {
    // A fresh environment for each case keeps recorded calls and a pending exception from leaking
    // into the next one.
    ScriptedJvm jvm;
    jvm.fail_pin = c.fail_pin;
    jvm.fail_new_array = c.fail_new_array;
    jvm.reported_length = c.reported_length;
    // Distinct non-zero values 1, 2, 3 and so on, so that an overwritten or zeroed element shows
    // up in the comparison with the copy taken below.
    for (std::size_t i = 0; i < c.length; ++i) jvm.java_array.push_back(1.0 + static_cast<double>(i));
    const auto before = jvm.java_array;

    EXPECT_EQ(jvm.smooth(c.null_input), nullptr) << c.name;
    EXPECT_EQ(jvm.calls, c.calls) << c.name;
    EXPECT_EQ(jvm.thrown, c.message) << c.name;
    EXPECT_TRUE(jvm.exception_pending) << c.name;
    EXPECT_EQ(jvm.calls_while_pending, 0) << c.name;
    EXPECT_TRUE(same_bits(jvm.java_array, before)) << c.name << ": caller's array unchanged";
    EXPECT_EQ(jvm.pinned, nullptr) << c.name << ": pinned elements released";
  }
}

TEST(JniGreeting, ReturnsTheFixedText) {
  ScriptedJvm jvm;
  EXPECT_NE(Java_com_talvex_project_Algorithm_WaveletSmoothJni_stringFromJNI(&jvm.env, nullptr),
            nullptr);
  EXPECT_EQ(jvm.calls, (Calls{"NewStringUTF Hello from JNI !  Compiled with ABI "}));
  // Pins the length of the literal used above, with its double space in the middle and its
  // trailing space, which are easily lost in editing.
  EXPECT_EQ(std::string("Hello from JNI !  Compiled with ABI ").size(), 36u);
}

}  // namespace
