package com.zelvan.quorrin.math;

/**
 * Quality figures of one denoised spectrum (the C struct
 * {@code raman_denoise_quality}), as
 * {@link WaveletSmoothJni#smoothAnyLengthWithReport(double[], double[], boolean, double)}
 * returns them.
 *
 * <p>Each figure was measured against spectra of known truth; the
 * documentation's page "Quality and performance" gives their accuracy. "The input" is the spectrum given
 * to the denoiser (after despiking, if that ran). A spectrum holding NaN or
 * an infinity has NaN figures.
 *
 * <p>Instances are immutable and safe to share between threads.
 */
public final class SpectrumQuality {
  private final double noiseSigma;
  private final double noiseCorrelation;
  private final double peakHeight;
  private final double peakSnrBefore;
  private final double removedSigma;
  private final double removedToNoise;
  private final double distortion;
  private final double narrowestBand;
  private final long spikesRemoved;
  private final long negativeSamples;
  private final boolean peakWeightSafeguard;
  private final boolean hasNaN;
  private final boolean distortionWarning;

  // figures: noise sigma, noise correlation, peak height, peak SNR before,
  // removed sigma, removed to noise, distortion, narrowest band; counts:
  // spikes removed, negative samples, safeguard, NaN, distortion warning.
  SpectrumQuality(double[] figures, long[] counts) {
    noiseSigma = figures[0];
    noiseCorrelation = figures[1];
    peakHeight = figures[2];
    peakSnrBefore = figures[3];
    removedSigma = figures[4];
    removedToNoise = figures[5];
    distortion = figures[6];
    narrowestBand = figures[7];
    spikesRemoved = counts[0];
    negativeSamples = counts[1];
    peakWeightSafeguard = counts[2] != 0;
    hasNaN = counts[3] != 0;
    distortionWarning = counts[4] != 0;
  }

  /**
   * Standard deviation of the noise of one sample of the input, typical of
   * the spectrum (at its median level for noise that grows with the signal),
   * noise correlated over neighbouring samples included.
   *
   * @return the estimate, in the spectrum's units
   */
  public double noiseSigma() {
    return noiseSigma;
  }

  /**
   * How much of the noise is correlated over neighbouring samples (a
   * spectrum interpolated onto a finer grid): 0 for independent noise,
   * towards 1 when most of it is. An index.
   *
   * @return the index, 0 to 1
   */
  public double noiseCorrelation() {
    return noiseCorrelation;
  }

  /**
   * Height of the tallest band of the result above its background.
   *
   * @return the height, in the spectrum's units
   */
  public double peakHeight() {
    return peakHeight;
  }

  /**
   * Peak signal-to-noise of the input: {@link #peakHeight()} /
   * {@link #noiseSigma()}; it does not grow with the background.
   *
   * @return the ratio; positive infinity for a band without noise, 0 for a
   *     flat spectrum without noise
   */
  public double peakSnrBefore() {
    return peakSnrBefore;
  }

  /**
   * What the denoiser removed: the robust standard deviation of input
   * &minus; result.
   *
   * @return the spread, in the spectrum's units
   */
  public double removedSigma() {
    return removedSigma;
  }

  /**
   * {@link #removedSigma()} / {@link #noiseSigma()}: about 1 when the
   * denoiser removed the noise and little else, below 1 when noise stayed,
   * above 1 when signal went too.
   *
   * @return the ratio
   */
  public double removedToNoise() {
    return removedToNoise;
  }

  /**
   * Structure in input &minus; result beyond noise, in noise variances: the
   * energy by which the result likely departs from the signal. An index.
   *
   * @return the index, 0 or more
   */
  public double distortion() {
    return distortion;
  }

  /**
   * The narrowest band despiking kept (its default resolved).
   *
   * @return the full width at half maximum in samples; 0 when the spectrum
   *     was not despiked
   */
  public double narrowestBand() {
    return narrowestBand;
  }

  /**
   * Spikes despiking removed before denoising (runs of replaced samples).
   *
   * @return the count
   */
  public long spikesRemoved() {
    return spikesRemoved;
  }

  /**
   * Samples of the result below zero (&minus;0.0 and NaN not counted).
   *
   * @return the count
   */
  public long negativeSamples() {
    return negativeSamples;
  }

  /**
   * Whether the pipeline scaled its peak weights by magnitude because its
   * heavily smoothed signal had no positive value (in any window the
   * spectrum was denoised in).
   *
   * @return true when the safeguard was used
   */
  public boolean peakWeightSafeguard() {
    return peakWeightSafeguard;
  }

  /**
   * Whether the input or the result holds a NaN.
   *
   * @return true when there is a NaN
   */
  public boolean hasNaN() {
    return hasNaN;
  }

  /**
   * Whether the result likely departs from the signal by more than the
   * noise ({@link #distortion()} above the library's limit, 0.7).
   *
   * @return true for a warning
   */
  public boolean distortionWarning() {
    return distortionWarning;
  }

  @Override
  public boolean equals(Object other) {
    if (this == other) return true;
    if (!(other instanceof SpectrumQuality)) return false;
    SpectrumQuality that = (SpectrumQuality) other;
    return Double.compare(noiseSigma, that.noiseSigma) == 0
        && Double.compare(noiseCorrelation, that.noiseCorrelation) == 0
        && Double.compare(peakHeight, that.peakHeight) == 0
        && Double.compare(peakSnrBefore, that.peakSnrBefore) == 0
        && Double.compare(removedSigma, that.removedSigma) == 0
        && Double.compare(removedToNoise, that.removedToNoise) == 0
        && Double.compare(distortion, that.distortion) == 0
        && Double.compare(narrowestBand, that.narrowestBand) == 0
        && spikesRemoved == that.spikesRemoved
        && negativeSamples == that.negativeSamples
        && peakWeightSafeguard == that.peakWeightSafeguard
        && hasNaN == that.hasNaN
        && distortionWarning == that.distortionWarning;
  }

  @Override
  public int hashCode() {
    int hash = Double.hashCode(noiseSigma);
    for (double figure : new double[] {noiseCorrelation, peakHeight, peakSnrBefore, removedSigma,
        removedToNoise, distortion, narrowestBand}) {
      hash = 31 * hash + Double.hashCode(figure);
    }
    hash = 31 * hash + Long.hashCode(spikesRemoved);
    hash = 31 * hash + Long.hashCode(negativeSamples);
    hash = 31 * hash + Boolean.hashCode(peakWeightSafeguard);
    hash = 31 * hash + Boolean.hashCode(hasNaN);
    return 31 * hash + Boolean.hashCode(distortionWarning);
  }

  @Override
  public String toString() {
    return "SpectrumQuality[noiseSigma=" + noiseSigma + ", noiseCorrelation=" + noiseCorrelation
        + ", peakHeight=" + peakHeight + ", peakSnrBefore=" + peakSnrBefore
        + ", removedSigma=" + removedSigma + ", removedToNoise=" + removedToNoise
        + ", distortion=" + distortion + ", narrowestBand=" + narrowestBand
        + ", spikesRemoved=" + spikesRemoved + ", negativeSamples=" + negativeSamples
        + ", peakWeightSafeguard=" + peakWeightSafeguard + ", hasNaN=" + hasNaN
        + ", distortionWarning=" + distortionWarning + "]";
  }
}
