package com.zelvan.quorrin.math;

/**
 * A denoised spectrum of any length with its quality figures, as
 * {@link WaveletSmoothJni#smoothAnyLengthWithReport(double[], double[], boolean, double)}
 * returns it.
 *
 * <p>Instances are immutable: the accessors return copies of the arrays.
 */
public final class QualityResult {
  private final double[] spectrum;
  private final boolean[] spikeMask;
  private final SpectrumQuality quality;

  // Takes ownership of the arrays.
  QualityResult(double[] spectrum, boolean[] spikeMask, SpectrumQuality quality) {
    this.spectrum = spectrum;
    this.spikeMask = spikeMask;
    this.quality = quality;
  }

  /**
   * The denoised spectrum, on the caller's axis.
   *
   * @return a new array of the input's length
   */
  public double[] spectrum() {
    return spectrum.clone();
  }

  /**
   * Which input samples despiking replaced before denoising.
   *
   * @return a new array of the input's length; all false when despiking did
   *     not run
   */
  public boolean[] spikeMask() {
    return spikeMask.clone();
  }

  /**
   * The quality figures of the spectrum.
   *
   * @return the figures
   */
  public SpectrumQuality quality() {
    return quality;
  }
}
