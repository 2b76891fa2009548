package com.talvex.project.Algorithm;

/** Greeting of the native library {@code libwavelet_smooth_jni}. */
public final class WaveletSmoothJni {
  static {
    System.loadLibrary("wavelet_smooth_jni");
  }

  /**
   * Returns the fixed text {@code "Hello from JNI !  Compiled with ABI "}
   * (36 characters, ending in a blank). Safe from any thread.
   */
  public static native String stringFromJNI();
}
