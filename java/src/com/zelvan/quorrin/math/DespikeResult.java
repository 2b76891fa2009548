package com.zelvan.quorrin.math;

/**
 * A spectrum with its cosmic-ray spikes removed, as
 * {@link WaveletSmoothJni#despike(double[])} returns it.
 *
 * <p>Instances are immutable: the accessors return copies.
 */
public final class DespikeResult {
  private final double[] spectrum;
  private final boolean[] mask;
  private final int spikes;

  // Takes ownership of the arrays.
  DespikeResult(double[] spectrum, boolean[] mask, int spikes) {
    this.spectrum = spectrum;
    this.mask = mask;
    this.spikes = spikes;
  }

  /**
   * The despiked spectrum: the input, with every flagged sample replaced by
   * a prediction from its surroundings.
   *
   * @return a new array of the input's length
   */
  public double[] spectrum() {
    return spectrum.clone();
  }

  /**
   * Which samples were replaced.
   *
   * @return a new array of the input's length, true where a sample was
   *     replaced
   */
  public boolean[] mask() {
    return mask.clone();
  }

  /**
   * Spikes removed: runs of replaced samples (two spikes that touch count
   * once).
   *
   * @return the count
   */
  public int spikes() {
    return spikes;
  }
}
