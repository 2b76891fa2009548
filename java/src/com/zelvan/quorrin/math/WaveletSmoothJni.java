package com.zelvan.quorrin.math;

import java.util.Arrays;
import java.util.Objects;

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
   * <p><b>Threads:</b> safe to call from any number of threads at once;
   * calls run side by side (no lock), and every call returns exactly what it
   * would return alone. A call needs about 40 KB of the calling thread's
   * stack; any Java thread has that.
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

  /**
   * Denoises many spectra on every CPU: the same as {@link #smoothBatch(double[], int)}
   * with {@code threads} 0.
   *
   * @param spectra k spectra of {@value #SAMPLES} samples each, one after the
   *     other; not modified
   * @return a new array of the same length: the k results, in the same order
   * @throws NullPointerException if {@code spectra} is null
   * @throws IllegalArgumentException if the length is not a multiple of
   *     {@value #SAMPLES}
   */
  public static double[] smoothBatch(double[] spectra) {
    return smoothBatch(spectra, 0);
  }

  /**
   * Denoises many spectra on several threads.
   *
   * <p>Spectrum {@code j} is {@code spectra[1501 * j]} to
   * {@code spectra[1501 * j + 1500]}; its result goes to the same place of
   * the returned array and equals, bit for bit, what {@link #smooth} returns
   * for it, whatever the thread count. Unlike {@link #smooth}, the input is
   * left unchanged (the baseline-free intermediate is not returned).
   *
   * <p>The calling thread works too; {@code threads - 1} native threads more
   * are started for the call and stopped before it returns. Several batches
   * and {@link #smooth} calls may run at once from different Java threads.
   *
   * @param spectra k spectra of {@value #SAMPLES} samples each, one after the
   *     other (k may be 0); not modified
   * @param threads worker threads, 0 for one per online CPU
   * @return a new array of the same length: the k results, in the same order;
   *     or {@code null} with an {@link OutOfMemoryError} thrown when the
   *     memory for the result or the native work cannot be had
   * @throws NullPointerException if {@code spectra} is null
   * @throws IllegalArgumentException if the length is not a multiple of
   *     {@value #SAMPLES} (the message names the length) or {@code threads}
   *     is negative
   */
  public static native double[] smoothBatch(double[] spectra, int threads);

  /** Spectra a {@code double[][]} batch hands to the native side at a time. */
  private static final int GROUP = 4096;

  /**
   * Denoises many spectra, one array each, on every CPU.
   *
   * <p>The same as {@link #smoothBatch(double[], int)} on the spectra laid
   * one after the other, with any number of spectra (they are handed over in
   * groups). Nothing is computed unless every spectrum is valid.
   *
   * @param spectra the spectra, {@value #SAMPLES} samples each; not modified
   * @return new arrays of {@value #SAMPLES} denoised samples, one per spectrum
   * @throws NullPointerException if {@code spectra} or one of its spectra is
   *     null (the message names its index)
   * @throws IllegalArgumentException if a spectrum does not hold
   *     {@value #SAMPLES} samples (the message names its index and length)
   */
  public static double[][] smoothBatch(double[][] spectra) {
    if (spectra == null) throw new NullPointerException("spectra is null");
    for (int k = 0; k < spectra.length; k++) {
      if (spectra[k] == null) throw new NullPointerException("spectrum " + k + " is null");
      if (spectra[k].length != SAMPLES) {
        throw new IllegalArgumentException(
            "spectrum " + k + " must have " + SAMPLES + " samples, got " + spectra[k].length);
      }
    }
    double[][] results = new double[spectra.length][];
    for (int first = 0; first < spectra.length; first += GROUP) {
      int count = Math.min(GROUP, spectra.length - first);
      double[] flat = new double[count * SAMPLES];
      for (int k = 0; k < count; k++) {
        System.arraycopy(spectra[first + k], 0, flat, k * SAMPLES, SAMPLES);
      }
      double[] denoised = smoothBatch(flat, 0);
      for (int k = 0; k < count; k++) {
        results[first + k] = Arrays.copyOfRange(denoised, k * SAMPLES, (k + 1) * SAMPLES);
      }
    }
    return results;
  }

  /** Fewest samples {@link #despike(double[], double)} accepts. */
  public static final int MIN_DESPIKE_SAMPLES = 9;

  /**
   * Removes cosmic-ray spikes from one spectrum, keeping every band at least
   * as wide as the narrowest one the spectrum clearly holds
   * ({@link #narrowestBand(double[])} tells the width kept): the same as
   * {@link #despike(double[], double) despike(spectrum, 0)}.
   *
   * @param spectrum at least {@value #MIN_DESPIKE_SAMPLES} samples; not
   *     modified
   * @return the despiked spectrum, its mask and the number of spikes
   * @throws NullPointerException if {@code spectrum} is null
   * @throws IllegalArgumentException if {@code spectrum} is too short
   */
  public static DespikeResult despike(double[] spectrum) {
    return despike(spectrum, 0.0);
  }

  /**
   * Removes cosmic-ray spikes (one to three samples far above the noise,
   * always positive) from one spectrum of any length and replaces them by a
   * prediction from the samples around them.
   *
   * <p>The four samples at either end are never flagged; NaN and infinite
   * samples count as missing (copied, never flagged). One spectrum alone
   * cannot tell a narrow spike of 2 or 3 samples from a band 2 samples wide
   * unless the spike is far higher than the noise: pass a larger
   * {@code narrowestBand} when the instrument's bands are known to be wider.
   * The result is bit for bit what the C function
   * {@code raman_denoise_despike} returns.
   *
   * <p><b>Threads:</b> safe to call from any number of threads.
   *
   * @param spectrum at least {@value #MIN_DESPIKE_SAMPLES} samples; not
   *     modified
   * @param narrowestBand full width at half maximum, in samples, of the
   *     narrowest real band the spectrum may hold (no band at least this
   *     wide is touched); 0 to estimate it from the spectrum, otherwise at least 2
   * @return the despiked spectrum, its mask and the number of spikes
   * @throws NullPointerException if {@code spectrum} is null
   * @throws IllegalArgumentException if {@code spectrum} has fewer than
   *     {@value #MIN_DESPIKE_SAMPLES} samples or {@code narrowestBand} is
   *     NaN, infinite, negative or between 0 and 2
   * @throws OutOfMemoryError if the native work memory (about 300 bytes per
   *     sample) cannot be had
   */
  public static DespikeResult despike(double[] spectrum, double narrowestBand) {
    Objects.requireNonNull(spectrum, "spectrum is null");
    double[] despiked = new double[spectrum.length];
    boolean[] mask = new boolean[spectrum.length];
    long spikes = despikeInto(spectrum, narrowestBand, despiked, mask);
    return new DespikeResult(despiked, mask, (int) spikes);
  }

  /**
   * The narrowest band that {@link #despike(double[]) despike} keeps for one
   * spectrum when no narrowest band is given: estimated from the spectrum.
   *
   * <p>Bands found with confidence are local maxima at least 10 noise
   * standard deviations above their surroundings whose full width at half
   * that height can be measured within 15 samples and which a straight line
   * plus one band fits within noise (so a spike is none); the narrowest of
   * them, times 0.9, rounded down to 1.5, 2, 2.5 or 3 samples, is kept (2
   * when none is found). One band alone narrower than 2.2 samples may be a
   * spike shaped like a band: then the next narrowest counts, unless its
   * flanks or tails reach beyond any three samples holding its top, as no
   * spike's do. The result is
   * bit for bit what the C function
   * {@code raman_denoise_despike_narrowest_band} gives.
   *
   * <p><b>Threads:</b> safe to call from any number of threads.
   *
   * @param spectrum at least {@value #MIN_DESPIKE_SAMPLES} samples; not
   *     modified
   * @return the band kept and the narrowest band found
   * @throws NullPointerException if {@code spectrum} is null
   * @throws IllegalArgumentException if {@code spectrum} has fewer than
   *     {@value #MIN_DESPIKE_SAMPLES} samples
   * @throws OutOfMemoryError if the native work memory (about 300 bytes per
   *     sample) cannot be had
   */
  public static NarrowestBand narrowestBand(double[] spectrum) {
    Objects.requireNonNull(spectrum, "spectrum is null");
    double[] widths = new double[2];
    long at = narrowestBandInto(spectrum, widths);
    return new NarrowestBand(widths[0], widths[1], (int) at);
  }

  /**
   * Denoises one spectrum and reports on it, without despiking: the same as
   * {@link #smoothWithReport(double[], boolean, double)
   * smoothWithReport(spectrum, despike, 0)}.
   *
   * @param spectrum {@value #SAMPLES} samples; not modified
   * @param despike whether to remove cosmic-ray spikes first
   * @return the denoised spectrum, the spike mask and the report
   * @throws NullPointerException if {@code spectrum} is null
   * @throws IllegalArgumentException if {@code spectrum.length != 1501}
   */
  public static SmoothResult smoothWithReport(double[] spectrum, boolean despike) {
    return smoothWithReport(spectrum, despike, 0.0);
  }

  /**
   * Despikes (if asked) and denoises one spectrum, and reports on it: noise
   * and peak signal-to-noise before and after, spikes removed, negative
   * samples, whether the peak-weight safeguard was used, and whether there
   * is a NaN.
   *
   * <p>The denoised spectrum is bit for bit what {@link #smooth(double[])}
   * returns for the despiked spectrum (for the spectrum itself without
   * despiking). <b>Unlike {@code smooth}, the input array is not
   * modified.</b>
   *
   * <p><b>Threads:</b> safe to call from any number of threads.
   *
   * @param spectrum {@value #SAMPLES} samples; not modified
   * @param despike whether to remove cosmic-ray spikes first, as
   *     {@link #despike(double[], double)} does
   * @param narrowestBand as for {@link #despike(double[], double)}; ignored
   *     without despiking
   * @return the denoised spectrum, the spike mask and the report
   * @throws NullPointerException if {@code spectrum} is null
   * @throws IllegalArgumentException if {@code spectrum.length != 1501}, or
   *     with despiking if {@code narrowestBand} is out of range
   * @throws OutOfMemoryError if the native work memory cannot be had
   */
  public static SmoothResult smoothWithReport(double[] spectrum, boolean despike, double narrowestBand) {
    Objects.requireNonNull(spectrum, "spectrum is null");
    double[] denoised = new double[SAMPLES];
    boolean[] mask = new boolean[SAMPLES];
    double[] figures = new double[4];
    long[] counts = new long[4];
    smoothWithReportInto(spectrum, despike, narrowestBand, denoised, mask, figures, counts);
    QualityReport report = new QualityReport(figures[0], figures[1], figures[2], figures[3],
        counts[0], counts[1], counts[2] != 0, counts[3] != 0);
    return new SmoothResult(denoised, mask, report);
  }

  /**
   * Despikes (if asked) and denoises one spectrum of any length on its own
   * axis, and reports on it with the quality figures of the library's 1.2
   * ({@link SpectrumQuality}: the noise, correlated noise included, the peak
   * height and signal-to-noise above the background, what the denoiser
   * removed, a distortion index and warning).
   *
   * <p>The denoised spectrum is bit for bit what
   * {@link #smoothAnyLength(double[], double[])} returns for the despiked
   * spectrum (for the spectrum itself without despiking), and the result
   * and figures are those of the C function
   * {@code raman_denoise_any_length_with_quality} with the exact edge rule.
   * The samples are despiked and reported on in ascending axis order, so a
   * descending axis gives the mirror image and the same figures. <b>Neither
   * array is modified.</b>
   *
   * <p><b>Threads:</b> safe to call from any number of threads.
   *
   * @param spectrum at least {@value #MIN_ANY_LENGTH_SAMPLES} intensity
   *     samples
   * @param axis the position of each sample, strictly ascending or strictly
   *     descending, one per sample; or {@code null} for equally spaced
   *     samples
   * @param despike whether to remove cosmic-ray spikes first, as
   *     {@link #despike(double[], double)} does
   * @param narrowestBand as for {@link #despike(double[], double)}; ignored
   *     without despiking
   * @return the denoised spectrum, the spike mask and the quality figures
   * @throws NullPointerException if {@code spectrum} is null
   * @throws IllegalArgumentException as {@link #smoothAnyLength(double[],
   *     double[])} throws it, or with despiking if {@code narrowestBand} is
   *     out of range; the message names the problem
   * @throws OutOfMemoryError if the native work memory cannot be had
   */
  public static QualityResult smoothAnyLengthWithReport(double[] spectrum, double[] axis, boolean despike,
      double narrowestBand) {
    Objects.requireNonNull(spectrum, "spectrum is null");
    double[] denoised = new double[spectrum.length];
    boolean[] mask = new boolean[spectrum.length];
    double[] figures = new double[8];
    long[] counts = new long[5];
    smoothAnyLengthWithReportInto(spectrum, axis, despike, narrowestBand, denoised, mask, figures, counts);
    return new QualityResult(denoised, mask, new SpectrumQuality(figures, counts));
  }

  // Native halves: they check the spectrum and the band, and fill the arrays
  // (of the spectrum's length; 4 figures, 4 counts) only on success.
  private static native long narrowestBandInto(double[] spectrum, double[] widths);

  private static native long despikeInto(double[] spectrum, double narrowestBand, double[] despiked,
      boolean[] mask);

  private static native void smoothWithReportInto(double[] spectrum, boolean despike,
      double narrowestBand, double[] denoised, boolean[] mask, double[] figures, long[] counts);

  // The same with the axis, for any length (8 figures, 5 counts: the order of
  // SpectrumQuality's constructor).
  private static native void smoothAnyLengthWithReportInto(double[] spectrum, double[] axis,
      boolean despike, double narrowestBand, double[] denoised, boolean[] mask, double[] figures,
      long[] counts);
}
