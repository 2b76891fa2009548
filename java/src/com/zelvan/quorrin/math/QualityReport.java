package com.zelvan.quorrin.math;

/**
 * Quality figures of one denoised spectrum, as
 * {@link WaveletSmoothJni#smoothWithReport(double[], boolean)} returns them.
 *
 * <p>The noise figures are the standard deviation estimated from the finest
 * wavelet level (the median absolute level-1 detail coefficient of the
 * symlet-4 filter, scaled to a standard deviation, with narrow bands and
 * spikes left out), so they measure sample-to-sample noise. The peak
 * signal-to-noise ratio is (largest sample &minus; median sample) / noise
 * over the finite samples; the median stands for the background, so compare
 * a spectrum before and after denoising rather than different samples.
 * "Before" describes the spectrum the denoiser was given (after despiking,
 * if that ran), "after" the denoised one.
 *
 * <p>Instances are immutable and safe to share between threads.
 */
public final class QualityReport {
  private final double noiseSigma;
  private final double peakSnrBefore;
  private final double outputNoiseSigma;
  private final double peakSnrAfter;
  private final long spikesRemoved;
  private final long negativeSamples;
  private final boolean peakWeightSafeguard;
  private final boolean hasNaN;

  QualityReport(double noiseSigma, double peakSnrBefore, double outputNoiseSigma, double peakSnrAfter,
      long spikesRemoved, long negativeSamples, boolean peakWeightSafeguard, boolean hasNaN) {
    this.noiseSigma = noiseSigma;
    this.peakSnrBefore = peakSnrBefore;
    this.outputNoiseSigma = outputNoiseSigma;
    this.peakSnrAfter = peakSnrAfter;
    this.spikesRemoved = spikesRemoved;
    this.negativeSamples = negativeSamples;
    this.peakWeightSafeguard = peakWeightSafeguard;
    this.hasNaN = hasNaN;
  }

  /**
   * Noise standard deviation of the spectrum given to the denoiser.
   *
   * @return the estimate, in the spectrum's units; NaN when no finite
   *     window of eight samples exists
   */
  public double noiseSigma() {
    return noiseSigma;
  }

  /**
   * Peak signal-to-noise ratio of the spectrum given to the denoiser.
   *
   * @return (largest &minus; median) / {@link #noiseSigma()}; positive
   *     infinity for a peak without noise, 0 for a flat spectrum without
   *     noise
   */
  public double peakSnrBefore() {
    return peakSnrBefore;
  }

  /**
   * Noise standard deviation of the denoised spectrum: the sample-to-sample
   * noise the denoiser left.
   *
   * @return the estimate, in the spectrum's units
   */
  public double outputNoiseSigma() {
    return outputNoiseSigma;
  }

  /**
   * Peak signal-to-noise ratio of the denoised spectrum, against
   * {@link #outputNoiseSigma()}.
   *
   * @return the ratio, as for {@link #peakSnrBefore()}
   */
  public double peakSnrAfter() {
    return peakSnrAfter;
  }

  /**
   * Spikes despiking removed before denoising: runs of replaced samples (two
   * spikes that touch count once).
   *
   * @return the count; 0 when despiking did not run
   */
  public long spikesRemoved() {
    return spikesRemoved;
  }

  /**
   * Samples of the denoised spectrum below zero (&minus;0.0 and NaN not
   * counted).
   *
   * @return the count
   */
  public long negativeSamples() {
    return negativeSamples;
  }

  /**
   * Whether the pipeline scaled its peak weights by the largest magnitude of
   * its heavily smoothed signal because that signal had no positive value
   * (a baseline fit above the data, for example): the result is then
   * finite, but worth a look.
   *
   * @return true when the safeguard was used
   */
  public boolean peakWeightSafeguard() {
    return peakWeightSafeguard;
  }

  /**
   * Whether the spectrum given to the denoiser or the result holds a NaN
   * (a spectrum holding NaN denoises to NaN throughout).
   *
   * @return true when there is a NaN
   */
  public boolean hasNaN() {
    return hasNaN;
  }

  @Override
  public boolean equals(Object other) {
    if (this == other) return true;
    if (!(other instanceof QualityReport)) return false;
    QualityReport that = (QualityReport) other;
    return Double.compare(noiseSigma, that.noiseSigma) == 0
        && Double.compare(peakSnrBefore, that.peakSnrBefore) == 0
        && Double.compare(outputNoiseSigma, that.outputNoiseSigma) == 0
        && Double.compare(peakSnrAfter, that.peakSnrAfter) == 0
        && spikesRemoved == that.spikesRemoved
        && negativeSamples == that.negativeSamples
        && peakWeightSafeguard == that.peakWeightSafeguard
        && hasNaN == that.hasNaN;
  }

  @Override
  public int hashCode() {
    int hash = Double.hashCode(noiseSigma);
    hash = 31 * hash + Double.hashCode(peakSnrBefore);
    hash = 31 * hash + Double.hashCode(outputNoiseSigma);
    hash = 31 * hash + Double.hashCode(peakSnrAfter);
    hash = 31 * hash + Long.hashCode(spikesRemoved);
    hash = 31 * hash + Long.hashCode(negativeSamples);
    hash = 31 * hash + Boolean.hashCode(peakWeightSafeguard);
    return 31 * hash + Boolean.hashCode(hasNaN);
  }

  @Override
  public String toString() {
    return "QualityReport[noiseSigma=" + noiseSigma + ", peakSnrBefore=" + peakSnrBefore
        + ", outputNoiseSigma=" + outputNoiseSigma + ", peakSnrAfter=" + peakSnrAfter
        + ", spikesRemoved=" + spikesRemoved + ", negativeSamples=" + negativeSamples
        + ", peakWeightSafeguard=" + peakWeightSafeguard + ", hasNaN=" + hasNaN + "]";
  }
}
