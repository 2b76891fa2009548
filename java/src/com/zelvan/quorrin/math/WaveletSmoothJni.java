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

  /** Fewest samples {@link #smoothAnyLength(double[], double[])} accepts. */
  public static final int MIN_ANY_LENGTH_SAMPLES = 64;

  /**
   * Denoises one spectrum of any length, optionally on its own axis.
   *
   * <p>The same fixed pipeline as {@link #smooth(double[])} does the work.
   * Spectra shorter than {@value #SAMPLES} samples are interpolated (natural
   * cubic spline) onto a grid at most three times finer; longer ones are
   * denoised in overlapping windows of {@value #SAMPLES} samples at their own
   * spacing, cross-faded where they overlap; an unequally spaced axis is
   * first interpolated onto an equally spaced one. The result comes back on
   * the caller's axis: element {@code i} belongs to {@code axis[i]}.
   * {@value #SAMPLES} equally spaced samples give exactly the values of
   * {@link #smooth(double[])}.
   *
   * <p><b>Neither array is modified.</b>
   *
   * <p>A descending axis gives the mirror image of the ascending result:
   * the answer depends only on the (axis value, sample) pairs. A spectrum
   * containing NaN or an infinity yields NaN everywhere.
   *
   * <p><b>Threads:</b> safe to call from any number of threads; every call
   * returns exactly what it would return alone.
   *
   * @param spectrum at least {@value #MIN_ANY_LENGTH_SAMPLES} intensity
   *     samples
   * @param axis the position of each sample (Raman shift, wavelength, pixel:
   *     any unit), strictly ascending or strictly descending, one per sample;
   *     or {@code null} for equally spaced samples
   * @return a new array of {@code spectrum.length} denoised samples, or
   *     {@code null} with an {@link OutOfMemoryError} thrown when the JVM
   *     cannot create it
   * @throws NullPointerException if {@code spectrum} is null
   * @throws IllegalArgumentException if {@code spectrum} has fewer than
   *     {@value #MIN_ANY_LENGTH_SAMPLES} samples, if {@code axis} has a
   *     different length, or if an axis value is NaN or infinite, repeats its
   *     neighbour, or turns back against the axis' direction; the message
   *     names the problem and the element
   * @throws OutOfMemoryError if the native work memory cannot be allocated
   */
  public static native double[] smoothAnyLength(double[] spectrum, double[] axis);

  /**
   * Denoises one spectrum of equally spaced samples of any length: the same
   * as {@link #smoothAnyLength(double[], double[]) smoothAnyLength(spectrum,
   * null)}.
   *
   * @param spectrum at least {@value #MIN_ANY_LENGTH_SAMPLES} intensity
   *     samples; not modified
   * @return a new array of {@code spectrum.length} denoised samples
   * @throws NullPointerException if {@code spectrum} is null
   * @throws IllegalArgumentException if {@code spectrum} is too short
   */
  public static double[] smoothAnyLength(double[] spectrum) {
    return smoothAnyLength(spectrum, null);
  }
}
