package com.zelvan.quorrin.math;

/**
 * A denoised spectrum with its quality report, as
 * {@link WaveletSmoothJni#smoothWithReport(double[], boolean)} returns it.
 *
 * <p>Instances are immutable: the accessors return copies of the arrays.
 */
public final class SmoothResult {
  private final double[] spectrum;
  private final boolean[] spikeMask;
  private final QualityReport report;

  // Takes ownership of the arrays.
  SmoothResult(double[] spectrum, boolean[] spikeMask, QualityReport report) {
    this.spectrum = spectrum;
    this.spikeMask = spikeMask;
    this.report = report;
  }

  /**
   * The denoised spectrum.
   *
   * @return a new array of {@value WaveletSmoothJni#SAMPLES} samples
   */
  public double[] spectrum() {
    return spectrum.clone();
  }

  /**
   * Which input samples despiking replaced before denoising.
   *
   * @return a new array of {@value WaveletSmoothJni#SAMPLES} flags; all
   *     false when despiking did not run
   */
  public boolean[] spikeMask() {
    return spikeMask.clone();
  }

  /**
   * The quality report of the spectrum.
   *
   * @return the report
   */
  public QualityReport report() {
    return report;
  }
}
