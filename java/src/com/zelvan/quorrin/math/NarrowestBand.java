package com.zelvan.quorrin.math;

/**
 * The narrowest band that despiking keeps for a spectrum when none is
 * given, and the band it was found from, as
 * {@link WaveletSmoothJni#narrowestBand(double[])} returns them.
 *
 * <p>Instances are immutable.
 */
public final class NarrowestBand {
  private final double kept;
  private final double width;
  private final int at;

  NarrowestBand(double kept, double width, int at) {
    this.kept = kept;
    this.width = width;
    this.at = at;
  }

  /**
   * The narrowest band kept: no band at least this wide is touched.
   *
   * @return full width at half maximum, in samples: 1.5, 2, 2.5 or 3
   */
  public double kept() {
    return kept;
  }

  /**
   * The measured width of the narrowest band found with confidence that
   * counted.
   *
   * @return full width at half maximum, in samples; 0 when none was found
   */
  public double width() {
    return width;
  }

  /**
   * Where that band's top lies.
   *
   * @return its sample, from 0; -1 when none was found
   */
  public int at() {
    return at;
  }

  @Override
  public String toString() {
    return "NarrowestBand[kept=" + kept + ", width=" + width + ", at=" + at + "]";
  }
}
