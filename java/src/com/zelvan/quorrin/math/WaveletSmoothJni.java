package com.zelvan.quorrin.math;

/**
 * Wavelet denoising of Raman spectra, implemented natively in
 * {@code libwavelet_smooth_jni}.
 *
 * <p>The spectrum keeps its slowly varying background and its scale: the
 * result can be compared sample by sample with the input.
 */
public final class WaveletSmoothJni {
  static {
    System.loadLibrary("wavelet_smooth_jni");
  }

  /** Number of samples of every spectrum this class accepts. */
  public static final int SAMPLES = 1501;

  /**
   * Denoises one spectrum.
   *
   * <p><b>Length contract:</b> {@code spectrum} must hold exactly
   * {@value #SAMPLES} samples.
   *
   * <p><b>The input array is overwritten.</b> On return, element {@code i}
   * of {@code spectrum} holds the normalised, baseline-free intermediate
   * {@code spectrum[i] / sum - baseline[i]} (sum of all input samples,
   * baseline the fitted cubic background), not the caller's data. Pass a copy
   * ({@code spectrum.clone()}) if the original is still needed.
   *
   * <p>A spectrum containing NaN yields {@value #SAMPLES} NaN values.
   *
   * <p><b>Threads:</b> safe to call from any number of threads; the native
   * pipeline runs one call at a time (others wait), and every call returns
   * exactly what it would return alone.
   *
   * @param spectrum {@value #SAMPLES} intensity samples; overwritten as described
   * @return a new array of {@value #SAMPLES} denoised samples, or {@code null}
   *     with an {@link OutOfMemoryError} thrown when the JVM cannot provide
   *     the memory
   * @throws NullPointerException if {@code spectrum} is null
   * @throws IllegalArgumentException if {@code spectrum.length != 1501}; the
   *     array is then left unchanged
   */
  public static native double[] smooth(double[] spectrum);
}
