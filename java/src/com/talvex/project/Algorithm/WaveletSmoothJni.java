package com.talvex.project.Algorithm;

/**
 * The native library's greeting, under the class name the Android app's
 * loader binds: JNI finds a native method by its class and method name
 * ({@code Java_com_talvex_project_Algorithm_WaveletSmoothJni_stringFromJNI}),
 * so this class keeps the package and name that app was built with.
 *
 * <p>It denoises nothing: applications call
 * {@link com.zelvan.quorrin.math.WaveletSmoothJni} for that.
 */
public final class WaveletSmoothJni {
  static {
    System.loadLibrary("wavelet_smooth_jni");
  }

  /**
   * Returns the fixed text {@code "Hello from JNI !  Compiled with ABI "}
   * (36 characters, ending in a blank). Safe from any thread.
   *
   * @return the greeting
   */
  public static native String stringFromJNI();
}
